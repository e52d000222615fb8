#pragma once
// The job material block in the 3D view: as a box (the flat block) and as a cylinder round the rotary axis (the
// wrapped block, its radius the material thickness). Both draw the application's block through the view's pen
// colour and the fixed-function line drawing of y3dGLDrawing; neither owns the block.

#include "geometry/y3dDrawable.h"
#include "util/utColour.h"

#include <vector>

class mcMaterialBlock;

class mcDrawableMaterialBlock : public y3dDrawable
{
    FW_DECLARE_DYNAMIC(mcDrawableMaterialBlock)
public:
    // The pen colour starts as RGB(0, 0, 80).
    explicit mcDrawableMaterialBlock(mcMaterialBlock* block);
    ~mcDrawableMaterialBlock() override;

    // False without a view; true without drawing while the block is unset; else the twelve edges of the block in
    // the pen colour with the depth test on (off again afterwards). The cached box is taken again first.
    bool Draw(y3dGraphicsView* view) override;
    // The cached box becomes the block's box (unset while the block is).
    void ComputeBoundingBox() override;

    COLORREF GetColour() const { return m_colour; }
    void SetColour(COLORREF colour) { m_colour = colour; }
    const mcMaterialBlock* GetMaterialBlock() const { return m_block; }

    // The one line strip through the block's corners that walks all twelve edges (16 points; none while unset).
    static std::vector<gePoint3> BoxOutlineStrip(const geBox3& box);

private:
    mcMaterialBlock* m_block = nullptr;
    COLORREF m_colour = RGB(0, 0, 80);
};

class mcDrawableWrappedMaterialBlock : public y3dDrawable
{
    FW_DECLARE_DYNAMIC(mcDrawableWrappedMaterialBlock)
public:
    // Wrap mode 0 (no wrapping), 1 (X values round an axis parallel to Y) or 2 (Y values round an axis parallel to
    // X); the block is drawn only for 1 and 2. The pen colour is the owner's to set (black until then).
    mcDrawableWrappedMaterialBlock(mcMaterialBlock* block, int wrapMode);
    ~mcDrawableWrappedMaterialBlock() override;

    // Stores the mode; the drawable is valid for modes 1 and 2.
    void SetWrapMode(int mode);
    int GetWrapMode() const { return m_wrapMode; }
    bool IsValid() const { return m_valid; }
    // Twice the material thickness; 0 while invalid, while the block is unset or for modes other than 1 and 2.
    double GetDiameter() const;

    // False without a view; true without drawing while invalid or while the block is unset; else 49 strips of six
    // points round the axis in the pen colour (the depth test is left as it is). The cached box is taken again
    // first.
    bool Draw(y3dGraphicsView* view) override;
    // Empty while invalid or unset; else the cylinder's box round its axis.
    void ComputeBoundingBox() override;

    COLORREF GetColour() const { return m_colour; }
    void SetColour(COLORREF colour) { m_colour = colour; }

    // The strips Draw walks: for each of the 49 steps from angle a to b, axis start, start + r(a), start + r(b),
    // end + r(b), end + r(a), axis end. None while invalid or unset.
    std::vector<std::vector<gePoint3>> CylinderStrips() const;

private:
    mcMaterialBlock* m_block = nullptr;
    int m_wrapMode = 0;
    COLORREF m_colour = 0;
    bool m_valid = false;
};
