/*
 * Builds, serves and tears down the one open job. The constructor creates the tools, guides, grid,
 * component bridge and model manager and registers the bridge and the document with process-wide
 * holders; the destructor withdraws them in an order that matters, because the parts point at each
 * other. Edits arrive as undo states through AddUndoState, and UndoOrRedo runs them between saving
 * and restoring the selection. Requests to the windows go out through m_frame, while the material
 * block and the toolpaths are read from process-wide objects, not from members.
 */
#include "app/KorvaneCadDoc.h"

#include "app/KorvaneComponentBridge.h"
#include "app/KorvaneDocCommands.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneModelManager.h"
#include "app/KorvaneModelUpdateLock.h"
#include "app/KorvaneNewDocumentRequest.h"
#include "app/KorvaneSubsystemHooks.h"
#include "drawing/txtBlock.h"
#include "drawing/umComponentModelManager.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/umUndoRedoState.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadModelPreviewTree.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadToolpathPreview.h"
#include "drawing/veEntityGroup.h"
#include "machining/mcDrawableMaterialBlock.h"
#include "machining/mcMachineProperties.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcRotaryWrap.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "resources/kfxStringTable.h"
#include "util/utMessageBox.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcGuideLine.h"
#include "view2d/vcSelectTool.h"
#include "view2d/vcSnap.h"

#include <QFileInfo>

#include <algorithm>

namespace {

constexpr unsigned kUndoTextStrings[4] = {314, 315, 316, 317}; // "Desfazer", "Refazer", "Desfazer %s", "Refazer %s"
constexpr unsigned kFirstLayerString = 318;                    // "Camada 1"
constexpr unsigned kSheetLabelString = 681;                    // "Folha %d"
constexpr unsigned kDefaultSheetLabelString = 682;             // "Folha por Defeito"

// One shared base-class frame stands in for a null argument, so m_frame always points at something
// and the methods call it without a check.
KorvaneDocFrame& NoFrame()
{
    static KorvaneDocFrame frame;
    return frame;
}

// The menu text of one of the two lists: the plain text while disabled, else the format filled with the newest
// state's text (the plain text when that state has none).
bool MenuItem(bool busy, const umUndoRedoState* newest, const QString& plain, const QString& format, QString* text)
{
    const bool enabled = !busy && newest;
    QString result = plain;
    // A state without a text id or name still leaves the item enabled; it just shows the plain
    // text.
    if (enabled && newest->GetTextId() != 0 && !newest->GetName().isEmpty()) {
        result = format;
        // Replaces the two characters of "%s" directly instead of formatting, so a percent sign in
        // the name stays as it is: "Desfazer %s" with "Mover" gives "Desfazer Mover". The format
        // string must contain "%s".
        result.replace(result.indexOf(QLatin1String("%s")), 2, newest->GetName());
    }
    if (text)
        *text = result;
    return enabled;
}

} // namespace

vcdDrawDocEventCB::~vcdDrawDocEventCB() = default;

// The monitor base receives the process-wide toolpath manager before the members are built; this
// is the link through which OnToolpathRemoved is reached.
KorvaneCadDoc::KorvaneCadDoc(KorvaneDocFrame* frame)
    : mcToolpathMonitor(&mcGetToolpathManager()), m_frame(frame ? frame : &NoFrame())
{
    // The layers, tool list, selection, undo manager, empty undo texts and callbacks are the members above.
    ResetRotaryWrap();

    // The interactive tools of the 2D view, in their fixed order; the first (the select tool) becomes current
    // and snaps its points.
    m_outlineImageFlag = true;
    m_tools.CreateStandardTools(this);
    if (vcCadTool* select = m_tools.FindTool(QStringLiteral("vcSelectTool")))
        select->SetSnapping(true);

    for (int i = 0; i < 4; ++i)
        m_undoTexts[i] = kfxLoadString(kUndoTextStrings[i]);

    if (m_frame->ToolpathTabHoldsList())
        m_frame->ShowToolpathTab();

    m_guides = std::make_unique<vcGuideLineManager>();
    m_snapGrid = std::make_unique<vcSnapGrid>();
    // The bridge must exist before it is registered further down, and the model manager is
    // installed through SetModelManager so that it learns its document and panel.
    m_componentBridge = std::make_unique<KorvaneComponentBridge>(*this);
    SetModelManager(std::make_unique<KorvaneModelManager>());
    CreateMaterialDrawables();
    umSetComponentModelManager(m_componentBridge.get());
    vcCadModelPreviewTree::SetCurrent(m_componentBridge.get());
    m_frame->UpdateStatusBar();

    SetNoteDialogRect(-1, -1, -1, -1);
    // The one open job is the document that the view's snapping works on.
    vcSnapManager::Instance().SetDocument(this);
    // Attached as the last step, so the follower reports to the status bar of a fully built
    // document.
    m_selectionFollower.Attach(&m_selection);
}

KorvaneCadDoc::~KorvaneCadDoc()
{
    // Set before anything is dismantled, so code called during the teardown can ask IsClosing.
    m_closing = true;
    // A 2D view that still shows the job paints nothing of it from now on.
    if (vcCadViewFrame* view = GetView()) {
        if (view->GetDocument() == this)
            view->SetDocument(nullptr);
        // From here on GetView no longer leads the redraw methods to this view.
        SetView(nullptr);
    }
    // Must come before the selection is cleared below, or the follower would refresh the status
    // bar of a half-dismantled job.
    m_selectionFollower.Detach();
    if (vcSnapManager::Instance().GetDocument() == this)
        vcSnapManager::Instance().SetDocument(nullptr);
    m_frame->DeleteModelessPanels();
    m_drawCallbacks.clear();
    // The selection points at objects that sit on the layers, so it is emptied before the layers
    // are deleted.
    m_selection.Clear();
    m_guides.reset();
    m_snapGrid.reset();
    m_layers.DeleteAllLayers();

    DeleteMaterialDrawables();
    // The application's clean-up of the closed job.
    mcGetToolpathManager().DeleteAllToolpaths();
    KorvaneGetSubsystemHooks().DropMaterialBlockDrawableBox();
    m_frame->EmptyDrawingToolbox();
    m_frame->SetFrameStartupMode(true);
    // The model manager outlives the layers, whose component previews take their nodes out of its tree.
    m_models.reset();
    // Each registration is withdrawn only while it is still this document's bridge; one that
    // another document has put in place since stays.
    if (umGetComponentModelManager() == m_componentBridge.get())
        umSetComponentModelManager(nullptr);
    if (vcCadModelPreviewTree::Current() == m_componentBridge.get())
        vcCadModelPreviewTree::SetCurrent(nullptr);
    // The members follow in reverse order: the undo states, the tools, then the monitor leaves the manager.
}

// The assignment deletes the previous manager first. The new one gets its document and panel
// before the refresh, which needs both. A null manager is accepted, and the simulation methods
// then find nothing to do.
void KorvaneCadDoc::SetModelManager(std::unique_ptr<KorvaneModelManager> manager)
{
    m_models = std::move(manager);
    if (m_models) {
        m_models->SetDocument(this);
        m_models->SetComponentPanel(m_componentPanel);
        m_models->RefreshComponentPanel();
    }
}

void KorvaneCadDoc::SetComponentPanel(KorvaneComponentPanel* panel)
{
    // Remembered as well as passed on, because SetModelManager hands it to each later manager.
    m_componentPanel = panel;
    if (m_models)
        m_models->SetComponentPanel(panel);
}

bool KorvaneCadDoc::HasSimulation() const
{
    return m_models && m_models->HasSimulation();
}

void KorvaneCadDoc::DeleteSimulation()
{
    if (m_models)
        m_models->DeleteSimulation();
}

void KorvaneCadDoc::Serialize(fwArchive&)
{
    utMessageBox(QStringLiteral(" KorvaneCadDoc::Serialize called!"), MB_USERICON);
}

bool KorvaneCadDoc::OnNewDocument()
{
    // The framework's part: no path and not modified (its DeleteContents does nothing here).
    m_pathName.clear();
    SetModifiedFlag(false);
    m_title = kfxLoadString(kNewTitleString);

    mcMaterialBlock& block = mcGetMaterialBlock();
    // A pending request decides the route: with one, the block and title come from it and no form
    // opens; without one, the block comes from the settings and the job setup form is shown.
    KorvaneNewDocumentRequest* request = KorvaneNewDocumentRequest::GetPending();
    if (request) {
        if (request->GetMaterialBlock())
            block = *request->GetMaterialBlock();
        // An empty title in the request keeps the default title loaded above.
        if (!request->GetTitle().isEmpty())
            m_title = request->GetTitle();
        m_frame->LoadToolpathPosData();
    } else {
        block.ReadFromRegistry(QStringLiteral("NewFileMaterialBlock"));
        m_frame->ShowNewJobSetupForm();
    }

    m_layers.AddLayer(new vcCadLayer(kfxLoadString(kFirstLayerString)), -1);
    m_layers.GetToolpathPreviewLayer(true);

    // Asks for a simulation model only when the job has none yet.
    if (!HasSimulation())
        m_frame->SimulateToolpath();

    m_frame->PostCommand(kShow3dViewCommand);
    m_frame->PostCommand(kDocumentNameCommand);
    m_frame->PostCommand(kShow2dViewCommand);
    // No setup form was opened on this route, so start-up mode is ended and the drawing tab shown
    // here.
    if (request) {
        m_frame->SetStartupMode(false);
        m_frame->ShowDrawingTab(true);
    }
    m_frame->PostCommand(kZoomToWorkAreaCommand);
    return true;
}

bool KorvaneCadDoc::SaveModified()
{
    return m_frame->CloseDocument(false);
}

// The answer is false whatever the user chose, so the caller must not destroy the frame itself.
// The close comes through the posted command, which finds the modified flag already cleared.
bool KorvaneCadDoc::CanCloseFrame()
{
    if (SaveModified()) {
        SetModifiedFlag(false);
        m_frame->PostCommand(kFileCloseCommand);
    }
    return false;
}

void KorvaneCadDoc::SetTitleFromPath(const QString& path)
{
    if (path.isEmpty())
        return;
    // Only the last extension goes: "jobs/plate.v2.abc" gives "plate.v2".
    m_title = QFileInfo(path).completeBaseName();
}

void KorvaneCadDoc::OnToolpathRemoved(mcToolpath* toolpath)
{
    if (toolpath)
        RemoveToolpathPreview(toolpath->GetUUID(), true);
}

// --- views --------------------------------------------------------------------------------------------------

void KorvaneCadDoc::AddView(vcCadView* view)
{
    if (view)
        m_views.push_back(view);
}

void KorvaneCadDoc::RemoveView(vcCadView* view)
{
    // Removes every entry of the view; AddView does not check for duplicates.
    std::erase(m_views, view);
}

vcCadView* KorvaneCadDoc::GetCadView() const
{
    return m_views.empty() ? GetView() : m_views.front();
}

void KorvaneCadDoc::RedrawViews(bool erase)
{
    for (vcCadView* view : m_views)
        m_frame->InvalidateView(view, erase);
    // The 2D view showing the document also when it was not registered.
    if (vcCadViewFrame* view = GetView(); view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_frame->InvalidateView(view, erase);
}

void KorvaneCadDoc::RedrawAllViews()
{
    RedrawViews(true);
}

void KorvaneCadDoc::RedrawView(bool erase)
{
    if (vcCadView* view = GetCadView())
        m_frame->InvalidateView(view, erase);
}

void KorvaneCadDoc::Redraw3dScene()
{
    m_frame->Redraw3dScene();
}

// Paints from back to front, so each step covers the ones before it: grid, model picture,
// unselected objects, selected objects, sheet labels, guides. The callbacks and the current tool
// each get a turn before and after the objects.
void KorvaneCadDoc::Draw(vcCadViewFrame* view)
{
    if (!view)
        return;
    if (m_snapGrid)
        vcSnapGrid::Draw(view);
    // An answer of true skips the remaining callbacks of this round; the objects are still drawn
    // and the second round still runs.
    for (vcdDrawDocEventCB* callback : m_drawCallbacks)
        if (callback->OnDrawDocument(this, view, true))
            break;
    vcCadTool* tool = GetCurrentTool();
    if (tool)
        tool->DrawFeedback(view, true);
    // The shaded picture of the model under the drawing, while its switch is on.
    if (vcCadBitmap* preview = m_models ? m_models->GetPreviewBitmap() : nullptr;
        preview && KorvaneModelManager::IsWorkingPreviewShown())
        preview->Draw(view, nullptr, nullptr);
    DrawObjects(view, false);
    if (!m_selection.IsEmpty())
        DrawObjects(view, true);
    // A job with a single sheet gets no sheet labels.
    if (m_layers.GetSheetManager().GetSheetCount() > 1)
        m_layers.DrawSheets(view, kfxLoadString(kSheetLabelString), kfxLoadString(kDefaultSheetLabelString));
    if (m_guides)
        m_guides->DrawGuides(view);
    if (tool)
        tool->DrawFeedback(view, false);
    for (vcdDrawDocEventCB* callback : m_drawCallbacks)
        if (callback->OnDrawDocument(this, view, false))
            break;
}

// --- undo ------------------------------------------------------------------------------------------------------

bool KorvaneCadDoc::AddUndoState(umUndoRedoState* state)
{
    if (!state)
        return false;
    // Set before the state is handed over, so the job counts as modified whatever AddState
    // answers.
    SetModifiedFlag(true);
    return m_undo.AddState(state);
}

bool KorvaneCadDoc::GetLastUndoStateId(UUID* id) const
{
    UUID last{};
    const bool found = m_undo.GetLastStateId(last);
    // The caller may pass null to learn just whether a state exists; otherwise the output is
    // always written, with the nil UUID when there is none.
    if (id)
        *id = found ? last : UUID{};
    return found;
}

void KorvaneCadDoc::OnEditUndo()
{
    UndoOrRedo(true);
}

void KorvaneCadDoc::OnEditRedo()
{
    UndoOrRedo(false);
}

// Both directions share the same steps: remember the selection, clear it, run the state under a
// model update lock, then select, redraw and tell the tool. Only the list that belongs to the
// direction is checked for being empty.
void KorvaneCadDoc::UndoOrRedo(bool undo)
{
    if (m_frame->IsWorking() || (undo ? m_undo.GetUndoCount() : m_undo.GetRedoCount()) == 0)
        return;
    // The selection is taken apart first and the objects that still exist are selected again afterwards.
    veEntityGroup selected(this, false);
    // Must follow the construction of the group, which takes its objects from the selection.
    ClearSelection();
    {
        // The component states rebuild the composite once, after the whole state.
        KorvaneModelUpdateLock rebuild(m_models.get(), true, true);
        if (undo)
            m_undo.Undo(this);
        else
            m_undo.Redo(this);
    }
    // The lock's scope has ended, so the composite is up to date before objects are selected and
    // painted again.
    selected.SelectInDocument(this, true);
    RedrawAllViews();
    if (vcCadTool* tool = GetCurrentTool())
        tool->OnUndoRedo(undo);
}

bool KorvaneCadDoc::GetUndoMenuItem(QString* text) const
{
    // The front of each list is its newest state, the one the next undo or redo will run.
    const umUndoRedoState* newest = m_undo.UndoStates().empty() ? nullptr : m_undo.UndoStates().front().get();
    return MenuItem(m_frame->IsWorking(), newest, m_undoTexts[0], m_undoTexts[2], text);
}

bool KorvaneCadDoc::GetRedoMenuItem(QString* text) const
{
    const umUndoRedoState* newest = m_undo.RedoStates().empty() ? nullptr : m_undo.RedoStates().front().get();
    return MenuItem(m_frame->IsWorking(), newest, m_undoTexts[1], m_undoTexts[3], text);
}

// --- selection and tools -------------------------------------------------------------------------------------

void KorvaneCadDoc::ClearSelection()
{
    m_selection.Clear();
    m_frame->UpdateStatusBar();
}

void KorvaneCadDoc::SelectionFollower::SelectionChanged()
{
    m_doc->m_frame->UpdateStatusBar();
}

void KorvaneCadDoc::SelectionFollower::SelectionCleared()
{
    m_doc->m_frame->UpdateStatusBar();
}

vcCadViewFrame* KorvaneCadDoc::ToolView() const
{
    if (vcCadViewFrame* view = GetView())
        return view;
    return dynamic_cast<vcCadViewFrame*>(GetCadView());
}

// The output is written only when the select tool is current; in the other cases it keeps the
// caller's value, so the caller must initialise it.
bool KorvaneCadDoc::IsSelectToolActive(bool* transformMode) const
{
    vcCadTool* tool = GetCurrentTool();
    if (!tool || !tool->IsNamed(QStringLiteral("vcSelectTool")))
        return false;
    if (auto* select = dynamic_cast<vcSelectTool*>(tool); select && transformMode)
        *transformMode = select->IsTransformMode();
    return true;
}

bool KorvaneCadDoc::IsNodeEditToolActive() const
{
    return IsCurrentTool(QStringLiteral("vcHandleEditTool"));
}

void KorvaneCadDoc::ActivateSelectTool(int mode, bool sticky)
{
    const QString name = QStringLiteral("vcSelectTool");
    if (!IsCurrentTool(name))
        m_tools.SetCurrentTool(name, ToolView());
    auto* select = dynamic_cast<vcSelectTool*>(m_tools.FindTool(name));
    // Any mode but 0 means transform mode. When the tool is already in the wanted mode, sticky is
    // not passed on and nothing is redrawn.
    if (select && select->IsTransformMode() != (mode != 0)) {
        select->SetTransformMode(mode != 0, sticky);
        RedrawView(false);
    }
}

bool KorvaneCadDoc::SetCurrentTool(const QString& name)
{
    if (IsCurrentTool(name))
        return true;
    m_tools.SetCurrentTool(name, ToolView());
    return false;
}

bool KorvaneCadDoc::IsCurrentTool(const QString& name) const
{
    vcCadTool* tool = GetCurrentTool();
    return tool && tool->IsNamed(name);
}

void KorvaneCadDoc::ActivateNodeEditTool()
{
    SetCurrentTool(QStringLiteral("vcHandleEditTool"));
}

// --- job and drawing extents -----------------------------------------------------------------------------

void KorvaneCadDoc::GetJobBounds(geBox2& box) const
{
    const mcMaterialBlock& block = mcGetMaterialBlock();
    box = block.IsUnset() ? geBox2() : block.GetBox().GetBox2();
}

void KorvaneCadDoc::GetDrawingBounds(geBox2& box) const
{
    // Starts from a fresh box, so the caller's old contents do not count. The walk skips no layer,
    // whether hidden, locked or holding previews. GetNext returns the current entry and moves the
    // position on, which ends the loop when it becomes null.
    box = geBox2();
    for (POSITION pos = m_layers.GetHeadPosition(); pos;) {
        vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
        for (POSITION o = layer->GetObjects().GetHeadPosition(); o;)
            box.Merge(vcCadObjectList::GetNext(o)->GetBoundingBox());
    }
}

void KorvaneCadDoc::ZoomToJob(double margin)
{
    vcCadView* view = GetCadView();
    if (!view || !IsMaterialBlockDefined())
        return;
    geBox2 box;
    GetJobBounds(box);
    // Takes the origin into the zoom as well: a job from (100, 50) to (300, 250) is shown from (0,
    // 0) to (300, 250).
    box.Merge(0.0, 0.0);
    m_frame->ZoomToBox(view, box, margin);
}

void KorvaneCadDoc::TransformAllObjects(const geMatrix3& m)
{
    // Holds back the composite's rebuild until all objects have moved. The method itself records
    // no undo state, sets no modified flag and redraws nothing; that is left to the caller.
    KorvaneModelUpdateLock rebuild(m_models.get(), true, true);
    for (POSITION pos = m_layers.GetHeadPosition(); pos;) {
        vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
        for (POSITION o = layer->GetObjects().GetHeadPosition(); o;)
            vcCadObjectList::GetNext(o)->Transform(m);
    }
}

geBox2 KorvaneCadDoc::GetJobBounds()
{
    geBox2 box;
    GetJobBounds(box);
    return box;
}

vcMachineLook KorvaneCadDoc::GetMachineLook()
{
    vcMachineLook look;
    if (const mcMachineProperties* machine = m_frame->GetMachineProperties()) {
        look.tableBox = machine->GetTableBox();
        look.tableColour = COLORREF(machine->m_colour);
        look.showTable = machine->m_tableShown;
    }
    return look;
}

bool KorvaneCadDoc::InMM() const
{
    return mcGetMaterialBlock().IsInMM();
}

void KorvaneCadDoc::ShowMessage(int, const QString& text)
{
    utMessageBox(text, MB_USERICON);
}

bool KorvaneCadDoc::IsWorking() const
{
    return m_frame->IsWorking();
}

bool KorvaneCadDoc::CanEditDocument() const
{
    return !m_frame->IsJobSetupFormOpen();
}

void KorvaneCadDoc::PostCommand(int command)
{
    m_frame->PostCommand(unsigned(command));
}

bool KorvaneCadDoc::IsCommandGreyed(int command)
{
    // The sign is tested before the cast, since -1 would turn into a huge unsigned command number.
    return command > 0 && KorvaneIsUnbuiltCommand(unsigned(command));
}

bool KorvaneCadDoc::SelectionHasText(bool only, bool* multiLine)
{
    bool text = false;
    bool other = false;
    bool lines = false;
    for (POSITION pos = m_selection.GetHeadPosition(); pos;) {
        vcCadObject* obj = vcCadObjectList::GetNext(pos);
        if (const txtBlock* block = fwDynamicCast<txtBlock>(obj)) {
            text = true;
            lines = lines || block->GetLineCount() > 1;
        } else {
            other = true;
        }
    }
    if (multiLine)
        *multiLine = lines;
    // For a two-line text and a circle the answer is true without only and false with it;
    // multiLine is true both times. An empty selection gives false.
    return text && !(only && other);
}


bool KorvaneCadDoc::EditToolpathOfPreview(vcCadToolpathPreview* preview)
{
    mcToolpathManager& manager = mcGetToolpathManager();
    // A null preview takes the same way out as an identifier without a toolpath: index -1 and the
    // answer false.
    const int index = preview ? manager.FindToolpathIndex(preview->GetToolpathId()) : -1;
    if (index < 0)
        return false;
    m_frame->ViewToolpathTab();
    manager.EditToolpath(index);
    return true;
}

bool KorvaneCadDoc::IsMaterialBlockDefined() const
{
    return !mcGetMaterialBlock().IsUnset();
}

bool KorvaneCadDoc::IsWrappedModel(bool rotaryMachineSelected)
{
    if (rotaryMachineSelected)
        return true;
    // A job without the parameter is flat, as is one with 0, the value ClearWrappedModel leaves,
    // or with any number other than 1 and 2.
    if (!ParameterExists(QStringLiteral("WrapAxis"), UTP_INT))
        return false;
    const int axis = GetInt(QStringLiteral("WrapAxis"), 0, false);
    return axis == 1 || axis == 2;
}

void KorvaneCadDoc::ClearWrappedModel()
{
    // The test keeps a job that was never wrapped from gaining a "WrapAxis" parameter.
    if (ParameterExists(QStringLiteral("WrapAxis"), UTP_INT))
        SetInt(QStringLiteral("WrapAxis"), 0);
}

void KorvaneCadDoc::GetFadeRange(int* min, int* max) const
{
    if (min)
        *min = kFadeMin;
    if (max)
        *max = kFadeMax;
}

void KorvaneCadDoc::ResetDrawingTab()
{
    if (m_frame->DrawingToolboxShowsForm())
        m_frame->ResetDrawingTab();
}

void KorvaneCadDoc::SetNoteDialogRect(int left, int top, int right, int bottom)
{
    // The order is what GetNoteDialogRect's index refers to: 0 left, 1 top, 2 right, 3 bottom.
    m_noteRect[0] = left;
    m_noteRect[1] = top;
    m_noteRect[2] = right;
    m_noteRect[3] = bottom;
}
