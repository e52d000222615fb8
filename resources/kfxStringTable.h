#pragma once
// The program's string table: message texts, captions and names by number.
//
// The table is compiled into the program from strings.tsv: one string per line, the number, a tab, then the
// text, in which \n, \r, \t and \\ stand for a line feed, a carriage return, a tab and a backslash.

#include <QString>

// The text of string `id`; "UNKNOWN STRING REQUESTED" when the table has no such number. `found`, when given,
// tells which of the two it was.
QString kfxLoadString(unsigned id, bool* found = nullptr);

// The text given for a number that the table does not hold.
inline constexpr const char* kUnknownStringText = "UNKNOWN STRING REQUESTED";
