// The program's own clipboard block of drawing objects: the objects in the archive encoding of the job file,
// tagged with the units of the job they came from, under a MIME type of the program, so that objects move
// between jobs and between two running copies of the program.
//
// The block: version (4 bytes, 2), a reserved flag (1 byte, written 0, ignored), the source units (1 byte, 1
// for millimetres), then one vcCadObjectList written as an object (never owning).

#include "app/KorvaneCadDoc.h"

#include "app/KorvaneDocFrame.h"
#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcCadToolpathOutline.h"
#include "geometry/geFunctions.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "resources/kfxStringTable.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

#include <memory>

const char* const KorvaneCadDoc::kClipboardMimeType = "application/x-korvane-vectordata-v3";

namespace {

constexpr int kPasteString = 322;
constexpr int kCopyFailedString = 321;
constexpr int kOpenFailedString = 323;
constexpr int kCutString = 324;
// Another program may hold the clipboard for a moment: one more try after this wait.
constexpr int kClipboardRetryMs = 500;
// Plain text that is a script for the program begins with this line.
constexpr char kClipboardScriptMarker[] = "-- KORVANE LUA SCRIPT";
// The scaling kind asked of the objects before a paste changes their units.
constexpr int kScaleKind = 8;

// The clipboard of the running program; null where the process has no windowing (command-line tools).
QClipboard* Clipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

// The clipboard's data, with the one retry after a pause when it cannot be had at once; null after message 323
// (through the document) when it cannot be had at all.
const QMimeData* OpenClipboardData(KorvaneCadDoc& doc)
{
    QClipboard* clipboard = Clipboard();
    if (!clipboard)
        return nullptr;
    const QMimeData* data = clipboard->mimeData();
    if (!data) {
        QThread::msleep(kClipboardRetryMs);
        data = clipboard->mimeData();
    }
    if (!data)
        doc.ShowMessage(kOpenFailedString, kfxLoadString(kOpenFailedString));
    return data;
}

} // namespace

bool KorvaneCadDoc::ClipboardOffersPaste()
{
    // Asking another program for the clipboard's formats and text takes a round trip each time: the answer is
    // kept until the clipboard changes.
    static bool known = false;
    static bool offers = false;
    QClipboard* clipboard = Clipboard();
    if (!clipboard)
        return false;
    static const bool followed = [clipboard] {
        QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [] { known = false; });
        return true;
    }();
    (void)followed;
    if (!known) {
        offers = ClipboardHasVectors() || !ClipboardScriptText().isEmpty();
        known = true;
    }
    return offers;
}

QByteArray KorvaneCadDoc::ClipboardScriptText()
{
    QClipboard* clipboard = Clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasText())
        return QByteArray();
    const QByteArray text = data->text().toUtf8();
    return text.startsWith(kClipboardScriptMarker) ? text : QByteArray();
}

bool KorvaneCadDoc::CutSelectedVectors()
{
    if (!GetCadView() || !CopySelectedVectors())
        return false;
    AddUndoState(new umBatchUndoRedoState(kCutString, true));
    DeleteSelectedObjects();
    AddUndoState(new umBatchUndoRedoState(kCutString, false));
    return true;
}

QByteArray KorvaneCadDoc::WriteClipboardBlock(const vcCadObjectList& list, bool inMM)
{
    fwMemFile memory;
    {
        fwArchive ar(&memory, fwArchive::store);
        ar << kClipboardVersion << uint8_t(0) << uint8_t(inMM ? 1 : 0);
        ar.WriteObject(&list);
        ar.Close();
    }
    const std::vector<uint8_t>& data = memory.Data();
    return QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
}

vcCadObjectList* KorvaneCadDoc::ReadClipboardBlock(const QByteArray& bytes, bool* inMM, QString* error)
{
    try {
        fwMemFile memory(bytes.constData(), size_t(bytes.size()));
        fwArchive ar(&memory, fwArchive::load);
        if (ar.ReadInt32() != kClipboardVersion)
            throw fwTextException("KorvaneCadDoc::DoEditPaste - wrong version");
        uint8_t reserved = 0;
        uint8_t units = 0;
        ar >> reserved >> units;
        std::unique_ptr<vcCadObjectList> list(ar.ReadObjectOf<vcCadObjectList>());
        if (!list || !ar.LastObjectWasNew())
            throw fwTextException("KorvaneCadDoc::DoEditPaste - no objects");
        if (inMM)
            *inMM = units != 0;
        return list.release();
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return nullptr;
    }
}

bool KorvaneCadDoc::ClipboardHasVectors()
{
    QClipboard* clipboard = Clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasFormat(QString::fromLatin1(kClipboardMimeType));
}

bool KorvaneCadDoc::CopyToClipboard(const vcCadObjectList& list)
{
    if (list.IsEmpty() || !GetCadView())
        return false;
    QByteArray block;
    try {
        block = WriteClipboardBlock(list, InMM());
    } catch (const std::exception&) {
        return false;
    }
    QClipboard* clipboard = Clipboard();
    if (!clipboard)
        return false;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kClipboardMimeType), block);
    clipboard->setMimeData(data);
    if (!ClipboardHasVectors()) {
        ShowMessage(kCopyFailedString, kfxLoadString(kCopyFailedString));
        return false;
    }
    return true;
}

bool KorvaneCadDoc::CopySelectedVectors()
{
    if (m_selection.IsEmpty() || !GetCadView())
        return false;
    vcCadObjectList list(false);
    for (POSITION pos = m_selection.GetHeadPosition(); pos;) {
        vcCadObject* obj = vcCadObjectList::GetNext(pos);
        if (!obj->IsKindOf(vcCadToolpathOutline::ThisClass()))
            list.AddTail(obj);
    }
    const bool copied = !list.IsEmpty() && CopyToClipboard(list);
    list.RemoveAll();
    return copied;
}

bool KorvaneCadDoc::CopyObjectToClipboard(vcCadObject* object)
{
    if (!object)
        return false;
    vcCadObjectList list(false);
    list.AddTail(object);
    const bool copied = CopyToClipboard(list);
    list.RemoveAll();
    return copied;
}

bool KorvaneCadDoc::DoEditPaste(int keepLayers)
{
    if (!ClipboardHasVectors()) {
        // A script on the clipboard runs only when the user agrees to it after seeing its first lines.
        const QByteArray script = ClipboardScriptText();
        if (!script.isEmpty())
            m_frame->RunClipboardScript(script, true);
        return false;
    }
    if (!GetCadView())
        return false;
    const QMimeData* data = OpenClipboardData(*this);
    if (!data)
        return false;
    const QByteArray block = data->data(QString::fromLatin1(kClipboardMimeType));
    if (block.isEmpty())
        return false;
    if (vcCadLayer* active = m_layers.PeekActiveLayer())
        active->SetVisible(true);
    bool sourceInMM = true;
    QString error;
    std::unique_ptr<vcCadObjectList> list(ReadClipboardBlock(block, &sourceInMM, &error));
    if (!list)
        return false; // a block of another version or a damaged one pastes nothing, silently
    if (!list->IsEmpty()) {
        m_selection.Clear();
        list->CreateNewIds();
        AddUndoState(new umVectorCreateState(kPasteString, list.get()));
        const bool jobInMM = InMM();
        if (sourceInMM != jobInMM) {
            const double f = sourceInMM ? 1.0 / 25.4 : 25.4;
            const geMatrix3 m = ScalingMatrix2D(gePoint2(0.0, 0.0), geVector2(f, f));
            for (POSITION pos = list->GetHeadPosition(); pos;) {
                vcCadObject* obj = vcCadObjectList::GetNext(pos);
                if (!obj->IsModelPreview() && obj->CanTransform(kScaleKind))
                    obj->Transform(m);
            }
        }
        // The objects go to the layers first, then into the selection, in the block's order.
        std::vector<vcCadObject*> pasted;
        for (POSITION pos = list->GetHeadPosition(); pos;)
            pasted.push_back(vcCadObjectList::GetNext(pos));
        list->SetOwning(false);
        if (!m_layers.AddObjects(list.get(), keepLayers != 0, false)) {
            // What no layer took is deleted with the list.
            list->SetOwning(true);
            for (POSITION pos = list->GetHeadPosition(); pos;)
                std::erase(pasted, vcCadObjectList::GetNext(pos));
        }
        for (vcCadObject* obj : pasted)
            m_selection.Add(obj, true, true);
        m_selection.GroupSelectionFinished();
    }
    RedrawView(true);
    m_frame->UpdateStatusBar();
    return true;
}
