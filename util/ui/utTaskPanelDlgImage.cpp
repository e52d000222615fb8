/*
 * Stores where a form's picture goes and paints it there. Attach measures the offsets to an anchor
 * widget once; Reposition later rebuilds the rectangle from those offsets, or from the layout
 * place if one is set, and Draw uses the rectangle last stored.
 */
#include "util/ui/utTaskPanelDlgImage.h"

#include "util/ui/utTaskPanelDlg.h"

#include <QPainter>

utTaskPanelDlgImage::utTaskPanelDlgImage(utTaskPanelDlg* owner, int ctrlId, const QRect& rect, bool visible)
    : m_ctrlId(ctrlId), m_rect(rect), m_visible(visible), m_owner(owner)
{
}

QRect utTaskPanelDlgImage::AnchorRect() const
{
    QWidget* anchor = m_anchor.data();
    if (!anchor || !m_owner)
        return QRect();
    const QPoint topLeft = anchor->parentWidget() ? anchor->parentWidget()->mapTo(m_owner, anchor->pos())
                                                  : m_owner->mapFromGlobal(anchor->mapToGlobal(QPoint(0, 0)));
    return QRect(topLeft, anchor->size());
}

void utTaskPanelDlgImage::Attach(QWidget* anchor, int side)
{
    if (!m_owner || !anchor || (side != kAnchorLeft && side != kAnchorRight)) {
        m_anchor = nullptr;
        m_side = kNoAnchor;
        m_dx = m_dy = 0;
        return;
    }
    // AnchorRect reads m_anchor, so the anchor has to be stored before it is measured.
    m_anchor = anchor;
    m_side = side;
    const QRect a = AnchorRect();
    // With an anchor at x 100, 50 wide, and the picture at x 160, the right edge is 150 and m_dx
    // 10; once the anchor moves to 120, Reposition puts the picture at 180.
    const int edge = side == kAnchorLeft ? a.x() : a.x() + a.width();
    m_dx = m_rect.x() - edge;
    m_dy = (m_rect.y() + m_rect.height()) - (a.y() + a.height());
}

bool utTaskPanelDlgImage::IsAnchored() const
{
    return m_side != kNoAnchor && m_anchor;
}

bool utTaskPanelDlgImage::Reposition()
{
    // A living place widget wins over the anchor.
    if (QWidget* place = m_place.data()) {
        const QRect placed(place->geometry().topLeft(), m_rect.size());
        if (placed == m_rect)
            return false;
        m_rect = placed;
        return true;
    }
    if (!IsAnchored())
        return false;
    const QRect a = AnchorRect();
    const int edge = m_side == kAnchorLeft ? a.x() : a.x() + a.width();
    const int left = edge + m_dx;
    const int bottom = a.y() + a.height() + m_dy;
    m_rect = QRect(left, bottom - m_rect.height(), m_rect.width(), m_rect.height());
    return true;
}

void utTaskPanelDlgImage::Draw(QPainter& painter)
{
    if (!m_visible)
        return;
    m_images.Draw(painter, m_rect.topLeft(), m_rect.width());
}
