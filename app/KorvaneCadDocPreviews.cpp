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

#include <memory>
#include <new>
#include <vector>

namespace {

// The tool type whose toolpaths the outline conversion traces in its special mode.
constexpr int kSpecialOutlineToolType = 9;

} // namespace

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
    RemoveToolpathPreview(id, false);
    auto* preview = new (std::nothrow) vcCadToolpathPreview(id, paths, previewKind, width, widthInMM, startMarker);
    if (!preview) {
        delete paths;
        RedrawView(true);
        return;
    }
    m_layers.GetToolpathPreviewLayer(true)->AddObject(preview, true);
    AddUndoState(new umVectorCreateState(int(kCreateToolpathString), preview));
    RedrawView(true);
}

bool KorvaneCadDoc::RemoveToolpathPreview(const UUID& toolpathId, bool redraw)
{
    bool found = false;
    for (POSITION pos = m_layers.GetHeadPosition(); pos;) {
        vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
        std::vector<vcCadToolpathPreview*> matches;
        for (POSITION o = layer->GetObjects().GetHeadPosition(); o;) {
            auto* preview = dynamic_cast<vcCadToolpathPreview*>(vcCadObjectList::GetNext(o));
            if (preview && preview->GetToolpathId() == toolpathId)
                matches.push_back(preview);
        }
        for (vcCadToolpathPreview* preview : matches) {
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
    std::unique_ptr<QImage> picture(image);
    if (!toolpath)
        return;
    const bool inMM = mcGetMaterialBlock().IsInMM();
    const bool special = toolpath->GetTool() && toolpath->GetTool()->GetToolType() == kSpecialOutlineToolType;
    mcKerfixToContours trace(toolpath, mcGetMaterialBlock().GetMaterialSurfaceZ(), inMM ? 0.01 : 0.001, special, true);
    std::unique_ptr<vdContourGroup> contours;
    if (mcWalkToolpathMoves(trace, *toolpath)) {
        trace.EndOutput();
        contours.reset(trace.TakeResult());
    }
    if (!contours || contours->IsEmpty())
        return;

    vcCadObject* made = AddContours(contours.release(), true, true, int(kCreateVectorsString), true, nullptr, -1);
    if (auto* outline = dynamic_cast<vcCadToolpathOutline*>(made)) {
        outline->AddToolpathId(toolpath->GetUUID());
        auto* group = new veEntityGroup;
        group->AddId(outline->GetId());
        toolpath->SetEntityGroup(group);
        if (picture)
            outline->SetImage(picture.release(), corner ? *corner : gePoint2(), width, height, m_outlineImageFlag);
    }
    m_frame->Show3dView();
}
