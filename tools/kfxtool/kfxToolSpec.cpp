/*
 * Gives the developer commands their shared means of setting up and recording a machining run.
 * Tool specs and overrides become millimetre tools, contours come from fixture files, and
 * toolpaths go to archives, raw move streams or a short JSON summary. The global units and
 * material block are reset by one function, to be called before a toolpath is computed. Failures
 * come back as a false or null result with an error text; exceptions from file, archive and
 * fixture reading are caught here and turned into such texts.
 */
#include "tools/kfxtool/kfxToolSpec.h"

#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcBallNoseTool.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcMoveRecord.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcVBitTool.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "util/utUnits.h"

#include <QFile>
#include <QJsonObject>

#include <charconv>
#include <cmath>
#include <string>

namespace {

bool ParsePositive(const QString& text, double& value)
{
    const std::string s = text.trimmed().toStdString();
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    // The whole text must be used up, so "3mm" fails, as do an empty text, zero and infinity. The
    // decimal sign is a point whatever the locale. The value can be overwritten even when the
    // result is false, as with "-2".
    return !s.empty() && ec == std::errc() && ptr == end && std::isfinite(value) && value > 0.0;
}

// The cutting data of a new millimetre tool in the tool database.
void FillNewToolData(mcToolData& data, double diameter, const kfxToolOverrides& o)
{
    data.m_inMM = true;
    data.m_diameter = diameter;
    data.m_stepdown = o.stepdown;
    data.m_stepover = o.stepover;
    // One stepover override serves both the normal and the clearing stepover.
    data.m_clearStepover = o.stepover;
    data.m_feedRate = o.feed;
    data.m_plungeRate = o.plunge;
    // Feed and plunge overrides are therefore millimetres per second.
    data.m_rateUnits = MM_SEC;
    data.m_spindleSpeed = 12000;
    data.m_toolNumber = 1;
}

} // namespace

bool kfxParseToolOverride(const QStringList& args, qsizetype& i, kfxToolOverrides& overrides, QString& error)
{
    // False has two meanings for the caller: with an empty error the argument is not one of these
    // options, with a text its value is missing or bad. Clearing the error first keeps the two
    // apart.
    error.clear();
    const QString& a = args[i];
    double* target = nullptr;
    if (a == QLatin1String("--stepdown"))
        target = &overrides.stepdown;
    else if (a == QLatin1String("--stepover"))
        target = &overrides.stepover;
    else if (a == QLatin1String("--feed"))
        target = &overrides.feed;
    else if (a == QLatin1String("--plunge"))
        target = &overrides.plunge;
    if (!target)
        return false;
    if (i + 1 >= args.size()) {
        error = QStringLiteral("%1 needs a value").arg(a);
        return false;
    }
    // Moves the index to the value. The reference taken above still names the option, so the
    // message can show both.
    if (!ParsePositive(args[++i], *target)) {
        error = QStringLiteral("%1 must be a number above 0: %2").arg(a, args[i]);
        return false;
    }
    return true;
}

std::unique_ptr<mcTool> kfxParseToolSpec(const QString& spec, const kfxToolOverrides& overrides, QString& error)
{
    const QStringList parts = spec.split(QLatin1Char(':'));
    const QString kind = parts.value(0).trimmed().toLower();
    // Only a V-bit has a third part. An unknown kind with two parts passes this test and gets its
    // own message at the end.
    const int expected = kind == QLatin1String("vbit") ? 3 : 2;
    double diameter = 0.0;
    // The count is tested first, which makes the access to the second part valid.
    if (parts.size() != expected || !ParsePositive(parts[1], diameter)) {
        error = QStringLiteral("not a tool: %1 (endmill:D, ballnose:D or vbit:D:ANGLE)").arg(spec);
        return nullptr;
    }
    mcToolData data;
    FillNewToolData(data, diameter, overrides);
    if (kind == QLatin1String("endmill"))
        return std::make_unique<mcEndMillTool>(data, 0.0, false);
    if (kind == QLatin1String("ballnose"))
        return std::make_unique<mcBallNoseTool>(data);
    if (kind == QLatin1String("vbit")) {
        double angle = 0.0;
        // Zero is refused by the parser and 180 by the comparison, so both ends are excluded.
        if (!ParsePositive(parts[2], angle) || angle >= 180.0) {
            error = QStringLiteral("a V-bit's angle lies between 0 and 180 degrees: %1").arg(parts[2]);
            return nullptr;
        }
        return std::make_unique<mcVBitTool>(angle, data);
    }
    error = QStringLiteral("not a tool kind: %1 (endmill, ballnose or vbit)").arg(parts[0]);
    return nullptr;
}

std::unique_ptr<mcTool> kfxParseToolSpec(const QString& spec, QString& error)
{
    return kfxParseToolSpec(spec, kfxToolOverrides(), error);
}

mcToolpathPosData kfxSetUpMillimetreJob()
{
    utSetInMM(true);
    // The block is shared by the whole program, so it is replaced with a fresh one before the
    // units are set; nothing from an earlier job stays in it.
    mcGetMaterialBlock() = mcMaterialBlock();
    mcGetMaterialBlock().SetUnits(true, false);
    return mcToolpathPosData();
}

bool kfxWriteToolpathFiles(const mcToolpath& toolpath, const QString& out, const QString& streamPath, QString& error)
{
    try {
        fwDiskFile file;
        if (!file.Open(out.toStdString(), fwDiskFile::modeCreate)) {
            error = QStringLiteral("\"%1\" cannot be created").arg(out);
            return false;
        }
        fwArchive ar(&file, fwArchive::store);
        ar.WriteObject(&toolpath);
        // The archive is closed before the file it writes to, so that its last data can still go
        // out. Both closes lie inside the try block, and an error there is reported like any
        // other.
        ar.Close();
        file.Close();
    } catch (const fwException& e) {
        error = QString::fromStdString(e.what());
        return false;
    }
    // The raw stream is optional; an empty path means the archive alone was wanted.
    if (streamPath.isEmpty())
        return true;
    QFile stream(streamPath);
    const qint64 size = toolpath.GetMovesLength();
    // A toolpath without moves still creates an empty file. A write that stores fewer bytes than
    // asked counts as a failure.
    if (!stream.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        (size > 0 && stream.write(reinterpret_cast<const char*>(toolpath.GetMoves()), size) != size)) {
        error = QStringLiteral("\"%1\" cannot be written").arg(streamPath);
        return false;
    }
    return true;
}

bool kfxWriteGroupFixture(const vdContourGroup* group, const QString& path, QString& error)
{
    std::vector<const vdContour*> contours;
    // A null group is allowed and gives a fixture without contours.
    if (group)
        for (POSITION pos = group->GetHeadPosition(); pos;)
            contours.push_back(vdContourGroup::GetNext(pos));
    const std::string text = vdContourFixture::Write(contours);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
        error = QStringLiteral("\"%1\" cannot be written").arg(path);
        return false;
    }
    return true;
}

QJsonObject kfxStreamSummary(const mcToolpath& toolpath)
{
    QJsonObject out;
    out[QStringLiteral("bytes")] = toolpath.GetMovesLength();
    int records = 0, segments = 0;
    for (const mcMoveRecord* r = mcFirstMoveRecord(toolpath.GetMoves()); r; r = r->Next(false, false)) {
        ++records;
        // The comparison adds 1 for a segment start and 0 for any other record.
        segments += r->m_type == MT_SEGMENT_START;
    }
    // One more than the loop visited: 5 visited records are reported as 6. Without a move buffer
    // the count is 0.
    out[QStringLiteral("records")] = toolpath.GetMoves() ? records + 1 : 0;
    out[QStringLiteral("segments")] = segments;
    return out;
}

bool kfxReadFixtureGroup(const QString& path, vdContourGroup& group, QString& error)
{
    try {
        // The file is read in full before the first contour is added, so a read error leaves the
        // group as it was. Contours are appended to those already in the group, and each one is
        // released to it.
        for (auto& c : vdContourFixture::ReadFile(path))
            group.AddTail(c.release());
    } catch (const vdContourFixtureError& e) {
        error = QString::fromStdString(e.what());
        return false;
    }
    return true;
}

std::unique_ptr<fwObject> kfxReadArchiveObject(const QString& path, const fwRuntimeClass* expected, const QString& what,
                                               QString& error)
{
    // Declared outside the try block because the object has to outlive the file and the archive it
    // is read from.
    std::unique_ptr<fwObject> object;
    try {
        fwDiskFile file;
        if (!file.Open(path.toStdString(), fwDiskFile::modeRead)) {
            error = QStringLiteral("\"%1\" cannot be opened").arg(path);
            return nullptr;
        }
        fwArchive ar(&file, fwArchive::load);
        // The expected class goes to the archive, and callers count on it when they cast the
        // result.
        object.reset(ar.ReadObject(expected));
    } catch (const fwException& e) {
        error = QString::fromStdString(e.what());
        return nullptr;
    }
    // Reading can also give null without an exception; this sets the error so that each null
    // result comes with a text.
    if (!object)
        error = QStringLiteral("the archive holds no %1").arg(what);
    return object;
}

std::unique_ptr<mcToolpath> kfxReadToolpathArchive(const QString& path, QString& error)
{
    std::unique_ptr<fwObject> object =
        kfxReadArchiveObject(path, mcToolpath::ThisClass(), QStringLiteral("toolpath"), error);
    // The unchecked cast rests on the class passed to the read above. A null object stays null,
    // with the error already set.
    return std::unique_ptr<mcToolpath>(static_cast<mcToolpath*>(object.release()));
}
