// The doc-script steps of the text forms through kfxtool: the text on a curve form kept open across steps (a
// repeated Aplicar replaces its run), its refusals, clearing the selection, and the two text conversions; text
// blocks list their lines.

#include "tests/app/KorvaneDocTestSupport.h"
#include "tests/support/kfxToolRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// The scripts fill this absolute path in for %1, so the font does not depend on the temporary
// folder that holds the other files of a test.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// gtest builds a new fixture object for every test, so each test starts with its own empty folder
// and cannot see files or error text left by another.
class DocScriptText : public ::testing::Test
{
protected:
    // A failed ASSERT here also keeps gtest from running the test body. The curve in line.fix is
    // an open line along y 0 from x 0 to x 100.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        WriteText(dir.filePath("line.fix"), "contour open\n  p 0 0 0\n  l 100 0 0\nend\n");
    }
    // Overwrites job.txt, runs it and compares the exit status with the expected one. Standard
    // error goes into last and standard output comes back parsed; output that is no JSON object
    // gives an empty object, which is what the tests of refused scripts look for.
    QJsonObject Run(const QString& script, int status = 0)
    {
        WriteText(dir.filePath("job.txt"), script);
        const kfxToolRun r = kfxRunTool({"doc-script", dir.filePath("job.txt")});
        // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that
        // returns void. The run's output is still returned after a mismatch.
        EXPECT_EQ(r.status, status) << r.err.data();
        last = r.err;
        return QJsonDocument::fromJson(r.out).object();
    }
    // Flattens the document's objects into one list, layer by layer in output order, so that
    // callers need not know which layer an object lies on.
    static QJsonArray Objects(const QJsonObject& run)
    {
        QJsonArray all;
        for (const QJsonValue& layer : run["layers"].toArray())
            for (const QJsonValue& o : layer.toObject()["objects"].toArray())
                all.append(o);
        return all;
    }
    // Looks an object up by the number that the script writes as #n, not by its position in the
    // list. An unknown number gives an empty object, so the checks that follow read default values
    // instead of stopping the program.
    static QJsonObject Object(const QJsonObject& run, int n)
    {
        for (const QJsonValue& o : Objects(run))
            if (o.toObject()["n"].toInt() == n)
                return o.toObject();
        return {};
    }
    // The folder and everything written into it are deleted when the fixture is destroyed.
    QTemporaryDir dir;
    // Holds the error text of the latest Run only, so it has to be checked before the next call.
    QByteArray last;
};

TEST_F(DocScriptText, WrapTextKeepsOneRunAcrossRepeatsAndClearStartsAnew)
{
    // The line becomes object 1 and the text object 2. Counted from 0, steps 3 and 4 are the two
    // wraps, step 5 the clear, step 6 the wrap without a selection and step 8 the undo.
    const QJsonObject run = Run(QStringLiteral("add line.fix\ntext %1 5 0 30 Kerfix\nselect #1,#2\n"
                                               "wrap-text distance=2 slider=0\nwrap-text distance=6 slider=0\n"
                                               "clear\nwrap-text\nselect #2,#1\nundo\n")
                                    .arg(QLatin1String(kFont)));
    const QJsonArray steps = run["steps"].toArray();
    // Reading past the end of a QJsonArray through a const reference gives an undefined value that
    // converts to false, so a short list could satisfy the EXPECT_FALSE checks below. The size is
    // therefore a fatal check.
    ASSERT_EQ(steps.size(), 9);
    const QJsonObject first = steps[3].toObject()["result"].toObject();
    EXPECT_TRUE(first["applied"].toBool());
    EXPECT_DOUBLE_EQ(first["factor"].toDouble(), 0.5);
    EXPECT_EQ(steps[3].toObject()["state"].toObject()["undoText"].toString().contains("Texto Numa Curva"), true)
        << steps[3].toObject()["state"].toObject()["undoText"].toString().toStdString();
    EXPECT_TRUE(steps[4].toObject()["result"].toObject()["applied"].toBool());
    // Nothing selected: the form does nothing.
    EXPECT_FALSE(steps[6].toObject()["result"].toObject()["enabled"].toBool());
    // The refused form is no script error: Run still expected status 0, and the two steps after it
    // were carried out.
    EXPECT_FALSE(steps[6].toObject()["result"].toObject()["applied"].toBool());
    // The layers show the document after the last step, here the undo, while each step's state
    // shows the moment after that step.
    const QJsonObject text = Object(run, 2);
    EXPECT_EQ(text["kind"].toString(), "txtblock");
    EXPECT_EQ(text["lines"].toArray(), (QJsonArray{"Kerfix"}));
    EXPECT_TRUE(text["autoLayout"].isNull());
    // After the repeat and one undo the text stands where it was made: the repeat left one wrap only.
    const QJsonArray box = text["box"].toArray();
    // The curve lies at y 0 and the text was made at y 30. A text still wrapped at distance 6
    // would sit near the curve, far below 29.
    EXPECT_GT(box[1].toDouble(), 29.0);
}

TEST_F(DocScriptText, WrapTextRefusesBadWordsAndReportsABadDistance)
{
    const QString start =
        QStringLiteral("add line.fix\ntext %1 5 0 30 Kerfix\nselect #1,#2\n").arg(QLatin1String(kFont));
    for (const char* bad : {"position=3", "slider=101", "size=5", "justify=7", "sideways"}) {
        // Names the word in every failure message of this pass, including one raised inside Run.
        SCOPED_TRACE(bad);
        Run(start + QStringLiteral("wrap-text %1\n").arg(QLatin1String(bad)), 2);
        EXPECT_TRUE(last.contains("line 4")) << last.data();
    }
    // Unlike the words above, these values do not stop the script: the run ends with status 0 and
    // each of the two steps reports its own single message.
    const QJsonObject run = Run(start + QStringLiteral("wrap-text distance=abc\nwrap-text distance=1e308\n"));
    const QJsonArray steps = run["steps"].toArray();
    for (int i : {3, 4}) {
        EXPECT_FALSE(steps[i].toObject()["result"].toObject()["applied"].toBool());
        EXPECT_EQ(steps[i].toObject()["messages"].toArray().size(), 1);
    }
    // Too long for a short curve while keeping the size: message 493, nothing changed.
    WriteText(dir.filePath("short.fix"), "contour open\n  p 0 0 0\n  l 3 0 0\nend\n");
    // Both wraps use the same text on a curve only 3 long. The first keeps the size and is
    // refused; the second may scale, and follows in the same script to show that the refusal left
    // the selection usable.
    const QJsonObject tooLong =
        Run(QStringLiteral("add short.fix\ntext %1 5 0 30 Kerfix\nselect #1,#2\nwrap-text\nwrap-text scale\n")
                .arg(QLatin1String(kFont)));
    const QJsonArray messages = tooLong["steps"].toArray()[3].toObject()["messages"].toArray();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].toObject()["text"].toString(),
              QString::fromUtf8("O texto seleccionado é demasiado longo para caber na curva"));
    EXPECT_TRUE(tooLong["steps"].toArray()[4].toObject()["result"].toObject()["applied"].toBool());
}

TEST_F(DocScriptText, ConversionsTurnTextIntoCurvesAndLines)
{
    // The bar splits the text into two lines. Text-to-lines makes separate blocks of them, the
    // first text-to-curves meets an empty selection, and the second converts object 2 alone.
    const QJsonObject run =
        Run(QStringLiteral("text %1 5 0 0 Ker|fix\nselect #1\ntext-to-lines\nclear\ntext-to-curves\nselect #2\n"
                           "text-to-curves\n")
                .arg(QLatin1String(kFont)));
    const QJsonArray steps = run["steps"].toArray();
    ASSERT_EQ(steps.size(), 7);
    EXPECT_TRUE(steps[2].toObject()["result"].toBool());
    // Nothing selected: the command tells so.
    EXPECT_EQ(steps[4].toObject()["messages"].toArray().size(), 1);
    QStringList kinds;
    QJsonArray lines;
    for (const QJsonValue& o : Objects(run)) {
        kinds << o.toObject()["kind"].toString();
        // Only text blocks list their lines, so collecting this key counts the blocks that are
        // still text.
        if (o.toObject().contains("lines"))
            lines.append(o.toObject()["lines"]);
    }
    ASSERT_EQ(lines.size(), 1) << kinds.join(' ').toStdString(); // one of the two lines became curves
    // The surviving block holds one line and not two, which shows that the split happened before
    // the conversion.
    EXPECT_EQ(lines[0].toArray().size(), 1);
    EXPECT_TRUE(kinds.contains("vector"));
    // A word after a command that takes none is refused as well, and the failed run prints no JSON
    // object.
    EXPECT_EQ(Run(QStringLiteral("clear now\n"), 2).isEmpty(), true);
}

TEST_F(DocScriptText, SpacingToolClicksAndArcDragsAreUndoSteps)
{
    const QJsonObject run =
        Run(QStringLiteral("text %1 10 0 0 HHHH\nselect #1\nkern 9 4\nkern 9 4 ctrl\narc-drag 7 20 20\nundo\n"
                           "arc-drag 9 0 0\n")
                .arg(QLatin1String(kFont)),
            2);
    EXPECT_TRUE(last.contains("line 7")) << last.data();
    // The same script with shift in place of ctrl, with snap on the drag and without the refused
    // last line, so that it runs to its end and its steps can be read.
    const QJsonObject ok =
        Run(QStringLiteral("text %1 10 0 0 HHHH\nselect #1\nkern 9 4\nkern 9 4 shift\narc-drag 7 20 20 snap\nundo\n")
                .arg(QLatin1String(kFont)));
    const QJsonArray steps = ok["steps"].toArray();
    ASSERT_EQ(steps.size(), 6);
    auto state = [&](int i) { return steps[i].toObject()["state"].toObject(); };
    EXPECT_EQ(state(2)["tool"].toString(), "vcTextEditTool");
    EXPECT_TRUE(state(2)["undoText"].toString().contains("Ajustar Texto"))
        << state(2)["undoText"].toString().toStdString();
    EXPECT_EQ(steps[4].toObject()["result"].toObject()["handle"].toInt(), 7);
    EXPECT_TRUE(state(4)["undoText"].toString().contains("Editar Texto"))
        << state(4)["undoText"].toString().toStdString();
    // One undo takes back the arc drag alone and brings the spacing step to the top again, so the
    // drag was an undo step of its own.
    EXPECT_TRUE(state(5)["undoText"].toString().contains("Ajustar Texto"));
}

// The text form's step: a second Aplicar edits the text in one step, a cleared selection makes the next one a
// new text, an empty text is refused with 364, a bad height with the field's message; the area form with a
// single-line font; selecting a plain text in the area form asks for the other form (33055 posted).
TEST_F(DocScriptText, TextFormStepsCreateEditAndSwitchForms)
{
    WriteText(dir.filePath("one.txt"), QString::fromUtf8("Olá"));
    WriteText(dir.filePath("two.txt"), QStringLiteral("Kerfix"));
    WriteText(dir.filePath("none.txt"), QString());
    // KFX_BINARY_DIR must expand to a string literal, since it is joined to the next literal at
    // compile time.
    ASSERT_TRUE(QFile::link(QStringLiteral(KFX_BINARY_DIR "/install/Fonts"), dir.filePath("Fonts")));
    // Step 0 makes object 1 and step 1 edits it. After the clear, step 3 makes object 2, steps 4
    // and 5 are refused, and step 7 makes object 3. One arg() call fills every %1.
    const QJsonObject run = Run(QStringLiteral("text plain one.txt ttf=%1 height=10 anchor=5,20\n"
                                               "text plain two.txt ttf=%1 height=10 anchor=5,20 justify=1\n"
                                               "clear\n"
                                               "text plain one.txt height=4 anchor=0,-50\n"
                                               "text plain none.txt\n"
                                               "text plain one.txt height=1e999\n"
                                               "clear\n"
                                               "text area two.txt yfont=Hershey Sans width=60 height=20 margin=0\n"
                                               "select #1\n")
                                    .arg(QLatin1String(kFont)));
    const QJsonArray steps = run["steps"].toArray();
    ASSERT_EQ(steps.size(), 9);
    auto result = [&](int i) { return steps[i].toObject()["result"].toObject(); };
    auto state = [&](int i) { return steps[i].toObject()["state"].toObject(); };
    auto messages = [&](int i) { return steps[i].toObject()["messages"].toArray(); };
    EXPECT_EQ(result(0)["outcome"].toString(), "created");
    EXPECT_EQ(state(0)["tool"].toString(), "vcTxtEntryTool");
    EXPECT_TRUE(state(0)["undoText"].toString().contains("Criar Texto"));
    EXPECT_EQ(result(1)["outcome"].toString(), "edited");
    EXPECT_TRUE(state(1)["undoText"].toString().contains("Editar Texto"));
    EXPECT_EQ(result(3)["outcome"].toString(), "created");
    EXPECT_FALSE(result(4)["enabled"].toBool());
    EXPECT_EQ(result(4)["outcome"].toString(), "no-text");
    ASSERT_EQ(messages(4).size(), 1);
    EXPECT_EQ(messages(4)[0].toObject()["text"].toString(), QString::fromUtf8("Nenhum Texto Introduzido"));
    // 1e999 is beyond the range of a double, so the height cannot be used; the step reports that
    // and the script goes on.
    EXPECT_EQ(result(5)["outcome"].toString(), "not-placed");
    EXPECT_EQ(messages(5).size(), 1);
    EXPECT_EQ(result(7)["outcome"].toString(), "created");
    EXPECT_EQ(result(7)["font"].toString(), "Hershey Sans");
    // Only the last number is compared, because the final select is the step that asks for the
    // other form; posts by earlier steps do not matter here.
    EXPECT_EQ(run["posted"].toArray().last().toInt(), 33055);

    // The edited text kept its number and took the new text, centred on its anchor.
    const QJsonObject edited = Object(run, 1);
    EXPECT_EQ(edited["lines"].toArray(), (QJsonArray{"Kerfix"}));
    EXPECT_FALSE(edited["autoLayout"].toBool());
    const QJsonArray box = edited["box"].toArray();
    // The middle of the left and right edges is compared with the anchor's x of 5, because
    // justify=1 centres the text there.
    EXPECT_NEAR((box[0].toDouble() + box[2].toDouble()) / 2.0, 5.0, 0.5);
    EXPECT_EQ(Object(run, 2)["lines"].toArray(), (QJsonArray{QString::fromUtf8("Olá")}));
    const QJsonObject area = Object(run, 3);
    EXPECT_TRUE(area["autoLayout"].toBool());
    // Laid out in the 60 x 20 box about the job's centre.
    const QJsonArray areaBox = area["box"].toArray();
    // The job's centre is at x 500, so a box 60 wide reaches from 470 to 530. The 1e-6 allows for
    // rounding.
    EXPECT_GE(areaBox[0].toDouble(), 470.0 - 1e-6);
    EXPECT_LE(areaBox[2].toDouble(), 530.0 + 1e-6);
    // Three objects from five text steps that could have made one: the edit reused object 1 and
    // the two refused steps left nothing behind.
    EXPECT_EQ(Objects(run).size(), 3);

    // Words the step does not take stop the script.
    EXPECT_TRUE(Run(QStringLiteral("text plain two.txt width=5\n"), 2).isEmpty());
    EXPECT_TRUE(Run(QStringLiteral("text area two.txt yfont=Nothing Here\n"), 2).isEmpty());
    EXPECT_TRUE(last.contains("Nothing Here")) << last.data();
}

} // namespace
