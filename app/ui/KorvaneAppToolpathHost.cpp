/*
 * Answers the toolpath code's requests by passing them to the application, its open job, its main
 * frame or the 3D drawable list. The job and the frame are fetched anew for each call and tested,
 * since either can be absent; the request then does nothing or gets a negative answer. Editing and
 * recalculation both start from a form class name: one builds a form and shows it through
 * KorvaneApp::ShowToolpathForm, the other calls a registered function without opening a form.
 */
#include "app/ui/KorvaneAppToolpathHost.h"

#include "app/KorvaneCadDoc.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/KorvaneAppToolbox.h"
#include "app/ui/MainFrame.h"
#include "drawing/veEntityGroup.h"
#include "engines/vdProgress.h"
#include "machining/mcToolpathOutput.h"
#include "strategies/ToolpathPosSetup.h"
#include "strategies/ToolpathTime.h"
#include "strategies/ui/CSimulationForm.h"
#include "strategies/ui/uiToolpathFormEditors.h"
#include "util/ui/utTaskPanelDlg.h"
#include "view3d/y3dDrawableList.h"

#include <QGuiApplication>

bool KorvaneAppToolpathHost::HasDocument() const
{
    return m_app.GetCadDoc() != nullptr;
}

void KorvaneAppToolpathHost::SetDocumentModified()
{
    if (KorvaneCadDoc* doc = m_app.GetCadDoc())
        doc->SetModifiedFlag(true);
}

bool KorvaneAppToolpathHost::IsWorking() const
{
    // The leading :: selects the global function. Without it the method would call itself
    // endlessly; the same holds for the material and time calls below.
    return ::IsWorking();
}

bool KorvaneAppToolpathHost::IsShiftAndControlDown() const
{
    // queryKeyboardModifiers asks for the keys held down right now, while keyboardModifiers would
    // give the state as of the last event received.
    const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
    return keys.testFlag(Qt::ShiftModifier) && keys.testFlag(Qt::ControlModifier);
}

void KorvaneAppToolpathHost::ValidateToolpathPosData()
{
    ::ValidateToolpathPosData();
}

void KorvaneAppToolpathHost::GetToolpathPosData(mcToolpathPosData* setup)
{
    ::GetToolpathPosData(setup);
}

int KorvaneAppToolpathHost::EstimateToolpathTime(mcToolpath* toolpath)
{
    return ::EstimateToolpathTime(toolpath);
}

void KorvaneAppToolpathHost::SelectEntityGroup(const fwObject* group)
{
    KorvaneCadDoc* doc = m_app.GetCadDoc();
    // The cast gives null for a null group as well as for an object of another type, so both are
    // ignored. The const_cast below is needed because the job's method takes a non-const group.
    auto* entities = dynamic_cast<const veEntityGroup*>(group);
    if (doc && entities)
        doc->SelectEntityGroup(const_cast<veEntityGroup*>(entities));
}

void KorvaneAppToolpathHost::ActivateSelectTool()
{
    if (KorvaneCadDoc* doc = m_app.GetCadDoc())
        doc->ActivateSelectTool(0, false);
}

void KorvaneAppToolpathHost::ResetDrawingTab()
{
    m_app.ShowDrawingTab(false);
}

void KorvaneAppToolpathHost::Redraw2DView()
{
    if (KorvaneCadDoc* doc = m_app.GetCadDoc())
        doc->RedrawView(false);
}

bool KorvaneAppToolpathHost::HasToolpathPreview(const UUID& toolpathId) const
{
    KorvaneCadDoc* doc = m_app.GetCadDoc();
    return doc && doc->FindToolpathPreview(toolpathId) != nullptr;
}

std::unique_ptr<mcToolpathOutlineCopy> KorvaneAppToolpathHost::CopyToolpathOutline(mcToolpath* /*toolpath*/)
{
    // The job holds no toolpath outlines of imported toolpaths yet.
    return nullptr;
}

int KorvaneAppToolpathHost::GetEntityGroupCount(const fwObject* group) const
{
    auto* entities = dynamic_cast<const veEntityGroup*>(group);
    // A null group, or an object that is not an entity group, counts as empty.
    return entities ? entities->GetCount() : 0;
}

bool KorvaneAppToolpathHost::EntityGroupContains(const fwObject* group, const UUID& id) const
{
    auto* entities = dynamic_cast<const veEntityGroup*>(group);
    return entities && entities->ContainsId(id);
}

void KorvaneAppToolpathHost::RedrawToolpathTab()
{
    if (MainFrame* frame = m_app.GetMainFrame())
        frame->RedrawToolpathTab();
}

void KorvaneAppToolpathHost::RemoveToolpathDialog()
{
    if (MainFrame* frame = m_app.GetMainFrame())
        frame->GetToolpathToolbox().RemoveDialog();
}

bool KorvaneAppToolpathHost::AddDrawable(y3dDrawable* drawable, bool redraw)
{
    y3dDrawableList* list = y3dGetDrawableList();
    // False covers both a missing list and a drawable the list refused. The drawable is not
    // deleted here in either case.
    return list && list->AddDrawable(drawable, redraw, false);
}

void KorvaneAppToolpathHost::Redraw3DView()
{
    m_app.Refresh3dView();
}

bool KorvaneAppToolpathHost::OpenToolpathForm(const QString& formClass, mcToolpath* toolpath,
                                              const mcToolpathFormIds& ids)
{
    const uiToolpathEditFormFactory* factory = FindToolpathEditForm(formClass);
    // Both conditions are tested before the factory runs, so no form is built without a frame to
    // show it in.
    if (!factory || !m_app.GetMainFrame())
        return false;
    uiToolpathFormShow show = (*factory)(toolpath);
    if (!show.form)
        return false;
    // Each id is chosen separately: a caption of 500 with the other two at -1 replaces the caption
    // alone. An id of 0 counts as given.
    const int templateId = ids.dialogTemplate >= 0 ? ids.dialogTemplate : show.templateId;
    const int captionId = ids.captionString >= 0 ? ids.captionString : show.captionId;
    const int iconId = ids.icon >= 0 ? ids.icon : show.iconId;
    if (!m_app.ShowToolpathForm(show.form, templateId, captionId, iconId, !show.form->IsFullPanel())) {
        // The form was not taken over by the tool box, so it is deleted here.
        delete show.form;
        return false;
    }
    return true;
}

bool KorvaneAppToolpathHost::RecalculateWithForm(const QString& formClass, mcToolpath* toolpath,
                                                 const mcToolpathPosData& setup, utProgressBar* progress)
{
    const uiToolpathRecalculator* recalculate = FindToolpathRecalculator(formClass);
    // A class name with no registered function gives false, the same answer as a failed
    // recalculation.
    return recalculate && (*recalculate)(toolpath, setup, progress);
}

std::unique_ptr<utProgressBar> KorvaneAppToolpathHost::OpenProgress(const QString& caption)
{
    return std::make_unique<vdProgress>(caption);
}

mcToolpathOutput* KorvaneAppToolpathHost::CreateSimulationOutput(mcToolpath* toolpath, cmMeshModel* model,
                                                                 y3dGraphicsView* view, bool showTool)
{
    // The simulation form's output: its bar in the main frame's status bar, the tool windows off while it runs.
    MainFrame* frame = m_app.GetMainFrame();
    // Without a main frame this stays empty and the status bar is null, so the output has to cope
    // with both. The lambda holds a plain pointer to the frame and must not be called after the
    // frame is gone.
    std::function<void(bool)> enable;
    if (frame)
        enable = [frame](bool on) { frame->EnableToolWindows(on); };
    // release() gives up the smart pointer's ownership, so the caller has to delete the output.
    return CreateToolpathSimulationOutput(toolpath, model, view, showTool, frame ? frame->statusBar() : nullptr,
                                          std::move(enable))
        .release();
}
