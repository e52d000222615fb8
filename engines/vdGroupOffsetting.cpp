/*
 * Offsets contour groups through a Voronoi diagram of a copy, and gives open contours an offset on
 * one side only. An outward offset puts a large rectangle around the shapes first; the contours
 * that the rectangle itself gives rise to are then found by area and deleted. Open contours go one
 * by one through that same outward mode; the end caps are cut out of the outcome, the side that
 * matches the offset's sign is kept and its pieces are rejoined. The caller owns a returned group,
 * and null stands for a failure and for an empty result alike.
 */
#include "engines/vdGroupOffsetting.h"

#include "engines/vdOffsetCreator.h"
#include "engines/vdProgress.h"
#include "engines/vdVoronoiDiagram.h"
#include "geometry/geBox2.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourRejoiner.h"
#include "geometry/vdContourTree.h"
#include "geometry/vdSpan.h"
#include "util/utUnits.h"

#include <cmath>
#include <memory>

namespace {

double Dist(const gePoint2& a, const gePoint2& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// A containment tree of the group with orientation by nesting; false when it cannot be built.
bool Orient(vdContourGroup* group, double tolerance, vdProgress* progress)
{
    const unsigned char options[4] = {1, 0, 0, 0};
    vdContourTree tree(group, false, options, tolerance, progress);
    return !tree.HasError();
}

// The clockwise normal (y, -x) of the unit direction.
gePoint2 ClockwiseNormal(const geVector2& v)
{
    return gePoint2(v.y, -v.x);
}

} // namespace

vdContourGroup* vdGroupOffsetting::Offset(vdContourGroup& group, double offset, double stepover, int count,
                                          bool arcsAsArcs)
{
    return Offset(group, offset, stepover, count, arcsAsArcs, false, nullptr, false, false, nullptr, nullptr);
}

// The sign picks the mode: a positive offset adds a frame, a negative one works on the shapes
// alone, and zero returns an oriented copy without building a diagram. Until the final release the
// copy and the result are held by smart pointers, so an early return frees them.
vdContourGroup* vdGroupOffsetting::Offset(vdContourGroup& group, double offset, double stepover, int count,
                                          bool arcsAsArcs, bool linkToSource, bool* linkFailed, bool centreLine,
                                          bool openVectors, const vdCutterShape* tool, vdProgress* progress)
{
    if (group.IsEmpty())
        return nullptr;
    // Passes are not linked to their sources, even when the caller asked for it.
    if (stepover > 0.0)
        linkToSource = false;
    const bool inMM = InMM();
    const double firstTolerance = group.GetHead()->GetTolerance();
    // Only the first contour's tolerance counts. In millimetres 0.0001 gives 0.01, while 0.001
    // would give 0.1 and is capped at 0.05; the other cap is the same length in inches (0.05 /
    // 25.4).
    const double tolerance = std::min(100.0 * firstTolerance, inMM ? 0.05 : 0.001968503937);

    std::unique_ptr<vdContourGroup> clone(group.Clone());
    if (!clone || clone->IsEmpty())
        return nullptr;
    if (offset == 0.0) {
        Orient(clone.get(), tolerance, progress);
        return clone.release();
    }
    const bool outward = offset > 0.0;
    if (outward) {
        const geBox2 box = clone->BoundingBox2D();
        if (box.IsInvalid())
            return nullptr;
        // The frame must stay clear of the shapes' own offsets. With offset 2, stepover 1 and
        // count 3 the reach is 5 and the frame lies 15 outside the box: moved inward by 5 it is
        // still 10 outside, beyond the 5 that the shapes' offsets can reach.
        const double grow = 3.0 * (offset + stepover * count);
        const double x0 = box.MinX() - grow, y0 = box.MinY() - grow;
        const double x1 = box.MaxX() + grow, y1 = box.MaxY() + grow;
        auto frame = std::make_unique<vdContour>(-2, firstTolerance);
        frame->AppendLine(gePoint3(x0, y0, 0), gePoint3(x1, y0, 0));
        frame->AppendLine(gePoint3(x1, y0, 0), gePoint3(x1, y1, 0));
        frame->AppendLine(gePoint3(x1, y1, 0), gePoint3(x0, y1, 0));
        frame->AppendLine(gePoint3(x0, y1, 0), gePoint3(x0, y0, 0));
        clone->AddHead(frame.release());
    }

    std::unique_ptr<vdContourGroup> result;
    {
        // The diagram is built on the copy, so this block ends its life before the copy is freed.
        vdVoronoiDiagram diagram(clone.get(), true, inMM, arcsAsArcs, true, true, openVectors, progress);
        if (diagram.IsFailed())
            return nullptr;
        vdOffsetCreator creator(inMM, tolerance);
        const double d = std::fabs(offset);
        if (stepover <= 0.0) {
            result.reset(creator.CreateOffset(d, centreLine, &diagram, tool));
            if (result && openVectors)
                result->DeleteSinglePoints();
            if (result && outward && !result->IsEmpty()) {
                // The frame's own offset encloses all the others and so has the largest area. Once
                // it is gone the remaining contours are nested one level less deep, which is why
                // their orientation is worked out again.
                DeleteLargestContour(*result);
                if (!result->IsEmpty() && !openVectors)
                    Orient(result.get(), tolerance, progress);
            }
        } else {
            result.reset(creator.CreateOffsetPasses(d, stepover, 0.0, count, 0.0, false, true, &diagram));
            if (result && outward && !result->IsEmpty()) {
                // One frame contour is removed for each pass asked for; they are larger than the
                // shapes' offsets, so repeated removal by area takes them first.
                for (int i = 0; i < count; ++i)
                    DeleteLargestContour(*result);
                if (!result->IsEmpty()) {
                    if (count < 1)
                        Orient(result.get(), tolerance, progress);
                    else
                        result->Reverse();
                }
            }
        }
    }
    clone.reset();
    if (!result || result->IsEmpty())
        return nullptr;
    // Centre-line results keep the heights they were created with.
    if (!centreLine)
        result->SetZHeight(0.0);
    if (linkToSource) {
        bool failed = false;
        // The source's tags change; its geometry does not.
        const bool ok = LinkToSourceContours(group, result.get(), offset, &failed, progress);
        // A failure reported by the linker only sets the caller's flag and the offset is still
        // returned; the result is dropped when the linking call itself returns false.
        if (failed && linkFailed)
            *linkFailed = true;
        if (!ok)
            return nullptr;
    }
    return result.release();
}

vdContourGroup* vdGroupOffsetting::OffsetWithOpenVectors(vdContourGroup& group, double offset, double stepover,
                                                         int count, bool arcsAsArcs)
{
    return OffsetWithOpenVectors(group, offset, stepover, count, arcsAsArcs, false, nullptr);
}

// Sorts the contours into open and closed ones, offsets each open contour alone and the closed
// ones together, since their nesting matters. The contours are listed here while they still belong
// to the source group, so these two lists must not free them.
vdContourGroup* vdGroupOffsetting::OffsetWithOpenVectors(vdContourGroup& group, double offset, double stepover,
                                                         int count, bool arcsAsArcs, bool linkToSource,
                                                         vdProgress* progress)
{
    if (group.IsEmpty())
        return nullptr;
    vdContourGroup open(false);
    vdContourGroup closed(false);
    for (POSITION pos = group.GetHeadPosition(); pos;) {
        vdContour* c = vdContourGroup::GetNext(pos);
        if (c->IsSinglePoint())
            continue;
        if (c->IsClosed())
            closed.AddTail(c);
        else
            open.AddTail(c);
    }
    bool localFailed = false;
    // Without open contours the source group is passed on as it is, including the single points
    // that the sorting skipped.
    if (open.IsEmpty())
        return Offset(group, offset, stepover, count, arcsAsArcs, linkToSource, &localFailed, false, false, nullptr,
                      progress);

    auto result = std::make_unique<vdContourGroup>(true);
    // Open contours are offset by the magnitude, so a nonzero offset runs in the outward mode; the
    // sign comes back into play only when the trimming picks the side.
    const double d = std::fabs(offset);
    for (POSITION pos = open.GetHeadPosition(); pos;) {
        vdContour* q = vdContourGroup::GetNext(pos);
        vdContourGroup one(false);
        one.AddTail(q);
        std::unique_ptr<vdContourGroup> outcome(
            Offset(one, d, stepover, count, arcsAsArcs, linkToSource, &localFailed, false, true, nullptr, progress));
        if (!outcome || outcome->IsEmpty())
            continue;
        TrimOffsetsOfOpenContour(*outcome, d, offset >= 0.0, q);
        if (outcome->Count() == 1) {
            vdContour* r = outcome->GetHead();
            if (r->IsOpen() && !r->IsSinglePoint() && r->GetFirstSpan()) {
                // A positive offset lies to the right of the direction of travel: from start (0,
                // 0) heading (1, 0), offset 2 gives p = (0, -2). If the result ends nearer to p
                // than it starts, it is reversed so that it runs the same way as its source.
                const gePoint2 n = ClockwiseNormal(r->GetFirstSpan()->StartVector(true));
                const gePoint2 s = q->StartPoint2D();
                const gePoint2 p(s.x + offset * n.x, s.y + offset * n.y);
                if (Dist(r->EndPoint2D(), p) < Dist(r->StartPoint2D(), p))
                    r->Reverse();
            }
        }
        result->AppendGroup(outcome.release());
    }
    if (!closed.IsEmpty()) {
        vdContourGroup* made = Offset(closed, offset, stepover, count, arcsAsArcs, linkToSource, &localFailed, false,
                                      false, nullptr, progress);
        if (made)
            result->AppendGroup(made);
    }
    if (result->IsEmpty())
        return nullptr;
    return result.release();
}

// Gives derived contours the identity of the source they came from. A single source needs no
// search; otherwise both sets go into one containment tree, where the linker pairs them by
// nesting. False means that there was nothing to link or that the tree could not be built.
bool vdGroupOffsetting::LinkToSourceContours(vdContourGroup& source, vdContourGroup* derived, double offset,
                                             bool* linkFailed, vdProgress* progress)
{
    if (!derived || derived->IsEmpty() || offset == 0.0) {
        if (linkFailed)
            *linkFailed = true;
        return false;
    }
    if (source.Count() == 1) {
        const vdContour* s = source.GetHead();
        for (POSITION pos = derived->GetHeadPosition(); pos;) {
            vdContour* c = vdContourGroup::GetNext(pos);
            c->SetUUID(s->GetUUID());
            // Only a closed contour can begin elsewhere without changing its shape, so open ones
            // keep their start.
            if (c->IsClosed())
                c->ReorderStartPoint(s->StartPoint2D());
        }
        return true;
    }
    vdContourGroup both(false);
    for (POSITION pos = derived->GetHeadPosition(); pos;) {
        vdContour* c = vdContourGroup::GetNext(pos);
        // The tags tell derived contours (1) from sources (2) once both sit in the same tree, and
        // they stay on the contours afterwards.
        c->SetTag(1);
        both.AddTail(c);
    }
    for (POSITION pos = source.GetHeadPosition(); pos;) {
        vdContour* c = vdContourGroup::GetNext(pos);
        c->SetTag(2);
        both.AddTail(c);
    }
    const unsigned char options[4] = {0, 1, 0, 0};
    vdContourTree tree(&both, false, options, 10.0 * derived->GetHead()->GetTolerance(), progress);
    if (tree.HasError())
        return false;
    vdContourTreeLinker linker(offset > 0.0, 1, true);
    tree.Traverse(&linker, false);
    // The linker's own failure is passed on through the flag alone; the return value is still
    // true.
    if (linkFailed)
        *linkFailed = linker.Failed();
    return true;
}

// Compares areas by magnitude, so orientation plays no part; of equal areas the first is taken. An
// empty group is left unchanged.
void vdGroupOffsetting::DeleteLargestContour(vdContourGroup& group)
{
    POSITION largest = nullptr;
    // Starting below zero lets a contour of zero area be chosen too.
    double area = -1.0;
    for (POSITION pos = group.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        const vdContour* c = vdContourGroup::GetNext(pos);
        const double a = std::fabs(c->GetSignedArea());
        if (a > area) {
            area = a;
            largest = here;
        }
    }
    if (largest)
        delete group.RemoveAt(largest);
}

// Cuts the end caps out of every contour, drops what is still closed and leaves the choice of side
// to TrimOpenOffsets. The return value tells only whether q was fit for use; the group may be
// empty afterwards.
bool vdGroupOffsetting::TrimOffsetsOfOpenContour(vdContourGroup& group, double distance, bool outward,
                                                 const vdContour* q)
{
    if (!q || q->IsEmpty() || q->IsClosed())
        return false;
    if (distance == 0.0)
        return true;
    // The count is fixed before the loop: contours are taken from the tail and their pieces go
    // back at the head, so no piece is treated twice and the order is kept.
    const int n = group.Count();
    for (int i = 0; i < n; ++i) {
        vdContour* c = group.RemoveTail();
        vdContourGroup* pieces = RemoveEndCapArcs(c, distance, q);
        // The contour has been consumed even when no pieces come back, so there is nothing to free
        // here.
        if (!pieces)
            continue;
        while (!pieces->IsEmpty())
            group.AddHead(pieces->RemoveTail());
        delete pieces;
    }
    for (POSITION pos = group.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        const vdContour* c = vdContourGroup::GetNext(pos);
        // The position has already moved on, so removing the current entry does not disturb the
        // walk.
        if (c->IsClosed())
            delete group.RemoveAt(here);
    }
    if (!group.IsEmpty())
        TrimOpenOffsets(group, outward, distance, q);
    return true;
}

// Takes ownership of c: its remains end up in the returned group or are freed. A contour made of
// side, cap, side, cap loses its last cap by stripping and is split at the other, which leaves the
// two sides as separate pieces.
vdContourGroup* vdGroupOffsetting::RemoveEndCapArcs(vdContour* c, double, const vdContour* q)
{
    if (!c)
        return nullptr;
    const double tol = q->GetTolerance();
    const gePoint2 S = q->StartPoint2D();
    const gePoint2 E = q->EndPoint2D();
    // An end cap is an arc about one of the open contour's end points.
    const auto isCap = [&](const vdSpan* s) {
        if ((s->Type() & 0xFF) != Arc)
            return false;
        gePoint3 centre;
        static_cast<const vdArcSpan*>(s)->RadiusAndCentre(&centre);
        const gePoint2 m(centre.x, centre.y);
        return m.IsCoincident(S, tol) || m.IsCoincident(E, tol);
    };
    auto pieces = std::make_unique<vdContourGroup>(true);
    vdContour* rest = c;
    while (rest) {
        vdContour* next = nullptr;
        while (!rest->IsEmpty() && isCap(rest->GetFirstSpan()))
            rest->DeleteHead();
        while (!rest->IsEmpty() && isCap(rest->GetLastSpan()))
            rest->DeleteTail();
        // A cap in the middle splits the contour; the part after it is treated in the next round.
        for (POSITION pos = rest->GetHeadPosition(); pos;) {
            vdSpan* span = vdContour::GetNext(pos);
            if (!isCap(span))
                continue;
            // With both ends stripped, a cap found here has other spans before and after it, so
            // neither side of the cut is without a usable span.
            next = rest->SplitAtSpan(span, true);
            if (!next) {
                delete rest;
                // The pieces collected so far are freed along with their group.
                return nullptr;
            }
            break;
        }
        if (rest->IsEmpty())
            delete rest;
        else
            pieces->AddTail(rest);
        rest = next;
    }
    if (pieces->IsEmpty())
        return nullptr;
    return pieces.release();
}

// Keeps the pieces that touch an expected end of the wanted side, turns them to run with q and
// joins them. The expected ends A and B are q's start and end moved by the distance along the
// clockwise normal, or against it when outward is false.
bool vdGroupOffsetting::TrimOpenOffsets(vdContourGroup& group, bool outward, double distance, const vdContour* q)
{
    if (!q || q->IsEmpty() || q->IsSinglePoint() || group.IsEmpty())
        return false;
    const double tol = q->GetTolerance();
    const double sign = outward ? 1.0 : -1.0;
    const gePoint2 S = q->StartPoint2D();
    const gePoint2 E = q->EndPoint2D();
    const gePoint2 nS = ClockwiseNormal(q->GetFirstSpan()->StartVector(true));
    const gePoint2 nE = ClockwiseNormal(q->GetLastSpan()->EndVector(true));
    const gePoint2 A(S.x + sign * distance * nS.x, S.y + sign * distance * nS.y);
    const gePoint2 B(E.x + sign * distance * nE.x, E.y + sign * distance * nE.y);
    const double half = distance / 2.0;
    // The end must lie near its target and also at the offset distance from q's end point. At
    // distance 2 the limit is 1, while the end on the opposite side is 4 away from the target and
    // fails.
    const auto matches = [&](const gePoint2& end, const gePoint2& target, const gePoint2& base) {
        return Dist(end, target) < half && std::fabs(Dist(end, base) - distance) < tol;
    };
    for (POSITION pos = group.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        vdContour* g = vdContourGroup::GetNext(pos);
        if (g->IsClosed() || g->IsSinglePoint()) {
            delete group.RemoveAt(here);
            continue;
        }
        const gePoint2 gs = g->StartPoint2D();
        const gePoint2 ge = g->EndPoint2D();
        // Starting at A or ending at B is the direction of q; starting at B or ending at A is the
        // reverse. One matching end is enough, because a side may arrive in several pieces when
        // the contour's start lay in the middle of it.
        if (matches(gs, A, S)) {
            continue;
        } else if (matches(gs, B, E)) {
            g->Reverse();
        } else if (matches(ge, B, E)) {
            continue;
        } else if (matches(ge, A, S)) {
            g->Reverse();
        } else {
            delete group.RemoveAt(here);
        }
    }
    // Pieces of one side are joined within q's tolerance. The rejoiner takes the contours out of
    // the group, so both its joined contours and its single points have to be put back.
    if (group.Count() > 1) {
        vdContourRejoiner rejoiner;
        while (!group.IsEmpty())
            rejoiner.AddContour(group.RemoveHead());
        rejoiner.Rejoin(tol, false, nullptr, false);
        group.AppendGroup(rejoiner.DetachAllContours());
        if (vdContourGroup* points = rejoiner.DetachSinglePoints())
            group.AppendGroup(points);
    }
    return true;
}
