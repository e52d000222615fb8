// kfxtool vcarve: the carving paths of a V-bit along the medial axis (centre line) of the closed contours of a
// fixture file (the text form of vdContourFixture), made by the program's group offsetting with the centre-line
// flag (Voronoi diagram driver and offset creator, arcs as arcs); written as fixture text on standard output.
//
//   vcarve FILE --angle A   A: the bit's included angle in degrees, above 0 and below 180. Every point of a path
//                           lies on the medial axis at Z = -(clearance / tan(A / 2)): the depth at which the bit
//                           touches the boundary on both sides. The paths reach Z 0 where the axis meets the
//                           boundary (convex corners); runs that would drag along the surface are lifted by
//                           0.5 mm (0.02 in).
//
// The offset distance handed to the offset creator lies beyond every clearance of the shape (half the diagonal
// of its box bounds every inscribed circle), so nothing of the shape is wide enough for an offset piece: the
// paths are the whole centre line.

#include "engines/vdGroupOffsetting.h"
#include "geometry/geBox2.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcToolData.h"
#include "machining/mcVBitTool.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxFixtureInput.h"
#include "util/utUnits.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

int RunVcarve(const QStringList& args);
const kfxCommand s_vcarve("vcarve", "vcarve FILE --angle A", RunVcarve);

bool ParseNumber(const QString& text, double& value)
{
    const std::string s = text.toStdString();
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

int RunVcarve(const QStringList& args)
{
    if (args.size() != 3 || args[1] != QLatin1String("--angle"))
        return kfxUsageError(s_vcarve);
    double angle = 0.0;
    if (!ParseNumber(args[2], angle) || angle <= 0.0 || angle >= 180.0)
        return kfxFail(
            QStringLiteral("the angle must be a number of degrees above 0 and below 180, not \"%1\"").arg(args[2]));

    int status = 0;
    std::unique_ptr<vdContourGroup> group = kfxReadClosedContours(args[0], status);
    if (!group)
        return status;
    const geBox2 box = group->BoundingBox2D();
    if (box.IsInvalid())
        return kfxFail(QStringLiteral("%1 holds no contour with an extent").arg(args[0]));
    const double diagonal = std::hypot(box.MaxX() - box.MinX(), box.MaxY() - box.MinY());

    // A bit wide enough for the whole shape; its cone answers depths in closed form.
    const bool inMM = InMM();
    mcToolData data;
    data.m_inMM = inMM;
    data.m_diameter = std::max(2.0 * diagonal, inMM ? 1.0 : 0.04);
    data.m_stepdown = data.m_diameter;
    data.m_stepover = data.m_diameter / 10.0;
    data.m_clearStepover = data.m_stepover;
    const mcVBitTool bit(angle, data);

    std::unique_ptr<vdContourGroup> paths(
        vdGroupOffsetting::Offset(*group, -(diagonal + 1.0), 0.0, 1, true, false, nullptr, true, false, &bit, nullptr));
    std::vector<const vdContour*> out;
    if (paths)
        for (POSITION pos = paths->GetHeadPosition(); pos;)
            out.push_back(vdContourGroup::GetNext(pos));
    const std::string text = vdContourFixture::Write(out);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace
