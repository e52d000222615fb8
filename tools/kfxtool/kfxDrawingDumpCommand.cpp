// kfxtool drawing-dump FILE: the JSON of a drawing stream (int32 1, then a layer manager, as the job file holds
// it) or of one object reference of any drawing class (the file then begins with a class record, 0xFFFF).

#include "drawing/vcCadLayerManager.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "platform/fw/fwObject.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxDrawingBuild.h"

#include <QFile>

#include <memory>

namespace {

int RunDrawingDump(const QStringList& args);
const kfxCommand s_drawingDump("drawing-dump", "drawing-dump FILE", RunDrawingDump);

int RunDrawingDump(const QStringList& args)
{
    if (args.size() != 1)
        return kfxUsageError(s_drawingDump);
    QFile file(args[0]);
    if (!file.open(QIODevice::ReadOnly))
        return kfxFail(QStringLiteral("\"%1\" cannot be opened: %2").arg(args[0], file.errorString()));
    const QByteArray data = file.readAll();
    const bool objectReference = data.size() >= 2 && uint8_t(data[0]) == 0xFF && uint8_t(data[1]) == 0xFF;
    try {
        fwMemFile memory(data.constData(), size_t(data.size()));
        fwArchive ar(&memory, fwArchive::load);
        if (objectReference) {
            std::unique_ptr<fwObject> obj(ar.ReadObject(fwObject::ThisClass()));
            return kfxPrintJson(QJsonDocument(kfxDrawingObjectJson(obj.get())));
        }
        const int32_t version = ar.ReadInt32();
        if (version < 0 || version > 1)
            throw fwTextException("KorvaneCadDoc::SerializeCadData - wrong version");
        vcCadLayerManager manager;
        manager.Serialize(ar);
        return kfxPrintJson(QJsonDocument(kfxDrawingManagerJson(manager)));
    } catch (const std::exception& e) {
        return kfxFail(QString::fromUtf8(e.what()));
    }
}

} // namespace
