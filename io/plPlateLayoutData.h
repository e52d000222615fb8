#pragma once
// The layout of a plate production run: the sheet and plate sizes (job units), the margins and spacing, and the
// number of plates across and up. The sizes keep their own unit record ("plpldInMM"); the margins keep theirs.
// The plate counts are never converted.

#include "io/plMargins.h"

#include <QString>

class utParameterObject;

struct plPlateLayoutData
{
    static constexpr int kVersion = 1;

    double sheetWidth = 0.0;
    double sheetHeight = 0.0;
    double plateWidth = 0.0;
    double plateHeight = 0.0;
    plMargins margins;
    int numPlatesX = 1;
    int numPlatesY = 1;

    // The own values, then the margins; false without a list.
    bool WriteToParameters(utParameterObject* params) const;
    // False (nothing read) without a list or an int "_plpldVersion"; the margins first, then the own values,
    // each missing one taking the value in force and stored back.
    bool ReadFromParameters(utParameterObject* params);
    // Nothing for an empty section name.
    void WriteToRegistry(const QString& section) const;
    void ReadFromRegistry(const QString& section);

private:
    void Convert(bool storedInMM);
};
