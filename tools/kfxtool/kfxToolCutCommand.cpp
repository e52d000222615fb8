// kfxtool tool-cut MODEL OUT --tool SPEC --top Z (point X Y Z | move X0 Y0 Z0 X1 Y1 Z1 [start])...
//     Binds the tool to the height model of MODEL and cuts into it as the simulation does: "point" places the tip
//     at (X, Y, Z), "move" sweeps it along a move (cutting at its start too with "start"), the material top being
//     Z of --top. Writes the model to OUT and prints {"radii": [...]}, the radius each cut used (0 for none).

#include "machining/mcTool.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxModelFile.h"
#include "view3d/cmMeshModel.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

int RunToolCut(const QStringList& args);
const kfxCommand s_toolCut("tool-cut",
                           "tool-cut MODEL OUT --tool SPEC --top Z (point X Y Z | move X0 Y0 Z0 X1 Y1 Z1 [start])...",
                           RunToolCut);

struct Cut
{
    bool move = false;
    bool start = false;
    mcMovePoint from, to;
};

int RunToolCut(const QStringList& args)
{
    if (args.size() < 4)
        return kfxUsageError(s_toolCut);
    QString spec;
    double top = 0.0;
    bool topGiven = false;
    std::vector<Cut> cuts;
    auto number = [&](qsizetype i, bool& ok) {
        if (i >= args.size()) {
            ok = false;
            return 0.0f;
        }
        bool good = false;
        const double v = args[i].toDouble(&good);
        ok = ok && good;
        return float(v);
    };
    for (qsizetype i = 2; i < args.size(); ++i) {
        const QString& a = args[i];
        bool ok = true;
        if (a == QLatin1String("--tool") && i + 1 < args.size()) {
            spec = args[++i];
        } else if (a == QLatin1String("--top") && i + 1 < args.size()) {
            top = number(++i, ok);
            topGiven = true;
        } else if (a == QLatin1String("point")) {
            Cut c;
            c.to = mcMovePoint(number(i + 1, ok), number(i + 2, ok), number(i + 3, ok));
            i += 3;
            cuts.push_back(c);
        } else if (a == QLatin1String("move")) {
            Cut c;
            c.move = true;
            c.from = mcMovePoint(number(i + 1, ok), number(i + 2, ok), number(i + 3, ok));
            c.to = mcMovePoint(number(i + 4, ok), number(i + 5, ok), number(i + 6, ok));
            i += 6;
            if (i + 1 < args.size() && args[i + 1] == QLatin1String("start")) {
                c.start = true;
                ++i;
            }
            cuts.push_back(c);
        } else {
            return kfxUsageError(s_toolCut);
        }
        if (!ok)
            return kfxFail(QStringLiteral("a number is missing or wrong after \"%1\"").arg(a));
    }
    if (spec.isEmpty() || !topGiven)
        return kfxUsageError(s_toolCut);
    QString error;
    std::unique_ptr<mcTool> tool;
    std::unique_ptr<cmMeshModel> model;
    if (!kfxBindToolToModelFile(spec, args[0], tool, model, error))
        return kfxFail(error);
    QJsonArray radii;
    for (const Cut& c : cuts) {
        const float r = c.move ? tool->CutAlongMove(c.from, c.to, c.start, float(top), true, model.get())
                               : tool->CutAtPoint(c.to, float(top), true, model.get());
        radii.append(double(r));
    }
    tool->ReleaseMesh();
    if (!kfxWriteModelFile(*model, args[1], error))
        return kfxFail(error);
    QJsonObject root;
    root.insert(QStringLiteral("radii"), radii);
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
