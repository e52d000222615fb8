/*
 * Keeps two process-wide values behind the splash window: a flag raised by its constructor and
 * lowered by its destructor, and the picture number the constructor loads.
 */
#include "app/ui/CMySplashWnd.h"

#include "util/utAppServices.h"
#include "util/utMainFrameServices.h"

#include <QWidget>

#include <atomic>

namespace {
std::atomic<bool> g_splashExists{false};
unsigned g_pictureId = 260;
} // namespace

CMySplashWnd::CMySplashWnd()
{
    g_splashExists = true;
    setObjectName(QStringLiteral("SplashWindow"));
    setAccessibleName(GetProductName());
    setAccessibleDescription(QStringLiteral("Splash"));
    // The number is read here, so SetSplashPictureId has to run before the window is built.
    SetBitmap(g_pictureId);
}

CMySplashWnd::~CMySplashWnd()
{
    g_splashExists = false;
    if (auto* main = qobject_cast<QWidget*>(utGetMainWindow()))
        main->update();
}

void CMySplashWnd::SetSplashPictureId(unsigned id)
{
    g_pictureId = id;
}

unsigned CMySplashWnd::GetSplashPictureId()
{
    return g_pictureId;
}

bool IsSplashShowing()
{
    return g_splashExists;
}
