#pragma once
// The camera of the 3D view: the arcball rotation, pan and zoom, the orthographic or perspective projection
// fitted to a box, and the mapping between window pixels and world points. Everything is computed here with our
// own matrices; the OpenGL view only loads the projection and model-view that this class holds.

#include "geometry/geBox3.h"
#include "geometry/geMatrix4.h"
#include "geometry/gePoint3.h"
#include "geometry/geVector3.h"
#include "geometry/y3dPixelRect.h"
#include "view3d/CBallController.h"

class y3dViewCamera
{
public:
    // The process-wide field-of-view angle in degrees.
    static constexpr double kFieldOfView = 30.0;

    y3dViewCamera();

    // The client size; the arcball's window follows it.
    void SetSize(int w, int h);
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }

    bool IsOrthographic() const { return orthographic; }
    void SetOrthographic(bool ortho) { orthographic = ortho; }

    // Fits the projection to the box; false for an unset box.
    bool FitBox(const geBox3& box);
    bool FitBoxPerspective(const geBox3& box);
    // The model-view from the current rotation, pan and zoom; the projection stays.
    void ApplyViewTransform();
    // Zooms in (direction >= 0) or out by `step`.
    void Zoom(int direction, double step);
    // The pixel mapping from the current matrices; nothing while the size is 0.
    void ComputePixelMapping();

    void ProjectPoint(const gePoint3& p, int out[2]) const;
    bool ProjectBox(const geBox3& box, y3dPixelRect& r, bool clip) const;
    void PixelToWorld(int x, int y, gePoint3& p) const;
    gePoint3 UnprojectPixel(int x, int y, double planeZ) const;
    gePoint3 EyeToWorld(const gePoint3& p) const;
    void ClipRectToClient(y3dPixelRect& r) const;
    void ClampRect(int& x0, int& y0, int& x1, int& y1) const;

    CBallController& GetArcball() { return arcball; }
    const CBallController& GetArcball() const { return arcball; }

    const geMatrix4& GetProjection() const { return projection; }
    const geMatrix4& GetModelView() const { return modelView; }
    const geMatrix4& GetWorldToPixel() const { return worldToPixel; }
    const geVector3& GetViewDirection() const { return viewDir; }
    const gePoint3& GetCentre() const { return centre; }
    void SetCentre(const gePoint3& c) { centre = c; }

    double panX = 0;
    double panY = 0;
    double visibleWidth = 1.0;
    double visibleHeight = 1.0;
    double nearPlane = 1.0;
    double farPlane = 100.0;
    double fieldOfView = kFieldOfView;
    double scale = 1.0;
    double cameraDistance = 49.5;

private:
    // The arcball's matrix as OpenGL's glMultMatrixf applies it, and R itself (the floats read row by row).
    geMatrix4 ArcballGL() const;
    geMatrix4 ArcballRows() const;
    gePoint3 UnProject(double wx, double wy, double wz) const;

    int width = -1;
    int height = -1;
    bool orthographic = false;
    CBallController arcball;
    gePoint3 centre;
    bool rotationValid = false;
    geMatrix4 worldToPixel;
    geMatrix4 eyeToWorld;
    geMatrix4 rotation;
    geMatrix4 projection;
    geMatrix4 modelView;
    geVector3 viewDir;
    geVector3 pixelStepX;
    geVector3 pixelStepY;
    gePoint3 pixelOrigin;
};
