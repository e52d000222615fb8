/*
 * Cuts an area into parallel strips and links the strip edges inside it into raster toolpaths.
 * BuildStrips lays the strips over the boundary's box, a boolean intersection clips them, and
 * AddBlock turns each clipped piece into a block whose spans on strip edges become passes.
 * Coinciding passes of neighbouring strips are made partners, and ExtractPath then walks from
 * block to block through them until no unvisited pass is left. The visited marks are shared by all
 * walks. Strips alternate in orientation, which lets a path cross into the next strip without
 * turning back.
 */
#include "engines/vrRasterPaths.h"

#include "geometry/gpcHeap.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourBooleans.h"
#include "geometry/vdContourGroup.h"
#include "util/utMessageBox.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

FW_IMPLEMENT_SERIAL(vrRasterSpan, vdLineSpan, 1)

namespace {

constexpr double DegreesToRadians = 0.017453292519943295;
// A span end lies on a strip edge when it is within 1e-5 of it.
constexpr double OnEdgeDistSq = 1.0000000000000002e-10;
// A span whose ends are this close is a point, never a pass.
constexpr double PointSpanDistSq = 1e-14;
// Raster spans of neighbouring strips are partners when their ends coincide within 0.001.
constexpr double PartnerDistSq = 1e-6;
// A side test whose magnitude is below this counts as on the line, not on its negative side.
constexpr double SideTolerance = 1e-14;

double DistSq(const gePoint2& a, const gePoint2& b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Whether p lies on the negative side of the line through start along direction.
bool IsNegativeSide(const gePoint2& start, const geVector2& direction, const gePoint2& p)
{
    // The sign of the cross product gives the side. For the direction (1, 0), a point one unit
    // below the line gives -1 and is negative; -1e-15 counts as on the line.
    const geVector2 v = p - start;
    const double side = direction.x * v.y - direction.y * v.x;
    return side < 0.0 && std::fabs(side) >= SideTolerance;
}

// Both ends close to a straight edge put the whole line on it, so testing the ends is enough for
// line spans.
bool EndsOnEdge(const vdSpan* span, const vdLineSpan* edge)
{
    return edge->ClosestDistSq(span->StartPoint2D(), nullptr, nullptr, 0.0) < OnEdgeDistSq &&
           edge->ClosestDistSq(span->EndPoint2D(), nullptr, nullptr, 0.0) < OnEdgeDistSq;
}

// Appends a copy of span to the path (a copy the path refuses is dropped); throws when no copy can be made.
void AppendCopy(vdContour* path, const vdSpan* span)
{
    vdSpan* copy = span->Clone();
    if (!copy)
        throw std::bad_alloc();
    // The path owns the copy only once it has accepted it.
    if (!path->AppendSpan(copy))
        delete copy;
}

// A pass between two strips exists once in each block. Marking both copies keeps the second from
// being cut again by a later walk.
void MarkVisited(vrRasterSpan* span)
{
    span->SetVisited(true);
    if (span->Partner())
        span->Partner()->SetVisited(true);
}

} // namespace

// --- vrRasterSpan ------------------------------------------------------------------------------------------

vrRasterSpan::vrRasterSpan() = default;

// Takes over the geometry of the line it will replace; the owner is only referred to, so a walk
// can get from a partner to its block.
vrRasterSpan::vrRasterSpan(const vdLineSpan& line, vrRasterBlock* owner)
    : vdLineSpan(line.StartPoint3D(), line.EndPoint3D(), line.Type()), m_owner(owner)
{
}

// Answers a plain line without owner, partner or visited mark, so finished paths hold no pointers
// into the strips, which are freed separately. Null when memory runs out, which AppendCopy turns
// into an exception.
vdSpan* vrRasterSpan::Clone() const
{
    return new (std::nothrow) vdLineSpan(StartPoint3D(), EndPoint3D(), Type());
}

// --- vrRasterBlock -----------------------------------------------------------------------------------------

vrRasterBlock::vrRasterBlock(vdContour* contour, vrRasterLineData* line) : m_contour(contour), m_line(line) {}

// The block owns its contour, and AddBlock hands it over for that reason.
vrRasterBlock::~vrRasterBlock()
{
    delete m_contour;
}

// Collected anew at each call, in contour order; the spans stay the contour's.
std::vector<vrRasterSpan*> vrRasterBlock::RasterSpans() const
{
    std::vector<vrRasterSpan*> out;
    for (POSITION pos = m_contour->GetHeadPosition(); pos;)
        if (auto* r = fwDynamicCast<vrRasterSpan>(vdContour::GetNext(pos)))
            out.push_back(r);
    return out;
}

bool vrRasterBlock::HasUnvisitedRasterSpan() const
{
    for (vrRasterSpan* r : RasterSpans())
        if (!r->IsVisited())
            return true;
    return false;
}

// With null it searches from the contour's start span; otherwise it goes once around the contour
// from the span after p and never answers p itself. Null means that no other unvisited pass is
// left, or that p is not in this contour.
vrRasterSpan* vrRasterBlock::NextUnvisited(const vrRasterSpan* p) const
{
    if (!p) {
        for (vrRasterSpan* r : RasterSpans())
            if (!r->IsVisited())
                return r;
        return nullptr;
    }
    POSITION pos = m_contour->Find(p);
    if (!pos)
        return nullptr;
    m_contour->GetNextCircular(pos); // p itself
    // Starting at 1 limits the round to the other Count() - 1 spans.
    for (int i = 1; i < m_contour->Count(); ++i) {
        vdSpan* s = m_contour->GetNextCircular(pos);
        if (s == p)
            break;
        auto* r = fwDynamicCast<vrRasterSpan>(s);
        if (r && !r->IsVisited())
            return r;
    }
    return nullptr;
}

// Builds one continuous path. In the first block it cuts a pass, follows the boundary to the next
// unvisited pass and cuts that too; then it changes to the partner of that pass in the
// neighbouring strip and goes on from there. Each round marks another pass, so the walk ends, at
// the latest when none is left. Passes it does not reach start a later path.
void vrRasterBlock::Walk(vrRasterSpan* p, vdContour* path)
{
    vrRasterBlock* block = this;
    while (block) {
        // In later rounds p is the partner just entered. It was marked along with the pass already
        // cut, so the search looks for the block's other passes.
        vrRasterSpan* q = block->NextUnvisited(p);
        if (!q)
            return;
        if (!p) {
            MarkVisited(q);
            AppendCopy(path, q);
            // A block with a single pass has no boundary to follow, and the walk crosses over at
            // once.
            vrRasterSpan* s = block->NextUnvisited(q);
            if (!s) {
                p = q->Partner();
                block = p ? p->Owner() : nullptr;
                continue;
            }
            p = q;
            q = s;
        }
        if (q == p)
            return;
        // The boundary spans after p, then the pass q.
        POSITION pos = block->m_contour->Find(p);
        if (!pos)
            return;
        block->m_contour->GetNextCircular(pos); // p itself
        for (int i = 1; i < block->m_contour->Count(); ++i) {
            vdSpan* s = block->m_contour->GetNextCircular(pos);
            // Everything from p to q is copied, q included, so the path stays connected along the
            // clipped boundary.
            AppendCopy(path, s);
            if (s == q)
                break;
        }
        MarkVisited(q);
        // The partner has the same start and end, so the path's end is also where the next block
        // continues after p. Without a partner the path ends here.
        p = q->Partner();
        block = p ? p->Owner() : nullptr;
    }
}

// --- vrRasterLineData --------------------------------------------------------------------------------------

vrRasterLineData::vrRasterLineData(const gePoint2& stripOrigin, const geVector2& stripDirection, double stripLength,
                                   double width, bool stripParity)
    : origin(stripOrigin), direction(stripDirection), length(stripLength), stepover(width), parity(stripParity)
{
    // The direction turned anticlockwise by 90 degrees; neighbouring strips follow each other
    // along it.
    normal = geVector2(-direction.y, direction.x);
    // The origin lies on the strip's centre line. A stepover of 2 puts the edges 1 to either side.
    edgeStartA = origin - normal * (stepover / 2.0);
    edgeStartB = origin + normal * (stepover / 2.0);
    edgeA = new vdLineSpan(gePoint3(edgeStartA, 0.0), gePoint3(edgeStartA + direction * length, 0.0));
    edgeB = new vdLineSpan(gePoint3(edgeStartB, 0.0), gePoint3(edgeStartB + direction * length, 0.0));
}

vrRasterLineData::~vrRasterLineData()
{
    for (vrRasterBlock* b : blocks)
        delete b;
    delete edgeA;
    delete edgeB;
}

// A point between the edges is on the negative side of one and not of the other. A point on edge A
// belongs to the strip and one on edge B does not, so a shared edge is claimed by one strip only.
// The strip's length is not tested.
bool vrRasterLineData::BandContains(const gePoint2& p) const
{
    if (p.IsInvalid())
        return false;
    return IsNegativeSide(edgeStartA, direction, p) != IsNegativeSide(edgeStartB, direction, p);
}

// Takes ownership of the contour, even when it throws, since the block holds it from the first
// line.
void vrRasterLineData::AddBlock(vdContour* contour)
{
    auto block = std::make_unique<vrRasterBlock>(contour, this);
    // Odd strips run clockwise and even ones anticlockwise. Two neighbours then pass their shared
    // edge in the same direction, which the start-to-start and end-to-end partner test relies on.
    if (parity ? !contour->IsClockwise() : contour->IsClockwise())
        contour->Reverse();

    vdSpan* first = nullptr;
    for (POSITION pos = contour->GetHeadPosition(); pos;) {
        vdSpan* s = vdContour::GetNext(pos);
        const gePoint2 p = s->StartPoint2D();
        if (!first || p.y < first->StartPoint2D().y ||
            (p.y == first->StartPoint2D().y && p.x < first->StartPoint2D().x))
            first = s;
    }
    // The lowest start point, the leftmost of equals, becomes the contour's start, which decides
    // the pass a walk begins with.
    if (first)
        contour->SetStartSpan(first);

    // Collected first and replaced afterwards, so the contour is not changed while it is being
    // iterated.
    std::vector<vdLineSpan*> onEdge;
    for (POSITION pos = contour->GetHeadPosition(); pos;) {
        vdSpan* s = vdContour::GetNext(pos);
        auto* line = fwDynamicCast<vdLineSpan>(s);
        if (!line || !line->IsLineType())
            continue;
        // A span without length would lie on an edge by its position alone, without being a pass.
        if (DistSq(s->StartPoint2D(), s->EndPoint2D()) < PointSpanDistSq)
            continue;
        if (EndsOnEdge(s, edgeA) || EndsOnEdge(s, edgeB))
            onEdge.push_back(line);
    }
    for (vdLineSpan* line : onEdge) {
        auto raster = std::make_unique<vrRasterSpan>(*line, block.get());
        // The contour takes the new span only on success; until then the unique_ptr frees it, and
        // afterwards the replaced line has to be deleted here.
        if (!contour->ReplaceSpan(line, raster.get()))
            throw std::runtime_error("vrRasterLineData::AddBlock - span not replaced");
        raster.release();
        delete line;
    }

    // Keeps the blocks sorted by the distance of their centre of gravity from the strip's origin,
    // so ExtractPath begins with the nearest; equal distances keep their order of arrival.
    const double distance = DistSq(contour->CentreOfGravity(), origin);
    auto at = std::find_if(blocks.begin(), blocks.end(), [&](const vrRasterBlock* b) {
        return DistSq(b->Contour()->CentreOfGravity(), origin) > distance;
    });
    blocks.insert(at, block.release());
}

// --- vrRasterPathGenerator ---------------------------------------------------------------------------------

vrRasterPathGenerator::vrRasterPathGenerator(vdContourGroup* boundary, bool ownsBoundary, double tolerance)
    : m_boundary(boundary), m_ownsBoundary(ownsBoundary), m_tolerance(tolerance)
{
    if (m_boundary)
        m_box = m_boundary->BoundingBox2D();
}

// The strips go in any case, the boundary only when it was handed over.
vrRasterPathGenerator::~vrRasterPathGenerator()
{
    FreeStrips();
    if (m_ownsBoundary)
        delete m_boundary;
}

void vrRasterPathGenerator::FreeStrips()
{
    for (vrRasterLineData* line : m_lines)
        delete line;
    m_lines.clear();
}

bool vrRasterPathGenerator::BuildStrips(double stepover, double angleDegrees)
{
    if (!m_boundary || m_boundary->IsEmpty() || m_box.IsInvalid())
        return false;
    // Written as a negated comparison so that a stepover that is not a number is refused as well.
    if (!(stepover > 0.0) || !std::isfinite(stepover) || !std::isfinite(angleDegrees))
        return false;
    const gePoint2 c = m_box.Centre();
    const double a = angleDegrees * DegreesToRadians;
    const geVector2 d(std::cos(a), std::sin(a));
    const geVector2 n(-d.y, d.x);
    // Half the box's diagonal plus 5 percent, so that the strips are long enough at any angle.
    const double h = 1.05 * (c - gePoint2(m_box.MinX(), m_box.MinY())).Length();
    // A box of 60 by 80 has a half diagonal of 50, so h is 52.5. With a stepover of 10 this gives
    // floor(10.5) + 1 = 11 strips, centred from -52.5 to 47.5 across the middle.
    const double strips = std::floor(2.0 * h / stepover) + 1.0;
    // Tested while still a double: a tiny stepover could give a count that does not fit the int of
    // the loop below.
    if (!(strips <= MaxStrips))
        return false;
    gePoint2 origin = c - h * n - h * d;
    bool parity = false;
    m_lines.reserve(size_t(strips));
    for (int i = 0; i < int(strips); ++i) {
        m_lines.push_back(new vrRasterLineData(origin, d, 2.0 * h, stepover, parity));
        // One full stepover further, which puts edge A of the next strip on edge B of this one.
        origin = origin + stepover * n;
        parity = !parity;
    }
    return true;
}

// Answers one path and expects to be called until found is false. Null with found set means that a
// pass was used up but gave an empty path, so the caller must go on.
vdContour* vrRasterPathGenerator::ExtractPath(bool& found)
{
    found = false;
    for (vrRasterLineData* line : m_lines) {
        // Marks are only ever set during the walks, so a strip once found used up stays so and
        // need not be searched again.
        if (line->exhausted)
            continue;
        vrRasterBlock* start = nullptr;
        for (vrRasterBlock* b : line->blocks)
            if (b->HasUnvisitedRasterSpan()) {
                start = b;
                break;
            }
        if (!start) {
            line->exhausted = true;
            continue;
        }
        found = true;
        auto path = std::make_unique<vdContour>(-1, m_tolerance);
        start->Walk(nullptr, path.get());
        if (path->IsEmpty())
            return nullptr;
        return path.release();
    }
    return nullptr;
}

// The caller owns the returned group. Null stands for unusable arguments, an exception or no path
// at all. The strips remain until the next call or the destructor, but the result does not refer
// to them.
vdContourGroup* vrRasterPathGenerator::CreateRasterPaths(double stepover, double angleDegrees)
{
    FreeStrips();
    if (!BuildStrips(stepover, angleDegrees))
        return nullptr;

    std::unique_ptr<vdContourGroup> result;
    try {
        gpcHeap heap(1000000, 0, 40, 1000);

        // Neighbouring strips share an edge, so they go into separate groups; within one group the
        // rectangles lie a whole stepover apart and cannot merge.
        vdContourGroup odd(true);
        vdContourGroup even(true);
        for (vrRasterLineData* line : m_lines) {
            auto rect = std::make_unique<vdContour>(-1, m_tolerance);
            const gePoint2 endA = line->edgeA->EndPoint2D();
            const gePoint2 endB = line->edgeB->EndPoint2D();
            rect->AppendLine(line->edgeStartA, endA);
            rect->AppendLine(endA, endB);
            rect->AppendLine(endB, line->edgeStartB);
            rect->AppendLine(line->edgeStartB, line->edgeStartA);
            (line->parity ? odd : even).AddTail(rect.release());
        }
        std::unique_ptr<vdContourGroup> clipped[2] = {
            std::unique_ptr<vdContourGroup>(ContourGroupBoolean(&odd, m_boundary, vdBooleanIntersection, m_tolerance)),
            std::unique_ptr<vdContourGroup>(ContourGroupBoolean(&even, m_boundary, vdBooleanIntersection, m_tolerance)),
        };

        for (auto& group : clipped) {
            if (!group)
                continue;
            while (vdContour* part = group->RemoveHead()) {
                std::unique_ptr<vdContour> owned(part);
                // A clipped piece lies within its strip, which is convex, so its centre of gravity
                // does too, even when the piece itself is bent.
                const gePoint2 centroid = part->CentreOfGravity();
                auto line = std::find_if(m_lines.begin(), m_lines.end(),
                                         [&](const vrRasterLineData* l) { return l->BandContains(centroid); });
                // A piece that no strip claims is freed by its unique_ptr.
                if (line != m_lines.end())
                    (*line)->AddBlock(owned.release());
            }
        }

        // Runs after all the blocks are in place, because AddBlock settles orientation and passes.
        // Only consecutive strips share an edge. Passes that overlap but end at different points
        // get no partner, and a path stops there.
        for (size_t i = 0; i + 1 < m_lines.size(); ++i)
            for (vrRasterBlock* a : m_lines[i]->blocks)
                for (vrRasterBlock* b : m_lines[i + 1]->blocks)
                    for (vrRasterSpan* ra : a->RasterSpans())
                        for (vrRasterSpan* rb : b->RasterSpans())
                            if (DistSq(ra->StartPoint2D(), rb->StartPoint2D()) < PartnerDistSq &&
                                DistSq(ra->EndPoint2D(), rb->EndPoint2D()) < PartnerDistSq) {
                                ra->SetPartner(rb);
                                rb->SetPartner(ra);
                            }

        result = std::make_unique<vdContourGroup>(true);
        for (;;) {
            bool found = false;
            vdContour* path = ExtractPath(found);
            if (!found)
                break;
            if (path && !result->AddTail(path))
                delete path;
        }
    } catch (...) {
        // Paths collected before the exception are dropped along with the result.
        utMessageBox(QStringLiteral("Internal Error occured while creating raster paths"), 128);
        return nullptr;
    }
    if (result->IsEmpty())
        return nullptr;
    return result.release();
}
