// The bitmap vectorisation form through kfxtool doc-script ("bitmap", "vectorise"), and the picture of
// kfxtool job-new --bitmap.

#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test gets its own temporary directory with pic.png and square.fix in it. A test writes a
// script beside them, runs doc-script on it through Run, and reads the JSON the tool prints: Step
// and Count look at one script step, Vectors at the layers the run lists as a whole.
class VectoriseScript : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 20 x 10 pixels: a red, a green and a blue block side by side (one bar of 12 x 4), and a black 3 x 3
        // square, on white
        QImage image(20, 10, QImage::Format_Indexed8);
        image.setColorCount(5);
        const QRgb colours[5] = {qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(0, 0, 0)};
        for (int i = 0; i < 5; ++i)
            image.setColor(i, colours[i]);
        image.fill(0);
        // In an indexed image setPixel takes a colour table entry, not a colour. (x - 2) / 4 steps
        // every four columns: x = 2..5 gives 1 (red), 6..9 gives 2 (green) and 10..13 gives 3
        // (blue).
        for (int y = 2; y < 6; ++y)
            for (int x = 2; x < 14; ++x)
                image.setPixel(x, y, uint(1 + (x - 2) / 4));
        // Entry 4, black. The white columns 14 and 15 keep the square apart from the bar, so it
        // traces as an object of its own.
        for (int y = 6; y < 9; ++y)
            for (int x = 16; x < 19; ++x)
                image.setPixel(x, y, 4);
        ASSERT_TRUE(image.save(m_dir.filePath(QStringLiteral("pic.png")), "PNG"));
        // A 10 x 10 square starting at x = 100, clear of the picture that the scripts place at
        // 0..40. Its last line returns to the first point.
        Write("square.fix", "contour closed tol=0.001\n  p 100 0 0\n  l 110 0 0\n  l 110 10 0\n  l 100 10 0\n"
                            "  l 100 0 0\nend\n");
    }
    void Write(const char* name, const QByteArray& text)
    {
        QFile f(m_dir.filePath(QString::fromLatin1(name)));
        // A failed ASSERT leaves only this helper; the caller goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Gives the raw result, for tests that expect a failing status. WriteOnly truncates
    // script.txt, so a second run in one test doesn't see the first script.
    kfxToolRun RunRaw(const QByteArray& script)
    {
        Write("script.txt", script);
        return kfxRunTool({QStringLiteral("doc-script"), m_dir.filePath(QStringLiteral("script.txt"))});
    }
    QJsonObject Run(const QByteArray& script)
    {
        const kfxToolRun r = RunRaw(script);
        // ASSERT can't be used in a function that returns a value. After a failure the object may
        // be empty, and the lookups then give zeros and empty texts.
        EXPECT_EQ(r.status, 0) << r.err.constData();
        return QJsonDocument::fromJson(r.out).object();
    }
    // Steps are numbered from 0 in script order. After the two lines of kOpen the first vectorise
    // is therefore step 2.
    static QJsonObject Step(const QJsonObject& run, int i) { return run["steps"].toArray()[i].toObject(); }
    static int Count(const QJsonObject& run, int i)
    {
        // A missing layer or key also reads as 0.
        return Step(run, i)["state"].toObject()["counts"].toObject()["Camada 1"].toInt();
    }
    static QJsonArray Vectors(const QJsonObject& run)
    {
        for (const QJsonValue& l : run["layers"].toArray())
            if (l.toObject()["name"].toString() == QLatin1String("Camada 1"))
                return l.toObject()["objects"].toArray();
        return {};
    }
    // The index of the colour nearest to (r, g, b) among the distinct colours a vectorise step showed.
    static int IndexOf(const QJsonObject& step, int r, int g, int b)
    {
        const QJsonArray colours = step["result"].toObject()["colours"].toArray();
        int best = -1;
        // The limit is 4800 in squared distance, so a colour that is 40 off in all three channels
        // is already refused. With nothing near enough the result stays -1, which callers must
        // check before using it as a tick number.
        int bestDistance = 3 * 40 * 40; // nothing farther counts
        for (int i = 0; i < colours.size(); ++i) {
            const QJsonArray c = colours[i].toArray();
            const int d = (c[0].toInt() - r) * (c[0].toInt() - r) + (c[1].toInt() - g) * (c[1].toInt() - g) +
                          (c[2].toInt() - b) * (c[2].toInt() - b);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return best;
    }
    QTemporaryDir m_dir;
};

// Steps 0 and 1 of the scripts that start with it: place the picture and select it.
const QByteArray kOpen = "bitmap pic.png 0 0 40 20\nselect #1\n";

TEST_F(VectoriseScript, NoColourTickedShowsMessage418AndTheTickedColoursTraceAsOneRegionOverTheImage)
{
    const QJsonObject first = Run(kOpen + "vectorise colours=5 tick=\n");
    const QJsonObject step = Step(first, 2);
    EXPECT_EQ(step["result"].toObject()["colours"].toArray().size(), 5);
    const QJsonArray messages = step["messages"].toArray();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].toObject()["text"].toString(), QStringLiteral("Nenhumas cores seleccionadas ..."));
    EXPECT_EQ(Count(first, 2), 0);
    EXPECT_EQ(step["state"].toObject()["tool"].toString(), QStringLiteral("vcBitmapSelectTool"));
    // the default corner limit shows as 82 %
    EXPECT_EQ(step["result"].toObject()["cornerSlider"].toInt(), 82);
    EXPECT_EQ(step["result"].toObject()["cornerText"].toString(), QStringLiteral("82%"));

    const int red = IndexOf(step, 255, 0, 0), green = IndexOf(step, 0, 255, 0), blue = IndexOf(step, 0, 0, 255);
    ASSERT_GE(red, 0);
    ASSERT_GE(green, 0);
    ASSERT_GE(blue, 0);
    // The tick numbers are places in the colour list of the first run, so this run has to ask for
    // the same colours=5 to get the same list.
    const QJsonObject linked =
        Run(kOpen + QStringLiteral("vectorise colours=5 tick=%1,%2,%3\n").arg(red).arg(green).arg(blue).toUtf8());
    // The three ticked blocks touch and join into one object. Black isn't ticked, so the square
    // adds nothing.
    EXPECT_EQ(Count(linked, 2), 1);
    EXPECT_TRUE(Step(linked, 2)["state"].toObject()["undoText"].toString().endsWith(QStringLiteral("Vectorizar Imagem")));
    const QJsonArray vectors = Vectors(linked);
    ASSERT_EQ(vectors.size(), 1);
    // the bar of 12 x 4 pixels at (2, 4) from the picture's bottom-left, two units a pixel
    const QJsonArray box = vectors[0].toObject()["box"].toArray();
    ASSERT_EQ(box.size(), 4);
    // The order is left, bottom, right, top. Right is (2 + 12) * 2 = 28 and top is (4 + 4) * 2 =
    // 16; 0.3 units is 0.15 of a pixel.
    EXPECT_NEAR(box[0].toDouble(), 4.0, 0.3);
    EXPECT_NEAR(box[1].toDouble(), 8.0, 0.3);
    EXPECT_NEAR(box[2].toDouble(), 28.0, 0.3);
    EXPECT_NEAR(box[3].toDouble(), 16.0, 0.3);
    const auto contour = vdContourFixture::Read(vectors[0].toObject()["contour"].toString().toStdString());
    ASSERT_EQ(contour.size(), 1u);
    // the curve stages round the bar's corners a little
    EXPECT_NEAR(std::fabs(contour[0]->GetSignedArea()), 24.0 * 8.0, 0.1 * 24.0 * 8.0);
}

TEST_F(VectoriseScript, AThresholdTracesTheDarkEntriesAndTheCornerSliderMapsBack)
{
    // green (brightness 149) and white are background at 0.5; red (74), blue (17) and black (0) are traced
    // the slider moved away from the 82 % that 1.0 shows and back again
    const QJsonObject run = Run(kOpen + "vectorise threshold=0.5 corner-slider=60\nvectorise corner-slider=82 keep\n");
    EXPECT_TRUE(Step(run, 2)["messages"].toArray().isEmpty());
    // Red block, blue block and black square. The green block between red and blue is background
    // here, which keeps those two apart.
    EXPECT_EQ(Count(run, 2), 3);
    const double limit = Step(run, 3)["result"].toObject()["cornerLimit"].toDouble();
    EXPECT_LT(limit, 1.0);
    // The slider runs in a straight line from 5.0 at 0 to 0.1 at 100, or 0.049 a step: 5.0 - 82 *
    // 0.049 = 0.982. The default 1.0 lies at 81.6, which shows as 82, so going back to 82 doesn't
    // give exactly 1.0.
    EXPECT_NEAR(limit, 0.982, 1e-9);
    const QJsonObject ends = Run(kOpen + "vectorise threshold=0.5 corner-slider=0\nvectorise corner-slider=100\n");
    EXPECT_EQ(Step(ends, 2)["result"].toObject()["cornerLimit"].toDouble(), 5.0);
    EXPECT_NEAR(Step(ends, 3)["result"].toObject()["cornerLimit"].toDouble(), 0.1, 1e-12);
}

TEST_F(VectoriseScript, ASecondRunReplacesTheFirstOnlyWhileItsUndoStateIsTheNewest)
{
    // Each trace at 0.5 makes three objects, so the count tells what happened: 3 means replaced, 6
    // means added.
    const QJsonObject replaced = Run(kOpen + "vectorise threshold=0.5\nvectorise replace\n");
    EXPECT_EQ(Count(replaced, 2), 3);
    EXPECT_TRUE(Step(replaced, 3)["result"].toObject()["replaceEnabled"].toBool());
    EXPECT_EQ(Count(replaced, 3), 3);
    // another undoable action in between: the new result is added and the old one stays, the square too
    const QJsonObject kept = Run(kOpen + "vectorise threshold=0.5\nadd square.fix undo\nvectorise replace\n");
    EXPECT_EQ(Count(kept, 3), 4);
    // 3 old objects, the square and 3 new ones.
    EXPECT_EQ(Count(kept, 4), 7);
    // with keep the result is added
    const QJsonObject added = Run(kOpen + "vectorise threshold=0.5\nvectorise keep\n");
    EXPECT_EQ(Count(added, 3), 6);
}

TEST_F(VectoriseScript, NothingSelectedOrBadWordsDoNothing)
{
    // Without the select line vectorise is step 1. Run still expects status 0: a missing selection
    // is reported in the result and isn't a script error.
    const QJsonObject none = Run("bitmap pic.png 0 0 40 20\nvectorise threshold=0.5\n");
    EXPECT_TRUE(Step(none, 1)["result"].toObject()["noImage"].toBool());
    EXPECT_FALSE(Step(none, 1)["result"].toObject()["vectorizar"].toBool());
    EXPECT_EQ(Count(none, 1), 0);
    // Each line runs in a script of its own, so one refusal can't hide another. tick=7 is a valid
    // number but lies outside a list of three colours.
    for (const char* bad : {"vectorise colours=17\n", "vectorise threshold=abc\n", "vectorise colours=3 tick=7\n",
                            "vectorise min-size=0\n", "vectorise colour=3\n"})
        EXPECT_EQ(RunRaw(kOpen + bad).status, 2) << bad;
    EXPECT_EQ(RunRaw("bitmap missing.png 0 0 1 1\n").status, 2);
    EXPECT_EQ(RunRaw("bitmap pic.png 0 0 0 1\n").status, 2);
}

TEST_F(VectoriseScript, JobNewPlacesThePictureOnTheBitmapLayer)
{
    const QString out = m_dir.filePath(QStringLiteral("job.krf"));
    const kfxToolRun r = kfxRunTool({QStringLiteral("job-new"), out, QStringLiteral("--bitmap"),
                                     m_dir.filePath(QStringLiteral("pic.png")) + QStringLiteral(",0,0,40,20")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    int pictures = 0;
    // Here "objects" is a number, while doc-script gives a list under that name. The sum runs over
    // all layers, so a picture placed twice would show.
    for (const QJsonValue& l : QJsonDocument::fromJson(r.out).object()["layers"].toArray())
        pictures += l.toObject()["objects"].toInt();
    EXPECT_EQ(pictures, 1);
    const kfxToolRun bad = kfxRunTool({QStringLiteral("job-new"), out, QStringLiteral("--bitmap"),
                                       m_dir.filePath(QStringLiteral("pic.png")) + QStringLiteral(",0,0,x,20")});
    EXPECT_EQ(bad.status, 2);
}

} // namespace
