#include "app/ui/uiKorvaneDockingPaneTheme.h"

#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace {
// The grip: dots of 2 x 2 every 4 pixels, 5 pixels from the bar's left, as wide as a dot and its shadow.
constexpr int kGripLeft = 5;
constexpr int kGripWidth = 3;
constexpr int kTitleGap = 8;
} // namespace

uiKorvaneDockingPaneTheme::~uiKorvaneDockingPaneTheme() = default;

int uiKorvaneDockingPaneTheme::GetFloatingCaptionHeight(const QFont& font) const
{
    return QFontMetrics(font).height() + 6 + kBorder;
}

QRect uiKorvaneDockingPaneTheme::CaptionBar(const QRect& area, const QFont& font)
{
    const QRect inside = area.adjusted(kBorder, kBorder, -kBorder, 0);
    return QRect(inside.left(), inside.top(), inside.width(), QFontMetrics(font).height() + 6);
}

int uiKorvaneDockingPaneTheme::TitleLeft(const QRect& bar, bool grippers)
{
    return grippers ? bar.left() + kGripLeft + kGripWidth + kTitleGap : bar.left() + kGripLeft;
}

void uiKorvaneDockingPaneTheme::DrawFloatingCaption(QPainter& painter, const QRect& area, const QString& title,
                                                    const QFont& font, bool active, bool grippers) const
{
    if (area.isEmpty())
        return;
    const Colours& c = m_colours;
    painter.save();
    // Three one-pixel borders in the frame colour, then one in the light colour.
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        painter.setPen(c.frame);
        painter.drawRect(area.adjusted(i, i, -i - 1, -i - 1));
    }
    painter.setPen(c.light);
    painter.drawRect(area.adjusted(3, 3, -4, -4));
    // The bar: a vertical gradient drawn off the screen first.
    const QRect bar = CaptionBar(area, font).intersected(area.adjusted(kBorder, kBorder, -kBorder, -kBorder));
    if (bar.isEmpty()) {
        painter.restore();
        return;
    }
    QImage buffer(bar.size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter off(&buffer);
        QLinearGradient gradient(0, 0, 0, bar.height());
        gradient.setColorAt(0, active ? c.activeTop : c.inactiveTop);
        gradient.setColorAt(1, active ? c.activeBottom : c.inactiveBottom);
        off.fillRect(buffer.rect(), gradient);
    }
    painter.drawImage(bar.topLeft(), buffer);
    // One pixel of the light colour at each bottom corner.
    painter.setPen(c.light);
    painter.drawPoint(bar.left(), bar.bottom());
    painter.drawPoint(bar.right(), bar.bottom());
    // The grip, when there is room for it and some text.
    const bool gripShown = grippers && bar.width() > kGripLeft + kGripWidth + kTitleGap + 4;
    if (gripShown) {
        for (int y = bar.top() + 3; y + 2 <= bar.bottom() - 2; y += 4) {
            painter.fillRect(QRect(bar.left() + kGripLeft + 1, y + 1, 2, 2), c.gripShadow);
            painter.fillRect(QRect(bar.left() + kGripLeft, y, 2, 2), c.gripHighlight);
        }
    }
    // The title: one line, vertically centred, cut with an ellipsis, without mnemonic processing.
    const QRect text(QPoint(TitleLeft(bar, gripShown), bar.top()), QPoint(bar.right() - 2, bar.bottom()));
    painter.setFont(font);
    painter.setPen(active ? c.activeText : c.inactiveText);
    const QString shown = QFontMetrics(font).elidedText(title, Qt::ElideRight, std::max(0, text.width()));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter.restore();
}
