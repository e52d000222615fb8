// Sizing and placing text blocks: fitting into a box, placing at a point, spreading and filling lines,
// scaling, laying text along a contour and keeping the base curve long enough; and the text cursor's hit
// with the kerning tool's spacing edits.

#include "drawing/txtArcText.h"
#include "drawing/txtBaseCurve.h"
#include "drawing/txtBlock.h"

#include "drawing/vcCadContour.h"
#include "drawing/txtChar.h"
#include "drawing/txtConstraints.h"
#include "drawing/txtCursorHitInfo.h"
#include "drawing/txtLine.h"
#include "drawing/txtWord.h"
#include "geometry/geFunctions.h"
#include "geometry/vdContour.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The first of equally long lines wins. Starting at -1 lets a line of length 0 be chosen, so null
// stands for an empty list, which the callers rule out first.
const txtLine* LongestLine(const std::vector<txtLine*>& lines)
{
    const txtLine* longest = nullptr;
    double length = -1.0;
    for (const txtLine* line : lines) {
        const double l = line->GetLength();
        if (l > length) {
            length = l;
            longest = line;
        }
    }
    return longest;
}

} // namespace

void txtBlock::ResetLayout()
{
    Reset();
    InvalidateBounds();
}

// The curve ends at start + kBaseLength x direction, so its length follows the length of
// direction. The old curve is deleted first: after a failure the block has none, whereas
// SetBaseCurveFromContour keeps the old one.
bool txtBlock::CreateStraightBaseCurve(const gePoint2& start, const geVector2& direction)
{
    delete m_baseCurve;
    m_baseCurve = new txtBaseCurve(start, start + kBaseLength * direction);
    if (m_baseCurve->GetSegmentCount() < 1) {
        delete m_baseCurve;
        m_baseCurve = nullptr;
        return false;
    }
    return true;
}

// Takes ownership. The block's own curve handed in again is ignored, since deleting the old one
// would leave m_baseCurve dangling.
void txtBlock::SetBaseCurve(txtBaseCurve* curve)
{
    if (!curve || curve == m_baseCurve)
        return;
    // The curve was handed over: one that cannot serve is not kept, and not leaked either.
    if (!curve->GetContour()) {
        delete curve;
        return;
    }
    delete m_baseCurve;
    m_baseCurve = curve;
}

bool txtBlock::SetBaseCurveFromContour(vcCadObject* object, bool reverse)
{
    if (!object)
        return false;
    const vdContour* contour = object->GetContour();
    if (!contour || contour->IsEmpty())
        return false;
    // Declared outside the branch because contour may point to it until the curve is built.
    // Reversing a clone leaves the object's own contour as it was.
    std::unique_ptr<vdContour> reversed;
    if (reverse) {
        reversed.reset(contour->Clone());
        if (!reversed)
            return false;
        reversed->Reverse();
        contour = reversed.get();
    }
    auto curve = std::make_unique<txtBaseCurve>(contour);
    // A contour that gives no usable curve leaves the old base curve in place.
    if (curve->GetSegmentCount() < 1)
        return false;
    delete m_baseCurve;
    m_baseCurve = curve.release();
    m_curveSourceId = object->GetId();
    m_curveSourceModCount = object->GetModificationCount();
    return true;
}

// Puts a straight curve in place of the old one, from the same start towards the old end, so any
// bend is lost. Callers renew the bounding box afterwards. Coincident ends give no direction, and
// the curve then stays.
void txtBlock::SetBaseLength(double length)
{
    if (!m_baseCurve || !(length > 0.0) || m_baseCurve->GetPoints().empty())
        return;
    const gePoint2 first = m_baseCurve->GetPoints().front();
    const gePoint2 last = m_baseCurve->GetEndPoint();
    if (first.IsCoincident(last, 0.001))
        return;
    geVector2 direction = last - first;
    direction.Normalize();
    auto curve = std::make_unique<txtBaseCurve>(first, first + length * direction);
    if (curve->GetContour())
        SetBaseCurve(curve.release());
}

// Only lengthens, and scales evenly so that the shape is kept. The point the text is justified to
// stays in place: the end for 1, the middle for 2, otherwise the start.
void txtBlock::LengthenBaseCurve(double minimum)
{
    if (!m_baseCurve)
        return;
    const double length = m_baseCurve->GetLength();
    if (!(minimum > length) || !(length > 0.0))
        return;
    gePoint2 anchor;
    if (m_justification == 1)
        anchor = m_baseCurve->GetEndPoint();
    else if (m_justification == 2)
        anchor = m_baseCurve->GetMidPoint();
    else
        anchor = m_baseCurve->GetPoints().front();
    // The scaling is about the origin and moves the anchor too, so the curve is shifted back. From
    // length 10 to 15, s is 1.5: an anchor at (4, 2) lands on (6, 3) and the move is (-2, -1).
    const double s = minimum / length;
    m_baseCurve->Transform(ScalingMatrix2D(geVector2(s, s)));
    MoveBaseCurve(anchor.x - s * anchor.x, anchor.y - s * anchor.y);
    if (m_arcText && !m_followsContour)
        m_arcText->Update();
    CalculateBoundingBox();
}

// Moves the start of the base curve to x = left and derives each later line's spacing from its
// text height, so the lines must already have their final size. Unspread, d is 1 and height 10
// gives spacing 15.
void txtBlock::ArrangeLines(double left, bool spread, double available)
{
    if (m_lines.empty())
        return;
    double d = 1.0;
    if (spread && available > 0.0 && m_lines.size() >= 2) {
        double total = 0.0, gaps = 0.0;
        for (size_t i = 0; i < m_lines.size(); ++i) {
            const double t = m_lines[i]->GetTextHeight();
            total += t;
            if (i > 0)
                gaps += 0.5 * t;
        }
        // Makes the first line's height plus the later spacings equal available. Three lines of
        // height 10 in 50 give total 30, gaps 10 and d = 2, so the spacings are 20 and 10 + 20 +
        // 20 = 50. If the lines need more than available, d is negative and they move closer than
        // their height.
        if (gaps > 0.0)
            d = (available - total) / gaps;
    }
    if (m_baseCurve && !m_baseCurve->GetPoints().empty())
        MoveBaseCurve(left - m_baseCurve->GetPoints().front().x, 0.0);
    for (size_t i = 1; i < m_lines.size(); ++i) {
        const double t = m_lines[i]->GetTextHeight();
        m_lines[i]->SetSpacing(t + d * 0.5 * t);
    }
}

double txtBlock::GetWidthFitScale(double width) const
{
    if (!(width > 0.0) || m_lines.empty())
        return 1.0;
    const double longest = GetMaxLineLength();
    return longest > 0.0 ? width / longest : 1.0;
}

double txtBlock::GetHeightFitScale(double height) const
{
    if (!(height > 0.0) || m_lines.empty())
        return 1.0;
    const txtLine* first = m_lines.front();
    const txtLine* last = m_lines.back();
    double ascent = 0.0, descent = 0.0;
    last->GetExtent(&ascent, &descent);
    // Runs from the top of the first line to the bottom of the last: starts 30 apart, ascent 8 and
    // descent -2 make 40, so a height of 80 gives 2.
    const double total =
        std::fabs(first->GetStartPoint().y - last->GetStartPoint().y) + first->GetAscent() + std::fabs(descent);
    return total == 0.0 ? 1.0 : height / total;
}

double txtBlock::GetSpaceFillFactor(double width) const
{
    if (!(width > 0.0) || m_lines.empty())
        return 1.0;
    const txtLine* longest = LongestLine(m_lines);
    const double length = longest->GetLength();
    const double spaces = longest->GetSpaceLength();
    // The width left for spaces once the other characters have theirs. Length 80 with 10 of spaces
    // in width 100 leaves 30, so the spaces grow by a factor of 3.
    const double rest = width - (length - spaces);
    return spaces > 0.0 && rest > 0.0 ? rest / spaces : 1.0;
}

double txtBlock::GetCharFillSpacing(double width) const
{
    if (!(width > 0.0) || m_lines.empty())
        return 0.0;
    const txtLine* longest = LongestLine(m_lines);
    const double length = longest->GetLength();
    if (length == 0.0)
        return 0.0;
    const int n = longest->GetCharCount();
    // There is one gap fewer than characters: 11 characters of length 80 in width 100 get 2 more
    // per gap. A line that is too long gets a negative value.
    return n > 1 ? (width - length) / (n - 1) : 0.0;
}

// Scales the lines, arranges them, fills spare width and then moves the block. Each step measures
// the result of the one before, so their order matters. A refusal changes nothing.
bool txtBlock::FitIntoBox(const geBox2& box, const txtConstraints& constraints)
{
    if (AllLinesBlank() || box.IsInvalid() || !(box.XLength() > 0.0) || !(box.YLength() > 0.0))
        return false;
    m_justification = constraints.m_justification;
    const double w = box.XLength();
    const double left = constraints.GetLeftMargin(box);
    const double aw = w - left - constraints.GetRightMargin(box);
    const double sx = GetWidthFitScale(aw);
    const double h = box.YLength();
    const double top = constraints.GetTopMargin(box);
    const double bottom = constraints.GetBottomMargin(box);
    const double ah = h - top - bottom;
    const double sy = GetHeightFitScale(ah);

    double xs = 1.0, ys = 1.0;
    bool spread = false, widen = false, letterSpace = false;
    // The smaller scale is the tighter direction. With sx 2 and sy 3 the spare height is left (0),
    // taken up by spreading the lines (1) or by stretching the text (2); other modes scale the
    // width alone. When height is tighter, or both are equal, spare width is left (0), given to
    // spaces (1), to letter spacing (2) or to stretching (3); other modes scale the height alone.
    if (sx < sy) {
        switch (constraints.m_verticalMode) {
        case 0: xs = ys = sx; break;
        case 1: xs = ys = sx; spread = true; break;
        case 2: xs = sx; ys = sy; break;
        default: xs = sx; ys = 1.0; break;
        }
    } else {
        switch (constraints.m_horizontalMode) {
        case 0: xs = ys = sy; break;
        case 1: xs = ys = sy; widen = true; break;
        case 2: xs = ys = sy; letterSpace = true; break;
        case 3: xs = sx; ys = sy; break;
        default: xs = 1.0; ys = sy; break;
        }
    }
    for (txtLine* line : m_lines)
        line->Scale(xs, ys, xs, xs, 1.0);
    ArrangeLines(box.MinX() + left, spread, ah);
    if (widen) {
        // Measured at the size just set. The factor comes from the longest line and goes to all of
        // them, so it is that line which is filled, not each one.
        const double t = GetSpaceFillFactor(aw);
        for (txtLine* line : m_lines)
            line->Scale(1.0, 1.0, 1.0, t, 1.0);
    } else if (letterSpace) {
        const double t = GetCharFillSpacing(aw);
        for (txtLine* line : m_lines)
            line->AddCharSpacing(t);
    }
    CalculateBoundingBox();
    const geBox2& b = m_boundingBox;
    // Brings the middle of the text to the middle of the area inside the margins. For a box from 0
    // to 100 with bottom 10 and top 20 that is 45, so text centred at 30 moves up by 15.
    const double dy = box.MinY() + bottom + (h - bottom - top) / 2.0 - (b.MinY() + b.MaxY()) / 2.0;
    // Allows for the base length of 1.5 x aw set below. With aw 100 the curve starts 50 before the
    // area and ends at its right edge, or starts 25 before it and has its midpoint at the centre.
    const double dx = m_justification == 1 ? -0.5 * aw : (m_justification == 2 ? -0.25 * aw : 0.0);
    MoveBaseCurve(dx, dy);
    SetBaseLength(1.5 * aw);
    CalculateBoundingBox();
    return true;
}

bool txtBlock::PlaceAtPoint(double height, const gePoint2& point, int justification)
{
    if (!(height > 0.0) || point.IsInvalid() || m_lines.empty() || AllLinesBlank())
        return false;
    m_justification = m_vertical ? 0 : justification;
    const double t = m_lines.front()->GetTextHeight();
    if (!(t > 0.0))
        return false;
    const double s = height / t;
    for (txtLine* line : m_lines)
        line->Scale(s, s, s, s, 1.0);
    ArrangeLines(0.0, false, 0.0);
    CalculateBoundingBox();
    const double w = m_vertical ? m_boundingBox.YLength() : m_boundingBox.XLength();
    // The base curve becomes 1.1 x w long, so starting it that far before the point puts its end
    // there, and half as far puts its middle there.
    const double dx = m_justification == 1 ? -1.1 * w : (m_justification == 2 ? -0.55 * w : 0.0);
    MoveBaseCurve(point.x + dx, point.y);
    SetBaseLength(1.1 * w);
    CalculateBoundingBox();
    return true;
}

bool txtBlock::SetJustification(int justification)
{
    if (AllLinesBlank())
        return false;
    m_justification = m_vertical ? 0 : justification;
    CalculateBoundingBox();
    return true;
}

bool txtBlock::SetRotateCharacters(int rotate)
{
    if (AllLinesBlank())
        return false;
    m_rotateCharacters = rotate;
    CalculateBoundingBox();
    return true;
}

bool txtBlock::ScaleText(double spaceWidth, double spacing, double horizontal, double advance, bool checkBase)
{
    for (txtLine* line : m_lines) {
        line->Scale(horizontal, 1.0, spacing, spaceWidth, advance);
        if (checkBase)
            line->CheckBaseLength();
    }
    CalculateBoundingBox();
    return true;
}

bool txtBlock::FitToCurve(double fraction)
{
    if (AllLinesBlank() || !m_baseCurve)
        return false;
    const double f = std::clamp(fraction, 0.01, 1.0);
    const double longest = GetMaxLineLength();
    if (!(longest > 0.0))
        return false;
    // The 1.01 keeps the longest line about one percent short of its share of the curve. For
    // fraction 0.5, a curve of 202 and a line of 100, s is 1.
    const double s = f * m_baseCurve->GetLength() / (1.01 * longest);
    for (txtLine* line : m_lines)
        line->Scale(s, s, s, s, 1.0);
    CalculateBoundingBox();
    return true;
}

bool txtBlock::AttachToContour(vcCadObject* object, bool fit, double fraction, bool reverse, int alignment, double gap)
{
    if (m_lines.empty() || AllLinesBlank())
        return false;
    // A contour that cannot carry the text refuses the attachment; the block keeps its old curve and its own
    // transform, so it stays where it was drawn.
    if (!SetBaseCurveFromContour(object, reverse))
        return false;
    // A transform kept from the old placement would carry the text off the contour. It is dropped
    // only once the new curve has been accepted.
    if (m_hasTransform) {
        m_transform = IdentityMatrix2D();
        m_inverse = IdentityMatrix2D();
        m_hasTransform = false;
    }
    if (fit)
        FitToCurve(fraction);
    m_followsContour = true;
    m_curveAlignment = alignment;
    txtLine* first = m_lines.front();
    // Read after the fit, which changes both. With height 10, ascent 8 and gap 1, alignments 0 to
    // 4 give spacings of -1, 4, 3, 11 and 9.
    const double e = first->GetHeight();
    const double f = first->GetAscent();
    double spacing = gap;
    switch (alignment) {
    case 0: spacing = -gap; break;
    case 1: spacing = 0.5 * e - gap; break;
    case 2: spacing = 0.5 * f - gap; break;
    case 3: spacing = e + gap; break;
    case 4: spacing = f + gap; break;
    default: spacing = gap; break;
    }
    first->SetSpacing(spacing);
    if (!fit)
        first->CheckBaseLength();
    CalculateBoundingBox();
    return true;
}

bool txtBlock::WrapOnCurve(vcCadContour* curve, bool scaleToFill, double share, bool otherSide, int position,
                           double distance)
{
    if (GetLineCount() != 1 || !curve)
        return false;
    return AttachToContour(curve, scaleToFill, share, otherSide, position, distance);
}

// --- text cursor -------------------------------------------------------------------------------------------

bool txtBlock::HitTestText(const gePoint2& point, txtTextHit* hit)
{
    if (point.IsInvalid() || !hit)
        return false;
    hit->Clear();
    const geBox2& box = GetBoundingBox();
    if (box.IsInvalid() || !box.IsInsideOrOn(point, 0.0))
        return false;
    // The bounding box is tested with the point as given, but the lines lie before the block's
    // transform, so for them the point is taken back through it.
    const gePoint2 p = m_hasTransform ? m_inverse * point : point;
    for (const txtLine* line : m_lines)
        if (line->HitTestText(p, hit))
            return true;
    hit->Clear();
    // No character was hit, so the first line that has the point on side 1 of its start-to-end
    // direction decides. For the first line there is no gap before it; otherwise the gap belongs
    // to this line, whose spacing AdjustSpacing changes.
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const gePoint2 s = m_lines[i]->GetStartPoint();
        const gePoint2 e = m_lines[i]->GetEndPoint();
        if (SideOfPointOnLine(p, s, e) != 1)
            continue;
        if (i == 0)
            return false;
        hit->kind = txtTextHit::kLineGap;
        hit->line = m_lines[i];
        hit->block = this;
        return true;
    }
    return false;
}

bool txtBlock::AdjustSpacing(const txtTextHit* hit, bool decrease, double charStep, double lineStep)
{
    if (!hit || hit->kind == txtTextHit::kNothing || hit->block != this || !hit->line)
        return false;
    // The line is looked up in the block before its height and spacing are read, so a hit on a
    // line that is no longer here is refused.
    const int index = IndexOf(hit->line);
    if (index < 0)
        return false;
    if (hit->kind == txtTextHit::kLineGap) {
        if (index == 0)
            return false;
        const double h = hit->line->GetTextHeight();
        const double spacing = hit->line->GetSpacing();
        // With text height 10, spacing 15 and lineStep 0.2 a step gives 17 or 13. The spacing does
        // not go below one text height.
        hit->line->SetSpacing(std::max(h, decrease ? spacing - h * lineStep : spacing + h * lineStep));
    } else {
        if (!hit->word || !hit->character || !hit->line->AdjustKerning(*hit, decrease, charStep))
            return false;
    }
    CalculateBoundingBox();
    return true;
}
