// Text blocks in DejaVu Sans: lines from text, the layout walk along straight, justified and closed curves,
// archives and copies, kerning and line spacing edits, fitting and placing, following contours, arc text,
// the auto-layout settings and merge fields.

#include "drawing/txtArcText.h"
#include "drawing/txtAutoLayoutData.h"
#include "drawing/txtBaseCurve.h"
#include "drawing/txtBlock.h"
#include "drawing/txtChar.h"
#include "drawing/txtConstraints.h"
#include "drawing/txtCursorHitInfo.h"
#include "drawing/txtLine.h"
#include "drawing/txtTtfFont.h"
#include "drawing/txtVariable.h"
#include "drawing/txtVariableList.h"
#include "drawing/txtWord.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadObjectList.h"
#include "tests/drawing/vcRecordingView.h"
#include "geometry/geFunctions.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "util/utParameter.h"
#include "util/utParameterList.h"
#include "util/utUnits.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

std::unique_ptr<txtTtfFont> DejaVu(double height = 1.0)
{
    txtLogFont f;
    f.lfFaceName = QStringLiteral("DejaVu Sans");
    auto font = std::make_unique<txtTtfFont>(f);
    EXPECT_FALSE(font->IsInvalid());
    font->SetHeight(height);
    return font;
}

std::unique_ptr<txtBlock> Block(const QString& text, double height = 1.0)
{
    auto font = DejaVu(height);
    auto block = std::make_unique<txtBlock>(text, font.get(), 0.0, 0.0, geVector2(1.0, 0.0), false);
    block->CalculateBoundingBox();
    return block;
}

// The placed ink centres of a line's characters.
std::vector<gePoint2> Centres(const txtLine* line)
{
    std::vector<gePoint2> at;
    line->Walk([&at](txtWord*, txtChar*, const geMatrix3& m, const gePoint2&) {
        at.push_back(m * gePoint2(0.0, 0.0));
        return true;
    });
    return at;
}

// Left and right ink edges of a placed line along +x.
void InkEdges(const txtLine* line, double* left, double* right)
{
    *left = 1e300;
    *right = -1e300;
    line->Walk([&](txtWord*, txtChar* c, const geMatrix3& m, const gePoint2&) {
        const gePoint2 at = m * gePoint2(0.0, 0.0);
        if (c->GetCode() != 32) {
            *left = std::min(*left, at.x - c->GetInkWidth() / 2.0);
            *right = std::max(*right, at.x + c->GetInkWidth() / 2.0);
        }
        return true;
    });
}

template <class T> std::unique_ptr<T> RoundTrip(const T* object)
{
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        ar.WriteObject(object);
        ar.Close();
    }
    file.SeekToBegin();
    fwArchive ar(&file, fwArchive::load);
    return std::unique_ptr<T>(ar.ReadObjectOf<T>());
}

// Bytes of a version number followed by nothing: a reader must refuse the version before reading more.
template <class T> std::string VersionError(int32_t version)
{
    fwMemFile bad;
    bad.Write(&version, 4);
    bad.SeekToBegin();
    fwArchive ar(&bad, fwArchive::load);
    T target;
    try {
        target.Serialize(ar);
    } catch (const fwTextException& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
    return "accepted";
}

TEST(txtBlock, LinesFromText)
{
    struct Case
    {
        const char* text;
        int lines;
        const char* first;
    };
    const Case cases[] = {
        {"A\r\nB", 2, "A"},
        {"A\nB", 2, "A"},
        {"A\r\n", 1, "A"},
        {"  two  words  ", 1, "two  words"},
        {"\nX", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto block = Block(QString::fromUtf8(c.text));
        ASSERT_EQ(block->GetLineCount(), c.lines);
        EXPECT_EQ(block->GetLine(0)->GetText(), QString::fromUtf8(c.first));
    }
    auto words = Block(QStringLiteral("ab   cd"));
    const txtLine* line = words->GetLine(0);
    ASSERT_EQ(line->GetWordCount(), 3);
    EXPECT_TRUE(line->GetWord(1)->IsSpace());
    EXPECT_EQ(line->GetWord(1)->GetCharCount(), 3);
    EXPECT_FALSE(line->GetWord(2)->IsSpace());
    EXPECT_DOUBLE_EQ(words->GetLine(0)->GetSpacing(), 0.0);
    // A font whose height changes after it made characters describes the new height in the next ones.
    auto resized = DejaVu(1.0);
    std::unique_ptr<txtChar> small(resized->GetChar('x', nullptr));
    resized->SetHeight(3.0);
    std::unique_ptr<txtChar> large(resized->GetChar('x', nullptr));
    EXPECT_DOUBLE_EQ(small->GetHeight(), 1.0);
    EXPECT_DOUBLE_EQ(large->GetHeight(), 3.0);
    EXPECT_NEAR(large->GetInkWidth(), 3.0 * small->GetInkWidth(), 2e-3);
    EXPECT_DOUBLE_EQ(large->GetAdvance(), 3.0 * small->GetAdvance());
    // The same character again: the same outline and metrics, shared with the first.
    std::unique_ptr<txtChar> again(resized->GetChar('x', nullptr));
    EXPECT_EQ(again->GetInkWidth(), large->GetInkWidth());
    EXPECT_EQ(again->GetCentreOffset(), large->GetCentreOffset());
    EXPECT_EQ(again->GetOutline()->BoundingBox2D(), large->GetOutline()->BoundingBox2D());
    EXPECT_EQ(again->GetOutline(), large->GetOutline());
    auto two = Block(QStringLiteral("a\nb"), 2.0);
    EXPECT_DOUBLE_EQ(two->GetLine(1)->GetSpacing(), 3.0); // 1.5 x the font height

    // A lone surrogate stops the building; the lines made so far stay.
    QString broken = QStringLiteral("ok\nx");
    broken.append(QChar(0xD800));
    broken.append(QStringLiteral("y\nmore"));
    auto stopped = Block(broken);
    EXPECT_EQ(stopped->GetLineCount(), 2);
    EXPECT_EQ(stopped->GetLine(1)->GetText(), QStringLiteral("x"));

    // An empty text: one empty line whose box is a vertical segment of one text height at the anchor.
    auto font = DejaVu(2.0);
    txtBlock empty(QString(), font.get(), 5.0, 7.0, geVector2(1.0, 0.0), false);
    ASSERT_EQ(empty.GetLineCount(), 1);
    const geBox2& box = empty.GetBoundingBox();
    EXPECT_DOUBLE_EQ(box.MinX(), 5.0);
    EXPECT_DOUBLE_EQ(box.MaxX(), 5.0);
    EXPECT_DOUBLE_EQ(box.MinY(), 7.0);
    EXPECT_DOUBLE_EQ(box.MaxY(), 9.0);
}

TEST(txtBlock, LayoutAlongTheBaseCurve)
{
    auto block = Block(QStringLiteral("Hello world\nline two"));
    const txtLine* first = block->GetLine(0);
    double left = 0.0, right = 0.0;
    InkEdges(first, &left, &right);
    EXPECT_NEAR(left, 0.0, 1e-9); // the first ink starts at the line start
    EXPECT_NEAR(right - left, first->GetLength(), 1e-9);
    // The second line lies 1.5 text heights below.
    const std::vector<gePoint2> second = Centres(block->GetLine(1));
    EXPECT_NEAR(second.front().y, -1.5, 1e-9);

    ASSERT_TRUE(block->SetJustification(1));
    InkEdges(first, &left, &right);
    EXPECT_NEAR(right, 3000.0, 1e-6);
    ASSERT_TRUE(block->SetJustification(2));
    InkEdges(first, &left, &right);
    EXPECT_NEAR((left + right) / 2.0, 1500.0, 1e-6);

    // Along a closed square of length 8 a longer text runs on from the contour's start.
    auto square = std::make_unique<vdContour>(-1, 0.001);
    square->AppendPoint(0, 0);
    square->LineTo(2, 0);
    square->LineTo(2, 2);
    square->LineTo(0, 2);
    square->LineTo(0, 0);
    vcCadContour object(square.release());
    auto around = Block(QStringLiteral("MMMMMMMMMMMM"));
    ASSERT_TRUE(around->AttachToContour(&object, false, 1.0, false, 0, 0.0));
    EXPECT_TRUE(around->FollowsContour());
    const std::vector<gePoint2> at = Centres(around->GetLine(0));
    for (const gePoint2& p : at) {
        const bool onEdge = std::fabs(p.x) < 1e-6 || std::fabs(p.x - 2) < 1e-6 || std::fabs(p.y) < 1e-6 ||
                            std::fabs(p.y - 2) < 1e-6;
        EXPECT_TRUE(onEdge) << p.x << " " << p.y;
    }

    // Placed contour copies sit where the glyphs are drawn.
    vdContourGroup copies(true);
    bool flag = true;
    ASSERT_TRUE(block->AddContourCopy(&copies, 0.001, &flag));
    EXPECT_TRUE(flag);
    EXPECT_NEAR(copies.BoundingBox2D().MaxX(), block->GetBoundingBox().MaxX(), 0.02);
    vdContourGroupList perChar(true);
    ASSERT_TRUE(block->AddCharacterContours(&perChar));
    EXPECT_EQ(perChar.GetCount(), 17); // the letters; the space adds nothing
}

// A curve the text cannot follow leaves a moved block where it was drawn: its own transform stays with it.
TEST(txtBlock, RefusedAttachmentKeepsTheBlocksTransform)
{
    auto block = Block(QStringLiteral("Kerfix"));
    block->Transform(TranslationMatrix2D(geVector2(10.0, 5.0)));
    const geBox2 before = block->GetBoundingBox();
    vcCadContour empty(new vdContour(-1, 0.001));
    EXPECT_FALSE(block->AttachToContour(&empty, false, 1.0, false, 0, 0.0));
    EXPECT_TRUE(block->HasTransform());
    EXPECT_FALSE(block->FollowsContour());
    block->CalculateBoundingBox();
    EXPECT_NEAR(block->GetBoundingBox().MinX(), before.MinX(), 1e-9);
    EXPECT_NEAR(block->GetBoundingBox().MinY(), before.MinY(), 1e-9);
}

TEST(txtBlock, ArchivesAndCopies)
{
    auto block = Block(QStringLiteral("Ab c\nde"));
    block->SetJustification(2);
    block->Transform(TranslationMatrix2D(geVector2(10.0, 0.0)));
    std::unique_ptr<txtBlock> back = RoundTrip(block.get());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetLineCount(), 2);
    EXPECT_EQ(back->GetLine(0)->GetText(), QStringLiteral("Ab c"));
    EXPECT_EQ(back->GetLine(1)->GetBlock(), back.get());
    EXPECT_EQ(back->GetJustification(), 2);
    EXPECT_TRUE(back->HasTransform());
    back->CalculateBoundingBox();
    block->CalculateBoundingBox();
    EXPECT_NEAR(back->GetBoundingBox().MinX(), block->GetBoundingBox().MinX(), 1e-12);

    std::unique_ptr<vcCadObject> copy(block->Clone());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->GetId(), block->GetId());
    EXPECT_EQ(static_cast<txtBlock*>(copy.get())->GetLine(1)->GetText(), QStringLiteral("de"));

    EXPECT_EQ(VersionError<txtLine>(2), "txtLine::Serialize - wrong version");
    EXPECT_EQ(VersionError<txtWord>(2), "txtWord::Serialize - wrong version");
    EXPECT_EQ(VersionError<txtChar>(4), "txtChar::Serialize - wrong version");
    EXPECT_EQ(VersionError<txtArcText>(2), "txtArcText::Serialize - wrong version");
    EXPECT_EQ(VersionError<txtConstraints>(2), "txtConstraints::Serialize - wrong version");

    // A version 1 character has an ink width of twice its centre offset.
    fwMemFile v1;
    {
        fwArchive ar(&v1, fwArchive::store);
        ar << int32_t(1) << int32_t(65) << QStringLiteral("x") << 0.7;
        ar.WriteObject(static_cast<const fwObject*>(nullptr));
        ar << 0.25 << 0.0 << 1.0 << 1.0 << 1.0;
        ar.Close();
    }
    v1.SeekToBegin();
    fwArchive ar(&v1, fwArchive::load);
    txtChar c;
    c.Serialize(ar);
    EXPECT_DOUBLE_EQ(c.GetInkWidth(), 0.5);
}

TEST(txtBlock, KerningAndLineSpacing)
{
    auto block = Block(QStringLiteral("AV To\nsecond\nthird"));
    const txtLine* first = block->GetLine(0);
    const std::vector<gePoint2> at = Centres(first);
    txtTextHit hit;
    // Right half of 'A': the A itself.
    ASSERT_TRUE(block->HitTestText(gePoint2(at[0].x + 0.05, 0.2), &hit));
    EXPECT_EQ(hit.kind, txtTextHit::kCharacter);
    EXPECT_EQ(hit.character->GetCode(), 'A');
    EXPECT_FALSE(hit.leftHalf);
    txtChar* a = hit.character;
    const double b = a->GetAdvance();
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(block->AdjustSpacing(&hit, true, 0.05, 0.1));
    EXPECT_DOUBLE_EQ(a->GetExtraSpacing(), -0.9 * b); // never below a tenth of the advance
    EXPECT_GE(a->GetAdvance() + a->GetExtraSpacing(), 0.1 * b - 1e-12);

    // Left half of 'T' (the first of its word) edits the last character of the word before: the space.
    const std::vector<gePoint2> now = Centres(first);
    ASSERT_TRUE(block->HitTestText(gePoint2(now[3].x - 0.05, 0.3), &hit));
    EXPECT_EQ(hit.character->GetCode(), 'T');
    EXPECT_TRUE(hit.leftHalf);
    const txtChar* space = first->GetWord(1)->GetChar(0);
    ASSERT_TRUE(block->AdjustSpacing(&hit, false, 0.5, 0.1));
    EXPECT_DOUBLE_EQ(space->GetExtraSpacing(), 0.5 * space->GetAdvance());
    // Left half of the first character of the line's first word: nothing to edit.
    auto fresh = Block(QStringLiteral("AV"));
    ASSERT_TRUE(fresh->HitTestText(gePoint2(0.1, 0.3), &hit));
    EXPECT_EQ(hit.character->GetCode(), 'A');
    EXPECT_TRUE(hit.leftHalf);
    EXPECT_FALSE(fresh->AdjustSpacing(&hit, false, 0.5, 0.1));

    // Above the first line: nothing; between lines 2 and 3: the gap above line 3.
    const gePoint2 above(first->GetLength() + 0.2, 0.5); // in the box, beyond the end of the first line
    ASSERT_TRUE(block->GetBoundingBox().IsInsideOrOn(above, 0.0));
    EXPECT_FALSE(block->HitTestText(above, &hit));
    const gePoint2 gap(0.3, -1.5 - 0.45);
    ASSERT_TRUE(block->HitTestText(gap, &hit));
    EXPECT_EQ(hit.kind, txtTextHit::kLineGap);
    EXPECT_EQ(hit.line, block->GetLine(2));
    for (int i = 0; i < 30; ++i)
        block->AdjustSpacing(&hit, true, 0.1, 0.2);
    EXPECT_DOUBLE_EQ(block->GetLine(2)->GetSpacing(), block->GetLine(2)->GetTextHeight());
}

TEST(txtBlock, OutlineHitAndBoxTests)
{
    vcRecordingView view;
    view.SetScale(100.0);
    view.SetPickRadius(3);
    auto block = Block(QStringLiteral("I"));
    const geBox2 box = block->GetBoundingBox();
    vCursorHitQuery query(&view, gePoint2(box.MinX(), (box.MinY() + box.MaxY()) / 2.0), 0.01,
                          vCursorHitQuery::kTestSpans);
    ASSERT_TRUE(block->HitTest(&query));
    auto* info = dynamic_cast<txtCursorHitInfo*>(query.result);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->m_object, block.get());
    EXPECT_EQ(info->m_char->GetCode(), 'I');
    EXPECT_EQ(info->m_line, block->GetLine(0));
    EXPECT_NEAR(info->m_point.x, box.MinX(), 1e-6);
    vCursorHitQuery miss(&view, gePoint2(box.MaxX() + 1.0, 0.0), 0.01, vCursorHitQuery::kTestSpans);
    EXPECT_FALSE(block->HitTest(&miss));

    geBox2 around = box;
    around.Expand(0.1);
    EXPECT_TRUE(block->HitTestBox(around, false, &view));
    const geBox2 half(box.BLC(), gePoint2(box.MaxX(), (box.MinY() + box.MaxY()) / 2.0));
    EXPECT_FALSE(block->HitTestBox(half, false, &view));
    EXPECT_TRUE(block->HitTestBox(half, true, &view));
    block->Draw(&view, nullptr, nullptr);
    ASSERT_FALSE(view.calls.isEmpty());
    EXPECT_TRUE(view.calls.last().startsWith(QStringLiteral("points plain")));
    view.calls.clear();
    block->DrawDragImage(&view, TranslationMatrix2D(geVector2(5.0, 0.0)), RGB(1, 2, 3));
    ASSERT_FALSE(view.calls.isEmpty());
    EXPECT_TRUE(view.calls.last().startsWith(QStringLiteral("points xor")));
}

TEST(txtBlock, FittingAndPlacing)
{
    // Mode 3 stretches the glyphs to the width; mode 1 widens only the spaces; mode 2 spaces the letters.
    const geBox2 wide(gePoint2(0, 0), gePoint2(200, 10));
    const txtConstraints noMargins(0, 0, 3, 0);
    auto stretched = Block(QStringLiteral("ab cd"));
    const double glyph = stretched->GetLine(0)->GetWord(0)->GetChar(0)->GetInkWidth();
    ASSERT_TRUE(stretched->FitIntoBox(wide, noMargins));
    double left = 0.0, right = 0.0;
    InkEdges(stretched->GetLine(0), &left, &right);
    EXPECT_NEAR(left, 0.0, 1e-6);
    EXPECT_NEAR(right, 200.0, 1e-6);
    const double sy = stretched->GetLine(0)->GetVerticalScale();
    EXPECT_GT(stretched->GetLine(0)->GetWord(0)->GetChar(0)->GetInkWidth() / glyph, 1.5 * sy);

    auto widened = Block(QStringLiteral("ab cd"));
    ASSERT_TRUE(widened->FitIntoBox(wide, txtConstraints(0, 0, 1, 0)));
    InkEdges(widened->GetLine(0), &left, &right);
    EXPECT_NEAR(right - left, 200.0, 1e-6);
    const txtChar* a = widened->GetLine(0)->GetWord(0)->GetChar(0);
    EXPECT_DOUBLE_EQ(a->GetHorizontalScale(), a->GetVerticalScale()); // glyphs keep their proportions

    auto spaced = Block(QStringLiteral("abcd"));
    ASSERT_TRUE(spaced->FitIntoBox(wide, txtConstraints(0, 0, 2, 0)));
    const std::vector<gePoint2> at = Centres(spaced->GetLine(0));
    const txtLine* line = spaced->GetLine(0);
    InkEdges(line, &left, &right);
    EXPECT_NEAR(right - left, 200.0, 1e-6);
    const double extra0 = line->GetWord(0)->GetChar(0)->GetExtraSpacing();
    EXPECT_GT(extra0, 1.0);
    EXPECT_DOUBLE_EQ(line->GetWord(0)->GetChar(2)->GetExtraSpacing(), extra0);

    // Vertical mode 1 spreads three lines over the available height.
    auto spread = Block(QStringLiteral("a\nb\nc"));
    const geBox2 tall(gePoint2(0, 0), gePoint2(10, 100));
    ASSERT_TRUE(spread->FitIntoBox(tall, txtConstraints(0, 1, 0, 0)));
    const double t1 = spread->GetLine(0)->GetTextHeight();
    const double pitch = spread->GetLine(1)->GetSpacing() + spread->GetLine(2)->GetSpacing();
    EXPECT_NEAR(t1 + pitch, 100.0, 1e-9);

    // Right-justified placing ends every line's ink at the point's x.
    auto placed = Block(QStringLiteral("left\nlonger line"));
    ASSERT_TRUE(placed->PlaceAtPoint(5.0, gePoint2(50.0, 20.0), 1));
    for (const txtLine* l : placed->GetLines()) {
        InkEdges(l, &left, &right);
        EXPECT_NEAR(right, 50.0, 1e-6);
    }
    EXPECT_NEAR(placed->GetLine(0)->GetTextHeight(), 5.0, 1e-9);

    // Fitting to a curve clamps the fraction to [0.01, 1].
    auto a5 = Block(QStringLiteral("text"));
    auto a1 = Block(QStringLiteral("text"));
    auto a0 = Block(QStringLiteral("text"));
    auto a001 = Block(QStringLiteral("text"));
    a5->FitToCurve(5.0);
    a1->FitToCurve(1.0);
    a0->FitToCurve(0.0);
    a001->FitToCurve(0.01);
    EXPECT_DOUBLE_EQ(a5->GetLine(0)->GetLength(), a1->GetLine(0)->GetLength());
    EXPECT_DOUBLE_EQ(a0->GetLine(0)->GetLength(), a001->GetLine(0)->GetLength());
    EXPECT_NEAR(a1->GetLine(0)->GetLength(), 3000.0 / 1.01, 1e-6);

    // A line grown past 99 % of its base lengthens the base to 110 %, the end fixed for right justification.
    auto growing = Block(QStringLiteral("grow"));
    growing->PlaceAtPoint(1.0, gePoint2(0.0, 0.0), 1);
    const gePoint2 end = growing->GetBaseCurve()->GetEndPoint();
    txtTextHit hit;
    const std::vector<gePoint2> g = Centres(growing->GetLine(0));
    ASSERT_TRUE(growing->HitTestText(gePoint2(g[1].x + 0.05, 0.2), &hit));
    ASSERT_TRUE(growing->AdjustSpacing(&hit, false, 1.0, 0.1));
    const double length = growing->GetLine(0)->GetLength();
    EXPECT_NEAR(growing->GetBaseCurve()->GetLength(), 1.1 * length, 1e-9);
    EXPECT_NEAR(growing->GetBaseCurve()->GetEndPoint().x, end.x, 1e-9);

    // Vertical text keeps left justification.
    auto font = DejaVu();
    txtBlock vertical(QStringLiteral("v"), font.get(), 0, 0, geVector2(0, -1), true);
    ASSERT_TRUE(vertical.SetJustification(2));
    EXPECT_EQ(vertical.GetJustification(), 0);
    auto blank = Block(QStringLiteral("   "));
    EXPECT_FALSE(blank->SetJustification(1));
    EXPECT_FALSE(blank->FitIntoBox(wide, noMargins));
}

TEST(txtConstraints, PresetsAndMargins)
{
    txtConstraints c(1, 0, 0, 0);
    const geBox2 box(gePoint2(0, 0), gePoint2(200, 50));
    EXPECT_DOUBLE_EQ(c.GetLeftMargin(box), 20.0);
    EXPECT_DOUBLE_EQ(c.GetTopMargin(box), 5.0);
    c.ApplyPreset(5);
    EXPECT_EQ(c.m_preset, 5);
    EXPECT_DOUBLE_EQ(c.GetRightMargin(box), 20.0);
    c.m_left = txtConstraintValue(0.1, true);
    EXPECT_DOUBLE_EQ(c.GetLeftMargin(box), 0.1);
    EXPECT_DOUBLE_EQ(c.GetLeftMargin(geBox2()), 0.0);
    c.m_verticalMode = 2;
    std::unique_ptr<txtConstraints> back = RoundTrip(&c);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_verticalMode, 2);
    EXPECT_EQ(back->m_preset, 5);
    EXPECT_TRUE(back->m_left.absolute);
    EXPECT_DOUBLE_EQ(back->GetBottomMargin(box), 5.0);
}

TEST(txtArcText, BendingAndHandles)
{
    auto block = Block(QStringLiteral("Curved text"));
    block->PlaceAtPoint(1.0, gePoint2(0.0, 0.0), 2);
    ASSERT_TRUE(block->CreateArcText());
    txtArcText* arc = block->GetArcText();
    const double length = arc->GetTextLength();
    // Handle 1 dragged far up: the radius never goes below L x 1.001 / (2 pi), the arc never closes.
    const gePoint2 h1 = arc->GetHandlePosition(txtArcText::kBendOver);
    ASSERT_FALSE(h1.IsInvalid());
    arc->DragHandle(txtArcText::kBendOver, gePoint2(h1.x, h1.y + 1000.0), false, h1);
    EXPECT_GE(arc->GetRadius(), length * 1.001 / (2.0 * M_PI) - 1e-12);
    EXPECT_GT(arc->GetRadius(), 0.0);
    EXPECT_GT(block->GetBaseCurve()->GetSegmentCount(), 2);
    // Rotating with snap puts the arc point's direction on a multiple of 15 degrees.
    const gePoint2 h3 = arc->GetHandlePosition(txtArcText::kRotateStart);
    ASSERT_FALSE(h3.IsInvalid());
    const gePoint2 c = arc->GetCentre();
    const gePoint2 turned = RotationMatrix2D(c, 20.0) * h3;
    arc->DragHandle(txtArcText::kRotateStart, turned, true, h3);
    const double angle = std::atan2(arc->GetArcPoint().y - c.y, arc->GetArcPoint().x - c.x) * 180.0 / M_PI;
    EXPECT_NEAR(std::remainder(angle, 15.0), 0.0, 1e-9);
    // Handle 1 dragged below the line straightens the text.
    arc->DragHandle(txtArcText::kBendOver, gePoint2(), false, gePoint2());
    EXPECT_EQ(arc->GetRadius(), 0.0);
    EXPECT_EQ(block->GetBaseCurve()->GetSegmentCount(), 1);
    EXPECT_NEAR(block->GetBaseCurve()->GetLength(), length, 1e-9);
    // A short text on a large radius needs one step and stays straight.
    const gePoint2 up = arc->GetHandlePosition(txtArcText::kBendOver);
    arc->DragHandle(txtArcText::kBendOver, gePoint2(up.x, up.y + 1e-4), false, up);
    EXPECT_EQ(block->GetBaseCurve()->GetSegmentCount(), 1);

    // Handle 7 moves with snap along the larger of the mouse's movements.
    const gePoint2 h7 = arc->GetHandlePosition(txtArcText::kMove);
    const gePoint2 before = arc->GetArcPoint();
    arc->DragHandle(txtArcText::kMove, gePoint2(h7.x + 3.0, h7.y + 1.0), true, h7);
    EXPECT_NEAR(arc->GetArcPoint().x - before.x, 3.0, 1e-9);
    EXPECT_NEAR(arc->GetArcPoint().y - before.y, 0.0, 1e-9);

    std::unique_ptr<txtBlock> back = RoundTrip(block.get());
    ASSERT_TRUE(back && back->GetArcText());
    EXPECT_EQ(back->GetArcText()->GetBlock(), back.get());
    EXPECT_NEAR(back->GetArcText()->GetArcPoint().x, arc->GetArcPoint().x, 1e-12);
}

TEST(txtArcText, StepsHangingAndVersions)
{
    auto block = Block(QStringLiteral("Steps of the arc"));
    ASSERT_TRUE(block->CreateArcText());
    txtArcText* arc = block->GetArcText();
    const gePoint2 h1 = arc->GetHandlePosition(txtArcText::kBendOver);
    arc->DragHandle(txtArcText::kBendOver, gePoint2(h1.x, h1.y + 2.0), false, h1);
    ASSERT_GT(arc->GetRadius(), 0.0);
    // A radius whose arc needs 3 steps is drawn with 2: n halved by integer division and doubled again.
    const double length = arc->GetTextLength();
    const double e = 0.001 * arc->GetTextHeight();
    auto stepsFor = [&](double r) {
        const double g = length / (2.0 * M_PI * r) * 2.0 * M_PI;
        const double step = std::min(2.0 * std::acos((r - e) / r), 0.15707963267948966);
        return int(std::ceil(g / step));
    };
    double radius = arc->GetMinimumRadius();
    while (stepsFor(radius) > 3)
        radius *= 1.01;
    ASSERT_EQ(stepsFor(radius), 3);
    const gePoint2 h5 = arc->GetHandlePosition(txtArcText::kRadiusStart);
    ASSERT_FALSE(h5.IsInvalid());
    const gePoint2 c = arc->GetCentre();
    const geVector2 d = h5 - c;
    arc->DragHandle(txtArcText::kRadiusStart, c + (radius / d.Length()) * d, false, h5);
    EXPECT_NEAR(arc->GetRadius(), radius, 1e-9);
    EXPECT_EQ(block->GetBaseCurve()->GetSegmentCount(), 2);

    // Handle 2 on straight text makes it hang under an arc; dragged back above the chord it unhangs.
    auto under = Block(QStringLiteral("Hanging"));
    ASSERT_TRUE(under->CreateArcText());
    txtArcText* hang = under->GetArcText();
    const gePoint2 h2 = hang->GetHandlePosition(txtArcText::kBendUnder);
    hang->DragHandle(txtArcText::kBendUnder, gePoint2(h2.x, h2.y - 3.0), false, h2);
    EXPECT_TRUE(hang->IsHanging());
    EXPECT_GT(hang->GetRadius(), 0.0);
    EXPECT_GT(hang->GetCentre().y, hang->GetArcPoint().y); // the centre above: the text bends under it
    EXPECT_DOUBLE_EQ(under->GetLineOffset(under->GetLine(0)), hang->GetTextHeight());
    EXPECT_TRUE(hang->GetHandlePosition(txtArcText::kBendOver).IsInvalid());
    const gePoint2 back = hang->GetHandlePosition(txtArcText::kBendUnder);
    hang->DragHandle(txtArcText::kBendUnder, gePoint2(), false, back);
    EXPECT_FALSE(hang->IsHanging());
    EXPECT_EQ(hang->GetRadius(), 0.0);

    // A version 1 block is neither vertical nor on a contour, with curve alignment 0.
    auto v4 = Block(QStringLiteral("v"));
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        v4->vcCadObject::Serialize(ar);
        ar << int32_t(1) << int32_t(0) << UUID{} << int32_t(-1);
        ar.WriteObject(static_cast<const fwObject*>(nullptr));
        ar << int32_t(2) << int32_t(1) << false;
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        for (int k = 0; k < 2; ++k)
            for (double x : identity)
                ar << x;
        ar.WriteObject(static_cast<const fwObject*>(nullptr));
        ar.Close();
    }
    file.SeekToBegin();
    fwArchive ar(&file, fwArchive::load);
    txtBlock old;
    old.Serialize(ar);
    EXPECT_EQ(old.GetJustification(), 2);
    EXPECT_FALSE(old.IsVertical());
    EXPECT_FALSE(old.FollowsContour());
    EXPECT_EQ(old.GetCurveAlignment(), 0);
    fwMemFile newer;
    {
        fwArchive out(&newer, fwArchive::store);
        v4->vcCadObject::Serialize(out);
        out << int32_t(5);
        out.Close();
    }
    newer.SeekToBegin();
    fwArchive in(&newer, fwArchive::load);
    txtBlock refused;
    try {
        refused.Serialize(in);
        ADD_FAILURE();
    } catch (const fwTextException& e) {
        EXPECT_STREQ(e.what(), "txtBlock::Serialize - wrong version");
    }
}

TEST(txtBlock, VerticalText)
{
    auto font = DejaVu();
    txtBlock block(QStringLiteral("ab\ncd"), font.get(), 0.0, 0.0, geVector2(0.0, -1.0), true);
    ASSERT_EQ(block.GetLineCount(), 2);
    const std::vector<gePoint2> first = Centres(block.GetLine(0));
    const std::vector<gePoint2> second = Centres(block.GetLine(1));
    EXPECT_NEAR(first[0].x, 0.0, 1e-9);
    EXPECT_LT(first[1].y, first[0].y); // down the base curve
    EXPECT_NEAR(second[0].x, 1.5, 1e-9); // later lines towards +x
    // The glyphs are turned by 270 degrees: their up direction is +x.
    block.GetLine(0)->Walk([](txtWord*, txtChar*, const geMatrix3& m, const gePoint2& p) {
        const gePoint2 up = m * gePoint2(0.0, 1.0);
        EXPECT_NEAR(up.x - p.x, 1.0, 1e-9);
        EXPECT_NEAR(up.y - p.y, 0.0, 1e-9);
        return true;
    });
    ASSERT_TRUE(block.SetRotateCharacters(0));
    block.GetLine(0)->Walk([](txtWord*, txtChar*, const geMatrix3& m, const gePoint2& p) {
        const gePoint2 up = m * gePoint2(0.0, 1.0);
        EXPECT_NEAR(up.y - p.y, 1.0, 1e-9);
        return true;
    });
}

TEST(txtAutoLayoutData, SettingsKeysAndBuilding)
{
    utSetInMM(true);
    txtAutoLayoutData data;
    data.m_fontName = QStringLiteral("DejaVu Sans");
    data.m_bold = true;
    data.m_italic = true;
    data.m_autoLayout = true;
    data.m_box = geBox2(gePoint2(0, 0), gePoint2(100, 20));
    data.m_width = 0.0; // the box's width
    std::unique_ptr<txtBlock> block(data.CreateTextBlock(QStringLiteral("Fitted")));
    ASSERT_TRUE(block);
    EXPECT_TRUE(txtAutoLayoutData::Exists(block.get()));
    EXPECT_TRUE(block->GetLine(0)->GetDescription().endsWith(QStringLiteral(",0,0,0,700,1,0,0,1,0,0,4,0")));
    double left = 0.0, right = 0.0;
    InkEdges(block->GetLine(0), &left, &right);
    EXPECT_LE(right - left, 80.0 + 1e-6); // within the margins of 0.1
    EXPECT_GE(left, 10.0 - 1e-6);
    const geBox2& box = block->GetBoundingBox();
    EXPECT_NEAR((box.MinY() + box.MaxY()) / 2.0, 10.0, 1e-6);

    // Keys in order; box and anchor keys only when valid.
    const utParameterList* list = block->GetParameterList();
    ASSERT_TRUE(list);
    QStringList names;
    for (const utParameter* p : *list)
        names << p->GetName();
    EXPECT_EQ(names.first(), QStringLiteral("_txtAL_Version"));
    EXPECT_EQ(names.last(), QStringLiteral("_txtAL_Text"));
    EXPECT_TRUE(names.contains(QStringLiteral("_txtAL_text_box_trc_y")));
    EXPECT_FALSE(names.contains(QStringLiteral("_txtAL_text_anchor_x")));

    data.m_box = geBox2(gePoint2(0, 0), gePoint2(100, 0));
    EXPECT_FALSE(data.CreateTextBlock(QStringLiteral("flat")));
    data.m_autoLayout = false;
    EXPECT_FALSE(data.CreateTextBlock(QStringLiteral("no anchor")));

    // Written in millimetres, read in inches: width and height converted, box kept.
    txtBlock plain;
    EXPECT_FALSE(txtAutoLayoutData::Exists(&plain));
    plain.SetStringParameter(QStringLiteral("_txtAL_font_name"), QStringLiteral("x"));
    QString text;
    EXPECT_FALSE(data.LoadFromObject(&plain, &text));
    txtAutoLayoutData stored;
    stored.m_width = 25.4;
    stored.m_height = 50.8;
    stored.m_box = geBox2(gePoint2(1, 2), gePoint2(3, 4));
    stored.SaveToObject(&plain, QStringLiteral("T"));
    utSetInMM(false);
    txtAutoLayoutData loaded;
    ASSERT_TRUE(loaded.LoadFromObject(&plain, &text));
    EXPECT_NEAR(loaded.m_width, 1.0, 1e-9);
    EXPECT_NEAR(loaded.m_height, 2.0, 1e-9);
    EXPECT_DOUBLE_EQ(loaded.m_box.MaxY(), 4.0);
    EXPECT_EQ(text, QStringLiteral("T"));
    utSetInMM(true);

    // Keys missing on loading are added with the defaults.
    txtBlock sparse;
    sparse.SetIntParameter(QStringLiteral("_txtAL_Version"), 7);
    txtAutoLayoutData defaults;
    ASSERT_TRUE(defaults.LoadFromObject(&sparse, &text));
    EXPECT_TRUE(sparse.ParameterExists(QStringLiteral("_txtAL_height"), UTP_DOUBLE));
    EXPECT_TRUE(sparse.ParameterExists(QStringLiteral("_txtAL_text_anchor_x"), UTP_DOUBLE));
}

TEST(txtBlock, SplitIntoLinesKeepsSettings)
{
    txtAutoLayoutData data;
    data.m_fontName = QStringLiteral("DejaVu Sans");
    data.m_anchor = gePoint2(10.0, 30.0);
    data.m_height = 4.0;
    std::unique_ptr<txtBlock> block(data.CreateTextBlock(QStringLiteral("one\ntwo")));
    ASSERT_TRUE(block);
    std::unique_ptr<vcCadObjectList> split(block->SplitIntoLines());
    ASSERT_TRUE(split);
    ASSERT_EQ(split->GetCount(), 2);
    auto* second = static_cast<txtBlock*>(split->GetTail());
    ASSERT_EQ(second->GetLineCount(), 1);
    EXPECT_EQ(second->GetLine(0)->GetText(), QStringLiteral("two"));
    EXPECT_DOUBLE_EQ(second->GetLine(0)->GetSpacing(), 0.0);
    // The line stays where it was drawn.
    const std::vector<gePoint2> was = Centres(block->GetLine(1));
    const std::vector<gePoint2> now = Centres(second->GetLine(0));
    EXPECT_NEAR(now.front().x, was.front().x, 1e-9);
    EXPECT_NEAR(now.front().y, was.front().y, 1e-9);
    txtAutoLayoutData copied;
    QString text;
    ASSERT_TRUE(copied.LoadFromObject(second, &text));
    EXPECT_EQ(text, QStringLiteral("two"));
    EXPECT_FALSE(copied.m_autoLayout);
    EXPECT_NEAR(copied.m_anchor.y, 30.0 - 6.0, 1e-9);
}

TEST(txtBlock, MergeFields)
{
    auto block = Block(QStringLiteral("Plate !!NUM!! of !!  !!\nsplit !!A\nB!! !!LAST!!"));
    txtVariableList list(true);
    ASSERT_TRUE(block->CollectVariables(&list));
    ASSERT_EQ(list.GetCount(), 2);
    const txtVariable* num = list.GetAt(0);
    EXPECT_EQ(num->GetName(), QStringLiteral("NUM"));
    EXPECT_EQ(num->GetStart(), txtPosition(0, 2, 0));
    EXPECT_EQ(num->GetEnd(), txtPosition(0, 2, 6));
    EXPECT_EQ(num->GetBlockId(), block->GetId());
    EXPECT_EQ(list.GetAt(1)->GetName(), QStringLiteral("LAST"));
    EXPECT_EQ(list.GetAt(1)->GetStart().line, 2);

    txtPosition p;
    ASSERT_TRUE(p.SetToFirst(block.get()));
    EXPECT_EQ(p.GetChar(block.get())->GetCode(), 'P');
    auto empty = Block(QString());
    EXPECT_FALSE(p.SetToFirst(empty.get()));
    EXPECT_FALSE(empty->CollectVariables(&list));
}

} // namespace

namespace {

// The box of every character's box points placed: the straightforward walk the two-pass box replaces.
geBox2 PlainLineBox(const txtLine* line)
{
    geBox2 box;
    line->Walk([&](txtWord*, txtChar* c, const geMatrix3& m, const gePoint2&) {
        for (const gePoint2& p : c->GetBoxPoints())
            box.Merge(m * p);
        return true;
    });
    return box;
}

void ExpectSameLineBoxes(const txtBlock& block, const std::string& what)
{
    for (const txtLine* line : block.GetLines()) {
        if (line->GetWordCount() == 0)
            continue;
        const geBox2 fast = line->GetBoundingBox();
        const geBox2 plain = PlainLineBox(line);
        EXPECT_EQ(fast.MinX(), plain.MinX()) << what;
        EXPECT_EQ(fast.MinY(), plain.MinY()) << what;
        EXPECT_EQ(fast.MaxX(), plain.MaxX()) << what;
        EXPECT_EQ(fast.MaxY(), plain.MaxY()) << what;
    }
}

} // namespace

// A line's box, made from the span ends and only the curves that reach out of them, is to the last bit the box of
// every placed point of the characters' polygons: straight, scaled, bent on an arc with turned characters, and
// with characters of odd outlines (a single point, an arc) among the glyphs.
TEST(txtLine, BoundingBoxIsThatOfEveryPlacedPoint)
{
    const QString texts[] = {QStringLiteral("The quick brown fox\njumps over the lazy dog"), QStringLiteral("OoSs@&8"),
                             QStringLiteral("AVATAR Wolf 0123456789")};
    for (const QString& text : texts) {
        auto block = Block(text);
        ExpectSameLineBoxes(*block, "built: " + text.toStdString());
        block->PlaceAtPoint(7.3, gePoint2(10.0, -4.0), 2);
        ExpectSameLineBoxes(*block, "placed: " + text.toStdString());
        ASSERT_TRUE(block->CreateArcText());
        txtArcText* arc = block->GetArcText();
        const gePoint2 h1 = arc->GetHandlePosition(txtArcText::kBendOver);
        ASSERT_FALSE(h1.IsInvalid());
        arc->DragHandle(txtArcText::kBendOver, gePoint2(h1.x, h1.y + 5.0), false, h1);
        block->SetRotateCharacters(1);
        ExpectSameLineBoxes(*block, "bent: " + text.toStdString());
    }

    // Outlines the glyphs never have: a single point and a half circle of arcs, beside a glyph.
    auto block = Block(QStringLiteral("ab"));
    txtLine* line = block->GetLine(0);
    int k = 0;
    line->Walk([&](txtWord*, txtChar* c, const geMatrix3&, const gePoint2&) {
        vdContourGroup* outline = c->GetOutlineForEdit();
        if (!outline)
            return true;
        auto* extra = new vdContour(-1, 0.001);
        if (k++ == 0) {
            extra->AppendPoint(0.0, 3.0);
        } else {
            extra->AppendPoint(-0.5, 0.0);
            extra->ArcTo(gePoint2(0.5, 0.0), 1.0);
            extra->ArcTo(gePoint2(-0.5, 0.0), 1.0);
        }
        outline->AddTail(extra);
        return true;
    });
    ExpectSameLineBoxes(*block, "odd outlines");
}
