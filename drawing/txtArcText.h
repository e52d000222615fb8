#pragma once
// Text bent over or under an arc: the arc's centre, radius and the arc point at the middle of the text, the
// seven handles that bend, rotate, resize and move the text in the 2D view, and the base curve rebuilt as a
// polyline of the arc. Owned by its text block.

#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"
#include "geometry/geVector2.h"
#include "platform/fw/fwObject.h"

#include <cstdint>

class txtBlock;

class txtArcText : public fwObject
{
    FW_DECLARE_SERIAL(txtArcText)
public:
    static constexpr int32_t kVersion = 1;
    enum Handle
    {
        kBendOver = 1,
        kBendUnder = 2,
        kRotateStart = 3,
        kRotateEnd = 4,
        kRadiusStart = 5,
        kRadiusEnd = 6,
        kMove = 7
    };

    txtArcText();
    explicit txtArcText(txtBlock* block);
    txtArcText(txtBlock* block, const txtArcText& other);

    txtBlock* GetBlock() const { return m_block; }
    void SetBlock(txtBlock* block) { m_block = block; }
    bool IsUnusable() const { return m_unusable; }
    double GetRadius() const { return m_radius; }
    const gePoint2& GetCentre() const { return m_centre; }
    const gePoint2& GetArcPoint() const { return m_arcPoint; }
    bool IsHanging() const { return m_hanging; }

    double GetBaseOffset();
    void Update();
    gePoint2 GetHandlePosition(int kind);
    bool HitTestHandle(const gePoint2& p, double tolerance, int* kind, gePoint2* position);
    gePoint2 DragHandle(int kind, const gePoint2& mouse, bool snap, const gePoint2& dragStart);
    geBox2 GetHandleBox();

    geVector2 GetUpDirection();
    double GetTextHeight();
    double GetTextLength();
    double GetMinimumRadius();
    gePoint2 GetBaseCurveMidPoint() const;
    void Straighten();
    void Unhang();
    void MakeHanging();
    // The rotation (degrees) that puts the arc point's direction on the nearest multiple of 15 degrees after
    // turning by the mouse's angle about the centre.
    double SnapRotation(const gePoint2& handle, const gePoint2& mouse) const;

    void Serialize(fwArchive& ar) override;

private:
    // The handle's position in the block's own coordinates (no transform); unset when absent.
    gePoint2 LocalHandlePosition(int kind);
    gePoint2 LocalDrag(int kind, const gePoint2& mouse, bool snap, const gePoint2& dragStart);
    void BuildStraightBaseCurve();
    gePoint2 ProjectOntoRadius(const gePoint2& p, const geVector2& up) const;
    void KeepArcPointOnCircle();
    // Unhangs hanging text, straightens other text, and rebuilds the base curve.
    void StraightenOrUnhang();
    // The bend point no farther than L / pi from the middle of the base curve.
    gePoint2 LimitBend(const gePoint2& q, const geVector2& up, double length) const;
    // Bends through the chord's ends and q; false when the bend straightens instead.
    void BendThrough(const gePoint2& a, const gePoint2& b, const gePoint2& q);
    void Translate(const geVector2& v);
    void Rotate(double degrees);
    bool LineDirection(geVector2* direction) const;
    bool FirstLineEnds(gePoint2* start, gePoint2* end) const;

    txtBlock* m_block = nullptr;
    double m_radius = 0.0;
    gePoint2 m_centre;
    gePoint2 m_arcPoint;
    double m_reserved = 0.0;
    bool m_hanging = false;
    double m_textHeight = -1.0;
    bool m_unusable = false;
};
