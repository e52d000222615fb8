// Characters of a glyph share its outline: the shared outlines must be, span for span and bit for bit, the
// outlines that characters owning their own copies (each scaled in place) have after the same layout, and they
// must be saved as those are; an edit of one character's outline leaves every other character as it was.

#include "drawing/txtBlock.h"
#include "drawing/txtChar.h"
#include "drawing/txtCharOutline.h"
#include "drawing/txtConstraints.h"
#include "drawing/txtKorvaneChar.h"
#include "drawing/txtKorvaneFont.h"
#include "drawing/txtLine.h"
#include "drawing/txtTtfFont.h"
#include "drawing/txtWord.h"
#include "geometry/geBox2.h"
#include "geometry/geFunctions.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

std::unique_ptr<txtTtfFont> Font(const char* family)
{
    txtLogFont f;
    f.lfFaceName = QString::fromUtf8(family);
    auto font = std::make_unique<txtTtfFont>(f);
    EXPECT_FALSE(font->IsInvalid()) << family;
    font->SetHeight(1.0);
    return font;
}

// A single-line font whose printable ASCII glyphs are strokes of their own, some with an arc, and a space.
std::unique_ptr<txtFont> StrokeFont()
{
    auto font = std::make_unique<txtKorvaneFont>();
    font->SetMetrics(QStringLiteral("Strokes"), 1.0, 0.1, 10.0, 2.0, 10.0);
    font->SetGlyph(new txtKorvaneChar(32, 6.0, nullptr));
    for (int code = 33; code < 127; ++code) {
        auto* group = new vdContourGroup(true);
        auto* contour = new vdContour(-1, 0.001);
        contour->AppendPoint(0.0, 0.0);
        contour->LineTo(0.37 * (code % 7), 10.0);
        contour->LineTo(1.0 + 0.11 * (code % 13), 0.3 * (code % 5));
        if (code % 3 == 0)
            contour->ArcTo(gePoint2(8.0, 1.0), code % 2 ? 0.6 : -0.4);
        group->AddTail(contour);
        font->SetGlyph(new txtKorvaneChar(code, 6.0 + 0.25 * (code % 9), group));
    }
    font->SetHeight(1.0);
    return font;
}

std::vector<txtChar*> Chars(const txtBlock& block)
{
    std::vector<txtChar*> out;
    for (int i = 0; i < block.GetLineCount(); ++i)
        for (const txtWord* w : block.GetLine(i)->GetWords())
            out.insert(out.end(), w->GetChars().begin(), w->GetChars().end());
    return out;
}

// How many characters other than spaces show an outline that an earlier one of them shows too.
size_t Sharing(const std::vector<txtChar*>& chars)
{
    std::set<const txtCharOutline*> seen;
    size_t letters = 0;
    for (const txtChar* c : chars) {
        if (c->GetCode() == 32)
            continue;
        ++letters;
        seen.insert(c->GetSharedOutline().get());
    }
    return letters - seen.size();
}

bool SameBits(const gePoint2& a, const gePoint2& b)
{
    return std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0;
}

// Empty when the groups are alike span for span: count and order of contours, closure, span kinds, ends and
// Bezier control points to the bit; otherwise what differs first.
std::string Difference(const vdContourGroup& a, const vdContourGroup& b)
{
    if (a.Count() != b.Count())
        return "contour count " + std::to_string(a.Count()) + " / " + std::to_string(b.Count());
    int k = 0;
    for (POSITION pa = a.GetHeadPosition(), pb = b.GetHeadPosition(); pa && pb; ++k) {
        const vdContour* ca = vdContourGroup::GetNext(pa);
        const vdContour* cb = vdContourGroup::GetNext(pb);
        const std::string at = "contour " + std::to_string(k);
        if (ca->GetCount() != cb->GetCount())
            return at + ": span count";
        if (ca->IsClosed() != cb->IsClosed())
            return at + ": closure";
        int i = 0;
        for (POSITION sa = ca->GetHeadPosition(), sb = cb->GetHeadPosition(); sa && sb; ++i) {
            const vdSpan* x = vdContour::GetNext(sa);
            const vdSpan* y = vdContour::GetNext(sb);
            const std::string span = at + " span " + std::to_string(i);
            if (x->IsBezierType() != y->IsBezierType() || x->IsLineType() != y->IsLineType())
                return span + ": kind";
            if (!SameBits(x->StartPoint2D(), y->StartPoint2D()) || !SameBits(x->EndPoint2D(), y->EndPoint2D()))
                return span + ": ends";
            if (x->IsBezierType()) {
                const auto* bx = static_cast<const vdBezierSpan*>(x);
                const auto* by = static_cast<const vdBezierSpan*>(y);
                if (!SameBits(bx->ControlPoint1(), by->ControlPoint1()) ||
                    !SameBits(bx->ControlPoint2(), by->ControlPoint2()))
                    return span + ": control points";
            }
        }
    }
    return {};
}

std::vector<uint8_t> LineBytes(const txtBlock& block)
{
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        for (int i = 0; i < block.GetLineCount(); ++i)
            ar.WriteObject(block.GetLine(i));
        ar.Close();
    }
    const uint64_t n = file.GetLength();
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    file.SeekToBegin();
    file.Read(bytes.data(), size_t(n));
    return bytes;
}

struct Layout
{
    const char* name;
    std::function<void(txtBlock&)> apply;
};

TEST(txtCharOutline, SharedOutlinesEqualOwnedOnesAfterEveryLayout)
{
    const char* families[] = {"DejaVu Sans", "DejaVu Serif", "Liberation Serif", "single-line strokes"};
    const char* texts[] = {"The quick brown fox jumps over the lazy dog", "AVATAR Wolf 0123456789\nooo eee ooo",
                           "Caf\xC3\xA9 \xC3\x9F\xC3\xB8 \xE2\x82\xAC 12,50\nmmm...;;"};
    txtConstraints box;
    const Layout layouts[] = {
        {"placed", [](txtBlock& b) { b.PlaceAtPoint(7.3, gePoint2(10.0, -4.0), 2); }},
        {"placed again", [](txtBlock& b) { b.PlaceAtPoint(7.3, gePoint2(1.0, 2.0), 0); }},
        {"scaled text", [](txtBlock& b) { b.ScaleText(1.7, 0.9, 1.3, 1.1, false); }},
        {"fitted", [&box](txtBlock& b) { b.FitIntoBox(geBox2(gePoint2(0.0, 0.0), gePoint2(300.0, 40.0)), box); }},
        {"squeezed", [](txtBlock& b) { b.ScaleText(0.5, 1.0, 0.61, 1.0, false); }},
    };
    for (const char* family : families) {
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(family) + ": " + text);
            std::unique_ptr<txtFont> font =
                std::strcmp(family, "single-line strokes") == 0 ? StrokeFont() : Font(family);
            const QString string = QString::fromUtf8(text);
            txtBlock shared(string, font.get(), 0.0, 0.0, geVector2(1.0, 0.0), false);
            txtBlock owned(string, font.get(), 0.0, 0.0, geVector2(1.0, 0.0), false);
            // Each character of `owned` takes a copy of its own, which every scaling changes in place.
            for (txtChar* c : Chars(owned))
                ASSERT_TRUE(c->GetOutlineForEdit());
            const std::vector<txtChar*> a = Chars(shared), b = Chars(owned);
            ASSERT_EQ(a.size(), b.size());
            // Repeated letters share one outline with the font.
            const size_t sharing = Sharing(a);
            EXPECT_GT(sharing, 0u);
            for (size_t i = 0; i < b.size(); ++i)
                EXPECT_TRUE(txtCharOutline::IsOwnedBy(b[i]->GetSharedOutline()));

            for (const Layout& layout : layouts) {
                SCOPED_TRACE(layout.name);
                layout.apply(shared);
                layout.apply(owned);
                for (size_t i = 0; i < a.size(); ++i) {
                    ASSERT_TRUE(a[i]->GetOutline() && b[i]->GetOutline());
                    EXPECT_EQ(Difference(*a[i]->GetOutline(), *b[i]->GetOutline()), "")
                        << "character " << i << " (" << a[i]->GetCode() << ")";
                    EXPECT_EQ(a[i]->GetBoxPoints().size(), b[i]->GetBoxPoints().size());
                }
                for (int i = 0; i < shared.GetLineCount(); ++i)
                    EXPECT_EQ(shared.GetLine(i)->GetBoundingBox(), owned.GetLine(i)->GetBoundingBox());
                // Saved as characters of their own outlines are: the same bytes, which read back.
                const std::vector<uint8_t> bytes = LineBytes(shared);
                EXPECT_EQ(bytes, LineBytes(owned));
                fwMemFile file;
                file.Write(bytes.data(), bytes.size());
                file.SeekToBegin();
                fwArchive ar(&file, fwArchive::load);
                for (int i = 0; i < shared.GetLineCount(); ++i) {
                    std::unique_ptr<txtLine> back(ar.ReadObjectOf<txtLine>());
                    ASSERT_TRUE(back);
                    EXPECT_EQ(back->GetText(), shared.GetLine(i)->GetText());
                }
            }
            // Scaling keeps the repeated letters sharing.
            EXPECT_EQ(Sharing(a), sharing);
        }
    }
}

TEST(txtCharOutline, AnEditStaysWithItsCharacter)
{
    auto font = Font("DejaVu Sans");
    std::unique_ptr<txtChar> first(font->GetChar('o', nullptr));
    std::unique_ptr<txtChar> second(font->GetChar('o', nullptr));
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->GetSharedOutline(), second->GetSharedOutline());
    std::unique_ptr<vdContourGroup> original(second->GetOutline()->Clone());
    const geBox2 box = second->GetOutline()->BoundingBox2D();

    // An edit of a shared outline: the character takes its own copy, the other and the font keep theirs.
    vdContourGroup* edited = first->GetOutlineForEdit();
    ASSERT_TRUE(edited);
    EXPECT_NE(first->GetSharedOutline(), second->GetSharedOutline());
    EXPECT_TRUE(txtCharOutline::IsOwnedBy(first->GetSharedOutline()));
    edited->Transform(TranslationMatrix2D(geVector2(5.0, 0.0)));
    EXPECT_EQ(Difference(*second->GetOutline(), *original), "");
    EXPECT_DOUBLE_EQ(first->GetBoxPoints().front().x, second->GetBoxPoints().front().x + 5.0);
    std::unique_ptr<txtChar> third(font->GetChar('o', nullptr));
    EXPECT_EQ(third->GetSharedOutline(), second->GetSharedOutline());
    EXPECT_EQ(third->GetOutline()->BoundingBox2D(), box);

    // Scaled alike, the two unedited characters share the scaled outline; an edit of it after the scaling does
    // not reach a character scaled alike later, nor the one that shared it.
    second->Scale(2.0, 2.0, 1.0, 1.0, 1.0);
    std::unique_ptr<txtChar> fourth(font->GetChar('o', nullptr));
    fourth->Scale(2.0, 2.0, 1.0, 1.0, 1.0);
    EXPECT_EQ(fourth->GetSharedOutline(), second->GetSharedOutline());
    fourth->GetOutlineForEdit()->Transform(ScalingMatrix2D(geVector2(3.0, 3.0)));
    EXPECT_NE(fourth->GetSharedOutline(), second->GetSharedOutline());
    third->Scale(2.0, 2.0, 1.0, 1.0, 1.0);
    EXPECT_EQ(third->GetSharedOutline(), second->GetSharedOutline());
    std::unique_ptr<vdContourGroup> doubled(original->Clone());
    doubled->Transform(ScalingMatrix2D(geVector2(2.0, 2.0)));
    EXPECT_EQ(Difference(*third->GetOutline(), *doubled), "");
    EXPECT_EQ(third->GetOutline()->BoundingBox2D(), second->GetOutline()->BoundingBox2D());
    EXPECT_NEAR(fourth->GetOutline()->BoundingBox2D().MaxX(), 3.0 * second->GetOutline()->BoundingBox2D().MaxX(), 1e-9);

    // The edited character's own outline is scaled in place, the others' box points follow their outline.
    const txtCharOutline* own = first->GetSharedOutline().get();
    first->Scale(2.0, 2.0, 1.0, 1.0, 1.0);
    EXPECT_EQ(first->GetSharedOutline().get(), own);
    EXPECT_DOUBLE_EQ(first->GetBoxPoints().front().x, 2.0 * (second->GetBoxPoints().front().x / 2.0 + 5.0));
}

} // namespace
