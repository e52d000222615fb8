#pragma once
// The values and actions of the rectangle and ellipse form and of the circle, polygon and star forms, apart from
// their windows: the members with their defaults and registry sections, what the drawing tools hand them (a
// dragged box, a clicked point), creating a shape from them, and rebuilding one selected shape of the kind with
// the edit tolerances (0.001 in millimetre jobs, 0.0001 in inch jobs). The form windows show these members and
// call these actions; the shape tools of the 2D view call them through the form that is shown.

#include "forms/fmShapeBuilders.h"
#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"

#include <QString>

class vcCadObject;

// What an OK press did.
enum fmApplyResult
{
    kApplyNothing,   // refused input or no document
    kApplyCreated,   // a new shape
    kApplyEdited,    // the selected shape rebuilt
    kApplyUnchanged  // the selected shape already has these values
};

// The edit tolerance of the forms.
double fmEditTolerance();
// The one selected object; null unless exactly one is selected.
vcCadObject* fmSingleSelected(vcCadDocument* doc);
// One step of an up-down control on a count: a delta of 0 or less adds one, a positive delta takes one away;
// the result is taken only when it is at least `lowest` and below `above`. False (value unchanged) otherwise.
bool fmSpinStep(int& value, int delta, int lowest, int above);
// The default button's text: "Aplicar" while a shape of the kind is selected, else "Criar".
QString fmDefaultButtonText(bool editing);

class RectangleEllipseModel
{
public:
    // Defaults (radius 10 mm or 0.25 in), then the section "CreateRectangle" or "CreateEllipse".
    explicit RectangleEllipseModel(bool rectangleMode);

    bool rectangleMode;
    int anchor = 4;            // 0 top left, 1 top right, 2 bottom right, 3 bottom left, 4 centre
    double anchorX = 0.0, anchorY = 0.0;
    double width = 10.0, height = 10.0;
    int cornerType = 0;        // 0 square, 1 round outward, 2 round inward; never stored
    double cornerRadius = 10.0;

    QString Section() const;
    void WriteRegistry() const;
    // 0 in ellipse mode and for square corners, +radius outward, -radius inward.
    double GetCornerRadius() const;
    // Size and anchor position from a box (the anchor kept when its point is unset), corner type and radius
    // from the signed radius; nothing for an invalid box.
    void SetRectangle(const geBox2& box, double signedRadius);
    void SetAnchor(const gePoint2& p);
    // A rectangle (rectangle mode) or an ellipse (ellipse mode), with the radius of a rounded rectangle.
    bool CanEditObject(vcCadObject* obj, double* signedRadius) const;
    bool GetEditableSelection(vcCadDocument* doc, geBox2* box, double* signedRadius) const;
    // Whether the anchor point of the box, snapped to the edit tolerance, lies more than twice the tolerance
    // away from the typed anchor position.
    bool IsAnchorMoved(const geBox2& box) const;
    // The OK button: edits the one selected shape of the kind, else creates one (not selected) and writes the
    // registry.
    fmApplyResult Apply(const fmShapeHost& host);
    // The default button: disabled while the size is not above 0.
    bool CanApply() const { return width > 0.0 && height > 0.0; }

private:
    fmApplyResult Edit(const fmShapeHost& host);
    vcCadContour* Build(double w, double h) const;
};

class CircleModel
{
public:
    // Defaults, then the section "uiCircleForm".
    CircleModel();

    double centreX = 0.0, centreY = 0.0;
    double radius = 0.0;
    // Shared by every circle form of the run.
    static int& UseDiameter();

    void WriteRegistry() const;
    // What the size edit shows and takes: the diameter in diameter mode.
    double SizeValue() const { return UseDiameter() ? 2.0 * radius : radius; }
    void SetSizeValue(double v) { radius = UseDiameter() ? v / 2.0 : v; }
    // Radius half the box diagonal, centre the box centre (kept while a coordinate is unset).
    void SetFromBox(const geBox2& box);
    void SetCentre(const gePoint2& p);
    // The square about the one selected circle whose half diagonal is its radius.
    bool GetSelectedCircleBox(vcCadDocument* doc, geBox2* box) const;
    // Edits the selected circle, else creates one (selected alone with selectNew) and writes the registry;
    // nothing for a size of 0 or less (the window beeps).
    fmApplyResult Apply(const fmShapeHost& host, bool selectNew);
    bool CanApply() const { return radius > 0.0; }
};

// The centre and (outer) radius that the polygon and star forms share, with their registry keys.
class fmCentredShapeModel
{
public:
    double centreX = 0.0, centreY = 0.0;
    double radius = 1.0;

    // Ignored for an unset centre or a radius of 0 or less.
    void SetCentreAndRadius(double x, double y, double r);

protected:
    void ReadCentreAndRadius(const QString& section);
    void WriteCentreAndRadius(const QString& section) const;
};

class PolygonModel : public fmCentredShapeModel
{
public:
    PolygonModel();

    int sides = 5;

    void WriteRegistry() const;
    bool CreatePolygonAt(const fmShapeHost& host, const gePoint2& p, bool select) const;
    // Takes the one selected polygon's values; false when none is selected.
    bool LoadSelected(vcCadDocument* doc);
    // Writes the registry, then edits the one selected polygon or creates one at the centre.
    fmApplyResult Apply(const fmShapeHost& host);
    bool CanApply() const { return radius > 0.0; }
};

class StarModel : public fmCentredShapeModel // the radius is the outer one
{
public:
    StarModel();

    int points = 5;
    int percent = 50; // inner radius in percent of the outer

    double InnerRadius() const { return radius * percent * 0.01; }
    void WriteRegistry() const;
    bool CreateStarAt(const fmShapeHost& host, const gePoint2& p, bool select) const;
    bool LoadSelected(vcCadDocument* doc);
    fmApplyResult Apply(const fmShapeHost& host);
    bool CanApply() const { return radius > 0.0; }
};
