// kfxtool yfont-write and yfont-list: single-line font files.
//
//   yfont-write DESCRIPTION OUT
//       writes the font of the description as a ".yfont" file. One entry a line ("#" starts a comment):
//         font NAME height=H scale=S ascent=A descent=D design=DH [value=V]
//         glyph CODE ADVANCE [FIXTURE]       the glyph's strokes from a contour fixture file (relative to the
//                                            description's folder); without one an empty glyph
//         kern FIRST SECOND AMOUNT           a kerning pair (the pairs' scale 1); no pairs object without one
//       {"written": OUT, "glyphs": N, "pairs": N}
//   yfont-list DIR
//       the single-line fonts of the folder in scan order: [{"name", "kind", "path"}]

#include "drawing/txtKerningPairs.h"
#include "drawing/txtKorvaneChar.h"
#include "drawing/txtKorvaneFont.h"
#include "drawing/txtKorvaneFontList.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <memory>

namespace {

// The run functions are declared ahead of their bodies because each command object needs its
// function, and each function in turn hands its command object to kfxUsageError. Building the two
// constants registers the commands before main starts.
int RunYfontWrite(const QStringList& args);
int RunYfontList(const QStringList& args);
const kfxCommand s_yfontWrite("yfont-write", "yfont-write DESCRIPTION OUT", RunYfontWrite);
const kfxCommand s_yfontList("yfont-list", "yfont-list DIR", RunYfontList);

// Words without "=" make up the font name wherever they stand, so "font My Face height=2" gives
// the name "My Face" and the height 2. The font is changed only after every word has been
// accepted; on a bad word it stays as it was and the error text is set.
bool ReadFontLine(const QStringList& words, txtKorvaneFont& font, QString* error)
{
    QStringList nameWords;
    // These values stand for keys the line leaves out, so a bare "font NAME" is accepted.
    double height = 1.0, scale = 1.0, ascent = 1.0, descent = 0.0, design = 1.0;
    int value = 0;
    for (int i = 1; i < words.size(); ++i) {
        const qsizetype eq = words[i].indexOf('=');
        if (eq < 0) {
            nameWords << words[i];
            continue;
        }
        const QString key = words[i].left(eq);
        bool ok = false;
        // The number is parsed before the key is looked at, so "foo=x" is reported as a bad number
        // and "foo=1" as an unknown key.
        const double number = words[i].mid(eq + 1).toDouble(&ok);
        if (!ok) {
            *error = QStringLiteral("bad number in %1").arg(words[i]);
            return false;
        }
        if (key == QLatin1String("height"))
            height = number;
        else if (key == QLatin1String("scale"))
            scale = number;
        else if (key == QLatin1String("ascent"))
            ascent = number;
        else if (key == QLatin1String("descent"))
            descent = number;
        else if (key == QLatin1String("design"))
            design = number;
        else if (key == QLatin1String("value"))
            value = int(number);
        else {
            *error = QStringLiteral("unknown key %1").arg(key);
            return false;
        }
    }
    font.SetMetrics(nameWords.join(' '), height, scale, ascent, descent, design);
    font.SetHeaderValue(value);
    return true;
}

int RunYfontWrite(const QStringList& args)
{
    if (args.size() != 2)
        return kfxUsageError(s_yfontWrite);
    QFile in(args[0]);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return kfxFail(QStringLiteral("cannot read %1").arg(args[0]));
    // Fixture paths are resolved against the description's own folder, so the result does not
    // depend on the folder the tool is started in.
    const QDir base = QFileInfo(args[0]).absoluteDir();
    txtKorvaneFont font;
    std::vector<KERNINGPAIR> pairs;
    bool hasPairs = false;
    int glyphs = 0;
    int lineNumber = 0;
    while (!in.atEnd()) {
        // Blank and comment lines are counted too, so the number in an error matches the line an
        // editor shows.
        ++lineNumber;
        QString line = QString::fromUtf8(in.readLine());
        const qsizetype hash = line.indexOf('#');
        // The cut is made at the first "#" anywhere in the line, which means a font name or
        // fixture path cannot contain that character.
        if (hash >= 0)
            line.truncate(hash);
        const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        QString error;
        // Hands back kfxFail's exit code, so a bad entry ends the command at once. The font is
        // written after the loop, so no output file is started for a description with an error in
        // it.
        auto fail = [&](const QString& what) {
            return kfxFail(QStringLiteral("line %1: %2").arg(lineNumber).arg(what));
        };
        if (words[0] == QLatin1String("font")) {
            if (!ReadFontLine(words, font, &error))
                return fail(error);
        } else if (words[0] == QLatin1String("glyph") && (words.size() == 3 || words.size() == 4)) {
            bool okCode = false, okAdvance = false;
            // Base 0 lets the prefix choose the number system: 65, 0x41 and 0101 all mean the same
            // code. Codes outside 0 to 255 are refused below.
            const int code = words[1].toInt(&okCode, 0);
            const double advance = words[2].toDouble(&okAdvance);
            if (!okCode || !okAdvance || code < 0 || code > 255)
                return fail(QStringLiteral("bad glyph"));
            // Stays null for an entry of three words, which makes the glyph an empty one with just
            // its advance.
            vdContourGroup* outline = nullptr;
            if (words.size() == 4) {
                try {
                    auto contours = vdContourFixture::ReadFile(base.absoluteFilePath(words[3]));
                    // The group is created after the fixture has been read, so a read that throws
                    // leaves no group behind to free.
                    outline = new vdContourGroup(true);
                    // release() takes each contour out of its smart pointer as it joins the group;
                    // from then on the list read from the file no longer frees it.
                    for (auto& contour : contours)
                        outline->AddTail(contour.release());
                } catch (const vdContourFixtureError& e) {
                    return fail(QString::fromStdString(e.what()));
                }
            }
            font.SetGlyph(new txtKorvaneChar(code, advance, outline));
            // Counts glyph entries and not distinct codes: the same code given twice adds two to
            // the printed number.
            ++glyphs;
        } else if (words[0] == QLatin1String("kern") && words.size() == 4) {
            bool ok1 = false, ok2 = false, ok3 = false;
            KERNINGPAIR pair;
            // The two codes accept the same prefixes as a glyph's code, while the amount is read
            // as plain decimal and may be negative.
            pair.wFirst = uint16_t(words[1].toUInt(&ok1, 0));
            pair.wSecond = uint16_t(words[2].toUInt(&ok2, 0));
            pair.iKernAmount = words[3].toInt(&ok3);
            if (!ok1 || !ok2 || !ok3)
                return fail(QStringLiteral("bad kerning pair"));
            pairs.push_back(pair);
            hasPairs = true;
        } else {
            return fail(QStringLiteral("unknown entry %1").arg(words[0]));
        }
    }
    // The pairs are gathered over the whole description and handed over once, so kern lines may
    // stand before or after the glyphs they name.
    if (hasPairs)
        font.SetKerningPairs(new txtKerningPairs(pairs, 1.0));
    if (!font.WriteFontFile(args[1]))
        return kfxFail(QStringLiteral("cannot write %1").arg(args[1]));
    QJsonObject out;
    out.insert(QStringLiteral("written"), args[1]);
    out.insert(QStringLiteral("glyphs"), glyphs);
    out.insert(QStringLiteral("pairs"), int(pairs.size()));
    return kfxPrintJson(QJsonDocument(out));
}

int RunYfontList(const QStringList& args)
{
    if (args.size() != 1)
        return kfxUsageError(s_yfontList);
    txtKorvaneFontList list;
    if (!list.ScanFolder(args[0], false))
        return kfxFail(QStringLiteral("no folder given"));
    QJsonArray entries;
    // The index order of the list is kept in the output. A scan that succeeds without finding a
    // font prints an empty array and exits with 0.
    for (int i = 0; i < list.GetCount(); ++i) {
        QJsonObject entry;
        entry.insert(QStringLiteral("name"), list.GetAt(i)->name);
        entry.insert(QStringLiteral("kind"), list.GetAt(i)->kind);
        entry.insert(QStringLiteral("path"), list.GetAt(i)->path);
        entries.append(entry);
    }
    return kfxPrintJson(QJsonDocument(entries));
}

} // namespace
