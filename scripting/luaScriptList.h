#pragma once
// The gadgets: Lua scripts (".lua", ".KorvaneGadget") and, when asked for, programs (".exe", ".bat") in the folder
// "Gadgets" of the installation and its sub-folders, listed once at start-up into one process-wide list that the
// main frame shows as the "Gadgets" menu: one popup per sub-folder with gadgets, one command per file, numbered
// from the first command id over the gadget entries in list order.

#include <QString>

#include <memory>
#include <vector>

class utCommandBar;

// One entry of the list: a gadget file, or a folder that starts a popup.
struct luaScriptInfo
{
    QString path;     // the gadget's full path; the cleaned folder name for a folder entry
    QString menuText; // the file (or folder) name without extension, "_" as blanks, cut before "-wait"
    bool folder = false;
    bool program = false;   // ".exe" or ".bat"
    bool batchFile = false; // ".bat": started hidden
    bool wait = false;      // "-wait.exe" or "-wait.bat": waited for

    // The menu text of a path (see above).
    static QString MakeMenuText(const QString& path);
};

class luaScriptList
{
public:
    luaScriptList();
    ~luaScriptList();
    luaScriptList(const luaScriptList&) = delete;
    luaScriptList& operator=(const luaScriptList&) = delete;

    // Rebuilds the list from <base><folderName> of the first base folder and then of the second (when given):
    // false when the folder name or the first base folder is empty.
    bool Scan(const QString& folderName, const QString& firstBase, const QString& secondBase, bool includePrograms);
    // Adds the entries of one base folder: every folder below <base><folderName> in path order without regard
    // to case, each with a folder entry before its first file (not the root), then its files by name.
    bool ScanFolder(const QString& base, const QString& folderName, bool includePrograms);
    void Clear();

    // Adds the gadget popup (caption: string `titleStringId`) before the bar's last control; folder entries make
    // popups at its top level, gadget entries commands of the current popup from `firstCommandId` up. True.
    bool BuildMenu(utCommandBar* bar, int firstCommandId, unsigned titleStringId) const;
    // The gadget entry of the command (folder entries do not count), or null.
    const luaScriptInfo* GetScriptForCommand(int firstCommandId, int commandId) const;

    const std::vector<std::unique_ptr<luaScriptInfo>>& GetEntries() const { return m_entries; }
    int GetCount() const { return int(m_entries.size()); }

private:
    std::vector<std::unique_ptr<luaScriptInfo>> m_entries;
    QString m_folderName;
    QString m_firstBase;
    QString m_secondBase;
    bool m_includePrograms = false;
};

// The process-wide gadget list.
luaScriptList& luaGetScriptList();
// The number of entries (folders included) after the last scan: the gadget command range.
int luaGetScriptCount();
