#pragma once
// The entry points through which the rest of the program offsets vectors: a group of contours offset outwards or
// inwards by a distance, once or repeatedly with a stepover, through the Voronoi diagram driver and the offset
// creator. The input is prepared (a working tolerance, a frame rectangle for outward offsets), the result
// cleaned (offsets of the frame, single points, directions) and optionally linked to the source contours by UUID.
// Open contours are offset one by one: their offsets lose the circular end caps and the pieces on the other side,
// and the remaining pieces are rejoined.
//
// The operations live beside the engines they drive (the group itself sits below them); each takes the group it
// works on as its first argument. Results are new owning groups for the caller, or null.
class vdContour;
class vdContourGroup;
class vdCutterShape;
class vdProgress;

class vdGroupOffsetting
{
public:
    // offset > 0 outwards, < 0 inwards, 0 for an oriented copy; stepover > 0 for `count` repeated passes. The
    // engines work on a copy, so the group is left unchanged, except that source linking leaves tag 2 on its
    // contours when it has more than one (hence the group is taken as non-const).
    static vdContourGroup* Offset(vdContourGroup& group, double offset, double stepover, int count, bool arcsAsArcs);
    static vdContourGroup* Offset(vdContourGroup& group, double offset, double stepover, int count, bool arcsAsArcs,
                                  bool linkToSource, bool* linkFailed, bool centreLine, bool openVectors,
                                  const vdCutterShape* tool, vdProgress* progress);
    static vdContourGroup* OffsetWithOpenVectors(vdContourGroup& group, double offset, double stepover, int count,
                                                 bool arcsAsArcs);
    static vdContourGroup* OffsetWithOpenVectors(vdContourGroup& group, double offset, double stepover, int count,
                                                 bool arcsAsArcs, bool linkToSource, vdProgress* progress);
    // Gives every contour of `derived` the UUID of the source contour it came from; *linkFailed (required)
    // becomes true when a derived contour has no source.
    static bool LinkToSourceContours(vdContourGroup& source, vdContourGroup* derived, double offset, bool* linkFailed,
                                     vdProgress* progress);
    // Removes and deletes the contour of largest absolute area (the first of equal ones).
    static void DeleteLargestContour(vdContourGroup& group);
    static bool TrimOffsetsOfOpenContour(vdContourGroup& group, double distance, bool outward, const vdContour* q);
    static vdContourGroup* RemoveEndCapArcs(vdContour* c, double distance, const vdContour* q);
    static bool TrimOpenOffsets(vdContourGroup& group, bool outward, double distance, const vdContour* q);
};
