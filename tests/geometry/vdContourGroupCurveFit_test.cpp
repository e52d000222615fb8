// Curve fitting of contour groups: per contour with and without corner splitting, the whole-group run, the
// fallback copies, the builder of the fitted contours, and kfxtool fit.

#include "engines/powerapx/src/ApxFrontEnd.h"
#include "geometry/vdArcFittedContourGroupBuilder.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "tests/support/kfxToolRun.h"
#include "platform/voronoi/vkDiagram.h"
#include "util/utMessageSink.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Writes n points anticlockwise from (cx + r, cy) without repeating the first, so the reader adds
// the closing line. With n = 400 that is one start point, 399 lines and the closing one: 400
// spans, or 401 points when the end is counted again.
std::string CircleText(double cx, double cy, double r, int n, const char* tol = "0.001")
{
    std::ostringstream s;
    s.precision(12);
    s << "contour closed tol=" << tol << "\n";
    for (int i = 0; i < n; ++i)
        s << (i ? "  l " : "  p ") << cx + r * std::cos(2 * kPi * i / n) << " " << cy + r * std::sin(2 * kPi * i / n)
          << " 0\n";
    s << "end\n";
    return s.str();
}

// Writes n + 1 points for n spans, with x running from 0 to 20 and y staying between 28 and 32.
// The contour is open, so no closing line is added to the count.
std::string SineText(int n)
{
    std::ostringstream s;
    s.precision(12);
    s << "contour open tol=0.001\n";
    for (int i = 0; i <= n; ++i)
        s << (i ? "  l " : "  p ") << 20.0 * i / n << " " << 30 + 2 * std::sin(20.0 * i / n) << " 0\n";
    s << "end\n";
    return s.str();
}

// Each contour is released from the reader's smart pointer and appended in text order, so GetHead
// gives the first contour of the text and GetTail the last.
std::unique_ptr<vdContourGroup> Group(const std::string& text)
{
    auto g = std::make_unique<vdContourGroup>(true);
    for (auto& c : vdContourFixture::Read(text))
        g->AddTail(c.release());
    return g;
}

// Takes the test as a member function pointer, so one loop serves lines, arcs and beziers. GetNext
// returns the current span and moves the position on; a null position ends the loop.
int CountSpans(const vdContour& c, bool (vdSpan::*is)() const)
{
    int n = 0;
    for (POSITION p = c.GetHeadPosition(); p;)
        n += (vdContour::GetNext(p)->*is)() ? 1 : 0;
    return n;
}

// The largest distance of the fitted contour's polygon from the circle.
double CircleDeviation(const vdContour& c, double cx, double cy, double r)
{
    std::vector<gePoint2> pts;
    // Arcs and beziers are flattened to within 1e-4 here. That is why callers who fit with 0.01
    // allow 0.0101: the band plus this flattening error.
    const int n = c.GetPolygonPoints(pts, 1e-4);
    double worst = 0.0;
    for (int i = 0; i < n; ++i)
        worst = std::fmax(worst, std::fabs(std::hypot(pts[i].x - cx, pts[i].y - cy) - r));
    return worst;
}

// The library keeps its parameters and its curve list in global state, which the tests read after
// a run. Resetting on both sides stops one test from seeing what another left behind.
class CurveFit : public ::testing::Test
{
protected:
    void SetUp() override { apx::ResetApproximationState(); }
    void TearDown() override { apx::ResetApproximationState(); }
};

} // namespace

TEST_F(CurveFit, ACircleBecomesAFewArcsWithinTheTolerance)
{
    // Kind 0 asks for arcs, 1 for beziers and 2 for lines. The matching test must hold for the
    // whole contour, so the span count by type has to equal the total count.
    struct Case
    {
        int kind;
        bool (vdSpan::*is)() const;
    } cases[] = {{0, &vdSpan::IsArcType}, {1, &vdSpan::IsBezierType}, {2, &vdSpan::IsLineType}};
    for (const Case& k : cases) {
        auto g = Group(CircleText(100, 50, 10, 720));
        std::unique_ptr<vdContourGroup> r(g->CurveFit(k.kind, 0.01, 0.01, true, false, false, true, 0.0, 0.0));
        ASSERT_TRUE(r);
        ASSERT_EQ(r->Count(), 1);
        const vdContour& c = *r->GetHead();
        EXPECT_TRUE(c.IsClosed());
        EXPECT_EQ(CountSpans(c, k.is), c.Count()) << k.kind;
        // 720 input spans must shrink to fewer than 180 even for kind 2, where a circle takes the
        // most spans.
        EXPECT_LT(c.Count(), 720 / 4) << k.kind;
        EXPECT_LE(CircleDeviation(c, 100, 50, 10), 0.0101) << k.kind;
    }
}

TEST_F(CurveFit, BothTolerancesZeroTakeTheFirstContoursTolerance)
{
    auto g = Group(CircleText(0, 0, 5, 500, "0.01"));
    // The value is dropped on purpose: taking it clears the counter, so the count checked below
    // belongs to this run alone.
    vdContourGroup::TakeSampledPointCount();
    // Neither side gives a band, so the 0.01 from the contour's own text applies, and the result
    // carries it as its tolerance as well.
    std::unique_ptr<vdContourGroup> r(g->CurveFit(0, 0.0, 0.0, false, false, false, true, 0.0, 0.0));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->Count(), 1);
    EXPECT_LE(CircleDeviation(*r->GetHead(), 0, 0, 5), 0.0101);
    EXPECT_LT(r->GetHead()->Count(), 20);
    // Sampled at half the band's half-width: every input point is passed once, the closing one included.
    EXPECT_EQ(vdContourGroup::TakeSampledPointCount(), 501);
    EXPECT_DOUBLE_EQ(r->GetHead()->GetTolerance(), 0.01);
}

TEST_F(CurveFit, CornerSplittingKeepsSingleLinesAndRestartsAtTheFirstCorner)
{
    // A triangle whose third side is a wavy run of short lines.
    std::ostringstream s;
    s.precision(12);
    s << "contour closed tol=0.001\n  p 10 0 0\n  l 5 8 0\n";
    const int n = 200;
    // The third side runs from (5, 8) to the origin. (0.848, -0.53) is the unit normal of that
    // side, and sin(6 * pi * t) makes three full waves of height 0.3 that return to zero at t = 1,
    // so the run ends on the corner.
    for (int i = 1; i <= n; ++i) {
        const double t = double(i) / n;
        const double x = 5 - 5 * t, y = 8 - 8 * t;
        const double w = 0.3 * std::sin(6 * kPi * t);
        s << "  l " << x + w * 0.848 << " " << y - w * 0.53 << " 0\n";
    }
    s << "end\n";
    auto g = Group(s.str());
    const vdContour* input = g->GetHead();
    // One line to (5, 8), n short lines down the wavy side, and the closing line from the origin
    // to (10, 0).
    ASSERT_EQ(input->Count(), n + 2);
    // The eighth argument, 30.0 here, switches corner splitting on; the tests that pass 0.0 fit
    // each contour without it.
    std::unique_ptr<vdContourGroup> r(g->CurveFit(0, 0.01, 0.01, false, false, false, true, 30.0, 0.0));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->Count(), 1);
    const vdContour& c = *r->GetHead();
    EXPECT_TRUE(c.IsClosed());
    EXPECT_LT(c.Count(), n / 2);
    // The two straight sides come through as single lines.
    int longLines = 0;
    for (POSITION p = c.GetHeadPosition(); p;) {
        const vdSpan* sp = vdContour::GetNext(p);
        // The straight sides are about 9.43 and 10 long, while a step on the wavy side is around
        // 0.05 to 0.06, so a length of 5 tells the sides from leftover pieces of the wave.
        if (sp->IsLineType() && std::hypot(sp->EndPoint2D().x - sp->StartPoint2D().x, sp->EndPoint2D().y - sp->StartPoint2D().y) > 5)
            ++longLines;
    }
    EXPECT_EQ(longLines, 2);
    // The input stays as it was.
    EXPECT_EQ(input->Count(), n + 2);
}

TEST_F(CurveFit, AClosedContourWithOneSharpCornerStartsAtTheCorner)
{
    // A drop: a circular arc about (0, 5) from the corner at the origin round to it again, with a sharp tip.
    std::ostringstream s;
    s.precision(12);
    s << "contour closed tol=0.001\n";
    const int n = 300;
    for (int i = 0; i < n; ++i) {
        // The angle leaves a gap of one radian at the bottom, and dividing by n - 1 puts the last
        // point exactly at its far edge. The text therefore starts at about (1.92, 1.49), away
        // from the tip. The path turns by about 76 degrees at the tip but by just 9 where the arc
        // meets the straight sides.
        const double a = -kPi / 2 + 0.5 + (2 * kPi - 1.0) * i / (n - 1);
        s << (i ? "  l " : "  p ") << 4 * std::cos(a) << " " << 5 + 4 * std::sin(a) << " 0\n";
    }
    s << "  l 0 0 0\nend\n";
    auto g = Group(s.str());
    std::unique_ptr<vdContourGroup> r(g->CurveFit(0, 0.01, 0.01, false, false, false, true, 30.0, 0.0));
    ASSERT_TRUE(r);
    const vdContour& c = *r->GetHead();
    EXPECT_TRUE(c.IsClosed());
    EXPECT_LT(c.Count(), 30);
    // The tip stays sharp: two straight spans meet at a span joint within the tolerance of it.
    int atTip = 0;
    for (POSITION p = c.GetHeadPosition(); p;) {
        const vdSpan* sp = vdContour::GetNext(p);
        // A line counts when either end lies near the origin, so the one arriving and the one
        // leaving give two. The 0.011 is the 0.01 band with a little slack.
        if (sp->IsLineType() && (std::hypot(sp->EndPoint2D().x, sp->EndPoint2D().y) < 0.011 ||
                                 std::hypot(sp->StartPoint2D().x, sp->StartPoint2D().y) < 0.011))
            ++atTip;
    }
    EXPECT_EQ(atTip, 2);
}

TEST_F(CurveFit, OneContourNeverUsesTheVoronoiBand)
{
    auto g = Group(CircleText(0, 0, 5, 400));
    // The fifth argument asks for the Voronoi band. With a single contour in the group the request
    // is dropped, which shows in the parameters left over from the run.
    std::unique_ptr<vdContourGroup> r(g->CurveFit(0, 0.01, 0.01, false, true, false, true, 0.0, 0.0));
    ASSERT_TRUE(r);
    EXPECT_FALSE(apx::CurrentParameters().voronoiBand);
    EXPECT_LT(r->GetHead()->Count(), 10);
}

TEST_F(CurveFit, AFailedWholeGroupRunGivesNull)
{
    // A single point has no polygon: the run has nothing it can normalise.
    auto g = Group("contour open\n  p 1 1 0\nend\n");
    ASSERT_EQ(g->Count(), 1);
    // The seventh argument is false here, which fits all contours in one run. There is then no
    // copy to fall back on for a single contour, so a failure gives null for the group.
    std::unique_ptr<vdContourGroup> r(g->CurveFit(0, 0.01, 0.01, false, false, false, false, 0.0, 0.0));
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(apx::CurrentCurveList(), nullptr);
    // An empty group gives null as well, even when contours are fitted one by one.
    auto empty = std::make_unique<vdContourGroup>(true);
    EXPECT_EQ(empty->CurveFit(0, 0.01, 0.01, false, false, false, true, 0.0, 0.0), nullptr);

    // The same two contours in one run succeed.
    auto two = Group(CircleText(0, 0, 5, 400) + CircleText(20, 0, 5, 400));
    std::unique_ptr<vdContourGroup> w(two->CurveFit(0, 0.01, 0.01, false, false, false, false, 0.0, 0.0));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Count(), 2);
}

TEST_F(CurveFit, AFailedRunLeavesNothingForTheNextContour)
{
    // A left-only band with the fix flags of an open contour fails and keeps the run's list; the circle after it
    // must still be fitted on its own.
    auto g = Group(SineText(300) + CircleText(0, 0, 5, 400));
    // The second argument is the left side of the band and the third the right. Just one of them
    // is zero here, so the contour's own tolerance does not step in.
    std::unique_ptr<vdContourGroup> r(g->CurveFit(0, 0.02, 0.0, false, false, false, true, 0.0, 0.0));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->Count(), 2);
    EXPECT_EQ(r->GetHead()->Count(), 300); // the sine comes back as a copy
    EXPECT_LT(r->GetTail()->Count(), 10);  // the circle is fitted
    // The kept list of the failed run must be gone by now, or the next fit would start from it.
    EXPECT_EQ(apx::CurrentCurveList(), nullptr);
}

TEST_F(CurveFit, TheVoronoiBandFitsARingWithAHoleOfEitherDirection)
{
    // The hole runs the same way as the outline: the containment tree turns it unless directions are kept.
    for (bool whole : {false, true}) {
        auto g = Group(CircleText(0, 0, 10, 400) + CircleText(0, 0, 4, 200));
        // The same ring is fitted once per contour and once as a whole. The band is used in both
        // modes, since it depends on the group holding several closed contours and not on how the
        // runs are divided.
        std::unique_ptr<vdContourGroup> r(g->CurveFit(0, 0.02, 0.02, false, true, false, !whole, 0.0, 0.0));
        ASSERT_TRUE(r) << whole;
        EXPECT_TRUE(apx::CurrentParameters().voronoiBand);
        ASSERT_EQ(r->Count(), 2);
        EXPECT_LT(CircleDeviation(*r->GetHead(), 0, 0, 10), 0.021) << whole;
        EXPECT_LT(CircleDeviation(*r->GetTail(), 0, 0, 4), 0.021) << whole;
        EXPECT_LT(r->GetHead()->Count(), 20) << whole;
        EXPECT_LT(r->GetTail()->Count(), 20) << whole;
    }
    // An open contour in the group turns the Voronoi band off.
    auto open = Group(CircleText(0, 0, 10, 400) + SineText(200));
    std::unique_ptr<vdContourGroup> r(open->CurveFit(0, 0.02, 0.02, false, true, false, true, 0.0, 0.0));
    ASSERT_TRUE(r);
    EXPECT_FALSE(apx::CurrentParameters().voronoiBand);
}

TEST_F(CurveFit, AnExceptionFromTheLibraryIsReportedAndTheContourKept)
{
    // With repairs off the Voronoi kit refuses a contour that crosses itself with a fatal error, which leaves
    // the library as an exception.
    vkDiagram& kit = vkKit();
    // The kit is shared, so its setting is remembered here and put back once both fits are done.
    const bool repair = kit.IsRepairingInput();
    kit.SetRepairInput(false);
    // The path crosses itself at (5, 5). It returns to the start by its own last line, so no
    // closing span is added and the contour has exactly 4 spans.
    const std::string eight = "contour closed tol=0.001\n  p 0 0 0\n  l 10 10 0\n  l 10 0 0\n  l 0 10 0\n"
                              "  l 0 0 0\nend\n";
    utRecordingMessageSink sink;
    {
        // The sink is installed for this block only, and the messages are checked after it ends.
        utScopedMessageSink scoped(&sink);
        auto g = Group(eight + CircleText(30, 0, 5, 400));
        std::unique_ptr<vdContourGroup> r(g->CurveFit(0, 0.02, 0.02, false, true, true, true, 0.0, 0.0));
        ASSERT_TRUE(r);
        ASSERT_EQ(r->Count(), 2);
        EXPECT_EQ(r->GetHead()->Count(), 4); // the crossing contour unchanged
        EXPECT_LT(r->GetTail()->Count(), 20);
        EXPECT_EQ(apx::CurrentCurveList(), nullptr);

        // In one run the whole group fails: null, reported once more.
        std::unique_ptr<vdContourGroup> w(g->CurveFit(0, 0.02, 0.02, false, true, true, false, 0.0, 0.0));
        EXPECT_EQ(w, nullptr);
    }
    kit.SetRepairInput(repair);
    // One message comes from the per-contour fit, where the circle raises none, and one from the
    // whole-group run.
    ASSERT_EQ(sink.messages.size(), 2u);
    for (const auto& m : sink.messages)
        EXPECT_EQ(m.text, QStringLiteral("Internal Error - 0x39DF"));
}

TEST_F(CurveFit, TheBuilderMakesOneContourPerCurveAndIgnoresEllipses)
{
    vdArcFittedContourGroupBuilder b(0.25);
    // The events are sent through the handler interface in the order a run uses: begin, then for
    // each curve its begin, spans and end, then the final end. Each span starts where the one
    // before it stopped.
    apx::OutputHandler& h = b;
    h.OnBegin(3);
    h.OnCurveBegin(3, 0, 0);
    h.OnLine(0, 0, 1, 0);
    h.OnArc(1, 0, 2, 1, 1, 1, true);
    h.OnBezier(2, 1, 2, 2, 3, 2, 3, 3);
    h.OnCurveEnd();
    h.OnCurveBegin(1, 0, 0);
    // The ellipse arc adds no span, so the second curve stays empty and the group ends up with one
    // contour.
    h.OnEllipseArc(0, 0, 1, 1, 0, 1, true, 1, 0, 2, 1);
    h.OnCurveEnd(); // empty: not kept
    h.OnEnd();
    // Taking the group hands it to the caller, and the builder then holds none.
    std::unique_ptr<vdContourGroup> g(b.TakeGroup());
    ASSERT_TRUE(g);
    EXPECT_EQ(b.Group(), nullptr);
    ASSERT_EQ(g->Count(), 1);
    const vdContour& c = *g->GetHead();
    EXPECT_DOUBLE_EQ(c.GetTolerance(), 0.25);
    ASSERT_EQ(c.Count(), 3);
    EXPECT_TRUE(c.GetSpan(0)->IsLineType());
    EXPECT_TRUE(c.GetSpan(1)->IsArcType());
    EXPECT_TRUE(c.GetSpan(2)->IsBezierType());
    EXPECT_NEAR(c.EndPoint2D().x, 3, 1e-12);
}

namespace {

// The file object closes as the function returns, so the text is on disk before the tool opens the
// path.
QString WriteFile(const QTemporaryDir& dir, const char* name, const std::string& text)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text.data(), qint64(text.size()));
    return path;
}

} // namespace

TEST(KfxFit, PrintsTheFixtureAndItsCountsAndRefusesBadTolerances)
{
    QTemporaryDir dir;
    const QString file = WriteFile(dir, "c.txt", CircleText(0, 0, 5, 400) + SineText(200));
    const kfxToolRun r = kfxRunTool({QStringLiteral("fit"), file, QStringLiteral("--tol"), QStringLiteral("0.01"),
                                     QStringLiteral("--kind"), QStringLiteral("beziers")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    ASSERT_TRUE(lines.last().startsWith("# fit {"));
    const std::string last = lines.last().toStdString();
    EXPECT_NE(last.find("\"contours\":2"), std::string::npos) << last;
    // 400 circle points and the repeated closing one make 401, and the open sine with 200 spans
    // adds 201.
    EXPECT_NE(last.find("\"points\":602"), std::string::npos) << last;
    EXPECT_NE(last.find("\"lines\":0"), std::string::npos) << last;
    // The summary line starts with "#", which the reader treats as a comment, so the whole output
    // can be read back as contours without cutting it off.
    const auto back = vdContourFixture::Read(r.out.toStdString());
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(back[0]->ContainsBeziers());

    for (const char* bad : {"-1", "nan", "x"}) {
        const kfxToolRun b =
            kfxRunTool({QStringLiteral("fit"), file, QStringLiteral("--tol"), QString::fromLatin1(bad)});
        EXPECT_EQ(b.status, 2) << bad;
    }
    const QString point = WriteFile(dir, "p.txt", "contour open\n  p 1 1 0\nend\n");
    // A lone point cannot be fitted in a whole-group run, and the tool turns that null result into
    // status 2.
    const kfxToolRun w = kfxRunTool({QStringLiteral("fit"), point, QStringLiteral("--tol"), QStringLiteral("0.01"),
                                     QStringLiteral("--whole")});
    EXPECT_EQ(w.status, 2);
}

TEST(KfxFit, ApxFitKeepsTheListForFixFlagsWithAOneSidedBand)
{
    QTemporaryDir dir;
    const QString file = WriteFile(dir, "s.txt", SineText(200));
    // The fit fails but the tool still exits with 0: the outcome is reported in the printed text,
    // not in the status.
    const kfxToolRun k = kfxRunTool({QStringLiteral("apx-fit"), file, QStringLiteral("--left"), QStringLiteral("0.02"),
                                     QStringLiteral("--right"), QStringLiteral("0"), QStringLiteral("--fix")});
    ASSERT_EQ(k.status, 0) << k.err.constData();
    EXPECT_NE(k.out.indexOf("\"list_kept\": true"), -1) << k.out.constData();
    EXPECT_NE(k.out.indexOf("\"ok\": false"), -1);
    // The right side is signed here, so -0.02 lies opposite the left 0.02. With a band on both
    // sides the same fix flag succeeds.
    const kfxToolRun ok = kfxRunTool({QStringLiteral("apx-fit"), file, QStringLiteral("--left"),
                                      QStringLiteral("0.02"), QStringLiteral("--right"), QStringLiteral("-0.02"),
                                      QStringLiteral("--type"), QStringLiteral("4"), QStringLiteral("--fix")});
    ASSERT_EQ(ok.status, 0);
    EXPECT_NE(ok.out.indexOf("\"ok\": true"), -1);
    EXPECT_NE(ok.out.indexOf("\"bezier\""), -1);
    EXPECT_NE(ok.out.indexOf("\"curve_end\""), -1);
}

TEST(KfxFit, ApxFitRunsTheVoronoiBandOnARing)
{
    QTemporaryDir dir;
    // The outline anticlockwise, the hole clockwise.
    const auto hole = vdContourFixture::Read(CircleText(0, 0, 4, 200));
    // CircleText runs anticlockwise, so the hole is turned to run against the outline before the
    // file is written.
    hole[0]->Reverse();
    const auto outer = vdContourFixture::Read(CircleText(0, 0, 10, 400));
    // Write also takes plain pointers, which lets the two separately read contours go into one
    // file while their lists keep owning them.
    const QString file = WriteFile(dir, "ring.txt", vdContourFixture::Write(std::vector<const vdContour*>{outer[0].get(), hole[0].get()}));
    const kfxToolRun r = kfxRunTool({QStringLiteral("apx-fit"), file, QStringLiteral("--left"), QStringLiteral("0.02"),
                                     QStringLiteral("--right"), QStringLiteral("-0.02"), QStringLiteral("--voronoi")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_NE(r.out.indexOf("\"ok\": true"), -1) << r.out.constData();
    EXPECT_NE(r.out.indexOf("\"list_kept\": false"), -1);
    EXPECT_NE(r.out.indexOf("\"arc\""), -1);
    EXPECT_EQ(r.out.count("\"curve_end\""), 2);
}

TEST(KfxFit, FitsARingInTheVoronoiBandInOneRun)
{
    QTemporaryDir dir;
    const QString file = WriteFile(dir, "ring.txt", CircleText(0, 0, 10, 400) + CircleText(0, 0, 4, 200));
    // Both circles run anticlockwise and neither is reversed, unlike in the apx-fit ring test
    // above.
    const kfxToolRun r = kfxRunTool({QStringLiteral("fit"), file, QStringLiteral("--tol"), QStringLiteral("0.02"),
                                     QStringLiteral("--voronoi"), QStringLiteral("--whole")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QByteArray last = r.out.trimmed().split('\n').last();
    EXPECT_TRUE(last.startsWith("# fit {")) << last.constData();
    EXPECT_NE(last.indexOf("\"contours\":2"), -1) << last.constData();
    EXPECT_NE(last.indexOf("\"points\":602"), -1) << last.constData(); // each closing point too
    // Finding no zero count means that at least one arc was fitted.
    EXPECT_EQ(last.indexOf("\"arcs\":0,"), -1) << last.constData();
    const auto back = vdContourFixture::Read(r.out.toStdString());
    ASSERT_EQ(back.size(), 2u);
    EXPECT_LT(back[0]->Count(), 20);
}
