// kfxtool offset: the offsets of the closed contours of a fixture file (the text form of vdContourFixture) at a
// distance, made by the program's group offsetting (Voronoi diagram driver and offset creator, arcs as arcs);
// written as fixture text on standard output.
//
//   offset FILE DIST   DIST > 0 offsets outwards, DIST < 0 inwards, 0 gives the contours oriented by nesting.
//                      Nothing left (an inward offset wider than the shape) prints no contour.

#include "engines/vdGroupOffsetting.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "tools/kfxtool/kfxCommands.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

int RunOffset(const QStringList& args);
const kfxCommand s_offset("offset", "offset FILE DIST", RunOffset);

bool ParseNumber(const QString& text, double& value)
{
    const std::string s = text.toStdString();
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

int RunOffset(const QStringList& args)
{
    if (args.size() != 2)
        return kfxUsageError(s_offset);
    double distance = 0.0;
    if (!ParseNumber(args[1], distance))
        return kfxFail(QStringLiteral("not a distance: %1").arg(args[1]));
    vdContourFixture::ContourList contours;
    try {
        contours = vdContourFixture::ReadFile(args[0]);
    } catch (const vdContourFixtureError& e) {
        return kfxFail(QString::fromStdString(e.what()));
    }
    auto group = std::make_unique<vdContourGroup>(true);
    for (auto& c : contours)
        if (c && c->IsClosed())
            group->AddTail(c.release());
    if (group->IsEmpty())
        return kfxFail(QStringLiteral("%1 holds no closed contour").arg(args[0]));

    std::unique_ptr<vdContourGroup> result(vdGroupOffsetting::Offset(*group, distance, 0.0, 1, true));
    std::vector<const vdContour*> out;
    if (result)
        for (POSITION pos = result->GetHeadPosition(); pos;)
            out.push_back(vdContourGroup::GetNext(pos));
    const std::string text = vdContourFixture::Write(out);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace
