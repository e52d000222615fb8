// kfxtool save-check JOB --pp FILE.pp [--visible-only] [--hide NAME]... [--current NAME]
//                    [--wrap x|y --answer D,surface|centre|cancel]
//     What the save-toolpath form shows for the job's toolpaths with that post-processor: the check of the output
//     and the list of the toolpaths it would write (--visible-only sets the output-visible flag; --hide hides the
//     toolpath of that name first, --current makes it the current one). With --wrap, the wrap settings of an output
//     through a post-processor wrapping X or Y, --answer standing for the rotary dialog (its diameter and Z zero
//     choice, or Cancel; without it the dialog is cancelled). The settings live in a folder of this run.
//     Prints {"valid", "text", "list", "wrap": null | {"ok", "diameter", "zOffset", "dialog": null | {"axis",
//     "unit", "angle", "diameter"}}, "messages"}: "text" the reason of a failed check ("" when valid), "list" the
//     list text or null when nothing is listed, "dialog" what the dialog showed when it opened.

#include "app/KorvaneJobFile.h"
#include "app/KorvaneStrategyHost.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathOutputHeader.h"
#include "machining/mcToolpathSaver.h"
#include "resources/kfxStringTable.h"
#include "strategies/OutputCheck.h"
#include "strategies/StrategyHost.h"
#include "strategies/WrapOutput.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxJobSession.h"
#include "util/utMessageSink.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <cmath>

namespace {

int RunSaveCheck(const QStringList& args);
const kfxCommand s_saveCheck("save-check",
                             "save-check JOB --pp FILE.pp [--visible-only] [--hide NAME]... [--current NAME] "
                             "[--wrap x|y --answer D,surface|centre|cancel]",
                             RunSaveCheck);

struct Answer
{
    bool given = false;
    bool cancel = true;
    double diameter = 0.0;
    bool zOnSurface = false;
};

bool ParseAnswer(const QString& text, Answer& answer)
{
    answer.given = true;
    if (text == QLatin1String("cancel")) {
        answer.cancel = true;
        return true;
    }
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    bool ok = false;
    answer.diameter = parts[0].toDouble(&ok);
    if (!ok || !std::isfinite(answer.diameter))
        return false;
    if (parts[1] == QLatin1String("surface"))
        answer.zOnSurface = true;
    else if (parts[1] == QLatin1String("centre"))
        answer.zOnSurface = false;
    else if (parts[1] == QLatin1String("cancel"))
        return true;
    else
        return false;
    answer.cancel = false;
    return true;
}

int FindToolpath(const QString& name)
{
    const mcToolpathManager& manager = mcGetToolpathManager();
    for (int i = 0; i < manager.GetCount(); ++i)
        if (manager.GetToolpath(i)->GetName() == name)
            return i;
    return -1;
}

// The job's host for the run: the job, no windows.
class SaveCheckHost : public KorvaneStrategyHost
{
public:
    explicit SaveCheckHost(KorvaneCadDoc* doc) : m_previous(&GetStrategyHost())
    {
        SetCadDoc(doc);
        SetStrategyHost(this);
    }
    ~SaveCheckHost() override { SetStrategyHost(m_previous); }

private:
    StrategyHost* m_previous;
};

int RunSaveCheck(const QStringList& args)
{
    if (args.isEmpty())
        return kfxUsageError(s_saveCheck);
    const QString jobPath = args[0];
    QString ppPath, current, wrap;
    QStringList hidden;
    bool visibleOnly = false;
    Answer answer;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--visible-only")) {
            visibleOnly = true;
            continue;
        }
        if (i + 1 >= args.size())
            return kfxUsageError(s_saveCheck);
        const QString& v = args[++i];
        if (a == QLatin1String("--pp"))
            ppPath = v;
        else if (a == QLatin1String("--hide"))
            hidden.append(v);
        else if (a == QLatin1String("--current"))
            current = v;
        else if (a == QLatin1String("--wrap") && (v == QLatin1String("x") || v == QLatin1String("y")))
            wrap = v;
        else if (a == QLatin1String("--answer")) {
            if (!ParseAnswer(v, answer))
                return kfxFail(QStringLiteral("not an answer D,surface|centre|cancel: %1").arg(v));
        } else
            return kfxUsageError(s_saveCheck);
    }
    if (ppPath.isEmpty() || (answer.given && wrap.isEmpty()))
        return kfxUsageError(s_saveCheck);

    QTemporaryDir settingsFolder;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());

    kfxJobSession session;
    if (!KorvaneOpenDocumentFile(session.Job(), session.Doc(), jobPath))
        return kfxFail(QStringLiteral("\"%1\" cannot be read as a job").arg(jobPath));
    SaveCheckHost host(&session.Doc());
    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);

    const QFileInfo pp(ppPath);
    const QString ppAbsolute = pp.absoluteFilePath();
    mcToolpathSaver::ClearPostProcessorList();
    mcToolpathSaver::LoadPostProcessorList(pp.absolutePath(),
                                           [&](const mcPostPInfo& e) { return e.m_path == ppAbsolute; });
    if (mcToolpathSaver::GetPostProcessorList().empty()) {
        mcGetToolpathManager().DeleteAllToolpaths();
        return kfxFail(QStringLiteral("\"%1\" is not a post-processor definition that loads").arg(ppPath));
    }
    mcToolpathSaver::SetSelectedIndex(0);
    const mcPostPInfo* post = &mcToolpathSaver::GetPostProcessorList().front();

    mcToolpathManager& manager = mcGetToolpathManager();
    for (const QString& name : hidden) {
        const int index = FindToolpath(name);
        if (index < 0) {
            manager.DeleteAllToolpaths();
            return kfxFail(QStringLiteral("the job has no toolpath \"%1\"").arg(name));
        }
        manager.SetToolpathVisible(index, false, false);
    }
    if (!current.isEmpty()) {
        const int index = FindToolpath(current);
        if (index < 0) {
            manager.DeleteAllToolpaths();
            return kfxFail(QStringLiteral("the job has no toolpath \"%1\"").arg(current));
        }
        manager.SetCurrentToolpath(index, false);
    }
    SetOutputVisibleToolpaths(visibleOnly);

    QJsonObject root;
    QString text;
    const bool valid = ValidateOutput(visibleOnly, post, &text);
    root[QStringLiteral("valid")] = valid;
    root[QStringLiteral("text")] = valid ? QString() : text;
    const std::vector<mcToolpath*> toolpaths =
        valid ? ToolpathsToOutput(visibleOnly, post) : std::vector<mcToolpath*>();
    root[QStringLiteral("list")] = toolpaths.empty() ? QJsonValue() : QJsonValue(OutputListText(toolpaths));

    QJsonValue wrapValue;
    if (!wrap.isEmpty()) {
        QJsonValue dialogValue;
        const WrapDialogFunction dialog = [&](WrapDialogRequest& request) {
            QJsonObject shown;
            shown[QStringLiteral("axis")] = kfxLoadString(request.wrapX ? 524 : 525);
            shown[QStringLiteral("unit")] = kfxLoadString(request.inMM ? 125 : 126);
            shown[QStringLiteral("angle")] =
                request.diameter > 0.0 ? WrapAngleText(request.wrappedLength, request.diameter) : QString();
            shown[QStringLiteral("diameter")] = request.diameter;
            dialogValue = shown;
            // The dialog's OK is disabled for a diameter that is not above 0.
            if (answer.cancel || !(answer.diameter > 0.0))
                return false;
            request.diameter = answer.diameter;
            request.zOnSurface = answer.zOnSurface;
            return true;
        };
        mcToolpathOutputHeader header;
        const bool ok = ConfigureWrappedOutput(wrap == QLatin1String("x"), &header, dialog);
        QJsonObject w;
        w[QStringLiteral("ok")] = ok;
        w[QStringLiteral("diameter")] = ok ? QJsonValue(header.m_reserved[0]) : QJsonValue();
        w[QStringLiteral("zOffset")] = ok ? QJsonValue(header.m_reserved[1]) : QJsonValue();
        w[QStringLiteral("dialog")] = dialogValue;
        wrapValue = w;
    }
    root[QStringLiteral("wrap")] = wrapValue;
    QJsonArray messages;
    for (const QJsonValue& m : session.Messages())
        messages.append(m.toObject().value(QStringLiteral("text")));
    for (const auto& m : sink.messages)
        messages.append(m.text);
    root[QStringLiteral("messages")] = messages;
    manager.DeleteAllToolpaths();
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
