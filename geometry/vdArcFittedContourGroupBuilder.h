#pragma once
// Turns the curves that the approximation library delivers back into contours: one contour per curve, of lines,
// arcs and Beziers (elliptic arcs are not taken), collected in an owning group.

#include "engines/powerapx/src/ApxFrontEnd.h"

class vdContour;
class vdContourGroup;

class vdArcFittedContourGroupBuilder : public apx::OutputHandler
{
public:
    // Every contour built gets this closure tolerance.
    explicit vdArcFittedContourGroupBuilder(double tolerance);
    ~vdArcFittedContourGroupBuilder() override;
    vdArcFittedContourGroupBuilder(const vdArcFittedContourGroupBuilder&) = delete;
    vdArcFittedContourGroupBuilder& operator=(const vdArcFittedContourGroupBuilder&) = delete;

    void OnCurveBegin(int elementCount, double x, double y) override;
    void OnLine(double x1, double y1, double x2, double y2) override;
    void OnArc(double x1, double y1, double x2, double y2, double cx, double cy, bool ccw) override;
    void OnBezier(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) override;
    void OnCurveEnd() override;

    // The group built so far; the caller takes it and the builder then holds none.
    vdContourGroup* TakeGroup();
    const vdContourGroup* Group() const { return m_group; }

private:
    void StartAt(double x, double y);

    vdContour* m_current = nullptr;
    vdContourGroup* m_group;
    double m_tolerance;
};
