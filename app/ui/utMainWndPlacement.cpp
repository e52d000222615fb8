/*
 * Carries a window's frame and show state over from one run to the next as ten comma-separated
 * numbers in a profile entry. Saving runs from Capture through Format when the hook is released
 * during the window's Destroy event; restoring runs from ReadStored through Parse to Apply. The
 * restore happens once, either in the constructor or, for show command -1, after the first paint,
 * with m_restored keeping the two apart. The object hangs on the window's hook and deletes itself
 * once it has saved, so it must live on the heap.
 */
#include "app/ui/utMainWndPlacement.h"

#include "util/utProfile.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

utMainWndPlacement::utMainWndPlacement(QWidget* window, int showCommand, const QString& section, const QString& entry)
    : m_entry(entry), m_section(section)
{
    HookWindow(window);
    if (showCommand == -1 || !window)
        return;
    m_restored = true;
    int show = showCommand;
    // A show command other than normal or show overrides the stored state, while a stored
    // minimised state is passed over: a window closed minimised and started with normal opens
    // normal.
    if (std::optional<Record> record = ReadStored()) {
        if (show != kShowNormal && show != kShow)
            record->showCommand = static_cast<unsigned>(show);
        // The stored frame first; the state follows from the show command below.
        Apply(window, *record, -1);
        if (record->showCommand != kShowMinimized)
            show = static_cast<int>(record->showCommand);
    }
    // The default record has no valid rectangle, so this call moves nothing and just sets the
    // state.
    Apply(window, Record(), show);
}

utMainWndPlacement::~utMainWndPlacement() = default;

// A null window releases the hook. The placement has to be captured before the base class lets go,
// while the hooked window is still known.
bool utMainWndPlacement::HookWindow(QWidget* window)
{
    if (window || !IsHooked())
        return utSubclassWnd::HookWindow(window);
    QWidget* hooked = GetHookedWindow();
    const QEvent* event = GetCurrentEvent();
    const bool destroyed = event && event->type() == QEvent::Destroy && GetCurrentWindow() == hooked;
    if (destroyed)
        utWriteProfileString(m_section, m_entry, Format(Capture(hooked)));
    utSubclassWnd::HookWindow(nullptr);
    // No member may be touched after this.
    if (destroyed)
        delete this;
    return true;
}

bool utMainWndPlacement::WindowProc(QEvent* event)
{
    const bool handled = utSubclassWnd::WindowProc(event);
    // The event type is tested first, so that m_restored is not read after a Destroy event, in
    // which HookWindow may have deleted this object.
    if (event->type() == QEvent::Paint && !m_restored) {
        m_restored = true;
        if (std::optional<Record> record = ReadStored()) {
            QWidget* window = GetHookedWindow();
            // The queued call holds a copy of the record and not this object; with the window as
            // its context, it is dropped if the window goes first.
            const Record r = *record;
            // Not from inside the paint: the window changes state.
            QMetaObject::invokeMethod(
                window, [window, r] { Apply(window, r, static_cast<int>(r.showCommand)); }, Qt::QueuedConnection);
        }
    }
    return handled;
}

std::optional<utMainWndPlacement::Record> utMainWndPlacement::Parse(const QString& text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() < 10)
        return std::nullopt;
    long long v[10];
    for (int i = 0; i < 10; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toLongLong(&ok);
        // The flags and the show command are unsigned 32-bit values, the coordinates signed ones;
        // checking here makes the casts below lossless.
        const long long lo = i < 2 ? 0 : -2147483648LL;
        const long long hi = i < 2 ? 4294967295LL : 2147483647LL;
        if (!ok || v[i] < lo || v[i] > hi)
            return std::nullopt;
    }
    // The last four numbers are edges: 100,50,900,650 gives a rectangle at 100,50 of 800 x 600.
    const long long width = v[8] - v[6];
    const long long height = v[9] - v[7];
    if (width <= 0 || height <= 0 || width > 1000000 || height > 1000000)
        return std::nullopt;
    Record r;
    r.flags = static_cast<unsigned>(v[0]);
    r.showCommand = static_cast<unsigned>(v[1]);
    r.minX = static_cast<int>(v[2]);
    r.minY = static_cast<int>(v[3]);
    r.maxX = static_cast<int>(v[4]);
    r.maxY = static_cast<int>(v[5]);
    r.normal = QRect(static_cast<int>(v[6]), static_cast<int>(v[7]), static_cast<int>(width), static_cast<int>(height));
    return r;
}

QString utMainWndPlacement::Format(const Record& r)
{
    // Left plus width, because QRect::right() is one less (899 for 100 and 800) and Parse would
    // lose a pixel each time.
    return QString::asprintf("%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", r.flags, r.showCommand, r.minX, r.minY, r.maxX, r.maxY,
                             r.normal.left(), r.normal.top(), r.normal.left() + r.normal.width(),
                             r.normal.top() + r.normal.height());
}

utMainWndPlacement::Record utMainWndPlacement::Capture(const QWidget* window)
{
    Record r;
    const bool minimised = window->isMinimized();
    const bool maximised = window->isMaximized() && !minimised;
    r.flags = maximised ? kRestoreToMaximized : 0;
    r.showCommand = minimised ? kShowMinimized : maximised ? kShowMaximized : kShowNormal;
    QRect normal = window->normalGeometry();
    if (!normal.isValid())
        normal = window->geometry();
    // The frame's corner: the window's position less its decoration.
    const QPoint offset = window->geometry().topLeft() - window->frameGeometry().topLeft();
    // The position is the frame's corner but the size excludes the decoration, matching what
    // move() and resize() take in Apply.
    r.normal = QRect(normal.topLeft() - offset, normal.size());
    return r;
}

QRect utMainWndPlacement::OntoScreen(const QRect& frame)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* screen : screens) {
        // Any overlap with a screen is enough to keep the frame where it was.
        if (screen->availableGeometry().intersects(frame))
            return frame;
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return frame;
    const QRect area = primary->availableGeometry();
    QRect moved = frame;
    // The axes are handled separately: 800 x 600 in a 1920 x 1040 area at 0,0 lands at 560,220,
    // and a side that is too long starts at the area's edge.
    moved.moveTopLeft(area.topLeft());
    // Centred when it fits, else at the area's corner.
    if (frame.width() <= area.width())
        moved.moveLeft(area.left() + (area.width() - frame.width()) / 2);
    if (frame.height() <= area.height())
        moved.moveTop(area.top() + (area.height() - frame.height()) / 2);
    return moved;
}

std::optional<utMainWndPlacement::Record> utMainWndPlacement::ReadStored() const
{
    const QString text = utGetProfileString(m_section, m_entry, QString());
    return text.isEmpty() ? std::nullopt : Parse(text);
}

void utMainWndPlacement::Apply(QWidget* window, const Record& record, int showCommand)
{
    if (record.normal.isValid()) {
        const QRect frame = OntoScreen(record.normal);
        // The stored rectangle describes the normal state, so the window returns to it before
        // being moved.
        if (window->isMaximized() || window->isMinimized())
            window->showNormal();
        window->move(frame.topLeft());
        window->resize(frame.size());
    }
    switch (showCommand) {
    case -1:
        break;
    case kHide:
        window->hide();
        break;
    case kShowNormal:
    case kShow:
        window->showNormal();
        break;
    case kShowMinimized:
        window->showMinimized();
        break;
    case kShowMaximized:
        window->showMaximized();
        break;
    default:
        window->show();
        break;
    }
}

void RestoreMainWindowPlacement(QWidget* mainWindow, int showCommand)
{
    // No pointer is kept: the window's hook holds the object until the window is destroyed.
    if (mainWindow)
        new utMainWndPlacement(mainWindow, showCommand);
}
