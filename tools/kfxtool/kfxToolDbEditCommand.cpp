// kfxtool tooldb-edit FILE [--types K,...] [--edit INDEX] [--inch] [--locked] [--recalc-rates]
//     Runs the tool database dialog's rules over the database FILE (picker mode; with --edit the tool at INDEX is
//     edited alone and the file is never written) with the actions read from standard input, one a line:
//       new | select I | type K | set FIELD VALUE | percent stepover|clear P
//       updown angle|stepover|clear|number up|down | apply | apply-shift-ctrl | copy | copy-shift-ctrl | delete
//       move up|down | answer yes|no|cancel | ok | cancel
//     FIELD is name, diameter, angle, tip, stepdown, stepover, clear, feed, plunge, spindle, number, units (0 mm,
//     1 in) or rates (0-5). "select I" is a click on item I; question 256 is answered by the last "answer". After
//     the dialog opens and after each action one JSON line is printed:
//     {"names", "selected", "type", "name", "fields", "percent", "locked", "modified", "apply", "messages"}.

#include "machining/mcTool.h"
#include "machining/mcToolDatabaseFile.h"
#include "machining/mcToolDbEditor.h"
#include "tools/kfxtool/kfxCommands.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

// Declared ahead because the command object takes its address and the body in turn uses that
// object.
int RunToolDbEdit(const QStringList& args);
const kfxCommand s_toolDbEdit("tooldb-edit",
                              "tooldb-edit FILE [--types K,...] [--edit INDEX] [--inch] [--locked] [--recalc-rates]",
                              RunToolDbEdit);

// Answers question 256 with the last "answer" given.
class AnsweringSink : public utRecordingMessageSink
{
public:
    // Every box is recorded before it is answered, so its text reaches the next JSON line. The
    // mask strips the icon and default-button bits, leaving the button set to compare; a box with
    // any other button set gets OK.
    int Show(const QString& text, unsigned flags, const QString& caption) override
    {
        utRecordingMessageSink::Show(text, flags, caption);
        return (flags & MB_TYPEMASK) == MB_YESNOCANCEL ? answer : IDOK;
    }
    int answer = IDCANCEL;
};

// Used both ways: State prints each of these fields under its word, and "set" looks the word up
// here. Units and rates are absent because they are indexes with handlers of their own, not field
// texts.
const std::pair<const char*, mcToolDbEditor::Field> kFields[] = {
    {"name", mcToolDbEditor::F_NAME},           {"diameter", mcToolDbEditor::F_DIAMETER},
    {"angle", mcToolDbEditor::F_ANGLE},         {"tip", mcToolDbEditor::F_TIP},
    {"stepdown", mcToolDbEditor::F_PASS_DEPTH}, {"stepover", mcToolDbEditor::F_STEPOVER},
    {"clear", mcToolDbEditor::F_CLEAR},         {"feed", mcToolDbEditor::F_FEED},
    {"plunge", mcToolDbEditor::F_PLUNGE},       {"spindle", mcToolDbEditor::F_SPINDLE},
    {"number", mcToolDbEditor::F_NUMBER}};

// Reads the editor without changing it but empties the sink, so each printed line carries just the
// messages shown since the line before. Calling it twice for one action would lose messages from
// the second line.
QJsonObject State(const mcToolDbEditor& e, AnsweringSink& sink)
{
    QJsonObject o;
    o.insert(QStringLiteral("names"), QJsonArray::fromStringList(e.GetListNames()));
    o.insert(QStringLiteral("selected"), e.GetListSelection());
    o.insert(QStringLiteral("type"), e.GetType());
    o.insert(QStringLiteral("name"), e.GetFieldText(mcToolDbEditor::F_NAME));
    QJsonObject fields;
    for (const auto& [name, field] : kFields)
        fields.insert(QString::fromLatin1(name), e.GetFieldText(field));
    fields.insert(QStringLiteral("units"), e.GetUnitsIndex());
    fields.insert(QStringLiteral("rates"), e.GetRateUnits());
    o.insert(QStringLiteral("fields"), fields);
    // The order is fixed: stepover percent first, clear percent second.
    o.insert(QStringLiteral("percent"), QJsonArray{e.GetFieldText(mcToolDbEditor::F_STEPOVER_PERCENT),
                                                   e.GetFieldText(mcToolDbEditor::F_CLEAR_PERCENT)});
    o.insert(QStringLiteral("locked"), !e.AreEditsEnabled());
    o.insert(QStringLiteral("modified"), e.IsModified());
    o.insert(QStringLiteral("apply"), e.IsApplyEnabled());
    QJsonArray messages;
    for (const auto& m : sink.messages)
        messages.append(m.text);
    sink.messages.clear();
    o.insert(QStringLiteral("messages"), messages);
    return o;
}

void PrintLine(const QJsonObject& o)
{
    const QByteArray b = QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
    // Flushed after each line so that a program driving the command through pipes can read the
    // state before it sends its next action.
    std::fflush(stdout);
}

int RunToolDbEdit(const QStringList& args)
{
    if (args.isEmpty())
        return kfxUsageError(s_toolDbEdit);
    mcToolDbEditor::Options o;
    o.databasePath = args[0];
    o.useMachineList = false;
    o.useJobUnits = false;
    // The types allowed when --types is not given; 7 is not among them.
    o.allowedTypes = {0, 1, 2, 3, 4, 5, 6, 8, 9};
    int editIndex = -1;
    bool recalc = false;
    // Options start after FILE, which must come first. One that lacks its value fails the size
    // test and falls through to the usage error.
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--inch"))
            o.jobInMM = false;
        else if (a == QLatin1String("--locked"))
            o.databaseLocked = true;
        else if (a == QLatin1String("--recalc-rates"))
            recalc = true;
        else if (a == QLatin1String("--types") && i + 1 < args.size()) {
            // The list given replaces the default one instead of adding to it.
            o.allowedTypes.clear();
            for (const QString& k : args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts))
                o.allowedTypes.push_back(k.toInt());
        } else if (a == QLatin1String("--edit") && i + 1 < args.size())
            editIndex = args[++i].toInt();
        else
            return kfxUsageError(s_toolDbEdit);
    }
    // The settings of this run live in a folder of its own.
    QTemporaryDir settings;
    // QSettings objects that already exist keep their path, so the folder is set before the
    // profile value below is written.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    utWriteProfileBool(QStringLiteral("AppDefaults"), QStringLiteral("RecalcFeedratesWhenChangeUnits"), recalc);
    AnsweringSink sink;
    // Declared after the sink so that it is destroyed first and the scope never outlasts the sink
    // it points to.
    utScopedMessageSink scope(&sink);
    // Declared before the editor, which gets a bare pointer to one of these tools and must be
    // destroyed before them.
    std::vector<std::unique_ptr<mcTool>> tools;
    if (editIndex >= 0) {
        mcToolDatabaseFile::Load(args[0], tools, nullptr);
        // The load result is not looked at; a file that yields no tools ends here too, as any
        // index is then too large.
        if (editIndex >= int(tools.size()))
            return kfxFail(QStringLiteral("the database holds no tool %1").arg(editIndex));
        o.toolToEdit = tools[size_t(editIndex)].get();
        o.passDepthShown = true;
        o.typeChangeable = false;
    }
    // The editor's callback captures this by reference, so it stands before the editor and each
    // action can switch the simulated keys.
    bool shiftCtrl = false;
    mcToolDbEditor e(o);
    // Set before the dialog opens, so the real keyboard is not asked during the run.
    e.isShiftAndControlDown = [&] { return shiftCtrl; };
    e.OnInitDialog();
    // The opening state, printed before any input is read, so the output has one line more than
    // the actions carried out.
    PrintLine(State(e, sink));
    QTextStream in(stdin);
    QString line;
    while (in.readLineInto(&line)) {
        const QStringList w = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A blank line is no action and prints nothing.
        if (w.isEmpty())
            continue;
        const QString& c = w[0];
        const QString a1 = w.size() > 1 ? w[1] : QString();
        // The direction is the third word in "updown angle up" but the second in "move up". Any
        // word other than "up" counts as down.
        const bool up = w.size() > 2 ? w[2] == QLatin1String("up") : a1 == QLatin1String("up");
        bool ended = false;
        if (c == QLatin1String("new"))
            e.OnNewTool();
        else if (c == QLatin1String("select"))
            e.OnListClick(a1.toInt());
        else if (c == QLatin1String("type"))
            e.OnTypeChange(a1.toInt());
        else if (c == QLatin1String("set") && w.size() >= 2) {
            // Takes the rest of the line after the second space, so "set name Long cutter" gives
            // "Long cutter". With nothing there the value is empty and a text field is cleared.
            const QString value = line.trimmed().section(QLatin1Char(' '), 2);
            if (a1 == QLatin1String("units"))
                e.OnUnitsChange(value.toInt());
            else if (a1 == QLatin1String("rates"))
                e.OnRateUnitsChange(value.toInt());
            else {
                bool known = false;
                for (const auto& [name, field] : kFields)
                    if (a1 == QLatin1String(name)) {
                        e.SetFieldText(field, value);
                        known = true;
                    }
                // An unknown word ends the whole run with an error instead of being skipped, and
                // no state line follows.
                if (!known)
                    return kfxFail(QStringLiteral("unknown field: %1").arg(a1));
            }
        } else if (c == QLatin1String("percent") && w.size() == 3)
            e.SetFieldText(a1 == QLatin1String("clear") ? mcToolDbEditor::F_CLEAR_PERCENT
                                                        : mcToolDbEditor::F_STEPOVER_PERCENT,
                           w[2]);
        else if (c == QLatin1String("updown") && w.size() == 3) {
            if (a1 == QLatin1String("angle"))
                e.OnAngleStep(up);
            else if (a1 == QLatin1String("stepover") || a1 == QLatin1String("clear"))
                e.OnPercentStep(a1 == QLatin1String("clear"), up);
            else if (a1 == QLatin1String("number"))
                e.OnToolNumberStep(up);
            else
                return kfxFail(QStringLiteral("unknown up-down: %1").arg(a1));
        } else if (c == QLatin1String("apply") || c == QLatin1String("apply-shift-ctrl")) {
            // The keys are held down just for this call: "apply" leaves them up,
            // "apply-shift-ctrl" presses them, and they are let go right after so that later
            // actions do not see them.
            shiftCtrl = c != QLatin1String("apply");
            e.Apply(false);
            shiftCtrl = false;
        } else if (c == QLatin1String("copy") || c == QLatin1String("copy-shift-ctrl")) {
            shiftCtrl = c != QLatin1String("copy");
            e.OnCopyTool();
            shiftCtrl = false;
        } else if (c == QLatin1String("delete"))
            e.OnDeleteTool();
        else if (c == QLatin1String("move"))
            e.OnMoveTool(up);
        else if (c == QLatin1String("answer"))
            sink.answer = a1 == QLatin1String("yes") ? IDYES : a1 == QLatin1String("no") ? IDNO : IDCANCEL;
        else if (c == QLatin1String("ok"))
            ended = e.OnOK();
        else if (c == QLatin1String("cancel")) {
            e.OnCancel();
            ended = true;
        } else
            return kfxFail(QStringLiteral("unknown action: %1").arg(line));
        // Printed before the loop is left, so the closing action shows its state and messages as
        // well.
        PrintLine(State(e, sink));
        if (ended)
            break;
    }
    // Input that runs out without "ok" or "cancel" also ends with success, and neither handler is
    // called.
    return 0;
}

} // namespace
