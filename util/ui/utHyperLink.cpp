/*
 * Shows a label as a link and opens its address on a click. Showing the label attaches it, which
 * settles text, address, fonts and size once; from then on mouse moves start the hover state, and
 * a timer or the leave event ends it. Hover and visited state feed one palette update. A click
 * passes the address through conversion, a check of its kind and then the opener, and the
 * resulting code decides between marking the link visited and reporting an error.
 */
#include "util/ui/utHyperLink.h"

#include "util/utMessageBox.h"
#include "util/utSoundSink.h"

#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QProcess>

namespace {
// One opener shared by every link and by direct GotoURL calls, created on first use. While it is
// empty, DesktopOpen does the work.
utHyperLink::Opener& UrlOpener()
{
    static utHyperLink::Opener opener;
    return opener;
}

// True from the fallback means only that xdg-open was started, not that it managed to open the
// address.
bool DesktopOpen(const QUrl& url)
{
    if (QDesktopServices::openUrl(url))
        return true;
    // The desktop's opener, started with the address as its only argument.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}
} // namespace

utHyperLink::utHyperLink(QWidget* parent) : QLabel(parent)
{
    Init();
}

utHyperLink::utHyperLink(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    Init();
}

void utHyperLink::Init()
{
    // Text containing markup is shown literally instead of being rendered as rich text.
    setTextFormat(Qt::PlainText);
    // Without tracking, moves arrive only while a button is held, and hovering would not start.
    setMouseTracking(true);
    m_hoverTimer.setInterval(kHoverCheckMs);
    connect(&m_hoverTimer, &QTimer::timeout, this, &utHyperLink::CheckHover);
    UpdateColours();
}

utHyperLink::~utHyperLink() = default;

void utHyperLink::SetURL(const QString& url)
{
    m_url = url;
    if (m_attached)
        setToolTip(m_url);
}

void utHyperLink::SetColours(const QColor& link, const QColor& visited, const QColor& hover)
{
    m_linkColour = link;
    m_visitedColour = visited;
    // An invalid hover colour, the default argument, keeps the present one.
    if (hover.isValid())
        m_hoverColour = hover;
    UpdateColours();
}

void utHyperLink::SetVisited(bool visited)
{
    m_visited = visited;
    UpdateColours();
}

void utHyperLink::SetUnderline(int mode)
{
    // Before attaching, the two fonts are not prepared yet, so only the mode is stored.
    m_underline = mode;
    if (!m_attached)
        return;
    if (mode == kUnderlineAlways || (mode == kUnderlineHover && m_over))
        setFont(m_underlineFont);
    else
        setFont(m_normalFont);
}

QColor utHyperLink::CurrentTextColour() const
{
    if (m_over)
        return m_hoverColour;
    return m_visited ? m_visitedColour : m_linkColour;
}

void utHyperLink::UpdateColours()
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, CurrentTextColour());
    // The background is the button face.
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    setPalette(p);
    setAutoFillBackground(true);
    update();
}

void utHyperLink::Attach()
{
    if (m_attached)
        return;
    // Set before the work below, because SetUnderline changes the font only on an attached
    // control. Text and address fill in for each other first, since the size and the tooltip
    // depend on them.
    m_attached = true;
    if (m_url.isEmpty())
        m_url = text();
    if (text().isEmpty())
        setText(m_url);
    m_normalFont = font();
    m_underlineFont = m_normalFont;
    m_underlineFont.setUnderline(true);
    if (m_autoSize)
        FitToText();
    setCursor(Qt::PointingHandCursor);
    SetUnderline(kUnderlineHover);
    setToolTip(m_url);
}

// Shrinks or grows the control to its text while keeping the aligned edge or centre in place. For
// example, a control at x 10, 200 wide, whose fitted width is 80, moves to x 70 when centred and
// to x 130 when right-aligned; left-aligned it stays at 10.
void utHyperLink::FitToText()
{
    const QFontMetrics fm(font());
    const QSize textSize = fm.size(Qt::TextSingleLine, text());
    const QMargins m = contentsMargins();
    const int border = 2 * frameWidth();
    const QSize size(textSize.width() + m.left() + m.right() + border,
                     textSize.height() + m.top() + m.bottom() + border);
    QRect r = geometry();
    const Qt::Alignment a = alignment();
    int x = r.x();
    int y = r.y();
    if (a & Qt::AlignHCenter)
        x = r.x() + (r.width() - size.width()) / 2;
    else if (a & Qt::AlignRight)
        x = r.x() + r.width() - size.width();
    if (a & Qt::AlignVCenter)
        y = r.y() + (r.height() - size.height()) / 2;
    setGeometry(QRect(QPoint(x, y), size));
}

void utHyperLink::showEvent(QShowEvent* event)
{
    Attach();
    QLabel::showEvent(event);
}

void utHyperLink::mouseMoveEvent(QMouseEvent* event)
{
    // Only the first move over the control changes the font and colours and starts the timer;
    // later moves find the flag set.
    if (!m_over) {
        m_over = true;
        if (m_underline == kUnderlineHover && m_attached)
            setFont(m_underlineFont);
        UpdateColours();
        m_hoverTimer.start();
    }
    QLabel::mouseMoveEvent(event);
}

// Polled while hovering, so the hover look also ends when no leave event arrives. The underMouse
// test covers a pointer within the rectangle but not on this widget.
void utHyperLink::CheckHover()
{
    const QPoint at = mapFromGlobal(QCursor::pos());
    if (!rect().contains(at) || !underMouse())
        EndHover();
}

void utHyperLink::leaveEvent(QEvent* event)
{
    EndHover();
    QLabel::leaveEvent(event);
}

// Reached from both the timer and the leave event; whichever comes second finds the flag cleared
// and changes nothing.
void utHyperLink::EndHover()
{
    m_hoverTimer.stop();
    if (!m_over)
        return;
    m_over = false;
    if (m_underline != kUnderlineAlways && m_attached)
        setFont(m_normalFont);
    UpdateColours();
}

void utHyperLink::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void utHyperLink::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs the left button both pressed and released on the control, so dragging off
    // before releasing cancels it.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (!click)
        return;
    m_over = false;
    m_hoverTimer.stop();
    const int result = GotoURL(m_url, kShowNormal);
    if (result > 32) {
        m_visited = true;
        UpdateColours();
        emit opened(m_url);
    } else {
        UpdateColours();
        utMessageBeep(MB_ICONEXCLAMATION);
        ReportError(result);
    }
}

QUrl utHyperLink::ToUrl(const QString& address)
{
    const QString a = address.trimmed();
    if (a.isEmpty())
        return QUrl();
    if (a.startsWith(u'/'))
        return QUrl::fromLocalFile(a);
    // Dropping only the tilde keeps the slash, so "~/a.txt" becomes the home path followed by
    // "/a.txt".
    if (a.startsWith(QLatin1String("~/")))
        return QUrl::fromLocalFile(QDir::homePath() + a.mid(1));
    if (a.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("http://") + a, QUrl::TolerantMode);
    const QUrl direct(a, QUrl::StrictMode);
    // A scheme must be longer than one letter, or a path such as "C:/a.txt" would pass as an
    // address with the scheme "c".
    if (direct.isValid() && direct.scheme().size() > 1)
        return direct;
    const QUrl tolerant(a, QUrl::TolerantMode);
    if (tolerant.isValid() && tolerant.scheme().size() > 1)
        return tolerant;
    // What remains is taken as a local file where possible: "a.txt" becomes that name under the
    // current directory.
    return QUrl::fromUserInput(a, QDir::currentPath(), QUrl::AssumeLocalFile);
}

// Besides the scheme, each kind must have its essential part: a host for web, a path for mail, a
// local path for files.
bool utHyperLink::IsAllowedUrl(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    if (scheme == QLatin1String("file"))
        return url.isLocalFile() && !url.toLocalFile().isEmpty();
    return false;
}

int utHyperLink::GotoURL(const QString& address, int)
{
    const QUrl url = ToUrl(address);
    if (!url.isValid() || url.scheme().isEmpty())
        return 2;
    // The kind is checked before the opener is chosen, so an installed opener also receives only
    // accepted URLs.
    if (!IsAllowedUrl(url))
        return 5;
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return 2;
    const bool opened = UrlOpener() ? UrlOpener()(url) : DesktopOpen(url);
    // 33 is simply a value above the limit of 32 that callers compare with.
    return opened ? 33 : 31;
}

QString utHyperLink::ErrorText(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("The operating system is out\nof memory or resources.");
    case 2:
        return QStringLiteral("The specified file was not found.");
    case 3:
        return QStringLiteral("The specified path was not found.");
    case 5:
        return QStringLiteral("The operating system denied\naccess to the specified file.");
    case 8:
        return QStringLiteral("There was not enough memory to complete the operation.");
    case 11:
        return QStringLiteral("The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
    case 26:
        return QStringLiteral("A sharing violation occurred. ");
    case 27:
        return QStringLiteral("The filename association is\nincomplete or invalid.");
    case 28:
        return QStringLiteral("The DDE transaction could not\nbe completed because the request timed out.");
    case 29:
        return QStringLiteral("The DDE transaction failed.");
    case 30:
        return QStringLiteral("The DDE transaction could not\nbe completed because other DDE transactions\nwere being "
                              "processed.");
    case 31:
        return QStringLiteral("There is no application associated\nwith the given filename extension.");
    case 32:
        return QStringLiteral("The specified dynamic-link library was not found.");
    default:
        return QStringLiteral("Unknown Error (%1) occurred.").arg(code);
    }
}

void utHyperLink::ReportError(int code)
{
    utMessageBox(QStringLiteral("Unable to open hyperlink:\n\n") + ErrorText(code), MB_ICONEXCLAMATION);
}

void utHyperLink::SetUrlOpener(Opener opener)
{
    UrlOpener() = std::move(opener);
}
