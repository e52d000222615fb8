#include "app/ui/KorvaneToolbarResources.h"

#include "app/KorvaneFrameRules.h"

#include <QPainter>
#include <QPainterPath>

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
        {229, 261, {20, 20}, true},  {349, 350, {20, 20}, true}};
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
    static const std::map<int, QString> marks = {
        {57600, "N"},  {57601, "A"},  {57603, "G"},  {32849, "I"},  {33125, "P"},  {32937, "D"},  {57635, "X"},
        {57634, "C"},  {57637, "V"},  {57643, "<"},  {57644, ">"},  {32787, "C"},  {32795, "DV"}, {32798, "ZÁ"},
        {32800, "ZT"}, {32826, "C"},  {32827, "R"},  {32828, "P"},  {32829, "E"},  {32831, "ET"}, {32848, "P"},
        {32861, "S"},  {32862, "S"},  {32863, "MI"}, {32867, "D"},  {32894, "K"},  {32896, "R"},  {32898, "A"},
        {32900, "E"},  {32902, "G"},  {32904, "CM"}, {32913, "SP"}, {32915, "MS"}, {32923, "M"},  {32924, "EN"},
        {32925, "M"},  {32926, "E"},  {32927, "R"},  {32928, "E"},  {32945, "AD"}, {32946, "AT"}, {32947, "AB"},
        {32948, "CM"}, {32949, "C"},  {32950, "AE"}, {32953, "CH"}, {32954, "CV"}, {32957, "TE"}, {32958, "Z"},
        {32974, "MS"}, {32977, "VI"}, {32978, "VP"}, {32994, "JA"}, {33029, "P"},  {33055, "ET"}, {33058, "EE"},
        {33059, "T"},  {33064, "C"},  {33067, "F"},  {33077, "CT"}, {33078, "A"},  {33079, "D"},  {33091, "UL"},
        {33092, "UC"}, {33093, "UM"}, {33095, "FV"}, {33096, "FV"}, {33097, "FV"}, {33101, "MC"}, {33102, "MC"},
        {33126, "VI"}, {33127, "FM"}, {33129, "RT"}, {33130, "PS"}, {33133, "MR"}, {33134, "AT"}, {33137, "GR"},
        {33142, "ME"}, {33144, "CO"}, {33155, "E"},  {33161, "D"},  {33172, "O"},  {33221, "UC"}, {33239, "E"},
        {33241, "P"},  {33243, "CF"}, {33252, "TV"}};
    const auto it = marks.find(commandId);
    const QString mark = it != marks.end() ? it->second : QString();
    // Two letters take a narrower face so that they stay inside the tile.
    font.setPixelSize(std::max(7, cell.height() * (mark.size() > 1 ? 2 : 3) / 5));
    font.setBold(true);
    if (mark.size() > 1)
        font.setStretch(QFont::Condensed);
    painter.setFont(font);
    painter.drawText(cell, Qt::AlignCenter, mark);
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

namespace {

// The views area's picture: the product's mark on a soft plate, with the alpha channel.
QImage DrawBackdropPicture()
{
    QImage image(404, 150, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient plate(0, 0, 0, 150);
    plate.setColorAt(0, QColor(255, 255, 255, 150));
    plate.setColorAt(1, QColor(200, 210, 240, 110));
    painter.setBrush(plate);
    painter.setPen(QPen(QColor(83, 111, 211, 160), 2));
    painter.drawRoundedRect(QRectF(2, 2, 400, 146), 18, 18);
    // A router bit carving a groove.
    painter.setPen(QPen(QColor(83, 111, 211), 6, Qt::SolidLine, Qt::RoundCap));
    QPainterPath groove(QPointF(30, 110));
    groove.cubicTo(QPointF(70, 30), QPointF(110, 130), QPointF(150, 50));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(groove);
    painter.setBrush(QColor(60, 70, 90));
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygonF({QPointF(140, 20), QPointF(160, 20), QPointF(150, 48)}));
    QFont font = painter.font();
    font.setPixelSize(46);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(50, 60, 120));
    painter.drawText(QRect(170, 0, 230, 150), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Kerfix"));
    painter.end();
    return image;
}

} // namespace

QImage KorvaneToolbarResources::LoadProgramBitmap(int bitmapId)
{
    if (bitmapId == 224)
        return DrawBackdropPicture();
    // The header pictures of the drawing forms and of the toolpath forms.
    static const int headers[] = {166, 183, 206, 211, 212, 220, 232, 234, 235, 236, 237, 246, 247, 250, 329, 330, 331,
                                  332, 333, 344, 347, 377, 378, 426, 447, 455, 458, 461, 478, 479, 482, 513, 514, 515,
                                  533, 539, 558, 560, 561, 562, 567, 569, 577, 578, 579, 582, 583, 593, 608};
    if (std::find(std::begin(headers), std::end(headers), bitmapId) == std::end(headers))
        return QImage();
    QImage image(kHeaderSize, kHeaderSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int hue = (bitmapId * 71) % 360;
    QLinearGradient face(0, 0, 0, kHeaderSize);
    face.setColorAt(0, QColor::fromHsv(hue, 90, 250));
    face.setColorAt(1, QColor::fromHsv(hue, 200, 190));
    painter.setBrush(face);
    painter.setPen(QPen(QColor::fromHsv(hue, 220, 100), 1.5));
    painter.drawEllipse(QRectF(2.5, 2.5, kHeaderSize - 5, kHeaderSize - 5));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, kHeaderSize, kHeaderSize), Qt::AlignCenter, QString::number(bitmapId));
    painter.end();
    return image;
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
