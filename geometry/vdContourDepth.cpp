// Contours as cutter paths in z: the clearance radii that carving contours carry in z turned into the depths at
// which a cutter reaches them, the parts of a path along the material surface (z = 0) treated, a path clamped to
// a lowest z, and the first part of a contour copied by length.

#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourEditHelpers.h"
#include "geometry/vdCutterShape.h"
#include "geometry/vdLineSpan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace {

// A span lies at the surface when both end z are below this in size.
constexpr double kSurfaceTolerance = 1e-13;
// A radius below this lies on the centre line.
constexpr double kCentreLineRadius = 1e-6;
// The deepest level of halving a depth line (at most 16 lines).
constexpr int kMaxDepthLevel = 5;
// A flat run lies within this of its height.
constexpr double kFlatTolerance = 1e-8;

// The straight part from a to b whose z hold the radii at its ends, with the cutter's tip: where the part
// comes within the flat tip of the centre line it runs at the surface.
bool AppendDepthSegment(vdContour& copy, gePoint3 a, gePoint3 b, int type, const vdCutterShape* tool, bool inMM,
                        double tolSq)
{
    const double ra = a.z;
    const double rb = b.z;
    const double h = tool->GetFlatRadius(inMM);
    int level = 0;
    if ((std::fabs(ra) >= kCentreLineRadius && std::fabs(rb) >= kCentreLineRadius) || !(h > 0.0)) {
        a.z = vdContour::DepthAtSignedRadius(ra, tool, inMM);
        b.z = vdContour::DepthAtSignedRadius(rb, tool, inMM);
        return copy.AppendDepthLine(a, b, ra, rb, type, tool, inMM, tolSq, kMaxDepthLevel, &level);
    }
    if (std::fabs(ra) < kCentreLineRadius) {
        // From the centre line: within the tip radius the cutter's flat cuts at the surface.
        if (h >= std::fabs(rb)) {
            a.z = 0.0;
            b.z = 0.0;
            return copy.AppendLine(a, b, NormalLine);
        }
        gePoint3 c = ParameterPoint(a, b, h / std::fabs(rb));
        c.z = 0.0;
        if (!copy.AppendLine(a, c, NormalLine))
            return false;
        b.z = vdContour::DepthAtSignedRadius(rb, tool, inMM);
        return copy.AppendDepthLine(c, b, std::copysign(h, rb), rb, type, tool, inMM, tolSq, kMaxDepthLevel, &level);
    }
    // To the centre line, the mirror of the above.
    if (h >= std::fabs(ra)) {
        a.z = 0.0;
        b.z = 0.0;
        return copy.AppendLine(a, b, NormalLine);
    }
    gePoint3 c = ParameterPoint(a, b, 1.0 - h / std::fabs(ra));
    c.z = 0.0;
    a.z = vdContour::DepthAtSignedRadius(ra, tool, inMM);
    if (!copy.AppendDepthLine(a, c, ra, std::copysign(h, ra), type, tool, inMM, tolSq, kMaxDepthLevel, &level))
        return false;
    return copy.AppendLine(c, b, NormalLine);
}

// Appends a curve as lines through its polygon at tol, at heights from its start z to its end z.
// Appends the span (owned from here), or deletes it when it does not join the end.
bool AppendOwned(vdContour& contour, vdSpan* span)
{
    if (!span)
        return false;
    if (contour.AppendSpan(span))
        return true;
    delete span;
    return false;
}

bool AppendCurveAsLines(vdContour& copy, const vdSpan* s, double tol)
{
    std::vector<gePoint2> points;
    if (!vdEdit::SpanPolygon(s, tol, points) || points.size() < 2)
        return false;
    const std::vector<double> z = vdEdit::PolygonHeights(points, s->StartPoint3D().z, s->EndPoint3D().z);
    for (size_t i = 1; i < points.size(); ++i)
        if (!copy.AppendLine(gePoint3(points[i - 1], z[i - 1]), gePoint3(points[i], z[i]), NormalLine))
            return false;
    return true;
}

bool NearZ(const vdSpan* s, double z)
{
    return std::fabs(s->StartPoint3D().z - z) < kFlatTolerance && std::fabs(s->EndPoint3D().z - z) < kFlatTolerance;
}

} // namespace

vdCutterShape::~vdCutterShape() = default;

double vdContour::DepthAtSignedRadius(double r, const vdCutterShape* tool, bool inMM)
{
    const double depth = tool->GetDepthAtRadius(float(std::fabs(r)), inMM);
    return r < 0.0 ? -depth : depth;
}

bool vdContour::AppendDepthLine(const gePoint3& a, const gePoint3& b, double ra, double rb, int type,
                                const vdCutterShape* tool, bool inMM, double tolSq, int maxLevel, int* level)
{
    int own = 0;
    if (!level)
        level = &own;
    *level += 1;
    const int t = *level;
    gePoint3 m = MidPoint(a, b);
    const double rm = (ra + rb) / 2.0;
    m.z = DepthAtSignedRadius(rm, tool, inMM);
    if (t < maxLevel && DistBetweenPointsSq(m, ClosestPointOnSegment(a, b, m)) > tolSq) {
        if (!AppendDepthLine(a, m, ra, rm, type, tool, inMM, tolSq, maxLevel, level) ||
            !AppendDepthLine(m, b, rm, rb, type, tool, inMM, tolSq, maxLevel, level))
            return false;
        *level -= 1;
        return true;
    }
    *level = t - 1;
    return AppendLine(a, b, type);
}

bool vdContour::AppendDepthSpan(const vdSpan* s, const vdCutterShape* tool, bool inMM, double tolSq)
{
    gePoint3 a = s->StartPoint3D();
    gePoint3 b = s->EndPoint3D();
    if (const vdArcSpan* arc = s->IsArcType() ? fwDynamicCast<vdArcSpan>(s) : nullptr) {
        // A carving arc keeps one clearance along it: both ends take the depth of its start.
        const double d = DepthAtSignedRadius(a.z, tool, inMM);
        a.z = d;
        b.z = d;
        return AppendArc(a, b, arc->Bulge(), Arc);
    }
    if (s->Type() == Point) {
        a.z = DepthAtSignedRadius(a.z, tool, inMM);
        return AppendPoint(a);
    }
    if (s->IsBezierType()) {
        // A curve is followed through its polygon, the radius running along it from end to end.
        std::vector<gePoint2> points;
        if (!vdEdit::SpanPolygon(s, m_tolerance, points) || points.size() < 2)
            return false;
        const std::vector<double> r = vdEdit::PolygonHeights(points, a.z, b.z);
        for (size_t i = 1; i < points.size(); ++i)
            if (!AppendDepthSegment(*this, gePoint3(points[i - 1], r[i - 1]), gePoint3(points[i], r[i]), NormalLine,
                                    tool, inMM, tolSq))
                return false;
        return true;
    }
    return AppendDepthSegment(*this, a, b, s->Type(), tool, inMM, tolSq);
}

vdContour* vdContour::CreateDepthCopy(const vdCutterShape* tool, bool inMM) const
{
    if (!tool || IsEmpty())
        return nullptr;
    try {
        auto copy = std::make_unique<vdContour>(m_tag, m_tolerance);
        const double tolSq = m_tolerance * m_tolerance;
        for (POSITION pos = m_spans.GetHeadPosition(); pos;)
            if (!copy->AppendDepthSpan(GetNext(pos), tool, inMM, tolSq))
                return nullptr;
        if (IsClosed())
            copy->Close(0.0);
        if (copy->IsEmpty())
            return nullptr;
        return copy.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool vdContour::IsAtSurface(const vdSpan* s, double eps)
{
    return s && eps > std::fabs(s->StartPoint3D().z) && eps > std::fabs(s->EndPoint3D().z);
}

bool vdContour::RemoveSurfaceLoops()
{
    if (IsEmpty() || !IsClosed() || !SetStartAtLowestZ())
        return false;
    if (IsAtSurface(GetFirstSpan(), kSurfaceTolerance)) {
        DeleteAllSpans();
        return true;
    }
    POSITION runFirst = nullptr;
    POSITION runLast = nullptr;
    const double closeTol = 0.1 * m_tolerance;
    for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        const vdSpan* s = GetNext(pos);
        if (IsAtSurface(s, kSurfaceTolerance)) {
            if (!runFirst)
                runFirst = here;
            runLast = here;
            continue;
        }
        if (runFirst) {
            // A run along the surface that comes back to where it began is a loop: it goes.
            if (GetAt(runFirst)->StartPoint3D().IsCoincident(GetAt(runLast)->EndPoint3D(), closeTol)) {
                for (POSITION p = runFirst;;) {
                    const POSITION node = p;
                    p = p->next;
                    delete m_spans.RemoveAt(node);
                    if (node == runLast)
                        break;
                }
            }
            runFirst = runLast = nullptr;
        }
    }
    InvalidateBoundingBox();
    return true;
}

bool vdContour::LiftSurfaceRuns(double height)
{
    if (IsEmpty() || !(height > 0.0))
        return false;
    if (IsClosed()) {
        if (!SetStartAtLowestZ())
            return false;
        if (IsAtSurface(GetFirstSpan(), kSurfaceTolerance)) {
            DeleteAllSpans();
            return true;
        }
    }
    bool inRun = false;
    for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        vdSpan* s = GetNext(pos);
        if (IsAtSurface(s, kSurfaceTolerance)) {
            gePoint3 a = s->StartPoint3D();
            gePoint3 b = s->EndPoint3D();
            if (!inRun) {
                auto* up = new (std::nothrow) vdLineSpan(a, gePoint3(a.XY(), height), NormalLine);
                if (!up)
                    return false;
                m_spans.InsertBefore(here, up);
                inRun = true;
            }
            a.z = height;
            b.z = height;
            s->SetStartPoint3D(a);
            s->SetEndPoint3D(b);
        } else if (inRun) {
            const gePoint3 from = GetAt(here->prev)->EndPoint3D();
            auto* down = new (std::nothrow) vdLineSpan(from, s->StartPoint3D(), NormalLine);
            if (!down)
                return false;
            m_spans.InsertBefore(here, down);
            inRun = false;
        }
    }
    return true;
}

vdContour* vdContour::CreateZClampedCopy(double minZ, double tol) const
{
    try {
        auto copy = std::make_unique<vdContour>(m_tag, m_tolerance);
        bool raised = false;
        for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
            std::unique_ptr<vdSpan> c(GetNext(pos)->Clone());
            if (!c)
                return nullptr;
            gePoint3 a = c->StartPoint3D();
            gePoint3 b = c->EndPoint3D();
            if (a.z < minZ) {
                a.z = minZ;
                c->SetStartPoint3D(a);
                raised = true;
            }
            if (b.z < minZ) {
                b.z = minZ;
                c->SetEndPoint3D(b);
                raised = true;
            }
            copy->m_spans.AddTail(c.release());
        }
        if (raised && tol > 0.0)
            copy->MergeFlatRuns(minZ, tol);
        return copy.release();
    } catch (...) {
        return nullptr;
    }
}

void vdContour::MergeFlatRuns(double z, double tol)
{
    for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
        const POSITION p = pos;
        if (!NearZ(GetAt(p), z)) {
            pos = pos->next;
            continue;
        }
        POSITION stop = p->next;
        int run = 1;
        while (stop && NearZ(GetAt(stop), z)) {
            stop = stop->next;
            ++run;
        }
        if (!stop)
            break; // a run to the end of the list stays as it is
        if (run >= 2 && AreSpansWithinTolerance(p, stop, tol))
            ReplaceRunAt(p, stop);
        pos = stop->next;
    }
    InvalidateBoundingBox();
}

bool vdContour::ReplaceRunWithLine(POSITION first, POSITION stop)
{
    if (!first || !stop || first == stop)
        return false;
    POSITION p = m_spans.GetHeadPosition();
    while (p && p != first)
        p = p->next;
    if (!p)
        return false;
    while (p && p != stop)
        p = p->next;
    if (!p)
        return false; // stop is not after first
    return ReplaceRunAt(first, stop);
}

bool vdContour::ReplaceRunAt(POSITION first, POSITION stop)
{
    vdSpan* f = GetAt(first);
    const gePoint3 target = GetAt(stop)->StartPoint3D();
    for (POSITION pos = first->next; pos && pos != stop;) {
        const POSITION here = pos;
        pos = pos->next;
        delete m_spans.RemoveAt(here);
    }
    f->SetEndPoint3D(target);
    InvalidateBoundingBox();
    return true;
}

vdContour* vdContour::CreateCopyOfStart(double length, double tol, bool wrap) const
{
    if (IsEmpty() || IsSinglePoint() || !(length > 0.0))
        return nullptr;
    if (!(tol > 0.0))
        tol = m_tolerance;
    try {
        auto copy = std::make_unique<vdContour>(-1, m_tolerance);
        const bool loop = wrap && IsClosed();
        double done = 0.0;
        double lapStart = 0.0;
        for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
            const vdSpan* s = GetNext(pos);
            const double d = s->GetLength(tol);
            if (length < done + d) {
                if (length - done < 0.001)
                    break;
                vdSpan* a = nullptr;
                vdSpan* b = nullptr;
                if (!s->SplitAtParameter(s->ParameterAtLengthFraction((length - done) / d, tol), &a, &b) || !a) {
                    delete a;
                    delete b;
                    return nullptr;
                }
                delete b;
                std::unique_ptr<vdSpan> part(a);
                if (part->IsLineType()) {
                    if (!copy->AppendSpan(part.get()))
                        return nullptr;
                    part.release();
                } else if (!AppendCurveAsLines(*copy, part.get(), tol)) {
                    return nullptr;
                }
                break;
            }
            if (s->IsLineType()) {
                std::unique_ptr<vdSpan> c(s->Clone());
                if (!c || !copy->AppendSpan(c.get()))
                    return nullptr;
                c.release();
            } else if (!AppendCurveAsLines(*copy, s, tol)) {
                return nullptr;
            }
            done += d;
            if (!pos && loop) {
                // Around the end again; a lap that adds no length would never reach it.
                if (!(done > lapStart))
                    break;
                lapStart = done;
                pos = m_spans.GetHeadPosition();
            }
        }
        if (copy->IsEmpty())
            return nullptr;
        return copy.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

vdContour* vdContour::CopyLeadingPart(double length, double tolerance, bool wrap) const
{
    if (!(length > 0.0) || IsEmpty() || IsSinglePoint())
        return nullptr;
    double total = 0.0;
    for (POSITION pos = m_spans.GetHeadPosition(); pos;)
        total += GetNext(pos)->GetLength(tolerance);
    if (!(total > 0.0))
        return nullptr;
    const bool loop = wrap && IsClosed();
    // Each round of the contour adds its whole length: a bound on the spans a wrapping copy can take.
    const double rounds = loop ? std::min(std::ceil(length / total) + 1.0, 1.0e6) : 1.0;
    const int64_t maxSpans = int64_t(rounds) * Count();

    try {
        auto part = std::make_unique<vdContour>(-1, m_tolerance);
        double sum = 0.0;
        int64_t taken = 0;
        POSITION pos = m_spans.GetHeadPosition();
        while (taken < maxSpans) {
            if (!pos) {
                if (!loop)
                    break;
                pos = m_spans.GetHeadPosition();
            }
            const vdSpan* span = GetNext(pos);
            ++taken;
            const double spanLength = span->GetLength(tolerance);
            if (spanLength > 0.0 && sum + spanLength >= length) {
                const double fraction = (length - sum) / spanLength;
                if (fraction >= 1.0) {
                    AppendOwned(*part, span->Clone());
                } else if (fraction > 0.0) {
                    vdSpan* first = nullptr;
                    vdSpan* second = nullptr;
                    const double t = span->ParameterAtLengthFraction(fraction, tolerance);
                    if (span->SplitAtParameter(t, &first, &second)) {
                        AppendOwned(*part, first);
                        delete second;
                    } else {
                        delete first;
                        delete second;
                    }
                }
                break;
            }
            if (!AppendOwned(*part, span->Clone()))
                break;
            sum += spanLength;
        }
        if (part->IsEmpty())
            return nullptr;
        return part.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
