/*
 * Places an indexed picture in the drawing, framed by a rectangular contour that gives its
 * position and size in world units. The original colours are kept in a saved palette, while the
 * image's own palette is rewritten for fading, thresholding and selection. Drawing first brings
 * that palette in line with the selection state, then paints the image into the frame's box.
 * Dragging runs through PrepareDragImage, DrawDragImage and ReleaseDragImage in that order, as the
 * first measures the scale and centre the second uses. The picture can also be turned into a
 * height model, with grey values becoming heights.
 */
#include "drawing/vcCadBitmap.h"

#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadBitmapImage.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadView.h"
#include "drawing/vcReadOwned.h"
#include "geometry/vdContour.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "util/utUnits.h"
#include "view3d/cmMeshModel.h"

#include <algorithm>
#include <cmath>
#include <new>

FW_IMPLEMENT_SERIAL(vcCadBitmap, vcCadObject, 1)

namespace {

// Shared by all bitmaps; it decides whether a selected one gets palette state 1 or 2.
bool s_transformMode = false;

// Marks model cells that have no height, both when filling the grid and when looking for the used
// cells.
constexpr float kEmptyHeight = 9999999.0f;

geBox2 TransformedBox(const geBox2& box, const geMatrix3* m)
{
    if (!m || box.IsInvalid())
        return box;
    // All four corners are needed under rotation. Turning the unit square by 45 degrees sends (0,
    // 0) and (1, 1) to points with the same x, so those two alone would give a box of no width.
    geBox2 out;
    out.Merge(*m * gePoint2(box.MinX(), box.MinY()));
    out.Merge(*m * gePoint2(box.MaxX(), box.MinY()));
    out.Merge(*m * gePoint2(box.MaxX(), box.MaxY()));
    out.Merge(*m * gePoint2(box.MinX(), box.MaxY()));
    return out;
}

} // namespace

void vcCadBitmap::SetSelectToolTransformMode(bool on)
{
    s_transformMode = on;
}

bool vcCadBitmap::GetSelectToolTransformMode()
{
    return s_transformMode;
}

vcCadBitmap::vcCadBitmap() = default;

// The brightness is set before SetImage runs, because SetImage fades the new picture with it. If
// the image is refused, the bitmap is left without image and frame.
vcCadBitmap::vcCadBitmap(vcCadBitmapImage* image, const gePoint2& lowerLeft, double width, double height,
                         const QString& fileName)
    : m_legacy(false), m_brightness(kDefaultBrightness)
{
    if (!fileName.isEmpty())
        m_fileName = fileName;
    SetImage(image, lowerLeft, width, height);
}

vcCadBitmap::~vcCadBitmap() = default;

// Drops the frame together with the picture, so afterwards the bitmap has no position or size
// either.
void vcCadBitmap::ReleaseImage()
{
    m_image.reset();
    m_frame.reset();
    m_rotated.reset();
    InvalidateBounds();
}

// --- archive ---------------------------------------------------------------------------------------------------

void vcCadBitmap::Serialize(fwArchive& ar)
{
    vcCadObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion;
        ar << uint8_t(m_legacy ? 1 : 0);
        ar.WriteObject(m_frame.get());
        const bool hasImage = m_image && m_image->IsValid();
        ar << uint8_t(hasImage ? 1 : 0);
        if (hasImage) {
            std::vector<uint8_t> bytes;
            // The length is written as an int32, so a longer encoding is refused rather than cut
            // off.
            if (!m_image->Encode(bytes, vcCadBitmapImage::FormatBmp) || bytes.size() > size_t(INT32_MAX))
                throw fwTextException(kAllocateFailed);
            ar << int32_t(vcCadBitmapImage::FormatBmp);
            ar << int32_t(bytes.size());
            ar.Write(bytes.data(), bytes.size());
        }
        // The original colours are stored separately, since the image's own palette may be a faded
        // or thresholded one at this moment.
        ar.Write(m_savedPalette.data(), sizeof(utRGBQuad) * m_savedPalette.size());
        ar << m_paletteState << m_brightness;
        ar << m_fileName;
        ar << int32_t(hasImage ? m_image->GetTransIndex() : -1);
        return;
    }

    int32_t version = 0;
    ar >> version;
    // The unsigned comparison also rejects negative versions: -1 becomes 4294967295.
    if (uint32_t(version) > uint32_t(kVersion))
        throw fwTextException(kWrongVersion);
    uint8_t legacy = 0;
    ar >> legacy;
    // From here on everything is read into locals and moved to the members at the end, so an
    // exception part way leaves the present picture and frame in place.
    std::unique_ptr<vcCadContour> frame(vcReadOwnedObject<vcCadContour>(ar, "vcCadBitmap::Serialize"));
    uint8_t hasImage = 0;
    ar >> hasImage;
    std::unique_ptr<vcCadBitmapImage> image;
    if (hasImage) {
        int32_t format = 0;
        int32_t size = 0;
        ar >> format >> size;
        // The bytes must be there before a buffer is made for them.
        if (size <= 0 || uint64_t(size) > ar.BytesLeft())
            throw fwTextException(kAllocateFailed);
        std::vector<uint8_t> bytes;
        try {
            bytes.resize(size_t(size));
            image = std::make_unique<vcCadBitmapImage>();
        } catch (const std::bad_alloc&) {
            throw fwTextException(image ? kAllocateFailed : kCreateFailed);
        }
        ar.Read(bytes.data(), bytes.size());
        // Pixels must be palette indices of 8 bits, because fading and the grey conversion work
        // through 256-entry palettes.
        if (!image->Decode(bytes.data(), bytes.size(), format) || !image->MakeIndexed8())
            throw fwTextException(kDecodeFailed);
    }
    Palette saved{};
    ar.Read(saved.data(), sizeof(utRGBQuad) * saved.size());
    int32_t state = 0;
    int32_t brightness = 0;
    ar >> state >> brightness;
    QString name;
    // Version 1 data has no file name and version 2 data no transparent index; the name is then
    // empty and the index -1, which leaves the image's own setting alone.
    if (version >= 2)
        ar >> name;
    int32_t transIndex = -1;
    if (version >= 3)
        ar >> transIndex;
    if (image && transIndex >= 0)
        image->SetTransIndex(transIndex);

    m_legacy = legacy != 0;
    m_frame = std::move(frame);
    m_image = std::move(image);
    m_savedPalette = saved;
    m_paletteState = state;
    m_brightness = brightness;
    m_fileName = name;
    m_rotated.reset();
    InvalidateBounds();
}

// --- the picture -----------------------------------------------------------------------------------------------

bool vcCadBitmap::SetImage(vcCadBitmapImage* raw, const gePoint2& lowerLeft, double width, double height)
{
    // Takes ownership at once, so the image is deleted on every failing return. The old picture is
    // released before the checks, which means a refused image leaves the bitmap empty.
    std::unique_ptr<vcCadBitmapImage> image(raw);
    ReleaseImage();
    if (!image || !image->IsValid())
        return false;
    // Written as negated comparisons so that a NaN size is refused as well.
    if (lowerLeft.IsInvalid() || !(width > 0.0) || !(height > 0.0))
        return false;
    if (!image->MakeIndexed8())
        return false;
    // Cleared first, since the image may have fewer than 256 colours and the remaining entries
    // must not keep colours of the previous picture.
    m_savedPalette = Palette{};
    const std::vector<utRGBQuad> own = image->GetPalette();
    std::copy_n(own.begin(), std::min<size_t>(own.size(), 256), m_savedPalette.begin());
    m_image = std::move(image);

    const double x = lowerLeft.x;
    const double y = lowerLeft.y;
    auto contour = std::make_unique<vdContour>(-1, InMM() ? 0.001 : 0.00004);
    // The rectangle runs from the lower left corner and returns to it to close. A corner of (10,
    // 20) with width 30 and height 5 passes through (40, 20), (40, 25) and (10, 25).
    contour->AppendPoint(x, y);
    contour->LineTo(x + width, y);
    contour->LineTo(x + width, y + height);
    contour->LineTo(x, y + height);
    contour->LineTo(x, y);
    m_frame = std::make_unique<vcCadContour>(contour.release());
    InvalidateBounds();
    // Needs both the image and the saved palette in place, as it derives the displayed palette
    // from the one and writes it to the other.
    SetBrightness(m_brightness);
    return true;
}

void vcCadBitmap::SetBrightness(int brightness)
{
    if (!m_image)
        return;
    m_brightness = std::clamp(brightness, 0, 255);
    // Fading starts from the saved palette each time, so repeated calls do not add up: going to
    // 200 and then to 50 gives the same colours as going straight to 50.
    const Palette faded = vcCadBitmapPalette::Faded(m_savedPalette, m_brightness);
    m_image->SetPalette(faded.data(), 256);
}

std::vector<utRGBQuad> vcCadBitmap::GetPalette() const
{
    return m_image ? m_image->GetPalette() : std::vector<utRGBQuad>{};
}

// Changes the image's palette but not the saved one, so a later brightness or selection change
// replaces these colours. The array must hold 256 entries.
bool vcCadBitmap::SetPalette(const utRGBQuad* entries)
{
    return m_image && entries && m_image->SetPalette(entries, 256);
}

void vcCadBitmap::Threshold(double level, int grey)
{
    if (!m_image)
        return;
    // Computed from the original colours, so a new level does not build on an earlier threshold or
    // fade.
    const Palette p = vcCadBitmapPalette::Threshold(m_savedPalette, level, grey);
    m_image->SetPalette(p.data(), 256);
}

int vcCadBitmap::ReduceColours(int count)
{
    if (!m_image)
        return 0;
    return vcCadBitmapPalette::Reduce(m_savedPalette, *m_image, count);
}

int vcCadBitmap::GetImageWidth() const
{
    return m_image ? m_image->GetWidth() : 0;
}

int vcCadBitmap::GetImageHeight() const
{
    return m_image ? m_image->GetHeight() : 0;
}

int vcCadBitmap::GetPixelIndex(int x, int y) const
{
    return m_image ? int(m_image->GetPixelIndex(x, y)) : 0;
}

bool vcCadBitmap::HasTransparency() const
{
    return m_image && m_image->GetTransIndex() >= 0;
}

int vcCadBitmap::GetTransparentIndex() const
{
    return m_image ? m_image->GetTransIndex() : -1;
}

bool vcCadBitmap::UpdateSelectionPalette(vcCadView*)
{
    // State 0 stands for the faded palette of an unselected bitmap, 1 for selected and 2 for
    // selected in transform mode. An unselected bitmap in state 0 has nothing to change.
    if ((!IsSelected() && m_paletteState == 0) || !m_image)
        return true;
    if (IsSelected()) {
        const int wanted = s_transformMode ? 2 : 1;
        if (wanted != m_paletteState) {
            // A selected bitmap shows its original colours without the fade. The palette is
            // written only when the state changes, so repeated redraws cost nothing here.
            m_image->SetPalette(m_savedPalette.data(), 256);
            m_paletteState = wanted;
        }
    } else {
        SetBrightness(m_brightness);
        m_paletteState = 0;
    }
    return true;
}

// Rewrites the palette even when the state has not changed, which UpdateSelectionPalette alone
// would not do; this replaces colours set by SetPalette or Threshold. The closing call then finds
// the state already right.
bool vcCadBitmap::UpdateDisplayImage(vcCadView* view)
{
    if (!m_image)
        return false;
    if (IsSelected()) {
        m_image->SetPalette(m_savedPalette.data(), 256);
        m_paletteState = s_transformMode ? 2 : 1;
    } else {
        SetBrightness(m_brightness);
        m_paletteState = 0;
    }
    return UpdateSelectionPalette(view);
}

bool vcCadBitmap::GetScreenRect(vcCadView* view, int& x, int& y, int& width, int& height, const geMatrix3* m) const
{
    if (!view || !m_frame)
        return false;
    const geBox2 box =
        TransformedBox(m_frame->GetContourConst() ? m_frame->GetContourConst()->BoundingBox2D() : geBox2(), m);
    if (box.IsInvalid())
        return false;
    // World y grows upwards and screen y downwards, so the top left screen corner comes from MinX
    // and MaxY.
    const QPoint topLeft = view->WorldToScreen(gePoint2(box.MinX(), box.MaxY()));
    const QPoint bottomRight = view->WorldToScreen(gePoint2(box.MaxX(), box.MinY()));
    x = topLeft.x();
    y = topLeft.y();
    width = bottomRight.x() - topLeft.x();
    height = bottomRight.y() - topLeft.y();
    return true;
}

// --- base slots ------------------------------------------------------------------------------------------------

bool vcCadBitmap::CanTransform(int kind) const
{
    // One of the two bits is enough to refuse, even when kind asks for other transformations as
    // well.
    return (kind & (kTransformRotate | kTransformStretch)) == 0;
}

void vcCadBitmap::Transform(const geMatrix3& m)
{
    if (m_frame)
        m_frame->Transform(m);
    InvalidateBounds();
    if (!m_image)
        return;
    // The matrix moves the frame, but the pixels have to be flipped by hand. The two signs are
    // tested separately, so a half turn, with -1 in both places, mirrors both ways.
    if (m[0].x < 0.0)
        m_image->MirrorRows();
    if (m[1].y < 0.0)
        m_image->MirrorColumns();
}

void vcCadBitmap::CalculateBoundingBox()
{
    m_boundingBox.SetInvalid();
    if (m_frame)
        m_boundingBox = m_frame->GetBoundingBox();
}

void vcCadBitmap::Draw(vcCadView* view, vcCadLayer* layer, vcCadObject* parent)
{
    // At brightness 255 nothing is drawn, not even the selection frame.
    if (!view || !m_image || m_brightness >= 255 || !m_frame)
        return;
    const geBox2 box = m_frame->GetBoundingBox();
    if (box.IsInvalid())
        return;
    // Must come before the transparent colour is looked up: that colour is taken from the current
    // palette and has to match the pixels as they are about to be drawn.
    UpdateSelectionPalette(view);
    COLORREF transparent = kNoColour;
    if (m_image->GetTransIndex() >= 0 && m_image->GetTransIndex() < m_image->GetNumColors()) {
        const utRGBQuad c = m_image->GetPalette()[size_t(m_image->GetTransIndex())];
        transparent = RGB(c.red, c.green, c.blue);
    }
    view->DrawImage(m_image->Image(), box, transparent);
    // The frame is drawn only for a selected bitmap outside transform mode (state 1), and in the
    // name of the parent if there is one.
    if (m_paletteState == 1 && layer) {
        m_frame->SetFlag(kStateSelected, true);
        m_frame->Draw(view, layer, parent ? parent : this);
    }
}

void vcCadBitmap::PrepareDragImage(vcCadView* view)
{
    int x = 0, y = 0, w = 0, h = 0;
    if (!m_image || !GetScreenRect(view, x, y, w, h, nullptr))
        return;
    // Screen pixels per image pixel: an image 200 wide that covers 400 screen pixels gives 2. An
    // empty image falls back to 1 instead of dividing by zero.
    m_dragScaleX = m_image->GetWidth() > 0 ? double(w) / m_image->GetWidth() : 1.0;
    m_dragScaleY = m_image->GetHeight() > 0 ? double(h) / m_image->GetHeight() : 1.0;
    m_dragCentreX = x + w / 2;
    m_dragCentreY = y + h / 2;
}

void vcCadBitmap::ReleaseDragImage(vcCadView*)
{
    m_rotated.reset();
}

void vcCadBitmap::DrawDragImage(vcCadView* view, const geMatrix3& m, COLORREF colour)
{
    if (!view || !m_image)
        return;
    if (IsSelected() && m_frame && m_frame->GetContourConst()) {
        const geBox2 moved = TransformedBox(m_frame->GetContourConst()->BoundingBox2D(), &m);
        UpdateSelectionPalette(view);
        // The rotation is read from the first components of the matrix rows and brought into 0 to
        // 360 degrees, so -90 becomes 270.
        double angle = std::atan2(m[1].x, m[0].x) * 180.0 / M_PI;
        if (angle < 0.0)
            angle += 360.0;
        // Within one degree of no rotation the original image is drawn into the moved box, which
        // saves making a rotated copy.
        if (angle >= 1.0 && angle <= 359.0) {
            m_rotated = m_image->Rotated(angle);
            if (m_rotated && view->GetScale() > 0.0) {
                // Rotated pixels are converted to screen pixels by the drag scale and to world
                // units by the view scale. A rotated width of 300 with drag scale 2 and view scale
                // 10 gives a half width of 0.5 * 300 * 2 / 10 = 30.
                const double halfW = 0.5 * m_rotated->GetWidth() * m_dragScaleX / view->GetScale();
                const double halfH = 0.5 * m_rotated->GetHeight() * m_dragScaleY / view->GetScale();
                const gePoint2 c = view->ScreenToWorld(QPoint(m_dragCentreX, m_dragCentreY));
                view->DrawImage(m_rotated->Image(),
                                geBox2(gePoint2(c.x - halfW, c.y - halfH), gePoint2(c.x + halfW, c.y + halfH)),
                                kNoColour);
            }
        } else {
            m_rotated.reset();
            view->DrawImage(m_image->Image(), moved, kNoColour);
        }
    }
    // The frame follows the drag even when the bitmap is not selected and its picture is not
    // drawn.
    if (m_frame) {
        m_frame->SetFlag(kStateSelected, true);
        m_frame->DrawDragImage(view, m, colour);
    }
}

bool vcCadBitmap::HitTest(vCursorHitQuery* query)
{
    if (!query || !m_image || !m_frame)
        return false;
    const geBox2 box = m_frame->GetBoundingBox();
    if (box.IsInvalid() || !(box.XLength() > 0.0) || !(box.YLength() > 0.0))
        return false;
    const gePoint2& p = query->point;
    if (!box.IsInsideOrOn(p, 0.0))
        return false;
    // Maps the point to a pixel, with row 0 at the bottom of the box. For a picture 100 wide in a
    // box from 10 to 60, x = 35 gives column 50. A point exactly on the right edge gives column
    // 100, one past the last, hence the IsInside test.
    const int column = int(m_image->GetWidth() * (p.x - box.MinX()) / box.XLength());
    const int row = int(m_image->GetHeight() * (p.y - box.MinY()) / box.YLength());
    if (!m_image->IsInside(column, row) || m_image->IsTransparent(column, row))
        return false;
    try {
        // If the allocation throws, SetResult is not reached and the query keeps its earlier
        // result, just as it does on a miss.
        query->SetResult(new vCursorHitInfo(vCursorHitInfo::kNode, this, p, 0.0));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void vcCadBitmap::ShowPropertiesDialog()
{
    // The bitmap properties dialog belongs to the forms; the document opens it through its own command.
}

// --- height models ---------------------------------------------------------------------------------------------

bool vcCadBitmap::RenderMeshModel(const cmMeshModel* model, int firstIndex, int lastIndex, COLORREF colour)
{
    if (!m_image || !model)
        return false;
    // Each cell is rendered to one pixel, so both sizes must agree exactly; nothing is scaled.
    if (m_image->GetWidth() != model->GetCellsX() || m_image->GetHeight() != model->GetCellsY())
        return false;
    return model->RenderToImage(&m_image->MutableImage(), firstIndex, lastIndex, colour, RGB(0, 255, 0));
}

std::unique_ptr<cmMeshModel> vcCadBitmap::CreateHeightModel(double ratio) const
{
    // Zero, negative and NaN ratios are replaced by the default.
    if (!(ratio > 0.0))
        ratio = 0.02;
    if (!m_image || !m_frame)
        return nullptr;
    const geBox2 box = m_frame->GetContourConst() ? m_frame->GetContourConst()->BoundingBox2D() : geBox2();
    if (box.IsInvalid())
        return nullptr;
    const int w = m_image->GetWidth();
    const int h = m_image->GetHeight();
    std::unique_ptr<cmMeshModel> model;
    try {
        model = std::make_unique<cmMeshModel>(w, h, box.XLength(), box.YLength());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!model->HasTiles())
        return nullptr;
    model->SetOffset(box.MinX(), box.MinY(), 0.0);
    // The greatest height is the ratio times the mean side length: a 100 by 50 box with ratio 0.02
    // gives 0.02 * 150 / 2 = 1.5.
    const double maxHeight = ratio * (box.XLength() + box.YLength()) / 2.0;

    // Grey values of the image's own colours.
    std::vector<int> grey(size_t(w) * size_t(h), -1);
    int smallest = 256;
    int largest = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (m_image->IsTransparent(x, y))
                continue;
            // The saved palette is used instead of the image's own, so the heights do not depend
            // on brightness or selection.
            const utRGBQuad& c = m_savedPalette[m_image->GetPixelIndex(x, y)];
            const float g = 0.59f * float(c.green) + 0.3f * float(c.red) + 0.11f * float(c.blue);
            const int value = int(255.0f * g / 255.0f);
            grey[size_t(y) * size_t(w) + size_t(x)] = value;
            smallest = std::min(smallest, value);
            largest = std::max(largest, value);
        }
    }
    model->Fill(kEmptyHeight, true);
    const bool flat = largest <= smallest;
    // Stretches the greys found over the full height. With greys 50 to 250 and a greatest height
    // of 1.5, grey 150 becomes 100 * 0.0075 = 0.75. A picture of a single grey would divide by
    // zero, so its cells all get the greatest height.
    const double scale = flat ? maxHeight : maxHeight / double(largest - smallest);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int g = grey[size_t(y) * size_t(w) + size_t(x)];
            if (g < 0)
                continue;
            model->SetHeight(x, y, float(flat ? maxHeight : (g - smallest) * scale));
        }
    }
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, cw = 0, ch = 0;
    // Cuts the grid down to the block reported as used, judged by the cells that no longer hold
    // kEmptyHeight.
    if (model->FindUsedCells(kEmptyHeight, x0, y0, x1, y1, cw, ch, 2))
        model->CropToCells(x0, y0, x1, y1);
    return model;
}
