// The tool database dialog and the tool profile button, offscreen.

#include "geometry/vdContour.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcTool.h"
#include "machining/mcToolDatabaseFile.h"
#include "machining/ui/mcDrawVectorButton.h"
#include "machining/ui/mcToolDatabaseDialog.h"
#include "util/utMessageBox.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A database of one millimetre end mill of 6 mm.
QString WriteEndMillDatabase(const QTemporaryDir& dir)
{
    // The path points into the caller's QTemporaryDir, whose destructor deletes the directory, so
    // each test keeps `dir` alive for as long as the dialog uses the file.
    const QString path = dir.filePath(QStringLiteral("mill.tool_db"));
    mcToolData d;
    d.m_inMM = true;
    d.m_diameter = 6;
    // The figures later checks rest on: a stepover of 3 on a diameter of 6 is 100 * 3 / 6 = 50 %,
    // which the up-down test expects to read as "50.0".
    d.m_stepdown = 1;
    d.m_stepover = 3;
    d.m_clearStepover = 3;
    d.m_feedRate = 10;
    d.m_plungeRate = 5;
    d.m_spindleSpeed = 10000;
    d.SetName("End Mill 6");
    mcEndMillTool tool(d, 0.0, false);
    // EXPECT and not ASSERT, because a fatal assertion needs a void function and this one returns
    // the path. A failed save is recorded and the test runs on.
    EXPECT_TRUE(mcToolDatabaseFile::Save(path, {&tool}, nullptr));
    return path;
}

// A picker over the database file, on its own units, for an end mill, a ball nose or a V-bit.
mcToolDbEditor::Options PickerOptions(const QString& path)
{
    mcToolDbEditor::Options o;
    // These numbers are the item data of the dialog's type combo, so the tests look a kind up with
    // findData and not by its row. 3 is the V-bit.
    o.allowedTypes = {0, 1, 3};
    o.databasePath = path;
    o.useMachineList = false;
    o.useJobUnits = false;
    return o;
}

// Finds an up-down by its exact accessible name. Hidden buttons are found too, since findChildren
// walks the object tree and ignores visibility. Gives null when no button has the name.
QToolButton* StepButton(const QDialog& dialog, const QString& name)
{
    for (QToolButton* b : dialog.findChildren<QToolButton*>())
        if (b->accessibleName() == name)
            return b;
    return nullptr;
}

// Compares the whole text and returns the first match, shown or hidden. A label therefore has to
// be found first and its visibility asked separately, and for a text several labels share, such as
// "mm", the caller counts them itself.
QLabel* LabelWithText(const QDialog& dialog, const QString& text)
{
    for (QLabel* l : dialog.findChildren<QLabel*>())
        if (l->text() == text)
            return l;
    return nullptr;
}

TEST(ToolDatabaseDialog, PickerNewVBitApplyOKWritesTheFile)
{
    QTemporaryDir dir;
    const QString path = WriteEndMillDatabase(dir);
    // The sink is declared before the dialog, so it is destroyed after it and can still take a
    // message raised while the dialog closes.
    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);
    mcToolDbEditor::Options o = PickerOptions(path);
    mcToolDatabaseDialog dialog(o);
    // Shown with show() and not exec(), so control comes straight back and the test can drive the
    // widgets itself.
    dialog.show();
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("toolList"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->currentRow(), 0);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("new")), Qt::LeftButton);
    auto* type = dialog.findChild<QComboBox*>(QStringLiteral("type"));
    ASSERT_TRUE(type && type->isVisible());
    const int vbit = type->findData(3);
    ASSERT_GE(vbit, 0);
    type->setCurrentIndex(vbit);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it to stand for the user's pick.
    emit type->activated(vbit);
    auto* apply = dialog.findChild<QPushButton*>(QStringLiteral("apply"));
    ASSERT_TRUE(apply->isEnabled());
    QTest::mouseClick(apply, Qt::LeftButton);
    // The streamed part is evaluated only when the expectation fails, so back() is not called on
    // an empty vector.
    EXPECT_TRUE(sink.messages.empty()) << sink.messages.back().text.toStdString();
    EXPECT_EQ(list->count(), 2);
    // The new tool is appended after the end mill of row 0 and stays the current one once applied.
    EXPECT_EQ(list->currentRow(), 1);
    // Each tool of the list shows its kind's icon; the edited V-bit's picture stands in the editor.
    for (int i = 0; i < list->count(); ++i)
        EXPECT_FALSE(list->item(i)->icon().isNull()) << i;
    // The item's user data holds the icon id of its kind: 281 for the end mill and 283 for the
    // V-bit, the same numbers ListIconId gives in the next test.
    EXPECT_EQ(list->item(0)->data(Qt::UserRole).toInt(), 281);
    EXPECT_EQ(list->item(1)->data(Qt::UserRole).toInt(), 283);
    auto* picture = dialog.findChild<QLabel*>(QStringLiteral("kindPicture"));
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->pixmap().size(), QSize(64, 48));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The file is loaded afresh, so the checks see what was written and not what the dialog still
    // holds in memory.
    std::vector<std::unique_ptr<mcTool>> read;
    ASSERT_EQ(mcToolDatabaseFile::Load(path, read, nullptr), mcToolDatabaseFile::LOAD_OK);
    // Fatal on a wrong size, because the next line indexes the second tool.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1]->GetType(), VBIT);
    // The caller owns the tool the dialog hands out, hence the unique_ptr.
    std::unique_ptr<mcTool> chosen(dialog.GetSelectedTool());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->GetType(), VBIT);
}

TEST(ToolDatabaseDialog, EveryKindHasItsListIconAndTheKindsWithAPictureShowIt)
{
    // Pairs of kind and expected icon id. The radiused flat engraving tool stands for a kind
    // without an icon in the list, for which the id is 0.
    const std::pair<int, int> icons[] = {{BALL_NOSE, 280}, {END_MILL, 281},     {VBIT, 283},
                                         {FORM_TOOL, 288}, {DIAMOND_DRAG, 352}, {RADIUSED_FLAT_ENGRAVING, 0}};
    for (const auto& [kind, icon] : icons)
        EXPECT_EQ(mcToolDbEditor::ListIconId(kind), icon) << kind;
    mcToolDbEditor::Options o;
    o.allowedTypes = {0, 1, 2, 3, 4, 5, 6, 8, 9};
    o.useMachineList = false;
    o.useJobUnits = false;
    mcToolDatabaseDialog dialog(o);
    dialog.show();
    auto* type = dialog.findChild<QComboBox*>(QStringLiteral("type"));
    auto* picture = dialog.findChild<QLabel*>(QStringLiteral("kindPicture"));
    ASSERT_TRUE(type && picture);
    // One new tool is enough: the loop changes its kind again and again without applying, so only
    // the editor's response to the combo is under test.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("new")), Qt::LeftButton);
    for (int kind : o.allowedTypes) {
        const int index = type->findData(kind);
        ASSERT_GE(index, 0) << kind;
        type->setCurrentIndex(index);
        emit type->activated(index);
        // The form tool shows its profile instead of a picture.
        EXPECT_EQ(picture->isVisible(), kind != FORM_TOOL) << kind;
        if (kind != FORM_TOOL) {
            EXPECT_EQ(picture->pixmap().size(), QSize(64, 48)) << kind;
        }
    }
}

TEST(ToolDatabaseDialog, TheUpDownsUnitLabelsAndHeadingsOfTheWindow)
{
    QTemporaryDir dir;
    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);
    mcToolDbEditor::Options o = PickerOptions(WriteEndMillDatabase(dir));
    mcToolDatabaseDialog dialog(o);
    dialog.show();
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("toolList"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->accessibleDescription(), QStringLiteral("Descrição"));
    for (const char* heading : {"Geometria", "Parâmetros de Corte", "Avanços e Velocidades"}) {
        QLabel* label = LabelWithText(dialog, QString::fromUtf8(heading));
        ASSERT_TRUE(label) << heading;
        EXPECT_TRUE(label->font().bold()) << heading;
        EXPECT_TRUE(label->isVisible()) << heading;
    }
    // Edits are found by object name, unlike the up-downs and the units combo, which are found by
    // accessible name.
    auto field = [&](const char* name) { return dialog.findChild<QLineEdit*>(QString::fromLatin1(name)); };
    // The end mill: no angle row, so neither its label, its unit nor its up-down shows.
    ASSERT_TRUE(LabelWithText(dialog, QStringLiteral("graus")));
    EXPECT_FALSE(LabelWithText(dialog, QStringLiteral("graus"))->isVisible());
    EXPECT_FALSE(field("angle")->isVisible());
    ASSERT_TRUE(StepButton(dialog, QStringLiteral("Ângulo para cima")));
    EXPECT_FALSE(StepButton(dialog, QStringLiteral("Ângulo para cima"))->isVisible());
    EXPECT_TRUE(LabelWithText(dialog, QStringLiteral("r.p.m."))->isVisible());
    // The stepover's unit in the tool's units.
    int mmLabels = 0;
    // Only visible labels are counted, each adding 1 through its bool. The test asks for at least
    // two, so further rows in millimetres do not break it.
    for (QLabel* l : dialog.findChildren<QLabel*>())
        mmLabels += l->isVisible() && l->text() == QStringLiteral("mm");
    EXPECT_GE(mmLabels, 2); // pass depth and stepover

    struct Step
    {
        const char* button;
        const char* field;
        const char* before;
        const char* after;
    };
    // Each up-down steps by the editor's rules: 3 on 6 mm is 50 %, up by 2 above 10; the tool number not below 0.
    const Step steps[] = {
        {"Percentagem do avanço para cima", "stepoverPercent", "50.0", "52.0"},
        {"Percentagem do avanço para baixo", "stepoverPercent", "52.0", "50.0"},
        {"Número da Ferramenta para cima", "number", "0", "1"},
        {"Número da Ferramenta para baixo", "number", "1", "0"},
        {"Número da Ferramenta para baixo", "number", "0", "0"},
    };
    // The rows depend on their order, as each starts from the text the one before left in that
    // field: 50.0, 52.0, 50.0 for the percentage and 0, 1, 0, 0 for the number. The last row
    // clicks down at 0 and expects no change.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        QToolButton* button = StepButton(dialog, QString::fromUtf8(s.button));
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isVisible());
        EXPECT_EQ(field(s.field)->text(), QString::fromLatin1(s.before));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(field(s.field)->text(), QString::fromLatin1(s.after));
    }
    // The stepover length must agree with the percentage after both steps: 52 % of 6 mm would be
    // 3.12, and back at 50 % it is 3 again.
    EXPECT_EQ(field("stepover")->text().toDouble(), 3.0);
    // A V-bit shows its angle with the up-down: 90 goes up to 100.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("new")), Qt::LeftButton);
    auto* type = dialog.findChild<QComboBox*>(QStringLiteral("type"));
    const int vbit = type->findData(3);
    type->setCurrentIndex(vbit);
    emit type->activated(vbit);
    EXPECT_TRUE(LabelWithText(dialog, QStringLiteral("graus"))->isVisible());
    field("angle")->setText(QStringLiteral("90"));
    // setText emits textChanged but not textEdited, so the signal for typed input is emitted by
    // hand before the step is taken from 90.
    emit field("angle")->textEdited(QStringLiteral("90"));
    QTest::mouseClick(StepButton(dialog, QStringLiteral("Ângulo para cima")), Qt::LeftButton);
    EXPECT_EQ(field("angle")->text().toDouble(), 100.0);
    // The clear stepover row of the V-bit has its own up-down.
    EXPECT_TRUE(StepButton(dialog, QStringLiteral("Percentagem do avanço de limpeza para cima"))->isVisible());
    // Inches: the unit labels follow.
    auto* units = dialog.findChild<QComboBox*>();
    // The window has more than one combo, the tool type among them, so the units combo is picked
    // by its accessible name.
    for (QComboBox* c : dialog.findChildren<QComboBox*>())
        if (c->accessibleName() == QStringLiteral("Unidades"))
            units = c;
    units->setCurrentIndex(1);
    emit units->activated(1);
    EXPECT_TRUE(LabelWithText(dialog, QStringLiteral("polegadas")));
}

TEST(ToolDatabaseDialog, ALockedDatabaseGreysTheUnitsRatesAndUpDowns)
{
    QTemporaryDir dir;
    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);
    mcToolDbEditor::Options o = PickerOptions(WriteEndMillDatabase(dir));
    // Set before the dialog is built, since the options reach it through the constructor.
    o.databaseLocked = true;
    mcToolDatabaseDialog dialog(o);
    dialog.show();
    for (QComboBox* c : dialog.findChildren<QComboBox*>())
        EXPECT_FALSE(c->isEnabled()) << c->accessibleName().toStdString();
    // Counting the buttons keeps the loop from passing without having tested one, for example
    // after a change of their names.
    int steps = 0;
    for (QToolButton* b : dialog.findChildren<QToolButton*>()) {
        if (!b->accessibleName().endsWith(QStringLiteral(" para cima")) &&
            !b->accessibleName().endsWith(QStringLiteral(" para baixo")))
            continue;
        // The "Mover" buttons share the endings but are not up-downs of a field, so they are
        // neither tested nor counted.
        if (b->accessibleName().startsWith(QStringLiteral("Mover")))
            continue;
        ++steps;
        EXPECT_FALSE(b->isEnabled()) << b->accessibleName().toStdString();
    }
    // Eight is an up and a down for four fields: angle, stepover percentage, clear stepover
    // percentage and tool number. Those of hidden rows count as well.
    EXPECT_EQ(steps, 8);
}

// The dark pixels of a button's drawing.
QImage Paint(const mcDrawVectorButton& button, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so without the white fill DarkColumns could count noise.
    image.fill(Qt::white);
    QPainter painter(&image);
    // Drawn straight into the image through DrawItem, so the button need not be shown.
    button.DrawItem(painter, QRect(0, 0, w, h));
    return image;
}

// Returns how many columns hold at least one pixel darker than mid grey, with the outermost ones
// in `first` and `last`, both inclusive. A blank image gives 0, with `first` equal to the width
// and `last` at -1.
int DarkColumns(const QImage& image, int* first, int* last)
{
    int count = 0;
    *first = image.width();
    *last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                *first = std::min(*first, x);
                *last = std::max(*last, x);
                ++count;
                // One dark pixel settles the column, so a vertical line counts once and not once
                // for each row.
                break;
            }
    return count;
}

TEST(DrawVectorButton, ScalesToFitAndMirrorsSymmetrically)
{
    mcDrawVectorButton button;
    int first, last;
    EXPECT_EQ(DarkColumns(Paint(button, 42, 42), &first, &last), 0);
    // A profile 1 wide and 2 high: from the tip out and up.
    vdContour contour(0.001);
    contour.AddLine(gePoint3(0, 0, 0), gePoint3(1, 0, 0));
    contour.AddLine(gePoint3(1, 0, 0), gePoint3(1, 2, 0));
    button.SetProfileFromContour(&contour);
    ASSERT_FALSE(button.GetPoints().empty());
    button.SetMirrored(false);
    QImage plain = Paint(button, 42, 42);
    DarkColumns(plain, &first, &last);
    // The drawing keeps a pixel free at each side of the 42, leaving 40. Height 2 gives a scale of
    // 20, so the profile of width 1 runs from column 1 to about 21.
    EXPECT_EQ(first, 1);
    EXPECT_NEAR(last, 1 + 20, 1); // scaled by the height: 40 / 2
    button.SetMirrored(true);
    QImage mirrored = Paint(button, 42, 42);
    DarkColumns(mirrored, &first, &last);
    EXPECT_NEAR(first, 1, 1); // twice the width fits: scale 20
    EXPECT_NEAR(last, 41, 1);
    // The mirror axis is column 21, so column x is compared with 42 - x: 1 with 41, 20 with 22.
    // Column 0 is left out because its partner, 42, lies outside the image.
    for (int y = 0; y < 42; ++y)
        for (int x = 1; x < 41; ++x)
            EXPECT_EQ(qGray(mirrored.pixel(x, y)) < 128, qGray(mirrored.pixel(42 - x, y)) < 128) << x << "," << y;
    button.ClearProfile();
    EXPECT_EQ(DarkColumns(Paint(button, 42, 42), &first, &last), 0);
}

} // namespace
