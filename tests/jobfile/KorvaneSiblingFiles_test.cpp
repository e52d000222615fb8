// The sibling products' files taken into a job: ".y3m" machining models and ".mgx" photo carvings made by hand
// (their storages and streams as the other products write them), the material check, the imported toolpaths'
// names, parameters and units, the relief's picture on the boundary outline, and the reader's refusals.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadToolpathOutline.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpathManager.h"
#include "platform/fw/fwArchive.h"
#include "tests/app/KorvaneDocTestSupport.h"
#include "tests/io/ioY3dFixture.h"
#include "tests/jobfile/HandCompoundFile.h"
#include "util/utMessageSink.h"
#include "util/utProfile.h"
#include "view3d/cmMeshModel.h"
#include "view3d/rlfDrawableRelief.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>

namespace {

// Holds one open job for a test. The toolpath manager and the material block are reached through
// free functions and shared by the whole process, so two of these alive at once would overwrite
// each other's block and count each other's toolpaths; tests that need a second job put the first
// one in its own braces.
struct Job
{
    // The material goes into the shared block before a test imports anything, because the import
    // compares the file's block with it. The defaults give 300 x 200 mm, 18 thick, with Z zero on
    // top, which matches the default Y3m file.
    explicit Job(mcMBZOrigin zOrigin = Z_TOP, double thickness = 18.0, bool inMM = true) : sink(&messages), doc(&frame)
    {
        mcGetMaterialBlock().SetBlock(inMM, 300.0, 200.0, thickness, BLC, gePoint2(0.0, 0.0), zOrigin);
    }
    // Toolpaths live in the shared manager and would outlast the document, so the next test's
    // count of 2 would become 4. The material block needs no reset here, since the next Job's
    // constructor sets it again.
    ~Job() { mcGetToolpathManager().DeleteAllToolpaths(); }

    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const auto& m : messages.messages)
            texts << m.text;
        return texts;
    }
    // Walks the active layer in list order. GetNext returns the object at pos and moves pos on, so
    // the loop ends when pos becomes null. The result is null when the layer holds no outline,
    // which callers check before using it.
    vcCadToolpathOutline* FirstOutline()
    {
        vcCadLayer* layer = doc.GetLayerManager()->GetActiveLayer();
        vcCadObjectList& objects = layer->GetObjects();
        for (POSITION pos = objects.GetHeadPosition(); pos;)
            if (auto* outline = dynamic_cast<vcCadToolpathOutline*>(objects.GetNext(pos)))
                return outline;
        return nullptr;
    }

    // The declaration order matters: sink takes the address of messages and doc that of frame, so
    // both must be constructed first and destroyed last.
    utRecordingMessageSink messages;
    utScopedMessageSink sink;
    KorvaneRecordingDocFrame frame;
    KorvaneCadDoc doc;
};

// With KFX_SIBLING_SEEDS set, the files made here are copied there (the fuzz target's seeds are made so).
void KeepAsSeed(const QString& path)
{
    const QByteArray folder = qgetenv("KFX_SIBLING_SEEDS");
    // An unset variable reads as empty, so ordinary test runs copy nothing.
    if (folder.isEmpty())
        return;
    QFile in(path);
    // The seed keeps the file's own name, so tests that write the same name, such as "model.y3m",
    // replace each other's seed and the last one written stays.
    QFile out(QDir(QString::fromLocal8Bit(folder)).filePath(QFileInfo(path).fileName() + QStringLiteral(".seed")));
    if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // One leading byte tells the two formats apart: 1 for ".mgx", 0 for the rest. The length
        // is given explicitly because "\x00" counts as an empty C string and would otherwise write
        // nothing.
        out.write(path.endsWith(QLatin1String(".mgx")) ? "\x01" : "\x00", 1);
        out.write(in.readAll());
    }
}

// What a hand-made ".y3m" file holds.
struct Y3m
{
    int32_t positionVersion = 1;
    mcMBZOrigin zOrigin = Z_TOP;
    double thickness = 18.0;
    bool withVersion = true;
    int32_t formatFlag = 1; // 0: the legacy layout
    int32_t units = 0;      // 0 or less: millimetres
    int cellsX = 4;
    int cellsY = 3;
    float sizeX = 40.0f;
    float sizeY = 30.0f;
    float originX = 100.0f;
    float originY = 50.0f;
    // One value per cell, so the count must equal cellsX * cellsY (4 x 3 = 12) or the file is
    // refused. The value 1 stands for the base height, which makes the default relief flat.
    std::vector<uint16_t> heights = std::vector<uint16_t>(12, 1);
    uint8_t scramble = 0; // XOR of the relief bytes (the legacy layout)
    bool withBoundary = true;
    bool withToolpaths = true;
    QStringList toolpathNames = {QStringLiteral("Roughing"), QStringLiteral("Finishing")};
};

// Builds the packed form that ReadPacked16 takes: base and range as 4-byte floats, then two bytes
// per cell with the low byte first, all compressed with zlib. A cell of 0 is unset, 1 is the base
// and 65001 is base plus range. Twelve cells make 8 + 24 = 32 bytes before compression.
QByteArray CompressedHeights(float base, float range, const std::vector<uint16_t>& cells)
{
    QByteArray plain(int(8 + 2 * cells.size()), '\0');
    std::memcpy(plain.data(), &base, 4);
    std::memcpy(plain.data() + 4, &range, 4);
    for (size_t i = 0; i < cells.size(); ++i) {
        plain[int(8 + 2 * i)] = char(cells[i] & 0xFF);
        plain[int(9 + 2 * i)] = char(cells[i] >> 8);
    }
    // compressBound gives the worst-case size for the buffer. compress then replaces size with the
    // length it really used, and the truncate below drops the unused tail, which would otherwise
    // be counted in the stream's length.
    uLongf size = compressBound(uLong(plain.size()));
    QByteArray packed(int(size), '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(plain.constData()),
             uLong(plain.size()));
    packed.truncate(int(size));
    return packed;
}

// Turns a Y3m description into a compound file, one entry per storage and stream. The writers
// capture y and locals by reference, so the file has to be written before this function returns.
void WriteY3m(const QString& path, const Y3m& y)
{
    std::vector<HandStream> streams;
    streams.push_back({"PositionData", "Position", [&](fwArchive& ar) {
                           ar << y.positionVersion;
                           mcMaterialBlock block;
                           // The block's unit flag follows the same rule as the version record:
                           // units of 0 or less mean millimetres. The thickness is written as it
                           // stands, in whichever unit that gives.
                           block.SetBlock(y.units <= 0, 300.0, 200.0, y.thickness, BLC, gePoint2(0.0, 0.0), y.zOrigin);
                           block.Serialize(ar);
                           ar << true << 0.5;
                       }});
    // The relief goes in together with the version record, because the grid's cell counts, size
    // and origin are stored there while the relief stream holds nothing but packed heights.
    if (y.withVersion) {
        streams.push_back({"VersionData", "Version", [&](fwArchive& ar) {
                               // The record has no field names, so order and width are the format.
                               // The int32_t casts keep each number at four bytes, and the floats
                               // must stay floats; a changed type would shift every field after
                               // it.
                               ar << int32_t(1) << QStringLiteral("Tarvex") << int32_t(0) << int32_t(0) << QString()
                                  << QString() << uint8_t(0) << y.formatFlag << int32_t(0) << int32_t(0)
                                  << int32_t(y.cellsX) << int32_t(y.cellsY) << y.units << y.sizeX << y.sizeY
                                  << y.originX << y.originY << 0.0f;
                           }});
        streams.push_back({"ReliefData", "ViewData", [&](fwArchive& ar) {
                               QByteArray bytes = CompressedHeights(2.0f, 6.5f, y.heights);
                               // The XOR is applied to the bytes after compression, so the reader
                               // has to undo it before it can inflate them. With scramble at 0 the
                               // bytes stay as they are.
                               for (char& c : bytes)
                                   c = char(uint8_t(c) ^ y.scramble);
                               ar << int32_t(bytes.size());
                               ar.Write(bytes.constData(), uint32_t(bytes.size()));
                           }});
    }
    if (y.withBoundary)
        streams.push_back({"VectorData", "Boundary", [&](fwArchive& ar) {
                               // One contour follows: a square placed at the relief's origin with
                               // sizeY as its side. release() takes the contour out of the list's
                               // ownership as it goes into the group.
                               ar << int32_t(1);
                               vdContourGroup group(true);
                               auto list =
                                   vdContourFixture::Read(SquareFixture(y.originX, y.originY, y.sizeY).toStdString());
                               group.AddTail(list.front().release());
                               ar.WriteObject(&group);
                           }});
    if (y.withToolpaths)
        streams.push_back({"ToolpathData", "Toolpath", [&](fwArchive& ar) {
                               // The count includes the null reference written last, so two names
                               // give a count of 3 while the import yields two toolpaths.
                               ar << int32_t(y.toolpathNames.size() + 1);
                               // Kept alive until written: the archive knows objects by their address.
                               std::vector<std::unique_ptr<mcToolpath>> toolpaths;
                               for (const QString& name : y.toolpathNames) {
                                   toolpaths.push_back(MakeSquareToolpath(name));
                                   ar.WriteObject(toolpaths.back().get());
                               }
                               ar.WriteObject(nullptr); // a null reference is passed over
                           }});
    WriteHandFile(path, streams);
    KeepAsSeed(path);
}

// Lists names in the manager's order. New toolpaths go to the end, so a test can look at a second
// import alone by skipping the first names.
QStringList ToolpathNames()
{
    QStringList names;
    mcToolpathManager& manager = mcGetToolpathManager();
    for (int i = 0; i < manager.GetCount(); ++i)
        names << manager.GetToolpath(i)->GetName();
    return names;
}

TEST(SiblingFiles, Y3mImportNamesToolpathsJoinsThemAndFramesTheRelief)
{
    QTemporaryDir dir;
    // 22 characters before the extension.
    const QString path = dir.filePath("Placa_de_Entrada_Casa1.y3m");
    WriteY3m(path, Y3m());
    Job job;
    ASSERT_TRUE(job.doc.ReadY3x_file(path, nullptr)) << job.MessageTexts().join("|").toStdString();
    // Each name is the first 12 characters of the file's base name, then " - " and the first
    // letter of the toolpath's own name: "Placa_de_Entrada_Casa1" with "Roughing" gives
    // "Placa_de_Ent - R".
    EXPECT_EQ(ToolpathNames(), (QStringList{"Placa_de_Ent - R", "Placa_de_Ent - F"}));
    mcToolpathManager& manager = mcGetToolpathManager();
    mcToolpath* first = manager.GetToolpath(0);
    mcToolpath* second = manager.GetToolpath(1);
    // Toolpaths from one import share an association id but keep their own ids. The outline below
    // refers to them by their own ids, so those must differ.
    EXPECT_TRUE(first->HasAssociationUUID());
    EXPECT_EQ(first->GetAssociationUUID(), second->GetAssociationUUID());
    EXPECT_NE(first->GetUUID(), second->GetUUID());
    EXPECT_EQ(first->GetParameterList().GetString("EditingDialog", "", false),
              QStringLiteral("uiImportedToolpathForm"));
    EXPECT_EQ(first->GetParameterList().GetString("ImportedToolpath", "", false), QStringLiteral("Y3M_Toolpath"));
    EXPECT_EQ(first->GetParameterList().GetDouble("StartDepth", -1.0, false), 0.0);

    vcCadToolpathOutline* outline = job.FirstOutline();
    ASSERT_NE(outline, nullptr);
    ASSERT_EQ(outline->GetToolpathIdCount(), 2);
    EXPECT_EQ(outline->GetToolpathId(0), first->GetUUID());
    ASSERT_NE(outline->GetImage(), nullptr);
    // The whole list is compared, so an extra command, a missing one or a changed order fails the
    // test.
    EXPECT_EQ(job.frame.posted, (std::vector<unsigned>{32918, 33047}));
    EXPECT_TRUE(job.frame.log.contains("Show3dView"));

    // The same file again: every name is taken, so " - 0" follows.
    ASSERT_TRUE(job.doc.ReadY3x_file(path, nullptr));
    EXPECT_EQ(ToolpathNames().mid(2), (QStringList{"Placa_de_Ent - R - 0", "Placa_de_Ent - F - 0"}));
    // A second import of the same file forms its own group and does not join the toolpaths of the
    // first.
    EXPECT_NE(manager.GetToolpath(2)->GetAssociationUUID(), first->GetAssociationUUID());
}

TEST(SiblingFiles, MaterialCheckRefusesOtherZOriginsAndThicknesses)
{
    struct Case
    {
        const char* what;
        mcMBZOrigin jobOrigin, fileOrigin;
        double jobThickness, fileThickness;
        bool imports;
        const char* message; // a part of the one message shown, or empty
    };
    // The Z origins must agree, and thickness counts when both are at the bottom. There 19.0005
    // against 19.0 differs by 0.0005 and passes, while 19.002 differs by 0.002 and is refused.
    // With both at the top, 18 against 12 still imports. The message gives the file's value first,
    // then the job's, with three decimals.
    const Case cases[] = {
        {"centre job, top file", Z_CENTRE, Z_TOP, 18.0, 18.0, false,
         "têm origens Z Zero na superfície do material.\n\nO ficheiro actual tem origem Z Zero na base do material"},
        {"bottoms within 0.001", Z_BOTTOM, Z_BOTTOM, 19.0, 19.0005, true, ""},
        {"bottoms 0.002 apart", Z_BOTTOM, Z_BOTTOM, 19.0, 19.002, false,
         "diferentes de 19.002.\n\nO ficheiro actual tem "
         "uma espessura de material de 19.000"},
        {"tops of other thickness", Z_TOP, Z_TOP, 18.0, 12.0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("model.y3m");
        Y3m y;
        y.zOrigin = c.fileOrigin;
        y.thickness = c.fileThickness;
        WriteY3m(path, y);
        // A new job for each case, so its destructor clears the toolpaths and recorded messages
        // never carry over into the next case's counts.
        Job job(c.jobOrigin, c.jobThickness);
        EXPECT_EQ(job.doc.ReadY3x_file(path, nullptr), c.imports);
        EXPECT_EQ(mcGetToolpathManager().GetCount(), c.imports ? 2 : 0);
        if (c.message[0]) {
            ASSERT_EQ(job.messages.messages.size(), 1u);
            EXPECT_TRUE(job.messages.messages[0].text.contains(QString::fromUtf8(c.message)))
                << job.messages.messages[0].text.toStdString();
        } else {
            EXPECT_TRUE(job.messages.messages.empty());
        }
    }
}

TEST(SiblingFiles, Y3mPartsMissingOrDamaged)
{
    struct Case
    {
        const char* what;
        std::function<void(Y3m&)> change;
        bool imports;
        int toolpaths;
        QStringList messages;
    };
    // Each case changes one thing in a file that otherwise imports. Missing parts still let the
    // rest in, whereas a wrong version or unreadable heights refuse the file without a message.
    // Eleven cells give 30 bytes where the 4 x 3 grid needs 32, and the scrambled bytes fail
    // because a file with formatFlag 1 is not unscrambled.
    const Case cases[] = {
        {"wrong position version", [](Y3m& y) { y.positionVersion = 2; }, false, 0, {}},
        {"no toolpaths",
         [](Y3m& y) { y.withToolpaths = false; },
         true,
         0,
         {"O ficheiro não continha nenhuns percursos"}},
        {"no version block: no relief, boundary and toolpaths still come",
         [](Y3m& y) { y.withVersion = false; },
         true,
         2,
         {}},
        {"heights of another grid", [](Y3m& y) { y.heights.resize(11); }, false, 0, {}},
        {"scrambled bytes of a current file", [](Y3m& y) { y.scramble = 0x5A; }, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("model.y3m");
        Y3m y;
        c.change(y);
        WriteY3m(path, y);
        Job job;
        EXPECT_EQ(job.doc.ReadY3x_file(path, nullptr), c.imports);
        // The refused files do contain two good toolpaths, so a count of 0 shows that a failed
        // import leaves no part of itself behind.
        EXPECT_EQ(mcGetToolpathManager().GetCount(), c.toolpaths);
        EXPECT_EQ(job.MessageTexts(), c.messages);
    }
    // Not a ".y3m" path, and a file that is not there: false, nothing shown.
    Job job;
    EXPECT_FALSE(job.doc.ReadY3x_file(QStringLiteral("/nonexistent/model.y3m"), nullptr));
    EXPECT_FALSE(job.doc.ImportSiblingFile(QStringLiteral("/tmp/model.txt")));
    EXPECT_TRUE(job.messages.messages.empty());
}

TEST(SiblingFiles, LegacyReliefIsCentredOnTheOriginWithTheKeyAndLeftOutWithout)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("legacy.y3m");
    Y3m y;
    y.formatFlag = 0;
    y.scramble = 0x3C;
    // A raised middle on a flat surround, so that the crop keeps the whole grid's centre.
    y.cellsX = 6;
    y.cellsY = 6;
    // The surround is at the base height, 2.0, and the four middle cells are at 8.5. Two flat
    // cells lie on each side of the raised part, so cropping takes the same amount from opposite
    // edges.
    y.heights.assign(36, 1);
    for (int iy = 2; iy < 4; ++iy)
        for (int ix = 2; ix < 4; ++ix)
            y.heights[size_t(iy * 6 + ix)] = 65001;
    WriteY3m(path, y);
    {
        Job job;
        // The key is a profile setting looked up during the import, so it must be written before
        // the read. With -1 there is no key: the relief is left out, but the outline and both
        // toolpaths still arrive.
        utWriteProfileInt("Import", "LegacyReliefKey", -1);
        ASSERT_TRUE(job.doc.ReadY3x_file(path, nullptr));
        ASSERT_NE(job.FirstOutline(), nullptr);
        EXPECT_EQ(job.FirstOutline()->GetImage(), nullptr);
        EXPECT_EQ(mcGetToolpathManager().GetCount(), 2);
    }
    {
        Job job;
        // The key must equal the byte used as scramble above, since applying the same XOR twice
        // restores the compressed heights.
        utWriteProfileInt("Import", "LegacyReliefKey", 0x3C);
        ASSERT_TRUE(job.doc.ReadY3x_file(path, nullptr));
        vcCadToolpathOutline* outline = job.FirstOutline();
        ASSERT_NE(outline, nullptr);
        ASSERT_NE(outline->GetImage(), nullptr);
        ASSERT_NE(outline->GetFrame(), nullptr);
        // The picture's frame is centred on the drawing origin.
        const geBox2 frame = const_cast<vcCadContour*>(outline->GetFrame())->GetBoundingBox();
        // The file's origin of 100, 50 is not used for the picture in the legacy layout; otherwise
        // the centre would lie far from zero.
        EXPECT_NEAR(frame.Centre().x, 0.0, 1e-4);
        EXPECT_NEAR(frame.Centre().y, 0.0, 1e-4);
        // The profile setting outlives the job, so it is put back to no key for the tests that
        // follow.
        utWriteProfileInt("Import", "LegacyReliefKey", -1);
    }
}

TEST(SiblingFiles, FileInInchesIsScaledIntoAMillimetreJob)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("inch.y3m");
    Y3m y;
    y.units = 1;
    WriteY3m(path, y);
    Job job;
    ASSERT_TRUE(job.doc.ReadY3x_file(path, nullptr));
    // The square toolpath cuts 10 to 20 in the file's units.
    const geBox2 extents = mcGetToolpathManager().GetToolpath(0)->GetXYExtents();
    // The job is in millimetres, so 10 and 20 inches become 254 and 508. The file's 18 inch block
    // against the job's 18 mm is no obstacle, because both have Z zero on top.
    EXPECT_NEAR(extents.MinX(), 254.0, 1e-3);
    EXPECT_NEAR(extents.MaxX(), 508.0, 1e-3);
    vcCadToolpathOutline* outline = job.FirstOutline();
    ASSERT_NE(outline, nullptr);
    // The boundary square starts at X = 100 in the file and must be scaled along with the
    // toolpaths, giving 2540.
    EXPECT_NEAR(outline->GetBoundingBox().MinX(), 100.0 * 25.4, 0.5);
}

// Sizes read from a file are checked against what they can be before anything is allocated: a relief of more cells
// than a height model holds is the reader's error, and compressed heights too short to inflate to the model's
// cells (zlib packs at most about 1032 to 1) are refused without the model's buffer being made.
TEST(SiblingFiles, ClaimedReliefSizesAreCheckedBeforeAllocating)
{
    EXPECT_FALSE(cmMeshModel(40000, 40000, 0.0, 0.0).HasTiles());
    // 2^30 x 2 is 2^31 cells, one more than a signed 32-bit integer can hold, so this also covers
    // a product that would wrap around.
    EXPECT_FALSE(cmMeshModel(1 << 30, 2, 0.0, 0.0).HasTiles());
    // A long side alone is no reason to refuse: 16384 x 16 is just 262144 cells.
    EXPECT_TRUE(cmMeshModel(16384, 16, 0.0, 0.0).HasTiles());

    // 16384 x 1024 cells want 32 MB of heights: a stream of a few bytes cannot hold them.
    cmMeshModel wide(16384, 1024, 0.0, 0.0);
    ASSERT_TRUE(wide.HasTiles());
    const QByteArray small = CompressedHeights(0.0f, 1.0f, {1, 2, 3});
    EXPECT_FALSE(wide.ReadPacked16(reinterpret_cast<const uint8_t*>(small.constData()), uint32_t(small.size())));
    const uint8_t header[2] = {0x78, 0x9C};
    EXPECT_FALSE(wide.ReadPacked16(header, 2));

    // A file whose relief claims 100 000 x 100 000 cells does not open, and asks for no such memory.
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.y3m");
    Y3m y;
    // Just the claim in the version record changes; the relief stream still holds 12 cells, so the
    // file stays small while asking for 10^10 cells.
    y.cellsX = 100000;
    y.cellsY = 100000;
    WriteY3m(path, y);
    Job job;
    EXPECT_FALSE(job.doc.ReadY3x_file(path, nullptr));
}

TEST(SiblingFiles, CompressedHeightsAndBorderFill)
{
    cmMeshModel model(3, 1, 3.0, 1.0);
    // The three cells cover the ends of the encoding. 0 is unset and reads back as 9999999, 1
    // gives the base 2.0, and 65001 gives 2.0 + 6.5 = 8.5, so one step is 6.5 / 65000 = 0.0001.
    const QByteArray packed = CompressedHeights(2.0f, 6.5f, {0, 1, 65001});
    ASSERT_TRUE(model.ReadPacked16(reinterpret_cast<const uint8_t*>(packed.constData()), uint32_t(packed.size())));
    EXPECT_EQ(model.GetHeight(0, 0), 9999999.0f);
    EXPECT_EQ(model.GetHeight(1, 0), 2.0f);
    EXPECT_FLOAT_EQ(model.GetHeight(2, 0), 8.5f);
    // One cell too many or too few, and damaged bytes, leave the model as it was.
    const QByteArray longer = CompressedHeights(2.0f, 6.5f, {5, 5, 5, 5});
    EXPECT_FALSE(model.ReadPacked16(reinterpret_cast<const uint8_t*>(longer.constData()), uint32_t(longer.size())));
    QByteArray damaged = packed;
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0xFF);
    EXPECT_FALSE(model.ReadPacked16(reinterpret_cast<const uint8_t*>(damaged.constData()), uint32_t(damaged.size())));
    // Still the value from the first read: neither failed read wrote into the cells. The longer
    // data would have given the base height too, so the proof for that call is its false result.
    EXPECT_EQ(model.GetHeight(1, 0), 2.0f);

    // A flat surround at 0 becomes unset; a raised plateau inside it stays, and so does a flat hole in it.
    cmMeshModel grid(7, 7, 7.0, 7.0);
    grid.Fill(0.0f, false);
    for (int iy = 1; iy < 6; ++iy)
        for (int ix = 1; ix < 6; ++ix)
            grid.SetHeight(ix, iy, 3.0f);
    grid.SetHeight(3, 3, 0.0f);
    // The fill starts at the border and spreads through neighbouring cells within the tolerance of
    // 0. The hole at (3, 3) has the same height but is closed off by the plateau of 3.0, so the
    // fill never reaches it.
    ASSERT_TRUE(grid.FillBorderRegion(0.0f, 9999999.0f, 0.0001f));
    EXPECT_EQ(grid.GetHeight(0, 0), 9999999.0f);
    EXPECT_EQ(grid.GetHeight(6, 3), 9999999.0f);
    EXPECT_EQ(grid.GetHeight(1, 1), 3.0f);
    EXPECT_EQ(grid.GetHeight(3, 3), 0.0f);
    cmMeshModel flat(4, 4, 4.0, 4.0);
    flat.Fill(0.0f, false);
    // With no plateau to stop it, the fill reaches all 16 cells, which leaves the model empty.
    ASSERT_TRUE(flat.FillBorderRegion(0.0f, 9999999.0f, 0.01f));
    EXPECT_TRUE(flat.IsEmpty());
}

TEST(SiblingFiles, MgxImportAddsOneToolpathWithTheMaskedPhotograph)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Foto.mgx");
    QImage photo(8, 6, QImage::Format_RGB32);
    photo.fill(qRgb(200, 120, 40));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "PNG");
    const auto empty = [](fwArchive& ar) { ar << int32_t(0); };
    const auto material = [](fwArchive& ar) {
        mcMaterialBlock block;
        block.SetBlock(true, 80.0, 60.0, 18.0, BLC, gePoint2(5.0, 7.0), Z_TOP);
        block.Serialize(ar);
    };
    // The order matters to this test, which later removes the entry at index 3,
    // "ToolpathParameters".
    std::vector<HandStream> streams = {
        {"ImagraData", "Data", empty},
        {"ImagraData", "MaterialSize", material},
        {"ImagraData", "Simulation", empty},
        {"ImagraData", "ToolpathParameters", empty},
        {"ImagraData", "Tools", empty},
        {"ReliefData", "ImageRelief",
         [](fwArchive& ar) {
             rlfDrawableRelief relief(8, 6, 80.0, 60.0);
             relief.Fill(1.0f, false);
             ar.WriteObject(&relief);
         }},
        {"ImageData", "Image",
         [&](fwArchive& ar) {
             // The byte count goes before the PNG data so that the reader knows how much to take.
             ar << int32_t(4) << int32_t(png.size());
             ar.Write(png.constData(), uint32_t(png.size()));
         }},
        {"ToolpathData", "Toolpath",
         [](fwArchive& ar) {
             ar << int32_t(1);
             auto toolpath = MakeSquareToolpath(QStringLiteral("Gravura"));
             ar.WriteObject(toolpath.get());
         }},
    };
    WriteHandFile(path, streams);
    KeepAsSeed(path);
    {
        Job job;
        ASSERT_TRUE(job.doc.ReadMgxFile(path)) << job.MessageTexts().join("|").toStdString();
        ASSERT_EQ(mcGetToolpathManager().GetCount(), 1);
        mcToolpath* toolpath = mcGetToolpathManager().GetToolpath(0);
        // "Foto" is shorter than the 12 character limit and is kept whole; the G comes from
        // "Gravura".
        EXPECT_EQ(toolpath->GetName(), QStringLiteral("Foto - G"));
        EXPECT_EQ(toolpath->GetParameterList().GetString("ImportedToolpath", "", false),
                  QStringLiteral("MGX_Toolpath"));
        vcCadToolpathOutline* outline = job.FirstOutline();
        ASSERT_NE(outline, nullptr);
        EXPECT_NE(outline->GetImage(), nullptr);
        EXPECT_EQ(job.frame.posted, (std::vector<unsigned>{32918, 33047}));
    }
    // Without one of the required streams nothing is imported, and nothing is said.
    streams.erase(streams.begin() + 3);
    WriteHandFile(path, streams);
    Job job;
    EXPECT_FALSE(job.doc.ImportSiblingFile(path));
    EXPECT_EQ(mcGetToolpathManager().GetCount(), 0);
    EXPECT_TRUE(job.messages.messages.empty());
}

// --- 3D project files ---

int ObjectCount(Job& job)
{
    return int(job.doc.GetLayerManager()->GetActiveLayer()->GetObjects().GetCount());
}

TEST(SiblingFiles, Y3dImportTakesTheMachiningSetIntoTheJob)
{
    QTemporaryDir dir;
    const QString path = y3dtest::WriteY3d(dir.path(), "Painel_da_Porta.y3d", y3dtest::Y3d());
    ASSERT_FALSE(path.isEmpty());
    Job job;
    ASSERT_TRUE(job.doc.ImportY3dFile(path)) << job.MessageTexts().join("|").toStdString();
    EXPECT_TRUE(job.MessageTexts().isEmpty());
    // The same naming as for ".y3m" files: "Painel_da_Porta" is cut to its first 12 characters,
    // and the last letter comes from each toolpath's name.
    EXPECT_EQ(ToolpathNames(), (QStringList{"Painel_da_Po - R", "Painel_da_Po - F", "Painel_da_Po - C"}));
    mcToolpathManager& manager = mcGetToolpathManager();
    for (int i = 0; i < manager.GetCount(); ++i) {
        mcToolpath* t = manager.GetToolpath(i);
        // The question mark is part of the stored text and is compared literally, not as a
        // wildcard.
        EXPECT_EQ(t->GetParameterList().GetString("ImportedToolpath", "", false), QStringLiteral("Y3?_Toolpath"));
        EXPECT_EQ(t->GetParameterList().GetString("EditingDialog", "", false),
                  QStringLiteral("uiImportedToolpathForm"));
        EXPECT_EQ(t->GetAssociationUUID(), manager.GetToolpath(0)->GetAssociationUUID());
    }
    // Millimetres into millimetres: the square stays at 10 to 20.
    EXPECT_NEAR(manager.GetToolpath(0)->GetXYExtents().MinX(), 10.0, 1e-6);
    vcCadToolpathOutline* outline = job.FirstOutline();
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->GetToolpathIdCount(), 3);
    EXPECT_NE(outline->GetImage(), nullptr);
    EXPECT_TRUE(job.frame.log.contains("Show3dView"));
}

TEST(SiblingFiles, Y3dInMillimetresIsScaledIntoAnInchJob)
{
    QTemporaryDir dir;
    const QString path = y3dtest::WriteY3d(dir.path(), "mm.y3d", y3dtest::Y3d());
    // An inch job this time, so lengths are divided by 25.4: the toolpath's 10 to 20 mm become
    // about 0.394 to 0.787.
    Job job(Z_TOP, 0.75, false);
    ASSERT_TRUE(job.doc.ImportY3dFile(path)) << job.MessageTexts().join("|").toStdString();
    const geBox2 extents = mcGetToolpathManager().GetToolpath(0)->GetXYExtents();
    EXPECT_NEAR(extents.MinX(), 10.0 / 25.4, 1e-4);
    EXPECT_NEAR(extents.MaxX(), 20.0 / 25.4, 1e-4);
    ASSERT_NE(job.FirstOutline(), nullptr);
    EXPECT_NEAR(job.FirstOutline()->GetBoundingBox().MinX(), 20.0 / 25.4, 1e-3);
}

TEST(SiblingFiles, AFailedY3dImportLeavesTheJobAsItWas)
{
    QTemporaryDir dir;
    y3dtest::Y3d bottom;
    bottom.zOrigin = Z_BOTTOM;
    y3dtest::Y3d damaged;
    damaged.sideLast = 1;
    y3dtest::Y3d none;
    none.kind = 0;
    struct Case
    {
        const char* name;
        QString path;
        QString message; // the start of the one message shown, or empty for none
    };
    // The files are written while the table is built. The last one has the contents of a good
    // project under a ".y3m" name, so the extension alone decides. A project without toolpaths
    // fails silently here, whereas a ".y3m" without them imports with a message.
    const std::vector<Case> cases = {
        {"other Z zero", y3dtest::WriteY3d(dir.path(), "bottom.y3d", bottom),
         QStringLiteral("<h2><font color='maroon'>Origens Z Zero diferentes")},
        {"damaged set", y3dtest::WriteY3d(dir.path(), "damaged.y3d", damaged),
         QStringLiteral("Ocorreu um erro ao ler dados do ficheiro")},
        {"no toolpaths", y3dtest::WriteY3d(dir.path(), "none.y3d", none), QString()},
        {"not a project file", y3dtest::WriteY3d(dir.path(), "project.y3m", y3dtest::Y3d()), QString()},
    };
    const QString good = y3dtest::WriteY3d(dir.path(), "Primeiro.y3d", y3dtest::Y3d());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job job;
        // A good import comes first so that the job has toolpaths and objects to lose; on an empty
        // job, a failed import that wiped everything would go unnoticed.
        ASSERT_TRUE(job.doc.ImportY3dFile(good));
        const QStringList names = ToolpathNames();
        const int objects = ObjectCount(job);
        // Drops whatever the good import recorded, so the check below sees the failed import's
        // messages alone.
        job.messages.messages.clear();
        QFile file(c.path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The bytes are kept to show that the import does not write to the source file. The file
        // is closed before the import and opened again afterwards, so the second read starts at
        // the beginning.
        const QByteArray before = file.readAll();
        file.close();
        EXPECT_FALSE(job.doc.ImportY3dFile(c.path));
        EXPECT_EQ(ToolpathNames(), names);
        EXPECT_EQ(ObjectCount(job), objects);
        const QStringList texts = job.MessageTexts();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(texts.isEmpty()) << texts.join("|").toStdString();
        } else {
            ASSERT_EQ(texts.size(), 1);
            EXPECT_TRUE(texts.front().startsWith(c.message)) << texts.front().toStdString();
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
    }
}

} // namespace
