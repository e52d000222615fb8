/*
 * Adapts a profile curve to the polygon source interface by passing a callback through the curve's
 * polygonizer as an untyped user pointer, and builds an identity string from the curve's raw
 * block.
 */
#include "geometry/geProfileCurvePolygonSource.h"

#include "geometry/geProfileCurve.h"

namespace {

// One call per point of the polygon (see ArcInnerPoints).
#if defined(__clang__)
__attribute__((no_sanitize("coverage")))
#endif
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
    // The const_cast only fits the visitor into the void pointer; Visit casts it back to const
    // before calling it.
    return m_curve->Polygonize(Visit, const_cast<std::function<void(double, double)>*>(&visit), tol, false);
}

bool geProfileCurvePolygonSource::Identity(std::string& out) const
{
    if (!m_curve)
        return false;
    const size_t size = m_curve->BlockLength();
    if (size < size_t(geProfileCurve::kMinimumSize))
        return false;
    const char* data = reinterpret_cast<const char*>(m_curve->Data());
    constexpr size_t uuidEnd = geProfileCurve::kOffsetUUID + sizeof(UUID);
    // Identity joins the bytes before the UUID to those from the segment count on, so the two
    // fields must stay adjacent.
    static_assert(uuidEnd == geProfileCurve::kOffsetSegmentCount);
    out.assign(data, geProfileCurve::kOffsetUUID);
    out.append(data + uuidEnd, size - uuidEnd);
    return true;
}
