/*
 * Sets up a job document with no visible window, fills it with fixture contours and reports what
 * happened to it. The constructor builds the document on a material block, and AddFixture then
 * adds and selects the contours. Messages and sounds are caught by sinks installed for the life of
 * the job, and the document notes the ids of its own messages. The reporting methods turn these
 * records, the undo states and the objects into JSON or fixture text.
 */
#include "tools/kfxtool/kfxFormJob.h"

#include "app/KorvaneNewDocumentRequest.h"
#include "drawing/umUndoRedoState.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcSelectionList.h"
#include "geometry/geMatrix3.h"
#include "geometry/vdContourFixture.h"
#include "machining/mcMaterialBlock.h"
#include "tools/kfxtool/kfxUndoKinds.h"

#include <QJsonObject>
#include <QSettings>

// Notes the id, which the sink's record lacks, then lets the base class show the message as usual.
// Messages later pairs the two records.
void kfxFormJob::Document::ShowMessage(int id, const QString& text)
{
    QJsonObject m;
    m[QStringLiteral("id")] = id;
    m[QStringLiteral("text")] = text;
    shown.append(m);
    KorvaneCadDoc::ShowMessage(id, text);
}

kfxFormJob::kfxFormJob(bool inch) : m_messagesInstalled(&m_messageSink), m_soundsInstalled(&m_sounds)
{
    // Affects only settings objects created afterwards, so it has to come before the document is
    // made.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    auto* block = new mcMaterialBlock;
    block->SetBlock(!inch, 1000.0, 1000.0, 20.0, BLC, gePoint2(0.0, 0.0), Z_TOP);
    // Handed to nothing below, but it lives until the constructor ends and so still exists during
    // OnNewDocument.
    KorvaneNewDocumentRequest request(QString(), block);
    m_doc = std::make_unique<Document>(&m_frame);
    m_doc->AddView(&m_view);
    m_doc->OnNewDocument();
}

kfxFormJob::~kfxFormJob()
{
    // The view is detached and the document destroyed while the frame, the view and the sinks
    // still exist.
    m_doc->RemoveView(&m_view);
    m_doc.reset();
}

// The file is read and the layer found before anything is added, so a failure leaves the job
// unchanged.
bool kfxFormJob::AddFixture(const QString& path, QString* error)
{
    vdContourFixture::ContourList contours;
    try {
        contours = vdContourFixture::ReadFile(path);
    } catch (const vdContourFixtureError& e) {
        *error = QStringLiteral("%1: %2").arg(path, QString::fromStdString(e.what()));
        return false;
    }
    vcCadLayerManager* layers = m_doc->GetLayerManager();
    vcCadLayer* layer = layers->FindLayerWithName(QStringLiteral("Camada 1"));
    if (!layer) {
        *error = QStringLiteral("the job has no layer \"Camada 1\"");
        return false;
    }
    vcSelectionList* selection = m_doc->GetSelection();
    for (auto& c : contours) {
        if (!c)
            continue;
        auto* obj = new vcCadContour(c.release());
        layer->AddObject(obj, true);
        selection->Add(obj, true, true);
    }
    // Called once, after the last object has been added to the selection.
    selection->GroupSelectionFinished();
    return true;
}

// Walks both records in step. If the sink holds A, B, C and the document noted only B with id 12,
// the ids come out as 0, 12, 0: next moves on only when the texts match.
QJsonArray kfxFormJob::Messages() const
{
    QJsonArray all;
    qsizetype next = 0;
    for (const utRecordingMessageSink::Message& m : m_messageSink.messages) {
        QJsonObject item;
        int id = 0;
        if (next < m_doc->shown.size() && m_doc->shown[next].toObject()[QStringLiteral("text")].toString() == m.text)
            id = m_doc->shown[next++].toObject()[QStringLiteral("id")].toInt();
        item[QStringLiteral("id")] = id;
        item[QStringLiteral("text")] = m.text;
        all.append(item);
    }
    return all;
}

QJsonArray kfxFormJob::UndoAfter(int kept)
{
    const auto& states = m_doc->GetUndoManager().UndoStates(); // newest first
    QJsonArray added;
    // The list is newest first, so counting down gives oldest first. With 5 states and 3 kept, i
    // runs 1, 0; with no new states the loop does not run.
    for (int i = int(states.size()) - kept - 1; i >= 0; --i)
        added.append(QJsonArray{kfxUndoKind(states[size_t(i)].get()), states[size_t(i)]->GetTextId()});
    return added;
}

int kfxFormJob::Beeps() const
{
    int n = 0;
    for (const utRecordingSoundSink::Sound& s : m_sounds.sounds)
        n += s.tone ? 1 : 0;
    return n;
}

QString kfxFormJob::FixtureText(const std::vector<vcCadObject*>& objects)
{
    std::vector<const vdContour*> list;
    // A std::function because the lambda calls itself for nested groups. Objects that are neither
    // contour nor group, or that hold no contour, are skipped.
    std::function<void(vcCadObject*)> add = [&](vcCadObject* obj) {
        if (auto* contour = fwDynamicCast<vcCadContour>(obj)) {
            if (contour->GetContourConst())
                list.push_back(contour->GetContourConst());
        } else if (auto* group = fwDynamicCast<vcCadObjectGroup>(obj)) {
            for (vcCadObject* member : group->GetChildren())
                add(member);
        }
    };
    for (vcCadObject* obj : objects)
        add(obj);
    return QString::fromStdString(vdContourFixture::Write(list));
}

QJsonArray kfxFormJob::MatrixJson(const geMatrix3& m)
{
    // Only the first two rows are given; the identity yields 1, 0, 0, 0, 1, 0.
    return QJsonArray{m[0].x, m[0].y, m[0].z, m[1].x, m[1].y, m[1].z};
}

std::vector<vcCadObject*> kfxFormJob::AllObjects()
{
    std::vector<vcCadObject*> all;
    vcCadLayerManager* layers = m_doc->GetLayerManager();
    for (POSITION pos = layers->GetHeadPosition(); pos;) {
        vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
        // A group is listed as one entry here; FixtureText is what opens it into its members.
        for (POSITION o = layer->GetObjects().GetHeadPosition(); o;)
            all.push_back(vcCadObjectList::GetNext(o));
    }
    return all;
}
