/*
 * Turns typed coordinates, or button presses, into points of the document's current polyline tool
 * and shows the cursor's place relative to the last point. Focusing an edit picks one of three
 * entry modes, and only the pair of that mode is read or filled. Typing goes through ReadMembers
 * into m_logic and then to UpdateControls, which sets the buttons and read-outs; OnAdd asks
 * m_logic for the next point and hands it to the tool. The tool is looked up afresh for each
 * action, since the user may have changed to another. m_updating is raised while code writes the
 * edits, so that their change signals aren't taken for typing.
 */
#include "forms/ui/uiPolylineForm.h"

#include "forms/fmPolylineBuilder.h"
#include "util/ui/utWindowHelpers.h"
#include "view2d/vcCadPolylineTool.h"
#include "view2d/vcViewDocument.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The edit pairs of the modes 1 to 3, and the read-outs.
constexpr int kModeEdits[3][2] = {{1513, 1514}, {1005, 1204}, {1515, 1516}};
// The order is X, Y, angle, length, dx, dy, and must match the labels in CreateControls and the
// texts in UpdateControls.
constexpr int kReadouts[6] = {1522, 1523, 1524, 1525, 1528, 1529};

} // namespace

uiPolylineForm::uiPolylineForm(vcViewDocument* doc) : uiDrawingFormBase(doc, QStringLiteral("vcDrawPolylineTool"), false)
{
}

uiPolylineForm::~uiPolylineForm()
{
    // The class is named because a virtual call in a destructor goes no further than this class;
    // by the time the base destructor runs, this override can no longer be reached.
    uiPolylineForm::ReleaseDocument();
}

void uiPolylineForm::ReleaseDocument()
{
    // Closing the form keeps what was drawn.
    vcDrawPolylineTool* tool = m_doc ? FindTool() : nullptr;
    // The polyline is finished before the base class releases the document, as both the tool and
    // the view are reached through m_doc.
    if (tool && tool->Builder().HasTwoPoints())
        tool->FinishPolyline(m_doc->GetView(), false);
    uiDrawingFormBase::ReleaseDocument();
}

bool uiPolylineForm::CreateControls(unsigned)
{
    AddHeading(QString::fromUtf8("Próximo Ponto"), 1518);
    AddEdit(1513, QStringLiteral("X"), 0, 0);
    AddEdit(1514, QStringLiteral("Y"), 0, 0);
    AddEdit(1005, QString::fromUtf8("Ângulo"), 0, 0);
    AddEdit(1204, QStringLiteral("L"), 0, 0);
    AddEdit(1515, QStringLiteral("dx"), 0, 0);
    AddEdit(1516, QStringLiteral("dy"), 0, 0);
    for (const auto& pair : kModeEdits)
        for (int id : pair) {
            Edit(id)->installEventFilter(this);
            connect(Edit(id), &QLineEdit::textChanged, this, [this] {
                // Skips changes made by the form itself; without this, filling one edit would read
                // the pair back halfway through the writing.
                if (m_updating)
                    return;
                ++m_updating;
                ReadMembers();
                UpdateControls();
                --m_updating;
            });
        }
    QGridLayout* g = qobject_cast<QGridLayout*>(layout());
    const int row = g->rowCount();
    const struct
    {
        int id;
        const char* text;
    } buttons[3] = {{1134, "Adicionar"}, {1136, "Desfazer"}, {1135, "Terminar"}};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(buttons[i].text), this);
        SetControlId(b, buttons[i].id);
        g->addWidget(b, row, i);
    }
    Button(1134)->setDefault(true);
    connect(Button(1134), &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(Button(1136), &QPushButton::clicked, this, [this] { OnUndo(); });
    connect(Button(1135), &QPushButton::clicked, this, [this] { OnFinish(); });
    AddHeading(QString::fromUtf8("Posição do Cursor"), 1519);
    const char* names[6] = {"X", "Y", "Ângulo", "L", "dx", "dy"};
    for (int i = 0; i < 6; ++i) {
        const int r = g->rowCount();
        g->addWidget(new QLabel(QString::fromUtf8(names[i]), this), r, 0);
        auto* value = new QLabel(this);
        SetControlId(value, kReadouts[i]);
        g->addWidget(value, r, 1);
    }
    auto* close = new QPushButton(QStringLiteral("Fechar"), this);
    SetControlId(close, 2);
    connect(close, &QPushButton::clicked, this, [this] { Close(); });
    g->addWidget(close, g->rowCount(), 1);
    return true;
}

bool uiPolylineForm::OnInitDialog()
{
    const bool ok = uiDrawingFormBase::OnInitDialog();
    ++m_updating;
    // With no mode chosen, WriteMembers empties all six edits; the raised m_updating keeps these
    // clears from being read as input.
    m_logic.mode = uiPolylineFormLogic::kNone;
    WriteMembers();
    UpdateControls();
    --m_updating;
    return ok;
}

// The pair at index m stands for mode m + 1, so focusing the angle edit, in pair 1, enters mode 2.
// The event still goes to the base class, so the edit gets its focus as usual.
bool uiPolylineForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        for (int m = 0; m < 3; ++m)
            for (int id : kModeEdits[m])
                if (watched == Edit(id))
                    EnterMode(m + 1);
    return uiDrawingFormBase::eventFilter(watched, event);
}

// Null whenever there is no document or another tool is current, so each caller has to test the
// result.
vcDrawPolylineTool* uiPolylineForm::FindTool() const
{
    if (!m_doc || !m_doc->IsCurrentTool(QStringLiteral("vcDrawPolylineTool")) || !m_doc->GetToolManager())
        return nullptr;
    return dynamic_cast<vcDrawPolylineTool*>(m_doc->GetToolManager()->GetCurrentTool());
}

gePoint2 uiPolylineForm::LastPoint() const
{
    vcDrawPolylineTool* tool = FindTool();
    return tool ? tool->Builder().GetEndPoint() : gePoint2();
}

// Takes the tool's feedback off the view, then fills the chosen pair from m_logic and empties the
// other two. Values typed earlier in another mode stay in m_logic and come back when that mode is
// entered again.
void uiPolylineForm::EnterMode(int mode)
{
    if (vcDrawPolylineTool* tool = FindTool())
        tool->EraseFeedback(m_doc->GetView());
    m_logic.mode = mode;
    ++m_updating;
    WriteMembers();
    --m_updating;
    UpdateControls();
}

void uiPolylineForm::ReadMembers()
{
    switch (m_logic.mode) {
    case uiPolylineFormLogic::kAbsolute:
        m_logic.x = ReadLength(1513);
        m_logic.y = ReadLength(1514);
        break;
    case uiPolylineFormLogic::kPolar:
        m_logic.angle = ReadLength(1005);
        m_logic.length = ReadLength(1204);
        break;
    case uiPolylineFormLogic::kRelative:
        m_logic.dx = ReadLength(1515);
        m_logic.dy = ReadLength(1516);
        break;
    default:
        break;
    }
}

void uiPolylineForm::WriteMembers()
{
    const double values[3][2] = {{m_logic.x, m_logic.y}, {m_logic.angle, m_logic.length}, {m_logic.dx, m_logic.dy}};
    for (int m = 0; m < 3; ++m)
        for (int k = 0; k < 2; ++k) {
            QLineEdit* e = Edit(kModeEdits[m][k]);
            if (!e)
                continue;
            if (m_logic.mode != m + 1)
                e->clear();
            else if (e->text().isEmpty() || utGetWindowDouble(e) != values[m][k])
                WriteLength(kModeEdits[m][k], values[m][k]); // typing is left alone
        }
}

bool uiPolylineForm::UpdateControls()
{
    // Without the Add button the controls have not been built yet, and there is nothing to update.
    if (!Button(1134))
        return true;
    vcDrawPolylineTool* tool = FindTool();
    const gePoint2 last = LastPoint();
    if (!tool) {
        for (const auto& pair : kModeEdits)
            for (int id : pair) {
                Edit(id)->setEnabled(false);
                Edit(id)->clear();
            }
        for (int id : kReadouts)
            qobject_cast<QLabel*>(GetDlgItem(id))->clear();
        Button(1134)->setEnabled(false);
        Button(1135)->setEnabled(false);
        return true;
    }
    for (int id : kModeEdits[0])
        Edit(id)->setEnabled(true);
    // X and Y need no earlier point and are open whenever the tool is current. The other two pairs
    // are measured from the last point, so they depend on it.
    for (int m = 1; m < 3; ++m)
        for (int id : kModeEdits[m])
            Edit(id)->setEnabled(uiPolylineFormLogic::RelativeEditsEnabled(last));
    Button(1134)->setEnabled(m_logic.CanAdd(last));
    Button(1135)->setEnabled(uiPolylineFormLogic::CanFinish(tool->Builder()));
    Button(1136)->setEnabled(uiPolylineFormLogic::CanUndo(tool->Builder()));
    const uiPolylineFormLogic::Readouts r = m_logic.GetReadouts(last);
    const QString texts[6] = {r.x, r.y, r.angle, r.length, r.dx, r.dy};
    for (int i = 0; i < 6; ++i)
        qobject_cast<QLabel*>(GetDlgItem(kReadouts[i]))->setText(texts[i]);
    return true;
}

// The cursor's place is stored first, because UpdateControls works out the read-outs from it and
// the last point.
void uiPolylineForm::SetCursorPosition(const gePoint2& p, fmPolylineBuilder*)
{
    m_logic.cursor = p;
    UpdateControls();
}

void uiPolylineForm::OnAdd()
{
    vcDrawPolylineTool* tool = FindTool();
    if (tool)
        tool->EraseFeedback(m_doc->GetView());
    // The edits are read once more so that the point is built from what they show now. If
    // NextPoint returns false, nothing is added.
    ReadMembers();
    if (!tool)
        return;
    gePoint2 p;
    if (m_logic.NextPoint(LastPoint(), &p))
        tool->AddPoint(m_doc->GetView(), p);
    UpdateControls();
}

void uiPolylineForm::OnFinish()
{
    vcDrawPolylineTool* tool = FindTool();
    // The condition is tested again here, since OnFinish is public and can be called without the
    // button's enabled state.
    if (tool && uiPolylineFormLogic::CanFinish(tool->Builder()))
        tool->FinishPolyline(m_doc->GetView(), false);
    UpdateControls();
}

void uiPolylineForm::OnUndo()
{
    vcDrawPolylineTool* tool = FindTool();
    if (tool && uiPolylineFormLogic::CanUndo(tool->Builder()))
        tool->UndoLastPoint(m_doc->GetView());
    UpdateControls();
}
