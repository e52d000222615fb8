// The cost of a post-processor definition's script line: 100,000 feed moves posted through a definition whose
// FEED_MOVE section begins with a "<!>" line calling a function that reads two numeric master variables (without
// touching their changed flags), against the same definition without the line (the floor). Both run in one
// process with a bound script engine, so only the script line differs.
#include "machining/mcConfigPostProcessor.h"
#include "machining/mcMoveRecord.h"
#include "machining/mcMoveStreamWriter.h"
#include "machining/mcToolpathOutputContext.h"
#include "machining/mcToolpathOutputHeader.h"
#include "scripting/KorvaneScriptInterface.h"
#include "scripting/luaScriptEngine.h"
#include "util/utMessageBox.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <string>

namespace {

constexpr int kMoves = 100000;

// The raw string needs its pp delimiter because the text contains a parenthesis followed by a
// quote, in the POST_NAME line, which would end an undelimited literal. The %SCRIPT_LINE% marker
// shares a line with the feed move's format, so its replacement must bring its own newline, and an
// empty replacement leaves the plain definition.
const char* const kDefinition = R"pp(POST_NAME = "Bench (*.nc)"
FILE_EXTENSION = "nc"
UNITS = MM
VAR FEED_RATE = [F|C| F|1.1]
VAR X_POSITION = [X|C| X|1.4]
VAR Y_POSITION = [Y|C| Y|1.4]
VAR Z_POSITION = [Z|C| Z|1.4]
VAR SAFE_Z_HEIGHT = [SAFEZ|A|Z|1.4]
SCRIPT
pp = PostProcessor()
longest = 0
function main(folder) return true end
function Feed()
  local x = pp:GetNumericVariable("X"):PeekValue()
  local y = pp:GetNumericVariable("Y"):PeekValue()
  local d = x * x + y * y
  if d > longest then longest = d end
end
ENDSCRIPT
begin HEADER
"%"
"G0 [SAFEZ]"
begin RAPID_MOVE
"G0[X][Y][Z]"
begin FEED_MOVE
%SCRIPT_LINE%"G1[X][Y][Z][F]"
begin PLUNGE_MOVE
"G1[X][Y][Z][F]"
begin FOOTER
"M30"
"%"
)pp";

// Built once and shared by both benchmarks, so they post the same bytes. The lambda adds the
// length returned by each write to offset, which makes offset the place of the next record and, at
// the end, the value returned.
const mcBuiltMoveStream& TheStream()
{
    static const mcBuiltMoveStream stream = mcMoveStreamBuild([](uint8_t* buffer, int offset) {
        const mcMovePoint home(0, 0, 20);
        offset += WritePointRecord(MT_START, home, buffer, offset);
        mcMovePoint down(0, 0, -1);
        offset += WriteMoveRecord(MT_PLUNGE, home, down, buffer, offset);
        mcMovePoint p = down;
        // Feed moves run in rows of 1,000 points, 0.1 apart in x and y: i = 999 gives (99.9, 0)
        // and i = 1000 gives (0, 0.1), because i / 1000 is an integer division. Z swings between
        // -1.5 and -0.5. Carrying q over into p starts each move where the last one ended.
        for (int i = 1; i <= kMoves; ++i) {
            const mcMovePoint q(float(i % 1000) * 0.1f, float(i / 1000) * 0.1f, float(-1.0 - 0.5 * std::sin(i * 0.01)));
            offset += WriteMoveRecord(MT_FEED, p, q, buffer, offset);
            p = q;
        }
        offset += WritePointRecord(MT_END, home, buffer, offset);
        return offset;
    });
    return stream;
}

// Posts the stream through the definition with or without the script line; seconds of the whole output.
void Post(benchmark::State& state, bool scriptLine)
{
    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);
    QTemporaryDir dir;
    std::string text = kDefinition;
    // 13 is the length of the marker %SCRIPT_LINE%; the two must change together.
    text.replace(text.find("%SCRIPT_LINE%"), 13, scriptLine ? "\"<!>Feed()\"\n" : "");
    const QString definition = dir.filePath(QStringLiteral("bench.pp"));
    QFile file(definition);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
        state.SkipWithError("the definition cannot be written");
        return;
    }
    // Closing flushes the buffered text to disk before the post-processor opens the definition by
    // its path.
    file.close();
    const std::string out = dir.filePath(QStringLiteral("bench.nc")).toStdString();
    mcToolpathOutputHeader h;
    h.m_materialBlock.SetBlock(true, 100, 100, 10, BLC, gePoint2(0, 0), Z_TOP);
    h.m_posData.SetSafeZGap(5);
    h.m_posData.SetStartZGap(2);
    h.m_posData.m_homeZ = 20;
    h.m_toolData.m_feedRate = 2000;
    h.m_toolData.m_plungeRate = 500;
    h.m_toolData.m_rateUnits = MM_MIN;
    h.SetOutputFileName(out.c_str());
    mcGetMaterialBlock() = h.m_materialBlock;
    // Fetched before the loop so that building the stream on first use is not timed.
    const mcBuiltMoveStream& stream = TheStream();
    // Each iteration makes a new engine and loads the definition again, so the time includes that
    // set-up as well as the moves. The declaration order matters: pp is destroyed before the
    // engine it was given, and the engine before the application bound to it.
    for (auto _ : state) {
        KorvaneScriptInterface application;
        luaScriptEngine engine;
        engine.BindApplication(&application);
        mcConfigPostProcessor pp(definition, &engine);
        if (pp.LoadFailed() || !pp.BeginOutput(&h, nullptr, nullptr)) {
            state.SkipWithError("the definition did not load");
            return;
        }
        if (!mcOutputMoveStream(&pp, stream.data.get(), stream.size, &h, false) || !pp.EndOutput()) {
            state.SkipWithError("the output failed");
            return;
        }
        // The sink is not emptied between iterations, so one message from any point of the run
        // ends the benchmark as an error instead of giving a time for a script that complained.
        if (!sink.messages.empty()) {
            state.SkipWithError("the script reported a message");
            return;
        }
    }
    state.counters["moves"] = kMoves;
}

void BM_PostWithScriptLine(benchmark::State& state)
{
    Post(state, true);
}
void BM_PostWithoutScriptLine(benchmark::State& state)
{
    Post(state, false);
}
// The difference between the two times, divided by the 100,000 moves, is the cost of one script
// line: a gap of 100 ms means 1 microsecond per feed move.
BENCHMARK(BM_PostWithScriptLine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PostWithoutScriptLine)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
