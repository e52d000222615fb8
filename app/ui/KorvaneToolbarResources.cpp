#include "app/ui/KorvaneToolbarResources.h"

#include "app/KorvaneFrameRules.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

namespace {

struct Toolbar
{
    int id;
    QSize imageSize;
    std::vector<int> commands;
};

const std::vector<Toolbar>& Toolbars()
{
    static const std::vector<Toolbar> toolbars = {
        {128, {16, 15}, {57600, 57601, 57603, 0, 32849, 33125, 0, 32937, 0, 57635, 57634, 57637, 0, 57643, 57644}},
        {221, {16, 15}, {57616, 57617, 57618, 57619}},
        // The command tabs' toolbars (20 x 20 pictures with alpha).
        {140, {20, 20}, {32795, 32798, 32800, 32958}},
        {156, {20, 20}, {32787, 32829, 32827, 32826, 32848, 32828, 33155, 32831, 33055, 0,     33077, 33134, 33130,
                         33126, 0,     33078, 33079, 33127, 33133, 33144, 33172, 0,     33161, 33221, 32994}},
        {177, {20, 20}, {32867, 32861, 32862, 32863}},
        {202, {20, 20}, {32915, 0,     32904, 32894, 32896, 33029, 33067, 33059, 33239, 33241,
                         33243, 33129, 0,     33137, 32900, 33064, 32898, 32957, 32902, 32913}},
        {226, {20, 20}, {33058, 0, 32923, 32924, 33142, 33252, 0, 32925, 32926, 32927, 32928}},
        {242, {20, 20}, {32978, 32977, 32974}},
        {261, {20, 20}, {32948, 33101, 33102, 0, 32949, 32950, 32945, 32946, 32947, 32953, 32954}},
        {350, {20, 20}, {33091, 33092, 33093, 0, 33096, 33095, 33097}},
    };
    return toolbars;
}

const Toolbar* FindToolbar(int id)
{
    for (const Toolbar& toolbar : Toolbars())
        if (toolbar.id == id)
            return &toolbar;
    return nullptr;
}

// The bitmaps: the toolbar each was drawn for, the size of its images and whether it has an alpha channel.
struct Bitmap
{
    int id;
    int toolbarId;
    QSize imageSize;
    bool alpha;
};

const Bitmap* FindBitmap(int id)
{
    static const Bitmap bitmaps[] = {
        {128, 128, {16, 15}, false}, {161, 128, {20, 20}, true}, {159, 140, {20, 20}, true}, {160, 156, {20, 20}, true},
        {175, 177, {20, 20}, true},  {201, 202, {20, 20}, true}, {225, 226, {20, 20}, true}, {241, 242, {20, 20}, true},
        {229, 261, {20, 20}, true},  {349, 350, {20, 20}, true}, {162, 128, {20, 20}, true}};
    for (const Bitmap& bitmap : bitmaps)
        if (bitmap.id == id)
            return &bitmap;
    return nullptr;
}

// The colour that marks the transparent parts of the bitmaps without alpha.
const QColor kTransparentColour(192, 192, 192);
// An edge pixel of a picture at least this opaque stays in a bitmap without alpha; fainter ones become the
// transparent colour.
constexpr int kOpaqueEnough = 128;

// A loaded picture as plain ARGB pixels: a file named "@2x" comes with a device pixel ratio of 2, which the
// callers set themselves where they want it.
QImage PlainPixels(const QImage& loaded)
{
    if (loaded.isNull())
        return loaded;
    QImage image = loaded.convertToFormat(QImage::Format_ARGB32);
    image.setDevicePixelRatio(1);
    return image;
}

// The picture of one command (rendered from its SVG source at build time) at `scale` times its 20 x 20 pixels;
// a null image for a command without one.
QImage CommandPicture(int commandId, int scale)
{
    const QString base = QStringLiteral(":/kerfix/commands/") + QString::number(commandId);
    QImage image(scale > 1 ? base + QStringLiteral("@2x.png") : base + QStringLiteral(".png"));
    return PlainPixels(image);
}

// The picture of command `commandId` drawn into `cell` of a strip (both in pixels of the strip), as large as the
// cell allows without changing its shape. Without alpha, a pixel is either the picture's colour or left as the
// transparent colour.
void DrawCommandPicture(QPainter& painter, const QRect& cell, int commandId, int scale, bool alpha)
{
    QImage picture = CommandPicture(commandId, scale);
    if (picture.isNull())
        return;
    const int side = std::min(cell.width(), cell.height());
    if (picture.width() != side)
        picture = picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!alpha) {
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                line[x] = qAlpha(line[x]) >= kOpaqueEnough ? (line[x] | 0xFF000000u) : 0u;
        }
    }
    const QPoint at(cell.left() + (cell.width() - picture.width()) / 2,
                    cell.top() + (cell.height() - picture.height()) / 2);
    painter.drawImage(at, picture);
}

} // namespace

std::optional<std::vector<int>> KorvaneToolbarResources::GetCommandList(int toolbarId)
{
    if (const Toolbar* toolbar = FindToolbar(toolbarId))
        return toolbar->commands;
    return std::nullopt;
}

QSize KorvaneToolbarResources::GetImageSize(int toolbarId)
{
    const Toolbar* toolbar = FindToolbar(toolbarId);
    return toolbar ? toolbar->imageSize : QSize(16, 15);
}

QImage KorvaneToolbarResources::LoadBitmap(int bitmapId, int scale)
{
    const Bitmap* bitmap = FindBitmap(bitmapId);
    if (!bitmap || scale < 1)
        return QImage();
    std::vector<int> ids;
    for (int id : FindToolbar(bitmap->toolbarId)->commands)
        if (id != 0)
            ids.push_back(id);
    const QSize size = bitmap->imageSize * scale;
    QImage strip(size.width() * int(ids.size()), size.height(), QImage::Format_ARGB32);
    strip.fill(bitmap->alpha ? QColor(Qt::transparent) : kTransparentColour);
    QPainter painter(&strip);
    for (size_t i = 0; i < ids.size(); ++i)
        DrawCommandPicture(painter, QRect(int(i) * size.width(), 0, size.width(), size.height()), ids[i], scale,
                           bitmap->alpha);
    painter.end();
    if (!bitmap->alpha) {
        // Keep the corner free of the picture so that it holds the transparent colour.
        strip.setPixel(0, 0, kTransparentColour.rgb());
    }
    return strip;
}

int KorvaneToolbarResources::ScreenScale()
{
    const auto* app = qobject_cast<const QGuiApplication*>(QCoreApplication::instance());
    return app && app->devicePixelRatio() > 1.0 ? 2 : 1;
}

namespace {

// Cuts `strip` (images of `cellSize`) for the commands of `toolbar`, scaled to `size`; the transparent colour of a
// strip without alpha becomes transparent.
std::map<int, QPixmap> CutStrip(const QImage& strip, const QSize& cellSize, bool alpha, const Toolbar& toolbar,
                                const QSize& size, int scale = 1)
{
    std::map<int, QPixmap> icons;
    const int count = strip.width() / std::max(1, cellSize.width());
    const QRgb transparent = strip.pixel(0, 0);
    int index = 0;
    for (int id : toolbar.commands) {
        if (id == 0)
            continue;
        if (index >= count)
            break;
        QImage image =
            strip.copy(index * cellSize.width() * scale, 0, cellSize.width() * scale, cellSize.height() * scale);
        ++index;
        if (!alpha) {
            image = image.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    if (line[x] == transparent)
                        line[x] = qRgba(0, 0, 0, 0);
            }
        }
        if (image.size() != size * scale)
            image = image.scaled(size * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPixmap picture = QPixmap::fromImage(image);
        picture.setDevicePixelRatio(scale);
        icons[id] = picture;
    }
    return icons;
}

} // namespace

std::optional<std::map<int, QPixmap>> KorvaneToolbarResources::LoadIcons(int toolbarId, int bitmapId, const QSize& size)
{
    const Toolbar* toolbar = FindToolbar(toolbarId);
    if (!toolbar)
        return std::nullopt;
    const int id = bitmapId == -1 ? toolbarId : bitmapId;
    const Bitmap* bitmap = FindBitmap(id);
    if (!bitmap)
        return std::nullopt;
    const int scale = ScreenScale();
    return CutStrip(LoadBitmap(id, scale), bitmap->imageSize, bitmap->alpha, *toolbar, size, scale);
}

QImage KorvaneToolbarResources::LoadProgramBitmap(int bitmapId, int scale)
{
    const QString base = QStringLiteral(":/kerfix/bitmaps/") + QString::number(bitmapId);
    const QImage image(scale > 1 ? base + QStringLiteral("@2x.png") : base + QStringLiteral(".png"));
    return PlainPixels(image);
}

QPixmap KorvaneToolbarResources::LoadProgramPixmap(int bitmapId)
{
    int scale = ScreenScale();
    QImage image = LoadProgramBitmap(bitmapId, scale);
    if (image.isNull() && scale > 1) {
        scale = 1;
        image = LoadProgramBitmap(bitmapId, scale);
    }
    if (image.isNull())
        return QPixmap();
    QPixmap picture = QPixmap::fromImage(image);
    picture.setDevicePixelRatio(scale);
    return picture;
}

std::map<int, QIcon> KorvaneToolbarResources::LoadGreyAndHotIcons(int toolbarId)
{
    std::map<int, QIcon> icons;
    const Toolbar* toolbar = FindToolbar(toolbarId);
    const Bitmap* bitmap = FindBitmap(toolbarId);
    if (!toolbar || !bitmap)
        return icons;
    const QImage hot = LoadBitmap(toolbarId);
    const QImage grey = KorvaneGreyIconCopy(hot);
    const auto hotIcons = CutStrip(hot, bitmap->imageSize, bitmap->alpha, *toolbar, bitmap->imageSize);
    const auto greyIcons = CutStrip(grey, bitmap->imageSize, bitmap->alpha, *toolbar, bitmap->imageSize);
    for (const auto& [id, picture] : hotIcons) {
        QIcon icon;
        icon.addPixmap(greyIcons.at(id), QIcon::Normal);
        icon.addPixmap(picture, QIcon::Active);
        icon.addPixmap(picture, QIcon::Selected);
        icons[id] = icon;
    }
    return icons;
}
