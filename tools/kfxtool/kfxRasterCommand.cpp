// kfxtool raster: the zig-zag clearing paths of the area inside the closed contours of a fixture file (the text
// form of vdContourFixture), written as a fixture on standard output.
//
//   raster FILE STEPOVER ANGLE   one open contour per path; STEPOVER above 0 in job units, ANGLE in degrees.
//                                The paths have the tolerance of the file's first closed contour.

#include "engines/vrRasterPaths.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxFixtureInput.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

int RunRaster(const QStringList& args);
const kfxCommand s_raster("raster", "raster FILE --stepover S --angle A", RunRaster);

int RunRaster(const QStringList& args)
{
    // FILE, then the two options in either order.
    if (args.size() != 5)
        return kfxUsageError(s_raster);
    QString stepoverText;
    QString angleText;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--stepover") && stepoverText.isNull())
            stepoverText = args[i + 1];
        else if (args[i] == QLatin1String("--angle") && angleText.isNull())
            angleText = args[i + 1];
        else
            return kfxUsageError(s_raster);
    }
    bool ok = false;
    const double stepover = stepoverText.toDouble(&ok); // C-locale number syntax
    if (!ok || !std::isfinite(stepover) || stepover <= 0.0)
        return kfxFail(QStringLiteral("the stepover must be a number above 0, not \"%1\"").arg(stepoverText));
    const double angle = angleText.toDouble(&ok);
    if (!ok || !std::isfinite(angle))
        return kfxFail(QStringLiteral("the angle must be a number of degrees, not \"%1\"").arg(angleText));

    int status = 0;
    std::unique_ptr<vdContourGroup> read = kfxReadClosedContours(args[0], status);
    if (!read)
        return status;
    vdContourGroup* boundary = read.release();
    const double tolerance = boundary->GetHead()->GetTolerance();
    vrRasterPathGenerator generator(boundary, true, tolerance);
    std::unique_ptr<vdContourGroup> paths(generator.CreateRasterPaths(stepover, angle));
    if (!paths)
        return kfxFail(
            QStringLiteral("no raster paths: the stepover is too small for the area, or nothing lies inside"));

    std::vector<const vdContour*> out;
    for (POSITION pos = paths->GetHeadPosition(); pos;)
        out.push_back(vdContourGroup::GetNext(pos));
    const std::string text = vdContourFixture::Write(out);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace
