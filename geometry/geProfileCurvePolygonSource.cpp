#include "geometry/geProfileCurvePolygonSource.h"

#include "geometry/geProfileCurve.h"

namespace {

bool Visit(const gePoint3& p, int, const geProfileVertex*, int, void* user)
{
    (*static_cast<const std::function<void(double, double)>*>(user))(p.x, p.y);
    return true;
}

} // namespace

bool geProfileCurvePolygonSource::IsEmpty() const
{
    return !m_curve || m_curve->IsEmpty();
}

bool geProfileCurvePolygonSource::WalkPolygon(double tol, const std::function<void(double x, double y)>& visit) const
{
    if (!m_curve || !visit)
        return false;
    return m_curve->Polygonize(Visit, const_cast<std::function<void(double, double)>*>(&visit), tol, false);
}
