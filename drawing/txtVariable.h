#pragma once
// A merge variable: a field "!!NAME!!" of a text block and the value that replaces it on each plate, taken
// from a column of the data list (text or number) or from a counter that steps from plate to plate.

#include "drawing/txtPosition.h"
#include "platform/fw/fwGuid.h"
#include "platform/fw/fwObject.h"

#include <QString>

#include <cstdint>

class txtVariable : public fwObject
{
    FW_DECLARE_SERIAL(txtVariable)
public:
    static constexpr int32_t kVersion = 1;
    enum Kind
    {
        kText = 0,
        kNumber = 1,
        kCounter = 2
    };

    txtVariable();
    txtVariable(const QString& name, const UUID& blockId, const txtPosition& start, const txtPosition& end, int kind);
    ~txtVariable() override;

    void SetType(int kind) { m_kind = kind; }
    int GetType() const { return m_kind; }
    void SetColumnIndex(int column) { m_dataColumn = column; }
    int GetColumnIndex() const { return m_dataColumn; }
    double GetIncrement() const { return m_increment; }
    const QString& GetName() const { return m_name; }
    const QString& GetValue() const { return m_value; }
    double GetStartValue() const { return m_startValue; }
    double GetCurrentValue() const { return m_currentValue; }
    const UUID& GetBlockId() const { return m_blockId; }
    const txtPosition& GetStart() const { return m_start; }
    const txtPosition& GetEnd() const { return m_end; }
    int GetDecimalPlaces() const { return m_decimals; }
    int GetMinimumDigits() const { return m_minimumDigits; }

    // The value text of a number.
    void FormatValue(double number);
    // Text variables take the text; number variables and counters read its leading number (0 when none).
    void SetValue(const QString& text);
    void SetValue(const wchar_t* text);
    void SetStartAndIncrement(double start, double increment);
    void SetDecimalPlaces(int decimals);
    void SetMinimumDigits(int digits);
    void Increment();
    void ResetCounter();

    void Serialize(fwArchive& ar) override;

private:
    QString m_name;
    int32_t m_kind = kText;
    QString m_value;
    UUID m_blockId{};
    txtPosition m_start;
    txtPosition m_end;
    int32_t m_minimumDigits = 0;
    int32_t m_decimals = 0;
    double m_startValue = 1.0;
    double m_increment = 1.0;
    double m_currentValue = 1.0;
    int32_t m_dataColumn = -1;
};
