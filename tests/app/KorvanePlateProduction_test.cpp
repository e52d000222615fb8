// The plate production dialog on the job document: the variable assignment as a user makes it in the dialog, the
// linked margins, the merge variables' rows kept in the job, refused imports, and the template's toolpaths copied
// for every sheet with their sources on that sheet.

#include "drawing/txtAutoLayoutData.h"
#include "drawing/txtBlock.h"
#include "drawing/txtVariable.h"
#include "drawing/txtVariableList.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcSelectionList.h"
#include "drawing/veEntityGroup.h"
#include "forms/ui/uiPlateProductionDialog.h"
#include "machining/mcToolpathManager.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "tests/app/KorvaneDocTestJob.h"
#include "util/utUuid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

// A vector whose reading fails once, when the countdown reaches zero: a plate copy that breaks part way.
class BreakingContour : public vcCadContour
{
    FW_DECLARE_SERIAL(BreakingContour)
public:
    using vcCadContour::vcCadContour;
    // The countdown moves on loading alone, because the test on IsLoading comes first and cuts the
    // decrement off when storing. With readsLeft at 4, three reads pass and the fourth throws
    // before the base class has read anything.
    void Serialize(fwArchive& ar) override
    {
        if (ar.IsLoading() && --readsLeft == 0)
            throw fwTextException("the plate copy broke");
        vcCadContour::Serialize(ar);
    }
    // Shared by the whole class, because each copy is a new object and the count has to run across
    // them. From -1 it only moves further below zero, so reads go through undisturbed.
    static inline int readsLeft = -1;
};
// Registers the class under its own name, so that a copy made through an archive is again a
// BreakingContour and takes part in the countdown.
FW_IMPLEMENT_SERIAL(BreakingContour, vcCadContour, 1)

namespace {

using Dlg = uiPlateProductionDialog;

// An absolute Linux path: the template's text block is made with it, so the font has to be
// installed there.
const QString kFont = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

// Each test builds a template in the job, selects it, opens the dialog on it and works the
// controls by their ids. The square and the text are plain pointers which the fixture does not
// free. The dialog works on the job's document, so it is taken down before the job goes.
class PlateProduction : public ::testing::Test
{
protected:
    // The toolpath manager is global and outlives a test. It is emptied at both ends, so that
    // counts such as the three toolpaths of the sheet test start from nothing.
    PlateProduction() : job(true) { mcGetToolpathManager().DeleteAllToolpaths(); }
    ~PlateProduction() override
    {
        // A test may have closed the dialog itself and left the pointer empty. The window goes
        // first, then the dialog object.
        if (dialog)
            dialog->DestroyWindow();
        dialog.reset();
        mcGetToolpathManager().DeleteAllToolpaths();
    }
    // The outline square and a text "!!Nome!!" (with text layout settings), both selected.
    void MakeTemplate()
    {
        square = job.AddSquare(0, 0, 10);
        txtAutoLayoutData settings;
        settings.m_fontName = kFont;
        settings.m_anchor = gePoint2(1, 1);
        settings.m_height = 3;
        text = settings.CreateTextBlock(QStringLiteral("!!Nome!!"));
        ASSERT_NE(text, nullptr);
        job.doc->GetLayerManager()->GetActiveLayer()->AddObject(text, true);
        job.doc->GetSelection()->Add(square, true, false);
        job.doc->GetSelection()->Add(text, true, false);
    }
    // The template must be selected before this call. A test that opens the dialog a second time
    // destroys the old window and resets the pointer first.
    void Open()
    {
        dialog = std::make_unique<Dlg>(job.doc.get());
        dialog->closeRequested = [] {};
        ASSERT_TRUE(dialog->Create(Dlg::IDD, nullptr));
    }
    // T has to be the control's real class: qobject_cast gives null for another one, and the
    // callers use the result unchecked.
    template <class T> T* Item(int id) { return qobject_cast<T*>(dialog->GetDlgItem(id)); }
    // Qt sends textEdited for a user's typing but not for setText, so it is emitted by hand.
    // Without it, code that listens for edits would not hear of the new text.
    void Type(int id, const QString& text)
    {
        Item<QLineEdit>(id)->setText(text);
        emit Item<QLineEdit>(id)->textEdited(text);
    }
    // Likewise activated comes from a user's choice and not from setCurrentIndex. It is emitted
    // here even if the index was already the current one, as when a user picks the same entry
    // again.
    void Choose(int id, int index)
    {
        Item<QComboBox>(id)->setCurrentIndex(index);
        emit Item<QComboBox>(id)->activated(index);
    }
    // Column 1 of the first row, which belongs to the variable Nome, the only one in the template.
    QString TypeColumn() { return Item<QTableWidget>(Dlg::IDC_VARIABLES)->item(0, 1)->text(); }

    ClipboardJob job;
    vcCadObject* square = nullptr;
    txtBlock* text = nullptr;
    std::unique_ptr<Dlg> dialog;
};

// The field combo has two fixed entries, 0 for unassigned and 1 for a counter, followed by one
// entry for each column of the data. The test walks one variable through them and checks which
// controls each choice enables.
TEST_F(PlateProduction, TheFieldComboMakesCountersFieldsAndUnassignedVariables)
{
    MakeTemplate();
    Open();
    Item<QPlainTextEdit>(Dlg::IDC_DATA)->setPlainText(QStringLiteral("a,b\nc,d\n"));
    EXPECT_EQ(Item<QLineEdit>(Dlg::IDC_RECORDS)->text(), QStringLiteral("2"));
    // Two columns and the two fixed entries make four, so index 3 below is the second column.
    EXPECT_EQ(Item<QComboBox>(Dlg::IDC_FIELD)->count(), 4);
    // With no row selected there is no variable to assign, so the combo stays disabled until
    // selectRow.
    EXPECT_FALSE(Item<QComboBox>(Dlg::IDC_FIELD)->isEnabled());
    EXPECT_EQ(TypeColumn(), QStringLiteral("----"));
    Item<QTableWidget>(Dlg::IDC_VARIABLES)->selectRow(0);
    EXPECT_TRUE(Item<QComboBox>(Dlg::IDC_FIELD)->isEnabled());
    Choose(Dlg::IDC_FIELD, 1);
    EXPECT_EQ(TypeColumn(), QStringLiteral("Contador"));
    EXPECT_TRUE(Item<QLineEdit>(Dlg::IDC_COUNTER_START)->isEnabled());
    // A counter has a start value but no kind; a field from the data is the other way round.
    EXPECT_FALSE(Item<QComboBox>(Dlg::IDC_KIND)->isEnabled());
    Choose(Dlg::IDC_FIELD, 3);
    EXPECT_EQ(TypeColumn(), QStringLiteral("Texto"));
    EXPECT_TRUE(Item<QComboBox>(Dlg::IDC_KIND)->isEnabled());
    EXPECT_FALSE(Item<QLineEdit>(Dlg::IDC_COUNTER_START)->isEnabled());
    Choose(Dlg::IDC_KIND, 1);
    EXPECT_EQ(TypeColumn(), QString::fromUtf8("Número"));
    EXPECT_TRUE(Item<QLineEdit>(Dlg::IDC_DIGITS)->isEnabled());
    Choose(Dlg::IDC_FIELD, 0);
    EXPECT_EQ(TypeColumn(), QStringLiteral("----"));
    // A table that loses the chosen field leaves the variable fed by nothing.
    Choose(Dlg::IDC_FIELD, 3);
    // One column is left, so the entry at index 3 is gone and the variable falls back to column
    // index -1.
    Item<QPlainTextEdit>(Dlg::IDC_DATA)->setPlainText(QStringLiteral("a\n"));
    // Selecting a row that is already selected changes nothing and sends no signal. Clearing first
    // makes the next selectRow a real change that refreshes the combo.
    Item<QTableWidget>(Dlg::IDC_VARIABLES)->clearSelection();
    Item<QTableWidget>(Dlg::IDC_VARIABLES)->selectRow(0);
    EXPECT_EQ(Item<QComboBox>(Dlg::IDC_FIELD)->currentIndex(), 0);
    EXPECT_EQ(dialog->Variables().GetAt(0)->GetColumnIndex(), -1);
}

// Follows values from the controls into the layout and, after a run, into the job's stored
// strings. The strings are then replaced and the dialog opened anew to show that it reads them
// back.
TEST_F(PlateProduction, LinkedMarginsTakeTheLeftMarginAndTheRunKeepsItsRowsInTheJob)
{
    MakeTemplate();
    Open();
    // Clicked only if it is off, so the test does not depend on the state the dialog opens with.
    if (!Item<QCheckBox>(Dlg::IDC_LINK_MARGINS)->isChecked())
        Item<QCheckBox>(Dlg::IDC_LINK_MARGINS)->click();
    Type(Dlg::IDC_MARGIN_LEFT, QStringLiteral("7"));
    // The loop needs the ids of the right, top and bottom margins to follow one another.
    for (int id = Dlg::IDC_MARGIN_RIGHT; id <= Dlg::IDC_MARGIN_BOTTOM; ++id) {
        EXPECT_FALSE(Item<QLineEdit>(id)->isEnabled()) << id;
        EXPECT_EQ(Item<QLineEdit>(id)->text(), QStringLiteral("7.0")) << id;
    }
    // Three linked margins of 7 add up to 21.
    const plMargins& m = dialog->Layout().margins;
    EXPECT_EQ(m.right + m.top + m.bottom, 21.0);
    // A value that is no length keeps the one in force.
    Type(Dlg::IDC_MARGIN_LEFT, QStringLiteral("1e308"));
    // 1e308 still fits a double, so it is refused for its size and not for its form. The field is
    // then set to 7 again, so that the run below does not meet the refused text.
    EXPECT_EQ(dialog->Layout().margins.left, 7.0);
    Type(Dlg::IDC_MARGIN_LEFT, QStringLiteral("7"));

    Item<QPlainTextEdit>(Dlg::IDC_DATA)->setPlainText(QStringLiteral("Ana\nBruno\n"));
    Item<QTableWidget>(Dlg::IDC_VARIABLES)->selectRow(0);
    Choose(Dlg::IDC_FIELD, 1);
    Item<QLineEdit>(Dlg::IDC_COUNTER_START)->setText(QStringLiteral("10"));
    Item<QLineEdit>(Dlg::IDC_COUNTER_INCREMENT)->setText(QStringLiteral("2.5"));
    Item<QPushButton>(Dlg::IDC_CALCULATE)->click();
    ASSERT_TRUE(dialog->HasRun());
    // The row holds the variable's name, then -1 as its column since a counter takes none, and at
    // the end the start 10 and the increment 2.5 with five decimals.
    EXPECT_EQ(job.doc->GetString(QStringLiteral("_ppd_FieldData"), QString(), false),
              QStringLiteral("1|Nome|-1|2|0|0|10.00000|2.50000|\n"));
    EXPECT_EQ(job.doc->GetString(QStringLiteral("_plpldData"), QString(), false), QStringLiteral("Ana\nBruno\n"));
    EXPECT_TRUE(job.doc->GetBool(QStringLiteral("_ppd_LinkMargins"), false, false));

    // A row for a name no text holds is passed over; the template's variable takes its own row.
    job.doc->SetString(QStringLiteral("_ppd_FieldData"),
                       QStringLiteral("1|Other|0|1|3|1|4.00000|1.00000|\n1|Nome|-1|2|4|0|3.00000|7.00000|\n"));
    dialog->DestroyWindow();
    dialog.reset();
    // The selection is made afresh, so that the new dialog gets the outline and the text as its
    // template again, whatever the run left selected.
    job.doc->ClearSelection();
    job.doc->GetSelection()->Add(square, true, false);
    job.doc->GetSelection()->Add(text, true, false);
    Open();
    const txtVariable* v = dialog->Variables().GetAt(0);
    // Still one variable: the row for Other adds none. Its digits 3, start 4 and increment 1 all
    // differ from the values expected below, so taking the wrong row would show.
    EXPECT_EQ(dialog->Variables().GetCount(), 1);
    EXPECT_EQ(v->GetType(), int(txtVariable::kCounter));
    EXPECT_EQ(v->GetMinimumDigits(), 4);
    EXPECT_EQ(v->GetStartValue(), 3.0);
    EXPECT_EQ(v->GetIncrement(), 7.0);
}

// The press must make no run and give exactly one message, which begins with the label of the
// field at fault.
TEST_F(PlateProduction, CalcularRefusesAFieldThatHoldsNoNumberItCanTakeWithTheFieldsMessage)
{
    MakeTemplate();
    // The field, what is typed into it, and the start of the message (the field's label first).
    const struct
    {
        // The first four texts give no finite number: 1e400 is beyond the range of a double, and
        // nan and inf are turned away like letters. The last two are numbers outside what the
        // field takes, so only the label is compared for them.
        int id;
        const char* text;
        const char* message;
    } cases[] = {
        {Dlg::IDC_SHEET_WIDTH, "abc", "Largura: introduza um número."},
        {Dlg::IDC_SHEET_WIDTH, "nan", "Largura: introduza um número."},
        {Dlg::IDC_PLATE_HEIGHT, "1e400", "Altura: introduza um número."},
        {Dlg::IDC_MARGIN_LEFT, "inf", "Esquerda: introduza um número."},
        {Dlg::IDC_PLATE_WIDTH, "0", "Largura:"},
        {Dlg::IDC_SPACING_X, "1e308", "Espaçamento X:"},
    };
    for (const auto& c : cases) {
        // Each case gets a new dialog, so that a refused text does not stay behind in its field
        // and spoil the next case.
        Open();
        Item<QPlainTextEdit>(Dlg::IDC_DATA)->setPlainText(QStringLiteral("Ana\n"));
        Type(c.id, QString::fromUtf8(c.text));
        // Counted after the typing, so that the one message expected is the one the press gives.
        const size_t before = job.messages.messages.size();
        Item<QPushButton>(Dlg::IDC_CALCULATE)->click();
        EXPECT_FALSE(dialog->HasRun()) << c.text;
        ASSERT_EQ(job.messages.messages.size(), before + 1) << c.text;
        EXPECT_TRUE(job.messages.messages.back().text.startsWith(QString::fromUtf8(c.message)))
            << c.text << ": " << job.messages.messages.back().text.toStdString();
        dialog->DestroyWindow();
        dialog.reset();
    }
}

// Tab in the data box goes on to the next control instead of writing a tab, so that the keyboard reaches the rest
// of the dialog.
TEST_F(PlateProduction, TabLeavesTheDataBox)
{
    // The key goes to the box with the cursor at the end of the text, where a written tab would
    // show as an extra character.
    MakeTemplate();
    Open();
    auto* data = Item<QPlainTextEdit>(Dlg::IDC_DATA);
    data->setPlainText(QStringLiteral("Ana"));
    data->moveCursor(QTextCursor::End);
    QTest::keyClick(data, Qt::Key_Tab);
    EXPECT_EQ(data->toPlainText(), QStringLiteral("Ana"));
}

TEST_F(PlateProduction, ImportsThatGiveNothingSayWhy)
{
    MakeTemplate();
    Open();
    dialog->ImportFile(QStringLiteral("/nonexistent/data.csv"));
    QTemporaryDir dir;
    // The file opens but holds just spaces, a tab and line ends. It must count as having no data
    // and not as several empty records.
    WriteText(dir.filePath("blank.txt"), QStringLiteral("   \n\n\t\n"));
    dialog->ImportFile(dir.filePath("blank.txt"));
    // Asserted before the messages are indexed. The order matters too: the missing file comes
    // first, then the blank one.
    ASSERT_EQ(job.messages.messages.size(), 2u);
    EXPECT_EQ(job.messages.messages[0].text, QStringLiteral("Fallha ao abrir ficheiro para importar dados"));
    EXPECT_EQ(job.messages.messages[1].text, QStringLiteral("Falhou ao ler quaisquer dados do ficheiro"));
    EXPECT_EQ(dialog->TextData().GetRecordCount(), 0);
}

// Seven records on sheets of 2 x 2 plates give a full sheet of four and a second one of three.
// Each sheet gets its own copy of the toolpath, whose entity group names the outlines on that
// sheet.
TEST_F(PlateProduction, TheTemplatesToolpathIsCopiedForEverySheetFromThatSheetsPlates)
{
    MakeTemplate();
    std::unique_ptr<mcToolpath> toolpath = MakeSquareToolpath(QStringLiteral("Perfil"));
    auto* sources = new veEntityGroup;
    // The toolpath refers to its source by id. This ties it to the template's square and lets the
    // dialog offer it as a toolpath template.
    sources->AddId(square->GetId());
    toolpath->SetEntityGroup(sources);
    mcToolpathManager& manager = mcGetToolpathManager();
    // The manager takes the toolpath over. The unique_ptr lets go only after the call has
    // succeeded, so a refused toolpath is still freed.
    ASSERT_TRUE(manager.AddToolpath(toolpath.get()));
    toolpath.release();
    Open();
    ASSERT_EQ(dialog->ToolpathTemplates().size(), 1u);
    EXPECT_TRUE(Item<QCheckBox>(Dlg::IDC_CREATE_TOOLPATHS)->isChecked());
    Item<QPlainTextEdit>(Dlg::IDC_DATA)->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n"));
    // Automatic calculation is switched off, so that the plate counts typed next are the ones
    // used.
    if (Item<QCheckBox>(Dlg::IDC_AUTO_CALCULATE)->isChecked())
        Item<QCheckBox>(Dlg::IDC_AUTO_CALCULATE)->click();
    Item<QLineEdit>(Dlg::IDC_PLATES_X)->setText(QStringLiteral("2"));
    Item<QLineEdit>(Dlg::IDC_PLATES_Y)->setText(QStringLiteral("2"));
    Item<QPushButton>(Dlg::IDC_CALCULATE)->click();
    ASSERT_TRUE(dialog->HasRun());
    // The template's own toolpath and one copy for each of the two sheets.
    ASSERT_EQ(manager.GetCount(), 3);
    vcCadLayerManager* layers = job.doc->GetLayerManager();
    const QString names[] = {QStringLiteral("S1 - Perfil"), QStringLiteral("S2 - Perfil")};
    const int plates[] = {4, 3};
    for (int s = 0; s < 2; ++s) {
        // Index 0 is still the template's toolpath, so the copy for sheet s is at s + 1.
        mcToolpath* copy = manager.GetToolpath(s + 1);
        EXPECT_EQ(copy->GetName(), names[s]);
        auto* group = fwDynamicCast<veEntityGroup>(copy->GetEntityGroup());
        ASSERT_NE(group, nullptr);
        // One id for each plate, 4 and then 3: the text is not among the sources, since the
        // template's group named the square alone.
        EXPECT_EQ(group->GetCount(), plates[s]);
        vcCadLayer* sheet = layers->FindLayerWithName(QStringLiteral("Folha %1").arg(s + 1));
        ASSERT_NE(sheet, nullptr);
        for (const UUID& id : group->GetIds())
            EXPECT_TRUE(sheet->Find(id)) << s;
    }
    // Of the copies only the first sheet's is shown, and it becomes the current toolpath.
    EXPECT_TRUE(manager.GetToolpath(1)->IsVisible());
    EXPECT_FALSE(manager.GetToolpath(2)->IsVisible());
    EXPECT_EQ(manager.GetCurrentToolpath(), manager.GetToolpath(1));
    // One Undo takes the sheets and the toolpath copies away.
    job.doc->OnEditUndo();
    // Only the template's toolpath is left.
    EXPECT_EQ(manager.GetCount(), 1);
    EXPECT_EQ(layers->FindLayerWithName(QStringLiteral("Folha 1")), nullptr);
    EXPECT_EQ(layers->FindLayerWithName(QStringLiteral("Folha 2")), nullptr);
}

} // namespace

namespace {

TEST_F(PlateProduction, ASecondPressUndoesThePreviousRunOnlyWhileItIsTheNewestStep)
{
    MakeTemplate();
    // Remembered before the run, because the active layer may be another one afterwards.
    vcCadLayer* drawing = job.doc->GetLayerManager()->GetActiveLayer();
    Open();
    Item<QPlainTextEdit>(Dlg::IDC_DATA)->setPlainText(QStringLiteral("Ana\nBruno\n"));
    Item<QPushButton>(Dlg::IDC_CALCULATE)->click();
    ASSERT_TRUE(dialog->HasRun());
    // Something else done since: the next press leaves it alone and still replaces the sheets.
    job.doc->GetLayerManager()->SetActiveLayer(drawing);
    // Adds an undo step of its own on top of the run's. Undoing the newest step at the next press
    // would take this square away instead of the old sheets.
    job.AddSquare(50, 50, 5);
    // Taken with the new square included, so the comparison after the press shows that it
    // survived.
    const int onDrawing = drawing->GetCount();
    Item<QPushButton>(Dlg::IDC_CALCULATE)->click();
    EXPECT_EQ(drawing->GetCount(), onDrawing);
    vcCadLayer* sheet = job.doc->GetLayerManager()->FindLayerWithName(QStringLiteral("Folha 1"));
    ASSERT_NE(sheet, nullptr);
    // Two outlines: the text's variable is fed by nothing, so each plate's text is emptied away.
    EXPECT_EQ(sheet->GetCount(), 2);
    // Both plates fit on one sheet. A second sheet would mean that the new plates were put beside
    // the old ones instead of replacing them.
    EXPECT_EQ(job.doc->GetLayerManager()->FindLayerWithName(QStringLiteral("Folha 2")), nullptr);
}

} // namespace

namespace {

// A run whose copying fails part way takes everything of itself back, the clearing of the old sheets included,
// and says that nothing was made.
TEST_F(PlateProduction, ARunThatBreaksPartWayLeavesTheDrawingAsItWas)
{
    // The template is this contour alone, so every plate copied reads one BreakingContour and the
    // countdown counts plates.
    auto* breaking =
        new BreakingContour(vdContourFixture::Read(SquareFixture(0, 0, 10).toStdString()).front().release());
    vcCadLayer* drawing = job.doc->GetLayerManager()->GetActiveLayer();
    ASSERT_TRUE(drawing->AddObject(breaking, true));
    job.doc->GetSelection()->Add(breaking, true, false);
    Open();
    Item<QPlainTextEdit>(Dlg::IDC_DATA)->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n"));
    if (Item<QCheckBox>(Dlg::IDC_AUTO_CALCULATE)->isChecked())
        Item<QCheckBox>(Dlg::IDC_AUTO_CALCULATE)->click();
    Type(Dlg::IDC_PLATES_X, QStringLiteral("2"));
    Type(Dlg::IDC_PLATES_Y, QStringLiteral("2"));
    Item<QPushButton>(Dlg::IDC_CALCULATE)->click();
    // A full run comes first, to leave old sheets that the broken run can clear: five records at 2
    // x 2 make a sheet of four and one of a single plate.
    ASSERT_TRUE(dialog->HasRun());
    dialog->DestroyWindow();
    dialog.reset();
    vcCadLayerManager* layers = job.doc->GetLayerManager();
    const int layerCount = layers->GetLayerCount();
    ASSERT_EQ(layers->FindLayerWithName(QStringLiteral("Folha 1"))->GetCount(), 4);
    UUID newest{};
    // The id of the newest undo step is kept. Finding the same id after the failure shows that the
    // broken run left no step behind.
    ASSERT_TRUE(job.doc->GetLastUndoStateId(&newest));

    // The next opening's run breaks on its fourth plate, after it has cleared the old sheets.
    job.doc->ClearSelection();
    job.doc->GetSelection()->Add(breaking, true, false);
    Open();
    const size_t messagesBefore = job.messages.messages.size();
    // Set just before the press, so that no earlier read uses up the count. The plain assignment
    // also wipes out what the first run's reads took off it.
    BreakingContour::readsLeft = 4;
    Item<QPushButton>(Dlg::IDC_CALCULATE)->click();
    // Switched off again at once, so that later reads cannot fail even if the press made fewer
    // than four.
    BreakingContour::readsLeft = -1;
    EXPECT_FALSE(dialog->HasRun());
    EXPECT_EQ(dialog->LastFailure(), QStringLiteral("the plate copy broke"));
    ASSERT_EQ(job.messages.messages.size(), messagesBefore + 1);
    EXPECT_EQ(job.messages.messages.back().text, QString::fromUtf8("Nenhuns dados introduzidos para as placas ..."));
    // The layers and their contents are back to four plates and one, although the run had already
    // cleared them when it broke.
    EXPECT_EQ(layers->GetLayerCount(), layerCount);
    ASSERT_NE(layers->FindLayerWithName(QStringLiteral("Folha 1")), nullptr);
    EXPECT_EQ(layers->FindLayerWithName(QStringLiteral("Folha 1"))->GetCount(), 4);
    EXPECT_EQ(layers->FindLayerWithName(QStringLiteral("Folha 2"))->GetCount(), 1);
    UUID after{};
    ASSERT_TRUE(job.doc->GetLastUndoStateId(&after));
    EXPECT_EQ(utUuidCompare(&after, &newest), 0);
    // Nor can Redo bring the broken run back.
    EXPECT_EQ(job.doc->GetUndoManager().GetRedoCount(), 0);
}

} // namespace
