// The job document's layer and property dialogs: the new-layer dialog of the selection tool, a guide's
// properties, an object's properties (an image's fade) and the notes.

#include "app/KorvaneCadDoc.h"
#include "drawing/vcCadBitmap.h"
#include "forms/ui/uiBitmapPropertiesDialog.h"
#include "forms/ui/uiGuidePropertiesDialog.h"
#include "forms/ui/uiLayerActions.h"
#include "forms/ui/uiNotesDialog.h"

#include <QApplication>

bool KorvaneCadDoc::RunNewLayerDialog()
{
    return uiLayerActions::RunNewLayerDialog(this, QApplication::activeWindow());
}

void KorvaneCadDoc::EditGuideProperties(vcGuideLine* guide)
{
    if (!guide || !GetGuideManager())
        return;
    uiGuidePropertiesDialog dialog(guide, GetView(), this, InMM(), QApplication::activeWindow());
    dialog.exec();
}

void KorvaneCadDoc::ShowObjectProperties(vcCadObject* obj)
{
    if (!obj)
        return;
    if (auto* image = dynamic_cast<vcCadBitmap*>(obj)) {
        uiBitmapPropertiesDialog dialog(image, this, QApplication::activeWindow());
        dialog.exec();
        return;
    }
    obj->ShowPropertiesDialog();
}

void KorvaneCadDoc::OnNotes()
{
    const QRect rect(m_noteRect[0], m_noteRect[1], m_noteRect[2] - m_noteRect[0], m_noteRect[3] - m_noteRect[1]);
    uiNotesDialog dialog(GetString(QStringLiteral("Notes"), QString(), false), rect, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (dialog.IsEdited()) {
        SetString(QStringLiteral("Notes"), dialog.GetText());
        SetModifiedFlag(true);
    }
    const QRect kept = dialog.GetRect();
    SetNoteDialogRect(kept.left(), kept.top(), kept.left() + kept.width(), kept.top() + kept.height());
}
