#pragma once
// The tools that drag a box in the 2D view: the rectangle, ellipse, circle, polygon and star tools, which build
// their shape through the builders of their forms, and the zoom tool. vcDrawTool runs the drag: it snaps the
// press, keeps the XOR rubber band up to date and on release hands the box to the subclass or treats the
// gesture as a click (selecting a clicked shape of the kind for its form). Escape and the right button close
// the form and go back to the selection tool.

#include "geometry/geBox2.h"
#include "view2d/vcCadTool.h"
#include "view2d/vcRubberBand.h"

class CircleModel;
class PolygonModel;
class RectangleEllipseModel;
class StarModel;
class vcCadContour;
class vcCadObject;
struct fmShapeHost;

class vcDrawTool : public vcCadTool
{
public:
    vcDrawTool(const QString& name, vcViewDocument* doc, int cursorId);

    void DrawFeedback(vcCadViewFrame* view, bool prePass) override;
    void OnLButtonDown(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnLButtonUp(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnRButtonUp(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnMouseMove(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnKeyDown(vcCadViewFrame* view, unsigned key, unsigned repeat, unsigned flags, QPoint pixel,
                   gePoint2 world) override;

    // Builds the object of the finished box; the base does nothing.
    virtual void CreateShape(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world);
    // Whether the shape's form takes the clicked object as a shape of its kind.
    virtual bool GetShapeFromForm(vcCadObject* obj);

    // Closes the drawing form when one is shown and makes the selection tool current.
    void CancelTool(vcCadViewFrame* view);
    const vcRubberBand& Band() const { return m_band; }
    int GetCursorId() const { return m_cursorId; }
    bool IsAlwaysFromCentre() const { return m_alwaysFromCentre; }

    // The view's pick tolerance in world units.
    static double PickDistance(const vcCadViewFrame* view);
    // The active layer made visible, the box's values, the undo recorder.
    fmShapeHost Host(vcCadViewFrame* view) const;

protected:
    // The base release; false without a capture.
    bool FinishDrag(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world);
    // The point snapped when snapping is on, with the snap's cursor or the tool's own.
    gePoint2 Snap(vcCadViewFrame* view, const gePoint2& p);
    // The new shape on the active layer (made visible) with its undo state, selected alone.
    void AddCreatedShape(vcCadViewFrame* view, vcCadContour* shape, int undoText);

    bool m_drawBandFrame = true;
    QPoint m_pressPixel;
    gePoint2 m_pressPoint;
    gePoint2 m_lastPoint;
    vcRubberBand m_band;
    bool m_alwaysFromCentre = false;
    bool m_alwaysSquare = false;
    bool m_createOnClick = false;
    int m_cursorId;
};

class vcDrawRectangleTool : public vcDrawTool
{
public:
    explicit vcDrawRectangleTool(vcViewDocument* doc);
    void OnMouseMove(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void CreateShape(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    bool GetShapeFromForm(vcCadObject* obj) override;
    static RectangleEllipseModel* GetForm();
};

// The ellipse tool and the base of the circle, polygon and star tools: centred on the press, with a live XOR
// preview of the shape while dragging and a click that places the form's shape.
class vcDrawEllipseTool : public vcDrawTool
{
public:
    explicit vcDrawEllipseTool(vcViewDocument* doc);
    void OnMouseMove(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnLButtonUp(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void CreateShape(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    bool GetShapeFromForm(vcCadObject* obj) override;
    static RectangleEllipseModel* GetForm();

protected:
    vcDrawEllipseTool(const QString& name, vcViewDocument* doc, int cursorId);
    // The tool's shape of the box (null when the box or the form does not allow one); owned by the caller.
    virtual vcCadContour* BuildFromBox(const geBox2& box, bool preview) const;
    virtual int UndoText() const;
    // The form told of the new box while dragging.
    virtual void TellForm(const geBox2& box);
    // The click: a shape of the form's size at the point.
    virtual void PlaceAt(vcCadViewFrame* view, const gePoint2& p);
    // Draws the preview of the box in XOR (a second call erases it).
    void DrawPreview(vcCadViewFrame* view, const geBox2& box) const;

    double m_movePick = 0.0; // the pick distance of the last move
};

class vcDrawCircleTool : public vcDrawEllipseTool
{
public:
    explicit vcDrawCircleTool(vcViewDocument* doc);
    bool GetShapeFromForm(vcCadObject* obj) override;
    static CircleModel* GetForm();

protected:
    vcCadContour* BuildFromBox(const geBox2& box, bool preview) const override;
    int UndoText() const override;
    void TellForm(const geBox2& box) override;
    void PlaceAt(vcCadViewFrame* view, const gePoint2& p) override;
};

class vcDrawPolygonTool : public vcDrawEllipseTool
{
public:
    explicit vcDrawPolygonTool(vcViewDocument* doc);
    bool GetShapeFromForm(vcCadObject* obj) override;
    static PolygonModel* GetForm();
    void CreateShape(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;

protected:
    vcCadContour* BuildFromBox(const geBox2& box, bool preview) const override;
    int UndoText() const override;
    void TellForm(const geBox2& box) override;
    void PlaceAt(vcCadViewFrame* view, const gePoint2& p) override;
};

class vcDrawStarTool : public vcDrawEllipseTool
{
public:
    explicit vcDrawStarTool(vcViewDocument* doc);
    bool GetShapeFromForm(vcCadObject* obj) override;
    static StarModel* GetForm();
    void CreateShape(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;

protected:
    vcCadContour* BuildFromBox(const geBox2& box, bool preview) const override;
    int UndoText() const override;
    void TellForm(const geBox2& box) override;
    void PlaceAt(vcCadViewFrame* view, const gePoint2& p) override;
};

// The tools of the drawing forms and the zoom tool by name; null for another name. The tool manager creates
// them in place of the plain tools of these names.
vcCadTool* vcCreateDrawingTool(const QString& name, vcViewDocument* doc);
