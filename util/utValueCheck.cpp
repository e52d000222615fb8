/*
 * Guards numeric input in two stages: the text is parsed into a finite double, then the number is
 * held against a rule and the job's limits. The first fault found is returned as a code, which
 * utValueFaultMessage turns into text; it needs the same rule and limits as the check, or it would
 * quote the wrong limit.
 */
#include "util/utValueCheck.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

utValueLimits utValueLimits::ForJob(double largestSize, double thickness)
{
    utValueLimits limits;
    // A size of 500 gives a length limit of 500000. Zero, negative, NaN or infinite sizes keep the
    // default.
    if (largestSize > 0.0 && std::isfinite(largestSize))
        limits.length = utValueLimit::kLengthLimitFactor * largestSize;
    if (thickness > 0.0 && std::isfinite(thickness))
        limits.depth = utValueLimit::kLengthLimitFactor * thickness;
    return limits;
}

std::optional<double> utParseFiniteNumber(const QString& text)
{
    const std::string s = text.trimmed().toStdString();
    if (s.empty())
        return std::nullopt;
    // strtod in the C locale (the program sets LC_NUMERIC to "C"); it also reads "nan", "inf" and hexadecimal
    // forms, which the finiteness test and the digit test below refuse.
    const char* begin = s.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    // "0x10" passes the tests above as 16 and is refused here for its 'x'. The loop covers the
    // whole string, so it also catches text behind an embedded NUL, where strtod stops.
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-' || c == 'e' ||
              c == 'E'))
            return std::nullopt;
    return value;
}

utValueFault utCheckValue(double value, const utValueRule& rule, const utValueLimits& limits)
{
    if (!std::isfinite(value))
        return utValueFault::NotANumber;
    const bool depth = rule.kind == utValueRule::Depth;
    const double magnitude = std::fabs(value);
    // The limit itself is still accepted. Size is tested before sign, so a number far below zero
    // is reported as TooLarge, not Negative.
    if (magnitude > (depth ? limits.depth : limits.length))
        return utValueFault::TooLarge;
    // A depth of -5 counts as 5 and passes AboveZero; a plain number of -5 fails it with Zero.
    const double signedValue = depth ? magnitude : value;
    if (rule.sign == utValueRule::AboveZero && !(signedValue > 0.0))
        return utValueFault::Zero;
    if (rule.sign == utValueRule::NotNegative && signedValue < 0.0)
        return utValueFault::Negative;
    return utValueFault::None;
}

QString utValueFaultMessage(utValueFault fault, const QString& fieldName, const utValueRule& rule,
                            const utValueLimits& limits)
{
    const QString name = fieldName.isEmpty() ? QStringLiteral("Valor") : fieldName;
    switch (fault) {
    case utValueFault::None:
        return {};
    case utValueFault::NotANumber:
        return QStringLiteral("%1: introduza um número.").arg(name);
    case utValueFault::TooLarge: {
        const double limit = rule.kind == utValueRule::Depth ? limits.depth : limits.length;
        // Both arguments go into one arg call, so a "%2" inside the field name is not replaced.
        return QStringLiteral("%1: o valor não pode exceder %2 (em valor absoluto).")
            .arg(name, QString::number(limit, 'g', 10));
    }
    case utValueFault::Negative:
        return QStringLiteral("%1: o valor não pode ser negativo.").arg(name);
    case utValueFault::Zero:
        return QStringLiteral("%1: o valor tem que ser maior que zero.").arg(name);
    }
    return {};
}
