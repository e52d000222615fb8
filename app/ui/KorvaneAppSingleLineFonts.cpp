// The start-up's single-line fonts: the ".yfont" files of the installation's "Fonts" folder.

#include "app/ui/KorvaneApp.h"

#include "drawing/txtKorvaneFontList.h"

void KorvaneAppHooks::LoadSingleLineFonts(const QString& folder)
{
    txtKorvaneFontList::Instance().ScanFolder(folder, false);
}
