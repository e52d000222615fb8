#include "app/ui/KorvaneAppDocFrame.h"

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocTool.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/KorvaneAppToolbox.h"
#include "app/ui/MainFrame.h"
#include "machining/mcMachineProperties.h"
#include "machining/mcMaterialBlock.h"
#include "drawing/vcCadLayerManager.h"
#include "resources/kfxStringTable.h"
#include "util/utMessageBox.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcSelectTool.h"

namespace {

constexpr unsigned kSheetLabelString = 681;        // "Folha %d"
constexpr unsigned kDefaultSheetLabelString = 682; // "Folha por Defeito"

// The one open job's view document (the program keeps at most one job).
KorvaneViewDocument* g_viewDocument = nullptr;

// A tool of the document's list that stands for the view's tool of its name: making it current makes that tool
// current in the view; undo, redo and the select tool's transform mode reach the view's tool too. Its feedback
// is the view's tool's own, drawn by the view's paint.
class KorvaneViewToolLink : public KorvaneDocTool
{
public:
    using KorvaneDocTool::KorvaneDocTool;

    void Activate(vcCadView* view) override
    {
        KorvaneDocTool::Activate(view);
        if (g_viewDocument && !g_viewDocument->IsCurrentTool(GetName()))
            g_viewDocument->GetToolManager()->SetCurrentTool(GetName(), g_viewDocument->GetView());
    }
    void OnUndoRedo(bool undo) override
    {
        if (g_viewDocument)
            g_viewDocument->ToolUndoRedo(undo);
    }
    void SetTransformMode(bool mode, int value) override
    {
        KorvaneDocTool::SetTransformMode(mode, value);
        if (!g_viewDocument)
            return;
        if (auto* select = dynamic_cast<vcSelectTool*>(g_viewDocument->GetToolManager()->FindTool(GetName())))
            if (select->IsTransformMode() != mode)
                select->SetTransformMode(mode, select->IsSticky());
    }
};

} // namespace

// --- the frame of the job document -------------------------------------------------------------------------------

MainFrame* KorvaneAppDocFrame::Frame() const
{
    return m_app ? m_app->GetMainFrame() : nullptr;
}

void KorvaneAppDocFrame::PostCommand(unsigned commandId)
{
    if (MainFrame* frame = Frame())
        frame->PostCommand(commandId);
}

bool KorvaneAppDocFrame::IsWorking() const
{
    return ::IsWorking() || KorvaneDocFrame::IsWorking();
}

void KorvaneAppDocFrame::UpdateStatusBar()
{
    if (m_app)
        m_app->UpdateStatusBar();
}

bool KorvaneAppDocFrame::CloseDocument(bool close)
{
    return !m_app || m_app->CloseDocument(close);
}

void KorvaneAppDocFrame::SetStartupMode(bool on)
{
    if (m_app)
        m_app->SetStartupMode(on);
}

void KorvaneAppDocFrame::ShowDrawingTab(bool show)
{
    if (m_app)
        m_app->ShowDrawingTab(show);
}

bool KorvaneAppDocFrame::DrawingToolboxShowsForm() const
{
    const MainFrame* frame = Frame();
    return frame && frame->GetDrawingToolbox().HasDialog();
}

void KorvaneAppDocFrame::ResetDrawingTab()
{
    if (MainFrame* frame = Frame()) {
        frame->GetDrawingToolbox().RemoveAll();
        frame->BuildDrawingTab();
    }
}

void KorvaneAppDocFrame::EmptyDrawingToolbox()
{
    if (MainFrame* frame = Frame())
        frame->GetDrawingToolbox().RemoveAll();
}

void KorvaneAppDocFrame::SetFrameStartupMode(bool on)
{
    // Through the application, which keeps the menus' undo texts hooked.
    if (m_app)
        m_app->SetFrameStartupMode(on);
}

void KorvaneAppDocFrame::InvalidateView(vcCadView* view, bool)
{
    // The frame is painted again whole, so there is no background to erase apart from it.
    if (auto* frame = dynamic_cast<vcCadViewFrame*>(view))
        frame->Invalidate();
}

void KorvaneAppDocFrame::ZoomToBox(vcCadView* view, const geBox2& box, double margin)
{
    if (auto* frame = dynamic_cast<vcCadViewFrame*>(view))
        frame->ZoomToBox(box, margin);
}

// --- the job document as the view sees it ------------------------------------------------------------------------

KorvaneViewDocument::KorvaneViewDocument(KorvaneCadDoc* doc) : m_doc(doc)
{
    m_tools.CreateStandardTools(this);
    vcSelectionMonitor::Attach(m_doc->GetSelection());
    g_viewDocument = this;
    // The open job's guides, grid and objects are what the view's tools snap to.
    vcSnapManager::Instance().SetDocument(this);
}

KorvaneViewDocument::~KorvaneViewDocument()
{
    if (g_viewDocument == this)
        g_viewDocument = nullptr;
    if (vcSnapManager::Instance().GetDocument() == this)
        vcSnapManager::Instance().SetDocument(nullptr);
    vcSelectionMonitor::Detach();
}

vcCadLayerManager* KorvaneViewDocument::GetLayerManager()
{
    return m_doc->GetLayerManager();
}

vcSelectionList* KorvaneViewDocument::GetSelection()
{
    return m_doc->GetSelection();
}

void KorvaneViewDocument::RedrawViews(bool erase)
{
    m_doc->RedrawViews(erase);
}

void KorvaneViewDocument::SetModified()
{
    m_doc->SetModified();
}

geBox2 KorvaneViewDocument::GetJobBounds()
{
    geBox2 box;
    m_doc->GetJobBounds(box);
    return box;
}

vcMachineLook KorvaneViewDocument::GetMachineLook()
{
    vcMachineLook look;
    const KorvaneApp* app = KorvaneApp::Get();
    if (const mcMachineProperties* machine = app ? app->GetMachineProperties() : nullptr) {
        look.tableBox = machine->GetTableBox();
        look.tableColour = COLORREF(machine->m_colour);
        look.showTable = machine->m_tableShown;
    }
    return look;
}

bool KorvaneViewDocument::InMM() const
{
    return mcGetMaterialBlock().IsInMM();
}

bool KorvaneViewDocument::AddUndoState(umUndoRedoState* state)
{
    return m_doc->AddUndoState(state);
}

int KorvaneViewDocument::FilterSelection(int kind)
{
    return m_doc->FilterSelection(kind);
}

void KorvaneViewDocument::ShowMessage(int, const QString& text)
{
    utMessageBox(text, MB_USERICON);
}

bool KorvaneViewDocument::IsWorking() const
{
    return m_doc->GetFrame()->IsWorking();
}

void KorvaneViewDocument::PostCommand(int command)
{
    m_doc->GetFrame()->PostCommand(unsigned(command));
}

void KorvaneViewDocument::ActivateSelectTool(int mode, bool sticky)
{
    vcViewDocument::ActivateSelectTool(mode, sticky);
    FollowViewTool();
}

void KorvaneViewDocument::ActivateNodeEditTool()
{
    vcViewDocument::ActivateNodeEditTool();
    FollowViewTool();
}

void KorvaneViewDocument::FollowViewTool()
{
    // The links see the view's tool current already and leave it alone.
    if (vcCadTool* tool = m_tools.GetCurrentTool())
        m_doc->SetCurrentTool(tool->GetName());
}

void KorvaneViewDocument::Draw(vcCadViewFrame* view)
{
    vcViewDocument::Draw(view);
    vcCadLayerManager* layers = m_doc->GetLayerManager();
    if (view && layers->GetSheetManager().GetSheetCount() > 1)
        layers->DrawSheets(view, kfxLoadString(kSheetLabelString), kfxLoadString(kDefaultSheetLabelString));
}

void KorvaneViewDocument::ToolUndoRedo(bool undo)
{
    if (vcCadTool* tool = m_tools.GetCurrentTool())
        tool->OnUndoRedo(undo);
}

void KorvaneViewDocument::SelectionChanged()
{
    m_doc->GetFrame()->UpdateStatusBar();
}

void KorvaneViewDocument::SelectionCleared()
{
    m_doc->GetFrame()->UpdateStatusBar();
}

void KorvaneInstallViewToolLinks()
{
    KorvaneSetDocToolFactory(
        [](const KorvaneDocToolSpec& spec) -> std::unique_ptr<KorvaneDocTool> {
            return std::make_unique<KorvaneViewToolLink>(spec);
        });
}
