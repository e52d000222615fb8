// kfxtool fillet FIXTURE --radius R [--type 0|1|2] [--inch] [--pick D] [--job X0 Y0 X1 Y1] STEP...: the fillet
// tool on the contours of the fixture (objects of layer "Camada 1"), with the fillet form showing the radius R
// and the type; one argument a step:
//   "click X Y"   a move there, then a press and a release of the left button
//   "hover X Y"   a move there only
// Prints {"steps":[{"action":"fillet"|"remove"|"none","side":0|1|2,"cursor":479|480|606|607}],
// "undo":[518,...],"fixture":TEXT}: for each step what the click did, the T-bone side of the corner found there
// (0 without one), the cursor the move showed before it; the text ids of the undo states recorded; the contours of
// every object afterwards. --pick is the pick distance in world units (default 0.4); without --job the job has no
// size (so no fillet arc is found to remove).

#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxToolSession.h"
#include "view2d/vcDrawingForm.h"
#include "view2d/vcFilletTool.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

int RunFillet(const QStringList& args);
const kfxCommand s_fillet("fillet",
                          "fillet FIXTURE --radius R [--type 0|1|2] [--inch] [--pick D] [--job X0 Y0 X1 Y1] "
                          "\"click X Y\"|\"hover X Y\"...",
                          RunFillet);

// The fillet form as the tool sees it.
class FormStandIn : public vcDrawingForm
{
public:
    bool GetFilletChoice(vcFilletChoice* out) const override
    {
        *out = vcFilletChoice{vcFilletTool::ToolRadius(radius, type), type};
        return true;
    }
    void RemoveFromToolbox() override {}
    double radius = 0.0;
    int type = 0;
};

int RunFillet(const QStringList& input)
{
    QStringList args = input;
    kfxToolSession session;
    FormStandIn form;
    bool haveRadius = false;
    geBox2 job;
    int status = 0;
    QStringList rest;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--radius")) {
            if (!kfxReadNumberOption(args, i, form.radius, status))
                return status;
            haveRadius = true;
        } else if (a == QLatin1String("--type")) {
            double type = 0.0;
            if (!kfxReadNumberOption(args, i, type, status))
                return status;
            if (type != 0.0 && type != 1.0 && type != 2.0)
                return kfxFail(QStringLiteral("--type is 0, 1 or 2"));
            form.type = int(type);
        } else if (a == QLatin1String("--job")) {
            double v[4];
            for (double& x : v)
                if (!kfxReadNumberOption(args, i, x, status))
                    return status;
            job = geBox2(gePoint2(v[0], v[1]), gePoint2(v[2], v[3]));
        } else {
            rest.append(a);
        }
    }
    if (!haveRadius)
        return kfxFail(QStringLiteral("--radius R is needed"));
    if (!session.Open(rest, status))
        return status;
    session.doc.SetJobBounds(job);
    vcDrawingForm::SetShown(&form);
    session.doc.GetToolManager()->SetCurrentTool(QStringLiteral("vcFilletTool"), &session.view);
    auto* tool = dynamic_cast<vcFilletTool*>(session.doc.GetToolManager()->GetCurrentTool());

    QJsonArray steps;
    for (qsizetype index = 0; index < rest.size(); ++index) {
        gePoint2 p;
        QStringList words;
        const QString verb = rest[index].section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        if ((verb != QLatin1String("click") && verb != QLatin1String("hover")) ||
            !kfxReadPointStep(rest[index], int(index), p, words, status) || !words.isEmpty()) {
            vcDrawingForm::SetShown(nullptr);
            return status ? status : kfxFail(QStringLiteral("step %1: \"%2\" is not a step").arg(index).arg(rest[index]));
        }
        vcFilletChoice choice;
        form.GetFilletChoice(&choice);
        const int cursor = tool->CursorAt(&session.view, p, choice.radius, choice.type);
        session.Move(p);
        vcFilletTool::Corner corner;
        tool->FindCorner(&session.view, p, choice.type, choice.radius, &corner);
        QString action = QStringLiteral("none");
        if (verb == QLatin1String("click")) {
            const bool filleting = cursor == vcFilletTool::kCursorCorner || cursor == vcFilletTool::kCursorTBoneSide;
            const int before = int(session.doc.TextIds().size());
            session.Click(p);
            if (int(session.doc.TextIds().size()) > before)
                action = filleting ? QStringLiteral("fillet") : QStringLiteral("remove");
        }
        steps.append(QJsonObject{{QStringLiteral("action"), action},
                                 {QStringLiteral("side"), corner.side},
                                 {QStringLiteral("cursor"), cursor}});
    }
    vcDrawingForm::SetShown(nullptr);
    return kfxPrintJson(QJsonDocument(QJsonObject{{QStringLiteral("steps"), steps},
                                                  {QStringLiteral("undo"), session.doc.TextIds()},
                                                  {QStringLiteral("fixture"), session.Fixture()}}));
}

} // namespace
