#pragma once
// A drop-down list of the installed scalable fonts that shows each face's name and a sample in that face, in one
// of five styles: 0 the name in its own face, 1 the name in the list's font, 2 the name then the sample (the
// default), 3 the sample then the name, 4 the sample only. Faces whose names begin with "@" (vertical faces) are
// listed only when allowed. In the closed box the sample follows the chosen name's own width; in the list it
// follows the widest name.

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QMap>
#include <QPixmap>
#include <QString>

class QPainter;

class uiFontPreviewCombo : public QComboBox
{
public:
    // Item data of a smoothly scalable (TrueType-like) face.
    static constexpr int kTrueTypeFlag = 4;

    explicit uiFontPreviewCombo(QWidget* parent = nullptr);

    void SetFontHeight(int height, bool refill);
    int GetFontHeight() const { return m_fontHeight; }
    void SetStyle(int style) { m_style = style; }
    int GetStyle() const { return m_style; }
    void SetVerticalFonts(bool allowed) { m_verticalFonts = allowed; }
    void SetSampleText(const QString& text) { m_sample = text; }
    const QString& GetSampleText() const { return m_sample; }
    void SetSampleColour(const QColor& c) { m_sampleColour = c; }

    // Lists the faces again and selects the first.
    void Fill();
    // The preview font of a face (the list's font height, normal weight).
    QFont PreviewFont(const QString& face) const;
    int WidestName() const { return m_widestName; }
    int WidestSample() const { return m_widestSample; }
    // The width the drop-down list gets: the scroll bar, 15, and the widths the style shows.
    int DropDownWidth() const;
    // Where the item's texts go: the x of the name and of the sample (-1 when not drawn), for the list or for
    // the closed box.
    void TextPositions(const QString& face, int left, bool inEditPart, int* nameX, int* sampleX) const;
    // Draws one item (the delegate and the closed box).
    void DrawItem(QPainter& p, const QRect& rect, int row, bool selected, bool inEditPart) const;
    // The height of an item: the preview font's height plus 4.
    int ItemHeight() const;

    // The first picture of the icon strip of the bitmap (15 pixels a picture, white transparent); null without
    // the bitmap.
    static QPixmap IconOf(unsigned bitmapId);
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Measure();

    QPixmap m_trueTypeIcon;
    QPixmap m_otherIcon;

    QString m_sample = QStringLiteral("abcdeABCDE");
    QColor m_sampleColour;
    QMap<QString, QFont> m_fonts;
    int m_fontHeight = 16;
    int m_widestName = 0;
    int m_widestSample = 0;
    int m_style = 2;
    bool m_verticalFonts = false;
};
