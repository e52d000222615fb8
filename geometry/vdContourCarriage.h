#pragma once
// A position on a contour as a span index and a parameter within that span (0 at its start, 1 at its end). It
// holds no pointer to the contour: every operation takes the contour it is applied to, so a carriage can be
// stored with other data and applied to the same contour again later. On a contour other than the one it was
// made on it names whatever span its index names there.

#include "geometry/gePoint2.h"
#include "platform/fw/fwObject.h"

#include <cstdint>

class fwArchive;
class QJsonObject;
class vdContour;

class vdContourCarriage : public fwObject
{
    FW_DECLARE_SERIAL(vdContourCarriage)
public:
    // Invalid: index -1, parameter 0.
    vdContourCarriage();
    vdContourCarriage(const vdContourCarriage& other);
    vdContourCarriage& operator=(const vdContourCarriage& other);
    // The position on the contour nearest to p; invalid for a null or empty contour.
    vdContourCarriage(const vdContour* contour, const gePoint2& p);
    // Exactly these values; invalid (-1, 0) for a negative index or a parameter outside [0, 1].
    vdContourCarriage(int spanIndex, double parameter);
    ~vdContourCarriage() override;

    bool IsInvalid() const { return m_spanIndex < 0; }
    int SpanIndex() const { return m_spanIndex; }
    double SpanParameter() const { return m_parameter; }

    // The point at the position; the unset point for a null or empty contour, an invalid carriage or an index
    // that names no span.
    gePoint2 Position(const vdContour* contour) const;
    // Moves to the position nearest to p and returns that point; the unset point (nothing moved) for a null or
    // empty contour or an unset p.
    gePoint2 UpdatePosition(const vdContour* contour, const gePoint2& p);
    // Moves along the contour by the distance: forward along the span direction when positive, backward when
    // negative, around the end of a closed contour. Running off an open contour stops at its end and answers
    // whether the overshoot was below 10 x the tolerance. False (unchanged) for a null or empty contour, an
    // invalid carriage, a distance that is not a number, and a move that needs more than twice as many span
    // steps as the contour has spans. A distance of 0 is true without change.
    bool Move(const vdContour* contour, double distance);
    bool MoveForward(const vdContour* contour, double distance);
    bool MoveBackward(const vdContour* contour, double distance);

    // Version 1: the index, the parameter. Reading refuses other versions ("vdContourCarriage::Serialize -
    // wrong version") and a parameter that is not a finite number.
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

private:
    int32_t m_spanIndex = -1;
    double m_parameter = 0.0;
};
