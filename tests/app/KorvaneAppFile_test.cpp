// Job files in the running program: a new job saved through Save As, closed and opened again through File Open
// keeps its vectors, its title and the recent files; Save writes a job file without asking; a damaged job file
// shows its file error and opens nothing; the close question's Yes saves the job, and a cancelled Save As keeps
// it open. The file dialogs are replaced by the paths a test gives.

#include "app/KorvaneAppDefaults.h"
#include "app/KorvaneCadDoc.h"
#include "app/KorvaneProgramIdentity.h"
#include "app/KorvaneSubsystemHooks.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcToolpathPosData.h"
#include "platform/fw/fwArchive.h"
#include "resources/kfxStringTable.h"
#include "strategies/ToolpathPosSetup.h"
#include "util/utInstallFolder.h"
#include "util/utMessageBox.h"
#include "util/utMessageSink.h"
#include "util/utOleStreamFile.h"
#include "util/utProfile.h"
#include "util/utSSFile.h"

#include "KorvaneDocTestSupport.h"

#include "tests/app/KorvaneAppTestFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The application with both file dialogs answered by the test.
class FileApp : public KorvaneApp
{
public:
    QString openAnswer;
    QString saveAnswer;
    int openAsked = 0;
    int saveAsked = 0;
    QString openExtension;
    unsigned openFilter = 0;
    QString saveDefault;

protected:
    QString AskOpenFilePath(const QString& defaultExtension, unsigned filterStringId) override
    {
        ++openAsked;
        openExtension = defaultExtension;
        openFilter = filterStringId;
        return openAnswer;
    }
    QString AskSaveFilePath(const QString& defaultName) override
    {
        ++saveAsked;
        saveDefault = defaultName;
        return saveAnswer;
    }
};

class AppFile : public KorvaneAppFixture<FileApp>
{
protected:
    // A new job holding one square of side 400 at (100, 100), drawn as an undo step.
    void NewJobWithSquare()
    {
        Post(KorvaneApp::kFileNewCommand);
        ASSERT_NE(app.GetCadDoc(), nullptr);
        auto* group = new vdContourGroup(true);
        vdContourFixture::ContourList list =
            vdContourFixture::Read(SquareFixture(100.0, 100.0, 400.0).toStdString());
        group->AddTail(list.front().release());
        app.GetCadDoc()->AddContours(group, false, true, KorvaneCadDoc::kCreateVectorsString, false, nullptr, -1);
        app.GetCadDoc()->SetModifiedFlag(true);
    }
    int ObjectCount() { return app.GetCadDoc()->GetLayerManager()->GetObjectCount(); }
    // The messages shown but the 3D view's, which needs an OpenGL context this screen lacks.
    std::vector<QString> Shown() const
    {
        std::vector<QString> texts;
        for (const auto& m : messages.messages)
            if (!m.text.startsWith(QStringLiteral("Create3dView")))
                texts.push_back(m.text);
        return texts;
    }
    QString WindowTitle() const
    {
        QMdiSubWindow* window = frame->GetMdiArea()->subWindowList().value(0);
        return window ? window->windowTitle() : QString();
    }
    size_t ErrorMessages() const
    {
        size_t n = 0;
        for (const auto& m : messages.messages)
            if (m.text.contains(QStringLiteral("Code")))
                ++n;
        return n;
    }

};

TEST_F(AppFile, SaveAsCloseAndOpenBringTheJobBack)
{
    NewJobWithSquare();
    // The material setup the toolpath forms read is the one the job file carries.
    ToolpathPosDataRecord().SetSafeZGap(7.25);
    const QString path = dir.filePath("sign.krf");
    app.saveAnswer = path;
    Post(KorvaneApp::kFileSaveAsCommand);
    ASSERT_EQ(app.saveAsked, 1);
    EXPECT_EQ(app.saveDefault, QStringLiteral("Novo")); // a job never saved proposes its title
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(app.GetCadDoc()->IsModified());
    EXPECT_EQ(app.GetCadDoc()->GetPathName(), path);
    EXPECT_EQ(app.GetCadDoc()->GetTitle(), QStringLiteral("sign"));
    EXPECT_TRUE(WindowTitle().contains(QStringLiteral("sign")));
    EXPECT_EQ(KorvaneApp::ReadRecentFiles().value(0), path);
    EXPECT_EQ(QDir::currentPath(), dir.path());

    // Saved: closing asks nothing.
    Post(KorvaneApp::kFileCloseCommand);
    EXPECT_TRUE(Shown().empty());
    ASSERT_EQ(app.GetCadDoc(), nullptr);
    EXPECT_TRUE(frame->IsStartupMode());

    ToolpathPosDataRecord().SetSafeZGap(3.0);
    app.openAnswer = path;
    Post(KorvaneApp::kFileOpenCommand);
    EXPECT_DOUBLE_EQ(ToolpathPosDataRecord().GetSafeZGap(), 7.25);
    EXPECT_EQ(app.openAsked, 1);
    EXPECT_EQ(app.openExtension, QStringLiteral("krf"));
    EXPECT_EQ(app.openFilter, KorvaneApp::kJobFilterString);
    ASSERT_NE(app.GetCadDoc(), nullptr);
    for (const QString& text : Shown())
        ADD_FAILURE() << text.toStdString();
    EXPECT_FALSE(frame->IsStartupMode());
    EXPECT_EQ(ObjectCount(), 1);
    EXPECT_FALSE(app.GetCadDoc()->IsModified());
    EXPECT_EQ(app.GetCadDoc()->GetTitle(), QStringLiteral("sign"));
    EXPECT_TRUE(WindowTitle().contains(QStringLiteral("sign")));
    EXPECT_EQ(KorvaneApp::ReadRecentFiles(), (QStringList{path, QString(), QString(), QString()}));

    // Save writes the job's own file without a dialog.
    const QDateTime before = QFileInfo(path).lastModified();
    QTest::qWait(20);
    app.GetCadDoc()->SetModifiedFlag(true);
    Post(KorvaneApp::kFileSaveCommand);
    EXPECT_EQ(app.saveAsked, 1);
    EXPECT_FALSE(app.GetCadDoc()->IsModified());
    EXPECT_GT(QFileInfo(path).lastModified(), before);
}

// Recent files: newest first, the start-up panel's and the menu's entries open their job.
TEST_F(AppFile, RecentFilesOpenTheirJobsNewestFirst)
{
    const QString a = dir.filePath("a.krf");
    const QString b = dir.filePath("b.krf");
    for (const QString& path : {a, b}) {
        NewJobWithSquare();
        app.saveAnswer = path;
        Post(KorvaneApp::kFileSaveAsCommand);
        Post(KorvaneApp::kFileCloseCommand);
        ASSERT_EQ(app.GetCadDoc(), nullptr);
    }
    EXPECT_EQ(KorvaneApp::ReadRecentFiles(), (QStringList{b, a, QString(), QString()}));
    // The second entry is a.krf.
    Post(KorvaneApp::kRecentFileFirstCommand + 1);
    ASSERT_NE(app.GetCadDoc(), nullptr);
    EXPECT_EQ(app.GetCadDoc()->GetTitle(), QStringLiteral("a"));
    EXPECT_EQ(KorvaneApp::ReadRecentFiles(), (QStringList{a, b, QString(), QString()}));
    EXPECT_EQ(app.openAsked, 0);
}

// A job file that cannot be read as a job, whatever is wrong with it and whatever the case of its ".krf": the job
// file's own error (string 151 with the code of what failed), nothing imported in its place, the file left as it
// was, and the open job stays open (it is closed only for a job that can be read).
TEST_F(AppFile, ADamagedJobShowsItsErrorAndTheOpenJobStays)
{
    const QString good = dir.filePath("good.krf");
    NewJobWithSquare();
    app.saveAnswer = good;
    Post(KorvaneApp::kFileSaveAsCommand);
    ASSERT_TRUE(QFileInfo::exists(good));
    const QByteArray whole = [&] {
        QFile f(good);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_GT(whole.size(), 1024);

    // Its version record ends early.
    const QString earlyEnd = dir.filePath("early.krf");
    {
        utSSFile file;
        ASSERT_TRUE(file.Create(earlyEnd, STGM_CREATE | STGM_READWRITE));
        ASSERT_TRUE(file.CreateStorage(QStringLiteral("VersionData"), true, STGM_READWRITE));
        utOleStreamFile stream;
        ASSERT_TRUE(file.CreateStream(QStringLiteral("Version"), stream, STGM_READWRITE));
        fwArchive ar(&stream, fwArchive::store);
        ar << int32_t(1) << uint8_t(0xFF);
        ar.Close();
        stream.Close();
        file.CloseStorage();
        ASSERT_TRUE(file.Close());
    }
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir.filePath(name);
    };
    QByteArray scrambled = whole;
    for (int i = 0; i < scrambled.size(); i += 7)
        scrambled[i] = char(scrambled[i] ^ 0x5A);
    struct Case
    {
        QString path;
        const char* code;
    };
    const Case cases[] = {
        {earlyEnd, "Code 2003"},
        {write("cut.krf", whole.left(whole.size() / 2)), "Code 1"},
        {write("scrambled.krf", scrambled), "Code 1"},
        {write("SHOUTED.KRF", whole.left(600)), "Code 1"},
        {write("text.Krf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"), "Code 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QFile before(c.path);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        messages.messages.clear();
        const bool startup = frame->IsStartupMode();
        app.openAnswer = c.path;
        Post(KorvaneApp::kFileOpenCommand);
        ASSERT_NE(app.GetCadDoc(), nullptr);
        EXPECT_EQ(app.GetCadDoc()->GetPathName(), good);
        EXPECT_EQ(ObjectCount(), 1);
        EXPECT_EQ(frame->IsStartupMode(), startup);
        ASSERT_EQ(ErrorMessages(), 1u);
        QString text;
        for (const QString& shown : Shown())
            if (shown.contains(QStringLiteral("Code")))
                text = shown;
        EXPECT_TRUE(text.contains(kfxLoadString(151))) << text.toStdString();
        EXPECT_TRUE(text.contains(c.path)) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.code))) << text.toStdString();
        for (const QString& shown : Shown())
            EXPECT_FALSE(shown.contains(QStringLiteral("DXF"))) << shown.toStdString();
        EXPECT_EQ(KorvaneApp::ReadRecentFiles().value(0), good);
        QFile after(c.path);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), bytes);
    }
}

// The close question: Yes with a cancelled Save As keeps the job; Yes with a path writes it and closes.
TEST_F(AppFile, TheCloseQuestionsYesSavesTheJob)
{
    NewJobWithSquare();
    const QString path = dir.filePath("kept.krf");
    messages.answers = {IDYES};
    Post(KorvaneApp::kFileCloseCommand);
    EXPECT_EQ(app.saveAsked, 1);
    ASSERT_NE(app.GetCadDoc(), nullptr);
    EXPECT_TRUE(app.GetCadDoc()->IsModified());
    EXPECT_FALSE(QFileInfo::exists(path));

    messages.answers = {IDYES};
    app.saveAnswer = path;
    Post(KorvaneApp::kFileCloseCommand);
    EXPECT_EQ(app.saveAsked, 2);
    EXPECT_EQ(app.GetCadDoc(), nullptr);
    EXPECT_TRUE(frame->IsStartupMode());
    ASSERT_TRUE(QFileInfo::exists(path));

    // What was written opens with its square.
    app.openAnswer = path;
    Post(KorvaneApp::kFileOpenCommand);
    ASSERT_NE(app.GetCadDoc(), nullptr);
    EXPECT_EQ(ObjectCount(), 1);
}

// A save that cannot write reports its error and leaves the job modified under its old path.
TEST_F(AppFile, AFailedSaveKeepsTheJobModified)
{
    NewJobWithSquare();
    app.saveAnswer = dir.filePath("no/such/folder/job.krf");
    Post(KorvaneApp::kFileSaveAsCommand);
    EXPECT_EQ(ErrorMessages(), 1u);
    EXPECT_TRUE(app.GetCadDoc()->IsModified());
    EXPECT_TRUE(app.GetCadDoc()->GetPathName().isEmpty());
    EXPECT_EQ(app.GetCadDoc()->GetTitle(), QStringLiteral("Novo"));
    EXPECT_TRUE(KorvaneApp::ReadRecentFiles().value(0).isEmpty());
}

// A drawing opened as a job keeps the drawing as its path: its first Save asks, proposing the drawing's folder and
// name with the job extension; the job file written, later saves go there without asking.
TEST_F(AppFile, ADrawingOpenedAsAJobSavesUnderItsNameAsAJobFile)
{
    const QString drawing = dir.filePath("panel.dxf");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KFX_SOURCE_DIR "/tests/app/fixtures/import_two_layers.dxf"), drawing));
    app.openAnswer = drawing;
    Post(KorvaneApp::kFileOpenCommand);
    ASSERT_NE(app.GetCadDoc(), nullptr);
    EXPECT_EQ(ObjectCount(), 3);
    EXPECT_EQ(app.GetCadDoc()->GetTitle(), QStringLiteral("panel"));
    app.saveAnswer = dir.filePath("panel.krf");
    Post(KorvaneApp::kFileSaveCommand);
    EXPECT_EQ(app.saveAsked, 1);
    EXPECT_EQ(app.saveDefault, dir.filePath("panel.krf"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("panel.krf")));
    EXPECT_EQ(app.GetCadDoc()->GetPathName(), dir.filePath("panel.krf"));
    Post(KorvaneApp::kFileSaveCommand);
    EXPECT_EQ(app.saveAsked, 1);
}

} // namespace
