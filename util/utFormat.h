#pragma once
// Number and time texts for fields and reports. They never depend on the locale: the decimal separator is
// always ".", so that a text written here reads back the same on every desktop.

#include <QString>

// `value` printed like printf's "%<width>.<decimals>f" (right-aligned in at least `width` characters), then
// trailing zeros dropped while more than `minDecimals` decimals remain (and the "." too when none remain).
// Nothing is dropped when `minDecimals` is at least `decimals`. A value beyond +-1e15 prints as 0.
QString utFormatDouble(double value, int width, int decimals, int minDecimals);

// A length in job units: 3 decimals in millimetre jobs, 4 in inch jobs, at least 1.
QString utFormatLength(double value);

// "hh:mm:ss" of a number of seconds (the hours take more digits beyond 99).
QString utFormatTime(int seconds);
