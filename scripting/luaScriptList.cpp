/*
 * Builds a flat, ordered list of gadgets from folders on disk, shows it as a menu and leads a
 * chosen command back to its entry. A scan appends a folder entry and then that folder's files, so
 * position alone tells which popup a file belongs to. Building the menu and looking up a command
 * walk the same list and number the file entries alike, so both need the same first id and no new
 * scan in between.
 */
#include "scripting/luaScriptList.h"

#include "resources/kfxStringTable.h"
#include "util/utCommandBar.h"
#include "util/utDirRead.h"

namespace {

int g_scriptCount = 0;

// The display name of a folder: the text after its last separator without its leading "_" and digits.
QString FolderDisplayName(const QString& folder)
{
    QString name = folder.mid(folder.lastIndexOf(u'/') + 1);
    // Strips the whole leading run, so "_02_Tools" gives "Tools" and a numeric prefix can set the
    // order of folders without showing in the menu. A name of digits alone ends up empty.
    while (!name.isEmpty() && (name.front() == u'_' || (name.front() >= u'0' && name.front() <= u'9')))
        name.remove(0, 1);
    return name;
}

} // namespace

QString luaScriptInfo::MakeMenuText(const QString& path)
{
    QString text = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = text.lastIndexOf(u'.');
    if (dot >= 0)
        text.truncate(dot);
    text.replace(u'_', u' ');
    // Searched in a lower-case copy, so "Post-Wait.exe" gives "Post". A match at position 0 is not
    // cut, which keeps the text from becoming empty.
    const qsizetype wait = text.toLower().indexOf(QLatin1String("-wait"));
    if (wait > 0)
        text.truncate(wait);
    return text;
}

luaScriptList::luaScriptList() = default;

luaScriptList::~luaScriptList()
{
    Clear();
}

// Destroys the entries, so pointers obtained from GetScriptForCommand are invalid afterwards; a
// repeated Scan has the same effect.
void luaScriptList::Clear()
{
    m_entries.clear();
    m_folderName.clear();
    m_firstBase.clear();
    m_secondBase.clear();
    m_includePrograms = false;
}

bool luaScriptList::Scan(const QString& folderName, const QString& firstBase, const QString& secondBase,
                         bool includePrograms)
{
    const bool scannedBefore = !m_firstBase.isEmpty();
    if (scannedBefore)
        Clear();
    // Stored after Clear, which resets it to false.
    m_includePrograms = includePrograms;
    if (folderName.isEmpty() || firstBase.isEmpty())
        return false;
    m_folderName = folderName;
    m_firstBase = firstBase;
    if (!ScanFolder(firstBase, folderName, includePrograms))
        return false;
    if (!secondBase.isEmpty()) {
        m_secondBase = secondBase;
        ScanFolder(secondBase, folderName, includePrograms);
    }
    g_scriptCount = GetCount();
    return true;
}

bool luaScriptList::ScanFolder(const QString& base, const QString& folderName, bool includePrograms)
{
    utDirRead folders;
    // The two parts are joined as they are, so the separator has to come with them, as in
    // "/opt/app/" and "Gadgets".
    folders.BuildDirectoryList(base + folderName, true);
    folders.SortDirs();
    for (unsigned d = 1; d <= folders.NumberOfDirs(); ++d) {
        const QString folder = folders.DirAtIndex(d).path;
        const QString display = FolderDisplayName(folder);
        utDirRead files;
        files.BuildDirectoryList(folder, false);
        files.GetFiles(QStringLiteral("*.lua"), true, false);
        files.GetFiles(QStringLiteral("*.KorvaneGadget"), true, false);
        if (includePrograms) {
            files.GetFiles(QStringLiteral("*.exe"), true, false);
            files.GetFiles(QStringLiteral("*.bat"), true, false);
        }
        files.SortFiles(utDirRead::SORT_ALPHA, false);
        for (unsigned f = 1; f <= files.NumberOfFiles(); ++f) {
            const QString path = files.FileAtIndex(f).path;
            // Tested inside the file loop, so a folder without matching files adds no entry and
            // makes no empty popup.
            if (f == 1 && display.compare(folderName, Qt::CaseInsensitive) != 0) {
                auto entry = std::make_unique<luaScriptInfo>();
                entry->path = display;
                entry->menuText = luaScriptInfo::MakeMenuText(display);
                entry->folder = true;
                m_entries.push_back(std::move(entry));
            }
            auto entry = std::make_unique<luaScriptInfo>();
            entry->path = path;
            entry->menuText = luaScriptInfo::MakeMenuText(path);
            if (includePrograms) {
                const QString lower = path.toLower();
                entry->program = lower.indexOf(QLatin1String(".exe")) > 0 || lower.indexOf(QLatin1String(".bat")) > 0;
                entry->batchFile = lower.indexOf(QLatin1String(".bat")) > 0;
                // Read from the path because the menu text has lost the suffix: "Nest-wait.bat"
                // shows as "Nest" with program, batchFile and wait all set.
                entry->wait = lower.contains(QLatin1String("-wait.exe")) || lower.contains(QLatin1String("-wait.bat"));
            }
            m_entries.push_back(std::move(entry));
        }
    }
    return true;
}

bool luaScriptList::BuildMenu(utCommandBar* bar, int firstCommandId, unsigned titleStringId) const
{
    if (!bar)
        return true;
    bool found = false;
    const QString caption = kfxLoadString(titleStringId, &found);
    // With 5 controls the popup goes to index 4; the clamp keeps an empty bar from giving -1.
    utCommandBar* gadgets = bar->InsertPopup(std::max(0, bar->GetControlCount() - 1), found ? caption : QString());
    if (!gadgets)
        return true;
    utCommandBar* current = gadgets;
    int id = firstCommandId;
    for (const auto& entry : m_entries) {
        if (entry->folder) {
            utCommandBar* popup = gadgets->InsertPopup(gadgets->GetControlCount(), entry->menuText);
            if (popup)
                current = popup;
        } else {
            // The id advances here only, in step with GetScriptForCommand.
            current->AddCommand(id++, entry->menuText);
        }
    }
    return true;
}

// With first id 100 and the entries file, folder, file, command 101 gives the second file; ids
// outside the range give null.
const luaScriptInfo* luaScriptList::GetScriptForCommand(int firstCommandId, int commandId) const
{
    int id = firstCommandId;
    for (const auto& entry : m_entries) {
        if (entry->folder)
            continue;
        if (id == commandId)
            return entry.get();
        ++id;
    }
    return nullptr;
}

luaScriptList& luaGetScriptList()
{
    static luaScriptList list;
    return list;
}

int luaGetScriptCount()
{
    return g_scriptCount;
}
