// Fuzz target of the post-processor definition reader and the machine-file output: the input is written to a
// definition file, read without a script engine (no script runs), and a definition that loads writes a small fixed
// toolpath (rapids, a plunge, feeds, a clockwise and an anticlockwise arc, a retract) as a machine file, which is
// deleted afterwards. Messages go to a recording sink. Anything but a refusal with a message is a fault.

#include "geometry/vdArcSpan.h"
#include "machining/mcConfigPostProcessor.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcMoveRecord.h"
#include "machining/mcMoveStreamWriter.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpathOutputContext.h"
#include "machining/mcToolpathOutputHeader.h"
#include "util/utMessageSink.h"
#include "util/utParameterList.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string g_dir;        // the process's own folder: the definition and the machine files
std::string g_definition; // the definition file, rewritten for every input
mcBuiltMoveStream g_stream;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The fixed toolpath: from home a rapid over the start, a plunge, feeds, a clockwise and an anticlockwise arc
// (as arc records with their lines), a retract, a rapid to a second cut, a plunge, a feed, the retract and home.
mcBuiltMoveStream BuildStream()
{
    return mcMoveStreamBuild([](uint8_t* buffer, int offset) {
        const mcLinkMoveSettings link(5.0, 0.0f, true);
        const mcMovePoint home(0.0f, 0.0f, 20.0f);
        mcMovePoint current = home;
        std::vector<gePoint3> scratch;
        offset += WritePointRecord(MT_START, home, buffer, offset);
        offset = mcWriteMoveTo(current, mcMovePoint(10.0f, 10.0f, -1.5f), buffer, offset, link);
        offset += WritePointRecord(MT_SEGMENT_START, current, buffer, offset);
        auto feed = [&](float x, float y, float z) {
            const mcMovePoint to(x, y, z);
            offset += WriteMoveRecord(MT_FEED, current, to, buffer, offset);
            current = to;
        };
        auto arc = [&](float x, float y, double bulge) {
            const mcMovePoint to(x, y, current.z);
            const vdArcSpan span(gePoint3(current.x, current.y, current.z), gePoint3(x, y, current.z), bulge);
            offset += WriteArcSpanRecords(span, current, to, buffer, offset, 0.01, scratch);
            current = to;
        };
        feed(30.0f, 10.0f, -1.5f);
        arc(30.0f, 30.0f, -0.6); // clockwise
        feed(10.0f, 30.0f, -1.5f);
        arc(10.0f, 10.0f, 0.8); // anticlockwise
        offset = mcWriteRetract(current, buffer, offset, link);
        offset += WritePointRecord(MT_SEGMENT_END, current, buffer, offset);
        offset = mcWriteMoveTo(current, mcMovePoint(50.0f, 5.0f, -0.75f), buffer, offset, link);
        feed(60.0f, 5.5f, -1.0f);
        offset = mcWriteRetract(current, buffer, offset, link);
        offset = mcWriteMoveTo(current, home, buffer, offset, link);
        offset += WritePointRecord(MT_END, home, buffer, offset);
        return offset;
    });
}

// A millimetre job: block 100 x 100 x 10 with its top at 0, safe gap 5, start gap 2, home (0, 0, 20); a tool with
// feed 1000 and plunge 250 mm/min at 12000 rpm.
void FillHeader(mcToolpathOutputHeader& h, const std::string& out)
{
    h.m_units = 1;
    h.m_materialBlock.SetBlock(true, 100, 100, 10, BLC, gePoint2(0, 0), Z_TOP);
    const double box[6] = {0, 0, -10, 100, 100, 0};
    std::copy(box, box + 6, h.m_materialBox);
    h.m_posData.m_inMM = true;
    h.m_posData.SetSafeZGap(5);
    h.m_posData.SetStartZGap(2);
    h.m_posData.m_homeZ = 20;
    h.m_toolData.m_inMM = true;
    h.m_toolData.m_feedRate = 1000;
    h.m_toolData.m_plungeRate = 250;
    h.m_toolData.m_rateUnits = MM_MIN;
    h.m_toolData.m_spindleSpeed = 12000;
    h.m_toolData.m_toolNumber = 1;
    h.m_toolData.SetName("End Mill");
    h.SetToolpathName("Profile");
    h.SetToolpathNotes("Fuzz");
    h.SetOutputFileName(out.c_str());
}

// Removes the machine files the output completed. Nothing else may be left in the folder but the definition: no
// temporary file of an abandoned output, nothing written into new folders.
void ClearOutputs(const std::vector<std::string>& written)
{
    QDir dir(QString::fromStdString(g_dir));
    const QString keep = QFileInfo(QString::fromStdString(g_definition)).fileName();
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (f.fileName() == keep)
            continue;
        const std::string path = f.absoluteFilePath().toStdString();
        Check(std::find(written.begin(), written.end(), path) != written.end());
        Check(QFile::remove(f.absoluteFilePath()));
    }
    Check(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string pattern = QDir::tempPath().toStdString() + "/fuzz_postp_XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    g_dir = pattern;
    g_definition = g_dir + "/definition.pp";
    std::atexit([] { QDir(QString::fromStdString(g_dir)).removeRecursively(); });
    g_stream = BuildStream();
    Check(g_stream.data && mcValidateMoveStream(g_stream.data.get(), g_stream.size));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(g_definition.c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);

    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);
    std::vector<std::string> written;
    {
        mcConfigPostProcessor pp(QString::fromStdString(g_definition), nullptr);
        // A definition refused says why.
        if (pp.LoadFailed()) {
            Check(!sink.messages.empty() || !pp.GetMessages().isEmpty());
        } else {
            std::tm fixed{};
            fixed.tm_year = 124;
            fixed.tm_mon = 4;
            fixed.tm_mday = 17;
            fixed.tm_hour = 14;
            fixed.tm_min = 30;
            pp.SetFixedTime(fixed);
            mcToolpathOutputHeader header;
            FillHeader(header, g_dir + "/out.nc");
            utParameterList parameters;
            if (pp.BeginOutput(&header, nullptr, &parameters)) {
                mcOutputMoveStream(&pp, g_stream.data.get(), g_stream.size, &header, false);
                // A second toolpath of the same file with another tool.
                mcToolpathOutputHeader second(header);
                second.m_toolData.m_toolNumber = 2;
                second.m_toolData.m_feedRate = 40;
                second.m_toolData.m_rateUnits = INCHES_MIN;
                if (pp.OutputIndexFile(&second))
                    mcOutputMoveStream(&pp, g_stream.data.get(), g_stream.size, &second, false);
                pp.EndOutput();
                Check(!pp.IsFileOpen());
            }
            // Files completed are named by their full path (the folder is absolute).
            for (const std::string& w : pp.GetWrittenFiles())
                written.push_back(QFileInfo(QString::fromStdString(w)).absoluteFilePath().toStdString());
        }
        // An output refused at its beginning keeps its file open until the post-processor ends, which removes it.
    }
    ClearOutputs(written);
    return 0;
}
