#pragma once
// What a drawing front end hands to the program: the layer table, audit reports and the entities of model
// space as geometric primitives in world coordinates (curves already tessellated within the chord deviation).

#include <string>
#include <vector>

struct odaPoint2
{
    double x = 0.0;
    double y = 0.0;
};

struct odaVector3
{
    double x = 0.0;
    double y = 0.0;
    double z = 1.0;
};

// A lightweight polyline vertex in its plane coordinates; bulge of the segment that starts here.
struct odaVertex
{
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;
};

// x' = a x + c y + e, y' = b x + d y + f.
struct odaMatrix2
{
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;

    odaPoint2 Apply(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
    odaPoint2 ApplyVector(double x, double y) const { return {a * x + c * y, b * x + d * y}; }
    double Determinant() const { return a * d - b * c; }
    // This mapping, then `other`.
    odaMatrix2 Then(const odaMatrix2& other) const
    {
        return {other.a * a + other.c * b, other.b * a + other.d * b, other.a * c + other.c * d,
                other.b * c + other.d * d, other.a * e + other.c * f + other.e, other.b * e + other.d * f + other.f};
    }
    bool IsIdentity() const { return a == 1.0 && b == 0.0 && c == 0.0 && d == 1.0 && e == 0.0 && f == 0.0; }
};

struct odaLayerRecord
{
    std::string name; // UTF-8
    int red = 0;
    int green = 0;
    int blue = 0;
};

struct odaShellFace
{
    std::vector<int> indices; // vertex indices of one loop
    bool hole = false;
};

class odaGeometrySink
{
public:
    virtual ~odaGeometrySink() = default;

    virtual void SetLayer(const std::string& name) = 0;
    virtual void LwPolyline(const std::vector<odaVertex>& vertices, bool closed, const odaVector3& normal,
                            const odaMatrix2* transformation) = 0;
    virtual void PolylineOutput(const std::vector<odaPoint2>& points) = 0;
    virtual void ArcThreePoints(const odaPoint2& start, const odaPoint2& middle, const odaPoint2& end) = 0;
    // startDirection in world x and y; sweep in radians, positive anticlockwise about the normal.
    virtual void ArcCentre(const odaPoint2& centre, double radius, const odaVector3& normal,
                           const odaPoint2& startDirection, double sweep) = 0;
    virtual void Circle(const odaPoint2& centre, double radius) = 0;
    virtual void CircleThreePoints(const odaPoint2& a, const odaPoint2& b, const odaPoint2& c) = 0;
    virtual void Shell(const std::vector<odaPoint2>& vertices, const std::vector<odaShellFace>& faces) = 0;
};

// The reader's host: the layer table before any entity, and the audit reports as they arise.
class odaReaderHost
{
public:
    virtual ~odaReaderHost() = default;
    virtual void ImportLayers(const std::vector<odaLayerRecord>& layers) = 0;
    // kind 0: information (name only), 1: error with its four texts.
    virtual void AddReport(int kind, const std::string& name, const std::string& value,
                           const std::string& validation, const std::string& defaultValue) = 0;
    // A warning of the reader about the file; false ends the read as a user break.
    virtual bool Warning(const std::string& text)
    {
        (void)text;
        return true;
    }
};
