/*
 * Runs a curve-fitting panel whose state lives in one static Settings object rather than in the
 * form. The constructor loads part of it from the profile, DoDataExchange moves it to and from the
 * controls, and UpdateControls greys the angle row from it. Fit reads the controls, takes the
 * selected contours, drops duplicates, fits the rest and adds the result between two batch undo
 * states. The settings reach the profile only at the end of a successful fit.
 */
#include "forms/ui/uiCurveFitForm.h"

#include "drawing/umBatchUndoRedoState.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcSelectionList.h"
#include "forms/ui/CFontCtrl.h"
#include "geometry/vdContourGroup.h"
#include "resources/kfxStringTable.h"
#include "util/ui/utFormFit.h"
#include "util/ui/utWindowHelpers.h"
#include "util/utMessageBox.h"
#include "util/utNumberScan.h"
#include "util/utProfile.h"
#include "util/utSoundSink.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcViewDocument.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <memory>

namespace {

const QString kSection = QStringLiteral("CurveFit");
constexpr unsigned kBeepHz = 3000, kBeepMs = 250;
constexpr unsigned kMessageType = 0x80;
// The same distance in both units: 0.05 mm / 25.4 = 0.0019685 inch. Fit picks the one that matches
// the job.
constexpr double kDuplicateToleranceMM = 0.05, kDuplicateToleranceInch = 0.001968503937;
constexpr double kLargestValue = 1e9; // a tolerance or an angle beyond this is not one

// Without a document the form works in millimetres.
bool InMM(const vcViewDocument* doc)
{
    return !doc || doc->InMM();
}

// A typed number as its absolute value; false for anything that is not a finite number of sensible size.
bool ReadAbsolute(const QLineEdit* edit, double& value)
{
    // The value is written only on success, so a caller's variable keeps its old content when the
    // text is rejected. "-0.5" is read as 0.5, and zero is accepted here; Fit refuses a zero
    // tolerance itself.
    double v = 0.0;
    if (!utScanDouble(QStringView(edit->text().trimmed()), v) || !std::isfinite(v) || std::fabs(v) > kLargestValue)
        return false;
    value = std::fabs(v);
    return true;
}

} // namespace

// One object for all forms, created on first use. Values read from the controls stay in it after a
// form is gone, even when no fit was made.
uiCurveFitForm::Settings& uiCurveFitForm::GetSettings()
{
    static Settings settings;
    return settings;
}

// Loads the stored settings over the static ones, handing in each current value as the default for
// its key. The numbers pass the same tests as typed ones: the sign is dropped, and a value that is
// not finite or lies above 1e9 is replaced by the initial one, 0.01 for the tolerance or 60 for
// the angle. The finite test is needed as well as the limit, because a NaN compares false with
// everything.
uiCurveFitForm::uiCurveFitForm(vcViewDocument* doc) : m_doc(doc)
{
    SetFullPanel(true);
    Settings& s = GetSettings();
    s.tolerance = std::fabs(utGetProfileDouble(kSection, QStringLiteral("Tolerance"), s.tolerance));
    if (!std::isfinite(s.tolerance) || s.tolerance > kLargestValue)
        s.tolerance = Settings{}.tolerance;
    s.preserveCorners = utGetProfileBool(kSection, QStringLiteral("PreserveCorners"), s.preserveCorners);
    s.sharpCornerAngle =
        std::fabs(utGetProfileDouble(kSection, QStringLiteral("SharpCornerAngle"), s.sharpCornerAngle));
    if (!std::isfinite(s.sharpCornerAngle) || s.sharpCornerAngle > kLargestValue)
        s.sharpCornerAngle = Settings{}.sharpCornerAngle;
    s.replaceSelection = utGetProfileBool(kSection, QStringLiteral("ReplaceSelection"), s.replaceSelection);
}

uiCurveFitForm::~uiCurveFitForm()
{
    m_doc = nullptr;
}

// m_hosted records that the form has had a task panel item. Without it, a call with no item before
// the form is first hosted would already drop the document. Once m_doc is null, Fit just beeps,
// and hosting the form again does not bring the document back.
void uiCurveFitForm::OnTaskPanelItemSet()
{
    utTaskPanelDlg::OnTaskPanelItemSet();
    // Taken out of the tool box: the form lets go of the job at once.
    if (GetTaskPanelItem())
        m_hosted = true;
    else if (m_hosted)
        m_doc = nullptr;
}

bool uiCurveFitForm::CreateControls(unsigned)
{
    auto* grid = new QGridLayout(this);
    // The next free grid row. It is advanced with the last widget of a row, so a label, its edit
    // and its unit share one row.
    int row = 0;
    auto* heading = new CBoldCtrl<QLabel>(QStringLiteral("Tipo de União ..."), this);
    SetControlId(heading, 1801);
    grid->addWidget(heading, row++, 0, 1, 3);
    // The modes and the hidden sides need a group each. Radio buttons with the same parent
    // otherwise exclude one another, and checking a side would then uncheck the mode. The group id
    // equals the index stored in fitMode.
    auto* modes = new QButtonGroup(this);
    const char* const modeTexts[3] = {"Arcos Circulares", "Curvas Bezier", "Linhas Rectas"};
    for (int i = 0; i < 3; ++i) {
        m_mode[i] = new QRadioButton(QString::fromUtf8(modeTexts[i]), this);
        SetControlId(m_mode[i], 1724 + i);
        m_mode[i]->setAccessibleName(QString::fromUtf8(modeTexts[i]));
        modes->addButton(m_mode[i], i);
        grid->addWidget(m_mode[i], row++, 0, 1, 3);
    }
    auto* toleranceLabel = new QLabel(QString::fromUtf8("Tolerância:"), this);
    SetControlId(toleranceLabel, 1804);
    m_tolerance = new QLineEdit(this);
    SetControlId(m_tolerance, 1727);
    m_tolerance->setAccessibleName(QString::fromUtf8("Tolerância"));
    toleranceLabel->setBuddy(m_tolerance);
    m_unit = new QLabel(this);
    SetControlId(m_unit, 1061);
    m_unit->setAccessibleName(QStringLiteral("Unidade"));
    grid->addWidget(toleranceLabel, row, 0);
    grid->addWidget(m_tolerance, row, 1);
    grid->addWidget(m_unit, row++, 2);

    // Kept in the form for the data exchange, never shown: the side of the tolerance band and the two
    // options the fitting takes.
    auto* sideLabel = new QLabel(QString::fromUtf8("Tolerância ..."), this);
    SetControlId(sideLabel, 1732);
    sideLabel->hide();
    // These hidden buttons still carry state: DoDataExchange checks one from toleranceSide and
    // reads it back, so leaving them out would break both directions.
    auto* sides = new QButtonGroup(this);
    const char* const sideTexts[3] = {"Ambos", "Esquerda", "Direita"};
    for (int i = 0; i < 3; ++i) {
        m_side[i] = new QRadioButton(QString::fromUtf8(sideTexts[i]), this);
        SetControlId(m_side[i], 1729 + i);
        m_side[i]->setAccessibleName(QString::fromUtf8(sideTexts[i]));
        sides->addButton(m_side[i], i);
        m_side[i]->hide();
    }
    m_fillets = new QCheckBox(QStringLiteral("Inserir fillets"), this);
    SetControlId(m_fillets, 1000);
    m_fillets->setAccessibleName(QStringLiteral("Inserir fillets"));
    m_fillets->hide();
    m_vd = new QCheckBox(QStringLiteral("Usar VD"), this);
    SetControlId(m_vd, 1728);
    m_vd->setAccessibleName(QStringLiteral("Usar VD"));
    m_vd->hide();

    m_preserve = new QCheckBox(QStringLiteral("Manter cantos afiados"), this);
    SetControlId(m_preserve, 1802);
    m_preserve->setAccessibleName(QStringLiteral("Manter cantos afiados"));
    grid->addWidget(m_preserve, row++, 0, 1, 3);
    m_angleLabel = new QLabel(QString::fromUtf8("Ângulo Max."), this);
    SetControlId(m_angleLabel, 1153);
    m_angle = new QLineEdit(this);
    SetControlId(m_angle, 1005);
    m_angle->setAccessibleName(QString::fromUtf8("Ângulo Max."));
    m_angleLabel->setBuddy(m_angle);
    m_angleUnit = new QLabel(QStringLiteral("graus"), this);
    SetControlId(m_angleUnit, 1562);
    m_angleUnit->setAccessibleName(QStringLiteral("graus"));
    grid->addWidget(m_angleLabel, row, 0);
    grid->addWidget(m_angle, row, 1);
    grid->addWidget(m_angleUnit, row++, 2);
    m_replace = new QCheckBox(QStringLiteral("Substituir vectores seleccionados"), this);
    SetControlId(m_replace, 1803);
    m_replace->setAccessibleName(QStringLiteral("Substituir vectores seleccionados"));
    grid->addWidget(m_replace, row++, 0, 1, 3);

    m_fit = new QPushButton(QStringLiteral("Unir Curvas"), this);
    SetControlId(m_fit, 1);
    m_fit->setDefault(true);
    m_fit->setAccessibleName(QStringLiteral("Unir Curvas"));
    auto* close = new QPushButton(QStringLiteral("Fechar"), this);
    SetControlId(close, 2);
    close->setAccessibleName(QStringLiteral("Fechar"));
    grid->addWidget(m_fit, row, 0);
    grid->addWidget(close, row, 1);
    connect(m_fit, &QPushButton::clicked, this, [this] { Fit(); });
    connect(close, &QPushButton::clicked, this, [this] {
        if (closeRequested)
            closeRequested();
    });
    // clicked is sent for the user's clicks but not for setChecked, so filling the controls from
    // the settings does not start a read in the middle. The read has to come before
    // UpdateControls, which looks at the stored setting and not at the box.
    connect(m_preserve, &QCheckBox::clicked, this, [this] {
        DoDataExchange(true);
        UpdateControls();
    });
    return true;
}

// The controls must exist once the base call returns, since m_unit is used below without a test.
// UpdateControls comes after the exchange so that the angle row matches the box as loaded.
bool uiCurveFitForm::OnInitDialog()
{
    const bool ok = utTaskPanelDlg::OnInitDialog();
    DoDataExchange(false);
    if (m_doc)
        m_doc->ActivateSelectTool(0, false);
    m_unit->setText(InMM(m_doc) ? QStringLiteral("mm") : QStringLiteral("polegadas"));
    UpdateControls();
    utFitFormToParent(this);
    return ok;
}

// Returns false before the controls exist. On reading, the mode, the side and the check boxes are
// stored even when a number is rejected, which lets the corner box work while a field holds bad
// text. The tolerance and the angle are stored together or not at all.
bool uiCurveFitForm::DoDataExchange(bool saveAndValidate)
{
    if (!m_tolerance)
        return false;
    Settings& s = GetSettings();
    if (!saveAndValidate) {
        // The index is held within 0 .. 2 because it addresses a three-element array.
        m_mode[std::clamp(s.fitMode, 0, 2)]->setChecked(true);
        m_side[std::clamp(s.toleranceSide, 0, 2)]->setChecked(true);
        utSetWindowDouble(m_tolerance, s.tolerance, InMM(m_doc), -1);
        m_preserve->setChecked(s.preserveCorners);
        m_angle->setText(QString::number(s.sharpCornerAngle, 'g', 10));
        m_replace->setChecked(s.replaceSelection);
        m_fillets->setChecked(s.useFillets);
        m_vd->setChecked(s.useVD);
        return true;
    }
    double tolerance = 0.0, angle = 0.0;
    // The angle is tested even when its field is disabled, so bad text there also makes the read
    // fail.
    const bool numbers = ReadAbsolute(m_tolerance, tolerance) && ReadAbsolute(m_angle, angle);
    for (int i = 0; i < 3; ++i) {
        if (m_mode[i]->isChecked())
            s.fitMode = i;
        if (m_side[i]->isChecked())
            s.toleranceSide = i;
    }
    s.preserveCorners = m_preserve->isChecked();
    s.replaceSelection = m_replace->isChecked();
    s.useFillets = m_fillets->isChecked();
    s.useVD = m_vd->isChecked();
    if (!numbers)
        return false;
    s.tolerance = tolerance;
    s.sharpCornerAngle = angle;
    return true;
}

bool uiCurveFitForm::UpdateControls()
{
    if (!m_preserve)
        return false;
    const bool on = GetSettings().preserveCorners;
    m_angleLabel->setEnabled(on);
    m_angle->setEnabled(on);
    m_angleUnit->setEnabled(on);
    return true;
}

// Works on contours obtained from the selection and leaves the drawing alone until a fitted result
// exists. Each early return therefore leaves neither a changed drawing nor an open undo batch.
void uiCurveFitForm::Fit()
{
    // A value that is not a number counts as no tolerance.
    const bool read = DoDataExchange(true);
    Settings& s = GetSettings();
    // Written as a negated comparison so that a NaN would be refused along with zero. m_doc is
    // null once the form has been taken out of the tool box.
    if (!read || !(s.tolerance > 0.0) || !m_doc) {
        utBeep(kBeepHz, kBeepMs);
        return;
    }
    vcSelectionList* selection = m_doc->GetSelection();
    bool anyVector = false;
    // GetNext moves pos on, and the loop ends at the first object that is not a bitmap. An empty
    // selection and one of bitmaps alone both lead to the message.
    for (POSITION pos = selection ? selection->GetHeadPosition() : nullptr; pos && !anyVector;)
        anyVector = !vcCadObjectList::GetNext(pos)->IsBitmap();
    if (!anyVector) {
        utMessageBoxId(kNothingSelectedMessage, kMessageType);
        return;
    }
    std::unique_ptr<vdContourGroup> contours(m_doc->GetSelectedContours(nullptr));
    if (!contours || contours->IsEmpty())
        return;
    const int duplicates =
        contours->DeleteDuplicateContours(InMM(m_doc) ? kDuplicateToleranceMM : kDuplicateToleranceInch);
    // The count is taken after the deletion, so it is the number of contours left. The loaded
    // string is used as a printf format, so its conversions must match these three arguments in
    // order.
    if (duplicates > 0)
        utMessageBox(
            QString::asprintf(kfxLoadString(kIgnoredMessage).toUtf8().constData(), 0, duplicates, contours->GetCount()),
            kMessageType);
    if (contours->IsEmpty())
        return;
    // A one-sided tolerance sets the other side to zero: with 0.01 and side 1, left is 0.01 and
    // right 0; with side 0 both are 0.01.
    const double left = s.toleranceSide == 2 ? 0.0 : s.tolerance;
    const double right = s.toleranceSide == 1 ? 0.0 : s.tolerance;
    std::unique_ptr<vdContourGroup> fitted(contours->FitCurves(s.fitMode, left, right, s.useFillets, s.useVD,
                                                               /*keepDirections=*/false, /*perContour=*/true,
                                                               s.preserveCorners ? s.sharpCornerAngle : 0.0,
                                                               /*minSpan=*/0.0));
    // Tested before the undo batch is opened and the selection deleted, so a failed fit does not
    // cost the user the original vectors.
    if (!fitted || fitted->IsEmpty()) {
        utMessageBoxId(kNothingFittedMessage, kMessageType);
        return;
    }
    // The true state opens the batch and the false one below closes it, with the same string. The
    // deletion and the addition must stay between them to be undone together.
    m_doc->AddUndoState(new umBatchUndoRedoState(kUndoString, true));
    if (s.replaceSelection) {
        geBox2 deleted;
        m_doc->DeleteSelection(deleted);
    }
    // release() gives the contours away, so fitted is empty from here on and must not be used.
    m_doc->AddContours(fitted.release(), false, true, kUndoString, false, nullptr, -1);
    m_doc->AddUndoState(new umBatchUndoRedoState(kUndoString, false));
    if (m_doc->GetView())
        m_doc->GetView()->Invalidate();
    contours.reset();
    WriteSettings();
}

// Reached only from the end of Fit, so closing the form without a successful fit leaves the
// profile as it was. The tolerance is written as a bare number, with no unit beside it.
void uiCurveFitForm::WriteSettings() const
{
    const Settings& s = GetSettings();
    utWriteProfileDouble(kSection, QStringLiteral("Tolerance"), s.tolerance);
    utWriteProfileBool(kSection, QStringLiteral("PreserveCorners"), s.preserveCorners);
    utWriteProfileDouble(kSection, QStringLiteral("SharpCornerAngle"), s.sharpCornerAngle);
    utWriteProfileBool(kSection, QStringLiteral("ReplaceSelection"), s.replaceSelection);
    utWriteProfileInt(kSection, QStringLiteral("CurveFitMode"), s.fitMode);
    utWriteProfileInt(kSection, QStringLiteral("ToleranceSide"), s.toleranceSide);
    utWriteProfileBool(kSection, QStringLiteral("UseFillets"), s.useFillets);
    utWriteProfileBool(kSection, QStringLiteral("UseDV"), s.useVD);
}
