// Opening files as jobs: a drawing file becomes a new job through the import, and a job without a material block
// gets one from the drawing's extents with the job setup form shown; the sheets are laid out over the material.
// PostScript, EPS and PDF files come in through the PostScript import (case-sensitive extensions), spread over
// one layer per page when they have several; the same import into an open job is one undo step.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneJobFile.h"
#include "drawing/umUndoRedoManager.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/veEntityGroup.h"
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
    // Not a compound file, in a folder whose name holds ".pdf": the PostScript way.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("scan.pdf.d")));
    const QString inFolder = dir.filePath(QStringLiteral("scan.pdf.d/drawing.dxf"));
    ASSERT_TRUE(QFile::copy(kDrawing, inFolder));
    const QString mixedCase = dir.filePath(QStringLiteral("drawing.Eps"));
    ASSERT_TRUE(QFile::copy(kDrawing, mixedCase));
    {
        // The converter cannot read the drawing: string 162 with the converter's status.
        Job job;
        EXPECT_FALSE(job.file.OnOpenDocument(inFolder));
        ASSERT_EQ(job.messages.messages.size(), 1u);
        EXPECT_EQ(job.messages.messages[0].text, QStringLiteral("Falhou a abertura do ficheiro EPS/AI/PDF\nCódigo do Erro 3"));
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

const QByteArray kSquares = "%!PS-Adobe-3.0\n%%BoundingBox: 100 100 300 400\n%%Pages: 2\n%%EndComments\n"
                            "%%Page: 1 1\nnewpath 100 100 moveto 172 100 lineto 172 172 lineto fill showpage\n"
                            "%%Page: 2 2\nnewpath 200 300 moveto 272 300 lineto stroke\n"
                            "newpath 200 200 moveto 210 200 lineto stroke showpage\n";

QString Write(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

int LayerObjects(KorvaneCadDoc& doc, const QString& name)
{
    const vcCadLayer* layer = doc.GetLayerManager()->FindLayerWithName(name);
    return layer ? layer->GetObjects().GetCount() : -1;
}

constexpr double kPt = 25.4 / 72.0;

TEST(KorvaneJobOpen, AnEpsBecomesANewJobWithTheMaterialOfItsExtents)
{
    QTemporaryDir dir;
    const QString eps = Write(dir, "one.eps",
                              "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 72 144 216 288\n%%EndComments\n"
                              "newpath 72 144 moveto 216 144 lineto 216 216 lineto closepath fill\n"
                              "newpath 72 288 moveto 144 288 lineto stroke showpage\n");
    Job job;
    mcGetMaterialBlock().SetUnits(/*inMM=*/true, /*convert=*/false);
    ASSERT_TRUE(job.file.OnOpenDocument(eps)) << job.messages.messages.size();
    EXPECT_TRUE(job.messages.messages.empty());
    // on the active layer, no undo
    EXPECT_EQ(LayerObjects(job.doc, QStringLiteral("Camada 1")), 2);
    EXPECT_EQ(job.doc.GetUndoManager().GetUndoCount(), 0);
    const mcMaterialBlock& block = mcGetMaterialBlock();
    ASSERT_FALSE(block.IsUnset());
    EXPECT_NEAR(block.GetBox().MinX(), 72 * kPt, 1e-6);
    EXPECT_NEAR(block.GetBox().MinY(), 144 * kPt, 1e-6);
    EXPECT_NEAR(block.GetWidth(), 144 * kPt, 1e-6);
    EXPECT_NEAR(block.GetHeight(), 144 * kPt, 1e-6);
    EXPECT_EQ(block.GetThickness(), 25.0);
    EXPECT_EQ(job.frame.log.filter("ShowOpenedJobSetupForm"), QStringList{"ShowOpenedJobSetupForm 1"});
}

TEST(KorvaneJobOpen, PagesBecomeLayersAndANewJobsExtentsHoldTheOrigin)
{
    QTemporaryDir dir;
    const QString ps = Write(dir, "two.eps", kSquares);
    Job job;
    mcGetMaterialBlock().SetUnits(/*inMM=*/true, /*convert=*/false);
    ASSERT_TRUE(job.file.OnOpenDocument(ps));
    EXPECT_EQ(LayerObjects(job.doc, QStringLiteral("Página 1")), 1);
    EXPECT_EQ(LayerObjects(job.doc, QStringLiteral("Página 2")), 2);
    // the drawing starts at (100, 100) points, the material at the origin
    const mcMaterialBlock& block = mcGetMaterialBlock();
    EXPECT_NEAR(block.GetBox().MinX(), 0, 1e-9);
    EXPECT_NEAR(block.GetBox().MinY(), 0, 1e-9);
    EXPECT_NEAR(block.GetWidth(), 272 * kPt, 1e-6);
    EXPECT_NEAR(block.GetHeight(), 300 * kPt, 1e-6);
}

TEST(KorvaneJobOpen, AnImportIntoAnOpenJobIsOneUndoStepOverItsPageLayers)
{
    QTemporaryDir dir;
    const QString ps = Write(dir, "two.eps", kSquares);
    Job job;
    mcGetMaterialBlock().SetUnits(/*inMM=*/true, /*convert=*/false);
    vcCadLayerManager& layers = *job.doc.GetLayerManager();
    layers.EnsureActiveLayer();
    // a page's layer that the job already has takes that page
    auto* existing = new vcCadLayer(QStringLiteral("Página 2"));
    ASSERT_TRUE(layers.AddLayer(existing, -1));
    const int layerCount = layers.GetLayerCount();
    geBox2 bounds;
    veEntityGroup ids;
    ASSERT_TRUE(job.doc.AddImportedObjects(ps, QStringLiteral("two"), &bounds, &ids));
    EXPECT_EQ(ids.GetCount(), 3);
    EXPECT_EQ(layers.GetLayerCount(), layerCount + 1);
    EXPECT_EQ(LayerObjects(job.doc, QStringLiteral("Página 1")), 1);
    EXPECT_EQ(existing->GetObjects().GetCount(), 2);
    EXPECT_EQ(LayerObjects(job.doc, QStringLiteral("Importar - two")), -1);
    // into an open job the bounds are what came in only
    EXPECT_NEAR(bounds.MinX(), 100 * kPt, 1e-6);
    EXPECT_NEAR(bounds.MinY(), 100 * kPt, 1e-6);
    EXPECT_TRUE(job.doc.IsModified());
    EXPECT_EQ(job.doc.GetUndoManager().GetUndoCount(), 1);
    ASSERT_TRUE(job.doc.GetUndoManager().Undo(&job.doc));
    EXPECT_EQ(layers.GetLayerCount(), layerCount);
    EXPECT_EQ(layers.GetObjectCount(), 0);
    ASSERT_TRUE(job.doc.GetUndoManager().Redo(&job.doc));
    EXPECT_EQ(LayerObjects(job.doc, QStringLiteral("Página 1")), 1);
    EXPECT_EQ(existing->GetObjects().GetCount(), 2);

    // A file the converter cannot read changes nothing.
    const int undo = job.doc.GetUndoManager().GetUndoCount();
    EXPECT_FALSE(job.doc.AddImportedObjects(Write(dir, "bad.eps", "not PostScript at all\n"), QStringLiteral("bad"),
                                            &bounds, &ids));
    EXPECT_TRUE(bounds.IsInvalid());
    EXPECT_EQ(layers.GetLayerCount(), layerCount + 1);
    EXPECT_EQ(job.doc.GetUndoManager().GetUndoCount(), undo);
    ASSERT_FALSE(job.messages.messages.empty());
    EXPECT_TRUE(job.messages.messages.back().text.startsWith(QStringLiteral("Falhou a abertura do ficheiro EPS/AI/PDF")));
}

} // namespace
