#pragma once
// The caption of a floating docking pane in the program's look: framed, a vertical gradient in the caption colours
// of the active or inactive state, grip dots at the left and the pane's title, cut with an ellipsis when too long.

#include "platform/widgets/fwDockingPanes.h"

#include <QColor>

class uiKorvaneDockingPaneTheme : public fwDockingPaneTheme
{
public:
    // The caption colours: the gradient pair and the text of each state, the frame and the light border.
    struct Colours
    {
        QColor frame{0, 45, 150};
        QColor light{255, 255, 255};
        QColor activeTop{255, 223, 134};
        QColor activeBottom{247, 167, 58};
        QColor activeText{0, 0, 0};
        QColor inactiveTop{89, 135, 214};
        QColor inactiveBottom{3, 56, 148};
        QColor inactiveText{255, 255, 255};
        QColor gripShadow{39, 65, 118};
        QColor gripHighlight{255, 255, 255};
    };

    ~uiKorvaneDockingPaneTheme() override;

    // Three frame borders and the light border stand around the caption bar.
    static constexpr int kBorder = 4;

    int GetFloatingCaptionHeight(const QFont& font) const override;
    void DrawFloatingCaption(QPainter& painter, const QRect& area, const QString& title, const QFont& font, bool active,
                             bool grippers) const override;

    const Colours& GetColours() const { return m_colours; }
    // The bar inside the borders, as high as the font plus 6.
    static QRect CaptionBar(const QRect& area, const QFont& font);
    // Where the title starts: 8 pixels right of the grip dots (5 from the bar's left) when they show.
    static int TitleLeft(const QRect& bar, bool grippers);

private:
    Colours m_colours;
};
