#pragma once
// A base value with a random spread between two ratios of it (the vector-texture toolpath draws its stroke
// lengths and gaps with it). It persists in the settings store, in parameter lists and in archives.

#include "platform/fw/fwObject.h"

#include <QString>

class utParameterObject;

class utRandomValue : public fwObject
{
    FW_DECLARE_SERIAL(utRandomValue)

public:
    // Value 0, both ratios 1.
    utRandomValue();
    utRandomValue(const utRandomValue& other);
    utRandomValue& operator=(const utRandomValue& other);
    ~utRandomValue() override;

    double GetValue() const { return m_value; }
    void SetValue(double value) { m_value = value; }
    double GetMinRatio() const { return m_minRatio; }
    double GetMaxRatio() const { return m_maxRatio; }

    // MinRatio becomes the smaller of the two, MaxRatio `maxRatio`: a minimum above the maximum is replaced by the
    // maximum.
    void SetRatios(double minRatio, double maxRatio);
    // The value, then the ratios as SetRatios.
    void Set(double value, double minRatio, double maxRatio);

    // 0 for a value of 0; else a number from value x MinRatio to value x MaxRatio, drawn with utRand; the low end
    // when the range is empty.
    double GetRandomValue() const;

    // The keys prefix + "_Value", "_MinRatio" and "_MaxRatio" of the section; reading uses the current values as
    // defaults. Nothing happens for an empty section or prefix.
    void WriteToRegistry(const QString& section, const QString& prefix) const;
    void ReadFromRegistry(const QString& section, const QString& prefix);

    // The same three names as double parameters; loading uses the current values as defaults and adds them when
    // missing. Nothing happens for a null object or an empty prefix.
    void StoreParameters(utParameterObject* object, const QString& prefix) const;
    void LoadParameters(utParameterObject* object, const QString& prefix);

    // Version 1: the value, MinRatio and MaxRatio as doubles. Refuses "utRandomValue::Serialize - wrong version".
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

private:
    double m_value = 0.0;
    double m_minRatio = 1.0;
    double m_maxRatio = 1.0;
};
