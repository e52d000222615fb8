// Reads arbitrary bytes as a sibling product's file through the job's readers: the first byte picks the kind
// (even: a ".y3m" machining model, odd: a ".mgx" photo carving), the rest is the whole compound file or the file's
// streams one after the other (see FuzzSplitCompoundFile.h). Anything but an import or a clean refusal is a fault.
#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "fuzz/FuzzScratch.h"
#include "fuzz/FuzzSplitCompoundFile.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpathManager.h"
#include "util/utMessageSink.h"
#include "util/utProfile.h"

#include <QDir>
#include <QString>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const std::vector<FuzzStreamName> kY3mStreams = {{"PositionData", "Position"},
                                                 {"VersionData", "Version"},
                                                 {"ReliefData", "ViewData"},
                                                 {"VectorData", "Boundary"},
                                                 {"ToolpathData", "Toolpath"}};
const std::vector<FuzzStreamName> kMgxStreams = {{"ImagraData", "Data"},       {"ImagraData", "MaterialSize"},
                                                 {"ImagraData", "Simulation"}, {"ImagraData", "ToolpathParameters"},
                                                 {"ImagraData", "Tools"},      {"ReliefData", "ImageRelief"},
                                                 {"ImageData", "Image"},       {"ToolpathData", "Toolpath"}};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzUseScratchSettings(QStringLiteral("kfx_fuzz_sibling"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool mgx = data[0] & 1;
    static const QDir scratch(FuzzScratchFolder(QStringLiteral("kfx_fuzz_sibling")));
    const QString path = scratch.filePath(mgx ? QStringLiteral("sibling.mgx") : QStringLiteral("sibling.y3m"));
    if (!FuzzWriteCompoundInput(path, mgx ? kMgxStreams : kY3mStreams, data + 1, size - 1))
        return 0;
    utRecordingMessageSink messages;
    utScopedMessageSink sink(&messages);
    // One open settings file for all that the document reads and writes of it (see fuzz_jobfile).
    const utProfileBatch settings;
    mcGetMaterialBlock().SetBlock(true, 300.0, 200.0, 18.0, BLC, gePoint2(0.0, 0.0), Z_TOP);
    {
        KorvaneRecordingDocFrame frame;
        KorvaneCadDoc doc(&frame);
        doc.ImportSiblingFile(path);
    }
    mcGetToolpathManager().DeleteAllToolpaths();
    mcGetMaterialBlock() = mcMaterialBlock();
    return 0;
}
