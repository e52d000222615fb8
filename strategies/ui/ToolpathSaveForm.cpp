/*
 * Turns the state of the toolpath manager and the saver into a save panel, and the user's choices
 * back into saver calls. The saver's control records hold what is enabled; UpdateControls checks
 * the output, changes those records and then has ToolpathSaverControls copy them to the widgets.
 * Toolpath notifications, the check box and the end of a save all lead to that same refresh. One
 * grid cell shows either the list of toolpaths or the reason against writing. A refresh or data
 * exchange does nothing until CreateControls has run.
 */
#include "strategies/ui/ToolpathSaveForm.h"

#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/OutputCheck.h"
#include "strategies/StrategyHost.h"
#include "strategies/ui/ToolpathSaveFormControls.h"
#include "strategies/ui/uiRotaryMcDialog.h"
#include "strategies/ui/uiToolpathFormRegistry.h"
#include "util/ui/utFormFit.h"
#include "util/utProfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

const uiToolpathFormRegistration s_registration(32902, [] {
    return uiToolpathFormShow{new ToolpathSaveForm(), ToolpathSaveForm::IDD, ToolpathSaveForm::kCaptionString,
                              ToolpathSaveForm::IDD};
});

// The reasons are HTML whose line breaks are those of plain text and whose font sizes are the heights of the text
// (in pixels), not the seven steps of HTML.
QString ReasonHtml(QString text)
{
    // The pair goes first: replacing '\n' alone beforehand would leave a stray '\r' in front of
    // every <br>.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    // Group 1 keeps the tag up to the attribute and group 2 the digits, quoted or not: <font
    // color=red size='14'> becomes <font color=red style='font-size:14px'>.
    static const QRegularExpression size(QStringLiteral("(<font[^>]*)\\bsize\\s*=\\s*'?(\\d+)'?"),
                                         QRegularExpression::CaseInsensitiveOption);
    text.replace(size, QStringLiteral("\\1style='font-size:\\2px'"));
    return text;
}

QString HexColour(COLORREF c)
{
    // Each component is padded to two hex digits, as a style sheet colour needs: red 0, green 128,
    // blue 255 gives #0080ff, where unpadded it would be #080ff.
    return QStringLiteral("#%1%2%3")
        .arg(GetRValue(c), 2, 16, QLatin1Char('0'))
        .arg(GetGValue(c), 2, 16, QLatin1Char('0'))
        .arg(GetBValue(c), 2, 16, QLatin1Char('0'));
}

} // namespace

ToolpathSaveForm::ToolpathSaveForm(QWidget* parent)
    : utTaskPanelDlg(parent), mcToolpathSaver(SaverDocumentParameters()), mcToolpathMonitor(&mcGetToolpathManager())
{
    SetDocumentPath(SaverDocumentPath());
    // window() is asked for when the dialog opens, not here, because the form may be placed in
    // another window after construction.
    wrapDialog = [this](WrapDialogRequest& request) { return uiRotaryMcDialog::Ask(request, window()); };
}

ToolpathSaveForm::~ToolpathSaveForm() = default;

bool ToolpathSaveForm::CreateControls(unsigned)
{
    auto* grid = new QGridLayout(this);
    m_visible = new QCheckBox(QString::fromUtf8("Juntar todos percursos visíveis num só"), this);
    SetControlId(m_visible, IDC_VISIBLE);
    grid->addWidget(m_visible, 0, 0, 1, 3);
    auto* heading = new QLabel(QStringLiteral("Percursos a guardar ..."), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    SetControlId(heading, IDC_LIST_HEADING);
    grid->addWidget(heading, 1, 0, 1, 3);
    m_list = new QPlainTextEdit(this);
    SetControlId(m_list, IDC_LIST);
    m_list->setReadOnly(true);
    m_list->setAccessibleName(heading->text());
    grid->addWidget(m_list, 2, 0, 1, 3);
    m_reason = new QLabel(this);
    SetControlId(m_reason, IDC_REASON);
    m_reason->setTextFormat(Qt::RichText);
    m_reason->setWordWrap(true);
    m_reason->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_reason->setAccessibleName(QStringLiteral("Percursos a guardar"));
    m_reason->hide();
    // The reason takes the list's place.
    grid->addWidget(m_reason, 2, 0, 1, 3);
    // The section starts at row 4 and takes five rows (caption, list, device check, driver, save
    // button), so NextRow() is 9 and the close button lands there.
    m_saverControls =
        new ToolpathSaverControls(this, this, grid, 4,
                                  {QStringLiteral("Post Processador"), QStringLiteral("Enviar directo para a máquina"),
                                   QStringLiteral("Guardar Percurso(s) num Ficheiro")});
    // The click goes through OnSave, not straight to the saver, so that the job's parameters and
    // path are read again first.
    m_saverControls->saveClicked = [this] { OnSave(); };
    m_close = new QPushButton(QStringLiteral("Fechar"), this);
    SetControlId(m_close, IDC_CLOSE);
    grid->addWidget(m_close, m_saverControls->NextRow(), 1);
    grid->setRowStretch(2, 1);

    // Toggled, not clicked: the accessibility bridge's toggle action changes the box without a click.
    connect(m_visible, &QCheckBox::toggled, this, [this](bool checked) {
        // A data exchange also sets the box, and m_exchanging keeps that from counting as a
        // choice. The comparison stops a second flip when OnVisibleClicked sets the box to a
        // setting it has already changed.
        if (!m_exchanging && checked != GetOutputVisibleToolpaths())
            OnVisibleClicked();
    });
    // The queued call is bound to the application object, not to the form, so it still runs if the
    // form is deleted first.
    connect(m_close, &QPushButton::clicked, this, [] {
        // The tab is rebuilt once this handler has returned: the form goes with it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { GetStrategyHost().ShowToolpathTab(); }, Qt::QueuedConnection);
    });
    return true;
}

bool ToolpathSaveForm::OnInitDialog()
{
    // Read before the base init, so that a data exchange made there already finds the stored
    // choice; the current setting serves as the default.
    SetOutputVisibleToolpaths(utGetProfileBool(QStringLiteral("Toolpaths"), QStringLiteral("OutputVisibleToolpaths"),
                                               GetOutputVisibleToolpaths()));
    const bool ok = utTaskPanelDlg::OnInitDialog();
    mcToolpathSaver::OnInitDialog();
    m_saverControls->FillCombo();
    OnToolpathListChanged();
    // The qualified call runs the saver's own update, not the form's UpdateControls, which
    // OnToolpathListChanged has just run. Sync must follow, as the widgets don't see changed
    // records by themselves.
    mcToolpathSaver::UpdateControls();
    m_saverControls->Sync();
    // Every text shows whole at the tool box's width.
    utFitFormToParent(this);
    return ok;
}

bool ToolpathSaveForm::DoDataExchange(bool saveAndValidate)
{
    if (!m_visible)
        return true;
    // A counter, not a flag, so that a nested exchange doesn't lift the guard when it ends.
    ++m_exchanging;
    if (saveAndValidate) {
        SetOutputVisibleToolpaths(m_visible->isChecked());
        const int index = m_saverControls->Combo()->currentIndex();
        mcToolpathSaver::SetSelectedIndex(index);
    } else {
        m_visible->setChecked(GetOutputVisibleToolpaths());
        m_saverControls->FillCombo();
    }
    --m_exchanging;
    return true;
}

bool ToolpathSaveForm::OutputVisibleToolpaths()
{
    return GetOutputVisibleToolpaths();
}

bool ToolpathSaveForm::PrepareWrappedOutput(bool wrapX, mcToolpathOutputHeader* header)
{
    return ConfigureWrappedOutput(wrapX, header, wrapDialog);
}

bool ToolpathSaveForm::ChooseOutputFile(const QString& defaultExtension, const QString& fileName, const QString& filter,
                                        QString& path)
{
    return ChooseMachineFile(window(), defaultExtension, fileName, filter, path);
}

bool ToolpathSaveForm::ChoosePrinter(QString& deviceName, QString& driverName)
{
    return ChooseOutputPrinter(window(), deviceName, driverName);
}

void ToolpathSaveForm::UpdateFormControls()
{
    UpdateControls();
}

void ToolpathSaveForm::OnToolpathChanged(mcToolpath*)
{
    UpdateControls();
}

void ToolpathSaveForm::OnCurrentToolpathChanged(mcToolpath*)
{
    UpdateControls();
}

void ToolpathSaveForm::OnToolpathListChanged()
{
    UpdateControls();
}

void ToolpathSaveForm::OnToolpathsChanged()
{
    UpdateControls();
}

bool ToolpathSaveForm::ValidateOutput(QString* text)
{
    // The leading :: is needed: inside the class the plain name finds this one-argument method and
    // hides the free function.
    return ::ValidateOutput(GetOutputVisibleToolpaths(), GetSelectedPostProcessor(), text);
}

void ToolpathSaveForm::ShowReason(const QString& text)
{
    // The text is kept as it came, before ReasonHtml changes it, so GetReasonText returns no added
    // markup.
    m_reasonText = text;
    m_list->hide();
    m_reason->setText(ReasonHtml(text));
    m_reason->show();
}

bool ToolpathSaveForm::UpdateControls()
{
    // The notification handlers call this without a check of their own, so it has to cope with a
    // form whose controls don't exist yet.
    if (!IsCreated() || !m_list)
        return false;
    QString reason;
    // These are references into the saver's records: a change shows on screen only after Sync,
    // which is why each path below calls it after its last change.
    mcSaverControl& save = Control(IDC_SAVE);
    mcSaverControl& device = Control(IDC_OUTPUT_TO_DEVICE);
    if (!ValidateOutput(&reason)) {
        ShowReason(reason);
        save.enabled = false;
        device.enabled = false;
        m_saverControls->Sync();
        return false;
    }
    save.enabled = true;
    const mcSaverControl& printer = Control(IDC_CHOOSE_PRINTER);
    // Device output also needs an enabled printer button and a chosen device name; without them
    // the record keeps the state it had.
    if (printer.enabled && !mcToolpathSaver::GetDeviceName().isEmpty() && save.enabled)
        device.enabled = true;
    m_saverControls->Sync();
    const mcPostPInfo* post = GetSelectedPostProcessor();
    if (!post)
        return false;
    const std::vector<mcToolpath*> toolpaths = ToolpathsToOutput(GetOutputVisibleToolpaths(), post);
    if (toolpaths.empty())
        return false;
    m_listText = OutputListText(toolpaths);
    m_reasonText.clear();
    m_reason->hide();
    // remove() changes the string it is called on, so it works on a copy and m_listText keeps its
    // "\r\n" breaks.
    m_list->setPlainText(QString(m_listText).remove(QLatin1Char('\r')));
    m_list->show();
    return true;
}

void ToolpathSaveForm::OnTaskPanelItemSet()
{
    utTaskPanelDlg::OnTaskPanelItemSet();
    if (m_reason)
        m_reason->setStyleSheet(QStringLiteral("background-color: %1;").arg(HexColour(GetBackgroundColour())));
}

void ToolpathSaveForm::OnVisibleClicked()
{
    // The setting is flipped, not read from the box, so a direct call works too: from false it
    // becomes true, setChecked(true) then emits toggled, and the handler sees equal values and
    // stops.
    SetOutputVisibleToolpaths(!GetOutputVisibleToolpaths());
    m_visible->setChecked(GetOutputVisibleToolpaths());
    UpdateControls();
}

void ToolpathSaveForm::OnSave()
{
    // The job of this moment (the form may have outlived the job it was opened on).
    m_documentParameters = SaverDocumentParameters();
    SetDocumentPath(SaverDocumentPath());
    OnSaveToolpaths();
    UpdateControls();
}
