// Feeds arbitrary bytes to the readers of single-line font files: the first byte picks the target.
//   0: the bytes are a whole ".yfont" compound file, loaded as a font and asked for characters;
//   1: the bytes are the font header stream; 2: the glyph block stream;
//   3: the bytes are a glyph outline of polygon and curve records for the TrueType conversion.
// Anything but a clean failure or a clean exception is a fault.
#include "drawing/txtChar.h"
#include "drawing/txtKorvaneFont.h"
#include "drawing/txtTtfFont.h"
#include "geometry/vdContourGroup.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

void UseFont(txtKorvaneFont& font)
{
    font.SetHeight(2.0);
    std::unique_ptr<txtChar> previous;
    for (int code : {65, 32, 233, 300}) {
        std::unique_ptr<txtChar> c(font.GetChar(code, previous.get()));
        previous = std::move(c);
    }
}

void LoadStream(const uint8_t* data, size_t size, bool header)
{
    fwMemFile file;
    file.Write(data, size);
    file.SeekToBegin();
    txtKorvaneFont font;
    try {
        fwArchive ar(&file, fwArchive::load);
        if (header)
            font.SerializeVersionInfo(ar);
        else
            font.SerializeGlyphData(ar);
    } catch (const fwException&) {
        return;
    }
    UseFont(font);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0] % 4;
    ++data;
    --size;
    if (mode == 0) {
        const QString path = QDir::tempPath() + QStringLiteral("/fuzz_yfont_%1.yfont").arg(getpid());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
        file.close();
        {
            txtKorvaneFont font(path);
            if (!font.IsInvalid())
                UseFont(font);
        }
        QFile::remove(path);
    } else if (mode == 1 || mode == 2) {
        LoadStream(data, size, mode == 1);
    } else {
        std::unique_ptr<vdContourGroup> group(txtTtfFont::ConvertOutline(data, size, 0.001));
    }
    return 0;
}
