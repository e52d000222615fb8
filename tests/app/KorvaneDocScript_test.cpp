// Document scripts, run through the same code as `kfxtool doc-script`: a table of scripts over small fixtures,
// each checked on the steps' results, messages and states and on the final layers.

#include "app/KorvaneDocScript.h"
#include "machining/mcToolpathManager.h"
#include "tests/app/KorvaneDocTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Compared as a whole with the message's text, so wording, markup and line breaks must match
// exactly.
const QString kNoVectors = QStringLiteral(
    "<h2><font color='maroon'>Nenhuns vectores seleccionados ...</font></h2><br><hr><br>\nNenhuns vectores adequados "
    "seleccionados.\n\nPelo menos um vector tem que estar seleccionado pera esta operação.");

// Gives each test a temporary folder of small fixtures and one toolpath archive, which the scripts
// name by bare file name. Run returns the whole result as JSON, and the helpers below pick out the
// parts the checks look at.
class DocScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The three squares differ in x alone, so their first points, p 0 0 0, p 10 0 0 and p 20 0
        // 0, tell them apart in gathered text.
        WriteText(dir.filePath("sq1.fix"), SquareFixture(0, 0, 5));
        WriteText(dir.filePath("sq2.fix"), SquareFixture(10, 0, 5));
        WriteText(dir.filePath("sq3.fix"), SquareFixture(20, 0, 5));
        // Two contours in one file, so a single add makes two objects, or one container with two
        // members.
        WriteText(dir.filePath("two.fix"), SquareFixture(0, 20, 5) + SquareFixture(10, 20, 5));
        WriteText(dir.filePath("empty.fix"), QStringLiteral("# nothing\n"));
        // A point with a single number, for the error cases.
        WriteText(dir.filePath("bad.fix"), QStringLiteral("contour closed\n  p 1\nend\n"));
        std::unique_ptr<mcToolpath> toolpath = MakeSquareToolpath("Square");
        WriteToolpathArchive(dir.filePath("square.tp"), *toolpath);
        // The manager is shared by the whole process, and the scripts count on their first
        // toolpath being T1.
        mcGetToolpathManager().DeleteAllToolpaths();
    }

    // Throws KorvaneDocScriptError when a line of the script is bad; callers that expect this
    // catch it.
    QJsonObject Run(const QString& script, const KorvaneDocScriptOptions& options = {})
    {
        return KorvaneRunDocScript(script, dir.path(), options);
    }

    QTemporaryDir dir;
};

// Steps count from 0, one for each command, and the index must be within the run.
QJsonObject Step(const QJsonObject& run, int index)
{
    return run["steps"].toArray()[index].toObject();
}

// The document as it stood right after that step, while run["layers"] shows it at the end of the
// script.
QJsonObject State(const QJsonObject& run, int index)
{
    return Step(run, index)["state"].toObject();
}

// Gives an empty object when no layer has the name. Its flags then read as false and its object
// list as empty, so a check for false alone does not prove that the layer exists.
QJsonObject LayerNamed(const QJsonObject& run, const QString& name)
{
    for (const QJsonValue& v : run["layers"].toArray())
        if (v.toObject()["name"].toString() == name)
            return v.toObject();
    return {};
}

// The number of contour blocks in a gather's fixture text.
int ContourCount(const QJsonObject& step)
{
    // The trailing space ties the count to block headers such as "contour closed".
    return int(step["result"].toObject()["contours"].toString().count(QStringLiteral("contour ")));
}

struct ScriptCase
{
    const char* name;
    QString script;
    // Returns void, which the ASSERT macros inside the lambdas need.
    std::function<void(const QJsonObject&)> check;
};

// Each row holds a description, a script and the checks on its result. When reading a row, count
// the script's commands from 0 to find the step a check means.
TEST_F(DocScriptTest, Scripts)
{
    const std::vector<ScriptCase> cases = {
        {"a new job posts its commands and takes the request's title", "layer Camada 1\n",
         [](const QJsonObject& run) {
             EXPECT_EQ(run["title"].toString(), "Novo");
             EXPECT_EQ(run["posted"].toArray(), (QJsonArray{32917, 32922, 32918, 33047}));
             EXPECT_EQ(run["layers"].toArray().size(), 2);
             // The bare word, with no action after it, is what an empty undo or redo list shows.
             EXPECT_EQ(State(run, 0)["undoText"].toString(), "Desfazer");
             EXPECT_EQ(State(run, 0)["redoText"].toString(), "Refazer");
         }},
        {"gathering skips deleted objects and keeps the identifiers' order",
         "add sq1.fix\nadd sq2.fix\nadd sq3.fix\nselect #2\ndelete\ngather #3,#2,#1\n",
         [](const QJsonObject& run) {
             const QJsonObject gather = Step(run, 5);
             // Three squares were added and #2 was deleted, so two remain of the three asked for.
             EXPECT_EQ(ContourCount(gather), 2);
             EXPECT_TRUE(gather["messages"].toArray().isEmpty());
             const QString text = gather["result"].toObject()["contours"].toString();
             // #3 was named first, so its point at x = 20 must come before that of #1.
             EXPECT_LT(text.indexOf("p 20 0 0"), text.indexOf("p 0 0 0"));
             EXPECT_TRUE(gather["result"].toObject()["allHaveFlag20"].toBool());
             EXPECT_FALSE(gather["result"].toObject()["null"].toBool());
         }},
        {"nothing gathered is reported unless quiet", "add sq1.fix\nselect #1\ndelete\ngather #1\ngather #1 quiet\n",
         [](const QJsonObject& run) {
             const QJsonObject loud = Step(run, 3);
             EXPECT_TRUE(loud["result"].toObject()["null"].toBool());
             ASSERT_EQ(loud["messages"].toArray().size(), 1);
             EXPECT_EQ(loud["messages"].toArray()[0].toObject()["text"].toString(), kNoVectors);
             EXPECT_EQ(loud["messages"].toArray()[0].toObject()["flags"].toInt(), 0x80);
             const QJsonObject quiet = Step(run, 4);
             // Quiet changes the result as well as the message: an empty group comes back instead
             // of null.
             EXPECT_FALSE(quiet["result"].toObject()["null"].toBool());
             EXPECT_EQ(ContourCount(quiet), 0);
             EXPECT_TRUE(quiet["messages"].toArray().isEmpty());
         }},
        {"the selection is gathered in layer and drawing order, hidden and locked layers skipped",
         "layer A\nadd sq1.fix\nlayer B\nadd sq2.fix\nlayer C\nadd sq3.fix\nselect #3,#2,#1\ngather-selected\n"
         "hide A\nlock C\ngather-selected\ngather #1,#2,#3\nhide B\ngather-selected\n",
         [](const QJsonObject& run) {
             const QString all = Step(run, 7)["result"].toObject()["contours"].toString();
             EXPECT_EQ(ContourCount(Step(run, 7)), 3);
             // The selection was made as #3, #2, #1, yet the contours come out in layer order A,
             // B, C.
             EXPECT_LT(all.indexOf("p 0 0 0"), all.indexOf("p 10 0 0"));
             EXPECT_LT(all.indexOf("p 10 0 0"), all.indexOf("p 20 0 0"));
             // A is hidden and C is locked, which leaves the square on B.
             EXPECT_EQ(ContourCount(Step(run, 10)), 1);
             // Gathering by identifier takes no notice of hidden or locked layers, so all three
             // come back.
             EXPECT_EQ(ContourCount(Step(run, 11)), 3);
             const QJsonObject none = Step(run, 13);
             // With B hidden too, nothing usable is left, and this is reported like any empty
             // gather.
             EXPECT_TRUE(none["result"].toObject()["null"].toBool());
             EXPECT_EQ(none["messages"].toArray().size(), 1);
             EXPECT_FALSE(LayerNamed(run, "A")["visible"].toBool());
             EXPECT_TRUE(LayerNamed(run, "C")["locked"].toBool());
         }},
        {"grouped and outline modes make one container, even of one contour",
         "add sq1.fix grouped\nadd two.fix outline\nadd two.fix\n",
         [](const QJsonObject& run) {
             const QJsonArray objects = LayerNamed(run, "Camada 1")["objects"].toArray();
             // One group, one outline and two loose vectors. A container takes a single number
             // whatever its member count, so the last vector is number 4.
             ASSERT_EQ(objects.size(), 4);
             EXPECT_EQ(objects[0].toObject()["kind"].toString(), "group");
             EXPECT_EQ(objects[0].toObject()["members"].toInt(), 1);
             EXPECT_EQ(objects[0].toObject()["n"].toInt(), 1);
             EXPECT_EQ(objects[1].toObject()["kind"].toString(), "outline");
             EXPECT_EQ(objects[1].toObject()["members"].toInt(), 2);
             EXPECT_EQ(objects[2].toObject()["kind"].toString(), "vector");
             EXPECT_EQ(objects[3].toObject()["n"].toInt(), 4);
             EXPECT_EQ(State(run, 2)["counts"].toObject()["Camada 1"].toInt(), 4);
         }},
        {"adding leaves the modified flag, deleting sets it; the texts are the newest state's",
         "add two.fix undo\nselect #1\ndelete\nundo\nundo\nredo\n",
         [](const QJsonObject& run) {
             EXPECT_FALSE(State(run, 0)["modified"].toBool());
             EXPECT_EQ(State(run, 0)["undoText"].toString(), "Desfazer Criar Vector(es)");
             EXPECT_TRUE(State(run, 2)["modified"].toBool());
             EXPECT_EQ(State(run, 2)["undoText"].toString(), "Desfazer Apagar Vectores");
             // The count goes from 2 to 1 on the delete, back to 2 on the first undo, to 0 on the
             // second, which takes back the add, and to 2 on the redo.
             EXPECT_EQ(State(run, 2)["counts"].toObject()["Camada 1"].toInt(), 1);
             EXPECT_EQ(State(run, 3)["counts"].toObject()["Camada 1"].toInt(), 2);
             EXPECT_EQ(State(run, 3)["undoText"].toString(), "Desfazer Criar Vector(es)");
             EXPECT_EQ(State(run, 3)["redoText"].toString(), "Refazer Apagar Vectores");
             EXPECT_EQ(State(run, 4)["counts"].toObject()["Camada 1"].toInt(), 0);
             EXPECT_EQ(State(run, 4)["undoText"].toString(), "Desfazer");
             EXPECT_EQ(State(run, 4)["redoText"].toString(), "Refazer Criar Vector(es)");
             EXPECT_EQ(State(run, 5)["counts"].toObject()["Camada 1"].toInt(), 2);
         }},
        {"a selection across layers is deleted from each and comes back on undo",
         "layer A\nadd two.fix\nlayer B\nadd sq3.fix\nselect #3,#1\ndelete\nundo\n",
         [](const QJsonObject& run) {
             EXPECT_EQ(State(run, 5)["counts"].toObject()["A"].toInt(), 1);
             EXPECT_EQ(State(run, 5)["counts"].toObject()["B"].toInt(), 0);
             EXPECT_EQ(State(run, 6)["counts"].toObject()["A"].toInt(), 2);
             EXPECT_EQ(State(run, 6)["counts"].toObject()["B"].toInt(), 1);
             const QJsonArray a = LayerNamed(run, "A")["objects"].toArray();
             ASSERT_EQ(a.size(), 2);
             // The restored #1 stands behind #2: undo puts a deleted object at the end of the
             // layer, not back in its old place.
             EXPECT_EQ(a[0].toObject()["n"].toInt(), 2);
             EXPECT_EQ(a[1].toObject()["n"].toInt(), 1);
         }},
        {"a preview is replaced, moved, found only on the visible preview layer and goes with its toolpath",
         "toolpath square.tp\npreview T1 sq1.fix 0 6 marker\npreview T1 two.fix 0 6\nfind-preview T1\n"
         "hide Previsão de percursos\nfind-preview T1\nshow Previsão de percursos\nmove-preview T1 Camada 1\n"
         "find-preview T1\ndelete-toolpath T1\n",
         [](const QJsonObject& run) {
             EXPECT_TRUE(State(run, 1)["modified"].toBool());
             EXPECT_EQ(State(run, 1)["undoText"].toString(), "Desfazer Criar Percurso");
             const QJsonArray replaced = State(run, 2)["previews"].toArray();
             // The second preview for T1 took the place of the first, so there is one entry and
             // not two.
             ASSERT_EQ(replaced.size(), 1);
             EXPECT_EQ(replaced[0].toObject()["preview"].toString(), "T1");
             EXPECT_EQ(replaced[0].toObject()["layer"].toString(), "Previsão de percursos");
             EXPECT_TRUE(Step(run, 3)["result"].toBool());
             // The preview still exists here, but its layer is hidden.
             EXPECT_FALSE(Step(run, 5)["result"].toBool());
             EXPECT_EQ(State(run, 7)["previews"].toArray()[0].toObject()["layer"].toString(), "Camada 1");
             // The move put it on Camada 1, and the search covers the preview layer alone.
             EXPECT_FALSE(Step(run, 8)["result"].toBool());
             EXPECT_TRUE(State(run, 9)["previews"].toArray().isEmpty());
             // Deleting the toolpath removes its preview even from the layer it was moved to.
             EXPECT_EQ(State(run, 9)["counts"].toObject()["Camada 1"].toInt(), 0);
         }},
        {"removing a preview answers whether one was there; an empty path group changes nothing",
         "toolpath square.tp\npreview T1 empty.fix 0 6\npreview T1 sq1.fix 2 0\nremove-preview T1\nremove-preview T1\n",
         [](const QJsonObject& run) {
             // empty.fix holds no contours, so no preview is made, and neither the modified flag
             // nor the undo text changes.
             EXPECT_TRUE(State(run, 1)["previews"].toArray().isEmpty());
             EXPECT_FALSE(State(run, 1)["modified"].toBool());
             EXPECT_EQ(State(run, 1)["undoText"].toString(), "Desfazer");
             EXPECT_EQ(State(run, 2)["previews"].toArray().size(), 1);
             EXPECT_TRUE(Step(run, 3)["result"].toBool());
             EXPECT_FALSE(Step(run, 4)["result"].toBool());
             // Removing records no undo state: the newest is still the preview's.
             EXPECT_EQ(State(run, 4)["undoText"].toString(), "Desfazer Criar Percurso");
         }},
        {"the outline of a toolpath is traced, numbered and undone",
         "toolpath square.tp\ntoolpath square.tp\noutline T2\nundo\nredo\n",
         [](const QJsonObject& run) {
             // Loading the same archive twice gives T1 and T2; the outline is made from the
             // second.
             EXPECT_EQ(State(run, 2)["counts"].toObject()["Camada 1"].toInt(), 1);
             EXPECT_EQ(State(run, 2)["undoText"].toString(), "Desfazer Criar Vector(es)");
             EXPECT_EQ(State(run, 3)["counts"].toObject()["Camada 1"].toInt(), 0);
             const QJsonArray objects = LayerNamed(run, "Camada 1")["objects"].toArray();
             ASSERT_EQ(objects.size(), 1);
             EXPECT_EQ(objects[0].toObject()["kind"].toString(), "outline");
             // Toolpaths take no object numbers, so the outline is number 1, and it has that
             // number again after undo and redo.
             EXPECT_EQ(objects[0].toObject()["n"].toInt(), 1);
             EXPECT_EQ(objects[0].toObject()["members"].toInt(), 1);
         }},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Numbering from T1 needs an empty manager, also when an earlier row has failed.
        mcGetToolpathManager().DeleteAllToolpaths();
        try {
            const QJsonObject run = Run(c.script);
            c.check(run);
            // Previews carry no number; every other object does.
            for (const QJsonValue& layer : run["layers"].toArray())
                for (const QJsonValue& obj : layer.toObject()["objects"].toArray())
                    EXPECT_EQ(obj.toObject()["n"].isNull(), obj.toObject()["kind"].toString() == "preview");
        } catch (const KorvaneDocScriptError& e) {
            // A script error fails its own row and lets the remaining ones run.
            ADD_FAILURE() << e.what();
        }
        // A finished run must leave no toolpaths behind in the shared manager.
        EXPECT_EQ(mcGetToolpathManager().GetCount(), 0);
    }
}

TEST_F(DocScriptTest, OptionsMakeTheJob)
{
    KorvaneDocScriptOptions options;
    options.inch = true;
    options.title = QStringLiteral("Letreiro");
    options.width = 24.0;
    options.height = 12.0;
    options.thickness = 0.5;
    const QJsonObject run = Run("add sq1.fix\n", options);
    EXPECT_EQ(run["title"].toString(), "Letreiro");
    // The run leaves the shared material block as the options set it, so it can be read
    // afterwards.
    EXPECT_FALSE(mcGetMaterialBlock().IsInMM());
    EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetWidth(), 24.0);
    EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetBox().GetBox2().MinX(), 0.0);
    // The material's surface lies at Z 0, whatever the thickness of 0.5.
    EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetMaterialSurfaceZ(), 0.0);
}

TEST_F(DocScriptTest, BadLinesNameTheirLine)
{
    // Lines count from 1, and blank and comment lines count too: in the second row the blank line
    // is 2, so the bad select is on 3. Some rows fail on the form of a line, others on something
    // that does not exist at that point, such as T1 after its deletion.
    const std::vector<std::pair<QString, int>> cases = {
        {"add sq1.fix\nfrobnicate\n", 2},
        {"add sq1.fix\n\nselect #2\n", 3},
        {"select 1\n", 1},
        {"add missing.fix\n", 1},
        {"add bad.fix\n", 1},
        {"add sq1.fix sideways\n", 1},
        {"# comment\nhide Nowhere\n", 2},
        {"preview T1 sq1.fix 0 6\n", 1},
        {"toolpath square.tp\npreview T1 sq1.fix zero 6\n", 2},
        {"toolpath square.tp\nmove-preview T1 Camada 1\n", 2},
        {"toolpath sq1.fix\n", 1},
        {"toolpath square.tp\ndelete-toolpath T1\noutline T1\n", 3},
        {"layer\n", 1},
    };
    for (const auto& [script, line] : cases) {
        SCOPED_TRACE(script.toStdString());
        try {
            Run(script);
            // Reached only when the script ran through without an error.
            ADD_FAILURE() << "no error";
        } catch (const KorvaneDocScriptError& e) {
            EXPECT_EQ(e.Line(), line);
        }
        // Some rows load a toolpath before the bad line, so this checks that a run broken off
        // halfway cleans up as well.
        EXPECT_EQ(mcGetToolpathManager().GetCount(), 0);
    }
}

} // namespace
