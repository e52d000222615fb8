// kfxtool save-check over jobs made by job-new: the check and list of the save form for a post-processor with
// and without tool changes, hidden and current toolpaths, and the wrap settings with the rotary dialog's answer.

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"
#include "resources/kfxStringTable.h"
#include "tests/strategies_save/SaveTestSupport.h"
#include "tests/support/kfxToolRun.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Builds jobs from toolpath archives and runs the save check on them, comparing the JSON it
// prints. SetUp writes three toolpaths and two post-processors to a temporary directory, Job
// bundles the toolpaths into a job file with job-new, and Check runs save-check on that file and
// returns the parsed output. The files therefore have to exist before Job and Check name them. The
// toolpaths use tools 1, 2 and 1, so whether a tool change is needed depends on which of them are
// put out.
const TestTool kTool1{1, 6.0, 1000, 300, MM_MIN, "End Mill 6 mm"};
// Differs from the first tool in its number as well as its size, so going from Outline to Pocket
// needs a tool change.
const TestTool kTool2{2, 3.0, 800, 200, MM_MIN, "End Mill 3 mm"};

// The directory carries the state from step to step: the helpers pass paths and file names, and
// the tool's runs read and write the files behind them.
class SaveCheckCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The same size that Job passes to job-new, so the toolpaths are made for the job they end
        // up in.
        SetTestJob(true, 400, 300, 20);
        int n = 0;
        // The first element spells out std::pair so that the type of the list can be deduced; the
        // braces after it convert to that type.
        for (const auto& [name, tool] : {std::pair{"Outline", kTool1}, {"Pocket", kTool2}, {"Finish", kTool1}}) {
            auto t = MakeTestToolpath(QString::fromLatin1(name), {{MT_FEED, 10, 0, 20}}, tool);
            fwMemFile file;
            {
                // The archive is closed and destroyed in its own block, so it no longer refers to
                // the memory file when the bytes are taken out.
                fwArchive ar(&file, fwArchive::store);
                ar.WriteObject(t.get());
                ar.Close();
            }
            const std::vector<uint8_t> bytes = file.TakeData();
            // The counter names the files t0.tp, t1.tp and t2.tp for Outline, Pocket and Finish.
            // Job passes them in that order, and the expected lists depend on it.
            QFile f(dir.filePath(QStringLiteral("t%1.tp").arg(n++)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        }
        // Apart from the name, the TOOLCHANGE block is all that sets this post-processor apart
        // from the next one, so differing results come from it.
        WritePp("change.pp", "POST_NAME = \"Change (*.nc)\"\nFILE_EXTENSION = \"nc\"\nUNITS = MM\n"
                             "begin FEED_MOVE\n\"G1\"\nbegin TOOLCHANGE\n\"M6\"\n");
        WritePp("single.pp", "POST_NAME = \"Single (*.nc)\"\nFILE_EXTENSION = \"nc\"\nUNITS = MM\n"
                             "begin FEED_MOVE\n\"G1\"\n");
    }
    // A failed ASSERT leaves this helper but not SetUp; GoogleTest still sees the fatal failure
    // afterwards and skips the test body.
    void WritePp(const char* name, const char* text)
    {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A job of 400 x 300 x 20 with the three toolpaths; Z origin 0 top, 1 centre, 2 bottom.
    QString Job(int zOrigin)
    {
        // The origin is part of the name, so jobs with different origins do not overwrite one
        // another within a test; the same origin writes the same path again.
        const QString path = dir.filePath(QStringLiteral("job%1.krf").arg(zOrigin));
        const kfxToolRun r = kfxRunTool(
            {QStringLiteral("job-new"), path, QStringLiteral("--size"), QStringLiteral("400,300,20"),
             QStringLiteral("--z-origin"), QString::number(zOrigin), QStringLiteral("--toolpath"),
             dir.filePath(QStringLiteral("t0.tp")), QStringLiteral("--toolpath"), dir.filePath(QStringLiteral("t1.tp")),
             QStringLiteral("--toolpath"), dir.filePath(QStringLiteral("t2.tp"))});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return path;
    }
    // Expects status 0 even when the output is refused: the verdict is in the JSON, while status 2
    // is for arguments the command cannot use.
    QJsonObject Check(const QString& job, const char* pp, const QStringList& more)
    {
        const kfxToolRun r = kfxRunTool(QStringList{QStringLiteral("save-check"), job, QStringLiteral("--pp"),
                                                    dir.filePath(QString::fromLatin1(pp))} +
                                        more);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out).object();
    }

    QTemporaryDir dir;
};

TEST_F(SaveCheckCommand, CheckAndListOfTheSaveForm)
{
    const QString job = Job(0);
    // Two lines for each toolpath, its name and then the indented tool number and tool name, with
    // CR LF line ends. A tool used twice is listed twice.
    const QString all = QStringLiteral("Outline\r\n       [1] End Mill 6 mm\r\nPocket\r\n       [2] End Mill 3 mm\r\n"
                                       "Finish\r\n       [1] End Mill 6 mm\r\n");
    // An accepted case has no text and a list, a refused one has the message's text and a null
    // list.
    struct Case
    {
        const char* what;
        // With single.pp the three toolpaths need tools 1, 2, 1 and are refused; with Pocket
        // hidden the rest need 1, 1 and pass, as does Pocket alone.
        const char* pp;
        QStringList options;
        bool valid;
        QString text;
        // A default QJsonValue is null, which compares unequal to an empty string and to the
        // undefined value of an absent key, so the list has to be present and null.
        QJsonValue list;
    } cases[] = {
        {"visible output with tool changes", "change.pp", {QStringLiteral("--visible-only")}, true, {}, all},
        {"visible output without tool changes",
         "single.pp",
         {QStringLiteral("--visible-only")},
         false,
         kfxLoadString(147),
         QJsonValue()},
        {"the other tool hidden",
         "single.pp",
         {QStringLiteral("--visible-only"), QStringLiteral("--hide"), QStringLiteral("Pocket")},
         true,
         {},
         QStringLiteral("Outline\r\n       [1] End Mill 6 mm\r\nFinish\r\n       [1] End Mill 6 mm\r\n")},
        {"all hidden",
         "change.pp",
         {QStringLiteral("--visible-only"), QStringLiteral("--hide"), QStringLiteral("Outline"),
          QStringLiteral("--hide"), QStringLiteral("Pocket"), QStringLiteral("--hide"), QStringLiteral("Finish")},
         false,
         kfxLoadString(144),
         QJsonValue()},
        {"the current toolpath alone",
         "single.pp",
         {QStringLiteral("--current"), QStringLiteral("Pocket")},
         true,
         {},
         QStringLiteral("Pocket\r\n       [2] End Mill 3 mm\r\n")},
    };
    for (const Case& c : cases) {
        const QJsonObject root = Check(job, c.pp, c.options);
        EXPECT_EQ(root.value(QStringLiteral("valid")).toBool(), c.valid) << c.what;
        EXPECT_EQ(root.value(QStringLiteral("text")).toString().toStdString(), c.text.toStdString()) << c.what;
        EXPECT_EQ(root.value(QStringLiteral("list")), c.list) << c.what;
        // No case passes --wrap, so the wrap entry must be null.
        EXPECT_TRUE(root.value(QStringLiteral("wrap")).isNull()) << c.what;
    }
}

// Follows the wrap settings from the dialog's opening values to the stored offset. The answer
// option stands in for the user, so the run needs no window.
TEST_F(SaveCheckCommand, WrapSettingsWithTheDialogsAnswer)
{
    // Z zero on the bottom of 20 mm of material, a 50 mm cylinder with Z zero at its centre: 25 - 20.
    QJsonObject root =
        Check(Job(2), "change.pp",
              {QStringLiteral("--wrap"), QStringLiteral("x"), QStringLiteral("--answer"), QStringLiteral("50,centre")});
    // Holds two sets of values: the results at its top level, and under dialog what the dialog was
    // opened with before the answer.
    QJsonObject wrap = root.value(QStringLiteral("wrap")).toObject();
    EXPECT_TRUE(wrap.value(QStringLiteral("ok")).toBool());
    EXPECT_DOUBLE_EQ(wrap.value(QStringLiteral("diameter")).toDouble(), 50.0);
    EXPECT_DOUBLE_EQ(wrap.value(QStringLiteral("zOffset")).toDouble(), 5.0);
    // The dialog opened with twice the thickness and the job's width as the wrapped length: 400 / (40 pi) turns.
    const QJsonObject dialog = wrap.value(QStringLiteral("dialog")).toObject();
    EXPECT_EQ(dialog.value(QStringLiteral("axis")).toString(), QStringLiteral("EIXO X"));
    EXPECT_EQ(dialog.value(QStringLiteral("unit")).toString(), QStringLiteral("mm"));
    // Still 40, twice the 20 mm of material, although the answer was 50: this is the value the
    // dialog opened with.
    EXPECT_DOUBLE_EQ(dialog.value(QStringLiteral("diameter")).toDouble(), 40.0);
    // The angle goes with the opening diameter: 400 / (40 pi) is 3.183 turns, times 360 gives
    // 1145.9. The answered 50 would give 916.7.
    EXPECT_EQ(dialog.value(QStringLiteral("angle")).toString(),
              QString::fromUtf8("O modelo está a envolver 1145.9 graus á volta do cilindro"));

    // Wrapping Y: the job's height is the wrapped length; Z zero on the surface of a top-zero job: offset 0.
    root = Check(
        Job(0), "change.pp",
        {QStringLiteral("--wrap"), QStringLiteral("y"), QStringLiteral("--answer"), QStringLiteral("100,surface")});
    wrap = root.value(QStringLiteral("wrap")).toObject();
    EXPECT_TRUE(wrap.value(QStringLiteral("ok")).toBool());
    EXPECT_DOUBLE_EQ(wrap.value(QStringLiteral("zOffset")).toDouble(), 0.0);
    EXPECT_EQ(wrap.value(QStringLiteral("dialog")).toObject().value(QStringLiteral("axis")).toString(),
              QStringLiteral("EIXO Y"));
    // 300 / (40 pi) is 2.387 turns, or 859.4 degrees; the answered diameter of 100 plays no part
    // in it.
    EXPECT_EQ(wrap.value(QStringLiteral("dialog")).toObject().value(QStringLiteral("angle")).toString(),
              QString::fromUtf8("O modelo está a envolver 859.4 graus á volta do cilindro"));

    // Z zero at the material's centre is refused without a message; Cancel writes nothing.
    for (const auto& [zOrigin, answer] : {std::pair{1, "50,surface"}, {0, "cancel"}}) {
        // Check expects status 0 here too, so a refused or cancelled wrap is a result and not a
        // failure of the command.
        root = Check(
            Job(zOrigin), "change.pp",
            {QStringLiteral("--wrap"), QStringLiteral("x"), QStringLiteral("--answer"), QString::fromLatin1(answer)});
        wrap = root.value(QStringLiteral("wrap")).toObject();
        EXPECT_FALSE(wrap.value(QStringLiteral("ok")).toBool()) << answer;
        // Null and not 0, since 0 is a valid offset, as the top-zero job above shows.
        EXPECT_TRUE(wrap.value(QStringLiteral("zOffset")).isNull()) << answer;
        // The dialog was opened in both cases, so the material's centre is refused after the
        // answer and not before the question.
        EXPECT_TRUE(wrap.value(QStringLiteral("dialog")).isObject()) << answer;
        EXPECT_TRUE(root.value(QStringLiteral("messages")).toArray().isEmpty()) << answer;
    }
}

TEST_F(SaveCheckCommand, RefusesBadArguments)
{
    // The job itself is valid, so a refusal comes from the arguments that follow it.
    const QString job = Job(0);
    // In order: no post-processor, one that does not exist, a toolpath name the job lacks, an axis
    // other than x or y, an answer with an unknown place of Z zero, and a toolpath archive where a
    // job belongs.
    const QStringList cases[] = {
        {job},
        {job, QStringLiteral("--pp"), dir.filePath(QStringLiteral("none.pp"))},
        {job, QStringLiteral("--pp"), dir.filePath(QStringLiteral("change.pp")), QStringLiteral("--hide"),
         QStringLiteral("Nothing")},
        {job, QStringLiteral("--pp"), dir.filePath(QStringLiteral("change.pp")), QStringLiteral("--wrap"),
         QStringLiteral("z")},
        {job, QStringLiteral("--pp"), dir.filePath(QStringLiteral("change.pp")), QStringLiteral("--wrap"),
         QStringLiteral("x"), QStringLiteral("--answer"), QStringLiteral("50,side")},
        {dir.filePath(QStringLiteral("t0.tp")), QStringLiteral("--pp"), dir.filePath(QStringLiteral("change.pp"))},
    };
    for (const QStringList& args : cases) {
        // Run without Check, which would add a post-processor and expect status 0.
        const kfxToolRun r = kfxRunTool(QStringList{QStringLiteral("save-check")} + args);
        EXPECT_EQ(r.status, 2) << args.join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
