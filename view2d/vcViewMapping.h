#pragma once
// The mapping of the 2D view between world coordinates (job units, y upward) and client pixels, and everything
// that only changes it: zooms about a pixel, fits of a box, pans with the strips they leave to repaint, the
// scroll bars of 0 to 1000 units and their scroll codes, and the records of the two rulers. The view window
// holds one of these and repaints what the operations report.

#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"

#include <QPoint>

#include <optional>

// What a ruler needs of one axis of the view.
struct vcRulerInfo
{
    double extent = 0.0; // client extent in pixels
    double start = 0.0;  // world coordinate of the first pixel
    double end = 0.0;    // world coordinate of the last pixel
    double scale = 1.0;
    double majorStep = 1.0; // world units between major ticks
    int extentPixels = 0;
    int offset = 0; // ruler length minus client extent in pixels
};

// Thumb position and page of one scroll bar, in units of 0 to 1000.
struct vcScrollBarState
{
    int position = 0;
    int page = 1;
};

class vcViewMapping
{
public:
    static constexpr double kMinScale = 0.00001;
    static constexpr double kMaxScale = 100000.0;
    static constexpr int kBarRange = 1000;

    enum ScrollCode
    {
        kLineUp = 0,
        kLineDown = 1,
        kPageUp = 2,
        kPageDown = 3,
        kThumbPosition = 4,
        kThumbTrack = 5,
        kEndScroll = 8
    };

    // The result of a pan: whether the origin moved, and the pixel shift by which the window contents can be
    // scrolled (none when the whole view must be repainted).
    struct PanResult
    {
        bool moved = false;
        std::optional<QPoint> scroll;
    };

    const gePoint2& GetOrigin() const { return m_origin; }
    void SetOrigin(const gePoint2& origin);
    double GetScale() const { return m_scale; }
    void SetScale(double scale);
    int GetClientWidth() const { return m_clientWidth; }
    int GetClientHeight() const { return m_clientHeight; }
    const geBox2& GetVisibleBox() const { return m_visible; }

    // The job box and the machine table box; either may be invalid.
    void SetJobBox(const geBox2& box) { m_job = box; }
    const geBox2& GetJobBox() const { return m_job; }
    void SetTableBox(const geBox2& box) { m_table = box; }
    const geBox2& GetTableBox() const { return m_table; }

    // Round half up: y is flipped at client height - 1.
    QPoint WorldToScreen(const gePoint2& world) const;
    gePoint2 ScreenToWorld(const QPoint& pixel) const;

    // Stores the client size and recomputes the visible box.
    void SetClientSize(int width, int height);
    // Zooms by steps (x 1.25 per positive step, 0.8 per negative one) about the client pixel.
    void ZoomAtPoint(int px, int py, int steps);
    // Fits the box with the margin (a fraction of its size); false when nothing changed.
    bool ZoomToBox(const geBox2& box, double margin);
    // Moves the origin so that the world point `from` lies where `to` was.
    PanResult PanBy(const gePoint2& from, const gePoint2& to);

    // Recomputes both bars from the mapping, the job box and the table box; a bar keeps its state when there
    // is no range box.
    void UpdateScrollBars();
    const vcScrollBarState& GetHorizontalBar() const { return m_hBar; }
    const vcScrollBarState& GetVerticalBar() const { return m_vBar; }
    // A scroll message of one bar; false when the code moves nothing.
    bool Scroll(bool horizontal, int code, int position);

    // The major tick step for a scale: from the world length of 50 pixels.
    static double MajorStepForScale(double scale);
    vcRulerInfo GetHorizontalRulerInfo(int rulerLength) const;
    vcRulerInfo GetVerticalRulerInfo(int rulerLength) const;

private:
    geBox2 RangeBox() const;
    vcRulerInfo RulerInfo(int extent, double start, int rulerLength) const;

    gePoint2 m_origin{0.0, 0.0};
    geBox2 m_visible;
    double m_scale = 10.0;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    vcScrollBarState m_hBar;
    vcScrollBarState m_vBar;
    geBox2 m_job;
    geBox2 m_table;
};
