/*
 * Turns the typed values into the next polyline point and the cursor into display text. An invalid
 * last point stands for a polyline without points. CanAdd runs NextPoint itself, so the button and
 * the added point follow one set of rules, and nothing here changes the polyline.
 */
#include "forms/uiPolylineFormLogic.h"

#include "forms/fmPolylineBuilder.h"
#include "geometry/geVector2.h"
#include "util/utFormat.h"
#include "util/utUnits.h"

#include <cmath>

double uiPolylineFormLogic::CoincidenceTolerance()
{
    return InMM() ? 0.001 : 0.0001;
}

bool uiPolylineFormLogic::NextPoint(const gePoint2& last, gePoint2* point) const
{
    gePoint2 p;
    switch (mode) {
    case kAbsolute:
        p = gePoint2(x, y);
        // Without a last point this is the one mode that can succeed, so it places the first
        // point.
        if (!last.IsInvalid() && p.IsCoincident(last, CoincidenceTolerance()))
            return false;
        break;
    case kPolar: {
        // The negated range also refuses a NaN angle. A negative length passes and steps backwards
        // along the angle.
        if (last.IsInvalid() || length == 0.0 || !(angle >= -360.0 && angle <= 360.0))
            return false;
        // Folded into -180..180 before the conversion to radians: 270 becomes -90, and -270
        // becomes 90.
        double a = angle;
        if (a < 0.0)
            a += 360.0;
        if (a > 180.0)
            a -= 360.0;
        a *= 0.017453292519943295;
        p = gePoint2(last.x + length * std::cos(a), last.y + length * std::sin(a));
        break;
    }
    case kRelative:
        if (last.IsInvalid() || (dx == 0.0 && dy == 0.0))
            return false;
        p = gePoint2(last.x + dx, last.y + dy);
        break;
    default:
        return false;
    }
    if (point)
        *point = p;
    return true;
}

bool uiPolylineFormLogic::CanFinish(const fmPolylineBuilder& tool)
{
    return tool.HasTwoPoints();
}

bool uiPolylineFormLogic::CanUndo(const fmPolylineBuilder& tool)
{
    return tool.HasPoints();
}

uiPolylineFormLogic::Readouts uiPolylineFormLogic::GetReadouts(const gePoint2& last) const
{
    Readouts r;
    if (cursor.IsInvalid())
        return r;
    r.x = utFormatLength(cursor.x);
    r.y = utFormatLength(cursor.y);
    if (last.IsInvalid())
        return r;
    if (cursor.IsCoincident(last, 0.0001)) {
        r.dx = r.dy = r.length = r.angle = QStringLiteral("0.0");
        return r;
    }
    const geVector2 v = cursor - last;
    r.dx = utFormatLength(v.x);
    r.dy = utFormatLength(v.y);
    r.length = utFormatLength(v.Length());
    // A downward cursor gives -90, then 270, then -90 again; -180 ends up as 180.
    double a = std::atan2(v.y, v.x) * 57.29577951308232;
    if (a < 0.0)
        a += 360.0;
    if (a > 180.0)
        a -= 360.0;
    r.angle = utFormatDouble(a, 0, 1, 1);
    return r;
}
