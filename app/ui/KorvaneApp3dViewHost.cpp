/*
 * Carries out what the 3D view asks of the program. The main frame and the open job are fetched
 * through the application object on each call and never kept, so a request made without them does
 * nothing or answers false. The wrap mode and circumference come from the process-wide rotary wrap
 * instead, which SetWrapMode changes.
 */
#include "app/ui/KorvaneApp3dViewHost.h"

#include "app/KorvaneCadDoc.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcRotaryWrap.h"
#include "util/utMessageBox.h"

#include <QGuiApplication>

void KorvaneApp3dViewHost::SetStatus3dPosition(bool show, double x, double y, double z, bool xyOnly)
{
    if (MainFrame* frame = m_app.GetMainFrame())
        frame->SetStatus3dPosition(show, x, y, z, xyOnly);
}

int KorvaneApp3dViewHost::GetModifierKeys() const
{
    // queryKeyboardModifiers asks the windowing system directly; keyboardModifiers() would give
    // the state as of the last event Qt handled.
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    int keys = 0;
    if (held & Qt::ShiftModifier)
        keys |= shiftKey;
    if (held & Qt::ControlModifier)
        keys |= ctrlKey;
    if (held & Qt::AltModifier)
        keys |= altKey;
    return keys;
}

void KorvaneApp3dViewHost::ShowMessage(const QString& text)
{
    utMessageBox(text, MB_OK);
}

bool KorvaneApp3dViewHost::PostCommand(unsigned commandId)
{
    MainFrame* frame = m_app.GetMainFrame();
    return frame && frame->PostCommand(commandId);
}

bool KorvaneApp3dViewHost::IsDocumentWrapped() const
{
    KorvaneCadDoc* doc = m_app.GetCadDoc();
    return doc && doc->IsWrappedModel(IsRotaryWrapActive());
}

bool KorvaneApp3dViewHost::GetDocumentWrapParameters(double* diameter, bool* zOnSurface, bool* alongX) const
{
    KorvaneCadDoc* doc = m_app.GetCadDoc();
    // GetWrapParameters needs somewhere to put this flag; the host drops it.
    bool userCanChange = true;
    return doc && doc->GetWrapParameters(diameter, zOnSurface, alongX, &userCanChange, IsRotaryWrapActive());
}

void KorvaneApp3dViewHost::UpdateDocumentMaterialDrawables() const
{
    if (KorvaneCadDoc* doc = m_app.GetCadDoc())
        doc->UpdateMaterialDrawables();
}

bool KorvaneApp3dViewHost::SetWrapMode(int mode)
{
    // A wrapped job whose parameters cannot be read keeps the wrap it has; the drawables and the view's fit
    // follow either way.
    double diameter = 0.0;
    bool zOnSurface = false;
    bool alongX = false;
    // Without a job or a wrap the mode is set at once. For a wrapped job only the success of the
    // reading counts; the three values are not used.
    if (!IsDocumentWrapped() || GetDocumentWrapParameters(&diameter, &zOnSurface, &alongX))
        SetRotaryWrap(mode, &mcGetMaterialBlock(), 0.0);
    // Comes after SetRotaryWrap, because the drawables are to match the new wrap.
    UpdateDocumentMaterialDrawables();
    // True even when the old mode was kept; GetWrapMode tells which one holds.
    return true;
}

int KorvaneApp3dViewHost::GetWrapMode() const
{
    return GetRotaryWrapMode();
}

double KorvaneApp3dViewHost::GetWrapCircumference() const
{
    return GetRotaryWrapCircumference();
}

// --- the job material block's cached extent ------------------------------------------------------------------

void KorvaneAppHooks::DropMaterialBlockDrawableBox()
{
    KorvaneApp* app = KorvaneApp::Get();
    KorvaneCadDoc* doc = app ? app->GetCadDoc() : nullptr;
    if (doc)
        doc->DropMaterialDrawableBoxes();
}
