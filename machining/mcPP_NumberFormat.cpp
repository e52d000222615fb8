#include "machining/mcPP_NumberFormat.h"

#include <charconv>
#include <cmath>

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
