// kfxtool jhf-convert: a Hershey ".jhf" font made into a single-line font file; the build makes the shipped
// fonts with it.
//
//   jhf-convert IN.jhf OUT.yfont --name NAME
//       {"glyphs": N, "composed": N, "design": H}; a damaged file fails, naming the line, and writes nothing

#include "drawing/txtJhfConverter.h"
#include "drawing/txtKorvaneFont.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QFile>
#include <QJsonObject>

namespace {

int RunJhfConvert(const QStringList& args);
const kfxCommand s_jhfConvert("jhf-convert", "jhf-convert IN.jhf OUT.yfont --name NAME", RunJhfConvert);

int RunJhfConvert(const QStringList& args)
{
    if (args.size() != 4 || args[2] != QLatin1String("--name") || args[3].isEmpty())
        return kfxUsageError(s_jhfConvert);
    QFile in(args[0]);
    if (!in.open(QIODevice::ReadOnly))
        return kfxFail(QStringLiteral("cannot read %1").arg(args[0]));
    const QByteArray bytes = in.readAll();
    txtKorvaneFont font;
    txtJhfConverter::Result result;
    QString error;
    if (!txtJhfConverter::Convert(bytes, args[3], font, &result, &error))
        return kfxFail(QStringLiteral("%1: %2").arg(args[0], error));
    if (!font.WriteFontFile(args[1]))
        return kfxFail(QStringLiteral("cannot write %1").arg(args[1]));
    QJsonObject out;
    out.insert(QStringLiteral("glyphs"), result.glyphs);
    out.insert(QStringLiteral("composed"), result.composed);
    out.insert(QStringLiteral("design"), result.design);
    return kfxPrintJson(QJsonDocument(out));
}

} // namespace
