// kfxtool relief-image MODEL [--mask IMAGE] [--write OUT.png]: the job document's pictures of a height model.
// Without --mask, the grey preview picture of the model (KorvaneCadDoc::CreateReliefPreviewImage); with it, the
// picture of the file greyed and masked by the model (KorvaneCadDoc::MaskImageWithRelief). MODEL holds a
// height-model block as `kfxtool heightmodel build --write` makes it.
//
// Printed: {"result": bool, "messages": [text, ...], "width", "height", "lines": [[grey or null, ...], ...]}
// with the picture's lines from the top, null for the transparent green of cells without height.

#include "app/KorvaneCadDoc.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxModelFile.h"
#include "util/utMessageSink.h"
#include "view3d/cmMeshModel.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace {

int RunReliefImage(const QStringList& args);
const kfxCommand s_reliefImage("relief-image", "relief-image MODEL [--mask IMAGE] [--write OUT.png]", RunReliefImage);

int RunReliefImage(const QStringList& args)
{
    if (args.isEmpty())
        return kfxUsageError(s_reliefImage);
    QString maskPath;
    QString outPath;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--mask") && i + 1 < args.size())
            maskPath = args[++i];
        else if (args[i] == QLatin1String("--write") && i + 1 < args.size())
            outPath = args[++i];
        else
            return kfxUsageError(s_reliefImage);
    }
    QString error;
    std::unique_ptr<cmMeshModel> model = kfxReadModelFile(args[0], error);
    if (!model)
        return kfxFail(error);

    utRecordingMessageSink messages;
    utScopedMessageSink scoped(&messages);
    std::unique_ptr<QImage> picture;
    bool result = false;
    if (maskPath.isEmpty()) {
        picture.reset(KorvaneCadDoc::CreateReliefPreviewImage(model.get()));
        result = picture != nullptr;
    } else {
        picture = std::make_unique<QImage>(maskPath);
        if (picture->isNull())
            return kfxFail(QStringLiteral("\"%1\" is not a picture").arg(maskPath));
        result = KorvaneCadDoc::MaskImageWithRelief(picture.get(), model.get());
    }

    QJsonObject root;
    root[QStringLiteral("result")] = result;
    QJsonArray texts;
    for (const auto& m : messages.messages)
        texts.append(m.text);
    root[QStringLiteral("messages")] = texts;
    if (picture && !picture->isNull()) {
        root[QStringLiteral("width")] = picture->width();
        root[QStringLiteral("height")] = picture->height();
        QJsonArray lines;
        for (int y = 0; y < picture->height(); ++y) {
            QJsonArray line;
            for (int x = 0; x < picture->width(); ++x) {
                const QRgb p = picture->pixel(x, y);
                line.append(qRgb(qRed(p), qGreen(p), qBlue(p)) == qRgb(0, 255, 0) ? QJsonValue(QJsonValue::Null)
                                                                                  : QJsonValue(qRed(p)));
            }
            lines.append(line);
        }
        root[QStringLiteral("lines")] = lines;
        if (!outPath.isEmpty() && !picture->save(outPath, "PNG"))
            return kfxFail(QStringLiteral("\"%1\" cannot be written").arg(outPath));
    }
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
