/*
 * Checks that what the program sets up at start agrees with its tables and with the desktop it
 * runs on. Class records are compared with the runtime classes found by name, process objects with
 * their numbered table through the logs kept of making and tearing down, and the document type
 * with the files written for the desktop. XDG_CONFIG_HOME and XDG_DATA_HOME must be set for the
 * run, since the written files are looked for beneath them.
 */
#include "app/KorvaneClassTable.h"
#include "app/KorvaneProcessObjects.h"
#include "app/KorvaneProgramIdentity.h"
#include "platform/fw/fwRuntimeClass.h"
#include "util/utAppServices.h"
#include "util/utInstallFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>
#include <set>

namespace {

// An unset variable gives an empty string, and the paths built from it would then start at the
// file system root.
QString Env(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ClassRecords, EveryClassOfTheTableThatExistsHasItsNameBaseAndSchema1)
{
    const auto& table = KorvaneClassTable();
    ASSERT_EQ(table.size(), 89u);
    std::set<std::string> names;
    int present = 0;
    for (const KorvaneClassRecord& record : table) {
        // insert reports false for a name already in the set, which is how a duplicate row shows.
        EXPECT_TRUE(names.insert(record.name).second) << record.name;
        const fwRuntimeClass* cls = fwRuntimeClass::FromName(record.name);
        if (!cls)
            continue; // a class of a subsystem that is not in this program yet
        ++present;
        EXPECT_EQ(cls->m_schema, kKorvaneClassSchema) << record.name;
        // The next line reads through the base pointer, so a null one has to end the test here.
        ASSERT_NE(cls->m_base, nullptr) << record.name;
        EXPECT_STREQ(cls->m_base->m_name, record.base) << record.name;
        EXPECT_NE(cls->m_create, nullptr) << record.name;
    }
    // The geometry, utility and machining classes are here already.
    EXPECT_GE(present, 30);
    EXPECT_NE(fwRuntimeClass::FromName("mcMaterialBlock"), nullptr);
}

TEST(ProcessObjects, MadeInTheTablesOrderAndTornDownInReverse)
{
    const auto& items = KorvaneProcessObjects::Items();
    ASSERT_EQ(items.size(), 23u);
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].number, int(i) + 1);
    {
        KorvaneProcessObjects objects;
        const std::vector<int>& made = KorvaneProcessObjects::MadeLog();
        // The table has 23 items but the log 22. It is sorted and starts at 2, so item 1 does not
        // appear in it.
        ASSERT_EQ(made.size(), 22u);
        EXPECT_TRUE(std::is_sorted(made.begin(), made.end()));
        EXPECT_EQ(made.front(), 2);
        EXPECT_EQ(KorvaneProcessObjects::GetClipboardFormat(), QStringLiteral("application/x-korvane-vectordata-v3"));
        EXPECT_EQ(GetKorvaneProductName(), QStringLiteral("Kerfix Pro"));
    }
    // The inner block has ended, so the destructor has run and the log is filled. Sorted when read
    // backwards means the numbers fall from first to last.
    const std::vector<int>& torn = KorvaneProcessObjects::TornDownLog();
    ASSERT_EQ(torn.size(), 22u);
    EXPECT_TRUE(std::is_sorted(torn.rbegin(), torn.rend()));
    EXPECT_TRUE(KorvaneProcessObjects::GetClipboardFormat().isEmpty());
}

TEST(ProcessObjects, NothingTouchesTheSettings)
{
    const QString config = Env("XDG_CONFIG_HOME");
    // entryList sorts by name, so the two lists compare directly. Hidden entries are included so
    // that a new dot file would show.
    const QStringList before = QDir(config).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    {
        // The block takes in the destructor too, so a setting written at teardown would be
        // noticed.
        KorvaneProcessObjects objects;
    }
    EXPECT_EQ(QDir(config).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
}

// The job type registered for this user: the desktop's own tools accept what was written.
TEST(ShellRegistration, MimeTypeAndDesktopEntryPassTheDesktopsTools)
{
    // The install folder is needed only while registering, because the icon path in the desktop
    // entry is built from it. It is cleared straight afterwards so that later tests do not inherit
    // it.
    utSetInstallFolder(QStringLiteral(KFX_BINARY_DIR "/install"));
    RegisterDocumentFileType();
    utSetInstallFolder(QString());
    const QString data = Env("XDG_DATA_HOME");
    const QString config = Env("XDG_CONFIG_HOME");

    const QString desktop = data + QStringLiteral("/applications/kerfix-kerfix-pro.document.desktop");
    const QByteArray entry = ReadAll(desktop);
    ASSERT_FALSE(entry.isEmpty());
    // The program path is quoted, since a space in it would otherwise split the command. %f stands
    // for a single file.
    EXPECT_TRUE(entry.contains("Exec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\" %f\n"))
        << entry.data();
    EXPECT_TRUE(entry.contains("MimeType=application/x-kerfix-pro.document;\n"));
    EXPECT_TRUE(entry.contains("Icon=" KFX_BINARY_DIR "/install/Icons/krf_icon.png\n"));
    EXPECT_TRUE(ReadAll(config + "/mimeapps.list")
                    .contains("application/x-kerfix-pro.document=kerfix-kerfix-pro.document.desktop;"));

    // The written files have been checked by now. The two tools are optional, and a machine
    // without them skips the rest instead of failing.
    const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    const QString updateMime = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (validate.isEmpty() || updateMime.isEmpty())
        GTEST_SKIP() << "desktop-file-utils or shared-mime-info is not installed";
    QProcess p;
    p.start(validate, {desktop});
    // The same QProcess is started again below, which requires that this run has ended.
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().data() << p.readAllStandardError().data();

    const QString mime = data + QStringLiteral("/mime");
    // An old globs2 could already contain the pattern. With it removed, the text read below must
    // come from this run of the tool.
    QFile::remove(mime + QStringLiteral("/globs2"));
    p.start(updateMime, {mime});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().data();
    EXPECT_TRUE(ReadAll(mime + QStringLiteral("/globs2")).contains("application/x-kerfix-pro.document:*.krf"));
    // update-mime-database writes one such XML file for each type it finds in the packages folder.
    const QByteArray type = ReadAll(mime + QStringLiteral("/application/x-kerfix-pro.document.xml"));
    EXPECT_TRUE(type.contains("Kerfix Pro file")) << type.data();
}

} // namespace
