#pragma once
// A labelled point symbol that scripts and tools place in the drawing: a square or a diagonal cross of a size in
// pixels, with its label beside it. A marker is never hit by the cursor, has no contour and cannot be copied.

#include "drawing/vcCadObject.h"

#include <QString>

class vcCadMarker : public vcCadObject
{
    FW_DECLARE_SERIAL(vcCadMarker)
public:
    static constexpr int32_t kVersion = 1;
    enum Style
    {
        kSquare = 0,
        kCross = 1
    };

    // Unset position, no label, a square of size 5, colour 0, not filled, fill colour 200.
    vcCadMarker();
    vcCadMarker(const gePoint2& position, const QString& label, int style, int size, COLORREF colour, bool filled,
                COLORREF fillColour);
    // Style 0, colour 0, not filled, fill colour 200.
    vcCadMarker(const char* label, const gePoint2& position, int size);
    ~vcCadMarker() override;

    // Version 1: version, position, label, style, size, colour, filled (byte), fill colour. Reading accepts up to 1.
    void Serialize(fwArchive& ar) override;

    vcCadObject* Clone() const override { return nullptr; }
    void Transform(const geMatrix3& m) override;
    void DrawDragImage(vcCadView* view, const geMatrix3& m, COLORREF colour) override;
    // Also sets the cached box to the symbol and label as drawn in this view.
    void Draw(vcCadView* view, vcCadLayer* layer, vcCadObject* parent) override;
    bool HitTest(vCursorHitQuery*) override { return false; }
    // The position alone.
    void CalculateBoundingBox() override;

    // Each component clamped to 0..1, times 255, truncated.
    void SetColour(double r, double g, double b);
    void SetColor(double r, double g, double b) { SetColour(r, g, b); }

    const gePoint2& GetPosition() const { return m_position; }
    void SetPosition(const gePoint2& p);
    const QString& GetLabel() const { return m_label; }
    void SetLabel(const QString& label) { m_label = label; }
    int GetStyle() const { return m_style; }
    int GetSize() const { return m_size; }
    COLORREF GetMarkerColour() const { return m_markerColour; }
    bool IsFilled() const { return m_filled; }
    COLORREF GetFillColour() const { return m_fillColour; }

private:
    gePoint2 m_position;
    QString m_label;
    int32_t m_style = kSquare;
    int32_t m_size = 5;
    COLORREF m_markerColour = 0;
    bool m_filled = false;
    COLORREF m_fillColour = 200;
};
