/*
 * Runs a list of owned toolpaths as if it were one. Changes of geometry are passed to the
 * children, after which the cached box and statistics are dropped. Children are linked end to end,
 * a start point coming from the last point of the child before, so a new order is followed by
 * relinking. Output and simulation reduce the tree to its leaf toolpaths and share one context
 * between them, whose state and child position let a stopped walk go on in the leaf where it broke
 * off.
 */
#include "machining/mcCompositeToolpath.h"

#include "machining/mcTPO_ToolpathSegments.h"
#include "machining/mcTool.h"
#include "machining/mcToolpathDrawSink.h"
#include "machining/mcToolpathHost.h"
#include "machining/mcToolpathOutput.h"
#include "machining/mcToolpathOutputContext.h"
#include "machining/mcToolpathOutputHeader.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "util/utWorkingFlag.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <memory>
#include <new>

FW_IMPLEMENT_SERIAL(mcCompositeToolpath, mcToolpath, 1)

namespace {

const QString kRotaryKey = QStringLiteral("IsRotaryToolpath");

bool IsRotary(mcToolpath* toolpath)
{
    return toolpath->GetParameterList().GetBool(kRotaryKey, false, false);
}

// Points the walk at the child's stream. A walk that has begun stays begun, so that only the first toolpath of a
// walk begins the output.
void PointContextAt(mcToolpathOutputContext& context, mcToolpath* child)
{
    const int32_t state = context.m_state;
    context.SetStream(child->GetMoves(), child->GetMovesLength(), IsRotary(child), child, child->GetMoveStreamCheck());
    if (state != WS_NOT_BEGUN)
        context.m_state = state;
}

} // namespace

mcCompositeToolpath::mcCompositeToolpath() = default;

mcCompositeToolpath::mcCompositeToolpath(const QString& name, mcTool* tool, const mcToolpathPosData& setup,
                                         fwObject* entityGroup)
    : mcToolpath(name, tool, setup, entityGroup)
{
}

// The composite owns its children, so a toolpath must sit in one composite and in one place of its
// list, or it would be deleted twice.
mcCompositeToolpath::~mcCompositeToolpath()
{
    while (!m_children.empty()) {
        delete m_children.back();
        m_children.pop_back();
    }
}

mcToolpath* mcCompositeToolpath::GetChild(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_children[size_t(index)];
}

// Takes ownership when it returns true; a null child or the composite itself is refused, and then
// nothing changes.
bool mcCompositeToolpath::AddToolpath(mcToolpath* child)
{
    if (!child || child == this)
        return false;
    // A first child keeps the start it came with, as there is no earlier child to link it to;
    // ChainChildren is what moves it to the home position.
    if (!m_children.empty())
        StartChildAt(child, m_children.back()->GetLastPoint());
    m_children.push_back(child);
    InvalidateCaches();
    return true;
}

mcMovePoint mcCompositeToolpath::HomePosition() const
{
    const mcToolpathPosData& setup = GetPosData();
    return mcMovePoint(setup.m_homeX, setup.m_homeY, setup.m_homeZ, setup.m_homeA);
}

void mcCompositeToolpath::StartChildAt(mcToolpath* child, const mcMovePoint& point)
{
    child->SetStartPoint(point);
    // A composite has no start record of its own: its first child must start there (and so on down).
    if (auto* composite = dynamic_cast<mcCompositeToolpath*>(child))
        composite->ChainChildren();
}

// Links the whole list anew: with children A, B and C, A starts at home, B at A's last point and C
// at B's. The last point is read after the child has been given its start, because relinking a
// nested composite works through its own children first.
void mcCompositeToolpath::ChainChildren()
{
    mcMovePoint start = HomePosition();
    for (mcToolpath* child : m_children) {
        StartChildAt(child, start);
        start = child->GetLastPoint();
    }
}

// Reorders the direct children, then with `recurse` goes down into nested composites and, with
// `orderSegments`, reorders the segments inside plain toolpaths. An optimiser that finds no order
// is not an error: the old order stays and the result is still true. False means that a segment
// could not be allocated, here or further down.
bool mcCompositeToolpath::OptimiseOrder(int strategy, const mcMovePoint& start, bool recurse, bool orderSegments)
{
    // One child or none has no order to choose, so this returns before the recursion too.
    if (m_children.size() < 2)
        return true;
    InvalidateCaches();

    // The wrappers are owned here, while the optimiser works on the plain pointers. They must live
    // until the ordered segments have been read and the optimiser is cleared.
    std::vector<std::unique_ptr<mcTPO_SegmentMcCompositeToolpath>> segments;
    mcTPO_SegmentArray pointers;
    segments.reserve(m_children.size());
    pointers.reserve(m_children.size());
    for (mcToolpath* child : m_children) {
        std::unique_ptr<mcTPO_SegmentMcCompositeToolpath> segment(new (std::nothrow)
                                                                      mcTPO_SegmentMcCompositeToolpath(child));
        if (!segment)
            return false;
        pointers.push_back(segment.get());
        segments.push_back(std::move(segment));
    }

    const mcMovePoint home = HomePosition();
    mcTPO_Optimiser optimiser;
    if (optimiser.Optimise(&pointers, strategy, mcTPO_Point(home.x, home.y, home.z, home.a), 0.0)) {
        std::unique_ptr<mcTPO_SegmentArray> order = optimiser.GetOrderedSegments();
        // The order is taken over when it has as many entries as there are children. With 3
        // children and 2 ordered segments, clearing the list would lose a toolpath that nobody
        // else owns.
        if (order && order->size() == m_children.size()) {
            m_children.clear();
            // The cast holds because the optimiser was given nothing but these wrappers, each
            // carrying its child's pointer.
            for (const mcTPO_Segment* s : *order)
                m_children.push_back(static_cast<const mcTPO_SegmentMcCompositeToolpath*>(s)->m_toolpath);
            ChainChildren();
        }
    }
    optimiser.Clear();

    bool result = true;
    if (recurse) {
        for (mcToolpath* child : m_children) {
            if (auto* composite = dynamic_cast<mcCompositeToolpath*>(child)) {
                if (!composite->OptimiseOrder(strategy, start, true, orderSegments)) {
                    result = false;
                    break;
                }
            } else if (orderSegments) {
                mcTPO_ToolpathSegments ordering(child, 3);
                if (ordering.GetResult())
                    ordering.ApplyOrder(child);
            }
        }
        // Reordering inside a child can move its last point, and with it the start of the child
        // that follows, so the links made before the recursion are renewed.
        if (result)
            ChainChildren();
    }
    return result;
}

// Lifts the children of nested composites into this list, in place and by one level: A, (B, C), D
// becomes A, B, C, D. A composite inside the lifted one stays a composite, and an empty one just
// disappears. The sequence of leaf toolpaths is the same as before, so nothing is relinked.
void mcCompositeToolpath::Flatten()
{
    std::vector<mcToolpath*> flat;
    flat.reserve(m_children.size());
    std::vector<mcCompositeToolpath*> emptied;
    for (mcToolpath* child : m_children) {
        if (auto* composite = dynamic_cast<mcCompositeToolpath*>(child)) {
            flat.insert(flat.end(), composite->m_children.begin(), composite->m_children.end());
            // The nested list must be emptied before its composite is deleted below, since the
            // destructor would otherwise delete the children that have just moved here.
            composite->m_children.clear();
            emptied.push_back(composite);
        } else {
            flat.push_back(child);
        }
    }
    m_children = std::move(flat);
    for (mcCompositeToolpath* composite : emptied)
        delete composite;
    if (!emptied.empty())
        InvalidateCaches();
}

// --- overrides -----------------------------------------------------------------------------------------------

void mcCompositeToolpath::Serialize(fwArchive& ar)
{
    // The record is the base toolpath, the version, the child count and then the child objects.
    // Reading must keep to this order.
    mcToolpath::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion;
        ar << int32_t(m_children.size());
        for (const mcToolpath* child : m_children)
            ar.WriteObject(child);
        return;
    }
    const int32_t version = ar.ReadInt32();
    if (version != kVersion)
        throw fwTextException("mcCompositeToolpath::Serialize - wrong version");
    const int32_t count = ar.ReadInt32();
    // Every child record takes more than one byte: a count beyond the bytes left cannot be right.
    if (count < 0 || uint64_t(count) > ar.BytesLeft())
        throw fwArchiveException(fwArchiveException::generic, "mcCompositeToolpath::Serialize - bad child count");
    // Children read are added to the list as it stands, so reading expects an empty composite. A
    // null object is passed over, which can leave fewer children than the count says. Those read
    // before an exception already belong to the composite and go with it.
    for (int32_t i = 0; i < count; ++i) {
        mcToolpath* child = ar.ReadObjectOf<mcToolpath>();
        if (!child)
            continue;
        // A back-reference would make two owners of one toolpath (or a composite its own child).
        if (!ar.LastObjectWasNew())
            throw fwArchiveException(fwArchiveException::badIndex,
                                     "mcCompositeToolpath::Serialize - a child toolpath is stored twice");
        m_children.push_back(child);
    }
    InvalidateCaches();
}

// The children's boxes are dropped as well, since ComputeBoundingBox reuses a child's box that
// still looks valid. The call that comes back through InvalidateCaches finds m_invalidating set
// and stops there, which ends the loop between the two.
void mcCompositeToolpath::InvalidateBoundingBox()
{
    for (mcToolpath* child : m_children)
        child->InvalidateBoundingBox();
    y3dDrawable::InvalidateBoundingBox();
    if (!m_invalidating) {
        // The statistics go with the box (InvalidateCaches comes back here for the box).
        m_invalidating = true;
        InvalidateCaches();
        m_invalidating = false;
    }
}

bool mcCompositeToolpath::Draw(y3dGraphicsView* view)
{
    // A view that is no toolpath sink gets nothing drawn, and that counts as success so that
    // drawing of other objects can go on.
    mcToolpathDrawSink* sink = dynamic_cast<mcToolpathDrawSink*>(view);
    if (!sink)
        return true;
    if (GetDrawMoves()) {
        for (mcToolpath* child : m_children) {
            // A nested composite goes through its own Draw and so obeys its own drawing switches;
            // a plain toolpath is drawn under the switch of this composite.
            const bool ok = dynamic_cast<mcCompositeToolpath*>(child) ? child->Draw(view) : child->DrawMoves(sink);
            if (!ok)
                return false;
        }
    }
    if (GetDrawCutPointMarkers() && !DrawChildMarkers(sink))
        return false;
    return true;
}

bool mcCompositeToolpath::DrawChildMarkers(mcToolpathDrawSink* sink)
{
    for (mcToolpath* child : m_children) {
        auto* composite = dynamic_cast<mcCompositeToolpath*>(child);
        const bool ok = composite ? composite->DrawChildMarkers(sink) : child->DrawCutPointMarkers(sink);
        if (!ok)
            return false;
    }
    return true;
}

void mcCompositeToolpath::ComputeBoundingBox()
{
    geBox3 box;
    for (mcToolpath* child : m_children) {
        // A child's box is computed when it is invalid and otherwise reused. Without children the
        // result is the box as constructed.
        if (child->GetBoundingBox().IsInvalid())
            child->ComputeBoundingBox();
        box.Merge(child->GetBoundingBox());
    }
    m_box = box;
}

void mcCompositeToolpath::Transform(const geMatrix3& matrix)
{
    for (mcToolpath* child : m_children)
        child->Transform(matrix);
    InvalidateCaches();
}

void mcCompositeToolpath::ChangeSafeZ(const mcToolpathPosData& setup, double depthShift)
{
    for (mcToolpath* child : m_children)
        child->ChangeSafeZ(setup, depthShift);
    // The composite's own setup makes the header of its walks: it must say what the children now use.
    GetPosData().CopyFrom(setup);
    InvalidateCaches();
}

void mcCompositeToolpath::Scale(double factor)
{
    for (mcToolpath* child : m_children)
        child->Scale(factor);
    InvalidateCaches();
}

void mcCompositeToolpath::ClampMinZ(double z)
{
    for (mcToolpath* child : m_children)
        child->ClampMinZ(z);
    InvalidateCaches();
}

// One statistics object is passed through the children in turn and marked valid at the end, also
// when there are none.
void mcCompositeToolpath::ComputeMoveStatistics(mcMoveStatistics& stats) const
{
    for (const mcToolpath* child : m_children)
        child->ComputeMoveStatistics(stats);
    stats.m_valid = 1;
}

bool mcCompositeToolpath::IsEmpty() const
{
    return m_children.empty();
}

// A composite has no move stream of its own. Code that takes null to mean nothing to cut, as
// Simulate does, must therefore look at leaves and not at nested composites.
uint8_t* mcCompositeToolpath::GetMoves() const
{
    return nullptr;
}

mcMovePoint mcCompositeToolpath::GetLastPoint() const
{
    return m_children.empty() ? mcMovePoint::Unset() : m_children.back()->GetLastPoint();
}

mcMovePoint mcCompositeToolpath::GetFirstPoint() const
{
    return m_children.empty() ? mcMovePoint::Unset() : m_children.front()->GetFirstPoint();
}

geBox2 mcCompositeToolpath::GetXYExtents() const
{
    geBox2 box;
    for (const mcToolpath* child : m_children) {
        const geBox2 extents = child->GetXYExtents();
        // Children with invalid extents are left out of the merge, so the result is invalid only
        // if no child has any.
        if (!extents.IsInvalid())
            box.Merge(extents);
    }
    return box;
}

// Goes depth first in list order, so A, (B, C), D gives the leaves A, B, C, D at positions 0 to 3.
// The context's child position counts in this list, not in m_children. The pointers stay owned by
// their composites.
void mcCompositeToolpath::CollectLeaves(std::vector<mcToolpath*>& leaves) const
{
    for (mcToolpath* child : m_children) {
        if (auto* composite = dynamic_cast<const mcCompositeToolpath*>(child))
            composite->CollectLeaves(leaves);
        else
            leaves.push_back(child);
    }
}

std::unique_ptr<mcToolpathOutputContext> mcCompositeToolpath::MakeWalkContext(mcToolpathOutput* output)
{
    mcToolpathOutputHeader header;
    if (!header.Fill(GetName(), GetNotes(), GetPosData(), GetTool()))
        return nullptr;
    auto context = std::make_unique<mcToolpathOutputContext>(output, &header, nullptr, 0, IsRotary(this), this);
    // The context starts with no stream and length 0; PointContextAt sets the stream when the walk
    // reaches a leaf.
    context->m_childPosition = 0;
    return context;
}

// Walks the leaves in order through one context. True means finished or stopped, and the context's
// state tells which; false means an error. To resume a stopped walk the caller must pass its own
// context, because one made here ends with the call. The leaves are collected again on each call,
// so the children must not change between stop and resume.
bool mcCompositeToolpath::OutputMoves(mcToolpathOutput* output, bool firstToolpath, mcToolpathOutputContext* context)
{
    if (!output)
        return false;
    std::unique_ptr<mcToolpathOutputContext> own;
    if (!context) {
        own = MakeWalkContext(output);
        if (!own)
            return false;
        context = own.get();
    }
    if (context->IsInError())
        return false;

    std::vector<mcToolpath*> leaves;
    CollectLeaves(leaves);
    bool first = firstToolpath;
    // A walk stopped inside a child goes on with that child first.
    const int resumed = context->m_childPosition - 1;
    // The position already points past the running leaf: a stop in leaf 2 leaves it at 3, so leaf
    // 2 is resumed. A fresh walk has position 0, which gives -1 and skips this step. The stream is
    // not set again here, as that would lose the place within the leaf.
    if (context->m_current && resumed >= 0 && resumed < int(leaves.size())) {
        if (!leaves[size_t(resumed)]->OutputMoves(output, first, context))
            return false;
        first = false;
        if (context->m_state == WS_STOPPED)
            return true;
    }
    while (context->m_childPosition >= 0 && context->m_childPosition < int(leaves.size())) {
        // The position moves on before the leaf runs, which is what lets a later call find a
        // stopped leaf at position minus one.
        mcToolpath* child = leaves[size_t(context->m_childPosition++)];
        PointContextAt(*context, child);
        if (context->IsInError())
            return false;
        if (!child->OutputMoves(output, first, context))
            return false;
        first = false;
        if (context->m_state == WS_STOPPED)
            return true;
    }
    return true;
}

// Follows the same walk as OutputMoves, with the same rules for resuming, but calls Simulate on
// the leaves. Without an output it asks the host for one and fails if it gets none.
bool mcCompositeToolpath::Simulate(cmMeshModel* model, y3dGraphicsView* view, mcToolpathOutput* output,
                                   mcToolpathOutputContext* context, bool flag)
{
    utWorkingFlag working(static_cast<bool*>(nullptr));
    std::unique_ptr<mcToolpathOutput> ownOutput;
    if (!output) {
        ownOutput.reset(mcHostCreateSimulationOutput(this, model, view, flag));
        if (!ownOutput)
            return false;
        output = ownOutput.get();
    }
    std::unique_ptr<mcToolpathOutputContext> own;
    if (!context) {
        own = MakeWalkContext(output);
        if (!own)
            return false;
        context = own.get();
    }
    if (context->IsInError())
        return false;

    std::vector<mcToolpath*> leaves;
    CollectLeaves(leaves);
    bool stopped = false;
    const int resumed = context->m_childPosition - 1;
    if (context->m_current && resumed >= 0 && resumed < int(leaves.size())) {
        if (!leaves[size_t(resumed)]->Simulate(model, view, output, context, flag))
            return false;
        stopped = context->m_state == WS_STOPPED;
    }
    while (!stopped && context->m_childPosition >= 0 && context->m_childPosition < int(leaves.size())) {
        mcToolpath* child = leaves[size_t(context->m_childPosition++)];
        // A child without moves has nothing to cut; it does not end the simulation of the others.
        if (!child->GetMoves())
            continue;
        PointContextAt(*context, child);
        if (context->IsInError())
            return false;
        if (!child->Simulate(model, view, output, context, flag))
            return false;
        stopped = context->m_state == WS_STOPPED;
    }
    // An output made here is ended here, after a stop as well as after a full walk. A caller's
    // output is left open, since more toolpaths may follow on it.
    if (ownOutput)
        ownOutput->EndOutput();
    return true;
}

void mcCompositeToolpath::Dump(QJsonObject& out) const
{
    mcToolpath::Dump(out);
    QJsonArray children;
    for (const mcToolpath* child : m_children) {
        QJsonObject c;
        // A nested composite comes back here through the virtual call, so the written children
        // mirror the tree and not the flat leaf list.
        child->Dump(c);
        children.append(c);
    }
    out[QStringLiteral("children")] = children;
}
