// kfxtool toolpath-dump FILE: the fields of a toolpath archive (one toolpath object) or of a toolpath manager
// archive (version, toolpaths, current index, texture slots) as JSON.
//
// kfxtool toolpath-make FIXTURE OUT [--diameter D] [--depth D] [--inch] [--manager]: a small toolpath for tests.
// Every contour of the fixture file (the text form of vdContourFixture) becomes one machining segment cut at the
// depth (default 1) along its polygon with an end mill of the diameter (default 6), on a material block that holds
// the contours (10 thick, Z zero on top) in millimetres (inches with --inch). The toolpath archive is written to
// OUT, or with --manager a manager archive holding the toolpath.

#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcMoveStreamWriter.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "tools/kfxtool/kfxCommands.h"
#include "util/utUnits.h"

#include <QJsonObject>

#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Turns toolpath archives into JSON and builds small ones for tests. The dump loads the file into
// memory, tells the two archive kinds apart by their first two bytes and lets the loaded object
// fill in the JSON. The make command flattens contours to polygons, sizes the shared material
// block around them, builds a move stream that starts and ends at home, and stores it in either
// form the dump reads. An fwException from reading or storing an archive ends as a failed command.
int RunToolpathDump(const QStringList& args);
int RunToolpathMake(const QStringList& args);
// The handlers are declared first because each command object takes its handler, while the handler
// names the object in its usage errors.
const kfxCommand s_toolpathDump("toolpath-dump", "toolpath-dump FILE", RunToolpathDump);
const kfxCommand s_toolpathMake("toolpath-make",
                                "toolpath-make FIXTURE OUT [--diameter D] [--depth D] [--inch] [--manager]",
                                RunToolpathMake);

// Accepts the text only when from_chars consumes all of it: "6" passes, while "6mm" stops at the
// "m" and fails. The finite test is needed because from_chars also reads "inf" and "nan".
bool ParseNumber(const QString& text, double& value)
{
    const std::string s = text.toStdString();
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

// Returns false only when the file does not open. An empty file gives true with no bytes, and a
// short read shrinks the buffer to what arrived, so callers must check the size.
bool ReadFileBytes(const QString& path, std::vector<uint8_t>& bytes)
{
    fwDiskFile file;
    if (!file.Open(path.toStdString(), fwDiskFile::modeRead))
        return false;
    bytes.resize(size_t(file.GetLength()));
    const size_t n = bytes.empty() ? 0 : file.Read(bytes.data(), bytes.size());
    bytes.resize(n);
    return true;
}

int RunToolpathDump(const QStringList& args)
{
    if (args.size() != 1)
        return kfxUsageError(s_toolpathDump);
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(args[0], bytes))
        return kfxFail(QStringLiteral("\"%1\" cannot be opened").arg(args[0]));
    // The kind test below looks at bytes 0 and 1, so both must exist.
    if (bytes.size() < 2)
        return kfxFail(QStringLiteral("\"%1\" holds no archive").arg(args[0]));
    QJsonObject root;
    try {
        // The archive reads through this object, which is declared first so that it is destroyed
        // last.
        fwMemFile file(std::move(bytes));
        fwArchive ar(&file, fwArchive::load);
        // An object archive begins with the new-class tag; a manager archive with its version number.
        const bool isObject = file.Data()[0] == 0xFF && file.Data()[1] == 0xFF;
        if (isObject) {
            std::unique_ptr<mcToolpath> toolpath(ar.ReadObjectOf<mcToolpath>());
            if (!toolpath)
                return kfxFail(QStringLiteral("the archive holds no toolpath"));
            root[QStringLiteral("kind")] = QStringLiteral("toolpath");
            toolpath->Dump(root);
            const mcMoveStatistics& stats = toolpath->GetMoveStatistics();
            QJsonObject s;
            s[QStringLiteral("feedLength")] = stats.m_feedLength;
            s[QStringLiteral("plungeLength")] = stats.m_plungeLength;
            s[QStringLiteral("retractLength")] = stats.m_retractLength;
            s[QStringLiteral("rapidLength")] = stats.m_rapidLength;
            s[QStringLiteral("lowestZ")] = stats.m_lowestZ;
            root[QStringLiteral("statistics")] = s;
        } else {
            mcToolpathManager manager;
            manager.Serialize(ar);
            root[QStringLiteral("kind")] = QStringLiteral("manager");
            manager.Dump(root);
        }
    } catch (const fwException& e) {
        return kfxFail(QString::fromStdString(e.what()));
    }
    return kfxPrintJson(QJsonDocument(root));
}

// Checks the words, then builds and stores the toolpath. An option that lacks its value matches no
// branch and ends as a usage error. "--inch" converts nothing: coordinates, diameter and depth are
// taken as inches, and the defaults 6 and 1 stay as numbers.
int RunToolpathMake(const QStringList& args)
{
    if (args.size() < 2)
        return kfxUsageError(s_toolpathMake);
    double diameter = 6.0;
    double depth = 1.0;
    bool inMM = true;
    bool asManager = false;
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--diameter") && i + 1 < args.size()) {
            if (!ParseNumber(args[++i], diameter) || diameter <= 0.0)
                return kfxFail(QStringLiteral("not a diameter: %1").arg(args[i]));
        } else if (args[i] == QLatin1String("--depth") && i + 1 < args.size()) {
            if (!ParseNumber(args[++i], depth) || depth < 0.0)
                return kfxFail(QStringLiteral("not a depth: %1").arg(args[i]));
        } else if (args[i] == QLatin1String("--inch")) {
            inMM = false;
        } else if (args[i] == QLatin1String("--manager")) {
            asManager = true;
        } else {
            return kfxUsageError(s_toolpathMake);
        }
    }

    vdContourFixture::ContourList contours;
    try {
        contours = vdContourFixture::ReadFile(args[0]);
    } catch (const vdContourFixtureError& e) {
        return kfxFail(QString::fromStdString(e.what()));
    }
    // The inch value is about the same distance: 0.01 / 25.4 is roughly 0.0004.
    const double tolerance = inMM ? 0.01 : 0.0004;
    std::vector<std::vector<gePoint2>> paths;
    geBox2 extents;
    for (const auto& c : contours) {
        std::vector<gePoint2> points;
        if (!c || c->GetPolygonPoints(points, tolerance) < 2)
            continue;
        // Only contours that will be cut widen the extents, and this must come before the points
        // are moved away.
        for (const gePoint2& p : points)
            extents.Merge(p.x, p.y);
        paths.push_back(std::move(points));
    }
    // Without a path the extents have had no point merged, so the block must not be sized from
    // them.
    if (paths.empty())
        return kfxFail(QStringLiteral("%1 holds no contour to cut").arg(args[0]));

    // The block holds the contours; the setup is the job's default.
    mcMaterialBlock& block = mcGetMaterialBlock();
    // Leaves one diameter free on each side. Contours spanning 0..100 by 0..50 with a 6 mm cutter
    // give a block of 112 by 62 whose corner is at (-6, -6).
    block.SetBlock(inMM, extents.XLength() + 2.0 * diameter, extents.YLength() + 2.0 * diameter, inMM ? 10.0 : 0.4, BLC,
                   gePoint2(extents.MinX() - diameter, extents.MinY() - diameter), Z_TOP);
    utSetInMM(inMM);
    const mcToolpathPosData setup;

    mcToolData data;
    data.m_inMM = inMM;
    data.m_diameter = diameter;
    auto toolpath = std::make_unique<mcToolpath>(QStringLiteral("Made"), new mcEndMillTool(data, 4.0 * diameter, false),
                                                 setup, nullptr);
    toolpath->SetString(QStringLiteral("EditingDialog"), QStringLiteral("uiProfileMachineForm"));
    const float cutZ = DepthToAbsoluteZ(depth);
    const mcMovePoint home(setup.m_homeX, setup.m_homeY, setup.m_homeZ, setup.m_homeA);
    const mcLinkMoveSettings link = mcLinkMoveSettings::FromSetup(setup);
    // The callback changes nothing outside itself except the buffer, and starts again from home on
    // each call, so repeated calls describe the same moves.
    mcBuiltMoveStream built = mcMoveStreamBuild([&](uint8_t* buffer, int offset) {
        mcMovePoint current = home;
        // The Write...Record functions return a length to add to the offset, while mcWriteMoveTo
        // and mcWriteRetract return the new offset itself. Mixing up "+=" and "=" would misplace
        // every later record.
        offset += WritePointRecord(MT_START, current, buffer, offset);
        for (const std::vector<gePoint2>& path : paths) {
            const mcMovePoint first(float(path[0].x), float(path[0].y), float(link.safeZ), 0.0f);
            offset = mcWriteMoveTo(current, first, buffer, offset, link);
            offset += WritePointRecord(MT_SEGMENT_START, current, buffer, offset);
            offset = mcWriteMoveTo(current, mcMovePoint(first.x, first.y, cutZ, 0.0f), buffer, offset, link);
            // Point 0 was reached by the move down, so n points give n - 1 feeds. No feed is added
            // from the last point back to the first.
            for (size_t i = 1; i < path.size(); ++i) {
                const mcMovePoint next(float(path[i].x), float(path[i].y), cutZ, 0.0f);
                offset += WriteMoveRecord(MT_FEED, current, next, buffer, offset);
                current = next;
            }
            offset = mcWriteRetract(current, buffer, offset, link);
            offset += WritePointRecord(MT_SEGMENT_END, current, buffer, offset);
        }
        // Home lies above the safe height: one rapid straight to it.
        offset += WriteMoveRecord(MT_RAPID, current, home, buffer, offset);
        offset += WritePointRecord(MT_END, home, buffer, offset);
        return offset;
    });
    if (!built.data)
        return kfxFail(QStringLiteral("no moves were made"));
    // Only the buffer is given up here; built.size is read again for the report.
    toolpath->SetMoves(built.data.release(), built.size);

    try {
        fwDiskFile file;
        if (!file.Open(args[1].toStdString(), fwDiskFile::modeCreate))
            return kfxFail(QStringLiteral("\"%1\" cannot be created").arg(args[1]));
        fwArchive ar(&file, fwArchive::store);
        if (asManager) {
            mcToolpathManager manager;
            // The manager receives the raw pointer and toolpath is null from here on, so nothing
            // below may use it.
            manager.AddToolpath(toolpath.release());
            manager.Serialize(ar);
            ar.Close();
        } else {
            ar.WriteObject(toolpath.get());
            ar.Close();
        }
        // The archive writes through the file, so it is closed first. Both closes stay inside the
        // try so that an fwException from them is reported too.
        file.Close();
    } catch (const fwException& e) {
        return kfxFail(QString::fromStdString(e.what()));
    }
    QJsonObject root;
    root[QStringLiteral("written")] = args[1];
    // Counts the contours that were cut, which can be fewer than the fixture holds.
    root[QStringLiteral("contours")] = int(paths.size());
    root[QStringLiteral("streamLength")] = built.size;
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
