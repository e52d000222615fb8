// Opening files as jobs: a drawing file becomes a new job through the import, and a job without a material block
// gets one from the drawing's extents with the job setup form shown; the sheets are laid out over the material;
// PostScript files (not read by this program) do not open.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneJobFile.h"
#include "drawing/vcCadLayerManager.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpathManager.h"
#include "util/utMessageSink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Job
{
    Job() : sink(&messages), doc(&frame), file(doc) { mcGetMaterialBlock() = mcMaterialBlock(); }
    ~Job()
    {
        mcGetToolpathManager().DeleteAllToolpaths();
        mcGetMaterialBlock() = mcMaterialBlock();
    }

    utRecordingMessageSink messages;
    utScopedMessageSink sink;
    KorvaneRecordingDocFrame frame;
    KorvaneCadDoc doc;
    KorvaneJobFile file;
};

const QString kDrawing = QStringLiteral(KFX_TEST_DATA "/dwg/basic.dxf");

TEST(KorvaneJobOpen, DrawingFileInAJobWithoutBlockGetsTheExtentsAndTheSetupForm)
{
    Job job;
    ASSERT_TRUE(job.file.OnOpenDocument(kDrawing)) << job.file.GetLastErrorText().toStdString();
    geBox2 drawing;
    job.doc.GetDrawingBounds(drawing);
    ASSERT_FALSE(drawing.IsInvalid());
    const mcMaterialBlock& block = mcGetMaterialBlock();
    ASSERT_FALSE(block.IsUnset());
    EXPECT_EQ(block.GetThickness(), block.IsInMM() ? 25.0 : 1.0);
    EXPECT_NEAR(block.GetBox().MinX(), drawing.MinX(), 1e-9);
    EXPECT_NEAR(block.GetBox().MinY(), drawing.MinY(), 1e-9);
    EXPECT_NEAR(block.GetBox().XLength(), drawing.XLength(), 1e-9);
    EXPECT_NEAR(block.GetBox().YLength(), drawing.YLength(), 1e-9);
    EXPECT_EQ(job.frame.log.filter("ShowOpenedJobSetupForm"), QStringList{"ShowOpenedJobSetupForm 1"});
    // The sheets stand over the material: the default sheet beside it.
    const vcCadSheetManager& sheets = job.doc.GetLayerManager()->GetSheetManager();
    EXPECT_NEAR(sheets.GetWidth(), drawing.XLength(), 1e-9);
    EXPECT_NEAR(sheets.GetHeight(), drawing.YLength(), 1e-9);
    ASSERT_FALSE(job.frame.posted.empty());
    EXPECT_EQ(job.frame.posted.back(), 33047u);
}

TEST(KorvaneJobOpen, PostScriptPathsAndMissingFilesDoNotOpen)
{
    QTemporaryDir dir;
    // Not a compound file, in a folder whose name holds ".pdf": the PostScript way, which this program lacks.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("scan.pdf.d")));
    const QString inFolder = dir.filePath(QStringLiteral("scan.pdf.d/drawing.dxf"));
    ASSERT_TRUE(QFile::copy(kDrawing, inFolder));
    const QString mixedCase = dir.filePath(QStringLiteral("drawing.Eps"));
    ASSERT_TRUE(QFile::copy(kDrawing, mixedCase));
    {
        Job job;
        EXPECT_FALSE(job.file.OnOpenDocument(inFolder));
        EXPECT_EQ(job.file.GetLastCode(), 1);
        EXPECT_TRUE(mcGetMaterialBlock().IsUnset());
    }
    {
        // ".Eps" is none of the PostScript extensions (the test is case-sensitive): the drawing import reads it.
        Job job;
        EXPECT_TRUE(job.file.OnOpenDocument(mixedCase));
    }
    Job job;
    EXPECT_FALSE(job.file.OnOpenDocument(dir.filePath(QStringLiteral("missing.krf"))));
    EXPECT_FALSE(job.file.OnOpenDocument(QString()));
}

} // namespace
