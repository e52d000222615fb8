#include "view3d/y3dImageSaver.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLibrary>
#include <QSaveFile>

#include <cstring>
#include <mutex>
#include <vector>

namespace {

// The GIF writer module (view3d/magick): GraphicsMagick and the libraries it brings are loaded only when a GIF is
// saved.
using GifWriter = int (*)(const char* path, const uint8_t* rgb, int width, int height, char* error, size_t errorSize);

#ifdef KFX_GIF_WRITER_LINKED
extern "C" int y3dWriteGif(const char* path, const uint8_t* rgb, int width, int height, char* error, size_t errorSize);

GifWriter LoadGifWriter(QString*)
{
    return y3dWriteGif;
}
#else
constexpr const char* kGifWriterName = "kfx_gif_writer";

// The writer from beside the program, else from where the build put it; null with the reason when neither loads.
GifWriter LoadGifWriter(QString* reason)
{
    static std::once_flag once;
    static GifWriter writer = nullptr;
    static QString failure;
    std::call_once(once, [] {
        QStringList places;
        if (QCoreApplication::instance())
            places << QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kGifWriterName);
#ifdef KFX_GIF_WRITER_PATH
        places << QStringLiteral(KFX_GIF_WRITER_PATH);
#endif
        for (const QString& place : places) {
            QLibrary library(place);
            if (library.load()) {
                writer = reinterpret_cast<GifWriter>(library.resolve("y3dWriteGif"));
                if (writer)
                    return;
            }
            failure = library.errorString();
        }
        if (failure.isEmpty())
            failure = QStringLiteral("no GIF writer");
    });
    if (!writer && reason)
        *reason = failure;
    return writer;
}
#endif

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
        const GifWriter write = LoadGifWriter(error);
        if (!write)
            return false;
        const QString temp = path + QStringLiteral(".part");
        char reason[512] = {};
        if (write(QFile::encodeName(temp).constData(), packed.data(), width, height, reason, sizeof reason) != 0) {
            QFile::remove(temp);
            if (error)
                *error = QString::fromLocal8Bit(reason);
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
