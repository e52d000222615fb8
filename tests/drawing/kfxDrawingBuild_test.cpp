// kfxtool drawing-build and drawing-dump: descriptions run against a layer manager and a selection, the events
// they print, the drawing stream they write, and the dumps of streams and of single object references.

#include "vcDrawingBytes.h"

#include "tests/support/kfxToolRun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Drives the command-line tool from the outside and checks its exit status, its JSON and its
// stderr text. The fixture puts a description or hand-made bytes into a temporary directory, runs
// the tool on that file and parses what it prints. Build also makes the tool write a drawing
// stream to one fixed path, so a test that wants the round trip calls Build first and then dumps
// that same path. Failed runs are recognised by an empty JSON object, with the reason kept in a
// shared string until the next run.
class DrawingTool : public ::testing::Test
{
protected:
    // The local QFile is closed by its destructor on return, so the bytes are on disk before the
    // tool opens the path. Writing a name again truncates the earlier file.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    QString Write(const QString& name, const std::vector<uint8_t>& bytes)
    {
        // The explicit size keeps zero bytes, which binary streams are full of; a plain char
        // pointer would end at the first one.
        return Write(name, QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())));
    }
    // Runs a description; the JSON printed (empty on failure, with the status in `status`).
    QJsonObject Build(const char* description, int* status = nullptr)
    {
        // The output path is the same for each call, so within a test a second Build replaces the
        // stream of the first.
        const kfxToolRun r = kfxRunTool({"drawing-build", Write("d.txt", QByteArray(description)), Out()});
        if (status)
            *status = r.status;
        lastError = QString::fromUtf8(r.err);
        return QJsonDocument::fromJson(r.out).object();
    }
    QJsonObject Dump(const QString& path, int* status = nullptr)
    {
        const kfxToolRun r = kfxRunTool({"drawing-dump", path});
        if (status)
            *status = r.status;
        lastError = QString::fromUtf8(r.err);
        return QJsonDocument::fromJson(r.out).object();
    }
    QString Out() const { return dir.filePath("out.krfdraw"); }
    // Flattens the events to plain strings so that tests can compare order as well as content. A
    // missing "events" key gives an empty list, not an error.
    static QStringList Events(const QJsonObject& out)
    {
        QStringList list;
        for (const QJsonValue& v : out["events"].toArray())
            list << v.toString();
        return list;
    }

    // GoogleTest makes a new fixture for each test, so files never carry over from one test to
    // another; the directory is deleted with the fixture.
    QTemporaryDir dir;
    QString lastError;
};

// Must match the ids spelled out inside the raw description strings, which cannot refer to these
// constants.
constexpr const char* kO1 = "00000000-0000-0000-0000-000000000001";
constexpr const char* kO2 = "00000000-0000-0000-0000-000000000002";

TEST_F(DrawingTool, MonitorsHearSelectionChangesMostRecentFirst)
{
    const QJsonObject out = Build(R"(# two objects on Cut, two monitors
layer Cut colour=0x0000FF
object id=00000000-0000-0000-0000-000000000001
object id=00000000-0000-0000-0000-000000000002 state=0x28 param=nestNumCopies:i=3
monitor A
monitor B refuse=00000000-0000-0000-0000-000000000002
select 00000000-0000-0000-0000-000000000001
select 00000000-0000-0000-0000-000000000002
clear
)");
    // Reading a missing key yields 0 or an empty string, so without this stop a failed run would
    // show up as a row of misleading mismatches.
    ASSERT_FALSE(out.isEmpty()) << lastError.toStdString();
    // B was added last and is asked first. Both agree to the first object; for the second, B's
    // refusal ends the matter, so A is not even asked and no ObjectSelected or SelectionChanged
    // follows.
    EXPECT_EQ(Events(out), (QStringList{
                               "B CanSelect " + QString(kO1),
                               "A CanSelect " + QString(kO1),
                               "B ObjectSelected " + QString(kO1),
                               "A ObjectSelected " + QString(kO1),
                               "B SelectionChanged",
                               "A SelectionChanged",
                               "select " + QString(kO1) + " true",
                               "B CanSelect " + QString(kO2),
                               "select " + QString(kO2) + " false",
                               "B SelectionCleared",
                               "A SelectionCleared",
                               "B SelectionChanged",
                               "A SelectionChanged",
                           }));
    // One accepted select, one refused select and one clear leave 2 here while the id list is
    // empty: the counter is not the number of selected objects.
    EXPECT_EQ(out["selection"].toObject()["counter"].toInt(), 2);
    EXPECT_TRUE(out["selection"].toObject()["ids"].toArray().isEmpty());
    const QJsonArray objects = out["layers"].toArray()[0].toObject()["objects"].toArray();
    ASSERT_EQ(objects.size(), 2);
    // The refused select left the state as described: 0x28, without the 0x10 that selecting adds.
    EXPECT_EQ(objects[1].toObject()["state"].toInt(), 0x28);
    EXPECT_EQ(objects[1].toObject()["parameters"].toArray()[0].toObject()["value"].toInt(), 3);
    EXPECT_EQ(out["layers"].toArray()[0].toObject()["colour"].toInt(), 255);
}

TEST_F(DrawingTool, ResetKeepsTheFlagsInMemoryAndWritingDropsThem)
{
    const QJsonObject out = Build(R"(object id=00000000-0000-0000-0000-000000000001
object id=00000000-0000-0000-0000-000000000002
select 00000000-0000-0000-0000-000000000001 silent
select 00000000-0000-0000-0000-000000000002 silent head
finish
reset
)");
    ASSERT_FALSE(out.isEmpty()) << lastError.toStdString();
    const QJsonObject layer = out["layers"].toArray()[0].toObject();
    // The description names no layer, so the objects land in one the tool provides under this
    // name.
    EXPECT_EQ(layer["name"].toString(), "Camada 1");
    // 0x3A is 0x2A plus the selection bit 0x10, still set after reset.
    EXPECT_EQ(layer["objects"].toArray()[0].toObject()["state"].toInt(), 0x3A);
    EXPECT_EQ(out["selection"].toObject()["counter"].toInt(), 2);
    // The stream holds the objects unselected.
    const QJsonObject back = Dump(Out());
    // The same object without the selection bit: 0x3A less 0x10 is 0x2A.
    EXPECT_EQ(back["layers"].toArray()[0].toObject()["objects"].toArray()[0].toObject()["state"].toInt(), 0x2A);
}

TEST_F(DrawingTool, LayersSheetsAndTheIdTable)
{
    const QJsonObject out = Build(R"(layer-monitor L
layer Cut
bitmap-layer
layer Hidden hidden at=0
preview-layer
active none
sheets 5 0 0 100 50
active-sheet 4
object id=00000000-0000-0000-0000-000000000002 layer=Cut stamp
object id=00000000-0000-0000-0000-000000000001 layer=Cut
active-sheet 5
select-ids 00000000-0000-0000-0000-000000000001,00000000-0000-0000-0000-000000000002
idtable
delete-sheet-objects
remove-layer Hidden
)");
    ASSERT_FALSE(out.isEmpty()) << lastError.toStdString();
    const QStringList events = Events(out);
    EXPECT_TRUE(events.contains("L LayerAdded Camada da Imagem"));
    EXPECT_TRUE(events.contains("active-sheet true"));
    // Five sheets are numbered 0 to 4, so 4 is accepted and 5 is refused.
    EXPECT_TRUE(events.contains("active-sheet false"));
    EXPECT_TRUE(events.contains("select-ids 2"));
    // The first id comes first although its object was created second.
    EXPECT_TRUE(events.contains("idtable " + QString(kO1) + " " + QString(kO2)));
    EXPECT_EQ(events.last(), "L LayersChanged");
    EXPECT_TRUE(events.contains("L LayerRemoved Hidden"));
    QStringList names;
    for (const QJsonValue& l : out["layers"].toArray())
        names << l.toObject()["name"].toString();
    EXPECT_EQ(names, (QStringList{QString::fromUtf8("Previsão de percursos"), "Camada da Imagem", "Cut"}));
    // Index 2 is Cut in the list above, even though "active none" came earlier in the description.
    EXPECT_EQ(out["active"].toInt(), 2);
    EXPECT_EQ(out["activeSheet"].toInt(), 0);
    EXPECT_EQ(out["sheets"].toObject()["sheets"].toArray().size(), 1);
    const QJsonArray cut = out["layers"].toArray()[2].toObject()["objects"].toArray();
    // The object created with "stamp" while sheet 4 was active is gone; the one without it
    // survives delete-sheet-objects. The deleted object has also left the selection, which held
    // both.
    ASSERT_EQ(cut.size(), 1);
    EXPECT_EQ(cut[0].toObject()["id"].toString(), kO1);
    EXPECT_EQ(out["selection"].toObject()["ids"].toArray(), QJsonArray{kO1});
    // Comparing with a literal works only because the preview layer's id is the same in every run.
    EXPECT_EQ(out["layers"].toArray()[0].toObject()["id"].toString(), "85667243-1302-4a85-b3ac-c7bf39b332ec");

    // The stream read back: special layers to the head in reverse order of reading.
    const QJsonObject back = Dump(Out());
    QStringList read;
    for (const QJsonValue& l : back["layers"].toArray())
        read << l.toObject()["name"].toString();
    // Traced: the preview layer is read first and goes to the head, the image layer is then put
    // before it, and Cut follows behind. The two special layers therefore swap places on each
    // write and read.
    EXPECT_EQ(read, (QStringList{"Camada da Imagem", QString::fromUtf8("Previsão de percursos"), "Cut"}));
    EXPECT_EQ(back["sheets"], out["sheets"]);
}

TEST_F(DrawingTool, DumpsSingleObjectReferences)
{
    const QJsonObject group =
        Dump(Write("g.bin", vcDrawingBytes().NewClass("veEntityGroup").I32(1).I32(2).U32(7).U32(9).bytes));
    EXPECT_EQ(group["class"].toString(), "veEntityGroup");
    EXPECT_TRUE(group["numericMode"].toBool());
    EXPECT_EQ(group["ids"].toArray(), (QJsonArray{7, 9}));

    vcDrawingBytes list;
    list.NewClass("vcCadObjectList").I32(1).U8(0).I32(1).NewClass("vcCadObject").I32(3);
    // Field order matters, as the stream has no names: the later 0x3A is the state, 2 the
    // modifications and 17 the numeric id.
    list.Id(vcTestId(kO1)).Id(UUID{}).U32(0xFF).I32(1).U32(0).U32(0x3A).I32(2).I32(17).Null();
    const QJsonObject l = Dump(Write("l.bin", list.bytes));
    EXPECT_EQ(l["class"].toString(), "vcCadObjectList");
    EXPECT_TRUE(l["owning"].toBool());
    const QJsonObject obj = l["objects"].toArray()[0].toObject();
    EXPECT_EQ(obj["class"].toString(), "vcCadObject");
    EXPECT_EQ(obj["id"].toString(), kO1);
    // None of the integers written is 0x82; the reader does not hand back a stored number
    // unchanged here.
    EXPECT_EQ(obj["display"].toInt(), 0x82);
    // Written as 0x3A: the selection bit is dropped on reading too, so a stream that contains it
    // still loads unselected.
    EXPECT_EQ(obj["state"].toInt(), 0x2A);
    EXPECT_EQ(obj["numericId"].toInt(), 17);
    EXPECT_EQ(obj["modifications"].toInt(), 2);
    EXPECT_EQ(obj["sheet"].toInt(), 0);
}

TEST_F(DrawingTool, ReportsBadDescriptionsAndBadFiles)
{
    struct Case
    {
        const char* description;
        // Matched as a substring. Cases that give only "line N:" pin the line number and leave the
        // wording free.
        const char* error;
    };
    const Case cases[] = {
        {"frobnicate\n", "line 1: unknown command \"frobnicate\""},
        {"layer A\n\nselect 00000000-0000-0000-0000-00000000000g\n", "line 3:"},
        {"object layer=Nope\n", "line 1: no layer \"Nope\""},
        {"object state=0x3A\n", "line 1:"},
        {"sheets 20000 0 0 1 1\n", "line 1:"},
        {"object param=x:q=1\n", "line 1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        int status = 0;
        Build(c.description, &status);
        EXPECT_EQ(status, 2);
        EXPECT_TRUE(lastError.contains(QLatin1String(c.error))) << lastError.toStdString();
    }
    int status = 0;
    // Each stream gets one step further than the last: document version 2 is refused at once, then
    // version 1 passes and layer manager version 3 is refused.
    Dump(Write("v.bin", vcDrawingBytes().I32(2).bytes), &status);
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(lastError.contains("KorvaneCadDoc::SerializeCadData - wrong version"));
    Dump(Write("m.bin", vcDrawingBytes().I32(1).I32(3).I32(0).bytes), &status);
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(lastError.contains("vcCadLayerManager::Serialize - wrong version"));
    // Both versions pass, then comes 268435456 and the file ends after 12 bytes. The run must end
    // with an ordinary error status; the message is left open.
    Dump(Write("t.bin", vcDrawingBytes().I32(1).I32(2).I32(1 << 28).bytes), &status);
    EXPECT_EQ(status, 2);
}

} // namespace
