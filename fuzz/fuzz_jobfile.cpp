// Reads arbitrary bytes as a job file through the job document's reader. Input that begins with the compound-file
// signature is the whole file; any other input is cut into the eight streams of a job (each a uint16 length and
// its bytes, in writing order), which are put into a compound file of the job's storages, so that the readers
// behind the container get the bytes. Anything but a clean failure with its code is a fault.
#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneJobFile.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpathManager.h"
#include "util/utMessageSink.h"
#include "util/utOleStreamFile.h"
#include "util/utSSFile.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

struct StreamName
{
    const char* storage;
    const char* stream;
};
const StreamName kStreams[] = {{"VersionData", "Version"},       {"VectorData", "MaterialSize"},
                               {"VectorData", "DocumentData"},   {"VectorData", "2dDataV2"},
                               {"ModelObjects", "ObjectData"},   {"Toolpaths", "ToolpathData"},
                               {"Toolpaths", "ToolpathPosData"}, {"Toolpaths", "Simulation"}};

bool WriteSplitFile(const QString& path, const uint8_t* data, size_t size)
{
    utSSFile file;
    if (!file.Create(path, STGM_CREATE | STGM_READWRITE))
        return false;
    size_t at = 0;
    QString current;
    for (const StreamName& s : kStreams) {
        if (at + 2 > size)
            break;
        size_t n = size_t(data[at]) | size_t(data[at + 1]) << 8;
        at += 2;
        n = std::min(n, size - at);
        if (current != QLatin1String(s.storage)) {
            if (!current.isEmpty())
                file.CloseStorage();
            current = QLatin1String(s.storage);
            if (!file.CreateStorage(current, true, STGM_READWRITE))
                return false;
        }
        utOleStreamFile stream;
        if (!file.CreateStream(QLatin1String(s.stream), stream, STGM_READWRITE))
            return false;
        if (n)
            stream.Write(data + at, n);
        stream.Close();
        at += n;
    }
    return file.Close();
}

} // namespace

// A job read writes its shading settings to the settings file: that goes to a folder of the fuzzer's own.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const QString config = QDir::temp().filePath(QStringLiteral("kfx_fuzz_jobfile_config"));
    QDir().mkpath(config);
    setenv("XDG_CONFIG_HOME", config.toLocal8Bit().constData(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = QDir::temp().filePath(QStringLiteral("kfx_fuzz_jobfile_%1.krf")).arg(getpid());
    if (size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    } else if (!WriteSplitFile(path, data, size)) {
        return 0;
    }
    utRecordingMessageSink messages;
    utScopedMessageSink sink(&messages);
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
