/*
 * Joins two cuts by a straight chord, one elliptic arc or two arcs meeting at a middle cut,
 * whichever the tangents call for. The constructor settles the case once and the other methods
 * forward to the parts it built. A curved element is usable only if its arcs are, an input edge
 * must suit each of them, and one arc meeting a boundary piece is enough for a crossing.
 */
#include "engines/powerapx/src/ApxBiEll.h"

namespace apx {

ApxBiEll::ApxBiEll(const Cut& start, const Cut& end, double x) : ApxElem(start, end, 5)
{
    const Point P0 = StartPoint(), P1 = EndPoint(), T0 = StartTangent(), T1 = EndTangent();
    const double L = Dist(P0, P1);
    const Point u = (P1 - P0) / L;
    const double dead = 0.03490658503988659;
    const int tA = Orient(P0, P0 + u, P0 + T0, dead);
    const int tB = Orient(P0, P0 + u, P1 + T1, dead);
    if (tA == 0 && tB == 0 && Orient(P0, P0 + LeftNormal(T0), P1, 1e-12) == -1) {
        straight = true;
        return;
    }
    if (tA != 0 && tB != 0 && tA != tB) {
        first = std::make_unique<ApxEll>(start, end, x);
        return;
    }
    const double h = L / 2.0;
    const Point n = LeftNormal(u);
    const Point M = (P0 + P1) / 2.0;
    Cut middle = start;
    // The height of the middle point over the chord is the mean of those of P0 + h * T0 and P1 - h
    // * T1: with L = 2, T0 rising by 0.5 and T1 by 0.1, it is (0.5 - 0.1) / 2 = 0.2.
    middle.point = M + ((Dot(h * T0, n) - Dot(h * T1, n)) / 2.0) * n;
    middle.direction = Unit((P1 - (L / 2.5) * T1) - (P0 + (L / 2.5) * T0));
    middle.offset = 0.0;
    middle.baseOffset = 0.0;
    first = std::make_unique<ApxEll>(start, middle, x);
    second = std::make_unique<ApxEll>(middle, end, x);
}

bool ApxBiEll::IsUsable(bool skipGate) const
{
    if (straight)
        return usable;
    return first && first->IsUsable(skipGate) && (!second || second->IsUsable(skipGate));
}

void ApxBiEll::SetOffsets(double upper, double lower)
{
    if (!IsUsable(true))
        return;
    if (straight) {
        offsets.Set(StartPoint(), EndPoint(), upper, lower);
        return;
    }
    first->SetOffsets(upper, lower);
    if (second)
        second->SetOffsets(upper, lower);
}

bool ApxBiEll::FitsEdge(const Point& a, const Point& b)
{
    if (straight)
        return offsets.Fits(a, b);
    return first && first->FitsEdge(a, b) && (!second || second->FitsEdge(a, b));
}

bool ApxBiEll::CrossesBoundary(const BoundaryPiece& piece) const
{
    if (straight)
        return ChordCrossesPolylinePiece(StartPoint(), EndPoint(), piece);
    return (first && first->CrossesBoundary(piece)) || (second && second->CrossesBoundary(piece));
}

} // namespace apx
