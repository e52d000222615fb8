#pragma once
// The interactive tools of the 2D view. The view hands every mouse and key message to the document's current
// tool; the document asks it for its feedback before the objects are painted (forget what was drawn) and after
// them (draw it again). The base gives the coordinate tip, snapping with the tool's own alignment snaps, the
// mouse capture, the status position and the arrow-key nudge steps.

#include "geometry/gePoint2.h"
#include "geometry/geVector2.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class vcCadLayerManager;
class vcCadViewFrame;
class vcViewDocument;

// Message flags of the mouse messages, as the tools read them.
enum vcMouseFlags : unsigned
{
    kMkLButton = 0x0001,
    kMkRButton = 0x0002,
    kMkShift = 0x0004,
    kMkControl = 0x0008,
    kMkMButton = 0x0010,
    kMkAlt = 0x0020
};

// Keys the tools know (the platform's virtual key numbers).
enum vcKey : unsigned
{
    kVkEscape = 0x1B,
    kVkSpace = 0x20,
    kVkLeft = 0x25,
    kVkUp = 0x26,
    kVkRight = 0x27,
    kVkDown = 0x28,
    kVkDelete = 0x2E
};

class vcCadTool
{
public:
    vcCadTool(const QString& name, vcViewDocument* doc);
    virtual ~vcCadTool();
    vcCadTool(const vcCadTool&) = delete;
    vcCadTool& operator=(const vcCadTool&) = delete;

    virtual bool Activate(vcCadViewFrame* view);
    virtual void Deactivate(vcCadViewFrame* view);
    virtual void DrawFeedback(vcCadViewFrame* view, bool prePass);
    virtual void OnUndoRedo(bool undo);
    virtual void OnLButtonDown(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world);
    virtual void OnLButtonUp(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world);
    virtual void OnRButtonDown(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world);
    virtual void OnRButtonUp(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world);
    virtual void OnMouseMove(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world);
    virtual void OnKeyDown(vcCadViewFrame* view, unsigned key, unsigned repeat, unsigned flags, QPoint pixel,
                           gePoint2 world);
    virtual void OnLButtonDblClk(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world);
    virtual void ShowCursorText(vcCadViewFrame* view, QPoint pixel, gePoint2 world);
    virtual void HideCursorText(vcCadViewFrame* view);
    // Snaps the point with the tool's alignment snaps and the snap manager; false (snapped untouched) with
    // snapping off, Shift held or nothing in reach. `cursor` receives the index of the snap cursor (a snap code).
    virtual bool SnapPoint(vcCadViewFrame* view, const gePoint2& raw, gePoint2& snapped, int* cursor,
                           const gePoint2* reference);
    virtual bool SnapToStartPointY(vcCadViewFrame* view, const gePoint2& raw, gePoint2& snapped);
    virtual bool SnapToStartPointX(vcCadViewFrame* view, const gePoint2& raw, gePoint2& snapped);

    const QString& GetName() const { return m_name; }
    bool IsNamed(const QString& name) const;
    vcViewDocument* GetDocument() const { return m_doc; }
    bool IsSnapping() const { return m_snapping; }
    void SetSnapping(bool on) { m_snapping = on; }
    bool IsCaptured() const { return m_captured; }
    void CaptureMouse(vcCadViewFrame* view);
    void ReleaseMouse(vcCadViewFrame* view);
    // The world point for the status bar (the last one shown, for tests).
    void ShowStatusPosition(const gePoint2& p);
    const gePoint2& GetStatusPosition() const { return m_status; }
    // 4 pixels in world units (times 5 with Shift, else divided by 5 with Ctrl) in the arrow's direction.
    static geVector2 GetNudgeVector(unsigned key, const vcCadViewFrame* view, bool shift, bool ctrl);
    vcCadLayerManager* GetLayerManager() const;
    // Whether Shift is held now (the host's modifiers; set by tests without a window).
    bool ShiftHeld(const vcCadViewFrame* view) const;

    // Where the status position goes (the main frame's status bar in the program).
    static std::function<void(const gePoint2&)>& StatusSink();

protected:
    gePoint2 m_fixedPoint;

private:
    QString m_name;
    vcViewDocument* m_doc;
    bool m_snapping = false;
    QPoint m_tipOffset{5, 5};
    std::unique_ptr<QImage> m_tipBackground;
    QRect m_tipBox;
    bool m_captured = false;
    gePoint2 m_status;
};

// The document's tools; exactly one is current. Names compare without regard to case.
class vcCadToolManager
{
public:
    vcCadToolManager() = default;
    ~vcCadToolManager();
    vcCadToolManager(const vcCadToolManager&) = delete;
    vcCadToolManager& operator=(const vcCadToolManager&) = delete;

    // Appends (owned); the first tool becomes current without being activated.
    void AddTool(vcCadTool* tool);
    vcCadTool* FindTool(const QString& name) const;
    // Deactivates the current tool and activates the named one (also when it is the current one); false and
    // nothing changed for an unknown name.
    bool SetCurrentTool(const QString& name, vcCadViewFrame* view);
    vcCadTool* GetCurrentTool() const { return m_current; }
    int GetCount() const { return int(m_tools.size()); }
    vcCadTool* GetAt(int i) const { return m_tools[size_t(i)].get(); }

    // The 19 tools of a document, in their order; the first (the selection tool) is current.
    void CreateStandardTools(vcViewDocument* doc);

private:
    std::vector<std::unique_ptr<vcCadTool>> m_tools;
    vcCadTool* m_current = nullptr;
};
