/*
 * Reads and writes small per-form archives that hold one or two tools, driven by a fixed table of
 * formats. A form's class name leads to its table row, the row gives the path and the reader kind,
 * and the two archive functions turn bytes into tools and back. Reading puts each result straight
 * into the caller's DefaultTools, so whatever was read before a fault survives it. Writing builds
 * the whole archive in memory before it touches the disk. Exceptions stop at ReadDefaultTools and
 * WriteDefaultTools, which turn them into a flag or a false result plus a message.
 */
#include "strategies/DefaultToolsFile.h"

#include "machining/mcTool.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "util/utInstallFolder.h"
#include "util/utMessageBox.h"

#include <QFile>
#include <QSaveFile>

#include <exception>

namespace {

void ShowFileError(const char* what, const QString& path)
{
    utMessageBox(QString::fromLatin1(what) + QLatin1Char('\n') + path, MB_OK | MB_USERICON);
}

// A tool object of the archive, owned by the caller when it is new; null for the null object and for a back
// reference (whose object belongs to the slot that read it first).
std::unique_ptr<mcTool> ReadTool(fwArchive& ar, const mcTool* earlier, bool& backReference)
{
    mcTool* tool = ar.ReadObjectOf<mcTool>();
    backReference = tool && !ar.LastObjectWasNew();
    if (backReference) {
        // The first slot is read with a null earlier tool, so a back reference there throws. In
        // the second slot a reference to the first tool gives null, because two unique_ptrs on one
        // object would delete it twice.
        if (tool != earlier)
            throw fwArchiveException(fwArchiveException::badIndex,
                                     "DefaultTools - a tool slot refers to an object of another slot");
        return nullptr;
    }
    return std::unique_ptr<mcTool>(tool);
}

} // namespace

const std::vector<DefaultToolsFormat>& DefaultToolsFormats()
{
    using F = DefaultToolsFormat;
    // Built on the first call and kept for the life of the program, so references and row pointers
    // handed out stay valid.
    static const std::vector<DefaultToolsFormat> formats = {
        {"uiProfileMachineForm", "ProfileMachine.default", 1, 1, true, F::OneTool},
        {"uiPocketMachineForm", "PocketMachine.default", 2, 2, true, F::Pocket},
        {"uiKerfixForm", "Kerfix.default", 1, 2, true, F::TwoTools},
        {"uiDrillForm", "Drilling.default", 1, 1, true, F::OneTool},
        {"uiQuickEngraveDialog", "QuickEngrave.default", 1, 1, true, F::OneTool},
        {"uiTextureForm", "Texture.default", 1, 1, true, F::OneTool},
        {"uiBevelCarveForm", "BevelCarving.default", 1, 1, true, F::OneTool},
        {"uiFlutingForm", "Fluting.default", 1, 1, true, F::OneTool},
        {"uiFinishMachineForm", "FinishMachine.default", 1, 1, false, F::OneTool},
        {"uiRoughMachineForm", "RoughMachine.default", 1, 1, false, F::OneTool},
    };
    return formats;
}

const DefaultToolsFormat* FindDefaultToolsFormat(const QString& formClass)
{
    for (const DefaultToolsFormat& f : DefaultToolsFormats())
        if (formClass == QLatin1String(f.formClass))
            return &f;
    return nullptr;
}

QString DefaultToolsPath(const DefaultToolsFormat& format)
{
    return GetInstallFolder() + QStringLiteral("Defaults/") + QString::fromLatin1(format.fileName);
}

void ReadDefaultToolsArchive(const DefaultToolsFormat& format, fwArchive& ar, DefaultTools& out)
{
    ar >> out.version;
    // The version is tested before anything else is read, so a refused file leaves both tools null
    // and failed false.
    out.accepted = format.reader == DefaultToolsFormat::Pocket ? out.version <= 2 : out.version == 1;
    if (!out.accepted)
        return;
    // The count has to be read even where the reader ignores it, since the first tool follows it
    // in the archive.
    int32_t count = 0;
    ar >> count;
    bool backReference = false;
    out.tool = ReadTool(ar, nullptr, backReference);
    // A Pocket file of version 1 with count 2 gives one tool, and one of version 2 with count 2
    // gives two. TwoTools reads its second slot whatever the count says.
    const bool second = format.reader == DefaultToolsFormat::TwoTools ||
                        (format.reader == DefaultToolsFormat::Pocket && out.version >= 2 && count > 1);
    if (second)
        out.secondTool = ReadTool(ar, out.tool.get(), backReference);
}

DefaultTools ReadDefaultTools(const DefaultToolsFormat& format, const QString& path)
{
    DefaultTools out;
    fwDiskFile file;
    if (!file.Open(QFile::encodeName(path).toStdString(), fwDiskFile::modeRead))
        return out;
    out.opened = true;
    try {
        fwArchive ar(&file, fwArchive::load);
        ReadDefaultToolsArchive(format, ar, out);
    } catch (const std::exception&) {
        out.failed = true;
        ShowFileError("Error loading default tools", path);
    }
    return out;
}

std::vector<uint8_t> DefaultToolsBytes(const DefaultToolsFormat& format, const mcTool* tool, const mcTool* secondTool)
{
    fwMemFile file;
    fwArchive ar(&file, fwArchive::store);
    ar << format.version << format.count;
    ar.WriteObject(tool);
    if (format.count > 1) {
        // The carving form writes no second tool when its area-clear tool is the carving tool itself.
        const bool same = format.reader == DefaultToolsFormat::TwoTools && secondTool == tool;
        ar.WriteObject(same ? nullptr : secondTool);
    }
    ar.Close();
    return file.TakeData();
}

bool WriteDefaultTools(const DefaultToolsFormat& format, const QString& path, const mcTool* tool,
                       const mcTool* secondTool)
{
    if (!format.written)
        return false;
    bool ok = false;
    try {
        // An exception while the tools are being serialised comes before the output file is
        // opened.
        const std::vector<uint8_t> bytes = DefaultToolsBytes(format, tool, secondTool);
        // Written beside the old file and renamed over it only when complete.
        QSaveFile out(path);
        // The chain reaches commit() only after a write of the full length. A QSaveFile destroyed
        // without commit() discards its temporary file, which is what leaves the old one in place.
        ok = out.open(QIODevice::WriteOnly) &&
             out.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size()) &&
             out.commit();
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok)
        ShowFileError("Error saving default tools", path);
    return ok;
}
