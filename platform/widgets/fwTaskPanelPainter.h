#pragma once
// The painter of a task panel: its background, the captions and faces of its groups, its margins and metrics. The
// panel asks its painter for everything it draws, so a program can replace the look of a panel by its own painter.
// The colours of a painter are its metrics; RefreshMetrics sets them again (the panel calls it when the painter
// is installed and when the theme changes).

#include <QColor>
#include <QMargins>
#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;
class fwTaskPanel;
class fwTaskPanelGroup;

// The colour set of a painter: the panel's background gradient, group faces, captions and texts.
struct fwTaskPanelColours
{
    QColor backgroundLight{215, 222, 249};
    QColor backgroundDark{83, 111, 211};
    QColor face{214, 223, 247};
    QColor captionLight{255, 255, 255};
    QColor captionDark{198, 211, 247};
    QColor captionText{33, 93, 198};
    QColor specialCaptionLight{28, 90, 184};
    QColor specialCaptionDark{52, 101, 181}; // white text stays readable across the gradient
    QColor specialCaptionText{255, 255, 255};
    QColor specialCaptionHotText; // invalid: the text colour
    QColor hotBorder{49, 106, 197};
    QColor disabledText{128, 128, 128};
    QColor itemText{33, 93, 198};
};

class fwTaskPanelPainter
{
public:
    fwTaskPanelPainter();
    virtual ~fwTaskPanelPainter();

    // The panel's background behind its groups; `area` is the whole scrolled content of `panel`.
    virtual void DrawPanelBackground(QPainter& painter, const QRect& area, const fwTaskPanel& panel) const;
    // The caption of a group (its rectangle, text, icon, special and enabled states are the group's); special
    // groups (hosted forms) are drawn highlighted.
    virtual void DrawGroupCaption(QPainter& painter, const QRect& caption, const fwTaskPanelGroup& group) const;
    // The face of a group below its caption.
    virtual void DrawGroupFace(QPainter& painter, const QRect& face, const fwTaskPanelGroup& group) const;

    // The height of a group's caption (0: no caption).
    virtual int GetCaptionHeight(const fwTaskPanelGroup& group) const;
    // The room inside a group around its items.
    virtual QMargins GetGroupInnerMargins() const;
    // The panel's own margins around its groups, and the room between two groups.
    virtual QMargins GetDefaultPanelMargins() const;
    virtual int GetDefaultGroupSpacing() const;
    // Sets the colours again.
    virtual void RefreshMetrics();

    const fwTaskPanelColours& Colours() const { return m_colours; }
    fwTaskPanelColours& Colours() { return m_colours; }
    // The colour of group faces; hosted windows take it as their background.
    QColor GetFaceColour() const { return m_colours.face; }

    // The built-in palettes 0 to 6 (the panel themes); other numbers are the program's own painters.
    static fwTaskPanelColours ThemeColours(int theme);
    int GetTheme() const { return m_theme; }
    void SetTheme(int theme);

protected:
    // The vertical background gradient over `area`.
    void FillGradient(QPainter& painter, const QRect& area, const QColor& top, const QColor& bottom) const;

private:
    fwTaskPanelColours m_colours;
    int m_theme = 1;
};
