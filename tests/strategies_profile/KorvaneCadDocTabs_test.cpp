// The job's holding tabs: tabs spread along the selected vectors by count and distance, from the start or half a
// step in, removed by a call with nothing to place, passed into groups, other objects and text reported; the
// question whether the selection holds tabs; the vectors' tabs copied onto tool-centre paths as tab spans; and
// the tab tool's offer to turn selected text into vectors.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneStrategyHost.h"
#include "drawing/txtBlock.h"
#include "drawing/txtTtfFont.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcToolpathTab.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "machining/mcMaterialBlock.h"
#include "resources/kfxStringTable.h"
#include "util/utMessageSink.h"
#include "view2d/vcCadTool.h"
#include "view2d/vcCadViewFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A square of side `size` from (x, y), starting at its lower-left corner and running anticlockwise.
vdContour* Square(double x, double y, double size)
{
    auto* c = new vdContour(0, 0.001);
    c->AppendPoint(x, y);
    c->LineTo(x + size, y, 0.0);
    c->LineTo(x + size, y + size, 0.0);
    c->LineTo(x, y + size, 0.0);
    c->LineTo(x, y, 0.0);
    return c;
}

int TabSpans(const vdContour& c)
{
    int n = 0;
    for (POSITION pos = c.GetHeadPosition(); pos;)
        n += vdContour::GetNext(pos)->Type() == TabLine ? 1 : 0;
    return n;
}

class DocTabs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mcGetMaterialBlock().SetBlock(true, 200.0, 200.0, 10.0, BLC, gePoint2(0.0, 0.0), Z_TOP);
        doc = std::make_unique<KorvaneCadDoc>();
        doc->OnNewDocument();
    }
    vcCadContour* AddVector(vdContour* contour)
    {
        auto* v = new vcCadContour(contour);
        doc->GetLayerManager()->GetActiveLayer()->AddObject(v, true);
        return v;
    }
    void Select(std::vector<vcCadObject*> objects)
    {
        doc->GetSelection()->Clear();
        for (vcCadObject* obj : objects)
            doc->GetSelection()->Add(obj, true, false);
    }

    utRecordingMessageSink messages;
    utScopedMessageSink scopedSink{&messages};
    std::unique_ptr<KorvaneCadDoc> doc;
};

TEST_F(DocTabs, TheCountFollowsThePerimeterWithinTheLeastAndTheMost)
{
    vcCadContour* square = AddVector(Square(0, 0, 40)); // perimeter 160
    Select({square});
    struct Case
    {
        double spacing;
        int least, most;
        int count;
    };
    for (const Case& c : {Case{50, 1, 0, 3}, Case{50, 4, 0, 4}, Case{30, 1, 4, 4}, Case{0, 2, 10, 2},
                          Case{70, 0, 0, 2}}) {
        EXPECT_TRUE(doc->AddTabsToSelection(c.spacing, c.least, c.most, true)) << c.spacing;
        EXPECT_EQ(square->GetTabCount(), c.count) << c.spacing << " " << c.least << " " << c.most;
    }
    EXPECT_TRUE(doc->SelectionHasTabs());
    // The tab form's "Apagar Todas as Pontes": nothing to place, the old tabs gone, and that counts as done.
    EXPECT_TRUE(doc->AddTabsToSelection(0, 0, 0, false));
    EXPECT_EQ(square->GetTabCount(), 0);
    EXPECT_FALSE(doc->SelectionHasTabs());
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(DocTabs, TheFirstTabIsAtTheStartOrHalfAStepIn)
{
    vcCadContour* square = AddVector(Square(0, 0, 40));
    Select({square});
    ASSERT_TRUE(doc->AddTabsToSelection(0, 4, 0, true));
    ASSERT_EQ(square->GetTabCount(), 4);
    const gePoint2 first = square->GetTabs()[0]->Position(square->GetContour());
    EXPECT_NEAR(first.x, 0.0, 1e-9);
    EXPECT_NEAR(first.y, 0.0, 1e-9);
    ASSERT_TRUE(doc->AddTabsToSelection(0, 4, 0, false));
    const gePoint2 halfIn = square->GetTabs()[0]->Position(square->GetContour());
    EXPECT_NEAR(halfIn.x, 20.0, 1e-9);
    EXPECT_NEAR(halfIn.y, 0.0, 1e-9);
    const gePoint2 second = square->GetTabs()[1]->Position(square->GetContour());
    EXPECT_NEAR(second.x, 40.0, 1e-9);
    EXPECT_NEAR(second.y, 20.0, 1e-9);
}

TEST_F(DocTabs, GroupsPassTheCallToTheirVectorsAndOpenVectorsGetNone)
{
    auto* group = new vcCadObjectGroup();
    auto* inner = new vcCadObjectGroup();
    auto* a = new vcCadContour(Square(0, 0, 40));
    auto* b = new vcCadContour(Square(100, 0, 20));
    inner->AddObject(b);
    group->AddObject(a);
    group->AddObject(inner);
    doc->GetLayerManager()->GetActiveLayer()->AddObject(group, true);
    auto* line = new vdContour(0, 0.001);
    line->AppendPoint(0, 100);
    line->LineTo(50, 100, 0.0);
    vcCadContour* open = AddVector(line);

    Select({open});
    EXPECT_FALSE(doc->AddTabsToSelection(10, 1, 0, true));
    EXPECT_FALSE(doc->SelectionHasTabs());

    Select({group, open});
    EXPECT_TRUE(doc->AddTabsToSelection(0, 3, 0, true));
    EXPECT_EQ(a->GetTabCount(), 3);
    EXPECT_EQ(b->GetTabCount(), 3);
    EXPECT_EQ(open->GetTabCount(), 0);
    EXPECT_TRUE(messages.messages.empty()); // vectors in groups are not objects skipped

    Select({open});
    EXPECT_FALSE(doc->SelectionHasTabs());
    Select({group});
    EXPECT_TRUE(doc->SelectionHasTabs());
}

TEST_F(DocTabs, AnEmptySelectionAndObjectsThatAreNotVectorsAreReported)
{
    EXPECT_FALSE(doc->AddTabsToSelection(10, 1, 0, true));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, kfxLoadString(102));

    txtLogFont face;
    face.lfFaceName = QStringLiteral("DejaVu Sans");
    txtTtfFont font(face);
    ASSERT_FALSE(font.IsInvalid());
    font.SetHeight(5.0);
    auto* text = new txtBlock(QStringLiteral("ab"), &font, 0.0, 60.0, geVector2(1.0, 0.0), false);
    doc->GetLayerManager()->GetActiveLayer()->AddObject(text, true);
    vcCadContour* square = AddVector(Square(0, 0, 40));

    // Declining the conversion leaves the text as an object skipped.
    messages.messages.clear();
    messages.answers = {IDNO};
    Select({text, square});
    EXPECT_TRUE(doc->AddTabsToSelection(0, 2, 0, true));
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0].text, kfxLoadString(362));
    EXPECT_EQ(messages.messages[0].flags & 0xF, unsigned(MB_YESNO));
    EXPECT_EQ(messages.messages[1].text, QString::asprintf(qUtf8Printable(kfxLoadString(346)), 1));
    EXPECT_EQ(square->GetTabCount(), 2);

    // A job that cannot convert its text gives up when the user agrees.
    messages.messages.clear();
    messages.answers = {IDYES};
    square->DeleteAllTabs();
    EXPECT_FALSE(doc->AddTabsToSelection(0, 2, 0, true));
    EXPECT_EQ(square->GetTabCount(), 0);
}

TEST_F(DocTabs, TheVectorsTabsBecomeTabSpansOfTheirToolCentrePaths)
{
    vcCadContour* square = AddVector(Square(0, 0, 40));
    Select({square});
    ASSERT_TRUE(doc->AddTabsToSelection(0, 4, 0, false)); // mid-side: the first at (20, 0)

    vdContourGroup paths(true);
    vdContour* path = Square(-3, -3, 46);
    path->SetUUID(square->GetId());
    paths.AddTail(path);
    EXPECT_TRUE(doc->ApplyContourTabs(&paths, 3.0, 16.0, 2.0, false));
    EXPECT_GT(TabSpans(*path), 0);
    geBox2 tabBox;
    for (POSITION pos = path->GetHeadPosition(); pos;) {
        const vdSpan* s = vdContour::GetNext(pos);
        if (s->Type() == TabLine && s->StartPoint2D().y < 0.0 && s->EndPoint2D().y < 0.0) {
            tabBox.Merge(s->StartPoint2D().x, s->StartPoint2D().y);
            tabBox.Merge(s->EndPoint2D().x, s->EndPoint2D().y);
        }
    }
    EXPECT_NEAR(tabBox.MinX(), 12.0, 1e-6); // the bottom one 16 long about x = 20
    EXPECT_NEAR(tabBox.MaxX(), 28.0, 1e-6);

    // A path without its vector, or tabs of no length or height, are refused.
    vdContour* orphan = Square(100, 100, 10);
    paths.AddTail(orphan);
    EXPECT_FALSE(doc->ApplyContourTabs(&paths, 3.0, 16.0, 2.0, false));
    vdContourGroup single(true);
    vdContour* again = Square(-3, -3, 46);
    again->SetUUID(square->GetId());
    single.AddTail(again);
    EXPECT_FALSE(doc->ApplyContourTabs(&single, 3.0, 0.0, 2.0, false));
    EXPECT_FALSE(doc->ApplyContourTabs(&single, 3.0, 16.0, 0.0, false));
    EXPECT_EQ(TabSpans(*again), 0);
    vdContourGroup none(true);
    EXPECT_FALSE(doc->ApplyContourTabs(&none, 3.0, 16.0, 2.0, false));

    // The calculators reach the same operations through the job's calculator view.
    KorvaneCalculatorDocument view(doc.get());
    EXPECT_TRUE(view.SelectionHasTabs());
    EXPECT_TRUE(view.ApplyContourTabs(&single, 3.0, 16.0, 2.0, true));
    EXPECT_GT(TabSpans(*again), 0);
    EXPECT_TRUE(view.AddTabsToSelection(0, 0, 0, false));
    EXPECT_FALSE(view.SelectionHasTabs());
}

// The tab tool on selected text: a press on the text asks whether to convert it to curves (string 362, a yes/no
// question) and places no tab; No leaves the text as it is, Yes turns it into vectors in one undo step.
TEST_F(DocTabs, TheTabToolOffersToConvertSelectedTextAndPlacesNoTab)
{
    txtLogFont face;
    face.lfFaceName = QStringLiteral("DejaVu Sans");
    txtTtfFont font(face);
    ASSERT_FALSE(font.IsInvalid());
    font.SetHeight(10.0);
    vcCadViewFrame frame;
    frame.SetDocument(doc.get());
    frame.SetClientSize(400, 300);
    doc->AddView(&frame);
    ASSERT_TRUE(frame.ZoomToBox(geBox2(gePoint2(-10, -10), gePoint2(90, 90)), 0.0));
    auto* text = new txtBlock(QStringLiteral("ab"), &font, 50.0, 60.0, geVector2(1.0, 0.0), false);
    vcCadLayer* layer = doc->GetLayerManager()->GetActiveLayer();
    layer->AddObject(text, true);
    vcCadContour* square = AddVector(Square(0, 0, 40));
    Select({text, square});
    ASSERT_TRUE(doc->GetToolManager()->SetCurrentTool(QStringLiteral("vcToolpathTabTool"), &frame));
    vcCadTool* tool = doc->GetToolManager()->GetCurrentTool();
    // A point on the outline of a letter.
    vdContourGroup outline(true);
    bool flag = false;
    ASSERT_TRUE(text->AddContourCopy(&outline, 0.001, &flag));
    ASSERT_FALSE(outline.IsEmpty());
    const gePoint2 onText = outline.GetHead()->GetFirstSpan()->StartPoint2D();
    auto click = [&](const gePoint2& at) {
        const QPoint px = frame.WorldToScreen(at);
        tool->OnLButtonDown(&frame, kMkLButton, px, frame.ScreenToWorld(px));
        tool->OnLButtonUp(&frame, 0, px, frame.ScreenToWorld(px));
    };
    auto tabs = [&] {
        int n = 0;
        for (POSITION pos = layer->GetObjects().GetHeadPosition(); pos;)
            if (auto* v = fwDynamicCast<vcCadContour>(vcCadObjectList::GetNext(pos)))
                n += v->GetTabCount();
        return n;
    };
    const int undoSteps = doc->GetUndoManager().GetUndoCount();

    messages.answers = {IDNO};
    click(onText);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, kfxLoadString(362));
    EXPECT_EQ(messages.messages[0].flags, 132u);
    EXPECT_EQ(layer->GetCount(), 2);
    EXPECT_TRUE(text->IsSelected());
    EXPECT_EQ(tabs(), 0);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), undoSteps);

    messages.messages.clear();
    messages.answers = {IDYES};
    click(onText);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, kfxLoadString(362));
    int texts = 0;
    int vectors = 0;
    for (POSITION pos = layer->GetObjects().GetHeadPosition(); pos;) {
        vcCadObject* obj = vcCadObjectList::GetNext(pos);
        texts += fwDynamicCast<txtBlock>(obj) ? 1 : 0;
        vectors += fwDynamicCast<vcCadContour>(obj) ? 1 : 0;
    }
    EXPECT_EQ(texts, 0);
    EXPECT_EQ(vectors, 1 + int(outline.GetCount())); // the square and the letters' outlines
    EXPECT_EQ(tabs(), 0);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), undoSteps + 1);

    // The letters are vectors now: a plain click on a selected one places a tab and asks nothing.
    messages.messages.clear();
    click(onText);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(tabs(), 1);
    doc->GetToolManager()->SetCurrentTool(QStringLiteral("vcSelectTool"), &frame);
}

} // namespace
