// kfxtool's front, run as the built program: with no arguments it prints the usage table the build took from the
// commands library, the same bytes "kfxtool help" prints from the library itself; it finds the library beside the
// program it really is (links followed), and says so clearly when the library is not there.

#include "tests/support/kfxToolRun.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QString kFront = QStringLiteral(KFX_BINARY_DIR "/bin/kfxtool");

kfxToolRun RunProgram(const QString& program, const QStringList& args)
{
    QProcess p;
    return kfxRunProgram(p, program, args);
}

TEST(KfxToolFront, NoArgumentsPrintTheLibrarysOwnUsageTable)
{
    const kfxToolRun bare = kfxRunTool({});
    const kfxToolRun help = kfxRunTool({QStringLiteral("help")});
    const kfxToolRun unknown = kfxRunTool({QStringLiteral("no-such-command")});
    ASSERT_EQ(help.status, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.startsWith("usage: kfxtool COMMAND [ARGS...]\ncommands:\n"));
    EXPECT_GT(help.out.count('\n'), 100);
    EXPECT_EQ(bare.status, 2);
    EXPECT_TRUE(bare.out.isEmpty());
    EXPECT_EQ(bare.err, help.out);
    // The library's own answer to an unknown command ends with the same table.
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, "kfxtool: unknown command \"no-such-command\"\n" + help.out);
}

TEST(KfxToolFront, FindsTheLibraryBesideTheProgramItIsThroughALink)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("kfxtool"));
    ASSERT_TRUE(QFile::link(kFront, link));
    const kfxToolRun help = RunProgram(link, {QStringLiteral("help")});
    EXPECT_EQ(help.status, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.startsWith("usage: kfxtool "));
}

TEST(KfxToolFront, AMissingLibraryIsOneClearLineAndAFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString alone = dir.filePath(QStringLiteral("kfxtool"));
    ASSERT_TRUE(QFile::copy(kFront, alone));
    ASSERT_TRUE(QFile::setPermissions(alone, QFile::permissions(kFront)));

    const kfxToolRun command = RunProgram(alone, {QStringLiteral("help")});
    EXPECT_EQ(command.status, 2);
    EXPECT_TRUE(command.out.isEmpty());
    EXPECT_TRUE(command.err.startsWith("kfxtool: cannot load the commands library: ")) << command.err.toStdString();
    EXPECT_TRUE(command.err.contains(QFile::encodeName(dir.path()) + "/libkfxtool_commands.so"));
    EXPECT_EQ(command.err.count('\n'), 1);
    EXPECT_TRUE(command.err.endsWith('\n'));

    // Without a command the front needs no library.
    const kfxToolRun bare = RunProgram(alone, {});
    EXPECT_EQ(bare.status, 2);
    EXPECT_TRUE(bare.err.startsWith("usage: kfxtool COMMAND [ARGS...]\n"));
}

} // namespace
