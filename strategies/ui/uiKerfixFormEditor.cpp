// V-bit carving toolpaths edited and recalculated: the edit command opens the carving form loaded from the
// toolpath, and Recalculate All carves the toolpath's source vectors again from what its parts keep (both parts
// answer to "KerfixFlatToolpathDialog"; the manager recalculates one toolpath of each association).

#include "strategies/KerfixToolpath.h"
#include "strategies/ui/uiKerfixForm.h"
#include "strategies/ui/uiToolpathFormEditors.h"

#include "engines/vdProgress.h"

namespace {

const uiToolpathEditorRegistration s_kerfixEditor(
    "KerfixFlatToolpathDialog",
    [](mcToolpath* toolpath) {
        auto* form = new uiKerfixForm(0);
        if (!form->LoadFromToolpath(toolpath)) {
            delete form;
            return uiToolpathFormShow{};
        }
        return uiToolpathFormShow{form, uiKerfixForm::kTemplate, uiKerfixForm::kCaption, uiKerfixForm::kHeaderBitmap};
    },
    [](mcToolpath* toolpath, const mcToolpathPosData& setup, utProgressBar* progress) {
        return RecalculateKerfixToolpath(toolpath, setup, dynamic_cast<vdProgress*>(progress));
    });

} // namespace
