// The job's selection and structure commands, its clipboard block and the join form, run as `kfxtool doc-script`
// runs them (the program's handlers and rules on the real job), and a table of scripts over small fixtures.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocCommands.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneDocScript.h"
#include "app/KorvaneNewDocumentRequest.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcSelectionList.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpathManager.h"
#include "resources/kfxStringTable.h"
#include "tests/app/KorvaneDocTestJob.h"
#include "tests/app/KorvaneDocTestSupport.h"
#include "util/utMessageSink.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The text case needs this font file: its expected vector counts come from the outlines of the
// letters O and l in it.
const QString kFont = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

// Returns fixture text for one open contour with a single straight span. The chained arg calls
// fill %1 to %4 in order, so Line(10.005, 0, 20, 0) gives "p 10.005 0 0" and then "l 20 0 0"; z
// stays 0.
QString Line(double x0, double y0, double x1, double y1)
{
    return QStringLiteral("contour open\n  p %1 %2 0\n  l %3 %4 0\nend\n").arg(x0).arg(y0).arg(x1).arg(y1);
}

// Gives each test its own folder of small fixture files and a way to play a script against them.
// The scripts name the files written in SetUp, so changing a coordinate there changes the expected
// ids, counts and end points in the cases below.
class DocCommands : public ::testing::Test
{
protected:
    // GoogleTest calls this before each test of the fixture, once for a whole table of cases and
    // not once for each case.
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no script is played without
        // its files.
        ASSERT_TRUE(dir.isValid());
        // The arguments are the lower left corner and the side: this square has the box 0, 0, 5,
        // 5, and sq2 is the same shape moved 10 along x.
        WriteText(dir.filePath("sq.fix"), SquareFixture(0, 0, 5));
        WriteText(dir.filePath("sq2.fix"), SquareFixture(10, 0, 5));
        // A closed square, an open line, a closed vector of two spans over each other, an open polyline.
        WriteText(dir.filePath("mixed.fix"),
                  SquareFixture(0, 0, 5) + Line(10, 0, 20, 0) +
                      QStringLiteral("contour closed\n  p 0 10 0\n  l 10 10 0\nend\n") +
                      QStringLiteral("contour open\n  p 0 20 0\n  l 10 20 0\n  l 10 30 0\nend\n"));
        WriteText(dir.filePath("line.fix"), Line(0, 40, 10, 40));
        // The first, second and fourth squares coincide and the third stands 20 away, so the later
        // copies are the objects 2 and 4.
        WriteText(dir.filePath("three.fix"),
                  SquareFixture(0, 0, 5) + SquareFixture(0, 0, 5) + SquareFixture(20, 0, 5) + SquareFixture(0, 0, 5));
        // Line A of the join cases: a0 is (0, 0) and a1 is (10, 0).
        WriteText(dir.filePath("a.fix"), Line(0, 0, 10, 0));
        WriteText(dir.filePath("arc.fix"), QStringLiteral("contour open\n  p 0 40 0\n  a 10 40 0 0.5\nend\n"));
        // b0 lies as near to a0 as to a1: the tie falls through to a1 with b1.
        WriteText(dir.filePath("tie.fix"), Line(5, 1, 5, 100));
        // Starts 0.005 beyond the end of a.fix: within a tolerance of 0.01, outside one of 0.001.
        WriteText(dir.filePath("near.fix"), Line(10.005, 0, 20, 0));
        // Four sides of a square of 10 that miss each other at the corners by 0.004, 0.004, 0.004
        // and 0.003, so a tolerance of 0.01 bridges all four gaps.
        WriteText(dir.filePath("gapped.fix"),
                  Line(0, 0, 10, 0) + Line(10.004, 0, 10, 10) + Line(10, 10.004, 0, 10) + Line(0, 10.004, 0, 0.003));
        // Two spans at a right angle, left open: closing it needs just one more span, from (10,
        // 10) back to (0, 0).
        WriteText(dir.filePath("poly.fix"), QStringLiteral("contour open\n  p 0 0 0\n  l 10 0 0\n  l 10 10 0\nend\n"));
        // The toolpath manager is reached through a global function and outlives a single job, so
        // toolpaths left by an earlier test are cleared here.
        mcGetToolpathManager().DeleteAllToolpaths();
    }

    // Plays a script with the fixture folder as its base and returns the run as JSON: "steps"
    // holds one entry for each script line, "layers" the job as it stands at the end. The scripts
    // count their objects from #1, so they rely on every run starting with a new job.
    QJsonObject Run(const QString& script, const KorvaneDocScriptOptions& options = {})
    {
        return KorvaneRunDocScript(script, dir.path(), options);
    }

    // A member and not a static: GoogleTest builds a new fixture object for each test, and
    // QTemporaryDir removes the folder when that object goes.
    QTemporaryDir dir;
};

// Picks a step by its index from 0, or from the end when the index is negative: with 5 steps, -1
// gives step 4. An index out of range yields an empty object, whose fields then read as false, 0
// or empty, so a wrong index can satisfy an EXPECT_FALSE or an isEmpty check.
QJsonObject StepAt(const QJsonObject& run, int index)
{
    const QJsonArray steps = run["steps"].toArray();
    return steps[index < 0 ? steps.size() + index : index].toObject();
}

// The job as it was right after the given step, which lets one script check a command, its undo
// and its redo in turn.
QJsonObject StateAt(const QJsonObject& run, int index)
{
    return StepAt(run, index)["state"].toObject();
}

// The contours of an object's fixture text.
vdContourFixture::ContourList Contours(const QJsonValue& object)
{
    return vdContourFixture::Read(object.toObject()["contour"].toString().toStdString());
}

// The objects of the job's first drawing layer at the end.
QJsonArray Objects(const QJsonObject& run)
{
    // Layers are found by name and not by position, as some scripts add layers of their own. The
    // objects are those left when the script ended, so after a trailing undo they show the undone
    // job.
    for (const QJsonValue& layer : run["layers"].toArray())
        if (layer.toObject()["name"].toString() == QStringLiteral("Camada 1"))
            return layer.toObject()["objects"].toArray();
    // No layer of that name gives an empty array, which the callers see as a job without objects.
    return {};
}

// The contours of the first object, none when there is no object.
vdContourFixture::ContourList FirstContours(const QJsonObject& run)
{
    const QJsonArray objects = Objects(run);
    return objects.isEmpty() ? vdContourFixture::ContourList() : Contours(objects[0]);
}

// The texts of the messages given during one step, in order. Comparing the whole list also catches
// a second, unexpected message.
QStringList MessagesAt(const QJsonObject& run, int index)
{
    QStringList texts;
    for (const QJsonValue& m : StepAt(run, index)["messages"].toArray())
        texts << m.toObject()["text"].toString();
    return texts;
}

// One row of the table: the script is played by Run and the finished run is handed to check.
struct ScriptCase
{
    // Shown by SCOPED_TRACE with a failure, as the checks share one loop.
    const char* name;
    QString script;
    // An ASSERT in a check returns from that lambda alone, so the loop still goes on to the next
    // case.
    std::function<void(const QJsonObject&)> check;
};

// Plays each script in a job of its own and checks the recorded steps. The indexes used in the
// checks are line numbers of the script from 0, so adding a line to a script shifts them.
TEST_F(DocCommands, Scripts)
{
    const std::vector<ScriptCase> cases = {
        {"open vectors: lines, polylines and closed vectors of no area, on usable layers only",
         "add mixed.fix\nlayer Escondida\nadd line.fix\nhide Escondida\ncommand 32995\n",
         [](const QJsonObject& run) {
             EXPECT_EQ(StepAt(run, -1)["result"].toObject()["enabled"].toBool(), true);
             // The fixture gives the objects 1 to 4. The closed square is 1 and is left out; the
             // line on the hidden layer comes after them and is left out too.
             EXPECT_EQ(StateAt(run, -1)["selection"].toArray(), (QJsonArray{2, 3, 4}));
             EXPECT_TRUE(MessagesAt(run, -1).isEmpty());
         }},
        {"no open vectors: message 223 and nothing selected", "add sq.fix\nselect #1\ncommand 32995\n",
         [](const QJsonObject& run) {
             EXPECT_EQ(MessagesAt(run, -1), QStringList{kfxLoadString(223)});
             // The square was selected before the command, so an empty selection shows that the
             // command cleared it.
             EXPECT_TRUE(StateAt(run, -1)["selection"].toArray().isEmpty());
         }},
        {"duplicates: the first of each stays unselected, the later copies are selected in layer order",
         "add three.fix\ncommand 33002\n",
         [](const QJsonObject& run) {
             EXPECT_EQ(StateAt(run, -1)["selection"].toArray(), (QJsonArray{2, 4}));
             EXPECT_TRUE(MessagesAt(run, -1).isEmpty());
         }},
        {"no duplicates: message 4004 and nothing selected", "add sq.fix\nadd sq2.fix\ncommand 33002\n",
         [](const QJsonObject& run) {
             // The two squares have equal shape and size but lie 10 apart, so position counts in
             // the comparison.
             EXPECT_EQ(MessagesAt(run, -1), QStringList{kfxLoadString(4004)});
             EXPECT_TRUE(StateAt(run, -1)["selection"].toArray().isEmpty());
         }},
        {"all and none, the current layer with Shift adding to the selection",
         "add sq.fix\nlayer Outra\nadd sq2.fix\ncommand 32981\ncommand 33082\nselect #1\ncommand 33141 shift\n"
         "command 33141\n",
         [](const QJsonObject& run) {
             // Steps 3 and 4 are select all and select none. The current layer holds only object
             // 2: with Shift in step 6 it joins the selected object 1, without Shift in step 7 it
             // replaces the selection.
             EXPECT_EQ(StateAt(run, 3)["selection"].toArray(), (QJsonArray{1, 2}));
             EXPECT_TRUE(StateAt(run, 4)["selection"].toArray().isEmpty());
             EXPECT_EQ(StateAt(run, 6)["selection"].toArray(), (QJsonArray{1, 2}));
             EXPECT_EQ(StateAt(run, 7)["selection"].toArray(), (QJsonArray{2}));
         }},
        {"a tie of the nearest ends joins the end of the first to the end of the second, one undo step",
         "add a.fix\nadd tie.fix\nselect #1,#2\ncommand 33091\nundo\nredo\n",
         [](const QJsonObject& run) {
             // b0 is (5, 1), so it lies at the root of 26, about 5.1, from both a0 and a1. b1 at
             // (5, 100) is about 100 from a1, yet the tie makes a1 and b1 the pair that is joined.
             EXPECT_TRUE(StepAt(run, 3)["result"].toObject()["enabled"].toBool());
             EXPECT_EQ(StateAt(run, 3)["undoText"].toString(), QStringLiteral("Desfazer Juntar Vectores"));
             // Step 4 is the undo: a single one brings both lines back. The objects read below
             // come from after the redo.
             EXPECT_EQ(StateAt(run, 4)["counts"].toObject()["Camada 1"].toInt(), 2);
             const QJsonArray objects = Objects(run);
             ASSERT_EQ(objects.size(), 1);
             auto contours = Contours(objects[0]);
             ASSERT_EQ(contours.size(), 1u);
             EXPECT_FALSE(contours[0]->IsClosed());
             const gePoint2 start = contours[0]->StartPoint2D();
             const gePoint2 end = contours[0]->EndPoint2D();
             // A keeps its direction, so the joined vector starts at a0.
             EXPECT_NEAR(start.x, 0.0, 1e-9);
             EXPECT_NEAR(start.y, 0.0, 1e-9);
             EXPECT_NEAR(end.x, 5.0, 1e-9); // b1 met a1, so B runs backwards to its start
             EXPECT_NEAR(end.y, 1.0, 1e-9);
             EXPECT_EQ(StateAt(run, 3)["selection"].toArray().size(), 1);
         }},
        {"joins and closes without the exact selection, or that fail, change nothing and record nothing",
         "add sq.fix\nadd arc.fix\nselect #1,#2\ncommand 33091\ncommand 33096\nselect #2\ncommand 33096\n",
         [](const QJsonObject& run) {
             // With the closed square and the arc selected, both the join and the close are greyed
             // and never start.
             EXPECT_FALSE(StepAt(run, 3)["result"].toObject()["enabled"].toBool());
             EXPECT_FALSE(StepAt(run, 4)["result"].toObject()["enabled"].toBool());
             // A vector of one arc cannot be closed: the command runs and refuses.
             EXPECT_TRUE(StepAt(run, 6)["result"].toObject()["enabled"].toBool());
             EXPECT_EQ(StateAt(run, 6)["selection"].toArray(), (QJsonArray{2}));
             // The undo text is still that of step 1, the second add, so neither the greyed
             // commands nor the refused close recorded a step.
             EXPECT_EQ(StateAt(run, 6)["undoText"].toString(), StateAt(run, 1)["undoText"].toString());
             EXPECT_EQ(Objects(run).size(), 2);
         }},
        {"closing with the node-edit tool current leaves that tool current",
         "add poly.fix\nselect #1\ntool vcHandleEditTool\ncommand 33096\n",
         [](const QJsonObject& run) {
             // Step 3 is the close, run while the node-edit tool set in step 2 is current.
             EXPECT_TRUE(StepAt(run, 3)["result"].toObject()["enabled"].toBool());
             EXPECT_EQ(StateAt(run, 3)["tool"].toString(), QStringLiteral("vcHandleEditTool"));
             EXPECT_EQ(StateAt(run, 3)["undoText"].toString(), QStringLiteral("Desfazer Fechar Vectores"));
             auto contours = FirstContours(run);
             ASSERT_EQ(contours.size(), 1u);
             EXPECT_TRUE(contours[0]->IsClosed());
         }},
        {"grouping a vector and a picture deselects the picture with message 426 and refuses",
         "add sq.fix\nimage 4 4 20 20 30 30\nselect #1,#2\ncommand 33078\n",
         [](const QJsonObject& run) {
             EXPECT_EQ(MessagesAt(run, -1), QStringList{kfxLoadString(426)});
             // Only the vector stays selected, and two objects remain in the job, so no group was
             // made from it alone.
             EXPECT_EQ(StateAt(run, -1)["selection"].toArray(), (QJsonArray{1}));
             EXPECT_EQ(Objects(run).size(), 2);
         }},
        {"group, then ungroup with Shift as one step of its own text, and undo of each",
         "add sq.fix\nadd sq2.fix\nselect #1,#2\ncommand 33078\ncommand 33079 shift\nundo\n",
         [](const QJsonObject& run) {
             // Step 3 groups the two squares into one object; step 4 ungroups with Shift and has
             // an undo text of its own.
             EXPECT_EQ(StateAt(run, 3)["undoText"].toString(), QStringLiteral("Desfazer Agrupar Vectores"));
             EXPECT_EQ(StateAt(run, 3)["counts"].toObject()["Camada 1"].toInt(), 1);
             EXPECT_EQ(StateAt(run, 4)["undoText"].toString(), QStringLiteral("Desfazer Desagrupar Tudo"));
             EXPECT_EQ(StateAt(run, 4)["selection"].toArray().size(), 2);
             const QJsonArray objects = Objects(run);
             // The last undo takes back only the ungroup, so the group is there again.
             ASSERT_EQ(objects.size(), 1);
             EXPECT_EQ(objects[0].toObject()["kind"].toString(), QStringLiteral("group"));
             EXPECT_EQ(Contours(objects[0]).size(), 2u); // the group's members in order
         }},
        {"ungroup and group need the select tool",
         "add sq.fix\nadd sq2.fix\nselect #1,#2\ntool vcZoomTool\n"
         "command 33078\n",
         [](const QJsonObject& run) {
             // The two squares would do for a group; the zoom tool set in step 3 is what greys the
             // command.
             EXPECT_FALSE(StepAt(run, -1)["result"].toObject()["enabled"].toBool());
             EXPECT_EQ(Objects(run).size(), 2);
         }},
        {"two text blocks to curves in one undo step; FreeType's glyphs give the vectors",
         QStringLiteral("text %1 10 0 0 Ol\ntext %1 10 0 20 O\nselect #1,#2\ncommand 33077\nundo\nredo\n"
                        "command 33082\ncommand 33077\n")
             .arg(kFont),
         [](const QJsonObject& run) {
             // The first text "Ol" gives 2 + 1 vectors and the second text "O" gives 2, which
             // makes 5.
             EXPECT_EQ(StateAt(run, 3)["counts"].toObject()["Camada 1"].toInt(), 5); // O, O: two each; l: one
             EXPECT_EQ(StateAt(run, 3)["undoText"].toString(), QStringLiteral("Desfazer Converter em Curvas"));
             EXPECT_EQ(StateAt(run, 3)["selection"].toArray().size(), 5);
             // One undo restores both text blocks, and the redo in step 5 brings the five vectors
             // back.
             EXPECT_EQ(StateAt(run, 4)["counts"].toObject()["Camada 1"].toInt(), 2);
             EXPECT_EQ(StateAt(run, 5)["counts"].toObject()["Camada 1"].toInt(), 5);
             // Step 6 cleared the selection. The command is not greyed by that; it answers with a
             // message.
             EXPECT_EQ(MessagesAt(run, 7), QStringList{kfxLoadString(374)});
         }},
        {"delete as one undo step", "add sq.fix\nadd sq2.fix\nselect #1,#2\ncommand 33061\nundo\n",
         [](const QJsonObject& run) {
             EXPECT_EQ(StateAt(run, 3)["counts"].toObject()["Camada 1"].toInt(), 0);
             EXPECT_EQ(StateAt(run, 3)["undoText"].toString(), QStringLiteral("Desfazer Apagar"));
             EXPECT_EQ(StateAt(run, 4)["counts"].toObject()["Camada 1"].toInt(), 2);
         }},
        {"commands still to come are greyed and do nothing", "add sq.fix\nselect #1\ncommand 59392\n",
         [](const QJsonObject& run) {
             // A greyed command still makes a step in the run, with enabled false.
             EXPECT_FALSE(StepAt(run, -1)["result"].toObject()["enabled"].toBool());
             EXPECT_EQ(StateAt(run, -1)["selection"].toArray(), (QJsonArray{1}));
         }},
        {"a mirrored copy leaves the original where it was; one undo takes the copy away",
         "add sq.fix\nselect #1\nmirror 1 copy\nundo\nselect #1\nmirror 0\n",
         [](const QJsonObject& run) {
             const QJsonObject copied = StateAt(run, 2);
             // Step 2 makes the copy and selects it in place of the original; the undo in step 3
             // leaves one object. The script then selects #1 again before it mirrors without a
             // copy.
             EXPECT_EQ(copied["counts"].toObject()["Camada 1"].toInt(), 2);
             EXPECT_EQ(copied["selection"].toArray(), (QJsonArray{2}));
             EXPECT_EQ(StateAt(run, 3)["counts"].toObject()["Camada 1"].toInt(), 1);
             const QJsonArray objects = Objects(run);
             ASSERT_EQ(objects.size(), 1);
             // Mirrored alone about its left edge at last.
             EXPECT_EQ(objects[0].toObject()["box"].toArray(), (QJsonArray{-5, 0, 0, 5}));
         }},
        {"the mirrored copy lies beyond the right edge, the original unmoved", "add sq.fix\nselect #1\nmirror 1 copy\n",
         [](const QJsonObject& run) {
             const QJsonArray objects = Objects(run);
             ASSERT_EQ(objects.size(), 2);
             EXPECT_EQ(objects[0].toObject()["box"].toArray(), (QJsonArray{0, 0, 5, 5}));
             const QJsonArray box = objects[1].toObject()["box"].toArray();
             // Strictly greater, so the copy does not touch the original's right edge at x = 5.
             // The width of 5 below shows that its size is kept.
             EXPECT_GT(box[0].toDouble(), 5.0);
             EXPECT_NEAR(box[2].toDouble() - box[0].toDouble(), 5.0, 1e-9);
             EXPECT_NE(objects[0].toObject()["id"], objects[1].toObject()["id"]);
         }},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole table, so the toolpaths are cleared again between cases.
        mcGetToolpathManager().DeleteAllToolpaths();
        c.check(Run(c.script));
    }
}

// Checks what the join form shows for several selections and tolerances, then joins through it,
// and last checks that its tolerance is kept from one run to the next.
TEST_F(DocCommands, JoinForm)
{
    struct Case
    {
        const char* name;
        QString script;
        QJsonArray readouts;
        // Whether the form offers its join button: true in the rows where the last two readouts
        // differ from the first two. A tolerance that is not a positive number blanks the readouts
        // and gives false.
        bool unir;
    };
    const std::vector<Case> cases = {
        {"two lines 0.005 apart", "add a.fix\nadd near.fix\nselect #1,#2\njoin-form\n", {"0", "2", "0", "1"}, true},
        {"four lines of a square with gaps",
         "add gapped.fix\nselect #1,#2,#3,#4\njoin-form\n",
         {"0", "4", "1", "0"},
         true},
        {"closed vectors only", "add sq.fix\nadd sq2.fix\nselect #1,#2\njoin-form\n", {"2", "0", "2", "0"}, false},
        {"a tolerance that is no number",
         "add a.fix\nadd near.fix\nselect #1,#2\njoin-form abc\n",
         {"", "", "", ""},
         false},
        {"a tolerance of nan", "add a.fix\nadd near.fix\nselect #1,#2\njoin-form nan\n", {"", "", "", ""}, false},
        {"a tolerance of 0", "add a.fix\nadd near.fix\nselect #1,#2\njoin-form 0\n", {"", "", "", ""}, false},
        {"too small a tolerance",
         "add a.fix\nadd near.fix\nselect #1,#2\njoin-form 0.001\n",
         {"0", "2", "0", "2"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The form is the last line of each script, so its result is read with -1.
        const QJsonObject result = StepAt(Run(c.script), -1)["result"].toObject();
        EXPECT_EQ(result["readouts"].toArray(), c.readouts);
        EXPECT_EQ(result["unir"].toBool(), c.unir);
    }

    // "Unir" joins as one undo step; the form counts the result.
    QJsonObject run = Run("add a.fix\nadd near.fix\nselect #1,#2\njoin-form 0.01 unir\nundo\nredo\n");
    // Step 3 is the join, step 4 its undo and step 5 its redo.
    QJsonObject joined = StepAt(run, 3)["result"].toObject();
    EXPECT_EQ(joined["tolerance"].toString(), QStringLiteral("0.01"));
    EXPECT_EQ(joined["readouts"].toArray(), (QJsonArray{"", "", "", ""})); // nothing selected after the join
    EXPECT_EQ(StateAt(run, 3)["counts"].toObject()["Camada 1"].toInt(), 1);
    EXPECT_EQ(StateAt(run, 3)["undoText"].toString(), QStringLiteral("Desfazer Juntar Vectores"));
    EXPECT_EQ(StateAt(run, 4)["counts"].toObject()["Camada 1"].toInt(), 2);
    EXPECT_EQ(StateAt(run, 5)["counts"].toObject()["Camada 1"].toInt(), 1);
    auto contours = FirstContours(run);
    ASSERT_EQ(contours.size(), 1u);
    // The two lines measure 10 and 9.995. The margin of 0.01 accepts the result whether the gap of
    // 0.005 is spanned or the ends are moved together.
    EXPECT_NEAR(contours[0]->Length(), 20.0, 0.01);

    // The square closes; a group selected while the form is open leaves the selection at once.
    run = Run("add gapped.fix\nselect #1,#2,#3,#4\njoin-form 0.01 unir\nadd sq2.fix\nadd sq.fix\nselect #6,#7\n"
              "command 33078\nselect #8\n");
    // The ids run on: the four sides are 1 to 4, their join 5, the added squares 6 and 7 and their
    // group 8. The joined square is the first object of the layer.
    auto closed = FirstContours(run);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_TRUE(closed[0]->IsClosed());
    // The last step selects the group 8 while the join form is still open, and the group does not
    // stay selected.
    EXPECT_TRUE(StateAt(run, -1)["selection"].toArray().isEmpty());

    // The stored tolerance is in millimetres: 0.254 written after a join shows as 0.01 in an inch job.
    Run("add a.fix\nadd near.fix\nselect #1,#2\njoin-form 0.254 unir\n");
    KorvaneDocScriptOptions inch;
    // Only the second run is an inch job. It gives no tolerance, so the form must show the stored
    // one: 0.254 / 25.4 = 0.01. The run before it has to come first, since it writes that value.
    inch.inch = true;
    run = Run("add a.fix\nselect #1\njoin-form\n", inch);
    EXPECT_EQ(StepAt(run, -1)["result"].toObject()["tolerance"].toString(), QStringLiteral("0.01"));
}

// Writes one square as a clipboard block and reads it back, without the system clipboard, then
// feeds the reader blocks it must reject.
TEST(DocClipboard, TheBlockCarriesVersionUnitsAndObjects)
{
    ClipboardJob job(true);
    vcCadObject* square = job.AddSquare(0, 0, 25.4);
    vcCadObjectList list(false);
    // The list only borrows the square: it is emptied once the block is written, and the square is
    // used again below for its id.
    list.AddTail(square);
    const QByteArray block = KorvaneCadDoc::WriteClipboardBlock(list, true);
    list.RemoveAll();
    ASSERT_GT(block.size(), 6);
    // The explicit length of 6 is needed because the bytes contain zeros, where a plain C string
    // would end.
    EXPECT_EQ(block.left(6), QByteArray("\x02\x00\x00\x00\x00\x01", 6)); // version 2, reserved 0, millimetres
    bool inMM = false;
    QString error;
    // The caller owns the list that is read, hence the unique_ptr. A null result means failure,
    // with the reason in error.
    std::unique_ptr<vcCadObjectList> read(KorvaneCadDoc::ReadClipboardBlock(block, &inMM, &error));
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_TRUE(inMM);
    ASSERT_EQ(read->GetCount(), 1);
    // Reading keeps the id that was written. New ids are a matter of pasting, which the next test
    // covers.
    EXPECT_EQ(read->GetHead()->GetId(), square->GetId());

    // Another version, a cut block and noise read as nothing.
    struct Bad
    {
        const char* name;
        QByteArray bytes;
        // Null where no fixed wording is expected; any text that is not empty will do then.
        const char* error;
    };
    QByteArray v3 = block;
    // Writing through the index detaches the copy, so block itself keeps version 2 for the rows
    // below.
    v3[0] = 3;
    const std::vector<Bad> bad = {{"version 3", v3, "KorvaneCadDoc::DoEditPaste - wrong version"},
                                  {"cut short", block.left(block.size() / 2), nullptr},
                                  {"empty", QByteArray(), nullptr},
                                  {"noise", QByteArray(64, '\x7f'), "KorvaneCadDoc::DoEditPaste - wrong version"}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        // Cleared for each row, so a text left by the previous one cannot pass for this one's.
        error.clear();
        EXPECT_EQ(KorvaneCadDoc::ReadClipboardBlock(b.bytes, &inMM, &error), nullptr);
        EXPECT_FALSE(error.isEmpty());
        if (b.error) {
            EXPECT_EQ(error, QString::fromLatin1(b.error));
        }
    }
}

// Goes through the real clipboard. The first job copies and is then destroyed at the end of its
// scope, so the second one pastes from what the clipboard holds and not from a living job.
TEST(DocClipboard, CopiesPasteWithNewIdsInTheJobsUnitsAndDamagedBlocksPasteNothing)
{
    {
        ClipboardJob job(true);
        vcCadObject* square = job.AddSquare(25.4, 0, 25.4);
        job.doc->GetSelection()->Add(square, true, false);
        ASSERT_TRUE(job.doc->CopySelectedVectors());
        EXPECT_TRUE(KorvaneCadDoc::ClipboardHasVectors());
        // Twice pasted: two more objects, each of its own UUID.
        ASSERT_TRUE(job.doc->DoEditPaste(1));
        // A paste leaves the new object selected, so the head of the selection is the copy just
        // made. Its id must be taken before the next paste changes the selection.
        const UUID a = job.doc->GetSelection()->GetHead()->GetId();
        ASSERT_TRUE(job.doc->DoEditPaste(1));
        const UUID b = job.doc->GetSelection()->GetHead()->GetId();
        // The original and two pasted copies.
        EXPECT_EQ(job.Count(), 3);
        EXPECT_FALSE(a == b);
        EXPECT_FALSE(a == square->GetId());
        QString undo;
        job.doc->GetUndoMenuItem(&undo);
        EXPECT_EQ(undo, QStringLiteral("Desfazer Colar Vectores"));
    }
    {
        // From a millimetre job into an inch job: the same size in inches.
        ClipboardJob job(false);
        ASSERT_TRUE(job.doc->DoEditPaste(0));
        ASSERT_EQ(job.Count(), 1);
        const geBox2 box = job.doc->GetSelection()->GetBoundingBox();
        // The copied square starts at x = 25.4 mm and is 25.4 mm wide, so both values become 1
        // inch.
        EXPECT_NEAR(box.MinX(), 1.0, 1e-9);
        EXPECT_NEAR(box.XLength(), 1.0, 1e-9);

        // A block of another version is left alone, silently.
        auto* data = new QMimeData;
        // The good block must be read before setMimeData below replaces the clipboard's contents.
        QByteArray v3 = QGuiApplication::clipboard()->mimeData()->data(KorvaneCadDoc::kClipboardMimeType);
        v3[0] = 3;
        data->setData(KorvaneCadDoc::kClipboardMimeType, v3);
        // The clipboard takes ownership of data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
        EXPECT_FALSE(job.doc->DoEditPaste(0));
        EXPECT_EQ(job.Count(), 1);
        // The paste reports nothing to the user, although reading such a block directly sets an
        // error text.
        EXPECT_TRUE(job.messages.messages.empty());
        // Text on the clipboard is not ours.
        QGuiApplication::clipboard()->setText(QStringLiteral("-- KORVANE LUA SCRIPT\nprint(1)"));
        // setText replaces everything on the clipboard, so the vector format is gone as well.
        EXPECT_FALSE(KorvaneCadDoc::ClipboardHasVectors());
        EXPECT_FALSE(job.doc->DoEditPaste(0));
        EXPECT_EQ(job.Count(), 1);
    }
}

// Calls the command table directly, without a script, with one of two squares selected.
TEST(DocCommandRules, BusyOrJobSetupRefusesAndSelectionCommandsNeedTheirSelection)
{
    ClipboardJob job(true);
    vcCadObject* a = job.AddSquare(0, 0, 5);
    job.AddSquare(10, 0, 5);
    job.doc->GetSelection()->Add(a, true, false);
    // Starts true so that the first refused command has to set it to false.
    bool ran = true;
    // Delete with a selection runs; while busy or with the job setup form open nothing runs.
    for (int kind : {0, 1}) {
        (kind == 0 ? job.frame.working : job.frame.jobSetupFormOpen) = true;
        const KorvaneCommandState state = KorvaneExecuteDocCommand(*job.doc, 33061, {}, &ran);
        EXPECT_FALSE(state.enabled);
        EXPECT_FALSE(ran);
        EXPECT_EQ(job.Count(), 2);
        // Both flags are reset, so the second pass tests the open form alone and the later
        // commands are not refused for being busy.
        job.frame.working = false;
        job.frame.jobSetupFormOpen = false;
    }
    // Group needs two objects; join two open vectors; the greyed table never runs.
    EXPECT_FALSE(KorvaneFindDocCommand(33078)->rule(*job.doc).enabled);
    // The single selected object is a closed square, which fails both needs: two vectors, and open
    // ones.
    EXPECT_FALSE(KorvaneFindDocCommand(33091)->rule(*job.doc).enabled);
    EXPECT_TRUE(KorvaneFindDocCommand(33077)->rule(*job.doc).enabled);
    EXPECT_FALSE(KorvaneExecuteDocCommand(*job.doc, 33122, {}, &ran).enabled);
    EXPECT_FALSE(ran);
    // The same delete that was refused above now runs and takes away the one selected square,
    // leaving 1 of 2.
    KorvaneExecuteDocCommand(*job.doc, 33061, {}, &ran);
    EXPECT_TRUE(ran);
    EXPECT_EQ(job.Count(), 1);
    // No id is both a built command and one still to come.
    for (const KorvaneDocCommand& c : KorvaneDocCommandTable())
        EXPECT_FALSE(KorvaneIsUnbuiltCommand(c.id)) << c.id;
}

} // namespace
