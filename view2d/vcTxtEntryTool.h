#pragma once
// The text entry tool ("vcTxtEntryTool"), current while the text form is shown: it selects like the select tool
// (clicks only, transforms allowed); a click on empty space gives the form the anchor of new text; while the form
// lays text out inside a box and something is selected, the box is shown in light grey. Leaving the tool closes
// the form (the drawing tool box emptied and the drawing tab rebuilt); the form is deleted later, once control is
// back in the event loop. After any positive transform answer, rotation (kind 2) is refused until the selection
// changes.

#include "view2d/vcSelectTool.h"

class vcTextEntryForm;

class vcTxtEntryTool : public vcSelectTool
{
public:
    static constexpr int kCursor = 346;
    static constexpr COLORREF kBoxColour = RGB(200, 200, 200);
    static constexpr int kRefusedKind = 2; // rotation

    explicit vcTxtEntryTool(vcViewDocument* doc);

    void Deactivate(vcCadViewFrame* view) override;
    void DrawFeedback(vcCadViewFrame* view, bool prePass) override;
    void OnLButtonUp(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    bool CanTransform(int kinds) override;

    // The text form shown in the drawing tool box, or null.
    static vcTextEntryForm* ShownTextForm();
};
