#pragma once
// One named, typed value of a parameter list.

#include "platform/fw/fwGuid.h"
#include "platform/fw/fwObject.h"

#include <QString>

#include <cstdint>

// The kinds of value a parameter holds (scripts know them by these names).
enum utParameterType
{
    UTP_DOUBLE = 0,
    UTP_INT = 1,
    UTP_BOOL = 2,
    UTP_STRING = 3,
    UTP_UUID = 4
};

// The type of a default-constructed parameter, which holds nothing.
constexpr int32_t kUtParameterUnset = -1;

class utParameter : public fwObject
{
    FW_DECLARE_SERIAL(utParameter)

public:
    // Empty name, no type, empty text.
    utParameter();
    utParameter(const QString& name, double value);
    utParameter(const QString& name, int value);
    utParameter(const QString& name, bool value);
    utParameter(const QString& name, const QString& text);
    // A UTF-8 text (so that a literal never picks the bool constructor).
    utParameter(const QString& name, const char* text);
    utParameter(const QString& name, const UUID& value);

    const QString& GetName() const { return m_name; }
    // The utParameterType code, or kUtParameterUnset.
    int32_t GetType() const { return m_type; }

    // Each stores the value and makes the parameter of that type, whatever it was before.
    void SetDouble(double value);
    void SetInt(int value);
    void SetBool(bool value);
    void SetUUID(const UUID& value);
    void SetString(const QString& text);

    // The value slot read as that type (meaningful for the parameter's own type only).
    double GetDouble() const;
    int GetInt() const;
    bool GetBool() const;
    // The value of a text parameter; empty for the other types.
    const QString& GetStringValue() const { return m_text; }
    // The slot as a UUID; valid while the parameter lives.
    const UUID* GetUUID() const { return &m_slot; }

    // True when the name is not empty and begins with `c`.
    bool NameStartsWith(QChar c) const;

    // A new parameter with the same name, type and value; null when the type is none of the five.
    utParameter* Clone() const;

    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

private:
    void ClearSlot();

    QString m_name;
    int32_t m_type = kUtParameterUnset;
    // One 16-byte slot for the double, int, bool (first byte) or UUID value; read and written bytewise.
    alignas(8) UUID m_slot = {};
    QString m_text;
};
