/*
 * Builds and runs the side panel for entering text, either plain text at an anchor or text laid
 * out into a box. The settings in m_logic sit between the controls and the drawing: ReadControls
 * fills them from the controls, WriteControls shows them, and OnApply reads them before the logic
 * builds the text block. In the other direction, a single selected text block is loaded into the
 * settings and shown. The font list indexes and the id of the edited text are statics of the logic
 * class, so both kinds of form share them and they outlast a form. Selection notices are ignored
 * while the form starts up or applies, because the form itself causes changes then.
 */
#include "forms/ui/uiTextAutoLayoutForm.h"

#include "drawing/txtBlock.h"
#include "drawing/vcSelectionList.h"
#include "forms/ui/CFontCtrl.h"
#include "forms/ui/uiFontPreviewCombo.h"
#include "forms/ui/uiLargeEditDialog.h"
#include "util/utNumberScan.h"
#include "util/utUuid.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcViewDocument.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {

// SetControlId gives these ids to the controls in CreateControls, and the read and write passes
// find the controls by them again, so both sides must use the same constant.
constexpr int kTextEdit = 1000;
constexpr int kLargeEditButton = 1252;
constexpr int kTrueTypeRadio = 1035;
constexpr int kSingleLineRadio = 1287;
constexpr int kTrueTypeList = 1246;
constexpr int kSingleLineList = 1254;
constexpr int kBoldCheck = 1202;
constexpr int kItalicCheck = 1203;
constexpr int kJustifyRadios[3] = {1021, 1022, 1023}; // radio index 0 left, 1 centre, 2 right
constexpr int kHeightEdit = 1074;
constexpr int kWidthEdit = 1073;
// The index of a margin radio is the stored margin value itself: 0 none, 1 normal, 2 wide.
constexpr int kMarginRadios[3] = {1004, 1005, 1006};
constexpr int kVerticalList = 1247;
constexpr int kHorizontalList = 1248;
constexpr int kAnchorXEdit = 1075;
constexpr int kAnchorYEdit = 1076;
constexpr int kPreviewHeight = 25;
// A loaded single-line font is scrolled to the top of its list, or from the sixth item on four items below it.
constexpr int kTopIndexFrom = 5;
// With item 7 chosen, item 3 goes to the top and the chosen font is the fifth row shown. Item 4 is
// still below the limit and goes to the top itself.
constexpr int kTopIndexLead = 4;
// The view is redrawn round a loaded text's box grown by this many pixels.
constexpr int kBoxRedrawGrow = 10;

} // namespace

// m_logic has already loaded its defaults and the registry values when the body runs. The edited
// id is shared by the whole process, so without the reset below the first Apply of a new form
// could replace a text that an earlier form was editing.
uiTextAutoLayoutForm::uiTextAutoLayoutForm(vcViewDocument* doc, bool autoLayout)
    : uiDrawingFormBase(doc, QStringLiteral("vcTxtEntryTool"), /*observeSelection=*/true), m_logic(doc, autoLayout)
{
    SetFullPanel(true);
    // A new form edits no text until one is selected or made.
    utUuidCreateNil(&uiTextAutoLayoutLogic::EditedTextId());
}

uiTextAutoLayoutForm::~uiTextAutoLayoutForm() = default;

int uiTextAutoLayoutForm::TemplateId() const
{
    return IsAutoLayout() ? uiTextAutoLayoutLogic::kAreaTemplate : uiTextAutoLayoutLogic::kPlainTemplate;
}

int uiTextAutoLayoutForm::CaptionId() const
{
    return IsAutoLayout() ? uiTextAutoLayoutLogic::kAreaCaption : uiTextAutoLayoutLogic::kPlainCaption;
}

QComboBox* uiTextAutoLayoutForm::List(int id) const
{
    return qobject_cast<QComboBox*>(GetDlgItem(id));
}

QCheckBox* uiTextAutoLayoutForm::Check(int id) const
{
    // Null when the id is absent or belongs to another kind of control. ReadControls and
    // WriteControls use the result directly, so both check boxes have to exist in either kind of
    // form.
    return qobject_cast<QCheckBox*>(GetDlgItem(id));
}

// The template id is not used; the logic's kind decides which controls are made. The area form
// gets width, margin and stretch controls, the plain form the anchor fields. Code that touches
// these must branch on IsAutoLayout in the same way, since m_vertical and m_horizontal stay null
// in the plain form.
bool uiTextAutoLayoutForm::CreateControls(unsigned)
{
    auto* grid = new QGridLayout(this);
    // Gives the next free row. rowCount grows as widgets are added, so it is asked anew for each
    // row, and its value is kept in a variable where two widgets must share one.
    auto row = [grid] { return grid->rowCount(); };
    const bool area = IsAutoLayout();

    QLabel* textHeading = AddHeading(QStringLiteral("Texto"), 1010);
    m_text = new QPlainTextEdit(this);
    SetControlId(m_text, kTextEdit);
    m_text->setAccessibleName(QStringLiteral("Texto"));
    // Without this the Tab key would type a tab character instead of moving on to the next
    // control.
    m_text->setTabChangesFocus(true);
    m_text->setMinimumHeight(60);
    textHeading->setBuddy(m_text);
    grid->addWidget(m_text, row(), 0, 1, 3);
    auto* large = new QPushButton(QString::fromUtf8("Edição Maior ..."), this);
    SetControlId(large, kLargeEditButton);
    large->setAccessibleName(large->text());
    grid->addWidget(large, row(), 0, 1, 3);
    connect(large, &QPushButton::clicked, this, [this] { OnLargeEdit(); });
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { UpdateControls(); });

    QLabel* fontHeading = AddHeading(QStringLiteral("Tipo de Letra"), 1007);
    QRadioButton* trueType = AddRadio(kTrueTypeRadio, QStringLiteral("TrueType"), 0);
    QRadioButton* singleLine =
        AddRadio(kSingleLineRadio, area ? QString::fromUtf8("Gravação") : QStringLiteral("Linha Simples"), 1);
    // clicked comes from the user and not from setChecked, so WriteControls can set these radios
    // without running OnFontKind.
    connect(trueType, &QRadioButton::clicked, this, [this] { OnFontKind(true); });
    connect(singleLine, &QRadioButton::clicked, this, [this] { OnFontKind(false); });
    m_trueType = new uiFontPreviewCombo(this);
    SetControlId(m_trueType, kTrueTypeList);
    m_trueType->setAccessibleName(QStringLiteral("Tipo de Letra"));
    m_singleLine = new QComboBox(this);
    SetControlId(m_singleLine, kSingleLineList);
    m_singleLine->setAccessibleName(QStringLiteral("Tipo de Letra"));
    fontHeading->setBuddy(m_trueType);
    // Both font lists lie in the same grid cell. WriteControls shows the one for the chosen kind
    // and hides the other.
    const int listRow = row();
    grid->addWidget(m_trueType, listRow, 0, 1, 3);
    grid->addWidget(m_singleLine, listRow, 0, 1, 3);
    // activated is sent for a user's choice only, so SelectFont can set the current item without
    // coming through here.
    connect(m_singleLine, &QComboBox::activated, this, [this](int index) {
        uiTextAutoLayoutLogic::SingleLineIndex() = index;
        m_logic.settings.m_fontName = m_singleLine->itemText(index);
    });
    auto* bold = new QCheckBox(QStringLiteral("Negrito"), this);
    SetControlId(bold, kBoldCheck);
    auto* italic = new QCheckBox(QString::fromUtf8("Itálico"), this);
    SetControlId(italic, kItalicCheck);
    const int checkRow = row();
    grid->addWidget(bold, checkRow, 0);
    grid->addWidget(italic, checkRow, 1);

    AddHeading(QStringLiteral("Alinhamento do Texto"), 1020);
    // The three radios share the form's width, so that "Esquerda" shows whole beside the others.
    auto* justifyRow = new QHBoxLayout;
    justifyRow->setContentsMargins(0, 0, 0, 0);
    // Radio buttons with a common parent exclude one another unless they are grouped. A set of
    // their own keeps the choice of an alignment from clearing a radio that belongs to another
    // question.
    auto* justifySet = new QButtonGroup(this);
    const QString justifyTexts[3] = {QStringLiteral("Esquerda"), QStringLiteral("Centro"), QStringLiteral("Direita")};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(justifyTexts[i], this);
        SetControlId(r, kJustifyRadios[i]);
        justifySet->addButton(r);
        justifyRow->addWidget(r);
    }
    grid->addLayout(justifyRow, row(), 0, 1, 3);

    if (area) {
        AddHeading(QString::fromUtf8("Dimensões da Caixa de Enquadramento"), 1249);
        AddEdit(kWidthEdit, QStringLiteral("Largura"), 0, 1200);
        AddEdit(kHeightEdit, QStringLiteral("Altura"), 0, 1201);
        AddHeading(QStringLiteral("Tamanho da Margem"), 1008);
        AddRadio(kMarginRadios[0], QStringLiteral("Nenhum"), 0);
        AddRadio(kMarginRadios[1], QStringLiteral("Normal"), 1);
        AddRadio(kMarginRadios[2], QStringLiteral("Largo"), 2);
        auto addList = [&](int headingId, const QString& heading, int id, const QStringList& items) {
            QLabel* label = AddHeading(heading, headingId);
            auto* list = new QComboBox(this);
            SetControlId(list, id);
            list->addItems(items);
            list->setAccessibleName(heading);
            label->setBuddy(list);
            grid->addWidget(list, row(), 0, 1, 3);
            return list;
        };
        // The item order is the stored value: ReadControls hands currentIndex straight to
        // SetVerticalConstraint, so an item moved or inserted here would change the meaning of
        // stored texts.
        m_vertical = addList(1250, QStringLiteral("Esticar Vertical"), kVerticalList,
                             {QStringLiteral("Nenhum"), QString::fromUtf8("Espaçar Linhas para Caber"),
                              QStringLiteral("Esticar Caracteres")});
        // The same holds here, but with four values: stretching characters is 3 in this list and 2
        // in the vertical one.
        m_horizontal = addList(1251, QStringLiteral("Esticar Horizontal"), kHorizontalList,
                               {QStringLiteral("Nenhum"), QString::fromUtf8("Esticar Espaços"),
                                QStringLiteral("Esticar Kerning"), QStringLiteral("Esticar Caracteres")});
    } else {
        AddEdit(kHeightEdit, QStringLiteral("Altura"), 0, 1201);
        AddHeading(QString::fromUtf8("Ponto de inserção"), 1253);
        AddEdit(kAnchorXEdit, QStringLiteral("X"), 0, 0);
        AddEdit(kAnchorYEdit, QStringLiteral("Y"), 0, 0);
        auto* hint = new QLabel(QString::fromUtf8("(Clique no material para definir uma posição)"), this);
        hint->setWordWrap(true);
        grid->addWidget(hint, row(), 0, 1, 3);
    }
    // A plain text needs a positive height, so the Apply button is judged again at each edit of
    // this field.
    connect(Edit(kHeightEdit), &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    AddRunButtons(
        QStringLiteral("Aplicar"), [this] { OnApply(); }, [this] { return m_busy; });
    return true;
}

// The order matters: both font lists are filled before SelectFont searches them, and a selected
// text is loaded before that, so that its font is the one searched for. The controls are written
// last, from the finished settings.
bool uiTextAutoLayoutForm::OnInitDialog()
{
    // The base makes the entry tool current; a selected text is loaded below, without switching forms.
    m_initialising = true;
    const bool ok = uiDrawingFormBase::OnInitDialog();
    m_initialising = false;
    // Vertical faces (names beginning with "@") are offered in the plain form only.
    m_trueType->SetVerticalFonts(!IsAutoLayout());
    m_trueType->SetFontHeight(kPreviewHeight, true);
    m_singleLine->clear();
    m_singleLine->addItems(uiTextAutoLayoutLogic::SingleLineFontNames());
    vcSelectionList* selection = m_doc ? m_doc->GetSelection() : nullptr;
    const geBox2 selected = selection && !selection->IsEmpty() ? selection->GetBoundingBox() : geBox2();
    // The box starts as that of the selection, else as the bounds of the job. Without a document
    // it stays invalid.
    m_logic.settings.m_box = !selected.IsInvalid() ? selected : m_doc ? m_doc->GetJobBounds() : geBox2();
    QString text;
    if (txtBlock* block = SelectedBlock()) {
        // Loading works on a copy, so a text that cannot be loaded leaves the settings as they
        // were, and values the load does not set keep their present ones.
        txtAutoLayoutData loaded = m_logic.settings;
        if (uiTextAutoLayoutLogic::LoadFromTextBlock(block, &loaded, &text)) {
            // At start the form keeps its own kind even if the text is of the other one. Later
            // selections go through LoadAndShow, which reports the difference instead.
            loaded.m_autoLayout = IsAutoLayout();
            if (loaded.m_box.IsInvalid()) // a plain text has no box of its own
                loaded.m_box = m_logic.settings.m_box;
            m_logic.settings = loaded;
        }
    }
    SelectFont();
    if (!text.isEmpty())
        m_text->setPlainText(text);
    // The size fields of the area form follow the box: a box 200 wide and 100 high shows 200 and
    // 100, replacing the default size.
    if (IsAutoLayout() && !m_logic.settings.m_box.IsInvalid()) {
        m_logic.settings.m_width = m_logic.settings.m_box.XLength();
        m_logic.settings.m_height = m_logic.settings.m_box.YLength();
    }
    WriteControls();
    UpdateControls();
    return ok;
}

txtBlock* uiTextAutoLayoutForm::SelectedBlock() const
{
    vcSelectionList* selection = m_doc ? m_doc->GetSelection() : nullptr;
    if (!selection || selection->GetCount() != 1)
        return nullptr;
    return dynamic_cast<txtBlock*>(vcSelectionList::GetAt(selection->GetHeadPosition()));
}

// A text in an area is placed by its box, so a click is ignored there. An invalid point leaves the
// former anchor in place.
void uiTextAutoLayoutForm::SetTextPosition(double x, double y)
{
    const gePoint2 p(x, y);
    if (IsAutoLayout() || p.IsInvalid())
        return;
    m_logic.settings.m_anchor = p;
    WriteControls();
}

// Does nothing until CreateControls has made the text box. A number that cannot be read leaves the
// last value in the settings rather than a zero.
void uiTextAutoLayoutForm::ReadControls()
{
    if (!m_text)
        return;
    txtAutoLayoutData& s = m_logic.settings;
    s.m_useTrueType = Radio(kTrueTypeRadio)->isChecked();
    s.m_bold = Check(kBoldCheck)->isChecked();
    s.m_italic = Check(kItalicCheck)->isChecked();
    double height = 0.0;
    if (ReadNumber(Edit(kHeightEdit), &height))
        s.m_height = height;
    // Only the list of the chosen kind is read, so the remembered index of the other kind
    // survives. With no current item the index becomes -1 and the font name empty, which
    // SelectFont answers with its fallbacks.
    QComboBox* list = s.m_useTrueType ? static_cast<QComboBox*>(m_trueType) : m_singleLine;
    const int index = list->currentIndex();
    (s.m_useTrueType ? uiTextAutoLayoutLogic::TrueTypeIndex() : uiTextAutoLayoutLogic::SingleLineIndex()) = index;
    s.m_fontName = index >= 0 ? list->itemText(index) : QString();
    if (IsAutoLayout()) {
        double width = 0.0;
        if (ReadNumber(Edit(kWidthEdit), &width))
            s.m_width = width;
        // The box is resized only when both sizes are positive. The box has no fields for its
        // position, so RebuildBox keeps its centre.
        if (s.m_width > 0.0 && s.m_height > 0.0)
            m_logic.RebuildBox(s.m_width, s.m_height);
        uiTextAutoLayoutLogic::SetVerticalConstraint(s, m_vertical->currentIndex());
        uiTextAutoLayoutLogic::SetHorizontalConstraint(s, m_horizontal->currentIndex());
        for (int i = 0; i < 3; ++i)
            if (Radio(kMarginRadios[i])->isChecked())
                uiTextAutoLayoutLogic::SetMargin(s, i);
    } else {
        double x = 0.0, y = 0.0;
        // The anchor changes only when both fields can be read, so that a new X is never paired
        // with an old Y.
        if (ReadNumber(Edit(kAnchorXEdit), &x) && ReadNumber(Edit(kAnchorYEdit), &y))
            s.m_anchor = gePoint2(x, y);
    }
    for (int i = 0; i < 3; ++i)
        if (Radio(kJustifyRadios[i])->isChecked())
            uiTextAutoLayoutLogic::SetJustificationRadio(s, i);
}

// m_updating is counted up and down rather than set, so nested calls stay marked until the
// outermost one ends. OnFontKind returns at once while it is not zero.
void uiTextAutoLayoutForm::WriteControls()
{
    if (!m_text)
        return;
    ++m_updating;
    const txtAutoLayoutData& s = m_logic.settings;
    Radio(kTrueTypeRadio)->setChecked(s.m_useTrueType);
    Radio(kSingleLineRadio)->setChecked(!s.m_useTrueType);
    m_trueType->setVisible(s.m_useTrueType);
    m_singleLine->setVisible(!s.m_useTrueType);
    // Bold and italic apply to TrueType only. The boxes are disabled for a single-line font but
    // keep their ticks, so the choice is still there when the user switches back.
    for (int id : {kBoldCheck, kItalicCheck})
        Check(id)->setEnabled(s.m_useTrueType);
    Check(kBoldCheck)->setChecked(s.m_bold);
    Check(kItalicCheck)->setChecked(s.m_italic);
    Radio(kJustifyRadios[uiTextAutoLayoutLogic::RadioOfJustification(s.m_justification)])->setChecked(true);
    WriteLength(kHeightEdit, s.m_height);
    if (IsAutoLayout()) {
        WriteLength(kWidthEdit, s.m_width);
        m_vertical->setCurrentIndex(s.m_verticalConstraint);
        m_horizontal->setCurrentIndex(s.m_horizontalConstraint);
        // The margin is used as an array index without a check, so it must be 0 to 2. SetMargin
        // keeps it there, and LoadFromTextBlock passes each loaded value through it.
        Radio(kMarginRadios[s.m_marginSpacing])->setChecked(true);
    } else if (!s.m_anchor.IsInvalid()) {
        // An invalid anchor leaves both fields as they stand instead of showing meaningless
        // numbers.
        WriteLength(kAnchorXEdit, s.m_anchor.x);
        WriteLength(kAnchorYEdit, s.m_anchor.y);
    }
    --m_updating;
}

// Also called by textChanged signals, so it returns false as long as the button or the text box
// does not exist.
bool uiTextAutoLayoutForm::UpdateControls()
{
    QPushButton* apply = Button(1);
    if (!apply || !m_text)
        return false;
    double height = 0.0;
    // The area form takes its height from the box and is not held back by this field. Text made of
    // blanks alone counts as text.
    const bool heightOk = IsAutoLayout() || (ReadNumber(Edit(kHeightEdit), &height) && height > 0.0);
    apply->setEnabled(!m_text->toPlainText().isEmpty() && heightOk);
    return true;
}

// Looks for the font by name first; the shared index is the second choice. Both are brought into
// line with the item found, except that a TrueType name is left alone here: ReadControls takes it
// from the list before Apply.
void uiTextAutoLayoutForm::SelectFont()
{
    txtAutoLayoutData& s = m_logic.settings;
    if (s.m_useTrueType) {
        QStringList items;
        for (int i = 0; i < m_trueType->count(); ++i)
            items.append(m_trueType->itemText(i));
        const int index =
            uiTextAutoLayoutLogic::FindTrueTypeFont(items, s.m_fontName, uiTextAutoLayoutLogic::TrueTypeIndex());
        uiTextAutoLayoutLogic::TrueTypeIndex() = index;
        m_trueType->setCurrentIndex(index);
        return;
    }
    QStringList items;
    for (int i = 0; i < m_singleLine->count(); ++i)
        items.append(m_singleLine->itemText(i));
    const int index =
        uiTextAutoLayoutLogic::FindSingleLineFont(items, s.m_fontName, uiTextAutoLayoutLogic::SingleLineIndex());
    uiTextAutoLayoutLogic::SingleLineIndex() = index;
    m_singleLine->setCurrentIndex(index);
    // The single-line search ends at the first item if need be, so the name stays unchanged only
    // when the list is empty.
    if (index >= 0)
        s.m_fontName = items[index];
}

// The radio has already switched when clicked arrives, so ReadControls takes the font from the
// list of the new kind. If that list has no current item, the name is empty and SelectFont, coming
// last, picks the default.
void uiTextAutoLayoutForm::OnFontKind(bool trueType)
{
    if (m_updating)
        return;
    ReadControls();
    m_logic.settings.m_useTrueType = trueType;
    WriteControls();
    SelectFont();
}

void uiTextAutoLayoutForm::ShowSettings(const QString& text)
{
    SelectFont();
    // The chosen single-line font near the top of its list: at the top, or fifth from the sixth item on.
    if (const int index = m_singleLine->currentIndex(); !m_logic.settings.m_useTrueType && index >= 0) {
        const int top = index >= kTopIndexFrom ? index - kTopIndexLead : index;
        m_singleLine->view()->scrollTo(m_singleLine->model()->index(top, 0), QAbstractItemView::PositionAtTop);
    }
    // An empty text leaves what the user has typed.
    if (!text.isEmpty())
        m_text->setPlainText(text);
    WriteControls();
    vcCadViewFrame* view = m_doc ? m_doc->GetView() : nullptr;
    if (!view)
        return;
    const geBox2& box = m_logic.settings.m_box;
    if (box.IsInvalid()) {
        // Without a usable box there is no region to name, so the whole view is redrawn.
        view->Invalidate();
        return;
    }
    view->InvalidateWorldBox(box, kBoxRedrawGrow);
}

bool uiTextAutoLayoutForm::LoadAndShow(txtBlock* block, bool* otherKind)
{
    *otherKind = false;
    // The copy replaces the settings only once the load has worked and the kind fits. The shared
    // edited id does not wait for that: LoadFromTextBlock has set it before the kinds are
    // compared.
    txtAutoLayoutData loaded = m_logic.settings;
    QString text;
    if (!uiTextAutoLayoutLogic::LoadFromTextBlock(block, &loaded, &text))
        return false;
    if (loaded.m_autoLayout != IsAutoLayout()) {
        *otherKind = true;
        return false;
    }
    m_logic.settings = loaded;
    ShowSettings(text);
    return true;
}

// Apply removes and adds selected objects itself. Notices that arrive meanwhile are dropped
// through m_busy, so they cannot overwrite the settings being applied.
void uiTextAutoLayoutForm::SelectionChanged()
{
    if (m_initialising || m_busy || !m_text || !m_doc)
        return;
    if (txtBlock* block = SelectedBlock()) {
        bool otherKind = false;
        LoadAndShow(block, &otherKind);
        // The main window replaces this form by the one of the text's kind.
        if (otherKind)
            m_doc->PostCommand(uiTextAutoLayoutLogic::kSwitchCommand);
        UpdateControls();
        return;
    }
    // Only the characters marked in the edit box are removed. The rest of the typed text stays,
    // ready to be laid out into the new selection's box.
    m_text->textCursor().removeSelectedText();
    // The controls are rewritten only if the selection has a usable box. Otherwise the size fields
    // keep their numbers although the box is now invalid.
    if (m_logic.TakeSelectionBox(m_doc->GetSelection()))
        WriteControls();
    UpdateControls();
}

// Reloads a moved or scaled text so that its anchor, height or box match the new transform. Unlike
// SelectionChanged it does not ask for the other form when the kind differs.
void uiTextAutoLayoutForm::SelectionTransformed()
{
    if (m_initialising || m_busy || !m_text || !m_doc)
        return;
    bool otherKind = false;
    if (txtBlock* block = SelectedBlock())
        LoadAndShow(block, &otherKind);
    else
        m_text->textCursor().removeSelectedText();
    UpdateControls();
}

// With the nil id the next Apply makes a new text instead of replacing the one edited before.
void uiTextAutoLayoutForm::SelectionCleared()
{
    if (m_initialising || m_busy || !m_text)
        return;
    utUuidCreateNil(&uiTextAutoLayoutLogic::EditedTextId());
    m_text->clear();
    UpdateControls();
}

// The fields are checked before anything is read, so a bad number leaves the settings untouched
// and is reported as kNotPlaced. m_busy is lifted before UpdateControls runs.
uiTextAutoLayoutLogic::ApplyResult uiTextAutoLayoutForm::OnApply()
{
    if (!m_text || !m_doc)
        return uiTextAutoLayoutLogic::ApplyResult::kNoDocument;
    if (!CheckValueFields())
        return uiTextAutoLayoutLogic::ApplyResult::kNotPlaced;
    ReadControls();
    m_busy = true;
    const uiTextAutoLayoutLogic::ApplyResult result = m_logic.Apply(m_text->toPlainText());
    m_busy = false;
    UpdateControls();
    return result;
}

// The text is replaced only on acceptance; cancelling changes nothing. setPlainText also clears
// the undo history of the edit box and, through textChanged, refreshes the Apply button.
void uiTextAutoLayoutForm::OnLargeEdit()
{
    uiLargeEditDialog dialog(this);
    dialog.SetText(m_text->toPlainText());
    if (dialog.exec() == QDialog::Accepted)
        m_text->setPlainText(dialog.GetText());
}
