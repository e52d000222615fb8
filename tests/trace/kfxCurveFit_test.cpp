// The curve fitting form through kfxtool doc-script: what "Unir Curvas" adds, replaces and refuses, checked
// against kfxtool fit of the same contours.

#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Two arcs between (10, 0) and (-10, 0) make a circle of radius 10 about the origin; the distance
// check in the first test depends on that centre and radius.
const char* const kCircle = "contour closed tol=0.001\n  p 10 0 0\n  a -10 0 0 1\n  a 10 0 0 1\nend\n";
const char* const kSquare =
    "contour closed tol=0.001\n  p 30 0 0\n  l 40 0 0\n  l 40 10 0\n  l 30 10 0\n  l 30 0 0\nend\n";

// Each test gets its own temporary directory holding the contour files and the script, and the
// scripts name the files without a path. Run returns the tool's JSON, which Step, Count and
// Objects then pick apart.
class CurveFitScript : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Write("circle.fix", kCircle);
        Write("square.fix", kSquare);
        Write("twice.fix", QByteArray(kSquare) + kSquare);
    }
    // An ASSERT needs a function returning void, and here it leaves just Write. The file is closed
    // when f goes out of scope, so the text is written before the tool starts.
    void Write(const char* name, const QByteArray& text)
    {
        QFile f(m_dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // EXPECT is used because the function returns a value. Output that is not JSON gives an empty
    // object, from which later lookups read 0, false or empty text.
    QJsonObject Run(const QByteArray& script)
    {
        Write("script.txt", script);
        const kfxToolRun r = kfxRunTool({QStringLiteral("doc-script"), m_dir.filePath(QStringLiteral("script.txt"))});
        EXPECT_EQ(r.status, 0) << r.err.constData();
        return QJsonDocument::fromJson(r.out).object();
    }
    // Steps are counted from 0, one for each script line: after "add" and "select", the first
    // "curve-fit" is step 2.
    static QJsonObject Step(const QJsonObject& run, int i) { return run["steps"].toArray()[i].toObject(); }
    // Gives the number of objects on the layer "Camada 1" after step i; a missing key at any level
    // reads as 0.
    static int Count(const QJsonObject& run, int i)
    {
        return Step(run, i)["state"].toObject()["counts"].toObject()["Camada 1"].toInt();
    }
    // Reads the objects as they are at the end of the whole script, so anything undone there no
    // longer appears.
    static QJsonArray Objects(const QJsonObject& run)
    {
        for (const QJsonValue& l : run["layers"].toArray())
            if (l.toObject()["name"].toString() == QLatin1String("Camada 1"))
                return l.toObject()["objects"].toArray();
        return {};
    }
    QTemporaryDir m_dir;
};

TEST_F(CurveFitScript, LinesWithinTheToleranceAreAddedAsKfxtoolFitGivesThemAndOneUndoRemovesThem)
{
    const QJsonObject run = Run("add circle.fix\nselect #1\ncurve-fit mode=2 tol=0.1\nundo\n");
    EXPECT_EQ(Count(run, 2), 2);
    EXPECT_TRUE(Step(run, 2)["state"].toObject()["undoText"].toString().endsWith(
        QStringLiteral("Ajustar Curvas a Vectores")));
    EXPECT_EQ(Count(run, 3), 1);
    const QJsonObject result = Step(run, 2)["result"].toObject();
    EXPECT_EQ(result["mode"].toInt(), 2);
    EXPECT_EQ(result["tolerance"].toDouble(), 0.1);
    EXPECT_TRUE(result["preserveCorners"].toBool());

    // the same fit again, kept, to read the added vector
    const QJsonObject kept = Run("add circle.fix\nselect #1\ncurve-fit mode=2 tol=0.1\n");
    const QJsonArray objects = Objects(kept);
    ASSERT_EQ(objects.size(), 2);
    const auto added = vdContourFixture::Read(objects[1].toObject()["contour"].toString().toStdString());
    ASSERT_EQ(added.size(), 1u);
    std::vector<gePoint2> points;
    const int n = added[0]->GetPolygonPoints(points, 0.001);
    // Without a fair number of points the loop below could pass with little or nothing checked.
    ASSERT_GT(n, 8);
    // Each vertex may be off the circle by the tolerance of 0.1, with 1e-6 added for rounding in
    // the text form.
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(std::hypot(points[size_t(i)].x, points[size_t(i)].y), 10.0, 0.1 + 1e-6);
    for (POSITION pos = added[0]->GetHeadPosition(); pos;)
        EXPECT_TRUE(vdContour::GetNext(pos)->IsLineType());

    // The script gave no corner option and reported corners as preserved; the command line has to
    // spell out the matching angle of 60 to get the same fit.
    const kfxToolRun fit =
        kfxRunTool({QStringLiteral("fit"), m_dir.filePath(QStringLiteral("circle.fix")), QStringLiteral("--tol"),
                    QStringLiteral("0.1"), QStringLiteral("--kind"), QStringLiteral("lines"),
                    QStringLiteral("--corner-angle"), QStringLiteral("60")});
    ASSERT_EQ(fit.status, 0) << fit.err.constData();
    const auto expected = vdContourFixture::Read(fit.out.toStdString());
    ASSERT_EQ(expected.size(), 1u);
    // Both contours have been read and are written again by the same function, so the comparison
    // is between values in one format and not between two programs' layouts.
    EXPECT_EQ(vdContourFixture::Write(std::vector<const vdContour*>{expected[0].get()}),
              vdContourFixture::Write(std::vector<const vdContour*>{added[0].get()}));
}

TEST_F(CurveFitScript, ReplacingDeletesTheSelectionAndOneUndoBringsItBack)
{
    const QJsonObject run = Run("add circle.fix\nselect #1\ncurve-fit mode=0 tol=0.01 corners=off replace\nundo\n");
    // One circle goes and one fitted vector comes, so the count stays 1 after the fit and after
    // the undo. The count alone cannot show that the undo worked, which is why the object itself
    // is checked at the end.
    EXPECT_EQ(Count(run, 2), 1);
    const QJsonArray after = Step(run, 2)["state"].toObject()["selection"].toArray();
    EXPECT_TRUE(after.isEmpty());
    EXPECT_EQ(Count(run, 3), 1);
    EXPECT_FALSE(Step(run, 2)["result"].toObject()["angleEnabled"].toBool());
    // the object left after the undo is the original circle
    EXPECT_EQ(Objects(run)[0].toObject()["n"].toInt(), 1);
}

TEST_F(CurveFitScript, BadTolerancesNothingSelectedAndDuplicatesAreAnswered)
{
    // -0.2 is used as 0.2; 0 and "abc" change nothing and say nothing
    const QJsonObject run = Run("add square.fix\nselect #1\ncurve-fit mode=1 tol=-0.2\ncurve-fit mode=1 tol=0\n"
                                "curve-fit mode=1 tol=abc\nclear\ncurve-fit mode=1 tol=0.2\n");
    // Step 2 is the fit with -0.2, steps 3 and 4 are the two refused tolerances, step 5 clears the
    // selection and step 6 fits with nothing selected.
    EXPECT_EQ(Step(run, 2)["result"].toObject()["tolerance"].toDouble(), 0.2);
    EXPECT_EQ(Count(run, 2), 2);
    // The count stays at the square and its one fit, so the refused call added nothing.
    EXPECT_EQ(Count(run, 3), 2);
    EXPECT_TRUE(Step(run, 3)["messages"].toArray().isEmpty());
    EXPECT_EQ(Count(run, 4), 2);
    EXPECT_TRUE(Step(run, 4)["messages"].toArray().isEmpty());
    const QJsonArray none = Step(run, 6)["messages"].toArray();
    ASSERT_EQ(none.size(), 1);
    EXPECT_TRUE(none[0].toObject()["text"].toString().contains(QStringLiteral("Nenhuns vectores seleccionados")));

    // The file holds the same square twice. Of the two selected vectors one is dropped as a
    // duplicate and one remains to be fitted, so the layer ends with 2 + 1 = 3 objects: the
    // duplicate is left out of the fit but not deleted.
    const QJsonObject twice = Run("add twice.fix\nselect #1,#2\ncurve-fit mode=2 tol=0.1\n");
    const QJsonArray messages = Step(twice, 2)["messages"].toArray();
    ASSERT_EQ(messages.size(), 1);
    const QString text = messages[0].toObject()["text"].toString();
    EXPECT_TRUE(text.contains(QStringLiteral("0 vectores abertos"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1 vectores duplicados"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1 vectores restantes"))) << text.toStdString();
    EXPECT_EQ(messages[0].toObject()["flags"].toInt(), 0x80);
    EXPECT_EQ(Count(twice, 2), 3);
}

} // namespace
