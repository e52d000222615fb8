// kfxtool doc-script as a user runs it: a toolpath archive made by toolpath-make, a script in a folder of its
// own, the options, and the exit status of bad lines and bad options.

#include "tests/app/KorvaneDocTestSupport.h"
#include "tests/support/kfxToolRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

TEST(KfxDocScript, RunsAScriptOverToolMadeFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The same square serves twice: toolpath-make turns it into the archive that the script loads,
    // and the script adds it to the job as a drawing.
    WriteText(dir.filePath("sq.fix"), SquareFixture(10, 10, 10));
    const kfxToolRun made = kfxRunTool({"toolpath-make", dir.filePath("sq.fix"), dir.filePath("sq.tp")});
    // Fatal, because without the archive the script's second line has nothing to load and the
    // later failures would hide the cause.
    ASSERT_EQ(made.status, 0) << made.err.data();
    // The script names its files without a folder although they lie in the temporary folder next
    // to job.txt.
    WriteText(dir.filePath("job.txt"), "add sq.fix undo\ntoolpath sq.tp\npreview T1 sq.fix 0 6 marker\noutline T1\n"
                                       "layer Letras e números\nselect #1\ngather-selected\n");
    const kfxToolRun r =
        kfxRunTool({"doc-script", dir.filePath("job.txt"), "--inch", "--size", "40,30,1", "--title", "Placa"});
    ASSERT_EQ(r.status, 0) << r.err.data();
    const QJsonObject run = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(run["title"].toString(), "Placa");
    // The arrays must match in length and order, so a message that is missing, added or posted at
    // another moment fails the test.
    EXPECT_EQ(run["posted"].toArray(), (QJsonArray{32917, 32922, 32918, 33047}));
    const QJsonArray steps = run["steps"].toArray();
    ASSERT_EQ(steps.size(), 7);
    EXPECT_EQ(steps[6].toObject()["line"].toInt(), 7);
    EXPECT_EQ(steps[6].toObject()["result"].toObject()["contours"].toString().count("contour closed"), 1);
    // This state was taken after the outline line and before the layer line, so the new layer
    // plays no part in the count.
    const QJsonObject state = steps[3].toObject()["state"].toObject();
    EXPECT_EQ(state["counts"].toObject()["Camada 1"].toInt(), 2);
    EXPECT_EQ(state["previews"].toArray().size(), 1);
    // The layer's name takes the rest of its script line, so its spaces and its accented letter
    // must come back unchanged. The order of the layers is left open.
    QStringList names;
    for (const QJsonValue& layer : run["layers"].toArray())
        names << layer.toObject()["name"].toString();
    EXPECT_TRUE(names.contains("Letras e números"));
}

TEST(KfxDocScript, ClipboardExportAndImageSteps)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteText(dir.filePath("sq.fix"), SquareFixture(10, 10, 10));
    // The script has ten lines. The doubled backslash puts a backslash and an n into the script,
    // not a line break, so clip-text stays on one line.
    const QString script =
        QStringLiteral("add sq.fix\nselect #1\ncommand 57634\nclip-save block.bin\nclip-load block.bin\ncommand 57637\n"
                       "export dxf out.dxf\nimport-image " KFX_SOURCE_DIR "/tests/app/fixtures/edit_image.png\n"
                       "clip-text -- KORVANE LUA SCRIPT\\nx\nclip-save none.bin\n");
    // An export kind that does not exist ends the run at its line.
    WriteText(dir.filePath("job.txt"), script + "export svg out.svg\n");
    const kfxToolRun r = kfxRunTool({"doc-script", dir.filePath("job.txt")});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("line 11")) << r.err.data();
    WriteText(dir.filePath("job.txt"), script);
    const kfxToolRun ok = kfxRunTool({"doc-script", dir.filePath("job.txt")});
    ASSERT_EQ(ok.status, 0) << ok.err.data();
    const QJsonArray steps = QJsonDocument::fromJson(ok.out).object()["steps"].toArray();
    ASSERT_EQ(steps.size(), 10);
    EXPECT_TRUE(
        steps[3].toObject()["result"].toObject()["formats"].toArray().contains("application/x-korvane-vectordata-v3"));
    // The script adds one object itself, so a count of 2 after clip-load and command 57637 means
    // that the saved block came in as a second object.
    EXPECT_EQ(steps[5].toObject()["state"].toObject()["counts"].toObject()["Camada 1"].toInt(), 2);
    EXPECT_TRUE(steps[6].toObject()["result"].toBool());
    EXPECT_TRUE(QFile::exists(dir.filePath("out.dxf")));
    EXPECT_TRUE(steps[7].toObject()["result"].toBool());
    // The selection holds a single object after the import, although the job already had two.
    EXPECT_EQ(steps[7].toObject()["state"].toObject()["selection"].toArray().size(), 1);
    // An exact comparison: once clip-text has run, the vector format seen at step 3 must be gone
    // from the clipboard.
    EXPECT_EQ(steps[9].toObject()["result"].toObject()["formats"].toArray(), (QJsonArray{"text/plain"}));
    QFile block(dir.filePath("block.bin"));
    ASSERT_TRUE(block.open(QIODevice::ReadOnly));
    // The length is given because the bytes contain zeros; without it QByteArray would stop at the
    // first one and compare a single byte.
    EXPECT_EQ(block.read(4), QByteArray("\x02\x00\x00\x00", 4));
}

TEST(KfxDocScript, BadLinesAndOptionsEndWithStatus2)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteText(dir.filePath("bad.txt"), "layer A\n\nselect #4\n");
    kfxToolRun r = kfxRunTool({"doc-script", dir.filePath("bad.txt")});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("line 3")) << r.err.data();
    EXPECT_TRUE(r.out.isEmpty());
    r = kfxRunTool({"doc-script", dir.filePath("bad.txt"), "--size", "10,0,1"});
    EXPECT_EQ(r.status, 2);
    // A script file that does not exist, and below it a call without any script, end with the same
    // status as a bad line.
    r = kfxRunTool({"doc-script", dir.filePath("missing.txt")});
    EXPECT_EQ(r.status, 2);
    r = kfxRunTool({"doc-script"});
    EXPECT_EQ(r.status, 2);
}

TEST(KfxDocScript, RunsTheJobsCommandsAndFormsAndListsASavedJobsObjects)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteText(dir.filePath("a.fix"), "contour open\n  p 0 0 0\n  l 10 0 0\nend\n");
    // The second line starts 0.005 beyond the end of the first. That is within the join form's
    // tolerance of 0.01, so the form can report one join.
    WriteText(dir.filePath("b.fix"), "contour open\n  p 10.005 0 0\n  l 20 0 0\nend\n");
    WriteText(dir.filePath("job.txt"), "add a.fix\nadd b.fix\ncommand 32981\njoin-form 0.01\ncommand 33078\n"
                                       "command 59392\n");
    const kfxToolRun r = kfxRunTool({"doc-script", dir.filePath("job.txt")});
    ASSERT_EQ(r.status, 0) << r.err.data();
    const QJsonArray steps = QJsonDocument::fromJson(r.out).object()["steps"].toArray();
    ASSERT_EQ(steps.size(), 6);
    EXPECT_EQ(steps[2].toObject()["state"].toObject()["selection"].toArray(), (QJsonArray{1, 2}));
    EXPECT_EQ(steps[2].toObject()["state"].toObject()["tool"].toString(), "vcSelectTool");
    const QJsonObject form = steps[3].toObject()["result"].toObject();
    // The readouts are compared as strings, as the form shows them, so a number in their place
    // would fail.
    EXPECT_EQ(form["readouts"].toArray(), (QJsonArray{"0", "2", "0", "1"}));
    EXPECT_TRUE(form["unir"].toBool());
    EXPECT_EQ(steps[4].toObject()["result"].toObject()["enabled"].toBool(), true);
    // A command that is not enabled is no script error: the step says so and the run still ends
    // with status 0. The whole object is compared, so it may hold no other keys.
    EXPECT_EQ(steps[5].toObject()["result"].toObject(), (QJsonObject{{"enabled", false}, {"checked", false}}));

    // A job written by job-new, read back object by object; a damaged one does not open.
    const QString job = dir.filePath("two.krf");
    const kfxToolRun made =
        kfxRunTool({"job-new", job, "--fixture", dir.filePath("a.fix"), "--fixture", dir.filePath("b.fix")});
    ASSERT_EQ(made.status, 0) << made.err.data();
    const kfxToolRun listed = kfxRunTool({"job-objects", job});
    ASSERT_EQ(listed.status, 0) << listed.err.data();
    QJsonArray objects;
    for (const QJsonValue& layer : QJsonDocument::fromJson(listed.out).object()["layers"].toArray())
        for (const QJsonValue& object : layer.toObject()["objects"].toArray())
            objects.append(object);
    ASSERT_EQ(objects.size(), 2);
    const QJsonObject first = objects[0].toObject();
    EXPECT_EQ(first["class"].toString(), "vcCadContour");
    // The box lists left, lower, right and upper edge. The contour runs flat from x 0 to x 10, so
    // its height is 0.
    EXPECT_EQ(first["box"].toArray(), (QJsonArray{0, 0, 10, 0}));
    EXPECT_TRUE(first["contour"].toString().startsWith("contour open"));
    // The key has to be there with a JSON null. A missing key would read as undefined, for which
    // isNull() is false.
    EXPECT_TRUE(first["members"].isNull());
    // 36 characters is the length of a UUID written with its hyphens and without braces.
    EXPECT_EQ(first["id"].toString().size(), 36);
    WriteText(dir.filePath("bad.krf"), "not a job");
    // A file that cannot be read as a job gives status 1, apart from the 2 that bad lines and
    // options give in the tests above.
    EXPECT_EQ(kfxRunTool({"job-objects", dir.filePath("bad.krf")}).status, 1);
}

// The relief pictures through kfxtool relief-image, the mask made and the written picture read by ImageMagick.
TEST(KfxReliefImage, PreviewAndMaskOfAHeightModel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Three of the six cells get a height: 0 at (0, 0), 1 at (1, 0) and 2 at (0, 1). The others
    // stay without one, which is not the same as height 0.
    WriteText(dir.filePath("model.txt"), "grid 3 2 3 2\nset 0 0 0\nset 1 0 1\nset 0 1 2\n");
    ASSERT_EQ(kfxRunTool({"heightmodel", "build", dir.filePath("model.txt"), "--write", dir.filePath("m.hm")}).status,
              0);
    kfxToolRun r = kfxRunTool({"relief-image", dir.filePath("m.hm")});
    ASSERT_EQ(r.status, 0) << r.err.data();
    QJsonObject out = QJsonDocument::fromJson(r.out).object();
    const QJsonArray lines = out["lines"].toArray();
    ASSERT_EQ(lines.size(), 2);
    // The top line is the model's upper row: cell (0, 1) is the highest, (1, 1) and (2, 1) have no height.
    EXPECT_GE(lines[0].toArray()[0].toInt(), 244);
    EXPECT_TRUE(lines[0].toArray()[1].isNull());
    // The grey follows the height: 0 gives 0, the middle height 1 gives 122, and the highest, 2,
    // gives at least 244.
    EXPECT_EQ(lines[1].toArray()[0].toInt(), 0);
    EXPECT_EQ(lines[1].toArray()[1].toInt(), 122);

    QProcess magick;
    magick.start("convert", {"-size", "3x2", "xc:white", dir.filePath("white.png")});
    // Skipping leaves the test here, so the checks above still count on a machine without the
    // program. Once this call has worked, the later ones use ASSERT.
    if (!magick.waitForFinished() || magick.exitCode() != 0)
        GTEST_SKIP() << "ImageMagick is not available";
    // The mask is 3 by 2 pixels, one for each cell of the model.
    r = kfxRunTool({"relief-image", dir.filePath("m.hm"), "--mask", dir.filePath("white.png"), "--write",
                    dir.filePath("masked.png")});
    ASSERT_EQ(r.status, 0) << r.err.data();
    magick.start("convert", {dir.filePath("masked.png"), "txt:-"});
    ASSERT_TRUE(magick.waitForFinished());
    const QByteArray pixels = magick.readAllStandardOutput();
    EXPECT_TRUE(pixels.contains("0,0: (250,250,250)")) << pixels.data();
    // The cell without a height comes out green, while the cells of height 2 and 1 are both 250:
    // with this mask the grey no longer follows the height.
    EXPECT_TRUE(pixels.contains("1,0: (0,255,0)")) << pixels.data();
    EXPECT_TRUE(pixels.contains("1,1: (250,250,250)")) << pixels.data();

    // A picture of another size is refused with its message.
    magick.start("convert", {"-size", "2x2", "xc:white", dir.filePath("narrow.png")});
    ASSERT_TRUE(magick.waitForFinished());
    // The narrow mask is 2 pixels wide for 3 columns. The refusal is read from the JSON on
    // standard output, not from the error text.
    r = kfxRunTool({"relief-image", dir.filePath("m.hm"), "--mask", dir.filePath("narrow.png")});
    out = QJsonDocument::fromJson(r.out).object();
    EXPECT_FALSE(out["result"].toBool());
    EXPECT_EQ(out["messages"].toArray(), QJsonArray{"Image and mask relief are different sizes!"});
}

} // namespace
