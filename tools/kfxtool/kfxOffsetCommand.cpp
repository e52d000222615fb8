// kfxtool offset: the offsets of the closed contours of a fixture file (the text form of vdContourFixture) at a
// distance, made by the program's group offsetting (Voronoi diagram driver and offset creator, arcs as arcs);
// written as fixture text on standard output.
//
//   offset FILE DIST   DIST > 0 offsets outwards, DIST < 0 inwards, 0 gives the contours oriented by nesting.
//                      Nothing left (an inward offset wider than the shape) prints no contour.
//   offset FILE DIST --passes N --stepover S
//                      N passes (1 to kMaxPasses) at |DIST|, |DIST| + S, |DIST| + 2 S, ... on the side DIST
//                      gives (not 0), S above 0, as the offset creator's pass series makes them: an inward series
//                      stops early at the first pass that leaves nothing. The contours of all passes are written
//                      in pass order.

#include "engines/vdGroupOffsetting.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxFixtureInput.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// Every pass walks the whole diagram once: a bound that keeps a mistyped count from running for hours.
constexpr int kMaxPasses = 10000;

int RunOffset(const QStringList& args);
const kfxCommand s_offset("offset", "offset FILE DIST [--passes N --stepover S]", RunOffset);

bool ParseNumber(const QString& text, double& value)
{
    const std::string s = text.toStdString();
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

bool ParseCount(const QString& text, int& value)
{
    const std::string s = text.toStdString();
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    return ec == std::errc() && ptr == end;
}

int RunOffset(const QStringList& args)
{
    // FILE DIST, then either no option or both options in either order.
    if (args.size() != 2 && args.size() != 6)
        return kfxUsageError(s_offset);
    double distance = 0.0;
    if (!ParseNumber(args[1], distance))
        return kfxFail(QStringLiteral("not a distance: %1").arg(args[1]));
    QString passesText;
    QString stepoverText;
    for (qsizetype i = 2; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--passes") && passesText.isNull())
            passesText = args[i + 1];
        else if (args[i] == QLatin1String("--stepover") && stepoverText.isNull())
            stepoverText = args[i + 1];
        else
            return kfxUsageError(s_offset);
    }
    const bool series = !passesText.isNull();
    int passes = 1;
    double stepover = 0.0;
    if (series) {
        if (!ParseCount(passesText, passes) || passes < 1 || passes > kMaxPasses)
            return kfxFail(QStringLiteral("the passes must be a whole number from 1 to %1, not \"%2\"")
                               .arg(kMaxPasses)
                               .arg(passesText));
        if (!ParseNumber(stepoverText, stepover) || stepover <= 0.0)
            return kfxFail(QStringLiteral("the stepover must be a number above 0, not \"%1\"").arg(stepoverText));
        if (distance == 0.0)
            return kfxFail(QStringLiteral("a pass series needs a distance other than 0 (its sign gives the side)"));
    }

    int status = 0;
    std::unique_ptr<vdContourGroup> group = kfxReadClosedContours(args[0], status);
    if (!group)
        return status;

    std::unique_ptr<vdContourGroup> result(vdGroupOffsetting::Offset(*group, distance, stepover, passes, true));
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
