#pragma once
// A span: one segment of a contour. The base class is also the point span; lines, tab lines, arcs and
// Beziers derive from it. Every span reports the points of its chordal approximation to a callback
// (Polygonize), from which lengths, polygons, areas and extents are built.
//
// The type integer keeps the span type code in its low byte; higher bits are flags of other operations
// (0x100 marks the corner arcs of offset clean-up). Every type test looks at the low byte; archives store the
// whole integer; clones and split pieces take the low byte only.

#include "geometry/geFunctions.h"
#include "platform/fw/fwObject.h"

#include <cstdint>
#include <vector>

class fwArchive;
class QJsonObject;

enum vdSpanType : int32_t
{
    Undefined = -1,
    Arc = 0,
    NormalLine = 1,
    TempLine1 = 2,
    TempLine2 = 3, // marks corner spans of offset contours
    TempLine3 = 4, // marks corner spans of offset contours
    Point = 5,
    Bezier = 6,
    TabLine = 7,
    LeadInLine = 8,
    LeadOutLine = 9,
    OvercutLine = 10,
    LeadInArc = 11,
    LeadOutArc = 12,
    OvercutArc = 13,
    LinkOutLine = 14,
    LinkBackLine = 15,
};

// The line code of the links between the stacked passes of a flute: one above the highest named type, a line of
// its own that the type predicates below do not count as a line type (the move stream cuts it as a plunge).
inline constexpr int32_t vdPassLinkLine = 16;

// The flag bit of the corner arcs made by the clean-up of offset contours.
inline constexpr int32_t vdCornerArcFlag = 0x100;

// Type predicates on the low byte of a type integer.
constexpr bool vdIsLineType(int32_t type)
{
    switch (type & 0xFF) {
    case NormalLine:
    case TempLine1:
    case TempLine2:
    case TempLine3:
    case TabLine:
    case LeadInLine:
    case LeadOutLine:
    case OvercutLine:
    case LinkOutLine:
    case LinkBackLine:
        return true;
    default:
        return false;
    }
}
constexpr bool vdIsArcType(int32_t type)
{
    const int32_t t = type & 0xFF;
    return t == Arc || t == LeadInArc || t == LeadOutArc || t == OvercutArc;
}
constexpr bool vdIsBezierType(int32_t type)
{
    return (type & 0xFF) == Bezier;
}

// A point the interactive snapping can jump to.
struct vdSnapPoint
{
    enum Kind
    {
        none = 0,
        node = 1,
        spanMidPoint = 2,
        arcCentre = 3,
        centreOfGravity = 4
    };
    int type = none;
    gePoint2 position; // unset until filled
};

class vdSpan;

// The polygonizing callback: one call per point of the chordal approximation. kind: 0 the span's start
// (always the first call), 1 an inner point, 2 the end (the last call). pieceType: the type of the piece that
// ends at the point (1 for a straight chord; an arc reported by its ends alone passes its own type). Return
// false to stop the walk.
using vdPolygonizeCallback = bool (*)(const gePoint3& point, int kind, const vdSpan* span, int pieceType, void* user);

class vdSpan : public fwObject
{
    FW_DECLARE_SERIAL(vdSpan)
public:
    // Type -1, both points unset.
    vdSpan();
    // A point span (type 5) at p.
    explicit vdSpan(const gePoint3& p);
    ~vdSpan() override;

    // The points as stored, and their x and y.
    const gePoint3& StartPoint3D() const { return m_start; }
    const gePoint3& EndPoint3D() const { return m_end; }
    gePoint2 StartPoint2D() const { return gePoint2(m_start.x, m_start.y); }
    gePoint2 EndPoint2D() const { return gePoint2(m_end.x, m_end.y); }

    // The low byte of the type integer (255 for a default-constructed span).
    vdSpanType Type() const { return vdSpanType(m_type & 0xFF); }
    // The whole type integer, flags included.
    int32_t TypeInteger() const { return m_type; }
    // Sets the whole type integer (used for the flag bits; the low byte must stay a code of this class).
    void SetTypeInteger(int32_t type) { m_type = type; }

    bool IsLineType() const { return vdIsLineType(m_type); }
    bool IsArcType() const { return vdIsArcType(m_type); }
    bool IsBezierType() const { return vdIsBezierType(m_type); }
    bool IsLeadInType() const { return Type() == LeadInLine || Type() == LeadInArc; }
    bool IsLeadOutType() const { return Type() == LeadOutLine || Type() == LeadOutArc; }
    bool IsOvercutType() const { return Type() == OvercutLine || Type() == OvercutArc; }

    // The 3D distance from start to end.
    double ChordLength() const;

    // Writes the record: version 2, the whole type integer, start, end. Reading refuses version 1
    // ("unsupported version"), versions above 2 and negative ones ("wrong version"), and a type code that does
    // not belong to the class being read (an archive error).
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

    // A new copy owned by the caller; the base class copies only a point span (whole type integer 5).
    virtual vdSpan* Clone() const;
    // Splits at the parameter: t <= 0 gives (null, clone), t >= 1 (clone, null); false when a piece could not
    // be made. The point span cannot be split.
    virtual bool SplitAtParameter(double t, vdSpan** first, vdSpan** second) const;
    // Reports the points of the chordal approximation within tol; false when the callback stopped the walk
    // or nothing could be reported (a point span has no polygon).
    virtual bool Polygonize(vdPolygonizeCallback callback, void* user, bool endsOnly, double tol) const;
    // Swaps start and end.
    virtual bool Reverse();
    // The 2D length of the approximation at tol (0.01 when tol <= 0); 0 for a point span.
    virtual double GetLength(double tol) const;
    // Each end point becomes m (x, y, 1) in x and y; z is kept.
    virtual bool Transform(const geMatrix3& m);
    // The squared 2D distance from p to the span, with the parameter and the point where it is reached
    // (each written when given). DBL_MAX for the point span.
    virtual double ClosestDistSq(const gePoint2& p, double* param, gePoint2* closest, double tol) const;
    // The 2D point at the parameter; the unset point for the point span.
    virtual gePoint2 PointAtParameter(double t, double tol) const;
    // The share of the span's length from its start to the parameter, and back: the parameter of a curve is
    // not proportional to its length, so walking a distance along a span goes through these. The base class
    // measures the curve on 64 equal parameter steps; a line and an arc answer exactly.
    virtual double LengthFractionAtParameter(double t, double tol) const;
    virtual double ParameterAtLengthFraction(double s, double tol) const;
    virtual void SetStartPoint2D(const gePoint2& p);
    virtual void SetStartPoint3D(const gePoint3& p);
    virtual void SetEndPoint2D(const gePoint2& p);
    virtual void SetEndPoint3D(const gePoint3& p);
    virtual int NumberOfControlPoints() const;
    virtual gePoint2 GetControlPointPosition(int index) const;
    virtual bool MoveControlPoint(int index, const gePoint2& position);
    virtual bool IsFreeform(int = 0) const;
    // The direction of travel at the start and at the end; the unset vector for the point span.
    virtual geVector2 StartVector(bool normalise) const;
    virtual geVector2 EndVector(bool normalise) const;
    virtual int GetNumberOfSnapPoints() const;
    // The mid point as a span mid-point snap (the index is not looked at).
    virtual void GetSnapPoint(int index, double tol, vdSnapPoint* out) const;

    // Appends the x and y (or the whole points) of every reported point at tol, the start only with
    // withStart; returns the number appended.
    int GetPolygonPoints(std::vector<gePoint2>& out, double tol, bool withStart) const;
    int GetPolygonPoints(std::vector<gePoint3>& out, double tol, bool withStart) const;

protected:
    vdSpan(const gePoint3& start, const gePoint3& end, int32_t type);

    // Whether a type code (low byte) read from an archive belongs to this class.
    virtual bool AcceptsTypeCode(int32_t code) const;
    // The fields of the base part, for the Dump of every class.
    void DumpBase(QJsonObject& out) const;
    // The cases every split shares: missing outputs, and a parameter at or beyond an end, where the whole
    // span is the one piece. Returns true when the split is settled so, with its answer in `result`.
    bool SplitAtEnd(double t, vdSpan** first, vdSpan** second, bool& result) const;

    int32_t m_type;
    gePoint3 m_start;
    gePoint3 m_end;
};

// Directions whose squared length is below this count as zero; the line rule then answers (1, 0).
inline constexpr double vdZeroVectorLengthSq = 1e-19;
