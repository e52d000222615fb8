#pragma once
// The number part of a post-processor variable format ("1.3", "1,3", "+8.4", ...): the width and precision of a
// printf "%f" conversion with its flags, formatted by our own code in the C locale. A definition's text never
// becomes a printf format: only flags ("-", "+", " ", "0", "#"), a width of at most 40 and a precision of at most
// 15 are accepted, with "." or "," between them.

#include <string>
#include <string_view>

struct mcPP_NumberFormat
{
    static constexpr int kMaxWidth = 40;
    static constexpr int kMaxPrecision = 15;

    bool leftAlign = false; // "-"
    bool plusSign = false;  // "+"
    bool spaceSign = false; // " "
    bool zeroPad = false;   // "0"
    bool alternate = false; // "#": a point even without decimals
    int width = 0;
    int precision = 6;  // printf's default when no "." or "," is given
    bool comma = false; // written with "," as the decimal separator

    // Parses the number format text; false (leaving `out` alone) when it is empty or not of the accepted form.
    static bool Parse(std::string_view text, mcPP_NumberFormat& out);

    // Appends `value` printed like the conversion would in the C locale, with a minus sign dropped from a printed
    // minus zero that has a point ("-0.000" becomes "0.000", "-0" stays) and, with the comma flag, every point
    // turned into a comma. Machine coordinates are printed through an integer (Write); a value that is too large,
    // or lies too close to half way between two printed numbers to be sure how it rounds, goes to AppendExact.
    void Append(double value, std::string& out) const;
    // The most characters Write gives.
    static constexpr int kMaxFastLength = kMaxWidth + 48;
    // The text Append gives, written to `out` (room for kMaxFastLength characters, no terminator) when the value
    // can be printed through an integer; the end of it, or null (nothing written) when not.
    char* Write(double value, char* out) const;
    // The same text, always through std::to_chars: the straightforward way, for every finite and non-finite value.
    void AppendExact(double value, std::string& out) const;
};
