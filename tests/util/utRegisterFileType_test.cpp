/*
 * Checks how a file type is registered on a Linux desktop: first the MIME name and the Exec line
 * built from plain strings, then the files that utRegisterFileType leaves on disk. The fixture
 * points XDG_DATA_HOME and XDG_CONFIG_HOME at a temporary folder, so the tests that use it read
 * their results there and not in the user's own folders. Write sets up what exists beforehand, and
 * ReadAll fetches the outcome as bytes.
 */
#include "util/utRegisterFileType.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

namespace {
// A file that cannot be opened reads as empty, the same as an empty file, so callers that need it
// to exist have to check for content.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first, since QFile does not. A failed ASSERT leaves only this
// function; the calling test goes on.
void Write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Points the desktop's data and configuration folders at a temporary home for the test.
class FileTypeHome : public testing::Test
{
protected:
    void SetUp() override
    {
        // The old values have to be saved before the variables are overwritten below.
        m_oldData = qgetenv("XDG_DATA_HOME");
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        data = home.path() + QStringLiteral("/data");
        config = home.path() + QStringLiteral("/config");
        qputenv("XDG_DATA_HOME", data.toUtf8());
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so without this later tests would keep
        // using a folder that is gone.
        qputenv("XDG_DATA_HOME", m_oldData);
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }

    // Deletes the folder and its content when the fixture is destroyed. googletest builds a new
    // fixture for each test, so no test sees another's files.
    QTemporaryDir home;
    QString data;
    QString config;

private:
    QByteArray m_oldData;
    QByteArray m_oldConfig;
};
} // namespace

TEST(FileTypeNames, MimeNameAndExecLine)
{
    EXPECT_EQ(utFileTypeMimeName(QStringLiteral("Kerfix.Document")), QStringLiteral("application/x-kerfix.document"));
    // Letters become lower case, and the space and the slash each become a hyphen, while the dot
    // in the name above stays.
    EXPECT_EQ(utFileTypeMimeName(QStringLiteral("My Job/File")), QStringLiteral("application/x-my-job-file"));
    // The program in double quotes, with the characters a quoted argument escapes, then the file's field code.
    EXPECT_EQ(utDesktopExecLine(QStringLiteral("/opt/Kerfix Pro/Exec/kerfix")),
              QStringLiteral("\"/opt/Kerfix Pro/Exec/kerfix\" %f"));
    // The percent sign is doubled, because a single one starts a field code. The dollar sign gets
    // two backslashes in the file: one as the escape inside quotes, and a second because
    // backslashes in the entry's value are escaped again.
    EXPECT_EQ(utDesktopExecLine(QStringLiteral("/a/100%/b$c")), QStringLiteral("\"/a/100%%/b\\\\$c\" %f"));
    // By the same two rounds of escaping, the one backslash in the path becomes four.
    EXPECT_EQ(utDesktopExecLine(QStringLiteral("/a\"b`c\\d")), QStringLiteral("\"/a\\\\\"b\\\\`c\\\\\\\\d\" %f"));
}

TEST_F(FileTypeHome, WritesTypeEntryAndDefault)
{
    // Another program's default is kept.
    Write(config + QStringLiteral("/mimeapps.list"),
          "[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\nimage/png=viewer.desktop;\n");
    const QString icon = home.path() + QStringLiteral("/krf.png");
    Write(icon, "png bytes");
    // The extension is given with its dot here and without it in the later tests; the glob below
    // must still have a single dot.
    utRegisterFileType(QStringLiteral(".krf"), QStringLiteral("Kerfix.Document"), QStringLiteral("Kerfix & job"), icon,
                       true);

    const QByteArray package = ReadAll(data + QStringLiteral("/mime/packages/kerfix-kerfix.document.xml"));
    EXPECT_TRUE(package.contains("<mime-type type=\"application/x-kerfix.document\">")) << package.constData();
    EXPECT_TRUE(package.contains("<comment>Kerfix &amp; job</comment>"));
    EXPECT_TRUE(package.contains("<glob pattern=\"*.krf\"/>"));
    EXPECT_TRUE(package.contains("<icon name=\"application-x-kerfix.document\"/>"));

    const QByteArray entry = ReadAll(data + QStringLiteral("/applications/kerfix-kerfix.document.desktop"));
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    // The ampersand is plain here but &amp; in the package above, because only the package is XML.
    EXPECT_TRUE(entry.contains("\nName=Kerfix & job\n"));
    EXPECT_TRUE(entry.contains("\nMimeType=application/x-kerfix.document;\n"));
    EXPECT_TRUE(entry.contains("\nIcon=" + icon.toUtf8() + "\n"));
    const int exec = entry.indexOf("\nExec=\"");
    ASSERT_GE(exec, 0);
    // /proc/self/exe leads to the running program, here the test itself, so that is the command
    // expected. Only the start is compared, as the closing quote and the field code follow.
    EXPECT_TRUE(entry.mid(exec).startsWith("\nExec=\"" +
                                           QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().toUtf8()))
        << entry.constData();
    // The icon is copied under the type's name, with a hyphen for the slash, which is the name the
    // package refers to.
    EXPECT_EQ(ReadAll(data + QStringLiteral("/icons/hicolor/scalable/mimetypes/application-x-kerfix.document.png")),
              QByteArray("png bytes"));

    const QByteArray list = ReadAll(config + QStringLiteral("/mimeapps.list"));
    // The new default goes at the end of its section, and all earlier lines stay byte for byte.
    EXPECT_EQ(list, QByteArray("[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
                               "image/png=viewer.desktop;\n"
                               "application/x-kerfix.document=kerfix-kerfix.document.desktop;\n"));
}

TEST_F(FileTypeHome, SecondRegistrationChangesNothing)
{
    utRegisterFileType(QStringLiteral("krf"), QStringLiteral("Kerfix.Document"), QStringLiteral("Job"), QString(),
                       true);
    const QString entry = data + QStringLiteral("/applications/kerfix-kerfix.document.desktop");
    const QString list = config + QStringLiteral("/mimeapps.list");
    // Equal content would not reveal a rewrite, so the modification time is compared as well.
    const QDateTime entryTime = QFileInfo(entry).lastModified();
    const QByteArray listBefore = ReadAll(list);
    // Two missing lists would also compare equal, so the first registration must have written
    // something.
    ASSERT_FALSE(listBefore.isEmpty());
    // Gives a rewrite a later time stamp, which could otherwise equal the first.
    QThread::msleep(20);
    utRegisterFileType(QStringLiteral("krf"), QStringLiteral("Kerfix.Document"), QStringLiteral("Job"), QString(),
                       true);
    EXPECT_EQ(QFileInfo(entry).lastModified(), entryTime);
    EXPECT_EQ(ReadAll(list), listBefore);
    // A changed description rewrites the type, once.
    utRegisterFileType(QStringLiteral("krf"), QStringLiteral("Kerfix.Document"), QStringLiteral("Job file"), QString(),
                       false);
    EXPECT_TRUE(ReadAll(data + QStringLiteral("/mime/packages/kerfix-kerfix.document.xml"))
                    .contains("<comment>Job file</comment>"));
    // After three registrations the type still has one line in the list, so no duplicates pile up.
    EXPECT_EQ(ReadAll(list).count("application/x-kerfix.document="), 1);
}

TEST_F(FileTypeHome, WithoutCommandNoDesktopEntry)
{
    utRegisterFileType(QStringLiteral("krf"), QStringLiteral("Kerfix.Document"), QStringLiteral("Job"), QString(),
                       false);
    // The type itself is still registered; only the entry that would start the program is left
    // out.
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/mime/packages/kerfix-kerfix.document.xml")));
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/applications/kerfix-kerfix.document.desktop")));
}

// Where nothing can be written, nothing is written and nothing is said.
TEST_F(FileTypeHome, FailsSilentlyWithoutRights)
{
    // A file where the data folder should be: no folder can be made below it, whoever runs the test.
    Write(data, "not a folder");
    utRegisterFileType(QStringLiteral("krf"), QStringLiteral("Kerfix.Document"), QStringLiteral("Job"), QString(),
                       true);
    EXPECT_EQ(ReadAll(data), QByteArray("not a folder"));
    // The first step failed: the later ones did not run.
    EXPECT_FALSE(QFile::exists(config + QStringLiteral("/mimeapps.list")));
}
