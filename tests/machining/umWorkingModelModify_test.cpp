// The undo state of working-model edits: the exact exchange (unset cells included), the refused block outside the
// grid, and the drawing-build steps that record it.

#include "../support/kfxToolRun.h"
#include "drawing/umComponentModelManager.h"
#include "drawing/umWorkingModelModify.h"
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

class FakeManager : public umComponentModelManager
{
public:
    cmMeshModel* GetWorkingModel() override { return model; }
    void UpdateCompositeModel(bool, bool) override { ++rebuilds; }
    cmMeshModel* model = nullptr;
    int rebuilds = 0;
};

TEST(WorkingModelModify, UndoAndRedoExchangeTheBlockExactly)
{
    cmMeshModel working(20, 10, 20, 10);
    working.Fill(1.0f, false);
    working.SetHeight(3, 3, kUnsetHeight); // a cell without height inside the block
    FakeManager manager;
    manager.model = &working;
    umSetComponentModelManager(&manager);
    umWorkingModelModify state(628, &working, 2, 4, 5, 2);
    ASSERT_TRUE(state.GetCopy());
    EXPECT_EQ(state.GetCopy()->GetCellsX(), 4);
    EXPECT_EQ(state.GetCopy()->GetCellsY(), 3);
    EXPECT_EQ(state.GetMemorySize(), 48 + state.GetCopy()->GetMemorySize(nullptr));
    for (int j = 2; j <= 4; ++j)
        for (int i = 2; i <= 5; ++i)
            working.SetHeight(i, j, -2.0f);
    ASSERT_TRUE(state.Undo(nullptr));
    EXPECT_EQ(working.GetHeight(3, 3), kUnsetHeight);
    EXPECT_EQ(working.GetHeight(2, 2), 1.0f);
    EXPECT_EQ(working.GetHeight(5, 4), 1.0f);
    ASSERT_TRUE(state.Redo(nullptr));
    EXPECT_EQ(working.GetHeight(3, 3), -2.0f);
    EXPECT_EQ(working.GetHeight(2, 2), -2.0f);
    EXPECT_EQ(manager.rebuilds, 2);
    // Another grid: refused.
    cmMeshModel other(5, 5, 5, 5);
    other.Fill(0.0f, false);
    manager.model = &other;
    EXPECT_FALSE(state.Undo(nullptr));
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
    for (const auto& b : {std::array<int, 4>{-1, 3, 3, 0}, std::array<int, 4>{0, 3, 10, 0},
                          std::array<int, 4>{4, 3, 3, 0}, std::array<int, 4>{0, 10, 3, 2}}) {
        umWorkingModelModify state(628, &working, b[0], b[1], b[2], b[3]);
        EXPECT_FALSE(state.GetCopy());
        EXPECT_FALSE(state.Undo(nullptr));
    }
    umSetComponentModelManager(nullptr);
}

TEST(WorkingModelModify, DrawingBuildStepsRecordTheEdit)
{
    QTemporaryDir dir;
    cmMeshModel model(30, 30, 30, 30);
    model.Fill(1.0f, false);
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        model.WriteToArchive(ar);
        ar.Close();
    }
    QFile m(dir.filePath(QStringLiteral("w.model")));
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.write(reinterpret_cast<const char*>(file.Data().data()), qint64(file.Data().size()));
    m.close();
    const QString edited = dir.filePath(QStringLiteral("edited.model"));
    const QString undone = dir.filePath(QStringLiteral("undone.model"));
    QFile d(dir.filePath(QStringLiteral("steps.txt")));
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    d.write(QStringLiteral("working-model %1\nedit-working 5 5 9 7 -3\nsave-working %2\nundo\nsave-working %3\n"
                           "edit-working 25 25 40 40 0\n")
                .arg(m.fileName(), edited, undone)
                .toUtf8());
    d.close();
    const kfxToolRun r =
        kfxRunTool({QStringLiteral("drawing-build"), d.fileName(), dir.filePath(QStringLiteral("out.drawing"))});
    ASSERT_EQ(r.status, 0) << r.err.constData() << r.out.constData();
    const QJsonArray events = QJsonDocument::fromJson(r.out).object().value(QStringLiteral("events")).toArray();
    QStringList texts;
    for (const QJsonValue& e : events)
        texts.append(e.toString());
    EXPECT_TRUE(texts.contains(QStringLiteral("edit-working 15 cells, copy yes, recorded yes")))
        << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("undo true")));
    // Partly outside the grid: the cells inside are set, but no copy is kept.
    EXPECT_TRUE(texts.contains(QStringLiteral("edit-working 25 cells, copy no, recorded yes")));
    auto read = [](const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray b = f.readAll();
        fwMemFile mem(std::vector<uint8_t>(b.begin(), b.end()));
        fwArchive ar(&mem, fwArchive::load);
        auto out = std::make_unique<cmMeshModel>();
        out->ReadFromArchive(ar);
        return out;
    };
    EXPECT_EQ(read(edited)->GetHeight(7, 6), -3.0f);
    EXPECT_EQ(read(undone)->GetHeight(7, 6), 1.0f);
}

} // namespace
