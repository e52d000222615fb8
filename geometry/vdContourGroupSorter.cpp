/*
 * Reorders contours in place, without copying them, for cutting. The free functions wrap contours,
 * groups or tree nodes in segments, let the optimiser order those, and refill the container only
 * once a complete order exists. The sorter builds a containment tree and walks it as a visitor,
 * collecting contours and linking nested start points; the shared members m_group, m_chainTol and
 * the mode flags must be set before each walk. Sort turns the can-join flags from that walk into
 * ring chains and has the optimiser order the chains. The island variant instead hands each
 * direction's contours to an owning tree and takes them back afterwards.
 */
#include "geometry/vdContourGroupSorter.h"

#include "geometry/geFunctions.h"
#include "geometry/mcTPO_ContourSegments.h"
#include "geometry/mcTPO_Optimiser.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourTree.h"
#include "geometry/vdSpan.h"

#include <memory>
#include <new>
#include <utility>

namespace {

constexpr int kStartFixed = 1; // tree node flag: the start point has been fixed by the chaining

// Orders the segments with a fresh optimiser; the payloads in the new order, or false.
template <class Segment>
bool OrderSegments(std::vector<std::unique_ptr<Segment>>& segments, int strategy, const mcTPO_Point& start,
                   std::vector<Segment*>& ordered)
{
    // The array and the ordered list hold bare pointers into segments, so the caller's unique_ptrs
    // must outlive every use of ordered.
    mcTPO_SegmentArray array;
    try {
        array.reserve(segments.size());
        for (const auto& s : segments)
            array.push_back(s.get());
    } catch (const std::bad_alloc&) {
        return false;
    }
    mcTPO_Optimiser optimiser;
    bool ok = false;
    if (optimiser.Optimise(&array, strategy, start, 0.0)) {
        std::unique_ptr<mcTPO_SegmentArray> result = optimiser.GetOrderedSegments();
        // A result of another length would drop or repeat items when the container is refilled, so
        // it counts as no order at all.
        if (result && result->size() == segments.size()) {
            ordered.clear();
            // The downcast holds because the array was filled from segments of this one type.
            for (const mcTPO_Segment* s : *result)
                ordered.push_back(static_cast<Segment*>(const_cast<mcTPO_Segment*>(s)));
            ok = true;
        }
    }
    optimiser.Clear();
    return ok;
}

// Works in two phases: everything that can fail runs while the group is still intact, and only
// then is the group emptied and refilled. For contours A, an empty E and B, the segments are A and
// B; an order of B, A leaves the group as B, A.
template <class Segment> bool OrderGroup(vdContourGroup& group, int strategy, const gePoint3& start, bool emptyFails)
{
    if (group.Count() < 2)
        return true;
    std::vector<std::unique_ptr<Segment>> segments;
    std::vector<vdContour*> empties;
    try {
        for (POSITION pos = group.GetHeadPosition(); pos;) {
            vdContour* c = vdContourGroup::GetNext(pos);
            if (c->IsEmpty()) {
                if (emptyFails)
                    return false;
                // Empties are only noted here, since deleting them now would damage the group if
                // the ordering failed later.
                empties.push_back(c);
                continue;
            }
            segments.push_back(std::make_unique<Segment>(c));
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::vector<Segment*> ordered;
    if (!OrderSegments(segments, strategy, mcTPO_PointFrom(start), ordered))
        return false;
    // Taking a contour off the head does not delete it; the segments still point to the contours
    // and put them back below.
    while (group.RemoveHead()) {
    }
    for (Segment* s : ordered)
        group.AddTail(s->contour);
    // After the refill an owning group no longer lists the empties, so nothing else would delete
    // them. A group that does not own its contours leaves them to their owner.
    if (group.OwnsContours())
        for (vdContour* c : empties)
            delete c;
    return true;
}

} // namespace

bool OptimiseCuttingOrder(vdContourGroup& group, int strategy, const gePoint3& start)
{
    return OrderGroup<mcTPO_SegmentContour>(group, strategy, start, false);
}

bool OptimiseContourListOrder(vdContourGroup& group, int strategy, const gePoint3& start)
{
    return OrderGroup<mcTPO_SegmentContourSort>(group, strategy, start, true);
}

bool OptimiseCuttingOrder(vdContourGroupList& list, int strategy, const gePoint3& start)
{
    if (list.Count() < 2)
        return true;
    std::vector<std::unique_ptr<mcTPO_SegmentContourGroup>> segments;
    try {
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            vdContourGroup* g = vdContourGroupList::GetNext(pos);
            // The segments are built from a group's first and last contour, so an empty group has
            // no ends to measure from; the list has not been touched yet.
            if (!g || g->IsEmpty())
                return false;
            segments.push_back(std::make_unique<mcTPO_SegmentContourGroup>(g));
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::vector<mcTPO_SegmentContourGroup*> ordered;
    if (!OrderSegments(segments, strategy, mcTPO_PointFrom(start), ordered))
        return false;
    while (list.RemoveHead()) {
    }
    for (mcTPO_SegmentContourGroup* s : ordered)
        list.AddTail(s->group);
    return true;
}

// Goes from the top down because a child list is ordered from its parent's start point. A node's
// own place among its siblings is settled before the node is taken from the stack, so the sibling
// links followed here are final.
bool OptimiseChildOrder(vdContourTree& tree, int strategy, const gePoint3& start)
{
    vdContourTreeNode* root = tree.GetRoot();
    if (!root)
        return false;
    try {
        // Each node with the point its child list is ordered from; siblings are taken in a loop, never by
        // recursion, so wide trees need no deep stack.
        std::vector<std::pair<vdContourTreeNode*, mcTPO_Point>> stack{{root, mcTPO_PointFrom(start)}};
        while (!stack.empty()) {
            auto [node, incoming] = stack.back();
            stack.pop_back();
            // A list of one child needs no ordering.
            if (node->firstChild && node->firstChild->nextSibling) {
                std::vector<std::unique_ptr<mcTPO_SegmentContourTreeNode>> segments;
                for (vdContourTreeNode* c = node->firstChild; c; c = c->nextSibling)
                    segments.push_back(std::make_unique<mcTPO_SegmentContourTreeNode>(c));
                std::vector<mcTPO_SegmentContourTreeNode*> ordered;
                if (OrderSegments(segments, strategy, incoming, ordered)) {
                    std::vector<vdContourTreeNode*> children;
                    for (mcTPO_SegmentContourTreeNode* s : ordered)
                        children.push_back(s->node);
                    // The order is applied before firstChild is read below, so the descent starts
                    // at the new first child.
                    node->SetChildOrder(children.data(), int(children.size()));
                }
            }
            // A sibling inherits the same incoming point as this node, not this node's start,
            // because the whole list was ordered from that one point.
            if (node->nextSibling)
                stack.emplace_back(node->nextSibling, incoming);
            if (node->firstChild) {
                mcTPO_Point childIncoming = incoming;
                // The root and nodes without a usable contour pass their own incoming point down.
                // Otherwise only x and y are replaced, narrowed to float as the optimiser's point
                // stores them.
                if (node != root && node->contour && !node->contour->IsEmpty()) {
                    const gePoint3 s = node->contour->StartPoint3D();
                    childIncoming.x = float(s.x);
                    childIncoming.y = float(s.y);
                }
                stack.emplace_back(node->firstChild, childIncoming);
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Walks parents before children and grows one chain at a time. If ring A holds B and B holds C,
// both flagged, the chain goes A, then B A, then C B A, and enters the list at C because nothing
// continues it. An unflagged sibling of B starts a chain of its own. Empty contours join no chain.
bool BuildRingChains(vdContourTree& tree, vdContourGroupList& list)
{
    vdContourTreeNode* root = tree.GetRoot();
    if (!root)
        return false;
    vdContourGroup* chain = nullptr;
    std::vector<vdContourTreeNode*> stack{root};
    while (!stack.empty()) {
        vdContourTreeNode* node = stack.back();
        stack.pop_back();
        vdContour* c = node != root ? node->contour : nullptr;
        if (c && !c->IsEmpty()) {
            if (!chain) {
                chain = new vdContourGroup(true);
                chain->AddTail(c);
            } else if (c->CanJoinToParent()) {
                // Children are met after their parent, so adding at the head is what puts the
                // innermost ring first.
                chain->AddHead(c);
            }
            // Only one child may continue the chain: the first when it is flagged, else the first flagged one,
            // which moves to the front. Every other flag is cleared.
            vdContourTreeNode* continuing = nullptr;
            for (vdContourTreeNode* k = node->firstChild; k; k = k->nextSibling) {
                if (!k->contour || k->contour->IsEmpty() || !k->contour->CanJoinToParent())
                    continue;
                if (!continuing)
                    continuing = k;
                else
                    k->contour->SetCanJoinToParent(false);
            }
            // The continuing child must be the next node visited, since chain is a single
            // variable; any other child visited first would find a chain that is not its own.
            if (continuing && continuing != node->firstChild) {
                std::vector<vdContourTreeNode*> children{continuing};
                for (vdContourTreeNode* k = node->firstChild; k; k = k->nextSibling)
                    if (k != continuing)
                        children.push_back(k);
                node->SetChildOrder(children.data(), int(children.size()));
            }
            if (!continuing) {
                list.AddTail(chain);
                chain = nullptr;
            }
        }
        // The sibling is pushed before the child, so the child is popped first and a chain runs to
        // its end before a sibling is looked at.
        if (node != root && node->nextSibling)
            stack.push_back(node->nextSibling);
        if (node->firstChild)
            stack.push_back(node->firstChild);
    }
    if (chain)
        list.AddTail(chain);
    return true;
}

void StripLinkSpans(vdContourGroup& group, bool fromHead)
{
    for (POSITION pos = group.GetHeadPosition(); pos;) {
        vdContour* c = vdContourGroup::GetNext(pos);
        // The emptiness test comes first on each round because a contour made only of link spans
        // ends up with no span to ask for.
        while (!c->IsEmpty()) {
            const vdSpan* s = fromHead ? c->GetFirstSpan() : c->GetLastSpan();
            if (s->Type() != LinkOutLine && s->Type() != LinkBackLine)
                break;
            if (fromHead)
                c->DeleteHead();
            else
                c->DeleteTail();
        }
    }
}

// --- the sorter ---------------------------------------------------------------------------------------------

namespace {

// Empties the chain groups without deleting their contours (they belong to the sorted group).
void ReleaseChains(vdContourGroupList& chains)
{
    // The chain groups are owning, so any contour still in them when the list goes would be
    // deleted while the sorted group still holds it.
    for (POSITION pos = chains.GetHeadPosition(); pos;) {
        vdContourGroup* g = vdContourGroupList::GetNext(pos);
        while (g && g->RemoveHead()) {
        }
    }
}

const unsigned char kNoOrienting[4] = {0, 1, 0, 0};

} // namespace

vdContourGroupSorter::vdContourGroupSorter() = default;

vdContourGroupSorter::~vdContourGroupSorter()
{
    m_collected.clear();
}

bool vdContourGroupSorter::EnterNode(vdContourTreeNode* node, int depth)
{
    if (depth > 0 && !m_postOrder && m_collect && node->contour)
        m_collected.push_back(node->contour);
    return true;
}

// Runs in the post-order modes. The root, at depth 0, stands for no contour and is skipped.
// Linking happens here because a child must have its final start before its parent's start is
// moved to it.
bool vdContourGroupSorter::VisitNode(vdContourTreeNode* node, int depth)
{
    if (depth == 0 || !m_postOrder)
        return true;
    if (m_collect && node->contour)
        m_collected.push_back(node->contour);
    if (m_chainStarts)
        ChainStartPoint(node, depth);
    return true;
}

// Moves the parent's start to the child's and flags the child when the two starts are close enough
// to step across. Applied from the inside out, it lets one start point travel outward through a
// whole nest of rings.
void vdContourGroupSorter::ChainStartPoint(vdContourTreeNode* node, int depth)
{
    vdContourTreeNode* parent = node->parent;
    // A parent can be aligned with one child only, and that is the last one in its list, so the
    // order of the children decides which. At depth 1 the parent is the root, which has no ring to
    // align.
    if (depth == 1 || !parent || (parent->flags & kStartFixed) || node->nextSibling)
        return;
    vdContour* c = node->contour;
    vdContour* p = parent->contour;
    if (!c || !p || c->IsEmpty() || p->IsEmpty() || p->IsOpen())
        return;
    // Rings that run in opposite directions are not chained.
    if (c->IsClockwise() != p->IsClockwise())
        return;
    // A node whose start was already fixed by its own child keeps it; moving it again would break
    // the link just made further in.
    if (!(node->flags & kStartFixed))
        c->ReorderStartPointNearestTo(p);
    parent->flags |= kStartFixed;
    p->ReorderStartPoint(c->StartPoint2D());

    const gePoint2 a = c->StartPoint2D();
    const gePoint2 b = p->StartPoint2D();
    const double d = std::sqrt(DistBetweenPointsSq(a, b));
    // With a tolerance of 2.0, starts up to 2.002 apart join outright. Between there and 3.98 they
    // join only if the midpoint of the step lies inside the parent ring, and beyond that they do
    // not join.
    bool joins = d <= 1.001 * m_chainTol;
    if (!joins && d <= 1.99 * m_chainTol)
        joins = p->IsPointInside(gePoint2(0.5 * (a.x + b.x), 0.5 * (a.y + b.y)));
    c->SetCanJoinToParent(joins);
}

bool vdContourGroupSorter::RefillGroup()
{
    // The count is compared before anything is removed, so an incomplete collection leaves the
    // group's order alone instead of losing contours.
    if (int(m_collected.size()) != m_group->Count())
        return false;
    while (m_group->RemoveHead()) {
    }
    for (vdContour* c : m_collected)
        m_group->AddTail(c);
    return true;
}

bool vdContourGroupSorter::Sort(vdContourGroup* group, bool treeOrder, double treeTol, double chainTol,
                                utProgressBar* progress)
{
    if (!group)
        return false;
    m_group = group;
    m_chainTol = chainTol;
    m_collected.clear();
    // Flags left by an earlier ordering would chain rings that this one does not.
    for (POSITION pos = group->GetHeadPosition(); pos;)
        vdContourGroup::GetNext(pos)->SetCanJoinToParent(false);

    // The second argument leaves ownership with the caller's group; the tree only refers to the
    // contours, so they outlive it.
    vdContourTree tree(group, false, kNoOrienting, treeTol, progress);
    if (tree.HasError())
        return false;
    // The children must be sorted before the walk, because the start-point linking uses the last
    // child of each list.
    tree.SortChildren(true);
    m_postOrder = true;
    m_chainStarts = true;
    // In chain mode the walk only sets start points and flags; the contours are collected later
    // from the chains, and collecting them here too would list each twice.
    m_collect = treeOrder;
    if (!tree.Traverse(this, true)) {
        m_collected.clear();
        return false;
    }
    if (!treeOrder) {
        vdContourGroupList chains(true);
        if (!BuildRingChains(tree, chains)) {
            ReleaseChains(chains);
            m_collected.clear();
            return false;
        }
        // The result is ignored on purpose: when no order can be made the chains keep the order in
        // which they were built, which is still valid.
        OptimiseCuttingOrder(chains, 3, gePoint3(0.0, 0.0, 0.0));
        for (POSITION pos = chains.GetHeadPosition(); pos;) {
            vdContourGroup* g = vdContourGroupList::GetNext(pos);
            for (POSITION cp = g->GetHeadPosition(); cp;)
                m_collected.push_back(vdContourGroup::GetNext(cp));
        }
        // Must come before chains goes out of scope, and after the contours were copied to
        // m_collected.
        ReleaseChains(chains);
    }
    const bool ok = RefillGroup();
    m_collected.clear();
    return ok;
}

bool vdContourGroupSorter::SortFromPoint(vdContourGroup* group, double treeTol, const gePoint3& start,
                                         utProgressBar* progress)
{
    if (!group)
        return false;
    m_group = group;
    m_collected.clear();
    vdContourTree tree(group, false, kNoOrienting, treeTol, progress);
    if (tree.HasError())
        return false;
    // A failure here is tolerated, as child lists that were not reordered still give a walk with
    // inner contours first.
    OptimiseChildOrder(tree, 3, start);
    m_postOrder = true;
    m_collect = true;
    // Start points stay where they are in this mode, so m_chainTol is not needed.
    m_chainStarts = false;
    if (!tree.Traverse(this, true)) {
        m_collected.clear();
        return false;
    }
    const bool ok = RefillGroup();
    m_collected.clear();
    return ok;
}

// Takes over part and appends its contours to input whether or not the islands could be connected.
// The return value tells whether the tree was built, walked and given back; connected tells
// separately whether the joining worked.
bool vdContourGroupSorter::ConnectPart(vdContourGroup* input, vdContourGroup* part, double treeTol, bool reverseAfter,
                                       utProgressBar* progress, bool& connected)
{
    auto tree = std::make_unique<vdContourTree>(part, true, kNoOrienting, treeTol, progress);
    if (tree->HasError()) {
        // The tree owns the part: take it back so that no contour is lost.
        vdContourGroup* back = tree->DetachGroup();
        input->AppendGroup(back ? back : part);
        return false;
    }
    tree->SortChildren(true);
    m_group = part;
    m_postOrder = true;
    m_chainStarts = true;
    m_collect = true;
    m_collected.clear();
    const bool walked = tree->Traverse(this, true);
    // The collected pointers are dropped before the islands are joined; this path takes its
    // contours from the tree, not from the list.
    m_collected.clear();
    connected = walked && tree->ConnectIslands(1.1 * m_chainTol, true);
    // The group must be detached before the tree is destroyed, or the owning tree would take the
    // contours with it.
    vdContourGroup* back = tree->DetachGroup();
    tree.reset();
    if (!back)
        return false;
    // Has to come before the reversal, which would turn the head spans into tail spans.
    StripLinkSpans(*back, true);
    if (reverseAfter)
        back->Reverse();
    input->AppendGroup(back);
    return walked;
}

bool vdContourGroupSorter::SortAndConnectIslands(vdContourGroup* group, double treeTol, double chainTol,
                                                 bool sameDirection, utProgressBar* progress)
{
    if (!group)
        return false;
    m_chainTol = chainTol;
    auto clockwise = std::make_unique<vdContourGroup>(true);
    auto others = std::make_unique<vdContourGroup>(true);
    while (vdContour* c = group->RemoveHead())
        (c->IsClockwise() ? clockwise : others)->AddTail(c);

    bool result = true;
    if (!clockwise->IsEmpty()) {
        // Both parts reach the tree running the same way. With sameDirection the clockwise part is
        // reversed here and again after connecting, so it ends as it began, and the others are
        // never reversed. Without it each part is reversed exactly once: the clockwise part
        // afterwards, the others beforehand.
        if (sameDirection)
            clockwise->Reverse();
        bool connected = false;
        if (!ConnectPart(group, clockwise.release(), treeTol, true, progress, connected)) {
            // The second part has not been processed yet; it goes back as it is so that its
            // contours stay in the group.
            group->AppendGroup(others.release());
            return false;
        }
        result = connected;
    }
    if (!others->IsEmpty()) {
        if (!sameDirection)
            others->Reverse();
        bool connected = false;
        if (!ConnectPart(group, others.release(), treeTol, false, progress, connected))
            return false;
        result = connected;
    }
    return result;
}

bool vdContourGroupSorter::SortOffsetPasses(vdContourGroup* group, double treeTol, double stepover, bool reverse,
                                            utProgressBar* progress)
{
    if (!group)
        return false;
    // Comes before the split and the chaining, so start points are linked on the directions that
    // will be cut.
    if (reverse)
        group->Reverse();
    auto closed = std::make_unique<vdContourGroup>(true);
    auto open = std::make_unique<vdContourGroup>(true);
    while (vdContour* c = group->RemoveHead())
        (c->IsClosed() ? closed : open)->AddTail(c);
    bool ok = true;
    // A stepover of 2.0 gives a chain tolerance of 2.2, so starts up to 2.2022 apart join directly
    // and those up to 4.378 apart join if the midpoint is inside.
    if (closed->Count() > 1)
        ok = Sort(closed.get(), false, treeTol, 1.1 * stepover, progress);
    if (open->Count() > 1)
        OptimiseCuttingOrder(*open, 3, gePoint3(0.0, 0.0, 0.0));
    // Both parts go back even when the sort failed, since the caller's group was emptied by the
    // split.
    group->AppendGroup(closed.release());
    group->AppendGroup(open.release());
    return ok;
}
