// Vector texture definitions: written and read back with another cutter (rescaled by the two radii), the shipped
// definitions, a table of damaged files (each with its message, the file left on disk and the settings as they
// were), CRLF line ends, a write that cannot replace the old file, and numbers in the C locale whatever the
// desktop's locale.

#include "strategies/TextureFile.h"

#include "resources/kfxStringTable.h"
#include "strategies/TextureToolpath.h"
#include "tests/strategies_pocket/PocketTestJob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// Checks that texture settings survive a save and a load, and that a refused save or load leaves
// everything as it was. Each test puts a file into the temporary folder, either as raw bytes
// through Write or through SaveTextureFile, then compares the loaded settings, the bytes on disk
// and the messages collected by the job. Those messages pile up in one sink, so the tables clear
// it before each case. The two cutters have radii 3 and 1.5, which makes the rescaling factor
// between them a plain half.
class TextureFiles : public ::testing::Test
{
protected:
    // EXPECT is used because an ASSERT cannot stand in a function that returns a value. The file
    // is closed when f goes out of scope, so the bytes are on disk before the caller uses the
    // returned path.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // A file that cannot be opened gives the same empty array as an empty one, so comparing with
    // non-empty bytes also proves that the file is still there.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Compares exactly, without a tolerance: values that a failed load has not touched must be
    // identical. The text names the table case in the failure output.
    static void ExpectSame(const TextureToolpathData& a, const TextureToolpathData& b, const char* text)
    {
        EXPECT_EQ(a.Length.GetValue(), b.Length.GetValue()) << text;
        EXPECT_EQ(a.Depth.GetValue(), b.Depth.GetValue()) << text;
        EXPECT_EQ(a.Stepover.GetValue(), b.Stepover.GetValue()) << text;
        EXPECT_EQ(a.Overlap.GetValue(), b.Overlap.GetValue()) << text;
        EXPECT_EQ(a.Angle.GetValue(), b.Angle.GetValue()) << text;
        EXPECT_EQ(a.LengthSlider, b.LengthSlider) << text;
        EXPECT_EQ(a.OverlapSlider, b.OverlapSlider) << text;
    }

    PocketTestJob job;
    QTemporaryDir dir;
    std::unique_ptr<mcTool> tool6 = PocketTestEndMill(6.0);
    std::unique_ptr<mcTool> tool3 = PocketTestEndMill(3.0);
};

} // namespace

TEST_F(TextureFiles, WrittenWithOneCutterReadWithAnother)
{
    TextureToolpathData data;
    data.Length.Set(10.0, 0.3, 1.0);
    data.Depth.SetValue(4.0);
    data.Stepover.SetValue(3.0);
    data.Overlap.SetValue(0.45);
    data.Angle.SetValue(30.0);
    data.LengthSlider = 10;
    data.DepthSlider = 20;
    data.StepoverSlider = 30;
    data.OverlapSlider = 40;
    const QString path = dir.filePath(QStringLiteral("a.ytexture"));
    ASSERT_TRUE(SaveTextureFile(path, data, tool6.get()));
    // Values have five decimals and are followed by their slider position. The 6 mm cutter is
    // stored as radius 3, and the ratios given to Length.Set do not appear in the file. The
    // angle's second number is 0 although no slider was set for it.
    EXPECT_EQ(Read(path), QByteArray("Korvane Vector Texture Definition\nVersion: 1\nType: 1\nUnits: 1\n"
                                     "ToolRadius: 3.00000\nLength: 10.00000 10\nDepth: 4.00000 20\n"
                                     "Stepover: 3.00000 30\nOverlap: 0.45000 40\nAngle: 30.00000 0\n"));
    EXPECT_TRUE(job.Texts().empty());

    TextureToolpathData loaded;
    // Ratios unlike those of the saved settings, so that a load which overwrote them would show.
    loaded.Length.SetRatios(0.7, 0.9);
    ASSERT_TRUE(LoadTextureFile(path, loaded, tool3.get()));
    // Lengths scale by new radius over stored radius: 1.5 / 3 = 0.5, so 10 becomes 5, 4 becomes 2
    // and 3 becomes 1.5. Overlap and angle are not lengths and come back unchanged.
    EXPECT_DOUBLE_EQ(loaded.Length.GetValue(), 5.0);
    EXPECT_DOUBLE_EQ(loaded.Depth.GetValue(), 2.0);
    EXPECT_DOUBLE_EQ(loaded.Stepover.GetValue(), 1.5);
    EXPECT_EQ(loaded.Overlap.GetValue(), 0.45);
    EXPECT_EQ(loaded.Angle.GetValue(), 30.0);
    EXPECT_EQ(loaded.Length.GetMinRatio(), 0.7); // the ratios stay
    EXPECT_EQ(loaded.Length.GetMaxRatio(), 0.9);
    EXPECT_EQ(loaded.StepoverSlider, 30);
    EXPECT_EQ(loaded.OverlapSlider, 40);

    // A millimetre file read in an inch job scales only through the radii: a 0.25 inch cutter has radius 0.125.
    utSetInMM(false);
    auto inchTool = std::make_unique<mcEndMillTool>(PocketTestToolData(6.35, 3.0, 2.0), 0.0, false);
    TextureToolpathData inch;
    ASSERT_TRUE(LoadTextureFile(path, inch, inchTool.get()));
    // 10 x 0.125 / 3 is about 0.4167. A further division by 25.4 would be wrong, because the
    // radius ratio already carries the change of unit.
    EXPECT_NEAR(inch.Length.GetValue(), 10.0 * 0.125 / 3.0, 1e-6);
    EXPECT_EQ(inch.Overlap.GetValue(), 0.45);
    utSetInMM(true);
}

TEST_F(TextureFiles, ShippedDefinitionsLoad)
{
    // The source folder is a string literal joined in at compile time, so the definitions are read
    // from the source tree.
    const QDir shipped(QStringLiteral(KFX_SOURCE_DIR "/data/VectorTextures"));
    const QStringList files = shipped.entryList({QStringLiteral("*.ytexture")}, QDir::Files);
    EXPECT_TRUE(files.contains(QStringLiteral("Por Defeito.ytexture")));
    // Without a minimum count, an empty or misplaced folder would let the loop below pass without
    // checking a single file.
    EXPECT_GE(files.size(), 3);
    for (const QString& name : files) {
        TextureToolpathData data;
        EXPECT_TRUE(LoadTextureFile(shipped.filePath(name), data, tool6.get())) << name.toStdString();
        EXPECT_GT(data.Length.GetValue(), 0.0) << name.toStdString();
        EXPECT_GT(data.Stepover.GetValue(), 0.0) << name.toStdString();
    }
    EXPECT_TRUE(job.Texts().empty());
}

TEST_F(TextureFiles, DamagedFilesChangeNothing)
{
    const QString read = kfxLoadString(kTextureReadError);
    const QByteArray good = "Korvane Vector Texture Definition\nVersion: 1\nType: 1\nUnits: 1\nToolRadius: 3\n"
                            "Length: 10 50\nDepth: 4 50\nStepover: 3 50\nOverlap: 0.3 50\nAngle: 0 0\n";
    // Returns a changed copy and leaves good intact for the next case. If the text to replace were
    // not found, the copy would still be a valid file, and the case would fail because the load
    // succeeds.
    auto with = [&good](const char* from, const char* to) {
        QByteArray bytes = good;
        return bytes.replace(from, to);
    };
    // Text that cannot be parsed gives the general read error, while a number that parses but is
    // not accepted has its own message for version, units and radius: "Units: mm" gives the
    // general one, "Units: 3" the specific one. Sliders, overlap and length out of range also give
    // the general one.
    struct Case
    {
        const char* text;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"an empty file", QByteArray(), read},
        {"another header", with("Korvane Vector", "Korvane Raster"), QStringLiteral("Not a Korvane texture file!")},
        {"a header cut short", QByteArray("Korvane Vector Texture Def\n"), QStringLiteral("Not a Korvane texture file!")},
        {"the file ends after the header", QByteArray("Korvane Vector Texture Definition\n"), read},
        {"version 2", with("Version: 1", "Version: 2"), QStringLiteral("unsupported Korvane texture file version!")},
        {"no type line", with("Type: 1\n", ""), read},
        {"units 3", with("Units: 1", "Units: 3"), QStringLiteral("Invalid units specified in file")},
        {"units not a number", with("Units: 1", "Units: mm"), read},
        {"radius 0", with("ToolRadius: 3", "ToolRadius: 0"), QStringLiteral("Invalid radius in file")},
        {"radius below 0", with("ToolRadius: 3", "ToolRadius: -1.5"), QStringLiteral("Invalid radius in file")},
        {"radius nan", with("ToolRadius: 3", "ToolRadius: nan"), read},
        {"radius beyond a double", with("ToolRadius: 3", "ToolRadius: 1e999"), read},
        {"a length without its slider", with("Length: 10 50", "Length: 10"), read},
        {"a slider beyond an int", with("Depth: 4 50", "Depth: 4 99999999999"), read},
        {"a slider beyond 100", with("Stepover: 3 50", "Stepover: 3 500"), read},
        {"an overlap above 0.99", with("Overlap: 0.3", "Overlap: 1.5"), read},
        {"a length of 1e308", with("Length: 10", "Length: 1e308"), read},
        {"the file ends before the angle", with("Angle: 0 0\n", ""), read},
        {"a label in another case", with("Depth:", "depth:"), read},
    };
    const QString path = dir.filePath(QStringLiteral("bad.ytexture"));
    for (const Case& c : cases) {
        job.sink.messages.clear();
        Write(QStringLiteral("bad.ytexture"), c.bytes);
        TextureToolpathData before;
        // 7 differs from the 10 in the table's files, so a load that stored the length before
        // finding a later fault, such as the missing angle, would be caught.
        before.Length.SetValue(7.0);
        TextureToolpathData data;
        data.Length.SetValue(7.0);
        EXPECT_FALSE(LoadTextureFile(path, data, tool6.get())) << c.text;
        // Comparing the whole list also proves that a damaged file is reported once, not once per
        // bad line.
        EXPECT_EQ(job.Texts(), std::vector<QString>{c.message}) << c.text;
        ExpectSame(data, before, c.text);
        EXPECT_EQ(Read(path), c.bytes) << c.text;
    }
    // No file: string 151; no tool or no path: nothing at all.
    job.sink.messages.clear();
    TextureToolpathData data;
    EXPECT_FALSE(LoadTextureFile(dir.filePath(QStringLiteral("none.ytexture")), data, tool6.get()));
    // The file is valid here, so the missing tool is the only reason for the refusal.
    EXPECT_FALSE(LoadTextureFile(Write(QStringLiteral("ok.ytexture"), good), data, nullptr));
    EXPECT_FALSE(LoadTextureFile(QString(), data, tool6.get()));
    // One message for three failed calls: it belongs to the missing file, and the other two add
    // nothing.
    EXPECT_EQ(job.Texts(), std::vector<QString>{kfxLoadString(kTextureOpenError)});
}

TEST_F(TextureFiles, LooseSpacingCrlfAndALongHeaderAreRead)
{
    // The header needs only to begin with the expected text. Blank lines, a missing space or a tab
    // after the colon, a slider on the following line and a last line without an end are all
    // accepted.
    const QByteArray bytes = "Korvane Vector Texture Definition, written elsewhere\r\n\r\nVersion:1\r\nType:  1\r\n"
                             "Units: 2\r\nToolRadius:\t1.5\r\nLength: 20.0\r\n 60\r\nDepth: 2 10\r\nStepover: 4 20\r\n"
                             "Overlap: 0.5 30\r\nAngle: -45 7";
    TextureToolpathData data;
    ASSERT_TRUE(LoadTextureFile(Write(QStringLiteral("crlf.ytexture"), bytes), data, tool6.get()));
    // The factor is 3 / 1.5 = 2, so 20 becomes 40 and the stepover of 4 becomes 8. "Units: 2"
    // brings no conversion of its own.
    EXPECT_DOUBLE_EQ(data.Length.GetValue(), 40.0);
    EXPECT_EQ(data.LengthSlider, 60);
    EXPECT_DOUBLE_EQ(data.Stepover.GetValue(), 8.0);
    EXPECT_EQ(data.Angle.GetValue(), -45.0);
    EXPECT_EQ(data.OverlapSlider, 30);
    EXPECT_TRUE(job.Texts().empty());
}

TEST_F(TextureFiles, SavingChecksTheSettingsAndKeepsTheOldFileOnFailure)
{
    const QString path = Write(QStringLiteral("old.ytexture"), "old contents\n");
    // Each row spoils one thing and keeps the rest valid. A missing tool counts as invalid
    // settings here, whereas loading without a tool is silent.
    struct Case
    {
        const char* text;
        double length, stepover, overlap;
        bool withTool;
    } cases[] = {
        {"length 0", 0.0, 3.0, 0.3, true},
        {"stepover below 0", 10.0, -1.0, 0.3, true},
        {"length 1e308", 1e308, 3.0, 0.3, true},
        {"overlap above 0.99", 10.0, 3.0, 1.2, true},
        {"no tool", 10.0, 3.0, 0.3, false},
    };
    for (const Case& c : cases) {
        job.sink.messages.clear();
        TextureToolpathData data;
        data.Length.SetValue(c.length);
        data.Stepover.SetValue(c.stepover);
        data.Overlap.SetValue(c.overlap);
        EXPECT_FALSE(SaveTextureFile(path, data, c.withTool ? tool6.get() : nullptr)) << c.text;
        EXPECT_EQ(job.Texts(), std::vector<QString>{kfxLoadString(kTextureInvalidSettings)}) << c.text;
        // The settings have to be checked before the file is touched, or the old contents would
        // already be gone.
        EXPECT_EQ(Read(path), QByteArray("old contents\n")) << c.text;
    }
    // A folder that does not exist: string 151 and no file.
    job.sink.messages.clear();
    // Default settings are valid, so only the missing folder can make this save fail.
    TextureToolpathData fine;
    const QString missing = dir.filePath(QStringLiteral("missing/t.ytexture"));
    EXPECT_FALSE(SaveTextureFile(missing, fine, tool6.get()));
    EXPECT_EQ(job.Texts(), std::vector<QString>{kfxLoadString(kTextureOpenError)});
    EXPECT_FALSE(QFile::exists(missing));
    // A folder that cannot be written: string 151 and the old file as it was, with nothing left beside it.
    QDir(dir.path()).mkdir(QStringLiteral("locked"));
    const QString locked = dir.filePath(QStringLiteral("locked/t.ytexture"));
    {
        QFile f(locked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept\n");
    }
    // Only the folder loses its write permission; the file keeps its own. A save that overwrote
    // the file in place would therefore succeed, and the failure expected below depends on the new
    // contents first going into another file in that folder.
    QFile::setPermissions(dir.filePath(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (QFileInfo(dir.filePath(QStringLiteral("locked"))).isWritable())
        GTEST_SKIP() << "running with rights that write into a read-only folder";
    job.sink.messages.clear();
    TextureToolpathData data;
    EXPECT_FALSE(SaveTextureFile(locked, data, tool6.get()));
    EXPECT_EQ(job.Texts(), std::vector<QString>{kfxLoadString(kTextureOpenError)});
    EXPECT_EQ(Read(locked), QByteArray("kept\n"));
    // Counts the files to show that no partly written temporary remains next to the old one.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("locked"))).entryList(QDir::Files).size(), 1);
    // Write permission is given back so that QTemporaryDir can delete the folder's contents when
    // the fixture is destroyed.
    QFile::setPermissions(dir.filePath(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                      QFileDevice::ExeOwner);
}

TEST_F(TextureFiles, NumbersInTheCLocaleUnderACommaLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied into a string because a later setlocale call may overwrite the text that the returned
    // pointer refers to.
    const std::string saved = previous ? previous : "C";
    // The locale's name is spelled differently between systems. A failed setlocale changes
    // nothing, so skipping here needs no restore.
    if (!std::setlocale(LC_NUMERIC, "pt_PT.UTF-8") && !std::setlocale(LC_NUMERIC, "pt_PT.utf8"))
        GTEST_SKIP() << "no locale with a decimal comma";
    TextureToolpathData data;
    data.Length.SetValue(12.5);
    data.Overlap.SetValue(0.25);
    const QString path = dir.filePath(QStringLiteral("locale.ytexture"));
    const bool saved_ok = SaveTextureFile(path, data, tool6.get());
    TextureToolpathData loaded;
    const bool loaded_ok = LoadTextureFile(path, loaded, tool6.get());
    // Restored before the assertions, since a failed ASSERT leaves the test at once and would keep
    // the comma locale for the tests that follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_TRUE(saved_ok);
    ASSERT_TRUE(loaded_ok);
    // The bytes are checked as well as the values, because a writer and a reader that both used a
    // comma would still agree with each other. The 50 is the default slider position.
    EXPECT_TRUE(Read(path).contains("Length: 12.50000 50\n"));
    EXPECT_TRUE(Read(path).contains("Overlap: 0.25000 50\n"));
    // Exact comparison works: 12.5 and 0.25 have exact binary forms, and the same cutter gives a
    // factor of 1.
    EXPECT_EQ(loaded.Length.GetValue(), 12.5);
    EXPECT_EQ(loaded.Overlap.GetValue(), 0.25);
}
