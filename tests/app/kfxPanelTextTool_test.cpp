// kfxtool panel-text: the job size of the drawing tab and the toolpath summary of the toolpath tab for panels of
// given sizes, screens and jobs, and the refusal of bad arguments.

#include "tests/support/kfxToolRun.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Runs the tool for a call that should succeed and returns its JSON output. A non-zero status is
// recorded with the tool's error text but does not stop the test. Output that does not parse gives
// an empty object, whose lookups then yield false, 0 or empty lists.
QJsonObject RunTool(const QStringList& args)
{
    const kfxToolRun r = kfxRunTool(args);
    EXPECT_EQ(r.status, 0) << r.err.data();
    return QJsonDocument::fromJson(r.out).object();
}

// Keeps the order of the "lines" array, so an index here matches the same index there. Without
// that array the list is empty.
QStringList Texts(const QJsonObject& out)
{
    QStringList texts;
    for (const QJsonValue& line : out[QStringLiteral("lines")].toArray())
        texts.append(line[QStringLiteral("text")].toString());
    return texts;
}

TEST(KfxPanelText, JobSizeNeedsItsScaledHeightAndNoFormBelow)
{
    struct Case
    {
        // Appended after the common arguments, so a case names just what differs from the plain
        // call.
        QStringList extra;
        int height;
        // Not drawing is an ordinary result: the tool still ends with status 0, which RunTool
        // checks for these cases too. The pairs 650/649 and 780/779 fix the smallest height that
        // draws, itself included. The last case is 900 high, so it is the form below and not the
        // height that suppresses the text.
        bool drawn;
    } cases[] = {{{}, 700, true},
                 {{}, 650, true},
                 {{}, 649, false},
                 {{"--dpi", "120"}, 780, true},
                 {{"--dpi", "120"}, 779, false},
                 {{"--form-below"}, 900, false}};
    for (const Case& c : cases) {
        const QJsonObject out = RunTool(QStringList{"panel-text", "job-size", "--mm", "--box", "0,0,0,600,400,18",
                                                    "--height", QString::number(c.height)} +
                                        c.extra);
        EXPECT_EQ(out[QStringLiteral("drawn")].toBool(), c.drawn) << c.height;
        // A drawn job size is a heading and three dimensions; otherwise no line is left over.
        EXPECT_EQ(out[QStringLiteral("lines")].toArray().size(), c.drawn ? 4 : 0);
    }
    // The box gives its lower corner, then its upper one, and starts away from zero so that sizes
    // must come out as differences: 590 - (-10) = 600, 405 - 5 = 400 and 0 - (-18) = 18.
    const QJsonObject mm =
        RunTool({"panel-text", "job-size", "--mm", "--box", "-10,5,-18,590,405,0", "--height", "700"});
    EXPECT_EQ(Texts(mm), (QStringList{"Dimensões do Trabalho", "Largura      (X): 600.0 mm",
                                      "Altura       (Y): 400.0 mm", "Profundidade (Z): 18.0 mm"}));
    const QJsonArray lines = mm[QStringLiteral("lines")].toArray();
    EXPECT_EQ(lines[0][QStringLiteral("x")].toInt(), 10);
    EXPECT_EQ(lines[0][QStringLiteral("y")].toInt(), 610);
    EXPECT_EQ(lines[3][QStringLiteral("x")].toInt(), 20);
    // Three lines below the heading at 610, hence 20 per line.
    EXPECT_EQ(lines[3][QStringLiteral("y")].toInt(), 670);
    // Inch jobs show four decimals at most, one at least.
    const QJsonObject inch =
        RunTool({"panel-text", "job-size", "--inch", "--box", "0,0,0,24.125,12,0.7505", "--height", "800"});
    const QStringList texts = Texts(inch);
    // Stops here on a wrong count, because the indexes below would run past the list.
    ASSERT_EQ(texts.size(), 4);
    // The space after the number proves that it ends there, without padding to 24.1250.
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Largura      (X): 24.125 ")));
    EXPECT_TRUE(texts[3].startsWith(QStringLiteral("Profundidade (Z): 0.7505 ")));
}

TEST(KfxPanelText, SummaryOfABuiltProfileInTheJobsBlock)
{
    QTemporaryDir dir;
    const QString fixture = dir.filePath(QStringLiteral("rect.txt"));
    QFile file(fixture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("contour closed tol=0.001\n  p 0 0 0\n  l 50 0 0\n  l 50 30 0\n  l 0 30 0\n  l 0 0 0\nend\n");
    // Closing flushes the contour to disk before the tool, which reads it by path, is started.
    file.close();
    const QString toolpath = dir.filePath(QStringLiteral("out.tp"));
    // Both depths go into one toolpath, which all the summaries below read.
    ASSERT_EQ(kfxRunTool({"profile-build", fixture, toolpath, "--depths", "3,6"}).status, 0);

    const QJsonObject top =
        RunTool({"panel-text", "summary", toolpath, "--size", "600,400,18", "--value-offset", "100"});
    ASSERT_TRUE(top[QStringLiteral("drawn")].toBool());
    const QJsonArray lines = top[QStringLiteral("lines")].toArray();
    // A value is the entry right after its label, so the loop stops one short of the end. An
    // unknown label gives an empty object, which fails the comparisons of text.
    auto valueOf = [&lines](const QString& label) {
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            if (lines[i][QStringLiteral("text")].toString() == label)
                return lines[i + 1].toObject();
        return QJsonObject();
    };
    EXPECT_EQ(lines[0][QStringLiteral("text")].toString(), QStringLiteral("Sumário de Percursos"));
    EXPECT_EQ(valueOf(QStringLiteral("Ferramenta Nº:"))[QStringLiteral("text")].toString(), QStringLiteral("1"));
    // The value offset of 100 plus 20.
    EXPECT_EQ(valueOf(QStringLiteral("Ferramenta Nº:"))[QStringLiteral("x")].toInt(), 120);
    // The deeper of the depths 3 and 6, negative below a zero at the top; the maximum depth
    // further down shows the same cut as a positive number.
    EXPECT_EQ(valueOf(QStringLiteral("Min. Z:"))[QStringLiteral("text")].toString(), QStringLiteral("-6.0 mm"));
    EXPECT_EQ(valueOf(QStringLiteral("Tempo Estimado:"))[QStringLiteral("text")].toString(),
              QStringLiteral("00:00:00"));
    const QJsonObject depth = valueOf(QStringLiteral("Profundidade Max.:"));
    EXPECT_EQ(depth[QStringLiteral("text")].toString(), QStringLiteral("6.0 mm"));
    EXPECT_EQ(depth[QStringLiteral("colour")].toString(), QStringLiteral("#963232"));
    EXPECT_FALSE(Texts(top).contains(QStringLiteral("Toolpath Tol")));
    // With Z zero at the bed the depth is measured from the top of the block.
    const QJsonObject bed = RunTool({"panel-text", "summary", toolpath, "--size", "600,400,18", "--z-origin", "2"});
    const QStringList texts = Texts(bed);
    const qsizetype at = texts.indexOf(QStringLiteral("Profundidade Max.:"));
    // A missing label gives -1, and the next line would then read the heading as the value.
    ASSERT_GE(at, 0);
    EXPECT_TRUE(texts[at + 1].endsWith(QStringLiteral(" mm")));
    // At 120 dots per inch the summary starts at 468 and its lines are 25 apart.
    const QJsonObject wide = RunTool({"panel-text", "summary", toolpath, "--dpi", "120"});
    const QJsonArray scaled = wide[QStringLiteral("lines")].toArray();
    EXPECT_EQ(scaled[0][QStringLiteral("y")].toInt(), 468);
    // Besides the 25, each line adds 5 more: 468, 498, 528.
    EXPECT_EQ(scaled[1][QStringLiteral("y")].toInt(), 468 + 25 + 5);
    EXPECT_EQ(scaled[2][QStringLiteral("y")].toInt(), 468 + 50 + 10);
}

TEST(KfxPanelText, RefusesBadArguments)
{
    // Each job-size entry breaks one rule in an otherwise complete call: exactly one unit, six box
    // numbers, no negative height, no zero dpi.
    const QStringList bad[] = {
        {"panel-text"},
        {"panel-text", "nothing"},
        {"panel-text", "job-size", "--box", "0,0,0,1,1,1", "--height", "700"},
        {"panel-text", "job-size", "--mm", "--inch", "--box", "0,0,0,1,1,1", "--height", "700"},
        {"panel-text", "job-size", "--mm", "--box", "0,0,1,1,1", "--height", "700"},
        {"panel-text", "job-size", "--mm", "--box", "0,0,0,1,1,1", "--height", "-5"},
        {"panel-text", "job-size", "--mm", "--box", "0,0,0,1,1,1", "--height", "700", "--dpi", "0"},
        {"panel-text", "summary"},
        {"panel-text", "summary", "/nonexistent/toolpath.tp"},
        {"panel-text", "summary", "x.tp", "--size", "1,2"},
        {"panel-text", "summary", "x.tp", "--z-origin", "3"},
    };
    for (const QStringList& args : bad) {
        // Calls the tool directly, since RunTool would count the expected non-zero status as a
        // failure.
        const kfxToolRun r = kfxRunTool(args);
        EXPECT_NE(r.status, 0) << args.join(u' ').toStdString();
        // A refused call must leave standard output empty, so that no partial JSON can be taken
        // for a result.
        EXPECT_TRUE(r.out.isEmpty()) << args.join(u' ').toStdString();
    }
}

} // namespace
