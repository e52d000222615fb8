// kfxtool font-glyph: one character as a TrueType font builds it.
//
//   font-glyph FONT CODE [--height H] [--bold] [--italic]
//       FONT is a face name or the path of a font file; CODE a character code (decimal, or 0x hexadecimal).
//       {"description", "advance", "centreOffset", "inkWidth", "contours"}: the contours in the fixture text
//       form, centred as the character stores them.

#include "drawing/txtChar.h"
#include "drawing/txtTtfFont.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QJsonObject>

#include <memory>

namespace {

int RunFontGlyph(const QStringList& args);
const kfxCommand s_fontGlyph("font-glyph", "font-glyph FONT CODE [--height H] [--bold] [--italic]", RunFontGlyph);

int RunFontGlyph(const QStringList& args)
{
    if (args.size() < 2)
        return kfxUsageError(s_fontGlyph);
    txtLogFont logFont;
    logFont.lfFaceName = args[0];
    bool ok = false;
    const int code = args[1].toInt(&ok, 0);
    if (!ok || code < 0 || code > 0xFFFF)
        return kfxFail(QStringLiteral("bad character code: %1").arg(args[1]));
    double height = 1.0;
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--bold")) {
            logFont.lfWeight = 700;
        } else if (args[i] == QLatin1String("--italic")) {
            logFont.lfItalic = 1;
        } else if (args[i] == QLatin1String("--height") && i + 1 < args.size()) {
            height = args[++i].toDouble(&ok);
            if (!ok)
                return kfxUsageError(s_fontGlyph);
        } else {
            return kfxUsageError(s_fontGlyph);
        }
    }
    txtTtfFont font(logFont);
    if (font.IsInvalid())
        return kfxFail(QStringLiteral("the font has no outlines: %1").arg(args[0]));
    if (!font.SetHeight(height))
        return kfxFail(QStringLiteral("bad height"));
    std::unique_ptr<txtChar> character(font.GetChar(code, nullptr));
    if (!character)
        return kfxFail(QStringLiteral("no character for code %1").arg(code));
    std::vector<const vdContour*> contours;
    if (const vdContourGroup* outline = character->GetOutline()) {
        for (POSITION pos = outline->GetHeadPosition(); pos;)
            contours.push_back(vdContourGroup::GetNext(pos));
    }
    QJsonObject out;
    out.insert(QStringLiteral("description"), character->GetDescription());
    out.insert(QStringLiteral("advance"), character->GetAdvance());
    out.insert(QStringLiteral("centreOffset"), character->GetCentreOffset());
    out.insert(QStringLiteral("inkWidth"), character->GetInkWidth());
    out.insert(QStringLiteral("contours"), QString::fromStdString(vdContourFixture::Write(contours)));
    return kfxPrintJson(QJsonDocument(out));
}

} // namespace
