// Fuzz target of the PostScript import's readers of outside bytes: the input is read as pstoedit's flat
// PostScript (turned into the converter's description, which is then parsed), as a converter description itself
// and as an EPS header.

#include "geometry/geBox2.h"
#include "geometry/vdContourGroup.h"
#include "io/PScriptConverter.h"
#include "platform/psconvert/psFlatPostScript.h"
#include "util/utMessageSink.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Parse messages go nowhere.
class QuietSink : public utMessageSink
{
public:
    int Show(const QString&, unsigned, const QString&) override { return IDOK; }
    void ShowPlain(const QString&) override {}
};

// Made once: the sink and the file the readers read the input from.
struct Setup
{
    QuietSink sink;
    utScopedMessageSink scoped{&sink};
    QString path =
        QDir::temp().filePath(QStringLiteral("fuzz_postscript.%1").arg(QCoreApplication::applicationPid()));
};

void ReadAsDescription(const QString& path, const QByteArray& bytes)
{
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.write(bytes);
    }
    PScriptConverter converter;
    converter.ReadDescription(path);
    for (const bool inMM : {true, false}) {
        std::unique_ptr<vdContourGroup> group(converter.TakeContours(inMM));
        if (group)
            group->BoundingBox2D();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ReadAsDescription(setup.path, psDescriptionOf(bytes));
    ReadAsDescription(setup.path, bytes);
    QStringList names;
    geBox2 box;
    QByteArray lineEnding;
    PScriptConverter::ScanEpsHeader(setup.path, names, box, lineEnding);
    return 0;
}
