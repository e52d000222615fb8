// Feeds arbitrary text to the job document's script runner (kfxtool doc-script): every step, with its numbers,
// names and lists, over a new job. A folder made once holds a contour fixture ("sq.fix") and a toolpath archive
// ("tp.arc") for the steps that read files. Anything but a clean script error is a fault.
#include "app/KorvaneDocScript.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcMoveStreamWriter.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathPosData.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"
#include "util/utProfile.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

QString g_folder;

void WriteFixtures()
{
    g_folder = QDir::temp().filePath(QStringLiteral("kfx_fuzz_doc_script"));
    QDir().mkpath(g_folder);
    QFile fixture(QDir(g_folder).filePath(QStringLiteral("sq.fix")));
    if (fixture.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fixture.write("contour closed\n p 0 0 0\n l 5 0 0\n l 5 5 0\n l 0 5 0\nend\n");
    fixture.close();

    mcToolData data;
    data.m_inMM = true;
    data.m_diameter = 6.0;
    mcToolpath toolpath(QStringLiteral("T"), new mcEndMillTool(data, 25.0, false), mcToolpathPosData(), nullptr);
    const mcMovePoint a(0, 0, 5), b(0, 0, -1), c(10, 0, -1), d(10, 10, -1);
    const int n = WriteMoveRecord(MT_PLUNGE, a, b, nullptr, 0) + WriteMoveRecord(MT_FEED, b, c, nullptr, 0) +
                  WriteMoveRecord(MT_FEED, c, d, nullptr, 0) + WriteMoveRecord(MT_END, d, d, nullptr, 0);
    auto* moves = new uint8_t[size_t(n)];
    int at = WriteMoveRecord(MT_PLUNGE, a, b, moves, 0);
    at += WriteMoveRecord(MT_FEED, b, c, moves, at);
    at += WriteMoveRecord(MT_FEED, c, d, moves, at);
    WriteMoveRecord(MT_END, d, d, moves, at);
    toolpath.SetMoves(moves, n);
    fwDiskFile file;
    if (file.Open(QDir(g_folder).filePath(QStringLiteral("tp.arc")).toStdString(), fwDiskFile::modeCreate)) {
        fwArchive ar(&file, fwArchive::store);
        ar.WriteObject(&toolpath);
        ar.Close();
        file.Close();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (g_folder.isEmpty())
        WriteFixtures();
    const QString script = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // The export steps write wherever their path points: not while fuzzing.
    if (script.contains(QLatin1String("export")))
        return 0;
    // One open settings file for all that the new job and the steps read and write of it, as a batch of the
    // program's does, instead of opening it again for every key.
    const utProfileBatch settings;
    try {
        KorvaneRunDocScript(script, g_folder, KorvaneDocScriptOptions());
    } catch (const KorvaneDocScriptError&) {
    }
    return 0;
}
