#pragma once
// One picture drawn by a task-panel form in place of a picture control: where it is, whether it shows, the picture
// itself, and optionally the window it keeps its place to (its left edge follows the anchor's left or right edge,
// its bottom the anchor's bottom).

#include "platform/widgets/fwImageList.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

class QPainter;
class utTaskPanelDlg;

class utTaskPanelDlgImage
{
public:
    enum Side
    {
        kNoAnchor = 0,
        kAnchorLeft = 1,
        kAnchorRight = 2
    };

    utTaskPanelDlgImage(utTaskPanelDlg* owner, int ctrlId, const QRect& rect, bool visible);

    int GetCtrlId() const { return m_ctrlId; }
    // The rectangle in the form's client coordinates.
    const QRect& GetRect() const { return m_rect; }
    void SetRect(const QRect& rect) { m_rect = rect; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    fwImageList& Images() { return m_images; }
    const fwImageList& Images() const { return m_images; }
    utTaskPanelDlg* GetOwner() const { return m_owner; }

    // Anchors the picture (see the file comment); without an owner, an anchor or a side (1 or 2) the picture is
    // no longer anchored.
    void Attach(QWidget* anchor, int side);
    bool IsAnchored() const;
    // Keeps the picture at the top-left corner of `place` (the picture control's own place in the form's layout),
    // instead of an anchor; null stops it.
    void FollowPlace(QWidget* place) { m_place = place; }
    // Moves the picture after its place or its anchor, keeping width and height; false when it has neither or
    // stays where it was.
    bool Reposition();
    // Draws the picture for the rectangle's width at its top-left corner; nothing when hidden or empty.
    void Draw(QPainter& painter);

private:
    QRect AnchorRect() const;

    int m_ctrlId;
    QRect m_rect;
    bool m_visible;
    fwImageList m_images;
    utTaskPanelDlg* m_owner;
    QPointer<QWidget> m_anchor;
    QPointer<QWidget> m_place;
    int m_dx = 0;
    int m_dy = 0;
    int m_side = kNoAnchor;
};
