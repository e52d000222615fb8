#pragma once
// The base of every object of the 2D drawing: contours, polylines, groups, markers, component previews, bitmaps,
// toolpath previews and outlines, text blocks.
//
// Every object has a UUID that names it everywhere (selection snapshots, undo states, toolpaths' source vectors,
// component links), the UUID of the layer that holds it, the nesting sheet it lies on, a cached bounding box, a
// colour, display and state flags, a modification count, the numeric id of the older file format and an optional
// parameter list. Its archive block comes first in the record of every drawing object.
//
// An object belongs to one owner at a time: a layer's list, a group's children, an owning vcCadObjectList or the
// code that made it.
//
// Subclasses: derive, declare FW_DECLARE_SERIAL(cls) and FW_IMPLEMENT_SERIAL(cls, base, 1), and in Serialize call
// the base's Serialize first, then write or read their own block (version first, "cls::Serialize - wrong
// version" for a version above their own).

#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"
#include "geometry/gePoint2.h"
#include "platform/fw/fwGuid.h"
#include "platform/fw/fwObject.h"
#include "util/utColour.h"
#include "util/utParameter.h"

#include <QString>

#include <cstdint>

class vcCadLayer;
class vcCadView;
class vcHandleList;
class vdContour;
class vdContourGroup;
class utParameterList;
struct vCursorHitQuery;
struct vdSnapPoint;

class vcCadObject : public fwObject
{
    FW_DECLARE_SERIAL(vcCadObject)

public:
    // State flags.
    static constexpr uint32_t kStateVisible = 0x02;  // hit tests, bounding boxes and snapping consider it
    static constexpr uint32_t kStateLocked = 0x04;   // contours refuse node editing
    static constexpr uint32_t kStateSnap = 0x08;     // offers snap points
    static constexpr uint32_t kStateSelected = 0x10; // kept by the selection; never stored
    static constexpr uint32_t kStateFlag20 = 0x20;   // set on new objects; carried to the toolpaths made of it
    static constexpr uint32_t kStateFlag40 = 0x40;   // cleared by node editing after each applied edit
    static constexpr uint32_t kInitialState = 0x2A;
    // Display flags.
    static constexpr uint32_t kDisplayLayerColour = 0x80; // drawn in the layer's colour, not its own
    static constexpr uint32_t kDisplayAlways = 0x02;      // drawn even while the visible state flag is clear
    static constexpr uint32_t kInitialDisplay = 0x82;
    // Kinds of transform asked of CanTransform, as bits.
    static constexpr int kTransformMove = 1;
    static constexpr int kTransformRotate = 2;
    static constexpr int kTransformSelect = 4;
    static constexpr int kTransformRescale = 8;
    static constexpr int kTransformStretch = 16;

    static constexpr int32_t kVersion = 5;

    // A new UUID, nil layer id, sheet 0, colour 0, display 0x82, state 0x2A, numeric id -1, no parameters.
    vcCadObject();
    ~vcCadObject() override;
    vcCadObject(const vcCadObject&) = delete;
    vcCadObject& operator=(const vcCadObject&) = delete;

    // --- virtual operations, in the order of their slots -----------------------------------------------------

    // Version 5: version, id, layer id, colour, reserved, display flags, state flags (without 0x10), modification
    // count, numeric id (2), parameter list reference (3), sheet index (5). Reading accepts 0 to 5; below 4 it
    // adds display flags 0x82.
    void Serialize(fwArchive& ar) override;
    // A new UUID for the object (groups renew their children too).
    virtual void CreateNewId();
    // Empties the cached bounding box.
    virtual void InvalidateBounds();
    // A deep copy with a new id and the same attributes; null for kinds that cannot be copied (the base).
    virtual vcCadObject* Clone() const;
    // The cached box, calculated first when the cache is invalid.
    virtual const geBox2& GetBoundingBox();
    // Whether the transform kinds (bits) may be applied; true in the base.
    virtual bool CanTransform(int kind) const;
    // Subclasses transform, raise the modification count and InvalidateBounds; nothing in the base.
    virtual void Transform(const geMatrix3& m);
    // Feedback while dragging: the object transformed by m in the colour, in XOR; nothing in the base.
    virtual void DrawDragImage(vcCadView* view, const geMatrix3& m, COLORREF colour);
    // Draws the object (parent: the group it is drawn inside, or null); nothing in the base.
    virtual void Draw(vcCadView* view, vcCadLayer* layer, vcCadObject* parent);
    // False in the base; an override that hits stores a new hit record in the query.
    virtual bool HitTest(vCursorHitQuery* query);
    // True when the box contains the object's bounding box.
    virtual bool HitTestBox(const geBox2& box, bool precise, vcCadView* view);
    // The contour the object holds; null in the base.
    virtual vdContour* GetContour();
    // Appends a copy of the object's contour, tagged with the object's id, to the group; clears *flag when state
    // flag 0x20 is clear. False without a contour.
    virtual bool AddContourCopy(vdContourGroup* group, double tolerance, bool* flag);
    // The object of that id inside this one (groups search their children); null in the base.
    virtual vcCadObject* FindObject(const UUID& id);
    virtual bool HasPropertiesDialog() const;
    virtual void ShowPropertiesDialog();
    virtual void PrepareDragImage(vcCadView* view);
    virtual void ReleaseDragImage(vcCadView* view);
    virtual bool CanEditNodes() const;
    virtual bool HasNodes() const;
    // A new handle list for node editing, or null (the base).
    virtual vcHandleList* CreateHandleList();
    virtual void DrawHandles(vcCadView* view, vcHandleList* handles, COLORREF colour);
    virtual bool ApplyHandleEdits(vcHandleList* handles);
    virtual void EndHandleEditing();
    // A change hook that only scripts call; nothing.
    virtual void Modified();
    // Copies layer id, colour, reserved value, display flags, state flags without the selected flag, and the
    // modification count; not the id, sheet index, numeric id or parameters. Nothing for null.
    virtual void CopyAttributes(const vcCadObject* other);
    // True for bitmaps and component previews.
    virtual bool IsBitmap() const;
    virtual void SetSheetIndex(int sheet);
    virtual bool GetStateFlag20() const;
    virtual void SetStateFlag20(bool on);
    virtual bool GetStateFlag40() const;
    virtual void SetStateFlag40(bool on);
    // The snap point nearest to p within the tolerance, or null (the base).
    virtual const vdSnapPoint* FindSnapPoint(const gePoint2& p, double tolerance, int option1, int option2, int option3,
                                             int option4);
    // Fills the bounding-box cache; nothing in the base.
    virtual void CalculateBoundingBox();
    // True for component previews, which stand before every other object of a layer.
    virtual bool IsModelPreview() const;

    // --- identity and attributes -------------------------------------------------------------------------------

    const UUID& GetId() const { return m_id; }
    void SetId(const UUID& id) { m_id = id; }
    const UUID& GetLayerId() const { return m_layerId; }
    void SetLayerId(const UUID& id) { m_layerId = id; }
    // Copies the layer's UUID into the layer id (nothing for null).
    void SetLayer(const vcCadLayer* layer);
    int GetSheetIndex() const { return m_sheetIndex; }
    COLORREF GetColour() const { return m_colour; }
    void SetColour(COLORREF colour) { m_colour = colour; }
    int32_t GetReserved() const { return m_reserved; }
    void SetReserved(int32_t value) { m_reserved = value; }
    uint32_t GetDisplayFlags() const { return m_displayFlags; }
    void SetDisplayFlags(uint32_t flags) { m_displayFlags = flags; }
    uint32_t GetStateFlags() const { return m_stateFlags; }
    void SetStateFlags(uint32_t flags) { m_stateFlags = flags; }
    int32_t GetNumericId() const { return m_numericId; }
    void SetNumericId(int32_t id) { m_numericId = id; }
    int32_t GetModificationCount() const { return m_modificationCount; }
    void SetModificationCount(int32_t count) { m_modificationCount = count; }
    void IncrementModificationCount() { ++m_modificationCount; }

    // True when any bit of the mask is set in the state flags; SetFlag sets or clears those bits.
    bool GetFlag(uint32_t mask) const { return (m_stateFlags & mask) != 0; }
    void SetFlag(uint32_t mask, bool on);
    bool GetDisplayFlag(uint32_t mask) const { return (m_displayFlags & mask) != 0; }
    void SetDisplayFlag(uint32_t mask, bool on);
    bool IsSelected() const { return GetFlag(kStateSelected); }
    bool IsVisible() const { return GetFlag(kStateVisible); }
    bool IsLocked() const { return GetFlag(kStateLocked); }

    // Chooses the object's pen: the view's selection colour when selected (its "own colour" value: the layer's
    // colour with display flag 0x80, else the object's), dotted as the view's selection style says; otherwise
    // the layer's colour with display flag 0x80, else the own colour, solid. Not forced.
    void SelectPen(vcCadView* view, const vcCadLayer* layer) const;

    // --- parameters --------------------------------------------------------------------------------------------
    // Reads give the default (and ParameterExists false) while there is no list, and create none; writes create
    // the list first.

    bool ParameterExists(const QString& name, utParameterType type) const;
    double GetDoubleParameter(const QString& name, double def, bool addIfMissing);
    int GetIntParameter(const QString& name, int def, bool addIfMissing);
    bool GetBoolParameter(const QString& name, bool def, bool addIfMissing);
    QString GetStringParameter(const QString& name, const QString& def, bool addIfMissing);
    const UUID* GetUUIDParameter(const QString& name, const UUID* def, bool addIfMissing);
    void SetDoubleParameter(const QString& name, double value);
    void SetIntParameter(const QString& name, int value);
    void SetBoolParameter(const QString& name, bool value);
    void SetStringParameter(const QString& name, const QString& value);
    void SetUUIDParameter(const QString& name, const UUID& value);
    // The list, or null while there is none.
    utParameterList* GetParameterList() const { return m_parameters; }
    // The address of the list pointer, for the script binding that creates the list on its first write.
    utParameterList** GetParameterListAddress() { return &m_parameters; }

protected:
    // The cache that CalculateBoundingBox fills.
    geBox2 m_boundingBox;

private:
    UUID m_id{};
    UUID m_layerId{};
    int32_t m_sheetIndex = 0;
    COLORREF m_colour = 0;
    int32_t m_reserved = 0;
    uint32_t m_displayFlags = kInitialDisplay;
    uint32_t m_stateFlags = kInitialState;
    int32_t m_modificationCount = 0;
    int32_t m_numericId = -1;
    utParameterList* m_parameters = nullptr;
};
