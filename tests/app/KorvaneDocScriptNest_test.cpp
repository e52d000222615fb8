// The nesting form as the doc-script drives it: copies on the material, groups and texts split into parts,
// the repeat that replaces the previous result, the outline sheet, several sheets, and the refusals.

#include "app/KorvaneDocScript.h"
#include "tests/app/KorvaneDocTestSupport.h"
#include "util/utProfile.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

class DocScriptNestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        WriteText(dir.filePath("rect.fix"), QStringLiteral("contour closed\n p 0 0 0\n l 40 0 0\n l 40 30 0\n"
                                                           " l 0 30 0\nend\n"));
        WriteText(dir.filePath("two.fix"), SquareFixture(300, 300, 20) + SquareFixture(400, 300, 30));
        WriteText(dir.filePath("board.fix"), SquareFixture(500, 500, 100));
    }

    QJsonObject Run(const QString& script, double width = 200, double height = 100)
    {
        KorvaneDocScriptOptions options;
        options.width = width;
        options.height = height;
        options.thickness = 10;
        return KorvaneRunDocScript(script, dir.path(), options);
    }

    QTemporaryDir dir;
};

QJsonObject StepOf(const QJsonObject& run, int index)
{
    return run["steps"].toArray()[index].toObject();
}

// The objects of the drawing layer ("Camada 1").
QJsonArray Objects(const QJsonObject& run)
{
    for (const QJsonValue& v : run["layers"].toArray())
        if (v.toObject()["name"].toString() == QLatin1String("Camada 1"))
            return v.toObject()["objects"].toArray();
    return {};
}

bool Disjoint(const QJsonArray& a, const QJsonArray& b)
{
    return a[2].toDouble() <= b[0].toDouble() || b[2].toDouble() <= a[0].toDouble() ||
           a[3].toDouble() <= b[1].toDouble() || b[3].toDouble() <= a[1].toDouble();
}

TEST_F(DocScriptNestTest, CopiesGoOnTheMaterialAndARepeatReplacesTheFirstResult)
{
    const QJsonObject run = Run(QStringLiteral("add rect.fix\nselect #1\nnest copies=4 tool=2 gap=3\nnest\n"));
    const QJsonObject first = StepOf(run, 2);
    EXPECT_EQ(first["state"].toObject()["tool"].toString(), QStringLiteral("vcNestTool"));
    EXPECT_EQ(first["state"].toObject()["undoText"].toString(), QStringLiteral("Desfazer Optimizar"));
    EXPECT_EQ(first["state"].toObject()["counts"].toObject()["Camada 1"].toInt(), 4);
    // The second run undid the first: still four copies, never eight.
    const QJsonArray objects = Objects(run);
    ASSERT_EQ(objects.size(), 4);
    for (int i = 0; i < objects.size(); ++i) {
        const QJsonArray box = objects[i].toObject()["box"].toArray();
        EXPECT_GE(box[0].toDouble(), 3.0 - 1e-9);
        EXPECT_GE(box[1].toDouble(), 3.0 - 1e-9);
        EXPECT_LE(box[2].toDouble(), 197.0 + 1e-9);
        EXPECT_LE(box[3].toDouble(), 97.0 + 1e-9);
        EXPECT_EQ(objects[i].toObject()["sheet"].toInt(), 0);
        for (int j = i + 1; j < objects.size(); ++j) // a 2 mm tool keeps 2 mm between the boxes of rectangles
            EXPECT_TRUE(Disjoint(box, objects[j].toObject()["box"].toArray()));
    }
    EXPECT_EQ(utGetProfileDouble(QStringLiteral("uiNestingForm"), QStringLiteral("ToolDiameter"), 0), 2.0);
    EXPECT_EQ(utGetProfileDouble(QStringLiteral("uiNestingForm"), QStringLiteral("BorderGap"), 0), 3.0);
}

TEST_F(DocScriptNestTest, AGroupOfTwoRectanglesComesBackAsNewContoursAndATextByLetters)
{
    const QJsonObject run = Run(QStringLiteral("add two.fix grouped\nselect #1\nnest tool=0 gap=0\n"));
    const QJsonArray objects = Objects(run);
    ASSERT_EQ(objects.size(), 2);
    for (const QJsonValue& v : objects)
        EXPECT_EQ(v.toObject()["kind"].toString(), QStringLiteral("vector"));

    const QJsonObject text = Run(QStringLiteral("text /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 20 300 300 "
                                                "OBA\nselect #1\nnest\n"));
    const QJsonArray letters = Objects(text);
    EXPECT_GE(letters.size(), 3); // O and A with their holes, B with two
    for (const QJsonValue& v : letters)
        EXPECT_EQ(v.toObject()["kind"].toString(), QStringLiteral("vector"));
}

TEST_F(DocScriptNestTest, TheFirstVectorAsOutlineStaysAndTakesTheCopies)
{
    const QJsonObject run =
        Run(QStringLiteral("add board.fix\nadd rect.fix\nselect #1,#2\nnest copies=3 outline\n"), 1000, 1000);
    const QJsonArray objects = Objects(run);
    ASSERT_EQ(objects.size(), 4);
    EXPECT_EQ(objects[0].toObject()["n"].toInt(), 1); // the outline itself is not nested
    for (int i = 1; i < 4; ++i) {
        const QJsonArray box = objects[i].toObject()["box"].toArray();
        EXPECT_GE(box[0].toDouble(), 500 - 1e-9);
        EXPECT_GE(box[1].toDouble(), 500 - 1e-9);
        EXPECT_LE(box[2].toDouble(), 600 + 1e-9);
        EXPECT_LE(box[3].toDouble(), 600 + 1e-9);
    }
}

TEST_F(DocScriptNestTest, SeveralSheetsAndTheRefusals)
{
    // Three sheets used make four (0 to 3) with sheet 1 active; nesting from another sheet is refused (710);
    // nothing selected (679); a tool diameter that is no number keeps the drawing as it is.
    const QJsonObject run = Run(QStringLiteral("add rect.fix\nselect #1\nnest copies=30 tool=0 gap=0\nnest\n"
                                               "sheet 0\nnest tool=abc\n"));
    const QJsonObject many = StepOf(run, 2)["state"].toObject();
    EXPECT_EQ(many["sheetCount"].toInt(), 4);
    EXPECT_EQ(many["activeSheet"].toInt(), 1);
    EXPECT_EQ(many["counts"].toObject()["Camada 1"].toInt(), 30);
    const QJsonArray refused = StepOf(run, 3)["messages"].toArray();
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].toObject()["text"].toString().contains(QStringLiteral("Folha inválida")));
    // Nesting again asks first whether the sheets' objects may go (711), then refuses the diameter.
    const QJsonArray bad = StepOf(run, 5)["messages"].toArray();
    ASSERT_EQ(bad.size(), 2);
    EXPECT_TRUE(bad[0].toObject()["text"].toString().contains(QStringLiteral("serão perdidos")));
    EXPECT_EQ(StepOf(run, 5)["state"].toObject()["counts"].toObject()["Camada 1"].toInt(), 30);
    int onSheet[4] = {0, 0, 0, 0};
    for (const QJsonValue& v : Objects(run))
        ++onSheet[std::clamp(v.toObject()["sheet"].toInt(), 0, 3)];
    EXPECT_EQ(onSheet[0], 0);
    EXPECT_GT(onSheet[1], 0);
    EXPECT_GT(onSheet[3], 0);

    const QJsonObject none = Run(QStringLiteral("add rect.fix\nnest\n"));
    const QJsonArray nothing = StepOf(none, 1)["messages"].toArray();
    ASSERT_EQ(nothing.size(), 1);
    EXPECT_EQ(nothing[0].toObject()["text"].toString(),
              QStringLiteral("Não estão seleccionados nenhuns vectores adequados "));
}

} // namespace
