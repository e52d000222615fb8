#pragma once
// What the array copy form does, apart from its window: the selection copied into a rectangular block of rows
// and columns, or a circular pattern of items about a centre. The selection goes to the program's clipboard
// once and is pasted in place once per copy, each copy then moved into place by one transform, all inside one
// undo batch (text 486), with a progress bar whose Cancel ends the run keeping the copies made. At the end the
// selection and every copy are selected.
//
// The settings live in the registry section "uiBlockCopyForm", written after every run; the centre is written
// but never read back (it starts at the job's centre each time), and the spacings are read back as stored,
// whatever unit they were written in.

#include "forms/ui/uiEditFormSupport.h"
#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"

#include <vector>

class vcViewDocument;

class BlockCopyFormLogic
{
public:
    static constexpr int kUndoString = 486; // "Multiplicação"
    // Angles below this (in degrees) make no circular pattern.
    static constexpr double kSmallestAngle = 0.001;

    // Unit defaults, then the registry; the centre is the job's centre (0, 0 without a job).
    explicit BlockCopyFormLogic(vcViewDocument* doc);

    bool rectangular = true;
    int rows = 2;
    int columns = 2;
    bool spacingIsGaps = true;
    double xSpacing = 100.0;
    double ySpacing = 100.0;
    double centreX = 0.0;
    double centreY = 0.0;
    int itemCount = 12;
    bool angleIsTotal = true;
    double angle = 360.0;
    bool rotateCopies = true;
    bool busy = false;

    // A document, a selection and a valid box of it.
    bool HasSelection() const;
    // The rule that enables "Copiar".
    bool CanCopy() const;
    // The selection's box (invalid without a selection).
    geBox2 SelectionBox() const;

    struct Run
    {
        std::vector<geMatrix3> copies; // the transform of each copy made, in run order
        bool cancelled = false;
        bool pasteFailed = false; // a paste selected nothing
    };
    // "Copiar": the rectangular or circular copy, then the registry section. Nothing while busy or unless
    // CanCopy.
    Run Copy(const uiEditFormSupport::ProgressFactory& progress);
    void WriteRegistry() const;

    // The positions of the rectangular block in the order of the run (the first is the selection itself), and
    // the transforms of the circular copies 1 to count - 1 about the centre, for a selection box centred at m.
    std::vector<gePoint2> RectangularOffsets(double width, double height) const;
    std::vector<geMatrix3> CircularTransforms(const gePoint2& m) const;

private:
    // The copies of the selection moved by the matrices in turn; `percent` gives the progress after copy k.
    Run CopyBy(const std::vector<geMatrix3>& transforms, const std::vector<int>& percent,
               const uiEditFormSupport::ProgressFactory& progress);

    vcViewDocument* m_doc;
};
