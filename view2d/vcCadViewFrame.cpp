/*
 * Draws a document into an off-screen image, and tells a host object which rectangle of it
 * changed. Each drawing operation runs in a scope that opens the painter if none is open; scopes
 * nest, and the changed rectangle gathered on the way goes to the host when the outermost one
 * ends. Zooming, scrolling and panning first change the mapping, then copy it into the base class,
 * and only then repaint, so later conversions use the new scale and origin. A repaint lays down
 * the background, the axes and the document's objects in that order, while drawing calls outside a
 * repaint add to the existing image.
 */
#include "view2d/vcCadViewFrame.h"

#include "drawing/vcCadLayerManager.h"
#include "view2d/vcViewDocument.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

vcViewHost::~vcViewHost() = default;
void vcViewHost::RepaintRect(const QRect&)
{
    // A host that can only repaint everything still ends up with the right picture, so overriding
    // this is just a saving.
    RepaintAll();
}
void vcViewHost::ScrollContents(int, int) {}
void vcViewHost::SetCursor(int) {}
void vcViewHost::CaptureMouse() {}
void vcViewHost::ReleaseMouse() {}
int vcViewHost::Modifiers() const
{
    return 0;
}
void vcViewHost::MappingChanged() {}
int vcViewHost::ShowMenu(const vcContextMenu&, const QPoint&)
{
    return 0;
}

QColor vcQColor(COLORREF c)
{
    // The channels are taken out one by one because COLORREF keeps red in the lowest byte and Qt
    // keeps it in the third: 0x000000FF is pure red here and would be blue if passed on as a
    // number.
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

namespace {

// A Windows-style rectangle (right and bottom exclusive) as a Qt rectangle.
QRect FromLTRB(int l, int t, int r, int b)
{
    // QRect built from two points includes both corners, hence the minus one: FromLTRB(0, 0, 10,
    // 5) is 10 wide and 5 high. With l equal to r the result is empty, and FillRect skips it.
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

// Runs one drawing operation inside the frame's painter, opening one for it when no scope is open.
class OpScope
{
public:
    // Whether this object owns the scope is settled once, before anything is opened, so the
    // destructor closes only what this constructor opened and a nested operation leaves the outer
    // painter running.
    explicit OpScope(vcCadViewFrame* view) : m_view(view), m_local(!view->IsDrawing())
    {
        if (m_local)
            m_view->BeginDrawing();
    }
    ~OpScope()
    {
        if (m_local)
            m_view->EndDrawing();
    }

private:
    vcCadViewFrame* m_view;
    bool m_local;
};

QRgb Rgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A short line is at most this many pixels long along each axis when its pixels are worked out here.
constexpr int kShortLine = 32;

// Fixed-point quotient as the painter's one-pixel pen takes it: 16.16 from two 26.6 values.
int FixedDiv(int x, int y)
{
    // The product needs 64 bits, since x times 65536 leaves the int range from x = 32768, which is
    // 512 pixels in 26.6. For example 64 / 128 gives 32768, one half in 16.16. y must not be zero.
    return int(qint64(x) * (1 << 16) / y);
}

// The pixels that the painter's solid one-pixel pen (flat caps, no antialiasing, no transform) gives a two-point
// polyline from a to b lying inside its clip: the pixel rows (or columns) from the lower end up to, not
// including, the higher one, stepped in 26.6 and 16.16 fixed point the way the painter steps them.
template <class Pixel> void ForEachLinePixel(QPoint a, QPoint b, Pixel pixel)
{
    // Whole pixels become 26.6 values, so pixel 3 is 192.
    int x1 = a.x() * 64, y1 = a.y() * 64, x2 = b.x() * 64, y2 = b.y() * 64;
    // Steep lines take one pixel per row, all others one per column; an exact diagonal goes by
    // columns.
    if (std::abs(x2 - x1) < std::abs(y2 - y1)) {
        // Ordering the ends makes the line the same whichever end is given first, and the end left
        // out is then the one with the larger y.
        if (y1 > y2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int step = FixedDiv(x2 - x1, y2 - y1);
        int y = (y1 + 32) >> 6;
        const int end = (y2 + 32) >> 6;
        // Times 1024 turns 26.6 into 16.16, and a positive step starts half a step further on.
        // From (0,0) to (2,4) the step is 32768 and x starts at 16384, so rows 0 to 3 get columns
        // 0, 0, 1, 1 and (2,4) is left out.
        int x = x1 * (1 << 10) + ((y * 64 + (step > 0 ? 32 : 0) - y1) * step >> 6);
        for (; y < end; ++y, x += step)
            pixel(x >> 16, y);
    } else {
        if (x1 > x2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        // In this branch the y difference is no larger than the x difference, so equal x means
        // both ends are the same pixel. Nothing is drawn, and the division below never gets a zero
        // divisor.
        if (x1 == x2)
            return;
        const int step = FixedDiv(y2 - y1, x2 - x1);
        int x = (x1 + 32) >> 6;
        const int end = (x2 + 32) >> 6;
        // The same start rule with the axes exchanged: (0,3) to (3,0) has step -65536 and no half
        // step, giving (0,3), (1,2), (2,1).
        int y = y1 * (1 << 10) + ((x * 64 + (step > 0 ? 32 : 0) - x1) * step >> 6);
        for (; x < end; ++x, y += step)
            pixel(x, y >> 16);
    }
}

} // namespace

vcCadViewFrame::vcCadViewFrame()
{
    // Gives the base class the mapping's starting values, so the two agree before any size or zoom
    // is set.
    MappingChanged();
}

const QFont& vcCadViewFrame::TipFont()
{
    // Made on first use: fonts need the GUI application, which command-line uses of the frame do not have.
    if (!m_tipFont) {
        m_tipFont = std::make_unique<QFont>(QStringLiteral("Times New Roman"));
        // A size in pixels rather than points keeps the tip the same height whatever the screen
        // resolution.
        m_tipFont->setPixelSize(12);
        m_tipFont->setWeight(QFont::Normal);
        // Guides Qt to a similar face where the named font is not installed.
        m_tipFont->setStyleHint(QFont::Serif);
    }
    return *m_tipFont;
}

vcCadViewFrame::~vcCadViewFrame()
{
    // A painter has to end before the image it paints on goes away; the explicit reset makes this
    // independent of the order of the members.
    m_painter.reset();
}

// Must follow every change of m_mapping, because the base class keeps its own scale, origin and
// client height. The host hears of it last, when both sides already agree.
void vcCadViewFrame::MappingChanged()
{
    vcCadView::SetScale(m_mapping.GetScale());
    vcCadView::SetOrigin(m_mapping.GetOrigin());
    vcCadView::SetClientHeight(m_mapping.GetClientHeight());
    if (m_host)
        m_host->MappingChanged();
}

void vcCadViewFrame::SetClientSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // An unchanged size keeps the current picture. A new size starts with a white image, which
    // stays white until the next paint, as nothing here asks for one.
    if (m_frame.width() != width || m_frame.height() != height) {
        // The painter must let go of the old image before it is replaced. Zeroing the depth makes
        // a still pending EndDrawing return without effect.
        m_painter.reset();
        m_scopeDepth = 0;
        m_frame = QImage(width, height, QImage::Format_RGB32);
        m_frame.fill(Qt::white);
    }
    m_mapping.SetClientSize(width, height);
    MappingChanged();
}

void vcCadViewFrame::ZoomAtPoint(int px, int py, int steps)
{
    if (steps == 0)
        return;
    m_mapping.ZoomAtPoint(px, py, steps);
    MappingChanged();
    Invalidate();
}

bool vcCadViewFrame::ZoomToBox(const geBox2& box, double margin)
{
    if (!m_mapping.ZoomToBox(box, margin))
        return false;
    MappingChanged();
    Invalidate();
    return true;
}

bool vcCadViewFrame::ZoomExtents(bool sheets, double margin)
{
    if (!m_doc)
        return false;
    // The job bounds must be valid even when the sheets are wanted, otherwise the view stays as it
    // is.
    geBox2 box = m_doc->GetJobBounds();
    if (box.IsInvalid())
        return false;
    // The sheets' box replaces the job's box rather than being merged with it. With no layers, no
    // objects on sheets or an invalid sheet box, the job's box is kept.
    if (sheets) {
        vcCadLayerManager* layers = m_doc->GetLayerManager();
        if (layers && layers->HasObjectsOnSheets()) {
            geBox2 sheetBox;
            layers->GetSheetsBoundingBox(sheetBox);
            if (!sheetBox.IsInvalid())
                box = sheetBox;
        }
    }
    return ZoomToBox(box, margin);
}

bool vcCadViewFrame::PanBy(const gePoint2& from, const gePoint2& to)
{
    const vcViewMapping::PanResult r = m_mapping.PanBy(from, to);
    if (!r.moved)
        return false;
    MappingChanged();
    // The strips of an earlier pan are cleared first, so none is left over when this pan ends in a
    // full repaint.
    m_stripX = QRect();
    m_stripY = QRect();
    // Without a pixel offset from the mapping the existing picture cannot be shifted and
    // everything is painted again.
    if (!r.scroll) {
        Invalidate();
        return true;
    }
    const int dx = r.scroll->x();
    const int dy = r.scroll->y();
    const int w = m_frame.width();
    const int h = m_frame.height();
    if (w > 0 && h > 0) {
        // Source and target overlap, so the shift has to read from a separate copy.
        const QImage old = m_frame.copy();
        // Only one painter may be active on the image, so any open one is closed before the local
        // painter below starts; that one in turn ends with its block, before PaintRect opens the
        // next.
        m_painter.reset();
        m_scopeDepth = 0;
        {
            QPainter p(&m_frame);
            p.drawImage(dx, dy, old);
        }
        // The uncovered strip is taken two pixels wider than the shift, so the seam is redrawn as
        // well: with w = 800 and dx = -10 it covers columns 788 to 799. With dx = 0 a strip of two
        // columns remains.
        m_stripX = dx < 0 ? FromLTRB(w + dx - 2, 0, w, h) : FromLTRB(0, 0, dx + 2, h);
        m_stripY = dy < 0 ? FromLTRB(0, h + dy - 2, w, h) : FromLTRB(0, 0, w, dy + 2);
        // A shift larger than the frame would give a strip reaching outside it.
        m_stripX &= m_frame.rect();
        m_stripY &= m_frame.rect();
        // The host shifts its contents before the strips are painted, because painting them
        // reports rectangles that belong to the already shifted picture.
        if (m_host)
            m_host->ScrollContents(dx, dy);
        if (!m_stripX.isEmpty())
            PaintRect(m_stripX);
        if (!m_stripY.isEmpty())
            PaintRect(m_stripY);
    }
    return true;
}

bool vcCadViewFrame::Scroll(bool horizontal, int code, int position)
{
    if (!m_mapping.Scroll(horizontal, code, position))
        return false;
    MappingChanged();
    Invalidate();
    return true;
}

// --- painting -----------------------------------------------------------------------------------------------

void vcCadViewFrame::Paint()
{
    PaintRect(m_frame.rect());
}

void vcCadViewFrame::PaintRect(const QRect& clipIn)
{
    const QRect clip = clipIn & m_frame.rect();
    if (clip.isEmpty() || !m_doc)
        return;
    // Held for the whole paint, so that every operation below, the document's included, shares one
    // painter and its clip, and the host is told once at the end.
    OpScope scope(this);
    QPainter& p = Painter();
    p.save();
    p.setClipRect(clip);
    vcCadView::SetPen(GetPenColour(), IsPenDotted(), true);
    DrawBackground(m_doc->GetMachineLook());
    // The world axes.
    const geBox2& vis = GetVisibleBox();
    if (!vis.IsInvalid()) {
        // The pen is noted here and put back after the axes, so the document starts drawing with
        // the pen it would have had without them.
        const COLORREF pen = GetPenColour();
        const bool dotted = IsPenDotted();
        vcCadView::SetPen(kAxisColour, false, false);
        if (vis.MinY() <= 0.0 && 0.0 <= vis.MaxY()) {
            const int y = WorldToScreen(gePoint2(0.0, 0.0)).y();
            // The painter leaves out the last pixel of a line, so the end lies one pixel beyond
            // the clip to colour its last column too.
            const QPoint line[2] = {{clip.left(), y}, {clip.right() + 1, y}};
            DrawPixelPolyline(line, 2, false);
        }
        if (vis.MinX() <= 0.0 && 0.0 <= vis.MaxX()) {
            const int x = WorldToScreen(gePoint2(0.0, 0.0)).x();
            const QPoint line[2] = {{x, clip.top()}, {x, clip.bottom() + 1}};
            DrawPixelPolyline(line, 2, false);
        }
        vcCadView::SetPen(pen, dotted, false);
    }
    // Set only while the document draws: GetPaintBox reads it to give the part being painted, and
    // the routines that write pixels directly use it as their clip, since they bypass the
    // painter's own.
    m_paintClip = clip;
    m_doc->Draw(this);
    m_paintClip = QRect();
    p.restore();
    Changed(clip);
}

geBox2 vcCadViewFrame::GetPaintBox() const
{
    // Outside a paint there is no rectangle to honour, so the whole visible box counts.
    if (m_paintClip.isEmpty())
        return GetVisibleBox();
    geBox2 box(ScreenToWorld(m_paintClip.topLeft()), ScreenToWorld(m_paintClip.bottomRight()));
    // A pixel maps to a single world point, so the next pixel diagonally is merged in to cover the
    // full extent of the last row and column.
    box.Merge(ScreenToWorld(m_paintClip.bottomRight() + QPoint(1, 1)));
    return box;
}

void vcCadViewFrame::DrawBackground(const vcMachineLook& look)
{
    if (!m_doc)
        return;
    const geBox2 job = m_doc->GetJobBounds();
    // With the table hidden the job's own box takes its place as the area to fill and frame.
    const geBox2 area = look.showTable ? look.tableBox : job;
    if (area.IsInvalid())
        return;
    const QRect client = m_frame.rect();
    const geBox2& vis = GetVisibleBox();
    // When no part of the area is in view, one fill is enough and there is no frame to draw.
    if (!area.Intersects(vis, true, 0.0)) {
        FillRect(client, kOutsideColour);
        return;
    }
    // Taken from the uncut area, because after the cut below nobody could tell a real edge from
    // the window's edge. A side marked here gets no frame line.
    const bool clampL = area.MinX() < vis.MinX();
    const bool clampR = area.MaxX() > vis.MaxX();
    const bool clampB = area.MinY() < vis.MinY();
    const bool clampT = area.MaxY() > vis.MaxY();
    const gePoint2 lo(std::max(area.MinX(), vis.MinX()), std::max(area.MinY(), vis.MinY()));
    const gePoint2 hi(std::min(area.MaxX(), vis.MaxX()), std::min(area.MaxY(), vis.MaxY()));
    // World y grows upwards and screen y downwards, so the top left corner pairs the low x with
    // the high y.
    const QPoint tl = WorldToScreen(gePoint2(lo.x, hi.y));
    const QPoint br = WorldToScreen(gePoint2(hi.x, lo.y));
    const QRect r(tl, br);
    // The strips outside the area, each a pixel wider so that no gap remains.
    FillRect(FromLTRB(client.left(), client.top(), r.left() + 1, client.bottom() + 1), kOutsideColour);
    // The pixels shared with the area's edge are painted over when the area itself is filled
    // below.
    FillRect(FromLTRB(r.right(), client.top(), client.right() + 1, client.bottom() + 1), kOutsideColour);
    FillRect(FromLTRB(r.left(), client.top(), r.right() + 1, r.top() + 1), kOutsideColour);
    FillRect(FromLTRB(r.left(), r.bottom(), r.right() + 1, client.bottom() + 1), kOutsideColour);
    // Stays false when there is no valid job or it lies outside the visible area; the table colour
    // then fills the whole of r.
    bool filled = false;
    if (!job.IsInvalid())
        filled = DrawJobArea(r, look.tableColour, job, RGB(255, 255, 255), look.shadow);
    if (!filled)
        FillRect(r, look.tableColour);
    // Comes after the fills, which would otherwise cover the frame.
    DrawFrameSides(r, clampL, clampR, clampT, clampB, look.shadow);
}

bool vcCadViewFrame::DrawJobArea(const QRect& clip, COLORREF outside, const geBox2& job, COLORREF inside, bool shadow)
{
    const QPoint tl = WorldToScreen(job.TLC());
    const QPoint br = WorldToScreen(job.BRC());
    QRect r(tl, br);
    // Nothing has been painted at this point; the caller relies on false to fill the area itself.
    if (!r.intersects(clip))
        return false;
    // The cut sides must be noted before r is reduced to the clip on the next step.
    const bool clampL = r.left() < clip.left();
    const bool clampR = r.right() > clip.right();
    const bool clampT = r.top() < clip.top();
    const bool clampB = r.bottom() > clip.bottom();
    r &= clip;
    // These four strips and r meet without overlapping: with a clip from 0 to 99 and r from 20 to
    // 59, the side strips cover 0 to 19 and 60 to 99. A side that touches the clip yields an empty
    // strip.
    FillRect(FromLTRB(clip.left(), clip.top(), r.left(), clip.bottom() + 1), outside);
    FillRect(FromLTRB(r.right() + 1, clip.top(), clip.right() + 1, clip.bottom() + 1), outside);
    FillRect(FromLTRB(r.left(), clip.top(), r.right() + 1, r.top()), outside);
    FillRect(FromLTRB(r.left(), r.bottom() + 1, r.right() + 1, clip.bottom() + 1), outside);
    FillRect(r, inside);
    DrawFrameSides(r, clampL, clampR, clampT, clampB, shadow);
    return true;
}

void vcCadViewFrame::DrawFrameSides(const QRect& r, bool clampL, bool clampR, bool clampT, bool clampB, bool shadow)
{
    const COLORREF pen = GetPenColour();
    const bool dotted = IsPenDotted();
    vcCadView::SetPen(RGB(0, 0, 0), false, false);
    auto line = [this](int x0, int y0, int x1, int y1) {
        const QPoint pts[2] = {{x0, y0}, {x1, y1}};
        DrawPixelPolyline(pts, 2, false);
    };
    if (!clampL)
        line(r.left(), r.top(), r.left(), r.bottom());
    if (!clampR)
        line(r.right(), r.top(), r.right(), r.bottom());
    if (!clampT)
        line(r.left(), r.top(), r.right(), r.top());
    if (!clampB)
        line(r.left(), r.bottom(), r.right(), r.bottom());
    if (shadow) {
        // The drop shadow right of and below the sides that were not cut.
        vcCadView::SetPen(RGB(128, 128, 128), false, false);
        if (!clampR)
            line(r.right() + 1, r.top() + 1, r.right() + 1, r.bottom() + 1);
        if (!clampB)
            line(r.left() + 1, r.bottom() + 1, r.right() + 1, r.bottom() + 1);
    }
    vcCadView::SetPen(pen, dotted, false);
}

// --- drawing operations -------------------------------------------------------------------------------------

QPoint vcCadViewFrame::WorldToScreen(const gePoint2& world) const
{
    return m_mapping.WorldToScreen(world);
}

gePoint2 vcCadViewFrame::ScreenToWorld(const QPoint& pixel) const
{
    return m_mapping.ScreenToWorld(pixel);
}

QPen vcCadViewFrame::MakePen(COLORREF colour, bool dotted) const
{
    QPen pen(vcQColor(colour));
    pen.setWidth(1);
    // Cosmetic keeps the pen one pixel wide under any transform, and the flat cap is what
    // ForEachLinePixel copies when it leaves out the end pixel.
    pen.setCosmetic(true);
    pen.setStyle(dotted ? Qt::DotLine : Qt::SolidLine);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void vcCadViewFrame::SelectPen(COLORREF colour, bool dotted)
{
    // Without an open painter nothing is lost, because BeginDrawing makes its pen from the current
    // colour and style.
    if (m_painter)
        m_painter->setPen(MakePen(colour, dotted));
}

QPainter& vcCadViewFrame::Painter()
{
    // Valid only inside a scope on a non-null frame, which is why the drawing operations test the
    // frame first.
    return *m_painter;
}

void vcCadViewFrame::BeginDrawing()
{
    // Inner calls only raise the count. On a null frame the count still rises, to match
    // EndDrawing, but no painter is made.
    if (m_scopeDepth++ == 0 && !m_frame.isNull()) {
        m_painter = std::make_unique<QPainter>(&m_frame);
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->setPen(MakePen(GetPenColour(), IsPenDotted()));
        m_changed = QRect();
    }
}

void vcCadViewFrame::EndDrawing()
{
    // Reached when a resize or a pan has already closed the scope.
    if (m_scopeDepth == 0)
        return;
    if (--m_scopeDepth == 0) {
        // The painter ends before the host is told, so the host can read a finished image.
        m_painter.reset();
        if (m_host && !m_changed.isEmpty())
            m_host->FrameChanged(m_changed);
        m_changed = QRect();
    }
}

void vcCadViewFrame::Changed(const QRect& rect)
{
    // Keeps one bounding rectangle, so two small changes in opposite corners report nearly the
    // whole frame.
    m_changed |= rect & m_frame.rect();
}

void vcCadViewFrame::DrawPolyline(const gePoint2* points, int count, bool xorMode)
{
    if (count < 2 || m_frame.isNull())
        return;
    // One buffer for every polyline of the view: a redraw maps thousands of contours.
    m_pixels.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        m_pixels[size_t(i)] = WorldToScreen(points[i]);
    DrawPixelPolyline(m_pixels.data(), count, xorMode);
}

void vcCadViewFrame::DrawPointArray(const gePoint2* points, int count, bool xorMode)
{
    DrawPolyline(points, count, xorMode);
}

void vcCadViewFrame::DrawPixelPolyline(const QPoint* points, int count, bool xorMode)
{
    if (count < 2 || m_frame.isNull())
        return;
    OpScope scope(this);
    QPainter& p = Painter();
    // XOR drawing lets a second identical call remove the line again. The mode is set back
    // afterwards, as the painter may belong to an outer scope.
    if (xorMode)
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.drawPolyline(points, count);
    if (xorMode)
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    int l = points[0].x(), r = l, t = points[0].y(), b = t;
    for (int i = 1; i < count; ++i) {
        l = std::min(l, points[i].x());
        r = std::max(r, points[i].x());
        t = std::min(t, points[i].y());
        b = std::max(b, points[i].y());
    }
    // Widened by a pixel on each side of the corner points; Changed cuts off whatever lies outside
    // the frame.
    Changed(QRect(QPoint(l - 1, t - 1), QPoint(r + 1, b + 1)));
}

void vcCadViewFrame::DrawXorRect(const QPoint& a, const QPoint& b, bool dotted, COLORREF colour)
{
    const COLORREF pen = GetPenColour();
    const bool penDotted = IsPenDotted();
    OpScope scope(this);
    // Set after the scope is open, so the painter takes the new pen at once.
    vcCadView::SetPen(colour, dotted, false);
    // One closed polyline instead of four lines, so that the corners are not flipped twice and
    // lost.
    const QPoint pts[5] = {a, QPoint(b.x(), a.y()), b, QPoint(a.x(), b.y()), a};
    DrawPixelPolyline(pts, 5, true);
    vcCadView::SetPen(pen, penDotted, false);
}

void vcCadViewFrame::DrawLines(const gePoint2* ends, int lines, bool xorMode)
{
    if (lines <= 0 || m_frame.isNull())
        return;
    if (IsPenDotted()) { // a dotted pattern starts again with each polyline
        vcCadView::DrawLines(ends, lines, xorMode);
        return;
    }
    OpScope scope(this);
    QPainter& p = Painter();
    if (xorMode)
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // Short lines well inside the clip are written into the painter's buffer; the painter draws the others.
    QRect clip = m_frame.rect();
    if (!m_paintClip.isEmpty())
        clip &= m_paintClip;
    const QRect inner = clip.adjusted(1, 1, -1, -1);
    // constBits is used because bits could detach the image and leave the painter working on
    // another buffer.
    uchar* bits = const_cast<uchar*>(m_frame.constBits());
    const qsizetype stride = m_frame.bytesPerLine();
    const QRgb pen = Rgb(GetPenColour());
    const QRgb flip = pen & 0x00ffffffu; // the painter's XOR keeps the frame's alpha
    auto put = [&](int px, int py) {
        QRgb& to = reinterpret_cast<QRgb*>(bits + qsizetype(py) * stride)[px];
        // With a magenta pen, white 0xFFFFFFFF becomes 0xFF00FF00, and a second pass brings the
        // white back.
        to = xorMode ? to ^ flip : pen;
    };
    // Starts inside out, so l stays above r when every line was skipped and nothing is reported as
    // changed.
    int l = INT_MAX, r = INT_MIN, t = INT_MAX, b = INT_MIN;
    for (int i = 0; i < lines; ++i) {
        const QPoint line[2] = {WorldToScreen(ends[2 * i]), WorldToScreen(ends[2 * i + 1])};
        if (line[0] == line[1])
            continue;
        // Both ends must be inside and the line short on both axes: (10,10) to (42,20) is written
        // directly, while (10,10) to (43,20) goes to the painter.
        if (inner.contains(line[0]) && inner.contains(line[1]) && std::abs(line[1].x() - line[0].x()) <= kShortLine &&
            std::abs(line[1].y() - line[0].y()) <= kShortLine)
            ForEachLinePixel(line[0], line[1], put);
        else
            p.drawPolyline(line, 2);
        for (const QPoint& q : line) {
            l = std::min(l, q.x());
            r = std::max(r, q.x());
            t = std::min(t, q.y());
            b = std::max(b, q.y());
        }
    }
    if (xorMode)
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (l <= r)
        Changed(QRect(QPoint(l - 1, t - 1), QPoint(r + 1, b + 1)));
}

void vcCadViewFrame::DrawHandleBox(const gePoint2& world, int half, COLORREF outline, bool xorMode, bool fill,
                                   COLORREF fillColour)
{
    if (m_frame.isNull())
        return;
    OpScope scope(this);
    // Handles drawn in a row with the same outline skip the pen change. The outline colour stays
    // selected afterwards, unlike in DrawXorRect.
    if (GetPenColour() != outline || IsPenDotted())
        vcCadView::SetPen(outline, false, false);
    const QPoint c = WorldToScreen(world);
    const int x = c.x();
    const int y = c.y();
    // The pixels the painter would touch, inside its clip: the frame, and the rectangle of a paint. A box that
    // the clip cuts is left to the painter, whose clipped polylines lose other pixels than the whole ring.
    QRect clip = m_frame.rect();
    if (!m_paintClip.isEmpty())
        clip &= m_paintClip;
    constexpr int kLargestBox = 1 << 16;
    // The strict tests keep a pixel of distance from the clip. In a frame 100 wide with half = 3,
    // centres from x = 4 to 95 are written directly and the rest go to the painter.
    if (half <= 0 || half > kLargestBox || x - half <= clip.left() || x + half >= clip.right() ||
        y - half <= clip.top() || y + half >= clip.bottom()) {
        // The fill stops short of the right and bottom outline: with x = 10 and half = 3 it covers
        // columns 7 to 12, and the outline runs from 7 to 13.
        if (fill)
            FillRect(QRect(x - half, y - half, 2 * half, 2 * half), fillColour);
        const QPoint pts[5] = {{x - half, y - half},
                               {x + half, y - half},
                               {x + half, y + half},
                               {x - half, y + half},
                               {x - half, y - half}};
        DrawPixelPolyline(pts, 5, xorMode);
        return;
    }
    // The painter's buffer itself (the painter detached the frame when it began).
    uchar* bits = const_cast<uchar*>(m_frame.constBits());
    const qsizetype stride = m_frame.bytesPerLine();
    auto row = [&](int py) { return reinterpret_cast<QRgb*>(bits + qsizetype(py) * stride); };
    const int left = x - half, right = x + half, top = y - half, bottom = y + half;
    if (fill) {
        const QRgb f = Rgb(fillColour);
        // Filled before the outline, so in XOR mode the outline flips the fill colour where the
        // two overlap.
        for (int py = top; py < bottom; ++py)
            std::fill(row(py) + left, row(py) + right, f);
        Changed(QRect(left, top, 2 * half, 2 * half));
    }
    const QRgb pen = Rgb(outline);
    const QRgb flip = pen & 0x00ffffffu; // the painter's XOR keeps the frame's alpha
    auto put = [&](QRgb* line, int px) { line[px] = xorMode ? line[px] ^ flip : pen; };
    for (int py : {top, bottom}) {
        QRgb* line = row(py);
        for (int px = left; px <= right; ++px)
            put(line, px);
    }
    // The side columns leave out the corners already written with the top and bottom rows; in XOR
    // mode a second write would undo them.
    for (int py = top + 1; py < bottom; ++py) {
        QRgb* line = row(py);
        put(line, left);
        put(line, right);
    }
    Changed(QRect(QPoint(left - 1, top - 1), QPoint(right + 1, bottom + 1)));
}

void vcCadViewFrame::FillRect(const QRect& rect, COLORREF colour)
{
    if (rect.isEmpty() || m_frame.isNull())
        return;
    OpScope scope(this);
    Painter().fillRect(rect, vcQColor(colour));
    Changed(rect);
}

void vcCadViewFrame::DrawTipText(const QString& text, int x, int y, QRect* box, void* savedBackground,
                                 bool transparent, int anchor, COLORREF colour)
{
    QRect r;
    // The untyped pointer has to be a QImage or null. When nothing is drawn, the caller's box
    // becomes an empty rectangle.
    DrawTip(text, x, y, r, static_cast<QImage*>(savedBackground), transparent, anchor, colour);
    if (box)
        *box = r;
}

bool vcCadViewFrame::DrawTip(const QString& text, int x, int y, QRect& box, QImage* saved, bool transparent,
                             int anchor, COLORREF colour)
{
    if (text.isEmpty() || m_frame.isNull())
        return false;
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > kMaxTipLines)
        lines = lines.mid(0, kMaxTipLines);
    const QFontMetrics fm(TipFont());
    int w = 0;
    const int h = fm.height();
    for (const QString& line : lines)
        w = std::max(w, fm.horizontalAdvance(line));
    const int n = int(lines.size());
    int left = x;
    int top = y;
    // The anchor says which point of the text block lies at (x, y); the values not listed keep it
    // as the top left corner. With anchor 1 at (100, 50), a width of 40 and two lines of 14, the
    // block starts at (80, 22).
    switch (anchor) {
    case 0: top = y - n * h; break;
    case 1: left = x - w / 2; top = y - n * h; break;
    case 2: left = x - w; top = y - n * h; break;
    case 3: left = x - w / 2; top = y - n * h / 2; break;
    case 4: left = x - w; break;
    case 5: left = x - w / 2; break;
    default: break;
    }
    box = FromLTRB(left - 2, top - 2, left + w + 2, top + n * h + 2);
    // Must happen before the box is painted, and covers its two-pixel margin too, so
    // RestoreBackground with the same box removes the tip completely.
    if (saved)
        *saved = SaveBackground(box);
    OpScope scope(this);
    QPainter& p = Painter();
    p.save();
    p.setFont(TipFont());
    if (!transparent)
        p.fillRect(box, Qt::white);
    p.setPen(vcQColor(colour));
    // drawText takes the baseline, so the ascent is added to the top of each line.
    for (int i = 0; i < n; ++i)
        p.drawText(box.left() + 2, box.top() + 2 + i * h + fm.ascent(), lines[i]);
    p.restore();
    Changed(box);
    return true;
}

void vcCadViewFrame::DrawImage(const QImage& image, const geBox2& world, COLORREF transparentColour)
{
    if (image.isNull() || world.IsInvalid() || m_frame.isNull())
        return;
    const QRect target(WorldToScreen(world.TLC()), WorldToScreen(world.BRC()));
    OpScope scope(this);
    if (transparentColour == kNoColour) {
        Painter().drawImage(target, image);
    } else {
        // Works on a converted copy, so the caller's image is unchanged. Matching pixels are
        // compared without their alpha and become fully transparent.
        QImage masked = image.convertToFormat(QImage::Format_ARGB32);
        const QRgb key = vcQColor(transparentColour).rgb() & 0xFFFFFF;
        for (int yy = 0; yy < masked.height(); ++yy) {
            auto* row = reinterpret_cast<QRgb*>(masked.scanLine(yy));
            for (int xx = 0; xx < masked.width(); ++xx)
                if ((row[xx] & 0xFFFFFF) == key)
                    row[xx] = 0;
        }
        Painter().drawImage(target, masked);
    }
    Changed(target);
}

QImage vcCadViewFrame::SaveBackground(const QRect& rect) const
{
    // Parts of the rectangle outside the frame come back as zero pixels, so the copy keeps the
    // full size and still lines up when it is restored at the same corner.
    return m_frame.copy(rect);
}

void vcCadViewFrame::RestoreBackground(const QImage& saved, const QRect& rect)
{
    if (saved.isNull())
        return;
    OpScope scope(this);
    QPainter& p = Painter();
    p.save();
    // Replaces the pixels instead of blending them. Only the corner of rect places the image, so
    // it must be the rectangle the background was saved from.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(rect.topLeft(), saved);
    p.restore();
    Changed(rect);
}

void vcCadViewFrame::InvalidateWorldBox(const geBox2& box, int grow)
{
    if (box.IsInvalid())
        return;
    const QPoint tl = WorldToScreen(box.TLC());
    const QPoint br = WorldToScreen(box.BRC());
    // The margin is added after the mapping, in pixels, so it is the same at every zoom.
    QRect r(QPoint(tl.x() - grow, tl.y() - grow), QPoint(br.x() + grow, br.y() + grow));
    r &= QRect(0, 0, GetClientWidth(), GetClientHeight());
    if (r.isEmpty())
        return;
    // With a host the repaint is left to it; without one the rectangle is painted before this
    // returns.
    if (m_host)
        m_host->RepaintRect(r);
    else
        PaintRect(r);
}

void vcCadViewFrame::Invalidate()
{
    if (m_host)
        m_host->RepaintAll();
    else
        Paint();
}

bool vcCadViewFrame::AddUndoState(umUndoRedoState* state)
{
    // Without a document the state is neither stored nor deleted here.
    if (!m_doc)
        return false;
    return m_doc->AddUndoState(state);
}

void vcCadViewFrame::ResetSelectionColour()
{
    SetSelectionColour(RGB(255, 0, 255));
    SetSelectionDotted(false);
}
