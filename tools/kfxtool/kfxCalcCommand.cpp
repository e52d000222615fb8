// kfxtool calc KIND FIXTURE [--job JOB.krf] [--inch] [--size W,H,T] [--z-origin 0|1|2] [--tool SPEC]
//                [--clear-tool SPEC] [--param NAME=VALUE]... [--interactive] [--answers N,...] [--out FILE]
//                [--out-manager FILE] [--out-job FILE]
//
// Runs one toolpath calculation as a new form of the strategy KIND runs it (see kfxCalcKinds.h). The job is read
// from --job, or made as job-new makes it (--inch, --size as there, the block's corner at 0,0, Z origin from
// --z-origin, default 0); FIXTURE's contours (the text form of vdContourFixture; "-": none) are added as vectors
// and every vector of the job is selected. SPEC is the TYPE:key=value tool of kfxToolKeySpec.h, in the job's
// units. Messages are recorded and answered from --answers (button ids, in order), else with the message's
// default button. The calculation is interactive only with --interactive; it makes its 2D preview.
//
// Prints {"result": uuid|null, "toolpaths": [{"name", "uuid", "association", "type", "editingDialog"}] (the
// manager's order), "preview": null|{"kind", "width", "widthInMM", "startMarker", "contours"}, "messages":
// [{"text", "flags"}]}; "contours" holds each preview contour as fixture text. Exits 0 also for a null result.
// A kind may take options of its own (--NAME VALUE, see the kind).
// --out writes the result toolpath's archive (as toolpath-make writes it), --out-manager the manager's archive,
// --out-job the job file; each is written in full beside its place and then renamed over it.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneJobFile.h"
#include "app/KorvaneNewDocumentRequest.h"
#include "app/KorvaneProgramIdentity.h"
#include "app/KorvaneStrategyHost.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadToolpathPreview.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcTool.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathPosSetup.h"
#include "tools/kfxtool/kfxCalcKinds.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxJobRun.h"
#include "tools/kfxtool/kfxJobSession.h"
#include "tools/kfxtool/kfxToolKeySpec.h"
#include "util/utMessageSink.h"
#include "util/utUuid.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

// Runs a calculation chosen by name over a headless job and reports the outcome as JSON. Kinds
// enter themselves in a shared registry when constructed, and RunCalc and the option parser look
// them up there. ParseOptions fills a CalcOptions; RunOnJob prepares the job, tools and strategy
// host and calls a body over them; RunCalc's body runs the kind, writes the files asked for and
// prints. kfxRunOnCalcJob offers the same preparation to commands with a body of their own. The
// kfxCalcField functions and kfxApplyCalcParams turn NAME=VALUE texts into typed fields.
int RunCalc(const QStringList& args);
const kfxCommand s_calc("calc",
                        "calc KIND FIXTURE [--job JOB.krf] [--inch] [--size W,H,T] [--z-origin 0|1|2] [--tool SPEC] "
                        "[--clear-tool SPEC] [--param NAME=VALUE]... [--interactive] [--answers N,...] [--out FILE] "
                        "[--out-manager FILE] [--out-job FILE]",
                        RunCalc);

// The list is a local static, made on the first call, because kinds that are globals in other
// source files may register before this file's own globals are set up. It holds pointers, not
// copies, so a registered kind has to live as long as lookups are made.
std::vector<const kfxCalcKind*>& KindRegistry()
{
    static std::vector<const kfxCalcKind*> kinds;
    return kinds;
}

// from_chars ignores the locale and the whole trimmed text must be used up, so "12.5" passes while
// "12,5", "12.5mm" and "+5" fail. It does accept "inf" and "nan", which isfinite then turns away.
// value is written on success only, so a caller can pass the target field straight in.
bool ParseDouble(const QString& text, double& value)
{
    const std::string s = text.trimmed().toStdString();
    const char* end = s.data() + s.size();
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(s.data(), end, v);
    if (s.empty() || ec != std::errc() || ptr != end || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// The host of the calculation: the program's, over the headless job, answering "make the previews".
class kfxCalcHost : public KorvaneStrategyHost
{
public:
    bool GetCreate2dToolpathPreviews() override { return true; }
    bool GetSwapTo3dWhenCalcToolpath() override { return false; }
};

// Finds the preview by the toolpath's UUID; null when there is no result or the document has no
// preview for it. A preview without paths still gets an empty contours array.
QJsonValue PreviewOf(KorvaneCadDoc& doc, const mcToolpath* result)
{
    if (!result)
        return QJsonValue::Null;
    const vcCadToolpathPreview* preview = doc.FindToolpathPreview(result->GetUUID());
    if (!preview)
        return QJsonValue::Null;
    QJsonObject item;
    item[QStringLiteral("kind")] = int(preview->GetStyle());
    item[QStringLiteral("width")] = preview->GetToolDiameter();
    item[QStringLiteral("widthInMM")] = preview->IsDiameterInMM();
    item[QStringLiteral("startMarker")] = preview->HasStartMarkers();
    QJsonArray contours;
    if (const vdContourGroup* paths = preview->GetPaths()) {
        for (POSITION pos = paths->GetHeadPosition(); pos;) {
            const vdContour* contour = paths->GetNext(pos);
            std::string text;
            vdContourFixture::WriteContour(*contour, text);
            contours.append(QString::fromStdString(text));
        }
    }
    item[QStringLiteral("contours")] = contours;
    return item;
}

// The defaults describe a metric job of 1000 x 1000 x 20. The pair lists keep command-line order
// and repeated names, which matters for params: they are applied in that order, so the last value
// given for a name stands.
struct CalcOptions
{
    QString kind;
    QString fixture;
    QString jobPath;
    bool inMM = true;
    double size[3] = {1000.0, 1000.0, 20.0};
    int zOrigin = 0;
    QString toolSpec;
    QString clearToolSpec;
    std::vector<std::pair<QString, QString>> params;
    std::vector<std::pair<QString, QString>> kindOptions;
    bool interactive = false;
    std::vector<int> answers;
    QString out;
    QString outManager;
    QString outJob;
};

// False after printing the error (status set). `command` gives the usage line of an error; with a kind the first
// argument is the kind's word and the second the fixture, without one the first is the fixture.
bool ParseOptions(const QStringList& args, CalcOptions& o, int& status, const kfxCommand& command = s_calc,
                  bool withKind = true)
{
    // Index of the fixture: options start at index 2 with a kind and at index 1 without one.
    const int first = withKind ? 1 : 0;
    if (args.size() < first + 1) {
        status = kfxUsageError(command);
        return false;
    }
    if (withKind)
        o.kind = args[0];
    o.fixture = args[first];
    for (int i = first + 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // The two plain flags are tested before this is used, so they may stand last; any other
        // option in the last place is a usage error.
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--inch")) {
            o.inMM = false;
        } else if (a == QLatin1String("--interactive")) {
            o.interactive = true;
        } else if (!hasValue) {
            status = kfxUsageError(command);
            return false;
        } else if (a == QLatin1String("--job")) {
            o.jobPath = args[++i];
        } else if (a == QLatin1String("--size")) {
            const QStringList parts = args[++i].split(QLatin1Char(','));
            bool ok = parts.size() == 3;
            // A part has to be a strict number and also pass the job size rule; the loop stops at
            // the first that does not. Sizes before it are already overwritten, so o is not to be
            // used after a false return.
            for (int k = 0; ok && k < 3; ++k)
                ok = ParseDouble(parts[k], o.size[k]) &&
                     utCheckValue(o.size[k], utValueRules::kJobSize, utValueLimits{}) == utValueFault::None;
            if (!ok) {
                status = kfxFail(QStringLiteral("not a size W,H,T: %1").arg(args[i]));
                return false;
            }
        } else if (a == QLatin1String("--z-origin")) {
            bool ok = false;
            o.zOrigin = args[++i].toInt(&ok);
            if (!ok || o.zOrigin < 0 || o.zOrigin > 2) {
                status = kfxFail(QStringLiteral("not a Z origin 0-2: %1").arg(args[i]));
                return false;
            }
        } else if (a == QLatin1String("--tool")) {
            o.toolSpec = args[++i];
        } else if (a == QLatin1String("--clear-tool")) {
            o.clearToolSpec = args[++i];
        } else if (a == QLatin1String("--param")) {
            const QString& p = args[++i];
            // Splits at the first "=", so "NAME=a=b" gives the value "a=b". Position 0 means an
            // empty name and -1 no "=", and both are refused; an empty value is left for the
            // parameter's setter to judge.
            const qsizetype eq = p.indexOf(QLatin1Char('='));
            if (eq <= 0) {
                status = kfxFail(QStringLiteral("not a parameter NAME=VALUE: %1").arg(p));
                return false;
            }
            o.params.emplace_back(p.left(eq), p.mid(eq + 1));
        } else if (a == QLatin1String("--answers")) {
            QString error;
            if (!kfxParseAnswers(args[++i], o.answers, error)) {
                status = kfxFail(error);
                return false;
            }
        } else if (a == QLatin1String("--out")) {
            o.out = args[++i];
        } else if (a == QLatin1String("--out-manager")) {
            o.outManager = args[++i];
        } else if (a == QLatin1String("--out-job")) {
            // Options of the chosen kind are tried last, so a kind cannot redefine one of the
            // names above. It lists its names without the dashes, hence mid(2).
            o.outJob = args[++i];
        } else if (const kfxCalcKind* kind = kfxFindCalcKind(o.kind);
                   kind && a.startsWith(QLatin1String("--")) &&
                   std::find(kind->options.begin(), kind->options.end(), a.mid(2)) != kind->options.end()) {
            o.kindOptions.emplace_back(a.mid(2), args[++i]);
        } else {
            status = kfxUsageError(command);
            return false;
        }
    }
    return true;
}

QString KnownKinds()
{
    QStringList names;
    for (const kfxCalcKind* kind : kfxAllCalcKinds())
        names << QString::fromLatin1(kind->name);
    return names.join(QStringLiteral(", "));
}

// The job of the calculation, prepared as the header says, with `body` run over it while the host is installed;
// the exit status is the body's (2 after printing an error of the preparation).
int RunOnJob(const CalcOptions& o, const kfxCalcJobBody& body)
{
    vdContourFixture::ContourList contours;
    // The fixture is read before the session is made, so an unreadable file ends the command
    // early. With "-" the list stays empty and the job keeps just its own vectors.
    if (o.fixture != QLatin1String("-")) {
        try {
            contours = vdContourFixture::ReadFile(o.fixture);
        } catch (const vdContourFixtureError& e) {
            return kfxFail(QStringLiteral("%1: %2").arg(o.fixture, QString::fromStdString(e.what())));
        }
    }

    kfxJobSession session;
    kfxAnsweringSink messages;
    messages.answers = o.answers;
    // Installed before the job is opened, so that messages raised while opening it are recorded
    // and answered too. messages is declared first and so outlives this scope.
    utScopedMessageSink sink(&messages);
    KorvaneCadDoc& doc = session.Doc();
    if (!kfxOpenOrMakeJob(session, o.jobPath, o.inMM, o.size, o.zOrigin))
        return kfxFail(QStringLiteral("the job %1 cannot be read").arg(o.jobPath));
    if (!contours.empty()) {
        // Null entries are skipped and the others are released into the group, which is handed to
        // the document and not freed here.
        auto* group = new vdContourGroup(true);
        for (auto& contour : contours)
            if (contour)
                group->AddTail(contour.release());
        doc.AddContours(group, false, false, 0, false, nullptr, -1);
    }
    // Comes after AddContours so that the fixture's contours are selected along with the vectors
    // the job already had.
    kfxSelectEveryVector(doc);

    kfxCalcContext context;
    context.doc = &doc;
    // Read from the material block, not from o.inMM, because a job opened with --job brings its
    // own units. The tool specs below are read in these units, so they cannot be parsed earlier.
    context.inMM = mcGetMaterialBlock().IsInMM();
    context.interactive = o.interactive;
    context.makePreview = true;
    context.params = o.params;
    context.options = o.kindOptions;
    context.kind = o.kind;
    std::unique_ptr<mcTool> tool;
    std::unique_ptr<mcTool> clearTool;
    QString error;
    if (!o.toolSpec.isEmpty() && !(tool = kfxParseToolKeySpec(o.toolSpec, context.inMM, error)))
        return kfxFail(QStringLiteral("--tool: %1").arg(error));
    if (!o.clearToolSpec.isEmpty() && !(clearTool = kfxParseToolKeySpec(o.clearToolSpec, context.inMM, error)))
        return kfxFail(QStringLiteral("--clear-tool: %1").arg(error));
    // Plain pointers to tools owned by this function; a body must not keep them after it returns.
    context.tool = tool.get();
    context.clearTool = clearTool.get();

    kfxCalcHost host;
    host.SetCadDoc(&doc);
    context.host = &host;
    StrategyHost* previousHost = &GetStrategyHost();
    SetStrategyHost(&host);
    ValidateToolpathPosData();
    GetToolpathPosData(&context.setup);
    const int status = body(context, session, messages);
    // If this local host was already the one in force, putting it back would leave a pointer to an
    // object about to be destroyed, so null is set instead.
    SetStrategyHost(previousHost == &host ? nullptr : previousHost);
    return status;
}

int RunCalc(const QStringList& args)
{
    CalcOptions o;
    int status = 0;
    if (!ParseOptions(args, o, status))
        return status;
    const kfxCalcKind* kind = kfxFindCalcKind(o.kind);
    if (!kind)
        return kfxFail(QStringLiteral("unknown kind %1 (known: %2)").arg(o.kind, KnownKinds()));
    return RunOnJob(o, [&o, kind](kfxCalcContext& context, kfxJobSession& session,
                                  const utRecordingMessageSink& messages) {
        KorvaneCadDoc& doc = session.Doc();
        mcToolpath* result = kind->run(context);
        // A kind reports trouble through the context, and that is checked before a file is
        // written. A null result without it is a valid outcome: --out is skipped, the other files
        // are still written and the JSON shows null.
        if (context.Failed())
            return kfxFail(context.error);

        QString error;
        if (!o.out.isEmpty() && result &&
            !kfxWriteArchiveFile(o.out, [result](fwArchive& ar) { ar.WriteObject(result); }, error))
            return kfxFail(error);
        if (!o.outManager.isEmpty() &&
            !kfxWriteArchiveFile(o.outManager, [](fwArchive& ar) { mcGetToolpathManager().Serialize(ar); }, error))
            return kfxFail(error);
        if (!o.outJob.isEmpty() && !session.Job().WriteDocumentFile(o.outJob))
            return kfxFail(QStringLiteral("the job %1 cannot be written").arg(o.outJob));

        // The files come first, so a failed write gives an error message and no JSON.
        QJsonObject root;
        root[QStringLiteral("result")] = result ? kfxUuidValue(result->GetUUID()) : QJsonValue(QJsonValue::Null);
        root[QStringLiteral("toolpaths")] = kfxToolpathList(true);
        root[QStringLiteral("preview")] = PreviewOf(doc, result);
        root[QStringLiteral("messages")] = kfxMessageList(messages, false);
        return kfxPrintJson(QJsonDocument(root));
    });
}

} // namespace

// Registers the object by its address, and nothing removes it again, so a kind should be a global
// or static object.
kfxCalcKind::kfxCalcKind(const char* kindName, Function function) : name(kindName), run(function)
{
    KindRegistry().push_back(this);
}

// Option names are given without the leading dashes, as ParseOptions compares them after cutting
// those off.
kfxCalcKind::kfxCalcKind(const char* kindName, Function function, std::vector<QString> kindOptions)
    : name(kindName), run(function), options(std::move(kindOptions))
{
    KindRegistry().push_back(this);
}

const std::vector<const kfxCalcKind*>& kfxAllCalcKinds()
{
    return KindRegistry();
}

// Exact, case-sensitive match; the first kind registered under a name wins. On null, ParseOptions
// accepts no kind options and RunCalc reports an unknown kind.
const kfxCalcKind* kfxFindCalcKind(const QString& name)
{
    for (const kfxCalcKind* kind : KindRegistry())
        if (name == QLatin1String(kind->name))
            return kind;
    return nullptr;
}

// Passes a default rule instead of none, so the value still goes through utCheckValue in
// kfxApplyCalcParams; the int, bool and text versions set no rule and skip that step.
kfxCalcParam kfxCalcField(const char* name, double& field)
{
    return kfxCalcField(name, field, utValueRule{});
}

// The returned setter holds a reference to field, so the parameter table must not outlive the
// object the field belongs to; the same goes for the versions below. The setter does not check the
// rule, kfxApplyCalcParams does.
kfxCalcParam kfxCalcField(const char* name, double& field, const utValueRule& rule)
{
    return {QString::fromLatin1(name), [&field](const QString& value) { return ParseDouble(value, field); }, rule};
}

// Takes whole numbers alone: "3" passes, "3.0" is refused, and field keeps its value on a refusal.
kfxCalcParam kfxCalcField(const char* name, int32_t& field)
{
    return {QString::fromLatin1(name), [&field](const QString& value) {
                bool ok = false;
                const int v = value.trimmed().toInt(&ok);
                if (ok)
                    field = v;
                return ok;
            }};
}

// Takes 1, 0, true and false in upper or lower case; other texts, such as "yes", are refused and
// leave field as it was.
kfxCalcParam kfxCalcField(const char* name, bool& field)
{
    return {QString::fromLatin1(name), [&field](const QString& value) {
                const QString v = value.trimmed().toLower();
                if (v == QLatin1String("1") || v == QLatin1String("true"))
                    field = true;
                else if (v == QLatin1String("0") || v == QLatin1String("false"))
                    field = false;
                else
                    return false;
                return true;
            }};
}

kfxCalcParam kfxCalcField(const char* name, QString& field)
{
    return {QString::fromLatin1(name), [&field](const QString& value) {
                field = value;
                return true;
            }};
}

// Applies the parameters in command-line order and stops at the first bad one, with the reason in
// context. Those before it are already set by then, so a caller should give up on false. If the
// table has a name twice, the later entry is used, because the search runs to the end.
bool kfxApplyCalcParams(kfxCalcContext& context, const std::vector<kfxCalcParam>& table)
{
    for (const auto& [name, value] : context.params) {
        const kfxCalcParam* found = nullptr;
        for (const kfxCalcParam& p : table)
            if (p.name == name)
                found = &p;
        if (!found) {
            QStringList known;
            for (const kfxCalcParam& p : table)
                known << p.name;
            context.Fail(QStringLiteral("unknown parameter %1 of kind %2 (known: %3)")
                             .arg(name, context.kind, known.join(QStringLiteral(", "))));
            return false;
        }
        // The rule is checked before set runs, so a value that breaks it does not reach the field.
        // The limits are those of the current job, so the job has to be ready before parameters
        // are applied.
        if (found->rule) {
            const utValueLimits limits = GetJobValueLimits();
            const std::optional<double> number = utParseFiniteNumber(value);
            const utValueFault fault =
                number ? utCheckValue(*number, *found->rule, limits) : utValueFault::NotANumber;
            if (fault != utValueFault::None) {
                context.Fail(utValueFaultMessage(fault, name, *found->rule, limits));
                return false;
            }
        }
        if (!found->set(value)) {
            context.Fail(QStringLiteral("not a value of %1: %2").arg(name, value));
            return false;
        }
    }
    return true;
}

QJsonArray kfxCalcMessages(const utRecordingMessageSink& messages)
{
    return kfxMessageList(messages, false);
}

// With no kind, the first argument is the fixture and options of a kind are refused. Usage errors
// show the line of the command passed in.
int kfxRunOnCalcJob(const QStringList& args, const kfxCommand& command, const kfxCalcJobBody& body)
{
    CalcOptions o;
    int status = 0;
    if (!ParseOptions(args, o, status, command, false))
        return status;
    return RunOnJob(o, body);
}
