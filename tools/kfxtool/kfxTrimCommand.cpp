// kfxtool trim FIXTURE [--inch] [--pick D] [--no-join] STEP...: the trim tool on the contours of the fixture
// (objects of layer "Camada 1"); one argument a step:
//   "click X Y [shift] [ctrl]"   a press and a release of the left button there, with the keys held
//   "leave"                      another tool becomes current (the cut pieces are joined unless --no-join)
// Prints {"steps":[{"hit":b,"action":"trim"|"delete"|"markers"|"none","markers":[{"text":"Left"|"Right",
// "point":[x,y]}],"undo":[[kind,textId],...]}],"cutPoints":[[x,y],...],"joined":b,"fixture":TEXT}: for each step
// whether a vector was under the click, what the click did, the markers shown and the undo states recorded;
// the cut points made before the tool was left; whether leaving joined pieces; the contours of every object
// afterwards (markers left out). --pick is the pick distance in world units (default 0.4).

#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadMarker.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxToolSession.h"
#include "view2d/vcTrimTool.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

int RunTrim(const QStringList& args);
const kfxCommand s_trim("trim", "trim FIXTURE [--inch] [--pick D] [--no-join] \"click X Y [shift] [ctrl]\"|leave...",
                        RunTrim);

QJsonArray Pair(const gePoint2& p)
{
    return QJsonArray{p.x, p.y};
}

// The action that the recorded states tell of.
QString ActionOf(const QJsonArray& states, bool markers)
{
    if (markers)
        return QStringLiteral("markers");
    if (states.isEmpty())
        return QStringLiteral("none");
    return states.first().toArray().first().toString() == QLatin1String("batch-start") ? QStringLiteral("trim")
                                                                                        : QStringLiteral("delete");
}

int RunTrim(const QStringList& input)
{
    QStringList args;
    bool join = true;
    for (const QString& a : input) {
        if (a == QLatin1String("--no-join"))
            join = false;
        else
            args.append(a);
    }
    kfxToolSession session;
    int status = 0;
    if (!session.Open(args, status))
        return status;
    const bool keptJoin = vcTrimTool::GetAutoJoin();
    vcTrimTool::SetAutoJoin(join);
    vcCadToolManager* tools = session.doc.GetToolManager();
    tools->SetCurrentTool(QStringLiteral("vcTrimTool"), &session.view);
    auto* tool = dynamic_cast<vcTrimTool*>(tools->GetCurrentTool());

    QJsonArray steps, cutPoints;
    bool joined = false;
    bool left = false;
    auto takeCutPoints = [&] {
        cutPoints = QJsonArray();
        for (const gePoint2& p : tool->GetCutPoints())
            cutPoints.append(Pair(p));
    };
    for (qsizetype index = 0; index < args.size(); ++index) {
        const QString& step = args[index];
        if (step.trimmed() == QLatin1String("leave")) {
            if (!left)
                takeCutPoints();
            tools->SetCurrentTool(QStringLiteral("vcSelectTool"), &session.view);
            joined = joined || tool->WasJoined();
            left = true;
            steps.append(QJsonObject{{QStringLiteral("hit"), false},
                                     {QStringLiteral("action"), QStringLiteral("none")},
                                     {QStringLiteral("markers"), QJsonArray()},
                                     {QStringLiteral("undo"), session.doc.TakeStates()}});
            continue;
        }
        gePoint2 p;
        QStringList words;
        if (!step.startsWith(QLatin1String("click")) || !kfxReadPointStep(step, int(index), p, words, status))
            return status ? status : kfxFail(QStringLiteral("step %1: \"%2\" is not a step").arg(index).arg(step));
        unsigned flags = 0;
        for (const QString& w : words) {
            if (w == QLatin1String("shift"))
                flags |= kMkShift;
            else if (w == QLatin1String("ctrl"))
                flags |= kMkControl;
            else
                return kfxFail(QStringLiteral("step %1: \"%2\" is neither shift nor ctrl").arg(index).arg(w));
        }
        if (left) {
            tools->SetCurrentTool(QStringLiteral("vcTrimTool"), &session.view);
            left = false;
        }
        vCursorHitQuery query(&session.view, p, session.pick, vCursorHitQuery::kTestNodes | vCursorHitQuery::kTestSpans);
        const bool hit = session.doc.GetLayerManager()->HitTest(&query) && query.result &&
                         fwDynamicCast<vcCadContour>(query.result->m_object);
        session.Move(p, flags);
        session.Click(p, flags);
        QJsonArray markers;
        for (const UUID& id : tool->GetMarkerIds())
            if (auto* m = fwDynamicCast<vcCadMarker>(session.doc.GetLayerManager()->FindObjectWithId(id)))
                markers.append(QJsonObject{{QStringLiteral("text"), m->GetLabel()},
                                           {QStringLiteral("point"), Pair(m->GetPosition())}});
        const QJsonArray states = session.doc.TakeStates();
        steps.append(QJsonObject{{QStringLiteral("hit"), hit},
                                 {QStringLiteral("action"), ActionOf(states, !markers.isEmpty())},
                                 {QStringLiteral("markers"), markers},
                                 {QStringLiteral("undo"), states}});
    }
    if (!left)
        takeCutPoints();
    // The markers go before the drawing is printed; a run that did not leave the tool joins nothing.
    vcTrimTool::SetAutoJoin(false);
    tools->SetCurrentTool(QStringLiteral("vcSelectTool"), &session.view);
    const QString fixture = session.Fixture();
    vcTrimTool::SetAutoJoin(keptJoin);
    return kfxPrintJson(QJsonDocument(QJsonObject{{QStringLiteral("steps"), steps},
                                                  {QStringLiteral("cutPoints"), cutPoints},
                                                  {QStringLiteral("joined"), joined},
                                                  {QStringLiteral("fixture"), fixture}}));
}

} // namespace
