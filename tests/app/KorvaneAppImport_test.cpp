// File Import and the tool database in the running program: a DXF drawing joins a new job by layer name as one
// undo step with what came in selected; the extensions of the chosen path pick the reader; a path of no known
// kind says "Format Not Implemented"; the tool database opens modally without parent and offers every tool type
// but 7. The open-file dialog is replaced by the path a test gives.

#include "app/KorvaneAppDefaults.h"
#include "app/KorvaneCadDoc.h"
#include "app/KorvaneProgramIdentity.h"
#include "app/KorvaneSubsystemHooks.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "drawing/umUndoRedoManager.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcSelectionList.h"
#include "geometry/geBox2.h"
#include "machining/ui/mcToolDatabaseDialog.h"
#include "util/utInstallFolder.h"
#include "util/utMessageSink.h"
#include "util/utProfile.h"

#include "KorvaneDocTestSupport.h"

#include "tests/app/KorvaneAppTestFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <vector>

namespace {

// Layer "Camada 1": a closed square; layer "Gravura": a circle and a line (written by ezdxf).
const QString kTwoLayers = QStringLiteral(KFX_SOURCE_DIR "/tests/app/fixtures/import_two_layers.dxf");

// The application with the open-file dialog answered by the test.
class ImportApp : public KorvaneApp
{
public:
    QString answer;
    int asked = 0;
    QString askedExtension;
    unsigned askedFilter = 0;

protected:
    QString AskOpenFilePath(const QString& defaultExtension, unsigned filterStringId) override
    {
        ++asked;
        askedExtension = defaultExtension;
        askedFilter = filterStringId;
        return answer;
    }
};

class AppImport : public KorvaneAppFixture<ImportApp>
{
protected:
    // The enabled state of the command's menu entry as its menu shows it; false when no menu has it.
    bool MenuEnabled(unsigned id)
    {
        for (QMenu* menu : frame->menuBar()->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (action->data().isValid() && action->data().toUInt() == id && !action->menu()) {
                    emit menu->aboutToShow();
                    return action->isEnabled();
                }
        return false;
    }
    vcCadLayerManager& Layers() { return *app.GetCadDoc()->GetLayerManager(); }
    int LayerObjects(const char* name)
    {
        vcCadLayer* layer = Layers().FindLayerWithName(QString::fromUtf8(name));
        return layer ? layer->GetObjects().GetCount() : -1;
    }
    // A copy of the fixture under another name in the test's folder.
    QString FixtureAs(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(kTwoLayers, path));
        return path;
    }

};

TEST_F(AppImport, DxfJoinsTheJobByLayerNameAsOneUndoStep)
{
    // Without a job the command is disabled and asks nothing.
    app.answer = kTwoLayers;
    EXPECT_FALSE(MenuEnabled(KorvaneApp::kImportCommand));
    Post(KorvaneApp::kImportCommand);
    EXPECT_EQ(app.asked, 0);

    NewJob();
    KorvaneCadDoc* doc = app.GetCadDoc();
    EXPECT_TRUE(MenuEnabled(KorvaneApp::kImportCommand));
    // "Camada 1" and the toolpath previews' system layer.
    const int layers = Layers().GetLayerCount();
    ASSERT_EQ(LayerObjects("Camada 1"), 0);
    ASSERT_EQ(LayerObjects("Gravura"), -1);
    const int undoBefore = doc->GetUndoManager().GetUndoCount();

    // A lower-case extension counts: the path is searched upper-cased.
    Post(KorvaneApp::kImportCommand);
    EXPECT_EQ(app.asked, 1);
    EXPECT_EQ(app.askedExtension, QStringLiteral("dxf"));
    EXPECT_EQ(app.askedFilter, 211u);
    EXPECT_TRUE(messages.messages.empty()) << messages.messages.front().text.toStdString();
    // The square joins the job's layer of its name; the other layers of the drawing's table come over, the
    // empty "0" and "Defpoints" as well.
    EXPECT_EQ(LayerObjects("Camada 1"), 1);
    EXPECT_EQ(LayerObjects("Gravura"), 2);
    EXPECT_EQ(LayerObjects("0"), 0);
    EXPECT_EQ(LayerObjects("Defpoints"), 0);
    EXPECT_EQ(Layers().GetLayerCount(), layers + 3);
    EXPECT_EQ(Layers().GetObjectCount(), 3);
    // What came in is selected, the job is modified, and the import is one step of the undo list.
    EXPECT_EQ(doc->GetSelection()->GetCount(), 3);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), undoBefore + 1);
    QString undoText;
    EXPECT_TRUE(doc->GetUndoMenuItem(&undoText));
    EXPECT_TRUE(undoText.contains(QStringLiteral("Importar Ficheiro"))) << undoText.toStdString();

    Post(KorvaneApp::kUndoCommand);
    EXPECT_EQ(Layers().GetLayerCount(), layers);
    EXPECT_EQ(LayerObjects("Camada 1"), 0);
    EXPECT_EQ(Layers().GetObjectCount(), 0);
    Post(KorvaneApp::kRedoCommand);
    EXPECT_EQ(Layers().GetLayerCount(), layers + 3);
    EXPECT_EQ(LayerObjects("Camada 1"), 1);
    EXPECT_EQ(LayerObjects("Gravura"), 2);

    // A second import of the same drawing finds both layers and adds none.
    app.answer = FixtureAs(QStringLiteral("Again.DXF"));
    Post(KorvaneApp::kImportCommand);
    EXPECT_EQ(Layers().GetLayerCount(), layers + 3);
    EXPECT_EQ(LayerObjects("Camada 1"), 2);
    EXPECT_EQ(LayerObjects("Gravura"), 4);
    EXPECT_EQ(doc->GetSelection()->GetCount(), 3);
}

TEST_F(AppImport, ImportGrowsTheBoxByWhatCameInAndRecordsUndoOnlyWhenAsked)
{
    NewJob();
    KorvaneCadDoc* doc = app.GetCadDoc();
    // Without undo: the objects come in, the undo list and the selection stay as they were.
    geBox2 bounds(gePoint2(-5.0, -5.0), gePoint2(5.0, 5.0));
    ASSERT_TRUE(doc->ImportDxfDwg(kTwoLayers, QStringLiteral("import_two_layers"), &bounds, false));
    EXPECT_EQ(Layers().GetObjectCount(), 3);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 0);
    EXPECT_EQ(doc->GetSelection()->GetCount(), 0);
    // The box given is first made empty, then grown by the square, the circle and the line only.
    EXPECT_NEAR(bounds.MinX(), 100.0, 1e-6);
    EXPECT_NEAR(bounds.MinY(), 100.0, 1e-6);
    EXPECT_NEAR(bounds.MaxX(), 800.0, 1e-6);
    EXPECT_NEAR(bounds.MaxY(), 800.0, 1e-6);

    // With undo, a second import: the box holds the same drawing, and only its objects are selected.
    ASSERT_TRUE(doc->ImportDxfDwg(kTwoLayers, QString(), &bounds, true));
    EXPECT_NEAR(bounds.MinX(), 100.0, 1e-6);
    EXPECT_NEAR(bounds.MaxY(), 800.0, 1e-6);
    EXPECT_EQ(Layers().GetObjectCount(), 6);
    EXPECT_EQ(doc->GetSelection()->GetCount(), 3);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 1);
    // No box wanted.
    ASSERT_TRUE(doc->ImportDxfDwg(kTwoLayers, QString(), nullptr, true));
    EXPECT_EQ(Layers().GetObjectCount(), 9);
}

TEST_F(AppImport, CtrlIAsksForTheFileToImport)
{
    NewJob();
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    app.answer.clear();
    QTest::keyClick(frame, Qt::Key_I, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(app.asked, 1);
}

TEST_F(AppImport, TheExtensionFoundFirstPicksTheReader)
{
    NewJob();
    KorvaneCadDoc* doc = app.GetCadDoc();
    const int undoBefore = doc->GetUndoManager().GetUndoCount();
    struct Case
    {
        QString name;
        bool notImplemented; // "Format Not Implemented" shown
        bool failedImport;   // string 376 with the path: the 3D model and machining readers found no toolpaths
        bool postScript = false; // string 162: the PostScript converter could not read the drawing behind the name
    };
    // The kinds are searched anywhere in the path, PostScript first.
    const std::vector<Case> cases = {
        {QStringLiteral("drawing.txt"), true, false},  {QStringLiteral("drawing"), true, false},
        {QStringLiteral("drawing.svg"), true, false},  {QStringLiteral("logo.eps"), false, false, true},
        {QStringLiteral("logo.AI"), false, false, true}, {QStringLiteral("plan.pdf"), false, false, true},
        {QStringLiteral("job.mgx"), false, false},     {QStringLiteral("model.y3d"), false, true},
        {QStringLiteral("relief.Y3M"), false, true},   {QStringLiteral("plan.dxf.pdf"), false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        messages.messages.clear();
        // A real DXF behind every name: only the name decides.
        QDir(dir.path()).mkpath(QFileInfo(c.name).path());
        app.answer = FixtureAs(c.name);
        Post(KorvaneApp::kImportCommand);
        if (c.notImplemented) {
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].text, QStringLiteral("Format Not Implemented"));
            EXPECT_EQ(messages.messages[0].flags & MB_USERICON, unsigned(MB_USERICON));
        } else if (c.failedImport) {
            // The 3D project reader says first that the file is no project file it can read.
            const size_t reader = c.name.endsWith(QLatin1String(".y3d")) ? 1 : 0;
            ASSERT_EQ(messages.messages.size(), 1u + reader);
            if (reader) {
                EXPECT_EQ(messages.messages[0].text, QStringLiteral("Falha de leitura ao abrir ficheiro\r\n\r\n") +
                                                         app.answer + QStringLiteral("\r\n[100]"));
            }
            EXPECT_TRUE(messages.messages[reader].text.contains(QStringLiteral("Falhou ao importar os percursos")));
            EXPECT_TRUE(messages.messages[reader].text.contains(app.answer));
        } else if (c.postScript) {
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].text,
                      QStringLiteral("Falhou a abertura do ficheiro EPS/AI/PDF\nCódigo do Erro 3"));
        } else {
            EXPECT_TRUE(messages.messages.empty());
        }
        EXPECT_EQ(Layers().GetObjectCount(), 0);
        EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), undoBefore);
    }

    // ".DWG" or ".DXF" anywhere in the path wins over ".MGX" at its end: the drawing reader takes the file (and
    // knows it by its content).
    for (const QString& name : {QStringLiteral("plan.dwg.mgx"), QStringLiteral("old.dxf.d/job.mgx")}) {
        SCOPED_TRACE(name.toStdString());
        messages.messages.clear();
        QDir(dir.path()).mkpath(QFileInfo(name).path());
        app.answer = FixtureAs(name);
        Post(KorvaneApp::kImportCommand);
        EXPECT_TRUE(messages.messages.empty());
        EXPECT_EQ(Layers().GetObjectCount(), 3);
        Post(KorvaneApp::kUndoCommand);
        EXPECT_EQ(Layers().GetObjectCount(), 0);
    }

    // A cancelled dialog does nothing.
    messages.messages.clear();
    app.answer.clear();
    Post(KorvaneApp::kImportCommand);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(Layers().GetObjectCount(), 0);
}

TEST_F(AppImport, AnEpsComesInOnALayerOfItsTitleSelectedAsOneUndoStep)
{
    NewJob();
    KorvaneCadDoc* doc = app.GetCadDoc();
    const int layers = Layers().GetLayerCount();
    const int undoBefore = doc->GetUndoManager().GetUndoCount();
    // a filled square and a stroked line, the name's extension in capitals
    app.answer = dir.filePath(QStringLiteral("Shop Sign.v2.EPS"));
    QFile eps(app.answer);
    ASSERT_TRUE(eps.open(QIODevice::WriteOnly));
    eps.write("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 144 72\n%%EndComments\n"
              "newpath 0 0 moveto 72 0 lineto 72 72 lineto 0 72 lineto closepath fill\n"
              "newpath 80 10 moveto 144 10 lineto stroke showpage\n");
    eps.close();
    Post(KorvaneApp::kImportCommand);
    EXPECT_TRUE(messages.messages.empty()) << messages.messages.front().text.toStdString();
    // the file's title: its name without folder and last extension
    EXPECT_EQ(LayerObjects("Importar - Shop Sign.v2"), 2);
    EXPECT_EQ(Layers().GetLayerCount(), layers + 1);
    EXPECT_EQ(doc->GetSelection()->GetCount(), 2);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), undoBefore + 1);
    geBox2 drawing;
    doc->GetDrawingBounds(drawing);
    EXPECT_NEAR(drawing.MaxX(), 50.8, 0.001); // 144 points
    EXPECT_NEAR(drawing.MaxY(), 25.4, 0.001);

    Post(KorvaneApp::kUndoCommand);
    EXPECT_EQ(Layers().GetLayerCount(), layers);
    EXPECT_EQ(Layers().GetObjectCount(), 0);
    Post(KorvaneApp::kRedoCommand);
    EXPECT_EQ(LayerObjects("Importar - Shop Sign.v2"), 2);

    // A file with nothing but an image: string 163, the job as it was.
    messages.messages.clear();
    app.answer = dir.filePath(QStringLiteral("photo.eps"));
    QFile image(app.answer);
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.write("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 50 50\n"
                "50 50 scale 2 2 8 [2 0 0 2 0 0] {<00ff00ff>} image showpage\n");
    image.close();
    const int undoAfter = doc->GetUndoManager().GetUndoCount();
    Post(KorvaneApp::kImportCommand);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("apenas imagens")));
    EXPECT_EQ(Layers().GetLayerCount(), layers + 1);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), undoAfter);
}

TEST_F(AppImport, ADamagedDrawingLeavesTheJobAsItWas)
{
    NewJob();
    KorvaneCadDoc* doc = app.GetCadDoc();
    const int layers = Layers().GetLayerCount();
    const QString path = dir.filePath(QStringLiteral("broken.dxf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nCut\n10\nnot a number\n");
    file.close();
    app.answer = path;
    // No to the question whether to check the file for errors.
    messages.answers = {IDNO};
    Post(KorvaneApp::kImportCommand);
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_EQ(messages.messages.back().text, QStringLiteral("Failed to import data"));
    EXPECT_EQ(Layers().GetLayerCount(), layers);
    EXPECT_EQ(Layers().GetObjectCount(), 0);
    EXPECT_FALSE(doc->GetUndoMenuItem(nullptr));
}

TEST_F(AppImport, ToolDatabaseOpensModalWithoutParentAndEveryTypeButSeven)
{
    // Without a job (whose menus hold its entry) the command runs as well.
    QPointer<mcToolDatabaseDialog> seen;
    bool modal = false;
    std::vector<int> kinds;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<mcToolDatabaseDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = dialog;
        modal = dialog->isModal();
        EXPECT_EQ(dialog->parentWidget(), nullptr);
        EXPECT_FALSE(dialog->Editor().IsEditMode());
        for (const auto& entry : dialog->Editor().GetTypeEntries())
            kinds.push_back(entry.first);
        closer.stop();
        static_cast<QDialog*>(dialog)->reject();
    });
    closer.start();
    Post(KorvaneApp::kToolDatabaseCommand);
    EXPECT_TRUE(modal);
    EXPECT_EQ(kinds, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 8, 9}));
    // The dialog is gone once closed.
    EXPECT_TRUE(seen.isNull());

    NewJob();
    EXPECT_TRUE(MenuEnabled(KorvaneApp::kToolDatabaseCommand));
}

TEST_F(AppImport, SiblingFilesCommandAsksForTheThreeKinds)
{
    NewJob();
    app.answer = FixtureAs(QStringLiteral("drawing.txt"));
    Post(33043);
    // The job's own dialog: default extension "mgx", string 280; a path of none of the three kinds is ignored.
    EXPECT_EQ(app.asked, 1);
    EXPECT_EQ(app.askedExtension, QStringLiteral("mgx"));
    EXPECT_EQ(app.askedFilter, 280u);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(Layers().GetObjectCount(), 0);
}

} // namespace
