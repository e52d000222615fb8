#pragma once
// The dialogs that the job document opens for its user: the selection tool's new-layer dialog, a guide's
// properties, an image's properties and the notes. They are windows, so the document calls them through this
// interface, which the program's window layer implements and installs at start-up (app/ui/KorvaneDocDialogsUi).
// The base class is a job without windows: no dialog opens, no layer is made and nothing is edited.

#include <QRect>
#include <QString>

class KorvaneCadDoc;
class vcCadBitmap;
class vcGuideLine;

class KorvaneDocDialogs
{
public:
    virtual ~KorvaneDocDialogs();

    // The new-layer dialog; true on OK (the new layer is then the active one).
    virtual bool RunNewLayerDialog(KorvaneCadDoc* /*doc*/) { return false; }
    // The guide's properties dialog, modal.
    virtual void EditGuideProperties(KorvaneCadDoc* /*doc*/, vcGuideLine* /*guide*/) {}
    // The image's properties dialog (its fade), modal.
    virtual void EditImageProperties(KorvaneCadDoc* /*doc*/, vcCadBitmap* /*image*/) {}
    // The notes dialog on `text`, placed at `rect` (an empty one leaves it at its own place); false when it closes
    // without OK. On OK `edited` tells whether the text was changed, `text` holds it and `rect` is the dialog's last
    // rectangle.
    virtual bool EditNotes(QString& /*text*/, QRect& /*rect*/, bool& /*edited*/) { return false; }
};

// The installed dialogs; the base class (no dialogs) when none are installed. The caller keeps ownership.
void KorvaneSetDocDialogs(KorvaneDocDialogs* dialogs);
KorvaneDocDialogs& KorvaneGetDocDialogs();
