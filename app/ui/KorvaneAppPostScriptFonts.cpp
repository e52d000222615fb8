// The start-up's look at the PostScript base fonts. Ghostscript takes them from the URW base-35 set (package
// fonts-urw-base35); when that is there nothing is missing and nothing runs.

#include "app/ui/KorvaneApp.h"

#include "platform/psconvert/psFonts.h"
#include "util/utProfile.h"

#include <QtGlobal>

#include <cmath>

int KorvaneAppHooks::UnconvertedPostScriptFontShare() const
{
    return int(std::lround(CountMissingPostScriptFonts()));
}

void KorvaneAppHooks::ConvertPostScriptFonts()
{
    // The longest wait for one font, kept for the settings' sake: there is no converter to wait for.
    const int delay = utGetProfileInt(QStringLiteral("Settings"), QStringLiteral("PostScriptFontDelay"), 15);
    qWarning("%.0f%% of the PostScript base fonts are missing from %s (package fonts-urw-base35); text in "
             "PostScript files comes in with ghostscript's substitutes (no font conversion, PostScriptFontDelay %d s "
             "unused)",
             CountMissingPostScriptFonts(), qUtf8Printable(psFontFolder()), delay);
}
