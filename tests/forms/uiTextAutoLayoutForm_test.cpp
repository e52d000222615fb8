// The text and text-in-area form on a job of the stand-in document: its rules apart from the window (the radio
// and list orders with their fallbacks, the font fallbacks, Aplicar's refusals and messages, the edit that replaces
// the last text as one step, the older "altd*" parameters, a transformed text, the registry keys), then the window
// offscreen with the text entry tool: named controls, clicks that place the anchor or select a text, the switch to
// the other form, the box taken from selected vectors, rotation refused, and the form closed by leaving the tool.

#include "drawing/txtBlock.h"
#include "drawing/txtKorvaneFont.h"
#include "drawing/txtKorvaneFontList.h"
#include "drawing/txtLine.h"
#include "drawing/vcSelectionList.h"
#include "forms/ui/uiFontPreviewCombo.h"
#include "forms/ui/uiTextAutoLayoutForm.h"
#include "geometry/geFunctions.h"
#include "geometry/vdContour.h"
#include "tests/forms/fmViewFixture.h"
#include "util/utMessageSink.h"
#include "util/utProfile.h"
#include "util/utUuid.h"
#include "view2d/vcTxtEntryTool.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

class TextForm : public fmViewFixture
{
protected:
    void SetUp() override
    {
        fmViewFixture::SetUp();
        ASSERT_TRUE(txtKorvaneFontList::Instance().ScanFolder(QStringLiteral(KFX_BINARY_DIR "/install/Fonts"), false));
        utUuidCreateNil(&uiTextAutoLayoutLogic::EditedTextId());
        uiTextAutoLayoutLogic::TrueTypeIndex() = -1;
        uiTextAutoLayoutLogic::SingleLineIndex() = -1;
    }
    void Select(std::initializer_list<vcCadObject*> objects)
    {
        doc.GetSelection()->Clear();
        for (vcCadObject* o : objects)
            doc.GetSelection()->Add(o, true, false);
    }
    uiTextAutoLayoutLogic PlainLogic()
    {
        uiTextAutoLayoutLogic logic(&doc, false);
        logic.settings.m_useTrueType = true;
        logic.settings.m_fontName = kDejaVu;
        logic.settings.m_height = 5.0;
        logic.settings.m_anchor = gePoint2(1.0, 2.0);
        return logic;
    }
    std::vector<txtBlock*> Texts()
    {
        std::vector<txtBlock*> texts;
        for (POSITION l = doc.GetLayerManager()->GetHeadPosition(); l;)
            for (POSITION pos = vcCadLayerManager::GetNext(l)->GetObjects().GetHeadPosition(); pos;)
                if (auto* b = dynamic_cast<txtBlock*>(vcCadObjectList::GetNext(pos)))
                    texts.push_back(b);
        return texts;
    }
    std::unique_ptr<uiTextAutoLayoutForm> Open(bool area)
    {
        auto form = std::make_unique<uiTextAutoLayoutForm>(&doc, area);
        form->closeRequested = [this] { ++closed; };
        EXPECT_TRUE(form->Create(form->TemplateId(), nullptr));
        return form;
    }
    vcCadContour* AddSquare(double x0, double y0, double size)
    {
        auto* c = new vcCadContour(new vdContour(-1, 0.001));
        c->GetContour()->MoveTo(gePoint3(x0, y0, 0));
        c->GetContour()->LineTo(gePoint3(x0 + size, y0, 0));
        c->GetContour()->LineTo(gePoint3(x0 + size, y0 + size, 0));
        c->GetContour()->LineTo(gePoint3(x0, y0 + size, 0));
        c->GetContour()->LineTo(gePoint3(x0, y0, 0));
        Layer()->AddObject(c, false);
        return c;
    }
    static double Number(const uiTextAutoLayoutForm& form, int id) { return form.Edit(id)->text().toDouble(); }
    int closed = 0;
};

TEST(TextFormRules, RadioAndListOrdersFallBackOutOfRange)
{
    struct Case
    {
        int radio, justification;
    } cases[] = {{0, 0}, {1, 2}, {2, 1}, {3, 0}, {-1, 0}};
    for (const Case& c : cases) {
        txtAutoLayoutData data;
        data.m_marginSpacing = 2;
        uiTextAutoLayoutLogic::SetJustificationRadio(data, c.radio);
        EXPECT_EQ(data.m_justification, c.justification) << c.radio;
        EXPECT_EQ(data.m_marginSpacing, 2); // the other members stay
    }
    txtAutoLayoutData data;
    uiTextAutoLayoutLogic::SetMargin(data, 3);
    uiTextAutoLayoutLogic::SetVerticalConstraint(data, 3);
    uiTextAutoLayoutLogic::SetHorizontalConstraint(data, 4);
    EXPECT_EQ(data.m_marginSpacing, 1);
    EXPECT_EQ(data.m_verticalConstraint, 0);
    EXPECT_EQ(data.m_horizontalConstraint, 0);
    uiTextAutoLayoutLogic::SetHorizontalConstraint(data, 3);
    EXPECT_EQ(data.m_horizontalConstraint, 3);
}

TEST(TextFormRules, FontFallbacks)
{
    const QStringList faces = {"Arial", "DejaVu Sans", "DejaVu Serif", "Times New Roman"};
    const QStringList linux = {"DejaVu Sans", "Liberation Serif"};
    struct Case
    {
        const QStringList* items;
        const char* name;
        int stored, expected;
    } trueType[] = {
        {&faces, "dejavu", -1, 1},  // the first that starts with the name, case-blind
        {&faces, "Courier", 2, 3},  // not found: Times New Roman
        {&faces, "", 2, 2},         // no name: the stored index
        {&faces, "", -1, 3},        // no name and no index: Times New Roman
        {&linux, "Courier", -1, 1}, // its stand-in where it is not installed
        {&linux, "", 7, 1},         // an index beyond the list counts as none
        {&faces, "DejaVu Serif", 0, 2},
    };
    for (const Case& c : trueType)
        EXPECT_EQ(uiTextAutoLayoutLogic::FindTrueTypeFont(*c.items, QString::fromUtf8(c.name), c.stored), c.expected)
            << c.name << " " << c.stored;
    EXPECT_EQ(uiTextAutoLayoutLogic::FindTrueTypeFont({"Arial"}, "Courier", -1), -1);

    const QStringList lines = {"Hershey Sans", "Century", "Hershey Serif"};
    const QStringList hershey = {"Hershey Sans", "Hershey Serif"};
    Case singleLine[] = {
        {&lines, "Hershey Serif", 0, 2}, // the name's item
        {&lines, "Missing", 2, 2},       // else the stored index
        {&lines, "Missing", -1, 1},      // else "Century"
        {&hershey, "Missing", -1, 0},    // else the first item
    };
    for (const Case& c : singleLine)
        EXPECT_EQ(uiTextAutoLayoutLogic::FindSingleLineFont(*c.items, QString::fromUtf8(c.name), c.stored), c.expected)
            << c.name << " " << c.stored;
    EXPECT_EQ(uiTextAutoLayoutLogic::FindSingleLineFont({}, "Missing", -1), -1);
    EXPECT_TRUE(uiTextAutoLayoutLogic::SingleLineFontNames().isEmpty() ||
                uiTextAutoLayoutLogic::SingleLineFontNames().size() == txtKorvaneFontList::Instance().GetCount());
}

TEST_F(TextForm, ApplyRefusesWithItsMessagesAndChangesNothing)
{
    utRecordingMessageSink messages;
    utScopedMessageSink sink(&messages);
    uiTextAutoLayoutLogic logic = PlainLogic();
    EXPECT_EQ(logic.Apply(QString()), uiTextAutoLayoutLogic::ApplyResult::kNoText);
    logic.settings.m_height = 0.0;
    EXPECT_EQ(logic.Apply(QStringLiteral("a")), uiTextAutoLayoutLogic::ApplyResult::kNotPlaced);
    logic.settings.m_height = 5.0;
    logic.settings.m_anchor.SetInvalid();
    EXPECT_EQ(logic.Apply(QStringLiteral("a")), uiTextAutoLayoutLogic::ApplyResult::kNotPlaced);
    logic.settings.m_anchor = gePoint2(0.0, 0.0);
    utUuidCreate(&uiTextAutoLayoutLogic::EditedTextId());
    logic.settings.m_fontName.clear();
    EXPECT_EQ(logic.Apply(QStringLiteral("a")), uiTextAutoLayoutLogic::ApplyResult::kFailed);
    EXPECT_TRUE(utUuidIsNil(&uiTextAutoLayoutLogic::EditedTextId()));
    logic.settings.m_fontName = kDejaVu;
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0].text, QString::fromUtf8("Nenhum Texto Introduzido"));
    EXPECT_EQ(messages.messages[0].flags, 128u);
    EXPECT_EQ(messages.messages[1].text, QStringLiteral("Failed to create text"));
    EXPECT_TRUE(Texts().empty());
}

TEST_F(TextForm, SecondApplyReplacesTheTextAsOneEditStepUnlessTheEditIsForgotten)
{
    uiTextAutoLayoutLogic logic = PlainLogic();
    txtBlock* first = nullptr;
    ASSERT_EQ(logic.Apply(QStringLiteral("Um"), &first), uiTextAutoLayoutLogic::ApplyResult::kCreated);
    const UUID id = first->GetId();
    EXPECT_TRUE(doc.GetSelection()->GetCount() == 1 && first->IsSelected());
    // The edited text sits on a hidden layer of its own: the new one goes there, and the layer shows again.
    auto* other = new vcCadLayer(QStringLiteral("Outra"));
    doc.GetLayerManager()->AddLayer(other, -1);
    doc.GetLayerManager()->RemoveObject(first);
    other->AddObject(first, false);
    other->SetVisible(false);
    txtBlock* second = nullptr;
    ASSERT_EQ(logic.Apply(QStringLiteral("Dois"), &second), uiTextAutoLayoutLogic::ApplyResult::kEdited);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_TRUE(utUuidEqual(&second->GetId(), &id));
    EXPECT_EQ(second->GetLayerId(), other->GetId());
    EXPECT_TRUE(other->IsVisible());
    ASSERT_TRUE(doc.Undo().GetUndoName());
    EXPECT_EQ(*doc.Undo().GetUndoName(), QStringLiteral("Editar Texto"));
    // One undo step brings the first text back.
    ASSERT_TRUE(doc.UndoStep(true));
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0]->GetLine(0)->GetText(), QStringLiteral("Um"));
    // With the edit forgotten (the selection cleared) Aplicar adds a text.
    utUuidCreateNil(&uiTextAutoLayoutLogic::EditedTextId());
    EXPECT_EQ(logic.Apply(QStringLiteral("Tres")), uiTextAutoLayoutLogic::ApplyResult::kCreated);
    EXPECT_EQ(Texts().size(), 2u);
    // The keys of the section, read back by a new plain form (the height only there).
    EXPECT_EQ(utGetProfileString(QStringLiteral("CreateText"), QStringLiteral("FontName"), QString()), kDejaVu);
    utWriteProfileDouble(QStringLiteral("CreateText"), QStringLiteral("TextHeight"), 7.5);
    utWriteProfileInt(QStringLiteral("CreateText"), QStringLiteral("Justification"), 9);
    EXPECT_DOUBLE_EQ(uiTextAutoLayoutLogic(&doc, false).settings.m_height, 7.5);
    EXPECT_EQ(uiTextAutoLayoutLogic(&doc, false).settings.m_justification, 0);
    EXPECT_DOUBLE_EQ(uiTextAutoLayoutLogic(&doc, true).settings.m_height, 12.0);
}

TEST_F(TextForm, LoadsOlderParametersAndTransformedTexts)
{
    // An older text stored in millimetres opened in an inch job: lengths divided by 25.4, the lower-case "_y".
    utSetInMM(false);
    std::unique_ptr<txtKorvaneFont> font(
        txtKorvaneFontList::Instance().CreateFont(QStringLiteral("Hershey Sans"), 1.0));
    ASSERT_TRUE(font);
    txtBlock old(QStringLiteral("Velho"), font.get(), 0.0, 0.0, geVector2(1.0, 0.0), false);
    old.SetBoolParameter(QStringLiteral("altdAutoLayout"), false);
    old.SetBoolParameter(QStringLiteral("altdUnitsInMM"), true);
    old.SetDoubleParameter(QStringLiteral("altdTextHeight"), 25.4);
    old.SetDoubleParameter(QStringLiteral("altdAnchorPoint_X"), 50.8);
    old.SetDoubleParameter(QStringLiteral("altdAnchorPoint_y"), 254.0);
    old.SetStringParameter(QStringLiteral("altdFontName"), QStringLiteral("Hershey Sans"));
    old.SetBoolParameter(QStringLiteral("altdIsTrueTypeFont"), false);
    old.SetIntParameter(QStringLiteral("altdJustifyRadioIndex"), 2);
    old.SetStringParameter(QStringLiteral("altdText"), QStringLiteral("Velho"));
    txtAutoLayoutData data;
    QString text;
    ASSERT_TRUE(uiTextAutoLayoutLogic::LoadFromTextBlock(&old, &data, &text));
    utSetInMM(true);
    EXPECT_EQ(text, QStringLiteral("Velho"));
    EXPECT_FALSE(data.m_autoLayout);
    EXPECT_FALSE(data.m_useTrueType);
    EXPECT_EQ(data.m_fontName, QStringLiteral("Hershey Sans"));
    EXPECT_EQ(data.m_justification, 1); // radio 2: right
    EXPECT_NEAR(data.m_height, 1.0, 1e-9);
    EXPECT_NEAR(data.m_anchor.x, 2.0, 1e-9);
    EXPECT_NEAR(data.m_anchor.y, 10.0, 1e-9);
    EXPECT_TRUE(utUuidEqual(&uiTextAutoLayoutLogic::EditedTextId(), &old.GetId()));
    // A text without any settings is laid out in an area, and says so from then on.
    auto* added = new txtBlock(QStringLiteral("Nu"), font.get(), 0.0, 0.0, geVector2(1.0, 0.0), false);
    Layer()->AddObject(added, false);
    bool area = false;
    EXPECT_FALSE(GetSelectedTextAutoLayout(&doc, &area));
    Select({added});
    ASSERT_TRUE(GetSelectedTextAutoLayout(&doc, &area));
    EXPECT_TRUE(area);
    EXPECT_TRUE(added->ParameterExists(QStringLiteral("altdAutoLayout"), UTP_BOOL));

    // A text scaled by 2 after it was made shows twice its height, at its mapped anchor.
    uiTextAutoLayoutLogic logic = PlainLogic();
    txtBlock* made = nullptr;
    ASSERT_EQ(logic.Apply(QStringLiteral("Dobro"), &made), uiTextAutoLayoutLogic::ApplyResult::kCreated);
    made->Transform(ScalingMatrix2D(gePoint2(0.0, 0.0), geVector2(2.0, 2.0)));
    txtAutoLayoutData scaled;
    ASSERT_TRUE(uiTextAutoLayoutLogic::LoadFromTextBlock(made, &scaled, &text));
    EXPECT_NEAR(scaled.m_height, 10.0, 1e-9);
    EXPECT_NEAR(scaled.m_anchor.x, 2.0, 1e-9);
    EXPECT_NEAR(scaled.m_anchor.y, 4.0, 1e-9);
    EXPECT_EQ(text, QStringLiteral("Dobro"));
    bool plain = true;
    Select({made});
    ASSERT_TRUE(GetSelectedTextAutoLayout(&doc, &plain));
    EXPECT_FALSE(plain);
}

TEST_F(TextForm, WindowNamesItsControlsAndFollowsTheEntryToolsClicks)
{
    auto form = Open(false);
    EXPECT_TRUE(Current()->IsNamed("vcTxtEntryTool"));
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(form.get()) || w->parentWidget() != form.get())
            continue;
        QString name = w->accessibleName();
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && name.isEmpty())
            name = b->text();
        if (auto* l = qobject_cast<QLabel*>(w); l && name.isEmpty())
            name = l->text();
        EXPECT_FALSE(name.isEmpty()) << w->metaObject()->className();
    }
    EXPECT_FALSE(form->Button(1)->isEnabled()); // no text yet
    form->TextEdit()->setPlainText(QStringLiteral("Kerfix"));
    EXPECT_TRUE(form->Button(1)->isEnabled());
    // A click on empty space places the anchor.
    Click(Current(), gePoint2(10.0, 5.0));
    EXPECT_NEAR(Number(*form, 1075), 10.0, 0.3);
    EXPECT_NEAR(Number(*form, 1076), 5.0, 0.3);
    form->TrueTypeList()->addItem(kDejaVu);
    form->TrueTypeList()->setCurrentIndex(form->TrueTypeList()->count() - 1);
    ASSERT_EQ(form->OnApply(), uiTextAutoLayoutLogic::ApplyResult::kCreated);
    ASSERT_EQ(Texts().size(), 1u);
    // A click on the text selects it and leaves the anchor; the loaded text is shown.
    const gePoint2 inside = Texts()[0]->GetBoundingBox().Centre();
    doc.GetSelection()->Clear();
    form->Edit(1075)->setText(QStringLiteral("33"));
    Click(Current(), inside);
    EXPECT_EQ(doc.GetSelection()->GetCount(), 1);
    EXPECT_EQ(form->TextEdit()->toPlainText(), QStringLiteral("Kerfix"));
    EXPECT_NEAR(Number(*form, 1075), 10.0, 0.3); // the text's own anchor, not the click
    // After a positive answer rotation is refused until the selection changes.
    auto* tool = dynamic_cast<vcTxtEntryTool*>(Current());
    ASSERT_TRUE(tool);
    tool->SetTransformMode(true, false);
    vcCadContour* square = AddSquare(30.0, 30.0, 5.0);
    Select({square});
    EXPECT_TRUE(tool->CanTransform(1));
    EXPECT_FALSE(tool->CanTransform(2));
    Select({square});
    EXPECT_TRUE(tool->CanTransform(2));
    EXPECT_FALSE(tool->CanTransform(2));
    // Leaving the tool closes the form (taken out of the tool box, not deleted here).
    EXPECT_EQ(closed, 0);
    doc.GetToolManager()->SetCurrentTool(QStringLiteral("vcZoomTool"), &view);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(vcDrawingForm::Shown());
    EXPECT_TRUE(Current()->IsNamed("vcZoomTool"));
}

TEST_F(TextForm, AreaFormTakesTheBoxOfVectorsAndSwitchesForAPlainText)
{
    vcCadContour* square = AddSquare(-10.0, -10.0, 40.0);
    uiTextAutoLayoutLogic logic = PlainLogic();
    txtBlock* plain = nullptr;
    ASSERT_EQ(logic.Apply(QStringLiteral("Simples"), &plain), uiTextAutoLayoutLogic::ApplyResult::kCreated);
    doc.GetSelection()->Clear();
    auto form = Open(true);
    EXPECT_EQ(form->CaptionId(), 363);
    EXPECT_EQ(form->TemplateId(), 279);
    // Without a selection the box is the job's.
    EXPECT_NEAR(Number(*form, 1073), 100.0, 1e-9);
    Select({square});
    EXPECT_NEAR(Number(*form, 1073), 40.0, 1e-9);
    EXPECT_NEAR(Number(*form, 1074), 40.0, 1e-9);
    EXPECT_EQ(form->List(1247)->currentIndex(), 0);
    // A plain text selected asks the main window for the plain form; this one keeps its kind.
    const size_t posted = doc.Posted().size();
    Select({plain});
    ASSERT_EQ(doc.Posted().size(), posted + 1);
    EXPECT_EQ(doc.Posted().back(), 33055);
    EXPECT_TRUE(form->IsAutoLayout());
    // The box is drawn while something is selected: a text laid out in it goes inside.
    Select({square});
    form->TextEdit()->setPlainText(QStringLiteral("Na caixa"));
    form->SingleLineList()->setCurrentIndex(0);
    form->Radio(1287)->click();
    txtBlock* inBox = nullptr;
    ASSERT_EQ(form->OnApply(), uiTextAutoLayoutLogic::ApplyResult::kCreated);
    for (txtBlock* b : Texts())
        if (b != plain)
            inBox = b;
    ASSERT_TRUE(inBox);
    const geBox2 box = inBox->GetBoundingBox();
    EXPECT_GE(box.MinX(), -10.0 - 1e-6);
    EXPECT_LE(box.MaxX(), 30.0 + 1e-6);
    bool area = false;
    ASSERT_TRUE(GetSelectedTextAutoLayout(&doc, &area));
    EXPECT_TRUE(area);
}

} // namespace
