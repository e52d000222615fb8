/*
 * Converts between a slider and a spacing factor, finds the text and contour in a selection, and
 * applies the settings to that text. GetTextAndCurve supplies the objects that IsTooLong and
 * ApplyToBlock work on. The slider scale has two straight pieces meeting at the neutral position,
 * so both conversions must change together.
 */
#include "forms/uiWrapTextLogic.h"

#include "drawing/txtBlock.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcSelectionList.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinFactor = 0.5;
constexpr double kMaxFactor = 3.0;
constexpr double kAdvanceStep = 0.1;

} // namespace

// Position 10 gives 0.5 + 0.5 * 10 / 25 = 0.7, and 100 gives 3.
double uiWrapTextLogic::FactorFromSlider(int p)
{
    p = std::clamp(p, kSliderMin, kSliderMax);
    if (p <= kSliderNeutral)
        return kMinFactor + (1.0 - kMinFactor) * double(p) / kSliderNeutral;
    return 1.0 + (kMaxFactor - 1.0) * double(p - kSliderNeutral) / double(kSliderMax - kSliderNeutral);
}

// Truncation makes the round trip inexact: factor 2 gives 25 + 37 = 62, which converts back to
// about 1.987.
int uiWrapTextLogic::SliderFromFactor(double x)
{
    if (!std::isfinite(x))
        return kSliderNeutral;
    if (x <= 1.0)
        return std::max(kSliderMin, int(std::trunc(std::max(-1.0, (x - kMinFactor) * 2.0) * kSliderNeutral)));
    const double span = double(kSliderMax - kSliderNeutral) / (kMaxFactor - 1.0); // 37.5
    // The inner limit keeps a huge factor from overflowing the int conversion; the outer one sets
    // the end position.
    return std::min(kSliderMax, kSliderNeutral + int(std::trunc(std::min(x - 1.0, kMaxFactor) * span)));
}

double uiWrapTextLogic::AdvanceFactor(double s)
{
    if (s < 1.0)
        return 1.0 - (s + 1.0) * kAdvanceStep;
    if (s > 1.0)
        return 1.0 + (s - 1.0) * kAdvanceStep;
    return 1.0;
}

bool uiWrapTextLogic::IsValid() const
{
    return std::isfinite(distance) && sizePercent >= kSizeMin && sizePercent <= kSizeMax &&
           std::isfinite(spacingFactor) && spacingFactor >= kMinFactor && spacingFactor <= kMaxFactor &&
           (position == kAbove || position == kOn || position == kBelow) && justification >= 0 && justification <= 2;
}

bool uiWrapTextLogic::GetTextAndCurve(const vcSelectionList& selection, txtBlock** text, vcCadContour** curve)
{
    if (selection.GetCount() != 2)
        return false;
    txtBlock* block = nullptr;
    vcCadContour* contour = nullptr;
    for (POSITION pos = selection.GetHeadPosition(); pos;) {
        vcCadObject* object = vcSelectionList::GetNext(pos);
        // Either selection order works. Two objects of one kind leave the other pointer null and
        // are refused below, before the outputs are written.
        if (auto* b = dynamic_cast<txtBlock*>(object); b && !block)
            block = b;
        else if (auto* c = dynamic_cast<vcCadContour*>(object); c && !contour)
            contour = c;
    }
    if (!block || !contour || block->GetLineCount() != 1)
        return false;
    if (text)
        *text = block;
    if (curve)
        *curve = contour;
    return true;
}

// A text exactly as long as the curve still fits. ApplyToBlock does not make this test, so its
// caller must.
bool uiWrapTextLogic::IsTooLong(const txtBlock& text, const vcCadContour& curve) const
{
    return keepSize && text.GetMaxLineLength() > curve.GetLength();
}

bool uiWrapTextLogic::ApplyToBlock(txtBlock& text, vcCadContour& curve) const
{
    if (!IsValid())
        return false;
    text.SetCurveJustification(justification);
    text.SetAlignToCurve(align);
    const double s = spacingFactor;
    if (s != 1.0)
        text.ScaleSpacing(s, s, 1.0, AdvanceFactor(s), false);
    // When the wrap is refused, the justification, alignment and spacing set above stay changed on
    // the block.
    return text.WrapOnCurve(&curve, !keepSize, double(sizePercent) / 100.0, otherSide, position, distance);
}
