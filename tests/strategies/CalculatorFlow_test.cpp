// The calculators' common flow over a fake job: gathering the selection, leaving out open and duplicate vectors
// with message 229, the cut-through check of message 127 and the end without a toolpath (message 285).

#include "strategies/CalculatorFlow.h"

#include "drawing/veEntityGroup.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "resources/kfxStringTable.h"
#include "tests/machining/mcTestContours.h"
#include "util/utMessageBox.h"
#include "util/utUnits.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A job whose selection is `selected` objects and whose gathering hands out the given contours.
class FakeDocument : public CalculatorDocument
{
public:
    std::unique_ptr<veEntityGroup> GetSelectionGroup() override
    {
        auto group = std::make_unique<veEntityGroup>();
        // The ids run from 1 to the number selected. With 0 the group is empty but not null, which
        // is how an empty selection looks to the flow.
        for (int i = 0; i < selected; ++i)
            group->AddNumericId(uint32_t(i + 1));
        return group;
    }
    std::unique_ptr<vdContourGroup> GetEntityGroupContours(veEntityGroup* group, bool* flag, bool reportEmpty) override
    {
        // The call is recorded before the outcome is decided, so a test can see that it happened
        // even when null is returned.
        gathered = group->GetCount();
        reported = reportEmpty;
        *flag = flag20;
        // Without a make function the fake acts as a document that finds no contours.
        if (!make)
            return nullptr;
        auto contours = std::make_unique<vdContourGroup>();
        make(*contours);
        return contours;
    }

    int selected = 1;
    bool flag20 = true;
    std::function<void(vdContourGroup&)> make;
    // -1 means that gathering was not called, which a group of 0 objects could not tell apart.
    int gathered = -1;
    bool reported = false;
};

vdContour* Square(double x, double size = 10.0)
{
    // The squares stand on y = 0 and move along x only, so two of equal size are exactly as far
    // apart as their x values.
    return mcTestPolygon({{x, 0}, {x + size, 0}, {x + size, size}, {x, size}});
}

vdContour* OpenLine(double x)
{
    // The false argument leaves the polygon open, so it counts as an open vector.
    return mcTestPolygon({{x, 0}, {x + 5, 5}}, false);
}

QString Text229(int open, int duplicates, int left)
{
    // The string resource is itself the printf format, so the expected text follows the table. The
    // numbers go in as open, duplicate and remaining vectors, in that order.
    return QString::asprintf(qUtf8Printable(kfxLoadString(229)), open, duplicates, left);
}

class CalculatorFlow : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The material block and the toolpath manager are shared by the whole process, so units
        // and toolpaths changed by one test must not reach the next.
        mcGetMaterialBlock().SetUnits(true, false);
        mcGetToolpathManager().DeleteAllToolpaths();
    }
    std::vector<QString> Texts() const
    {
        std::vector<QString> texts;
        for (const auto& m : sink.messages)
            texts.push_back(m.text);
        return texts;
    }

    utRecordingMessageSink sink;
    utScopedMessageSink scope{&sink};
};

TEST_F(CalculatorFlow, GatheringLeavesOutOpenAndDuplicateVectors)
{
    struct Case
    {
        const char* what;
        std::function<void(vdContourGroup&)> make;
        bool interactive;
        bool ok;
        // These add up to the number of contours handed in: the last case has 3, of which 1 is
        // open, 1 a duplicate and 1 left.
        int open, duplicates, left;
        bool message;
    };
    // The squares moved by 0.04 lie within the tolerance of 0.05 and count as one, those moved by
    // 0.1 stay two. Duplicates still let the job go on, but a selection of open vectors only does
    // not.
    const Case cases[] = {
        {"clean vectors: no message", [](vdContourGroup& g) { g.AddTail(Square(0)), g.AddTail(Square(20)); }, true,
         true, 0, 0, 2, false},
        {"only open vectors: 229 and no toolpath",
         [](vdContourGroup& g) { g.AddTail(OpenLine(0)), g.AddTail(OpenLine(9)); }, true, false, 2, 0, 0, true},
        {"two identical vectors: one left", [](vdContourGroup& g) { g.AddTail(Square(0)), g.AddTail(Square(0)); }, true,
         true, 0, 1, 1, true},
        {"duplicate within 0.05 mm", [](vdContourGroup& g) { g.AddTail(Square(0)), g.AddTail(Square(0.04)); }, true,
         true, 0, 1, 1, true},
        {"no duplicate at 0.1 mm", [](vdContourGroup& g) { g.AddTail(Square(0)), g.AddTail(Square(0.1)); }, true, true,
         0, 0, 2, false},
        {"open and duplicate, not interactive: silent",
         [](vdContourGroup& g) { g.AddTail(Square(0)), g.AddTail(Square(0)), g.AddTail(OpenLine(30)); }, false, true, 1,
         1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.messages.clear();
        FakeDocument doc;
        doc.make = c.make;
        CalculatorVectors v;
        EXPECT_EQ(GatherCalculatorVectors(&doc, c.interactive, false, v), c.ok);
        EXPECT_TRUE(doc.reported); // the document reports an empty gathering itself, also when not interactive
        EXPECT_TRUE(v.allHaveFlag20);
        EXPECT_EQ(v.openCount, c.open);
        EXPECT_EQ(v.duplicateCount, c.duplicates);
        // The group is there even when gathering returns false for open vectors only. It is then
        // empty, not null.
        ASSERT_TRUE(v.contours);
        EXPECT_EQ(v.contours->Count(), c.left);
        // Comparing the whole list also catches a message that should not have come.
        EXPECT_EQ(Texts(),
                  c.message ? std::vector<QString>{Text229(c.open, c.duplicates, c.left)} : std::vector<QString>{});
    }
}

TEST_F(CalculatorFlow, TheDuplicateToleranceFollowsTheJobUnits)
{
    EXPECT_EQ(DuplicateVectorTolerance(), 0.05);
    mcGetMaterialBlock().SetUnits(false, false);
    ASSERT_FALSE(InMM());
    // This is 0.05 mm divided by 25.4.
    EXPECT_EQ(DuplicateVectorTolerance(), 0.001968503937);
    // Squares 0.01 inch apart are two vectors in an inch job.
    FakeDocument doc;
    // 0.01 is more than the inch tolerance of about 0.00197 but less than 0.05, so the squares
    // would merge if the millimetre value were used here.
    doc.make = [](vdContourGroup& g) { g.AddTail(Square(0, 1)), g.AddTail(Square(0.01, 1)); };
    CalculatorVectors v;
    EXPECT_TRUE(GatherCalculatorVectors(&doc, true, false, v));
    EXPECT_EQ(v.duplicateCount, 0);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(CalculatorFlow, NothingToGather)
{
    CalculatorVectors v;
    // A null document is refused without a message, even when interactive.
    EXPECT_FALSE(GatherCalculatorVectors(nullptr, true, false, v));
    EXPECT_TRUE(sink.messages.empty());

    FakeDocument empty;
    empty.selected = 0;
    for (bool interactive : {true, false}) {
        sink.messages.clear();
        EXPECT_FALSE(GatherCalculatorVectors(&empty, interactive, false, v));
        EXPECT_EQ(empty.gathered, -1); // nothing is gathered from an empty selection
        // An empty selection brings up message 102, but only in interactive use.
        EXPECT_EQ(Texts(), interactive ? std::vector<QString>{kfxLoadString(102)} : std::vector<QString>{});
    }
    // The document gathers nothing (and has said so itself).
    sink.messages.clear();
    FakeDocument nothing;
    nothing.selected = 3;
    EXPECT_FALSE(GatherCalculatorVectors(&nothing, true, false, v));
    // The document was asked with all 3 objects. As it returned null, the flow stops and adds no
    // message of its own.
    EXPECT_EQ(nothing.gathered, 3);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(CalculatorFlow, PocketVectorsAreFlattened)
{
    FakeDocument doc;
    doc.make = [](vdContourGroup& g) {
        vdContour* c = Square(0);
        // The contour starts below zero, so the zero heights checked below can only come from the
        // flattening, which the third argument of the gathering call turns on.
        c->SetZHeight(-3.0);
        g.AddTail(c);
    };
    CalculatorVectors v;
    ASSERT_TRUE(GatherCalculatorVectors(&doc, true, true, v));
    EXPECT_EQ(v.contours->BoundingBox3D().MinZ(), 0.0);
    EXPECT_EQ(v.contours->BoundingBox3D().MaxZ(), 0.0);
}

TEST_F(CalculatorFlow, CutThroughTheMaterialAsksFirst)
{
    struct Case
    {
        const char* what;
        double depth, thickness, slack;
        std::vector<int> answers;
        bool goOn;
        bool asked;
    };
    // The question comes only when the depth exceeds thickness plus slack. 18.0 against 18.0 is
    // not beyond it. 18.0009 stays under 18 + 0.00099 = 18.00099, but is over 18 when the slack is
    // 0.
    const Case cases[] = {
        {"above the bottom", 10.0, 18.0, 0.0, {}, true, false},
        {"exactly at the bottom", 18.0, 18.0, 0.0, {}, true, false},
        {"below by less than the pocket's slack", 18.0009, 18.0, 0.00099, {}, true, false},
        {"the same without slack", 18.0009, 18.0, 0.0, {IDOK}, true, true},
        {"through, OK", 20.0, 18.0, 0.00099, {IDOK}, true, true},
        {"through, Cancel", 20.0, 18.0, 0.00099, {IDCANCEL}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.messages.clear();
        // The sink answers the message box with these. The cases that expect no question supply
        // none.
        sink.answers = c.answers;
        EXPECT_EQ(ConfirmMaterialDepth(c.depth, c.thickness, c.slack), c.goOn);
        ASSERT_EQ(sink.messages.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(sink.messages[0].text,
                      QString::asprintf(qUtf8Printable(kfxLoadString(127)), c.thickness, c.depth));
            // The second button, Cancel, is the default, so pressing Enter without reading does
            // not agree to cut through.
            EXPECT_EQ(sink.messages[0].flags, unsigned(MB_OKCANCEL | MB_DEFBUTTON2));
        }
    }
}

TEST_F(CalculatorFlow, EndWithoutToolpath)
{
    struct Case
    {
        const char* what;
        bool interactive, cancelled, deleteEdited, edited;
        bool deleted, message;
    };
    // Cancel overrides everything else. Otherwise the toolpath is deleted only when deleteEdited
    // is set and an id is given, whether interactive or not, while the message depends on
    // interactive alone.
    const Case cases[] = {
        {"Cancel: nothing deleted, no message", true, true, true, true, false, false},
        {"pocket edit fails: deleted, 285", true, false, true, true, true, true},
        {"recalculation fails: deleted silently", false, false, true, true, true, false},
        {"carving keeps its toolpath", true, false, false, true, false, true},
        {"new toolpath: only the message", true, false, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.messages.clear();
        // Starting from an empty manager makes the count below either 0 or 1.
        mcGetToolpathManager().DeleteAllToolpaths();
        auto* toolpath = new mcToolpath();
        ASSERT_TRUE(mcGetToolpathManager().AddToolpath(toolpath));
        // A default id stands for a new toolpath, where there is no edited one to delete. The
        // unrelated toolpath in the manager must then stay.
        const UUID id = c.edited ? toolpath->GetUUID() : UUID();
        EndWithoutToolpath(c.interactive, c.cancelled, c.deleteEdited, id);
        EXPECT_EQ(mcGetToolpathManager().GetCount(), c.deleted ? 0 : 1);
        EXPECT_EQ(Texts(), c.message ? std::vector<QString>{kfxLoadString(285)} : std::vector<QString>{});
    }
}

} // namespace
