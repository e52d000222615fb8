// kfxtool default-tools-dump FORM FILE
//     The tools of a form's default tools file read by that form's rules (FORM the form's class name, e.g.
//     uiPocketMachineForm). Prints {"version" (null when the file cannot be opened), "tools": [tool dump or null,
//     one per slot the form reads], "messages"}.
// kfxtool default-tools-write FORM FILE --tool SPEC [--tool2 SPEC|same]
//     Writes the form's default tools file (the tools as kfxToolKeySpec.h reads them, in millimetres; "same" makes
//     the second tool the first one). Prints {"written", "bytes", "messages"}; a form that never writes its file
//     is an error.

#include "machining/mcTool.h"
#include "platform/fw/fwRuntimeClass.h"
#include "strategies/DefaultToolsFile.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxToolKeySpec.h"
#include "util/utMessageBox.h"
#include "util/utUnits.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace {

int RunDump(const QStringList& args);
int RunWrite(const QStringList& args);
const kfxCommand s_dumpCommand{"default-tools-dump", "default-tools-dump FORM FILE", RunDump};
const kfxCommand s_writeCommand{"default-tools-write", "default-tools-write FORM FILE --tool SPEC [--tool2 SPEC|same]",
                                RunWrite};

QJsonValue ToolJson(const mcTool* tool)
{
    if (!tool)
        return QJsonValue::Null;
    QJsonObject out;
    tool->Dump(out);
    out.insert(QStringLiteral("class"), QString::fromLatin1(tool->GetRuntimeClass()->m_name));
    return out;
}

QJsonArray MessagesJson(const utRecordingMessageSink& sink)
{
    QJsonArray messages;
    for (const auto& m : sink.messages)
        messages.append(m.text);
    return messages;
}

const DefaultToolsFormat* FormOf(const QString& name, QString& error)
{
    const DefaultToolsFormat* format = FindDefaultToolsFormat(name);
    if (!format) {
        QStringList names;
        for (const DefaultToolsFormat& f : DefaultToolsFormats())
            names << QString::fromLatin1(f.formClass);
        error = QStringLiteral("not a form with default tools: %1 (%2)").arg(name, names.join(QStringLiteral(", ")));
    }
    return format;
}

int RunDump(const QStringList& args)
{
    if (args.size() != 2)
        return kfxUsageError(s_dumpCommand);
    QString error;
    const DefaultToolsFormat* format = FormOf(args[0], error);
    if (!format)
        return kfxFail(error);
    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);
    const DefaultTools tools = ReadDefaultTools(*format, args[1]);
    QJsonArray list{ToolJson(tools.tool.get())};
    if (format->count > 1)
        list.append(ToolJson(tools.secondTool.get()));
    QJsonObject out;
    out.insert(QStringLiteral("version"), tools.opened ? QJsonValue(tools.version) : QJsonValue(QJsonValue::Null));
    out.insert(QStringLiteral("tools"), list);
    out.insert(QStringLiteral("messages"), MessagesJson(sink));
    return kfxPrintJson(QJsonDocument(out));
}

int RunWrite(const QStringList& args)
{
    if (args.size() < 4)
        return kfxUsageError(s_writeCommand);
    QString error;
    const DefaultToolsFormat* format = FormOf(args[0], error);
    if (!format)
        return kfxFail(error);
    if (!format->written)
        return kfxFail(QStringLiteral("%1 never writes its default tools").arg(args[0]));
    std::unique_ptr<mcTool> tool;
    std::unique_ptr<mcTool> second;
    bool same = false;
    for (qsizetype i = 2; i < args.size(); ++i) {
        const QString& a = args[i];
        if (i + 1 >= args.size() || (a != QLatin1String("--tool") && a != QLatin1String("--tool2")))
            return kfxUsageError(s_writeCommand);
        const QString& toolText = args[++i];
        if (a == QLatin1String("--tool2") && toolText == QLatin1String("same")) {
            same = true;
            continue;
        }
        std::unique_ptr<mcTool> parsed = kfxParseToolKeySpec(toolText, InMM(), error);
        if (!parsed)
            return kfxFail(error);
        (a == QLatin1String("--tool") ? tool : second) = std::move(parsed);
    }
    if (!tool)
        return kfxUsageError(s_writeCommand);
    if (format->count < 2 && (second || same))
        return kfxFail(QStringLiteral("%1 keeps one tool").arg(args[0]));
    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);
    const bool written = WriteDefaultTools(*format, args[1], tool.get(), same ? tool.get() : second.get());
    QJsonObject out;
    out.insert(QStringLiteral("written"), written);
    out.insert(QStringLiteral("bytes"), written ? QFileInfo(args[1]).size() : 0);
    out.insert(QStringLiteral("messages"), MessagesJson(sink));
    return kfxPrintJson(QJsonDocument(out));
}

} // namespace
