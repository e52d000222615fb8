#pragma once
// The kinds of `kfxtool calc`: each toolpath strategy that the command can run registers itself from a source file
// of its own with a static kfxCalcKind:
//
//     static mcToolpath* RunPocket(kfxCalcContext& context);
//     static const kfxCalcKind s_pocket("pocket", RunPocket);
//
// The command prepares the job before it calls the kind: the job read from --job or made as job-new makes it,
// the fixture's contours added as vectors and every vector of the job selected, a KorvaneStrategyHost over the
// job installed with SetStrategyHost, the material setup repaired (ValidateToolpathPosData) and copied into the
// context in the job's units (GetToolpathPosData), the tools parsed, messages recorded and answered from
// --answers. The kind then does what a new form of its strategy does: it builds its records with their defaults,
// the default name and a new association, applies the --param list through its table of field setters
// (kfxApplyCalcParams), runs the form's preparation of OnCalculate and calls the calculator with the context's
// interactive and make-preview flags. It returns the calculator's result (a toolpath of the toolpath manager) or
// null; the command prints the JSON of the manager, the preview and the messages. A kind that cannot run (an
// unknown parameter, a value the field does not take, a tool it needs but was not given) calls Fail and returns
// null: the command then prints that error and exits 2.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <cstdint>

#include "machining/mcToolpathPosData.h"
#include "util/utValueCheck.h"

class KorvaneCadDoc;
class KorvaneStrategyHost;
class mcTool;
class mcToolpath;

struct kfxCalcContext
{
    KorvaneCadDoc* doc = nullptr;           // the job
    KorvaneStrategyHost* host = nullptr;    // installed over the job
    bool inMM = true;                       // the job's units
    bool interactive = false;               // --interactive
    bool makePreview = true;                // the calculators' make-preview flag
    const mcTool* tool = nullptr;           // --tool, in the job's units; null when not given
    const mcTool* clearTool = nullptr;      // --clear-tool; null when not given
    mcToolpathPosData setup;                // the material setup, repaired, in the job's units
    std::vector<std::pair<QString, QString>> params; // every --param NAME=VALUE in command-line order
    std::vector<std::pair<QString, QString>> options; // the kind's own --NAME VALUE options (NAME without "--")
    QString kind;                           // the kind's name

    // Records why the kind cannot run; the command prints it and exits 2.
    void Fail(const QString& message)
    {
        if (error.isEmpty())
            error = message;
    }
    bool Failed() const { return !error.isEmpty(); }
    QString error;
};

// One settable record field of a kind: its name as --param gives it and a setter that takes the value's text and
// answers false when the text is not a value of the field; a number field has the value rule of the form's field
// (utValueCheck.h), which the value must pass within the job's limits before it is set.
struct kfxCalcParam
{
    QString name;
    std::function<bool(const QString& value)> set;
    std::optional<utValueRule> rule = {};
};

// Setters of the record field types. Numbers are read as C numbers (finite), integers as whole numbers, booleans
// as 1, 0, true or false, texts as given.
kfxCalcParam kfxCalcField(const char* name, double& field);
// A number field with its form field's rule (a depth, a value above 0, ...); the plain one takes the Number rule.
kfxCalcParam kfxCalcField(const char* name, double& field, const utValueRule& rule);
kfxCalcParam kfxCalcField(const char* name, int32_t& field);
kfxCalcParam kfxCalcField(const char* name, bool& field);
kfxCalcParam kfxCalcField(const char* name, QString& field);

// Applies the context's --param list in order through the table; the names are matched exactly. False, with the
// context failed, for a name the table does not have ("unknown parameter NAME of kind KIND (known: ...)"), a value
// its rule refuses (the form's message, naming the parameter) or one its setter refuses.
bool kfxApplyCalcParams(kfxCalcContext& context, const std::vector<kfxCalcParam>& table);

struct kfxCalcKind
{
    using Function = mcToolpath* (*)(kfxCalcContext& context);

    const char* name; // the KIND word of the command line
    Function run;
    std::vector<QString> options; // the names (without "--") of the kind's own options, each taking a value

    kfxCalcKind(const char* kindName, Function function);
    kfxCalcKind(const char* kindName, Function function, std::vector<QString> kindOptions);
};

// The recorded messages as the calc commands print them: [{"text", "flags"}].
class utRecordingMessageSink;
class QJsonArray;
class kfxJobSession;
struct kfxCommand;
QJsonArray kfxCalcMessages(const utRecordingMessageSink& messages);

// Commands that work on the job calc prepares (FIXTURE [--job JOB.krf] [--inch] [--size W,H,T] [--z-origin 0|1|2]
// [--tool SPEC] [--clear-tool SPEC] [--interactive] [--answers N,...], without a kind): the job prepared as for a
// kind, then `body` with the context (no kind), the session and the recorded messages; the exit status is the
// body's, or 2 after an error of the arguments or the preparation (printed).
using kfxCalcJobBody =
    std::function<int(kfxCalcContext& context, kfxJobSession& session, const utRecordingMessageSink& messages)>;
int kfxRunOnCalcJob(const QStringList& args, const kfxCommand& command, const kfxCalcJobBody& body);

// Every registered kind, in registration order, and a kind by its name (null when none has it).
const std::vector<const kfxCalcKind*>& kfxAllCalcKinds();
const kfxCalcKind* kfxFindCalcKind(const QString& name);
