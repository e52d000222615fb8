// The main frame's window-free rules through kfxtool: string 406's tool-box width, the selection-size text and
// the grey copy of the toolbar icons (checked with ImageMagick).

#include "tests/support/kfxToolRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// For runs that must succeed. Tests that expect a failure call kfxRunTool themselves, because this
// helper reports any status but 0 as a test failure.
QJsonObject RunTool(const QStringList& args)
{
    const kfxToolRun r = kfxRunTool(args);
    EXPECT_EQ(r.status, 0) << r.err.data();
    return QJsonDocument::fromJson(r.out).object();
}

TEST(KfxToolboxWidth, TakesOnlyWidthsAboveTheCurrentAndBelow500)
{
    struct Case
    {
        QString text;
        QString dpi;
        // The drawing value also stands for the start-up pane, which must have the same width.
        int width, drawing, toolpath;
    };
    // Both limits are exclusive: 499 is taken, while 500 falls back to 245. The toolpath pane is
    // 15 wider before scaling, so 300 at 120 dpi gives 300 * 1.25 = 375 and 315 * 1.25, cut to
    // 393.
    const Case cases[] = {
        {"TOOLBOX_TAB_WIDTH=240", "96", 245, 245, 260}, // as shipped: not above 245
        {"TOOLBOX_TAB_WIDTH=245", "96", 245, 245, 260},  {"TOOLBOX_TAB_WIDTH=300", "96", 300, 300, 315},
        {"TOOLBOX_TAB_WIDTH=300", "120", 300, 375, 393}, // 315 * 1.25 = 393.75, truncated
        {"TOOLBOX_TAB_WIDTH=499", "96", 499, 499, 514},  {"TOOLBOX_TAB_WIDTH=500", "96", 245, 245, 260},
        {"TOOLBOX_TAB_WIDTH=abc", "96", 245, 245, 260},
    };
    for (const Case& c : cases) {
        const QJsonObject out = RunTool({"toolbox-width", c.text, "--dpi", c.dpi});
        // The width itself is not scaled; only the panes follow the dpi.
        EXPECT_EQ(out["width"].toInt(), c.width) << c.text.toStdString();
        EXPECT_EQ(out["drawingPane"].toInt(), c.drawing) << c.text.toStdString();
        EXPECT_EQ(out["startupPane"].toInt(), c.drawing) << c.text.toStdString();
        EXPECT_EQ(out["toolpathPane"].toInt(), c.toolpath) << c.text.toStdString();
        // A width that is out of range or no number is passed over without a message. Only a
        // missing key brings one, as the next test shows.
        EXPECT_TRUE(out["message"].isNull());
    }
}

TEST(KfxToolboxWidth, MissingKeyGivesTheTranslationMessageAndKeepsTheWidth)
{
    const QJsonObject out = RunTool({"toolbox-width", "LARGURA=300"});
    EXPECT_EQ(out["width"].toInt(), 245);
    EXPECT_EQ(out["message"].toString(),
              "Failed to find 'TOOLBOX_TAB_WIDTH=' string\nHas this been wrongly translated?");
    // A dpi of 0 and a call without the string are refused by exit status, not by a message in the
    // output.
    EXPECT_NE(kfxRunTool({"toolbox-width", "x", "--dpi", "0"}).status, 0);
    EXPECT_NE(kfxRunTool({"toolbox-width"}).status, 0);
}

TEST(KfxStatusText, SelectionSizeTexts)
{
    struct Case
    {
        QStringList args;
        QString pane2;
    };
    const QString longName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"; // 30 characters
    // Sizes are edge differences, with three decimals in mm and four in inches: 3.5 - 1 gives
    // 2.5000. A layer name of 24 characters stays whole, and one of 30 keeps 21 and gets three
    // dots, again 24. A side of 1000000 is invalid in either direction, while 999999.9 is still
    // shown.
    const Case cases[] = {
        {{"--mm", "--box", "0,0,10,5", "--layer", "Camada 1"}, "W:10.000   H:5.000  L:Camada 1 "},
        {{"--inch", "--box", "1,2,3.5,4", "--layer", "L"}, "W:2.5000   H:2.0000  L:L "},
        {{"--mm", "--box", "0,0,10,5", "--layer", longName}, "W:10.000   H:5.000  L:ABCDEFGHIJKLMNOPQRSTU... "},
        {{"--mm", "--box", "0,0,10,5", "--layer", longName.left(24)},
         "W:10.000   H:5.000  L:" + longName.left(24) + " "},
        {{"--mm", "--box", "0,0,10,5", "--count", "3"}, "W:10.000   H:5.000  S:3 "},
        {{"--inch", "--box", "0,0,1,1", "--count", "12"}, "W:1.0000   H:1.0000  S:12 "},
        {{"--mm", "--box", "0,0,1000000,5", "--count", "2"}, "* INVALID SIZE *"},
        {{"--mm", "--box", "0,0,5,1000000", "--layer", "A"}, "* INVALID SIZE *"},
        {{"--mm", "--box", "0,0,999999.9,5", "--count", "2"}, "W:999999.900   H:5.000  S:2 "},
        {{"--mm", "--box", "0,0,10,5", "--no-layer"}, ""},
        {{"--mm", "--box", "0,0,10,5", "--count", "0"}, ""},
    };
    for (const Case& c : cases) {
        const QJsonObject out = RunTool(QStringList{"status-text"} + c.args);
        EXPECT_EQ(out["pane2"].toString(), c.pane2) << c.args.join(' ').toStdString();
    }
    // The unit has no default, so leaving out both --mm and --inch is an error, as is a box of
    // three numbers.
    EXPECT_NE(kfxRunTool({"status-text", "--box", "0,0,1,1", "--count", "1"}).status, 0);
    EXPECT_NE(kfxRunTool({"status-text", "--mm", "--box", "0,0,1", "--count", "1"}).status, 0);
}

// Has convert cut out one pixel and print its channels, scaled from 0..1 to 0..255 and truncated.
// If convert cannot run, the result is an empty string, which matches no expected colour.
QString Pixel(const QString& file, int x, int y)
{
    QProcess p;
    p.start("convert", {file, "-format", QString("%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]"), "-crop",
                        QString("1x1+%1+%2").arg(x).arg(y), "info:"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(KfxGreyIcons, GreysEveryPixelButTheTransparentColour)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in.ppm");
    const QString out = dir.filePath("out.ppm");
    // Magenta background (the transparent colour at 0,0), a red, a green and a white pixel.
    QProcess make;
    make.start("convert", {"-size", "4x1", "xc:#ff00ff", "-fill", "#ff0000", "-draw", "point 1,0", "-fill", "#00ff00",
                           "-draw", "point 2,0", "-fill", "#ffffff", "-draw", "point 3,0", in});
    ASSERT_TRUE(make.waitForFinished(30000));
    ASSERT_EQ(make.exitCode(), 0);
    const QJsonObject result = RunTool({"grey-icons", in, out});
    EXPECT_EQ(result["width"].toInt(), 4);
    EXPECT_EQ(Pixel(out, 0, 0), "255,0,255");
    // 255 * (76.245 / 255)^0.9 = 86.04; 255 * (149.685 / 255)^0.9 = 157.9; white stays 255.
    EXPECT_EQ(Pixel(out, 1, 0), "86,86,86");
    // The base values are 0.299 of 255 for red and 0.587 of 255 for green. The result is
    // truncated, not rounded, so 157.9 becomes 157.
    EXPECT_EQ(Pixel(out, 2, 0), "157,157,157");
    EXPECT_EQ(Pixel(out, 3, 0), "255,255,255");
}

TEST(KfxGreyIcons, BadInputLeavesTheOutputAlone)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("bad.ppm");
    const QString out = dir.filePath("out.ppm");
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The header announces 4 by 4 pixels of three bytes, 48 in all, but only two bytes follow.
    f.write("P6\n4 4\n255\nxx"); // truncated
    f.close();
    QFile keep(out);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("keep");
    // Closing writes the buffered text to disk before the tool runs. The same object is opened
    // again afterwards to read what the file then holds.
    keep.close();
    EXPECT_NE(kfxRunTool({"grey-icons", in, out}).status, 0);
    ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
    EXPECT_EQ(keep.readAll(), QByteArray("keep"));
}

} // namespace
