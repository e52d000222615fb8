/*
 * Turns point lists into profile curves and numbers into display text for the tool kinds. The
 * functions share no state, so they can be called in any order; the caller owns a returned curve.
 */
#include "machining/mcToolKindSupport.h"

#include "geometry/geProfileCurve.h"
#include "resources/kfxStringTable.h"
#include "util/utFormat.h"

#include <cmath>
#include <memory>

namespace mcToolKind {

geProfileCurve* BuildProfileCurve(const std::vector<ProfilePoint>& points)
{
    if (points.size() < 2)
        return nullptr;
    for (const ProfilePoint& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.bulge))
            return nullptr;
    // Counts segments, not points: 4 points give n = 3 and vertices 0 to 3, the last one placed
    // after the loops.
    const int n = int(points.size()) - 1;
    std::unique_ptr<geProfileCurve> curve(geProfileCurve::Create(n, points[0].x, points[0].y, 0.0));
    if (!curve)
        return nullptr;
    for (int i = 1; i < n; ++i)
        curve->GetVertex(i)->SetPosition(points[size_t(i)].x, points[size_t(i)].y);
    for (int i = 0; i < n; ++i) {
        // A point's bulge belongs to the segment ending there, but a vertex holds the segment
        // leaving it, hence the shift by one.
        const double bulge = points[size_t(i) + 1].bulge;
        if (bulge != 0.0)
            curve->GetVertex(i)->SetArc(bulge);
        else
            curve->GetVertex(i)->SetLine();
    }
    geProfileVertex* end = curve->GetVertex(n);
    end->SetEnd(false);
    end->SetPosition(points.back().x, points.back().y);
    return curve.release();
}

QString FillFormat(unsigned id, const QStringList& args)
{
    const QString format = kfxLoadString(id);
    QString out;
    int next = 0;
    for (int i = 0; i < format.size(); ++i) {
        if (format[i] == QLatin1Char('%') && i + 1 < format.size() && format[i + 1] == QLatin1Char('s')) {
            // A placeholder without an argument vanishes: "%s x %s" with only "6" gives "6 x ".
            // Inserted text is not scanned again.
            if (next < args.size())
                out += args[next];
            ++next;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

QString FormatDiameter(double value, bool inMM)
{
    return utFormatDouble(value, 1, inMM ? 3 : 4, 0);
}

QString FormatAngle(double value)
{
    return utFormatDouble(value, 1, 1, 0);
}

QString FormatSize(double value)
{
    return utFormatDouble(value, 1, 3, 1);
}

QString UnitsText(bool inMM)
{
    return kfxLoadString(inMM ? 125 : 126);
}

float ConvertLength(float length, bool fromMM, bool toMM)
{
    if (fromMM == toMM)
        return length;
    // For example, 0.5 inches becomes 12.7 millimetres.
    return toMM ? length * 25.4f : length / 25.4f;
}

} // namespace mcToolKind
