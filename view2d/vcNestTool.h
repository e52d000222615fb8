#pragma once
// The selection tool of the nesting form: the select tool without click-only selection and without transforms,
// which marks every selected object that is to be nested more than once with its number of copies.

#include "view2d/vcSelectTool.h"

class vcNestTool : public vcSelectTool
{
public:
    static constexpr COLORREF kCopiesColour = RGB(0, 100, 0);
    static constexpr int kCentreAnchor = 3;

    explicit vcNestTool(vcViewDocument* doc);
    ~vcNestTool() override;

    // The select tool's feedback; after the objects, on sheet 0 only, the "nestNumCopies" of each selected
    // object above 1 at the pixel of its box's centre.
    void DrawFeedback(vcCadViewFrame* view, bool prePass) override;
};
