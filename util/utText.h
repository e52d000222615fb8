#pragma once
// Conversions between the program's wide text and narrow text (the script interface, file readers).
// Narrow text is UTF-8; on reading, text that is not valid UTF-8 is taken as Windows-1252. Texts of any length
// convert whole.

#include <QString>

#include <string>

// The UTF-8 form of `text` (empty for an empty or null text).
std::string utLPCTSTR_Char(const QString& text);

// The wide form of a narrow text: UTF-8 when valid, else Windows-1252; a null pointer gives a null text.
QString utChar_LPCTSTR(const char* text);
