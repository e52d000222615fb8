/*
 * Holds the gaps and home position of the machine moves together with the unit flag that tells how
 * to read them. Both loading paths, registry and archive, take the stored flag along with the
 * values and then call SetUnits with the job's units, so flag and values have to change together.
 * The Z getters keep no result; they ask the job's material block for the absolute height at the
 * time of the call. The gap setters hold the start gap at or below the safe gap, a limit that
 * loading does not apply.
 */
#include "machining/mcToolpathPosData.h"

#include "machining/mcMaterialBlock.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "util/utProfile.h"
#include "util/utUnits.h"

#include <QJsonObject>

#include <cmath>

FW_IMPLEMENT_SERIAL(mcToolpathPosData, fwObject, 1)

namespace {

double ReadDouble(const QString& section, const char* key, double current)
{
    const QString name = QString::fromLatin1(key);
    // Only a stored value replaces the current one (a missing key must not round it).
    return utProfileDoubleExists(section, name) ? utGetProfileDouble(section, name, current) : current;
}

} // namespace

mcToolpathPosData::mcToolpathPosData()
{
    m_inMM = InMM();
    if (m_inMM) {
        m_safeZGap = 6.0;
        m_startZGap = 6.0;
        m_homeZ = 20.0f;
    } else {
        m_safeZGap = 0.2;
        m_startZGap = 0.2;
        m_homeZ = 0.8f;
    }
}

mcToolpathPosData::mcToolpathPosData(const mcToolpathPosData& other) : fwObject()
{
    CopyFrom(other);
}

mcToolpathPosData& mcToolpathPosData::operator=(const mcToolpathPosData& other)
{
    CopyFrom(other);
    return *this;
}

mcToolpathPosData::~mcToolpathPosData() = default;

void mcToolpathPosData::CopyFrom(const mcToolpathPosData& other)
{
    m_inMM = other.m_inMM;
    m_safeZGap = other.m_safeZGap;
    m_startZGap = other.m_startZGap;
    m_homeX = other.m_homeX;
    m_homeY = other.m_homeY;
    m_homeZ = other.m_homeZ;
    m_homeA = other.m_homeA;
}

double mcToolpathPosData::GetSafeZ() const
{
    return mcGetMaterialBlock().CalcAbsoluteZ(m_safeZGap);
}

double mcToolpathPosData::GetStartZ(double depth) const
{
    // The sign of the depth does not matter: with a start gap of 6, depths of 3 and -3 both pass 9
    // to the block.
    return mcGetMaterialBlock().CalcAbsoluteZ(std::fabs(depth) + m_startZGap);
}

void mcToolpathPosData::SetUnits(bool inMM)
{
    // Scaling twice would spoil the values, so this test lets the loading methods call SetUnits
    // without checking the units first.
    if (inMM == m_inMM)
        return;
    m_inMM = inMM;
    // From inches a gap of 0.2 becomes about 5.08; from millimetres a home Z of 20 becomes about
    // 0.787.
    const float factor = inMM ? 25.4f : 0.03937007874f;
    m_safeZGap *= double(factor);
    m_startZGap *= double(factor);
    m_homeX *= factor;
    m_homeY *= factor;
    m_homeZ *= factor;
}

void mcToolpathPosData::EnsureHomeZIsSafe()
{
    if (m_safeZGap <= 0.0) {
        m_safeZGap = InMM() ? 5.0 : 0.2;
        if (m_startZGap > m_safeZGap)
            m_startZGap = m_safeZGap;
        return;
    }
    // With the surface at 0 and a safe gap of 6, a home Z of 2 is raised to 6, while one of 20
    // stays.
    const double lowest = mcGetMaterialBlock().GetMaterialSurfaceZ() + m_safeZGap;
    if (double(m_homeZ) < lowest)
        m_homeZ = float(lowest);
}

bool mcToolpathPosData::IsEqual(const mcToolpathPosData& other, double tolerance) const
{
    if (m_inMM != other.m_inMM)
        return false;
    if (std::fabs(m_safeZGap - other.m_safeZGap) > tolerance || std::fabs(m_startZGap - other.m_startZGap) > tolerance)
        return false;
    if (std::fabs(double(m_homeA) - double(other.m_homeA)) > 0.001)
        return false;
    // The home point is compared by straight distance, not axis by axis: offsets of 0.03 in X and
    // 0.04 in Y count as 0.05.
    const double dx = double(m_homeX) - double(other.m_homeX);
    const double dy = double(m_homeY) - double(other.m_homeY);
    const double dz = double(m_homeZ) - double(other.m_homeZ);
    return std::sqrt(dx * dx + dy * dy + dz * dz) <= tolerance;
}

void mcToolpathPosData::SetSafeZGap(double gap)
{
    m_safeZGap = gap;
    // Lowering the safe gap from 6 to 4 pulls a start gap of 6 down to 4; raising it again later
    // does not bring the 6 back.
    if (m_startZGap > m_safeZGap)
        m_startZGap = m_safeZGap;
}

void mcToolpathPosData::SetStartZGap(double gap)
{
    m_startZGap = gap > m_safeZGap ? m_safeZGap : gap;
}

void mcToolpathPosData::WriteToRegistry(const QString& section) const
{
    const utProfileBatch batch; // one write of the settings file for all the keys
    utWriteProfileInt(section, QStringLiteral("InMM"), m_inMM ? 1 : 0);
    utWriteProfileDouble(section, QStringLiteral("SafeZGap"), m_safeZGap);
    utWriteProfileDouble(section, QStringLiteral("StartZGap"), m_startZGap);
    utWriteProfileDouble(section, QStringLiteral("HomeX"), m_homeX);
    utWriteProfileDouble(section, QStringLiteral("HomeY"), m_homeY);
    utWriteProfileDouble(section, QStringLiteral("HomeZ"), m_homeZ);
    utWriteProfileDouble(section, QStringLiteral("HomeA"), m_homeA);
}

void mcToolpathPosData::ReadFromRegistry(const QString& section)
{
    // The flag gives the units of the stored numbers, so it is taken over with them, and the
    // conversion has to wait until the last value is read.
    m_inMM = utGetProfileInt(section, QStringLiteral("InMM"), m_inMM ? 1 : 0) != 0;
    m_safeZGap = ReadDouble(section, "SafeZGap", m_safeZGap);
    m_startZGap = ReadDouble(section, "StartZGap", m_startZGap);
    m_homeX = float(ReadDouble(section, "HomeX", m_homeX));
    m_homeY = float(ReadDouble(section, "HomeY", m_homeY));
    m_homeZ = float(ReadDouble(section, "HomeZ", m_homeZ));
    m_homeA = float(ReadDouble(section, "HomeA", m_homeA));
    SetUnits(InMM());
}

void mcToolpathPosData::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        // The reading below depends on this order; home A stands last because version 1 records
        // end before it.
        ar << kVersion << m_inMM << m_safeZGap << m_startZGap << m_homeX << m_homeY << m_homeZ << m_homeA;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > kVersion)
        throw fwTextException("mcToolpathPosData::Serialize - wrong version");
    // Read into a copy so that a truncated record leaves the setup as it was.
    mcToolpathPosData r(*this);
    ar >> r.m_inMM >> r.m_safeZGap >> r.m_startZGap >> r.m_homeX >> r.m_homeY >> r.m_homeZ;
    // The copy still carries this object's home A, which a version 1 record would otherwise keep
    // in place of 0.
    r.m_homeA = 0.0f;
    if (version >= 2)
        ar >> r.m_homeA;
    CopyFrom(r);
    SetUnits(InMM());
}

void mcToolpathPosData::Dump(QJsonObject& out) const
{
    out[QStringLiteral("inMM")] = m_inMM;
    out[QStringLiteral("safeZGap")] = m_safeZGap;
    out[QStringLiteral("startZGap")] = m_startZGap;
    out[QStringLiteral("homeX")] = double(m_homeX);
    out[QStringLiteral("homeY")] = double(m_homeY);
    out[QStringLiteral("homeZ")] = double(m_homeZ);
    out[QStringLiteral("homeA")] = double(m_homeA);
}
