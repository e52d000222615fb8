#pragma once
// A push button that shows a cutter's profile as a line drawing scaled to fit it: normally the full silhouette
// (the profile and its mirror image about the button's centre line), the tip at the bottom. The tool database
// dialog shows a form tool's profile in it, or the vector picked for a new form tool. The setters do not
// repaint; the owner updates the button.

#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"

#include <QAbstractButton>
#include <QColor>

#include <vector>

class geProfileCurve;
class vdContour;
class QPainter;

class mcDrawVectorButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit mcDrawVectorButton(QWidget* parent = nullptr);
    ~mcDrawVectorButton() override;

    // Empties the profile; with a curve (a contour) flattens it into the points (0.01 mm, or 0.0004 in in an
    // inch job) and takes their box as the extents.
    void SetProfileFromCurve(const geProfileCurve* curve);
    void SetProfileFromContour(const vdContour* contour);
    void ClearProfile();

    void SetMirrored(bool mirrored) { m_mirrored = mirrored; }
    void SetCentred(bool centred) { m_centred = centred; }
    void SetShadow(bool shadow) { m_shadow = shadow; }
    const std::vector<gePoint2>& GetPoints() const { return m_points; }
    const geBox2& GetExtents() const { return m_extents; }

    // Draws the profile into the item rectangle (the button's own painting).
    void DrawItem(QPainter& painter, const QRect& itemRect) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawPolyline(QPainter& painter, double left, double offset, double scale, int h, bool mirrored,
                      const QColor& colour, const QPoint& origin) const;
    double Tolerance() const;

    std::vector<gePoint2> m_points;
    geBox2 m_extents;
    bool m_mirrored = true;
    bool m_centred = true;
    bool m_shadow = false;
    QColor m_pen = QColor(20, 20, 20);
    QColor m_shadowColour = QColor(150, 150, 150);
};
