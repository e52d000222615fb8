#pragma once
// The curve a text block lays its lines along: a copy of a contour (a straight segment for ordinary text)
// flattened into a polyline, with the length of every segment and their sum.

#include "geometry/gePoint2.h"
#include "platform/fw/fwObject.h"

#include <cstdint>
#include <vector>

class geMatrix3;
class vdContour;

class txtBaseCurve : public fwObject
{
    FW_DECLARE_SERIAL(txtBaseCurve)
public:
    static constexpr int32_t kVersion = 1;

    txtBaseCurve();
    // One line from a to b (tag -1, tolerance 0.001).
    txtBaseCurve(const gePoint2& a, const gePoint2& b);
    // A copy of a non-empty contour; a null or empty one leaves no contour and empty tables.
    explicit txtBaseCurve(const vdContour* contour);
    ~txtBaseCurve() override;
    txtBaseCurve(const txtBaseCurve&) = delete;
    txtBaseCurve& operator=(const txtBaseCurve&) = delete;

    txtBaseCurve* Clone() const;
    // Polygonises the contour at ten times its tolerance; false without a contour or with fewer than two points.
    bool BuildTables();
    void ComputeLengths();
    void Transform(const geMatrix3& m);

    const vdContour* GetContour() const { return m_contour; }
    const std::vector<gePoint2>& GetPoints() const { return m_points; }
    const std::vector<double>& GetLengths() const { return m_lengths; }
    int GetSegmentCount() const { return int(m_lengths.size()); }
    double GetLength() const { return m_length; }
    gePoint2 GetEndPoint() const;
    gePoint2 GetMidPoint() const;

    void Serialize(fwArchive& ar) override;

private:
    vdContour* m_contour = nullptr;
    std::vector<gePoint2> m_points;
    std::vector<double> m_lengths;
    double m_length = 0.0;
};
