/*
 * Gives the option pages their shared groundwork: controls laid out row by row in one grid, typed
 * lookup by control number, and the passing of values and user events. Add helpers give each field
 * its number, and the read, write, enable and connect helpers find it again through that number. A
 * number without a control is passed over silently, so a page has to add its controls before it
 * attaches handlers or writes values. Checks and radios are written with their signals blocked, so
 * filling a page does not run the handlers meant for the user's changes.
 */
#include "strategies/ui/uiProfilePage.h"

#include "machining/mcProfileParameterData.h"
#include "resources/kfxStringTable.h"
#include "strategies/ProfileToolpath.h"
#include "util/ui/utWindowHelpers.h"
#include "util/utAppServices.h"
#include "util/utUnits.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

uiProfilePageOwner::~uiProfilePageOwner() = default;

QLabel* uiAddRowLabel(QGridLayout* grid, QWidget* parent, int id, const QString& text, bool bold, int span)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    if (id)
        utTaskPanelDlg::SetControlId(label, id);
    grid->addWidget(label, grid->rowCount(), 0, 1, span);
    return label;
}

// The owner is kept as a plain pointer and used on later calls, so it has to outlive the page's
// use of it. No controls are made here.
uiProfilePage::uiProfilePage(uiProfilePageOwner* owner, unsigned templateId, unsigned captionId)
    : m_owner(owner), m_pageTemplate(templateId), m_captionId(captionId)
{
}

uiProfilePage::~uiProfilePage() = default;

QString uiProfilePage::GetCaption() const
{
    return kfxLoadString(m_captionId);
}

bool uiProfilePage::SharpeningApplies() const
{
    // Evaluated afresh from the owner's record and tool on each call, so a changed tool or option
    // counts at once. The tool is not tested while the option is off.
    mcProfileParameterData& data = m_owner->GetProfileData();
    return data.CornerSharpen && IsCornerSharpeningTool(m_owner->GetPageTool(), data);
}

bool uiProfilePage::OnInitDialog()
{
    // The base goes first, because the loop below can only fill labels that already exist; ids
    // without a label are skipped.
    const bool ok = utTaskPanelDlg::OnInitDialog();
    const QString units = GetJobUnitsName();
    for (int id : m_unitLabels)
        if (QLabel* label = Label(id))
            label->setText(units);
    return ok;
}

void uiProfilePage::SetUnitLabels(std::initializer_list<int> ids)
{
    // Replaces the earlier list, so a page names all its unit labels in one call.
    m_unitLabels.assign(ids.begin(), ids.end());
}

QGridLayout* uiProfilePage::Grid()
{
    // Created on first use and installed as the page's layout. A widget takes only one layout, so
    // the helpers all come through here.
    if (!m_grid) {
        m_grid = new QGridLayout(this);
        m_grid->setContentsMargins(4, 4, 4, 4);
    }
    return m_grid;
}

QCheckBox* uiProfilePage::AddCheck(int id, const QString& text, int column, int span)
{
    QGridLayout* grid = Grid();
    auto* check = new QCheckBox(text, this);
    SetControlId(check, id);
    // Column 0 opens a new row, other columns join the last one. With rowCount() at 5, a check in
    // column 0 goes to row 5; the count becomes 6, and a check in column 1 then goes to 6 - 1 = 5,
    // beside it.
    const int row = column == 0 || grid->rowCount() == 0 ? grid->rowCount() : grid->rowCount() - 1;
    grid->addWidget(check, row, column, 1, span);
    return check;
}

QRadioButton* uiProfilePage::AddRadio(QButtonGroup* group, int id, const QString& text, int column)
{
    QGridLayout* grid = Grid();
    auto* radio = new QRadioButton(text, this);
    SetControlId(radio, id);
    group->addButton(radio, id);
    const int row = column == 0 || grid->rowCount() == 0 ? grid->rowCount() : grid->rowCount() - 1;
    grid->addWidget(radio, row, column);
    return radio;
}

QButtonGroup* uiProfilePage::NewRadioGroup()
{
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    return group;
}

void uiProfilePage::CheckRadio(std::initializer_list<int> ids, int value)
{
    if (value < 0 || value >= int(ids.size()))
        return;
    if (QRadioButton* radio = Radio(ids.begin()[value])) {
        // Blocks only the radio being checked. The one it displaces in the exclusive group still
        // emits toggled(false), which the handlers attached by OnClicked ignore for radios.
        const QSignalBlocker blocker(radio);
        radio->setChecked(true);
    }
}

int uiProfilePage::CheckedRadio(std::initializer_list<int> ids, int otherwise) const
{
    int index = 0;
    for (int id : ids) {
        if (const QRadioButton* radio = Radio(id); radio && radio->isChecked())
            return index;
        // Absent radios are counted too, so the index stays the position in the list that
        // CheckRadio takes: for the third id both use 2.
        ++index;
    }
    return otherwise;
}

void uiProfilePage::SetChecked(int id, bool checked)
{
    if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id))) {
        const QSignalBlocker blocker(button);
        button->setChecked(checked);
    }
}

bool uiProfilePage::IsChecked(int id) const
{
    // An absent control reads as unchecked.
    const auto* button = qobject_cast<const QAbstractButton*>(GetDlgItem(id));
    return button && button->isChecked();
}

void uiProfilePage::OnClicked(int id, std::function<void()> handler)
{
    // The control must exist by now, otherwise the handler is dropped without notice. A repeated
    // call adds a second handler rather than replacing the first.
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    if (!button)
        return;
    // Checks and radios answer a change of their state, which a click, the keyboard and the accessibility
    // bridge's toggle all make (the exchange's own writes are silent); a radio only when it becomes checked.
    if (button->isCheckable())
        connect(button, &QAbstractButton::toggled, this, [handler, button](bool checked) {
            if (checked || !qobject_cast<QRadioButton*>(button))
                handler();
        });
    else
        connect(button, &QAbstractButton::clicked, this, [handler] { handler(); });
}

void uiProfilePage::OnEdited(int id, std::function<void()> handler)
{
    // textEdited is emitted for the user's typing but not for setText, so values written by the
    // program do not run the handler.
    if (QLineEdit* edit = Edit(id))
        connect(edit, &QLineEdit::textEdited, this, [handler] { handler(); });
}

QLineEdit* uiProfilePage::AddEdit(int id, const QString& label, int labelId, int unitId, const QString& unitText)
{
    QGridLayout* grid = Grid();
    // Taken once before anything is added, since each widget placed in a new row raises rowCount()
    // and would push the label, edit and unit apart.
    const int row = grid->rowCount();
    auto* edit = new QLineEdit(this);
    SetControlId(edit, id);
    // Label and unit are remembered under the edit's id so that EnableItem can grey them together
    // with it.
    std::vector<QWidget*>& companions = m_companions[id];
    if (labelId >= 0) {
        auto* name = new QLabel(label, this);
        // A labelId of 0 still makes a visible label, only without a number.
        if (labelId > 0)
            SetControlId(name, labelId);
        name->setBuddy(edit);
        grid->addWidget(name, row, 0);
        companions.push_back(name);
    } else {
        edit->setAccessibleName(label);
    }
    grid->addWidget(edit, row, 1);
    if (unitId) {
        auto* unit = new QLabel(unitText.isEmpty() ? GetJobUnitsName() : unitText, this);
        SetControlId(unit, unitId);
        grid->addWidget(unit, row, 2);
        companions.push_back(unit);
    }
    return edit;
}

QLabel* uiProfilePage::AddLabel(int id, const QString& text)
{
    return uiAddRowLabel(Grid(), this, id, text, false, 3);
}

QPushButton* uiProfilePage::AddButton(int id, const QString& text)
{
    QGridLayout* grid = Grid();
    auto* button = new QPushButton(text, this);
    SetControlId(button, id);
    grid->addWidget(button, grid->rowCount(), 0, 1, 2);
    return button;
}

void uiProfilePage::AddPictures(std::initializer_list<int> ids, bool visible, int column)
{
    // The pictures stand side by side in a row of their own below the controls; the page's rules show one of
    // each place.
    constexpr QSize kPictureSize(64, 48);
    QGridLayout* grid = Grid();
    // Fixed by the first call, so later calls fill other columns of the same row, and controls
    // added afterwards land below the pictures.
    if (m_pictureRow < 0)
        m_pictureRow = grid->rowCount();
    // The ids of one call share a single cell and would overlap if several were visible at once.
    for (int id : ids)
        grid->addWidget(AddPictureControl(id, QRect(QPoint(0, 0), kPictureSize), visible), m_pictureRow, column,
                        Qt::AlignLeft | Qt::AlignTop);
}

void uiProfilePage::EnableItem(int id, bool enable)
{
    if (QWidget* w = GetDlgItem(id))
        w->setEnabled(enable);
    // Looked up with find rather than [], which would add an empty entry for controls that have no
    // companions.
    const auto it = m_companions.find(id);
    if (it != m_companions.end())
        for (QWidget* w : it->second)
            w->setEnabled(enable);
}

void uiProfilePage::EnableItems(std::initializer_list<int> ids, bool enable)
{
    for (int id : ids)
        EnableItem(id, enable);
}

void uiProfilePage::ShowPicture(int id, bool show)
{
    ShowImage(unsigned(id), show, true);
}

bool uiProfilePage::InMM() const
{
    // The :: reaches the global function; without it this method would call itself without end.
    return ::InMM();
}

void uiProfilePage::WriteLength(int id, double value)
{
    if (QWidget* w = GetDlgItem(id))
        utSetWindowDouble(w, value, InMM(), -1);
}

double uiProfilePage::ReadLength(int id) const
{
    const QWidget* w = GetDlgItem(id);
    // An absent control gives 0.0, which the caller cannot tell from a typed zero.
    return w ? utGetWindowDouble(w) : 0.0;
}

void uiProfilePage::WriteValue(int id, double value)
{
    // Unlike WriteLength, the arguments are fixed and do not depend on the job's units, which
    // suits values that are not lengths.
    if (QWidget* w = GetDlgItem(id))
        utSetWindowDouble(w, value, true, 2);
}

QLineEdit* uiProfilePage::Edit(int id) const
{
    // Null both when the number is absent and when its control is of another type, so callers test
    // the result; the four lookups below work the same way.
    return qobject_cast<QLineEdit*>(GetDlgItem(id));
}

QCheckBox* uiProfilePage::Check(int id) const
{
    return qobject_cast<QCheckBox*>(GetDlgItem(id));
}

QRadioButton* uiProfilePage::Radio(int id) const
{
    return qobject_cast<QRadioButton*>(GetDlgItem(id));
}

QPushButton* uiProfilePage::Button(int id) const
{
    return qobject_cast<QPushButton*>(GetDlgItem(id));
}

QLabel* uiProfilePage::Label(int id) const
{
    return qobject_cast<QLabel*>(GetDlgItem(id));
}
