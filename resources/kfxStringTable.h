#pragma once
// The program's string table: message texts, captions and names by number.
//
// The table is compiled into the program from strings.tsv: one string per line, the number, a tab, then the
// text, in which \n, \r, \t and \\ stand for a line feed, a carriage return, a tab and a backslash.

#include <QByteArray>
#include <QString>

#include <functional>
#include <unordered_map>

// The text of string `id`; "UNKNOWN STRING REQUESTED" when the table has no such number. `found`, when given,
// tells which of the two it was.
QString kfxLoadString(unsigned id, bool* found = nullptr);

// The text given for a number that the table does not hold.
inline constexpr const char* kUnknownStringText = "UNKNOWN STRING REQUESTED";

// Reads a table in the form of strings.tsv (UTF-8). Lines that do not start with a number and a tab are left out;
// `badLine`, when given, hears the number of each (counted from 1). A later line of the same number wins.
std::unordered_map<unsigned, QString> kfxParseStringTable(const QByteArray& bytes,
                                                          const std::function<void(qsizetype)>& badLine = {});
