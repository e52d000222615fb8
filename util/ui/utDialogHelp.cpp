#include "util/ui/utDialogHelp.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QPushButton>

namespace {
const utDialogHelpPages* g_pages = nullptr;
} // namespace

utDialogHelpPages::~utDialogHelpPages() = default;

void utSetDialogHelpPages(const utDialogHelpPages* pages)
{
    g_pages = pages;
}

const utDialogHelpPages* utGetDialogHelpPages()
{
    return g_pages;
}

namespace utDialogHelp {

QPushButton* MakeButton(QWidget* dialog, int templateId)
{
    if (!g_pages || !g_pages->HasPage(templateId))
        return nullptr;
    auto* button = new QPushButton(QString::fromUtf8(kButtonName), dialog);
    button->setAccessibleName(button->text());
    button->setToolTip(QString::fromUtf8(kButtonTip));
    button->setAccessibleDescription(button->toolTip());
    // Enter in the dialog's fields stays with its own default button.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, button, [button, templateId] {
        // The pages may have gone since the button was made (the program ending).
        if (const utDialogHelpPages* pages = g_pages)
            pages->ShowPage(templateId, button->window());
    });
    return button;
}

QPushButton* AddButton(QBoxLayout* row, QWidget* dialog, int templateId)
{
    if (!row)
        return nullptr;
    QPushButton* button = MakeButton(dialog, templateId);
    if (!button)
        return nullptr;
    // After the row's last button, before the stretch that may close the row (a centred row stays centred).
    int after = row->count();
    while (after > 0 && row->itemAt(after - 1)->spacerItem())
        --after;
    row->insertWidget(after, button);
    return button;
}

QPushButton* AddButton(QDialogButtonBox* buttons, int templateId)
{
    if (!buttons)
        return nullptr;
    QPushButton* button = MakeButton(buttons, templateId);
    if (button)
        buttons->addButton(button, QDialogButtonBox::HelpRole);
    return button;
}

} // namespace utDialogHelp
