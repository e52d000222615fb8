/*
 * Lets the user edit a job's material block on a copy and keeps the drawing in step with it. The
 * constructor copies the target into a working and an initial block, and DoDataExchange carries
 * values between the controls and the working block. Text edits restart one timer, whose tick runs
 * LiveUpdate: it writes the working block to the target and replaces the drawing's transform by
 * one computed from the opening state. OK ends in ApplySettings, while Cancel goes through
 * UndoDataTransform, which relies on the initial block staying untouched. Both leave through
 * LeaveToolbox, which clears the file-level pointer that stops a second form from opening.
 */
#include "strategies/ui/SheetForm.h"

#include "util/ui/utFormFit.h"

#include "geometry/geFunctions.h"
#include "machining/mcRotaryWrap.h"
#include "machining/mcToolpathManager.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathPosSetup.h"
#include "strategies/ui/ToolpathPosFormControls.h"
#include "util/ui/utFormFit.h"
#include "util/ui/utNumberField.h"
#include "util/ui/utWindowHelpers.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"
#include "util/utWorkingFlag.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The tolerance below which a transform counts as none.
constexpr double kIdentityTolerance = 0.00001;
// A datum point this close to (0, 0) is no offset.
constexpr double kOffsetTolerance = 0.0001;
// Used by both the live update and Cancel, so the job is framed alike after either.
constexpr double kZoomMargin = 0.1;
// The material thickness must be above 0.
constexpr unsigned kThicknessNotAboveZero = 160;

// The open form (one at a time) and whether it is a new job's.
SheetForm* g_openForm = nullptr;
// Set and cleared together with g_openForm, and read only while that pointer is set.
bool g_openForNewJob = false;

// The function-local static is built on first use, so a factory can be set during static
// initialisation of another file. The reference lets the setter assign through it.
std::function<std::unique_ptr<SheetFormTimer>()>& TimerFactory()
{
    static std::function<std::unique_ptr<SheetFormTimer>()> factory;
    return factory;
}

// The program's timer: single shot, restarted by every Start.
class QtSheetFormTimer : public SheetFormTimer
{
public:
    QtSheetFormTimer()
    {
        m_timer.setSingleShot(true);
        // The check matters because calling an empty std::function throws. The connection ends
        // with m_timer, a member, so the captured pointer cannot outlive the object.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (timeout)
                timeout();
        });
    }
    void Start(int milliseconds) override { m_timer.start(milliseconds); }
    void Stop() override { m_timer.stop(); }
    bool IsActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

// The group, not the parent widget, decides which radios exclude each other. Members of SheetForm
// call this as ::Radio, because the member Radio(int) hides the name.
QRadioButton* Radio(QWidget* parent, const QString& text, int id, QButtonGroup* group)
{
    auto* radio = new QRadioButton(text, parent);
    utTaskPanelDlg::SetControlId(radio, id);
    group->addButton(radio);
    return radio;
}

// The XY datum's five radios at the corners and the centre of a drawn rectangle (the material seen from above).
class DatumPad : public QWidget
{
public:
    explicit DatumPad(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The radios are looked up at each paint, so the rectangle follows the layout when the pad
        // is resized.
        const QList<QRadioButton*> radios = findChildren<QRadioButton*>();
        if (radios.size() < 5)
            return;
        // The rectangle joins the centres of the corner radios' indicators.
        QRect box;
        // Uniting with a null rectangle gives the other one, so the first radio starts the box.
        // Radios at (10, 10) and (90, 70) give the points (18, 18) and (98, 78), which span it;
        // the centre radio lies inside and does not widen it.
        for (QRadioButton* radio : radios)
            box = box.united(QRect(radio->geometry().topLeft() + QPoint(8, 8), QSize(1, 1)));
        QPainter painter(this);
        painter.setPen(QPen(QColor(140, 100, 60), 1));
        // The brush is partly transparent, so the panel's background shows through. Child widgets
        // are painted after their parent, so the radios stay on top of the rectangle.
        painter.setBrush(QColor(222, 184, 135, 120));
        painter.drawRect(box);
    }
};

} // namespace

SheetFormTimer::~SheetFormTimer() = default;

// The factory is asked in the form's constructor, so a form already open keeps its timer. A
// factory that returns null leads to the Qt timer, through SetTimer.
void SetSheetFormTimerFactory(std::function<std::unique_ptr<SheetFormTimer>()> factory)
{
    TimerFactory() = std::move(factory);
}

// --- the form ----------------------------------------------------------------------------------------------------

SheetForm::SheetForm(mcMaterialBlock* target, bool newDocument, unsigned pendingCommand, bool cancelAllowed,
                     bool unitsEditable, bool convertOnUnitsChange, bool dataOptionsAllowed, bool keepDocumentClean)
    : m_target(target), m_newDocument(newDocument), m_pendingCommand(pendingCommand), m_cancelAllowed(cancelAllowed),
      m_unitsEditable(unitsEditable), m_convertOnUnitsChange(convertOnUnitsChange),
      m_dataOptionsAllowed(dataOptionsAllowed), m_keepDocumentClean(keepDocumentClean), m_applied(IdentityMatrix2D())
{
    SetFullPanel(true);
    if (m_target) {
        // The working block takes the edits. The initial one stays as it was, as the base for each
        // new data transform and the state that Cancel restores. Without a target both stay
        // default-constructed.
        m_working = *m_target;
        m_initial = *m_target;
    }
    // Registered at construction, before the host has shown the form, so a form that is not shown
    // must be deleted for another one to open.
    g_openForm = this;
    g_openForNewJob = m_newDocument;
    SetTimer(TimerFactory() ? TimerFactory()() : nullptr);
}

// Stops the timer, whose callback holds this pointer, and withdraws the form from the file-level
// state. Outside new-job mode the focus then goes back to the drawing.
SheetForm::~SheetForm()
{
    if (m_timer)
        m_timer->Stop();
    // LeaveToolbox may already have cleared the pointer and a newer form may have taken it since,
    // so it is reset only when it still names this form.
    if (g_openForm == this) {
        g_openForm = nullptr;
        g_openForNewJob = false;
    }
    if (!m_newDocument)
        if (CalculatorDocument* doc = GetStrategyHost().GetDocument())
            doc->FocusView();
}

// Takes ownership and overwrites any timeout the given timer carried. An interval still running on
// the previous timer is lost with it.
void SheetForm::SetTimer(std::unique_ptr<SheetFormTimer> timer)
{
    m_timer = timer ? std::move(timer) : std::make_unique<QtSheetFormTimer>();
    m_timer->timeout = [this] { OnTimer(); };
}

QLineEdit* SheetForm::Edit(int id) const
{
    return SetupControl<QLineEdit>(this, id);
}
QRadioButton* SheetForm::Radio(int id) const
{
    return SetupControl<QRadioButton>(this, id);
}
QCheckBox* SheetForm::Check(int id) const
{
    return SetupControl<QCheckBox>(this, id);
}
QPushButton* SheetForm::Button(int id) const
{
    return SetupControl<QPushButton>(this, id);
}

// Builds all controls in one three-column grid and connects their signals at the end. The unit
// labels come from the working block, so the constructor must have copied the target first.
bool SheetForm::CreateControls(unsigned)
{
    const bool inMM = m_working.IsInMM();
    QGridLayout* grid = SetupGrid(this);
    int row = 0;

    grid->addWidget(SetupHeading(this, QStringLiteral("Tamanho"), kSizeHeading), row++, 0, 1, 3);
    QLabel* widthLabel = SetupLabel(this, QStringLiteral("Largura (X):"), kWidthLabel);
    QLineEdit* width = SetupEdit(this, kWidthEdit, widthLabel);
    // The row number advances only with the last widget of a row, here the units label.
    grid->addWidget(widthLabel, row, 0);
    grid->addWidget(width, row, 1);
    grid->addWidget(SetupLabel(this, SetupUnitsName(inMM), kWidthUnits), row++, 2);
    QLabel* heightLabel = SetupLabel(this, QStringLiteral("Altura (Y):"), kHeightLabel);
    QLineEdit* height = SetupEdit(this, kHeightEdit, heightLabel);
    grid->addWidget(heightLabel, row, 0);
    grid->addWidget(height, row, 1);
    grid->addWidget(SetupLabel(this, SetupUnitsName(inMM), kHeightUnits), row++, 2);

    grid->addWidget(SetupHeading(this, QStringLiteral("Material"), kMaterialHeading), row++, 0, 1, 3);
    grid->addWidget(SetupLabel(this, QStringLiteral("Z Zero"), kZZeroLabel), row, 0);
    // The pictures sit above their radios but are made after them, since they take over the
    // radios' accessible names. Their row is therefore kept here.
    const int picturesRow = row++;
    auto* zGroup = new QButtonGroup(this);
    QRadioButton* top = SetupZZeroRadio(this, kZZeroTopRadio, false, QString::fromUtf8("Z zero no topo do material"));
    QRadioButton* bottom =
        SetupZZeroRadio(this, kZZeroBottomRadio, true, QString::fromUtf8("Z zero na base do material"));
    zGroup->addButton(top);
    zGroup->addButton(bottom);
    // The two pictured choices side by side across the form: a radio with its picture is wider than a label's column.
    auto* zRow = new QHBoxLayout;
    zRow->setSpacing(12);
    zRow->addWidget(top);
    zRow->addWidget(bottom);
    zRow->addStretch(1);
    grid->addLayout(zRow, row++, 0, 1, 3);
    m_topPicture = new QLabel(this);
    m_bottomPicture = new QLabel(this);
    m_topPicture->setAccessibleName(top->accessibleName());
    m_bottomPicture->setAccessibleName(bottom->accessibleName());
    // Both pictures share the same cell, and ShowZZeroPictures shows one and hides the other.
    // Their pixmaps are set in OnInitDialog.
    grid->addWidget(m_topPicture, picturesRow, 1, 1, 2, Qt::AlignLeft);
    grid->addWidget(m_bottomPicture, picturesRow, 1, 1, 2, Qt::AlignLeft);
    QLabel* thicknessLabel = SetupLabel(this, QStringLiteral("Espessura (Z):"), kThicknessLabel);
    grid->addWidget(thicknessLabel, row, 0);
    grid->addWidget(SetupEdit(this, kThicknessEdit, thicknessLabel), row, 1);
    grid->addWidget(SetupLabel(this, SetupUnitsName(inMM), kThicknessUnits), row++, 2);

    grid->addWidget(SetupHeading(this, QString::fromUtf8("Posição da Origem XY"), kDatumHeading), row++, 0, 1, 3);
    auto* pad = new DatumPad(this);
    auto* padGrid = new QGridLayout(pad);
    auto* datumGroup = new QButtonGroup(this);
    // The index in this table is the datum's number: it is added to kDatumFirstRadio and later
    // cast to mcMBXYOrigin, so the entries must keep their order. Index 2, for example, is id
    // 1092, upper right, in row 0 and column 2.
    const struct
    {
        const char* name;
        int row, column;
    } corners[] = {{"Canto inferior esquerdo", 2, 0},
                   {"Canto inferior direito", 2, 2},
                   {"Canto superior direito", 0, 2},
                   {"Canto superior esquerdo", 0, 0},
                   {"Centro", 1, 1}};
    // Made in reading order (top row first, left to right) so that Tab visits them as they are seen.
    for (int i : {3, 2, 4, 0, 1}) {
        // The id follows the table index, not the order of creation: the first radio made here has
        // index 3 and so id 1093.
        QRadioButton* radio = ::Radio(pad, QString(), kDatumFirstRadio + i, datumGroup);
        radio->setAccessibleName(QString::fromUtf8(corners[i].name));
        radio->setToolTip(radio->accessibleName());
        padGrid->addWidget(radio, corners[i].row, corners[i].column, Qt::AlignCenter);
        // The clicked signal comes from the user's action and not from setChecked, so
        // DoDataExchange can set the radios without starting an update. The same holds for the
        // other radios and check boxes below.
        connect(radio, &QRadioButton::clicked, this, [this] { OnXYOriginClicked(); });
    }
    grid->addWidget(pad, row++, 0, 1, 3, Qt::AlignHCenter);
    auto* useOffset = new QCheckBox(QStringLiteral("Usar desfasamento da origem"), this);
    QFont bold = useOffset->font();
    bold.setBold(true);
    useOffset->setFont(bold);
    SetControlId(useOffset, kUseOffsetCheck);
    useOffset->setToolTip(useOffset->text());
    grid->addWidget(useOffset, row++, 0, 1, 3);
    QLabel* xLabel = SetupLabel(this, QStringLiteral("X:"), kOffsetXLabel);
    QLineEdit* offsetX = SetupEdit(this, kOffsetXEdit, xLabel);
    grid->addWidget(xLabel, row, 0);
    grid->addWidget(offsetX, row++, 1);
    QLabel* yLabel = SetupLabel(this, QStringLiteral("Y:"), kOffsetYLabel);
    QLineEdit* offsetY = SetupEdit(this, kOffsetYEdit, yLabel);
    grid->addWidget(yLabel, row, 0);
    grid->addWidget(offsetY, row++, 1);

    grid->addWidget(SetupHeading(this, QStringLiteral("Escalamento dos Dados"), kScalingHeading), row++, 0, 1, 3);
    auto* centre = new QCheckBox(QStringLiteral("Centrar dados no trabalho"), this);
    SetControlId(centre, kCentreDataCheck);
    centre->setToolTip(centre->text());
    grid->addWidget(centre, row++, 0, 1, 3);
    auto* scale = new QCheckBox(QStringLiteral("Escalar dados com o trabalho"), this);
    SetControlId(scale, kScaleDataCheck);
    scale->setToolTip(scale->text());
    grid->addWidget(scale, row++, 0, 1, 3);

    grid->addWidget(SetupHeading(this, QStringLiteral("Unidades"), kUnitsHeading), row++, 0, 1, 3);
    // These radios share their parent with the Z zero pair. A group of their own keeps the two
    // choices independent; otherwise choosing a unit would clear the Z zero radio.
    auto* unitsGroup = new QButtonGroup(this);
    QRadioButton* inches = ::Radio(this, QStringLiteral("polegadas"), kInchesRadio, unitsGroup);
    QRadioButton* millimetres = ::Radio(this, QStringLiteral("mm"), kMillimetresRadio, unitsGroup);
    grid->addWidget(inches, row, 0, 1, 2);
    grid->addWidget(millimetres, row++, 2);

    SetupOkCancelRow(
        this, grid, row, [this] { OnBnClickedOk(); }, [this] { OnBnClickedCancel(); });

    // Every change of the texts restarts the live update (typing, or an assistive tool setting the text); the
    // form's own writes into the edits do not.
    const auto changed = [this](void (SheetForm::*handler)()) {
        // The flag is tested when the signal arrives, not when it is connected, so one connection
        // serves both typing and the form's own writes.
        return [this, handler] {
            if (!m_writing)
                (this->*handler)();
        };
    };
    // Width and height need handlers of their own because each marks its field as edited. The two
    // offsets are read from their texts every time and can share one.
    connect(width, &QLineEdit::textChanged, this, changed(&SheetForm::OnWidthChange));
    connect(height, &QLineEdit::textChanged, this, changed(&SheetForm::OnHeightChange));
    connect(offsetX, &QLineEdit::textChanged, this, changed(&SheetForm::OnOffsetChange));
    connect(offsetY, &QLineEdit::textChanged, this, changed(&SheetForm::OnOffsetChange));
    connect(top, &QRadioButton::clicked, this, [this] { OnZZeroClicked(); });
    connect(bottom, &QRadioButton::clicked, this, [this] { OnZZeroClicked(); });
    // Unticking puts 0 into both offset edits without restarting the timer. The working block
    // takes the zeros the next time the controls are read.
    connect(useOffset, &QCheckBox::clicked, this, [this] { UpdateControls(); });
    connect(centre, &QCheckBox::clicked, this, [this] { OnDataOptionClicked(); });
    connect(scale, &QCheckBox::clicked, this, [this] { OnDataOptionClicked(); });
    connect(inches, &QRadioButton::clicked, this, [this] { OnUnitsClicked(false); });
    connect(millimetres, &QRadioButton::clicked, this, [this] { OnUnitsClicked(true); });
    return true;
}

// With false the working block fills the controls; with true the controls are read back into the
// block. The two directions must cover the same fields, or a value would be lost on a round trip
// such as the one in OnUnitsClicked.
bool SheetForm::DoDataExchange(bool saveAndValidate)
{
    QRadioButton* bottom = Radio(kZZeroBottomRadio);
    QRadioButton* millimetres = Radio(kMillimetresRadio);
    if (!saveAndValidate) {
        // Writing a text emits textChanged, which would mark sizes as edited and restart the
        // timer. The rollback restores the former value on leaving the branch, so nested writes do
        // not end the protection early.
        const QScopedValueRollback<bool> writing(m_writing, true);
        const bool inMM = m_working.IsInMM();
        const bool unset = m_working.IsUnset();
        millimetres->setChecked(inMM);
        Radio(kInchesRadio)->setChecked(!inMM);
        // Keeps the id within the five radios: a datum of 5 would give 1095, which is the heading,
        // and there would be no radio to check.
        const int datum = std::clamp(int(m_working.GetXYOrigin()), 0, 4);
        Radio(kDatumFirstRadio + datum)->setChecked(true);
        // Every origin other than Z_TOP is shown as the bottom choice, so exactly one of the two
        // radios is meant to be checked.
        bottom->setChecked(m_working.GetZOrigin() != Z_TOP);
        Radio(kZZeroTopRadio)->setChecked(m_working.GetZOrigin() == Z_TOP);
        ShowZZeroPictures();
        // A block without a size shows zeros in all the number fields instead of whatever it
        // holds.
        utSetWindowDouble(Edit(kThicknessEdit), unset ? 0.0 : m_working.GetThickness(), inMM, -1);
        utSetWindowDouble(Edit(kWidthEdit), unset ? 0.0 : m_working.GetWidth(), inMM, -1);
        utSetWindowDouble(Edit(kHeightEdit), unset ? 0.0 : m_working.GetHeight(), inMM, -1);
        const gePoint2 datumPoint = m_working.GetActualXYOrigin();
        utSetWindowDouble(Edit(kOffsetXEdit), unset ? 0.0 : datumPoint.x, inMM, -1);
        utSetWindowDouble(Edit(kOffsetYEdit), unset ? 0.0 : datumPoint.y, inMM, -1);
        // The texts now come from the block, so the next reading takes the block's own size until
        // the user types again.
        m_widthEdited = false;
        m_heightEdited = false;
        Check(kScaleDataCheck)->setChecked(m_scaleData);
        Check(kCentreDataCheck)->setChecked(m_centreData);
        return true;
    }
    // Lower left is the fallback if no radio is checked.
    int datum = 0;
    for (int i = 0; i < 5; ++i)
        if (Radio(kDatumFirstRadio + i)->isChecked())
            datum = i;
    const bool unset = m_working.IsUnset();
    // An untouched size is taken from the block, not from its text, so reading the controls
    // repeatedly cannot replace the stored number by its displayed form. Once edited, the text
    // counts until the block is next written to the controls.
    const double width = m_widthEdited ? utGetWindowDouble(Edit(kWidthEdit)) : (unset ? 0.0 : m_working.GetWidth());
    const double height = m_heightEdited ? utGetWindowDouble(Edit(kHeightEdit)) : (unset ? 0.0 : m_working.GetHeight());
    const gePoint2 offset(utGetWindowDouble(Edit(kOffsetXEdit)), utGetWindowDouble(Edit(kOffsetYEdit)));
    // A size or thickness not above 0 is refused by the block, which keeps what it had.
    m_working.SetBlock(millimetres->isChecked(), width, height, utGetWindowDouble(Edit(kThicknessEdit)),
                       mcMBXYOrigin(datum), offset, bottom->isChecked() ? Z_BOTTOM : Z_TOP);
    m_scaleData = Check(kScaleDataCheck)->isChecked();
    m_centreData = Check(kCentreDataCheck)->isChecked();
    return true;
}

// Sets the enabled states and clears an unused offset. It returns false, doing nothing, when the
// controls do not exist yet or when it is called from within itself.
bool SheetForm::UpdateControls()
{
    if (m_updatingControls || !Check(kCentreDataCheck))
        return false;
    m_updatingControls = true;
    Check(kCentreDataCheck)->setEnabled(m_dataOptionsAllowed);
    Check(kScaleDataCheck)->setEnabled(m_dataOptionsAllowed);
    // The check box alone decides whether an offset counts. The block has no such flag; it gets a
    // datum point of (0, 0) when the box is off.
    const bool useOffset = Check(kUseOffsetCheck)->isChecked();
    if (!useOffset) {
        const QScopedValueRollback<bool> writing(m_writing, true);
        utSetWindowDouble(Edit(kOffsetXEdit), 0.0, m_working.IsInMM(), -1);
        utSetWindowDouble(Edit(kOffsetYEdit), 0.0, m_working.IsInMM(), -1);
    }
    // Disabling the edits also takes them out of FieldsValid, which skips disabled fields.
    Edit(kOffsetXEdit)->setEnabled(useOffset);
    Edit(kOffsetYEdit)->setEnabled(useOffset);
    // OK stays enabled: a size it cannot take gets its message when OK is pressed.
    Button(kOkButton)->setEnabled(true);
    m_updatingControls = false;
    return true;
}

// Checks the same fields in two ways: OK passes true to have the first fault reported, while the
// live update passes false and stays silent, so half-typed numbers bring up no messages.
bool SheetForm::FieldsValid(bool report)
{
    struct Field
    {
        int id;
        utValueRule rule;
    };
    // A thickness not above 0 has the form's own message (string 160), given by OK.
    const Field fields[] = {
        {kWidthEdit, utValueRules::kJobSize}, {kHeightEdit, utValueRules::kJobSize}, {kThicknessEdit, utValueRule{}},
        {kOffsetXEdit, utValueRule{}},        {kOffsetYEdit, utValueRule{}},
    };
    const utValueLimits limits; // the job's own sizes have only the unsized limits
    // The order of the table is the order of reporting: with both width and an offset wrong, the
    // width is named first.
    for (const Field& f : fields) {
        QLineEdit* edit = Edit(f.id);
        if (!edit || !edit->isEnabled())
            continue;
        if (report) {
            if (!utCheckNumberField(edit, f.rule, limits))
                return false;
            continue;
        }
        // Text that is not a finite number gives no value and fails here, before any rule is
        // applied.
        const std::optional<double> value = utParseFiniteNumber(edit->text());
        if (!value || utCheckValue(*value, f.rule, limits) != utValueFault::None)
            return false;
    }
    return true;
}

// Asks the texts and not the working block, because the block keeps its old size when it refuses a
// new one. With a block 100 wide and the text "0", the block would still answer 100.
bool SheetForm::SizesAboveZero() const
{
    return utGetWindowDouble(Edit(kWidthEdit)) > 0.0 && utGetWindowDouble(Edit(kHeightEdit)) > 0.0;
}

// Completes the controls after the base class has set the dialog up. The steps build on each
// other: the offset check box is settled first, then UpdateControls acts on it, and the opening
// settings are recorded last.
bool SheetForm::OnInitDialog()
{
    const bool ok = utTaskPanelDlg::OnInitDialog();
    m_topPicture->setPixmap(ZZeroPicture(false));
    m_bottomPicture->setPixmap(ZZeroPicture(true));
    ShowZZeroPictures();
    UpdateUnitLabels();
    // Conversion also requires m_unitsEditable, so both the radios and the converting path are off
    // when units are fixed.
    if (!m_unitsEditable)
        for (int id : {int(kUnitsHeading), int(kInchesRadio), int(kMillimetresRadio)})
            GetDlgItem(id)->setEnabled(false);
    if (!m_cancelAllowed)
        Button(kCancelButton)->setEnabled(false);
    // A job without a size starts at the lower left corner with no offset.
    if (m_working.IsUnset()) {
        Radio(kDatumFirstRadio)->setChecked(true);
        Check(kUseOffsetCheck)->setChecked(false);
    } else {
        // The block stores a point but not whether an offset is wanted, so the check box is
        // derived from it. A point at (5, 0) ticks it; one at (0.00005, 0) does not, and
        // UpdateControls then writes 0 into both edits.
        const gePoint2 datumPoint = m_working.GetActualXYOrigin();
        Check(kUseOffsetCheck)
            ->setChecked(std::fabs(datumPoint.x) > kOffsetTolerance || std::fabs(datumPoint.y) > kOffsetTolerance);
    }
    UpdateControls();
    // Every text shows whole at the tool box's width: long labels wrap, the offset check box breaks its text.
    utFitFormToParent(this);
    if (CalculatorDocument* doc = GetStrategyHost().GetDocument()) {
        doc->ClearSelection();
        RestartTimer(kOpeningDelay);
        // Measured once, before the form has transformed anything. ComputeDataTransform pairs
        // these bounds with the initial block, so measuring again later would count the applied
        // transform twice.
        m_drawingBounds = doc->GetDrawingBounds();
    }
    // Taken after the offset check box and its zeros are in place. ApplySettings compares against
    // this record, so an earlier reading could show changes the user never made.
    m_openingSettings = GetSettings();
    return ok;
}

// Reads the controls into the block first, so that the untouched sizes, the data options and the
// fields read directly all describe the same moment.
JobSetupRecord SheetForm::GetSettings()
{
    UpdateData(true);
    JobSetupRecord record;
    const bool unset = m_working.IsUnset();
    // Follows the rule of DoDataExchange: the text counts only if it was edited, and a block
    // without a size gives 0.
    record.width = m_widthEdited ? utGetWindowDouble(Edit(kWidthEdit)) : (unset ? 0.0 : m_working.GetWidth());
    record.height = m_heightEdited ? utGetWindowDouble(Edit(kHeightEdit)) : (unset ? 0.0 : m_working.GetHeight());
    record.zOnSurface = !Radio(kZZeroBottomRadio)->isChecked();
    record.thickness = utGetWindowDouble(Edit(kThicknessEdit));
    for (int i = 0; i < 5; ++i)
        if (Radio(kDatumFirstRadio + i)->isChecked())
            record.xyDatum = i;
    record.useOffset = Check(kUseOffsetCheck)->isChecked();
    record.offsetX = utGetWindowDouble(Edit(kOffsetXEdit));
    record.offsetY = utGetWindowDouble(Edit(kOffsetYEdit));
    record.centreData = m_centreData;
    record.unitsInMM = Radio(kMillimetresRadio)->isChecked();
    record.scaleData = m_scaleData;
    return record;
}

void SheetForm::UpdateUnitLabels()
{
    const QString name = SetupUnitsName(m_working.IsInMM());
    for (int id : {int(kThicknessUnits), int(kWidthUnits), int(kHeightUnits)})
        utSetWindowText(GetDlgItem(id), name);
}

// Can run before the radios or pictures exist; without a bottom radio the choice counts as top.
void SheetForm::ShowZZeroPictures()
{
    const bool bottom = Radio(kZZeroBottomRadio) && Radio(kZZeroBottomRadio)->isChecked();
    if (m_topPicture)
        m_topPicture->setVisible(!bottom);
    if (m_bottomPicture)
        m_bottomPicture->setVisible(bottom);
}

// The wait counts from the latest call: edits at 0, 200 and 400 ms with a delay of 500 give a
// single tick at 900 ms. There is one timer for all causes, so a units switch replaces an edit's
// remaining wait by its own shorter one.
void SheetForm::RestartTimer(int milliseconds)
{
    m_timer->Stop();
    m_timer->Start(milliseconds);
}

// --- live edits --------------------------------------------------------------------------------------------------

void SheetForm::OnWidthChange()
{
    // Must be set before the controls are next read, or DoDataExchange would put the block's old
    // width back in place of the typed one.
    m_widthEdited = true;
    UpdateControls();
    RestartTimer(kEditDelay);
}

void SheetForm::OnHeightChange()
{
    m_heightEdited = true;
    UpdateControls();
    RestartTimer(kEditDelay);
}

void SheetForm::OnOffsetChange()
{
    UpdateControls();
    RestartTimer(kEditDelay);
}

// Brings the choice into the working block and swaps the picture. The target is not written here;
// it gets the new Z zero with the next live update or OK.
void SheetForm::OnZZeroClicked()
{
    UpdateData(true);
    ShowZZeroPictures();
    update();
}

void SheetForm::OnXYOriginClicked()
{
    // A click is a finished choice, so it is applied at once without the timer. The second reading
    // is needed because LiveUpdate returns early while a field is invalid, and the datum must
    // reach the working block even then.
    LiveUpdate();
    UpdateData(true);
}

void SheetForm::OnDataOptionClicked()
{
    // OK, Cancel and UndoDataTransform return early while m_busy is set, so they cannot cut into
    // the transform.
    utWorkingFlag working(&m_busy, this);
    ApplyDataTransform();
}

// Switches the job's units, either converting its numbers or only relabelling them. The radio has
// already changed when this runs, so the former unit must be taken from the block before the
// controls are read.
void SheetForm::OnUnitsClicked(bool toMillimetres)
{
    const bool wasMM = m_working.IsInMM();
    if (toMillimetres == wasMM)
        return;
    // Reading the controls relabels the block: its numbers stay and count in the new units.
    UpdateData(true);
    // The reading above left the old numbers under the new unit. The first call puts the old label
    // back and the second converts: 10 inches are read as 10 mm, become 10 inches again and then
    // 254 mm. Without the first call there would be nothing to convert.
    if (m_convertOnUnitsChange && m_unitsEditable) {
        m_working.SetUnits(wasMM, false);
        m_working.SetUnits(toMillimetres, true);
        RestartTimer(kUnitsDelay);
    } else {
        // Here the numbers stay and only the unit changes: 10 inches become 10 mm. No live update
        // is started.
        m_working.SetUnits(toMillimetres, false);
    }
    UpdateUnitLabels();
    // Shows the block's numbers in the edits and clears the edited flags, so a later reading uses
    // the converted sizes and not texts in the old unit.
    UpdateData(false);
}

// Runs the pending live update. Stopping first makes sure that a supplied timer which is not
// single shot neither fires again nor counts as pending when OK asks.
void SheetForm::OnTimer()
{
    m_timer->Stop();
    LiveUpdate();
    // The width field gets the focus on the first tick only; later ticks would otherwise pull the
    // cursor out of the field being typed in.
    if (m_focusPending) {
        if (QLineEdit* width = Edit(kWidthEdit))
            width->setFocus();
        m_focusPending = false;
    }
}

// Carries the form's state to the job and the drawing. Invalid input leaves all of them as they
// are, and nothing is read into the working block either.
void SheetForm::LiveUpdate()
{
    // A value the block cannot take (0, "1e308", "abc", a negative thickness) is not followed: the job keeps its
    // size until the field holds one it can.
    if (!SizesAboveZero() || !FieldsValid(false))
        return;
    UpdateData(true);
    // The job's block is written before the drawing is transformed and the view zoomed, so both
    // follow the new size.
    if (m_target)
        *m_target = m_working;
    ApplyDataTransform();
    if (CalculatorDocument* doc = GetStrategyHost().GetDocument())
        doc->ZoomToJob(kZoomMargin);
}

// Computes the transform from the opening state to the current settings, not from the previous
// step. It may therefore be applied only after the former transform was undone. The controls are
// read first so that the two data options are current.
geMatrix3 SheetForm::ComputeDataTransform()
{
    UpdateData(true);
    if (!GetStrategyHost().GetDocument())
        return IdentityMatrix2D();
    return ComputeJobDataTransform(m_initial, m_working, m_convertOnUnitsChange && m_unitsEditable, m_scaleData,
                                   m_centreData, m_drawingBounds);
}

void SheetForm::ApplyDataTransform()
{
    CalculatorDocument* doc = GetStrategyHost().GetDocument();
    if (!doc)
        return;
    bool undone = false;
    // Going back to the opening state keeps changes from piling up: after a scaling by 2, a job
    // that now asks for 3 gets 0.5 and then 3, not 6 in total. An identity needs no undoing.
    if (!m_applied.IsIdentity(kIdentityTolerance)) {
        geMatrix3 inverse;
        if (m_applied.Invert(inverse)) {
            doc->TransformAllObjects(inverse);
            undone = true;
        }
    }
    m_applied = ComputeDataTransform();
    // If a transform was undone and the new one is an identity, as after unticking an option, the
    // view still has to be redrawn to show the drawing back in its place.
    if (undone || !m_applied.IsIdentity(kIdentityTolerance)) {
        doc->TransformAllObjects(m_applied);
        doc->RedrawView(true);
    }
}

// Returns the drawing and the target to their opening state, for Cancel. It does nothing while
// another operation is running or without a target to restore.
void SheetForm::UndoDataTransform()
{
    if (m_busy || !m_target)
        return;
    utWorkingFlag working(&m_busy, this);
    if (CalculatorDocument* doc = GetStrategyHost().GetDocument()) {
        geMatrix3 inverse;
        if (!m_applied.IsIdentity(kIdentityTolerance) && m_applied.Invert(inverse)) {
            doc->TransformAllObjects(inverse);
            doc->RedrawView(true);
        }
        // The drawing now carries no transform; leaving the old matrix here would make another
        // undo move the drawing a second time.
        m_applied = IdentityMatrix2D();
    }
    *m_target = m_initial;
}

// --- OK and Cancel -----------------------------------------------------------------------------------------------

void SheetForm::ApplySettings()
{
    // Commits the working block and refreshes what depends on it. The caller must have checked the
    // fields and the target, which is written without a null check.
    utWorkingFlag working(&m_busy, this);
    const JobSetupRecord now = GetSettings();
    const bool xyChanged = JobSetupXYChanged(m_openingSettings, now);
    const bool zChanged = JobSetupZChanged(m_openingSettings, now);
    // Tells whether the material's top moved relative to Z zero. With zero at the bottom, a
    // thickness going from 18 to 20 moves the top from 18 to 20; with zero on top, the top stays
    // at 0 and a new thickness alone does not count.
    const bool datumMoved = m_openingSettings.zOnSurface != now.zOnSurface ||
                            (!now.zOnSurface && m_openingSettings.thickness != now.thickness);
    *m_target = m_working;

    StrategyHost& host = GetStrategyHost();
    CalculatorDocument* doc = host.GetDocument();
    bool simulationDeleted = false;
    if (doc) {
        if (!m_keepDocumentClean)
            doc->SetModifiedFlag(true);
        // Has to be asked before the deletion, which takes the answer away.
        const bool hadSimulation = doc->HasSimulation();
        if (xyChanged || zChanged) {
            doc->DeleteSimulation();
            simulationDeleted = hadSimulation;
        }
        doc->ClearWrappedModel();
    }
    // Runs after the target holds the new block and before the simulation is made again, so the
    // simulation follows the depth check.
    mcGetToolpathManager().CheckToolpathDepths(xyChanged || datumMoved);
    // A simulation is made again only where one existed and was deleted above; a job without one
    // does not get one from pressing OK.
    if (simulationDeleted && doc)
        doc->SimulateToolpath();
    host.UpdateStatusBar();
    // The job is a flat plate.
    utWriteProfileInt(QStringLiteral("uiSheetForm"), QStringLiteral("PlateOrCylinder"), 0);
    if (doc)
        doc->SetIntParameter("PlateOrCylinder", 0);
}

void SheetForm::OnBnClickedOk()
{
    // An edit still waiting for its live update is applied first, so that the drawing follows the block.
    const bool updatePending = m_timer->IsActive();
    // The pending state was read just before, since stopping clears it. From here on no tick can
    // change the job while OK is at work or showing a message.
    m_timer->Stop();
    if (m_busy || !m_target)
        return;
    if (!FieldsValid(true))
        return;
    // A thickness the block refuses would be dropped without a word (a job with a size keeps its own).
    if (!(utGetWindowDouble(Edit(kThicknessEdit)) > 0.0)) {
        // The condition is written as "not above 0", so a value that compares false with
        // everything, such as NaN, is refused too.
        utMessageBoxId(kThicknessNotAboveZero, MB_USERICON);
        if (QLineEdit* thickness = Edit(kThicknessEdit)) {
            thickness->setFocus(Qt::OtherFocusReason);
            // With the text selected, the next key typed replaces the refused value.
            thickness->selectAll();
        }
        return;
    }
    if (updatePending)
        LiveUpdate();
    // A block that refused every entry (a thickness not above 0 on a job without a size) would leave the job
    // without material: the form stays open and says why.
    UpdateData(true);
    if (m_working.IsUnset()) {
        utMessageBoxId(kThicknessNotAboveZero, MB_USERICON);
        return;
    }
    // From here on the settings are accepted: the remaining steps differ only between a new job
    // and an existing one.
    ApplySettings();

    StrategyHost& host = GetStrategyHost();
    // A new job also stores its block in the registry, ends start-up mode and asks for the default
    // layout. It returns here, so the pending command is not posted in this mode.
    if (m_newDocument) {
        m_target->WriteToRegistry(QStringLiteral("NewFileMaterialBlock"));
        LeaveToolbox(host, true);
        host.SetStartupMode(false);
        host.PostCommand(kDefaultLayoutCommand);
        LoadToolpathPosData();
        return;
    }
    UpdateRotaryWrap(m_target);
    mcGetToolpathManager().InvalidateToolpathExtents();
    host.ShowSimulationModel();
    // Copied before leaving the tool box, so that no member of the form is needed once the host
    // has been told to remove it. A value of 0 means no command follows.
    const unsigned pending = m_pendingCommand;
    LeaveToolbox(host, false);
    if (pending != 0)
        host.PostCommand(pending);
}

void SheetForm::OnBnClickedCancel()
{
    // A tick arriving after the undo would apply the edits again, so the timer is stopped first.
    m_timer->Stop();
    if (m_busy)
        return;
    // Comes before the branch on the mode, as both ways out start from the opening state.
    UndoDataTransform();
    StrategyHost& host = GetStrategyHost();
    CalculatorDocument* doc = host.GetDocument();
    if (m_newDocument) {
        if (m_target) {
            // The new job has no size: only its units and Z zero stay.
            mcMaterialBlock unset;
            // The target holds the opening block again after the undo, so the units and Z zero
            // kept here are those from before the user's edits.
            unset.SetUnits(m_target->IsInMM(), false);
            unset.SetZOrigin(m_target->GetZOrigin());
            *m_target = unset;
        }
        if (doc) {
            // The job is being dropped, so the close command posted below should not find a
            // document marked as changed.
            doc->SetModifiedFlag(false);
            doc->SetPaneLayoutFlag(false);
        }
        LeaveToolbox(host, true);
        host.SetStartupMode(true);
        host.PostCommand(kFileCloseCommand);
        return;
    }
    // The live updates had zoomed to the edited size; this frames the restored job again.
    if (doc)
        doc->ZoomToJob(kZoomMargin);
    LeaveToolbox(host, false);
}

void SheetForm::LeaveToolbox(StrategyHost& host, bool startupPane)
{
    // The tool box deletes the form only once control is back in the event loop; from here on the form is no
    // longer open for the commands that wait for it.
    if (g_openForm == this) {
        g_openForm = nullptr;
        g_openForNewJob = false;
    }
    // The host learns of the removal after the open-form state is cleared, so a query made during
    // it already finds no form open.
    host.RemoveSetupForm(startupPane);
}

void SheetForm::OnMachineChanged()
{
    // The form sets up a flat plate: what the machine offers changes none of its choices, only their states.
    UpdateControls();
    update();
}

// --- free functions ----------------------------------------------------------------------------------------------

bool IsJobSetupFormOpen()
{
    return g_openForm != nullptr;
}

bool IsNewJobSetupFormOpen()
{
    return g_openForm != nullptr && g_openForNewJob;
}

void NotifyJobSetupFormMachineChanged()
{
    if (g_openForm)
        g_openForm->OnMachineChanged();
}

namespace {

// Hands the form to the host, or deletes it if the host refuses. The deletion also matters for the
// open-form pointer set by the constructor: left in place, it would block every later attempt to
// open a form.
bool ShowSheetForm(SheetForm* form, bool startupPane)
{
    if (!GetStrategyHost().ShowSetupForm(form, SheetForm::kTemplateId, SheetForm::kCaptionString, SheetForm::kIconId,
                                         startupPane)) {
        delete form;
        return false;
    }
    return true;
}

} // namespace

bool ShowJobSetupForm()
{
    // Tested before the form is constructed, because the constructor overwrites the pointer to the
    // open form.
    if (GetStrategyHost().IsWorking() || IsJobSetupFormOpen())
        return false;
    return ShowSheetForm(
        new SheetForm(&mcGetMaterialBlock(), false, SheetForm::kZoomToDrawingCommand, true, true, true, true, false),
        false);
}

bool ShowNewJobSetupForm()
{
    if (IsJobSetupFormOpen())
        return false;
    // In this mode a units switch relabels the numbers without converting them, the data options
    // are disabled, and OK does not mark the document as modified.
    return ShowSheetForm(
        new SheetForm(&mcGetMaterialBlock(), true, SheetForm::kZoomToDrawingCommand, true, true, false, false, true),
        true);
}

bool ShowOpenedFileJobSetupForm(bool imported)
{
    if (IsJobSetupFormOpen())
        return false;
    // The units can be changed but the numbers are kept, so a size of 10 stays 10 in the unit
    // chosen. Unlike in new-job mode, OK marks the document as modified and posts the zoom
    // command.
    return ShowSheetForm(new SheetForm(&mcGetMaterialBlock(), false, SheetForm::kZoomToDrawingCommand, false, true,
                                       false, imported, false),
                         false);
}
