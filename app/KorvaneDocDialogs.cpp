/*
 * Keeps one process-wide pointer to the installed dialogs and answers with a do-nothing base
 * object while it is null; destroying the installed object clears the pointer.
 */
#include "app/KorvaneDocDialogs.h"

namespace {
KorvaneDocDialogs*& Installed()
{
    static KorvaneDocDialogs* dialogs = nullptr;
    return dialogs;
}
} // namespace

KorvaneDocDialogs::~KorvaneDocDialogs()
{
    if (Installed() == this)
        Installed() = nullptr;
}

void KorvaneSetDocDialogs(KorvaneDocDialogs* dialogs)
{
    Installed() = dialogs;
}

KorvaneDocDialogs& KorvaneGetDocDialogs()
{
    static KorvaneDocDialogs none;
    return Installed() ? *Installed() : none;
}
