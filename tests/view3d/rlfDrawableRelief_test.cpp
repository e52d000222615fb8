#include "platform/fw/fwException.h"
#include "tests/support/kfxArchiveBytes.h"
#include "view3d/rlfDrawableRelief.h"
#include "view3d/rlfShadingRecord.h"
#include "view3d/y3dDrawableList.h"
#include "view3d/y3dImageBuffer.h"
#include "view3d/y3dSimulationSettings.h"
#include "view3d/y3dViewCore.h"
#include "view3d/y3dViewSettings.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kTop = 0xB4B4FF;    // RGB(180, 180, 255) as 0xRRGGBB
constexpr int kBottom = 0xE2E2FF; // RGB(226, 226, 255)

int PixelAt(y3dViewCore& view, int x, int y)
{
    const uint8_t* p = view.GetImageBuffer()->PixelAt(x, view.GetHeight() - y - 1);
    EXPECT_EQ(p[3], 255);
    return (p[0] << 16) | (p[1] << 8) | p[2];
}

TEST(rlfShadingRecord, ConstantsAndChannelLimit)
{
    const geVector3 up(0, 0, 1);
    const rlfShadingRecord surface(up, up, 0x7F7F7F, 0.55, 0.6, 7, 0.4, 140);
    // 127 * 0.95 + 140 * 0.6 = 204.65; 255 reaches the limit 254; 0 gets the highlight alone.
    EXPECT_EQ(surface.ShadeOwn(up), 0xCCCCCC);
    EXPECT_EQ(surface.Shade(up, 0xFF0000), (254 << 16) | (84 << 8) | 84);
    // Facing away from the light: the ambient part alone.
    EXPECT_EQ(surface.Shade(geVector3(0, 0, -1), 0x7F7F7F), 0x323232);
    const rlfShadingRecord inlay(up, up, 0x7F7F7F, 0.7, 0.8, 7, 0.3, 140);
    // 127 + 112 = 239.
    EXPECT_EQ(inlay.ShadeOwn(up), 0xEFEFEF);
}

TEST(rlfDrawableRelief, BlendAndCells)
{
    EXPECT_EQ(rlfDrawableRelief::BlendColours(0xFFFFFF, 0x000000, 0.5), 0x7F7F7F);
    EXPECT_EQ(rlfDrawableRelief::BlendColours(0x102030, 0xFFFFFF, 1.0), 0x102030);
    EXPECT_EQ(rlfDrawableRelief::ToRgb(RGB(1, 2, 3)), 0x010203);
    rlfDrawableRelief r(20, 10, 40, 20);
    int i = 0;
    int j = 0;
    r.WorldToCell(3.9, -0.1, i, j);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(j, -1);
}

TEST(rlfDrawableRelief, MarchRayFindsTheFirstCellAboveTheRay)
{
    rlfDrawableRelief r(20, 20, 20, 20);
    r.Fill(0, true);
    r.SetHeight(10, 5, 4);
    int hi = -1;
    int hj = -1;
    // A ray falling from 10 to -10 over 20 cells along x at row 5 passes z = 4 near cell 6 but the raised cell
    // is the first it meets below itself.
    EXPECT_EQ(r.MarchRay(0, 5, 10, 20, 5, -10, hi, hj), 4.0f);
    EXPECT_EQ(hi, 10);
    EXPECT_EQ(hj, 5);
    // Staying above everything: no hit.
    EXPECT_EQ(r.MarchRay(0, 5, 10, 19, 5, 9, hi, hj), kUnsetHeight);
    // One cell: the early-out when the ray stays above the cached minimum.
    float lo = 0;
    float up = 0;
    ASSERT_TRUE(r.GetZRange(lo, up));
    EXPECT_EQ(r.MarchRay(3, 3, 5, 3, 3, 4.5f, hi, hj), kUnsetHeight);
    EXPECT_EQ(r.MarchRay(3, 3, 50, 3, 3, -50, hi, hj), 0.0f);
    EXPECT_EQ(r.MarchRay(-1, 3, 50, -1, 3, -50, hi, hj), kUnsetHeight);
}

class ReliefViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        y3dGetViewSettings().Reset();
        y3dGetViewSettings().orthographic = true;
        y3dSetSimulationSettings(&sim);
        relief = std::make_unique<rlfDrawableRelief>(40, 40, 40, 40);
        relief->Fill(0, true);
        for (int j = 15; j < 25; ++j)
            for (int i = 15; i < 25; ++i)
                relief->SetHeight(i, j, -2); // a pocket in the middle
        list.AddDrawable(relief.get(), false, false);
        view = std::make_unique<y3dViewCore>(&list);
        view->InitialUpdate();
        view->OnSize(100, 80);
    }
    void TearDown() override
    {
        list.RemoveDrawable(relief.get(), false);
        y3dSetSimulationSettings(nullptr);
        y3dGetViewSettings().Reset();
    }
    // The window pixel over the world point (x, y, 0).
    void PixelOf(double x, double y, int out[2]) { view->ProjectPoint(gePoint3(x, y, 0), out); }

    y3dSimulationSettings sim;
    y3dDrawableList list;
    std::unique_ptr<rlfDrawableRelief> relief;
    std::unique_ptr<y3dViewCore> view;
};

TEST_F(ReliefViewTest, PlanRenderShadesSurfaceAndBackground)
{
    ASSERT_TRUE(view->Paint());
    EXPECT_TRUE(view->IsImageValid());
    int p[2];
    PixelOf(5.5, 5.5, p);
    const int surface = PixelAt(*view, p[0], p[1]);
    // The solid colour is the inlay colour (255, 204, 0) without a texture; lit from the side it stays yellow.
    EXPECT_GT((surface >> 16) & 0xFF, (surface & 0xFF) + 100);
    PixelOf(20.5, 20.5, p);
    EXPECT_NE(PixelAt(*view, p[0], p[1]), kTop); // the pocket floor is hit too
    // Left of the model: the row's background, the top colour at the top row.
    EXPECT_EQ(PixelAt(*view, 0, 0), kTop);
    EXPECT_EQ(PixelAt(*view, 0, 79), rlfDrawableRelief::BlendColours(kBottom, kTop, 79.0 / 80));

    // Unlit: the cell colour itself.
    relief->lit = false;
    view->InvalidateView(true);
    view->Paint();
    PixelOf(5.5, 5.5, p);
    EXPECT_EQ(PixelAt(*view, p[0], p[1]), 0xFFCC00);
}

TEST_F(ReliefViewTest, FillModeColoursTheCutsWithTheInlayRecord)
{
    relief->lit = true;
    sim.inlayColour = RGB(0, 0, 255);
    view->Paint();
    int cut[2];
    int top[2];
    PixelOf(20.5, 20.5, cut);
    PixelOf(5.5, 5.5, top);
    const int plainCut = PixelAt(*view, cut[0], cut[1]);
    sim.fillMode = 1;
    view->InvalidateView(true);
    view->Paint();
    EXPECT_NE(PixelAt(*view, cut[0], cut[1]), plainCut);
    // The uncut surface (at 0, above zTop = -0.001) keeps the surface record.
    sim.fillMode = 0;
    view->InvalidateView(true);
    view->Paint();
    const int plainTop = PixelAt(*view, top[0], top[1]);
    sim.fillMode = 1;
    view->InvalidateView(true);
    view->Paint();
    EXPECT_EQ(PixelAt(*view, top[0], top[1]), plainTop);
}

TEST_F(ReliefViewTest, ThicknessBoundsTheDepthThatIsStillMaterial)
{
    relief->lit = false;
    for (int i = 0; i < 5; ++i)
        relief->SetHeight(i, 0, -1000); // cut very deep
    view->Paint();
    int p[2];
    PixelOf(2.5, 0.5, p);
    EXPECT_EQ(PixelAt(*view, p[0], p[1]), 0xFFCC00); // no lower bound: still hit
    relief->SetMaterialZ(0, 5);                      // below -4.995 nothing is material
    view->OnCommand(y3dViewCore::cmdZoomToExtents);
    view->Paint();
    PixelOf(2.5, 0.5, p);
    EXPECT_NE(PixelAt(*view, p[0], p[1]), 0xFFCC00);
    PixelOf(20.5, 20.5, p);
    EXPECT_EQ(PixelAt(*view, p[0], p[1]), 0xFFCC00);
}

TEST_F(ReliefViewTest, MissesShowTheFloorTintWhenAsked)
{
    relief->lit = false;
    for (int j = 0; j < 40; ++j)
        for (int i = 29; i <= 31; ++i)
            relief->SetHeight(i, j, kUnsetHeight); // columns without material
    view->Paint();
    int p[2];
    PixelOf(30.5, 10.5, p);
    const int bg = rlfDrawableRelief::BlendColours(kBottom, kTop, double(p[1]) / 80);
    EXPECT_EQ(PixelAt(*view, p[0], p[1]), bg);
    relief->floorBlend = 0.5f;
    relief->floorTint = 0x000000;
    view->InvalidateView(true);
    view->Paint();
    const int cell = 0xFFCC00;
    EXPECT_EQ(PixelAt(*view, p[0], p[1]),
              rlfDrawableRelief::BlendColours(0x000000, rlfDrawableRelief::BlendColours(cell, bg, 0.5), 0.5));
}

TEST_F(ReliefViewTest, DraggingFillsTwoByTwoBlocks)
{
    relief->lit = true;
    view->OnRButtonDown(y3dViewCore::mkRButton, 1, 1);
    ASSERT_TRUE(view->IsDragging());
    ASSERT_TRUE(relief->RenderView(view.get()));
    for (int y = 0; y + 1 < 80; y += 2)
        for (int x = 0; x + 1 < 100; x += 2) {
            const int c = PixelAt(*view, x, y);
            ASSERT_EQ(PixelAt(*view, x + 1, y), c);
            ASSERT_EQ(PixelAt(*view, x + 1, y + 1), c);
        }
    view->OnRButtonUp(0, 1, 1);
}

TEST_F(ReliefViewTest, UnshadedNoBufferRedrawBoxAndHitTest)
{
    // Unshaded: nothing drawn, and the other drawables still draw.
    view->OnCommand(y3dViewCore::cmdShadedView);
    EXPECT_TRUE(relief->Draw(view.get()));
    EXPECT_FALSE(view->IsImageValid());
    view->OnCommand(y3dViewCore::cmdShadedView);

    // A partial repaint renders only its rectangle.
    view->Paint();
    y3dImageBuffer* b = view->GetImageBuffer();
    std::fill(b->GetData(), b->GetData() + b->GetStride() * b->GetHeight(), 0);
    y3dPixelRect r;
    ASSERT_TRUE(relief->RedrawBox(geBox3(gePoint3(10, 10, -1), gePoint3(12, 12, 1)), view.get(), r));
    int inside[2];
    PixelOf(11.5, 11.5, inside);
    EXPECT_NE(b->PixelAt(inside[0], 80 - inside[1] - 1)[3], 0);
    EXPECT_EQ(b->PixelAt(0, 0)[3], 0);
    EXPECT_FALSE(relief->RedrawBox(geBox3(gePoint3(1000, 1000, 0), gePoint3(1001, 1001, 1)), view.get(), r));

    // Hit test: a model point over the model, the base plane beside it.
    gePoint3 hit;
    int cx = 0;
    int cy = 0;
    bool onPlane = true;
    EXPECT_TRUE(relief->HitTest(view.get(), inside[0], inside[1], &hit, &cx, &cy, &onPlane));
    EXPECT_FALSE(onPlane);
    EXPECT_EQ(cx, 11);
    EXPECT_EQ(cy, 11);
    EXPECT_EQ(hit.z, 0);

    // Without an image buffer nothing is drawn and the drawing pass ends.
    view->OnSize(0, 0);
    EXPECT_FALSE(relief->Draw(view.get()));
}

TEST(rlfDrawableRelief, ArchiveVersionsAndExtension)
{
    rlfDrawableRelief r(12, 12, 12, 12);
    r.Fill(1.5f, true);
    r.colour = 0x123456;
    r.floorTint = 0x010101;
    r.floorBlend = 0.25f;
    r.lit = false;
    r.SetMaterialZ(2, 3);
    const auto bytes = kfxArchiveBytes::Store([&](fwArchive& ar) { r.Serialize(ar); });
    rlfDrawableRelief back;
    kfxArchiveBytes::Load(bytes, [&](fwArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.colour, 0x123456);
    EXPECT_FALSE(back.lit);
    EXPECT_FLOAT_EQ(back.floorBlend, 0.25f);
    EXPECT_EQ(back.floorTint, 0x010101);
    EXPECT_EQ(back.thickness, 3);
    EXPECT_EQ(back.GetCellsX(), 12);
    EXPECT_EQ(back.GetHeight(5, 5), 1.5f);

    // Version 1 ends after the model block: unlit with the floor weight 0.2.
    auto v1 = bytes;
    v1[0] = 1;
    v1.resize(v1.size() - (1 + 8 + 4));
    rlfDrawableRelief old;
    old.lit = true;
    kfxArchiveBytes::Load(v1, [&](fwArchive& ar) { old.Serialize(ar); });
    EXPECT_FALSE(old.lit);
    EXPECT_FLOAT_EQ(old.floorBlend, 0.2f);
    auto v3 = bytes;
    v3[0] = 3;
    try {
        kfxArchiveBytes::Load(v3, [&](fwArchive& ar) { old.Serialize(ar); });
        ADD_FAILURE();
    } catch (const fwTextException& e) {
        EXPECT_STREQ(e.what(), "mcToolpath::rlfDrawableRelief - wrong version");
    }

    // The box follows the material: thickness 3 below the surface at 2.
    const geBox3& box = r.GetBoundingBox();
    EXPECT_NEAR(box.MinZ(), -1, 1e-4);
    EXPECT_NEAR(box.MaxZ(), 2, 1e-4);

    // Extension by margins in world units; fewer than 10 cells is refused.
    auto big = r.CreateExtended(2, 1, 0, 3, 7.0f);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->GetCellsX(), 15);
    EXPECT_EQ(big->GetCellsY(), 15);
    EXPECT_FLOAT_EQ(big->GetOriginX(), -2);
    EXPECT_EQ(big->GetHeight(0, 0), 7.0f);
    EXPECT_EQ(big->GetHeight(2, 0), 1.5f);
    // Margins round as (int)(m / size + 0.5): -3.5 cells give -3, so 12 - 3 - 0 = 9 columns.
    EXPECT_EQ(r.CreateExtended(-3.5, -0.4, 0, 0, 0), nullptr);
    EXPECT_NE(r.CreateExtended(-2.5, -0.4, 0, 0, 0), nullptr);
    auto clone = r.Clone(true);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(static_cast<rlfDrawableRelief*>(clone.get())->thickness, 3);
}

} // namespace
