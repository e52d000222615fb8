/*
 * Computes the projection and model-view matrices of a view and, from them, the mapping between
 * world points and window pixels. A fit sets the visible extents, planes, scale and both matrices;
 * ApplyViewTransform rebuilds just the model-view after a turn or pan. These and Zoom end in
 * ComputePixelMapping, whose results the projecting and pixel methods read. SetSize must come
 * before a fit, because the aspect ratio divides by the window's sides. DBL_MAX in a matrix's
 * first element marks it as not yet computed.
 */
#include "view3d/y3dViewCamera.h"

#include "geometry/geFunctions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

geMatrix4 Ortho(double l, double r, double b, double t, double n, double f)
{
    return geMatrix4(geVector4(2 / (r - l), 0, 0, -(r + l) / (r - l)), geVector4(0, 2 / (t - b), 0, -(t + b) / (t - b)),
                     geVector4(0, 0, -2 / (f - n), -(f + n) / (f - n)), geVector4(0, 0, 0, 1));
}

geMatrix4 Frustum(double l, double r, double b, double t, double n, double f)
{
    return geMatrix4(geVector4(2 * n / (r - l), 0, (r + l) / (r - l), 0),
                     geVector4(0, 2 * n / (t - b), (t + b) / (t - b), 0),
                     geVector4(0, 0, -(f + n) / (f - n), -2 * f * n / (f - n)), geVector4(0, 0, -1, 0));
}

geMatrix4 Translate(double x, double y, double z)
{
    return TranslationMatrix3D(geVector3(x, y, z));
}

geMatrix4 Scale(double x, double y, double z)
{
    return ScalingMatrix3D(geVector3(x, y, z));
}

// p through m with division by w.
gePoint3 Transform(const geMatrix4& m, const gePoint3& p)
{
    const geVector4 v = m * geVector4(p);
    if (v.w == 0)
        return gePoint3(v.x, v.y, v.z);
    return gePoint3(v.x / v.w, v.y / v.w, v.z / v.w);
}

} // namespace

y3dViewCamera::y3dViewCamera() : arcball(0.8f, bcUnitQuaternion(0.0f, bcVector3(0, 1, 0))) {}

void y3dViewCamera::SetSize(int w, int h)
{
    width = w;
    height = h;
    arcball.SetWindowRect(0, 0, w, h);
}

geMatrix4 y3dViewCamera::ArcballGL() const
{
    float m[16];
    arcball.GetMatrix(m);
    return geMatrix4(m, true);
}

geMatrix4 y3dViewCamera::ArcballRows() const
{
    float m[16];
    arcball.GetMatrix(m);
    return geMatrix4(m, false);
}

bool y3dViewCamera::FitBox(const geBox3& box)
{
    if (box.IsInvalid())
        return false;
    const double d = (box.TRC() - box.BLC()).Length();
    const double a = double(height) / double(width);
    // The diagonal is the box's largest extent in any direction, so this size holds at every
    // rotation. For d = 100 in an 800 x 400 window a is 0.5, giving a visible height of 105 and a
    // width of 210.
    visibleWidth = visibleHeight = 1.05 * d;
    if (width < height)
        visibleHeight = a * 1.05 * d;
    else
        visibleWidth = 1.05 * d / a;
    if (!orthographic)
        return FitBoxPerspective(box);

    y3dPixelRect r;
    if (!viewDir.IsInvalid() && worldToPixel[0].x != DBL_MAX && ProjectBox(box, r, false)) {
        gePoint3 p;
        gePoint3 q;
        PixelToWorld(r.right, r.bottom, p);
        PixelToWorld(r.left, r.top, q);
        const double lw = std::fabs(p.x - q.x);
        const double lh = std::fabs(p.y - q.y);
        if (lw > 0 && lh > 0 && width > 0 && height > 0) {
            // The side with fewer pixels per unit limits the fit. With lw = 100 and lh = 20 in 800
            // x 400, 20 > 8, so the width decides: 105 by 52.5. The result is taken only when it
            // is smaller than the diagonal fit.
            if (double(height) / lh > double(width) / lw) {
                if (1.05 * lw < visibleWidth) {
                    visibleWidth = 1.05 * lw;
                    visibleHeight = visibleWidth * a;
                }
            } else if (1.05 * lh < visibleHeight) {
                visibleHeight = 1.05 * lh;
                visibleWidth = visibleHeight / a;
            }
        }
    }
    scale = 1;
    centre = box.Centre();
    nearPlane = 1;
    // The box centre lies midway between the planes. For d = 100 they are at 1 and 211 and the
    // centre at 106, so a box reaching 50 either way stays between them at any rotation.
    farPlane = 2.1 * d + 1;
    projection = Ortho(-visibleWidth / 2, visibleWidth / 2, -visibleHeight / 2, visibleHeight / 2, nearPlane, farPlane);
    cameraDistance = (nearPlane + farPlane) / 2;
    rotation = ArcballRows();
    rotationValid = true;
    // Read from the right: the centre moves to the origin, the arcball turns the scene, then pan
    // and camera distance shift it.
    modelView = Translate(panX * visibleWidth, panY * visibleHeight, -cameraDistance) * ArcballGL() *
                Translate(-centre.x, -centre.y, -centre.z);
    ComputePixelMapping();
    return true;
}

bool y3dViewCamera::FitBoxPerspective(const geBox3& box)
{
    if (orthographic || box.IsInvalid())
        return false;
    centre = box.Centre();
    fieldOfView = std::min(kFieldOfView, 88.0);
    geBox3 turned;
    for (int k = 0; k < 8; ++k) {
        gePoint3 c((k & 1) ? box.MaxX() : box.MinX(), (k & 2) ? box.MaxY() : box.MinY(),
                   (k & 4) ? box.MaxZ() : box.MinZ());
        if (rotationValid)
            c = rotation * c;
        turned.Merge(c);
    }
    const double ex = turned.XLength();
    const double ey = turned.YLength();
    const double ez = turned.ZLength();
    const double g = fieldOfView / 2 * kDegreesToRadians;
    const double tg = std::tan(g);
    // With the 30-degree field g is 15 degrees and tg about 0.268, so nearPlane is about 5.60 and
    // o below about 4.10.
    nearPlane = 1.5 / tg;
    const double a = double(width) / double(height);
    // Twice the height where the ray at angle g from the eye meets the 45-degree line from the near plane.
    const double denom = std::cos(g) - std::sin(g);
    const double o = std::fabs(denom) > 1e-12 ? 3 / (1 - tg) : 1.1 * nearPlane;
    // A flat box has a zero extent, which would divide by zero in the scale.
    const double exv = ex > 0 ? ex : 0.01;
    const double eyv = ey > 0 ? ey : 0.01;
    scale = 1.2 * std::min(o / exv, (o / a) / eyv);
    // Half the scaled depth plus nearPlane plus o: the front of the measured box lies o beyond the
    // near plane.
    cameraDistance = ez * scale / 2 + nearPlane + o;
    farPlane = cameraDistance + o;
    projection = Frustum(-1.5, 1.5, -1.5 / a, 1.5 / a, nearPlane, 3 * farPlane);
    visibleWidth = 2 * cameraDistance * tg / scale;
    visibleHeight = visibleWidth / a;
    rotation = ArcballRows();
    rotationValid = true;
    modelView = Translate(visibleWidth * panX, visibleHeight * panY, -cameraDistance) * Scale(scale, scale, scale) *
                ArcballGL() * Translate(-centre.x, -centre.y, -centre.z);
    ComputePixelMapping();
    return true;
}

void y3dViewCamera::ApplyViewTransform()
{
    rotation = ArcballRows();
    rotationValid = true;
    const gePoint3 c = centre.IsInvalid() ? gePoint3(0, 0, 0) : centre;
    // Pan is a fraction of the visible size; times scale it is in eye units, because the shift is
    // applied after the scaling.
    modelView = Translate(visibleWidth * panX * scale, visibleHeight * panY * scale, -cameraDistance) * ArcballGL() *
                Scale(scale, scale, scale) * Translate(-c.x, -c.y, -c.z);
    ComputePixelMapping();
}

// f is the factor on the visible size: a step of 0.2 gives 0.8 inwards and 1.2 outwards, so one of
// each leaves 0.96, not 1. The step must stay below 1 to keep the size positive.
void y3dViewCamera::Zoom(int direction, double step)
{
    const double f = direction < 0 ? 1 + step : 1 - step;
    visibleWidth *= f;
    visibleHeight *= f;
    if (orthographic) {
        projection =
            Ortho(-visibleWidth / 2, visibleWidth / 2, -visibleHeight / 2, visibleHeight / 2, nearPlane, farPlane);
    } else {
        // The new scale reaches the model-view at the next ApplyViewTransform. Dividing the pan
        // keeps its world offset, pan times visible size, unchanged.
        scale /= f;
        panX /= f;
        panY /= f;
    }
    ComputePixelMapping();
}

void y3dViewCamera::ComputePixelMapping()
{
    if (width <= 0 || height <= 0 || projection[0].x == DBL_MAX || modelView[0].x == DBL_MAX)
        return;
    // Normalised coordinates from -1 to 1 move to 0 to 2 and then to 0 to width or height, with y
    // counted from the bottom.
    worldToPixel = Scale(width / 2.0, height / 2.0, 1) * Translate(1, 1, 0) * projection * modelView;
    geMatrix4 inverse;
    if (modelView.Invert(inverse))
        eyeToWorld = inverse;
    const geVector4 rz = rotation * geVector4(0, 0, 1, 0);
    geVector3 z(rz.x, rz.y, rz.z);
    z.Normalize();
    // Set before the UnprojectPixel calls below, which follow viewDir in an orthographic view.
    viewDir = -z;
    const gePoint3 p0 = UnprojectPixel(0, 0, 0);
    const gePoint3 p2 = UnprojectPixel(width - 1, height - 1, 0);
    const gePoint3 p3 = UnprojectPixel(0, height - 1, 0);
    pixelOrigin = p3;
    pixelStepX = (p2 - p3) / double(width);
    pixelStepY = (p0 - p3) / double(height);
}

gePoint3 y3dViewCamera::UnProject(double wx, double wy, double wz) const
{
    geMatrix4 inverse;
    const geMatrix4 pm = projection * modelView;
    if (!pm.Invert(inverse))
        return gePoint3();
    const geVector4 in(wx / width * 2 - 1, wy / height * 2 - 1, 2 * wz - 1, 1);
    const geVector4 out = inverse * in;
    if (out.w == 0)
        return gePoint3();
    return gePoint3(out.x / out.w, out.y / out.w, out.z / out.w);
}

gePoint3 y3dViewCamera::UnprojectPixel(int x, int y, double planeZ) const
{
    if (width <= 0 || height <= 0)
        return gePoint3();
    const gePoint3 a = UnProject(x, height - y, nearPlane);
    if (!orthographic || a.IsInvalid())
        return a;
    // Seen nearly along x or y, a plane of constant z is almost edge-on, so the hit could lie very
    // far away.
    if (std::fabs(viewDir.x) > 0.999 || std::fabs(viewDir.y) > 0.999)
        return a;
    // The ray from A along the view direction meets z = planeZ (forwards or, failing that, backwards) unless it
    // runs parallel to the plane.
    if (viewDir.z != 0) {
        // With a.z = 80, viewDir.z = -1 and planeZ = 0, t is 80 and the point lands on z = 0.
        const double t = (planeZ - a.z) / viewDir.z;
        return a + t * viewDir;
    }
    const gePoint3 b = UnProject(x, height - y, farPlane);
    return gePoint3((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
}

void y3dViewCamera::ProjectPoint(const gePoint3& p, int out[2]) const
{
    const gePoint3 q = Transform(worldToPixel, p);
    out[0] = int(q.x + 0.5);
    // Flips y to count from the top: at height 400, a q.y of 0.2 rounds to 0 and gives row 399.
    out[1] = height - int(q.y + 0.5) - 1;
}

bool y3dViewCamera::ProjectBox(const geBox3& box, y3dPixelRect& r, bool clip) const
{
    if (box.IsInvalid() || worldToPixel[0].x == DBL_MAX)
        return false;
    bool first = true;
    for (int k = 0; k < 8; ++k) {
        const gePoint3 c((k & 1) ? box.MaxX() : box.MinX(), (k & 2) ? box.MaxY() : box.MinY(),
                         (k & 4) ? box.MaxZ() : box.MinZ());
        int px[2];
        ProjectPoint(c, px);
        if (first) {
            r = {px[0], px[1], px[0], px[1]};
            first = false;
        } else {
            r.left = std::min(r.left, px[0]);
            r.right = std::max(r.right, px[0]);
            r.top = std::min(r.top, px[1]);
            r.bottom = std::max(r.bottom, px[1]);
        }
    }
    if (!clip)
        return true;
    // Tested before clamping, which would turn a rectangle from 900 to 950 in an 800-wide window
    // into one from 900 to 799.
    if (r.right < 0 || r.left > width - 1 || r.bottom < 0 || r.top > height - 1)
        return false;
    ClampRect(r.left, r.top, r.right, r.bottom);
    return true;
}

void y3dViewCamera::PixelToWorld(int x, int y, gePoint3& p) const
{
    if (pixelOrigin.IsInvalid()) {
        p = gePoint3();
        return;
    }
    p = pixelOrigin + double(x) * pixelStepX + double(height - y - 1) * pixelStepY;
}

gePoint3 y3dViewCamera::EyeToWorld(const gePoint3& p) const
{
    if (eyeToWorld[0].x == DBL_MAX)
        return p;
    return eyeToWorld * p;
}

void y3dViewCamera::ClipRectToClient(y3dPixelRect& r) const
{
    // std::clamp needs an upper bound not below the lower one, and width starts at -1, hence the
    // max. Unlike in ClampRect, a rectangle wholly outside collapses onto the nearest edge.
    r.left = std::clamp(r.left, 0, std::max(0, width - 1));
    r.right = std::clamp(r.right, 0, std::max(0, width - 1));
    r.top = std::clamp(r.top, 0, std::max(0, height - 1));
    r.bottom = std::clamp(r.bottom, 0, std::max(0, height - 1));
    if (r.left > r.right)
        r.left = r.right;
    if (r.top > r.bottom)
        r.top = r.bottom;
}

void y3dViewCamera::ClampRect(int& x0, int& y0, int& x1, int& y1) const
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width - 1);
    y1 = std::min(y1, height - 1);
}
