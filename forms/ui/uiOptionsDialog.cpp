/*
 * Supplies the frame of an options dialog: a property grid, a button row and OK, with the contents
 * left to a derived class. The constructor builds the empty grid, InitGrid then has the derived
 * class fill it, and OnOK has it read the values back before the dialog closes.
 */
#include "forms/ui/uiOptionsDialog.h"

#include "forms/ui/uiPropertyGrid.h"
#include "util/ui/utDialogHelp.h"
#include "util/ui/utTaskPanelDlg.h"
#include "util/utSoundSink.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr unsigned kBeepFrequency = 3000;
constexpr unsigned kBeepDuration = 250;
} // namespace

uiOptionsDialog::uiOptionsDialog(int templateId, QWidget* parent)
    : QDialog(parent), m_grid(new uiPropertyGrid(this)), m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_buttons(new QHBoxLayout)
{
    utTaskPanelDlg::SetControlId(this, templateId);
    utTaskPanelDlg::SetControlId(m_grid, kGridId);
    setSizeGripEnabled(true);
    m_ok->setAccessibleName(m_ok->text());
    m_ok->setDefault(true);
    utTaskPanelDlg::SetControlId(m_ok, 1);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    utTaskPanelDlg::SetControlId(line, 1890);
    // The grid follows both corners; the buttons stay centred at the bottom.
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addLayout(m_buttons);
    bottom->addWidget(m_ok);
    bottom->addStretch();
    utDialogHelp::AddButton(bottom, this, templateId);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(line);
    layout->addLayout(bottom);
    resize(460, 520);
    m_grid->OnItemEdited = [](const uiPropertyGrid::Item& item, QLineEdit* edit) {
        // The row is found by its exact caption, so renaming that item in a derived dialog
        // silently switches the limit off.
        if (item.caption != QLatin1String("ItemsInMRUList"))
            return;
        bool ok = false;
        const long long value = edit->text().trimmed().toLongLong(&ok);
        // "21" becomes "20", while "20" itself passes. Text that is no whole number, an empty
        // field included, is left alone here.
        if (ok && value > kMaxRecentFiles) {
            utBeep(kBeepFrequency, kBeepDuration);
            // Inserting over the selection replaces the whole text and, unlike setText, keeps the
            // edit's undo history. The new value is not above the limit, so handling it again
            // would change nothing.
            edit->selectAll();
            edit->insert(QString::number(kMaxRecentFiles));
        }
    };
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
}

void uiOptionsDialog::InitGrid()
{
    FillGrid(m_grid);
}

// Does nothing by default, so a derived dialog with nothing to read back need not override it.
void uiOptionsDialog::ApplyGrid(uiPropertyGrid*) {}

void uiOptionsDialog::OnOK()
{
    // The values are taken before accept(), so they are in place when the caller sees the result.
    // ApplyGrid returns nothing and so cannot keep the dialog open.
    ApplyGrid(m_grid);
    accept();
}
