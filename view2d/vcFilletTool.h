#pragma once
// The fillet tool, current while the fillet form is shown: a click on a corner between two straight lines of a
// vector puts a fillet there (a tangent arc, a dog-bone or a T-bone, after the form's type), a click on the arc
// of a fillet between two lines takes it away again and gives back the sharp corner. Each change is one undo
// step "Arredondar" (518). The cursor tells what a click would do.

#include "view2d/vcCadTool.h"

#include <memory>

class vcCadContour;
class vdContour;
class vdSpan;

class vcFilletTool : public vcCadTool
{
public:
    static constexpr int kCursorNothing = 479;
    static constexpr int kCursorCorner = 480;
    static constexpr int kCursorTBoneSide = 606;
    static constexpr int kCursorFilletArc = 607;
    static constexpr int kUndoText = 518;

    // Fillet types of the form.
    enum Type : int
    {
        kNormal = 0,
        kDogBone = 1,
        kTBone = 2
    };
    // The T-bone's side: the line that is cut back (0 not chosen: the longer one).
    enum Side : int
    {
        kNoSide = 0,
        kIncoming = 1,
        kOutgoing = 2
    };

    // A corner: the incoming line `a` ends at the node where the outgoing line `b` starts.
    struct Corner
    {
        vcCadContour* object = nullptr;
        vdSpan* a = nullptr;
        vdSpan* b = nullptr;
        int side = kNoSide;
    };
    // The spans that replace a corner's two lines, in contour order; a line that would have no length is not
    // made (null).
    struct Fillet
    {
        std::unique_ptr<vdSpan> first;
        std::unique_ptr<vdSpan> arc;
        std::unique_ptr<vdSpan> second;
    };
    // The arc of a fillet between two lines, and the corner of those lines taken as unbounded lines.
    struct FilletArc
    {
        vcCadContour* object = nullptr;
        vdSpan* arc = nullptr;
        vdSpan* before = nullptr;
        vdSpan* after = nullptr;
        gePoint2 corner;
    };

    explicit vcFilletTool(vcViewDocument* doc);

    // The radius the tool works with for the form's radius: the dog-bone's cut points are those of a tangent
    // arc of radius x sqrt 2, so that a right angle gets a half circle of the form's radius through the corner.
    static double ToolRadius(double formRadius, int type);

    // The corner at p: the first visible object whose node (or, for the T-bone, span) lies within the pick
    // distance and which has two lines meeting there; the T-bone's side is the clicked line on a span hit.
    bool FindCorner(vcCadViewFrame* view, const gePoint2& p, int type, double radius, Corner* out) const;
    // Whether a fillet of radius r fits between the lines a and b (t: the slack of the room test in the job's
    // units); with `out` the new spans are made. Refused: r <= 0, no corner (straight on or back on itself),
    // lines too short for the set-back.
    static bool ComputeFillet(double r, const vdSpan* a, const vdSpan* b, int type, int side, double t,
                              Fillet* out);
    // The fillet arc at p, whose neighbours are lines meeting ahead of the incoming one within twice the
    // job's width and height of the arc; false without a job size.
    bool FindFilletArc(vcCadViewFrame* view, const gePoint2& p, FilletArc* out) const;
    // Replaces the fillet arc at p and its lines by the two lines meeting at their corner (one undo step).
    bool RemoveFillet(vcCadViewFrame* view, const gePoint2& p);
    // Fillets the corner at p with the form's values; false when nothing changed.
    bool FilletAt(vcCadViewFrame* view, const gePoint2& p, double radius, int type);
    // The cursor a move to p shows for the form's values.
    int CursorAt(vcCadViewFrame* view, const gePoint2& p, double radius, int type) const;

    void OnLButtonDown(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnMouseMove(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnRButtonUp(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;

private:
    // The slack of the room test: 0.001 mm or 0.00004 inch.
    double Slack() const;
    // Records the object's undo state, puts the spans of `source` in place of first .. last and repaints.
    bool Replace(vcCadViewFrame* view, vcCadContour* object, vdSpan* first, vdSpan* last, const vdContour& source);
};
