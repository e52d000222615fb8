#pragma once
// A height model that is also a background drawable of the 3D view: it casts one ray per pixel (per 2 x 2 block
// while the view is dragged) into its grid on the processor, shades the hit and writes the colours into the view's
// image buffer. Full renders run their rows on all processors; the simulation repaints small boxes serially.

#include "geometry/y3dDrawable.h"
#include "geometry/y3dPixelRect.h"
#include "view3d/cmMeshModel.h"
#include "view3d/y3dPickSurface.h"

#include <QString>

class y3dTextureImage;

class rlfDrawableRelief : public cmMeshModel, public y3dDrawable, public y3dPickSurface
{
    FW_DECLARE_SERIAL(rlfDrawableRelief)
public:
    // The float nearest -999999.9: no lower bound.
    static constexpr float kNoLowerBound = -999999.875f;

    rlfDrawableRelief();
    rlfDrawableRelief(int cellsX, int cellsY, double sizeX, double sizeY);
    ~rlfDrawableRelief() override;

    // cmMeshModel
    std::unique_ptr<cmMeshModel> CreateModel(int cellsX, int cellsY, double sizeX, double sizeY) const override;
    void SetSize(double sizeX, double sizeY) override;
    bool GetZRange(float& minZ, float& maxZ) const override;
    bool GetZRangeInCells(float& minZ, float& maxZ, const cmCellRect& cells) const override;
    void InvalidateZRange() const override;
    double GetMaterialThickness() const override { return thickness; }
    double GetMaterialZ() const override { return surfaceZ; }
    void OnChanged(bool gridChanged) override;

    // Renders the box's pixels again (r receives them); false when the box lies wholly outside the window.
    bool RedrawBox(const geBox3& box, y3dGraphicsView* view, y3dPixelRect& r);
    bool RenderView(y3dGraphicsView* view);
    // Renders the pixels x0..x1, y0..y1 (inclusive) into the view's image buffer; false without a buffer.
    bool RenderRows(int x0, int y0, int x1, int y1, y3dGraphicsView* view, bool parallel);

    // y3dDrawable
    bool DrawsBackground() const override { return true; }
    using y3dDrawable::HitTest;
    bool HitTest(y3dGraphicsView* view, int x, int y, gePoint3* hit, int* cellX, int* cellY, bool* onPlane) override;
    bool Draw(y3dGraphicsView* view) override;
    void ComputeBoundingBox() override;
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

    // y3dPickSurface
    bool GetPickNormal(int i, int j, geVector3& normal) const override;
    double GetPickBaseZ() const override { return m_baseZ; }

    void SetMaterialZ(float surface, float materialThickness);
    bool SetTexture(y3dTextureImage* image);
    void RemoveTexture();
    bool SetTexturePath(const QString* path);
    int GetCellColour(int i, int j) const;
    std::unique_ptr<rlfDrawableRelief> CreateExtended(double left, double right, double bottom, double top,
                                                      float fillZ) const;
    void WorldToCell(double x, double y, int& i, int& j) const;
    static int BlendColours(int a, int b, double t);
    // COLORREF (red low) to 0xRRGGBB and back: the first and third byte exchanged.
    static int ToRgb(COLORREF c) { return int(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)); }

    // The height of the first cell the ray meets along the Bresenham line from (i0, j0) at z0 to (i1, j1) at z1,
    // with the cell; unset (kUnsetHeight) when none.
    float MarchRay(int i0, int j0, float z0, int i1, int j1, float z1, int& hitI, int& hitJ) const;

    int colour = 0x7F7F7F;
    float thickness = 0;
    float surfaceZ = 0;
    bool lit = true;
    float floorBlend = 0;
    int floorTint = 0xFFFFFF;

    const QString& GetTexturePath() const { return texturePath; }
    const y3dTextureImage* GetTexture() const { return texture; }

private:
    struct Frame;
    // Steps 2 to 5 of the pixel shading: the ray of pixel (x, y) clipped to the box and marched. Returns 0 for no
    // intersection, 1 for a bottom entry (cell ni, nj), 2 for a march hit (cell hi, hj, height v), 3 for a miss.
    int TraceRay(const Frame& f, y3dGraphicsView* view, int x, int y, gePoint3& q, gePoint3& entry, int& ci, int& cj,
                 float& v) const;
    void BuildFrame(Frame& f, y3dGraphicsView* view) const;
    int ShadePixel(const Frame& f, y3dGraphicsView* view, int x, int y, int bg) const;
    bool FloorHit(const gePoint3& q, const geVector3& t, double planeZ, gePoint3& at, int& i, int& j) const;
    void ApplySimulationMaterial();

    QString texturePath;
    y3dTextureImage* texture = nullptr;
    bool ownsTexture = true;
};
