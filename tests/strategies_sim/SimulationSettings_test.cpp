// The shading settings of the simulation: the texture list of a "Textures" folder, the material index rules with
// their fallback to an entry with a picture, the settings section and the job file's "Simulation" stream.

#include "strategies/SimulationSettings.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "resources/kfxStringTable.h"
#include "util/utInstallFolder.h"
#include "util/utProfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// An installation folder whose "Textures" folder holds `files` (relative paths).
struct Install
{
    explicit Install(const QStringList& files)
    {
        for (const QString& f : files)
            Touch(dir.filePath(QStringLiteral("Textures/") + f));
    }
    QString Textures() const { return dir.filePath(QStringLiteral("Textures")); }
    QTemporaryDir dir;
};

// Fresh settings with the list of that folder.
SimulationShadingSettings Listed(const Install& install)
{
    SimulationShadingSettings s;
    s.ListTextures(install.Textures());
    return s;
}

std::vector<uint8_t> Store(SimulationShadingSettings& s)
{
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        s.Serialize(ar);
    }
    return file.TakeData();
}

void Load(SimulationShadingSettings& s, std::vector<uint8_t> bytes)
{
    fwMemFile file(std::move(bytes));
    fwArchive ar(&file, fwArchive::load);
    s.Serialize(ar);
}

// A stream of the version with the material name; version 2 adds fill mode 2 and the two colours.
std::vector<uint8_t> Stream(int32_t version, int32_t inlayFlag, const QString& material)
{
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        ar << version << int32_t(0x112233) << int32_t(0) << int32_t(0) << int32_t(0) << int32_t(100) << inlayFlag
           << int32_t(1) << int32_t(0) << material;
        if (version >= 2)
            ar << int32_t(2) << int32_t(0x445566) << int32_t(0x778899);
    }
    return file.TakeData();
}

} // namespace

// The folder example: the root's picture without heading, then each sub-folder (digits and '_' stripped) as a
// heading over its pictures with three blanks; other files and extensions in any case.
TEST(SimulationTextures, ListFromFolderTree)
{
    Install install({"a.jpg", "02_Stone/b.BMP", "01_Wood/c.tif", "01_Wood/d.txt", "01_Wood/e.Jpg", "_9Empty/x.png"});
    const SimulationShadingSettings s = Listed(install);
    const QString t = install.Textures();
    const QStringList names{kfxLoadString(138), "a", "Wood", "   c", "   e", "Stone", "   b"};
    const QStringList paths{"", t + "/a.jpg", "", t + "/01_Wood/c.tif", t + "/01_Wood/e.Jpg", "", t + "/02_Stone/b.BMP"};
    EXPECT_EQ(s.textureNames, names);
    EXPECT_EQ(s.texturePaths, paths);
    EXPECT_EQ(s.FindMaterialTexture("  stone "), 5);
    EXPECT_EQ(s.FindMaterialTexture("c"), 3);
    EXPECT_EQ(s.FindMaterialTexture(""), -1);
    EXPECT_EQ(s.GetMaterialTextureName(2), QString()); // a heading
    EXPECT_EQ(s.GetMaterialTextureName(0), QString());
    EXPECT_EQ(s.GetMaterialTextureName(7), QString());
}

// A sub-folder named "Textures" in any case gets no heading; a missing folder lists entry 0 only.
TEST(SimulationTextures, TexturesNamedFolderAndMissingFolder)
{
    Install install({"1_TEXTURES/m.bmp"});
    EXPECT_EQ(Listed(install).textureNames, (QStringList{kfxLoadString(138), "m"}));
    SimulationShadingSettings none;
    none.ListTextures(install.dir.filePath("nowhere"));
    EXPECT_EQ(none.textureNames.size(), 1);
    EXPECT_EQ(none.texturePaths, QStringList{QString()});
}

// The index rules at start-up, each followed by the fallback to the first entry with a picture (or 0).
TEST(SimulationTextures, MaterialIndexAtStartUp)
{
    struct Case
    {
        QStringList files;
        int stored; // -100: nothing stored
        int expected;
    } cases[] = {
        {{"a.jpg", "01_Wood/c.tif", "02_Stone/b.bmp"}, 3, 3},   // a picture
        {{"a.jpg", "01_Wood/c.tif", "02_Stone/b.bmp"}, 0, 0},   // the solid colour
        {{"a.jpg", "01_Wood/c.tif", "02_Stone/b.bmp"}, 5, 5},   // the last entry, b
        {{"a.jpg", "01_Wood/c.tif", "02_Stone/b.bmp"}, 6, 1},   // = count: 2, the heading Wood: the first picture
        {{"a.jpg", "01_Wood/c.tif", "02_Stone/b.bmp"}, 4, 1},   // the heading "Stone"
        {{"a.jpg", "01_Wood/c.tif", "02_Stone/b.bmp"}, -3, 1},  // negative
        {{"01_Wood/c.tif"}, -100, 2},                           // default 2 is the picture c
        {{}, -100, 0},                                          // no pictures at all
        {{"a.jpg"}, 9, 1},                                      // 2 is no entry
    };
    for (const Case& c : cases) {
        Install install(c.files);
        utWriteProfileInt("Shading", "DefaultMaterialIndex", c.stored == -100 ? 2 : c.stored);
        SimulationShadingSettings& s = GetShadingSettings();
        s.texturesListed = false;
        s.materialIndex = 2;
        utSetInstallFolder(install.dir.path());
        LoadSimulationTextures();
        EXPECT_EQ(s.materialIndex, c.expected) << c.files.join(",").toStdString() << " stored " << c.stored;
        if (s.materialIndex != 0)
            EXPECT_FALSE(GetCurrentMaterialTextureName().isEmpty());
    }
    utSetInstallFolder(QString());
}

TEST(SimulationTextures, QualityClampedAndWritten)
{
    SimulationShadingSettings& s = GetShadingSettings();
    for (auto [stored, expected] : {std::pair{1, 1}, {5, 2}, {-1, 0}}) {
        utWriteProfileInt("Shading", "SimulationQuality", stored);
        LoadSimulationTextures();
        EXPECT_EQ(s.quality, expected);
    }
    SetSimulationQuality(7);
    EXPECT_EQ(s.quality, 2);
    EXPECT_EQ(utGetProfileInt("Shading", "SimulationQuality", -1), 2);
}

// The section round trip, and the older "UseInlayColour" deciding the fill mode when "SimulationFillMode" is absent.
TEST(ShadingSettings, SectionRoundTripAndOlderInlayKey)
{
    // No "SimulationFillMode" stored yet (each test program has its own settings).
    ASSERT_FALSE(utProfileIntExists("Shading", "SimulationFillMode"));
    utWriteProfileBool("Shading", "UseInlayColour", true);
    SimulationShadingSettings c;
    c.Load();
    EXPECT_EQ(c.fillMode, 1);
    utWriteProfileBool("Shading", "UseInlayColour", false);
    c.Load();
    EXPECT_EQ(c.fillMode, 0);

    SimulationShadingSettings a;
    a.materialIndex = 0;
    a.inlayColour = 0x010203;
    a.materialColour = 0x040506;
    a.toolpathColour = kNoToolpathColour;
    a.fillMode = 2;
    a.animate = false;
    a.drawTool = false;
    a.Save();
    SimulationShadingSettings b;
    b.Load();
    EXPECT_EQ(b.materialIndex, 0);
    EXPECT_EQ(b.inlayColour, 0x010203u);
    EXPECT_EQ(b.materialColour, 0x040506u);
    EXPECT_EQ(b.toolpathColour, kNoToolpathColour);
    EXPECT_EQ(b.fillMode, 2);
    EXPECT_FALSE(b.animate);
    EXPECT_FALSE(b.drawTool);
}

// Written and read back: every kept field; the user's animate and draw-tool choices and the update flag are not
// taken from the stream, the light flag is cleared.
TEST(ShadingSettings, StreamRoundTrip)
{
    Install install({"a.jpg", "01_Wood/c.tif"});
    SimulationShadingSettings a = Listed(install);
    a.materialIndex = 3;
    a.inlayColour = 0x0A0B0C;
    a.materialColour = 0x0D0E0F;
    a.toolpathColour = 0x102030;
    a.fillMode = 2;
    a.animate = false;
    a.drawTool = false;
    a.lightFollowsView = true;
    const std::vector<uint8_t> bytes = Store(a);

    SimulationShadingSettings b = Listed(install);
    b.lightFollowsView = true;
    Load(b, bytes);
    EXPECT_EQ(b.materialIndex, 3);
    EXPECT_EQ(b.inlayColour, 0x0A0B0Cu);
    EXPECT_EQ(b.materialColour, 0x0D0E0Fu);
    EXPECT_EQ(b.toolpathColour, 0x102030u);
    EXPECT_EQ(b.fillMode, 2);
    EXPECT_TRUE(b.animate);
    EXPECT_TRUE(b.drawTool);
    EXPECT_FALSE(b.lightFollowsView);
    // The material goes by its display name with its blanks.
    fwMemFile file(bytes);
    fwArchive ar(&file, fwArchive::load);
    for (int i = 0; i < 9; ++i)
        ar.ReadInt32();
    EXPECT_EQ(ar.ReadString(), QStringLiteral("   c"));
}

TEST(ShadingSettings, StreamVersionsAndMaterialNames)
{
    Install install({"a.jpg", "01_Wood/c.tif"});
    struct Case
    {
        int32_t version;
        int32_t inlayFlag;
        QString material;
        int fillMode;
        int materialIndex;
        uint32_t materialColour;
    } cases[] = {
        {1, 1, "c", 1, 3, 0x999999},     // version 1: fill mode from item 7, colours kept
        {1, 0, "", 0, 0, 0x999999},      // empty name: the solid colour
        {2, 1, " A ", 2, 1, 0x445566},   // version 2 overrides item 7; names trimmed, any case
        {2, 0, "Marble", 2, 1, 0x445566}, // not in the list: 2, a heading: the first picture
    };
    for (const Case& c : cases) {
        SimulationShadingSettings s = Listed(install);
        s.fillMode = 0;
        s.materialColour = 0x999999;
        s.toolpathColour = 0x888888;
        Load(s, Stream(c.version, c.inlayFlag, c.material));
        EXPECT_EQ(s.fillMode, c.fillMode) << c.version << c.material.toStdString();
        EXPECT_EQ(s.materialIndex, c.materialIndex) << c.version << c.material.toStdString();
        EXPECT_EQ(s.materialColour, c.materialColour);
        EXPECT_EQ(s.toolpathColour, c.version >= 2 ? 0x778899u : 0x888888u);
        EXPECT_EQ(s.inlayColour, 0x112233u);
    }
    SimulationShadingSettings s;
    try {
        Load(s, Stream(3, 0, ""));
        FAIL() << "a later version was read";
    } catch (const fwTextException& e) {
        EXPECT_STREQ(e.what(), "CSimulationForm::Serialize - wrong version");
    }
    // A truncated stream fails through the archive.
    std::vector<uint8_t> cut = Stream(2, 0, "a");
    cut.resize(cut.size() - 3);
    EXPECT_ANY_THROW(Load(s, cut));
}
