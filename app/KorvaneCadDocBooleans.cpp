// Weld, subtract, intersect and difference of the selected vectors: the objects are flattened into polygons,
// combined by the polygon clipper (inside by parity), and the result polygons become new vectors on which the
// arcs and curves of the sources are put back wherever the result follows them. One undo step per command.

#include "app/KorvaneCadDoc.h"

#include "drawing/txtBlock.h"
#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadObjectList.h"
#include "geometry/gpcHeap.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpanEndIndex.h"
#include "platform/gpc/gpc.h"
#include "util/utMessageBox.h"

#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kTooFewString = 109;
constexpr int kEmptyResultString = 110;
constexpr int kConvertTextString = 383;
constexpr int kWeldString = 310;
// Undo texts of the kinds 0 to 3, and the clipper operation of each kind but weld.
constexpr int kUndoStrings[] = {310, 311, 312, 313};
constexpr gpc_op kOperations[] = {GPC_UNION, GPC_DIFF, GPC_INT, GPC_XOR};

// The private heap of one command: (1000000, 0, 40, 1000).
constexpr size_t kHeapInitialSize = 1000000;
constexpr int kHeapBlockSize = 40;
constexpr int kHeapBlocksPerChunk = 1000;

struct PolygonFree
{
    void operator()(gpc_polygon* p) const
    {
        if (p) {
            gpc_free_polygon(p);
            delete p;
        }
    }
};
using Polygon = std::unique_ptr<gpc_polygon, PolygonFree>;

// The vertex list of one flattened vector, from the command's heap; released with the object.
class VertexList
{
public:
    explicit VertexList(size_t count)
    {
        m_vertices = static_cast<gpc_vertex*>(gpcHeap::Malloc(count * sizeof(gpc_vertex)));
        if (!m_vertices)
            throw std::bad_alloc();
    }
    ~VertexList() { gpcHeap::Free(m_vertices); }
    VertexList(const VertexList&) = delete;
    VertexList& operator=(const VertexList&) = delete;
    gpc_vertex* Data() { return m_vertices; }

private:
    gpc_vertex* m_vertices = nullptr;
};

// Appends the object's polygons (a group's members in order); false for an object that is no vector or group.
bool AddObjectPolygons(gpc_polygon* polygon, vcCadObject* obj, double tolerance, bool* outOfMemory)
{
    if (auto* group = fwDynamicCast<vcCadObjectGroup>(obj)) {
        for (vcCadObject* member : group->GetChildren())
            if (!AddObjectPolygons(polygon, member, tolerance, outOfMemory))
                return false;
        return true;
    }
    auto* vector = fwDynamicCast<vcCadContour>(obj);
    if (!vector)
        return false;
    std::vector<gePoint2> points;
    int n = vector->Polygonize(points, tolerance);
    // The clipper closes its contours itself: a closing point on the start is left out.
    if (n > 1 && points[0].x == points[size_t(n) - 1].x && points[0].y == points[size_t(n) - 1].y)
        --n;
    if (n <= 0)
        return true;
    try {
        VertexList vertices{size_t(n)};
        for (int i = 0; i < n; ++i)
            vertices.Data()[i] = gpc_vertex{points[size_t(i)].x, points[size_t(i)].y};
        const gpc_vertex_list list{n, vertices.Data()};
        if (!gpc_add_contour(polygon, &list, 0)) {
            *outOfMemory = true;
            return false;
        }
    } catch (const std::exception&) {
        *outOfMemory = true;
        return false;
    }
    return true;
}

// The polygon of the objects in list order: every vector's flattening as an outer contour, groups entered.
// Null for no objects, for any object that cannot be flattened (text, bitmap, preview), and after message 101
// when memory runs out.
Polygon PolygonFromObjects(const std::vector<vcCadObject*>& objects, double tolerance)
{
    if (objects.empty())
        return nullptr;
    Polygon polygon(new (std::nothrow) gpc_polygon{0, nullptr, nullptr});
    if (!polygon) {
        utMessageBoxId(KorvaneCadDoc::kOutOfMemoryString, MB_USERICON);
        return nullptr;
    }
    bool outOfMemory = false;
    for (vcCadObject* obj : objects) {
        if (!AddObjectPolygons(polygon.get(), obj, tolerance, &outOfMemory)) {
            if (outOfMemory)
                utMessageBoxId(KorvaneCadDoc::kOutOfMemoryString, MB_USERICON);
            return nullptr;
        }
    }
    return polygon;
}

// One vector per polygon contour: lines through its vertices, closed on the first, the source spans put back
// where the index finds them within fitTolerance. False when a contour cannot be made or nothing came out.
bool ContoursFromPolygon(const gpc_polygon& polygon, vcCadObjectList& out, double closeTolerance, vdSpanEndIndex* index,
                         double fitTolerance)
{
    for (int i = 0; i < polygon.num_contours; ++i) {
        const gpc_vertex_list& list = polygon.contour[i];
        auto contour = std::make_unique<vdContour>(-1, closeTolerance);
        for (int k = 0; k < list.num_vertices; ++k) {
            const gpc_vertex& a = list.vertex[k];
            const gpc_vertex& b = list.vertex[(k + 1) % list.num_vertices];
            if (!contour->AppendLine(gePoint3(a.x, a.y, 0.0), gePoint3(b.x, b.y, 0.0), NormalLine))
                return false;
        }
        if (contour->IsEmpty())
            continue;
        if (index)
            if (vdContour* restored = index->RestoreSourceSpans(contour.get(), fitTolerance))
                contour.reset(restored);
        auto* vector = new (std::nothrow) vcCadContour(contour.get());
        if (!vector)
            return false;
        contour.release();
        out.AddTail(vector);
    }
    return !out.IsEmpty();
}

} // namespace

bool KorvaneCadDoc::BooleanOnSelection(int kind, bool keepLast)
{
    if (kind < 0 || kind > 3)
        return false;
    vcCadView* view = GetCadView();
    vcCadLayer* layer = m_layers.PeekActiveLayer();
    if (!view || !layer)
        return false;
    layer->SetVisible(true);
    if (m_selection.GetCount() < 2) {
        utMessageBoxId(kTooFewString, MB_USERICON);
        return false;
    }
    if (SelectionHasKindOf(txtBlock::ThisClass())) {
        // Text takes part only as curves: the conversion is offered, the boolean waits for the next time.
        if (utMessageBoxId(kConvertTextString, MB_YESNO | MB_USERICON) == IDYES) {
            ConvertSelectedTextToCurves();
            ClearSelection();
            RedrawView(true);
        }
        return false;
    }
    const double tolerance = 10.0 * GetUnitsTolerance();
    gpcHeap heap(kHeapInitialSize, 0, kHeapBlockSize, kHeapBlocksPerChunk);
    if (kind == 0)
        return WeldSelection(view, tolerance);

    std::vector<vcCadObject*> first;
    for (POSITION pos = m_selection.GetHeadPosition(); pos;)
        first.push_back(vcCadObjectList::GetNext(pos));
    vcCadObject* second = first.back();
    first.pop_back();
    Polygon a = PolygonFromObjects(first, tolerance);
    Polygon b = a ? PolygonFromObjects({second}, tolerance) : nullptr;
    if (!a || !b)
        return false;
    Polygon result(new (std::nothrow) gpc_polygon{0, nullptr, nullptr});
    if (!result || !gpc_polygon_clip(kOperations[kind], a.get(), b.get(), result.get()))
        return false;
    const bool keepSecond = kind == 1 && keepLast;
    a.reset();
    b.reset();
    if (result->num_contours == 0) {
        utMessageBoxId(kEmptyResultString, MB_USERICON);
        return false;
    }
    vdSpanEndIndex index(GetSelectedContours(nullptr), true);
    if (keepSecond)
        m_selection.Remove(second, false);
    const int text = kUndoStrings[kind];
    AddUndoState(new umBatchUndoRedoState(text, true));
    geBox2 deleted;
    DeleteSelection(deleted);
    vcCadObjectList made(true);
    ContoursFromPolygon(*result, made, tolerance / 10.0, &index, tolerance);
    AddUndoState(new umVectorCreateState(text, &made));
    result.reset();
    AddMadeVectors(made, layer);
    AddUndoState(new umBatchUndoRedoState(text, false));
    return true;
}

bool KorvaneCadDoc::WeldSelection(vcCadView* view, double tolerance)
{
    vcCadLayer* layer = m_layers.PeekActiveLayer();
    if (layer)
        layer->SetVisible(true);
    if (!view || !layer || m_selection.GetCount() < 2)
        return false;
    vdSpanEndIndex index(GetSelectedContours(nullptr), true);
    std::vector<vcCadObject*> objects;
    for (POSITION pos = m_selection.GetTailPosition(); pos;)
        objects.push_back(vcCadObjectList::GetPrev(pos));
    Polygon running = PolygonFromObjects({objects[0]}, tolerance);
    if (!running)
        return false;
    for (size_t i = 1; i < objects.size(); ++i) {
        Polygon next = PolygonFromObjects({objects[i]}, tolerance);
        if (!next)
            return false;
        Polygon joined(new (std::nothrow) gpc_polygon{0, nullptr, nullptr});
        if (!joined || !gpc_polygon_clip(GPC_UNION, running.get(), next.get(), joined.get()))
            return false;
        if (joined->num_contours == 0) {
            utMessageBoxId(kEmptyResultString, MB_USERICON);
            return false;
        }
        running = std::move(joined);
    }
    AddUndoState(new umBatchUndoRedoState(kWeldString, true));
    geBox2 deleted;
    DeleteSelection(deleted);
    vcCadObjectList made(true);
    ContoursFromPolygon(*running, made, tolerance / 10.0, &index, tolerance);
    AddUndoState(new umVectorCreateState(kWeldString, &made));
    running.reset();
    AddMadeVectors(made, layer);
    AddUndoState(new umBatchUndoRedoState(kWeldString, false));
    return true;
}

void KorvaneCadDoc::AddMadeVectors(vcCadObjectList& made, vcCadLayer* layer)
{
    made.SetOwning(false);
    while (!made.IsEmpty()) {
        vcCadObject* obj = made.RemoveHead();
        layer->AddObject(obj, true);
        m_selection.Add(obj, true, true);
    }
    m_selection.GroupSelectionFinished();
    // The view paints its frame whole, the old vectors' place and the new ones' alike.
    RedrawView(true);
}
