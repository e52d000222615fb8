// "Calcular" of the profile form over a job's selection: the first calculation makes the form the editor of its
// toolpath, a second one and one after the round trip through the tab form replace that toolpath in place, and a
// calculation that yields nothing makes the form forget it.

#include "geometry/vdContour.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "tests/strategies_profileforms/ProfileFormsFixture.h"
#include "util/utInstallFolder.h"

#include <QDir>
#include <QTemporaryDir>

namespace {
using namespace profileforms_test;

vdContour* Square(double size)
{
    auto* c = new vdContour(0, 0.001);
    c->AppendPoint(0, 0);
    c->LineTo(size, 0, 0.0);
    c->LineTo(size, size, 0.0);
    c->LineTo(0, size, 0.0);
    c->LineTo(0, 0, 0.0);
    UUID id;
    utUuidCreate(&id);
    c->SetUUID(id);
    return c;
}

TEST_F(ProfileFormsTest, CalcularReplacesTheToolpathItMadeAlsoAfterTheTabForm)
{
    QTemporaryDir install;
    ASSERT_TRUE(QDir(install.path()).mkpath(QStringLiteral("Defaults")));
    const QString previous = GetInstallFolder();
    utSetInstallFolder(install.path() + u'/');
    utRecordingMessageSink messages;
    utScopedMessageSink scoped(&messages);
    mcToolpathManager& manager = mcGetToolpathManager();
    manager.DeleteAllToolpaths();
    host.document.selected = 1;
    host.document.make = [](vdContourGroup& g) { g.AddTail(Square(50.0)); };

    uiProfileMachineForm* form = ShowProfile(PROFILE_NORMAL);
    form->SetTool(uiToolpathForm::kMainTool, MakeTool(false, QStringLiteral("Fresa 6")));
    form->UpdateControls();
    Type(Control<QLineEdit>(form, uiProfileMachineForm::kCutDepth), QStringLiteral("3"));
    QPushButton* calculate = Control<QPushButton>(form, uiToolpathForm::kCalculateButton);
    Click(calculate);
    ASSERT_EQ(manager.GetCount(), 1) << (messages.messages.empty() ? "" : qPrintable(messages.messages[0].text));
    const UUID made = manager.GetToolpath(0)->GetUUID();
    EXPECT_EQ(form->GetToolpathId(), made);
    EXPECT_EQ(manager.GetToolpath(0)->GetString(QStringLiteral("EditingDialog"), QString(), false),
              QStringLiteral("uiProfileMachineForm"));
    Click(calculate);
    ASSERT_EQ(manager.GetCount(), 1);
    EXPECT_EQ(manager.GetToolpath(0)->GetUUID(), made);

    // Through the tab form and back: the new form still edits that toolpath.
    uiProfilePage* tabs = form->GetPages()->FindPage(uiProfileTabsPage::kTemplate);
    Click(Control<QCheckBox>(tabs, uiProfileTabsPage::kUseTabs));
    Click(Control<QPushButton>(tabs, uiProfileTabsPage::kEditTabs));
    DeleteLater();
    Click(Control<QPushButton>(host.current, uiTabForm::kClose));
    DeleteLater();
    auto* back = qobject_cast<uiProfileMachineForm*>(host.current.data());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetToolpathId(), made);
    messages.messages.clear();
    Click(Control<QPushButton>(back, uiToolpathForm::kCalculateButton));
    ASSERT_EQ(manager.GetCount(), 1);
    EXPECT_EQ(manager.GetToolpath(0)->GetUUID(), made);
    // Tabs asked for on vectors without tabs: the message, and the toolpath made all the same.
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_EQ(messages.messages[0].text, kfxLoadString(351));

    // Nothing selected any more: no toolpath, and the form forgets the one it edited.
    host.document.selected = 0;
    Click(Control<QPushButton>(back, uiToolpathForm::kCalculateButton));
    UUID nil;
    utUuidCreateNil(&nil);
    EXPECT_EQ(back->GetToolpathId(), nil);
    manager.DeleteAllToolpaths();
    utSetInstallFolder(previous);
}

} // namespace
