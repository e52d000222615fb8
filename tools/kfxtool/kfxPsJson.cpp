/*
 * Turns what a PostScript converter and a message sink hold into the JSON parts that the
 * ps-import, ps-parse and ps-scan commands put into their printed objects.
 */
#include "tools/kfxtool/kfxPsJson.h"

#include "geometry/geBox2.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "io/PScriptConverter.h"

#include <memory>

QJsonValue kfxPsBoxJson(const geBox2& box)
{
    if (box.IsInvalid())
        return QJsonValue::Null;
    return QJsonArray{box.MinX(), box.MinY(), box.MaxX(), box.MaxY()};
}

QJsonArray kfxPsMessages(const utRecordingMessageSink& sink)
{
    QJsonArray texts;
    for (const utRecordingMessageSink::Message& m : sink.messages)
        texts.append(m.text);
    return texts;
}

QJsonObject kfxPsResultJson(PScriptConverter& converter, bool inMM)
{
    // The group taken from the converter is owned here and freed on return. When there is none,
    // "contours" is an empty string rather than null.
    std::unique_ptr<vdContourGroup> group(converter.TakeContours(inMM));
    std::string fixture;
    if (group)
        for (POSITION pos = group->GetHeadPosition(); pos;)
            vdContourFixture::WriteContour(*vdContourGroup::GetNext(pos), fixture);
    QJsonObject root;
    root[QStringLiteral("pages")] = converter.GetPageNumber();
    root[QStringLiteral("pageBox")] = kfxPsBoxJson(converter.GetPageBox());
    root[QStringLiteral("contours")] = QString::fromStdString(fixture);
    return root;
}
