/*
 * Shows a vcCadViewFrame in a scroll area and turns Qt input into calls of the document's current
 * tool. A mouse event is decoded to a pixel, a world point and flag bits and passed to the tool,
 * unless a pan or a zoom drag is running, which changes the frame's mapping instead. Drawing comes
 * back through the host methods: they schedule viewport updates, and the paint event first brings
 * the frame up to date, then copies it. The scroll bars and rulers follow the mapping, and the
 * ruler organizer watches the viewport's events to place the rulers and move their markers.
 */
#include "view2d/vcCadViewWidget.h"

#include "drawing/vcSelectionList.h"
#include "view2d/vcCadTool.h"
#include "view2d/vcGuideLine.h"
#include "view2d/vcHandleEditTool.h"
#include "view2d/vcRulerTicks.h"
#include "view2d/vcSelectTool.h"
#include "view2d/vcViewDocument.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <qdrawutil.h>

#include <cfloat>
#include <cmath>

namespace {

// SetCursor sends the node-editing cursors to NodeCursor before it comes here, so a number that is
// missing from this table shows as the cross.
Qt::CursorShape ShapeOf(int cursor)
{
    switch (cursor) {
    case kCursorSizeAll: return Qt::SizeAllCursor;
    case kCursorSizeWE: return Qt::SizeHorCursor;
    case kCursorSizeNS: return Qt::SizeVerCursor;
    case kCursorSizeNESW: return Qt::SizeBDiagCursor;
    case kCursorSizeNWSE: return Qt::SizeFDiagCursor;
    case vcSelectTool::kRotateCursor: return Qt::PointingHandCursor;
    case vcSelectTool::kTransformCursor: return Qt::SizeAllCursor;
    case kCursorArrow: return Qt::ArrowCursor;
    case 326: return Qt::OpenHandCursor;                          // pan
    case 479: case 605: case 322: return Qt::ArrowCursor;         // fillet, trim, tabs: nothing under the cursor
    case 480: case 606: case 607: return Qt::PointingHandCursor;  // fillet: a corner, a T-bone side, a fillet arc
    case 604: case 324: case 313: case 314: return Qt::PointingHandCursor; // a vector under the cursor
    case 323: return Qt::SizeAllCursor;                           // a tab to drag
    case 306: case 347: case 348: return Qt::CrossCursor;         // measuring
    case 346: return Qt::ArrowCursor;                             // the text tools, nothing under the cursor
    case 307: case 308: case 311: case 312: return Qt::SizeHorCursor; // text spacing: characters, words
    case 309: case 310: return Qt::SizeVerCursor;                 // text spacing: lines
    case 304: case 305: case 315: return Qt::PointingHandCursor;  // the handles of a text on an arc
    default: return Qt::CrossCursor; // the snap cursors
    }
}

// The node-editing tool's cursors, drawn here: an arrow with a hollow box (the tool), a filled box (over a
// handle) or a short curve (over the object's outline).
QCursor NodeCursor(int cursor)
{
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The tip of the arrow lies at (0, 0), which is also the hot spot given to QCursor below;
    // moving one means moving the other.
    const QPolygon arrow({QPoint(0, 0), QPoint(0, 15), QPoint(4, 11), QPoint(7, 18), QPoint(9, 17), QPoint(6, 10),
                          QPoint(11, 10)});
    p.setPen(Qt::white);
    p.setBrush(Qt::black);
    p.drawPolygon(arrow);
    p.setPen(QPen(Qt::black, 1));
    if (cursor == vcHandleEditTool::kSpanCursor) {
        QPainterPath curve(QPointF(12, 27));
        curve.cubicTo(QPointF(15, 17), QPointF(22, 29), QPointF(27, 18));
        p.setBrush(Qt::NoBrush);
        p.drawPath(curve);
    } else {
        p.setBrush(cursor == vcHandleEditTool::kHandleCursor ? QBrush(Qt::black) : QBrush(Qt::white));
        // The one-pixel outline adds a row and a column, so the box covers 8 x 8 pixels, from (16,
        // 18) to (23, 25).
        p.drawRect(16, 18, 7, 7);
    }
    // The painter has to let go of the pixmap before the cursor is made from it.
    p.end();
    return QCursor(pixmap, 0, 0);
}

// The size is in pixels, so the labels keep their height whatever the screen's resolution; the
// serif hint picks a similar face where this one is missing.
QFont RulerFont()
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(12);
    font.setStyleHint(QFont::Serif);
    return font;
}

} // namespace

// --- vcRulerBar ---------------------------------------------------------------------------------------------

vcRulerBar::vcRulerBar(vcCadViewWidget* view, int orientation)
    : QWidget(view), m_view(view), m_orientation(orientation)
{
    // Qt no longer clears the widget before a paint, so DrawRuler has to fill the whole of it
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void vcRulerBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DrawRuler(p);
    if (!m_marker.isEmpty()) {
        // XOR with white inverts the pixels under the marker, so it shows on the panel as well as
        // on ticks and labels. The ruler is drawn again before it in each paint, so an old marker
        // needs no undoing.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(m_marker, Qt::white);
    }
}

void vcRulerBar::DrawRuler(QPainter& p)
{
    const int n = vcRulerBarOrganizer::kRulerSize;
    // This is the ruler proper, kRulerSize thick; the widget itself is given kMargin by Layout,
    // which leaves room for the lines drawn past the panel.
    const QRect rect = m_orientation == 1 ? QRect(0, 0, width(), n) : QRect(0, 0, n, height());
    const QPalette& pal = palette();
    p.fillRect(this->rect(), pal.color(QPalette::Button));
    qDrawShadePanel(&p, rect, pal, true, 2);
    // The black line past the ruler and the shadow line on its last row.
    p.setPen(Qt::black);
    // QRect::bottom() is top + height - 1. With n rows the panel therefore ends in row n - 1, the
    // dark line lies in row n and the black one in row n + 1; the vertical ruler does the same
    // with columns.
    if (m_orientation == 1) {
        p.drawLine(rect.left() + 1, rect.bottom() + 2, rect.right() + 1, rect.bottom() + 2);
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(rect.left(), rect.bottom() + 1, rect.right(), rect.bottom() + 1);
    } else {
        p.drawLine(rect.right() + 2, rect.top() + 1, rect.right() + 2, rect.bottom() + 1);
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(rect.right() + 1, rect.top(), rect.right() + 1, rect.bottom());
    }
    const vcViewMapping& map = m_view->Frame().Mapping();
    const vcRulerInfo info = m_orientation == 1 ? map.GetHorizontalRulerInfo(width())
                                                : map.GetVerticalRulerInfo(height());
    const vcRulerTicks ticks(info);
    // Written as a negated comparison so that a NaN step stops here too; the ruler then stays an
    // empty panel.
    if (!(ticks.GetMinorStep() > 0.0))
        return;
    p.save();
    // Keeps ticks and labels off the panel's two-pixel edge; the matching restore at the end lifts
    // the clip.
    p.setClipRect(rect.adjusted(2, 2, -2, -2));
    p.setPen(pal.color(QPalette::ButtonText));
    p.setFont(RulerFont());
    const QFontMetrics fm(p.font());
    for (const vcRulerTicks::Tick& t : ticks.GetTicks()) {
        if (t.pos < 0.0)
            continue;
        if (m_orientation == 1) {
            // Integer division: a ruler 20 pixels thick would get major ticks of length 6 and
            // minor ones of length 4.
            const int length = rect.height() / (t.major ? 3 : 5);
            const int x = int(std::floor(rect.left() + t.pos));
            p.drawLine(x, rect.bottom() - length - 1, x, rect.bottom() - 1);
            if (t.labelled) {
                const int w = fm.horizontalAdvance(t.label);
                // drawText takes the baseline, so the ascent is added to the wanted top edge of
                // the text. Half the width is taken off to centre the label on its tick.
                p.drawText(x - w / 2, rect.bottom() - fm.height() - 7 + fm.ascent(), t.label);
            }
        } else {
            const int length = rect.width() / (t.major ? 3 : 5);
            // Positions count upwards from the bottom while pixels count downwards. With an extent
            // of 500, position 0 falls on row 499 and position 120.7 on row 379.
            const int y = info.extentPixels - 1 - int(std::floor(t.pos));
            p.drawLine(rect.right() - length - 1, y, rect.right() - 1, y);
            if (t.labelled) {
                const int w = fm.horizontalAdvance(t.label);
                p.save();
                // After the turn by -90 degrees the text runs upwards from this point. Starting
                // half its width below the tick centres it there, and the ascent moves the
                // baseline right so that the letters stay inside the ruler.
                p.translate(rect.left() + 1 + fm.ascent(), y + w / 2);
                p.rotate(-90);
                p.drawText(0, 0, t.label);
                p.restore();
            }
        }
    }
    p.restore();
}

// Moves the marker to `pos`, w pixels long and cut at the ruler's edge. On a ruler of 200 pixels
// `far` is 198, so pos 190 with w 10 marks pixels 190 to 197. A position of 0 or less, or of 196
// or more, leaves the rectangle empty, which removes the marker.
void vcRulerBar::UpdateMarker(int pos, int w)
{
    const int n = vcRulerBarOrganizer::kRulerSize;
    const int far = (m_orientation == 1 ? width() : height()) - 2;
    QRect marker;
    if (pos + 2 > 2 && pos + 2 < far) {
        if (m_orientation == 1)
            marker = QRect(QPoint(pos, 2), QPoint(std::min(pos + w, far) - 1, n - 3));
        else
            marker = QRect(QPoint(2, pos), QPoint(n - 3, std::min(pos + w, far) - 1));
    }
    // Moves that do not change the marker cost no repaint, for instance while the mouse stays
    // beyond the ruler's ends.
    if (marker == m_marker)
        return;
    // Only the old and the new marker are painted again.
    const QRect old = m_marker;
    m_marker = marker;
    update(old);
    update(marker);
}

// The position is mapped to the viewport because tools work in client pixels; over a ruler it
// usually lies outside the viewport, with a negative coordinate. While the button is held Qt keeps
// sending the mouse to the widget that was pressed, unless another one grabs it, so moves over the
// drawing arrive through the bar as well.
void vcRulerBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_view->RulerPressed(m_orientation, m_view->viewport()->mapFromGlobal(event->globalPosition().toPoint()));
}

void vcRulerBar::mouseMoveEvent(QMouseEvent* event)
{
    m_view->RulerMoved(m_view->viewport()->mapFromGlobal(event->globalPosition().toPoint()), event->buttons(),
                       event->modifiers());
}

void vcRulerBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_view->RulerReleased(m_view->viewport()->mapFromGlobal(event->globalPosition().toPoint()),
                              event->modifiers());
}

// --- vcRulerBarOrganizer ------------------------------------------------------------------------------------

namespace {

// The square where the two rulers meet. It only reports the left button to the view, which acts on
// the release. Qt delivers that release here even when the mouse has left the square in the
// meantime.
class vcRulerCorner : public QWidget
{
public:
    explicit vcRulerCorner(vcCadViewWidget* view) : QWidget(view), m_view(view) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_view->CornerPressed();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_view->CornerReleased();
    }

private:
    vcCadViewWidget* m_view;
};

} // namespace

vcRulerBarOrganizer::vcRulerBarOrganizer(vcCadViewWidget* view) : m_view(view) {}

// Fails when a window is already hooked or there is no view. The bars are children of the view and
// not of the viewport, so that they can lie in the margins beside it. Layout does nothing until
// the viewport is hooked and both bars exist, hence its place at the end.
bool vcRulerBarOrganizer::Attach(bool horizontal, bool vertical)
{
    if (GetHookedWindow() || !m_view)
        return false;
    HookWindow(m_view->viewport());
    m_horizontal = new vcRulerBar(m_view, 1);
    m_vertical = new vcRulerBar(m_view, 0);
    m_corner = new vcRulerCorner(m_view);
    m_showH = horizontal;
    m_showV = vertical;
    m_horizontal->setVisible(horizontal);
    m_vertical->setVisible(vertical);
    m_corner->setVisible(horizontal && vertical);
    // Each ruler takes its margin from the side it stands on: the vertical one from the first
    // argument, the horizontal one from the second. A hidden ruler gives its space back to the
    // drawing.
    m_view->SetRulerMargins(vertical ? kMargin : 0, horizontal ? kMargin : 0);
    Layout();
    return true;
}

void vcRulerBarOrganizer::Detach()
{
    delete m_horizontal;
    delete m_vertical;
    delete m_corner;
    if (m_view)
        m_view->SetRulerMargins(0, 0);
    Unhook();
    m_showH = m_showV = false;
}

// Works in the view's coordinates, in which the viewport's geometry is given. With both rulers
// shown, a viewport starting at (kMargin, kMargin) puts the corner at (0, 0), the top ruler at
// (kMargin, 0) and the left one at (0, kMargin).
void vcRulerBarOrganizer::Layout()
{
    if (!GetHookedWindow() || !m_horizontal || !m_vertical)
        return;
    const QRect vp = m_view->viewport()->geometry();
    const int left = m_showV ? vp.left() - kMargin : vp.left();
    const int top = m_showH ? vp.top() - kMargin : vp.top();
    if (m_showH && m_showV)
        m_corner->setGeometry(left, top, kRulerSize, kRulerSize);
    m_horizontal->setGeometry(vp.left(), top, vp.width(), kMargin);
    m_vertical->setGeometry(left, vp.top(), kMargin, vp.height());
}

void vcRulerBarOrganizer::PaintRulers()
{
    if (m_horizontal)
        m_horizontal->update();
    if (m_vertical)
        m_vertical->update();
    if (m_corner)
        m_corner->update();
}

void vcRulerBarOrganizer::UpdateMarker(int pos, bool horizontal, int width)
{
    vcRulerBar* bar = horizontal ? m_horizontal : m_vertical;
    if (bar)
        bar->UpdateMarker(pos, width);
}

// Looks at the viewport's events without consuming them: each one still goes on to the base class,
// whose answer is returned. A resize moves the rulers along with the viewport.
bool vcRulerBarOrganizer::WindowProc(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        Layout();
        PaintRulers();
        break;
    case QEvent::MouseMove: {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        // The markers are one pixel wide and show the mouse's column on the top ruler and its row
        // on the left one.
        UpdateMarker(p.x(), true, 1);
        UpdateMarker(p.y(), false, 1);
        break;
    }
    default: break;
    }
    return vcHookWnd::WindowProc(watched, event);
}

// --- vcCadViewWidget ----------------------------------------------------------------------------------------

vcCadViewWidget::vcCadViewWidget(QWidget* parent) : QAbstractScrollArea(parent), m_rulers(this)
{
    // The anchor holds a world point only while a pan runs; it is made invalid again when the pan
    // ends.
    m_panAnchor.SetInvalid();
    m_frame.SetHost(this);
    // The paint event covers the exposed area completely, so clearing it beforehand would only
    // cause flicker.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, moves would arrive only while a button is down, and neither the tools'
    // hover feedback nor the ruler markers would follow the mouse.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Bars that came and went would change the viewport's size, and with it the frame's.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        bar->setRange(0, vcViewMapping::kBarRange);
        const bool horizontal = bar == horizontalScrollBar();
        // This signal comes from the user's actions on the bar and not from setValue, so
        // SyncScrollBars does not set off a scroll of its own.
        connect(bar, &QScrollBar::actionTriggered, this,
                [this, horizontal](int action) { OnScrollAction(horizontal, action); });
    }
    m_rulers.Attach(true, true);
}

vcCadViewWidget::~vcCadViewWidget()
{
    // The document may have been given another view in the meantime; only a pointer to this frame
    // is cleared.
    if (GetDocument() && GetDocument()->GetView() == &m_frame)
        GetDocument()->SetView(nullptr);
    m_rulers.Unhook();
    // The frame is a member and is destroyed after this body, so it must drop its pointer to the
    // widget now.
    m_frame.SetHost(nullptr);
}

// The document is held by a plain pointer and is not owned. The job and table boxes taken here
// serve the first paint; OnScrollAction fetches them again, as both can change later. A null
// document is allowed and leads to a repaint without one.
void vcCadViewWidget::SetDocument(vcViewDocument* doc)
{
    m_frame.SetDocument(doc);
    if (doc) {
        doc->SetView(&m_frame);
        m_frame.Mapping().SetJobBox(doc->GetJobBounds());
        m_frame.Mapping().SetTableBox(doc->GetMachineLook().tableBox);
    }
    RepaintAll();
}

// Looked up again for each event, so a change of tool takes effect with the next one. Null when
// the document, its tool manager or the current tool is missing, which callers have to test.
vcCadTool* vcCadViewWidget::Tool() const
{
    vcViewDocument* doc = GetDocument();
    vcCadToolManager* tools = doc ? doc->GetToolManager() : nullptr;
    return tools ? tools->GetCurrentTool() : nullptr;
}

// buttons() gives the state after the event: a press includes its own button, a release no longer
// does. A tool therefore sees kMkLButton set in OnLButtonDown and clear in OnLButtonUp.
std::tuple<QPoint, gePoint2, unsigned> vcCadViewWidget::Decode(const QMouseEvent* event) const
{
    const QPoint pixel = event->position().toPoint();
    return {pixel, m_frame.ScreenToWorld(pixel), Flags(event->buttons(), event->modifiers())};
}

unsigned vcCadViewWidget::Flags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) const
{
    unsigned f = 0;
    if (buttons & Qt::LeftButton)
        f |= kMkLButton;
    if (buttons & Qt::RightButton)
        f |= kMkRButton;
    if (buttons & Qt::MiddleButton)
        f |= kMkMButton;
    if (modifiers & Qt::ShiftModifier)
        f |= kMkShift;
    if (modifiers & Qt::ControlModifier)
        f |= kMkControl;
    if (modifiers & Qt::AltModifier)
        f |= kMkAlt;
    return f;
}

// --- host -----------------------------------------------------------------------------------------------------

void vcCadViewWidget::FrameChanged(const QRect& rect)
{
    // The frame's pixels are already right, so neither m_paintAll nor m_dirty is touched and the
    // next paint event only copies.
    viewport()->update(rect);
}

void vcCadViewWidget::RepaintAll()
{
    // Only a flag is set; several requests before the next paint event end in one paint of the
    // frame.
    m_paintAll = true;
    viewport()->update();
}

void vcCadViewWidget::RepaintRect(const QRect& rect)
{
    // The union is the bounding rectangle: 10 x 10 areas at (0, 0) and (90, 90) lead to a repaint
    // of 100 x 100 pixels.
    m_dirty |= rect;
    viewport()->update(rect);
}

void vcCadViewWidget::ScrollContents(int, int)
{
    // The frame is already shifted and its strips painted: the window shows it with its next copy.
    viewport()->update();
}

void vcCadViewWidget::SetCursor(int cursor)
{
    m_cursor = cursor;
    if (cursor == vcHandleEditTool::kDefaultCursor || cursor == vcHandleEditTool::kHandleCursor ||
        cursor == vcHandleEditTool::kSpanCursor)
        viewport()->setCursor(NodeCursor(cursor));
    else
        viewport()->setCursor(ShapeOf(cursor));
}

// Captures are not counted: a second call does nothing, and the first ReleaseMouse ends the
// capture. A hidden view does not grab, since Qt grabs only for visible widgets.
void vcCadViewWidget::CaptureMouse()
{
    if (!m_grabbed && isVisible()) {
        viewport()->grabMouse();
        m_grabbed = true;
    }
}

void vcCadViewWidget::ReleaseMouse()
{
    if (m_grabbed) {
        viewport()->releaseMouse();
        m_grabbed = false;
    }
}

int vcCadViewWidget::Modifiers() const
{
    // The modifiers of the input event being handled (or the last one).
    return int(QGuiApplication::keyboardModifiers());
}

void vcCadViewWidget::MappingChanged()
{
    SyncScrollBars();
    m_rulers.PaintRulers();
}

// Copies the mapping's bar state to the Qt bars. The flag makes OnScrollAction ignore whatever the
// bars report while they are being set.
void vcCadViewWidget::SyncScrollBars()
{
    m_syncingBars = true;
    const vcViewMapping& map = m_frame.Mapping();
    const vcScrollBarState* states[2] = {&map.GetHorizontalBar(), &map.GetVerticalBar()};
    QScrollBar* bars[2] = {horizontalScrollBar(), verticalScrollBar()};
    for (int i = 0; i < 2; ++i) {
        bars[i]->setEnabled(true);
        // The mapping counts the page as part of the range, while Qt's maximum is the highest
        // value the slider can take. With a range of 1000 and a page of 200 the maximum is 800. It
        // is set before the value because setValue clamps to the current range.
        bars[i]->setRange(0, std::max(0, vcViewMapping::kBarRange - states[i]->page));
        bars[i]->setPageStep(states[i]->page);
        bars[i]->setValue(states[i]->position);
    }
    m_syncingBars = false;
}

// Turns a user's action on a bar into a scroll of the mapping, which is the one that decides the
// resulting position. Actions without a matching code are ignored.
void vcCadViewWidget::OnScrollAction(bool horizontal, int action)
{
    if (m_syncingBars || !GetDocument())
        return;
    QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
    int code = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = vcViewMapping::kLineUp; break;
    case QAbstractSlider::SliderSingleStepAdd: code = vcViewMapping::kLineDown; break;
    case QAbstractSlider::SliderPageStepSub: code = vcViewMapping::kPageUp; break;
    case QAbstractSlider::SliderPageStepAdd: code = vcViewMapping::kPageDown; break;
    case QAbstractSlider::SliderMove: code = vcViewMapping::kThumbTrack; break;
    default: return;
    }
    // The mapping keeps its own boxes, and the job may have changed since the last scroll, so both
    // are refreshed first.
    m_frame.Mapping().SetJobBox(GetDocument()->GetJobBounds());
    m_frame.Mapping().SetTableBox(GetDocument()->GetMachineLook().tableBox);
    // When the signal arrives, sliderPosition() already holds the requested position but value()
    // is still the old one. Qt takes the new value over after this handler returns and would
    // overwrite bars set right here, so the sync below is queued.
    m_frame.Scroll(horizontal, code, bar->sliderPosition());
    // The bar shows the mapping, not where the slider was dropped.
    QMetaObject::invokeMethod(this, [this] { SyncScrollBars(); }, Qt::QueuedConnection);
}

// Qt calls this whenever a bar's value changes, including the changes made by SyncScrollBars.
void vcCadViewWidget::scrollContentsBy(int, int)
{
    // The mapping moves the view, never the scroll area itself.
}

// --- painting and size -------------------------------------------------------------------------------------

void vcCadViewWidget::PaintPending()
{
    // A full paint covers the dirty rectangle too, so that is looked at only when no full paint is
    // due.
    if (m_paintAll)
        m_frame.Paint();
    else if (!m_dirty.isEmpty())
        m_frame.PaintRect(m_dirty);
    // Cleared after the painting: a repaint requested from inside it still brings a copy to the
    // screen but no second paint.
    m_paintAll = false;
    m_dirty = QRect();
}

void vcCadViewWidget::paintEvent(QPaintEvent* event)
{
    // The frame is finished before a painter is opened on the viewport.
    PaintPending();
    QPainter p(viewport());
    const QImage& frame = m_frame.Frame();
    // There is no frame until the view has been given a size.
    if (frame.isNull()) {
        p.fillRect(event->rect(), Qt::white);
        return;
    }
    // One frame pixel is one client pixel, so the exposed rectangle serves as both source and
    // target.
    p.drawImage(event->rect().topLeft(), frame, event->rect());
}

// Paints what the screen shows into a separate frame of the device's size. That frame has its own
// mapping and no host, so the screen's zoom and scroll bars stay as they are, and the document's
// view remains the screen frame.
void vcCadViewWidget::PrintTo(QPaintDevice* device)
{
    if (!device || !GetDocument())
        return;
    vcCadViewFrame page;
    page.SetDocument(GetDocument());
    page.Mapping().SetScale(m_frame.GetScale());
    page.Mapping().SetOrigin(m_frame.GetOrigin());
    page.SetClientSize(device->width(), device->height());
    page.Mapping().SetJobBox(m_frame.Mapping().GetJobBox());
    // The size has to be set before this, because the box is fitted to the client area.
    page.Mapping().ZoomToBox(m_frame.GetVisibleBox(), 0.0);
    page.MappingChanged();
    page.Paint();
    QPainter p(device);
    p.drawImage(0, 0, page.Frame());
}

void vcCadViewWidget::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    const QSize size = viewport()->size();
    // Read before SetClientSize, after which the frame would no longer look unsized. A size
    // without area returns below, so the first fit waits for a usable one.
    const bool fit = (m_frame.GetClientWidth() == 0 && m_frame.GetClientHeight() == 0) || m_fitOnNextSize;
    if (size.width() <= 0 || size.height() <= 0)
        return;
    // This makes a new white frame, which is why the handler ends with a full repaint.
    m_frame.SetClientSize(size.width(), size.height());
    m_frame.Mapping().UpdateScrollBars();
    m_frame.MappingChanged();
    if (fit)
        m_frame.ZoomExtents(false, 0.05);
    m_rulers.Layout();
    RepaintAll();
}

// --- mouse and keys ----------------------------------------------------------------------------------------

void vcCadViewWidget::mousePressEvent(QMouseEvent* event)
{
    vcCadTool* tool = Tool();
    if (!GetDocument())
        return;
    const auto [pixel, world, flags] = Decode(event);
    switch (event->button()) {
    case Qt::LeftButton:
        // The left button is kept from the tool while the view itself is being dragged; the
        // release handler applies the same test.
        if (m_panning || m_zoomDrag)
            return;
        if (tool)
            tool->OnLButtonDown(&m_frame, flags, pixel, world);
        break;
    case Qt::RightButton:
        if (m_panning)
            return;
        // Shift is tested first, so Shift and Ctrl together start a zoom drag and not a pan.
        if (event->modifiers() & Qt::ShiftModifier) {
            CaptureMouse();
            m_zoomDrag = true;
            m_zoomPixel = pixel;
        } else if (event->modifiers() & Qt::ControlModifier) {
            CaptureMouse();
            m_panning = true;
            m_panByRight = true;
            // The anchor is the world point under the cursor; the moves that follow shift the view
            // to keep it there. m_panByRight remembers which button has to end the pan.
            m_panAnchor = world;
        } else if (tool) {
            tool->OnRButtonDown(&m_frame, flags, pixel, world);
        }
        break;
    case Qt::MiddleButton:
        // While another widget holds the mouse, a pan would never see its moves or its release.
        if (QWidget::mouseGrabber() && QWidget::mouseGrabber() != viewport())
            return;
        CaptureMouse();
        m_panning = true;
        m_panByRight = false;
        m_panAnchor = world;
        break;
    default: break;
    }
}

void vcCadViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    vcCadTool* tool = Tool();
    if (!GetDocument())
        return;
    const auto [pixel, world, flags] = Decode(event);
    switch (event->button()) {
    case Qt::LeftButton:
        if (m_panning || m_zoomDrag)
            return;
        if (tool)
            tool->OnLButtonUp(&m_frame, flags, pixel, world);
        break;
    case Qt::RightButton:
        // A pan is looked at before the zoom drag and the tool, so a right release that ends one
        // of the view's own drags does not reach the tool.
        if (m_panning) {
            // A middle-button pan is not ended here.
            if (m_panByRight) {
                ReleaseMouse();
                m_panning = m_panByRight = false;
                m_panAnchor.SetInvalid();
            }
        } else if (m_zoomDrag) {
            m_zoomDrag = false;
            ReleaseMouse();
        } else if (tool) {
            tool->OnRButtonUp(&m_frame, flags, pixel, world);
        }
        break;
    case Qt::MiddleButton:
        // Only a pan begun with the middle button ends here; one begun with Ctrl and the right
        // button waits for that button.
        if (m_panning && !m_panByRight) {
            ReleaseMouse();
            m_panning = false;
            m_panAnchor.SetInvalid();
        }
        break;
    default: break;
    }
}

void vcCadViewWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    vcCadTool* tool = Tool();
    if (!GetDocument() || m_panning)
        return;
    // Qt sends a double click in place of the second press. For the other buttons it is handled as
    // a plain press, so that two quick clicks of the middle button still start a pan.
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    const QPoint pixel = event->position().toPoint();
    if (tool)
        tool->OnLButtonDblClk(&m_frame, Flags(event->buttons(), event->modifiers()), pixel,
                              m_frame.ScreenToWorld(pixel));
}

void vcCadViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!GetDocument())
        return;
    const QPoint pixel = event->position().toPoint();
    const gePoint2 world = m_frame.ScreenToWorld(pixel);
    if (m_panning) {
        m_frame.PanBy(m_panAnchor, world);
        // Read again through the shifted mapping. Should the pan have moved by something other
        // than the exact distance, the difference is not carried into the next move.
        m_panAnchor = m_frame.ScreenToWorld(pixel);
        return;
    }
    if (m_zoomDrag) {
        // Each 6 pixels of vertical movement or more give one step, however far the mouse went in
        // that event. Starting at row 200, row 195 does nothing; row 194 zooms by +1, as the wheel
        // turned forward does, and becomes the new start.
        const int dy = pixel.y() - m_zoomPixel.y();
        if (std::abs(dy) < 6)
            return;
        m_frame.ZoomAtPoint(pixel.x(), pixel.y(), dy < 0 ? 1 : -1);
        m_zoomPixel = pixel;
        return;
    }
    if (vcCadTool* tool = Tool())
        tool->OnMouseMove(&m_frame, Flags(event->buttons(), event->modifiers()), pixel, world);
}

void vcCadViewWidget::wheelEvent(QWheelEvent* event)
{
    // Accepted even when nothing is done, so that the wheel does not reach a parent widget.
    event->accept();
    // With a button down a drag may be running, and a zoom would change the mapping underneath it.
    if (!GetDocument() || (event->buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)))
        return;
    const QPoint pixel = event->position().toPoint();
    // Some platforms report the wheel as horizontal while Alt is held, hence the fall back to x.
    // Only the sign counts: each event is one step.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    m_frame.ZoomAtPoint(pixel.x(), pixel.y(), delta < 0 ? -1 : 1);
}

// Passes the key to the current tool by its virtual key code. Without a document or a tool the
// scroll area handles it; with a tool, keys outside the list are dropped.
void vcCadViewWidget::keyPressEvent(QKeyEvent* event)
{
    vcCadTool* tool = Tool();
    if (!GetDocument() || !tool) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    unsigned key = 0;
    switch (event->key()) {
    case Qt::Key_Escape: key = kVkEscape; break;
    case Qt::Key_Space: key = kVkSpace; break;
    case Qt::Key_Left: key = kVkLeft; break;
    case Qt::Key_Up: key = kVkUp; break;
    case Qt::Key_Right: key = kVkRight; break;
    case Qt::Key_Down: key = kVkDown; break;
    case Qt::Key_Delete: key = kVkDelete; break;
    default:
        // For digits and capital letters Qt's key values equal the character codes, which are the
        // virtual key codes as well. A letter has the same value with or without Shift, which is
        // passed in the flags.
        if ((event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9) ||
            (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z))
            key = unsigned(event->key());
        break;
    }
    if (!key)
        return;
    // Key events carry no position, so the cursor is asked for. Outside the viewport the tool
    // still gets the real pixel, but a default-constructed world point.
    const QPoint cursor = viewport()->mapFromGlobal(QCursor::pos());
    gePoint2 world;
    if (viewport()->rect().contains(cursor))
        world = m_frame.ScreenToWorld(cursor);
    tool->OnKeyDown(&m_frame, key, unsigned(event->count()), Flags(Qt::NoButton, event->modifiers()), cursor, world);
}

// --- rulers and the corner ---------------------------------------------------------------------------------

void vcCadViewWidget::RulerPressed(int orientation, const QPoint& client)
{
    vcViewDocument* doc = GetDocument();
    // Dragging a guide off a ruler needs a tool of the select tool's class or one derived from it;
    // with other tools a press on a ruler does nothing.
    auto* select = dynamic_cast<vcSelectTool*>(Tool());
    if (!doc || !select)
        return;
    const bool selecting = doc->IsCurrentTool(QStringLiteral("vcSelectTool")) && !select->IsTransformMode();
    if (!selecting && !doc->IsCurrentTool(QStringLiteral("vcHandleEditTool")))
        return;
    // The left ruler makes vertical guides, the top ruler horizontal ones.
    select->BeginGuideDragFromRuler(&m_frame, client, m_frame.ScreenToWorld(client), orientation == 0);
}

void vcCadViewWidget::RulerMoved(const QPoint& client, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // Goes straight to the tool: the pan and zoom drag tests of the view's own mouse handler are
    // not made here.
    if (vcCadTool* tool = Tool())
        tool->OnMouseMove(&m_frame, Flags(buttons, modifiers), client, m_frame.ScreenToWorld(client));
}

void vcCadViewWidget::RulerReleased(const QPoint& client, Qt::KeyboardModifiers modifiers)
{
    if (vcCadTool* tool = Tool())
        tool->OnLButtonUp(&m_frame, Flags(Qt::NoButton, modifiers), client, m_frame.ScreenToWorld(client));
}

void vcCadViewWidget::CornerPressed()
{
    m_cornerPressed = true;
}

void vcCadViewWidget::CornerReleased()
{
    // The flag is cleared before any return, so a press counts for one release only.
    const bool pressed = m_cornerPressed;
    m_cornerPressed = false;
    vcViewDocument* doc = GetDocument();
    vcGuideLineManager* guides = doc ? doc->GetGuideManager() : nullptr;
    if (!pressed || !guides || guides->GetCount() == 0)
        return;
    // Hiding needs a full paint to bring back what the guides covered, while showing can draw them
    // over the present frame.
    if (guides->IsShown()) {
        guides->SetShown(false);
        RepaintAll();
    } else {
        guides->SetShown(true);
        guides->DrawGuides(&m_frame);
    }
}

// --- commands ----------------------------------------------------------------------------------------------

void vcCadViewWidget::OnSelectTool()
{
    vcViewDocument* doc = GetDocument();
    if (!doc)
        return;
    // Choosing the select tool while it is already current clears the selection.
    if (doc->IsCurrentTool(QStringLiteral("vcSelectTool"))) {
        doc->ClearSelection();
        RepaintAll();
    } else {
        doc->ActivateSelectTool(0, false);
    }
}

void vcCadViewWidget::OnNodeEditTool()
{
    if (vcViewDocument* doc = GetDocument())
        doc->ActivateNodeEditTool();
}

void vcCadViewWidget::OnToggleNodeEdit()
{
    vcViewDocument* doc = GetDocument();
    if (!doc)
        return;
    // Any tool other than node editing leads to node editing; the tool used before it is not
    // remembered.
    if (doc->IsCurrentTool(QStringLiteral("vcHandleEditTool")))
        doc->ActivateSelectTool(0, false);
    else
        doc->ActivateNodeEditTool();
}

void vcCadViewWidget::OnZoomExtents(bool sheets)
{
    m_frame.ZoomExtents(sheets, 0.05);
}

void vcCadViewWidget::OnZoomTable()
{
    if (vcViewDocument* doc = GetDocument())
        m_frame.ZoomToBox(doc->GetMachineLook().tableBox, 0.05);
}

// Builds a Qt menu from the model and waits in exec until the user has chosen or closed it. The
// command number travels in the action's data.
int vcCadViewWidget::ShowMenu(const vcContextMenu& model, const QPoint& pixel)
{
    QMenu menu(this);
    // Made when the first item asks for it, so the submenu stands at that place in the menu and
    // does not appear when no item belongs to it.
    QMenu* layers = nullptr;
    for (const vcMenuItem& item : model.items) {
        QMenu* target = &menu;
        if (item.inLayerMenu) {
            if (!layers)
                layers = menu.addMenu(model.layerMenuCaption);
            target = layers;
        }
        // The number 0 marks a separator, which leaves 0 free to mean that nothing was chosen.
        if (item.id == 0) {
            target->addSeparator();
            continue;
        }
        QAction* action = target->addAction(QString(item.text).replace(QLatin1Char('\t'), QStringLiteral("\t")));
        action->setData(item.id);
        action->setEnabled(item.enabled);
        // Only checked items are made checkable, so the others show no empty check box.
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
    }
    QAction* chosen = menu.exec(viewport()->mapToGlobal(pixel));
    return chosen ? chosen->data().toInt() : 0;
}
