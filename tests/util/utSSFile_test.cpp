// The compound-file container and its streams: the storage stack, the name and mode rules, the safe save,
// damaged files, and files checked by outside readers (olefile and gsf).

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwObject.h"
#include "util/utOleStreamFile.h"
#include "util/utSSFile.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// kCreateMode differs from kWriteMode just by STGM_CREATE. With that flag an existing file,
// storage or stream of the same name is replaced; without it the call is refused. The tests use
// kWriteMode for entries so that an accidental duplicate name shows up as a failure.
constexpr uint32_t kCreateMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
constexpr uint32_t kWriteMode = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
constexpr uint32_t kReadMode = STGM_SHARE_EXCLUSIVE | STGM_READ;

// A persistent class of this test, to see objects travel through an archive on a stream.
class utSSTestRecord : public fwObject
{
    FW_DECLARE_SERIAL(utSSTestRecord)
public:
    int32_t id = 0;
    QString label;
    std::vector<double> values;
    // One method serves both directions, so the two branches must handle the fields in the same
    // order: id, label, count, values. A field added to one branch alone would shift whatever is
    // read after it.
    void Serialize(fwArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << id << label;
            // The count goes ahead of the values because the loading branch must know how many
            // doubles to take before it reads the first.
            ar.WriteCount(uint32_t(values.size()));
            for (double v : values)
                ar << v;
        } else {
            ar >> id >> label;
            const uint32_t n = ar.ReadCount();
            // The count comes from the file, so it is checked against what the archive still holds
            // before resize allocates memory for it. The cast to 64 bits comes before the
            // multiplication: a count of 0x20000000 times 8 would wrap to 0 in 32 bits and pass
            // any check.
            ar.CheckAvailable(uint64_t(n) * 8);
            values.resize(n);
            for (double& v : values)
                ar >> v;
        }
    }
};
FW_IMPLEMENT_SERIAL(utSSTestRecord, fwObject, 1)

std::vector<uint8_t> Pattern(size_t n, unsigned seed)
{
    std::vector<uint8_t> bytes(n);
    // A xorshift generator, so the same length and seed give the same bytes again. Tests therefore
    // call Pattern a second time for the expected content instead of keeping a copy. The state
    // must not start at zero, since the shifts would then yield zeros forever; that would take a
    // seed equal to the constant, and the tests use small ones.
    uint32_t x = 2463534242u ^ seed;
    for (uint8_t& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // The low byte of the 32-bit state is taken. A shorter pattern is therefore a prefix of a
        // longer one with the same seed, which is why streams that must be told apart get
        // different seeds.
        b = uint8_t(x);
    }
    return bytes;
}

// A file that cannot be opened gives the same empty result as an empty file. A comparison of two
// results therefore means something only when one of them is known to hold bytes.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT macros return from this helper alone, so the calling test carries on after a failure
// here. The QFile closes as it goes out of scope, which flushes the bytes before the next reader
// opens the path.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Reads from the stream's current position until Read returns 0, which is how the end is told. The
// stream is left at its end, so a second call without a seek gives nothing.
std::vector<uint8_t> ReadStreamFully(utOleStreamFile& stream)
{
    std::vector<uint8_t> out;
    // 3000 bytes are five sectors of 512 and 440 bytes more, so reads begin and end inside blocks.
    // A stream of 9000 bytes takes three full reads and a fourth that returns 0.
    uint8_t buf[3000]; // not a multiple of any block size
    for (;;) {
        const size_t got = stream.Read(buf, sizeof buf);
        if (got == 0)
            break;
        out.insert(out.end(), buf, buf + got);
    }
    return out;
}

// Creates the stream in whichever storage is current, so the caller's CreateStorage and
// CloseStorage calls decide where it lands. The mode has no STGM_CREATE, so the name must be new
// there. The stream object ends with this function, while its bytes stay with the file.
void WriteStream(utSSFile& file, const QString& name, const std::vector<uint8_t>& bytes)
{
    utOleStreamFile stream;
    ASSERT_TRUE(file.CreateStream(name, stream, kWriteMode)) << name.toStdString();
    // An empty vector may hand out a null data pointer, so the write is skipped. The stream still
    // exists with length 0, as "ToolpathPosData" needs.
    if (!bytes.empty())
        stream.Write(bytes.data(), bytes.size());
    // The stream is new and was only appended to, so its length and its position must both equal
    // the number of bytes given.
    EXPECT_EQ(stream.GetLength(), bytes.size());
    EXPECT_EQ(stream.GetPosition(), bytes.size());
}

// Lower-case hexadecimal, the form in which Python's hexdigest prints, so the strings from both
// sides can be compared directly.
QString Hex(const std::vector<uint8_t>& bytes)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Md5)
            .toHex());
}

// Runs /usr/bin/python3 with `script` and the arguments; returns standard output, fails the test otherwise.
QByteArray RunPython(const QString& script, const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    // EXPECT is used here because the ASSERT macros need a function that returns void. After a
    // failure the function still returns whatever was printed, and the caller has to cope with
    // that.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// What olefile finds in a compound file: every storage and stream by path, with stream sizes and MD5s.
struct OleListing
{
    // This map has an entry for storages and streams alike, while the two below are filled for
    // streams alone. Calling at() on them with a storage's path throws std::out_of_range, which
    // gtest reports as a failure.
    std::map<QString, QString> types; // "storage" or "stream"
    std::map<QString, qint64> sizes;
    std::map<QString, QString> md5;
};

// Gives the tests a view of the file that does not depend on the class under test. The script
// prints one JSON array, and paths are joined with a slash, which is unambiguous because the name
// rules forbid a slash inside a name.
OleListing ListWithOlefile(const QString& path)
{
    static const QString script = QStringLiteral(R"(
import hashlib, json, sys, olefile
f = olefile.OleFileIO(sys.argv[1])
out = []
for parts in f.listdir(streams=True, storages=True):
    kind = f.get_type(parts)
    e = {"path": "/".join(parts), "type": "storage" if kind == olefile.STGTY_STORAGE else "stream"}
    if kind == olefile.STGTY_STREAM:
        e["size"] = f.get_size(parts)
        e["md5"] = hashlib.md5(f.openstream(parts).read()).hexdigest()
    out.append(e)
print(json.dumps(out))
)");
    OleListing listing;
    // Output that is no valid JSON parses to an empty array, so a failed script leads to an empty
    // listing. The comparisons in the tests then fail as well, in addition to the exit code check.
    const QJsonArray entries = QJsonDocument::fromJson(RunPython(script, {path})).array();
    for (const QJsonValue& v : entries) {
        const QJsonObject e = v.toObject();
        const QString p = e.value(QStringLiteral("path")).toString();
        listing.types[p] = e.value(QStringLiteral("type")).toString();
        if (listing.types[p] == QLatin1String("stream")) {
            listing.sizes[p] = e.value(QStringLiteral("size")).toInteger();
            listing.md5[p] = e.value(QStringLiteral("md5")).toString();
        }
    }
    return listing;
}

// What `gsf list` prints: "d|f  SIZE  PATH" for every entry after the root.
std::map<QString, qint64> ListWithGsf(const QString& path)
{
    // Unlike the Python interpreter, gsf is started by its bare name and so must be found through
    // PATH.
    QProcess p;
    p.start(QStringLiteral("gsf"), {QStringLiteral("list"), path});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::map<QString, qint64> sizes;
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
        // Header lines and blank lines fall out here, because an entry needs a type letter, a size
        // and a path. The root's own line is dropped so that the number of results equals the
        // number of storages and streams.
        if (parts.size() < 3 || (parts[0] != QLatin1String("d") && parts[0] != QLatin1String("f")) ||
            parts[2] == QLatin1String("*root*"))
            continue;
        // The split at blanks also breaks up a path that contains some, so the tail is joined
        // again: "f 12 My Data/Stream" gives four parts, and the last two become "My Data/Stream"
        // with size 12.
        sizes[parts.mid(2).join(u' ')] = parts[1].toLongLong();
    }
    return sizes;
}

// gtest builds a new fixture for each test, so each starts with an empty temporary folder that is
// removed afterwards. That is what allows tests to compare the folder's content with an exact list
// of names.
class SSFileTest : public ::testing::Test
{
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }
    // The Hidden filter matters: the temporary files of a save begin with a dot, and without it a
    // leftover would go unnoticed. Folders are not listed. The names come sorted, so a comparison
    // with a literal list is stable.
    QStringList FilesInDir() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // A small compound file holding "Data/Stream" with `bytes`.
    void MakeSmallFile(const QString& path, const std::vector<uint8_t>& bytes)
    {
        // Close is called with "Data" still entered, which is allowed: the storage stack need not
        // be unwound first. The path is created with STGM_CREATE, so the helper can also be used
        // to save over an existing file.
        utSSFile file;
        ASSERT_TRUE(file.Create(path, kCreateMode));
        ASSERT_TRUE(file.CreateStorage(QStringLiteral("Data"), true, kWriteMode));
        WriteStream(file, QStringLiteral("Stream"), bytes);
        ASSERT_TRUE(file.Close());
    }

    QTemporaryDir dir;
};

// Rows of one storage must stay next to each other. The tests enter a storage when the name
// changes and create it without STGM_CREATE, so coming back to an earlier storage further down
// would be refused. The sizes include 0, exactly one sector, and 4095 and 4096 on the two sides of
// the small-block limit.
struct StreamSpec
{
    const char* storage;
    const char* stream;
    size_t size;
};

// The job file's layout, with sizes around the small-block limit (4096) and the sector size (512).
const StreamSpec kJobStreams[] = {
    {"VersionData", "Version", 37},      {"VectorData", "MaterialSize", 512}, {"VectorData", "DocumentData", 4096},
    {"VectorData", "2dDataV2", 70001},   {"ModelObjects", "ObjectData", 6},   {"Toolpaths", "ToolpathData", 4095},
    {"Toolpaths", "ToolpathPosData", 0}, {"Toolpaths", "Simulation", 5000},
};

// Without an open file these calls report false or an empty result and do not throw. The stream
// object handed to the failing calls must stay closed.
TEST(utSSFileClosed, EveryOperationNeedsAnOpenFile)
{
    utSSFile file;
    utOleStreamFile stream;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.GetPath().isEmpty());
    EXPECT_FALSE(file.CreateStorage(QStringLiteral("A"), true, kWriteMode));
    EXPECT_FALSE(file.OpenStorage(QStringLiteral("A"), kReadMode));
    EXPECT_FALSE(file.CloseStorage());
    EXPECT_FALSE(file.CreateStream(QStringLiteral("A"), stream, kWriteMode));
    EXPECT_FALSE(file.OpenStream(QStringLiteral("A"), stream, kReadMode));
    EXPECT_FALSE(file.OpenStorageAt(0, kReadMode));
    EXPECT_FALSE(file.OpenStreamAt(0, stream, kReadMode));
    EXPECT_TRUE(file.GetEntries().empty());
    EXPECT_FALSE(stream.IsOpen());
    // With nothing open there is nothing to complete, so Close counts as a success. Callers can
    // close twice, or close after Abort, without checking first.
    EXPECT_TRUE(file.Close());
    file.Abort();
}

TEST_F(SSFileTest, JobLayoutIsListedAlikeByOlefileGsfAndOurReader)
{
    const QString path = Path(QStringLiteral("job.krf"));
    std::map<QString, std::vector<uint8_t>> expected;
    {
        utSSFile file;
        ASSERT_TRUE(file.Create(path, kCreateMode));
        EXPECT_TRUE(file.IsWriting());
        EXPECT_EQ(file.GetPath(), path);
        QString current;
        // The seed grows with each stream, so two streams whose contents were swapped would show
        // up in the MD5 comparison, not just those of different sizes.
        unsigned seed = 1;
        for (const StreamSpec& s : kJobStreams) {
            // A change of storage name in the table means that the storage entered before must be
            // left first; otherwise the new one would be nested inside it. For the first row there
            // is none to leave, hence the test for an empty name.
            if (current != QLatin1String(s.storage)) {
                if (!current.isEmpty()) {
                    ASSERT_TRUE(file.CloseStorage());
                }
                current = QLatin1String(s.storage);
                ASSERT_TRUE(file.CreateStorage(current, true, kWriteMode));
                EXPECT_EQ(file.GetDepth(), 1);
            }
            const std::vector<uint8_t> bytes = Pattern(s.size, seed++);
            WriteStream(file, QLatin1String(s.stream), bytes);
            expected[current + u'/' + QLatin1String(s.stream)] = bytes;
        }
        ASSERT_TRUE(file.CloseStorage());
        EXPECT_FALSE(QFileInfo::exists(path)) << "nothing reaches the target before Close";
        ASSERT_TRUE(file.Close());
    }
    EXPECT_EQ(FilesInDir(), QStringList{QStringLiteral("job.krf")}) << "no temporary file is left behind";
    EXPECT_TRUE(utSSFile::IsStorageFile(path));

    const OleListing ole = ListWithOlefile(path);
    const std::map<QString, qint64> gsf = ListWithGsf(path);
    for (const char* storage : {"VersionData", "VectorData", "ModelObjects", "Toolpaths"}) {
        EXPECT_EQ(ole.types.at(QLatin1String(storage)), QLatin1String("storage")) << storage;
        EXPECT_EQ(gsf.count(QLatin1String(storage)), 1u) << storage;
    }
    // Four storages and eight streams make 12 entries. The exact count shows that neither reader
    // sees anything beyond what was written.
    EXPECT_EQ(ole.types.size(), 4 + expected.size());
    EXPECT_EQ(gsf.size(), 4 + expected.size());
    for (const auto& [name, bytes] : expected) {
        EXPECT_EQ(ole.types.at(name), QLatin1String("stream")) << name.toStdString();
        EXPECT_EQ(ole.sizes.at(name), qint64(bytes.size())) << name.toStdString();
        EXPECT_EQ(ole.md5.at(name), Hex(bytes)) << name.toStdString();
        EXPECT_EQ(gsf.at(name), qint64(bytes.size())) << name.toStdString();
    }

    utSSFile file;
    ASSERT_TRUE(file.Open(path, kReadMode));
    EXPECT_FALSE(file.IsWriting());
    // The map runs in name order, so reading starts with "ModelObjects" although "VersionData" was
    // written first. Opening must work by name and not depend on the order of writing.
    for (const auto& [name, bytes] : expected) {
        const QStringList parts = name.split(u'/');
        ASSERT_TRUE(file.OpenStorage(parts[0], kReadMode)) << name.toStdString();
        utOleStreamFile stream;
        ASSERT_TRUE(file.OpenStream(parts[1], stream, kReadMode)) << name.toStdString();
        EXPECT_EQ(stream.GetLength(), bytes.size());
        EXPECT_EQ(stream.GetPosition(), 0u);
        EXPECT_EQ(ReadStreamFully(stream), bytes) << name.toStdString();
        EXPECT_EQ(stream.GetPosition(), bytes.size());
        ASSERT_TRUE(file.CloseStorage());
    }
    EXPECT_TRUE(file.Close());
}

// Streams are added to a storage both before and after a nested one has been opened and left, so
// returning to an outer storage must bring back the right place to write.
TEST_F(SSFileTest, NestedStoragesRoundTrip)
{
    const QString path = Path(QStringLiteral("nested.stg"));
    {
        utSSFile file;
        ASSERT_TRUE(file.Create(path, kCreateMode));
        ASSERT_TRUE(file.CreateStorage(QStringLiteral("Outer"), true, kWriteMode));
        WriteStream(file, QStringLiteral("AtOuter"), Pattern(10, 1));
        ASSERT_TRUE(file.CreateStorage(QStringLiteral("Middle"), true, kWriteMode));
        ASSERT_TRUE(file.CreateStorage(QStringLiteral("Inner"), true, kWriteMode));
        // The depth counts the storages entered below the root: Outer, Middle and Inner make 3,
        // and three calls of CloseStorage lead back to 0.
        EXPECT_EQ(file.GetDepth(), 3);
        WriteStream(file, QStringLiteral("Deep"), Pattern(9000, 2));
        ASSERT_TRUE(file.CloseStorage());
        WriteStream(file, QStringLiteral("AtMiddle"), Pattern(300, 3));
        ASSERT_TRUE(file.CloseStorage());
        ASSERT_TRUE(file.CloseStorage());
        EXPECT_EQ(file.GetDepth(), 0);
        WriteStream(file, QStringLiteral("AtRoot"), Pattern(1, 4));
        ASSERT_TRUE(file.Close());
    }

    const OleListing ole = ListWithOlefile(path);
    const std::map<QString, QString> types{{"Outer", "storage"},
                                           {"Outer/AtOuter", "stream"},
                                           {"Outer/Middle", "storage"},
                                           {"Outer/Middle/AtMiddle", "stream"},
                                           {"Outer/Middle/Inner", "storage"},
                                           {"Outer/Middle/Inner/Deep", "stream"},
                                           {"AtRoot", "stream"}};
    // The whole map is compared, so a stream that landed in the wrong storage fails here twice
    // over: as a missing path and as an unexpected one.
    EXPECT_EQ(ole.types, types);
    EXPECT_EQ(ole.md5.at(QStringLiteral("Outer/Middle/Inner/Deep")), Hex(Pattern(9000, 2)));

    utSSFile file;
    ASSERT_TRUE(file.Open(path, kReadMode));
    ASSERT_TRUE(file.OpenStorage(QStringLiteral("Outer"), kReadMode));
    ASSERT_TRUE(file.OpenStorage(QStringLiteral("Middle"), kReadMode));
    ASSERT_TRUE(file.OpenStorage(QStringLiteral("Inner"), kReadMode));
    EXPECT_EQ(file.GetDepth(), 3);
    utOleStreamFile stream;
    ASSERT_TRUE(file.OpenStream(QStringLiteral("Deep"), stream, kReadMode));
    EXPECT_EQ(ReadStreamFully(stream), Pattern(9000, 2));
    // "AtMiddle" exists one level up, yet the lookup does not search the enclosing storages. After
    // CloseStorage the same call succeeds.
    EXPECT_FALSE(file.OpenStream(QStringLiteral("AtMiddle"), stream, kReadMode)) << "only the current storage";
    ASSERT_TRUE(file.CloseStorage());
    ASSERT_TRUE(file.OpenStream(QStringLiteral("AtMiddle"), stream, kReadMode));
    EXPECT_EQ(ReadStreamFully(stream), Pattern(300, 3));
    ASSERT_TRUE(file.CloseStorage());
    ASSERT_TRUE(file.CloseStorage());
    EXPECT_FALSE(file.CloseStorage()) << "at the root";
    EXPECT_TRUE(file.IsOpen());
    ASSERT_TRUE(file.OpenStream(QStringLiteral("AtRoot"), stream, kReadMode));
    EXPECT_EQ(ReadStreamFully(stream), Pattern(1, 4));

    // Storages and streams are not each other.
    EXPECT_FALSE(file.OpenStorage(QStringLiteral("AtRoot"), kReadMode));
    EXPECT_FALSE(file.OpenStream(QStringLiteral("Outer"), stream, kReadMode));
    // This object still had "AtRoot" open. A failed OpenStream leaves it closed instead of
    // attached to the earlier stream, so a caller that ignores the result cannot read the wrong
    // data.
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(file.GetDepth(), 0);
}

// A lookup ignores case, while the stored name keeps the spelling it was created with. Names that
// differ in case alone therefore collide within one storage.
TEST_F(SSFileTest, NamesAreLookedUpCaseBlindAndKeepTheirCase)
{
    const QString path = Path(QStringLiteral("case.stg"));
    {
        utSSFile file;
        ASSERT_TRUE(file.Create(path, kCreateMode));
        ASSERT_TRUE(file.CreateStorage(QStringLiteral("VersionData"), true, kWriteMode));
        WriteStream(file, QStringLiteral("Version"), Pattern(20, 7));
        utOleStreamFile stream;
        // "VERSION" meets the existing "Version", and without STGM_CREATE that is a duplicate. The
        // pair with the umlaut below shows that the comparison folds letters outside ASCII too.
        EXPECT_FALSE(file.CreateStream(QStringLiteral("VERSION"), stream, kWriteMode));
        WriteStream(file, QString::fromUtf8("Ärger"), Pattern(3, 8));
        EXPECT_FALSE(file.CreateStream(QString::fromUtf8("äRGER"), stream, kWriteMode));
        ASSERT_TRUE(file.CloseStorage());
        EXPECT_FALSE(file.CreateStorage(QStringLiteral("versiondata"), true, kWriteMode));
        EXPECT_EQ(file.GetDepth(), 0);
        // The file being written finds its own storages case-blind too.
        ASSERT_TRUE(file.OpenStorage(QStringLiteral("VERSIONDATA"), kWriteMode));
        ASSERT_TRUE(file.OpenStream(QStringLiteral("version"), stream, kReadMode));
        // The name reported is the stored one, not the spelling used to open the stream.
        EXPECT_EQ(stream.GetName(), QStringLiteral("Version"));
        EXPECT_EQ(ReadStreamFully(stream), Pattern(20, 7));
        ASSERT_TRUE(file.Close());
    }
    const OleListing ole = ListWithOlefile(path);
    EXPECT_EQ(ole.types.count(QStringLiteral("VersionData")), 1u);
    EXPECT_EQ(ole.types.count(QStringLiteral("VersionData/Version")), 1u);
    EXPECT_EQ(ole.types.count(QString::fromUtf8("VersionData/Ärger")), 1u);
    // One storage and two streams: the refused creations left no entry behind.
    EXPECT_EQ(ole.types.size(), 3u);

    utSSFile file;
    ASSERT_TRUE(file.Open(path, kReadMode));
    ASSERT_TRUE(file.OpenStorage(QStringLiteral("versiondata"), kReadMode));
    utOleStreamFile stream;
    ASSERT_TRUE(file.OpenStream(QStringLiteral("VERSION"), stream, kReadMode));
    EXPECT_EQ(stream.GetName(), QStringLiteral("Version"));
    EXPECT_EQ(ReadStreamFully(stream), Pattern(20, 7));
    ASSERT_TRUE(file.OpenStream(QString::fromUtf8("äRGER"), stream, kReadMode));
    EXPECT_EQ(ReadStreamFully(stream), Pattern(3, 8));
    // Only case is ignored. A shortened name and one with a trailing blank are different names.
    EXPECT_FALSE(file.OpenStream(QStringLiteral("Versio"), stream, kReadMode));
    EXPECT_FALSE(file.OpenStream(QStringLiteral("Version "), stream, kReadMode));
}

TEST_F(SSFileTest, NameRules)
{
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    struct Case
    {
        QString name;
        bool valid;
    };
    // The limit is 31 UTF-16 units, not characters. Fifteen emoji of two units and one letter make
    // 31 and pass; sixteen emoji make 32 and fail, although that is just 16 characters.
    const Case cases[] = {
        {QString(31, u'a'), true},
        {QString(32, u'b'), false},
        {smile.repeated(15) + u'c', true}, // 31 units
        {smile.repeated(16), false},       // 32 units
        {QStringLiteral("a/b"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("a:b"), false},
        {QStringLiteral("a!b"), false},
        {QString(), false},
        {QString(QChar(0)) + u'x', false},
        {QString(QChar(0xD800)) + u'y', false}, // unpaired surrogate
        {QStringLiteral("\x05SummaryInformation"), true},
        {QStringLiteral("with space.and-dot"), true},
    };
    const QString path = Path(QStringLiteral("names.stg"));
    std::vector<QString> written;
    {
        utSSFile file;
        ASSERT_TRUE(file.Create(path, kCreateMode));
        ASSERT_TRUE(file.CreateStorage(QStringLiteral("S"), true, kWriteMode));
        // IsValidName and CreateStream must agree on each name, so a caller can test a name
        // beforehand and rely on the answer.
        for (const Case& c : cases) {
            EXPECT_EQ(utSSFile::IsValidName(c.name), c.valid) << c.name.toStdString();
            utOleStreamFile stream;
            EXPECT_EQ(file.CreateStream(c.name, stream, kWriteMode), c.valid) << c.name.toStdString();
            EXPECT_EQ(stream.IsOpen(), c.valid);
            if (c.valid) {
                stream.Write("x", 1);
                written.push_back(c.name);
            }
        }
        ASSERT_TRUE(file.CloseStorage());
        // The same names are used once more, now for storages at the root. The rules hold for both
        // kinds of entry, and a name taken inside "S" does not block the same name one level up.
        for (const Case& c : cases) {
            EXPECT_EQ(file.CreateStorage(c.name, false, kWriteMode), c.valid) << c.name.toStdString();
            // Holds for each case for one reason or another: the longer name may break the rules,
            // and where it does not, no storage of that name was created.
            EXPECT_FALSE(file.OpenStorage(c.name + QStringLiteral("zz"), kWriteMode)) << "no such storage";
        }
        EXPECT_EQ(file.GetDepth(), 0);
        ASSERT_TRUE(file.Close());
    }
    const OleListing ole = ListWithOlefile(path);
    for (const QString& name : written) {
        EXPECT_EQ(ole.types.count(QStringLiteral("S/") + name), 1u) << name.toStdString();
        EXPECT_EQ(ole.types.count(name), 1u) << name.toStdString();
    }

    utSSFile file;
    ASSERT_TRUE(file.Open(path, kReadMode));
    ASSERT_TRUE(file.OpenStorage(QStringLiteral("s"), kReadMode));
    std::vector<QString> names;
    for (const utSSFile::Entry& e : file.GetEntries()) {
        EXPECT_FALSE(e.isStorage);
        EXPECT_TRUE(e.usable);
        EXPECT_EQ(e.size, 1u);
        names.push_back(e.name);
    }
    // The order in which GetEntries lists the names is not part of this check, so both lists are
    // sorted first. Equality then shows that nothing is missing, altered or added.
    std::sort(names.begin(), names.end());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(names, written);
}

// The second argument of CreateStorage decides whether the new storage is entered. With false the
// next stream goes beside it, so "Top" ends up at the root and "Empty" has no entries.
TEST_F(SSFileTest, StorageCreatedWithoutEnteringStaysEmptyInTheFile)
{
    const QString path = Path(QStringLiteral("empty.stg"));
    {
        utSSFile file;
        ASSERT_TRUE(file.Create(path, kCreateMode));
        ASSERT_TRUE(file.CreateStorage(QStringLiteral("Empty"), false, kWriteMode));
        EXPECT_EQ(file.GetDepth(), 0) << "the current storage is unchanged";
        WriteStream(file, QStringLiteral("Top"), Pattern(5, 1));
        ASSERT_TRUE(file.Close());
    }
    const OleListing ole = ListWithOlefile(path);
    const std::map<QString, QString> types{{"Empty", "storage"}, {"Top", "stream"}};
    EXPECT_EQ(ole.types, types);

    utSSFile file;
    ASSERT_TRUE(file.Open(path, kReadMode));
    const std::vector<utSSFile::Entry> entries = file.GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    ASSERT_TRUE(file.OpenStorage(QStringLiteral("Empty"), kReadMode));
    EXPECT_TRUE(file.GetEntries().empty());
}

TEST_F(SSFileTest, ExistingNamesAreReplacedOnlyWithCreate)
{
    const QString path = Path(QStringLiteral("replace.stg"));
    // Declared outside the block so that the stream object lives on while its entry is replaced in
    // the file below.
    utOleStreamFile early;
    {
        utSSFile file;
        ASSERT_TRUE(file.Create(path, kCreateMode));
        ASSERT_TRUE(file.CreateStorage(QStringLiteral("Store"), true, kWriteMode));
        WriteStream(file, QStringLiteral("Old"), Pattern(50, 1));
        ASSERT_TRUE(file.CloseStorage());
        EXPECT_FALSE(file.CreateStorage(QStringLiteral("Store"), true, kWriteMode));
        EXPECT_FALSE(file.CreateStorage(QStringLiteral("Store"), false, kWriteMode));
        EXPECT_EQ(file.GetDepth(), 0);
        // Replacing drops the old storage together with its content, so "Old" is gone, and the new
        // spelling "STORE" is the one that is stored.
        ASSERT_TRUE(file.CreateStorage(QStringLiteral("STORE"), true, kWriteMode | STGM_CREATE));
        EXPECT_TRUE(file.GetEntries().empty()) << "the replaced storage starts empty";
        WriteStream(file, QStringLiteral("New"), Pattern(60, 2));
        ASSERT_TRUE(file.CloseStorage());

        ASSERT_TRUE(file.CreateStream(QStringLiteral("Stream"), early, kWriteMode));
        early.Write("abc", 3);
        utOleStreamFile other;
        EXPECT_FALSE(file.CreateStream(QStringLiteral("stream"), other, kWriteMode));
        ASSERT_TRUE(file.CreateStream(QStringLiteral("stream"), other, kWriteMode | STGM_CREATE));
        other.Write("xy", 2);
        // The object still refers to the replaced entry. Writing must throw, since bytes accepted
        // here would be lost without notice.
        EXPECT_THROW(early.Write("d", 1), fwFileException) << "the replaced stream is gone";
        // A stream and a storage share the names of their storage.
        EXPECT_FALSE(file.CreateStorage(QStringLiteral("Stream"), false, kWriteMode));
        // With STGM_CREATE a storage may also take the place of a stream. The listing after Close
        // must show "Gone" once, as a storage.
        ASSERT_TRUE(file.CreateStream(QStringLiteral("Gone"), other, kWriteMode));
        ASSERT_TRUE(file.CreateStorage(QStringLiteral("Gone"), false, kWriteMode | STGM_CREATE));
        ASSERT_TRUE(file.Close());
    }
    const OleListing ole = ListWithOlefile(path);
    const std::map<QString, QString> types{
        {"STORE", "storage"}, {"STORE/New", "stream"}, {"stream", "stream"}, {"Gone", "storage"}};
    EXPECT_EQ(ole.types, types);
    // Two bytes are "xy" from the replacement; three would mean that the first stream's "abc" had
    // survived.
    EXPECT_EQ(ole.sizes.at(QStringLiteral("stream")), 2);
}

// CloseStorage at the root is refused and changes nothing, so one call too many does not close the
// file. The same object is then used again for reading, which shows that Close leaves it ready for
// another Open.
TEST_F(SSFileTest, CloseStorageAtTheRootKeepsTheFileOpen)
{
    const QString path = Path(QStringLiteral("root.stg"));
    utSSFile file;
    ASSERT_TRUE(file.Create(path, kCreateMode));
    EXPECT_FALSE(file.CloseStorage());
    EXPECT_TRUE(file.IsOpen());
    WriteStream(file, QStringLiteral("S"), Pattern(4, 1));
    ASSERT_TRUE(file.Close());
    ASSERT_TRUE(file.Open(path, kReadMode));
    EXPECT_FALSE(file.CloseStorage());
    EXPECT_TRUE(file.IsOpen());
    utOleStreamFile stream;
    EXPECT_TRUE(file.OpenStream(QStringLiteral("S"), stream, kReadMode));
}

TEST_F(SSFileTest, FilesThatAreNoCompoundFilesDoNotOpen)
{
    const QString good = Path(QStringLiteral("good.stg"));
    // A stream of 9000 bytes makes the file long enough for the cuts below to fall at different
    // places: after the header, after one further sector, in the middle and just before the last
    // byte.
    MakeSmallFile(good, Pattern(9000, 3));
    const QByteArray bytes = ReadAll(good);
    ASSERT_GT(bytes.size(), 2048);

    struct Case
    {
        const char* name;
        QByteArray content;
    };
    // The eight bytes with which a compound file begins. The last case below changes the final
    // byte from E1 to E0 and keeps the rest of the file intact, so the signature alone must
    // decide.
    const QByteArray signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    const Case cases[] = {
        {"text.txt", QByteArray("This is a plain text file, not a compound file.\n")},
        {"empty.bin", QByteArray()},
        {"signature-only.bin", signature},
        {"signature-and-zeros.bin", signature + QByteArray(4096, '\0')},
        {"header-only.bin", bytes.left(512)},
        {"cut-after-first-sector.bin", bytes.left(1024)},
        {"cut-half.bin", bytes.left(bytes.size() / 2)},
        {"cut-one-byte-short.bin", bytes.left(bytes.size() - 1)},
        {"bad-signature.bin", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE0", 8) + bytes.mid(8)},
    };
    utSSFile file;
    for (const Case& c : cases) {
        const QString path = Path(QLatin1String(c.name));
        WriteAll(path, c.content);
        EXPECT_FALSE(utSSFile::IsStorageFile(path)) << c.name;
        // The valid file is opened anew for each case, so that the checks below can tell whether a
        // failing Open also gives up the file that was open.
        ASSERT_TRUE(file.Open(good, kReadMode));
        EXPECT_FALSE(file.Open(path, kReadMode)) << c.name;
        EXPECT_FALSE(file.IsOpen()) << "the file open before is closed: " << c.name;
        EXPECT_TRUE(file.GetPath().isEmpty());
    }

    EXPECT_TRUE(utSSFile::IsStorageFile(good));
    EXPECT_FALSE(utSSFile::IsStorageFile(Path(QStringLiteral("missing.stg"))));
    EXPECT_FALSE(file.Open(Path(QStringLiteral("missing.stg")), kReadMode));
    EXPECT_FALSE(utSSFile::IsStorageFile(dir.path()));
    EXPECT_FALSE(file.Open(dir.path(), kReadMode));
    EXPECT_FALSE(utSSFile::IsStorageFile(QString()));

    // A named pipe is no file: the test must not block on it.
    const QString fifo = Path(QStringLiteral("pipe"));
    // Opening a pipe for reading normally waits until someone opens it for writing, and nobody
    // does here. An implementation that opened the path first and looked at its kind later would
    // hang the test.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(utSSFile::IsStorageFile(fifo));
    EXPECT_FALSE(file.Open(fifo, kReadMode));
}

// Patches the directory entry of the stream "Victim" in a file this class wrote.
QByteArray PatchVictim(QByteArray bytes, int fieldOffset, uint32_t value)
{
    // A directory entry begins with its name in UTF-16, so the place where the name is found is
    // the start of the entry, and field offsets count from there. The search bytes come straight
    // from the QString and match on a little-endian machine.
    const QString name = QStringLiteral("Victim");
    const QByteArray utf16(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
    // The terminating zero is part of the search, so a longer name that merely starts with
    // "Victim" would not match.
    const qsizetype at = bytes.indexOf(utf16 + QByteArray(2, '\0'));
    // The first 512 bytes are the header, so no directory entry can lie there. The check also
    // catches the -1 of a failed search.
    EXPECT_GE(at, 512);
    // The value is stored with its lowest byte first: 9999 is 0x270F and becomes 0F 27 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[at + fieldOffset + i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

TEST_F(SSFileTest, DamagedStreamsFailCleanly)
{
    const QString good = Path(QStringLiteral("good.stg"));
    {
        utSSFile file;
        ASSERT_TRUE(file.Create(good, kCreateMode));
        ASSERT_TRUE(file.CreateStorage(QStringLiteral("Data"), true, kWriteMode));
        WriteStream(file, QStringLiteral("Small"), Pattern(100, 1));
        // 5000 bytes lie above the small-block limit, so this stream has sectors of its own, while
        // "Small" with its 100 bytes lives in small blocks. The cases below depend on that
        // difference.
        WriteStream(file, QStringLiteral("Victim"), Pattern(5000, 2));
        ASSERT_TRUE(file.Close());
    }
    const QByteArray bytes = ReadAll(good);
    // Byte offsets within a directory entry: the number of the stream's first sector and the low
    // half of its size.
    constexpr int kStartSector = 116, kSize = 120;

    // A start sector far outside the file: the stream opens but cannot be read.
    {
        const QString path = Path(QStringLiteral("bad-start.stg"));
        // Sector 9999 would lie about 5 MB into the file, which holds only a few kilobytes. The
        // size stays plausible, so the damage is noticed when the chain is followed and not when
        // the stream is opened.
        WriteAll(path, PatchVictim(bytes, kStartSector, 9999));
        utSSFile file;
        ASSERT_TRUE(file.Open(path, kReadMode));
        ASSERT_TRUE(file.OpenStorage(QStringLiteral("Data"), kReadMode));
        utOleStreamFile stream;
        ASSERT_TRUE(file.OpenStream(QStringLiteral("Victim"), stream, kReadMode));
        uint8_t buf[6000];
        EXPECT_THROW(stream.Read(buf, sizeof buf), fwFileException);
        utOleStreamFile small;
        ASSERT_TRUE(file.OpenStream(QStringLiteral("Small"), small, kReadMode));
        EXPECT_EQ(ReadStreamFully(small), Pattern(100, 1)) << "the other streams stay readable";
    }
    // A size that its chain of small blocks cannot hold: the entry is listed as damaged and does not open.
    {
        const QString path = Path(QStringLiteral("bad-small-size.stg"));
        // 4000 is below 4096, so the stream now counts as one kept in small blocks and its start
        // number is taken as a block number. 4000 bytes need 63 blocks of 64, far more than the
        // two that "Small" occupies.
        WriteAll(path, PatchVictim(bytes, kSize, 4000));
        utSSFile file;
        ASSERT_TRUE(file.Open(path, kReadMode));
        ASSERT_TRUE(file.OpenStorage(QStringLiteral("Data"), kReadMode));
        // The flag keeps the check honest: if the entry were missing from the list, the loop would
        // test nothing and pass.
        bool listed = false;
        for (const utSSFile::Entry& e : file.GetEntries()) {
            if (e.name == QLatin1String("Victim")) {
                listed = true;
                EXPECT_FALSE(e.usable);
            }
        }
        EXPECT_TRUE(listed);
        utOleStreamFile stream;
        EXPECT_FALSE(file.OpenStream(QStringLiteral("Victim"), stream, kReadMode));
        EXPECT_FALSE(stream.IsOpen());
    }
    // A size beyond the whole file: the reader leaves the entry out rather than trust it.
    {
        const QString path = Path(QStringLiteral("bad-size.stg"));
        WriteAll(path, PatchVictim(bytes, kSize, 0xFFFFFFF0u));
        utSSFile file;
        ASSERT_TRUE(file.Open(path, kReadMode));
        ASSERT_TRUE(file.OpenStorage(QStringLiteral("Data"), kReadMode));
        utOleStreamFile stream;
        EXPECT_FALSE(file.OpenStream(QStringLiteral("Victim"), stream, kReadMode));
        for (const utSSFile::Entry& e : file.GetEntries())
            EXPECT_LT(e.size, uint64_t(bytes.size()));
    }
}

// A mode that cannot be granted is refused at the call, not weakened to one that can. The bytes
// and the folder listing taken around the refused calls show that they have no side effects.
TEST_F(SSFileTest, ModesThatCannotBeHonouredFail)
{
    const QString path = Path(QStringLiteral("modes.stg"));
    MakeSmallFile(path, Pattern(10, 1));
    const QByteArray before = ReadAll(path);
    utSSFile file;
    utOleStreamFile stream;

    // Reading only: a compound file is never changed in place.
    EXPECT_FALSE(file.Open(path, STGM_READWRITE | STGM_SHARE_EXCLUSIVE));
    EXPECT_FALSE(file.Open(path, STGM_WRITE | STGM_SHARE_EXCLUSIVE));
    // The access part of a mode knows the values 0, 1 and 2 for reading, writing and both. 3 is
    // none of them and must be refused, not read as a combination.
    EXPECT_FALSE(file.Open(path, 3));
    EXPECT_FALSE(file.Open(path, STGM_READ | STGM_CREATE));
    ASSERT_TRUE(file.Open(path, STGM_READ | STGM_SHARE_DENY_WRITE));
    EXPECT_FALSE(file.CreateStorage(QStringLiteral("New"), true, kWriteMode));
    EXPECT_FALSE(file.CreateStream(QStringLiteral("New"), stream, kWriteMode));
    // The refused call must not enter the storage, or the next line would look for "Data" inside
    // "Data" and fail.
    EXPECT_FALSE(file.OpenStorage(QStringLiteral("Data"), kWriteMode));
    ASSERT_TRUE(file.OpenStorage(QStringLiteral("Data"), kReadMode));
    EXPECT_FALSE(file.OpenStream(QStringLiteral("Stream"), stream, kWriteMode));
    EXPECT_FALSE(file.OpenStream(QStringLiteral("Stream"), stream, 3));
    ASSERT_TRUE(file.OpenStream(QStringLiteral("Stream"), stream, kReadMode));
    EXPECT_THROW(stream.Write("x", 1), fwFileException);
    EXPECT_TRUE(file.Close());

    // Creating needs write access, and an existing file is replaced only with STGM_CREATE.
    EXPECT_FALSE(file.Create(path, STGM_READ | STGM_CREATE));
    EXPECT_FALSE(file.Create(path, 3 | STGM_CREATE));
    EXPECT_FALSE(file.Create(path, kWriteMode));
    EXPECT_FALSE(file.Create(path, kWriteMode | STGM_CONVERT));
    EXPECT_FALSE(file.Create(dir.path(), kCreateMode)) << "a folder is not replaced";
    EXPECT_FALSE(file.IsOpen());
    // Five refused calls of Create came before this line. None of them may touch the existing file
    // or leave a temporary one beside it.
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(FilesInDir(), QStringList{QStringLiteral("modes.stg")});

    // A new file without STGM_CREATE is fine; creating needs write access all the way down.
    const QString other = Path(QStringLiteral("other.stg"));
    ASSERT_TRUE(file.Create(other, STGM_WRITE | STGM_SHARE_EXCLUSIVE));
    EXPECT_FALSE(file.CreateStorage(QStringLiteral("S"), true, STGM_READ | STGM_SHARE_EXCLUSIVE));
    EXPECT_FALSE(file.CreateStream(QStringLiteral("S"), stream, STGM_READ | STGM_SHARE_EXCLUSIVE));
    ASSERT_TRUE(file.CreateStorage(QStringLiteral("S"), false, STGM_WRITE));
    // Even in a file being written, a storage can be entered for reading, and then nothing can be
    // created in it. The mode of the storage entered counts, not just that of the file.
    ASSERT_TRUE(file.OpenStorage(QStringLiteral("S"), kReadMode));
    EXPECT_FALSE(file.CreateStream(QStringLiteral("T"), stream, kWriteMode)) << "entered for reading";
    EXPECT_FALSE(file.CreateStorage(QStringLiteral("T"), false, kWriteMode));
    ASSERT_TRUE(file.CloseStorage());
    ASSERT_TRUE(file.CreateStream(QStringLiteral("W"), stream, STGM_WRITE));
    stream.Write("abc", 3);
    uint8_t b;
    // The stream is asked for a byte although it holds three, so the exception stems from the
    // access mode and not from reaching the end. Close still succeeds afterwards.
    EXPECT_THROW(stream.Read(&b, 1), fwFileException) << "a write-only stream";
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(utSSFile::IsStorageFile(other));
}

TEST_F(SSFileTest, PathsHaveAtMost259Characters)
{
    // Folders of 50 characters up to the length wanted, then the file name.
    auto pathOfLength = [&](int length) {
        QString path = dir.path();
        // Each round adds 51 characters: a slash, 49 letters and a digit. From a base of 30
        // characters and a length of 259 it runs four times, up to 234, and the file name takes
        // the remaining 24. Stopping 20 short of the goal leaves room for a name, and no single
        // component comes near the limits of file systems.
        while (path.size() + 1 + 50 < length - 20) {
            path += u'/' + QString(49, u'd') + QString::number(path.size() % 10);
            EXPECT_TRUE(QDir().mkpath(path));
        }
        path += u'/';
        path += QString(length - path.size(), u'f');
        EXPECT_EQ(path.size(), length);
        return path;
    };
    const QString longest = pathOfLength(259);
    const QString tooLong = pathOfLength(260);
    utSSFile file;
    ASSERT_TRUE(file.Create(longest, kCreateMode));
    WriteStream(file, QStringLiteral("S"), Pattern(3, 1));
    ASSERT_TRUE(file.Close());
    EXPECT_TRUE(utSSFile::IsStorageFile(longest));
    EXPECT_TRUE(file.Open(longest, kReadMode));

    EXPECT_FALSE(file.Create(tooLong, kCreateMode));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(QFileInfo::exists(tooLong));
    // Puts a valid compound file at the path of 260 characters, so that the refusals below are due
    // to the length and not to a missing file.
    ASSERT_TRUE(QFile::copy(longest, tooLong));
    EXPECT_FALSE(utSSFile::IsStorageFile(tooLong));
    EXPECT_FALSE(file.Open(tooLong, kReadMode));
}

TEST_F(SSFileTest, AFailedOpenOrCreateClosesTheFileOpenBefore)
{
    const QString a = Path(QStringLiteral("a.stg"));
    utSSFile file;
    ASSERT_TRUE(file.Create(a, kCreateMode));
    WriteStream(file, QStringLiteral("S"), Pattern(7, 1));
    // The file being written is completed by the new Open, whatever becomes of that.
    EXPECT_FALSE(file.Open(Path(QStringLiteral("missing.stg")), kReadMode));
    EXPECT_FALSE(file.IsOpen());
    // The stream written before is in a finished file although Close was never called: Open
    // completes the current file before it looks at the new path.
    EXPECT_TRUE(utSSFile::IsStorageFile(a));

    ASSERT_TRUE(file.Open(a, kReadMode));
    EXPECT_FALSE(file.Create(Path(QStringLiteral("no/such/folder/b.stg")), kCreateMode));
    EXPECT_FALSE(file.IsOpen());
    // Create does not make missing folders, not even the first of them.
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("no"))));
}

TEST_F(SSFileTest, AbortLeavesTheTargetAsItWas)
{
    const QString path = Path(QStringLiteral("keep.krf"));
    MakeSmallFile(path, Pattern(30, 1));
    const QByteArray before = ReadAll(path);
    {
        utSSFile file;
        ASSERT_TRUE(file.Create(path, kCreateMode));
        WriteStream(file, QStringLiteral("Other"), Pattern(40000, 2));
        // While the new file is written, the old one is still whole and readable.
        utSSFile reader;
        // A second object opens the path while the first one is saving to it. This works because
        // the new content is gathered elsewhere and the target is not touched before Close.
        ASSERT_TRUE(reader.Open(path, kReadMode));
        EXPECT_TRUE(reader.OpenStorage(QStringLiteral("Data"), kReadMode));
        file.Abort();
        EXPECT_FALSE(file.IsOpen());
        // After Abort nothing is open, so this must be the empty success of a closed object and
        // must not complete the save after all.
        EXPECT_TRUE(file.Close());
    }
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(FilesInDir(), QStringList{QStringLiteral("keep.krf")});
}

// Files may not grow beyond `limit` bytes while this lives: writes past it fail as on a full disk.
class FileSizeLimit
{
public:
    // The limit holds for the whole process, including anything the test run writes to a file
    // itself, so an object of this class should live no longer than the calls it is meant for.
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // The kernel answers a write past the limit with SIGXFSZ, which by default ends the
        // process. Ignoring the signal makes the write return an error instead, and this has to be
        // in place before the limit is.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = m_old;
        // Just the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without privileges.
        r.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit()
    {
        // The limit is lifted before the old handler returns. In the other order there would be a
        // moment in which a write past the limit could end the process.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    // The limit and the signal handler found at construction, kept so that the destructor can put
    // both back.
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST_F(SSFileTest, AFailedSaveLeavesTheTargetAsItWas)
{
    const QString path = Path(QStringLiteral("keep.krf"));
    MakeSmallFile(path, Pattern(30, 1));
    // Reading and writing for the owner and reading for the group: a pattern that a new file is
    // unlikely to get by default, so finding it after the successful save shows that it was
    // carried over.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QByteArray before = ReadAll(path);
    {
        utSSFile file;
        ASSERT_TRUE(file.Create(path, kCreateMode));
        ASSERT_TRUE(file.CreateStorage(QStringLiteral("Big"), true, kWriteMode));
        WriteStream(file, QStringLiteral("Data"), Pattern(300000, 2));
        // Set after the stream has been handed over, so that it is Close that fails: 300000 bytes
        // do not fit into 65536. Being declared after the file, the limit is also lifted before
        // the file's destructor runs.
        FileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(file.Close()) << "the write cannot complete";
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(FilesInDir(), QStringList{QStringLiteral("keep.krf")}) << "the temporary file is removed";

    // A save that completes replaces the file and keeps its permissions.
    {
        utSSFile file;
        ASSERT_TRUE(file.Create(path, kCreateMode));
        WriteStream(file, QStringLiteral("Fresh"), Pattern(300000, 3));
        EXPECT_TRUE(file.Close());
    }
    EXPECT_NE(ReadAll(path), before);
    // Only the read and write bits are compared. A bit too many, such as reading for others, fails
    // as much as a missing one.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                               QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const OleListing ole = ListWithOlefile(path);
    EXPECT_EQ(ole.md5.at(QStringLiteral("Fresh")), Hex(Pattern(300000, 3)));
}

// A save killed before its rename leaves gsf's temporary file beside the job; the next save into the folder removes
// the ones written before this program started, and nothing else.
TEST_F(SSFileTest, TheNextSaveRemovesTheTemporaryFilesOfKilledSaves)
{
    const QString path = Path(QStringLiteral("job.krf"));
    MakeSmallFile(path, Pattern(30, 1));
    // A save killed on its way: a child process that starts writing and ends without closing.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        utSSFile file;
        if (file.Create(path, kCreateMode))
            WriteStream(file, QStringLiteral("Half"), Pattern(1000, 2));
        // _exit ends the child without running destructors. A normal return would let the
        // destructor of utSSFile complete the save, and would also run the fixture's clean-up and
        // the remaining tests in the child.
        _exit(0);
    }
    int status = 0;
    // The parent waits for the child to end, so the folder is in its final state when it is
    // listed.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    QStringList left = QDir(dir.path()).entryList({QStringLiteral(".gsf-save-*")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 1) << "the killed save left its temporary file";
    const QString killed = left.front();

    const QDateTime hourAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
    auto make = [&](const QString& name, const QDateTime& written) {
        // The file is closed and opened again before its time is set, so that the write and its
        // flush are over and cannot move the modification time afterwards.
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(written, QFileDevice::FileModificationTime));
    };
    {
        // The child ran a moment ago, so its file looks fresh. It is dated back by an hour to
        // stand for one left over from an earlier run.
        QFile f(Path(killed));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(hourAgo, QFileDevice::FileModificationTime));
    }
    make(QStringLiteral(".gsf-save-Q1w2E3"), hourAgo);                                    // stale as well
    make(QStringLiteral(".gsf-save-N0w9x8"), QDateTime::currentDateTimeUtc().addSecs(5)); // another save now
    // a save of a program started before this one, still writing
    make(QStringLiteral(".gsf-save-R4t5Y6"), QDateTime::currentDateTimeUtc().addSecs(-60));
    // The next entries come close to the pattern without meeting it: "short" has five characters
    // after the prefix where the real names have six, "notes" puts the prefix in the middle, and
    // the folder has a fitting name but is no file. Age alone must not condemn them.
    make(QStringLiteral(".gsf-save-short"), hourAgo); // not gsf's pattern
    make(QStringLiteral("notes.gsf-save-ABCDEF"), hourAgo);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".gsf-save-Dir123")));

    // This save is what triggers the clean-up. Of the names that fit, those an hour old must go,
    // while those dated a minute ago and slightly in the future must stay, since another process
    // may still be writing them.
    MakeSmallFile(path, Pattern(40, 3));
    const QStringList after = FilesInDir();
    EXPECT_FALSE(after.contains(killed));
    EXPECT_FALSE(after.contains(QStringLiteral(".gsf-save-Q1w2E3")));
    for (const char* kept :
         {".gsf-save-N0w9x8", ".gsf-save-R4t5Y6", ".gsf-save-short", "notes.gsf-save-ABCDEF", "job.krf"})
        EXPECT_TRUE(after.contains(QString::fromLatin1(kept))) << kept;
    // Checked separately because FilesInDir does not list folders.
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral(".gsf-save-Dir123"))).isDir());
    utSSFile reader;
    EXPECT_TRUE(reader.Open(path, kReadMode));
}

// The object goes out of scope with a storage still entered and without Close. The file must be
// written all the same, so a caller who wants to drop it has to call Abort.
TEST_F(SSFileTest, TheDestructorCompletesTheFile)
{
    const QString path = Path(QStringLiteral("dtor.stg"));
    {
        utSSFile file;
        ASSERT_TRUE(file.Create(path, kCreateMode));
        ASSERT_TRUE(file.CreateStorage(QStringLiteral("A"), true, kWriteMode));
        WriteStream(file, QStringLiteral("B"), Pattern(11, 1));
    }
    const OleListing ole = ListWithOlefile(path);
    EXPECT_EQ(ole.sizes.at(QStringLiteral("A/B")), 11);
}

TEST_F(SSFileTest, StreamLengthsPositionsAndAccess)
{
    const QString path = Path(QStringLiteral("streams.stg"));
    utOleStreamFile kept;
    {
        utSSFile file;
        ASSERT_TRUE(file.Create(path, kCreateMode));
        utOleStreamFile stream;
        ASSERT_TRUE(file.CreateStream(QStringLiteral("RW"), stream, kWriteMode));
        EXPECT_EQ(stream.GetName(), QStringLiteral("RW"));
        EXPECT_EQ(stream.GetLength(), 0u);
        stream.Write("hello", 5);
        stream.Write(" world", 6);
        EXPECT_EQ(stream.GetLength(), 11u);
        EXPECT_EQ(stream.GetPosition(), 11u);
        char buf[32] = {};
        // Reading at the end returns 0 and does not throw, which loops such as ReadStreamFully
        // rely on.
        EXPECT_EQ(stream.Read(buf, sizeof buf), 0u) << "at the end";
        stream.SeekToBegin();
        EXPECT_EQ(stream.Read(buf, 5), 5u);
        EXPECT_EQ(std::string(buf, 5), "hello");
        stream.Seek(6);
        stream.Write("W", 1);
        EXPECT_EQ(stream.GetLength(), 11u) << "overwriting does not grow";
        // The length is 11, so 11 would be the last position allowed. Seeking beyond the end is
        // refused, and a stream can therefore have no gaps.
        EXPECT_THROW(stream.Seek(12), fwFileException);
        stream.Close();
        EXPECT_FALSE(stream.IsOpen());
        EXPECT_THROW(stream.Read(buf, 1), fwFileException);
        EXPECT_THROW(stream.Write(buf, 1), fwFileException);
        // On a closed stream reading and writing throw, but asking for the length is harmless and
        // gives 0.
        EXPECT_EQ(stream.GetLength(), 0u);

        // Opened again in the file being written: read what it holds, or write it over from the start.
        ASSERT_TRUE(file.OpenStream(QStringLiteral("rw"), stream, kReadMode));
        EXPECT_EQ(stream.GetLength(), 11u);
        EXPECT_FALSE(stream.CanWrite());
        EXPECT_THROW(stream.Write("x", 1), fwFileException);
        ASSERT_TRUE(file.OpenStream(QStringLiteral("rw"), stream, STGM_WRITE | STGM_SHARE_EXCLUSIVE));
        // Opening for writing does not empty the stream: the two bytes lie over the first two, the
        // other nine remain, and the content becomes "HEllo World".
        stream.Write("HE", 2);
        EXPECT_EQ(stream.GetLength(), 11u);
        EXPECT_EQ(stream.GetPosition(), 2u);

        ASSERT_TRUE(file.CreateStream(QStringLiteral("Kept"), kept, kWriteMode));
        kept.Write("12", 2);
        EXPECT_TRUE(file.Close());
    }
    // The stream object outlives its file but can no longer write. The bytes would have nowhere to
    // go, so it throws instead of taking them.
    EXPECT_THROW(kept.Write("3", 1), fwFileException) << "the file was closed";

    utOleStreamFile stream;
    {
        utSSFile file;
        ASSERT_TRUE(file.Open(path, kReadMode));
        ASSERT_TRUE(file.OpenStream(QStringLiteral("RW"), stream, kReadMode));
        EXPECT_TRUE(stream.CanRead());
        EXPECT_FALSE(stream.CanWrite());
        EXPECT_EQ(stream.GetLength(), 11u);
        char buf[4];
        EXPECT_EQ(stream.Read(buf, 4), 4u);
        EXPECT_EQ(std::string(buf, 4), "HEll");
        EXPECT_EQ(stream.GetPosition(), 4u);
        EXPECT_THROW(stream.Write("x", 1), fwFileException);
    }
    // A stream of a file being read stays readable after the file is closed.
    char rest[16];
    // Four of the 11 bytes were read before the file was closed, so seven remain. The position
    // survives the closing along with the content.
    EXPECT_EQ(stream.Read(rest, sizeof rest), 7u);
    EXPECT_EQ(std::string(rest, 7), "o World");
    EXPECT_EQ(stream.Read(rest, sizeof rest), 0u);
    stream.Seek(1);
    EXPECT_EQ(stream.Read(rest, 1), 1u);
    EXPECT_EQ(rest[0], 'E');
    EXPECT_THROW(stream.Seek(12), fwFileException);
}

// A stream's bytes are the same whether a write appends, overwrites or reaches past the end from inside.
TEST_F(SSFileTest, WritesThatAppendOverwriteOrReachPastTheEnd)
{
    const QString path = Path(QStringLiteral("writes.stg"));
    {
        utSSFile file;
        ASSERT_TRUE(file.Create(path, kCreateMode));
        utOleStreamFile stream;
        ASSERT_TRUE(file.CreateStream(QStringLiteral("S"), stream, kWriteMode));
        stream.Write("abcdef", 6); // appends
        stream.Seek(2);
        stream.Write("XY", 2); // overwrites
        stream.Seek(5);
        // Position 5 holds the last byte of "abXYef". The "1" replaces the "f", and "2" and "3"
        // extend the stream from 6 to 8 bytes, giving "abXYe123".
        stream.Write("123", 3); // past the end from inside
        // An empty write moves neither the position nor the end, so the "z" that follows lands at
        // 8 and makes the length 9.
        stream.Write("", 0);
        stream.Write("z", 1); // appends again
        EXPECT_EQ(stream.GetLength(), 9u);
        EXPECT_TRUE(file.Close());
    }
    utSSFile file;
    ASSERT_TRUE(file.Open(path, kReadMode));
    utOleStreamFile stream;
    ASSERT_TRUE(file.OpenStream(QStringLiteral("S"), stream, kReadMode));
    char buf[16] = {};
    ASSERT_EQ(stream.Read(buf, sizeof buf), 9u);
    EXPECT_EQ(std::string(buf, 9), "abXYe123z");
}

TEST_F(SSFileTest, ArchivesWriteManyStreamsInNestedStoragesAndReadThemBack)
{
    const QString path = Path(QStringLiteral("archives.krf"));
    // Builds the same record for the same number, so the reading half can make its expected values
    // afresh. The number of values varies with it: record 0 has none, record 1 has 37, and record
    // 14 has 18, since 518 wraps at 500.
    auto makeRecord = [](int i) {
        auto r = std::make_unique<utSSTestRecord>();
        r->id = i;
        r->label = QString::fromUtf8("Peça nº %1").arg(i);
        for (int k = 0; k < i * 37 % 500; ++k)
            r->values.push_back(k * 0.25 - i);
        return r;
    };
    constexpr int kStorages = 3, kStreams = 4, kRecords = 40;
    {
        utSSFile file;
        ASSERT_TRUE(file.Create(path, kCreateMode));
        for (int s = 0; s < kStorages; ++s) {
            ASSERT_TRUE(file.CreateStorage(QStringLiteral("Storage%1").arg(s), true, kWriteMode));
            ASSERT_TRUE(file.CreateStorage(QStringLiteral("Inner"), true, kWriteMode));
            for (int t = 0; t < kStreams; ++t) {
                utOleStreamFile stream;
                ASSERT_TRUE(file.CreateStream(QStringLiteral("Stream%1").arg(t), stream, kWriteMode));
                fwArchive ar(&stream, fwArchive::store);
                ar << int32_t(s * 100 + t) << QStringLiteral("header");
                std::vector<std::unique_ptr<utSSTestRecord>> records;
                // The streams get 40, 80, 120 and 160 records. Starting at t shifts the numbers,
                // so streams differ in content as well as in length. The records stay alive in the
                // vector until the archive is closed, so no two share an address while objects are
                // being written.
                for (int i = 0; i < kRecords * (t + 1); ++i)
                    records.push_back(makeRecord(i + t));
                ar.WriteCount(uint32_t(records.size()));
                for (const auto& r : records)
                    ar.WriteObject(r.get());
                ar.WriteObject(records.front().get()); // a back-reference
                ar.Close();
                // Compared after ar.Close(), when what the archive counted must have arrived in
                // the stream in full.
                EXPECT_EQ(stream.GetLength(), ar.Offset());
            }
            ASSERT_TRUE(file.CloseStorage());
            ASSERT_TRUE(file.CloseStorage());
        }
        ASSERT_TRUE(file.Close());
    }

    const OleListing ole = ListWithOlefile(path);
    // Three outer storages, each with its inner storage and four streams, make 18 entries.
    EXPECT_EQ(ole.types.size(), size_t(kStorages * (2 + kStreams)));

    utSSFile file;
    ASSERT_TRUE(file.Open(path, kReadMode));
    for (int s = kStorages - 1; s >= 0; --s) { // in another order than written
        ASSERT_TRUE(file.OpenStorage(QStringLiteral("storage%1").arg(s), kReadMode));
        ASSERT_TRUE(file.OpenStorage(QStringLiteral("INNER"), kReadMode));
        for (int t = 0; t < kStreams; ++t) {
            utOleStreamFile stream;
            ASSERT_TRUE(file.OpenStream(QStringLiteral("Stream%1").arg(t), stream, kReadMode));
            fwArchive ar(&stream, fwArchive::load);
            int32_t head = 0;
            QString text;
            ar >> head >> text;
            EXPECT_EQ(head, s * 100 + t);
            EXPECT_EQ(text, QStringLiteral("header"));
            const uint32_t n = ar.ReadCount();
            ASSERT_EQ(n, uint32_t(kRecords * (t + 1)));
            std::vector<std::unique_ptr<utSSTestRecord>> records;
            for (uint32_t i = 0; i < n; ++i) {
                // The vector takes ownership of the object just read, so the records stay alive
                // until the back-reference has been compared.
                records.emplace_back(ar.ReadObjectOf<utSSTestRecord>());
                ASSERT_TRUE(records.back());
                const auto expected = makeRecord(int(i) + t);
                EXPECT_EQ(records.back()->id, expected->id);
                EXPECT_EQ(records.back()->label, expected->label);
                EXPECT_EQ(records.back()->values, expected->values);
            }
            // The back-reference must give the very object read first, not a copy. The pointer is
            // compared and not put into a unique_ptr, because the first record already has an
            // owner and would be deleted twice.
            EXPECT_EQ(ar.ReadObjectOf<utSSTestRecord>(), records.front().get());
            EXPECT_TRUE(ar.AtEnd());
            EXPECT_EQ(ar.Offset(), stream.GetLength());
        }
        ASSERT_TRUE(file.CloseStorage());
        ASSERT_TRUE(file.CloseStorage());
    }
}

TEST_F(SSFileTest, ATruncatedStreamEndsTheArchiveWithItsError)
{
    const QString path = Path(QStringLiteral("short.stg"));
    {
        utSSFile file;
        ASSERT_TRUE(file.Create(path, kCreateMode));
        utOleStreamFile stream;
        ASSERT_TRUE(file.CreateStream(QStringLiteral("S"), stream, kWriteMode));
        fwArchive ar(&stream, fwArchive::store);
        ar << int32_t(5) << 1.5;
        // The archive is closed before the file, because a stream of a file being written takes no
        // more bytes once the file is closed.
        ar.Close();
        ASSERT_TRUE(file.Close());
    }
    utSSFile file;
    ASSERT_TRUE(file.Open(path, kReadMode));
    utOleStreamFile stream;
    ASSERT_TRUE(file.OpenStream(QStringLiteral("S"), stream, kReadMode));
    fwArchive ar(&stream, fwArchive::load);
    int32_t a = 0;
    double b = 0, c = 0;
    ar >> a >> b;
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 1.5);
    // The stream holds one integer and one double, so the second double finds nothing left. The
    // archive reports this with its own exception type, where the stream itself would merely
    // return 0.
    EXPECT_THROW(ar >> c, fwArchiveException);
}

} // namespace

// A file written in one pass: its bytes as the file written at Close, for a writer that follows the one-pass order
// (streams around the small-block limit, one written in pieces of every size, nested and empty storages).
TEST_F(SSFileTest, OnePassWritesTheFileThatCloseWouldWrite)
{
    const std::vector<uint8_t> big = Pattern(300001, 9);
    // Writes the same content through either way of creating, so that onePass is the sole
    // difference between the two files. The steps keep to what one pass allows: a stream is
    // finished before the next begins, and no storage is entered again once left.
    auto write = [&](const QString& path, bool onePass) {
        utSSFile file;
        ASSERT_TRUE(onePass ? file.CreateInOnePass(path, kCreateMode) : file.Create(path, kCreateMode));
        QString current;
        unsigned seed = 1;
        for (const StreamSpec& s : kJobStreams) {
            if (current != QLatin1String(s.storage)) {
                if (!current.isEmpty()) {
                    ASSERT_TRUE(file.CloseStorage());
                }
                current = QLatin1String(s.storage);
                ASSERT_TRUE(file.CreateStorage(current, true, kWriteMode));
            }
            WriteStream(file, QLatin1String(s.stream), Pattern(s.size, seed++));
        }
        // The loop leaves "Toolpaths" entered, so "Inner" is created inside it, and "Empty" and
        // "Pieces" one level deeper still.
        ASSERT_TRUE(file.CreateStorage(QStringLiteral("Inner"), true, kWriteMode));
        ASSERT_TRUE(file.CreateStorage(QStringLiteral("Empty"), false, kWriteMode));
        utOleStreamFile stream;
        ASSERT_TRUE(file.CreateStream(QStringLiteral("Pieces"), stream, kWriteMode));
        // The pieces grow as 1, 4, 13, 40 and so on. Eleven of them add up to 132854 bytes; the
        // twelfth would be 265720 and is cut to the remaining 167147. The writes so range from
        // less than a small block to many sectors at once.
        for (size_t at = 0, piece = 1; at < big.size(); at += piece, piece = piece * 3 + 1)
            stream.Write(big.data() + at, std::min(piece, big.size() - at));
        EXPECT_EQ(stream.GetLength(), big.size());
        stream.Seek(big.size()); // where it stands: allowed
        const std::vector<utSSFile::Entry> entries = file.GetEntries();
        ASSERT_EQ(entries.size(), 2u);
        // The entries are "Empty" and "Pieces" in the order of creation. The size is already the
        // full one although the stream object is still open.
        EXPECT_EQ(entries[1].size, big.size());
        ASSERT_TRUE(file.CloseStorage());
        ASSERT_TRUE(file.CloseStorage());
        EXPECT_FALSE(QFileInfo::exists(path)) << "nothing reaches the target before Close";
        ASSERT_TRUE(file.Close());
    };
    const QString kept = Path(QStringLiteral("kept.krf"));
    const QString passed = Path(QStringLiteral("passed.krf"));
    write(kept, false);
    write(passed, true);
    // Byte for byte, not just the same streams: sector order and directory must match too.
    EXPECT_EQ(ReadAll(passed), ReadAll(kept));
    EXPECT_EQ(FilesInDir(), (QStringList{QStringLiteral("kept.krf"), QStringLiteral("passed.krf")}));
    const OleListing ole = ListWithOlefile(passed);
    EXPECT_EQ(ole.md5.at(QStringLiteral("Toolpaths/Inner/Pieces")), Hex(big));
    EXPECT_EQ(ole.types.at(QStringLiteral("Toolpaths/Inner/Empty")), QLatin1String("storage"));
}

// In one pass, bytes given to a stream cannot be had back, so reading, seeking back, replacing and
// reopening are refused. The refusals must leave the save itself unharmed.
TEST_F(SSFileTest, OnePassRefusesWhatWouldNeedTheBytesKept)
{
    const QString path = Path(QStringLiteral("pass.stg"));
    {
        utSSFile file;
        ASSERT_TRUE(file.CreateInOnePass(path, kCreateMode));
        ASSERT_TRUE(file.CreateStorage(QStringLiteral("Store"), true, kWriteMode));
        utOleStreamFile first;
        ASSERT_TRUE(file.CreateStream(QStringLiteral("First"), first, kWriteMode));
        first.Write("abcd", 4);
        uint8_t back[4];
        EXPECT_THROW(first.Read(back, 4), fwFileException);
        EXPECT_THROW(first.Seek(0), fwFileException);
        utOleStreamFile second;
        // STGM_CREATE does not help here: replacing would mean withdrawing bytes already given.
        // Outside one pass the same calls succeed.
        EXPECT_FALSE(file.CreateStream(QStringLiteral("FIRST"), second, kWriteMode | STGM_CREATE));
        EXPECT_FALSE(file.CreateStorage(QStringLiteral("first"), false, kWriteMode | STGM_CREATE));
        first.Write("e", 1); // still the stream that takes bytes
        // Creating the next stream ends the one before. From here on "First" has its final length,
        // and writing to it throws.
        ASSERT_TRUE(file.CreateStream(QStringLiteral("Second"), second, kWriteMode));
        EXPECT_THROW(first.Write("f", 1), fwFileException) << "the file went on to another stream";
        second.Write("xyz", 3);
        EXPECT_FALSE(file.OpenStream(QStringLiteral("First"), first, kWriteMode));
        EXPECT_FALSE(file.OpenStream(QStringLiteral("First"), first, kReadMode));
        EXPECT_FALSE(file.OpenStreamAt(0, first, kReadMode));
        ASSERT_TRUE(file.CloseStorage());
        EXPECT_THROW(second.Write("w", 1), fwFileException) << "its storage was closed";
        // A storage that was left cannot be entered again, by name or by position, not even for
        // reading.
        EXPECT_FALSE(file.OpenStorage(QStringLiteral("Store"), kWriteMode));
        EXPECT_FALSE(file.OpenStorageAt(0, kReadMode));
        EXPECT_TRUE(file.Close()) << "the refusals leave a sound file";
        EXPECT_THROW(second.Write("v", 1), fwFileException);
    }
    const OleListing ole = ListWithOlefile(path);
    // "abcd" and the later "e" make 5, and "xyz" makes 3. The writes that threw added nothing, and
    // the three entries are the storage and its two streams.
    EXPECT_EQ(ole.sizes.at(QStringLiteral("Store/First")), 5);
    EXPECT_EQ(ole.sizes.at(QStringLiteral("Store/Second")), 3);
    EXPECT_EQ(ole.types.size(), 3u);
}

TEST_F(SSFileTest, OnePassAbortsAndFailedWritesLeaveTheTargetAsItWas)
{
    const QString path = Path(QStringLiteral("keep.krf"));
    MakeSmallFile(path, Pattern(30, 1));
    const QByteArray before = ReadAll(path);
    {
        utSSFile file;
        ASSERT_TRUE(file.CreateInOnePass(path, kCreateMode));
        ASSERT_TRUE(file.CreateStorage(QStringLiteral("Data"), true, kWriteMode));
        WriteStream(file, QStringLiteral("Big"), Pattern(400000, 2));
        utOleStreamFile open;
        ASSERT_TRUE(file.CreateStream(QStringLiteral("Open"), open, kWriteMode));
        // Leaves a stream unfinished, so that Abort is tried in the middle of a stream and not
        // just between two.
        open.Write("abc", 3);
        file.Abort();
        EXPECT_FALSE(file.IsOpen());
        EXPECT_THROW(open.Write("d", 1), fwFileException);
    }
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(FilesInDir(), QStringList{QStringLiteral("keep.krf")});

    // The disk fills while a stream is written: the write or the close fails, and nothing is left behind.
    {
        utSSFile file;
        ASSERT_TRUE(file.CreateInOnePass(path, kCreateMode));
        ASSERT_TRUE(file.CreateStorage(QStringLiteral("Big"), true, kWriteMode));
        utOleStreamFile stream;
        ASSERT_TRUE(file.CreateStream(QStringLiteral("Data"), stream, kWriteMode));
        const std::vector<uint8_t> bytes = Pattern(300000, 3);
        bool failed = false;
        {
            // The limit is set before the writing here, unlike in the test of the ordinary save,
            // because in one pass bytes may go to the disk while the stream is being written.
            FileSizeLimit limit(64 * 1024);
            try {
                for (size_t at = 0; at < bytes.size(); at += 10000)
                    stream.Write(bytes.data() + at, std::min<size_t>(10000, bytes.size() - at));
            } catch (const fwFileException&) {
                failed = true;
            }
            // Which call notices the full disk depends on when the bytes reach it, so the test
            // accepts an exception from a write as well as a failure at the end. Without an
            // exception the storage is left in the normal way first; in both cases Close has to
            // report the failure.
            if (!failed) {
                EXPECT_TRUE(file.CloseStorage());
            }
            EXPECT_FALSE(file.Close()) << "the save cannot complete";
        }
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(FilesInDir(), QStringList{QStringLiteral("keep.krf")}) << "the temporary file is removed";
}
