#pragma once
// The default tools of the toolpath forms: each form keeps the tools of its last successful calculation in a
// file of the folder "Defaults" of the installation folder, named after the form with the extension ".default".
// The file is an archive: int32 version, int32 count of tool slots, then the tools as framework objects (a second
// slot may hold the null object).
//
// Reading never fails loudly for a file that is missing or of a version the form does not read (nothing is read,
// no message); a short or damaged file, or an object that is not a tool, shows "Error loading default tools\n<path>"
// and keeps the tools read before the fault. Writing goes through a temporary file beside the old one that is
// renamed over it only when complete; a failed write keeps the old file and shows
// "Error saving default tools\n<path>".

#include "machining/mcTool.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class fwArchive;

// How one form's file is read and written.
struct DefaultToolsFormat
{
    enum Reader
    {
        // Version 1 only: the count is read and ignored, then one tool.
        OneTool,
        // Version 2 or lower: count, first tool; the second only from version 2 and with a count above 1.
        Pocket,
        // Version 1 only: the count is read and ignored, then two tools; a second slot that refers back to the
        // first tool gives no second tool.
        TwoTools,
    };

    const char* formClass; // the form's class name, e.g. "uiPocketMachineForm"
    const char* fileName;  // e.g. "PocketMachine.default"
    int32_t version;       // the version written
    int32_t count;         // the count written: 1 or 2
    bool written;          // false: the form only reads its file
    Reader reader;
};

// Every form's format, in the order of the forms.
const std::vector<DefaultToolsFormat>& DefaultToolsFormats();
// The format of a form by its class name (case-sensitive), or null.
const DefaultToolsFormat* FindDefaultToolsFormat(const QString& formClass);
// The file of the form: the installation folder, "Defaults/" and the file name.
QString DefaultToolsPath(const DefaultToolsFormat& format);

// The tools of a default tools file. Either may be null.
struct DefaultTools
{
    int32_t version = 0;   // the version read (0 when the file could not be opened)
    bool opened = false;   // the file was opened
    bool accepted = false; // its version is one the form reads
    bool failed = false;   // reading stopped at a fault (the message was shown)
    std::unique_ptr<mcTool> tool;
    std::unique_ptr<mcTool> secondTool;
};

// Reads the tools of a form's file by the format's rules (see DefaultToolsFormat::Reader).
DefaultTools ReadDefaultTools(const DefaultToolsFormat& format, const QString& path);
// The same from an archive; throws the archive's or the tool's exception at a fault, keeping in `out` the tools
// read before it.
void ReadDefaultToolsArchive(const DefaultToolsFormat& format, fwArchive& ar, DefaultTools& out);

// The bytes a form writes: its version, its count, the tool and, for two slots, the second tool or the null
// object (the carving form's also null when the second tool is the first tool itself).
std::vector<uint8_t> DefaultToolsBytes(const DefaultToolsFormat& format, const mcTool* tool, const mcTool* secondTool);
// Writes the file as above; false (after the message) when it could not be written, the old file kept. A form
// that never writes its file writes nothing and returns false without a message.
bool WriteDefaultTools(const DefaultToolsFormat& format, const QString& path, const mcTool* tool,
                       const mcTool* secondTool);
