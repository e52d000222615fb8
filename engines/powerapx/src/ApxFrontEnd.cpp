/*
 * Keeps one process-wide State, collects curves in it point by point, runs the approximation
 * stages over them and replays the fitted elements to an OutputHandler. RunApproximation checks
 * the tolerances, normalises the curves, smooths them where that is allowed, copies the parameters
 * into the list and ends with BuildBand. Approximate then walks the elements and undoes the
 * normalisation through a Mapper, so the handler sees the input's units. Parameters reach the list
 * only during the run, so they have to be set before it.
 */
#include "engines/powerapx/src/ApxFrontEnd.h"

#include "engines/powerapx/src/ApxBiEll.h"
#include "engines/powerapx/src/ApxBiarc.h"
#include "engines/powerapx/src/ApxEll.h"
#include "engines/powerapx/src/ApxSeg.h"
#include "engines/powerapx/src/ApxSpline.h"
#include "engines/powerapx/src/CurveList.h"
#include "engines/powerapx/src/CurvePreparation.h"
#include "engines/powerapx/src/CurveSmoothing.h"

#include <memory>

namespace apx {

OutputHandler::~OutputHandler() = default;
void OutputHandler::OnBegin(int) {}
void OutputHandler::OnCurveBegin(int, double, double) {}
void OutputHandler::OnLine(double, double, double, double) {}
void OutputHandler::OnArc(double, double, double, double, double, double, bool) {}
void OutputHandler::OnEllipseArc(double, double, double, double, double, double, bool, double, double, double, double)
{
}
void OutputHandler::OnBezier(double, double, double, double, double, double, double, double) {}
void OutputHandler::OnCurveEnd() {}
void OutputHandler::OnEnd() {}

namespace {

struct State
{
    Parameters parameters;
    double scale = 1.0;
    Point offset;
    std::unique_ptr<CurveList> list;
};

State& S()
{
    // A function-local static is built on the first call, so code that runs during static
    // initialisation elsewhere still finds it constructed.
    static State state;
    return state;
}

// Maps points and lengths of the unit frame back into the input's units.
struct Mapper
{
    double scale;
    Point offset;
    double X(double x) const { return x / scale + offset.x; }
    double Y(double y) const { return y / scale + offset.y; }
    // A length takes the scale but not the offset, since moving a shape does not resize it: with
    // scale 0.5 and offset 10 a length of 1 becomes 2, while an x of 1 becomes 12.
    double L(double l) const { return l / scale; }
};

void ReplayEllipse(OutputHandler& h, const Mapper& m, const ApxEll& e)
{
    const Point a = e.StartPoint(), b = e.EndPoint();
    // The axis direction goes out unmapped, because one common scale and a shift leave directions
    // as they are.
    h.OnEllipseArc(m.X(a.x), m.Y(a.y), m.X(b.x), m.Y(b.y), m.X(e.centre.x), m.Y(e.centre.y), e.ccw, e.axis.x,
                   e.axis.y, m.L(e.major), m.L(e.minor));
}

// Counts handler calls rather than elements and so has to stay in step with Replay. A biarc with
// two arcs, or a bi-ellipse with a second arc, adds one: three biarcs of which one has two arcs
// give 4.
int ElementCount(const Curve& c, int elementType)
{
    int count = int(c.Elements().size());
    for (const auto& e : c.Elements()) {
        if (elementType == 2 && e->Type() == 2 && static_cast<const ApxBiarc&>(*e).HasTwoArcs())
            ++count;
        if (elementType == 5 && e->Type() == 5 && static_cast<const ApxBiEll&>(*e).second)
            ++count;
    }
    return count;
}

// The static_casts are unchecked and rely on Type() naming the concrete class. A type without a
// case of its own is drawn as the straight line between its end points.
void Replay(OutputHandler& h, const Mapper& m, const ApxElem& e)
{
    const Point a = e.StartPoint(), b = e.EndPoint();
    auto line = [&] { h.OnLine(m.X(a.x), m.Y(a.y), m.X(b.x), m.Y(b.y)); };
    switch (e.Type()) {
    case 2: {
        const auto& ba = static_cast<const ApxBiarc&>(e);
        if (ba.kind == 0) {
            line();
        } else if (ba.kind == 5) {
            h.OnArc(m.X(a.x), m.Y(a.y), m.X(b.x), m.Y(b.y), m.X(ba.centre1.x), m.Y(ba.centre1.y), ba.ccw1);
        } else {
            // The junction ends the first arc and starts the second through the same mapping, so
            // the two calls meet exactly.
            const Point j = ba.junction;
            h.OnArc(m.X(a.x), m.Y(a.y), m.X(j.x), m.Y(j.y), m.X(ba.centre1.x), m.Y(ba.centre1.y), ba.ccw1);
            h.OnArc(m.X(j.x), m.Y(j.y), m.X(b.x), m.Y(b.y), m.X(ba.centre2.x), m.Y(ba.centre2.y), ba.ccw2);
        }
        break;
    }
    case 3: {
        const auto& el = static_cast<const ApxEll&>(e);
        if (el.straight)
            line();
        else
            ReplayEllipse(h, m, el);
        break;
    }
    case 4: {
        const auto& sp = static_cast<const ApxSpline&>(e);
        h.OnBezier(m.X(a.x), m.Y(a.y), m.X(sp.control1.x), m.Y(sp.control1.y), m.X(sp.control2.x),
                   m.Y(sp.control2.y), m.X(b.x), m.Y(b.y));
        break;
    }
    case 5: {
        const auto& be = static_cast<const ApxBiEll&>(e);
        if (be.straight) {
            line();
        } else {
            if (be.first)
                ReplayEllipse(h, m, *be.first);
            if (be.second)
                ReplayEllipse(h, m, *be.second);
        }
        break;
    }
    default:
        line();
        break;
    }
}

bool StrictlyTwoSided(double left, double right)
{
    return left > 0.0 && right < 0.0;
}

} // namespace

Parameters& CurrentParameters()
{
    return S().parameters;
}

CurveList* CurrentCurveList()
{
    return S().list.get();
}

double NormalisationScale()
{
    return S().scale;
}

void NormalisationOffset(double& x, double& y)
{
    x = S().offset.x;
    y = S().offset.y;
}

void ResetApproximationState()
{
    S().parameters = Parameters{};
    S().scale = 1.0;
    S().offset = Point{};
    S().list.reset();
    ResetVoronoiBandState();
}

void SetParameters(int elementType, double left, double right, bool transitions, bool checkPoints, bool voronoiBand)
{
    Parameters& p = S().parameters;
    p.elementType = elementType;
    p.left = left;
    p.right = right;
    p.transitions = transitions;
    p.checkPoints = checkPoints;
    p.voronoiBand = voronoiBand;
    // These four are overwritten on each call, so a value set through CurrentParameters() lasts
    // only if it is set afterwards.
    p.smoothingPasses = 5;
    p.candidateCount = 5;
    p.fixStart = false;
    p.fixEnd = false;
}

void SetCurveFlags(bool fixStart, bool fixEnd)
{
    S().parameters.fixStart = fixStart;
    S().parameters.fixEnd = fixEnd;
}

void BeginCurve(bool closed)
{
    if (!S().list)
        S().list = std::make_unique<CurveList>();
    S().list->AddCurve(closed);
}

void AddPoint(double x, double y)
{
    CurveList* list = S().list.get();
    if (!list || list->Curves().empty())
        return;
    list->Curves().back()->AppendVertex(Point{x, y});
}

void CleanUp()
{
    S().list.reset();
}

bool RunApproximation()
{
    State& st = S();
    const Parameters& p = st.parameters;
    // The negated comparison refuses equal tolerances and NaN as well as reversed ones.
    if (!(p.left > p.right) || !st.list)
        return false;
    // A fixed end puts the fit on the input point itself, which needs room on both sides: 0.1 and
    // -0.1 pass, 0.1 and 0 do not.
    if ((p.fixStart || p.fixEnd) && !StrictlyTwoSided(p.left, p.right))
        return false;
    // Input that cannot be normalised (all points equal, or not finite) fails like any later stage.
    if (!PrepareCurves(*st.list, p.left, p.right, st.scale, st.offset)) {
        st.list.reset();
        return false;
    }
    // This tests the list's own m_dl and m_dr, not p.left and p.right, so it has to come after
    // PrepareCurves.
    if (!p.fixStart && !p.fixEnd && !p.voronoiBand && p.smoothingPasses > 0 &&
        StrictlyTwoSided(st.list->m_dl, st.list->m_dr)) {
        std::unique_ptr<CurveList> smoothed = SmoothCurves(std::move(st.list), p.smoothingPasses);
        if (!smoothed)
            return false;
        st.list = std::move(smoothed);
    }
    // Bound only now because smoothing may have replaced the list; an earlier reference would
    // dangle, and settings written earlier would go to the old list.
    CurveList& list = *st.list;
    list.m_elementType = p.elementType;
    list.m_checkPoints = p.checkPoints;
    list.m_transitions = p.transitions;
    list.m_candidateCount = p.candidateCount;
    list.m_voronoiBand = p.voronoiBand;
    list.m_fittingMode = 2;
    for (auto& c : list.Curves()) {
        c->m_fixStart = p.fixStart;
        c->m_fixEnd = p.fixEnd;
    }
    if (!list.BuildBand()) {
        st.list.reset();
        return false;
    }
    return true;
}

bool Approximate(OutputHandler& handler)
{
    if (!RunApproximation())
        return false;
    State& st = S();
    const Mapper m{st.scale, st.offset};
    CurveList& list = *st.list;
    // The handler must not call back into functions that change or delete the curve list, since
    // the loop below is still walking it.
    handler.OnBegin(int(list.Curves().size()));
    for (const auto& c : list.Curves()) {
        // A curve without elements is still announced, so the begin and end pairs match the count
        // given to OnBegin.
        if (c->Elements().empty()) {
            handler.OnCurveBegin(0, 0.0, 0.0);
            handler.OnCurveEnd();
            continue;
        }
        const Point s = c->Elements().front()->StartPoint();
        handler.OnCurveBegin(ElementCount(*c, list.m_elementType), m.X(s.x), m.Y(s.y));
        for (const auto& e : c->Elements())
            Replay(handler, m, *e);
        handler.OnCurveEnd();
    }
    handler.OnEnd();
    st.list.reset();
    return true;
}

} // namespace apx
