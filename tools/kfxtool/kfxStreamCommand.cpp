// kfxtool stream-dump, stream-build, stream-walk: the packed move stream made observable.
//
//   stream-dump FILE   checks a raw stream file and prints it one record a line: byte offset, type name, start and
//                      end (with A for rotary records), and the arc fields of arc records, whose line records follow
//                      indented. A stream that fails the check is refused with the fault.
//   stream-build DESCRIPTION OUT
//                      builds a stream with the program's writers from a text description (below), in two runs
//                      (measuring, then filling a buffer of exactly that size), checks it and writes it raw.
//   stream-walk FILE [--features N,N,...] [--stop-mode 0|1|2] [--rotary] [--safe-gap G] [--start-gap G]
//                      walks the stream into an output that prints every call it receives, one a line. The output
//                      supports the listed feature codes (1 arcs, 4 rotary, 9 rapid plunge to start Z, ...). With a
//                      stop mode the walk is resumed with the same context until it ends, and each stop is printed.
//                      The gaps make the material setup of the walk (safe Z and start Z above the surface of an unset
//                      material block, which is at 0).
//
// The description holds one command a line; "#" starts a comment. Coordinates are numbers with a "." decimal point.
//   safe Z              the safe Z of the link moves (default 5)
//   home X Y Z [A]      the home position of the start and end records (default 0 0 20 0); also the current point
//   units mm|inch       the units of the link-move tolerance (default mm)
//   start | end         the start or end record at the home position (end leaves the current point alone)
//   segstart | segend   a segment marker at the current point
//   rapid|feed|plunge|retract X Y Z
//                       one record from the current point, which moves there
//   retract             the link retract to the safe Z
//   moveto X Y Z [A]    the link moves to the point (the program's WriteMoveTo rules)
//   arc X Y BULGE [TOL] the arc span from the current point to (X, Y) at the current z (tolerance default 0.01),
//                       written by WriteArcSpanRecords
//   block X Y Z         a 64-byte block from the current point
//   rotary KIND X Y Z A a 40-byte rotary record (KIND: segstart segend rapid feed plunge retract start end)
//   square X Y SIZE Z   one square contour at one pass: link to (X, Y) at the safe Z, segment start, plunge to Z,
//                       four feeds round the square anticlockwise, retract, segment end

#include "geometry/vdArcSpan.h"
#include "machining/mcMoveRecord.h"
#include "machining/mcMoveStreamWriter.h"
#include "machining/mcToolpathOutput.h"
#include "machining/mcToolpathOutputContext.h"
#include "machining/mcToolpathOutputHeader.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QFile>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

int RunDump(const QStringList& args);
int RunBuild(const QStringList& args);
int RunWalk(const QStringList& args);
const kfxCommand s_dump("stream-dump", "stream-dump FILE", RunDump);
const kfxCommand s_build("stream-build", "stream-build DESCRIPTION OUT", RunBuild);
const kfxCommand s_walk("stream-walk",
                        "stream-walk FILE [--features N,N,...] [--stop-mode 0|1|2] [--rotary] [--safe-gap G] "
                        "[--start-gap G]",
                        RunWalk);

// The largest stream file read (a stream of 10^7 records).
constexpr qint64 kMaxStreamFile = qint64(1) << 30;

std::string Num(double v)
{
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, v);
    return std::string(text, r.ptr);
}

std::string Num(float v)
{
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, v);
    return std::string(text, r.ptr);
}

void PrintText(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

bool ParseDouble(const std::string& s, double& value)
{
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

bool ParseInt(const std::string& s, int& value)
{
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// A stream file read into an 8-byte aligned buffer.
struct StreamFile
{
    std::unique_ptr<uint8_t[]> data;
    qint64 size = 0;
};

bool ReadStreamFile(const QString& path, StreamFile& out, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        return false;
    }
    const qint64 size = file.size();
    if (size > kMaxStreamFile) {
        error = QStringLiteral("%1 is too large for a move stream (%2 bytes)").arg(path).arg(size);
        return false;
    }
    out.data.reset(new uint8_t[size_t(size) + 1]);
    if (size > 0 && file.read(reinterpret_cast<char*>(out.data.get()), size) != size) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    out.size = size;
    std::string fault;
    if (!mcValidateMoveStream(out.data.get(), size, &fault)) {
        error = QStringLiteral("%1: invalid move stream: %2").arg(path, QString::fromStdString(fault));
        return false;
    }
    return true;
}

std::string Point3(float x, float y, float z)
{
    return Num(x) + " " + Num(y) + " " + Num(z);
}

std::string DescribeRecord(const mcMoveRecord& r)
{
    std::string line = mcMoveTypeName(r.m_type) + " " + Point3(r.m_startX, r.m_startY, r.m_startZ) + " -> " +
                       Point3(r.m_endX, r.m_endY, r.m_endZ);
    if (r.IsRotary()) {
        const auto& rot = static_cast<const mcRotaryMoveRecord&>(r);
        line += " a " + Num(rot.m_startA) + " -> " + Num(rot.m_endA);
    }
    if (const mcArcRecord* arc = r.AsArc()) {
        line += " radius " + Num(arc->m_radius) + " bulge " + Num(arc->m_bulge) + " centre " +
                Point3(arc->m_centreX, arc->m_centreY, arc->m_centreZ) + " mid " +
                Point3(arc->m_midX, arc->m_midY, arc->m_midZ) + " sweep " + Num(arc->m_sweep) + " lines " +
                std::to_string(arc->m_lineCount);
    }
    return line;
}

int RunDump(const QStringList& args)
{
    if (args.size() != 1)
        return kfxUsageError(s_dump);
    StreamFile file;
    QString error;
    if (!ReadStreamFile(args[0], file, error))
        return kfxFail(error);
    int64_t offset = 0;
    for (;;) {
        const mcMoveRecord* r = mcMoveRecordAt(file.data.get(), offset);
        PrintText(std::to_string(offset) + " " + DescribeRecord(*r));
        if (const mcArcRecord* arc = r->AsArc())
            for (int i = 0; i < arc->m_lineCount; ++i)
                PrintText(std::to_string(offset + mcArcRecordSize + int64_t(i) * mcArcLineRecordSize) + "   " +
                          DescribeRecord(*arc->Line(i)));
        if (r->IsEnd())
            break;
        offset += r->StepLength();
    }
    std::fflush(stdout);
    return 0;
}

// One parsed command of a description.
struct BuildOp
{
    std::string verb;
    std::vector<double> numbers;
    int code = 0; // the type code of a rotary record
};

struct BuildState
{
    mcLinkMoveSettings link{5.0, 0.0f, true};
    mcMovePoint home{0.0f, 0.0f, 20.0f, 0.0f};
};

mcMovePoint Pt(const std::vector<double>& n, size_t i, float a = 0.0f)
{
    return mcMovePoint(float(n[i]), float(n[i + 1]), float(n[i + 2]), n.size() > i + 3 ? float(n[i + 3]) : a);
}

int RunOps(const std::vector<BuildOp>& ops, const BuildState& initial, uint8_t* buffer, int offset)
{
    BuildState s = initial;
    mcMovePoint cur = s.home;
    std::vector<gePoint3> scratch;
    for (const BuildOp& op : ops) {
        const auto& n = op.numbers;
        if (op.verb == "safe") {
            s.link.safeZ = n[0];
        } else if (op.verb == "home") {
            s.home = Pt(n, 0);
            s.link.homeA = s.home.a;
            cur = s.home;
        } else if (op.verb == "units") {
            s.link.tolerance = n[0] != 0.0 ? mcLinkMoveSettings::kToleranceMM : mcLinkMoveSettings::kToleranceInch;
        } else if (op.verb == "start") {
            offset += WritePointRecord(MT_START, s.home, buffer, offset);
            cur = s.home;
        } else if (op.verb == "end") {
            offset += WritePointRecord(MT_END, s.home, buffer, offset);
        } else if (op.verb == "segstart") {
            offset += WritePointRecord(MT_SEGMENT_START, cur, buffer, offset);
        } else if (op.verb == "segend") {
            offset += WritePointRecord(MT_SEGMENT_END, cur, buffer, offset);
        } else if (op.verb == "retract" && n.empty()) {
            offset = mcWriteRetract(cur, buffer, offset, s.link);
        } else if (op.verb == "rapid" || op.verb == "feed" || op.verb == "plunge" || op.verb == "retract") {
            const int type = op.verb == "rapid"    ? MT_RAPID
                             : op.verb == "feed"   ? MT_FEED
                             : op.verb == "plunge" ? MT_PLUNGE
                                                   : MT_RETRACT;
            const mcMovePoint to = Pt(n, 0);
            offset += WriteMoveRecord(type, cur, to, buffer, offset);
            cur = to;
        } else if (op.verb == "moveto") {
            offset = mcWriteMoveTo(cur, Pt(n, 0, cur.a), buffer, offset, s.link);
        } else if (op.verb == "arc") {
            const mcMovePoint to{float(n[0]), float(n[1]), cur.z, 0.0f};
            const vdArcSpan span(gePoint3(cur.x, cur.y, cur.z), gePoint3(to.x, to.y, to.z), n[2]);
            offset += WriteArcSpanRecords(span, cur, to, buffer, offset, n.size() > 3 ? n[3] : 0.01, scratch);
            cur = to;
        } else if (op.verb == "block") {
            const mcMovePoint to = Pt(n, 0);
            offset += mcWriteBlockRecord(cur, to, buffer, offset);
            cur = to;
        } else if (op.verb == "rotary") {
            const mcMovePoint to = Pt(n, 0);
            offset += mcWriteRotaryMoveRecord(op.code, cur, to, buffer, offset);
            cur = to;
        } else if (op.verb == "square") {
            const float x = float(n[0]);
            const float y = float(n[1]);
            const float d = float(n[2]);
            const float z = float(n[3]);
            offset = mcWriteMoveTo(cur, mcMovePoint(x, y, float(s.link.safeZ), s.link.homeA), buffer, offset, s.link);
            offset += WritePointRecord(MT_SEGMENT_START, cur, buffer, offset);
            offset = mcWriteMoveTo(cur, mcMovePoint(x, y, z, cur.a), buffer, offset, s.link);
            const mcMovePoint corners[4] = {{x + d, y, z}, {x + d, y + d, z}, {x, y + d, z}, {x, y, z}};
            for (const mcMovePoint& c : corners) {
                offset += WriteMoveRecord(MT_FEED, cur, c, buffer, offset);
                cur = c;
            }
            offset = mcWriteRetract(cur, buffer, offset, s.link);
            offset += WritePointRecord(MT_SEGMENT_END, cur, buffer, offset);
        }
    }
    return offset;
}

bool ParseDescription(const QString& path, std::vector<BuildOp>& ops, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        return false;
    }
    struct Verb
    {
        const char* name;
        size_t minNumbers;
        size_t maxNumbers;
    };
    static const Verb verbs[] = {
        {"safe", 1, 1},   {"home", 3, 4},  {"units", 0, 0},  {"start", 0, 0},  {"end", 0, 0},     {"segstart", 0, 0},
        {"segend", 0, 0}, {"rapid", 3, 3}, {"feed", 3, 3},   {"plunge", 3, 3}, {"retract", 0, 3}, {"moveto", 3, 4},
        {"arc", 3, 4},    {"block", 3, 3}, {"rotary", 4, 4}, {"square", 4, 4},
    };
    static const std::pair<const char*, int> rotaryKinds[] = {
        {"segstart", MT_A_SEGMENT_START}, {"segend", MT_A_SEGMENT_END}, {"rapid", MT_A_RAPID}, {"feed", MT_A_FEED},
        {"plunge", MT_A_PLUNGE},          {"retract", MT_A_RETRACT},    {"start", MT_A_START}, {"end", MT_A_END},
    };
    int lineNo = 0;
    while (!file.atEnd()) {
        ++lineNo;
        QString text = QString::fromUtf8(file.readLine());
        const qsizetype hash = text.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            text.truncate(hash);
        QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (QString& w : words)
            w = w.trimmed();
        words.removeAll(QString());
        if (words.isEmpty())
            continue;
        const auto where = [&](const QString& what) {
            error = QStringLiteral("%1 line %2: %3").arg(path).arg(lineNo).arg(what);
            return false;
        };
        BuildOp op;
        op.verb = words.takeFirst().toLower().toStdString();
        const Verb* verb = nullptr;
        for (const Verb& v : verbs)
            if (op.verb == v.name)
                verb = &v;
        if (!verb)
            return where(QStringLiteral("unknown command \"%1\"").arg(QString::fromStdString(op.verb)));
        if (op.verb == "units") {
            if (words.size() != 1 || (words[0] != QLatin1String("mm") && words[0] != QLatin1String("inch")))
                return where(QStringLiteral("units takes mm or inch"));
            op.numbers.push_back(words[0] == QLatin1String("mm") ? 1.0 : 0.0);
            ops.push_back(op);
            continue;
        }
        if (op.verb == "rotary") {
            if (words.isEmpty())
                return where(QStringLiteral("rotary takes a kind and X Y Z A"));
            const std::string kind = words.takeFirst().toLower().toStdString();
            for (const auto& [name, code] : rotaryKinds)
                if (kind == name)
                    op.code = code;
            if (op.code == 0)
                return where(QStringLiteral("unknown rotary kind \"%1\"").arg(QString::fromStdString(kind)));
        }
        for (const QString& w : words) {
            double v = 0.0;
            if (!ParseDouble(w.toStdString(), v))
                return where(QStringLiteral("not a number: %1").arg(w));
            op.numbers.push_back(v);
        }
        if (op.numbers.size() < verb->minNumbers || op.numbers.size() > verb->maxNumbers ||
            (op.verb == "retract" && op.numbers.size() != 0 && op.numbers.size() != 3))
            return where(QStringLiteral("wrong number of values for %1").arg(QString::fromStdString(op.verb)));
        ops.push_back(op);
    }
    return true;
}

int RunBuild(const QStringList& args)
{
    if (args.size() != 2)
        return kfxUsageError(s_build);
    std::vector<BuildOp> ops;
    QString error;
    if (!ParseDescription(args[0], ops, error))
        return kfxFail(error);
    const BuildState initial;
    mcBuiltMoveStream built;
    try {
        built = mcMoveStreamBuild([&](uint8_t* buffer, int offset) { return RunOps(ops, initial, buffer, offset); });
    } catch (const std::exception& e) {
        return kfxFail(QString::fromStdString(e.what()));
    }
    if (!built.data)
        return kfxFail(QStringLiteral("%1 gives a stream of 9 bytes or less, which is not kept").arg(args[0]));
    std::string fault;
    if (!mcValidateMoveStream(built.data.get(), built.size, &fault))
        return kfxFail(
            QStringLiteral("%1 gives an invalid move stream: %2").arg(args[0], QString::fromStdString(fault)));
    QFile out(args[1]);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(reinterpret_cast<const char*>(built.data.get()), built.size) != built.size) {
        return kfxFail(QStringLiteral("cannot write %1: %2").arg(args[1], out.errorString()));
    }
    std::printf("%d bytes\n", built.size);
    return 0;
}

// The output of stream-walk: prints every call.
class PrintingOutput : public mcToolpathOutput
{
public:
    explicit PrintingOutput(std::set<int> features) : m_features(std::move(features)) {}

    bool SupportsFeature(int code) const override { return m_features.count(code) != 0; }
    bool BeginOutput(const mcToolpathOutputHeader*, mcToolpath*, utParameterList*) override { return true; }
    bool OutputIndexFile(const mcToolpathOutputHeader*) override { return false; }
    bool EndOutput() override { return true; }
    bool OutputMove(const mcOutputMove& m, bool firstRapid) override
    {
        static const char* const names[] = {"RAPID", "FEED", "CW_ARC", "CCW_ARC", "PLUNGE", "RETRACT"};
        std::string line = std::string(names[m.m_kind]) + " " + Num(m.m_x) + " " + Num(m.m_y) + " " + Num(m.m_z);
        if (m.m_a != 0.0)
            line += " a " + Num(m.m_a);
        if (m.m_kind == MK_CW_ARC || m.m_kind == MK_CCW_ARC)
            line += " from " + Num(m.m_arcStartX) + " " + Num(m.m_arcStartY) + " mid " + Num(m.m_arcMidX) + " " +
                    Num(m.m_arcMidY) + " centre " + Num(m.m_arcCentreX) + " " + Num(m.m_arcCentreY) + " radius " +
                    Num(m.m_arcRadius) + " sweep " + Num(m.m_arcSweep);
        if (firstRapid)
            line += " first";
        PrintText(line);
        return true;
    }

private:
    std::set<int> m_features;
};

int RunWalk(const QStringList& args)
{
    if (args.isEmpty())
        return kfxUsageError(s_walk);
    std::set<int> features;
    int stopMode = 0;
    bool rotary = false;
    double safeGap = 5.0;
    double startGap = 1.0;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--rotary")) {
            rotary = true;
        } else if (a == QLatin1String("--features") && hasValue) {
            for (const QString& f : args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                int code = 0;
                if (!ParseInt(f.trimmed().toStdString(), code) || code < 0 || code > 11)
                    return kfxFail(QStringLiteral("not a feature code (0 to 11): %1").arg(f));
                features.insert(code);
            }
        } else if (a == QLatin1String("--stop-mode") && hasValue) {
            if (!ParseInt(args[++i].toStdString(), stopMode) || stopMode < 0 || stopMode > 2)
                return kfxFail(QStringLiteral("the stop mode is 0, 1 or 2, not %1").arg(args[i]));
        } else if ((a == QLatin1String("--safe-gap") || a == QLatin1String("--start-gap")) && hasValue) {
            double v = 0.0;
            if (!ParseDouble(args[++i].toStdString(), v))
                return kfxFail(QStringLiteral("not a number: %1").arg(args[i]));
            (a == QLatin1String("--safe-gap") ? safeGap : startGap) = v;
        } else {
            return kfxUsageError(s_walk);
        }
    }
    StreamFile file;
    QString error;
    if (!ReadStreamFile(args[0], file, error))
        return kfxFail(error);

    PrintingOutput output(features);
    mcToolpathOutputHeader header;
    header.m_posData.m_safeZGap = safeGap;
    header.m_posData.m_startZGap = startGap;
    mcToolpathOutputContext context(&output, &header, file.data.get(), int(file.size), rotary);
    if (context.IsInError())
        return kfxFail(QStringLiteral("the walk cannot run: %1").arg(QString::fromStdString(context.GetErrorText())));
    context.m_stopMode = stopMode;
    output.SetCurrentHeader(&context.m_header);
    bool result = true;
    for (;;) {
        result = mcWalkMoveStream(context);
        if (context.m_state != WS_STOPPED)
            break;
        PrintText("-- stopped");
    }
    PrintText("state " + std::to_string(context.m_state) + " result " + (result ? "true" : "false") + " records " +
              std::to_string(context.m_recordCount));
    std::fflush(stdout);
    return 0;
}

} // namespace
