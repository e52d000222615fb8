// kfxtool job-contours JOB [--layer NAME]: the job opened as job-dump opens it, then the contours of every object
// (of the named layer only, with --layer) gathered in layer and drawing order through the document's exchange of
// contours (GetEntityGroupContours). Prints {"contours": the fixture text, "allHaveFlag20", "messages"}; exits 1
// when the job did not open and 2 for a layer the job does not have.

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadObject.h"
#include "drawing/veEntityGroup.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxJobSession.h"

#include <memory>
#include <vector>

namespace {

int RunJobContours(const QStringList& args);
const kfxCommand s_jobContours("job-contours", "job-contours JOB [--layer NAME]", RunJobContours);

int RunJobContours(const QStringList& args)
{
    QString layerName;
    if (args.size() == 3 && args[1] == QLatin1String("--layer"))
        layerName = args[2];
    else if (args.size() != 1)
        return kfxUsageError(s_jobContours);
    kfxJobSession session;
    KorvaneCadDoc& doc = session.Doc();
    if (!KorvaneOpenDocumentFile(session.Job(), doc, args[0])) {
        QJsonObject root = session.Dump();
        root[QStringLiteral("ok")] = false;
        kfxPrintJson(QJsonDocument(root));
        return 1;
    }
    vcCadLayerManager* layers = doc.GetLayerManager();
    if (!layerName.isEmpty() && !layers->FindLayerWithName(layerName))
        return kfxFail(QStringLiteral("the job has no layer \"%1\"").arg(layerName));
    veEntityGroup group;
    for (POSITION pos = layers->GetHeadPosition(); pos;) {
        vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
        if (!layerName.isEmpty() && layer->GetName() != layerName)
            continue;
        for (POSITION o = layer->GetObjects().GetHeadPosition(); o;)
            group.AddId(vcCadObjectList::GetNext(o)->GetId());
    }
    bool allHaveFlag20 = false;
    std::unique_ptr<vdContourGroup> contours(doc.GetEntityGroupContours(&group, &allHaveFlag20, false));
    std::vector<const vdContour*> list;
    if (contours)
        for (POSITION pos = contours->GetHeadPosition(); pos;)
            list.push_back(vdContourGroup::GetNext(pos));
    QJsonObject root;
    root[QStringLiteral("contours")] = QString::fromStdString(vdContourFixture::Write(list));
    root[QStringLiteral("allHaveFlag20")] = allHaveFlag20;
    root[QStringLiteral("messages")] = session.Messages();
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
