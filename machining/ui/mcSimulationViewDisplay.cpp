/*
 * Connects a running simulation to the 3D view and the status bar. Model pixels are rendered into
 * the view's image buffer and then presented as a rectangle; the tool outline is plotted over
 * them, and the rectangle it returns is what RestoreImage needs to bring the model back. Progress
 * lives in one panel of the status bar, whose Cancel button sets a flag that the simulation polls.
 * The factory at the end bundles a display with the simulation output that uses it, so that both
 * are released together.
 */
#include "machining/ui/mcSimulationViewDisplay.h"

#include "geometry/y3dPixelRect.h"
#include "view3d/rlfDrawableRelief.h"
#include "view3d/y3dImageBuffer.h"
#include "view3d/y3dViewCore.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Sets the buffer pixel of window pixel (x, y) to the grey when it lies inside the buffer.
void Plot(y3dImageBuffer* buffer, int x, int y)
{
    if (x < 0 || y < 0 || x >= buffer->GetWidth() || y >= buffer->GetHeight())
        return;
    // Buffer rows run from the bottom up: window row 0 is the buffer's last row.
    uint8_t* p = buffer->PixelAt(x, buffer->GetHeight() - 1 - y);
    p[0] = p[1] = p[2] = uint8_t(mcSimulationViewDisplay::kToolGrey);
    p[3] = 255;
}

// Bresenham's line with both end pixels included; Plot drops the pixels outside the buffer, so the
// ends may lie anywhere near it. From (0, 0) to (3, 1), err starts at 3 - 1 = 2 and the pixels are
// (0, 0), (1, 0), (2, 1) and (3, 1).
void DrawLine(y3dImageBuffer* buffer, int x0, int y0, int x1, int y1)
{
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        Plot(buffer, x0, y0);
        if (x0 == x1 && y0 == y1)
            return;
        // Taken once per step, so that both tests below see the error from before either move.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

} // namespace

mcSimulationViewDisplay::mcSimulationViewDisplay(y3dViewCore* view, rlfDrawableRelief* model, QStatusBar* statusBar,
                                                 std::function<void(bool)> enableToolWindows)
    : m_view(view), m_model(model), m_statusBar(statusBar), m_enableToolWindows(std::move(enableToolWindows))
{
    m_clock.start();
}

mcSimulationViewDisplay::~mcSimulationViewDisplay()
{
    // The panel belongs to the status bar, not to this object, and its Cancel handler captures
    // this; it has to go before the display does.
    CloseProgress();
}

uint32_t mcSimulationViewDisplay::GetTickCount()
{
    // Milliseconds since construction, cut to 32 bits: the value wraps to 0 after about 49.7 days,
    // so callers should compare differences.
    return uint32_t(m_clock.elapsed());
}

void mcSimulationViewDisplay::PumpMessages()
{
    QCoreApplication::processEvents();
}

void mcSimulationViewDisplay::OpenProgress(const QString& caption, int steps, bool cancellable)
{
    // A bar still open is replaced, so there is one panel at a time. The cancel flag is cleared
    // before the status bar is tested, so a run without a bar does not inherit an earlier Cancel.
    CloseProgress();
    m_cancelled = false;
    if (!m_statusBar)
        return;
    m_panel = new QWidget(m_statusBar);
    auto* layout = new QHBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_caption = new QLabel(caption, m_panel);
    m_bar = new QProgressBar(m_panel);
    m_bar->setRange(0, steps);
    m_bar->setValue(0);
    m_bar->setAccessibleName(caption);
    layout->addWidget(m_caption);
    layout->addWidget(m_bar, 1);
    if (cancellable) {
        m_cancel = new QPushButton(QStringLiteral("Cancelar"), m_panel);
        // The panel is the connection's context object, so the handler is disconnected when the
        // panel is deleted.
        QObject::connect(m_cancel, &QPushButton::clicked, m_panel, [this] { m_cancelled = true; });
        layout->addWidget(m_cancel);
    }
    m_statusBar->addWidget(m_panel, 1);
    m_panel->show();
}

void mcSimulationViewDisplay::SetProgressPosition(int percent)
{
    // QProgressBar ignores a value outside its range; clamping makes 120 on a bar of 100 steps
    // show as full instead of leaving the old position.
    if (m_bar)
        m_bar->setValue(std::clamp(percent, m_bar->minimum(), m_bar->maximum()));
}

void mcSimulationViewDisplay::CloseProgress()
{
    // The status bar drops the panel's place when its child goes. Qt 6.4's removeWidget would hide the bar's
    // next widget, the cursor position pane, with it.
    if (m_panel) {
        m_panel->hide();
        delete m_panel;
    }
    // The label, bar and button are children of the panel and were deleted with it, so their
    // pointers are cleared too. SetProgressPosition relies on a null m_bar to do nothing while no
    // bar is open.
    m_panel = nullptr;
    m_caption = nullptr;
    m_bar = nullptr;
    m_cancel = nullptr;
}

void mcSimulationViewDisplay::EnableToolWindows(bool enable)
{
    if (m_enableToolWindows)
        m_enableToolWindows(enable);
}

void mcSimulationViewDisplay::SetOverlayShown(bool shown)
{
    if (m_view)
        m_view->SetStripShown(shown);
}

// Copies a rectangle of the image buffer to the window. The edges are inclusive, so the full view
// ends at width - 1 and height - 1. m_view is used unchecked: callers must have tested it.
void mcSimulationViewDisplay::Present(int left, int top, int right, int bottom)
{
    y3dPixelRect r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    m_view->ClipRectToClient(r);
    m_view->RestoreImageRect(r);
}

void mcSimulationViewDisplay::RenderModel()
{
    // When the model fails to render, nothing is presented and the window keeps its picture.
    if (!m_view || !m_model || !m_model->RenderView(m_view))
        return;
    Present(0, 0, m_view->GetWidth() - 1, m_view->GetHeight() - 1);
}

void mcSimulationViewDisplay::RenderModelRegion(const geBox3& region)
{
    if (!m_view || !m_model)
        return;
    y3dPixelRect r;
    // RedrawBox reports through r which pixels the region covers; they are presented only when it
    // succeeds.
    if (m_model->RedrawBox(region, m_view, r))
        m_view->RestoreImageRect(r);
}

void mcSimulationViewDisplay::RestoreImage(const QRect& rect)
{
    // The empty QRect that DrawToolOutline returns when it drew nothing has its right edge left of
    // its left edge, and ends here.
    if (!m_view || !m_model || rect.right() < rect.left())
        return;
    int x0 = rect.left(), y0 = rect.top(), x1 = rect.right(), y1 = rect.bottom();
    m_view->ClampRect(x0, y0, x1, y1);
    // A rectangle wholly outside the view can come out of the clamping inverted, with nothing left
    // to render.
    if (x0 > x1 || y0 > y1)
        return;
    m_model->RenderRows(x0, y0, x1, y1, m_view, false);
    Present(x0, y0, x1, y1);
}

// Draws an open polyline: the outline's points are offset by the tool position and projected, and
// the last is not joined to the first. A straight line stays inside the box of its ends, so the
// box of the projected points covers the drawn pixels. It is returned unclipped; RestoreImage
// clamps it.
QRect mcSimulationViewDisplay::DrawToolOutline(const std::vector<gePoint3>& outline, const gePoint3& position)
{
    // Without the model the picture could not be taken away again: nothing is drawn.
    y3dImageBuffer* buffer = m_view && m_model ? m_view->GetImageBuffer() : nullptr;
    if (!buffer || outline.size() < 2)
        return QRect();
    int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    int previous[2] = {0, 0};
    for (size_t k = 0; k < outline.size(); ++k) {
        int pixel[2];
        m_view->ProjectPoint(gePoint3(position.x + outline[k].x, position.y + outline[k].y,
                                      position.z + outline[k].z),
                             pixel);
        if (k > 0)
            DrawLine(buffer, previous[0], previous[1], pixel[0], pixel[1]);
        previous[0] = pixel[0];
        previous[1] = pixel[1];
        left = std::min(left, pixel[0]);
        right = std::max(right, pixel[0]);
        top = std::min(top, pixel[1]);
        bottom = std::max(bottom, pixel[1]);
    }
    Present(left, top, right, bottom);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void mcSimulationViewDisplay::InvalidateView()
{
    if (m_view)
        m_view->InvalidateView(false);
}

void mcSimulationViewDisplay::RedrawAll()
{
    if (m_view)
        m_view->InvalidateView(true);
}

namespace {

// The display is made before the output, which opens its bar on it, and goes after it.
struct mcViewDisplayHolder
{
    std::unique_ptr<mcSimulationViewDisplay> m_ownDisplay;
};

// Bases are constructed in the order listed here, not in the order of the initialiser list. With
// the holder second, m_ownDisplay.get() would read a pointer that does not exist yet.
class mcViewSimulationOutput : private mcViewDisplayHolder, public mcSimulationPostProcessor
{
public:
    mcViewSimulationOutput(std::unique_ptr<mcSimulationViewDisplay> display, mcToolpath* toolpath,
                           cmMeshModel* model, bool showTool, const Display& how)
        : mcViewDisplayHolder{std::move(display)},
          mcSimulationPostProcessor(toolpath, model, m_ownDisplay.get(), nullptr, true, showTool, how)
    {
    }
};

} // namespace

std::unique_ptr<mcToolpathOutput> mcCreateViewSimulationOutput(mcToolpath* toolpath, cmMeshModel* model,
                                                               y3dGraphicsView* view, QStatusBar* statusBar,
                                                               std::function<void(bool)> enableToolWindows,
                                                               bool showTool,
                                                               const mcSimulationPostProcessor::Display& display)
{
    // A view or model of another class becomes null in the cast; the display's drawing methods
    // test for that and then do nothing.
    auto own = std::make_unique<mcSimulationViewDisplay>(dynamic_cast<y3dViewCore*>(view),
                                                         dynamic_cast<rlfDrawableRelief*>(model), statusBar,
                                                         std::move(enableToolWindows));
    auto output = std::make_unique<mcViewSimulationOutput>(std::move(own), toolpath, model, showTool, display);
    // Returning here destroys the output together with the display it owns.
    if (output->IsFailed())
        return nullptr;
    return output;
}
