/*
 * Draws each font row by one routine, DrawItem, which serves both the drop-down list, through the
 * delegate, and the closed box, through paintEvent. Fill gathers the faces, their icon flags and
 * their preview fonts, then calls Measure, whose widest-text figures DropDownWidth and
 * TextPositions use to line up two columns. The constructor leaves the list empty, and the style,
 * sample text and vertical-face setters only store a value. They therefore belong before Fill,
 * since nothing else refreshes the entries or the measured widths.
 */
#include "forms/ui/uiFontPreviewCombo.h"

#include "util/ui/utBitmapResource.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <algorithm>

namespace {

// DropDownWidth repeats this width as a literal 15 and inside its 35, so the three must change
// together.
constexpr int kIconWidth = 15;

// Hands painting and sizing of list rows back to the combo, which is also its parent and so owns
// it.
class PreviewDelegate : public QStyledItemDelegate
{
public:
    explicit PreviewDelegate(uiFontPreviewCombo* combo) : QStyledItemDelegate(combo), m_combo(combo) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_combo->DrawItem(*p, option.rect, index.row(), option.state & QStyle::State_Selected, false);
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.rect = option.rect;
            focus.state = option.state;
            m_combo->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, p, m_combo);
        }
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(m_combo->DropDownWidth(), m_combo->ItemHeight());
    }

private:
    uiFontPreviewCombo* m_combo;
};

// The name's font: the face's own (style 0) or the list's.
QFont NameFont(const uiFontPreviewCombo& c, const QString& face)
{
    return c.GetStyle() == 0 ? c.PreviewFont(face) : c.font();
}

} // namespace

uiFontPreviewCombo::uiFontPreviewCombo(QWidget* parent) : QComboBox(parent)
{
    // Taken once, so a later palette change leaves the sample colour as it is, while DrawItem
    // reads the other colours afresh on each paint.
    m_sampleColour = palette().color(QPalette::WindowText);
    setItemDelegate(new PreviewDelegate(this));
}

void uiFontPreviewCombo::SetFontHeight(int height, bool refill)
{
    if (height != m_fontHeight)
        m_fontHeight = height;
    // Without a refill, fonts already cached by Fill keep their former pixel size, though
    // ItemHeight follows the new height at once.
    if (refill)
        Fill();
}

QFont uiFontPreviewCombo::PreviewFont(const QString& face) const
{
    // A miss is normal before Fill, for an unlisted face or after a fill in style 1; the font is
    // then built with the same settings Fill uses.
    const auto it = m_fonts.find(face);
    if (it != m_fonts.end())
        return *it;
    QFont f(face);
    f.setPixelSize(m_fontHeight);
    f.setWeight(QFont::Normal);
    return f;
}

QPixmap uiFontPreviewCombo::IconOf(unsigned bitmapId)
{
    const QImage strip = utLoadBitmapResource(bitmapId);
    if (strip.isNull())
        return QPixmap();
    // The conversion gives the picture an alpha channel, without which writing 0 below would give
    // black instead of transparency.
    QImage icon = strip.copy(0, 0, std::min(kIconWidth, strip.width()), strip.height())
                      .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if ((icon.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                icon.setPixel(x, y, 0);
    return QPixmap::fromImage(icon);
}

void uiFontPreviewCombo::Fill()
{
    m_trueTypeIcon = IconOf(341);
    m_otherIcon = IconOf(610);
    clear();
    m_fonts.clear();
    for (const QString& face : QFontDatabase::families()) {
        // Raster faces are never listed; vertical faces only when allowed.
        if (!QFontDatabase::isScalable(face) || QFontDatabase::isBitmapScalable(face))
            continue;
        if (face.startsWith(QLatin1Char('@')) && !m_verticalFonts)
            continue;
        // The item data carries the flag to DrawItem, which picks the icon from it.
        addItem(face, QFontDatabase::isSmoothlyScalable(face) ? kTrueTypeFlag : 0);
        // Style 1 shows neither a sample nor a name in its own face, so no preview fonts are
        // cached.
        if (m_style != 1) {
            QFont f(face);
            f.setPixelSize(m_fontHeight);
            f.setWeight(QFont::Normal);
            m_fonts.insert(face, f);
        }
    }
    Measure();
    if (count() > 0)
        setCurrentIndex(0);
}

void uiFontPreviewCombo::Measure()
{
    m_widestName = 0;
    m_widestSample = 0;
    // The other styles show a single text, which DropDownWidth measures on demand.
    if (m_style != 2 && m_style != 3)
        return;
    const QFontMetrics gui(font());
    for (int i = 0; i < count(); ++i) {
        const QString face = itemText(i);
        m_widestName = std::max(m_widestName, gui.horizontalAdvance(face));
        m_widestSample = std::max(m_widestSample, QFontMetrics(PreviewFont(face)).horizontalAdvance(m_sample));
    }
}

int uiFontPreviewCombo::ItemHeight() const
{
    return m_fontHeight + 4;
}

int uiFontPreviewCombo::DropDownWidth() const
{
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    switch (m_style) {
    case 0:
    case 1: {
        int widest = 0;
        for (int i = 0; i < count(); ++i)
            widest = std::max(widest, QFontMetrics(NameFont(*this, itemText(i))).horizontalAdvance(itemText(i)));
        return bar + 15 + widest;
    }
    case 4: {
        int widest = 0;
        for (int i = 0; i < count(); ++i)
            widest = std::max(widest, QFontMetrics(PreviewFont(itemText(i))).horizontalAdvance(m_sample));
        return bar + 15 + widest;
    }
    default:
        // The 35 is the 15 of the icon plus the 20 that TextPositions adds before the second text.
        // With a widest name of 100 and a widest sample of 80, the sample starts at 135 and ends
        // at 215, and the scroll bar is added to that.
        return bar + m_widestSample + m_widestName + 35;
    }
}

void uiFontPreviewCombo::TextPositions(const QString& face, int left, bool inEditPart, int* nameX,
                                       int* sampleX) const
{
    const int l = left + kIconWidth; // after the face's icon
    *nameX = -1;
    *sampleX = -1;
    switch (m_style) {
    case 0:
    case 1:
        *nameX = l + 10;
        break;
    // With left 0 and a widest name of 100, the list puts the name at 25 and every sample at 135.
    // In the closed box a name 60 wide puts its sample at 95.
    case 2:
        *nameX = l + 10;
        *sampleX = l + (inEditPart ? QFontMetrics(font()).horizontalAdvance(face) : m_widestName) + 20;
        break;
    case 3:
        *sampleX = l + 10;
        *nameX = l + (inEditPart ? QFontMetrics(PreviewFont(face)).horizontalAdvance(m_sample) : m_widestSample) + 20;
        break;
    default:
        *sampleX = l + 10;
        break;
    }
}

void uiFontPreviewCombo::DrawItem(QPainter& p, const QRect& rect, int row, bool selected, bool inEditPart) const
{
    // The closed box passes row -1 when nothing is chosen, and then keeps its bare frame.
    if (row < 0 || row >= count())
        return;
    const QString face = itemText(row);
    const QPalette& pal = palette();
    p.save();
    p.fillRect(rect, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
    const QColor text = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    // On a selected row the sample gives up its own colour to stay readable against the highlight.
    const QColor sample = selected ? text : m_sampleColour;
    const QPixmap& icon = (itemData(row).toInt() & kTrueTypeFlag) ? m_trueTypeIcon : m_otherIcon;
    if (!icon.isNull())
        p.drawPixmap(rect.left() + 5, rect.top() + 4, icon);
    int nameX = 0;
    int sampleX = 0;
    TextPositions(face, rect.left(), inEditPart, &nameX, &sampleX);
    auto draw = [&p, &rect](const QFont& f, const QColor& c, int x, const QString& s) {
        p.setFont(f);
        p.setPen(c);
        const QFontMetrics fm(f);
        // drawText takes the baseline, so the ascent is added to the centred top. In a row at 100
        // of height 30, a font 20 high with ascent 16 gives 100 + 5 + 16 = 121.
        const int y = rect.top() + (rect.height() - fm.height()) / 2 + fm.ascent();
        p.drawText(x, y, s);
    };
    if (nameX >= 0)
        draw(NameFont(*this, face), text, nameX, face);
    if (sampleX >= 0)
        draw(PreviewFont(face), sample, sampleX, m_sample);
    p.restore();
}

void uiFontPreviewCombo::showPopup()
{
    // Set before the base class opens the list, so that the popup is laid out with this width.
    view()->setMinimumWidth(DropDownWidth());
    QComboBox::showPopup();
}

void uiFontPreviewCombo::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // The style draws only the frame and arrow; the text comes from DrawItem below.
    opt.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect edit = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    // Keeps a long name or sample from running over the arrow.
    painter.setClipRect(edit);
    DrawItem(painter, edit, currentIndex(), false, true);
}
