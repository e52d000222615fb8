/*
 * Keeps origin, scale, client size and visible box in step, and converts points between world
 * units and pixels. Methods that change the origin or scale call SetClientSize with the unchanged
 * size, because it derives the visible box from them. Zooms, pans and scrolls then call
 * UpdateScrollBars, which reads that box, so the order matters. After SetOrigin, SetScale or
 * SetClientSize alone the bars still show the earlier state.
 */
#include "view2d/vcViewMapping.h"

#include <algorithm>
#include <cmath>

namespace {

// Add a half and cut toward zero. Points far outside the client area (a deep zoom) stay far outside instead of
// overflowing the pixel range.
int RoundHalfUp(double v)
{
    constexpr double kLimit = 1e9;
    // Written negated so that NaN, which fails both comparisons, returns here instead of reaching
    // the integer cast.
    if (!(v > -kLimit))
        return -int(kLimit);
    if (!(v < kLimit))
        return int(kLimit);
    return static_cast<int>(v + 0.5);
}

// Half away from zero, as the window scroll amounts are rounded.
int RoundAway(double v)
{
    return static_cast<int>(std::lround(std::clamp(v, -1e9, 1e9)));
}

// One axis of the scroll bars: the range [start, end] and the visible span, adjusted as the bar shows them.
void SetBar(double rangeStart, double rangeEnd, double visStart, double visEnd, bool fromTop, vcScrollBarState& bar)
{
    // A view wholly outside the range becomes the range itself, which gives a full page of 1000 at
    // position 0.
    if (visEnd < rangeStart || visStart > rangeEnd) {
        rangeStart = visStart;
        rangeEnd = visEnd;
    } else {
        visStart = std::max(visStart, rangeStart);
        visEnd = std::min(visEnd, rangeEnd);
    }
    const double length = rangeEnd - rangeStart;
    if (length <= 0.0)
        return;
    // A range of -100 to 200 with 0 to 100 visible gives page 333; the middle at 0.5 then gives
    // position 500 - 166 = 334.
    bar.page = std::max(1, static_cast<int>((visEnd - visStart) / length * vcViewMapping::kBarRange));
    double r = ((visStart + visEnd) / 2.0 - rangeStart) / length;
    if (fromTop)
        r = 1.0 - r;
    bar.position = static_cast<int>(r * vcViewMapping::kBarRange - bar.page / 2);
}

} // namespace

void vcViewMapping::SetOrigin(const gePoint2& origin)
{
    m_origin = origin;
    SetClientSize(m_clientWidth, m_clientHeight);
}

void vcViewMapping::SetScale(double scale)
{
    m_scale = std::clamp(scale, kMinScale, kMaxScale);
    SetClientSize(m_clientWidth, m_clientHeight);
}

// Client height 400 and scale 10 put a point 5 units above the origin on row 400 - 50 - 1 = 349,
// and ScreenToWorld takes row 349 back to 5.
QPoint vcViewMapping::WorldToScreen(const gePoint2& world) const
{
    return QPoint(RoundHalfUp((world.x - m_origin.x) * m_scale),
                  m_clientHeight - RoundHalfUp((world.y - m_origin.y) * m_scale) - 1);
}

gePoint2 vcViewMapping::ScreenToWorld(const QPoint& pixel) const
{
    return gePoint2(pixel.x() / m_scale + m_origin.x, (m_clientHeight - pixel.y() - 1) / m_scale + m_origin.y);
}

void vcViewMapping::SetClientSize(int width, int height)
{
    m_clientWidth = width;
    m_clientHeight = height;
    m_visible = geBox2(m_origin, gePoint2(m_origin.x + width / m_scale, m_origin.y + height / m_scale));
}

void vcViewMapping::ZoomAtPoint(int px, int py, int steps)
{
    if (steps == 0)
        return;
    const double s0 = m_scale;
    // Steps multiply the factor rather than compound: 2 steps give 2.5, not 1.5625, and -2 steps
    // give 0.4.
    double s = steps > 0 ? s0 * 1.25 * steps : s0 * 0.8 / std::abs(steps);
    s = std::clamp(s, kMinScale, kMaxScale);
    m_scale = s;
    // The origin moves so that the world point under the pixel stays put. With origin 0, pixel 100
    // and scale 10 going to 25, it becomes 10 - 4 = 6, and 100 / 25 + 6 is still 10. The clamp
    // comes first so that this holds at the scale limits too.
    const double fy = m_clientHeight - py - 1;
    m_origin.x = px / s0 + m_origin.x - px / s;
    m_origin.y = fy / s0 + m_origin.y - fy / s;
    SetClientSize(m_clientWidth, m_clientHeight);
    UpdateScrollBars();
}

bool vcViewMapping::ZoomToBox(const geBox2& box, double margin)
{
    if (m_clientWidth <= 0 || m_clientHeight <= 0 || box.IsInvalid())
        return false;
    double bw = box.XLength();
    double bh = box.YLength();
    // A flat box borrows its other side, so a straight line can be fitted; a single point is
    // refused.
    if (bw == 0.0)
        bw = bh;
    if (bh == 0.0)
        bh = bw;
    if (bw == 0.0)
        return false;
    const double w = m_clientWidth;
    const double h = m_clientHeight;
    double shownWidth = 0.0;
    // The axis with fewer pixels per unit decides. An 800 by 400 client and a 100 by 100 box with
    // margin 0.05 are limited by height: 210 units of width show, and so 105 of height.
    if (h / bh <= w / bw)
        shownWidth = bh * (1.0 + margin) * w / h;
    else
        shownWidth = bw * (1.0 + margin);
    m_scale = std::clamp(w / shownWidth, kMinScale, kMaxScale);
    const gePoint2 centre = box.Centre();
    m_origin = gePoint2(centre.x - w / m_scale / 2.0, centre.y - h / m_scale / 2.0);
    SetClientSize(m_clientWidth, m_clientHeight);
    UpdateScrollBars();
    return true;
}

vcViewMapping::PanResult vcViewMapping::PanBy(const gePoint2& from, const gePoint2& to)
{
    PanResult result;
    if (from.IsInvalid() || to.IsInvalid())
        return result;
    const double ddx = from.x - to.x;
    const double ddy = from.y - to.y;
    if (std::hypot(ddx, ddy) < 1.0 / m_scale)
        return result;
    m_origin.x += ddx;
    m_origin.y += ddy;
    SetClientSize(m_clientWidth, m_clientHeight);
    UpdateScrollBars();
    result.moved = true;
    // Contents shift against the origin, with y flipped again because pixels grow downward. A pan
    // of a quarter of the client or more on either axis carries no scroll.
    const double dx = -ddx * m_scale;
    const double dy = ddy * m_scale;
    if (m_clientWidth > 0 && m_clientHeight > 0 && std::abs(dx) / m_clientWidth < 0.25 &&
        std::abs(dy) / m_clientHeight < 0.25)
        result.scroll = QPoint(RoundAway(dx), RoundAway(dy));
    return result;
}

geBox2 vcViewMapping::RangeBox() const
{
    geBox2 range = m_job;
    range.Merge(m_table);
    return range;
}

void vcViewMapping::UpdateScrollBars()
{
    const geBox2 range = RangeBox();
    if (range.IsInvalid())
        return;
    const double w = range.XLength();
    const double h = range.YLength();
    // Padding by the range's own size on each side turns 0 to 100 into -100 to 200. Scroll builds
    // the same limits, and the two must agree.
    SetBar(range.MinX() - w, range.MaxX() + w, m_visible.MinX(), m_visible.MaxX(), false, m_hBar);
    SetBar(range.MinY() - h, range.MaxY() + h, m_visible.MinY(), m_visible.MaxY(), true, m_vBar);
}

bool vcViewMapping::Scroll(bool horizontal, int code, int position)
{
    const geBox2 range = RangeBox();
    if (range.IsInvalid())
        return false;
    double rangeStart = 0.0;
    double rangeEnd = 0.0;
    double visStart = 0.0;
    double visEnd = 0.0;
    if (horizontal) {
        const double w = range.XLength();
        rangeStart = range.MinX() - w;
        rangeEnd = range.MaxX() + w;
        visStart = m_visible.MinX();
        visEnd = m_visible.MaxX();
    } else {
        // Mirrored so that 0 is the top of the range and the coordinate grows downward.
        const double h = range.YLength();
        const double top = range.MaxY() + h;
        rangeStart = 0.0;
        rangeEnd = top - (range.MinY() - h);
        visStart = top - m_visible.MaxY();
        visEnd = top - m_visible.MinY();
    }
    const double span = visEnd - visStart;
    const double length = rangeEnd - rangeStart;
    const int page = horizontal ? m_hBar.page : m_vBar.page;
    double d = 0.0;
    switch (code) {
    case kLineUp:
    case kPageUp:
        d = (code == kLineUp ? -0.05 : -0.5) * span;
        // Stops at the range's edge; a view already past it gets 0 rather than being pulled back.
        d = std::min(0.0, std::max(d, rangeStart - visStart));
        break;
    case kLineDown:
    case kPageDown:
        d = (code == kLineDown ? 0.05 : 0.5) * span;
        d = std::max(0.0, std::min(d, rangeEnd - visEnd));
        break;
    case kThumbPosition:
    case kThumbTrack:
        // Inverts SetBar: the thumb's middle, position plus half a page, gives the new centre of
        // the view. The page comes from the last UpdateScrollBars, and no edge limit applies here.
        d = rangeStart + (position + page / 2.0) / kBarRange * length - (visStart + visEnd) / 2.0;
        break;
    default:
        return false;
    }
    if (horizontal)
        m_origin.x += d;
    else
        m_origin.y -= d;
    SetClientSize(m_clientWidth, m_clientHeight);
    UpdateScrollBars();
    return true;
}

// The first row that d exceeds wins, so the rows must stay in descending order. Scale 10 gives d =
// 5, which passes 1 and yields a step of 10 units, or 100 pixels.
double vcViewMapping::MajorStepForScale(double scale)
{
    static constexpr struct
    {
        double above;
        double step;
    } kSteps[] = {{5000, 50000}, {1000, 20000}, {500, 1000},  {100, 500},     {50, 200},       {10, 100}, {1, 10},
                  {0.1, 1},      {0.01, 0.1},   {0.001, 0.01}, {0.0001, 0.001}, {0.00001, 0.0001}};
    const double d = 50.0 / scale;
    for (const auto& row : kSteps)
        if (d > row.above)
            return row.step;
    return 0.00001;
}

vcRulerInfo vcViewMapping::RulerInfo(int extent, double start, int rulerLength) const
{
    vcRulerInfo info;
    info.extent = extent;
    info.extentPixels = extent;
    info.start = start;
    info.end = (info.extent - 1.0) / m_scale + info.start;
    info.scale = m_scale;
    info.majorStep = MajorStepForScale(m_scale);
    info.offset = rulerLength - extent;
    return info;
}

vcRulerInfo vcViewMapping::GetHorizontalRulerInfo(int rulerLength) const
{
    return RulerInfo(m_clientWidth, m_origin.x, rulerLength);
}

vcRulerInfo vcViewMapping::GetVerticalRulerInfo(int rulerLength) const
{
    return RulerInfo(m_clientHeight, m_origin.y, rulerLength);
}
