/*
 * Runs two commands of the command-line tool as separate processes and checks the JSON they print.
 * For app-defaults it follows the settings from a first start through set, reload and reset, which
 * works because the profile file carries them from one run to the next. For classes it checks the
 * shape of the printed records and compares them with the class table linked into the test.
 * Refused arguments must give status 2 and no output.
 */
#include "app/KorvaneClassTable.h"
#include "tests/support/kfxToolRun.h"
#include "util/utProfile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace {

// A wrong status is recorded with the tool's error text but does not stop the test. Output that is
// not a JSON object gives an empty object, so the callers' value checks fail as well.
QJsonObject RunDefaults(const QStringList& args)
{
    const kfxToolRun r = kfxRunTool(QStringList{"app-defaults"} + args);
    EXPECT_EQ(r.status, 0) << r.err.data();
    return QJsonDocument::fromJson(r.out).object();
}

TEST(KfxAppDefaults, LoadsResetsAndSetsInOrder)
{
    // A profile left by an earlier run would hide the first-start values. After this the file is
    // kept on purpose, as later runs build on it.
    QFile::remove(utProfileFileName());
    QJsonObject out = RunDefaults({});
    QJsonObject values = out["values"].toObject();
    EXPECT_EQ(values["UseTabletDriver"].toBool(), true); // a first start
    EXPECT_EQ(values["3dViewDrawOrigin"].toBool(), false);
    EXPECT_EQ(values["ToolpathGeometryFixingTimeout"].toInt(), 60);
    EXPECT_NEAR(values["2dToolpathTolerance"].toDouble(), 0.01, 1e-9); // millimetres
    EXPECT_EQ(values.size(), 18);

    out = RunDefaults({"--inch", "--set", "ToolpathGeometryFixingTimeout=900", "--set", "3dToolpathTolerance=1.0",
                       "--set", "2dToolpathTolerance=0.001", "--set", "RecalcFeedratesWhenChangeUnits=0"});
    values = out["values"].toObject();
    EXPECT_EQ(values["ToolpathGeometryFixingTimeout"].toInt(), 60);
    EXPECT_EQ(values["3dToolpathTolerance"].toDouble(), 0.02);
    EXPECT_EQ(values["2dToolpathTolerance"].toDouble(), 0.001);
    EXPECT_EQ(values["RecalcFeedratesWhenChangeUnits"].toBool(), true); // no setter
    const QJsonArray results = out["results"].toArray();
    ASSERT_EQ(results.size(), 4);
    EXPECT_EQ(results[0].toObject()["name"].toString(), QStringLiteral("ToolpathGeometryFixingTimeout"));
    // A result of ok does not mean that the given value was stored: 900 is accepted but reads back
    // as 60, and the key without a setter reports ok while staying true. The refused 1.0 leaves
    // 0.02.
    EXPECT_TRUE(results[0].toObject()["ok"].toBool());
    EXPECT_FALSE(results[1].toObject()["ok"].toBool());
    EXPECT_TRUE(results[2].toObject()["ok"].toBool());
    EXPECT_TRUE(results[3].toObject()["ok"].toBool());

    // The tool wrote the user's settings: the next run loads them, the reset undoes them.
    EXPECT_EQ(RunDefaults({"--inch"})["values"].toObject()["3dToolpathTolerance"].toDouble(), 0.02);
    values = RunDefaults({"--inch", "--reset"})["values"].toObject();
    // 0.01 divided by 25.4, the millimetre tolerance expressed in inches.
    EXPECT_NEAR(values["3dToolpathTolerance"].toDouble(), 0.0003937007874, 1e-15);
    // A reset differs from a first start, where this value is true.
    EXPECT_EQ(values["UseTabletDriver"].toBool(), false);
}

TEST(KfxAppDefaults, RefusesUnknownNamesAndValues)
{
    // In order: an unknown key, a word that is not a boolean, a fraction for a whole number, a
    // value that is not a number, and an unknown option.
    for (const QStringList& args : {QStringList{"--set", "NoSuchKey=1"}, QStringList{"--set", "UseTabletDriver=maybe"},
                                    QStringList{"--set", "ToolpathGeometryFixingTimeout=1.5"},
                                    QStringList{"--set", "2dToolpathTolerance=nan"}, QStringList{"--bogus"}}) {
        const kfxToolRun r = kfxRunTool(QStringList{"app-defaults"} + args);
        EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST(KfxClasses, ListsTheRecordsInRegistrationOrder)
{
    const kfxToolRun r = kfxRunTool({"classes"});
    ASSERT_EQ(r.status, 0) << r.err.data();
    const QJsonArray classes = QJsonDocument::fromJson(r.out).array();
    ASSERT_GT(classes.size(), 30);
    bool found = false;
    for (const QJsonValue& v : classes) {
        const QJsonObject c = v.toObject();
        ASSERT_TRUE(c.contains("name") && c.contains("schema") && c.contains("base") && c.contains("creatable"));
        if (c["name"].toString() == QStringLiteral("mcMaterialBlock")) {
            found = true;
            EXPECT_EQ(c["schema"].toInt(), 1);
            EXPECT_EQ(c["base"].toString(), QStringLiteral("CObject"));
            EXPECT_TRUE(c["creatable"].toBool());
        }
    }
    EXPECT_TRUE(found);
}

TEST(KfxClasses, TheTablesClassesCarryTheirNameBaseAndSchema1)
{
    const kfxToolRun r = kfxRunTool({"classes"});
    ASSERT_EQ(r.status, 0) << r.err.data();
    std::map<QString, QJsonObject> byName;
    for (const QJsonValue& v : QJsonDocument::fromJson(r.out).array())
        byName[v.toObject()["name"].toString()] = v.toObject();
    int present = 0;
    for (const KorvaneClassRecord& record : KorvaneClassTable()) {
        const auto it = byName.find(QLatin1String(record.name));
        // Table classes that the tool does not list are skipped, so the count at the end keeps the
        // loop from passing with too little compared.
        if (it == byName.end())
            continue;
        ++present;
        EXPECT_EQ(it->second["schema"].toInt(), 1) << record.name;
        EXPECT_EQ(it->second["base"].toString(), QLatin1String(record.base)) << record.name;
        EXPECT_TRUE(it->second["creatable"].toBool()) << record.name;
    }
    EXPECT_GE(present, 30);
}

} // namespace
