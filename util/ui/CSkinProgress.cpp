/*
 * Shows progress in the message pane of the main window's status bar: a caption, optionally a
 * percentage, a bar built from skin tiles and optionally a Cancel button. Create finds the pane,
 * places the child widgets there and starts a timer; after that every change of position or
 * caption goes through UpdatePane, which lays out text, bar and button and asks for a repaint only
 * when the tiles would move. The bar widget passes its paint events back to Paint, which keeps the
 * picture in a buffer and redraws just the changed stretch. SetProgress and Step also pump
 * messages, so repaints, the timer and clicks on Cancel get through while the caller is busy. The
 * second constructor makes a bar that runs by elapsed time and not by a known amount of work.
 */
#include "util/ui/CSkinProgress.h"

#include "resources/kfxStringTable.h"
#include "util/ui/uiCancelButton.h"
#include "util/ui/utBitmapResource.h"
#include "util/ui/utControlId.h"
#include "util/utMainFrameServices.h"
#include "util/utPumpMessages.h"

#include <QFontMetrics>
#include <QMainWindow>
#include <QPainter>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {
constexpr int kStatusBarId = 59393;
constexpr unsigned kIdlePromptId = 57345;
constexpr unsigned kShortFormSkin = 199;
// Used both to keep the bar clear of the button and to place the button, so the two must stay
// equal.
constexpr int kCancelWidth = 20;
constexpr int kTimerMs = 500;

// One clock shared by all bars. An empty function means the steady clock, so setting an empty
// source brings that one back.
std::function<std::uint32_t()>& TickSource()
{
    static std::function<std::uint32_t()> source;
    return source;
}

QString IdlePrompt()
{
    bool found = false;
    const QString text = kfxLoadString(kIdlePromptId, &found);
    return found ? text : QStringLiteral("Ready");
}

// One picture of the built-in strips, drawn into a 10 by 16 cell.
void DrawSkinCell(QPainter& p, int index, const QColor& fill, const QColor& fillLight, const QColor& fillDark)
{
    const QColor back(236, 236, 236);
    const QColor backDark(214, 214, 214);
    const QColor frame(128, 128, 128);
    // The gradients run only vertically, so the same two serve each cell whatever its x.
    const int x = index * 10;
    QLinearGradient empty(0, 0, 0, 16);
    empty.setColorAt(0, back);
    empty.setColorAt(1, backDark);
    QLinearGradient body(0, 0, 0, 16);
    body.setColorAt(0, fillLight);
    body.setColorAt(0.5, fill);
    body.setColorAt(1, fillDark);
    switch (index) {
    case 0: // left edge of the frame
        p.fillRect(x, 0, 10, 16, empty);
        p.fillRect(x, 0, 1, 16, frame);
        break;
    case 1: // just before the filled part
        p.fillRect(x, 0, 10, 16, empty);
        p.fillRect(x + 9, 2, 1, 12, backDark.darker(110));
        break;
    case 2: // start cap
        p.fillRect(x, 0, 10, 16, empty);
        p.fillRect(x + 2, 1, 8, 14, body);
        p.fillRect(x + 1, 2, 1, 12, body);
        break;
    // Paint lays this cell over body tiles already drawn. Its top and bottom rows are therefore
    // not filled here and keep the strip's transparency.
    case 3: // centre mark
        p.fillRect(x, 1, 10, 14, body);
        p.fillRect(x + 3, 4, 1, 8, fillLight.lighter(120));
        p.fillRect(x + 5, 4, 1, 8, fillLight.lighter(120));
        break;
    case 4: // body
        p.fillRect(x, 0, 10, 16, empty);
        p.fillRect(x, 1, 10, 14, body);
        break;
    case 5: // end cap
        p.fillRect(x, 0, 10, 16, empty);
        p.fillRect(x, 1, 8, 14, body);
        p.fillRect(x + 8, 2, 1, 12, body);
        break;
    case 6: // just after the filled part
        p.fillRect(x, 0, 10, 16, empty);
        p.fillRect(x, 2, 1, 12, backDark.darker(110));
        break;
    case 7: // empty background
        p.fillRect(x, 0, 10, 16, empty);
        break;
    case 8: // right edge of the frame
        p.fillRect(x, 0, 10, 16, empty);
        p.fillRect(x + 9, 0, 1, 16, frame);
        break;
    default:
        break;
    }
}

QImage BuildSkin(const QColor& fill)
{
    QImage strip(90, 16, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the centre mark does not cover its whole cell.
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    for (int i = 0; i < 9; ++i)
        DrawSkinCell(p, i, fill, fill.lighter(150), fill.darker(130));
    p.end();
    return strip;
}
} // namespace

// The bar's window: a child of the status bar with a thin sunken edge and the wait cursor; the owner paints it.
class utSkinProgressWnd : public QWidget
{
public:
    // The timer repeats the layout even when no progress is reported, so the bar follows changes
    // in the status bar's width. It fires only while events are being processed.
    utSkinProgressWnd(CSkinProgress* owner, QWidget* parent) : QWidget(parent), m_owner(owner)
    {
        setCursor(Qt::WaitCursor);
        // Qt then does not erase the background first; Paint covers the area itself with the edge
        // lines and the buffer.
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_timer.setInterval(kTimerMs);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_owner)
                m_owner->UpdatePane();
        });
    }
    // Cuts the link to the owner. The widget outlives it until deleteLater takes effect, and a
    // paint, timer tick or queued layout may still arrive; each of them checks m_owner.
    void Release()
    {
        m_owner = nullptr;
        m_timer.stop();
    }
    QTimer m_timer;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_owner)
            m_owner->Paint(this);
        // The pane follows the bar's repaints, as it does on background erasing.
        if (m_owner && !m_layoutQueued) {
            // UpdatePane may move or hide this widget and write the status text, which must not
            // happen inside a paint event, so it runs from the event loop. The flag folds several
            // paints into one layout. The cycle of paint and layout ends because UpdatePane asks
            // for no repaint when place and picture are unchanged.
            m_layoutQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_layoutQueued = false;
                if (m_owner)
                    m_owner->UpdatePane();
            });
        }
    }

private:
    CSkinProgress* m_owner;
    bool m_layoutQueued = false;
};

CSkinProgress::CSkinProgress(const QString& caption, int upper, int textMode, int pane, int paneSizeAdjust, bool cancel,
                             const QImage* skin, bool reverse)
{
    Create(caption, upper, textMode, pane, paneSizeAdjust, cancel, skin, reverse);
}

// Builds an ordinary bar with the range 0 to 100 and then switches it to animation. The period is
// the time per position: a sweep of 3000 ms gives 30 ms. The minimum of 10 ms makes a full sweep
// last at least about a second.
CSkinProgress::CSkinProgress(const QString& caption, bool cancel, bool bounce, int sweepMs)
{
    QImage skin = utLoadBitmapResource(kShortFormSkin);
    if (skin.isNull())
        skin = BuiltInSkin8();
    Create(caption, 100, 0, 0, 0, cancel, &skin, false);
    m_indeterminate = true;
    m_period = static_cast<std::uint32_t>(std::max(10, sweepMs / 100));
    m_lastStepTick = m_noStepBefore = Tick();
    m_animPosition = 0;
    m_upwards = true;
    m_bounce = bounce;
}

void CSkinProgress::Create(const QString& caption, int upper, int textMode, int pane, int paneSizeAdjust, bool cancel,
                           const QImage* skin, bool reverse)
{
    m_pane = pane;
    m_paneSizeAdjust = paneSizeAdjust;
    m_reverse = reverse;
    m_caption = caption;
    m_textMode = textMode;
    m_upper = upper;

    // 1. The status bar of the main window; pane 0 is its message area, the only pane there is.
    QStatusBar* statusBar = FindStatusBar();
    // For another pane, or without a status bar, no widgets are made. The object remains usable,
    // but SetPos and UpdatePane then return at once.
    if (statusBar && pane == 0) {
        m_statusBar = statusBar;
        // 2. Remember the pane's text; a message hides the status bar's own normal widgets, so the pane is what
        //    lies left of its permanent ones.
        m_previousText = statusBar->currentMessage();
        statusBar->showMessage(QStringLiteral(" "));
        const QRect paneRect = PaneRect();
        // A plain child, not handed to addWidget, so the messages UpdatePane writes do not hide it
        // along with the status bar's normal widgets.
        m_bar = new utSkinProgressWnd(this, statusBar);
        m_bar->setGeometry(paneRect);
        m_barRect = paneRect;
        m_bar->show();
        // 3. The Cancel button at the pane's right end.
        if (cancel) {
            m_hasCancel = true;
            m_cancelWidth = kCancelWidth;
            m_cancel = new uiCancelButton(statusBar);
            m_cancel->move(paneRect.x() + paneRect.width() - kCancelWidth, paneRect.y());
            m_cancel->LoadBitmaps(uiCancelButton::kUpFace, uiCancelButton::kDownFace);
            m_cancel->SizeToContent();
            m_cancel->show();
            // The bar still spans the whole pane at this point and would cover the button;
            // UpdatePane narrows it later.
            m_cancel->raise();
        }
    }

    // 4. Texts, skin, range and the first layout.
    m_lastText.clear();
    // Must come before UpdatePane, whose geometry depends on the tile width set here.
    PrepareSkin(skin);
    m_lower = 0;
    m_step = 1;
    m_startValue = 0;
    m_position = 0;
    SetPos(m_lower, false);
    if (m_bar)
        m_bar->m_timer.start();
    UpdatePane();
}

CSkinProgress::~CSkinProgress()
{
    if (m_bar) {
        // Must come first: the widgets are only scheduled for deletion, and their pending events
        // may run after this object is gone.
        m_bar->Release();
        m_bar->hide();
        m_bar->deleteLater();
        if (QStatusBar* sb = m_statusBar.data()) {
            sb->showMessage(IdlePrompt());
            sb->update();
        }
    }
    if (m_cancel) {
        m_cancel->hide();
        m_cancel->deleteLater();
    }
}

bool CSkinProgress::HasWindow() const
{
    return m_bar;
}

QWidget* CSkinProgress::GetBarWindow() const
{
    return m_bar.data();
}

uiCancelButton* CSkinProgress::GetCancelButton() const
{
    return m_cancel.data();
}

QStatusBar* CSkinProgress::FindStatusBar() const
{
    auto* main = qobject_cast<QWidget*>(utGetMainWindow());
    if (!main)
        return nullptr;
    // The status bar is looked up as a child because QMainWindow::statusBar() would create one
    // where none exists.
    if (qobject_cast<QMainWindow*>(main))
        return main->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
    return qobject_cast<QStatusBar*>(utFindControl(main, kStatusBarId));
}

// Works out the message area from the widgets now shown. With a status bar 800 wide and a
// permanent widget at x 600, right is the smaller of 788 and 598, so the pane is 592 wide. Our own
// bar and cancel buttons are skipped, since they lie inside the pane and would otherwise shrink it
// to the space before them.
QRect CSkinProgress::PaneRect() const
{
    QStatusBar* sb = m_statusBar.data();
    if (!sb)
        return QRect();
    // Where the status bar writes its message: from 6 pixels in to the first permanent widget shown.
    const int left = 6;
    int right = sb->width() - 12;
    const QList<QWidget*> children = sb->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (child == m_bar.data() || child == m_cancel.data() || qobject_cast<QSizeGrip*>(child) ||
            qobject_cast<uiCancelButton*>(child) || child->isHidden() || child->isWindow())
            continue;
        if (!child->isVisibleTo(sb))
            continue;
        right = std::min(right, child->x() - 2);
    }
    return QRect(left, 0, std::max(0, right - left), sb->height());
}

void CSkinProgress::PrepareSkin(const QImage* skin)
{
    // A copy is kept because the caller's image may be a local one, as in the animated
    // constructor.
    m_skinCopy = skin && !skin->isNull() ? skin->copy() : BuiltInSkin();
    // The display's format.
    m_skinDisplay = QPixmap::fromImage(m_skinCopy);
    // The strip holds nine tiles side by side, so a width of 90 gives tiles of 10; columns left
    // over by the division are not used.
    m_imageWidth = m_skinCopy.width() / 9;
    m_imageHeight = m_skinCopy.height();
    // No real height matches -1, so the next Paint cuts the tiles afresh.
    m_imagesHeight = -1;
}

// Leaves out the one-pixel edge on both sides. It must agree with the client rectangle in Paint,
// or GeometryChanged would compare against a different width and keep asking for repaints.
int CSkinProgress::ClientWidth() const
{
    return m_bar ? std::max(0, m_bar->width() - 2) : 0;
}

// Milliseconds cut to 32 bits, so the value wraps after about 49.7 days; compare ticks by their
// difference only.
std::uint32_t CSkinProgress::Tick()
{
    if (TickSource())
        return TickSource()();
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void CSkinProgress::SetTickSource(std::function<std::uint32_t()> source)
{
    TickSource() = std::move(source);
}

void CSkinProgress::InstallFactory()
{
    utSetIndeterminateProgressFactory([](const QString& caption, bool cancel, bool bounce, unsigned sweepMs) {
        // The limit keeps a large unsigned sweep time from turning negative as an int.
        return std::unique_ptr<utProgressBar>(
            new CSkinProgress(caption, cancel, bounce, static_cast<int>(std::min(sweepMs, 0x7FFFFFFFu))));
    });
}

// The percentage is taken as the position itself, not scaled to the range. Messages are pumped
// before the cancel test so that a waiting click counts at once; false tells the caller to stop.
bool CSkinProgress::SetProgress(int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (m_bar)
        SetPos(percent, true);
    utPumpMessages();
    return !IsCancelled();
}

bool CSkinProgress::Step()
{
    StepIt(true);
    utPumpMessages();
    return !IsCancelled();
}

bool CSkinProgress::IsCancelled()
{
    return m_hasCancel && m_cancel && m_cancel->IsCancelled();
}

bool CSkinProgress::SetText(const QString& text, bool redraw)
{
    m_caption = text;
    if (redraw)
        UpdatePane();
    return true;
}

// Returns the position before the change. The start value is applied last, so it wins over both
// limits.
int CSkinProgress::SetPos(int position, bool redraw)
{
    if (!m_bar)
        return 0;
    position = std::min(position, m_upper);
    position = std::max(position, m_lower);
    position = std::max(position, m_startValue);
    const int previous = m_position;
    m_previousPosition = previous;
    m_position = position;
    if (redraw)
        UpdatePane();
    return previous;
}

// Returns the previous position for a normal bar. An animated bar returns its new position and
// repaints whatever `redraw` says.
int CSkinProgress::StepIt(bool redraw)
{
    if (m_indeterminate)
        return StepAnimation();
    if (!m_bar)
        return 0;
    const int previous = m_position;
    m_previousPosition = previous;
    int position = m_position + m_step;
    position = std::min(position, m_upper);
    position = std::max(position, m_lower);
    position = std::max(position, m_startValue);
    m_position = position;
    if (redraw)
        UpdatePane();
    return previous;
}

int CSkinProgress::StepAnimation()
{
    const std::uint32_t now = Tick();
    // Not past the time before which no step is taken (the clock may wrap around).
    if (static_cast<std::int32_t>(now - m_noStepBefore) <= 0)
        return m_animPosition;
    std::uint32_t steps = m_period ? (now - m_lastStepTick) / m_period : 1;
    // A late call catches up, but by 20 positions at most, so the bar does not leap after a long
    // pause. At a period of 30 ms, 95 ms give 3 steps, and the remaining 5 ms are dropped because
    // the step time becomes now.
    steps = std::clamp<std::uint32_t>(steps, 1, 20);
    m_lastStepTick = now;
    if (m_upwards)
        m_animPosition += static_cast<int>(steps);
    else
        m_animPosition -= static_cast<int>(steps);
    if (m_animPosition < 0) {
        if (m_bounce)
            m_upwards = true;
        m_animPosition = 0;
    } else if (m_animPosition >= 100) {
        // A bouncing bar turns round at 99 and again at 0; otherwise the sweep starts over from 0.
        if (m_bounce) {
            m_upwards = false;
            m_animPosition = 99;
        } else {
            m_animPosition = 0;
        }
    }
    SetPos(m_animPosition, true);
    m_noStepBefore = now + m_period;
    return m_animPosition;
}

// Shortens the text until it fits beside the reserve. At 10 units per character, "Generating
// toolpaths" (200) with 150 available and a reserve of 20 must shrink to 115 or less. Cutting
// reaches "Generating ", loses the blank and gives "Generating...", which is 130 wide and fits
// exactly with the reserve.
QString CSkinProgress::CompactText(QString text, int available, int reserve,
                                   const std::function<int(const QString&)>& width)
{
    static const QString dots = QStringLiteral("...");
    // The caption's own dots come off first, so a cut caption does not end in six of them.
    if (text.endsWith(dots))
        text.chop(3);
    if (text.isEmpty() || width(text) + reserve <= available)
        return text;
    // Cutting gains nothing when the text is no wider than its first character plus the dots.
    if (width(text) <= width(dots) + width(text.left(1)))
        return text;
    // The dots count for only half their width, so they may take up to the other half out of the
    // reserve.
    reserve += width(dots) / 2;
    while (text.size() > 1 && width(text) + reserve > available) {
        text.chop(1);
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
    }
    return text + dots;
}

// Turns positions into the x of the start cap and the end cap. With a client width of 200, tiles
// of 10 and a range of 0 to 100, travel is 180: position 50 puts the end cap at 100, and position
// 100 puts it at 190, the last place a tile fits. The products are 64-bit because a wide range
// times the travel can exceed an int, and the range is at least 1 to avoid dividing by zero.
CSkinProgress::Geometry CSkinProgress::ComputeGeometry(int clientWidth, int imageWidth, int position, int lower,
                                                       int upper, int startValue)
{
    const std::int64_t range = std::max<std::int64_t>(1, static_cast<std::int64_t>(upper) - lower);
    Geometry g;
    g.endLimit = clientWidth - imageWidth;
    const std::int64_t travel = clientWidth - 2 * static_cast<std::int64_t>(imageWidth);
    g.end = imageWidth + static_cast<int>((static_cast<std::int64_t>(position) - lower) * travel / range);
    g.start = static_cast<int>((static_cast<std::int64_t>(startValue) - lower) * travel / range);
    g.end = std::min(g.end, g.endLimit);
    // Keeps the start cap at least one tile before the end cap, so that they never overlap.
    g.start = std::min(g.start, g.end - imageWidth);
    return g;
}

// Compares in pixels with what Paint last drew. With a range of 1000 and a travel of 180,
// positions 0 to 5 give the same picture and cost no repaint.
bool CSkinProgress::GeometryChanged() const
{
    const Geometry g = ComputeGeometry(ClientWidth(), m_imageWidth, m_position, m_lower, m_upper, m_startValue);
    return g.endLimit != m_endLimit || g.start != m_drawnStart || g.end != m_drawnEnd;
}

// The single place where the layout is decided. It runs on each redraw, on the timer and after
// paints, so each part acts only on a real change.
void CSkinProgress::UpdatePane()
{
    QStatusBar* sb = m_statusBar.data();
    if (!m_bar || !sb)
        return;
    const QRect pane = PaneRect();
    const QFontMetrics fm(sb->font());
    const auto width = [&fm](const QString& s) { return fm.horizontalAdvance(s); };
    const int blank = width(QStringLiteral(" "));

    // 2. The text space and the reserve.
    const int textSpace = pane.width() - 3;
    int reserve = 2 * blank;
    QString percentText;
    if (m_textMode == 1) {
        const std::int64_t range = std::max<std::int64_t>(1, static_cast<std::int64_t>(m_upper) - m_lower);
        const int percent = static_cast<int>((static_cast<std::int64_t>(m_position) - m_lower) * 100 / range);
        percentText = QStringLiteral(" (") + QString::number(percent) + QStringLiteral("%)");
        reserve += width(percentText);
    }

    // 3. The caption fitted, the percentage after it, no white space in front.
    if (m_caption != m_compactSource || textSpace != m_compactSpace || reserve != m_compactReserve) {
        m_compactSource = m_caption;
        m_compactSpace = textSpace;
        m_compactReserve = reserve;
        m_compactResult = CompactText(m_caption, textSpace, reserve, width);
    }
    QString text = m_compactResult + percentText;
    int lead = 0;
    while (lead < text.size() && text.at(lead).isSpace())
        ++lead;
    text.remove(0, lead);

    // 4. The bar starts after the text.
    const int textWidth = width(text);
    // With a pane at x 6 and 400 wide, blanks of 4, a text of 100 and a button of 20, left is 108:
    // the bar starts at 114, ends at 386 and is 272 wide.
    int left = 2 * blank + textWidth;
    if (left <= 0)
        left = textWidth;
    left = std::min(left, pane.width());
    left = std::max(left, 2);
    const int right = pane.x() + pane.width() - m_cancelWidth;
    const QRect barRect(pane.x() + left, pane.y(), right - (pane.x() + left), pane.height());

    // 5. Move the bar when its place changed, else repaint only when its picture changed.
    //    A caption that fills the pane leaves no room: the bar then steps aside instead of covering the text.
    const bool room = barRect.width() > 2 && barRect.height() > 2;
    // isHidden is true only after an explicit hide, so a hidden main window does not cause a show
    // on each call.
    if (room && m_bar->isHidden())
        m_bar->show();
    if (barRect != m_barRect && room) {
        m_barRect = barRect;
        m_bar->setGeometry(barRect);
        m_bar->update();
    } else if (!room && barRect != m_barRect) {
        // The rectangle is recorded even when the bar is hidden, so a later call with the same
        // layout does nothing more.
        m_barRect = barRect;
        m_bar->hide();
    } else if (GeometryChanged()) {
        m_bar->update();
    }
    if (m_cancel) {
        const QPoint at(pane.x() + pane.width() - kCancelWidth, pane.y());
        if (m_cancel->pos() != at)
            m_cancel->move(at);
    }

    // 6. The pane text, written only when it changed.
    if (text.isEmpty())
        text = QStringLiteral(" ");
    // Writing the same message again would only repaint the status bar.
    if (text != m_lastText) {
        sb->showMessage(text);
        m_lastText = text;
    }
}

void CSkinProgress::Paint(QWidget* window)
{
    QPainter out(window);
    const QRect all = window->rect();
    // The thin sunken edge.
    out.setPen(window->palette().color(QPalette::Dark));
    out.drawLine(all.topLeft(), all.topRight());
    out.drawLine(all.topLeft(), all.bottomLeft());
    out.setPen(window->palette().color(QPalette::Light));
    out.drawLine(all.bottomLeft(), all.bottomRight());
    out.drawLine(all.topRight(), all.bottomRight());
    const QRect client = all.adjusted(1, 1, -1, -1);
    if (client.width() <= 0 || client.height() <= 0)
        return;

    const int w = m_imageWidth;
    // One row stays free above and below the tiles, which are drawn at y 1.
    const int h = client.height() - 2;
    bool full = m_paintBuffer.isNull() || m_fullPaintClient.size() != client.size();
    // The smooth scaling is done again only when the height changes. The width is kept, so tile i
    // still starts at i * w.
    if (h > 0 && w > 0 && m_imagesHeight != h) {
        // The strip stretched to the bar's height, cut into its nine pictures.
        m_skinStretched =
            m_skinDisplay.scaled(m_skinDisplay.width(), h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        for (int i = 0; i < 9; ++i)
            m_images[static_cast<std::size_t>(i)] = m_skinStretched.copy(i * w, 0, w, h);
        m_imagesHeight = h;
        full = true;
    }

    const int W = client.width();
    const Geometry g = ComputeGeometry(W, w, m_position, m_lower, m_upper, m_startValue);
    const int E = g.endLimit;
    if (full) {
        m_paintBuffer = QPixmap(client.size());
        m_paintBuffer.fill(window->palette().color(QPalette::Window));
    }
    if (w > 0 && h > 0 && (full || g.start != m_drawnStart || g.end != m_drawnEnd)) {
        QPainter p(&m_paintBuffer);
        if (!full) {
            // Only the tiles between the old and the new ends change, and the pictures around both.
            const int lo = std::min(m_drawnStart, g.start) - w;
            const int hi = std::max(m_drawnEnd, g.end) + 2 * w;
            p.setClipRect(QRect(lo, 0, hi - lo, client.height()));
        }
        const auto draw = [&](int index, int x) { p.drawPixmap(x, 1, m_images[static_cast<std::size_t>(index)]); };
        // Tiles lie on a fixed grid of multiples of w, drawn from right to left: empty ones, then
        // body, then empty again. With w 10 and the end at 105, the empty tiles stop at 110 and
        // the body begins at 100.
        int x = E - (E % w);
        while (x > g.end) {
            draw(7, x);
            x -= w;
        }
        while (x >= g.start) {
            draw(4, x);
            x -= w;
        }
        while (x >= w) {
            draw(7, x);
            x -= w;
        }
        // The order from here on matters, as later tiles cover earlier ones. The caps come last
        // because they lie off the grid: an end cap at 105 hides parts of the tiles at 100 and
        // 110.
        draw(3, (g.start + g.end) / 2);
        if (g.start > w)
            draw(1, g.start - w);
        if (g.end < E - w)
            draw(6, g.end + w);
        draw(0, 0);
        draw(8, E);
        draw(2, g.start);
        draw(5, g.end);
        p.end();
        // Recorded for the next partial repaint and for GeometryChanged.
        m_drawnStart = g.start;
        m_drawnEnd = g.end;
        m_endLimit = E;
        if (full) {
            m_fullEndLimit = E;
            m_fullPaintClient = client;
        }
    }
    // The buffer is copied on each paint, even when no tile changed, because the window may merely
    // have been uncovered.
    out.drawPixmap(client.topLeft(), m_paintBuffer);
}

QImage CSkinProgress::BuiltInSkin()
{
    return BuildSkin(QColor(49, 106, 197));
}

// Takes the place of the skin resource in the animated constructor when that one cannot be loaded.
QImage CSkinProgress::BuiltInSkin8()
{
    return BuildSkin(QColor(0, 128, 64)).convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
}
