// Simulating toolpaths into the job's simulation model as the program does it: the toolpath host hands each
// toolpath the simulation form's output (no status bar, a plain view), and in fill mode 2 only the cells a
// toolpath changed take its colour; a later toolpath without a colour re-cutting some of them gives them back the
// material look. The toolpaths are made by kfxtool toolpath-make.

#include "strategies/ui/CSimulationForm.h"
#include "tests/strategies_sim/SimulationTestJob.h"

#include "drawing/veEntityGroup.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdGeomUtils.h"
#include "geometry/y3dGraphicsView.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathHost.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathOutput.h"
#include "machining/mcToolpathPosData.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/SimulationModel.h"
#include "strategies/SimulationSettings.h"
#include "strategies/SimulationTexture.h"
#include "strategies/StrategyHost.h"
#include "tests/support/kfxToolRun.h"
#include "util/utUnits.h"
#include "view3d/rlfDrawableRelief.h"
#include "view3d/y3dDrawableList.h"
#include "view3d/y3dTextureImage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PlainView : public y3dGraphicsView
{
public:
    void SelectPen(COLORREF) override {}
    void DrawLineStrip(const gePoint2*, int, double, COLORREF) override {}
    void InvalidateView(bool) override { ++invalidated; }
    int invalidated = 0;
};

// The program's toolpath host as far as a simulation needs it.
class SimulatingHost : public mcWindowlessToolpathHost
{
public:
    bool AddDrawable(y3dDrawable*, bool) override { return true; }
    mcToolpathOutput* CreateSimulationOutput(mcToolpath* t, cmMeshModel* model, y3dGraphicsView* view,
                                             bool showTool) override
    {
        ++outputs;
        return CreateToolpathSimulationOutput(t, model, view, showTool, nullptr, {}).release();
    }
    int outputs = 0;
};

// A toolpath along the rectangle's outline at the depth with a 1 mm end mill, as kfxtool makes it.
mcToolpath* MakeToolpath(const QTemporaryDir& dir, const QString& name, double x0, double x1, double depth)
{
    const QString fixture = dir.filePath(name + ".txt");
    QFile f(fixture);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("contour closed\n  p %1 3 0\n  l %2 3 0\n  l %2 7 0\n  l %1 7 0\nend\n")
                .arg(x0)
                .arg(x1)
                .toLatin1());
    f.close();
    const QString out = dir.filePath(name + ".tp");
    const kfxToolRun r = kfxRunTool({"toolpath-make", fixture, out, "--depth", QString::number(depth), "--diameter",
                                     "1"});
    EXPECT_EQ(r.status, 0) << r.err.constData();
    QFile in(out);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    fwMemFile file(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    fwArchive ar(&file, fwArchive::load);
    mcToolpath* t = ar.ReadObjectOf<mcToolpath>();
    EXPECT_NE(t, nullptr);
    if (t)
        t->SetName(name);
    return t;
}

COLORREF Pixel(double x, double y)
{
    const rlfDrawableRelief* m = GetSimulationModel();
    const int rgb = GetSimulationTextureImage()->GetImage()->GetRgb(m->GetCellX(x), m->GetCellY(y));
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

float Height(double x, double y)
{
    const rlfDrawableRelief* m = GetSimulationModel();
    return m->GetHeight(m->GetCellX(x), m->GetCellY(y));
}

} // namespace

TEST(SimulateToolpath, OnlyChangedCellsTakeTheToolpathColour)
{
    QTemporaryDir dir;
    SimTestHost host;
    SetStrategyHost(&host);
    SimulatingHost toolpathHost;
    mcScopedToolpathHost scope(&toolpathHost);
    PlainView view;
    y3dGetDrawableList()->SetView(&view);
    utSetInMM(true);
    mcGetMaterialBlock().SetBlock(true, 20.0, 10.0, 10.0, BLC, gePoint2(0.0, 0.0), Z_TOP);
    mcToolpathManager& manager = mcGetToolpathManager();
    manager.DeleteAllToolpaths();
    SimulationShadingSettings& s = GetShadingSettings();
    s.materialIndex = 0;
    s.materialColour = RGB(10, 20, 30);
    s.fillMode = 2;
    s.animate = false;
    SetSimulationQuality(0);
    ASSERT_TRUE(CreateSimulationModel());
    ASSERT_TRUE(CreateSimulationTexture());

    mcToolpath* a = MakeToolpath(dir, "A", 4, 12, 1.0);
    mcToolpath* b = MakeToolpath(dir, "B", 8, 16, 2.0);
    ASSERT_TRUE(a && b);
    a->SetSimulationColour(RGB(255, 0, 0));
    a->SetSimulationColourMode(1);
    b->SetSimulationColour(kNoToolpathColour);
    b->SetSimulationColourMode(0);
    ASSERT_TRUE(manager.AddToolpathAfter(a, mcToolpathManager::kNoPosition));
    ASSERT_TRUE(manager.AddToolpathAfter(b, 0));

    ASSERT_TRUE(SimulateOneToolpath(0));
    EXPECT_EQ(toolpathHost.outputs, 1);
    EXPECT_FLOAT_EQ(Height(4, 5), -1.0f);
    EXPECT_EQ(Pixel(4, 5), RGB(255, 0, 0));  // A's left side
    EXPECT_EQ(Pixel(10, 7), RGB(255, 0, 0)); // A's top, which B cuts again
    EXPECT_EQ(Pixel(2, 1), RGB(10, 20, 30)); // uncut
    EXPECT_EQ(Pixel(8, 5), RGB(10, 20, 30)); // inside A's outline
    EXPECT_GE(view.invalidated, 1);

    ASSERT_TRUE(SimulateOneToolpath(1));
    EXPECT_FLOAT_EQ(Height(10, 7), -2.0f);
    EXPECT_EQ(Pixel(10, 7), RGB(10, 20, 30)); // B re-cut it: the material look
    EXPECT_EQ(Pixel(6, 7), RGB(255, 0, 0));   // A's alone
    EXPECT_EQ(Pixel(16, 5), RGB(10, 20, 30));

    // Reset: everything uncut, slot 0, material.
    RefreshSimulationDisplay();
    EXPECT_EQ(Height(4, 5), 0.0f);
    EXPECT_EQ(Pixel(6, 7), RGB(10, 20, 30));

    y3dGetDrawableList()->SetView(nullptr);
    DeleteSimulationModel();
    manager.DeleteAllToolpaths();
    SetStrategyHost(nullptr);
}
