#include "app/ui/KorvaneToolbarResources.h"

#include "app/KorvaneFrameRules.h"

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
    static const Bitmap bitmaps[] = {{128, 128, {16, 15}, false}, {161, 128, {20, 20}, true}};
    for (const Bitmap& bitmap : bitmaps)
        if (bitmap.id == id)
            return &bitmap;
    return nullptr;
}

// The colour that marks the transparent parts of the bitmaps without alpha.
const QColor kTransparentColour(192, 192, 192);

// The artwork of one command: a rounded tile in a colour of its own with the command's mark.
void DrawCommandPicture(QPainter& painter, const QRect& cell, int commandId, bool smooth)
{
    // Without alpha, edges are not blended into the transparent colour.
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    const int hue = (commandId * 47) % 360;
    painter.setBrush(QColor::fromHsv(hue, 170, 215));
    painter.setPen(QColor::fromHsv(hue, 220, 110));
    painter.drawRoundedRect(QRectF(cell).adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(std::max(8, cell.height() * 3 / 5));
    font.setBold(true);
    painter.setFont(font);
    static const std::map<int, QString> marks = {{57600, "N"}, {57601, "A"}, {57603, "G"}, {32849, "I"},
                                                 {33125, "P"}, {32937, "D"}, {57635, "X"}, {57634, "C"},
                                                 {57637, "V"}, {57643, "<"}, {57644, ">"}};
    const auto it = marks.find(commandId);
    painter.drawText(cell, Qt::AlignCenter, it != marks.end() ? it->second : QString());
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

QImage KorvaneToolbarResources::LoadBitmap(int bitmapId)
{
    const Bitmap* bitmap = FindBitmap(bitmapId);
    if (!bitmap)
        return QImage();
    std::vector<int> ids;
    for (int id : FindToolbar(bitmap->toolbarId)->commands)
        if (id != 0)
            ids.push_back(id);
    const QSize size = bitmap->imageSize;
    QImage strip(size.width() * int(ids.size()), size.height(), QImage::Format_ARGB32);
    strip.fill(bitmap->alpha ? QColor(Qt::transparent) : kTransparentColour);
    QPainter painter(&strip);
    for (size_t i = 0; i < ids.size(); ++i)
        DrawCommandPicture(painter, QRect(int(i) * size.width(), 0, size.width(), size.height()), ids[i],
                           bitmap->alpha);
    painter.end();
    if (!bitmap->alpha) {
        // Keep the corner free of the picture so that it holds the transparent colour.
        strip.setPixel(0, 0, kTransparentColour.rgb());
    }
    return strip;
}

namespace {

// Cuts `strip` (images of `cellSize`) for the commands of `toolbar`, scaled to `size`; the transparent colour of a
// strip without alpha becomes transparent.
std::map<int, QPixmap> CutStrip(const QImage& strip, const QSize& cellSize, bool alpha, const Toolbar& toolbar,
                                const QSize& size)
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
        QImage image = strip.copy(index * cellSize.width(), 0, cellSize.width(), cellSize.height());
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
        if (image.size() != size)
            image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        icons[id] = QPixmap::fromImage(image);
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
    return CutStrip(LoadBitmap(id), bitmap->imageSize, bitmap->alpha, *toolbar, size);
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
