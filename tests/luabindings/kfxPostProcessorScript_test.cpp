// The Lua code of post-processor definitions through kfxtool pp-run: the definition's script section, its "<!>"
// lines and the script it runs after its output reach the post-processor's master variables and write straight
// into the machine file, which LinuxCNC's interpreter then reads.

#include "tests/luabindings/kfxScriptFiles.h"
#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs post-processor definitions with embedded Lua through "kfxtool pp-run" and checks the
// machine file they produce. Both tests post the same small job; the first compares the lines that
// the script's functions write, the messages for refused variables and the state after the output,
// the second hands the file to LinuxCNC's interpreter and looks at the motions it understood. Read
// gives an empty array for a file that cannot be opened, so a missing result shows up as a failed
// comparison.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One pocket at depth -2: down at (10, 10), along X to 50, then along Y to 30. Each feed move
// changes a single axis, which lets the tests see which words are left out as unchanged. The
// parentheses in the name matter too, since they also delimit comments in the machine file.
const QByteArray kJob = R"pp({"units": "MM",
 "material": {"width": 120, "height": 80, "thickness": 12, "xyOrigin": 0, "zOrigin": 0, "originX": 0, "originY": 0},
 "setup": {"safeZGap": 5, "startZGap": 2, "home": [0, 0, 20, 0]},
 "toolpaths": [{"name": "Bolso (desbaste)", "notes": "",
   "tool": {"name": "Fresa 6", "number": 1, "feed": 1200, "plunge": 400, "rateUnits": 1, "spindle": 18000},
   "moves": [["rapid", 10, 10, 5], ["plunge", 10, 10, -2], ["feed", 50, 10, -2], ["feed", 50, 30, -2],
             ["retract", 50, 30, 5]]}]})pp";

// Every check of the script ends up as a comment line of the machine file, or as a message.
const QByteArray kChecks = R"pp(+ Variables and output lines from the definition's script.
POST_NAME = "Script checks (*.ngc)"
FILE_EXTENSION = "ngc"
UNITS = MM
RUN_SCRIPT_AFTER = "after.lua"

VAR FEED_RATE = [F|C| F|1.1]
VAR X_POSITION = [X|C| X|1.4]
VAR Y_POSITION = [Y|C| Y|1.4]
VAR Z_POSITION = [Z|C| Z|1.4]
VAR SAFE_Z_HEIGHT = [SAFEZ|A|Z|1.4]

SCRIPT
pp = PostProcessor()
inSection = pp.Exists
function main(folder) return true end
function Header()
  local name = pp:GetStringVariable("toolpath_name")
  pp:OutputLine("(section " .. tostring(inSection) .. " line " .. tostring(pp.Exists) .. ")", true)
  pp:OutputLine("(same " .. tostring(name .. "" == name:GetString()) .. " " .. tostring(name) .. " " ..
                name:GetNumLines() .. ")", true)
  pp:OutputLine("(order " .. ("<" .. name) .. (name .. ">") .. ")", true)
  pp:OutputLine("(refused " .. tostring(pp:GetNumericVariable("TOOLPATH_NAME")) .. " " ..
                tostring(pp:GetStringVariable("SAFEZ")) .. " " .. tostring(pp:GetStringVariable("NO_SUCH")) .. ")",
                true)
  local long = string.rep("a", 4094 - #name:GetString())
  pp:OutputLine("(" .. (long .. name) .. ")", true)
  pp:OutputLine("(" .. ((long .. "b") .. name) .. ")", true)
  local none = pp:OutputLine(nil, true)
  pp:OutputLine("(none " .. none .. ")", true)
  pp:OutputLine("(no ending)", false)
  local ends = pp:OutputLine("", true)
  pp:OutputLine("(ends " .. ends .. ")", true)
  return true
end
function Feed()
  local x = pp:GetNumericVariable("x")
  local before = x:PeekValue()
  pp:OutputLine("(peek " .. before .. " " .. x:PeekStringValue() .. " value " .. x.Value .. ")", true)
end
ENDSCRIPT

begin HEADER
"%"
"<!>Header()"
"G0 [SAFEZ]"

begin RAPID_MOVE
"G0[X][Y][Z]"

begin FEED_MOVE
"<!>Feed()"
"G1[X][Y][Z][F]"

begin PLUNGE_MOVE
"G1[X][Y][Z][F]"

begin FOOTER
"M30"
"%"
)pp";

// Writes its findings to a file of its own, because the machine file is closed by the time it runs
// and can no longer take them.
const QByteArray kAfter = R"pp(function main(folder)
  local pp = PostProcessor()
  local f = io.open(folder .. "/after.txt", "w")
  f:write(tostring(pp.Exists) .. " " .. pp:OutputLine("late", true))
  f:close()
  return true
end
)pp";

TEST(kfxPostProcessorScript, ScriptsReadTheVariablesAndWriteIntoTheMachineFile)
{
    QTemporaryDir dir;
    const QString pp = kfxWriteTestFile(dir, "checks.pp", kChecks);
    // The name must match RUN_SCRIPT_AFTER in the definition, and the file lies in the same folder
    // as the definition.
    kfxWriteTestFile(dir, "after.lua", kAfter);
    const QString job = kfxWriteTestFile(dir, "job.json", kJob);
    const QString out = dir.filePath("out.ngc");
    const kfxToolRun run = kfxRunTool({"pp-run", "--pp", pp, "--toolpath", job, "--out", out});
    ASSERT_EQ(run.status, 0) << run.err.constData() << run.out.constData();
    const QJsonArray messages = QJsonDocument::fromJson(run.out).object()["messages"].toArray();
    // One message for each refused lookup, in the order the script made them. Each lookup also
    // returned nil, which the "refused" line of the machine file shows.
    EXPECT_EQ(messages, QJsonArray({"Master string variable requested as numeric variable from script:\nTOOLPATH_NAME",
                                    "Master numeric variable requested as string variable from script:\nSAFEZ",
                                    "Unknown variable requested from script:\nNO_SUCH"}));

    // Lines end with the definition's line ending, "\r\n" by default.
    const QByteArray text = Read(out).replace("\r\n", "\n");
    // Index 0 is the opening "%" of the header, so the script's first line is at index 1.
    const QList<QByteArray> lines = text.split('\n');
    // Guards the indexing below. Only the end of the text is shown on failure, as two of the lines
    // are over 4000 characters long.
    ASSERT_GT(lines.size(), 10) << text.right(400).constData();
    EXPECT_EQ(lines[1], "(section true line true)");
    EXPECT_EQ(lines[2], "(same true Bolso (desbaste) 1)");
    // The variable is joined once on the right of a string and once on the left; both orders must
    // give its text.
    EXPECT_EQ(lines[3], "(order <Bolso (desbaste)Bolso (desbaste)>)");
    EXPECT_EQ(lines[4], "(refused nil nil nil)");
    // Results of 4094 and 4095 characters and more: none is lost.
    EXPECT_EQ(lines[5].size(), 4096);
    // The name has 16 characters, so the script pads with 4094 - 16 = 4078 letters. With the extra
    // "b" the text is 4095 long, and the two parentheses make 4097.
    EXPECT_EQ(lines[6].size(), 4097);
    EXPECT_TRUE(lines[6].endsWith("ab"
                                  "Bolso (desbaste))"));
    // Passing nil returns 0 and writes nothing, not even a line ending, or this line would have
    // moved down by one.
    EXPECT_EQ(lines[7], "(none 0)");
    // The text was written without an ending; the empty OutputLine after it supplied the one that
    // closes this line.
    EXPECT_EQ(lines[8], "(no ending)");
    // The count is of characters written: the empty text added only "\r\n", hence 2. The file is
    // converted to "\n" just for these checks.
    EXPECT_EQ(lines[9], "(ends 2)");
    EXPECT_EQ(lines[10], "G0 Z5.0000");
    // The feed moves' line reads X before the move's line writes it: peeking leaves the changed flag, so the line
    // would still write X, but reading Value clears it.
    EXPECT_TRUE(text.contains("(peek 50  X50.0000 value 50)\nG1 F1200.0\n")) << text.right(400).constData();
    // In the second feed move X stays at 50 and the feed rate at 1200, so only Y is written. The
    // double space after "peek 50" is the script's own and the one in the variable's " X" prefix.
    EXPECT_TRUE(text.contains("(peek 50  X50.0000 value 50)\nG1 Y30.0000\n")) << text.right(400).constData();
    // After the output the post-processor still exists, but its file is closed.
    EXPECT_EQ(Read(dir.filePath("after.txt")), "true 0");
    // The file must end with the footer, which also shows that the "late" line of the script run
    // afterwards did not get in.
    EXPECT_TRUE(text.endsWith("M30\n%\n"));
}

// The header of a LinuxCNC machine file written by the definition's script, as the interpreter reads it.
TEST(kfxPostProcessorScript, LinuxCNCReadsTheLinesTheScriptWrote)
{
    // The interpreter is a separate installation, so the test is skipped rather than failed where
    // it is missing.
    if (!QFile::exists(QStringLiteral("/usr/bin/rs274")))
        GTEST_SKIP() << "LinuxCNC's standalone interpreter /usr/bin/rs274 is not installed";
    QTemporaryDir dir;
    // SUBSTITUTE pairs character codes: 40 "(" becomes 60 "<" and 41 ")" becomes 62 ">". Without
    // it the ")" inside the toolpath name would end the comment early and the interpreter would
    // stumble over the rest. The parentheses that the script writes around the name are not
    // replaced.
    const QString pp = kfxWriteTestFile(dir, "linuxcnc.pp", R"pp(POST_NAME = "Script header (*.ngc)"
FILE_EXTENSION = "ngc"
UNITS = MM
SUBSTITUTE = "[40][60][41][62]"
VAR X_POSITION = [X|C| X|1.4]
VAR Y_POSITION = [Y|C| Y|1.4]
VAR Z_POSITION = [Z|C| Z|1.4]
VAR FEED_RATE = [F|C| F|1.1]
VAR SPINDLE_SPEED = [S|A|S|1.0]
VAR SAFE_Z_HEIGHT = [SAFEZ|A|Z|1.4]
VAR X_HOME_POSITION = [XH|A|X|1.4]
VAR Y_HOME_POSITION = [YH|A|Y|1.4]
SCRIPT
pp = PostProcessor()
function main(folder) return true end
function Header()
  pp:OutputLine("(Peca: " .. pp:GetStringVariable("TOOLPATH_NAME") .. ")", true)
  pp:OutputLine("G17 G21 G40 G90 G94", true)
  pp:OutputLine("G0 " .. pp:GetNumericVariable("SAFEZ"), true)
  pp:OutputLine("G0 " .. pp:GetNumericVariable("XH") .. " " .. pp:GetNumericVariable("YH"), true)
  pp:OutputLine(pp:GetNumericVariable("S") .. " M3", true)
end
ENDSCRIPT
begin HEADER
"%"
"<!>Header()"
begin RAPID_MOVE
"G0[X][Y][Z]"
begin FEED_MOVE
"G1[X][Y][Z][F]"
begin PLUNGE_MOVE
"G1[X][Y][Z][F]"
begin FOOTER
"G0 [SAFEZ]"
"M5"
"M30"
"%"
)pp");
    const QString job = kfxWriteTestFile(dir, "job.json", kJob);
    const QString out = dir.filePath("out.ngc");
    const kfxToolRun run = kfxRunTool({"pp-run", "--pp", pp, "--toolpath", job, "--out", out});
    ASSERT_EQ(run.status, 0) << run.err.constData() << run.out.constData();
    // Describes tool 1, the number the job uses, with the 6 mm diameter its name gives.
    const QString table = kfxWriteTestFile(dir, "tools.tbl", "T1 P1 D6 Z0\n");
    QProcess p;
    // Error messages and motions end up in one text, so the search for "error" below covers both
    // streams.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Keeps whatever the interpreter writes to its current folder inside the temporary one.
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral("/usr/bin/rs274"), {QStringLiteral("-t"), table, QStringLiteral("-g"), out});
    // Gives the interpreter the end of its input at once, so it cannot sit waiting for something
    // to be typed.
    p.closeWriteChannel();
    // Also false when the program could not be started, so the output is read only after a
    // finished run.
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAll());
    EXPECT_FALSE(text.contains(QStringLiteral("error"), Qt::CaseInsensitive)) << text.toStdString();
    // Shows the replaced brackets and that the whole name arrived as a single comment.
    EXPECT_TRUE(text.contains(QStringLiteral("COMMENT(\"Peca: Bolso <desbaste>\")"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("USE_LENGTH_UNITS(CANON_UNITS_MM)"))) << text.toStdString();
    // The closing parenthesis is left out because values for further axes follow the first three.
    EXPECT_TRUE(text.contains(QStringLiteral("STRAIGHT_TRAVERSE(0.0000, 0.0000, 5.0000"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("SET_SPINDLE_SPEED(0, 18000.0000)"))) << text.toStdString();
    // The line itself holds only Y30, as X and Z had not changed; the interpreter fills in the
    // positions it remembers, so the full point shows that leaving them out was right.
    EXPECT_TRUE(text.contains(QStringLiteral("STRAIGHT_FEED(50.0000, 30.0000, -2.0000"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("PROGRAM_END()"))) << text.toStdString();
}

} // namespace
