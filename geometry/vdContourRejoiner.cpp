/*
 * Chains open contours end to end: they move out of the open group into pairs of end records, are
 * appended to one another there, and the survivors move back into the groups. While records exist
 * they hold the contours, and both records of a live contour point at it, so whoever takes or
 * deletes it must clear both pointers. A join makes the two outer ends partners, so an open chain
 * keeps exactly one start and one end record. Contours have to be added before Rejoin, and results
 * are detached after it.
 */
#include "geometry/vdContourRejoiner.h"

#include "geometry/geBox2.h"
#include "geometry/geFunctions.h"
#include "geometry/geVector2.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdEntityIdSink.h"
#include "geometry/vdSpan.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace {

// Limit on the sweeps over the records in Rejoin; one sweep can make many joins, and a sweep
// without a join ends the loop earlier.
constexpr int kMaxPasses = 100;

bool IsNilId(const UUID& id)
{
    return id == UUID{};
}

// The span at the record's end of its contour: the first span for a start end, the last for an end end.
const vdSpan* EndSpan(const vdContourEndRecord* r)
{
    if (!r->contour)
        return nullptr;
    return r->kind == vdContourEndRecord::StartEnd ? r->contour->GetFirstSpan() : r->contour->GetLastSpan();
}

// The unit direction of travel at the record's end.
geVector2 TravelDirection(const vdContourEndRecord* r)
{
    const vdSpan* s = EndSpan(r);
    if (!s)
        return geVector2(0.0, 0.0);
    return r->kind == vdContourEndRecord::StartEnd ? s->StartVector(true) : s->EndVector(true);
}

// Reverses the record's contour; the two records of the contour swap kinds.
bool ReverseContourOf(vdContourEndRecord* r)
{
    if (!r->contour || !r->contour->Reverse())
        return false;
    auto swapKind = [](vdContourEndRecord* x) {
        if (x->kind == vdContourEndRecord::StartEnd)
            x->kind = vdContourEndRecord::EndEnd;
        else if (x->kind == vdContourEndRecord::EndEnd)
            x->kind = vdContourEndRecord::StartEnd;
    };
    // With the direction turned, swapping both kinds keeps each record at the same physical point,
    // so its stored distance and its place in the sorted array stay valid.
    swapKind(r);
    if (r->partner)
        swapKind(r->partner);
    return true;
}

} // namespace

// --- end records --------------------------------------------------------------------------------------------

vdContourEndRecord::vdContourEndRecord(vdContour* c, const gePoint3& origin, vdContourEndRecord* other)
    : contour(c), kind(other ? EndEnd : StartEnd), partner(other)
{
    // The start record is built first, without a partner; building the end record from it links
    // the two in both directions.
    if (other)
        other->partner = this;
    if (c)
        uuid = c->GetUUID();
    const gePoint3 p = EndPoint();
    distance = std::sqrt(DistBetweenPointsSq(p, origin));
}

gePoint3 vdContourEndRecord::EndPoint() const
{
    if (!contour || contour->IsEmpty())
        return gePoint3();
    if (kind == StartEnd)
        return contour->StartPoint3D();
    if (kind == EndEnd)
        return contour->EndPoint3D();
    return gePoint3();
}

bool vdContourEndRecord::CanJoin(const vdContourEndRecord* other, double tol, bool allowReverse, double* distSq,
                                 bool skipTangentCheck) const
{
    if (!other || !IsActive() || !other->IsActive() || !contour || !other->contour)
        return false;
    const bool sameKind = kind == other->kind;
    if (sameKind && !allowReverse)
        return false;
    const vdSpan* mine = EndSpan(this);
    const vdSpan* theirs = EndSpan(other);
    if (!mine || !theirs)
        return false;
    const vdSpanType a = mine->Type();
    const vdSpanType b = theirs->Type();
    const bool aCorner = a == TempLine2 || a == TempLine3;
    const bool bCorner = b == TempLine2 || b == TempLine3;
    // A TempLine2 end meets only a TempLine3 end and the reverse; two of the same type, or one of
    // them with any other span type, are refused.
    if (aCorner || bCorner) {
        const bool paired = (a == TempLine3 && b == TempLine2) || (a == TempLine2 && b == TempLine3);
        if (!paired)
            return false;
    }
    const double d2 = DistBetweenPointsSq(EndPoint(), other->EndPoint());
    // The comparison is strict, so a tolerance of 0 joins nothing, not even ends that coincide
    // exactly.
    if (!(d2 < tol * tol))
        return false;
    if (!skipTangentCheck) {
        // Opposite unit directions cancel: arriving along (1,0) and leaving along (-1,0) sums to
        // zero and is refused, while a right-angle turn gives a squared length of 2. For two ends
        // of the same kind one contour will be reversed, so its direction is negated first.
        const geVector2 u = TravelDirection(this);
        geVector2 v = TravelDirection(other);
        if (sameKind)
            v = -v;
        if ((u + v).LengthSq() < 1e-9)
            return false;
    }
    if (distSq)
        *distSq = d2;
    return true;
}

bool vdContourEndRecord::Join(vdContourEndRecord* other, vdEntityIdSink* ids)
{
    if (!other || !contour || !other->contour || contour == other->contour)
        return false;
    vdContourEndRecord* a = this;
    vdContourEndRecord* b = other;
    // Bring the pair into the order AppendContour needs, with a at an end and b at a start. Two
    // starts reverse a, two ends reverse b, and a start meeting an end needs only a swap, so the
    // surviving contour may be the other record's.
    if (a->kind == StartEnd && b->kind == StartEnd) {
        if (!ReverseContourOf(a))
            return false;
    } else if (a->kind == EndEnd && b->kind == EndEnd) {
        if (!ReverseContourOf(b))
            return false;
    } else if (a->kind == StartEnd && b->kind == EndEnd) {
        std::swap(a, b);
    }
    // Records already used or closed match none of the cases above and are turned away here,
    // before anything is appended.
    if (a->kind != EndEnd || b->kind != StartEnd)
        return false;

    vdContour* contourA = a->contour;
    vdContour* contourB = b->contour;
    // Fetch the outer ends now, because the partner links of a and b are overwritten below.
    vdContourEndRecord* startOfA = a->partner;
    vdContourEndRecord* endOfB = b->partner;
    // The id has to be read before the append, which deletes contour B.
    if (ids && !IsNilId(contourB->GetUUID()))
        ids->AddId(contourB->GetUUID());
    // AppendContour deletes B once its spans have moved; on failure both contours stand as they were.
    if (!contourA->AppendContour(contourB))
        return false;

    a->kind = Used;
    b->kind = Used;
    a->contour = nullptr;
    b->contour = nullptr;
    a->partner = b;
    b->partner = a;
    // The chain now runs from the start of A to the end of B. If A has records s0, e0 and B has
    // s1, e1, joining e0 to s1 leaves s0 and e1 as partners, and e1 must be pointed at A because B
    // is gone.
    if (startOfA)
        startOfA->partner = endOfB;
    if (endOfB) {
        endOfB->partner = startOfA;
        endOfB->contour = contourA;
    }
    // A closed chain has no free ends. Only the start record keeps the contour, so Rejoin collects
    // it exactly once.
    if (contourA->IsClosed()) {
        if (startOfA)
            startOfA->kind = Closed;
        if (endOfB) {
            endOfB->kind = Used;
            endOfB->contour = nullptr;
        }
    }
    return true;
}

vdContour* vdContourEndRecord::Release()
{
    vdContour* c = contour;
    contour = nullptr;
    if (partner && partner->contour == c)
        partner->contour = nullptr;
    return c;
}

void vdContourEndRecord::Discard()
{
    vdContour* c = contour;
    contour = nullptr;
    // The partner must forget this record as well as the contour, since the caller may delete this
    // record next, as BuildEndRecords does.
    if (partner) {
        if (partner->contour == c)
            partner->contour = nullptr;
        partner->partner = nullptr;
    }
    delete c;
}

// --- the rejoiner -------------------------------------------------------------------------------------------

vdContourRejoiner::vdContourRejoiner()
    : m_open(new vdContourGroup(true)), m_closed(new vdContourGroup(true)), m_points(new vdContourGroup(true))
{
}

vdContourRejoiner::~vdContourRejoiner()
{
    ClearEndRecords();
    delete m_open;
    delete m_closed;
    delete m_points;
}

bool vdContourRejoiner::AddContour(vdContour* contour)
{
    if (!contour || m_records)
        return false;
    // A single point goes to the open group even if it reports itself closed, so that Rejoin can
    // drop it or sort it into the points group.
    if (contour->IsClosed() && !contour->IsSinglePoint())
        return m_closed->AddTail(contour);
    return m_open->AddTail(contour);
}

int vdContourRejoiner::GetNumberOfOpenContours() const
{
    return m_open ? m_open->Count() : 0;
}

int vdContourRejoiner::GetNumberOfClosedContours() const
{
    return m_closed ? m_closed->Count() : 0;
}

int vdContourRejoiner::GetNumberOfSinglePoints() const
{
    return m_points ? m_points->Count() : 0;
}

void vdContourRejoiner::ClearEndRecords()
{
    if (m_records) {
        // Two loops are needed: Discard writes to the partner record, so no record may be deleted
        // until the contours are gone.
        for (int i = 0; i < m_recordCount; ++i) {
            if (m_records[i] && m_records[i]->contour)
                m_records[i]->Discard();
        }
        for (int i = 0; i < m_recordCount; ++i)
            delete m_records[i];
        delete[] m_records;
    }
    m_records = nullptr;
    m_recordCount = 0;
}

bool vdContourRejoiner::BuildEndRecords()
{
    ClearEndRecords();
    const geBox2 box = m_open->BoundingBox2D();
    if (box.IsInvalid())
        return false;
    const double far = 2.0 * box.MaxX() - box.MinX();
    const gePoint3 origin(far, far, 0.0);

    const int contours = m_open->Count();
    m_records = new (std::nothrow) vdContourEndRecord*[size_t(2) * size_t(contours)];
    if (!m_records)
        return false;
    // Counts only the records stored so far, which lets ClearEndRecords run on a partly filled
    // array.
    m_recordCount = 0;
    while (vdContour* c = m_open->RemoveHead()) {
        vdContourEndRecord* start = nullptr;
        vdContourEndRecord* end = nullptr;
        start = new (std::nothrow) vdContourEndRecord(c, origin, nullptr);
        if (start)
            end = new (std::nothrow) vdContourEndRecord(c, origin, start);
        if (!start || !end) {
            // The contour in hand has already left the open group, so it is deleted here, through
            // the start record if there is one. ClearEndRecords then deletes those moved earlier;
            // contours not yet reached stay in the open group.
            if (start) {
                start->Discard();
                delete start;
            } else {
                delete c;
            }
            ClearEndRecords();
            return false;
        }
        m_records[m_recordCount++] = start;
        m_records[m_recordCount++] = end;
    }
    // Rejoin ends its inner search at the first distance out of reach, which is valid only in
    // ascending order. Stable sorting keeps records at equal distance in the order they were
    // built.
    std::stable_sort(
        m_records, m_records + m_recordCount,
        [](const vdContourEndRecord* x, const vdContourEndRecord* y) { return x->distance < y->distance; });
    return true;
}

void vdContourRejoiner::RemovePointsOnEnds()
{
    for (POSITION pos = m_open->GetHeadPosition(); pos;) {
        // Keep the position before GetNext advances, so that removing this element does not
        // disturb the walk.
        const POSITION at = pos;
        vdContour* point = vdContourGroup::GetNext(pos);
        if (!point->IsSinglePoint())
            continue;
        const gePoint3 p = point->StartPoint3D();
        const double tol = point->GetTolerance();
        bool onEnd = false;
        // Uses the point's own tolerance, not Rejoin's. Of two coincident single points the first
        // is deleted because it lies on the second, and the second then finds no match and stays.
        for (POSITION other = m_open->GetHeadPosition(); other && !onEnd;) {
            const vdContour* c = vdContourGroup::GetNext(other);
            if (c == point || c->IsEmpty())
                continue;
            onEnd = p.IsCoincident(c->StartPoint3D(), tol) || p.IsCoincident(c->EndPoint3D(), tol);
        }
        if (onEnd)
            delete m_open->RemoveAt(at);
    }
}

bool vdContourRejoiner::Rejoin(double tol, bool allowReverse, vdEntityIdSink* ids, bool skipTangentCheck)
{
    if (m_open->Count() > 1) {
        RemovePointsOnEnds();
        if (!BuildEndRecords())
            return false;

        for (int pass = 0; pass < kMaxPasses; ++pass) {
            bool joined = false;
            for (int i = 0; i + 1 < m_recordCount; ++i) {
                vdContourEndRecord* ri = m_records[i];
                if (!ri->IsActive())
                    continue;
                // By the triangle inequality, ends less than tol apart have distances from the
                // origin that differ by less than tol, so this window misses no candidate. With
                // tol 0.1 and distance 5 the search runs up to 5.2.
                const double reach = ri->distance + 2.0 * tol;
                for (int j = i + 1; j < m_recordCount && m_records[j]->distance <= reach; ++j) {
                    vdContourEndRecord* rj = m_records[j];
                    // Both ends of one chain may meet, but Join refuses a contour with itself and
                    // its false would end Rejoin. Such loops are left to Close further down.
                    if (!rj->IsActive() || rj == ri->partner)
                        continue;
                    if (!ri->CanJoin(rj, tol, allowReverse, nullptr, skipTangentCheck))
                        continue;
                    if (!ri->Join(rj, ids))
                        return false;
                    joined = true;
                    // ri is used up by the join. The first fitting record in distance order wins,
                    // which need not be the nearest one.
                    break;
                }
            }
            if (!joined)
                break;
        }

        // Both records of an open chain point at the same contour, so only the start record hands
        // it over and an end record met earlier is passed by. Release clears the partner too, so
        // the contour enters one group once.
        for (int i = 0; i < m_recordCount; ++i) {
            vdContourEndRecord* r = m_records[i];
            if (!r->contour)
                continue;
            if (r->kind == vdContourEndRecord::Closed)
                m_closed->AddTail(r->Release());
            else if (r->kind == vdContourEndRecord::StartEnd)
                m_open->AddTail(r->Release());
        }
        // BuildEndRecords emptied the open group, so it now holds just the chains put back above.
        // Those whose ends Close can bring together within tol move to the closed group.
        for (POSITION pos = m_open->GetHeadPosition(); pos;) {
            const POSITION at = pos;
            vdContour* c = vdContourGroup::GetNext(pos);
            if (c->Close(tol))
                m_closed->AddTail(m_open->RemoveAt(at));
        }
        // The contours have been released by now, so this frees only the records. Run before the
        // collecting loop, it would delete the contours as well.
        ClearEndRecords();
        for (POSITION pos = m_open->GetHeadPosition(); pos;) {
            const POSITION at = pos;
            vdContour* c = vdContourGroup::GetNext(pos);
            if (c->IsSinglePoint())
                m_points->AddTail(m_open->RemoveAt(at));
        }
    } else if (m_open->Count() == 1) {
        // A lone contour has nothing to join, so no records are built; as above, Close is tried
        // before the single-point test.
        vdContour* c = m_open->GetHead();
        if (c->Close(tol))
            m_closed->AddTail(m_open->RemoveHead());
        else if (c->IsSinglePoint())
            m_points->AddTail(m_open->RemoveHead());
    }
    return true;
}

vdContourGroup* vdContourRejoiner::DetachAllContours()
{
    // Contours still held by end records are deleted here, not returned; a Rejoin that returned
    // true leaves none there.
    ClearEndRecords();
    vdContourGroup* result = m_closed;
    result->AppendGroup(m_open);
    m_open = new vdContourGroup(true);
    m_closed = new vdContourGroup(true);
    return result;
}

vdContourGroup* vdContourRejoiner::DetachSinglePoints()
{
    if (m_points->IsEmpty())
        return nullptr;
    vdContourGroup* result = m_points;
    // A fresh group takes its place at once, because Rejoin and the next call here use m_points
    // without a null check.
    m_points = new vdContourGroup(true);
    return result;
}
