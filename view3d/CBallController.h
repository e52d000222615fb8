#pragma once
// The virtual trackball of the 3D view: mouse positions map onto a sphere (or, far from the centre, onto a
// hyperbolic sheet) and each move turns the previous and current positions into a rotation that multiplies into
// the orientation. Single-precision arithmetic throughout.

#include "view3d/bcUnitQuaternion.h"

class CBallController
{
public:
    // The radius (in normalised window units) is clamped to 0.1 .. 1.
    explicit CBallController(float radius = 0.8f, const bcUnitQuaternion& orientation = bcUnitQuaternion());
    virtual ~CBallController();

    // The client rectangle (left, top, right, bottom).
    void SetWindowRect(int left, int top, int right, int bottom);
    void MouseDown(int px, int py);
    void MouseMove(int px, int py);
    void MouseUp(int px, int py);
    // Ends any drag.
    void SetOrientation(const bcUnitQuaternion& q);
    // The orientation's matrix.
    void GetMatrix(float m[16]) const;

    const bcUnitQuaternion& GetOrientation() const { return m_orientation; }
    float GetRadius() const { return m_radius; }
    bool IsDragging() const { return m_dragging; }

    // The window point in normalised coordinates: the centre is (0, 0), y up, the edges at -1 and 1.
    bcVector3 Normalise(int px, int py) const;
    // The normalised point (x, y) on the trackball.
    bcVector3 MapToSphere(float nx, float ny) const;
    // The rotation from the mapped point p to q.
    bcUnitQuaternion RotationFromPoints(const bcVector3& p, const bcVector3& q) const;

    // The orientations of the standard views.
    static bcUnitQuaternion PlanOrientation();
    static bcUnitQuaternion IsoOrientation();
    static bcUnitQuaternion AlongXOrientation();
    static bcUnitQuaternion AlongYOrientation();

private:
    bcUnitQuaternion m_orientation;
    float m_radius;
    float m_windowWidth = 0.0f;
    float m_windowHeight = 0.0f;
    float m_dragStartX = 0.0f;
    float m_dragStartY = 0.0f;
    bool m_dragging = false;
};
