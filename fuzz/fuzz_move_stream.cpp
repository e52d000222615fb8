// Fuzz target of the packed move stream: arbitrary bytes are checked as a stream from outside; one that passes is
// stepped record by record, walked into a recording output (the features, the stop mode, the rotary flag and the
// material setup chosen by the leading bytes) and handed to a toolpath, whose walkers (statistics, boxes,
// drawing, output) and rewrites (transform, scale, safe Z change, lowest Z clamp, start point) run over it.
// The older streams' conversion takes what passes the relaxed check. Anything but a clean refusal is a fault:
// a walk that visits more records than the check counted, a move that is not a finite number, a rewrite that
// breaks the stream's structure.

#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcMoveRecord.h"
#include "machining/mcRotaryWrap.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathDrawSink.h"
#include "machining/mcToolpathOutput.h"
#include "machining/mcToolpathOutputContext.h"
#include "machining/mcToolpathOutputHeader.h"
#include "machining/mcToolpathPosData.h"
#include "util/utMessageSink.h"

#include <QJsonObject>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The feature sets an output may answer: nothing, arcs, rapid plunges to the start Z, everything the walk asks.
constexpr int kFeatureSets[4][4] = {
    {-1, -1, -1, -1},
    {OF_ARCS, -1, -1, -1},
    {OF_RAPID_PLUNGE_TO_STARTZ, OF_TAPE_SPLITTING, -1, -1},
    {OF_ARCS, OF_ROTARY_SUPPORT, OF_RAPID_PLUNGE_TO_STARTZ, OF_TAPE_SPLITTING},
};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Records every move; refuses the move numbered refuseAt (0: never).
class RecordingOutput : public mcToolpathOutput
{
public:
    RecordingOutput(int featureSet, int refuseAt) : m_featureSet(featureSet), m_refuseAt(refuseAt) {}

    bool SupportsFeature(int code) const override
    {
        for (int f : kFeatureSets[m_featureSet])
            if (f == code)
                return true;
        return false;
    }
    bool BeginOutput(const mcToolpathOutputHeader*, mcToolpath*, utParameterList*) override { return true; }
    bool OutputIndexFile(const mcToolpathOutputHeader*) override { return true; }
    bool OutputMove(const mcOutputMove& move, bool firstRapid) override
    {
        ++m_moves;
        // The walk hands out what the check let through: finite positions, and arcs only to an output of arcs.
        for (double v : {move.m_x, move.m_y, move.m_z, move.m_a})
            Check(std::isfinite(v));
        if (move.m_kind == MK_CW_ARC || move.m_kind == MK_CCW_ARC) {
            Check(SupportsFeature(OF_ARCS));
            for (double v : {move.m_arcStartX, move.m_arcStartY, move.m_arcMidX, move.m_arcMidY, move.m_arcCentreX,
                             move.m_arcCentreY, move.m_arcRadius, move.m_arcSweep})
                Check(std::isfinite(v));
        }
        Check(!firstRapid || move.m_kind == MK_RAPID);
        return m_refuseAt == 0 || m_moves != m_refuseAt;
    }
    bool EndOutput() override { return true; }

    int m_moves = 0;

private:
    int m_featureSet;
    int m_refuseAt;
};

// Counts what the drawing produces and checks every point is a number.
class CountingSink : public mcToolpathDrawSink
{
public:
    void SetPenColour(COLORREF) override {}
    void DrawPolyline(const gePoint3* points, int count) override
    {
        Check(count >= 0);
        for (int i = 0; i < count; ++i)
            m_sum += points[i].x + points[i].y + points[i].z;
        m_points += count;
    }
    void DrawPointMarkers(const gePoint3* points, int, int count) override { DrawPolyline(points, count); }
    bool ShowRapidMoves() const override { return true; }
    bool ShowPlungeMoves() const override { return true; }
    bool ShowRetractMoves() const override { return true; }
    bool UseLineDepthOffset() const override { return false; }
    void SetLineDepthTest(bool) override {}

    long long m_points = 0;
    double m_sum = 0.0;
};

// A copy of the bytes in a buffer of new[] (aligned as the program's streams are).
std::unique_ptr<uint8_t[]> Copy(const uint8_t* data, size_t size)
{
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(buffer.get(), data, size);
    return buffer;
}

// Steps the stream with Next as a walk does; the records reached never outnumber those the check counted.
void Step(const uint8_t* stream, const mcMoveStreamInfo& info, bool keepArcs, bool keepBlocks)
{
    int visited = 0;
    for (const mcMoveRecord* r = mcFirstMoveRecord(stream); r; r = r->Next(keepArcs, keepBlocks)) {
        const std::ptrdiff_t offset = reinterpret_cast<const uint8_t*>(r) - stream;
        Check(offset >= 0 && offset + mcMoveRecordSize <= info.endOffset);
        Check(!r->IsEnd());
        Check(keepArcs || !r->IsArc());
        Check(keepBlocks || !r->IsBlock());
        Check(++visited <= info.recordCount);
    }
}

// Walks the stream into a recording output with a stop mode, resuming the same context until it ends.
void Walk(const uint8_t* stream, int size, const mcMoveStreamInfo& info, uint8_t options, uint8_t setupByte)
{
    const int featureSet = options & 3;
    const int stopMode = (options >> 2) % 3;
    const bool rotary = (options & 0x10) != 0;
    const int refuseAt = (options & 0x20) ? 1 + setupByte % 8 : 0;
    RecordingOutput output(featureSet, refuseAt);
    mcToolpathOutputHeader header;
    header.m_posData.SetSafeZGap(double(setupByte & 0x0F) - 4.0);
    header.m_posData.SetStartZGap(double(setupByte >> 4) - 8.0);
    mcToolpathOutputContext context(&output, &header, stream, size, rotary);
    context.m_stopMode = stopMode;
    const bool rotaryRefused = rotary && !output.SupportsFeature(OF_ROTARY_SUPPORT);
    Check(context.IsInError() == rotaryRefused);
    if (context.IsInError()) {
        Check(!mcWalkMoveStream(context));
        Check(output.m_moves == 0);
        return;
    }
    // Every call makes progress: at most one call per record and one to finish.
    for (int calls = 0;; ++calls) {
        Check(calls <= info.recordCount + 1);
        mcOutputMoveStream(&output, nullptr, 0, nullptr, false, &context);
        if (context.m_state != WS_STOPPED)
            break;
    }
    Check(context.m_state == WS_FINISHED || context.m_state == WS_REFUSED);
    Check(context.m_recordCount <= info.recordCount);
    // Each record gives at most two moves (a plunge split into a rapid and a plunge).
    Check(output.m_moves <= 2 * info.recordCount);
    if (refuseAt == 0)
        Check(context.m_state == WS_FINISHED);
}

// The toolpath operations over a stream it holds. The stream's structure must survive every rewrite.
void Toolpath(const uint8_t* data, size_t size, uint8_t options, uint8_t setupByte)
{
    mcToolpathPosData setup;
    setup.SetSafeZGap(double(setupByte & 0x0F));
    setup.SetStartZGap(double(setupByte >> 4) * 0.5);
    mcToolpath toolpath(QStringLiteral("Fuzz"), nullptr, setup, nullptr);
    if (options & 0x10)
        toolpath.SetBool(QStringLiteral("IsRotaryToolpath"), true);
    toolpath.SetMoves(Copy(data, size).release(), int32_t(size));

    // Rotary wrapping is process-wide: on for this input only.
    struct WrapScope
    {
        explicit WrapScope(int mode)
        {
            if (mode)
                SetRotaryWrap(mode, nullptr, 10.0 + mode);
        }
        ~WrapScope() { ResetRotaryWrap(); }
    } wrapScope((options >> 6) % 3);

    auto checkStructure = [&]() {
        mcMoveStreamInfo info;
        std::string error;
        if (!mcValidateMoveStream(toolpath.GetMoves(), toolpath.GetMovesLength(), &error, &info)) {
            // Only the coordinates may go out of range (a transform of a point near the largest float).
            Check(error.find("not a finite number") != std::string::npos);
            return false;
        }
        return true;
    };

    (void)toolpath.GetMoveStatistics();
    toolpath.ComputeBoundingBox();
    (void)toolpath.GetXYExtents();
    (void)toolpath.GetFirstPoint();
    (void)toolpath.GetLastPoint();
    CountingSink sink;
    toolpath.SetDrawCutPointMarkers(true);
    toolpath.DrawMoves(&sink);
    toolpath.DrawCutPointMarkers(&sink);
    RecordingOutput output(3, 0);
    toolpath.OutputMoves(&output, true, nullptr);

    const double angle = double(setupByte) * 0.0245;
    const geMatrix3 matrix(geVector3(std::cos(angle), -std::sin(angle), 12.5),
                           geVector3(std::sin(angle), std::cos(angle), -7.25), geVector3(0, 0, 1));
    toolpath.Transform(matrix);
    if (!checkStructure())
        return;
    toolpath.Scale(0.5 + (setupByte & 7));
    if (!checkStructure())
        return;
    mcToolpathPosData moved(setup);
    moved.SetSafeZGap(double(setupByte % 13) + 1.0);
    moved.m_homeZ = float(setupByte);
    toolpath.ChangeSafeZ(moved, double(int(setupByte % 5) - 2));
    if (!checkStructure())
        return;
    toolpath.ClampMinZ(-double(setupByte % 9));
    if (!checkStructure())
        return;
    toolpath.SetStartPoint(mcMovePoint(1.0f, 2.0f, float(setupByte), 0.0f));
    if (!checkStructure())
        return;
    (void)toolpath.GetMoveStatistics();
    toolpath.ComputeBoundingBox();
    toolpath.DrawMoves(&sink);
    QJsonObject fields;
    toolpath.Dump(fields);
    RecordingOutput again(options & 3, 0);
    toolpath.OutputMoves(&again, true, nullptr);
}

// What the older streams' conversion makes of a stream that passes only the relaxed check.
void ConvertOld(const uint8_t* data, size_t size)
{
    mcToolpath toolpath;
    toolpath.SetMoves(Copy(data, size).release(), int32_t(size));
    if (toolpath.ConvertOldMoveStream()) {
        mcMoveStreamInfo info;
        Check(mcValidateMoveStream(toolpath.GetMoves(), toolpath.GetMovesLength(), nullptr, &info, false, true));
        Step(toolpath.GetMoves(), info, false, false);
    }
    (void)toolpath.GetMoveStatistics();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static utRecordingMessageSink sink;
    utSetMessageSink(&sink);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Two leading bytes choose the walk; the rest is the stream.
    if (size < 2 || size > (1u << 20))
        return 0;
    const uint8_t options = data[0];
    const uint8_t setupByte = data[1];
    const size_t length = size - 2;
    std::unique_ptr<uint8_t[]> stream = Copy(data + 2, length);

    std::string error;
    mcMoveStreamInfo info;
    if (!mcValidateMoveStream(stream.get(), int64_t(length), &error, &info)) {
        Check(!error.empty());
        // Not kept: the older streams' conversion may still take it.
        mcMoveStreamInfo relaxed;
        if (mcValidateMoveStream(stream.get(), int64_t(length), nullptr, &relaxed, false, false))
            ConvertOld(stream.get(), length);
        return 0;
    }
    Check(info.hasEnd && info.endOffset <= int64_t(length) && info.recordCount >= 2);
    // A stream that passes the check is not changed by it, and passes again.
    Check(std::memcmp(stream.get(), data + 2, length) == 0);
    Check(mcValidateMoveStream(stream.get(), int64_t(length)));

    for (bool keepArcs : {false, true})
        for (bool keepBlocks : {false, true})
            Step(stream.get(), info, keepArcs, keepBlocks);
    Walk(stream.get(), int(length), info, options, setupByte);
    Toolpath(stream.get(), length, options, setupByte);
    ConvertOld(stream.get(), length);
    return 0;
}
