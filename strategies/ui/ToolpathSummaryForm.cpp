/*
 * Shows the machining time of each toolpath and their total, and lets the user change the rates
 * the estimates rest on. The edits and the shared time settings are kept in step by
 * DoDataExchange, which runs in both directions. A user's change is read into the settings first
 * and the times are then computed again. Settings are loaded when the form is constructed and
 * stored only by OnClose. EnableClose follows each exchange, so the button reflects the latest
 * values.
 */
#include "strategies/ui/ToolpathSummaryForm.h"

#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathTime.h"
#include "strategies/ui/uiToolpathFormRegistry.h"
#include "util/ui/utFormFit.h"
#include "util/ui/utWindowHelpers.h"
#include "util/utFormat.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstdint>

namespace {

constexpr int kNumberEditWidth = 60;

// The function builds a new form on each call; the registry gets the means to make one, not a
// finished form.
const uiToolpathFormRegistration s_registration(32957, [] {
    return uiToolpathFormShow{new ToolpathSummaryForm(), ToolpathSummaryForm::IDD, ToolpathSummaryForm::kCaptionString,
                              ToolpathSummaryForm::IDD};
});

QLabel* BoldLabel(QWidget* parent, const QString& text, int id)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setWordWrap(true);
    utTaskPanelDlg::SetControlId(label, id);
    return label;
}

// The edit shows the lines with plain line breaks.
QString ShownText(QString text)
{
    return text.remove(QLatin1Char('\r'));
}

} // namespace

ToolpathSummaryForm::ToolpathSummaryForm(QWidget* parent) : utTaskPanelDlg(parent)
{
    SetFullPanel(true);
    // Loaded before the controls exist, so that the first exchange towards the widgets shows the
    // stored values.
    LoadTimeSummarySettings();
}

ToolpathSummaryForm::~ToolpathSummaryForm() = default;

bool ToolpathSummaryForm::CreateControls(unsigned)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(BoldLabel(this, QString::fromUtf8("Tempo total de maquinação"), IDC_TOTAL_HEADING), 0, 0, 1, 3);
    m_total = new QLabel(this);
    SetControlId(m_total, IDC_TOTAL);
    m_total->setAccessibleName(QString::fromUtf8("Tempo total de maquinação"));
    grid->addWidget(m_total, 1, 0, 1, 3);
    QLabel* each = BoldLabel(this, QString::fromUtf8("Tempos individuais de maquinação"), IDC_EACH_HEADING);
    grid->addWidget(each, 2, 0, 1, 3);
    m_times = new QPlainTextEdit(this);
    SetControlId(m_times, IDC_TIMES);
    m_times->setReadOnly(true);
    m_times->setAccessibleName(each->text());
    grid->addWidget(m_times, 3, 0, 1, 3);
    grid->addWidget(BoldLabel(this, QString::fromUtf8("Estimativas de tempo baseadas em ..."), IDC_SETTINGS_HEADING), 4,
                    0, 1, 3);

    auto* rapidLabel = new QLabel(QString::fromUtf8("Mov. Rápido"), this);
    m_rapidRate = new QLineEdit(this);
    SetControlId(m_rapidRate, IDC_RAPID_RATE);
    rapidLabel->setBuddy(m_rapidRate);
    m_rapidUnits = new QComboBox(this);
    SetControlId(m_rapidUnits, IDC_RAPID_UNITS);
    // The entry's position is its unit code: DoDataExchange stores currentIndex() as rapidUnits
    // and selects by it. Adding, dropping or reordering entries would change what stored settings
    // mean.
    for (int code = 0; code <= 5; ++code)
        m_rapidUnits->addItem(RateUnitsText(code));
    m_rapidUnits->setAccessibleName(QString::fromUtf8("Unidades do Mov. Rápido"));
    grid->addWidget(rapidLabel, 5, 0);
    grid->addWidget(m_rapidRate, 5, 1);
    grid->addWidget(m_rapidUnits, 5, 2);

    auto* scaleLabel = new QLabel(QStringLiteral("Factor de Escala"), this);
    m_scale = new QLineEdit(this);
    SetControlId(m_scale, IDC_SCALE_FACTOR);
    scaleLabel->setBuddy(m_scale);
    grid->addWidget(scaleLabel, 6, 0);
    grid->addWidget(m_scale, 6, 1);

    // The edits keep to the width of a number, so that their labels keep their text in the narrow panel.
    for (QLineEdit* edit : {m_rapidRate, m_scale})
        edit->setMaximumWidth(kNumberEditWidth);
    rapidLabel->setWordWrap(true);
    scaleLabel->setWordWrap(true);

    m_close = new QPushButton(QStringLiteral("Fechar"), this);
    SetControlId(m_close, IDC_CLOSE);
    grid->addWidget(m_close, 7, 1);
    // The list of times takes the spare height, and the other rows keep their own.
    grid->setRowStretch(3, 1);

    connect(m_rapidRate, &QLineEdit::textChanged, this, [this] { OnSettingsChanged(); });
    connect(m_scale, &QLineEdit::textChanged, this, [this] { OnSettingsChanged(); });
    connect(m_rapidUnits, &QComboBox::currentIndexChanged, this, [this] { OnSettingsChanged(); });
    connect(m_close, &QPushButton::clicked, this, [this] { OnClose(); });
    return true;
}

bool ToolpathSummaryForm::OnInitDialog()
{
    // This must come before the read-back below, which takes the settings from the edits: a stored
    // rate of 12.34 shown as 12.3 becomes 12.3, so the times match the figures on screen.
    const bool ok = utTaskPanelDlg::OnInitDialog();
    // The settings take the shown values (one decimal).
    UpdateData(true);
    // Every text shows whole at the tool box's width.
    utFitFormToParent(this);
    return ok;
}

bool ToolpathSummaryForm::DoDataExchange(bool saveAndValidate)
{
    if (!m_rapidRate)
        return true;
    ToolpathTimeSettings& settings = GetToolpathTimeSettings();
    // Setting an edit emits textChanged. Without the guard, filling the rate would at once read
    // the scale edit, not yet filled, and overwrite the stored scale factor before it was shown.
    ++m_exchanging;
    if (saveAndValidate) {
        settings.rapidRate = utGetWindowDouble(m_rapidRate);
        settings.scaleFactor = utGetWindowDouble(m_scale);
        settings.rapidUnits = m_rapidUnits->currentIndex();
    } else {
        utSetWindowDouble(m_rapidRate, settings.rapidRate, true, 1);
        utSetWindowDouble(m_scale, settings.scaleFactor, true, 1);
        m_rapidUnits->setCurrentIndex(settings.rapidUnits);
        if (mcGetToolpathManager().GetCount() > 0) {
            FillSummary();
        } else {
            // With no toolpaths both fields get a single space, which replaces the times of an
            // earlier list.
            m_total->setText(QStringLiteral(" "));
            m_timesText = QStringLiteral(" ");
            m_times->setPlainText(m_timesText);
        }
    }
    --m_exchanging;
    EnableClose();
    return true;
}

void ToolpathSummaryForm::EnableClose()
{
    const ToolpathTimeSettings& settings = GetToolpathTimeSettings();
    // The rate must be above zero and the scale at least 1: a scale of 1.0 enables the button, 0.9
    // disables it. As OnClose stores the settings, this keeps values outside these ranges from
    // being stored through the button.
    if (m_close)
        m_close->setEnabled(settings.rapidRate > 0.0 && settings.scaleFactor >= 1.0);
}

void ToolpathSummaryForm::FillSummary()
{
    if (!m_total)
        return;
    mcToolpathManager& manager = mcGetToolpathManager();
    QString lines;
    // Wider than the int of a single time, so the sum can't wrap: two toolpaths of 2,000,000,000
    // seconds make 4,000,000,000, beyond a 32-bit int. The total is narrowed only once, after the
    // loop.
    int64_t total = 0;
    for (int i = 0; i < manager.GetCount(); ++i) {
        mcToolpath* toolpath = manager.GetToolpath(i);
        const int seconds = MachiningTimeOf(toolpath);
        total += seconds;
        // Each toolpath takes two lines, its name and then its time indented by six spaces, so two
        // toolpaths give four lines of text.
        lines += toolpath->GetName() + QStringLiteral("\r\n      ") + utFormatTime(seconds) + QStringLiteral("\r\n");
    }
    m_total->setText(utFormatTime(SaturateMachiningSeconds(double(total))));
    // The member keeps the "\r\n" breaks; only the text given to the edit loses its '\r'.
    m_timesText = lines;
    m_times->setPlainText(ShownText(lines));
}

void ToolpathSummaryForm::OnSettingsChanged()
{
    // Drops the signals an exchange causes itself, and changes made before the form is fully
    // created.
    if (m_exchanging || !IsCreated())
        return;
    // Reading comes first because MachiningTimeOf is given only the toolpath, not the settings.
    // This direction never writes to the edits, so a half-typed number and the cursor stay put.
    UpdateData(true);
    FillSummary();
}

void ToolpathSummaryForm::OnClose()
{
    // SaveTimeSummarySettings takes no values, so the edits must reach the shared settings before
    // it runs. The queued call below is bound to the application object, which lets it run even if
    // the form is gone by then.
    UpdateData(true);
    SaveTimeSummarySettings();
    // The tab is rebuilt once this handler has returned: the form goes with it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { GetStrategyHost().ShowToolpathTab(); }, Qt::QueuedConnection);
}
