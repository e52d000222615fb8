// kfxtool nodes: the node-editing tool's core driven step by step from the command line.

#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Holds a contour fixture in a temporary directory that is deleted with the object, so the object
// must outlive its runs. The directory is declared first because the fixture's path is built from
// it.
struct Nodes
{
    QTemporaryDir dir;
    QString fixture;
    explicit Nodes(const QByteArray& text) : fixture(dir.filePath(QStringLiteral("f.txt")))
    {
        // The file closes when the constructor ends, so its whole text is on disk before the first
        // run.
        QFile f(fixture);
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
    }
    // Takes the list by value because it prepends to it. The arguments end up as the command, the
    // fixture path, then the steps.
    kfxToolRun Run(QStringList steps) const
    {
        steps.prepend(fixture);
        steps.prepend(QStringLiteral("nodes"));
        return kfxRunTool(steps);
    }
    QJsonObject Json(const QStringList& steps) const
    {
        const kfxToolRun r = Run(steps);
        // EXPECT is used because ASSERT cannot appear in a function that returns a value. Output
        // that cannot be parsed gives an empty object, which the caller's own checks then catch.
        EXPECT_EQ(r.status, 0) << r.err.constData();
        return QJsonDocument::fromJson(r.out).object();
    }
};

const QByteArray kOpenLines = "contour open\n p 0 0 0\n l 10 0 0\n l 10 10 0\n l 0 10 0\nend\n"
                              "contour closed\n p 20 0 0\n l 30 0 0\n l 30 10 0\nend\n";

TEST(KfxNodes, StepsReportTheirChangesAndUndoStates)
{
    const Nodes n("contour open\n p 0 0 0\n l 10 0 0\n l 10 10 0\n l 0 10 0\nend\n");
    // The drag moves node 1 by (2, 1), from (10, 0) to (12, 1). Selecting changes nothing. The key
    // step modifies one object and creates another inside a batch, which the single undo takes
    // back as a whole while the drag stays.
    const QJsonObject out = n.Json({QStringLiteral("drag 1 2 1"), QStringLiteral("select 2"),
                                    QStringLiteral("key C 2"), QStringLiteral("undo")});
    const QJsonArray steps = out[QStringLiteral("steps")].toArray();
    ASSERT_EQ(steps.size(), 4);
    EXPECT_TRUE(steps[0].toObject()[QStringLiteral("changed")].toBool());
    EXPECT_EQ(steps[0].toObject()[QStringLiteral("undo")].toArray(), (QJsonArray{QJsonArray{"modify", 299}}));
    EXPECT_FALSE(steps[1].toObject()[QStringLiteral("changed")].toBool());
    EXPECT_EQ(steps[2].toObject()[QStringLiteral("undo")].toArray(),
              (QJsonArray{QJsonArray{"batch-start", 292}, QJsonArray{"modify", 292}, QJsonArray{"create", 293},
                          QJsonArray{"batch-end", 292}}));
    EXPECT_TRUE(steps[3].toObject()[QStringLiteral("changed")].toBool());
    // The undo step reports a change but records no undo state of its own.
    EXPECT_TRUE(steps[3].toObject()[QStringLiteral("undo")].toArray().isEmpty());
    // After the undo: one object again with the moved node, selected, its handles rebuilt.
    EXPECT_EQ(out[QStringLiteral("objects")].toString(),
              "contour open tol=0.001 tag=-1\n  p 0 0 0\n  l 12 1 0\n  l 10 10 0\n  l 0 10 0\nend\n");
    EXPECT_EQ(out[QStringLiteral("selected")].toArray(), QJsonArray{0});
    const QJsonArray handles = out[QStringLiteral("handles")].toArray();
    ASSERT_EQ(handles.size(), 4);
    const QJsonObject second = handles[1].toObject();
    EXPECT_EQ(second[QStringLiteral("type")].toInt(), 1);
    EXPECT_EQ(second[QStringLiteral("pos")].toArray(), (QJsonArray{12, 1}));
    EXPECT_EQ(second[QStringLiteral("span")].toInt(), 1);
    EXPECT_FALSE(second[QStringLiteral("selected")].toBool());
    EXPECT_FALSE(second[QStringLiteral("smooth")].toBool());
    EXPECT_TRUE(out[QStringLiteral("current")].isNull());
}

TEST(KfxNodes, MarqueePropsAndThePickDistance)
{
    // At pick 1 a drag of 0.5 is a click; the marquee takes (10,0) and (10,10); the dialog moves (0,10).
    const Nodes n(kOpenLines);
    const QJsonObject out = n.Json({QStringLiteral("--pick"), QStringLiteral("1"), QStringLiteral("drag 1 0.5 0"),
                                    QStringLiteral("box 8 -2 12 12"), QStringLiteral("props 3 -1 11")});
    const QJsonArray steps = out[QStringLiteral("steps")].toArray();
    ASSERT_EQ(steps.size(), 3);
    EXPECT_FALSE(steps[0].toObject()[QStringLiteral("changed")].toBool());
    EXPECT_TRUE(steps[0].toObject()[QStringLiteral("undo")].toArray().isEmpty());
    // The two values after the node number are a position, not an offset: node 3 goes from (0, 10)
    // to (-1, 11), where an offset would give (-1, 21).
    EXPECT_EQ(steps[2].toObject()[QStringLiteral("undo")].toArray(), (QJsonArray{QJsonArray{"modify", 499}}));
    // Only the start is compared because the closed contour follows in the same text. The 10 0
    // line also shows that the short drag moved nothing.
    EXPECT_TRUE(out[QStringLiteral("objects")].toString().startsWith(
        "contour open tol=0.001 tag=-1\n  p 0 0 0\n  l 10 0 0\n  l 10 10 0\n  l -1 11 0\nend\n"));
}

TEST(KfxNodes, BadInputExitsWithOneLine)
{
    const Nodes n(kOpenLines);
    // Both steps are well formed but unusable: "nan" is not a finite distance, and the two
    // contours have only seven nodes between them. Either way standard output stays empty, so a
    // caller never reads half a result.
    for (const QStringList& steps : {QStringList{QStringLiteral("drag 1 nan 0")}, QStringList{QStringLiteral("select 99")}}) {
        const kfxToolRun r = n.Run(steps);
        EXPECT_EQ(r.status, 2) << steps.join(' ').toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.constData();
        EXPECT_TRUE(r.out.isEmpty());
    }
    const Nodes bad("contour open\n p 0 zero 0\nend\n");
    // Undo is a valid step, so the failure here comes from the fixture's "zero" coordinate.
    const kfxToolRun r = bad.Run({QStringLiteral("undo")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.count('\n'), 1);
}

} // namespace
