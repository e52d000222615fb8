/*
 * Keeps ten cutting values, an optional name and a parameter list, and moves them between objects,
 * the settings store, an archive and a JSON dump. The four lengths carry no unit of their own:
 * m_inMM says how to read them, so flag and lengths must change together, as CopyFrom does. The
 * settings store takes just the ten values, while the archive also carries the name and the
 * parameters, the lock among them. Neither way of reading calls Validate, so checking the values
 * is a separate step for the caller.
 */
#include "machining/mcToolData.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "resources/kfxStringTable.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"
#include "util/utText.h"

#include <QJsonObject>

#include <cmath>
#include <new>

// The 1 here is separate from kVersion, which Serialize writes and checks itself as the first
// field of the record.
FW_IMPLEMENT_SERIAL(mcToolData, fwObject, 1)

namespace {

constexpr double kMillimetresPerInch = 25.4;
// Rounded to eleven decimals, so a change of units there and back is not exact: 0.5 inches become
// 12.7 mm, and 12.7 mm become 0.499999999998 inches.
constexpr double kInchesPerMillimetre = 0.03937007874;

const char* const kLockedParameter = "ToolIsLocked";

// The message type of the invalid-parameters box.
constexpr unsigned kValidateMessageFlags = 128;

// The texts of the checks, by string number, as the table holds them; the words below stand in for a number the
// table lacks, so that the user still reads what is wrong.
QString CheckText(unsigned id, const char* fallback)
{
    bool found = false;
    QString text = kfxLoadString(id, &found);
    if (!found)
        text = QString::fromUtf8(fallback);
    // Validate joins the texts of several failures into one string, so each must end its own line,
    // whether or not the table's text already does.
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    return text;
}

} // namespace

mcToolData::mcToolData() = default;

mcToolData::~mcToolData() = default;

// Rates, rate units, spindle speed and tool number are copied as they stand. The source is left
// unchanged even when its units differ from the target's.
void mcToolData::CopyFrom(const mcToolData& other, bool inMM)
{
    // Copying onto itself is the way to change a tool's units in place. Just the lengths and the
    // flag need work here; with equal units nothing happens, so a second call does not scale
    // twice.
    if (&other == this) {
        if (inMM != m_inMM) {
            const double f = inMM ? kMillimetresPerInch : kInchesPerMillimetre;
            m_diameter *= f;
            m_stepdown *= f;
            m_stepover *= f;
            m_clearStepover *= f;
            m_inMM = inMM;
        }
        return;
    }
    m_name.reset();
    m_inMM = other.m_inMM;
    m_diameter = other.m_diameter;
    m_stepdown = other.m_stepdown;
    m_stepover = other.m_stepover;
    m_clearStepover = other.m_clearStepover;
    m_feedRate = other.m_feedRate;
    m_plungeRate = other.m_plungeRate;
    m_rateUnits = other.m_rateUnits;
    m_spindleSpeed = other.m_spindleSpeed;
    m_toolNumber = other.m_toolNumber;
    m_name = other.m_name;
    // m_inMM holds the source's units at this point, so the comparison tells whether the copied
    // lengths need scaling. A diameter of 0.5 copied from inches with inMM true becomes 12.7. The
    // flag must be overwritten after this test, not before it.
    if (inMM != m_inMM) {
        const double f = inMM ? kMillimetresPerInch : kInchesPerMillimetre;
        m_diameter *= f;
        m_stepdown *= f;
        m_stepover *= f;
        m_clearStepover *= f;
    }
    m_inMM = inMM;
    CopyParameters(other);
}

void mcToolData::SetName(const char* name)
{
    if (name)
        m_name = std::string(name);
    else
        m_name.reset();
}

bool mcToolData::IsLocked() const
{
    // The lock is no field of its own but an entry of the parameter list, looked up by name and
    // type. It therefore travels with CopyParameters and ParametersSerialize, and a tool without
    // the entry counts as unlocked.
    const utParameter* p = m_Parameters.FindParameter(QString::fromLatin1(kLockedParameter), UTP_BOOL);
    return p ? p->GetBool() : false;
}

void mcToolData::SetLocked(bool locked)
{
    SetBool(QString::fromLatin1(kLockedParameter), locked);
}

void mcToolData::WriteToRegistry(const QString& section) const
{
    // Must stay a named local: it has to live until the last key below is written.
    const utProfileBatch batch; // one write of the settings file for all the keys
    utWriteProfileBool(section, QStringLiteral("ToolInMM"), m_inMM);
    utWriteProfileDouble(section, QStringLiteral("ToolDia"), m_diameter);
    utWriteProfileDouble(section, QStringLiteral("Stepdown"), m_stepdown);
    utWriteProfileDouble(section, QStringLiteral("Stepover"), m_stepover);
    utWriteProfileDouble(section, QStringLiteral("ClearStepover"), m_clearStepover);
    utWriteProfileDouble(section, QStringLiteral("FeedRate"), m_feedRate);
    utWriteProfileDouble(section, QStringLiteral("PlungeRate"), m_plungeRate);
    utWriteProfileInt(section, QStringLiteral("RateUnits"), int(m_rateUnits));
    utWriteProfileInt(section, QStringLiteral("SpindleSpeed"), m_spindleSpeed);
    utWriteProfileInt(section, QStringLiteral("ToolNumber"), m_toolNumber);
}

void mcToolData::ReadFromRegistry(const QString& section)
{
    m_inMM = utGetProfileBool(section, QStringLiteral("ToolInMM"), m_inMM);
    m_diameter = utGetProfileDouble(section, QStringLiteral("ToolDia"), m_diameter);
    m_stepdown = utGetProfileDouble(section, QStringLiteral("Stepdown"), m_stepdown);
    m_stepover = utGetProfileDouble(section, QStringLiteral("Stepover"), m_stepover);
    // The default is the stepover read on the line above, so the order of these two lines matters.
    // With Stepover stored as 3 and no ClearStepover key, both become 3, whatever the clear
    // stepover was before.
    m_clearStepover = utGetProfileDouble(section, QStringLiteral("ClearStepover"), m_stepover);
    m_feedRate = utGetProfileDouble(section, QStringLiteral("FeedRate"), m_feedRate);
    m_plungeRate = utGetProfileDouble(section, QStringLiteral("PlungeRate"), m_plungeRate);
    m_rateUnits = mcFeedRateUnits(utGetProfileInt(section, QStringLiteral("RateUnits"), int(m_rateUnits)));
    m_spindleSpeed = utGetProfileInt(section, QStringLiteral("SpindleSpeed"), m_spindleSpeed);
    m_toolNumber = utGetProfileInt(section, QStringLiteral("ToolNumber"), m_toolNumber);
}

QString mcToolData::GetRateUnitsText() const
{
    // Filled on the first call and kept for the rest of the run, so the string table must be ready
    // by then. Strings 174 to 179 follow the enum's order: MM_SEC (0) takes 174, FEET_MIN (5)
    // takes 179.
    static const std::array<QString, 6> texts = [] {
        std::array<QString, 6> t;
        for (unsigned i = 0; i < t.size(); ++i)
            t[i] = kfxLoadString(174 + i);
        return t;
    }();
    // The settings store and the archive both cast a plain integer to the enum, so the value may
    // lie outside 0 to 5 and is checked before it serves as an index.
    const int32_t u = int32_t(m_rateUnits);
    if (u < 0 || u >= int32_t(texts.size()))
        return QStringLiteral("?");
    return texts[size_t(u)];
}

bool mcToolData::Validate(bool show, bool checkStepover, bool checkClearStepover, QString* out) const
{
    QString errors;
    bool ok = true;
    // Collects instead of returning, so the user sees the failures of one pass together.
    auto fail = [&](unsigned id, const char* fallback) {
        errors += CheckText(id, fallback);
        ok = false;
    };
    if (m_diameter <= 0.0)
        fail(231, "O Diâmetro tem que ser maior do que 0.0");
    if (m_stepdown <= 0.0)
        fail(233, "A profundidade das Passagens tem que ser maior do que 0.0");
    if (checkStepover) {
        // A stepover equal to the diameter passes. With diameter 6 and stepover 7 just string 533
        // is reported, because the else skips the clear stepover once the stepover has failed.
        if (m_stepover <= 0.0 || m_stepover > m_diameter)
            fail(533, "O Avanço tem que ser maior do que zero e menor do que o diâmetro da ferramenta");
        else if (checkClearStepover && (m_clearStepover <= 0.0 || m_clearStepover > m_diameter))
            fail(534, "O avanço da área de limpeza tem que ser maior do que zero e menor do que o diâmetro da "
                      "ferramenta");
    }
    if (m_feedRate <= 0.0)
        fail(235, "A velocidade de avanço tem que ser maior do que 0.0");
    if (m_plungeRate <= 0.0)
        fail(236, "A velocidade de ataque tem maior do que 0.0");
    if (m_spindleSpeed <= 0)
        fail(234, "A velocidade de Rotação tem que ser maior do 0");
    // Appended whether or not a box is shown, so a caller can gather the errors of several checks
    // in one string; without failures nothing is added.
    if (out)
        *out += errors;
    if (!ok && show)
        utMessageBox(kfxLoadString(230) + QLatin1Char('\n') + errors, kValidateMessageFlags);
    return ok;
}

void mcToolData::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion;
        ar << m_inMM;
        ar << m_diameter << m_stepdown << m_stepover << m_feedRate << m_plungeRate;
        ar << int32_t(m_rateUnits) << m_spindleSpeed << m_toolNumber;
        // The length counts the terminating zero, which keeps an empty name apart from no name:
        // "T1" writes 3, an empty name 1, no name 0.
        if (m_name) {
            ar << int32_t(m_name->size() + 1);
            ar.Write(m_name->c_str(), m_name->size() + 1);
        } else {
            ar << int32_t(0);
        }
        // Clear stepover and parameters stand last, in the order of the versions that have them,
        // so the reader can stop early for an older record. A new field belongs after them, with a
        // higher kVersion.
        ar << m_clearStepover;
        ParametersSerialize(ar);
        return;
    }

    const int32_t version = ar.ReadInt32();
    if (version < 1 || version > kVersion)
        throw fwTextException("mcToolData::Serialize - wrong version");
    ar >> m_inMM;
    ar >> m_diameter >> m_stepdown >> m_stepover >> m_feedRate >> m_plungeRate;
    // A tool whose sizes or rates are not numbers would carry them into every toolpath calculated with it.
    for (double value : {m_diameter, m_stepdown, m_stepover, m_feedRate, m_plungeRate})
        if (!std::isfinite(value))
            throw fwTextException("mcToolData::Serialize - value not finite");
    int32_t units = 0;
    ar >> units >> m_spindleSpeed >> m_toolNumber;
    m_rateUnits = mcFeedRateUnits(units);
    int32_t length = 0;
    ar >> length;
    m_name.reset();
    // Checked before any memory is taken, so a damaged length cannot ask for more bytes than the
    // archive still holds. The negative test comes first because the cast would turn -1 into a
    // huge number.
    if (length < 0 || uint64_t(length) > ar.BytesLeft())
        throw fwTextException("mcToolData::Serialize - invalid name length");
    if (length > 0) {
        std::string bytes;
        try {
            bytes.resize(size_t(length));
        } catch (const std::bad_alloc&) {
            throw fwTextException("mcToolData::Serialize - out of memory");
        }
        ar.Read(bytes.data(), bytes.size());
        // The name ends at its terminating zero (a damaged record may lack it: the bytes read are the name).
        const size_t end = bytes.find('\0');
        if (end != std::string::npos)
            bytes.resize(end);
        m_name = std::move(bytes);
    }
    // Set first so that a version 1 record ends up with the stepover; later versions overwrite it
    // with their own value.
    m_clearStepover = m_stepover;
    if (version >= 2)
        ar >> m_clearStepover;
    if (version >= 3)
        ParametersSerialize(ar);
}

void mcToolData::Dump(QJsonObject& out) const
{
    out[QStringLiteral("inMM")] = m_inMM;
    out[QStringLiteral("diameter")] = m_diameter;
    out[QStringLiteral("stepdown")] = m_stepdown;
    out[QStringLiteral("stepover")] = m_stepover;
    out[QStringLiteral("clearStepover")] = m_clearStepover;
    out[QStringLiteral("feedRate")] = m_feedRate;
    out[QStringLiteral("plungeRate")] = m_plungeRate;
    out[QStringLiteral("rateUnits")] = int(m_rateUnits);
    out[QStringLiteral("spindleSpeed")] = m_spindleSpeed;
    out[QStringLiteral("toolNumber")] = m_toolNumber;
    // The key is left out when there is no name, which keeps that case distinct from an empty one.
    if (m_name)
        out[QStringLiteral("name")] = utChar_LPCTSTR(m_name->c_str());
    out[QStringLiteral("locked")] = IsLocked();
    // Just the number of parameters is dumped, not their names or values.
    out[QStringLiteral("parameters")] = m_Parameters.GetCount();
}

double mcGetToolDbDialogDouble(const QString& key, double def)
{
    return utGetProfileDouble(QStringLiteral("ToolDbDialog"), key, def);
}

void mcSetAllControlsVisible(mcToolDbControlVisibility& record, bool visible)
{
    record.m_flags.fill(visible);
}
