// kfxtool toolpath-time over a toolpath archive, a manager archive and a job: the settings with their loading
// limits and the options over them, each toolpath's seconds and text and the total.

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"
#include "tests/strategies_save/SaveTestSupport.h"
#include "tests/support/kfxToolRun.h"
#include "util/utProfile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Checks the machining times the command reports for three kinds of input file, and which settings
// it uses for them. SetUp stores toolpath A, made of feed moves, and B, made of rapid moves, as
// archives and resets the stored settings in this section. The tests then write settings or pass
// options, call RunTime and compare the JSON. A's time follows the scale factor and B's the rapid
// rate, so the two together show which setting took effect.
const QString kSection = QStringLiteral("ToolpathSummaryForm");

// The open is tested first, so nothing is written to a file that failed to open. A short write
// counts as a failure too.
bool WriteBytes(const QString& path, const std::vector<uint8_t>& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) &&
           f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
}

// The inner block ends the archive's life before the bytes are taken from the memory file it
// writes to.
std::vector<uint8_t> ToolpathArchive(const mcToolpath& t)
{
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        ar.WriteObject(&t);
        ar.Close();
    }
    return file.TakeData();
}

// For runs that should succeed; RefusesBadInput calls the tool itself because it expects status 2.
QJsonObject RunTime(const QStringList& args)
{
    const kfxToolRun r = kfxRunTool(QStringList{QStringLiteral("toolpath-time")} + args);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).object();
}

class ToolpathTimeCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SetTestJob(true, 2000, 2000, 10);
        // A: 1000 mm of feed at 1000 mm/min; B: 500 mm of rapid moves.
        a = MakeTestToolpath(QStringLiteral("A"), {{MT_FEED, 1000, 0, 20}});
        // At 100 mm/s these 500 mm take 5 s.
        b = MakeTestToolpath(QStringLiteral("B"), {{MT_RAPID, 500, 0, 20}});
        ASSERT_TRUE(WriteBytes(Path("a.tp"), ToolpathArchive(*a)));
        ASSERT_TRUE(WriteBytes(Path("b.tp"), ToolpathArchive(*b)));
        // Removes what an earlier test stored, since the scale factor alone would change A's time.
        for (const char* key : {"RapidRate", "RapidUnits", "ScaleFactor"})
            utWriteProfileString(kSection, QString::fromLatin1(key), QString());
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    // Kept as objects next to their files so that the manager test can hand them over.
    std::unique_ptr<mcToolpath> a, b;
};

TEST_F(ToolpathTimeCommand, ToolpathArchiveWithStoredSettings)
{
    // A scale factor of 0.5 loads as 1, a rapid rate below 0 as 100, units beyond 5 as 0.
    utWriteProfileString(kSection, QStringLiteral("ScaleFactor"), QStringLiteral("0.5"));
    // The command has to report the limited values in its settings, not the stored ones.
    utWriteProfileString(kSection, QStringLiteral("RapidRate"), QStringLiteral("-4"));
    utWriteProfileInt(kSection, QStringLiteral("RapidUnits"), 9);
    const QJsonObject root = RunTime({Path("a.tp")});
    const QJsonObject settings = root.value(QStringLiteral("settings")).toObject();
    EXPECT_EQ(settings.value(QStringLiteral("rapidRate")).toDouble(), 100.0);
    EXPECT_EQ(settings.value(QStringLiteral("rapidUnits")).toInt(), 0);
    EXPECT_EQ(settings.value(QStringLiteral("scaleFactor")).toDouble(), 1.0);
    const QJsonArray list = root.value(QStringLiteral("toolpaths")).toArray();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("A"));
    // 1000 mm at 1000 mm/min is one minute, times the scale factor of 1. A factor of 0.5 taken as
    // stored would give 30.
    EXPECT_EQ(list[0].toObject().value(QStringLiteral("seconds")).toInt(), 60);
    EXPECT_EQ(list[0].toObject().value(QStringLiteral("text")).toString(), QStringLiteral("00:01:00"));
    EXPECT_EQ(root.value(QStringLiteral("totalText")).toString(), QStringLiteral("00:01:00"));
}

TEST_F(ToolpathTimeCommand, OptionsOverTheSettings)
{
    // Differs from the 2 passed as an option. B's time does not depend on the scale, so the
    // reported scaleFactor is what shows that the option won.
    utWriteProfileString(kSection, QStringLiteral("ScaleFactor"), QStringLiteral("3"));
    // 6 m/min rapid is 100 mm/s: B takes 5 s whatever the scale.
    const QJsonObject root =
        RunTime({Path("b.tp"), QStringLiteral("--rapid"), QStringLiteral("6"), QStringLiteral("--rapid-units"),
                 QStringLiteral("2"), QStringLiteral("--scale"), QStringLiteral("2")});
    const QJsonObject settings = root.value(QStringLiteral("settings")).toObject();
    EXPECT_EQ(settings.value(QStringLiteral("rapidRate")).toDouble(), 6.0);
    EXPECT_EQ(settings.value(QStringLiteral("rapidUnits")).toInt(), 2);
    EXPECT_EQ(settings.value(QStringLiteral("scaleFactor")).toDouble(), 2.0);
    // 6 m/min is 6000 / 60 = 100 mm/s, and 500 mm at that rate take 5 s.
    EXPECT_EQ(root.value(QStringLiteral("total")).toInt(), 5);
}

TEST_F(ToolpathTimeCommand, ManagerArchiveAndJobListEveryToolpath)
{
    mcToolpathManager manager;
    // release gives the fixture's ownership up to the manager, and a and b are null from here on.
    // Their files were written in SetUp, so the job below can still be made from them.
    manager.AddToolpath(a.release());
    manager.AddToolpath(b.release());
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        // The manager writes itself straight into the archive, unlike a single toolpath, which
        // goes in through WriteObject. The command has to tell the two apart.
        manager.Serialize(ar);
        ar.Close();
    }
    ASSERT_TRUE(WriteBytes(Path("m.tpm"), file.TakeData()));
    const kfxToolRun job =
        kfxRunTool({QStringLiteral("job-new"), Path("j.krf"), QStringLiteral("--size"), QStringLiteral("2000,2000,10"),
                    QStringLiteral("--toolpath"), Path("a.tp"), QStringLiteral("--toolpath"), Path("b.tp")});
    ASSERT_EQ(job.status, 0) << job.err.toStdString();
    // Both files hold A and then B, so the same figures must come out of either.
    for (const char* file : {"m.tpm", "j.krf"}) {
        const QJsonObject root = RunTime({Path(file)});
        const QJsonArray list = root.value(QStringLiteral("toolpaths")).toArray();
        ASSERT_EQ(list.size(), 2) << file;
        // Twice the 60 s of scale factor 1, so the factor in force is 2 when the test stores none.
        EXPECT_EQ(list[0].toObject().value(QStringLiteral("seconds")).toInt(), 120) << file;
        EXPECT_EQ(list[1].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("B")) << file;
        EXPECT_EQ(list[1].toObject().value(QStringLiteral("seconds")).toInt(), 5) << file;
        // 120 + 5 = 125 s, which is 2 minutes and 5 seconds.
        EXPECT_EQ(root.value(QStringLiteral("total")).toInt(), 125) << file;
        EXPECT_EQ(root.value(QStringLiteral("totalText")).toString(), QStringLiteral("00:02:05")) << file;
    }
}

TEST_F(ToolpathTimeCommand, RefusesBadInput)
{
    // Unlike missing.tp this file exists and can be opened, so the refusal has to come from
    // reading its content.
    ASSERT_TRUE(WriteBytes(Path("bad.tp"), {0xFF, 0xFF, 0x01, 0x00, 0x05}));
    // The first case has an empty list, so no file is named. Units of 6 are refused as an option,
    // while stored units beyond 5 fall back to 0; the last case ends where the scale's value
    // should be.
    const struct
    {
        QStringList args;
    } cases[] = {
        {{}},
        {{Path("missing.tp")}},
        {{Path("bad.tp")}},
        {{Path("a.tp"), QStringLiteral("--rapid-units"), QStringLiteral("6")}},
        {{Path("a.tp"), QStringLiteral("--rapid"), QStringLiteral("fast")}},
        {{Path("a.tp"), QStringLiteral("--scale")}},
    };
    for (const auto& c : cases) {
        const kfxToolRun r = kfxRunTool(QStringList{QStringLiteral("toolpath-time")} + c.args);
        EXPECT_EQ(r.status, 2) << c.args.join(QLatin1Char(' ')).toStdString();
        // A refused run must print no partial JSON to its standard output.
        EXPECT_TRUE(r.out.isEmpty());
    }
}

} // namespace
