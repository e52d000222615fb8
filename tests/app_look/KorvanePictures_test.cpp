// The program's pictures as the program loads them: every tool-box command, form header, form picture, tool kind
// and product picture exists at its size and at twice its size for screens of scale 2, with something drawn; the
// commands of one strip all differ; the menu bar's icons are grey until the pointer is over them.
#include "app/KorvaneResourcePack.h"
#include "app/ui/KorvaneCommandTabs.h"
#include "app/ui/KorvaneToolbarResources.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>

#include <set>

namespace {

// The bitmaps of the tool boxes and the menu bar with the toolbar each is drawn for.
struct Strip
{
    int bitmapId;
    int toolbarId;
    QSize imageSize;
    bool alpha;
};
const Strip kStrips[] = {{161, 128, {20, 20}, true}, {162, 128, {20, 20}, true}, {128, 128, {16, 15}, false},
                         {159, 140, {20, 20}, true}, {160, 156, {20, 20}, true}, {175, 177, {20, 20}, true},
                         {201, 202, {20, 20}, true}, {225, 226, {20, 20}, true}, {241, 242, {20, 20}, true},
                         {229, 261, {20, 20}, true}, {349, 350, {20, 20}, true}};

// The number of pixels that are drawn: not transparent, and for a bitmap without alpha not its corner's colour.
int InkedPixels(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = argb.pixel(0, 0);
    int inked = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = argb.pixel(x, y);
            if (qAlpha(p) != 0 && (argb.hasAlphaChannel() ? true : p != key))
                ++inked;
        }
    return inked;
}

TEST(KorvanePictures, EveryCommandOfEveryStripHasAPictureOfItsOwnAtBothScales)
{
    for (const Strip& strip : kStrips) {
        const auto commands = KorvaneToolbarResources::GetCommandList(strip.toolbarId);
        ASSERT_TRUE(commands) << strip.toolbarId;
        std::vector<int> ids;
        for (int id : *commands)
            if (id != 0)
                ids.push_back(id);
        for (int scale : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "bitmap " << strip.bitmapId << " at scale " << scale);
            const QImage image = KorvaneToolbarResources::LoadBitmap(strip.bitmapId, scale);
            const QSize cell = strip.imageSize * scale;
            ASSERT_EQ(image.size(), QSize(cell.width() * int(ids.size()), cell.height()));
            EXPECT_EQ(image.hasAlphaChannel() && strip.alpha, strip.alpha);
            std::set<QByteArray> seen;
            for (size_t i = 0; i < ids.size(); ++i) {
                const QImage picture = image.copy(int(i) * cell.width(), 0, cell.width(), cell.height());
                // A picture fills a good part of its cell, and no two commands share one.
                EXPECT_GT(InkedPixels(picture), cell.width() * cell.height() / 12) << ids[i];
                const QByteArray bytes(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes());
                EXPECT_TRUE(seen.insert(bytes).second) << ids[i] << " looks like another command";
            }
            if (!strip.alpha) {
                // Without alpha a pixel is the transparent colour or a colour of the picture, never a blend.
                EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(192, 192, 192));
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        ASSERT_EQ(qAlpha(image.pixel(x, y)), 255);
            }
        }
    }
}

TEST(KorvanePictures, FormHeadersToolKindsAndTheViewsAreaHaveTheirPicturesAtBothScales)
{
    std::vector<std::pair<int, QSize>> wanted;
    for (const auto* headers : {&KorvaneDrawingFormHeaders(), &KorvaneToolpathFormHeaders()})
        for (const KorvaneHeaderIcon& icon : *headers)
            wanted.emplace_back(icon.bitmapId, QSize(32, 32));
    // The tool database's pictures of the tool kinds and the icons of its list.
    for (int id : {299, 300, 301, 302, 334, 353, 363, 364})
        wanted.emplace_back(id, QSize(64, 48));
    for (int id : {280, 281, 282, 283, 284, 285, 286, 287, 288, 352})
        wanted.emplace_back(id, QSize(16, 16));
    wanted.emplace_back(224, QSize(404, 150));
    // The forms' own pictures: rectangle corners, circle modes, fillet kinds, measured spans (48 x 48); the
    // profile's sides and directions, corners, leads and ramps (64 x 48).
    for (int id : {435, 436, 437, 171, 172, 173, 590, 591, 592, 373, 374, 375, 376})
        wanted.emplace_back(id, QSize(48, 48));
    for (int id : {293, 294, 295, 296, 297, 298, 336, 337, 338, 339, 383, 384, 386, 387, 388,
                   390, 393, 394, 395, 396, 397, 398, 399, 400, 401, 402, 403, 404, 405})
        wanted.emplace_back(id, QSize(64, 48));
    for (const auto& [id, size] : wanted) {
        for (int scale : {1, 2}) {
            const QImage image = KorvaneToolbarResources::LoadProgramBitmap(id, scale);
            EXPECT_EQ(image.size(), size * scale) << id << " at scale " << scale;
            EXPECT_TRUE(image.hasAlphaChannel()) << id;
            EXPECT_GT(InkedPixels(image), size.width() * size.height() * scale * scale / 20) << id;
        }
    }
    EXPECT_TRUE(KorvaneToolbarResources::LoadProgramBitmap(99999).isNull());
    // On a screen of scale 1 the pixmap is the plain picture.
    const QPixmap header = KorvaneToolbarResources::LoadProgramPixmap(211);
    EXPECT_EQ(header.deviceIndependentSize().toSize(), QSize(32, 32));
}

TEST(KorvanePictures, MenuIconsAreGreyAndTheirHotFacesCarryTheColours)
{
    const std::map<int, QIcon> icons = KorvaneToolbarResources::LoadGreyAndHotIcons(128);
    ASSERT_EQ(icons.size(), 11u);
    int coloured = 0;
    for (const auto& [id, icon] : icons) {
        const QImage normal =
            icon.pixmap(QSize(16, 15), QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage hot = icon.pixmap(QSize(16, 15), QIcon::Active).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_GT(InkedPixels(normal), 20) << id;
        bool hotHasColour = false;
        for (int y = 0; y < normal.height(); ++y)
            for (int x = 0; x < normal.width(); ++x) {
                const QRgb p = normal.pixel(x, y);
                if (qAlpha(p) != 0) {
                    ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << id << " at " << x << "," << y;
                }
                const QRgb h = hot.pixel(x, y);
                if (qAlpha(h) != 0 &&
                    std::max({qRed(h), qGreen(h), qBlue(h)}) - std::min({qRed(h), qGreen(h), qBlue(h)}) > 40)
                    hotHasColour = true;
            }
        coloured += hotHasColour ? 1 : 0;
    }
    // Scissors and pages may be drawn in ink alone; the others show their colours when hot.
    EXPECT_GE(coloured, 8);
}

TEST(KorvanePictures, TheResourcePackHoldsTheProductsPicturesAtBothScales)
{
    KorvaneResourcePack pack;
    QString error;
    ASSERT_TRUE(pack.Load(QStringLiteral(KFX_INSTALL_TREE "/Common/KerfixProRes.rcc"), &error)) << error.toStdString();
    const std::pair<int, QSize> pictures[] = {{223, {223, 90}}, {259, {48, 48}}, {260, {480, 300}}, {263, {480, 300}}};
    for (const auto& [id, size] : pictures) {
        const QImage plain = QImage::fromData(pack.File(QString::number(id) + ".png"), "PNG");
        const QImage twice = QImage::fromData(pack.File(QString::number(id) + "@2x.png"), "PNG");
        EXPECT_EQ(plain.size(), size) << id;
        EXPECT_EQ(twice.size(), size * 2) << id;
        EXPECT_GT(InkedPixels(plain), size.width() * size.height() / 4) << id;
    }
}

} // namespace
