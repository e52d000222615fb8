/*
 * Arranges the contours of a group in a tree by containment, then orients, regroups, merges or
 * prunes them along that tree. Build places every contour under the smallest closed one that holds
 * its test point, using a grid of boxes to limit the exact outline tests. The nodes sit in one
 * array owned by the tree and are linked by plain pointers; the root is a separate node above the
 * outermost contours. Most later operations walk a pre-order snapshot of the nodes, which lets
 * them relink nodes on the way. Outlines are cached in the nodes and dropped once a pass is done
 * with them.
 */
#include "geometry/vdContourTree.h"

#include "geometry/vdContour.h"
#include "geometry/vdContourCarriage.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourOutline.h"
#include "util/utMessageSink.h"
#include "util/utProgressBar.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

FW_IMPLEMENT_DYNAMIC(vdContourTree, fwObject)

namespace {

// Levels below the root that CreateContourGroupList accepts.
constexpr int kMaxNestingLevel = 100;

// Every node below (and including) start, parents before children, with its depth.
std::vector<std::pair<vdContourTreeNode*, int>> PreOrder(vdContourTreeNode* start, int depth)
{
    // An explicit stack replaces recursion, so deep nesting cannot exhaust the call stack. The
    // result is a copy of the node pointers, and callers may unlink or reorder nodes while they go
    // through it.
    std::vector<std::pair<vdContourTreeNode*, int>> out;
    std::vector<std::pair<vdContourTreeNode*, int>> stack;
    if (start)
        stack.emplace_back(start, depth);
    std::vector<vdContourTreeNode*> children;
    while (!stack.empty()) {
        const auto [n, d] = stack.back();
        stack.pop_back();
        out.emplace_back(n, d);
        children.clear();
        for (vdContourTreeNode* c = n->firstChild; c; c = c->nextSibling)
            children.push_back(c);
        // Pushed in reverse, so that the first child is popped first: with children A and B, A and
        // its whole subtree come out before B.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.emplace_back(*it, d + 1);
    }
    return out;
}

// The candidates for the parent search: the closed nodes (in search order) whose box can hold a point, in
// a grid of cells. A node whose box covers many cells is kept in one list of large nodes instead.
class ContainerIndex
{
public:
    // Must be called with rising order values: the lists built from the items are searched by
    // bisection and merged, and both need ascending entries.
    void Add(int order, const geBox2& box) { m_items.push_back({order, box}); }

    void Finish()
    {
        // The common box has to be complete before any cell can be computed, hence a first pass
        // over the items.
        for (const Item& it : m_items)
            m_all.Merge(it.box);
        // The grid stays empty here, and Candidates then finds nothing for any point.
        if (m_items.empty() || m_all.IsInvalid())
            return;
        // A square grid with about one cell per item: 10 items give 4 by 4 cells. The cap of 1024
        // a side bounds the memory.
        m_cells = std::max(1, std::min(1024, int(std::ceil(std::sqrt(double(m_items.size()))))));
        m_cellW = m_all.XLength() / m_cells;
        m_cellH = m_all.YLength() / m_cells;
        m_grid.assign(size_t(m_cells) * size_t(m_cells), {});
        for (const Item& it : m_items) {
            int x0, y0, x1, y1;
            CellOf(it.box.MinX(), it.box.MinY(), x0, y0);
            CellOf(it.box.MaxX(), it.box.MaxY(), x1, y1);
            // A box over 4 by 4 cells still goes into the grid; one over 5 by 4 cells, 20 in all,
            // goes to the large list. This keeps a few big contours from filling every cell.
            if ((x1 - x0 + 1) * (y1 - y0 + 1) > 16) {
                m_large.push_back(it.order);
                continue;
            }
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    m_grid[size_t(y) * size_t(m_cells) + size_t(x)].push_back(it.order);
        }
    }

    // The candidates after order `after` for point p, ascending.
    void Candidates(const gePoint2& p, int after, std::vector<int>& out) const
    {
        out.clear();
        // Cell would clamp an outside point into a border cell and yield useless candidates, so
        // such points are turned away first.
        if (m_grid.empty() || p.IsInvalid() || p.x < m_all.MinX() || p.x > m_all.MaxX() || p.y < m_all.MinY() ||
            p.y > m_all.MaxY())
            return;
        int cx, cy;
        CellOf(p.x, p.y, cx, cy);
        const std::vector<int>& cell = m_grid[size_t(cy) * size_t(m_cells) + size_t(cx)];
        // Orders up to and including `after` are skipped, so a node is not offered as its own
        // parent, nor is any that precedes it in the search order.
        auto a = std::upper_bound(cell.begin(), cell.end(), after);
        auto b = std::upper_bound(m_large.begin(), m_large.end(), after);
        // An item is in the grid or in the large list but not in both, so the merge yields no
        // duplicates.
        std::merge(a, cell.end(), b, m_large.end(), std::back_inserter(out));
    }

private:
    struct Item
    {
        // The place in the search order by area, not the index of the node in the tree's array.
        int order;
        geBox2 box;
    };

    void CellOf(double x, double y, int& cx, int& cy) const
    {
        cx = Cell(x, m_all.MinX(), m_cellW);
        cy = Cell(y, m_all.MinY(), m_cellH);
    }

    // Clamped in doubles first, so that no value (huge, infinite or not a number) reaches the int conversion
    // out of range.
    int Cell(double v, double origin, double size) const
    {
        // A common box without width or height has a cell size of 0; everything then falls into
        // cell 0 instead of being divided by zero.
        double f = size > 0.0 ? (v - origin) / size : 0.0;
        // Written as a negated test because a value that is not a number fails every comparison
        // and must end up as 0 too.
        if (!(f >= 0.0))
            f = 0.0;
        // The far edge belongs to the last cell: with origin 10, size 2 and 8 cells, 15 gives cell
        // 2, while 26 gives 8 and is pulled back to 7.
        if (f > double(m_cells - 1))
            f = double(m_cells - 1);
        return int(f);
    }

    std::vector<Item> m_items;
    geBox2 m_all;
    int m_cells = 0;
    double m_cellW = 0.0;
    double m_cellH = 0.0;
    // Stored row by row: cell (x, y) is at y * m_cells + x and holds ascending search orders.
    std::vector<std::vector<int>> m_grid;
    // Orders of the items too wide for the grid, ascending; every query inside the common box
    // looks through these as well.
    std::vector<int> m_large;
};

// The box within which every polygon point of the contour lies at any tolerance up to tol: the contour's own
// box (points on its curves) grown by both tolerances.
geBox2 SearchBox(const vdContour* c, double tol)
{
    geBox2 box = c->BoundingBox2D();
    if (box.IsInvalid())
        return box;
    // The small last term scales with the box and keeps the margin above zero even when both
    // tolerances are 0. With both at 0.01 and a box of 100 by 50 the margin is just over 0.04.
    const double grow =
        2.0 * (std::fabs(tol) + std::fabs(c->GetTolerance())) + 1e-9 * (1.0 + std::max(box.XLength(), box.YLength()));
    // The box grows by taking in two corner points. The first moves only the lower limits, so the
    // upper ones read on the next line are still the original ones.
    box.Merge(box.MinX() - grow, box.MinY() - grow);
    box.Merge(box.MaxX() + grow, box.MaxY() + grow);
    return box;
}

double OutlineSpacing(const vdContour* c)
{
    // A twentieth of the longer side, so the spacing follows the size of the contour: a box of 200
    // by 80 gives 10.
    const geBox2 box = c->BoundingBox2D();
    return 0.05 * std::max(box.XLength(), box.YLength());
}

} // namespace

// --- nodes ---------------------------------------------------------------------------------------------------

vdContourTreeNode::vdContourTreeNode() = default;

// The outline is all a node deletes. Its contour and the nodes linked to it are left alone.
vdContourTreeNode::~vdContourTreeNode()
{
    delete outline;
}

// Appends at the end in constant time through m_lastChild, so children keep the order in which
// they are attached. It does not take the node out of a former parent's list: callers unlink it
// first or rebuild that list as a whole.
void vdContourTreeNode::AttachTo(vdContourTreeNode* newParent)
{
    parent = newParent;
    nextSibling = nullptr;
    if (!newParent)
        return;
    if (newParent->m_lastChild)
        newParent->m_lastChild->nextSibling = this;
    else
        newParent->firstChild = this;
    newParent->m_lastChild = this;
}

// The list is singly linked, so the walk carries the predecessor along in order to close the gap.
// The child keeps its own subtree.
bool vdContourTreeNode::UnlinkChild(vdContourTreeNode* child)
{
    if (!child || child->parent != this)
        return false;
    vdContourTreeNode* prev = nullptr;
    for (vdContourTreeNode* c = firstChild; c; prev = c, c = c->nextSibling) {
        if (c != child)
            continue;
        if (prev)
            prev->nextSibling = c->nextSibling;
        else
            firstChild = c->nextSibling;
        // When the only child goes, prev is null and the list is left properly empty, ready for
        // the next AttachTo.
        if (m_lastChild == c)
            m_lastChild = prev;
        c->nextSibling = nullptr;
        c->parent = nullptr;
        return true;
    }
    return false;
}

// The node moves with its whole subtree to the end of newParent's children. A node that has
// already left this parent is refused, and NestCrossingRootChildren relies on that. newParent must
// not lie below child, or the links would form a loop.
bool vdContourTreeNode::MoveChild(vdContourTreeNode* child, vdContourTreeNode* newParent)
{
    if (!child || !newParent || child == newParent || child->parent != this)
        return false;
    if (!UnlinkChild(child))
        return false;
    child->AttachTo(newParent);
    return true;
}

int vdContourTreeNode::CountChildren() const
{
    int n = 0;
    for (const vdContourTreeNode* c = firstChild; c; c = c->nextSibling)
        ++n;
    return n;
}

// Rebuilds the list from the array alone. Former children missing from the array drop out of the
// list but keep their own parent and sibling links, so the caller has to reset those. A count of 0
// simply empties the list, and the array may then be null.
void vdContourTreeNode::SetChildOrder(vdContourTreeNode* const* children, int count)
{
    firstChild = nullptr;
    m_lastChild = nullptr;
    for (int i = 0; i < count; ++i)
        children[i]->AttachTo(this);
}

// Returns the cached outline when its tolerance is within 0.001 of the wanted one. The spacing is
// not compared, so a caller that needs another spacing must call FreeOutline first. The node keeps
// ownership, and the pointer lasts until the outline is freed or replaced.
const vdContourOutline* vdContourTreeNode::GetOutline(double tol, double spacing)
{
    if (outline && std::fabs(outline->Tolerance() - tol) < 0.001)
        return outline;
    FreeOutline();
    auto* made = new vdContourOutline(contour, tol, spacing);
    // An empty outline is not cached: the caller gets null, and a later call tries again.
    if (made->IsEmpty()) {
        delete made;
        return nullptr;
    }
    outline = made;
    return outline;
}

void vdContourTreeNode::FreeOutline()
{
    delete outline;
    outline = nullptr;
}

// This single point decides where the whole contour is placed. A closed contour gives its start
// point, an open one the point halfway along its length, and an empty or absent one an invalid
// point that finds no candidates.
gePoint2 vdContourTreeNode::GetTestPoint() const
{
    gePoint2 p;
    p.SetInvalid();
    if (!contour || contour->IsEmpty())
        return p;
    if (contour->IsClosed())
        return contour->StartPoint2D();
    // The carriage starts at the beginning of the first span and travels half the length, so an
    // open contour 80 long is tested at 40.
    vdContourCarriage carriage(0, 0.0);
    carriage.Move(contour, 0.5 * contour->Length());
    return carriage.Position(contour);
}

// Open and absent contours count as 0 and therefore come first when nodes are sorted by rising
// area.
double vdContourTreeNode::GetAbsoluteArea() const
{
    return contour && contour->IsClosed() ? contour->Area() : 0.0;
}

// --- the tree ---------------------------------------------------------------------------------------------

vdContourTree::vdContourTree(vdContourGroup* group, bool ownsGroup, bool a, bool b, double tolerance,
                             utProgressBar* progress)
{
    // The second option is stored as the opposite of b, and the last two stay off.
    const unsigned char options[4] = {static_cast<unsigned char>(a), static_cast<unsigned char>(!b), 0, 0};
    Build(group, ownsGroup, options, tolerance, progress);
}

vdContourTree::vdContourTree(vdContourGroup* group, bool ownsGroup, const unsigned char options[4], double tolerance,
                             utProgressBar* progress)
{
    // Stands in for a null options pointer, which thus means that all options are off.
    static const unsigned char none[4] = {0, 0, 0, 0};
    Build(group, ownsGroup, options ? options : none, tolerance, progress);
}

vdContourTree::~vdContourTree()
{
    Clear();
}

// The nodes go before the contours they point to. A group that is not owned is merely forgotten.
// Everything is reset, so a second call finds nothing to delete.
void vdContourTree::Clear()
{
    m_root.reset();
    m_nodes.reset();
    m_nodeCount = 0;
    if (m_ownsGroup)
        delete m_group;
    m_group = nullptr;
    m_ownsGroup = false;
}

// Ownership passes to the caller, and the tree is empty afterwards. For a group the tree does not
// own, the result is null and the tree stays as it was.
vdContourGroup* vdContourTree::DetachGroup()
{
    if (!m_ownsGroup)
        return nullptr;
    vdContourGroup* group = m_group;
    // Has to precede Clear, which would otherwise delete the group about to be returned.
    m_ownsGroup = false;
    Clear();
    return group;
}

vdContourTreeNode* vdContourTree::GetNode(int i) const
{
    return i >= 0 && i < m_nodeCount ? &m_nodes[size_t(i)] : nullptr;
}

void vdContourTree::Build(vdContourGroup* group, bool ownsGroup, const unsigned char options[4], double tolerance,
                          utProgressBar* progress)
{
    m_group = group;
    m_ownsGroup = ownsGroup;
    m_tolerance = tolerance;
    m_error = false;
    bool ok = false;
    try {
        // The order of the tests matters: PlaceNodes uses the group without checking it again.
        // With a null or empty group no root is made, which is why the other methods test m_root.
        ok = group && !group->IsEmpty() && PlaceNodes(options, progress);
        if (ok && options[NestCrossingOutermost])
            NestCrossingRootChildren();
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    // Outlines serve the placing and nesting only and would otherwise hold memory for the life of
    // the tree.
    FreeAllOutlines();
    if (!ok) {
        m_error = true;
        return;
    }
    // Orienting waits until nesting is finished, because the direction depends on the final depth
    // of each node.
    if (options[OrientByLevel] && !options[SuppressOrienting])
        OrientByLevels();
}

bool vdContourTree::PlaceNodes(const unsigned char options[4], utProgressBar* progress)
{
    m_root = std::make_unique<vdContourTreeNode>();
    m_nodeCount = m_group->Count();
    m_nodes = std::make_unique<vdContourTreeNode[]>(size_t(m_nodeCount));
    int i = 0;
    for (POSITION pos = m_group->GetHeadPosition(); pos; ++i)
        m_nodes[size_t(i)].contour = vdContourGroup::GetNext(pos);

    // Ascending absolute area; open contours count as 0.
    std::vector<std::pair<double, vdContourTreeNode*>> order;
    order.reserve(size_t(m_nodeCount));
    for (i = 0; i < m_nodeCount; ++i)
        order.emplace_back(m_nodes[size_t(i)].GetAbsoluteArea(), &m_nodes[size_t(i)]);
    // The sort is stable, so contours of equal area keep their order in the group and the tree
    // comes out the same each time.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    // Only closed contours can be parents; the index gives, for a point, the closed nodes whose outline can
    // hold it, in search order (the others fail the outline's box test anyway).
    ContainerIndex index;
    for (i = 0; i < m_nodeCount; ++i) {
        const vdContour* c = order[size_t(i)].second->contour;
        if (c && c->IsClosed()) {
            const geBox2 box = SearchBox(c, m_tolerance);
            if (!box.IsInvalid())
                index.Add(i, box);
        }
    }
    index.Finish();

    std::vector<int> candidates;
    // Candidates come later in the order and in rising area, so the first one that holds the point
    // is the tightest. For nested squares of area 4, 100 and 900, the smallest tries 100 before
    // 900 and stops there. Since a parent comes later in the order than its child, no loop can
    // arise, even between contours of equal area.
    for (i = 0; i < m_nodeCount; ++i) {
        // A cancelled run returns false, which Build turns into the error flag.
        if (progress && (!progress->Step() || progress->IsCancelled()))
            return false;
        vdContourTreeNode* node = order[size_t(i)].second;
        vdContourTreeNode* parent = nullptr;
        if (node->contour && (node->contour->IsClosed() || options[PlaceOpenContours])) {
            const gePoint2 p = node->GetTestPoint();
            index.Candidates(p, i, candidates);
            for (int j : candidates) {
                vdContourTreeNode* other = order[size_t(j)].second;
                const vdContourOutline* outline = other->GetOutline(m_tolerance, 0.0);
                if (outline && outline->Contains(p)) {
                    parent = other;
                    break;
                }
            }
        }
        // Nodes without a container go directly below the root, as do open contours when their
        // placing is switched off.
        node->AttachTo(parent ? parent : m_root.get());
    }
    return true;
}

// Puts an outermost contour below a larger one whose outline it crosses. The containment test
// looks at one point only and can leave such pairs side by side.
void vdContourTree::NestCrossingRootChildren()
{
    std::vector<vdContourTreeNode*> children;
    for (vdContourTreeNode* c = m_root->firstChild; c; c = c->nextSibling)
        children.push_back(c);
    if (children.size() < 2)
        return;
    std::stable_sort(children.begin(), children.end(), [](const vdContourTreeNode* a, const vdContourTreeNode* b) {
        return a->GetAbsoluteArea() < b->GetAbsoluteArea();
    });
    m_root->SetChildOrder(children.data(), int(children.size()));
    // Outlines cached while placing were made with spacing 0, and GetOutline would hand them out
    // again despite the new spacing.
    for (vdContourTreeNode* c : children)
        c->FreeOutline();
    // Each contour is compared with the larger ones after it, nearest in area first. If A crosses
    // B and B crosses C, with areas 1, 2 and 3, A goes below B, and then B goes below C and takes
    // A along.
    for (size_t i = 0; i + 1 < children.size(); ++i) {
        vdContourTreeNode* a = children[i];
        if (!a->contour || !a->contour->IsClosed())
            continue;
        const vdContourOutline* oa = a->GetOutline(m_tolerance, OutlineSpacing(a->contour));
        if (!oa)
            continue;
        for (size_t j = i + 1; j < children.size(); ++j) {
            vdContourTreeNode* b = children[j];
            if (!b->contour || !b->contour->IsClosed())
                continue;
            const vdContourOutline* ob = b->GetOutline(m_tolerance, OutlineSpacing(b->contour));
            // Once moved, the root is no longer a's parent and further moves are refused: the first wins.
            if (ob && oa->Crosses(ob))
                m_root->MoveChild(a, b);
        }
    }
}

void vdContourTree::OrientByLevels()
{
    for (const auto& [node, depth] : PreOrder(m_root.get(), 0)) {
        if (!node->contour || depth == 0)
            continue;
        // Odd depths run anticlockwise and even ones clockwise: an outermost contour at depth 1 is
        // anticlockwise, a hole in it at depth 2 clockwise, an island in that hole anticlockwise
        // again.
        const bool wantAnticlockwise = depth % 2 == 1;
        if (node->contour->IsClockwise() == wantAnticlockwise)
            node->contour->Reverse();
    }
}

void vdContourTree::FreeAllOutlines()
{
    // The root is not part of the m_nodes array and needs its own call.
    if (m_root)
        m_root->FreeOutline();
    for (int i = 0; i < m_nodeCount; ++i)
        m_nodes[size_t(i)].FreeOutline();
}

// With childrenFirst, EnterNode is called on the way down and VisitNode after all children are
// done; otherwise both are called together. A visitor that returns false ends the walk at once,
// and EndTraversal is then not called. Sibling and child links are read after VisitNode in places,
// so a visitor should not relink nodes.
bool vdContourTree::Traverse(vdContourTreeVisitor* visitor, bool childrenFirst)
{
    if (!visitor || !visitor->BeginTraversal())
        return false;
    if (m_root) {
        if (childrenFirst) {
            struct Frame
            {
                vdContourTreeNode* node;
                int depth;
                bool entered;
            };
            std::vector<Frame> stack{{m_root.get(), 0, false}};
            while (!stack.empty()) {
                Frame& f = stack.back();
                if (!f.entered) {
                    f.entered = true;
                    if (!visitor->EnterNode(f.node, f.depth))
                        return false;
                    if (f.node->firstChild) {
                        // The new frame is built before the push, since push_back may move the
                        // stack's storage and leave f dangling.
                        const Frame child{f.node->firstChild, f.depth + 1, false};
                        stack.push_back(child);
                    }
                    continue;
                }
                // Copied because pop_back destroys the frame, while its node and depth are still
                // needed.
                const Frame done = f;
                stack.pop_back();
                if (!visitor->VisitNode(done.node, done.depth))
                    return false;
                if (done.node->nextSibling)
                    stack.push_back({done.node->nextSibling, done.depth, false});
            }
        } else {
            std::vector<std::pair<vdContourTreeNode*, int>> stack{{m_root.get(), 0}};
            while (!stack.empty()) {
                const auto [n, d] = stack.back();
                stack.pop_back();
                if (!visitor->EnterNode(n, d) || !visitor->VisitNode(n, d))
                    return false;
                // The later siblings (with their subtrees) come before the children.
                if (n->firstChild)
                    stack.emplace_back(n->firstChild, d + 1);
                // Pushed last and so popped first. For children A and B with one child each, A1
                // and B1, the order is A, B, B1, A1.
                if (n->nextSibling)
                    stack.emplace_back(n->nextSibling, d);
            }
        }
    }
    return visitor->EndTraversal();
}

int vdContourTree::GetNumberOfOutermostContours() const
{
    return m_root ? m_root->CountChildren() : 0;
}

// Makes one group for each node at an odd level, holding its contour and those of its direct
// children, that is, an outer contour with its holes. A contour at level 3 lies inside a hole and
// starts a group of its own. The result is null when there is no root, when nothing was collected
// or when the nesting is too deep.
vdContourGroupList* vdContourTree::CreateContourGroupList()
{
    if (!m_root)
        return nullptr;
    auto list = std::make_unique<vdContourGroupList>(true);
    for (const auto& [node, level] : PreOrder(m_root.get(), 0)) {
        if (level > kMaxNestingLevel) {
            utPlainMessageBox(QStringLiteral("Maximum level of vector nesting exceeded - check vectors for overlaps"));
            return nullptr;
        }
        // The root has level 0 and is skipped here along with the holes, which their parents add.
        const bool outerLevel = level % 2 == 1;
        if (!outerLevel)
            continue;
        auto group = std::make_unique<vdContourGroup>(false);
        // Adding an empty contour would delete it: it stays out (and so in the tree's group only).
        if (node->contour && !node->contour->IsEmpty())
            group->AddTail(node->contour);
        for (vdContourTreeNode* c = node->firstChild; c; c = c->nextSibling)
            if (c->contour && !c->contour->IsEmpty())
                group->AddTail(c->contour);
        if (!group->IsEmpty())
            list->AddTail(group.release());
    }
    if (list->IsEmpty())
        return nullptr;
    return list.release();
}

bool vdContourTree::SortChildren(bool deepestFirst)
{
    if (!m_root)
        return false;
    const auto nodes = PreOrder(m_root.get(), 0);
    if (deepestFirst) {
        // Children come after their parent in the pre-order: backwards, every child is done before its parent.
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            vdContourTreeNode* n = it->first;
            // A leaf gets height 0 and a parent one more than its tallest child, so a chain of
            // three nodes has heights 2, 1 and 0 from the top.
            int h = 0;
            for (const vdContourTreeNode* c = n->firstChild; c; c = c->nextSibling)
                h = std::max(h, c->height + 1);
            n->height = h;
        }
    }
    std::vector<vdContourTreeNode*> children;
    for (const auto& entry : nodes) {
        vdContourTreeNode* n = entry.first;
        children.clear();
        for (vdContourTreeNode* c = n->firstChild; c; c = c->nextSibling)
            children.push_back(c);
        if (children.size() < 2)
            continue;
        if (deepestFirst)
            std::stable_sort(
                children.begin(), children.end(),
                [](const vdContourTreeNode* a, const vdContourTreeNode* b) { return a->height > b->height; });
        else
            std::stable_sort(
                children.begin(), children.end(),
                [](const vdContourTreeNode* a, const vdContourTreeNode* b) { return a->height < b->height; });
        // Only the links change; the snapshot being walked still holds every node once.
        n->SetChildOrder(children.data(), int(children.size()));
    }
    return true;
}

// Merges childless nodes into their parents, working from the bottom up, then refills the group
// with the contours that remain. It needs an owned group, because contours are used up on the way.
bool vdContourTree::ConnectIslands(double tol, bool searchAllStarts)
{
    if (!m_ownsGroup || !m_group || !m_root)
        return false;
    for (vdContourTreeNode* top = m_root->firstChild; top; top = top->nextSibling) {
        // Children before their parent: the pre-order backwards.
        const auto nodes = PreOrder(top, 1);
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            vdContourTreeNode* n = it->first;
            vdContourTreeNode* p = n->parent;
            // The outermost node itself is not merged, so the walk over its siblings stays intact.
            // A node that still has children is left alone, since merging it would cut them off.
            if (n == top || !p || n->firstChild || !n->contour || !p->contour)
                continue;
            // Only contours running in the same direction as their parent are connected.
            if (n->contour->IsClockwise() != p->contour->IsClockwise())
                continue;
            if (!p->contour->ConnectTo(n->contour, tol, searchAllStarts))
                continue;
            n->contour = nullptr; // consumed by the parent
            // Unlinking can leave the parent childless, and it may then be merged in its turn: in
            // a chain top, A, B, first B goes into A and then A into top.
            p->UnlinkChild(n);
        }
    }
    // BeginTraversal insists on an empty group. Until the traversal adds them back, the surviving
    // contours are reachable through the nodes only.
    while (!m_group->IsEmpty())
        m_group->RemoveHead();
    Traverse(this, true);
    return true;
}

bool vdContourTree::BeginTraversal()
{
    // Refusing a group that still has contours prevents the same contour from being added twice.
    return m_ownsGroup && m_group && m_group->IsEmpty();
}

bool vdContourTree::VisitNode(vdContourTreeNode* node, int)
{
    // Nodes whose contour was consumed carry null and add nothing.
    if (node->contour)
        m_group->AddTail(node->contour);
    return true;
}

bool vdContourTree::IsOutermostContour(const vdContour* contour) const
{
    if (!m_root || !contour)
        return false;
    // Compares pointers, so a copy of an outermost contour does not count as one.
    for (const vdContourTreeNode* c = m_root->firstChild; c; c = c->nextSibling)
        if (c->contour == contour)
            return true;
    return false;
}

bool vdContourTree::KeepOutermostContours()
{
    if (!m_root || !m_root->firstChild)
        return false;
    // The lower nodes are gathered before any link is cut, as they could not be reached
    // afterwards.
    std::vector<vdContourTreeNode*> below;
    for (vdContourTreeNode* top = m_root->firstChild; top; top = top->nextSibling) {
        for (const auto& entry : PreOrder(top, 1))
            if (entry.first != top)
                below.push_back(entry.first);
        top->SetChildOrder(nullptr, 0);
    }
    for (vdContourTreeNode* n : below) {
        n->parent = nullptr;
        n->nextSibling = nullptr;
        n->SetChildOrder(nullptr, 0);
    }
    if (m_group) {
        for (POSITION pos = m_group->GetHeadPosition(); pos;) {
            // GetNext moves pos on before the entry is removed, so the loop continues from a
            // position that still exists.
            const POSITION at = pos;
            vdContour* c = vdContourGroup::GetNext(pos);
            if (IsOutermostContour(c))
                continue;
            m_group->RemoveAt(at);
            // A group that does not own its contours hands them back to their owner untouched.
            if (m_group->OwnsContours())
                delete c;
        }
    }
    // The nodes remain in the tree's array although nothing links to them any more. Their contours
    // may have been deleted above, so the pointers must not survive.
    for (vdContourTreeNode* n : below)
        n->contour = nullptr;
    return true;
}

// Copies the contours just below the root into a new group that the caller must delete; the tree
// is unchanged. If one copy fails, the whole result is dropped and null is returned.
vdContourGroup* vdContourTree::CloneOutermostContours() const
{
    if (!m_root || !m_root->firstChild)
        return nullptr;
    auto group = std::make_unique<vdContourGroup>(true);
    for (const vdContourTreeNode* c = m_root->firstChild; c; c = c->nextSibling) {
        if (!c->contour)
            continue;
        vdContour* copy = c->contour->Clone();
        if (!copy)
            return nullptr;
        group->AddTail(copy);
    }
    if (group->IsEmpty())
        return nullptr;
    return group.release();
}

// Replaces an outermost contour by a rectangle when direct children cross it. The rectangle covers
// the contour and the crossing children: a box from (0, 0) to (10, 10) and a child from (8, 2) to
// (14, 5) give (0, 0) to (14, 10). Children that do not cross have no influence.
bool vdContourTree::BoxCrossingIslands()
{
    if (!m_root || !m_root->firstChild)
        return false;
    for (vdContourTreeNode* r = m_root->firstChild; r; r = r->nextSibling) {
        if (!r->firstChild || !r->contour)
            continue;
        const vdContourOutline* outer = r->GetOutline(m_tolerance, OutlineSpacing(r->contour));
        geBox2 box = r->contour->BoundingBox2D();
        bool crossed = false;
        for (vdContourTreeNode* c = r->firstChild; c; c = c->nextSibling) {
            if (!c->contour)
                continue;
            const vdContourOutline* inner = c->GetOutline(m_tolerance, OutlineSpacing(c->contour));
            if (outer && inner && outer->Crosses(inner)) {
                box.Merge(c->contour->BoundingBox2D());
                crossed = true;
            }
            c->FreeOutline();
        }
        // Freed before the contour is rewritten, since the outline describes the old shape.
        r->FreeOutline();
        if (!crossed || box.IsInvalid())
            continue;
        vdContour* k = r->contour;
        // The same contour object is refilled, so the node and the group keep pointing to it. The
        // last LineTo returns to the first corner and completes the rectangle.
        k->DeleteAllSpans();
        k->AppendPoint(box.MinX(), box.MinY());
        k->LineTo(box.MaxX(), box.MinY());
        k->LineTo(box.MaxX(), box.MaxY());
        k->LineTo(box.MinX(), box.MaxY());
        k->LineTo(box.MinX(), box.MinY());
    }
    return true;
}

// --- linking derived contours --------------------------------------------------------------------------------

vdContourTreeLinker::vdContourTreeLinker(bool outward, int derivedTag, bool reorderStart)
    : m_derivedTag(derivedTag), m_outward(outward), m_reorderStart(reorderStart)
{
}

// Finds the source of each contour that carries the derived tag and gives the derived one the
// source's UUID. Contours with another tag, and the root at depth 0, are passed over.
bool vdContourTreeLinker::EnterNode(vdContourTreeNode* node, int depth)
{
    if (depth < 1 || !node || !node->contour || node->contour->GetTag() != m_derivedTag)
        return true;
    vdContour* derived = node->contour;
    auto firstChildNotDerived = [this](const vdContourTreeNode* n) -> vdContour* {
        for (const vdContourTreeNode* c = n->firstChild; c; c = c->nextSibling)
            if (c->contour && c->contour->GetTag() != m_derivedTag)
                return c->contour;
        return nullptr;
    };
    vdContour* source = nullptr;
    const bool anticlockwise = derived->IsAntiClockwise();
    // An anticlockwise contour when linking outward, or one that is not anticlockwise when linking
    // inward, encloses its source and so looks among its children. In the other two cases the
    // source is sought around it.
    if ((anticlockwise && m_outward) || (!anticlockwise && !m_outward)) {
        source = firstChildNotDerived(node);
    } else if (node->parent && node->parent->contour) {
        source = node->parent->contour;
        // A parent that is itself derived cannot be the source, so the first child of that parent
        // without the tag is taken, a sibling of this node.
        if (source->GetTag() == m_derivedTag)
            source = firstChildNotDerived(node->parent);
    }
    if (!source) {
        // The failure is only noted; returning true lets the traversal link the remaining
        // contours.
        m_failed = true;
        return true;
    }
    derived->SetUUID(source->GetUUID());
    if (m_reorderStart)
        derived->ReorderStartPoint(source->StartPoint2D());
    ++m_linkedCount;
    return true;
}
