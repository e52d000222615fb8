// kfxtool tool-drop MODEL --tool SPEC [--allow-outside] X,Y ...
//     Binds the tool to the height model of MODEL (a file holding the model's archive block) as the cutter
//     projection does, the outside height being minus the model's base level, and drops it at each point.
//     Prints {"heights": [...]}: the tip heights, 9999999 where the tool does not rest on the model.

#include "machining/mcTool.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxModelFile.h"
#include "view3d/cmMeshModel.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

int RunToolDrop(const QStringList& args);
const kfxCommand s_toolDrop("tool-drop", "tool-drop MODEL --tool SPEC [--allow-outside] X,Y ...", RunToolDrop);

int RunToolDrop(const QStringList& args)
{
    if (args.size() < 3)
        return kfxUsageError(s_toolDrop);
    QString spec;
    bool allowOutside = false;
    std::vector<gePoint2> points;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--tool") && i + 1 < args.size()) {
            spec = args[++i];
        } else if (args[i] == QLatin1String("--allow-outside")) {
            allowOutside = true;
        } else {
            const QStringList xy = args[i].split(QLatin1Char(','));
            bool okX = false, okY = false;
            if (xy.size() != 2)
                return kfxFail(QStringLiteral("not a point X,Y: %1").arg(args[i]));
            const double x = xy[0].toDouble(&okX), y = xy[1].toDouble(&okY);
            if (!okX || !okY)
                return kfxFail(QStringLiteral("not a point X,Y: %1").arg(args[i]));
            points.emplace_back(x, y);
        }
    }
    if (spec.isEmpty())
        return kfxUsageError(s_toolDrop);
    QString error;
    std::unique_ptr<mcTool> tool;
    std::unique_ptr<cmMeshModel> model;
    if (!kfxBindToolToModelFile(spec, args[0], tool, model, error))
        return kfxFail(error);
    QJsonArray heights;
    for (const gePoint2& p : points)
        heights.append(double(tool->DropOnModel(p, 0.0f, true, allowOutside, model.get())));
    tool->ReleaseMesh();
    QJsonObject root;
    root.insert(QStringLiteral("heights"), heights);
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
