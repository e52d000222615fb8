/*
 * Replays one toolpath's moves into a given output, using a header and context built on the stack
 * from that toolpath.
 */
#include "machining/mcToolpathWalk.h"

#include "machining/mcToolpath.h"
#include "machining/mcToolpathOutput.h"
#include "machining/mcToolpathOutputContext.h"
#include "machining/mcToolpathOutputHeader.h"

bool mcWalkToolpathMoves(mcToolpathOutput& output, mcToolpath& toolpath)
{
    mcToolpathOutputHeader header;
    // Without a tool, or when the header can't be filled, the output is left untouched.
    if (!toolpath.GetTool() ||
        !header.Fill(toolpath.GetName(), toolpath.GetNotes(), toolpath.GetPosData(), toolpath.GetTool()))
        return false;
    mcToolpathOutputContext context(&output, &header, toolpath.GetMoves(), toolpath.GetMovesLength(), false, &toolpath,
                                    toolpath.GetMoveStreamCheck());
    // A false from BeginOutput means no moves are sent. The output must not use the header or
    // context pointers after this returns.
    return output.BeginOutput(&header, &toolpath, nullptr) && toolpath.OutputMoves(&output, true, &context);
}
