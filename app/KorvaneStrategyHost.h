#pragma once
// The program's host of the toolpath forms and calculators: the open job seen through the calculators' view of a
// document, and the application defaults they read. The window half (views, forms, posted commands) is the
// main window's subclass; without windows (kfxtool, tests) this class answers as a program without them.

#include "strategies/CalculatorFlow.h"
#include "strategies/StrategyHost.h"

class KorvaneCadDoc;

// A job as the calculators see it.
class KorvaneCalculatorDocument : public CalculatorDocument
{
public:
    explicit KorvaneCalculatorDocument(KorvaneCadDoc* doc) : m_doc(doc) {}
    KorvaneCadDoc* GetCadDoc() const { return m_doc; }

    std::unique_ptr<veEntityGroup> GetSelectionGroup() override;
    std::unique_ptr<vdContourGroup> GetEntityGroupContours(veEntityGroup* group, bool* allHaveFlag20,
                                                           bool reportEmpty) override;
    bool SelectEntityGroup(veEntityGroup* group) override;
    void SetToolpathPreview(std::unique_ptr<vdContourGroup> paths, const UUID* toolpathId, int previewKind,
                            double width, bool widthInMM, bool startMarker) override;
    bool RemoveToolpathPreview(const UUID& toolpathId, bool redraw) override;
    bool HasSimulation() override;
    void SimulateToolpath() override;
    void RedrawView(bool erase) override;
    vcCadLayer* GetToolpathPreviewLayer() override;
    void Redraw3dScene() override;
    void DeleteSimulation() override;
    void SetModifiedFlag(bool modified) override;
    void SetIntParameter(const char* name, int value) override;
    void SetPaneLayoutFlag(bool on) override;
    void ClearSelection() override;
    geBox2 GetDrawingBounds() override;
    void TransformAllObjects(const geMatrix3& m) override;
    void ZoomToJob(double margin) override;
    bool AddTabsToSelection(double spacing, int minCount, int maxCount, bool tabAtStart) override;
    bool SelectionHasTabs() override;
    bool ApplyContourTabs(vdContourGroup* paths, double offset, double length, double thickness, bool tabs3d) override;
    bool SetCurrentTool(const QString& name) override;
    void ActivateSelectTool() override;
    // The job's "Wrap..." parameters (a job without a wrapped material drawable).
    bool GetWrapParameters(double* diameter, bool* zOnSurface, bool* alongX, bool* userCanChange) override;
    void ClearWrappedModel() override;
    bool IsMaterialBlockShown() override;
    void ShowMaterialBlock(bool show, bool redraw) override;
    bool Is3dOriginShown() override;
    void Show3dOrigin(bool show, bool redraw) override;
    utParameterList* GetDocumentParameters() override;
    QString GetPathName() override;
    bool SetToolpathPreviewStyle(const UUID& toolpathId, int style, bool startMarkers) override;
    bool GetSelectedTextGroups(std::unique_ptr<vdContourGroupList>& groups) override;

private:
    KorvaneCadDoc* m_doc;
};

class KorvaneStrategyHost : public StrategyHost
{
public:
    KorvaneStrategyHost();
    ~KorvaneStrategyHost() override;

    // The open job (null: none). The host does not own it.
    void SetCadDoc(KorvaneCadDoc* doc);
    KorvaneCadDoc* GetCadDoc() const;

    CalculatorDocument* GetDocument() override;
    cmMeshModel* GetCompositeModel() override;
    bool GetCompositeBaseZ(double* baseZ) override;
    SimulationModelStore* GetSimulationStore() override;
    bool GetCreate2dToolpathPreviews() override;
    bool GetSwapTo3dWhenCalcToolpath() override;

private:
    std::unique_ptr<KorvaneCalculatorDocument> m_document;
};
