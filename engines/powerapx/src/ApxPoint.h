#pragma once
// The plain two-dimensional point of the curve approximation library, with the vector arithmetic its stages use.

#include <cmath>

namespace apx {

struct Point
{
    double x = 0.0;
    double y = 0.0;

    friend bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(const Point& a, const Point& b) { return !(a == b); }
};

inline Point operator+(Point a, Point b)
{
    return {a.x + b.x, a.y + b.y};
}
inline Point operator-(Point a, Point b)
{
    return {a.x - b.x, a.y - b.y};
}
inline Point operator-(Point a)
{
    return {-a.x, -a.y};
}
inline Point operator*(double s, Point a)
{
    return {s * a.x, s * a.y};
}
inline Point operator*(Point a, double s)
{
    return {s * a.x, s * a.y};
}
inline Point operator/(Point a, double s)
{
    return {a.x / s, a.y / s};
}

inline double Dot(Point a, Point b)
{
    return a.x * b.x + a.y * b.y;
}
inline double Cross(Point a, Point b)
{
    return a.x * b.y - a.y * b.x;
}
inline double Norm2(Point a)
{
    return a.x * a.x + a.y * a.y;
}
inline double Norm(Point a)
{
    return std::sqrt(Norm2(a));
}
inline double Dist2(Point a, Point b)
{
    return Norm2(b - a);
}
inline double Dist(Point a, Point b)
{
    return Norm(b - a);
}
// The unit vector of `a`; (0, 0) stays (0, 0).
inline Point Unit(Point a)
{
    const double n = Norm(a);
    return n > 0.0 ? a / n : Point{};
}
// The vector turned a quarter turn anticlockwise.
inline Point LeftNormal(Point v)
{
    return {-v.y, v.x};
}

} // namespace apx
