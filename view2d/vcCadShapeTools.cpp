/*
 * Runs the mouse gestures that draw rectangles, ellipses, circles, polygons and stars, and creates
 * view tools by name. A press snaps the point, captures the mouse and starts the rubber band;
 * moves stretch the band and pass its box to the shown form; the release compares the box with the
 * pick distance and either builds a shape or handles a click. The band's box is the shared state,
 * still read by CreateShape after the band is finished. The centred tools reuse the ellipse tool's
 * flow and replace how a shape is built, reported to the form, placed by a click and named for
 * undo.
 */
#include "view2d/vcCadShapeTools.h"
#include "view2d/vcNestTool.h"

#include "drawing/umVectorCreateState.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadPolyline.h"
#include "drawing/vcSelectionList.h"
#include "forms/PolygonForm.h"
#include "forms/fmShapeBuilders.h"
#include "forms/fmShapeForms.h"
#include "geometry/geFunctions.h"
#include "geometry/geVector2.h"
#include "view2d/vcCadPolylineTool.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcDrawingForm.h"
#include "view2d/vcFilletTool.h"
#include "view2d/vcMeasureTool.h"
#include "view2d/vcPanTool.h"
#include "view2d/vcSnap.h"
#include "view2d/vcToolpathTabTool.h"
#include "view2d/vcTrimTool.h"
#include "view2d/vcViewDocument.h"
#include "view2d/vcZoomTool.h"

#include <cmath>
#include <memory>

namespace {

constexpr COLORREF kShapeColour = RGB(120, 120, 20);

// For a box centred on the press, half the diagonal is the distance from press to pointer: 3
// across and 4 up gives a 6 by 8 box, diagonal 10, radius 5.
double Diagonal(const geBox2& box)
{
    return std::hypot(box.XLength(), box.YLength());
}

void TellFormControls()
{
    if (vcDrawingForm* form = vcDrawingForm::Shown())
        form->WriteControls();
}

} // namespace

// --- vcDrawTool ----------------------------------------------------------------------------------------------

vcDrawTool::vcDrawTool(const QString& name, vcViewDocument* doc, int cursorId)
    : vcCadTool(name, doc), m_band(true, kShapeColour), m_cursorId(cursorId)
{
    SetSnapping(true);
}

// Dividing the pixel radius by the scale keeps the tolerance constant on screen at any zoom:
// radius 5 at scale 2 is 2.5 world units. Without a view it is 0, so a box of any positive size
// counts as a drag.
double vcDrawTool::PickDistance(const vcCadViewFrame* view)
{
    return view ? view->GetPickRadius() / view->GetScale() : 0.0;
}

fmShapeHost vcDrawTool::Host(vcCadViewFrame* view) const
{
    vcViewDocument* doc = GetDocument();
    fmShapeHost host;
    host.doc = doc;
    // The lambda keeps plain pointers to the document and the view, so the host must not outlive
    // them. The state is handed to the view, else to the document; with neither it is deleted
    // here, as nobody else would own it.
    host.addUndo = [doc, view](umUndoRedoState* s) {
        if (view)
            return view->AddUndoState(s);
        if (doc)
            return doc->AddUndoState(s);
        delete s;
        return false;
    };
    return host;
}

gePoint2 vcDrawTool::Snap(vcCadViewFrame* view, const gePoint2& p)
{
    gePoint2 snapped = p;
    int cursor = 0;
    // No reference point is passed, so SnapPoint rounds no lengths here. When it fails, as it does
    // while Shift is held, the point is returned as given and the tool's own cursor comes back.
    const bool did = IsSnapping() && SnapPoint(view, p, snapped, &cursor, nullptr);
    if (view && view->GetHost())
        view->GetHost()->SetCursor(did ? vcSnapManager::CursorOf(cursor) : m_cursorId);
    return did ? snapped : p;
}

void vcDrawTool::DrawFeedback(vcCadViewFrame* view, bool prePass)
{
    HideCursorText(nullptr); // the paint covers the saved background
    // The band's frame is drawn again after the objects; tools that keep no frame draw none.
    if (!prePass && IsCaptured() && m_drawBandFrame)
        m_band.Draw(view);
}

// The capture is what FinishDrag later checks to accept the release. m_lastPoint is set here as
// well, so a click without any move still has a valid point to place a shape at.
void vcDrawTool::OnLButtonDown(vcCadViewFrame* view, unsigned, QPoint pixel, gePoint2 world)
{
    CaptureMouse(view);
    const gePoint2 p = Snap(view, world);
    m_pressPixel = pixel;
    m_pressPoint = p;
    m_lastPoint = p;
    m_band.Start(pixel, p);
    m_fixedPoint = p;
}

void vcDrawTool::OnMouseMove(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    // The base reports the raw position; the snapped one replaces it below when there is a
    // document.
    vcCadTool::OnMouseMove(view, flags, pixel, world);
    if (!GetDocument())
        return;
    const gePoint2 p = Snap(view, world);
    ShowStatusPosition(p);
    // Shift centres the box on the press, but it also turns snapping off in SnapPoint, so such a
    // drag follows the raw pointer.
    const bool centre = m_alwaysFromCentre || (flags & kMkShift);
    const bool square = m_alwaysSquare || (flags & kMkControl);
    if (IsCaptured() && (flags & kMkLButton))
        m_band.Update(view, pixel, p, centre, square, m_drawBandFrame);
    m_lastPoint = p;
}

bool vcDrawTool::FinishDrag(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    if (!IsCaptured())
        return false;
    // OnLButtonDown stored the press in m_fixedPoint, so a normal release takes the press point
    // and the hit test below looks where the button went down. Snapping the release point is the
    // fallback for an invalid fixed point.
    const gePoint2 release = !m_fixedPoint.IsInvalid() ? m_fixedPoint : Snap(view, world);
    m_band.Finish(view, m_drawBandFrame);
    ReleaseMouse(view);
    vcViewDocument* doc = GetDocument();
    const double pick = PickDistance(view);
    geBox2 box;
    // The longer side decides: at a pick distance of 2.5 a 2 by 1 box is a click and a 3 by 0 box
    // is a drag. Without a document there is nothing to hit or select, so a valid box goes
    // straight to CreateShape.
    if (m_band.GetBox(box) && (box.MaxLength() > pick || !doc)) {
        m_fixedPoint.SetInvalid();
        CreateShape(view, flags, pixel, release);
        return true;
    }
    // A click: a shape of the kind under it is selected for the form.
    vcCadObject* hit = nullptr;
    vcCadLayerManager* layers = doc ? doc->GetLayerManager() : nullptr;
    vCursorHitQuery query(view, release, pick, vCursorHitQuery::kTestNodes | vCursorHitQuery::kTestSpans);
    if (layers && layers->HitTest(&query) && query.result)
        hit = query.result->m_object;
    vcSelectionList* sel = doc ? doc->GetSelection() : nullptr;
    // A hit can only come from the document's layers, so doc is not null in this branch. An object
    // the form does not take is treated like an empty spot by the branches below.
    if (hit && GetShapeFromForm(hit)) {
        if (sel && !sel->IsEmpty())
            doc->ClearSelection();
        if (sel)
            sel->Add(hit, true, false);
        doc->RedrawViews(true);
        if (view)
            view->Invalidate();
    } else if (m_createOnClick) {
        CreateShape(view, flags, pixel, release);
    } else if (sel && !sel->IsEmpty()) {
        doc->ClearSelection();
        if (view)
            view->Invalidate();
    }
    m_fixedPoint.SetInvalid();
    return true;
}

void vcDrawTool::OnLButtonUp(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    FinishDrag(view, flags, pixel, world);
}

void vcDrawTool::OnRButtonUp(vcCadViewFrame* view, unsigned, QPoint, gePoint2)
{
    CancelTool(view);
}

void vcDrawTool::OnKeyDown(vcCadViewFrame* view, unsigned key, unsigned, unsigned, QPoint, gePoint2)
{
    if (key == kVkEscape)
        CancelTool(view);
}

void vcDrawTool::CancelTool(vcCadViewFrame*)
{
    vcCloseDrawingForm(GetDocument());
}

void vcDrawTool::CreateShape(vcCadViewFrame*, unsigned, QPoint, gePoint2) {}

bool vcDrawTool::GetShapeFromForm(vcCadObject*)
{
    return false;
}

// Takes ownership of the shape, which may be null when BuildFromBox refused the box or found no
// form. Until AddObject succeeds the unique_ptr deletes it on the early return.
void vcDrawTool::AddCreatedShape(vcCadViewFrame* view, vcCadContour* shape, int undoText)
{
    std::unique_ptr<vcCadContour> owned(shape);
    vcViewDocument* doc = GetDocument();
    vcCadLayer* layer = fmVisibleActiveLayer(doc);
    if (!owned || !layer || !layer->AddObject(owned.get(), true))
        return;
    // The layer has accepted the object, so the local owner must let go; otherwise the shape would
    // be destroyed on return while the layer still refers to it.
    vcCadContour* added = owned.release();
    Host(view).addUndo(new umVectorCreateState(undoText, added));
    if (view)
        view->Invalidate();
    if (doc) {
        doc->ClearSelection();
        if (vcSelectionList* sel = doc->GetSelection())
            sel->Add(added, true, false);
    }
}

// --- rectangle -----------------------------------------------------------------------------------------------

vcDrawRectangleTool::vcDrawRectangleTool(vcViewDocument* doc) : vcDrawTool(QStringLiteral("vcDrawRectangleTool"), doc, 319)
{
}

// Rectangle and ellipse share one model, told apart by rectangleMode. Returning null in the other
// mode keeps this tool from writing its box into the ellipse's settings.
RectangleEllipseModel* vcDrawRectangleTool::GetForm()
{
    vcDrawingForm* form = vcDrawingForm::Shown();
    RectangleEllipseModel* m = form ? form->GetRectangleEllipse() : nullptr;
    return m && m->rectangleMode ? m : nullptr;
}

void vcDrawRectangleTool::OnMouseMove(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    // The tip goes before the band is redrawn, since restoring its saved pixels afterwards would
    // overwrite newer band drawing beneath it.
    HideCursorText(view);
    geBox2 old;
    m_band.GetBox(old);
    vcDrawTool::OnMouseMove(view, flags, pixel, world);
    if (IsCaptured() || m_lastPoint.IsInvalid()) {
        geBox2 box;
        RectangleEllipseModel* form = GetForm();
        // An unchanged box is not sent again, which avoids rewriting the controls. The form's own
        // corner radius is handed back so that a drag does not alter it.
        if (m_band.GetBox(box) && box != old && form) {
            form->SetRectangle(box, form->GetCornerRadius());
            TellFormControls();
        }
        return;
    }
    ShowCursorText(view, pixel, m_lastPoint);
}

void vcDrawRectangleTool::CreateShape(vcCadViewFrame* view, unsigned, QPoint, gePoint2)
{
    // Called for its effect on the layer; the result is not needed, because AddCreatedShape
    // fetches the layer itself.
    fmVisibleActiveLayer(GetDocument());
    geBox2 box;
    if (!m_band.GetBox(box))
        return;
    // The form is optional here: without it the rectangle is still built, with a corner radius of
    // 0.
    const RectangleEllipseModel* form = GetForm();
    AddCreatedShape(view,
                    CreateRectangleObject(box.XLength(), box.YLength(), box.BLC(), form ? form->GetCornerRadius() : 0.0),
                    kUndoCreateRectangle);
}

bool vcDrawRectangleTool::GetShapeFromForm(vcCadObject* obj)
{
    const RectangleEllipseModel* form = GetForm();
    double r = 0.0;
    return obj && form && form->CanEditObject(obj, &r);
}

// --- ellipse and the tools centred on the press ----------------------------------------------------------------

vcDrawEllipseTool::vcDrawEllipseTool(vcViewDocument* doc) : vcDrawEllipseTool(QStringLiteral("vcDrawEllipseTool"), doc, 320)
{
}

vcDrawEllipseTool::vcDrawEllipseTool(const QString& name, vcViewDocument* doc, int cursorId)
    : vcDrawTool(name, doc, cursorId)
{
    // The band still tracks the box, but its frame stays hidden because DrawPreview shows the
    // shape itself.
    m_drawBandFrame = false;
    m_alwaysFromCentre = true;
}

RectangleEllipseModel* vcDrawEllipseTool::GetForm()
{
    vcDrawingForm* form = vcDrawingForm::Shown();
    RectangleEllipseModel* m = form ? form->GetRectangleEllipse() : nullptr;
    return m && !m->rectangleMode ? m : nullptr;
}

// Unlike the rectangle, an ellipse needs its form. The preview also refuses a box with either side
// zero, such as 6 by 0.
vcCadContour* vcDrawEllipseTool::BuildFromBox(const geBox2& box, bool preview) const
{
    if (!GetForm() || box.IsInvalid() || (preview && (box.XLength() == 0.0 || box.YLength() == 0.0)))
        return nullptr;
    return CreateEllipseObject(box.XLength(), box.YLength(), box.BLC());
}

int vcDrawEllipseTool::UndoText() const
{
    return kUndoCreateEllipse;
}

// XOR erases a preview only when the very same shape is drawn again, so neither the box nor a form
// value that BuildFromBox reads may change between the two calls.
void vcDrawEllipseTool::DrawPreview(vcCadViewFrame* view, const geBox2& box) const
{
    if (!view || box.IsInvalid())
        return;
    std::unique_ptr<vcCadContour> shape(BuildFromBox(box, true));
    if (shape)
        shape->DrawDragImage(view, IdentityMatrix2D(), kShapeColour);
}

void vcDrawEllipseTool::TellForm(const geBox2& box)
{
    if (RectangleEllipseModel* form = GetForm()) {
        form->SetRectangle(box, 0.0);
        TellFormControls();
    }
}

void vcDrawEllipseTool::OnMouseMove(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    if (!GetDocument())
        return;
    HideCursorText(view);
    // Hovering bypasses the base handler, so m_lastPoint is not updated until the next press.
    if (!IsCaptured()) {
        const gePoint2 p = Snap(view, world);
        ShowStatusPosition(p);
        ShowCursorText(view, pixel, p);
        return;
    }
    // Kept in a member because TellForm receives no view to work it out from.
    m_movePick = PickDistance(view);
    geBox2 old;
    // The old preview must be erased with the old box before the base handler moves the band;
    // afterwards that box is lost and the old outline would stay on screen.
    const bool hadOld = m_band.GetBox(old);
    if (hadOld)
        DrawPreview(view, old);
    vcDrawTool::OnMouseMove(view, flags, pixel, world);
    geBox2 box;
    if (!m_band.GetBox(box))
        return;
    DrawPreview(view, box);
    if (!hadOld || box != old)
        TellForm(box);
}

void vcDrawEllipseTool::OnLButtonUp(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    if (!IsCaptured())
        return;
    geBox2 box;
    const bool hasBox = m_band.GetBox(box);
    const gePoint2 last = m_lastPoint;
    if (hasBox)
        DrawPreview(view, box); // the live preview goes before the shape or the click
    FinishDrag(view, flags, pixel, world);
    // This is FinishDrag's threshold turned round: a larger box has already gone to CreateShape,
    // while a smaller one, or none, places the form's shape at the last snapped point. The
    // document check also serves the PlaceAt overrides that use the document unchecked.
    if ((!hasBox || box.MaxLength() <= PickDistance(view)) && GetDocument() && !last.IsInvalid())
        PlaceAt(view, last);
}

void vcDrawEllipseTool::PlaceAt(vcCadViewFrame* view, const gePoint2& p)
{
    RectangleEllipseModel* form = GetForm();
    if (!form)
        return;
    // The anchor is written to the controls before they are read back, since reading first would
    // bring the old position into the model. The read then picks up the other entered values for
    // Apply.
    form->SetAnchor(p);
    TellFormControls();
    if (vcDrawingForm* shown = vcDrawingForm::Shown())
        shown->ReadControls();
    form->Apply(Host(view));
    TellFormControls();
    if (view)
        view->Invalidate();
}

void vcDrawEllipseTool::CreateShape(vcCadViewFrame* view, unsigned, QPoint, gePoint2)
{
    fmVisibleActiveLayer(GetDocument());
    geBox2 box;
    if (!m_band.GetBox(box))
        return;
    // Both calls are virtual, so circles, polygons and stars are created through here too. A null
    // from BuildFromBox ends quietly in AddCreatedShape.
    AddCreatedShape(view, BuildFromBox(box, false), UndoText());
}

bool vcDrawEllipseTool::GetShapeFromForm(vcCadObject* obj)
{
    const RectangleEllipseModel* form = GetForm();
    double r = 0.0;
    return obj && form && form->CanEditObject(obj, &r);
}

// --- circle --------------------------------------------------------------------------------------------------

vcDrawCircleTool::vcDrawCircleTool(vcViewDocument* doc) : vcDrawEllipseTool(QStringLiteral("vcDrawCircleTool"), doc, 321)
{
}

// Static, so it hides the ellipse version instead of overriding it. Inherited code calling GetForm
// would still get the rectangle and ellipse model, which is why each method that needs the form is
// overridden in this class.
CircleModel* vcDrawCircleTool::GetForm()
{
    vcDrawingForm* form = vcDrawingForm::Shown();
    return form ? form->GetCircle() : nullptr;
}

vcCadContour* vcDrawCircleTool::BuildFromBox(const geBox2& box, bool preview) const
{
    // The preview is refused only when both sides are zero, because a level drag of 6 by 0 still
    // has a diagonal of 6. The circle takes the full diagonal; polygon and star take half of it as
    // their radius.
    if (box.IsInvalid() || (preview && box.XLength() == 0.0 && box.YLength() == 0.0))
        return nullptr;
    return CreateCircleObject(Diagonal(box), box.Centre());
}

int vcDrawCircleTool::UndoText() const
{
    return kUndoCreateCircle;
}

void vcDrawCircleTool::TellForm(const geBox2& box)
{
    CircleModel* form = GetForm();
    // At a pick distance of 2.5 the box must be more than 5 wide and more than 5 high before the
    // form follows it. A level or upright drag therefore leaves the form's values alone, though
    // the preview still shows the circle.
    if (form && box.XLength() > 2.0 * m_movePick && box.YLength() > 2.0 * m_movePick) {
        form->SetFromBox(box);
        TellFormControls();
    }
}

void vcDrawCircleTool::PlaceAt(vcCadViewFrame* view, const gePoint2& p)
{
    CircleModel* form = GetForm();
    if (!form)
        return;
    // Needs a document; OnLButtonUp checks for one before it calls PlaceAt.
    GetDocument()->ClearSelection();
    form->SetCentre(p);
    TellFormControls();
    form->Apply(Host(view), true);
    TellFormControls();
    if (view)
        view->Invalidate();
}

bool vcDrawCircleTool::GetShapeFromForm(vcCadObject* obj)
{
    return obj && GetForm() && IsCircleObject(obj);
}

// --- polygon -------------------------------------------------------------------------------------------------

vcDrawPolygonTool::vcDrawPolygonTool(vcViewDocument* doc) : vcDrawEllipseTool(QStringLiteral("vcDrawPolygonTool"), doc, 477)
{
}

PolygonModel* vcDrawPolygonTool::GetForm()
{
    vcDrawingForm* form = vcDrawingForm::Shown();
    return form ? form->GetPolygon() : nullptr;
}

vcCadContour* vcDrawPolygonTool::BuildFromBox(const geBox2& box, bool preview) const
{
    const PolygonModel* form = GetForm();
    if (!form || box.IsInvalid() || (preview && box.XLength() == 0.0 && box.YLength() == 0.0))
        return nullptr;
    // The host gets no undo recorder: a preview must leave no undo state, and a finished polygon
    // gets its state in AddCreatedShape.
    fmShapeHost host;
    host.doc = GetDocument();
    return CreatePolygonObject(host, box.Centre(), Diagonal(box) / 2.0, form->sides, false, false);
}

void vcDrawPolygonTool::CreateShape(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    // Reading the controls first lets BuildFromBox use the side count as entered now. OnLButtonUp
    // has erased the preview by this time; with a changed count the erasing shape would no longer
    // match the drawn one.
    if (vcDrawingForm* shown = vcDrawingForm::Shown(); shown && GetForm())
        shown->ReadControls();
    vcDrawEllipseTool::CreateShape(view, flags, pixel, world);
}

int vcDrawPolygonTool::UndoText() const
{
    return kUndoCreatePolygon;
}

void vcDrawPolygonTool::TellForm(const geBox2& box)
{
    if (PolygonModel* form = GetForm()) {
        const gePoint2 c = box.Centre();
        form->SetCentreAndRadius(c.x, c.y, Diagonal(box) / 2.0);
        TellFormControls();
    }
}

void vcDrawPolygonTool::PlaceAt(vcCadViewFrame* view, const gePoint2& p)
{
    const PolygonModel* form = GetForm();
    if (!form)
        return;
    GetDocument()->ClearSelection();
    // This path bypasses AddCreatedShape, so the full host with its undo recorder is passed.
    form->CreatePolygonAt(Host(view), p, true);
    if (view)
        view->Invalidate();
}

bool vcDrawPolygonTool::GetShapeFromForm(vcCadObject* obj)
{
    // An object that is not a contour reaches IsPolygonObject as null through the cast.
    return GetForm() && IsPolygonObject(dynamic_cast<vcCadContour*>(obj));
}

// --- star ----------------------------------------------------------------------------------------------------

vcDrawStarTool::vcDrawStarTool(vcViewDocument* doc) : vcDrawEllipseTool(QStringLiteral("vcDrawStarTool"), doc, 478)
{
}

StarModel* vcDrawStarTool::GetForm()
{
    vcDrawingForm* form = vcDrawingForm::Shown();
    return form ? form->GetStar() : nullptr;
}

vcCadContour* vcDrawStarTool::BuildFromBox(const geBox2& box, bool preview) const
{
    const StarModel* form = GetForm();
    if (!form || box.IsInvalid() || (preview && box.XLength() == 0.0 && box.YLength() == 0.0))
        return nullptr;
    fmShapeHost host;
    host.doc = GetDocument();
    const double outer = Diagonal(box) / 2.0;
    // The second radius is a percentage of the outer one: outer 10 at 40 percent gives 4.
    return CreateStarObject(host, box.Centre(), outer, outer * form->percent * 0.01, form->points, false, false);
}

void vcDrawStarTool::CreateShape(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    // As with the polygon, the point count and percentage are refreshed from the controls before
    // the final build.
    if (vcDrawingForm* shown = vcDrawingForm::Shown(); shown && GetForm())
        shown->ReadControls();
    vcDrawEllipseTool::CreateShape(view, flags, pixel, world);
}

int vcDrawStarTool::UndoText() const
{
    return kUndoCreateStar;
}

void vcDrawStarTool::TellForm(const geBox2& box)
{
    if (StarModel* form = GetForm()) {
        const gePoint2 c = box.Centre();
        form->SetCentreAndRadius(c.x, c.y, Diagonal(box) / 2.0);
        TellFormControls();
    }
}

void vcDrawStarTool::PlaceAt(vcCadViewFrame* view, const gePoint2& p)
{
    const StarModel* form = GetForm();
    if (!form)
        return;
    GetDocument()->ClearSelection();
    form->CreateStarAt(Host(view), p, true);
    if (view)
        view->Invalidate();
}

bool vcDrawStarTool::GetShapeFromForm(vcCadObject* obj)
{
    return GetForm() && IsStarObject(dynamic_cast<vcCadContour*>(obj));
}

// --- factory -------------------------------------------------------------------------------------------------

vcCadTool* vcCreateDrawingTool(const QString& name, vcViewDocument* doc)
{
    // Ignores case, as vcCadTool::IsNamed does, so a name that finds a tool in the manager also
    // creates it here. The caller owns the returned tool.
    const auto is = [&name](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    if (is("vcDrawRectangleTool"))
        return new vcDrawRectangleTool(doc);
    if (is("vcDrawEllipseTool"))
        return new vcDrawEllipseTool(doc);
    if (is("vcDrawCircleTool"))
        return new vcDrawCircleTool(doc);
    if (is("vcDrawPolygonTool"))
        return new vcDrawPolygonTool(doc);
    if (is("vcDrawStarTool"))
        return new vcDrawStarTool(doc);
    if (is("vcZoomTool"))
        return new vcZoomTool(doc);
    if (is("vcToolpathTabTool"))
        return new vcToolpathTabTool(doc);
    // Plain and smooth polylines are one class set apart by its arguments; each gets its own name
    // so that FindTool can tell them apart.
    if (is("vcDrawPolylineTool"))
        return new vcDrawPolylineTool(QStringLiteral("vcDrawPolylineTool"), doc, 257, 327, 0);
    if (is("vcDrawSmoothPolylineTool"))
        return new vcDrawPolylineTool(QStringLiteral("vcDrawSmoothPolylineTool"), doc, 256, 328, 1);
    if (is("vcPanTool"))
        return new vcPanTool(doc);
    if (is("vcFilletTool"))
        return new vcFilletTool(doc);
    if (is("vcMeasureTool"))
        return new vcMeasureTool(doc);
    if (is("vcTrimTool"))
        return new vcTrimTool(doc);
    if (is("vcNestTool"))
        return new vcNestTool(doc);
    return nullptr;
}
