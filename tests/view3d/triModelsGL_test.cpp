// The triangle models and tabs in the OpenGL view on a real X server (Xvfb with Mesa): a wireframe model shows in
// its wire colour, a filled one covers the material, a tab drawn as a box shows its outline in the tab colour.

#include "tests/machining/mcToolpathTestSupport.h"
#include "view3d/triModel.h"
#include "view3d/ui/y3dGraphicsWidget.h"
#include "view3d/y3dDrawableList.h"
#include "view3d/y3dViewSettings.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The pixels of the picture that pass the test.
template <class Test> int Count(const QImage& img, Test test)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += test(img.pixelColor(x, y));
    return n;
}

bool Near(QColor p, QColor c, int tolerance)
{
    return std::abs(p.red() - c.red()) <= tolerance && std::abs(p.green() - c.green()) <= tolerance &&
           std::abs(p.blue() - c.blue()) <= tolerance;
}

std::unique_ptr<triModel> Square(double x0, double y0, double size, double z)
{
    auto mesh = std::make_unique<triIndexedTriMesh>();
    mesh->vertexArray = std::make_unique<triVertexArray>();
    for (const auto& p : {std::array<double, 2>{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}})
        mesh->vertexArray->AddVertex(float(p[0]), float(p[1]), float(z));
    mesh->triangles.push_back(triTriangle{{0, 1, 2}, {0, 0, 1}});
    mesh->triangles.push_back(triTriangle{{0, 2, 3}, {0, 0, 1}});
    auto model = std::make_unique<triModel>();
    model->AddMesh(std::move(mesh));
    return model;
}

class TriGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!y3dGraphicsWidget::CanCreateContext())
            GTEST_SKIP() << "no OpenGL context here";
        y3dGetViewSettings().Reset();
        SetMillimetreJob();
    }
    void TearDown() override { y3dGetViewSettings().Reset(); }
    y3dDrawableList list;
};

TEST_F(TriGLTest, ModelsAndTabsAppearInTheView)
{
    std::unique_ptr<triModel> wire = Square(10, 10, 30, 0);
    wire->wireframe = true;
    wire->wireColour = RGB(0, 200, 0);
    std::unique_ptr<triModel> filled = Square(55, 55, 40, 0);
    triModelTabList tabs;
    tabs.tabs.push_back(std::make_unique<triModelTab>());
    tabs.tabs[0]->model = Square(60, 5, 30, 0);
    tabs.tabs[0]->drawAsBox = true;
    list.AddDrawable(wire.get(), false, false);
    list.AddDrawable(filled.get(), false, false);
    list.AddDrawable(&tabs, false, false);
    y3dGraphicsWidget view(&list);
    view.resize(320, 240);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QImage frame = view.GrabFrame();
    EXPECT_GT(Count(frame, [](QColor p) { return Near(p, QColor(0, 200, 0), 12); }), 40);     // the wireframe
    EXPECT_GT(Count(frame, [](QColor p) { return Near(p, QColor(100, 100, 170), 12); }), 40); // the tab's box
    // The filled model covers its square. The view's light comes from behind the scene (eye direction (1, 1,
    // -100)), so a face whose normal looks at the viewer shows only its ambient share, and one whose normal looks
    // away is lit in the model's colour (60, 170, 200).
    const int dark = Count(frame, [](QColor p) { return p.red() < 60 && p.green() < 90 && p.blue() < 90; });
    EXPECT_GT(dark, 4000);
    for (triTriangle& t : const_cast<triIndexedTriMesh&>(*filled->GetMeshes()[0]).triangles)
        t.normal[2] = -1;
    list.RedrawView();
    const QImage lit = view.GrabFrame();
    EXPECT_GT(Count(lit, [](QColor p) { return p.blue() > p.red() + 60 && p.green() > p.red() + 40; }), 4000);
    EXPECT_LT(Count(lit, [](QColor p) { return p.red() < 60 && p.green() < 90 && p.blue() < 90; }), dark / 10);
    list.RemoveDrawable(wire.get(), false);
    list.RemoveDrawable(filled.get(), false);
    list.RemoveDrawable(&tabs, false);
}

} // namespace
