// The 3D project reader on files packed by libgsf's own tool and listed by olefile: the walk's order and its
// failures with their messages, the machining set's versions and side information, the material block, the hand-over
// of what was read, and files that are no compound file at all. No read changes the file.

#include "io/ioY3dDataReader.h"

#include "machining/mcToolpath.h"
#include "tests/io/ioY3dFixture.h"
#include "util/utMessageBox.h"
#include "util/utSSFile.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using y3dtest::Y3d;

namespace {

// Records the message boxes raised while it lives. A test creates it before the reader, because
// ioY3dDataReader reads the file in its constructor and reports from there.
struct Messages
{
    Messages() : sink(&recorded) {}
    QStringList Texts() const
    {
        QStringList texts;
        for (const auto& m : recorded.messages)
            texts << m.text;
        return texts;
    }
    // Must stay declared before sink. Members are built in declaration order and destroyed in
    // reverse, so the recorder exists before sink is given its address and outlives it.
    utRecordingMessageSink recorded;
    utScopedMessageSink sink;
};

// The index is the kind of a report. Kind 0 has an empty line, so its report starts with the blank
// lines before the path. The texts hold accented letters and have to be decoded as UTF-8.
const char* const kKindLines[] = {"",
                                  "Falha de leitura ao abrir ficheiro",
                                  "Falha de escrita ao abrir ficheiro",
                                  "Versão de ficheiro inválida",
                                  "Ocorreu um erro ao escrever dados no ficheiro",
                                  "Ocorreu um erro ao ler dados do ficheiro"};
const QString kNewerVersion = QStringLiteral("O ficheiro foi escrito por uma versão mais recente não suportada");

// Builds the text a failed read is expected to show. Report(5, 1200, "/t/a.y3d") gives the line
// for reading errors, a blank line, "/t/a.y3d" and then "[1200]" on a line of its own. A kind
// outside 0 to 5 gets "Internal Error" as its first line.
QString Report(int kind, int code, const QString& path)
{
    const QString line =
        kind >= 0 && kind <= 5 ? QString::fromUtf8(kKindLines[kind]) : QStringLiteral("Internal Error");
    // arg() binds to the last literal alone, so a "%1" inside the path would stay as it is.
    return line + QStringLiteral("\r\n\r\n") + path + QStringLiteral("\r\n[%1]").arg(code);
}

// A path that cannot be opened gives an empty array, while an empty file still gives a full hash.
// Comparing two digests therefore also notices a file that appears or vanishes between them.
QByteArray Digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Keeps the reader's order, so comparing the result with a list checks the sequence of the
// toolpaths as well as their names.
QStringList NamesOf(const ioY3dDataReader& reader)
{
    QStringList names;
    for (const mcToolpath* t : reader.GetToolpaths())
        names << t->GetName();
    return names;
}

// Writes the fixture, checks its tree through olefile, and gives its path.
QString Fixture(const QTemporaryDir& dir, const QString& name, const Y3d& y)
{
    const QString path = y3dtest::WriteY3d(dir.path(), name, y);
    // These checks are non-fatal because the function returns a value, which gtest's ASSERT macros
    // do not allow. After a failed packing the caller goes on with an empty path.
    EXPECT_FALSE(path.isEmpty()) << "gsf createole failed for " << name.toStdString();
    bool ok = false;
    const QJsonObject tree = y3dtest::OleTree(path, ok);
    EXPECT_TRUE(ok) << "olefile could not read " << name.toStdString();
    // Compares names and kinds of entries, not their bytes, so a fixture with a truncated stream
    // passes here too.
    EXPECT_EQ(tree, y3dtest::ExpectedTree(y)) << QJsonDocument(tree).toJson().toStdString();
    return path;
}

// The names are those of the default streams without their last two characters: "Roughing_0" holds
// a toolpath named "Roughing". The order is the one in which the reader must list them.
const QStringList kAllThree = {"Roughing", "Finishing", "CutOut"};

// One variation of the complete fixture and what the reader must hold afterwards. The defaults
// describe a completed read of the unchanged fixture, so a row names its trailing fields only as
// far as it departs from them.
struct ReadCase
{
    const char* name;
    // Applied to a freshly made Y3d, so no case inherits another's changes.
    std::function<void(Y3d&)> change;
    // Expected: empty reports mean a completed read.
    std::vector<std::pair<int, int>> reports;
    bool newerVersion = false; // message 506 before the report
    QStringList toolpaths = kAllThree;
    bool relief = true;
    bool boundary = true;
    // 1 is the flag the fixture stores by default. 0 stands both for a stored 0 and for side
    // information that was never reached or was refused by its version.
    int unitsFlag = 1;
};

TEST(Y3dDataReader, WalksTheFileAndReportsWhereItStopped)
{
    // A read that stops at (kind, code) before any set stream was read.
    const auto stops = [](const char* name, std::function<void(Y3d&)> change, int kind, int code) {
        return ReadCase{name, std::move(change), {{kind, code}}, false, {}, false, false, 0};
    };
    // The rows also fix what a failed read leaves behind. With "Roughing_0" of version 2 the
    // relief and boundary are already there but no toolpath is; with side information ending in 1
    // even the units flag has been taken. A set stream's version 0 brings the newer-version
    // message just as 2 does.
    const std::vector<ReadCase> cases = {
        {"complete", [](Y3d&) {}, {}},
        {"kind 3 reads set 0 only", [](Y3d& y) { y.kind = 3; }, {}},
        {"product 6, major 0", [](Y3d& y) { y.productId = 6, y.majorVersion = 0; }, {}},
        {"product 9, inches", [](Y3d& y) { y.productId = 9, y.unitsFlag = 0; }, {}, false, kAllThree, true, true, 0},
        {"no optional storages",
         [](Y3d& y) {
             // Both parts of "ModelData" go, so that storage disappears as well. "ApplicationData"
             // has to stay, since a file without it ends in report 1800.
             y.withMaterial = y.withReliefData = y.withTriangleData = y.withRotary = y.withClassData = false;
         },
         {}},
        {"only CutOut_0",
         [](Y3d& y) { y.toolpaths = {"CutOut_0"}, y.withRelief = y.withBoundary = false; },
         {},
         false,
         {"CutOut"},
         false,
         false},
        {"a null toolpath is passed over", [](Y3d& y) { y.nullToolpath = true; }, {}, false, {"Roughing", "CutOut"}},
        {"kind 0: no machining data", [](Y3d& y) { y.kind = 0; }, {}, false, {}, false, false, 0},
        {"machining data without its information",
         [](Y3d& y) { y.withMachiningInfo = false; },
         {},
         false,
         {},
         false,
         false,
         0},
        stops(
            "kind 5", [](Y3d& y) { y.kind = 5; }, 5, 1200),
        stops(
            "kind -1", [](Y3d& y) { y.kind = -1; }, 5, 1200),
        stops(
            "format 2", [](Y3d& y) { y.format = 2; }, 5, 1200),
        stops(
            "no set 0", [](Y3d& y) { y.withSet = false; }, 5, 1200),
        {"Roughing_0 of version 2",
         [](Y3d& y) { y.streamVersions[QStringLiteral("Roughing_0")] = 2; },
         {{5, 1200}},
         true,
         {},
         true,
         true,
         0},
        {"Relief of version 0",
         [](Y3d& y) { y.streamVersions[QStringLiteral("Relief")] = 0; },
         {{5, 1200}},
         true,
         {},
         false,
         false,
         0},
        {"side information of version 2",
         [](Y3d& y) { y.streamVersions[QStringLiteral("MachiningSideInfo")] = 2; },
         {{5, 1200}},
         true,
         kAllThree,
         true,
         true,
         0},
        {"no side information", [](Y3d& y) { y.withSideInfo = false; }, {{5, 1200}}, false, kAllThree, true, true, 0},
        {"side information ending in 1", [](Y3d& y) { y.sideLast = 1; }, {{5, 1200}}, false, kAllThree},
        {"no ApplicationData", [](Y3d& y) { y.withApplicationData = false; }, {{5, 1800}}},
        stops(
            "no Version", [](Y3d& y) { y.withVersion = false; }, 4, 300),
        stops(
            "format version 2", [](Y3d& y) { y.formatVersion = 2; }, 3, 200),
        stops(
            "no header", [](Y3d& y) { y.withHeader = false; }, 3, 200),
        stops(
            "product 7", [](Y3d& y) { y.productId = 7; }, 3, 200),
        stops(
            "major version 2", [](Y3d& y) { y.majorVersion = 2; }, 3, 200),
        stops(
            "no Author", [](Y3d& y) { y.omitKey = QStringLiteral("Author"); }, 3, 200),
        stops(
            "no MinorVersion", [](Y3d& y) { y.omitKey = QStringLiteral("MinorVersion"); }, 3, 200),
        stops(
            "ProductId as text", [](Y3d& y) { y.stringProductId = "5"; }, 3, 200),
        stops(
            "ReliefData without ReliefInfo", [](Y3d& y) { y.withReliefInfo = false; }, 5, 600),
        stops(
            "TriangleModelData without its information", [](Y3d& y) { y.withTriangleInfo = false; }, 5, 800),
        {"a truncated boundary",
         [](Y3d& y) { y.truncateStream = QStringLiteral("MachiningData/MachiningData_0/Boundary"); },
         {{5, 1}},
         false,
         {},
         true,
         false,
         0},
        stops(
            "a truncated header", [](Y3d& y) { y.truncateStream = QStringLiteral("Version"); }, 5, 1),
    };
    QTemporaryDir dir;
    // Gives each case a file name of its own. WriteY3d leaves its folder tree beside the file and
    // does not empty an existing one, so a reused name would pack streams of an earlier case.
    int index = 0;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Y3d y;
        c.change(y);
        const QString path = Fixture(dir, QStringLiteral("case%1.y3d").arg(index++), y);
        const QByteArray before = Digest(path);
        Messages messages;
        const ioY3dDataReader reader(path, nullptr);
        QStringList expected;
        if (c.newerVersion)
            expected << kNewerVersion;
        // The list of reports is empty or holds one entry here; whether it is empty also decides
        // the expected failure state, header and path below.
        for (const auto& [kind, code] : c.reports)
            expected << Report(kind, code, path);
        EXPECT_EQ(messages.Texts(), expected);
        EXPECT_EQ(reader.HasFailed(), !c.reports.empty());
        EXPECT_EQ(NamesOf(reader), c.toolpaths);
        EXPECT_EQ(reader.GetRelief() != nullptr, c.relief);
        if (reader.GetRelief()) {
            // The size comes from MakeRelief, 6 x 4 cells, and the count of one below from the
            // single square contour in the boundary stream.
            EXPECT_EQ(reader.GetRelief()->GetCellsX(), 6);
            EXPECT_EQ(reader.GetRelief()->GetCellsY(), 4);
        }
        EXPECT_EQ(reader.GetBoundary() != nullptr, c.boundary);
        if (reader.GetBoundary()) {
            EXPECT_EQ(reader.GetBoundary()->GetCount(), 1);
        }
        EXPECT_EQ(reader.GetUnitsFlag(), c.unitsFlag);
        // A completed read keeps the header and the path; a failed one neither.
        EXPECT_EQ(reader.GetHeader() != nullptr, c.reports.empty());
        EXPECT_EQ(reader.GetPath().isEmpty(), !c.reports.empty());
        EXPECT_EQ(Digest(path), before);
    }
}

// Four different obstacles, a text file, a cut file, a missing file and a folder, must end in the
// same report of kind 1 and code 100.
TEST(Y3dDataReader, RefusesWhatIsNoReadableCompoundFile)
{
    QTemporaryDir dir;
    const QString text = dir.filePath("notes.y3d");
    {
        // The inner block closes the file, so its text is on disk before the reader opens it.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a compound file\n");
    }
    // A compound file cut after its header: the signature is there, the directory is not.
    const QString cut = Fixture(dir, "cut.y3d", Y3d());
    // Cut only after Fixture has checked the whole file, so a failure to pack it shows up as such.
    QFile::resize(cut, 512);
    for (const QString& path : {text, cut, dir.filePath("missing.y3d"), dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray before = Digest(path);
        Messages messages;
        const ioY3dDataReader reader(path, nullptr);
        EXPECT_TRUE(reader.HasFailed());
        EXPECT_EQ(messages.Texts(), QStringList{Report(1, 100, path)});
        EXPECT_EQ(Digest(path), before);
    }
    // Trying to read a missing file must not create it.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing.y3d")));
}

TEST(Y3dDataReader, GivesTheFilesMaterialBlockOnlyWhenItHasOne)
{
    QTemporaryDir dir;
    mcMaterialBlock mine;
    // Differs from the fixture's block in unit, width, height and thickness, so values taken from
    // the file cannot be mistaken for these.
    mine.SetBlock(false, 10.0, 8.0, 0.75, CENTRE, gePoint2(1.0, 2.0), Z_BOTTOM);
    const mcMaterialBlock original(mine);
    // Exact comparison is right here: a block the reader left alone still equals its copy bit for
    // bit.
    const auto same = [](const mcMaterialBlock& a, const mcMaterialBlock& b) {
        return a.IsInMM() == b.IsInMM() && a.GetBox() == b.GetBox() && a.GetZOrigin() == b.GetZOrigin() &&
               a.GetXYOrigin() == b.GetXYOrigin();
    };
    Y3d none;
    none.withMaterial = false;
    Y3d storageOnly;
    storageOnly.withMaterialBlock = false;
    // The first file has no "MaterialData" at all, the second has the storage with just its
    // "Settings" stream. Both reads succeed and leave the block alone. The flag in the name yields
    // m0.y3d and m1.y3d, which keeps their trees apart.
    for (const Y3d& y : {none, storageOnly}) {
        mcMaterialBlock block(original);
        const ioY3dDataReader reader(Fixture(dir, QStringLiteral("m%1.y3d").arg(int(y.withMaterial)), y), &block);
        EXPECT_FALSE(reader.HasFailed());
        EXPECT_TRUE(same(block, original));
    }
    // A block of a Z origin the program does not know fails as a damaged stream; the given block keeps its values.
    Y3d farZ;
    farZ.rawZOrigin = 7;
    {
        mcMaterialBlock block(original);
        Messages messages;
        const QString path = Fixture(dir, "farZ.y3d", farZ);
        const ioY3dDataReader reader(path, &block);
        EXPECT_TRUE(reader.HasFailed());
        EXPECT_EQ(messages.Texts(), QStringList{Report(5, 1, path)});
        EXPECT_TRUE(same(block, original));
    }
    Y3d withBlock;
    withBlock.zOrigin = Z_BOTTOM;
    withBlock.thickness = 19.0;
    // The block is filled during construction, so mine holds the file's 120 x 80 x 19 as soon as
    // the reader exists.
    const ioY3dDataReader reader(Fixture(dir, "block.y3d", withBlock), &mine);
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_TRUE(mine.IsInMM());
    EXPECT_EQ(mine.GetZOrigin(), Z_BOTTOM);
    EXPECT_DOUBLE_EQ(mine.GetWidth(), 120.0);
    EXPECT_DOUBLE_EQ(mine.GetHeight(), 80.0);
    EXPECT_DOUBLE_EQ(mine.GetThickness(), 19.0);
}

TEST(Y3dDataReader, HandsOverWhatItRead)
{
    QTemporaryDir dir;
    ioY3dDataReader reader(Fixture(dir, "hand.y3d", Y3d()), nullptr);
    ASSERT_FALSE(reader.HasFailed());
    // Taking passes ownership to the caller and leaves the reader with null, as the getters show
    // below.
    std::unique_ptr<rlfDrawableRelief> relief(reader.TakeRelief());
    std::unique_ptr<vdContourGroup> boundary(reader.TakeBoundary());
    ASSERT_TRUE(relief && boundary);
    EXPECT_EQ(reader.GetRelief(), nullptr);
    EXPECT_EQ(reader.GetBoundary(), nullptr);
    EXPECT_DOUBLE_EQ(relief->GetOriginX(), 20.0);
    std::vector<std::unique_ptr<mcToolpath>> taken;
    for (mcToolpath* t : reader.GetToolpaths())
        taken.emplace_back(t);
    // The pointers now belong to taken, which is destroyed before the reader; clearing the list
    // leaves the reader none to deleted toolpaths.
    reader.GetToolpaths().clear();
    EXPECT_EQ(taken.size(), 3u);
    // MakeHeader sets eight keys when none is omitted.
    EXPECT_EQ(reader.GetHeader()->GetCount(), 8);
}

// A project file reader whose sections can be refused one at a time, recording what it was given.
class SectionReader : public ioY3dFile
{
public:
    // The name of the section to refuse, as spelled in the operations below; empty refuses none.
    // An operation notes its call in seen before it answers, so a refused section is still the
    // last entry.
    QString refuse;
    // Makes DoSerialize show a message itself and say so through *reported, which keeps the caller
    // from adding its own report.
    bool reportOwn = false;
    QStringList seen;

    using ioY3dFile::ReportError;

protected:
    bool DoSerialize(int version, utParameterList* header, bool* reported) override
    {
        seen << QStringLiteral("header %1 %2").arg(version).arg(header->GetInt("ProductId", -1));
        *reported = reportOwn;
        if (reportOwn)
            utMessageBox(QStringLiteral("own"));
        return refuse != QLatin1String("header");
    }
    bool ReadReliefInfo(utSSFile&, int a, int b, bool flag) override
    {
        seen << QStringLiteral("relief %1 %2 %3").arg(a).arg(b).arg(flag);
        return refuse != QLatin1String("relief");
    }
    bool ReadTriangleModelInfo(utSSFile&, int a, int b) override
    {
        seen << QStringLiteral("triangles %1 %2").arg(a).arg(b);
        return refuse != QLatin1String("triangles");
    }
    bool ReadMachiningData(utSSFile& file, int format, int kind) override
    {
        // The depth shows that the section's storage is already open, one level below the root,
        // when the operation is called.
        seen << QStringLiteral("machining %1 %2 %3").arg(format).arg(kind).arg(file.GetDepth());
        return refuse != QLatin1String("machining");
    }
    bool ReadRotaryMachiningData(utSSFile&, int a, int b) override
    {
        seen << QStringLiteral("rotary %1 %2").arg(a).arg(b);
        return refuse != QLatin1String("rotary");
    }
    bool TakeClassData(utClassData* data) override
    {
        seen << QStringLiteral("classes %1").arg(data ? data->GetAt(0).name : QStringLiteral("none"));
        // The operation owns the data whether it accepts or refuses, so it deletes it on both
        // paths, after the name has been read.
        delete data;
        return refuse != QLatin1String("classes");
    }
    bool ReadMaterialData(utSSFile& file) override
    {
        seen << QStringLiteral("material %1").arg(file.GetDepth());
        return refuse != QLatin1String("material");
    }
    bool ReadApplicationData(utSSFile& file) override
    {
        seen << QStringLiteral("application %1").arg(file.GetDepth());
        return refuse != QLatin1String("application");
    }
};

TEST(Y3dFile, HandsEachSectionToItsOperationInOrder)
{
    QTemporaryDir dir;
    const QString path = Fixture(dir, "sections.y3d", Y3d());
    // The numbers are those the fixture writes: "relief 1 2 1" is 1, 2 and true from "ReliefInfo",
    // and "machining 1 1 1" is format 1, kind 1 and depth 1.
    const QStringList order = {"header 1 5",      "material 1", "relief 1 2 1",     "triangles 1 0",
                               "machining 1 1 1", "rotary 1 0", "classes Roughing", "application 1"};
    {
        Messages messages;
        SectionReader reader;
        EXPECT_TRUE(reader.ReadProjectFile(path, nullptr));
        EXPECT_EQ(reader.seen, order);
        EXPECT_TRUE(messages.Texts().isEmpty());
    }
    // The rows must follow the sequence of order, because the row's index tells how many sections
    // were seen. Relief and triangles share code 801 and differ in kind, 4 against 5.
    const std::vector<std::tuple<const char*, int, int>> refusals = {
        {"header", 3, 200},     {"material", 5, 1700}, {"relief", 4, 801},   {"triangles", 5, 801},
        {"machining", 5, 1200}, {"rotary", 5, 1200},   {"classes", 5, 1410}, {"application", 5, 1900}};
    for (size_t i = 0; i < refusals.size(); ++i) {
        const auto& [section, kind, code] = refusals[i];
        SCOPED_TRACE(section);
        Messages messages;
        SectionReader reader;
        reader.refuse = QString::fromLatin1(section);
        EXPECT_FALSE(reader.ReadProjectFile(path, nullptr));
        // Reading stops at the first refusal. For "relief", i is 2, so the header, material and
        // relief entries are expected and nothing after them.
        EXPECT_EQ(reader.seen, order.mid(0, qsizetype(i) + 1));
        EXPECT_EQ(messages.Texts(), QStringList{Report(kind, code, path)});
        EXPECT_EQ(reader.GetHeader(), nullptr);
    }
    // A header refused with a message of the reader's own is not reported again.
    Messages messages;
    SectionReader reader;
    reader.refuse = QStringLiteral("header");
    reader.reportOwn = true;
    EXPECT_FALSE(reader.ReadProjectFile(path, nullptr));
    EXPECT_EQ(messages.Texts(), QStringList{"own"});
}

TEST(Y3dFile, TheBaseRefusesEveryHeaderAndNamesEveryKind)
{
    QTemporaryDir dir;
    const QString path = Fixture(dir, "base.y3d", Y3d());
    Messages messages;
    ioY3dFile base;
    EXPECT_FALSE(base.ReadProjectFile(path, nullptr));
    // The same report as for a header refused by SectionReader. CheckHeader accepts this fixture's
    // header below, so the refusal comes from the base's own operation.
    EXPECT_EQ(messages.Texts(), QStringList{Report(3, 200, path)});
    EXPECT_FALSE(ioY3dFile::CheckHeader(nullptr));
    EXPECT_TRUE(ioY3dFile::CheckHeader(y3dtest::MakeHeader(Y3d()).get()));

    Messages kinds;
    SectionReader reader;
    // Kinds 0 and 2 do not occur in the reads above, and 6 and -1 lie just outside the table on
    // either side. This reader has read no file, so the path in the reports is empty.
    for (int kind : {0, 2, 6, -1})
        reader.ReportError(kind, 7);
    EXPECT_EQ(kinds.Texts(), (QStringList{Report(0, 7, ""), Report(2, 7, ""), Report(6, 7, ""), Report(-1, 7, "")}));
}

} // namespace
