#pragma once
// One line of the audit dialog: an information line (name only) or an error with its four texts.

#include <QString>

struct odaAuditReport
{
    static constexpr int kInformation = 0;
    static constexpr int kError = 1;

    int kind = kInformation;
    QString name;
    QString value;
    QString validation;
    QString defaultValue;
};
