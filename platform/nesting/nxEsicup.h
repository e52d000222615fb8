#pragma once
// An ESICUP irregular strip-packing instance in its JSON form: {"name", "items": [{"id", "demand",
// "allowed_orientations": [degrees], "shape": {"type": "simple_polygon", "data": [[x, y], ...]}}],
// "strip_height"}. Orientations must be the whole multiples of one step from 0 (a single 0: no rotation).

#include "platform/nesting/nxEngine.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct nxEsicupInstance
{
    QString name;
    std::vector<nxPart> parts;
    double stripHeight = 0.0;

    // The instance in `json`; false with the problem in `error` for anything else.
    bool Read(const QByteArray& json, QString* error);
    double PartsArea() const;
    // The sheet of the benchmark: the strip's height, ample width along X (the sum of the parts' longer sides).
    nxSheet StripSheet() const;
};
