/*
 * Finds the extent of a number by its own scan and converts just that part, so the process locale
 * has no influence. Doubles go through strtod_l with a C locale, while integers are accumulated
 * digit by digit with clamping. The QStringView overloads convert to UTF-8 and forward. When a
 * scan returns false, the caller's value is left untouched.
 */
#include "util/utNumberScan.h"

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <climits>
#include <cmath>
#include <locale.h>
#include <stdlib.h>
#include <string>

namespace {
bool IsCSpace(char c)
{
    // Spelled out because isspace depends on the locale and is undefined for negative char values.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

locale_t CLocale()
{
    // Created once on first use and kept until the process ends.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}
} // namespace

bool utScanDouble(std::string_view text, double& value, size_t* used)
{
    size_t pos = 0;
    while (pos < text.size() && IsCSpace(text[pos]))
        ++pos;
    const size_t start = pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    // Counts digits on both sides of the point, so "5." and ".5" are numbers but "." and "-" are
    // not.
    size_t digits = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        ++pos;
        ++digits;
    }
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && IsDigit(text[pos])) {
            ++pos;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    // "0x" would make strtod read a hexadecimal number; the scan above stopped at the "x" already.
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        // The exponent is taken only if a digit follows: "2e+3" uses four characters, while "2e+"
        // reads as 2 and uses one.
        size_t e = pos + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            ++e;
        if (e < text.size() && IsDigit(text[e])) {
            while (e < text.size() && IsDigit(text[e]))
                ++e;
            pos = e;
        }
    }

    // A string_view need not end in a null character, and the copy also hides the text after the
    // number from strtod_l.
    const std::string number(text.substr(start, pos - start));
    errno = 0;
    char* end = nullptr;
    const double v = strtod_l(number.c_str(), &end, CLocale());
    if (end != number.c_str() + number.size())
        return false;
    // ERANGE may also report underflow, so the size decides: 1e400 is refused, while 1e-400 passes
    // as zero or a tiny value.
    if (!std::isfinite(v) || (errno == ERANGE && std::fabs(v) >= 1.0))
        return false; // too large for a double
    value = v;
    if (used)
        *used = pos;
    return true;
}

bool utScanDouble(QStringView text, double& value)
{
    const QByteArray utf8 = text.toUtf8();
    return utScanDouble(std::string_view(utf8.constData(), size_t(utf8.size())), value);
}

bool utScanLong(std::string_view text, long& value)
{
    size_t pos = 0;
    while (pos < text.size() && IsCSpace(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    if (pos >= text.size() || !IsDigit(text[pos]))
        return false;
    // Accumulate towards the sign so that LONG_MIN itself is representable.
    long v = 0;
    bool clamped = false;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
        const int d = text[pos] - '0';
        if (clamped)
            continue;
        if (negative) {
            // Tested before multiplying, as signed overflow is undefined. With a 32-bit long and v
            // = -214748364, digit 8 gives the limit -214748364 and is accepted as -2147483648;
            // digit 9 gives -214748363 and clamps.
            if (v < (LONG_MIN + d) / 10) {
                v = LONG_MIN;
                clamped = true;
            } else {
                v = v * 10 - d;
            }
        } else {
            if (v > (LONG_MAX - d) / 10) {
                v = LONG_MAX;
                clamped = true;
            } else {
                v = v * 10 + d;
            }
        }
    }
    value = v;
    return true;
}

bool utScanLong(QStringView text, long& value)
{
    const QByteArray utf8 = text.toUtf8();
    return utScanLong(std::string_view(utf8.constData(), size_t(utf8.size())), value);
}
