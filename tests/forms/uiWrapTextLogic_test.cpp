// The text on a curve form's rules without its window: the spacing slider's factor and advance factor, the
// selection it needs, the too-long test, and the wrap of "kfxtool text-build --wrap" on shipped single-line
// fonts (positions, fill share, refusals that leave the block).

#include "drawing/txtBlock.h"
#include "drawing/txtKorvaneFont.h"
#include "drawing/txtKorvaneFontList.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcSelectionList.h"
#include "forms/uiWrapTextLogic.h"
#include "geometry/vdContour.h"
#include "tests/support/kfxToolRun.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

// Checks the spacing rules as plain arithmetic. The rows fit two straight stretches meeting at
// slider 25: below it each step adds 0.02 to the factor, above it 1/37.5, so 20 gives 0.5 + 20 x
// 0.02 = 0.9 and 70 gives 1 + 45 / 37.5 = 2.2.
TEST(uiWrapTextLogicTest, SpacingSliderGivesFactorAndAdvanceFactorBothWays)
{
    struct Case
    {
        int slider;
        double factor;
        double k;
    };
    // The third column is not continuous. From factor 1 upwards it follows 1 + 0.1 x (factor - 1),
    // so 2.2 gives 1.12, while the two rows below 1 fit 0.9 - 0.1 x factor, so 0.9 gives 0.81.
    // Factor 1.0 itself must give exactly the neutral 1.0, which is why 20 and 25 stand next to
    // each other.
    const Case cases[] = {{0, 0.5, 0.85}, {20, 0.9, 0.81}, {25, 1.0, 1.0}, {100, 3.0, 1.2}, {70, 2.2, 1.12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        const double factor = uiWrapTextLogic::FactorFromSlider(c.slider);
        EXPECT_NEAR(factor, c.factor, 1e-12);
        EXPECT_NEAR(uiWrapTextLogic::AdvanceFactor(factor), c.k, 1e-12);
        // The way back starts from the decimal literal, not from the computed factor, and must hit
        // the slider exactly: a rounding error just under a whole step would lose one to
        // truncation.
        EXPECT_EQ(uiWrapTextLogic::SliderFromFactor(c.factor), c.slider);
    }
    EXPECT_EQ(uiWrapTextLogic::SliderFromFactor(0.2), 0);   // not below the left end
    EXPECT_EQ(uiWrapTextLogic::SliderFromFactor(7.0), 100); // nor past the right
    // Values this large have to be limited while still doubles, because converting a double
    // outside the range of int is undefined in C++.
    EXPECT_EQ(uiWrapTextLogic::SliderFromFactor(1e308), 100);
    EXPECT_EQ(uiWrapTextLogic::SliderFromFactor(-1e308), 0);
    // NaN compares false with both ends, so limiting alone would not catch it; it falls back to
    // 25, the slider place of factor 1.0.
    EXPECT_EQ(uiWrapTextLogic::SliderFromFactor(std::nan("")), 25);
    EXPECT_EQ(uiWrapTextLogic::SliderFromFactor(1.3), 36); // 25 + 0.3 x 37.5 truncated

    uiWrapTextLogic settings;
    EXPECT_TRUE(settings.IsValid());
    settings.distance = std::nan("");
    EXPECT_FALSE(settings.IsValid());
    // Validity asks for a number, not for a sensible size: 1e308 passes here, although the dialog
    // refuses the same distance with a message.
    settings.distance = 1e308;
    EXPECT_TRUE(settings.IsValid());
    // The distance left from the step above is valid, so the position alone causes this refusal.
    // Positions are not a plain range: the tool tests use 2 and 4, and 3 between them is refused.
    settings.position = 3;
    EXPECT_FALSE(settings.IsValid());
}

// Builds texts and curves directly in memory, without a document or layer. The tests own them
// through unique_ptr, and the selection lists get raw pointers, so the objects have to outlive
// those lists.
class uiWrapTextSelectionTest : public ::testing::Test
{
protected:
    // Block() takes its font from this list by name, so the folder is scanned first; a fatal
    // failure here makes gtest skip the test body.
    void SetUp() override
    {
        ASSERT_TRUE(txtKorvaneFontList::Instance().ScanFolder(QStringLiteral(KFX_BINARY_DIR "/install/Fonts"), false));
    }
    // The font object lives until this function returns, while the block goes on being measured
    // and wrapped afterwards.
    std::unique_ptr<txtBlock> Block(const QString& text)
    {
        std::unique_ptr<txtKorvaneFont> font(
            txtKorvaneFontList::Instance().CreateFont(QStringLiteral("Hershey Sans"), 5.0));
        EXPECT_TRUE(font && !font->IsInvalid());
        return std::make_unique<txtBlock>(text, font.get(), 0.0, 0.0, geVector2(1.0, 0.0), false);
    }
    // The curve runs along the x axis from the origin, so its length is simply the x of its end.
    static std::unique_ptr<vcCadContour> Line(double length)
    {
        auto* c = new vdContour(-1, 0.001);
        c->AppendPoint(0.0, 0.0);
        c->LineTo(length, 0.0);
        return std::make_unique<vcCadContour>(c);
    }
};

// Follows the order of the form: find the text and the curve, test the length, then wrap. The wrap
// changes the text in place, so it has to come after the checks that need its natural length.
TEST_F(uiWrapTextSelectionTest, NeedsOneOneLineTextAndOneCurveAndRefusesTooLongTexts)
{
    auto text = Block(QStringLiteral("Kerfix")), two = Block(QStringLiteral("Ker\nfix"));
    auto curve = Line(100.0), other = Line(50.0);
    struct Case
    {
        std::vector<vcCadObject*> objects;
        bool ok;
    };
    // The first two rows show that the order of selection does not matter. The two-line text
    // serves neither as the text (third row) nor as the curve (fourth), and the last row shows
    // that a surplus curve refuses the selection instead of being ignored.
    const Case cases[] = {{{text.get(), curve.get()}, true},
                          {{curve.get(), text.get()}, true},
                          {{two.get(), curve.get()}, false},
                          {{text.get(), two.get()}, false},
                          {{curve.get(), other.get()}, false},
                          {{text.get()}, false},
                          {{text.get(), curve.get(), other.get()}, false}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        vcSelectionList selection;
        for (vcCadObject* object : cases[i].objects)
            selection.Add(object, true, true);
        txtBlock* foundText = nullptr;
        vcCadContour* foundCurve = nullptr;
        EXPECT_EQ(uiWrapTextLogic::GetTextAndCurve(selection, &foundText, &foundCurve), cases[i].ok);
        // The found pointers are checked on success alone; after a refusal the test expects
        // nothing of them.
        if (cases[i].ok) {
            EXPECT_EQ(foundText, text.get());
            EXPECT_EQ(foundCurve, curve.get());
        }
        // The next case puts the same objects into a new list, so each round empties its own
        // before it is destroyed.
        selection.Clear();
    }
    uiWrapTextLogic settings;
    // The length is taken from the text itself, which keeps the test independent of the font's
    // letter widths: half the line length is too short whatever they are.
    auto shortCurve = Line(0.5 * text->GetMaxLineLength());
    EXPECT_TRUE(settings.IsTooLong(*text, *shortCurve));
    EXPECT_FALSE(settings.IsTooLong(*text, *curve));
    settings.keepSize = false; // scaling to fill: any length does
    EXPECT_FALSE(settings.IsTooLong(*text, *shortCurve));
    settings.sizePercent = 50;
    ASSERT_TRUE(settings.ApplyToBlock(*text, *shortCurve));
    // The text should take up the chosen share of the curve after a 1.01 allowance. For a text 20
    // long the curve is 10, the target 10 x 0.5 / 1.01 = 4.95 and the tolerance 0.2.
    EXPECT_NEAR(text->GetMaxLineLength(), 0.5 * shortCurve->GetLength() / 1.01, 0.02 * shortCurve->GetLength());
    // The curve is long enough here, so the second line is what is refused; the wrap checks this
    // itself even when GetTextAndCurve was not asked first.
    EXPECT_FALSE(settings.ApplyToBlock(*two, *curve));
}

// Runs the tool on small input files in a temporary folder, which QTemporaryDir removes together
// with the fixture.
class uiWrapTextToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Write(QStringLiteral("one.txt"), "Kerfix");
        Write(QStringLiteral("two.txt"), "Ker\nfix");
        // The curve lies on y = 0 from x = 0 to 100, so a box's x values read as positions along
        // it and its y values as heights above it.
        Write(QStringLiteral("line.fix"), "contour open\n  p 0 0 0\n  l 100 0 0\nend\n");
    }
    // The file is closed when f goes out of scope, so the bytes are written out before the tool
    // opens it.
    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    kfxToolRun Run(const QString& text, const QStringList& more)
    {
        return kfxRunTool(QStringList{QStringLiteral("text-build"), QStringLiteral("--yfont"),
                                      QStringLiteral("Hershey Sans"), QStringLiteral("--fonts"),
                                      QStringLiteral(KFX_BINARY_DIR "/install/Fonts"), QStringLiteral("--text-file"),
                                      dir.filePath(text), QStringLiteral("--height"), QStringLiteral("5")} +
                          more);
    }
    // A failed run is recorded but does not stop the test; output that is not JSON then gives an
    // empty object.
    QJsonObject Json(const QString& text, const QStringList& more)
    {
        const kfxToolRun run = Run(text, more);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        return QJsonDocument::fromJson(run.out).object();
    }
    // Order used by the tests: lowest x, lowest y, highest x, highest y.
    static QJsonArray Box(const QJsonObject& out) { return out.value(QStringLiteral("box")).toArray(); }
    QTemporaryDir dir;
};

// No position is given for the first run, so it also fixes the default as above the curve. The
// later runs each change one option against it.
TEST_F(uiWrapTextToolTest, WrapsAboveOnAndBelowTheCurveWithTheSliderSpacing)
{
    const QString curve = dir.filePath(QStringLiteral("line.fix"));
    const QJsonObject above = Json(QStringLiteral("one.txt"), {QStringLiteral("--wrap"), curve,
                                                               QStringLiteral("--distance"), QStringLiteral("2")});
    const QJsonObject wrap = above.value(QStringLiteral("wrap")).toObject();
    EXPECT_TRUE(wrap.value(QStringLiteral("ok")).toBool());
    EXPECT_DOUBLE_EQ(wrap.value(QStringLiteral("factor")).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(wrap.value(QStringLiteral("k")).toDouble(), 1.0);
    EXPECT_GT(Box(above)[1].toDouble(), 1.9); // the ink starts the distance above the curve
    const QJsonObject below = Json(QStringLiteral("one.txt"), {QStringLiteral("--wrap"), curve,
                                                               QStringLiteral("--position"), QStringLiteral("4")});
    EXPECT_LT(Box(below)[3].toDouble(), 1e-6);
    // On the curve, the ink has to reach both sides of y = 0.
    const QJsonObject on = Json(QStringLiteral("one.txt"),
                                {QStringLiteral("--wrap"), curve, QStringLiteral("--position"), QStringLiteral("2")});
    EXPECT_LT(Box(on)[1].toDouble(), 0.0);
    EXPECT_GT(Box(on)[3].toDouble(), 0.0);
    // Centred by default (2), left with 0.
    const double centre = 0.5 * (Box(above)[0].toDouble() + Box(above)[2].toDouble());
    EXPECT_NEAR(centre, 50.0, 1.0);
    const QJsonObject left = Json(QStringLiteral("one.txt"), {QStringLiteral("--wrap"), curve,
                                                              QStringLiteral("--curve-justify"), QStringLiteral("0")});
    EXPECT_LT(Box(left)[0].toDouble(), 1.0);

    const QJsonObject tight = Json(QStringLiteral("one.txt"),
                                   {QStringLiteral("--wrap"), curve, QStringLiteral("--slider"), QStringLiteral("0")});
    EXPECT_DOUBLE_EQ(tight.value(QStringLiteral("wrap")).toObject().value(QStringLiteral("factor")).toDouble(), 0.5);
    // 0.85 has no exact binary form, hence the tolerance, while 0.5 above can be compared
    // directly.
    EXPECT_NEAR(tight.value(QStringLiteral("wrap")).toObject().value(QStringLiteral("k")).toDouble(), 0.85, 1e-12);
    const double wide = Box(above)[2].toDouble() - Box(above)[0].toDouble();
    EXPECT_LT(Box(tight)[2].toDouble() - Box(tight)[0].toDouble(), wide);

    // Half of the 100 long curve. With the 1.01 allowance of the selection test this comes to
    // about 49.5, and the ink box differs a little from the line length, so 3 is allowed.
    const QJsonObject half = Json(QStringLiteral("one.txt"),
                                  {QStringLiteral("--wrap"), curve, QStringLiteral("--fill"), QStringLiteral("0.5")});
    EXPECT_NEAR(Box(half)[2].toDouble() - Box(half)[0].toDouble(), 50.0, 3.0);
}

// Separates two outcomes: a text that cannot be wrapped is a normal result with status 0 and "ok"
// false, while a bad argument ends with status 2.
TEST_F(uiWrapTextToolTest, RefusalLeavesTheBlockAndBadValuesAreUsageErrors)
{
    const QString curve = dir.filePath(QStringLiteral("line.fix"));
    QJsonObject plain = Json(QStringLiteral("two.txt"), {});
    // Json() expects status 0 here too. The factor is still reported for the refused wrap: slider
    // 100 gives 3.0.
    QJsonObject refused = Json(QStringLiteral("two.txt"),
                               {QStringLiteral("--wrap"), curve, QStringLiteral("--slider"), QStringLiteral("100")});
    EXPECT_FALSE(refused.value(QStringLiteral("wrap")).toObject().value(QStringLiteral("ok")).toBool());
    EXPECT_DOUBLE_EQ(refused.value(QStringLiteral("wrap")).toObject().value(QStringLiteral("factor")).toDouble(), 3.0);
    // Without the wrap report the rest must equal the plain run, which shows that the refused
    // block kept its geometry and its spacing.
    refused.remove(QStringLiteral("wrap"));
    EXPECT_EQ(refused, plain);

    // Each row has a single mistake. Fill 0 is outside its range, and the last row fails because a
    // distance is given without a curve to wrap on.
    const QStringList bad[] = {
        {QStringLiteral("--wrap"), curve, QStringLiteral("--position"), QStringLiteral("3")},
        {QStringLiteral("--wrap"), curve, QStringLiteral("--slider"), QStringLiteral("101")},
        {QStringLiteral("--wrap"), curve, QStringLiteral("--fill"), QStringLiteral("0")},
        {QStringLiteral("--wrap"), curve, QStringLiteral("--fill"), QStringLiteral("nan")},
        {QStringLiteral("--wrap"), curve, QStringLiteral("--distance"), QStringLiteral("nan")},
        {QStringLiteral("--wrap"), curve, QStringLiteral("--curve-justify"), QStringLiteral("5")},
        {QStringLiteral("--distance"), QStringLiteral("2")}};
    for (const QStringList& args : bad) {
        SCOPED_TRACE(args.join(' ').toStdString());
        EXPECT_EQ(Run(QStringLiteral("one.txt"), args).status, 2);
    }
    EXPECT_EQ(
        Run(QStringLiteral("one.txt"), {QStringLiteral("--wrap"), dir.filePath(QStringLiteral("none.fix"))}).status, 2);
}

} // namespace
