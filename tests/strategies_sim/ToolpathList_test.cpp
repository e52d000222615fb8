// The toolpath tab's list panel and the toolpath manager window, offscreen: rows as checkable accessible items
// named by the toolpaths, the current row selected, check boxes hiding toolpaths, move buttons, the colour
// square, the tool tooltip, the preview check boxes, the all-visible rule, renaming and the minimum size.

#include "strategies/ui/ToolpathListCtrlEx.h"
#include "strategies/ui/ToolpathListDialog.h"
#include "strategies/ui/ToolpathListManagementDialog.h"

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadToolpathPreview.h"
#include "drawing/veEntityGroup.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/StrategyHost.h"

#include "util/ui/utControlId.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Stands in for the open job. It counts redraw requests, and a test can take its preview layer
// away to see how the panel copes without one.
class LayerDocument : public CalculatorDocument
{
public:
    std::unique_ptr<veEntityGroup> GetSelectionGroup() override { return nullptr; }
    std::unique_ptr<vdContourGroup> GetEntityGroupContours(veEntityGroup*, bool*, bool) override { return nullptr; }
    // The layer is a member, so the pointer stays valid as long as the document does. Clearing
    // withLayer makes this answer null, which puts both preview boxes into the partly checked
    // state.
    vcCadLayer* GetToolpathPreviewLayer() override { return withLayer ? &layer : nullptr; }
    void RedrawView(bool) override { ++redraws; }
    vcCadLayer layer{QStringLiteral("Toolpath Previews")};
    bool withLayer = true;
    int redraws = 0;
};

// Lets a test switch the document off, pretend that the program is working, and read back the
// commands that the windows posted.
class RecordingHost : public StrategyHost
{
public:
    CalculatorDocument* GetDocument() override { return withDocument ? &document : nullptr; }
    // The id is only stored and no command runs, so a test can check both which command was sent
    // and how often.
    void PostCommand(unsigned id) override { posted.push_back(id); }
    bool IsWorking() override { return working; }
    LayerDocument document;
    bool withDocument = true;
    bool working = false;
    std::vector<unsigned> posted;
};

// Shared set-up for the panel and the manager window. Both work on the one toolpath manager of the
// process, so each test starts and ends with that manager emptied.
class ToolpathLists : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetStrategyHost(&host);
        manager().DeleteAllToolpaths();
    }
    void TearDown() override
    {
        // The windows go first, while the toolpaths and the host they work with still exist.
        // Deleting null is harmless for tests that opened only one of them, or neither.
        delete panel;
        delete uiToolpathManagementDialog::GetInstance();
        manager().DeleteAllToolpaths();
        // The host is a member of the fixture and dies with it, so the global pointer has to be
        // cleared here.
        SetStrategyHost(nullptr);
    }
    static mcToolpathManager& manager() { return mcGetToolpathManager(); }

    // Toolpaths named by the list, added in that order (each becomes current), visible.
    static void Add(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            mcToolData d;
            d.m_inMM = true;
            d.m_diameter = 6.0;
            auto* tool = new mcEndMillTool(d, 25.0, false);
            // The tool gets a name different from its toolpath, for example "Fresa B" for toolpath
            // "B", so the tooltip test can tell which of the two is shown.
            tool->SetName(QStringLiteral("Fresa %1").arg(name));
            mcToolpathPosData setup;
            setup.m_inMM = true;
            auto* t = new mcToolpath(QString::fromLatin1(name), tool, setup, nullptr);
            // Inserting after the last index appends. With no toolpaths yet the index is -1 and
            // the new one becomes the first. A failed assertion leaves only this helper, and the
            // calling test goes on.
            ASSERT_TRUE(manager().AddToolpathAfter(t, manager().GetCount() - 1));
        }
    }

    // Creates the panel and waits until it is on screen, because the tests click at item positions
    // and read painted pixels. Call it once per test: the pointer is overwritten, and TearDown
    // deletes only the panel it holds last.
    CToolpathListDialog* Panel()
    {
        panel = static_cast<CToolpathListDialog*>(CreateToolpathListPanel(nullptr));
        panel->resize(240, 300);
        panel->show();
        // EXPECT is used because ASSERT returns without a value and would not compile in a
        // function that returns a pointer.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel));
        return panel;
    }
    // Looks a button up by its control id. The result is null when the control found is not a push
    // button.
    static QPushButton* Button(QWidget* form, int id) { return qobject_cast<QPushButton*>(utFindControl(form, id)); }

    RecordingHost host;
    CToolpathListDialog* panel = nullptr;
};

// What the accessibility interface reports for one list row.
struct Row
{
    QString name;
    bool checkable;
    bool checked;
    bool selected;
};

// Reads the rows as a screen reader would, through QAccessible and not through the list's own
// methods. Without a table interface the result is empty, so callers should check the size before
// indexing.
std::vector<Row> AccessibleRows(CToolListCtrlEx* list)
{
    std::vector<Row> rows;
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
    QAccessibleTableInterface* table = view ? view->tableInterface() : nullptr;
    if (!table)
        return rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QAccessibleInterface* cell = table->cellAt(r, 0);
        const QAccessible::State s = cell->state();
        // The state flags are bit fields of a wide integer, so the braces need the explicit
        // conversions to bool to avoid a narrowing error.
        rows.push_back({cell->text(QAccessible::Name), bool(s.checkable), bool(s.checked), bool(s.selected)});
    }
    return rows;
}

} // namespace

TEST_F(ToolpathLists, RowsAreCheckableItemsNamedByTheToolpaths)
{
    Add({"Perfil", "Bolsa", "Furos"});
    // Visibility and current row are set before the panel exists, so the list has to pick both up
    // from the manager when it is first filled.
    manager().SetToolpathVisible(1, false, false);
    manager().SetCurrentToolpath(2, false);
    CToolListCtrlEx* list = Panel()->GetList();
    const std::vector<Row> rows = AccessibleRows(list);
    ASSERT_EQ(rows.size(), 3u);
    const char* names[] = {"Perfil", "Bolsa", "Furos"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].name, names[i]);
        EXPECT_TRUE(rows[i].checkable);
        EXPECT_EQ(rows[i].checked, i != 1) << i;
        EXPECT_EQ(rows[i].selected, i == 2) << i;
    }
    EXPECT_EQ(list->headerItem()->text(0), QString::fromUtf8("Descrição"));
    // The image shows the tool type + 1.
    utLVItem item;
    item.mask = LVIF_IMAGE;
    item.item = 0;
    ASSERT_TRUE(list->GetItem(item));
    EXPECT_EQ(item.image, int(END_MILL) + 1);
    // The buttons carry their tooltips as names too.
    for (auto [id, text] : {std::pair{1024, "Mover percurso para cima na lista"},
                            {1025, "Mover percurso para baixo na lista"},
                            {1427, "Alternar a exibição da caixa de diálogo do gestor de percursos"}}) {
        QPushButton* b = Button(panel, id);
        ASSERT_NE(b, nullptr) << id;
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(text));
        EXPECT_EQ(b->accessibleName(), QString::fromUtf8(text));
    }
}

// Clicking a row makes it current; unticking hides the toolpath and stays unticked after a refill; a new toolpath
// refills the list with its row selected.
TEST_F(ToolpathLists, SelectionAndCheckBoxesDriveTheManager)
{
    // Adding leaves "C" current, so the click on row 0 below is a real change of selection.
    Add({"A", "B", "C"});
    CToolListCtrlEx* list = Panel()->GetList();
    QRect r;
    // The label rectangle keeps the click off the check box, so it selects the row and does not
    // tick it.
    ASSERT_TRUE(list->GetItemRect(0, r, LVIR_LABEL));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(manager().GetCurrentIndex(), 0);
    EXPECT_FALSE(Button(panel, 1024)->isEnabled());
    EXPECT_TRUE(Button(panel, 1025)->isEnabled());

    list->SetCheck(1, false); // as a click on the box does
    EXPECT_FALSE(manager().GetToolpath(1)->IsVisible());
    EXPECT_TRUE(manager().GetToolpath(0)->IsVisible());
    // Forces a refill. The box of row 1 has to come back unticked from the toolpath's own
    // visibility.
    manager().NotifyToolpathListChanged();
    EXPECT_FALSE(list->GetCheck(1));
    EXPECT_TRUE(list->GetCheck(2));
    EXPECT_FALSE(AccessibleRows(list)[1].checked);

    Add({"D"});
    ASSERT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 3);
    EXPECT_TRUE(Button(panel, 1024)->isEnabled());
    EXPECT_FALSE(Button(panel, 1025)->isEnabled());

    // Move up: the current toolpath swaps with its neighbour and stays current and selected.
    QTest::mouseClick(Button(panel, 1024), Qt::LeftButton);
    EXPECT_EQ(list->GetItemText(2, 0), "D");
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 2);
    host.working = true; // nothing while the program works
    // "D" is at row 2 and still has room to move up, so its staying there shows that the working
    // flag stopped the move.
    QTest::mouseClick(Button(panel, 1024), Qt::LeftButton);
    EXPECT_EQ(list->GetItemText(2, 0), "D");
}

TEST_F(ToolpathLists, MoveButtonsWithOneToolpathAndDoubleClick)
{
    Add({"Only"});
    CToolListCtrlEx* list = Panel()->GetList();
    EXPECT_FALSE(Button(panel, 1024)->isEnabled());
    EXPECT_FALSE(Button(panel, 1025)->isEnabled());
    QRect r;
    ASSERT_TRUE(list->GetItemRect(0, r, LVIR_LABEL));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    // The size is asserted before the element is read, and it also shows that one double click
    // posts the command just once.
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(host.posted[0], 32900u);
}

TEST_F(ToolpathLists, ColourSquareAndToolTip)
{
    Add({"A", "B"});
    manager().GetToolpath(0)->SetSimulationColour(RGB(255, 0, 0));
    manager().GetToolpath(0)->SetSimulationColourMode(1);
    manager().GetToolpath(1)->SetSimulationColour(RGB(0, 0, 255));
    manager().GetToolpath(1)->SetSimulationColourMode(0);
    CToolListCtrlEx* list = Panel()->GetList();
    const QImage image = list->viewport()->grab().toImage();
    QRect r0, r1;
    ASSERT_TRUE(list->GetItemRect(0, r0, LVIR_BOUNDS));
    ASSERT_TRUE(list->GetItemRect(1, r1, LVIR_BOUNDS));
    // Item rectangles are in logical pixels but the grabbed image is in device pixels. At a ratio
    // of 2, for instance, an offset of 19 in a row starting at 0 reads image column 38.
    const qreal dpr = image.devicePixelRatio();
    auto at = [&](const QRect& row, int dx, int dy) {
        return QColor(image.pixel(int((row.left() + dx) * dpr), int((row.top() + dy) * dpr)));
    };
    // This point and the next are opposite corners of a 5 x 5 area, columns 19 to 23 and rows 0 to
    // 4. The second row is sampled at the middle of the same area.
    EXPECT_EQ(at(r0, 19, 0), QColor(255, 0, 0));
    EXPECT_EQ(at(r0, 23, 4), QColor(255, 0, 0));
    EXPECT_NE(at(r1, 21, 2), QColor(0, 0, 255)); // colour mode 0: no colour of its own

    QRect icon;
    ASSERT_TRUE(list->GetItemRect(1, icon, LVIR_ICON));
    QTest::mouseMove(list->viewport(), icon.center());
    EXPECT_EQ(list->GetCurrentToolTipText(), "Fresa B");
    QRect label;
    ASSERT_TRUE(list->GetItemRect(1, label, LVIR_LABEL));
    // Still inside the same row but far from the icon: the tool name belongs to the icon only, so
    // the text has to be cleared.
    QTest::mouseMove(list->viewport(), QPoint(label.right() - 2, label.center().y()));
    EXPECT_EQ(list->GetCurrentToolTipText(), QString());
}

TEST_F(ToolpathLists, PreviewCheckBoxes)
{
    Add({"A"});
    // The solid setting is static and outlives the panel, so it is set to a known value before the
    // boxes are first filled and put back further down.
    vcCadToolpathPreview::SetShowSolid(false);
    Panel();
    QCheckBox* show = panel->GetShowPreviewsCheck();
    QCheckBox* solid = panel->GetSolidPreviewsCheck();
    EXPECT_EQ(show->checkState(), Qt::Checked);
    EXPECT_EQ(solid->checkState(), Qt::Unchecked);
    EXPECT_TRUE(solid->isEnabled());

    QTest::mouseClick(solid, Qt::LeftButton);
    EXPECT_TRUE(vcCadToolpathPreview::GetShowSolid());
    EXPECT_EQ(solid->checkState(), Qt::Checked);
    QTest::mouseClick(show, Qt::LeftButton);
    EXPECT_FALSE(host.document.layer.IsVisible());
    EXPECT_EQ(show->checkState(), Qt::Unchecked);
    EXPECT_FALSE(solid->isEnabled());
    // Each of the two clicks has to redraw the view at least once; extra redraws are allowed.
    EXPECT_GE(host.document.redraws, 2);
    vcCadToolpathPreview::SetShowSolid(false);

    host.document.withLayer = false;
    panel->UpdatePreviewChecks();
    EXPECT_EQ(show->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(solid->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(solid->isEnabled());
    // With no layer to show or hide, a click must not move the box out of its partly checked
    // state.
    QTest::mouseClick(show, Qt::LeftButton);
    EXPECT_EQ(show->checkState(), Qt::PartiallyChecked);
}

// The all-visible check: its state, and what a click does for each count of visible toolpaths.
TEST_F(ToolpathLists, ManagerAllVisibleRule)
{
    // A click shows all toolpaths when none is visible or when fewer than count / 2 are, in whole
    // numbers, and otherwise hides all. With 4 toolpaths, 1 is below 2 and shows all, while 2 is
    // not and hides all. With 1 toolpath the half is 0, so the hidden case rests on the rule for
    // none visible.
    struct Case
    {
        int count;
        int visible;
        Qt::CheckState state;
        int visibleAfter;
    } cases[] = {
        {1, 1, Qt::Checked, 0},          {1, 0, Qt::Unchecked, 1},        {4, 1, Qt::PartiallyChecked, 4},
        {4, 2, Qt::PartiallyChecked, 0}, {4, 4, Qt::Checked, 0},          {4, 0, Qt::Unchecked, 4},
        {3, 1, Qt::PartiallyChecked, 0}, // 1 is not below 3 / 2
    };
    for (const Case& c : cases) {
        manager().DeleteAllToolpaths();
        for (int i = 0; i < c.count; ++i)
            Add({"T"});
        // Hides the toolpaths from the end, so 4 with 1 visible leaves only index 0 shown.
        for (int i = c.visible; i < c.count; ++i)
            manager().SetToolpathVisible(i, false, false);
        ShowToolpathManagementDialog(true, nullptr);
        uiToolpathManagementDialog* w = uiToolpathManagementDialog::GetInstance();
        ASSERT_NE(w, nullptr);
        // The window stays alive from one case to the next, so it is refreshed directly before its
        // state is read.
        w->OnToolpathListChanged();
        EXPECT_EQ(w->GetAllVisibleCheck()->checkState(), c.state) << c.count << "/" << c.visible;
        QTest::mouseClick(w->GetAllVisibleCheck(), Qt::LeftButton);
        EXPECT_EQ(manager().GetNumVisibleToolpaths(), c.visibleAfter) << c.count << "/" << c.visible;
        // The outcome is either all or none, so one comparison fits every row.
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(w->GetList()->GetCheck(i), c.visibleAfter != 0);
    }
}

TEST_F(ToolpathLists, ManagerRenamesAndKeepsNotes)
{
    Add({"Perfil", "Bolsa"});
    ShowToolpathManagementDialog(true, nullptr);
    uiToolpathManagementDialog* w = uiToolpathManagementDialog::GetInstance();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->GetNameEdit()->text(), "Bolsa");
    EXPECT_FALSE(w->GetApplyButton()->isEnabled());

    // The own name in other letters is taken: "Aplicar" stays off, and forced it puts the old name back.
    w->GetNameEdit()->setText("  BOLSA ");
    EXPECT_FALSE(w->GetApplyButton()->isEnabled());
    // Called directly because a click on the disabled button would do nothing.
    w->OnApply();
    EXPECT_EQ(w->GetNameEdit()->text(), "Bolsa");
    EXPECT_EQ(manager().GetToolpath(1)->GetName(), "Bolsa");
    // An empty name comes back too.
    w->GetNameEdit()->setText("   ");
    w->OnApply();
    EXPECT_EQ(w->GetNameEdit()->text(), "Bolsa");
    // A new name and notes.
    w->GetNameEdit()->setText(" Bolsa funda ");
    EXPECT_TRUE(w->GetApplyButton()->isEnabled());
    w->GetNotesEdit()->setPlainText("duas passagens");
    // The blanks around the typed name are dropped, and the list row has to show the new name
    // without the test asking for a refresh.
    QTest::mouseClick(w->GetApplyButton(), Qt::LeftButton);
    EXPECT_EQ(manager().GetToolpath(1)->GetName(), "Bolsa funda");
    EXPECT_EQ(manager().GetToolpath(1)->GetNotes(), "duas passagens");
    EXPECT_EQ(w->GetList()->GetItemText(1, 0), "Bolsa funda");

    // Selecting the other row shows its properties.
    QRect r;
    ASSERT_TRUE(w->GetList()->GetItemRect(0, r, LVIR_LABEL));
    QTest::mouseClick(w->GetList()->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(w->GetNameEdit()->text(), "Perfil");
    EXPECT_EQ(w->GetNotesEdit()->toPlainText(), "");
    // Without toolpaths the fields are empty and off.
    manager().DeleteAllToolpaths();
    // The window is still open and is not refreshed by the test, so emptying the manager has to
    // reach it by itself.
    EXPECT_EQ(w->GetNameEdit()->text(), "");
    EXPECT_FALSE(w->GetNameEdit()->isEnabled());
    EXPECT_FALSE(w->GetApplyButton()->isEnabled());
}

TEST_F(ToolpathLists, ManagerWindowShowHideAndMinimumSize)
{
    Add({"A"});
    Panel();
    QTest::mouseClick(Button(panel, 1427), Qt::LeftButton);
    uiToolpathManagementDialog* w = uiToolpathManagementDialog::GetInstance();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Controlo dos Percursos");
    QTest::mouseClick(Button(panel, 1427), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(uiToolpathManagementDialog::GetInstance(), w); // hidden, kept
    // Deliberately smaller than the minimum of 180 x 380, so the window must not take this size as
    // given.
    const QRect place(40, 50, 100, 100);
    ShowToolpathManagementDialog(true, &place);
    EXPECT_TRUE(w->isVisible());
    EXPECT_GE(w->width(), 180);
    EXPECT_GE(w->height(), 380);
    // Both sides are below the minimum, so the window has to stop at exactly 180 x 380.
    w->resize(150, 200);
    EXPECT_EQ(w->width(), 180);
    EXPECT_EQ(w->height(), 380);
    QPushButton* hide = Button(w, 2);
    ASSERT_NE(hide, nullptr);
    QTest::mouseClick(hide, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
}
