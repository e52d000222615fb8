// The text commands of the drawing tab in the program: "Escrever Texto" (32831) and "Texto em Área" (33055) show
// the plain or the area text form in the drawing tool box by the kind of the one selected text, with the text entry
// tool current and the job marked modified; a plain text selected while the area form is shown brings the plain
// form in its place, loaded with that text.

#include "app/KorvaneCadDoc.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/KorvaneAppToolbox.h"
#include "app/ui/MainFrame.h"
#include "drawing/txtAutoLayoutData.h"
#include "drawing/txtBlock.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcSelectionList.h"
#include "forms/ui/uiTextAutoLayoutForm.h"
#include "forms/ui/uiTextAutoLayoutLogic.h"
#include "util/utUuid.h"

#include "tests/app/KorvaneAppTestFixture.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>

namespace {

const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
constexpr unsigned kWriteText = 32831;
constexpr unsigned kAreaText = 33055;

class AppTextCommands : public KorvaneAppFixture<>
{
protected:
    void SetUp() override
    {
        KorvaneAppFixture<>::SetUp();
        utUuidCreateNil(&uiTextAutoLayoutLogic::EditedTextId());
        NewJob();
    }
    KorvaneCadDoc* Doc() { return app.GetCadDoc(); }
    // A text made as the form makes it, laid out in an area or placed at an anchor, on the active layer.
    txtBlock* AddText(bool area, const QString& text)
    {
        txtAutoLayoutData data;
        data.m_useTrueType = true;
        data.m_fontName = kDejaVu;
        data.m_autoLayout = area;
        data.m_width = 200.0;
        data.m_height = area ? 100.0 : 20.0;
        data.m_anchor = gePoint2(100.0, 600.0);
        data.m_box.Merge(gePoint2(100.0, 100.0));
        data.m_box.Merge(gePoint2(300.0, 200.0));
        txtBlock* block = data.CreateTextBlock(text);
        EXPECT_NE(block, nullptr);
        if (block)
            Doc()->GetLayerManager()->GetActiveLayer()->AddObject(block, false);
        return block;
    }
    void Select(vcCadObject* object)
    {
        vcSelectionList* selection = Doc()->GetSelection();
        selection->Clear();
        if (object)
            selection->Add(object, true, false);
        Settle();
    }
    uiTextAutoLayoutForm* Shown()
    {
        return dynamic_cast<uiTextAutoLayoutForm*>(frame->GetDrawingToolbox().GetDialog());
    }
};

TEST_F(AppTextCommands, EachCommandOpensTheFormOfTheSelectedTextsKind)
{
    txtBlock* plain = AddText(false, QStringLiteral("Placa"));
    txtBlock* area = AddText(true, QStringLiteral("Caixa"));
    ASSERT_TRUE(plain && area);
    const struct
    {
        const char* name;
        txtBlock* selected;
        unsigned command;
        bool areaForm;
    } cases[] = {{"nothing, Escrever Texto", nullptr, kWriteText, false},
                 {"nothing, Texto em Área", nullptr, kAreaText, true},
                 {"plain text, Escrever Texto", plain, kWriteText, false},
                 {"plain text, Texto em Área", plain, kAreaText, false},
                 {"area text, Escrever Texto", area, kWriteText, true},
                 {"area text, Texto em Área", area, kAreaText, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.selected);
        Doc()->SetModifiedFlag(false);
        Post(c.command);
        uiTextAutoLayoutForm* form = Shown();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->IsAutoLayout(), c.areaForm);
        EXPECT_EQ(form->TemplateId(), c.areaForm ? 279 : 344);
        EXPECT_EQ(form->CaptionId(), c.areaForm ? 363 : 366);
        EXPECT_TRUE(Doc()->IsCurrentTool(QStringLiteral("vcTxtEntryTool")));
        EXPECT_TRUE(Doc()->IsModified());
        // A selected text is loaded for editing.
        EXPECT_EQ(form->TextEdit()->toPlainText(), c.selected == plain ? QStringLiteral("Placa")
                                                   : c.selected        ? QStringLiteral("Caixa")
                                                                       : QString());
    }
}

TEST_F(AppTextCommands, APlainTextSelectedInTheAreaFormBringsThePlainForm)
{
    txtBlock* plain = AddText(false, QStringLiteral("Placa"));
    ASSERT_NE(plain, nullptr);
    Select(nullptr);
    Post(kAreaText);
    ASSERT_NE(Shown(), nullptr);
    ASSERT_TRUE(Shown()->IsAutoLayout());
    Select(plain);
    uiTextAutoLayoutForm* form = Shown();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->IsAutoLayout());
    EXPECT_EQ(form->TextEdit()->toPlainText(), QStringLiteral("Placa"));
    EXPECT_TRUE(Doc()->IsCurrentTool(QStringLiteral("vcTxtEntryTool")));
}

} // namespace
