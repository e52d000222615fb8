#pragma once
// The rows of the plate production form's "_ppd_FieldData" document parameter: one merge variable each, written
// "1|%s|%d|%d|%d|%d|%4.5f|%4.5f|" (version, name, data column, kind, minimum digits, decimals, counter start,
// counter increment) and followed by "\n".

#include <QString>
#include <QStringList>

// What a merge variable takes: the most minimum digits and decimals, the highest data column.
constexpr int kPlateMaxDigits = 32;
constexpr int kPlateMaxDecimals = 10;
constexpr int kPlateMaxColumn = 100000;

struct fmPlateFieldRow
{
    QString name;
    int column = -1;
    int kind = 0;
    int digits = 0;
    int decimals = 0;
    // Read back in single precision.
    double start = 1.0;
    double increment = 1.0;
};

// The row with its "\n".
QString fmWritePlateFieldRow(const fmPlateFieldRow& row);
// A row without its "\n": the version up to the first "|" (not used), the name up to the next "|", then the rest
// by the pattern "%d|%d|%d|%d|%f|%f|". False unless all six values are read and each is one a variable can take
// (kind 0 to 2, column -1 to kPlateMaxColumn, digits and decimals within their limits, finite counter values).
bool fmReadPlateFieldRow(const QString& text, fmPlateFieldRow* row);
// The pieces of the parameter's text before each "\n".
QStringList fmPlateFieldRows(const QString& text);
