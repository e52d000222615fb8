#include "machining/mcPP_NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdint>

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

// The decimal digits of a finite value rounded to `precision` decimals, as std::to_chars (fixed) prints them, for
// the values that fit an integer once scaled (machine coordinates): scaled by a power of ten, rounded, printed as
// an integer with the point set in. Null when the scaled value lies too close to half way between two integers to
// be sure how the exact value rounds (to_chars then prints it), or is too large.
char* FixedDigits(double value, int precision, char* out)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr double kLargest = 4e15;      // below 2^52: the fraction of the scaled value is exact
    constexpr double kUncertainty = 5e-16; // two units in the last place of the scaled value, relative
    if (precision < 0 || precision > 15)
        return nullptr;
    const double scaled = std::fabs(value) * kPowers[precision];
    if (!(scaled < kLargest))
        return nullptr;
    uint64_t n = uint64_t(scaled);
    const double fraction = scaled - double(n);
    if (std::fabs(fraction - 0.5) <= scaled * kUncertainty + 1e-300)
        return nullptr;
    n += fraction > 0.5 ? 1 : 0;
    char digits[24];
    int count = 0;
    do {
        digits[count++] = char('0' + n % 10);
        n /= 10;
    } while (n != 0 || count <= precision);
    char* p = out;
    if (std::signbit(value))
        *p++ = '-';
    for (int k = count - 1; k >= 0; --k) {
        *p++ = digits[k];
        if (k == precision && precision > 0)
            *p++ = '.';
    }
    return p;
}

} // namespace

void mcPP_NumberFormat::Append(double value, std::string& out) const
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
        p = FixedDigits(value, precision, buf);
        if (!p) {
            const auto r = std::to_chars(buf, buf + sizeof buf - 2, value, std::chars_format::fixed, precision);
            p = r.ec == std::errc() ? r.ptr : buf;
        }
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
