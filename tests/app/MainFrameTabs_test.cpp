// The drawing and toolpath tabs of the main frame in job mode: their command lists read back from the panels, the
// rows by geometry, the header pictures, the hosted windows, the painters' texts; the views area and its frames.

#include "app/KorvaneAppServices.h"
#include "app/KorvanePanelTexts.h"
#include "app/KorvaneSubsystemHooks.h"
#include "app/ui/CMySplashWnd.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/KorvaneAppToolbox.h"
#include "app/ui/KorvaneCommandTabs.h"
#include "app/ui/KorvaneMdiClient.h"
#include "app/ui/KorvaneTaskPanelPaintManager.h"
#include "app/ui/MainFrame.h"
#include "app/ui/uiKorvaneDockingPaneTheme.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcTool.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "platform/widgets/fwDockingPanes.h"
#include "platform/widgets/fwTaskPanel.h"
#include "util/ui/utTaskPanelDlg.h"
#include "util/utMainFrameServices.h"
#include "util/utUnits.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include <map>
#include <set>

namespace {

// Stands in for the document side of the program: no document is ever open, and a request to open
// one reports success without touching the file.
struct Hooks : KorvaneSubsystemHooks
{
    int GetDocumentCount() const override { return 0; }
    bool OpenDocumentFile(const QString&) override { return true; }
};

// Gives each test its own shown frame in job mode. The services and hooks are registered as plain
// pointers to members of this object, so they must be cleared before the object goes.
struct Tabs : ::testing::Test
{
    Tabs()
    {
        // The services and the hooks are registered before the frame is built, so that whatever
        // the frame looks up during its construction is already there.
        utSetAppServices(&services);
        services.SetProductName(QStringLiteral("Kerfix Pro"));
        KorvaneSetSubsystemHooks(&hooks);
        MakeFrame();
    }
    // A shown frame in job mode with the toolpath pane open.
    void MakeFrame()
    {
        // Also called by a test that has deleted its frame, to start again with the same services
        // and hooks.
        frame = std::make_unique<MainFrame>();
        utSetMainFrameServices(frame.get());
        frame->show();
        frame->SetStartupMode(false);
        // Job mode by itself leaves this pane hidden, and activating it is what opens it. Without
        // this the toolpath tab would not be laid out on screen.
        frame->ActivatePane(MainFrame::kToolpathPane);
        // The pending show and layout events are handled here, because the tests read widget
        // positions straight away.
        QApplication::processEvents();
    }
    ~Tabs() override
    {
        // The frame goes first, while the hooks and services it may still call on its way out are
        // registered. As a member it would only go after this body, with both pointers already
        // cleared.
        frame.reset();
        KorvaneSetSubsystemHooks(nullptr);
        utSetAppServices(nullptr);
    }
    // The ids of a group's items in order (row breaks as 0; hosted windows are no items of a command list).
    static std::vector<int> Ids(const fwTaskPanelGroup* group)
    {
        // A hosted window's id would appear as an extra entry and spoil the comparison with the
        // command tables, so controls are left out while row breaks stay in.
        std::vector<int> ids;
        for (int i = 0; i < group->GetItemCount(); ++i)
            if (group->GetItem(i)->GetKind() != fwTaskPanelItem::Kind::Control)
                ids.push_back(group->GetItem(i)->GetId());
        return ids;
    }
    // The rows of an icons-only group: item ids by their top edge.
    static std::vector<std::vector<int>> Rows(const fwTaskPanelGroup* group)
    {
        // The map sorts the rows from top to bottom. Two icons share a row only if their top edges
        // are exactly equal, and within a row the ids keep the order of the group's items, not of
        // their x positions.
        std::map<int, std::vector<int>> byTop;
        for (int i = 0; i < group->GetItemCount(); ++i) {
            const fwTaskPanelItem* item = group->GetItem(i);
            // Row breaks carry id 0 and are skipped, so a row only ever holds commands.
            if (item->GetKind() == fwTaskPanelItem::Kind::Link && item->GetId() != 0)
                byTop[item->GetWidget()->geometry().top()].push_back(item->GetId());
        }
        std::vector<std::vector<int>> rows;
        for (auto& [top, ids] : byTop)
            rows.push_back(ids);
        return rows;
    }
    // The expected list of a group: the ids of every call on it, in order.
    static std::vector<int> Expected(const std::vector<KorvaneCommandCall>& calls, int groupId)
    {
        // Several calls may name the same group, and their ids are joined in call order. A row
        // break must stand as 0 in a call's list to match the 0 that Ids gives for it.
        std::vector<int> ids;
        for (const KorvaneCommandCall& call : calls)
            if (call.groupId == groupId)
                ids.insert(ids.end(), call.commandIds.begin(), call.commandIds.end());
        return ids;
    }
    // Works for narrowing as well as widening. The height of 2000 leaves ample room below the
    // groups, and Reposition lays them out at once, so that Rows can be read right after it.
    void Widen(KorvaneAppToolbox& box, int width)
    {
        box.GetTaskPanel()->resize(width, 2000);
        box.GetTaskPanel()->Reposition();
    }

    // The registered pointers lead to this member and the next one. The frame is declared after
    // both, so member destruction would also take it down before them.
    KorvaneAppServices services;
    Hooks hooks;
    std::unique_ptr<MainFrame> frame;
};

// The expected ids come from the call table, so a change made to both the table and the tab passes
// here. The ids written out in the row test below are what pins the actual commands.
TEST_F(Tabs, TheDrawingTabHoldsEveryCallsCommandsInOrderWithIcons)
{
    fwTaskPanel* panel = frame->GetDrawingToolbox().GetTaskPanel();
    ASSERT_EQ(panel->GetGroupCount(), 5);
    const int groups[] = {kFileGroup, kViewGroup, kCreateVectorsGroup, kEditVectorsGroup, kAlignGroup};
    // Paired by index with the group ids above, in the order the panel shows them. The accented
    // letters are why they are compared through fromUtf8.
    const char* captions[] = {"Operações com Ficheiros", "Controlo da Vista 2D", "Criar Vectores", "Editar Vectores",
                              "Alinhar Objectos"};
    for (int i = 0; i < 5; ++i) {
        const fwTaskPanelGroup* group = panel->GetGroup(i);
        EXPECT_EQ(group->GetId(), groups[i]);
        EXPECT_EQ(group->GetCaption(), QString::fromUtf8(captions[i]));
        EXPECT_EQ(Ids(group), Expected(KorvaneDrawingTabCalls(), groups[i])) << groups[i];
        for (int k = 0; k < group->GetItemCount(); ++k) {
            const fwTaskPanelItem* item = group->GetItem(k);
            // Row breaks and hosted controls, such as the layer bar in the align group, have
            // neither a command picture nor a tooltip to check.
            if (item->GetKind() != fwTaskPanelItem::Kind::Link || item->GetId() == 0)
                continue;
            // Every command has its picture, 20 x 20 (in the panel's pixels, at any screen scale) with alpha, and
            // a tooltip (the ellipse's id names the ellipse form's header picture in the panel's store).
            if (item->GetId() == 32829)
                continue;
            const QPixmap picture = panel->GetImage(item->GetId());
            // The device independent size divides the pixels by the picture's ratio: a 40 x 40
            // picture with ratio 2 counts as 20 x 20, so the check holds on scaled screens too.
            EXPECT_EQ(picture.deviceIndependentSize().toSize(), QSize(20, 20)) << item->GetId();
            EXPECT_TRUE(picture.hasAlphaChannel()) << item->GetId();
            EXPECT_FALSE(item->GetTooltip().isEmpty()) << item->GetId();
        }
    }
    // Tooltips are the command strings' second halves.
    const fwTaskPanelGroup* edit = panel->FindGroup(kEditVectorsGroup);
    // Index 6 counts the group's items with its row breaks, so an item added earlier in the group
    // moves this check to another command.
    EXPECT_EQ(edit->GetItem(6)->GetTooltip(), QStringLiteral("Trim Vectors"));
    // A second build adds nothing to a tab that has its groups.
    EXPECT_TRUE(frame->BuildDrawingTab());
    EXPECT_EQ(panel->GetGroupCount(), 5);
    // Twelve is the five commands of the first row, the row break and the six commands of the
    // second. A repeated build that appended its commands would double it.
    EXPECT_EQ(Ids(panel->FindGroup(kFileGroup)).size(), 12u);
}

// Rows can end for three reasons: a break in the calls, the group's cap per row, or the panel's
// width. The narrow pass lets the width play its part, and the wide one leaves only breaks and
// caps.
TEST_F(Tabs, RowsBreakWhereTheCallsPutThemAndCapsHoldWhateverTheWidth)
{
    KorvaneAppToolbox& drawing = frame->GetDrawingToolbox();
    for (int width : {245, 900}) {
        Widen(drawing, width);
        fwTaskPanel* panel = drawing.GetTaskPanel();
        // Group 130: the five file commands, then job setup and the clipboard in a row of their own.
        const auto file = Rows(panel->FindGroup(kFileGroup));
        // Exactly two rows at both widths means that the six icons of the second row must still
        // fit side by side at 245 pixels.
        ASSERT_EQ(file.size(), 2u) << width;
        EXPECT_EQ(file[0], (std::vector<int>{57600, 57601, 57603, 32849, 33125}));
        EXPECT_EQ(file[1], (std::vector<int>{32937, 57635, 57634, 57637, 57643, 57644}));
        for (const auto& row : Rows(panel->FindGroup(kCreateVectorsGroup)))
            EXPECT_LE(row.size(), size_t(kCreateVectorsPerRow)) << width;
        // Join open vectors begins a row.
        bool joinFirst = false;
        // Which row it opens depends on how many the width makes above it, so every row is
        // searched. Taking front() is fine because Rows creates a row only together with its first
        // id.
        for (const auto& row : Rows(panel->FindGroup(kEditVectorsGroup)))
            joinFirst |= row.front() == 32994;
        EXPECT_TRUE(joinFirst) << width;
        const auto align = Rows(panel->FindGroup(kAlignGroup));
        // The commands after the first three wrap differently with the width, so only a lower
        // bound is set on the number of rows.
        ASSERT_GE(align.size(), 2u);
        EXPECT_EQ(align[0], (std::vector<int>{32948, 33101, 33102}));
    }
    // At 900 pixels group 132's nine, one, one and three icons fill two rows of 7.
    const auto create = Rows(drawing.GetTaskPanel()->FindGroup(kCreateVectorsGroup));
    // The panel is still 900 wide from the last pass. 9 + 1 + 1 + 3 = 14 icons make 14 / 7 = 2
    // full rows, which shows that icons added by separate calls run on in the same row.
    ASSERT_EQ(create.size(), 2u);
    EXPECT_EQ(create[0].size(), 7u);
    EXPECT_EQ(create[1].size(), 7u);
}

// The bar is a hosted window and the last item of the align group. It is compared with all the
// icons, because the icon added last need not be the only one in the lowest row.
TEST_F(Tabs, TheLayerBarStandsBelowTheAlignIconsOnARowOfItsOwn)
{
    QWidget* bar = frame->GetLayerBar();
    ASSERT_NE(bar, nullptr);
    const fwTaskPanelGroup* align = frame->GetDrawingToolbox().GetTaskPanel()->FindGroup(kAlignGroup);
    const fwTaskPanelItem* last = align->GetItem(align->GetItemCount() - 1);
    EXPECT_EQ(last->GetKind(), fwTaskPanelItem::Kind::Control);
    int lowestIcon = 0;
    // The last item is the bar itself and is left out. Items that have no widget are passed over.
    for (int i = 0; i < align->GetItemCount() - 1; ++i)
        if (QWidget* w = align->GetItem(i)->GetWidget())
            lowestIcon = std::max(lowestIcon, w->geometry().bottom());
    // The bar's position is mapped into the group because it may sit inside a host widget, where
    // its own y would mean something else. The bottom of a QRect is top + height - 1: an icon at
    // 10 with height 24 ends at 33, and a bar starting at 34 passes.
    EXPECT_GT(bar->mapTo(align, QPoint(0, 0)).y(), lowestIcon);
    EXPECT_GT(bar->height(), 0);
    // Its own width while the group is wider, the group's when narrower.
    frame->GetDrawingToolbox().GetTaskPanel()->resize(900, 2000);
    frame->GetDrawingToolbox().GetTaskPanel()->Reposition();
    EXPECT_LT(bar->width(), align->width());
    EXPECT_EQ(bar->mapTo(align, QPoint(0, 0)).x(), 0);
    // The background is the panel's light colour.
    EXPECT_EQ(bar->palette().color(QPalette::Window),
              frame->GetDrawingToolbox().GetTaskPanel()->GetPainter().Colours().backgroundLight);
}

TEST_F(Tabs, TheToolpathTabHoldsTheListAndIconsOnlyOperationsInRowsOfSix)
{
    KorvaneAppToolbox& box = frame->GetToolpathToolbox();
    // The tool box is set to show captions first. The operations group must still report icons
    // only below, so its own setting outranks that of the tool box.
    box.SetIconsOnly(false);
    fwTaskPanel* panel = box.GetTaskPanel();
    ASSERT_EQ(panel->GetGroupCount(), 2);
    EXPECT_EQ(panel->GetGroup(0)->GetId(), kToolpathListGroup);
    EXPECT_EQ(panel->GetGroup(1)->GetId(), kToolpathOperationsGroup);
    // This group's only content is the hosted list window, which Ids leaves out, so the result is
    // empty although the group is not.
    EXPECT_EQ(Ids(panel->GetGroup(0)), std::vector<int>{});
    EXPECT_EQ(Ids(panel->GetGroup(1)), Expected(KorvaneToolpathTabCalls(), kToolpathOperationsGroup));
    EXPECT_TRUE(panel->GetGroup(0)->GetIcon().isNull());
    EXPECT_EQ(panel->GetMargins(), QMargins(4, 10, 4, 10));
    EXPECT_EQ(panel->GetGroupSpacing(), 10);
    for (int width : {260, 1000}) {
        Widen(box, width);
        const fwTaskPanelGroup* operations = panel->FindGroup(kToolpathOperationsGroup);
        EXPECT_TRUE(operations->IsIconsOnly());
        const auto rows = Rows(operations);
        for (const auto& row : rows)
            EXPECT_LE(row.size(), size_t(kToolpathOperationsPerRow)) << width;
        // The row break before quick engraving.
        bool quickFirst = false;
        // As with the vector commands, the row that this command opens varies with the width, but
        // it must be the first of some row.
        for (const auto& row : rows)
            quickFirst |= row.front() == 33137;
        EXPECT_TRUE(quickFirst) << width;
    }
}

// The list window is watched through QPointer, which turns null when its widget is deleted. That
// makes it possible to ask afterwards whether the old window has gone.
TEST_F(Tabs, RebuildingTheListReplacesTheListWindowAfterTheNewOneIsInPlace)
{
    KorvaneAppToolbox& box = frame->GetToolpathToolbox();
    QPointer<QWidget> old = frame->GetToolpathList();
    ASSERT_TRUE(old);
    // Removing the groups does not delete the list window. It stays alive without a parent until
    // the next build puts a new one in its place.
    box.RemoveAll();
    // The second flag brings the list and the third the operations: this call leaves one group,
    // and the one further down, with both set, leaves two.
    ASSERT_TRUE(frame->BuildToolpathTab(false, true, false));
    EXPECT_FALSE(old); // deleted once the new list was in place
    QPointer<QWidget> first = frame->GetToolpathList();
    ASSERT_TRUE(first);
    EXPECT_EQ(box.GetTaskPanel()->GetGroupCount(), 1);
    // This time the tool box is not emptied first. The list group is already there, so the count
    // goes from 1 to 2 and not to 3, yet the list window in it is still replaced.
    ASSERT_TRUE(frame->BuildToolpathTab(false, true, true));
    EXPECT_FALSE(first);
    EXPECT_TRUE(frame->GetToolpathList());
    EXPECT_EQ(box.GetTaskPanel()->GetGroupCount(), 2);
}

// The hosted windows are the frame's: the groups give them back without a parent as they go, and the frame takes
// them along when it goes, also after a tool box was emptied.
TEST_F(Tabs, TheFrameDeletesItsLayerBarAndToolpathListWithIt)
{
    // The first pass deletes the frame with both windows in their groups, the second with the
    // groups already removed.
    for (const bool emptied : {false, true}) {
        // The first pass uses the fixture's frame. That pass deletes it, so the second one has to
        // make another.
        if (!frame)
            MakeFrame();
        QPointer<QWidget> bar = frame->GetLayerBar();
        QPointer<QWidget> list = frame->GetToolpathList();
        ASSERT_TRUE(bar) << emptied;
        ASSERT_TRUE(list) << emptied;
        if (emptied) {
            frame->GetDrawingToolbox().RemoveAll();
            frame->GetToolpathToolbox().RemoveAll();
            // Without a parent the window is out of reach of Qt's deletion of children, so only
            // the frame's own clean-up can delete it.
            EXPECT_EQ(bar->parent(), nullptr);
            EXPECT_EQ(list->parent(), nullptr);
        }
        // The registered pointer is cleared before the frame is deleted, so that nobody can reach
        // a dead frame through it. The fixture's destructor later finds an empty pointer and
        // resets it without effect.
        utSetMainFrameServices(nullptr);
        frame.reset();
        EXPECT_FALSE(bar) << emptied;
        EXPECT_FALSE(list) << emptied;
    }
}

// ShowToolpathTab adds only the groups that are missing, while BuildToolpathTab replaces a list it
// is asked for. The three steps start from no group, from the list alone and from both.
TEST_F(Tabs, ClosingAToolpathFormRebuildsWhatTheTabLacks)
{
    KorvaneAppToolbox& box = frame->GetToolpathToolbox();
    // A form that took the tool box alone: the tab comes back whole.
    box.RemoveAll();
    frame->ShowToolpathTab();
    EXPECT_EQ(box.GetGroupCount(), 2);
    EXPECT_NE(box.FindGroup(kToolpathListGroup), nullptr);
    // A form under the toolpath list: the operations join the list that stayed.
    box.RemoveAll();
    ASSERT_TRUE(frame->BuildToolpathTab(false, true, false));
    QPointer<QWidget> list = frame->GetToolpathList();
    frame->ShowToolpathTab();
    EXPECT_EQ(box.GetGroupCount(), 2);
    // The same window must still be there. Had it been rebuilt, the QPointer would be null and the
    // frame would hold another address.
    EXPECT_EQ(frame->GetToolpathList(), list.data());
    EXPECT_EQ(box.GetTaskPanel()->GetGroup(1)->GetId(), kToolpathOperationsGroup);
    // Both groups there: nothing is added.
    frame->ShowToolpathTab();
    EXPECT_EQ(box.GetTaskPanel()->GetGroupCount(), 2);
    // Commands appended a second time to the existing group would leave the group count at 2, so
    // the number of items is checked as well.
    EXPECT_EQ(Ids(box.GetTaskPanel()->GetGroup(1)).size(), Expected(KorvaneToolpathTabCalls(), 135).size());
}

// Each tool box's panel stores its pictures by id, one for each id. The ellipse's number is both a
// command of the tab and the template id of its form, and the form's 32 x 32 header takes the
// place.
TEST_F(Tabs, HeaderPicturesAreRegisteredUnderTheFormsTemplateIds)
{
    fwTaskPanel* drawing = frame->GetDrawingToolbox().GetTaskPanel();
    for (const KorvaneHeaderIcon& icon : KorvaneDrawingFormHeaders())
        EXPECT_TRUE(drawing->HasImage(icon.iconId)) << icon.iconId;
    fwTaskPanel* toolpath = frame->GetToolpathToolbox().GetTaskPanel();
    for (const KorvaneHeaderIcon& icon : KorvaneToolpathFormHeaders())
        EXPECT_TRUE(toolpath->HasImage(icon.iconId)) << icon.iconId;
    // The ellipse form's header under its command id is the header picture, not the command's icon.
    EXPECT_EQ(drawing->GetImage(32829).deviceIndependentSize().toSize(), QSize(32, 32));
    // The list is hosted in the tab itself and is not shown as a form under a header, so no
    // picture is registered for it.
    EXPECT_FALSE(toolpath->HasImage(kToolpathListTemplate));
}

// An empty form of a fixed size, enough to make the panel show a header and give up the job size.
class CircleForm : public utTaskPanelDlg
{
protected:
    bool CreateControls(unsigned) override
    {
        resize(220, 120);
        return true;
    }
};

TEST_F(Tabs, AFormShownUnderItsTemplateIdFindsItsHeaderAndHidesTheJobSize)
{
    KorvaneAppToolbox& box = frame->GetDrawingToolbox();
    fwTaskPanel* panel = box.GetTaskPanel();
    const auto* look = dynamic_cast<const ModelSizeTaskPanelPaintManager*>(&panel->GetPainter());
    ASSERT_NE(look, nullptr);
    // At a height of 2000 there is room to spare, so when the text disappears below, the form is
    // the cause and not the height.
    EXPECT_TRUE(look->JobSizeText(2000, *panel).drawn);
    for (int templateId : {236, 32829, 458}) {
        // The template id is passed both as the form's id and as the id under which the header
        // picture is looked up, which is why the pictures must be registered under template ids.
        fwTaskPanelGroup* group = box.ShowDialog(new CircleForm, templateId, 119, templateId);
        ASSERT_NE(group, nullptr) << templateId;
        EXPECT_EQ(group->GetIcon().deviceIndependentSize().toSize(), QSize(32, 32)) << templateId;
        // The caption grows with the picture: 36 is the picture's 32 pixels and 4 more.
        EXPECT_EQ(panel->GetPainter().GetCaptionHeight(*group), 36);
        // The form stands below the groups: the job size gives way.
        EXPECT_FALSE(look->JobSizeText(2000, *panel).drawn);
        // Each pass takes its form away again, so the next one starts from a panel without a form.
        box.RemoveDialog();
    }
    // What the last removal left in the event queue is handled first, so that the job size is
    // judged on a settled panel.
    QApplication::processEvents();
    EXPECT_TRUE(look->JobSizeText(2000, *panel).drawn);
}

TEST_F(Tabs, AccessibilityNamesGroupsAndItemsByTheirCaptions)
{
    const fwTaskPanelGroup* file = frame->GetDrawingToolbox().GetTaskPanel()->FindGroup(kFileGroup);
    // Qt asks for a pointer to a non-const object here. The cast changes nothing in the group.
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(const_cast<fwTaskPanelGroup*>(file));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->text(QAccessible::Name), QStringLiteral("Operações com Ficheiros"));
    int buttons = 0;
    for (int i = 0; i < file->GetItemCount(); ++i) {
        QWidget* w = file->GetItem(i)->GetWidget();
        if (file->GetItem(i)->GetId() == 0 || !w)
            continue;
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(w);
        EXPECT_EQ(item->role(), QAccessible::Button);
        EXPECT_FALSE(item->text(QAccessible::Name).isEmpty());
        ++buttons;
    }
    // Five commands in the first row and six in the second. The count also makes sure that the
    // loop did not skip everything and pass without a check.
    EXPECT_EQ(buttons, 11);
}

// --- the painters' texts --------------------------------------------------------------------------------------

TEST(PanelTexts, JobSizeNeedsItsHeightScaledToTheScreen)
{
    // The limit is 650 pixels at 96 dpi and 780 at 120, which is 1.2 times as much and not the
    // 1.25 of 120 / 96. The heights 649 and 779 stand one pixel below it, and the last case shows
    // that a form hides the text at a sufficient height.
    struct Case
    {
        int height;
        double dpi;
        bool formBelow;
        bool drawn;
    } cases[] = {{700, 96, false, true},  {650, 96, false, true},   {649, 96, false, false}, {600, 96, false, false},
                 {780, 120, false, true}, {779, 120, false, false}, {700, 96, true, false}};
    for (const Case& c : cases) {
        // A fresh input for each case keeps the fields not set here at their defaults.
        KorvaneJobSizeInput input;
        input.width = 600;
        input.height = 400;
        input.thickness = 18;
        input.panelHeight = c.height;
        input.dpi = c.dpi;
        input.formBelow = c.formBelow;
        const KorvanePanelText text = KorvaneJobSizeText(input);
        EXPECT_EQ(text.drawn, c.drawn) << c.height << " " << c.dpi;
        // Four lines are the heading, the width, the height and the thickness. A text that is not
        // drawn carries no lines at all.
        EXPECT_EQ(text.lines.size(), c.drawn ? 4u : 0u);
    }
    KorvaneJobSizeInput input;
    input.inch = true;
    input.width = 24;
    input.height = 12.5;
    input.thickness = 0.75;
    input.panelHeight = 800;
    input.dpi = 120;
    const KorvanePanelText text = KorvaneJobSizeText(input);
    ASSERT_EQ(text.lines.size(), 4u);
    // g = 12: the heading at (12, 800 - 108), the lines at x 24 two units apart.
    EXPECT_EQ(text.lines[0].x, 12);
    EXPECT_EQ(text.lines[0].y, 692);
    EXPECT_EQ(text.lines[0].text, QStringLiteral("Dimensões do Trabalho"));
    EXPECT_EQ(text.lines[1].x, 24);
    EXPECT_EQ(text.lines[1].y, 716);
    // The lines stand at 692, 716, 740 and 764, each 2 * 12 = 24 below the one before, and the
    // last starts 36 pixels above the panel's bottom at 800.
    EXPECT_EQ(text.lines[3].y, 764);
    // Only the beginning is compared, as the unit follows. The space after the number pins its
    // decimals: 24 reads 24.0 and not 24.00, while 0.75 keeps both of its places.
    EXPECT_TRUE(text.lines[1].text.startsWith(QStringLiteral("Largura      (X): 24.0 ")));
    EXPECT_TRUE(text.lines[2].text.startsWith(QStringLiteral("Altura       (Y): 12.5 ")));
    EXPECT_TRUE(text.lines[3].text.startsWith(QStringLiteral("Profundidade (Z): 0.75 ")));
    // 75% of the dark colour.
    EXPECT_EQ(text.lines[0].rgb, KorvaneScaleRgb(input.darkColour, 0.75));
}

// Prepares a named toolpath for the summary text and feeds the text function directly, without a
// frame or a panel.
struct Summary : ::testing::Test
{
    Summary()
    {
        // Units and material block are global and outlive a test, so both are set anew each time.
        // The tolerance expected further down is written in mm.
        utSetInMM(true);
        mcGetMaterialBlock() = mcMaterialBlock();
        mcGetMaterialBlock().SetBlock(true, 600, 400, 18, BLC, gePoint2(0, 0), Z_TOP);
        toolpath = std::make_unique<mcToolpath>();
        toolpath->SetName(QStringLiteral("Perfil 1"));
    }
    // Each call builds the text again from the toolpath's present state, so a test can change a
    // parameter and ask once more.
    KorvanePanelText Text(double dpi = 96, bool form = false)
    {
        KorvaneSummaryInput input;
        input.toolpath = toolpath.get();
        input.thickness = 18;
        input.dpi = dpi;
        input.formShown = form;
        // A fixed offset makes the x of the values independent of the font: with 100 they stand at
        // 120.
        input.valueColumnOffset = 100;
        return KorvaneToolpathSummaryText(input);
    }
    // Returns the first line whose text equals the label exactly, or null. The pointer leads into
    // the text passed in, so it is good only while that text lives and is not assigned anew.
    static const KorvanePanelLine* Find(const KorvanePanelText& text, const QString& label)
    {
        for (const KorvanePanelLine& line : text.lines)
            if (line.text == label)
                return &line;
        return nullptr;
    }
    std::unique_ptr<mcToolpath> toolpath;
};

TEST_F(Summary, StepsFollowTheTableWithThirdsOfALine)
{
    for (double dpi : {96.0, 120.0}) {
        const KorvanePanelText text = Text(dpi);
        ASSERT_TRUE(text.drawn);
        // With a top of 375 and a line of 20, the name comes at 400, the tool at 425, the start
        // position at 425 + 80 + 20 + 6 = 531, the time at 597 and the depth at 623.
        const int top = KorvanePanelScale(375, dpi);
        const int L = KorvanePanelScale(20, dpi);
        EXPECT_EQ(text.lines[0].y, top);
        // The left edge is 10 at both resolutions: the vertical steps are scaled, this x is not.
        EXPECT_EQ(text.lines[0].x, 10);
        EXPECT_EQ(text.lines[1].text, QStringLiteral("Perfil 1"));
        EXPECT_EQ(text.lines[1].y, top + L + 5);
        const int tool = top + 2 * L + 10;
        EXPECT_EQ(text.lines[2].y, tool);
        // The third of a line is an integer division taken anew at each gap: with a line of 20 it
        // is 6, and two gaps add 12, not the 13 that 2 * 20 / 3 would give.
        EXPECT_EQ(Find(text, QStringLiteral("Posição Inicial:"))->y, tool + 4 * L + L + L / 3);
        const int time = tool + 4 * L + L + L / 3 + 2 * L + L + L / 3;
        EXPECT_EQ(Find(text, QStringLiteral("Tempo Estimado:"))->y, time);
        const KorvanePanelLine* depth = Find(text, QStringLiteral("Profundidade Max.:"));
        ASSERT_NE(depth, nullptr);
        EXPECT_EQ(depth->y, time + L / 3 + L);
        EXPECT_EQ(depth->rgb, 0x963232u);
        // Values stand in the value column.
        EXPECT_EQ(Find(text, QStringLiteral("00:00:00"))->x, 120);
    }
    EXPECT_FALSE(Text(96, true).drawn);
    // An input left at its defaults names no toolpath, and the summary is then not drawn.
    KorvaneSummaryInput none;
    EXPECT_FALSE(KorvaneToolpathSummaryText(none).drawn);
}

TEST_F(Summary, ToleranceLinesOnlyWhenTheyDifferFromTheDefault)
{
    EXPECT_EQ(Find(Text(), QStringLiteral("Toolpath Tol")), nullptr);
    // Setting the parameter is not enough to bring the line: 0.01 is the default, so the value has
    // to differ from it.
    toolpath->SetDouble(QStringLiteral("_2dToolpathTolerance"), 0.01);
    EXPECT_EQ(Find(Text(), QStringLiteral("Toolpath Tol")), nullptr);
    toolpath->SetDouble(QStringLiteral("_2dToolpathTolerance"), 0.02);
    // The text is kept in a variable because the pointer taken from it is used in the lines that
    // follow.
    KorvanePanelText text = Text();
    const KorvanePanelLine* tol = Find(text, QStringLiteral("Toolpath Tol"));
    ASSERT_NE(tol, nullptr);
    EXPECT_EQ(tol->rgb, 0x323296u);
    // The value is the last line of the text, written with four decimals and its unit.
    EXPECT_EQ(text.lines.back().text, QStringLiteral("0.0200 mm"));
    // Copied now, because assigning the new text below leaves the old pointer without a line to
    // point to.
    const int tolY = tol->y;
    // The 3D tolerance takes the line after the last.
    toolpath->SetDouble(QStringLiteral("_3dToolpathTolerance"), 0.05);
    text = Text();
    const KorvanePanelLine* three = Find(text, QStringLiteral("3D Toolpath Tol"));
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->y, tolY + KorvanePanelScale(20, 96));
}

TEST_F(Tabs, ThePaintersTextsAreTheSameCodesTexts)
{
    const auto* look =
        dynamic_cast<const ModelSizeTaskPanelPaintManager*>(&frame->GetDrawingToolbox().GetTaskPanel()->GetPainter());
    ASSERT_NE(look, nullptr);
    // This minimum is the painter's own figure and differs from the 650 pixels that the job size
    // needs at 96 dpi.
    EXPECT_EQ(look->GetMinimumHeight(), 560);
    // The painter is not handed the block. It reads the global one, so setting it here is enough
    // to change its text.
    mcGetMaterialBlock().SetBlock(true, 600, 400, 18, BLC, gePoint2(0, 0), Z_TOP);
    const KorvanePanelText text = look->JobSizeText(1000, *frame->GetDrawingToolbox().GetTaskPanel());
    ASSERT_TRUE(text.drawn);
    EXPECT_TRUE(text.lines[1].text.startsWith(QStringLiteral("Largura      (X): 600.0")));
    const auto* summary =
        dynamic_cast<const ToolpathTaskPanelPaintManager*>(&frame->GetToolpathToolbox().GetTaskPanel()->GetPainter());
    ASSERT_NE(summary, nullptr);
    const QFontMetrics metrics(QApplication::font());
    // The offset is the width of this label in the application's font plus 12 pixels. Measuring it
    // here lets the check follow whatever font the machine has.
    EXPECT_EQ(summary->GetValueColumnOffset(), metrics.horizontalAdvance(QStringLiteral("Profundidade Max.:")) + 12);
}

TEST_F(Tabs, TheSummaryShowsTheManagersCurrentToolpathWhileNoFormShows)
{
    fwTaskPanel* panel = frame->GetToolpathToolbox().GetTaskPanel();
    const auto* look = dynamic_cast<const ToolpathTaskPanelPaintManager*>(&panel->GetPainter());
    ASSERT_NE(look, nullptr);
    mcToolpathManager& manager = mcGetToolpathManager();
    // The manager is global and may hold toolpaths from an earlier test, so the empty case needs
    // this first.
    manager.DeleteAllToolpaths();
    EXPECT_FALSE(look->SummaryText(*panel).drawn);
    auto* toolpath = new mcToolpath;
    toolpath->SetName(QStringLiteral("Bolso"));
    // No call selects the toolpath: adding it to the empty manager is enough for the summary to
    // show it.
    ASSERT_TRUE(manager.AddToolpath(toolpath));
    const KorvanePanelText text = look->SummaryText(*panel);
    ASSERT_TRUE(text.drawn);
    EXPECT_EQ(text.lines[1].text, QStringLiteral("Bolso"));
    // This also takes away the toolpath made above, which the test does not delete itself, and
    // leaves the manager empty for the tests after it.
    manager.DeleteAllToolpaths();
    EXPECT_FALSE(look->SummaryText(*panel).drawn);
}

// --- the floating panes' caption ------------------------------------------------------------------------------

TEST(DockingPaneTheme, FloatingCaptionIsFramedWithAGradientBarGripAndElidedTitle)
{
    uiKorvaneDockingPaneTheme theme;
    const auto& c = theme.GetColours();
    QFont font = QApplication::font();
    // The bar is 6 pixels higher than the font's line. The whole caption adds the border once, not
    // above and below.
    const int barHeight = QFontMetrics(font).height() + 6;
    EXPECT_EQ(theme.GetFloatingCaptionHeight(font), barHeight + uiKorvaneDockingPaneTheme::kBorder);
    for (bool active : {false, true}) {
        QImage image(240, barHeight + 8, QImage::Format_ARGB32);
        // Magenta serves as a marker: a pixel that the theme failed to paint keeps it and fails
        // the comparison with a theme colour.
        image.fill(Qt::magenta);
        QPainter painter(&image);
        // Two hundred wide letters cannot fit into 240 pixels, so the title has to be shortened,
        // and it must not run over the pixels checked at the bar's right end.
        theme.DrawFloatingCaption(painter, image.rect(), QString(200, u'W'), font, active, true);
        painter.end();
        EXPECT_EQ(image.pixelColor(0, 0), c.frame);
        // Together with the next check this fixes the frame's width: columns 0 to 2 are frame, and
        // column 3 is the light line inside it.
        EXPECT_EQ(image.pixelColor(2, 10), c.frame);
        EXPECT_EQ(image.pixelColor(3, 10), c.light);
        const QRect bar = uiKorvaneDockingPaneTheme::CaptionBar(image.rect(), font);
        EXPECT_EQ(image.pixelColor(bar.left(), bar.bottom()), c.light);
        EXPECT_EQ(image.pixelColor(bar.right(), bar.bottom()), c.light);
        // The gradient runs from the top colour down to the bottom one.
        const QColor top = image.pixelColor(bar.right() - 1, bar.top());
        // One row above the bottom, because the bar's last row is the light line and not part of
        // the gradient.
        const QColor bottom = image.pixelColor(bar.right() - 1, bar.bottom() - 1);
        const QColor wantTop = active ? c.activeTop : c.inactiveTop;
        // A little difference is allowed, since the gradient may already have moved on from its
        // starting colour in the first row.
        EXPECT_LE(std::abs(top.red() - wantTop.red()) + std::abs(top.blue() - wantTop.blue()), 12);
        EXPECT_NE(top, bottom);
        // A grip dot 5 pixels into the bar, the title 8 pixels beyond the grip.
        EXPECT_EQ(image.pixelColor(bar.left() + 5, bar.top() + 3), c.gripHighlight);
        // The grip starts at 5 and the title stands 8 beyond it, so 16 leaves 3 pixels for the
        // grip itself.
        EXPECT_EQ(uiKorvaneDockingPaneTheme::TitleLeft(bar, true), bar.left() + 16);
    }
}

TEST_F(Tabs, AFloatingPaneTakesTheProgramsCaption)
{
    fwDockingPane* pane = frame->GetPanes().FindPane(MainFrame::kDrawingPane);
    ASSERT_NE(frame->GetPanes().GetTheme(), nullptr);
    EXPECT_EQ(pane->GetTheme(), frame->GetPanes().GetTheme());
    QWidget* caption = pane->titleBarWidget();
    ASSERT_NE(caption, nullptr);
    pane->setFloating(true);
    QApplication::processEvents();
    // The caption widget may be higher than the theme asks for, but a lower one would cut off the
    // drawn bar.
    EXPECT_GE(caption->sizeHint().height(), frame->GetPanes().GetTheme()->GetFloatingCaptionHeight(caption->font()));
    const QImage floating = caption->grab().toImage();
    // The corner pixel tells the two looks apart: it has the frame's colour while the pane floats
    // and another once it is docked again.
    EXPECT_EQ(floating.pixelColor(0, 0), uiKorvaneDockingPaneTheme().GetColours().frame);
    pane->setFloating(false);
    QApplication::processEvents();
    EXPECT_NE(caption->grab().toImage().pixelColor(0, 0), uiKorvaneDockingPaneTheme().GetColours().frame);
}

// --- the views area -------------------------------------------------------------------------------------------

TEST_F(Tabs, ChildFramesStartAtTheCornerLargerThanTheMainWindowAndShowMaximised)
{
    // A maximised window would not take the size set next, so the frame is brought back to normal
    // first.
    frame->showNormal();
    frame->resize(1000, 700);
    QApplication::processEvents();
    const QRect place = ChildFrame::InitialGeometry(frame.get());
    // Computed from the size the window really got, as the screen may not grant the one asked for.
    // A window of 1000 x 700 gives 1020 x 720.
    EXPECT_EQ(place, QRect(0, 0, frame->normalGeometry().width() + 20, frame->normalGeometry().height() + 20));
    EXPECT_EQ(ChildFrame::InitialGeometry(nullptr), QRect(0, 0, 4000, 4000));
    // A label is a QFrame, so the test can see that its frame shape is none once it stands in the
    // child window.
    auto* view = new QLabel(QStringLiteral("vista"));
    QMdiSubWindow* child = frame->GetMdiArea()->addSubWindow(view);
    auto* childFrame = qobject_cast<ChildFrame*>(child);
    ASSERT_NE(childFrame, nullptr);
    EXPECT_EQ(child->widget(), view);
    EXPECT_EQ(view->frameShape(), QFrame::NoFrame);
    // Even when asked for no particular state, the child comes up maximised.
    childFrame->ActivateFrame(Qt::WindowNoState);
    EXPECT_TRUE(childFrame->IsTopmostChild());
    EXPECT_TRUE(child->isMaximized());
    // The title and the tab's caption.
    childFrame->OnUpdateFrameTitle(QStringLiteral("Novo"));
    EXPECT_EQ(child->windowTitle(), QStringLiteral("Novo"));
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(child);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Novo"));
    // As long as the frame has no title of its own, it gives no caption for its tab.
    EXPECT_FALSE(childFrame->GetTabCaption());
    // With 300 letters the two limits part: the window's title keeps them all, while the tab's
    // caption is cut to 255.
    childFrame->SetOwnTitle(QString(300, u'a'));
    childFrame->OnUpdateFrameTitle(QStringLiteral("Novo"));
    EXPECT_EQ(child->windowTitle(), QStringLiteral("Novo - ") + QString(300, u'a'));
    ASSERT_TRUE(childFrame->GetTabCaption());
    EXPECT_EQ(childFrame->GetTabCaption()->size(), 255);
    // The captions are carried over to the tab bar on this call, so it has to come before the bar
    // is read.
    frame->GetMdiArea()->UpdateTabCaptions();
    QTabBar* tabs = frame->GetMdiArea()->GetTabBar();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(0).size(), 255);
    // Without a document title the separator goes too, and the frame's own title stands alone.
    childFrame->OnUpdateFrameTitle(std::nullopt);
    EXPECT_EQ(child->windowTitle(), QString(300, u'a'));
}

// The views area by keyboard: the views' tabs take the focus with Tab and carry a name for screen readers, and
// Tab leaves a view for the next control of the main window instead of staying in the view's window.
TEST(MdiClient, TabReachesTheViewsTabsAndLeavesAView)
{
    QMainWindow main;
    auto* centre = new QWidget(&main);
    auto* layout = new QVBoxLayout(centre);
    // Qt's tab order follows the order in which widgets are created, so one field is made before
    // the views area and one after it, to give Tab a stop on either side.
    auto* before = new QLineEdit(centre);
    auto* client = new KorvaneMdiClient(&main);
    auto* after = new QLineEdit(centre);
    layout->addWidget(before);
    layout->addWidget(client);
    layout->addWidget(after);
    main.setCentralWidget(centre);
    auto* view2d = new QLineEdit;
    auto* view3d = new QLineEdit;
    for (QWidget* view : {static_cast<QWidget*>(view2d), static_cast<QWidget*>(view3d)}) {
        auto* child = qobject_cast<ChildFrame*>(client->addSubWindow(view));
        ASSERT_NE(child, nullptr);
        // The view activated last is the active one, which is why the focus is put into view3d
        // below.
        child->ActivateFrame();
    }
    main.resize(800, 600);
    main.show();
    QApplication::processEvents();
    QTabBar* tabs = client->GetTabBar();
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(tabs->focusPolicy() & Qt::TabFocus);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(tabs);
    ASSERT_NE(face, nullptr);
    EXPECT_FALSE(face->text(QAccessible::Name).isEmpty());
    // Tab from the active view: out of its window, to a control outside it.
    view3d->setFocus();
    QApplication::processEvents();
    // Qt reports a focus widget only while one of the program's windows is active. A screen that
    // never activates the window cannot run the rest, so the test is skipped there and does not
    // fail.
    if (!QApplication::focusWidget())
        GTEST_SKIP() << "no keyboard focus on this screen";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* reached = QApplication::focusWidget();
    ASSERT_NE(reached, nullptr);
    EXPECT_FALSE(reached == view3d || reached == view2d) << reached->metaObject()->className();
    // Tab goes round the whole window and comes back to a view: every control is reached.
    QList<QWidget*> visited;
    // The walk ends when the focus reaches a control for the second time. The limit of 12 steps
    // ends it should the focus never come round.
    for (int i = 0; i < 12 && !visited.contains(QApplication::focusWidget()); ++i) {
        visited << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_TRUE(visited.contains(before));
    EXPECT_TRUE(visited.contains(after));
    EXPECT_TRUE(visited.contains(tabs));
}

TEST(MdiClient, ThePictureIsCentredAtItsOwnSizeOnlyAfterTheFirstSize)
{
    QMainWindow main;
    auto* client = new KorvaneMdiClient(&main);
    EXPECT_EQ(client->GetBackgroundBitmapId(), -1);
    // An unknown picture is refused, and the area goes on without a background.
    EXPECT_FALSE(client->SetBackgroundBitmap(99999));
    ASSERT_TRUE(client->SetBackgroundBitmap(KorvaneMdiClient::kBackgroundBitmap));
    EXPECT_EQ(client->GetBackgroundBitmapSize(), QSize(404, 150));
    // The area counts its size from the first resize it receives, so it is still zero here and
    // there is nothing to centre in.
    EXPECT_EQ(client->GetClientSize(), QSize(0, 0));
    EXPECT_FALSE(client->BackgroundPicturePosition()); // before the first size
    main.setCentralWidget(client);
    main.show();
    client->resize(1000, 600);
    QApplication::processEvents();
    // As the central widget, the area gets its size from the main window's layout, which may
    // overrule the resize above. The expected position is therefore worked out from the size read
    // back.
    const QSize size = client->GetClientSize();
    ASSERT_GT(size.width(), 0);
    EXPECT_EQ(*client->BackgroundPicturePosition(), QPoint((size.width() - 404) / 2, (size.height() - 150) / 2));
    // If the size asked for was kept, the figures are (1000 - 404) / 2 = 298 and (600 - 150) / 2 =
    // 225.
    if (size == QSize(1000, 600))
        EXPECT_EQ(*client->BackgroundPicturePosition(), QPoint(298, 225));
    // Nothing while the splash window shows; the picture again once it has gone.
    {
        // The splash window only has to exist for the picture to be held back. It goes at the end
        // of this block, and the next check relies on that.
        CMySplashWnd splash;
        EXPECT_FALSE(client->BackgroundPicturePosition());
    }
    EXPECT_TRUE(client->BackgroundPicturePosition());
}

} // namespace
