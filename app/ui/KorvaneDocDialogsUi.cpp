/*
 * Runs the job document's dialogs and carries their results back. The guide, image and notes
 * dialogs are local objects that end with the call. One static instance is registered by pointer,
 * and a constant at the end of the code triggers this during static initialisation.
 */
#include "app/ui/KorvaneDocDialogsUi.h"

#include "app/KorvaneCadDoc.h"
#include "forms/ui/uiBitmapPropertiesDialog.h"
#include "forms/ui/uiGuidePropertiesDialog.h"
#include "forms/ui/uiLayerActions.h"
#include "forms/ui/uiNotesDialog.h"

#include <QApplication>

bool KorvaneDocDialogsUi::RunNewLayerDialog(KorvaneCadDoc* doc)
{
    return uiLayerActions::RunNewLayerDialog(doc, QApplication::activeWindow());
}

void KorvaneDocDialogsUi::EditGuideProperties(KorvaneCadDoc* doc, vcGuideLine* guide)
{
    uiGuidePropertiesDialog dialog(guide, doc->GetView(), doc, doc->InMM(), QApplication::activeWindow());
    dialog.exec();
}

void KorvaneDocDialogsUi::EditImageProperties(KorvaneCadDoc* doc, vcCadBitmap* image)
{
    uiBitmapPropertiesDialog dialog(image, doc, QApplication::activeWindow());
    dialog.exec();
}

bool KorvaneDocDialogsUi::EditNotes(QString& text, QRect& rect, bool& edited)
{
    uiNotesDialog dialog(text, rect, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // A cancelled dialog leaves all three arguments as they were. An accepted one sets edited and
    // rect in any case, but text only after an edit.
    edited = dialog.IsEdited();
    if (edited)
        text = dialog.GetText();
    rect = dialog.GetRect();
    return true;
}

void KorvaneInstallDocDialogs()
{
    static KorvaneDocDialogsUi dialogs;
    KorvaneSetDocDialogs(&dialogs);
}

namespace {
// A program with this library's windows opens the job document's dialogs in them.
const bool s_docDialogsInstalled = (KorvaneInstallDocDialogs(), true);
} // namespace
