// The drawing forms' windows offscreen: the shared form controls, the shape forms with their tools on the 2D
// view, and the polyline form.

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadPolyline.h"
#include "drawing/vcSelectionList.h"
#include "forms/PolygonForm.h"
#include "forms/ui/CFontCtrl.h"
#include "forms/ui/uiFilletForm.h"
#include "forms/ui/uiFontPreviewCombo.h"
#include "forms/ui/uiLargeEditDialog.h"
#include "forms/ui/uiMeasureForm.h"
#include "forms/ui/uiPolylineForm.h"
#include "forms/ui/uiShapeForms.h"
#include "forms/ui/uiTrimForm.h"
#include "geometry/vdContour.h"
#include "tests/forms/fmViewFixture.h"
#include "util/ui/utBitmapResource.h"
#include "util/ui/utTaskPanelDlgImage.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"
#include "util/utUnits.h"
#include "view2d/vcCadPolylineTool.h"
#include "view2d/vcCadShapeTools.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcSnap.h"
#include "view2d/vcStandInDocument.h"
#include "view2d/vcTrimTool.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// The 8 point font has to be on the dialog before the controls are built, because the point is
// that making a control bold changes the weight alone and leaves the size inherited from its
// parent.
TEST(FormControls, BoldLabelKeepsTheDialogsFontSize)
{
    QDialog dialog;
    QFont f = dialog.font();
    f.setPointSize(8);
    dialog.setFont(f);
    auto* label = new CBoldCtrl<QLabel>(QStringLiteral("Tamanho"), &dialog);
    EXPECT_EQ(label->font().weight(), QFont::Bold);
    EXPECT_EQ(label->font().pointSize(), 8);
    EXPECT_EQ(label->text(), QStringLiteral("Tamanho"));
    // Made without a parent, it takes the dialog's font when put into it.
    auto* later = new CBoldCtrl<QRadioButton>(QStringLiteral("Recto"));
    // Qt resolves a child's font again when its parent changes: attributes the control set itself,
    // here the weight, stay, while the rest, here the size of 8, come from the new parent. From
    // then on the dialog also owns and deletes the button.
    later->setParent(&dialog);
    EXPECT_EQ(later->font().pointSize(), 8);
    EXPECT_EQ(later->font().weight(), QFont::Bold);
    // This one lives on the stack although it has a parent. That works because it is declared
    // after the dialog: it is destroyed first and takes itself off the dialog's child list, so it
    // is not deleted twice.
    CFontCtrl<QLabel> plain(QStringLiteral("x"), &dialog);
    // The third argument arrives as a height in pixels, which is why it is read back with
    // pixelSize(); a QFont sized in pixels reports -1 as its point size.
    plain.SetFontFlags(kFontItalic | kFontUnderline, kFontBold, 20);
    EXPECT_TRUE(plain.font().italic());
    EXPECT_TRUE(plain.font().underline());
    EXPECT_EQ(plain.font().pixelSize(), 20);
}

TEST(FormControls, FontPreviewListAndTheClosedBox)
{
    uiFontPreviewCombo combo;
    EXPECT_EQ(combo.GetSampleText(), QStringLiteral("abcdeABCDE"));
    EXPECT_EQ(combo.GetStyle(), 2);
    combo.SetFontHeight(25, true);
    ASSERT_GT(combo.count(), 0); // the test machine has scalable fonts
    EXPECT_EQ(combo.currentIndex(), 0);
    // A row is 4 pixels higher than the font: 25 + 4 = 29.
    EXPECT_EQ(combo.ItemHeight(), 29);
    for (int i = 0; i < combo.count(); ++i) {
        EXPECT_FALSE(combo.itemText(i).startsWith('@'));
        EXPECT_TRUE(QFontDatabase::isScalable(combo.itemText(i)));
    }
    // Style 2: in the list the sample follows the widest name, in the closed box the name's own width.
    const QString face = combo.itemText(0);
    int nameX = 0, sampleX = 0;
    // The third argument chooses between a list row (false) and the closed box (true). In a row
    // the samples line up in one column, since each starts after the widest name.
    combo.TextPositions(face, 0, false, &nameX, &sampleX);
    EXPECT_EQ(nameX, 25);
    EXPECT_EQ(sampleX, 15 + combo.WidestName() + 20);
    combo.TextPositions(face, 0, true, &nameX, &sampleX);
    // The name is measured in the combo's own font, not in the face it names, so the expected
    // offset must use the combo's metrics too.
    EXPECT_EQ(sampleX, 15 + QFontMetrics(combo.font()).horizontalAdvance(face) + 20);
    const int bar = combo.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &combo);
    // The 35 is the same 15 + 20 that places the sample in a row: a row needs 35, the widest name
    // and the widest sample, and the scroll bar's width is added so that it covers none of them.
    EXPECT_EQ(combo.DropDownWidth(), bar + combo.WidestName() + combo.WidestSample() + 35);
    // Style 4 shows no name, which is reported as an x of -1, and the sample moves to 25, where
    // the name stood in style 2.
    combo.SetStyle(4);
    combo.TextPositions(face, 0, true, &nameX, &sampleX);
    EXPECT_EQ(nameX, -1);
    EXPECT_EQ(sampleX, 25);
    // The icon strips: the first 15 pixels, white transparent.
    utSetBitmapResourceSource([](unsigned id) {
        QImage strip(30, 12, QImage::Format_RGB32);
        strip.fill(Qt::white);
        strip.setPixel(2, 2, id == 341 ? qRgb(0, 0, 255) : qRgb(255, 0, 0));
        return strip;
    });
    const QImage icon = uiFontPreviewCombo::IconOf(341).toImage();
    EXPECT_EQ(icon.width(), 15);
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    // The mask drops the alpha byte, leaving the colour alone to compare.
    EXPECT_EQ(icon.pixel(2, 2) & 0xFFFFFF, 0x0000FFu);
    utSetBitmapResourceSource({});
    combo.resize(300, 40);
    combo.show();
    QImage shot(combo.size(), QImage::Format_ARGB32);
    combo.render(&shot); // the closed box paints without a crash
}

// The text must come back with its line break unchanged, and long lines must not be wrapped. The
// buttons are looked up by their captions, so their order does not matter but their wording does.
TEST(FormControls, LargeEditDialog)
{
    uiLargeEditDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Editar Texto"));
    dialog.SetText(QStringLiteral("one\ntwo"));
    EXPECT_EQ(dialog.GetText(), QStringLiteral("one\ntwo"));
    QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    QStringList texts;
    for (QPushButton* b : buttons)
        texts << b->text();
    EXPECT_TRUE(texts.contains("OK"));
    EXPECT_TRUE(texts.contains("Cancelar"));
    EXPECT_EQ(dialog.Editor()->lineWrapMode(), QPlainTextEdit::NoWrap);
}

// Both helpers send the mouse to whatever tool is current at the moment of the call, so a test
// must have created its form first: Create is what puts the form's tool in place. The base class
// is named in the calls because these shorter versions hide its functions of the same name.
class DrawingForms : public fmViewFixture
{
protected:
    void Drag(gePoint2 a, gePoint2 b) { fmViewFixture::Drag(Current(), a, b); }
    void Click(gePoint2 a) { fmViewFixture::Click(Current(), a); }
};

// Follows one form through its whole life: creating it installs the tool, a drag draws and selects
// a shape, the button then changes that shape instead of adding one, and Escape gives the tool
// back. The later steps use the object left by the earlier ones, so their order matters.
TEST_F(DrawingForms, RectangleFormWithItsTool)
{
    RectangleEllipseForm form(&doc, true);
    int closes = 0;
    form.closeRequested = [&closes] { ++closes; };
    ASSERT_TRUE(form.Create(234, nullptr));
    EXPECT_TRUE(Current()->IsNamed("vcDrawRectangleTool"));
    EXPECT_EQ(vcDrawingForm::Shown(), &form);
    EXPECT_EQ(form.Button(1)->text(), QStringLiteral("Criar"));
    // The anchor radios in the form's order: 1093 is bottom right (index 2), 1092 bottom left (index 3).
    QTest::mouseClick(form.Radio(1093), Qt::LeftButton);
    EXPECT_EQ(form.Model().anchor, 2);
    form.Radio(1094)->setChecked(true);
    // A drag fills the form and draws the rectangle, selected alone.
    Drag(gePoint2(0, 0), gePoint2(10, 5));
    ASSERT_EQ(Layer()->GetObjects().GetCount(), 1);
    // The size comes from mouse positions on the view, hence the loose 0.3; sizes typed into the
    // forms are compared to 1e-9 elsewhere.
    EXPECT_NEAR(form.Edit(1096)->text().toDouble(), 10.0, 0.3);
    EXPECT_EQ(form.Button(1)->text(), QStringLiteral("Aplicar"));
    // Typed round corners on the selected rectangle: one batch, same identifier, layer and colour.
    vcCadContour* old = Last();
    // The colour and a copy of the identifier are taken before the apply, as marks to recognise
    // the object by. After the click the test asks Last() again and does not go back to the old
    // pointer, so it holds whether the object was changed or replaced.
    old->SetColour(0x123456);
    const UUID id = old->GetId();
    form.Radio(1451)->setChecked(true);
    EXPECT_TRUE(form.Edit(1453)->isEnabled());
    form.Edit(1453)->setText("2");
    const int undos = doc.Undo().GetUndoCount();
    QTest::mouseClick(form.Button(1), Qt::LeftButton);
    EXPECT_EQ(doc.Undo().GetUndoCount(), undos + 1);
    ASSERT_EQ(Layer()->GetObjects().GetCount(), 1);
    double r = 0;
    EXPECT_TRUE(IsRectangleContour(Last()->GetContourConst(), &r));
    EXPECT_DOUBLE_EQ(r, 2.0);
    EXPECT_EQ(std::memcmp(&Last()->GetId(), &id, sizeof id), 0);
    EXPECT_EQ(Last()->GetColour(), COLORREF(0x123456));
    // A width of 0 disables the button.
    form.Edit(1096)->clear();
    // Keys are typed here, not set with setText, because QLineEdit emits textEdited only for a
    // user's edit; the form sees the same signals as in real use.
    QTest::keyClicks(form.Edit(1096), "0");
    EXPECT_FALSE(form.Button(1)->isEnabled());
    // Escape in the tool closes the form and goes back to the selection tool.
    Current()->OnKeyDown(&view, kVkEscape, 1, 0, QPoint(), gePoint2());
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(Current()->IsNamed("vcSelectTool"));

    // An ellipse form opened over a selected rectangle clears the selection; over an ellipse it loads it.
    doc.GetSelection()->Add(Last(), true, false);
    RectangleEllipseForm ellipseForm(&doc, false);
    ASSERT_TRUE(ellipseForm.Create(425, nullptr));
    EXPECT_EQ(doc.GetSelection()->GetCount(), 0);
    EXPECT_FALSE(ellipseForm.GetDlgItem(1453)); // no corner group
    Drag(gePoint2(-20, -20), gePoint2(-14, -16));
    ASSERT_TRUE(IsEllipseContour(Last()->GetContourConst()));
    RectangleEllipseForm again(&doc, false);
    ASSERT_TRUE(again.Create(425, nullptr));
    EXPECT_EQ(doc.GetSelection()->GetCount(), 1);
    // Compared with the contour actually drawn and not with the 6 units of the drag, so the tight
    // 1e-9 holds whatever the mouse positions were rounded to.
    EXPECT_NEAR(again.Model().width, Last()->GetContourConst()->BoundingBox2D().XLength(), 1e-9);
}

// The insertion point and the corner type are two sets of radios in one form: a choice in either, by click, by
// Space or by the accessibility action, checks that radio and leaves the other set's choice alone.
TEST_F(DrawingForms, RectangleFormRadioSetsChooseSeparately)
{
    RectangleEllipseForm form(&doc, true);
    ASSERT_TRUE(form.Create(234, nullptr));
    form.show();
    const struct
    {
        const char* name;
        std::function<void(QRadioButton*)> choose;
    } ways[] = {
        {"click", [](QRadioButton* r) { QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(8, r->height() / 2)); }},
        {"space",
         [](QRadioButton* r) {
             r->setFocus();
             QTest::keyClick(r, Qt::Key_Space);
         }},
        {"accessibility action",
         [](QRadioButton* r) {
             QAccessibleInterface* a = QAccessible::queryAccessibleInterface(r);
             // A failed ASSERT returns from this lambda only, not from the test; the checks in the
             // loop then fail as well and name the way in the trace.
             ASSERT_TRUE(a && a->actionInterface());
             // The press is an animated click: it lands once its timer has run.
             a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
             QTRY_VERIFY_WITH_TIMEOUT(r->isChecked(), 2000);
         }},
    };
    int anchor = 0;
    int corner = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Both sets move on by one in each round, so every choice is a real change. The anchors go
        // 1, 2, 3 and the corners 1, 2, 0; in the second round, for example, anchor 2 is chosen
        // while corner 1 from the first round must still be checked.
        anchor = (anchor + 1) % 5;
        way.choose(form.Radio(RectangleEllipseForm::kAnchorIds[anchor]));
        EXPECT_TRUE(form.Radio(RectangleEllipseForm::kAnchorIds[anchor])->isChecked());
        EXPECT_EQ(form.Model().anchor, anchor);
        // Corner still holds the previous round's choice here; it must be advanced only after this
        // check. In the first round it is 0, so this also proves that the form opens with 1450
        // checked.
        EXPECT_TRUE(form.Radio(1450 + corner)->isChecked());
        corner = (corner + 1) % 3;
        way.choose(form.Radio(1450 + corner));
        EXPECT_TRUE(form.Radio(1450 + corner)->isChecked());
        EXPECT_EQ(form.Model().cornerType, corner);
        EXPECT_TRUE(form.Radio(RectangleEllipseForm::kAnchorIds[anchor])->isChecked());
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(form.Radio(RectangleEllipseForm::kAnchorIds[i])->isChecked(), i == anchor) << i;
    }
}

TEST_F(DrawingForms, CircleFormDiameterModeAndClicks)
{
    // The mode is shared by all circle forms through this reference, so the test sets it to a
    // known value first and puts it back at the end.
    CircleModel::UseDiameter() = 0;
    {
        uiCircleForm form(&doc);
        ASSERT_TRUE(form.Create(236, nullptr));
        EXPECT_TRUE(Current()->IsNamed("vcDrawCircleTool"));
        QTest::mouseClick(form.Radio(1010), Qt::LeftButton);
        EXPECT_EQ(qobject_cast<QLabel*>(form.GetDlgItem(1011))->text(), QStringLiteral("D:"));
        form.Edit(1008)->clear();
        QTest::keyClicks(form.Edit(1008), "10");
        QTest::mouseClick(form.Button(1), Qt::LeftButton);
        ASSERT_EQ(Layer()->GetObjects().GetCount(), 1);
        EXPECT_NEAR(Last()->GetContourConst()->BoundingBox2D().XLength(), 10.0, 1e-9);
        // What is stored is the mode and the radius, whatever the edit shows: 10 typed as a
        // diameter draws a circle 10 wide and is saved as a radius of 5.
        EXPECT_EQ(utGetProfileInt("uiCircleForm", "UseDiameter", 0), 1);
        EXPECT_DOUBLE_EQ(utGetProfileDouble("uiCircleForm", "Radius", 0), 5.0);
        // A click with the tool places the form's circle there.
        Click(gePoint2(20, 10));
        ASSERT_EQ(Layer()->GetObjects().GetCount(), 2);
        EXPECT_NEAR(Last()->GetContourConst()->BoundingBox2D().Centre().x, 20.0, 0.3);
        EXPECT_EQ(form.Button(1)->text(), QStringLiteral("Aplicar")); // the new circle is selected
        // An empty edit beeps and does nothing.
        form.Edit(1006)->clear();
        QTest::mouseClick(form.Button(1), Qt::LeftButton);
        EXPECT_EQ(Layer()->GetObjects().GetCount(), 2);
    }
    EXPECT_TRUE(Current()->IsNamed("vcSelectTool")); // the form's tool does not outlive it
    // With the shared mode back at 0, the next form can only open in diameter mode by reading the
    // stored value 1.
    CircleModel::UseDiameter() = 0;
    uiCircleForm next(&doc);
    ASSERT_TRUE(next.Create(236, nullptr));
    EXPECT_TRUE(next.Radio(1010)->isChecked());
    // With a circle selected the edits could show that circle's size. Clearing the selection makes
    // WriteControls show the form's own stored size, the radius 5 as the diameter 10.0.
    doc.ClearSelection();
    next.WriteControls();
    EXPECT_EQ(next.Edit(1008)->text(), QStringLiteral("10.0"));
    CircleModel::UseDiameter() = 0;
}

// The forms' pictures stand in rows of their own below the controls that choose them, never over the first
// controls of the form.
TEST_F(DrawingForms, PicturesStandBelowTheirChoicesAtTheirPlaces)
{
    // The form needs its size, a show and a round of events before the positions are read, since
    // Qt lays out the controls only then. The last argument is the control that the pictures must
    // stand below.
    const auto placed = [](utTaskPanelDlg& form, std::initializer_list<int> ids, QWidget* above) {
        form.resize(240, form.sizeHint().height());
        form.show();
        QApplication::processEvents();
        for (int id : ids) {
            const utTaskPanelDlgImage* image = form.FindImage(unsigned(id));
            ASSERT_NE(image, nullptr) << id;
            EXPECT_GE(image->GetRect().top(), above->geometry().bottom()) << id;
            EXPECT_LE(image->GetRect().right(), form.width()) << id;
        }
    };
    {
        uiCircleForm form(&doc);
        ASSERT_TRUE(form.Create(236, nullptr));
        placed(form, {172, 173}, form.Edit(1008));
    }
    {
        RectangleEllipseForm form(&doc, true);
        ASSERT_TRUE(form.Create(234, nullptr));
        placed(form, {435, 436, 437}, form.Edit(1453));
    }
    {
        uiFilletForm form(&doc);
        ASSERT_TRUE(form.Create(480, nullptr));
        placed(form, {590, 591, 592}, form.Edit(1008));
    }
}

TEST_F(DrawingForms, PolygonAndStarForms)
{
    {
        uiPolygonForm form(&doc);
        ASSERT_TRUE(form.Create(478, nullptr));
        form.Edit(1571)->clear();
        QTest::keyClicks(form.Edit(1571), "2"); // becomes 3
        EXPECT_EQ(form.Edit(1571)->text(), QStringLiteral("3"));
        // The up arrow adds a side; the down arrow below 3 is refused.
        auto* spin = static_cast<QAbstractSpinBox*>(form.GetDlgItem(1572));
        ASSERT_TRUE(spin);
        // The steps run 3, refused, 3, then 4, then 3 again. The refusal is checked in the edit
        // and the step up in the model, so both sides are seen to follow the arrows.
        spin->stepDown();
        EXPECT_EQ(form.Edit(1571)->text(), QStringLiteral("3"));
        spin->stepUp();
        EXPECT_EQ(form.Model().sides, 4);
        spin->stepDown();
        QTest::mouseClick(form.Button(1), Qt::LeftButton);
        ASSERT_EQ(Layer()->GetObjects().GetCount(), 1);
        EXPECT_TRUE(IsPolygonObject(Last()));
        // Unlike the rectangle and circle forms, this one does not leave its new object selected,
        // so its button goes on creating.
        EXPECT_EQ(doc.GetSelection()->GetCount(), 0);
    }
    uiStarForm star(&doc);
    ASSERT_TRUE(star.Create(479, nullptr));
    star.Edit(1576)->setText("150");
    // ReadControls does more than read: it limits the percentage to 99 in the model and writes the
    // limited value back into the edit.
    star.ReadControls();
    EXPECT_EQ(star.Model().percent, 99);
    EXPECT_EQ(star.Edit(1576)->text(), QStringLiteral("99"));
    star.Edit(1576)->setText("40");
    star.ReadControls(); // the data exchange of the next control change
    Drag(gePoint2(0, 0), gePoint2(0, 10));
    ASSERT_EQ(Layer()->GetObjects().GetCount(), 2);
    double outer = 0, inner = 0;
    int points = 0;
    ASSERT_TRUE(StarForm::RecogniseStar(Last()->GetContourConst(), nullptr, &outer, &inner, &points));
    // The percentage is the inner radius as a share of the outer one, so 40 must give 0.4. The
    // ratio does not depend on how long the drag came out, which is why it can be checked to 1e-9.
    EXPECT_NEAR(inner / outer, 0.4, 1e-9);
    // The selected star loads into the form.
    EXPECT_EQ(star.Edit(1576)->text(), QStringLiteral("40"));
    EXPECT_EQ(star.Button(1)->text(), QStringLiteral("Aplicar"));
}

// "Criar" of the shape forms checks every field as the job setup does: a size that is not a finite number, is
// beyond 1000 times the job's extent or is not above 0 gets the field's message with the focus on the field, and
// nothing is drawn; the same form then draws with a good value.
TEST_F(DrawingForms, ShapeFormsRefuseValuesTheyCannotDraw)
{
    struct FormCase
    {
        const char* name;
        // A factory and not a ready form, because creating a form makes its tool current; only one
        // may exist at a time while the cases run.
        std::function<uiDrawingFormBase*()> make;
        unsigned templateId;
        int field;
        const char* label; // the field's name in the message
        const char* good;
    };
    const FormCase forms[] = {
        {"rectangle", [this] { return new RectangleEllipseForm(&doc, true); }, 234, 1096, "Largura (X)", "10"},
        {"ellipse", [this] { return new RectangleEllipseForm(&doc, false); }, 425, 1097, "Altura (Y)", "10"},
        {"circle", [this] { return new uiCircleForm(&doc); }, 236, 1008, "R", "5"},
        {"polygon", [this] { return new uiPolygonForm(&doc); }, 478, 1453, "Raio", "5"},
        {"star", [this] { return new uiStarForm(&doc); }, 479, 1453, "Raio Exterior", "5"},
        {"rectangle's corner", [this] { return new RectangleEllipseForm(&doc, false); }, 425, 1100, "X", "0"},
    };
    // The job is 100 wide: sizes up to 100 000.
    const char* const bad[] = {"1e308", "100001", "nan", "inf", "1e400", "abc", "0", "-3"};
    for (const FormCase& c : forms) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<uiDrawingFormBase> form(c.make());
        ASSERT_TRUE(form->Create(c.templateId, nullptr));
        form->show();
        // The mode is kept in the profile between forms, so the circle form may open with its
        // diameter; the expected message starts with "R:" and needs the radius mode. The other
        // forms have no such radio and skip this.
        if (QRadioButton* radius = form->Radio(1009)) // the circle's size as its radius, "R:"
            radius->click();
        // Every size field starts from a value it takes, so that the field under test is the one refused.
        for (int size : {1096, 1097, 1008, 1453})
            if (QLineEdit* other = form->Edit(size); other && other->isEnabled())
                other->setText(QStringLiteral("10"));
        QLineEdit* edit = form->Edit(c.field);
        ASSERT_NE(edit, nullptr);
        const int before = Layer()->GetObjects().GetCount();
        for (const char* text : bad) {
            // A coordinate may be 0 or below.
            const bool coordinate = c.field == 1100;
            if (coordinate && (QByteArray(text) == "0" || QByteArray(text) == "-3"))
                continue;
            SCOPED_TRACE(text);
            utRecordingMessageSink messages;
            // Declared after the sink it points to, so it is destroyed first and the sink is never
            // used after its end. Both are made anew for each value, which is what lets the count
            // below be exactly 1.
            utScopedMessageSink scoped(&messages);
            edit->setText(QString::fromLatin1(text));
            // The form disables the button for some of these values by itself, as for a width of
            // 0, and a click on a disabled button does nothing. Enabling it by hand makes sure
            // that the check behind the click is tested as well.
            form->Button(1)->setEnabled(true);
            QTest::mouseClick(form->Button(1), Qt::LeftButton);
            EXPECT_EQ(Layer()->GetObjects().GetCount(), before);
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_TRUE(messages.messages[0].text.startsWith(QString::fromUtf8(c.label) + u':'))
                << qPrintable(messages.messages[0].text);
            // When no window has the focus, as can happen offscreen, no edit can report it, so the
            // focus is demanded only if there is a focus window.
            EXPECT_TRUE(edit->hasFocus() || !QApplication::focusWindow());
        }
        edit->setText(QString::fromLatin1(c.good));
        // Brings the model and the button's state up to date with the text just set. The button is
        // not forced this time: the good value has to enable it through the form's own rules.
        form->ReadControls();
        form->UpdateControls();
        ASSERT_TRUE(form->Button(1)->isEnabled());
        QTest::mouseClick(form->Button(1), Qt::LeftButton);
        EXPECT_EQ(Layer()->GetObjects().GetCount(), before + 1);
        // The next form would load an object that is still selected and then apply to it instead
        // of adding one, which would break the count.
        doc.ClearSelection();
        form.reset();
    }
}

TEST_F(DrawingForms, PolylineFormRulesAndReadouts)
{
    // Made on the heap because its deletion is a step of the test: what the unfinished polyline
    // becomes is checked after it.
    auto* form = new uiPolylineForm(&doc);
    ASSERT_TRUE(form->Create(457, nullptr));
    auto* tool = dynamic_cast<vcDrawPolylineTool*>(Current());
    ASSERT_TRUE(tool);
    // No point yet: only X/Y entry.
    EXPECT_TRUE(form->Edit(1513)->isEnabled());
    EXPECT_FALSE(form->Edit(1005)->isEnabled());
    EXPECT_FALSE(form->Button(1134)->isEnabled());
    form->EnterMode(1);
    form->Edit(1513)->setText("0");
    form->Edit(1514)->setText("0");
    EXPECT_TRUE(form->Button(1134)->isEnabled());
    QTest::mouseClick(form->Button(1134), Qt::LeftButton);
    ASSERT_TRUE(tool->GetPolyline());
    // The edits still hold 0 and 0, the point just added, and a span of no length is refused.
    EXPECT_FALSE(form->Button(1134)->isEnabled()); // the same point again
    form->EnterMode(2);
    // The angle is refused at 370 and accepted at -90. From (0, 0), 10 units at -90 degrees end at
    // (0, -10), the value checked below.
    form->Edit(1005)->setText("370");
    form->Edit(1204)->setText("10");
    EXPECT_FALSE(form->Button(1134)->isEnabled());
    form->Edit(1005)->setText("-90");
    EXPECT_TRUE(form->Button(1134)->isEnabled());
    QTest::mouseClick(form->Button(1134), Qt::LeftButton);
    EXPECT_NEAR(tool->Builder().GetEndPoint().y, -10.0, 1e-9);
    EXPECT_TRUE(form->Button(1135)->isEnabled());
    // Read-outs follow the tool's cursor.
    tool->OnMouseMove(&view, 0, Px(-5, -10), view.ScreenToWorld(Px(-5, -10)));
    EXPECT_EQ(qobject_cast<QLabel*>(form->GetDlgItem(1524))->text(), QStringLiteral("180.0"));
    // The cursor stands on the last point itself, where there is no direction to measure; the
    // read-out must still be a plain 0.0.
    form->SetCursorPosition(gePoint2(0, -10), nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(form->GetDlgItem(1525))->text(), QStringLiteral("0.0"));
    // Undo takes the last point back.
    QTest::mouseClick(form->Button(1136), Qt::LeftButton);
    // Only the start point is left, so the button 1135, enabled once there was a span, must be
    // disabled again.
    EXPECT_TRUE(tool->GetPolyline()->IsSinglePoint());
    EXPECT_FALSE(form->Button(1135)->isEnabled());
    form->EnterMode(3);
    form->Edit(1515)->setText("4");
    form->Edit(1516)->setText("0");
    QTest::mouseClick(form->Button(1134), Qt::LeftButton);
    // Closing the form keeps the two-point polyline.
    delete form;
    ASSERT_EQ(Layer()->GetObjects().GetCount(), 1);
    // Count() gives spans, not points: two points make one span. The tool pointer must not be used
    // after the delete, as the form's tool goes with it.
    EXPECT_EQ(Last()->GetContourConst()->Count(), 1);
    EXPECT_TRUE(Current()->IsNamed("vcSelectTool"));
}

// Every control a user reaches carries a name a screen reader can say.
void ExpectNamedControls(const QWidget& form)
{
    for (QWidget* w : form.findChildren<QWidget*>()) {
        // isVisibleTo asks whether the control would show if the form did, so this works on a form
        // that was never shown. Labels are passed over, and a button without an accessible name
        // counts as named by its text, as Qt reports it.
        if (qobject_cast<QLabel*>(w) || !w->isVisibleTo(&form))
            continue;
        QString name = w->accessibleName();
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && name.isEmpty())
            name = b->text();
        EXPECT_FALSE(name.isEmpty()) << w->metaObject()->className();
    }
}

TEST_F(DrawingForms, FilletFormRadiusDefaultsTypesAndItsRegistry)
{
    // A radius remembered from earlier use would win over the default, so both places that keep
    // it, the shared value and the profile, are set to 0 to make this a first use with 5.0.
    uiFilletForm::SetSharedRadius(0.0);
    utWriteProfileDouble("uiFilletForm", "FilletRadius", 0.0);
    vcCadContour* square = new vcCadContour(new vdContour(-1, 0.001));
    square->GetContour()->MoveTo(gePoint3(0, 0, 0));
    // The last point repeats the first, which closes the square with its fourth span; the counts
    // of 4 below rest on that.
    for (const gePoint2 p : {gePoint2(10, 0), gePoint2(10, 10), gePoint2(0, 10), gePoint2(0, 0)})
        square->GetContour()->LineTo(gePoint3(p, 0));
    Layer()->AddObject(square, false);
    {
        uiFilletForm form(&doc);
        ASSERT_TRUE(form.Create(480, nullptr));
        EXPECT_TRUE(Current()->IsNamed("vcFilletTool"));
        EXPECT_EQ(form.Edit(uiFilletForm::kRadiusEdit)->text(), QStringLiteral("5.0"));
        EXPECT_EQ(form.Edit(uiFilletForm::kRadiusEdit)->accessibleName(),
                  QStringLiteral("Arredondar/Raio da Ferramenta:"));
        ExpectNamedControls(form);
        EXPECT_TRUE(form.Radio(1883)->isChecked());
        // Typing 0 leaves every corner refused until a positive radius is typed.
        form.Edit(uiFilletForm::kRadiusEdit)->setText(QStringLiteral("0"));
        Click(gePoint2(10, 0));
        EXPECT_EQ(square->GetSpanCount(), 4);
        form.Edit(uiFilletForm::kRadiusEdit)->setText(QStringLiteral("abc"));
        Click(gePoint2(10, 0));
        EXPECT_EQ(square->GetSpanCount(), 4);
        form.Edit(uiFilletForm::kRadiusEdit)->setText(QStringLiteral("2"));
        QTest::mouseClick(form.Radio(1884), Qt::LeftButton, {}, QPoint(8, form.Radio(1884)->height() / 2));
        EXPECT_EQ(form.GetFilletType(), 1);
        // For this type the radius given to the tool is the typed one times the square root of 2,
        // about 2.83 for 2. The profile below still gets the typed 2.0, so reopening the form does
        // not multiply it again.
        EXPECT_NEAR(form.GetFilletRadius(), 2.0 * std::sqrt(2.0), 1e-12);
        Click(gePoint2(10, 0));
        // A treated corner gains a span between its two sides: 4 + 1 = 5.
        EXPECT_EQ(square->GetSpanCount(), 5);
        QTest::mouseClick(form.Radio(1885), Qt::LeftButton, {}, QPoint(8, form.Radio(1885)->height() / 2));
        QTest::mouseClick(form.Button(2), Qt::LeftButton);
        EXPECT_TRUE(Current()->IsNamed("vcSelectTool"));
        EXPECT_EQ(utGetProfileInt("uiFilletForm", "FilletType", -1), 2);
        EXPECT_DOUBLE_EQ(utGetProfileDouble("uiFilletForm", "FilletRadius", 0), 2.0);
    }
    // A new form starts with a normal fillet and the radius typed before; an inch job's first use is 0.2.
    uiFilletForm again(&doc);
    ASSERT_TRUE(again.Create(480, nullptr));
    // Type 2 was stored when the form closed, yet the new form starts with 0: the radius is
    // carried over, the type is not.
    EXPECT_EQ(again.GetFilletType(), 0);
    EXPECT_TRUE(again.Radio(1883)->isChecked());
    EXPECT_EQ(again.Edit(uiFilletForm::kRadiusEdit)->text(), QStringLiteral("2.0"));
    uiFilletForm::SetSharedRadius(0.0);
    utWriteProfileDouble("uiFilletForm", "FilletRadius", 0.0);
    doc.SetInMM(false);
    uiFilletForm inch(&doc);
    EXPECT_DOUBLE_EQ(uiFilletForm::GetSharedRadius(), 0.2);
    doc.SetInMM(true);
}

TEST_F(DrawingForms, TrimFormOptionFollowsTheBoxItsSentenceAndTheRegistry)
{
    vcTrimTool::SetAutoJoin(true);
    // The option lives in the tool and in the profile; both start as true so that each later value
    // can be traced to a click.
    utWriteProfileBool("uiTrimForm", "AutoJoinVectors", true);
    {
        uiTrimForm form(&doc);
        ASSERT_TRUE(form.Create(607, nullptr));
        EXPECT_TRUE(Current()->IsNamed("vcTrimTool"));
        ExpectNamedControls(form);
        QCheckBox* box = form.AutoJoinBox();
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->isChecked());
        EXPECT_EQ(box->accessibleName(), QStringLiteral("Rejoin trimmed sections automatically when form is closed."));
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_FALSE(vcTrimTool::GetAutoJoin());
        // The sentence beside the box acts as part of it: this click turns the option on again,
        // and the next one on the box turns it off before closing.
        QTest::mouseClick(form.GetDlgItem(uiTrimForm::kAutoJoinText), Qt::LeftButton);
        EXPECT_TRUE(vcTrimTool::GetAutoJoin());
        EXPECT_TRUE(box->isChecked());
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::mouseClick(form.Button(2), Qt::LeftButton);
        EXPECT_TRUE(Current()->IsNamed("vcSelectTool"));
    }
    // The fallback passed is true, so false can only come from the stored value. The tool's option
    // is then set to true for the same reason: the next form's empty box must come from the
    // profile.
    EXPECT_FALSE(utGetProfileBool("uiTrimForm", "AutoJoinVectors", true));
    vcTrimTool::SetAutoJoin(true);
    uiTrimForm next(&doc);
    ASSERT_TRUE(next.Create(607, nullptr));
    EXPECT_FALSE(next.AutoJoinBox()->isChecked());
    utWriteProfileBool("uiTrimForm", "AutoJoinVectors", true);
    vcTrimTool::SetAutoJoin(true);
}

TEST_F(DrawingForms, MeasureFormShowsTheToolsMeasurementsInNamedReadOnlyFields)
{
    uiMeasureForm form(&doc);
    int closes = 0;
    form.closeRequested = [&closes] { ++closes; };
    ASSERT_TRUE(form.Create(348, nullptr));
    ASSERT_TRUE(Current()->IsNamed("vcMeasureTool"));
    ExpectNamedControls(form);
    EXPECT_TRUE(form.Radio(uiMeasureForm::kPointRadio)->isChecked());
    QLineEdit* distance = form.Field(QString::fromUtf8("Distância"));
    ASSERT_TRUE(distance);
    EXPECT_TRUE(distance->isReadOnly());
    // The field exists in every mode and is only hidden, so it must be tested with isVisibleTo and
    // not by looking for null.
    EXPECT_FALSE(form.Field(QStringLiteral("Tipo"))->isVisibleTo(&form));
    Click(gePoint2(0, 0));
    // The sides 3 and 4 give the length 5, and the angle atan(4/3) is 53.13 degrees, shown with
    // one decimal.
    Current()->OnMouseMove(&view, 0, Px(3, 4), gePoint2(3, 4));
    Click(gePoint2(3, 4));
    EXPECT_EQ(distance->text(), QStringLiteral("5.0 mm"));
    EXPECT_EQ(form.Field(QString::fromUtf8("Ângulo"))->text(), QStringLiteral("53.1 graus"));
    EXPECT_EQ(form.Field(QStringLiteral("Primeiro Ponto Y"))->text(), QStringLiteral("0.0"));
    QTest::mouseClick(form.Radio(uiMeasureForm::kContourRadio), Qt::LeftButton);
    auto* tool = dynamic_cast<vcMeasureTool*>(Current());
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->GetState(), vcMeasureTool::kContour);
    // Changing the mode must clear the old measurement: a distance left from two points would
    // otherwise look like a result for the contour.
    EXPECT_EQ(distance->text(), QString());
    EXPECT_FALSE(distance->isEnabled());
    tool->OnKeyDown(&view, kVkEscape, 1, 0, QPoint(), gePoint2());
    EXPECT_EQ(closes, 1);
}

} // namespace
