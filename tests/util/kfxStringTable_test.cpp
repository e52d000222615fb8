// The compiled-in string table: every line of strings.tsv loads with its escapes decoded, and a missing number
// gives the fixed text.
#include "resources/kfxStringTable.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <set>

namespace {

// The directory is compiled in, so the test needs the source tree on the machine where it runs.
QString SourceTablePath()
{
    return QStringLiteral(KFX_SOURCE_DIR "/resources/strings.tsv");
}

TEST(StringTable, EveryLineOfTheSourceLoads)
{
    QFile file(SourceTablePath());
    // Opened without the Text flag, so a carriage return at a line's end would count as text and
    // fail the comparison. The table needs plain newlines.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << SourceTablePath().toStdString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // An empty or cut-off file would otherwise pass, since the loop would have little or nothing
    // to check.
    ASSERT_GT(lines.size(), 400);
    std::set<unsigned> ids;
    for (const QString& line : lines) {
        // The first tab ends the number, which must not be empty; later tabs would belong to the
        // text.
        const qsizetype tab = line.indexOf(u'\t');
        ASSERT_GT(tab, 0) << line.toStdString();
        bool ok = false;
        const unsigned id = line.left(tab).toUInt(&ok);
        ASSERT_TRUE(ok) << line.toStdString();
        EXPECT_TRUE(ids.insert(id).second) << "number " << id << " appears twice";
        bool found = false;
        const QString text = kfxLoadString(id, &found);
        EXPECT_TRUE(found) << id;
        // The loaded text written back with the table's escapes is the source line's text.
        QString escaped = text;
        // Backslashes go first. The next replacements add backslashes of their own, which would be
        // doubled if this came after them.
        escaped.replace(u'\\', QStringLiteral("\\\\"));
        escaped.replace(u'\n', QStringLiteral("\\n"));
        escaped.replace(u'\r', QStringLiteral("\\r"));
        escaped.replace(u'\t', QStringLiteral("\\t"));
        EXPECT_EQ(escaped, line.mid(tab + 1)) << id;
    }
}

TEST(StringTable, KnownTexts)
{
    EXPECT_EQ(kfxLoadString(116), QStringLiteral("A calcular"));
    EXPECT_EQ(kfxLoadString(125), QStringLiteral("mm"));
    EXPECT_EQ(kfxLoadString(126), QStringLiteral("polegadas"));
    // Escapes become the characters; blanks at either end are part of the text.
    EXPECT_EQ(kfxLoadString(162), QString::fromUtf8("Falhou a abertura do ficheiro EPS/AI/PDF\nCódigo do Erro %d"));
    EXPECT_TRUE(kfxLoadString(149).contains(QStringLiteral("\r\nA Mover")));
    // The leading blank must survive loading.
    EXPECT_EQ(kfxLoadString(263), QStringLiteral(" [Pocket]"));
    EXPECT_EQ(kfxLoadString(407), QStringLiteral("Tapered Ball Nose - %s Deg Tip %s, %s %s "));
    EXPECT_EQ(kfxLoadString(159), QString::fromUtf8("O \"Movimento Rápido em vazio\" tem que ser maior do que zero"));
    EXPECT_TRUE(kfxLoadString(721).startsWith(
        QStringLiteral("<h2><font color='maroon'>Aborting Toolpath Calculation ...</font></h2><br><hr><br>\r\n")));
    EXPECT_TRUE(kfxLoadString(721).contains(QStringLiteral("(%d errors were fixed before time limit exceeded)")));
}

TEST(StringTable, MissingNumbers)
{
    // 57346 follows the idle prompt's number 57345, and 4000000000 fits only an unsigned number.
    for (const unsigned id : {0u, 1u, 99u, 57346u, 4000000000u}) {
        // Starts as true, so the check below proves that the call cleared it.
        bool found = true;
        EXPECT_EQ(kfxLoadString(id, &found), QStringLiteral("UNKNOWN STRING REQUESTED")) << id;
        EXPECT_FALSE(found);
    }
    // The found pointer may be left out; the fixed text is the same.
    EXPECT_EQ(kfxLoadString(99), QString::fromLatin1(kUnknownStringText));
}

} // namespace
