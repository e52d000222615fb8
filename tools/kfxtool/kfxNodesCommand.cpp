// kfxtool nodes FIXTURE [--inch] [--pick D] STEP...: node editing of the first contour of a fixture.
//
// The fixture's contours become contour objects of the layer "Camada 1" of a document with a layer manager,
// a selection and an undo list; the first object is selected and the node-editing tool edits it through its
// own mouse and key handling in a view without a window (pick distance D world units, default 0.4; snapping
// off). Every step is one argument:
//   "select I [shift]"          press and release on handle I without moving
//   "box X0 Y0 X1 Y1 [shift]"   a handle marquee from (X0, Y0) to (X1, Y1)
//   "drag I DX DY [alt]"        press on handle I, move and release at its position + (DX, DY)
//   "nudge DX DY"               the arrow keys' move of the selected handles by that vector
//   "key K [I | X Y] [ctrl]"    key K (a letter, or esc) with the cursor nowhere, on handle I, or at (X, Y)
//   "props I X Y"               the node properties of handle I (its menu) confirmed with (X, Y)
//   "undo"                      the document's undo
// Prints {"steps":[{"changed":b,"undo":[[kind,textId],...]}],"handles":[{"type":t,"pos":[x,y],"span":i,
// "selected":b,"smooth":b}],"current":i|null,"objects":FIXTURE,"selected":[object indexes]}.

#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/umVectorDeleteState.h"
#include "drawing/umVectorModifyState.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcContourHandle.h"
#include "geometry/vdContourFixture.h"
#include "tools/kfxtool/kfxCommands.h"
#include "view2d/vcHandleEditTool.h"
#include "view2d/vcStandInDocument.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <optional>

namespace {

// Declared ahead because the two depend on each other: s_nodes takes the function's address, and
// the function passes s_nodes to kfxUsageError.
int RunNodes(const QStringList& args);
const kfxCommand s_nodes("nodes",
                         "nodes FIXTURE [--inch] [--pick D] STEP... (\"select I [shift]\" | \"box X0 Y0 X1 Y1 "
                         "[shift]\" | \"drag I DX DY [alt]\" | \"nudge DX DY\" | \"key K [I | X Y] [ctrl]\" | "
                         "\"props I X Y\" | \"undo\")",
                         RunNodes);

// The states a step records, in order.
class RecordingDocument : public vcStandInDocument
{
public:
    // Notes each state on its way into the document's undo list, then lets the base class do the
    // real work, so undo behaves as it does without the recording.
    bool AddUndoState(umUndoRedoState* state) override
    {
        // The state is read before it is passed on, so nothing here touches it once the base class
        // has it. A null state is passed on unrecorded.
        if (state)
            recorded.append(QJsonArray{KindOf(state), state->GetTextId()});
        return vcStandInDocument::AddUndoState(state);
    }
    // Holds [kind, text id] pairs for the current step only; RunNodes empties it before each step.
    QJsonArray recorded;

private:
    // Names a state for the output. A batch gives two different names, so the printed list shows
    // which states lie between its start and its end. Classes without a name of their own here
    // appear under their runtime class name.
    static QString KindOf(const umUndoRedoState* s)
    {
        if (const auto* batch = fwDynamicCast<umBatchUndoRedoState>(s))
            return batch->IsStart() ? QStringLiteral("batch-start") : QStringLiteral("batch-end");
        if (fwDynamicCast<umVectorCreateState>(s))
            return QStringLiteral("create");
        if (fwDynamicCast<umVectorDeleteState>(s))
            return QStringLiteral("delete");
        if (fwDynamicCast<umVectorModifyState>(s))
            return QStringLiteral("modify");
        return QString::fromLatin1(s->GetRuntimeClass()->m_name);
    }
};

// One parsed step. The numbers stand in the order given, and their meaning depends on the verb:
// for "drag 2 5 0" they are handle 2 and the vector (5, 0).
struct Step
{
    QString verb;
    std::vector<double> numbers;
    // A single capital letter or "ESC"; empty for verbs other than "key".
    QString key;
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

bool Number(const QString& text, double& v)
{
    bool ok = false;
    v = text.toDouble(&ok);
    return ok && std::isfinite(v);
}

// The step of one argument, or nothing for a malformed one.
std::optional<Step> ParseStep(const QString& text)
{
    // Empty parts are skipped, so repeated or leading blanks do no harm.
    QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    Step step;
    step.verb = words.takeFirst();
    // The key's name is taken off before the general loop, which would refuse a letter as neither
    // a modifier nor a number. Case does not matter: "key s" and "key S" are the same.
    if (step.verb == QLatin1String("key")) {
        if (words.isEmpty())
            return std::nullopt;
        step.key = words.takeFirst().toUpper();
        const bool letter = step.key.size() == 1 && step.key[0] >= QLatin1Char('A') && step.key[0] <= QLatin1Char('Z');
        if (!letter && step.key != QLatin1String("ESC"))
            return std::nullopt;
    }
    // Modifiers may stand anywhere among the numbers: "drag alt 2 5 0" reads the same as "drag 2 5
    // 0 alt".
    for (const QString& w : words) {
        double v = 0.0;
        if (w == QLatin1String("shift"))
            step.shift = true;
        else if (w == QLatin1String("alt"))
            step.alt = true;
        else if (w == QLatin1String("ctrl"))
            step.ctrl = true;
        else if (Number(w, v))
            step.numbers.push_back(v);
        else
            return std::nullopt;
    }
    const size_t n = step.numbers.size();
    const QString& v = step.verb;
    // Each verb fixes its count of numbers and its permitted modifiers, and an unknown verb
    // matches no line. RunNodes relies on this when it indexes the numbers without testing their
    // count. For "key", 0, 1 or 2 numbers mean no cursor, a handle or a point.
    const bool shape = (v == QLatin1String("select") && n == 1 && !step.alt && !step.ctrl) ||
                       (v == QLatin1String("box") && n == 4 && !step.alt && !step.ctrl) ||
                       (v == QLatin1String("drag") && n == 3 && !step.shift && !step.ctrl) ||
                       (v == QLatin1String("nudge") && n == 2 && !step.shift && !step.alt && !step.ctrl) ||
                       (v == QLatin1String("key") && n <= 2 && !step.shift && !step.alt) ||
                       (v == QLatin1String("props") && n == 3 && !step.shift && !step.alt && !step.ctrl) ||
                       (v == QLatin1String("undo") && n == 0 && !step.shift && !step.alt && !step.ctrl);
    if (!shape)
        return std::nullopt;
    return step;
}

// Writes the layer's contours as fixture text. It serves both as the final "objects" value and as
// the snapshot by which a step is found to have changed something. Objects that are not contours,
// or have none, are left out.
QString LayerText(vcCadLayer* layer)
{
    std::vector<const vdContour*> contours;
    for (POSITION pos = layer->GetObjects().GetHeadPosition(); pos;)
        if (auto* c = fwDynamicCast<vcCadContour>(vcCadObjectList::GetNext(pos)))
            if (c->GetContour())
                contours.push_back(c->GetContour());
    return QString::fromStdString(vdContourFixture::Write(contours));
}

// Parses all steps first, then builds document, view and tool, plays the steps through the tool's
// own event handlers and prints the end state. A step that fails ends the command with an error,
// and the results of the steps before it are not printed.
int RunNodes(const QStringList& args)
{
    if (args.isEmpty())
        return kfxUsageError(s_nodes);
    bool inch = false;
    double pick = 0.4;
    std::vector<Step> steps;
    // Starts at 1 because the first argument is taken as the fixture, whatever it looks like.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--inch")) {
            inch = true;
        } else if (a == QLatin1String("--pick")) {
            if (i + 1 >= args.size() || !Number(args[i + 1], pick) || !(pick > 0.0) || pick > 1e6)
                return kfxFail(QStringLiteral("--pick needs a distance above 0 and at most 1e6"));
            ++i;
        } else if (std::optional<Step> step = ParseStep(a)) {
            steps.push_back(*step);
        } else {
            // Reached before the fixture is read, so one malformed step stops the command before
            // any editing.
            return kfxFail(QStringLiteral("unreadable step \"%1\"").arg(a));
        }
    }
    vdContourFixture::ContourList contours;
    try {
        contours = vdContourFixture::ReadFile(args[0]);
    } catch (const vdContourFixtureError& e) {
        return kfxFail(QStringLiteral("%1: %2").arg(args[0], QString::fromStdString(e.what())));
    }

    RecordingDocument doc;
    doc.SetInMM(!inch);
    vcCadViewFrame view;
    view.SetDocument(&doc);
    doc.SetView(&view);
    view.SetClientSize(64, 64);
    // The pick distance is reached by zooming: with a pick radius of 4 pixels and a distance of
    // 0.4, the scale becomes 10 pixels per unit, and 4 pixels cover 0.4 units again.
    view.Mapping().SetScale(view.GetPickRadius() / pick);
    view.MappingChanged();
    // Works the distance back from the scale in force after MappingChanged, because the view may
    // not keep the one requested. Picking with a distance other than the one asked for would make
    // results misleading. The tolerance is relative, so it suits small and large distances alike.
    if (std::abs(view.GetPickRadius() / view.GetScale() - pick) > 1e-9 * pick)
        return kfxFail(QStringLiteral("--pick %1 is outside the view's zoom range").arg(pick));

    vcCadLayer* layer = doc.GetLayerManager()->GetActiveLayer();
    // Each contour passes from the list to a new drawing object. The objects are added in fixture
    // order, which the indexes in "selected" follow.
    for (auto& c : contours)
        layer->AddObject(new vcCadContour(c.release()), true);
    vcSelectionList* sel = doc.GetSelection();
    // An empty fixture has no head to select; the command then carries on without a selection.
    if (!layer->GetObjects().IsEmpty())
        sel->Add(layer->GetObjects().GetHead(), true, false);
    vcCadToolManager* tools = doc.GetToolManager();
    tools->SetCurrentTool(QStringLiteral("vcHandleEditTool"), &view);
    // Checks that the manager really switched to the node-editing tool, as the steps call
    // functions specific to it.
    auto* tool = dynamic_cast<vcHandleEditTool*>(tools->GetCurrentTool());
    if (!tool)
        return kfxFail(QStringLiteral("the node-editing tool is missing"));
    tool->SetSnapping(false);

    auto pixelOf = [&](const gePoint2& p) { return view.WorldToScreen(p); };
    // Looks up the handle list afresh for every use, because edits can add, remove or renumber
    // handles; an index refers to the list as the previous steps left it. A fractional index such
    // as 1.5 is refused, since int(1.5) is 1 and differs from it.
    auto handleAt = [&](double index, gePoint2& p) {
        vcHandleList* handles = tool->GetHandles();
        const int i = int(index);
        if (!handles || index != double(i) || !handles->GetHandle(i))
            return false;
        p = handles->GetHandle(i)->GetPosition();
        return true;
    };
    // Press and move report the left button as held, the release does not, as Windows mouse
    // messages do. Each event carries the pixel and the world position of the same point, and the
    // two must agree.
    auto press = [&](const gePoint2& p, unsigned mods) { tool->OnLButtonDown(&view, kMkLButton | mods, pixelOf(p), p); };
    auto move = [&](const gePoint2& p, unsigned mods) { tool->OnMouseMove(&view, kMkLButton | mods, pixelOf(p), p); };
    auto release = [&](const gePoint2& p, unsigned mods) { tool->OnLButtonUp(&view, mods, pixelOf(p), p); };

    QJsonArray stepsOut;
    for (const Step& step : steps) {
        // Both the record and the snapshot are taken anew, so "undo" and "changed" describe this
        // step alone.
        doc.recorded = QJsonArray();
        const QString before = LayerText(layer);
        const unsigned mods = (step.shift ? kMkShift : 0u) | (step.alt ? kMkAlt : 0u) | (step.ctrl ? kMkControl : 0u);
        const std::vector<double>& n = step.numbers;
        gePoint2 at;
        if (step.verb == QLatin1String("select")) {
            if (!handleAt(n[0], at))
                return kfxFail(QStringLiteral("select: no handle %1").arg(n[0]));
            // No move comes in between, so this is a click and not a drag.
            press(at, mods);
            release(at, mods);
        } else if (step.verb == QLatin1String("box")) {
            const gePoint2 a(n[0], n[1]);
            const gePoint2 b(n[2], n[3]);
            press(a, mods);
            move(b, mods);
            release(b, mods);
        } else if (step.verb == QLatin1String("drag")) {
            if (!handleAt(n[0], at))
                return kfxFail(QStringLiteral("drag: no handle %1").arg(n[0]));
            // With handle 2 at (10, 20), "drag 2 5 0" moves to and releases at (15, 20).
            const gePoint2 to(at.x + n[1], at.y + n[2]);
            press(at, mods);
            move(to, mods);
            release(to, mods);
        } else if (step.verb == QLatin1String("nudge")) {
            tool->NudgeSelected(&view, geVector2(n[0], n[1]));
        } else if (step.verb == QLatin1String("key")) {
            gePoint2 cursor;
            // Stays invalid when the step gives no position, which stands for a cursor outside the
            // view.
            cursor.SetInvalid();
            if (n.size() == 1 && !handleAt(n[0], cursor))
                return kfxFail(QStringLiteral("key: no handle %1").arg(n[0]));
            if (n.size() == 2)
                cursor = gePoint2(n[0], n[1]);
            // Windows key codes of letters equal their capital character codes, so "S" gives 83.
            // This is why ParseStep converts the key to upper case.
            const unsigned key = step.key == QLatin1String("ESC") ? unsigned(kVkEscape) : unsigned(step.key[0].unicode());
            // An invalid point has no pixel, so (-1, -1) is passed instead of converting it.
            const QPoint pixel = cursor.IsInvalid() ? QPoint(-1, -1) : pixelOf(cursor);
            tool->OnKeyDown(&view, key, 1, mods, pixel, cursor);
        } else if (step.verb == QLatin1String("props")) {
            if (!handleAt(n[0], at))
                return kfxFail(QStringLiteral("props: no handle %1").arg(n[0]));
            const double x = n[1];
            const double y = n[2];
            // Takes the place of the properties dialog: fills in the step's coordinates and
            // returns true, as if the user had confirmed them.
            vcHandleEditTool::NodeDialogRunner() = [x, y](double& nx, double& ny) {
                nx = x;
                ny = y;
                return true;
            };
            // Takes the place of the context menu: picks the node properties command if the menu
            // offers it enabled. Otherwise it returns 0, no command, and the dialog runner has
            // nothing to do.
            vcSelectTool::MenuRunner() = [](const vcContextMenu& menu, QPoint) {
                const vcMenuItem* item = menu.Find(vcNodeEdit::kCmdNodeProperties);
                return item && item->enabled ? item->id : 0;
            };
            tool->OnRButtonDown(&view, kMkRButton, pixelOf(at), at);
            tool->OnRButtonUp(&view, 0, pixelOf(at), at);
            // Both runners are reached through static functions, so they would outlast this step.
            // They are cleared once the click has been handled.
            vcSelectTool::MenuRunner() = nullptr;
            vcHandleEditTool::NodeDialogRunner() = nullptr;
        } else if (step.verb == QLatin1String("undo")) {
            doc.UndoStep(true);
        }
        QJsonObject out;
        // Compares the written contours, so a step that only alters the handle selection reports
        // false, even when it recorded undo states.
        out.insert(QStringLiteral("changed"), LayerText(layer) != before);
        out.insert(QStringLiteral("undo"), doc.recorded);
        stepsOut.append(out);
    }

    QJsonArray handlesOut;
    // Without a handle list the output is an empty array, not an error.
    if (vcHandleList* handles = tool->GetHandles()) {
        for (int i = 0; i < handles->GetCount(); ++i) {
            const vcHandle* h = handles->GetHandle(i);
            // A handle that is not a contour handle is still listed, with type -1 and smooth
            // false.
            const auto* ch = fwDynamicCast<vcContourHandle>(h);
            QJsonObject o;
            o.insert(QStringLiteral("type"), ch ? ch->GetType() : -1);
            o.insert(QStringLiteral("pos"), QJsonArray{h->GetPosition().x, h->GetPosition().y});
            o.insert(QStringLiteral("span"), h->GetSpanIndex());
            o.insert(QStringLiteral("selected"), h->IsSelected());
            o.insert(QStringLiteral("smooth"), ch && ch->IsSmooth());
            handlesOut.append(o);
        }
    }
    QJsonArray selectedOut;
    int index = 0;
    // GetNext also advances pos, so it is called exactly once per pass; the index counts
    // unselected objects too.
    for (POSITION pos = layer->GetObjects().GetHeadPosition(); pos; ++index)
        if (vcCadObjectList::GetNext(pos)->IsSelected())
            selectedOut.append(index);
    QJsonObject result;
    result.insert(QStringLiteral("steps"), stepsOut);
    result.insert(QStringLiteral("handles"), handlesOut);
    // Null when the tool has no current handle, a negative index, or no handle list for the index
    // to refer to.
    result.insert(QStringLiteral("current"),
                  tool->GetCurrentHandle() >= 0 && tool->GetHandles() ? QJsonValue(tool->GetCurrentHandle()) : QJsonValue());
    result.insert(QStringLiteral("objects"), LayerText(layer));
    result.insert(QStringLiteral("selected"), selectedOut);
    return kfxPrintJson(QJsonDocument(result));
}

} // namespace
