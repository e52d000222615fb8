// drawing-dump fields of contour objects, markers, groups, bitmaps and component previews.

#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadBitmapImage.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadMarker.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcCadObjectGroup.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "tools/kfxtool/kfxDrawingBuild.h"

#include <QJsonArray>

namespace {

// An invalid point becomes JSON null, so it stays distinct in the dump from a real point at [0,
// 0].
QJsonValue PointJson(const gePoint2& p)
{
    if (p.IsInvalid())
        return QJsonValue::Null;
    return QJsonArray{p.x, p.y};
}

// Builds a palette array of fixed length: 256 [red, green, blue] triples whatever n is. With n =
// 2, entries 0 and 1 are read and the other 254 come out as [0, 0, 0]. Entries past 255 are left
// out.
QJsonArray PaletteJson(const utRGBQuad* entries, size_t n)
{
    QJsonArray out;
    for (size_t i = 0; i < 256; ++i) {
        // entries is read just for i < n, so an empty palette with a null data pointer is
        // acceptable.
        const utRGBQuad q = i < n ? entries[i] : utRGBQuad{0, 0, 0, 0};
        out.append(QJsonArray{int(q.red), int(q.green), int(q.blue)});
    }
    return out;
}

void DumpContour(const fwObject* obj, QJsonObject& out)
{
    // The cast is unchecked: it relies on this function being run for objects of the class named
    // in its registration below.
    const auto* c = static_cast<const vcCadContour*>(obj);
    const vdContour* contour = c->GetContourConst();
    // A contour object may hold no geometry; the key is still written, as null, so the set of keys
    // stays the same.
    if (contour) {
        std::string text;
        // The geometry is stored as one string in the contour fixture text format, not as nested
        // JSON.
        vdContourFixture::WriteContour(*contour, text);
        out["contour"] = QString::fromStdString(text);
    } else {
        out["contour"] = QJsonValue::Null;
    }
    QJsonArray tabs;
    for (const vcToolpathTab* tab : c->GetTabs()) {
        QJsonObject t;
        t["span"] = tab->SpanIndex();
        t["t"] = tab->SpanParameter();
        // A tab keeps a span index and a parameter on that span; its point is worked out from the
        // contour, so all three are dumped.
        t["point"] = PointJson(tab->Position(contour));
        tabs.append(t);
    }
    out["tabs"] = tabs;
}
const kfxDrawingDumper s_contour("vcCadContour", DumpContour);

void DumpMarker(const fwObject* obj, QJsonObject& out)
{
    const auto* m = static_cast<const vcCadMarker*>(obj);
    out["position"] = PointJson(m->GetPosition());
    out["label"] = m->GetLabel();
    out["style"] = m->GetStyle();
    out["size"] = m->GetSize();
    // Colours are widened to qint64 so that a 32-bit unsigned value above 2147483647 does not come
    // out negative.
    out["markerColour"] = qint64(m->GetMarkerColour());
    out["filled"] = m->IsFilled();
    out["fillColour"] = qint64(m->GetFillColour());
}
const kfxDrawingDumper s_marker("vcCadMarker", DumpMarker);

void DumpGroup(const fwObject* obj, QJsonObject& out)
{
    QJsonArray children;
    // Each child goes back through the general object dump, so the children are written by their
    // own class, in the group's order.
    for (const vcCadObject* child : static_cast<const vcCadObjectGroup*>(obj)->GetChildren())
        children.append(kfxDrawingObjectJson(child));
    out["children"] = children;
}
const kfxDrawingDumper s_group("vcCadObjectGroup", DumpGroup);

void DumpBitmap(const fwObject* obj, QJsonObject& out)
{
    const auto* b = static_cast<const vcCadBitmap*>(obj);
    const vcCadContour* frame = b->GetFrame();
    // A missing frame and a frame without geometry both give an invalid box, which the next
    // statement writes as null.
    const geBox2 box =
        frame && frame->GetContourConst() ? frame->GetContourConst()->BoundingBox2D() : geBox2().SetInvalid();
    out["frame"] = box.IsInvalid() ? QJsonValue(QJsonValue::Null)
                                   : QJsonValue(QJsonArray{box.MinX(), box.MinY(), box.MaxX(), box.MaxY()});
    out["imageWidth"] = b->GetImageWidth();
    out["imageHeight"] = b->GetImageHeight();
    out["brightness"] = b->GetBrightness();
    out["paletteState"] = b->GetPaletteState();
    out["transparentIndex"] = b->GetTransparentIndex();
    const std::vector<utRGBQuad> palette = b->GetPalette();
    out["palette"] = PaletteJson(palette.data(), palette.size());
    out["savedPalette"] = PaletteJson(b->GetSavedPalette().data(), b->GetSavedPalette().size());
    QJsonArray rows;
    // Rows are the outer array, so pixels[2][5] is the pixel at x = 5, y = 2. The values are
    // palette indices; their colours are found in "palette".
    for (int y = 0; y < b->GetImageHeight(); ++y) {
        QJsonArray row;
        for (int x = 0; x < b->GetImageWidth(); ++x)
            row.append(b->GetPixelIndex(x, y));
        rows.append(row);
    }
    out["pixels"] = rows;
}
const kfxDrawingDumper s_bitmap("vcCadBitmap", DumpBitmap);

void DumpPreview(const fwObject* obj, QJsonObject& out)
{
    // Of the preview's own fields, just the component id is written, as text.
    out["componentId"] = kfxUuidText(static_cast<const vcCadModelPreview*>(obj)->GetComponentId());
}
const kfxDrawingDumper s_preview("vcCadModelPreview", DumpPreview);

} // namespace
