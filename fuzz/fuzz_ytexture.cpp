// Feeds arbitrary bytes to the vector texture definition reader: parsed, and when the reader takes them, applied
// to a texture form's settings with a tool as the form's Load does (through a file, so that opening and reading
// run too). Anything but a clean refusal or a loaded definition within the form's ranges is a fault.
#include "machining/mcEndMillTool.h"
#include "machining/mcToolData.h"
#include "strategies/TextureFile.h"
#include "strategies/TextureToolpath.h"
#include "util/utMessageSink.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

struct Setup
{
    Setup()
    {
        path = QDir::temp().filePath(QStringLiteral("fuzz_ytexture_%1.ytexture").arg(getpid()));
        mcToolData cutting;
        cutting.m_inMM = true;
        cutting.m_diameter = 6.0;
        cutting.m_stepdown = 1.0;
        cutting.m_stepover = 2.4;
        tool = std::make_unique<mcEndMillTool>(cutting, 0.0, false);
        utSetMessageSink(&sink);
    }
    QString path;
    std::unique_ptr<mcTool> tool;
    utRecordingMessageSink sink;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    TextureFileContents contents;
    ParseTextureFile(bytes, contents);

    QFile file(setup.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes);
    file.close();
    TextureToolpathData settings;
    if (LoadTextureFile(setup.path, settings, setup.tool.get()) && !AreTextureSettingsInRange(settings))
        std::abort();
    setup.sink.messages.clear();
    return 0;
}
