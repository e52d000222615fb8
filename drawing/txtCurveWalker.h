#pragma once
// Walks a base curve: moves a signed distance along its polyline and reports the point reached, offset
// perpendicular to the curve, and the left normal of the direction of travel.

#include "geometry/gePoint2.h"
#include "geometry/geVector2.h"

class txtBaseCurve;

class txtCurveWalker
{
public:
    enum StartMode
    {
        kStart = 0,
        kEnd = 1,
        kMiddle = 2
    };

    txtCurveWalker() = default;

    // Stores the curve (which must outlive the walker) and the offset, then Reset(0, mode).
    bool Init(const txtBaseCurve* curve, double offset, int mode);
    // To the start, the end or the middle, then a move by the distance without wrapping; false for another mode.
    bool Reset(double distance, int mode);
    void ToStart();
    void ToEnd();
    // False when the move runs past an end (the walker then stands at that end) or the curve has no length.
    bool Move(double distance, bool wrap);

    gePoint2 GetPoint();
    geVector2 GetNormal();

    double GetOffset() const { return m_offset; }
    void SetOffset(double offset) { m_offset = offset; }
    double GetPosition() const { return m_position; }
    int GetSegment() const { return m_segment; }
    double GetWithin() const { return m_within; }
    const txtBaseCurve* GetCurve() const { return m_curve; }

private:
    bool MoveForwards(double target);
    bool MoveBackwards(double target);

    const txtBaseCurve* m_curve = nullptr;
    double m_offset = 0.0;
    double m_position = 0.0;
    int m_segment = 0;
    double m_within = 0.0;
    geVector2 m_normal;
};
