/*
 * Shows messages by handing text, flags and caption to the current message sink, after closing the
 * splash window and filling in the product name for an empty caption. The variant with a check box
 * consults the settings first.
 */
#include "util/utMessageBox.h"

#include "resources/kfxStringTable.h"
#include "util/utAppServices.h"
#include "util/utProfile.h"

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

int utMessageBoxWithDontShowAgain(const QString& text, unsigned flags, unsigned number, const QString& caption)
{
    constexpr unsigned kDontShowAgainText = 243;
    const QString section = QStringLiteral("MessageBoxes");
    const QString key = QString::number(number);
    // Asked before the splash window is closed, so a suppressed message leaves it alone.
    if (utGetProfileBool(section, key, false))
        return IDOK;
    HideSplashScreen();
    bool checked = false;
    const int answer = utCurrentMessageSink().ShowWithCheck(text, flags, caption.isEmpty() ? GetProductName() : caption,
                                                            kfxLoadString(kDontShowAgainText), &checked);
    // A tick with another button is not stored, because later calls would answer IDOK instead of
    // that button.
    if (checked && answer == IDOK)
        utWriteProfileBool(section, key, true);
    return answer;
}
