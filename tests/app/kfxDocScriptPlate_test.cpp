// Plate production through kfxtool doc-script: the dialog on the selection set as a user sets it and "Calcular"
// pressed; the sheets, plates and merged texts it makes, its refusals, its undo batch and the saved job.

#include "tests/app/KorvaneDocTestSupport.h"
#include "tests/support/kfxToolRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The scripts pass this absolute path to the tool, so the font must be installed at this place.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Each test gets its own temporary folder holding the template's parts and a table. It writes a
// script there, runs the tool on it and reads the printed layers and steps. Steps are numbered
// from 0 in the order of the script's lines.
class DocScriptPlate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A 40 x 20 plate outline at the origin.
        WriteText(dir.filePath("plate.fix"), "contour closed\n  p 0 0 0\n  l 40 0 0\n  l 40 20 0\n  l 0 20 0\nend\n");
        // A name between double exclamation marks is a variable; the plate command's var= gives it
        // a table field or a counter.
        WriteText(dir.filePath("name.txt"), "!!Nome!!");
        WriteText(dir.filePath("count.txt"), "N !!Num!!");
        // One heading line and seven records. Bruno's age is left empty for the test of empty
        // fields.
        WriteText(dir.filePath("seven.csv"), "Nome,Idade\nAna,30\nBruno,\nCarla,7\nDuarte,1\nEva,2\nFilipe,3\nGil,4\n");
    }
    // The template: the outline (#1) and a text of the placeholder file (#2), both selected.
    static QString Template(const char* textFile)
    {
        // These three lines are steps 0 to 2, so a plate command that follows directly is step 3.
        // The numbers #1 and #2 hold only while nothing is added before them.
        return QStringLiteral("add plate.fix\ntext-at %1 5 5 6 ttf=%2\nselect #1,#2\n")
            .arg(QLatin1String(textFile), QLatin1String(kFont));
    }
    // Each call overwrites the same script file, so a test may run several scripts one after
    // another in its folder. A wrong status is recorded and the output is still parsed, giving an
    // empty object if it is not JSON.
    QJsonObject Run(const QString& script, int status = 0)
    {
        WriteText(dir.filePath("job.txt"), script);
        const kfxToolRun r = kfxRunTool({"doc-script", dir.filePath("job.txt")});
        EXPECT_EQ(r.status, status) << r.err.data();
        err = r.err;
        return QJsonDocument::fromJson(r.out).object();
    }
    // A layer that does not exist gives an empty object, whose values read as false, zero or
    // empty. A check that expects such a value must first make sure that the layer is there.
    static QJsonObject Layer(const QJsonObject& run, const QString& name)
    {
        for (const QJsonValue& l : run["layers"].toArray())
            if (l.toObject()["name"].toString() == name)
                return l.toObject();
        return {};
    }
    // The texts of a layer's text blocks in drawing order.
    static QStringList Texts(const QJsonObject& layer)
    {
        QStringList texts;
        // Objects without lines, such as the outlines, are passed over, so a plate whose text was
        // removed leaves no entry here. The lines of one block are joined with a bar.
        for (const QJsonValue& o : layer["objects"].toArray())
            if (o.toObject().contains("lines"))
                texts.append(o.toObject()["lines"].toVariant().toStringList().join('|'));
        return texts;
    }
    static QStringList Messages(const QJsonObject& run, int step)
    {
        QStringList texts;
        for (const QJsonValue& m : run["steps"].toArray()[step].toObject()["messages"].toArray())
            texts.append(m.toObject()["text"].toString());
        return texts;
    }
    QTemporaryDir dir;
    QByteArray err;
};

TEST_F(DocScriptPlate, SevenRecordsOnTwoByTwoPlatesFillTwoSheetsAndShowOnlyTheFirst)
{
    const QJsonObject run =
        Run(Template("name.txt") + "plate data=seven.csv headings margins=10,10,10,10 link spacing=5,3 count=2,2 "
                                   "plate=500,500 var=Nome:field=0\n");
    const QJsonObject result = run["steps"].toArray()[3].toObject()["result"].toObject();
    // Two by two places hold four records, so seven records need a second sheet with three plates.
    EXPECT_EQ(result["plates"].toArray(), (QJsonArray{2, 2}));
    EXPECT_EQ(result["records"].toInt(), 7);
    EXPECT_EQ(result["variables"].toArray(), (QJsonArray{QJsonArray{"Nome", "Texto"}}));
    const QJsonObject first = Layer(run, "Folha 1");
    const QJsonObject second = Layer(run, "Folha 2");
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    // Each plate is two objects, an outline and a text: 4 x 2 = 8 here and 3 x 2 = 6 on the second
    // sheet.
    EXPECT_EQ(first["objects"].toArray().size(), 8);
    EXPECT_EQ(second["objects"].toArray().size(), 6);
    EXPECT_TRUE(first["visible"].toBool());
    EXPECT_FALSE(second["visible"].toBool());
    // The template's own layer is hidden too, which leaves the first sheet as the one on view.
    EXPECT_FALSE(Layer(run, "Camada 1")["visible"].toBool());
    EXPECT_EQ(Texts(first), (QStringList{"Ana", "Bruno", "Carla", "Duarte"}));
    EXPECT_EQ(Texts(second), (QStringList{"Eva", "Filipe", "Gil"}));
    // The pitch is the template's box plus the spacing, from the block's corner plus the margins; the plate
    // size fields move nothing.
    QList<QJsonArray> outlines;
    for (const QJsonValue& o : first["objects"].toArray())
        if (o.toObject()["kind"].toString() == QLatin1String("vector"))
            outlines.append(o.toObject()["box"].toArray());
    ASSERT_EQ(outlines.size(), 4);
    EXPECT_DOUBLE_EQ(outlines[0][0].toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(outlines[0][1].toDouble(), 10.0);
    // The outline is 40 x 20 and the spacing 5,3, so the pitch is 45 across and 23 up. Plates fill
    // a row first: the second stands beside the first and the third opens the next row.
    EXPECT_DOUBLE_EQ(outlines[1][0].toDouble(), 10.0 + 45.0);
    EXPECT_DOUBLE_EQ(outlines[2][1].toDouble(), 10.0 + 23.0);
    EXPECT_EQ(run["steps"].toArray()[3].toObject()["state"].toObject()["undoText"].toString(),
              QString::fromUtf8("Desfazer Configuração da Placa"));
}

TEST_F(DocScriptPlate, CountersCountTextFieldsAndEmptyFieldsTakeTheirTextAway)
{
    WriteText(dir.filePath("three.csv"), "a\nb\nc\n");
    const QJsonObject run =
        Run(Template("count.txt") + QStringLiteral("text-at count.txt 5 12 6 ttf=%1\nselect #1,#2,#3\n"
                                                   "plate data=three.csv count=3,1 var=Num:counter=10,5\n")
                                        .arg(QLatin1String(kFont)));
    // The counter moves on with each text field, not with each plate. Three plates with two fields
    // take six values from 10 in steps of 5, so the first plate shows 10 and 15.
    EXPECT_EQ(Texts(Layer(run, "Folha 1")), (QStringList{"N 10", "N 15", "N 20", "N 25", "N 30", "N 35"}));

    const QJsonObject gone = Run(Template("name.txt") + "plate data=seven.csv headings count=3,3 var=Nome:field=1\n");
    // "Bruno" has no age: his plate keeps its outline only.
    EXPECT_EQ(Texts(Layer(gone, "Folha 1")), (QStringList{"30", "7", "1", "2", "3", "4"}));
    // Seven outlines and six texts; the nine places of a 3 x 3 sheet hold all the records.
    EXPECT_EQ(Layer(gone, "Folha 1")["objects"].toArray().size(), 13);
}

TEST_F(DocScriptPlate, ARepeatedRunReplacesTheFirstAndUndoTakesTheWholeRunAway)
{
    const QString plate = "plate data=seven.csv headings count=2,2 var=Nome:field=0\n";
    const QJsonObject run = Run(Template("name.txt") + plate + plate + "undo\n");
    const QJsonArray steps = run["steps"].toArray();
    const QJsonObject once = steps[3].toObject()["state"].toObject()["counts"].toObject();
    const QJsonObject twice = steps[4].toObject()["state"].toObject()["counts"].toObject();
    // The second run in the same open dialog replaces the sheets of the first; without that the
    // counts would double or further sheets would appear.
    EXPECT_EQ(once, twice);
    EXPECT_EQ(twice["Folha 1"].toInt(), 8);
    const QJsonObject undone = steps[5].toObject()["state"].toObject()["counts"].toObject();
    // The job's own layers are left: the drawing layer and the hidden toolpath preview layer.
    EXPECT_EQ(undone.keys(), (QStringList{"Camada 1", QString::fromUtf8("Previsão de percursos")}));
    // One undo goes back to the state before either run, including the visibility of the
    // template's layer, which production had switched off.
    EXPECT_TRUE(Layer(run, "Camada 1")["visible"].toBool());
}

TEST_F(DocScriptPlate, ALaterOpeningClearsTheOldSheetsInsideItsOwnUndo)
{
    // The first dialog's sheets stay when it closes; the next dialog's run clears them, and its Undo brings
    // them back with everything on them.
    const QJsonObject run =
        Run(Template("name.txt") + "plate data=seven.csv headings count=2,2 var=Nome:field=0\nclose-form\n"
                                   "select #1,#2\nplate data=seven.csv headings count=7,1 var=Nome:field=0\nundo\n");
    // Closing the form and selecting again are steps of their own, so the second plate command is
    // step 6 and the undo step 7.
    const QJsonArray steps = run["steps"].toArray();
    const QJsonObject second = steps[6].toObject()["state"].toObject()["counts"].toObject();
    // Seven places in one row take all the records on one sheet, 7 x 2 = 14 objects. The old
    // second sheet must therefore be gone, not merely left unused.
    EXPECT_EQ(second["Folha 1"].toInt(), 14);
    EXPECT_FALSE(second.contains("Folha 2"));
    const QJsonObject back = steps[7].toObject()["state"].toObject()["counts"].toObject();
    EXPECT_EQ(back["Folha 1"].toInt(), 8);
    EXPECT_EQ(back["Folha 2"].toInt(), 6);
}

TEST_F(DocScriptPlate, TheDialogReadsItsSettingsBackFromTheJob)
{
    const QJsonObject run =
        Run(Template("name.txt") + "plate data=seven.csv headings count=2,2 var=Nome:field=1\nclose-form\n"
                                   "select #1,#2\nplate headings count=2,2\n");
    // The second plate command names neither a data file nor a variable, so the seven records and
    // the variable can only come from what the job kept.
    const QJsonObject again = run["steps"].toArray()[6].toObject()["result"].toObject();
    EXPECT_EQ(again["records"].toInt(), 7);
    EXPECT_EQ(again["variables"].toArray(), (QJsonArray{QJsonArray{"Nome", "Texto"}}));
    // Ana's age and not her name: the choice of field 1 is in force too.
    EXPECT_EQ(Texts(Layer(run, "Folha 1")).front(), QStringLiteral("30"));
}

TEST_F(DocScriptPlate, NothingIsMadeWithoutDataOrOnASheetTemplate)
{
    const QJsonObject none = Run(Template("name.txt") + "plate count=2,2\n");
    EXPECT_EQ(Messages(none, 3), QStringList{QString::fromUtf8("Nenhuns dados introduzidos para as placas ...")});
    // Only the drawing layer and the toolpath preview layer, so the refused run left no empty
    // sheet behind.
    EXPECT_EQ(none["layers"].toArray().size(), 2);

    // A template taken from a sheet layer is refused when the dialog opens.
    const QJsonObject sheet =
        Run("layer Folha 3\n" + Template("name.txt") + "plate data=seven.csv headings count=2,2\n");
    // The layer line comes before the template, which moves the plate command to step 4.
    EXPECT_EQ(Messages(sheet, 4).front(),
              QString::fromUtf8("Um ou mais dos vectores seleccionado estão numa camada folha\n\nEstes vectores "
                                "foram desseleccionados"));
    EXPECT_FALSE(Layer(sheet, "Folha 1").contains("name"));
}

TEST_F(DocScriptPlate, AutoCountsAndImportsOfBothEncodings)
{
    struct Case
    {
        const char* words;
        QJsonArray plates;
    };
    // The first two margins are taken off the width: 600 - 20 = 580 holds five plates at a pitch
    // of 105, and 100 / 20 gives five the other way. A plate of 700 does not fit across and gives
    // 0, while the other direction still counts 5. A plate size of zero gives one each way.
    const Case cases[] = {
        {"sheet=600,100 margins=10,10,0,0 plate=100,20 spacing=5,0 count=auto", {5, 5}},
        {"sheet=600,100 margins=10,10,0,0 plate=700,20 spacing=5,0 count=auto", {0, 5}},
        {"sheet=600,100 margins=10,10,0,0 plate=0,0 spacing=5,0 count=auto", {1, 1}},
    };
    for (const Case& c : cases) {
        // No data is given, yet the counts are still reported, so they do not depend on any plates
        // being made.
        const QJsonObject run = Run(Template("name.txt") + "plate " + c.words + "\n");
        EXPECT_EQ(run["steps"].toArray()[3].toObject()["result"].toObject()["plates"].toArray(), c.plates) << c.words;
    }
    // Windows-1252 text, and 2000 lines of which the first 1001 pieces are read (blank ones skipped).
    QFile latin(dir.filePath("latin.txt"));
    ASSERT_TRUE(latin.open(QIODevice::WriteOnly));
    // The literal is split after the last escape because the letter a is a hexadecimal digit and
    // would otherwise be read as part of it. The blank line between the names must not become a
    // record.
    latin.write("Jos\xe9\n\nMar\xed"
                "a\n");
    latin.close();
    QString many;
    // Even numbers write a filled line and odd ones a blank line, giving 2000 lines of which 1000
    // are filled.
    for (int i = 0; i < 2000; ++i)
        many += i % 2 ? QStringLiteral("\n") : QStringLiteral("r%1\n").arg(i);
    WriteText(dir.filePath("many.txt"), many);
    const QJsonObject latinRun = Run(Template("name.txt") + "plate data=latin.txt count=4,1 var=Nome:field=0\n");
    EXPECT_EQ(Texts(Layer(latinRun, "Folha 1")), (QStringList{QString::fromUtf8("José"), QString::fromUtf8("María")}));
    // The same names in UTF-8, whose two-byte letters Windows-1252 would split in two.
    WriteText(dir.filePath("utf8.txt"), QString::fromUtf8("José\nMaría;Zoë\n"));
    // With separator=2 the second line is split at the semicolon, so field 0 is the name before
    // it.
    const QJsonObject utf8Run =
        Run(Template("name.txt") + "plate data=utf8.txt separator=2 count=4,1 var=Nome:field=0\n");
    EXPECT_EQ(Texts(Layer(utf8Run, "Folha 1")), (QStringList{QString::fromUtf8("José"), QString::fromUtf8("María")}));
    const QJsonObject manyRun = Run(Template("name.txt") + "plate data=many.txt count=4,1\n");
    // Pieces 0 to 1000 are read and the even ones are filled: 0, 2, up to 1000, which makes 501
    // records.
    EXPECT_EQ(manyRun["steps"].toArray()[3].toObject()["result"].toObject()["records"].toInt(), 501);
}

TEST_F(DocScriptPlate, TheSavedJobOpensAsACompoundFile)
{
    const QString out = dir.filePath("plates.krf");
    Run(Template("name.txt") + "plate data=seven.csv headings count=2,2 var=Nome:field=0\nsave plates.krf\n");
    QProcess python;
    // The olefile module raises an error on anything that is not a compound file, and Python then
    // ends with a non-zero exit code. The printed number of streams shows that the container is
    // not empty.
    python.start("/usr/bin/python3", {"-c",
                                      "import olefile,sys\n"
                                      "f=olefile.OleFileIO(sys.argv[1])\n"
                                      "print(len(f.listdir()))\n",
                                      out});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    EXPECT_GT(python.readAllStandardOutput().trimmed().toInt(), 0);
}

} // namespace
