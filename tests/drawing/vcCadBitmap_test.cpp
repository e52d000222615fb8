/*
 * Covers the bitmap object, its archive record, its conversion to a height model and the preview
 * of a 3D component built on it. The bitmap tests hand small palette images to vcCadBitmap and
 * check the frame, the shown and saved palettes, hits and mirroring. The archive tests store
 * objects to bytes, alter chosen bytes and load them again, expecting either equal content or a
 * particular exception. The preview tests install a RecordingTree as the current tree before
 * building a preview, so that the calls it makes can be read from a log in order.
 */
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadBitmapImage.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcCadModelPreviewTree.h"
#include "geometry/vdContour.h"
#include "platform/fw/fwException.h"
#include "tests/drawing/vcRecordingView.h"
#include "tests/support/kfxArchiveBytes.h"
#include "util/utUuid.h"
#include "view3d/cmMeshModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

namespace {

// A 4 x 2 palette image whose pixel (x, y) from the bottom holds index 4 y + x, the palette a grey ramp.
vcCadBitmapImage* IndexedImage(int w = 4, int h = 2)
{
    QImage image(w, h, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.push_back(qRgb(i, i, i));
    image.setColorTable(table);
    auto* out = new vcCadBitmapImage(image);
    // The stored index is (4 y + x) x 10, so the default picture holds 0, 10, 20, 30 in its bottom
    // row and 40, 50, 60, 70 above. Expected indices in the tests below come from this.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out->SetPixelIndex(x, y, uint8_t((4 * y + x) * 10));
    return out;
}

// Scales about the origin, so a negative factor also moves the shape: Scale(-1, 1) sends a box
// from 0 to 8 to the range -8 to 0. Scale(1, 1) serves as the identity.
geMatrix3 Scale(double sx, double sy)
{
    geMatrix3 m;
    m[0] = geVector3(sx, 0, 0);
    m[1] = geVector3(0, sy, 0);
    m[2] = geVector3(0, 0, 1);
    return m;
}

TEST(BitmapObjectTest, SetImageBuildsTheFrameAndFades)
{
    // Four by two pixels are stretched over 8 x 4 units, so one pixel covers 2 x 2 units and the
    // box ends at x 18 and y 24.
    vcCadBitmap bitmap(IndexedImage(), gePoint2(10, 20), 8, 4, QStringLiteral("a.bmp"));
    EXPECT_FALSE(bitmap.GetLegacyFlag());
    EXPECT_EQ(bitmap.GetBrightness(), 120);
    EXPECT_EQ(bitmap.GetFileName(), QString("a.bmp"));
    ASSERT_NE(bitmap.GetFrame(), nullptr);
    EXPECT_EQ(bitmap.GetFrame()->GetSpanCount(), 4);
    EXPECT_TRUE(bitmap.GetFrame()->IsClosed());
    EXPECT_EQ(bitmap.GetFrame()->GetContour()->GetFirstSpan()->EndPoint2D().x, 18.0); // runs right first
    const geBox2 box = bitmap.GetBoundingBox();
    EXPECT_EQ(box.MinX(), 10.0);
    EXPECT_EQ(box.MaxY(), 24.0);
    // Faded: black becomes (120, 120, 120); the saved palette keeps the image's colours.
    EXPECT_EQ(bitmap.GetPalette()[0], (utRGBQuad{120, 120, 120, 0}));
    EXPECT_EQ(bitmap.GetSavedPalette()[0], (utRGBQuad{0, 0, 0, 0}));
    // Grey 200 raised by 120 would be 320, so it stops at the cap of 230.
    EXPECT_EQ(bitmap.GetPalette()[200], (utRGBQuad{230, 230, 230, 0}));
    bitmap.SetBrightness(300);
    EXPECT_EQ(bitmap.GetBrightness(), 255);
    bitmap.SetBrightness(-5);
    EXPECT_EQ(bitmap.GetBrightness(), 0);
    // With brightness 0 nothing is faded, and the shown palette equals the saved one.
    EXPECT_EQ(bitmap.GetPalette()[37], bitmap.GetSavedPalette()[37]);

    EXPECT_FALSE(bitmap.CanTransform(vcCadObject::kTransformRotate));
    EXPECT_FALSE(bitmap.CanTransform(vcCadObject::kTransformStretch));
    EXPECT_TRUE(bitmap.CanTransform(vcCadObject::kTransformMove | vcCadObject::kTransformSelect));
    EXPECT_TRUE(bitmap.IsBitmap());
    // A bitmap cannot be copied this way, so callers of Clone must be ready for a null result.
    EXPECT_EQ(bitmap.Clone(), nullptr);
    EXPECT_EQ(bitmap.GetContour(), nullptr);

    // An invalid position, a zero width and a null image are each refused. The object then stays
    // as first built, with no image, no frame and the legacy flag still set.
    vcCadBitmap refused;
    EXPECT_FALSE(refused.SetImage(IndexedImage(), gePoint2().SetInvalid(), 1, 1));
    EXPECT_FALSE(refused.SetImage(IndexedImage(), gePoint2(0, 0), 0, 1));
    EXPECT_FALSE(refused.SetImage(nullptr, gePoint2(0, 0), 1, 1));
    EXPECT_EQ(refused.GetImage(), nullptr);
    EXPECT_EQ(refused.GetFrame(), nullptr);
    EXPECT_TRUE(refused.GetLegacyFlag());
}

// A hit needs 0 <= x < 8 and 0 <= y < 4. The left and bottom edges count but the right and top
// ones do not: (8, 1) lies on the frame and still misses. This keeps the computed pixel inside the
// image.
TEST(BitmapObjectTest, HitsCountPixelsFromTheBottomAndMissTheFarEdges)
{
    vcCadBitmap bitmap(IndexedImage(), gePoint2(0, 0), 8, 4, QString());
    struct Case
    {
        double x, y;
        bool hit;
    } cases[] = {{0, 0, true},     {7.99, 3.99, true}, {8, 1, false},   {1, 4, false},
                 {-0.1, 1, false}, {4, 2, true},       {0.5, 2.5, true}};
    for (const Case& c : cases) {
        // A fresh query for each case keeps one result from carrying over into the next.
        vCursorHitQuery q(nullptr, gePoint2(c.x, c.y), 0.1, 3);
        EXPECT_EQ(bitmap.HitTest(&q), c.hit) << c.x << "," << c.y;
        if (c.hit) {
            EXPECT_EQ(q.result->m_kind, 1);
            // A point inside the picture is an exact hit, so the distance is 0 and the reported
            // point is the cursor itself.
            EXPECT_EQ(q.result->m_distanceSquared, 0.0);
            EXPECT_EQ(q.result->m_point.x, c.x);
        }
    }
    // Pixel (0, 1) counts from the bottom: index 40. Make it transparent and its hit misses.
    EXPECT_EQ(bitmap.GetPixelIndex(0, 1), 40);
    bitmap.GetImage()->SetTransIndex(40);
    EXPECT_TRUE(bitmap.HasTransparency());
    // At 2 units per pixel, (0.5, 2.5) falls in column 0, row 1, the pixel just made transparent.
    // The same point was a hit in the table above.
    vCursorHitQuery q(nullptr, gePoint2(0.5, 2.5), 0.1, 3);
    EXPECT_FALSE(bitmap.HitTest(&q));
}

// Mirroring in x turns the bottom row into 30 20 10 0 and the top row into 70 60 50 40. Mirroring
// in y then swaps the rows, so (0, 0) reads 70. The pixels are rearranged along with the frame.
TEST(BitmapObjectTest, MirroringTransforms)
{
    vcCadBitmap bitmap(IndexedImage(), gePoint2(0, 0), 8, 4, QString());
    bitmap.Transform(Scale(-1, 1));
    EXPECT_EQ(bitmap.GetPixelIndex(0, 0), 30);
    EXPECT_EQ(bitmap.GetPixelIndex(3, 1), 40);
    EXPECT_EQ(bitmap.GetBoundingBox().MinX(), -8.0);
    bitmap.Transform(Scale(1, -1));
    EXPECT_EQ(bitmap.GetPixelIndex(0, 0), 70);
}

TEST(BitmapObjectTest, PaletteWorkStartsFromTheSavedPalette)
{
    vcCadBitmap bitmap(IndexedImage(), gePoint2(0, 0), 8, 4, QString());
    // The limit itself still counts as dark, so grey 128 becomes 60 and 130 becomes white.
    bitmap.Threshold(0.5, 60); // limit 128
    EXPECT_EQ(bitmap.GetPalette()[128], (utRGBQuad{60, 60, 60, 0}));
    EXPECT_EQ(bitmap.GetPalette()[130], (utRGBQuad{255, 255, 255, 0}));
    EXPECT_EQ(bitmap.ReduceColours(256), 1);
    // After Threshold entry 77 was dark grey 60. Finding the saved colour again shows that
    // reduction starts from the saved palette and not from the shown one.
    EXPECT_EQ(bitmap.GetPalette()[77], bitmap.GetSavedPalette()[77]);
    EXPECT_EQ(bitmap.ReduceColours(1), 2);
}

// The palette state is 0 when unselected and faded, 1 when selected, and 2 when selected while the
// select tool is in transform mode. Each call works the state out again from the flags, so
// clearing them brings the faded palette back.
TEST(BitmapObjectTest, SelectionPaletteStates)
{
    vcRecordingView view;
    vcCadBitmap bitmap(IndexedImage(), gePoint2(0, 0), 8, 4, QString());
    EXPECT_TRUE(bitmap.UpdateSelectionPalette(&view));
    EXPECT_EQ(bitmap.GetPaletteState(), 0);
    bitmap.SetFlag(vcCadObject::kStateSelected, true);
    bitmap.UpdateSelectionPalette(&view);
    EXPECT_EQ(bitmap.GetPaletteState(), 1);
    EXPECT_EQ(bitmap.GetPalette()[0], (utRGBQuad{0, 0, 0, 0}));
    vcCadBitmap::SetSelectToolTransformMode(true);
    bitmap.UpdateSelectionPalette(&view);
    EXPECT_EQ(bitmap.GetPaletteState(), 2);
    // The mode is static and shared by all bitmaps, so it is switched off again before anything
    // else depends on it.
    vcCadBitmap::SetSelectToolTransformMode(false);
    bitmap.SetFlag(vcCadObject::kStateSelected, false);
    bitmap.UpdateSelectionPalette(&view);
    EXPECT_EQ(bitmap.GetPaletteState(), 0);
    EXPECT_EQ(bitmap.GetPalette()[0], (utRGBQuad{120, 120, 120, 0}));

    // Drawn stretched into the frame; selected (state 1) with a layer the frame follows in the selection pen.
    vcCadLayer layer(QStringLiteral("Bitmaps"));
    bitmap.SetFlag(vcCadObject::kStateSelected, true);
    bitmap.Draw(&view, &layer, nullptr);
    ASSERT_GE(view.calls.size(), 2);
    EXPECT_EQ(view.calls[0], QString("image 4 2 0,0 8,4"));
    EXPECT_TRUE(view.calls.back().startsWith("polyline plain 0,0 8,0"));
    view.calls.clear();
    // At full brightness the bitmap draws nothing, not even the frame of a selected one.
    bitmap.SetBrightness(255);
    bitmap.Draw(&view, &layer, nullptr);
    EXPECT_TRUE(view.calls.isEmpty());
}

TEST(BitmapArchiveTest, TrueColourImageRoundTrip)
{
    QImage colour(6, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            colour.setPixel(x, y, qRgb(200, 10 * x, 250 - 40 * y));
    // A true-colour picture is reduced to 8 bits when the bitmap takes it, so the archive holds a
    // palette image.
    vcCadBitmap bitmap(new vcCadBitmapImage(colour), gePoint2(1, 2), 6, 3, QStringLiteral("c.png"));
    ASSERT_NE(bitmap.GetImage(), nullptr);
    EXPECT_EQ(bitmap.GetImage()->GetBpp(), 8);
    bitmap.GetImage()->SetTransIndex(3);
    const auto bytes = kfxArchiveBytes::Store([&](fwArchive& ar) { ar.WriteObject(&bitmap); });
    std::unique_ptr<vcCadBitmap> back;
    kfxArchiveBytes::Load(bytes, [&](fwArchive& ar) { back.reset(ar.ReadObjectOf<vcCadBitmap>()); });
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->GetImage(), nullptr);
    EXPECT_EQ(back->GetImage()->GetBpp(), 8);
    EXPECT_EQ(back->GetImageWidth(), 6);
    EXPECT_EQ(back->GetTransparentIndex(), 3);
    EXPECT_EQ(back->GetFileName(), QString("c.png"));
    EXPECT_FALSE(back->GetLegacyFlag());
    // The picture was written with the faded palette; the saved palette keeps the own colours.
    const auto faded = vcCadBitmapPalette::Faded(bitmap.GetSavedPalette(), 120);
    const auto readPalette = back->GetPalette();
    // Only the colours the image really uses are compared, because the entries after them carry no
    // picture content.
    for (int i = 0; i < bitmap.GetImage()->GetNumColors(); ++i)
        EXPECT_EQ(readPalette[size_t(i)], faded[size_t(i)]) << i;
    EXPECT_EQ(back->GetSavedPalette(), bitmap.GetSavedPalette());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(back->GetPixelIndex(x, y), bitmap.GetPixelIndex(x, y));
    EXPECT_EQ(back->GetBoundingBox(), bitmap.GetBoundingBox());
}

// The bitmap block after the base block: version, legacy byte, frame reference, has-image byte, ...
size_t BitmapVersionOffset(const kfxArchiveBytes::Bytes& bytes, const kfxArchiveBytes::Bytes& noImage)
{
    (void)noImage;
    // The version word 3 is followed by the legacy byte and the frame's new-class tag 0xFFFF.
    for (size_t i = 0; i + 7 < bytes.size(); ++i) {
        // Copied with memcpy because i moves one byte at a time and the word need not be aligned.
        // The loop bound keeps i + 6 inside the buffer.
        int32_t v;
        std::memcpy(&v, bytes.data() + i, 4);
        if (v == 3 && bytes[i + 5] == 0xFF && bytes[i + 6] == 0xFF)
            return i;
    }
    // Zero means no match. It cannot be confused with a real position, since the object's class
    // header and base block come first; the caller asserts on it.
    return 0;
}

TEST(BitmapArchiveTest, WithoutAnImageAndRefusedRecords)
{
    vcCadBitmap empty;
    const auto emptyBytes = kfxArchiveBytes::Store([&](fwArchive& ar) { ar.WriteObject(&empty); });
    // ... version 3, legacy 1, null frame (word 0), has-image 0, 1024 palette bytes, state, brightness, empty name
    // (0xFF 0xFE 0xFF 0), transparent index -1.
    ASSERT_GT(emptyBytes.size(), 1024u + 20u);
    int32_t tail;
    std::memcpy(&tail, emptyBytes.data() + emptyBytes.size() - 4, 4);
    EXPECT_EQ(tail, -1);
    // Counts back from the end: transparent index, empty name, brightness and state take 4 bytes
    // each, and the palette takes 256 x 4 = 1024. The fields before the palette are then found at
    // small negative offsets.
    const size_t paletteStart = emptyBytes.size() - 4 - 4 - 4 - 4 - 1024;
    EXPECT_EQ(emptyBytes[paletteStart - 1], 0); // has image
    EXPECT_EQ(emptyBytes[paletteStart - 3], 0); // null frame
    EXPECT_EQ(emptyBytes[paletteStart - 4], 1); // legacy
    std::unique_ptr<vcCadBitmap> back;
    kfxArchiveBytes::Load(emptyBytes, [&](fwArchive& ar) { back.reset(ar.ReadObjectOf<vcCadBitmap>()); });
    EXPECT_EQ(back->GetImage(), nullptr);

    vcCadBitmap bitmap(IndexedImage(), gePoint2(0, 0), 8, 4, QString());
    const auto bytes = kfxArchiveBytes::Store([&](fwArchive& ar) { ar.WriteObject(&bitmap); });
    const size_t at = BitmapVersionOffset(bytes, emptyBytes);
    ASSERT_GT(at, 0u);
    // Loads the bytes and demands an fwTextException with exactly this text. An object that is
    // read after all gets deleted and the test fails; an exception of another type passes through
    // and fails it as well.
    auto expectRefused = [](const kfxArchiveBytes::Bytes& data, const char* text) {
        try {
            kfxArchiveBytes::Load(data, [&](fwArchive& ar) { delete ar.ReadObject(vcCadObject::ThisClass()); });
            ADD_FAILURE() << text;
        } catch (const fwTextException& e) {
            EXPECT_STREQ(e.what(), text);
        }
    };
    // Each case alters its own copy, so one damaged field at a time is responsible for the
    // refusal.
    auto wrong = bytes;
    const int32_t four = 4;
    std::memcpy(wrong.data() + at, &four, 4);
    expectRefused(wrong, "vcCadBitmap::Serialize - wrong version");

    // Find the image size word: the BMP bytes start with "BM" right after it.
    size_t sizeAt = 0;
    // The search begins at the version word, so a chance match in the earlier blocks is not taken.
    // The size is the 4-byte word just before the signature.
    for (size_t i = at; i + 5 < bytes.size(); ++i)
        if (bytes[i + 4] == 'B' && bytes[i + 5] == 'M') {
            sizeAt = i;
            break;
        }
    ASSERT_GT(sizeAt, at);
    auto tooLong = bytes;
    // Close to 2 GiB, far more than the record holds, so the size has to be refused before that
    // much is read.
    const int32_t huge = 0x7FFFFFF0;
    std::memcpy(tooLong.data() + sizeAt, &huge, 4);
    expectRefused(tooLong, "vcCadBitmap::Serialize - failed to allocate memory");
    auto garbage = bytes;
    // The size stays right and only the signature is spoiled, so the failure comes from decoding.
    garbage[sizeAt + 4] = 'X';
    garbage[sizeAt + 5] = 'Y';
    expectRefused(garbage, "vcCadBitmap::Serialize - failed to decode bitmap");
    auto badFormat = bytes;
    const int32_t format = 99;
    // The format number is the word directly before the size word.
    std::memcpy(badFormat.data() + sizeAt - 4, &format, 4);
    expectRefused(badFormat, "vcCadBitmap::Serialize - failed to decode bitmap");
    // Cut short anywhere: an archive error, never a crash.
    for (size_t cut : {at + 2, sizeAt + 30, bytes.size() - 3}) {
        auto shortBytes = bytes;
        shortBytes.resize(cut);
        EXPECT_THROW(
            kfxArchiveBytes::Load(shortBytes, [&](fwArchive& ar) { delete ar.ReadObject(vcCadObject::ThisClass()); }),
            fwException);
    }
}

TEST(BitmapHeightModelTest, GreyRampBecomesARelief)
{
    // 4 x 4: grey 0, 85, 170, 255 along x; one transparent pixel.
    QImage image(4, 4, QImage::Format_Indexed8);
    image.setColorTable({qRgb(0, 0, 0), qRgb(85, 85, 85), qRgb(170, 170, 170), qRgb(255, 255, 255)});
    auto* raw = new vcCadBitmapImage(image);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            raw->SetPixelIndex(x, y, uint8_t(x));
    vcCadBitmap bitmap(raw, gePoint2(10, 10), 40, 40, QString());
    // Turns transparency off, so that each pixel yields a height.
    bitmap.GetImage()->SetTransIndex(-1);
    std::unique_ptr<cmMeshModel> model(bitmap.CreateHeightModel(0.1));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetCellsX(), 4);
    EXPECT_EQ(model->GetCellsY(), 4);
    // H = 0.1 x (40 + 40) / 2 = 4; heights (g - 0) x 4 / 255.
    EXPECT_FLOAT_EQ(model->GetHeight(0, 0), 0.0f);
    // Height is taken from the saved grey 85 and not from the faded 205 on display: 85 x 4 / 255 =
    // 1.33.
    EXPECT_NEAR(model->GetHeight(1, 2), float(85 * 4.0 / 255.0), 1e-5);
    EXPECT_NEAR(model->GetHeight(3, 3), 4.0f, 1e-5);
    EXPECT_DOUBLE_EQ(model->GetOriginX(), 10.0);
    // The palette shown is unchanged.
    EXPECT_EQ(bitmap.GetPalette()[0], (utRGBQuad{120, 120, 120, 0}));

    // A transparent column stays empty; the ratio defaults to 0.02 and a flat image gets H everywhere.
    QImage flat(3, 3, QImage::Format_Indexed8);
    flat.setColorTable({qRgb(9, 9, 9), qRgb(0, 255, 0)});
    flat.fill(0);
    auto* flatImage = new vcCadBitmapImage(flat);
    vcCadBitmap flatBitmap(flatImage, gePoint2(0, 0), 30, 30, QString());
    // Only the pixel at (0, 1) gets index 1, which becomes the transparent one on the next line.
    flatBitmap.GetImage()->SetPixelIndex(0, 1, 1);
    flatBitmap.GetImage()->SetTransIndex(1);
    std::unique_ptr<cmMeshModel> flatModel(flatBitmap.CreateHeightModel(-1.0));
    ASSERT_NE(flatModel, nullptr);
    // A negative ratio selects 0.02, so H = 0.02 x (30 + 30) / 2 = 0.6. All greys are equal, which
    // leaves no range to divide by, and the full height is used.
    EXPECT_NEAR(flatModel->GetHeight(1, 1), 0.02f * 30.0f, 1e-5);
    // 9999999 marks a cell with no height; here it stands for the transparent pixel.
    EXPECT_FLOAT_EQ(flatModel->GetHeight(0, 1), 9999999.0f);
    EXPECT_EQ(vcCadBitmap().CreateHeightModel(1.0), nullptr);

    // Rendering a model onto the picture needs equal cell counts.
    EXPECT_FALSE(flatBitmap.RenderMeshModel(model.get(), 5, 250, RGB(200, 100, 0)));
    EXPECT_TRUE(bitmap.RenderMeshModel(model.get(), 5, 250, RGB(200, 100, 0)));
    EXPECT_EQ(bitmap.GetPixelIndex(0, 0), 5);
    EXPECT_EQ(bitmap.GetPixelIndex(3, 0), 250);
}

// A component tree over real height models: each node renders its model with its placement's offset.
class RecordingTree : public vcCadModelPreviewTree
{
public:
    struct Node
    {
        std::unique_ptr<cmMeshModel> model;
        geMatrix3 placement = Scale(1, 1);
        UUID associated{};
    };
    // Keyed by Data1 alone, so ids for this tree are told apart only by the number given to Id.
    std::map<uint32_t, Node> nodes;
    QStringList log;
    bool closing = false;

    static UUID Id(uint32_t n)
    {
        UUID id{};
        id.Data1 = n;
        return id;
    }
    // An 8 x 4 plate at height 1 with one raised cell. Two different heights give the rendering a
    // range to spread over the indices 5 to 250.
    void Add(uint32_t n)
    {
        Node node;
        node.model = std::make_unique<cmMeshModel>(8, 4, 8.0, 4.0);
        node.model->Fill(1.0f, true);
        node.model->SetHeight(0, 0, 2.0f);
        nodes[n] = std::move(node);
    }
    bool HasNode(const UUID& id) const override { return nodes.count(id.Data1) != 0; }
    void RemoveNode(const UUID& id) override
    {
        log << QStringLiteral("remove %1").arg(id.Data1);
        nodes.erase(id.Data1);
    }
    void SetNodeUUIDParameter(const UUID& id, const char* name, const UUID& value) override
    {
        log << QStringLiteral("param %1 %2").arg(id.Data1).arg(name);
        nodes[id.Data1].associated = value;
    }
    bool GetPlacement(const UUID& id, geMatrix3& m) const override
    {
        m = nodes.at(id.Data1).placement;
        return true;
    }
    void SetPlacement(const UUID& id, const geMatrix3& m) override
    {
        log << QStringLiteral("place %1").arg(id.Data1);
        nodes[id.Data1].placement = m;
    }
    // Uses the placement stored in the node, so a move must reach SetPlacement before the picture
    // is rendered. The box starts where the placement puts (0, 0) and keeps the model's own size;
    // scaling in the placement does not widen it.
    std::unique_ptr<vcCadBitmapImage> RenderPreview(const UUID& id, int maxPixels, int option, geBox2& box) override
    {
        log << QStringLiteral("render %1 %2 %3").arg(id.Data1).arg(maxPixels).arg(option);
        const Node& node = nodes.at(id.Data1);
        QImage image(node.model->GetCellsX(), node.model->GetCellsY(), QImage::Format_Indexed8);
        image.setColorCount(256);
        if (!node.model->RenderToImage(&image, 5, 250, RGB(200, 200, 200), RGB(0, 255, 0)))
            return nullptr;
        const gePoint2 origin = node.placement * gePoint2(0, 0);
        box = geBox2(origin, gePoint2(origin.x + node.model->GetSizeX(), origin.y + node.model->GetSizeY()));
        return std::make_unique<vcCadBitmapImage>(image);
    }
    void UpdateComponentModel() override { log << "update"; }
    bool IsDocumentClosing() const override { return closing; }
    void ComponentPreviewChanged(const UUID& id) override { log << QStringLiteral("changed %1").arg(id.Data1); }
};

// TearDown clears the current tree before the fixture destroys it. Previews local to a test body
// are gone by then, so their removal calls still reach the tree.
class PreviewTest : public ::testing::Test
{
protected:
    void SetUp() override { vcCadModelPreviewTree::SetCurrent(&tree); }
    void TearDown() override { vcCadModelPreviewTree::SetCurrent(nullptr); }
    RecordingTree tree;
};

TEST_F(PreviewTest, BuiltFromItsNodeAndMovingTheComponent)
{
    tree.Add(1);
    auto preview = std::make_unique<vcCadModelPreview>(RecordingTree::Id(1));
    EXPECT_TRUE(preview->IsModelPreview());
    EXPECT_FALSE(preview->GetDisplayFlag(vcCadObject::kDisplayAlways));
    EXPECT_TRUE(preview->HasComponentNode());
    ASSERT_NE(preview->GetImage(), nullptr);
    EXPECT_EQ(preview->GetImageWidth(), 8);
    EXPECT_EQ(tree.log, QStringList({"render 1 500000 3"}));
    EXPECT_EQ(preview->GetBoundingBox().MaxX(), 8.0);

    geMatrix3 move = Scale(1, 1);
    // The z of the first row is the x offset, so the box moves from 0 to 5.
    move[0].z = 5;
    preview->Transform(move);
    EXPECT_EQ(tree.nodes[1].placement[0].z, 5.0);
    EXPECT_EQ(preview->GetBoundingBox().MinX(), 5.0);
    // The order matters: the new placement is stored first, the picture is rendered from it, and
    // the component model is updated last.
    EXPECT_EQ(tree.log.mid(1), QStringList({"place 1", "render 1 500000 3", "update"}));

    preview->CreateNewId();
    // A new id is passed on to the node, which otherwise would still point to the preview's former
    // id.
    EXPECT_EQ(tree.nodes[1].associated, preview->GetId());

    // The preview takes its component with it: destroying it removes the node and then updates the
    // model.
    preview.reset();
    EXPECT_FALSE(tree.HasNode(RecordingTree::Id(1)));
    EXPECT_EQ(tree.log.mid(tree.log.size() - 2), QStringList({"remove 1", "update"}));
}

TEST_F(PreviewTest, ClearedLinkLeavesTheComponentAlone)
{
    tree.Add(2);
    auto preview = std::make_unique<vcCadModelPreview>(RecordingTree::Id(2));
    // Once the link is cleared the preview no longer acts on the tree, so neither Transform nor
    // its destruction touches node 2.
    preview->ClearModelId();
    EXPECT_FALSE(preview->HasComponentNode());
    const geBox2 before = preview->GetBoundingBox();
    preview->Transform(Scale(2, 2)); // a plain picture: only its cache is emptied
    EXPECT_EQ(preview->GetBoundingBox(), before);
    preview.reset();
    EXPECT_TRUE(tree.HasNode(RecordingTree::Id(2)));
    EXPECT_FALSE(tree.log.join(" ").contains("remove"));
}

TEST_F(PreviewTest, ReadingMakesIndexZeroTransparentGreen)
{
    tree.Add(3);
    vcCadModelPreview preview(RecordingTree::Id(3));
    // Transparency off and the flag on are both contrary to what reading sets, so the checks below
    // cannot pass merely because the stored values came through.
    preview.GetImage()->SetTransIndex(-1);
    preview.SetDisplayFlag(vcCadObject::kDisplayAlways, true);
    const auto bytes = kfxArchiveBytes::Store([&](fwArchive& ar) { ar.WriteObject(&preview); });
    std::unique_ptr<vcCadModelPreview> back;
    kfxArchiveBytes::Load(bytes, [&](fwArchive& ar) { back.reset(ar.ReadObjectOf<vcCadModelPreview>()); });
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetComponentId(), RecordingTree::Id(3));
    EXPECT_EQ(back->GetTransparentIndex(), 0);
    EXPECT_EQ(back->GetImage()->GetTransColor(), (utRGBQuad{0, 255, 0, 0}));
    EXPECT_FALSE(back->GetDisplayFlag(vcCadObject::kDisplayAlways));
    back->ClearModelId(); // the read copy must not take the component with it

    auto wrong = bytes;
    const int32_t two = 2;
    // The record ends with the version word and the 16-byte component id, so the version starts 20
    // bytes from the end.
    std::memcpy(wrong.data() + wrong.size() - 20, &two, 4);
    try {
        kfxArchiveBytes::Load(wrong, [&](fwArchive& ar) { delete ar.ReadObject(vcCadObject::ThisClass()); });
        ADD_FAILURE();
    } catch (const fwTextException& e) {
        EXPECT_STREQ(e.what(), "vcCadModelPreview::Serialize - wrong version");
    }
    // The half-read preview was destroyed when loading failed, and that must not remove the
    // component from the tree.
    EXPECT_TRUE(tree.HasNode(RecordingTree::Id(3)));
}

// ShowPropertiesDialog reports a change only for a selected preview. While the document is
// closing, destruction still removes the node but skips the update, which would rebuild a model
// about to vanish.
TEST_F(PreviewTest, PropertiesOnlyWhenSelectedAndNoRebuildWhileClosing)
{
    tree.Add(4);
    auto preview = std::make_unique<vcCadModelPreview>(RecordingTree::Id(4));
    EXPECT_TRUE(preview->HasPropertiesDialog());
    preview->ShowPropertiesDialog();
    EXPECT_FALSE(tree.log.join(" ").contains("changed"));
    preview->SetFlag(vcCadObject::kStateSelected, true);
    preview->ShowPropertiesDialog();
    EXPECT_TRUE(tree.log.contains("changed 4"));
    tree.closing = true;
    tree.log.clear();
    preview.reset();
    EXPECT_EQ(tree.log, QStringList({"remove 4"}));
}

} // namespace
