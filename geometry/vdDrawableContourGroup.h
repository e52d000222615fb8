#pragma once
// A contour group shown as flat polylines in the 3D view: each contour polygonized at a fixed chord tolerance and
// drawn at one height in one colour. The drawable owns its group.

#include "geometry/y3dDrawable.h"
#include "util/utColour.h"

class vdContourGroup;

class vdDrawableContourGroup : public y3dDrawable
{
    FW_DECLARE_SERIAL(vdDrawableContourGroup)
public:
    // Chord tolerance for drawing in millimetres, given by the constructor.
    static constexpr double kDefaultDrawTolerance = 0.03;
    // Millimetres to inches.
    static constexpr double kInchesPerMillimetre = 0.03937007874;

    // Takes ownership of the group (which may be null).
    explicit vdDrawableContourGroup(vdContourGroup* group);
    ~vdDrawableContourGroup() override;

    vdContourGroup* GetGroup() const { return m_group; }
    double GetDrawTolerance() const { return drawTolerance; }
    void SetDrawTolerance(double tolerance) { drawTolerance = tolerance; }
    double GetZ() const { return m_z; }
    void SetZ(double z) { m_z = z; }
    COLORREF GetColour() const { return COLORREF(m_colour); }
    void SetColour(COLORREF colour) { m_colour = int32_t(colour); }

    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

    bool DrawsBackground() const override;
    bool HitTest(const geRay3& ray, double tolerance) const override;
    // Draws every contour as one line strip at height z in the colour; false without a view.
    bool Draw(y3dGraphicsView* view) override;
    // The group's box made flat at z - 0.0001; an invalid box of the group leaves the cached box as it is.
    void ComputeBoundingBox() override;

    double drawTolerance;

private:
    // The form created by name when read back: tolerance 0 until read.
    vdDrawableContourGroup();

    vdContourGroup* m_group = nullptr;
    double m_z = 0.0;
    int32_t m_colour = 0;
};
