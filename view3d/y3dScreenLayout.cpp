/*
 * Holds a list of monitor rectangles with their union, and moves it between the desktop, a text
 * form and an archive. Capture starts afresh and feeds each Qt screen to AddMonitor, which grows
 * the bounds along with the list. ToText and FromText define the text that the profile methods
 * store and read, while Serialize has its own binary form. Reading is strict about counts and
 * numbers, so a damaged text is reported by a false result and a damaged archive by an exception.
 */
#include "view3d/y3dScreenLayout.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "util/utProfile.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

FW_IMPLEMENT_SERIAL(y3dScreenLayout, fwObject, 1)

namespace {

// UnionRect: an empty rectangle takes no part.
y3dScreenLayout::Rect Union(const y3dScreenLayout::Rect& a, const y3dScreenLayout::Rect& b)
{
    // Bounds start out empty, so the first monitor must replace them: joined with the zero
    // rectangle, a monitor starting at 1920 would stretch the bounds back to 0.
    if (a.IsEmpty())
        return b.IsEmpty() ? y3dScreenLayout::Rect() : b;
    if (b.IsEmpty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// One integer as "%ld" reads it: leading white space, an optional sign and digits. Advances `p`.
bool ScanLong(const char*& p, long& value)
{
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would look like a
    // failure here. On failure neither `p` nor `value` changes.
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE)
        return false;
    value = v;
    p = end;
    return true;
}

// "%ld %ld %ld %ld" must match four numbers.
bool ScanRect(const QByteArray& token, y3dScreenLayout::Rect& r)
{
    const char* p = token.constData();
    long v[4];
    // Each scan leaves `p` behind its number and the next skips the blank, so "0 0 1920 1080"
    // gives four values; text after the fourth is ignored.
    for (long& x : v)
        if (!ScanLong(p, x))
            return false;
    r = {int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3])};
    return true;
}

QString RectText(const y3dScreenLayout::Rect& r)
{
    return QStringLiteral("%1 %2 %3 %4|").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

} // namespace

y3dScreenLayout::~y3dScreenLayout() = default;

void y3dScreenLayout::Capture()
{
    Clear();
    // Without a GUI application there are no screens to ask, and the layout stays empty.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        // QRect::right() is left + width - 1, so the exclusive edges are computed from the size: a
        // screen 1920 wide at 0 gets right = 1920.
        AddMonitor({g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
    }
}

void y3dScreenLayout::AddMonitor(const Rect& r)
{
    bounds = Union(bounds, r);
    monitors.push_back(r);
}

void y3dScreenLayout::Clear()
{
    monitors.clear();
    bounds = Rect();
}

bool y3dScreenLayout::Equals(const y3dScreenLayout& other) const
{
    return monitors == other.monitors;
}

QString y3dScreenLayout::ToText() const
{
    // One monitor of 1920 x 1080 at the origin gives "1|1|0 0 1920 1080|0 0 1920 1080|".
    QString text = QStringLiteral("1|%1|").arg(monitors.size());
    text += RectText(bounds);
    for (const Rect& r : monitors)
        text += RectText(r);
    return text;
}

bool y3dScreenLayout::FromText(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QList<QByteArray> tokens = text.toLatin1().split('|');
    // A missing token reads as empty, so a text cut short fails the checks below instead of
    // indexing past the list.
    auto token = [&](qsizetype i) { return i < tokens.size() ? tokens[i] : QByteArray(); };

    long version = 0;
    // The named copy keeps the bytes alive while `p` points into them.
    const QByteArray t0 = token(0);
    const char* p = t0.constData();
    if (t0.isEmpty() || !ScanLong(p, version) || version < 0 || version > 1)
        return false;
    long count = 0;
    const QByteArray t1 = token(1);
    p = t1.constData();
    // A count of 0 is refused, so the text of a layout without monitors does not read back.
    if (t1.isEmpty() || !ScanLong(p, count) || count < 1 || count > 99)
        return false;
    Rect b;
    if (!ScanRect(token(2), b))
        return false;
    // From here on a failure leaves the bounds and the monitors read so far in place.
    bounds = b;
    for (long i = 0; i < count; ++i) {
        Rect r;
        const QByteArray t = token(3 + i);
        if (t.isEmpty() || !ScanRect(t, r))
            return false;
        monitors.push_back(r);
    }
    return true;
}

bool y3dScreenLayout::SaveToProfile(const QString& section, const QString& key) const
{
    if (section.isEmpty() || key.isEmpty())
        return false;
    utWriteProfileString(section, key, ToText());
    return true;
}

bool y3dScreenLayout::LoadFromProfile(const QString& section, const QString& key)
{
    if (section.isEmpty() || key.isEmpty())
        return false;
    // An empty value makes FromText answer false and leaves the layout unchanged.
    return FromText(utGetProfileString(section, key, QString()));
}

void y3dScreenLayout::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(1) << int32_t(monitors.size());
        for (const Rect& r : monitors)
            ar << r.left << r.top << r.right << r.bottom;
        return;
    }
    Clear();
    const int32_t version = ar.ReadInt32();
    if (version > 1)
        throw fwTextException("y3dScreenLayout::Serialize - wrong version");
    const int32_t count = ar.ReadInt32();
    // Each monitor takes 16 bytes: a count the archive cannot hold is refused before anything is allocated.
    if (count < 0)
        throw fwArchiveException(fwArchiveException::generic, "y3dScreenLayout::Serialize - negative monitor count");
    // The count is widened before multiplying, as 32 bits would overflow from 134217728 monitors
    // on.
    ar.CheckAvailable(uint64_t(count) * 16);
    for (int32_t i = 0; i < count; ++i) {
        Rect r;
        ar >> r.left >> r.top >> r.right >> r.bottom;
        monitors.push_back(r);
    }
}

void y3dScreenLayout::Dump(QJsonObject& out) const
{
    auto rect = [](const Rect& r) { return QJsonArray{r.left, r.top, r.right, r.bottom}; };
    QJsonArray list;
    for (const Rect& r : monitors)
        list.append(rect(r));
    out.insert(QStringLiteral("monitors"), list);
    out.insert(QStringLiteral("bounds"), rect(bounds));
}
