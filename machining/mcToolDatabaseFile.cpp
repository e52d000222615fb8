/*
 * Reads and writes a tool database as a version, a count and then that many tool objects. Load
 * hands back owned tools and a result code, while Save builds the whole file in memory through
 * Write before it touches the disk. The two AndReport methods wrap them and show the message text
 * in a box.
 */
#include "machining/mcToolDatabaseFile.h"

#include "machining/mcTool.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "resources/kfxStringTable.h"
#include "util/utMessageBox.h"

#include <QFile>
#include <QSaveFile>

#include <exception>

namespace {

QString Formatted(unsigned stringId, const QString& path)
{
    return kfxLoadString(stringId).replace(QStringLiteral("%s"), path);
}

} // namespace

mcToolDatabaseFile::LoadResult mcToolDatabaseFile::Load(const QString& path,
                                                        std::vector<std::unique_ptr<mcTool>>& tools, QString* message)
{
    // Declared before the archive that reads from it, so it outlives that archive.
    fwDiskFile file;
    if (path.isEmpty() || !file.Open(QFile::encodeName(path).toStdString(), fwDiskFile::modeRead))
        return LOAD_NOT_OPENED;
    try {
        fwArchive ar(&file, fwArchive::load);
        int32_t version = 0;
        ar >> version;
        // Tested before the count is read, since the layout of a later version is unknown here.
        // The caller's list is still untouched at this point.
        if (version >= 3) {
            if (message)
                *message = QStringLiteral("ERROR: Tooldatabase written by later version of program");
            return LOAD_LATER_VERSION;
        }
        int32_t count = 0;
        ar >> count;
        if (count < 0)
            throw fwTextException("mcToolDatabaseFile - invalid tool count");
        // No room is reserved for the count: a damaged count ends at the end of the file.
        for (int32_t i = 0; i < count; ++i) {
            mcTool* tool = ar.ReadObjectOf<mcTool>();
            // Every tool of a database is its own object: a null or a reference to a tool read before is damage
            // (the list must own each tool once).
            if (!tool || !ar.LastObjectWasNew())
                throw fwTextException("mcToolDatabaseFile - invalid tool reference");
            // The list takes ownership at once, so a failure at a later tool leaks none of the
            // earlier ones. Those stay in the list: if the third of five tools is damaged,
            // LOAD_DAMAGED comes back with two tools appended.
            tools.emplace_back(tool);
        }
    } catch (const std::exception&) {
        if (message)
            *message = Formatted(255, path);
        return LOAD_DAMAGED;
    }
    return LOAD_OK;
}

mcToolDatabaseFile::LoadResult mcToolDatabaseFile::LoadAndReport(const QString& path,
                                                                 std::vector<std::unique_ptr<mcTool>>& tools)
{
    QString message;
    const LoadResult result = Load(path, tools, &message);
    // A file that could not be opened gets no box, since Load sets no message for it; the caller
    // learns of it from the result alone.
    if (result == LOAD_LATER_VERSION || result == LOAD_DAMAGED)
        utMessageBox(message);
    return result;
}

std::vector<uint8_t> mcToolDatabaseFile::Write(const std::vector<const mcTool*>& tools)
{
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        ar << kVersion << int32_t(tools.size());
        // Load refuses a null or a repeated reference, so the list should name distinct, existing
        // tools.
        for (const mcTool* tool : tools)
            ar.WriteObject(tool);
        // The archive is closed and destroyed before TakeData, so nothing still writes to the
        // memory file when its bytes are taken.
        ar.Close();
    }
    return file.TakeData();
}

bool mcToolDatabaseFile::Save(const QString& path, const std::vector<const mcTool*>& tools, QString* message)
{
    const QString failure = Formatted(254, path);
    std::vector<uint8_t> bytes;
    try {
        // Done before the output is opened, so a tool that fails to serialize leaves the existing
        // database as it was.
        bytes = Write(tools);
    } catch (const std::exception&) {
        if (message)
            *message = failure;
        return false;
    }
    // The new file is written beside the old one and renamed over it only when complete.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        if (message)
            *message = failure;
        return false;
    }
    if (out.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size())) {
        out.cancelWriting();
        if (message)
            *message = failure;
        return false;
    }
    // The backup must be made before commit, which replaces the old file. QFile::copy does not
    // overwrite, so the previous backup is removed first.
    if (QFile::exists(path)) {
        const QString backup = path + QStringLiteral(".bak");
        QFile::remove(backup);
        QFile::copy(path, backup);
    }
    // Until this succeeds the path still holds the old database.
    if (!out.commit()) {
        if (message)
            *message = failure;
        return false;
    }
    return true;
}

bool mcToolDatabaseFile::SaveAndReport(const QString& path, const std::vector<const mcTool*>& tools)
{
    QString message;
    // Each way Save can return false sets the message first, so the box below has a text.
    if (Save(path, tools, &message))
        return true;
    utMessageBox(message);
    return false;
}
