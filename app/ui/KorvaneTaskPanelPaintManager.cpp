/*
 * Paints the backgrounds, headers and text lines of the task panels, with the colour helpers the
 * painters share. Special groups, which hold forms, get a header whose caption colour is checked
 * for contrast; other groups go to the base painter or, in ModelSizeTaskPanelPaintManager, get a
 * wrapped caption. For text on a background, a const method gathers the job's data into an input
 * struct, a text function turns that into placed lines, and KorvaneDrawPanelLines draws them. The
 * start-up painter reads a process-wide form flag both in RefreshMetrics and at each paint, so
 * after the flag changes its colours follow only once RefreshMetrics has run.
 */
#include "app/ui/KorvaneTaskPanelPaintManager.h"

#include "app/KorvanePanelTexts.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "platform/widgets/fwTaskPanel.h"
#include "util/utColour.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {
// Stored as a negative: true means that no form is open, and KorvaneIsNewJobSetupFormOpen answers
// the opposite.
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
    // The size is divided by the pixmap's pixel ratio: a picture 64 pixels wide, made for a screen
    // of scale 2, counts as 32.
    QSize size = picture.deviceIndependentSize().toSize();
    // Too large in one direction is enough to shrink both: 400 x 200 in a box of 200 x 150 becomes
    // 200 x 100.
    if (size.width() > box.width() || size.height() > box.height())
        size.scale(box.size(), Qt::KeepAspectRatio);
    const int x = box.left() + (box.width() - size.width()) / 2;
    // QRect::bottom() is the last row inside the box, hence the + 1. In a box with top 10 and
    // height 100, bottom() is 109, so a picture 40 high starts at 70 and ends on row 109.
    const int y = atBottom ? box.bottom() + 1 - size.height() : box.top();
    painter.drawPixmap(QRect(QPoint(x, y), size), picture);
}
// A caption's text: bold, in `enabled` or, for a disabled group, the grey of disabled texts. Answers the colour.
QColor SetCaptionPen(QPainter& painter, const fwTaskPanelGroup& group, const QColor& enabled)
{
    const QColor text =
        group.isEnabled() ? enabled : QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    painter.setPen(text);
    // The bold font and the pen stay set on the painter after the return. DrawSpecialCaption
    // relies on this when it measures the text for the ellipsis and the focus frame.
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    return text;
}
} // namespace

double KorvaneContrastRatio(const QColor& a, const QColor& b)
{
    // Relative luminance of sRGB colours, as the web's accessibility guidelines define it.
    const auto luminance = [](const QColor& colour) {
        // Turns an sRGB channel of 0 to 255 into linear light of 0 to 1. Values up to 10 (10 / 255
        // = 0.0392) take the straight part of the curve, larger ones the power part.
        const auto channel = [](int value) {
            const double v = value / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Black and
    // white give 1.05 / 0.05 = 21, two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor KorvaneLegibleTextColour(const QColor& wanted, const std::vector<QColor>& backgrounds)
{
    const auto worst = [&](const QColor& text) {
        // 21 is the highest ratio possible, so with an empty list of backgrounds `wanted` passes
        // and is returned unchanged.
        double ratio = 21.0;
        for (const QColor& background : backgrounds)
            ratio = std::min(ratio, KorvaneContrastRatio(text, background));
        return ratio;
    };
    if (worst(wanted) >= kLegibleContrast)
        return wanted;
    const QColor dark(0, 0, 0);
    const QColor light(255, 255, 255);
    // Black wins a tie. The result is the better of the two but need not reach kLegibleContrast:
    // with both black and white as backgrounds each candidate has a worst ratio of 1, and black is
    // returned.
    return worst(dark) >= worst(light) ? dark : light;
}

QColor KorvaneScaleColour(const QColor& colour, double factor, bool keepHue)
{
    // COLORREF carries no alpha, so the result is opaque whatever the alpha of `colour`.
    const COLORREF scaled = utScaleColour(RGB(colour.red(), colour.green(), colour.blue()), factor, keepHue);
    return QColor(GetRValue(scaled), GetGValue(scaled), GetBValue(scaled));
}

void KorvaneSetNoNewJobSetupForm(bool none)
{
    // Changes the flag only; no panel is repainted and no painter's colours are refreshed here.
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
        // The header is plain light up to 40 % of its width and runs to the dark colour from
        // there. With left 0 and width 200, the gradient starts at 80 and is 199 - 80 + 1 = 120
        // wide.
        const int start = caption.left() + int(caption.width() * kGradientStart);
        const QRect right(start, caption.top(), caption.right() - start + 1, caption.height());
        QLinearGradient gradient(right.topLeft(), right.topRight());
        gradient.setColorAt(0, c.specialCaptionLight);
        gradient.setColorAt(1, c.specialCaptionDark);
        painter.fillRect(right, gradient);
    }
    int textLeft = caption.left() + 26;
    const QPixmap& icon = group.GetIcon();
    // The picture's size in the panel's pixels (a picture for a screen of scale 2 has twice as many).
    const QSize iconSize = icon.deviceIndependentSize().toSize();
    // Only a picture exactly 32 wide in the panel's pixels is drawn, and only in a caption wider
    // than that. Otherwise the text starts 26 pixels from the left instead of 46.
    if (caption.width() > 32 && !icon.isNull() && iconSize.width() == 32) {
        const int height = iconSize.height() * 32 / std::max(1, iconSize.width());
        // The picture ends 2 pixels above the caption's lower edge: in a 36-pixel header one 32
        // high starts at row 2, and a taller one may rise above the header. In the 25-pixel header
        // of the start-up panel it would start at 25 - 32 - 2 = -9, so there the next step holds
        // it at the caption's top and it reaches below the caption instead.
        int top = caption.bottom() + 1 - height - 2;
        if (!fillBackground)
            top = std::max(top, caption.top());
        painter.drawPixmap(QRect(caption.left() + 2, top, 32, height), icon);
        textLeft += 20;
    }
    // The right margin is 13 pixels or the group's caption reserve, whichever is larger. With the
    // caption's right at 199, a reserve of 30 ends the text at 169 and a reserve of 5 ends it at
    // 186.
    const QRect textRect(QPoint(textLeft, caption.top() + 3),
                         QPoint(caption.right() - std::max(13, group.GetCaptionReserve()), caption.bottom() - 1));
    // The caption stays readable on what lies under it: the header's colours under the text, or, without a header
    // of its own, the panel's.
    QColor wanted = c.specialCaptionHotText.isValid() ? c.specialCaptionHotText : c.specialCaptionText;
    // A disabled group needs no check, since SetCaptionPen then ignores `wanted` and takes the
    // palette's disabled colour.
    if (group.isEnabled()) {
        const std::vector<QColor> under = fillBackground
                                              ? std::vector<QColor>{c.specialCaptionLight, c.specialCaptionDark}
                                              : std::vector<QColor>{c.backgroundLight, c.backgroundDark};
        wanted = KorvaneLegibleTextColour(wanted, under);
    }
    const QColor text = SetCaptionPen(painter, group, wanted);
    // One line; a caption longer than the header ends in an ellipsis rather than in a cut letter.
    const QString shown = painter.fontMetrics().elidedText(group.GetCaption(), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    if (group.hasFocus()) {
        // Measured on the shortened text, so the focus frame hugs what is really shown, one pixel
        // outside it, and not the whole header.
        QRect bound = painter.fontMetrics().boundingRect(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
        painter.setPen(QPen(text, 1, Qt::DotLine));
        painter.drawRect(bound.adjusted(-1, -1, 1, 1));
    }
}

namespace {

double ScreenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the answer is 96, the resolution at which the job size's minimum
    // height is stated.
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

uint32_t ToRgb(const QColor& colour)
{
    // Drops the alpha byte and keeps red in the highest place, unlike COLORREF, which has it in
    // the lowest: (83, 111, 211) becomes 0x536FD3. KorvaneDrawPanelLines adds a full alpha again
    // for its pen.
    return uint32_t(colour.rgb()) & 0xFFFFFFu;
}

} // namespace

bool KorvanePanelShowsForm(const fwTaskPanel& panel)
{
    // Asks only whether a group is special, so a hidden form group counts as well.
    for (int i = 0; i < panel.GetGroupCount(); ++i)
        if (panel.GetGroup(i)->IsSpecial())
            return true;
    return false;
}

bool KorvanePanelHasFormBelowGroups(const fwTaskPanel& panel)
{
    // Relies on the groups' index order being their order from top to bottom. Commands followed by
    // a form answer true; a form followed by commands, or a form alone, answers false.
    bool commands = false;
    for (int i = 0; i < panel.GetGroupCount(); ++i) {
        if (!panel.GetGroup(i)->IsSpecial())
            commands = true;
        else if (commands)
            return true;
    }
    return false;
}

void KorvaneDrawPanelLines(QPainter& painter, const KorvanePanelText& text, const QRect& area)
{
    if (!text.drawn)
        return;
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    for (const KorvanePanelLine& line : text.lines) {
        painter.setPen(QColor::fromRgb(QRgb(line.rgb | 0xFF000000u)));
        // line.x and line.y are the painter's own coordinates, not offsets from `area`, of which
        // only the right edge is used. With that edge at 199 and x at 20 the line gets 179 pixels,
        // and longer text is clipped. A line that starts beyond the edge still gets a valid width
        // of 1.
        painter.drawText(QRect(line.x, line.y, std::max(1, area.right() - line.x), painter.fontMetrics().height()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line.text);
    }
    painter.restore();
}

ModelSizeTaskPanelPaintManager::ModelSizeTaskPanelPaintManager(bool averageColour, int minimumHeight)
    : m_averageColour(averageColour), m_minimumHeight(minimumHeight)
{
    // While the base constructor runs, a virtual call cannot reach this class's override and
    // m_averageColour has no value yet, so the metrics are refreshed again here.
    RefreshMetrics();
}

void ModelSizeTaskPanelPaintManager::RefreshMetrics()
{
    // Has to come first: hotBorder is scaled below from the value this call leaves in it, and the
    // background pair is then replaced.
    KorvaneTaskPanelPaintManager::RefreshMetrics();
    fwTaskPanelColours& c = Colours();
    c.hotBorder = KorvaneScaleColour(c.hotBorder, 0.4, true);
    // No visual style of the desktop takes part here: the default pair.
    c.backgroundLight = kLightColour;
    c.backgroundDark = kDarkColour;
    // Integer halves: (215 + 83) / 2 = 149, (222 + 111) / 2 = 166 and (249 + 211) / 2 = 230. With
    // both ends at (149, 166, 230) the background gradient turns into a flat fill.
    if (m_averageColour) {
        const QColor average((kLightColour.red() + kDarkColour.red()) / 2,
                             (kLightColour.green() + kDarkColour.green()) / 2,
                             (kLightColour.blue() + kDarkColour.blue()) / 2);
        c.backgroundLight = c.backgroundDark = average;
    }
}

QMargins ModelSizeTaskPanelPaintManager::GetGroupInnerMargins() const
{
    // A little more air above and below the items than the kit's.
    return KorvaneTaskPanelPaintManager::GetGroupInnerMargins() + QMargins(0, 4, 0, 4);
}

int ModelSizeTaskPanelPaintManager::GetCaptionHeight(const fwTaskPanelGroup& group) const
{
    if (group.IsSpecial())
        return KorvaneTaskPanelPaintManager::GetCaptionHeight(group);
    // Measures in bold because SetCaptionPen draws captions in bold; the normal font could wrap
    // into fewer lines and give too low a header.
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // A group 200 wide measures its caption at 200 - 27 - 13 = 160 pixels. The lower limit of 1
    // keeps the width valid for groups of 40 pixels or less. The 10000 below is just ample height
    // for the wrapped lines, and 8 pixels are added to the height found.
    const int width = std::max(1, group.width() - 27 - 13);
    return metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, group.GetCaption()).height() + 8;
}

void ModelSizeTaskPanelPaintManager::DrawGroupCaption(QPainter& painter, const QRect& caption,
                                                      const fwTaskPanelGroup& group) const
{
    if (group.IsSpecial()) {
        DrawSpecialCaption(painter, caption, group, true);
        return;
    }
    if (!group.isVisible() || caption.isEmpty())
        return;
    const fwTaskPanelColours& c = Colours();
    int textLeft = caption.left() + 13;
    QRect textRect(QPoint(textLeft, caption.top()), QPoint(caption.right() - 13, caption.bottom()));
    const QPixmap& icon = group.GetIcon();
    // The picture's size in the panel's pixels (a picture for a screen of scale 2 has twice as many).
    const QSize iconSize = icon.deviceIndependentSize().toSize();
    if (caption.width() > 32 && !icon.isNull() && iconSize.width() == 32) {
        const int height = iconSize.height() * 32 / std::max(1, iconSize.width());
        const QRect picture(caption.left() + 2, caption.bottom() + 1 - height - 2, 32, height);
        painter.drawPixmap(picture, icon);
        textLeft = caption.left() + 46;
        // The text takes over the picture's rows, so it is centred on the picture and not on the
        // header. In a caption 40 high with its top at 0, a picture 32 high covers rows 6 to 37,
        // and so does the text box.
        textRect = QRect(QPoint(textLeft, picture.top()), QPoint(caption.right() - 13, picture.bottom()));
    }
    SetCaptionPen(painter, group, c.captionText);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, group.GetCaption());
}

void ModelSizeTaskPanelPaintManager::DrawGroupFace(QPainter& painter, const QRect& face,
                                                   const fwTaskPanelGroup& group) const
{
    // Command groups lie on the panel's background.
    if (group.IsSpecial())
        KorvaneTaskPanelPaintManager::DrawGroupFace(painter, face, group);
}

KorvanePanelText ModelSizeTaskPanelPaintManager::JobSizeText(int panelHeight, const fwTaskPanel& panel) const
{
    // The block is read anew on each call, so a repaint picks up a changed size or unit.
    const mcMaterialBlock& block = mcGetMaterialBlock();
    KorvaneJobSizeInput input;
    input.inch = !block.IsInMM();
    // For an unset block the three sizes are left as KorvaneJobSizeInput starts them.
    if (!block.IsUnset()) {
        input.width = block.GetWidth();
        input.height = block.GetHeight();
        input.thickness = block.GetThickness();
    }
    input.panelHeight = panelHeight;
    input.dpi = ScreenDpi();
    input.hasGroups = panel.GetGroupCount() > 0;
    input.formBelow = KorvanePanelHasFormBelowGroups(panel);
    input.minimumHeight = m_minimumHeight;
    input.darkColour = ToRgb(Colours().backgroundDark);
    return KorvaneJobSizeText(input);
}

// The gradient goes first, as it fills the area and would cover the lines. The height of `area` is
// passed on as the panel's height, so `area` has to be the whole panel and not just a strip to be
// repainted.
void ModelSizeTaskPanelPaintManager::DrawPanelBackground(QPainter& painter, const QRect& area,
                                                         const fwTaskPanel& panel) const
{
    // 1.
    FillGradient(painter, area, Colours().backgroundLight, Colours().backgroundDark);
    // 2. - 5.
    KorvaneDrawPanelLines(painter, JobSizeText(area.height(), panel), area);
}

ToolpathTaskPanelPaintManager::ToolpathTaskPanelPaintManager()
{
    // Measured once, with the application font and label texts of this moment; a later change of
    // either does not move the column. A widest label of 90 pixels puts the values at offset 102.
    const QFontMetrics metrics(QApplication::font());
    int widest = 0;
    for (const QString& label : KorvaneSummaryValueLabels())
        widest = std::max(widest, metrics.horizontalAdvance(label));
    m_valueColumnOffset = widest + 12;
}

KorvanePanelText ToolpathTaskPanelPaintManager::SummaryText(const fwTaskPanel& panel) const
{
    const mcMaterialBlock& block = mcGetMaterialBlock();
    KorvaneSummaryInput input;
    // Can be null when there is no current toolpath. The null is handed on in the input, and the
    // estimated time is then 0.
    input.toolpath = mcGetToolpathManager().GetCurrentToolpath();
    input.inch = !block.IsInMM();
    input.thickness = block.IsUnset() ? 0.0 : block.GetThickness();
    input.zeroAtBed = block.GetZOrigin() == Z_BOTTOM;
    input.formShown = KorvanePanelShowsForm(panel);
    input.dpi = ScreenDpi();
    input.valueColumnOffset = m_valueColumnOffset;
    // The toolpath's machining time, estimated once and cached by the toolpath.
    input.estimatedSeconds = input.toolpath ? input.toolpath->GetMachiningTime(false) : 0;
    input.darkColour = ToRgb(Colours().backgroundDark);
    return KorvaneToolpathSummaryText(input);
}

void ToolpathTaskPanelPaintManager::DrawPanelBackground(QPainter& painter, const QRect& area,
                                                        const fwTaskPanel& panel) const
{
    KorvaneTaskPanelPaintManager::DrawPanelBackground(painter, area, panel);
    KorvaneDrawPanelLines(painter, SummaryText(panel), area);
}

StartupTaskPanelPaintManager::StartupTaskPanelPaintManager(int topImage, int topWidth, int topHeight, int top,
                                                           bool startupMode, int bottomImage, int bottomWidth,
                                                           int bottomHeight)
    : m_topImage(topImage), m_topWidth(topWidth), m_topHeight(topHeight), m_top(top), m_startupMode(startupMode),
      m_bottomImage(bottomImage), m_bottomWidth(bottomWidth), m_bottomHeight(bottomHeight)
{
    // Called in the body because RefreshMetrics reads m_startupMode, which is set by then, and
    // because the virtual call now reaches this class's version.
    SetTheme(6); // the plain explorer look; refreshes the metrics
}

void StartupTaskPanelPaintManager::RefreshMetrics()
{
    fwTaskPanelPainter::RefreshMetrics();
    fwTaskPanelColours& c = Colours();
    // Only start-up mode with the form open goes on to the palette's colours; the other three
    // combinations take the fixed pair and stop here.
    if (!(m_startupMode && KorvaneIsNewJobSetupFormOpen())) {
        c.hotBorder = KorvaneScaleColour(c.hotBorder, 0.4, true);
        c.backgroundLight = kLightColour;
        c.backgroundDark = kDarkColour;
        return;
    }
    const QPalette palette = QApplication::palette();
    // Scales the pair that the base refresh above left in place, so that call must come before.
    // Factors above 1 lighten both ends.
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
    // Copied after the constructor of `look` has set its own theme, which would otherwise decide
    // the colours. As the header has no background here, the caption's contrast is checked against
    // this panel's background pair.
    look.Colours() = Colours();
    look.DrawSpecialCaption(painter, caption, group, false);
}

QRect StartupTaskPanelPaintManager::TopPictureRect(const QSize& panel) const
{
    // A panel narrower than the picture gives a negative left, so both sides are cut alike: (200 -
    // 260) / 2 = -30.
    return QRect((panel.width() - m_topWidth) / 2, m_top, m_topWidth, m_topHeight);
}

QRect StartupTaskPanelPaintManager::BottomPictureRect(const QSize& panel) const
{
    // Hangs from the panel's lower edge: a picture 100 high in a panel of 600 starts at 500. In a
    // panel lower than the picture the top is negative and the upper part is cut.
    return QRect((panel.width() - m_bottomWidth) / 2, panel.height() - m_bottomHeight, m_bottomWidth, m_bottomHeight);
}

void StartupTaskPanelPaintManager::DrawPanelBackground(QPainter& painter, const QRect& area,
                                                       const fwTaskPanel& panel) const
{
    // Read once, so that the choice of background and the frame below agree within one paint.
    const bool formOpen = KorvaneIsNewJobSetupFormOpen();
    // 1.
    if (!(m_startupMode && formOpen))
        FillGradient(painter, area, Colours().backgroundLight, Colours().backgroundDark);
    else
        fwTaskPanelPainter::DrawPanelBackground(painter, area, panel);
    // 2. - 3.
    DrawPicture(painter, panel.GetImage(m_topImage), TopPictureRect(area.size()), false);
    // Drawn after the top picture, so it lies over it where a low panel makes the two overlap.
    if (m_bottomImage != 0)
        DrawPicture(painter, panel.GetImage(m_bottomImage), BottomPictureRect(area.size()), true);
    // 4. A frame about the groups of a new job's setup form.
    if (!m_startupMode && formOpen && panel.GetGroupCount() > 0) {
        // The frame runs from the first group's top to the last one's bottom, so it needs the
        // groups stacked in index order; its sides come from the first group alone. It keeps 1
        // pixel at each side, 3 above and 8 below: a last group ending at 300 gives a frame ending
        // at 308.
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
