// kfxtool sim-textures over a made-up installation folder, with the "Shading" settings of this test's own folder.

#include "tests/support/kfxToolRun.h"
#include "util/utProfile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Runs the sim-textures command on a small texture tree and checks the JSON it prints. The files
// are created empty, since the listing shows only their names and paths. The two settings written
// beforehand are both out of range, and the command has to bring them back to usable values. The
// last two runs cover bad arguments.
TEST(kfxSimTexturesCommand, EntriesIndexAndQuality)
{
    QTemporaryDir install;
    const QString t = install.filePath("Textures");
    for (const char* f : {"a.jpg", "02_Stone/b.bmp", "01_Wood/c.TIF", "01_Wood/d.txt"}) {
        const QString path = t + "/" + f;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    utWriteProfileInt("Shading", "DefaultMaterialIndex", 6); // = the count: 2, the heading Wood: entry 1
    utWriteProfileInt("Shading", "SimulationQuality", 9);
    const kfxToolRun r = kfxRunTool({"sim-textures", install.path()});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QJsonObject root = QJsonDocument::fromJson(r.out).object();
    const QJsonArray entries = root["entries"].toArray();
    // Folders come in the order of their numeric prefix, which is dropped from the heading. Files
    // below a heading are indented by three spaces, C.TIF passes despite its capitals, and d.txt
    // is left out.
    const QStringList names{"Usar Cor Sólida", "a", "Wood", "   c", "Stone", "   b"};
    const QStringList paths{"", t + "/a.jpg", "", t + "/01_Wood/c.TIF", "", t + "/02_Stone/b.bmp"};
    ASSERT_EQ(entries.size(), names.size()) << r.out.constData();
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(entries[i].toObject()["name"].toString(), names[i]) << i;
        EXPECT_EQ(entries[i].toObject()["path"].toString(), paths[i]) << i;
    }
    EXPECT_EQ(root["materialIndex"].toInt(), 1);
    EXPECT_EQ(root["quality"].toInt(), 2);

    // Status 2 covers both a missing folder argument and a folder that does not exist.
    EXPECT_EQ(kfxRunTool({"sim-textures"}).status, 2);
    EXPECT_EQ(kfxRunTool({"sim-textures", install.filePath("none")}).status, 2);
}
