// Toolpaths in the job's drawing: the 2D previews that calculators put on the toolpath-preview layer (removed
// with their toolpath) and the outlines traced from imported toolpaths.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcCadToolpathOutline.h"
#include "drawing/vcCadToolpathPreview.h"
#include "drawing/veEntityGroup.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcKerfixToContours.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcTool.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathWalk.h"
#include "util/utMessageBox.h"
#include "view3d/cmMeshModel.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

// The tool type whose toolpaths the outline conversion traces in its special mode.
constexpr int kSpecialOutlineToolType = 9;

// The cells without height in the pictures of height models: transparent green.
const QRgb kNoHeightColour = qRgb(0, 255, 0);

// The picture line of a model row: the model's rows run upwards, a picture's lines downwards.
int PictureLine(const cmMeshModel& model, int row)
{
    return model.GetCellsY() - 1 - row;
}

} // namespace

// Takes ownership of the paths in every case: they pass to the preview, or are deleted here when
// they are empty or the preview cannot be made. Null or empty paths return before the removal, so
// an earlier preview of the toolpath then stays.
void KorvaneCadDoc::SetToolpathPreview(vdContourGroup* paths, const UUID* toolpathId, int previewKind, double width,
                                       bool widthInMM, bool startMarker)
{
    if (!paths)
        return;
    if (paths->IsEmpty()) {
        delete paths;
        return;
    }
    const UUID id = toolpathId ? *toolpathId : UUID{};
    // The earlier preview goes first, so that the toolpath does not end up with two. No redraw is
    // needed yet, since both ways out below redraw.
    RemoveToolpathPreview(id, false);
    auto* preview = new (std::nothrow) vcCadToolpathPreview(id, paths, previewKind, width, widthInMM, startMarker);
    // When the allocation fails the constructor has not run, so the paths still belong to this
    // function.
    if (!preview) {
        delete paths;
        RedrawView(true);
        return;
    }
    m_layers.GetToolpathPreviewLayer(true)->AddObject(preview, true);
    AddUndoState(new umVectorCreateState(int(kCreateToolpathString), preview));
    RedrawView(true);
}

// Searches every layer, not just the preview layer, so a preview is also found if it sits
// elsewhere. Returns whether one was deleted; the redraw happens only in that case.
bool KorvaneCadDoc::RemoveToolpathPreview(const UUID& toolpathId, bool redraw)
{
    bool found = false;
    for (POSITION pos = m_layers.GetHeadPosition(); pos;) {
        vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
        // Matches are collected first and removed afterwards, because removing an object during
        // the walk could invalidate the list position it stands on.
        std::vector<vcCadToolpathPreview*> matches;
        for (POSITION o = layer->GetObjects().GetHeadPosition(); o;) {
            auto* preview = dynamic_cast<vcCadToolpathPreview*>(vcCadObjectList::GetNext(o));
            if (preview && preview->GetToolpathId() == toolpathId)
                matches.push_back(preview);
        }
        for (vcCadToolpathPreview* preview : matches) {
            // The preview leaves the layer and the selection before it is deleted, so neither is
            // left with a dangling pointer.
            layer->RemoveObject(preview);
            if (preview->IsSelected())
                m_selection.Remove(preview, false);
            delete preview;
            found = true;
        }
    }
    if (found && redraw)
        RedrawView(true);
    return found;
}

// Looks only at the preview layer, and a hidden layer counts as having no preview. The result
// still belongs to the layer.
vcCadToolpathPreview* KorvaneCadDoc::FindToolpathPreview(const UUID& toolpathId)
{
    vcCadLayer* layer = m_layers.GetToolpathPreviewLayer(false);
    if (!layer || !layer->IsVisible())
        return nullptr;
    for (POSITION o = layer->GetObjects().GetHeadPosition(); o;) {
        auto* preview = dynamic_cast<vcCadToolpathPreview*>(vcCadObjectList::GetNext(o));
        if (preview && preview->GetToolpathId() == toolpathId)
            return preview;
    }
    return nullptr;
}

void KorvaneCadDoc::AddToolpathOutline(mcToolpath* toolpath, QImage* image, const gePoint2* corner, double width,
                                       double height)
{
    // Owned from the first line, so each early return frees the image; it is released only once an
    // outline exists to take it.
    std::unique_ptr<QImage> picture(image);
    if (!toolpath)
        return;
    const bool inMM = mcGetMaterialBlock().IsInMM();
    // A toolpath without a tool is traced in the ordinary mode.
    const bool special = toolpath->GetTool() && toolpath->GetTool()->GetToolType() == kSpecialOutlineToolType;
    mcKerfixToContours trace(toolpath, mcGetMaterialBlock().GetMaterialSurfaceZ(), inMM ? 0.01 : 0.001, special, true);
    std::unique_ptr<vdContourGroup> contours;
    // The output is closed before the result is taken, and only after a complete walk; a walk that
    // fails leaves no contours and the drawing unchanged.
    if (mcWalkToolpathMoves(trace, *toolpath)) {
        trace.EndOutput();
        contours.reset(trace.TakeResult());
    }
    if (!contours || contours->IsEmpty())
        return;

    // AddContours takes the contours over and, asked for a toolpath outline, puts them all in one
    // container, which the cast below recovers. It returns null when the job has no active layer.
    // Sheet -1 selects the active sheet.
    vcCadObject* made = AddContours(contours.release(), true, true, int(kCreateVectorsString), true, nullptr, -1);
    if (auto* outline = dynamic_cast<vcCadToolpathOutline*>(made)) {
        // The link is made in both directions: the outline records the toolpath's id, and the
        // toolpath gets an entity group holding the outline's id.
        outline->AddToolpathId(toolpath->GetUUID());
        auto* group = new veEntityGroup;
        group->AddId(outline->GetId());
        toolpath->SetEntityGroup(group);
        if (picture)
            outline->SetImage(picture.release(), corner ? *corner : gePoint2(), width, height, m_outlineImageFlag);
    }
    m_frame->Show3dView();
}

// Draws the heights as greys from black at the lowest cell to nearly white at the highest. The
// caller owns the returned image; null means a model without tiles or cells, or an image that
// could not be allocated.
QImage* KorvaneCadDoc::CreateReliefPreviewImage(const cmMeshModel* model)
{
    if (!model || !model->HasTiles() || model->GetCellsX() <= 0 || model->GetCellsY() <= 0)
        return nullptr;
    auto picture = std::make_unique<QImage>(model->GetCellsX(), model->GetCellsY(), QImage::Format_RGB888);
    if (picture->isNull())
        return nullptr;
    // The range of the cells that have a height (the model's own range counts 0 in below a positive minimum).
    float minZ = 0.0f;
    float maxZ = 0.0f;
    bool any = false;
    for (int i = 0; i < model->GetCellsY(); ++i)
        for (int j = 0; j < model->GetCellsX(); ++j) {
            const float z = model->GetHeight(j, i);
            if (z == kUnsetHeight)
                continue;
            // The first cell with a height sets both ends of the range; otherwise the starting 0
            // would count as a height.
            minZ = any ? std::min(minZ, z) : z;
            maxZ = any ? std::max(maxZ, z) : z;
            any = true;
        }
    const double step = (double(maxZ) - double(minZ)) / 245.0;
    for (int i = 0; i < model->GetCellsY(); ++i)
        for (int j = 0; j < model->GetCellsX(); ++j) {
            const float z = model->GetHeight(j, i);
            QRgb colour = kNoHeightColour;
            if (z != kUnsetHeight) {
                // For heights from 2 to 12 the step is 10 / 245, so a height of 7 gives 122.5, cut
                // to 122. A flat model has a step of 0 and becomes black instead of dividing by
                // zero.
                const int v = step == 0.0 ? 0 : int((double(z) - double(minZ)) / step);
                colour = qRgb(v, v, v);
            }
            picture->setPixel(j, PictureLine(*model, i), colour);
        }
    return picture.release();
}

// Changes the image in place: cells without height become green and the rest turn grey. When it
// returns false the image is untouched.
bool KorvaneCadDoc::MaskImageWithRelief(QImage* image, const cmMeshModel* model)
{
    if (!image || !model || !model->HasTiles())
        return false;
    if (image->width() != model->GetCellsX() || image->height() != model->GetCellsY()) {
        utMessageBox(QStringLiteral("Image and mask relief are different sizes!"), MB_USERICON);
        return false;
    }
    // In a palette image setPixel would expect a colour index, so the image is first brought to a
    // format that takes colours directly.
    if (image->format() != QImage::Format_RGB888)
        *image = image->convertToFormat(QImage::Format_RGB888);
    for (int i = 0; i < model->GetCellsY(); ++i)
        for (int j = 0; j < model->GetCellsX(); ++j) {
            const int line = PictureLine(*model, i);
            if (model->GetHeight(j, i) == kUnsetHeight) {
                image->setPixel(j, line, kNoHeightColour);
                continue;
            }
            const QRgb pixel = image->pixel(j, line);
            // Weighted brightness squeezed from 0..255 into about 5..250: black becomes 5, and
            // pure red, with brightness 76.5, gives 78.5, cut to 78.
            const int v = int((0.3 * qRed(pixel) + 0.59 * qGreen(pixel) + 0.11 * qBlue(pixel)) / 255.0 * 245.0 + 5.0);
            image->setPixel(j, line, qRgb(v, v, v));
        }
    return true;
}
