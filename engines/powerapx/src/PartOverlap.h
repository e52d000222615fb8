#pragma once
// The two questions the overlap resolution asks of a pair of tolerance parts: does a corner of one lie inside the
// other, and does an edge of one cross an edge of the other.

#include "engines/powerapx/src/ApxPoint.h"

namespace apx {

class TPart;

bool PartsEdgesCross(const TPart& a, const TPart& b);
bool PartsCornerInside(const TPart& a, const TPart& b);

bool PointInTriangle(const TPart& part, Point p);
bool PointInTrapezoid(const TPart& part, Point p);
bool PointInDiscSector(const TPart& part, Point p);
bool PointInRingSector(const TPart& part, Point p);

} // namespace apx
