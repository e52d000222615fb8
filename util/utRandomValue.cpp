/*
 * Draws a number between two multiples of a base value, and moves the value and its two ratios to
 * and from the settings store, a parameter object and an archive. The settings and parameter paths
 * share the key names built from a prefix, while the archive relies on the order of the fields.
 * The readers assign the fields directly and not through SetRatios, so GetRandomValue checks the
 * order of its limits itself.
 */
#include "util/utRandomValue.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "util/utParameterObject.h"
#include "util/utProfile.h"
#include "util/utRand.h"

#include <QJsonObject>

#include <algorithm>

FW_IMPLEMENT_SERIAL(utRandomValue, fwObject, 1)

namespace {
// Written ahead of the fields; Serialize refuses a higher number when reading, so a change of the
// layout needs a new one.
constexpr int32_t kVersion = 1;

QString ValueKey(const QString& prefix)
{
    return prefix + QStringLiteral("_Value");
}
QString MinRatioKey(const QString& prefix)
{
    return prefix + QStringLiteral("_MinRatio");
}
QString MaxRatioKey(const QString& prefix)
{
    return prefix + QStringLiteral("_MaxRatio");
}
} // namespace

utRandomValue::utRandomValue() = default;
utRandomValue::utRandomValue(const utRandomValue& other) = default;
utRandomValue& utRandomValue::operator=(const utRandomValue& other) = default;
utRandomValue::~utRandomValue() = default;

void utRandomValue::SetRatios(double minRatio, double maxRatio)
{
    // Ratios 1.5 and 1.2 become 1.2 and 1.2: the maximum wins and the range shrinks to one point.
    m_minRatio = std::min(minRatio, maxRatio);
    m_maxRatio = maxRatio;
}

void utRandomValue::Set(double value, double minRatio, double maxRatio)
{
    m_value = value;
    SetRatios(minRatio, maxRatio);
}

double utRandomValue::GetRandomValue() const
{
    // Returns before utRand is called, so a zero value does not advance the shared random
    // sequence.
    if (m_value == 0.0)
        return 0.0;
    const double low = m_value * m_minRatio;
    const double high = m_value * m_maxRatio;
    if (high <= low)
        return low;
    // With value 10 and ratios 0.5 and 1.5 the range is 5 to 15: a draw of 0 gives 5 and a draw of
    // 32767 gives 15, so both ends can occur.
    return low + (double(utRand()) / double(kUtRandMax)) * (high - low);
}

void utRandomValue::WriteToRegistry(const QString& section, const QString& prefix) const
{
    if (section.isEmpty() || prefix.isEmpty())
        return;
    // Without a utProfileBatch open on the thread, each of the three writes opens and syncs the
    // settings file on its own.
    utWriteProfileDouble(section, ValueKey(prefix), m_value);
    utWriteProfileDouble(section, MinRatioKey(prefix), m_minRatio);
    utWriteProfileDouble(section, MaxRatioKey(prefix), m_maxRatio);
}

void utRandomValue::ReadFromRegistry(const QString& section, const QString& prefix)
{
    if (section.isEmpty() || prefix.isEmpty())
        return;
    // The current value passes through the six-decimal default text, so with a missing key
    // 0.12345678 becomes 0.123457.
    m_value = utGetProfileDouble(section, ValueKey(prefix), m_value);
    m_minRatio = utGetProfileDouble(section, MinRatioKey(prefix), m_minRatio);
    m_maxRatio = utGetProfileDouble(section, MaxRatioKey(prefix), m_maxRatio);
}

void utRandomValue::StoreParameters(utParameterObject* object, const QString& prefix) const
{
    if (!object || prefix.isEmpty())
        return;
    object->SetDouble(ValueKey(prefix), m_value);
    object->SetDouble(MinRatioKey(prefix), m_minRatio);
    object->SetDouble(MaxRatioKey(prefix), m_maxRatio);
}

void utRandomValue::LoadParameters(utParameterObject* object, const QString& prefix)
{
    if (!object || prefix.isEmpty())
        return;
    m_value = object->GetDouble(ValueKey(prefix), m_value, true);
    m_minRatio = object->GetDouble(MinRatioKey(prefix), m_minRatio, true);
    m_maxRatio = object->GetDouble(MaxRatioKey(prefix), m_maxRatio, true);
}

void utRandomValue::Serialize(fwArchive& ar)
{
    fwObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion << m_value << m_minRatio << m_maxRatio;
        return;
    }
    const int32_t version = ar.ReadInt32();
    // Versions 0 and 1 share the layout; a negative version was never written.
    if (version > kVersion || version < 0)
        throw fwTextException("utRandomValue::Serialize - wrong version");
    // Read into locals first, so that an exception from the archive halfway through leaves the
    // object as it was.
    double value = 0.0, minRatio = 1.0, maxRatio = 1.0;
    ar >> value >> minRatio >> maxRatio;
    m_value = value;
    m_minRatio = minRatio;
    m_maxRatio = maxRatio;
}

void utRandomValue::Dump(QJsonObject& out) const
{
    out.insert(QStringLiteral("value"), m_value);
    out.insert(QStringLiteral("MinRatio"), m_minRatio);
    out.insert(QStringLiteral("MaxRatio"), m_maxRatio);
}
