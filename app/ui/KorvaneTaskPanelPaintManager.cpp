#include "app/ui/KorvaneTaskPanelPaintManager.h"

#include "platform/widgets/fwTaskPanel.h"
#include "util/utColour.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace {
bool g_noNewJobSetupForm = true;

// The colours when no visual style is active.
const QColor kLightColour(215, 222, 249);
const QColor kDarkColour(83, 111, 211);

// Draws `picture` in the painter's box `box`: at its own size (made smaller, never larger, to fit the box),
// centred across the box and against its top (`atBottom` false) or its bottom edge.
void DrawPicture(QPainter& painter, const QPixmap& picture, const QRect& box, bool atBottom)
{
    if (picture.isNull() || box.isEmpty())
        return;
    QSize size = picture.size();
    if (size.width() > box.width() || size.height() > box.height())
        size.scale(box.size(), Qt::KeepAspectRatio);
    const int x = box.left() + (box.width() - size.width()) / 2;
    const int y = atBottom ? box.bottom() + 1 - size.height() : box.top();
    painter.drawPixmap(QRect(QPoint(x, y), size), picture);
}
} // namespace

QColor KorvaneScaleColour(const QColor& colour, double factor, bool keepHue)
{
    const COLORREF scaled = utScaleColour(RGB(colour.red(), colour.green(), colour.blue()), factor, keepHue);
    return QColor(GetRValue(scaled), GetGValue(scaled), GetBValue(scaled));
}

void KorvaneSetNoNewJobSetupForm(bool none)
{
    g_noNewJobSetupForm = none;
}

bool KorvaneIsNewJobSetupFormOpen()
{
    return !g_noNewJobSetupForm;
}

int KorvaneTaskPanelPaintManager::GetCaptionHeight(const fwTaskPanelGroup& group) const
{
    return group.IsSpecial() ? 36 : fwTaskPanelPainter::GetCaptionHeight(group);
}

void KorvaneTaskPanelPaintManager::DrawGroupCaption(QPainter& painter, const QRect& caption,
                                                    const fwTaskPanelGroup& group) const
{
    if (!group.IsSpecial()) {
        fwTaskPanelPainter::DrawGroupCaption(painter, caption, group);
        return;
    }
    DrawSpecialCaption(painter, caption, group, true);
}

void KorvaneTaskPanelPaintManager::DrawSpecialCaption(QPainter& painter, const QRect& caption,
                                                      const fwTaskPanelGroup& group, bool fillBackground) const
{
    if (!group.isVisible() || caption.isEmpty())
        return;
    const fwTaskPanelColours& c = Colours();
    if (fillBackground) {
        painter.fillRect(caption, c.specialCaptionLight);
        const int start = caption.left() + int(caption.width() * kGradientStart);
        const QRect right(start, caption.top(), caption.right() - start + 1, caption.height());
        QLinearGradient gradient(right.topLeft(), right.topRight());
        gradient.setColorAt(0, c.specialCaptionLight);
        gradient.setColorAt(1, c.specialCaptionDark);
        painter.fillRect(right, gradient);
    }
    int textLeft = caption.left() + 26;
    const QPixmap& icon = group.GetIcon();
    if (caption.width() > 32 && !icon.isNull() && icon.width() == 32) {
        const int height = icon.height() * 32 / std::max(1, icon.width());
        int top = caption.bottom() + 1 - height - 2;
        if (!fillBackground)
            top = std::max(top, caption.top());
        painter.drawPixmap(QRect(caption.left() + 2, top, 32, height), icon);
        textLeft += 20;
    }
    const QRect textRect(QPoint(textLeft, caption.top() + 3), QPoint(caption.right() - 13, caption.bottom() - 1));
    QColor text = c.specialCaptionHotText.isValid() ? c.specialCaptionHotText : c.specialCaptionText;
    if (!group.isEnabled())
        text = QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    painter.setPen(text);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, group.GetCaption());
    if (group.hasFocus()) {
        QRect bound =
            painter.fontMetrics().boundingRect(textRect, Qt::AlignLeft | Qt::AlignVCenter, group.GetCaption());
        painter.setPen(QPen(text, 1, Qt::DotLine));
        painter.drawRect(bound.adjusted(-1, -1, 1, 1));
    }
}

StartupTaskPanelPaintManager::StartupTaskPanelPaintManager(int topImage, int topWidth, int topHeight, int top,
                                                           bool startupMode, int bottomImage, int bottomWidth,
                                                           int bottomHeight)
    : m_topImage(topImage), m_topWidth(topWidth), m_topHeight(topHeight), m_top(top), m_startupMode(startupMode),
      m_bottomImage(bottomImage), m_bottomWidth(bottomWidth), m_bottomHeight(bottomHeight)
{
    SetTheme(6); // the plain explorer look; refreshes the metrics
}

void StartupTaskPanelPaintManager::RefreshMetrics()
{
    fwTaskPanelPainter::RefreshMetrics();
    fwTaskPanelColours& c = Colours();
    if (!(m_startupMode && KorvaneIsNewJobSetupFormOpen())) {
        c.hotBorder = KorvaneScaleColour(c.hotBorder, 0.4, true);
        c.backgroundLight = kLightColour;
        c.backgroundDark = kDarkColour;
        return;
    }
    const QPalette palette = QApplication::palette();
    c.backgroundLight = KorvaneScaleColour(c.backgroundLight, 1.25, true);
    c.backgroundDark = KorvaneScaleColour(c.backgroundDark, 1.3, true);
    c.face = palette.color(QPalette::Base);
    c.captionText = c.itemText = c.specialCaptionText = palette.color(QPalette::ButtonText);
    c.hotBorder = KorvaneScaleColour(palette.color(QPalette::Highlight), 0.4, true);
}

int StartupTaskPanelPaintManager::GetCaptionHeight(const fwTaskPanelGroup& group) const
{
    return group.IsSpecial() ? 25 : fwTaskPanelPainter::GetCaptionHeight(group);
}

void StartupTaskPanelPaintManager::DrawGroupCaption(QPainter& painter, const QRect& caption,
                                                    const fwTaskPanelGroup& group) const
{
    if (!group.IsSpecial()) {
        fwTaskPanelPainter::DrawGroupCaption(painter, caption, group);
        return;
    }
    // The form's header as the program's painter draws it, without a background of its own.
    KorvaneTaskPanelPaintManager look;
    look.Colours() = Colours();
    look.DrawSpecialCaption(painter, caption, group, false);
}

QRect StartupTaskPanelPaintManager::TopPictureRect(const QSize& panel) const
{
    return QRect((panel.width() - m_topWidth) / 2, m_top, m_topWidth, m_topHeight);
}

QRect StartupTaskPanelPaintManager::BottomPictureRect(const QSize& panel) const
{
    return QRect((panel.width() - m_bottomWidth) / 2, panel.height() - m_bottomHeight, m_bottomWidth, m_bottomHeight);
}

void StartupTaskPanelPaintManager::DrawPanelBackground(QPainter& painter, const QRect& area,
                                                       const fwTaskPanel& panel) const
{
    const bool formOpen = KorvaneIsNewJobSetupFormOpen();
    // 1.
    if (!(m_startupMode && formOpen))
        FillGradient(painter, area, Colours().backgroundLight, Colours().backgroundDark);
    else
        fwTaskPanelPainter::DrawPanelBackground(painter, area, panel);
    // 2. - 3.
    DrawPicture(painter, panel.GetImage(m_topImage), TopPictureRect(area.size()), false);
    if (m_bottomImage != 0)
        DrawPicture(painter, panel.GetImage(m_bottomImage), BottomPictureRect(area.size()), true);
    // 4. A frame about the groups of a new job's setup form.
    if (!m_startupMode && formOpen && panel.GetGroupCount() > 0) {
        const QRect first = panel.GetGroup(0)->geometry();
        const QRect last = panel.GetGroup(panel.GetGroupCount() - 1)->geometry();
        const QRect frame(QPoint(first.left() - 1, first.top() - 3), QPoint(first.right() + 1, last.bottom() + 8));
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Colours().hotBorder);
        painter.setBrush(Colours().face);
        painter.drawRoundedRect(frame, 10, 10);
        painter.restore();
    }
}
