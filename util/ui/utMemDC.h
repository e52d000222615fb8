#pragma once
// An off-screen painter for flicker-free painting: it covers the target's clip box with a picture that starts as
// the target's current content there (where that can be read) and carries the target's font, pen, brush,
// background and transformation; when it goes out of scope the picture is copied back to the target. On a printer
// it paints directly on the printer.
//
//     QPainter painter(this);
//     utMemDC dc(&painter);
//     dc->drawLine(...);   // lands on the target when dc ends

#include <QImage>
#include <QPainter>
#include <QRect>

#include <memory>

class utMemDC
{
public:
    // `bitsPerPixel` chooses the picture's depth: 16, 24 or 32 bits, the target's own format for any other value
    // (the program always asks for that; pictures of 8 bits or less cannot be painted on and take it as well).
    explicit utMemDC(QPainter* target, int bitsPerPixel = -1);
    ~utMemDC();
    utMemDC(const utMemDC&) = delete;
    utMemDC& operator=(const utMemDC&) = delete;

    // The painter to draw with: the picture's, or the printer's own.
    QPainter* operator->() { return Painter(); }
    QPainter* Painter() { return m_memory ? m_painter.get() : m_target; }

    // True when painting goes to the picture, false on a printer.
    bool IsMemory() const { return m_memory; }
    bool IsValid() const { return m_valid; }
    // The covered rectangle in the target's device coordinates.
    const QRect& GetRect() const { return m_rect; }
    const QImage& GetBitmap() const { return m_bitmap; }

private:
    QPainter* m_target;
    QImage m_bitmap;
    std::unique_ptr<QPainter> m_painter;
    bool m_memory = false;
    bool m_valid = false;
    QRect m_rect;
};
