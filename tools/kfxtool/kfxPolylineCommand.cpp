// kfxtool polyline [--smooth] [--pick D] [--no-fold] [--inch] STEP...: the polyline tool and its form, one
// argument a step:
//   "click X Y"        a press and release of the left button there (a press near the start point closes)
//   "abs X Y", "polar ANGLE LENGTH", "rel DX DY"   the form's Add in its modes 1 to 3
//   "undo"             the form's Undo
//   "finish"           Space: a polyline of two points or more is finished, a single point dropped
//   "tip X Y"          the tool's tip text with the cursor there
//   "readout X Y"      the form's six read-outs with the cursor there
// Prints {"polylines":[FIXTURE...],"current":FIXTURE|null,"tips":[...],"readouts":[{"x","y","dx","dy",
// "length","angle"}],"refused":[indexes of the point steps that added no point]}. --pick is the pick distance
// in world units (default 0.4); --no-fold shows the tip's angle unfolded.

#include "drawing/vcCadPolyline.h"
#include "forms/fmPolylineBuilder.h"
#include "forms/uiPolylineFormLogic.h"
#include "geometry/vdContourFixture.h"
#include "tools/kfxtool/kfxCommands.h"
#include "util/utUnits.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <memory>
#include <vector>

namespace {

int RunPolyline(const QStringList& args);
const kfxCommand s_polyline("polyline",
                            "polyline [--smooth] [--pick D] [--no-fold] [--inch] "
                            "\"click X Y\"|\"abs X Y\"|\"polar ANGLE LENGTH\"|\"rel DX DY\"|undo|finish|"
                            "\"tip X Y\"|\"readout X Y\"...",
                            RunPolyline);

QString Fixture(const vcCadPolyline& p)
{
    std::string text;
    if (p.GetContourConst())
        vdContourFixture::WriteContour(*p.GetContourConst(), text);
    return QString::fromStdString(text);
}

// The point a press or a move snaps to: the start point when it would close the polyline.
gePoint2 SnapWithClose(const fmPolylineBuilder& tool, const gePoint2& p)
{
    gePoint2 start;
    return tool.IsNearStartPoint(p, &start) ? start : p;
}

int RunPolyline(const QStringList& args)
{
    bool smooth = false;
    bool fold = true;
    bool inch = false;
    double pick = 0.4;
    QStringList steps;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--smooth")) {
            smooth = true;
        } else if (a == QLatin1String("--no-fold")) {
            fold = false;
        } else if (a == QLatin1String("--inch")) {
            inch = true;
        } else if (a == QLatin1String("--pick") && i + 1 < args.size()) {
            bool ok = false;
            pick = args[++i].toDouble(&ok);
            if (!ok || !(pick > 0.0) || !std::isfinite(pick))
                return kfxFail(QStringLiteral("--pick needs a distance above 0"));
        } else {
            steps.append(a);
        }
    }
    utSetInMM(!inch);
    fmPolylineBuilder tool(smooth ? fmPolylineBuilder::kSmooth : fmPolylineBuilder::kStraight);
    tool.SetPickDistance(pick);
    uiPolylineFormLogic form;

    QJsonArray polylines, tips, readouts, refused;
    auto keep = [&polylines](std::unique_ptr<vcCadPolyline> done) {
        if (done)
            polylines.append(Fixture(*done));
    };
    for (qsizetype index = 0; index < steps.size(); ++index) {
        const QStringList w = steps[index].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = w.value(0);
        double v[2] = {0.0, 0.0};
        const bool twoNumbers = verb != QLatin1String("undo") && verb != QLatin1String("finish");
        if (twoNumbers) {
            if (w.size() != 3)
                return kfxFail(QStringLiteral("step %1: \"%2\" needs two numbers").arg(index).arg(steps[index]));
            for (int k = 0; k < 2; ++k) {
                bool ok = false;
                v[k] = w[k + 1].toDouble(&ok);
                if (!ok || !std::isfinite(v[k]))
                    return kfxFail(QStringLiteral("step %1: \"%2\" is not a number").arg(index).arg(w[k + 1]));
            }
        } else if (w.size() != 1) {
            return kfxFail(QStringLiteral("step %1: \"%2\" takes no numbers").arg(index).arg(steps[index]));
        }
        const gePoint2 p(v[0], v[1]);
        if (verb == QLatin1String("click")) {
            // The press adds the snapped point; the release takes the same fixed point again, which adds
            // nothing unless the press finished the polyline.
            const gePoint2 q = SnapWithClose(tool, p);
            const fmPolylineBuilder::AddResult r = tool.AddPoint(q);
            if (r == fmPolylineBuilder::kRefused)
                refused.append(int(index));
            if (r == fmPolylineBuilder::kClosed)
                keep(tool.TakeFinished());
            else if (tool.GetPolyline())
                tool.AddPoint(q);
        } else if (verb == QLatin1String("abs") || verb == QLatin1String("polar") || verb == QLatin1String("rel")) {
            if (verb == QLatin1String("abs")) {
                form.mode = uiPolylineFormLogic::kAbsolute;
                form.x = v[0];
                form.y = v[1];
            } else if (verb == QLatin1String("polar")) {
                form.mode = uiPolylineFormLogic::kPolar;
                form.angle = v[0];
                form.length = v[1];
            } else {
                form.mode = uiPolylineFormLogic::kRelative;
                form.dx = v[0];
                form.dy = v[1];
            }
            gePoint2 next;
            fmPolylineBuilder::AddResult r = fmPolylineBuilder::kRefused;
            if (form.NextPoint(tool.GetEndPoint(), &next))
                r = tool.AddPoint(next);
            if (r == fmPolylineBuilder::kRefused)
                refused.append(int(index));
            if (r == fmPolylineBuilder::kClosed)
                keep(tool.TakeFinished());
        } else if (verb == QLatin1String("undo")) {
            if (uiPolylineFormLogic::CanUndo(tool))
                tool.UndoLastPoint();
        } else if (verb == QLatin1String("finish")) {
            keep(tool.Finish());
        } else if (verb == QLatin1String("tip")) {
            const gePoint2 q = SnapWithClose(tool, p);
            tips.append(tool.TipText(q, fold, nullptr));
            form.cursor = q;
        } else if (verb == QLatin1String("readout")) {
            form.cursor = p;
            const uiPolylineFormLogic::Readouts r = form.GetReadouts(tool.GetEndPoint());
            readouts.append(QJsonObject{{QStringLiteral("x"), r.x},
                                        {QStringLiteral("y"), r.y},
                                        {QStringLiteral("dx"), r.dx},
                                        {QStringLiteral("dy"), r.dy},
                                        {QStringLiteral("length"), r.length},
                                        {QStringLiteral("angle"), r.angle}});
        } else {
            return kfxFail(QStringLiteral("step %1: unknown step \"%2\"").arg(index).arg(verb));
        }
    }
    QJsonObject out;
    out.insert(QStringLiteral("polylines"), polylines);
    out.insert(QStringLiteral("current"),
               tool.HasPoints() ? QJsonValue(Fixture(*tool.GetPolyline())) : QJsonValue());
    out.insert(QStringLiteral("tips"), tips);
    out.insert(QStringLiteral("readouts"), readouts);
    out.insert(QStringLiteral("refused"), refused);
    return kfxPrintJson(QJsonDocument(out));
}

} // namespace
