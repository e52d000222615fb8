#pragma once
// Keeps the main window's size, position and state between runs in "Settings"/"MainWndPos": ten numbers
// "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d": flags (2 when the window was maximised), show command (1 normal,
// 2 minimised, 3 maximised), the minimised and maximised positions (-1, -1, -1, -1), then left, top, right and
// bottom of the window's normal frame (right = left + width, bottom = top + height).
//
// Made once at start-up for the main window with the show command the program starts with, it restores the
// stored placement (a window closed minimised comes back with the start's show command, one closed maximised comes
// back maximised unless the start asks for another state) and shows the window; it writes the placement when the
// window is destroyed and then deletes itself. A stored frame that lies on no present screen is moved onto the
// primary screen's available area, its size kept.

#include "util/ui/utSubclassWnd.h"

#include <QRect>
#include <QString>

#include <optional>

class utMainWndPlacement : public utSubclassWnd
{
public:
    // The show commands.
    static constexpr int kHide = 0;
    static constexpr int kShowNormal = 1;
    static constexpr int kShowMinimized = 2;
    static constexpr int kShowMaximized = 3;
    static constexpr int kShow = 5;
    // The flag of a window closed maximised.
    static constexpr unsigned kRestoreToMaximized = 2;

    struct Record
    {
        unsigned flags = 0;
        unsigned showCommand = kShowNormal;
        int minX = -1;
        int minY = -1;
        int maxX = -1;
        int maxY = -1;
        QRect normal; // left, top, width and height
    };

    // Hooks `window` and, unless `showCommand` is -1 (the first paint then restores), restores and shows it.
    utMainWndPlacement(QWidget* window, int showCommand, const QString& section = QStringLiteral("Settings"),
                       const QString& entry = QStringLiteral("MainWndPos"));
    ~utMainWndPlacement() override;

    bool HookWindow(QWidget* window) override;
    bool WindowProc(QEvent* event) override;

    // The record of a stored text; nothing unless it holds all ten numbers.
    static std::optional<Record> Parse(const QString& text);
    static QString Format(const Record& record);
    // The window's placement now.
    static Record Capture(const QWidget* window);
    // The frame moved onto the primary screen's available area when it lies on no present screen.
    static QRect OntoScreen(const QRect& frame);

    bool IsRestored() const { return m_restored; }

private:
    std::optional<Record> ReadStored() const;
    // Puts the window's normal frame where the record says and shows it with `showCommand`.
    static void Apply(QWidget* window, const Record& record, int showCommand);

    bool m_restored = false;
    QString m_entry;
    QString m_section;
    QString m_format = QStringLiteral("%u,%u,%d,%d,%d,%d,%d,%d,%d,%d");
    bool m_destroying = false;
};

// Restores the main window's placement with the start's show command (the object lives until the window goes).
void RestoreMainWindowPlacement(QWidget* mainWindow, int showCommand);
