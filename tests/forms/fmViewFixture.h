#pragma once
// A job document with its 2D view frame for the tests of the drawing tools and forms: 400 x 300 pixels at 4
// pixels a millimetre about the origin, snapping to objects off, and the helpers that press, drag and click
// with the current tool.

#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "util/utUnits.h"
#include "view2d/vcCadTool.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcSnap.h"
#include "view2d/vcStandInDocument.h"

#include <gtest/gtest.h>

class fmViewFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        utSetInMM(true);
        vcSnapManager::Instance().ResetDefaults();
        vcSnapManager::Instance().snapGeometry = false;
        vcSnapManager::Instance().snapConstraints = false;
        vcSnapManager::Instance().SetDocument(&doc);
        doc.SetJobBounds(geBox2(gePoint2(-50, -50), gePoint2(50, 50)));
        doc.SetView(&view);
        view.SetDocument(&doc);
        view.SetClientSize(400, 300);
        view.Mapping().SetScale(4.0);
        view.Mapping().SetOrigin(gePoint2(-50, -37.5));
        view.MappingChanged();
        view.Paint();
    }
    void TearDown() override { vcSnapManager::Instance().SetDocument(nullptr); }

    vcCadTool* Current() { return doc.GetToolManager()->GetCurrentTool(); }
    QPoint Px(double x, double y) const { return view.WorldToScreen(gePoint2(x, y)); }
    gePoint2 W(QPoint p) const { return view.ScreenToWorld(p); }
    // A press at a, a move half way and to b, a release at b.
    void Drag(vcCadTool* t, gePoint2 a, gePoint2 b, unsigned mods = 0)
    {
        const QPoint pa = Px(a.x, a.y);
        const QPoint pb = Px(b.x, b.y);
        t->OnLButtonDown(&view, kMkLButton | mods, pa, W(pa));
        const QPoint mid((pa.x() + pb.x()) / 2, (pa.y() + pb.y()) / 2);
        t->OnMouseMove(&view, kMkLButton | mods, mid, W(mid));
        t->OnMouseMove(&view, kMkLButton | mods, pb, W(pb));
        t->OnLButtonUp(&view, mods, pb, W(pb));
    }
    void Click(vcCadTool* t, gePoint2 a, unsigned mods = 0)
    {
        const QPoint pa = Px(a.x, a.y);
        t->OnLButtonDown(&view, kMkLButton | mods, pa, W(pa));
        t->OnLButtonUp(&view, mods, pa, W(pa));
    }
    vcCadLayer* Layer() { return doc.GetLayerManager()->GetActiveLayer(); }
    vcCadContour* Last() { return fwDynamicCast<vcCadContour>(Layer()->GetObjects().GetTail()); }

    vcStandInDocument doc;
    vcCadViewFrame view;
};
