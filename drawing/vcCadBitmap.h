#pragma once
// An imported image placed in the drawing, under the vectors, for tracing and as a backdrop. The picture is an
// 8-bit palette image; a closed rectangle contour (the frame) gives its place and size in drawing units.
//
// While not selected the image shows a faded copy of its own colours (the saved palette), so vectors stay
// visible over it; while selected it shows its own colours. Palette states: 0 faded; 1 selected, own palette,
// frame drawn; 2 selected while the select tool is in transform mode, own palette, no frame.

#include "drawing/vcCadBitmapPalette.h"
#include "drawing/vcCadObject.h"

#include <QString>

#include <memory>

class cmMeshModel;
class vcCadBitmapImage;
class vcCadContour;

class vcCadBitmap : public vcCadObject
{
    FW_DECLARE_SERIAL(vcCadBitmap)
public:
    static constexpr int32_t kVersion = 3;
    static constexpr int kDefaultBrightness = 120;
    using Palette = vcCadBitmapPalette::Palette;

    // For reading: no image, legacy flag 1.
    vcCadBitmap();
    // Brightness 120, legacy flag 0, the name kept when not empty, then SetImage.
    vcCadBitmap(vcCadBitmapImage* image, const gePoint2& lowerLeft, double width, double height,
                const QString& fileName);
    ~vcCadBitmap() override;

    // Version 3: version, legacy flag, frame, has image, [format 1, size, BMP bytes], saved palette (1024 bytes),
    // palette state, brightness, file name (2), transparent index (3).
    void Serialize(fwArchive& ar) override;

    // --- slots of the base -------------------------------------------------------------------------------------
    vcCadObject* Clone() const override { return nullptr; }
    // Refuses rotation (2) and stretching (16).
    bool CanTransform(int kind) const override;
    // The frame is transformed; negative x or y scales mirror the pixels.
    void Transform(const geMatrix3& m) override;
    void DrawDragImage(vcCadView* view, const geMatrix3& m, COLORREF colour) override;
    void Draw(vcCadView* view, vcCadLayer* layer, vcCadObject* parent) override;
    // A point over a pixel that is not transparent; the right and top edges lie outside the pixel grid.
    bool HitTest(vCursorHitQuery* query) override;
    bool HasPropertiesDialog() const override { return true; }
    void ShowPropertiesDialog() override;
    void PrepareDragImage(vcCadView* view) override;
    void ReleaseDragImage(vcCadView* view) override;
    bool IsBitmap() const override { return true; }
    void CalculateBoundingBox() override;

    // --- the picture -------------------------------------------------------------------------------------------
    // Takes ownership of the image (deleted on failure). False for null, an unset point, a size not above 0, or
    // a true-colour image that cannot be reduced to 8 bits.
    bool SetImage(vcCadBitmapImage* image, const gePoint2& lowerLeft, double width, double height);
    // Clamps to 0..255, stores, and shows the faded palette. Nothing without an image.
    void SetBrightness(int brightness);
    int GetBrightness() const { return m_brightness; }
    // The image's palette entries; empty without an image or palette.
    std::vector<utRGBQuad> GetPalette() const;
    // 256 entries; only with an image.
    bool SetPalette(const utRGBQuad* entries);
    void Threshold(double level, int grey);
    // The number of colours used.
    int ReduceColours(int count);
    int GetImageWidth() const;
    int GetImageHeight() const;
    int GetPixelIndex(int x, int y) const;
    bool HasTransparency() const;
    int GetTransparentIndex() const;
    // Shows the palette that the selection asks for; see the source. False when it cannot tell.
    bool UpdateSelectionPalette(vcCadView* view);
    // Puts the display palette of the object's selection state back on the picture: its own colours while
    // selected (palette state 1, or 2 in the select tool's transform mode), the faded ones otherwise. A preview
    // palette set since (a reduction, a threshold) is replaced. False without a picture.
    bool UpdateDisplayImage(vcCadView* view);
    // The screen rectangle of the frame's box (transformed by the matrix when given).
    bool GetScreenRect(vcCadView* view, int& x, int& y, int& width, int& height, const geMatrix3* m) const;

    // --- height models -----------------------------------------------------------------------------------------
    bool RenderMeshModel(const cmMeshModel* model, int firstIndex, int lastIndex, COLORREF colour);
    // A relief made of the image's grey values; null without an image.
    std::unique_ptr<cmMeshModel> CreateHeightModel(double ratio) const;

    // --- fields ------------------------------------------------------------------------------------------------
    vcCadBitmapImage* GetImage() const { return m_image.get(); }
    vcCadContour* GetFrame() const { return m_frame.get(); }
    const Palette& GetSavedPalette() const { return m_savedPalette; }
    int GetPaletteState() const { return m_paletteState; }
    void SetPaletteState(int state) { m_paletteState = state; }
    bool GetLegacyFlag() const { return m_legacy; }
    const QString& GetFileName() const { return m_fileName; }
    void SetFileName(const QString& name) { m_fileName = name; }
    const vcCadBitmapImage* GetRotatedImage() const { return m_rotated.get(); }

    // The select tool's transform mode, which palette state 2 follows (set by the select tool).
    static void SetSelectToolTransformMode(bool on);
    static bool GetSelectToolTransformMode();

    // The texts of the archive's failures.
    static constexpr const char* kWrongVersion = "vcCadBitmap::Serialize - wrong version";
    static constexpr const char* kCreateFailed = "vcCadBitmap::Serialize - failed to create image";
    static constexpr const char* kAllocateFailed = "vcCadBitmap::Serialize - failed to allocate memory";
    static constexpr const char* kDecodeFailed = "vcCadBitmap::Serialize - failed to decode bitmap";

protected:
    // Deletes the picture and its frame.
    void ReleaseImage();

private:
    void SerializeImage(fwArchive& ar, bool hasImage);

    std::unique_ptr<vcCadBitmapImage> m_image;
    std::unique_ptr<vcCadContour> m_frame;
    bool m_legacy = true;
    int32_t m_paletteState = 0;
    int32_t m_brightness = kDefaultBrightness;
    Palette m_savedPalette{};
    QString m_fileName;
    std::unique_ptr<vcCadBitmapImage> m_rotated;
    double m_dragScaleX = 1.0;
    double m_dragScaleY = 1.0;
    int32_t m_dragCentreX = 0;
    int32_t m_dragCentreY = 0;
};
