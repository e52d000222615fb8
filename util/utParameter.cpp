/*
 * Stores a named value whose type code tells where it lives: strings in m_text, all other types in
 * the bytes of one UUID-sized slot. Setters write the value and the type together, while the
 * slot's getters read the bytes without looking at the type. Clone, Serialize and Dump go by the
 * type code, and Serialize must read fields in exactly the order it writes them.
 */
#include "util/utParameter.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "util/utText.h"
#include "util/utUuid.h"

#include <QJsonObject>
#include <QJsonValue>

#include <cstring>

FW_IMPLEMENT_SERIAL(utParameter, fwObject, 1)

namespace {
constexpr int32_t kParameterVersion = 2;

bool IsKnownType(int32_t type)
{
    // A range test, so a new type code must lie between these two or Clone will refuse it.
    return type >= UTP_DOUBLE && type <= UTP_UUID;
}

const char* TypeName(int32_t type)
{
    switch (type) {
    case UTP_DOUBLE:
        return "UTP_DOUBLE";
    case UTP_INT:
        return "UTP_INT";
    case UTP_BOOL:
        return "UTP_BOOL";
    case UTP_STRING:
        return "UTP_STRING";
    case UTP_UUID:
        return "UTP_UUID";
    // Also the name of unknown codes that Serialize took from an archive.
    default:
        return "unset";
    }
}
} // namespace

utParameter::utParameter() = default;

utParameter::utParameter(const QString& name, double value) : m_name(name)
{
    SetDouble(value);
}

utParameter::utParameter(const QString& name, int value) : m_name(name)
{
    SetInt(value);
}

utParameter::utParameter(const QString& name, bool value) : m_name(name)
{
    SetBool(value);
}

utParameter::utParameter(const QString& name, const QString& text) : m_name(name)
{
    SetString(text);
}

// Without this overload a string literal would pick the bool constructor, as a pointer converts to
// bool before it converts to QString.
utParameter::utParameter(const QString& name, const char* text) : m_name(name)
{
    SetString(utChar_LPCTSTR(text));
}

utParameter::utParameter(const QString& name, const UUID& value) : m_name(name)
{
    SetUUID(value);
}

void utParameter::ClearSlot()
{
    // Zeroes the whole slot, so a shorter value leaves no bytes of a longer one behind it.
    m_slot = UUID{};
}

void utParameter::SetDouble(double value)
{
    ClearSlot();
    // Copied bytewise, since accessing a UUID through a double pointer would break the aliasing
    // rules.
    std::memcpy(&m_slot, &value, sizeof value);
    m_type = UTP_DOUBLE;
}

void utParameter::SetInt(int value)
{
    ClearSlot();
    const int32_t v = value;
    std::memcpy(&m_slot, &v, sizeof v);
    m_type = UTP_INT;
}

void utParameter::SetBool(bool value)
{
    ClearSlot();
    const uint8_t b = value ? 1 : 0;
    std::memcpy(&m_slot, &b, sizeof b);
    m_type = UTP_BOOL;
}

void utParameter::SetUUID(const UUID& value)
{
    // Needs no clearing, because the assignment replaces the entire slot.
    m_slot = value;
    m_type = UTP_UUID;
}

void utParameter::SetString(const QString& text)
{
    // The slot keeps its former bytes, just as the other setters keep m_text; m_type tells which
    // of them counts.
    m_text = text;
    m_type = UTP_STRING;
}

double utParameter::GetDouble() const
{
    // The caller must check the type first: after SetInt(5) this returns the double with those
    // bytes, not 5.0.
    double v;
    std::memcpy(&v, &m_slot, sizeof v);
    return v;
}

int utParameter::GetInt() const
{
    int32_t v;
    std::memcpy(&v, &m_slot, sizeof v);
    return v;
}

bool utParameter::GetBool() const
{
    uint8_t b;
    std::memcpy(&b, &m_slot, sizeof b);
    return b != 0;
}

bool utParameter::NameStartsWith(QChar c) const
{
    // The empty test must come first, as front() requires at least one character.
    return !m_name.isEmpty() && m_name.front() == c;
}

utParameter* utParameter::Clone() const
{
    // An unset or unknown type yields null, so callers must test the result; otherwise they own
    // the new object.
    if (!IsKnownType(m_type))
        return nullptr;
    auto* copy = new utParameter;
    copy->m_name = m_name;
    copy->m_type = m_type;
    copy->m_slot = m_slot;
    copy->m_text = m_text;
    return copy;
}

void utParameter::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kParameterVersion << m_name << m_type;
        switch (m_type) {
        case UTP_DOUBLE:
            ar << GetDouble();
            break;
        case UTP_INT:
            // The fixed width keeps the stored layout independent of the size of int.
            ar << int32_t(GetInt());
            break;
        case UTP_BOOL:
            ar << GetBool();
            break;
        case UTP_STRING:
            ar << m_text;
            break;
        case UTP_UUID:
            ar << m_slot;
            break;
        default: // an unset parameter has no value
            break;
        }
        return;
    }

    const int32_t version = ar.ReadInt32();
    // Versions 0 to 2 share one layout; negative versions were never written.
    if (version < 0 || version > kParameterVersion)
        throw fwTextException("utParameter::Serialize - wrong version");
    // Read into locals first, so an exception while reading name or type leaves the object
    // unchanged.
    QString name;
    int32_t type = kUtParameterUnset;
    ar >> name >> type;
    m_name = std::move(name);
    // Both stores are emptied because the object may be in reuse, and each type below fills only
    // one of them.
    m_text.clear();
    ClearSlot();
    // Set before the switch so that a code without a case survives and is written back by a later
    // store.
    m_type = type;
    switch (type) {
    case UTP_DOUBLE:
        SetDouble(ar.ReadDouble());
        break;
    case UTP_INT:
        SetInt(ar.ReadInt32());
        break;
    case UTP_BOOL:
        SetBool(ar.ReadBool());
        break;
    case UTP_STRING:
        SetString(ar.ReadString());
        break;
    case UTP_UUID: {
        UUID id;
        ar >> id;
        SetUUID(id);
        break;
    }
    default: // another type code: nothing follows, and the code stays
        break;
    }
}

void utParameter::Dump(QJsonObject& out) const
{
    out.insert(QStringLiteral("name"), m_name);
    // The number is given beside the name because all unknown codes share the name "unset".
    out.insert(QStringLiteral("type"), m_type);
    out.insert(QStringLiteral("typeName"), QString::fromLatin1(TypeName(m_type)));
    switch (m_type) {
    case UTP_DOUBLE:
        out.insert(QStringLiteral("value"), GetDouble());
        break;
    case UTP_INT:
        out.insert(QStringLiteral("value"), GetInt());
        break;
    case UTP_BOOL:
        out.insert(QStringLiteral("value"), GetBool());
        break;
    case UTP_STRING:
        out.insert(QStringLiteral("value"), m_text);
        break;
    case UTP_UUID:
        out.insert(QStringLiteral("value"), utUuidToString(&m_slot));
        break;
    default:
        // An explicit null keeps the "value" key present for every type.
        out.insert(QStringLiteral("value"), QJsonValue::Null);
        break;
    }
}
