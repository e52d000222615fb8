#pragma once
// Lists folders and the entries in them: the post-processor definitions, the single-line fonts, the simulation
// textures and the gadget scripts are found with it, and scripts know it as "DirectoryReader" (its entries as
// "DirectoryEntry" and "FileEntry").
//
// A reader first builds a list of folders (one folder, or a folder with every folder below it), then collects
// the entries matching a wildcard pattern in every listed folder, then sorts them. Patterns know "*" (any run of
// characters) and "?" (one character) and match without regard to case ("*.pp" finds "X.PP"); a pattern ending
// in ".*" also matches names without a dot, so "*.*" matches every name. Paths use "/".

#include <QString>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The attribute bits of a found entry.
enum utFileAttributes : uint32_t
{
    UT_FILE_ATTRIBUTE_READONLY = 0x1,
    UT_FILE_ATTRIBUTE_HIDDEN = 0x2,
    UT_FILE_ATTRIBUTE_DIRECTORY = 0x10,
    UT_FILE_ATTRIBUTE_ARCHIVE = 0x20,
    UT_FILE_ATTRIBUTE_DEVICE = 0x40,
    UT_FILE_ATTRIBUTE_NORMAL = 0x80,
    UT_FILE_ATTRIBUTE_REPARSE_POINT = 0x400
};

// One listed folder.
struct utDirEntry
{
    QString path;

    // The path as UTF-8 text (the entry's "Name" for scripts).
    std::string GetName() const;
};

// One found entry.
struct utFileEntry
{
    QString path;               // the folder's path, "/" and the entry's name
    bool IsDirectory = false;   // the entry is a folder
    uint32_t attributes = 0;    // utFileAttributes bits
    uint64_t creationTime = 0;  // file time: 100-nanosecond units since 1 January 1601 (UTC)
    uint64_t lastWriteTime = 0; // the same units
    uint64_t size = 0;          // bytes

    // The path as UTF-8 text (the entry's "Name" for scripts).
    std::string GetName() const;
    uint64_t GetSize() const { return size; }
};

class utDirRead
{
public:
    // The sort orders of SortFiles (scripts know them by these names).
    enum SortOrder
    {
        SORT_NONE = 0,
        SORT_ALPHA = 1,      // the path, without regard to case
        SORT_WRITE_DATE = 2, // the last-write time
        SORT_SIZE = 3        // the size
    };

    utDirRead() = default;
    virtual ~utDirRead();

    // Appends the folders to search: with `recursive` every folder below the root first (each one after all
    // folders below it), then the root itself. The list is not emptied first. A folder that cannot be read adds
    // nothing below it. True.
    bool BuildDirectoryList(const QString& root, bool recursive);
    bool BuildDirectoryList(const char* root, bool recursive);

    // Appends to the file list, from every listed folder in order, the entries matching `pattern`: files when
    // `files`, folders when `folders` ("." and ".." never). The list is not emptied first. False when memory ran
    // out; the entries found so far are kept.
    bool GetFiles(const QString& pattern, bool files, bool folders);
    bool GetFiles(const char* pattern, bool files, bool folders);

    // A stable sort by one of the SortOrder keys; descending gives exactly the reverse of ascending. Another
    // order leaves the list as it is. True.
    bool SortFiles(int order, bool descending);
    // Sorts the folder list by path without regard to case, ascending. True.
    bool SortDirs();

    bool ClearFiles();
    bool ClearDirs();

    unsigned NumberOfDirs() const { return unsigned(m_dirs.size()); }
    unsigned NumberOfFiles() const { return unsigned(m_files.size()); }
    // 1-based; 0 or an index above the count gives an empty entry.
    utDirEntry& DirAtIndex(unsigned index);
    utFileEntry& FileAtIndex(unsigned index);

    // The root of the last BuildDirectoryList.
    const QString& GetRootPath() const { return m_rootPath; }

    // Removes white space at the end, then every path separator at the end ("/" or "\\"); a path made of
    // separators only keeps one "/" (the root folder).
    static void StripTrailingSeparators(QString& path);

    // True when `name` matches the wildcard `pattern` (see above).
    static bool MatchesPattern(const QString& name, const QString& pattern);

private:
    // The folders above the one being read, by device and inode, so that a link back up is not followed.
    using FolderChain = std::vector<std::pair<uint64_t, uint64_t>>;
    void AddSubDirectories(const QString& folder, FolderChain& chain);
    bool AddFiles(const QString& folder, const QString& pattern, bool files, bool folders);

    std::vector<utDirEntry> m_dirs;
    std::vector<utFileEntry> m_files;
    QString m_rootPath;
    utFileEntry m_emptyFile;
    utDirEntry m_emptyDir;
};
