/*
 * Keeps the block of material as a 3D box together with the XY and Z origins that tell where the
 * job's zero lies on it. Changes of size or origin rebuild the box through ZRange and
 * CalcBlcFromXYOrigin, so that box and origins agree, and the depth conversions work from the
 * thickness and the Z origin. The block returned by mcGetMaterialBlock also governs the job's
 * units: StoreUnits passes its units on, while other blocks keep theirs to themselves.
 */
#include "machining/mcMaterialBlock.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "util/utProfile.h"
#include "util/utUnits.h"

#include <QJsonObject>

FW_IMPLEMENT_SERIAL(mcMaterialBlock, fwObject, 1)

namespace {

constexpr double kMMToInch = 0.03937007874;
constexpr double kInchToMM = 25.4;

// m_zOrigin can hold a number outside the enumeration, since stored integers are cast to it on
// reading.
bool ValidZOrigin(int32_t z)
{
    return z >= Z_TOP && z <= Z_BOTTOM;
}

} // namespace

mcMaterialBlock& mcGetMaterialBlock()
{
    // Created on first use and not deleted, so it is still there for code that runs at exit. The
    // units are set directly, not through StoreUnits, because that calls this function again while
    // the static is still being initialised.
    static mcMaterialBlock* block = [] {
        auto* b = new mcMaterialBlock;
        utSetInMM(b->IsInMM());
        return b;
    }();
    return *block;
}

mcMaterialBlock::mcMaterialBlock() = default;

mcMaterialBlock::mcMaterialBlock(const mcMaterialBlock& other) : fwObject()
{
    *this = other;
}

mcMaterialBlock::~mcMaterialBlock() = default;

// The box is copied without conversion, as its units come along with it. Assigning to the
// application's block therefore changes the job's units; copying from it into another block does
// not.
mcMaterialBlock& mcMaterialBlock::operator=(const mcMaterialBlock& other)
{
    if (this == &other)
        return *this;
    StoreUnits(other.m_inMM);
    m_box = other.m_box;
    m_xyOrigin = other.m_xyOrigin;
    m_zOrigin = other.m_zOrigin;
    return *this;
}

void mcMaterialBlock::StoreUnits(bool inMM)
{
    m_inMM = inMM;
    // The application's block is the job's units.
    if (this == &mcGetMaterialBlock())
        utSetInMM(inMM);
}

// The Z extent of a block of thickness t: for t = 18, -18 .. 0 for Z_TOP, -9 .. 9 for Z_CENTRE and
// 0 .. 18 for Z_BOTTOM. Another value gives an empty range at 0.
void mcMaterialBlock::ZRange(double t, double& low, double& high) const
{
    switch (m_zOrigin) {
    case Z_TOP:
        low = -t;
        high = 0.0;
        break;
    case Z_CENTRE:
        low = -t / 2.0;
        high = t / 2.0;
        break;
    case Z_BOTTOM:
        low = 0.0;
        high = t;
        break;
    default:
        low = 0.0;
        high = 0.0;
        break;
    }
}

// Equals the upper end that ZRange gives for the same origin, so the two must be changed together.
double mcMaterialBlock::GetMaterialSurfaceZ() const
{
    const double t = GetThickness();
    switch (m_zOrigin) {
    case Z_CENTRE:
        return t / 2.0;
    case Z_BOTTOM:
        return t;
    default:
        return 0.0;
    }
}

// Takes z relative to the material surface, negative going into the material. With thickness 18
// and Z_CENTRE the surface is at 9, so -5 gives 4; CalcDepthFromAbsoluteZ turns 4 back into a
// depth of 5.
double mcMaterialBlock::CalcAbsoluteZ(double z) const
{
    if (!ValidZOrigin(m_zOrigin))
        return 0.0;
    return z + GetMaterialSurfaceZ();
}

double mcMaterialBlock::CalcDepthFromAbsoluteZ(double z) const
{
    return GetMaterialSurfaceZ() - z;
}

// The inverse of CalcBlcFromXYOrigin: a 100 x 50 block with its corner at (10, 20) and mode TRC
// has its origin at (110, 70), and the other method leads back to (10, 20). A mode without a case
// counts as the bottom-left corner in both, so a new mode needs a case in each.
gePoint2 mcMaterialBlock::CalcXYOriginFromBlc(double width, double height, const gePoint2& blc) const
{
    switch (m_xyOrigin) {
    case BRC:
        return gePoint2(blc.x + width, blc.y);
    case TRC:
        return gePoint2(blc.x + width, blc.y + height);
    case TLC:
        return gePoint2(blc.x, blc.y + height);
    case CENTRE:
        return gePoint2(blc.x + width / 2.0, blc.y + height / 2.0);
    default:
        return blc;
    }
}

gePoint2 mcMaterialBlock::CalcBlcFromXYOrigin(double width, double height, const gePoint2& origin) const
{
    switch (m_xyOrigin) {
    case BRC:
        return gePoint2(origin.x - width, origin.y);
    case TRC:
        return gePoint2(origin.x - width, origin.y - height);
    case TLC:
        return gePoint2(origin.x, origin.y - height);
    case CENTRE:
        return gePoint2(origin.x - width / 2.0, origin.y - height / 2.0);
    default:
        return origin;
    }
}

gePoint2 mcMaterialBlock::GetActualXYOrigin() const
{
    if (IsUnset())
        return gePoint2();
    return CalcXYOriginFromBlc(GetWidth(), GetHeight(), gePoint2(m_box.MinX(), m_box.MinY()));
}

bool mcMaterialBlock::SetThickness(double t)
{
    // Written as a negated comparison so that a NaN is refused too.
    if (!(t > 0.0) || IsUnset())
        return false;
    double low = 0.0, high = 0.0;
    ZRange(t, low, high);
    // The old X and Y limits are copied first, because SetInvalid discards them and the box is
    // then rebuilt from two opposite corners.
    const geBox3 old = m_box;
    m_box.SetInvalid();
    m_box.Merge(old.MinX(), old.MinY(), low);
    m_box.Merge(old.MaxX(), old.MaxY(), high);
    return true;
}

void mcMaterialBlock::SetZOrigin(mcMBZOrigin origin)
{
    if (origin == m_zOrigin)
        return;
    m_zOrigin = origin;
    // Rebuilds the Z range for the origin just stored, keeping the thickness. An unset block is
    // left without a box, and just the origin is remembered.
    SetThickness(GetThickness());
}

bool mcMaterialBlock::SetBlock(bool inMM, double width, double height, double thickness, mcMBXYOrigin mode,
                               const gePoint2& origin, mcMBZOrigin zOrigin)
{
    // Checked before anything is stored, so a refused call leaves the block and the job's units as
    // they were.
    if (!(width > 0.0) || !(height > 0.0) || !(thickness > 0.0))
        return false;
    StoreUnits(inMM);
    m_zOrigin = zOrigin;
    double low = 0.0, high = 0.0;
    ZRange(thickness, low, high);
    // Has to be set before CalcBlcFromXYOrigin, which reads the mode from the member; likewise
    // m_zOrigin before ZRange.
    m_xyOrigin = mode;
    const gePoint2 blc = CalcBlcFromXYOrigin(width, height, origin);
    m_box.SetInvalid();
    m_box.Merge(blc.x, blc.y, low);
    m_box.Merge(blc.x + width, blc.y + height, high);
    return true;
}

bool mcMaterialBlock::SetXYOrigin(mcMBXYOrigin mode, const gePoint2& origin)
{
    if (IsUnset())
        return false;
    return SetBlock(m_inMM, GetWidth(), GetHeight(), GetThickness(), mode, origin, m_zOrigin);
}

void mcMaterialBlock::SetUnits(bool inMM, bool convert)
{
    if (inMM == m_inMM)
        return;
    // Without conversion the numbers stay and just their unit changes: 250 mm becomes 250 in.
    if (!convert || IsUnset()) {
        StoreUnits(inMM);
        return;
    }
    // The corner and sizes are scaled before SetBlock replaces the box; 254 mm becomes about 10
    // in. The origin is worked out from the scaled corner with the same mode, so SetBlock arrives
    // at that corner again.
    const double factor = m_inMM ? kMMToInch : kInchToMM;
    const gePoint2 blc(m_box.MinX() * factor, m_box.MinY() * factor);
    const double width = GetWidth() * factor;
    const double height = GetHeight() * factor;
    const double thickness = GetThickness() * factor;
    const gePoint2 origin = CalcXYOriginFromBlc(width, height, blc);
    SetBlock(inMM, width, height, thickness, m_xyOrigin, origin, m_zOrigin);
}

void mcMaterialBlock::ReadFromRegistry(const QString& section)
{
    const bool inMM = utGetProfileBool(section, QStringLiteral("InMM"), m_inMM);
    StoreUnits(inMM);
    // "ZOrigin" takes precedence; the yes/no key can tell only top from bottom. Without either key
    // the current origin stays. The XY origin below follows the same pattern.
    if (utProfileIntExists(section, QStringLiteral("ZOrigin")))
        m_zOrigin = mcMBZOrigin(utGetProfileInt(section, QStringLiteral("ZOrigin"), m_zOrigin));
    else if (utProfileIntExists(section, QStringLiteral("ZOriginOnSurface")))
        m_zOrigin = utGetProfileBool(section, QStringLiteral("ZOriginOnSurface"), true) ? Z_TOP : Z_BOTTOM;
    if (utProfileIntExists(section, QStringLiteral("XYOrigin")))
        m_xyOrigin = mcMBXYOrigin(utGetProfileInt(section, QStringLiteral("XYOrigin"), m_xyOrigin));
    else if (utProfileIntExists(section, QStringLiteral("XYOriginInBlc")))
        m_xyOrigin = utGetProfileBool(section, QStringLiteral("XYOriginInBlc"), true) ? BLC : CENTRE;
    const double minX = utGetProfileDouble(section, QStringLiteral("MinX"), 0.0);
    const double minY = utGetProfileDouble(section, QStringLiteral("MinY"), 0.0);
    const double minZ = utGetProfileDouble(section, QStringLiteral("MinZ"), 0.0);
    // The default size follows the units just read: 250 x 250 x 10 in millimetres, 10 x 10 x 0.5
    // in inches.
    const double maxX = utGetProfileDouble(section, QStringLiteral("MaxX"), inMM ? 250.0 : 10.0);
    const double maxY = utGetProfileDouble(section, QStringLiteral("MaxY"), inMM ? 250.0 : 10.0);
    const double maxZ = utGetProfileDouble(section, QStringLiteral("MaxZ"), inMM ? 10.0 : 0.5);
    m_box.SetInvalid();
    m_box.Merge(minX, minY, minZ);
    m_box.Merge(maxX, maxY, maxZ);
    // A stored range that contradicts the Z origin (the defaults of a first start give 0 .. t for Z_TOP) would
    // put the material surface at the bottom of the box: rebuild the range from the rule.
    SetThickness(GetThickness());
}

void mcMaterialBlock::WriteToRegistry(const QString& section) const
{
    const utProfileBatch batch; // one write of the settings file for all the keys
    // An unset block writes nothing, so values stored earlier remain.
    if (IsUnset())
        return;
    utWriteProfileBool(section, QStringLiteral("InMM"), m_inMM);
    utWriteProfileInt(section, QStringLiteral("ZOrigin"), m_zOrigin);
    utWriteProfileInt(section, QStringLiteral("XYOrigin"), m_xyOrigin);
    utWriteProfileDouble(section, QStringLiteral("MinX"), m_box.MinX());
    utWriteProfileDouble(section, QStringLiteral("MinY"), m_box.MinY());
    utWriteProfileDouble(section, QStringLiteral("MinZ"), m_box.MinZ());
    utWriteProfileDouble(section, QStringLiteral("MaxX"), m_box.MaxX());
    utWriteProfileDouble(section, QStringLiteral("MaxY"), m_box.MaxY());
    utWriteProfileDouble(section, QStringLiteral("MaxZ"), m_box.MaxZ());
}

void mcMaterialBlock::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion;
        ar << m_inMM;
        // This flag cannot express Z_CENTRE; the integer written last can, and it replaces the
        // flag's answer on reading from version 5 on.
        ar << bool(m_zOrigin == Z_TOP);
        ar << m_box.MinX() << m_box.MinY() << m_box.MinZ() << m_box.MaxX() << m_box.MaxY() << m_box.MaxZ();
        ar << int32_t(m_xyOrigin) << int32_t(m_zOrigin);
        return;
    }

    int32_t version = 0;
    ar >> version;
    if (version > kVersion)
        throw fwTextException("mcMaterialBlock::Serialize - wrong version");
    // Everything is read before anything is stored, so a truncated record leaves the block as it was.
    bool inMM = false;
    bool onSurface = false;
    ar >> inMM >> onSurface;
    mcMBZOrigin zOrigin = onSurface ? Z_TOP : Z_BOTTOM;
    double v[6];
    for (double& d : v)
        ar >> d;
    // Records before version 2 carry no XY origin, so the block keeps its present one.
    mcMBXYOrigin xyOrigin = m_xyOrigin;
    // Versions 2 and 3 hold a flag where later ones hold an integer. The steps must run in this
    // order, as each read moves on through the archive.
    if (version == 2 || version == 3) {
        bool atBlc = false;
        ar >> atBlc;
        xyOrigin = atBlc ? BLC : CENTRE;
    }
    if (version >= 4) {
        int32_t xy = 0;
        ar >> xy;
        xyOrigin = mcMBXYOrigin(xy);
    }
    if (version >= 5) {
        int32_t z = 0;
        ar >> z;
        zOrigin = mcMBZOrigin(z);
    }
    StoreUnits(inMM);
    m_zOrigin = zOrigin;
    m_xyOrigin = xyOrigin;
    m_box.SetInvalid();
    m_box.Merge(v[0], v[1], v[2]);
    m_box.Merge(v[3], v[4], v[5]);
}

void mcMaterialBlock::Dump(QJsonObject& out) const
{
    out[QStringLiteral("inMM")] = m_inMM;
    // Tells a reader of the dump whether the limits below describe a real block.
    out[QStringLiteral("unset")] = IsUnset();
    out[QStringLiteral("minX")] = m_box.MinX();
    out[QStringLiteral("minY")] = m_box.MinY();
    out[QStringLiteral("minZ")] = m_box.MinZ();
    out[QStringLiteral("maxX")] = m_box.MaxX();
    out[QStringLiteral("maxY")] = m_box.MaxY();
    out[QStringLiteral("maxZ")] = m_box.MaxZ();
    out[QStringLiteral("xyOrigin")] = int(m_xyOrigin);
    out[QStringLiteral("zOrigin")] = int(m_zOrigin);
}
