#include "util/ui/utDialogHelp.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QEvent>
#include <QPushButton>

namespace {
const utDialogHelpPages* g_pages = nullptr;

// Tab reaches the help button last, after every control of the dialog, whatever the dialog made after it: the
// button takes its place at the end of the focus chain each time the dialog is shown.
class LastInTabOrder : public QObject
{
public:
    explicit LastInTabOrder(QPushButton* button) : QObject(button), m_button(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == m_button->window()) {
            QWidget* dialog = m_button->window();
            QWidget* last = nullptr;
            for (QWidget* w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain())
                if (w != m_button && dialog->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
                    last = w;
            if (last)
                QWidget::setTabOrder(last, m_button);
        }
        return false;
    }

private:
    QPushButton* m_button;
};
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
    if (QWidget* top = dialog ? dialog->window() : nullptr)
        top->installEventFilter(new LastInTabOrder(button));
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
