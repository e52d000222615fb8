// kfxtool drill-marker X Y D: the marker contour of a drill point of diameter D at (X, Y) in a millimetre job, as
// the text form of contour fixtures (the spans in order, every end at z = D).

#include "drawing/vcDrillMarker.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxToolSpec.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

int RunDrillMarker(const QStringList& args);
const kfxCommand s_drillMarker("drill-marker", "drill-marker X Y D", RunDrillMarker);

int RunDrillMarker(const QStringList& args)
{
    if (args.size() != 3)
        return kfxUsageError(s_drillMarker);
    double v[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        v[i] = args[i].toDouble(&ok);
        if (!ok || !std::isfinite(v[i]))
            return kfxFail(QStringLiteral("not a number: %1").arg(args[i]));
    }
    kfxSetUpMillimetreJob();
    std::unique_ptr<vdContour> marker(MakeDrillMarkerContour(gePoint2(v[0], v[1]), v[2]));
    if (!marker)
        return kfxFail(QStringLiteral("no marker for a diameter of %1").arg(args[2]));
    const std::string text = vdContourFixture::Write(std::vector<const vdContour*>{marker.get()});
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace
