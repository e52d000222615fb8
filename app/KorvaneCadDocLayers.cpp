// The job document's layer and property dialogs: the new-layer dialog of the selection tool, a guide's
// properties, an object's properties (an image's fade) and the notes, opened through the installed dialogs.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocDialogs.h"
#include "drawing/vcCadBitmap.h"

bool KorvaneCadDoc::RunNewLayerDialog()
{
    return KorvaneGetDocDialogs().RunNewLayerDialog(this);
}

void KorvaneCadDoc::EditGuideProperties(vcGuideLine* guide)
{
    if (!guide || !GetGuideManager())
        return;
    KorvaneGetDocDialogs().EditGuideProperties(this, guide);
}

void KorvaneCadDoc::ShowObjectProperties(vcCadObject* obj)
{
    if (!obj)
        return;
    if (auto* image = dynamic_cast<vcCadBitmap*>(obj)) {
        KorvaneGetDocDialogs().EditImageProperties(this, image);
        return;
    }
    obj->ShowPropertiesDialog();
}

void KorvaneCadDoc::OnNotes()
{
    QString text = GetString(QStringLiteral("Notes"), QString(), false);
    QRect rect(m_noteRect[0], m_noteRect[1], m_noteRect[2] - m_noteRect[0], m_noteRect[3] - m_noteRect[1]);
    bool edited = false;
    if (!KorvaneGetDocDialogs().EditNotes(text, rect, edited))
        return;
    if (edited) {
        SetString(QStringLiteral("Notes"), text);
        SetModifiedFlag(true);
    }
    SetNoteDialogRect(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height());
}
