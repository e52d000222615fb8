#pragma once
// The job document's dialogs in windows: the forms' new-layer, guide, image and notes dialogs, each modal over the
// active window. A program or test with this library has them installed from its start; the install call puts them
// back after a test replaced them.

#include "app/KorvaneDocDialogs.h"

class KorvaneDocDialogsUi : public KorvaneDocDialogs
{
public:
    bool RunNewLayerDialog(KorvaneCadDoc* doc) override;
    void EditGuideProperties(KorvaneCadDoc* doc, vcGuideLine* guide) override;
    void EditImageProperties(KorvaneCadDoc* doc, vcCadBitmap* image) override;
    bool EditNotes(QString& text, QRect& rect, bool& edited) override;
};

void KorvaneInstallDocDialogs();
