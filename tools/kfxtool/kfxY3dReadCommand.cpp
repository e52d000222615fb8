// kfxtool y3d-read FILE [--block W,H,T]: a 3D project file read by the machining-data reader, as the job's import
// reads it. With --block the reader is given a millimetre block of W x H x T (XY zero at the lower-left corner, Z
// zero on top), which receives the file's material block when the file has one. Prints {"failed","header":{name:
// value}|null,"toolpaths":[{"name","class"}],"relief":null|{"cellsX","cellsY"},"boundary":null|{"count"},
// "unitsMM","block":null|{"inMM","box":[x0,y0,z0,x1,y1,z1],"zOrigin"},"messages":[texts]}; "header" is the header of
// a completed read, "unitsMM" the reader's units flag; exits with 1 when the read failed.

#include "tools/kfxtool/kfxArgValues.h"
#include "tools/kfxtool/kfxCommands.h"

#include "geometry/vdContourGroup.h"
#include "io/ioY3dDataReader.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpath.h"
#include "util/utMessageSink.h"
#include "util/utParameterList.h"
#include "view3d/rlfDrawableRelief.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace {

int RunY3dRead(const QStringList& args);
const kfxCommand s_y3dRead("y3d-read", "y3d-read FILE [--block W,H,T]", RunY3dRead);

QJsonValue BlockJson(const mcMaterialBlock& block)
{
    QJsonObject out;
    out[QStringLiteral("inMM")] = block.IsInMM();
    const geBox3& box = block.GetBox();
    QJsonArray corners;
    if (!box.IsInvalid())
        corners = QJsonArray{box.MinX(), box.MinY(), box.MinZ(), box.MaxX(), box.MaxY(), box.MaxZ()};
    out[QStringLiteral("box")] = corners;
    out[QStringLiteral("zOrigin")] = int(block.GetZOrigin());
    return out;
}

int RunY3dRead(const QStringList& args)
{
    if (args.isEmpty())
        return kfxUsageError(s_y3dRead);
    std::unique_ptr<mcMaterialBlock> block;
    for (qsizetype i = 1; i < args.size(); ++i) {
        double size[3] = {0.0, 0.0, 0.0};
        if (args[i] == QLatin1String("--block") && i + 1 < args.size()) {
            if (!kfxParseSize(args[++i], size))
                return kfxFail(QStringLiteral("--block wants three sizes above zero: W,H,T"));
            block = std::make_unique<mcMaterialBlock>();
            block->SetBlock(true, size[0], size[1], size[2], BLC, gePoint2(0.0, 0.0), Z_TOP);
        } else {
            return kfxUsageError(s_y3dRead);
        }
    }

    utRecordingMessageSink messages;
    utScopedMessageSink sink(&messages);
    const ioY3dDataReader reader(args[0], block.get());

    QJsonObject root;
    root[QStringLiteral("failed")] = reader.HasFailed();
    if (const utParameterList* header = reader.GetHeader()) {
        QJsonObject values;
        for (const utParameter* p : *header)
            values[p->GetName()] = kfxParameterJson(*p);
        root[QStringLiteral("header")] = values;
    } else {
        root[QStringLiteral("header")] = QJsonValue();
    }
    QJsonArray toolpaths;
    for (const mcToolpath* toolpath : reader.GetToolpaths())
        toolpaths.append(
            QJsonObject{{QStringLiteral("name"), toolpath->GetName()},
                        {QStringLiteral("class"), QString::fromLatin1(toolpath->GetRuntimeClass()->m_name)}});
    root[QStringLiteral("toolpaths")] = toolpaths;
    if (const rlfDrawableRelief* relief = reader.GetRelief())
        root[QStringLiteral("relief")] = QJsonObject{{QStringLiteral("cellsX"), relief->GetCellsX()},
                                                     {QStringLiteral("cellsY"), relief->GetCellsY()}};
    else
        root[QStringLiteral("relief")] = QJsonValue();
    if (const vdContourGroup* boundary = reader.GetBoundary())
        root[QStringLiteral("boundary")] = QJsonObject{{QStringLiteral("count"), boundary->GetCount()}};
    else
        root[QStringLiteral("boundary")] = QJsonValue();
    root[QStringLiteral("unitsMM")] = reader.GetUnitsFlag();
    root[QStringLiteral("block")] = block ? BlockJson(*block) : QJsonValue();
    QJsonArray texts;
    for (const utRecordingMessageSink::Message& m : messages.messages)
        texts.append(m.text);
    root[QStringLiteral("messages")] = texts;
    kfxPrintJson(QJsonDocument(root));
    return reader.HasFailed() ? 1 : 0;
}

} // namespace
