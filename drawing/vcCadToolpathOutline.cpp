/*
 * Shows toolpaths as a group of vectors, with an optional picture held in a rectangular frame. The
 * frame is a contour kept outside the children, so drawing, bounds, transforming and storing each
 * handle it separately. The picture's pixels carry the selection tint themselves, and m_highlight
 * records which tint they hold; the two must be copied and stored together. Draw brings the tint
 * up to date just before showing the picture. Transform passes the matrix on to the toolpaths
 * found by the stored ids.
 */
#include "drawing/vcCadToolpathOutline.h"

#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadView.h"
#include "drawing/vcReadOwned.h"
#include "geometry/geMatrix3.h"
#include "geometry/vdContour.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "util/utUnits.h"

#include <QBuffer>
#include <QTransform>

#include <algorithm>
#include <cfloat>
#include <cmath>

FW_IMPLEMENT_SERIAL(vcCadToolpathOutline, vcCadObjectGroup, 1)

namespace {

// Shared by all outlines; a change shows in a picture the next time UpdateHighlight runs for it.
bool g_selectToolTransforming = false;

bool IsTransparentColour(QRgb c)
{
    // Must name the same colour as kTransparentColour, which Draw hands to the view: hit testing
    // and tinting use this test, drawing uses the constant.
    return qRed(c) == 0 && qGreen(c) == 255 && qBlue(c) == 0;
}

} // namespace

vcCadToolpathOutline::vcCadToolpathOutline() = default;

vcCadToolpathOutline::~vcCadToolpathOutline() = default;

void vcCadToolpathOutline::SetSelectToolTransforming(bool transforming)
{
    g_selectToolTransforming = transforming;
}

UUID vcCadToolpathOutline::GetToolpathId(int index) const
{
    if (index < 0 || index >= int(m_toolpathIds.size()))
        return UUID{};
    return m_toolpathIds[size_t(index)];
}

void vcCadToolpathOutline::Serialize(fwArchive& ar)
{
    vcCadObjectGroup::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion << int32_t(m_toolpathIds.size());
        for (const UUID& id : m_toolpathIds)
            ar << id;
        ar << uint8_t(m_pictureOnly);
        ar.WriteObject(m_frame.get());
        ar << uint8_t(m_picture ? 1 : 0);
        if (m_picture) {
            // The picture is encoded in memory first because its byte count has to precede the
            // bytes in the archive.
            QByteArray bytes;
            QBuffer buffer(&bytes);
            if (!buffer.open(QIODevice::WriteOnly) || !m_picture->save(&buffer, "BMP"))
                throw fwTextException("vcCadToolpathOutline::Serialize - failed to allocate memory");
            ar << kImageTypeBmp << int32_t(bytes.size());
            ar.Write(bytes.constData(), size_t(bytes.size()));
        }
        // The saved pixels may be tinted, so the tint goes with them; without it a reloaded
        // picture could keep its selection colours.
        ar << m_highlight;
        return;
    }
    uint32_t version = 0;
    ar >> version;
    if (version > uint32_t(kVersion))
        throw fwTextException("vcCadToolpathOutline::Serialize - wrong version");
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw fwTextException("vcCadToolpathOutline::Serialize - wrong version");
    // Each id takes 16 bytes, so a damaged count is caught before the vector is allocated.
    ar.CheckAvailable(uint64_t(count) * 16);
    std::vector<UUID> ids(static_cast<size_t>(count));
    for (UUID& id : ids)
        ar >> id;
    uint8_t pictureOnly = 1, hasPicture = 0;
    ar >> pictureOnly;
    std::unique_ptr<vcCadContour> frame(vcReadOwnedObject<vcCadContour>(ar, "vcCadToolpathOutline::Serialize"));
    ar >> hasPicture;
    std::unique_ptr<QImage> picture;
    if (hasPicture) {
        int32_t type = 0, bytes = 0;
        ar >> type >> bytes;
        // The size is checked against what is left in the archive before any memory is taken for
        // it.
        if (bytes < 0 || uint64_t(bytes) > ar.BytesLeft())
            throw fwTextException("vcCadToolpathOutline::Serialize - failed to allocate memory");
        QByteArray data(bytes, Qt::Uninitialized);
        if (bytes > 0)
            ar.Read(data.data(), size_t(bytes));
        if (type != kImageTypeBmp)
            throw fwTextException("vcCadToolpathOutline::Serialize - failed to create image");
        picture = std::make_unique<QImage>();
        if (!picture->loadFromData(data, "BMP"))
            throw fwTextException("vcCadToolpathOutline::Serialize - failed to decode bitmap");
    }
    // Version 1 has no highlight field and counts as untinted.
    int32_t highlight = 0;
    if (version >= 2)
        ar >> highlight;
    // Reached only when all reads and the decoding have succeeded. The ids are added after those
    // already held; the other members are replaced.
    m_toolpathIds.insert(m_toolpathIds.end(), ids.begin(), ids.end());
    m_pictureOnly = pictureOnly != 0;
    m_frame = std::move(frame);
    m_picture = std::move(picture);
    m_highlight = highlight;
    InvalidateBounds();
}

void vcCadToolpathOutline::CreateNewId()
{
    vcCadObjectGroup::CreateNewId();
}

vcCadObject* vcCadToolpathOutline::Clone() const
{
    // Callers of Clone have to cope with null here.
    return nullptr;
}

bool vcCadToolpathOutline::SetImage(QImage* picture, const gePoint2& corner, double width, double height,
                                    bool pictureOnly)
{
    // Takes ownership at once, so each early return deletes the picture. The old frame and picture
    // stay until the new frame is complete.
    std::unique_ptr<QImage> owned(picture);
    if (!owned || owned->isNull() || corner.x == DBL_MAX || corner.y == DBL_MAX || !(width > 0.0) || !(height > 0.0))
        return false;
    auto c = std::make_unique<vdContour>(-1, InMM() ? 0.001 : 0.00004);
    // Runs round the rectangle from the given corner and back to it: for corner (0, 0) and size 4
    // x 3 through (4, 0), (4, 3) and (0, 3).
    const bool ok = c->AppendPoint(corner.x, corner.y) && c->LineTo(corner.x + width, corner.y) &&
                    c->LineTo(corner.x + width, corner.y + height) && c->LineTo(corner.x, corner.y + height) &&
                    c->LineTo(corner.x, corner.y);
    if (!ok)
        return false;
    m_frame = std::make_unique<vcCadContour>(c.release());
    m_picture = std::move(owned);
    m_pictureOnly = pictureOnly;
    InvalidateBounds();
    return true;
}

vcCadToolpathOutline* vcCadToolpathOutline::CopyOutline() const
{
    auto copy = std::make_unique<vcCadToolpathOutline>();
    // The toolpath ids are left out, so transforming the copy does not move the toolpaths a second
    // time.
    if (!copy->CopyFrom(this))
        return nullptr;
    if (m_picture) {
        // Copies the pixels, so tinting one outline leaves the other alone. A null result means
        // the copy failed.
        copy->m_picture = std::make_unique<QImage>(m_picture->copy());
        if (copy->m_picture->isNull())
            return nullptr;
    }
    if (m_frame)
        copy->m_frame.reset(static_cast<vcCadContour*>(m_frame->Clone()));
    copy->m_pictureOnly = m_pictureOnly;
    // The copied pixels hold the same tint, so the copy must record it too.
    copy->m_highlight = m_highlight;
    return copy.release();
}

bool vcCadToolpathOutline::IsTransparent(int x, int y) const
{
    // Palette entry 0 is transparent whatever its colour. The caller must have a picture and pass
    // x and y inside it.
    if (m_picture->format() == QImage::Format_Indexed8 && m_picture->pixelIndex(x, y) == 0)
        return true;
    return IsTransparentColour(m_picture->pixel(x, y));
}

void vcCadToolpathOutline::UpdateHighlight()
{
    if (!m_picture)
        return;
    const int wanted = IsSelected() ? (g_selectToolTransforming ? 2 : 1) : 0;
    // Avoids recolouring the picture on every draw.
    if (wanted == m_highlight)
        return;
    // Green holds the grey level and is kept by every tint, so any state can be reached from any
    // other. Level 100 becomes (100, 100, 140) when selected, (140, 100, 140) while transforming
    // and (100, 100, 100) again afterwards; the lifted value stops at 255. Red is never below
    // green, so no tint produces the transparent colour.
    auto tint = [wanted](QRgb c) {
        const int g = qGreen(c), lifted = std::min(255, g + 40);
        switch (wanted) {
        case 1:
            return qRgb(g, g, lifted);
        case 2:
            return qRgb(lifted, g, lifted);
        default:
            return qRgb(g, g, g);
        }
    };
    // For a palette picture only the table changes, not the pixels. The loop starts at 1 because
    // entry 0 is transparent.
    if (m_picture->format() == QImage::Format_Indexed8) {
        QList<QRgb> table = m_picture->colorTable();
        for (qsizetype i = 1; i < table.size(); ++i)
            if (!IsTransparentColour(table[i]))
                table[i] = tint(table[i]);
        m_picture->setColorTable(table);
    } else {
        for (int y = 0; y < m_picture->height(); ++y)
            for (int x = 0; x < m_picture->width(); ++x)
                if (!IsTransparent(x, y))
                    m_picture->setPixel(x, y, tint(m_picture->pixel(x, y)));
    }
    m_highlight = wanted;
}

void vcCadToolpathOutline::Draw(vcCadView* view, vcCadLayer* layer, vcCadObject* parent)
{
    if (!view)
        return;
    if (m_picture && m_frame) {
        UpdateHighlight();
        view->DrawImage(*m_picture, m_frame->GetBoundingBox(), kTransparentColour);
    }
    if (m_pictureOnly && IsSelected() && m_frame) {
        // The frame is not selected in its own right: it borrows the flag for this one drawing and
        // gives it back.
        m_frame->SetFlag(kStateSelected, true);
        m_frame->Draw(view, layer, this);
        m_frame->SetFlag(kStateSelected, false);
    }
    // Both conditions count: m_pictureOnly is true by default, and an outline without a picture
    // must still draw its children.
    if (m_picture && m_pictureOnly)
        return;
    vcCadObjectGroup::Draw(view, layer, parent ? parent : this);
}

void vcCadToolpathOutline::DrawDragImage(vcCadView* view, const geMatrix3& m, COLORREF colour)
{
    if (m_picture && m_pictureOnly && IsSelected() && m_frame) {
        m_frame->SetFlag(kStateSelected, true);
        m_frame->DrawDragImage(view, m, colour);
        m_frame->SetFlag(kStateSelected, false);
        return;
    }
    vcCadObjectGroup::DrawDragImage(view, m, colour);
}

bool vcCadToolpathOutline::HitTest(vCursorHitQuery* query)
{
    if (vcCadObjectGroup::HitTest(query))
        return true;
    if (!query || !m_picture || !m_frame)
        return false;
    const geBox2 box = m_frame->GetBoundingBox();
    const gePoint2& p = query->point;
    if (box.IsInvalid() || p.x < box.MinX() || p.x > box.MaxX() || p.y < box.MinY() || p.y > box.MaxY() ||
        !(box.XLength() > 0.0) || !(box.YLength() > 0.0))
        return false;
    // In a box 10 wide and 5 high at (0, 0) with a picture of 200 x 100 pixels, the point (2.5, 1)
    // gives column 50 and row 20, which is y = 79 in the picture. A point exactly on the right or
    // top edge gives an index one past the end and is refused by the range test below.
    const int column = int((p.x - box.MinX()) / box.XLength() * m_picture->width());
    const int row = int((p.y - box.MinY()) / box.YLength() * m_picture->height());
    // Row 0 of the stored picture is its top: world rows count from the bottom.
    const int y = m_picture->height() - 1 - row;
    if (column < 0 || column >= m_picture->width() || y < 0 || y >= m_picture->height() || IsTransparent(column, y))
        return false;
    query->SetResult(new vCursorHitInfo(1, this, p, 0.0));
    return true;
}

void vcCadToolpathOutline::CalculateBoundingBox()
{
    vcCadObjectGroup::CalculateBoundingBox();
    // The frame is not one of the children, so the group's box does not include it.
    if (m_frame) {
        const geBox2 b = m_frame->GetBoundingBox();
        if (!b.IsInvalid()) {
            m_boundingBox.Merge(b.MinX(), b.MinY());
            m_boundingBox.Merge(b.MaxX(), b.MaxY());
        }
    }
}

bool vcCadToolpathOutline::CanTransform(int kind) const
{
    // The kind is a set of bits; one of the refused bits is enough to refuse the whole transform.
    if (kind & (kTransformRescale | kTransformStretch))
        return false;
    return !(kind & kTransformRotate);
}

void vcCadToolpathOutline::Transform(const geMatrix3& m)
{
    vcCadObjectGroup::Transform(m);
    if (m_frame)
        m_frame->Transform(m);
    for (const UUID& id : m_toolpathIds)
        if (mcToolpath* t = mcGetToolpathManager().FindToolpath(id))
            t->Transform(m);
    if (m_picture) {
        const double m00 = m[0].x, m01 = m[0].y, m11 = m[1].y;
        // The clamp keeps asin from returning NaN when the matrix also scales and the entry
        // exceeds 1.
        const double degrees = std::asin(std::clamp(m01, -1.0, 1.0)) * 180.0 / 3.14159265358979323846;
        // Pixels are turned only within 0.1 degrees of a quarter turn: an entry of 1 gives 90
        // degrees, while 0.5 gives 30 and does not turn them.
        if (m01 != 0.0 && std::fabs(std::fabs(degrees) - 90.0) <= 0.1) {
            *m_picture = m_picture->transformed(QTransform().rotate(degrees < 0.0 ? -90.0 : 90.0));
        } else {
            // A half turn has both entries negative, and the two mirrors together give exactly
            // that. A plain move has neither and leaves the pixels alone.
            if (m00 < 0.0)
                *m_picture = m_picture->mirrored(true, false);
            if (m11 < 0.0)
                *m_picture = m_picture->mirrored(false, true);
        }
    }
    IncrementModificationCount();
    InvalidateBounds();
}
