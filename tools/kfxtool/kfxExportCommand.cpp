// kfxtool export-eps / export-ai: the contours of a fixture file (the text form of vdContourFixture) written as
// one group to an Encapsulated PostScript or an Illustrator 3.2 file.
//
//   export-eps FILE OUT [--mm]    {"file":OUT,"contours":N,"boundingBox":[X0,Y0,X1,Y1]}
//   export-ai FILE OUT [--mm]     (the box in the file's points; the coordinates are inches unless --mm)

#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourGroupExport.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

int RunExportEps(const QStringList& args);
int RunExportAi(const QStringList& args);
const kfxCommand s_exportEps("export-eps", "export-eps FILE OUT [--mm]", RunExportEps);
const kfxCommand s_exportAi("export-ai", "export-ai FILE OUT [--mm]", RunExportAi);

int RunExport(const kfxCommand& command, const QStringList& args, bool ai)
{
    if (args.size() < 2 || args.size() > 3)
        return kfxUsageError(command);
    bool inMM = false;
    if (args.size() == 3) {
        if (args[2] != QLatin1String("--mm"))
            return kfxUsageError(command);
        inMM = true;
    }
    const QString& path = args[0];
    const QString& out = args[1];

    vdContourFixture::ContourList contours;
    try {
        contours = vdContourFixture::ReadFile(path);
    } catch (const vdContourFixtureError& e) {
        if (e.Line() > 0)
            return kfxFail(
                QStringLiteral("%1: line %2: %3").arg(path).arg(e.Line()).arg(QString::fromStdString(e.Problem())));
        return kfxFail(QString::fromStdString(e.Problem()));
    }
    vdContourGroup group(true);
    for (auto& c : contours)
        group.AddTail(c.release());
    const geBox2 box = group.BoundingBox2D();
    const bool written = ai ? group.WriteAIFile(out, inMM) : group.WriteEPSFile(out, inMM);
    if (!written) {
        if (group.IsEmpty())
            return kfxFail(QStringLiteral("%1: no contour to export").arg(path));
        return kfxFail(QStringLiteral("%1: cannot be written").arg(out));
    }
    const double scale = vdPostScriptScale(inMM);
    QJsonObject root;
    root.insert(QStringLiteral("file"), out);
    root.insert(QStringLiteral("contours"), group.Count());
    root.insert(QStringLiteral("boundingBox"),
                QJsonArray{box.MinX() * scale, box.MinY() * scale, box.MaxX() * scale, box.MaxY() * scale});
    return kfxPrintJson(QJsonDocument(root));
}

int RunExportEps(const QStringList& args)
{
    return RunExport(s_exportEps, args, false);
}

int RunExportAi(const QStringList& args)
{
    return RunExport(s_exportAi, args, true);
}

} // namespace
