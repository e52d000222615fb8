#include "util/utFormat.h"

#include "util/utUnits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace {
// Values beyond this print as 0 (they are taken for uninitialised data).
constexpr double kLargestFormatted = 1e15;
// Every decimal of a double is known after 1074 places; wider requests are clamped there.
constexpr int kMaxDecimals = 1074;
constexpr int kMaxWidth = 1100;
} // namespace

QString utFormatDouble(double value, int width, int decimals, int minDecimals)
{
    if (value > kLargestFormatted || value < -kLargestFormatted)
        value = 0.0;
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    width = std::clamp(width, 0, kMaxWidth);

    // "%W.Df" without the locale: the fixed form with exactly `decimals` digits, then padded on the left.
    std::string text(32 + size_t(decimals), '\0');
    const auto result =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
    text.resize(size_t(result.ptr - text.data()));
    if (text.size() < size_t(width))
        text.insert(0, size_t(width) - text.size(), ' ');

    const size_t dot = text.find('.');
    if (minDecimals < decimals && dot != std::string::npos) {
        const size_t keep = size_t(std::max(minDecimals, 0));
        while (text.size() - dot - 1 > keep && text.back() == '0')
            text.pop_back();
        if (text.size() - dot - 1 == 0)
            text.pop_back();
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString utFormatLength(double value)
{
    return InMM() ? utFormatDouble(value, 0, 3, 1) : utFormatDouble(value, 0, 4, 1);
}

QString utFormatTime(int seconds)
{
    // Integer conversions never take a locale separator.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
    return QString::fromLatin1(buf);
}
