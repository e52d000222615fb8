#pragma once
// The program's task-panel painters: KorvaneTaskPanelPaintManager draws the header of every form group (36 pixels
// high, the header picture at the left, the caption in the hot text colour); StartupTaskPanelPaintManager draws
// the start-up panel: the background gradient, the product picture at the top and the bottom picture, and the
// header of a new job's setup form (25 pixels high, without its own background).

#include "app/KorvanePanelTexts.h"
#include "platform/widgets/fwTaskPanelPainter.h"

#include <QColor>

#include <vector>

// The least contrast ratio of a header's caption against what lies under it (the web's accessibility guidelines
// for normal text).
inline constexpr double kLegibleContrast = 4.5;

// The contrast ratio (1 to 21) of two colours, from their relative luminances.
double KorvaneContrastRatio(const QColor& a, const QColor& b);

// `wanted` when it keeps kLegibleContrast against every colour of `backgrounds`, else black or white, whichever
// stands out more against the worst of them.
QColor KorvaneLegibleTextColour(const QColor& wanted, const std::vector<QColor>& backgrounds);

// A colour scaled by `factor` (utScaleColour: with keepHue a channel above 255 rescales all three).
QColor KorvaneScaleColour(const QColor& colour, double factor, bool keepHue);

// The process-wide flag that a new job's setup form clears while it exists (true when no such form is open).
void KorvaneSetNoNewJobSetupForm(bool none);
bool KorvaneIsNewJobSetupFormOpen();

class KorvaneTaskPanelPaintManager : public fwTaskPanelPainter
{
public:
    // The share of the caption's width where the header gradient starts.
    static constexpr double kGradientStart = 0.4;

    KorvaneTaskPanelPaintManager() { SetTheme(2); }

    void DrawGroupCaption(QPainter& painter, const QRect& caption, const fwTaskPanelGroup& group) const override;
    int GetCaptionHeight(const fwTaskPanelGroup& group) const override;

    // The special group's header: `fillBackground` false draws no background and keeps the picture's top at or
    // below the caption's top.
    void DrawSpecialCaption(QPainter& painter, const QRect& caption, const fwTaskPanelGroup& group,
                            bool fillBackground) const;
};

// The drawing tab's painter: command groups drawn transparent on the panel's background (the average of its two
// colours) and the job size at the bottom of the panel while there is room and no form stands below the groups.
class ModelSizeTaskPanelPaintManager : public KorvaneTaskPanelPaintManager
{
public:
    // `averageColour`: both ends of the background become the average of the pair; `minimumHeight` is the panel
    // height (at 96 dots per inch) the job size needs.
    ModelSizeTaskPanelPaintManager(bool averageColour, int minimumHeight);

    void DrawPanelBackground(QPainter& painter, const QRect& area, const fwTaskPanel& panel) const override;
    void DrawGroupCaption(QPainter& painter, const QRect& caption, const fwTaskPanelGroup& group) const override;
    void DrawGroupFace(QPainter& painter, const QRect& face, const fwTaskPanelGroup& group) const override;
    int GetCaptionHeight(const fwTaskPanelGroup& group) const override;
    QMargins GetGroupInnerMargins() const override;
    void RefreshMetrics() override;

    int GetMinimumHeight() const { return m_minimumHeight; }
    // The job-size lines for a panel of that height (the open job's block and units).
    KorvanePanelText JobSizeText(int panelHeight, const fwTaskPanel& panel) const;

private:
    bool m_averageColour;
    int m_minimumHeight;
};

// The toolpath tab's painter: the summary of the current toolpath on the panel's background while no form shows.
class ToolpathTaskPanelPaintManager : public KorvaneTaskPanelPaintManager
{
public:
    ToolpathTaskPanelPaintManager();

    void DrawPanelBackground(QPainter& painter, const QRect& area, const fwTaskPanel& panel) const override;

    // The widest value label in the screen's default font plus 12.
    int GetValueColumnOffset() const { return m_valueColumnOffset; }
    KorvanePanelText SummaryText(const fwTaskPanel& panel) const;

private:
    int m_valueColumnOffset = 0;
};

// Whether `panel` shows a form (a special group), and whether that form stands below command groups.
bool KorvanePanelShowsForm(const fwTaskPanel& panel);
bool KorvanePanelHasFormBelowGroups(const fwTaskPanel& panel);
// Draws panel lines (their y is the top of the text).
void KorvaneDrawPanelLines(QPainter& painter, const KorvanePanelText& text, const QRect& area);

class StartupTaskPanelPaintManager : public fwTaskPanelPainter
{
public:
    // The top picture (image id, width, height, top), the start-up mode flag and the bottom picture (image id or
    // 0, width, height); sizes in pixels.
    StartupTaskPanelPaintManager(int topImage, int topWidth, int topHeight, int top, bool startupMode, int bottomImage,
                                 int bottomWidth, int bottomHeight);

    void DrawPanelBackground(QPainter& painter, const QRect& area, const fwTaskPanel& panel) const override;
    void DrawGroupCaption(QPainter& painter, const QRect& caption, const fwTaskPanelGroup& group) const override;
    int GetCaptionHeight(const fwTaskPanelGroup& group) const override;
    void RefreshMetrics() override;

    bool IsStartupMode() const { return m_startupMode; }
    // The boxes of the pictures in a panel of `size`; a picture is drawn at its own size within its box (made
    // smaller to fit), centred across it, the top picture against the box's top and the bottom one against the
    // panel's bottom.
    QRect TopPictureRect(const QSize& panel) const;
    QRect BottomPictureRect(const QSize& panel) const;

private:
    int m_topImage, m_topWidth, m_topHeight, m_top;
    bool m_startupMode;
    int m_bottomImage, m_bottomWidth, m_bottomHeight;
};
