/*
 * Keeps a job's component tree together with the height-field models derived from it: a working
 * model, a composite and a simulation model. UpdateCompositeModel is the centre: it clears the
 * composite, adds the working model, then combines the tree's components over it and passes the
 * result to the 3D drawable list. The composite takes its grid from the working model when there
 * is one, so replacing the working model through CreateWorkingModel rebuilds the composite too.
 * Component commands change the tree first, then refresh the composite, the 2D previews in the
 * document's layers and the undo list. Without a document, models and components cannot be
 * created.
 */
#include "app/KorvaneModelManager.h"

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "drawing/umComponentCreate.h"
#include "drawing/umComponentGroupState.h"
#include "drawing/umComponentUnGroupState.h"
#include "drawing/umWorkingModelModify.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadBitmapImage.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcCadModelPreviewTree.h"
#include "drawing/vcSelectionList.h"
#include "engines/vdProgress.h"
#include "geometry/geBox3.h"
#include "machining/mcMaterialBlock.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "resources/kfxStringTable.h"
#include "strategies/SimulationModel.h"
#include "strategies/SimulationSettings.h"
#include "strategies/SimulationTexture.h"
#include "util/utMessageBox.h"
#include "view3d/cmInstanceNode.h"
#include "view3d/cmMeshModel.h"
#include "view3d/cmModelNode.h"
#include "view3d/rlfDrawableRelief.h"
#include "view3d/y3dDrawableList.h"
#include "view3d/y3dTextureImage.h"

#include <QImage>

#include <algorithm>
#include <cmath>

FW_IMPLEMENT_SERIAL(KorvaneModelManager, cmModelTree, 1)

namespace {

// Marks a cell that holds no height. It is compared exactly, so it must reach the cells unchanged
// by arithmetic; the offset and clipping steps below test for it first.
constexpr float kUnset = kComponentUnsetHeight;
constexpr unsigned kErrorStyle = 0x80;
constexpr int kGroupNameString = 558;       // "Grupo de Componentes"
constexpr int kCreateComponentString = 619; // "Criar Componente"
constexpr int kGroupString = 605;           // "Agrupar Componentes"
constexpr int kUngroupString = 606;         // "Desagrupar Componentes"
constexpr int kPreviewFirstIndex = 5;
constexpr int kPreviewLastIndex = 250;
constexpr COLORREF kPreviewColour = 0xFFFF;
constexpr COLORREF kPreviewBackground = 0xFF00;
constexpr int kPreviewBrightness = 120;
constexpr double kOffsetTolerance = 1e-8;
constexpr float kChangeTolerance = 0.00001f;

// Shared by all managers in the process, not a setting of one job.
bool s_workingPreviewShown = true;

// Keeps a flag set for the life of the scope.
struct FlagScope
{
    // The destructor writes false instead of the earlier value, so scopes on one flag must not
    // nest: an inner one would clear it while the outer still runs. Callers therefore test the
    // flag before they make the scope. Early returns and exceptions clear it as well.
    bool& flag;
    explicit FlagScope(bool& f) : flag(f) { flag = true; }
    ~FlagScope() { flag = false; }
};

// The IsModelPreview test is what makes the static_cast valid; null and other kinds of object both
// give null, so callers need one check only.
vcCadModelPreview* PreviewOf(vcCadObject* object)
{
    return object && object->IsModelPreview() ? static_cast<vcCadModelPreview*>(object) : nullptr;
}

} // namespace

KorvaneComponentPanel::~KorvaneComponentPanel() = default;

KorvaneModelManager::KorvaneModelManager() = default;

KorvaneModelManager::~KorvaneModelManager()
{
    // The drawable list holds plain pointers, so both reliefs leave it before they are freed. The
    // composite also goes before the colour texture it was given by SetTexture.
    RemoveDrawable(m_composite.get());
    RemoveDrawable(m_working.get());
    DeleteSimulation();
    m_composite.reset();
    m_working.reset();
    m_workingCopy.reset();
    m_materialTexture.reset();
    m_colourTexture.reset();
    m_previewBitmap.reset();
}

bool KorvaneModelManager::IsWorkingPreviewShown()
{
    return s_workingPreviewShown;
}

void KorvaneModelManager::SetWorkingPreviewShown(bool on)
{
    // Stores the flag only; the 2D picture follows at the next UpdateCompositeModel.
    s_workingPreviewShown = on;
}

// Must run before a relief is destroyed or replaced, or the drawable list would keep a dangling
// pointer. Null is accepted, so callers need not test for a missing model.
void KorvaneModelManager::RemoveDrawable(rlfDrawableRelief* relief)
{
    if (relief)
        y3dGetDrawableList()->RemoveDrawable(relief, false);
}

void KorvaneModelManager::Serialize(fwArchive& ar)
{
    cmModelTree::Serialize(ar);
    if (ar.IsStoring()) {
        // The working copy, the textures, the preview bitmap and the simulation are not stored. On
        // reading, the working copy is cloned again, and the texture is kept as a name and a
        // colour only.
        ar << int32_t(kArchiveVersion);
        ar.WriteObject(m_composite.get());
        ar.WriteObject(m_working.get());
        ar << m_compositeBaseZ << m_materialTextureName << int32_t(m_materialColour);
        return;
    }
    // Older versions are accepted and the fields they lack keep their present values; a version
    // above the one written here is refused, since its layout is unknown.
    const int32_t version = ar.ReadInt32();
    if (version < 0 || version > kArchiveVersion)
        throw fwTextException("KorvaneModelManager::Serialize - wrong version");
    auto readRelief = [&ar]() {
        rlfDrawableRelief* relief = ar.ReadObjectOf<rlfDrawableRelief>();
        // The archive can return an object it has already read. Accepting it here would give one
        // relief two owners and free it twice, so a repeated reference counts as damage. Null is
        // allowed and means the model was absent.
        if (relief && !ar.LastObjectWasNew())
            throw fwTextException("KorvaneModelManager::Serialize - damaged models");
        return std::unique_ptr<rlfDrawableRelief>(relief);
    };
    m_composite = readRelief();
    m_working = readRelief();
    if (m_working)
        m_workingCopy = m_working->Clone(true);
    // Only version 2 has a record list at this place, so the block must be skipped for every other
    // version to keep the read position right.
    if (version == 2) {
        const int32_t count = ar.ReadInt32();
        // Each record is taken to need at least two bytes, which bounds the count before the loop:
        // with 10 bytes left, 5 records pass and 6 throw.
        if (count < 0 || ar.BytesLeft() / 2 < uint64_t(count))
            throw fwTextException("KorvaneModelManager::Serialize - wrong record count");
        for (int32_t i = 0; i < count; ++i) {
            kmmObjectNode* record = ar.ReadObjectOf<kmmObjectNode>();
            if (!record)
                continue;
            if (!ar.LastObjectWasNew())
                throw fwTextException("KorvaneModelManager::Serialize - damaged record list");
            std::unique_ptr<kmmObjectNode> owned(record);
            // A record without a node, or with an id already known to the records or the tree, is
            // dropped: it stays in the unique_ptr and is freed at the end of the pass. Ids
            // therefore stay unique.
            if (owned->node && !FindRecord(owned->node->id) && !FindNode(owned->node->id))
                AdoptRecord(std::move(owned));
        }
    }
    if (version >= 4)
        ar >> m_compositeBaseZ;
    if (version >= 5) {
        ar >> m_materialTextureName;
        m_materialColour = COLORREF(ar.ReadInt32());
    }
}

bool KorvaneModelManager::AddNode(cmObjectNode* node, bool atTail, const UUID* parentId)
{
    // The base class does the work; this override and the three after it only refresh the panel,
    // and only when the tree really changed.
    const bool added = cmModelTree::AddNode(node, atTail, parentId);
    if (added)
        RefreshComponentPanel();
    return added;
}

bool KorvaneModelManager::InsertNode(cmObjectNode* node, const UUID& after)
{
    const bool inserted = cmModelTree::InsertNode(node, after);
    if (inserted)
        RefreshComponentPanel();
    return inserted;
}

cmObjectNode* KorvaneModelManager::DetachNode(const UUID& id)
{
    cmObjectNode* node = cmModelTree::DetachNode(id);
    if (node)
        RefreshComponentPanel();
    return node;
}

int KorvaneModelManager::DeleteInstancesOf(const UUID& id)
{
    const int count = cmModelTree::DeleteInstancesOf(id);
    if (count)
        RefreshComponentPanel();
    return count;
}

void KorvaneModelManager::RefreshComponentPanel()
{
    // The panel is optional, so the manager also works without one.
    if (m_panel)
        m_panel->RefreshPanel();
}

void KorvaneModelManager::ShowComponentPanel(bool show)
{
    if (m_panel)
        m_panel->ShowPanel(show);
}

bool KorvaneModelManager::ModelGrid(geBox3& box, int& cellsX, int& cellsY, int requestedCells) const
{
    // Without a document the outputs are left untouched. Callers start their cell counts at 0, so
    // that case ends in their own size check.
    return m_doc && GetModelGrid(box, cellsX, cellsY, requestedCells);
}

// --- the composite model ---------------------------------------------------------------------------------------

bool KorvaneModelManager::CreateCompositeModel(bool show3dView)
{
    // The old composite is gone before anything new is tried, so after a failure there is none,
    // and UpdateCompositeModel will try again to create it.
    RemoveDrawable(m_composite.get());
    m_composite.reset();
    m_colourTexture.reset();
    if (!m_doc)
        return false;
    int cellsX = 0;
    int cellsY = 0;
    geBox2 area;
    // Copying the working model's grid keeps the two cell for cell alike, which the later Combine
    // and the preview bitmap's size check rely on. Only without a working model is the grid asked
    // from the document.
    if (m_working) {
        cellsX = m_working->GetCellsX();
        cellsY = m_working->GetCellsY();
        m_working->GetBoundingBox2D(area);
    } else {
        geBox3 box;
        ModelGrid(box, cellsX, cellsY, 0);
        if (!box.IsInvalid())
            area = geBox2(gePoint2(box.MinX(), box.MinY()), gePoint2(box.MaxX(), box.MaxY()));
    }
    auto composite = std::make_unique<rlfDrawableRelief>(cellsX, cellsY, area.XLength(), area.YLength());
    // The relief is constructed even from zero counts; this test then rejects it, along with a
    // grid whose tiles could not be allocated.
    if (cellsX <= 0 || cellsY <= 0 || !composite->HasTiles()) {
        utMessageBox(QStringLiteral("KorvaneModelManager::Create composite model error"));
        return false;
    }
    composite->floorBlend = m_shading ? kShadingFactor : 0.0f;
    if (m_materialTexture)
        m_materialTexture->FitToGrid(cellsX, cellsY);
    composite->SetOffset(area.MinX(), area.MinY(), m_compositeBaseZ);
    composite->OnChanged(false);
    auto colours = std::make_unique<y3dTextureImage>(cellsX, cellsY);
    if (!colours->HasImage()) {
        utMessageBox(QStringLiteral("KorvaneModelManager::Create composite model texture error"));
        return false;
    }
    // The members are set only once both the relief and its colour texture exist, so neither is
    // kept without the other.
    m_composite = std::move(composite);
    m_colourTexture = std::move(colours);
    y3dGetDrawableList()->AddDrawable(m_composite.get(), true, false);
    if (show3dView && m_doc->GetFrame())
        m_doc->GetFrame()->Show3dView();
    ApplyCompositeTexture();
    return true;
}

void KorvaneModelManager::ApplyCompositeTexture()
{
    if (!m_colourTexture || !m_composite)
        return;
    // The stored name is looked up in the list of material textures. A name that is no longer
    // found is cleared, and from then on the material is drawn in its plain colour.
    QString file;
    if (!m_materialTextureName.isEmpty()) {
        const int index = FindMaterialTexture(m_materialTextureName);
        file = index >= 0 ? ::GetMaterialTextureName(index) : QString();
        if (file.isEmpty())
            m_materialTextureName.clear();
    }
    if (!m_materialTexture) {
        if (!file.isEmpty()) {
            m_materialTexture = std::make_unique<y3dTextureImage>(file, QStringLiteral("Master"));
        } else {
            m_colourTexture->FillColour(m_materialColour);
            m_materialTexture = std::make_unique<y3dTextureImage>(kMaterialTextureSize, kMaterialTextureSize);
        }
        // If no image could be made or loaded, the colour texture is filled directly and the
        // material texture dropped, so that the next call tries it afresh.
        if (!m_materialTexture->HasImage()) {
            m_materialTexture.reset();
            m_colourTexture->FillColour(m_materialColour);
            return;
        }
        // One cell more each way than the colour texture, so a 200 by 100 grid gets a 201 by 101
        // material texture.
        m_materialTexture->FitToGrid(m_colourTexture->GetCellsX() + 1, m_colourTexture->GetCellsY() + 1);
    } else if (!file.isEmpty() && m_materialTexture->GetPath().compare(file, Qt::CaseInsensitive) != 0) {
        // A file is loaded again only when its path differs, ignoring case; repeated composite
        // updates reuse the image in memory.
        m_materialTexture->LoadFile(file);
    }
    if (m_materialTextureName.isEmpty())
        m_materialTexture->FillColour(m_materialColour);
    // The colour texture is a copy that the components may paint over, while the material texture
    // stays clean as the source for the next update.
    m_colourTexture->SetCellsFrom(*m_materialTexture, m_colourTexture->GetCellsX(), m_colourTexture->GetCellsY());
    m_composite->SetTexture(m_colourTexture.get());
}

void KorvaneModelManager::ClearCompositeModel()
{
    if (!m_composite)
        return;
    // Filling the heights is not enough: the last update may have painted component colours into
    // the texture, so it is also restored from the material.
    m_composite->Fill(kUnset, false);
    ApplyCompositeTexture();
}

bool KorvaneModelManager::UpdateCompositeModel(bool show3dView, bool showProgress)
{
    // Stops a call that comes back in while an update or a working model rebuild is running, as
    // both share this flag.
    if (m_busy)
        return false;
    FlagScope busy(m_busy);
    // While suspended, the request is only remembered in m_rebuildPending. The result is true
    // although the composite has not changed yet.
    if (m_suspended) {
        m_rebuildPending = true;
        return true;
    }
    m_rebuildPending = false;
    if (!m_doc)
        return false;
    if (!m_composite || !m_colourTexture) {
        if (!CreateCompositeModel(show3dView))
            return false;
        // A new model has its texture already: only the heights are cleared.
        m_composite->Fill(kUnset, false);
    } else {
        ClearCompositeModel();
    }
    // The combining below is done with the base Z at 0, and the kept offset is put back near the
    // end. For a base of 0.5 both SetOffset calls run; for 0 neither does.
    const float keptX = m_composite->GetOriginX();
    const float keptY = m_composite->GetOriginY();
    const float keptZ = m_composite->GetBaseZ();
    const bool moved = std::fabs(keptZ) > kOffsetTolerance;
    if (moved)
        m_composite->SetOffset(keptX, keptY, 0.0);
    // The working model goes in first, into cleared cells, so the components combine with its
    // heights according to their own modes.
    if (m_working)
        m_composite->Combine(m_working.get(), cmMeshModel::combineAdd);
    if (s_workingPreviewShown) {
        if (!m_previewBitmap)
            CreatePreviewBitmap();
        // At this point the composite holds the working model alone, so the 2D picture shows that
        // without the components. Moving this below CombineIntoModel would change what it shows.
        UpdatePreviewBitmap(m_previewBitmap.get(), m_composite.get(), kPreviewColour);
    }
    UpdateBoundingBox();
    std::unique_ptr<vdProgress> progress;
    if (showProgress)
        progress = std::make_unique<vdProgress>(QStringLiteral(" "));
    CombineIntoModel(m_composite.get(), m_colourTexture.get(), false, progress.get());
    // The simulation is hidden so that it and the composite are not drawn over each other.
    if (m_simulation.model && m_simulation.model->IsVisible())
        m_simulation.model->SetVisible(false, false);
    if (!m_composite->GetOwnerList())
        y3dGetDrawableList()->AddDrawable(m_composite.get(), false, false);
    if (!m_composite->IsVisible())
        m_composite->SetVisible(true, true);
    m_composite->InvalidateZRange();
    m_composite->floorBlend = m_shading ? kShadingFactor : 0.0f;
    // With material Z 0 and thickness 18 the bottom is -18: a cell at -20 becomes unset, while one
    // at exactly -18 stays. A thickness of 0 means no material is known and nothing is cut off.
    if (m_composite->GetMaterialThickness() > 0.0) {
        // Heights below the material's bottom are no part of the job.
        const float bottom = float(m_composite->GetMaterialZ() - m_composite->GetMaterialThickness());
        for (int j = 0; j < m_composite->GetCellsY(); ++j)
            for (int i = 0; i < m_composite->GetCellsX(); ++i) {
                const float z = m_composite->GetHeight(i, j);
                if (z != kUnset && z < bottom)
                    m_composite->SetHeight(i, j, kUnset);
            }
    }
    if (moved) {
        m_composite->SetOffset(keptX, keptY, keptZ);
        m_composite->OnChanged(false);
    }
    // The heights and perhaps the offset have changed since the box was last computed, so it is
    // brought up to date before the redraw.
    m_composite->ComputeBoundingBox();
    m_composite->Redraw();
    return true;
}

// --- the working model -----------------------------------------------------------------------------------------

bool KorvaneModelManager::CreateWorkingModel(int requestedCells, bool rebuildComposite, bool show3dView)
{
    if (!m_doc)
        return false;
    // The preview and the copy belong to the old grid, so they go with the old model. If creation
    // then fails, there is no working model at all.
    m_previewBitmap.reset();
    RemoveDrawable(m_working.get());
    m_working.reset();
    m_workingCopy.reset();
    geBox3 box;
    int cellsX = 0;
    int cellsY = 0;
    ModelGrid(box, cellsX, cellsY, requestedCells);
    auto working = std::make_unique<rlfDrawableRelief>(cellsX, cellsY, box.XLength(), box.YLength());
    if (cellsX <= 0 || cellsY <= 0 || !working->HasTiles()) {
        utMessageBox(QStringLiteral("KorvaneModelManager::Create working model error"));
        return false;
    }
    working->SetOffset(box.MinX(), box.MinY(), 0.0);
    working->OnChanged(false);
    m_working = std::move(working);
    if (m_composite) {
        // Read before CreateCompositeModel replaces the relief with a fresh one; afterwards it
        // could no longer tell whether there had been anything to rebuild.
        const bool wasEmpty = m_composite->IsEmpty();
        CreateCompositeModel(show3dView);
        if (m_composite && !wasEmpty && rebuildComposite)
            UpdateCompositeModel(true, true);
    }
    CreatePreviewBitmap();
    // The copy is the state that RecordWorkingModelChange later compares with.
    m_workingCopy = m_working->Clone(true);
    return true;
}

bool KorvaneModelManager::SetWorkingModel(const cmMeshModel& heights)
{
    // The new relief is built and filled before any member is touched, so a failed call leaves the
    // current working model as it was. The heights are copied and the caller keeps its model. The
    // composite is not updated here.
    auto working = std::make_unique<rlfDrawableRelief>(heights.GetCellsX(), heights.GetCellsY(), heights.GetSizeX(),
                                                       heights.GetSizeY());
    if (!heights.HasTiles() || !working->HasTiles() || !working->Combine(&heights, cmMeshModel::combineReplace))
        return false;
    working->SetOffset(heights.GetOriginX(), heights.GetOriginY(), heights.GetBaseZ());
    working->OnChanged(false);
    m_previewBitmap.reset();
    RemoveDrawable(m_working.get());
    m_working = std::move(working);
    m_workingCopy = m_working->Clone(true);
    return true;
}

cmMeshModel* KorvaneModelManager::GetWorkingModel()
{
    // Made on first use with the default resolution, which also rebuilds an existing composite.
    // The result can still be null, without a document or when creation fails.
    if (!m_working && m_doc)
        CreateWorkingModel(0, true, true);
    return m_working.get();
}

bool KorvaneModelManager::RebuildWorkingModel()
{
    if (m_busy)
        return false;
    FlagScope busy(m_busy);
    cmMeshModel* working =
        m_working ? m_working.get() : (m_doc && CreateWorkingModel(0, true, true) ? m_working.get() : nullptr);
    if (!working)
        return false;
    UpdateBoundingBox();
    // Only the selected components are combined, into the working model itself. No colour texture
    // is passed, so just heights change.
    return CombineIntoModel(working, nullptr, /*selectedOnly=*/true, nullptr);
}

void KorvaneModelManager::ClearWorkingModel()
{
    if (!GetWorkingModel())
        return;
    m_working->Fill(kUnset, false);
    UpdateCompositeModel(true, true);
}

bool KorvaneModelManager::BackupWorkingModel()
{
    // Copies in place and needs equal grids; it never makes a new copy. Call it before an edit, so
    // that RecordWorkingModelChange can find what the edit changed.
    if (!m_working || !m_workingCopy || !m_workingCopy->HasSameGrid(m_working.get()))
        return false;
    return m_workingCopy->Combine(m_working.get(), cmMeshModel::combineReplace);
}

bool KorvaneModelManager::RecordWorkingModelChange(int undoTextId)
{
    if (!m_working || !m_workingCopy || !m_workingCopy->HasSameGrid(m_working.get()) || !m_doc)
        return false;
    // The start values form an empty rectangle that the first changed cell replaces. Changes at
    // (3,4) and (7,2) give x0 3, y0 2, x1 7, y1 4, and the undo state receives them as 3, 4, 7, 2.
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    for (int j = 0; j < m_working->GetCellsY(); ++j)
        for (int i = 0; i < m_working->GetCellsX(); ++i) {
            const float a = m_working->GetHeight(i, j);
            const float b = m_workingCopy->GetHeight(i, j);
            // A cell differs when just one side is unset, or when both are set and more than
            // 0.00001 apart. Testing for unset first keeps the marker out of the subtraction.
            const bool differs = (a == kUnset) != (b == kUnset) || (a != kUnset && std::fabs(a - b) > kChangeTolerance);
            if (differs) {
                x0 = std::min(x0, i);
                y0 = std::min(y0, j);
                x1 = std::max(x1, i);
                y1 = std::max(y1, j);
            }
        }
    // x1 is still -1 when no cell differed. No undo step is added then, but the result is true,
    // since the comparison itself succeeded.
    if (x1 >= 0)
        m_doc->AddUndoState(new umWorkingModelModify(undoTextId, m_workingCopy.get(), x0, y1, x1, y0));
    return true;
}

bool KorvaneModelManager::CreatePreviewBitmap()
{
    m_previewBitmap.reset();
    if (!m_working)
        return false;
    // One 8-bit pixel per cell, so the picture can later be redrawn in place as long as the grid
    // stays the same.
    QImage image(m_working->GetCellsX(), m_working->GetCellsY(), QImage::Format_Indexed8);
    if (image.isNull() ||
        !m_working->RenderToImage(&image, kPreviewFirstIndex, kPreviewLastIndex, kPreviewColour, kPreviewBackground))
        return false;
    // The bitmap is made one average cell smaller than the model each way: a width of 100 with
    // cells of 0.5 gives 99.5.
    const double cell = m_working->GetAverageCellSize();
    m_previewBitmap = std::make_unique<vcCadBitmap>(
        new vcCadBitmapImage(image), gePoint2(m_working->GetOriginX(), m_working->GetOriginY()),
        m_working->GetSizeX() - cell, m_working->GetSizeY() - cell, QStringLiteral("Working Model Preview"));
    m_previewBitmap->SetBrightness(kPreviewBrightness);
    return true;
}

bool KorvaneModelManager::UpdatePreviewBitmap(vcCadBitmap* bitmap, const cmMeshModel* model, COLORREF colour)
{
    if (!bitmap || !model || !bitmap->GetImage())
        return false;
    QImage& image = bitmap->GetImage()->MutableImage();
    // The image is never resized here. A bitmap from another grid is refused and has to be made
    // again by CreatePreviewBitmap.
    if (image.width() != model->GetCellsX() || image.height() != model->GetCellsY())
        return false;
    if (!model->RenderToImage(&image, kPreviewFirstIndex, kPreviewLastIndex, colour, kPreviewBackground))
        return false;
    // Sets the brightness to its own value so that the setter runs again on the newly drawn
    // pixels.
    bitmap->SetBrightness(bitmap->GetBrightness());
    return true;
}

void KorvaneModelManager::SetShadingFlag(bool on)
{
    if (on == m_shading)
        return;
    m_shading = on;
    if (m_composite) {
        // Shading affects only how the relief is drawn, so a redraw is enough and the heights need
        // not be combined again.
        m_composite->floorBlend = m_shading ? kShadingFactor : 0.0f;
        y3dGetDrawableList()->RedrawView();
    }
}

// --- the simulation model --------------------------------------------------------------------------------------

bool KorvaneModelManager::CreateSimulation(int cellsX, int cellsY, double sizeX, double sizeY, double originX,
                                           double originY, double baseZ)
{
    DeleteSimulation();
    auto model = std::make_unique<rlfDrawableRelief>(cellsX, cellsY, sizeX, sizeY);
    if (cellsX <= 0 || cellsY <= 0 || !model->HasTiles()) {
        utMessageBox(QStringLiteral("KorvaneModelManager::CreateSimulation error"), kErrorStyle);
        return false;
    }
    const mcMaterialBlock& block = mcGetMaterialBlock();
    const float thickness = float(block.GetThickness());
    // The model starts as the uncut block, with every cell at the material's top. For a thickness
    // of 18 that is 0 when Z zero is on top, with the bottom at -18, and otherwise 18 with the
    // bottom at 0.
    const float level = block.GetZOrigin() == Z_TOP ? 0.0f : thickness;
    model->SetMaterialZ(level, thickness);
    model->Fill(level, true);
    model->SetOffset(originX, originY, baseZ);
    model->OnChanged(false);
    StoreSimulationModel(m_simulation, std::move(model));
    // A visible composite keeps priority, so a new simulation starts hidden behind it.
    if (m_composite && m_composite->IsVisible())
        m_simulation.model->SetVisible(false, false);
    return true;
}

void KorvaneModelManager::DeleteSimulation()
{
    FreeSimulationStore(m_simulation);
}

bool KorvaneModelManager::CopySimulationModel()
{
    if (!m_simulation.model)
        return false;
    // An existing copy on the same grid is overwritten to save an allocation; otherwise a new
    // clone replaces it.
    if (m_simulation.copy && m_simulation.copy->HasSameGrid(m_simulation.model.get()))
        m_simulation.copy->Combine(m_simulation.model.get(), cmMeshModel::combineReplace);
    else
        m_simulation.copy = m_simulation.model->Clone(true);
    return m_simulation.copy != nullptr;
}

// --- components ------------------------------------------------------------------------------------------------

UUID KorvaneModelManager::AddPreviewFor(cmObjectNode* node)
{
    // A zero UUID is the answer when there is no active layer or the layer refuses the preview, so
    // callers that need the object look it up by id and test the result.
    vcCadLayer* layer = m_doc ? m_doc->GetLayerManager()->GetActiveLayer() : nullptr;
    if (!layer)
        return UUID{};
    auto* preview = new vcCadModelPreview(node->id);
    // The link runs both ways: the preview holds the component's id, and the component keeps the
    // preview's id as a parameter.
    node->SetUUIDParameter(QString::fromLatin1(vcCadModelPreviewTree::kAssociatedPreview), preview->GetId());
    if (!layer->IsVisible())
        layer->SetVisible(true);
    if (!layer->AddObject(preview, true)) {
        // Clears the id first, so that the preview no longer refers to the component while it is
        // destroyed.
        preview->ClearModelId();
        delete preview;
        return UUID{};
    }
    return preview->GetId();
}

cmObjectNode* KorvaneModelManager::AddComponent(cmMeshModel* model, int combineMode, bool atTail, const QString& name,
                                                int undoValue)
{
    if (!m_doc || !model || !model->HasTiles())
        return nullptr;
    model->CheckValid();
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, width = 0, height = 0;
    model->FindUsedCells(kUnset, x0, y0, x1, y1, width, height, 0);
    // The used area must span at least two cells each way: columns 5 to 5 are rejected, 5 to 6
    // pass.
    if (x1 - x0 < 1 || y1 - y0 < 1 || model->IsEmpty())
        return nullptr;
    // Only the used cells are copied, and the caller keeps its own model.
    std::unique_ptr<cmMeshModel> copy = model->ExtractCells(x0, y0, x1, y1);
    if (!copy)
        return nullptr;
    copy->CheckValid();
    // The heights live in a source node kept as a record, and the tree holds an instance that
    // refers to it by id, so several instances can share one model.
    auto* source = new cmModelNode(copy.release(), combineMode, /*ownsModel=*/true, name);
    if (!AddModelRecord(source)) {
        delete source;
        return nullptr;
    }
    auto* instance = new cmInstanceNode(source->id, source, this);
    if (!AddNode(instance, atTail, nullptr)) {
        // By now the source belongs to the records, so it is released through ReleaseUse and not
        // deleted. The instance drops its reference before it is deleted.
        instance->ClearReference();
        delete instance;
        ReleaseUse(source->id, true);
        return nullptr;
    }
    if (!GetRoot().IsVisible())
        GetRoot().SetVisible(true);
    UpdateBoundingBox();
    UpdateCompositeModel(true, true);
    AddPreviewFor(instance);
    m_doc->RedrawView(false);
    // Comes after the preview is added, so the instance already carries its preview's id when the
    // undo state receives it.
    m_doc->AddUndoState(new umComponentCreate(kCreateComponentString, instance, undoValue != 0));
    m_doc->SetModifiedFlag(true);
    return instance;
}

cmGroupNode* KorvaneModelManager::GroupComponents(const std::vector<UUID>& ids, const UUID* after)
{
    // Members are collected from the root's direct children in tree order, not in the order of
    // ids: for a tree A, B, C and ids C, A the group holds A, C. Repeated ids count once, and ids
    // of nested nodes are ignored.
    std::vector<UUID> members;
    for (const cmObjectNode* child : GetRoot().GetChildren())
        if (std::find(ids.begin(), ids.end(), child->id) != ids.end())
            members.push_back(child->id);
    if (members.empty())
        return nullptr;
    auto* group = new cmGroupNode(kfxLoadString(kGroupNameString));
    for (const UUID& id : members) {
        cmObjectNode* node = DetachNode(id);
        if (!node)
            continue;
        // A node has one parent at a time, so it is detached and its parent cleared before the
        // group takes it.
        node->SetParent(nullptr);
        group->AddChild(node, true);
    }
    const bool placed =
        !after ? AddNode(group, true, nullptr) : (InsertNode(group, *after) || group->parent == &GetRoot());
    if (!placed) {
        delete group;
        return nullptr;
    }
    UpdateBoundingBox();
    return group;
}

vcCadModelPreview* KorvaneModelManager::FindPreviewOf(const UUID& node) const
{
    if (!m_doc)
        return nullptr;
    vcCadLayerManager* layers = m_doc->GetLayerManager();
    // GetNext returns the current element and moves the position on, so these loops need no step
    // of their own. The search runs through every layer and stops at the first match.
    for (POSITION lp = layers->GetHeadPosition(); lp;) {
        const vcCadObjectList& objects = vcCadLayerManager::GetNext(lp)->GetObjects();
        for (POSITION op = objects.GetHeadPosition(); op;)
            if (vcCadModelPreview* preview = PreviewOf(vcCadObjectList::GetNext(op));
                preview && preview->GetComponentId() == node)
                return preview;
    }
    return nullptr;
}

cmGroupNode* KorvaneModelManager::GroupSelectedComponents()
{
    // This check also guarantees that each selected object is a preview, which is why the loop
    // below uses PreviewOf's result without a null test.
    if (!CanGroupSelection())
        return nullptr;
    vcSelectionList* selection = m_doc->GetSelection();
    // Ids and pointers are gathered before ClearSelection empties the list they come from.
    std::vector<UUID> ids;
    std::vector<vcCadObject*> previews;
    for (POSITION pos = selection->GetHeadPosition(); pos;) {
        vcCadModelPreview* preview = PreviewOf(vcCadObjectList::GetNext(pos));
        ids.push_back(preview->GetComponentId());
        previews.push_back(preview);
    }
    m_doc->ClearSelection();
    vcCadObjectList removed(false);
    for (vcCadObject* preview : previews)
        if (m_doc->GetLayerManager()->RemoveObject(preview))
            removed.AddTail(preview);
    cmGroupNode* group = GroupComponents(ids, nullptr);
    if (!group) {
        // Nothing was grouped: the previews go back.
        vcCadLayer* layer = m_doc->GetLayerManager()->GetActiveLayer();
        while (vcCadObject* preview = removed.RemoveHead())
            if (!layer || !layer->AddObject(preview, false))
                delete preview;
        return nullptr;
    }
    const auto& children = group->GetChildren();
    // The group takes over the combine mode only when its members agree on one; with mixed modes
    // it keeps its default.
    const bool sameMode = std::all_of(children.begin(), children.end(), [&](const cmObjectNode* c) {
        return c->combineMode == children[0]->combineMode;
    });
    if (sameMode && !children.empty())
        group->combineMode = children[0]->combineMode;
    UpdateCompositeModel(true, true);
    const UUID preview = AddPreviewFor(group);
    // The undo state receives the new preview's id, the group's id and the previews taken off the
    // layers, which is what it takes to go back.
    m_doc->AddUndoState(new umComponentGroupState(kGroupString, preview, group->id, &removed));
    m_doc->RedrawView(false);
    if (vcCadObject* made = m_doc->GetLayerManager()->FindObjectWithId(preview))
        m_doc->GetSelection()->AddTail(made);
    return group;
}

bool KorvaneModelManager::UngroupComponent(const UUID& id)
{
    auto* group = fwDynamicCast<cmGroupNode>(FindNode(id));
    // A group that has a tree of its own is not taken apart.
    if (!group || group->GetTree())
        return false;
    UUID place{};
    GetPreviousSibling(id, place);
    cmObjectNode* detached = DetachNode(id);
    if (!detached)
        return false;
    // Once detached, the group belongs to no tree, so it is owned here and freed on return. Before
    // the detach this would free a node still in use.
    std::unique_ptr<cmGroupNode> owned(group);
    while (!group->IsEmpty()) {
        cmObjectNode* child = group->DetachChild(group->GetChildren().front()->id, false);
        child->SetParent(nullptr);
        // Multiplying by the group's transform keeps the child where it stood while it was inside
        // the group.
        child->SetTransform(group->transform * child->transform, false);
        // The scales multiply, so a group at 2 and a child at 1.5 give 3. If the product is 0 the
        // child keeps its own scale, as 0 would flatten it.
        if (group->zScale * child->zScale != 0.0f)
            child->zScale *= group->zScale;
        // Taking the front child and adding it at the tail keeps the children's order; they end up
        // last under the root.
        AddNode(child, true, nullptr);
    }
    UpdateBoundingBox();
    return true;
}

bool KorvaneModelManager::UngroupComponentWithPreview(const UUID& previewId)
{
    if (!m_doc)
        return false;
    vcCadModelPreview* preview = PreviewOf(m_doc->GetLayerManager()->FindObjectWithId(previewId));
    auto* group = preview ? fwDynamicCast<cmGroupNode>(FindNode(preview->GetComponentId())) : nullptr;
    if (!group)
        return false;
    if (vcCadLayer* layer = m_doc->GetLayerManager()->GetActiveLayer(); layer && !layer->IsVisible())
        layer->SetVisible(true);
    m_doc->ClearSelection();
    UUID place{};
    // The sibling before the group has to be read while the group is still in the tree; the undo
    // state uses it as the group's former place.
    GetPreviousSibling(group->id, place);
    if (!DetachNode(group->id))
        return false;
    std::unique_ptr<cmGroupNode> owned(group);
    m_doc->GetLayerManager()->RemoveObject(preview);
    // The preview lives on in the undo state, but it must no longer refer to a group that is about
    // to be freed.
    preview->ClearModelId();
    vcCadObjectList made(false);
    while (!group->IsEmpty()) {
        cmObjectNode* child = group->DetachChild(group->GetChildren().front()->id, false);
        child->SetParent(nullptr);
        AddNode(child, true, nullptr);
        child->SetTransform(group->transform * child->transform, false);
        if (group->zScale * child->zScale != 0.0f)
            child->zScale *= group->zScale;
        const UUID childPreview = AddPreviewFor(child);
        if (vcCadObject* object = m_doc->GetLayerManager()->FindObjectWithId(childPreview))
            made.AddTail(object);
    }
    m_doc->AddUndoState(new umComponentUnGroupState(kUngroupString, preview, &made, group->id, place));
    // The group is freed only after the undo state has been made, because its id is read there.
    owned.reset();
    m_doc->RedrawView(false);
    return true;
}

bool KorvaneModelManager::UngroupSelectedComponents()
{
    if (!CanUngroupSelection())
        return false;
    // Ids are collected first, because the selection is cleared and each ungrouping removes a
    // preview. They are looked up again one by one.
    std::vector<UUID> previews;
    vcSelectionList* selection = m_doc->GetSelection();
    for (POSITION pos = selection->GetHeadPosition(); pos;)
        previews.push_back(vcCadObjectList::GetNext(pos)->GetId());
    m_doc->ClearSelection();
    for (const UUID& id : previews)
        if (!UngroupComponentWithPreview(id))
            return false;
    // The box and the composite are refreshed once after the loop, not for each group, since every
    // composite update combines the whole tree.
    UpdateBoundingBox();
    UpdateCompositeModel(true, true);
    return true;
}

bool KorvaneModelManager::CanGroupSelection() const
{
    if (!m_doc)
        return false;
    vcSelectionList* selection = m_doc->GetSelection();
    // A group needs two members or more, and each must be a preview whose component is still in
    // the tree.
    if (selection->GetCount() < 2)
        return false;
    for (POSITION pos = selection->GetHeadPosition(); pos;) {
        vcCadModelPreview* preview = PreviewOf(vcCadObjectList::GetNext(pos));
        if (!preview || !FindNode(preview->GetComponentId()))
            return false;
    }
    return true;
}

bool KorvaneModelManager::CanUngroupSelection() const
{
    if (!m_doc)
        return false;
    vcSelectionList* selection = m_doc->GetSelection();
    if (selection->IsEmpty())
        return false;
    for (POSITION pos = selection->GetHeadPosition(); pos;) {
        vcCadModelPreview* preview = PreviewOf(vcCadObjectList::GetNext(pos));
        // One selected preview is enough here, but a single object that is not the preview of a
        // group makes the whole command unavailable.
        if (!preview || !fwDynamicCast<cmGroupNode>(FindNode(preview->GetComponentId())))
            return false;
    }
    return true;
}
