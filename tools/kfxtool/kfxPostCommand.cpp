// kfxtool pp-check FILE.pp [--engine]
//     Reads a post-processor definition as the program's start-up scan does (no script engine; with --engine the
//     SCRIPT section runs in a bound script engine). Prints "OK" and what the definition holds, or the exact
//     message(s) shown for it and exits with 2.
//
// kfxtool pp-run --pp FILE.pp --toolpath T --out FILE.nc [--time "YYYY-MM-DD HH:MM"] [--no-engine]
//     Writes the machine file of the toolpaths that the description T (JSON, below) gives, as the toolpath saver
//     does: a bound script engine (none with --no-engine), the post-processor parameter list, BeginOutput with the
//     first toolpath, OutputIndexFile for every later one, EndOutput, then the definition's RUN_SCRIPT_AFTER script
//     (with an engine). Prints the files written, the output's messages and the "pp" entries of the parameter list
//     as JSON.
//
// The toolpath description:
//   { "units": "MM" | "INCHES",                          the job's units
//     "material": { "width", "height", "thickness", "xyOrigin" 0-4, "zOrigin" 0-2, "originX", "originY" },
//     "setup": { "safeZGap", "startZGap", "home": [x, y, z, a] },
//     "wrap": { "diameter", "zOffset" },                 optional: the saver's rotary settings
//     "document": { "Notes", "FileName", "FilePath" },   optional texts of the job
//     "toolpaths": [ { "name", "notes",
//                      "tool": { "name", "number", "feed", "plunge", "rateUnits" 0-5, "spindle", "notes", "inMM" },
//                      "setup": { ... },                 optional: this toolpath's own setup
//                      "stream": "FILE",                 a raw move stream (relative to the description), or
//                      "moves": [ ["rapid"|"feed"|"plunge"|"retract", x, y, z],
//                                 ["cw"|"ccw", x, y, cx, cy] ] } ] }   arcs at the current z
// Moves are in the job's units; the stream begins at the home position and ends there.

#include "machining/mcCompositeToolpath.h"
#include "machining/mcConfigPostProcessor.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcMoveRecord.h"
#include "machining/mcMoveStreamWriter.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathOutputContext.h"
#include "machining/mcToolpathOutputHeader.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "scripting/KorvaneScriptInterface.h"
#include "scripting/luaPostProcessorVariables.h"
#include "scripting/luaScriptEngine.h"
#include "scripting/luaScriptSection.h"
#include "tools/kfxtool/kfxCommands.h"
#include "util/utMessageBox.h"
#include "util/utParameterList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Two console commands exercise a post-processor definition: one loads it and reports what it
// holds, the other drives it through a complete machine file. For the second, a JSON description
// becomes a list of output headers paired with raw move streams, plus one parameter list that the
// output and the final report share. The job's material block is a process-wide object and has to
// be set before any moves are walked. Messages raised while loading or writing go to a recording
// sink, which must therefore be in scope before the definition is constructed.
int RunPPCheck(const QStringList& args);
int RunPPRun(const QStringList& args);
// The handlers are declared ahead because each command object takes its handler's address, while
// the handler names the object again when it reports a usage error.
const kfxCommand s_ppCheck("pp-check", "pp-check FILE.pp [--engine]", RunPPCheck);
const kfxCommand s_ppRun("pp-run",
                         "pp-run --pp FILE.pp --toolpath T --out FILE.nc [--time \"YYYY-MM-DD HH:MM\"] [--no-engine]",
                         RunPPRun);

// A name's position is the feature code handed to SupportsFeature, so the order must follow the
// codes: "ARCS" at position 1 is printed when SupportsFeature(1) is true. A name inserted in the
// middle would mislabel every feature after it.
const char* const kFeatureNames[] = {
    "TOOLCHANGE",    "ARCS",           "NEVER",         "PRINT_DIRECT",           "ROTARY_SUPPORT", "ROTARY_WRAP_X",
    "ROTARY_WRAP_Y", "ROTARY_A_INDEX", "DIRECT_OUTPUT", "RAPID_PLUNGE_TO_STARTZ", "TAPE_SPLITTING", "RUN_EXE_AFTER"};

// Writes the UTF-8 bytes with an explicit length, so a percent sign in a message or name is plain
// text and not a format. Nothing is flushed here; the callers do that before they return.
void Print(const QString& text)
{
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
}

// A script engine bound to the program's script interface, as the saver makes one.
struct BoundEngine
{
    // Declared before the engine because members are built in this order and destroyed in reverse:
    // the interface exists when the engine is bound to its address and is still there while the
    // engine is torn down.
    KorvaneScriptInterface iface;
    luaScriptEngine engine;
    // The initialiser does the binding, as the last step of construction. It has to stay below the
    // other two members, or it would use them before they are built.
    bool bound = engine.BindApplication(&iface);
};

// Returns 0 for a definition that loads, even if messages were raised on the way, and 2 for one
// that does not. Everything printed after "OK" is read back from the loaded object, not from the
// file.
int RunPPCheck(const QStringList& args)
{
    // The size tests run first, so args[1] is read only when it exists. The file name must come
    // first: "--engine FILE.pp" is refused because its second word is not the option.
    if (args.isEmpty() || args.size() > 2 || (args.size() == 2 && args[1] != QLatin1String("--engine")))
        return kfxUsageError(s_ppCheck);
    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);
    std::unique_ptr<BoundEngine> engine;
    if (args.size() == 2)
        engine = std::make_unique<BoundEngine>();
    // The constructor does the loading, so its messages are complete on the next line. The engine
    // is declared earlier and is therefore destroyed after the definition that was given its
    // address.
    mcConfigPostProcessor pp(args[0], engine ? &engine->engine : nullptr);
    QStringList shown;
    for (const auto& m : sink.messages)
        shown.append(m.text);
    // Only the messages are printed in this case, separated by blank lines, with no "OK" before
    // them. The values read further down are never asked of a definition that failed to load.
    if (pp.LoadFailed()) {
        Print(shown.join(QStringLiteral("\n\n")) + QLatin1Char('\n'));
        std::fflush(stdout);
        return 2;
    }
    QString out = QStringLiteral("OK\n");
    out += QStringLiteral("name: ") + QString::fromUtf8(pp.GetDescription().c_str()) + QLatin1Char('\n');
    out += QStringLiteral("extension: ") + QString::fromUtf8(pp.GetFileExtension().c_str()) + QLatin1Char('\n');
    out += QStringLiteral("units: ") + (pp.IsOutputInMMDefinition() ? QStringLiteral("MM") : QStringLiteral("INCHES")) +
           QLatin1Char('\n');
    QStringList features;
    for (int code = 0; code < int(sizeof kFeatureNames / sizeof kFeatureNames[0]); ++code)
        if (pp.SupportsFeature(code))
            features.append(QString::fromLatin1(kFeatureNames[code]));
    out += QStringLiteral("features: ") + features.join(QLatin1Char(' ')) + QLatin1Char('\n');
    QStringList sections;
    // GetSection returns null for a section the definition lacks, and such a section is left out
    // of the list. One with 12 lines prints as its name followed by (12).
    for (int s = 0; s < PPS_COUNT; ++s)
        if (mcPP_Paragraph* p = pp.GetSection(s))
            sections.append(QStringLiteral("%1(%2)").arg(QString::fromLatin1(p->GetName())).arg(p->GetLineCount()));
    out += QStringLiteral("sections: ") + sections.join(QLatin1Char(' ')) + QLatin1Char('\n');
    QStringList ending;
    // Line-end characters would be invisible in the output, so their byte values are printed:
    // carriage return and line feed show as "13 10". The unsigned type keeps bytes above 127 from
    // printing as negative numbers. The call to front() relies on the variable holding at least
    // one line.
    for (unsigned char c : pp.Text(PPV_LINE_ENDING)->GetLines().front())
        ending.append(QString::number(c));
    out += QStringLiteral("line ending: ") + ending.join(QLatin1Char(' ')) + QLatin1Char('\n');
    out += QStringLiteral("line numbers: %1 %2 %3\n")
               .arg(pp.GetLineNumberStart())
               .arg(pp.GetLineNumberIncrement())
               .arg(pp.GetLineNumberMaximum());
    if (pp.GetSubstitution())
        out += QStringLiteral("substitute: ") + QString::fromUtf8(pp.GetSubstitution()->c_str()) + QLatin1Char('\n');
    // Without a positive line limit there is no tape splitting, so the other tape settings are not
    // printed either.
    if (pp.GetTapeMaxLines() > 0)
        out += QStringLiteral("tape splitting: %1 %2 %3 %4 %5\n")
                   .arg(pp.GetTapeMaxLines())
                   .arg(pp.GetTapeLineTolerance())
                   .arg(QString::fromUtf8(pp.GetTapeNameFormat().c_str()))
                   .arg(pp.GetTapeFirstIndex())
                   .arg(pp.GetTapeIndexFirstFile() ? QStringLiteral("YES") : QStringLiteral("NO"));
    if (pp.GetScriptSection())
        out += QStringLiteral("script: %1 lines from line %2\n")
                   .arg(pp.GetScriptSection()->GetNumLines())
                   .arg(pp.GetScriptSection()->GetFirstLine());
    // The numeric variables whose format is no longer the default.
    for (int v = 0; v < PPV_COUNT; ++v) {
        // This test must come first, because Numeric(v) is used below without a null check.
        if (!pp.GetVariable(v)->IsNumeric())
            continue;
        const std::string format = pp.Numeric(v)->GetFormatText();
        if (format != mcConfigPostProcessor::VariableDefaultFormat(v))
            out += QStringLiteral("var %1 = %2\n")
                       .arg(QString::fromLatin1(mcConfigPostProcessor::VariableLongName(v)),
                            QString::fromUtf8(format.c_str()));
    }
    // These messages did not stop the load. They come last so that the report above them keeps the
    // same shape with or without them.
    for (const QString& m : shown)
        out += QStringLiteral("message:\n") + m + QLatin1Char('\n');
    Print(out);
    std::fflush(stdout);
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------

struct ToolpathInput
{
    // BeginOutput and OutputIndexFile get this header by address. The list holds each entry
    // through a unique_ptr, so the address stays the same while the list grows.
    mcToolpathOutputHeader header;
    // The move records back to back, passed on as one block.
    std::vector<uint8_t> stream;
    // Comes from the toolpath's own parameter for an archive, or from "rotary" beside a raw
    // stream; it stays false for a move list.
    bool rotary = false;
};

// Falls back to the default for a missing key and also for a value of another type: "feed": "800"
// in quotes gives the default, not 800.
double Num(const QJsonObject& o, const char* key, double def)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : def;
}

// Each gap defaults to the value already in the setup, so calls can be layered: a second call
// changes only the gaps its object gives.
void ReadSetup(const QJsonObject& o, bool inMM, mcToolpathPosData& setup)
{
    setup.m_inMM = inMM;
    setup.SetSafeZGap(Num(o, "safeZGap", setup.GetSafeZGap()));
    setup.SetStartZGap(Num(o, "startZGap", setup.GetStartZGap()));
    // The home position is replaced as a whole or not at all. Fewer than three numbers leave the
    // earlier one in place, while exactly three also set the A angle to 0, even if an earlier call
    // gave another angle.
    const QJsonArray home = o.value(QLatin1String("home")).toArray();
    if (home.size() >= 3) {
        setup.m_homeX = float(home[0].toDouble());
        setup.m_homeY = float(home[1].toDouble());
        setup.m_homeZ = float(home[2].toDouble());
        setup.m_homeA = home.size() >= 4 ? float(home[3].toDouble()) : 0.0f;
    }
}

// Builds the stream of a move list: start at home, the moves, end at home.
bool BuildStream(const QJsonArray& moves, const mcMovePoint& home, std::vector<uint8_t>& out, QString& error)
{
    std::vector<gePoint3> scratch;
    // Writes the records from the given offset on and returns the offset behind the last one; each
    // Write call returns the bytes it added. The current position starts again at home inside the
    // lambda, so it carries nothing from one call to the next and gives the same records each
    // time.
    auto build = [&](uint8_t* buffer, int offset) {
        mcMovePoint current = home;
        offset += WritePointRecord(MT_START, home, buffer, offset);
        for (const QJsonValue& mv : moves) {
            const QJsonArray m = mv.toArray();
            const QString kind = m.isEmpty() ? QString() : m[0].toString();
            if (kind == QLatin1String("cw") || kind == QLatin1String("ccw")) {
                // The exception leaves through mcMoveStreamBuild and is turned into the error text
                // by the catch below, so a malformed entry rejects the whole list.
                if (m.size() != 5)
                    throw std::invalid_argument("an arc is [\"cw\"|\"ccw\", x, y, cx, cy]");
                const double ex = m[1].toDouble(), ey = m[2].toDouble(), cx = m[3].toDouble(), cy = m[4].toDouble();
                // The radius is measured from the current position, so an arc depends on the move
                // before it. The given end point supplies only the end angle and the final
                // position.
                const double r = std::hypot(current.x - cx, current.y - cy);
                const double a0 = std::atan2(current.y - cy, current.x - cx);
                double a1 = std::atan2(ey - cy, ex - cx);
                const bool cw = kind == QLatin1String("cw");
                double sweep = a1 - a0;
                // The difference of two atan2 angles can have either sign, so a full turn is added
                // or taken away until it fits the direction. From (10,0) to (0,10) about the
                // origin it is 90 degrees: right for "ccw", while "cw" becomes -270. An arc that
                // ends where it starts has a difference of 0 and becomes a full circle.
                if (cw && sweep >= 0)
                    sweep -= 2 * M_PI;
                if (!cw && sweep <= 0)
                    sweep += 2 * M_PI;
                // Splits the arc into chords of at most 10 degrees, but never fewer than two: 95
                // degrees gives 10 chords, 5 degrees gives 2.
                const int n = std::max(2, int(std::ceil(std::fabs(sweep) / (M_PI / 18))));
                // Half of the signed sweep keeps the middle point on the side that is really
                // travelled. For the -270 degree arc from (10,0) the angle is -135 degrees, which
                // gives about (-7.07, -7.07).
                const double am = a0 + sweep / 2;
                const gePoint3 mid(cx + r * std::cos(am), cy + r * std::sin(am), current.z);
                const mcMovePoint end(float(ex), float(ey), current.z, current.a);
                // The bulge is the tangent of a quarter of the sweep and keeps its sign: about
                // 0.414 for a quarter turn counter-clockwise, -0.414 for one clockwise, 1 for a
                // half turn.
                const double bulge = std::tan(sweep / 4);
                // The arc record goes first and carries the chord count n; the loop below then
                // writes exactly n feed records. The two must stay in step if the splitting is
                // changed.
                offset += WriteArcRecord(MT_ARC, current, end, buffer, offset, r, bulge, gePoint3(cx, cy, current.z),
                                         mid, sweep * 180.0 / M_PI, n);
                mcMovePoint p = current;
                for (int i = 1; i <= n; ++i) {
                    const double a = a0 + sweep * i / n;
                    // The last chord takes the given end point itself instead of one computed from
                    // the angle. The next move starts from that same point, so rounding leaves no
                    // gap between them.
                    mcMovePoint q = i == n ? end
                                           : mcMovePoint(float(cx + r * std::cos(a)), float(cy + r * std::sin(a)),
                                                         current.z, current.a);
                    offset += WriteMoveRecord(MT_FEED, p, q, buffer, offset);
                    p = q;
                }
                current = end;
                continue;
            }
            int type;
            if (kind == QLatin1String("rapid"))
                type = MT_RAPID;
            else if (kind == QLatin1String("feed"))
                type = MT_FEED;
            else if (kind == QLatin1String("plunge"))
                type = MT_PLUNGE;
            else if (kind == QLatin1String("retract"))
                type = MT_RETRACT;
            else
                throw std::invalid_argument("unknown move kind");
            // Checked after the kind, so an entry that is empty or not an array is reported as an
            // unknown kind and not as one of the wrong length.
            if (m.size() != 4)
                throw std::invalid_argument("a move is [kind, x, y, z]");
            // A move has no A value of its own; it keeps the current one, so the home position's
            // angle holds through the whole list.
            const mcMovePoint end(float(m[1].toDouble()), float(m[2].toDouble()), float(m[3].toDouble()), current.a);
            offset += WriteMoveRecord(type, current, end, buffer, offset);
            current = end;
        }
        // Marks the end with the home position but writes no move to it. A list that should travel
        // home has to contain that move itself.
        offset += WritePointRecord(MT_END, home, buffer, offset);
        return offset;
    };
    try {
        mcBuiltMoveStream built = mcMoveStreamBuild(build);
        // The bytes are copied because the built stream is released at the end of this block. The
        // output is assigned only after a complete build, so a failure leaves it as it was.
        out.assign(built.data.get(), built.data.get() + built.size);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

// The moves of a toolpath as one stream: its own, or for a composite (pocket, V-bit carving) its leaves' streams
// one after the other in machining order (each leaf starts where the one before it ends), with the first leaf's
// start record and the last leaf's end record only.
void AppendToolpathStream(const mcToolpath& toolpath, std::vector<uint8_t>& out, std::vector<uint8_t>& end)
{
    if (const auto* composite = dynamic_cast<const mcCompositeToolpath*>(&toolpath)) {
        // The recursion shares both buffers across all leaves, which is how a leaf knows whether
        // it is the first one. Null children are skipped.
        for (const mcToolpath* child : composite->GetChildren())
            if (child)
                AppendToolpathStream(*child, out, end);
        return;
    }
    const uint8_t* moves = toolpath.GetMoves();
    const int length = toolpath.GetMovesLength();
    if (!moves || length <= 0)
        return;
    // The condition makes sure that a whole record still fits before its fields are read.
    for (int offset = 0; offset + mcMoveRecordSize <= length;) {
        const mcMoveRecord* record = mcMoveRecordAt(moves, offset);
        const int step = record->StepLength();
        // A step of zero would repeat the same record forever, and one beyond the length would
        // copy bytes past the end. Copying of this leaf stops there and keeps what came before.
        if (step <= 0 || offset + step > length)
            break;
        const uint8_t* bytes = moves + offset;
        // The end record is held back, and a later leaf overwrites it, so the caller can append
        // the last one once. Two leaves "start, a, end" and "start, b, end" give "start, a, b"
        // plus the second end.
        if (record->IsEnd()) {
            end.assign(bytes, bytes + step);
            break;
        }
        const bool start = record->m_type == MT_START || record->m_type == MT_A_START;
        // A start record is copied only while the output is still empty, which is true for the
        // first leaf alone.
        if (!start || out.empty())
            out.insert(out.end(), bytes, bytes + step);
        offset += step;
    }
}

// Reads the toolpath object of a toolpath file; false with the reason.
bool ReadToolpathArchive(const QString& path, std::unique_ptr<mcToolpath>& toolpath, QString& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("\"%1\" cannot be opened").arg(path);
        return false;
    }
    const QByteArray data = f.readAll();
    try {
        // The archive reads from a copy of the bytes in memory. The memory file is declared before
        // the archive that points to it, so it is destroyed after it.
        fwMemFile file(std::vector<uint8_t>(data.begin(), data.end()));
        fwArchive ar(&file, fwArchive::load);
        toolpath.reset(ar.ReadObjectOf<mcToolpath>());
    } catch (const fwException& e) {
        error = QStringLiteral("%1: %2").arg(path, QString::fromStdString(e.what()));
        return false;
    }
    // A composite toolpath (pocket, V-bit carving) has no stream of its own: its children's moves are output.
    if (!toolpath || toolpath->IsEmpty()) {
        error = QStringLiteral("\"%1\" holds no toolpath with moves").arg(path);
        return false;
    }
    return true;
}

// Fills one entry per toolpath in the order of the description, then the parameter list, and sets
// the process-wide material block on the way. On failure the list may already hold earlier
// toolpaths, so the caller must not use it.
bool ReadDescription(const QString& path, const QString& outPath, std::vector<std::unique_ptr<ToolpathInput>>& list,
                     utParameterList& parameters, QString& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("\"%1\" cannot be opened").arg(path);
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (!doc.isObject()) {
        error = QStringLiteral("%1: %2").arg(path, pe.errorString());
        return false;
    }
    const QJsonObject root = doc.object();
    // Only the exact text "INCHES" selects inches; a missing or different value means millimetres.
    const bool inMM = root.value(QLatin1String("units")).toString(QStringLiteral("MM")) != QLatin1String("INCHES");
    const QJsonObject mat = root.value(QLatin1String("material")).toObject();
    mcMaterialBlock block;
    // A description without "material" gets a block of 100 by 100 by 10 in the job's units. Sizes
    // that SetBlock refuses end the read before anything global has changed.
    if (!block.SetBlock(inMM, Num(mat, "width", 100), Num(mat, "height", 100), Num(mat, "thickness", 10),
                        mcMBXYOrigin(int(Num(mat, "xyOrigin", 0))),
                        gePoint2(Num(mat, "originX", 0), Num(mat, "originY", 0)),
                        mcMBZOrigin(int(Num(mat, "zOrigin", 0))))) {
        error = QStringLiteral("invalid material block");
        return false;
    }
    // The walk and the setup measure heights through the job's block.
    mcGetMaterialBlock() = block;
    const QJsonObject wrap = root.value(QLatin1String("wrap")).toObject();
    const QJsonObject docTexts = root.value(QLatin1String("document")).toObject();

    std::vector<luaPPToolpathEntry> entries;
    const QJsonArray toolpaths = root.value(QLatin1String("toolpaths")).toArray();
    if (toolpaths.isEmpty()) {
        error = QStringLiteral("no toolpaths");
        return false;
    }
    // File names in the description are resolved against its own folder, not the working
    // directory. An absolute name is used as it stands.
    const QString folder = QFileInfo(path).absolutePath();
    for (const QJsonValue& tv : toolpaths) {
        const QJsonObject t = tv.toObject();
        auto in = std::make_unique<ToolpathInput>();
        mcToolpathOutputHeader& h = in->header;
        h.SetToolpathName(t.value(QLatin1String("name")).toString().toUtf8().constData());
        h.SetToolpathNotes(t.value(QLatin1String("notes")).toString().toUtf8().constData());
        h.m_units = inMM ? 1 : 0;
        // The job's setup is applied first and the toolpath's own on top. With a job "safeZGap" of
        // 5 and a toolpath that gives only "startZGap" 2, the result is 5 and 2.
        ReadSetup(root.value(QLatin1String("setup")).toObject(), inMM, h.m_posData);
        if (t.contains(QLatin1String("setup")))
            ReadSetup(t.value(QLatin1String("setup")).toObject(), inMM, h.m_posData);
        const QJsonObject tool = t.value(QLatin1String("tool")).toObject();
        mcToolData& d = h.m_toolData;
        // The tool can be in other units than the job; it takes the job's only when it does not
        // say.
        d.m_inMM = tool.value(QLatin1String("inMM")).toBool(inMM);
        d.m_diameter = Num(tool, "diameter", 6);
        d.m_feedRate = Num(tool, "feed", 1000);
        d.m_plungeRate = Num(tool, "plunge", 300);
        d.m_rateUnits = mcFeedRateUnits(int(Num(tool, "rateUnits", MM_MIN)));
        d.m_spindleSpeed = int(Num(tool, "spindle", 18000));
        d.m_toolNumber = int(Num(tool, "number", 1));
        d.SetName(tool.value(QLatin1String("name")).toString(QStringLiteral("Tool")).toUtf8().constData());
        if (tool.contains(QLatin1String("notes")))
            d.SetString(QStringLiteral("ToolNotes"), tool.value(QLatin1String("notes")).toString());
        const geBox3& box = block.GetBox();
        // The header wants the corners as six numbers: the three minimum values, then the three
        // maximum values.
        const double b[6] = {box.MinX(), box.MinY(), box.MinZ(), box.MaxX(), box.MaxY(), box.MaxZ()};
        std::copy(b, b + 6, h.m_materialBox);
        h.m_materialBlock = block;
        // The saver's rotary settings travel in these two slots, diameter first. Both are 0 when
        // the description has no "wrap".
        h.m_reserved[0] = Num(wrap, "diameter", 0);
        h.m_reserved[1] = Num(wrap, "zOffset", 0);
        h.SetOutputFileName(outPath.toUtf8().constData());

        // The source of the moves is chosen in a fixed order: "archive" wins over "stream", and
        // "stream" over "moves".
        if (t.contains(QLatin1String("archive"))) {
            // A toolpath file (as `kfxtool toolpath-make` writes it): its own name, notes, setup, tool and moves.
            const QString archivePath =
                QFileInfo(QDir(folder), t.value(QLatin1String("archive")).toString()).filePath();
            std::unique_ptr<mcToolpath> toolpath;
            if (!ReadToolpathArchive(archivePath, toolpath, error))
                return false;
            if (!h.Fill(toolpath->GetName(), toolpath->GetNotes(), toolpath->GetPosData(), toolpath->GetTool())) {
                error = QStringLiteral("the toolpath in \"%1\" has no tool").arg(archivePath);
                return false;
            }
            // Written again after Fill so that the job's own block, rotary settings and output
            // name stand in the header, whatever Fill put there.
            std::copy(b, b + 6, h.m_materialBox);
            h.m_materialBlock = block;
            h.m_reserved[0] = Num(wrap, "diameter", 0);
            h.m_reserved[1] = Num(wrap, "zOffset", 0);
            h.SetOutputFileName(outPath.toUtf8().constData());
            std::vector<uint8_t> end;
            AppendToolpathStream(*toolpath, in->stream, end);
            // The end record goes on once, after the last leaf.
            in->stream.insert(in->stream.end(), end.begin(), end.end());
            in->rotary = toolpath->GetBool(QStringLiteral("IsRotaryToolpath"), false, false);
        } else if (t.contains(QLatin1String("stream"))) {
            // The file's bytes become the stream unchanged, so the file has to contain its own
            // start and end records.
            QFile sf(QFileInfo(QDir(folder), t.value(QLatin1String("stream")).toString()).filePath());
            if (!sf.open(QIODevice::ReadOnly)) {
                error = QStringLiteral("\"%1\" cannot be opened").arg(sf.fileName());
                return false;
            }
            const QByteArray bytes = sf.readAll();
            in->stream.assign(bytes.begin(), bytes.end());
            in->rotary = t.value(QLatin1String("rotary")).toBool(false);
        } else {
            // The home position is taken from the merged setup, so the setups must have been read
            // by now.
            const mcToolpathPosData& s = h.m_posData;
            if (!BuildStream(t.value(QLatin1String("moves")).toArray(),
                             mcMovePoint(s.m_homeX, s.m_homeY, s.m_homeZ, s.m_homeA), in->stream, error))
                return false;
        }
        // The names d and h refer to the header inside the entry, so after Fill these values are
        // those of the archive's tool and toolpath, not the ones from the description.
        luaPPToolpathEntry e;
        e.toolNumber = d.m_toolNumber;
        e.toolName = QString::fromUtf8(d.GetName());
        e.toolpathName = QString::fromUtf8(h.GetToolpathName());
        entries.push_back(e);
        // The entry now belongs to the list and the local pointer is null, so nothing may use it
        // after this line.
        list.push_back(std::move(in));
    }
    utParameterList document;
    // A text that is not given is left unset instead of being stored as an empty string.
    for (const char* key : {"Notes", "FileName", "FilePath"})
        if (docTexts.contains(QLatin1String(key)))
            document.SetString(QString::fromLatin1(key), docTexts.value(QLatin1String(key)).toString());
    luaSetPostProcessorVariables(parameters, &document, QString(), entries, QString());
    // Set after the call above so that the description's names replace anything the call stored
    // under these two keys.
    for (const char* key : {"FileName", "FilePath"})
        if (docTexts.contains(QLatin1String(key)))
            parameters.SetString(QString::fromLatin1(key), docTexts.value(QLatin1String(key)).toString());
    return true;
}

// Accepts five numbers as in "2024-05-01 13:30". The result is partly filled even when false is
// returned, so callers must test the return value.
bool ParseTime(const QString& text, std::tm& t)
{
    int y, mo, d, h, mi;
    const QByteArray b = text.toLatin1();
    if (std::sscanf(b.constData(), "%d-%d-%d %d:%d", &y, &mo, &d, &h, &mi) != 5)
        return false;
    t = std::tm{};
    // The tm structure counts years from 1900 and months from 0, so May 2024 is stored as 124 and
    // 4.
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_isdst = -1;
    // The day of the week.
    std::tm copy = t;
    // timegm rewrites its argument, so it gets a copy and only the weekday is taken from it. For 1
    // May 2024 that is 3, a Wednesday; the typed date and time stay untouched.
    if (timegm(&copy) == -1)
        return false;
    t.tm_wday = copy.tm_wday;
    return mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h >= 0 && h < 24 && mi >= 0 && mi < 60;
}

// Bad arguments and an unreadable description end with a plain failure. Once the sink exists,
// failures also print a JSON object with the messages caught so far.
int RunPPRun(const QStringList& args)
{
    QString ppPath, toolpathPath, outPath, time;
    bool noEngine = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Handled before the test for a following word because this option takes no value and may
        // stand last.
        if (a == QLatin1String("--no-engine")) {
            noEngine = true;
            continue;
        }
        if (i + 1 >= args.size())
            return kfxUsageError(s_ppRun);
        // The increment consumes the value, so the next turn starts at the next option. If an
        // option is repeated, the last value counts.
        if (a == QLatin1String("--pp"))
            ppPath = args[++i];
        else if (a == QLatin1String("--toolpath"))
            toolpathPath = args[++i];
        else if (a == QLatin1String("--out"))
            outPath = args[++i];
        else if (a == QLatin1String("--time"))
            time = args[++i];
        else
            return kfxUsageError(s_ppRun);
    }
    if (ppPath.isEmpty() || toolpathPath.isEmpty() || outPath.isEmpty())
        return kfxUsageError(s_ppRun);
    std::tm fixed{};
    if (!time.isEmpty() && !ParseTime(time, fixed))
        return kfxFail(QStringLiteral("not a time: %1").arg(time));

    utParameterList parameters;
    std::vector<std::unique_ptr<ToolpathInput>> toolpaths;
    QString error;
    if (!ReadDescription(toolpathPath, outPath, toolpaths, parameters, error))
        return kfxFail(error);

    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);
    std::unique_ptr<BoundEngine> engine;
    if (!noEngine)
        engine = std::make_unique<BoundEngine>();
    // Reads the sink at the time of the call, so the final report also includes messages raised
    // while writing.
    auto messages = [&]() {
        QJsonArray a;
        for (const auto& m : sink.messages)
            a.append(m.text);
        return a;
    };
    auto fail = [&](const QString& what) {
        QJsonObject root;
        root.insert(QStringLiteral("error"), what);
        root.insert(QStringLiteral("messages"), messages());
        kfxPrintJson(QJsonDocument(root));
        return kfxFail(what);
    };

    mcConfigPostProcessor pp(ppPath, engine ? &engine->engine : nullptr);
    if (pp.LoadFailed())
        return fail(QStringLiteral("the post-processor definition failed to load"));
    // Must come before BeginOutput, so that everything written from the first line on sees the
    // same fixed time.
    if (!time.isEmpty())
        pp.SetFixedTime(fixed);

    QJsonArray indexResults;
    for (size_t i = 0; i < toolpaths.size(); ++i) {
        ToolpathInput& t = *toolpaths[i];
        // The first toolpath opens the output and each later one is announced by OutputIndexFile.
        // That result is only recorded, and the moves follow either way: three toolpaths give two
        // entries in "indexResults".
        if (i == 0) {
            if (!pp.BeginOutput(&t.header, nullptr, &parameters))
                return fail(QStringLiteral("the output could not begin"));
        } else {
            indexResults.append(pp.OutputIndexFile(&t.header));
        }
        if (!mcOutputMoveStream(&pp, t.stream.data(), int(t.stream.size()), &t.header, t.rotary))
            return fail(QStringLiteral("the moves of toolpath %1 could not be written").arg(i + 1));
    }
    if (!pp.EndOutput())
        return fail(QStringLiteral("the machine file could not be completed"));
    // The definition's script to run after its output, while the post-processor still exists.
    const QString after = pp.GetRunScriptAfterPath();
    // The script gets a fresh engine, so it does not see the state left by the definition's own
    // script. It runs before the report is built, and its messages are therefore included.
    if (!noEngine && !after.isEmpty()) {
        BoundEngine afterEngine;
        QString result;
        afterEngine.engine.RunScriptFile(result, after);
    }

    QJsonObject root;
    QJsonArray files;
    for (const std::string& f : pp.GetWrittenFiles())
        files.append(QString::fromUtf8(f.c_str()));
    root.insert(QStringLiteral("files"), files);
    root.insert(QStringLiteral("indexResults"), indexResults);
    root.insert(QStringLiteral("messages"), messages());
    QJsonObject pps;
    for (const utParameter* p : parameters) {
        const QString name = p->GetName();
        // The list also holds entries under other names; only those beginning with lower-case "pp"
        // are reported.
        if (!name.startsWith(QLatin1String("pp")))
            continue;
        // Numbers and flags keep their own JSON type. An entry of another type is left out.
        switch (p->GetType()) {
        case UTP_DOUBLE:
            pps.insert(name, p->GetDouble());
            break;
        case UTP_INT:
            pps.insert(name, p->GetInt());
            break;
        case UTP_BOOL:
            pps.insert(name, p->GetBool());
            break;
        case UTP_STRING:
            pps.insert(name, p->GetStringValue());
            break;
        default:
            break;
        }
    }
    root.insert(QStringLiteral("parameters"), pps);
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
