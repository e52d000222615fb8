#pragma once
// The Blinn-Phong shading of one material of the relief: the viewer and light vectors, the half vector, and the
// material's colour and constants. Colours are 0xRRGGBB; each channel is limited to 254.

#include "geometry/geVector3.h"
#include "view3d/cmMeshFastFloor.h"

#include <algorithm>
#include <cmath>

class rlfShadingRecord
{
public:
    rlfShadingRecord(const geVector3& viewer, const geVector3& light, int colour, double kd, double ks, int exponent,
                     double ambient, double highlight)
        : V(viewer), ambient(ambient), highlight(highlight), L(light), colour(colour), kd(kd), ks(ks),
          exponent(exponent), r((colour >> 16) & 0xFF), g((colour >> 8) & 0xFF), b(colour & 0xFF),
          highlightInt(int(highlight))
    {
        const double ll = L.Length();
        if (ll > 0)
            L = L / ll;
        H = L + V;
        const double hl = H.Length();
        if (hl > 0)
            H = H / hl;
    }

    // The colour c shaded for the unit normal n.
    int Shade(const geVector3& n, int c) const
    {
        const double d = L.Dot(n);
        const int cb[3] = {(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF};
        int out[3];
        if (d > 0) {
            const double h = std::fabs(H.Dot(n));
            const double s = h > 0 ? std::exp(exponent * std::log(h)) : 0.0;
            const double lit = ambient + kd * d;
            const double spec = highlightInt * ks * s;
            for (int k = 0; k < 3; ++k)
                out[k] = std::min(254, cmFastFloor(cb[k] * lit + spec));
        } else {
            for (int k = 0; k < 3; ++k)
                out[k] = std::min(254, cmFastFloor(cb[k] * ambient));
        }
        return (out[0] << 16) | (out[1] << 8) | out[2];
    }
    int ShadeOwn(const geVector3& n) const { return Shade(n, colour); }
    int GetColour() const { return colour; }

private:
    geVector3 V;
    double ambient;
    double highlight;
    geVector3 L;
    geVector3 H;
    int colour;
    double kd;
    double ks;
    int exponent;
    int r;
    int g;
    int b;
    int highlightInt;
};
