/*
 * Drives a tool box inside a real, shown window: command items built from toolbars, the switch
 * between icons and labels, and a form in a group of its own. The fixture registers the services
 * and a recording frame before the box is built, so a click on an item ends as a number in a
 * vector and a warning as an entry in a message list. Forms are deleted late, so the tests flush
 * deferred deletes by hand before they check that a form is gone. The last test does without the
 * tool box and checks the painters' arithmetic.
 */
#include "app/KorvaneAppServices.h"
#include "app/ui/KorvaneAppToolbox.h"
#include "app/ui/KorvaneTaskPanelPaintManager.h"
#include "util/ui/utTaskPanelDlg.h"
#include "util/utMainFrameServices.h"
#include "util/utMessageSink.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QPushButton>

namespace {

// Records the commands that the tool box posts to the main window.
struct RecordingFrame : utMainFrameServices
{
    QObject* GetMainWindow() const override { return nullptr; }
    void EnableToolWindows(bool) override {}
    bool PostCommand(unsigned id) override
    {
        posted.push_back(id);
        return true;
    }
    std::vector<unsigned> posted;
};

// A form of 300 pixels whose button asks the tool box to remove it, from inside its own click handler.
class ClosingForm : public utTaskPanelDlg
{
public:
    explicit ClosingForm(KorvaneAppToolbox* box) : m_box(box) {}
    QPushButton* button = nullptr;
    bool removed = false;

protected:
    bool CreateControls(unsigned) override
    {
        // The height of 300 is what the group must adopt below its header; the width of 200 is
        // expected to give way to the panel's group width.
        resize(200, 300);
        button = new QPushButton(QStringLiteral("Fechar"), this);
        connect(button, &QPushButton::clicked, this, [this] {
            KorvaneAppToolbox* box = m_box; // what is needed after the removal, taken first
            box->RemoveDialog();
            // Writes to a member after the removal, so the form must outlive its own handler. A
            // form deleted inside RemoveDialog() would make this a write to freed memory.
            removed = !box->HasDialog();
        });
        return true;
    }

private:
    KorvaneAppToolbox* m_box;
};

void FlushDeletes()
{
    // With no event loop running, processEvents() alone leaves objects waiting in deleteLater(),
    // so their deletion is asked for by event type first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Member order matters: the sink is declared before the scope that points at it, and host before
// box, so box is destroyed first. A host that went first would delete its child widgets, and box
// is a member, not a heap object.
struct Toolbox : ::testing::Test
{
    Toolbox()
    {
        utSetAppServices(&services);
        utSetMainFrameServices(&frame);
        host.resize(260, 700);
        // Comes before any group exists: the groups added later are expected to be icons only, and
        // a rebuild after RemoveAll() returns to this state.
        box.SetIconsOnly(true);
        box.Create(&host);
        box.resize(260, 700);
        box.show();
        host.show();
    }
    ~Toolbox() override
    {
        // The groups go, and their deferred deletes run, while the services and the frame are
        // still registered. The two global pointers are cleared last, before the members they
        // point at are destroyed.
        box.RemoveAll();
        FlushDeletes();
        utSetMainFrameServices(nullptr);
        utSetAppServices(nullptr);
    }
    std::vector<int> Items(int groupId) const
    {
        KorvaneAppToolboxGroup* record = box.FindGroup(groupId);
        std::vector<int> ids;
        // An unknown group gives an empty list, because record is tested before it is used. That
        // looks the same as a group without items, so a test that cares must ask FindGroup() as
        // well.
        for (int i = 0; record && i < record->group->GetItemCount(); ++i)
            ids.push_back(record->group->GetItem(i)->GetId());
        return ids;
    }
    KorvaneAppServices services;
    RecordingFrame frame;
    utRecordingMessageSink messages;
    utScopedMessageSink scope{&messages};
    QWidget host;
    KorvaneAppToolbox box;
    const QSize size{20, 20};
};

} // namespace

TEST_F(Toolbox, CommandGroupsTakeTheListedIdsThatHaveIconsAndKeepBreaks)
{
    // 12345 is on no toolbar: left out without a word; 0 and -1 stay.
    const std::vector<int> list = {57603, 12345, 0, 57600, -1, 57644};
    ASSERT_TRUE(box.AddCommandGroup(128, 130, &list, &size, 161));
    EXPECT_EQ(Items(130), (std::vector<int>{57603, 0, 57600, -1, 57644}));
    EXPECT_EQ(box.FindGroup(130)->commandIds, (std::vector<int>{57603, 0, 57600, -1, 57644}));
    fwTaskPanelGroup* group = box.FindGroup(130)->group;
    EXPECT_EQ(group->GetCaption(), QStringLiteral("Operações com Ficheiros"));
    EXPECT_EQ(group->GetItem(1)->GetKind(), fwTaskPanelItem::Kind::RowBreak);
    EXPECT_TRUE(group->IsIconsOnly());
    EXPECT_EQ(group->GetIconSize(), size);

    // A second call with the same group id and another toolbar extends the one group, in call order.
    ASSERT_TRUE(box.AddCommandGroup(221, 130, nullptr, &size, 161));
    EXPECT_EQ(box.GetGroupCount(), 1);
    EXPECT_EQ(box.GetTaskPanel()->GetGroupCount(), 1);
    // The five items of the first call stay in front and the four of toolbar 221 follow. The
    // second call adds an image manager of its own, while toolbarId keeps the value of the first
    // call.
    EXPECT_EQ(Items(130), (std::vector<int>{57603, 0, 57600, -1, 57644, 57616, 57617, 57618, 57619}));
    EXPECT_EQ(box.FindGroup(130)->imageManagers.size(), 2u);
    EXPECT_EQ(box.FindGroup(130)->toolbarId, 128);

    // Without a list, every command of the toolbar that has an icon, in the toolbar's order.
    ASSERT_TRUE(box.AddCommandGroup(128, 131, nullptr, nullptr, -1));
    EXPECT_EQ(Items(131),
              (std::vector<int>{57600, 57601, 57603, 32849, 33125, 32937, 57635, 57634, 57637, 57643, 57644}));
    EXPECT_EQ(box.FindGroup(131)->group->GetIconSize(), QSize(16, 16));
    // Bitmap 0 loads nothing: only the break of the list is left.
    const std::vector<int> two = {57600, 0};
    // Bitmap 0 is no failure, unlike the unknown 999 in the next test: the call succeeds, 57600
    // falls out for want of an icon and the break 0 remains.
    ASSERT_TRUE(box.AddCommandGroup(128, 132, &two, &size, 0));
    EXPECT_EQ(Items(132), (std::vector<int>{0}));
}

TEST_F(Toolbox, AGroupThatCannotBeMadeLeavesTheToolboxAsItWas)
{
    const std::vector<int> list = {57600};
    EXPECT_FALSE(box.AddCommandGroup(128, 130, &list, &size, 999)); // no such bitmap
    EXPECT_FALSE(box.AddCommandGroup(777, 130, &list, &size, 161)); // no such toolbar
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(box.FindGroup(130), nullptr);
    ASSERT_TRUE(box.AddCommandGroup(128, 130, &list, &size, 161));
    EXPECT_FALSE(box.AddCommandGroup(128, 130, &list, &size, 999));
    EXPECT_EQ(Items(130), (std::vector<int>{57600}));
    EXPECT_EQ(box.FindGroup(130)->imageManagers.size(), 1u);
}

TEST_F(Toolbox, ItemsPostTheirCommandAndAreNamedByTheirPrompt)
{
    const std::vector<int> list = {57600, 57601};
    ASSERT_TRUE(box.AddCommandGroup(128, 153, &list, &size, 161));
    QWidget* item = box.FindGroup(153)->group->GetItem(0)->GetWidget();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
    EXPECT_EQ(face->role(), QAccessible::Button);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Cria um trabalho novo"));
    EXPECT_EQ(face->text(QAccessible::Description), QStringLiteral("Novo"));
    qobject_cast<QAbstractButton*>(item)->click();
    qobject_cast<QAbstractButton*>(box.FindGroup(153)->group->GetItem(1)->GetWidget())->click();
    // Posted to the main window's queue at the click (the frame runs them later, in that order).
    EXPECT_EQ(frame.posted, (std::vector<unsigned>{57600, 57601}));
}

TEST_F(Toolbox, LabelsShownGiveWayToIconsOnlyAtTheNextRebuild)
{
    EXPECT_FALSE(box.AreLabelsShown()); // no groups
    const std::vector<int> list = {57600, 57601};
    ASSERT_TRUE(box.AddCommandGroup(128, 130, &list, &size, 161));
    EXPECT_FALSE(box.AreLabelsShown());
    box.SetShowLabels(true);
    EXPECT_TRUE(box.AreLabelsShown());
    EXPECT_EQ(box.GetTaskPanel()->GetMargins(), box.GetTaskPanel()->GetPainter().GetDefaultPanelMargins());
    box.SetShowLabels(false);
    EXPECT_EQ(box.GetTaskPanel()->GetMargins(), KorvaneAppToolbox::IconsOnlyMargins());
    EXPECT_EQ(box.GetTaskPanel()->GetGroupSpacing(), 10);
    // The labels are on when the groups are removed, yet the group made next comes up with icons
    // only: the choice does not outlive the groups.
    box.SetShowLabels(true);
    box.RemoveAll();
    ASSERT_TRUE(box.AddCommandGroup(128, 130, &list, &size, 161));
    EXPECT_FALSE(box.AreLabelsShown());
}

TEST_F(Toolbox, AFormStandsInItsOwnGroupAtItsHeightAndThePanelWidth)
{
    box.SetCustomTheme(std::make_unique<KorvaneTaskPanelPaintManager>());
    EXPECT_EQ(box.GetTheme(), KorvaneAppToolbox::kCustomTheme);
    QPixmap header(32, 32);
    header.fill(Qt::blue);
    box.GetTaskPanel()->SetImage(250, header);
    // QPointer turns null when the form is deleted, which lets the test tell a form that is merely
    // detached and hidden from one that is gone.
    QPointer<ClosingForm> first = new ClosingForm(&box);
    fwTaskPanelGroup* group = box.ShowDialog(first, 250, 117, 250);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->IsSpecial());
    EXPECT_EQ(group->GetId(), 250);
    EXPECT_EQ(group->GetCaption(), QStringLiteral("Percurso de Entalhe/Gravação"));
    EXPECT_EQ(group->GetIcon().width(), 32);
    EXPECT_EQ(group->height(), 36 + 300); // the program's form header is 36 high
    EXPECT_EQ(first->height(), 300);
    EXPECT_EQ(first->width(), box.GetTaskPanel()->GetGroupWidth());
    EXPECT_NE(first->GetTaskPanelItem(), nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(first->parentWidget());
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Percurso de Entalhe/Gravação"));

    // A second form replaces the first, which goes once control is back in the event loop.
    QPointer<ClosingForm> second = new ClosingForm(&box);
    ASSERT_NE(box.ShowDialog(second, 250, 0, 250), nullptr);
    EXPECT_EQ(box.GetDialog(), second.data());
    EXPECT_EQ(box.GetTaskPanel()->GetGroupCount(), 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetTaskPanelItem(), nullptr);
    EXPECT_FALSE(first->isVisible());
    FlushDeletes();
    EXPECT_FALSE(first);

    // The form removes itself from its own button's handler: nothing is deleted under the running handler.
    second->button->click();
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->removed);
    EXPECT_TRUE(box.IsEmpty());
    FlushDeletes();
    EXPECT_FALSE(second);
    EXPECT_TRUE(box.RemoveDialog()); // nothing to remove
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(Toolbox, RemovingAFormWhileWorkingWarnsAndRemovesIt)
{
    QPointer<ClosingForm> form = new ClosingForm(&box);
    ASSERT_NE(box.ShowDialog(form, 250, 0, 250), nullptr);
    EXPECT_EQ(box.GetDialogGroup()->GetCaption(), QString()); // caption 0: none
    services.ChangeWorkingCount(true);
    EXPECT_TRUE(box.RemoveDialog());
    services.ChangeWorkingCount(false);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].plain);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Error: Removing dialog box while app is working !"));
    EXPECT_FALSE(box.HasDialog());
    FlushDeletes();
    EXPECT_FALSE(form);
}

TEST(StartupPainter, PicturesAndCaptionsFollowThePaintersRule)
{
    StartupTaskPanelPaintManager painter(119, 223, 90, 20, true, 259, 240, 351);
    // The 223 wide picture is centred in 245: (245 - 223) / 2 = 11, with 20 above it. The lower
    // one is 240 by 351: (245 - 240) / 2 gives 2 in whole numbers, and 700 - 351 = 349 puts it on
    // the bottom edge.
    EXPECT_EQ(painter.TopPictureRect(QSize(245, 700)), QRect(11, 20, 223, 90));
    EXPECT_EQ(painter.BottomPictureRect(QSize(245, 700)), QRect(2, 349, 240, 351));
    EXPECT_EQ(painter.Colours().backgroundLight, QColor(215, 222, 249));
    EXPECT_EQ(painter.Colours().backgroundDark, QColor(83, 111, 211));
    fwTaskPanel panel;
    fwTaskPanelGroup* group = panel.AddGroup(208, QStringLiteral("Trabalho"));
    group->SetSpecial(true);
    EXPECT_EQ(painter.GetCaptionHeight(*group), 25);
    EXPECT_EQ(KorvaneTaskPanelPaintManager().GetCaptionHeight(*group), 36);
    group->SetSpecial(false);
    EXPECT_EQ(painter.GetCaptionHeight(*group), 25);
    EXPECT_EQ(KorvaneScaleColour(QColor(200, 100, 50), 0.4, true), QColor(80, 40, 20));
    // Times 1.5 the red would be 300, so the factor is held at 255 / 200 = 1.275 for the three
    // channels together: 127.5 and 63.75 are cut to 127 and 63. Cutting red alone would leave 150
    // and 75 and shift the hue.
    EXPECT_EQ(KorvaneScaleColour(QColor(200, 100, 50), 1.5, true), QColor(255, 127, 63));
}
