// kfxtool calc run as a user runs it: the errors of the common part, a flat-bottom V-bit carving with its two
// parts in manager order and its preview, messages answered from --answers or with their default button, the job
// and manager written and read back with the next default name, and LinuxCNC's interpreter reading the machine
// file of the carving at the depths the toolpath holds.

#include "tests/support/kfxToolRun.h"
#include "util/utProfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// Drives the calc command on a small vector file and checks its exit status, error text and JSON,
// then feeds the files it writes to further commands. The fixture gives each test its own
// temporary folder holding this text as rect.txt, with the saved settings cleared first. Run hands
// back the raw outcome for the failure cases, while RunOk demands status 0 and parses the JSON.
// The closed contour is a 40 by 20 rectangle that can be carved. The open line beside it cannot,
// and serves to provoke the message about open vectors.
const char* const kRectangle = R"(contour closed
  p 0 0 0
  l 40 0 0
  l 40 20 0
  l 0 20 0
end
contour open
  p 50 0 0
  l 60 10 0
end
)";

// The angle is the full angle of the V, so the cut's half width is depth x tan 30: a pass at the
// stepdown of 3 is about 1.73 wide to each side.
const QString kVBit = QStringLiteral("vbit:diameter=12.7,angle=60,stepdown=3");

// Googletest builds a new fixture for each test, so files written by one test are never seen by
// another. The profile lies outside this folder and has to be cleared separately.
class KfxCalc : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so no test works on a missing
    // rect.txt.
    void SetUp() override
    {
        // The settings a calculation before wrote (the form's section after an interactive success) are not kept.
        QSettings(utProfileFileName(), QSettings::IniFormat).clear();
        // Closed by its destructor at the end of SetUp, which flushes the text before the tool
        // opens the file.
        QFile f(Path("rect.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kRectangle);
    }
    // Only joins the name to the folder and does not look whether the file exists, so it serves
    // for inputs, for outputs still to be written and for files that must be missing.
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Checks nothing itself, so a test can expect a failing status. Commands other than calc go
    // straight to kfxRunTool.
    kfxToolRun Run(const QStringList& extra)
    {
        QStringList args{QStringLiteral("calc")};
        args += extra;
        return kfxRunTool(args);
    }
    // The status check is an EXPECT, so the caller continues after a failure. Output that is not
    // JSON gives an empty object whose arrays have size 0, which is why callers assert a size
    // before they look at elements.
    QJsonObject RunOk(const QStringList& extra)
    {
        const kfxToolRun r = Run(extra);
        EXPECT_EQ(r.status, 0) << r.err.constData();
        return QJsonDocument::fromJson(r.out).object();
    }
    QTemporaryDir dir;
};

TEST_F(KfxCalc, CommandLinesThatCannotRunSayWhyAndExit2)
{
    struct Case
    {
        QStringList args;
        // A fragment looked for in the raw bytes of the error output, so an accented letter is
        // spelled as its UTF-8 bytes.
        const char* says;
    };
    const QString rect = Path("rect.txt");
    // Two rows give a malformed --param or --z-origin and no --tool either. They expect the
    // complaint about the option, so a bad option must be named even when the tool is missing too.
    const Case cases[] = {
        {{QStringLiteral("vbit")}, "usage"},
        {{QStringLiteral("spiral"), rect, QStringLiteral("--tool"), kVBit}, "unknown kind spiral (known: "},
        {{QStringLiteral("vbit"), rect, QStringLiteral("--tool"), kVBit, QStringLiteral("--param"),
          QStringLiteral("Depth=2")},
         "unknown parameter Depth of kind vbit (known: Name, StartDepth"},
        {{QStringLiteral("vbit"), rect, QStringLiteral("--tool"), kVBit, QStringLiteral("--param"),
          QStringLiteral("FlatDepth=deep")},
         "FlatDepth: introduza um n\xC3\xBAmero"},
        {{QStringLiteral("vbit"), rect, QStringLiteral("--tool"), kVBit, QStringLiteral("--param"),
          QStringLiteral("DoFlatBottom=yes")},
         "not a value of DoFlatBottom: yes"},
        {{QStringLiteral("vbit"), rect, QStringLiteral("--param"), QStringLiteral("FlatDepth")},
         "not a parameter NAME=VALUE"},
        {{QStringLiteral("vbit"), rect}, "kind vbit needs the carving tool (--tool)"},
        {{QStringLiteral("vbit"), rect, QStringLiteral("--tool"), QStringLiteral("spoon:diameter=3")}, "--tool: "},
        {{QStringLiteral("vbit"), rect, QStringLiteral("--tool"), kVBit, QStringLiteral("--answers"),
          QStringLiteral("1,9")},
         "not a button id 1-7: 9"},
        {{QStringLiteral("vbit"), Path("missing.txt"), QStringLiteral("--tool"), kVBit}, "missing.txt"},
        {{QStringLiteral("vbit"), rect, QStringLiteral("--tool"), kVBit, QStringLiteral("--job"), Path("none.krf")},
         "the job"},
        {{QStringLiteral("vbit"), rect, QStringLiteral("--z-origin"), QStringLiteral("3")}, "not a Z origin 0-2"},
    };
    for (const Case& c : cases) {
        const kfxToolRun r = Run(c.args);
        EXPECT_EQ(r.status, 2) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.constData();
        // Standard output carries only the JSON result, so a refused command must leave it empty.
        EXPECT_TRUE(r.out.isEmpty()) << c.args.join(u' ').toStdString();
    }
}

TEST_F(KfxCalc, AFlatBottomCarvingPrintsBothPartsInManagerOrderWithThePreviewAndTheMessages)
{
    // Both spellings of a true flag, 1 and true, are used. At depth 4 the V takes 4 x tan 30 =
    // 2.31 from each side, which leaves a floor of about 35.4 by 15.4, room enough for the 3 mm
    // end mill. The 20 mm thickness keeps the cut inside the material, so no question about
    // cutting through joins the messages.
    const QJsonObject root = RunOk({QStringLiteral("vbit"), Path("rect.txt"), QStringLiteral("--tool"), kVBit,
                                    QStringLiteral("--clear-tool"), QStringLiteral("endmill:diameter=3"),
                                    QStringLiteral("--param"), QStringLiteral("DoFlatBottom=1"),
                                    QStringLiteral("--param"), QStringLiteral("FlatDepth=4"),
                                    QStringLiteral("--param"), QStringLiteral("UseAreaClearTool=true"),
                                    QStringLiteral("--param"), QStringLiteral("Name=Sign"),
                                    QStringLiteral("--interactive"), QStringLiteral("--size"),
                                    QStringLiteral("100,100,20")});
    const QJsonArray toolpaths = root.value(QLatin1String("toolpaths")).toArray();
    ASSERT_EQ(toolpaths.size(), 2);
    const QJsonObject area = toolpaths[0].toObject();
    const QJsonObject carving = toolpaths[1].toObject();
    EXPECT_EQ(area.value(QLatin1String("name")).toString(), QStringLiteral("Sign [Pocket]"));
    EXPECT_EQ(area.value(QLatin1String("type")).toString(), QStringLiteral("AreaClearToolpath"));
    EXPECT_EQ(carving.value(QLatin1String("name")).toString(), QStringLiteral("Sign"));
    EXPECT_EQ(carving.value(QLatin1String("type")).toString(), QStringLiteral("KerfixToolpath"));
    for (const QJsonObject& part : {area, carving})
        EXPECT_EQ(part.value(QLatin1String("editingDialog")).toString(), QStringLiteral("KerfixFlatToolpathDialog"));
    EXPECT_EQ(area.value(QLatin1String("association")), carving.value(QLatin1String("association")));
    // Two missing values would also compare equal above; this shows that an association was really
    // printed.
    EXPECT_TRUE(area.value(QLatin1String("association")).isString());
    // The result names the carving part even though the area part stands before it.
    EXPECT_EQ(root.value(QLatin1String("result")), carving.value(QLatin1String("uuid")));

    // There is one preview object, that of the carving. Kind 1 with width 0 means the cut radius
    // is held point by point, because a V has no single width.
    const QJsonObject preview = root.value(QLatin1String("preview")).toObject();
    EXPECT_EQ(preview.value(QLatin1String("kind")).toInt(), 1);
    EXPECT_EQ(preview.value(QLatin1String("width")).toDouble(), 0.0);
    EXPECT_TRUE(preview.value(QLatin1String("widthInMM")).toBool());
    EXPECT_FALSE(preview.value(QLatin1String("contours")).toArray().isEmpty());
    // The open vector was left out with message 229 (interactive); then the form's defaults were written (the
    // test's installation folder has no "Defaults" to take the default tools file, which is said).
    const QJsonArray messages = root.value(QLatin1String("messages")).toArray();
    ASSERT_GE(messages.size(), 1);
    // Starts at 1 because the first message is checked on its own below. There may be none after
    // it, but one with another text fails.
    for (int i = 1; i < messages.size(); ++i)
        EXPECT_TRUE(messages[i].toObject().value(QLatin1String("text")).toString().startsWith(
            QStringLiteral("Error saving default tools")));
    EXPECT_TRUE(messages[0].toObject().value(QLatin1String("text")).toString().contains(
        QStringLiteral("1 vectores abertos")));
}

// Declining is a normal outcome, not an error: RunOk expects status 0 for the cancelled cases too.
TEST_F(KfxCalc, MessagesAreAnsweredFromTheListOrWithTheirDefaultButton)
{
    // 2 mm of material under a carving 8.66 deep: message 127, whose default button is Cancel.
    struct Case
    {
        // Empty leaves out --answers, so the message takes its default button.
        QStringList answers;
        bool made;
    };
    // The ids are the Windows ones: 1 is OK and 2 is Cancel. The first two rows must therefore end
    // alike.
    const Case cases[] = {{{}, false}, {{QStringLiteral("--answers"), QStringLiteral("2")}, false},
                          {{QStringLiteral("--answers"), QStringLiteral("1")}, true}};
    for (const Case& c : cases) {
        QStringList args{QStringLiteral("vbit"), Path("rect.txt"), QStringLiteral("--tool"), kVBit,
                         QStringLiteral("--size"), QStringLiteral("100,100,2")};
        args += c.answers;
        const QJsonObject root = RunOk(args);
        EXPECT_EQ(root.value(QLatin1String("result")).isString(), c.made) << c.answers.join(u' ').toStdString();
        EXPECT_EQ(root.value(QLatin1String("toolpaths")).toArray().size(), c.made ? 1 : 0);
        // The key must be present with a JSON null; a missing key would read as undefined and fail
        // isNull.
        if (!c.made)
            EXPECT_TRUE(root.value(QLatin1String("preview")).isNull());
        const QJsonArray messages = root.value(QLatin1String("messages")).toArray();
        // Without --interactive the open line in rect.txt is not reported, so the question about
        // the thickness stands alone.
        ASSERT_EQ(messages.size(), 1);
        // OK and Cancel buttons (0x1) with the second one as default (0x100).
        EXPECT_EQ(messages[0].toObject().value(QLatin1String("flags")).toInt(), 0x101);
        EXPECT_TRUE(messages[0].toObject().value(QLatin1String("text")).toString().contains(
            QStringLiteral("Espessura do Material = 2.000")));
    }
}

TEST_F(KfxCalc, TheJobAndTheManagerWrittenComeBackAndTheNextCarvingTakesTheNextName)
{
    const QJsonObject first =
        RunOk({QStringLiteral("vbit"), Path("rect.txt"), QStringLiteral("--tool"), kVBit, QStringLiteral("--out-job"),
               Path("job.krf"), QStringLiteral("--out-manager"), Path("manager.bin")});
    ASSERT_EQ(first.value(QLatin1String("toolpaths")).toArray().size(), 1);
    EXPECT_EQ(first.value(QLatin1String("toolpaths")).toArray()[0].toObject().value(QLatin1String("name")).toString(),
              QStringLiteral("Entalhe 1"));

    // Reads the manager file by itself, apart from the job file that the second calculation uses.
    const kfxToolRun dumped = kfxRunTool({QStringLiteral("toolpath-dump"), Path("manager.bin")});
    ASSERT_EQ(dumped.status, 0) << dumped.err.constData();
    EXPECT_TRUE(dumped.out.contains("Entalhe 1"));

    // The job read back: its vector is selected again, "Entalhe 1" exists, so the new carving is "Entalhe 2".
    const QJsonObject second =
        RunOk({QStringLiteral("vbit"), QStringLiteral("-"), QStringLiteral("--job"), Path("job.krf"),
               QStringLiteral("--tool"), kVBit});
    const QJsonArray toolpaths = second.value(QLatin1String("toolpaths")).toArray();
    ASSERT_EQ(toolpaths.size(), 2);
    EXPECT_EQ(toolpaths[0].toObject().value(QLatin1String("name")).toString(), QStringLiteral("Entalhe 1"));
    EXPECT_EQ(toolpaths[1].toObject().value(QLatin1String("name")).toString(), QStringLiteral("Entalhe 2"));
    // The new carving must get an association of its own; sharing the old one would make the two
    // count as parts of one toolpath.
    EXPECT_NE(toolpaths[0].toObject().value(QLatin1String("association")),
              toolpaths[1].toObject().value(QLatin1String("association")));
}

TEST_F(KfxCalc, LinuxCncReadsTheMachineFileOfTheCarvingAtTheToolpathsDepths)
{
    // Reported as skipped, so a machine without LinuxCNC shows neither a failure nor a false pass.
    if (!QFile::exists(QStringLiteral("/usr/bin/rs274")))
        GTEST_SKIP() << "LinuxCNC's standalone interpreter /usr/bin/rs274 is not installed";
    struct Case
    {
        const char* what;
        QStringList params;
        std::set<double> levels; // flat levels the machine file must hold
    };
    // The strip's centre lies 10 from its sides: the 60-degree V reaches 17.32 there, in passes of 3 that clear
    // flat; with a flat depth of 4 the carving stops at 3 and 4.
    const Case cases[] = {
        {"full carving", {}, {3.0, 6.0, 9.0, 12.0, 15.0}},
        {"flat bottom", {QStringLiteral("--param"), QStringLiteral("DoFlatBottom=1"), QStringLiteral("--param"),
                         QStringLiteral("FlatDepth=4")},
         {3.0, 4.0}},
    };
    // Both cases use the same file names, and each step reads what the one before wrote: archive,
    // job description, machine file, interpreter output.
    for (const Case& c : cases) {
        QStringList args{QStringLiteral("vbit"), Path("rect.txt"), QStringLiteral("--tool"), kVBit,
                         QStringLiteral("--out"), Path("carving.tp")};
        args += c.params;
        // The JSON is not needed here; the call still checks the status, and the toolpath goes to
        // carving.tp.
        RunOk(args);
        const kfxToolRun dump = kfxRunTool({QStringLiteral("toolpath-dump"), Path("carving.tp")});
        ASSERT_EQ(dump.status, 0);
        // Taken from the archive, so the machine file is later compared with what the toolpath
        // holds and not only with a computed depth.
        const double lowest = QJsonDocument::fromJson(dump.out)
                                  .object()
                                  .value(QLatin1String("statistics"))
                                  .toObject()
                                  .value(QLatin1String("lowestZ"))
                                  .toDouble();

        QFile description(Path("job.json"));
        ASSERT_TRUE(description.open(QIODevice::WriteOnly));
        description.write(QJsonDocument(QJsonObject{{QStringLiteral("units"), QStringLiteral("MM")},
                                                    {QStringLiteral("toolpaths"),
                                                     QJsonArray{QJsonObject{{QStringLiteral("archive"),
                                                                             Path("carving.tp")}}}}})
                              .toJson());
        // Flushes the description to disk before pp-run opens it.
        description.close();
        const kfxToolRun pp =
            kfxRunTool({QStringLiteral("pp-run"), QStringLiteral("--pp"),
                        QStringLiteral(KFX_SOURCE_DIR "/data/PostP/LinuxCNC_mm.pp"), QStringLiteral("--toolpath"),
                        Path("job.json"), QStringLiteral("--out"), Path("carving.ngc"), QStringLiteral("--time"),
                        QStringLiteral("2026-01-01 00:00")});
        ASSERT_EQ(pp.status, 0) << pp.err.constData();
        QFile table(Path("tools.tbl"));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        // Tool 1 with a length offset of 0, so tool length compensation cannot shift the depths
        // read back.
        table.write("T1 P1 D12.7 Z0\n");
        table.close();

        QProcess p;
        // Puts error output into the same text, where the search for "error" below finds it.
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The interpreter keeps its parameter file in its working folder: each run its own.
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral("/usr/bin/rs274"),
                {QStringLiteral("-t"), Path("tools.tbl"), QStringLiteral("-g"), Path("carving.ngc")});
        // Gives the interpreter end of file on its input, so a prompt cannot hold it until the
        // timeout.
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString text = QString::fromUtf8(p.readAll());
        EXPECT_FALSE(text.contains(QStringLiteral("error"), Qt::CaseInsensitive)) << c.what;
        // Shows that the program was read to its end and did not stop part way.
        EXPECT_TRUE(text.contains(QStringLiteral("PROGRAM_END()"))) << c.what;

        // The interpreter prints one such call for each straight feed, with X, Y and Z first; the
        // third capture is Z. Rapid moves have another name and do not match.
        const QRegularExpression feed(QStringLiteral(R"(STRAIGHT_FEED\(([^,]+), ([^,]+), ([^,]+),)"));
        double deepest = 0.0;
        std::set<double> levels;
        for (auto it = feed.globalMatch(text); it.hasNext();) {
            const double z = it.next().captured(3).toDouble();
            deepest = std::min(deepest, z);
            // Rounding to 0.001 lets printed depths equal the literals of the cases exactly:
            // -3.0000 becomes 3.0.
            levels.insert(std::round(-z * 1000.0) / 1000.0);
        }
        EXPECT_NEAR(deepest, lowest, 1e-3) << c.what;
        // Only asks that the expected levels occur. Others are allowed, since the V also ends
        // feeds at depths between them.
        for (double level : c.levels)
            EXPECT_TRUE(levels.count(level)) << c.what << " " << level;
        // Half the V's angle is 30 degrees, so 10 / tan 30 = 17.32. The next step after 15 would
        // be 18, deeper than the V goes, so the last pass ends at 17.32.
        if (c.params.isEmpty())
            EXPECT_NEAR(deepest, -10.0 / std::tan(M_PI / 6.0), 1e-3);
        else
            EXPECT_NEAR(deepest, -4.0, 1e-6);
    }
}

} // namespace
