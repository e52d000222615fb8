#pragma once
// The base of every consumer of a toolpath's moves: the machine-file post-processor, the simulation, the cutter
// projection and the extents outline. The toolpath's OutputMoves walks its move stream (mcOutputMoveStream) and
// hands each move to OutputMove with its kind, after the output has been told what it supports (arcs, rotary axes,
// rapid plunges to the start height).
//
// Calling order: BeginOutput (or OutputIndexFile for a later toolpath of the same file), the walk, EndOutput after
// the last toolpath.

#include "platform/fw/fwObject.h"

#include <cstdint>

class mcToolpath;
class mcToolpathOutputHeader;
class utParameterList;

// The kind of a move handed to an output.
enum mcMoveKind : int32_t
{
    MK_RAPID = 0,
    MK_FEED = 1,
    MK_CW_ARC = 2,
    MK_CCW_ARC = 3,
    MK_PLUNGE = 4,
    MK_RETRACT = 5,
};

// The feature codes of mcToolpathOutput::SupportsFeature.
enum mcOutputFeature : int
{
    OF_TOOLCHANGE = 0,             // the definition has a TOOLCHANGE section (save form)
    OF_ARCS = 1,                   // CW and CCW arc sections and no rotary wrapping: arc records go out as arcs
    OF_NEVER = 2,                  // never true
    OF_PRINT_DIRECT = 3,           // PRINT_DIRECT (save form)
    OF_ROTARY_SUPPORT = 4,         // A-axis output: a rotary toolpath needs it
    OF_ROTARY_WRAP_X = 5,          // save form
    OF_ROTARY_WRAP_Y = 6,          // save form
    OF_ROTARY_A_INDEX = 7,         // the definition has a ROTARY_A_INDEX section (save form)
    OF_DIRECT_OUTPUT = 8,          // DIRECT_OUTPUT is given (save form)
    OF_RAPID_PLUNGE_TO_STARTZ = 9, // vertical plunges from above the start height are split into rapid + plunge
    OF_TAPE_SPLITTING = 10,        // a maximum line count above 0
    OF_RUN_EXE_AFTER = 11,         // RUN_EXE_AFTER is given (save form)
};

// One move handed to an output. It lives inside the walk context and every move overwrites it.
struct mcOutputMove
{
    int32_t m_flags = 0; // 0; not set by the walk (belongs to the outputs)
    mcMoveKind m_kind = MK_RAPID;
    double m_x = 0.0; // end of the move
    double m_y = 0.0;
    double m_z = 0.0;
    double m_a = 0.0;         // end A when the toolpath is rotary, else 0
    double m_user1 = 1.0;     // 1.0 at the start of a walk; not set by the walk (belongs to the outputs)
    double m_user2 = 0.0;     // 0.0 at the start of a walk; not set by the walk (belongs to the outputs)
    double m_arcStartX = 0.0; // arcs only
    double m_arcStartY = 0.0;
    double m_arcMidX = 0.0; // arcs only: the point half way along the arc
    double m_arcMidY = 0.0;
    double m_arcCentreX = 0.0;
    double m_arcCentreY = 0.0;
    double m_arcRadius = 0.0;
    double m_arcSweep = 0.0; // swept angle in degrees
};

class mcToolpathOutput : public fwObject
{
    FW_DECLARE_DYNAMIC(mcToolpathOutput)

public:
    mcToolpathOutput();
    ~mcToolpathOutput() override;

    // Outputs are not stored: nothing.
    void Serialize(fwArchive& ar) override;

    // Capability query (mcOutputFeature codes); false here.
    virtual bool SupportsFeature(int code) const;
    // Starts the output of a toolpath; false refuses it. The post-processor receives its variable list, other
    // callers pass null.
    virtual bool BeginOutput(const mcToolpathOutputHeader* header, mcToolpath* toolpath,
                             utParameterList* variables) = 0;
    // Continues the same output with the next toolpath the header describes (a later toolpath of the same machine
    // file); outputs that do not take several toolpaths return false.
    virtual bool OutputIndexFile(const mcToolpathOutputHeader* header) = 0;
    // Consumes one move; false stops the walk.
    virtual bool OutputMove(const mcOutputMove& move, bool firstRapid) = 0;
    // Finishes the output (footer, file closed, contour closed).
    virtual bool EndOutput() = 0;
    // The post-processor's DIRECT_OUTPUT text; null here.
    virtual const char* GetDirectOutputText() const;

    // The rate per minute in the output's units, from the current header's cutting-data rate units: for a
    // millimetre output MM_SEC x 60, MM_MIN as is, METRES_MIN x 1000, INCHES_SEC x 25.4 x 60, INCHES_MIN x 25.4,
    // FEET_MIN x 12 x 25.4; for an inch output MM_SEC x 0.03937007874 x 60, MM_MIN x 0.03937007874, METRES_MIN x
    // 1000 x 0.03937007874, INCHES_SEC x 60, INCHES_MIN as is, FEET_MIN x 12. Any other unit value, or no current
    // header, returns the rate unchanged.
    double ConvertFeedRate(double rate) const;
    // The same table for a given rate unit value and output units.
    static double ConvertFeedRate(double rate, int rateUnits, bool outputInMM);

    const mcToolpathOutputHeader* GetCurrentHeader() const { return m_currentHeader; }
    void SetCurrentHeader(const mcToolpathOutputHeader* header) { m_currentHeader = header; }
    bool IsOutputInMM() const { return m_outputInMM; }
    void SetOutputInMM(bool inMM) { m_outputInMM = inMM; }

protected:
    const mcToolpathOutputHeader* m_currentHeader = nullptr; // not owned; null until an output begins
    bool m_outputInMM = true;                                // the units of the output (UNITS statement)
};
