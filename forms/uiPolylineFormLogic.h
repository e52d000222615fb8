#pragma once
// The polyline form's rules apart from its window: the next point typed as an absolute position (mode 1), an
// angle and length (mode 2) or an offset (mode 3) from the last point, when its buttons are enabled, and its six
// read-outs of the cursor against the last point.

#include "geometry/gePoint2.h"

#include <QString>

class fmPolylineBuilder;

class uiPolylineFormLogic
{
public:
    enum EntryMode
    {
        kNone = 0,
        kAbsolute = 1,
        kPolar = 2,
        kRelative = 3
    };
    struct Readouts
    {
        QString x, y, dx, dy, length, angle;
    };

    int mode = kNone;
    double x = 0.0, y = 0.0;
    double angle = 0.0, length = 0.0;
    double dx = 0.0, dy = 0.0;
    gePoint2 cursor;

    // The coincidence tolerance of typed points: 0.001 in millimetre jobs, 0.0001 in inch jobs.
    static double CoincidenceTolerance();

    // The next point of the current mode from the last point (unset when the polyline has no points); false when
    // the mode's rules refuse it (no mode, a point on the last one, no last point, a zero length or offset, an
    // angle outside -360..360).
    bool NextPoint(const gePoint2& last, gePoint2* point) const;
    // "Adicionar" enabled: the same rules.
    bool CanAdd(const gePoint2& last) const { return NextPoint(last, nullptr); }
    // The angle, length, dx and dy edits need a last point.
    static bool RelativeEditsEnabled(const gePoint2& last) { return !last.IsInvalid(); }
    // "Terminar" and "Desfazer" enabled.
    static bool CanFinish(const fmPolylineBuilder& tool);
    static bool CanUndo(const fmPolylineBuilder& tool);

    // The read-outs of the stored cursor against the last point: all empty while the cursor is unset, the four
    // relative ones empty without a last point and "0.0" on it.
    Readouts GetReadouts(const gePoint2& last) const;
};
