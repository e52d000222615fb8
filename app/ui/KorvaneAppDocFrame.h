#pragma once
// The running program's side of the job document: the frame the document calls (the application object and the
// main window), the document as its 2D view sees it, and the tools of the document that switch the view's tools.
//
// KorvaneAppDocFrame hands every call of the document to KorvaneApp or MainFrame. KorvaneViewDocument is the view's
// document over the job document: the layers, the selection, the undo history and the job area are the job's;
// the guides, the snap grid and the interactive tools of the view are its own, made with it. The document's tool
// list holds links (KorvaneInstallViewToolLinks) whose activation makes the view's tool of the same name current.

#include "app/KorvaneDocFrame.h"
#include "drawing/vcSelectionMonitor.h"
#include "view2d/vcCadTool.h"
#include "view2d/vcGuideLine.h"
#include "view2d/vcSnap.h"
#include "view2d/vcViewDocument.h"

class KorvaneApp;
class KorvaneCadDoc;
class MainFrame;

class KorvaneAppDocFrame : public KorvaneDocFrame
{
public:
    explicit KorvaneAppDocFrame(KorvaneApp* app) : m_app(app) {}

    void PostCommand(unsigned commandId) override;
    bool IsWorking() const override;
    void UpdateStatusBar() override;
    bool CloseDocument(bool close) override;
    void SetStartupMode(bool on) override;
    void ShowDrawingTab(bool show) override;
    bool DrawingToolboxShowsForm() const override;
    void ResetDrawingTab() override;
    void EmptyDrawingToolbox() override;
    void SetFrameStartupMode(bool on) override;
    void InvalidateView(vcCadView* view, bool erase) override;
    void ZoomToBox(vcCadView* view, const geBox2& box, double margin) override;

private:
    MainFrame* Frame() const;
    KorvaneApp* m_app;
};

class KorvaneViewDocument : public vcViewDocument, private vcSelectionMonitor
{
public:
    // The tools of the view are made for it; it is the snap manager's document while it lives; the selection's
    // changes refresh the status bar.
    explicit KorvaneViewDocument(KorvaneCadDoc* doc);
    ~KorvaneViewDocument() override;

    KorvaneCadDoc* GetCadDoc() const { return m_doc; }

    vcCadLayerManager* GetLayerManager() override;
    vcSelectionList* GetSelection() override;
    void RedrawViews(bool erase) override;
    void SetModified() override;
    vcGuideLineManager* GetGuideManager() override { return &m_guides; }
    vcSnapGrid* GetSnapGrid() override { return &m_grid; }
    vcCadToolManager* GetToolManager() override { return &m_tools; }
    geBox2 GetJobBounds() override;
    // The table of the application's machine.
    vcMachineLook GetMachineLook() override;
    bool InMM() const override;
    bool AddUndoState(umUndoRedoState* state) override;
    int FilterSelection(int kind) override;
    void ShowMessage(int id, const QString& text) override;
    bool IsWorking() const override;
    void PostCommand(int command) override;
    // The view's tool switches take the document's tool list with them.
    void ActivateSelectTool(int mode, bool sticky) override;
    void ActivateNodeEditTool() override;
    // The view's paint of the job, with the job's sheet labels when it has more than one sheet.
    void Draw(vcCadViewFrame* view) override;
    // Tells the view's current tool of an undo (true) or a redo (false).
    void ToolUndoRedo(bool undo);

private:
    void SelectionChanged() override;
    void SelectionCleared() override;
    void FollowViewTool();

    KorvaneCadDoc* m_doc;
    vcGuideLineManager m_guides;
    vcSnapGrid m_grid;
    vcCadToolManager m_tools;
};

// Makes new documents' tools links to the view's tools of their names (the process-wide tool factory).
void KorvaneInstallViewToolLinks();
