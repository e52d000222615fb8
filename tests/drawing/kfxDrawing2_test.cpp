/*
 * Runs the drawing-build command on short text descriptions and checks the JSON it prints, the
 * archive it writes and how it refuses a bad line. The fixture gives a test its own temporary
 * directory with a contour file and a small picture. Run turns a description into the parsed
 * output, and Events pulls out the report lines, which appear in the order of the description's
 * lines. The checks therefore go by position: a line added to a description can shift the indices
 * below it. The bitmap test also needs ImageMagick on the machine.
 */
#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Returns the path even when the file can't be opened, so a failed write shows up later as a
// failed run. The QFile goes out of scope on return, which closes and flushes it before the tool
// reads the path.
QString Write(const QTemporaryDir& dir, const char* name, const QByteArray& text)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return path;
}

// A 10 by 10 square and a line from x 20 to 30. The square lists three lines; its fourth side
// comes from being closed. The order matters, because the tests hand out their ids in this order.
const char* const kFixture = R"(contour closed
  p 0 0 0
  l 10 0 0
  l 10 10 0
  l 0 10 0
end
contour open
  p 20 0 0
  l 30 0 0
end
)";

// Pads n with zeros to the twelve digits of the last group, so Id(7) ends in 000000000007. The
// fixed ids let the tests name an object before it exists and predict the event text exactly.
QString Id(int n)
{
    return QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// A new object, and so a new directory, is made for each test, which is why the fixed file names
// can't clash between tests.
class Drawing2ToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        fixture = Write(dir, "shapes.txt", kFixture);
        // Red steps by 60 along x and green by 100 along y, so the twelve pixels all differ, from
        // (0,0,20) to (180,200,20), and reducing to two colours has real work to do.
        QImage image(4, 3, QImage::Format_RGB32);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                image.setPixel(x, y, qRgb(60 * x, 100 * y, 20));
        image.save(dir.filePath("picture.png"));
    }
    // A wrong exit status is recorded but doesn't stop the test. Output that isn't JSON gives an
    // empty object, so callers check array sizes with ASSERT before indexing. The archive stays in
    // the directory as out.bin for tests that read it.
    QJsonObject Run(const QString& description)
    {
        const QString path = Write(dir, "description.txt", description.toUtf8());
        const kfxToolRun r = kfxRunTool({"drawing-build", path, dir.filePath("out.bin")});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out).object();
    }
    // An entry that isn't a string becomes an empty string instead of being dropped, so positions
    // still match the tool's output. A missing array gives an empty list.
    static QStringList Events(const QJsonObject& out)
    {
        QStringList events;
        for (const QJsonValue& v : out["events"].toArray())
            events << v.toString();
        return events;
    }
    QTemporaryDir dir;
    QString fixture;
};

TEST_F(Drawing2ToolTest, TabsHitsAndCopies)
{
    // The texts are filled in by one arg call, so a percent sign in the temporary path can't be
    // taken for a placeholder. Placeholder numbers run apart from the ids: here %2 is Id(1) and %4
    // is Id(9).
    const QJsonObject out = Run(QStringLiteral("layer Cut\n"
                                               "contour %1 ids=%2,%3\n"
                                               "tabs %2 0 4 0\n"
                                               "hit 0.01 0.01 0.1\n"
                                               "hit 29.98 0.02 0.1 nodes\n"
                                               "hit 25 0.05 0.1 spans\n"
                                               "hit 50 50 0.1\n"
                                               "closed-copy %3 0 id=%4\n"
                                               "join %3 %3 0 id=%4\n")
                                    .arg(fixture, Id(1), Id(2), Id(9)));
    // The near points are off by less than the 0.1 given with them, and the event carries the
    // point on the contour: 29.98, 0.02 becomes 30, 0. For the span hit, 25 is halfway from 20 to
    // 30, hence 0.5. A refused closed-copy or join reports false yet leaves the exit status at 0.
    EXPECT_EQ(Events(out), QStringList({"tabs " + Id(1) + " true", "hit 1 " + Id(1) + " 0 0 0 0",
                                        "hit 1 " + Id(2) + " 30 0 1 0", "hit 2 " + Id(2) + " 25 0 0.5 0", "hit none",
                                        "closed-copy " + Id(9) + " false", "join " + Id(9) + " false"}));
    const QJsonObject square = out["layers"].toArray()[0].toObject()["objects"].toArray()[0].toObject();
    EXPECT_EQ(square["class"].toString(), QString("vcCadContour"));
    EXPECT_TRUE(square["contour"].toString().startsWith("contour closed"));
    const QJsonArray tabs = square["tabs"].toArray();
    ASSERT_EQ(tabs.size(), 4);
    // Four tabs on a perimeter of 40 lie 10 apart. The second is at the middle of the side from
    // (10,0) to (10,10), which is span 1 counting from 0.
    EXPECT_EQ(tabs[1].toObject()["point"].toArray(), (QJsonArray{10, 5}));
    EXPECT_EQ(tabs[1].toObject()["span"].toInt(), 1);
}

TEST_F(Drawing2ToolTest, UndoHistoryOfEditsAndBatches)
{
    // The layer line is not recorded, while the contour line with undo records one step per
    // contour. The batch counts as one step although it holds a move by 5 in x and a recolouring.
    const QJsonObject out = Run(QStringLiteral("layer Cut\n"
                                               "contour %1 ids=%2,%3 undo\n"
                                               "history\n"
                                               "batch 302 start\n"
                                               "transform %2 1 0 5 0 1 0\n"
                                               "recolour %3 255\n"
                                               "batch 302 end\n"
                                               "group %2,%3 id=%4\n"
                                               "delete %4\n"
                                               "history\n"
                                               "undo\nundo\n"
                                               "history\n"
                                               "undo\n"
                                               "new-layer Extra\n"
                                               "history\n"
                                               "undo\nundo\nundo\nundo\n")
                                    .arg(fixture, Id(1), Id(2), Id(7)));
    const QStringList events = Events(out);
    ASSERT_EQ(events.size(), 11) << events.join("\n").toStdString();
    // A history line gives the undo count, the redo count, then the names of the next undo and
    // next redo on either side of the bar. Two contours, the batch, the group and the deletion
    // make the 5 below; two undos turn that into 3 and 2.
    EXPECT_EQ(events[0], QString("history 2 0 88 Criar Vector(es)|"));
    EXPECT_TRUE(events[1].startsWith("history 5 0 ")) << events[1].toStdString();
    EXPECT_TRUE(events[1].endsWith(" Apagar Vectores|"));
    EXPECT_EQ(events[2], QString("undo true"));
    EXPECT_TRUE(events[4].startsWith("history 3 2 ") && events[4].endsWith(" Mover|Agrupar Vectores"))
        << events[4].toStdString();
    // Recording the new layer made redo unavailable.
    EXPECT_TRUE(events[6].startsWith("history 3 0 ") && events[6].endsWith(" Criar Camada|"))
        << events[6].toStdString();
    // Three steps are left, the two contours and the new layer, so the fourth undo has nothing to
    // take back and reports false.
    EXPECT_EQ(events.mid(7), QStringList({"undo true", "undo true", "undo true", "undo false"}));
    // Back to the start: the two contours are gone, the layer Extra too.
    const QJsonArray layers = out["layers"].toArray();
    // Layer Cut survives because making it was never a step in the history.
    ASSERT_EQ(layers.size(), 1);
    EXPECT_EQ(layers[0].toObject()["objects"].toArray().size(), 0);
}

TEST_F(Drawing2ToolTest, BitmapsAndMarkersInTheDumpAndIdentifyReadsTheStoredPicture)
{
    const QJsonObject out = Run(QStringLiteral("layer Cut\n"
                                               "bitmap %1 10 20 8 6 id=%2\n"
                                               "marker 1 2 Hello id=%3 style=1 size=6\n"
                                               "reduce %2 2\n"
                                               "brightness %2 50\n"
                                               "hit 10 20 0.1\n"
                                               "hit 18 21 0.1\n"
                                               "height-model %2 0.1 %4\n")
                                    .arg(dir.filePath("picture.png"), Id(5), Id(6), dir.filePath("relief.bin")));
    const QStringList events = Events(out);
    // The point 18, 21 lies on the right edge of the frame and still misses, while the corner 10,
    // 20 hits. The brightness line reports no event; its effect is checked in the dump.
    EXPECT_EQ(events, QStringList({"reduce " + Id(5) + " 2", "hit 1 " + Id(5) + " 10 20", "hit none",
                                   "height-model " + Id(5) + " 4 3"}));
    const QJsonArray layers = out["layers"].toArray();
    QJsonObject bitmap;
    QJsonObject marker;
    // Searches all layers by class, so the test doesn't depend on where the marker is put. An
    // object that isn't found stays empty and fails the checks below.
    for (const QJsonValue& l : layers)
        for (const QJsonValue& o : l.toObject()["objects"].toArray()) {
            if (o.toObject()["class"] == "vcCadBitmap")
                bitmap = o.toObject();
            if (o.toObject()["class"] == "vcCadMarker")
                marker = o.toObject();
        }
    // The frame is stored as two corners: 10 + 8 gives 18 and 20 + 6 gives 26. The image keeps its
    // own 4 by 3 pixels, and the palette has 256 entries even after the reduction to two colours.
    EXPECT_EQ(bitmap["frame"].toArray(), (QJsonArray{10, 20, 18, 26}));
    EXPECT_EQ(bitmap["imageWidth"].toInt(), 4);
    EXPECT_EQ(bitmap["brightness"].toInt(), 50);
    EXPECT_EQ(bitmap["transparentIndex"].toInt(), -1);
    EXPECT_EQ(bitmap["palette"].toArray().size(), 256);
    EXPECT_EQ(bitmap["pixels"].toArray().size(), 3);
    EXPECT_EQ(marker["label"].toString(), QString("Hello"));
    EXPECT_EQ(marker["style"].toInt(), 1);
    EXPECT_EQ(marker["fillColour"].toInt(), 200);
    EXPECT_EQ(marker["position"].toArray(), (QJsonArray{1, 2}));
    QFile relief(dir.filePath("relief.bin"));
    ASSERT_TRUE(relief.open(QIODevice::ReadOnly));
    const QByteArray block = relief.readAll();
    ASSERT_GE(block.size(), 4);
    quint32 length = 0;
    std::memcpy(&length, block.constData(), 4);
    // The length at the front doesn't count its own four bytes.
    EXPECT_EQ(qint64(length) + 4, block.size());

    // The stored picture is an 8-bit palette BMP: cut it out of the archive and ask ImageMagick.
    QFile archive(dir.filePath("out.bin"));
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    const QByteArray bytes = archive.readAll();
    // Takes the first BM in the archive as the start of the picture, so the same two bytes earlier
    // on would break this. The picture's length is read from the four bytes just before it, which
    // is why the position must be above 4.
    const int at = bytes.indexOf("BM");
    ASSERT_GT(at, 4);
    quint32 size = 0;
    std::memcpy(&size, bytes.constData() + at - 4, 4);
    QFile bmp(dir.filePath("stored.bmp"));
    ASSERT_TRUE(bmp.open(QIODevice::WriteOnly));
    bmp.write(bytes.mid(at, int(size)));
    // Closing flushes the bytes before the other programs open the file.
    bmp.close();
    QProcess identify;
    identify.start("identify", {"-format", "%w %h %z %[type]", bmp.fileName()});
    // Also fails when the program can't be started, so a machine without ImageMagick fails here.
    ASSERT_TRUE(identify.waitForFinished(30000));
    const QString info = QString::fromUtf8(identify.readAllStandardOutput()).trimmed();
    EXPECT_TRUE(info.startsWith("4 3 8 Palette")) << info.toStdString();
    QProcess colours;
    colours.start("/usr/bin/convert", {bmp.fileName(), "-format", "%c", "histogram:info:-"});
    ASSERT_TRUE(colours.waitForFinished(30000));
    const QString histogram = QString::fromUtf8(colours.readAllStandardOutput());
    // Follows the first pixel's index into the dumped palette and looks for that colour in the
    // stored file, which ties the dump to the archive.
    const QJsonArray p0 = bitmap["palette"].toArray()[bitmap["pixels"].toArray()[0].toArray()[0].toInt()].toArray();
    EXPECT_TRUE(
        histogram.contains(QStringLiteral("(%1,%2,%3)").arg(p0[0].toInt()).arg(p0[1].toInt()).arg(p0[2].toInt())))
        << histogram.toStdString();
}

TEST_F(Drawing2ToolTest, BreaksUngroupsAndLayerChangesUndoneAndRedone)
{
    // Here %4 is Id(3), the polyline, and %5 is Id(4), the group. The breaks leave no undo step;
    // the six lines from group to show-layer leave one each, matching the six undos and six redos.
    const QJsonObject out = Run(QStringLiteral("layer Cut\nlayer Other\n"
                                               "contour %1 ids=%2,%3 layer=Cut\n"
                                               "polyline 40,0 45,0 45,5 50,5 id=%4 layer=Other\n"
                                               "break %4 1\n"
                                               "break %2 2 delete\n"
                                               "group %2,%4 id=%5\n"
                                               "ungroup %5 own-layers\n"
                                               "move-to-layer %2,%4 Cut\n"
                                               "new-layer Empty\ndelete-layer Empty\nshow-layer Other off\n"
                                               "history\n"
                                               "undo\nundo\nundo\nundo\nundo\nundo\n"
                                               "history\n"
                                               "redo\nredo\nredo\nredo\nredo\nredo\n")
                                    .arg(fixture, Id(1), Id(2), Id(3), Id(4)));
    const QStringList events = Events(out);
    ASSERT_EQ(events.size(), 16) << events.join("\n").toStdString();
    EXPECT_TRUE(events[0].startsWith("break " + Id(3) + " ")) << events[0].toStdString();
    // The new piece gets an id that the description doesn't set, so the test only asks that there
    // is one. With delete, the second break reports none.
    EXPECT_NE(events[0], "break " + Id(3) + " none");
    EXPECT_EQ(events[1], "break " + Id(1) + " none");
    EXPECT_TRUE(events[2].startsWith("history 6 0 ") && events[2].endsWith(" Mudar Camada|"));
    EXPECT_TRUE(events[9].startsWith("history 0 6 ") && events[9].endsWith("|Agrupar Vectores"))
        << events[9].toStdString();
    for (int i : {3, 4, 5, 6, 7, 8})
        EXPECT_EQ(events[i], QString("undo true"));
    for (int i : {10, 11, 12, 13, 14, 15})
        EXPECT_EQ(events[i], QString("redo true"));
    // Redone: both back on Cut, ungrouped, Other hidden, no layer Empty.
    const QJsonArray layers = out["layers"].toArray();
    ASSERT_EQ(layers.size(), 2);
    // The square, the line and the polyline moved over from Other.
    EXPECT_EQ(layers[0].toObject()["objects"].toArray().size(), 3);
    EXPECT_FALSE(layers[1].toObject()["visible"].toBool());
}

TEST_F(Drawing2ToolTest, BadLinesStopTheRun)
{
    const QString path = Write(dir, "bad.txt", "layer Cut\ntabs nothing 1 2 3\n");
    const kfxToolRun r = kfxRunTool({"drawing-build", path, dir.filePath("out.bin")});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("line 2")) << r.err.toStdString();
}

} // namespace
