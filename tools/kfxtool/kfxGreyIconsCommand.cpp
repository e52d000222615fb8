// kfxtool grey-icons: the grey copy of a toolbar picture that the main frame shows as the icons' normal images.
//
//   grey-icons IN OUT
//       Reads the picture IN (.ppm) and writes its grey copy to OUT (.ppm). Prints {"width", "height"}.

#include "app/KorvaneFrameRules.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QImageReader>
#include <QJsonObject>
#include <QSaveFile>

namespace {

int RunGreyIcons(const QStringList& args);
const kfxCommand s_greyIcons("grey-icons", "grey-icons IN OUT", RunGreyIcons);

int RunGreyIcons(const QStringList& args)
{
    if (args.size() != 2)
        return kfxUsageError(s_greyIcons);
    QImageReader reader(args[0], "ppm");
    const QImage in = reader.read();
    if (in.isNull())
        return kfxFail(QStringLiteral("cannot read %1: %2").arg(args[0], reader.errorString()));
    const QImage grey = KorvaneGreyIconCopy(in).convertToFormat(QImage::Format_RGB32);
    // Written whole or not at all: a failed write leaves an existing file as it was.
    QSaveFile file(args[1]);
    if (!file.open(QIODevice::WriteOnly) || !grey.save(&file, "PPM") || !file.commit())
        return kfxFail(QStringLiteral("cannot write %1").arg(args[1]));
    QJsonObject out;
    out[QStringLiteral("width")] = grey.width();
    out[QStringLiteral("height")] = grey.height();
    return kfxPrintJson(QJsonDocument(out));
}

} // namespace
