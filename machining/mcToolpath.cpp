/*
 * Holds a toolpath as a tool, a material setup, parameters and one packed buffer of move records,
 * and edits, measures, draws, outputs and archives it. Moves come in through SetMoves or
 * Serialize; the other operations then step through the buffer from record to record, in most
 * cases with arcs seen as their lines. Edits made in place end with InvalidateCaches, which drops
 * the cached box, statistics and time and checks the buffer again. Where moves turn about an axis,
 * boxing, drawing and length measuring replace them by short chords.
 */
#include "machining/mcToolpath.h"

#include "geometry/y3dGraphicsView.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcMoveStreamWriter.h"
#include "machining/mcRotaryWrap.h"
#include "machining/mcTool.h"
#include "machining/mcToolpathDrawSink.h"
#include "machining/mcToolpathHost.h"
#include "machining/mcToolpathOutput.h"
#include "machining/mcToolpathOutputContext.h"
#include "machining/mcToolpathOutputHeader.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "util/utSqrtTable.h"
#include "util/utUnits.h"
#include "util/utUuid.h"
#include "util/utWorkingFlag.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <cstring>
#include <new>

FW_IMPLEMENT_SERIAL(mcToolpath, y3dDrawable, 1)

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;
// A Z counts as at the safe height within this distance.
constexpr double kSafeZTolerance = 0.00001;
// Lowest Z of statistics before any record is seen, and the mark of a lowest Z never lowered.
constexpr double kStatisticsStartZ = 999999.9;
constexpr double kStatisticsUnsetZ = 99999.0;

// Both keys are saved with the parameter list, so a changed text would no longer find the notes or
// the rotary flag in files already written.
const QString kNotesKey = QStringLiteral("ToolpathNotes");
const QString kRotaryKey = QStringLiteral("IsRotaryToolpath");

// A move round the rotary axis (or across the wrapped surface) is drawn, measured and boxed in samples. The count
// a move asks for is worked out in double, so that no angle or length of a damaged file overflows it, and is never
// more than this: half a degree a sample over five turns, coarser beyond.
constexpr int kMaxMoveSamples = 3600;

// Zero or negative requests give 0, so callers add one or apply a minimum before they divide by
// the count. A turn of 90 degrees at two samples a degree asks for 180.5 and gets 180.
int MoveSampleCount(double wanted)
{
    if (!(wanted < double(kMaxMoveSamples))) // NaN too
        return kMaxMoveSamples;
    return wanted > 0.0 ? int(wanted) : 0;
}

// The move kinds the toolpath operations tell apart, rotary codes with their plain forms.
enum class Kind
{
    Marker,
    Rapid,
    Feed,
    Arc,
    Plunge,
    Retract,
    Start,
    Other
};

Kind KindOf(uint32_t type)
{
    switch (type) {
    case MT_SEGMENT_START:
    case MT_SEGMENT_END:
    case MT_A_SEGMENT_START:
    case MT_A_SEGMENT_END:
        return Kind::Marker;
    case MT_RAPID:
    case MT_A_RAPID:
        return Kind::Rapid;
    case MT_FEED:
    case MT_A_FEED:
        return Kind::Feed;
    case MT_ARC:
        return Kind::Arc;
    case MT_PLUNGE:
    case MT_A_PLUNGE:
        return Kind::Plunge;
    case MT_RETRACT:
    case MT_A_RETRACT:
        return Kind::Retract;
    case MT_START:
    case MT_A_START:
        return Kind::Start;
    // MT_END and other codes not listed above end up here, and the height rewrites leave such
    // records as they are.
    default:
        return Kind::Other;
    }
}

// The records of a stream as a walk sees them: arcs as their lines (or as arcs), blocks passed over.
template <class Rec, class F> void ForEachRecord(Rec* first, bool keepArcs, F&& f)
{
    // The step to the next record is taken after f has run, so f may change coordinates but must
    // leave the record fit to be stepped over. A null first record means no calls at all.
    for (Rec* r = first; r; r = r->Next(keepArcs, false))
        f(r);
}

gePoint3 ToPoint3(const mcMovePoint& p)
{
    return gePoint3(p.x, p.y, p.z);
}

bool AtZ(double z, double level)
{
    // Record heights are floats while the level is a double, so an exact comparison would miss
    // heights that were rounded when stored.
    return std::fabs(z - level) <= kSafeZTolerance;
}

// The arc record's z fields follow its line records (after rewrites that move lines in z).
void SyncArcZFromLines(uint8_t* stream)
{
    ForEachRecord(mcFirstMoveRecord(stream), true, [](mcMoveRecord* r) {
        mcArcRecord* arc = r->AsArc();
        // Without lines there is no first or last line to read a height from, so such an arc keeps
        // its own.
        if (!arc || arc->m_lineCount < 1)
            return;
        arc->m_startZ = arc->Line(0)->m_startZ;
        arc->m_endZ = arc->Line(arc->m_lineCount - 1)->m_endZ;
        // Centre and middle take the start height, also when the lines climb or fall along the
        // arc.
        arc->m_centreZ = arc->m_startZ;
        arc->m_midZ = arc->m_startZ;
    });
}

} // namespace

// --- construction ------------------------------------------------------------------------------------------

mcToolpath::mcToolpath()
{
    // A new toolpath has its own identity but no association; the nil id is what
    // HasAssociationUUID tests for.
    utUuidCreate(&m_uuid);
    utUuidCreateNil(&m_associationUuid);
}

// The tool and the group are taken over, so the caller must neither delete them nor give them to
// another toolpath. The setup is copied.
mcToolpath::mcToolpath(const QString& name, mcTool* tool, const mcToolpathPosData& setup, fwObject* entityGroup)
    : mcToolpath()
{
    m_name = name;
    m_tool.reset(tool);
    m_entityGroup.reset(entityGroup);
    m_posData.CopyFrom(setup);
}

mcToolpath::~mcToolpath() = default;

// --- identity and settings ----------------------------------------------------------------------------------

bool mcToolpath::HasAssociationUUID() const
{
    return !utUuidIsNil(&m_associationUuid);
}

bool mcToolpath::IsAssociatedWith(const UUID& id) const
{
    // Two nil ids would compare equal, so without the first test a nil id would match every
    // toolpath that has no association.
    return !utUuidIsNil(&id) && utUuidEqual(&id, &m_associationUuid);
}

void mcToolpath::SetName(const QString& name)
{
    if (!name.isEmpty())
        m_name = name;
}

// Keeps a clone in the tool's own units, so the caller's tool stays the caller's. On null or a
// failed clone the result is false and the present tool remains.
bool mcToolpath::SetTool(const mcTool* tool)
{
    if (!tool)
        return false;
    mcTool* copy = tool->Clone(tool->IsInMM());
    if (!copy)
        return false;
    m_tool.reset(copy);
    return true;
}

void mcToolpath::SetEntityGroup(fwObject* group)
{
    // The group passed in is owned from here on. Resetting to the pointer already held would
    // delete the object and keep its address, so that case does nothing.
    if (group != m_entityGroup.get())
        m_entityGroup.reset(group);
}

namespace {
// A copy of a source group through a memory archive (the group's own record), or null.
fwObject* CloneGroup(const fwObject* group)
{
    if (!group)
        return nullptr;
    try {
        fwMemFile file;
        {
            // The storing archive is closed and gone before the file is rewound, so that loading
            // starts on a finished record.
            fwArchive out(&file, fwArchive::store);
            out.WriteObject(group);
            out.Close();
        }
        file.SeekToBegin();
        fwArchive in(&file, fwArchive::load);
        fwObject* copy = in.ReadObject(group->GetRuntimeClass());
        in.Close();
        return copy;
    } catch (...) {
        // Any exception from storing or loading ends as null, and CopySettingsFrom then leaves the
        // receiving toolpath without a group.
        return nullptr;
    }
}
} // namespace

// Gives false when there is no source or nothing was asked for. With the toolpath itself as
// source, the group and parameter steps are skipped and the result is still true. Copying the
// identity makes both toolpaths carry the same ids, so it suits a replacement more than a second
// toolpath beside the first.
bool mcToolpath::CopySettingsFrom(const mcToolpath* other, bool copyGroup, bool copyParameters, bool mergeParameters,
                                  bool copyIdentity)
{
    if (!other || (!copyGroup && !copyParameters && !copyIdentity))
        return false;
    if (copyGroup && other != this)
        SetEntityGroup(CloneGroup(other->m_entityGroup.get()));
    if (copyParameters && other != this) {
        if (mergeParameters)
            MergeParameters(*other, true, true);
        else
            CopyParameters(*other);
    }
    if (copyIdentity) {
        m_uuid = other->m_uuid;
        m_associationUuid = other->m_associationUuid;
    }
    return true;
}

void mcToolpath::SetNotes(const QString& notes)
{
    // A null string is stored as an empty one, so the parameter holds a real string either way.
    SetString(kNotesKey, notes.isNull() ? QStringLiteral("") : notes);
}

QString mcToolpath::GetNotes() const
{
    // Notes that were never set come back as an empty string that is not null; the list is asked
    // for the text only once the parameter is known to exist.
    const utParameter* p = m_Parameters.FindParameter(kNotesKey, UTP_STRING);
    if (!p)
        return QString(QStringLiteral(""));
    return const_cast<utParameterList&>(m_Parameters).GetString(kNotesKey, QString(), false);
}

void mcToolpath::SetSimulationColour(COLORREF colour)
{
    // The colour fills the low 24 bits and the texture slot the top 8, so each setter masks in
    // only its own part. Colour 0x00FF8040 set over 0x02000000 gives 0x02FF8040.
    m_simColour = (m_simColour & 0xFF000000u) | (colour & 0x00FFFFFFu);
}

void mcToolpath::SetSimulationTextureSlot(uint8_t slot)
{
    // The slot is widened to unsigned before the shift, because 128 or more shifted by 24 places
    // does not fit a signed int.
    m_simColour = (m_simColour & 0x00FFFFFFu) | (uint32_t(slot) << 24);
}

bool mcToolpath::IsRotaryToolpath() const
{
    return const_cast<utParameterList&>(m_Parameters).GetBool(kRotaryKey, false, false);
}

const mcMoveStatistics& mcToolpath::GetMoveStatistics()
{
    if (!m_stats.m_valid) {
        m_stats.Clear();
        // ComputeMoveStatistics only ever lowers this height, so a mark still in place afterwards
        // means that no record was seen, and 0 is reported instead. The exact comparison works
        // because the mark is a whole number that is stored without rounding.
        m_stats.m_lowestZ = kStatisticsUnsetZ;
        ComputeMoveStatistics(m_stats);
        if (m_stats.m_lowestZ == kStatisticsUnsetZ)
            m_stats.m_lowestZ = 0.0;
    }
    return m_stats;
}

int mcToolpath::GetMachiningTime(bool recalculate)
{
    // -1 stands for a time not yet estimated. InvalidateCaches sets it again, so the next call
    // asks the host anew.
    if (recalculate || m_machiningTime == -1)
        m_machiningTime = mcHostEstimateToolpathTime(this);
    return m_machiningTime;
}

void mcToolpath::InvalidateCaches()
{
    InvalidateBoundingBox();
    m_stats.Clear();
    m_machiningTime = -1;
    // The stream was rewritten in place (coordinates, kinds): checked again, so that walks may go on trusting it.
    CheckMoveStream();
}

void mcToolpath::CheckMoveStream()
{
    // A stream that fails the check stays in place, and only the flag tells of it. Without a
    // stream the flag is false.
    m_streamChecked = m_stream && mcValidateMoveStream(m_stream.get(), m_streamLength);
}

// --- virtual operations --------------------------------------------------------------------------------------

bool mcToolpath::DrawsBackground() const
{
    return false;
}

bool mcToolpath::Draw(y3dGraphicsView* view)
{
    // A view that is no draw sink counts as drawn, not as an error. With a sink, the markers are
    // still attempted after the moves have failed, and either failure makes the result false.
    mcToolpathDrawSink* sink = dynamic_cast<mcToolpathDrawSink*>(view);
    if (!sink)
        return true;
    bool ok = true;
    if (m_drawMoves && !DrawMoves(sink))
        ok = false;
    if (m_drawCutPointMarkers && !DrawCutPointMarkers(sink))
        ok = false;
    return ok;
}

void mcToolpath::ComputeBoundingBox()
{
    geBox3 box;
    const bool wrap = IsRotaryWrapActive();
    // A twentieth of the circumference is 18 degrees of turn, the longest stretch left without a
    // sample between its ends.
    const double step = double(GetRotaryWrapCircumference()) * 0.05;
    ForEachRecord(mcFirstMoveRecord(m_stream.get()), false, [&](const mcMoveRecord* r) {
        const mcMovePoint s = r->GetStart();
        const mcMovePoint e = r->GetEnd();
        if (!wrap) {
            box.Merge(ToPoint3(s));
            box.Merge(ToPoint3(e));
            return;
        }
        mcMovePoint ws = s, we = e;
        WrapPointToCartesian(&ws);
        WrapPointToCartesian(&we);
        box.Merge(ToPoint3(ws));
        box.Merge(ToPoint3(we));
        const double flat = s.Distance3(e);
        // A straight flat move becomes a curve once wrapped, and its middle can reach outside the
        // box of its two ends. With a circumference of 200 the step is 10, so a move of 45 is cut
        // into 4 parts and the 3 points between them are merged as well.
        if (flat > step) {
            const int n = std::max(3, MoveSampleCount(flat / step));
            for (int i = 1; i < n; ++i) {
                const double t = double(i) / n;
                mcMovePoint p(float(s.x + (e.x - s.x) * t), float(s.y + (e.y - s.y) * t), float(s.z + (e.z - s.z) * t),
                              0.0f);
                WrapPointToCartesian(&p);
                box.Merge(ToPoint3(p));
            }
        }
    });
    m_box = box;
}

void mcToolpath::StoreLegacyParameters() {}

// Maps x and y only; heights and rotary angles stay. The lines of arcs are mapped in the first
// walk and the arc records themselves in the second.
void mcToolpath::Transform(const geMatrix3& matrix)
{
    uint8_t* stream = m_stream.get();
    if (!stream)
        return;
    ForEachRecord(mcFirstMoveRecord(stream), false, [&](mcMoveRecord* r) {
        const gePoint2 s = matrix * gePoint2(r->m_startX, r->m_startY);
        const gePoint2 e = matrix * gePoint2(r->m_endX, r->m_endY);
        r->m_startX = float(s.x);
        r->m_startY = float(s.y);
        r->m_endX = float(e.x);
        r->m_endY = float(e.y);
    });
    ForEachRecord(mcFirstMoveRecord(stream), true, [&](mcMoveRecord* r) {
        mcArcRecord* arc = r->AsArc();
        // This walk meets the plain records again, and without the test they would be transformed
        // twice.
        if (!arc)
            return;
        const gePoint2 s = matrix * gePoint2(arc->m_startX, arc->m_startY);
        const gePoint2 e = matrix * gePoint2(arc->m_endX, arc->m_endY);
        const gePoint2 c = matrix * gePoint2(arc->m_centreX, arc->m_centreY);
        const gePoint2 m = matrix * gePoint2(arc->m_midX, arc->m_midY);
        arc->m_startX = float(s.x);
        arc->m_startY = float(s.y);
        arc->m_endX = float(e.x);
        arc->m_endY = float(e.y);
        arc->m_centreX = float(c.x);
        arc->m_centreY = float(c.y);
        arc->m_midX = float(m.x);
        arc->m_midY = float(m.y);
        const double dx = double(arc->m_midX) - arc->m_centreX;
        const double dy = double(arc->m_midY) - arc->m_centreY;
        // Taken afresh from the mapped points, so that a matrix that scales carries over: with
        // centre and middle 5 apart, a doubling matrix gives 10.
        arc->m_radius = std::sqrt(dx * dx + dy * dy);
    });
    InvalidateCaches();
}

void mcToolpath::Scale(double factor)
{
    uint8_t* stream = m_stream.get();
    // A factor of zero would collapse the moves into one point and a negative one would mirror
    // them, so both leave the stream alone. The setup heights in m_posData are not scaled here.
    if (factor <= 0.0 || !stream)
        return;
    auto scale = [factor](float& v) { v = float(v * factor); };
    ForEachRecord(mcFirstMoveRecord(stream), false, [&](mcMoveRecord* r) {
        scale(r->m_startX);
        scale(r->m_startY);
        scale(r->m_startZ);
        scale(r->m_endX);
        scale(r->m_endY);
        scale(r->m_endZ);
    });
    // The arc records follow their lines, so that outputs that take arcs see the scaled arc.
    ForEachRecord(mcFirstMoveRecord(stream), true, [&](mcMoveRecord* r) {
        mcArcRecord* arc = r->AsArc();
        if (!arc)
            return;
        for (float* v : {&arc->m_startX, &arc->m_startY, &arc->m_startZ, &arc->m_endX, &arc->m_endY, &arc->m_endZ,
                         &arc->m_centreX, &arc->m_centreY, &arc->m_centreZ, &arc->m_midX, &arc->m_midY, &arc->m_midZ})
            scale(*v);
        arc->m_radius *= factor;
    });
    InvalidateCaches();
}

void mcToolpath::ClampMinZ(double z)
{
    uint8_t* stream = m_stream.get();
    if (!stream)
        return;
    const float low = float(z);
    ForEachRecord(mcFirstMoveRecord(stream), false, [&](mcMoveRecord* r) {
        // Each end is raised by itself, so the slope of a move may change: with z at -5, a feed
        // from -8 to -3 becomes one from -5 to -3.
        if (r->m_startZ < z)
            r->m_startZ = low;
        if (r->m_endZ < z)
            r->m_endZ = low;
    });
    SyncArcZFromLines(stream);
    InvalidateCaches();
}

// Works in two passes. The first moves the cutting heights by depthShift and leaves heights that
// count as safe where they are; the second runs only when the setup differs and lifts or lowers
// those safe heights to the new safe Z. Both tell a safe height by comparing it with the old safe
// Z.
void mcToolpath::ChangeSafeZ(const mcToolpathPosData& setup, double depthShift)
{
    uint8_t* stream = m_stream.get();
    // Read before the setup is replaced at the end, since the stream still holds heights written
    // for the old one.
    const double S = m_posData.GetSafeZ();
    bool changed = false;

    if (depthShift != 0.0 && stream) {
        const float shift = float(depthShift);
        Kind previous = Kind::Other;
        for (mcMoveRecord* r = mcFirstMoveRecord(stream); r;) {
            mcMoveRecord* next = r->Next(false, false);
            const Kind kind = KindOf(r->m_type);
            const bool startAtS = AtZ(r->m_startZ, S);
            const bool endAtS = AtZ(r->m_endZ, S);
            const bool nextIsFeed = next && KindOf(next->m_type) == Kind::Feed;
            switch (kind) {
            case Kind::Marker:
                if (!startAtS)
                    r->m_startZ += shift;
                if (!endAtS)
                    r->m_endZ += shift;
                break;
            case Kind::Retract:
                // The lower end of a retract or plunge belongs to the cut whatever its height, so
                // it is shifted without a test. Only the upper end may be at the safe height and
                // stay.
                r->m_startZ += shift;
                if (!endAtS)
                    r->m_endZ += shift;
                break;
            case Kind::Feed:
                // Only the outer ends of a chain of feeds can count as safe. With safe Z 10 and a
                // shift of -1, a first feed from 10 to 4 becomes 10 to 3, while a joint at 10
                // between two feeds goes to 9 on both sides, so the chain stays connected.
                if (!startAtS || previous == Kind::Feed)
                    r->m_startZ += shift;
                if (!endAtS || nextIsFeed)
                    r->m_endZ += shift;
                break;
            case Kind::Plunge:
                if (!startAtS)
                    r->m_startZ += shift;
                r->m_endZ += shift;
                break;
            // Rapids and start records keep their heights in this pass.
            default:
                break;
            }
            // Markers count as the previous record too, so a feed that follows a segment marker
            // begins a new chain.
            previous = kind;
            r = next;
        }
        changed = true;
    }

    const double tolerance = InMM() ? 0.001 : 4e-6;
    // With an equal setup only a shift is left to finish: arcs take the heights of their shifted
    // lines and the caches go. The stored setup is not touched.
    if (m_posData.IsEqual(setup, tolerance)) {
        if (changed) {
            SyncArcZFromLines(stream);
            InvalidateCaches();
        }
        return;
    }

    mcToolpathPosData newSetup(setup);
    // Narrowed once to the precision of the records, so that all rewritten heights hold the very
    // same value.
    const float N = float(newSetup.GetSafeZ());
    if (stream) {
        Kind previous = Kind::Other;
        for (mcMoveRecord* r = mcFirstMoveRecord(stream); r;) {
            mcMoveRecord* next = r->Next(false, false);
            const Kind kind = KindOf(r->m_type);
            const bool startAtS = AtZ(r->m_startZ, S);
            const bool endAtS = AtZ(r->m_endZ, S);
            switch (kind) {
            case Kind::Marker:
            case Kind::Rapid:
                if (startAtS)
                    r->m_startZ = N;
                if (endAtS)
                    r->m_endZ = N;
                break;
            case Kind::Retract:
                if (endAtS)
                    r->m_endZ = N;
                break;
            case Kind::Feed:
                // Uses the same idea of a chain as the shift above. With safe Z going from 10 to
                // 15, a feed from 10 to 4 after a rapid becomes 15 to 4, while a joint at 10
                // between two feeds stays, being part of the cut.
                if (startAtS && previous != Kind::Feed)
                    r->m_startZ = N;
                if (endAtS && next && KindOf(next->m_type) != Kind::Feed)
                    r->m_endZ = N;
                break;
            case Kind::Plunge:
                if (startAtS)
                    r->m_startZ = N;
                break;
            default:
                break;
            }
            previous = kind;
            r = next;
        }
        SyncArcZFromLines(stream);
    }
    // Moves the opening start record and the first rapid to the new home position. A stream that
    // opens otherwise makes this false, which is not tested: the new setup is stored in either
    // case.
    SetStartPoint(mcMovePoint(newSetup.m_homeX, newSetup.m_homeY, newSetup.m_homeZ, newSetup.m_homeA));
    m_posData.CopyFrom(newSetup);
    InvalidateCaches();
}

// An output or context passed in remains the caller's; one that is missing is made here and freed
// on return. Without a tool or moves nothing is begun.
bool mcToolpath::Simulate(cmMeshModel* model, y3dGraphicsView* view, mcToolpathOutput* output,
                          mcToolpathOutputContext* context, bool flag)
{
    if (!m_tool || !m_stream)
        return false;
    utWorkingFlag working(static_cast<bool*>(nullptr));

    std::unique_ptr<mcToolpathOutput> ownOutput;
    if (!output) {
        ownOutput.reset(mcHostCreateSimulationOutput(this, model, view, flag));
        output = ownOutput.get();
        if (!output)
            return false;
    }
    // Declared after the output so that it is destroyed first, while the output it was given still
    // exists.
    std::unique_ptr<mcToolpathOutputContext> ownContext;
    if (!context) {
        mcToolpathOutputHeader header;
        if (!header.Fill(m_name, GetNotes(), m_posData, m_tool.get()))
            return false;
        ownContext = std::make_unique<mcToolpathOutputContext>(output, &header, m_stream.get(), m_streamLength,
                                                               IsRotaryToolpath(), this, GetMoveStreamCheck());
        context = ownContext.get();
    }
    if (context->IsInError())
        return false;
    // A context that has begun needs no second BeginOutput, so a caller can send several toolpaths
    // through one context.
    if (!context->HasBegun() && !output->BeginOutput(&context->m_header, this, nullptr))
        return false;
    const bool result = OutputMoves(output, true, context);
    // Only an output made here is ended here, also when the moves failed. A caller ends its own,
    // once it has nothing more to send.
    if (ownOutput)
        ownOutput->EndOutput();
    return result;
}

// Adds to the lengths already in the statistics and only lowers the lowest Z, so one set can
// gather several toolpaths. Clear it first when it is to describe this one alone.
void mcToolpath::ComputeMoveStatistics(mcMoveStatistics& stats) const
{
    const bool rotary = IsRotaryToolpath();
    // Starts above the unset mark, so an empty stream does not replace the mark that
    // GetMoveStatistics looks for.
    double lowest = kStatisticsStartZ;
    ForEachRecord(mcFirstMoveRecord(m_stream.get()), false, [&](const mcMoveRecord* r) {
        const mcMovePoint s = r->GetStart();
        const mcMovePoint e = r->GetEnd();
        const double length = rotary ? RotaryMoveLength(s, e) : s.Distance3(e);
        switch (KindOf(r->m_type)) {
        case Kind::Rapid:
            stats.m_rapidLength += length;
            break;
        case Kind::Feed:
            stats.m_feedLength += length;
            break;
        case Kind::Plunge:
            stats.m_plungeLength += length;
            break;
        case Kind::Retract:
            stats.m_retractLength += length;
            break;
        default:
            break;
        }
        // All records count for the lowest height, markers and start records included, though only
        // the four kinds above add length.
        lowest = std::min({lowest, double(s.z), double(e.z)});
    });
    stats.m_valid = 1;
    if (lowest < stats.m_lowestZ)
        stats.m_lowestZ = lowest;
}

bool mcToolpath::IsEmpty() const
{
    return !m_stream;
}

uint8_t* mcToolpath::GetMoves() const
{
    return m_stream.get();
}

mcMovePoint mcToolpath::GetLastPoint() const
{
    mcMovePoint last = mcMovePoint::Unset();
    // The records can only be followed forwards, so the whole stream is walked and each end
    // replaces the one before. A stream without records gives the unset point.
    ForEachRecord(mcFirstMoveRecord(m_stream.get()), false, [&](const mcMoveRecord* r) { last = r->GetEnd(); });
    return last;
}

mcMovePoint mcToolpath::GetFirstPoint() const
{
    for (const mcMoveRecord* r = mcFirstMoveRecord(m_stream.get()); r; r = r->Next(false, false)) {
        const Kind kind = KindOf(r->m_type);
        // Passes over the opening start and rapid records to where the first feed or plunge
        // begins. The angle is given as 0, whatever the record holds.
        if (kind == Kind::Feed || kind == Kind::Plunge)
            return mcMovePoint(r->m_startX, r->m_startY, r->m_startZ, 0.0f);
    }
    return mcMovePoint::Unset();
}

// Takes over a buffer made with new[] and deletes the one held before, so the two must not be the
// same. A length of zero or less drops the moves and still deletes the buffer passed in. The
// cached box, statistics and time are not dropped here; ConvertOldMoveStream calls
// InvalidateCaches afterwards for that.
void mcToolpath::SetMoves(uint8_t* buffer, int32_t length)
{
    m_stream.reset(length > 0 ? buffer : nullptr);
    if (length <= 0 && buffer)
        delete[] buffer;
    // A null buffer with a positive length also ends as length 0, so length and pointer agree.
    m_streamLength = m_stream ? length : 0;
    // Checked once here, so that no walk of the stream checks it again.
    CheckMoveStream();
}

bool mcToolpath::OutputMoves(mcToolpathOutput* output, bool /*firstToolpath*/, mcToolpathOutputContext* context)
{
    if (!output)
        return false;
    // The context was built with the stream, header and rotary flag, as in Simulate, so empty
    // values are passed for them here.
    if (context)
        return mcOutputMoveStream(output, nullptr, 0, nullptr, false, context, this);
    mcToolpathOutputHeader header;
    if (!header.Fill(m_name, GetNotes(), m_posData, m_tool.get()))
        return false;
    return mcOutputMoveStream(output, m_stream.get(), m_streamLength, &header, IsRotaryToolpath(), nullptr, this,
                              GetMoveStreamCheck());
}

geBox2 mcToolpath::GetXYExtents() const
{
    geBox2 box;
    ForEachRecord(mcFirstMoveRecord(m_stream.get()), false, [&](const mcMoveRecord* r) {
        const Kind kind = KindOf(r->m_type);
        // Rapids and retracts do not widen the extents. The coordinates are taken flat, without
        // the wrapping that ComputeBoundingBox applies.
        if (kind != Kind::Feed && kind != Kind::Plunge)
            return;
        box.Merge(r->m_startX, r->m_startY);
        box.Merge(r->m_endX, r->m_endY);
    });
    return box;
}

// --- stream writers and rewrites ------------------------------------------------------------------------------

int mcToolpath::WriteMoveTo(mcMovePoint& current, const mcMovePoint& target, uint8_t* buffer, int offset) const
{
    // The link settings are built from the setup at each call, so a changed setup takes effect
    // with the next move written.
    return mcWriteMoveTo(current, target, buffer, offset, mcLinkMoveSettings::FromSetup(m_posData));
}

int mcToolpath::WriteRetract(mcMovePoint& current, uint8_t* buffer, int offset) const
{
    return mcWriteRetract(current, buffer, offset, mcLinkMoveSettings::FromSetup(m_posData));
}

// The home position in the setup changes in every case, even when the result is false. The stream
// follows only if it opens with MT_START and then MT_RAPID, and a toolpath without moves counts as
// success.
bool mcToolpath::SetStartPoint(const mcMovePoint& point)
{
    m_posData.m_homeX = point.x;
    m_posData.m_homeY = point.y;
    m_posData.m_homeZ = point.z;
    m_posData.m_homeA = point.a;
    uint8_t* stream = m_stream.get();
    if (!stream)
        return true;
    mcMoveRecord* start = mcFirstMoveRecord(stream);
    if (start->m_type != MT_START)
        return false;
    mcMoveRecord* rapid = start->Next(false, false);
    if (!rapid || rapid->m_type != MT_RAPID)
        return false;
    WritePointRecord(MT_START, point, stream, 0);
    // Kept and written back after the start is set, so that the rapid still arrives where it did
    // and the moves after it stay joined.
    const mcMovePoint oldEnd = rapid->GetEnd();
    rapid->SetStart(point);
    rapid->SetEnd(oldEnd);
    InvalidateCaches();
    return true;
}

// True means that the stream was rebuilt. The new one keeps the first segment start and the last
// segment end, drops those between, holds arcs as plain lines and closes with an end record at the
// home position. False covers no stream, one that had to be dropped, and one kept without a
// rebuild.
bool mcToolpath::ConvertOldMoveStream()
{
    uint8_t* stream = m_stream.get();
    if (!stream)
        return false;
    // Older streams may lack the end record: the records must then fill the buffer. A stream that is not made of
    // whole, known records cannot be walked at all and is dropped.
    mcMoveStreamInfo info;
    if (!mcValidateMoveStream(stream, m_streamLength, nullptr, &info, false, false)) {
        SetMoves(nullptr, 0);
        InvalidateCaches();
        return false;
    }
    const int64_t end = info.endOffset;

    // The records in order, arcs seen as their lines, up to (not including) an end record.
    std::vector<int64_t> offsets;
    for (int64_t off = 0; off < end;) {
        mcMoveRecord* r = mcMoveRecordAt(stream, off);
        if (r->IsEnd())
            break;
        if (r->IsArc()) {
            // Only the arc's own fixed part is stepped over, so its line records come up next and
            // are listed like other moves.
            off += mcArcRecordSize;
            continue;
        }
        offsets.push_back(off);
        off += r->m_length;
    }

    // Rapids that directly follow a segment-end marker become feeds.
    for (size_t i = 1; i < offsets.size(); ++i) {
        mcMoveRecord* r = mcMoveRecordAt(stream, offsets[i]);
        const mcMoveRecord* prev = mcMoveRecordAt(stream, offsets[i - 1]);
        // Just the first rapid after the marker changes: segment end, rapid, rapid becomes segment
        // end, feed, rapid.
        if (r->m_type == MT_RAPID && prev->m_type == MT_SEGMENT_END)
            r->m_type = MT_FEED;
    }
    // The changed kinds stay in the stream even when no rebuild follows, so the caches must go
    // now.
    InvalidateCaches();

    int firstStart = -1, lastEnd = -1;
    for (size_t i = 0; i < offsets.size(); ++i) {
        const uint32_t type = mcMoveRecordAt(stream, offsets[i])->m_type;
        if (type == MT_SEGMENT_START && firstStart < 0)
            firstStart = int(i);
        if (type == MT_SEGMENT_END)
            lastEnd = int(i);
    }
    // A stream without an end record cannot be kept unconverted, nor one that begins with its end record: the
    // walkers take the first record as it is and step on from it.
    const bool keepable = info.hasEnd && !mcFirstMoveRecord(stream)->IsEnd();
    auto fail = [&]() {
        if (!keepable)
            SetMoves(nullptr, 0);
        return false;
    };
    if (firstStart < 0 || lastEnd < 0 || mcMoveRecordAt(stream, offsets[size_t(lastEnd)])->m_length == 0)
        return fail();

    int64_t size = 0;
    for (size_t i = 0; i < offsets.size(); ++i) {
        const mcMoveRecord* r = mcMoveRecordAt(stream, offsets[i]);
        // With segment starts at records 2 and 9 and segment ends at 8 and 15, records 9 and 8 are
        // left out. The copy loop below must apply the very same test, or it would write past the
        // buffer or leave a gap before the end record.
        if ((r->m_type == MT_SEGMENT_START && int(i) != firstStart) ||
            (r->m_type == MT_SEGMENT_END && int(i) != lastEnd))
            continue;
        size += r->m_length;
    }
    size += mcMoveRecordSize;
    // SetMoves takes a 32-bit length and the end record is written at an int offset, so a larger
    // stream cannot be kept in rebuilt form.
    if (size > INT32_MAX)
        return fail();
    uint8_t* rebuilt = new (std::nothrow) uint8_t[size_t(size)];
    if (!rebuilt)
        return fail();
    // Bytes of the end record that are not set when it is written are then zeros in a saved file,
    // not leftover memory.
    std::memset(rebuilt, 0, size_t(size));
    int64_t out = 0;
    for (size_t i = 0; i < offsets.size(); ++i) {
        const mcMoveRecord* r = mcMoveRecordAt(stream, offsets[i]);
        if ((r->m_type == MT_SEGMENT_START && int(i) != firstStart) ||
            (r->m_type == MT_SEGMENT_END && int(i) != lastEnd))
            continue;
        std::memcpy(rebuilt + out, r, size_t(r->m_length));
        out += r->m_length;
    }
    WritePointRecord(MT_END, mcMovePoint(m_posData.m_homeX, m_posData.m_homeY, m_posData.m_homeZ, m_posData.m_homeA),
                     rebuilt, int(out));
    // Deletes the old buffer, so the stream pointer and the record offsets must not be used after
    // this.
    SetMoves(rebuilt, int32_t(size));
    InvalidateCaches();
    return true;
}

// --- drawing ------------------------------------------------------------------------------------------------

void mcToolpath::AppendRotaryPoints(const mcMovePoint& start, const mcMovePoint& end, std::vector<gePoint3>& points,
                                    bool includeFirst)
{
    // Works on wrapped copies, whose z serves as the distance from the axis and whose a is the
    // angle in degrees.
    mcMovePoint s = start, e = end;
    WrapPoint(&s);
    WrapPoint(&e);
    const bool wrapX = GetRotaryWrapMode() == RW_WRAP_X;
    // Half a degree or less for each step within the sample limit: a turn of 10 degrees gives 20 +
    // 1 = 21 steps. No turn at all gives one step, a straight line.
    const int steps = MoveSampleCount(std::fabs(double(e.a) - s.a) * 2.0 + 0.5) + 1;
    // A run that goes on already ends in this move's start, so leaving out sample 0 avoids a
    // doubled point.
    for (int i = includeFirst ? 0 : 1; i <= steps; ++i) {
        const double t = double(i) / steps;
        const double a = s.a + (double(e.a) - s.a) * t;
        const double r = s.z + (double(e.z) - s.z) * t;
        // The axis is y when x is wrapped and x otherwise. At angle 0 a positive radius points
        // along +z in the first case and along -y in the second.
        if (wrapX) {
            const double y = s.y + (double(e.y) - s.y) * t;
            points.emplace_back(-std::cos((a + 90.0) * kDegToRad) * r, y, std::sin((a + 90.0) * kDegToRad) * r);
        } else {
            const double x = s.x + (double(e.x) - s.x) * t;
            points.emplace_back(x, -std::cos(a * kDegToRad) * r, std::sin(a * kDegToRad) * r);
        }
    }
}

bool mcToolpath::DrawMoves(mcToolpathDrawSink* sink)
{
    if (!sink || !m_stream)
        return true;
    const bool depthOffset = sink->UseLineDepthOffset();
    sink->SetLineDepthTest(depthOffset);

    const bool wrap = IsRotaryWrapActive();
    const bool showRapid = sink->ShowRapidMoves();
    const bool showPlunge = sink->ShowPlungeMoves();
    const bool showRetract = sink->ShowRetractMoves();
    const double startZ = m_posData.GetStartZ(0.0);
    const double safeZ = m_posData.GetSafeZ();

    // This buffer is shared with DrawCutPointMarkers and keeps its memory between draws. Each of
    // the two clears it before and after use, and they must not run at the same time.
    std::vector<gePoint3>& run = m_points;
    run.clear();
    auto flushRun = [&]() {
        // A single point makes no line and is dropped without drawing.
        if (run.size() >= 2) {
            sink->SetPenColour(kFeedColour);
            sink->DrawPolyline(run.data(), int(run.size()));
        }
        run.clear();
    };
    std::vector<gePoint3> line;
    auto drawLine = [&](COLORREF colour, const mcMovePoint& s, const mcMovePoint& e, bool rotary) {
        line.clear();
        if (rotary) {
            AppendRotaryPoints(s, e, line, true);
        } else {
            line.push_back(ToPoint3(s));
            line.push_back(ToPoint3(e));
        }
        sink->SetPenColour(colour);
        sink->DrawPolyline(line.data(), int(line.size()));
    };

    Kind last = Kind::Other;
    for (const mcMoveRecord* r = mcFirstMoveRecord(m_stream.get()); r; r = r->Next(false, false)) {
        const Kind kind = KindOf(r->m_type);
        const mcMovePoint s = r->GetStart();
        const mcMovePoint e = r->GetEnd();
        const bool rotary = r->IsRotary() || wrap;
        switch (kind) {
        case Kind::Feed:
            if (rotary) {
                const bool fresh = run.empty();
                AppendRotaryPoints(s, e, run, fresh);
                if (int(run.size()) > kMaxRotaryRunPoints) {
                    // Long runs are drawn in pieces. The last point is copied before the flush
                    // empties the run and then opens the next piece, so no gap shows between them.
                    const gePoint3 tail = run.back();
                    flushRun();
                    run.push_back(tail);
                }
            } else {
                if (run.empty())
                    run.push_back(ToPoint3(s));
                run.push_back(ToPoint3(e));
            }
            break;
        case Kind::Marker:
            flushRun();
            break;
        case Kind::Rapid:
            flushRun();
            if (showRapid)
                drawLine(kRapidColour, s, e, rotary);
            break;
        case Kind::Plunge: {
            flushRun();
            const bool vertical =
                std::fabs(double(s.x) - e.x) <= kSafeZTolerance && std::fabs(double(s.y) - e.y) <= kSafeZTolerance;
            // A vertical plunge from above the start height is drawn in two colours. With start Z
            // 1 and safe Z 5, a plunge from 5 to -3 shows 5 to 1 as a rapid and 1 to -3 as a
            // plunge, each under its own display switch. Slanted plunges are drawn whole as
            // plunges.
            if (s.z > startZ && safeZ > startZ && vertical) {
                const mcMovePoint mid(s.x, s.y, float(startZ), s.a);
                if (showRapid)
                    drawLine(kRapidColour, s, mid, rotary);
                if (showPlunge)
                    drawLine(kPlungeColour, mid, e, rotary);
            } else if (showPlunge) {
                drawLine(kPlungeColour, s, e, rotary);
            }
            break;
        }
        case Kind::Retract:
            flushRun();
            if (showRetract)
                drawLine(kRetractColour, s, e, rotary);
            break;
        default:
            break;
        }
        last = kind;
    }
    // A stream that finishes in a feed has no later record to flush the run.
    if (last == Kind::Feed)
        flushRun();
    run.clear();

    if (depthOffset)
        sink->SetLineDepthTest(false);
    return true;
}

// Collects feed points like DrawMoves, but at their flat coordinates and without regard to rotary
// moves. A run is drawn when a plunge or retract closes it.
bool mcToolpath::DrawCutPointMarkers(mcToolpathDrawSink* sink)
{
    if (!sink || !m_stream)
        return true;
    std::vector<gePoint3>& run = m_points;
    run.clear();
    for (const mcMoveRecord* r = mcFirstMoveRecord(m_stream.get()); r; r = r->Next(false, false)) {
        switch (KindOf(r->m_type)) {
        case Kind::Feed:
            if (run.empty())
                run.push_back(gePoint3(r->m_startX, r->m_startY, r->m_startZ));
            run.push_back(gePoint3(r->m_endX, r->m_endY, r->m_endZ));
            break;
        case Kind::Plunge:
        case Kind::Retract:
            if (run.size() >= 2) {
                sink->SetPenColour(kFeedColour);
                sink->DrawPointMarkers(run.data(), 2, int(run.size()));
            }
            run.clear();
            break;
        case Kind::Marker:
        case Kind::Rapid:
            // A run broken off by a marker or a rapid is discarded without being drawn.
            run.clear();
            break;
        default:
            break;
        }
    }
    run.clear();
    return true;
}

// --- archive ---------------------------------------------------------------------------------------------------

void mcToolpath::Serialize(fwArchive& ar)
{
    // The loading half below reads in exactly this order. A new field goes at the end, with a
    // higher kVersion and a version test on loading, since older files do not hold it.
    if (ar.IsStoring()) {
        ar << kVersion;
        ar << m_uuid;
        ar << m_name;
        ar.WriteObject(m_tool.get());
        m_posData.Serialize(ar);
        // The flag tells the loader whether a group record follows, so nothing more is written for
        // a missing group.
        ar << uint8_t(m_entityGroup ? 1 : 0);
        if (m_entityGroup)
            ar.WriteObject(m_entityGroup.get());
        ar << m_streamLength;
        if (m_streamLength > 0)
            ar.Write(m_stream.get(), size_t(m_streamLength));
        ar << m_sourcesClosed;
        m_Parameters.Serialize(ar);
        ar << m_associationUuid;
        ar << m_visible;
        ar << m_simColourMode;
        ar << m_simColour;
        return;
    }

    const int32_t version = ar.ReadInt32();
    // A file newer than this code may hold fields it cannot place, so it is refused before
    // anything is changed.
    if (version < 0 || version > kVersion)
        throw fwTextException("mcToolpath::Serialize - wrong version");
    ar >> m_uuid;
    ar >> m_name;
    // A tool met before in this archive (another toolpath's) is read as a copy of its own.
    mcTool* tool = nullptr;
    ar >> tool;
    m_tool.reset(tool);
    m_posData.Serialize(ar);
    uint8_t hasGroup = 0;
    ar >> hasGroup;
    m_entityGroup.reset();
    if (hasGroup) {
        fwObject* group = ar.ReadObject(fwObject::ThisClass());
        const bool isNew = ar.LastObjectWasNew();
        if (group) {
            bool named = false;
            // Goes up the chain of base classes, so a class derived from the expected one is
            // accepted too.
            for (const fwRuntimeClass* c = group->GetRuntimeClass(); c && !named; c = c->m_base)
                named = std::strcmp(c->m_name, kEntityGroupClassName) == 0;
            // An object met earlier in the archive already belongs to something else, and taking
            // it would give it two owners. For the same reason only a new one is deleted before
            // the throw.
            if (!named || !isNew) {
                if (isNew)
                    delete group;
                throw fwArchiveException(fwArchiveException::badClass,
                                         "mcToolpath::Serialize - the source group is not an identifier set");
            }
            m_entityGroup.reset(group);
        }
    }
    int32_t length = 0;
    ar >> length;
    // Dropped before the new moves are read, so an exception below leaves a toolpath without
    // moves, not old moves under new settings. A length of zero or less ends the same way, without
    // an error.
    m_stream.reset();
    m_streamLength = 0;
    m_streamChecked = false;
    if (length > 0) {
        // A damaged length is held against what the archive still has before that much memory is
        // asked for.
        ar.CheckAvailable(uint64_t(length));
        // The buffer frees itself if reading or checking throws, and becomes the stream only after
        // both have passed.
        std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size_t(length)]);
        if (!buffer)
            throw fwTextException("mcToolpath::Serialize - out of memory");
        ar.Read(buffer.get(), size_t(length));
        // Every walk trusts the length words and line counts: a stream from a file is checked once, here.
        mcCheckMoveStream(buffer.get(), length, "mcToolpath::Serialize");
        m_stream = std::move(buffer);
        m_streamLength = length;
        m_streamChecked = true;
    }
    // Each later version added fields at the end. A version 3 file stops after the association id,
    // so visibility and simulation colours keep the values the object had.
    if (version >= 2)
        ar >> m_sourcesClosed;
    if (version >= 3) {
        m_Parameters.Serialize(ar);
        ar >> m_associationUuid;
    }
    if (version >= 4) {
        bool visible = true;
        ar >> visible;
        SetVisible(visible);
    }
    if (version >= 5) {
        ar >> m_simColourMode;
        ar >> m_simColour;
    }
    // The caches are reset one by one, because InvalidateCaches would validate the stream a second
    // time.
    m_machiningTime = -1;
    m_stats.Clear();
    InvalidateBoundingBox();
}

void mcToolpath::Dump(QJsonObject& out) const
{
    out[QStringLiteral("class")] = QString::fromLatin1(GetRuntimeClass()->m_name);
    out[QStringLiteral("uuid")] = utUuidToString(&m_uuid);
    out[QStringLiteral("associationUuid")] = utUuidToString(&m_associationUuid);
    out[QStringLiteral("name")] = m_name;
    if (m_tool) {
        QJsonObject tool;
        m_tool->Dump(tool);
        out[QStringLiteral("tool")] = tool;
    } else {
        // Missing tools and groups are written as null, so the keys are present in every dump.
        out[QStringLiteral("tool")] = QJsonValue();
    }
    QJsonObject setup;
    m_posData.Dump(setup);
    out[QStringLiteral("materialSetup")] = setup;
    if (m_entityGroup) {
        QJsonObject group;
        m_entityGroup->Dump(group);
        group[QStringLiteral("class")] = QString::fromLatin1(m_entityGroup->GetRuntimeClass()->m_name);
        out[QStringLiteral("entityGroup")] = group;
    } else {
        out[QStringLiteral("entityGroup")] = QJsonValue();
    }
    out[QStringLiteral("streamLength")] = m_streamLength;
    QJsonArray records;
    int count = 0;
    // Arcs are kept whole here, each as one record with its line count, so the list can be shorter
    // than what the measuring walks see.
    ForEachRecord(mcFirstMoveRecord(m_stream.get()), true, [&](const mcMoveRecord* r) {
        ++count;
        QJsonObject rec;
        rec[QStringLiteral("type")] = QString::fromStdString(mcMoveTypeName(r->m_type));
        const mcMovePoint s = r->GetStart(), e = r->GetEnd();
        rec[QStringLiteral("start")] = QJsonArray{s.x, s.y, s.z, s.a};
        rec[QStringLiteral("end")] = QJsonArray{e.x, e.y, e.z, e.a};
        if (const mcArcRecord* arc = r->AsArc()) {
            rec[QStringLiteral("radius")] = arc->m_radius;
            rec[QStringLiteral("bulge")] = arc->m_bulge;
            rec[QStringLiteral("centre")] = QJsonArray{arc->m_centreX, arc->m_centreY, arc->m_centreZ};
            rec[QStringLiteral("mid")] = QJsonArray{arc->m_midX, arc->m_midY, arc->m_midZ};
            rec[QStringLiteral("sweep")] = arc->m_sweep;
            rec[QStringLiteral("lines")] = arc->m_lineCount;
        }
        records.append(rec);
    });
    out[QStringLiteral("records")] = records;
    out[QStringLiteral("sourcesClosed")] = m_sourcesClosed;
    QJsonObject params;
    m_Parameters.Dump(params);
    out[QStringLiteral("parameters")] = params;
    out[QStringLiteral("visible")] = m_visible;
    out[QStringLiteral("simulationColourMode")] = m_simColourMode;
    // Passed as a double because a texture slot of 128 or more makes the value too large for a
    // signed int.
    out[QStringLiteral("simulationColour")] = double(m_simColour);
    out[QStringLiteral("textureSlot")] = int(GetSimulationTextureSlot());
    out[QStringLiteral("drawMoves")] = m_drawMoves;
    out[QStringLiteral("drawCutPointMarkers")] = m_drawCutPointMarkers;
    // Written as cached: -1 while no estimate has been made, since a dump does not ask for one.
    out[QStringLiteral("machiningTime")] = m_machiningTime;
}

// --- free functions ------------------------------------------------------------------------------------------

double RotaryMoveLength(const mcMovePoint& start, const mcMovePoint& end)
{
    // Without any turn the straight distance is exact and no sampling is needed.
    if (start.a == 0.0f && end.a == 0.0f)
        return start.Distance3(end);
    // Same sample count as in AppendRotaryPoints, so measured and drawn chords are equally fine.
    const int steps = MoveSampleCount(std::fabs(double(end.a) - start.a) * 2.0 + 0.5) + 1;
    const double r0 = utTableSqrt(start.y * start.y + start.z * start.z);
    const double r1 = utTableSqrt(end.y * end.y + end.z * end.z);
    // Position along the axis, angle and distance from the axis each change evenly over the move.
    // A quarter turn at radius 10 gives about 15.7, where the straight distance between its equal
    // y and z would be 0.
    auto at = [&](int i) {
        const double t = double(i) / steps;
        const double x = start.x + (double(end.x) - start.x) * t;
        const double a = (start.a + (double(end.a) - start.a) * t) * kDegToRad;
        const double r = r0 + (r1 - r0) * t;
        return gePoint3(x, -std::sin(a) * r, std::cos(a) * r);
    };
    double length = 0.0;
    gePoint3 previous = at(0);
    for (int i = 1; i <= steps; ++i) {
        const gePoint3 p = at(i);
        const double dx = p.x - previous.x, dy = p.y - previous.y, dz = p.z - previous.z;
        length += std::sqrt(dx * dx + dy * dy + dz * dz);
        previous = p;
    }
    return length;
}

double GetDefaultCloseTolerance()
{
    // The inch value is the same 0.001 mm divided by 25.4.
    return InMM() ? 0.001 : 0.000039370078740000005;
}

float DepthToAbsoluteZ(double depth)
{
    // Goes by the shared material block, not by the setup stored in a toolpath, so the same depth
    // can give another Z once the block changes.
    return float(mcGetMaterialBlock().CalcAbsoluteZFromDepth(depth));
}
