/*
 * Turns a drag into one matrix: Matrix chooses move, rotate or scale by the handle code and
 * measures the change from the press point h to the cursor c. GetAnchor supplies the point that
 * stays put, and KeepAspect corrects the cursor before the scale factors are taken. Nothing is
 * kept between calls, so a result runs from the press, not from the previous mouse move.
 */
#include "view2d/vcDragMatrix.h"

#include "geometry/geFunctions.h"

#include <cmath>

namespace vcDrag {

gePoint2 GetAnchor(int kind, const geBox2& b)
{
    const gePoint2 c = b.Centre();
    switch (kind) {
    case 4:
    case 12: return gePoint2(b.MaxX(), b.MaxY());
    case 5:
    case 13: return gePoint2(b.MinX(), b.MaxY());
    case 6:
    case 14: return gePoint2(b.MinX(), b.MinY());
    case 7:
    case 15: return gePoint2(b.MaxX(), b.MinY());
    case 8: return gePoint2(b.MaxX(), c.y);
    case 9: return gePoint2(b.MinX(), c.y);
    case 10: return gePoint2(c.x, b.MinY());
    case 11: return gePoint2(c.x, b.MaxY());
    default: return gePoint2();
    }
}

// The smaller offset from the anchor leads and the other is derived from it, keeping its own sign.
// With h at (4, 2) from the anchor, a is 2; a cursor at (6, 5) becomes (10, 5), so both axes scale
// by 2.5.
gePoint2 KeepAspect(const gePoint2& h, const gePoint2& c, const gePoint2& anchor)
{
    const double hx = h.x - anchor.x;
    const double hy = h.y - anchor.y;
    const double a = (hx == 0.0 || hy == 0.0) ? 1.0 : std::abs(hx / hy);
    double fx = c.x - anchor.x;
    double fy = c.y - anchor.y;
    // An offset of 0 would give a scale of 0 and flatten the selection.
    if (fx == 0.0)
        fx = 0.001;
    if (fy == 0.0)
        fy = 0.001;
    if (hx != 0.0 && hy != 0.0) {
        if (std::abs(fx) < std::abs(fy))
            fy = std::copysign(std::abs(fx) / a, fy);
        else
            fx = std::copysign(std::abs(fy) * a, fx);
    }
    return gePoint2(anchor.x + fx, anchor.y + fy);
}

double AngleBetween(const geVector2& u, const geVector2& w)
{
    // The geometry's corner angle starts from the reverse of its first vector: turn it round first.
    return AngleCCWBetween(geVector2(-u.x, -u.y), w) * 180.0 / M_PI;
}

Result Matrix(int kind, const gePoint2& c, const gePoint2& h, const geBox2& box, bool constrain, bool alternate,
              const geVector2* snapOffset)
{
    Result r;
    if (kind == 2 || kind == 16) {
        gePoint2 target = c;
        if (snapOffset)
            target = gePoint2(target.x + snapOffset->x, target.y + snapOffset->y);
        geVector2 v(target.x - h.x, target.y - h.y);
        // The larger component stays: (5, -3) becomes (5, 0), and a tie moves vertically.
        if (!snapOffset && constrain) {
            if (std::abs(v.y) < std::abs(v.x))
                v.y = 0.0;
            else
                v.x = 0.0;
        }
        r.matrix = TranslationMatrix2D(v);
        r.undoText = kUndoMove;
    } else if (kind >= 12 && kind <= 15) {
        const gePoint2 centre = alternate ? GetAnchor(kind, box) : box.Centre();
        double angle = AngleBetween(geVector2(h.x - centre.x, h.y - centre.y), geVector2(c.x - centre.x, c.y - centre.y));
        if (constrain) {
            // Rounds to the nearest 15 degrees: 52 gives 45, 53 gives 60.
            double n = std::trunc(angle / 15.0);
            if (angle - n * 15.0 > 7.5)
                n += 1.0;
            angle = n * 15.0;
        }
        r.matrix = RotationMatrix2D(centre, angle);
        r.undoText = kUndoRotate;
    } else if (kind >= 4 && kind <= 11) {
        const gePoint2 anchor = constrain ? box.Centre() : GetAnchor(kind, box);
        gePoint2 target = c;
        if (kind <= 7 && !alternate)
            target = KeepAspect(h, c, anchor);
        const double dx = h.x - anchor.x;
        const double dy = h.y - anchor.y;
        // A side handle is level with its anchor on one axis, so that axis keeps scale 1. A cursor
        // beyond the anchor gives a negative factor, which mirrors.
        const double sx = dx == 0.0 ? 1.0 : (target.x - anchor.x) / dx;
        const double sy = dy == 0.0 ? 1.0 : (target.y - anchor.y) / dy;
        r.matrix = ScalingMatrix2D(anchor, geVector2(sx, sy));
        r.undoText = kUndoSize;
    } else {
        r.matrix = IdentityMatrix2D();
    }
    return r;
}

} // namespace vcDrag
