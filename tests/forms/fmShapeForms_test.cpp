// The shape forms' values and actions: create, the edit of a selected shape with its tolerances, and the
// registry sections.

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadPolyline.h"
#include "forms/PolygonForm.h"
#include "forms/fmShapeForms.h"
#include "geometry/vdContour.h"
#include "util/utProfile.h"
#include "util/utUnits.h"
#include "view2d/vcStandInDocument.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Joins one document to the host that the forms act through. The undo states that Apply hands over
// land in this document's own undo list, so Undos() counts exactly what a form recorded.
struct Host
{
    Host() { utSetInMM(true); }
    vcStandInDocument doc;
    // Needs doc declared before it, since it takes its address. The lambda holds this, so a Host
    // must stay where it was built and not be copied.
    fmShapeHost host{&doc, [this](umUndoRedoState* s) { return doc.AddUndoState(s); }};
    vcCadLayer* Layer() { return doc.GetLayerManager()->GetActiveLayer(); }
    // Null unless the layer holds exactly one object and that object is a contour. An edit that
    // left the old shape beside the new one would therefore show up here as null.
    vcCadContour* Only()
    {
        return Layer()->GetObjects().GetCount() == 1 ? fwDynamicCast<vcCadContour>(Layer()->GetObjects().GetHead())
                                                     : nullptr;
    }
    // Applying needs this again wherever the step before cleared the selection. Only() is passed
    // on unchecked, so the layer must hold its single contour by now.
    void SelectOnly()
    {
        doc.GetSelection()->Clear();
        doc.GetSelection()->Add(Only(), true, false);
    }
    int Undos() { return doc.Undo().GetUndoCount(); }
};

// One form is applied again and again to the same rectangle, so each step builds on the values,
// the selection and the undo count left by the one before.
TEST(fmShapeFormsTest, RectangleCreateEditAndRegistry)
{
    Host h;
    RectangleEllipseModel form(true);
    EXPECT_EQ(form.anchor, 4);
    EXPECT_DOUBLE_EQ(form.cornerRadius, 10.0);
    form.width = 40;
    form.height = 20;
    form.anchorX = 1;
    form.anchorY = 2;
    EXPECT_EQ(form.Apply(h.host), kApplyCreated);
    ASSERT_TRUE(h.Only());
    EXPECT_EQ(h.doc.GetSelection()->GetCount(), 0); // not selected
    EXPECT_EQ(h.Undos(), 1);
    EXPECT_DOUBLE_EQ(utGetProfileDouble("CreateRectangle", "Width", 0), 40.0);
    EXPECT_EQ(utGetProfileInt("CreateRectangle", "AnchorIndex", -1), 4);
    const geBox2 box = h.Only()->GetContourConst()->BoundingBox2D();
    // Anchor index 4 is the centre: 1 - 40 / 2 = -19 and 2 - 20 / 2 = -8.
    EXPECT_DOUBLE_EQ(box.MinX(), -19.0);
    EXPECT_DOUBLE_EQ(box.MinY(), -8.0);

    // A new form reads the section back; the corner type always starts square.
    RectangleEllipseModel again(true);
    EXPECT_DOUBLE_EQ(again.width, 40.0);
    EXPECT_DOUBLE_EQ(again.anchorX, 1.0);
    EXPECT_EQ(again.cornerType, 0);

    // The same values on the selected rectangle: nothing but the deselection.
    h.SelectOnly();
    EXPECT_EQ(form.Apply(h.host), kApplyUnchanged);
    EXPECT_EQ(h.doc.GetSelection()->GetCount(), 0);
    EXPECT_EQ(h.Undos(), 1);
    // The anchor within twice the tolerance is not moved; beyond it is.
    h.SelectOnly();
    // An offset of 0.0015 still counts as equal, while the 0.003 used further down does not, so
    // the limit lies between the two.
    form.anchorX = 1.0015;
    EXPECT_EQ(form.Apply(h.host), kApplyUnchanged);
    // Put back so that the next edit differs from the rectangle in its corners alone.
    form.anchorX = 1.0;
    // Only the corner type: rebuilt at the same box with rounded corners, one undo step, still the only one.
    h.SelectOnly();
    // Copied by value, because the edit rebuilds the shape and the old identifier must still be
    // there to compare with.
    const UUID id = h.Only()->GetId();
    form.cornerType = 2;
    form.cornerRadius = 5;
    EXPECT_EQ(form.Apply(h.host), kApplyEdited);
    EXPECT_EQ(h.Undos(), 2);
    ASSERT_TRUE(h.Only());
    double r = 0;
    EXPECT_TRUE(IsRectangleContour(h.Only()->GetContourConst(), &r));
    // The sign carries the corner type: type 2 with a radius of 5 is recognised as -5, just as
    // SetRectangle turns -2 into type 2 in the next test.
    EXPECT_DOUBLE_EQ(r, -5.0);
    EXPECT_EQ(std::memcmp(&h.Only()->GetId(), &id, sizeof id), 0);
    EXPECT_TRUE(h.Only()->GetContourConst()->BoundingBox2D() == box);
    // An edit keeps the shape selected, unlike an unchanged Apply. The next Apply relies on this,
    // as it edits without another SelectOnly().
    EXPECT_EQ(h.doc.GetSelection()->GetCount(), 1);
    // The edit does not write the registry.
    EXPECT_DOUBLE_EQ(utGetProfileDouble("CreateRectangle", "CornerRadius", 0), 10.0);
    // Moving the anchor by 0.003 rebuilds at the new place.
    form.anchorX = 1.003;
    EXPECT_EQ(form.Apply(h.host), kApplyEdited);
    EXPECT_NEAR(h.Only()->GetContourConst()->BoundingBox2D().MinX(), -18.997, 1e-9);
    ASSERT_TRUE(h.doc.UndoStep(true));
    EXPECT_NEAR(h.Only()->GetContourConst()->BoundingBox2D().MinX(), -19.0, 1e-9);

    form.width = 0;
    EXPECT_FALSE(form.CanApply());
    EXPECT_EQ(form.Apply(h.host), kApplyNothing);
    EXPECT_EQ(form.Apply(fmShapeHost{}), kApplyNothing);
}

TEST(fmShapeFormsTest, RectangleFromABoxAndTheEllipseMode)
{
    RectangleEllipseModel form(true);
    // The anchor index decides which point of the box SetRectangle reads into anchorX and anchorY,
    // so it is set first. Index 1 gives the corner with the largest x and y, here (4, 3).
    form.anchor = 1;
    form.SetRectangle(geBox2(gePoint2(0, 0), gePoint2(4, 3)), -2);
    EXPECT_DOUBLE_EQ(form.width, 4);
    EXPECT_DOUBLE_EQ(form.anchorX, 4);
    EXPECT_DOUBLE_EQ(form.anchorY, 3);
    EXPECT_EQ(form.cornerType, 2);
    EXPECT_DOUBLE_EQ(form.GetCornerRadius(), -2);
    // The radius is dropped together with the empty box: the corner type is still the 2 that came
    // from -2.
    form.SetRectangle(geBox2(), 5); // ignored
    EXPECT_EQ(form.cornerType, 2);
    form.SetRectangle(geBox2(gePoint2(0, 0), gePoint2(4, 3)), 0);
    EXPECT_EQ(form.GetCornerRadius(), 0.0);

    Host h;
    RectangleEllipseModel ellipse(false);
    // A corner type means nothing in ellipse mode, so the radius must stay 0 whatever is set here.
    ellipse.cornerType = 1;
    EXPECT_EQ(ellipse.GetCornerRadius(), 0.0);
    ellipse.width = 6;
    ellipse.height = 3;
    EXPECT_EQ(ellipse.Apply(h.host), kApplyCreated);
    ASSERT_TRUE(h.Only());
    EXPECT_TRUE(IsEllipseContour(h.Only()->GetContourConst()));
    EXPECT_TRUE(ellipse.CanEditObject(h.Only(), nullptr));
    EXPECT_FALSE(RectangleEllipseModel(true).CanEditObject(h.Only(), nullptr));
    EXPECT_DOUBLE_EQ(utGetProfileDouble("CreateEllipse", "Height", 0), 3.0);
    // The ellipse form does not take a circle of arcs.
    std::unique_ptr<vcCadContour> circle(CreateCircleObject(4, gePoint2(0, 0)));
    EXPECT_FALSE(ellipse.CanEditObject(circle.get(), nullptr));
}

TEST(fmShapeFormsTest, CircleDiameterModeAndEdit)
{
    Host h;
    // UseDiameter() returns a reference to one value shared by all circle models, not a member of
    // the form. It is set before the form is used and put back to 0 at the end of the test.
    CircleModel::UseDiameter() = 1;
    CircleModel form;
    form.SetSizeValue(10);
    EXPECT_DOUBLE_EQ(form.radius, 5.0);
    form.SetCentre(gePoint2(2, 3));
    EXPECT_EQ(form.Apply(h.host, true), kApplyCreated);
    EXPECT_EQ(h.doc.GetSelection()->GetCount(), 1); // selectNew
    EXPECT_EQ(utGetProfileInt("uiCircleForm", "UseDiameter", 0), 1);
    EXPECT_DOUBLE_EQ(utGetProfileDouble("uiCircleForm", "Radius", 0), 5.0);
    // Cleared to show that constructing the next model loads the stored 1 over it. The stored
    // radius of 5 then reads as a size of 10.
    CircleModel::UseDiameter() = 0;
    CircleModel next;
    EXPECT_EQ(CircleModel::UseDiameter(), 1);
    EXPECT_DOUBLE_EQ(next.SizeValue(), 10.0);

    // The selected circle's box gives its radius and centre back.
    geBox2 box;
    // No SelectOnly() is needed, because Apply with selectNew left the new circle selected.
    ASSERT_TRUE(next.GetSelectedCircleBox(&h.doc, &box));
    CircleModel read;
    read.SetFromBox(box);
    EXPECT_NEAR(read.radius, 5.0, 1e-9);
    EXPECT_NEAR(read.centreX, 2.0, 1e-9);
    // Equal values: only deselected.
    EXPECT_EQ(read.Apply(h.host, false), kApplyUnchanged);
    EXPECT_EQ(h.doc.GetSelection()->GetCount(), 0);
    EXPECT_EQ(h.Undos(), 1);
    h.SelectOnly();
    read.radius = 6;
    EXPECT_EQ(read.Apply(h.host, false), kApplyEdited);
    EXPECT_EQ(h.Undos(), 2);
    // The width is twice the new radius of 6, and the centre must not move.
    EXPECT_NEAR(h.Only()->GetContourConst()->BoundingBox2D().XLength(), 12.0, 1e-9);
    EXPECT_NEAR(h.Only()->GetContourConst()->BoundingBox2D().Centre().x, 2.0, 1e-9);
    // A size of 0 does nothing.
    read.radius = 0;
    EXPECT_EQ(read.Apply(h.host, false), kApplyNothing);
    CircleModel::UseDiameter() = 0;
}

TEST(fmShapeFormsTest, PolygonAndStarEdits)
{
    Host h;
    PolygonModel polygon;
    EXPECT_EQ(polygon.sides, 5);
    polygon.SetCentreAndRadius(1, 1, 2);
    polygon.SetCentreAndRadius(1, 1, -1); // ignored
    EXPECT_DOUBLE_EQ(polygon.radius, 2);
    // The correction is made in the model itself, so the form, the registry and the contour all
    // end up with 3.
    polygon.sides = 2; // the data exchange makes it 3
    EXPECT_EQ(polygon.Apply(h.host), kApplyCreated);
    EXPECT_EQ(polygon.sides, 3);
    EXPECT_EQ(utGetProfileInt("uiPolygonForm", "NumSides", 0), 3);
    EXPECT_EQ(h.doc.GetSelection()->GetCount(), 0);
    h.SelectOnly();
    PolygonModel loaded;
    ASSERT_TRUE(loaded.LoadSelected(&h.doc));
    EXPECT_EQ(loaded.sides, 3);
    EXPECT_NEAR(loaded.radius, 2, 1e-9);
    // The same values leave the polygon selected.
    EXPECT_EQ(loaded.Apply(h.host), kApplyUnchanged);
    EXPECT_EQ(h.doc.GetSelection()->GetCount(), 1);
    // The unchanged Apply kept the selection, so this one finds the polygon and edits it instead
    // of creating a second.
    loaded.sides = 8;
    EXPECT_EQ(loaded.Apply(h.host), kApplyEdited);
    int sides = 0;
    double radius = 0;
    ASSERT_TRUE(PolygonForm::RecognisePolygon(h.Only()->GetContourConst(), nullptr, &radius, &sides));
    EXPECT_EQ(sides, 8);
    EXPECT_NEAR(radius, 2, 1e-9);

    // A second document, because Only() would return null if the star shared a layer with the
    // polygon.
    Host s;
    StarModel star;
    EXPECT_EQ(star.percent, 50);
    star.SetCentreAndRadius(0, 0, 10);
    star.percent = 40;
    EXPECT_EQ(star.Apply(s.host), kApplyCreated);
    s.SelectOnly();
    // Set after creation, so that the rebuilt star can only have this colour if the edit carries
    // it over.
    s.Only()->SetColour(0x00FF00);
    StarModel loadedStar;
    ASSERT_TRUE(loadedStar.LoadSelected(&s.doc));
    EXPECT_EQ(loadedStar.percent, 40);
    // Only the count: the radii stay, the identifier, layer and colour too; one undo brings the old star back.
    loadedStar.points = 7;
    EXPECT_EQ(loadedStar.Apply(s.host), kApplyEdited);
    double outer = 0, inner = 0;
    int points = 0;
    ASSERT_TRUE(StarForm::RecogniseStar(s.Only()->GetContourConst(), nullptr, &outer, &inner, &points));
    EXPECT_EQ(points, 7);
    EXPECT_NEAR(outer, 10, 1e-9);
    // The inner radius is the percentage of the outer one: 40% of 10 is 4.
    EXPECT_NEAR(inner, 4, 1e-9);
    EXPECT_EQ(s.Only()->GetColour(), COLORREF(0x00FF00));
    ASSERT_TRUE(s.doc.UndoStep(true));
    ASSERT_TRUE(StarForm::RecogniseStar(s.Only()->GetContourConst(), nullptr, nullptr, nullptr, &points));
    EXPECT_EQ(points, 5);
    // Only the correction of the percentage to 99 is checked here, not what Apply returns.
    loadedStar.percent = 150;
    loadedStar.Apply(s.host);
    EXPECT_EQ(loadedStar.percent, 99);
}

TEST(fmShapeFormsTest, UpDownSteps)
{
    // A delta of zero or less counts up and a positive one counts down. The lowest value is
    // allowed but the one named above is not: 99 with a limit of 100 cannot rise. A refused step
    // returns false and leaves the value alone.
    const struct
    {
        int value, delta, lowest, above;
        bool ok;
        int after;
    } steps[] = {{3, -1, 3, 1000, true, 4}, {3, 0, 3, 1000, true, 4}, {3, 1, 3, 1000, false, 3},
                 {4, 1, 3, 1000, true, 3},  {99, -1, 1, 100, false, 99}, {1, 1, 1, 100, false, 1}};
    for (const auto& k : steps) {
        int v = k.value;
        EXPECT_EQ(fmSpinStep(v, k.delta, k.lowest, k.above), k.ok) << k.value << " " << k.delta;
        EXPECT_EQ(v, k.after);
    }
}

} // namespace
