/*
 * Maps an image's brightness to a percentage slider and back. The constructor lays out the
 * controls, clears the document's selection and loads the slider from the image. After that each
 * slider move runs OnPosition, which writes the brightness and redraws. The image and the document
 * may both be null.
 */
#include "forms/ui/uiBitmapPropertiesDialog.h"

#include "drawing/vcCadBitmap.h"
#include "util/ui/utDialogHelp.h"
#include "util/ui/utNiceSlider.h"
#include "util/ui/utTaskPanelDlg.h"
#include "view2d/vcViewDocument.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// Truncates before clamping: 57 gives 24.78 and so 24, 115 gives 50, and a brightness above 230 is
// held at 100.
int uiBitmapPropertiesDialog::PositionOf(int brightness)
{
    return std::clamp(int(double(brightness) / kFullBrightness * 100.0), 0, 100);
}

// Not clamped, so it relies on the slider's 0 .. 100 range. Because both conversions truncate, a
// round trip can lose a step: position 1 gives brightness 2, which maps back to position 0.
int uiBitmapPropertiesDialog::BrightnessOf(int position)
{
    return int(double(position) / 100.0 * kFullBrightness);
}

uiBitmapPropertiesDialog::uiBitmapPropertiesDialog(vcCadBitmap* image, vcViewDocument* doc, QWidget* parent)
    : QDialog(parent), m_image(image), m_doc(doc), m_slider(new utNiceSlider(Qt::Horizontal, this)),
      m_value(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Propriedades da Imagem"));
    setAccessibleName(windowTitle());
    utTaskPanelDlg::SetControlId(this, kTemplate);
    auto* heading = new QLabel(QString::fromUtf8("Desvanecimento da imagem não seleccionada"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setAccessibleName(heading->text());
    heading->setBuddy(m_slider);
    utTaskPanelDlg::SetControlId(heading, 1723);
    m_slider->setRange(0, 100);
    m_slider->setAccessibleName(heading->text());
    utTaskPanelDlg::SetControlId(m_slider, 1720);
    m_value->setAccessibleName(QStringLiteral("Percentagem"));
    utTaskPanelDlg::SetControlId(m_value, 1722);
    auto* close = new QPushButton(QStringLiteral("Fechar"), this);
    close->setAccessibleName(close->text());
    utTaskPanelDlg::SetControlId(close, 1);
    close->setDefault(true);

    auto* row = new QHBoxLayout;
    row->addWidget(m_slider, 1);
    row->addWidget(m_value);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    utDialogHelp::AddButton(buttons, this, kTemplate);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(row);
    layout->addLayout(buttons);

    if (m_doc) {
        m_doc->ClearSelection();
        m_doc->RedrawViews(true);
    }
    const int position = PositionOf(m_image ? m_image->GetBrightness() : 0);
    // Set before valueChanged is connected, so opening the dialog leaves the brightness alone.
    // Otherwise a brightness of 57 would show as 24 and be written back as 55.
    m_slider->setValue(position);
    m_value->setText(QStringLiteral("%1 %").arg(position));
    connect(m_slider, &QSlider::valueChanged, this, [this](int p) { OnPosition(p); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void uiBitmapPropertiesDialog::OnPosition(int position)
{
    m_value->setText(QStringLiteral("%1 %").arg(position));
    // Without an image the percentage still follows the slider, but nothing is stored.
    if (!m_image)
        return;
    m_image->SetBrightness(BrightnessOf(position));
    if (m_doc)
        m_doc->RedrawViews(true);
}
