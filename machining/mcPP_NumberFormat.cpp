#include "machining/mcPP_NumberFormat.h"

#include <QtGlobal>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

bool mcPP_NumberFormat::Parse(std::string_view text, mcPP_NumberFormat& out)
{
    if (text.empty())
        return false;
    mcPP_NumberFormat f;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '-')
            f.leftAlign = true;
        else if (c == '+')
            f.plusSign = true;
        else if (c == ' ')
            f.spaceSign = true;
        else if (c == '0')
            f.zeroPad = true;
        else if (c == '#')
            f.alternate = true;
        else
            break;
    }
    auto readDigits = [&](int limit, int& value) {
        value = 0;
        const size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + (text[i] - '0');
            if (value > limit)
                return false;
            ++i;
        }
        return i >= start;
    };
    if (!readDigits(kMaxWidth, f.width))
        return false;
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        f.comma = text[i] == ',';
        ++i;
        if (!readDigits(kMaxPrecision, f.precision))
            return false;
    }
    if (i != text.size())
        return false;
    out = f;
    return true;
}

namespace {

constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// "00" to "99", two digits at a time.
constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

// |value| scaled by 10^precision and rounded to the integer `n` the way std::to_chars (fixed) rounds it, for the
// finite values that fit an integer once scaled (machine coordinates). False when the scaled value lies too close
// to half way between two integers to be sure how the exact value rounds, or is too large.
bool RoundedScaled(double value, int precision, uint64_t& n)
{
    constexpr double kLargest = 4e15;      // below 2^52: the fraction of the scaled value is exact
    constexpr double kUncertainty = 5e-16; // two units in the last place of the scaled value, relative
    if (precision < 0 || precision > mcPP_NumberFormat::kMaxPrecision || !std::isfinite(value))
        return false;
    const double scaled = std::fabs(value) * kPowers[precision];
    if (!(scaled < kLargest))
        return false;
    const int64_t whole = int64_t(scaled);
    const double fraction = scaled - double(whole);
    n = uint64_t(whole);
    if (std::fabs(fraction - 0.5) <= scaled * kUncertainty + 1e-300)
        return false;
    n += fraction > 0.5 ? 1 : 0;
    return true;
}

// The number of decimal digits of n (at least 1; n < 10^16).
inline int DigitCount(uint64_t n)
{
    static constexpr uint64_t kIntPowers[] = {
        10ull,           100ull,           1000ull,           10000ull,           100000ull,
        1000000ull,      10000000ull,      100000000ull,      1000000000ull,      10000000000ull,
        100000000000ull, 1000000000000ull, 10000000000000ull, 100000000000000ull, 1000000000000000ull};
    int count = 1;
    while (count <= 15 && n >= kIntPowers[count - 1])
        ++count;
    return count;
}

} // namespace

char* mcPP_NumberFormat::Write(double value, char* out) const
{
    uint64_t n = 0;
    if (!RoundedScaled(value, precision, n))
        return nullptr;
    // The number: at least one digit before the point, then the point and `precision` decimals (or the point
    // alone with "#" and no decimals).
    const char point = comma ? ',' : '.';
    const bool withPoint = precision > 0 || alternate;
    const size_t number = size_t(std::max(DigitCount(n), precision + 1)) + (withPoint ? 1 : 0);
    // A minus zero with a point loses its sign; one without a point keeps it.
    const bool negative = std::signbit(value) && !(n == 0 && withPoint);
    const char sign = negative ? '-' : plusSign ? '+' : spaceSign ? ' ' : '\0';
    const size_t len = number + (sign ? 1 : 0);
    const size_t pad = size_t(width) > len ? size_t(width) - len : 0;

    // Laid out as [spaces][sign][number], [sign][zeros][number] or, aligned left, [sign][number][spaces].
    char* p = out;
    if (!leftAlign && !zeroPad && pad > 0)
        p = static_cast<char*>(std::memset(p, ' ', pad)) + pad;
    if (sign)
        *p++ = sign;
    if (!leftAlign && zeroPad && pad > 0)
        p = static_cast<char*>(std::memset(p, '0', pad)) + pad;
    char* const numberEnd = p + number;
    char* d = numberEnd;
    if (precision == 0) {
        if (alternate)
            *--d = point;
    } else {
        for (int count = precision; count > 0;) {
            if (count >= 2) {
                d -= 2;
                std::memcpy(d, kDigitPairs + 2 * (n % 100), 2);
                n /= 100;
                count -= 2;
            } else {
                *--d = char('0' + n % 10);
                n /= 10;
                count -= 1;
            }
        }
        *--d = point;
    }
    while (n >= 100) {
        d -= 2;
        std::memcpy(d, kDigitPairs + 2 * (n % 100), 2);
        n /= 100;
    }
    if (n >= 10) {
        d -= 2;
        std::memcpy(d, kDigitPairs + 2 * n, 2);
    } else {
        *--d = char('0' + n);
    }
    Q_ASSERT_X(d == p, "mcPP_NumberFormat::Write", "the digits fill the room counted for them");
    p = numberEnd;
    if (leftAlign && pad > 0)
        p = static_cast<char*>(std::memset(p, ' ', pad)) + pad;
    return p;
}

void mcPP_NumberFormat::Append(double value, std::string& out) const
{
    char text[kMaxFastLength];
    if (char* end = Write(value, text))
        out.append(text, size_t(end - text));
    else
        AppendExact(value, out);
}

void mcPP_NumberFormat::AppendExact(double value, std::string& out) const
{
    // The digits with their sign: at most 1 + 31 digits (|value| <= 1e30 is the caller's rule, but any finite
    // double fits the 320 integer digits allowed here) + "." + 15 decimals.
    char buf[400];
    char* p = buf;
    if (!std::isfinite(value)) {
        // printf's texts; a definition cannot produce these from toolpath data, a script could.
        const char* t = std::isnan(value) ? "nan" : "inf";
        if (std::signbit(value))
            *p++ = '-';
        for (; *t; ++t)
            *p++ = *t;
    } else {
        const auto r = std::to_chars(buf, buf + sizeof buf - 2, value, std::chars_format::fixed, precision);
        p = r.ec == std::errc() ? r.ptr : buf;
        if (alternate && precision == 0 && p > buf)
            *p++ = '.';
    }
    std::string_view digits(buf, size_t(p - buf));
    bool negative = !digits.empty() && digits[0] == '-';
    if (negative) {
        digits.remove_prefix(1);
        // A minus zero with a point loses its sign; one without a point keeps it.
        if (digits.size() >= 2 && digits[0] == '0' && digits[1] == '.' &&
            digits.find_first_not_of('0', 2) == std::string_view::npos)
            negative = false;
    }
    std::string sign;
    if (negative)
        sign = "-";
    else if (plusSign)
        sign = "+";
    else if (spaceSign)
        sign = " ";

    const size_t len = sign.size() + digits.size();
    const size_t pad = size_t(width) > len ? size_t(width) - len : 0;
    const size_t start = out.size();
    if (leftAlign) {
        out += sign;
        out.append(digits);
        out.append(pad, ' ');
    } else if (zeroPad && std::isfinite(value)) {
        out += sign;
        out.append(pad, '0');
        out.append(digits);
    } else {
        out.append(pad, ' ');
        out += sign;
        out.append(digits);
    }
    if (comma)
        for (size_t k = start; k < out.size(); ++k)
            if (out[k] == '.')
                out[k] = ',';
}
