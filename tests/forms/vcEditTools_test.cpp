// The fillet, measure, trim and pan tools of the 2D view on a stand-in job, with the forms they read stood in.

#include "drawing/umUndoRedoState.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadMarker.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdLineSpan.h"
#include "tests/forms/fmViewFixture.h"
#include "view2d/vcDrawingForm.h"
#include "view2d/vcFilletTool.h"
#include "view2d/vcMeasureReadout.h"
#include "view2d/vcMeasureTool.h"
#include "view2d/vcPanTool.h"
#include "view2d/vcTrimTool.h"

#include <cmath>
#include <optional>

namespace {

// The drawing form as the tools see it: the fillet values, and whether it was asked to leave the tool box.
class FormStandIn : public vcDrawingForm
{
public:
    // Building a FormStandIn makes it the form the tools find and destroying it leaves none shown,
    // so a test only has to keep one alive as a local while it clicks.
    FormStandIn() { SetShown(this); }
    ~FormStandIn() override { SetShown(nullptr); }
    // Returns false and leaves *out untouched while `fillet` is off, which is how a test plays a
    // form that offers no fillet values.
    bool GetFilletChoice(vcFilletChoice* out) const override
    {
        // The radius handed out has already gone through ToolRadius for the chosen type, so tests
        // set the plain radius: 2 with type 1 reaches the tool as 2 x sqrt 2.
        if (!fillet)
            return false;
        *out = vcFilletChoice{vcFilletTool::ToolRadius(radius, type), type};
        return true;
    }
    void RemoveFromToolbox() override
    {
        // Counted as well as hidden, so a test can tell that the tool asked for it exactly once.
        ++removed;
        SetShown(nullptr);
    }
    bool fillet = true;
    double radius = 2.0;
    int type = 0;
    int removed = 0;
};

class EditTools : public fmViewFixture
{
protected:
    // Puts every contour of the fixture text on the layer, in text order, and returns the last
    // one, or null if the text holds none. This makes no undo step, so tests can count steps from
    // 0 afterwards.
    vcCadContour* Add(const char* fixture)
    {
        vdContourFixture::ContourList list = vdContourFixture::Read(fixture);
        vcCadContour* last = nullptr;
        for (auto& c : list) {
            // release() gives up the list's ownership, so the list no longer deletes the contour
            // when it goes out of scope.
            last = new vcCadContour(c.release());
            Layer()->AddObject(last, false);
        }
        return last;
    }
    // Makes the named tool current and returns it as a T. The result is null if the current tool
    // is not a T afterwards, so a wrong name shows up as a null pointer.
    template <class T> T* Use(const char* name)
    {
        doc.GetToolManager()->SetCurrentTool(QString::fromLatin1(name), &view);
        return dynamic_cast<T*>(Current());
    }
    // Counts every object on the layer, markers included, whereas Contours() picks out the
    // contours alone.
    int Objects() { return int(Layer()->GetObjects().GetCount()); }
    // Contours come in layer order, which the trim tests rely on: an untouched vector comes first
    // and a new remainder after it. The pointers are fetched afresh on each call, so call it again
    // after an edit or an undo.
    std::vector<vcCadContour*> Contours()
    {
        std::vector<vcCadContour*> out;
        for (POSITION pos = Layer()->GetObjects().GetHeadPosition(); pos;)
            if (auto* c = fwDynamicCast<vcCadContour>(vcCadObjectList::GetNext(pos)))
                out.push_back(c);
        return out;
    }
    // The front of the list is the newest step. The result is 0 when there is nothing to undo.
    int LastUndoText() { return doc.Undo().UndoStates().empty() ? 0 : doc.Undo().UndoStates().front()->GetTextId(); }
};

constexpr double kEps = 1e-6;

// Compares each axis on its own, so the accepted area is a square of half-width `tol` and not a
// circle.
bool Near(const gePoint2& a, const gePoint2& b, double tol = 1e-9)
{
    return std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol;
}

// Checks x and y only; z is not compared. The checks do not end the test, so both coordinates are
// reported with the same label.
void ExpectPoint(const gePoint3& p, double x, double y, const char* what)
{
    EXPECT_NEAR(p.x, x, kEps) << what;
    EXPECT_NEAR(p.y, y, kEps) << what;
}

// --- fillet -------------------------------------------------------------------------------------------------

// One expected span: a line (bulge unset) or an arc with its bulge.
struct SpanWant
{
    double x0, y0, x1, y1;
    // Bulge is the tangent of a quarter of the arc's sweep, positive for a left turn: 1 is a half
    // circle, and a 90 degree arc gives tan 22.5 = 0.414.
    std::optional<double> bulge;
};

struct CornerCase
{
    const char* name;
    // Start, corner node and end: the incoming line runs s to n and the outgoing one n to e.
    gePoint3 s, n, e;
    double r;
    int type;
    // Matters for the T-bone, type 2: 1 cuts the incoming line, 2 the outgoing one, and 0 lets the
    // lengths decide.
    int side;
    std::vector<SpanWant> spans; // empty: refused
};

TEST(FilletCorners, ComputeFilletAgainstWorkedCorners)
{
    const double q = std::tan(M_PI / 8.0); // a quarter circle's bulge
    // Bulge of a 120 degree arc. Lines with an inside angle of 60 degrees turn by 120, and a
    // quarter of that is 30 degrees.
    const double sixth = std::tan(M_PI / 6.0);
    const double nan = std::nan("");
    // A round fillet cuts each line back by r x tan(turn / 2): radius 2 at a right angle takes 2,
    // so 10 becomes 8, and radius 1 at a 120 degree turn takes sqrt 3. A line used up whole leaves
    // no span, so radius 10 yields the arc alone. A T-bone takes 2r from one line only: with r =
    // 2, a line of 10 keeps 6, one of 6 keeps 2, and one of 3 is refused.
    const std::vector<CornerCase> cases = {
        {"right angle, left turn", {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, 2, 0, 0,
         {{0, 0, 8, 0, {}}, {8, 0, 10, 2, q}, {10, 2, 10, 10, {}}}},
        {"right angle, right turn", {0, 0, 0}, {10, 0, 0}, {10, -10, 0}, 2, 0, 0,
         {{0, 0, 8, 0, {}}, {8, 0, 10, -2, -q}, {10, -2, 10, -10, {}}}},
        {"inside angle of 60 degrees", {0, 0, 0}, {10, 0, 0}, {5, 5 * std::sqrt(3.0), 0}, 1, 0, 0,
         {{0, 0, 10 - std::sqrt(3.0), 0, {}}, {10 - std::sqrt(3.0), 0, 10 - std::sqrt(3.0) / 2, 1.5, sixth}, {10 - std::sqrt(3.0) / 2, 1.5, 5, 5 * std::sqrt(3.0), {}}}},
        {"the radius uses both lines whole", {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, 10, 0, 0, {{0, 0, 10, 10, q}}},
        {"a little too long, within the slack", {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, 10.0005, 0, 0,
         {{0, 0, 10, 10, q}}},
        {"too long for the lines", {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, 10.01, 0, 0, {}},
        {"straight on is no corner", {0, 0, 0}, {10, 0, 0}, {20, 0, 0}, 2, 0, 0, {}},
        {"back on itself is no corner", {0, 0, 0}, {10, 0, 0}, {5, 0, 0}, 2, 0, 0, {}},
        {"radius 0", {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, 0, 0, 0, {}},
        {"negative radius", {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, -1, 0, 0, {}},
        {"radius not a number", {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, nan, 0, 0, {}},
        {"huge radius", {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, 1e308, 0, 0, {}},
        {"dog-bone set-back of radius x sqrt 2", {0, 0, 0}, {10, 0, 0}, {10, 10, 0},
         vcFilletTool::ToolRadius(2, 1), 1, 0,
         {{0, 0, 10 - 2 * std::sqrt(2.0), 0, {}}, {10 - 2 * std::sqrt(2.0), 0, 10, 2 * std::sqrt(2.0), q},
          {10, 2 * std::sqrt(2.0), 10, 10, {}}}},
        {"T-bone, no side: the longer line is cut back", {0, 0, 0}, {10, 0, 0}, {10, 6, 0}, 2, 2, 0,
         {{0, 0, 6, 0, {}}, {6, 0, 10, 0, 1.0}, {10, 0, 10, 6, {}}}},
        {"T-bone on the outgoing line", {0, 0, 0}, {10, 0, 0}, {10, 6, 0}, 2, 2, 2,
         {{0, 0, 10, 0, {}}, {10, 0, 10, 4, 1.0}, {10, 4, 10, 6, {}}}},
        {"T-bone, no side, the outgoing line longer", {7, 0, 0}, {10, 0, 0}, {10, 6, 0}, 2, 2, 0,
         {{7, 0, 10, 0, {}}, {10, 0, 10, 4, 1.0}, {10, 4, 10, 6, {}}}},
        {"T-bone on an incoming line too short", {7, 0, 0}, {10, 0, 0}, {10, 6, 0}, 2, 2, 1, {}},
        {"T-bone with both lines too short", {7, 0, 0}, {10, 0, 0}, {10, 3, 0}, 2, 2, 0, {}},
        {"T-bone on a right turn bulges the other way", {0, 0, 0}, {10, 0, 0}, {10, -6, 0}, 2, 2, 0,
         {{0, 0, 6, 0, {}}, {6, 0, 10, 0, -1.0}, {10, 0, 10, -6, {}}}},
    };
    for (const CornerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lines share the node n and follow the contour's direction. The sign of the bulge
        // depends on that.
        const vdLineSpan a(c.s, c.n);
        const vdLineSpan b(c.n, c.e);
        vcFilletTool::Fillet out;
        // 0.001 is the slack on the lengths: radius 10.0005 on lines of 10 still passes, while
        // 10.01 is refused.
        const bool ok = vcFilletTool::ComputeFillet(c.r, &a, &b, c.type, c.side, 0.001, &out);
        EXPECT_EQ(ok, !c.spans.empty());
        // A null result pointer must give the same answer, so a caller can ask whether a corner
        // fits without building the spans.
        EXPECT_EQ(vcFilletTool::ComputeFillet(c.r, &a, &b, c.type, c.side, 0.001, nullptr), ok);
        if (!ok)
            continue;
        std::vector<const vdSpan*> got;
        // Any of the three parts may be absent. Those present are gathered in path order, which is
        // the order of the expected spans.
        for (const auto* s : {&out.first, &out.arc, &out.second}) {
            if (*s)
                got.push_back(s->get());
        }
        // This has to end the test on a mismatch, because the loop below indexes the expected
        // spans by the count found.
        ASSERT_EQ(got.size(), c.spans.size());
        for (size_t i = 0; i < got.size(); ++i) {
            ExpectPoint(got[i]->StartPoint3D(), c.spans[i].x0, c.spans[i].y0, "start");
            ExpectPoint(got[i]->EndPoint3D(), c.spans[i].x1, c.spans[i].y1, "end");
            auto* arc = dynamic_cast<const vdArcSpan*>(got[i]);
            // Also fatal, since the next check reads the bulge, which exists only for an expected
            // arc.
            ASSERT_EQ(arc != nullptr, c.spans[i].bulge.has_value()) << "span " << i;
            if (arc) {
                EXPECT_NEAR(arc->Bulge(), *c.spans[i].bulge, 1e-4) << "span " << i;
            }
        }
    }
}

TEST_F(EditTools, FilletAndRemoveACornerOfAClosedSquareAsOneUndoStepEach)
{
    // The tool reads radius and type from the shown form, so the form must exist before the first
    // click.
    FormStandIn form;
    vcCadContour* square = Add("contour closed\n p 0 0 0\n l 10 0 0\n l 10 10 0\n l 0 10 0\nend\n");
    auto* tool = Use<vcFilletTool>("vcFilletTool");
    ASSERT_TRUE(tool);
    // The point is 0.3 and 0.2 off the corner, so it counts as the corner only through the pick
    // distance. The cursor must promise what the click then does.
    EXPECT_EQ(tool->CursorAt(&view, gePoint2(10.3, 0.2), 2, 0), vcFilletTool::kCursorCorner);
    Click(tool, gePoint2(10.3, 0.2));
    // Four sides and the new arc make five spans.
    ASSERT_EQ(square->GetSpanCount(), 5);
    EXPECT_EQ(LastUndoText(), 518);
    EXPECT_EQ(doc.Undo().GetUndoCount(), 1);
    // This pointer is read again after the second click, so the test counts on the fillet being
    // put in and taken out within the same vdContour.
    const vdContour* c = square->GetContourConst();
    ExpectPoint(c->GetSpan(0)->EndPoint3D(), 8, 0, "tangent point on the incoming line");
    ExpectPoint(c->GetSpan(1)->EndPoint3D(), 10, 2, "tangent point on the outgoing line");

    // The arc's middle: the fillet goes again, back to the exact corner.
    const gePoint2 onArc(8 + 2 * std::sqrt(0.5), 2 - 2 * std::sqrt(0.5));
    // The arc has its centre at (8, 2) and radius 2, so its middle lies at 45 degrees towards the
    // corner, about (9.41, 0.59).
    EXPECT_EQ(tool->CursorAt(&view, onArc, 2, 0), vcFilletTool::kCursorFilletArc);
    Click(tool, onArc);
    ASSERT_EQ(square->GetSpanCount(), 4);
    ExpectPoint(c->GetSpan(0)->EndPoint3D(), 10, 0, "the corner again");
    EXPECT_EQ(doc.Undo().GetUndoCount(), 2);
    EXPECT_EQ(LastUndoText(), 518);

    // The closing node joins the last span to the first.
    Click(tool, gePoint2(0, 0));
    // Here the last span is the incoming line and the first one the outgoing line, so the arc must
    // go in without opening the contour.
    EXPECT_EQ(square->GetSpanCount(), 5);
    EXPECT_TRUE(square->GetContourConst()->IsClosed());
    // Takes back only the third click. The square is then looked up on the layer again instead of
    // through the old pointer.
    ASSERT_TRUE(doc.UndoStep(true));
    ASSERT_EQ(Contours().size(), 1u);
    EXPECT_EQ(Contours()[0]->GetSpanCount(), 4) << "undo gives the square back";
}

TEST_F(EditTools, FilletRefusesWhatIsNoCorner)
{
    FormStandIn form;
    // One line and two half circles in a row, which gives both open ends, a line-arc node and an
    // arc-arc node in a single contour.
    Add("contour open\n p 0 0 0\n l 10 0 0\n a 20 0 0 1\n a 30 0 0 1\nend\n");
    auto* tool = Use<vcFilletTool>("vcFilletTool");
    struct
    {
        const char* name;
        gePoint2 p;
        double radius;
    } cases[] = {{"an open end", {0, 0}, 2},        {"a line-arc node", {10, 0}, 2}, {"the other end", {30, 0}, 2},
                 {"empty space", {-20, -20}, 2},   {"an arc-arc node", {20, 0}, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tool->CursorAt(&view, c.p, c.radius, 0), vcFilletTool::kCursorNothing);
        Click(tool, c.p);
        // A refused click must not leave an empty undo step behind.
        EXPECT_EQ(doc.Undo().GetUndoCount(), 0);
    }
    // Without the form the tool does nothing at all.
    vcCadContour* square = Add("contour closed\n p 30 0 0\n l 40 0 0\n l 40 10 0\n l 30 10 0\nend\n");
    // Added only after the loop, so this square has proper corners and the form alone decides
    // whether a click does anything.
    form.fillet = false;
    Click(tool, gePoint2(40, 0));
    EXPECT_EQ(square->GetSpanCount(), 4);
    form.fillet = true;
    // Now the form does give a choice, but with a radius that ComputeFillet refuses, so the square
    // stays as it was.
    form.radius = 0.0;
    Click(tool, gePoint2(40, 0));
    EXPECT_EQ(square->GetSpanCount(), 4);
}

TEST_F(EditTools, FilletArcIsRemovedOnlyWithinTheJobsReach)
{
    FormStandIn form;
    // A square whose corner (10, 0) is already rounded with radius 2; the bulge 0.41421356237 is
    // tan 22.5, a quarter circle.
    vcCadContour* square = Add("contour closed\n p 0 0 0\n l 8 0 0\n a 10 2 0 0.41421356237\n l 10 10 0\n"
                               " l 0 10 0\nend\n");
    auto* tool = Use<vcFilletTool>("vcFilletTool");
    const gePoint2 onArc(8 + 2 * std::sqrt(0.5), 2 - 2 * std::sqrt(0.5));
    // With no job size there is no reach to measure against, so the arc is not offered for
    // removal, neither by the cursor nor by the click.
    doc.SetJobBounds(geBox2()); // no job size
    EXPECT_EQ(tool->CursorAt(&view, onArc, 2, 0), vcFilletTool::kCursorNothing);
    Click(tool, onArc);
    EXPECT_EQ(square->GetSpanCount(), 5);
    doc.SetJobBounds(geBox2(gePoint2(0, 0), gePoint2(0.3, 0.3))); // the corner lies farther than 2 (W + H)
    Click(tool, onArc);
    EXPECT_EQ(square->GetSpanCount(), 5);
    // The restored corner lies 2 from either end of the arc. A job of 0.3 x 0.3 reaches 2 x 0.6 =
    // 1.2, which is too short; one of 2 x 2 reaches 8.
    doc.SetJobBounds(geBox2(gePoint2(0, 0), gePoint2(2, 2)));
    Click(tool, onArc);
    EXPECT_EQ(square->GetSpanCount(), 4);
}

TEST_F(EditTools, DogBoneAndTBoneAtTheTool)
{
    FormStandIn form;
    vcCadContour* rect = Add("contour closed\n p 0 0 0\n l 10 0 0\n l 10 6 0\n l 0 6 0\nend\n");
    auto* tool = Use<vcFilletTool>("vcFilletTool");
    // Type 1 sets both lines back by 2 x sqrt 2, so the ends are about (7.17, 0) and (10, 2.83), a
    // chord of 4. On these ends ComputeFillet alone gives a quarter circle, but the tool's contour
    // must hold a half circle of radius 2.
    form.type = 1;
    Click(tool, gePoint2(10, 0));
    const auto* arc = dynamic_cast<const vdArcSpan*>(rect->GetContourConst()->GetSpan(1));
    ASSERT_TRUE(arc);
    gePoint3 centre;
    EXPECT_NEAR(arc->RadiusAndCentre(&centre), 2.0, 1e-9);
    EXPECT_NEAR(arc->Bulge(), 1.0, 1e-12);
    // The centre is the chord's middle, about (8.59, 1.41), which is 1.41 from the corner on each
    // axis and so exactly one radius away.
    EXPECT_NEAR(std::hypot(centre.x - 10, centre.y), 2.0, 1e-9) << "the half circle passes through the corner";

    // T-bone: a span hit chooses the clicked line; a node hit leaves the choice to the lengths.
    form.type = 2;
    // (0, 4) lies 2 from the corner (0, 6) and 4 from (0, 0), so the hit on the left line belongs
    // to the upper corner. A hit on the node itself shows the plain corner cursor instead.
    EXPECT_EQ(tool->CursorAt(&view, gePoint2(0, 4), 2, 2), vcFilletTool::kCursorTBoneSide);
    EXPECT_EQ(tool->CursorAt(&view, gePoint2(0, 6), 2, 2), vcFilletTool::kCursorCorner);
    vcFilletTool::Corner corner;
    ASSERT_TRUE(tool->FindCorner(&view, gePoint2(0, 4), 2, 2, &corner)); // the left line, near the corner (0, 6)
    // The contour runs along the top to (0, 6) and then down the left side, so the left line is
    // the outgoing one there.
    EXPECT_EQ(corner.side, vcFilletTool::kOutgoing);
    ASSERT_TRUE(tool->FindCorner(&view, gePoint2(2, 6), 2, 2, &corner)); // the top line, near the same corner
    EXPECT_EQ(corner.side, vcFilletTool::kIncoming);
    Click(tool, gePoint2(0, 4));
    const vdContour* c = rect->GetContourConst();
    int halfCircles = 0;
    // Searches all spans instead of trusting an index, as the dog-bone has already shifted the
    // numbering. With radius 2 the half circle spans 4, from (0, 6) to (0, 2).
    for (int i = 0; i < c->Count(); ++i)
        if (auto* a = dynamic_cast<const vdArcSpan*>(c->GetSpan(i));
            a && Near(a->StartPoint2D(), gePoint2(0, 6)) && Near(a->EndPoint2D(), gePoint2(0, 2)))
            ++halfCircles;
    EXPECT_EQ(halfCircles, 1) << "the left line is cut back by twice the radius from the corner";
}

// --- measure -----------------------------------------------------------------------------------------------

class Recorder : public vcMeasureToolMonitor
{
public:
    // Building a Recorder also enters it in the monitors' list, so it hears from the tool without
    // being passed to it.
    explicit Recorder(bool inMM = true) : readout(inMM) {}
    void MeasureChanged(vcMeasureTool* tool) override
    {
        ++calls;
        readout.MeasureChanged(*tool);
    }
    // An unknown field and a hidden one both read "<hidden>"; a field that is shown but empty
    // reads as an empty string.
    QString Text(const char* name) const
    {
        const vcMeasureReadout::Field* f = readout.Find(QString::fromUtf8(name));
        return f && f->shown ? f->text : QStringLiteral("<hidden>");
    }
    vcMeasureReadout readout;
    int calls = 0;
};

TEST_F(EditTools, MeasureBetweenTwoPointsSnapsToNodesAndFollowsTheCursor)
{
    Recorder form;
    form.readout.Init();
    auto* tool = Use<vcMeasureTool>("vcMeasureTool");
    ASSERT_TRUE(tool);
    // The first click places a point and the second completes the line and returns the tool to
    // idle, so the next click starts a new measurement.
    Click(tool, gePoint2(0, 0));
    EXPECT_EQ(tool->GetState(), vcMeasureTool::kFirstPlaced);
    tool->OnMouseMove(&view, 0, Px(3, 4), gePoint2(3, 4));
    EXPECT_TRUE(tool->IsDrawn());
    Click(tool, gePoint2(3, 4));
    EXPECT_EQ(tool->GetState(), vcMeasureTool::kIdle);
    // A 3-4-5 triangle: the length is 5 and the angle atan2(4, 3) = 53.13 degrees, shown with one
    // decimal.
    EXPECT_EQ(form.Text("Distância"), QStringLiteral("5.0 mm"));
    EXPECT_EQ(form.Text("Ângulo"), QStringLiteral("53.1 graus"));
    EXPECT_EQ(form.Text("Distância X"), QStringLiteral("3.0"));
    EXPECT_EQ(form.Text("Distância Y"), QStringLiteral("4.0"));
    EXPECT_EQ(form.Text("Primeiro Ponto X"), QStringLiteral("0.0"));
    // The finished line stays while the cursor moves on.
    tool->OnMouseMove(&view, 0, Px(20, 20), gePoint2(20, 20));
    EXPECT_EQ(form.Text("Distância"), QStringLiteral("5.0 mm"));
    // The cursor fields are separate from the measured line and go on following the mouse after it
    // is finished.
    EXPECT_EQ(form.Text("Posição do Cursor X"), QStringLiteral("20.0"));

    // Within the pick distance of a node the node's exact place is taken; angles run to 180.
    Add("contour open\n p 10.25 5.5 0\n l 2.125 5.5 0\nend\n");
    // (10, 5) is about 0.56 from the node (10.25, 5.5) and snaps to it. The second click snaps to
    // (2.125, 5.5), so the line points straight left with a length of 8.125.
    Click(tool, gePoint2(10, 5));
    EXPECT_TRUE(Near(tool->GetFirstPoint(), gePoint2(10.25, 5.5)));
    Click(tool, gePoint2(2.3, 5.3));
    EXPECT_TRUE(Near(tool->GetSecondPoint(), gePoint2(2.125, 5.5)));
    EXPECT_EQ(form.Text("Ângulo"), QStringLiteral("180.0 graus"));
    EXPECT_EQ(form.Text("Distância"), QStringLiteral("8.125 mm"));
}

TEST_F(EditTools, MeasureASpanAndItsVector)
{
    Recorder form;
    form.readout.Init();
    auto* tool = Use<vcMeasureTool>("vcMeasureTool");
    // The readout and the tool are switched separately: this one selects the fields, the next call
    // changes what a click measures.
    form.readout.ContourMode();
    tool->SetMeasureMode(false, &view);
    EXPECT_EQ(tool->GetState(), vcMeasureTool::kContour);
    // A circle of radius 5 about (20, 0) in four arcs, an open polyline and a Bezier.
    Add("contour closed\n p 25 0 0\n a 20 5 0 0.41421356237\n a 15 0 0 0.41421356237\n a 20 -5 0 0.41421356237\n"
        " a 25 0 0 0.41421356237\nend\n"
        "contour open\n p -20 0 0\n l -10 0 0\n l -10 10 0\nend\n"
        "contour open\n p 0 20 0\n b 3 23 7 23 10 20 0\nend\n");
    const gePoint2 onArc(20 + 5 * std::sqrt(0.5), 5 * std::sqrt(0.5));
    const QPoint armOfCross = Px(20, 0) + QPoint(-2, 0); // the centre itself is crossed twice
    // Sampled before any click, so that the colour can show both that the cross is drawn and,
    // later, that it is gone.
    const QRgb before = view.Frame().pixel(armOfCross);
    Click(tool, onArc);
    EXPECT_EQ(form.Text("Tipo"), QStringLiteral("Arco"));
    EXPECT_EQ(form.Text("Ponto Central X"), QStringLiteral("20.0"));
    EXPECT_EQ(form.Text("Raio"), QStringLiteral("5.0 mm"));
    // The whole contour is measured and not just the clicked arc: 25 pi = 78.54 for the area and
    // 10 pi = 31.42 for the length round.
    EXPECT_EQ(form.Text("Área"), QString::fromUtf8("78.5 mm²"));
    EXPECT_EQ(form.Text("Perímetro"), QStringLiteral("31.42 mm"));
    EXPECT_EQ(form.Text("Nr. de Pontos"), QStringLiteral("4"));
    EXPECT_NE(view.Frame().pixel(armOfCross), before) << "the centre's cross";

    Click(tool, gePoint2(-15, 0));
    EXPECT_EQ(form.Text("Tipo"), QStringLiteral("Recta"));
    EXPECT_EQ(form.Text("Comprimento"), QStringLiteral("10.0 mm"));
    // An open contour encloses nothing, so the area field carries a text in place of a number. The
    // fields for arcs are hidden for a line.
    EXPECT_EQ(form.Text("Área"), QStringLiteral("- Vector Aberto -"));
    EXPECT_EQ(form.Text("Ponto Central X"), QStringLiteral("<hidden>"));
    EXPECT_EQ(view.Frame().pixel(armOfCross), before) << "the old highlight is gone";

    // The curve's exact middle: at t = 0.5, y = (20 + 3 x 23 + 3 x 23 + 20) / 8 = 22.25 and x = 5.
    Click(tool, gePoint2(5, 22.25));
    EXPECT_EQ(form.Text("Tipo"), QStringLiteral("Bezier"));
    EXPECT_TRUE(tool->GetArcCentre().IsInvalid());
    EXPECT_EQ(form.Text("Raio"), QStringLiteral("<hidden>"));

    Click(tool, gePoint2(-30, -30)); // nothing: every group hidden
    EXPECT_EQ(form.Text("Tipo"), QStringLiteral("<hidden>"));
    // The distance field reads as empty here and not as "<hidden>": it is still shown, only
    // without a text.
    EXPECT_EQ(form.Text("Distância"), QString());
}

TEST_F(EditTools, MeasureMonitorsFormOneListAndEscapeClosesTheForm)
{
    FormStandIn shown;
    auto* tool = Use<vcMeasureTool>("vcMeasureTool");
    Recorder first;
    {
        Recorder second;
        // A new monitor goes to the head of the list, in front of the older one.
        EXPECT_EQ(vcMeasureToolMonitor::Head(), &second);
        tool->NotifyMonitors();
        EXPECT_EQ(second.calls, 1);
    }
    // Destroying the inner monitor takes it out again and leaves the older one at the head.
    EXPECT_EQ(vcMeasureToolMonitor::Head(), &first);
    tool->NotifyMonitors();
    // One call from each notification: the first reached both monitors, the second only the one
    // left.
    EXPECT_EQ(first.calls, 2);
    tool->OnKeyDown(&view, kVkEscape, 1, 0, QPoint(), gePoint2());
    // Escape does two things: it asks the form to leave the tool box and makes the select tool
    // current.
    EXPECT_EQ(shown.removed, 1);
    EXPECT_TRUE(doc.IsCurrentTool(QStringLiteral("vcSelectTool")));
}

// --- trim --------------------------------------------------------------------------------------------------

TEST_F(EditTools, TrimAnArmOfAnXToTheCrossing)
{
    FormStandIn shown;
    Add("contour open\n p 0 0 0\n l 10 10 0\nend\ncontour open\n p 0 10 0\n l 10 0 0\nend\n");
    auto* tool = Use<vcTrimTool>("vcTrimTool");
    Click(tool, gePoint2(2, 2));
    auto contours = Contours();
    ASSERT_EQ(contours.size(), 2u);
    // The remainder reaches 0.015 past the crossing, measured along the line. On a diagonal that
    // is 0.015 / sqrt 2 = 0.0106 per axis, so it starts at about 4.989 and still crosses the other
    // line.
    const double past = 0.015 / std::sqrt(2.0); // 1.5 t beyond the crossing
    // The line that was not clicked comes first on the layer and the remainder follows it.
    const vcCadContour* kept = contours[1];
    ExpectPoint(kept->GetContourConst()->StartPoint3D(), 5 - past, 5 - past, "the remainder's start");
    ExpectPoint(kept->GetContourConst()->EndPoint3D(), 10, 10, "the remainder's end");
    ASSERT_EQ(tool->GetCutPoints().size(), 1u);
    EXPECT_EQ(doc.Undo().GetUndoCount(), 1) << "one step";
    EXPECT_EQ(LastUndoText(), 718);
    ASSERT_TRUE(doc.UndoStep(true));
    EXPECT_EQ(Contours().size(), 2u);
    // Both original lines start at x = 0, so this holds in either order, while a leftover
    // remainder would start near 4.989.
    EXPECT_NEAR(Contours()[1]->GetContourConst()->StartPoint3D().x, 0.0, 1e-12);
}

TEST_F(EditTools, TrimAClosedVectorBetweenTwoCrossingsKeepsTheLongWay)
{
    FormStandIn shown;
    vcCadContour* rect = Add("contour closed\n p 0 0 0\n l 10 0 0\n l 10 10 0\n l 0 10 0\nend\n");
    Add("contour open\n p 3 -5 0\n l 3 15 0\nend\n");
    auto* tool = Use<vcTrimTool>("vcTrimTool");
    (void)rect;
    // The vertical line crosses the rectangle at (3, 0) and (3, 10). The click lies on the part
    // that runs round by x = 0, so that part goes and the closed contour becomes an open one.
    Click(tool, gePoint2(1, 0));
    auto contours = Contours();
    ASSERT_EQ(contours.size(), 2u);
    const vdContour* kept = contours[1]->GetContourConst();
    EXPECT_FALSE(kept->IsClosed());
    ExpectPoint(kept->StartPoint3D(), 2.985, 0, "start");
    ExpectPoint(kept->EndPoint3D(), 2.985, 10, "end");
    // From x = 2.985 to 10 along the bottom, 10 up the side and back to 2.985 along the top. Each
    // end goes 0.015 past its crossing.
    EXPECT_NEAR(kept->Length(), 7.015 + 10 + 7.015, 1e-6);
}

TEST_F(EditTools, TrimLoneVectorsShiftAndCtrl)
{
    FormStandIn shown;
    vcCadContour* circle = Add("contour closed\n p 5 0 0\n a -5 0 0 1\n a 5 0 0 1\nend\n");
    auto* tool = Use<vcTrimTool>("vcTrimTool");
    // Nothing crosses the circle, so neither side finds a stop. A plain click then leaves a closed
    // vector alone and makes no undo step.
    Click(tool, gePoint2(0, 5));
    EXPECT_EQ(Objects(), 1) << "a lone closed vector stays";
    EXPECT_EQ(doc.Undo().GetUndoCount(), 0);
    Click(tool, gePoint2(0, 5), kMkShift);
    EXPECT_EQ(Objects(), 0) << "Shift deletes it";
    EXPECT_EQ(LastUndoText(), 718);
    (void)circle;

    Add("contour open\n p 20 0 0\n l 30 0 0\nend\n");
    Click(tool, gePoint2(25, 0));
    EXPECT_EQ(Objects(), 0) << "a lone open vector goes";

    // Ctrl shows where each side stops and changes nothing; the next click takes the markers away.
    Add("contour open\n p 0 0 0\n l 10 10 0\nend\ncontour open\n p 0 10 0\n l 10 0 0\nend\n");
    const int undo = doc.Undo().GetUndoCount();
    Click(tool, gePoint2(2, 2), kMkControl);
    // Only one side has a stop: from (2, 2) the way back runs to the open end, the way forward
    // meets the other line at (5, 5).
    ASSERT_EQ(tool->GetMarkerIds().size(), 1u);
    // The tool keeps its markers by id, so they are looked up through the layer manager when
    // needed.
    auto* marker = fwDynamicCast<vcCadMarker>(doc.GetLayerManager()->FindObjectWithId(tool->GetMarkerIds()[0]));
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->GetLabel(), QStringLiteral("Right"));
    // The marker sits on the crossing itself, without the 0.015 that a cut adds.
    EXPECT_NEAR(marker->GetPosition().x, 5.0, 1e-9);
    EXPECT_EQ(doc.Undo().GetUndoCount(), undo);
    // A click on empty space trims nothing, but it still clears the markers of the last Ctrl
    // click.
    Click(tool, gePoint2(-20, -20));
    EXPECT_TRUE(tool->GetMarkerIds().empty());
    EXPECT_EQ(Contours().size(), 2u);
}

TEST_F(EditTools, TrimStopsAtItsOwnCrossingAndAtCutEnds)
{
    FormStandIn shown;
    // The first and third lines of this single contour cross at (5, 5), so the stop comes from the
    // vector itself and no second one is needed.
    Add("contour open\n p 0 0 0\n l 10 10 0\n l 10 0 0\n l 0 10 0\nend\n");
    auto* tool = Use<vcTrimTool>("vcTrimTool");
    Click(tool, gePoint2(1, 1));
    ASSERT_EQ(Contours().size(), 1u);
    const vdContour* rest = Contours()[0]->GetContourConst();
    const double past = 0.015 / std::sqrt(2.0);
    ExpectPoint(rest->StartPoint3D(), 5 - past, 5 - past, "a figure eight stops at its own crossing");
    // The first line is only shortened, not removed, so all three spans remain.
    EXPECT_EQ(rest->Count(), 3);

}

TEST(TrimSide, CutPointsAtThePiecesEnds)
{
    // A listed point at the click stops nothing; one at the far end stops the piece there when cut points are
    // taken at the ends (never on a closed piece, whose far end is the click again).
    const auto pieces = vdContourFixture::Read("contour open\n p 0 0 0\n l 10 0 0\nend\n"
                                               "contour closed\n p 0 0 0\n l 10 0 0\n l 10 10 0\nend\n");
    struct
    {
        const char* name;
        size_t piece;
        gePoint2 point;
        bool takeEnds;
        bool stops;
        double x;
    } cases[] = {
        {"far end, taken", 0, {9.995, 0.01}, true, true, 9.995}, {"far end, open ends", 0, {9.995, 0.01}, false, false, 10},
        {"at the click", 0, {0.005, 0}, true, false, 10},       {"on the way", 0, {4, 0.012}, false, true, 4},
        {"beyond the radius", 0, {4, 0.016}, true, false, 10}, {"closed piece's end", 1, {0, 0.01}, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The side takes ownership of its piece, so each case gets a clone and the parsed pieces
        // stay usable for the next one.
        vcTrimSide side(std::unique_ptr<vdContour>(pieces[c.piece]->Clone()), 0.01);
        // The reach is 1.5 x 0.01 = 0.015: a point 0.012 off the line stops the piece, one 0.016
        // off does not. The stop lies on the line at the point's x, so (9.995, 0.01) gives 9.995.
        EXPECT_EQ(side.FindPointStop({c.point}, 1.5, c.takeEnds), c.stops);
        EXPECT_EQ(side.IsStopped(), c.stops);
        if (c.stops) {
            EXPECT_NEAR(side.GetStopPoint().x, c.x, 1e-12);
        }
    }
}

TEST_F(EditTools, TrimTwoOverlappingSquaresAndRejoinOnLeaving)
{
    for (bool join : {true, false}) {
        SCOPED_TRACE(join ? "auto-join" : "no join");
        FormStandIn shown;
        // The setting belongs to the class and not to one tool, so it outlasts each pass and is
        // put back to true at the end.
        vcTrimTool::SetAutoJoin(join);
        // Both passes share one document, so the squares of the first must go before the second.
        // The undo steps stay, which is why they are compared with `before`.
        Layer()->GetObjects().RemoveAll();
        Add("contour closed\n p 0 0 0\n l 10 0 0\n l 10 10 0\n l 0 10 0\nend\n"
            "contour closed\n p 5 5 0\n l 15 5 0\n l 15 15 0\n l 5 15 0\nend\n");
        auto* tool = Use<vcTrimTool>("vcTrimTool");
        // The outlines cross at (10, 5) and (5, 10). This click removes the first square's corner
        // inside the second, the next one the second square's corner inside the first.
        Click(tool, gePoint2(10, 7));
        Click(tool, gePoint2(7, 5));
        ASSERT_EQ(Contours().size(), 2u);
        // Each trim stops at both crossings and lists two points.
        EXPECT_EQ(tool->GetCutPoints().size(), 4u);
        const int before = doc.Undo().GetUndoCount();
        // Leaving the trim tool is what starts the join, so the contours are read again
        // afterwards.
        doc.ActivateSelectTool(0, false);
        auto contours = Contours();
        if (!join) {
            EXPECT_EQ(contours.size(), 2u);
            continue;
        }
        ASSERT_EQ(contours.size(), 1u);
        EXPECT_TRUE(contours[0]->GetContourConst()->IsClosed());
        // What remains is the outline of both squares together: 100 + 100 - 25 for the overlap =
        // 175.
        EXPECT_NEAR(contours[0]->GetContourConst()->Area(), 175.0, 0.1) << "the join moves the ends to their middle";
        // The whole join is one undo step, with a text of its own that differs from the trim's.
        EXPECT_EQ(doc.Undo().GetUndoCount(), before + 1);
        EXPECT_EQ(LastUndoText(), 328);
    }
    // Restores the value for the tests that run after this one.
    vcTrimTool::SetAutoJoin(true);
}

TEST(TrimSplit, PiecesStartAtTheClickAndRunToTheEnds)
{
    auto list = vdContourFixture::Read("contour open\n p 0 0 0\n l 10 0 0\n l 10 10 0\nend\n"
                                       "contour closed\n p 0 0 0\n l 10 0 0\n l 10 10 0\n l 0 10 0\nend\n");
    struct
    {
        const char* name;
        int contour, span;
        double u;
        // Whether each piece should exist. A click at an open end leaves no length on that side,
        // and that piece is null.
        bool before, after;
        gePoint2 start, beforeEnd, afterEnd;
    } cases[] = {
        {"open, inside a span", 0, 0, 0.5, true, true, {5, 0}, {0, 0}, {10, 10}},
        {"open, at the very start", 0, 0, 0.0, false, true, {0, 0}, {}, {10, 10}},
        {"open, at the very end", 0, 1, 1.0, true, false, {10, 10}, {0, 0}, {}},
        {"open, at a node", 0, 1, 0.0, true, true, {10, 0}, {0, 0}, {10, 10}},
        {"open, at a span's end", 0, 0, 1.0, true, true, {10, 0}, {0, 0}, {10, 10}},
        {"closed, both ways round", 1, 2, 0.5, true, true, {5, 10}, {5, 10}, {5, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<vdContour> before, after;
        // Both pieces start at the click: `before` runs backwards to the contour's start, `after`
        // forwards to its end. On a closed contour each goes all the way round and ends at the
        // click again.
        ASSERT_TRUE(vcTrimTool::SplitAtClick(*list[size_t(c.contour)], c.span, c.u, before, after));
        ASSERT_EQ(bool(before), c.before);
        ASSERT_EQ(bool(after), c.after);
        if (before) {
            EXPECT_TRUE(Near(before->StartPoint2D(), c.start));
            EXPECT_TRUE(Near(before->EndPoint2D(), c.beforeEnd));
        }
        if (after) {
            EXPECT_TRUE(Near(after->StartPoint2D(), c.start));
            EXPECT_TRUE(Near(after->EndPoint2D(), c.afterEnd));
        }
    }
    std::unique_ptr<vdContour> b, a;
    // The contour has spans 0 and 1, so span 2 is refused, as is a place of 1.5 on a span that
    // runs from 0 to 1.
    EXPECT_FALSE(vcTrimTool::SplitAtClick(*list[0], 2, 0.5, b, a));
    EXPECT_FALSE(vcTrimTool::SplitAtClick(*list[0], 0, 1.5, b, a));
}

// --- pan ---------------------------------------------------------------------------------------------------

TEST_F(EditTools, PanKeepsThePressPointUnderTheCursorAndTheRightButtonLeaves)
{
    auto* tool = Use<vcPanTool>("vcPanTool");
    ASSERT_TRUE(tool);
    const QPoint press(100, 100);
    // The world point under the press, taken once. Each later position is compared with it and not
    // with the previous one, so rounding that adds up from move to move would show.
    const gePoint2 held = view.ScreenToWorld(press);
    tool->OnLButtonDown(&view, kMkLButton, press, held);
    for (const QPoint p : {QPoint(110, 104), QPoint(160, 90), QPoint(37, 250), QPoint(300, 12)}) {
        tool->OnMouseMove(&view, kMkLButton, p, view.ScreenToWorld(p));
        // Converted again after the move, since panning has changed the mapping in between.
        const gePoint2 under = view.ScreenToWorld(p);
        // Half a pixel expressed in world units, which allows for the view moving by whole pixels.
        EXPECT_NEAR(under.x, held.x, 0.5 / view.GetScale());
        EXPECT_NEAR(under.y, held.y, 0.5 / view.GetScale());
    }
    tool->OnLButtonUp(&view, 0, QPoint(300, 12), view.ScreenToWorld(QPoint(300, 12)));
    EXPECT_FALSE(tool->IsPanning());
    const gePoint2 origin = view.Mapping().GetOrigin();
    // With the button up, a move must leave the view's origin where it is.
    tool->OnMouseMove(&view, 0, QPoint(10, 10), view.ScreenToWorld(QPoint(10, 10)));
    EXPECT_TRUE(Near(view.Mapping().GetOrigin(), origin)) << "no button: no pan";
    tool->OnRButtonUp(&view, 0, QPoint(10, 10), gePoint2());
    EXPECT_TRUE(doc.IsCurrentTool(QStringLiteral("vcSelectTool")));
    // The right button has already left the tool, so it is chosen again before Escape is tried as
    // the second way out.
    Use<vcPanTool>("vcPanTool");
    Current()->OnKeyDown(&view, kVkEscape, 1, 0, QPoint(), gePoint2());
    EXPECT_TRUE(doc.IsCurrentTool(QStringLiteral("vcSelectTool")));
}

} // namespace
