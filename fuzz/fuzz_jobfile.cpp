// Reads arbitrary bytes as a job file through the job document's reader. Input that begins with the compound-file
// signature is the whole file; any other input is cut into the eight streams of a job (each a uint16 length and
// its bytes, in writing order), which are put into a compound file of the job's storages, so that the readers
// behind the container get the bytes. Anything but a clean failure with its code is a fault.
#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneJobFile.h"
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

const std::vector<FuzzStreamName> kStreams = {{"VersionData", "Version"},       {"VectorData", "MaterialSize"},
                                              {"VectorData", "DocumentData"},   {"VectorData", "2dDataV2"},
                                              {"ModelObjects", "ObjectData"},   {"Toolpaths", "ToolpathData"},
                                              {"Toolpaths", "ToolpathPosData"}, {"Toolpaths", "Simulation"}};

} // namespace

// A job read writes its shading settings to the settings file: that goes to a scratch folder of the fuzzer's own.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzUseScratchSettings(QStringLiteral("kfx_fuzz_jobfile"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path =
        QDir(FuzzScratchFolder(QStringLiteral("kfx_fuzz_jobfile"))).filePath(QStringLiteral("job.krf"));
    if (!FuzzWriteCompoundInput(path, kStreams, data, size))
        return 0;
    utRecordingMessageSink messages;
    utScopedMessageSink sink(&messages);
    // The settings the document and the reader read and write go through one open settings file per input, as
    // a batch of the program's does, instead of opening it again for every key.
    const utProfileBatch settings;
    {
        KorvaneRecordingDocFrame frame;
        KorvaneCadDoc doc(&frame);
        KorvaneJobFile job(doc);
        job.SetImportsAllowed(false);
        KorvaneOpenDocumentFile(job, doc, path);
    }
    mcGetToolpathManager().DeleteAllToolpaths();
    mcGetMaterialBlock() = mcMaterialBlock();
    return 0;
}
