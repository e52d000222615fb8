#pragma once
// The splash window shown while the program starts: a frameless topmost window of its picture's size, centred on
// the screen, without a taskbar entry; optionally with colour-key transparency (pixels of the key colour are
// see-through). The application derives its own splash class from it and sets the picture.
//
// It closes only when its holder ends it (utSplashScreen::Hide sets the closing flag first); every other close
// request, such as Alt+F4, is ignored.

#include "util/utColour.h"

#include <QColor>
#include <QImage>
#include <QWidget>

class utCSplashWnd : public QWidget
{
    Q_OBJECT
public:
    utCSplashWnd();
    ~utCSplashWnd() override;

    // The picture comes from bitmap resource `resourceId` (not from a file).
    void SetBitmap(unsigned resourceId);
    // The picture comes from a file.
    void SetBitmapFile(const QString& path);
    // Colour-key transparency (off by default; the default key is RGB(255, 0, 255)).
    void SetLayered(bool layered, COLORREF colourKey = RGB(255, 0, 255));
    // The drop shadow asked of the window system. The desktop draws its own shadows, so this has no effect of its
    // own: the window then simply has none.
    void SetDropShadow(bool dropShadow) { m_dropShadow = dropShadow; }
    // The colour behind the picture.
    void SetBackgroundColour(const QColor& colour) { m_background = colour; }

    // Loads the picture; false when it cannot be loaded.
    virtual bool LoadBitmap();
    // Loads the picture and shows the window (see the file comment); false when the picture cannot be loaded.
    virtual bool Create();

    bool IsClosing() const { return m_closing; }
    void SetClosing(bool closing) { m_closing = closing; }
    bool IsLayered() const { return m_layered; }
    COLORREF GetColourKey() const { return m_colourKey; }
    const QImage& GetPicture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QImage m_picture;
    bool m_fromFile = false;
    QString m_path;
    unsigned m_resourceId = 0;
    QColor m_background;
    bool m_layered = false;
    COLORREF m_colourKey = RGB(255, 0, 255);
    bool m_dropShadow = false;
    bool m_closing = false;
};
