/*
 * Holds the values typed into the shape forms and applies them to the drawing. Each model's
 * constructor loads the last values from the profile, with the current field values as fallbacks;
 * the setters and loaders then overwrite them from a box, a point or the selection. Apply looks at
 * the single selected object: a shape of the model's own kind is rebuilt and swapped through
 * fmReplaceShape, otherwise a new shape is created. An edit compares typed sizes with the old ones
 * by fmEditTolerance and reports kApplyUnchanged when nothing differs.
 */
#include "forms/fmShapeForms.h"

#include "drawing/vcCadContour.h"
#include "drawing/vcCadDocument.h"
#include "drawing/vcCadPolyline.h"
#include "drawing/vcSelectionList.h"
#include "forms/PolygonForm.h"
#include "geometry/geVector2.h"
#include "geometry/vdContour.h"
#include "platform/fw/fwObject.h"
#include "util/utProfile.h"
#include "util/utUnits.h"

#include <cmath>

namespace {

const QString kCentreX = QStringLiteral("CentreXPos");
const QString kCentreY = QStringLiteral("CentreYPos");
const QString kRadius = QStringLiteral("Radius");

// The coordinate snapped to a multiple of e lies more than 2e from the typed one.
bool MovedFrom(double old, double typed, double e)
{
    // Adding 0.5 and cutting rounds positive values to the nearest step, but negative ones can
    // land a step or so nearer zero; the allowance of 2e covers that. With e at 0.001, -5 becomes
    // -4.999, which still counts as unmoved against a typed -5.
    const double k = std::trunc(old / e + 0.5);
    return std::fabs(e * k - typed) > 2.0 * e;
}

} // namespace

// Decides whether a typed value differs from the existing shape. In inch jobs it is coarser than
// fmUnitsTolerance, 0.0001 against 0.00004; in millimetre jobs the two are equal.
double fmEditTolerance()
{
    return InMM() ? 0.001 : 0.0001;
}

vcCadObject* fmSingleSelected(vcCadDocument* doc)
{
    vcSelectionList* sel = doc ? doc->GetSelection() : nullptr;
    if (!sel || sel->GetCount() != 1)
        return nullptr;
    return sel->GetHead();
}

bool fmSpinStep(int& value, int delta, int lowest, int above)
{
    // A delta of zero or less counts up, a positive one counts down. The upper limit is exclusive:
    // with above at 100, 99 cannot be raised, and a refused step leaves value as it was.
    const int next = delta <= 0 ? value + 1 : value - 1;
    if (next < lowest || next >= above)
        return false;
    value = next;
    return true;
}

QString fmDefaultButtonText(bool editing)
{
    return editing ? QStringLiteral("Aplicar") : QStringLiteral("Criar");
}

// --- rectangle and ellipse -----------------------------------------------------------------------------------

RectangleEllipseModel::RectangleEllipseModel(bool rectangle) : rectangleMode(rectangle)
{
    // The unit-dependent default must be set before the reads below, which pass the field's
    // current value as the fallback.
    cornerRadius = InMM() ? 10.0 : 0.25;
    const QString s = Section();
    anchor = utGetProfileInt(s, QStringLiteral("AnchorIndex"), anchor);
    anchorX = utGetProfileDouble(s, QStringLiteral("AnchorXPos"), anchorX);
    anchorY = utGetProfileDouble(s, QStringLiteral("AnchorYPos"), anchorY);
    width = utGetProfileDouble(s, QStringLiteral("Width"), width);
    height = utGetProfileDouble(s, QStringLiteral("Height"), height);
    cornerRadius = utGetProfileDouble(s, QStringLiteral("CornerRadius"), cornerRadius);
}

QString RectangleEllipseModel::Section() const
{
    return rectangleMode ? QStringLiteral("CreateRectangle") : QStringLiteral("CreateEllipse");
}

void RectangleEllipseModel::WriteRegistry() const
{
    const QString s = Section();
    utWriteProfileInt(s, QStringLiteral("AnchorIndex"), anchor);
    utWriteProfileDouble(s, QStringLiteral("AnchorXPos"), anchorX);
    utWriteProfileDouble(s, QStringLiteral("AnchorYPos"), anchorY);
    utWriteProfileDouble(s, QStringLiteral("Width"), width);
    utWriteProfileDouble(s, QStringLiteral("Height"), height);
    utWriteProfileDouble(s, QStringLiteral("CornerRadius"), cornerRadius);
}

// Folds the corner type into the sign that CreateRectangleObject expects: a radius of 5 gives 5
// for type 1, -5 for type 2 and 0 for any other type. An ellipse gives 0, which matches the old
// radius CanEditObject reports for one, so Edit never sees a radius change there.
double RectangleEllipseModel::GetCornerRadius() const
{
    if (!rectangleMode)
        return 0.0;
    switch (cornerType) {
    case 1:
        return cornerRadius;
    case 2:
        return -cornerRadius;
    default:
        return 0.0;
    }
}

void RectangleEllipseModel::SetRectangle(const geBox2& box, double signedRadius)
{
    if (box.IsInvalid())
        return;
    width = box.XLength();
    height = box.YLength();
    // An anchor index outside 0 to 4 yields an unset point, and the anchor position then stays as
    // it was.
    const gePoint2 a = fmRectangleAnchorPoint(box, anchor);
    if (!a.IsInvalid()) {
        anchorX = a.x;
        anchorY = a.y;
    }
    // Square corners change only the type; the last radius stays in the field for a later switch
    // back.
    if (signedRadius == 0.0) {
        cornerType = 0;
    } else {
        cornerRadius = std::fabs(signedRadius);
        cornerType = signedRadius > 0.0 ? 1 : 2;
    }
}

void RectangleEllipseModel::SetAnchor(const gePoint2& p)
{
    if (p.IsInvalid())
        return;
    anchorX = p.x;
    anchorY = p.y;
}

bool RectangleEllipseModel::CanEditObject(vcCadObject* obj, double* signedRadius) const
{
    if (signedRadius)
        *signedRadius = 0.0;
    const vdContour* c = obj ? obj->GetContour() : nullptr;
    if (!c || c->IsEmpty())
        return false;
    if (rectangleMode)
        return IsRectangleContour(c, signedRadius);
    return IsEllipseContour(c);
}

bool RectangleEllipseModel::GetEditableSelection(vcCadDocument* doc, geBox2* box, double* signedRadius) const
{
    vcCadObject* obj = fmSingleSelected(doc);
    double r = 0.0;
    if (!obj || !CanEditObject(obj, &r))
        return false;
    const geBox2 b = obj->GetContour()->BoundingBox2D();
    if (b.IsInvalid())
        return false;
    if (box)
        *box = b;
    if (signedRadius)
        *signedRadius = r;
    return true;
}

bool RectangleEllipseModel::IsAnchorMoved(const geBox2& box) const
{
    const gePoint2 a = fmRectangleAnchorPoint(box, anchor);
    if (a.IsInvalid())
        return false;
    const double e = fmEditTolerance();
    return MovedFrom(a.x, anchorX, e) || MovedFrom(a.y, anchorY, e);
}

vcCadContour* RectangleEllipseModel::Build(double w, double h) const
{
    // The anchor point stays fixed while the size varies: with anchor 3 the lower-left corner
    // holds, with anchor 4 the shape grows evenly about its centre.
    const gePoint2 corner = fmRectangleCornerFromAnchor(anchor, anchorX, anchorY, w, h);
    if (rectangleMode)
        return CreateRectangleObject(w, h, corner, GetCornerRadius());
    return CreateEllipseObject(w, h, corner);
}

fmApplyResult RectangleEllipseModel::Apply(const fmShapeHost& host)
{
    if (!host.doc || !CanApply())
        return kApplyNothing;
    if (GetEditableSelection(host.doc, nullptr, nullptr))
        return Edit(host);
    vcCadContour* shape = Build(width, height);
    if (!shape || !fmAddNewShape(host, shape, rectangleMode ? kUndoCreateRectangle : kUndoCreateEllipse, false))
        return kApplyNothing;
    // Reached only by a successful creation; an edit returns earlier and leaves the stored values
    // alone.
    WriteRegistry();
    return kApplyCreated;
}

fmApplyResult RectangleEllipseModel::Edit(const fmShapeHost& host)
{
    // Taken before the selection is cleared, because fmSingleSelected finds the object through the
    // selection.
    vcCadObject* old = fmSingleSelected(host.doc);
    double oldRadius = 0.0;
    if (!old || !CanEditObject(old, &oldRadius))
        return kApplyNothing;
    const geBox2 box = old->GetContour()->BoundingBox2D();
    host.doc->GetSelection()->Clear();
    const double e = fmEditTolerance();
    const bool widthChanged = std::fabs(width - box.XLength()) > e;
    const bool heightChanged = std::fabs(height - box.YLength()) > e;
    // The typed width counts only when it differs by more than e; otherwise the old box's exact
    // width is kept, as long as something else changed. A box 100.0004 wide with 100 typed stays
    // 100.0004 in a millimetre job.
    double w = 0.0;
    if (widthChanged)
        w = width;
    else if (heightChanged || IsAnchorMoved(box) || std::fabs(GetCornerRadius() - oldRadius) > e)
        w = box.XLength();
    else
        return kApplyUnchanged;
    const double h = heightChanged ? height : box.YLength();
    vcCadContour* shape = Build(w, h);
    // The old object stays in the drawing when either step fails, as fmReplaceShape makes its
    // checks before it removes anything.
    if (!shape || !fmReplaceShape(host, old, shape))
        return kApplyNothing;
    return kApplyEdited;
}

// --- circle --------------------------------------------------------------------------------------------------

int& CircleModel::UseDiameter()
{
    // One static shared by all circle models, which each constructor reloads from the profile. It
    // does not change the meaning of the radius field, which Apply takes as a radius either way.
    static int useDiameter = 0;
    return useDiameter;
}

CircleModel::CircleModel()
{
    const QString s = QStringLiteral("uiCircleForm");
    UseDiameter() = utGetProfileInt(s, QStringLiteral("UseDiameter"), UseDiameter());
    centreX = utGetProfileDouble(s, kCentreX, centreX);
    centreY = utGetProfileDouble(s, kCentreY, centreY);
    radius = utGetProfileDouble(s, kRadius, radius);
}

void CircleModel::WriteRegistry() const
{
    const QString s = QStringLiteral("uiCircleForm");
    utWriteProfileInt(s, QStringLiteral("UseDiameter"), UseDiameter());
    utWriteProfileDouble(s, kCentreX, centreX);
    utWriteProfileDouble(s, kCentreY, centreY);
    utWriteProfileDouble(s, kRadius, radius);
}

void CircleModel::SetFromBox(const geBox2& box)
{
    if (box.IsInvalid())
        return;
    // The box's corners are taken to lie on the circle, so half the diagonal is the radius: a box
    // of 6 by 8 gives 5. A circle's bounding box would come out too large by the root of 2, so
    // callers need the inner square that GetSelectedCircleBox supplies.
    radius = std::hypot(box.XLength(), box.YLength()) / 2.0;
    const gePoint2 c = box.Centre();
    if (!c.IsInvalid()) {
        centreX = c.x;
        centreY = c.y;
    }
}

void CircleModel::SetCentre(const gePoint2& p)
{
    if (p.IsInvalid())
        return;
    centreX = p.x;
    centreY = p.y;
}

bool CircleModel::GetSelectedCircleBox(vcCadDocument* doc, geBox2* box) const
{
    vcCadObject* obj = fmSingleSelected(doc);
    if (!obj || !IsCircleObject(obj))
        return false;
    const geBox2 b = obj->GetContour()->BoundingBox2D();
    if (b.IsInvalid())
        return false;
    if (box) {
        const gePoint2 c = b.Centre();
        // Half the side of the inscribed square is the radius times cos 45 degrees. A radius of 10
        // gives 7.071, and the half diagonal of that square is 10 again in SetFromBox and Apply.
        const double d = b.XLength() / 2.0 * 0.7071067811865476;
        *box = geBox2(gePoint2(c.x - d, c.y - d), gePoint2(c.x + d, c.y + d));
    }
    return true;
}

fmApplyResult CircleModel::Apply(const fmShapeHost& host, bool selectNew)
{
    if (!(radius > 0.0) || !host.doc)
        return kApplyNothing;
    geBox2 box;
    if (GetSelectedCircleBox(host.doc, &box)) {
        vcCadObject* old = fmSingleSelected(host.doc);
        host.doc->GetSelection()->Clear();
        const double e = fmEditTolerance();
        const double oldRadius = std::hypot(box.XLength(), box.YLength()) / 2.0;
        const gePoint2 oldCentre = box.Centre();
        const bool radiusChanged = std::fabs(radius - oldRadius) > e;
        const bool moved = MovedFrom(oldCentre.x, centreX, e) || MovedFrom(oldCentre.y, centreY, e);
        if (!radiusChanged && !moved)
            return kApplyUnchanged;
        const double r = radiusChanged ? radius : oldRadius;
        // A move takes both typed coordinates, even when only one of them differs.
        const gePoint2 c = moved ? gePoint2(centreX, centreY) : oldCentre;
        vcCadContour* shape = CreateCircleObject(2.0 * r, c);
        if (!shape || !fmReplaceShape(host, old, shape))
            return kApplyNothing;
        return kApplyEdited;
    }
    vcCadContour* shape = CreateCircleObject(2.0 * radius, gePoint2(centreX, centreY));
    if (!shape || !fmAddNewShape(host, shape, kUndoCreateCircle, selectNew))
        return kApplyNothing;
    WriteRegistry();
    return kApplyCreated;
}

// --- polygon -------------------------------------------------------------------------------------------------

void fmCentredShapeModel::SetCentreAndRadius(double x, double y, double r)
{
    // All three values are taken together or not at all; the negated test also refuses a NaN
    // radius.
    if (gePoint2(x, y).IsInvalid() || !(r > 0.0))
        return;
    centreX = x;
    centreY = y;
    radius = r;
}

void fmCentredShapeModel::ReadCentreAndRadius(const QString& s)
{
    centreX = utGetProfileDouble(s, kCentreX, centreX);
    centreY = utGetProfileDouble(s, kCentreY, centreY);
    radius = utGetProfileDouble(s, kRadius, radius);
}

void fmCentredShapeModel::WriteCentreAndRadius(const QString& s) const
{
    utWriteProfileDouble(s, kCentreX, centreX);
    utWriteProfileDouble(s, kCentreY, centreY);
    utWriteProfileDouble(s, kRadius, radius);
}

PolygonModel::PolygonModel()
{
    const QString s = QStringLiteral("uiPolygonForm");
    ReadCentreAndRadius(s);
    sides = utGetProfileInt(s, QStringLiteral("NumSides"), sides);
}

void PolygonModel::WriteRegistry() const
{
    const QString s = QStringLiteral("uiPolygonForm");
    WriteCentreAndRadius(s);
    utWriteProfileInt(s, QStringLiteral("NumSides"), sides);
}

bool PolygonModel::CreatePolygonAt(const fmShapeHost& host, const gePoint2& p, bool select) const
{
    return CreatePolygonObject(host, p, radius, sides, true, select) != nullptr;
}

bool PolygonModel::LoadSelected(vcCadDocument* doc)
{
    auto* obj = fwDynamicCast<vcCadContour>(fmSingleSelected(doc));
    gePoint2 c;
    double r = 0.0;
    int n = 0;
    // The fields are set only once the shape is recognised, so a failed load keeps the typed
    // values.
    if (!obj || !PolygonForm::RecognisePolygon(obj->GetContourConst(), &c, &r, &n))
        return false;
    centreX = c.x;
    centreY = c.y;
    radius = r;
    sides = n;
    return true;
}

fmApplyResult PolygonModel::Apply(const fmShapeHost& host)
{
    // Clamping comes first so that the field, the profile and the new polygon get the same count.
    // Unlike the rectangle and circle, the values are stored even when nothing is applied
    // afterwards.
    sides = PolygonForm::ClampSides(sides);
    WriteRegistry();
    if (!host.doc)
        return kApplyNothing;
    auto* old = fwDynamicCast<vcCadContour>(fmSingleSelected(host.doc));
    gePoint2 oldCentre;
    double oldRadius = 0.0;
    int oldSides = 0;
    if (!old || !PolygonForm::RecognisePolygon(old->GetContourConst(), &oldCentre, &oldRadius, &oldSides))
        return CreatePolygonAt(host, gePoint2(centreX, centreY), false) ? kApplyCreated : kApplyNothing;
    // Checked before the selection is cleared; the creation path above leaves the radius check to
    // CreatePolygonObject.
    if (!(radius > 0.0) || sides < 3)
        return kApplyNothing;
    const double e = fmEditTolerance();
    const gePoint2 typed(centreX, centreY);
    const bool radiusChanged = std::fabs(radius - oldRadius) > e;
    const bool kept = oldCentre.IsCoincident(typed, e);
    if (!radiusChanged && kept && sides == oldSides)
        return kApplyUnchanged;
    host.doc->GetSelection()->Clear();
    // Built with add off, because fmReplaceShape puts it on the layer and records the undo; adding
    // it here would place and record it twice.
    vcCadContour* shape = CreatePolygonObject(host, kept ? oldCentre : typed, radiusChanged ? radius : oldRadius,
                                              sides, false, false);
    if (!shape || !fmReplaceShape(host, old, shape))
        return kApplyNothing;
    return kApplyEdited;
}

// --- star ----------------------------------------------------------------------------------------------------

StarModel::StarModel()
{
    const QString s = QStringLiteral("uiStarForm");
    ReadCentreAndRadius(s);
    points = utGetProfileInt(s, QStringLiteral("NumPoints"), points);
    percent = utGetProfileInt(s, QStringLiteral("InnerRadiusPercent"), percent);
}

void StarModel::WriteRegistry() const
{
    const QString s = QStringLiteral("uiStarForm");
    WriteCentreAndRadius(s);
    utWriteProfileInt(s, QStringLiteral("NumPoints"), points);
    utWriteProfileInt(s, QStringLiteral("InnerRadiusPercent"), percent);
}

bool StarModel::CreateStarAt(const fmShapeHost& host, const gePoint2& p, bool select) const
{
    return CreateStarObject(host, p, radius, InnerRadius(), points, true, select) != nullptr;
}

bool StarModel::LoadSelected(vcCadDocument* doc)
{
    auto* obj = fwDynamicCast<vcCadContour>(fmSingleSelected(doc));
    gePoint2 c;
    double outer = 0.0;
    double inner = 0.0;
    int n = 0;
    if (!obj || !StarForm::RecogniseStar(obj->GetContourConst(), &c, &outer, &inner, &n))
        return false;
    centreX = c.x;
    centreY = c.y;
    radius = outer;
    points = n;
    percent = StarForm::PercentFromRadii(outer, inner);
    return true;
}

fmApplyResult StarModel::Apply(const fmShapeHost& host)
{
    points = PolygonForm::ClampSides(points);
    percent = StarForm::ClampPercent(percent);
    WriteRegistry();
    if (!host.doc)
        return kApplyNothing;
    auto* old = fwDynamicCast<vcCadContour>(fmSingleSelected(host.doc));
    gePoint2 oldCentre;
    double oldOuter = 0.0;
    double oldInner = 0.0;
    int oldPoints = 0;
    if (!old || !StarForm::RecogniseStar(old->GetContourConst(), &oldCentre, &oldOuter, &oldInner, &oldPoints))
        return CreateStarAt(host, gePoint2(centreX, centreY), false) ? kApplyCreated : kApplyNothing;
    // CreateStarObject needs an inner radius above 0 and below the outer one, so the percentage
    // must stay between 1 and 99.
    if (!(radius > 0.0) || points < 3 || percent < 1 || percent > 99)
        return kApplyNothing;
    const double e = fmEditTolerance();
    const gePoint2 typed(centreX, centreY);
    // The two radii are judged as a pair: when either differs, both typed values are used, and
    // otherwise both old ones are kept exactly, which preserves their proportion.
    const bool sizeChanged = std::fabs(radius - oldOuter) > e || std::fabs(InnerRadius() - oldInner) > e;
    const bool kept = oldCentre.IsCoincident(typed, e);
    if (!sizeChanged && kept && points == oldPoints)
        return kApplyUnchanged;
    host.doc->GetSelection()->Clear();
    vcCadContour* shape = CreateStarObject(host, kept ? oldCentre : typed, sizeChanged ? radius : oldOuter,
                                           sizeChanged ? InnerRadius() : oldInner, points, false, false);
    if (!shape || !fmReplaceShape(host, old, shape))
        return kApplyNothing;
    return kApplyEdited;
}
