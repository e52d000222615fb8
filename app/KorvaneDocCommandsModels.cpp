// The job's model commands: clearing the working model wholly or inside or outside the selected vectors, making
// a component from the simulation or from an image, exporting the composite model as a grey-scale picture, the
// switch of the 2D model preview and the component manager's visibility; with them the model commands that do
// nothing yet (their rules only). They join the document's command table.

#include "app/KorvaneDocCommands.h"

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneModelManager.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/veEntityGroup.h"
#include "geometry/vdContourGroup.h"
#include "io/imgRasterise.h"
#include "resources/kfxStringTable.h"
#include "util/utMessageBox.h"
#include "view3d/cmMeshModel.h"
#include "view3d/rlfDrawableRelief.h"
#include "view3d/y3dImageSaver.h"

#include <QFileInfo>
#include <QImage>

#include <memory>
#include <vector>

namespace {

using State = KorvaneCommandState;
using Keys = KorvaneCommandKeys;

// A cell without a height holds this exact value. The loops below compare with ==, so it has to be
// written as the constant and never as the result of arithmetic.
constexpr float kUnset = kComponentUnsetHeight;
constexpr int kEmptyModelString = 569;
constexpr int kNoChangeString = 570;
constexpr int kResetModelString = 628;
constexpr int kResetInsideString = 629;
constexpr int kResetOutsideString = 630;
constexpr int kNoVectorsString = 631;
constexpr int kNoImageString = 633;
constexpr int kNothingToExportString = 654;
constexpr int kUnknownImageTypeString = 224;
constexpr int kBitmapFilterString = 226;
constexpr int kJpegFilterString = 227;
constexpr int kGifFilterString = 228;
constexpr int kSimulationComponentString = 709;
constexpr double kImageHeightFactor = 0.02;

// The common rule for commands that change or export the job: no calculation is running and the
// document accepts edits. Both are asked anew at each call, so the answer follows the job's state.
bool Free(KorvaneCadDoc& doc)
{
    return !doc.IsWorking() && doc.CanEditDocument();
}

State FreeRule(KorvaneCadDoc& doc)
{
    return {Free(doc), false};
}

State NotBusyRule(KorvaneCadDoc& doc)
{
    return {!doc.IsWorking(), false};
}

State NoRule(KorvaneCadDoc&)
{
    return {true, false};
}

// Asks the document about the simulation, not about the edit state, so this command can be enabled
// where Free would refuse it.
State SimulationRule(KorvaneCadDoc& doc)
{
    return {!doc.IsWorking() && doc.HasSimulation(), false};
}

// The second value is the menu's check mark. It mirrors the static switch that TogglePreview
// flips.
State PreviewSwitchRule(KorvaneCadDoc&)
{
    return {true, KorvaneModelManager::IsWorkingPreviewShown()};
}

// The composite holds heights and the tree has components: what the user means to clear lies in the components.
bool ComponentsHoldTheModel(KorvaneModelManager& models)
{
    const rlfDrawableRelief* composite = models.GetCompositeModel();
    return composite && !composite->IsEmpty() && !models.IsEmpty();
}

// Clears the whole working model by filling it with the unset height. The order matters: the
// backup has to hold the heights before Fill removes them, and the composite is rebuilt before the
// change is recorded and the view drawn.
void ResetWorkingModel(KorvaneCadDoc& doc, const Keys&)
{
    KorvaneModelManager* models = doc.GetModelManager();
    cmMeshModel* working = models ? models->GetWorkingModel() : nullptr;
    if (!working)
        return;
    // With nothing in the working model but heights in the components, clearing would change
    // nothing the user sees, so a message says so. Without components an empty working model is
    // not stopped here and goes through the steps below.
    if (working->IsEmpty() && ComponentsHoldTheModel(*models)) {
        doc.ShowMessage(kEmptyModelString, kfxLoadString(kEmptyModelString));
        return;
    }
    models->BackupWorkingModel();
    working->Fill(kUnset, false);
    models->UpdateCompositeModel(true, true);
    models->RecordWorkingModelChange(kResetModelString);
    // The 2D view shows the working model just through its preview, so with the preview switched
    // off no redraw is asked for.
    if (KorvaneModelManager::IsWorkingPreviewShown())
        doc.RedrawView(true);
}

} // namespace

// Clears the cells inside or outside the selected vectors and returns true when at least one cell
// lost its height. Missing vectors are reported in any case; `report` governs just the message for
// a run that changed nothing.
bool KorvaneClearModelByVectors(KorvaneCadDoc& doc, bool outside, bool report)
{
    KorvaneModelManager* models = doc.GetModelManager();
    cmMeshModel* working = models ? models->GetWorkingModel() : nullptr;
    if (!working)
        return false;
    veEntityGroup selected(&doc, false);
    if (selected.GetCount() == 0) {
        doc.ShowMessage(kNoVectorsString, kfxLoadString(kNoVectorsString));
        return false;
    }
    // The mask has one bit for each cell of the working model, so the same i and j address both in
    // the loop below.
    imgMaskBitmap mask = imgMaskBitmap::Make(working->GetCellsX(), working->GetCellsY());
    // The gathered contours belong to this function and go with the pointer. Selected objects that
    // give no contours end in the same message as an empty selection.
    std::unique_ptr<vdContourGroup> contours(doc.GetEntityGroupContours(&selected, nullptr, false));
    if (!contours || contours->IsEmpty()) {
        doc.ShowMessage(kNoVectorsString, kfxLoadString(kNoVectorsString));
        return false;
    }
    geBox2 area;
    working->GetBoundingBox2D(area);
    // The contours are drawn over the model's own 2D box, which lines the mask up with the cells.
    // A failure here returns before the backup, so the model and its stored state stay untouched.
    if (mask.bits.empty() || !RasteriseContours(mask, area, *contours))
        return false;
    models->BackupWorkingModel();
    bool changed = false;
    for (int j = 0; j < working->GetCellsY(); ++j)
        for (int i = 0; i < working->GetCellsX(); ++i) {
            // A cell is skipped when its mask bit equals `outside`. For clearing inside (false) an
            // unset bit is skipped and a set one cleared; for clearing outside (true) it is the
            // reverse. Cells already unset do not count as a change.
            if (mask.IsSet(i, j) == outside || working->GetHeight(i, j) == kUnset)
                continue;
            working->SetHeight(i, j, kUnset);
            changed = true;
        }
    if (changed) {
        models->RecordWorkingModelChange(outside ? kResetOutsideString : kResetInsideString);
        working->OnChanged(false);
        models->UpdateCompositeModel(true, true);
        doc.SetModifiedFlag(true);
        doc.RedrawView(true);
        return true;
    }
    // Nothing was cleared, yet the components hold heights: the user probably meant those, so the
    // message explains why the picture stays the same.
    if (report && ComponentsHoldTheModel(*models))
        doc.ShowMessage(kNoChangeString, kfxLoadString(kNoChangeString));
    return false;
}

namespace {

// The command table needs a plain function with two parameters, so the side to clear is bound as a
// template argument.
template <bool Outside> void ClearByVectors(KorvaneCadDoc& doc, const Keys&)
{
    KorvaneClearModelByVectors(doc, Outside, true);
}

// Ctrl keeps what the toolpaths would take off the composite model, Shift the simulation where the composite has
// heights; without either the simulation as it stands.
void CreateComponentFromSimulation(KorvaneCadDoc& doc, const Keys& keys)
{
    KorvaneModelManager* models = doc.GetModelManager();
    if (!models || !models->HasSimulation())
        return;
    cmMeshModel* model = models->GetSimulationModel();
    // The two key variants rewrite cells, so they work on a copy and leave the job's simulation as
    // it was.
    if (keys.ctrl || keys.shift) {
        if (!models->CopySimulationModel() || !models->GetSimulationCopy())
            return;
        model = models->GetSimulationCopy();
        const cmMeshModel* composite = models->GetCompositeModel();
        for (int j = 0; j < model->GetCellsY(); ++j)
            for (int i = 0; i < model->GetCellsX(); ++i) {
                // The composite is sampled at the cell's position and not at its index, so the two
                // grids may differ in cell size or origin.
                const double x = double(model->GetCellSizeX()) * i + model->GetOriginX();
                const double y = double(model->GetCellSizeY()) * j + model->GetOriginY();
                const float below = composite ? composite->GetHeightAt(x, y) : kUnset;
                const float z = model->GetHeight(i, j);
                // The composite is tested first, so with either key a cell where it has no height
                // is cleared. With Ctrl a composite height of 10 and a simulated 7 give -3, the
                // cut depth; with Shift alone the 7 stays. With both keys the subtraction applies.
                if (below == kUnset)
                    model->SetHeight(i, j, kUnset);
                else if (keys.ctrl && z != kUnset)
                    model->SetHeight(i, j, z - below);
            }
    }
    // The component is stored relative to the composite's base: with a base of 2 a height of 7
    // goes in as 5. The shift is taken back afterwards because without keys `model` is the
    // simulation itself.
    const float baseZ = float(models->GetCompositeBaseZ());
    model->AddHeight(-baseZ);
    models->AddComponent(model, 0, true, kfxLoadString(kSimulationComponentString), 0);
    model->AddHeight(baseZ);
}

void CreateComponentFromImage(KorvaneCadDoc& doc, const Keys&)
{
    KorvaneModelManager* models = doc.GetModelManager();
    if (!models)
        return;
    vcSelectionList* selection = doc.GetSelection();
    // Exactly one object has to be selected. A model preview is refused too, as are objects that
    // are not bitmaps, and each case ends in the same message.
    vcCadObject* object = selection->GetCount() == 1 ? selection->GetHead() : nullptr;
    auto* bitmap = object && !object->IsModelPreview() ? fwDynamicCast<vcCadBitmap>(object) : nullptr;
    if (!bitmap) {
        doc.ShowMessage(kNoImageString, kfxLoadString(kNoImageString));
        return;
    }
    std::unique_ptr<cmMeshModel> model = bitmap->CreateHeightModel(kImageHeightFactor);
    if (!model)
        return;
    const QString name = bitmap->GetFileName().isEmpty() ? QString() : QFileInfo(bitmap->GetFileName()).baseName();
    // The height model stays owned by this function and is freed on return. An image without a
    // file name gives a component with an empty name.
    models->AddComponent(model.get(), 0, true, name, 0);
}

// Builds pairs of label and pattern, each part closed by a bar, with one more bar to end the list,
// as AskSaveFilePathFiltered expects.
QString ImageFilter()
{
    return kfxLoadString(kBitmapFilterString) + QStringLiteral(" (*.bmp)|*.bmp|") + kfxLoadString(kJpegFilterString) +
           QStringLiteral(" (*.jpg)|*.jpg|") + kfxLoadString(kGifFilterString) + QStringLiteral(" (*.gif)|*.gif|") +
           QStringLiteral("|");
}

void ExportGreyscaleImage(KorvaneCadDoc& doc, const Keys&)
{
    KorvaneModelManager* models = doc.GetModelManager();
    const cmMeshModel* composite = models ? models->GetCompositeModel() : nullptr;
    if (!composite)
        return;
    if (composite->IsEmpty()) {
        doc.ShowMessage(kNothingToExportString, kfxLoadString(kNothingToExportString));
        return;
    }
    const int width = composite->GetCellsX();
    const int height = composite->GetCellsY();
    QImage grey(width, height, QImage::Format_Indexed8);
    // The picture is rendered before the file dialog opens, so a failed rendering never costs the
    // user a choice of file.
    if (grey.isNull() || !composite->RenderToImage(&grey, 0, 255, RGB(255, 255, 255), RGB(0, 0, 0)))
        return;
    const QString path = doc.GetFrame()
                             ? doc.GetFrame()->AskSaveFilePathFiltered(QStringLiteral("bmp"), ImageFilter(), QString())
                             : QString();
    if (path.isEmpty())
        return;
    const QString extension = QFileInfo(path).suffix().toLower();
    // Zero stands for an extension not in the list, so the saver's own type numbers must not be
    // zero. The suffix is lower-cased first, which lets PART.BMP pass.
    int type = 0;
    if (extension == QLatin1String("bmp"))
        type = y3dImageSaver::bmp;
    else if (extension == QLatin1String("jpg"))
        type = y3dImageSaver::jpeg;
    else if (extension == QLatin1String("gif"))
        type = y3dImageSaver::gif;
    if (!type) {
        doc.ShowMessage(kUnknownImageTypeString, kfxLoadString(kUnknownImageTypeString));
        return;
    }
    // Grey levels as red, green and blue, rows from the bottom of the picture up.
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    const QList<QRgb> palette = grey.colorTable();
    for (int row = 0; row < height; ++row) {
        const uchar* line = grey.constScanLine(height - 1 - row);
        uint8_t* out = rgb.data() + size_t(row) * size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            // Index 0 is written as black whatever the palette says; other indices take their
            // colour from the palette.
            const QRgb c = line[x] == 0 ? qRgb(0, 0, 0) : palette[line[x]];
            out[3 * x] = uint8_t(qRed(c));
            out[3 * x + 1] = uint8_t(qGreen(c));
            out[3 * x + 2] = uint8_t(qBlue(c));
        }
    }
    QString error;
    if (!y3dImageSaver::Save(path, type, rgb.data(), width, height, &error))
        utMessageBox(error);
}

void ToggleComponentManager(KorvaneCadDoc& doc, const Keys&)
{
    if (KorvaneModelManager* models = doc.GetModelManager())
        models->ShowComponentPanel(!models->IsComponentPanelVisible());
}

void TogglePreview(KorvaneCadDoc& doc, const Keys&)
{
    // The switch is static, so it is shared by the process and not kept per job.
    KorvaneModelManager::SetWorkingPreviewShown(!KorvaneModelManager::IsWorkingPreviewShown());
    doc.RedrawView(true);
}

// Routed to the job and answered with their rules; they have no work of their own.
void Nothing(KorvaneCadDoc&, const Keys&) {}

} // namespace

const std::vector<KorvaneDocCommand>& KorvaneModelDocCommandTable()
{
    // Built at the first call and kept until the program ends, so references to its entries stay
    // valid. Each entry joins a command number with its rule and its work.
    static const std::vector<KorvaneDocCommand> table = {
        {33195, FreeRule, ResetWorkingModel},
        {33196, FreeRule, ClearByVectors<false>},
        {33197, FreeRule, ClearByVectors<true>},
        {33247, SimulationRule, CreateComponentFromSimulation, true},
        {33218, FreeRule, CreateComponentFromImage},
        {33246, FreeRule, ExportGreyscaleImage},
        {33189, NotBusyRule, ToggleComponentManager, true},
        {33219, PreviewSwitchRule, TogglePreview, true},
        {33194, FreeRule, Nothing},
        {33227, FreeRule, Nothing},
        {33228, FreeRule, Nothing},
        {33229, FreeRule, Nothing},
        {33211, FreeRule, Nothing},
        {33201, NoRule, Nothing, true},
        {33237, NoRule, Nothing, true},
    };
    return table;
}
