#include "view3d/y3dImageSaver.h"

#include <QFile>
#include <QImage>
#include <QSaveFile>

#include <Magick++.h>

#include <cstring>
#include <exception>
#include <mutex>

namespace {

void InitialiseMagick()
{
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

// The picture top row first, three bytes a pixel. The reader gives rows bottom first in red, green, blue order;
// a device-independent bitmap stores them bottom first in blue, green, red order, which is what exchanging the
// first and third byte makes of them, so the rows are turned over and the bytes kept.
QImage ToImage(const uint8_t* rgb, int width, int height)
{
    QImage img(width, height, QImage::Format_RGB888);
    if (img.isNull())
        return img;
    const size_t row = size_t(width) * 3;
    for (int y = 0; y < height; ++y)
        std::memcpy(img.scanLine(height - 1 - y), rgb + size_t(y) * row, row);
    return img;
}

} // namespace

bool y3dImageSaver::Save(const QString& path, int type, const uint8_t* rgb, int width, int height, QString* error)
{
    if (!rgb || width <= 0 || height <= 0) {
        if (error)
            *error = QStringLiteral("no image");
        return false;
    }
    if (type == gif) {
        // Packed top-down rows for GraphicsMagick.
        std::vector<uint8_t> packed(size_t(width) * size_t(height) * 3);
        const size_t row = size_t(width) * 3;
        for (int y = 0; y < height; ++y)
            std::memcpy(packed.data() + size_t(height - 1 - y) * row, rgb + size_t(y) * row, row);
        InitialiseMagick();
        const QString temp = path + QStringLiteral(".part");
        try {
            Magick::Image image(size_t(width), size_t(height), "RGB", Magick::CharPixel, packed.data());
            image.quantizeColors(256);
            image.quantize();
            image.type(Magick::PaletteType);
            image.magick("GIF");
            image.write(QFile::encodeName(temp).toStdString());
        } catch (const std::exception& e) {
            QFile::remove(temp);
            if (error)
                *error = QString::fromLocal8Bit(e.what());
            return false;
        }
        QFile::remove(path);
        if (!QFile::rename(temp, path)) {
            QFile::remove(temp);
            if (error)
                *error = QStringLiteral("the file cannot be replaced");
            return false;
        }
        return true;
    }
    const char* format = type == bmp ? "BMP" : type == jpeg ? "JPEG" : nullptr;
    if (!format) {
        if (error)
            *error = QStringLiteral("unknown image type");
        return false;
    }
    const QImage img = ToImage(rgb, width, height);
    if (img.isNull()) {
        if (error)
            *error = QStringLiteral("out of memory");
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !img.save(&file, format) || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
