// The vector texture calculator on small jobs with the seeded generator: what gives no toolpath, the boundary the
// strokes are clipped to, the stroke and pattern profiles, the start depth, the order of the random draws, Cancel
// in clipping, the stored settings and the form's slider table.

#include "strategies/TextureToolpath.h"

#include "engines/vdProgress.h"
#include "engines/vrRasterTexture.h"
#include "geometry/vdSpan.h"
#include "machining/mcToolpath.h"
#include "resources/kfxStringTable.h"
#include "tests/strategies_pocket/PocketTestJob.h"
#include "util/utParameterList.h"
#include "util/utRand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kT = 0.001; // the millimetre units tolerance
// A piece clipped from a stroke that crosses the boundary at a glancing angle may end up to half the width of the
// clipper's strip (5 x the clipping tolerance of 0.01) beyond it.
constexpr double kClipSlack = 0.051;

// Every point of the contours: their starts and every span's end.
std::vector<gePoint3> PointsOf(const vdContourGroup& group)
{
    std::vector<gePoint3> points;
    for (POSITION pos = group.GetHeadPosition(); pos;) {
        const vdContour* c = vdContourGroup::GetNext(pos);
        points.push_back(c->StartPoint3D());
        for (POSITION s = c->GetHeadPosition(); s;)
            points.push_back(vdContour::GetNext(s)->EndPoint3D());
    }
    return points;
}

std::vector<gePoint3> PointsOf(const vdContour& contour)
{
    std::vector<gePoint3> points{contour.StartPoint3D()};
    for (POSITION s = contour.GetHeadPosition(); s;)
        points.push_back(vdContour::GetNext(s)->EndPoint3D());
    return points;
}

double MinZ(const std::vector<gePoint3>& points)
{
    double z = 0.0;
    for (const gePoint3& p : points)
        z = std::min(z, p.z);
    return z;
}

vdContour* OpenLine(double x0, double y0, double x1, double y1)
{
    auto* c = new vdContour(0, 0.01);
    c->AppendPoint(x0, y0);
    c->LineTo(x1, y1);
    return c;
}

// A texture job: the pocket tests' job on a 40 x 30 block, a 6 mm end mill, the record's defaults.
class TextureCalc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mcGetMaterialBlock().SetBlock(true, 40.0, 30.0, 20.0, BLC, gePoint2(0, 0), Z_TOP);
        job.document.selected = 0;
        data.Name = QStringLiteral("Textura 1");
        utSRand(1);
    }
    mcToolpath* Calculate(bool interactive = true)
    {
        return CalculateTextureToolpath(interactive, data, job.setup, tool.get(), nullptr);
    }
    // The calculation's strokes before shaping, clipped as the calculator clips them.
    std::unique_ptr<vdContourGroup> Strokes()
    {
        std::unique_ptr<veEntityGroup> ids;
        return std::unique_ptr<vdContourGroup>(GenerateTextureStrokes(true, data, &ids, nullptr));
    }

    PocketTestJob job;
    std::unique_ptr<mcTool> tool = PocketTestEndMill(6.0);
    TextureToolpathData data;
};

} // namespace

TEST_F(TextureCalc, SettingsAndSelectionsThatMakeNoToolpath)
{
    const QString unsuitable = QString::asprintf(qUtf8Printable(kfxLoadString(229)), 2, 0, 0);
    struct Case
    {
        const char* text;
        double overlap;
        bool pattern;
        int selected;
        bool openOnly;
        std::vector<QString> messages;
    } cases[] = {
        {"overlap 0: the generator makes no strokes", 0.0, false, 0, false, {}},
        {"only open vectors in normal mode", 0.3, false, 2, true, {unsuitable}},
        {"pattern mode with an empty selection", 0.3, true, 0, false, {}},
    };
    for (const Case& c : cases) {
        job.sink.messages.clear();
        data.Overlap.SetValue(c.overlap);
        data.SelectionIsPattern = c.pattern;
        job.document.selected = c.selected;
        job.document.make = [&c](vdContourGroup& g) {
            if (c.openOnly) {
                g.AddTail(OpenLine(5, 5, 20, 5));
                g.AddTail(OpenLine(5, 10, 20, 10));
            }
        };
        EXPECT_EQ(Calculate(), nullptr) << c.text;
        EXPECT_EQ(job.Texts(), c.messages) << c.text;
        EXPECT_EQ(mcGetToolpathManager().GetCount(), 0) << c.text;
    }
}

TEST_F(TextureCalc, StrokesStayInsideTheirBoundary)
{
    struct Case
    {
        const char* text;
        int selected;
        bool rectangle;
        geBox2 inside;
    } cases[] = {
        {"an empty selection textures the material box", 0, false, geBox2(gePoint2(0, 0), gePoint2(40, 30))},
        {"a selection that gathers nothing textures the material box", 1, false,
         geBox2(gePoint2(0, 0), gePoint2(40, 30))},
        {"a closed vector clips the strokes", 1, true, geBox2(gePoint2(10, 5), gePoint2(25, 20))},
    };
    for (const Case& c : cases) {
        job.document.selected = c.selected;
        job.document.make = [&c](vdContourGroup& g) {
            if (c.rectangle)
                g.AddTail(PocketTestRectangle(10, 5, 25, 20));
        };
        const auto strokes = Strokes();
        ASSERT_TRUE(strokes) << c.text;
        EXPECT_GT(strokes->Count(), 20) << c.text;
        geBox2 box;
        for (const gePoint3& p : PointsOf(*strokes))
            box.Merge(gePoint2(p.x, p.y));
        EXPECT_GE(box.MinX(), c.inside.MinX() - kClipSlack) << c.text;
        EXPECT_GE(box.MinY(), c.inside.MinY() - kClipSlack) << c.text;
        EXPECT_LE(box.MaxX(), c.inside.MaxX() + kClipSlack) << c.text;
        EXPECT_LE(box.MaxY(), c.inside.MaxY() + kClipSlack) << c.text;
        // The strokes reach the boundary's sides, not just its middle.
        EXPECT_LT(box.MinX(), c.inside.MinX() + 1.0) << c.text;
        EXPECT_GT(box.MaxX(), c.inside.MaxX() - 1.0) << c.text;
    }
}

TEST_F(TextureCalc, ClippedPiecesAreShallowerAndNearEndsMakeNoStroke)
{
    // The full depth every time (ratios 1 and 1): a stroke of the whole length dips to -4, half of it to -2.
    data.Depth.Set(4.0, 1.0, 1.0);
    data.Length.Set(10.0, 1.0, 1.0);
    struct Case
    {
        double length;
        double depth;
    } cases[] = {{10.0, 4.0}, {5.0, 2.0}, {20.0, 4.0}, {1.0, 0.4}};
    for (const Case& c : cases) {
        std::unique_ptr<vdContour> stroke(ShapeTextureStroke(gePoint3(0, 0, 0), gePoint3(c.length, 0, 0), data));
        ASSERT_TRUE(stroke) << c.length;
        const auto points = PointsOf(*stroke);
        EXPECT_EQ(points.front().z, 0.0);
        EXPECT_NEAR(points.back().z, 0.0, 1e-9);
        EXPECT_NEAR(points.back().x, c.length, 1e-9);
        EXPECT_NEAR(MinZ(points), -c.depth, 0.1) << c.length;
        EXPECT_GE(MinZ(points), -c.depth - 1e-9) << c.length;
        // Chords of the profile within 0.1 mm: more points for a deeper, longer dip.
        EXPECT_GT(points.size(), 4u) << c.length;
    }
    // Ends within 10 x the units tolerance make no stroke and draw no depth.
    data.Depth.Set(4.0, 0.1, 1.0);
    utSRand(5);
    const int next = utRand();
    utSRand(5);
    EXPECT_EQ(ShapeTextureStroke(gePoint3(1, 1, 0), gePoint3(1 + 9 * kT, 1, 0), data), nullptr);
    EXPECT_EQ(utRand(), next);
}

TEST_F(TextureCalc, PatternVectorsTakeTheProfileAlongTheirLength)
{
    data.Depth.Set(3.0, 1.0, 1.0);
    // A closed vector: all at -D.
    std::unique_ptr<vdContour> square(PocketTestRectangle(0, 0, 10, 10));
    std::unique_ptr<vdContour> closed(ShapeTextureVector(square.get(), data));
    ASSERT_TRUE(closed);
    for (const gePoint3& p : PointsOf(*closed))
        EXPECT_EQ(p.z, -3.0);
    // A vector under 50 x the tolerance: one plunge point at -D.
    std::unique_ptr<vdContour> tiny(OpenLine(2, 2, 2 + 40 * kT, 2));
    std::unique_ptr<vdContour> point(ShapeTextureVector(tiny.get(), data));
    ASSERT_TRUE(point);
    EXPECT_TRUE(point->IsSinglePoint());
    EXPECT_EQ(point->StartPoint3D().x, 2.0);
    EXPECT_EQ(point->StartPoint3D().z, -3.0);
    // An open vector: from Z 0 at its start down to about -D in the middle and back to Z 0 at its end, along it.
    for (double length : {100.0, 0.2}) {
        std::unique_ptr<vdContour> line(OpenLine(0, 5, length, 5));
        std::unique_ptr<vdContour> shaped(ShapeTextureVector(line.get(), data));
        ASSERT_TRUE(shaped) << length;
        const auto points = PointsOf(*shaped);
        EXPECT_EQ(points.front().z, 0.0);
        EXPECT_EQ(points.back().z, 0.0);
        EXPECT_EQ(points.back().x, length);
        EXPECT_NEAR(MinZ(points), -3.0, 0.05) << length;
        for (const gePoint3& p : points)
            EXPECT_NEAR(p.y, 5.0, 1e-9);
        // At most 1,000 samples, merged where the profile is straight; a short deep dip keeps at least its bottom.
        EXPECT_LE(points.size(), 1000u);
        EXPECT_GE(points.size(), length > 1.0 ? 5u : 3u);
    }
}

TEST_F(TextureCalc, StartDepthLowersTheWholeTexture)
{
    data.Depth.Set(2.0, 1.0, 1.0);
    data.StartDepth = -1.5; // taken as its absolute value
    mcToolpath* toolpath = Calculate();
    ASSERT_TRUE(toolpath);
    const geBox3& box = toolpath->GetBoundingBox();
    // Z zero on the surface: the deepest stroke at 1.5 + at most 2 below it.
    EXPECT_LE(box.MinZ(), -1.5 - 0.5);
    EXPECT_GE(box.MinZ(), -3.5 - 1e-4);
    EXPECT_EQ(toolpath->GetParameterList().GetString(QStringLiteral("EditingDialog"), QString(), false),
              QStringLiteral("TextureForm"));
    EXPECT_FALSE(toolpath->GetParameterList().ParameterExists(QStringLiteral("ToolpathType"), UTP_STRING));
}

TEST_F(TextureCalc, SameSeedSameTextureAndTheNextCalculationDiffers)
{
    auto strokes = [this](unsigned seed) {
        if (seed)
            utSRand(seed);
        std::vector<gePoint3> points;
        std::unique_ptr<vdContourGroup> group(Strokes());
        for (POSITION pos = group->GetHeadPosition(); pos;) {
            const vdContour* stroke = vdContourGroup::GetNext(pos);
            std::unique_ptr<vdContour> shaped(ShapeTextureStroke(stroke->StartPoint3D(), stroke->EndPoint3D(), data));
            if (shaped)
                points.push_back(gePoint3(shaped->EndPoint3D().x, shaped->EndPoint3D().y, MinZ(PointsOf(*shaped))));
        }
        return points;
    };
    const auto first = strokes(1);
    const auto again = strokes(1);
    const auto next = strokes(0); // the sequence goes on
    ASSERT_EQ(first.size(), again.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].x, again[i].x);
        EXPECT_EQ(first[i].z, again[i].z);
    }
    EXPECT_TRUE(first.size() != next.size() || first[0].x != next[0].x || first[1].z != next[1].z);

    // The draws of one stroke: its length, its overlap, the start's wander and sign, the end's wander and sign,
    // seen in the first stroke of a texture.
    mcGetMaterialBlock().SetBlock(true, 0.2, 10.0, 20.0, BLC, gePoint2(0, 0), Z_TOP);
    data.Length.Set(10.0, 0.5, 1.0);
    data.Overlap.Set(0.3, 0.5, 1.0);
    data.Stepover.Set(3.0, 0.0, 0.4);
    data.Angle.Set(90.0, 1.0, 1.0);
    utSRand(9);
    const int r[6] = {utRand(), utRand(), utRand(), utRand(), utRand(), utRand()};
    utSRand(9);
    vrRasterTexture texture(geBox2(gePoint2(0, 0), gePoint2(0.2, 10.0)), data.Length, data.Stepover, data.Overlap,
                            data.Angle);
    std::unique_ptr<vdContourGroup> group(texture.DetachContours());
    ASSERT_TRUE(group);
    const vdContour* stroke = group->GetHead();
    const double length = 5.0 + 5.0 * r[0] / 32767.0;
    const double startWander = 1.2 * r[2] / 32767.0 * (r[3] < 16384 ? 1 : -1);
    const double endWander = 1.2 * r[4] / 32767.0 * (r[5] < 16384 ? 1 : -1);
    const vrRasterTexture::Line& row = texture.Lines().front();
    const gePoint2 s = stroke->StartPoint2D();
    const gePoint2 e = stroke->EndPoint2D();
    const double lineLength = row.length;
    EXPECT_NEAR((s - row.origin).Length(), std::abs(startWander), 1e-9);
    EXPECT_NEAR(((e - row.normal * endWander) - row.origin).Length(), std::min(length, lineLength), 1e-9);
}

TEST_F(TextureCalc, CancelInClippingGivesNoStrokes)
{
    vdProgress progress(QStringLiteral("A calcular ..."));
    vdGeometryProgressHook& hook = vdGetGeometryProgressHook();
    const vdGeometryProgressHook saved = hook;
    hook.callback = [](void*, int value) { return value >= 50 ? 0 : 1; };
    std::unique_ptr<veEntityGroup> ids;
    std::unique_ptr<vdContourGroup> strokes(GenerateTextureStrokes(true, data, &ids, &progress));
    hook = saved;
    EXPECT_EQ(strokes, nullptr);
    EXPECT_TRUE(job.Texts().empty());
}

TEST_F(TextureCalc, AFailedRecalculationKeepsTheToolpathAndTheStoredSettingsReadBack)
{
    data.StartDepth = 0.5;
    data.Length.Set(8.0, 0.3, 1.0);
    data.Overlap.Set(0.4, 0.2, 1.0);
    data.LengthSlider = 70;
    data.SelectionIsPattern = false;
    mcToolpath* made = Calculate();
    ASSERT_TRUE(made);
    const UUID id = made->GetUUID();

    TextureToolpathData read;
    mcTool* readTool = nullptr;
    ASSERT_TRUE(ReadTextureParameters(made, read, &readTool));
    std::unique_ptr<mcTool> owned(readTool);
    ASSERT_TRUE(owned);
    EXPECT_EQ(read.ToolpathUUID, id);
    EXPECT_EQ(read.Name, QStringLiteral("Textura 1"));
    EXPECT_EQ(read.StartDepth, 0.5);
    EXPECT_EQ(read.Length.GetValue(), 8.0);
    EXPECT_EQ(read.Length.GetMinRatio(), 0.3);
    EXPECT_EQ(read.Overlap.GetValue(), 0.4);
    EXPECT_EQ(read.LengthSlider, 70);
    EXPECT_FALSE(read.NewerVersion);

    // The same toolpath recalculated with settings that make nothing: it stays, nothing is said.
    read.Overlap.SetValue(0.0);
    EXPECT_EQ(CalculateTextureToolpath(false, read, job.setup, owned.get(), nullptr), nullptr);
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 1);
    EXPECT_EQ(mcGetToolpathManager().GetToolpath(0)->GetUUID(), id);
    EXPECT_TRUE(job.Texts().empty());
    // Recalculate All replaces it in place.
    ASSERT_TRUE(RecalculateTextureToolpath(mcGetToolpathManager().GetToolpath(0), job.setup));
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 1);
    EXPECT_EQ(mcGetToolpathManager().GetToolpath(0)->GetUUID(), id);

    // Older toolpaths keep plain keys: the values only, each missing key keeping the current value.
    mcToolpath* legacy = mcGetToolpathManager().GetToolpath(0);
    utParameterList& list = legacy->GetParameterList();
    list.DeleteParameter(QStringLiteral("_tpdVersion"), UTP_INT);
    list.SetDouble(QStringLiteral("Stepalong"), 0.6);
    list.SetDouble(QStringLiteral("Length"), 12.0);
    list.SetInt(QStringLiteral("DepthSliderVal"), 20);
    TextureToolpathData old;
    old.Depth.Set(5.0, 0.1, 1.0);
    ASSERT_TRUE(ReadTextureParameters(legacy, old, &readTool));
    delete readTool;
    EXPECT_EQ(old.Overlap.GetValue(), 0.6);
    EXPECT_EQ(old.Length.GetValue(), 12.0);
    EXPECT_EQ(old.Length.GetMinRatio(), 0.2); // the ratios are not read
    EXPECT_EQ(old.Depth.GetValue(), 5.0);
    EXPECT_EQ(old.DepthSlider, 20);
}

TEST(TextureSliders, PositionsBecomeRatios)
{
    struct Case
    {
        int position;
        double lengthMin, stepoverMax, overlapMin;
    } cases[] = {
        {0, 1.0, 0.0, 1.0}, {1, 0.99, 0.0, 0.99}, {3, 0.97, 0.01, 0.97}, {50, 0.52, 0.25, 0.5},
        {99, 0.05, 0.49, 0.01}, {100, 0.05, 0.5, 0.0},
    };
    for (const Case& c : cases) {
        TextureToolpathData data;
        data.LengthSlider = data.DepthSlider = data.StepoverSlider = data.OverlapSlider = c.position;
        ApplyTextureSliders(data);
        EXPECT_DOUBLE_EQ(data.Length.GetMinRatio(), c.lengthMin) << c.position;
        EXPECT_EQ(data.Length.GetMaxRatio(), 1.0);
        EXPECT_DOUBLE_EQ(data.Depth.GetMinRatio(), c.lengthMin) << c.position;
        EXPECT_EQ(data.Stepover.GetMinRatio(), 0.0);
        EXPECT_DOUBLE_EQ(data.Stepover.GetMaxRatio(), c.stepoverMax) << c.position;
        EXPECT_DOUBLE_EQ(data.Overlap.GetMinRatio(), c.overlapMin) << c.position;
        EXPECT_EQ(data.Overlap.GetMaxRatio(), 1.0);
    }
}
