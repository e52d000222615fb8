/*
 * Adds entry and exit moves to closed contours, and loads and stores the settings for them.
 * AddLeads takes the contours of a group through AddLeadsToContour, which joins lead-in, contour,
 * overcut and lead-out into one new contour. MakeLead draws a lead, CheckLeadClearance samples it
 * against the group and TrimLead shortens it where it crosses a contour. The changed flag travels
 * through these calls and tells the caller that a lead had to be shortened or dropped. Lengths are
 * held in the job's units, so the reading methods finish with ConvertLengths.
 */
#include "machining/mcLeadInOutData.h"

#include "geometry/geBox2.h"
#include "geometry/geFunctions.h"
#include "geometry/geMatrix3.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdLineSpan.h"
#include "geometry/vdSpan.h"
#include "util/utParameterObject.h"
#include "util/utProfile.h"
#include "util/utUnits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr double kMMToInch = 0.03937007874;
constexpr double kInchToMM = 25.4;
constexpr double kPi = 3.14159265358979323846;
constexpr int kSamples = mcLeadInOutData::kClearanceSamples;

QString Key(const char* name)
{
    return QString::fromLatin1(name);
}

// The normal of a direction: to the right of travel, to the left with the side flag.
geVector2 SideNormal(const geVector2& t, bool side)
{
    const geVector2 n(t.y, -t.x);
    return side ? geVector2(-n.x, -n.y) : n;
}

gePoint3 At(const gePoint2& p, double z)
{
    return gePoint3(p.x, p.y, z);
}

// The whole contour without its contour-level settings: a new contour with the tag and tolerance given.
std::unique_ptr<vdContour> NewLeadContour(const vdContour& forContour)
{
    return std::make_unique<vdContour>(-1, forContour.GetTolerance());
}

} // namespace

mcLeadInOutData::mcLeadInOutData()
{
    if (!InMM()) {
        LeadLength = 1.0;
        CircularLeadRadius = 2.0;
    }
}

void mcLeadInOutData::ConvertLengths(bool storedInMM)
{
    if (storedInMM == InMM())
        return;
    // The angle is no length and keeps its value. A LeadLength of 25.4 stored in millimetres
    // becomes 25.4 x 0.03937 = 1.0 in an inch job. Each call scales again, so it may run only once
    // after a read.
    const double factor = storedInMM ? kMMToInch : kInchToMM;
    LeadLength *= factor;
    CircularLeadRadius *= factor;
    OvercutDistance *= factor;
}

bool mcLeadInOutData::HasParameters(const utParameterObject* owner)
{
    // The version key marks a stored set: WriteParameters puts it in first, and without it
    // ReadParameters leaves the settings alone.
    return owner && owner->ParameterExists(Key(kKeyVersion), UTP_INT);
}

bool mcLeadInOutData::ReadParameters(utParameterObject* owner)
{
    if (!HasParameters(owner))
        return false;
    owner->GetInt(Key(kKeyVersion), kVersion, true);
    const bool storedInMM = owner->GetBool(Key(kKeyInMM), InMM(), true);
    DoLeadIn = owner->GetBool(Key(kKeyDoLeadIn), DoLeadIn, true);
    DoLeadOut = owner->GetBool(Key(kKeyDoLeadOut), DoLeadOut, true);
    LeadType = mcLeadType(owner->GetInt(Key(kKeyLeadType), LeadType, true));
    LeadLength = owner->GetDouble(Key(kKeyLeadLength), LeadLength, true);
    LinearLeadAngle = owner->GetDouble(Key(kKeyLinearAngle), LinearLeadAngle, true);
    CircularLeadRadius = owner->GetDouble(Key(kKeyCircularRadius), CircularLeadRadius, true);
    OvercutDistance = owner->GetDouble(Key(kKeyOvercutDistance), OvercutDistance, true);
    ConvertLengths(storedInMM);
    return true;
}

bool mcLeadInOutData::WriteParameters(utParameterObject* owner) const
{
    if (!owner)
        return false;
    owner->SetInt(Key(kKeyVersion), kVersion);
    owner->SetBool(Key(kKeyInMM), InMM());
    owner->SetBool(Key(kKeyDoLeadIn), DoLeadIn);
    owner->SetBool(Key(kKeyDoLeadOut), DoLeadOut);
    owner->SetInt(Key(kKeyLeadType), LeadType);
    owner->SetDouble(Key(kKeyLeadLength), LeadLength);
    owner->SetDouble(Key(kKeyLinearAngle), LinearLeadAngle);
    owner->SetDouble(Key(kKeyCircularRadius), CircularLeadRadius);
    owner->SetDouble(Key(kKeyOvercutDistance), OvercutDistance);
    return true;
}

void mcLeadInOutData::ReadFromRegistry(const QString& section)
{
    if (section.isEmpty())
        return;
    utGetProfileInt(section, Key(kRegVersion), kVersion);
    DoLeadIn = utGetProfileBool(section, Key(kKeyDoLeadIn), DoLeadIn);
    DoLeadOut = utGetProfileBool(section, Key(kKeyDoLeadOut), DoLeadOut);
    LeadType = mcLeadType(utGetProfileInt(section, Key(kKeyLeadType), LeadType));
    LeadLength = utGetProfileDouble(section, Key(kKeyLeadLength), LeadLength);
    LinearLeadAngle = utGetProfileDouble(section, Key(kKeyLinearAngle), LinearLeadAngle);
    CircularLeadRadius = utGetProfileDouble(section, Key(kKeyCircularRadius), CircularLeadRadius);
    OvercutDistance = utGetProfileDouble(section, Key(kKeyOvercutDistance), OvercutDistance);
    ConvertLengths(utGetProfileBool(section, Key(kRegInMM), InMM()));
}

void mcLeadInOutData::WriteToRegistry(const QString& section) const
{
    const utProfileBatch batch; // one write of the settings file for all the keys
    if (section.isEmpty())
        return;
    utWriteProfileInt(section, Key(kRegVersion), kVersion);
    utWriteProfileBool(section, Key(kRegInMM), InMM());
    utWriteProfileBool(section, Key(kKeyDoLeadIn), DoLeadIn);
    utWriteProfileBool(section, Key(kKeyDoLeadOut), DoLeadOut);
    utWriteProfileInt(section, Key(kKeyLeadType), LeadType);
    utWriteProfileDouble(section, Key(kKeyLeadLength), LeadLength);
    utWriteProfileDouble(section, Key(kKeyLinearAngle), LinearLeadAngle);
    utWriteProfileDouble(section, Key(kKeyCircularRadius), CircularLeadRadius);
    utWriteProfileDouble(section, Key(kKeyOvercutDistance), OvercutDistance);
}

vdContourGroup* mcLeadInOutData::AddLeads(const vdContourGroup* group, bool side, bool& changed) const
{
    return AddLeads(group, side, changed, false);
}

vdContourGroup* mcLeadInOutData::AddLeads(const vdContourGroup* group, bool side, bool& changed, bool freeStarts) const
{
    changed = false;
    // With leads and overcut all off the group is only copied, even an empty one; past this point
    // an empty group gives null.
    if (!DoLeadIn && !DoLeadOut && !(OvercutDistance > 0.0))
        return group ? group->Clone() : nullptr;
    if (!group || group->IsEmpty())
        return nullptr;
    auto result = std::make_unique<vdContourGroup>(true);
    for (POSITION pos = group->GetHeadPosition(); pos;) {
        const vdContour* c = vdContourGroup::GetNext(pos);
        bool trimmed = false;
        vdContour* withLeads = AddLeadsToContour(c, group, side, trimmed);
        if (!withLeads)
            return nullptr;
        // A shortened lead may fit in full from another start point. When that works the contour
        // no longer counts as changed; otherwise the shortened version stays.
        if (trimmed && freeStarts) {
            if (vdContour* moved = AddLeadsAtFreeStart(c, group, side)) {
                delete withLeads;
                withLeads = moved;
                trimmed = false;
            }
        }
        changed = changed || trimmed;
        if (!result->AddTail(withLeads)) {
            delete withLeads;
            return nullptr;
        }
    }
    return result.release();
}

vdContour* mcLeadInOutData::AddLeadsToContour(const vdContour* contour, const vdContourGroup* group, bool side,
                                              bool& changed, const vdContour* own) const
{
    if (!contour)
        return nullptr;
    std::unique_ptr<vdContour> copy(contour->Clone());
    if (!copy || contour->IsOpen() || !DoLeadIn)
        return copy.release();
    std::unique_ptr<vdContour> in(MakeLeadIn(contour, group, side, changed, own));
    std::unique_ptr<vdContour> over(OvercutDistance > 0.0 ? MakeOvercut(contour) : nullptr);
    // The lead-out leaves from the end of the overcut, so the overcut has to be made first.
    std::unique_ptr<vdContour> out(DoLeadOut ? MakeLeadOut(contour, over.get(), group, side, changed, own) : nullptr);
    // When there is no lead-in the copy itself becomes the result. The move empties copy, so the
    // loop skips it and the contour isn't appended twice.
    std::unique_ptr<vdContour> result = in ? std::move(in) : std::move(copy);
    for (std::unique_ptr<vdContour>* piece : {&copy, &over, &out}) {
        if (!*piece)
            continue;
        if (!result->AppendContour(piece->get()))
            return nullptr;
        piece->release(); // AppendContour deleted it
    }
    return result.release();
}

// Moves the start to the middle of a long span and tries the leads there, returning the first
// contour whose leads fit untouched. Null means that no tried start worked, and AddLeads keeps
// what it had.
vdContour* mcLeadInOutData::AddLeadsAtFreeStart(const vdContour* contour, const vdContourGroup* group,
                                                bool side) const
{
    if (!contour || !contour->IsClosed())
        return nullptr;
    const double tol = contour->GetTolerance();
    // The spans a lead may start from, longest first (the earlier of equals first). A tab span is passed over:
    // the cut would start on top of the tab.
    std::vector<std::pair<double, int>> spans;
    int index = 0;
    for (POSITION pos = contour->GetHeadPosition(); pos; ++index) {
        const vdSpan* s = vdContour::GetNext(pos);
        const double length = s->GetLength(tol);
        if (s->Type() != TabLine && length > 2.0 * tol)
            spans.emplace_back(length, index);
    }
    std::stable_sort(spans.begin(), spans.end(),
                     [](const std::pair<double, int>& a, const std::pair<double, int>& b) { return a.first > b.first; });
    if (spans.size() > size_t(kFreeStartTries))
        spans.resize(size_t(kFreeStartTries));
    for (const auto& [length, at] : spans) {
        std::unique_ptr<vdContour> moved(contour->Clone());
        if (!moved || !moved->ReorderStartPoint(at, 0.5))
            continue;
        bool trimmed = false;
        // The moved copy isn't in the group. The original goes along as own so that the clearance
        // check, which compares pointers, still recognises the contour the lead belongs to.
        std::unique_ptr<vdContour> withLeads(AddLeadsToContour(moved.get(), group, side, trimmed, contour));
        if (withLeads && !trimmed)
            return withLeads.release();
    }
    return nullptr;
}

// Both kinds of lead are drawn from the contour point outwards, at that point's Z; MakeLeadIn
// turns its one round afterwards.
vdContour* mcLeadInOutData::MakeLead(const vdContour* contour, const vdSpan* span, bool in, bool side) const
{
    if (!span || !(LeadLength > 0.0))
        return nullptr;
    const gePoint3 s3 = in ? span->StartPoint3D() : span->EndPoint3D();
    const gePoint2 s(s3.x, s3.y);
    const geVector2 t = in ? span->StartVector(true) : span->EndVector(true);
    const geVector2 n = SideNormal(t, side);
    auto lead = NewLeadContour(*contour);
    if (LeadType == LINEAR_LEAD) {
        gePoint2 p(s.x + n.x * LeadLength, s.y + n.y * LeadLength);
        if (LinearLeadAngle >= 0.0 && LinearLeadAngle < 90.0) {
            // The turn tilts the square lead towards the line of travel, backwards for a lead-in
            // and forwards for a lead-out. Travel along +X from (0,0), side false, length 10 and
            // angle 30: the point (0,-10) turns by -60 degrees to (-8.66,-5), which meets the line
            // at 30 degrees. At 90 or outside the range the lead stays square.
            const double turn = 90.0 - LinearLeadAngle;
            const double degrees = (in == side) ? turn : -turn;
            p = RotationMatrix2D(s, degrees) * p;
        }
        lead->AppendSpan(new vdLineSpan(s3, At(p, s3.z), in ? LeadInLine : LeadOutLine));
        return lead.release();
    }
    if (LeadType != CIRCULAR_LEAD)
        return nullptr;
    const double r = CircularLeadRadius;
    if (!(r > 0.0))
        return nullptr;
    const gePoint2 k(s.x + n.x * r, s.y + n.y * r);
    // The arc is at most a quarter circle, however long the lead is. Radius 2 and length 1 give 1
    // / 12.57 = 0.08 of a circle, about 29 degrees; length 5 would give 0.4 and is held at 0.25,
    // or 90 degrees.
    const double fraction = std::min(LeadLength / (2.0 * kPi * r), 0.25);
    double sweep = 360.0 * fraction;
    if (side)
        sweep = -sweep;
    if (!in)
        sweep = -sweep;
    // Half the sweep applied twice gives first the arc's middle point, which the bulge is worked
    // out from, then its end.
    const geMatrix3 m = RotationMatrix2D(k, sweep / 2.0);
    const gePoint2 p2 = m * s;
    const gePoint2 p3 = m * p2;
    const gePoint3 end = At(p3, s3.z);
    const double bulge = std::clamp(ArcBulgeFromMidPoint(s3, end, p2), -1.0, 1.0);
    lead->AppendSpan(new vdArcSpan(s3, end, bulge, in ? LeadInArc : LeadOutArc));
    return lead.release();
}

vdContour* mcLeadInOutData::MakeLeadIn(const vdContour* contour, const vdContourGroup* group, bool side,
                                       bool& changed, const vdContour* own) const
{
    if (!DoLeadIn || !(LeadLength > 0.0) || !contour || contour->IsEmpty())
        return nullptr;
    // The check has to come before the reversal: TrimLead keeps the beginning of the piece, and
    // only while it runs outwards is that the end touching the contour.
    vdContour* lead = CheckLeadClearance(MakeLead(contour, contour->GetFirstSpan(), true, side), contour, group, side,
                                         changed, own);
    if (lead)
        lead->Reverse();
    return lead;
}

vdContour* mcLeadInOutData::MakeLeadOut(const vdContour* contour, const vdContour* overcut, const vdContourGroup* group,
                                        bool side, bool& changed, const vdContour* own) const
{
    const vdContour* from = overcut ? overcut : contour;
    if (!contour || !from || from->IsEmpty())
        return nullptr;
    return CheckLeadClearance(MakeLead(contour, from->GetLastSpan(), false, side), contour, group, side, changed,
                              own);
}

vdContour* mcLeadInOutData::MakeOvercut(const vdContour* contour) const
{
    if (!contour || !contour->IsClosed() || !(OvercutDistance > 0.0))
        return nullptr;
    // The overcut goes round at most once.
    if (contour->Length() < OvercutDistance)
        return contour->Clone();
    const double tol = contour->GetTolerance();
    auto over = std::make_unique<vdContour>(-1, tol);
    double sum = 0.0;
    int copied = 0;
    for (POSITION pos = contour->GetHeadPosition(); pos;) {
        const vdSpan* s = vdContour::GetNext(pos);
        const double length = s->GetLength(tol);
        if (sum + length < OvercutDistance) {
            over->AppendSpan(s->Clone());
            sum += length;
            ++copied;
            continue;
        }
        // With an overcut of 7 over spans of 4 and 6, the first is copied, 3 remains and the
        // second is split at 0.5. A remainder under ten tolerances is left off, unless nothing has
        // been copied yet, so a short overcut still gives a piece.
        const double rest = OvercutDistance - sum;
        if (rest < 10.0 * tol && copied > 0)
            break;
        const double fraction = length > 0.0 ? std::clamp(rest / length, 0.0, 1.0) : 1.0;
        vdSpan* first = nullptr;
        vdSpan* second = nullptr;
        if (s->SplitAtParameter(fraction, &first, &second)) {
            delete second;
            if (first && !over->AppendSpan(first))
                delete first;
        }
        break;
    }
    if (over->IsEmpty())
        return nullptr;
    return over.release();
}

// Takes over leadIn and returns it whole, shortened or as null. The changed flag is set here but
// not cleared, so lead-in and lead-out can share one that the caller starts at false.
vdContour* mcLeadInOutData::CheckLeadClearance(vdContour* leadIn, const vdContour* contour, const vdContourGroup* group,
                                               bool side, bool& changed, const vdContour* own)
{
    std::unique_ptr<vdContour> lead(leadIn);
    if (!lead || lead->IsEmpty() || !contour)
        return lead.release();
    if (!own)
        own = contour;
    const double tol = contour->GetTolerance();
    const vdSpan* cFirst = contour->GetFirstSpan();
    const vdSpan* cLast = contour->GetLastSpan();
    const bool contourEndsWithArc = (cFirst && cFirst->IsArcType()) || (cLast && cLast->IsArcType());
    int i = 0;
    for (POSITION pos = lead->GetHeadPosition(); pos; ++i) {
        const vdSpan* span = vdContour::GetNext(pos);
        std::array<gePoint2, kSamples> samples;
        geBox2 sampleBox;
        for (int k = 0; k < kSamples; ++k) {
            samples[k] = span->PointAtParameter(std::min(1.0, double(k) / double(kSamples - 1)), tol);
            sampleBox.Merge(samples[k].x, samples[k].y);
        }
        double m = 999.0;
        if (group) {
            for (POSITION gpos = group->GetHeadPosition(); gpos;) {
                const vdContour* d = vdContourGroup::GetNext(gpos);
                const bool ownFirst = d == own && i == 0;
                // A sample outside D's box is outside D: when every sample is, no state can change.
                const geBox2 box = d->BoundingBox2D();
                const bool apart = box.IsInvalid() || sampleBox.MaxX() < box.MinX() || sampleBox.MinX() > box.MaxX() ||
                                   sampleBox.MaxY() < box.MinY() || sampleBox.MinY() > box.MaxY();
                std::array<bool, kSamples> inside{};
                if (!apart)
                    d->ArePointsInside(samples.data(), kSamples, inside.data());
                // The first sample lies on the lead's own contour, where inside or outside is a
                // matter of rounding, so it is skipped. An arc lead leaves along the tangent and
                // stays close for longer, so it skips three when the contour starts or ends with
                // an arc.
                const int first = ownFirst ? ((span->IsArcType() && contourEndsWithArc) ? 3 : 1) : 0;
                int differs = -1;
                for (int k = first + 1; k < kSamples && differs < 0; ++k)
                    if (inside[k] != inside[first])
                        differs = k;
                if (differs >= 0) {
                    // The lead is cut at the last sample before the state changes, and the nearest
                    // crossing in the group wins: a change at sample 4 gives 3 / 10 = 0.3. The
                    // fixed 10, like the index 5 below, fits 11 samples, so kClearanceSamples
                    // can't change alone.
                    m = std::min(m, double(differs - 1) / 10.0);
                } else if (ownFirst) {
                    const bool ccw = contour->IsCCW();
                    // Nothing is crossed, yet the lead may lie on the wrong side. The right of a
                    // counter-clockwise contour is outside, so with side false a sample inside it
                    // drops the lead; a clockwise contour or side true reverses the test, and both
                    // together restore it.
                    if (inside[5] == (side ? !ccw : ccw)) {
                        changed = true;
                        return nullptr;
                    }
                }
            }
        }
        if (m < 1.01) {
            changed = true;
            return TrimLead(lead.release(), i, m);
        }
    }
    return lead.release();
}

// Takes over leadIn, keeps the spans before i, then span i up to the fraction d, and drops the
// rest. Null when nothing is left, which leaves the contour without that lead.
vdContour* mcLeadInOutData::TrimLead(vdContour* leadIn, int i, double d)
{
    std::unique_ptr<vdContour> lead(leadIn);
    if (!lead)
        return nullptr;
    auto trimmed = std::make_unique<vdContour>(lead->GetTag(), lead->GetTolerance());
    int index = 0;
    for (POSITION pos = lead->GetHeadPosition(); pos; ++index) {
        const vdSpan* s = vdContour::GetNext(pos);
        if (index < i) {
            trimmed->AppendSpan(s->Clone());
            continue;
        }
        const double length = s->GetLength(lead->GetTolerance());
        // One tolerance as a fraction of the span: a cut closer than that to the end keeps the
        // span whole, one that close to the start drops it. Length 5 and tolerance 0.01 give e =
        // 0.002, and d = 0.3 keeps the first 1.5. A span of no length is kept whole.
        const double e = length > 0.0 ? lead->GetTolerance() / length : 1.0;
        if (d >= 1.0 - e) {
            trimmed->AppendSpan(s->Clone());
        } else if (d > e) {
            vdSpan* first = nullptr;
            vdSpan* second = nullptr;
            if (s->SplitAtParameter(d, &first, &second)) {
                delete second;
                if (first && !trimmed->AppendSpan(first))
                    delete first;
            }
        }
        break;
    }
    if (trimmed->IsEmpty())
        return nullptr;
    return trimmed.release();
}
