#pragma once
// The program's splash window: the splash picture of the resource pack (260, or 263 while start-up prepares the
// PostScript fonts). While one exists IsSplashShowing is true; when it goes, the main window is repainted.

#include "util/ui/utCSplashWnd.h"

class CMySplashWnd : public utCSplashWnd
{
    Q_OBJECT
public:
    CMySplashWnd();
    ~CMySplashWnd() override;

    // The picture the next splash window shows (260 when the program starts).
    static void SetSplashPictureId(unsigned id);
    static unsigned GetSplashPictureId();
};

// A splash window exists.
bool IsSplashShowing();
