// The directory reader: folder lists in post-order with the root last, case-blind wildcards, files and folders
// filters, 1-based indexes with empty entries, the stable sorts, and folders that cannot be read.
#include "util/utDirRead.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace {

// Decodes the literal as UTF-8, so the accented names among the pattern cases arrive as letters
// whose case can be folded.
QString Q(const char* s)
{
    return QString::fromUtf8(s);
}

// Writes exactly size bytes, which serve later as sort key and expected entry size. The QFile
// destructor closes the file, so its full size is visible when the helper returns. A failed ASSERT
// leaves only this helper; the calling test records the failure and goes on.
void MakeFile(const QString& path, int size)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(QByteArray(size, 'x'));
}

// The last-write time of a file, in whole seconds since 1970.
void SetWriteTime(const QString& path, long seconds)
{
    struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimes(QFile::encodeName(path).constData(), times), 0);
}

// Cuts the root off each listed path, keeping the reader's order. With root "/t/R", "/t/R/A"
// becomes "/A" and the root itself becomes an empty text, hence the checks against QString(). The
// paths must begin with root, as mid() only counts characters.
QStringList DirPaths(utDirRead& reader, const QString& root)
{
    QStringList out;
    for (unsigned i = 1; i <= reader.NumberOfDirs(); ++i)
        out << reader.DirAtIndex(i).path.mid(root.size());
    return out;
}

QStringList FileNames(utDirRead& reader)
{
    QStringList out;
    for (unsigned i = 1; i <= reader.NumberOfFiles(); ++i)
        out << QFileInfo(reader.FileAtIndex(i).path).fileName();
    return out;
}

// R with sub-folders A (holding A1) and B.
class DirRead : public ::testing::Test
{
protected:
    // R directly holds four files and two folders, the numbers the filter test counts on. The
    // case-blind checks need the mixed case of the names, and the stability check needs y.pp and
    // B/b.pp to share size 10.
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        root = temp.path() + Q("/R");
        ASSERT_TRUE(QDir().mkpath(root + Q("/A/A1")));
        ASSERT_TRUE(QDir().mkpath(root + Q("/B")));
        MakeFile(root + Q("/X.PP"), 30);
        MakeFile(root + Q("/y.pp"), 10);
        MakeFile(root + Q("/notes.txt"), 20);
        MakeFile(root + Q("/Makefile"), 5);
        MakeFile(root + Q("/A/a.Pp"), 40);
        MakeFile(root + Q("/A/A1/deep.pp"), 1);
        MakeFile(root + Q("/B/b.pp"), 10);
    }

    // Made anew for each test and removed with its contents afterwards, so a test may change modes
    // or add files and links.
    QTemporaryDir temp;
    QString root;
};

TEST_F(DirRead, RecursiveListIsPostOrderWithTheRootLast)
{
    utDirRead reader;
    ASSERT_TRUE(reader.BuildDirectoryList(root, true));
    const QStringList dirs = DirPaths(reader, root);
    // The four are A/A1, A, B and the root; whether A or B comes first is left open.
    ASSERT_EQ(dirs.size(), 4);
    EXPECT_EQ(dirs.last(), QString());
    // Every folder comes after the folders below it.
    EXPECT_LT(dirs.indexOf(Q("/A/A1")), dirs.indexOf(Q("/A")));
    EXPECT_TRUE(dirs.contains(Q("/B")));
    // A1 and A stand together: a folder's own tree is listed before its next sibling.
    EXPECT_EQ(dirs.indexOf(Q("/A")), dirs.indexOf(Q("/A/A1")) + 1);

    utDirRead flat;
    flat.BuildDirectoryList(root, false);
    EXPECT_EQ(DirPaths(flat, root), QStringList{QString()});
    EXPECT_EQ(flat.GetRootPath(), root);

    // Built twice, the list holds everything twice.
    flat.BuildDirectoryList(root, false);
    EXPECT_EQ(flat.NumberOfDirs(), 2u);
    flat.ClearDirs();
    EXPECT_EQ(flat.NumberOfDirs(), 0u);
}

TEST_F(DirRead, TrailingSeparatorsAndSpacesDoNotChangeTheList)
{
    // Slashes, a backslash and trailing blanks must all reduce to the plain root before the walk.
    // A separator left in place could show up as a double slash once a folder name is joined on.
    for (const QString& given : {root + Q("/"), root + Q("//  "), root + Q("\\"), root + Q("  ")}) {
        utDirRead reader;
        reader.BuildDirectoryList(given, true);
        EXPECT_EQ(reader.GetRootPath(), root) << given.toStdString();
        ASSERT_EQ(reader.NumberOfDirs(), 4u) << given.toStdString();
        EXPECT_EQ(reader.DirAtIndex(4).path, root);
        EXPECT_FALSE(reader.DirAtIndex(1).path.contains(Q("//")));
    }
    QString p = Q("/some/path/ \t");
    utDirRead::StripTrailingSeparators(p);
    EXPECT_EQ(p, Q("/some/path"));
    // One slash has to stay, since stripping it too would turn the file system's root into an
    // empty path.
    p = Q("///");
    utDirRead::StripTrailingSeparators(p);
    EXPECT_EQ(p, Q("/"));
    p = QString();
    utDirRead::StripTrailingSeparators(p);
    EXPECT_EQ(p, QString());
}

TEST_F(DirRead, WildcardsAreCaseBlindAndPathsUseSlashes)
{
    utDirRead reader;
    reader.BuildDirectoryList(root, false);
    ASSERT_TRUE(reader.GetFiles(Q("*.pp"), true, false));
    QStringList names = FileNames(reader);
    // Qt's plain sort goes by character code, so "X.PP" comes before "y.pp" in whatever order the
    // folder was read.
    names.sort();
    EXPECT_EQ(names, (QStringList{Q("X.PP"), Q("y.pp")}));
    for (unsigned i = 1; i <= reader.NumberOfFiles(); ++i) {
        const utFileEntry& e = reader.FileAtIndex(i);
        EXPECT_TRUE(e.path.startsWith(root + Q("/"))) << e.path.toStdString();
        EXPECT_FALSE(e.path.contains(u'\\'));
        EXPECT_FALSE(e.IsDirectory);
        // GetName gives the whole path, not the bare file name.
        EXPECT_EQ(e.GetName(), e.path.toStdString());
    }

    // The upper-case pattern finds the same entries; recursion finds every folder's.
    utDirRead deep;
    deep.BuildDirectoryList(root, true);
    ASSERT_TRUE(deep.GetFiles("*.PP", true, false));
    names = FileNames(deep);
    // Sorted by character code, X.PP would stand before a.Pp, so the expected list needs the
    // case-blind sort.
    names.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, (QStringList{Q("a.Pp"), Q("b.pp"), Q("deep.pp"), Q("X.PP"), Q("y.pp")}));
}

struct PatternCase
{
    const char* name;
    const char* pattern;
    bool matches;
};

class DirReadPattern : public ::testing::TestWithParam<PatternCase>
{
};

// "*.*" takes names without a dot, and a final ".*" may stand for nothing, so "font.*" takes
// "font" but not "fonts". A "?" needs a character to stand for, and square brackets are ordinary
// characters. For "abcbc" against "a*bc" the star has to take the first "bc" as well: stopping
// before it would leave two characters over.
TEST_P(DirReadPattern, MatchesLikeTheFileDialogs)
{
    const PatternCase& c = GetParam();
    EXPECT_EQ(utDirRead::MatchesPattern(Q(c.name), Q(c.pattern)), c.matches) << c.name << " ~ " << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirReadPattern,
    ::testing::Values(PatternCase{"X.PP", "*.pp", true}, PatternCase{"x.pp", "*.PP", true},
                      PatternCase{"x.ppx", "*.pp", false}, PatternCase{"Makefile", "*.*", true},
                      PatternCase{"a.b.c", "*.*", true}, PatternCase{"font", "font.*", true},
                      PatternCase{"font.yfont", "font.*", true}, PatternCase{"fonts", "font.*", false},
                      PatternCase{"ab", "a?", true}, PatternCase{"a", "a?", false}, PatternCase{"abc", "a*c", true},
                      PatternCase{"abcbc", "a*bc", true}, PatternCase{"[x].pp", "[x].pp", true},
                      PatternCase{"x.pp", "[x].pp", false}, PatternCase{"ÁRVORE.PP", "árvore.pp", true},
                      PatternCase{"anything", "*", true}, PatternCase{"", "*", true}, PatternCase{"x", "", false}));

TEST_F(DirRead, FilesAndFoldersFilters)
{
    utDirRead reader;
    reader.BuildDirectoryList(root, false);
    // With both filters off the search still succeeds; it just adds nothing.
    ASSERT_TRUE(reader.GetFiles(Q("*"), false, false));
    EXPECT_EQ(reader.NumberOfFiles(), 0u);

    ASSERT_TRUE(reader.GetFiles(Q("*.*"), false, true));
    QStringList folders = FileNames(reader);
    folders.sort();
    EXPECT_EQ(folders, (QStringList{Q("A"), Q("B")})); // never "." or ".."
    EXPECT_TRUE(reader.FileAtIndex(1).IsDirectory);
    EXPECT_TRUE(reader.FileAtIndex(1).attributes & UT_FILE_ATTRIBUTE_DIRECTORY);

    // Without this the two folders found above would be counted again below.
    reader.ClearFiles();
    ASSERT_TRUE(reader.GetFiles(Q("*.*"), true, true));
    // Four files and two folders; the .txt search then adds notes.txt a second time, which makes
    // seven.
    EXPECT_EQ(reader.NumberOfFiles(), 6u);
    // The list is not emptied by another search.
    ASSERT_TRUE(reader.GetFiles(Q("*.txt"), true, false));
    EXPECT_EQ(reader.NumberOfFiles(), 7u);
    // A pattern that matches nothing is no failure.
    ASSERT_TRUE(reader.GetFiles(Q("*.none"), true, true));
    EXPECT_EQ(reader.NumberOfFiles(), 7u);
}

TEST_F(DirRead, PatternMayNameAFolderBelow)
{
    utDirRead reader;
    reader.BuildDirectoryList(root, false);
    // The folder part is taken relative to the listed folder R, although A itself is not in the
    // directory list. The search does not go on into A/A1, so deep.pp stays out.
    ASSERT_TRUE(reader.GetFiles(Q("A/*.pp"), true, false));
    ASSERT_EQ(reader.NumberOfFiles(), 1u);
    EXPECT_EQ(reader.FileAtIndex(1).path, root + Q("/A/a.Pp"));
}

TEST_F(DirRead, IndexesAreOneBasedWithEmptyEntriesOutside)
{
    utDirRead reader;
    reader.BuildDirectoryList(root, false);
    reader.GetFiles(Q("*.pp"), true, false);
    ASSERT_EQ(reader.NumberOfFiles(), 2u);
    EXPECT_FALSE(reader.FileAtIndex(1).path.isEmpty());
    // With two files found, 0 lies below the range and 3 is the first index past it.
    for (unsigned i : {0u, 3u, 1000u}) {
        const utFileEntry& e = reader.FileAtIndex(i);
        EXPECT_TRUE(e.path.isEmpty());
        EXPECT_FALSE(e.IsDirectory);
        EXPECT_EQ(e.size, 0u);
        EXPECT_EQ(e.lastWriteTime, 0u);
        EXPECT_EQ(e.attributes, 0u);
    }
    EXPECT_TRUE(reader.DirAtIndex(0).path.isEmpty());
    EXPECT_TRUE(reader.DirAtIndex(2).path.isEmpty());
    EXPECT_EQ(reader.DirAtIndex(1).path, root);
    // A caller that wrote into the empty entry does not see it again.
    reader.FileAtIndex(0).path = Q("spoiled");
    EXPECT_TRUE(reader.FileAtIndex(0).path.isEmpty());
}

TEST_F(DirRead, EntriesCarrySizesTimesAndAttributes)
{
    SetWriteTime(root + Q("/X.PP"), 1000000000L); // 2001-09-09 01:46:40 UTC
    utDirRead reader;
    reader.BuildDirectoryList(root, false);
    reader.GetFiles(Q("x.pp"), true, false);
    ASSERT_EQ(reader.NumberOfFiles(), 1u);
    const utFileEntry& e = reader.FileAtIndex(1);
    EXPECT_EQ(e.size, 30u);
    EXPECT_EQ(e.GetSize(), 30u);
    // 100-nanosecond units since 1601.
    EXPECT_EQ(e.lastWriteTime, (1000000000ULL + 11644473600ULL) * 10000000ULL);
    // utimes cannot set a creation time, so the test can only ask for one to be present.
    EXPECT_NE(e.creationTime, 0u);
    EXPECT_FALSE(e.attributes & UT_FILE_ATTRIBUTE_DIRECTORY);

    // Mode 0444 has no write bit for anyone, which must show as the read-only attribute; the
    // leading dot of the next file must show as the hidden one.
    ASSERT_EQ(chmod(QFile::encodeName(root + Q("/y.pp")).constData(), 0444), 0);
    MakeFile(root + Q("/.hidden.pp"), 1);
    reader.ClearFiles();
    reader.GetFiles(Q("*.pp"), true, false);
    for (unsigned i = 1; i <= reader.NumberOfFiles(); ++i) {
        const utFileEntry& f = reader.FileAtIndex(i);
        const QString name = QFileInfo(f.path).fileName();
        // Comparing with the name checks both directions: y.pp must carry the flag and the other
        // files must not.
        EXPECT_EQ(bool(f.attributes & UT_FILE_ATTRIBUTE_READONLY), name == Q("y.pp")) << name.toStdString();
        EXPECT_EQ(bool(f.attributes & UT_FILE_ATTRIBUTE_HIDDEN), name == Q(".hidden.pp")) << name.toStdString();
    }
}

TEST_F(DirRead, SortsAreStableAndDescendingIsTheExactReverse)
{
    // Sizes: X.PP 30, y.pp 10, notes.txt 20, Makefile 5, b.pp 10 (two entries of size 10).
    SetWriteTime(root + Q("/X.PP"), 3000);
    SetWriteTime(root + Q("/y.pp"), 1000);
    SetWriteTime(root + Q("/notes.txt"), 2000);
    SetWriteTime(root + Q("/Makefile"), 4000);
    utDirRead reader;
    reader.BuildDirectoryList(root, false);
    reader.GetFiles(Q("*.*"), true, false);
    // Appended after the root's files, so y.pp is found before b.pp. The order among the root's
    // own files depends on how the folder is read, so it is recorded below rather than written
    // out.
    reader.GetFiles(Q("B/b.pp"), true, false);
    const QStringList found = FileNames(reader);
    ASSERT_EQ(found.size(), 5);

    // No order: the order of discovery.
    reader.SortFiles(utDirRead::SORT_NONE, false);
    EXPECT_EQ(FileNames(reader), found);
    // An order number that selects no sort leaves the list as it is, and the descending flag does
    // not reverse it either.
    reader.SortFiles(17, true);
    EXPECT_EQ(FileNames(reader), found);

    reader.SortFiles(utDirRead::SORT_SIZE, false);
    const QStringList ascending = FileNames(reader);
    ASSERT_EQ(ascending.size(), 5);
    EXPECT_EQ(ascending.first(), Q("Makefile"));
    EXPECT_EQ(ascending.last(), Q("X.PP"));
    // The two entries of size 10 keep their order of discovery.
    const bool yFirst = found.indexOf(Q("y.pp")) < found.indexOf(Q("b.pp"));
    EXPECT_EQ(ascending.indexOf(Q("y.pp")) < ascending.indexOf(Q("b.pp")), yFirst);

    // The equal pair swaps too. Ascending is Makefile, y.pp, b.pp, notes.txt, X.PP, so descending
    // must be X.PP, notes.txt, b.pp, y.pp, Makefile. A stable sort with the comparison merely
    // turned round would leave y.pp before b.pp.
    reader.SortFiles(utDirRead::SORT_SIZE, true);
    QStringList reversed = ascending;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(FileNames(reader), reversed);

    reader.SortFiles(utDirRead::SORT_WRITE_DATE, false);
    QStringList byDate = FileNames(reader);
    // No write time was set for b.pp, so it carries the moment it was made and is left out of the
    // comparison.
    byDate.removeAll(Q("b.pp"));
    EXPECT_EQ(byDate, (QStringList{Q("y.pp"), Q("notes.txt"), Q("X.PP"), Q("Makefile")}));

    reader.SortFiles(utDirRead::SORT_ALPHA, false);
    // By character code Makefile and X.PP would come before b.pp; ignoring the case puts b.pp
    // first.
    EXPECT_EQ(FileNames(reader), (QStringList{Q("b.pp"), Q("Makefile"), Q("notes.txt"), Q("X.PP"), Q("y.pp")}));
    reader.SortFiles(utDirRead::SORT_ALPHA, true);
    EXPECT_EQ(FileNames(reader), (QStringList{Q("y.pp"), Q("X.PP"), Q("notes.txt"), Q("Makefile"), Q("b.pp")}));
}

TEST_F(DirRead, SortDirsIsCaseBlindAscending)
{
    ASSERT_TRUE(QDir().mkpath(root + Q("/c")));
    utDirRead reader;
    // Each call adds one folder, in the order c, B, A, so the expected result is the opposite of
    // the order of building.
    reader.BuildDirectoryList(root + Q("/c"), false);
    reader.BuildDirectoryList(root + Q("/B"), false);
    reader.BuildDirectoryList(root + Q("/A"), false);
    reader.SortDirs();
    EXPECT_EQ(DirPaths(reader, root), (QStringList{Q("/A"), Q("/B"), Q("/c")}));
}

TEST_F(DirRead, MissingOrUnreadableFoldersGiveEmptyResults)
{
    utDirRead reader;
    reader.BuildDirectoryList(root + Q("/missing"), true);
    // The folder is listed even though it does not exist; searching it finds nothing and still
    // reports success.
    EXPECT_EQ(reader.NumberOfDirs(), 1u);
    EXPECT_TRUE(reader.GetFiles(Q("*"), true, true));
    EXPECT_EQ(reader.NumberOfFiles(), 0u);

    // An empty root lists one empty path, which is never searched.
    utDirRead empty;
    empty.BuildDirectoryList(QString(), true);
    EXPECT_EQ(empty.NumberOfDirs(), 1u);
    EXPECT_TRUE(empty.GetFiles(Q("*"), true, true));
    EXPECT_EQ(empty.NumberOfFiles(), 0u);

    // A file given as the root is no folder.
    utDirRead file;
    file.BuildDirectoryList(root + Q("/X.PP"), true);
    EXPECT_TRUE(file.GetFiles(Q("*"), true, true));
    EXPECT_EQ(file.NumberOfFiles(), 0u);

    if (geteuid() != 0) { // root reads every folder
        ASSERT_EQ(chmod(QFile::encodeName(root + Q("/B")).constData(), 0), 0);
        utDirRead locked;
        locked.BuildDirectoryList(root + Q("/B"), true);
        EXPECT_TRUE(locked.GetFiles(Q("*"), true, true));
        EXPECT_EQ(locked.NumberOfFiles(), 0u);
        // B holds a file, so removing the temporary tree needs to read the folder again. The two
        // checks above are EXPECT, so this line is reached even when they fail.
        chmod(QFile::encodeName(root + Q("/B")).constData(), 0755);
    }
}

TEST_F(DirRead, LinkBackUpIsListedButNotEntered)
{
    // The link leads from A/A1 back to R; entering it would walk R again and again through
    // up/A/A1/up. The count below is the four real folders plus the link.
    ASSERT_EQ(symlink(QFile::encodeName(root).constData(), QFile::encodeName(root + Q("/A/A1/up")).constData()), 0);
    utDirRead reader;
    reader.BuildDirectoryList(root, true);
    const QStringList dirs = DirPaths(reader, root);
    EXPECT_EQ(dirs.size(), 5);
    EXPECT_TRUE(dirs.contains(Q("/A/A1/up")));
    EXPECT_FALSE(dirs.contains(Q("/A/A1/up/A")));
}

} // namespace
