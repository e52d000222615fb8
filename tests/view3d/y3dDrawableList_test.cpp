/*
 * Exercises the drawable list, the image buffer, the plane and the cylinder without a window or
 * OpenGL, by giving them fakes that record what they are asked to do. Drawables log their draws
 * and return preset hit results, the view counts invalidations, and the host keeps read-outs and
 * messages. The list reaches that host through a global pointer, so a host has to be installed
 * before a pick or a box query whose output is checked. Plane and cylinder draw into a recorder
 * whose calls and vertices are then compared. Both are also stored to bytes and loaded again, with
 * the version byte altered to check old and unknown versions.
 */
#include "geometry/y3dDrawable.h"
#include "geometry/y3dGraphicsView.h"
#include "platform/fw/fwException.h"
#include "tests/support/kfxArchiveBytes.h"
#include "view3d/y3dCylinder.h"
#include "view3d/y3dDrawableList.h"
#include "view3d/y3dGLDrawing.h"
#include "view3d/y3dImageBuffer.h"
#include "view3d/y3dPickSurface.h"
#include "view3d/y3dPlane.h"
#include "view3d/y3dViewHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A drawable with a fixed box that records its draws into a shared log.
class LogDrawable : public y3dDrawable
{
public:
    // The log is borrowed, so it must outlive the drawable. Several drawables share one log, which
    // is what makes their relative draw order visible.
    LogDrawable(std::string n, std::vector<std::string>* l, bool bg = false, bool r = true)
        : name(std::move(n)), log(l), background(bg), result(r)
    {
    }
    bool DrawsBackground() const override { return background; }
    // The view is ignored, so tests may call DrawAll with a null view. The preset result is
    // returned after logging, so a drawable that ends the pass still appears in the log.
    bool Draw(y3dGraphicsView*) override
    {
        log->push_back(name);
        return result;
    }
    // Copies the preset box into the cached m_box and counts the call, so a test can tell a cached
    // answer from a fresh computation.
    void ComputeBoundingBox() override
    {
        ++computed;
        m_box = box;
    }
    // A non-null onPlane asks for the base plane as well, and here only planeHit then counts; with
    // null only surfaceHit does. The two branches return different points and cells, (7, 8, 0)
    // with 3, 4 against (1, 2, 3) with 10, 20, so a read-out shows which one it came from. On a
    // miss the point and the cells stay unwritten.
    bool HitTest(y3dGraphicsView*, int, int, gePoint3* hit, int* cx, int* cy, bool* onPlane) override
    {
        if (onPlane) {
            *onPlane = planeHit;
            if (!planeHit)
                return false;
            *hit = gePoint3(7, 8, 0);
            *cx = 3;
            *cy = 4;
            return true;
        }
        if (!surfaceHit)
            return false;
        *hit = gePoint3(1, 2, 3);
        *cx = 10;
        *cy = 20;
        return true;
    }

    std::string name;
    std::vector<std::string>* log;
    bool background;
    bool result;
    geBox3 box;
    int computed = 0;
    bool surfaceHit = false;
    bool planeHit = false;
};

class ReliefLike : public LogDrawable, public y3dPickSurface
{
public:
    using LogDrawable::LogDrawable;
    // The normal has unit length (0.36 + 0.64 = 1). It is written even when normalOk is false, so
    // a caller that ignored the return value would show 0, 0.6, 0.8 and fail the "no normal" case.
    bool GetPickNormal(int, int, geVector3& n) const override
    {
        n = geVector3(0, 0.6, 0.8);
        return normalOk;
    }
    double GetPickBaseZ() const override { return 1.0; }
    bool normalOk = true;
};

// Deliberately not a y3dGLDrawing: the plane test uses it as the view that cannot take GL calls,
// and GLRecorder adds that interface.
class FakeView : public y3dGraphicsView
{
public:
    bool IsShaded() const override { return shaded; }
    void InvalidateView(bool) override { ++invalidations; }
    bool shaded = true;
    int invalidations = 0;

protected:
    void SelectPen(COLORREF) override {}
    void DrawLineStrip(const gePoint2*, int, double, COLORREF) override {}
};

// The arguments of one SetStatus3dPosition call. The field order matters, because both the host
// and the table of pick cases fill it by position.
struct Readout
{
    bool show;
    double x, y, z;
    bool xyOnly;
};

class FakeHost : public y3dViewHost
{
public:
    void SetStatus3dPosition(bool show, double x, double y, double z, bool xyOnly) override
    {
        readouts.push_back({show, x, y, z, xyOnly});
    }
    int GetModifierKeys() const override { return keys; }
    void ShowMessage(const QString& text) override { messages.push_back(text); }
    bool PostCommand(unsigned) override { return false; }
    bool SetWrapMode(int) override { return false; }
    int GetWrapMode() const override { return 0; }
    double GetWrapCircumference() const override { return 0; }
    int keys = 0;
    std::vector<Readout> readouts;
    std::vector<QString> messages;
};

// Installs a host for the length of a scope, also when an ASSERT leaves the test early. Declare it
// after the host, so that the global pointer is cleared before the host dies. It resets to null
// and does not restore an earlier host, so scopes must not be nested.
class HostScope
{
public:
    explicit HostScope(y3dViewHost* h) { y3dSetViewHost(h); }
    ~HostScope() { y3dSetViewHost(nullptr); }
};

TEST(y3dDrawableList, MembershipAndDestruction)
{
    std::vector<std::string> log;
    y3dDrawableList list;
    FakeView view;
    list.SetView(&view);
    auto a = std::make_unique<LogDrawable>("a", &log);
    LogDrawable b("b", &log);
    EXPECT_TRUE(list.AddDrawable(a.get(), false, false));
    EXPECT_FALSE(list.AddDrawable(a.get(), false, false));
    EXPECT_FALSE(list.AddDrawable(nullptr, false, false));
    EXPECT_TRUE(list.AddDrawable(&b, true, true)); // at the head, with a redraw
    // Only the last add asked for a redraw; the refused ones and the first one leave the count
    // alone.
    EXPECT_EQ(view.invalidations, 1);
    EXPECT_EQ(list.GetItems().front(), &b);
    EXPECT_EQ(a->GetOwnerList(), &list);

    // A drawable of one list is refused by another.
    y3dDrawableList other;
    EXPECT_FALSE(other.AddDrawable(&b, false, false));

    a.reset(); // leaves the list and redraws
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(view.invalidations, 2);
    // Removed without a redraw, so the count of 2 still holds further down.
    EXPECT_TRUE(list.RemoveDrawable(&b, false));
    EXPECT_FALSE(list.RemoveDrawable(&b, false));
    EXPECT_EQ(b.GetOwnerList(), nullptr);
    EXPECT_FALSE(b.IsShown());
    EXPECT_TRUE(other.AddDrawable(&b, false, false));
    EXPECT_TRUE(b.IsShown());

    // SetVisible and Redraw reach the view only through a list.
    b.SetVisible(false, true);
    // b now belongs to the other list, which has no view, so its redraw request goes nowhere.
    EXPECT_EQ(view.invalidations, 2);
    // The list is empty by now, so its front is the new drawable. The list does not own its items:
    // the unique_ptr on the next line takes over the deletion.
    list.AddDrawable(new LogDrawable("c", &log), false, false);
    std::unique_ptr<y3dDrawable> c(list.GetItems().front());
    c->SetVisible(true, true);
    c->Redraw();
    // 2 before, plus one for SetVisible with redraw and one for Redraw.
    EXPECT_EQ(view.invalidations, 4);
}

TEST(y3dDrawableList, DrawPassesBackgroundFirstAndStopOnFalse)
{
    std::vector<std::string> log;
    y3dDrawableList list;
    LogDrawable line("line", &log);
    LogDrawable relief("relief", &log, true);
    LogDrawable hidden("hidden", &log);
    hidden.SetVisible(false);
    // The background drawable is added last on purpose: were the passes not separated, "line"
    // would be logged before "relief".
    list.AddDrawable(&line, false, false);
    list.AddDrawable(&hidden, false, false);
    list.AddDrawable(&relief, false, false);
    EXPECT_TRUE(list.DrawAll(nullptr, true));
    EXPECT_EQ(log, (std::vector<std::string>{"relief", "line"}));
    log.clear();
    EXPECT_TRUE(list.DrawAll(nullptr, false)); // from the saved image: no background pass
    EXPECT_EQ(log, (std::vector<std::string>{"line"}));
    log.clear();
    relief.result = false; // ends the whole pass
    EXPECT_FALSE(list.DrawAll(nullptr, true));
    EXPECT_EQ(log, (std::vector<std::string>{"relief"}));
}

TEST(y3dDrawableList, BoundingBox)
{
    std::vector<std::string> log;
    y3dDrawableList list;
    EXPECT_TRUE(list.GetBoundingBox(true).IsInvalid());
    LogDrawable a("a", &log);
    a.box = geBox3(gePoint3(0, 0, 0), gePoint3(1, 1, 1));
    LogDrawable bg("bg", &log, true);
    bg.box = geBox3(gePoint3(-5, 0, 0), gePoint3(0, 1, 1));
    // Keeps its default box, which must neither widen the union nor be counted among the visible
    // objects in the message below.
    LogDrawable unset("unset", &log);
    LogDrawable loose("loose", &log); // in no list: never measured
    loose.box = geBox3(gePoint3(100, 100, 100), gePoint3(101, 101, 101));
    list.AddDrawable(&a, false, false);
    list.AddDrawable(&bg, false, false);
    list.AddDrawable(&unset, false, false);
    EXPECT_EQ(list.GetBoundingBox(false).MinX(), 0);
    EXPECT_EQ(list.GetBoundingBox(true).MinX(), -5);
    // Two list queries have run since a was added, yet its box was computed once.
    EXPECT_EQ(a.computed, 1); // cached after the first computation
    a.InvalidateBoundingBox();
    list.GetBoundingBox(false);
    EXPECT_EQ(a.computed, 2);

    FakeHost host;
    HostScope scope(&host);
    // Shift and Ctrl alone must not trigger the message; it takes Alt as well.
    host.keys = y3dViewHost::shiftKey | y3dViewHost::ctrlKey;
    list.GetBoundingBox(true);
    EXPECT_TRUE(host.messages.empty());
    host.keys |= y3dViewHost::altKey;
    list.GetBoundingBox(true);
    // The union of a and bg: x runs from -5 (bg) to 1 (a), y and z from 0 to 1. Three drawables
    // are in the list, but the one with the unset box is not counted, which gives 2.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], QStringLiteral("Bounding Box: blc = (-5.000, 0.000, 0.000) trc = (1.000, 1.000, "
                                               "1.000)\r\nNum objects visible = 2"));
}

TEST(y3dDrawableList, PickPointReadouts)
{
    std::vector<std::string> log;
    FakeHost host;
    HostScope scope(&host);
    y3dDrawableList list;
    FakeView view;
    ReliefLike relief("relief", &log, true);
    list.AddDrawable(&relief, false, false);

    struct Case
    {
        int keys;
        bool surface, plane, normalOk;
        // For a hidden read-out only the show flag is compared, so its zeros are placeholders.
        // With Shift alone z is the hit height less the base: 3 - 1 = 2.
        Readout expected;
    };
    using K = y3dViewHost;
    const Case cases[] = {
        {0, true, false, true, {true, 1, 2, 3, false}},
        {K::shiftKey, true, false, true, {true, 1, 2, 2, false}},                 // z above base
        {K::shiftKey | K::altKey, true, false, true, {true, 0, 0.6, 0.8, false}}, // the normal
        {K::shiftKey | K::altKey, true, false, false, {false, 0, 0, 0, false}},   // no normal
        {K::shiftKey | K::ctrlKey, true, false, true, {true, 10, 20, 3, false}},  // cell indices
        {0, false, true, true, {true, 7, 8, 0, true}},                            // base plane
        {K::shiftKey | K::ctrlKey, false, true, true, {true, 3, 4, 0, true}},     // plane cells
        {0, false, false, true, {false, 0, 0, 0, false}},                         // nothing
    };
    for (const Case& c : cases) {
        host.keys = c.keys;
        relief.surfaceHit = c.surface;
        relief.planeHit = c.plane;
        relief.normalOk = c.normalOk;
        // Cleared for each case, so that the size check proves one report per pick, including the
        // picks that hit nothing.
        host.readouts.clear();
        list.PickPoint(&view, 5, 5);
        ASSERT_EQ(host.readouts.size(), 1u);
        const Readout& r = host.readouts[0];
        EXPECT_EQ(r.show, c.expected.show);
        if (r.show) {
            EXPECT_DOUBLE_EQ(r.x, c.expected.x);
            EXPECT_DOUBLE_EQ(r.y, c.expected.y);
            EXPECT_DOUBLE_EQ(r.z, c.expected.z);
            EXPECT_EQ(r.xyOnly, c.expected.xyOnly);
        }
    }
    // Outside the shaded mode the read-out is hidden.
    view.shaded = false;
    host.readouts.clear();
    // The surface would be hit here, so only the view's mode can be the reason for hiding the
    // read-out.
    relief.surfaceHit = true;
    list.PickPoint(&view, 5, 5);
    ASSERT_EQ(host.readouts.size(), 1u);
    EXPECT_FALSE(host.readouts[0].show);
    // Only background drawables are tried.
    view.shaded = true;
    LogDrawable line("line", &log);
    line.surfaceHit = true;
    // With the relief gone, the one drawable left would report a hit if asked, but it does not
    // draw background.
    list.RemoveDrawable(&relief, false);
    list.AddDrawable(&line, false, false);
    host.readouts.clear();
    list.PickPoint(&view, 5, 5);
    ASSERT_EQ(host.readouts.size(), 1u);
    EXPECT_FALSE(host.readouts[0].show);
}

TEST(y3dImageBuffer, SizesAndRows)
{
    EXPECT_EQ(y3dImageBuffer::Create(0, 10), nullptr);
    EXPECT_EQ(y3dImageBuffer::Create(10, -1), nullptr);
    auto b = y3dImageBuffer::Create(3, 2);
    ASSERT_NE(b, nullptr);
    // 3 pixels of 4 bytes make 12 bytes a row. Pixel (1, 1) therefore lies at 1 * 12 + 1 * 4 = 16.
    EXPECT_EQ(b->GetStride(), 12);
    EXPECT_EQ(b->PixelAt(1, 1) - b->GetData(), 16);
}

// Records the fixed-function calls of the simple drawables.
class GLRecorder : public FakeView, public y3dGLDrawing
{
public:
    void SetCapability(Capability c, bool on) override
    {
        calls.push_back("cap" + std::to_string(c) + (on ? "+" : "-"));
    }
    void SetPolygonFill(bool fill) override { calls.push_back(fill ? "fill" : "lines"); }
    void SetAlphaBlendFunction() override { calls.push_back("blendfunc"); }
    void SetColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a) override
    {
        calls.push_back("colour " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + " " +
                        std::to_string(a));
    }
    // Starts a fresh strip; End copies it into strips, so vertices count as a finished strip only
    // once End has been called.
    void Begin(Primitive p) override
    {
        calls.push_back("begin" + std::to_string(p));
        strip.clear();
    }
    void Normal(const geVector3& n) override { normals.push_back(n); }
    void Vertex(const gePoint3& p) override
    {
        strip.push_back(p);
        ++vertices;
    }
    void End() override
    {
        calls.push_back("end");
        strips.push_back(strip);
    }
    std::vector<std::string> calls;
    std::vector<geVector3> normals;
    std::vector<gePoint3> strip;
    std::vector<std::vector<gePoint3>> strips;
    int vertices = 0;
};

TEST(y3dPlane, GridCounts)
{
    struct Case
    {
        // Edge lengths and grid spacing. With 10.3 and spacing 1 the rest of 0.3 adds a cell: 11
        // cells need 12 lines, and the crossing lines grow to 11.0. With toEdges the extra line is
        // dropped and the crossing lines stop at 10.3.
        double l1, l2, s;
        bool toEdges;
        int along2;
        double len2;
        int along1;
        double len1;
    };
    const Case cases[] = {
        {10.3, 10, 1, false, 12, 10.0, 11, 11.0},
        {10.3, 10, 1, true, 11, 10.0, 11, 10.3},
        {10.04, 10, 1, false, 11, 10.0, 11, 10.0}, // a rest of 0.04 s adds no line
        {5, 2.5, 0.5, false, 11, 2.5, 6, 5.0},
    };
    for (const Case& c : cases) {
        const y3dPlane::Grid g = y3dPlane::ComputeGrid(c.l1, c.l2, c.s, c.toEdges);
        EXPECT_EQ(g.alongEdge2.count, c.along2) << c.l1;
        EXPECT_DOUBLE_EQ(g.alongEdge2.length, c.len2) << c.l1;
        EXPECT_EQ(g.alongEdge1.count, c.along1) << c.l1;
        EXPECT_DOUBLE_EQ(g.alongEdge1.length, c.len1) << c.l1;
    }
}

TEST(y3dPlane, DrawOrderNormalAndGrid)
{
    y3dPlane plane;
    plane.length1 = 2;
    plane.length2 = 3;
    plane.drawOutline = true;
    GLRecorder gl;
    EXPECT_TRUE(plane.Draw(&gl));
    // Stops the test here if too little was drawn, since the checks below index the strips
    // directly.
    ASSERT_GE(gl.strips.size(), 2u);
    // The quad forward: c0, c1, c2, c3 with the normal.
    EXPECT_EQ(gl.strips[0][1].x, 2);
    EXPECT_EQ(gl.strips[0][3].y, 3);
    EXPECT_EQ(gl.normals.at(0).z, 1);
    // Four corners and a fifth point, which a line strip needs to close.
    EXPECT_EQ(gl.strips[1].size(), 5u); // outline

    GLRecorder reversed;
    plane.facesNormal = false;
    plane.Draw(&reversed);
    EXPECT_EQ(reversed.strips[0][1].y, 3); // c3 second
    EXPECT_EQ(reversed.normals.at(0).z, -1);

    GLRecorder axis1; // axis code 1 turns the order round
    // facesNormal is still false, so the two reversals cancel and the corner at x = 2 comes second
    // again.
    plane.axisCode = 1;
    plane.Draw(&axis1);
    EXPECT_EQ(axis1.strips[0][1].x, 2);

    GLRecorder none;
    // An axis code the plane does not draw is not an error: nothing is emitted, but the result
    // stays true so that the list's pass goes on.
    plane.axisCode = 7;
    EXPECT_TRUE(plane.Draw(&none));
    EXPECT_TRUE(none.calls.empty());

    GLRecorder grid;
    plane.axisCode = 2;
    plane.showGrid = true;
    // drawOutline is still set from above. The filled quad is left out, so strip 0 is the outline
    // and strip 1 the first grid line.
    plane.outlineOnly = true;
    plane.Draw(&grid);
    // The outline, then 3 + 4 grid lines, not lifted in outline-only mode.
    ASSERT_EQ(grid.strips.size(), 1u + 3 + 4);
    EXPECT_EQ(grid.strips[1][0].z, 0);
    EXPECT_EQ(grid.calls.front(), "cap3-");

    FakeView plain; // a view without GL drawing draws nothing and still succeeds
    EXPECT_TRUE(plane.Draw(&plain));

    plane.ComputeBoundingBox();
    // The flat plane gets a box with a slight thickness in z.
    EXPECT_DOUBLE_EQ(plane.GetBoundingBox().MaxZ(), 0.0001);
    EXPECT_DOUBLE_EQ(plane.GetBoundingBox().MaxY(), 3);
}

TEST(y3dPlane, ArchiveVersions)
{
    y3dPlane p;
    // These three values differ from the defaults or are distinctive, so the comparison after
    // loading shows they really travelled through the archive.
    p.outlineOnly = true;
    p.length1 = 12.5;
    p.gridColour = RGB(1, 2, 3);
    const auto bytes = kfxArchiveBytes::Store([&](fwArchive& ar) { p.Serialize(ar); });
    // 4 + 4 + 24 + 1 + 4 + 4 + 1 + 8 + 1 + 4 + 24 + 24 + 8 + 24 + 8 + 1
    EXPECT_EQ(bytes.size(), 144u);
    y3dPlane back;
    kfxArchiveBytes::Load(bytes, [&](fwArchive& ar) { back.Serialize(ar); });
    EXPECT_TRUE(back.outlineOnly);
    EXPECT_EQ(back.length1, 12.5);
    EXPECT_EQ(back.gridColour, RGB(1, 2, 3));

    auto v1 = bytes;
    // The first byte is the low byte of the 4-byte version number, so changing it alone is enough
    // to change the version.
    v1[0] = 1;
    v1.pop_back(); // version 1 ends before outlineOnly, which stays
    y3dPlane old;
    kfxArchiveBytes::Load(v1, [&](fwArchive& ar) { old.Serialize(ar); });
    EXPECT_FALSE(old.outlineOnly);
    EXPECT_EQ(old.length1, 12.5);

    auto v3 = bytes;
    v3[0] = 3;
    try {
        kfxArchiveBytes::Load(v3, [&](fwArchive& ar) { old.Serialize(ar); });
        // Reached only if the load did not throw, which would otherwise pass unnoticed.
        ADD_FAILURE();
    } catch (const fwTextException& e) {
        EXPECT_STREQ(e.what(), "y3dPlane::Serialize - wrong version");
    }
}

TEST(y3dCylinder, BoxArchiveAndDraw)
{
    y3dCylinder c;
    EXPECT_EQ(c.end.x, 100);
    EXPECT_FALSE(c.hasSecondRadius);
    // No explicit computation is needed: asking for the box computes it. The default radius of 50
    // around the X axis gives -50 to 50 in y and z.
    const geBox3& box = c.GetBoundingBox();
    EXPECT_EQ(box.MinY(), -50);
    EXPECT_EQ(box.MaxZ(), 50);
    EXPECT_EQ(box.MaxX(), 100);
    c.axisCode = 2;
    c.start = gePoint3(0, 0, 0);
    c.end = gePoint3(0, 0, 10);
    c.radius = 2;
    // The fields are written directly, which leaves the cached box as it was. Without this call
    // the old box for the X axis would be returned.
    c.InvalidateBoundingBox();
    EXPECT_EQ(c.GetBoundingBox().MinX(), -2);
    EXPECT_EQ(c.GetBoundingBox().MaxY(), 2);

    c.divisions = 7;
    c.alpha = 0.5f;
    // Index 9 in the second triangle points past the three mesh points and serves the draw check
    // below.
    c.SetMesh({gePoint3(0, 0, 0), gePoint3(1, 0, 0), gePoint3(0, 1, 0)}, {{0, 1, 2}, {0, 1, 9}},
              {geVector3(0, 0, 1), geVector3(0, 0, 1)});
    const auto bytes = kfxArchiveBytes::Store([&](fwArchive& ar) { c.Serialize(ar); });
    // 126 bytes, with no share for the mesh: it is not archived, so a loaded cylinder has nothing
    // to draw until a mesh is set.
    EXPECT_EQ(bytes.size(), 4u + 4 + 24 + 4 + 4 + 1 + 24 + 24 + 32 + 4 + 1);
    y3dCylinder back;
    kfxArchiveBytes::Load(bytes, [&](fwArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.axisCode, 2);
    EXPECT_EQ(back.divisions, 7);
    EXPECT_EQ(back.end.z, 10);
    EXPECT_FLOAT_EQ(back.alpha, 0.5f);

    GLRecorder gl;
    EXPECT_TRUE(c.Draw(&gl));
    EXPECT_EQ(gl.vertices, 3); // the triangle with an index outside the mesh is left out
    EXPECT_EQ(gl.calls.front(), "lines");
    // The alpha of 0.5 becomes a byte by truncation: 0.5 * 255 = 127.5 gives 127.
    EXPECT_NE(std::find(gl.calls.begin(), gl.calls.end(), "colour 200 200 200 127"), gl.calls.end());
    EXPECT_EQ(gl.calls.back(), "cap0-");
    GLRecorder empty; // read from an archive: no mesh
    back.Draw(&empty);
    EXPECT_EQ(empty.vertices, 0);

    auto v2 = bytes;
    // Version 2 is refused for the cylinder; each class checks its own version number and names
    // itself in the message.
    v2[0] = 2;
    try {
        kfxArchiveBytes::Load(v2, [&](fwArchive& ar) { back.Serialize(ar); });
        ADD_FAILURE();
    } catch (const fwTextException& e) {
        EXPECT_STREQ(e.what(), "y3dCylinder::Serialize - wrong version");
    }
}

} // namespace
