#pragma once
// A job document of its own for the 2D view where the program's document is not there: developer tools,
// tests and the benchmark. It owns a layer manager, a selection, an undo manager, guides, a snap grid and the
// standard tools; its clipboard keeps copies of the selected objects; messages and posted commands are
// recorded.

#include "drawing/umUndoRedoManager.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcSelectionList.h"
#include "view2d/vcCadTool.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcGuideLine.h"
#include "view2d/vcSnap.h"
#include "view2d/vcViewDocument.h"

#include <memory>
#include <vector>

class vcStandInDocument : public vcViewDocument
{
public:
    vcStandInDocument();
    ~vcStandInDocument() override;

    vcCadLayerManager* GetLayerManager() override { return &m_layers; }
    vcSelectionList* GetSelection() override { return &m_selection; }
    vcGuideLineManager* GetGuideManager() override { return &m_guides; }
    vcSnapGrid* GetSnapGrid() override { return &m_grid; }
    vcCadToolManager* GetToolManager() override { return &m_tools; }
    geBox2 GetJobBounds() override { return m_job; }
    vcMachineLook GetMachineLook() override { return m_look; }
    bool InMM() const override { return m_inMM; }
    bool AddUndoState(umUndoRedoState* state) override;
    bool CopySelectedVectors() override;
    bool DoEditPaste(int mode) override;
    bool CopyObjectToClipboard(vcCadObject* object) override;
    bool GetLastUndoStateId(UUID* id) const override;
    void OnEditUndo() override { UndoStep(true); }
    void ShowMessage(int id, const QString& text) override;
    bool CanEditDocument() const override { return m_canEdit; }
    void LockModelUpdates(bool lock) override;
    void PostCommand(int command) override { m_posted.push_back(command); }
    void SetModified() override { m_modified = true; }
    bool GroupSelected() override
    {
        ++m_groups;
        return true;
    }
    bool UngroupSelected(bool all) override
    {
        m_ungroups.push_back(all);
        return true;
    }
    bool ConvertSelectedTextToCurves() override
    {
        ++m_textConversions;
        return true;
    }
    int GroupCalls() const { return m_groups; }
    int TextConversions() const { return m_textConversions; }
    const std::vector<bool>& UngroupCalls() const { return m_ungroups; }

    void SetJobBounds(const geBox2& box) { m_job = box; }
    void SetMachineLook(const vcMachineLook& look) { m_look = look; }
    void SetInMM(bool inMM) { m_inMM = inMM; }
    void SetCanEdit(bool on) { m_canEdit = on; }
    umUndoRedoManager& Undo() { return m_undo; }
    // Edit Undo and Redo as the job document runs them: the selection is taken apart first and the objects
    // that still exist are selected again, then the current tool hears of it. False with nothing to do.
    bool UndoStep(bool undo);
    const std::vector<int>& Messages() const { return m_messages; }
    const std::vector<int>& Posted() const { return m_posted; }
    int LockDepth() const { return m_lockDepth; }
    int ModelRebuilds() const { return m_rebuilds; }
    // Fails the next copies (for the failed-copy path).
    void SetCopyFails(bool on) { m_copyFails = on; }

private:
    vcCadLayerManager m_layers;
    vcSelectionList m_selection;
    umUndoRedoManager m_undo;
    vcGuideLineManager m_guides;
    vcSnapGrid m_grid;
    vcCadToolManager m_tools;
    geBox2 m_job;
    vcMachineLook m_look;
    bool m_inMM = true;
    bool m_canEdit = true;
    bool m_modified = false;
    bool m_copyFails = false;
    int m_lockDepth = 0;
    int m_rebuilds = 0;
    std::vector<std::unique_ptr<vcCadObject>> m_clipboard;
    std::vector<int> m_messages;
    std::vector<int> m_posted;
    int m_groups = 0;
    int m_textConversions = 0;
    std::vector<bool> m_ungroups;
};
