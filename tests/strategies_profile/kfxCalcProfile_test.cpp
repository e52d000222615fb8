// kfxtool calc profile: every record field as a --param name, the inlay modes' fixed sides, --add-tabs before the
// calculation, the tab and fluting warnings recorded without --interactive, and LinuxCNC's interpreter reading the
// machine files of profile, inlay and tabbed toolpaths (written by pp-run) without an error at their depths.

#include "tests/support/kfxRs274.h"
#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// A 40 x 40 square from (20, 20) and a circle of radius 10 about (100, 40).
constexpr const char* kShapes = "contour closed\n p 20 20 0\n l 60 20 0\n l 60 60 0\n l 20 60 0\nend\n"
                                "contour closed\n p 90 40 0\n a 110 40 0 1\n a 90 40 0 1\nend\n";
// The 6 mm diameter puts the cutter's centre 3 away from a cut edge, and the stepdown of 3 sets
// the pass depth. The expected X, tab and fluting figures below rest on these two numbers, so
// changing either means working them out again.
const QString kEndMill = QStringLiteral("endmill:diameter=6,stepdown=3,stepover=1");

// GoogleTest builds a fresh fixture for each test, so each one has its own directory and shapes
// file and no archive is left over from another test.
class KfxCalcProfile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test calls the tool
        // without its input file.
        ASSERT_TRUE(dir.isValid());
        fixture = dir.filePath(QStringLiteral("shapes.txt"));
        QFile f(fixture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The text reaches the disk when f closes at the end of SetUp, before a test body starts
        // the tool on the same path.
        f.write(kShapes);
    }
    // Runs "calc profile" on the shapes and checks the exit status, 0 unless the caller expects a
    // refusal. A wrong status is recorded without stopping the test, with the tool's error text
    // beside it. Pass err to look at that text as well.
    QJsonObject Calc(QStringList args, int status = 0, QString* err = nullptr)
    {
        const kfxToolRun r = kfxRunTool(QStringList{QStringLiteral("calc"), QStringLiteral("profile"), fixture} + args);
        EXPECT_EQ(r.status, status) << r.err.constData();
        if (err)
            *err = QString::fromUtf8(r.err);
        // Output that does not parse as JSON gives an empty object, so the arrays read from it
        // have size 0 and the callers' size checks fail.
        return QJsonDocument::fromJson(r.out).object();
    }
    // Collects the warning texts in the order the tool reported them. A result without "messages"
    // gives an empty list, the same as one with no warnings.
    QStringList Messages(const QJsonObject& out)
    {
        QStringList texts;
        for (const QJsonValue& m : out[QStringLiteral("messages")].toArray())
            texts << m.toObject()[QStringLiteral("text")].toString();
        return texts;
    }
    // The toolpath written with --out, read back by LinuxCNC.
    kfxRs274Run Interpret(const QStringList& args, const QString& name)
    {
        // The archive lies in the test's own directory, so two calls in one test need different
        // names to keep both files.
        const QString archive = dir.filePath(name);
        const QJsonObject out = Calc(args + QStringList{QStringLiteral("--out"), archive});
        EXPECT_FALSE(out[QStringLiteral("result")].isNull()) << name.toStdString();
        return kfxInterpretToolpath(dir, archive);
    }

    QTemporaryDir dir;
    QString fixture;
};

TEST_F(KfxCalcProfile, EveryFieldOfTheFourRecordsIsAParameterAndOthersAreRefused)
{
    // Each entry goes to the tool whole, as NAME=value behind its own --param. For most of them
    // the proof is the exit status 0 that Calc expects; ProfileType=1 and Name=Contorno are also
    // looked for in the toolpath below.
    const QStringList names = {
        "StartDepth=0.5",    "CutDepth=4",         "CutDirection=1",   "ProfileType=1",      "Allowance=0.1",
        "Tolerance=0.02",    "ProfileMode=0",      "KeepStartPoints=1", "SquareCorners=1",   "CornerSharpen=0",
        "UseTabs=0",         "TabLength=8",        "TabThickness=2",   "3dTabs=1",           "DoFluting=0",
        "InlayStepDepth=0",  "InlayStepWidth=0",   "DoEngraving=0",    "UseNoseCone=0",      "NoseConeDepth=1",
        "NumNoseConePasses=2", "DoRamping=1",      "RampType=1",       "RampConstraint=1",   "RampDistance=20",
        "RampAngle=10",      "RampMaxAngleDist=30", "RampOnLeadIn=0",  "DoLeadIn=1",         "DoLeadOut=1",
        "LeadType=1",        "LeadLength=4",       "LinearLeadAngle=45", "CircularLeadRadius=3", "OvercutDistance=1",
        "AutoTabTypeIndex=1", "NumTabs=3",         "TabDistance=40",   "MinNumTabs=2",       "MaxNumTabs=5",
        "TabAtStart=0",      "Name=Contorno",
    };
    QStringList args = {QStringLiteral("--tool"), kEndMill};
    for (const QString& p : names)
        args << QStringLiteral("--param") << p;
    const QJsonObject out = Calc(args);
    const QJsonArray toolpaths = out[QStringLiteral("toolpaths")].toArray();
    // Fatal, because the next two checks read element 0.
    ASSERT_EQ(toolpaths.size(), 1);
    EXPECT_EQ(toolpaths[0].toObject()[QStringLiteral("name")].toString(), QLatin1String("Contorno"));
    EXPECT_EQ(toolpaths[0].toObject()[QStringLiteral("type")].toString(), QLatin1String("Profile Inside"));

    QString err;
    // The first entry has an unknown name; the others have a known name with a value that is
    // refused: a number the field does not take, then two texts that are not numbers.
    for (const char* bad : {"Depth=1", "RampType=3", "LeadType=x", "CutDepth=deep"}) {
        // Calc overwrites err on every call, so a message from the previous value cannot satisfy
        // the check for this one.
        Calc({QStringLiteral("--tool"), kEndMill, QStringLiteral("--param"), QString::fromLatin1(bad)}, 2, &err);
        EXPECT_FALSE(err.isEmpty()) << bad;
    }
    // The parameter itself is good here, so the refusal must come from the absent tool, and the
    // message has to name the option.
    Calc({QStringLiteral("--param"), QStringLiteral("CutDepth=1")}, 2, &err);
    EXPECT_TRUE(err.contains(QStringLiteral("--tool"))) << err.toStdString();
    // One value too few, a fourth value of 3 where the tab test passes 1, and a distance that is
    // not a number. All three must be answered with the expected form of the option.
    for (const char* bad : {"10,1,2", "10,1,2,3", "a,1,2,1"}) {
        Calc({QStringLiteral("--tool"), kEndMill, QStringLiteral("--add-tabs"), QString::fromLatin1(bad)}, 2, &err);
        EXPECT_TRUE(err.contains(QStringLiteral("DIST,LEAST,MOST,ATSTART"))) << bad;
    }
}

TEST_F(KfxCalcProfile, TheInlayModesFixTheirSidesAndNameThemselves)
{
    struct Case
    {
        int mode;
        const char* type;
        const char* name;
    };
    // Every case asks for the same ProfileType=2, yet the expected sides differ, so the side must
    // come from ProfileMode and not from the parameter.
    for (const Case& c : {Case{1, "Profile Outside", "Entalhe Macho 1"}, Case{3, "Profile Inside", "Abertura de Entalhe 1"},
                          Case{2, "Profile Outside", "Entalhe Macho Faseado 1"}}) {
        QStringList args = {QStringLiteral("--tool"), kEndMill, QStringLiteral("--param"),
                            QStringLiteral("ProfileMode=%1").arg(c.mode), QStringLiteral("--param"),
                            QStringLiteral("ProfileType=2"), QStringLiteral("--param"), QStringLiteral("CutDepth=6")};
        // Only mode 2 is given a step; without one the command ends with status 2, as the last
        // check of this test shows.
        if (c.mode == 2)
            args << QStringLiteral("--param") << QStringLiteral("InlayStepDepth=2") << QStringLiteral("--param")
                 << QStringLiteral("InlayStepWidth=1");
        const QJsonObject out = Calc(args);
        const QJsonArray toolpaths = out[QStringLiteral("toolpaths")].toArray();
        ASSERT_EQ(toolpaths.size(), 1) << c.mode;
        EXPECT_EQ(toolpaths[0].toObject()[QStringLiteral("type")].toString(), QLatin1String(c.type)) << c.mode;
        EXPECT_EQ(toolpaths[0].toObject()[QStringLiteral("name")].toString(), QString::fromUtf8(c.name)) << c.mode;
    }
    // The stepped plug needs its step.
    QString err;
    Calc({QStringLiteral("--tool"), kEndMill, QStringLiteral("--param"), QStringLiteral("ProfileMode=2")}, 2, &err);
    EXPECT_TRUE(err.contains(QStringLiteral("InlayStepDepth"))) << err.toStdString();
}

TEST_F(KfxCalcProfile, TabsAddedFirstAreCutAndMissingTabsAreReportedWithoutInteraction)
{
    // Both runs share these arguments, so --add-tabs is the only difference between the one that
    // warns and the one that does not.
    const QStringList tabbed = {QStringLiteral("--tool"), kEndMill, QStringLiteral("--param"), QStringLiteral("UseTabs=1"),
                                QStringLiteral("--param"), QStringLiteral("CutDepth=6"), QStringLiteral("--param"),
                                QStringLiteral("TabThickness=2")};
    // Calc expects status 0 here too: missing tabs are a warning, and the toolpath is still
    // calculated.
    const QJsonObject without = Calc(tabbed);
    ASSERT_EQ(Messages(without).size(), 1);
    EXPECT_TRUE(Messages(without)[0].contains(QStringLiteral("Nenhumas pontes definidas")));

    const QJsonObject with = Calc(tabbed + QStringList{QStringLiteral("--add-tabs"), QStringLiteral("50,2,4,1")});
    EXPECT_TRUE(Messages(with).isEmpty()) << Messages(with).join(u'\n').toStdString();

    // The skip stands after the message checks so that they still run on a machine without
    // LinuxCNC.
    if (!kfxHasRs274())
        GTEST_SKIP() << "LinuxCNC's standalone interpreter /usr/bin/rs274 is not installed";
    const kfxRs274Run run = Interpret(tabbed + QStringList{QStringLiteral("--add-tabs"), QStringLiteral("50,2,4,1")},
                                      QStringLiteral("tabbed.bin"));
    // The status of writing the machine file is checked first, since without that file the
    // interpreter's output says nothing about the toolpath.
    ASSERT_EQ(run.ppStatus, 0) << run.ppError.toStdString();
    ASSERT_TRUE(run.finished);
    EXPECT_FALSE(run.text.contains(QStringLiteral("error"), Qt::CaseInsensitive)) << run.text.toStdString();
    // The last pass runs at the cut depth and rises over the tabs to 2 above it.
    bool atDepth = false, overTab = false;
    // Z is negative downwards, so the cut depth is -6 and the tab top -6 + 2 = -4. As -4 is not a
    // multiple of the stepdown of 3, a move there points to a tab and not to an ordinary pass.
    for (const auto& p : run.feeds) {
        atDepth = atDepth || std::fabs(p[2] + 6.0) < 1e-3;
        overTab = overTab || std::fabs(p[2] + 4.0) < 1e-3;
    }
    EXPECT_TRUE(atDepth);
    EXPECT_TRUE(overTab);
}

TEST_F(KfxCalcProfile, FlutingDeeperThanAPassIsReportedWithoutInteraction)
{
    // The depth of 5 is more than the stepdown of 3, which is what brings the warning. The run
    // must still end with status 0 and carry exactly one message.
    const QJsonObject out = Calc({QStringLiteral("--tool"), kEndMill, QStringLiteral("--param"),
                                  QStringLiteral("ProfileType=2"), QStringLiteral("--param"), QStringLiteral("DoFluting=1"),
                                  QStringLiteral("--param"), QStringLiteral("CutDepth=5")});
    ASSERT_EQ(Messages(out).size(), 1);
    EXPECT_TRUE(Messages(out)[0].contains(QStringLiteral("fluting")));
}

TEST_F(KfxCalcProfile, LinuxCncReadsTheMachineFilesOfProfilesAndInlays)
{
    if (!kfxHasRs274())
        GTEST_SKIP() << "LinuxCNC's standalone interpreter /usr/bin/rs274 is not installed";
    struct Case
    {
        const char* name;
        QStringList params;
        // The lowest Z of all feed moves, negative below the surface.
        double deepest;
        double maxX; // of the square's cut
    };
    // The square's right edge is at X 60 and the cutter radius is 3: outside gives 63, inside 57.
    // The allowance of 0.2 moves the male cut inwards to 62.8 and the female cut outwards to 57.2.
    // The stepped sum is 65, which is 60 + 3 + the step width of 2, so its allowance does not show
    // in the outermost cut.
    const Case cases[] = {
        {"outside", {"CutDepth=7", "DoLeadIn=1", "LeadLength=5", "DoRamping=1", "RampDistance=20"}, -7.0, 63.0},
        {"inside", {"ProfileType=1", "CutDepth=4", "DoLeadIn=1", "LeadType=1", "LeadLength=3", "CircularLeadRadius=3"},
         -4.0, 57.0},
        {"male", {"ProfileMode=1", "CutDepth=3", "Allowance=0.2"}, -3.0, 62.8},
        {"stepped", {"ProfileMode=2", "CutDepth=6", "InlayStepDepth=2", "InlayStepWidth=2", "Allowance=0.3"}, -6.0,
         62.7 + 2.3},
        {"female", {"ProfileMode=3", "CutDepth=3", "Allowance=0.2"}, -3.0, 57.2},
    };
    for (const Case& c : cases) {
        QStringList args = {QStringLiteral("--tool"), kEndMill};
        for (const QString& p : c.params)
            args << QStringLiteral("--param") << p;
        // The case name in the file name keeps each archive apart within the shared directory.
        const kfxRs274Run run = Interpret(args, QString::fromLatin1(c.name) + QStringLiteral(".bin"));
        ASSERT_EQ(run.ppStatus, 0) << c.name << run.ppError.toStdString();
        ASSERT_TRUE(run.finished) << c.name;
        EXPECT_FALSE(run.text.contains(QStringLiteral("error"), Qt::CaseInsensitive)) << c.name << run.text.toStdString();
        EXPECT_TRUE(run.text.contains(QStringLiteral("PROGRAM_END()"))) << c.name;
        // With no feed moves the start values below would be compared as if they were measured.
        ASSERT_FALSE(run.feeds.empty()) << c.name;
        // Start values far outside the job, so that the first move replaces them.
        double lowest = 1e9, right = -1e9;
        for (const auto& p : run.feeds) {
            lowest = std::min(lowest, p[2]);
            // Leaves the circle out of the X measure: it begins at X 90 and its outside cut at 87,
            // while the square's cuts end at 65 or less. The depth is taken over both shapes.
            if (p[0] < 80.0)
                right = std::max(right, p[0]);
        }
        EXPECT_NEAR(lowest, c.deepest, 1e-3) << c.name;
        EXPECT_NEAR(right, c.maxX, 2e-3) << c.name;
    }
}

// The form's value checks: a depth that is not finite, deeper than 1000 times the material or 0 where the cut needs
// one, and any number beyond the job's limits, end the command with the form's message and write nothing.
TEST_F(KfxCalcProfile, ValuesTheFormRefusesEndTheCommandAndWriteNothing)
{
    // Each kind of fault once (the table of every text and rule is the value check's own test).
    const char* const bad[] = {"CutDepth=1e308", "CutDepth=0", "CutDepth=nan", "Allowance=1e308"};
    // One path serves all the values and nothing creates it beforehand, so if the file exists
    // after a run, that run wrote it.
    const QString archive = dir.filePath(QStringLiteral("out.tp"));
    for (const char* param : bad) {
        SCOPED_TRACE(param);
        // The size gives a material thickness of 20, which the depth limit of 1000 times the
        // material is measured against: 20 000 here.
        const kfxToolRun r =
            kfxRunTool({QStringLiteral("calc"), QStringLiteral("profile"), fixture, QStringLiteral("--size"),
                        QStringLiteral("300,200,20"), QStringLiteral("--tool"), kEndMill, QStringLiteral("--param"),
                        QString::fromLatin1(param), QStringLiteral("--out"), archive});
        EXPECT_EQ(r.status, 2) << r.err.constData();
        // Takes the part before the equals sign, so "Allowance=1e308" must be answered with a
        // message that names Allowance.
        const QString name = QString::fromLatin1(param).section(u'=', 0, 0);
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(name)) << r.err.constData();
        EXPECT_FALSE(QFile::exists(archive));
    }
    // A negative depth is the same depth downwards, as the form takes it.
    const QJsonObject out = Calc({QStringLiteral("--size"), QStringLiteral("300,200,20"), QStringLiteral("--tool"),
                                  kEndMill, QStringLiteral("--param"), QStringLiteral("CutDepth=-3")});
    EXPECT_FALSE(out[QStringLiteral("result")].isNull());
}

} // namespace

