/*
 * Turns resource numbers into images, either through a replaceable function or by building a Qt
 * resource path from the number; icons always take the path.
 */
#include "util/ui/utBitmapResource.h"

#include <QFile>

namespace {
std::function<QImage(unsigned)>& Source()
{
    static std::function<QImage(unsigned)> source;
    return source;
}
} // namespace

QImage utLoadBitmapResource(unsigned id)
{
    // An installed source has the last word: its null image is returned without trying the
    // built-in paths.
    if (Source())
        return Source()(id);
    for (const char* suffix : {".png", ".bmp"}) {
        const QString path = QStringLiteral(":/kerfix/bitmaps/") + QString::number(id) + QLatin1String(suffix);
        if (QFile::exists(path)) {
            QImage image(path);
            // A file that exists but can't be decoded doesn't end the search; the next suffix is
            // tried.
            if (!image.isNull())
                return image;
        }
    }
    return QImage();
}

QImage utLoadIconResource(unsigned id)
{
    return QImage(QStringLiteral(":/kerfix/icons/") + QString::number(id) + QStringLiteral(".png"));
}

void utSetBitmapResourceSource(std::function<QImage(unsigned id)> source)
{
    Source() = std::move(source);
}
