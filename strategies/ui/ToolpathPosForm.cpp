/*
 * Edits the material setup through m_zZeroChoice, m_thickness and the working copy m_record.
 * DoDataExchange moves values between these members and the controls, and GetSettings reads the
 * controls that way before it takes a snapshot. OnInitDialog keeps an opening snapshot: OK
 * compares with it to find what changed, and Cancel uses it to put the material block back. Radio
 * clicks and accepted thickness text go straight to the shared block and delete an existing
 * simulation. The block and the origin are shown in the 3D scene at opening, and both exits
 * restore their earlier visibility.
 */
#include "strategies/ui/ToolpathPosForm.h"

#include "strategies/ui/ToolpathPosFormControls.h"

#include "machining/mcMaterialBlock.h"
#include "machining/mcRotaryWrap.h"
#include "machining/mcToolpathManager.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/StrategyHost.h"
#include "util/ui/utNumberField.h"
#include "util/ui/utWindowHelpers.h"
#include "util/utUnits.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {

QString UnitsName()
{
    return SetupUnitsName(InMM());
}

} // namespace

ToolpathPosForm::ToolpathPosForm(QWidget* parent) : utTaskPanelDlg(parent)
{
    SetFullPanel(true);
    // The same values are read again in OnInitDialog. Reading them here gives the members and
    // GetRecordCopy usable contents before the controls exist.
    m_zZeroChoice = mcGetMaterialBlock().GetZOrigin() != Z_TOP ? 1 : 0;
    m_thickness = GetMaterialThickness();
    m_record.CopyFrom(ToolpathPosDataRecord());
}

ToolpathPosForm::~ToolpathPosForm() = default;

QLineEdit* ToolpathPosForm::Edit(int id) const
{
    return SetupControl<QLineEdit>(this, id);
}
QRadioButton* ToolpathPosForm::Radio(int id) const
{
    return SetupControl<QRadioButton>(this, id);
}
QPushButton* ToolpathPosForm::Button(int id) const
{
    return SetupControl<QPushButton>(this, id);
}

bool ToolpathPosForm::CreateControls(unsigned)
{
    QGridLayout* grid = SetupGrid(this);
    int row = 0;
    grid->addWidget(SetupHeading(this, QStringLiteral("Material"), kMaterialHeading), row++, 0, 1, 3);

    QLabel* zZero = SetupHeading(this, QStringLiteral("Z Zero"), kZZeroHeading);
    grid->addWidget(zZero, row, 0);
    // Remembers the heading's row. The pictures are added only after the radios, whose accessible
    // names they copy, and by then row has moved on.
    const int picturesRow = row++;
    // The radios show only their pictures; their names say what they mean.
    QRadioButton* surface =
        SetupZZeroRadio(this, kZZeroSurfaceRadio, false, QString::fromUtf8("Z zero na superfície do material"));
    QRadioButton* table = SetupZZeroRadio(this, kZZeroTableRadio, true, QString::fromUtf8("Z zero na mesa da máquina"));
    grid->addWidget(surface, row, 0);
    grid->addWidget(table, row++, 1, 1, 2);
    // Pictures 208 and 209: the chosen Z zero, beside its heading.
    m_surfacePicture = new QLabel(this);
    m_tablePicture = new QLabel(this);
    m_surfacePicture->setAccessibleName(surface->accessibleName());
    m_tablePicture->setAccessibleName(table->accessibleName());
    // Both pictures go into the same cell; ShowZZeroPictures keeps one of them visible.
    grid->addWidget(m_surfacePicture, picturesRow, 1, 1, 2, Qt::AlignLeft);
    grid->addWidget(m_tablePicture, picturesRow, 1, 1, 2, Qt::AlignLeft);

    QLabel* thicknessHeading = SetupHeading(this, QStringLiteral("Espessura"), kThicknessHeading);
    grid->addWidget(thicknessHeading, row++, 0, 1, 3);
    QLineEdit* thickness = SetupEdit(this, kThicknessEdit, thicknessHeading);
    grid->addWidget(thickness, row, 0, 1, 2);
    grid->addWidget(SetupLabel(this, UnitsName(), kThicknessUnits), row++, 2);

    grid->addWidget(SetupHeading(this, QStringLiteral("Rapid Z Gaps above Material"), kGapsHeading), row++, 0, 1, 3);
    QLabel* clearanceLabel = SetupLabel(this, QStringLiteral("Clearance (Z1)"), kClearanceLabel);
    grid->addWidget(clearanceLabel, row, 0);
    grid->addWidget(SetupEdit(this, kClearanceEdit, clearanceLabel), row, 1);
    grid->addWidget(SetupLabel(this, UnitsName(), kClearanceUnits), row++, 2);
    QLabel* plungeLabel = SetupLabel(this, QStringLiteral("Plunge (Z2)"), kPlungeLabel);
    grid->addWidget(plungeLabel, row, 0);
    grid->addWidget(SetupEdit(this, kPlungeEdit, plungeLabel), row, 1);
    grid->addWidget(SetupLabel(this, UnitsName(), kPlungeUnits), row++, 2);
    m_gapsPicture = new QLabel(this);
    m_gapsPicture->setAccessibleName(QStringLiteral("Rapid Z Gaps above Material"));
    grid->addWidget(m_gapsPicture, row++, 0, 1, 3, Qt::AlignHCenter);

    grid->addWidget(SetupHeading(this, QStringLiteral("Origem"), kHomeHeading), row++, 0, 1, 3);
    const struct
    {
        const char* text;
        int labelId;
        int editId;
    } home[] = {{"X:", kHomeXLabel, kHomeXEdit}, {"Y:", kHomeYLabel, kHomeYEdit}, {"Z:", kHomeZLabel, kHomeZEdit}};
    // The label and its edit share a row, and only the edit's call advances it. After the loop row
    // is the free one that the buttons take.
    for (const auto& field : home) {
        QLabel* label = SetupLabel(this, QString::fromLatin1(field.text), field.labelId);
        grid->addWidget(label, row, 0);
        grid->addWidget(SetupEdit(this, field.editId, label), row++, 1);
    }

    SetupOkCancelRow(
        this, grid, row, [this] { OnBnClickedOk(); }, [this] { OnBnClickedCancel(); });

    // Connected to clicked and not to toggled: setChecked in DoDataExchange does not emit clicked,
    // so loading the form leaves the block alone, and one user choice gives one call.
    connect(surface, &QRadioButton::clicked, this, [this] { OnZZeroClicked(); });
    connect(table, &QRadioButton::clicked, this, [this] { OnZZeroClicked(); });
    connect(thickness, &QLineEdit::textChanged, this, [this] { OnThicknessChange(); });
    thickness->installEventFilter(this);
    return true;
}

bool ToolpathPosForm::OnInitDialog()
{
    // The members are refreshed before the base class runs, so that controls filled there show the
    // values of this moment and not those of construction.
    m_zZeroChoice = mcGetMaterialBlock().GetZOrigin() != Z_TOP ? 1 : 0;
    m_thickness = GetMaterialThickness();
    GetToolpathPosData(&m_record);

    const bool ok = utTaskPanelDlg::OnInitDialog();
    m_surfacePicture->setPixmap(ZZeroPicture(false));
    m_tablePicture->setPixmap(ZZeroPicture(true));
    m_gapsPicture->setPixmap(GapsPicture());
    ShowZZeroPictures();
    for (int id : {kThicknessUnits, kClearanceUnits, kPlungeUnits})
        utSetWindowText(GetDlgItem(id), UnitsName());

    // Taken by reading the controls back, so it carries the same rounding as later snapshots. If a
    // block of 12.70004 shows as 12.7, both snapshots hold 12.7 and an untouched form compares as
    // unchanged.
    m_openingSettings = GetSettings();
    // The exact thickness is kept beside the snapshot, because Cancel must not put a rounded value
    // into the block.
    m_openingBlockThickness = GetMaterialThickness();
    ShowMaterialAndOrigin();
    return ok;
}

bool ToolpathPosForm::DoDataExchange(bool saveAndValidate)
{
    QRadioButton* surface = Radio(kZZeroSurfaceRadio);
    QRadioButton* table = Radio(kZZeroTableRadio);
    // With false the members go out to the controls; with true the controls are read into the
    // members. The reading half checks nothing, so OnBnClickedOk calls FieldsValid before it
    // relies on the result.
    if (!saveAndValidate) {
        surface->setChecked(m_zZeroChoice == 0);
        table->setChecked(m_zZeroChoice != 0);
        ShowZZeroPictures();
        const bool inMM = InMM();
        // Writing the thickness is no typing: the live change stays out of it.
        m_editGuard = true;
        utSetWindowDouble(GetDlgItem(kThicknessEdit), m_thickness, inMM, -1);
        m_editGuard = false;
        utSetWindowDouble(GetDlgItem(kClearanceEdit), m_record.m_safeZGap, inMM, -1);
        utSetWindowDouble(GetDlgItem(kPlungeEdit), m_record.m_startZGap, inMM, -1);
        utSetWindowDouble(GetDlgItem(kHomeXEdit), m_record.m_homeX, inMM, -1);
        utSetWindowDouble(GetDlgItem(kHomeYEdit), m_record.m_homeY, inMM, -1);
        utSetWindowDouble(GetDlgItem(kHomeZEdit), m_record.m_homeZ, inMM, -1);
        return true;
    }
    m_zZeroChoice = table->isChecked() ? 1 : 0;
    ShowZZeroPictures();
    m_thickness = utGetWindowDouble(GetDlgItem(kThicknessEdit));
    m_record.m_inMM = InMM();
    // The sign is dropped: -5 is stored as 5. This gap is read before the plunge gap, which it
    // limits.
    m_record.m_safeZGap = std::fabs(utGetWindowDouble(GetDlgItem(kClearanceEdit)));
    if (m_record.m_startZGap > m_record.m_safeZGap)
        m_record.m_startZGap = m_record.m_safeZGap;
    // The plunge gap cannot exceed the clearance gap: with a clearance of 5, an entry of -8
    // becomes 8 and is stored as 5. Only the record is limited here; the text in the edit stays as
    // typed.
    m_record.m_startZGap = std::min(std::fabs(utGetWindowDouble(GetDlgItem(kPlungeEdit))), m_record.m_safeZGap);
    m_record.m_homeX = float(utGetWindowDouble(GetDlgItem(kHomeXEdit)));
    m_record.m_homeY = float(utGetWindowDouble(GetDlgItem(kHomeYEdit)));
    m_record.m_homeZ = float(utGetWindowDouble(GetDlgItem(kHomeZEdit)));
    return true;
}

bool ToolpathPosForm::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only watches. The event still goes on to the base class, so the edit handles its
    // loss of focus as usual.
    if (event->type() == QEvent::FocusOut && watched == GetDlgItem(kThicknessEdit))
        OnThicknessKillFocus();
    return utTaskPanelDlg::eventFilter(watched, event);
}

// More than a getter: the read overwrites m_zZeroChoice, m_thickness and m_record with what the
// controls hold. OnBnClickedOk depends on this when it uses those members afterwards.
ToolpathPosSettings ToolpathPosForm::GetSettings()
{
    UpdateData(true);
    ToolpathPosSettings settings;
    settings.zOnSurface = m_zZeroChoice == 0;
    settings.thickness = m_thickness;
    settings.safeZ = m_record.GetSafeZ();
    settings.homeX = m_record.m_homeX;
    settings.homeY = m_record.m_homeY;
    settings.homeZ = m_record.m_homeZ;
    return settings;
}

void ToolpathPosForm::ShowZZeroPictures()
{
    if (m_surfacePicture)
        m_surfacePicture->setVisible(m_zZeroChoice == 0);
    if (m_tablePicture)
        m_tablePicture->setVisible(m_zZeroChoice != 0);
}

void ToolpathPosForm::ShowMaterialAndOrigin()
{
    CalculatorDocument* doc = GetStrategyHost().GetDocument();
    if (!doc)
        return;
    // The earlier visibility is noted before anything is switched on. A second call while the form
    // is open would note both as shown, and RestoreMaterialAndOrigin would then leave them on.
    m_materialWasShown = doc->IsMaterialBlockShown();
    m_originWasShown = doc->Is3dOriginShown();
    if (!m_materialWasShown)
        doc->ShowMaterialBlock(true, false);
    if (!m_originWasShown)
        doc->Show3dOrigin(true, false);
    // One redraw serves both changes, and there is none when both were already shown.
    if (!m_materialWasShown || !m_originWasShown)
        doc->Redraw3dScene();
}

void ToolpathPosForm::RestoreMaterialAndOrigin()
{
    CalculatorDocument* doc = GetStrategyHost().GetDocument();
    if (!doc || (m_materialWasShown && m_originWasShown))
        return;
    // Hides only what was hidden at opening; what the user already had on stays on.
    if (!m_materialWasShown)
        doc->ShowMaterialBlock(false, false);
    if (!m_originWasShown)
        doc->Show3dOrigin(false, false);
    doc->Redraw3dScene();
}

void ToolpathPosForm::OnThicknessChange()
{
    // Set while the form itself writes the edit, in DoDataExchange or in the trimming below. Such
    // writes emit textChanged and would come back in here.
    if (m_editGuard)
        return;
    QWidget* edit = GetDlgItem(kThicknessEdit);
    bool trailingSpace = false;
    const double value = utGetWindowDouble(edit, &trailingSpace);
    // Only a thickness the block can take is followed live ("1e308", "1e400" and "0" are not).
    if (!ThicknessTakes(utGetWindowText(edit)))
        return;
    m_thickness = value;
    // White space at either end is taken out as it is typed, the caret staying at the end.
    const QString text = utGetWindowText(edit);
    const bool trimmed = trailingSpace || text.trimmed() != text;
    m_editGuard = true;
    if (trimmed) {
        utTrimWindowText(edit, true);
        m_editGuard = false;
        ApplyThickness();
    } else {
        ApplyThickness();
        m_editGuard = false;
    }
}

void ToolpathPosForm::OnThicknessKillFocus()
{
    const double value = utGetWindowDouble(GetDlgItem(kThicknessEdit));
    // Applies an entry the block does not have yet when the focus leaves. The tolerance keeps
    // rounded text from replacing a more exact value: with a block of 12.7004 and the text 12.7
    // the difference is 0.0004, and just tabbing through changes nothing.
    if (ThicknessTakes(utGetWindowText(GetDlgItem(kThicknessEdit))) &&
        std::fabs(value - GetMaterialThickness()) > 0.001) {
        m_thickness = value;
        ApplyThickness();
    }
}

bool ToolpathPosForm::ThicknessTakes(const QString& text)
{
    const std::optional<double> value = utParseFiniteNumber(text);
    // The value is read only if the parse succeeded; empty optional results stop at the first
    // test.
    return value && utCheckValue(*value, utValueRules::kJobSize, utValueLimits{}) == utValueFault::None;
}

bool ToolpathPosForm::FieldsValid()
{
    struct Field
    {
        int id;
        utValueRule rule;
    };
    // A thickness of 0 or below gets the entries' own message (ConfirmToolpathPosEntries); here only what no
    // entry can be.
    const Field fields[] = {
        {kThicknessEdit, utValueRule{}}, {kClearanceEdit, utValueRule{}}, {kPlungeEdit, utValueRule{}},
        {kHomeXEdit, utValueRule{}},     {kHomeYEdit, utValueRule{}},     {kHomeZEdit, utValueRule{}},
    };
    // Stops at the first field that fails, so one message appears at a time. OnBnClickedOk then
    // returns before it has stored anything.
    for (const Field& f : fields)
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(f.id)); edit && !utCheckNumberField(edit, f.rule, {}))
            return false;
    return true;
}

void ToolpathPosForm::ApplyThickness()
{
    // Thickness and Z zero are handed over together, so the block gets the form's current choice
    // with each new thickness.
    SetMaterialThicknessAndZero(m_thickness, m_zZeroChoice != 0);
    StrategyHost& host = GetStrategyHost();
    host.RedrawDrawingTab();
    // A simulation belongs to the block it was made with, so it goes once the block changes. There
    // may be no document, hence the test before the call.
    if (CalculatorDocument* doc = host.GetDocument(); doc && doc->HasSimulation())
        doc->DeleteSimulation();
}

void ToolpathPosForm::OnZZeroClicked()
{
    // Must come first: until the read, m_zZeroChoice still holds the choice from before the click.
    UpdateData(true);
    mcGetMaterialBlock().SetZOrigin(m_zZeroChoice != 0 ? Z_BOTTOM : Z_TOP);
    StrategyHost& host = GetStrategyHost();
    host.RedrawDrawingTab();
    if (CalculatorDocument* doc = host.GetDocument(); doc && doc->HasSimulation())
        doc->DeleteSimulation();
    update();
}

void ToolpathPosForm::OnBnClickedOk()
{
    StrategyHost& host = GetStrategyHost();
    if (host.IsWorking())
        return;
    if (!FieldsValid())
        return;
    EnsureToolpathPosData();
    // Compared before the entries are confirmed, against the snapshot from opening. The flags in
    // changes decide below whether to simulate again and what the depth check is told.
    const ToolpathPosSettings now = GetSettings();
    const ToolpathPosChanges changes = CompareToolpathPosSettings(m_openingSettings, now);
    const bool zOnTable = m_zZeroChoice != 0;
    // The last point at which OK can be refused. The shared record, the registry and the
    // document's modified flag are all still untouched here.
    if (!ConfirmToolpathPosEntries(m_record, m_thickness, zOnTable))
        return;
    // The raised home Z shows in the form as long as it stays.
    utSetWindowDouble(GetDlgItem(kHomeZEdit), m_record.m_homeZ, InMM(), -1);

    // The shared record takes the working copy first, since the registry is written from the
    // shared record.
    ToolpathPosDataRecord().CopyFrom(m_record);
    ToolpathPosDataRecord().WriteToRegistry(QString::fromLatin1(kToolpathPosSection));
    SetMaterialThicknessAndZero(m_thickness, zOnTable);
    host.RedrawDrawingTab();

    CalculatorDocument* doc = host.GetDocument();
    bool simulateAgain = false;
    // The old simulation goes now, but the new one waits until the form has been replaced by the
    // toolpath tab.
    if (changes.materialChanged && doc && doc->HasSimulation()) {
        doc->DeleteSimulation();
        simulateAgain = true;
    }
    RestoreMaterialAndOrigin();
    // The form is taken away from here on: only locals are used.
    const unsigned pending = m_pendingCommand;
    if (pending != 0)
        host.PostCommand(pending);
    host.ShowToolpathTab();
    if (simulateAgain && doc)
        doc->SimulateToolpath();
    // Marks the document at each accepted OK, even if no value differs from the opening.
    if (doc)
        doc->SetModifiedFlag(true);
    // The manager's toolpaths are checked against the new setup, then the wrap is updated and the
    // extents are marked stale. The 3D view is refreshed last, so that it is drawn after all of
    // these.
    mcGetToolpathManager().CheckToolpathDepths(changes.datumMoved || changes.positionChanged);
    UpdateRotaryWrap(&mcGetMaterialBlock());
    mcGetToolpathManager().InvalidateToolpathExtents();
    host.Refresh3dView();
}

void ToolpathPosForm::OnBnClickedCancel()
{
    StrategyHost& host = GetStrategyHost();
    if (host.IsWorking())
        return;
    const ToolpathPosSettings now = GetSettings();
    // Exact comparison works because both snapshots were read back from the controls in the same
    // way. Gaps and home position need no undoing: they exist only in m_record, which goes with
    // the form.
    if (now.zOnSurface != m_openingSettings.zOnSurface || now.thickness != m_openingSettings.thickness) {
        // The block's own opening values, not their rounded text in the edit.
        mcMaterialBlock& block = mcGetMaterialBlock();
        block.SetThickness(m_openingBlockThickness);
        block.SetZOrigin(m_openingSettings.zOnSurface ? Z_TOP : Z_BOTTOM);
        host.RedrawDrawingTab();
    }
    RestoreMaterialAndOrigin();
    host.ShowToolpathTab();
}

bool ShowToolpathPosForm(unsigned pendingCommand)
{
    // Made without a parent, so this function owns it until the host accepts it. On false the host
    // has not taken it and it is deleted here. The command is set before showing, so the form
    // never appears without it.
    auto* form = new ToolpathPosForm;
    form->SetPendingCommand(pendingCommand);
    if (!GetStrategyHost().ShowToolpathForm(form, ToolpathPosForm::kTemplateId, ToolpathPosForm::kCaptionString,
                                            ToolpathPosForm::kIconId, false)) {
        delete form;
        return false;
    }
    return true;
}
