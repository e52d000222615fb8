#pragma once
// The tool database file (".tool_db"): the user's library of cutters as one flat list. The file is an archive of
// the version (2), the count and every tool as a class-tagged object, in the order the user arranged them.
// Readers accept every version below 3.
//
// Saving builds the whole file in memory first and then replaces the old file in one rename, keeping the previous
// file beside it as "<name>.bak": a failed save never leaves a broken database behind.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class mcTool;

class mcToolDatabaseFile
{
public:
    static constexpr int32_t kVersion = 2;

    enum LoadResult
    {
        LOAD_OK,            // every tool read
        LOAD_NOT_OPENED,    // no file, or it cannot be opened: nothing read, nothing to report
        LOAD_LATER_VERSION, // version 3 or above: no tool read
        LOAD_DAMAGED,       // the tools before the damage were appended
    };

    // Appends the tools of the file to `tools`. On a failure worth reporting `message` (when given) receives the
    // text the user is shown.
    static LoadResult Load(const QString& path, std::vector<std::unique_ptr<mcTool>>& tools, QString* message);
    // Load, showing the message of a failure with the program's message box.
    static LoadResult LoadAndReport(const QString& path, std::vector<std::unique_ptr<mcTool>>& tools);

    // The bytes of a database of these tools (an exception of a tool's archive passes through).
    static std::vector<uint8_t> Write(const std::vector<const mcTool*>& tools);
    // Writes the database; false (with the message in `message`) when it could not be written, the old file
    // being left as it was.
    static bool Save(const QString& path, const std::vector<const mcTool*>& tools, QString* message);
    // Save, showing the message of a failure with the program's message box.
    static bool SaveAndReport(const QString& path, const std::vector<const mcTool*>& tools);
};
