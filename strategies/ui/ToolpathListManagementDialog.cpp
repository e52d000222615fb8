/*
 * Keeps one floating window in step with the toolpath manager and writes the user's edits back to
 * it. A static pointer, set by the constructor and cleared by the destructor, holds the window;
 * ShowToolpathManagementDialog creates it when the pointer is null. The list base reports through
 * OnRowsChanged and OnRowSelected, which refresh the show-all check and the name and notes edits.
 * Typing only switches the apply button; the current toolpath changes in OnApply. The manager and
 * its current toolpath may be absent, so the handlers test for null first.
 */
#include "strategies/ui/ToolpathListManagementDialog.h"

#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "strategies/ui/ToolpathListCtrlEx.h"
#include "util/ui/utQColor.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>

#include <iterator>

namespace {

// Hands out a reference to the pointer, so that the constructor and destructor can assign through
// the call. It is null while no window exists.
uiToolpathManagementDialog*& Instance()
{
    static uiToolpathManagementDialog* instance = nullptr;
    return instance;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, int id)
{
    auto* label = new QLabel(text, parent);
    utTaskPanelDlg::SetControlId(label, id);
    // The window may be as narrow as its least width: a label wraps rather than lose its end.
    label->setWordWrap(true);
    return label;
}

} // namespace

uiToolpathManagementDialog::uiToolpathManagementDialog(mcToolpathManager* manager, COLORREF background)
    : CToolpathListBase(manager, nullptr, kTemplateId, background)
{
    // The old window goes before the pointer is overwritten: its destructor clears the pointer,
    // then the next line registers this one. With no old window the delete does nothing.
    delete Instance();
    Instance() = this;
    setWindowTitle(QString::fromUtf8("Controlo dos Percursos"));
    setAccessibleName(windowTitle());
}

uiToolpathManagementDialog::~uiToolpathManagementDialog()
{
    // Only the registered window clears the pointer; another one going away must not unregister
    // it.
    if (Instance() == this)
        Instance() = nullptr;
}

uiToolpathManagementDialog* uiToolpathManagementDialog::GetInstance()
{
    return Instance();
}

bool uiToolpathManagementDialog::CreateControls(unsigned)
{
    // Comes first because the grid and the tab order below use the list and the move buttons,
    // which nothing else in this method creates.
    CreateListControls(kListId);
    QLabel* heading = MakeLabel(this, QString::fromUtf8("Percursos"), kHeading);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    QLabel* allVisiblePicture = AddPictureControl(kPicture, QRect(0, 0, 16, 16));
    m_allVisible = new QCheckBox(this);
    SetControlId(m_allVisible, kAllVisibleCheck);
    // Needed for the partly ticked state, but a user's click then steps through three states too.
    // OnAllVisibleClicked therefore ignores the box's state and decides from the manager's counts.
    m_allVisible->setTristate(true);
    m_allVisible->setAccessibleName(QString::fromUtf8("Mostrar todos os percursos"));
    QLabel* properties = MakeLabel(this, QString::fromUtf8("Propriedades dos Percursos"), kPropertiesLabel);
    m_nameLabel = MakeLabel(this, QString::fromUtf8("Nome:"), kNameLabel);
    m_name = new QLineEdit(this);
    SetControlId(m_name, kNameEdit);
    m_nameLabel->setBuddy(m_name);
    m_notesLabel = MakeLabel(this, QString::fromUtf8("Notes:"), kNotesLabel);
    m_notes = new QPlainTextEdit(this);
    SetControlId(m_notes, kNotesEdit);
    m_notes->setAccessibleName(m_notesLabel->text());
    m_notes->setFixedHeight(64);
    m_notesLabel->setBuddy(m_notes);
    m_apply = new QPushButton(QString::fromUtf8("Aplicar"), this);
    SetControlId(m_apply, kApplyButton);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    SetControlId(line, kSeparator);
    auto* hide = new QPushButton(QString::fromUtf8("Propriedades dos Percursos"), this);
    SetControlId(hide, kHideButton);

    // The list takes the growth; buttons keep their size at the right, labels at the left, edits the width.
    auto* grid = new QGridLayout(this);
    // Narrow margins as the toolpath tab's list has: the hide button's text fits the window's least width.
    grid->setContentsMargins(4, 4, 4, 4);
    grid->addWidget(heading, 0, 0, 1, 2);
    grid->addWidget(allVisiblePicture, 0, 2, Qt::AlignRight | Qt::AlignVCenter); // beside the show-all check
    grid->addWidget(m_allVisible, 0, 3, Qt::AlignRight);
    grid->addWidget(GetList(), 1, 0, 1, 4);
    grid->addWidget(properties, 2, 0, 1, 2);
    grid->addWidget(m_moveUp, 2, 2, Qt::AlignRight);
    grid->addWidget(m_moveDown, 2, 3, Qt::AlignRight);
    grid->addWidget(m_nameLabel, 3, 0, 1, 4);
    grid->addWidget(m_name, 4, 0, 1, 4);
    grid->addWidget(m_notesLabel, 5, 0, 1, 4);
    grid->addWidget(m_notes, 6, 0, 1, 4);
    grid->addWidget(m_apply, 7, 2, 1, 2, Qt::AlignRight); // over both button columns: the label column keeps room
    grid->addWidget(line, 8, 0, 1, 4);
    grid->addWidget(hide, 9, 0, 1, 4);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    // Tab goes down the window as it reads: the show-all check above the list first.
    QWidget* const order[] = {m_allVisible, GetList(), m_moveUp, m_moveDown, m_name, m_notes, m_apply, hide};
    // Links neighbours in pairs, starting at 1 because each pass also uses the entry before: eight
    // widgets give seven links. A new control belongs in the array at its reading position.
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // QCheckBox::clicked is not emitted by setCheckState, so UpdateAllVisibleCheck cannot set this
    // off. The textChanged signals do fire when code sets the text, hence the blockers in
    // UpdateToolpathProperties.
    connect(m_allVisible, &QCheckBox::clicked, this, [this] { OnAllVisibleClicked(); });
    connect(m_name, &QLineEdit::textChanged, this, [this] { OnNameEdited(); });
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] { OnNotesEdited(); });
    connect(m_apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(hide, &QPushButton::clicked, this, [this] { OnCancel(); });
    return true;
}

bool uiToolpathManagementDialog::OnInitDialog()
{
    const bool ok = CToolpathListBase::OnInitDialog();
    InitListControls();
    OnToolpathListChanged();
    return ok;
}

// Hides without deleting, so the instance pointer stays valid and the next
// ShowToolpathManagementDialog brings the same window back.
void uiToolpathManagementDialog::OnCancel()
{
    hide();
}

void uiToolpathManagementDialog::UpdateAllVisibleCheck()
{
    const mcToolpathManager* manager = GetManager();
    if (!m_allVisible || !manager)
        return;
    const int n = manager->GetCount();
    const int v = manager->GetNumVisibleToolpaths();
    // Zero is tested first: with no toolpaths both counts are 0, and the box shows clear instead
    // of ticked. With three toolpaths, two visible give the partial state and three the tick.
    m_allVisible->setCheckState(v == 0 ? Qt::Unchecked : v == n ? Qt::Checked : Qt::PartiallyChecked);
}

void uiToolpathManagementDialog::OnAllVisibleClicked()
{
    mcToolpathManager* manager = GetManager();
    if (!manager)
        return;
    const int n = manager->GetCount();
    const int v = manager->GetNumVisibleToolpaths();
    // The division drops the remainder: of 5 toolpaths, 1 visible is below 2 and shows all, while
    // 2 visible hides all. One toolpath needs its own case, since 1 / 2 is 0 and a hidden one
    // could never be shown.
    const bool show = n == 1 ? v != 1 : v < n / 2;
    manager->SetAllToolpathsVisible(show, true);
    // The rows' check boxes follow the toolpaths.
    FillToolpathList();
    // The click has already moved the box to its own next state; this replaces it with the one the
    // counts give.
    UpdateAllVisibleCheck();
}

void uiToolpathManagementDialog::UpdateToolpathProperties()
{
    if (!m_name)
        return;
    const mcToolpathManager* manager = GetManager();
    mcToolpath* t = manager ? manager->GetCurrentToolpath() : nullptr;
    const bool has = t != nullptr;
    for (QWidget* w : std::initializer_list<QWidget*>{m_notesLabel, m_notes, m_nameLabel, m_name})
        w->setEnabled(has);
    {
        // Filling the edits is not typing: without the blockers OnNameEdited and OnNotesEdited
        // would run and could enable the apply button. They are released at the end of this block.
        const QSignalBlocker blockName(m_name);
        const QSignalBlocker blockNotes(m_notes);
        m_name->setText(has ? t->GetName() : QString());
        m_notes->setPlainText(has ? t->GetNotes() : QString());
    }
    m_apply->setEnabled(false);
}

void uiToolpathManagementDialog::OnNameEdited()
{
    const mcToolpathManager* manager = GetManager();
    if (IsUpdatingList() || !manager) {
        m_apply->setEnabled(false);
        return;
    }
    // Trimmed before the test, so a name made of spaces counts as empty and leaves the button
    // disabled.
    const QString name = m_name->text().trimmed();
    m_apply->setEnabled(!name.isEmpty() && !manager->NameExists(name));
}

void uiToolpathManagementDialog::OnNotesEdited()
{
    m_apply->setEnabled(true);
}

void uiToolpathManagementDialog::OnApply()
{
    mcToolpathManager* manager = GetManager();
    mcToolpath* t = manager ? manager->GetCurrentToolpath() : nullptr;
    if (!t)
        return;
    // The order of the tests decides what is kept. An empty name returns before the notes are
    // stored, so nothing changes; a taken name is found afterwards, so the notes stay stored and
    // only the name is put back.
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        m_name->setText(t->GetName());
        return;
    }
    t->SetNotes(m_notes->toPlainText());
    // An unchanged name ends here, which lets an edit of the notes alone pass without a rename.
    if (name == t->GetName().trimmed())
        return;
    if (manager->NameExists(name))
        m_name->setText(t->GetName());
    else
        manager->RenameToolpath(t->GetUUID(), name);
}

void ShowToolpathManagementDialog(bool show, const QRect* rect)
{
    uiToolpathManagementDialog* window = uiToolpathManagementDialog::GetInstance();
    if (!window) {
        window = new uiToolpathManagementDialog(&mcGetToolpathManager(),
                                                utFromQColor(QApplication::palette().color(QPalette::Button)));
        // Holds only around Create, so that a show made there does not take the focus. Later calls
        // of show() activate the window as usual.
        window->setAttribute(Qt::WA_ShowWithoutActivating, true);
        window->Create(uiToolpathManagementDialog::kTemplateId, nullptr);
        window->setAttribute(Qt::WA_ShowWithoutActivating, false);
        // It lives until the program ends.
        static const bool cleanup = [] {
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { delete uiToolpathManagementDialog::GetInstance(); });
            return true;
        }();
        (void)cleanup;
        if (!show)
            window->hide();
    }
    // An invalid rectangle leaves the geometry alone. Placing comes before showing, so a hidden
    // window does not appear at its old place first.
    if (rect && rect->isValid())
        window->setGeometry(*rect);
    if (show && !window->isVisible())
        window->show();
    else if (!show && window->isVisible())
        window->hide();
}
