// kfxtool posdata run as a user runs it, over the "Material" settings of this test's own settings folder.

#include "tests/support/kfxToolRun.h"
#include "util/utProfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Checks the record that posdata prints for given stored settings and options. Each case first
// writes all five settings, so nothing carries over from the case before, then runs the tool and
// compares the record and the number of messages in its JSON output. A second test passes
// malformed options and expects an error status with nothing printed. The settings store is the
// shared state, so writing must come before running.
const QString kSection = QStringLiteral("Material");

void StoreMaterial(int inMM, const char* safe, const char* start, const char* homeZ)
{
    utWriteProfileInt(kSection, QStringLiteral("InMM"), inMM);
    utWriteProfileString(kSection, QStringLiteral("SafeZGap"), QString::fromLatin1(safe));
    utWriteProfileString(kSection, QStringLiteral("StartZGap"), QString::fromLatin1(start));
    utWriteProfileString(kSection, QStringLiteral("HomeZ"), QString::fromLatin1(homeZ));
    // The same in each case: where the lengths are multiplied by 25.4, this must still come out as
    // 12.5.
    utWriteProfileString(kSection, QStringLiteral("HomeA"), QStringLiteral("12.5000000000"));
}

QJsonObject RunPosData(const QStringList& args)
{
    QStringList all{QStringLiteral("posdata")};
    all += args;
    const kfxToolRun r = kfxRunTool(all);
    // EXPECT, because ASSERT cannot be used in a function that returns a value. Output that does
    // not parse gives an empty object, whose fields read as 0 or false.
    EXPECT_EQ(r.status, 0) << r.err.constData();
    return QJsonDocument::fromJson(r.out).object();
}

TEST(kfxPosDataCommand, RecordFromTheSettingsRepairedAsAsked)
{
    struct Case
    {
        const char* what;
        // The unit of the stored lengths; inMM below is the unit of the job. Lengths are converted
        // only where the two differ, as in the first case.
        int storedInMM;
        const char *safe, *start, *homeZ;
        QStringList args;
        bool inMM;
        double wantSafe, wantStart, wantHomeZ;
        int messages;
    };
    // With Z zero at the bottom, home is raised to thickness plus clearance: 18 + 5 = 23, or 1 +
    // 0.2 = 1.2 in inches. A start gap above the clearance comes down to it: 0.5 becomes 0.2, 8
    // becomes 5. The factor is written as 25.4f because EXPECT_DOUBLE_EQ would not accept a
    // product with the double 25.4.
    const Case cases[] = {
        {"inch settings into a millimetre job",
         0,
         "0.2000000000",
         "0.1000000000",
         "1.0000000000",
         {},
         true,
         0.2 * double(25.4f),
         0.1 * double(25.4f),
         double(25.4f),
         0},
        {"clearance 0 validated in an inch job, Z zero on the table",
         0,
         "0.0000000000",
         "0.5000000000",
         "0.1000000000",
         {"--inch", "--size", "10,10,1", "--z-origin", "2", "--validate"},
         false,
         0.2,
         0.2,
         double(1.2f),
         2},
        {"clearance 0 made safe silently, home untouched",
         1,
         "0.0000000000",
         "8.0000000000",
         "3.0000000000",
         {"--ensure-home"},
         true,
         5.0,
         5.0,
         3.0,
         0},
        {"home raised silently above a block with Z zero at the bottom",
         1,
         "5.0000000000",
         "2.0000000000",
         "10.0000000000",
         {"--size", "300,200,18", "--z-origin", "2", "--ensure-home"},
         true,
         5.0,
         2.0,
         23.0,
         0},
        {"validated home at the clearance plus thickness",
         1,
         "5.0000000000",
         "2.0000000000",
         "10.0000000000",
         {"--size", "300,200,18", "--z-origin", "2", "--validate"},
         true,
         5.0,
         2.0,
         23.0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreMaterial(c.storedInMM, c.safe, c.start, c.homeZ);
        const QJsonObject out = RunPosData(c.args);
        const QJsonObject record = out.value(QStringLiteral("record")).toObject();
        EXPECT_EQ(record.value(QStringLiteral("inMM")).toBool(), c.inMM);
        EXPECT_DOUBLE_EQ(record.value(QStringLiteral("safeZGap")).toDouble(), c.wantSafe);
        EXPECT_DOUBLE_EQ(record.value(QStringLiteral("startZGap")).toDouble(), c.wantStart);
        const QJsonArray home = record.value(QStringLiteral("home")).toArray();
        // Z and the rotary axis are read by position below. A failure here ends the test, so the
        // remaining cases do not run.
        ASSERT_EQ(home.size(), 4);
        EXPECT_NEAR(home[2].toDouble(), c.wantHomeZ, 1e-6);
        EXPECT_EQ(home[3].toDouble(), 12.5); // the rotary axis is never converted
        EXPECT_EQ(out.value(QStringLiteral("messages")).toArray().size(), c.messages);
    }
}

TEST(kfxPosDataCommand, BadOptionsAreRefused)
{
    // In turn: a size with a zero side, a size with two numbers instead of three, an origin of 3,
    // and an unknown option.
    for (const QStringList& args :
         {QStringList{"posdata", "--size", "10,0,1"}, QStringList{"posdata", "--size", "10,1"},
          QStringList{"posdata", "--z-origin", "3"}, QStringList{"posdata", "--what"}}) {
        const kfxToolRun r = kfxRunTool(args);
        EXPECT_EQ(r.status, 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

} // namespace
