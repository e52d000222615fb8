// The text on a curve form offscreen on a job of the stand-in document: its named controls, the controls
// disabled without a one-line text and a curve, Apply with its undo step, the repeat that replaces the last
// run (with the spacing kept), message 493 when keeping the size, and a distance that is not a number.

#include "drawing/txtBlock.h"
#include "drawing/txtKorvaneFont.h"
#include "drawing/txtKorvaneFontList.h"
#include "drawing/vcSelectionList.h"
#include "forms/ui/uiWrapTextDialog.h"
#include "geometry/vdContour.h"
#include "tests/forms/fmViewFixture.h"
#include "util/utMessageBox.h"
#include "util/utMessageSink.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class WrapTextForm : public fmViewFixture
{
protected:
    void SetUp() override
    {
        fmViewFixture::SetUp();
        ASSERT_TRUE(txtKorvaneFontList::Instance().ScanFolder(QStringLiteral(KFX_BINARY_DIR "/install/Fonts"), false));
        uiWrapTextDialog::KeepSize() = true;
    }
    txtBlock* AddText(const QString& text)
    {
        std::unique_ptr<txtKorvaneFont> font(
            txtKorvaneFontList::Instance().CreateFont(QStringLiteral("Hershey Sans"), 5.0));
        auto* block = new txtBlock(text, font.get(), 0.0, 0.0, geVector2(1.0, 0.0), false);
        Layer()->AddObject(block, false);
        return block;
    }
    vcCadContour* AddLine(double length)
    {
        auto* contour = new vcCadContour(new vdContour(-1, 0.001));
        contour->GetContour()->MoveTo(gePoint3(0, -20, 0));
        contour->GetContour()->LineTo(gePoint3(length, -20, 0));
        Layer()->AddObject(contour, false);
        return contour;
    }
    void Select(std::initializer_list<vcCadObject*> objects)
    {
        doc.GetSelection()->Clear();
        for (vcCadObject* o : objects)
            doc.GetSelection()->Add(o, true, false);
    }
    std::unique_ptr<uiWrapTextDialog> Open()
    {
        auto form = std::make_unique<uiWrapTextDialog>(&doc);
        form->lastUndoStateId = [this](UUID* id) { return doc.Undo().GetLastStateId(*id); };
        form->undoLast = [this] { doc.UndoStep(true); };
        EXPECT_TRUE(form->Create(uiWrapTextDialog::kTemplateId, nullptr));
        return form;
    }
    // The one-line text (an undone run puts it back at the end of the layer).
    txtBlock* TheText()
    {
        for (POSITION pos = Layer()->GetObjects().GetHeadPosition(); pos;)
            if (auto* b = dynamic_cast<txtBlock*>(vcCadObjectList::GetNext(pos)); b && b->GetLineCount() == 1)
                return b;
        return nullptr;
    }
};

TEST_F(WrapTextForm, ControlsFollowTheSelectionAndApplyWrapsOnceWhenRepeated)
{
    txtBlock* text = AddText(QStringLiteral("Kerfix"));
    txtBlock* two = AddText(QStringLiteral("Ker\nfix"));
    vcCadContour* curve = AddLine(80.0);
    auto form = Open();
    EXPECT_TRUE(Current()->IsNamed("vcSelectTool"));
    for (QWidget* w : form->findChildren<QWidget*>()) {
        QString name = w->accessibleName();
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && name.isEmpty())
            name = b->text();
        EXPECT_FALSE(name.isEmpty()) << w->metaObject()->className();
    }
    EXPECT_FALSE(form->ApplyButton()->isEnabled());
    Select({two, curve});
    EXPECT_FALSE(form->ApplyButton()->isEnabled()); // two lines
    EXPECT_TRUE(form->Radio(1480)->isEnabled());    // the align radios stay
    Select({text, curve});
    EXPECT_TRUE(form->ApplyButton()->isEnabled());
    EXPECT_FALSE(form->SizeSlider()->isEnabled()); // keeping the size
    QTest::mouseClick(form->Radio(1002), Qt::LeftButton);
    EXPECT_TRUE(form->SizeSlider()->isEnabled());
    EXPECT_FALSE(form->Radio(1001)->isChecked());
    form->SizeSlider()->setValue(50);
    EXPECT_EQ(form->SizeLabel()->text(), QStringLiteral("50%"));
    QTest::mouseClick(form->Radio(1001), Qt::LeftButton);

    const double madeLow = text->GetBoundingBox().MinY();
    form->SpacingSlider()->setValue(100);
    ASSERT_TRUE(form->Apply());
    EXPECT_DOUBLE_EQ(form->Settings().spacingFactor, 3.0);
    const int objects = Layer()->GetObjects().GetCount();
    txtBlock* wrapped = TheText();
    ASSERT_TRUE(wrapped);
    const double firstLow = wrapped->GetBoundingBox().MinY();
    EXPECT_GT(firstLow, -20.0 - 1e-6); // above the curve at y = -20

    // A new distance and Apply again: the first run is undone, one wrap remains, the spacing is kept.
    form->DistanceEdit()->setText(QStringLiteral("5"));
    ASSERT_TRUE(form->Apply());
    EXPECT_DOUBLE_EQ(form->Settings().spacingFactor, 3.0);
    EXPECT_EQ(form->SpacingSlider()->value(), 100);
    EXPECT_EQ(Layer()->GetObjects().GetCount(), objects);
    txtBlock* again = TheText();
    ASSERT_TRUE(again);
    EXPECT_NEAR(again->GetBoundingBox().MinY() - firstLow, 5.0, 0.5);
    // One undo step takes the text back to where it was made.
    ASSERT_TRUE(doc.UndoStep(true));
    ASSERT_TRUE(TheText());
    EXPECT_NEAR(TheText()->GetBoundingBox().MinY(), madeLow, 1e-9);

    // Selecting anew forgets the run and the spacing.
    Select({TheText(), curve});
    EXPECT_DOUBLE_EQ(form->Settings().spacingFactor, 1.0);
    EXPECT_EQ(form->SpacingSlider()->value(), 25);
}

TEST_F(WrapTextForm, TooLongTextAndBadDistanceChangeNothing)
{
    txtBlock* text = AddText(QStringLiteral("Kerfix engraves"));
    vcCadContour* curve = AddLine(10.0);
    auto form = Open();
    Select({text, curve});
    const double before = text->GetBoundingBox().MinY();
    {
        utRecordingMessageSink messages;
        utScopedMessageSink scoped(&messages);
        EXPECT_FALSE(form->Apply());
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text,
                  QString::fromUtf8("O texto seleccionado é demasiado longo para caber na curva"));
    }
    for (const char* bad : {"abc", "nan", "1e308", ""}) {
        SCOPED_TRACE(bad);
        utRecordingMessageSink messages;
        utScopedMessageSink scoped(&messages);
        form->DistanceEdit()->setText(QString::fromLatin1(bad));
        EXPECT_FALSE(form->Apply());
        EXPECT_EQ(messages.messages.size(), 1u);
    }
    EXPECT_EQ(TheText()->GetBoundingBox().MinY(), before);
    // Scaling to fill, the same text fits.
    form->DistanceEdit()->setText(QStringLiteral("0"));
    QTest::mouseClick(form->Radio(1002), Qt::LeftButton);
    EXPECT_TRUE(form->Apply());
    EXPECT_LE(TheText()->GetBoundingBox().XLength(), 10.5);
    uiWrapTextDialog::KeepSize() = true;
}

} // namespace
