/*
 * Turns a stored stream of move records into OutputMove calls. The constructor copies the header
 * and asks the output for its features, SetStream checks a stream and places the cursor on its
 * first record, and the walk decodes from that cursor until the records end, a stop mode applies
 * or the output refuses. Cursor, first-rapid flag and last position live in the context, so
 * another call goes on where the last one left off. An error, once set, is kept and blocks later
 * walks.
 */
#include "machining/mcToolpathOutputContext.h"

#include <algorithm>
#include <cmath>
#include <memory>

mcToolpathOutputContext::mcToolpathOutputContext() : m_error(true), m_errorText("no output") {}

mcToolpathOutputContext::mcToolpathOutputContext(mcToolpathOutput* output, const mcToolpathOutputHeader* header,
                                                 const uint8_t* moves, int size, bool rotaryToolpath,
                                                 mcToolpath* toolpath, mcStreamCheck check)
    : m_toolpath(toolpath), m_output(output)
{
    if (!output) {
        m_error = true;
        m_errorText = "no output";
    } else if (!header) {
        m_error = true;
        m_errorText = "no output header";
    }
    if (header)
        m_header.CopyFrom(*header);
    if (output) {
        m_arcsSupported = output->SupportsFeature(OF_ARCS);
        m_rotarySupported = output->SupportsFeature(OF_ROTARY_SUPPORT);
        m_rapidPlungeToStartZ = output->SupportsFeature(OF_RAPID_PLUNGE_TO_STARTZ);
        m_tapeSplitting = output->SupportsFeature(OF_TAPE_SPLITTING);
    }
    // The features have to be known by now, since SetStream tests the rotary one. An error already
    // set keeps its text there.
    SetStream(moves, size, rotaryToolpath, toolpath, check);
}

mcToolpathOutputContext::~mcToolpathOutputContext() = default;

void mcToolpathOutputContext::SetStream(const uint8_t* moves, int size, bool rotaryToolpath, mcToolpath* toolpath,
                                        mcStreamCheck check)
{
    if (toolpath)
        m_toolpath = toolpath;
    m_state = WS_NOT_BEGUN;
    m_previous = nullptr;
    m_rotaryToolpath = rotaryToolpath;
    m_current = nullptr;
    if (rotaryToolpath && !m_rotarySupported && !m_error) {
        m_error = true;
        m_errorText = "the output does not support rotary toolpaths";
    }
    // An empty stream is no error in itself: the cursor stays null, and a walk then hands out
    // nothing and finishes with true.
    if (!moves || size <= 0)
        return;
    std::string fault;
    if (check == mcStreamCheck::kCheck && !mcValidateMoveStream(moves, size, &fault)) {
        if (!m_error) {
            m_error = true;
            m_errorText = "invalid move stream: " + fault;
        }
        return;
    }
    // The bytes are not copied here, so they must outlive the walk.
    m_current = mcFirstMoveRecord(moves);
}

namespace {

bool Hand(mcToolpathOutputContext& ctx, mcMoveKind kind)
{
    ctx.m_move.m_kind = kind;
    bool first = false;
    // Feeds and unsplit plunges before the first rapid leave the flag set. A rapid split off a
    // plunge uses it up, and so does one the output then refuses.
    if (kind == MK_RAPID) {
        first = ctx.m_firstRapid;
        ctx.m_firstRapid = false;
    }
    return ctx.m_output->OutputMove(ctx.m_move, first);
}

} // namespace

bool mcWalkMoveStream(mcToolpathOutputContext& ctx)
{
    if (ctx.m_error || !ctx.m_output)
        return false;
    const bool keepArcs = ctx.m_arcsSupported;
    const bool keepBlocks = ctx.m_stopOnBlocks;
    bool result = true;
    bool refused = false;
    while (ctx.m_current) {
        const mcMoveRecord* record = ctx.m_current;
        const uint32_t type = record->m_type;
        const mcMovePoint start = record->GetStart();
        const mcMovePoint end = record->GetEnd();
        ++ctx.m_recordCount;
        mcOutputMove& move = ctx.m_move;
        move.m_x = double(end.x);
        move.m_y = double(end.y);
        move.m_z = double(end.z);
        move.m_a = ctx.m_rotaryToolpath ? double(end.a) : 0.0;

        bool output = false;
        bool update = false;
        switch (type) {
        // Markers set neither output nor update, so a walk in SM_EACH_RECORD runs through them to
        // the next record that counts.
        case MT_SEGMENT_START:
        case MT_SEGMENT_END:
        case MT_END:
        case MT_A_SEGMENT_START:
        case MT_A_SEGMENT_END:
        case MT_A_END:
            break;
        case MT_RAPID:
        case MT_A_RAPID:
            output = true;
            result = Hand(ctx, MK_RAPID);
            break;
        case MT_FEED:
        case MT_A_FEED:
            output = true;
            result = Hand(ctx, MK_FEED);
            break;
        case MT_ARC: {
            // The arc fields are written here alone; later moves that are not arcs still carry the
            // old values.
            const mcArcRecord* arc = record->AsArc();
            move.m_arcStartX = double(start.x);
            move.m_arcStartY = double(start.y);
            move.m_arcMidX = double(arc->m_midX);
            move.m_arcMidY = double(arc->m_midY);
            move.m_arcCentreX = double(arc->m_centreX);
            move.m_arcCentreY = double(arc->m_centreY);
            move.m_arcRadius = arc->m_radius;
            move.m_arcSweep = arc->m_sweep;
            output = true;
            result = Hand(ctx, arc->m_bulge < 0.0 ? MK_CW_ARC : MK_CCW_ARC);
            break;
        }
        case MT_PLUNGE:
        case MT_A_PLUNGE: {
            output = true;
            bool split = false;
            float startZ = 0.0f;
            if (ctx.m_rapidPlungeToStartZ) {
                // Both heights are narrowed to float to match the record's z; a double such as 0.1
                // would compare unequal to the same height held as a float.
                const float safeZ = float(ctx.m_header.m_posData.GetSafeZ());
                startZ = float(ctx.m_header.m_posData.GetStartZ(0.0));
                const double dx = double(start.x) - double(end.x);
                const double dy = double(start.y) - double(end.y);
                split = safeZ > startZ && dx * dx + dy * dy < 0.00001 * 0.00001 &&
                        std::fabs(double(start.a) - double(end.a)) <= 0.001 && startZ < start.z;
            }
            // With safe Z 20 and start Z 5, a plunge from 20 to -3 becomes a rapid to 5 and a
            // plunge to -3; one from 20 to 8 becomes a single rapid to 8.
            if (split) {
                // A plunge that ends above the start Z is all in the air: the rapid goes no lower than its end.
                move.m_z = double(std::max(startZ, end.z));
                result = Hand(ctx, MK_RAPID);
                if (result && startZ > end.z) {
                    move.m_z = double(end.z);
                    result = Hand(ctx, MK_PLUNGE);
                }
            } else {
                result = Hand(ctx, MK_PLUNGE);
            }
            break;
        }
        case MT_RETRACT:
        case MT_A_RETRACT:
            output = true;
            result = Hand(ctx, MK_RETRACT);
            break;
        default: // blocks, type 6, start records
            update = true;
            break;
        }
        if (output)
            ctx.m_previous = record;
        // The cursor stays on the refused record, so calling the walk again hands it out a second
        // time, from the rapid on if it is a split plunge.
        if (output && !result) {
            refused = true;
            break;
        }
        // Advancing before the stop tests lets a resumed walk begin with the next record. It
        // handles that record before testing again, so it cannot stop twice at the same rapid.
        ctx.m_current = record->Next(keepArcs, keepBlocks);
        if (output || update) {
            ctx.m_lastPosition = end;
            if (ctx.m_stopMode == SM_EACH_RECORD)
                break;
        }
        if (ctx.m_stopMode == SM_BEFORE_RAPID && ctx.m_current && ctx.m_current->m_type == MT_RAPID &&
            type != MT_RAPID && type != MT_START)
            break;
    }
    ctx.m_state = refused ? WS_REFUSED : (ctx.m_current ? WS_STOPPED : WS_FINISHED);
    return result;
}

bool mcOutputMoveStream(mcToolpathOutput* output, const uint8_t* moves, int size, const mcToolpathOutputHeader* header,
                        bool rotaryToolpath, mcToolpathOutputContext* context, mcToolpath* toolpath,
                        mcStreamCheck check)
{
    if (context)
        return mcWalkMoveStream(*context);
    // This context keeps the default SM_RUN_TO_END, so its walk ends at the last record or at a
    // refusal; false covers a refusal and a context in error alike.
    mcToolpathOutputContext own(output, header, moves, size, rotaryToolpath, toolpath, check);
    if (own.IsInError())
        return false;
    return mcWalkMoveStream(own);
}
