#pragma once
// The command registry of kfxtool. Each command lives in its own source file and registers itself with a
// static kfxCommand:
//
//     static int RunMyCommand(const QStringList& args);
//     static const kfxCommand s_myCommand{"my-command", "my-command FILE [--flag]", RunMyCommand};
//
// A command receives the arguments after its name, prints its result as JSON on standard output and
// returns 0; on an error it prints one line on standard error and returns 2 (kfxFail does both).

#include <QJsonDocument>
#include <QString>
#include <QStringList>

#include <vector>

struct kfxCommand
{
    using Function = int (*)(const QStringList& args);

    const char* name;  // the word after "kfxtool"
    const char* usage; // one line: the command and its arguments
    Function run;
    bool widgets = false; // the command opens forms: it runs with a widget application on the offscreen platform

    kfxCommand(const char* commandName, const char* commandUsage, Function function);
    kfxCommand(const char* commandName, const char* commandUsage, Function function, bool withWidgets);
};

// Every registered command, in registration order.
const std::vector<const kfxCommand*>& kfxAllCommands();
const kfxCommand* kfxFindCommand(const QString& name);

// Prints `doc` on standard output (indented) and returns 0.
int kfxPrintJson(const QJsonDocument& doc);
// Prints "kfxtool: <message>" as one line on standard error and returns 2.
int kfxFail(const QString& message);
// A usage error of `command`: its usage line on standard error; returns 2.
int kfxUsageError(const kfxCommand& command);
