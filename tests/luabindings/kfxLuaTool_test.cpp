// kfxtool lua: a script run as a gadget runs against a new, a read or no job, with its printed lines, messages
// and the job it leaves; and the gadget Moldura of the installation.

#include "tests/luabindings/kfxScriptFiles.h"
#include "tests/support/kfxToolRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs Lua scripts through "kfxtool lua" and checks what they print, the messages they raise, and
// the layers, selection and toolpaths they leave, all reported in one JSON object that Json
// parses. Most scripts are written into a temporary folder; the frame gadget comes from the source
// tree. Where a result has to outlast the run, a second run reads it back from the saved job, the
// settings or the manager's archive. The exit status tells only whether the tool could run the
// script, so the script's own outcome is checked in "status".
QJsonObject Json(const kfxToolRun& run)
{
    return QJsonDocument::fromJson(run.out).object();
}

// The squares span (10, 10) to (30, 20) and (40, 40) to (50, 45), so their common box is (10, 10)
// to (50, 45). The frame sizes expected below are worked out from that box.
const QByteArray kSquares = "contour closed\n  p 10 10 0\n  l 30 10 0\n  l 30 20 0\n  l 10 20 0\nend\n"
                            "contour closed\n  p 40 40 0\n  l 50 40 0\n  l 50 45 0\n  l 40 45 0\nend\n";

const QString kMoldura = QStringLiteral(KFX_SOURCE_DIR "/data/Gadgets/01_Exemplos/Moldura.lua");

TEST(kfxLuaTool, RunsAScriptAgainstANewJobWithItsPrintsAndMessages)
{
    QTemporaryDir dir;
    // GetLayerWithName makes the layer when it is missing, so "Extra" comes last in the list
    // checked below. FindLayerWithName, used by the frame check, is the call for a layer that
    // should already be there.
    const QString script = kfxWriteTestFile(dir, "run.lua",
                                 "function main(folder)\n"
                                 "  print('folder', folder)\n"
                                 "  local d = CadDocument()\n"
                                 "  print(d.InMM, d:GetBounds().XLength)\n"
                                 "  d.LayerManager:GetLayerWithName('Extra').Locked = true\n"
                                 "  MessageBox('hello')\n"
                                 "  return true\n"
                                 "end\n");
    const kfxToolRun run = kfxRunTool({"lua", script, "--inch", "--size", "40,30,1"});
    ASSERT_EQ(run.status, 0) << run.err.constData();
    const QJsonObject out = Json(run);
    EXPECT_EQ(out["status"].toString(), "Script Call Suceeded");
    // Each print call gives one entry, its arguments joined by tabs as Lua does. --inch makes InMM
    // false while the width stays 40, as --size is taken in the job's own unit.
    EXPECT_EQ(out["printed"].toArray(), QJsonArray({"folder\t" + QFileInfo(script).absolutePath(), "false\t40"}));
    ASSERT_EQ(out["messages"].toArray().size(), 1);
    EXPECT_EQ(out["messages"].toArray()[0].toObject()["text"].toString(), "hello");
    EXPECT_EQ(out["messages"].toArray()[0].toObject()["flags"].toInt(), 0x80);
    const QJsonArray layers = out["layers"].toArray();
    // Must be an ASSERT: last() on an empty array is not allowed.
    ASSERT_FALSE(layers.isEmpty());
    EXPECT_EQ(layers.last().toObject()["name"].toString(), "Extra");
    EXPECT_TRUE(layers.last().toObject()["locked"].toBool());
    EXPECT_EQ(out["selected"].toInt(), 0);
}

TEST(kfxLuaTool, AFailingScriptStillExitsWithZeroAndBadArgumentsWithTwo)
{
    QTemporaryDir dir;
    // LineTo without its point raises an error inside main, so the script fails while it runs, not
    // when it is loaded.
    const QString script = kfxWriteTestFile(dir, "bad.lua", "function main(folder)\n  return Contour(0):LineTo()\nend\n");
    const kfxToolRun run = kfxRunTool({"lua", script, "--no-job"});
    // The tool did its work by running the script and reporting the result, so it exits with 0
    // although the script failed.
    ASSERT_EQ(run.status, 0) << run.err.constData();
    const QJsonObject out = Json(run);
    EXPECT_EQ(out["status"].toString(), "Script Call Failed!");
    EXPECT_EQ(out["messages"].toArray().size(), 1);
    EXPECT_TRUE(out["layers"].toArray().isEmpty());
    // In turn: no script, a size that is not a number, an origin and an answer outside the
    // accepted values, and a selection asked for without a job to select in. The script named here
    // would fail with status 0, so a 2 shows that the arguments were refused.
    for (const QStringList& args :
         {QStringList{"lua"}, QStringList{"lua", script, "--size", "1,x,1"},
          QStringList{"lua", script, "--z-origin", "3"}, QStringList{"lua", script, "--answers", "9"},
          QStringList{"lua", script, "--no-job", "--select"}})
        EXPECT_EQ(kfxRunTool(args).status, 2) << args.join(' ').toStdString();
}

// The example gadget frames the selected vectors 5 mm (0.2 in) outside their box on the layer "Moldura", which
// it makes once, and leaves only the frame selected; without a selection it says so and returns false.
TEST(kfxLuaTool, TheFrameGadgetFramesTheSelectedVectors)
{
    QTemporaryDir dir;
    const QString fixture = kfxWriteTestFile(dir, "squares.txt", kSquares);
    // Reads the first object of the layer back from the saved job in a separate run, so the frame
    // must have survived writing and reading, not just exist in the gadget's memory.
    const QString frameCheck = kfxWriteTestFile(dir, "check.lua",
                                     "function main(folder)\n"
                                     "  local l = CadDocument().LayerManager:FindLayerWithName('Moldura')\n"
                                     "  local o = l:GetAt(l:GetHeadPosition())\n"
                                     "  local b = o:GetBoundingBox()\n"
                                     "  local c = o:GetContour()\n"
                                     "  print(b.MinX, b.MinY, b.MaxX, b.MaxY, c.IsClosed, c.Area)\n"
                                     "  return true\n"
                                     "end\n");
    struct Units
    {
        QStringList args;
        QString box;
    };
    // In mm the box (10, 10) to (50, 45) grows by 5 to (5, 5) to (55, 50), area 50 x 45 = 2250. In
    // inches the same numbers grow by 0.2 to (9.8, 9.8) to (50.2, 45.2), area 40.4 x 35.4 =
    // 1430.16.
    for (const Units& u :
         {Units{{}, "5\t5\t55\t50\ttrue\t2250"}, Units{{"--inch"}, "9.8\t9.8\t50.2\t45.2\ttrue\t1430.16"}}) {
        // Both rounds write the same file, so the check has to run inside the loop, before the
        // next round replaces the job.
        const QString job = dir.filePath("framed.krf");
        QStringList args = {"lua", kMoldura, "--fixture", fixture, "--select", "--out-job", job};
        args << u.args;
        const kfxToolRun run = kfxRunTool(args);
        ASSERT_EQ(run.status, 0) << run.err.constData();
        const QJsonObject out = Json(run);
        EXPECT_EQ(out["status"].toString(), "Script Call Suceeded");
        // Two vectors were selected at the start; one left means the gadget cleared them and
        // selected its frame.
        EXPECT_EQ(out["selected"].toInt(), 1);
        // Summed over all layers of that name, so a second layer or a second frame would be
        // caught.
        int frames = 0;
        for (const QJsonValue& layer : out["layers"].toArray())
            if (layer.toObject()["name"].toString() == "Moldura")
                frames += layer.toObject()["objects"].toInt();
        EXPECT_EQ(frames, 1);
        const kfxToolRun check = kfxRunTool({"lua", frameCheck, "--job", job});
        ASSERT_EQ(check.status, 0) << check.err.constData();
        const QJsonObject checked = Json(check);
        const QString printed = checked["printed"].toArray().first().toString();
        // Only the start is compared, which leaves room for rounding digits at the end of the
        // printed area.
        EXPECT_TRUE(printed.startsWith(u.box)) << printed.toStdString();
    }
    // Without --select the gadget returns false. The tool reports that with the same "Failed"
    // status as a script error, so the message is what tells the two apart.
    const kfxToolRun none = kfxRunTool({"lua", kMoldura, "--fixture", fixture});
    ASSERT_EQ(none.status, 0);
    const QJsonObject out = Json(none);
    EXPECT_EQ(out["status"].toString(), "Script Call Failed!");
    ASSERT_EQ(out["messages"].toArray().size(), 1);
    EXPECT_EQ(out["messages"].toArray()[0].toObject()["text"].toString(),
              QString::fromUtf8("Seleccione primeiro os vectores a emoldurar"));
}

// Settings a script keeps are there for its next run; the prism depth of the selected vectors comes from the
// calculator the program uses (a 20 mm square under a 90 degree V-bit: 10 mm), and nothing selected gives 0
// after the program's message.
TEST(kfxLuaTool, ScriptSettingsLastAndCalculatorsSeeTheJob)
{
    QTemporaryDir dir;
    const QString fixture =
        kfxWriteTestFile(dir, "square.txt", "contour closed\n  p 10 10 0\n  l 30 10 0\n  l 30 30 0\n  l 10 30 0\nend\n");
    // The square is 20 wide, so its middle lies 10 from the sides; a 90 degree bit slopes at 45
    // degrees and reaches 10 deep there. Its diameter of 40 is wide enough to cover the whole
    // square. Clearing the selection before the second call leaves the calculator nothing to
    // measure.
    const QString keep = kfxWriteTestFile(dir, "keep.lua",
                               "function main(folder)\n"
                               "  local r = Registry('Ensaio de Guião')\n"
                               "  r:SetDouble('Espaço', 12.5) r:SetString('Nome', 'Furos ç')\n"
                               "  local v = Tool('V', Tool.VBIT) v.InMM = true v.ToolDia = 40 v.VBit_Angle = 90\n"
                               "  print(PrismCarveParameterData():CalculateMinimumBevelDepth(v, true))\n"
                               "  CadDocument().Selection:Clear()\n"
                               "  print(PrismCarveParameterData():CalculateMinimumBevelDepth(v, true))\n"
                               "  return true\n"
                               "end\n");
    const kfxToolRun first = kfxRunTool({"lua", keep, "--fixture", fixture, "--select"});
    ASSERT_EQ(first.status, 0) << first.err.constData();
    QJsonObject out = Json(first);
    EXPECT_EQ(out["printed"].toArray(), QJsonArray({"10", "0"}));
    ASSERT_EQ(out["messages"].toArray().size(), 1);
    EXPECT_TRUE(out["messages"].toArray()[0].toObject()["text"].toString().contains("Nenhuns vectores"));

    // A separate run without a job, so the values can only come from what the first run stored. It
    // asks for 'espaço' in lower case to show that names match regardless of case, and reads the
    // number once more as text.
    const QString read = kfxWriteTestFile(dir, "read.lua",
                               "function main(folder)\n"
                               "  local r = Registry('Ensaio de Guião')\n"
                               "  print(r:GetDouble('espaço', 0), r:GetString('Nome', ''), r:GetString('Espaço', ''))\n"
                               "  return true\n"
                               "end\n");
    const kfxToolRun second = kfxRunTool({"lua", read, "--no-job"});
    ASSERT_EQ(second.status, 0) << second.err.constData();
    out = Json(second);
    // The number read as text has ten decimals, 12.5000000000, while print shows the double itself
    // as 12.5. The accented letters must come back unchanged as UTF-8.
    EXPECT_EQ(out["printed"].toArray(), QJsonArray({QString::fromUtf8("12.5\tFuros ç\t12.5000000000")}));
}

// Without a job a script makes one; the origin lies where the bounds have (0, 0), here the centre.
TEST(kfxLuaTool, AScriptMakesANewJob)
{
    QTemporaryDir dir;
    // The box from -50 to 50 has (0, 0) at its centre, which gives XYOrigin 4, the same value
    // job-new takes for a centred origin. The second CreateNewDocument must return false because a
    // job is then open. The square drawn afterwards is again 20 wide and gives a depth of 10,
    // although this script sets no angle for the bit.
    const QString script = kfxWriteTestFile(dir, "new.lua",
                                 "function main(folder)\n"
                                 "  print(CreateNewDocument('Novo', Box2D(Point2D(-50, -50), Point2D(50, 50)), 10, "
                                 "true, true))\n"
                                 "  local d = CadDocument()\n"
                                 "  print(d.Exists, d.Width, d.MinX, MaterialBlock().XYOrigin)\n"
                                 "  print(CreateNewDocument('Outro', Box2D(Point2D(0, 0), Point2D(5, 5)), 1, true, "
                                 "true))\n"
                                 "  local c = Contour(0.001) c:AppendPoint(-10, -10) c:LineTo(10, -10) "
                                 "c:LineTo(10, 10) c:LineTo(-10, 10) c:LineTo(-10, -10)\n"
                                 "  local o = CreateCadContour(c) d.LayerManager:GetActiveLayer():AddObject(o, false) "
                                 "d.Selection:Add(o, true, false)\n"
                                 "  local v = Tool('V', Tool.VBIT) v.InMM = true v.ToolDia = 40\n"
                                 "  print(PrismCarveParameterData():CalculateMinimumBevelDepth(v, true))\n"
                                 "  d.LayerManager:GetLayerWithName('Feito')\n"
                                 "  return true\n"
                                 "end\n");
    const kfxToolRun run = kfxRunTool({"lua", script, "--no-job"});
    ASSERT_EQ(run.status, 0) << run.err.constData();
    const QJsonObject out = Json(run);
    EXPECT_EQ(out["printed"].toArray(), QJsonArray({"true", "true\t100\t-50\t4", "false", "10"}));
    ASSERT_FALSE(out["layers"].toArray().isEmpty());
    // The layer was made after the refused second document, so finding it shows that the first job
    // was still the current one.
    EXPECT_EQ(out["layers"].toArray().last().toObject()["name"].toString(), "Feito");
}

// The toolpaths a script makes are the program's: listed, and written with the manager's archive. A script named
// by a relative path gets its folder all the same.
TEST(kfxLuaTool, ToolpathsAScriptMakesGoToTheManager)
{
    QTemporaryDir dir;
    const QString fixture = kfxWriteTestFile(dir, "squares.txt", kSquares);
    // The name is not kept in a variable because the run below passes it as a bare relative path.
    // The script prints its folder first, then whether each of the two toolpaths was made.
    kfxWriteTestFile(dir, "paths.lua",
          "function main(folder)\n"
          "  print(folder)\n"
          "  local t = Tool('Fresa 3', Tool.END_MILL) t.InMM = true t.ToolDia = 3 t.Stepdown = 1 t.Stepover = 1\n"
          "  t.ClearStepover = 1 t.FeedRate = 20 t.PlungeRate = 5\n"
          "  local m = ToolpathManager() local pos = ToolpathPosData()\n"
          "  local d = DrillParameterData() d.CutDepth = 2\n"
          "  print(m:CreateDrillingToolpath('Furos', t, d, pos, false, false) ~= nil)\n"
          "  local g = ContourGroup(true) local c = Contour(0.001) c:AppendPoint(Point3D(0, 0, -1))\n"
          "  c:LineTo(Point3D(20, 0, -1)) c:LineTo(Point3D(20, 20, -1)) g:AddTail(c)\n"
          "  local o = ExternalToolpathOptions() o.StartDepth = 0.5\n"
          "  local e = ExternalToolpath('Externo', t, pos, o, g)\n"
          "  print(m:AddExternalToolpath(e), e:Error())\n"
          "  return true\n"
          "end\n");
    const QString manager = dir.filePath("manager.bin");
    // The tool starts in the script's folder.
    struct InFolder
    {
        // Read when the object is made, so it must be declared before setCurrent is called.
        QString kept = QDir::currentPath();
        // A destructor, so the folder is restored even when an ASSERT leaves the test early. The
        // object is declared after dir and thus destroyed first: the process has left the
        // temporary folder before that is removed.
        ~InFolder() { QDir::setCurrent(kept); }
    } inFolder;
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const kfxToolRun run = kfxRunTool({"lua", "paths.lua", "--fixture", fixture, "--select", "--out-manager", manager});
    ASSERT_EQ(run.status, 0) << run.err.constData();
    const QJsonObject out = Json(run);
    EXPECT_EQ(out["status"].toString(), "Script Call Suceeded");
    // The canonical path is expected because the current folder is reported with links resolved,
    // while dir.path() may lead through one.
    EXPECT_EQ(out["printed"].toArray(), QJsonArray({QFileInfo(dir.path()).canonicalFilePath(), "true", "true\ttrue"}));
    const QJsonArray toolpaths = out["toolpaths"].toArray();
    // Must be an ASSERT, as the entries are indexed below. They are listed in the order the script
    // made them.
    ASSERT_EQ(toolpaths.size(), 2);
    EXPECT_EQ(toolpaths[0].toObject()["name"].toString(), "Furos");
    EXPECT_EQ(toolpaths[1].toObject()["name"].toString(), "Externo");
    EXPECT_EQ(toolpaths[1].toObject()["type"].toString(), "luaExternalToolpath");
    EXPECT_EQ(toolpaths[1].toObject()["editingDialog"].toString(), "uiImportedToolpathForm");
    // Read back by another command, which shows that the archive is complete and not just that the
    // list in memory was right.
    const kfxToolRun dump = kfxRunTool({"toolpath-dump", manager});
    ASSERT_EQ(dump.status, 0) << dump.err.constData();
    EXPECT_TRUE(dump.out.contains("Externo") && dump.out.contains("Furos")) << dump.out.constData();
}

} // namespace
