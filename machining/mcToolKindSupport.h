#pragma once
// What the tool kinds share: their profile curves built from points and arcs, the words of their descriptions,
// and the unit factors of their own lengths.

#include <QString>
#include <QStringList>

#include <vector>

class geProfileCurve;

namespace mcToolKind {

// The bulge of a quarter circle.
constexpr double kQuarterBulge = 0.41421356237309515;
constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

// A point of a profile and the bulge of the segment that ends at it (0 for a line).
struct ProfilePoint
{
    double x;
    double y;
    double bulge = 0.0;
};

// An open profile curve through the points, in order; null for fewer than 2 points or a coordinate that is not a
// finite number.
geProfileCurve* BuildProfileCurve(const std::vector<ProfilePoint>& points);

// The string-table format `id` with each "%s" replaced by the next argument.
QString FillFormat(unsigned id, const QStringList& args);
// The diameter with 3 decimals (millimetres) or 4 (inches), trailing zeros dropped.
QString FormatDiameter(double value, bool inMM);
// An angle with 1 decimal, trailing zeros dropped.
QString FormatAngle(double value);
// A tip, flat or corner size with 3 decimals, at least 1 kept.
QString FormatSize(double value);
// String 125 "mm" or 126 "polegadas".
QString UnitsText(bool inMM);

// A length in `fromMM` units in `toMM` units, through 25.4 held in single precision.
float ConvertLength(float length, bool fromMM, bool toMM);

} // namespace mcToolKind
