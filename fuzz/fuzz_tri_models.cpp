// Feeds arbitrary bytes as an archive of the triangle models, tabs and relief machining data: every object read is
// shown, measured, walked triangle by triangle and drawn into a view that touches every vertex it is given.
// Anything but a clean refusal or exception is a fault.
#include "geometry/y3dGraphicsView.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "view3d/triGLDrawing.h"
#include "view3d/triMachiningData.h"
#include "view3d/triModel.h"
#include "view3d/y3dGLDrawing.h"

#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// One object stands in for all three drawing interfaces, so it can be handed to Draw and also
// receive the calls made through the other two. Adding coordinates into sum forces real reads of
// the points and normals passed in, which makes a dangling or out-of-range reference show up here.
class TouchingView : public y3dGraphicsView, public y3dGLDrawing, public triGLDrawing
{
public:
    void SetCapability(Capability, bool) override {}
    void SetPolygonFill(bool) override {}
    void SetAlphaBlendFunction() override {}
    void SetColour(uint8_t, uint8_t, uint8_t, uint8_t) override {}
    void Begin(Primitive) override {}
    void Normal(const geVector3& n) override { sum += n.x + n.y + n.z; }
    void Vertex(const gePoint3& p) override { sum += p.x + p.y + p.z; }
    void End() override {}
    void PushTransform(const geMatrix4&) override {}
    void PopTransform() override {}
    void DrawAxisArrowX(const gePoint3& o, double a, double, double, double, double, double, double, double, COLORREF,
                        bool) override
    {
        sum += o.x + a;
    }
    void DrawAxisArrowY(const gePoint3& o, double a, double, double, double, double, double, double, double, COLORREF,
                        bool) override
    {
        sum += o.y + a;
    }
    void DrawBoxOutline(const geBox3& box) override { sum += box.MinX(); }
    double sum = 0;

protected:
    void SelectPen(COLORREF) override {}
    void DrawLineStrip(const gePoint2*, int, double, COLORREF) override {}
};

// Triangle callback for ForEachTriangle. The user pointer must be the address of a double, as the
// cast cannot check it. One coordinate from each corner is enough to read through all three
// references.
bool Touch(const gePoint3& a, const gePoint3& b, const gePoint3& c, void* user)
{
    *static_cast<double*>(user) += a.x + b.y + c.z;
    return true;
}

// Accepts null so that the result of a cast can be passed straight in.
template <class T> void Walk(T* obj, TouchingView& view)
{
    if (!obj)
        return;
    (void)obj->CountTriangles();
    obj->ForEachTriangle(Touch, &view.sum);
    (void)obj->GetBoundingBox();
    obj->Draw(&view);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fwMemFile file(data, size);
    fwArchive ar(&file, fwArchive::load);
    std::vector<std::unique_ptr<fwObject>> owned;
    TouchingView view;
    // Only fwException counts as a refusal; an exception of another type leaves the function and
    // ends the run as a fault. Objects read before the throw stay in owned.
    try {
        while (!ar.AtEnd()) {
            fwObject* obj = ar.ReadObject(fwObject::ThisClass());
            if (!obj)
                continue;
            // The archive can return an object it already gave out. Taking ownership again would
            // delete it twice, so only new ones are stored, and the question must come before the
            // next read.
            if (ar.LastObjectWasNew())
                owned.emplace_back(obj);
            QJsonObject fields;
            obj->Dump(fields);
            if (auto* mesh = fwDynamicCast<triIndexedTriMesh>(obj)) {
                mesh->ForEachTriangle(Touch, &view.sum);
                (void)mesh->GetBoundingBox();
            }
            Walk(fwDynamicCast<triModel>(obj), view);
            Walk(fwDynamicCast<triModelTab>(obj), view);
            Walk(fwDynamicCast<triModelTabList>(obj), view);
            if (auto* margins = fwDynamicCast<triModelMargins>(obj))
                (void)margins->HasMargins();
        }
    } catch (const fwException&) {
    }
    // Reached after a normal end and after a caught exception alike, while the objects in owned
    // still exist.
    ar.Abort();
    return 0;
}
