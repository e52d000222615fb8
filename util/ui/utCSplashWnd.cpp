/*
 * Shows a frameless picture window centred on the primary screen, optionally cut to the picture's
 * outline by a colour key. The setters only record the choice; Create loads the picture and
 * derives size, position and mask from it, so they must be called first. If loading fails, Create
 * returns false before the window is shown.
 */
#include "util/ui/utCSplashWnd.h"

#include "util/ui/utBitmapResource.h"
#include "util/ui/utQColor.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QScreen>

utCSplashWnd::utCSplashWnd() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
}

utCSplashWnd::~utCSplashWnd() = default;

void utCSplashWnd::SetBitmap(unsigned resourceId)
{
    m_fromFile = false;
    m_resourceId = resourceId;
    m_path.clear();
}

void utCSplashWnd::SetBitmapFile(const QString& path)
{
    m_fromFile = true;
    m_path = path;
}

void utCSplashWnd::SetLayered(bool layered, COLORREF colourKey)
{
    m_layered = layered;
    m_colourKey = colourKey;
}

bool utCSplashWnd::LoadBitmap()
{
    m_picture = m_fromFile ? QImage(m_path) : utLoadBitmapResource(m_resourceId);
    return !m_picture.isNull();
}

bool utCSplashWnd::Create()
{
    if (!LoadBitmap())
        return false;
    setCursor(Qt::ArrowCursor);
    if (m_background.isValid()) {
        QPalette p = palette();
        p.setColor(QPalette::Window, m_background);
        setPalette(p);
    }
    setFixedSize(m_picture.size());
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), m_picture.size());
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
    if (m_layered) {
        // The window is the picture less its pixels of the key colour, row by row.
        const QImage rgb = m_picture.convertToFormat(QImage::Format_RGB32);
        // COLORREF keeps red in its low byte while QRgb keeps blue there, so the key is rebuilt by
        // channel. qRgb sets alpha to 255, as Format_RGB32 does, which lets whole pixels be
        // compared.
        const QRgb key = qRgb(GetRValue(m_colourKey), GetGValue(m_colourKey), GetBValue(m_colourKey));
        QRegion shown;
        for (int y = 0; y < rgb.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            int x = 0;
            while (x < rgb.width()) {
                while (x < rgb.width() && row[x] == key)
                    ++x;
                // Each run of non-key pixels becomes one rectangle. With key pixels at 0, 1 and 4
                // of a five-pixel row, start is 2 and x stops at 4, giving a width of 2.
                const int start = x;
                while (x < rgb.width() && row[x] != key)
                    ++x;
                if (x > start)
                    shown += QRect(start, y, x - start, 1);
            }
        }
        setMask(shown);
    }
    show();
    raise();
    // Paints at once instead of waiting for the event loop.
    repaint();
    return true;
}

void utCSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_background.isValid())
        p.fillRect(rect(), m_background);
    p.drawImage(0, 0, m_picture);
}

void utCSplashWnd::closeEvent(QCloseEvent* event)
{
    // Close requests are refused until m_closing is set.
    if (m_closing)
        event->accept();
    else
        event->ignore();
}
