// Cutter projection onto a height model, in the job of toolpath-build (millimetres, unset block, surface at Z 0).
// MODEL is a file holding one height model's archive block (int32 length and the block).
//
// kfxtool project-contours FIXTURE MODEL --tolerance T --lift Z [--tool SPEC] [--offset O] [--lowest Z]
//                          [--drop-with-tool] [--ignore-extents]
//     Projects every contour of the fixture as the forms set the projector up (outside allowed, outside height
//     minus the base level). Prints {"contours": [[[x, y, z], ...], ...]} (empty when nothing is projected).
// kfxtool project-toolpath TOOLPATH MODEL OUT [--tolerance T] [--drop-with-tool] [--moves]
//     Projects the moves of a toolpath archive (through the projection output, or with --moves the feed runs of
//     its stream) into a contour-group toolpath written to OUT. Prints {"bytes", "records", "segments"}.

#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcContourGroupToolpath.h"
#include "machining/mcCutterProjector.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcTool.h"
#include "machining/mcToolpath.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxToolSpec.h"
#include "view3d/cmMeshModel.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// The largest model file read.
constexpr qint64 kMaxModelFile = qint64(1) << 30;

// Both handlers come first because the command objects below store their addresses, and each
// handler passes its own object back to kfxUsageError.
int RunProjectContours(const QStringList& args);
int RunProjectToolpath(const QStringList& args);
const kfxCommand s_contours("project-contours",
                            "project-contours FIXTURE MODEL --tolerance T --lift Z [--tool SPEC] [--offset O] "
                            "[--lowest Z] [--drop-with-tool] [--ignore-extents]",
                            RunProjectContours);
const kfxCommand s_toolpath("project-toolpath",
                            "project-toolpath TOOLPATH MODEL OUT [--tolerance T] [--drop-with-tool] [--moves]",
                            RunProjectToolpath);

// Loads one model from its archive block and returns null with error set on failure. The caller
// owns the result, and a half-read model is freed by the unique_ptr when reading throws.
std::unique_ptr<cmMeshModel> ReadModel(const QString& path, QString& error)
{
    QFile file(path);
    // The size is tested before readAll, so an oversized file is refused without being loaded into
    // memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxModelFile) {
        error = QStringLiteral("\"%1\" cannot be read").arg(path);
        return nullptr;
    }
    const QByteArray data = file.readAll();
    auto model = std::make_unique<cmMeshModel>();
    try {
        // The memory file is given a pointer into data, which is declared outside the try block
        // and so outlives both it and the archive.
        fwMemFile mem(data.constData(), size_t(data.size()));
        fwArchive ar(&mem, fwArchive::load);
        model->ReadFromArchive(ar);
    } catch (const fwException& e) {
        error = QStringLiteral("\"%1\": %2").arg(path, QString::fromUtf8(e.what()));
        return nullptr;
    }
    // A block can read without an exception and still hold no tiles, which leaves nothing to
    // project onto.
    if (!model->HasTiles()) {
        error = QStringLiteral("\"%1\" holds no usable height model").arg(path);
        return nullptr;
    }
    return model;
}

// Accepts finite values strictly between -1e9 and 1e9, so "-2.5" passes while "1e9" and "nan" do
// not. On failure value has still been overwritten, so callers must go by the result.
bool Number(const QString& text, double& value)
{
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && std::isfinite(value) && std::fabs(value) < 1e9;
}

int RunProjectContours(const QStringList& args)
{
    if (args.size() < 2)
        return kfxUsageError(s_contours);
    // Called for its effect on the job; the position data it returns is not needed here.
    kfxSetUpMillimetreJob();
    // The default lowest is the most negative float, which puts no practical floor under the
    // result and survives the later cast to float unchanged.
    double tolerance = 0.0, lift = 0.0, offset = 0.0, lowest = -double(std::numeric_limits<float>::max());
    bool hasTolerance = false, hasLift = false, drop = false, ignoreExtents = false;
    QString spec = QStringLiteral("ballnose:6"), error;
    for (qsizetype i = 2; i < args.size(); ++i) {
        // An option that lacks its value fails this test and ends in the usage error.
        const bool more = i + 1 < args.size();
        const QString& a = args[i];
        bool ok = true;
        // The chained assignment marks the tolerance as given only when it parsed, and the check
        // after the loop relies on that. The lift works the same way.
        if (a == QLatin1String("--tolerance") && more)
            ok = hasTolerance = Number(args[++i], tolerance);
        else if (a == QLatin1String("--lift") && more)
            ok = hasLift = Number(args[++i], lift);
        else if (a == QLatin1String("--offset") && more)
            ok = Number(args[++i], offset);
        else if (a == QLatin1String("--lowest") && more)
            ok = Number(args[++i], lowest);
        else if (a == QLatin1String("--tool") && more)
            spec = args[++i];
        else if (a == QLatin1String("--drop-with-tool"))
            drop = true;
        else if (a == QLatin1String("--ignore-extents"))
            ignoreExtents = true;
        else
            return kfxUsageError(s_contours);
        // The name a still refers to the option while i has moved on to its value, so the message
        // can show both.
        if (!ok)
            return kfxFail(QStringLiteral("not a number for %1: %2").arg(a, args[i]));
    }
    if (!hasTolerance || !hasLift)
        return kfxUsageError(s_contours);
    std::unique_ptr<mcTool> tool = kfxParseToolSpec(spec, error);
    if (!tool)
        return kfxFail(error);
    std::unique_ptr<cmMeshModel> model = ReadModel(args[1], error);
    if (!model)
        return kfxFail(error);
    vdContourGroup group(true);
    if (!kfxReadFixtureGroup(args[0], group, error))
        return kfxFail(error);

    // The projector is handed plain pointers to the tool and the model, both of which were
    // declared earlier and so outlive it.
    mcCutterProjector projector;
    // The base level is negated for the outside height: a model whose base is at -12 passes 12.
    projector.Init(tool.get(), model.get(), true, ignoreExtents, -model->GetBaseZ(), true, nullptr);
    std::unique_ptr<vdContourGroup> result(
        projector.ProjectContourGroup(&group, drop, tolerance, float(lift), float(offset), float(lowest)));
    QJsonArray contours;
    // A null result is not an error; the command then prints an empty "contours" list.
    if (result) {
        for (POSITION pos = result->GetHeadPosition(); pos;) {
            const vdContour* c = vdContourGroup::GetNext(pos);
            const gePoint3 s = c->StartPoint3D();
            QJsonArray points{QJsonArray{s.x, s.y, s.z}};
            // A span adds just its end point, since its start is the point listed before it. A
            // contour of 4 spans therefore gives 5 points, and a closed one repeats its first
            // point at the end.
            for (POSITION sp = c->GetHeadPosition(); sp;) {
                const gePoint3 e = vdContour::GetNext(sp)->EndPoint3D();
                points.append(QJsonArray{e.x, e.y, e.z});
            }
            contours.append(points);
        }
    }
    return kfxPrintJson(QJsonDocument(QJsonObject{{QStringLiteral("contours"), contours}}));
}

// Unlike project-contours this takes the tool from the toolpath itself, so there is no --tool
// option, and the tolerance may be left out.
int RunProjectToolpath(const QStringList& args)
{
    if (args.size() < 3)
        return kfxUsageError(s_toolpath);
    // Has to run before the material block is fetched further down, as that block belongs to the
    // job set up here.
    kfxSetUpMillimetreJob();
    double tolerance = 0.01;
    bool drop = false, moves = false;
    for (qsizetype i = 3; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--tolerance") && i + 1 < args.size()) {
            if (!Number(args[++i], tolerance))
                return kfxFail(QStringLiteral("not a tolerance: %1").arg(args[i]));
        } else if (args[i] == QLatin1String("--drop-with-tool")) {
            drop = true;
        } else if (args[i] == QLatin1String("--moves")) {
            moves = true;
        } else {
            return kfxUsageError(s_toolpath);
        }
    }
    QString error;
    std::unique_ptr<mcToolpath> toolpath = kfxReadToolpathArchive(args[0], error);
    if (!toolpath)
        return kfxFail(error);
    // The projection needs the cutter's shape, so a toolpath archived without a tool is refused
    // before the model is read.
    if (!toolpath->GetTool())
        return kfxFail(QStringLiteral("the toolpath has no tool"));
    std::unique_ptr<cmMeshModel> model = ReadModel(args[1], error);
    if (!model)
        return kfxFail(error);
    mcCutterProjector projector;
    // The fourth argument, which project-contours takes from --ignore-extents, is fixed at false
    // here.
    projector.Init(toolpath->GetTool(), model.get(), true, false, -model->GetBaseZ(), true, nullptr);
    const mcMaterialBlock& block = mcGetMaterialBlock();
    // Either branch returns a new toolpath that this function owns; the source toolpath is kept
    // alive beside it.
    std::unique_ptr<mcContourGroupToolpath> projected(
        moves ? projector.ProjectMoves(toolpath.get(), tolerance, drop, block)
              : projector.ProjectToolpath(toolpath.get(), tolerance, drop, block));
    // Null and empty results are both failures here, so OUT is not written unless there are moves
    // to put in it.
    if (!projected || projected->IsEmpty())
        return kfxFail(QStringLiteral("nothing was projected"));
    // The empty string stands where profile-build passes its --stream path, an option this command
    // does not have.
    if (!kfxWriteToolpathFiles(*projected, args[2], QString(), error))
        return kfxFail(error);
    return kfxPrintJson(QJsonDocument(kfxStreamSummary(*projected)));
}

} // namespace
