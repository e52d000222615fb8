#pragma once
// The lines that our DWG script prints (layer table, block definitions and model-space entities of LibreDWG's
// reading, one JSON object a line) mapped onto the drawing model. What cannot be mapped is reported.
// DWG's own conventions are taken here: a closed lightweight polyline has flag bit 512, a zero extrusion is
// +Z, angles are in radians.

#include "platform/dwg/odaDrawing.h"

#include <memory_resource>
#include <string_view>

// False when no line is a JSON object of ours (`error` says why); lines that are not JSON are reported.
// The entities' vectors come from `resource` (the default resource when null).
bool odaReadDwgJson(std::string_view lines, odaDrawing& drawing, odaReaderHost& host, std::string* error = nullptr,
                    std::pmr::memory_resource* resource = nullptr);
