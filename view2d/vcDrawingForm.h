#pragma once
// The task-panel form shown in the main frame's drawing tool box, as the drawing tools see it: a tool asks for
// the form it works with, checks that the form is of its kind (through the model it offers) and calls it back.
// The form's window registers itself while it is shown; the tools never own it.

#include "geometry/gePoint2.h"

class CircleModel;
class PolygonModel;
class RectangleEllipseModel;
class StarModel;
class fmPolylineBuilder;
class vcViewDocument;
class geBox2;

// The text form as the text entry tool sees it: whether it lays text out inside a box, that box, and the anchor
// a click on empty space gives it.
class vcTextEntryForm
{
public:
    virtual ~vcTextEntryForm() = default;
    virtual bool IsAutoLayout() const = 0;
    virtual geBox2 GetTextBox() const = 0;
    virtual void SetTextPosition(double x, double y) = 0;
};

// The fillet form's values as the fillet tool reads them at every mouse event: the radius the tool works with
// (the form's radius, times the square root of 2 for the dog-bone) and the fillet type (0 normal, 1 dog-bone,
// 2 T-bone).
struct vcFilletChoice
{
    double radius = 0.0;
    int type = 0;
};

class vcDrawingForm
{
public:
    virtual ~vcDrawingForm();

    // The form shown in the drawing tool box; null when none.
    static vcDrawingForm* Shown();
    static void SetShown(vcDrawingForm* form);

    // The values of the form, by its kind; null for a form of another kind.
    virtual RectangleEllipseModel* GetRectangleEllipse() { return nullptr; }
    virtual CircleModel* GetCircle() { return nullptr; }
    virtual PolygonModel* GetPolygon() { return nullptr; }
    virtual StarModel* GetStar() { return nullptr; }
    // The polyline form follows the cursor of the polyline tool.
    virtual bool IsPolylineForm() const { return false; }
    virtual void SetCursorPosition(const gePoint2& p, fmPolylineBuilder* tool);
    // The fillet form gives its values; false for a form of another kind.
    virtual bool GetFilletChoice(vcFilletChoice*) const { return false; }
    // The text form; null for a form of another kind.
    virtual vcTextEntryForm* GetTextEntryForm() { return nullptr; }

    // The controls read into the values, and the values written back to the controls (with the enabling).
    virtual void ReadControls() {}
    virtual void WriteControls() {}
    // Whether the drawing tab is rebuilt when the form closes.
    virtual bool RebuildsDrawingTab() const { return true; }
    // Takes the form out of the tool box (rebuilding the drawing tab when it asks for it); it stops being shown.
    virtual void RemoveFromToolbox() = 0;
};

// What Escape and the right button do in the tools that work with a form: the form shown in the drawing tool box
// is taken out of it (the drawing tab rebuilt when it asks for it) and the selection tool becomes current.
void vcCloseDrawingForm(vcViewDocument* doc);
