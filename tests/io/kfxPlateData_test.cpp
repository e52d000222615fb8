// kfxtool plate-data and archive-dump of the plate production table: the JSON line of each step.

#include "io/plTextData.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"
#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Drives the plate production table through small scripts, one command per line, and checks the
// state the tool prints as a JSON line after each command. Run writes the script, starts the tool
// once and returns the parsed lines, so steps[i] belongs to script line i counted from 0. Within a
// script the state carries over, which is why the tests store something, overwrite or clear it,
// and then read it back. Failing scripts bypass Run, because it expects exit status 0. The archive
// test builds its table in this process and lets the tool decode the stored bytes.
class KfxPlateData : public ::testing::Test
{
protected:
    // The JSON lines of the script's steps.
    std::vector<QJsonObject> Run(const QByteArray& script)
    {
        const QString path = m_dir.filePath(QStringLiteral("plate.txt"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script);
        // The file object is still alive while the tool runs, so it must be closed here for the
        // buffered script to reach the disk.
        f.close();
        const kfxToolRun r = kfxRunTool({QStringLiteral("plate-data"), path});
        EXPECT_EQ(r.status, 0) << r.err.constData();
        std::vector<QJsonObject> steps;
        // The output ends in a line break, so the split yields an empty last piece. Dropping it
        // keeps the number of steps equal to the number of script lines.
        for (const QByteArray& line : r.out.split('\n'))
            if (!line.isEmpty())
                steps.push_back(QJsonDocument::fromJson(line).object());
        return steps;
    }
    QTemporaryDir m_dir;
};

TEST_F(KfxPlateData, StepsShareOneParameterListAndConvertBetweenUnits)
{
    // The twelve numbers start with the sheet's width and height, positions five to ten are the
    // margins, and the last two are the plate counts. The layout of ones between writing and
    // reading makes sure that the values checked at the end come from the parameters.
    const std::vector<QJsonObject> steps = Run("units mm\n"
                                               "layout 600 400 100 50 10 10 5 5 2 3 4 6\n"
                                               "layout-write-params\n"
                                               "units inch\n"
                                               "layout 1 1 1 1 1 1 1 1 1 1 1 1\n"
                                               "layout-read-params\n");
    ASSERT_EQ(steps.size(), 6u);
    const QJsonObject params = steps[2]["params"].toObject();
    EXPECT_EQ(params["_plpldVersion"], QJsonValue(1));
    // The unit is stored with the numbers, so a reader working in inches can tell that they need
    // converting.
    EXPECT_EQ(params["_plpldInMM"], QJsonValue(true));
    EXPECT_EQ(params["_plmMarginXSpacing"], QJsonValue(2.0));
    EXPECT_EQ(params["_plpldNumPlatesY"], QJsonValue(6));
    const QJsonObject layout = steps[5]["layout"].toObject();
    EXPECT_TRUE(steps[5]["ok"].toBool());
    // 600 mm become about 23.62 inches and the last margin of 3 mm about 0.118. The plate counts 4
    // and 6 are not lengths and stay as they are.
    EXPECT_NEAR(layout["sheet"].toArray()[0].toDouble(), 600 * 0.03937007874, 1e-9);
    EXPECT_NEAR(layout["margins"].toArray()[5].toDouble(), 3 * 0.03937007874, 1e-9);
    EXPECT_EQ(layout["plates"].toArray(), (QJsonArray{4, 6}));
}

TEST_F(KfxPlateData, LinesAreAddedAsTheyStandAndSplitAgainOnANewSeparator)
{
    // The first line supplies the column names. One blank after the command is the delimiter, so
    // the first text keeps its own leading blank. It also ends in a separator, which must not
    // produce a third name.
    const std::vector<QJsonObject> steps = Run("headings 1\n"
                                               "line  Nome ,Idade,\n"
                                               "line Ana,30\n"
                                               "line \n"
                                               "separator 4 ;\n"
                                               "text-write-params\n"
                                               "clear-lines\n"
                                               "text-read-params\n");
    ASSERT_EQ(steps.size(), 8u);
    EXPECT_EQ(steps[2]["names"].toArray(), (QJsonArray{"Nome", "Idade"}));
    EXPECT_EQ(steps[2]["record0"].toArray(), (QJsonArray{"Ana", "30"}));
    EXPECT_EQ(steps[2]["records"].toInt(), 1);
    // The empty line is refused but does not end the script, and it does not turn up among the
    // lines read back later.
    EXPECT_FALSE(steps[3]["ok"].toBool());
    // With the semicolon neither line splits any more, so the whole text becomes one field. The
    // line keeps its leading blank, while the name taken from it is trimmed.
    EXPECT_EQ(steps[4]["lines"].toArray()[0].toArray(), (QJsonArray{" Nome ,Idade,"}));
    EXPECT_EQ(steps[4]["names"].toArray(), (QJsonArray{"Nome ,Idade,"}));
    // The parameters hold the raw text, each line closed by a line break, and not the split
    // fields. Reading can therefore split it afresh with the stored separator.
    EXPECT_EQ(steps[5]["params"].toObject()["_plpldData"].toString(), QStringLiteral(" Nome ,Idade,\nAna,30\n"));
    EXPECT_EQ(steps[5]["params"].toObject()["_plpldCustomSeparator"].toInt(), int(';'));
    EXPECT_EQ(steps[6]["records"].toInt(), 0);
    EXPECT_EQ(steps[7]["lines"].toArray().size(), 2);
    // Of the two lines read back one is the heading, so the range spans the single record.
    EXPECT_EQ(steps[7]["range"].toArray(), (QJsonArray{1, 1}));
}

TEST_F(KfxPlateData, RegistryStepsKeepTheLayoutAndTheSeparatorButNoLines)
{
    // Layout and separator are overwritten before the registry is read, so the old values can only
    // return from there. The line a;b is in the table when the text part is written, which shows
    // that lines are not stored.
    const std::vector<QJsonObject> steps = Run("layout 9 8 7 6 5 4 3 2 1 0 2 3\n"
                                               "separator 2\n"
                                               "line a;b\n"
                                               "layout-write-registry PlateDataTool\n"
                                               "text-write-registry PlateDataTool\n"
                                               "layout 0 0 0 0 0 0 0 0 0 0 1 1\n"
                                               "separator 0\n"
                                               "clear-lines\n"
                                               "layout-read-registry PlateDataTool\n"
                                               "text-read-registry PlateDataTool\n"
                                               "line c;d\n");
    ASSERT_EQ(steps.size(), 11u);
    const QJsonObject layout = steps[10]["layout"].toObject();
    EXPECT_EQ(layout["sheet"].toArray(), (QJsonArray{9, 8}));
    EXPECT_EQ(layout["margins"].toArray(), (QJsonArray{5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(layout["plates"].toArray(), (QJsonArray{2, 3}));
    // The split into c and d proves that separator 2 came back, and a;b is gone.
    EXPECT_EQ(steps[10]["lines"].toArray(), (QJsonArray{QJsonArray{"c", "d"}}));
    // The registry steps leave the parameter list alone, so it is still empty.
    EXPECT_TRUE(steps[10]["params"].toObject().isEmpty());
}

TEST_F(KfxPlateData, BadStepsFailWithTheirLine)
{
    for (const char* script : {"layout 1 2 3\n", "layout 1 1 1 1 1 1 1 1 1 nan 1 1\n", "units cm\n", "headings 2\n",
                               "separator x\n", "layout-write-registry\n", "frobnicate\n"}) {
        const QString path = m_dir.filePath(QStringLiteral("bad.txt"));
        QFile f(path);
        // Opening with WriteOnly empties the file, so a short script keeps nothing of a longer one
        // before it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        const kfxToolRun r = kfxRunTool({QStringLiteral("plate-data"), path});
        EXPECT_EQ(r.status, 2) << script;
        EXPECT_TRUE(r.err.contains("line 1")) << script << r.err.constData();
    }
}

TEST_F(KfxPlateData, ArchiveDumpShowsTheTable)
{
    plTextData data;
    data.SetSeparator(9, '/');
    data.AddLine(QStringLiteral("a/b"));
    fwMemFile mem;
    {
        // The inner block closes and destroys the archive before the memory file is read, so the
        // bytes saved below are the finished stream.
        fwArchive ar(&mem, fwArchive::store);
        ar.WriteObject(&data);
        ar.Close();
    }
    const QString path = m_dir.filePath(QStringLiteral("table.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(mem.Data().data()), qint64(mem.Data().size()));
    f.close();
    const kfxToolRun r = kfxRunTool({QStringLiteral("archive-dump"), path});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QJsonObject obj = QJsonDocument::fromJson(r.out).object()["objects"].toArray()[0].toObject();
    EXPECT_EQ(obj["class"].toString(), QStringLiteral("plTextData"));
    EXPECT_EQ(obj["schema"].toInt(), 1);
    const QJsonObject fields = obj["fields"].toObject();
    // Headings were never switched on above, so this is the value a new table starts with.
    EXPECT_EQ(fields["headings"], QJsonValue(false));
    EXPECT_EQ(fields["separator"].toInt(), 9);
    EXPECT_EQ(fields["custom"].toInt(), int('/'));
    // The dump shows the line as typed and also the fields split from it at the slash.
    const QJsonObject line = fields["lines"].toArray()[0].toObject();
    EXPECT_EQ(line["text"].toString(), QStringLiteral("a/b"));
    EXPECT_EQ(line["fields"].toArray(), (QJsonArray{"a", "b"}));
}

} // namespace
