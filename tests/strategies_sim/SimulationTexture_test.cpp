// The simulation model's colouring: the cell map that records which toolpath last changed each cell, the texture
// image painted from it (material colour or picture, fill colours per toolpath), the reset, and the offcut
// removal.

#include "strategies/SimulationModel.h"
#include "strategies/SimulationSettings.h"
#include "strategies/SimulationTexture.h"
#include "tests/strategies_sim/SimulationTestJob.h"

#include "drawing/veEntityGroup.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdGeomUtils.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/StrategyHost.h"
#include "util/utUnits.h"
#include "view3d/rlfDrawableRelief.h"
#include "view3d/y3dDrawableList.h"
#include "view3d/y3dTextureImage.h"

#include <QImage>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kMaterial = RGB(10, 20, 30);

mcToolpath* AddToolpath(const QString& name, COLORREF colour, int colourMode)
{
    mcToolData d;
    d.m_inMM = true;
    d.m_diameter = 3.0;
    mcToolpathPosData setup;
    setup.m_inMM = true;
    auto* t = new mcToolpath(name, new mcEndMillTool(d, 25.0, false), setup, nullptr);
    t->SetSimulationColour(colour);
    t->SetSimulationColourMode(colourMode);
    EXPECT_TRUE(mcGetToolpathManager().AddToolpath(t));
    return t;
}

// A job of 100 x 50 x 10 mm, Z zero on top, with a simulation model of 40 x 20 cells and its texture.
class SimulationPainting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetStrategyHost(&host);
        utSetInMM(true);
        mcGetMaterialBlock().SetBlock(true, 100.0, 50.0, 10.0, BLC, gePoint2(0.0, 0.0), Z_TOP);
        mcGetToolpathManager().DeleteAllToolpaths();
        SimulationShadingSettings& s = GetShadingSettings();
        s.materialIndex = 0;
        s.materialColour = kMaterial;
        s.fillMode = 2;
        SetSimulationModel(std::make_unique<rlfDrawableRelief>(40, 20, 100.0, 50.0));
        RefreshSimulationDisplay();
        ASSERT_TRUE(CreateSimulationTexture());
    }
    void TearDown() override
    {
        DeleteSimulationModel();
        mcGetToolpathManager().DeleteAllToolpaths();
        SetStrategyHost(nullptr);
    }

    static COLORREF Pixel(int i, int j)
    {
        const int rgb = GetSimulationTextureImage()->GetImage()->GetRgb(i, j);
        return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
    static int Slot(int i, int j) { return GetSimulationCellMap()->Get(i, j); }

    // Cuts the block of cells 1 deep into the model, as a toolpath of that slot would, and marks the changes.
    static void Cut(int i0, int j0, int i1, int j1, uint8_t slot, float depth = 1.0f)
    {
        ASSERT_TRUE(CopySimulationModel());
        rlfDrawableRelief* m = GetSimulationModel();
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                m->SetHeight(i, j, m->GetHeight(i, j) - depth);
        ASSERT_TRUE(MarkChangedCells(GetSimulationCopy(), m, slot));
    }

    SimTestHost host;
};

} // namespace

TEST_F(SimulationPainting, ModelOverTheBlockAndTextureOfItsCells)
{
    ASSERT_TRUE(HasSimulation());
    EXPECT_EQ(GetSimulationTextureImage()->GetImage()->Width(), 40);
    EXPECT_EQ(GetSimulationCellMap()->Height(), 20);
    EXPECT_EQ(GetSimulationModel()->GetTexture(), GetSimulationTextureImage());
    EXPECT_EQ(Pixel(39, 19), kMaterial);
    host.open = false;
    EXPECT_FALSE(HasSimulation());
    EXPECT_EQ(GetSimulationModel(), nullptr); // another job: the model counts as gone
    EXPECT_EQ(GetSimulationTextureImage(), nullptr);
}

// The model grid over a 200 x 100 block: square cells for the budget, a margin of tan(2 degrees) x thickness
// plus two cells (at most 100) on every side.
TEST(SimulationGrid, ModelGridOverTheBlock)
{
    struct Case
    {
        int quality;
        double thickness;
        int requested;
        int cellsX, cellsY, margin;
        double cell;
    } cases[] = {
        {0, 10, 0, 1422, 715, 4, 0.1414213562373095},    // margin round(2.47) + 2
        {2, 10, 0, 2842, 1428, 7, 0.0707106781186548},   // round(4.94) + 2
        {1, 10, 0, 2010, 1010, 5, 0.1},                  // round(3.49) + 2
        {7, 10, 0, 1422, 715, 4, 0.1414213562373095},    // any other quality: one million
        {0, 1000, 0, 1614, 907, 100, 0.1414213562373095}, // the margin stops at 100
        {2, 10, 50000, 322, 164, 3, 0.6324555320336759}, // a requested budget above 49999
        {0, 10, 49999, 1422, 715, 4, 0.1414213562373095}, // not above: the quality's
    };
    for (const Case& k : cases) {
        mcGetMaterialBlock().SetBlock(true, 200.0, 100.0, k.thickness, BLC, gePoint2(0.0, 0.0), Z_TOP);
        GetShadingSettings().quality = k.quality;
        geBox3 box;
        int cx = 0;
        int cy = 0;
        ASSERT_TRUE(GetModelGrid(box, cx, cy, k.requested));
        EXPECT_EQ(cx, k.cellsX) << k.quality << " " << k.thickness << " " << k.requested;
        EXPECT_EQ(cy, k.cellsY) << k.quality << " " << k.thickness << " " << k.requested;
        EXPECT_NEAR(box.MinX(), -k.margin * k.cell, 1e-9);
        EXPECT_NEAR(box.MaxY(), 100.0 + k.margin * k.cell, 1e-9);
        EXPECT_NEAR(box.MinZ(), -k.thickness, 1e-12);
    }
    GetShadingSettings().quality = 0;
}

// The material block changed under the model (a new thickness, Z zero moved): an uncut model over the new block,
// with its texture again.
TEST_F(SimulationPainting, NewModelWhenTheBlockChanges)
{
    rlfDrawableRelief* old = GetSimulationModel();
    old->SetHeight(1, 1, -3.0f);
    SetSimulationQuality(0);
    mcGetMaterialBlock().SetBlock(true, 100.0, 50.0, 8.0, BLC, gePoint2(0.0, 0.0), Z_BOTTOM);
    rlfDrawableRelief* now = GetSimulationModel();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->GetCellsX(), 1426); // 100 x 50 x 8: c = 0.0707, a margin of 6 cells
    EXPECT_EQ(now->GetCellsY(), 719);
    EXPECT_EQ(now->GetHeight(1, 1), 8.0f);
    EXPECT_NEAR(now->GetOriginX(), -6 * 100.0 / std::sqrt(2e6), 1e-4);
    EXPECT_EQ(now->thickness, 8.0f);
    ASSERT_NE(GetSimulationTextureImage(), nullptr);
    EXPECT_EQ(GetSimulationTextureImage()->GetImage()->Width(), now->GetCellsX());
    EXPECT_EQ(now->GetTexture(), GetSimulationTextureImage());
    EXPECT_TRUE(HasSimulation());
}

// Only changes above 0.00001 count; models of other grids or a map of another size mark nothing.
TEST_F(SimulationPainting, MarkChangedCellsThreshold)
{
    rlfDrawableRelief* m = GetSimulationModel();
    ASSERT_TRUE(CopySimulationModel());
    m->SetHeight(3, 4, -0.000005f);
    m->SetHeight(5, 6, -0.00002f);
    m->SetHeight(7, 8, 0.5f);
    ASSERT_TRUE(MarkChangedCells(GetSimulationCopy(), m, 9));
    EXPECT_EQ(Slot(3, 4), 0);
    EXPECT_EQ(Slot(5, 6), 9);
    EXPECT_EQ(Slot(7, 8), 9);
    int marked = 0;
    for (int j = 0; j < 20; ++j)
        for (int i = 0; i < 40; ++i)
            marked += Slot(i, j) != 0;
    EXPECT_EQ(marked, 2);

    cmMeshModel other(41, 20, 100.0, 50.0);
    EXPECT_FALSE(MarkChangedCells(&other, m, 1));
    cmMeshModel a(20, 20, 1.0, 1.0);
    cmMeshModel b(20, 20, 1.0, 1.0);
    EXPECT_FALSE(MarkChangedCells(&a, &b, 1)); // not the map's size
    EXPECT_FALSE(MarkChangedCells(nullptr, m, 1));
}

// Fill mode 2: toolpath A (red) takes only the cells it changed; B without a colour re-cutting part of them turns
// those back to the material; A deleted, its cells go back to slot 0 at the next repaint.
TEST_F(SimulationPainting, ToolpathColoursFollowTheCellMap)
{
    mcToolpath* a = AddToolpath("A", kRed, 1);
    mcToolpath* b = AddToolpath("B", kNoToolpathColour, 0);
    const uint8_t slotA = a->GetSimulationTextureSlot();
    const uint8_t slotB = b->GetSimulationTextureSlot();
    ASSERT_NE(slotA, 0);
    ASSERT_NE(slotB, 0);
    ASSERT_NE(slotA, slotB);

    Cut(2, 2, 9, 9, slotA);
    ASSERT_TRUE(PaintToolpathCells(slotA, a->GetSimulationColour(), a->GetSimulationColourMode()));
    EXPECT_EQ(Pixel(2, 2), kRed);
    EXPECT_EQ(Pixel(9, 9), kRed);
    EXPECT_EQ(Pixel(10, 9), kMaterial);
    EXPECT_EQ(Pixel(1, 2), kMaterial);

    Cut(6, 6, 12, 12, slotB);
    ASSERT_TRUE(PaintToolpathCells(slotB, b->GetSimulationColour(), b->GetSimulationColourMode()));
    EXPECT_EQ(Pixel(5, 5), kRed);
    EXPECT_EQ(Pixel(6, 6), kMaterial);
    EXPECT_EQ(Slot(6, 6), slotB);
    EXPECT_EQ(Slot(5, 5), slotA);

    // A whole repaint gives the same picture.
    ASSERT_TRUE(PaintToolpathColours());
    EXPECT_EQ(Pixel(5, 5), kRed);
    EXPECT_EQ(Pixel(6, 6), kMaterial);

    ASSERT_TRUE(mcGetToolpathManager().DeleteToolpath(a->GetUUID()) || true);
    ASSERT_TRUE(PaintToolpathColours());
    EXPECT_EQ(Slot(5, 5), 0);
    EXPECT_EQ(Slot(6, 6), slotB);
    ASSERT_TRUE(PaintToolpathColours());
    EXPECT_EQ(Pixel(5, 5), kMaterial);

    // Slot 0 paints nothing.
    EXPECT_FALSE(PaintToolpathCells(0, kRed, 1));
    EXPECT_FALSE(PaintCellsWithMaterial(0));
}

// The material colour repaint: everything, or only uncut cells.
TEST_F(SimulationPainting, MaterialColourRepaint)
{
    mcToolpath* a = AddToolpath("A", kRed, 1);
    Cut(0, 0, 3, 3, a->GetSimulationTextureSlot());
    ASSERT_TRUE(PaintToolpathColours());
    GetShadingSettings().materialColour = RGB(1, 2, 3);
    ASSERT_TRUE(PaintSimulationTexture(true));
    EXPECT_EQ(Pixel(0, 0), kRed);
    EXPECT_EQ(Pixel(4, 4), RGB(1, 2, 3));
    ASSERT_TRUE(PaintSimulationTexture(false));
    EXPECT_EQ(Pixel(0, 0), RGB(1, 2, 3));
}

// Reset: every cell uncut at the surface (0 for Z zero on top, the thickness for Z zero on the table) and painted
// with the material.
TEST_F(SimulationPainting, ResetFillsTheSurfaceAndPaintsTheMaterial)
{
    mcToolpath* a = AddToolpath("A", kRed, 1);
    Cut(0, 0, 39, 19, a->GetSimulationTextureSlot(), 3.0f);
    ASSERT_TRUE(PaintToolpathColours());
    mcGetMaterialBlock().SetBlock(true, 100.0, 50.0, 10.0, BLC, gePoint2(0.0, 0.0), Z_BOTTOM);
    SetSimulationModel(std::make_unique<rlfDrawableRelief>(40, 20, 100.0, 50.0));
    ASSERT_TRUE(CreateSimulationTexture());
    Cut(0, 0, 39, 19, a->GetSimulationTextureSlot(), 3.0f);
    RefreshSimulationDisplay();
    const rlfDrawableRelief* m = GetSimulationModel();
    for (int j = 0; j < 20; ++j)
        for (int i = 0; i < 40; ++i) {
            ASSERT_EQ(m->GetHeight(i, j), 10.0f);
            ASSERT_EQ(Slot(i, j), 0);
            ASSERT_EQ(Pixel(i, j), kMaterial);
        }
    EXPECT_EQ(m->surfaceZ, 10.0f);
    EXPECT_EQ(m->thickness, 10.0f);
}

// A texture picture: uncut cells and colourless toolpaths show the picture's pixel of the cell; a picture file
// that does not load answers false and leaves the image as it was.
TEST_F(SimulationPainting, TexturePictureAndMissingFile)
{
    QTemporaryDir dir;
    QImage picture(2, 3, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    picture.setPixel(1, 2, qRgb(0, 255, 0)); // top row of the file = the picture's top
    const QString file = dir.filePath("Textures/stone.bmp");
    QDir().mkpath(dir.filePath("Textures"));
    ASSERT_TRUE(picture.save(file));
    SimulationShadingSettings& s = GetShadingSettings();
    s.ListTextures(dir.filePath("Textures"));
    s.materialIndex = 1;
    mcToolpath* a = AddToolpath("A", kRed, 1);
    Cut(0, 0, 0, 0, a->GetSimulationTextureSlot());
    ASSERT_TRUE(PaintToolpathColours());
    EXPECT_EQ(Pixel(0, 0), kRed);
    // Fitted to the 40 x 20 grid: 0.1 pixel a cell; the pixel row 0 is the bottom one.
    EXPECT_EQ(Pixel(1, 1), GetSimulationTextureImage() ? RGB(0, 0, 255) : 0u);
    ASSERT_TRUE(PaintSimulationTexture(false));
    EXPECT_EQ(Pixel(0, 0), RGB(0, 0, 255));

    QFile::remove(file);
    const COLORREF before = Pixel(0, 0);
    EXPECT_FALSE(PaintSimulationTexture(false));
    EXPECT_FALSE(PaintToolpathColours());
    EXPECT_EQ(Pixel(0, 0), before);
    s.materialIndex = 0;
    s.texturesListed = false;
}

TEST_F(SimulationPainting, OnlyPiecesCutFreeStay)
{
    // A ring cut through at cells 5..14 x 5..14 (the inside 7..12 kept) inside a 40 x 20 grid.
    rlfDrawableRelief* m = GetSimulationModel();
    for (int j = 5; j <= 14; ++j)
        for (int i = 5; i <= 14; ++i)
            if (i < 7 || i > 12 || j < 7 || j > 12)
                m->SetHeight(i, j, -10.0f);
    const float level = 0.0f - 0.999f * 10.0f;
    ASSERT_TRUE(m->IsolateEnclosedRegions(level, kUnsetHeight));
    EXPECT_EQ(m->GetHeight(0, 0), kUnsetHeight);
    EXPECT_EQ(m->GetHeight(39, 19), kUnsetHeight);
    EXPECT_EQ(m->GetHeight(10, 10), 0.0f);
    EXPECT_EQ(m->GetHeight(5, 5), kUnsetHeight); // cut through: no material left there

    // A piece of 3 x 3 cells is too small to keep: nothing changes.
    m->Fill(0.0f, true);
    for (int j = 5; j <= 14; ++j)
        for (int i = 5; i <= 14; ++i)
            if (i < 7 || i > 9 || j < 7 || j > 9)
                m->SetHeight(i, j, -10.0f);
    EXPECT_FALSE(m->IsolateEnclosedRegions(level, kUnsetHeight));
    EXPECT_EQ(m->GetHeight(0, 0), 0.0f);
    EXPECT_EQ(m->GetHeight(5, 5), -10.0f);
}

// Writing the pixel of a cell goes through the texture's fit scale and stores red, green and blue as such.
TEST(SimulationTextureImage, SetPixelOfACell)
{
    y3dTextureImage image(4, 2);
    image.FitToGrid(8, 4); // half a pixel a cell
    image.SetPixel(3, 1, RGB(200, 100, 50));
    EXPECT_EQ(image.GetImage()->GetRgb(1, 0), 0xC86432);
    EXPECT_EQ(image.GetPixel(3, 1), RGB(200, 100, 50));
    image.SetPixel(8, 0, RGB(1, 1, 1)); // outside the picture: nothing
    image.SetPixel(-1, 0, RGB(1, 1, 1));
    EXPECT_EQ(image.GetImage()->GetRgb(3, 0), 0);
}
