#pragma once
// "Propriedades da Imagem": how strongly an image is faded while it is not selected. The slider runs 0 to 100 %
// of the image's brightness range 0 .. 230; moving it sets the brightness at once and redraws the 2D view.
// Opening it clears the selection so that the fade shows.

#include <QDialog>

class QLabel;
class utNiceSlider;
class vcCadBitmap;
class vcViewDocument;

class uiBitmapPropertiesDialog : public QDialog
{
public:
    static constexpr int kTemplate = 542;
    static constexpr int kFullBrightness = 230;

    uiBitmapPropertiesDialog(vcCadBitmap* image, vcViewDocument* doc, QWidget* parent = nullptr);

    // The slider position of a brightness (truncated, held within 0 .. 100) and the brightness of a position.
    static int PositionOf(int brightness);
    static int BrightnessOf(int position);

    void OnPosition(int position);

    utNiceSlider* Slider() const { return m_slider; }
    QLabel* ValueLabel() const { return m_value; }

private:
    vcCadBitmap* m_image;
    vcViewDocument* m_doc;
    utNiceSlider* m_slider;
    QLabel* m_value;
};
