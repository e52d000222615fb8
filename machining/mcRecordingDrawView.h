#pragma once
// A 3D view without a window that records what a drawable asks of it: pen colours, the depth test and line
// strips, in order. Tools and checks read a drawable's drawing from it.

#include "geometry/y3dGraphicsView.h"
#include "view3d/y3dGLDrawing.h"

#include <QJsonArray>

#include <vector>

class mcRecordingDrawView : public y3dGraphicsView, public y3dGLDrawing
{
public:
    struct Call
    {
        enum Kind
        {
            pen,
            depthTest,
            strip,
        } kind = pen;
        COLORREF colour = 0;          // pen
        bool on = false;              // depthTest
        std::vector<gePoint3> points; // strip
    };

    const std::vector<Call>& GetCalls() const { return m_calls; }
    // The calls as [{"op":"pen","colour":[r,g,b]} | {"op":"depthTest","on":b} | {"op":"strip","points":[..]}].
    QJsonArray CallsToJson() const;

    // y3dGLDrawing: the depth test and line strips are recorded, the rest of the state is not.
    void SetCapability(Capability capability, bool on) override;
    void SetPolygonFill(bool) override {}
    void SetAlphaBlendFunction() override {}
    void SetColour(uint8_t, uint8_t, uint8_t, uint8_t) override {}
    void Begin(Primitive primitive) override;
    void Normal(const geVector3&) override {}
    void Vertex(const gePoint3& p) override;
    void End() override;

protected:
    void SelectPen(COLORREF colour) override;
    void DrawLineStrip(const gePoint2* points, int n, double z, COLORREF colour) override;

private:
    std::vector<Call> m_calls;
    bool m_inStrip = false;
};
