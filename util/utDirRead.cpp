/*
 * Walks a folder tree, keeps the folders found in m_dirs, and gathers into m_files the entries of
 * those folders that match a wildcard, with their attributes, size and 1601-based times. The
 * folder list has to be built before the files are asked for, because the file search visits just
 * what m_dirs holds at that moment. Both lists are appended to, so repeated calls add up until the
 * matching clear call. Sorting reorders a list in place, and entries are then read by an index
 * that starts at 1.
 */
#include "util/utDirRead.h"

#include "util/utText.h"

#include <QFile>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <utility>

namespace {
// Folders nest at most this deep below a root; deeper ones (a loop through mounts) are not listed.
constexpr int kMaxDepth = 256;

// Seconds from 1 January 1601 to 1 January 1970.
constexpr int64_t kFileTimeEpochOffset = 11644473600LL;

// Counts 100-nanosecond ticks since 1601. Second 1 of 1970 with 250 ns gives (1 + 11644473600) *
// 10000000 + 2 = 116444736010000002. Times before 1601 become 0, since the result has no sign.
uint64_t ToFileTime(int64_t seconds, uint32_t nanoseconds)
{
    const int64_t s = seconds + kFileTimeEpochOffset;
    if (s < 0)
        return 0;
    return uint64_t(s) * 10000000ULL + nanoseconds / 100;
}

QString JoinPath(const QString& folder, const QString& name)
{
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

// What the file system tells of one entry of an open folder. False when it tells nothing.
struct EntryInfo
{
    bool isDirectory = false;
    uint32_t attributes = 0;
    uint64_t creationTime = 0;
    uint64_t lastWriteTime = 0;
    uint64_t size = 0;
    dev_t device = 0;
    ino_t inode = 0;
};

// The name is resolved relative to the open folder dirFd, so no full path is needed. On false,
// info keeps what it held before.
bool Inspect(int dirFd, const char* name, EntryInfo& info)
{
    struct statx link = {};
    // The entry is first read without following links; otherwise a link could not be told from its
    // target.
    if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &link) != 0)
        return false;
    const bool isLink = S_ISLNK(link.stx_mode);
    struct statx target = link;
    // A link is taken as what it points to; a dangling one as the link itself.
    if (isLink && statx(dirFd, name, 0, STATX_BASIC_STATS | STATX_BTIME, &target) != 0)
        target = link;

    info = EntryInfo();
    info.isDirectory = S_ISDIR(target.stx_mode);
    if (info.isDirectory)
        info.attributes |= UT_FILE_ATTRIBUTE_DIRECTORY;
    if (isLink)
        info.attributes |= UT_FILE_ATTRIBUTE_REPARSE_POINT;
    if (name[0] == '.')
        info.attributes |= UT_FILE_ATTRIBUTE_HIDDEN;
    // Goes by the permission bits alone: mode 0444 counts as read-only, 0644 does not, whoever is
    // asking.
    if (!(target.stx_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        info.attributes |= UT_FILE_ATTRIBUTE_READONLY;
    if (S_ISCHR(target.stx_mode) || S_ISBLK(target.stx_mode))
        info.attributes |= UT_FILE_ATTRIBUTE_DEVICE;
    // The normal attribute stands only by itself, for an entry that earned none of the others.
    if (info.attributes == 0)
        info.attributes = UT_FILE_ATTRIBUTE_NORMAL;

    info.lastWriteTime = ToFileTime(target.stx_mtime.tv_sec, target.stx_mtime.tv_nsec);
    // Not every file system keeps the birth time; the last write is the best answer then.
    if (target.stx_mask & STATX_BTIME)
        info.creationTime = ToFileTime(target.stx_btime.tv_sec, target.stx_btime.tv_nsec);
    else
        info.creationTime = info.lastWriteTime;
    info.size = info.isDirectory ? 0 : target.stx_size;
    // Puts the device number in the same form as st_dev, so that these ids can be compared with
    // the one stat gives for the root.
    info.device = makedev(target.stx_dev_major, target.stx_dev_minor);
    info.inode = target.stx_ino;
    return true;
}

// Calls fn(name, info) for every entry of the folder but "." and ".."; nothing when it cannot be read.
template <class Fn> void ForEachEntry(const QString& folder, Fn&& fn)
{
    if (folder.isEmpty())
        return;
    const QByteArray encoded = QFile::encodeName(folder);
    DIR* dir = opendir(encoded.constData());
    if (!dir)
        return;
    // Closes the folder on every way out, including an exception thrown by fn, such as a failed
    // allocation while a list grows.
    struct Closer
    {
        DIR* d;
        ~Closer() { closedir(d); }
    } closer{dir};
    const int fd = dirfd(dir);
    while (const dirent* e = readdir(dir)) {
        const char* name = e->d_name;
        if ((name[0] == '.' && name[1] == '\0') || (name[0] == '.' && name[1] == '.' && name[2] == '\0'))
            continue;
        EntryInfo info;
        // An entry that vanished after readdir returned it, or that cannot be examined, is skipped
        // and the walk goes on.
        if (!Inspect(fd, name, info))
            continue;
        fn(QFile::decodeName(name), info);
    }
}

// Both strings must already be case-folded. Remembering the last "*" is enough. With "a.b.c" and
// "*.c", the first "." matches but "b" is not "c", so the "*" grows to take "a.b" and the rest
// then matches.
bool FoldedMatch(const QString& name, const QString& pattern)
{
    // Iterative wildcard match: on a mismatch after a "*", let the "*" take one more character.
    qsizetype n = 0, p = 0;
    qsizetype starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over match nothing at all, so "abc*" accepts "abc".
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}
} // namespace

std::string utDirEntry::GetName() const
{
    return utLPCTSTR_Char(path);
}

std::string utFileEntry::GetName() const
{
    return utLPCTSTR_Char(path);
}

utDirRead::~utDirRead() = default;

void utDirRead::StripTrailingSeparators(QString& path)
{
    qsizetype end = path.size();
    while (end > 0 && path[end - 1].isSpace())
        --end;
    const qsizetype withSeparators = end;
    while (end > 0 && (path[end - 1] == u'/' || path[end - 1] == u'\\'))
        --end;
    // Only separators were left, so "//" becomes "/" and not an empty path. Text of nothing but
    // spaces does become empty.
    if (end == 0 && withSeparators > 0) {
        path = QStringLiteral("/");
        return;
    }
    path.truncate(end);
}

bool utDirRead::MatchesPattern(const QString& name, const QString& pattern)
{
    const QString n = name.toCaseFolded();
    const QString p = pattern.toCaseFolded();
    if (FoldedMatch(n, p))
        return true;
    // "name.*" also finds "name", and "*.*" every name.
    return p.endsWith(QStringLiteral(".*")) && FoldedMatch(n, p.chopped(2));
}

// The root is added last, after everything below it. An unreadable root still gives true and one
// entry; an empty root gives an entry with an empty path, which GetFiles passes over.
bool utDirRead::BuildDirectoryList(const QString& root, bool recursive)
{
    m_rootPath = root;
    m_rootPath.replace(u'\\', u'/');
    StripTrailingSeparators(m_rootPath);
    if (recursive && !m_rootPath.isEmpty()) {
        FolderChain chain;
        struct stat st = {};
        if (stat(QFile::encodeName(m_rootPath).constData(), &st) == 0)
            chain.emplace_back(uint64_t(st.st_dev), uint64_t(st.st_ino));
        AddSubDirectories(m_rootPath, chain);
    }
    m_dirs.push_back(utDirEntry{m_rootPath});
    return true;
}

bool utDirRead::BuildDirectoryList(const char* root, bool recursive)
{
    return BuildDirectoryList(utChar_LPCTSTR(root), recursive);
}

// Adds subfolders before their parent: for root/a/b the order is b, a, then the root. The chain
// holds the ids of the folders from the root down to this one, so each push needs its pop. Only
// ancestors are compared, so two links side by side to one folder are both entered.
void utDirRead::AddSubDirectories(const QString& folder, FolderChain& chain)
{
    if (chain.size() > size_t(kMaxDepth))
        return;
    // The folders of this one, in the order the file system gives them.
    std::vector<std::pair<QString, EntryInfo>> subFolders;
    // Collecting first lets the folder be closed before descending; recursing inside the callback
    // would hold one open handle per level.
    ForEachEntry(folder, [&](const QString& name, const EntryInfo& info) {
        if (info.isDirectory)
            subFolders.emplace_back(JoinPath(folder, name), info);
    });
    for (const auto& [path, info] : subFolders) {
        const std::pair<uint64_t, uint64_t> id(uint64_t(info.device), uint64_t(info.inode));
        // A link (or mount) back to a folder above would never end: it is listed, not entered.
        if (std::find(chain.begin(), chain.end(), id) == chain.end()) {
            chain.push_back(id);
            AddSubDirectories(path, chain);
            chain.pop_back();
        }
        m_dirs.push_back(utDirEntry{path});
    }
}

bool utDirRead::GetFiles(const QString& pattern, bool files, bool folders)
{
    for (size_t i = 0; i < m_dirs.size(); ++i) {
        const QString folder = m_dirs[i].path;
        if (folder.isEmpty())
            continue;
        if (!AddFiles(folder, pattern, files, folders))
            return false;
    }
    return true;
}

bool utDirRead::GetFiles(const char* pattern, bool files, bool folders)
{
    return GetFiles(utChar_LPCTSTR(pattern), files, folders);
}

// Only the part after the last separator is a wildcard; what precedes it is taken literally.
// Folder "/data/" with "Custom\*.pp" searches "/data/Custom" for "*.pp". A folder that cannot be
// read adds nothing and still gives true. When memory runs out, the entries added so far stay.
bool utDirRead::AddFiles(const QString& folder, const QString& pattern, bool files, bool folders)
{
    QString search = folder;
    StripTrailingSeparators(search);
    // A pattern may name a folder below this one ("Custom/*.pp").
    QString namePattern = pattern;
    namePattern.replace(u'\\', u'/');
    const qsizetype slash = namePattern.lastIndexOf(u'/');
    if (slash >= 0) {
        search = JoinPath(search, namePattern.left(slash));
        namePattern = namePattern.mid(slash + 1);
    }
    try {
        ForEachEntry(search, [&](const QString& name, const EntryInfo& info) {
            if (info.isDirectory ? !folders : !files)
                return;
            if (!MatchesPattern(name, namePattern))
                return;
            utFileEntry entry;
            entry.path = JoinPath(search, name);
            entry.IsDirectory = info.isDirectory;
            entry.attributes = info.attributes;
            entry.creationTime = info.creationTime;
            entry.lastWriteTime = info.lastWriteTime;
            entry.size = info.size;
            m_files.push_back(std::move(entry));
        });
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool utDirRead::SortFiles(int order, bool descending)
{
    auto sortBy = [&](auto less) {
        std::stable_sort(m_files.begin(), m_files.end(), less);
        // The reverse of the ascending order: larger keys first, equal keys in the reverse of their order.
        if (descending)
            std::reverse(m_files.begin(), m_files.end());
    };
    switch (order) {
    case SORT_ALPHA:
        // The whole path is compared, so "/a/z.txt" comes before "/b/a.txt".
        sortBy(
            [](const utFileEntry& a, const utFileEntry& b) { return a.path.compare(b.path, Qt::CaseInsensitive) < 0; });
        break;
    case SORT_WRITE_DATE:
        sortBy([](const utFileEntry& a, const utFileEntry& b) { return a.lastWriteTime < b.lastWriteTime; });
        break;
    case SORT_SIZE:
        sortBy([](const utFileEntry& a, const utFileEntry& b) { return a.size < b.size; });
        break;
    // An unknown order leaves the list as it is, even when descending, because the reversal is
    // part of sortBy.
    default:
        break;
    }
    return true;
}

// Puts a parent ahead of its subfolders, the opposite of the order in which they were built, and
// later file searches follow it.
bool utDirRead::SortDirs()
{
    std::sort(m_dirs.begin(), m_dirs.end(),
              [](const utDirEntry& a, const utDirEntry& b) { return a.path.compare(b.path, Qt::CaseInsensitive) < 0; });
    return true;
}

bool utDirRead::ClearFiles()
{
    m_files.clear();
    return true;
}

bool utDirRead::ClearDirs()
{
    m_dirs.clear();
    return true;
}

// Indexes run from 1 to the size. Any other index resets and returns the shared m_emptyDir, so
// changes made to it do not last. A reference into the list holds only until the list changes.
utDirEntry& utDirRead::DirAtIndex(unsigned index)
{
    if (index == 0 || index > m_dirs.size()) {
        m_emptyDir = utDirEntry();
        return m_emptyDir;
    }
    return m_dirs[index - 1];
}

// Numbered like DirAtIndex: with three files, 3 gives m_files[2], while 0 and 4 give the blank
// entry.
utFileEntry& utDirRead::FileAtIndex(unsigned index)
{
    if (index == 0 || index > m_files.size()) {
        m_emptyFile = utFileEntry();
        return m_emptyFile;
    }
    return m_files[index - 1];
}
