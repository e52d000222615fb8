#pragma once
// The value checks of every number a form (or the command line in its place) reads: the text must hold one finite
// number, and the number must lie within what the job can hold, before anything is calculated or changed.
//
// A length field may hold at most kLengthLimitFactor times the job's largest size (or kUnsizedLengthLimit while the
// job has no size); a depth field at most kLengthLimitFactor times the material thickness. The sign rules say
// whether 0 or a negative value is taken; depths are compared by their absolute value, since the forms read a
// negative depth as the same depth downwards.

#include <QString>

#include <optional>

namespace utValueLimit {
constexpr double kLengthLimitFactor = 1000.0;  // times the job's size (or thickness, for a depth)
constexpr double kUnsizedLengthLimit = 1.0e6;  // a length of a job without size, in its units
} // namespace utValueLimit

// What a field takes.
struct utValueRule
{
    enum Kind
    {
        Number, // any finite number within the length limit (angles, counts, offsets, ...)
        Depth,  // a depth: its absolute value within the depth limit
    };
    enum Sign
    {
        AnySign,
        NotNegative, // 0 or above (for a depth: always, as its absolute value counts)
        AboveZero,   // above 0 (for a depth: not 0)
    };
    Kind kind = Number;
    Sign sign = AnySign;
};

// The rules of the fields every strategy shares.
namespace utValueRules {
constexpr utValueRule kCutDepth{utValueRule::Depth, utValueRule::AboveZero}; // a cut must go below the surface
constexpr utValueRule kDepth{utValueRule::Depth, utValueRule::AnySign};      // start depths, flat depths, ...
constexpr utValueRule kPositive{utValueRule::Number, utValueRule::AboveZero};
constexpr utValueRule kNotNegative{utValueRule::Number, utValueRule::NotNegative};
// The job's own sizes (width, height, thickness), checked against the unsized limits (utValueLimits{}).
constexpr utValueRule kJobSize = kPositive;
} // namespace utValueRules

// The largest magnitudes the job takes.
struct utValueLimits
{
    double length = utValueLimit::kUnsizedLengthLimit;
    double depth = utValueLimit::kUnsizedLengthLimit;

    // From the job's largest size and thickness (each 0 or below: not set, the unsized limit).
    static utValueLimits ForJob(double largestSize, double thickness);
};

enum class utValueFault
{
    None,
    NotANumber, // empty, not a number, or not finite ("abc", "nan", "inf", "1e400")
    TooLarge,   // beyond the limit of its kind
    Negative,   // below 0 where the field takes 0 or above
    Zero,       // 0 (or below) where the field needs a value above 0
};

// The text, trimmed, read whole as one finite C-locale number; nothing for anything else.
std::optional<double> utParseFiniteNumber(const QString& text);

// The fault of the value under the rule and limits (None when it passes). A non-finite value is NotANumber.
utValueFault utCheckValue(double value, const utValueRule& rule, const utValueLimits& limits);

// The message of a fault for the field called `fieldName` (its label without the colon).
QString utValueFaultMessage(utValueFault fault, const QString& fieldName, const utValueRule& rule,
                            const utValueLimits& limits);
