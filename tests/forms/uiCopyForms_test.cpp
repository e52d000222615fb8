// The apply-again rule, and the array copy and copy-along forms offscreen on a stand-in job: the enabling
// rules of their buttons, the positions of the copies against hand-worked ones, one undo step per run, Cancel
// keeping the copies made, and a second press replacing the previous run only while nothing came in between.

#include "drawing/umLayerCreateState.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcSelectionList.h"
#include "forms/fmApplyAgain.h"
#include "forms/fmShapeBuilders.h"
#include "forms/ui/BlockCopyForm.h"
#include "forms/ui/uiPasteAlongVectors.h"
#include "geometry/geFunctions.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "tests/forms/fmViewFixture.h"
#include "util/utProfile.h"
#include "util/utUuid.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// --- the apply-again rule --------------------------------------------------------------------------------------

struct FakeHistory
{
    std::vector<UUID> states; // newest last
    int undos = 0;
    // Both hooks keep this object's address: it must outlive the fmApplyAgain that holds them and
    // must not be copied or moved meanwhile. The first hands out the newest id and says whether
    // there is one; with no states the id is all zeros. The second takes the newest state away,
    // which needs at least one, and counts the call.
    fmApplyAgain::History Hooks()
    {
        return {[this](UUID* id) {
                    *id = states.empty() ? UUID{} : states.back();
                    return !states.empty();
                },
                [this] {
                    ++undos;
                    states.pop_back();
                }};
    }
    void Record()
    {
        UUID id{};
        utUuidCreate(&id);
        states.push_back(id);
    }
};

TEST(ApplyAgain, UndoesTheLastRunOnlyWhileItIsNewestAndNotForgotten)
{
    const struct
    {
        const char* between; // what happens between two presses
        bool undone;
    } cases[] = {{"nothing", true}, {"another state", false}, {"selection changed", false}, {"no first run", false}};
    // Each case has a history of its own. With "nothing" in between, the newest state is still the
    // one that stood there at RunFinished, and it is undone. "another state" puts a newer id on
    // top, which must not be undone in its place. "selection changed" leaves the history alone and
    // drops the run by Forget.
    for (const auto& c : cases) {
        FakeHistory history;
        fmApplyAgain again(history.Hooks());
        const std::string between = c.between;
        if (between != "no first run") {
            history.Record(); // the first run's batch
            again.RunFinished();
            EXPECT_TRUE(again.HasLastRun()) << c.between;
        }
        if (between == "another state")
            history.Record(); // a layer made in the layer panel: the selection stays
        if (between == "selection changed")
            again.Forget();
        EXPECT_EQ(again.UndoLastRun(), c.undone) << c.between;
        EXPECT_EQ(history.undos, c.undone ? 1 : 0) << c.between;
        // Either way the remembered run is gone: a third press right away adds.
        EXPECT_FALSE(again.HasLastRun()) << c.between;
        EXPECT_FALSE(again.UndoLastRun()) << c.between;
    }
}

TEST(ApplyAgain, RemembersNothingWithoutAHistory)
{
    FakeHistory history;
    fmApplyAgain again(history.Hooks());
    again.RunFinished();
    EXPECT_FALSE(again.HasLastRun());
    // No hooks at all here: both calls have to get by without reading a history.
    fmApplyAgain none({});
    none.RunFinished();
    EXPECT_FALSE(none.UndoLastRun());
}

// --- the forms ------------------------------------------------------------------------------------------------

// A settings folder of the test's own, so that no form reads what an earlier test wrote.
struct ScopedSettings
{
    QTemporaryDir dir;
    // dir is a member, so it exists before this body runs. The path set is global to the process
    // and stays set after the folder is gone, until the next ScopedSettings replaces it.
    ScopedSettings() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path()); }
};

// A contour from fixture text; "closed" or "open", then the points joined by lines.
vcCadContour* Poly(bool closed, std::initializer_list<gePoint2> points)
{
    // to_string writes six decimals, so coordinates finer than 1e-6 are rounded; the tests use
    // whole numbers.
    std::string text = closed ? "contour closed\n" : "contour open\n";
    bool first = true;
    for (const gePoint2& p : points) {
        text += (first ? "  p " : "  l ") + std::to_string(p.x) + " " + std::to_string(p.y) + " 0\n";
        first = false;
    }
    text += "end\n";
    vdContourFixture::ContourList list = vdContourFixture::Read(text);
    // The one contour read is taken out of the list and handed to the new object; without release
    // the list would delete it on return. The caller gets a raw pointer and has to put it in a
    // layer, as Add does.
    return new vcCadContour(list.front().release());
}

vcCadContour* Square(double x, double y, double size)
{
    return Poly(true, {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}});
}

vcCadContour* Line(double x0, double y0, double x1, double y1)
{
    return Poly(false, {{x0, y0}, {x1, y1}});
}

// A 2 x 4 box (taller than wide) centred at the point: its long side shows whether a copy turned.
vcCadContour* TallBox(double cx, double cy)
{
    return Poly(true, {{cx - 1, cy - 2}, {cx + 1, cy - 2}, {cx + 1, cy + 2}, {cx - 1, cy + 2}});
}

// Every edit, button and spin of the form is named for assistive tools (a spin's own text field is part of it).
void ExpectEveryControlNamed(QWidget* form)
{
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const bool insideSpin = qobject_cast<QAbstractSpinBox*>(w->parentWidget()) != nullptr;
        if (!insideSpin &&
            (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSpinBox*>(w))) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << utTaskPanelDlg::GetControlId(w);
        }
    }
}

gePoint2 CentreOf(vcCadObject* obj)
{
    return obj->GetBoundingBox().Centre();
}

// Base of the form tests: a job of 100 by 100 and a settings folder of its own. The settings
// member is built before SetUp runs, hence before any form can read stored values.
class CopyForms : public fmViewFixture
{
protected:
    void SetUp() override
    {
        fmViewFixture::SetUp();
        doc.SetJobBounds(geBox2(gePoint2(0, 0), gePoint2(100, 100)));
    }
    // Selects by default, and the order of the calls is the order of the selection. That matters
    // to copy-along, which takes the first selected object as the one to copy. The object is
    // returned so a test can select or compare it later.
    vcCadObject* Add(vcCadObject* obj, bool select = true)
    {
        Layer()->AddObject(obj, true);
        if (select)
            doc.GetSelection()->Add(obj, true, false);
        return obj;
    }
    int Count() { return Layer()->GetCount(); }
    ScopedSettings settings;
};

// A progress bar that cancels at its n-th report.
class CancelAt : public utProgressBar
{
public:
    explicit CancelAt(int n) : m_n(n) {}
    // With n = 2 the first report answers true and the second false; IsCancelled turns true at the
    // same report and stays so. Step does not count.
    bool SetProgress(int) override { return ++m_reports < m_n; }
    bool Step() override { return true; }
    bool IsCancelled() override { return m_reports >= m_n; }
    bool SetText(const QString&, bool) override { return true; }

private:
    int m_n;
    int m_reports = 0;
};

// One row of the button table. The numbers are text because they go into the edits as typed, which
// also allows entries such as "abc".
struct ArrayCase
{
    const char* name;
    bool rectangular;
    const char* rows;
    const char* columns;
    bool gaps;
    const char* x;
    const char* y;
    const char* items;
    const char* angle;
    bool enabled;
};

TEST_F(CopyForms, ArrayCopyButtonFollowsItsRule)
{
    // In distance mode the spacing is measured from copy to copy, so X 0 with three columns would
    // stack them all in one place; in gap mode the object's width of 10 is added and X 0 is fine.
    // A spacing counts only in a direction with more than one copy, hence 3 x 1 passes with X 0.
    // One item in all, or an angle of 0, leaves nothing to do.
    const ArrayCase cases[] = {
        {"2 x 2 gaps", true, "2", "2", true, "5", "5", "12", "360", true},
        {"1 x 3 distance X 0", true, "1", "3", false, "0", "5", "12", "360", false},
        {"1 x 3 gaps X 0", true, "1", "3", true, "0", "5", "12", "360", true},
        {"1 x 1", true, "1", "1", true, "5", "5", "12", "360", false},
        {"0 x 0 counts as 1 x 1", true, "0", "0", true, "5", "5", "12", "360", false},
        {"2 x 1 distance Y 0", true, "2", "1", false, "5", "0", "12", "360", false},
        {"3 x 1 distance Y 5 X 0", true, "3", "1", false, "0", "5", "12", "360", true},
        {"not a number", true, "abc", "2", true, "5", "5", "12", "360", false},
        {"circular 4 x 360", false, "2", "2", true, "5", "5", "4", "360", true},
        {"circular angle 0", false, "2", "2", true, "5", "5", "4", "0", false},
        {"circular one item", false, "2", "2", true, "5", "5", "1", "90", false},
    };
    Add(Square(0, 0, 10));
    BlockCopyForm form(&doc);
    ASSERT_TRUE(form.Create(BlockCopyForm::kTemplateId, nullptr));
    EXPECT_EQ(form.Edit(BlockCopyForm::kWidthReadout)->text(), QStringLiteral("10.0"));
    for (const ArrayCase& c : cases) {
        form.Radio(c.rectangular ? BlockCopyForm::kRectangularRadio : BlockCopyForm::kCircularRadio)->setChecked(true);
        form.Radio(c.gaps ? BlockCopyForm::kGapsRadio : BlockCopyForm::kDistanceRadio)->setChecked(true);
        form.Edit(BlockCopyForm::kRowsEdit)->setText(QString::fromLatin1(c.rows));
        form.Edit(BlockCopyForm::kColumnsEdit)->setText(QString::fromLatin1(c.columns));
        form.Edit(BlockCopyForm::kXSpacingEdit)->setText(QString::fromLatin1(c.x));
        form.Edit(BlockCopyForm::kYSpacingEdit)->setText(QString::fromLatin1(c.y));
        form.Edit(BlockCopyForm::kItemsEdit)->setText(QString::fromLatin1(c.items));
        form.Edit(BlockCopyForm::kAngleEdit)->setText(QString::fromLatin1(c.angle));
        // The form has to follow the changes of radios and texts by itself; nothing here tells it
        // to update.
        EXPECT_EQ(form.Button(1)->isEnabled(), c.enabled) << c.name;
        // The controls of the other mode are disabled.
        EXPECT_EQ(form.Edit(BlockCopyForm::kRowsEdit)->isEnabled(), c.rectangular) << c.name;
        EXPECT_EQ(form.Edit(BlockCopyForm::kAngleEdit)->isEnabled(), !c.rectangular) << c.name;
    }
    // Without a selection nothing can be copied, the mode radios are off and the read-outs empty.
    doc.ClearSelection();
    EXPECT_FALSE(form.Button(1)->isEnabled());
    EXPECT_FALSE(form.Radio(BlockCopyForm::kRectangularRadio)->isEnabled());
    EXPECT_FALSE(form.Edit(BlockCopyForm::kRowsEdit)->isEnabled());
    EXPECT_TRUE(form.Edit(BlockCopyForm::kWidthReadout)->text().isEmpty());
    ExpectEveryControlNamed(&form);
}

TEST_F(CopyForms, RectangularArraySnakesAndUndoesAsOneStep)
{
    Add(Square(0, 0, 10));
    BlockCopyForm form(&doc);
    ASSERT_TRUE(form.Create(BlockCopyForm::kTemplateId, nullptr));
    form.SetProgressFactory(nullptr);
    form.Radio(BlockCopyForm::kRectangularRadio)->setChecked(true);
    form.Radio(BlockCopyForm::kGapsRadio)->setChecked(true);
    form.Edit(BlockCopyForm::kRowsEdit)->setText(QStringLiteral("2"));
    form.Edit(BlockCopyForm::kColumnsEdit)->setText(QStringLiteral("2"));
    form.Edit(BlockCopyForm::kXSpacingEdit)->setText(QStringLiteral("5"));
    form.Edit(BlockCopyForm::kYSpacingEdit)->setText(QStringLiteral("5"));
    const int undoBefore = doc.Undo().GetUndoCount();
    form.Button(1)->click();
    ASSERT_EQ(Count(), 4);
    // The second row runs backwards: (15, 0), then (15, 15) and (0, 15).
    const gePoint2 want[3] = {{20, 5}, {20, 20}, {5, 20}};
    // A gap of 5 and a width of 10 give steps of 15, so the lower-left corners of the copies are
    // at (15, 0), (15, 15) and (0, 15), and their centres 5 further in both directions.
    POSITION pos = Layer()->GetObjects().GetHeadPosition();
    // Passes over the original, which is at the head of the layer; the copies follow in the order
    // they were made.
    vcCadObjectList::GetNext(pos);
    for (const gePoint2& w : want) {
        const gePoint2 c = CentreOf(vcCadObjectList::GetNext(pos));
        EXPECT_NEAR(c.x, w.x, 1e-9);
        EXPECT_NEAR(c.y, w.y, 1e-9);
    }
    EXPECT_EQ(doc.GetSelection()->GetCount(), 4);
    EXPECT_EQ(doc.Undo().GetUndoCount(), undoBefore + 1);
    EXPECT_EQ(utGetProfileInt(QStringLiteral("uiBlockCopyForm"), QStringLiteral("RectNumRows"), 0), 2);
    ASSERT_TRUE(doc.UndoStep(true));
    EXPECT_EQ(Count(), 1);
    // Counts below 1 become 1 and the edit says so.
    form.Edit(BlockCopyForm::kRowsEdit)->setText(QStringLiteral("-4"));
    form.OnCopy();
    EXPECT_EQ(form.Edit(BlockCopyForm::kRowsEdit)->text(), QStringLiteral("1"));
    // One row by two columns: the original and one copy.
    EXPECT_EQ(Count(), 2);
}

TEST_F(CopyForms, CircularCopiesTurnClockwiseOrOnlyMove)
{
    for (bool rotate : {true, false}) {
        // The selection is cleared first so that it holds no pointers to the objects deleted next.
        // Each round starts from one box and a new form.
        doc.ClearSelection();
        Layer()->DeleteAllObjects();
        Add(TallBox(10, 0));
        BlockCopyForm form(&doc);
        ASSERT_TRUE(form.Create(BlockCopyForm::kTemplateId, nullptr));
        form.SetProgressFactory(nullptr);
        form.Radio(BlockCopyForm::kCircularRadio)->setChecked(true);
        form.Radio(BlockCopyForm::kTotalAngleRadio)->setChecked(true);
        form.Edit(BlockCopyForm::kItemsEdit)->setText(QStringLiteral("4"));
        form.Edit(BlockCopyForm::kAngleEdit)->setText(QStringLiteral("360"));
        form.Edit(BlockCopyForm::kCentreXEdit)->setText(QStringLiteral("0"));
        form.Edit(BlockCopyForm::kCentreYEdit)->setText(QStringLiteral("0"));
        form.RotateBox()->setChecked(rotate);
        form.OnCopy();
        ASSERT_EQ(Count(), 4) << rotate;
        // Four items over 360 degrees stand 90 degrees apart. Clockwise about (0, 0), the box at
        // (10, 0) goes to (0, -10), (-10, 0) and (0, 10), the same places whether or not the
        // copies turn.
        const gePoint2 want[3] = {{0, -10}, {-10, 0}, {0, 10}};
        POSITION pos = Layer()->GetObjects().GetHeadPosition();
        vcCadObjectList::GetNext(pos);
        for (int k = 0; k < 3; ++k) {
            vcCadObject* copy = vcCadObjectList::GetNext(pos);
            const gePoint2 centre = CentreOf(copy);
            EXPECT_NEAR(centre.x, want[k].x, 1e-9) << rotate << k;
            EXPECT_NEAR(centre.y, want[k].y, 1e-9) << rotate << k;
            // A quarter turn lays the box on its side; only moved it stands upright.
            const bool upright = copy->GetBoundingBox().YLength() > copy->GetBoundingBox().XLength();
            // Turned copies have 90, 180 and 270 degrees; after the half turn, k = 1, the box
            // stands upright again.
            EXPECT_EQ(upright, !rotate || k == 1) << rotate << k;
        }
    }
}

TEST_F(CopyForms, CancelKeepsTheCopiesMadeAndSelectsThem)
{
    Add(Square(0, 0, 10));
    BlockCopyForm form(&doc);
    ASSERT_TRUE(form.Create(BlockCopyForm::kTemplateId, nullptr));
    // A 3 x 3 array would make eight copies. The second progress report cancels it, and the two
    // copies made by then stay: three objects with the original.
    form.SetProgressFactory([] { return std::make_unique<CancelAt>(2); });
    form.Edit(BlockCopyForm::kRowsEdit)->setText(QStringLiteral("3"));
    form.Edit(BlockCopyForm::kColumnsEdit)->setText(QStringLiteral("3"));
    form.OnCopy();
    EXPECT_TRUE(form.GetLastRun().cancelled);
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(doc.GetSelection()->GetCount(), 3);
    // A batch left open would keep taking in later edits. Depth 0 and the single undo below show
    // that the cancelled run ended as one whole step.
    EXPECT_EQ(doc.Undo().GetBatchDepth(), 0);
    ASSERT_TRUE(doc.UndoStep(true));
    EXPECT_EQ(Count(), 1);
    // A copy to the clipboard that fails ends the run with the batch closed: nothing stale is pasted.
    doc.SetCopyFails(true);
    form.SetProgressFactory(nullptr);
    doc.GetSelection()->Add(Layer()->GetObjects().GetHead(), true, false);
    form.OnCopy();
    EXPECT_TRUE(form.GetLastRun().pasteFailed);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(doc.Undo().GetBatchDepth(), 0);
}

// --- copy along vectors ---------------------------------------------------------------------------------------

TEST(PasteAlongSteps, CountsAndStepsOfBothModes)
{
    // By distance, the whole steps are counted first: 100 by 30 gives three with a rest of 10.
    // Even spacing spreads a rest up to half a step over them, 100 / 3 each, and gives a larger
    // rest a step of its own, 110 / 4 = 27.5. Uneven keeps 30 and leaves the rest at the end. An
    // open path has one copy more than steps.
    const struct
    {
        const char* name;
        double length;
        bool closed, byDistance;
        double distance;
        bool even;
        int copies;
        int count;
        double step;
    } cases[] = {
        {"100 by 30 even: rest 10 not over 15", 100, false, true, 30, true, 6, 4, 100.0 / 3.0},
        {"110 by 30 even: rest 20 over 15", 110, false, true, 30, true, 6, 5, 27.5},
        {"100 by 30 uneven", 100, false, true, 30, false, 6, 4, 30},
        {"closed 100 by 25: last copy dropped", 100, true, true, 25, true, 6, 4, 25},
        {"closed shorter than the step", 10, true, true, 30, false, 6, 1, 30},
        {"open 10 by 30 even", 10, false, true, 30, true, 6, 1, 10},
        {"closed 100 count 4", 100, true, false, 30, true, 4, 4, 25},
        {"open 100 count 4: both ends", 100, false, false, 30, true, 4, 4, 100.0 / 3.0},
        {"open count 1: at the start", 100, false, false, 30, true, 1, 1, 100},
        {"count 0 as 1", 100, false, false, 30, true, 0, 1, 100},
    };
    // On a closed path the copy at the end would fall on the first one, so there are as many
    // copies as steps: 100 / 4 = 25 for four. On an open path four copies take both ends with
    // three steps between, 100 / 3. A count of one gives the whole length as the step.
    for (const auto& c : cases) {
        const auto s =
            uiPasteAlongVectorsLogic::ComputeSteps(c.length, c.closed, c.byDistance, c.distance, c.even, c.copies);
        EXPECT_TRUE(s.ok) << c.name;
        EXPECT_EQ(s.count, c.count) << c.name;
        EXPECT_NEAR(s.step, c.step, 1e-12) << c.name;
    }
    // A distance of 0 would never get along the path, so it is reported as not ok.
    EXPECT_FALSE(uiPasteAlongVectorsLogic::ComputeSteps(100, false, true, 0.0, true, 1).ok);
}

class PasteAlong : public CopyForms
{
protected:
    // EXPECT and not ASSERT, which returns without a value and so does not compile in a function
    // that returns the form.
    std::unique_ptr<uiPasteAlongVectors> Open()
    {
        auto form = std::make_unique<uiPasteAlongVectors>(&doc);
        EXPECT_TRUE(form->Create(uiPasteAlongVectors::kTemplateId, nullptr));
        form->SetProgressFactory(nullptr);
        return form;
    }
    // Counts over all layers, since the copies may land on a layer other than the active one.
    // GetNext moves pos on until it is null.
    int Objects()
    {
        int n = 0;
        vcCadLayerManager* layers = doc.GetLayerManager();
        for (POSITION pos = layers->GetHeadPosition(); pos;)
            n += vcCadLayerManager::GetNext(pos)->GetCount();
        return n;
    }
};

TEST_F(PasteAlong, CopyButtonFollowsTheSelection)
{
    auto* square = Add(Square(-1, -1, 2), false);
    auto* path = Add(Line(0, 0, 100, 0), false);
    auto* bitmapLike = Add(new vcCadObjectGroup, false); // an empty group is no path
    auto form = Open();
    // Clears, then adds in the order given, as the first object is the one to copy: path then
    // square copies the path along the square.
    auto select = [&](std::initializer_list<vcCadObject*> objects) {
        doc.ClearSelection();
        for (vcCadObject* o : objects)
            doc.GetSelection()->Add(o, true, false);
    };
    const struct
    {
        const char* name;
        bool copyObject;
        // The arrays behind these lists live as long as cases does; a copy of a list kept longer
        // would point at nothing.
        std::initializer_list<vcCadObject*> selection;
        bool enabled;
    } cases[] = {
        {"object and a path", true, {square, path}, true},
        {"object only", true, {square}, false},
        {"object and no path", true, {square, bitmapLike}, false},
        {"a path as the object", true, {path, square}, true},
        {"circles along a path", false, {path}, true},
        {"circles along a square and a path", false, {square, path}, true},
        {"circles with no path", false, {path, bitmapLike}, false},
        {"nothing", false, {}, false},
    };
    for (const auto& c : cases) {
        form->Radio(c.copyObject ? uiPasteAlongVectors::kCopyObjectRadio : uiPasteAlongVectors::kCirclesRadio)
            ->setChecked(true);
        select(c.selection);
        EXPECT_EQ(form->Button(1)->isEnabled(), c.enabled) << c.name;
        // The diameter depends on the chosen radio alone, while the distance radio goes by the
        // same rule as the button.
        EXPECT_EQ(form->Edit(uiPasteAlongVectors::kDiameterEdit)->isEnabled(), !c.copyObject) << c.name;
        EXPECT_EQ(form->Radio(uiPasteAlongVectors::kDistanceRadio)->isEnabled(), c.enabled) << c.name;
    }
    ExpectEveryControlNamed(form.get());
}

TEST_F(PasteAlong, CopiesStandAlongTheLeftNormal)
{
    // A 2 x 4 box (taller than wide) copied along a line running up +Y: aligned copies lie on their side.
    auto* box = Add(TallBox(0, 0));
    Add(Line(50, 0, 50, 90));
    auto form = Open();
    form->Box(uiPasteAlongVectors::kNewLayerBox)->setChecked(false);
    form->Edit(uiPasteAlongVectors::kDistanceEdit)->setText(QStringLiteral("30"));
    form->OnCopy();
    const auto& run = form->GetLastRun();
    ASSERT_EQ(run.copies.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        // Each entry is a transform. The box is centred at the origin, so the origin's image is
        // where the copy stands, and (0, 1) shows which way its top points.
        const gePoint2 at = run.copies[k] * gePoint2(0, 0);
        EXPECT_NEAR(at.x, 50, 1e-9) << k;
        EXPECT_NEAR(at.y, 30.0 * double(k), 1e-9) << k;
        // +Y turned onto the left normal (-1, 0): a quarter turn anticlockwise.
        const gePoint2 up = run.copies[k] * gePoint2(0, 1);
        EXPECT_NEAR(up.x - at.x, -1, 1e-9) << k;
        EXPECT_NEAR(up.y - at.y, 0, 1e-9) << k;
    }
    // The object and the path are selected again, ready for a repeat.
    EXPECT_EQ(doc.GetSelection()->GetCount(), 2);
    // The box has to come first again: a repeat takes the head of the selection as the object to
    // copy.
    EXPECT_EQ(doc.GetSelection()->GetHead(), box);
}

TEST_F(PasteAlong, SecondPressReplacesUnlessSomethingCameBetween)
{
    Add(Square(-1, -1, 2));
    Add(Line(0, 0, 100, 0));
    auto form = Open();
    form->Box(uiPasteAlongVectors::kNewLayerBox)->setChecked(false);
    form->Edit(uiPasteAlongVectors::kDistanceEdit)->setText(QStringLiteral("50"));
    form->OnCopy();
    // The path is 100 long: at 50 apart there are copies at 0, 50 and 100.
    EXPECT_EQ(Objects(), 2 + 3);
    // A new distance, pressed again at once: the first set goes.
    form->Edit(uiPasteAlongVectors::kDistanceEdit)->setText(QStringLiteral("25"));
    form->OnCopy();
    EXPECT_TRUE(form->GetLastRun().undone);
    EXPECT_EQ(Objects(), 2 + 5);
    // A change of the selection in between: the next press adds.
    vcCadObject* first = doc.GetSelection()->GetHead();
    doc.GetSelection()->Remove(first, false);
    // The selection holds the same two objects again; that it changed at all is enough to forget
    // the run.
    doc.GetSelection()->Add(first, false, false);
    form->OnCopy();
    EXPECT_FALSE(form->GetLastRun().undone);
    EXPECT_EQ(Objects(), 2 + 10);
    // An undoable action that leaves the selection alone (a layer made in the layer panel) is not undone in the
    // run's place.
    vcCadLayer* camada1 = Layer();
    auto* extra = new vcCadLayer(QStringLiteral("Extra"));
    doc.GetLayerManager()->AddLayer(extra, -1);
    // This state is now the newest in the history; undoing it in the run's place would take the
    // new layer away.
    doc.AddUndoState(new umLayerCreateState(457, extra));
    doc.GetLayerManager()->SetActiveLayer(camada1);
    form->OnCopy();
    EXPECT_FALSE(form->GetLastRun().undone);
    EXPECT_EQ(Objects(), 2 + 15);
}

TEST_F(PasteAlong, CirclesOnANewLayerAndDefaultsForBadSizes)
{
    // With Camada 1 and 2 present, the run has to name its new layer Camada 3.
    doc.GetLayerManager()->AddLayer(new vcCadLayer(QStringLiteral("Camada 2")), -1);
    doc.GetLayerManager()->SetActiveLayer(doc.GetLayerManager()->FindLayerWithName(QStringLiteral("Camada 1")));
    Add(Line(0, 0, 100, 0));
    auto form = Open();
    form->Radio(uiPasteAlongVectors::kCirclesRadio)->setChecked(true);
    form->Radio(uiPasteAlongVectors::kCountRadio)->setChecked(true);
    form->Box(uiPasteAlongVectors::kNewLayerBox)->setChecked(true);
    form->Edit(uiPasteAlongVectors::kDiameterEdit)->setText(QStringLiteral("0"));
    form->Edit(uiPasteAlongVectors::kCountEdit)->setText(QStringLiteral("3"));
    form->OnCopy();
    // A diameter of 0 is replaced by 2.5, which is written back to the edit, used for the circles
    // and saved in the settings.
    EXPECT_EQ(form->Edit(uiPasteAlongVectors::kDiameterEdit)->text(), QStringLiteral("2.5"));
    EXPECT_EQ(form->GetLastRun().layer, QStringLiteral("Camada 3"));
    vcCadLayer* made = doc.GetLayerManager()->FindLayerWithName(QStringLiteral("Camada 3"));
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->GetCount(), 3);
    // Three copies on an open path of 100 put one on each end and one half way. The size check
    // above keeps k within this array.
    const double xs[3] = {0, 50, 100};
    int k = 0;
    for (POSITION pos = made->GetObjects().GetHeadPosition(); pos; ++k) {
        vcCadObject* circle = vcCadObjectList::GetNext(pos);
        EXPECT_NEAR(CentreOf(circle).x, xs[k], 1e-6);
        EXPECT_NEAR(circle->GetBoundingBox().XLength(), 2.5, 1e-6);
    }
    // Only the path is selected again; the temporary circle is gone with the run.
    EXPECT_EQ(doc.GetSelection()->GetCount(), 1);
    // One undo takes the copies and the layer.
    ASSERT_TRUE(doc.UndoStep(true));
    EXPECT_EQ(doc.GetLayerManager()->FindLayerWithName(QStringLiteral("Camada 3")), nullptr);
    // The undo takes back the drawing, not the stored settings.
    EXPECT_EQ(utGetProfileDouble(QStringLiteral("uiPasteAlongVectors"), QStringLiteral("CircleDia"), 0), 2.5);
}

} // namespace
