#pragma once
// The job's model manager: its component tree together with the height models built from it and from the
// simulation. The composite model is the relief the components are combined into and the 3D view shows; the
// working model is a height model the model commands edit directly, added into the composite, with a copy kept for
// undo; the simulation model is the relief the toolpath simulation cuts, with a copy. The manager also carries the
// texture and colour of the composite's material and the lock that suspends composite rebuilds
// (KorvaneModelUpdateLock). The document owns one; the job file stores it in the stream "ObjectData".
//
// User-interface thread only.

#include "strategies/SimulationModel.h"
#include "util/utColour.h"
#include "view3d/cmMeshModel.h"
#include "view3d/cmModelTree.h"

#include <QString>

#include <memory>
#include <vector>

class KorvaneCadDoc;
class cmMeshModel;
class geBox3;
class rlfDrawableRelief;
class vcCadBitmap;
class vcCadModelPreview;
class y3dTextureImage;

// The component panel the manager refreshes after a tree change (the program's docking pane).
class KorvaneComponentPanel
{
public:
    virtual ~KorvaneComponentPanel();
    virtual bool IsPanelVisible() const = 0;
    virtual void RefreshPanel() = 0;
    // Shows or hides the panel's window.
    virtual void ShowPanel(bool show) = 0;
};

class KorvaneModelManager : public cmModelTree
{
    FW_DECLARE_SERIAL(KorvaneModelManager)
public:
    static constexpr int kArchiveVersion = 5;
    static constexpr float kShadingFactor = 0.4f;
    static constexpr COLORREF kDefaultMaterialColour = RGB(200, 200, 20);
    static constexpr int kMaterialTextureSize = 256;

    KorvaneModelManager();
    ~KorvaneModelManager() override;

    void Serialize(fwArchive& ar) override;
    bool AddNode(cmObjectNode* node, bool atTail, const UUID* parentId) override;
    bool InsertNode(cmObjectNode* node, const UUID& after) override;
    cmObjectNode* DetachNode(const UUID& id) override;
    int DeleteInstancesOf(const UUID& id) override;

    // The document whose job the models cover (null: none open; every operation that needs one fails).
    void SetDocument(KorvaneCadDoc* doc) { m_doc = doc; }
    KorvaneCadDoc* GetDocument() const { return m_doc; }

    // --- the composite model ---
    bool CreateCompositeModel(bool show3dView);
    // Rebuilds the composite from the working model and the tree; while suspended the rebuild is only noted.
    bool UpdateCompositeModel(bool show3dView, bool showProgress);
    void ClearCompositeModel();
    void ApplyCompositeTexture();
    rlfDrawableRelief* GetCompositeModel() const { return m_composite.get(); }

    // --- the working model ---
    bool CreateWorkingModel(int requestedCells, bool rebuildComposite, bool show3dView);
    // The working model, made first when a document is open and there is none.
    cmMeshModel* GetWorkingModel();
    rlfDrawableRelief* PeekWorkingModel() const { return m_working.get(); }
    // A working model of the heights' grid, placement and heights, with its undo copy (for a manager outside a
    // job, as the developer tools run one); false for a model without tiles.
    bool SetWorkingModel(const cmMeshModel& heights);
    // Combines the selected components into the working model.
    bool RebuildWorkingModel();
    void ClearWorkingModel();
    bool BackupWorkingModel();
    bool RecordWorkingModelChange(int undoTextId);
    bool CreatePreviewBitmap();
    static bool UpdatePreviewBitmap(vcCadBitmap* bitmap, const cmMeshModel* model, COLORREF colour);
    vcCadBitmap* GetPreviewBitmap() const { return m_previewBitmap.get(); }
    void SetShadingFlag(bool on);

    // --- the simulation model ---
    bool CreateSimulation(int cellsX, int cellsY, double sizeX, double sizeY, double originX, double originY,
                          double baseZ);
    void DeleteSimulation();
    bool CopySimulationModel();
    bool HasSimulation() const { return m_simulation.model != nullptr; }
    rlfDrawableRelief* GetSimulationModel() const { return m_simulation.model.get(); }
    cmMeshModel* GetSimulationCopy() const { return m_simulation.copy.get(); }
    // The simulation models as the toolpath simulation keeps them.
    SimulationModelStore& GetSimulationStore() { return m_simulation; }

    // --- components ---
    // A component of the model's set cells (at least 2 x 2): a model record, an instance at the root, its preview in
    // the active layer and the undo state "Criar Componente". Null when it cannot be made.
    cmObjectNode* AddComponent(cmMeshModel* model, int combineMode, bool atTail, const QString& name, int undoValue);
    // The root-level components among `ids` (in the tree's order) in a new group, placed at the end (no `after`),
    // at the head (nil) or after that component.
    cmGroupNode* GroupComponents(const std::vector<UUID>& ids, const UUID* after);
    cmGroupNode* GroupSelectedComponents();
    bool UngroupComponent(const UUID& id);
    bool UngroupComponentWithPreview(const UUID& previewId);
    bool UngroupSelectedComponents();
    bool CanGroupSelection() const;
    bool CanUngroupSelection() const;
    // The drawing's preview of the component, or null.
    vcCadModelPreview* FindPreviewOf(const UUID& node) const;

    // --- the panel and the lock ---
    void SetComponentPanel(KorvaneComponentPanel* panel) { m_panel = panel; }
    KorvaneComponentPanel* GetComponentPanel() const { return m_panel; }
    bool IsComponentPanelVisible() const { return m_panel && m_panel->IsPanelVisible(); }
    // Shows or hides the attached panel (nothing without one).
    void ShowComponentPanel(bool show);
    void RefreshComponentPanel();
    bool IsSuspended() const { return m_suspended; }
    void SetSuspended(bool on) { m_suspended = on; }
    bool IsRebuildPending() const { return m_rebuildPending; }
    bool IsBusy() const { return m_busy; }

    double GetCompositeBaseZ() const { return m_compositeBaseZ; }
    void SetCompositeBaseZ(double z) { m_compositeBaseZ = z; }
    const QString& GetMaterialTextureName() const { return m_materialTextureName; }
    void SetMaterialTextureName(const QString& name) { m_materialTextureName = name; }
    COLORREF GetMaterialColour() const { return m_materialColour; }
    void SetMaterialColour(COLORREF c) { m_materialColour = c; }
    y3dTextureImage* GetColourTexture() const { return m_colourTexture.get(); }

    // The process-wide switch of the working model's preview bitmap (command 33219; on at start).
    static bool IsWorkingPreviewShown();
    static void SetWorkingPreviewShown(bool on);

private:
    // The grid of a new model over the job: false without one.
    bool ModelGrid(geBox3& box, int& cellsX, int& cellsY, int requestedCells) const;
    void RemoveDrawable(rlfDrawableRelief* relief);
    // A new component preview for the node in the active layer; its id, nil when none could be made.
    UUID AddPreviewFor(cmObjectNode* node);

    KorvaneCadDoc* m_doc = nullptr;
    std::unique_ptr<rlfDrawableRelief> m_composite;
    std::unique_ptr<rlfDrawableRelief> m_working;
    std::unique_ptr<cmMeshModel> m_workingCopy;
    SimulationModelStore m_simulation; // the simulation model and its copy
    bool m_shading = true;
    std::unique_ptr<y3dTextureImage> m_materialTexture;
    std::unique_ptr<y3dTextureImage> m_colourTexture;
    double m_compositeBaseZ = 0.0;
    KorvaneComponentPanel* m_panel = nullptr; // not owned
    bool m_suspended = false;
    bool m_rebuildPending = false;
    bool m_busy = false;
    std::unique_ptr<vcCadBitmap> m_previewBitmap;
    QString m_materialTextureName;
    COLORREF m_materialColour = kDefaultMaterialColour;

    friend class KorvaneModelUpdateLock;
};
