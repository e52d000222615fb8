/*
 * Draws a group of contours as flat polylines at one height in the 3D view, and saves and restores
 * it through an archive. Drawing, bounding box and dump all work from the one group the object
 * owns and do without it when it is null. The bounding box is derived from that group, so reading
 * another one invalidates it.
 */
#include "geometry/vdDrawableContourGroup.h"

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/y3dGraphicsView.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "util/utUnits.h"

#include <QJsonObject>

#include <vector>

FW_IMPLEMENT_SERIAL(vdDrawableContourGroup, y3dDrawable, 1)

namespace {

// An object reference in an archive takes at most this many bytes; a new object takes more.
constexpr uint64_t kLongestReference = 6;

} // namespace

vdDrawableContourGroup::vdDrawableContourGroup() : drawTolerance(0.0) {}

vdDrawableContourGroup::vdDrawableContourGroup(vdContourGroup* group)
    : drawTolerance(kDefaultDrawTolerance), m_group(group)
{
}

vdDrawableContourGroup::~vdDrawableContourGroup()
{
    delete m_group;
}

bool vdDrawableContourGroup::DrawsBackground() const
{
    return false;
}

bool vdDrawableContourGroup::HitTest(const geRay3&, double) const
{
    return false;
}

bool vdDrawableContourGroup::Draw(y3dGraphicsView* view)
{
    if (!view)
        return false;
    // The tolerance is kept in millimetres, so a drawable in inches scales it first: 0.03 becomes
    // about 0.00118.
    const double tol = InMM() ? drawTolerance : drawTolerance * kInchesPerMillimetre;
    view->SetPenColour(COLORREF(m_colour));
    // Having nothing to draw counts as success; false is kept for a missing view.
    if (!m_group)
        return true;
    std::vector<gePoint2> points;
    for (POSITION pos = m_group->GetHeadPosition(); pos;) {
        const vdContour* contour = vdContourGroup::GetNext(pos);
        points.clear();
        contour->GetPolygonPoints(points, tol);
        if (!points.empty())
            view->DrawPolyline2D(points, m_z, int(points.size()));
    }
    return true;
}

void vdDrawableContourGroup::ComputeBoundingBox()
{
    if (!m_group)
        return;
    const geBox2 box = m_group->BoundingBox2D();
    if (box.IsInvalid())
        return;
    const double z = m_z - 0.0001;
    m_box = geBox3(gePoint3(box.MinX(), box.MinY(), z), gePoint3(box.MaxX(), box.MaxY(), z));
}

void vdDrawableContourGroup::Serialize(fwArchive& ar)
{
    y3dDrawable::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1);
        ar.WriteObject(m_group);
        ar << drawTolerance << m_z << m_colour;
        return;
    }
    // Versions 0 and 1 both pass and are read with the same layout, whose field order must match
    // the storing branch.
    const int32_t version = ar.ReadInt32();
    // The group's text is the text of this class too.
    if (version > 1 || version < 0)
        throw fwTextException("vdContourGroup::Serialize - wrong version");
    // The number of bytes consumed tells a new group from a reference, so the offset must be taken
    // right before the read.
    const uint64_t before = ar.Offset();
    vdContourGroup* group = ar.ReadObjectOf<vdContourGroup>();
    // A reference to a group read earlier belongs to its first owner and must not be owned twice.
    if (group && ar.Offset() - before <= kLongestReference)
        throw fwArchiveException(fwArchiveException::badIndex,
                                 "vdDrawableContourGroup::Serialize - group refers to an object read before");
    // The old group is freed only after the new one is accepted, so a rejected read leaves the
    // present ownership as it was.
    delete m_group;
    m_group = group;
    ar >> drawTolerance >> m_z >> m_colour;
    InvalidateBoundingBox();
}

void vdDrawableContourGroup::Dump(QJsonObject& out) const
{
    out.insert(QStringLiteral("class"), QStringLiteral("vdDrawableContourGroup"));
    out.insert(QStringLiteral("drawTolerance"), drawTolerance);
    out.insert(QStringLiteral("z"), m_z);
    out.insert(QStringLiteral("colour"), m_colour);
    if (m_group) {
        QJsonObject g;
        m_group->Dump(g);
        out.insert(QStringLiteral("group"), g);
    }
}
