#include "drawing/txtChar.h"

#include "drawing/txtFont.h"
#include "drawing/vcReadOwned.h"
#include "geometry/geMatrix3.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <algorithm>
#include <vector>

FW_IMPLEMENT_SERIAL(txtChar, fwObject, 1)

txtChar::txtChar() = default;

txtChar::txtChar(int code, const QString& description, vdContourGroup* outline, double advance)
    : m_code(code), m_description(description), m_advance(advance), m_outline(outline)
{
    MeasureInk();
}

txtChar::~txtChar()
{
    delete m_outline;
}

void txtChar::MeasureInk()
{
    m_centreOffset = 0.0;
    m_inkWidth = 0.0;
    if (!m_outline)
        return;
    bool any = false;
    double minX = 0.0, maxX = 0.0;
    std::vector<gePoint2> points;
    for (POSITION pos = m_outline->GetHeadPosition(); pos;) {
        const vdContour* contour = vdContourGroup::GetNext(pos);
        points.clear();
        contour->GetPolygonPoints(points, 0.001);
        for (const gePoint2& p : points) {
            if (!any) {
                minX = maxX = p.x;
                any = true;
            }
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
        }
    }
    if (!any)
        return;
    m_centreOffset = (minX + maxX) / 2.0;
    m_inkWidth = maxX - minX;
    const geMatrix3 move(geVector3(1, 0, -m_centreOffset), geVector3(0, 1, 0), geVector3(0, 0, 1));
    m_outline->Transform(move);
}

double txtChar::GetHeight() const
{
    double height = 0.0;
    if (!txtFont::GetDescriptionHeight(m_description, &height))
        return 1.0;
    return height * m_verticalScale;
}

void txtChar::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << m_code << m_description << m_advance;
        ar.WriteObject(m_outline);
        ar << m_centreOffset << m_extraSpacing << m_horizontalScale << m_verticalScale << m_spacingScale << m_inkWidth
           << 1.0;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (uint32_t(version) > uint32_t(kVersion))
        throw fwTextException("txtChar::Serialize - wrong version");
    ar >> m_code >> m_description >> m_advance;
    vdContourGroup* outline = vcReadOwnedObject<vdContourGroup>(ar, "txtChar::Serialize");
    delete m_outline;
    m_outline = outline;
    ar >> m_centreOffset >> m_extraSpacing >> m_horizontalScale >> m_verticalScale >> m_spacingScale;
    if (version >= 2)
        ar >> m_inkWidth;
    else
        m_inkWidth = 2.0 * m_centreOffset;
    if (version >= 3) {
        double ignored = 0.0;
        ar >> ignored;
    }
    if (m_outline)
        m_outline->SetZHeight(0.0);
}
