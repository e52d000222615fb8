/*
 * Binds the post-processor widgets to a toolpath saver and supplies the file and printer dialogs a
 * saver asks for. The saver holds the state: a user's change is passed to it first, and Sync then
 * copies its control records back to the widgets, so they show what the saver made of the change.
 * FillCombo rebuilds the list, while Sync only moves the selection within it. Both raise m_syncing
 * while they set widgets, which keeps the resulting signals from reaching the saver as user input.
 */
#include "strategies/ui/ToolpathSaveFormControls.h"

#include "machining/mcToolpathSaver.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/StrategyHost.h"
#include "util/ui/utPrinterList.h"
#include "util/ui/utTaskPanelDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

void Apply(QWidget* widget, const mcSaverControl& control)
{
    widget->setVisible(control.visible);
    widget->setEnabled(control.enabled);
}

} // namespace

utParameterList* SaverDocumentParameters()
{
    CalculatorDocument* doc = GetStrategyHost().GetDocument();
    return doc ? doc->GetDocumentParameters() : nullptr;
}

QString SaverDocumentPath()
{
    CalculatorDocument* doc = GetStrategyHost().GetDocument();
    return doc ? doc->GetPathName() : QString();
}

bool ChooseMachineFile(QWidget* owner, const QString& defaultExtension, const QString& fileName, const QString& filter,
                       QString& path)
{
    // "desc|*.ext||" becomes "desc (*.ext)".
    const QStringList parts = filter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // The empty pieces after the last bars are dropped, so "desc|*.ext||" gives exactly two parts.
    // With fewer than two the dialog gets no filter.
    const QString qtFilter = parts.size() >= 2 ? QStringLiteral("%1 (%2)").arg(parts[0], parts[1]) : QString();
    QFileDialog dialog(owner, QString(), QString(), qtFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The suffix is added only to a name typed without one.
    dialog.setDefaultSuffix(defaultExtension);
    dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // Written only after acceptance; a cancelled dialog leaves the caller's path as it was.
    path = dialog.selectedFiles().first();
    return true;
}

bool ChooseOutputPrinter(QWidget* owner, QString& deviceName, QString& driverName)
{
    const utPrinterList printers;
    const QStringList names = printers.GetPrinters().keys();
    if (names.isEmpty())
        return false;
    bool ok = false;
    // indexOf gives -1 when the saver's device is not among the installed printers; max turns that
    // into 0, the first entry.
    const int current = std::max(0, int(names.indexOf(mcToolpathSaver::GetDeviceName())));
    const QString name =
        QInputDialog::getItem(owner, QStringLiteral("Driver:"), QStringLiteral("Driver:"), names, current, false, &ok);
    if (!ok || name.isEmpty())
        return false;
    deviceName = name;
    // The driver comes from the same printer list that supplied the names, so it belongs to the
    // name chosen. Both results are set only on this path.
    driverName = printers.GetPrinters().value(name);
    return true;
}

// The form is the parent of this object and of the widgets and deletes them. The saver is neither
// owned nor copied, and each handler below uses it, so it has to stay valid while the widgets can
// send signals.
ToolpathSaverControls::ToolpathSaverControls(QWidget* form, mcToolpathSaver* saver, QGridLayout* grid, int row,
                                             const Texts& texts)
    : QObject(form), m_saver(saver)
{
    m_caption = new QLabel(texts.postCaption, form);
    utTaskPanelDlg::SetControlId(m_caption, mcToolpathSaver::IDC_POSTP_CAPTION);
    m_combo = new QComboBox(form);
    utTaskPanelDlg::SetControlId(m_combo, mcToolpathSaver::IDC_POSTP_COMBO);
    m_caption->setBuddy(m_combo);
    m_combo->setAccessibleName(texts.postCaption);
    grid->addWidget(m_caption, row++, 0, 1, 3);
    grid->addWidget(m_combo, row++, 0, 1, 3);

    m_device = new QCheckBox(texts.deviceCheck, form);
    utTaskPanelDlg::SetControlId(m_device, mcToolpathSaver::IDC_OUTPUT_TO_DEVICE);
    grid->addWidget(m_device, row++, 0, 1, 3);

    m_deviceCaption = new QLabel(QStringLiteral("Driver:"), form);
    utTaskPanelDlg::SetControlId(m_deviceCaption, mcToolpathSaver::IDC_DEVICE_CAPTION);
    m_deviceName = new QLabel(form);
    utTaskPanelDlg::SetControlId(m_deviceName, mcToolpathSaver::IDC_DEVICE_NAME);
    m_deviceName->setAccessibleName(QStringLiteral("Driver"));
    m_printer = new QPushButton(QStringLiteral("..."), form);
    utTaskPanelDlg::SetControlId(m_printer, mcToolpathSaver::IDC_CHOOSE_PRINTER);
    m_printer->setAccessibleName(QStringLiteral("Driver ..."));
    // The choice button is as wide as its dots need, not as a push button's least width: the unit column beside
    // the forms' edits stays narrow.
    m_printer->setMinimumWidth(m_printer->fontMetrics().horizontalAdvance(m_printer->text()) * 3);
    // A push button's usual horizontal policy won't let it go below its size hint; Preferred lets
    // the grid shrink it to the minimum width set above.
    m_printer->setSizePolicy(QSizePolicy::Preferred, m_printer->sizePolicy().verticalPolicy());
    // The three driver widgets share one row, so only the last call moves row on.
    grid->addWidget(m_deviceCaption, row, 0);
    grid->addWidget(m_deviceName, row, 1);
    grid->addWidget(m_printer, row++, 2);

    m_save = new QPushButton(texts.saveButton, form);
    utTaskPanelDlg::SetControlId(m_save, mcToolpathSaver::IDC_SAVE);
    grid->addWidget(m_save, row++, 0, 1, 3);
    m_nextRow = row;

    connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Without this check, Sync setting the index would call the saver and then Sync again.
        if (m_syncing)
            return;
        m_saver->OnSelectPostProcessor(index);
        Sync();
    });
    // Toggled, not clicked: the accessibility bridge's toggle action changes the box without a click.
    connect(m_device, &QCheckBox::toggled, this, [this](bool checked) {
        if (m_syncing)
            return;
        m_saver->OnOutputToDeviceClicked(checked);
        Sync();
    });
    connect(m_printer, &QPushButton::clicked, this, [this] {
        m_saver->OnChoosePrinter();
        Sync();
    });
    // An empty saveClicked is skipped, since calling an empty std::function throws. Unlike the
    // other handlers this one doesn't call Sync: refreshing after a save is left to the callback.
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (saveClicked)
            saveClicked();
    });
}

ToolpathSaverControls::~ToolpathSaverControls() = default;

void ToolpathSaverControls::FillCombo()
{
    // Clearing and refilling the list moves the current index, for instance to -1 and then 0;
    // unguarded, these would reach the saver as selections and replace the one restored below.
    ++m_syncing;
    m_combo->clear();
    m_combo->addItems(m_saver->GetComboItems());
    m_combo->setCurrentIndex(mcToolpathSaver::GetSelectedIndex());
    --m_syncing;
}

void ToolpathSaverControls::Sync()
{
    ++m_syncing;
    const int selected = mcToolpathSaver::GetSelectedIndex();
    // An index past the end is left alone: with three entries, 3 changes nothing and 2 is
    // selected. -1 passes the test and clears the selection.
    if (m_combo->currentIndex() != selected && selected < m_combo->count())
        m_combo->setCurrentIndex(selected);
    Apply(m_device, m_saver->Control(mcToolpathSaver::IDC_OUTPUT_TO_DEVICE));
    m_device->setChecked(m_saver->Control(mcToolpathSaver::IDC_OUTPUT_TO_DEVICE).checked);
    Apply(m_deviceCaption, m_saver->Control(mcToolpathSaver::IDC_DEVICE_CAPTION));
    const mcSaverControl& name = m_saver->Control(mcToolpathSaver::IDC_DEVICE_NAME);
    Apply(m_deviceName, name);
    m_deviceName->setText(name.text);
    Apply(m_printer, m_saver->Control(mcToolpathSaver::IDC_CHOOSE_PRINTER));
    const mcSaverControl& save = m_saver->Control(mcToolpathSaver::IDC_SAVE);
    Apply(m_save, save);
    // An empty text keeps the caption given at construction, whereas the device name above is
    // cleared by an empty text.
    if (!save.text.isEmpty())
        m_save->setText(save.text);
    --m_syncing;
}
