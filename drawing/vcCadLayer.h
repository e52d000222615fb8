#pragma once
// One layer of the drawing: its objects in drawing order (first drawn first), its name, colour, visibility, lock
// and snapping switches, and two flags for special layers: the bitmap layer that receives imported images and
// system layers of the program such as the toolpath-preview layer.
//
// Component previews always stand before every other object of a layer, so they are drawn under everything.

#include "drawing/vcCadObjectList.h"
#include "geometry/geBox2.h"
#include "platform/fw/fwGuid.h"
#include "platform/fw/fwObject.h"
#include "util/utColour.h"

#include <QString>

class vcCadLayerManager;
class vcCadObject;
class vcCadView;
struct vCursorHitQuery;

class vcCadLayer : public fwObject
{
    FW_DECLARE_SERIAL(vcCadLayer)

public:
    static constexpr int32_t kVersion = 4;

    // A new UUID, no name, colour 0, visible, unlocked, snappable, neither bitmap nor system layer.
    vcCadLayer();
    explicit vcCadLayer(const QString& name);
    // Deletes its objects.
    ~vcCadLayer() override;
    vcCadLayer(const vcCadLayer&) = delete;
    vcCadLayer& operator=(const vcCadLayer&) = delete;

    // Version 4: version, id, name, colour, reserved, locked, snappable, object count, the objects as references,
    // visible (2), bitmap layer (3), system layer (4). Each object read is added to this layer.
    void Serialize(fwArchive& ar) override;

    // With stampSheet and a manager, the object's sheet becomes the manager's active sheet; a component preview
    // goes after the other previews, anything else is appended; the object gets this layer's id. False for null.
    bool AddObject(vcCadObject* obj, bool stampSheet);
    // An ordinary object: appended (atEnd) or put directly after the last preview; a preview: after the last
    // preview (atEnd) or before the first (at the head without previews). Sets the layer id. False for null.
    bool InsertObject(vcCadObject* obj, bool atEnd);
    // Takes the object off the layer (not deleted); null when it is not here.
    vcCadObject* RemoveObject(vcCadObject* obj);
    // The position of the top-level object of that id, or null.
    POSITION Find(const UUID& id) const;
    // Takes the object at the position off the layer; null for a null position.
    vcCadObject* RemoveAt(POSITION pos);
    // The top-level object of that id, else the first object holding it (FindObject).
    vcCadObject* FindNestedObject(const UUID& id) const;
    // Moves every object, in order, to the target layer (sheets stamped from the target's manager); this layer
    // ends empty. False for a null target.
    bool MoveAllObjectsTo(vcCadLayer* target);
    // The same for the object of that id; false when it is not here or the target is null.
    bool MoveObjectTo(const UUID& id, vcCadLayer* target);
    // Takes the object out and inserts it again at the start of its part of the order (toBack) or at its end.
    bool ReinsertObject(vcCadObject* obj, bool toBack);
    void DeleteAllObjects();
    // From the last object back: the first visible object on the active sheet that is hit.
    bool HitTest(vCursorHitQuery* query);
    // Merges the boxes of the objects on the active sheet (only visible ones when asked).
    void ExtendBoundingBox(geBox2& box, bool visibleOnly);
    // Nothing while hidden. The objects on the active sheet that are shown: bitmaps in the normal pass only;
    // others in the normal pass while unselected, in the selected pass while selected.
    void Draw(vcCadView* view, bool selectedPass);
    // Tells the manager's monitors LayerChanged; nothing without a manager.
    void NotifyChanged();

    vcCadLayerManager* GetManager() const { return m_manager; }
    void SetManager(vcCadLayerManager* manager) { m_manager = manager; }
    const UUID& GetId() const { return m_id; }
    void SetId(const UUID& id) { m_id = id; }
    const QString& GetName() const { return m_name; }
    // An empty text is ignored.
    void SetName(const QString& name);
    COLORREF GetColour() const { return m_colour; }
    // Stores the packed colour, NotifyChanged.
    vcCadLayer* SetColour(COLORREF colour);
    // Each component clamped to 0..1, times 255, truncated; then as above.
    vcCadLayer* SetColour(double r, double g, double b);
    int32_t GetReserved() const { return m_reserved; }
    void SetReserved(int32_t value) { m_reserved = value; }
    bool IsVisible() const { return m_visible; }
    // Stores the flag, NotifyChanged.
    vcCadLayer* SetVisible(bool visible);
    bool IsLocked() const { return m_locked; }
    // Stores the flag, NotifyChanged.
    vcCadLayer* SetLocked(bool locked);
    bool IsSnappable() const { return m_snappable; }
    void SetSnappable(bool snappable) { m_snappable = snappable; }
    bool IsBitmapLayer() const { return m_bitmapLayer; }
    void SetBitmapLayer(bool on) { m_bitmapLayer = on; }
    bool IsSystemLayer() const { return m_systemLayer; }
    void SetSystemLayer(bool on) { m_systemLayer = on; }
    // Visible and neither a bitmap nor a system layer: what the automatic choice of the active layer takes.
    bool IsOrdinaryVisible() const { return m_visible && !m_bitmapLayer && !m_systemLayer; }

    vcCadObjectList& GetObjects() { return m_objects; }
    const vcCadObjectList& GetObjects() const { return m_objects; }
    int GetCount() const { return m_objects.GetCount(); }
    bool IsEmpty() const { return m_objects.IsEmpty(); }

private:
    int ActiveSheet() const;
    // Adds an object taken by this layer (sheet stamped when asked and possible).
    void Take(vcCadObject* obj, bool stampSheet);

    vcCadLayerManager* m_manager = nullptr;
    UUID m_id{};
    QString m_name;
    vcCadObjectList m_objects{true};
    COLORREF m_colour = 0;
    int32_t m_reserved = 0;
    bool m_visible = true;
    bool m_locked = false;
    bool m_snappable = true;
    bool m_bitmapLayer = false;
    bool m_systemLayer = false;
};
