#pragma once
// Reading numbers from texts the way the C library's "%lf" and "%ld" do in the C locale, whatever locale the
// process runs in: the decimal separator is always ".", and a "," ends a number.

#include <QStringView>

#include <string_view>

// Reads the decimal number at the start of `text` (after white space): an optional sign, digits with an optional
// "." and fraction, an optional exponent. Hexadecimal forms, "inf" and "nan" are no numbers; neither is a value too
// large for a double. True with `value` set when a number was read; `used` (when given) receives the characters
// taken, leading white space included.
bool utScanDouble(std::string_view text, double& value, size_t* used = nullptr);
bool utScanDouble(QStringView text, double& value);

// Reads the decimal integer at the start of `text` (after white space): an optional sign and digits. A value
// beyond the range of `long` is clamped to it.
bool utScanLong(std::string_view text, long& value);
bool utScanLong(QStringView text, long& value);
