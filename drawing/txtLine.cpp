/*
 * Holds a line of text as a row of words and lays it along the block's base curve. No positions
 * are stored: Walk works them out each time by moving a walker along the curve, and hands each
 * character with its matrix to a visitor, which may stop it. Drawing, boxes and most hit tests are
 * such visitors, while HitTestText steps through character cells itself. StartWalker finds the
 * start from the block's justification and GetLength, so that length must agree with the steps
 * Walk takes. Without a block or a usable base curve the line can be measured but not placed.
 */
#include "drawing/txtLine.h"

#include "drawing/txtBaseCurve.h"
#include "drawing/txtBlock.h"
#include "drawing/txtChar.h"
#include "drawing/txtCursorHitInfo.h"
#include "drawing/txtCurveWalker.h"
#include "drawing/txtFont.h"
#include "drawing/txtWord.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadView.h"
#include "drawing/vcReadOwned.h"
#include "geometry/geFunctions.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

FW_IMPLEMENT_SERIAL(txtLine, fwObject, 1)

namespace {

constexpr double kRadToDeg = 57.29577951308232;

// Crossing-number test of a closed polygon.
bool InsidePolygon(const gePoint2& p, const gePoint2* poly, int n)
{
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const gePoint2& a = poly[i];
        const gePoint2& b = poly[j];
        // One end must lie above p and the other not: a corner at p's height is counted for one
        // side only, and a horizontal edge is skipped, so the division never meets b.y equal to
        // a.y.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

const txtChar* FirstChar(const std::vector<txtWord*>& words)
{
    for (const txtWord* w : words)
        if (!w->IsEmpty())
            return w->GetChars().front();
    return nullptr;
}

const txtChar* LastChar(const std::vector<txtWord*>& words)
{
    for (auto it = words.rbegin(); it != words.rend(); ++it)
        if (!(*it)->IsEmpty())
            return (*it)->GetChars().back();
    return nullptr;
}

} // namespace

txtLine::txtLine(txtBlock* block, double spacing, const QString& description)
    : m_block(block), m_spacing(spacing), m_description(description)
{
}

txtLine::~txtLine()
{
    for (txtWord* w : m_words)
        delete w;
}

txtWord* txtLine::GetWord(int index) const
{
    if (index < 0 || index >= int(m_words.size()))
        return nullptr;
    return m_words[size_t(index)];
}

int txtLine::IndexOf(const txtWord* word) const
{
    const auto it = std::find(m_words.begin(), m_words.end(), word);
    return it == m_words.end() ? -1 : int(it - m_words.begin());
}

bool txtLine::AddChar(txtChar* c)
{
    if (!c)
        return false;
    if (!m_words.empty()) {
        txtWord* last = m_words.back();
        const bool space = c->GetCode() == 32;
        // Spaces and other characters go into separate words: "ab  c" becomes "ab", a word of two
        // spaces and "c". An empty last word takes either kind.
        if (last->IsEmpty() || space == last->IsSpace())
            return last->AddChar(c);
    }
    auto* word = new txtWord;
    m_words.push_back(word);
    return word->AddChar(c);
}

void txtLine::TrimSpaceWords(bool atStart, bool atEnd)
{
    if (atStart) {
        while (!m_words.empty() && m_words.front()->IsSpace()) {
            delete m_words.front();
            m_words.erase(m_words.begin());
        }
    }
    if (atEnd) {
        while (!m_words.empty() && m_words.back()->IsSpace()) {
            delete m_words.back();
            m_words.pop_back();
        }
    }
}

// --- metrics ---------------------------------------------------------------------------------------------------

double txtLine::GetLength() const
{
    const txtChar* first = FirstChar(m_words);
    const txtChar* last = LastChar(m_words);
    if (!first)
        return 0.0;
    double length = 0.0;
    for (const txtWord* w : m_words)
        length += w->GetLength();
    // The sum runs from cell edge to cell edge; these two steps cut the blank before the first ink
    // and behind the last, extra spacing included. A lone character with word length and advance
    // 10, ink width 6 and centre offset 4 gives 10 + 3 - 4 = 9, then 9 - (10 - 3 - 4) = 6, its ink
    // width.
    length += first->GetInkWidth() / 2.0 - first->GetCentreOffset();
    length -= last->GetAdvance() + last->GetExtraSpacing() - last->GetInkWidth() / 2.0 - last->GetCentreOffset();
    return length;
}

double txtLine::GetTextHeight() const
{
    double height = 0.0;
    for (const txtWord* w : m_words)
        height = std::max(height, w->GetHeight());
    if (height > 0.0)
        return height;
    double fontHeight = 0.0;
    if (txtFont::GetDescriptionHeight(m_description, &fontHeight)) {
        // Scale leaves m_description alone and records its factors apart, so the height read from
        // it has to be scaled here.
        height = fontHeight * m_verticalScale;
        if (height > 0.0)
            return height;
    }
    return 1.0;
}

double txtLine::GetHeight() const
{
    double fontHeight = 0.0;
    if (!txtFont::GetDescriptionHeight(m_description, &fontHeight))
        return 1.0;
    const double height = fontHeight * m_verticalScale;
    return height == 0.0 ? 1.0 : height;
}

double txtLine::GetAscent() const
{
    double top = 0.0;
    for (const txtWord* w : m_words)
        top = std::max(top, w->GetTop());
    // When no word rises above 0, the text height stands in, so the cells in HitTestText do not
    // collapse.
    return top == 0.0 ? GetTextHeight() : top;
}

void txtLine::GetExtent(double* ascent, double* descent) const
{
    bool any = false;
    *ascent = 0.0;
    *descent = 0.0;
    for (const txtWord* w : m_words) {
        for (const txtChar* c : w->GetChars()) {
            double a = 0.0, d = 0.0;
            c->GetExtent(&a, &d);
            *ascent = std::max(*ascent, a);
            *descent = std::min(*descent, d);
            any = true;
        }
    }
    if (!any) {
        *ascent = GetTextHeight();
        *descent = 0.0;
    }
}

double txtLine::GetSpaceLength() const
{
    double length = 0.0;
    for (const txtWord* w : m_words)
        if (w->IsSpace())
            length += w->GetLength();
    return length;
}

int txtLine::GetCharCount() const
{
    int count = 0;
    for (const txtWord* w : m_words)
        count += w->GetCharCount();
    return count;
}

bool txtLine::IsBlank() const
{
    // True for a line without words as well.
    return std::all_of(m_words.begin(), m_words.end(), [](const txtWord* w) { return w->IsSpace(); });
}

QString txtLine::GetText() const
{
    QString text;
    for (const txtWord* w : m_words)
        for (const txtChar* c : w->GetChars())
            text.append(QChar(char16_t(c->GetCode())));
    return text;
}

// --- layout ----------------------------------------------------------------------------------------------------

namespace {

bool StartAt(const txtLine& line, txtCurveWalker& walker, int mode, double distance)
{
    const txtBlock* block = line.GetBlock();
    if (!block || !block->GetBaseCurve() || block->GetBaseCurve()->GetSegmentCount() < 1)
        return false;
    if (!walker.Init(block->GetBaseCurve(), -block->GetLineOffset(&line), mode))
        return false;
    if (distance != 0.0)
        walker.Reset(distance, mode);
    return true;
}

// Start mode and distance of a justification for a line of length L.
void JustifiedStart(int justification, double length, int* mode, double* distance)
{
    // The walker starts at the end, middle or start of the curve and steps back by the part of the
    // line that lies before that point: length 40 gives -40, -20 and 0.
    if (justification == 1) {
        *mode = txtCurveWalker::kEnd;
        *distance = -length;
    } else if (justification == 2) {
        *mode = txtCurveWalker::kMiddle;
        *distance = -length / 2.0;
    } else {
        *mode = txtCurveWalker::kStart;
        *distance = 0.0;
    }
}

} // namespace

bool txtLine::StartWalker(txtCurveWalker& walker) const
{
    if (!m_block)
        return false;
    int mode = 0;
    double distance = 0.0;
    JustifiedStart(m_block->GetJustification(), GetLength(), &mode, &distance);
    return StartAt(*this, walker, mode, distance);
}

geMatrix3 txtLine::PlacementMatrix(const gePoint2& p, const geVector2& n) const
{
    const geMatrix3 move = TranslationMatrix2D(geVector2(p.x, p.y));
    if (!m_block || !m_block->GetRotateCharacters())
        return move;
    // A normal of (0, -1) gives angle 0, so a character stands unrotated there. The product
    // applies the rotation first, about the character's own origin, and the move to p after it;
    // the other way round would swing the character around the drawing's origin.
    const double angle = AngleCCWBetween(geVector2(0.0, -1.0), n) * kRadToDeg;
    return move * RotationMatrix2D(gePoint2(0.0, 0.0), angle);
}

bool txtLine::Walk(const Visitor& visit, const geMatrix3* outer) const
{
    txtCurveWalker walker;
    // Nothing can be placed, yet the result is true, since no visitor stopped the walk.
    if (!StartWalker(walker))
        return true;
    // An outer matrix replaces the block's transform and is not combined with it. m_block cannot
    // be null here, because StartWalker has checked it.
    const geMatrix3* transform = outer ? outer : (m_block->HasTransform() ? &m_block->GetTransform() : nullptr);
    bool first = true;
    for (txtWord* w : m_words) {
        for (txtChar* c : w->GetChars()) {
            // The start point is the edge of the first ink, as GetLength measures it, so the first
            // step is half the ink width; later steps start at a cell edge. With two characters of
            // advance 10, ink width 6 and centre offset 4, the centres lie at 3 and 3 + 6 + 4 =
            // 13, and the ink ends at 16, the value GetLength gives.
            walker.Move(first ? c->GetInkWidth() / 2.0 : c->GetCentreOffset(), true);
            first = false;
            const gePoint2 p = walker.GetPoint();
            const geVector2 n = walker.GetNormal();
            geMatrix3 m = PlacementMatrix(p, n);
            if (transform)
                m = *transform * m;
            // m includes the transform, p does not; a visitor that uses p has to apply it.
            if (!visit(w, c, m, p))
                return false;
            walker.Move(c->GetExtraSpacing() + c->GetAdvance() - c->GetCentreOffset(), true);
        }
    }
    return true;
}

gePoint2 txtLine::GetStartPoint() const
{
    txtCurveWalker walker;
    return StartAt(*this, walker, txtCurveWalker::kStart, 0.0) ? walker.GetPoint() : gePoint2();
}

gePoint2 txtLine::GetEndPoint() const
{
    txtCurveWalker walker;
    return StartAt(*this, walker, txtCurveWalker::kEnd, 0.0) ? walker.GetPoint() : gePoint2();
}

gePoint2 txtLine::GetJustifiedStartPoint(int justification) const
{
    int mode = 0;
    double distance = 0.0;
    JustifiedStart(justification, 0.0, &mode, &distance);
    txtCurveWalker walker;
    return StartAt(*this, walker, mode, 0.0) ? walker.GetPoint() : gePoint2();
}

void txtLine::Draw(vcCadView* view, double tolerance, const geMatrix3* outer, bool xorMode) const
{
    if (!view)
        return;
    // This buffer belongs to the view and is transformed in place, so its points are good only
    // until the next contour is fetched.
    std::vector<gePoint2>& points = view->GetPointBuffer();
    Walk(
        [&](txtWord*, txtChar* c, const geMatrix3& m, const gePoint2&) {
            const vdContourGroup* outline = c->GetOutline();
            if (!outline)
                return true;
            for (POSITION pos = outline->GetHeadPosition(); pos;) {
                const int n = vdContourGroup::GetNext(pos)->GetPolygonPoints(points, tolerance);
                for (int i = 0; i < n; ++i)
                    points[size_t(i)] = m * points[size_t(i)];
                if (n > 0)
                    view->DrawPointArray(points.data(), n, xorMode);
            }
            return true;
        },
        outer);
}

geBox2 txtLine::GetBoundingBox() const
{
    geBox2 box;
    if (m_words.empty()) {
        txtCurveWalker walker;
        if (!StartAt(*this, walker, txtCurveWalker::kStart, 0.0))
            return box;
        const gePoint2 start = walker.GetPoint();
        const geVector2 n = walker.GetNormal();
        const gePoint2 top = start + GetTextHeight() * n;
        if (m_block->HasTransform()) {
            box.Merge(m_block->GetTransform() * start);
            box.Merge(m_block->GetTransform() * top);
        } else {
            box.Merge(start);
            box.Merge(top);
        }
        return box;
    }
    // The box of every character's box points placed: span ends first, then only the curves that reach out of
    // their box.
    std::vector<std::pair<const txtChar*, geMatrix3>> placed;
    Walk([&](txtWord*, txtChar* c, const geMatrix3& m, const gePoint2&) {
        c->MergeBoxEnds(m, box);
        placed.emplace_back(c, m);
        return true;
    });
    const geBox2 ends = box;
    for (const auto& [c, m] : placed)
        c->MergeBoxCurves(m, ends, box);
    return box;
}

bool txtLine::HitTestBox(const geBox2& box, bool touching, double tolerance) const
{
    bool anyInside = false;
    bool answer = false;
    std::vector<gePoint2> points;
    const geMatrix3* transform = m_block && m_block->HasTransform() ? &m_block->GetTransform() : nullptr;
    // Each placed point: touching stops at the first point in the box, not touching at the first outside.
    auto test = [&](const gePoint2& q) {
        // Returning false ends the walk with the outcome left in answer. For points in, in, out,
        // touching stops at the first with true, and not touching stops at the third with false.
        if (box.IsInsideOrOn(q, 0.0)) {
            anyInside = true;
            if (touching) {
                answer = true;
                return false;
            }
            return true;
        }
        if (!touching) {
            answer = false;
            return false;
        }
        return true;
    };
    const bool walked = Walk([&](txtWord*, txtChar* c, const geMatrix3& m, const gePoint2& p) {
        const vdContourGroup* outline = c->GetOutline();
        if (!outline || outline->IsEmpty())
            return test(transform ? *transform * p : p);
        for (POSITION pos = outline->GetHeadPosition(); pos;) {
            points.clear();
            vdContourGroup::GetNext(pos)->GetPolygonPoints(points, tolerance);
            for (const gePoint2& q : points)
                if (!test(m * q))
                    return false;
        }
        return true;
    });
    if (!walked)
        return answer;
    // Reaching the end means no point was inside when touching, and none outside otherwise.
    // anyInside keeps a line that placed no points from counting as enclosed.
    return !touching && anyInside;
}

bool txtLine::HitTest(vCursorHitQuery* query) const
{
    if (!query || !query->view)
        return false;
    txtCursorHitInfo* found = nullptr;
    Walk([&](txtWord* w, txtChar* c, const geMatrix3& m, const gePoint2&) {
        found = c->HitTest(*query, m);
        if (!found)
            return true;
        found->m_word = w;
        found->m_line = const_cast<txtLine*>(this);
        return false;
    });
    if (!found)
        return false;
    query->SetResult(found);
    return true;
}

bool txtLine::HitTestText(const gePoint2& p, txtTextHit* hit) const
{
    txtCurveWalker walker;
    if (!hit || !StartWalker(walker))
        return false;
    const double ascent = GetAscent();
    for (txtWord* w : m_words) {
        for (txtChar* c : w->GetChars()) {
            // The cell has its base corners 0, 1, 2 at the start, centre and end of the advance
            // and 3, 4, 5 above them in reverse, so on a bent curve it bends at the centre. The
            // block's transform is not applied, so p is compared in the base curve's own
            // coordinates.
            gePoint2 cell[6];
            cell[0] = walker.GetPoint();
            cell[5] = cell[0] + ascent * walker.GetNormal();
            walker.Move(c->GetCentreOffset(), true);
            cell[1] = walker.GetPoint();
            cell[4] = cell[1] + ascent * walker.GetNormal();
            walker.Move(c->GetAdvance() + c->GetExtraSpacing() - c->GetCentreOffset(), true);
            cell[2] = walker.GetPoint();
            cell[3] = cell[2] + ascent * walker.GetNormal();
            if (!InsidePolygon(p, cell, 6))
                continue;
            hit->kind = w->IsSpace() ? txtTextHit::kSpace : txtTextHit::kCharacter;
            hit->character = c;
            // The edge from 1 to 4 is the centre line; the half decides which gap AdjustKerning
            // changes.
            hit->leftHalf = SideOfPointOnLine(p, cell[1], cell[4]) == 1;
            hit->word = w;
            hit->line = const_cast<txtLine*>(this);
            hit->block = m_block;
            return true;
        }
    }
    return false;
}

bool txtLine::AdjustKerning(const txtTextHit& hit, bool decrease, double step)
{
    txtChar* c = hit.character;
    if (!c || !hit.word)
        return false;
    // The left half means the gap before the character, and that gap is the extra spacing of the
    // character before it, perhaps the last one of the previous word. A space always changes its
    // own spacing.
    if (hit.leftHalf && !hit.word->IsSpace()) {
        const int wordIndex = IndexOf(hit.word);
        const int charIndex = hit.word->IndexOf(c);
        if (wordIndex < 0 || charIndex < 0)
            return false;
        if (charIndex > 0) {
            c = hit.word->GetChar(charIndex - 1);
        } else {
            if (wordIndex == 0)
                return false;
            const txtWord* previous = m_words[size_t(wordIndex - 1)];
            if (previous->IsEmpty())
                return false;
            c = previous->GetChars().back();
        }
    }
    const double b = c->GetAdvance();
    // The step is a fraction of the advance: advance 10 and step 0.05 change the spacing by 0.5.
    // From a spacing of -8.8 a decrease would give -9.3 and leave 0.7, below the limit of 1, so
    // the check below sets -9 instead.
    double extra = decrease ? c->GetExtraSpacing() - b * step : c->GetExtraSpacing() + b * step;
    // The character's whole advance never drops below a tenth of its own advance.
    if (b + extra < 0.1 * b)
        extra = -0.9 * b;
    c->SetExtraSpacing(extra);
    // Only widening can make the text outgrow its curve.
    if (!decrease)
        CheckBaseLength();
    return true;
}

// --- scaling ---------------------------------------------------------------------------------------------------

void txtLine::Scale(double h, double v, double s, double w, double a)
{
    for (txtWord* word : m_words)
        word->Scale(h, v, s, w, a);
    // Factors multiply up over calls: scaling by 2 twice leaves 4. The value a goes to the words
    // alone and is not recorded.
    m_horizontalScale *= h;
    m_verticalScale *= v;
    m_spacingScale *= s;
    m_spaceWidthScale *= w;
}

void txtLine::AddCharSpacing(double spacing)
{
    for (txtWord* word : m_words)
        word->AddCharSpacing(spacing);
}

void txtLine::CheckBaseLength()
{
    if (!m_block || !m_block->GetBaseCurve())
        return;
    const double length = GetLength();
    const double curve = m_block->GetBaseCurve()->GetLength();
    // On a contour the block is told to fit the text; otherwise its curve is lengthened. With a
    // curve of 100 and text of 99.5, the contour case does nothing, as its limit is 99.9, while
    // the other is past its limit of 99 and asks for 109.45.
    if (m_block->FollowsContour()) {
        if (length > 0.999 * curve)
            m_block->FitToCurve(1.0);
    } else if (length > 0.99 * curve) {
        m_block->LengthenBaseCurve(1.1 * length);
    }
}

// --- archive ---------------------------------------------------------------------------------------------------

void txtLine::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << int32_t(m_words.size());
        for (const txtWord* w : m_words)
            ar.WriteObject(w);
        // The order here and in the read below must match. The block is not stored, and reading
        // leaves m_block as it was.
        ar << m_spacing << m_description << m_horizontalScale << m_verticalScale << m_spacingScale
           << m_spaceWidthScale;
        return;
    }
    int32_t version = 0, count = 0;
    ar >> version;
    if (version != kVersion)
        throw fwTextException("txtLine::Serialize - wrong version");
    ar >> count;
    if (count < 0)
        throw fwTextException("txtLine::Serialize - bad word count");
    for (txtWord* w : m_words)
        delete w;
    // Emptied before the reads, so a throw among them leaves no pointer to a deleted word for the
    // destructor.
    m_words.clear();
    for (int32_t i = 0; i < count; ++i) {
        txtWord* w = vcReadOwnedObject<txtWord>(ar, "txtLine::Serialize");
        // Null entries are dropped, because the other methods use each word without a check.
        if (w)
            m_words.push_back(w);
    }
    ar >> m_spacing >> m_description >> m_horizontalScale >> m_verticalScale >> m_spacingScale >> m_spaceWidthScale;
}
