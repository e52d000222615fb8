// kfxtool calc profile with leads on a 50 x 30 rectangle: the inside profile keeps its straight and arc lead-ins
// without message 440, and LinuxCNC's interpreter reads the machine file (written by pp-run) entering at the lead's
// free end and never taking the tool's centre outside the inside path.

#include "tests/support/kfxRs274.h"
#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr const char* kRectangle = "contour closed\n p 20 20 0\n l 70 20 0\n l 70 50 0\n l 20 50 0\nend\n";

TEST(KfxCalcLeads, TheInsideProfileOfARectangleEntersAlongItsWholeLeadAndLinuxCncReadsIt)
{
    if (!kfxHasRs274())
        GTEST_SKIP() << "LinuxCNC's standalone interpreter /usr/bin/rs274 is not installed";
    struct Case
    {
        const char* name;
        QStringList params;
        double freeX, freeY; // the lead's free end, where the tool goes down
    };
    // The start leaves the corner for the middle of the bottom side (45, 23); the straight lead stands 5 above
    // it, the arc of radius 5 and length 5 (57.3 degrees) comes in from behind.
    const Case cases[] = {
        {"straight", {"LeadType=0", "LeadLength=5"}, 45.0, 28.0},
        {"arc", {"LeadType=1", "LeadLength=5", "CircularLeadRadius=5"}, 45.0 - 5.0 * std::sin(1.0),
         28.0 - 5.0 * std::cos(1.0)},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString fixture = dir.filePath(QStringLiteral("rectangle.txt"));
        QFile f(fixture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kRectangle);
        f.close();
        const QString archive = dir.filePath(QStringLiteral("leads.bin"));
        QStringList args = {QStringLiteral("calc"), QStringLiteral("profile"), fixture, QStringLiteral("--interactive"),
                            QStringLiteral("--tool"), QStringLiteral("endmill:diameter=6,stepdown=3,stepover=1"),
                            QStringLiteral("--out"), archive};
        for (const QString& p : QStringList{"ProfileType=1", "CutDepth=3", "DoLeadIn=1"} + c.params)
            args << QStringLiteral("--param") << p;
        const kfxToolRun calc = kfxRunTool(args);
        ASSERT_EQ(calc.status, 0) << c.name << calc.err.constData();
        const QJsonObject out = QJsonDocument::fromJson(calc.out).object();
        EXPECT_TRUE(out[QStringLiteral("messages")].toArray().isEmpty())
            << c.name << QJsonDocument(out[QStringLiteral("messages")].toArray()).toJson().constData();

        const kfxRs274Run run = kfxInterpretToolpath(dir, archive);
        ASSERT_EQ(run.ppStatus, 0) << c.name << run.ppError.toStdString();
        ASSERT_TRUE(run.finished) << c.name;
        EXPECT_FALSE(run.text.contains(QStringLiteral("error"), Qt::CaseInsensitive)) << c.name << run.text.toStdString();
        EXPECT_TRUE(run.text.contains(QStringLiteral("PROGRAM_END()"))) << c.name;
        ASSERT_GE(run.feeds.size(), 2u) << c.name;
        // Down at the free end, then along the lead to the bottom side's middle.
        EXPECT_NEAR(run.feeds[0][0], c.freeX, 2e-3) << c.name;
        EXPECT_NEAR(run.feeds[0][1], c.freeY, 2e-3) << c.name;
        EXPECT_NEAR(run.feeds[0][2], -3.0, 1e-3) << c.name;
        EXPECT_NEAR(run.feeds[1][0], 45.0, 2e-3) << c.name;
        EXPECT_NEAR(run.feeds[1][1], 23.0, 2e-3) << c.name;
        for (const auto& p : run.feeds)
            EXPECT_TRUE(p[0] > 23.0 - 2e-3 && p[0] < 67.0 + 2e-3 && p[1] > 23.0 - 2e-3 && p[1] < 47.0 + 2e-3)
                << c.name << " at " << p[0] << ", " << p[1];
        EXPECT_NEAR(run.feeds.back()[0], 45.0, 2e-3) << c.name;
        EXPECT_NEAR(run.feeds.back()[1], 23.0, 2e-3) << c.name;
    }
}

} // namespace
