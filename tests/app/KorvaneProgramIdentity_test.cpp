/*
 * Checks the resource pack reader and the program identity functions that take their texts and
 * pictures from a pack. Packs come from the build tree or from MakePack, which runs Qt's resource
 * compiler over a generated qrc file. Their bytes go straight into a KorvaneResourcePack, or
 * Installation writes them into a temporary install folder that LoadResourceLibrary then reads.
 * The install folder and the loaded library are global, so an Installation has to be alive while
 * the identity functions are called, and its destructor resets both.
 */
#include "app/KorvaneProgramIdentity.h"
#include "app/KorvaneResourcePack.h"
#include "util/utAppServices.h"
#include "util/utInstallFolder.h"
#include "util/utMessageSink.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// KFX_BINARY_DIR has to be a string literal macro, because the path is joined to it at compile
// time. The pack must have been built before these tests run.
const QString kBuiltPack = QStringLiteral(KFX_BINARY_DIR "/install/Common/KerfixProRes.rcc");
// The path is fixed. Where rcc is elsewhere the process does not start, waitForFinished returns
// false and MakePack gives a null array.
const QString kRcc = QStringLiteral("/usr/lib/qt6/libexec/rcc");

// A file that cannot be opened gives a null array and no error, so tests that need the content
// assert that it is not empty first.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A pack made by Qt's own resource compiler from the files given (name -> bytes).
QByteArray MakePack(const QTemporaryDir& dir, const std::vector<std::pair<QString, QByteArray>>& files,
                    const QStringList& rccOptions)
{
    // The prefix "/" puts the files at the root of the pack, so they are found by bare name. Names
    // go into the XML unescaped and no folders are made for them, so they must be plain file
    // names.
    QString qrc = QStringLiteral("<!DOCTYPE RCC><RCC version=\"1.0\"><qresource prefix=\"/\">");
    for (const auto& [name, bytes] : files) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        qrc += QStringLiteral("<file>") + name + QStringLiteral("</file>");
    }
    qrc += QStringLiteral("</qresource></RCC>");
    QFile q(dir.filePath("pack.qrc"));
    q.open(QIODevice::WriteOnly);
    q.write(qrc.toUtf8());
    // The file object lives until the function returns. Without this close the text could still
    // sit in its buffer when rcc reads the file.
    q.close();
    QProcess rcc;
    // "pack.qrc" is passed as a relative name and resolves against this folder.
    rcc.setWorkingDirectory(dir.path());
    rcc.start(kRcc, QStringList{"--binary"} + rccOptions + QStringList{"-o", dir.filePath("out.rcc"), "pack.qrc"});
    if (!rcc.waitForFinished(30000) || rcc.exitCode() != 0)
        return QByteArray();
    return ReadAll(dir.filePath("out.rcc"));
}

// A fixture installation holding `pack` as Common/KerfixProRes.rcc (none when empty).
struct Installation
{
    // Members are destroyed after the destructor body, so the folder still exists while the
    // library is being unloaded.
    QTemporaryDir dir;
    explicit Installation(const QByteArray& pack)
    {
        QDir(dir.path()).mkpath("Common");
        QDir(dir.path()).mkpath("Exec");
        // The test is for null, not for empty: QByteArray() leaves the file out, while a
        // zero-length array that is not null would write an empty file.
        if (!pack.isNull()) {
            QFile f(dir.filePath("Common/KerfixProRes.rcc"));
            f.open(QIODevice::WriteOnly);
            f.write(pack);
        }
        // The pack file left its scope above and is closed, so its bytes are complete before the
        // folder is made known.
        utSetInstallFolder(dir.path());
    }
    ~Installation()
    {
        utSetInstallFolder(QString());
        UnloadResourceLibrary();
    }
};

TEST(ResourcePack, TheBuiltPackHoldsTheTableAndThePictures)
{
    KorvaneResourcePack pack;
    ASSERT_TRUE(pack.Load(kBuiltPack));
    for (const char* name : {"strings.tsv", "223.png", "259.png", "260.png", "263.png"})
        EXPECT_TRUE(pack.Contains(QLatin1String(name))) << name;
    // Comparing with the source file byte for byte covers both finding the entry and unpacking it.
    EXPECT_EQ(pack.File("strings.tsv"), ReadAll(QStringLiteral(KFX_SOURCE_DIR "/resources/pack/strings.tsv")));
    const QImage splash = QImage::fromData(pack.File("260.png"));
    EXPECT_FALSE(splash.isNull());
}

TEST(ResourcePack, CompressedFilesAndSubfoldersAsRccWritesThem)
{
    // 16 bytes repeated 200 times make 3200 bytes that compress well. The threshold of 0 in the
    // options below makes rcc keep the compressed form however small the gain.
    const QByteArray text = QByteArray("128\tPacked Name\n").repeated(200);
    // zlib, and zstd: the resource compiler's default.
    const QStringList options[] = {{"-compress-algo", "zlib", "-threshold", "0"},
                                   {"-compress-algo", "zstd", "-threshold", "0"},
                                   {}};
    for (const QStringList& o : options) {
        SCOPED_TRACE(o.join(u' ').toStdString());
        QTemporaryDir dir;
        const QByteArray pack = MakePack(dir, {{"strings.tsv", text}}, o);
        ASSERT_FALSE(pack.isEmpty());
        KorvaneResourcePack r;
        QString error;
        ASSERT_TRUE(r.LoadFromBytes(pack, &error)) << error.toStdString();
        EXPECT_EQ(r.File("strings.tsv"), text);
        // A zstd frame cut short, or one that claims more than it holds, is a damaged pack.
        if (o.value(1) == QLatin1String("zstd")) {
            // The frame is found by the four magic bytes that begin a zstd frame. indexOf gives -1
            // when they are absent, and the offsets below would then hit unrelated bytes.
            const qsizetype at = pack.indexOf(QByteArray("\x28\xB5\x2F\xFD", 4));
            ASSERT_GT(at, 0);
            QByteArray claims = pack;
            // Offset 5 skips the four magic bytes and the one-byte frame descriptor.
            claims[at + 5] = char(0xFF); // the frame's content size
            QByteArray scrambled = pack;
            // Up to 32 bytes are changed, from at + 8 to at + 39, stopping at the end of the pack.
            // The magic bytes stay intact, so the frame is still recognised and the failure has to
            // come from decoding it.
            for (qsizetype i = at + 8; i < scrambled.size() && i < at + 40; ++i)
                scrambled[i] = char(scrambled[i] ^ 0x33);
            for (const QByteArray& bad : {claims, scrambled}) {
                KorvaneResourcePack damaged;
                EXPECT_FALSE(damaged.LoadFromBytes(bad));
                EXPECT_FALSE(damaged.IsLoaded());
            }
        }
    }
}

TEST(ResourcePack, DamagedPacksAreRefusedWhole)
{
    const QByteArray good = ReadAll(kBuiltPack);
    ASSERT_FALSE(good.isEmpty());
    QByteArray badVersion = good;
    // The header starts with four magic bytes and a big-endian version, so byte 7 is the version's
    // lowest byte.
    badVersion[7] = 9;
    QByteArray badTree = good;
    // Byte 8 is the highest byte of the big-endian tree offset, which becomes at least 0x7F000000,
    // over two thousand million.
    badTree[8] = char(0x7F); // the tree far beyond the end
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"not a pack", QByteArray("PNG is not a pack at all, just some text")},
        {"truncated header", good.left(12)},
        {"truncated data", good.left(good.size() / 2)},
        {"unknown version", badVersion},
        {"tree outside", badTree},
    };
    for (const auto& c : cases) {
        KorvaneResourcePack pack;
        QString error;
        EXPECT_FALSE(pack.LoadFromBytes(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_FALSE(pack.IsLoaded()) << c.what;
    }
}

TEST(ProgramIdentity, PackNamesTheProduct)
{
    QTemporaryDir dir;
    // Each line of the table is a number, a tab and a text. String 128 is the product name; 100 is
    // there to show that other numbers are looked up independently.
    const QByteArray pack = MakePack(dir, {{"strings.tsv", "100\tx\n128\tRouter Studio\n"}}, {"--no-compress"});
    Installation install(pack);
    ASSERT_TRUE(LoadResourceLibrary());
    EXPECT_EQ(GetKorvaneProductName(), QStringLiteral("Router Studio"));
    EXPECT_EQ(LoadResourceLibraryString(100), QStringLiteral("x"));
    EXPECT_TRUE(LoadResourceLibraryString(129).isEmpty());
    EXPECT_TRUE(LoadResourceLibraryBitmap(260).isNull());
    ASSERT_NE(GetResourceModule(), nullptr);
}

TEST(ProgramIdentity, EmptyOrMissingString128KeepsTheBuiltInName)
{
    // The first table has number 128 with an empty text, the second has no 128 at all. Both packs
    // load, so the built-in name below does not come from a failed load.
    for (const QByteArray& table : {QByteArray("128\t\n"), QByteArray("127\tOther\n")}) {
        QTemporaryDir dir;
        Installation install(MakePack(dir, {{"strings.tsv", table}}, {"--no-compress"}));
        ASSERT_TRUE(LoadResourceLibrary());
        EXPECT_EQ(GetKorvaneProductName(), QStringLiteral("Kerfix Pro"));
    }
}

TEST(ProgramIdentity, MissingOrDamagedPackIsReportedPlainly)
{
    // The null array stands for no file. The second pack needs its length given because it
    // contains zero bytes: 4 of magic, 4 of version and 7 of "garbage" make 15.
    for (const QByteArray& pack : {QByteArray(), QByteArray("qres\0\0\0\3garbage", 15)}) {
        Installation install(pack);
        utRecordingMessageSink sink;
        utScopedMessageSink scope(&sink);
        EXPECT_FALSE(LoadResourceLibrary());
        // This asserts rather than expects, because the next lines index the first message.
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_TRUE(sink.messages[0].plain);
        EXPECT_EQ(sink.messages[0].text, QStringLiteral("Error - Failed to load resource DLL \nKerfixProRes.rcc"));
        EXPECT_EQ(GetResourceModule(), nullptr);
        EXPECT_EQ(GetKorvaneProductName(), QStringLiteral("Kerfix Pro"));
    }
}

TEST(ProgramIdentity, VersionTexts)
{
    // The two trailing spaces belong to the text.
    EXPECT_EQ(GetAppVersionText(), QStringLiteral("5.504  "));
    EXPECT_EQ(GetBuildVersionMinor(), 513);
    EXPECT_EQ(GetNewDocumentTitle(), QStringLiteral("Novo"));
    EXPECT_EQ(GetAboutDialogId(), 100);
}

} // namespace
