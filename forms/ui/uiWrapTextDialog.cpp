/*
 * Fits the one selected line of text to the selected curve, with the size, spacing, position and
 * justification chosen in a task panel. The controls and m_logic are kept in step by
 * DoDataExchange, which fills the controls when given false and reads them when given true;
 * UpdateControls reads them after a change and enables what the selection allows. Apply reads them
 * once more and records the change as one batch in the undo list. It remembers that batch in
 * m_lastRun, so that a repeated Apply on the same selection replaces the run instead of adding to
 * it.
 */
#include "forms/ui/uiWrapTextDialog.h"

#include "drawing/txtBlock.h"
#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/umVectorDeleteState.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcSelectionList.h"
#include "forms/ui/CFontCtrl.h"
#include "util/ui/utFormFit.h"
#include "util/ui/utWindowHelpers.h"
#include "util/utMessageBox.h"
#include "util/utNumberScan.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcViewDocument.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <cmath>

namespace {

// A distance beyond this is not a distance.
constexpr double kLargestDistance = 1e6;

} // namespace

bool& uiWrapTextDialog::KeepSize()
{
    // Kept for the process: DoDataExchange writes each choice here, and the next dialog's
    // constructor starts from it.
    static bool keepSize = true;
    return keepSize;
}

uiWrapTextDialog::uiWrapTextDialog(vcViewDocument* doc) : m_doc(doc)
{
    SetFullPanel(true);
    m_logic.keepSize = KeepSize();
    if (m_doc) {
        m_doc->ActivateSelectTool(0, false);
        Attach(m_doc->GetSelection());
    }
}

uiWrapTextDialog::~uiWrapTextDialog()
{
    Release();
}

// Can run twice, on leaving the panel and again from the destructor. Afterwards m_doc is null,
// which UpdateControls takes as nothing to work on and Apply as a reason to stop.
void uiWrapTextDialog::Release()
{
    Detach();
    m_doc = nullptr;
}

void uiWrapTextDialog::OnTaskPanelItemSet()
{
    utTaskPanelDlg::OnTaskPanelItemSet();
    // A null item means the dialog has been taken out only if it was in a panel before; m_hosted
    // keeps a null item at the start from releasing the document.
    if (GetTaskPanelItem())
        m_hosted = true;
    else if (m_hosted)
        Release();
}

// Gives null for an id that has no radio. DoDataExchange uses the result untested, so each id it
// asks for must be created in CreateControls.
QRadioButton* uiWrapTextDialog::Radio(int id) const
{
    for (const auto& [radioId, radio] : m_radios)
        if (radioId == id)
            return radio;
    return nullptr;
}

bool uiWrapTextDialog::CreateControls(unsigned)
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    auto named = [this](QWidget* w, int id, const QString& name) {
        SetControlId(w, id);
        w->setAccessibleName(name);
        return w;
    };
    auto heading = [&](const QString& text, int id) {
        auto* label = new CBoldCtrl<QLabel>(text, this);
        named(label, id, text);
        grid->addWidget(label, row++, 0, 1, 3);
        return label;
    };
    // Unlike heading, this leaves row where it is, so that several radios can share a row; the
    // caller moves on with ++row.
    auto radio = [&](const QString& text, int id, int column) {
        auto* r = new QRadioButton(text, this);
        named(r, id, text);
        m_radios.emplace_back(id, r);
        grid->addWidget(r, row, column);
        return r;
    };
    m_hint = new QLabel(QString::fromUtf8("Seleccione uma LINHA SIMPLES de texto e a curva onde quer alinhar o texto."),
                        this);
    m_hint->setWordWrap(true);
    named(m_hint, 1466, m_hint->text());
    grid->addWidget(m_hint, row++, 0, 1, 3);

    QLabel* sizeHeading = heading(QStringLiteral("Tamanho do Texto"), 1473);
    QRadioButton* keep = radio(QStringLiteral("Manter tamanho do texto"), 1001, 0);
    ++row;
    QRadioButton* scale = radio(QStringLiteral("Escalar texto para encher curva"), 1002, 0);
    ++row;
    m_sizeLabels[0] = new QLabel(QStringLiteral("10%"), this);
    named(m_sizeLabels[0], 1475, QStringLiteral("10%"));
    m_sizeSlider = new QSlider(Qt::Horizontal, this);
    named(m_sizeSlider, 1477, QStringLiteral("Tamanho do Texto"));
    m_sizeSlider->setRange(uiWrapTextLogic::kSizeMin, uiWrapTextLogic::kSizeMax);
    m_sizeLabels[1] = new QLabel(QStringLiteral("100%"), this);
    named(m_sizeLabels[1], 1476, QStringLiteral("100%"));
    grid->addWidget(m_sizeLabels[0], row, 0);
    grid->addWidget(m_sizeSlider, row, 1);
    grid->addWidget(m_sizeLabels[1], row++, 2);
    m_sizeValue = new QLabel(this);
    named(m_sizeValue, 1474, QStringLiteral("Percentagem da curva"));
    grid->addWidget(m_sizeValue, row++, 1);
    sizeHeading->setBuddy(m_sizeSlider);

    QLabel* spacingHeading = heading(QString::fromUtf8("Espaçamento do Texto"), 1008);
    auto* left = new QLabel(QStringLiteral("-50%"), this);
    m_spacingSlider = new QSlider(Qt::Horizontal, this);
    named(m_spacingSlider, 1481, QString::fromUtf8("Espaçamento do Texto"));
    m_spacingSlider->setRange(uiWrapTextLogic::kSliderMin, uiWrapTextLogic::kSliderMax);
    m_spacingSlider->setTickPosition(QSlider::TicksBelow);
    m_spacingSlider->setTickInterval(uiWrapTextLogic::kSliderNeutral);
    auto* right = new QLabel(QStringLiteral("300%"), this);
    left->setAccessibleName(QStringLiteral("-50%"));
    right->setAccessibleName(QStringLiteral("300%"));
    grid->addWidget(left, row, 0);
    grid->addWidget(m_spacingSlider, row, 1);
    grid->addWidget(right, row++, 2);
    spacingHeading->setBuddy(m_spacingSlider);

    QLabel* positionHeading = heading(QString::fromUtf8("Posição do Texto"), 1465);
    std::vector<QRadioButton*> positions = {radio(QStringLiteral("Acima da Curva"), 1470, 0),
                                            radio(QStringLiteral("Na curva"), 1471, 1),
                                            radio(QStringLiteral("Abaixo da Curva"), 1472, 2)};
    ++row;
    m_otherSide = new QCheckBox(QStringLiteral("Texto no outro lado"), this);
    named(m_otherSide, 1000, m_otherSide->text());
    grid->addWidget(m_otherSide, row++, 0, 1, 3);
    auto* distanceLabel = new QLabel(QString::fromUtf8("Distância"), this);
    named(distanceLabel, 1467, distanceLabel->text());
    m_distance = new QLineEdit(this);
    named(m_distance, 1468, QString::fromUtf8("Distância"));
    distanceLabel->setBuddy(m_distance);
    m_unit = new QLabel(this);
    named(m_unit, 1469, QStringLiteral("Unidade"));
    grid->addWidget(distanceLabel, row, 0);
    grid->addWidget(m_distance, row, 1);
    grid->addWidget(m_unit, row++, 2);

    QLabel* justifyHeading = heading(QStringLiteral("Alinhamento do Texto"), 1478);
    std::vector<QRadioButton*> justify = {radio(QStringLiteral("Esquerda"), 1479, 0),
                                          radio(QStringLiteral("Centro"), 1022, 1),
                                          radio(QStringLiteral("Direita"), 1023, 2)};
    ++row;
    std::vector<QRadioButton*> align = {radio(QString::fromUtf8("Alinhar á Curva"), 1480, 0),
                                        radio(QStringLiteral("Manter Vertical"), 1482, 1)};
    ++row;
    // Each set of radios is exclusive within itself only.
    for (const auto& set : {std::vector<QRadioButton*>{keep, scale}, positions, justify, align}) {
        // Radios with the same parent exclude one another by default, so without these groups
        // choosing a position would clear the size choice.
        auto* buttons = new QButtonGroup(this);
        for (QRadioButton* r : set) {
            buttons->addButton(r);
            connect(r, &QRadioButton::clicked, this, [this] { UpdateControls(); });
        }
    }

    m_apply = new QPushButton(QStringLiteral("Aplicar"), this);
    named(m_apply, 1, QStringLiteral("Aplicar"));
    m_apply->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Fechar"), this);
    named(close, 2, QStringLiteral("Fechar"));
    grid->addWidget(m_apply, row, 0);
    grid->addWidget(close, row, 1);
    connect(m_apply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(close, &QPushButton::clicked, this, [this] {
        if (closeRequested)
            closeRequested();
    });
    // Connected after the ranges are set: setRange can move a slider's value, and UpdateControls
    // must not run while controls are still being made.
    connect(m_sizeSlider, &QSlider::valueChanged, this, [this] { UpdateControls(); });
    connect(m_spacingSlider, &QSlider::valueChanged, this, [this] { UpdateControls(); });

    m_selectionControls = {m_hint,          sizeHeading,     keep,           scale,  m_sizeSlider,    m_sizeValue,
                           m_sizeLabels[0], m_sizeLabels[1], spacingHeading, left,   m_spacingSlider, right,
                           m_otherSide,     distanceLabel,   m_distance,     m_unit, m_apply};
    m_selectionControls.push_back(positionHeading);
    m_selectionControls.push_back(justifyHeading);
    for (QRadioButton* r : positions)
        m_selectionControls.push_back(r);
    for (QRadioButton* r : justify)
        m_selectionControls.push_back(r);
    return true;
}

bool uiWrapTextDialog::OnInitDialog()
{
    const bool ok = utTaskPanelDlg::OnInitDialog();
    m_unit->setText(!m_doc || m_doc->InMM() ? QStringLiteral("mm") : QStringLiteral("polegadas"));
    // Has to come before UpdateControls, which reads the controls back into m_logic and would
    // replace its starting values with those of unfilled controls.
    DoDataExchange(false);
    utFitFormToParent(this);
    UpdateControls();
    return ok;
}

bool uiWrapTextDialog::DoDataExchange(bool saveAndValidate)
{
    // m_apply is created after the radios, sliders and edit used here, so once it is set they
    // exist too.
    if (!m_apply)
        return false;
    if (!saveAndValidate) {
        // Without the blockers the first slider to move would call UpdateControls, which would
        // read the half-filled controls back over m_logic.
        const QSignalBlocker blockSize(m_sizeSlider), blockSpacing(m_spacingSlider), blockDistance(m_distance);
        for (const auto& [id, r] : m_radios) {
            const QSignalBlocker block(r);
            bool on = false;
            switch (id) {
            case 1001:
                on = m_logic.keepSize;
                break;
            case 1002:
                on = !m_logic.keepSize;
                break;
            case 1470:
                on = m_logic.position == uiWrapTextLogic::kAbove;
                break;
            case 1471:
                on = m_logic.position == uiWrapTextLogic::kOn;
                break;
            case 1472:
                on = m_logic.position == uiWrapTextLogic::kBelow;
                break;
            case 1479:
                on = m_logic.justification == 0;
                break;
            // The numbers do not follow the order on screen: left is 0, centre 2 and right 1. The
            // reading branch below must use the same ones.
            case 1022:
                on = m_logic.justification == 2;
                break;
            case 1023:
                on = m_logic.justification == 1;
                break;
            case 1480:
                on = m_logic.align;
                break;
            case 1482:
                on = !m_logic.align;
                break;
            default:
                break;
            }
            // Qt ignores setChecked(false) on the checked radio of an exclusive group; it goes out
            // when another of its set gets true. The order of m_radios therefore does not matter,
            // as long as one radio of each set is on.
            r->setChecked(on);
        }
        m_sizeSlider->setValue(m_logic.sizePercent);
        m_spacingSlider->setValue(uiWrapTextLogic::SliderFromFactor(m_logic.spacingFactor));
        m_otherSide->setChecked(m_logic.otherSide);
        utSetWindowDouble(m_distance, m_logic.distance, !m_doc || m_doc->InMM(), 4);
        return true;
    }
    m_logic.keepSize = Radio(1001)->isChecked();
    KeepSize() = m_logic.keepSize;
    m_logic.sizePercent = m_sizeSlider->value();
    m_logic.spacingFactor = uiWrapTextLogic::FactorFromSlider(m_spacingSlider->value());
    // Above is what remains when neither of the other two is checked; in the same way
    // justification falls back to centre and align to true.
    m_logic.position = Radio(1471)->isChecked()   ? uiWrapTextLogic::kOn
                       : Radio(1472)->isChecked() ? uiWrapTextLogic::kBelow
                                                  : uiWrapTextLogic::kAbove;
    m_logic.otherSide = m_otherSide->isChecked();
    m_logic.justification = Radio(1479)->isChecked() ? 0 : Radio(1023)->isChecked() ? 1 : 2;
    m_logic.align = !Radio(1482)->isChecked();
    double distance = 0.0;
    // The limit applies to both signs: 2000000 is a finite number but lies beyond 1e6, so it is
    // refused just as -2000000 is.
    m_distanceValid = utScanDouble(QStringView(m_distance->text().trimmed()), distance) && std::isfinite(distance) &&
                      std::fabs(distance) <= kLargestDistance;
    // With an invalid distance the former one stays in m_logic, while the other settings have
    // already been taken over. The false result tells Apply to stop.
    if (m_distanceValid)
        m_logic.distance = distance;
    return m_distanceValid;
}

bool uiWrapTextDialog::UpdateControls()
{
    if (!m_apply)
        return false;
    // The result is dropped on purpose: a distance that is still half typed should not bring up a
    // message when a radio or slider is used. Apply is where it is reported.
    DoDataExchange(true);
    // Null is passed for both results because only the answer is wanted here, whether the
    // selection holds a usable text and curve.
    const bool ready =
        m_doc && m_doc->GetSelection() && uiWrapTextLogic::GetTextAndCurve(*m_doc->GetSelection(), nullptr, nullptr);
    for (QWidget* w : m_selectionControls)
        w->setEnabled(ready);
    // Must follow the loop above, which enables these four as well. They matter only when the text
    // is scaled to fill the curve, so keeping the size turns them off again.
    for (QWidget* w : {static_cast<QWidget*>(m_sizeSlider), static_cast<QWidget*>(m_sizeValue),
                       static_cast<QWidget*>(m_sizeLabels[0]), static_cast<QWidget*>(m_sizeLabels[1])})
        w->setEnabled(ready && !m_logic.keepSize);
    const QString percent = QString::asprintf("%d%%", m_logic.sizePercent);
    m_sizeValue->setText(percent);
    // The accessible name stays fixed, and the changing percentage goes into the description.
    m_sizeValue->setAccessibleDescription(percent);
    return true;
}

// Sets the factor and the slider together without a valueChanged signal. The next
// DoDataExchange(true) takes the factor from the slider's whole step again.
void uiWrapTextDialog::ShowSpacing(double factor)
{
    m_logic.spacingFactor = factor;
    const QSignalBlocker block(m_spacingSlider);
    m_spacingSlider->setValue(uiWrapTextLogic::SliderFromFactor(factor));
}

void uiWrapTextDialog::SelectionChanged()
{
    // m_busy is set while Apply changes the text, so notices caused by its own work do not count
    // as a new selection. Before the controls exist there is nothing to update.
    if (m_busy || !m_apply)
        return;
    // Forgetting the last run makes the next Apply a new step: an earlier result is not undone
    // once the selection has changed.
    utUuidCreateNil(&m_lastRun);
    ShowSpacing(1.0);
    UpdateControls();
}

bool uiWrapTextDialog::Apply()
{
    if (!DoDataExchange(true)) {
        utMessageBox(QString::fromUtf8("<h2><font color='maroon'>Distância inválida ...</font></h2><br><hr><br>\n"
                                       "A distância tem que ser um número entre -1000000 e 1000000."),
                     MB_OK | MB_USERICON);
        return false;
    }
    if (!m_doc || !m_doc->GetSelection())
        return false;
    // Right after a run, that run is undone first; its undo's selection notice would reset the spacing.
    UUID newest{};
    // The run is undone only while it is still the newest undo state; if anything was recorded
    // since, undoLast would take back that other step. With a run at spacing 1.5 followed by one
    // at 2.0, the second starts from the text as it was before the first.
    if (!utUuidIsNil(&m_lastRun) && lastUndoStateId && undoLast && lastUndoStateId(&newest) &&
        utUuidEqual(&newest, &m_lastRun)) {
        // Read before undoLast, because SelectionChanged sets the spacing to 1.0 when the undo
        // reports a change; m_busy is not set at this point.
        const double factor = m_logic.spacingFactor;
        undoLast();
        utUuidCreateNil(&m_lastRun);
        ShowSpacing(factor);
    }
    // Looked up after the undo, which may change the selection or its objects, so pointers fetched
    // earlier might no longer fit.
    txtBlock* text = nullptr;
    vcCadContour* curve = nullptr;
    if (!uiWrapTextLogic::GetTextAndCurve(*m_doc->GetSelection(), &text, &curve))
        return false;
    // Tested before any undo state is added, so a refused text leaves no empty batch behind.
    if (m_logic.IsTooLong(*text, *curve)) {
        utMessageBoxId(kTooLongString, 128);
        return false;
    }
    {
        m_busy = true;
        // The states with true and false bracket the batch, so that one undo takes back the whole
        // run. Between them the order matters: the delete state belongs to the text before
        // ApplyToBlock changes it, the create state to the text afterwards.
        m_doc->AddUndoState(new umBatchUndoRedoState(kUndoString, true));
        m_doc->AddUndoState(new umVectorDeleteState(kUndoString, text));
        m_logic.ApplyToBlock(*text, *curve);
        m_doc->AddUndoState(new umVectorCreateState(kUndoString, text));
        m_doc->AddUndoState(new umBatchUndoRedoState(kUndoString, false));
        m_busy = false;
    }
    // The text has a new shape, so its bounds are dropped before the view is asked to redraw.
    text->InvalidateBounds();
    if (m_doc->GetView())
        m_doc->GetView()->Invalidate();
    // Asked once the batch is closed, so the id is that of the finished run. If none can be had,
    // m_lastRun becomes nil and the next Apply undoes nothing.
    if (lastUndoStateId && !lastUndoStateId(&m_lastRun))
        utUuidCreateNil(&m_lastRun);
    return true;
}
