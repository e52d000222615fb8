#include "util/utMessageBox.h"

#include "resources/kfxStringTable.h"
#include "util/utAppServices.h"

int utMessageBox(const QString& text, unsigned flags, const QString& caption)
{
    // A box must never open behind the splash window.
    HideSplashScreen();
    return utCurrentMessageSink().Show(text, flags, caption.isEmpty() ? GetProductName() : caption);
}

int utMessageBoxId(unsigned stringId, unsigned flags)
{
    return utMessageBox(kfxLoadString(stringId), flags);
}
