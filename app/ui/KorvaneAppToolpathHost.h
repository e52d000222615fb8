#pragma once
// The toolpath manager's host in the running program: the open job (modified flag, selection of a toolpath's
// source vectors, 2D previews, redraws), the toolpath tab, the 3D view's drawable list, the forms that edit a
// toolpath and the recalculations, both found by the toolpath's "EditingDialog" name among the strategy forms'
// registrations. KorvaneApp installs it with its main frame.

#include "machining/mcToolpathHost.h"

class KorvaneApp;

class KorvaneAppToolpathHost : public mcToolpathHost
{
public:
    explicit KorvaneAppToolpathHost(KorvaneApp& app) : m_app(app) {}

    bool HasDocument() const override;
    void SetDocumentModified() override;
    bool IsWorking() const override;
    bool IsShiftAndControlDown() const override;

    void ValidateToolpathPosData() override;
    void GetToolpathPosData(mcToolpathPosData* setup) override;
    int EstimateToolpathTime(mcToolpath* toolpath) override;

    void SelectEntityGroup(const fwObject* group) override;
    void ActivateSelectTool() override;
    void ResetDrawingTab() override;
    void Redraw2DView() override;
    bool HasToolpathPreview(const UUID& toolpathId) const override;
    std::unique_ptr<mcToolpathOutlineCopy> CopyToolpathOutline(mcToolpath* toolpath) override;
    int GetEntityGroupCount(const fwObject* group) const override;
    bool EntityGroupContains(const fwObject* group, const UUID& id) const override;

    void RedrawToolpathTab() override;
    void RemoveToolpathDialog() override;

    bool AddDrawable(y3dDrawable* drawable, bool redraw) override;
    void Redraw3DView() override;

    // The registered edit form of the name, loaded from the toolpath, shown in the toolpath tab with the
    // manager's ids (the form's own where they are -1); below the toolpath list unless the form is full-panel.
    bool OpenToolpathForm(const QString& formClass, mcToolpath* toolpath, const mcToolpathFormIds& ids) override;
    bool RecalculateWithForm(const QString& formClass, mcToolpath* toolpath, const mcToolpathPosData& setup,
                             utProgressBar* progress) override;
    std::unique_ptr<utProgressBar> OpenProgress(const QString& caption) override;

    mcToolpathOutput* CreateSimulationOutput(mcToolpath* toolpath, cmMeshModel* model, y3dGraphicsView* view,
                                             bool flag) override;

private:
    KorvaneApp& m_app;
};
