// kfxtool job-objects JOB: the job file opened as job-dump opens it; prints its drawing objects layer by layer,
// groups with their members: {"layers": [{"name", "objects": [{"class", "id", "box": [x0, y0, x1, y1] | null,
// "contour": fixture text of a vector or of a group's vectors | null, "members": [objects] | null}]}]}. Exits 1
// when the job does not open.

#include "app/KorvaneDocScript.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadObjectGroup.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxJobSession.h"
#include "util/utUuid.h"

namespace {

int RunJobObjects(const QStringList& args);
const kfxCommand s_jobObjects("job-objects", "job-objects JOB", RunJobObjects);

QJsonObject ObjectJson(vcCadObject* obj)
{
    QJsonObject entry;
    entry[QStringLiteral("class")] = QString::fromLatin1(obj->GetRuntimeClass()->m_name);
    entry[QStringLiteral("id")] = utUuidToString(&obj->GetId());
    entry[QStringLiteral("box")] = KorvaneObjectBoxJson(obj);
    entry[QStringLiteral("contour")] = KorvaneObjectContourJson(obj);
    if (auto* group = fwDynamicCast<vcCadObjectGroup>(obj)) {
        QJsonArray members;
        for (vcCadObject* member : group->GetChildren())
            members.append(ObjectJson(member));
        entry[QStringLiteral("members")] = members;
    } else {
        entry[QStringLiteral("members")] = QJsonValue::Null;
    }
    return entry;
}

int RunJobObjects(const QStringList& args)
{
    if (args.size() != 1)
        return kfxUsageError(s_jobObjects);
    kfxJobSession session;
    const bool ok = KorvaneOpenDocumentFile(session.Job(), session.Doc(), args[0]);
    QJsonArray layers;
    vcCadLayerManager* manager = session.Doc().GetLayerManager();
    for (POSITION pos = ok ? manager->GetHeadPosition() : nullptr; pos;) {
        vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
        QJsonArray objects;
        for (POSITION o = layer->GetObjects().GetHeadPosition(); o;)
            objects.append(ObjectJson(vcCadObjectList::GetNext(o)));
        QJsonObject entry;
        entry[QStringLiteral("name")] = layer->GetName();
        entry[QStringLiteral("objects")] = objects;
        layers.append(entry);
    }
    QJsonObject root;
    root[QStringLiteral("layers")] = layers;
    kfxPrintJson(QJsonDocument(root));
    return ok ? 0 : 1;
}

} // namespace
