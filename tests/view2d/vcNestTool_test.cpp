// The nest tool: the select tool's behaviour plus each selected object's number of copies drawn at its centre,
// on the first sheet only.

#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "geometry/vdContourFixture.h"
#include "view2d/vcNestTool.h"
#include "view2d/vcStandInDocument.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Replaces the frame's tip drawing by a recorder and checks which numbers the nest tool would
// draw, where, and in which colour. The tool reads the copy count from a parameter of each
// selected object during the feedback pass that follows the objects. The test must clear the
// recorded tips before it looks at the second sheet.
struct Tip
{
    QString text;
    QPoint at;
    COLORREF colour;
    int anchor;
};

class RecordingFrame : public vcCadViewFrame
{
public:
    // Keeps the call instead of painting, so text and position can be compared exactly without
    // reading pixels.
    void DrawTipText(const QString& text, int x, int y, QRect*, void*, bool, int anchor, COLORREF colour) override
    {
        tips.push_back({text, QPoint(x, y), colour, anchor});
    }
    std::vector<Tip> tips;
};

TEST(NestTool, ShowsTheCopiesAboveOneAtTheCentreOnTheFirstSheetOnly)
{
    vcStandInDocument doc;
    RecordingFrame view;
    view.SetDocument(&doc);
    doc.SetView(&view);
    view.SetClientSize(200, 200);
    view.Mapping().SetScale(1.0);
    view.MappingChanged();
    vcCadLayer* layer = doc.GetLayerManager()->GetActiveLayer();
    std::vector<vcCadObject*> objects;
    for (const char* fixture : {"contour closed\n p 0 0 0\n l 40 0 0\n l 40 20 0\n l 0 20 0\nend\n",
                                "contour closed\n p 60 0 0\n l 80 0 0\n l 80 20 0\n l 60 20 0\nend\n"}) {
        auto contours = vdContourFixture::Read(fixture);
        objects.push_back(new vcCadContour(contours.front().release()));
        layer->AddObject(objects.back(), true);
        doc.GetSelection()->Add(objects.back(), true, false);
    }
    objects[0]->SetIntParameter(QStringLiteral("nestNumCopies"), 4);
    // A count of 1 is the normal case and gets no number, so only the first object leaves a tip.
    objects[1]->SetIntParameter(QStringLiteral("nestNumCopies"), 1);
    doc.GetToolManager()->SetCurrentTool(QStringLiteral("vcNestTool"), &view);
    auto* tool = dynamic_cast<vcNestTool*>(doc.GetToolManager()->GetCurrentTool());
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->GetName(), QStringLiteral("vcNestTool"));

    tool->DrawFeedback(&view, true); // before the objects: nothing of ours
    EXPECT_TRUE(view.tips.empty());
    tool->DrawFeedback(&view, false);
    ASSERT_EQ(view.tips.size(), 1u);
    EXPECT_EQ(view.tips[0].text, QStringLiteral("4"));
    // The first object spans 40 by 20 from the origin, so its centre is (20,10).
    EXPECT_EQ(view.tips[0].at, view.WorldToScreen(gePoint2(20, 10)));
    EXPECT_EQ(view.tips[0].colour, RGB(0, 100, 0));
    EXPECT_EQ(view.tips[0].anchor, 3);

    view.tips.clear();
    ASSERT_TRUE(doc.GetLayerManager()->SetupSheets(2, geBox2(gePoint2(0, 0), gePoint2(100, 100)), false));
    // Sheets count from 0, so this is the second one. The selection is not touched here: the
    // change of sheet alone must silence the tool.
    ASSERT_TRUE(doc.GetLayerManager()->SetActiveSheet(1));
    tool->DrawFeedback(&view, false);
    EXPECT_TRUE(view.tips.empty());
}

} // namespace
