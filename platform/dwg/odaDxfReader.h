#pragma once
// The DXF (ASCII) front end: reads a drawing with dxflib and hands its layer table and the entities of model
// space to a host and a geometry sink. Blocks are expanded recursively at their inserts; ellipses and splines
// are tessellated within the chord deviation.

#include "platform/dwg/odaDrawing.h"

#include <memory_resource>

#include <string>
#include <string_view>

class odaDxfReader
{
public:
    explicit odaDxfReader(double chordDeviation);

    // False for bytes that are not an ASCII DXF (no group-code pairs, no end of file, binary) and, when not
    // audited, for damaged content. Audited, a damaged file keeps every complete entity before the damage and
    // the damage is reported to the host. `error` receives a short description on failure.
    bool Read(std::string_view bytes, odaReaderHost& host, odaGeometrySink& sink, bool audited,
              std::string* error = nullptr) const;

    // Reads the drawing without drawing it (the same failures as Read); entity vectors use `resource`.
    static bool Parse(std::string_view bytes, odaDrawing& drawing, odaReaderHost& host, bool audited,
                      std::pmr::memory_resource* resource, std::string* error = nullptr);

    // Whether the bytes start like a DXF file (used to tell DXF from DWG by content).
    static bool LooksLikeDxf(std::string_view bytes);

private:
    double m_deviation;
};

// Whether a group value is a finite number (a leading '+' allowed, nothing after the number): the reader's check,
// which decides the common plain decimal forms without converting them, and the check by conversion that it
// stands for.
bool odaDxfIsFiniteNumber(std::string_view value);
bool odaDxfIsFiniteNumberSlow(std::string_view value);
