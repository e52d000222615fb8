// The job's import of PostScript, EPS, AI and PDF files: the converter's contours on a layer of their own, or on
// one layer per page, as one undo step.

#include "app/KorvaneCadDoc.h"

#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umLayerCreateState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/veEntityGroup.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "io/PScriptConverter.h"
#include "resources/kfxStringTable.h"
#include "util/utAppServices.h"
#include "util/utInstallFolder.h"
#include "util/utMessageBox.h"

#include <array>
#include <memory>

namespace {

constexpr unsigned kOpenFailedString = 162;   // "Falhou a abertura do ficheiro EPS/AI/PDF\nCódigo do Erro %d"
constexpr unsigned kOnlyImagesString = 163;   // no vector data: "probably only images"
constexpr unsigned kImportLayerString = 469;  // "Importar"
constexpr unsigned kPageLayerString = 531;    // "Página %d"
constexpr int kImportUndoString = 500;        // "Importar Ficheiro"
constexpr int kCreateLayerUndoString = 457;   // "Criar Camada"
constexpr int kMaxPages = 199;                // more pages than this, or fewer than 2: one layer

} // namespace

// A null layerName means the contours go into the job without undo states; any other name makes
// the import one undo batch. Both early failures show a message and return false before a layer or
// object is added.
bool KorvaneCadDoc::AddImportedObjects(const QString& path, const QString& layerName, geBox2* bounds,
                                       veEntityGroup* ids)
{
    // Done before anything can fail, so after an early return the caller finds an invalid box, not
    // stale values.
    if (bounds)
        bounds->SetInvalid();
    HideSplashScreen();
    PScriptConverter converter;
    converter.Convert(path, GetInstallFolder());
    if (converter.GetStatus() != PScriptConverter::kConverted) {
        utMessageBox(QString::asprintf(qUtf8Printable(kfxLoadString(kOpenFailedString)), converter.GetStatus()));
        return false;
    }
    std::unique_ptr<vdContourGroup> contours(converter.TakeContours(InMM()));
    if (!contours || contours->IsEmpty()) {
        utMessageBox(kfxLoadString(kOnlyImagesString));
        return false;
    }
    // Must come before the loop below, which empties the group contour by contour.
    if (bounds)
        contours->MergeBoundingBox(*bounds);
    const int pages = converter.GetPageNumber();
    const bool pageMode = pages >= 2 && pages <= kMaxPages;
    // Tests for null, not for empty: an empty but non-null name still takes the undo path.
    const bool intoOpenJob = !layerName.isNull();

    vcCadLayer* layer = nullptr;
    if (intoOpenJob) {
        m_undo.AddState(new umBatchUndoRedoState(kImportUndoString, true));
        SetModifiedFlag(true);
        if (!pageMode) {
            layer = new vcCadLayer(kfxLoadString(kImportLayerString) + QLatin1String(" - ") + layerName);
            m_layers.AddLayer(layer, -1);
            m_undo.AddState(new umLayerCreateState(kCreateLayerUndoString, layer));
        }
    } else if (!pageMode) {
        layer = m_layers.GetActiveLayer(); // "Camada 1" is made when there is none
    } else if (bounds) {
        bounds->Merge(0.0, 0.0);
    }

    // the objects for the undo state even when the caller wants no identifiers
    veEntityGroup ownIds;
    veEntityGroup* made = ids ? ids : &ownIds;
    // Indexed by the page number itself, 0 to 199, hence the extra slot. Each page's layer is
    // looked up or created once, then reused for its later contours.
    std::array<vcCadLayer*, kMaxPages + 1> pageLayers{};
    bool complete = true;
    while (vdContour* contour = contours->RemoveHead()) {
        vcCadLayer* target = layer;
        if (pageMode) {
            int page = contour->GetTag();
            // The tag holds the page number. Tags outside the array fall back to page 1: -1 and
            // 200 both become 1, while 0 stays 0.
            if (page < 0 || page > kMaxPages)
                page = 1;
            if (!pageLayers[size_t(page)]) {
                const QString name = QString::asprintf(qUtf8Printable(kfxLoadString(kPageLayerString)), page);
                // A layer already bearing the page's name is reused and gets no creation state, so
                // undo covers just the layers made here.
                vcCadLayer* pageLayer = m_layers.FindLayerWithName(name);
                if (!pageLayer) {
                    pageLayer = new vcCadLayer(name);
                    if (m_layers.AddLayer(pageLayer, -1)) {
                        if (intoOpenJob)
                            m_undo.AddState(new umLayerCreateState(kCreateLayerUndoString, pageLayer));
                    } else {
                        // A refused layer still belongs to this method, so it is freed and the
                        // active layer stands in, if there is one.
                        delete pageLayer;
                        pageLayer = m_layers.PeekActiveLayer();
                    }
                }
                pageLayers[size_t(page)] = pageLayer;
            }
            target = pageLayers[size_t(page)];
        }
        // The contour has already left the group, so it must be deleted here. Objects added
        // earlier stay in the job, and the result is false.
        if (!target) {
            delete contour;
            complete = false;
            break;
        }
        // The page number has served its purpose by now; clearing it earlier would lose the page.
        contour->SetTag(-1);
        auto* object = new vcCadContour(contour);
        target->AddObject(object, /*stampSheet=*/true);
        made->AddId(object->GetId());
    }
    if (intoOpenJob) {
        if (made->GetCount() > 0)
            m_undo.AddState(new umVectorCreateState(kImportUndoString, made));
        // Closes the batch opened above, also when the loop stopped early.
        m_undo.AddState(new umBatchUndoRedoState(kImportUndoString, false));
    }
    contours.reset();
    RedrawView(true);
    return complete;
}
