// The text spacing tool on a 2D view of the stand-in document: clicks on a selected text change its spacing by
// one step (Ctrl four times as much, Shift the other way), each click one undo step; dragging arc handle 7 and
// undoing gives back the block as at the press; only text blocks are selected; arrow keys nudge the text.

#include "drawing/txtArcText.h"
#include "drawing/txtBlock.h"
#include "drawing/txtKorvaneFont.h"
#include "drawing/txtKorvaneFontList.h"
#include "drawing/txtLine.h"
#include "drawing/umUndoRedoManager.h"
#include "drawing/vcSelectionList.h"
#include "geometry/vdContour.h"
#include "tests/forms/fmViewFixture.h"
#include "view2d/vcTxtKernTool.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TextSpacingTool : public fmViewFixture
{
protected:
    void SetUp() override
    {
        fmViewFixture::SetUp();
        ASSERT_TRUE(txtKorvaneFontList::Instance().ScanFolder(QStringLiteral(KFX_BINARY_DIR "/install/Fonts"), false));
        std::unique_ptr<txtKorvaneFont> font(
            txtKorvaneFontList::Instance().CreateFont(QStringLiteral("Hershey Sans"), 10.0));
        ASSERT_TRUE(font && !font->IsInvalid());
        Layer()->AddObject(new txtBlock(QStringLiteral("HHHH"), font.get(), -20.0, 0.0, geVector2(1.0, 0.0), false),
                           false);
        auto* line = new vcCadContour(new vdContour(-1, 0.001));
        line->GetContour()->MoveTo(gePoint3(-40, -30, 0));
        line->GetContour()->LineTo(gePoint3(40, -30, 0));
        Layer()->AddObject(line, false);
    }
    txtBlock* Text()
    {
        for (POSITION pos = Layer()->GetObjects().GetHeadPosition(); pos;)
            if (auto* b = dynamic_cast<txtBlock*>(vcCadObjectList::GetNext(pos)))
                return b;
        return nullptr;
    }
    vcTxtKernTool* Kern()
    {
        doc.GetToolManager()->SetCurrentTool(QStringLiteral("vcTextEditTool"), &view);
        return dynamic_cast<vcTxtKernTool*>(Current());
    }
    double Length() { return Text()->GetLines().front()->GetLength(); }
    // A point on the right half of the first letter (each "H" is 22 / 21 of the height wide).
    static gePoint2 Between() { return gePoint2(-20.0 + 0.9 * 10.0 * 22.0 / 21.0, 5.0); }
    gePoint2 Start() { return Text()->GetLines().front()->GetStartPoint(); }
};

TEST_F(TextSpacingTool, ClicksChangeTheSpacingByOneStepEachAsOneUndoStep)
{
    doc.GetSelection()->Add(Text(), true, false);
    vcTxtKernTool* tool = Kern();
    ASSERT_TRUE(tool);
    EXPECT_EQ(doc.GetSelection()->GetCount(), 1);
    EXPECT_TRUE(Text()->HasArcText());
    const double start = Length();
    const int undos = doc.Undo().GetUndoCount();
    Click(tool, Between());
    const double plain = Length() - start;
    EXPECT_NE(plain, 0.0);
    EXPECT_EQ(doc.Undo().GetUndoCount(), undos + 1);
    Click(tool, Between(), kMkControl);
    EXPECT_NEAR(Length() - start - plain, 4.0 * plain, 1e-9 * std::abs(plain) + 1e-12);
    Click(tool, Between(), kMkShift);
    EXPECT_NEAR(Length() - start, 4.0 * plain, 1e-6);
    EXPECT_EQ(doc.Undo().GetUndoCount(), undos + 3);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(doc.UndoStep(true));
    EXPECT_NEAR(Length(), start, 1e-9);
}

TEST_F(TextSpacingTool, ArcHandleDragUndoesToTheBlockAtThePress)
{
    doc.GetSelection()->Add(Text(), true, false);
    vcTxtKernTool* tool = Kern();
    ASSERT_TRUE(tool && Text()->HasArcText());
    const gePoint2 before = Start();
    const gePoint2 handle = Text()->GetArcText()->GetHandlePosition(7);
    ASSERT_FALSE(handle.IsInvalid());
    Drag(tool, handle, gePoint2(handle.x + 10.0, handle.y + 5.0));
    EXPECT_EQ(tool->GetDraggedHandle(), 0); // the drag ended
    const gePoint2 after = Start();
    EXPECT_GT(std::abs(after.x - before.x) + std::abs(after.y - before.y), 1.0);
    ASSERT_TRUE(doc.UndoStep(true));
    ASSERT_TRUE(Text());
    EXPECT_NEAR(Start().x, before.x, 1e-9);
    EXPECT_NEAR(Start().y, before.y, 1e-9);
}

TEST_F(TextSpacingTool, OnlyTextIsSelectedAndArrowsNudgeIt)
{
    // Two objects selected: activation clears the selection; a click on the line selects nothing.
    for (POSITION pos = Layer()->GetObjects().GetHeadPosition(); pos;)
        doc.GetSelection()->Add(vcCadObjectList::GetNext(pos), true, false);
    vcTxtKernTool* tool = Kern();
    ASSERT_TRUE(tool);
    EXPECT_TRUE(doc.GetSelection()->IsEmpty());
    Click(tool, gePoint2(0.0, -30.0));
    EXPECT_TRUE(doc.GetSelection()->IsEmpty());
    Click(tool, Between());
    ASSERT_EQ(doc.GetSelection()->GetCount(), 1);
    const double x = Text()->GetBoundingBox().MinX();
    tool->OnKeyDown(&view, kVkRight, 1, 0, QPoint(), gePoint2());
    EXPECT_NEAR(Text()->GetBoundingBox().MinX() - x, vcCadTool::GetNudgeVector(kVkRight, &view, false, false).x, 1e-9);
    tool->OnKeyDown(&view, kVkEscape, 1, 0, QPoint(), gePoint2());
    EXPECT_TRUE(doc.GetSelection()->IsEmpty());
    EXPECT_TRUE(Current()->IsNamed("vcSelectTool"));
}

} // namespace
