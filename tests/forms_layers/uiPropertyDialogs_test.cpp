// The guide and image property dialogs offscreen: the guide count's clamp, the zero offset, absolute creation
// switching the dialog to the new guide, a relative row, and the image fade's slider scale.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadBitmapImage.h"
#include "forms/ui/uiBitmapPropertiesDialog.h"
#include "forms/ui/uiGuidePropertiesDialog.h"
#include "machining/mcToolpathManager.h"
#include "resources/kfxStringTable.h"
#include "util/ui/utNiceSlider.h"
#include "util/utMessageSink.h"
#include "view2d/vcGuideLine.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The process-wide count and offset come back after each test.
struct KeptGuideValues
{
    // These initialisers run while the fixture is being constructed, before SetUp and the test
    // body, so they hold the values from before the test changed anything.
    int count = uiGuidePropertiesDialog::GetCount();
    double offset = uiGuidePropertiesDialog::GetOffset();
    ~KeptGuideValues() { uiGuidePropertiesDialog::SetCountAndOffset(count, offset); }
};

// Gives each test a fresh document and catches the messages the dialogs raise. Members are
// destroyed in reverse order of declaration, so the kept count and offset, declared first, are
// written back last.
class PropertyDialogs : public ::testing::Test
{
protected:
    // The document is given the frame's address, so the frame is a member declared before it and
    // outlives it.
    void SetUp() override { doc = std::make_unique<KorvaneCadDoc>(&frame); }
    void TearDown() override
    {
        // The document goes first, then the toolpath manager is emptied. That manager is reached
        // through a global function and is not part of the fixture, so its toolpaths would not go
        // away with it.
        doc.reset();
        mcGetToolpathManager().DeleteAllToolpaths();
    }

    // Hands a new guide to the document's manager and returns the manager's pointer, which the
    // tests only borrow and do not delete. An angle of 90 gives an upright guide, placed by its x;
    // an angle of 0 gives a level one, placed by its y.
    vcGuideLine* Guide(double x, double y, double angle)
    {
        return doc->GetGuideManager()->AddGuide(new vcGuideLine(x, y, angle));
    }
    // Takes the x of every guide without looking at its angle, so the result only means something
    // while all guides are upright. Sorting lets a test compare positions without relying on the
    // manager's order.
    std::vector<double> VerticalXs() const
    {
        std::vector<double> xs;
        vcGuideLineManager* guides = doc->GetGuideManager();
        for (int i = 0; i < guides->GetCount(); ++i)
            xs.push_back(guides->GetAt(i)->GetPosition().x);
        std::sort(xs.begin(), xs.end());
        return xs;
    }

    KeptGuideValues kept;
    KorvaneRecordingDocFrame frame;
    utRecordingMessageSink messages;
    // Holds a pointer to the recorder above, so it must stay declared after it: it is then
    // destroyed before the recorder.
    utScopedMessageSink scopedSink{&messages};
    std::unique_ptr<KorvaneCadDoc> doc;
};

TEST_F(PropertyDialogs, TheCountIsHeldWithinItsRangeAndWrittenBack)
{
    vcGuideLine* guide = Guide(10, 0, 90);
    // The last argument goes with the guide's direction: true for the upright guides in these
    // tests, false for the level one.
    uiGuidePropertiesDialog dialog(guide, nullptr, doc.get(), true);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Propriedades da Guia"));
    EXPECT_EQ(dialog.CurrentLabel()->text(), QStringLiteral("10.0"));
    // The count is only for relative mode.
    EXPECT_FALSE(dialog.CountEdit()->isEnabled());
    dialog.RelativeRadio()->click();
    EXPECT_TRUE(dialog.CountEdit()->isEnabled());
    struct Case
    {
        const char* typed;
        const char* shown;
        int count;
    };
    // The order of the rows matters. 0 and -3 rise to 1 and 5000 drops to 999, but text that is no
    // number, or has too many digits for an int, keeps the previous count, so the last two rows
    // expect the 12 stored just before them.
    const Case cases[] = {{"0", "1", 1},    {"5000", "999", 999}, {"-3", "1", 1},
                          {"12", "12", 12}, {"abc", "12", 12},    {"99999999999999999999", "12", 12}};
    for (const Case& c : cases) {
        dialog.CountEdit()->setText(QString::fromUtf8(c.typed));
        dialog.ReadControls();
        EXPECT_EQ(dialog.CountEdit()->text(), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(uiGuidePropertiesDialog::GetCount(), c.count) << c.typed;
    }
    // The arrows: up adds one, down takes one, within the range.
    uiGuidePropertiesDialog::SetCountAndOffset(999, 1.0);
    // Minus one is the up arrow: 999 would become 1000 and is held at 999. The edit was last given
    // 12, so this also shows that a step starts from the stored count and not from the text. The
    // next step, plus one, goes down to 998.
    dialog.OnStep(-1);
    EXPECT_EQ(uiGuidePropertiesDialog::GetCount(), 999);
    dialog.OnStep(1);
    EXPECT_EQ(dialog.CountEdit()->text(), QStringLiteral("998"));
}

TEST_F(PropertyDialogs, RelativeRowsAndTheZeroOffset)
{
    vcGuideLine* guide = Guide(10, 5, 90);
    uiGuidePropertiesDialog dialog(guide, nullptr, doc.get(), true);
    dialog.RelativeRadio()->click();
    dialog.CountEdit()->setText(QStringLiteral("3"));
    dialog.ValueEdit()->setText(QStringLiteral("0"));
    dialog.OnCreate();
    // An assertion that stops the test, because the next line reads the first message.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, kfxLoadString(uiGuidePropertiesDialog::kZeroOffsetString));
    EXPECT_EQ(doc->GetGuideManager()->GetCount(), 1);
    // The count of 3 typed earlier still holds. From x = 10 with an offset of -2 the new guides
    // stand at 8, 6 and 4, and with the original that gives 4, 6, 8, 10 once sorted.
    dialog.ValueEdit()->setText(QStringLiteral("-2"));
    dialog.CreateButton()->click();
    EXPECT_EQ(VerticalXs(), (std::vector<double>{4, 6, 8, 10}));
    // Relative creation leaves the dialog on the guide it was opened for, unlike absolute
    // creation.
    EXPECT_EQ(dialog.GetGuide(), guide);
    // The offset and count are offered again by the next dialog.
    uiGuidePropertiesDialog again(guide, nullptr, doc.get(), true);
    // The value edit serves both modes, as a position in absolute mode and as an offset in
    // relative mode, so the mode is chosen before the stored offset is looked for.
    again.RelativeRadio()->click();
    EXPECT_EQ(again.ValueEdit()->text(), QStringLiteral("-2.0"));
    EXPECT_EQ(again.CountEdit()->text(), QStringLiteral("3"));
}

TEST_F(PropertyDialogs, AbsoluteCreationSwitchesToTheNewGuide)
{
    vcGuideLine* guide = Guide(10, 5, 90);
    uiGuidePropertiesDialog dialog(guide, nullptr, doc.get(), true);
    EXPECT_FALSE(dialog.ApplyButton()->isEnabled());
    // Within 0.001 of the current position nothing is made.
    dialog.ValueEdit()->setText(QStringLiteral("10.0005"));
    // 10.0005 is only 0.0005 away from 10, so the manager still holds just the first guide.
    dialog.OnCreate();
    EXPECT_EQ(doc->GetGuideManager()->GetCount(), 1);
    // The lock box is read on creation: the guide made below comes out locked.
    dialog.LockBox()->setChecked(true);
    dialog.ValueEdit()->setText(QStringLiteral("25"));
    dialog.OnCreate();
    ASSERT_EQ(doc->GetGuideManager()->GetCount(), 2);
    vcGuideLine* made = dialog.GetGuide();
    ASSERT_NE(made, guide);
    EXPECT_EQ(made->GetPosition().x, 25.0);
    // Only the coordinate across the guide comes from the edit; the other one, 5, is taken over
    // from the first guide.
    EXPECT_EQ(made->GetPosition().y, 5.0);
    EXPECT_TRUE(made->IsLocked());
    // A following Aplicar moves the new guide, not the first one.
    dialog.NewPositionEdit()->setText(QStringLiteral("30"));
    EXPECT_TRUE(dialog.ApplyButton()->isEnabled());
    dialog.ApplyButton()->click();
    EXPECT_EQ(made->GetPosition().x, 30.0);
    EXPECT_EQ(guide->GetPosition().x, 10.0);
    EXPECT_FALSE(dialog.ApplyButton()->isEnabled());
    // A text that is not a number greys Aplicar.
    dialog.NewPositionEdit()->setText(QStringLiteral("1e308"));
    EXPECT_FALSE(dialog.ApplyButton()->isEnabled());
    dialog.NewPositionEdit()->setText(QStringLiteral("nan"));
    EXPECT_FALSE(dialog.ApplyButton()->isEnabled());
}

TEST_F(PropertyDialogs, HorizontalGuidesMoveInYAndDeletingEndsTheDialog)
{
    vcGuideLine* guide = Guide(3, 7, 0);
    uiGuidePropertiesDialog dialog(guide, nullptr, doc.get(), false);
    EXPECT_EQ(dialog.GetCurrentPosition(), 7.0);
    dialog.NewPositionEdit()->setText(QStringLiteral("2.5"));
    // For a level guide the typed position is its y, so 7 becomes 2.5 while x stays 3.
    dialog.OnApply();
    EXPECT_EQ(guide->GetPosition().x, 3.0);
    EXPECT_EQ(guide->GetPosition().y, 2.5);
    dialog.RelativeRadio()->click();
    dialog.CountEdit()->setText(QStringLiteral("2"));
    dialog.ValueEdit()->setText(QStringLiteral("1"));
    // The row starts from the moved position: 2.5 plus 1 and plus 2 gives 3.5 and 4.5. The last
    // one made is at index 2, after the original and the first copy.
    dialog.OnCreate();
    EXPECT_EQ(doc->GetGuideManager()->GetCount(), 3);
    EXPECT_EQ(doc->GetGuideManager()->GetAt(2)->GetPosition().y, 4.5);
    // The dialog closes with a result code of its own, by which a caller can tell a deletion from
    // other closes. The guide has left the manager, so the test no longer reads it through its
    // pointer.
    dialog.DeleteButton()->click();
    EXPECT_EQ(dialog.result(), uiGuidePropertiesDialog::kDeletedResult);
    EXPECT_EQ(doc->GetGuideManager()->GetCount(), 2);
}

TEST_F(PropertyDialogs, TheImageFadeSlider)
{
    struct Case
    {
        int brightness;
        int position;
    };
    // The slider's 0 to 100 covers brightness 0 to 230, rounding down: 115 * 100 / 230 is 50, and
    // 229 gives 99.57, shown as 99. Brightness above 230 stays at 100.
    for (const Case& c : {Case{0, 0}, Case{115, 50}, Case{229, 99}, Case{230, 100}, Case{255, 100}})
        EXPECT_EQ(uiBitmapPropertiesDialog::PositionOf(c.brightness), c.position) << c.brightness;
    EXPECT_EQ(uiBitmapPropertiesDialog::BrightnessOf(50), 115);
    // The way back rounds down too: 33 * 230 / 100 is 75.9, which gives 75.
    EXPECT_EQ(uiBitmapPropertiesDialog::BrightnessOf(33), 75);

    QImage picture(4, 2, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.push_back(qRgb(i, i, i));
    picture.setColorTable(table);
    // QImage does not initialise its pixels, so they are set to index 0 of the grey table before
    // use.
    picture.fill(0);
    vcCadBitmap image(new vcCadBitmapImage(picture), gePoint2(0, 0), 4, 2, QStringLiteral("a.png"));
    // 240 lies above the slider's 230, so the dialog must open at 100 percent.
    image.SetBrightness(240);
    uiBitmapPropertiesDialog dialog(&image, doc.get());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Propriedades da Imagem"));
    EXPECT_EQ(dialog.Slider()->value(), 100);
    EXPECT_EQ(dialog.ValueLabel()->text(), QStringLiteral("100 %"));
    // Moving the slider changes the image at once, with no button pressed.
    dialog.Slider()->setValue(50);
    EXPECT_EQ(image.GetBrightness(), 115);
    EXPECT_EQ(dialog.ValueLabel()->text(), QStringLiteral("50 %"));
}

} // namespace
