/*
 * Shows the audit reports of a drawing read in two lists: errors with four columns, everything
 * else by name alone. The constructor builds the widgets, sizes the dialog and then fills it. A
 * static initializer hands odaDwgImport a viewer callback, which builds a dialog from the reader's
 * reports and runs it until the user closes it.
 */
#include "io/ui/odaAuditDialog.h"

#include "io/odaDwgImport.h"
#include "io/odaOpenDwgReader.h"
#include "util/ui/utControlId.h"
#include "util/ui/utDialogHelp.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The width applies to each column, and the root decoration is off because the rows have no
// children to expand.
QTreeWidget* MakeList(QWidget* parent, const QStringList& columns, int width, bool header)
{
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setColumnCount(int(columns.size()));
    list->setHeaderLabels(columns);
    list->setHeaderHidden(!header);
    for (int i = 0; i < columns.size(); ++i)
        list->setColumnWidth(i, width);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

} // namespace

odaAuditDialog::odaAuditDialog(const QList<odaAuditReport>& reports, QWidget* parent) : QDialog(parent)
{
    const QString caption = QStringLiteral("DXF/DWG Audit info");
    setWindowTitle(caption);
    setAccessibleName(caption);
    setObjectName(QStringLiteral("odaAuditDialog"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* summaryLabel = new QLabel(QStringLiteral("Summary:"), this);
    // The one column of 400 is as wide as the four columns of 100 in the errors list.
    m_summary = MakeList(this, {QStringLiteral("Name")}, 400, false);
    summaryLabel->setBuddy(m_summary);
    m_summary->setAccessibleName(QStringLiteral("Summary"));
    utSetControlId(m_summary, kSummaryListId);
    auto* errorLabel = new QLabel(QStringLiteral("Errors:"), this);
    m_errors = MakeList(this,
                        {QStringLiteral("Name"), QStringLiteral("Value"), QStringLiteral("Validation"),
                         QStringLiteral("Default value")},
                        100, true);
    errorLabel->setBuddy(m_errors);
    m_errors->setAccessibleName(QStringLiteral("Errors"));
    utSetControlId(m_errors, kErrorListId);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    utDialogHelp::AddButton(buttons, kResourceId);
    layout->addWidget(summaryLabel);
    layout->addWidget(m_summary, 1);
    layout->addWidget(errorLabel);
    // The stretch factors 1 and 2 give the errors list twice the summary's share of the height.
    layout->addWidget(m_errors, 2);
    layout->addWidget(buttons);

    // 297 x 213 dialog units: a unit is a quarter of the average character width and an eighth of its height
    const QFontMetrics fm(font());
    // The division is in floating point to keep fractions: an average width of 7 gives 1.75, so
    // 297 units make 519.75, rounded to 520 pixels.
    const double unitX = fm.averageCharWidth() / 4.0, unitY = fm.height() / 8.0;
    resize(int(297 * unitX + 0.5), int(213 * unitY + 0.5));
    Fill(reports);
}

void odaAuditDialog::Fill(const QList<odaAuditReport>& reports)
{
    m_summary->clear();
    m_errors->clear();
    for (const odaAuditReport& r : reports) {
        // An item made with the tree as its parent is appended to it and owned by it, so no
        // pointer is kept and clear() deletes the items.
        if (r.kind == odaAuditReport::kError)
            new QTreeWidgetItem(m_errors, {r.name, r.value, r.validation, r.defaultValue});
        else
            new QTreeWidgetItem(m_summary, {r.name});
    }
}

// Runs during static initialization, so it only stores the callback; a widget made here would come
// before the QApplication it needs.
void odaInstallAuditDialog()
{
    odaDwgImport::SetReportViewer([](const odaOpenDwgReader& reader) {
        odaAuditDialog dialog(reader.Reports(), QApplication::activeWindow());
        dialog.exec();
    });
}

namespace {
// A program with this library's dialogs shows its audit reports in them.
const bool s_auditDialogInstalled = (odaInstallAuditDialog(), true);
} // namespace
