/*
 * Checks nine kinds of machining tool: names, profiles, depth and radius formulas, pass depths,
 * unit-converting clones, offset tools and archive records. Data supplies the shared cutting
 * values and EveryKind builds one tool of each kind in a fixed order, on which the tests that walk
 * the list with parallel arrays depend. Store and Load turn a tool into archive bytes and back,
 * and the record tests change those bytes in between to see what is refused. Expected values are
 * mostly worked out from the geometry beside each check.
 */
#include "geometry/geProfileCurve.h"
#include "geometry/vdContour.h"
#include "geometry/vdLineSpan.h"
#include "machining/mcBallNoseTool.h"
#include "machining/mcDiamondDragTool.h"
#include "machining/mcDrillTool.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcEngravingTool.h"
#include "machining/mcFormTool.h"
#include "machining/mcRadiusedEndMillTool.h"
#include "machining/mcRadiusedEngravingTool.h"
#include "machining/mcVBitTool.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "util/utUuid.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Converts degrees to radians for the trigonometric functions, as in std::tan(59 * kDeg).
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Stepdown is a quarter and stepover half of the diameter, so a 6 mm tool gets 1.5 and 3. Without
// a name the tool makes its own default one, which the naming tests rely on.
std::unique_ptr<mcToolData> Data(bool inMM, double diameter, bool named = false)
{
    auto p = std::make_unique<mcToolData>();
    p->m_inMM = inMM;
    p->m_diameter = diameter;
    p->m_stepdown = diameter / 4;
    p->m_stepover = diameter / 2;
    p->m_feedRate = 1000;
    p->m_plungeRate = 250;
    p->m_spindleSpeed = 18000;
    p->m_toolNumber = 5;
    if (named)
        p->SetName("Minha");
    return p;
}

// Vertices count from 0 at the tip upwards, with x as the radius and y as the height. Neither the
// profile nor the vertex is checked for null, so use it just for tools known to have that vertex.
gePoint2 Vertex(const mcTool& tool, int i)
{
    const geProfileVertex* v = tool.GetProfile()->GetVertex(i);
    return v->Position();
}

// Compares exactly, so it suits coordinates that come out without rounding, such as 3 or 25.
// Vertices that depend on an angle are compared with a tolerance instead.
void ExpectPoint(const gePoint2& p, double x, double y)
{
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
}

// WriteObject puts the class name before the tool's record, which lets Load create the right class
// and lets a later test find the record by searching for that name. The archive is closed before
// the bytes are taken.
std::vector<uint8_t> Store(const mcTool* tool)
{
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        ar.WriteObject(tool);
        ar.Close();
    }
    return file.Data();
}

// The result belongs to the caller. An exception from a refused record passes straight through,
// and the tests of damaged records catch it.
std::unique_ptr<mcTool> Load(const std::vector<uint8_t>& bytes)
{
    fwMemFile file(bytes);
    fwArchive ar(&file, fwArchive::load);
    mcTool* tool = nullptr;
    ar >> tool;
    return std::unique_ptr<mcTool>(tool);
}

// One tool of every kind, in millimetres.
std::vector<std::unique_ptr<mcTool>> EveryKind(bool inMM)
{
    // The size follows the unit: 6 mm, or 0.25 inch when inMM is false. The order below has to
    // match the arrays of types, class names and version offsets in the tests, so a new kind means
    // extending those too.
    const double d = inMM ? 6.0 : 0.25;
    std::vector<std::unique_ptr<mcTool>> tools;
    tools.push_back(std::make_unique<mcBallNoseTool>(*Data(inMM, d)));
    tools.push_back(std::make_unique<mcEndMillTool>(*Data(inMM, d), 0.0, true));
    tools.push_back(std::make_unique<mcRadiusedEndMillTool>(d / 6, *Data(inMM, d)));
    tools.push_back(std::make_unique<mcVBitTool>(60.0, *Data(inMM, d)));
    tools.push_back(std::make_unique<mcEngravingTool>(30.0, d / 10, *Data(inMM, d)));
    tools.push_back(std::make_unique<mcRadiusedEngravingTool>(20.0, d / 8, *Data(inMM, d)));
    tools.push_back(std::make_unique<mcDrillTool>(*Data(inMM, d), 118.0));
    // The curve is destroyed when this function returns, so the form tool has to hold a copy of
    // its own.
    std::unique_ptr<geProfileCurve> form(
        geProfileCurve::FromPoints({{0, 0}, {d / 2, d / 4}, {d / 2, 2 * d}, {0, 2 * d}}));
    tools.push_back(std::make_unique<mcFormTool>(form.get(), *Data(inMM, d)));
    tools.push_back(std::make_unique<mcDiamondDragTool>(d / 20, 90.0, *Data(inMM, d)));
    return tools;
}

TEST(mcToolKinds, TypesNamesAndProfiles)
{
    const mcToolType types[] = {BALL_NOSE,          END_MILL,      RADIUSED_END_MILL, VBIT,        ENGRAVING,
                                RADIUSED_ENGRAVING, THROUGH_DRILL, FORM_TOOL,         DIAMOND_DRAG};
    const char* classes[] = {"mcBallNoseTool", "mcEndMillTool",   "mcRadiusedEndMillTool",
                             "mcVBitTool",     "mcEngravingTool", "mcRadiusedEngravingTool",
                             "mcDrillTool",    "mcFormTool",      "mcDiamondDragTool"};
    const auto tools = EveryKind(true);
    for (size_t i = 0; i < tools.size(); ++i) {
        EXPECT_EQ(tools[i]->GetType(), types[i]) << classes[i];
        EXPECT_STREQ(tools[i]->GetRuntimeClass()->m_name, classes[i]);
        EXPECT_TRUE(tools[i]->HasProfileTables()) << classes[i];
        // Every kind is built with diameter 6, so its radius must be 3 whatever the shape of its
        // tip.
        EXPECT_NEAR(tools[i]->GetRadius(true), 3.0, 1e-5) << classes[i];
        EXPECT_FALSE(tools[i]->GetName().isEmpty()) << classes[i];
        // Archive records name their class, so each class has to be found by name and be able to
        // create an empty object.
        ASSERT_NE(fwRuntimeClass::FromName(classes[i]), nullptr);
        std::unique_ptr<fwObject> made(fwRuntimeClass::FromName(classes[i])->CreateObject());
        EXPECT_NE(made, nullptr);
    }
    // A name given with the data is kept.
    const mcBallNoseTool named(*Data(true, 6, true));
    EXPECT_EQ(named.GetName(), QStringLiteral("Minha"));
}

TEST(mcToolKinds, DescriptionsAndDefaultNames)
{
    // A null name means the default name equals the description. Where they differ, the name of
    // the two tools with a rounded tip shows twice the tip value, 2.0 for a tip of 1.0 and 0.5 for
    // 0.25, and the diamond drag keeps the name of the V-bit it is built on.
    const struct
    {
        std::function<mcTool*()> make;
        const char* description;
        const char* name;
    } cases[] = {
        {[] { return new mcBallNoseTool(*Data(true, 6)); }, "Ponta Esférica 6mm Diâmentro", nullptr},
        {[] { return new mcBallNoseTool(*Data(false, 0.25)); }, "Ponta Esférica 0.25 polegadas Diâmentro", nullptr},
        {[] { return new mcEndMillTool(*Data(true, 6.35), 0, false); }, "Topo Raso (6.35 mm)", nullptr},
        {[] { return new mcEndMillTool(*Data(false, 0.125), 0, false); }, "Topo Raso (0.125 polegadas)", nullptr},
        {[] { return new mcRadiusedEndMillTool(1.0, *Data(true, 6)); }, "Radiused Slot Drill - Tip 1.0, 6mm Dia ",
         "Radiused Slot Drill - Tip 2.0, 6mm Dia "},
        {[] { return new mcVBitTool(90, *Data(true, 6)); }, "Fresa em V (90 graus 6 mm)", nullptr},
        {[] { return new mcVBitTool(60.5, *Data(false, 0.5)); }, "Fresa em V (60.5 graus 0.5 polegadas)", nullptr},
        {[] { return new mcEngravingTool(30, 0.5, *Data(true, 3)); }, "Gravação - 30 Graus Ponta 0.5 - 3 mm", nullptr},
        {[] { return new mcRadiusedEngravingTool(10, 0.25, *Data(true, 3)); },
         "Tapered Ball Nose - 10 Deg Tip 0.25, 3 mm ", "Tapered Ball Nose - 10 Deg Tip 0.5, 3 mm "},
        {[] { return new mcDrillTool(*Data(true, 8), 118); }, "Broca - 8mm Dia", nullptr},
        {[] {
             // The curve ends with this lambda while the tool lives on, so the tool must not refer
             // to it.
             std::unique_ptr<geProfileCurve> c(geProfileCurve::FromPoints({{0, 0}, {2, 1}, {2, 5}, {0, 5}}));
             return new mcFormTool(c.get(), *Data(true, 4));
         },
         "Forma - 4mm Dia", nullptr},
        {[] { return new mcDiamondDragTool(0.3, 90, *Data(true, 3)); }, "Arraste do Diamante (90 graus 0.3 mm)",
         "Fresa em V (90 graus 3 mm)"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<mcTool> tool(c.make());
        // The texts contain accented letters, so they are decoded as UTF-8 before the comparison.
        EXPECT_EQ(tool->GetDescription(), QString::fromUtf8(c.description));
        EXPECT_EQ(tool->GetName(), QString::fromUtf8(c.name ? c.name : c.description)) << c.description;
    }
}

TEST(mcToolKinds, ProfileEdgeCases)
{
    // V-bit shanks: 6 mm for a 20 mm bit, the full 4 mm for a 4 mm bit.
    const mcVBitTool big(90, *Data(true, 20));
    EXPECT_NEAR(Vertex(big, 3).x, 3.0, 1e-12);
    EXPECT_NEAR(Vertex(big, 2).y - Vertex(big, 1).y, 3.0, 1e-12);
    // The cone of this 90 degree bit is as high as its radius, 10. The straight edge adds 3 and
    // the rest up to the top 18, which makes 31.
    EXPECT_NEAR(Vertex(big, 5).y, 10 + 3 + 18, 1e-9);
    const mcVBitTool small(90, *Data(true, 4));
    EXPECT_NEAR(Vertex(small, 3).x, 2.0, 1e-12);
    // Each unit of radius adds 1 / tan 45 = 1 of depth on a 90 degree bit.
    EXPECT_NEAR(small.GetDepthPerRadius(), 1.0, 1e-6);

    // An end mill of length 0 in millimetres: 25 high at the radius, the shank to 8 diameters.
    const mcEndMillTool mill(*Data(true, 6), 0, false);
    ExpectPoint(Vertex(mill, 1), 3, 0);
    ExpectPoint(Vertex(mill, 2), 3, 25);
    ExpectPoint(Vertex(mill, 3), 3, 48);
    EXPECT_TRUE(mill.HasFlat());
    // Compared exactly, so the conversion has to be a single float division by 25.4.
    EXPECT_EQ(mill.GetFlatRadius(false), 3.0f / 25.4f);
    const mcEndMillTool inchMill(*Data(false, 0.25), 0, false);
    // In inches the default cutting height is 1 and not 25 mm converted.
    EXPECT_EQ(Vertex(inchMill, 2).y, 1.0);
    // Tapered, D 2, L 25: tan(2 deg) x 25 = 0.873 is capped at D / 8.
    EXPECT_NEAR(EndMillTaperOffset(25), 0.873, 0.0005);
    const mcEndMillTool tapered(*Data(true, 2), 25, true);
    // The limit is 2 / 8 = 0.25, so the tip radius becomes 1 - 0.25 = 0.75.
    EXPECT_NEAR(Vertex(tapered, 1).x, 0.75, 1e-12);
    const mcEndMillTool slight(*Data(true, 20), 10, true);
    // Here the taper is tan 2 x 10 = 0.349, below the limit of 20 / 8 = 2.5, so it applies in full
    // and the tip radius is about 9.651.
    EXPECT_NEAR(Vertex(slight, 1).x, 10 - std::tan(2 * kDeg) * 10, 1e-12);

    // A corner radius above half the diameter becomes half the diameter: a ball end.
    const mcRadiusedEndMillTool ball(5, *Data(true, 6));
    EXPECT_EQ(ball.GetCornerRadius(true), 3.0f);
    EXPECT_EQ(ball.GetCornerRadius(false), 3.0f / 25.4f);
    // With the corner reduced to 3 the flat disappears, and the arc runs from the tip directly to
    // (3, 3).
    ExpectPoint(Vertex(ball, 1), 3, 3);
    const mcRadiusedEndMillTool corner(1, *Data(true, 6));
    ExpectPoint(Vertex(corner, 1), 2, 0);
    ExpectPoint(Vertex(corner, 2), 3, 1);
    ExpectPoint(Vertex(corner, 3), 3, 31);
    // Radius 2.5 lies 0.5 into the corner arc, which starts at 2. There the arc has risen 1 - cos
    // 30 = 0.134; the wide tolerance allows for a depth read from a table.
    EXPECT_NEAR(corner.GetDepthAtRadius(2.0f + std::sin(M_PI / 6), true), 1 - std::cos(M_PI / 6), 0.02);

    // Tapered ball nose angles: 200 becomes 100, 400 becomes 90.
    EXPECT_EQ(mcRadiusedEngravingTool(200, 0.5, *Data(true, 6)).GetAngle(), 100.0);
    EXPECT_EQ(mcRadiusedEngravingTool(400, 0.5, *Data(true, 6)).GetAngle(), 90.0);
    const mcRadiusedEngravingTool taper(20, 0.5, *Data(true, 6));
    // The half angle is 10 degrees, so the ball meets the cone at radius 0.5 x cos 10 = 0.492 and
    // height 0.5 - 0.5 x sin 10 = 0.413.
    EXPECT_NEAR(taper.GetTangentRadius(), 0.5 * std::cos(10 * kDeg), 1e-6);
    EXPECT_NEAR(taper.GetTangentHeight(), 0.5 - 0.5 * std::sin(10 * kDeg), 1e-6);
    EXPECT_NEAR(taper.GetTangentRadiusSquared(), std::pow(0.5 * std::cos(10 * kDeg), 2), 1e-6);
    EXPECT_EQ(taper.GetTipRadius(true), 0.5f);
    // The arc ends at the tangent point, where the cone starts with the same slope.
    EXPECT_NEAR(Vertex(taper, 1).x, taper.GetTangentRadius(), 1e-6);
    // The cone side stands 80 degrees from the horizontal. From the tangent point to radius 3 it
    // rises about 2.508 x 5.671 = 14.22, and with the height of the arc the depth is about 14.63.
    const double slope = std::tan(80 * kDeg);
    EXPECT_NEAR(taper.GetMaxCuttingDepth(true), (3 - taper.GetTangentRadius()) * slope + taper.GetTangentHeight(),
                1e-3);
    // Radius 0.2 lies inside the tangent radius, so the circle applies and not the cone: 0.5 -
    // sqrt(0.21) is about 0.042.
    EXPECT_NEAR(taper.GetDepthAtRadius(0.2f, true), 0.5 - std::sqrt(0.25 - 0.04), 0.011);

    // Drill points: 180 becomes flat; 118 reaches the radius at R / tan 59.
    const mcDrillTool flat(*Data(true, 8), 180);
    EXPECT_EQ(flat.GetPointAngle(), 0.0);
    ExpectPoint(Vertex(flat, 1), 4, 0);
    // A negative point angle is also taken as flat.
    EXPECT_EQ(mcDrillTool(*Data(true, 8), -5).GetPointAngle(), 0.0);
    const mcDrillTool drill(*Data(true, 8), 118);
    EXPECT_NEAR(Vertex(drill, 1).y, 4 / std::tan(59 * kDeg), 1e-12);
    // The drill's profile ends at ten times its diameter of 8.
    EXPECT_EQ(Vertex(drill, 2).y, 80.0);

    // A form tool from a closed vector has no profile, and cannot be cloned; from an open one it has.
    vdContour closed(0.01);
    closed.AppendSpan(new vdLineSpan(gePoint3(0, 0, 0), gePoint3(2, 0, 0)));
    closed.AppendSpan(new vdLineSpan(gePoint3(2, 0, 0), gePoint3(2, 2, 0)));
    closed.AppendSpan(new vdLineSpan(gePoint3(2, 2, 0), gePoint3(0, 0, 0)));
    // Makes sure the three spans really form a closed triangle; otherwise the checks below would
    // pass or fail for another reason.
    ASSERT_TRUE(closed.IsClosed());
    const mcFormTool none(&closed, *Data(true, 4));
    EXPECT_FALSE(none.HasProfileTables());
    EXPECT_EQ(none.Clone(true), nullptr);
    // The cast picks the constructor that takes a contour, as a bare nullptr would fit the one for
    // a profile curve equally well. A null contour gives a tool without a profile.
    EXPECT_FALSE(mcFormTool(static_cast<const vdContour*>(nullptr), *Data(true, 4)).HasProfileTables());
    vdContour open(0.01);
    open.AppendSpan(new vdLineSpan(gePoint3(0, 0, 0), gePoint3(2, 1, 0)));
    open.AppendSpan(new vdLineSpan(gePoint3(2, 1, 0), gePoint3(2, 4, 0)));
    open.AppendSpan(new vdLineSpan(gePoint3(2, 4, 0), gePoint3(0, 4, 0)));
    const mcFormTool form(&open, *Data(true, 4));
    ASSERT_TRUE(form.HasProfileTables());
    EXPECT_NEAR(form.GetRadius(true), 2.0, 1e-5);
    std::unique_ptr<mcTool> formClone(form.Clone(false));
    ASSERT_NE(formClone, nullptr);
    // The clone is in inches, so its curve has to be scaled along with the diameter: 2 / 25.4 is
    // about 0.0787.
    EXPECT_NEAR(formClone->GetRadius(false), 2.0 / 25.4, 1e-6);

    // The diamond drag's stepdown: 0.99 x the depth at half the diameter.
    const mcDiamondDragTool drag(0.2, 90, *Data(true, 3));
    // The constructor replaces the 0.75 that Data supplied. At 90 degrees the depth at radius 1.5
    // is 1.5, so the stepdown is about 1.485.
    EXPECT_NEAR(drag.GetToolData().m_stepdown, 0.99 * drag.LookupDepthAtRadius(1.5f, true), 1e-6);
    EXPECT_NEAR(drag.GetToolData().m_stepdown, 0.99 * 1.5, 0.02);
    EXPECT_EQ(drag.GetLineWidth(true), 0.2f);
}

TEST(mcToolKinds, ClosedFormsAndAngles)
{
    const mcVBitTool v(60, *Data(true, 10));
    // The side of a 60 degree bit leans 30 degrees from the axis, so depth per radius is 1 / tan
    // 30 = tan 60, about 1.732. Radius 2 then lies 3.46 deep and the full radius of 5 lies 8.66
    // deep.
    const double k = std::tan(60 * kDeg);
    EXPECT_NEAR(v.GetDepthAtRadius(2.0f, true), 2 * k, 1e-5);
    EXPECT_NEAR(v.GetRadiusAtDepth(2.0f, false), 2 / k, 1e-5); // both scale alike: no conversion
    EXPECT_NEAR(v.GetMaxCuttingDepth(true), 5 * k, 1e-4);
    EXPECT_NEAR(v.GetMaxCuttingDepth(false), 5 * k / 25.4, 1e-5);
    EXPECT_EQ(v.GetAngle(), 60.0);

    const mcEngravingTool e(90, 1.0, *Data(true, 6));
    // The constructor takes the width of the flat, 1.0, so the flat reaches to radius 0.5. At 0.4
    // the tool is still on it and the depth is 0.
    EXPECT_EQ(e.GetDepthAtRadius(0.4f, true), 0.0f);
    // Past the flat the depth counts from its edge: (1.5 - 0.5) / tan 45 = 1. GetRadiusAtDepth
    // reverses this and starts from 0.5 at depth 0.
    EXPECT_NEAR(e.GetDepthAtRadius(1.5f, true), 1.0, 1e-6);
    EXPECT_NEAR(e.GetDepthAtRadius(1.5f / 25.4f, false), 1.0 / 25.4, 1e-6);
    EXPECT_EQ(e.GetRadiusAtDepth(0.0f, true), 0.5f);
    EXPECT_NEAR(e.GetRadiusAtDepth(1.0f, true), 1.5, 1e-6);
    EXPECT_EQ(e.GetFlatRadius(true), 0.5f);
    EXPECT_TRUE(e.HasFlat());
    EXPECT_FALSE(mcEngravingTool(90, 0, *Data(true, 6)).HasFlat());
    // The cone spans from the flat's edge to the full radius, 3 - 0.5.
    EXPECT_NEAR(e.GetMaxCuttingDepth(true), 2.5, 1e-5);
    EXPECT_EQ(e.GetAngle(), 90.0);
    EXPECT_EQ(mcBallNoseTool(*Data(true, 6)).GetAngle(), 0.0);
    EXPECT_EQ(mcDiamondDragTool(0.1, 120, *Data(true, 6)).GetAngle(), 120.0);

    // The ball nose's profile: a quarter circle about (0, R).
    const mcBallNoseTool ball(*Data(true, 10));
    // At radius 3 on a circle of radius 5 the height is 5 - sqrt(25 - 9) = 1, and the line below
    // asks for the reverse. The tolerance covers steps in the stored profile.
    EXPECT_NEAR(ball.GetDepthAtRadius(3.0f, true), 5 - 4, 0.011);
    EXPECT_NEAR(ball.GetRadiusAtDepth(1.0f, true), 3.0, 0.011);
}

TEST(mcToolKinds, PassDepths)
{
    // V-bits at 60, 90 and 120 degrees: pass i is stepdown x sqrt(i + 1), and the passes reach the cut depth.
    for (double angle : {60.0, 90.0, 120.0}) {
        const mcVBitTool v(angle, *Data(true, 20));
        EXPECT_EQ(v.GetPassDepth(0, 1.0), 1.0f);
        // A negative pass index counts as the first pass.
        EXPECT_EQ(v.GetPassDepth(-3, 1.5), 1.5f);
        EXPECT_EQ(v.GetPassDepth(1, 1.0), float(std::sqrt(2.0)));
        EXPECT_EQ(v.GetPassDepth(2, 1.0), float(std::sqrt(3.0)));
        // Counts the passes that stay above the cut depth: 1, 1.41 and 1.73 are less than 2, so
        // three. The final pass at the full depth is not included, which is why 0.5 gives 0.
        EXPECT_EQ(v.GetNumPasses(1.0, 2.0), 3) << angle;
        EXPECT_EQ(v.GetNumPasses(1.0, 0.5), 0);
        // A stepdown of zero gives one pass instead of dividing by it.
        EXPECT_EQ(v.GetNumPasses(0.0, 5.0), 1);
        EXPECT_EQ(v.GetNumPasses(0.01, 1000.0), 100); // more than 100 passes
        for (double depth : {0.7, 2.0, 5.5, 9.0}) {
            const std::vector<float> passes = v.GetPassDepths(1.0, depth);
            ASSERT_FALSE(passes.empty());
            // The last pass is set to the requested depth itself, so the cut never ends short or
            // too deep. For 5.5 there are 30 passes below it, as 5.5 squared is 30.25, and the
            // final one makes 31.
            EXPECT_EQ(passes.back(), float(depth)) << angle << " " << depth;
            for (size_t i = 1; i < passes.size(); ++i)
                EXPECT_LT(passes[i - 1], passes[i]);
            EXPECT_EQ(int(passes.size()), v.GetNumPasses(1.0, depth) + 1);
        }
        // The section of a V grows with the square of its depth, so with depths of 1, sqrt 2, sqrt
        // 3 and so on each pass removes the same area. Nine such passes reach 3 exactly, without a
        // repeated last pass, and the angle plays no part.
        const std::vector<float> nine = v.GetPassDepths(1.0, 3.0);
        const std::vector<float> expected = {1.0f,
                                             float(std::sqrt(2.0)),
                                             float(std::sqrt(3.0)),
                                             2.0f,
                                             float(std::sqrt(5.0)),
                                             float(std::sqrt(6.0)),
                                             float(std::sqrt(7.0)),
                                             float(std::sqrt(8.0)),
                                             3.0f};
        EXPECT_EQ(nine, expected);
    }
    // The diamond drag passes like a V-bit; the other kinds step by the stepdown.
    const mcDiamondDragTool drag(0.1, 90, *Data(true, 6));
    EXPECT_EQ(drag.GetNumPasses(1.0, 2.0), 3);
    for (const auto& tool : EveryKind(true)) {
        if (tool->GetType() == VBIT || tool->GetType() == DIAMOND_DRAG)
            continue;
        // Whole steps that fit: three of 3 in 10.
        EXPECT_EQ(tool->GetNumPasses(3, 10), 3);
        // Pass indexes start at 0, so index 2 is the third step, 3 x 3 = 9.
        EXPECT_EQ(tool->GetPassDepth(2, 3), 9.0f);
        EXPECT_EQ(tool->GetPassDepths(3, 10), (std::vector<float>{3, 6, 9, 10}));
        EXPECT_EQ(tool->GetPassDepths(3, 9), (std::vector<float>{3, 6, 9}));
        EXPECT_EQ(tool->GetPassDepths(0, 4), (std::vector<float>{4}));
    }
}

TEST(mcToolKinds, ClonesAndEquality)
{
    const auto mm = EveryKind(true);
    // A second, separately built set shows that equality compares values and not objects.
    const auto again = EveryKind(true);
    for (size_t i = 0; i < mm.size(); ++i) {
        const mcTool& t = *mm[i];
        const char* cls = t.GetRuntimeClass()->m_name;
        EXPECT_TRUE(t.IsEqual(again[i].get())) << cls;
        EXPECT_FALSE(t.IsEqual(nullptr));
        // Each tool is compared with the next kind in the list, the last one with the first. A
        // diamond drag as the neighbour is left out of the check.
        EXPECT_FALSE(t.IsEqual(mm[(i + 1) % mm.size()].get()) && mm[(i + 1) % mm.size()]->GetType() != DIAMOND_DRAG)
            << cls;
        // Changed after the equal comparison and in the second set alone, so the tools in mm stay
        // as built for the rest of the loop.
        again[i]->GetToolData().m_toolNumber = 99;
        EXPECT_FALSE(t.IsEqual(again[i].get())) << cls; // different tool numbers

        // A clone in inches: same identity, name and rates; lengths divided by 25.4.
        std::unique_ptr<mcTool> inch(t.Clone(false));
        ASSERT_NE(inch, nullptr) << cls;
        EXPECT_STREQ(inch->GetRuntimeClass()->m_name, cls);
        EXPECT_TRUE(utUuidEqual(&inch->GetUUID(), &t.GetUUID()));
        EXPECT_EQ(inch->GetName(), t.GetName());
        EXPECT_FALSE(inch->IsInMM());
        // The feed rate has a unit of its own, so converting the lengths must leave its number
        // alone.
        EXPECT_EQ(inch->GetToolData().m_feedRate, 1000.0);
        EXPECT_NEAR(inch->GetRadius(true), t.GetRadius(true), 1e-5) << cls;
        // Both sides ask at the same physical radius, 0.05 inch or 1.27 mm, and the depth in mm is
        // then brought to inches. The tolerance leaves room for values taken from a table.
        EXPECT_NEAR(inch->GetDepthAtRadius(0.05f, false), t.GetDepthAtRadius(0.05f * 25.4f, true) / 25.4, 1e-3) << cls;
        EXPECT_NEAR(inch->GetFlatRadius(false), t.GetFlatRadius(false), 1e-6) << cls;
        EXPECT_NEAR(inch->GetMaxCuttingDepth(true), t.GetMaxCuttingDepth(true), 1e-4) << cls;
        EXPECT_EQ(inch->GetAngle(), t.GetAngle());
        // Back in millimetres, the clone equals the original again.
        std::unique_ptr<mcTool> back(inch->Clone(true));
        ASSERT_NE(back, nullptr);
        EXPECT_NEAR(back->GetToolData().m_diameter, 6.0, 1e-9) << cls;
    }
    const mcDiamondDragTool drag(0.5, 90, *Data(true, 6));
    std::unique_ptr<mcTool> dragInch(drag.Clone(false));
    EXPECT_EQ(static_cast<mcDiamondDragTool*>(dragInch.get())->GetLineWidth(false), 0.5f / 25.4f);
    const mcRadiusedEngravingTool taper(20, 0.5, *Data(true, 6));
    std::unique_ptr<mcTool> taperInch(taper.Clone(false));
    const auto* ti = static_cast<const mcRadiusedEngravingTool*>(taperInch.get());
    // A squared length scales with the square of the factor, so the clone divides it by 25.4
    // twice. Dividing once would leave it out of step with the tangent radius.
    EXPECT_NEAR(ti->GetTangentRadiusSquared(), taper.GetTangentRadiusSquared() / (25.4 * 25.4), 1e-9);
    EXPECT_EQ(ti->GetTipRadius(false), 0.5f / 25.4f);

    // Kind geometry takes part in equality.
    EXPECT_FALSE(mcVBitTool(60, *Data(true, 6)).IsEqual(std::make_unique<mcVBitTool>(90, *Data(true, 6)).get()));
    EXPECT_FALSE(
        mcEngravingTool(60, 1, *Data(true, 6)).IsEqual(std::make_unique<mcEngravingTool>(60, 2, *Data(true, 6)).get()));
    EXPECT_FALSE(mcRadiusedEndMillTool(1, *Data(true, 6))
                     .IsEqual(std::make_unique<mcRadiusedEndMillTool>(2, *Data(true, 6)).get()));
    EXPECT_FALSE(mcDrillTool(*Data(true, 6), 90).IsEqual(std::make_unique<mcDrillTool>(*Data(true, 6), 118).get()));
    // A diamond drag is a V-bit.
    EXPECT_TRUE(mcVBitTool(90, *Data(true, 6)).IsEqual(&drag));
    // The comparison is not symmetric: the V-bit accepts a drag, but the drag does not accept a
    // plain V-bit. Swapping the two sides of a comparison can therefore change its result.
    EXPECT_FALSE(drag.IsEqual(std::make_unique<mcVBitTool>(90, *Data(true, 6)).get()));
}

TEST(mcToolKinds, OffsetTools)
{
    const mcBallNoseTool ball(*Data(true, 6));
    // A negative offset is refused with null, while an offset of 0 gives an equal copy. Callers
    // have to be ready for null.
    EXPECT_EQ(ball.CreateOffsetTool(-1, true), nullptr);
    std::unique_ptr<mcTool> same(ball.CreateOffsetTool(0, true));
    ASSERT_NE(same, nullptr);
    EXPECT_TRUE(ball.IsEqual(same.get()));
    std::unique_ptr<mcTool> grown(ball.CreateOffsetTool(1, true));
    ASSERT_NE(grown, nullptr);
    // The offset is added all round, so 1 mm adds 2 to the diameter.
    EXPECT_EQ(grown->GetToolData().m_diameter, 8.0);
    EXPECT_NEAR(grown->GetRadius(true), 4.0, 1e-5);

    // V-bits, diamond drags and form tools give no offset tool, even for a valid offset.
    EXPECT_EQ(mcVBitTool(90, *Data(true, 6)).CreateOffsetTool(1, true), nullptr);
    EXPECT_EQ(mcDiamondDragTool(0.1, 90, *Data(true, 6)).CreateOffsetTool(1, true), nullptr);
    std::unique_ptr<geProfileCurve> c(geProfileCurve::FromPoints({{0, 0}, {2, 1}, {2, 5}, {0, 5}}));
    EXPECT_EQ(mcFormTool(c.get(), *Data(true, 4)).CreateOffsetTool(1, true), nullptr);

    const mcEngravingTool engraver(60, 1, *Data(true, 6));
    std::unique_ptr<mcTool> e(engraver.CreateOffsetTool(0.5, true));
    ASSERT_NE(e, nullptr);
    // The flat grows less than the outside: 0.5 x tan 30 = 0.289 brings its radius to 0.789, while
    // the outer radius gains the whole 0.5.
    EXPECT_NEAR(e->GetFlatRadius(true), 0.5 + 0.5 * std::tan(30 * kDeg), 1e-6);
    EXPECT_NEAR(e->GetRadius(true), 3.5, 1e-5);

    const mcRadiusedEndMillTool corner(1, *Data(true, 6));
    std::unique_ptr<mcTool> rc(corner.CreateOffsetTool(0.5, true));
    // A rounded corner grows by the offset itself, 1 + 0.5, and so does the tip of the tapered
    // tool below, 0.5 + 0.25.
    EXPECT_EQ(static_cast<mcRadiusedEndMillTool*>(rc.get())->GetCornerRadius(true), 1.5f);
    const mcRadiusedEngravingTool taper(20, 0.5, *Data(true, 6));
    std::unique_ptr<mcTool> rt(taper.CreateOffsetTool(0.25, true));
    EXPECT_EQ(static_cast<mcRadiusedEngravingTool*>(rt.get())->GetTipRadius(true), 0.75f);
    // The end mill's offset tool is rebuilt untapered with the default length.
    const mcEndMillTool mill(*Data(true, 6), 10, true);
    std::unique_ptr<mcTool> m(mill.CreateOffsetTool(1, true));
    // The original was tapered with length 10. At height 0 the new tool already has its full
    // radius of 4, so the taper is gone, and the next vertex shows the default height of 25.
    ExpectPoint(Vertex(*m, 1), 4, 0);
    ExpectPoint(Vertex(*m, 2), 4, 25);
    // Offset in the other units.
    std::unique_ptr<mcTool> drill(mcDrillTool(*Data(true, 25.4), 118).CreateOffsetTool(0.5, false));
    ASSERT_NE(drill, nullptr);
    // The 25.4 mm drill is first taken as 1 inch, and the offset of 0.5 inch on both sides makes
    // 2.
    EXPECT_NEAR(drill->GetToolData().m_diameter, 2.0, 1e-9);
}

TEST(mcToolKinds, ArchiveRoundTrips)
{
    for (bool inMM : {true, false}) {
        for (const auto& tool : EveryKind(inMM)) {
            const char* cls = tool->GetRuntimeClass()->m_name;
            const std::vector<uint8_t> bytes = Store(tool.get());
            const auto read = Load(bytes);
            ASSERT_NE(read, nullptr) << cls;
            EXPECT_STREQ(read->GetRuntimeClass()->m_name, cls);
            EXPECT_TRUE(tool->IsEqual(read.get())) << cls;
            EXPECT_TRUE(utUuidEqual(&read->GetUUID(), &tool->GetUUID()));
            EXPECT_EQ(read->GetDescription(), tool->GetDescription());
            EXPECT_EQ(read->GetName(), tool->GetName());
            // Compared exactly, since a tool read back must cut to the very same depth as the one
            // stored. The same holds for the depth at half the radius.
            EXPECT_EQ(read->GetMaxCuttingDepth(true), tool->GetMaxCuttingDepth(true)) << cls;
            EXPECT_EQ(read->GetDepthAtRadius(tool->GetRadius(true) / 2, true),
                      tool->GetDepthAtRadius(tool->GetRadius(true) / 2, true))
                << cls;
            // Storing the tool again must give identical bytes, which also catches a field that
            // the comparisons above do not look at.
            EXPECT_EQ(Store(read.get()), bytes) << cls;
        }
    }
}

// Replaces the int32 at `fromEnd` bytes before the end of the bytes.
std::vector<uint8_t> PatchVersion(std::vector<uint8_t> bytes, size_t fromEnd, int32_t version)
{
    // An offset that leaves no room for four bytes returns the record unchanged. Load would then
    // succeed, and the test would report the missing exception.
    if (fromEnd < 4 || fromEnd > bytes.size())
        return bytes;
    std::memcpy(bytes.data() + bytes.size() - fromEnd, &version, 4);
    return bytes;
}

TEST(mcToolKinds, KindRecordVersions)
{
    const auto tools = EveryKind(true);
    // Bytes from the end to each kind's version: its own fields after it.
    const size_t versionAt[] = {4, 4, 8, 12, 16, 28, 12, 4, 12};
    const char* texts[] = {"mcToolData::Serialize - wrong version",       "mcEndMillTool::Serialize - wrong version",
                           "mcToolData::Serialize - wrong version",       "mcToolData::Serialize - wrong version",
                           "mcToolData::Serialize - wrong version",       "mcToolData::Serialize - wrong version",
                           "mcDrillTool::Serialize - wrong version",      "mcFormTool::Serialize - wrong version",
                           "mcDiamondDragTool::Serialize - wrong version"};
    for (size_t i = 0; i < tools.size(); ++i) {
        const std::vector<uint8_t> bytes = Store(tools[i].get());
        // The diamond drag at index 8 already uses version 2, so its first unknown version is 3.
        const int32_t wrong = i == 8 ? 3 : 2;
        try {
            Load(PatchVersion(bytes, versionAt[i], wrong));
            // Reached when Load returns normally, so a version accepted by mistake fails the test.
            ADD_FAILURE() << texts[i] << ": no exception";
        } catch (const fwTextException& e) {
            EXPECT_STREQ(e.what(), texts[i]);
        }
    }
    // An angle that is no number is refused: a V-bit's sets the depth of every cut.
    for (const auto& [i, text] : {std::pair<size_t, const char*>{3, "mcVBitTool::Serialize - invalid data"},
                                  std::pair<size_t, const char*>{6, "mcDrillTool::Serialize - invalid data"}}) {
        std::vector<uint8_t> bytes = Store(tools[i].get());
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // In both kinds the angle is the last field, so the final eight bytes are the ones to
        // replace. A NaN compares false with every number, so a check that merely rejects values
        // too small or too large would let it through.
        std::memcpy(bytes.data() + bytes.size() - 8, &nan, 8);
        try {
            Load(bytes);
            ADD_FAILURE() << text << ": no exception";
        } catch (const fwTextException& e) {
            EXPECT_STREQ(e.what(), text);
        }
    }
    // A diamond drag of a version-1 record has no line width in it: 0.1; converting it converts the width.
    mcDiamondDragTool drag(0.4, 90, *Data(true, 6));
    std::vector<uint8_t> bytes = Store(&drag);
    // Removes the line width, a double at the end of the record. The version is then the last
    // field, which is why the next call patches it at 4 bytes from the end and not at 12.
    bytes.resize(bytes.size() - 8);
    bytes = PatchVersion(bytes, 4, 1);
    const auto read = Load(bytes);
    ASSERT_NE(read, nullptr);
    const auto* d = static_cast<const mcDiamondDragTool*>(read.get());
    // The width of 0.4 is gone with the removed bytes, so the result must be the default and not
    // the value the tool was made with.
    EXPECT_EQ(d->GetLineWidth(true), 0.1f);
    std::unique_ptr<mcTool> inch(d->Clone(false));
    EXPECT_EQ(static_cast<const mcDiamondDragTool*>(inch.get())->GetLineWidth(false), 0.1f / 25.4f);
}

TEST(mcToolKinds, ARecordOfAnotherKindThanItsClassIsRefused)
{
    // The kind of a record (after its class name and the base part's version) is taken for its class by the
    // tools' users: an end mill's record saying "tapered ball nose" was read, and the database editor then read
    // the end mill as one.
    const auto tools = EveryKind(true);
    for (size_t i = 0; i < tools.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<uint8_t> bytes = Store(tools[i].get());
        const std::string name = tools[i]->GetRuntimeClass()->m_name;
        const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
        ASSERT_NE(at, bytes.end());
        // The class name is followed by four bytes for the base version, and the kind comes next.
        const size_t kindAt = size_t(at - bytes.begin()) + name.size() + 4;
        int32_t own = 0;
        std::memcpy(&own, bytes.data() + kindAt, 4);
        // Proves that the computed position really holds the kind before anything is overwritten
        // there.
        ASSERT_EQ(own, int32_t(tools[i]->GetType()));
        // The unchanged record loads, so a refusal below can come from the kind alone.
        ASSERT_NE(Load(bytes), nullptr);
        // Covers kinds that are valid for other classes as well as 77 and -1. The tool's own kind
        // is skipped, as it must load.
        for (int32_t kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 77, -1}) {
            if (kind == own)
                continue;
            std::vector<uint8_t> other = bytes;
            std::memcpy(other.data() + kindAt, &kind, 4);
            try {
                Load(other);
                ADD_FAILURE() << "kind " << kind << " read";
            } catch (const fwTextException& e) {
                EXPECT_STREQ(e.what(), "mcTool::Serialize - invalid data") << kind;
            }
        }
    }
}

TEST(mcToolKinds, RecordsWithoutProfileRebuildIt)
{
    // A record whose base part carries no profile: the kinds with numbers of their own rebuild it.
    const mcVBitTool v(90, *Data(true, 6));
    mcVBitTool bare;
    bare.CopyFrom(v, true); // the same data and angle, then written with the profile left out
    std::vector<uint8_t> bytes = Store(&v);
    // The profile is stored as an int32 byte count followed by that many bytes. The search looks
    // for the four bytes of the count and takes the first match as the start of the profile.
    const int32_t size = v.GetProfile()->ByteSize();
    auto at = std::search(bytes.begin(), bytes.end(), reinterpret_cast<const uint8_t*>(&size),
                          reinterpret_cast<const uint8_t*>(&size) + 4);
    ASSERT_NE(at, bytes.end());
    const size_t pos = size_t(at - bytes.begin());
    std::vector<uint8_t> stripped(bytes.begin(), bytes.begin() + long(pos));
    const int32_t zero = 0;
    stripped.insert(stripped.end(), reinterpret_cast<const uint8_t*>(&zero),
                    reinterpret_cast<const uint8_t*>(&zero) + 4);
    // Continues behind the old count and the profile bytes, so the record differs from the
    // original just in having a count of zero and no profile. The fields after it, including the
    // angle, stay intact.
    stripped.insert(stripped.end(), bytes.begin() + long(pos + 4 + size_t(size)), bytes.end());
    const auto read = Load(stripped);
    ASSERT_NE(read, nullptr);
    // The tables can only come from the stored diameter and angle now, and the radius of 3 shows
    // that they were built from the right ones.
    EXPECT_TRUE(read->HasProfileTables());
    EXPECT_TRUE(v.IsEqual(read.get()));
    EXPECT_NEAR(read->GetRadius(true), 3.0, 1e-5);
}

TEST(mcToolKinds, DumpShowsTheFields)
{
    QJsonObject out;
    // Dump adds its fields to the object it is given, so the temporary tool may be gone when they
    // are checked.
    mcDiamondDragTool(0.25, 60, *Data(true, 6)).Dump(out);
    EXPECT_EQ(out[QStringLiteral("type")].toInt(), int(DIAMOND_DRAG));
    EXPECT_EQ(out[QStringLiteral("angle")].toDouble(), 60.0);
    EXPECT_EQ(out[QStringLiteral("lineWidth")].toDouble(), 0.25);
    // The shared cutting values sit in a nested object, while the kind's own fields, such as the
    // angle and line width, lie beside it at the top level.
    EXPECT_EQ(out[QStringLiteral("toolData")].toObject()[QStringLiteral("diameter")].toDouble(), 6.0);
    EXPECT_GT(out[QStringLiteral("profileBytes")].toInt(), 216);
    EXPECT_EQ(out[QStringLiteral("description")].toString(), QStringLiteral("Arraste do Diamante (60 graus 0.25 mm)"));
}

} // namespace
