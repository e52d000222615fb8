// The undo state of working-model edits: the exact exchange (unset cells included), the refused block outside the
// grid, and the drawing-build steps that record it.

#include "../support/kfxToolRun.h"
#include "drawing/umComponentModelManager.h"
#include "drawing/umWorkingModelModify.h"
#include "mcModelFileTestSupport.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"
#include "view3d/cmMeshModel.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <array>

#include <gtest/gtest.h>

namespace {

// Stands in for the program's manager. Once registered with umSetComponentModelManager, it is
// where Undo and Redo look up the working model, so a test can give them another grid just by
// changing `model`.
class FakeManager : public umComponentModelManager
{
public:
    cmMeshModel* GetWorkingModel() override { return model; }
    void UpdateCompositeModel(bool, bool) override { ++rebuilds; }
    cmMeshModel* model = nullptr;
    // Counts the composite rebuilds. One is due for each exchange that succeeds, which is how the
    // tests see that a changed working model is also made visible.
    int rebuilds = 0;
};

// Runs drawing-build over the steps (written to a file of the folder).
kfxToolRun RunSteps(const QTemporaryDir& dir, const QString& name, const QString& steps)
{
    // Both the steps file and the drawing take their names from `name`, so several runs can share
    // one folder as long as each passes a different name.
    QFile d(dir.filePath(name + QStringLiteral(".txt")));
    EXPECT_TRUE(d.open(QIODevice::WriteOnly));
    d.write(steps.toUtf8());
    // Closing writes the buffered text to disk; the tool opens the file by its name and would
    // otherwise find it empty or cut short.
    d.close();
    return kfxRunTool({QStringLiteral("drawing-build"), d.fileName(), dir.filePath(name + QStringLiteral(".drawing"))});
}

// Reads the tool's output as one JSON object and returns its "events" as text. Output that is not
// JSON parses to an empty object and so gives an empty list, which makes the callers' `contains`
// and size checks fail rather than crash.
QStringList EventTexts(const kfxToolRun& r)
{
    QStringList texts;
    for (const QJsonValue& e : QJsonDocument::fromJson(r.out).object().value(QStringLiteral("events")).toArray())
        texts.append(e.toString());
    return texts;
}

TEST(WorkingModelModify, UndoAndRedoExchangeTheBlockExactly)
{
    cmMeshModel working(20, 10, 20, 10);
    working.Fill(1.0f, false);
    working.SetHeight(3, 3, kUnsetHeight); // a cell without height inside the block
    FakeManager manager;
    manager.model = &working;
    umSetComponentModelManager(&manager);
    // The block is given as left, top, right, bottom with both ends included and y growing
    // upwards: 2, 4, 5, 2 covers x 2 to 5 and y 2 to 4. Hence the 4 by 3 copy expected below. The
    // state must be built before the edit, because its copy holds the heights as they are now.
    umWorkingModelModify state(628, &working, 2, 4, 5, 2);
    ASSERT_TRUE(state.GetCopy());
    EXPECT_EQ(state.GetCopy()->GetCellsX(), 4);
    EXPECT_EQ(state.GetCopy()->GetCellsY(), 3);
    // The reported size is a constant 48 plus that of the copy, so it grows with the block that
    // was edited.
    EXPECT_EQ(state.GetMemorySize(), 48 + state.GetCopy()->GetMemorySize(nullptr));
    // The edit itself, made after the copy was taken. It overwrites all 12 cells of the block,
    // among them the unset one at 3, 3.
    for (int j = 2; j <= 4; ++j)
        for (int i = 2; i <= 5; ++i)
            working.SetHeight(i, j, -2.0f);
    // Undo swaps the copy with the block instead of only writing it back: afterwards the copy
    // holds the -2 heights, and the same swap serves as Redo.
    ASSERT_TRUE(state.Undo(nullptr));
    // An unset cell has to come back as unset. If the exchange skipped cells without height, the
    // edit's -2 would stay here.
    EXPECT_EQ(working.GetHeight(3, 3), kUnsetHeight);
    EXPECT_EQ(working.GetHeight(2, 2), 1.0f);
    EXPECT_EQ(working.GetHeight(5, 4), 1.0f);
    ASSERT_TRUE(state.Redo(nullptr));
    EXPECT_EQ(working.GetHeight(3, 3), -2.0f);
    EXPECT_EQ(working.GetHeight(2, 2), -2.0f);
    // One rebuild for the undo and one for the redo.
    EXPECT_EQ(manager.rebuilds, 2);
    // Another grid: refused.
    cmMeshModel other(5, 5, 5, 5);
    // The block reaches x = 5, while a 5 by 5 grid ends at cell 4, so the stored heights have no
    // place in this model.
    other.Fill(0.0f, false);
    manager.model = &other;
    EXPECT_FALSE(state.Undo(nullptr));
    // The manager is a local object, so it must be unregistered before the test returns. The call
    // after this also shows that Undo reports failure when no manager is registered.
    umSetComponentModelManager(nullptr);
    EXPECT_FALSE(state.Undo(nullptr));
}

TEST(WorkingModelModify, BlockOutsideTheGridKeepsNoCopy)
{
    cmMeshModel working(10, 10, 10, 10);
    working.Fill(0.0f, false);
    FakeManager manager;
    manager.model = &working;
    umSetComponentModelManager(&manager);
    // Each block breaks one rule on a grid whose cells run from 0 to 9: left of the grid (-1),
    // right edge at 10, left 4 beyond right 3, and top at 10.
    for (const auto& b : {std::array<int, 4>{-1, 3, 3, 0}, std::array<int, 4>{0, 3, 10, 0},
                          std::array<int, 4>{4, 3, 3, 0}, std::array<int, 4>{0, 10, 3, 2}}) {
        umWorkingModelModify state(628, &working, b[0], b[1], b[2], b[3]);
        EXPECT_FALSE(state.GetCopy());
        // The manager and its model are valid here, so the refusal comes from the state having no
        // copy to exchange.
        EXPECT_FALSE(state.Undo(nullptr));
    }
    umSetComponentModelManager(nullptr);
}

TEST(WorkingModelModify, DrawingBuildStepsRecordTheEdit)
{
    QTemporaryDir dir;
    cmMeshModel model(30, 30, 30, 30);
    model.Fill(1.0f, false);
    const QString modelPath = WriteModelFile(dir, QStringLiteral("w.model"), model);
    const QString edited = dir.filePath(QStringLiteral("edited.model"));
    const QString undone = dir.filePath(QStringLiteral("undone.model"));
    // The saves stand between the steps, so each file freezes one moment: `edited` after the edit
    // and `undone` after its undo. The last edit comes after both saves and cannot disturb them.
    const kfxToolRun r =
        RunSteps(dir, QStringLiteral("steps"),
                 QStringLiteral("working-model %1\nedit-working 5 5 9 7 -3\nsave-working %2\nundo\nsave-working %3\n"
                                "edit-working 25 25 40 40 0\n")
                     .arg(modelPath, edited, undone));
    ASSERT_EQ(r.status, 0) << r.err.constData() << r.out.constData();
    const QStringList texts = EventTexts(r);
    // Corners 5, 5 and 9, 7 are both included: 5 columns by 3 rows make 15 cells.
    EXPECT_TRUE(texts.contains(QStringLiteral("edit-working 15 cells, copy yes, recorded yes")))
        << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("undo true")));
    // Partly outside the grid: the cells inside are set, but no copy is kept.
    EXPECT_TRUE(texts.contains(QStringLiteral("edit-working 25 cells, copy no, recorded yes")));
    // Cell 7, 6 lies inside the edited block, so it shows the edit in one file and the original
    // height in the other.
    EXPECT_EQ(ReadModelFile(edited)->GetHeight(7, 6), -3.0f);
    EXPECT_EQ(ReadModelFile(undone)->GetHeight(7, 6), 1.0f);
}

TEST(WorkingModelModify, DrawingBuildComponentsAreUndoneAndRedone)
{
    QTemporaryDir dir;
    cmMeshModel model(20, 20, 20, 20);
    model.Fill(2.0f, false);
    const QString modelPath = WriteModelFile(dir, QStringLiteral("w.model"), model);
    const QString taken = dir.filePath(QStringLiteral("taken.model"));
    const QString back = dir.filePath(QStringLiteral("back.model"));
    const QString a = QStringLiteral("00000000-0000-0000-0000-00000000000a");
    const QString b = QStringLiteral("00000000-0000-0000-0000-00000000000b");
    // Three steps are recorded: the component from the working model, the component from the file
    // and the group. The first undo dissolves the group, the redo brings it back, and the last
    // three undos remove the group and then both components. The order matters, since each undo
    // takes back the latest step still in force.
    const kfxToolRun r =
        RunSteps(dir, QStringLiteral("steps"),
                 QStringLiteral("working-model %1\ncomponent working id=%2\nsave-working %3\ncomponent %1 id=%4\n"
                                "group-components %2 %4\ncomponents\nundo\ncomponents\nredo\nundo\nundo\nundo\n"
                                "components\nsave-working %5\n")
                     .arg(modelPath, a, taken, b, back));
    ASSERT_EQ(r.status, 0) << r.err.constData() << r.out.constData();
    const QStringList texts = EventTexts(r);
    std::vector<QJsonObject> trees;
    // The `components` step reports its tree as JSON text among the plain messages, so an opening
    // brace is enough to pick the trees out, in the order of the steps.
    for (const QString& t : texts)
        if (t.startsWith(QLatin1Char('{')))
            trees.push_back(QJsonDocument::fromJson(t.toUtf8()).object());
    EXPECT_EQ(texts.filter(QStringLiteral("recorded yes")).size(), 3) << texts.join('|').toStdString();
    // One undo before the redo and three after it. A refused undo would lower this count even if
    // the trees looked right.
    EXPECT_EQ(texts.filter(QStringLiteral("undo true")).size(), 4);
    EXPECT_EQ(texts.filter(QStringLiteral("redo true")).size(), 1);
    ASSERT_EQ(trees.size(), 3u);
    // Grouped: two components under one group; the undo dissolves it; after undoing both components none is left.
    ASSERT_EQ(trees[0][QStringLiteral("groups")].toArray().size(), 1);
    EXPECT_EQ(trees[0][QStringLiteral("groups")].toArray()[0].toObject()[QStringLiteral("children")].toArray().size(),
              2);
    EXPECT_EQ(trees[1][QStringLiteral("groups")].toArray().size(), 0);
    EXPECT_EQ(trees[1][QStringLiteral("components")].toArray().size(), 2);
    EXPECT_EQ(trees[2][QStringLiteral("components")].toArray().size(), 0);
    // The component made from the working model took its heights, and its undo gave them back.
    EXPECT_EQ(ReadModelFile(taken)->GetHeight(3, 3), kUnsetHeight);
    // (through the component's scale factor, 0.9999904 for an unplaced node).
    EXPECT_NEAR(ReadModelFile(back)->GetHeight(3, 3), 2.0f, 1e-4f);

    // Ungrouping: the children get previews of their own; undo makes the group again with its UUID and preview.
    const QString g = QStringLiteral("00000000-0000-0000-0000-00000000000c");
    // The group gets a fixed id through %4 so that the ungroup step can name it. The three
    // `components` steps show the state after the ungrouping, after its undo and after its redo.
    const kfxToolRun ungroup = RunSteps(
        dir, QStringLiteral("ungroup"),
        QStringLiteral("component %1 id=%2\ncomponent %1 id=%3\ngroup-components %2 %3 id=%4\nungroup-components %4\n"
                       "components\nundo\ncomponents\nredo\ncomponents\n")
            .arg(modelPath, a, b, g));
    ASSERT_EQ(ungroup.status, 0) << ungroup.err.constData();
    std::vector<QJsonObject> states;
    QString groupId;
    for (const QString& t : EventTexts(ungroup)) {
        if (t.startsWith(QLatin1Char('{')))
            states.push_back(QJsonDocument::fromJson(t.toUtf8()).object());
        // The second word of the "group" event is the group's id. It is kept to prove below that
        // the undo restores this same group and not a new one with another id.
        if (t.startsWith(QLatin1String("group ")))
            groupId = t.section(QLatin1Char(' '), 1, 1);
    }
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0][QStringLiteral("groups")].toArray().size(), 0);
    ASSERT_EQ(states[1][QStringLiteral("groups")].toArray().size(), 1);
    // The children must point to the restored group again; a group that came back without its
    // links would pass the size check above.
    for (const QJsonValue& c : states[1][QStringLiteral("components")].toArray())
        EXPECT_EQ(c.toObject()[QStringLiteral("parent")].toString(), groupId);
    EXPECT_EQ(states[2][QStringLiteral("groups")].toArray().size(), 0);
    EXPECT_GT(states[2][QStringLiteral("panelRefreshes")].toInt(), 0);

    // A component's preview shows no group to dissolve.
    const kfxToolRun bad = RunSteps(dir, QStringLiteral("bad"),
                                    QStringLiteral("component %1 id=%2\nungroup-components %2\n").arg(modelPath, a));
    EXPECT_NE(bad.status, 0);
    EXPECT_TRUE(QString::fromUtf8(bad.err).contains(QStringLiteral("line 2: the preview shows no group")))
        << bad.err.constData();
}

} // namespace
