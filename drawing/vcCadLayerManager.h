#pragma once
// The layers of a document in order, the active layer that new objects go to, the layer monitors and the nesting
// sheets. Its archive is the drawing part of the job file.
//
// The automatic choices of the active layer (AddLayer, RemoveLayer, SetActiveLayer(null), EnsureActiveLayer) take
// a visible layer that is neither a bitmap nor a system layer whenever one exists; only an explicit
// SetActiveLayer with a layer makes another kind active.

#include "drawing/vcCadSheetManager.h"
#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"
#include "geometry/vdPtrList.h"
#include "platform/fw/fwGuid.h"
#include "platform/fw/fwObject.h"

#include <QString>

#include <vector>

class vcCadLayer;
class vcCadLayerMonitor;
class vcCadObject;
class vcCadObjectList;
class vcCadView;
struct vCursorHitQuery;

class vcCadLayerManager : public fwObject
{
    FW_DECLARE_SERIAL(vcCadLayerManager)

public:
    static constexpr int32_t kVersion = 2;
    // The fixed id of the toolpath-preview layer, {85667243-1302-4A85-B3AC-C7BF39B332EC}.
    static const UUID kToolpathPreviewLayerId;
    // The string-table numbers of the names and labels the manager makes.
    static constexpr unsigned kFirstLayerNameString = 318;   // "Camada 1"
    static constexpr unsigned kBitmapLayerNameString = 422;  // "Camada da Imagem"
    static constexpr unsigned kPreviewLayerNameString = 513; // "Previsão de percursos"
    static constexpr unsigned kSheetLabelString = 681;       // "Folha %d"
    static constexpr unsigned kDefaultSheetLabelString = 682;

    vcCadLayerManager();
    // Detaches every monitor, then deletes the layers and their objects.
    ~vcCadLayerManager() override;
    vcCadLayerManager(const vcCadLayerManager&) = delete;
    vcCadLayerManager& operator=(const vcCadLayerManager&) = delete;

    // Version 2: version, layer count, the layers as references, the sheet manager's block (2). Reading adds
    // every layer with AddLayer at -1; the active sheet is not stored.
    void Serialize(fwArchive& ar) override;

    // --- layers ------------------------------------------------------------------------------------------------

    // False for null and a layer already here. Position below 0: bitmap and system layers to the head, others
    // appended; position p: after the first min(p, count) layers. LayerAdded, LayersChanged; a visible ordinary
    // layer then becomes active (ActiveLayerChanged).
    bool AddLayer(vcCadLayer* layer, int position);
    // Unlinks the layer (its objects stay on it; it is not deleted); the active layer is chosen again when it was
    // this one; LayerRemoved, LayersChanged. Null when it is not here.
    vcCadLayer* RemoveLayer(vcCadLayer* layer);
    // Deletes every layer with its objects and clears the active layer, telling nobody.
    void DeleteAllLayers();
    // The active layer, after EnsureActiveLayer when there is none.
    vcCadLayer* GetActiveLayer();
    // The active layer as it stands (null when none), without making one.
    vcCadLayer* PeekActiveLayer() const { return m_activeLayer; }
    // A layer becomes active whatever its kind; null picks the first layer, or the first visible ordinary one
    // when the first is not; ActiveLayerChanged. True.
    bool SetActiveLayer(vcCadLayer* layer);
    // The first visible ordinary layer; else the first hidden ordinary layer shown (LayerChanged); else a new
    // "Camada 1" added at -1.
    void EnsureActiveLayer();

    vcCadLayer* GetLayerWithId(const UUID& id) const;
    // Exact, case-sensitive; null for an empty text.
    vcCadLayer* FindLayerWithName(const QString& name) const;
    // The layer of that name, else a new one of that name added at -1 (the scripts' form).
    vcCadLayer* GetLayerWithName(const QString& name);
    // The 0-based position of the layer of that id, or -1.
    int GetLayerIndex(const UUID& id) const;
    // The n-th layer counting only non-system layers, or null.
    vcCadLayer* GetLayerAt(int n) const;
    int GetLayerCount() const { return int(m_layers.GetCount()); }
    POSITION GetHeadPosition() const { return m_layers.GetHeadPosition(); }
    static vcCadLayer* GetNext(POSITION& pos) { return vdPtrList<vcCadLayer>::GetNext(pos); }
    static vcCadLayer* GetPrev(POSITION& pos) { return vdPtrList<vcCadLayer>::GetPrev(pos); }
    POSITION GetTailPosition() const { return m_layers.GetTailPosition(); }

    // The first bitmap layer, else a new "Camada da Imagem" added at -1.
    vcCadLayer* GetBitmapLayer();
    // The layer of the fixed preview id, else (when asked to create) a new system layer with that id.
    vcCadLayer* GetToolpathPreviewLayer(bool create);

    // --- objects across the layers ------------------------------------------------------------------------------

    vcCadObject* FindObjectWithId(const UUID& id) const;
    vcCadObject* FindNestedObject(const UUID& id) const;
    // -1 never matches.
    vcCadObject* FindObjectWithNumericId(int id) const;
    // Takes the object off the layer its layer id names; false when it is not there.
    bool RemoveObject(vcCadObject* obj);
    vcCadObject* RemoveObjectWithId(const UUID& id);
    // Top-level objects of all layers.
    int GetObjectCount() const;
    void GetBoundingBox(geBox2& box, bool visibleOnly) const;
    // Layers from the last to the first that are visible, unlocked and not the bitmap layer; the bitmap layer
    // nearest the head is tested after all others.
    bool HitTest(vCursorHitQuery* query);
    // Moves the objects of the list, from its head, to their own layer (toOwnLayers, when it exists), to the
    // bitmap layer (bitmaps that are not previews) or to the active layer; sheets stamped unless keepSheets.
    // False for a null or empty list or when no active layer can be made.
    bool AddObjects(vcCadObjectList* list, bool toOwnLayers, bool keepSheets);
    // A new owning list of the objects taken off their layers, in the order of the ids; null for none found.
    vcCadObjectList* CreateObjectListWithIds(const std::vector<UUID>& ids);
    // A new non-owning list of the objects left in place; null for none found.
    vcCadObjectList* GetObjectListWithIds(const std::vector<UUID>& ids) const;

    // --- sheets --------------------------------------------------------------------------------------------------

    // Deletes the sheet objects first when asked and more than one sheet exists; lays out count sheets on the
    // box (an invalid box keeps origin and size) with ratio 0; LayersChanged. False for a count of 0.
    bool SetupSheets(int count, const geBox2& box, bool deleteOld);
    // Objects off sheet 0 leave their layers for the list (AddTail), or are deleted without one; one sheet
    // remains, sheet 0 becomes active; LayersChanged. True.
    bool DeleteSheetObjects(vcCadObjectList* list);
    // True at once for the active index; false when not below the count; else LayersChanged.
    bool SetActiveSheet(int index);
    int GetActiveSheet() const { return m_activeSheet; }
    bool HasObjectsOnSheets() const;
    void SetSheetArea(const gePoint2& origin, double width, double height);
    void GetSheetsBoundingBox(geBox2& box) const;
    int SheetAt(const gePoint2& p, bool includeDefault) const;
    // The sheet outlines, labels and the objects of the other sheets (the format holds one %d).
    void DrawSheets(vcCadView* view, const QString& format, const QString& defaultLabel);
    vcCadSheetManager& GetSheetManager() { return m_sheets; }
    const vcCadSheetManager& GetSheetManager() const { return m_sheets; }

    // --- monitors ------------------------------------------------------------------------------------------------

    // Appends (registration is done by the monitor's constructor).
    void AddMonitor(vcCadLayerMonitor* monitor);
    void RemoveMonitor(vcCadLayerMonitor* monitor);
    int GetMonitorCount() const { return int(m_monitors.GetCount()); }
    void NotifyLayerAdded(vcCadLayer* layer);
    void NotifyLayerRemoved(vcCadLayer* layer);
    void NotifyLayerChanged(vcCadLayer* layer);
    void NotifyActiveLayerChanged(vcCadLayer* layer);
    void NotifyLayersChanged();

private:
    template <class Fn> void TellMonitors(Fn fn);
    vcCadLayer* FirstOrdinaryVisible() const;

    vdPtrList<vcCadLayer> m_layers;
    vcCadLayer* m_activeLayer = nullptr;
    vdPtrList<vcCadLayerMonitor> m_monitors;
    int32_t m_activeSheet = 0;
    vcCadSheetManager m_sheets{true};
};
