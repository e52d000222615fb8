/*
 * Passes drawing, hit testing, flags and transforms down a vector of owned children and combines
 * their answers into one for the group. A child may itself be a group, so these walks recurse.
 * Ownership enters through AddObject, which reading and CopyFrom use, and leaves through
 * RemoveHead, which Ungroup uses to drain the vector; the destructor deletes what is left.
 * Whatever changes the children or their geometry here also calls InvalidateBounds, because
 * CalculateBoundingBox derives the group's box from the children's boxes.
 */
#include "drawing/vcCadObjectGroup.h"

#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcCadView.h"
#include "drawing/vcReadOwned.h"
#include "geometry/vdSpan.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <cmath>
#include <memory>
#include <new>

FW_IMPLEMENT_SERIAL(vcCadObjectGroup, vcCadObject, 1)

vcCadObjectGroup::vcCadObjectGroup() = default;

vcCadObjectGroup::~vcCadObjectGroup()
{
    for (vcCadObject* child : m_children)
        delete child;
}

void vcCadObjectGroup::Serialize(fwArchive& ar)
{
    // The base part comes first in both directions, and the reads below must mirror the order of
    // the writes.
    vcCadObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion;
        ar << int32_t(m_children.size());
        for (const vcCadObject* child : m_children)
            ar.WriteObject(child);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != kVersion)
        throw fwTextException("vcCadObjectGroup::Serialize - wrong version");
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw fwArchiveException(fwArchiveException::generic, "vcCadObjectGroup::Serialize - bad child count");
    // Widened before doubling, since the product can exceed 32 bits: a count of 2147483647 asks
    // for 4294967294 bytes.
    ar.CheckAvailable(uint64_t(count) * 2);
    for (int32_t i = 0; i < count; ++i) {
        vcCadObject* child = vcReadOwnedObject<vcCadObject>(ar, "vcCadObjectGroup::Serialize");
        // A null reference is skipped, so the group can end up with fewer children than the stored
        // count.
        if (child)
            AddObject(child);
    }
    // AddObject has already done this for each child; the call here also covers a count of zero.
    InvalidateBounds();
}

void vcCadObjectGroup::CreateNewId()
{
    vcCadObject::CreateNewId();
    for (vcCadObject* child : m_children)
        child->CreateNewId();
}

vcCadObject* vcCadObjectGroup::Clone() const
{
    try {
        // Builds a plain vcCadObjectGroup, so a derived class needs its own override to be cloned
        // as its own type. Until release() the pointer owns the copy, and a failed CopyFrom
        // therefore also deletes the clones made so far.
        auto copy = std::make_unique<vcCadObjectGroup>();
        if (!copy->CopyFrom(this))
            return nullptr;
        return copy.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void vcCadObjectGroup::Transform(const geMatrix3& m)
{
    for (vcCadObject* child : m_children)
        child->Transform(m);
    IncrementModificationCount();
    InvalidateBounds();
}

// Recurses into nested groups directly instead of through their DrawDragImage, so the pen is set
// once by the group where the drag drawing started and not again at each level.
void vcCadObjectGroup::DrawChildDragImages(vcCadView* view, const geMatrix3& m, COLORREF colour)
{
    for (vcCadObject* child : m_children) {
        if (auto* group = fwDynamicCast<vcCadObjectGroup>(child))
            group->DrawChildDragImages(view, m, colour);
        else
            child->DrawDragImage(view, m, colour);
    }
}

void vcCadObjectGroup::DrawDragImage(vcCadView* view, const geMatrix3& m, COLORREF colour)
{
    if (!view)
        return;
    view->SetPen(colour, false, false);
    DrawChildDragImages(view, m, colour);
}

void vcCadObjectGroup::Draw(vcCadView* view, vcCadLayer* layer, vcCadObject* parent)
{
    if (!view)
        return;
    // Only a group drawn without a parent chooses the pen; nested groups draw with the one already
    // set.
    if (!parent) {
        SelectPen(view, layer);
        // A selected group takes the selection colour but is never dotted.
        view->SetPen(view->GetPenColour(), false, false);
    }
    // The outermost group is handed down as parent through every level, not the immediate one.
    for (vcCadObject* child : m_children)
        child->Draw(view, layer, parent ? parent : this);
}

bool vcCadObjectGroup::HitTest(vCursorHitQuery* query)
{
    if (!query)
        return false;
    // Children are tried in drawing order, so where two overlap the one drawn first is reported.
    for (vcCadObject* child : m_children) {
        if (child->HitTest(query)) {
            // Each level overwrites the record after its child has returned, so a hit deep inside
            // nested groups ends up naming the outermost group.
            if (query->result)
                query->result->m_object = this;
            return true;
        }
    }
    return false;
}

bool vcCadObjectGroup::HitTestBox(const geBox2& box, bool precise, vcCadView* view)
{
    // A precise test succeeds as soon as one child hits; if none does, the base test still
    // decides.
    if (precise) {
        for (vcCadObject* child : m_children)
            if (child->HitTestBox(box, true, view))
                return true;
    }
    return vcCadObject::HitTestBox(box, precise, view);
}

bool vcCadObjectGroup::AddContourCopy(vdContourGroup* group, double tolerance, bool* flag)
{
    bool any = false;
    // No early exit: every child gets the chance to add its contours, and one success is enough
    // for true.
    for (vcCadObject* child : m_children)
        if (child->AddContourCopy(group, tolerance, flag))
            any = true;
    return any;
}

// Searches depth first, checking each child before its contents. The group's own id is not
// compared.
vcCadObject* vcCadObjectGroup::FindObject(const UUID& id)
{
    for (vcCadObject* child : m_children) {
        if (child->GetId() == id)
            return child;
        if (vcCadObject* inner = child->FindObject(id))
            return inner;
    }
    return nullptr;
}

void vcCadObjectGroup::SetSheetIndex(int sheet)
{
    vcCadObject::SetSheetIndex(sheet);
    for (vcCadObject* child : m_children)
        child->SetSheetIndex(sheet);
}

// Computed from the children alone; the group's own flag, which the setter also writes, is not
// consulted.
bool vcCadObjectGroup::GetStateFlag20() const
{
    for (const vcCadObject* child : m_children)
        if (!child->GetStateFlag20())
            return false;
    return true;
}

void vcCadObjectGroup::SetStateFlag20(bool on)
{
    vcCadObject::SetStateFlag20(on);
    for (vcCadObject* child : m_children)
        child->SetStateFlag20(on);
}

bool vcCadObjectGroup::GetStateFlag40() const
{
    for (const vcCadObject* child : m_children)
        if (!child->GetStateFlag40())
            return false;
    return true;
}

void vcCadObjectGroup::SetStateFlag40(bool on)
{
    vcCadObject::SetStateFlag40(on);
    for (vcCadObject* child : m_children)
        child->SetStateFlag40(on);
}

const vdSnapPoint* vcCadObjectGroup::FindSnapPoint(const gePoint2& p, double tolerance, int option1, int option2,
                                                   int option3, int option4)
{
    if (!IsContoursOnly())
        return nullptr;
    const vdSnapPoint* best = nullptr;
    double bestDistance = 0.0;
    for (vcCadObject* child : m_children) {
        const vdSnapPoint* candidate = child->FindSnapPoint(p, tolerance, option1, option2, option3, option4);
        if (!candidate || candidate->position.IsInvalid())
            continue;
        const double d = std::hypot(candidate->position.x - p.x, candidate->position.y - p.y);
        // The strict comparison keeps the earlier child on a tie: distances 5, 3, 3 select the
        // second candidate. bestDistance means nothing until best is set, hence the test of best
        // first.
        if (!best || d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

void vcCadObjectGroup::CalculateBoundingBox()
{
    // Starting from an invalid box drops the previous extent; an empty group keeps the invalid
    // box.
    m_boundingBox.SetInvalid();
    for (vcCadObject* child : m_children)
        m_boundingBox.Merge(child->GetBoundingBox());
}

// Ownership passes only when this returns true; after false the caller still has to dispose of the
// object. The same pointer must not be added twice, because the destructor deletes every entry.
bool vcCadObjectGroup::AddObject(vcCadObject* obj)
{
    if (!obj)
        return false;
    try {
        m_children.push_back(obj);
    } catch (const std::bad_alloc&) {
        return false;
    }
    InvalidateBounds();
    return true;
}

bool vcCadObjectGroup::CopyFrom(const vcCadObjectGroup* other)
{
    if (!other)
        return false;
    CopyAttributes(other);
    // Clones are appended to whatever children are already here. On failure those added so far
    // stay in this group, which owns them.
    for (const vcCadObject* child : other->m_children) {
        vcCadObject* copy = child->Clone();
        if (!copy)
            return false;
        if (!AddObject(copy)) {
            delete copy;
            return false;
        }
    }
    return true;
}

bool vcCadObjectGroup::GetMemberIds(std::vector<UUID>& ids, bool deep) const
{
    for (const vcCadObject* child : m_children) {
        const auto* group = fwDynamicCast<vcCadObjectGroup>(child);
        // With deep set, a nested group contributes its members' ids but not its own; an empty one
        // contributes nothing.
        if (deep && group)
            group->GetMemberIds(ids, true);
        else
            ids.push_back(child->GetId());
    }
    return true;
}

int vcCadObjectGroup::CountTabs() const
{
    int count = 0;
    for (const vcCadObject* child : m_children) {
        if (const auto* group = fwDynamicCast<vcCadObjectGroup>(child))
            count += group->CountTabs();
        else if (const auto* contour = fwDynamicCast<vcCadContour>(child))
            count += contour->GetTabCount();
    }
    return count;
}

bool vcCadObjectGroup::AddEvenlySpacedTabs(double spacing, int minCount, int maxCount, bool fromStart)
{
    bool ok = true;
    for (vcCadObject* child : m_children) {
        // The call stands before "&& ok" so that later children still get their tabs after one has
        // failed. Children that are neither groups nor contours are passed over and do not affect
        // the result.
        if (auto* group = fwDynamicCast<vcCadObjectGroup>(child))
            ok = group->AddEvenlySpacedTabs(spacing, minCount, maxCount, fromStart) && ok;
        else if (auto* contour = fwDynamicCast<vcCadContour>(child))
            ok = contour->AddEvenlySpacedTabs(spacing, minCount, maxCount, fromStart) && ok;
    }
    return ok;
}

bool vcCadObjectGroup::IsContoursOnly() const
{
    if (m_children.empty())
        return false;
    for (const vcCadObject* child : m_children) {
        // Because an empty group answers false, one empty nested group makes the whole outer group
        // answer false as well.
        if (const auto* group = fwDynamicCast<vcCadObjectGroup>(child)) {
            if (!group->IsContoursOnly())
                return false;
        } else if (!fwDynamicCast<vcCadContour>(child)) {
            return false;
        }
    }
    return true;
}

vcCadObject* vcCadObjectGroup::RemoveHead()
{
    if (m_children.empty())
        return nullptr;
    vcCadObject* first = m_children.front();
    m_children.erase(m_children.begin());
    InvalidateBounds();
    return first;
}

// Children leave from the front, so they reach the layers and the result list in drawing order.
// The loop ends when RemoveHead returns null, which leaves this group empty but alive.
bool vcCadObjectGroup::Ungroup(vcCadLayer* target, bool recursive, bool toOwnLayers, vcCadObjectList* result)
{
    if (!target)
        return false;
    if (!target->IsVisible()) {
        target->SetVisible(true); // tells the layer's monitors
    }
    while (vcCadObject* child = RemoveHead()) {
        vcCadLayer* destination = target;
        if (toOwnLayers && target->GetManager()) {
            // A child whose layer id is unknown to the manager falls back to the target layer.
            if (vcCadLayer* own = target->GetManager()->GetLayerWithId(child->GetLayerId())) {
                destination = own;
                if (!own->IsVisible())
                    own->SetVisible(true);
            }
        }
        auto* group = fwDynamicCast<vcCadObjectGroup>(child);
        if (group && recursive) {
            // The nested group is already out of this one, so the local pointer takes it over and
            // deletes the shell once its children have moved. It is given target rather than
            // destination, so with toOwnLayers each inner child looks up its own layer.
            std::unique_ptr<vcCadObjectGroup> inner(group);
            if (!inner->Ungroup(target, recursive, toOwnLayers, result))
                return false;
            continue;
        }
        // A refused child belongs to nobody at this point, so it is deleted here. Children moved
        // earlier stay in their layers.
        if (!destination->AddObject(child, true)) {
            delete child;
            return false;
        }
        if (result)
            result->AddTail(child);
    }
    return true;
}
