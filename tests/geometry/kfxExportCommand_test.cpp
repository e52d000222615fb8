// kfxtool export-eps and export-ai: the built tool run on fixture files.
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourGroupExport.h"
#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

using ToolRun = kfxToolRun;

// Forwards to kfxRunTool. PortugueseDesktop is the one test here that names a locale; the others
// leave it null.
ToolRun Tool(const QStringList& args, const char* locale = nullptr)
{
    return kfxRunTool(args, locale);
}

// The arc from (4, 0) to (4, 2) has bulge 1, a half circle of radius 1 about (4, 1), so the closed
// outline covers x 0 to 5 and y 0 to 2. The Bezier has control points at y = 3 and y = -1, but the
// curve stays between about 0.42 and 1.58, so a box taken from the control points would give a
// wrong height.
const char* const kShapes = R"(contour closed
  p 0 0 0
  l 4 0 0
  a 4 2 0 1
  l 0 2 0
end
contour open
  p 1 1 0
  b 2 3 3 -1 3.5 1 0
end
)";

class ExportTool : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // The QFile closes when it goes out of scope, so the text is on disk before the caller hands
    // the path to the tool.
    QString Write(const char* name, const char* text) const
    {
        const QString path = Path(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    // Gives empty bytes when the file cannot be opened, so a missing output shows up as a failed
    // comparison.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

// The date the file carries (the text after "%%CreationDate: " up to the line end).
std::string DateOf(const QByteArray& bytes)
{
    const qsizetype at = bytes.indexOf("%%CreationDate: ");
    if (at < 0)
        return std::string();
    // 16 is the length of the marker: two percent signs, the 12 letters of CreationDate, a colon
    // and a space.
    const qsizetype start = at + 16;
    return bytes.mid(start, bytes.indexOf("\r\n", start) - start).toStdString();
}

} // namespace

TEST_F(ExportTool, WritesTheFilesOfTheGroup)
{
    const QString in = Write("shapes.txt", kShapes);
    vdContourGroup group(true);
    // The group is filled from the same text the tool reads, so both writers start from equal
    // contours; release() takes each contour out of the list's ownership.
    for (auto& c : vdContourFixture::Read(kShapes))
        group.AddTail(c.release());

    struct Case
    {
        const char* command;
        const char* out;
        bool inMM;
        vdPostScriptFormat format;
    };
    const Case cases[] = {
        {"export-eps", "a.eps", false, vdPostScriptFormat::EPS},
        {"export-eps", "b.eps", true, vdPostScriptFormat::EPS},
        {"export-ai", "a.ai", false, vdPostScriptFormat::AI},
        {"export-ai", "b.ai", true, vdPostScriptFormat::AI},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.inMM ? " --mm" : ""));
        QStringList args{QString::fromLatin1(c.command), in, Path(c.out)};
        if (c.inMM)
            args << QStringLiteral("--mm");
        const ToolRun r = Tool(args);
        ASSERT_EQ(r.status, 0) << r.err.constData();
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        EXPECT_EQ(o.value(QStringLiteral("file")).toString(), Path(c.out));
        EXPECT_EQ(o.value(QStringLiteral("contours")).toInt(), 2);
        // Points per drawing unit: 72 when the unit is an inch, 72 / 25.4 when it is a millimetre.
        // The right edge at x = 5 lands at 360 or at about 14.173.
        const double s = c.inMM ? 72.0 / 25.4 : 72.0;
        const QJsonArray box = o.value(QStringLiteral("boundingBox")).toArray();
        ASSERT_EQ(box.size(), 4);
        EXPECT_NEAR(box[0].toDouble(), 0.0, 1e-9);
        EXPECT_NEAR(box[2].toDouble(), 5.0 * s, 1e-6); // the half circle reaches x = 5
        EXPECT_NEAR(box[3].toDouble(), 2.0 * s, 1e-6);

        const QByteArray bytes = Read(Path(c.out));
        std::string expected;
        // The time of the run cannot be known beforehand, so the date is taken from the tool's own
        // file and fed to the writer here; all other bytes must then agree.
        ASSERT_TRUE(vdPostScriptText(group, c.inMM, c.format, DateOf(bytes), expected));
        EXPECT_EQ(bytes.toStdString(), expected);
        EXPECT_FALSE(DateOf(bytes).empty());
    }
}

// Run on a Portuguese desktop the tool writes the same numbers and an English date.
TEST_F(ExportTool, PortugueseDesktop)
{
    const QString in = Write("shapes.txt", kShapes);
    const ToolRun r = Tool({QStringLiteral("export-eps"), in, Path("pt.eps"), QStringLiteral("--mm")}, "pt_PT.UTF-8");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QByteArray bytes = Read(Path("pt.eps"));
    vdContourGroup group(true);
    for (auto& c : vdContourFixture::Read(kShapes))
        group.AddTail(c.release());
    std::string expected;
    ASSERT_TRUE(vdPostScriptText(group, true, vdPostScriptFormat::EPS, DateOf(bytes), expected));
    EXPECT_EQ(bytes.toStdString(), expected);
    const std::string date = DateOf(bytes);
    bool english = false;
    // rfind with position 0 can match only at the start, so this is a prefix test.
    for (const char* day : {"Monday, ", "Tuesday, ", "Wednesday, ", "Thursday, ", "Friday, ", "Saturday, ", "Sunday, "})
        english = english || date.rfind(day, 0) == 0;
    EXPECT_TRUE(english) << date;
    // The literal pins the decimal point independently of the writer: 5 * 72 / 25.4 = 14.17322835
    // and 2 * 72 / 25.4 = 5.66929134.
    EXPECT_NE(bytes.indexOf("%%BoundingBox: 0.00000000 0.00000000 14.17322835 5.66929134\r\n"), -1)
        << bytes.constData();
}

TEST_F(ExportTool, Errors)
{
    const QString good = Write("shapes.txt", kShapes);
    const QString empty = Write("empty.txt", "# nothing\n");
    const QString broken = Write("broken.txt", "contour closed\n  p 0 0 0\n  l 1 zero 0\nend\n");
    struct Case
    {
        const char* name;
        QStringList args;
        const char* message;
    };
    const Case cases[] = {
        {"no output", {QStringLiteral("export-eps"), good}, "usage: kfxtool export-eps FILE OUT [--mm]"},
        {"unknown flag",
         {QStringLiteral("export-ai"), good, Path("x.ai"), QStringLiteral("--cm")},
         "usage: kfxtool export-ai FILE OUT [--mm]"},
        {"nothing to export", {QStringLiteral("export-eps"), empty, Path("x.eps")}, "no contour to export"},
        {"bad fixture", {QStringLiteral("export-eps"), broken, Path("x.eps")}, "line 3"},
        {"missing fixture", {QStringLiteral("export-ai"), Path("none.txt"), Path("x.ai")}, "kfxtool: "},
        {"folder missing", {QStringLiteral("export-eps"), good, Path("no/x.eps")}, "cannot be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = Tool(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.constData();
        EXPECT_FALSE(QFile::exists(Path("x.eps")));
        EXPECT_FALSE(QFile::exists(Path("x.ai")));
    }
}
