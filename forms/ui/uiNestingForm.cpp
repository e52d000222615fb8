/*
 * Arranges copies of the selected objects on sheets and replaces the originals with the result.
 * OnNest checks the state, turns the selection into parts through MakeParts, runs a nestSession
 * and has PlaceCopy put each returned copy into the document, all between two batch undo states.
 * m_lastNesting holds the id of that change so that another run can undo it and start from the
 * same selection; a change of selection forgets it. Each object carries its own number of copies
 * as a parameter, edited here with Aplicar. DoDataExchange moves the settings between controls and
 * members, and the profile keeps them between sessions.
 */
#include "forms/ui/uiNestingForm.h"

#include "drawing/txtBlock.h"
#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umSelectionState.h"
#include "drawing/umSheetCreateState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcCadSheetManager.h"
#include "drawing/vcSelectionList.h"
#include "forms/ui/CFontCtrl.h"
#include "forms/ui/uiLayerActions.h"
#include "forms/ui/uiUpDown.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourTree.h"
#include "machining/mcMaterialBlock.h"
#include "resources/kfxStringTable.h"
#include "util/ui/CSkinProgress.h"
#include "util/utMessageBox.h"
#include "util/utMessageSink.h"
#include "util/utProfile.h"
#include "view2d/vcViewDocument.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {

const QString kSection = QStringLiteral("uiNestingForm");
// Name of the integer parameter on a drawing object that holds its number of copies. An object
// without it counts as one copy.
const QString kCopies = QStringLiteral("nestNumCopies");

namespace msg {
constexpr unsigned kNothingSuitable = 679, kNothingNested = 680, kMayNotFit = 683, kAnalysing = 685,
                   kProgressTitle = 684, kSheetNotDefault = 710, kSheetsLost = 711, kCopiesNotApplied = 713;
}
constexpr int kUndoText = 538;
constexpr double kCopyToleranceFactor = 5.0; // contours of groups and outlines copied at 5 x the small tolerance
// Multiplied by the tolerance of a group's first contour when MakeParts builds its contour tree.
constexpr double kTreeToleranceFactor = 10.0;

// A null object also gives 1, so callers can pass on the result of a failed search.
int CopiesOf(vcCadObject* obj)
{
    return obj && obj->ParameterExists(kCopies, UTP_INT) ? obj->GetIntParameter(kCopies, 1, false) : 1;
}

} // namespace

// The form's watch on the layers and sheets: every change fills the sheet combo again.
class uiNestingForm::LayerWatch : public vcCadLayerMonitor
{
public:
    LayerWatch(vcCadLayerManager* layers, uiNestingForm* form) : vcCadLayerMonitor(layers), m_form(form) {}
    void LayerAdded(vcCadLayer*) override { m_form->FillSheets(); }
    void LayerRemoved(vcCadLayer*) override { m_form->FillSheets(); }
    void LayersChanged() override { m_form->FillSheets(); }

private:
    // Not owned. The form owns the watch and drops it in ReleaseDocument, so the pointer is valid
    // as long as the watch exists.
    uiNestingForm* m_form;
};

// The settings are read before any control exists and reach the fields later, through
// DoDataExchange(false) in OnInitDialog. Without a document there is no layer watch.
uiNestingForm::uiNestingForm(vcViewDocument* doc) : uiDrawingFormBase(doc, QStringLiteral("vcNestTool"), true)
{
    ReadSettings();
    if (m_doc)
        m_layerWatch = std::make_unique<LayerWatch>(m_doc->GetLayerManager(), this);
}

// Named with its class because a destructor does not reach overrides of derived classes. If the
// document was released earlier, the reset of the watch simply finds it empty.
uiNestingForm::~uiNestingForm()
{
    uiNestingForm::ReleaseDocument();
}

void uiNestingForm::ReleaseDocument()
{
    // The watch is attached to the document's layer manager, so it goes before the base class lets
    // go of the document.
    m_layerWatch.reset();
    uiDrawingFormBase::ReleaseDocument();
}

void uiNestingForm::ReadSettings()
{
    // Clamped because the value becomes an offset to a radio's id and, plus one, the sheet's
    // corner: a stored 7 is read as 3.
    m_corner = std::clamp(utGetProfileInt(kSection, QStringLiteral("CornerToNestFrom"), 0), 0, 3);
    m_direction = std::clamp(utGetProfileInt(kSection, QStringLiteral("NestingDirection"), 0), 0, 1);
    auto length = [](const QString& key, double def) {
        const double v = utGetProfileDouble(kSection, key, def);
        // Negative, infinite and NaN values all become 0, so a damaged profile entry cannot reach
        // the nesting.
        return std::isfinite(v) && v > 0.0 ? v : 0.0;
    };
    m_borderGap = length(QStringLiteral("BorderGap"), 0.0);
    m_parameters.toolDiameter = length(QStringLiteral("ToolDiameter"), 0.0);
    m_parameters.clearance = length(QStringLiteral("ClearanceGap"), 0.0);
    m_parameters.partInPart = utGetProfileBool(kSection, QStringLiteral("PartInPart"), true);
    m_parameters.canRotate = utGetProfileBool(kSection, QStringLiteral("CanRotate"), true);
    m_parameters.canMirror = utGetProfileBool(kSection, QStringLiteral("CanMirror"), false);
    // The angle goes through the same check as the lengths: a missing entry gives 45, a stored -10
    // gives 0.
    m_parameters.rotationStep = length(QStringLiteral("RotationStepAngle"), 45.0);
}

// OnNest calls this once the copies are placed, so settings of a run that was cancelled or found
// nothing are not stored there. The choice of the first vector as outline is not among the saved
// values.
void uiNestingForm::WriteSettings() const
{
    utWriteProfileInt(kSection, QStringLiteral("CornerToNestFrom"), m_corner);
    utWriteProfileInt(kSection, QStringLiteral("NestingDirection"), m_direction);
    utWriteProfileDouble(kSection, QStringLiteral("BorderGap"), m_borderGap);
    utWriteProfileDouble(kSection, QStringLiteral("ToolDiameter"), m_parameters.toolDiameter);
    utWriteProfileDouble(kSection, QStringLiteral("ClearanceGap"), m_parameters.clearance);
    utWriteProfileBool(kSection, QStringLiteral("PartInPart"), m_parameters.partInPart);
    utWriteProfileBool(kSection, QStringLiteral("CanRotate"), m_parameters.canRotate);
    utWriteProfileBool(kSection, QStringLiteral("CanMirror"), m_parameters.canMirror);
    utWriteProfileDouble(kSection, QStringLiteral("RotationStepAngle"), m_parameters.rotationStep);
}

bool uiNestingForm::CreateControls(unsigned)
{
    auto* grid = new QGridLayout(this);
    AddHeading(QStringLiteral("Definições de Ferramenta e Folga"), 1811);
    AddEdit(kToolDiameterEdit, QStringLiteral("Diâmetro (D)"), 1163, 1806);
    AddEdit(kClearanceEdit, QStringLiteral("Folga (C)"), 1807, 1809);
    AddEdit(kBorderGapEdit, QStringLiteral("Moldura"), 1830, 1810);
    AddHeading(QStringLiteral("Opções de Optimização"), 1812);
    auto addBox = [this, grid](int id, const QString& text) {
        auto* box = new QCheckBox(text, this);
        SetControlId(box, id);
        box->setAccessibleName(text);
        // rowCount() is the first free row, so each box is appended below what is already there.
        grid->addWidget(box, grid->rowCount(), 0, 1, 3);
        return box;
    };
    QCheckBox* rotate = addBox(kRotateBox, QStringLiteral("Rodar peças para encontrar a melhor posição"));
    QLineEdit* step = AddEdit(kStepEdit, QStringLiteral("Passo do ângulo de rotação"), 1813, 0);
    auto* degrees = new QLabel(QStringLiteral("°"), this);
    SetControlId(degrees, 1815);
    // AddEdit has just added the row of the step field, so rowCount() - 1 puts the degree sign
    // beside it.
    grid->addWidget(degrees, grid->rowCount() - 1, 2);
    // toggled follows changes by code as well as clicks, but is silent when the state stays the
    // same; DoDataExchange therefore sets the field's state itself too.
    connect(rotate, &QCheckBox::toggled, step, &QWidget::setEnabled);
    addBox(kMirrorBox, QStringLiteral("Espelhar as peças para encontar a melhor posição"));
    addBox(kPartInPartBox, QStringLiteral("Permitir peças dentro de outras peças"));
    AddHeading(QStringLiteral("Opções de Folha"), 1832);
    auto* from = new QLabel(QStringLiteral("A partir de ..."), this);
    SetControlId(from, 1818);
    grid->addWidget(from, grid->rowCount(), 0, 1, 3);
    // The four corners of a small drawn rectangle: lower left, lower right, upper right, upper left.
    auto* corners = new QWidget(this);
    auto* cornerGrid = new QGridLayout(corners);
    auto* frame = new QFrame(corners);
    frame->setFrameShape(QFrame::Box);
    frame->setMinimumSize(60, 30);
    cornerGrid->addWidget(frame, 1, 1);
    static const char* kCornerNames[] = {"Canto inferior esquerdo", "Canto inferior direito", "Canto superior direito",
                                         "Canto superior esquerdo"};
    // Grid cells in the order of the names and radio ids: k = 0 is row 2, column 0, the lower
    // left. The three sequences and m_corner must keep the same order.
    static const int kCornerCells[4][2] = {{2, 0}, {2, 2}, {0, 2}, {0, 0}};
    // A group of their own makes the four corners exclude one another without touching the
    // direction radios.
    auto* cornerSet = new QButtonGroup(this);
    for (int k = 0; k < 4; ++k) {
        auto* radio = new QRadioButton(corners);
        SetControlId(radio, kFirstCornerRadio + k);
        radio->setAccessibleName(QString::fromUtf8(kCornerNames[k]));
        radio->setToolTip(radio->accessibleName());
        cornerSet->addButton(radio);
        cornerGrid->addWidget(radio, kCornerCells[k][0], kCornerCells[k][1]);
    }
    grid->addWidget(corners, grid->rowCount(), 0, 1, 3);
    auto* direction = new QLabel(QStringLiteral("Direcção"), this);
    SetControlId(direction, 1819);
    grid->addWidget(direction, grid->rowCount(), 0, 1, 3);
    AddRadio(kAlongXRadio, QStringLiteral("Ao Longo de X"))->setAccessibleName(QStringLiteral("Ao Longo de X"));
    AddRadio(kAlongYRadio, QStringLiteral("Ao Longo de Y"), 1)->setAccessibleName(QStringLiteral("Ao Longo de Y"));
    auto* outline = new CBoldCtrl<QCheckBox>(QStringLiteral("O primeiro vector é o limite"), this);
    SetControlId(outline, kOutlineBox);
    outline->setAccessibleName(outline->text());
    grid->addWidget(outline, grid->rowCount(), 0, 1, 3);
    AddHeading(QStringLiteral("Propriedades Individuais das peças"), 1823);
    QLineEdit* copies = AddEdit(kCopiesEdit, QStringLiteral("Número de cópias"), 1824, 0);
    auto* spin = new uiUpDown(this);
    SetControlId(spin, kCopiesSpin);
    spin->setAccessibleName(QStringLiteral("Número de cópias"));
    spin->stepped = [this](int delta) { OnCopiesStep(delta); };
    grid->addWidget(spin, grid->rowCount() - 1, 2);
    // textEdited comes from typing only, so the setText in ShowCopies does not mark the number as
    // changed. OnCopiesStep also uses setText and has to set the flag itself.
    connect(copies, &QLineEdit::textEdited, this, [this] { m_copiesChanged = true; });
    // textChanged covers typing and setText alike, so Aplicar follows the field however it was
    // filled.
    connect(copies, &QLineEdit::textChanged, this, [this] { UpdateEnabling(); });
    static const struct
    {
        int id;
        const char* text;
    } kHidden[] = {{1827, "Esta peça pode ser rodada"},
                   {1828, "Esta peça pode ser espelhada"},
                   {1829, "Permitir outras peças dentro desta"}};
    for (const auto& h : kHidden) {
        auto* box = new QCheckBox(QString::fromUtf8(h.text), this);
        SetControlId(box, h.id);
        box->setAccessibleName(box->text());
        box->hide();
    }
    auto* apply = new QPushButton(QStringLiteral("Aplicar"), this);
    SetControlId(apply, kApplyButton);
    apply->setAccessibleName(apply->text());
    connect(apply, &QPushButton::clicked, this, [this] { OnApply(); });
    grid->addWidget(apply, grid->rowCount(), 1, 1, 2);
    auto* sheetLabel = new QLabel(QStringLiteral("Folha Activa"), this);
    SetControlId(sheetLabel, 1831);
    auto* sheets = new QComboBox(this);
    SetControlId(sheets, kSheetCombo);
    sheetLabel->setBuddy(sheets);
    sheets->setAccessibleName(sheetLabel->text());
    const int sheetRow = grid->rowCount();
    grid->addWidget(sheetLabel, sheetRow, 0);
    grid->addWidget(sheets, sheetRow, 1, 1, 2);
    connect(sheets, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { OnSheetChosen(i); });
    AddRunButtons(
        QStringLiteral("Optimizar"), [this] { OnNest(); }, nullptr);
    return true;
}

bool uiNestingForm::OnInitDialog()
{
    const bool ok = uiDrawingFormBase::OnInitDialog();
    // The unit labels beside the three length fields; the degree sign is fixed and needs no such
    // choice.
    for (int id : {1806, 1809, 1810})
        if (auto* unit = qobject_cast<QLabel*>(GetDlgItem(id)))
            unit->setText(kfxLoadString(InMM() ? 125 : 126));
    DoDataExchange(false);
    // From here on SelectionChanged may touch the controls; before this it only forgets the last
    // nesting.
    m_controlsReady = true;
    ShowCopies();
    UpdateEnabling();
    FillSheets();
    // The keys go to the drawing at once: the user picks the parts there.
    if (m_doc && m_doc->GetSelection() && !m_doc->GetSelection()->IsEmpty())
        Redraw();
    uiLayerActions::FocusView(m_doc);
    return ok;
}

// With save true the controls are read into the members, otherwise the members are shown. Returns
// false if one of the four boxes is missing or the fields fail their check; OnNest then stops.
bool uiNestingForm::DoDataExchange(bool save)
{
    auto* rotate = qobject_cast<QCheckBox*>(GetDlgItem(kRotateBox));
    auto* mirror = qobject_cast<QCheckBox*>(GetDlgItem(kMirrorBox));
    auto* inPart = qobject_cast<QCheckBox*>(GetDlgItem(kPartInPartBox));
    auto* outline = qobject_cast<QCheckBox*>(GetDlgItem(kOutlineBox));
    if (!rotate || !mirror || !inPart || !outline)
        return false;
    // The step is shown as a whole number, and saving reads the field again, so a stored 22.5 is
    // shown and read back as 23.
    auto writeStep = [this](double v) {
        if (QLineEdit* e = Edit(kStepEdit))
            e->setText(QString::number(std::lround(v)));
    };
    if (save) {
        if (!CheckValueFields())
            return false;
        double* lengths[] = {&m_parameters.toolDiameter, &m_parameters.clearance, &m_borderGap};
        const int ids[] = {kToolDiameterEdit, kClearanceEdit, kBorderGapEdit};
        for (int i = 0; i < 3; ++i) {
            *lengths[i] = ReadLength(ids[i]);
            // Written as a negated comparison so that NaN is caught as well. An entry of -2
            // becomes 0 both in the member and in the field, so the user sees the value that is
            // used.
            if (!(*lengths[i] > 0.0)) {
                *lengths[i] = 0.0;
                WriteLength(ids[i], 0.0);
            }
        }
        m_parameters.rotationStep = ReadLength(kStepEdit);
        if (!(m_parameters.rotationStep > 0.0)) {
            m_parameters.rotationStep = 0.0;
            writeStep(0.0);
        }
        m_parameters.canRotate = rotate->isChecked();
        m_parameters.canMirror = mirror->isChecked();
        m_parameters.partInPart = inPart->isChecked();
        m_outline = outline->isChecked();
        // If no corner radio is checked, m_corner keeps its former value.
        for (int k = 0; k < 4; ++k)
            if (QRadioButton* r = Radio(kFirstCornerRadio + k); r && r->isChecked())
                m_corner = k;
        m_direction = Radio(kAlongYRadio) && Radio(kAlongYRadio)->isChecked() ? 1 : 0;
        return true;
    }
    WriteLength(kToolDiameterEdit, m_parameters.toolDiameter);
    WriteLength(kClearanceEdit, m_parameters.clearance);
    WriteLength(kBorderGapEdit, m_borderGap);
    writeStep(m_parameters.rotationStep);
    rotate->setChecked(m_parameters.canRotate);
    // Needed beside the toggled connection: when the box is unchecked already, setChecked(false)
    // emits nothing and the step field would stay enabled.
    if (QLineEdit* e = Edit(kStepEdit))
        e->setEnabled(m_parameters.canRotate);
    mirror->setChecked(m_parameters.canMirror);
    inPart->setChecked(m_parameters.partInPart);
    outline->setChecked(m_outline);
    if (QRadioButton* r = Radio(kFirstCornerRadio + m_corner))
        r->setChecked(true);
    if (QRadioButton* r = Radio(m_direction == 1 ? kAlongYRadio : kAlongXRadio))
        r->setChecked(true);
    return true;
}

void uiNestingForm::UpdateEnabling()
{
    const bool selected = m_doc && m_doc->GetSelection() && !m_doc->GetSelection()->IsEmpty();
    // 1824 is the label of the copies field, which goes grey together with the field and its spin
    // buttons.
    for (int id : {1824, kCopiesEdit, kCopiesSpin})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(selected);
    // Aplicar also needs some text; an empty field stands for a selection with differing numbers,
    // and there is nothing to apply.
    if (QWidget* apply = GetDlgItem(kApplyButton))
        apply->setEnabled(selected && Edit(kCopiesEdit) && !Edit(kCopiesEdit)->text().trimmed().isEmpty());
}

void uiNestingForm::ShowCopies()
{
    QLineEdit* edit = Edit(kCopiesEdit);
    if (!edit)
        return;
    vcSelectionList* sel = m_doc ? m_doc->GetSelection() : nullptr;
    QString text;
    if (sel && !sel->IsEmpty()) {
        // -1 means that no object has been looked at yet, so the first one always agrees.
        int common = -1;
        bool same = true;
        for (POSITION pos = sel->GetHeadPosition(); pos;) {
            const int n = CopiesOf(vcCadObjectList::GetNext(pos));
            // Each number is compared with the one before. Objects with 3 and 3 show "3"; 3, 5 and
            // 5 leave the field empty, because same stays false once two neighbours differ.
            same = same && (common < 0 || n == common);
            common = n;
        }
        if (same)
            text = QString::number(common);
    }
    edit->setText(text);
}

void uiNestingForm::SelectionChanged()
{
    // Forgotten even before the controls are ready: after a change of selection the next run must
    // not undo the previous result, but nest what is selected now.
    m_lastNesting = UUID{};
    if (!m_controlsReady)
        return;
    ShowCopies();
    UpdateEnabling();
}

void uiNestingForm::SelectionCleared()
{
    SelectionChanged();
}

void uiNestingForm::OnCopiesStep(int delta)
{
    QLineEdit* edit = Edit(kCopiesEdit);
    if (!edit)
        return;
    bool ok = false;
    // A negative delta counts up. With "4" in the field a delta of -1 gives 5; with "1" a delta of
    // 1 gives 0, which is refused below. Text that is not a number leaves the field as it is.
    const int value = edit->text().trimmed().toInt(&ok) + (delta < 0 ? 1 : -1);
    if (!ok || value <= 0)
        return;
    edit->setText(QString::number(value));
    m_copiesChanged = true;
    UpdateEnabling();
}

void uiNestingForm::OnApply()
{
    // Cleared before the checks, so OnNest does not ask about this number again even if nothing
    // could be applied.
    m_copiesChanged = false;
    QLineEdit* edit = Edit(kCopiesEdit);
    vcSelectionList* sel = m_doc ? m_doc->GetSelection() : nullptr;
    if (!edit || !sel || edit->text().trimmed().isEmpty())
        return;
    bool ok = false;
    // 0 and negative numbers are raised to 1. Text such as "2.5", or a number too large for an
    // int, sets ok to false and leads to the message.
    const int value = std::max(1, edit->text().trimmed().toInt(&ok));
    if (!ok) {
        utMessageBox(QStringLiteral("O número de cópias tem que ser um número inteiro entre 1 e %1").arg(INT_MAX));
        return;
    }
    for (POSITION pos = sel->GetHeadPosition(); pos;) {
        vcCadObject* obj = vcCadObjectList::GetNext(pos);
        // A missing parameter already means one copy, so 1 is written only over an existing value
        // and plain objects do not gain a parameter.
        if (value > 1 || obj->ParameterExists(kCopies, UTP_INT))
            obj->SetIntParameter(kCopies, value);
    }
    Redraw();
}

// Called by the layer watch, at start-up and after a nesting. clear, addItem and setCurrentIndex
// do not emit activated, so refilling does not end in OnSheetChosen.
void uiNestingForm::FillSheets()
{
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kSheetCombo));
    if (!combo || !m_doc)
        return;
    vcCadLayerManager* layers = m_doc->GetLayerManager();
    combo->clear();
    // At least one entry is made, so sheet 0 can be chosen even if the manager counts none.
    const int count = std::max(1, layers->GetSheetManager().GetSheetCount());
    for (int i = 0; i < count; ++i)
        combo->addItem(QString::asprintf("%d", i));
    combo->setCurrentIndex(layers->GetActiveSheet());
}

// The combo index is the sheet number itself, because FillSheets adds the sheets in order from 0.
void uiNestingForm::OnSheetChosen(int index)
{
    if (!m_doc)
        return;
    m_doc->ClearSelection();
    m_doc->GetLayerManager()->SetActiveSheet(index);
    m_doc->SetModified();
    Redraw();
    uiLayerActions::FocusView(m_doc);
}

// Turns one contour group into parts, taking ownership of it. A group with several separate outer
// contours is split into a part for each, otherwise it stays whole. source is the object the
// contours came from, or null for loose contours, whose objects are found by id. number runs on
// over all calls of one nesting, so the handles made from it differ.
std::vector<std::unique_ptr<nestPartData>> uiNestingForm::MakeParts(std::unique_ptr<vdContourGroup> group, int kind,
                                                                    vcCadObject* source, int* number) const
{
    std::vector<std::unique_ptr<nestPartData>> parts;
    // A part needs at least one closed contour; a group of open lines gives no parts.
    if (!group || group->ClosedCount() == 0)
        return parts;
    vcCadLayerManager* layers = m_doc->GetLayerManager();
    auto makePart = [&](std::unique_ptr<vdContourGroup> contours, int partKind) {
        auto part = std::make_unique<nestPartData>();
        vcCadObject* from = source;
        if (!from) {
            // OnNest gives the loose group a nil id and each of its contours the id of its object.
            // The first contour of a loose part therefore leads to the object whose number of
            // copies counts for the whole part.
            const UUID& id = utUuidIsNil(&contours->GetUUID()) && !contours->IsEmpty() ? contours->GetHead()->GetUUID()
                                                                                       : contours->GetUUID();
            from = layers->FindObjectWithId(id);
        }
        part->kind = partKind;
        part->quantity = part->quantity2 = std::max(1, CopiesOf(from));
        // Without rotation the step is a full turn, 360 degrees, which leaves one orientation.
        part->rotationStep =
            m_parameters.canRotate && m_parameters.rotationStep > 0.0 ? m_parameters.rotationStep : 360.0;
        part->mirror = m_parameters.canMirror;
        if (from) {
            part->sourceFlag = true;
            part->source = from->GetId();
        }
        const geBox2 box = contours->BoundingBox2D();
        // An invalid box leaves the part's width and height unset here.
        if (!box.IsInvalid()) {
            part->width = box.MaxX() - box.MinX();
            part->height = box.MaxY() - box.MinY();
        }
        // The box has to be measured before this, as the move leaves contours empty.
        part->contours = std::move(contours);
        part->MakeHandle((*number)++);
        parts.push_back(std::move(part));
    };
    if (group->Count() > 1) {
        vdContourTree tree(group.get(), false, false, false, kTreeToleranceFactor * group->GetHead()->GetTolerance());
        // Only two or more outermost contours call for a split. An outline with a hole has one and
        // stays a single part; two outlines side by side become two, each with its own holes.
        if (!tree.HasError() && tree.GetNumberOfOutermostContours() >= 2) {
            std::unique_ptr<vdContourGroupList> list(tree.CreateContourGroupList());
            if (list) {
                for (POSITION pos = list->GetHeadPosition(); pos;) {
                    const vdContourGroup* piece = list->GetNext(pos);
                    auto copy = std::make_unique<vdContourGroup>(true);
                    // The pieces inherit the group's id. For loose contours that is nil, so
                    // makePart looks up each piece by its own first contour.
                    copy->SetUUID(group->GetUUID());
                    for (POSITION c = piece->GetHeadPosition(); c;)
                        copy->AddTail(vdContourGroup::GetNext(c)->Clone());
                    // A piece of a group object is marked kNewContours, since PlaceCopy would
                    // place a kGroupCopy part by cloning the whole group. Text and loose pieces
                    // keep their kind. Pieces without a closed contour are left out.
                    if (copy->ClosedCount() > 0)
                        makePart(std::move(copy), kind == nestPartKind::kGroupCopy ? nestPartKind::kNewContours : kind);
                }
                return parts;
            }
        }
    }
    // Reached for a single contour, a single outermost one, or a tree that failed; the group then
    // goes in undivided.
    makePart(std::move(group), kind);
    return parts;
}

// Questions and checks come first, then the parts are built and nested, and the new sheets and
// copies are made only once there are results. The returns before that leave the selected
// originals undeleted.
void uiNestingForm::OnNest()
{
    if (!m_doc)
        return;
    vcCadLayerManager* layers = m_doc->GetLayerManager();
    vcSelectionList* sel = m_doc->GetSelection();
    if (layers->GetActiveSheet() != 0) {
        utMessageBoxId(msg::kSheetNotDefault);
        return;
    }
    // Asked only when the number was edited but not applied. A No drops the edit for this run, and
    // the numbers stored on the objects are used.
    if (m_copiesChanged) {
        if (utMessageBoxId(msg::kCopiesNotApplied, MB_YESNO) == IDYES)
            OnApply();
        m_copiesChanged = false;
    }
    // Setting up the sheets anew affects what lies on them, so the user is asked, but only if
    // there are two or more sheets with objects on them.
    if (layers->GetSheetManager().GetSheetCount() >= 2 && layers->HasObjectsOnSheets() &&
        utMessageBoxId(msg::kSheetsLost, MB_YESNO) == IDNO)
        return;
    if (!DoDataExchange(true))
        return;
    // The previous result, while it is still the newest change, is undone first: its selection comes back and
    // is nested again (the selection is empty after a nesting, so this comes before the check for one).
    UUID newest{};
    // The ids are compared so that only the nesting itself is undone: if the user has changed
    // something since, the newest state has another id and is left alone.
    if (!utUuidIsNil(&m_lastNesting) && m_doc->GetLastUndoStateId(&newest) && newest == m_lastNesting) {
        m_doc->OnEditUndo();
        sel = m_doc->GetSelection();
    }
    // Cleared at once, so a return further down cannot leave the id of a nesting that has been
    // undone.
    m_lastNesting = UUID{};
    if (!sel || sel->IsEmpty()) {
        utMessageBoxId(msg::kNothingSuitable);
        return;
    }
    const double small = nestSession::SmallTolerance();
    std::unique_ptr<vdContourGroup> outline;
    if (m_outline && !sel->IsEmpty()) {
        vcCadObject* first = sel->GetHead();
        // Taken out of the selection so that the outline is neither nested as a part nor removed
        // by DeleteSelection at the end.
        sel->Remove(first, false);
        outline = std::make_unique<vdContourGroup>(true);
        bool flag = false;
        first->AddContourCopy(outline.get(), kCopyToleranceFactor * small, &flag);
        // Without a closed contour there is no usable outline, and the sheet takes its size from
        // the material instead.
        if (outline->ClosedCount() == 0)
            outline.reset();
    }
    // Made while the originals are still selected, but given to the document only after a
    // successful nesting. On the returns before that the unique_ptr frees it.
    auto selectionState = std::make_unique<umSelectionState>(kUndoText, m_doc);

    int number = 1;
    std::vector<std::unique_ptr<nestPartData>> parts;
    // Moves the parts of one MakeParts call to the end of the common list.
    auto take = [&parts](std::vector<std::unique_ptr<nestPartData>> more) {
        for (auto& p : more)
            parts.push_back(std::move(p));
    };
    // Collects the contours of all the plain contour objects before they are split into parts. A
    // hole drawn as an object of its own can so be joined to the outline around it.
    auto loose = std::make_unique<vdContourGroup>(true);
    loose->SetUUID(UUID{}); // its parts find their objects by their contours
    for (POSITION pos = sel->GetHeadPosition(); pos;) {
        vcCadObject* obj = vcCadObjectList::GetNext(pos);
        if (auto* contourObject = fwDynamicCast<vcCadContour>(obj)) {
            const vdContour* contour = contourObject->GetContour();
            // Empty contours and single points have no shape to nest and are passed over.
            if (contour && !contour->IsEmpty() && !contour->IsSinglePoint()) {
                vdContour* copy = contour->Clone();
                // The copy carries its object's id, which is how MakeParts finds the number of
                // copies and PlaceCopy the object to clone.
                copy->SetUUID(obj->GetId());
                loose->AddTail(copy);
            }
        } else if (auto* text = fwDynamicCast<txtBlock>(obj)) {
            vdContourGroupList characters(true);
            text->AddCharacterContours(&characters);
            // Each character is a group of its own, so letters are nested one by one. RemoveHead
            // hands over the group, and the unique_ptr keeps it until MakeParts takes it.
            while (!characters.IsEmpty()) {
                std::unique_ptr<vdContourGroup> g(characters.RemoveHead());
                g->SetUUID(obj->GetId());
                for (POSITION c = g->GetHeadPosition(); c;)
                    vdContourGroup::GetNext(c)->SetUUID(obj->GetId());
                take(MakeParts(std::move(g), nestPartKind::kTextOutlines, obj, &number));
            }
        } else if (fwDynamicCast<vcCadObjectGroup>(obj)) {
            auto g = std::make_unique<vdContourGroup>(true);
            bool flag = false;
            obj->AddContourCopy(g.get(), kCopyToleranceFactor * small, &flag);
            // Group and contours all get the object's id, since PlaceCopy reads it from the first
            // contour.
            g->SetUUID(obj->GetId());
            for (POSITION c = g->GetHeadPosition(); c;)
                vdContourGroup::GetNext(c)->SetUUID(obj->GetId());
            take(MakeParts(std::move(g), nestPartKind::kGroupCopy, obj, &number));
        }
    }
    if (!loose->IsEmpty())
        take(MakeParts(std::move(loose), nestPartKind::kLooseContours, nullptr, &number));
    if (parts.empty()) {
        utMessageBoxId(msg::kNothingSuitable);
        return;
    }

    const mcMaterialBlock& material = mcGetMaterialBlock();
    const geBox2 materialBox(gePoint2(material.GetBox().MinX(), material.GetBox().MinY()),
                             gePoint2(material.GetBox().MaxX(), material.GetBox().MaxY()));
    CSkinProgress progress(kfxLoadString(msg::kAnalysing), 100, 1, 0, 0, /*cancel=*/true);
    nestSession session(kfxLoadString(msg::kProgressTitle), &progress);
    // The parts' sizes for the outline check, before the session takes them.
    std::vector<std::pair<double, double>> sizes;
    // AddParts takes the parts by move, so their sizes have to be copied here.
    for (const auto& p : parts)
        sizes.emplace_back(p->width, p->height);
    auto sheet = std::make_unique<nestSheetData>();
    sheet->count = 999;
    sheet->thickness = material.GetThickness();
    sheet->borderGap = m_borderGap;
    // The session's corners start at 1, the form's at 0: the upper left, m_corner 3, is passed on
    // as 4.
    sheet->corner = m_corner + 1;
    sheet->direction = m_direction == 1 ? 'Y' : 'X';
    // Remembered because outline is moved into the sheet below and is null afterwards.
    const bool outlineSheet = outline != nullptr;
    if (outline) {
        const geBox2 box = outline->BoundingBox2D();
        sheet->name = QStringLiteral("Sheet - Vectors");
        sheet->width = box.MaxX() - box.MinX();
        sheet->height = box.MaxY() - box.MinY();
        sheet->outline = std::move(outline);
    } else {
        sheet->name = QStringLiteral("Sheet");
        sheet->width = material.GetWidth();
        sheet->height = material.GetHeight();
    }
    // Copied for the check below, because the sheet itself is moved into the session next.
    const double sheetW = sheet->width, sheetH = sheet->height;
    // The sheet is added only if the parts were accepted; either failure ends the run with the
    // same message.
    if (!session.AddParts(std::move(parts)) || !session.AddSheet(std::move(sheet))) {
        utMessageBoxId(msg::kNothingNested);
        return;
    }
    if (outlineSheet) {
        // A part must not exceed the outline's diagonal or its longer side. For an outline of 300
        // x 400 the diagonal is 500: a part of 100 x 450 has a diagonal of about 461 but a side
        // above 400, so the user is asked. Passing the test does not prove that a part fits.
        const double diagonal = std::hypot(sheetW, sheetH), larger = std::max(sheetW, sheetH);
        bool fits = true;
        for (const auto& [w, h] : sizes)
            fits = fits && std::hypot(w, h) <= diagonal && std::max(w, h) <= larger;
        if (!fits && utMessageBoxId(msg::kMayNotFit, MB_OKCANCEL) == IDCANCEL)
            return;
    }
    const auto* results = session.Nest(m_parameters);
    if (!results) {
        utMessageBoxId(msg::kNothingNested);
        return;
    }

    // Opens the batch that the state with false closes further down. Everything added between them
    // belongs to one nesting, which a single OnEditUndo takes back on the next run.
    m_doc->AddUndoState(new umBatchUndoRedoState(kUndoText, true));
    m_doc->AddUndoState(selectionState.release());
    const int used = session.SheetsUsed();
    // One used sheet stays sheet 0. With more, sheet 0 is kept beside the used ones: three used
    // sheets give four, and the copies go to the sheet numbers the session returned.
    const int sheets = used == 1 ? 1 : used + 1;
    layers->SetupSheets(sheets, materialBox, true);
    m_doc->AddUndoState(new umSheetCreateState(kUndoText, sheets));
    // Placements on the material sheet are counted from its own corner, so they are shifted to the
    // material's lower left, for example by (10, 20) for a block starting there. For an outline no
    // shift is added.
    const geMatrix3 base =
        outlineSheet ? IdentityMatrix2D() : TranslationMatrix2D(geVector2(materialBox.MinX(), materialBox.MinY()));
    // The copies must be placed before DeleteSelection, because group and loose parts are cloned
    // from the originals, which are looked up by id.
    for (const auto& copy : *results)
        PlaceCopy(*copy, used > 1 ? copy->sheet : 0, base);
    geBox2 deleted;
    m_doc->DeleteSelection(deleted);
    m_doc->AddUndoState(new umBatchUndoRedoState(kUndoText, false));
    // With several sheets in use, sheet 0 holds no copies, so the first one with a result is
    // shown.
    if (used > 1)
        layers->SetActiveSheet(1);
    Redraw();
    WriteSettings();
    // Comes after the last undo state and the deletion: an earlier id would not be the newest one,
    // and a SelectionChanged on the way would clear it again.
    m_doc->GetLastUndoStateId(&m_lastNesting);
    FillSheets();
}

// Text and split groups are added as plain contours, while whole groups and loose contours are
// cloned from their objects. Returns false if something could not be placed.
bool uiNestingForm::PlaceCopy(const nestNestedPart& copy, int sheet, const geMatrix3& base)
{
    const nestPartData& part = *copy.part;
    switch (part.kind) {
    case nestPartKind::kTextOutlines:
    case nestPartKind::kNewContours: {
        // A part with several copies comes here once for each, so the contours are cloned and the
        // part's own stay untransformed.
        std::unique_ptr<vdContourGroup> contours(part.contours->Clone());
        // First the place on the sheet, then the shift to the material; the other way round a
        // rotation would turn the shift as well.
        contours->Transform(copy.placement);
        contours->Transform(base);
        return m_doc->AddContours(contours.release(), false, true, kUndoText, false, nullptr, sheet) != nullptr;
    }
    case nestPartKind::kGroupCopy:
        // One clone is enough here: all the contours carry the id of the same group object.
        return !part.contours->IsEmpty() &&
               AddNestedObjectCopyToDocument(part.contours->GetHead()->GetUUID(), sheet, copy.placement, base);
    case nestPartKind::kLooseContours: {
        // Each contour stands for an object of its own. The call comes before the && so that the
        // remaining objects are still placed after one has failed.
        bool ok = true;
        for (POSITION pos = part.contours->GetHeadPosition(); pos;)
            ok = AddNestedObjectCopyToDocument(vdContourGroup::GetNext(pos)->GetUUID(), sheet, copy.placement, base) &&
                 ok;
        return ok;
    }
    default:
        return false;
    }
}

// Clones the object with the given id, moves the clone into place and adds it to a layer with its
// own undo state. The original must still be in the document.
bool uiNestingForm::AddNestedObjectCopyToDocument(const UUID& id, int sheet, const geMatrix3& placement,
                                                  const geMatrix3& base)
{
    vcCadLayerManager* layers = m_doc->GetLayerManager();
    vcCadObject* original = layers->FindObjectWithId(id);
    if (!original) {
        utPlainMessageBox(QStringLiteral("AddNestedObjectCopyToDocument - failed to find object"));
        return false;
    }
    vcCadObject* clone = original->Clone();
    if (!clone) {
        utPlainMessageBox(QStringLiteral("AddNestedObjectCopyToDocument - failed to copy original object"));
        return false;
    }
    // Without a new id the clone would share that of its original, and a later FindObjectWithId
    // could return either.
    clone->CreateNewId();
    clone->SetSheetIndex(sheet);
    clone->Transform(placement);
    clone->Transform(base);
    // The copy goes to its original's layer and falls back to the active one if that layer is not
    // found.
    vcCadLayer* layer = layers->GetLayerWithId(original->GetLayerId());
    if (!layer)
        layer = layers->GetActiveLayer();
    if (!layer) {
        // No layer has taken the clone yet, so it is still owned here and has to be deleted.
        delete clone;
        return false;
    }
    layer->AddObject(clone, false);
    // Recorded for each clone, inside the batch opened by OnNest, so that undoing the nesting
    // takes the copy away again.
    m_doc->AddUndoState(new umVectorCreateState(kUndoText, clone));
    return true;
}
