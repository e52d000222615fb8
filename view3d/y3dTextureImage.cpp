/*
 * Keeps an optional 24-bit picture together with the grid it is fitted to, and translates grid
 * cells to pixels through one scale. The scale and the last column and row are derived by
 * FitToGrid, so replacing the picture calls for a new fit, as LoadFile does. GetPixel wraps around
 * the picture, while SetCellsFrom and CopyTo use that lookup to paint one texture into another and
 * skip targets outside the picture. A texture without a picture is a valid state that the methods
 * check for.
 */
#include "view3d/y3dTextureImage.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

FW_IMPLEMENT_SERIAL(y3dTextureImage, fwObject, 1)

namespace {

// Written to new archives and the highest version accepted on reading; a new field needs a higher
// number and a version test in the reading branch.
constexpr int32_t kVersion = 2;

} // namespace

y3dTextureImage::y3dTextureImage() = default;

y3dTextureImage::y3dTextureImage(int width, int height)
{
    if (width > 0 && height > 0) {
        m_image = y3dTextureImageDib::CreateBlank(width, height);
        // Grid and picture have the same size, so both ratios are 1 and a cell is a pixel.
        FitToGrid(width, height);
    }
}

y3dTextureImage::y3dTextureImage(const QString& path, const QString& name)
{
    if (path.isEmpty() || name.isEmpty())
        return;
    m_image = LoadPicture(path);
    if (!m_image)
        return;
    // Path and name are taken over only after the picture has loaded, so a failed load leaves the
    // default state.
    m_path = path;
    m_name = name;
    FitToGrid(m_image->Width(), m_image->Height());
}

y3dTextureImage::~y3dTextureImage() = default;

std::unique_ptr<y3dTextureImageDib> y3dTextureImage::LoadPicture(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return nullptr;
    std::unique_ptr<y3dTextureImageDib> picture = y3dTextureImageDib::Load(path);
    // The wrapped lookup takes pixel positions modulo width - 1 and height - 1: a picture one pixel wide or high
    // cannot serve.
    if (!picture || picture->Width() < 2 || picture->Height() < 2)
        return nullptr;
    return picture;
}

void y3dTextureImage::FitToGrid(int cellsX, int cellsY)
{
    m_cellsX = cellsX;
    m_cellsY = cellsY;
    if (!m_image) {
        m_scale = 1.0f;
        m_maxX = -1;
        m_maxY = -1;
        return;
    }
    const int width = m_image->Width();
    const int height = m_image->Height();
    m_maxX = width - 1;
    m_maxY = height - 1;
    // With a picture both cell counts must be positive, since they divide. A 200 x 100 picture on
    // a 100 x 100 grid gets min(1, 2) = 1, so the cells cover its left half at full height.
    m_scale = std::min(float(height) / float(cellsY), float(width) / float(cellsX));
}

COLORREF y3dTextureImage::GetPixel(double u, double v) const
{
    if (!m_image)
        return 0;
    // A texture one pixel wide or high (made blank, or read from an archive) takes its only column or row.
    int x = std::abs(cmFastFloor(u * m_scale));
    int y = std::abs(cmFastFloor(v * m_scale));
    // The modulus is the last index, not the width, so the last column is never returned: with
    // width 4 and scale 1, u = 0, 1, 2, 3, 4 gives columns 0, 1, 2, 0, 1. Negative positions are
    // mirrored, -1 giving column 1.
    x = m_maxX > 0 ? x % m_maxX : 0;
    y = m_maxY > 0 ? y % m_maxY : 0;
    const int rgb = m_image->GetRgb(x, y);
    // The picture's value has red in the high byte and a COLORREF has it in the low one, so
    // 0x102030 becomes 0x302010.
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

void y3dTextureImage::FillColour(COLORREF colour)
{
    if (!m_image)
        return;
    const uint8_t red = uint8_t(GetRValue(colour));
    const uint8_t green = uint8_t(GetGValue(colour));
    const uint8_t blue = uint8_t(GetBValue(colour));
    // The first row pixel by pixel, the others copied from it (their padding bytes stay as they are).
    const int height = m_image->Height();
    const int width = m_image->Width();
    for (int x = 0; x < width; ++x)
        m_image->SetBgr(x, 0, blue, green, red);
    for (int y = 1; y < height; ++y)
        std::memcpy(m_image->Row(y), m_image->Row(0), size_t(width) * 3);
    // With the old path kept, SetPath would take the file for already loaded and leave the plain
    // colour in place.
    m_path.clear();
}

// Works out the column mapping once, then copies bytes row by row. Both pictures hold their pixels
// in the same byte order, so three bytes can be copied without going through a COLORREF.
void y3dTextureImage::SetCellsFrom(const y3dTextureImage& source, int cellsX, int cellsY)
{
    if (!m_image || cellsX <= 0 || cellsY <= 0)
        return;
    const int width = m_image->Width();
    const int height = m_image->Height();
    // SetPixel's target column and GetPixel's wrapped source column of every cell column that lands in the
    // picture, in the order of i: where several cells share a pixel the last one written wins, as cell by cell.
    struct Column
    {
        int target;
        int source;
    };
    std::vector<Column> columns;
    columns.reserve(size_t(cellsX));
    for (int i = 0; i < cellsX; ++i) {
        // Float here as in SetPixel, and double for the source as in GetPixel: the product can
        // round differently near a whole number, so changing either type could pick another pixel.
        const int x = cmFastFloor(float(i) * m_scale);
        if (x < 0 || x >= width)
            continue;
        int sx = std::abs(cmFastFloor(double(i) * source.m_scale));
        sx = source.m_maxX > 0 ? sx % source.m_maxX : 0;
        // Stored as byte offsets, three to a pixel.
        columns.push_back({x * 3, sx * 3});
    }
    // When the cells write every pixel of a row, a row whose source row holds the same bytes as the one before
    // is that row again.
    bool wholeRows = int(columns.size()) == width;
    // The count alone is not enough: the targets must also be 0, 1, 2 and so on, otherwise a pixel
    // could be written twice and another left out.
    for (int i = 0; i < int(columns.size()) && wholeRows; ++i)
        wholeRows = columns[size_t(i)].target == 3 * i;
    const size_t sourceRowBytes = source.m_image ? size_t(source.m_image->Width()) * 3 : 0;
    const uint8_t* lastFrom = nullptr;
    const uint8_t* lastRow = nullptr;
    for (int j = 0; j < cellsY; ++j) {
        const int y = cmFastFloor(float(j) * m_scale);
        if (y < 0 || y >= height)
            continue;
        uint8_t* row = m_image->Row(y);
        if (!source.m_image) { // GetPixel answers black
            for (const Column& c : columns)
                row[c.target] = row[c.target + 1] = row[c.target + 2] = 0;
            continue;
        }
        int sy = std::abs(cmFastFloor(double(j) * source.m_scale));
        sy = source.m_maxY > 0 ? sy % source.m_maxY : 0;
        const uint8_t* from = source.m_image->Row(sy);
        // Comparing bytes as well as pointers lets a plain-coloured source be worked out for one
        // row and copied to the rest. The row length leaves out padding, which may differ between
        // equal rows.
        if (wholeRows && lastRow && (from == lastFrom || std::memcmp(from, lastFrom, sourceRowBytes) == 0)) {
            // Several cell rows can land on one picture row; it then already holds the result, and
            // memcpy must not copy a row onto itself.
            if (row != lastRow)
                std::memcpy(row, lastRow, size_t(width) * 3);
            continue;
        }
        lastFrom = from;
        lastRow = row;
        for (const Column& c : columns) {
            row[c.target] = from[c.source];
            row[c.target + 1] = from[c.source + 1];
            row[c.target + 2] = from[c.source + 2];
        }
    }
}

bool y3dTextureImage::CopyTo(y3dTextureImage& target) const
{
    if (!m_image || !target.m_image)
        return false;
    y3dTextureImageDib& out = *target.m_image;
    const int width = out.Width();
    const int height = out.Height();
    for (int y = 0; y < height; ++y) {
        const int ty = cmFastFloor(double(y) * target.m_scale);
        if (ty < 0 || ty >= height)
            continue; // a target scale above 1 maps past its picture
        for (int x = 0; x < width; ++x) {
            const int tx = cmFastFloor(double(x) * target.m_scale);
            if (tx < 0 || tx >= width)
                continue;
            // x and y count as cells for both textures: GetPixel applies this texture's scale,
            // while tx and ty apply the target's.
            const COLORREF c = GetPixel(x, y);
            out.SetBgr(tx, ty, uint8_t(GetBValue(c)), uint8_t(GetGValue(c)), uint8_t(GetRValue(c)));
        }
    }
    return true;
}

bool y3dTextureImage::LoadFile(const QString& path)
{
    // Loaded into a local first, so a failure touches neither picture nor path. The name is kept,
    // and the fit relies on a grid size set earlier.
    std::unique_ptr<y3dTextureImageDib> picture = LoadPicture(path);
    if (!picture)
        return false;
    m_image = std::move(picture);
    m_path = path;
    FitToGrid(m_cellsX, m_cellsY);
    return true;
}

bool y3dTextureImage::SetPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    // Only the path text is compared; a file changed on disk under the same path is not read
    // again.
    if (m_path.compare(path, Qt::CaseInsensitive) == 0)
        return true;
    return LoadFile(path);
}

void y3dTextureImage::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion;
        ar << m_path;
        ar << m_name;
        ar << bool(m_image);
        if (m_image) {
            if (!m_image->Block())
                throw fwTextException("y3dTextureImage::Serialize - invalid image");
            ar << int32_t(m_image->Width()) << int32_t(m_image->Height()) << int32_t(m_image->BlockSize());
            ar.Write(m_image->Block(), size_t(m_image->BlockSize()));
        }
        ar << m_maxX << m_maxY << m_cellsX << m_cellsY << m_scale;
        return;
    }

    const int32_t version = ar.ReadInt32();
    if (version > kVersion)
        throw fwTextException("y3dTextureImage::Serialize - wrong version");
    ar >> m_path;
    // Version 1 archives hold no name; the current one is then kept.
    if (version >= 2)
        ar >> m_name;
    // Dropped before reading, so an exception further down leaves the texture without a picture
    // rather than with the previous one.
    m_image.reset();
    if (ar.ReadBool()) {
        int32_t width = 0;
        int32_t height = 0;
        int32_t size = 0;
        ar >> width >> height >> size;
        const int64_t expected = y3dTextureImageDib::BlockSizeFor(width, height);
        if (expected < 0)
            throw fwTextException("y3dTextureImage::Serialize - failed to create image");
        // Matching a non-negative expected size also proves `size` non-negative, which the
        // unsigned casts below depend on.
        if (expected != size)
            throw fwTextException("y3dTextureImage::Serialize - wrong image size!");
        ar.CheckAvailable(uint64_t(size)); // before the picture is allocated
        std::unique_ptr<y3dTextureImageDib> picture = y3dTextureImageDib::CreateBlank(width, height);
        if (!picture)
            throw fwTextException("y3dTextureImage::Serialize - failed to create image");
        ar.Read(picture->Block(), size_t(size));
        // Taken over only once its pixels have been read completely.
        m_image = std::move(picture);
    }
    ar >> m_maxX >> m_maxY >> m_cellsX >> m_cellsY >> m_scale;
    if (m_image) {
        // Pixel lookups stay inside the picture whatever a damaged archive holds.
        m_maxX = m_image->Width() - 1;
        m_maxY = m_image->Height() - 1;
    }
}

void y3dTextureImage::Dump(QJsonObject& out) const
{
    out.insert(QStringLiteral("path"), m_path);
    out.insert(QStringLiteral("name"), m_name);
    out.insert(QStringLiteral("image"), bool(m_image));
    // The size entries appear only when there is a picture.
    if (m_image) {
        out.insert(QStringLiteral("width"), m_image->Width());
        out.insert(QStringLiteral("height"), m_image->Height());
        out.insert(QStringLiteral("blockSize"), qint64(m_image->BlockSize()));
    }
    out.insert(QStringLiteral("maxX"), m_maxX);
    out.insert(QStringLiteral("maxY"), m_maxY);
    out.insert(QStringLiteral("cellsX"), m_cellsX);
    out.insert(QStringLiteral("cellsY"), m_cellsY);
    out.insert(QStringLiteral("scale"), double(m_scale));
}
