/*
 * Joins the open vectors of the selection whose ends lie within a tolerance, and previews the
 * outcome before the user commits to it. Analyse runs when the form opens, when the tolerance text
 * or the selection changes, and after a join: it rejoins the contours as a trial, shows the counts
 * before and after, and enables the button if something would change. Join repeats the work, this
 * time collecting ids, and replaces the source vectors in the document. Both start from
 * ReadTolerance, and m_busy keeps the form's own selection changes from starting another analysis.
 */
#include "forms/ui/JoinForm.h"

#include "drawing/txtBlock.h"
#include "drawing/umBatchUndoRedoState.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcSelectionList.h"
#include "drawing/veEntityGroup.h"
#include "forms/ui/CFontCtrl.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourRejoiner.h"
#include "util/ui/utFormFit.h"
#include "util/ui/utWindowHelpers.h"
#include "util/utNumberScan.h"
#include "util/utProfile.h"
#include "util/utUuid.h"
#include "util/utWorkingFlag.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcViewDocument.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <memory>

namespace {

const QString kSection = QStringLiteral("JoinVectors");
const QString kKey = QStringLiteral("ToleranceInMM");
constexpr double kMMToInch = 0.03937007874;
constexpr double kInchToMM = 25.4;
// A tolerance beyond this is not a tolerance.
constexpr double kLargestTolerance = 1e9;

// Without a document the form works in millimetres.
bool InMM(const vcViewDocument* doc)
{
    return !doc || doc->InMM();
}

// A read-out shows the number; assistive tools read it as the description of the read-out's fixed name.
void Show(QLabel* readout, const QString& text)
{
    readout->setText(text);
    readout->setAccessibleDescription(text);
}

void Show(QLabel* readout, int count)
{
    Show(readout, QString::asprintf("%d", count));
}

} // namespace

JoinForm::JoinForm(vcViewDocument* doc) : m_doc(doc)
{
    SetFullPanel(true);
    if (m_doc) {
        m_doc->ActivateSelectTool(0, false);
        // From here on selection changes reach SelectionChanged, until Release detaches the form.
        Attach(m_doc->GetSelection());
    }
}

JoinForm::~JoinForm()
{
    Release();
}

// Runs when the form is taken out of its panel and again from the destructor, so it must bear
// being called twice. Afterwards m_doc is null, which the other methods test.
void JoinForm::Release()
{
    Detach();
    m_doc = nullptr;
}

void JoinForm::OnTaskPanelItemSet()
{
    // A missing item means removal only if the form had one before; m_hosted remembers that, so a
    // notice that comes before the form is placed does not release the job.
    utTaskPanelDlg::OnTaskPanelItemSet();
    // Taken out of the tool box: the form lets go of the job at once (it is deleted later, when the job may be
    // gone).
    if (GetTaskPanelItem())
        m_hosted = true;
    else if (m_hosted)
        Release();
}

bool JoinForm::CreateControls(unsigned)
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    auto bold = [&](const QString& text, int id) {
        auto* label = new CBoldCtrl<QLabel>(text, this);
        SetControlId(label, id);
        return label;
    };
    auto heading = [&](const QString& text, int id) { grid->addWidget(bold(text, id), row++, 0, 1, 3); };
    auto readout = [&](const QString& text, int id, const QString& accessible) {
        auto* name = new QLabel(text, this);
        auto* value = new QLabel(this);
        SetControlId(value, id);
        value->setAccessibleName(accessible);
        name->setBuddy(value);
        // Name and value share a row, so the row number moves on only with the second widget.
        grid->addWidget(name, row, 0);
        grid->addWidget(value, row++, 1);
        return value;
    };
    heading(QStringLiteral("Vectores seleccionados:"), 1126);
    m_readouts[0] = readout(QStringLiteral("Fechados:"), 1129, QStringLiteral("Fechados"));
    m_readouts[1] = readout(QStringLiteral("Abertos:"), 1124, QStringLiteral("Abertos"));
    QLabel* toleranceLabel = bold(QString::fromUtf8("Tolerância:"), 1128);
    grid->addWidget(toleranceLabel, row, 0);
    m_edit = new QLineEdit(this);
    SetControlId(m_edit, 1014);
    m_edit->setAccessibleName(QString::fromUtf8("Tolerância"));
    toleranceLabel->setBuddy(m_edit);
    grid->addWidget(m_edit, row, 1);
    m_unit = new QLabel(this);
    SetControlId(m_unit, 1069);
    m_unit->setAccessibleName(QStringLiteral("Unidade"));
    grid->addWidget(m_unit, row++, 2);
    heading(QString::fromUtf8("Vectores depois da união:"), 1127);
    m_readouts[2] = readout(QStringLiteral("Fechados:"), 1125, QString::fromUtf8("Fechados depois da união"));
    m_readouts[3] = readout(QStringLiteral("Abertos:"), 1130, QString::fromUtf8("Abertos depois da união"));
    m_join = new QPushButton(QStringLiteral("Unir"), this);
    SetControlId(m_join, 1);
    m_join->setDefault(true);
    m_join->setAccessibleName(QStringLiteral("Unir"));
    auto* close = new QPushButton(QStringLiteral("Fechar"), this);
    SetControlId(close, 2);
    close->setAccessibleName(QStringLiteral("Fechar"));
    grid->addWidget(m_join, row, 0);
    grid->addWidget(close, row, 1);
    connect(m_join, &QPushButton::clicked, this, [this] { Join(); });
    // The form does not close itself; whoever hosts it sets closeRequested, and without one the
    // button does nothing.
    connect(close, &QPushButton::clicked, this, [this] {
        if (closeRequested)
            closeRequested();
    });
    // Every keystroke in the tolerance field refreshes the preview.
    connect(m_edit, &QLineEdit::textChanged, this, [this] { Analyse(); });
    return true;
}

bool JoinForm::OnInitDialog()
{
    const bool ok = utTaskPanelDlg::OnInitDialog();
    // The stored tolerance is in millimetres whatever the job's unit. An inch job converts it
    // here, so 0.254 becomes about 0.01, and Join converts it back when saving.
    double stored = utGetProfileDouble(kSection, kKey, m_tolerance);
    if (!std::isfinite(stored))
        stored = kDefaultToleranceMM;
    m_tolerance = InMM(m_doc) ? stored : stored * kMMToInch;
    DoDataExchange(false);
    m_unit->setText(InMM(m_doc) ? QStringLiteral("mm") : QStringLiteral("polegadas"));
    utFitFormToParent(this);
    // Needed as a direct call, because DoDataExchange blocks the signals of the field while
    // filling it.
    Analyse();
    return ok;
}

bool JoinForm::DoDataExchange(bool saveAndValidate)
{
    if (!m_edit)
        return false;
    if (!saveAndValidate) {
        // Without the blocker, writing the text would fire textChanged and start an analysis in
        // the middle of the exchange.
        const QSignalBlocker block(m_edit);
        utSetWindowDouble(m_edit, m_tolerance, InMM(m_doc), 6);
        return true;
    }
    double value = 0.0;
    // Unreadable, infinite or oversized input sets the tolerance to 0, so no earlier value lingers
    // behind a bad text. A negative number passes here and is turned away by ReadTolerance.
    if (!utScanDouble(QStringView(m_edit->text().trimmed()), value) || !std::isfinite(value) ||
        value > kLargestTolerance) {
        m_tolerance = 0.0;
        return false;
    }
    m_tolerance = value;
    return true;
}

bool JoinForm::ReadTolerance()
{
    // A tolerance has to be above 0. On failure the read-outs are blanked and the button disabled,
    // so callers only need to return.
    if (!DoDataExchange(true) || !(m_tolerance > 0.0)) {
        EmptyReadouts();
        return false;
    }
    return true;
}

void JoinForm::EmptyReadouts()
{
    // The null tests let this run before the controls have been created.
    for (QLabel* label : m_readouts)
        if (label)
            Show(label, QString());
    if (m_join)
        m_join->setEnabled(false);
}

void JoinForm::SelectionChanged()
{
    if (!m_busy)
        Analyse();
}

void JoinForm::Analyse()
{
    if (!ReadTolerance())
        return;
    vcSelectionList* selection = m_doc ? m_doc->GetSelection() : nullptr;
    if (!selection) {
        EmptyReadouts();
        return;
    }
    {
        // The form's own deselections are not news to it.
        m_busy = true;
        // Groups and text blocks are taken out of the user's selection itself, not just left out
        // of the count. m_busy is set around this because each removal may call SelectionChanged,
        // which would enter Analyse again.
        const int removed =
            selection->RemoveKindOf(vcCadObjectGroup::ThisClass()) + selection->RemoveKindOf(txtBlock::ThisClass());
        m_busy = false;
        if (removed > 0 && m_doc->GetView())
            m_doc->GetView()->Invalidate();
    }
    // Contours are fetched only if at least one selected object is not a bitmap; otherwise the
    // read-outs are emptied.
    bool anyVector = false;
    for (POSITION pos = selection->GetHeadPosition(); pos && !anyVector;)
        anyVector = !vcCadObjectList::GetNext(pos)->IsBitmap();
    std::unique_ptr<vdContourGroup> contours(anyVector ? m_doc->GetSelectedContours(nullptr) : nullptr);
    if (!contours || contours->IsEmpty()) {
        EmptyReadouts();
        return;
    }
    int closed = 0;
    int open = 0;
    vdContourRejoiner rejoiner;
    for (POSITION pos = contours->GetHeadPosition(); pos;) {
        // The position is kept before GetNext moves on, so removing the contour does not disturb
        // the walk. Open contours go over to the rejoiner and the closed ones stay behind, as they
        // have nothing to join.
        const POSITION at = pos;
        vdContour* contour = vdContourGroup::GetNext(pos);
        if (contour->IsClosed()) {
            ++closed;
        } else {
            ++open;
            rejoiner.AddContour(contours->RemoveAt(at));
        }
    }
    Show(m_readouts[0], closed);
    Show(m_readouts[1], open);
    // With no open vectors the result equals the start, so the trial is skipped and the button
    // stays disabled.
    if (open == 0) {
        Show(m_readouts[2], closed);
        Show(m_readouts[3], 0);
        m_join->setEnabled(false);
        return;
    }
    // A trial on the gathered contours: no ids are collected and the document is not changed.
    rejoiner.Rejoin(m_tolerance, true, nullptr, false);
    const int joinedClosed = rejoiner.GetNumberOfClosedContours();
    const int joinedOpen = rejoiner.GetNumberOfOpenContours();
    Show(m_readouts[2], joinedClosed + closed);
    Show(m_readouts[3], joinedOpen);
    // Joining is worthwhile if a contour closes or fewer stay open. Two lines that meet at one end
    // go from 2 open to 1, and a single line whose ends meet goes from 1 open to 1 closed; three
    // lines too far apart stay at 3 and leave the button disabled.
    m_join->setEnabled(joinedClosed > 0 || joinedOpen < open);
}

void JoinForm::Join()
{
    if (!ReadTolerance())
        return;
    vcSelectionList* selection = m_doc ? m_doc->GetSelection() : nullptr;
    std::unique_ptr<vdContourGroup> contours(selection && !selection->IsEmpty() ? m_doc->GetSelectedContours(nullptr)
                                                                                : nullptr);
    if (!contours || contours->IsEmpty()) {
        EmptyReadouts();
        return;
    }
    {
        // The deselecting, deleting and adding below all touch the selection; the flag holds off
        // Analyse until the block ends and the explicit call follows.
        utWorkingFlag working(&m_busy);
        vdContourRejoiner rejoiner;
        for (POSITION pos = contours->GetHeadPosition(); pos;) {
            const POSITION at = pos;
            if (!vdContourGroup::GetNext(pos)->IsClosed())
                rejoiner.AddContour(contours->RemoveAt(at));
        }
        veEntityGroup ids;
        // Unlike the trial in Analyse, this run gets an id group, which decides what is deleted
        // from the drawing.
        rejoiner.Rejoin(m_tolerance, true, &ids, false);
        vdContourGroup* joined = rejoiner.DetachAllContours();
        if (joined)
            for (POSITION pos = joined->GetHeadPosition(); pos;) {
                // A contour that still carries an id comes from a vector in the drawing. It is
                // added again below with the rest, so its source must go too, or the vector would
                // be there twice.
                const UUID& id = vdContourGroup::GetNext(pos)->GetUUID();
                if (!utUuidIsNil(&id))
                    ids.AddId(id);
            }
        // Cleared first so that the deletion takes the vectors named in ids and not the rest of
        // the user's selection, such as its closed vectors.
        m_doc->ClearSelection();
        // Deletion and addition share one batch, so a single undo brings the source vectors back
        // and removes the joined ones.
        m_doc->AddUndoState(new umBatchUndoRedoState(kUndoString, true));
        if (ids.GetCount() > 0) {
            m_doc->SelectEntityGroup(&ids);
            geBox2 deleted;
            m_doc->DeleteSelection(deleted);
        }
        if (joined)
            m_doc->AddContours(joined, false, true, kUndoString, false, nullptr, -1);
        m_doc->AddUndoState(new umBatchUndoRedoState(kUndoString, false));
    }
    contours.reset();
    if (m_doc->GetView())
        m_doc->GetView()->Invalidate();
    // Must come after the block, once m_busy is released, to show the counts for the selection as
    // the join left it.
    Analyse();
    // Saved in millimetres to match OnInitDialog: 0.01 inch is written as 0.254.
    utWriteProfileDouble(kSection, kKey, InMM(m_doc) ? m_tolerance : m_tolerance * kInchToMM);
}
