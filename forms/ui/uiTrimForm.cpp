/*
 * Offers one check box beside the trim tool's help text and keeps the option in step between three
 * places: the tool's flag, the box and the profile. The tool's flag leads: the constructor loads
 * it from the profile, a click on the box or on its sentence changes it, and the box is then set
 * to match it. OnClose writes the flag back to the profile before the form closes.
 */
#include "forms/ui/uiTrimForm.h"

#include "util/utProfile.h"
#include "view2d/vcTrimTool.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

const QString kSection = QStringLiteral("uiTrimForm");
const QString kKey = QStringLiteral("AutoJoinVectors");

} // namespace

uiTrimForm::uiTrimForm(vcViewDocument* doc) : uiDrawingFormBase(doc, QStringLiteral("vcTrimTool"), false)
{
    // The flag's present value is passed as the fallback, so a profile without the entry leaves
    // the option as it stands.
    vcTrimTool::SetAutoJoin(utGetProfileBool(kSection, kKey, vcTrimTool::GetAutoJoin()));
}

uiTrimForm::~uiTrimForm() = default;

QCheckBox* uiTrimForm::AutoJoinBox() const
{
    return qobject_cast<QCheckBox*>(GetDlgItem(kAutoJoinBox));
}

bool uiTrimForm::CreateControls(unsigned)
{
    auto* grid = new QGridLayout(this);
    const struct
    {
        int id;
        const char* text;
    } texts[2] = {{1898, "To trim overlapping vectors click on sections of vectors you want to delete."},
                  {1899, "To delete closed non-overlapping vectors hold down the Shift key when clicking."}};
    for (const auto& t : texts) {
        auto* label = new QLabel(QString::fromUtf8(t.text), this);
        label->setWordWrap(true);
        SetControlId(label, t.id);
        // rowCount() is read again for each label, so each one opens a new row below the last.
        grid->addWidget(label, grid->rowCount(), 0, 1, 2);
    }
    const int row = grid->rowCount();
    auto* box = new QCheckBox(this);
    SetControlId(box, kAutoJoinBox);
    auto* text = new QLabel(QStringLiteral("Rejoin trimmed sections automatically when form is closed."), this);
    text->setWordWrap(true);
    SetControlId(text, kAutoJoinText);
    // The sentence is the box's label: it names the box and a click on it works the box.
    box->setAccessibleName(text->text());
    text->setBuddy(box);
    // A QLabel has no clicked signal, so eventFilter watches for the mouse release instead.
    text->installEventFilter(this);
    grid->addWidget(box, row, 0);
    grid->addWidget(text, row, 1);
    // clicked comes from the user only; the setChecked calls elsewhere do not run this.
    connect(box, &QCheckBox::clicked, this, [box] { vcTrimTool::SetAutoJoin(box->isChecked()); });
    auto* close = new QPushButton(QStringLiteral("Fechar"), this);
    SetControlId(close, 2);
    connect(close, &QPushButton::clicked, this, [this] { OnClose(); });
    grid->addWidget(close, grid->rowCount(), 1);
    return true;
}

bool uiTrimForm::OnInitDialog()
{
    const bool ok = uiDrawingFormBase::OnInitDialog();
    if (QCheckBox* box = AutoJoinBox())
        box->setChecked(vcTrimTool::GetAutoJoin());
    return ok;
}

bool uiTrimForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched == GetDlgItem(kAutoJoinText))
        OnTextClicked();
    return uiDrawingFormBase::eventFilter(watched, event);
}

void uiTrimForm::OnTextClicked()
{
    vcTrimTool::SetAutoJoin(!vcTrimTool::GetAutoJoin());
    if (QCheckBox* box = AutoJoinBox())
        box->setChecked(vcTrimTool::GetAutoJoin());
}

void uiTrimForm::OnClose()
{
    // Both kinds of click go through the tool's flag, so it holds the latest choice without asking
    // the box.
    utWriteProfileBool(kSection, kKey, vcTrimTool::GetAutoJoin());
    Close();
}
