/*
 * Lets the toolpath calculators work on the open job. KorvaneCalculatorDocument passes its calls
 * on to the job, to the job's layer manager or selection, or to the free simulation functions.
 * KorvaneStrategyHost keeps one such wrapper for the current job and reaches the composite model
 * and the simulation store through the job's model manager. Until SetCadDoc has been given a job,
 * GetDocument returns null. Neither class owns the job, so the host must be given null or another
 * job before the current one is destroyed.
 */
#include "app/KorvaneStrategyHost.h"

#include "app/KorvaneAppDefaults.h"
#include "app/KorvaneCadDoc.h"
#include "app/KorvaneModelManager.h"
#include "drawing/txtBlock.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadToolpathPreview.h"
#include "drawing/vcSelectionList.h"
#include "drawing/veEntityGroup.h"
#include "geometry/vdContourGroup.h"
#include "strategies/SimulationModel.h"
#include "util/utUnits.h"
#include "view3d/rlfDrawableRelief.h"

std::unique_ptr<veEntityGroup> KorvaneCalculatorDocument::GetSelectionGroup()
{
    return std::make_unique<veEntityGroup>(m_doc, true);
}

std::unique_ptr<vdContourGroup> KorvaneCalculatorDocument::GetEntityGroupContours(veEntityGroup* group,
                                                                                  bool* allHaveFlag20, bool reportEmpty)
{
    // The job hands back a raw pointer that is owned from here on, so the caller's unique_ptr
    // frees the contours.
    return std::unique_ptr<vdContourGroup>(m_doc->GetEntityGroupContours(group, allHaveFlag20, reportEmpty));
}

bool KorvaneCalculatorDocument::SelectEntityGroup(veEntityGroup* group)
{
    return m_doc->SelectEntityGroup(group);
}

void KorvaneCalculatorDocument::SetToolpathPreview(std::unique_ptr<vdContourGroup> paths, const UUID* toolpathId,
                                                   int previewKind, double width, bool widthInMM, bool startMarker)
{
    // release() ends the ownership on this side, so nothing here frees the contours after the
    // call.
    m_doc->SetToolpathPreview(paths.release(), toolpathId, previewKind, width, widthInMM, startMarker);
}

bool KorvaneCalculatorDocument::RemoveToolpathPreview(const UUID& toolpathId, bool redraw)
{
    return m_doc->RemoveToolpathPreview(toolpathId, redraw);
}

// The job's simulation height model is the simulation's (strategies), made over the job's material block.
bool KorvaneCalculatorDocument::HasSimulation()
{
    // The leading :: picks the free function; without it the name would find this member, which
    // would call itself without end.
    return ::HasSimulation();
}

void KorvaneCalculatorDocument::SimulateToolpath()
{
    CreateSimulationModel();
}

void KorvaneCalculatorDocument::RedrawView(bool erase)
{
    m_doc->RedrawView(erase);
}

vcCadLayer* KorvaneCalculatorDocument::GetToolpathPreviewLayer()
{
    return m_doc->GetLayerManager()->GetToolpathPreviewLayer(false);
}

void KorvaneCalculatorDocument::Redraw3dScene()
{
    m_doc->Redraw3dScene();
}

void KorvaneCalculatorDocument::DeleteSimulation()
{
    DeleteSimulationModel();
}

void KorvaneCalculatorDocument::SetModifiedFlag(bool modified)
{
    m_doc->SetModifiedFlag(modified);
}

void KorvaneCalculatorDocument::SetIntParameter(const char* name, int value)
{
    // The name is read as Latin-1, one character per byte, so UTF-8 text beyond ASCII would give a
    // different key.
    m_doc->SetInt(QString::fromLatin1(name), value);
}

void KorvaneCalculatorDocument::SetPaneLayoutFlag(bool on)
{
    m_doc->SetPaneLayoutFlag(on);
}

void KorvaneCalculatorDocument::ClearSelection()
{
    m_doc->ClearSelection();
}

geBox2 KorvaneCalculatorDocument::GetDrawingBounds()
{
    geBox2 box;
    m_doc->GetDrawingBounds(box);
    return box;
}

void KorvaneCalculatorDocument::TransformAllObjects(const geMatrix3& m)
{
    m_doc->TransformAllObjects(m);
}

void KorvaneCalculatorDocument::ZoomToJob(double margin)
{
    m_doc->ZoomToJob(margin);
}

bool KorvaneCalculatorDocument::AddTabsToSelection(double spacing, int minCount, int maxCount, bool tabAtStart)
{
    return m_doc->AddTabsToSelection(spacing, minCount, maxCount, tabAtStart);
}

bool KorvaneCalculatorDocument::SelectionHasTabs()
{
    return m_doc->SelectionHasTabs();
}

bool KorvaneCalculatorDocument::ApplyContourTabs(vdContourGroup* paths, double offset, double length, double thickness,
                                                 bool tabs3d)
{
    return m_doc->ApplyContourTabs(paths, offset, length, thickness, tabs3d);
}

bool KorvaneCalculatorDocument::SetCurrentTool(const QString& name)
{
    return m_doc->SetCurrentTool(name);
}

void KorvaneCalculatorDocument::ActivateSelectTool()
{
    m_doc->ActivateSelectTool(0, false);
}

void KorvaneCalculatorDocument::ClearWrappedModel()
{
    m_doc->ClearWrappedModel();
}

bool KorvaneCalculatorDocument::IsMaterialBlockShown()
{
    return m_doc->IsMaterialBlockShown();
}

void KorvaneCalculatorDocument::ShowMaterialBlock(bool show, bool redraw)
{
    m_doc->ShowMaterialBlock(show, redraw);
}

bool KorvaneCalculatorDocument::Is3dOriginShown()
{
    return m_doc->Is3dOriginShown();
}

void KorvaneCalculatorDocument::Show3dOrigin(bool show, bool redraw)
{
    m_doc->Show3dOrigin(show, redraw);
}

bool KorvaneCalculatorDocument::GetWrapParameters(double* diameter, bool* zOnSurface, bool* alongX, bool* userCanChange)
{
    // Whether a rotary machine is selected is asked of the strategy host and passed in, as the
    // caller's parameters do not carry it.
    return m_doc->GetWrapParameters(diameter, zOnSurface, alongX, userCanChange,
                                    GetStrategyHost().IsRotaryMachineSelected());
}

// The result and groups answer different questions. False means that the selection is empty or
// fails the text test, and groups keeps its old value. True can still come with null groups, when
// a block's contours failed or none came out, so callers must test both.
bool KorvaneCalculatorDocument::GetSelectedTextGroups(std::unique_ptr<vdContourGroupList>& groups)
{
    vcSelectionList* selection = m_doc->GetSelection();
    if (selection->IsEmpty() || !selection->ContainsKindOf(txtBlock::ThisClass(), true))
        return false;
    auto list = std::make_unique<vdContourGroupList>(true);
    bool made = true;
    // GetNext moves pos on as it returns the object, so it has to run in each pass, even for
    // objects the cast rejects. The first failed block ends the loop, and the partial list is
    // dropped below.
    for (POSITION pos = selection->GetHeadPosition(); pos && made;) {
        if (const txtBlock* block = fwDynamicCast<txtBlock>(vcCadObjectList::GetNext(pos)))
            made = block->AddCharacterContours(list.get());
    }
    if (made && !list->IsEmpty())
        groups = std::move(list);
    else
        groups.reset();
    return true;
}

utParameterList* KorvaneCalculatorDocument::GetDocumentParameters()
{
    return &m_doc->GetParameterList();
}

QString KorvaneCalculatorDocument::GetPathName()
{
    return m_doc->GetPathName();
}

bool KorvaneCalculatorDocument::SetToolpathPreviewStyle(const UUID& toolpathId, int style, bool startMarkers)
{
    vcCadToolpathPreview* preview = m_doc->FindToolpathPreview(toolpathId);
    if (!preview)
        return false;
    preview->SetStyle(style);
    preview->SetStartMarkers(startMarkers);
    // The box is recalculated after both settings are in place and before the redraw, so that the
    // redraw does not work with the box of the old style.
    preview->CalculateBoundingBox();
    m_doc->RedrawView(true);
    return true;
}

KorvaneStrategyHost::KorvaneStrategyHost() = default;
KorvaneStrategyHost::~KorvaneStrategyHost() = default;

// Giving the same job again keeps the present wrapper, so pointers from GetDocument stay valid;
// another job or null destroys it and they dangle. No wrapper is made here over a null job, which
// its methods rely on when they use m_doc unchecked.
void KorvaneStrategyHost::SetCadDoc(KorvaneCadDoc* doc)
{
    if (!doc)
        m_document.reset();
    else if (!m_document || m_document->GetCadDoc() != doc)
        m_document = std::make_unique<KorvaneCalculatorDocument>(doc);
}

KorvaneCadDoc* KorvaneStrategyHost::GetCadDoc() const
{
    return m_document ? m_document->GetCadDoc() : nullptr;
}

CalculatorDocument* KorvaneStrategyHost::GetDocument()
{
    return m_document.get();
}

// A missing job, manager or composite falls through as null. A composite without tiles, or an
// empty one, also counts as none, so a non-null result has something to work on.
cmMeshModel* KorvaneStrategyHost::GetCompositeModel()
{
    KorvaneCadDoc* doc = GetCadDoc();
    KorvaneModelManager* manager = doc ? doc->GetModelManager() : nullptr;
    cmMeshModel* composite = manager ? manager->GetCompositeModel() : nullptr;
    return composite && composite->HasTiles() && !composite->IsEmpty() ? composite : nullptr;
}

// Succeeds whenever a model manager exists, even if GetCompositeModel returns null because the
// composite is empty. On failure baseZ keeps its value; a null baseZ is allowed and only asks
// whether there is a manager.
bool KorvaneStrategyHost::GetCompositeBaseZ(double* baseZ)
{
    KorvaneCadDoc* doc = GetCadDoc();
    KorvaneModelManager* manager = doc ? doc->GetModelManager() : nullptr;
    if (!manager)
        return false;
    if (baseZ)
        *baseZ = manager->GetCompositeBaseZ();
    return true;
}

SimulationModelStore* KorvaneStrategyHost::GetSimulationStore()
{
    KorvaneCadDoc* doc = GetCadDoc();
    KorvaneModelManager* manager = doc ? doc->GetModelManager() : nullptr;
    return manager ? &manager->GetSimulationStore() : nullptr;
}

bool KorvaneStrategyHost::GetCreate2dToolpathPreviews()
{
    // As in HasSimulation, the :: keeps the call from recursing.
    return ::GetCreate2dToolpathPreviews();
}

bool KorvaneStrategyHost::GetSwapTo3dWhenCalcToolpath()
{
    return ::GetSwapTo3dWhenCalcToolpath();
}
