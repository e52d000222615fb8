// The import as the user meets it: question 714 and the audited retry, the audit dialog with its two lists, and
// the merge of the imported layers into the job under one undo batch.

#include "drawing/umUndoRedoManager.h"
#include "drawing/vcCadDocument.h"
#include "drawing/vcSelectionList.h"
#include "io/odaDwgImport.h"
#include "io/odaImportMerge.h"
#include "io/ui/odaAuditDialog.h"
#include "tests/io/ioTestSupport.h"
#include "util/ui/utControlId.h"
#include "util/utMessageBox.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace iotest;

namespace {

// Runs the import at three depths: the audit dialog alone on made-up reports, the whole import
// command on a small damaged file, and the merge called directly on two layer managers.
// TestDocument hands out pointers to its own layers and selection, so what the import or an undo
// step changes can be read back from its members. Message boxes go to a recording sink that
// supplies the answers, and the audit dialog is closed by a timer, so no user is needed. The sink
// and the report viewer are process-wide hooks, which the command test sets before importing and
// clears at its end.
class TestDocument : public vcCadDocument
{
public:
    vcCadLayerManager* GetLayerManager() override { return &layers; }
    vcSelectionList* GetSelection() override { return &selection; }
    vcCadLayerManager layers;
    vcSelectionList selection;
};

// An error stands between two information reports, so the tests see both the sorting by kind and
// the order kept within a kind: entries 0 and 2 belong in the summary, entry 1 in the error list.
const QList<odaAuditReport> kReports = {
    {odaAuditReport::kInformation, QStringLiteral("TEXT on layer 0 not converted to outlines"), {}, {}, {}},
    {odaAuditReport::kError, QStringLiteral("File damaged"), QStringLiteral("line 12"),
     QStringLiteral("entities after the damage dropped"), QString()},
    {odaAuditReport::kInformation, QStringLiteral("HATCH ignored"), {}, {}, {}},
};

TEST(AuditDialog, ListsTheSummaryAndTheErrorsInTheirOrder)
{
    odaAuditDialog dialog(kReports);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("DXF/DWG Audit info"));
    auto* summary = qobject_cast<QTreeWidget*>(utFindControl(&dialog, odaAuditDialog::kSummaryListId));
    auto* errors = qobject_cast<QTreeWidget*>(utFindControl(&dialog, odaAuditDialog::kErrorListId));
    ASSERT_TRUE(summary && errors);
    EXPECT_TRUE(summary->isHeaderHidden());
    EXPECT_EQ(summary->columnCount(), 1);
    EXPECT_EQ(summary->columnWidth(0), 400);
    ASSERT_EQ(summary->topLevelItemCount(), 2);
    // Row 1 of the summary is report 2, because the error between them takes no row here.
    EXPECT_EQ(summary->topLevelItem(0)->text(0), kReports[0].name);
    EXPECT_EQ(summary->topLevelItem(1)->text(0), kReports[2].name);
    ASSERT_EQ(errors->columnCount(), 4);
    const QStringList headers = {QStringLiteral("Name"), QStringLiteral("Value"), QStringLiteral("Validation"),
                                 QStringLiteral("Default value")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(errors->headerItem()->text(i), headers[i]);
        EXPECT_EQ(errors->columnWidth(i), 100);
    }
    ASSERT_EQ(errors->topLevelItemCount(), 1);
    // The report's fields follow the kind in column order: name, value, validation, default value.
    // Column 1 therefore shows the third initializer of the error.
    EXPECT_EQ(errors->topLevelItem(0)->text(1), QStringLiteral("line 12"));
    EXPECT_EQ(errors->topLevelItem(0)->text(2), kReports[1].validation);
    QStringList labels;
    for (QLabel* l : dialog.findChildren<QLabel*>())
        labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Summary:")) && labels.contains(QStringLiteral("Errors:")));
    // filling again empties both lists first
    dialog.Fill(kReports.mid(2));
    // mid(2) passes on only the last report, an information one. Without the clearing the lists
    // would hold 3 and 1 rows instead of 1 and 0.
    EXPECT_EQ(summary->topLevelItemCount(), 1);
    EXPECT_EQ(errors->topLevelItemCount(), 0);
    // Escape ends it as OK does
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // QDialog itself answers Escape with reject(), which would leave Rejected here.
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

TEST(ImportCommand, YesToQuestion714ReadsAuditedAndShowsTheReports)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.dxf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first LINE is complete, from (0, 0) to (5, 0) on layer Cut. The second stops after group
    // code 11, before its value, which is the damage the audit has to report.
    f.write("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\nCut\n 10\n0\n 20\n0\n 11\n5\n 21\n0\n"
            "  0\nLINE\n  8\nCut\n 10\n5\n 20\n0\n 11\n");
    // The file object lives on through both imports, so closing it is what gets its buffered bytes
    // to disk before the path is opened again.
    f.close();
    utRecordingMessageSink sink;
    utSetMessageSink(&sink);
    odaInstallAuditDialog();
    int shownErrors = -1;
    // Armed before the import because the modal dialog blocks the call: the timer fires inside the
    // dialog's own event loop. The lambda holds references to locals, which are still alive then.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<odaAuditDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        // Read before accept(), while the dialog surely exists. If no dialog came up, the value
        // stays at -1 and the check below fails.
        shownErrors = dialog->ErrorList()->topLevelItemCount();
        dialog->accept();
    });
    TestDocument doc;
    umUndoRedoManager undo;
    sink.answers = {IDYES};
    EXPECT_TRUE(odaImportIntoDocument(path, false, false, doc, undo));
    ASSERT_GE(sink.messages.size(), 1u);
    EXPECT_TRUE(sink.messages[0].text.contains(QLatin1String("check the file for errors")));
    EXPECT_EQ(shownErrors, 1);
    // The line before the damage is kept, the broken one is not.
    EXPECT_EQ(doc.layers.GetObjectCount(), 1);

    // No: the command ends with its failure message
    sink.messages.clear();
    sink.answers = {IDNO};
    EXPECT_FALSE(odaImportIntoDocument(path, false, false, doc, undo));
    // The question and the failure message, nothing else. No timer is armed for this run, so an
    // audit dialog would wait here for input.
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[1].text, QStringLiteral("Failed to import data"));
    odaDwgImport::SetReportViewer(nullptr);
    // The sink is a local variable, so the global pointer to it must be cleared before the test
    // returns.
    utSetMessageSink(nullptr);
}

// Makes a vertical line from (x, 0) to (x, 10). The contour is handed to the new object, and the
// caller passes that on to a layer; the test deletes neither.
vcCadContour* Line(double x)
{
    auto* c = new vdContour(-1, 0.001);
    c->AppendPoint(x, 0);
    c->LineTo(x, 10);
    return new vcCadContour(c);
}

TEST(ImportCommand, MergeMovesLayersByNameInOneUndoStep)
{
    TestDocument doc;
    auto* cut = new vcCadLayer(QStringLiteral("Cut"));
    doc.layers.AddLayer(cut, -1);
    cut->AddObject(Line(0), true);

    vcCadLayerManager target;
    auto* importedCut = new vcCadLayer(QStringLiteral("Cut"));
    auto* fresh = new vcCadLayer(QStringLiteral("New"));
    target.AddLayer(importedCut, -1);
    target.AddLayer(fresh, -1);
    importedCut->AddObject(Line(1), true);
    importedCut->AddObject(Line(2), true);
    fresh->AddObject(Line(3), true);

    umUndoRedoManager undo;
    // Counts the objects moved, two from Cut and one from New, not the layers.
    EXPECT_EQ(odaMergeImport(target, doc.layers, undo), 3);
    EXPECT_EQ(target.GetObjectCount(), 0);
    EXPECT_EQ(doc.layers.GetLayerCount(), 2);
    // The pointer taken before the merge still leads to the document's layer: its own line and the
    // two imported ones make 3, so the layers were joined by name and not replaced.
    EXPECT_EQ(cut->GetObjects().GetCount(), 3);
    ASSERT_TRUE(doc.layers.FindLayerWithName(QStringLiteral("New")));
    EXPECT_EQ(doc.layers.FindLayerWithName(QStringLiteral("New"))->GetObjects().GetCount(), 1);
    // Adding a layer and filling an existing one must share one step, otherwise a single undo
    // would take back half of the import.
    ASSERT_EQ(undo.GetUndoCount(), 1);
    ASSERT_TRUE(undo.GetUndoName());
    EXPECT_EQ(*undo.GetUndoName(), QStringLiteral("Importar Ficheiro"));

    ASSERT_TRUE(undo.Undo(&doc));
    EXPECT_EQ(doc.layers.GetLayerCount(), 1);
    EXPECT_EQ(cut->GetObjects().GetCount(), 1);
    ASSERT_TRUE(undo.Redo(&doc));
    EXPECT_EQ(doc.layers.GetLayerCount(), 2);
    // The one object that was there before plus the three imported ones.
    EXPECT_EQ(doc.layers.GetObjectCount(), 4);
}

} // namespace
