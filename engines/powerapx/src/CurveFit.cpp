// Fitting a curve's cuts with the approximator of its element type, and the transitions after the fit.

#include "engines/powerapx/src/Approximator.h"
#include "engines/powerapx/src/ApxBiEll.h"
#include "engines/powerapx/src/ApxBiarc.h"
#include "engines/powerapx/src/ApxEll.h"
#include "engines/powerapx/src/ApxSeg.h"
#include "engines/powerapx/src/ApxSpline.h"
#include "engines/powerapx/src/ApxTransitions.h"
#include "engines/powerapx/src/Curve.h"

#include <cmath>

namespace apx {

namespace {

// Four degrees in radians: flatter corners get no transition.
constexpr double kTransitionAngle = 0.06981317007977318;

// The curve keeps ownership of the cuts and boundaries and hands over pointers only. The two
// reference points go along in Voronoi band mode alone.
template <class E> std::unique_ptr<ApproximatorBase> MakeApproximator(Curve& c, int candidateCount)
{
    if (c.m_voronoiBand)
        return std::make_unique<Approximator<E>>(c.Cuts(), c.m_dl, c.m_dr, c.LeftBoundary(), c.RightBoundary(),
                                                 c.IsClosed(), c.Sentinel(), candidateCount, c.m_leftReference,
                                                 c.m_rightReference);
    return std::make_unique<Approximator<E>>(c.Cuts(), c.m_dl, c.m_dr, c.LeftBoundary(), c.RightBoundary(),
                                             c.IsClosed(), c.Sentinel(), candidateCount);
}

} // namespace

// Stores the element type and the band mode first, since the transitions read them later. The old
// elements are replaced only once a fit succeeds, so a false result leaves them as they were.
bool Curve::Fit(int mode, bool checkPoints, int elementType, int candidateCount, bool voronoiBand)
{
    m_elementType = elementType;
    m_voronoiBand = voronoiBand;
    if (!m_anodes)
        return false;
    // Set on each fit, because AddTransitions sets another value through the same function.
    SetSplineFlatness(m_elementTolerance);
    std::unique_ptr<ApproximatorBase> approximator;
    switch (elementType) {
    case 1:
        approximator = MakeApproximator<ApxSeg>(*this, candidateCount);
        break;
    case 2:
        approximator = MakeApproximator<ApxBiarc>(*this, candidateCount);
        break;
    case 3:
        approximator = MakeApproximator<ApxEll>(*this, candidateCount);
        break;
    case 4:
        approximator = MakeApproximator<ApxSpline>(*this, candidateCount);
        break;
    case 5:
        approximator = MakeApproximator<ApxBiEll>(*this, candidateCount);
        break;
    default:
        return false;
    }
    std::unique_ptr<ElementList> list = mode == 0   ? approximator->FitLinear(checkPoints)
                                        : mode == 1 ? approximator->FitDoubling(checkPoints)
                                                    : approximator->FitBisection(checkPoints);
    if (!list)
        return false;
    m_elements = std::move(*list);
    return true;
}

// The checker of the transitions' band: an approximator of one biarc candidate over the curve's cuts.
std::unique_ptr<Approximator<ApxBiarc>> MakeTransitionChecker(Curve& c)
{
    if (c.m_voronoiBand)
        return std::make_unique<Approximator<ApxBiarc>>(c.Cuts(), c.m_dl, c.m_dr, c.LeftBoundary(), c.RightBoundary(),
                                                        c.IsClosed(), c.Sentinel(), 1, c.m_leftReference,
                                                        c.m_rightReference);
    return std::make_unique<Approximator<ApxBiarc>>(c.Cuts(), c.m_dl, c.m_dr, c.LeftBoundary(), c.RightBoundary(),
                                                    c.IsClosed(), c.Sentinel(), 1);
}

// Runs after Fit, whose elements and element type it uses. Each pair of neighbours with a straight
// element gets one try; on a closed curve the pair across the seam, last and first, comes before
// the others.
void Curve::AddTransitions(bool checkPoints)
{
    if (m_elements.size() < 2)
        return;
    SetSplineFlatness(0.02 * (m_dl - m_dr));
    // One checker for every corner: the boundaries stay as they are while the transitions go in, and the checker
    // keeps nothing of one test for the next but the boxes of the boundaries' pieces.
    const std::unique_ptr<Approximator<ApxBiarc>> checker = MakeTransitionChecker(*this);
    // If both are straight, the first takes the part of s, and the roles are not swapped when that
    // try fails.
    auto tryPair = [&](ApxElem& a, ApxElem& b) -> std::unique_ptr<ApxElem> {
        if (IsStraightElement(a))
            return TryTransition(a, b, true, checkPoints, *checker);
        if (IsStraightElement(b))
            return TryTransition(b, a, false, checkPoints, *checker);
        return nullptr;
    };
    size_t j = 0; // index of B
    if (m_closed) {
        if (std::unique_ptr<ApxElem> t = tryPair(*m_elements.back(), *m_elements.front())) {
            // The transition across the seam goes to the front, so the walk starts one further on,
            // at the element it leads into.
            m_elements.insert(m_elements.begin(), std::move(t));
            j = 1;
        }
    }
    // The pairs (B, successor) up to the one whose B is the last element.
    for (size_t a = j; a + 1 < m_elements.size(); ++a) {
        if (std::unique_ptr<ApxElem> t = tryPair(*m_elements[a], *m_elements[a + 1])) {
            m_elements.insert(m_elements.begin() + std::ptrdiff_t(a + 1), std::move(t));
            // With a transition T after A, the list A, B, C becomes A, T, B, C; this step and the
            // loop's own take a from 0 to 2, the index of B.
            ++a; // the walk goes on with (B, its successor)
        }
    }
}

std::unique_ptr<ApxElem> Curve::TryTransition(ApxElem& s, ApxElem& t, bool sFirst, bool checkPoints)
{
    return TryTransition(s, t, sFirst, checkPoints, *MakeTransitionChecker(*this));
}

// Tries a series of transitions until one passes; s must be the straight element. The cuts of s
// and t are set only after every test, so a null result leaves them alone here. On success both
// already end at the transition, and the caller has to put the returned element between them or a
// gap remains.
std::unique_ptr<ApxElem> Curve::TryTransition(ApxElem& s, ApxElem& t, bool sFirst, bool checkPoints,
                                              Approximator<ApxBiarc>& checker)
{
    Point d = Unit(s.EndPoint() - s.StartPoint());
    if (!sFirst)
        d = -d;
    Point g;
    if (IsStraightElement(t))
        g = sFirst ? t.EndPoint() - t.StartPoint() : t.StartPoint() - t.EndPoint();
    else
        g = sFirst ? t.StartCut().direction : t.EndCut().direction;
    // Both vectors have unit length, so this is the sine of the angle between them. Its sign is
    // dropped, so a path that nearly doubles back is turned down just like a flat corner.
    if (std::fabs(Cross(d, Unit(g))) < kTransitionAngle)
        return nullptr;

    // x is halved after each failed try, from 0.5 down to 0.5^20, about 0.00000095, so the one
    // that passes is the largest of the series that does.
    double x = 0.5;
    for (int k = 0; k < 20; ++k, x *= 0.5) {
        std::unique_ptr<ApxElem> tr;
        Point c1, c2;
        switch (m_elementType) {
        case 2:
            tr = MakeBiarcTransition(s, t, x, sFirst);
            break;
        case 3:
            tr = MakeEllTransition(s, t, x, sFirst);
            break;
        case 4:
            tr = MakeSplineTransition(s, t, x, sFirst, c1, c2);
            break;
        case 5:
            tr = MakeBiEllTransition(s, t, x, sFirst);
            break;
        default:
            break;
        }
        if (!tr || !tr->IsUsable(false))
            continue;
        // Negated and swapped: tolerances of 0.3 and -0.2 are handed over as 0.2 and -0.3.
        if (checkPoints)
            tr->SetOffsets(-m_dr, -m_dl);
        if (checker.CrossesBand(*tr, tr->StartCut(), tr->EndCut(), false))
            continue;
        if (checkPoints && !checker.KeepsPoints(*tr, tr->StartCut(), tr->EndCut()))
            continue;

        if (sFirst) {
            s.SetEndCut(tr->StartCut());
            t.SetStartCut(tr->EndCut());
        } else {
            t.SetEndCut(tr->StartCut());
            s.SetStartCut(tr->EndCut());
        }
        // A spline neighbour has a moved end now and takes the two points that were passed to
        // MakeSplineTransition in the same try.
        if (t.Type() == 4) {
            static_cast<ApxSpline&>(t).SetControls(c1, c2);
        } else if (t.Type() == 5) {
            // The part next to the corner has a cut of its own to move: the first part when t
            // follows s, otherwise the second, or the first where there is no second.
            auto& be = static_cast<ApxBiEll&>(t);
            if (sFirst && be.first)
                be.first->SetStartCut(tr->EndCut());
            else if (!sFirst && (be.second || be.first))
                (be.second ? be.second : be.first)->SetEndCut(tr->StartCut());
        }
        return tr;
    }
    return nullptr;
}

} // namespace apx
