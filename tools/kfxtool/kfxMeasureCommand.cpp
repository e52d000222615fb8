// kfxtool measure FIXTURE [--inch] [--pick D] STEP...: the measure tool and the read-outs of its form on the
// contours of the fixture (objects of layer "Camada 1"); one argument a step:
//   "mode point", "mode contour"   the form's mode radios
//   "press X Y"                    a press (and release) of the left button there
//   "move X Y"                     a mouse move there
// Prints {"steps":[{"state":0|1|2,"first":[x,y]|null,"second":[x,y]|null,"centre":[x,y]|null,
// "fields":{NAME:text|null}}]}: after each step the tool's state, its two points and an arc's centre, and every
// read-out of the form by its accessible name ("" when emptied, null while its group is hidden).

#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxToolSession.h"
#include "view2d/vcMeasureReadout.h"
#include "view2d/vcMeasureTool.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

int RunMeasure(const QStringList& args);
const kfxCommand s_measure("measure",
                           "measure FIXTURE [--inch] [--pick D] \"mode point|contour\"|\"press X Y\"|\"move X Y\"...",
                           RunMeasure);

// The form's read-outs, following the tool as the form does.
class ReadoutMonitor : public vcMeasureToolMonitor
{
public:
    explicit ReadoutMonitor(bool inMM) : readout(inMM) {}
    void MeasureChanged(vcMeasureTool* tool) override { readout.MeasureChanged(*tool); }
    vcMeasureReadout readout;
};

QJsonValue Point(const gePoint2& p)
{
    return p.IsInvalid() ? QJsonValue() : QJsonValue(QJsonArray{p.x, p.y});
}

int RunMeasure(const QStringList& input)
{
    QStringList args = input;
    kfxToolSession session;
    int status = 0;
    if (!session.Open(args, status))
        return status;
    ReadoutMonitor monitor(!session.inch);
    session.doc.GetToolManager()->SetCurrentTool(QStringLiteral("vcMeasureTool"), &session.view);
    auto* tool = dynamic_cast<vcMeasureTool*>(session.doc.GetToolManager()->GetCurrentTool());
    monitor.readout.Init();

    QJsonArray steps;
    for (qsizetype index = 0; index < args.size(); ++index) {
        const QString& step = args[index];
        const QString verb = step.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        if (verb == QLatin1String("mode")) {
            const QString mode = step.section(QLatin1Char(' '), 1, -1, QString::SectionSkipEmpty);
            if (mode == QLatin1String("point")) {
                monitor.readout.PointMode();
                tool->SetMeasureMode(true, &session.view);
            } else if (mode == QLatin1String("contour")) {
                monitor.readout.ContourMode();
                tool->SetMeasureMode(false, &session.view);
            } else {
                return kfxFail(QStringLiteral("step %1: the mode is point or contour").arg(index));
            }
        } else if (verb == QLatin1String("press") || verb == QLatin1String("move")) {
            gePoint2 p;
            QStringList words;
            if (!kfxReadPointStep(step, int(index), p, words, status))
                return status;
            if (!words.isEmpty())
                return kfxFail(QStringLiteral("step %1: \"%2\" takes two numbers").arg(index).arg(step));
            if (verb == QLatin1String("press"))
                session.Click(p);
            else
                session.Move(p);
        } else {
            return kfxFail(QStringLiteral("step %1: \"%2\" is not a step").arg(index).arg(step));
        }
        QJsonObject fields;
        for (const vcMeasureReadout::Field& f : monitor.readout.Fields())
            fields.insert(f.name, f.shown ? QJsonValue(f.text) : QJsonValue());
        steps.append(QJsonObject{{QStringLiteral("state"), tool->GetState()},
                                 {QStringLiteral("first"), Point(tool->GetFirstPoint())},
                                 {QStringLiteral("second"), Point(tool->GetSecondPoint())},
                                 {QStringLiteral("centre"), Point(tool->GetArcCentre())},
                                 {QStringLiteral("fields"), fields}});
    }
    return kfxPrintJson(QJsonDocument(QJsonObject{{QStringLiteral("steps"), steps}}));
}

} // namespace
