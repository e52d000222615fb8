#pragma once
// The progress bar of long loops, laid into the message pane of the main window's status bar: the caption, in text
// mode 1 followed by the percentage "(N%)", then a bar painted from a skin of nine pictures, and optionally a Cancel
// button at the pane's right end. Progress calls pump the waiting events, so the window repaints and the button can
// be pressed while the loop runs; once Cancel was clicked every later call reports it.
//
// The bar lives as long as its owner's loop. It disables nothing and captures no input: owners that must lock the
// user out do that themselves (vdProgress disables the tool windows). Without a main window or a status bar nothing
// is shown, the loop runs to its end and there is no Cancel.
//
// The skin is a strip of nine pictures of equal width: 0 the frame's left edge, 1 the picture before the filled part,
// 2 its start cap, 3 its centre mark, 4 its body (tiled), 5 its end cap, 6 the picture after it, 7 the empty
// background (tiled), 8 the frame's right edge.

#include "util/utProgressBar.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class QStatusBar;
class QWidget;
class uiCancelButton;
class utSkinProgressWnd;

class CSkinProgress : public utProgressBar
{
public:
    // The general form. Every caller passes upper bound 100, pane 0, adjustment 0, no skin (the built-in strip) and
    // reverse false; the caption " " shows only the percentage.
    explicit CSkinProgress(const QString& caption, int upper = 100, int textMode = 1, int pane = 0,
                           int paneSizeAdjust = 0, bool cancel = false, const QImage* skin = nullptr,
                           bool reverse = false);
    // The short form: an animated bar (skin resource 199, text mode 0) whose position sweeps 0 to 99 once in
    // `sweepMs` milliseconds, bouncing back or starting again from 0.
    CSkinProgress(const QString& caption, bool cancel, bool bounce, int sweepMs);
    ~CSkinProgress() override;
    CSkinProgress(const CSkinProgress&) = delete;
    CSkinProgress& operator=(const CSkinProgress&) = delete;

    // The progress interface.
    bool SetProgress(int percent) override;
    bool Step() override;
    bool IsCancelled() override;
    bool SetText(const QString& text, bool redraw) override;

    // Sets the position (clamped to the range and the start value); returns the previous one, 0 without a window.
    int SetPos(int position, bool redraw);
    // One step: in animated mode the animation position, else the previous position (0 without a window).
    int StepIt(bool redraw);
    // Lays out the pane text and the bar.
    void UpdatePane();

    int GetPos() const { return m_position; }
    int GetAnimationPosition() const { return m_animPosition; }
    bool IsIndeterminate() const { return m_indeterminate; }
    bool HasWindow() const;
    QWidget* GetBarWindow() const;
    uiCancelButton* GetCancelButton() const;
    QString GetPaneText() const { return m_lastText; }

    // Makes vdProgress and the other engines' bars status-bar bars of the short form.
    static void InstallFactory();

    // The caption fitted into `available` pixels next to `reserve` pixels: a trailing "..." is always dropped;
    // a text too wide is cut character by character and ends in "...".
    static QString CompactText(QString text, int available, int reserve,
                               const std::function<int(const QString&)>& width);

    struct Geometry
    {
        int endLimit; // E: where the right edge is drawn
        int start;    // the drawn start of the filled part
        int end;      // the drawn end of the filled part
    };
    // The pixel geometry for client width W and picture width w.
    static Geometry ComputeGeometry(int clientWidth, int imageWidth, int position, int lower, int upper,
                                    int startValue);

    // The clock of the animation, in milliseconds (tests set their own; an empty function restores the system's).
    static void SetTickSource(std::function<std::uint32_t()> source);

    // The built-in skin strip (90 by 16, 32-bit) and the short form's (resource 199's artwork, 8-bit).
    static QImage BuiltInSkin();
    static QImage BuiltInSkin8();

private:
    friend class utSkinProgressWnd;
    void Create(const QString& caption, int upper, int textMode, int pane, int paneSizeAdjust, bool cancel,
                const QImage* skin, bool reverse);
    QStatusBar* FindStatusBar() const;
    QRect PaneRect() const;
    void PrepareSkin(const QImage* skin);
    void Paint(QWidget* window);
    bool GeometryChanged() const;
    int ClientWidth() const;
    int StepAnimation();
    static std::uint32_t Tick();

    // Placement in the status bar.
    int m_pane = 0;
    int m_paneSizeAdjust = 0;
    // Texts.
    QString m_caption;
    QString m_previousText;
    QString m_lastText;
    int m_textMode = 1;
    // Range and positions.
    int m_lower = 0;
    int m_upper = 100;
    int m_step = 1;
    int m_previousPosition = 0;
    int m_position = 0;
    int m_startValue = 0;
    bool m_reverse = false;
    // Pixel geometry: drawn start and end, current start and end, end limit, end limit at the last full paint.
    int m_drawnStart = -1;
    int m_drawnEnd = -1;
    int m_start = 0;
    int m_end = 0;
    int m_endLimit = 0;
    int m_fullEndLimit = -1;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    // The skin: its copy, the copy in the display's format, the strip stretched to the bar, the paint buffer.
    QImage m_skinCopy;
    QPixmap m_skinDisplay;
    QPixmap m_skinStretched;
    QPixmap m_paintBuffer;
    std::array<QPixmap, 9> m_images;
    int m_imagesHeight = -1;
    QRect m_fullPaintClient;
    QRect m_barRect;
    // Cancel.
    bool m_hasCancel = false;
    int m_cancelWidth = 0;
    QPointer<uiCancelButton> m_cancel;
    // Animation.
    bool m_indeterminate = false;
    std::uint32_t m_period = 0;
    std::uint32_t m_lastStepTick = 0;
    std::uint32_t m_noStepBefore = 0;
    int m_animPosition = 0;
    bool m_upwards = true;
    bool m_bounce = false;

    QPointer<QStatusBar> m_statusBar;
    QPointer<utSkinProgressWnd> m_bar;
    // The compacted caption of the last layout, reused while nothing it depends on changed.
    QString m_compactSource;
    int m_compactSpace = -1;
    int m_compactReserve = -1;
    QString m_compactResult;
};
