#pragma once
// What the offset form does, apart from its window: every selected vector offset outward (to the right of an
// open vector) or inward (to its left) by a distance, optionally with sharp corners, the offsets added to the
// active layer as new vectors under one undo step; the selection itself is left as it is.
//
// Mode and distance are values of the process (they keep their last value for the rest of the run) and also
// the registry values of the section "Offset", which is written only after an offset that did not fail.

class vcViewDocument;

class COffsetFormLogic
{
public:
    static constexpr int kNoVectorsString = 102; // nothing (or only bitmaps) selected
    static constexpr int kIgnoredString = 229;   // duplicates left out: open, duplicated, remaining
    static constexpr int kFailedString = 537;    // the offset gave nothing
    static constexpr int kUndoString = 327;      // "Desfasar Vectores"
    // Passed to the offset as its first flag (handed on to the Voronoi build); never changed.
    static constexpr bool kEngineFlag = true;
    // The sharp corners reach at most this many distances beyond the rounded offset.
    static constexpr double kCornerFactor = 5.0;
    // Duplicates are contours that repeat another within 0.05 mm.
    static constexpr double kDuplicateToleranceMM = 0.05;
    static constexpr double kDuplicateToleranceInch = 0.001968503937;

    enum Mode
    {
        kOutside = 0, // outward; to the right of an open vector
        kInside = 1   // inward; to its left
    };
    enum Result
    {
        kBeeped,      // distance 0 or no document
        kNoSelection, // message 102
        kNothingLeft, // no contour gathered, or none left after the duplicates
        kFailed,      // message 537, nothing changed
        kEmptyOffset, // the offset left nothing to add (registry written)
        kAdded        // offsets added (registry written)
    };

    // The values of the process, 0 and 1.0 at start.
    static int& OffsetMode();
    static double& OffsetDistance();

    // Reads the section "Offset" into the process values and the sharp-corners member (values of another
    // kind, out of range or not finite keep what they replace).
    COffsetFormLogic();

    bool sharpCorners = false;

    // The offset of the selection ("Contorno"): the distance is the absolute value of `typedDistance`, taken
    // with the mode into the process values.
    Result Apply(vcViewDocument* doc, double typedDistance, int mode, bool sharp);
    void WriteRegistry() const;
};
