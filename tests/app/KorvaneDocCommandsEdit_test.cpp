// The job's align and centre, vector boolean, Cut/Copy/Paste, export, image import and zoom-to-selection commands,
// run as `kfxtool doc-script` runs them (the program's handlers and rules on the real job) over small fixtures;
// the exported files are measured by ezdxf and ghostscript.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocCommands.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneDocScript.h"
#include "app/KorvaneImageResolution.h"
#include "app/KorvaneNewDocumentRequest.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcSelectionList.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpathManager.h"
#include "resources/kfxStringTable.h"
#include "tests/app/KorvaneDocTestJob.h"
#include "tests/app/KorvaneDocTestSupport.h"
#include "util/utMessageSink.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QMimeData>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs short command scripts against a fresh job and checks the JSON report each run returns.
// Small helpers dig steps, states, messages and object boxes out of that report, so a test is
// mostly a script and a list of expected numbers. Table tests pair each script with a check and go
// through RunCases, while the clipboard, export and image tests chain several runs through files
// in one temporary folder. The job test works on a live job and its recording frame instead, and
// the last test calls the resolution reader directly on encoded bytes.
const QString kFont = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

// A circle of radius r about (cx, cy) as two half arcs.
QString Circle(double cx, double cy, double r)
{
    // Each marker is filled wherever it occurs, so the left end serves as both start and finish
    // and the outline closes on itself. Circle(5, 0, 5) runs from (0, 0) to (10, 0) and back to
    // (0, 0).
    return QStringLiteral("contour closed\n  p %1 %2 0\n  a %3 %2 0 1\n  a %1 %2 0 1\nend\n")
        .arg(cx - r)
        .arg(cy)
        .arg(cx + r);
}

// Steps are numbered from 0 in script order, one for each script line, and a negative index counts
// from the end: with 5 steps, -1 gives step 4. An index outside the array yields an empty object,
// which then reads as false, 0 or empty text, so adding a line to a script means renumbering the
// checks behind it.
QJsonObject StepAt(const QJsonObject& run, int index)
{
    const QJsonArray steps = run["steps"].toArray();
    return steps[index < 0 ? steps.size() + index : index].toObject();
}

// The state is the one recorded straight after that step, so a result can be checked before a
// later undo takes it away.
QJsonObject StateAt(const QJsonObject& run, int index)
{
    return StepAt(run, index)["state"].toObject();
}

QStringList MessagesAt(const QJsonObject& run, int index)
{
    QStringList texts;
    for (const QJsonValue& m : StepAt(run, index)["messages"].toArray())
        texts << m.toObject()["text"].toString();
    return texts;
}

// An unknown layer name gives an empty array, the same as a layer without objects.
QJsonArray LayerObjects(const QJsonObject& run, const QString& name)
{
    for (const QJsonValue& layer : run["layers"].toArray())
        if (layer.toObject()["name"].toString() == name)
            return layer.toObject()["objects"].toArray();
    return {};
}

// Looks at this one layer only. Objects placed elsewhere, such as imported images, need
// LayerObjects with their layer's name.
QJsonArray Objects(const QJsonObject& run)
{
    return LayerObjects(run, QStringLiteral("Camada 1"));
}

// The box of the object numbered n at the end.
QJsonArray BoxOf(const QJsonObject& run, int n)
{
    // Searches all layers, because a command may have moved or created the object on another one.
    // A number that no longer exists gives an empty array, which ExpectBox reports as a wrong
    // size.
    for (const QJsonValue& layer : run["layers"].toArray())
        for (const QJsonValue& o : layer.toObject()["objects"].toArray())
            if (o.toObject()["n"].toInt() == n)
                return o.toObject()["box"].toArray();
    return {};
}

void ExpectBox(const QJsonArray& box, double x0, double y0, double x1, double y1, double tol = 1e-9)
{
    // The size is checked first so that a missing object fails once here instead of as four wrong
    // zeros. The assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(box.size(), 4);
    EXPECT_NEAR(box[0].toDouble(), x0, tol);
    EXPECT_NEAR(box[1].toDouble(), y0, tol);
    EXPECT_NEAR(box[2].toDouble(), x1, tol);
    EXPECT_NEAR(box[3].toDouble(), y1, tol);
}

struct ProgramRun
{
    // Stays -1 unless the program ended normally, so a program that is missing, crashed or timed
    // out cannot be mistaken for exit code 0.
    int status = -1;
    QByteArray out;
};

ProgramRun Program(const QString& program, const QStringList& args)
{
    QProcess p;
    // Error output is merged into the normal output because ghostscript's bbox device prints its
    // result there. It also puts a Python traceback into the failure text.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    ProgramRun r;
    // Also false when the program could not be started. After 60 seconds the process is killed and
    // waited for, so that no running child is left when the QProcess goes out of scope, and the
    // caller gets status -1 with empty output.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAll();
    return r;
}

QByteArray Encoded(int width, int height, double dotsPerInch, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::gray);
    // Qt keeps the resolution as whole dots per metre, so the value is rounded: 300 per inch
    // becomes 11811 per metre, which reads back as 299.9994. Checks on the result need a tolerance
    // for this.
    image.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A PNG of the size with its resolution chunk, or with it taken out.
QByteArray Png(int width, int height, double dotsPerInch, bool keepResolution)
{
    QByteArray bytes = Encoded(width, height, dotsPerInch, "PNG");
    const qsizetype at = bytes.indexOf("pHYs");
    // A PNG chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum. The search
    // finds the type, so the cut starts 4 bytes earlier and takes 4 + 4 + 9 + 4 = 21 bytes. Each
    // chunk has its own checksum, so the rest of the file stays valid. The test for 4 also covers
    // a chunk that was not found (-1).
    if (!keepResolution && at >= 4)
        bytes.remove(at - 4, 4 + 4 + 9 + 4);
    return bytes;
}

class DocEditCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running without a folder to work in.
        ASSERT_TRUE(dir.isValid());
        // The positions are chosen for the expected numbers below. Squares a, b and c span x 0 to
        // 5, 10 to 15 and 20 to 30. Circles c1 and c2 span 0 to 10 and 7 to 17 and so overlap,
        // while far (35 to 45) touches neither. The small square lies wholly inside the big one.
        // Changing a fixture changes the results of several cases.
        WriteText(dir.filePath("a.fix"), SquareFixture(0, 0, 5));
        WriteText(dir.filePath("b.fix"), SquareFixture(10, 0, 5));
        WriteText(dir.filePath("c.fix"), SquareFixture(20, 10, 10));
        WriteText(dir.filePath("c1.fix"), Circle(5, 0, 5));
        WriteText(dir.filePath("c2.fix"), Circle(12, 0, 5));
        WriteText(dir.filePath("far.fix"), Circle(40, 0, 5));
        WriteText(dir.filePath("high.fix"), Circle(40, 10, 5));
        WriteText(dir.filePath("big.fix"), SquareFixture(0, 0, 20));
        WriteText(dir.filePath("small.fix"), SquareFixture(5, 5, 5));
        // The toolpath manager is reached through a global function and outlives a single test, so
        // toolpaths left by an earlier test are removed first.
        mcGetToolpathManager().DeleteAllToolpaths();
    }

    // File names in a script are looked up in the temporary folder. Each call starts a new job
    // whose objects are numbered from 1, so only files and the clipboard carry anything from one
    // run to the next.
    QJsonObject RunScript(const QString& script, const KorvaneDocScriptOptions& options = {})
    {
        return KorvaneRunDocScript(script, dir.path(), options);
    }

    // Every test gets its own folder, deleted with the fixture, while all runs inside one test
    // share it. That is how a saved clipboard block reaches a later run.
    QTemporaryDir dir;
};

struct ScriptCase
{
    const char* name;
    QString script;
    std::function<void(const QJsonObject&)> check;
};

// The trace adds the case's name to any failure inside its check. An ASSERT in a check ends only
// that check, so the remaining cases still run.
void RunCases(const std::vector<ScriptCase>& cases, const std::function<QJsonObject(const QString&)>& run)
{
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(run(c.script));
    }
}

TEST_F(DocEditCommands, AlignAndCentre)
{
    const std::vector<ScriptCase> cases = {
        {"align left to the last selected: the others' left edges meet its left edge, the reference stays",
         "add a.fix\nadd b.fix\nadd c.fix\nselect #1,#2,#3\ncommand 32950\n",
         [](const QJsonObject& run) {
             EXPECT_TRUE(StepAt(run, -1)["result"].toObject()["enabled"].toBool());
             // The reference is object 3, the last one selected, with its left edge at 20. Both
             // others move to x 20 to 25 and keep their y, so they end up on top of each other.
             ExpectBox(BoxOf(run, 1), 20, 0, 25, 5);
             ExpectBox(BoxOf(run, 2), 20, 0, 25, 5);
             ExpectBox(BoxOf(run, 3), 20, 10, 30, 20);
             // The selection keeps its order as well as its members. The order matters because the
             // last entry is the reference for the next align.
             EXPECT_EQ(StateAt(run, -1)["selection"].toArray(), (QJsonArray{1, 2, 3}));
             EXPECT_EQ(StateAt(run, -1)["undoText"].toString(), QStringLiteral("Desfazer Alinhar Objectos"));
         }},
        {"Shift aligns right as one block: the union's right edge meets the reference's",
         "add a.fix\nadd b.fix\nadd c.fix\nselect #1,#2,#3\ncommand 32945 shift\n",
         [](const QJsonObject& run) {
             // Objects 1 and 2 together span 0 to 15 and the reference ends at 30, so both move by
             // 15. The gap of 5 between them is kept, unlike in the case above.
             ExpectBox(BoxOf(run, 1), 15, 0, 20, 5);
             ExpectBox(BoxOf(run, 2), 25, 0, 30, 5);
         }},
        {"centre, top, bottom and the centring in one direction, each against the reference",
         "add a.fix\nadd c.fix\nselect #1,#2\ncommand 32949\ncommand 32946\ncommand 32947\ncommand 32953\n"
         "command 32954\n",
         [](const QJsonObject& run) {
             // After the last two the square is centred both ways on the reference.
             ExpectBox(BoxOf(run, 1), 22.5, 12.5, 27.5, 17.5);
             // The reference stays put through all five commands. Its centre is (25, 15), so the
             // square of side 5 ends 2.5 to each side of that point.
             ExpectBox(BoxOf(run, 2), 20, 10, 30, 20);
         }},
        {"one undo takes one align back", "add a.fix\nadd c.fix\nselect #1,#2\ncommand 32946\nundo\n",
         [](const QJsonObject& run) {
             ExpectBox(BoxOf(run, 1), 0, 0, 5, 5);
             EXPECT_EQ(StateAt(run, -1)["selection"].toArray(), (QJsonArray{1, 2}));
         }},
        {"one object cannot be aligned", "add a.fix\nselect #1\ncommand 32950\n",
         [](const QJsonObject& run) {
             ExpectBox(BoxOf(run, 1), 0, 0, 5, 5);
             // An unchanged undo text, compared with the state after the select step, shows that
             // no undo step was recorded.
             EXPECT_EQ(StateAt(run, -1)["undoText"].toString(), StateAt(run, 1)["undoText"].toString());
         }},
        {"centred on the material (1000 x 1000), horizontally only, vertically only, and by F9",
         "add a.fix\nadd b.fix\nselect #1\ncommand 33101\nselect #2\ncommand 33102\nselect #1\ncommand 32948\n"
         "command 32938\n",
         [](const QJsonObject& run) {
             // The material's centre is (500, 500), so a side of 5 runs from 497.5 to 502.5.
             // Object 2 received only the vertical command and therefore keeps its x of 10 to 15.
             ExpectBox(BoxOf(run, 1), 497.5, 497.5, 502.5, 502.5);
             ExpectBox(BoxOf(run, 2), 10, 497.5, 15, 502.5);
             EXPECT_EQ(StateAt(run, 3)["undoText"].toString(), QStringLiteral("Desfazer Alinhar Objectos"));
         }},
        {"centring with an empty selection records nothing", "add a.fix\ncommand 32948\n",
         [](const QJsonObject& run) {
             // The command is enabled even with nothing selected, so the handler itself has to
             // cope with an empty selection.
             EXPECT_TRUE(StepAt(run, -1)["result"].toObject()["enabled"].toBool());
             EXPECT_EQ(StateAt(run, -1)["undoText"].toString(), StateAt(run, 0)["undoText"].toString());
             ExpectBox(BoxOf(run, 1), 0, 0, 5, 5);
         }},
        {"centring on the material hands the node-edit tool back to the select tool",
         "add a.fix\nselect #1\ntool vcHandleEditTool\ncommand 32948\n",
         [](const QJsonObject& run) {
             EXPECT_EQ(StateAt(run, -1)["tool"].toString(), QStringLiteral("vcSelectTool"));
         }},
    };
    RunCases(cases, [this](const QString& s) { return RunScript(s); });
}

// Whether the fixture text of a vector holds arcs.
bool HasArcs(const QJsonValue& object)
{
    // The text may hold several contours, as a shape with holes does. GetNext returns the current
    // span and moves the position on, which becomes null after the last one; the first arc found
    // ends the search.
    for (const auto& c : vdContourFixture::Read(object.toObject()["contour"].toString().toStdString()))
        for (POSITION pos = c->GetHeadPosition(); pos;)
            if (vdContour::GetNext(pos)->IsArcType())
                return true;
    return false;
}

TEST_F(DocEditCommands, VectorBooleans)
{
    const std::vector<ScriptCase> cases = {
        {"welding two overlapping circles gives one vector of their arcs; one undo brings both back",
         "add c1.fix\nadd c2.fix\nselect #1,#2\ncommand 32861\nundo\n",
         [](const QJsonObject& run) {
             // Step 3 is the weld and step 4 the undo, so the weld has to be read from its own
             // state: the report's final objects already show the two circles again.
             const QJsonObject welded = StateAt(run, 3);
             EXPECT_EQ(welded["counts"].toObject()["Camada 1"].toInt(), 1);
             EXPECT_EQ(welded["undoText"].toString(), QStringLiteral("Desfazer Adição Boleana"));
             EXPECT_EQ(welded["selection"].toArray().size(), 1);
             EXPECT_EQ(StateAt(run, 4)["counts"].toObject()["Camada 1"].toInt(), 2);
         }},
        {"the welded outline is made of the circles' arcs and spans both",
         "add c1.fix\nadd c2.fix\nselect #1,#2\ncommand 32861\n",
         [](const QJsonObject& run) {
             const QJsonArray objects = Objects(run);
             ASSERT_EQ(objects.size(), 1);
             EXPECT_TRUE(HasArcs(objects[0]));
             // The circles cover x 0 to 10 and 7 to 17, so their union is 0 to 17 by -5 to 5. The
             // tolerance of 0.01 leaves room for rounding in the computed outline.
             ExpectBox(objects[0].toObject()["box"].toArray(), 0, -5, 17, 5, 0.01);
             auto contours = vdContourFixture::Read(objects[0].toObject()["contour"].toString().toStdString());
             ASSERT_EQ(contours.size(), 1u);
             EXPECT_LT(contours[0]->Count(), 12); // arcs, not hundreds of short lines
         }},
        {"welding circles that do not touch gives two vectors",
         "add c1.fix\nadd far.fix\nselect #1,#2\ncommand 32861\n",
         [](const QJsonObject& run) { EXPECT_EQ(Objects(run).size(), 2); }},
        {"subtract takes the last selected from the others and deletes both",
         "add big.fix\nadd small.fix\nselect #1,#2\ncommand 32862\n",
         [](const QJsonObject& run) {
             EXPECT_EQ(StateAt(run, -1)["undoText"].toString(), QStringLiteral("Desfazer Subtracção Boleana"));
             const QJsonArray objects = Objects(run);
             ASSERT_EQ(objects.size(), 2); // the outline and the hole
             // The inputs were objects 1 and 2. Numbers above 2 show that both are gone and that
             // the outline and the hole are new objects.
             for (const QJsonValue& o : objects)
                 EXPECT_TRUE(o.toObject()["n"].toInt() > 2);
         }},
        {"subtract with Shift keeps the last selected",
         "add big.fix\nadd small.fix\nselect #1,#2\ncommand 32862 shift\n",
         [](const QJsonObject& run) {
             // Three objects remain: the kept cutter, still number 2 and listed first, and the new
             // outline and hole.
             const QJsonArray objects = Objects(run);
             ASSERT_EQ(objects.size(), 3);
             EXPECT_EQ(objects[0].toObject()["n"].toInt(), 2);
             ExpectBox(objects[0].toObject()["box"].toArray(), 5, 5, 10, 10);
         }},
        {"intersect keeps the common part", "add big.fix\nadd small.fix\nselect #1,#2\ncommand 32863\n",
         [](const QJsonObject& run) {
             // The small square lies wholly within the big one, so the common part is the small
             // square itself, 5 to 10 both ways.
             const QJsonArray objects = Objects(run);
             ASSERT_EQ(objects.size(), 1);
             ExpectBox(objects[0].toObject()["box"].toArray(), 5, 5, 10, 10);
             EXPECT_EQ(StateAt(run, -1)["undoText"].toString(), QStringLiteral("Desfazer Intersecção Boleana"));
         }},
        {"difference keeps what only one covers", "add c1.fix\nadd c2.fix\nselect #1,#2\ncommand 32864\n",
         [](const QJsonObject& run) {
             // The shared lens between x 7 and 10 drops out and leaves two separate crescents, one
             // from each circle.
             EXPECT_EQ(Objects(run).size(), 2);
             EXPECT_EQ(StateAt(run, -1)["undoText"].toString(), QStringLiteral("Desfazer XOR Boleano"));
         }},
        {"intersecting vectors that do not overlap: message 110 and nothing changes",
         "add c1.fix\nadd far.fix\nselect #1,#2\ncommand 32863\n",
         [](const QJsonObject& run) {
             // A failed intersection must leave its inputs alone: both circles and their selection
             // are still there, so the user can pick another command at once.
             EXPECT_EQ(MessagesAt(run, -1), QStringList{kfxLoadString(110)});
             EXPECT_EQ(Objects(run).size(), 2);
             EXPECT_EQ(StateAt(run, -1)["selection"].toArray(), (QJsonArray{1, 2}));
         }},
        {"one vector is too few: message 109", "add c1.fix\nselect #1\ncommand 32861\n",
         [](const QJsonObject& run) { EXPECT_EQ(MessagesAt(run, -1), QStringList{kfxLoadString(109)}); }},
        {"a vector and a bitmap: nothing, silently", "add c1.fix\nimage 4 4 0 0 10 10\nselect #1,#2\ncommand 32861\n",
         [](const QJsonObject& run) {
             // Two objects are selected but only one is a vector. Unlike a single selected vector,
             // this mix brings no message.
             EXPECT_TRUE(MessagesAt(run, -1).isEmpty());
             EXPECT_EQ(Objects(run).size(), 2);
         }},
        {"a text block only offers the conversion (383); after Yes the selection is empty",
         QStringLiteral("add c1.fix\ntext %1 10 0 0 O\nselect #1,#2\nanswer yes\ncommand 32861\n").arg(kFont),
         [](const QJsonObject& run) {
             // The answer step comes before the command because the question is put while the
             // command runs. That question is the only message, since the weld is not carried out
             // after the conversion.
             EXPECT_EQ(MessagesAt(run, -1), QStringList{kfxLoadString(383)});
             EXPECT_TRUE(StateAt(run, -1)["selection"].toArray().isEmpty());
             for (const QJsonValue& o : Objects(run))
                 EXPECT_EQ(o.toObject()["kind"].toString(), QStringLiteral("vector"));
             EXPECT_EQ(Objects(run).size(), 3); // the circle and the two outlines of the O
         }},
    };
    RunCases(cases, [this](const QString& s) { return RunScript(s); });
}

TEST_F(DocEditCommands, CutCopyAndPasteThroughTheClipboard)
{
    // Copied in a millimetre job, saved, loaded into an inch job and pasted twice.
    QJsonObject run = RunScript("add big.fix\nselect #1\ncommand 57634\nclip-save block.bin\n");
    EXPECT_TRUE(StepAt(run, 2)["result"].toObject()["enabled"].toBool());
    EXPECT_TRUE(StepAt(run, 3)["result"].toObject()["formats"].toArray().contains(
        QString::fromLatin1(KorvaneCadDoc::kClipboardMimeType)));
    QFile saved(dir.filePath("block.bin"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray block = saved.readAll();
    // The length is given explicitly because the bytes contain zeros, which would otherwise end
    // the literal after the first byte.
    EXPECT_EQ(block.left(6), QByteArray("\x02\x00\x00\x00\x00\x01", 6));

    KorvaneDocScriptOptions inch;
    inch.inch = true;
    inch.width = inch.height = 40;
    // The first paste finds only plain text. The block is then loaded and pasted twice, so the two
    // objects in the report come from the last two steps.
    run = RunScript("clip-text nothing\ncommand 57637\nclip-load block.bin\ncommand 57637\ncommand 57637\n", inch);
    EXPECT_FALSE(StepAt(run, 1)["result"].toObject()["enabled"].toBool()); // plain text: nothing to paste
    QJsonArray objects = Objects(run);
    ASSERT_EQ(objects.size(), 2);
    // The block was copied from a millimetre job, so its 20 mm side must arrive as 20 / 25.4,
    // about 0.787 inches. The different identifiers checked next show that a second paste does not
    // reuse those of the first.
    ExpectBox(objects[0].toObject()["box"].toArray(), 0, 0, 20 / 25.4, 20 / 25.4);
    EXPECT_NE(objects[0].toObject()["id"], objects[1].toObject()["id"]);
    EXPECT_EQ(StateAt(run, -1)["undoText"].toString(), QStringLiteral("Desfazer Colar Vectores"));

    // A block of version 3 pastes nothing and says nothing.
    QByteArray v3 = block;
    // The first byte holds the block's version. Only this copy is changed; the saved block keeps
    // its 2.
    v3[0] = 3;
    WriteText(dir.filePath("v3.bin"), QString());
    {
        // The inner scope closes the file, and so writes out its buffer, before the script loads
        // it.
        QFile f(dir.filePath("v3.bin"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(v3);
    }
    run = RunScript("clip-load v3.bin\ncommand 57637\n");
    // Paste is offered for this block all the same: the rule does not turn the version down, and
    // the refusal shows only in that nothing is added.
    EXPECT_TRUE(StepAt(run, 1)["result"].toObject()["enabled"].toBool());
    EXPECT_TRUE(Objects(run).isEmpty());
    EXPECT_TRUE(MessagesAt(run, 1).isEmpty());

    // Cut is one step: one undo brings the object back; Copy and Cut need a selection.
    run = RunScript("add a.fix\ncommand 57635\nselect #1\ncommand 57635\nundo\n");
    EXPECT_FALSE(StepAt(run, 1)["result"].toObject()["enabled"].toBool());
    // Step 3 is the cut and step 4 the undo. The earlier cut in step 1 ran without a selection and
    // was disabled, so it left the square in place.
    EXPECT_EQ(StateAt(run, 3)["counts"].toObject()["Camada 1"].toInt(), 0);
    EXPECT_EQ(StateAt(run, 3)["undoText"].toString(), QStringLiteral("Desfazer Cortar Vectores"));
    EXPECT_EQ(StateAt(run, 4)["counts"].toObject()["Camada 1"].toInt(), 1);

    // Shift pastes onto the layer of the objects' own identifier when the job has it, else the active layer.
    run = RunScript("layer Outra\nadd a.fix\nselect #1\ncommand 57634\nlayer Terceira\ncommand 57637 shift\n"
                    "command 57637\n");
    // Terceira is the active layer during both pastes. With Shift the copy joins the original on
    // Outra, making 2; without Shift it lands on Terceira.
    EXPECT_EQ(StateAt(run, -2)["counts"].toObject()["Outra"].toInt(), 2);
    EXPECT_EQ(StateAt(run, -1)["counts"].toObject()["Terceira"].toInt(), 1);

    // Toolpath outlines alone put nothing on the clipboard.
    run = RunScript("clip-text x\nadd a.fix outline\nselect #1\ncommand 57634\nclip-save none.bin\n");
    // The script first puts plain text on the clipboard, since a block left by the earlier copies
    // could otherwise still be there and hide the result. With no block present, the save step
    // writes no file.
    EXPECT_FALSE(StepAt(run, -1)["result"].toObject()["formats"].toArray().contains(
        QString::fromLatin1(KorvaneCadDoc::kClipboardMimeType)));
    EXPECT_FALSE(QFile::exists(dir.filePath("none.bin")));
}

TEST(DocEditJob, PasteOfAScriptAsksFirstAndZoomFollowsTheSelection)
{
    ClipboardJob job(true);
    // The opening comment line and the main function set this text apart from the plain print(1)
    // used below, for which Paste is not offered.
    QGuiApplication::clipboard()->setText(QStringLiteral("-- KORVANE LUA SCRIPT\nfunction main() end\n"));
    // Paste is offered for a script, and hands it over only to be asked about.
    EXPECT_TRUE(KorvaneFindDocCommand(57637)->rule(*job.doc).enabled);
    bool ran = false;
    KorvaneExecuteDocCommand(*job.doc, 57637, {}, &ran);
    EXPECT_TRUE(ran);
    // The list is searched for a whole entry, so this also fixes that the request is marked as one
    // to ask about and shows only the script's first line.
    EXPECT_TRUE(job.frame.log.contains(QStringLiteral("RunClipboardScript ask -- KORVANE LUA SCRIPT")));
    QGuiApplication::clipboard()->setText(QStringLiteral("print(1)"));
    EXPECT_FALSE(KorvaneFindDocCommand(57637)->rule(*job.doc).enabled);

    // Zoom to the selection's box, or to the drawing's without a selection, margin 0.05.
    vcCadObject* a = job.AddSquare(0, 0, 5);
    job.AddSquare(20, 20, 5);
    // Entries logged while the job was set up are dropped, so the list holds just the two zooms in
    // order. The squares span 0 to 5 and 20 to 25, which makes the whole drawing 0 to 25 and the
    // selection 0 to 5.
    job.frame.log.clear();
    KorvaneExecuteDocCommand(*job.doc, 32958, {}, nullptr);
    job.doc->GetSelection()->Add(a, true, false);
    KorvaneExecuteDocCommand(*job.doc, 32958, {}, nullptr);
    EXPECT_EQ(job.frame.log.filter(QStringLiteral("ZoomToBox")),
              (QStringList{QStringLiteral("ZoomToBox 0 0 25 25 0.05"), QStringLiteral("ZoomToBox 0 0 5 5 0.05")}));

    // The export commands ask for a path with the kind's filter and extension; Cancel writes nothing.
    KorvaneExecuteDocCommand(*job.doc, 33089, {}, &ran);
    // The handler counts as run even when no path is chosen, and cancelling is not reported as an
    // error.
    EXPECT_TRUE(ran);
    EXPECT_TRUE(job.messages.messages.empty());
}

// The numbers of a "%%HiResBoundingBox:" line of ghostscript's bbox device.
std::vector<double> GhostscriptBox(const QString& file)
{
    // The batch and no-pause switches make ghostscript exit after the file. Without them it would
    // wait for input until the time limit in Program.
    const ProgramRun r =
        Program(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                                       QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=bbox"), file});
    const qsizetype at = r.out.indexOf("%%HiResBoundingBox:");
    std::vector<double> v;
    if (at < 0)
        return v;
    const qsizetype eol = r.out.indexOf('\n', at);
    // 19 is the length of the label, so the words start right after it and stop at the line's end.
    // Simplifying drops the leading blank, which would otherwise split into an empty first word
    // and be read as an extra 0.
    for (const QByteArray& word : r.out.mid(at + 19, eol < 0 ? -1 : eol - at - 19).simplified().split(' '))
        v.push_back(word.toDouble());
    return v;
}

TEST_F(DocEditCommands, ExportsTheSelectionAndFailsCleanly)
{
    // A 20 mm square at 0,0 and a circle: EPS, AI and DXF of the selection.
    QJsonObject run = RunScript("add big.fix\nadd high.fix\nselect #1,#2\nexport eps out.eps\nexport ai out.ai\n"
                                "export dxf out.dxf\n");
    for (int i = 3; i < 6; ++i) {
        EXPECT_TRUE(StepAt(run, i)["result"].toBool()) << i;
        EXPECT_TRUE(MessagesAt(run, i).isEmpty()) << i;
    }
    // ghostscript draws the EPS: the square and the circle span 0..45 by 0..20 mm, in points.
    const std::vector<double> box = GhostscriptBox(dir.filePath("out.eps"));
    ASSERT_EQ(box.size(), 4u);
    // The square spans x 0 to 20 and the circle 35 to 45 by 5 to 15, so together they are 45 by 20
    // mm, about 127.6 by 56.7 points. Only the extents are compared, so the place on the page does
    // not matter.
    EXPECT_NEAR(box[2] - box[0], 45.0 / 25.4 * 72.0, 1.5);
    EXPECT_NEAR(box[3] - box[1], 20.0 / 25.4 * 72.0, 1.5);
    // ezdxf reads the DXF as R12 with two polylines (the circle with bulges) and its audit finds no error.
    const ProgramRun dxf = Program(QStringLiteral("/usr/bin/python3"),
                                   {QStringLiteral("-c"),
                                    QStringLiteral("import ezdxf,sys\n"
                                                   "d=ezdxf.readfile(sys.argv[1])\n"
                                                   "a=d.audit()\n"
                                                   "p=d.modelspace().query('POLYLINE')\n"
                                                   "b=[v.dxf.bulge for e in p for v in e.vertices if v.dxf.bulge]\n"
                                                   "print(d.dxfversion,len(p),len(a.errors),len(b)>0)\n"),
                                    dir.filePath("out.dxf")});
    EXPECT_EQ(dxf.status, 0) << dxf.out.toStdString();
    // The script prints the version code (AC1009 is R12), the number of polylines, the number of
    // audit errors and whether any vertex has a bulge. The bulge shows that the circle was written
    // as arcs and not as short lines.
    EXPECT_EQ(dxf.out.trimmed(), QByteArray("AC1009 2 0 True"));

    // A selection of only a bitmap: 102, then 369 naming the path; nothing written.
    run = RunScript("image 4 4 0 0 10 10\nselect #1\nexport eps bitmap.eps\n");
    EXPECT_FALSE(StepAt(run, -1)["result"].toBool());
    const QStringList messages = MessagesAt(run, -1);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], kfxLoadString(102));
    EXPECT_TRUE(messages[1].contains(dir.filePath("bitmap.eps")));
    // Only the first 40 characters are compared, because the path is filled in further along in
    // the message.
    EXPECT_TRUE(messages[1].startsWith(kfxLoadString(369).left(40)));
    EXPECT_FALSE(QFile::exists(dir.filePath("bitmap.eps")));

    // A target that cannot be replaced (a folder of that name): 369 for each kind, the folder left as it was and
    // no half-written file beside it.
    QDir().mkpath(dir.filePath("out/taken.dxf"));
    run = RunScript(
        "add big.fix\nselect #1\nexport dxf out/taken.dxf\nexport eps out/taken.dxf\nexport ai out/taken.dxf\n");
    for (int i : {2, 3, 4}) {
        EXPECT_FALSE(StepAt(run, i)["result"].toBool()) << i;
        // The DXF writer names the system's reason first.
        const QStringList texts = MessagesAt(run, i);
        // Guards the call to back() below, which needs a list with at least one entry.
        ASSERT_FALSE(texts.isEmpty()) << i;
        EXPECT_TRUE(texts.back().contains(dir.filePath("out/taken.dxf"))) << i;
    }
    EXPECT_TRUE(QFileInfo(dir.filePath("out/taken.dxf")).isDir());
    // The target sits in its own subfolder so that this listing is not mixed with the fixtures and
    // the files exported earlier. Any temporary file a writer left behind would show up as a
    // second entry.
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"taken.dxf"});
}

TEST_F(DocEditCommands, ImagesComeInAtTheirOwnResolutionFittedAndCentred)
{
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("300.png", Png(600, 300, 300, true));
    write("none.png", Png(600, 300, 96, false));
    write("96.png", Png(96, 48, 96, true));
    write("150.jpg", Encoded(300, 150, 150, "JPEG"));
    write("200.tif", Encoded(400, 200, 200, "TIFF"));
    write("100.bmp", Encoded(200, 100, 100, "BMP"));
    // The file begins with the real PNG signature, so it looks like a PNG and fails only when its
    // contents are decoded.
    write("bad.png", QByteArray("\x89PNG\r\n\x1a\nnot an image"));

    KorvaneDocScriptOptions inch;
    inch.inch = true;
    inch.width = inch.height = 10;
    struct Case
    {
        const char* file;
        double jobSide;
        double width, height; // in inches
    };
    // The size is pixels divided by resolution: 600 x 300 at 300 per inch is 2 x 1 inches. In a
    // job 1 inch wide that is scaled by half to 1 x 0.5, keeping its proportions. The file without
    // a resolution also comes in at 2 x 1, which amounts to 300 per inch.
    const std::vector<Case> cases = {
        {"300.png", 10, 2, 1}, {"300.png", 1, 1, 0.5}, {"none.png", 10, 2, 1}, {"96.png", 10, 1, 0.5},
        {"150.jpg", 10, 2, 1}, {"200.tif", 10, 2, 1},  {"100.bmp", 10, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 in a job of %2").arg(c.file).arg(c.jobSide).toStdString());
        inch.width = inch.height = c.jobSide;
        const QJsonObject run = RunScript(QStringLiteral("import-image %1\n").arg(c.file), inch);
        EXPECT_TRUE(StepAt(run, 0)["result"].toBool());
        const QJsonArray objects = LayerObjects(run, kfxLoadString(422));
        ASSERT_EQ(objects.size(), 1);
        EXPECT_EQ(objects[0].toObject()["kind"].toString(), QStringLiteral("bitmap"));
        // Half the job's side is the centre. An image of 2 x 1 in a job of 10 therefore spans 4 to
        // 6 by 4.5 to 5.5.
        const double h = c.jobSide / 2;
        // Files hold whole dots per metre: 300 per inch is stored as 299.9994.
        ExpectBox(objects[0].toObject()["box"].toArray(), h - c.width / 2, h - c.height / 2, h + c.width / 2,
                  h + c.height / 2, 2e-4 * c.width);
        EXPECT_EQ(StateAt(run, 0)["selection"].toArray(), (QJsonArray{1}));
        EXPECT_EQ(StateAt(run, 0)["undoText"].toString(), QStringLiteral("Desfazer Importar Imagem"));
        EXPECT_TRUE(StateAt(run, 0)["modified"].toBool());
    }
    // In a millimetre job the size is in millimetres; undo takes the image away.
    QJsonObject run = RunScript("import-image 300.png\nundo\n");
    EXPECT_EQ(StateAt(run, 0)["counts"].toObject()[kfxLoadString(422)].toInt(), 1);
    // A layer that is missing from the counts also reads as 0, so this holds whether the undo
    // removes the layer or only empties it.
    EXPECT_EQ(StateAt(run, 1)["counts"].toObject()[kfxLoadString(422)].toInt(), 0);
    // An unreadable or missing image: 415 and nothing added.
    for (const char* name : {"bad.png", "missing.png"}) {
        run = RunScript(QStringLiteral("import-image %1\n").arg(QString::fromLatin1(name)));
        EXPECT_FALSE(StepAt(run, 0)["result"].toBool()) << name;
        EXPECT_EQ(MessagesAt(run, 0), QStringList{kfxLoadString(415)}) << name;
        EXPECT_EQ(StateAt(run, 0)["counts"].toObject()[kfxLoadString(422)].toInt(), 0) << name;
    }
}

TEST(ImageResolution, ReadsTheFilesOwnFieldsAndRefusesDamage)
{
    double x = 0.0;
    double y = 0.0;
    ASSERT_TRUE(KorvaneReadImageResolution(Png(4, 4, 300, true), &x, &y));
    // The tolerance covers the rounding to whole dots per metre: 300 reads as 299.9994, and 72 as
    // about 72.009.
    EXPECT_NEAR(x, 300.0, 0.01);
    EXPECT_FALSE(KorvaneReadImageResolution(Png(4, 4, 300, false), &x, &y));
    ASSERT_TRUE(KorvaneReadImageResolution(Encoded(4, 4, 72, "JPEG"), &x, &y));
    EXPECT_NEAR(y, 72.0, 0.01);
    ASSERT_TRUE(KorvaneReadImageResolution(Encoded(4, 4, 200, "TIFF"), &x, &y));
    EXPECT_NEAR(x, 200.0, 0.01);
    // Cut short anywhere, a file states nothing or what it still holds; never more than its bytes.
    for (const char* format : {"PNG", "JPEG", "TIFF", "BMP"}) {
        const QByteArray whole = Encoded(8, 8, 150, format);
        // Tries every third length from empty upwards. A shortened file may still hold its
        // resolution, so success is allowed, but then both values must be above zero because an
        // image's size is divided by them.
        for (qsizetype n = 0; n < whole.size(); n += 3) {
            if (KorvaneReadImageResolution(whole.left(n), &x, &y)) {
                EXPECT_GT(x, 0.0);
                EXPECT_GT(y, 0.0);
            }
        }
    }
    // Six bytes of another format's signature, with nothing after them, must be refused as well.
    EXPECT_FALSE(KorvaneReadImageResolution(QByteArray("GIF89a"), &x, &y));
}

} // namespace
