// kfxtool area-clear FIXTURE OUT --tool SPEC --depth D [options]: the area clearance toolpath over the Voronoi
// diagram of the fixture's closed contours, in the job of toolpath-build (millimetres, surface at Z 0).
//
//   --vbit SPEC (flat-bottomed carving: the tool clears what the V-bit cannot reach),
//   --raster ANGLE [--second-raster] [--boundary first|last|none] [--allowance A] (raster lines, last by default),
//   --conventional, --engraving-stepover S, --tolerance T (0.01), --stepdown/--stepover/--feed/--plunge of the
//   tool, --boundary-out FILE (the contours along the cleared area's edge), --stream FILE (the raw moves).
// Prints {"depths": the toolpath's pass depths, "offset": the V-bit's clearance offset at the depth}.

#include "engines/vdVoronoiDiagram.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcAreaClearance.h"
#include "machining/mcContourGroupToolpath.h"
#include "machining/mcPocketParameterData.h"
#include "machining/mcRampingData.h"
#include "machining/mcTool.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxFixtureInput.h"
#include "tools/kfxtool/kfxToolSpec.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <memory>

namespace {

// Turns a fixture's closed contours into an area clearance toolpath and writes it out.
// RunAreaClear gathers the options into a parameter block and tool overrides, parses the tools,
// builds the Voronoi diagram of the contours and passes these to CreateAreaClearToolpath; the
// files and a short JSON summary come from the result. The options are checked before the fixture
// is read, and a toolpath that is null or empty is reported as an error before a file is written.
int RunAreaClear(const QStringList& args);
const kfxCommand s_areaClear("area-clear",
                             "area-clear FIXTURE OUT --tool SPEC --depth D [--vbit SPEC] [--raster ANGLE "
                             "[--second-raster] [--boundary first|last|none] [--allowance A]] [--conventional] "
                             "[--engraving-stepover S] [--tolerance T] [--boundary-out FILE] [--stream FILE]",
                             RunAreaClear);

int RunAreaClear(const QStringList& args)
{
    if (args.size() < 2)
        return kfxUsageError(s_areaClear);
    const mcToolpathPosData setup = kfxSetUpMillimetreJob();
    mcPocketParameterData settings;
    settings.m_tolerance = 0.01;
    kfxToolOverrides overrides;
    QString toolSpec, vbitSpec, boundaryPath, streamPath, error;
    bool hasDepth = false;
    for (qsizetype i = 2; i < args.size(); ++i) {
        // Three outcomes: true means the override was taken and the loop goes on; false with an
        // error means a bad value; false without one means the word is no override and is tried
        // below.
        if (kfxParseToolOverride(args, i, overrides, error))
            continue;
        if (!error.isEmpty())
            return kfxFail(error);
        const QString& a = args[i];
        // An option that needs a value but stands last matches no branch and falls through to the
        // usage error.
        const bool more = i + 1 < args.size();
        // Steps i to the value and accepts finite numbers from -1000000 to 1000000. It can return
        // error.isEmpty() because error is known to be empty here: a message from the override
        // parser has already ended the run.
        auto number = [&](double& out) {
            bool ok = false;
            out = args[++i].toDouble(&ok);
            if (!ok || !std::isfinite(out) || std::fabs(out) > 1e6)
                error = QStringLiteral("not a number for %1: %2").arg(a, args[i]);
            return error.isEmpty();
        };
        if (a == QLatin1String("--tool") && more) {
            toolSpec = args[++i];
        } else if (a == QLatin1String("--vbit") && more) {
            vbitSpec = args[++i];
        } else if (a == QLatin1String("--depth") && more) {
            if (!number(settings.m_cutDepth))
                return kfxFail(error);
            hasDepth = true;
        } else if (a == QLatin1String("--raster") && more) {
            // --raster is what switches raster clearance on; --second-raster, --boundary and
            // --allowance just fill in their own settings.
            settings.DoRasterClearance = true;
            if (!number(settings.RasterAngle))
                return kfxFail(error);
        } else if (a == QLatin1String("--second-raster")) {
            settings.Do2ndRaster = true;
        } else if (a == QLatin1String("--boundary") && more) {
            const QString w = args[++i];
            if (w == QLatin1String("first"))
                settings.ProfilePassType = mcPocketParameterData::PROFILE_FIRST;
            else if (w == QLatin1String("last"))
                settings.ProfilePassType = mcPocketParameterData::PROFILE_LAST;
            else if (w == QLatin1String("none"))
                settings.ProfilePassType = mcPocketParameterData::PROFILE_NONE;
            else
                return kfxFail(QStringLiteral("--boundary is first, last or none"));
        } else if (a == QLatin1String("--allowance") && more) {
            if (!number(settings.RasterAllowance))
                return kfxFail(error);
        } else if (a == QLatin1String("--conventional")) {
            settings.m_cutDirection = CONVENTIONAL_DIRECTION;
        } else if (a == QLatin1String("--engraving-stepover") && more) {
            settings.m_doEngraving = true;
            if (!number(settings.m_engravingStepover))
                return kfxFail(error);
        } else if (a == QLatin1String("--tolerance") && more) {
            if (!number(settings.m_tolerance))
                return kfxFail(error);
        } else if (a == QLatin1String("--boundary-out") && more) {
            boundaryPath = args[++i];
        } else if (a == QLatin1String("--stream") && more) {
            streamPath = args[++i];
        } else {
            return kfxUsageError(s_areaClear);
        }
    }
    // The depth has its own flag because 0 is an accepted number and so cannot stand for a missing
    // option.
    if (toolSpec.isEmpty() || !hasDepth)
        return kfxUsageError(s_areaClear);
    // number() lets zero and negative values through, so the tolerance needs a test of its own.
    if (!(settings.m_tolerance > 0.0))
        return kfxFail(QStringLiteral("the tolerance must be above 0"));
    // Parsed after the loop so that overrides count wherever they stand on the command line. They
    // go to this tool alone; the V-bit below is parsed without them.
    std::unique_ptr<mcTool> tool = kfxParseToolSpec(toolSpec, overrides, error);
    if (!tool)
        return kfxFail(error);
    std::unique_ptr<mcTool> vbit;
    if (!vbitSpec.isEmpty() && !(vbit = kfxParseToolSpec(vbitSpec, error)))
        return kfxFail(error);

    int status = 0;
    // Stays the owner of the contours, as the diagram is given a plain pointer; being declared
    // before the diagram, the group is destroyed after it. On null, status holds the exit code to
    // return.
    std::unique_ptr<vdContourGroup> group = kfxReadClosedContours(args[0], status);
    if (!group)
        return status;
    vdVoronoiDiagram diagram(group.get(), true, true, false, true, true, false, nullptr);
    if (diagram.IsFailed())
        return kfxFail(QStringLiteral("the Voronoi diagram of %1 could not be computed").arg(args[0]));
    const mcRampingData ramping;
    // Its address is passed on when --boundary-out is given; otherwise the call gets null and this
    // stays null.
    vdContourGroup* boundary = nullptr;
    std::unique_ptr<mcContourGroupToolpath> toolpath(
        CreateAreaClearToolpath(&diagram, tool.get(), vbit.get(), settings, ramping, setup,
                                boundaryPath.isEmpty() ? nullptr : &boundary, nullptr));
    // Takes ownership at once, so that the returns below free the group.
    std::unique_ptr<vdContourGroup> boundaryGroup(boundary);
    if (!toolpath || toolpath->IsEmpty())
        return kfxFail(QStringLiteral("nothing is cleared"));
    if (!kfxWriteToolpathFiles(*toolpath, args[1], streamPath, error))
        return kfxFail(error);
    // The toolpath files are already written at this point, so a failure here leaves them in
    // place.
    if (!boundaryPath.isEmpty() && !kfxWriteGroupFixture(boundaryGroup.get(), boundaryPath, error))
        return kfxFail(error);
    QJsonArray depths;
    for (double d : toolpath->GetDepths().m_depths)
        depths.append(d);
    QJsonObject out;
    out[QStringLiteral("depths")] = depths;
    out[QStringLiteral("offset")] = GetClearanceOffsetForDepth(vbit.get(), settings.m_cutDepth, true);
    return kfxPrintJson(QJsonDocument(out));
}

} // namespace
