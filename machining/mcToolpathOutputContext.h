#pragma once
// The state of one walk of a move stream into an output. It outlives a single call so that a stopped walk can be
// resumed (the simulation's single step and run-to-next-rapid modes set the stop mode), and a composite toolpath
// walks its children's streams with one context (SetStream).
//
// The walk itself is mcOutputMoveStream: the function the toolpath's OutputMoves calls.

#include "machining/mcMoveRecord.h"
#include "machining/mcToolpathOutput.h"
#include "machining/mcToolpathOutputHeader.h"

#include <cstdint>
#include <string>

class mcToolpath;

// The state of a walk after a call.
enum mcWalkState : int32_t
{
    WS_NOT_BEGUN = 0,
    WS_FINISHED = 1, // no record left
    WS_STOPPED = 2,  // stopped by the stop mode with records left
    WS_REFUSED = 3,  // the output refused a move
};

// When a walk stops before the end.
enum mcWalkStopMode : int32_t
{
    SM_RUN_TO_END = 0,
    SM_BEFORE_RAPID = 1, // before a rapid that follows a record other than a rapid or the start
    SM_EACH_RECORD = 2,  // after every record handled (stepping)
};

class mcToolpathOutputContext
{
public:
    // Not usable: in error until a stream is given.
    mcToolpathOutputContext();
    // Everything reset. The header is copied; without output or header the context is in error. The current
    // record becomes the stream's first record (null without a stream: the walk then outputs nothing). The
    // feature flags 1, 4, 9 and 10 are asked of the output. A rotary toolpath sets the rotary-toolpath flag and
    // an error when the output does not support feature 4. A stream (size above 0) that fails
    // mcValidateMoveStream sets the error too, with its text in GetErrorText; a stream said to be checked already
    // is not checked again. The toolpath pointer is kept for the output (not owned, not used by the walk).
    mcToolpathOutputContext(mcToolpathOutput* output, const mcToolpathOutputHeader* header, const uint8_t* moves,
                            int size, bool rotaryToolpath, mcToolpath* toolpath = nullptr,
                            mcStreamCheck check = mcStreamCheck::kCheck);
    mcToolpathOutputContext(const mcToolpathOutputContext&) = delete;
    mcToolpathOutputContext& operator=(const mcToolpathOutputContext&) = delete;
    ~mcToolpathOutputContext();

    // Points the walk at another stream (the next child of a composite toolpath) with the same output and header:
    // the current record becomes its first record, state 0; the first-rapid flag, the last position and the
    // record count go on. The rotary check and the validation are made again (an error is kept).
    void SetStream(const uint8_t* moves, int size, bool rotaryToolpath, mcToolpath* toolpath = nullptr,
                   mcStreamCheck check = mcStreamCheck::kCheck);

    bool IsInError() const { return m_error; }
    const std::string& GetErrorText() const { return m_errorText; }
    bool HasBegun() const { return m_state != WS_NOT_BEGUN; }

    int32_t m_state = WS_NOT_BEGUN;
    int32_t m_stopMode = SM_RUN_TO_END;                // set by the caller
    const mcMoveRecord* m_current = nullptr;           // next record to output; null at the end
    bool m_firstRapid = true;                          // handed with the first rapid, then cleared
    mcOutputMove m_move;                               // the move being handed out
    bool m_arcsSupported = false;                      // feature 1
    bool m_stopOnBlocks = false;                       // always false: blocks are passed over
    bool m_rotarySupported = false;                    // feature 4
    bool m_rapidPlungeToStartZ = false;                // feature 9
    bool m_tapeSplitting = false;                      // feature 10
    bool m_rotaryToolpath = false;                     // the toolpath's "IsRotaryToolpath"
    mcMovePoint m_lastPosition = mcMovePoint::Unset(); // end of the last move handed out
    const mcMoveRecord* m_previous = nullptr;          // the record handed out last
    int32_t m_recordCount = 0;                         // records visited
    int m_childPosition = 0;                           // next child of a composite toolpath (its index)
    bool m_error = false;                              // the walk cannot run
    mcToolpathOutputHeader m_header;
    mcToolpath* m_toolpath = nullptr;     // not owned
    mcToolpathOutput* m_output = nullptr; // not owned

private:
    std::string m_errorText;
};

// Walks the context's stream into its output from the current record:
// - markers (0, 1, 10, 256, 257, 263) output nothing and leave the last position;
// - rapids (2, 258) MK_RAPID with the first-rapid flag, which is then cleared; feeds (3, 259) MK_FEED; arc records
//   (only when the output supports arcs) MK_CW_ARC for a negative bulge, else MK_CCW_ARC; retracts (8, 261)
//   MK_RETRACT;
// - plunges (7, 260) MK_PLUNGE, or, with feature 9, a vertical plunge (XY within 0.00001, A within 0.001) from
//   above the start Z while the safe Z is above the start Z (compared as floats): MK_RAPID down to the start Z
//   and, when the start Z is above the record's end z, MK_PLUNGE to it (a plunge ending above the start Z is all
//   in the air: its rapid goes down to its own end, never below it);
// - other records (5, 6, 9, 262) output nothing but update the last position;
// - stop mode 2 stops after every record output or passed with update; stop mode 1 stops when the next record is
//   a plain rapid and the record just handled was neither a rapid nor a start record.
// State afterwards: 1 at the end, 2 stopped with records left, 3 refused. Returns the last output call's result
// (true when nothing was output); false at once for a context in error, without calling the output.
bool mcWalkMoveStream(mcToolpathOutputContext& context);

// The toolpath's OutputMoves for a plain stream: with a context, continues it (the stream, header and output
// arguments are then not used); without one, builds a context for the stream, header and output, walks it and
// frees it (false when it is in error).
bool mcOutputMoveStream(mcToolpathOutput* output, const uint8_t* moves, int size, const mcToolpathOutputHeader* header,
                        bool rotaryToolpath, mcToolpathOutputContext* context = nullptr, mcToolpath* toolpath = nullptr,
                        mcStreamCheck check = mcStreamCheck::kCheck);
