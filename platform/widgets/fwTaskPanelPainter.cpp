/*
 * Draws the panel background, group captions and group faces from one set of colours, and supplies
 * the sizes the panel lays out with. A theme number picks the set: SetTheme stores it and
 * RefreshMetrics rebuilds the colours from it. The caption height serves both the layout of a
 * group and its painting, so the two stay aligned.
 */
#include "platform/widgets/fwTaskPanelPainter.h"

#include "platform/widgets/fwTaskPanel.h"

#include <QPainter>

#include <algorithm>

fwTaskPanelPainter::fwTaskPanelPainter()
{
    RefreshMetrics();
}

fwTaskPanelPainter::~fwTaskPanelPainter() = default;

fwTaskPanelColours fwTaskPanelPainter::ThemeColours(int theme)
{
    // Starts from the structure's own defaults, and a case sets only what its theme changes.
    // Themes 5 and 6 therefore keep the default face and captions, and an unknown number gets the
    // defaults whole.
    fwTaskPanelColours c;
    switch (theme) {
    case 0: // Office 2000
    case 3: // Office 2000 plain
        c.backgroundLight = c.backgroundDark = QColor(212, 208, 200);
        c.face = QColor(236, 233, 216);
        c.captionLight = c.captionDark = QColor(212, 208, 200);
        c.captionText = c.itemText = QColor(0, 0, 0);
        c.specialCaptionLight = c.specialCaptionDark = QColor(10, 36, 106);
        c.hotBorder = QColor(10, 36, 106);
        break;
    case 4: // Office XP plain
        c.backgroundLight = c.backgroundDark = QColor(219, 216, 209);
        c.face = QColor(249, 248, 247);
        c.captionLight = c.captionDark = QColor(219, 216, 209);
        c.captionText = c.itemText = QColor(0, 0, 0);
        c.specialCaptionLight = c.specialCaptionDark = QColor(182, 189, 210);
        c.specialCaptionText = QColor(0, 0, 0);
        c.hotBorder = QColor(10, 36, 106);
        break;
    case 5: // Office 2003 plain
        // Equal light and dark ends turn the background gradient into a flat colour.
        c.backgroundLight = c.backgroundDark = QColor(158, 190, 245);
        break;
    case 6: // native Windows XP plain
        c.backgroundLight = c.backgroundDark = QColor(123, 162, 231);
        break;
    case 2: // native Windows XP
        c.backgroundLight = QColor(123, 162, 231);
        c.backgroundDark = QColor(99, 117, 214);
        break;
    default: // Office 2003 and the program's own painters
        break;
    }
    return c;
}

void fwTaskPanelPainter::SetTheme(int theme)
{
    // Nothing is repainted from here; the panel's RefreshTheme has to follow before the new
    // colours show everywhere.
    m_theme = theme;
    RefreshMetrics();
}

void fwTaskPanelPainter::RefreshMetrics()
{
    m_colours = ThemeColours(m_theme);
}

void fwTaskPanelPainter::FillGradient(QPainter& painter, const QRect& area, const QColor& top,
                                      const QColor& bottom) const
{
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(area, gradient);
}

void fwTaskPanelPainter::DrawPanelBackground(QPainter& painter, const QRect& area, const fwTaskPanel&) const
{
    FillGradient(painter, area, m_colours.backgroundLight, m_colours.backgroundDark);
}

void fwTaskPanelPainter::DrawGroupCaption(QPainter& painter, const QRect& caption, const fwTaskPanelGroup& group) const
{
    const bool special = group.IsSpecial();
    // Runs from left to right, unlike the panel background, which runs from top to bottom.
    QLinearGradient gradient(caption.topLeft(), caption.topRight());
    gradient.setColorAt(0, special ? m_colours.specialCaptionLight : m_colours.captionLight);
    gradient.setColorAt(1, special ? m_colours.specialCaptionDark : m_colours.captionDark);
    painter.fillRect(caption, gradient);
    int x = caption.left() + 6;
    const QPixmap& icon = group.GetIcon();
    if (!icon.isNull()) {
        const QSize size = icon.deviceIndependentSize().toSize(); // in the panel's pixels at any screen scale
        painter.drawPixmap(x, caption.top() + (caption.height() - size.height()) / 2, icon);
        x += size.width() + 4;
    }
    QColor text = special ? m_colours.specialCaptionText : m_colours.captionText;
    // Being disabled outweighs being special for the text, while the gradient behind it stays the
    // same.
    if (!group.isEnabled())
        text = m_colours.disabledText;
    painter.setPen(text);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    // The text ends at least 4 pixels short of the right edge, or further in if the group reserves
    // more. In a caption 200 wide with a 16-pixel icon, x is 26 and the text gets 169 pixels; a
    // reserve of 24 leaves 149, and a longer caption is elided.
    const QRect textRect(x, caption.top(), caption.right() - x - std::max(4, group.GetCaptionReserve()),
                         caption.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(group.GetCaption(), Qt::ElideRight, textRect.width()));
}

void fwTaskPanelPainter::DrawGroupFace(QPainter& painter, const QRect& face, const fwTaskPanelGroup&) const
{
    painter.fillRect(face, m_colours.face);
}

int fwTaskPanelPainter::GetCaptionHeight(const fwTaskPanelGroup&) const
{
    // The same for each group, whatever its caption or icon; LayOut places the first item from
    // this height.
    return 25;
}

QMargins fwTaskPanelPainter::GetGroupInnerMargins() const
{
    return QMargins(8, 6, 8, 6);
}

QMargins fwTaskPanelPainter::GetDefaultPanelMargins() const
{
    // These margins and the spacing below equal the values a new panel starts with, so
    // SetDefaultMargins changes nothing there while this painter is in use.
    return QMargins(12, 12, 12, 12);
}

int fwTaskPanelPainter::GetDefaultGroupSpacing() const
{
    return 15;
}
