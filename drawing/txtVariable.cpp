/*
 * Keeps a field's replacement value as ready text, together with the settings that text is made
 * from. Text variables store what they are given, while numbers and counters pass through
 * FormatValue. A counter's real state is m_currentValue; stepping or resetting it changes that
 * number first and then rewrites the text.
 */
#include "drawing/txtVariable.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "util/utFormat.h"

#include <climits>
#include <clocale>
#include <cwchar>
#include <string>

FW_IMPLEMENT_SERIAL(txtVariable, fwObject, 1)

namespace {

// The leading number of the text as the C run-time reads it in the C locale (0 when there is none).
double ReadNumber(const wchar_t* text)
{
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    if (!c)
        return std::wcstod(text, nullptr);
    // uselocale affects the calling thread only. The previous locale must be back in place before
    // the new one is freed.
    locale_t old = uselocale(c);
    const double value = std::wcstod(text, nullptr);
    uselocale(old);
    freelocale(c);
    return value;
}

} // namespace

txtVariable::txtVariable() = default;

txtVariable::txtVariable(const QString& name, const UUID& blockId, const txtPosition& start, const txtPosition& end,
                         int kind)
    : m_name(name), m_kind(kind), m_blockId(blockId), m_start(start), m_end(end)
{
}

txtVariable::~txtVariable() = default;

void txtVariable::FormatValue(double number)
{
    // Decimal places take precedence: the minimum digit count applies to whole numbers only.
    if (m_decimals > 0) {
        m_value = utFormatDouble(number, 0, m_decimals, m_decimals);
        return;
    }
    // Out of the range of int the conversion gives INT_MIN, as the processor's truncation does.
    const int whole = (number > -2147483649.0 && number < 2147483648.0) ? int(number) : INT_MIN;
    m_value = QString::asprintf("%d", whole);
    if (m_minimumDigits > 0) {
        // With a minimum of 3, the value 7 becomes 007.
        while (m_value.size() < m_minimumDigits)
            m_value.prepend(QLatin1Char('0'));
    }
}

void txtVariable::SetValue(const wchar_t* text)
{
    if (m_kind == kText) {
        m_value = text ? QString::fromWCharArray(text) : QString();
        return;
    }
    // Only the text changes here; a counter's next Increment still steps from m_currentValue.
    FormatValue(text ? ReadNumber(text) : 0.0);
}

void txtVariable::SetValue(const QString& text)
{
    const std::wstring wide = text.toStdWString();
    SetValue(wide.c_str());
}

void txtVariable::SetStartAndIncrement(double start, double increment)
{
    m_startValue = start;
    m_increment = increment;
    // The count itself is kept, so a new start value takes effect at the next ResetCounter.
    FormatValue(m_currentValue);
}

void txtVariable::SetDecimalPlaces(int decimals)
{
    m_decimals = decimals;
    if (m_kind == kCounter)
        FormatValue(m_currentValue);
}

void txtVariable::SetMinimumDigits(int digits)
{
    m_minimumDigits = digits;
    if (m_kind == kCounter)
        FormatValue(m_currentValue);
}

void txtVariable::Increment()
{
    if (m_kind != kCounter)
        return;
    // Fractions add up even when the text hides them: from 1 in steps of 0.5 without decimals, the
    // text reads 1, 1, 2.
    m_currentValue += m_increment;
    FormatValue(m_currentValue);
}

void txtVariable::ResetCounter()
{
    if (m_kind != kCounter)
        return;
    m_currentValue = m_startValue;
    FormatValue(m_currentValue);
}

void txtVariable::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << m_name << m_kind << m_value << m_blockId;
        m_start.Serialize(ar);
        m_end.Serialize(ar);
        ar << m_minimumDigits << m_decimals << m_startValue << m_increment << m_currentValue << m_dataColumn;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != kVersion)
        throw fwTextException("txtVariable::Serialize - wrong version");
    // The fields must be read in the order they are written. The stored text is restored as it
    // was, not formatted again.
    ar >> m_name >> m_kind >> m_value >> m_blockId;
    m_start.Serialize(ar);
    m_end.Serialize(ar);
    ar >> m_minimumDigits >> m_decimals >> m_startValue >> m_increment >> m_currentValue >> m_dataColumn;
}
