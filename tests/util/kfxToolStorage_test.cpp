// kfxtool's storage-list and archive-dump, run as the built program on files made here.

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"
#include "util/utOleStreamFile.h"
#include "util/utParameterList.h"
#include "util/utSSFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <vector>

namespace {

// Only the file itself is made with STGM_CREATE. The storages and streams inside it use
// kWriteMode, which has the same sharing and access flags without it.
constexpr uint32_t kCreateMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
constexpr uint32_t kWriteMode = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;

struct ToolRun
{
    // No test expects -1: the tests compare with 0 for success and 2 for an error.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    // Output that is no JSON gives an empty object here, not a crash. Every lookup then returns
    // its default, so the failure shows up in the expectations that follow.
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// The checks in here are EXPECT and not ASSERT because gtest's ASSERT macros return without a
// value, which a function returning ToolRun cannot do. A tool that fails to start or hangs is
// therefore reported, and the test still goes on with whatever was collected.
ToolRun RunTool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(KFX_BINARY_DIR "/bin/kfxtool"), args);
    EXPECT_TRUE(p.waitForStarted(30000));
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    ToolRun run;
    run.exitCode = p.exitCode();
    // Both channels are read after the process has ended. QProcess buffers them while it waits, so
    // a long listing does not block the tool on a full pipe.
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

// An error is one line on standard error.
void ExpectOneErrorLine(const ToolRun& run)
{
    // The tool uses the same code 2 for wrong arguments and for files it cannot read, so this one
    // helper serves both kinds of test.
    EXPECT_EQ(run.exitCode, 2);
    // One newline in total, together with a newline at the very end, means exactly one line with
    // nothing after it.
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.endsWith('\n'));
}

// Makes a stream of `size` equal bytes in whichever storage of `file` is open at the moment, so
// the order of CreateStorage and CloseStorage calls in the caller decides its path. A failed
// ASSERT leaves only this helper; the caller runs on with the failure recorded.
void WriteStream(utSSFile& file, const QString& name, size_t size)
{
    utOleStreamFile stream;
    ASSERT_TRUE(file.CreateStream(name, stream, kWriteMode));
    const std::vector<uint8_t> bytes(size, 0x5A);
    // An empty vector may hand out a null pointer, so a stream of size 0 is created but never
    // written to.
    if (size)
        stream.Write(bytes.data(), size);
}

// gtest builds a new fixture for each test, so each one gets its own directory, and QTemporaryDir
// removes it with its files afterwards. That is why several tests can use the name job.krf.
class KfxToolStorageTest : public ::testing::Test
{
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(KfxToolStorageTest, StorageListShowsEveryStorageAndStreamWithItsSize)
{
    const QString path = Path(QStringLiteral("job.krf"));
    {
        // The inner block destroys the writer before the tool starts. The file is opened with
        // exclusive sharing, so it must be closed before another process reads it.
        utSSFile file;
        ASSERT_TRUE(file.Create(path, kCreateMode));
        // With true the new storage becomes the current one, and what is created next lands inside
        // it until CloseStorage steps back out.
        ASSERT_TRUE(file.CreateStorage(QStringLiteral("VersionData"), true, kWriteMode));
        WriteStream(file, QStringLiteral("Version"), 61);
        ASSERT_TRUE(file.CloseStorage());
        ASSERT_TRUE(file.CreateStorage(QStringLiteral("VectorData"), true, kWriteMode));
        WriteStream(file, QStringLiteral("MaterialSize"), 0);
        WriteStream(file, QStringLiteral("2dDataV2"), 12345);
        // Layers is opened while VectorData is still open, which makes it VectorData/Layers. The
        // two CloseStorage calls below undo one level each; with only one, Toolpaths would end up
        // inside VectorData.
        ASSERT_TRUE(file.CreateStorage(QStringLiteral("Layers"), true, kWriteMode));
        WriteStream(file, QStringLiteral("Layer 1"), 4096);
        ASSERT_TRUE(file.CloseStorage());
        ASSERT_TRUE(file.CloseStorage());
        // With false the storage is created but not entered, so no CloseStorage belongs to it. It
        // stays empty and must be listed all the same.
        ASSERT_TRUE(file.CreateStorage(QStringLiteral("Toolpaths"), false, kWriteMode));
        ASSERT_TRUE(file.Close());
    }
    const ToolRun run = RunTool({QStringLiteral("storage-list"), path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty());
    const QJsonObject json = run.json();
    EXPECT_EQ(json.value(QStringLiteral("file")).toString(), path);

    // A storage is marked with -1 because 0 is a real stream size: MaterialSize is an empty stream
    // and must not be mistaken for a storage.
    const std::map<QString, qint64> expected{{"VersionData", -1},
                                             {"VersionData/Version", 61},
                                             {"VectorData", -1},
                                             {"VectorData/MaterialSize", 0},
                                             {"VectorData/2dDataV2", 12345},
                                             {"VectorData/Layers", -1},
                                             {"VectorData/Layers/Layer 1", 4096},
                                             {"Toolpaths", -1}};
    std::map<QString, qint64> listed;
    // The map sorts the paths and swallows repeats, so the sequence in which the tool listed them
    // is kept separately.
    std::vector<QString> order;
    for (const QJsonValue& v : json.value(QStringLiteral("entries")).toArray()) {
        const QJsonObject e = v.toObject();
        const QString p = e.value(QStringLiteral("path")).toString();
        const QString type = e.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("storage")) {
            EXPECT_FALSE(e.contains(QStringLiteral("size"))) << p.toStdString();
            listed[p] = -1;
        } else {
            EXPECT_EQ(type, QLatin1String("stream"));
            // The fallback -2 matches neither a size nor the storage mark, so a stream listed
            // without a whole-number size fails the comparison below.
            listed[p] = e.value(QStringLiteral("size")).toInteger(-2);
        }
        order.push_back(p);
    }
    EXPECT_EQ(listed, expected);
    // A path listed twice leaves the map unchanged but makes this vector longer.
    EXPECT_EQ(order.size(), expected.size()) << "every entry once";
    // Depth first: a storage comes right before its own entries, and they come together.
    for (size_t i = 0; i < order.size(); ++i) {
        const qsizetype slash = order[i].lastIndexOf(u'/');
        if (slash < 0)
            continue;
        // For "VectorData/Layers/Layer 1" the parent is "VectorData/Layers". The loop walks back
        // over earlier entries that begin with the parent and a slash, and must stop right behind
        // the parent itself. If an entry from elsewhere stood in between, the walk would stop
        // there and the comparison would fail.
        const QString parent = order[i].left(slash);
        size_t j = i;
        while (j > 0 && order[j - 1].startsWith(parent + u'/'))
            --j;
        // Without this, a listing that lacks the parent at its start would make order[j - 1] read
        // before the first element.
        ASSERT_GT(j, 0u);
        EXPECT_EQ(order[j - 1], parent) << order[i].toStdString();
    }
}

TEST_F(KfxToolStorageTest, StorageListRefusesWhatIsNoCompoundFile)
{
    const QString text = Path(QStringLiteral("notes.txt"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a compound file\n");
    }
    // A file with the wrong content and a file that does not exist must look alike from outside:
    // one error line and nothing on standard output.
    for (const QString& path : {text, Path(QStringLiteral("missing.krf"))}) {
        const ToolRun run = RunTool({QStringLiteral("storage-list"), path});
        ExpectOneErrorLine(run);
        EXPECT_TRUE(run.out.isEmpty());
    }
    // The command takes exactly one file, so none and two are both errors.
    ExpectOneErrorLine(RunTool({QStringLiteral("storage-list")}));
    ExpectOneErrorLine(RunTool({QStringLiteral("storage-list"), text, text}));
}

TEST_F(KfxToolStorageTest, UnknownOrMissingCommandsPrintTheCommands)
{
    for (const QStringList& args : {QStringList{}, QStringList{QStringLiteral("no-such-command")}}) {
        const ToolRun run = RunTool(args);
        // ExpectOneErrorLine is not used here, because the error text has to name both commands
        // and its number of lines is left open.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains("storage-list FILE"));
        EXPECT_TRUE(run.err.contains("archive-dump FILE"));
    }
    const ToolRun help = RunTool({QStringLiteral("--help")});
    // Help that was asked for is a success, so it goes to standard output and not to standard
    // error.
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("storage-list FILE"));
}

// An archive of parameter lists with a null reference and a back-reference between them; `offsets`
// receives where each top-level reference starts.
std::vector<uint8_t> MakeArchive(std::vector<qint64>& offsets)
{
    utParameterList first;
    first.SetDouble(QStringLiteral("Depth"), 1.5);
    first.SetString(QStringLiteral("Name"), QStringLiteral("Pocket"));
    utParameterList second;
    second.SetInt(QStringLiteral("Passes"), 3);

    fwMemFile mem;
    fwArchive ar(&mem, fwArchive::store);
    // The list type is spelled out because a braced list of object pointers and nullptr has no
    // common type to deduce. The fourth element is the same address as the first, which is what
    // makes the archive write a back-reference in place of a second copy.
    for (const fwObject* obj : std::initializer_list<const fwObject*>{&first, nullptr, &second, &first}) {
        // The position is taken before the write, so each offset is the start of the reference and
        // not its end.
        offsets.push_back(qint64(ar.Offset()));
        ar.WriteObject(obj);
    }
    ar.Close();
    return mem.Data();
}

void ExpectArchiveListing(const QJsonObject& json, const std::vector<qint64>& offsets, qint64 bytes)
{
    EXPECT_EQ(json.value(QStringLiteral("bytes")).toInteger(), bytes);
    EXPECT_FALSE(json.contains(QStringLiteral("error")));
    const QJsonArray objects = json.value(QStringLiteral("objects")).toArray();
    // This must be an ASSERT: the code below indexes offsets, classes and objects up to 3.
    ASSERT_EQ(objects.size(), 4);
    const char* classes[] = {"utParameterList", nullptr, "utParameterList", "utParameterList"};
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const QJsonObject o = objects[i].toObject();
        EXPECT_EQ(o.value(QStringLiteral("offset")).toInteger(), offsets[size_t(i)]) << i;
        if (!classes[i]) {
            EXPECT_TRUE(o.value(QStringLiteral("class")).isNull());
            continue;
        }
        EXPECT_EQ(o.value(QStringLiteral("class")).toString(), QLatin1String(classes[i]));
        EXPECT_EQ(o.value(QStringLiteral("schema")).toInt(), 1);
        EXPECT_TRUE(o.value(QStringLiteral("fields")).isObject());
    }
    // A missing "reference" key also reads as false, so the tool may leave it out for objects that
    // appear in full.
    EXPECT_FALSE(objects[0].toObject().value(QStringLiteral("reference")).toBool());
    EXPECT_TRUE(objects[3].toObject().value(QStringLiteral("reference")).toBool());
    // The back-reference has to show the fields of the first list and not those of the second, the
    // one written just before it. Without the difference checked here, the equality below would
    // prove little.
    EXPECT_NE(objects[0].toObject().value(QStringLiteral("fields")),
              objects[2].toObject().value(QStringLiteral("fields")));
    EXPECT_EQ(objects[0].toObject().value(QStringLiteral("fields")),
              objects[3].toObject().value(QStringLiteral("fields")));
}

TEST_F(KfxToolStorageTest, ArchiveDumpReadsARawArchive)
{
    std::vector<qint64> offsets;
    const std::vector<uint8_t> bytes = MakeArchive(offsets);
    const QString path = Path(QStringLiteral("objects.bin"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    const ToolRun run = RunTool({QStringLiteral("archive-dump"), path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ExpectArchiveListing(run.json(), offsets, qint64(bytes.size()));
}

TEST_F(KfxToolStorageTest, ArchiveDumpReadsAStreamOfACompoundFileByCaseBlindPath)
{
    std::vector<qint64> offsets;
    const std::vector<uint8_t> bytes = MakeArchive(offsets);
    const QString path = Path(QStringLiteral("job.krf"));
    {
        utSSFile file;
        ASSERT_TRUE(file.Create(path, kCreateMode));
        ASSERT_TRUE(file.CreateStorage(QStringLiteral("VectorData"), true, kWriteMode));
        ASSERT_TRUE(file.CreateStorage(QStringLiteral("Params"), true, kWriteMode));
        utOleStreamFile stream;
        // The stream ends up at VectorData/Params/Lists, since both storages were entered and
        // neither has been closed.
        ASSERT_TRUE(file.CreateStream(QStringLiteral("Lists"), stream, kWriteMode));
        stream.Write(bytes.data(), bytes.size());
        ASSERT_TRUE(file.Close());
    }
    // The path differs in case from the stored names at every level, storages and stream alike.
    const ToolRun run = RunTool(
        {QStringLiteral("archive-dump"), path, QStringLiteral("--stream"), QStringLiteral("vectordata/PARAMS/lists")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ExpectArchiveListing(run.json(), offsets, qint64(bytes.size()));

    // The three cases are a missing stream in an existing storage, a missing storage, and a path
    // that exists but names a storage.
    for (const char* missing : {"VectorData/Nothing", "Nothing/Lists", "VectorData/Params"}) {
        const ToolRun bad =
            RunTool({QStringLiteral("archive-dump"), path, QStringLiteral("--stream"), QLatin1String(missing)});
        ExpectOneErrorLine(bad);
    }
    ExpectOneErrorLine(RunTool({QStringLiteral("archive-dump"), path, QStringLiteral("--stream")}));
}

TEST_F(KfxToolStorageTest, ArchiveDumpReportsTheFailureAndWhereItHappened)
{
    std::vector<qint64> offsets;
    std::vector<uint8_t> bytes = MakeArchive(offsets);
    // The length of the four intact references, and so the offset at which the broken record
    // begins.
    const qint64 good = qint64(bytes.size());
    // Then a class record of a class nobody registered: 0xFFFF, schema 1, the name.
    const char name[] = "NoSuchClass";
    // The length byte is 11, because sizeof also counts the terminating zero, which is neither
    // counted nor appended. The whole record is 6 + 11 = 17 bytes.
    const uint8_t record[] = {0xFF, 0xFF, 0x01, 0x00, uint8_t(sizeof name - 1), 0x00};
    bytes.insert(bytes.end(), record, record + sizeof record);
    bytes.insert(bytes.end(), name, name + sizeof name - 1);
    const QString path = Path(QStringLiteral("bad.bin"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    const ToolRun run = RunTool({QStringLiteral("archive-dump"), path});
    // The failure does not suppress the listing: the exit code and error line are those of an
    // error, yet standard output still carries JSON with the objects read so far.
    ExpectOneErrorLine(run);
    const QJsonObject json = run.json();
    EXPECT_EQ(json.value(QStringLiteral("objects")).toArray().size(), 4) << "the objects before the failure";
    EXPECT_TRUE(json.value(QStringLiteral("error")).toString().contains(QStringLiteral("NoSuchClass")))
        << json.value(QStringLiteral("error")).toString().toStdString();
    // In effect at least `good`: the failure must be placed in the added record, but how far into
    // it is left open.
    EXPECT_GT(json.value(QStringLiteral("offset")).toInteger(), good - 1);
    EXPECT_EQ(json.value(QStringLiteral("bytes")).toInteger(), qint64(bytes.size()));

    // A reference cut short.
    const QString cut = Path(QStringLiteral("cut.bin"));
    {
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Three bytes into the bad record is the middle of its schema number, FF FF 01 with the 00
        // missing. The four references before it are whole and must still be listed.
        f.write(reinterpret_cast<const char*>(bytes.data()), good + 3);
    }
    const ToolRun cutRun = RunTool({QStringLiteral("archive-dump"), cut});
    ExpectOneErrorLine(cutRun);
    EXPECT_TRUE(cutRun.json().contains(QStringLiteral("error")));
    EXPECT_EQ(cutRun.json().value(QStringLiteral("objects")).toArray().size(), 4);
}

} // namespace
