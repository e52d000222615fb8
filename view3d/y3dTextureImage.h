#pragma once
// A 24-bit picture laid over a height grid: the material textures of the simulation (a file of the "Textures"
// folder or a plain colour), the textures of component models and the composite model's texture. The relief
// shading asks it for the colour of a grid cell; the simulation settings for a wrapped pixel.
//
// The picture is fitted to a grid so that the whole grid maps into it with its aspect ratio kept: `scale` pixels a
// cell, the smaller of height / cellsY and width / cellsX. Pixel row 0 is the bottom row of the picture, as cell
// row 0 is the lowest row of the grid.

#include "platform/fw/fwObject.h"
#include "util/utColour.h"
#include "view3d/cmMeshFastFloor.h"
#include "view3d/y3dTextureImageDib.h"

#include <QString>

#include <memory>

class y3dTextureImage : public fwObject
{
    FW_DECLARE_SERIAL(y3dTextureImage)
public:
    // No picture: maxX, maxY, cellsX, cellsY -1, scale 1.
    y3dTextureImage();
    // When both are positive, a black picture of that size fitted to (width, height) (scale 1).
    y3dTextureImage(int width, int height);
    // When both are non-empty, the picture of the file (any format the image readers know, converted to 24 bits),
    // fitted to its own size, with that path and name. A file that cannot be read, or a picture smaller than 2 x 2
    // pixels, leaves the texture without picture.
    y3dTextureImage(const QString& path, const QString& name);
    ~y3dTextureImage() override;
    y3dTextureImage(const y3dTextureImage&) = delete;
    y3dTextureImage& operator=(const y3dTextureImage&) = delete;

    // Stores the grid size and fits the picture to it (scale 1 and maxX = maxY = -1 without picture).
    void FitToGrid(int cellsX, int cellsY);
    // 0xRRGGBB (red in bits 16-23) of the pixel at column floor(i * scale), row floor(j * scale); no wrapping, the
    // caller keeps the cell inside the fitted grid (a pixel outside the picture answers 0).
    int GetCellPixel(int i, int j) const
    {
        const int x = cmFastFloor(float(i) * m_scale);
        const int y = cmFastFloor(float(j) * m_scale);
        if (!m_image || x < 0 || y < 0 || x > m_maxX || y > m_maxY)
            return 0;
        return m_image->GetRgb(x, y);
    }
    // The wrapped pixel (red in bits 0-7): column |floor(u * scale)| modulo maxX, row |floor(v * scale)| modulo
    // maxY. Black without picture.
    COLORREF GetPixel(double u, double v) const;
    // Every pixel becomes `colour` and the path is emptied; nothing without picture.
    void FillColour(COLORREF colour);
    // For every cell (i, j) of i < cellsX, j < cellsY, in that order: SetPixel(i, j, source.GetPixel(i, j)), with
    // the pixel of each column and row found once.
    void SetCellsFrom(const y3dTextureImage& source, int cellsX, int cellsY);
    // Paints this texture into `target`'s picture through the wrapped lookup; false when either has no picture.
    bool CopyTo(y3dTextureImage& target) const;
    // Replaces the picture by the file's and fits it again to the stored grid; false (the old picture kept) when
    // the file does not exist or cannot be read as a picture of at least 2 x 2 pixels.
    bool LoadFile(const QString& path);
    // False for an empty path; true without loading when the path is already this one (any letter case); else
    // LoadFile.
    bool SetPath(const QString& path);

    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

    bool HasImage() const { return m_image != nullptr; }
    const y3dTextureImageDib* GetImage() const { return m_image.get(); }
    y3dTextureImageDib* GetImage() { return m_image.get(); }
    // The pixel that shows cell (u, v) (column floor(u * scale), row floor(v * scale)) takes the COLORREF's red,
    // green and blue as its red, green and blue bytes; nothing without picture or outside it.
    void SetPixel(int u, int v, COLORREF colour)
    {
        const int x = cmFastFloor(float(u) * m_scale);
        const int y = cmFastFloor(float(v) * m_scale);
        if (m_image && x >= 0 && y >= 0 && x < m_image->Width() && y < m_image->Height())
            m_image->SetBgr(x, y, uint8_t(GetBValue(colour)), uint8_t(GetGValue(colour)), uint8_t(GetRValue(colour)));
    }
    const QString& GetPath() const { return m_path; }
    const QString& GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    int GetMaxX() const { return m_maxX; }
    int GetMaxY() const { return m_maxY; }
    int GetCellsX() const { return m_cellsX; }
    int GetCellsY() const { return m_cellsY; }
    float GetScale() const { return m_scale; }

private:
    // A picture of the file that a texture may use (at least 2 x 2 pixels), or null.
    static std::unique_ptr<y3dTextureImageDib> LoadPicture(const QString& path);

    QString m_path;
    QString m_name;
    std::unique_ptr<y3dTextureImageDib> m_image;
    int32_t m_maxX = -1;
    int32_t m_maxY = -1;
    int32_t m_cellsX = -1;
    int32_t m_cellsY = -1;
    float m_scale = 1.0f;
};
