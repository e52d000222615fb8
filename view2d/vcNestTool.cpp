/*
 * Adds copy counts to the select tool's feedback. On the pass after the objects it walks the
 * document's selection and writes each count as transparent text over its object. It changes
 * neither the objects nor the selection, so it can run at each repaint.
 */
#include "view2d/vcNestTool.h"

#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcSelectionList.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcViewDocument.h"

namespace {
const QString kCopiesParameter = QStringLiteral("nestNumCopies");
}

vcNestTool::vcNestTool(vcViewDocument* doc)
    : vcSelectTool(QStringLiteral("vcNestTool"), doc, /*clickOnly=*/false, /*transformAllowed=*/false)
{
}

vcNestTool::~vcNestTool() = default;

void vcNestTool::DrawFeedback(vcCadViewFrame* view, bool prePass)
{
    vcSelectTool::DrawFeedback(view, prePass);
    vcViewDocument* doc = GetDocument();
    if (prePass || !view || !doc)
        return;
    vcCadLayerManager* layers = doc->GetLayerManager();
    vcSelectionList* selection = doc->GetSelection();
    if (!layers || layers->GetActiveSheet() != 0 || !selection || selection->IsEmpty())
        return;
    for (POSITION pos = selection->GetHeadPosition(); pos;) {
        // GetNext moves pos on before any test, so the continue statements below cannot stall the
        // loop.
        vcCadObject* obj = vcCadObjectList::GetNext(pos);
        if (!obj || !obj->ParameterExists(kCopiesParameter, UTP_INT))
            continue;
        const int copies = obj->GetIntParameter(kCopiesParameter, 1, false);
        const geBox2& box = obj->GetBoundingBox();
        // A count of 1 or less gets no text, and an object without a valid box has no centre to
        // put it at.
        if (copies <= 1 || box.IsInvalid())
            continue;
        const QPoint centre = view->WorldToScreen(box.Centre());
        view->DrawTipText(QString::asprintf("%d", copies), centre.x(), centre.y(), nullptr, nullptr,
                          /*transparent=*/true, kCentreAnchor, kCopiesColour);
    }
}
