#pragma once
// The shapes that the drawing tools and their forms make, and the tests that tell them apart again: rectangles
// (square, rounded or with inverted corners), ellipses, circles, regular polygons and stars. A shape dragged
// with the mouse and one typed into a form come from the same builder, so they are the same object.
//
// Every builder returns a new object owned by the caller, or null for bad input (a size of 0 or less, an unset
// centre or corner, fewer than 3 sides or points, an inner radius not below the outer one).

#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"

#include <functional>

class umUndoRedoState;
class vcCadContour;
class vcCadDocument;
class vcCadLayer;
class vcCadObject;
class vcCadPolyline;
class vdContour;

// Undo texts of the shapes.
enum fmShapeUndoText
{
    kUndoCreateRectangle = 329,
    kUndoCreateEllipse = 343,
    kUndoCreateCircle = 344,
    kUndoCreatePolyline = 360,
    kUndoCreatePolygon = 514,
    kUndoCreateStar = 515,
    kUndoEditShape = 342
};

// Bulge of a quarter circle (tan 22.5 degrees).
inline constexpr double kQuarterBulge = 0.41421356237309515;
// Handle length of an ellipse's Bezier quarters per unit of diameter.
inline constexpr double kEllipseHandle = 0.2761423749154;

// The closure tolerance of the shapes: 0.001 in millimetre jobs, 0.00004 in inch jobs.
double fmUnitsTolerance();

// Where new shapes go: the document and the way it records undo states (taking ownership; false when refused).
struct fmShapeHost
{
    vcCadDocument* doc = nullptr;
    std::function<bool(umUndoRedoState*)> addUndo;
};

// The active layer, made visible (with its change announced) when it is hidden; null without one.
vcCadLayer* fmVisibleActiveLayer(vcCadDocument* doc);
// The shape put on the active layer with its creation recorded under the undo text; with select it becomes the
// only selected object. False (the shape deleted) without a document or layer.
bool fmAddNewShape(const fmShapeHost& host, vcCadContour* shape, int undoText, bool select);
// The edit of one shape as one undo step (text 342): the new shape takes the old one's attributes and identifier,
// goes to the old one's layer (else the active layer, made visible), the old one is deleted and the new one
// selected alone. False (the new shape deleted, nothing changed) without a layer.
bool fmReplaceShape(const fmShapeHost& host, vcCadObject* old, vcCadContour* shape);

// --- rectangle and ellipse -----------------------------------------------------------------------------------

// A closed rectangle of the size with its lower-left corner there. The signed radius rounds the corners outward
// (positive) or inward (negative); a radius over half of either side gives square corners, exactly half keeps
// the zero-length sides.
vcCadPolyline* CreateRectangleObject(double width, double height, const gePoint2& lowerLeft, double radius);
// The ellipse inscribed in the box: four Bezier quarters counter-clockwise from the bottom node.
vcCadContour* CreateEllipseObject(double width, double height, const gePoint2& lowerLeft);

// Whether the contour is a rectangle with horizontal sides (4 lines), or a rounded one (4 arcs and 4 lines);
// `signedRadius` gets the corner radius (negative for inverted corners), 0 for square ones.
bool IsRectangleContour(const vdContour* contour, double* signedRadius);
// Whether the contour is an axis-aligned ellipse of four Bezier quarters as CreateEllipseObject makes them.
bool IsEllipseContour(const vdContour* contour);

// The point of a box that an anchor index names: 0 top left, 1 top right, 2 bottom right, 3 bottom left,
// 4 centre; unset for any other index.
gePoint2 fmRectangleAnchorPoint(const geBox2& box, int anchor);
// The lower-left corner of a box of the size whose anchor point lies at (ax, ay); (0, 0) for an unknown index.
gePoint2 fmRectangleCornerFromAnchor(int anchor, double ax, double ay, double width, double height);

// --- circle, polygon and star --------------------------------------------------------------------------------

// A circle of four quarter arcs about the centre.
vcCadContour* CreateCircleObject(double diameter, const gePoint2& centre);
// A regular polygon with a horizontal bottom edge, counter-clockwise; with add it goes to the host's active
// layer with its undo state (and with select becomes the only selected object). Null also without a document.
vcCadContour* CreatePolygonObject(const fmShapeHost& host, const gePoint2& centre, double radius, int sides,
                                  bool add, bool select);
// A star whose first outer point points straight up, counter-clockwise from the inner point before it.
vcCadContour* CreateStarObject(const fmShapeHost& host, const gePoint2& centre, double outerRadius,
                               double innerRadius, int points, bool add, bool select);

// Whether the object is a circle: four quarter arcs with equal sides and diagonals, or an ellipse of equal width
// and height.
bool IsCircleObject(vcCadObject* obj);
bool IsCircleContour(const vdContour* contour);
