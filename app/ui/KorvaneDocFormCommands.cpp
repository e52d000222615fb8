// The job's commands that open a drawing or transform form in the drawing pane's tool box, and the tool and
// guide commands beside them.

#include "app/ui/KorvaneApp.h"

#include "app/KorvaneCadDoc.h"
#include "app/ui/KorvaneAppToolbox.h"
#include "app/ui/MainFrame.h"
#include "forms/ui/BlockCopyForm.h"
#include "forms/ui/COffsetForm.h"
#include "forms/ui/JoinForm.h"
#include "forms/ui/uiCurveFitForm.h"
#include "forms/ui/uiFitVectorsForm.h"
#include "forms/ui/uiFilletForm.h"
#include "forms/ui/uiMeasureForm.h"
#include "forms/ui/uiNestingForm.h"
#include "forms/ui/uiPasteAlongVectors.h"
#include "forms/ui/uiPlateProductionDialog.h"
#include "util/utMessageBox.h"
#include "forms/ui/uiPolylineForm.h"
#include "forms/ui/uiTrimForm.h"
#include "forms/ui/uiWrapTextDialog.h"
#include "forms/ui/uiShapeForms.h"
#include "forms/ui/uiTextAutoLayoutForm.h"
#include "view2d/vcGuideLine.h"
#include "view2d/vcTransformFormWidgets.h"

#include <functional>
#include <memory>

namespace {

// One row of the form table: what to build, where it shows and whether showing it changes the job.
struct FormCommand
{
    unsigned id;
    int templateId;
    int captionId;
    int iconId;
    bool setsModified;
};

constexpr FormCommand kFormCommands[] = {
    {32925, 230, 164, 230, true},   // Mover
    {32926, 229, 161, 229, true},   // Escalar
    {32927, 232, 184, 232, true},   // Rodar
    {32928, 233, 185, 233, true},   // Espelhar
    {32994, 249, 222, 249, true},   // Juntar Vectores
    {32827, 234, 213, 234, true},   // Desenhar Rectângulo
    {32829, 425, 214, 32829, true}, // Desenhar Elipse
    {32787, 236, 119, 236, false},  // Centro e Raio
    {32848, 457, 507, 457, false},  // Desenhar Polilinha Recta
    {32828, 478, 516, 478, false},  // Desenhar Polígono
    {33155, 479, 517, 479, false},  // Desenhar Estrela
    {33161, 480, 519, 480, false},  // Arredondar
    {33127, 348, 427, 348, false},  // Medir/Inspeccionar
    {33252, 607, 727, 607, false},  // Trim Vectors
    {33221, 543, 596, 543, false},  // Unir Vectores (curve fitting)
    {33126, 347, 417, 347, true},   // Vectorizar Imagem
    {33134, 426, 495, 426, false},  // Texto Numa Curva
    {32867, 166, 120, 166, false},  // Desfasar
    {33133, 424, 487, 424, false},  // Multiplicação
    {33144, 458, 509, 458, false},  // Colar ao Longo de Vectores
    {33172, 561, 678, 33172, false}, // Ordenar Vectores Seleccionados (nesting)
};

constexpr unsigned kSmoothPolylineCommand = 32826;
constexpr unsigned kWriteTextCommand = 32831; // "Escrever Texto": the plain form unless the text is in an area
constexpr unsigned kAreaTextCommand = 33055;  // "Texto em Área": the area form unless the text is plain
constexpr unsigned kPlateProductionCommand = 33130;
constexpr unsigned kVectoriseCommand = 33126;
constexpr unsigned kGuidesVisibleCommand = 33159;
constexpr unsigned kDeleteAllGuidesCommand = 33160;

// The form of a command, with the hook through which it asks to be closed.
utTaskPanelDlg* MakeForm(unsigned id, KorvaneCadDoc* doc, std::function<void()> close)
{
    auto withClose = [&close](auto* form) {
        form->closeRequested = close;
        return form;
    };
    switch (id) {
    case 32925: return withClose(new MoveForm(doc));
    case 32926: return withClose(new SizeForm(doc));
    case 32927: return withClose(new RotateForm(doc));
    case 32928: return withClose(new MirrorForm(doc));
    case 32994:
        return withClose(new JoinForm(doc));
    case 32827: return withClose(new RectangleEllipseForm(doc, true));
    case 32829: return withClose(new RectangleEllipseForm(doc, false));
    case 32787: return withClose(new uiCircleForm(doc));
    case 32848: return withClose(new uiPolylineForm(doc));
    case 32828: return withClose(new uiPolygonForm(doc));
    case 33155: return withClose(new uiStarForm(doc));
    case 33161: return withClose(new uiFilletForm(doc));
    case 33127: return withClose(new uiMeasureForm(doc));
    case 33252: return withClose(new uiTrimForm(doc));
    case 33221: return withClose(new uiCurveFitForm(doc));
    case 33126: {
        auto* form = withClose(new uiFitVectorsForm(doc));
        form->lastUndoStateId = [doc](UUID* id) { return doc->GetLastUndoStateId(id); };
        form->undo = [doc] { doc->OnEditUndo(); };
        return form;
    }
    case 33134: {
        auto* form = withClose(new uiWrapTextDialog(doc));
        form->lastUndoStateId = [doc](UUID* id) { return doc->GetLastUndoStateId(id); };
        form->undoLast = [doc] { doc->OnEditUndo(); };
        return form;
    }
    case 32867: return withClose(new COffsetForm(doc));
    case 33133: return withClose(new BlockCopyForm(doc));
    case 33144: return withClose(new uiPasteAlongVectors(doc));
    case 33172: return withClose(new uiNestingForm(doc));
    default: return nullptr;
    }
}

// The plate production dialog on the selection, modal; without a selection message 480.
void RunPlateProduction(KorvaneCadDoc* doc, QWidget* parent)
{
    if (doc->GetSelection()->IsEmpty()) {
        utMessageBoxId(uiPlateProductionDialog::kSelectionMessage, 0x80);
        return;
    }
    uiPlateProductionDialog dialog(doc, parent);
    KorvaneApp::AddFormAccelerators(&dialog);
    dialog.DoModal();
}

} // namespace

bool KorvaneApp::OnDocFormCommand(unsigned commandId)
{
    if (!m_doc || !m_mainFrame)
        return false;
    if (commandId == kSmoothPolylineCommand) {
        m_doc->SetCurrentTool(QStringLiteral("vcDrawSmoothPolylineTool"));
        return true;
    }
    if (commandId == kPlateProductionCommand) {
        if (!m_doc->IsWorking())
            RunPlateProduction(m_doc.get(), m_mainFrame.get());
        return true;
    }
    if (commandId == kGuidesVisibleCommand || commandId == kDeleteAllGuidesCommand) {
        if (vcGuideLineManager* guides = m_doc->GetGuideManager()) {
            if (commandId == kGuidesVisibleCommand)
                guides->SetShown(!guides->IsShown());
            else
                guides->DeleteAllGuides();
            m_doc->RedrawView(true);
        }
        return true;
    }
    if (commandId == kWriteTextCommand || commandId == kAreaTextCommand) {
        bool selectedInArea = false;
        const bool oneText = GetSelectedTextAutoLayout(m_doc.get(), &selectedInArea);
        const bool area = commandId == kAreaTextCommand ? !oneText || selectedInArea : oneText && selectedInArea;
        MainFrame* frame = m_mainFrame.get();
        auto* form = new uiTextAutoLayoutForm(m_doc.get(), area);
        form->closeRequested = [frame] {
            frame->GetDrawingToolbox().RemoveDialog();
            frame->BuildDrawingTab();
        };
        KorvaneAppToolbox& box = m_mainFrame->GetDrawingToolbox();
        box.RemoveAll();
        box.ShowDialog(form, form->TemplateId(), form->CaptionId(), form->TemplateId());
        m_doc->SetModifiedFlag(true);
        return true;
    }
    for (const FormCommand& c : kFormCommands) {
        if (c.id != commandId)
            continue;
        if (commandId == kVectoriseCommand && m_doc->IsWorking())
            return true; // not while the program is busy
        KorvaneAppToolbox& box = m_mainFrame->GetDrawingToolbox();
        MainFrame* frame = m_mainFrame.get();
        // A form that closes itself leaves the tool box to the drawing tab again.
        utTaskPanelDlg* form = MakeForm(commandId, m_doc.get(), [frame] {
            frame->GetDrawingToolbox().RemoveDialog();
            frame->BuildDrawingTab();
        });
        if (form->IsFullPanel())
            box.RemoveAll();
        box.ShowDialog(form, c.templateId, c.captionId, c.iconId);
        if (c.setsModified)
            m_doc->SetModifiedFlag(true);
        return true;
    }
    return false;
}
