// kfxtool pp-check over a table of small definitions (each either accepted with what it holds, or refused with
// the exact message the program shows), and pp-run writing machine files.

#include "tests/support/kfxToolRun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Joins string literals at compile time, so KFX_TEST_DATA must expand to a quoted literal.
// Fixture("units_cm") gives the data folder followed by "/postp/check/units_cm.pp". Callers pass
// only the bare name, which also labels the failure output.
QString Fixture(const char* name)
{
    return QStringLiteral(KFX_TEST_DATA "/postp/check/") + QString::fromLatin1(name) + QStringLiteral(".pp");
}

// The composite message: title, message, line number, path, line text.
QString Composite(const char* title, const char* message, int line, const QString& path, const char* text)
{
    return QString::fromUtf8(title) + u'\n' + QString::fromUtf8(message) + QStringLiteral("\nOn line ") +
           QString::number(line) + QStringLiteral(" of file\n") + path + u'\n' + QString::fromUtf8(text);
}

// One refusal: the definition to check and the parts that Composite puts together into the
// expected output.
struct Refused
{
    const char* fixture;
    const char* title;
    const char* message;
    // The number printed in the message. It belongs to the line echoed in text, or to the place
    // where reading stopped when text is empty, as for a missing directive.
    int line;
    const char* text;
};

// A refusal means exit status 2 and the message on standard output. The checks use EXPECT, so one
// failing row does not hide the rows after it.
TEST(KfxPostCommand, PPCheckRefusesBrokenDefinitionsWithTheExactMessage)
{
    // Spelling, spacing and capitals all count, because the whole output is compared. The tape
    // rows separate two limits: 1000 501 fails since 2 * 501 = 1002 exceeds 1000, while 700 200
    // passes that (400) but leaves 700 - 200 = 500 lines, under 600. As 1000 - 501 = 499 is under
    // 600 too, the first of these rows also fixes which check reports first. Character references
    // are refused at 0 and 256, just outside the range at both ends.
    const Refused cases[] = {
        {"only_comments", "Config File", "No UNITS = directive found in file", 3, ""},
        {"units_cm", "UNITS", "Units must be either MM or INCHES", 3, "UNITS = cm"},
        {"line_start_negative", "LINE_NUMBER_START", "Invalid integer", 4, "LINE_NUMBER_START = -10"},
        {"line_start_empty", "LINE_NUMBER_START", "No integer found", 4, "LINE_NUMBER_START = \"\""},
        {"var_after_section", "begin", "Expected 'begin SECTION' to terminate current section", 6,
         "VAR X_POSITION = [X|A|X|1.3]"},
        {"char_ref_0", "line", "Invalid value for character constant", 5, "\"G1[0]X[X]\""},
        {"char_ref_256", "line", "Invalid value for character constant", 5, "\"G1[256]X[X]\""},
        {"tape_1000_501", "TAPE_SPLITTING", "Max number of lines must be more than 2 * line tolerance", 4,
         "TAPE_SPLITTING = 1000 501 \"%s-%d\" 1 NO"},
        {"tape_700_200", "TAPE_SPLITTING", "Minimum nunber of lines supported before spliting is 600", 4,
         "TAPE_SPLITTING = 700 200 \"%s-%d\" 1 NO"},
        {"tape_no_d", "TAPE_SPLITTING", "Filename Format fields does not contain %d for file number", 4,
         "TAPE_SPLITTING = 1000 200 \"%s-dd\" 1 NO"},
        {"tape_other_conversion", "TAPE_SPLITTING", "Filename Format fields does not contain %d for file number", 4,
         "TAPE_SPLITTING = 1000 200 \"%s-%d%n\" 1 NO"},
        {"tape_index", "TAPE_SPLITTING", "Invalid index for first file index", 4,
         "TAPE_SPLITTING = 1000 200 \"%s-%d\" 1000 NO"},
        {"substitute_3", "TRANSLATION", "the translation string must consist of pairs of characters", 4,
         "SUBSTITUTE = \"abc\""},
        {"unknown_statement", "Config File", "Unknown statement found in file", 3, "UNITS=MM"},
        {"no_post_name", "Config File", "No POST_NAME = directive found in file", 4, ""},
        {"no_extension", "Config File", "No FILE_EXTENSION = directive found in file", 4, ""},
        {"no_feed_move", "Config File", "No FEED_MOVE section found in file", 5, ""},
        {"no_equals", "UNITS", "No = sign in correct position", 3, "UNITS MM"},
        {"short_statement", "UNITS", "No = sign found", 3, "UNITS"},
        {"var_unknown", "var =", "Unknown variable name specified", 4, "VAR X_POS = [X|A|X|1.3]"},
        {"var_text", "var =", "Format can not be specified for this variable", 4, "VAR TOOL_NAME = [T|A|T|1.3]"},
        {"var_bad_format", "var =", "Format Error: invalid number format", 4, "VAR X_POSITION = [X|A|X|1.3s]"},
        {"var_count", "VAR", "Wrong number of tokens", 4, "VAR X_POSITION = [X|A|X|1.3] extra"},
        {"begin_unknown", "begin", "Unknown section name for begin", 4, "begin FEED"},
        {"open_quote", "Config File", "No closing quote found on line", 5, "\"G1 X[X]"},
        {"unknown_reference", "XPOS", "Unknown variable name", 5, "\"G1 X[XPOS]\""},
        {"no_closing_bracket", "line", "No closing ] for variable instance", 5, "G1[X"},
        {"no_closing_bracket_token", "Config File", "No closing bracket found on line", 5, "[X"},
        {"spindle_order", "SPINDLE_SPEED_RANGE", "Max real rpm must be greater than min real rpm", 4,
         "SPINDLE_SPEED_RANGE = 0 15000 24000 0"},
        {"script_duplicate", "Script", "Duplicate script section in file", 7, "SCRIPT"},
        {"script_unterminated", "Script", "Expected 'ENDSCRIPT' to terminate SCRIPT section", 5, ""},
        {"script_empty", "Script", "No script data read from file", 5, "ENDSCRIPT"},
    };
    for (const Refused& c : cases) {
        const QString path = Fixture(c.fixture);
        const kfxToolRun r = kfxRunTool({QStringLiteral("pp-check"), path});
        EXPECT_EQ(r.status, 2) << c.fixture;
        // Equality rather than a search, so a second message or any stray output after the
        // expected one fails as well.
        EXPECT_EQ(QString::fromUtf8(r.out), Composite(c.title, c.message, c.line, path, c.text) + u'\n') << c.fixture;
    }
}

// A wrong token count produces two composite messages with a blank line between them: the plain
// error, then the usage text. Both name the same line, path and line text.
TEST(KfxPostCommand, UsageMessagesFollowAWrongTokenCount)
{
    const QString spindle = Fixture("spindle_count");
    kfxToolRun r = kfxRunTool({QStringLiteral("pp-check"), spindle});
    EXPECT_EQ(r.status, 2);
    const char* line = "SPINDLE_SPEED_RANGE = 0 15000 0";
    EXPECT_EQ(QString::fromUtf8(r.out),
              Composite("SPINDLE_SPEED_RANGE", "Wrong number of tokens", 4, spindle, line) + QStringLiteral("\n\n") +
                  Composite("SPINDLE_SPEED_RANGE must be 4 integers seperated by spaces",
                            "\ne.g.\n\n   SPINDLE_SPEED_RANGE = min_output_value max_output_value min_real_rpm "
                            "max_real_rpm\n",
                            4, spindle, line) +
                  u'\n');

    const QString tape = Fixture("tape_count");
    r = kfxRunTool({QStringLiteral("pp-check"), tape});
    EXPECT_EQ(r.status, 2);
    // Four of the five values are given; the closing YES/NO is left out.
    const char* tapeLine = "TAPE_SPLITTING = 1000 200 \"%s-%d\" 1";
    EXPECT_EQ(QString::fromUtf8(r.out),
              Composite("TAPE_SPLITTING", "Wrong number of tokens", 4, tape, tapeLine) + QStringLiteral("\n\n") +
                  Composite("TAPE_SPLITTING must be 2 integers seperated by spaces then a string, an integer and "
                            "YES/NO",
                            "\ne.g.\n\n   TAPE_SPLITTING = MAX_NUM_LINES LINE_TOL FILENAME_FORMAT START_INDEX "
                            "INDEX_ON_FIRST_FILE\n",
                            4, tape, tapeLine) +
                  u'\n');
}

// One accepted definition and the summary that pp-check prints for it.
struct Accepted
{
    const char* fixture;
    const char* output; // after "OK\n"
};

// The summary is the only view this test has of what was loaded, so it is compared whole: a
// setting that is lost, added or listed in another order fails the row.
TEST(KfxPostCommand, PPCheckReportsWhatAcceptedDefinitionsHold)
{
    // Shared by the rows whose fixtures use different syntax but must load to the same contents,
    // such as a character reference or an explicit 13 10 line ending. A change to the summary
    // format has to be made here and in the rows that spell out their own text.
    const char* simple = "name: Check\nextension: nc\nunits: MM\nfeatures: RAPID_PLUNGE_TO_STARTZ\n"
                         "sections: FEED_MOVE(1)\nline ending: 13 10\nline numbers: 10 1 999999\n";
    // Optional settings add lines or features only when present: tape splitting shows up both as a
    // feature and as a line of its own. The wrap_minus_a row expects X_POSITION and
    // X_HOME_POSITION to be listed together, both with A and -1. The full row covers the optional
    // parts in one definition, including a line ending of 10 alone.
    const Accepted cases[] = {
        {"units_lower", "name: Check\nextension: nc\nunits: INCHES\nfeatures: RAPID_PLUNGE_TO_STARTZ\n"
                        "sections: FEED_MOVE(1)\nline ending: 13 10\nline numbers: 10 1 999999\n"},
        {"char_ref_65", simple},
        {"line_ending_13_10", simple},
        // The edge list has 1000 / 300 refused, but 1000 / 2 is not below 300 and 1000 - 300 leaves 700 lines:
        // the stated rule and its message accept it.
        {"tape_1000_300", "name: Check\nextension: nc\nunits: MM\nfeatures: RAPID_PLUNGE_TO_STARTZ TAPE_SPLITTING\n"
                          "sections: FEED_MOVE(1)\nline ending: 13 10\nline numbers: 10 1 999999\n"
                          "tape splitting: 1000 300 %s-%d 1 NO\n"},
        {"tape_1000_200", "name: Check\nextension: nc\nunits: MM\nfeatures: RAPID_PLUNGE_TO_STARTZ TAPE_SPLITTING\n"
                          "sections: FEED_MOVE(1)\nline ending: 13 10\nline numbers: 10 1 999999\n"
                          "tape splitting: 1000 200 %s-%d 1 NO\n"},
        {"substitute_refs", "name: Check\nextension: nc\nunits: MM\nfeatures: RAPID_PLUNGE_TO_STARTZ\n"
                            "sections: FEED_MOVE(1)\nline ending: 13 10\nline numbers: 10 1 999999\n"
                            "substitute: (<)>\n"},
        {"wrap_minus_a", "name: Check\nextension: nc\nunits: MM\nfeatures: ROTARY_WRAP_X RAPID_PLUNGE_TO_STARTZ\n"
                         "sections: FEED_MOVE(1)\nline ending: 13 10\nline numbers: 10 1 999999\n"
                         "var X_POSITION = [X|A|A|1.3|-1]\nvar X_HOME_POSITION = [XH|A|A|1.3|-1]\n"},
        {"second_begin", simple},
        {"full", "name: Full check (*.tap)\nextension: tap\nunits: INCHES\n"
                 "features: TOOLCHANGE ARCS PRINT_DIRECT ROTARY_SUPPORT ROTARY_A_INDEX DIRECT_OUTPUT TAPE_SPLITTING "
                 "RUN_EXE_AFTER\n"
                 "sections: HEADER(1) FOOTER(1) TOOLCHANGE(1) ROTARY_A_INDEX(1) FEED_MOVE(1) CW_ARC_MOVE(1) "
                 "CCW_ARC_MOVE(1)\n"
                 "line ending: 10\nline numbers: 5 5 9995\nsubstitute: ab\n"
                 "tape splitting: 2000 400 %s_%d.tap 0 YES\nscript: 3 lines from line 21\n"
                 "var FEED_RATE = [F|C| F|1.1]\nvar X_POSITION = [X|C|X|1,4|2]\n"},
    };
    for (const Accepted& c : cases) {
        const kfxToolRun r = kfxRunTool({QStringLiteral("pp-check"), Fixture(c.fixture)});
        // The tool's output is added to the failure text, so a definition that is refused by
        // mistake shows its reason.
        EXPECT_EQ(r.status, 0) << c.fixture << r.out.constData();
        EXPECT_EQ(QString::fromUtf8(r.out), QStringLiteral("OK\n") + QString::fromUtf8(c.output)) << c.fixture;
    }
}

// This problem is reported but does not refuse the file: the status stays 0, the output opens with
// "OK", and the same composite form used for refusals comes last, after "message:".
TEST(KfxPostCommand, AWrapAxisGivenTwiceWarnsAndStillLoads)
{
    const QString path = Fixture("wrap_twice");
    const kfxToolRun r = kfxRunTool({QStringLiteral("pp-check"), path});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(QString::fromUtf8(r.out).startsWith(QStringLiteral("OK\n")));
    // The closing space makes the match cover the whole feature name and requires another feature
    // after it.
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral("features: ROTARY_WRAP_Y ")));
    EXPECT_TRUE(QString::fromUtf8(r.out).endsWith(
        QStringLiteral("message:\n") +
        Composite("ROTARY_WRAP_Y", "ROTARY_WRAP_Y must be specified alone", 5, path, "ROTARY_WRAP_Y = YES") + u'\n'));
}

TEST(KfxPostCommand, TheShippedDefinitionsLoad)
{
    const QDir dir(QStringLiteral(KFX_SOURCE_DIR "/data/PostP"));
    const QStringList files = dir.entryList({QStringLiteral("*.pp")}, QDir::Files);
    // Without a minimum count, a wrong or empty folder would leave the loop with nothing to do and
    // the test would pass.
    ASSERT_GE(files.size(), 4);
    for (const QString& f : files) {
        // Each definition is loaded twice, without and with --engine, and both runs must give the
        // same verdict.
        for (bool engine : {false, true}) {
            QStringList args{QStringLiteral("pp-check"), dir.filePath(f)};
            if (engine)
                args << QStringLiteral("--engine");
            const kfxToolRun r = kfxRunTool(args);
            EXPECT_EQ(r.status, 0) << f.toStdString() << r.out.constData();
            EXPECT_TRUE(r.out.startsWith("OK\n")) << f.toStdString();
            // The spaces on both sides match ARCS as a whole word. They also mean it may not be
            // the last feature, since a newline would then follow it.
            EXPECT_TRUE(r.out.contains(" ARCS ")) << f.toStdString();
        }
    }
}

TEST(KfxPostCommand, PPRunWritesTheMachineFileAndReportsTheParameterEntries)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The name chosen here comes back in the parameter entries below: base name, extension, first
    // and last file, directory and full path.
    const QString out = dir.filePath(QStringLiteral("job.nc"));
    // The time is passed in so that the date written into the machine file is the same on every
    // run.
    const kfxToolRun r =
        kfxRunTool({QStringLiteral("pp-run"), QStringLiteral("--pp"),
                    QStringLiteral(KFX_SOURCE_DIR "/data/PostP/Generic_GCode_mm.pp"), QStringLiteral("--toolpath"),
                    QStringLiteral(KFX_TEST_DATA "/postp/three.json"), QStringLiteral("--out"), out,
                    QStringLiteral("--time"), QStringLiteral("2024-03-05 14:07")});
    // ASSERT stops here on failure, because the JSON and file checks below mean nothing without a
    // successful run.
    ASSERT_EQ(r.status, 0) << r.err.constData() << r.out.constData();
    const QJsonObject root = QJsonDocument::fromJson(r.out).object();
    // The job is not split, so the list holds one entry, the path exactly as it was given to
    // --out.
    EXPECT_EQ(root.value(QStringLiteral("files")).toArray(), QJsonArray{out});
    const QJsonObject p = root.value(QStringLiteral("parameters")).toObject();
    EXPECT_EQ(p.value(QStringLiteral("ppNumToolpathsOutput")).toInt(), 3);
    EXPECT_EQ(p.value(QStringLiteral("ppNumFilesOutput")).toInt(), 1);
    // The number at the end of a key counts toolpaths from 1, so _1 and _3 are the first and last
    // of the three.
    EXPECT_EQ(p.value(QStringLiteral("ppToolpathName_1")).toString(), QStringLiteral("Pocket (roughing)"));
    EXPECT_EQ(p.value(QStringLiteral("ppToolpathName_3")).toString(), QStringLiteral("Profile"));
    EXPECT_EQ(p.value(QStringLiteral("ppToolpathToolNo_2")).toDouble(), 2.0);
    // The previous tool is the one used by the toolpath before: entry 2 reports tool 1, and entry
    // 3 reports tool 2, which matches ppToolpathToolNo_2.
    EXPECT_EQ(p.value(QStringLiteral("ppToolpathPrevToolNo_2")).toDouble(), 1.0);
    EXPECT_EQ(p.value(QStringLiteral("ppToolpathPrevToolNo_3")).toDouble(), 2.0);
    EXPECT_EQ(p.value(QStringLiteral("ppToolpathSpindleSpeed_2")).toDouble(), 16000.0);
    EXPECT_EQ(p.value(QStringLiteral("ppToolpathFeedRate_1")).toDouble(), 1200.0);
    EXPECT_EQ(p.value(QStringLiteral("ppToolpathPlungeRate_1")).toDouble(), 400.0);
    EXPECT_EQ(p.value(QStringLiteral("ppToolpathToolName_2")).toString(), QStringLiteral("V-bit 90"));
    EXPECT_EQ(p.value(QStringLiteral("ppBaseName")).toString(), QStringLiteral("job"));
    // The extension carries its dot here, while the pp-check summary prints it without one ("nc").
    EXPECT_EQ(p.value(QStringLiteral("ppFileExtension")).toString(), QStringLiteral(".nc"));
    EXPECT_EQ(p.value(QStringLiteral("ppFirstFileOutput")).toString(), QStringLiteral("job.nc"));
    EXPECT_EQ(p.value(QStringLiteral("ppLastFileOutput")).toString(), QStringLiteral("job.nc"));
    EXPECT_EQ(p.value(QStringLiteral("ppOutputDirectory")).toString(), dir.path());
    EXPECT_EQ(p.value(QStringLiteral("ppFilePathOutput_1")).toString(), out);
    EXPECT_EQ(p.value(QStringLiteral("ppFileNameOutput_1")).toString(), QStringLiteral("job.nc"));
    EXPECT_EQ(p.value(QStringLiteral("ppHomePositionZ")).toDouble(), 20.0);
    EXPECT_EQ(p.value(QStringLiteral("ppSafeZ")).toDouble(), 5.0);
    EXPECT_EQ(p.value(QStringLiteral("ppMaterialZOrigin")).toString(), QStringLiteral("Material Surface"));
    EXPECT_EQ(p.value(QStringLiteral("ppMaterialXYOrigin")).toString(), QStringLiteral("Bottom Left Corner"));
    EXPECT_EQ(p.value(QStringLiteral("ppMaterialMinZ")).toDouble(), -12.0);
    EXPECT_EQ(p.value(QStringLiteral("ppMaterialLengthX")).toDouble(), 120.0);
    EXPECT_EQ(p.value(QStringLiteral("ppWrapAxis")).toInt(), 0);
    EXPECT_EQ(p.value(QStringLiteral("ppOutputUnits")).toString(), QStringLiteral("MM"));
    EXPECT_EQ(p.value(QStringLiteral("ppJobUnits")).toString(), QStringLiteral("MM"));
    // The entry must be absent altogether, not present with an empty value.
    EXPECT_FALSE(p.contains(QStringLiteral("ppRenamedFirstFile")));
    // Every later toolpath changed the tool, which the definition writes.
    EXPECT_EQ(root.value(QStringLiteral("indexResults")).toArray(), (QJsonArray{true, true}));

    QFile f(out);
    // Opened without the Text flag, so the carriage returns reach the checks below unchanged.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The given 14:07 must come out as 02:07 PM, with the weekday worked out from the date. The
    // N70 prefix also fixes the numbering of the lines up to this one.
    EXPECT_TRUE(bytes.contains("N70 (Written Tuesday, March 05, 2024 02:07 PM)\r\n"));
    // Round brackets of the toolpath name are substituted inside the comment.
    EXPECT_TRUE(bytes.contains("(Toolpath: Pocket <roughing>)\r\n"));
}

// Three failures that must each end with status 2: a definition that does not load, an incomplete
// command line, and an output that cannot be created.
TEST(KfxPostCommand, PPRunFailsCleanlyOnBadInput)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("x.nc"));
    // Uses the definition that pp-check refuses for its units, so the run has to stop before any
    // output file appears.
    kfxToolRun r =
        kfxRunTool({QStringLiteral("pp-run"), QStringLiteral("--pp"), Fixture("units_cm"), QStringLiteral("--toolpath"),
                    QStringLiteral(KFX_TEST_DATA "/postp/three.json"), QStringLiteral("--out"), out});
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(QFile::exists(out));
    // --pp is given without its value, and the toolpath and output options are absent.
    r = kfxRunTool({QStringLiteral("pp-run"), QStringLiteral("--pp")});
    EXPECT_EQ(r.status, 2);
    // An output folder that does not exist: the output cannot begin.
    r = kfxRunTool({QStringLiteral("pp-run"), QStringLiteral("--pp"),
                    QStringLiteral(KFX_SOURCE_DIR "/data/PostP/GRBL_mm.pp"), QStringLiteral("--toolpath"),
                    QStringLiteral(KFX_TEST_DATA "/postp/three.json"), QStringLiteral("--out"),
                    dir.filePath(QStringLiteral("missing/x.nc"))});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("could not begin"));
}

// One comparison run: a shipped definition, a job description, and the stored machine file they
// must produce.
struct Golden
{
    const char* pp;
    const char* toolpath;
    // Also the name of the file written into the temporary folder, so it has to differ from row to
    // row.
    const char* golden;
};

// The interpreter test below reads units out of these names: "_mm" in the definition means
// millimetre output and "inch.json" means an inch job. The GRBL row is the only one where job and
// output units differ. A new row has to follow the same naming, or its scale and precision will be
// chosen wrongly.
const Golden kGolden[] = {
    {"Generic_GCode_mm.pp", "three.json", "generic_mm.nc"},
    {"Generic_GCode_inch.pp", "inch.json", "generic_inch.nc"},
    {"LinuxCNC_mm.pp", "three.json", "linuxcnc_mm.ngc"},
    {"GRBL_mm.pp", "inch.json", "grbl_mm.gcode"},
};

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // The marker keeps a file that cannot be opened from looking like an empty one in a
    // comparison, and it shows up in the failure text.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(KfxPostCommand, MachineFilesEqualTheGoldenFilesByteForByte)
{
    QTemporaryDir dir;
    for (const Golden& g : kGolden) {
        const QString out = dir.filePath(QString::fromLatin1(g.golden));
        // The time has to match the one the stored files were made with, as a definition can write
        // the date into its output.
        const kfxToolRun r = kfxRunTool(
            {QStringLiteral("pp-run"), QStringLiteral("--pp"),
             QStringLiteral(KFX_SOURCE_DIR "/data/PostP/") + QString::fromLatin1(g.pp), QStringLiteral("--toolpath"),
             QStringLiteral(KFX_TEST_DATA "/postp/") + QString::fromLatin1(g.toolpath), QStringLiteral("--out"), out,
             QStringLiteral("--time"), QStringLiteral("2024-03-05 14:07")});
        // A failed run ends the whole test here, so later rows are not tried; a difference in
        // content below does not stop the loop.
        ASSERT_EQ(r.status, 0) << g.pp << r.err.constData();
        EXPECT_EQ(ReadFile(out),
                  ReadFile(QStringLiteral(KFX_TEST_DATA "/postp/golden/") + QString::fromLatin1(g.golden)))
            << g.golden;
    }
}

// A motion as the outside interpreter reports it, or as the toolpath description gives it.
struct Motion
{
    char kind; // 'T' traverse, 'F' straight feed, 'A' arc
    // The end point of the motion; its start is the end of the motion before.
    double x, y, z;
    // The arc centre as an absolute position. It stays 0 for straight motions and is compared only
    // for arcs.
    double cx = 0, cy = 0;
    int turn = 0; // arcs: 1 counter-clockwise, -1 clockwise
};

// The moves of a description in output units, as the machine file must make them: plunges from above the start
// height come as a rapid to it and a plunge; moves that print the same as the one before are left out.
std::vector<Motion> ExpectedMotions(const QString& path, double factor, double precision)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    const QJsonObject setup = root.value(QStringLiteral("setup")).toObject();
    const double startZ = setup.value(QStringLiteral("startZGap")).toDouble();
    std::vector<Motion> out;
    for (const QJsonValue& tv : root.value(QStringLiteral("toolpaths")).toArray()) {
        // The current position in job units, started afresh for each toolpath. These are not the
        // arc centre, although Motion has fields of the same names.
        double cx = 0, cy = 0, cz = 0;
        // False until a first move has set the position, so a plunge that opens a toolpath is not
        // split against the made-up point 0, 0, 0.
        bool have = false;
        for (const QJsonValue& mv : tv.toObject().value(QStringLiteral("moves")).toArray()) {
            const QJsonArray m = mv.toArray();
            const QString k = m[0].toString();
            Motion e{};
            if (k == QLatin1String("cw") || k == QLatin1String("ccw")) {
                // Arc entries list end X, end Y, centre X and centre Y but no Z, so the arc stays
                // at the current height.
                e = {'A',
                     m[1].toDouble(),
                     m[2].toDouble(),
                     cz,
                     m[3].toDouble(),
                     m[4].toDouble(),
                     k == QLatin1String("ccw") ? 1 : -1};
            } else {
                // Only "rapid" and "retract" count as traverses; every other straight move,
                // plunges included, is a feed.
                e = {k == QLatin1String("rapid") || k == QLatin1String("retract") ? 'T' : 'F', m[1].toDouble(),
                     m[2].toDouble(), m[3].toDouble()};
                // With a start height of 2, a plunge at one XY from Z 5 to Z -3 becomes a traverse
                // to Z 2 and then a feed to Z -3. From exactly Z 2 nothing is added, because both
                // height tests are strict. Comparing X and Y exactly works since the values are
                // read from the same JSON and not yet scaled.
                if (k == QLatin1String("plunge") && have && e.x == cx && e.y == cy && cz > startZ && e.z < startZ)
                    out.push_back({'T', cx * factor, cy * factor, startZ * factor});
            }
            // Scaling comes after the plunge test, which compares unscaled heights. The turn is a
            // direction and is not scaled.
            const Motion scaled{e.kind, e.x * factor, e.y * factor, e.z * factor, e.cx * factor, e.cy * factor, e.turn};
            // Compared with the last motion kept, not the last one read, so small steps add up.
            // With precision 0.0011, a step of 0.0006 is dropped, but a second one lies 0.0012
            // from the kept point and is output. The list runs on across toolpaths, so the first
            // move of one can match the last of another.
            const bool same = !out.empty() && std::fabs(out.back().x - scaled.x) < precision &&
                              std::fabs(out.back().y - scaled.y) < precision &&
                              std::fabs(out.back().z - scaled.z) < precision;
            if (!same)
                out.push_back(scaled);
            // Updated even when the move was left out, because the next plunge or arc starts from
            // the position in the description.
            cx = e.x;
            cy = e.y;
            cz = e.z;
            have = true;
        }
    }
    return out;
}

TEST(KfxPostCommand, AnOutsideInterpreterReadsTheGoldenFilesAsTheToolpathsMoves)
{
    // The interpreter is an optional outside program, so its absence skips the test instead of
    // failing it.
    if (!QFile::exists(QStringLiteral("/usr/bin/rs274")))
        GTEST_SKIP() << "LinuxCNC's standalone interpreter /usr/bin/rs274 is not installed";
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("tools.tbl"));
    {
        // The inner block closes the file, and so flushes it, before the interpreter opens it.
        QFile t(table);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        // The Z offsets are zero so that a tool length offset cannot shift the reported heights
        // away from the toolpath's.
        t.write("T1 P1 D6 Z0\nT2 P2 D6 Z0\nT3 P3 D3 Z0\n");
    }
    // Picks motion calls out of the listing: a counter, an N word, then one of three call names
    // (group 1) and its arguments up to the closing bracket (group 2). Other calls do not match
    // and are passed over.
    const QRegularExpression call(
        QStringLiteral(R"(^\s*\d+\s+N\S*\s+(STRAIGHT_TRAVERSE|STRAIGHT_FEED|ARC_FEED)\(([^)]*)\))"));
    for (const Golden& g : kGolden) {
        const QString file = QStringLiteral(KFX_TEST_DATA "/postp/golden/") + QString::fromLatin1(g.golden);
        QProcess p;
        // Errors may arrive on the error channel; merging puts them in the text searched for
        // "error" below.
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The interpreter keeps its parameter file in its working folder: each run its own, never shared.
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral("/usr/bin/rs274"), {QStringLiteral("-t"), table, QStringLiteral("-g"), file});
        // Gives the interpreter end of input at once, so it cannot sit waiting for typed commands.
        p.closeWriteChannel();
        // The limit is in milliseconds, so 30 seconds. The wait also returns false when the
        // program could not be started.
        ASSERT_TRUE(p.waitForFinished(30000)) << g.golden;
        const QString text = QString::fromUtf8(p.readAll());
        // The exit code is not looked at. Reaching the program end, together with no mention of an
        // error, is what shows that the file was read through.
        EXPECT_TRUE(text.contains(QStringLiteral("PROGRAM_END()"))) << g.golden << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("error"), Qt::CaseInsensitive)) << g.golden << text.toStdString();

        std::vector<Motion> got;
        for (const QString& line : text.split(u'\n')) {
            const QRegularExpressionMatch m = call.match(line);
            if (!m.hasMatch())
                continue;
            const QStringList v = m.captured(2).split(u',');
            const QString name = m.captured(1);
            // ARC_FEED lists end X, end Y, centre X, centre Y, rotation and then end Z, so Z comes
            // from v[5] and not v[2]. The sign of the rotation gives the direction, positive being
            // counter-clockwise, which fits the 1 and -1 of the expected arcs.
            if (name == QLatin1String("ARC_FEED"))
                got.push_back({'A', v[0].toDouble(), v[1].toDouble(), v[5].toDouble(), v[2].toDouble(), v[3].toDouble(),
                               v[4].trimmed().toInt()});
            else
                got.push_back({name == QLatin1String("STRAIGHT_TRAVERSE") ? 'T' : 'F', v[0].toDouble(), v[1].toDouble(),
                               v[2].toDouble()});
        }
        // Millimetre output from an inch job is 25.4 times larger; positions agree within the output precision.
        const bool inchJob = QString::fromLatin1(g.toolpath) == QLatin1String("inch.json");
        const bool mmOutput = QString::fromLatin1(g.pp).contains(QLatin1String("_mm"));
        // Only the inch job through GRBL_mm.pp gets 25.4, so 2 inches are expected at 50.8. The
        // other rows keep their units and use 1.
        const double factor = inchJob && mmOutput ? 25.4 : 1.0;
        // Slightly more than 0.001 mm or 0.0001 inch, so a difference of one in the last place
        // still passes despite floating-point error.
        const double precision = mmOutput ? 0.0011 : 0.00011;
        const std::vector<Motion> want = ExpectedMotions(
            QStringLiteral(KFX_TEST_DATA "/postp/") + QString::fromLatin1(g.toolpath), factor, precision);
        // Every move of the toolpaths, in order, among the interpreter's motions (headers and footers add more).
        size_t at = 0;
        for (const Motion& w : want) {
            bool found = false;
            // The step runs once more after a match, so a motion is used up and cannot stand for
            // two expected moves. When a move is not found the search runs to the end and every
            // later move fails too, so the first failure reported is the one to look at.
            for (; at < got.size() && !found; ++at) {
                const Motion& m = got[at];
                found = m.kind == w.kind && std::fabs(m.x - w.x) < precision && std::fabs(m.y - w.y) < precision &&
                        std::fabs(m.z - w.z) < precision &&
                        (w.kind != 'A' || (std::fabs(m.cx - w.cx) < precision && std::fabs(m.cy - w.cy) < precision &&
                                           m.turn == w.turn));
            }
            EXPECT_TRUE(found) << g.golden << ": " << w.kind << " " << w.x << " " << w.y << " " << w.z;
        }
    }
}

} // namespace

// A toolpath file as the program stores it (here made by toolpath-make) goes through the post-processor with its
// own name, setup, tool and moves.
TEST(KfxPostCommand, PPRunTakesToolpathFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fixture = dir.filePath(QStringLiteral("square.txt"));
    {
        QFile f(fixture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A closed square from 10, 10 to 30, 30. Its right side gives the X30.000 looked for in
        // the output.
        f.write("contour closed\n  p 10 10 0\n  l 30 10 0\n  l 30 30 0\n  l 10 30 0\nend\n");
    }
    // The description names this file as plain "square.tp", so both are written to the same
    // folder.
    const QString tp = dir.filePath(QStringLiteral("square.tp"));
    const kfxToolRun made = kfxRunTool({QStringLiteral("toolpath-make"), fixture, tp, QStringLiteral("--diameter"),
                                        QStringLiteral("3"), QStringLiteral("--depth"), QStringLiteral("1.5")});
    ASSERT_EQ(made.status, 0) << made.err.constData();
    const QString description = dir.filePath(QStringLiteral("job.json"));
    {
        QFile f(description);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"units": "MM", "material": {"width": 50, "height": 50, "thickness": 10},
                   "toolpaths": [{"archive": "square.tp"}]})");
    }
    const QString out = dir.filePath(QStringLiteral("square.nc"));
    const kfxToolRun r = kfxRunTool({QStringLiteral("pp-run"), QStringLiteral("--pp"),
                                     QStringLiteral(KFX_SOURCE_DIR "/data/PostP/Generic_GCode_mm.pp"),
                                     QStringLiteral("--toolpath"), description, QStringLiteral("--out"), out});
    ASSERT_EQ(r.status, 0) << r.err.constData() << r.out.constData();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The cut depth comes from --depth 1.5. X30.000 shows that the tool follows the drawn line: an
    // offset by the 1.5 radius would give 28.5 or 31.5 instead.
    EXPECT_TRUE(bytes.contains(" Z-1.500")) << bytes.constData();
    EXPECT_TRUE(bytes.contains(" X30.000")) << bytes.constData();

    // A damaged toolpath file is refused with its reason and writes nothing.
    {
        QFile t(tp);
        // ReadWrite keeps the contents, whereas WriteOnly alone would empty the file before it
        // could be cut to half its length.
        ASSERT_TRUE(t.open(QIODevice::ReadWrite));
        const QByteArray all = t.readAll();
        t.resize(all.size() / 2);
    }
    // The first run left this file behind; unless it is removed, the last check would find it and
    // fail.
    QFile::remove(out);
    const kfxToolRun bad = kfxRunTool({QStringLiteral("pp-run"), QStringLiteral("--pp"),
                                       QStringLiteral(KFX_SOURCE_DIR "/data/PostP/Generic_GCode_mm.pp"),
                                       QStringLiteral("--toolpath"), description, QStringLiteral("--out"), out});
    EXPECT_EQ(bad.status, 2);
    // The message must name the toolpath file, not just the description that refers to it.
    EXPECT_TRUE(bad.err.contains("square.tp")) << bad.err.constData();
    EXPECT_FALSE(QFile::exists(out));
}
