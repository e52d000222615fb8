#pragma once
// The text on a curve form's rules apart from its window: the spacing slider's factor and its inverse, the
// spacing change that goes with a factor, the selection it works on, the too-long test and the change it makes
// on the text block.

class txtBlock;
class vcCadContour;
class vcSelectionList;

class uiWrapTextLogic
{
public:
    static constexpr int kSliderMin = 0;
    static constexpr int kSliderMax = 100;
    static constexpr int kSliderNeutral = 25; // factor 1
    static constexpr int kSizeMin = 10;
    static constexpr int kSizeMax = 100;
    // Positions of the text against the curve.
    static constexpr int kAbove = 0;
    static constexpr int kOn = 2;
    static constexpr int kBelow = 4;

    bool keepSize = true;
    int sizePercent = kSizeMax;
    double spacingFactor = 1.0;
    int position = kAbove;
    bool otherSide = false;
    double distance = 0.0;
    int justification = 2; // the block's values: 0 left, 1 right, 2 centre
    bool align = true;

    // Slider position 0..100 -> factor 0.5..3 (25 gives 1).
    static double FactorFromSlider(int position);
    // The inverse, truncated and kept within 0..100.
    static int SliderFromFactor(double factor);
    // The advance factor k that goes with the spacing factor s: 1 - (s + 1) 0.1 below 1, 1 + (s - 1) 0.1 above,
    // 1 at 1.
    static double AdvanceFactor(double spacingFactor);

    // The members hold values the block can take: a finite distance, a size of 10..100 percent, a factor of
    // 0.5..3, a known position and justification.
    bool IsValid() const;
    // Exactly two objects selected: one contour and one text block of exactly one line.
    static bool GetTextAndCurve(const vcSelectionList& selection, txtBlock** text, vcCadContour** curve);
    // Keeping the size, the text's longest line is longer than the curve.
    bool IsTooLong(const txtBlock& text, const vcCadContour& curve) const;
    // The change of the block: justification, alignment, the spacing when the factor is not 1, then the wrap.
    // False when the block refuses the wrap.
    bool ApplyToBlock(txtBlock& text, vcCadContour& curve) const;
};
