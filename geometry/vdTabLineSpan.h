#pragma once
// The line over a holding tab of a profile toolpath: a line with the tab's thickness and the fractions of
// that thickness at its start and end (1 and 1 for a flat tab of full height).

#include "geometry/vdLineSpan.h"

class vdTabLineSpan : public vdLineSpan
{
    FW_DECLARE_SERIAL(vdTabLineSpan)
public:
    // Type -1, unset points, thickness 0, both Z parameters 1.
    vdTabLineSpan();
    // Type TabLine, Z parameters 1.
    vdTabLineSpan(const gePoint3& start, const gePoint3& end, double thickness);

    // The vdLineSpan record, then version 2, thickness, start and end Z parameters. Version 1 holds the
    // thickness alone.
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

    vdSpan* Clone() const override;
    // As the line; both pieces are tab lines of the same thickness with the Z parameters interpolated.
    bool SplitAtParameter(double t, vdSpan** first, vdSpan** second) const override;
    // As the line, and the Z parameters swap with the ends, so a ramped tab keeps its ramp where it was.
    bool Reverse() override;

    double Thickness() const { return m_thickness; }
    void SetThickness(double thickness) { m_thickness = thickness; }
    double StartZParameter() const { return m_startZ; }
    double EndZParameter() const { return m_endZ; }
    // Sets both parameters, each clamped to [0, 1].
    void Set3dTabParameters(double start, double end);
    // A ramped tab: the two parameters differ.
    bool Is3D() const { return m_startZ != m_endZ; }
    // The start's z becomes StartZParameter x Thickness (added to its present z unless absolute), then the
    // end's likewise with EndZParameter.
    void ApplyZParameters(bool absolute);

protected:
    bool AcceptsTypeCode(int32_t code) const override;

private:
    double m_thickness = 0.0;
    double m_startZ = 1.0;
    double m_endZ = 1.0;
};
