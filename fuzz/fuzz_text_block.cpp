// Feeds arbitrary bytes to the readers of text blocks (a block record with its lines, words, characters, base
// curve and arc text) and of the fitting constraints and merge variables. A block read is then used as the
// program uses it: boxes, the layout walk, hit tests, the text cursor, contour copies, merge fields, copies,
// splitting into lines, the arc handles and writing it again. Anything but a clean refusal is a fault.
#include "drawing/txtArcText.h"
#include "drawing/txtBlock.h"
#include "drawing/txtConstraints.h"
#include "drawing/txtCursorHitInfo.h"
#include "drawing/txtVariableList.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadObjectList.h"
#include "geometry/vdContourGroup.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

void Exercise(txtBlock& block)
{
    const geBox2 box = block.GetBoundingBox();
    if (!box.IsInvalid()) {
        vCursorHitQuery query(nullptr, box.Centre(), 0.01 + 0.1 * box.MaxLength(), 3);
        block.HitTest(&query);
        block.HitTestBox(box, true, nullptr);
        block.HitTestBox(box, false, nullptr);
        txtTextHit hit;
        if (block.HitTestText(box.Centre(), &hit))
            block.AdjustSpacing(&hit, true, 0.1, 0.1);
    }
    vdContourGroup copies(true);
    bool flag = true;
    block.AddContourCopy(&copies, 0.01, &flag);
    txtVariableList variables(true);
    block.CollectVariables(&variables);
    std::unique_ptr<vcCadObject> copy(block.Clone());
    std::unique_ptr<vcCadObjectList> lines(block.SplitIntoLines());
    if (txtArcText* arc = block.GetArcText()) {
        for (int kind = 1; kind <= 7; ++kind)
            arc->GetHandlePosition(kind);
        arc->GetHandleBox();
    }
    fwMemFile out;
    fwArchive ar(&out, fwArchive::store);
    ar.WriteObject(&block);
    ar.Close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0] % 3;
    fwMemFile file(data + 1, size - 1);
    try {
        fwArchive ar(&file, fwArchive::load);
        if (mode == 0) {
            std::unique_ptr<txtBlock> block(ar.ReadObjectOf<txtBlock>());
            if (block)
                Exercise(*block);
        } else if (mode == 1) {
            std::unique_ptr<txtConstraints> constraints(ar.ReadObjectOf<txtConstraints>());
        } else {
            std::unique_ptr<txtVariableList> list(ar.ReadObjectOf<txtVariableList>());
        }
    } catch (const fwException&) {
    }
    return 0;
}
