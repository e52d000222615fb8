// The value checks of "Calcular" in every strategy form of the toolpath tab, through the forms' own validation:
// a depth that is not a finite number, is deeper than 1000 times the material, or is 0 where a cut is needed
// gets the field's message with the focus kept on the field, and nothing is calculated; a good depth calculates.

#include "geometry/vdContour.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "strategies/ui/uiDrillForm.h"
#include "strategies/ui/uiKerfixForm.h"
#include "strategies/ui/uiPocketMachineForm.h"
#include "strategies/ui/uiQuickEngraveDialog.h"
#include "tests/strategies_profileforms/ProfileFormsFixture.h"
#include "util/utInstallFolder.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {
using namespace profileforms_test;

vdContour* Square(double size)
{
    auto* c = new vdContour(0, 0.001);
    c->AppendPoint(10, 10);
    c->LineTo(10 + size, 10, 0.0);
    c->LineTo(10 + size, 10 + size, 0.0);
    c->LineTo(10, 10 + size, 0.0);
    c->LineTo(10, 10, 0.0);
    UUID id;
    utUuidCreate(&id);
    c->SetUUID(id);
    return c;
}

struct FormCase
{
    const char* name;
    std::function<uiToolpathFormShow()> make; // the form and its template, as its command shows it
    int depthField;       // the depth typed into
    const char* label;    // the field's label, as the message names it
    bool vbit;            // the form's tool
    bool needsCut;        // a depth of 0 cuts nothing
};

const FormCase kForms[] = {
    {"profile",
     [] {
         auto* form = new uiProfileMachineForm(nullptr, PROFILE_NORMAL);
         return uiToolpathFormShow{form, form->GetDialogId()};
     },
     uiProfileMachineForm::kCutDepth, "Profundidade (C)", false, true},
    {"pocket", [] { return uiToolpathFormShow{new uiPocketMachineForm(), 0}; }, uiPocketMachineForm::kCutDepthEdit,
     "Profundidade (C)", false, true},
    {"drilling", [] { return uiToolpathFormShow{new uiDrillForm(), 0}; }, uiDrillForm::kCutDepthEdit,
     "Profundidade (C)", false, true},
    {"quick engrave", [] { return uiToolpathFormShow{new uiQuickEngraveDialog(), uiQuickEngraveDialog::IDD}; },
     uiQuickEngraveDialog::kDepthEdit, "Profundidade / Pressão", false, true},
    {"carving", [] { return uiToolpathFormShow{new uiKerfixForm(0), uiKerfixForm::kTemplate}; },
     uiKerfixForm::kStartDepthEdit, "Cota Inicial (D)", true, false},
};

class FormValueChecksTest : public ProfileFormsTest
{
protected:
    void SetUp() override
    {
        ProfileFormsTest::SetUp();
        ASSERT_TRUE(QDir(install.path()).mkpath(QStringLiteral("Defaults")));
        previous = GetInstallFolder();
        utSetInstallFolder(install.path() + u'/');
        mcGetToolpathManager().DeleteAllToolpaths();
        host.document.selected = 1;
        host.document.make = [](vdContourGroup& g) { g.AddTail(Square(50.0)); };
    }
    void TearDown() override
    {
        mcGetToolpathManager().DeleteAllToolpaths();
        ProfileFormsTest::TearDown();
        utSetInstallFolder(previous);
    }
    uiToolpathForm* Show(const FormCase& c)
    {
        const uiToolpathFormShow show = c.make();
        auto* form = static_cast<uiToolpathForm*>(show.form);
        host.ShowToolpathForm(form, show.templateId, 0, 0, false);
        form->SetTool(uiToolpathForm::kMainTool, MakeTool(c.vbit, QStringLiteral("Ferramenta")));
        form->UpdateControls();
        return form;
    }

    QTemporaryDir install;
    QString previous;
};

TEST_F(FormValueChecksTest, ABadDepthGetsTheFieldsMessageAndCalculatesNothing)
{
    // The material is 18 thick: a depth may be at most 18 000.
    const char* const bad[] = {"abc", "nan", "inf", "-inf", "1e400", "1e308", "-1e308", "18000.5", "", "1,5"};
    mcToolpathManager& manager = mcGetToolpathManager();
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.name);
        uiToolpathForm* form = Show(c);
        QLineEdit* depth = form->Edit(c.depthField);
        ASSERT_NE(depth, nullptr);
        QPushButton* calculate = form->Button(uiToolpathForm::kCalculateButton);
        ASSERT_NE(calculate, nullptr);
        std::vector<QString> values(std::begin(bad), std::end(bad));
        if (c.needsCut)
            values.push_back(QStringLiteral("0"));
        for (const QString& value : values) {
            SCOPED_TRACE(value.toStdString());
            utRecordingMessageSink messages;
            utScopedMessageSink scoped(&messages);
            depth->setText(value);
            Click(calculate);
            EXPECT_EQ(manager.GetCount(), 0);
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_TRUE(messages.messages[0].text.startsWith(QString::fromUtf8(c.label) + u':'))
                << qPrintable(messages.messages[0].text);
            EXPECT_TRUE(depth->hasFocus() || !QApplication::focusWindow());
            // The form is still the tab's, ready for the value to be typed again.
            EXPECT_EQ(host.current.data(), form);
        }
        // A good depth calculates (negative: the same depth downwards, where the form takes it so).
        utRecordingMessageSink messages;
        utScopedMessageSink scoped(&messages);
        depth->setText(QStringLiteral("-3"));
        Click(calculate);
        EXPECT_EQ(manager.GetCount(), 1) << (messages.messages.empty() ? "" : qPrintable(messages.messages[0].text));
        manager.DeleteAllToolpaths();
        host.Clear();
    }
}

} // namespace
