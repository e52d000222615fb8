#pragma once
// The archive form of the geometry primitives inside the records of every class that stores points,
// boxes or matrices (little-endian IEEE doubles, no padding):
//   gePoint2   16 bytes  x, y
//   gePoint3   24 bytes  x, y, z
//   geBox2     32 bytes  minimum point (x, y), then maximum point (x, y)
//   geMatrix3  72 bytes  the nine elements row by row
//   geMatrix4 128 bytes  the sixteen elements row by row
// The archive's direction decides between writing and reading. A read that runs out of data throws the
// archive's exception and leaves the value as it was.

class fwArchive;
class gePoint2;
class gePoint3;
class geBox2;
class geMatrix3;
class geMatrix4;

void SerializePoint2(gePoint2& p, fwArchive& ar);
void SerializePoint3(gePoint3& p, fwArchive& ar);
// Reading keeps only the stored corners whose x and y are both set and gives the box that holds them: a
// stored empty box reads back empty, a box with one unset corner as the other corner alone, a box with
// swapped corners as the box of the two points.
void SerializeBox2(geBox2& box, fwArchive& ar);
void SerializeMatrix3(geMatrix3& m, fwArchive& ar);
void SerializeMatrix4(geMatrix4& m, fwArchive& ar);
