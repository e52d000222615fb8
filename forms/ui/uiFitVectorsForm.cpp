/*
 * Turns the one selected bitmap, or the rendered picture of a toolpath outline, into contours,
 * with a preview of the reduced colours. The options sit in one process-wide Settings object,
 * which is exchanged with the controls, the registry and the parameters kept in each image. A
 * selection change starts a timer; when it fires, a newly selected image's parameters are loaded
 * and UpdateControls renews the preview. Vectorise maps the pixels to colour numbers, traces them,
 * moves the contours to their place in the drawing and hands them to the document. m_busy keeps
 * selection and mode slider events out meanwhile.
 */
#include "forms/ui/uiFitVectorsForm.h"

#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadToolpathOutline.h"
#include "drawing/vcSelectionList.h"
#include "forms/ui/CFontCtrl.h"
#include "geometry/geMatrix3.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "io/ImgBoundaryTracer.h"
#include "io/imgIndexedImage.h"
#include "io/imgTraceCurve.h"
#include "resources/kfxStringTable.h"
#include "util/ui/utColourButton.h"
#include "util/ui/utFormFit.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"
#include "util/utProgressBar.h"
#include "util/utUuid.h"
#include "util/utWorkingFlag.h"
#include "view2d/vcCadTool.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcViewDocument.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const QString kSection = QStringLiteral("uiFitVectorsForm");
constexpr unsigned kMessageType = 0x80;
constexpr int kMinColours = 2;
constexpr double kMinThreshold = 0.01, kMaxThreshold = 0.99;
constexpr double kMinBoundary = 1.0, kMaxBoundary = 10.0, kDefaultBoundary = 2.0;
constexpr double kBoundaryAreaSlack = 0.9; // the traced minimum area is the boundary size less this
constexpr unsigned kProgressSweepMs = 5000;
const utRGBQuad kWhite{255, 255, 255, 0};
const utRGBQuad kPreviewGrey{100, 100, 100, 0};

// The fourth member is left out, so entries that differ in it alone count as one colour.
bool SameColour(const utRGBQuad& a, const utRGBQuad& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

QString Name(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

// --- the arithmetic ---------------------------------------------------------------------------------------------

uiFitVectorsForm::Settings& uiFitVectorsForm::GetSettings()
{
    // One object serves every form in the process, so a new form starts from the values the last
    // one left and then reads the registry over them.
    static Settings settings;
    return settings;
}

int uiFitVectorsForm::CornerSliderPosition(double limit)
{
    // The slider runs against the limit: the smallest limit, 0.1, stands at 100. A limit of 1.0
    // gives 0.9 / 4.9 * 100 = 18.4, cut to 18, so position 82.
    const int a = std::clamp(int((limit - 0.1) / 4.9 * 100.0), 0, 100);
    return 100 - a;
}

double uiFitVectorsForm::CornerLimitAt(int position)
{
    // Position 82 gives 0.18 * 4.9 + 0.1 = 0.982, not the 1.0 that CornerSliderPosition started
    // from. A limit therefore loses precision on each trip through the slider.
    return std::clamp((100 - position) / 100.0 * 4.9 + 0.1, 0.1, 5.0);
}

int uiFitVectorsForm::DistinctColours(const std::array<utRGBQuad, 256>& palette, std::array<utRGBQuad, 16>& colours)
{
    int count = 0;
    // Entry 0 opens the list, so the count is at least 1, and the colours keep the order of their
    // first appearance: red, blue, red, green gives red, blue, green. The scan ends at
    // kMaxColours, and later colours are left out.
    colours[size_t(count++)] = palette[0];
    for (size_t i = 1; i < palette.size() && count < kMaxColours; ++i) {
        bool known = false;
        for (int k = 0; k < count && !known; ++k)
            known = SameColour(colours[size_t(k)], palette[i]);
        if (!known)
            colours[size_t(count++)] = palette[i];
    }
    return count;
}

int uiFitVectorsForm::Brightness(const utRGBQuad& c)
{
    // The weights add up to 1024, which the shift by 10 divides out again: white gives 255, black
    // 0 and pure green 601 * 255 / 1024 = 149.
    return (306 * c.red + 601 * c.green + 117 * c.blue) >> 10;
}

// --- life ---------------------------------------------------------------------------------------------------------

uiFitVectorsForm::uiFitVectorsForm(vcViewDocument* doc) : m_doc(doc)
{
    SetFullPanel(true);
    LoadTraceBitmapSettings();
    if (m_doc) {
        if (vcCadToolManager* tools = m_doc->GetToolManager())
            tools->SetCurrentTool(QStringLiteral("vcBitmapSelectTool"), m_doc->GetView());
        Attach(m_doc->GetSelection());
    }
    ReadRegistry();
}

uiFitVectorsForm::~uiFitVectorsForm()
{
    // If the form has already left the panel, m_doc is null and this does nothing.
    Release();
}

void uiFitVectorsForm::Release()
{
    if (!m_doc)
        return;
    SaveTraceBitmapSettings();
    // Detached before the selection is cleared below, so that the clearing does not come back as a
    // SelectionChanged that starts the timer.
    Detach();
    ForgetImage();
    vcViewDocument* doc = m_doc;
    // Cleared before the tool and the selection change: if one of those calls leads back into the
    // form, UpdateControls, SelectedImage and Vectorise find no document and return. The local
    // pointer serves the rest of the function.
    m_doc = nullptr;
    doc->ActivateSelectTool(0, false);
    if (vcSelectionList* selection = doc->GetSelection(); selection && !selection->IsEmpty()) {
        doc->ClearSelection();
        if (doc->GetView())
            doc->GetView()->Invalidate();
    }
    WriteRegistry();
}

// m_hosted remembers that the form has had a panel item. A call without an item before that time
// is no removal and must not release the document.
void uiFitVectorsForm::OnTaskPanelItemSet()
{
    utTaskPanelDlg::OnTaskPanelItemSet();
    // Taken out of the tool box: the form lets go of the job at once.
    if (GetTaskPanelItem())
        m_hosted = true;
    else if (m_hosted)
        Release();
}

void uiFitVectorsForm::ReadRegistry()
{
    Settings& s = GetSettings();
    s.useColours = utGetProfileBool(kSection, QStringLiteral("fvfUseColours"), s.useColours);
    // The colour count and the threshold fall back to fixed defaults when the registry has no
    // value, while the other options fall back to what the settings hold at the moment.
    s.colourCount =
        std::clamp(utGetProfileInt(kSection, QStringLiteral("fvfNumColours"), 16), kMinColours, kMaxColours);
    const double threshold = utGetProfileDouble(kSection, QStringLiteral("fvfThresholdValue"), 0.5);
    // std::clamp returns a NaN unchanged, so the finite test has to come first. A stored 3.0
    // becomes 0.99, while a NaN or an infinity becomes 0.5.
    s.threshold = std::isfinite(threshold) ? std::clamp(threshold, kMinThreshold, kMaxThreshold) : 0.5;
    // Linking is always on: the value read is not used.
    s.linkColours = true;
    // Each channel is kept as a number of its own and limited to 0..255 before RGB packs the three
    // into one value, where a channel has a single byte.
    const int red =
        std::clamp(utGetProfileInt(kSection, QStringLiteral("fvfLinkColourRed"), GetRValue(s.linkColour)), 0, 255);
    const int green =
        std::clamp(utGetProfileInt(kSection, QStringLiteral("fvfLinkColourGreen"), GetGValue(s.linkColour)), 0, 255);
    const int blue =
        std::clamp(utGetProfileInt(kSection, QStringLiteral("fvfLinkColourBlue"), GetBValue(s.linkColour)), 0, 255);
    s.linkColour = RGB(red, green, blue);
    const double size = utGetProfileDouble(kSection, QStringLiteral("fvfMinBoundaryArea"), s.minBoundarySize);
    s.minBoundarySize = std::isfinite(size) ? std::clamp(size, kMinBoundary, kMaxBoundary) : kDefaultBoundary;
}

void uiFitVectorsForm::WriteRegistry() const
{
    const Settings& s = GetSettings();
    utWriteProfileBool(kSection, QStringLiteral("fvfUseColours"), s.useColours);
    utWriteProfileInt(kSection, QStringLiteral("fvfNumColours"), s.colourCount);
    utWriteProfileDouble(kSection, QStringLiteral("fvfThresholdValue"), s.threshold);
    utWriteProfileBool(kSection, QStringLiteral("fvfLinkColours"), s.linkColours);
    utWriteProfileInt(kSection, QStringLiteral("fvfLinkColourRed"), GetRValue(s.linkColour));
    utWriteProfileInt(kSection, QStringLiteral("fvfLinkColourGreen"), GetGValue(s.linkColour));
    utWriteProfileInt(kSection, QStringLiteral("fvfLinkColourBlue"), GetBValue(s.linkColour));
    utWriteProfileDouble(kSection, QStringLiteral("fvfMinBoundaryArea"), s.minBoundarySize);
}

// Needs the check boxes, so it must not run before CreateControls. The two callers keep to that:
// OnInitDialog, and the timer that CreateControls makes. The image's values replace those in the
// shared settings, so they hold for the whole process afterwards.
void uiFitVectorsForm::ReadImageParameters(vcCadBitmap* image)
{
    Settings& s = GetSettings();
    s.useColours = image->GetBoolParameter(QStringLiteral("fvfUseColours"), s.useColours, true);
    s.colourCount =
        std::clamp(image->GetIntParameter(QStringLiteral("fvfNumColours"), 16, true), kMinColours, kMaxColours);
    const double threshold = image->GetDoubleParameter(QStringLiteral("fvfThresholdValue"), 0.5, true);
    s.threshold = std::isfinite(threshold) ? std::clamp(threshold, kMinThreshold, kMaxThreshold) : 0.5;
    image->GetBoolParameter(QStringLiteral("fvfLinkColours"), s.linkColours, true); // read, not used
    const int red =
        std::clamp(image->GetIntParameter(QStringLiteral("fvfLinkColourRed"), GetRValue(s.linkColour), true), 0, 255);
    const int green =
        std::clamp(image->GetIntParameter(QStringLiteral("fvfLinkColourGreen"), GetGValue(s.linkColour), true), 0, 255);
    const int blue =
        std::clamp(image->GetIntParameter(QStringLiteral("fvfLinkColourBlue"), GetBValue(s.linkColour), true), 0, 255);
    s.linkColour = RGB(red, green, blue);
    const double size = image->GetDoubleParameter(QStringLiteral("fvfMinBoundaryArea"), s.minBoundarySize, true);
    s.minBoundarySize = std::isfinite(size) ? std::clamp(size, kMinBoundary, kMaxBoundary) : kDefaultBoundary;
    // Bit i belongs to box i: 5 ticks the first and the third box. With a colour count of 2 the
    // third stays clear, which is why the count has to be read before this loop.
    const int checked = image->GetIntParameter(QStringLiteral("fvfCheckedColours"), 0, true);
    for (int i = 0; i < kMaxColours; ++i) {
        // With signals on, the first tick would run UpdateControls, and that writes the parameters
        // back into the image before the remaining boxes, the corner limit and the tolerance have
        // been read from it.
        const QSignalBlocker block(m_checks[size_t(i)]);
        m_checks[size_t(i)]->setChecked(i < s.colourCount && (checked & (1 << i)));
    }
    SetTraceCornerLimit(image->GetDoubleParameter(QStringLiteral("fvfCornerLimit"), GetTraceCornerLimit(), true));
    SetTracePixelTolerance(image->GetDoubleParameter(QStringLiteral("fvfTolerance"), GetTracePixelTolerance(), true));
}

void uiFitVectorsForm::WriteImageParameters(vcCadBitmap* image) const
{
    const Settings& s = GetSettings();
    image->SetBoolParameter(QStringLiteral("fvfUseColours"), s.useColours);
    image->SetIntParameter(QStringLiteral("fvfNumColours"), s.colourCount);
    image->SetDoubleParameter(QStringLiteral("fvfThresholdValue"), s.threshold);
    image->SetBoolParameter(QStringLiteral("fvfLinkColours"), s.linkColours);
    image->SetIntParameter(QStringLiteral("fvfLinkColourRed"), GetRValue(s.linkColour));
    image->SetIntParameter(QStringLiteral("fvfLinkColourGreen"), GetGValue(s.linkColour));
    image->SetIntParameter(QStringLiteral("fvfLinkColourBlue"), GetBValue(s.linkColour));
    image->SetDoubleParameter(QStringLiteral("fvfMinBoundaryArea"), s.minBoundarySize);
    // The reverse of the loop in ReadImageParameters: the first and the third box ticked give 1 +
    // 4 = 5.
    int checked = 0;
    for (int i = 0; i < kMaxColours; ++i)
        if (m_checks[size_t(i)]->isChecked())
            checked |= 1 << i;
    image->SetIntParameter(QStringLiteral("fvfCheckedColours"), checked);
    image->SetDoubleParameter(QStringLiteral("fvfCornerLimit"), GetTraceCornerLimit());
    image->SetDoubleParameter(QStringLiteral("fvfTolerance"), GetTracePixelTolerance());
}

void uiFitVectorsForm::ForgetImage()
{
    // The nil id tells OnPreviewTimer that no image is loaded, so it reads the parameters of the
    // next one it finds, even if that is the same image.
    m_imageId = UUID{};
    m_colourCount = 0;
    // The boxes are null until CreateControls has run, and Release can come from the destructor of
    // a form that never got that far.
    for (QCheckBox* box : m_checks)
        if (box) {
            // The image may still be selected here. An unblocked change would run UpdateControls
            // and store the emptied boxes in its parameters.
            const QSignalBlocker block(box);
            box->setChecked(false);
        }
}

// --- controls ---------------------------------------------------------------------------------------------------

bool uiFitVectorsForm::CreateControls(unsigned)
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    auto bold = [&](const char* text, int id) {
        auto* label = new CBoldCtrl<QLabel>(Name(text), this);
        SetControlId(label, id);
        return label;
    };
    auto label = [&](const char* text, int id) {
        auto* l = new QLabel(Name(text), this);
        SetControlId(l, id);
        return l;
    };
    auto slider = [&](int id, const char* name) {
        auto* s = new QSlider(Qt::Horizontal, this);
        SetControlId(s, id);
        s->setAccessibleName(Name(name));
        return s;
    };
    m_heading = bold("Tipo de vectorização", 1286);
    grid->addWidget(m_heading, row++, 0, 1, 4);
    auto* modes = new QButtonGroup(this);
    m_colourMode = new CBoldCtrl<QRadioButton>(Name("A Cores"), this);
    SetControlId(m_colourMode, 1001);
    m_colourMode->setAccessibleName(Name("A Cores"));
    m_thresholdMode = new CBoldCtrl<QRadioButton>(Name("Preto e Branco"), this);
    SetControlId(m_thresholdMode, 1002);
    m_thresholdMode->setAccessibleName(Name("Preto e Branco"));
    modes->addButton(m_colourMode);
    modes->addButton(m_thresholdMode);
    grid->addWidget(m_colourMode, row, 0, 1, 2);
    grid->addWidget(m_thresholdMode, row++, 2, 1, 2);

    m_modeLabel = bold("Número de Cores / Limite", 1256);
    grid->addWidget(m_modeLabel, row++, 0, 1, 4);
    m_min = label("Min", 1275);
    m_modeSlider = slider(1255, "Número de Cores / Limite");
    m_modeLabel->setBuddy(m_modeSlider);
    m_max = label("Max", 1276);
    m_modeValue = label("", 1280);
    m_modeValue->setAccessibleName(Name("Valor"));
    grid->addWidget(m_min, row, 0);
    grid->addWidget(m_modeSlider, row, 1, 1, 2);
    grid->addWidget(m_max, row, 3);
    grid->addWidget(m_modeValue, row++, 4);
    m_reset = new QPushButton(Name("Reiniciar"), this);
    SetControlId(m_reset, 1279);
    m_reset->setAccessibleName(Name("Reiniciar"));
    grid->addWidget(m_reset, row++, 0, 1, 2);

    m_coloursLabel = bold("Cores a vectorizar ...", 1257);
    grid->addWidget(m_coloursLabel, row++, 0, 1, 4);
    for (int i = 0; i < kMaxColours; ++i) {
        const QString name = QStringLiteral("Cor %1").arg(i + 1);
        auto* swatch = new utColourButton(this);
        SetControlId(swatch, 1258 + i);
        swatch->setAccessibleName(name);
        auto* box = new QCheckBox(this);
        // The first box has 1000 and the second goes on at 1003, because 1001 and 1002 belong to
        // the two mode radios.
        SetControlId(box, i == 0 ? 1000 : 1003 + i - 1);
        box->setAccessibleName(name);
        m_swatches[size_t(i)] = swatch;
        m_checks[size_t(i)] = box;
        // Four cells to a row: box 5 lands in the second row, second column. The row counter
        // itself stays put during the loop and is moved past the block afterwards.
        const int r = row + (i / 4), c = (i % 4);
        auto* cell = new QHBoxLayout;
        cell->addWidget(box);
        cell->addWidget(swatch);
        grid->addLayout(cell, r, c);
        // However the box changes (a click, the keyboard, an assistive tool's toggle, its swatch) the preview
        // follows; the form's own settings of the boxes block their signals.
        connect(swatch, &QAbstractButton::clicked, this, [box] { box->setChecked(!box->isChecked()); });
        connect(box, &QCheckBox::toggled, this, [this] {
            DoDataExchange(true);
            UpdateControls();
        });
    }
    row += 4;
    m_link = new QCheckBox(Name("Ligar as várias cores seleccionadas"), this);
    SetControlId(m_link, 1277);
    m_link->setAccessibleName(Name("Ligar as várias cores seleccionadas"));
    grid->addWidget(m_link, row++, 0, 1, 4);
    m_linkLabel = label("Cor da Vectorização", 1278);
    m_linkPicker = new utColourButton(this);
    SetControlId(m_linkPicker, 1018);
    m_linkPicker->setAccessibleName(Name("Cor ..."));
    grid->addWidget(m_linkLabel, row, 0, 1, 2);
    grid->addWidget(m_linkPicker, row++, 2);

    auto* corners = bold("Cantos", 1284);
    grid->addWidget(corners, row++, 0, 1, 4);
    m_cornerSlider = slider(1281, "Cantos");
    corners->setBuddy(m_cornerSlider);
    m_cornerValue = label("", 1282);
    m_cornerValue->setAccessibleName(Name("Valor dos cantos"));
    grid->addWidget(new QLabel(Name("Solto"), this), row, 0);
    grid->addWidget(m_cornerSlider, row, 1, 1, 2);
    grid->addWidget(new QLabel(Name("Apertado"), this), row, 3);
    grid->addWidget(m_cornerValue, row++, 4);
    auto* cornerDefault = new QPushButton(Name("Cantos por Defeito"), this);
    SetControlId(cornerDefault, 1285);
    cornerDefault->setAccessibleName(Name("Cantos por Defeito"));
    grid->addWidget(cornerDefault, row++, 0, 1, 2);

    auto* noise = bold("Filtro de Ruído", 1287);
    grid->addWidget(noise, row++, 0, 1, 4);
    m_noiseSlider = slider(1288, "Filtro de Ruído");
    noise->setBuddy(m_noiseSlider);
    m_noiseValue = label("", 1289);
    m_noiseValue->setAccessibleName(Name("Valor do filtro"));
    grid->addWidget(new QLabel(Name("1 Pixel"), this), row, 0);
    grid->addWidget(m_noiseSlider, row, 1, 1, 2);
    grid->addWidget(new QLabel(Name("10 Pixeis"), this), row, 3);
    grid->addWidget(m_noiseValue, row++, 4);
    auto* noiseDefault = new QPushButton(Name("Ruído por Defeito"), this);
    SetControlId(noiseDefault, 1291);
    noiseDefault->setAccessibleName(Name("Ruído por Defeito"));
    grid->addWidget(noiseDefault, row++, 0, 1, 2);

    m_replace = new CBoldCtrl<QCheckBox>(Name("Substituir os vectores existentes"), this);
    SetControlId(m_replace, 1292);
    m_replace->setAccessibleName(Name("Substituir os vectores existentes"));
    grid->addWidget(m_replace, row++, 0, 1, 4);
    m_noImage = bold("Nenhuma imagem seleccionada\r\n\r\nSeleccione uma imagem para vectorizar", 1274);
    // The text has carriage return and line feed pairs; the label needs just the line feeds to
    // break its lines.
    m_noImage->setText(m_noImage->text().remove(QLatin1Char('\r')));
    m_noImage->setWordWrap(true);
    grid->addWidget(m_noImage, row++, 0, 1, 4);
    m_vectorise = new QPushButton(Name("Vectorizar"), this);
    SetControlId(m_vectorise, 1);
    m_vectorise->setDefault(true);
    m_vectorise->setAccessibleName(Name("Vectorizar"));
    m_close = new QPushButton(Name("Fechar"), this);
    SetControlId(m_close, 2);
    m_close->setAccessibleName(Name("Fechar"));
    grid->addWidget(m_vectorise, row, 0, 1, 2);
    grid->addWidget(m_close, row, 2, 1, 2);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(kPreviewDelayMs);
    m_timer->setObjectName(QStringLiteral("timer%1").arg(kPreviewTimerId));
    connect(m_timer, &QTimer::timeout, this, [this] { OnPreviewTimer(); });

    // Connected to clicked, not toggled, so that the setChecked calls in DoDataExchange do not
    // lead back into SetMode.
    connect(m_colourMode, &QRadioButton::clicked, this, [this] { SetMode(true); });
    connect(m_thresholdMode, &QRadioButton::clicked, this, [this] { SetMode(false); });
    connect(m_modeSlider, &QSlider::valueChanged, this, [this] {
        // UpdateControls would enable the Vectorizar button again in the middle of a run.
        if (m_busy)
            return;
        ReadModeSlider();
        UpdateControls();
    });
    // The corner limit matters to the tracing, not to the preview, so no UpdateControls follows.
    // The image gets the new value with the next WriteImageParameters, at the latest when a run
    // starts.
    connect(m_cornerSlider, &QSlider::valueChanged, this, [this](int p) {
        m_cornerValue->setText(QString::asprintf("%d%%", p));
        SetTraceCornerLimit(CornerLimitAt(p));
    });
    connect(cornerDefault, &QPushButton::clicked, this, [this] {
        // The default goes straight into the trace settings and the slider is then moved to match.
        // Moving the slider alone would store the value of its nearest whole step instead.
        SetTraceCornerLimit(imgTraceSettings::kDefaultCornerLimit);
        WriteCornerAndNoiseSliders();
    });
    connect(m_noiseSlider, &QSlider::valueChanged, this, [this](int p) {
        m_noiseValue->setText(QString::asprintf("%d", p));
        GetSettings().minBoundarySize = std::clamp(double(p), kMinBoundary, kMaxBoundary);
    });
    connect(noiseDefault, &QPushButton::clicked, this, [this] {
        GetSettings().minBoundarySize = kDefaultBoundary;
        WriteCornerAndNoiseSliders();
    });
    connect(m_reset, &QPushButton::clicked, this, [this] {
        for (QCheckBox* box : m_checks) {
            // Blocked so that the preview is rebuilt once after the loop and not for every box
            // that loses its tick.
            const QSignalBlocker block(box);
            box->setChecked(false);
        }
        DoDataExchange(true);
        UpdateControls();
    });
    connect(m_linkPicker, &QAbstractButton::clicked, this, [this] {
        Settings& s = GetSettings();
        // Qt keeps the custom colours for the whole program, so these three places are filled
        // again each time before the dialog opens.
        QColorDialog::setCustomColor(0, QColor(150, 0, 0));
        QColorDialog::setCustomColor(1, QColor(0, 150, 0));
        QColorDialog::setCustomColor(2, QColor(0, 0, 150));
        const QColor c = QColorDialog::getColor(
            QColor(GetRValue(s.linkColour), GetGValue(s.linkColour), GetBValue(s.linkColour)), this, Name("Cor ..."));
        // A cancelled dialog returns an invalid colour; the link colour and the preview stay as
        // they are.
        if (!c.isValid())
            return;
        s.linkColour = RGB(c.red(), c.green(), c.blue());
        m_linkPicker->SetColour(s.linkColour);
        UpdateControls();
    });
    connect(m_vectorise, &QPushButton::clicked, this, [this] { Vectorise(); });
    connect(m_close, &QPushButton::clicked, this, [this] { Close(); });
    return true;
}

bool uiFitVectorsForm::OnInitDialog()
{
    const bool ok = utTaskPanelDlg::OnInitDialog();
    // WriteModeSlider returns without touching the slider unless this is set.
    m_sliderWrite = true;
    // Read before the range and the position are set, because the image's mode and colour count
    // decide both.
    if (vcCadBitmap* image = SelectedImage())
        ReadImageParameters(image);
    SetModeRange();
    WriteModeSlider();
    {
        // a range that clamps the value is no move of the user's
        const QSignalBlocker corner(m_cornerSlider), noise(m_noiseSlider);
        m_cornerSlider->setRange(0, 100);
        m_noiseSlider->setRange(int(kMinBoundary), int(kMaxBoundary));
    }
    m_replace->setChecked(true);
    // There is nothing to replace until a run of this form has added contours; Vectorise enables
    // the box then.
    m_replace->setEnabled(m_resultExists);
    m_link->hide();
    m_linkPicker->SetColour(GetSettings().linkColour);
    m_linkPicker->setEnabled(GetSettings().linkColours);
    WriteCornerAndNoiseSliders();
    DoDataExchange(false);
    UpdateControls();
    utFitFormToParent(this);
    return ok;
}

void uiFitVectorsForm::SetModeRange()
{
    // The mode has already changed here, and the slider cuts its old value to the new range.
    // Position 50, a threshold of 0.50, would be cut to kMaxColours on the change to colours and,
    // with signals on, be stored by ReadModeSlider as the colour count.
    const QSignalBlocker block(m_modeSlider);
    if (GetSettings().useColours) {
        m_modeSlider->setRange(kMinColours, kMaxColours);
        m_min->setText(QStringLiteral("Min"));
    } else {
        // The steps are hundredths, so the ends match kMinThreshold and kMaxThreshold.
        m_modeSlider->setRange(1, 99);
    }
}

void uiFitVectorsForm::WriteModeSlider()
{
    if (!m_sliderWrite)
        return;
    const Settings& s = GetSettings();
    // The slider holds whole steps. A threshold of 0.555 stands at 55 and, with signals on, would
    // come back into the settings as 0.55.
    const QSignalBlocker block(m_modeSlider);
    if (s.useColours) {
        m_modeSlider->setValue(s.colourCount);
        m_modeValue->setText(QString::asprintf("%d", s.colourCount));
    } else {
        m_modeSlider->setValue(int(s.threshold * 100.0));
        m_modeValue->setText(QString::asprintf("%1.2f", s.threshold));
    }
}

void uiFitVectorsForm::ReadModeSlider()
{
    Settings& s = GetSettings();
    const int p = m_modeSlider->value();
    if (s.useColours) {
        s.colourCount = std::clamp(p, kMinColours, kMaxColours);
        m_modeValue->setText(QString::asprintf("%d", s.colourCount));
    } else {
        // Position 37 is stored as 0.37; the division must be in floating point, as 37 / 100 in
        // integers is 0.
        s.threshold = std::clamp(p / 100.0, kMinThreshold, kMaxThreshold);
        m_modeValue->setText(QString::asprintf("%1.2f", s.threshold));
    }
}

void uiFitVectorsForm::WriteCornerAndNoiseSliders()
{
    const int corner = CornerSliderPosition(GetTraceCornerLimit());
    {
        // With signals on, the slider's handler would replace the exact limit by that of the whole
        // step, 1.0 by 0.982. The blocked handler also sets the text beside the slider, so that is
        // done by hand below.
        const QSignalBlocker block(m_cornerSlider);
        m_cornerSlider->setValue(corner);
    }
    m_cornerValue->setText(QString::asprintf("%d%%", corner));
    // A fraction is cut for display: a size of 2.5 shows as 2, and with the signals blocked the
    // setting keeps 2.5.
    const int noise = int(GetSettings().minBoundarySize);
    {
        const QSignalBlocker block(m_noiseSlider);
        m_noiseSlider->setValue(noise);
    }
    m_noiseValue->setText(QString::asprintf("%d", noise));
}

void uiFitVectorsForm::SetMode(bool colours)
{
    // Set first, because the slider's range, its position and the radios are all derived from it
    // in the calls below.
    GetSettings().useColours = colours;
    m_sliderWrite = true;
    SetModeRange();
    WriteModeSlider();
    DoDataExchange(false);
    UpdateControls();
}

bool uiFitVectorsForm::DoDataExchange(bool saveAndValidate)
{
    // The controls do not exist before CreateControls; false tells the caller that nothing was
    // exchanged.
    if (!m_colourMode)
        return false;
    const Settings& s = GetSettings();
    if (!saveAndValidate) {
        m_colourMode->setChecked(s.useColours);
        m_thresholdMode->setChecked(!s.useColours);
        m_link->setChecked(s.linkColours);
        WriteModeSlider();
        return true;
    }
    // The mode is all that is taken from the controls here. The colour count, threshold, noise
    // size and link colour reach the settings through the handlers of their own controls.
    GetSettings().useColours = m_colourMode->isChecked();
    return true;
}

vcCadBitmap* uiFitVectorsForm::SelectedImage() const
{
    vcSelectionList* selection = m_doc ? m_doc->GetSelection() : nullptr;
    // Exactly one object must be selected; two bitmaps together count as no image, just as an
    // empty selection does.
    if (!selection || selection->GetCount() != 1)
        return nullptr;
    return fwDynamicCast<vcCadBitmap>(selection->GetHead());
}

vcCadToolpathOutline* uiFitVectorsForm::SelectedOutline() const
{
    vcSelectionList* selection = m_doc ? m_doc->GetSelection() : nullptr;
    if (!selection || selection->GetCount() != 1)
        return nullptr;
    auto* outline = dynamic_cast<vcCadToolpathOutline*>(selection->GetHead());
    // An outline without a picture, or with a null one, is no candidate, so Vectorise can use
    // GetImage() of the result without a further test.
    return outline && outline->GetImage() && !outline->GetImage()->isNull() ? outline : nullptr;
}

bool uiFitVectorsForm::BuildOutlineImage(const QImage& picture, imgIndexedImage& out)
{
    const int w = picture.width(), h = picture.height();
    imgIndexedImage traced(w, h);
    if (!traced.HasPixels())
        return false;
    // QImage has palette indices in these formats alone; for others pixelIndex is not valid and
    // the colour itself has to be compared.
    const bool indexed = picture.format() == QImage::Format_Indexed8 || picture.format() == QImage::Format_Mono ||
                         picture.format() == QImage::Format_MonoLSB;
    for (int y = 0; y < h; ++y) {
        // QImage counts its rows from the top, whereas row 0 of the traced image is placed at the
        // box's MinY. With a height of 100, picture row 0 goes to row 99.
        uint8_t* row = traced.Row(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            // The mask drops the alpha byte, so black counts as black whatever its opacity.
            const bool zero = indexed ? picture.pixelIndex(x, y) == 0 : (picture.pixel(x, y) & 0xFFFFFF) == 0;
            // Index 0 or black becomes 1, the number that Vectorise asks the tracer for when the
            // source is an outline.
            row[x] = zero ? 1 : 0;
        }
    }
    out = traced.Doubled();
    return out.HasPixels();
}

bool uiFitVectorsForm::UpdateControls()
{
    if (!m_doc || !m_colourMode)
        return false;
    // The radios are read into the settings first, since the branch below goes by s.useColours and
    // s refers to that same object.
    DoDataExchange(true);
    const Settings& s = GetSettings();
    vcCadBitmap* image = SelectedImage();
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_colourMode, m_thresholdMode, m_modeLabel, m_min, m_max, m_modeSlider})
        w->setEnabled(image != nullptr);
    m_coloursLabel->setEnabled(image != nullptr);
    if (!image) {
        for (QWidget* w : std::initializer_list<QWidget*>{m_link, m_linkLabel, m_linkPicker, m_reset})
            w->hide();
        for (int i = 0; i < kMaxColours; ++i) {
            m_swatches[size_t(i)]->hide();
            m_checks[size_t(i)]->hide();
        }
        // One toolpath outline with a rendered picture can be traced too.
        const bool outline = SelectedOutline() != nullptr;
        m_noImage->setVisible(!outline);
        m_vectorise->setEnabled(outline);
        return true;
    }
    m_noImage->hide();
    if (s.useColours) {
        m_linkLabel->show();
        m_coloursLabel->show();
        m_linkPicker->show();
        m_reset->show();
        // Has to come before GetPalette: the swatches are to show the colours that are left after
        // the reduction.
        image->ReduceColours(s.colourCount);
        const std::vector<utRGBQuad> shown = image->GetPalette();
        // Emptied first, so that a palette shorter than the previous one leaves no old entries
        // behind it.
        m_palette.fill(utRGBQuad{});
        std::copy_n(shown.begin(), std::min<size_t>(shown.size(), 256), m_palette.begin());
        m_colourCount = DistinctColours(m_palette, m_colours);
        // A box past the last distinct colour is hidden but may keep its tick. The link loop below
        // and BuildTraceImage stop at m_colourCount, so such a tick changes neither the preview
        // nor the trace.
        for (int i = 0; i < kMaxColours; ++i) {
            const bool on = i < m_colourCount;
            if (on)
                m_swatches[size_t(i)]->SetColour(
                    RGB(m_colours[size_t(i)].red, m_colours[size_t(i)].green, m_colours[size_t(i)].blue));
            m_swatches[size_t(i)]->setVisible(on);
            m_checks[size_t(i)]->setVisible(on);
        }
        m_linkPicker->setEnabled(s.linkColours);
        if (s.linkColours) {
            // The link colour is painted into a copy. BuildTraceImage later looks up each
            // m_palette entry among m_colours, and an entry already painted over might no longer
            // be found there.
            m_linkPalette = m_palette;
            // The members are filled in the order blue, green, red, the reverse of the RGB calls
            // above.
            const utRGBQuad link{uint8_t(GetBValue(s.linkColour)), uint8_t(GetGValue(s.linkColour)),
                                 uint8_t(GetRValue(s.linkColour)), 0};
            bool changed = false;
            for (utRGBQuad& entry : m_linkPalette)
                for (int i = 0; i < m_colourCount; ++i)
                    if (m_checks[size_t(i)]->isChecked() && SameColour(entry, m_colours[size_t(i)])) {
                        entry = link;
                        changed = true;
                        break;
                    }
            // With no box ticked there is nothing to paint, and the image keeps the palette that
            // the reduction gave it.
            if (changed)
                image->SetPalette(m_linkPalette.data());
        }
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{m_link, m_linkLabel, m_linkPicker, m_reset, m_coloursLabel})
            w->hide();
        for (int i = 0; i < kMaxColours; ++i) {
            m_swatches[size_t(i)]->hide();
            m_checks[size_t(i)]->hide();
        }
        image->Threshold(s.threshold, kPreviewGrey.red);
    }
    m_replace->setEnabled(m_resultExists);
    // Remembering the id keeps the next timer call for this image from loading its parameters
    // again.
    m_imageId = image->GetId();
    WriteImageParameters(image);
    m_vectorise->setEnabled(true);
    if (vcCadViewFrame* view = m_doc->GetView()) {
        m_doc->Draw(view);
        view->Invalidate();
    }
    return true;
}

void uiFitVectorsForm::SelectionChanged()
{
    // A run can change the selection itself when it adds its contours; that must not count as the
    // user's choice of another object.
    if (m_busy)
        return;
    // The last result belongs to the former selection. From here on a run adds its contours next
    // to it instead of undoing it.
    m_resultExists = false;
    // Starting a running timer begins the wait anew, so a quick series of selection changes leads
    // to one preview at its end. The timer is still missing when a change arrives before
    // CreateControls, as the constructor already attaches the form.
    if (m_timer)
        m_timer->start();
}

void uiFitVectorsForm::OnPreviewTimer()
{
    if (m_timer)
        m_timer->stop();
    vcCadBitmap* image = SelectedImage();
    if (!image)
        return;
    // Three cases: with no image loaded the parameters are read; with another image the old one is
    // forgotten first; with the same image the settings in memory stand and the preview alone is
    // renewed.
    const bool unknown = utUuidIsNil(&m_imageId);
    if (unknown || !(m_imageId == image->GetId())) {
        if (!unknown)
            ForgetImage();
        ReadImageParameters(image);
        m_sliderWrite = true;
        SetModeRange();
        WriteModeSlider();
        WriteCornerAndNoiseSliders();
    }
    DoDataExchange(false);
    UpdateControls();
}

// --- the run ----------------------------------------------------------------------------------------------------

bool uiFitVectorsForm::BuildTraceImage(vcCadBitmap* image, imgIndexedImage& out, std::vector<int>& indices)
{
    // Fills out with a number for each pixel, not its palette index, and indices with the numbers
    // to trace. When it returns false the user has already been told, so the caller just leaves.
    const Settings& s = GetSettings();
    const int w = image->GetImageWidth(), h = image->GetImageHeight();
    imgIndexedImage traced(w, h);
    if (!traced.HasPixels()) {
        utMessageBoxId(kNoColoursMessage, kMessageType);
        return false;
    }
    std::array<uint8_t, 256> map{};
    if (s.useColours) {
        std::vector<int> chosen;
        for (int i = 0; i < m_colourCount; ++i)
            if (m_checks[size_t(i)]->isChecked())
                chosen.push_back(i);
        if (chosen.empty()) {
            utMessageBoxId(kNoColoursMessage, kMessageType);
            return false;
        }
        for (size_t e = 0; e < 256; ++e) {
            int found = -1;
            for (int i = 0; i < m_colourCount && found < 0; ++i)
                if (SameColour(m_palette[e], m_colours[size_t(i)]))
                    found = i;
            // DistinctColours stops at kMaxColours, so in a palette with more colours some entries
            // match none. The run is then refused, whether or not a pixel uses such an entry.
            if (found < 0) {
                utMessageBoxId(kNoColoursMessage, kMessageType);
                return false;
            }
            // Linked colours share the number of the first ticked one. With colours 1 and 3
            // ticked, entries of colour 3 are mapped to 1 and just 1 is traced, so touching areas
            // of the two become one shape; unlinked, 1 and 3 are traced apart.
            if (s.linkColours && std::find(chosen.begin(), chosen.end(), found) != chosen.end())
                found = chosen.front();
            map[e] = uint8_t(found);
        }
        if (s.linkColours)
            indices = {chosen.front()};
        else
            indices = chosen;
    } else {
        const Settings& settings = GetSettings();
        // A threshold of 0.5 gives 128: brightness 128 still counts as dark and becomes 0, 129
        // becomes 1. Since 0 is the one number traced, the contours follow the dark areas.
        const int limit = int(settings.threshold * 256.0);
        const auto& stored = image->GetSavedPalette();
        // The transparent entry is put on the light side whatever its colour, so it yields no
        // contours.
        const int transparent = image->GetTransparentIndex();
        for (int e = 0; e < 256; ++e)
            map[size_t(e)] = (e == transparent || Brightness(stored[size_t(e)]) > limit) ? 1 : 0;
        indices = {0};
    }
    for (int y = 0; y < h; ++y) {
        uint8_t* row = traced.Row(y);
        // The mask keeps the index inside the 256 entries of the map.
        for (int x = 0; x < w; ++x)
            row[x] = map[size_t(image->GetPixelIndex(x, y) & 0xFF)];
    }
    out = traced.Doubled();
    if (!out.HasPixels()) {
        utMessageBoxId(kNoColoursMessage, kMessageType);
        return false;
    }
    return true;
}

void uiFitVectorsForm::Vectorise()
{
    // The progress bar can let clicks through while a run is going; a second run is refused here.
    if (!m_doc || m_busy)
        return;
    utWorkingFlag working(&m_busy);
    vcCadBitmap* image = SelectedImage();
    vcCadToolpathOutline* outline = image ? nullptr : SelectedOutline();
    if (!image && !outline)
        return; // nothing traceable: no word
    const geBox2 box = image ? image->GetBoundingBox() : outline->GetBoundingBox();
    const int w = image ? image->GetImageWidth() : outline->GetImage()->width();
    const int h = image ? image->GetImageHeight() : outline->GetImage()->height();
    // The sizes are divisors just below, and an invalid box has no place to put the contours.
    if (box.IsInvalid() || w <= 0 || h <= 0)
        return;
    // Drawing units per source pixel: a box 200 wide over 400 pixels gives 0.5.
    const double pixelW = (box.MaxX() - box.MinX()) / w, pixelH = (box.MaxY() - box.MinY()) / h;
    auto traced = std::make_unique<imgIndexedImage>(0, 0);
    std::vector<int> indices;
    if (image) {
        if (!BuildTraceImage(image, *traced, indices))
            return;
    } else {
        // The opposite of the black and white case for bitmaps, where the dark pixels are 0:
        // BuildOutlineImage marks them with 1.
        indices = {1};
        if (!BuildOutlineImage(*outline->GetImage(), *traced)) {
            utMessageBoxId(kNoColoursMessage, kMessageType);
            return;
        }
    }
    // Stored before the tracing starts, so the options are kept even when the run is cancelled or
    // finds nothing.
    SaveTraceBitmapSettings();
    WriteRegistry();
    if (image)
        WriteImageParameters(image);

    // The tracer takes the image over from the unique_ptr, so traced is empty from here on. The
    // flag tells it that the image was doubled by the functions that built it.
    ImgBoundaryTracer tracer(traced.release(), true, /*halfResolution=*/true);
    auto group = std::make_unique<vdContourGroup>(true);
    m_vectorise->setEnabled(false);
    m_close->setEnabled(false);
    // Gives the two buttons back on every way out, including the returns from inside the loop on
    // Cancel. As it is declared before the progress bar, the bar is destroyed first.
    struct Restore
    {
        uiFitVectorsForm* form;
        ~Restore()
        {
            form->m_vectorise->setEnabled(true);
            form->m_close->setEnabled(true);
        }
    } restore{this};
    std::unique_ptr<utProgressBar> progress =
        utCreateIndeterminateProgress(kfxLoadString(kProgressString), true, true, kProgressSweepMs);
    // Scales and then shifts: with MinX 10 and a pixel width of 0.5, x = 40 lands at 30. The scale
    // is per pixel of the source, not of the doubled image, so the contours have to arrive in
    // source pixels.
    const geMatrix3 place(geVector3(pixelW, 0.0, box.MinX()), geVector3(0.0, pixelH, box.MinY()),
                          geVector3(0.0, 0.0, 1.0));
    // The default size of 2 gives 1.1 and the smallest, 1, gives 0.1, so the limit stays above
    // zero.
    const double minArea = GetSettings().minBoundarySize - kBoundaryAreaSlack;
    for (int index = 0; index < kMaxColours; ++index) {
        if (std::find(indices.begin(), indices.end(), index) == indices.end())
            continue;
        std::unique_ptr<ImageBoundaryList> list(tracer.TraceColour(index, minArea, progress.get()));
        // No list means either a cancelled run or a colour that gave none. On Cancel the contours
        // gathered so far go with the group and the document is left untouched; otherwise the next
        // colour follows.
        if (!list) {
            if (progress && progress->IsCancelled())
                return;
            continue;
        }
        for (const imgBoundary* b : *list) {
            // The list keeps its boundaries; the curve made from one is new and belongs to this
            // function until the group takes it over.
            std::unique_ptr<vdContour> c(TraceBoundaryCurve(*b, true, true, true, true));
            if (c && !c->IsEmpty()) {
                c->Transform(place);
                group->AddTail(c.release());
            }
            if (progress && !progress->Step())
                return;
        }
    }
    progress.reset();
    // Checked before the undo below, so a run that finds nothing leaves the previous result in the
    // drawing.
    if (group->IsEmpty())
        return;
    bool undone = false;
    // If the user has done anything undoable since the last run, the newest id differs from
    // m_resultUndoId, and an undo would take back that work instead. The new contours are then
    // added beside the old ones, as also happens when the callbacks are not set.
    UUID newest{};
    // Replace the previous result only while the newest undo state is still that result's.
    if (m_resultExists && m_replace->isChecked() && lastUndoStateId && undo && lastUndoStateId(&newest) &&
        newest == m_resultUndoId) {
        working.Cancel();
        undo();
        undone = true;
    }
    m_doc->AddContours(group.release(), false, true, kUndoString, false, nullptr, -1);
    // Set after the undo and the adding, so that it holds whatever selection changes those calls
    // have reported.
    m_resultExists = true;
    m_replace->setEnabled(true);
    // Emptied first: without a callback the id of an earlier result must not remain and be taken
    // for this one's.
    m_resultUndoId = UUID{};
    if (lastUndoStateId)
        lastUndoStateId(&m_resultUndoId);
    if (!undone && m_doc->GetView())
        m_doc->GetView()->Invalidate();
}

void uiFitVectorsForm::SetCornerLimit(double limit)
{
    // The exact limit is stored first and the slider then follows with its signals blocked. It
    // needs the controls, so it must not be called before CreateControls.
    SetTraceCornerLimit(limit);
    WriteCornerAndNoiseSliders();
}

void uiFitVectorsForm::Close()
{
    ForgetImage();
    // Comes last, since the callback may take the form out of the panel, and that leads to Release
    // and the loss of the document.
    if (closeRequested)
        closeRequested();
}
