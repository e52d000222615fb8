// kfxtool default-tools-write and default-tools-dump run as a user runs them: the tool description's keys and defaults,
// each form's slots, and the refusals.

#include "tests/support/kfxToolRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the tool as a separate command and judges it by its exit status and its JSON output.
// WriteAndDump writes a default tools file from text descriptions and dumps it again, so a value
// that is checked has passed through both the description parser and the file format. Refused
// arguments give status 2, while trouble with the file itself is reported in the messages array.
// The files live in a temporary folder that belongs to the fixture.
class kfxDefaultToolsCommand : public ::testing::Test
{
protected:
    QJsonObject Tool(const QJsonArray& tools, int i) { return tools.at(i).toObject(); }
    // Returns the dumped tools, one entry per slot of the form, with null for an empty slot. Each
    // call writes the same t.default again, so the result of an earlier call is replaced. A
    // message during the dump counts as a failure.
    QJsonArray WriteAndDump(const QString& form, const QStringList& tools)
    {
        const QString file = m_dir.filePath(QStringLiteral("t.default"));
        kfxToolRun w = kfxRunTool(QStringList{QStringLiteral("default-tools-write"), form, file} + tools);
        EXPECT_EQ(w.status, 0) << w.err.constData();
        EXPECT_TRUE(QJsonDocument::fromJson(w.out).object().value(QStringLiteral("written")).toBool());
        kfxToolRun d = kfxRunTool({QStringLiteral("default-tools-dump"), form, file});
        EXPECT_EQ(d.status, 0) << d.err.constData();
        const QJsonObject out = QJsonDocument::fromJson(d.out).object();
        EXPECT_TRUE(out.value(QStringLiteral("messages")).toArray().isEmpty());
        return out.value(QStringLiteral("tools")).toArray();
    }
    QTemporaryDir m_dir;
};

TEST_F(kfxDefaultToolsCommand, SpecKeysAndDefaults)
{
    struct Case
    {
        const char* toolText;
        const char* cls;
        int type;
        double stepdown, stepover, feed;
        int rateUnits, spindle, number;
        const char* name;
    };
    // Left-out keys take defaults: stepdown 1, feed 1000 in rate unit 1, spindle 18000, number 1
    // and the kind as the name. Stepover is 0.4 of the diameter, so 6 gives 2.4 and 12 gives 4.8.
    // The ballnose row sets these keys itself to show that given values win. A stepdown of -1
    // marks a row where that value is not compared.
    const Case cases[] = {
        {"endmill:diameter=6", "mcEndMillTool", 1, 1.0, 2.4, 1000, 1, 18000, 1, "endmill"},
        {"ballnose:diameter=3,stepdown=0.5,stepover=1,feed=20,rateunits=0,spindle=12000,number=4,name=Bola",
         "mcBallNoseTool", 0, 0.5, 1.0, 20, 0, 12000, 4, "Bola"},
        {"vbit:diameter=12,angle=60", "mcVBitTool", 3, 1.0, 4.8, 1000, 1, 18000, 1, "vbit"},
        {"engraving:diameter=6,angle=30,flat=0.5", "mcEngravingTool", 4, 1.0, 2.4, 1000, 1, 18000, 1, "engraving"},
        {"radiusedendmill:diameter=6,flat=4", "mcRadiusedEndMillTool", 2, 1.0, 2.4, 1000, 1, 18000, 1,
         "radiusedendmill"},
        {"radiusedengraving:diameter=6,angle=20,flat=1", "mcRadiusedEngravingTool", 5, 1.0, 2.4, 1000, 1, 18000, 1,
         "radiusedengraving"},
        {"drill:diameter=5,angle=118", "mcDrillTool", 6, 1.0, 2.0, 1000, 1, 18000, 1, "drill"},
        {"diamonddrag:diameter=2,angle=90", "mcDiamondDragTool", 9, -1, 0.8, 1000, 1, 18000, 1, "diamonddrag"},
        {"formtool:diameter=8", "mcFormTool", 8, 1.0, 3.2, 1000, 1, 18000, 1, "formtool"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toolText);
        const QJsonArray tools =
            WriteAndDump(QStringLiteral("uiDrillForm"), {QStringLiteral("--tool"), QString::fromLatin1(c.toolText)});
        // The drill form has a single slot, whatever kind of tool is put into it.
        ASSERT_EQ(tools.size(), 1);
        const QJsonObject t = Tool(tools, 0);
        EXPECT_EQ(t.value(QStringLiteral("class")).toString(), QLatin1String(c.cls));
        EXPECT_EQ(t.value(QStringLiteral("type")).toInt(), c.type);
        const QJsonObject d = t.value(QStringLiteral("toolData")).toObject();
        EXPECT_TRUE(d.value(QStringLiteral("inMM")).toBool());
        if (c.stepdown > 0) // the diamond drag sets its own stepdown from its shape
            EXPECT_DOUBLE_EQ(d.value(QStringLiteral("stepdown")).toDouble(), c.stepdown);
        EXPECT_DOUBLE_EQ(d.value(QStringLiteral("stepover")).toDouble(), c.stepover);
        // A given stepover does not carry over to the clearing stepover, which stays at 0.4 of the
        // diameter. The ballnose with diameter 3 and stepover=1 therefore has 1.2 here; in the
        // other rows both values are equal.
        EXPECT_DOUBLE_EQ(d.value(QStringLiteral("clearStepover")).toDouble(),
                         QByteArray(c.toolText).contains("stepover=") ? 0.4 * d.value(QStringLiteral("diameter")).toDouble()
                                                                  : c.stepover);
        EXPECT_DOUBLE_EQ(d.value(QStringLiteral("feedRate")).toDouble(), c.feed);
        // No row sets a plunge rate, so the default of 300 is expected throughout, even where the
        // feed is given.
        EXPECT_DOUBLE_EQ(d.value(QStringLiteral("plungeRate")).toDouble(), 300.0);
        EXPECT_EQ(d.value(QStringLiteral("rateUnits")).toInt(), c.rateUnits);
        EXPECT_EQ(d.value(QStringLiteral("spindleSpeed")).toInt(), c.spindle);
        EXPECT_EQ(d.value(QStringLiteral("toolNumber")).toInt(), c.number);
        EXPECT_EQ(d.value(QStringLiteral("name")).toString(), QLatin1String(c.name));
    }
}

TEST_F(kfxDefaultToolsCommand, SlotsOfTheTwoToolForms)
{
    const QStringList two{QStringLiteral("--tool"), QStringLiteral("vbit:diameter=12,angle=60"),
                          QStringLiteral("--tool2"), QStringLiteral("endmill:diameter=6")};
    // The word same stands for the first tool again, in place of a second description.
    const QStringList same{QStringLiteral("--tool"), QStringLiteral("vbit:diameter=12,angle=60"),
                           QStringLiteral("--tool2"), QStringLiteral("same")};
    QJsonArray t = WriteAndDump(QStringLiteral("uiKerfixForm"), two);
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(Tool(t, 1).value(QStringLiteral("class")).toString(), QStringLiteral("mcEndMillTool"));
    // The carving form writes no second tool for its carving tool itself; the pocket's back reference is dropped
    // by its reader.
    for (const char* form : {"uiKerfixForm", "uiPocketMachineForm"}) {
        SCOPED_TRACE(form);
        t = WriteAndDump(QString::fromLatin1(form), same);
        // The second slot is still listed when it is empty, so the array keeps its size of 2.
        ASSERT_EQ(t.size(), 2);
        EXPECT_EQ(Tool(t, 0).value(QStringLiteral("class")).toString(), QStringLiteral("mcVBitTool"));
        EXPECT_TRUE(t.at(1).isNull());
    }
}

TEST_F(kfxDefaultToolsCommand, RefusalsAndMessages)
{
    const QString file = m_dir.filePath(QStringLiteral("x.default"));
    // Each row has one fault: an unknown form, a form that only reads its file, a second tool for
    // a one-tool form, no diameter, a negative one, an unknown key, a missing angle, an angle of
    // 180, rate unit 6, a flat as wide as the diameter, an unknown kind, and a dump without a file
    // name.
    const QStringList refused[] = {
        {"default-tools-write", "uiNoSuchForm", file, "--tool", "endmill:diameter=6"},
        {"default-tools-write", "uiRoughMachineForm", file, "--tool", "endmill:diameter=6"},
        {"default-tools-write", "uiDrillForm", file, "--tool", "endmill:diameter=6", "--tool2", "same"},
        {"default-tools-write", "uiDrillForm", file, "--tool", "endmill"},
        {"default-tools-write", "uiDrillForm", file, "--tool", "endmill:diameter=-1"},
        {"default-tools-write", "uiDrillForm", file, "--tool", "endmill:diameter=6,colour=red"},
        {"default-tools-write", "uiDrillForm", file, "--tool", "vbit:diameter=6"},
        {"default-tools-write", "uiDrillForm", file, "--tool", "vbit:diameter=6,angle=180"},
        {"default-tools-write", "uiDrillForm", file, "--tool", "endmill:diameter=6,rateunits=6"},
        {"default-tools-write", "uiDrillForm", file, "--tool", "radiusedendmill:diameter=6,flat=6"},
        {"default-tools-write", "uiDrillForm", file, "--tool", "laser:diameter=6"},
        {"default-tools-dump", "uiDrillForm"},
    };
    for (const QStringList& args : refused) {
        const kfxToolRun r = kfxRunTool(args);
        EXPECT_EQ(r.status, 2) << args.join(u' ').toStdString();
    }
    // The refused writes all name this path, so its absence shows that arguments are checked
    // before a file is created.
    EXPECT_FALSE(QFile::exists(file));

    // A file that cannot be written, and a damaged one, give the forms' messages.
    const QString nowhere = m_dir.filePath(QStringLiteral("none/x.default"));
    // The folder none does not exist, so the file cannot be opened. The arguments are valid, hence
    // status 0 with written set to false and a message that names the path.
    kfxToolRun w = kfxRunTool({"default-tools-write", "uiDrillForm", nowhere, "--tool", "endmill:diameter=6"});
    EXPECT_EQ(w.status, 0);
    QJsonObject out = QJsonDocument::fromJson(w.out).object();
    EXPECT_FALSE(out.value(QStringLiteral("written")).toBool());
    EXPECT_EQ(out.value(QStringLiteral("messages")).toArray(),
              QJsonArray{QStringLiteral("Error saving default tools\n") + nowhere});
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Too short for a whole tool: the dump still finds version 1, then fails, leaving the slot
    // null and giving the loading message.
    damaged.write(QByteArray("\x01\x00\x00\x00\x01\x00", 6));
    damaged.close();
    kfxToolRun d = kfxRunTool({"default-tools-dump", "uiDrillForm", file});
    out = QJsonDocument::fromJson(d.out).object();
    EXPECT_EQ(out.value(QStringLiteral("version")).toInt(), 1);
    EXPECT_EQ(out.value(QStringLiteral("tools")).toArray(), QJsonArray{QJsonValue::Null});
    EXPECT_EQ(out.value(QStringLiteral("messages")).toArray(),
              QJsonArray{QStringLiteral("Error loading default tools\n") + file});
    // A file that is not there: no version, no tools, no message.
    d = kfxRunTool({"default-tools-dump", "uiKerfixForm", m_dir.filePath(QStringLiteral("missing.default"))});
    out = QJsonDocument::fromJson(d.out).object();
    EXPECT_TRUE(out.value(QStringLiteral("version")).isNull());
    // The carving form has two slots, so a missing file gives two nulls. The outer parentheses
    // keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(out.value(QStringLiteral("tools")).toArray(), (QJsonArray{QJsonValue::Null, QJsonValue::Null}));
    EXPECT_TRUE(out.value(QStringLiteral("messages")).toArray().isEmpty());
}

} // namespace
