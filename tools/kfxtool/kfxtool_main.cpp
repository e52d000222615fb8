// kfxtool: the developer's command-line window into the program's file formats and algorithms.
// "kfxtool COMMAND ARGS..." runs one command of the registry (kfxCommands.h). This is the commands library's entry,
// which the program's front (front/kfxtool.cpp) loads and calls with the program's arguments.

#include "tools/kfxtool/front/kfxToolEntry.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QApplication>
#include <QCoreApplication>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

namespace {

// The vector is a local static so that it exists on first use. Command objects in different source
// files are constructed in no fixed order before main, and the first of them must already find a
// registry to add itself to.
std::vector<const kfxCommand*>& Registry()
{
    static std::vector<const kfxCommand*> commands;
    return commands;
}

void PrintUsage(std::FILE* out)
{
    // Sorts a copy, since the registry's own order is just the order in which the command objects
    // happened to be constructed.
    std::vector<const kfxCommand*> commands = kfxAllCommands();
    std::sort(commands.begin(), commands.end(),
              [](const kfxCommand* a, const kfxCommand* b) { return std::strcmp(a->name, b->name) < 0; });
    std::fputs("usage: kfxtool COMMAND [ARGS...]\ncommands:\n", out);
    for (const kfxCommand* command : commands)
        std::fprintf(out, "  kfxtool %s\n", command->usage);
}

void PrintLine(std::FILE* out, const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // Keeps a message on one output line even when its text has line breaks; "a\r\nb" comes out
    // with two spaces between the letters.
    bytes.replace('\n', ' ');
    bytes.replace('\r', ' ');
    std::fprintf(out, "%s\n", bytes.constData());
}

} // namespace

kfxCommand::kfxCommand(const char* commandName, const char* commandUsage, Function function)
    : name(commandName), usage(commandUsage), run(function)
{
    // The registry keeps the bare address, so a command has to be an object that lives as long as
    // the program, such as a namespace-level constant.
    Registry().push_back(this);
}

kfxCommand::kfxCommand(const char* commandName, const char* commandUsage, Function function, bool withWidgets)
    : kfxCommand(commandName, commandUsage, function)
{
    widgets = withWidgets;
}

const std::vector<const kfxCommand*>& kfxAllCommands()
{
    return Registry();
}

const kfxCommand* kfxFindCommand(const QString& name)
{
    for (const kfxCommand* command : Registry())
        if (name == QLatin1String(command->name))
            return command;
    return nullptr;
}

// Returns 0 so that a command can end with "return kfxPrintJson(...)"; kfxFail and kfxUsageError
// return 2 for the same use.
int kfxPrintJson(const QJsonDocument& doc)
{
    const QByteArray bytes = doc.toJson(QJsonDocument::Indented);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    return 0;
}

int kfxFail(const QString& message)
{
    PrintLine(stderr, QStringLiteral("kfxtool: ") + message);
    return 2;
}

int kfxUsageError(const kfxCommand& command)
{
    PrintLine(stderr, QStringLiteral("usage: kfxtool ") + QString::fromUtf8(command.usage));
    return 2;
}

int kfxToolMain(int argc, char** argv)
{
    // A command that opens forms needs the widget application, without a screen unless one is asked for.
    const kfxCommand* first = argc > 1 ? kfxFindCommand(QString::fromLocal8Bit(argv[1])) : nullptr;
    std::unique_ptr<QCoreApplication> application;
    if (first && first->widgets) {
        // Has to be set before the QApplication is constructed, which picks its platform plugin
        // then. A value already in the environment wins, so forms can still be shown on a real
        // screen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Comes after the application object because on Unix its constructor applies the user's
    // locale, under which C number functions may expect a decimal comma.
    std::setlocale(LC_NUMERIC, "C");

    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.isEmpty()) {
        PrintUsage(stderr);
        return 2;
    }
    const QString name = args.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("help")) {
        PrintUsage(stdout);
        return 0;
    }
    const kfxCommand* command = kfxFindCommand(name);
    if (!command) {
        std::fprintf(stderr, "kfxtool: unknown command \"%s\"\n", name.toUtf8().constData());
        PrintUsage(stderr);
        return 2;
    }
    // An exception that leaves a command becomes a one-line message and exit code 2 instead of
    // ending the process abnormally.
    try {
        return command->run(args);
    } catch (const std::exception& e) {
        return kfxFail(QString::fromUtf8(e.what()));
    }
}
