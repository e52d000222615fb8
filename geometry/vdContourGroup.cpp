/*
 * Keeps a linked list of contour pointers, with a flag saying whether the group frees them, and
 * works on them together. Queries walk the list and combine what the contours report; changes are
 * passed on to each contour in turn, and the clean-up methods then unlink those no longer wanted.
 * Walks share one pattern: GetNext returns the current contour and advances the position at once,
 * so a method that removes a contour saves the position beforehand. Groups can also be copied,
 * stored in an archive and dumped as JSON. A second, smaller class holds a list of groups under
 * the same kind of ownership flag.
 */
#include "geometry/vdContourGroup.h"

#include "geometry/vdContour.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

// Serialize writes a version number of its own into the data, separate from the 1 given here.
FW_IMPLEMENT_SERIAL(vdContourGroup, fwObject, 1)

namespace {

// The fewest bytes a contour record can take: a class reference (2 bytes) and the contour's fields up to its
// span count (version, tag, tolerance, area flag, area, forcedOpen flag, count).
constexpr uint64_t kMinContourRecordBytes = 2 + 4 + 4 + 8 + 1 + 8 + 1 + 4;

// An object record is longer than a back-reference's 2 or 6 bytes.
constexpr uint64_t kLongestReference = 6;

} // namespace

vdContourGroup::vdContourGroup() = default;

vdContourGroup::vdContourGroup(bool ownsContours) : m_ownsContours(ownsContours) {}

vdContourGroup::~vdContourGroup()
{
    // A null from RemoveHead ends the loop. That works because no null contour gets into the list:
    // AddHead and AddTail ignore it and Serialize throws.
    while (vdContour* c = m_contours.RemoveHead())
        if (m_ownsContours)
            delete c;
}

// --- the list ------------------------------------------------------------------------------------------------

void vdContourGroup::DeleteAt(POSITION pos)
{
    // Unlinks and frees in one step, so a loop must have moved beyond pos before calling this.
    delete m_contours.RemoveAt(pos);
}

// Hands the contour to the caller without freeing it; a null position gives null.
vdContour* vdContourGroup::RemoveAt(POSITION pos)
{
    return pos ? m_contours.RemoveAt(pos) : nullptr;
}

// An empty contour is deleted instead of stored, so the caller must not use the pointer afterwards
// unless it knows the contour has spans. The result is true in each case, also for null.
bool vdContourGroup::AddHead(vdContour* contour)
{
    if (!contour)
        return true;
    if (contour->IsEmpty())
        delete contour;
    else
        m_contours.AddHead(contour);
    return true;
}

// Follows the rules of AddHead at the other end. AppendGroup, Clone and CreateTolerancedCopy add
// through here, so empty contours drop out on the way.
bool vdContourGroup::AddTail(vdContour* contour)
{
    if (!contour)
        return true;
    if (contour->IsEmpty())
        delete contour;
    else
        m_contours.AddTail(contour);
    return true;
}

// On success other is gone, so it must have been created with new and the caller's pointer is
// dead. On false nothing has been touched and other still belongs to the caller.
bool vdContourGroup::AppendGroup(vdContourGroup* other)
{
    if (!other || other == this)
        return false;
    while (vdContour* c = other->m_contours.RemoveHead())
        AddTail(c);
    // Its list is empty by now, so its destructor finds no contour to free.
    delete other;
    return true;
}

int vdContourGroup::ClosedCount() const
{
    int n = 0;
    for (POSITION pos = m_contours.GetHeadPosition(); pos;)
        n += GetNext(pos)->IsClosed() ? 1 : 0;
    return n;
}

int vdContourGroup::OpenCount() const
{
    // Derived from the closed count, so the two numbers add up to Count() by construction.
    return Count() - ClosedCount();
}

// --- queries -------------------------------------------------------------------------------------------------

geBox2 vdContourGroup::BoundingBox2D() const
{
    geBox2 box;
    MergeBoundingBox(box);
    return box;
}

// Extends the box it is given instead of starting afresh, so one box can be collected over several
// groups.
void vdContourGroup::MergeBoundingBox(geBox2& box) const
{
    for (POSITION pos = m_contours.GetHeadPosition(); pos;)
        box.Merge(GetNext(pos)->BoundingBox2D());
}

geBox3 vdContourGroup::BoundingBox3D() const
{
    geBox3 box;
    for (POSITION pos = m_contours.GetHeadPosition(); pos;)
        box.Merge(GetNext(pos)->BoundingBox3D());
    return box;
}

double vdContourGroup::GetLength() const
{
    double length = 0.0;
    for (POSITION pos = m_contours.GetHeadPosition(); pos;)
        length += GetNext(pos)->Length();
    return length;
}

bool vdContourGroup::ContainsBeziers() const
{
    // Stops at the first contour with a Bezier; an empty group gives false.
    for (POSITION pos = m_contours.GetHeadPosition(); pos;)
        if (GetNext(pos)->ContainsBeziers())
            return true;
    return false;
}

bool vdContourGroup::GetZRange(double* minZ, double* maxZ) const
{
    // Tells whether lo and hi hold a real range yet. The first contour that has one sets both, so
    // the starting zeros do not leak in: ranges 5 to 8 and 3 to 6 give 3 to 8, not 0 to 8.
    bool any = false;
    double lo = 0.0;
    double hi = 0.0;
    for (POSITION pos = m_contours.GetHeadPosition(); pos;) {
        double a = 0.0;
        double b = 0.0;
        if (!GetNext(pos)->GetZRange(&a, &b))
            continue;
        if (!any) {
            lo = a;
            hi = b;
            any = true;
        } else {
            lo = std::min(lo, a);
            hi = std::max(hi, b);
        }
    }
    // Either pointer may be null when the caller wants one value only. If no contour has a range,
    // both values are 0 and the result is false.
    if (minZ)
        *minZ = lo;
    if (maxZ)
        *maxZ = hi;
    return any;
}

// --- every contour ---------------------------------------------------------------------------------------------

void vdContourGroup::Reverse()
{
    // Turns round each contour by itself; their order in the list stays the same.
    for (POSITION pos = m_contours.GetHeadPosition(); pos;)
        GetNext(pos)->Reverse();
}

void vdContourGroup::SetZHeight(double z)
{
    for (POSITION pos = m_contours.GetHeadPosition(); pos;)
        GetNext(pos)->SetZHeight(z);
}

void vdContourGroup::OffsetInZ(double dz)
{
    for (POSITION pos = m_contours.GetHeadPosition(); pos;)
        GetNext(pos)->OffsetInZ(dz);
}

void vdContourGroup::RemoveDegenerateSpans()
{
    for (POSITION pos = m_contours.GetHeadPosition(); pos;)
        GetNext(pos)->RemoveDegenerateSpans();
}

bool vdContourGroup::Transform(const geMatrix3& m)
{
    // Stops at the first contour that fails. Those before it stay transformed, so after false the
    // group is in a mixed state.
    for (POSITION pos = m_contours.GetHeadPosition(); pos;)
        if (!GetNext(pos)->Transform(m))
            return false;
    return true;
}

void vdContourGroup::SetTolerance(double tolerance)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(tolerance > 0.0))
        return;
    for (POSITION pos = m_contours.GetHeadPosition(); pos;) {
        vdContour* c = GetNext(pos);
        c->SetTolerance(tolerance);
        // The derived values were computed at the old tolerance.
        c->InvalidateBoundingBox();
    }
}

void vdContourGroup::CloseContours()
{
    for (POSITION pos = m_contours.GetHeadPosition(); pos;)
        GetNext(pos)->Close(0.0);
}

bool vdContourGroup::Smash(double tol, bool keepArcs)
{
    if (!(tol > 0.0))
        return false;
    for (POSITION pos = m_contours.GetHeadPosition(); pos;) {
        vdContour* c = GetNext(pos);
        // A contour with Beziers is smashed either way, with keepArcs passed on. One with arcs but
        // no Beziers needs it only when arcs may not stay, and one with neither is left alone.
        if (c->ContainsBeziers())
            c->Smash(tol, keepArcs);
        else if (!keepArcs && c->ContainsArcs())
            c->Smash(tol, false);
    }
    return true;
}

bool vdContourGroup::MakeOffsetsSquare(double offset, bool sameTurn, double maxExtension)
{
    for (POSITION pos = m_contours.GetHeadPosition(); pos;) {
        vdContour* c = GetNext(pos);
        if (c->ContainsArcs())
            c->MakeOffsetsSquare(offset, sameTurn, maxExtension);
    }
    return true;
}

// --- copies ----------------------------------------------------------------------------------------------------

vdContourGroup* vdContourGroup::Clone() const
{
    try {
        // The copy owns its contours whatever this group does, because they are freshly made. Held
        // by unique_ptr until the end, it frees the clones made so far if one fails or memory runs
        // out.
        auto copy = std::make_unique<vdContourGroup>(true);
        for (POSITION pos = m_contours.GetHeadPosition(); pos;) {
            const vdContour* c = GetNext(pos);
            if (c->IsEmpty())
                continue;
            vdContour* k = c->Clone();
            if (!k)
                return nullptr;
            copy->AddTail(k);
        }
        // The clone carries the same uuid as its source; CreateTolerancedCopy does not pass it on.
        copy->m_uuid = m_uuid;
        return copy.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

vdContourGroup* vdContourGroup::CreateTolerancedCopy(double tol) const
{
    // Nothing is made for an empty group, so null can mean a bad tolerance, no contours or a
    // failed copy.
    if (!(tol > 0.0) || IsEmpty())
        return nullptr;
    try {
        auto copy = std::make_unique<vdContourGroup>(true);
        for (POSITION pos = m_contours.GetHeadPosition(); pos;) {
            const vdContour* c = GetNext(pos);
            if (c->IsEmpty())
                continue;
            vdContour* k = c->CreateTolerancedCopy(tol);
            if (!k)
                return nullptr;
            copy->AddTail(k);
        }
        // Can happen although this group had contours: empty ones are skipped above, and AddTail
        // deletes a toleranced copy that came out empty.
        if (copy->IsEmpty())
            return nullptr;
        return copy.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// --- clean-up ----------------------------------------------------------------------------------------------------

int vdContourGroup::DeleteOpenVectors()
{
    int removed = 0;
    for (POSITION pos = m_contours.GetHeadPosition(); pos;) {
        // Saved before GetNext moves pos on; DeleteAt then removes the node behind the walk and
        // pos stays usable.
        const POSITION here = pos;
        const vdContour* c = GetNext(pos);
        // Being closed is not enough: a closed contour with an area below 1e-9, such as a line run
        // out and back, goes too.
        if (!c->IsClosed() || c->Area() < 1e-9) {
            DeleteAt(here);
            ++removed;
        }
    }
    return removed;
}

void vdContourGroup::DeleteSinglePoints()
{
    for (POSITION pos = m_contours.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        vdContour* c = GetNext(pos);
        if (!c->IsSinglePoint())
            continue;
        // Always unlinked, but freed only if the group owns its contours.
        m_contours.RemoveAt(here);
        if (m_ownsContours)
            delete c;
    }
}

int vdContourGroup::DeleteTinyContours()
{
    int removed = 0;
    for (POSITION pos = m_contours.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        if (GetNext(pos)->IsTiny()) {
            DeleteAt(here);
            ++removed;
        }
    }
    return removed;
}

// Marks duplicates first and deletes them at the end. Contours are sorted by a distance so that
// each is compared only with near neighbours, then tested from cheap to costly: lowest point, box
// corners, centre of gravity and, for single spans, a point on the span. The one that comes first
// in the sorted order is kept. Returns the number deleted.
int vdContourGroup::DeleteDuplicateContours(double tol)
{
    if (Count() < 2 || !(tol > 0.0))
        return 0;
    const geBox2 extents = BoundingBox2D();
    if (extents.IsInvalid())
        return 0;
    // One box diagonal beyond the upper right corner: contours sort by the distance of their lowest point from
    // there, and two duplicates lie within 2 tol of each other in that order.
    const gePoint2 origin(extents.MaxX() + (extents.MaxX() - extents.MinX()),
                          extents.MaxY() + (extents.MaxY() - extents.MinY()));
    // pos is kept for the deletion at the end, which must not disturb the comparisons. The centre
    // is filled in by centreOf on first use.
    struct Record
    {
        gePoint2 point;
        gePoint2 centre;
        bool centreKnown;
        double distance;
        vdContour* contour;
        POSITION pos;
        bool remove;
    };
    std::vector<Record> records;
    records.reserve(m_contours.GetCount());
    for (POSITION pos = m_contours.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        vdContour* c = GetNext(pos);
        const gePoint2 p = c->GetLowestPoint();
        // A contour without a valid lowest point gets HUGE_VAL and so sorts to the end.
        double d = p.IsInvalid() ? HUGE_VAL : std::sqrt(DistBetweenPointsSq(p, origin));
        if (!std::isfinite(d))
            d = HUGE_VAL; // also a distance that is not a number: the sort needs an order
        records.push_back({p, gePoint2(), false, d, c, here, false});
    }
    // Stable, so among contours at equal distance the one earlier in the list comes first and is
    // the one kept.
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.distance < b.distance; });
    const double tolSq = tol * tol;
    // Squares are compared to save the roots. The factor 4 lets centres lie up to 2 tol apart:
    // with tol 0.01 the limit is 0.0004, which is 0.02 squared.
    const double centreTolSq = 4.0 * tolSq;
    const auto centreOf = [](Record& r) {
        if (!r.centreKnown) {
            r.centre = r.contour->CentreOfGravity();
            r.centreKnown = true;
        }
        return r.centre;
    };
    for (size_t i = 0; i < records.size(); ++i) {
        Record& a = records[i];
        // A contour already marked does not mark others. With lowest points in a row at 0, 0.8 tol
        // and 1.6 tol, the first removes the second, but the third stays, being too far from the
        // first.
        if (a.remove)
            continue;
        // Contours without a usable lowest point are removed here and counted like duplicates,
        // with no comparison.
        if (!(a.distance < HUGE_VAL)) {
            a.remove = true;
            continue;
        }
        // Lowest points less than tol apart have distances that differ by less than tol, so no
        // duplicate lies beyond this limit and the inner loop can stop there.
        const double limit = a.distance + 2.0 * tol;
        geBox2 boxA;
        bool haveBox = false;
        for (size_t j = i + 1; j < records.size() && records[j].distance <= limit; ++j) {
            Record& b = records[j];
            if (b.remove || !(DistBetweenPointsSq(a.point, b.point) < tolSq))
                continue;
            // Fetched at the first candidate that gets this far, then reused for the rest of the
            // inner loop.
            if (!haveBox) {
                boxA = a.contour->BoundingBox2D();
                haveBox = true;
            }
            const geBox2 boxB = b.contour->BoundingBox2D();
            if (!(DistBetweenPointsSq(boxA.BLC(), boxB.BLC()) < tolSq) ||
                !(DistBetweenPointsSq(boxA.TRC(), boxB.TRC()) < tolSq))
                continue;
            const gePoint2 ca = centreOf(a);
            const gePoint2 cb = centreOf(b);
            // Two contours without a centre (no area) agree in it.
            const bool sameCentre = (ca.IsInvalid() && cb.IsInvalid()) ||
                                    (!ca.IsInvalid() && !cb.IsInvalid() && DistBetweenPointsSq(ca, cb) < centreTolSq);
            if (!sameCentre)
                continue;
            // Box and centre say little about a single span, so one point on each is compared as
            // well. 0.43 is off the middle: on a line of length 10 with an even parameter from 0
            // to 1 it lies at 4.3, and on the same line reversed at 5.7, so the two count as
            // different.
            if (b.contour->Count() == 1 && a.contour->Count() == 1) {
                const vdSpan* sa = a.contour->GetFirstSpan();
                const vdSpan* sb = b.contour->GetFirstSpan();
                const gePoint2 qa = sa->PointAtParameter(0.43, a.contour->GetTolerance());
                const gePoint2 qb = sb->PointAtParameter(0.43, b.contour->GetTolerance());
                if (!(DistBetweenPointsSq(qa, qb) < tolSq))
                    continue;
            }
            b.remove = true;
        }
    }
    int removed = 0;
    // Each stored position is used once; removing a node from a linked list leaves the positions
    // of the others valid.
    for (const Record& r : records) {
        if (!r.remove)
            continue;
        DeleteAt(r.pos);
        ++removed;
    }
    return removed;
}

void vdContourGroup::CleanUpOffsetCorners(double r)
{
    for (POSITION pos = m_contours.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        // A false result means the contour is not worth keeping, and it is deleted.
        if (!GetNext(pos)->CleanUpOffsetCorners(r))
            DeleteAt(here);
    }
}

bool vdContourGroup::LiftSurfaceRuns(double height)
{
    // Three passes in a fixed order: loops are removed from closed contours, the runs of what is
    // left are lifted, and empty contours are deleted last, because the earlier passes may leave
    // some.
    for (POSITION pos = m_contours.GetHeadPosition(); pos;) {
        vdContour* c = GetNext(pos);
        if (c->IsClosed())
            c->RemoveSurfaceLoops();
    }
    for (POSITION pos = m_contours.GetHeadPosition(); pos;) {
        vdContour* c = GetNext(pos);
        // The first pass can have emptied a contour, hence the test.
        if (!c->IsEmpty())
            c->LiftSurfaceRuns(height);
    }
    for (POSITION pos = m_contours.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        if (GetNext(pos)->IsEmpty())
            DeleteAt(here);
    }
    return true;
}

// --- the object ------------------------------------------------------------------------------------------------

void vdContourGroup::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        // The order here is the file format: version, count, contours, flag, uuid. The reading
        // half below must follow it, and a new field needs a higher version and a default for
        // older data.
        ar << int32_t(3) << int32_t(m_contours.GetCount());
        for (POSITION pos = m_contours.GetHeadPosition(); pos;)
            ar.WriteObject(GetNext(pos));
        ar << m_flag << m_uuid;
        return;
    }
    const int32_t version = ar.ReadInt32();
    // Data of a later version is refused, as its layout is unknown here.
    if (version > 3 || version < 0)
        throw fwTextException("vdContourGroup::Serialize - wrong version");
    const int32_t n = ar.ReadInt32();
    if (n < 0)
        throw fwArchiveException(fwArchiveException::generic,
                                 "vdContourGroup::Serialize - negative contour count " + std::to_string(n));
    // Tests the count against the bytes left before any contour is read, so a damaged count fails
    // at once. With version 3 and n = 1000, at least 1000 * 32 + 1 + 16 = 32017 bytes must remain.
    ar.CheckAvailable(uint64_t(n) * kMinContourRecordBytes + (version >= 2 ? 1 : 0) + (version >= 3 ? 16 : 0));
    for (int32_t i = 0; i < n; ++i) {
        // The bytes used by the read show which kind of record it was: 6 or fewer is a reference,
        // more is a contour in full.
        const uint64_t before = ar.Offset();
        vdContour* c = ar.ReadObjectOf<vdContour>();
        if (!c)
            throw fwArchiveException(fwArchiveException::badClass, "vdContourGroup::Serialize - null contour");
        // A reference to a contour read earlier: it belongs to its first owner and must not be owned twice.
        if (ar.Offset() - before <= kLongestReference)
            throw fwArchiveException(fwArchiveException::badIndex,
                                     "vdContourGroup::Serialize - contour refers to an object read before");
        // Goes straight to the list, not through AddTail, so a contour stored empty is kept and
        // the count stays as written.
        m_contours.AddTail(c);
    }
    // Data before version 2 has no flag and gets true; before version 3 there is no uuid and
    // m_uuid keeps its value.
    m_flag = true;
    if (version >= 2)
        m_flag = ar.ReadBool();
    if (version >= 3)
        ar >> m_uuid;
}

void vdContourGroup::Dump(QJsonObject& out) const
{
    out.insert(QStringLiteral("class"), QStringLiteral("vdContourGroup"));
    out.insert(QStringLiteral("count"), Count());
    out.insert(QStringLiteral("flag"), m_flag);
    uint8_t bytes[16];
    // The 16 bytes are written as 32 hex digits without separators.
    fwGuidToBytes(m_uuid, bytes);
    out.insert(QStringLiteral("uuid"),
               QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), 16).toHex()));
    // One object per contour, in list order, filled in by the contour itself.
    QJsonArray contours;
    for (POSITION pos = m_contours.GetHeadPosition(); pos;) {
        QJsonObject c;
        GetNext(pos)->Dump(c);
        contours.append(c);
    }
    out.insert(QStringLiteral("contours"), contours);
}

fwArchive& operator>>(fwArchive& ar, vdContourGroup*& group)
{
    // The old value of the pointer is overwritten, not freed, so it should not be the last one to
    // a group.
    group = ar.ReadObjectOf<vdContourGroup>();
    return ar;
}

// --- the list of groups ------------------------------------------------------------------------------------------

vdContourGroupList::vdContourGroupList(bool ownsGroups) : m_ownsGroups(ownsGroups) {}

// Shares RemoveAll, so groups are freed here only when the list owns them.
vdContourGroupList::~vdContourGroupList()
{
    RemoveAll();
}

// Empties the list in both cases and leaves it ready for use; without ownership the groups live on
// with their owner.
void vdContourGroupList::RemoveAll()
{
    while (vdContourGroup* g = m_groups.RemoveHead())
        if (m_ownsGroups)
            delete g;
}
