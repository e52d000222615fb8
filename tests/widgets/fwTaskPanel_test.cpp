/*
 * Builds groups of links, texts and hosted windows in a shown panel and checks the geometry, the
 * clicks and the accessible tree that result. Layout is read back from the widgets themselves, as
 * tops, widths and heights, and compared with sums made from the margins, the icon size and the
 * painter's caption height. Clicks reach the handler only through the event loop, so those tests
 * must process events before they look. Hosted windows stay the property of the test, which takes
 * them out of the panel before they go.
 */
#include "platform/widgets/fwTaskPanel.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QScrollBar>

#include <map>

namespace {

// Made on request, since a QPixmap needs the application object, which a constant at namespace
// scope could precede.
QPixmap Icon()
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::red);
    return pixmap;
}

struct Panel : ::testing::Test
{
    Panel()
    {
        panel.resize(200, 400);
        panel.show();
        // Fixed margins make the sums predictable: 200 wide less 4 at each side leaves 192 for a
        // group.
        panel.SetMargins(QMargins(4, 10, 4, 10), 10);
    }
    // The rows (distinct tops) of a group's link buttons, and the buttons in each.
    static std::vector<int> RowSizes(fwTaskPanelGroup* group)
    {
        // The map sorts by top edge, so the sizes come out from the upper row to the lower.
        // Buttons on one row must share exactly the same y to be counted together, and an item
        // without a widget, such as a row break, is passed over.
        std::map<int, int> rows;
        for (int i = 0; i < group->GetItemCount(); ++i)
            if (QWidget* w = group->GetItem(i)->GetWidget())
                ++rows[w->y()];
        std::vector<int> sizes;
        for (const auto& [y, n] : rows)
            sizes.push_back(n);
        return sizes;
    }
    fwTaskPanel panel;
};

} // namespace

TEST_F(Panel, IconsOnlyRowsWrapAtTheWidthTheCapAndTheBreaks)
{
    fwTaskPanelGroup* group = panel.AddGroup(132, QStringLiteral("Criar Vectores"));
    group->SetIconSize(QSize(20, 20));
    group->SetIconsOnly(true);
    for (int id = 1; id <= 9; ++id)
        group->AddLinkItem(id, QStringLiteral("c%1").arg(id), QString(), Icon());
    // 192 pixels inside the margins, less the group's own: 176 / 26 = 6 a row.
    const int perRow = (panel.GetGroupWidth() - 16) / 26;
    // Nine icons at 6 a row give rows of 6 and 3; the cap of 4 below turns them into 4, 4 and 1.
    EXPECT_EQ(RowSizes(group), (std::vector<int>{perRow, 9 - perRow}));
    group->SetMaxIconsPerRow(4);
    EXPECT_EQ(RowSizes(group), (std::vector<int>{4, 4, 1}));
    // A row break ends the row whatever room is left; it is no button.
    group->SetMaxIconsPerRow(0);
    group->RemoveAllItems();
    // The id 0 with an empty picture makes the row break. It keeps its place in the item list, so
    // it is item 2 although it has no widget.
    for (int id : {1, 2, 0, 3, 4, 5})
        group->AddLinkItem(id, QStringLiteral("c%1").arg(id), QString(), id ? Icon() : QPixmap());
    EXPECT_EQ(RowSizes(group), (std::vector<int>{2, 3}));
    EXPECT_EQ(group->GetItem(2)->GetKind(), fwTaskPanelItem::Kind::RowBreak);
    EXPECT_EQ(group->GetItem(2)->GetWidget(), nullptr);
    // With labels every item has a row of its own.
    group->SetIconsOnly(false);
    // Five rows and not six: the break adds none of its own.
    EXPECT_EQ(RowSizes(group), (std::vector<int>{1, 1, 1, 1, 1}));
}

TEST_F(Panel, AHostedWindowKeepsItsHeightAndFollowsThePanelWidth)
{
    panel.AddGroup(1, QStringLiteral("Grupo"))->AddLinkItem(5, QStringLiteral("cinco"), QString(), Icon());
    fwTaskPanelGroup* group = panel.AddGroup(250, QStringLiteral("Formulário"));
    group->SetSpecial(true);
    auto* form = new QWidget;
    group->AddControlItem(form, 600);
    EXPECT_EQ(form->height(), 600);
    // A hosted window gets the whole group width, without the 16 pixels that the icon rows lose.
    EXPECT_EQ(form->width(), panel.GetGroupWidth());
    panel.resize(260, 400);
    QApplication::processEvents();
    EXPECT_EQ(form->width(), panel.GetGroupWidth());
    EXPECT_EQ(form->height(), 600);
    // Taller than the pane: the panel scrolls.
    EXPECT_GT(panel.verticalScrollBar()->maximum(), 0);
    // The hosted window belongs to whoever gave it: removing the group leaves it alive, outside the panel.
    QPointer<QWidget> alive(form);
    // The QPointer turns null if the removal destroys the form, and the assertion then stops the
    // test before form is used again.
    panel.RemoveGroup(group);
    ASSERT_TRUE(alive);
    EXPECT_EQ(form->parent(), nullptr);
    // With no parent left, nothing else would delete the form.
    delete form;
}

TEST_F(Panel, AClickPostsTheItemIdAfterTheClickReturns)
{
    std::vector<int> heard;
    panel.SetClickHandler([&](int id) { heard.push_back(id); });
    fwTaskPanelGroup* group = panel.AddGroup(153, QStringLiteral("Tarefas"));
    group->AddLinkItem(57600, QStringLiteral("Novo"), QStringLiteral("Cria"), Icon());
    group->AddLinkItem(57601, QStringLiteral("Abrir"), QStringLiteral("Abre"), Icon());
    auto* first = qobject_cast<QAbstractButton*>(group->GetItem(0)->GetWidget());
    auto* second = qobject_cast<QAbstractButton*>(group->GetItem(1)->GetWidget());
    // A null here means the item's widget is no QAbstractButton; the clicks below would go through
    // that pointer.
    ASSERT_TRUE(first && second);
    first->click();
    second->click();
    // Both clicks have returned and the handler has heard nothing, so the ids are waiting in the
    // event queue, to be delivered in the order of the clicks.
    EXPECT_TRUE(heard.empty());
    QApplication::processEvents();
    EXPECT_EQ(heard, (std::vector<int>{57600, 57601}));
}

TEST_F(Panel, GroupsItemsAndFormsAreNamedForAssistiveTools)
{
    fwTaskPanelGroup* group = panel.AddGroup(153, QStringLiteral("Tarefas de Inicialização"));
    group->SetIconsOnly(true);
    group->AddLinkItem(57600, QStringLiteral("Cria um trabalho novo"), QStringLiteral("Novo"), Icon());
    group->AddTextItem(QStringLiteral("Nenhuns ficheiros abertos recentemente"));
    fwTaskPanelGroup* formGroup = panel.AddGroup(250, QString());
    QWidget form;
    fwTaskPanelItem* host = formGroup->AddControlItem(&form, 100);
    // The caption comes after the form was added, so the name read from the form's parent below
    // must follow later changes.
    formGroup->SetCaption(QStringLiteral("Kerfix"));

    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(group);
    EXPECT_EQ(face->role(), QAccessible::Grouping);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Tarefas de Inicialização"));
    // Icons only, the button is still named by its caption, with the tooltip as its description.
    face = QAccessible::queryAccessibleInterface(group->GetItem(0)->GetWidget());
    EXPECT_EQ(face->role(), QAccessible::Button);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Cria um trabalho novo"));
    EXPECT_EQ(face->text(QAccessible::Description), QStringLiteral("Novo"));
    face = QAccessible::queryAccessibleInterface(group->GetItem(1)->GetWidget());
    EXPECT_EQ(face->role(), QAccessible::StaticText);
    face = QAccessible::queryAccessibleInterface(form.parentWidget());
    EXPECT_EQ(face->role(), QAccessible::Grouping);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Kerfix"));
    EXPECT_EQ(host->GetControl(), &form);
    // Takes the form out while it still exists: it is a local object, and the group outlives it in
    // the fixture's panel.
    formGroup->RemoveAllItems();

    // The panel hands out only the children it has: a screen reader still asking for one the panel lost since it
    // counted them (the scroll bar went with a tall form) gets none.
    face = QAccessible::queryAccessibleInterface(&panel);
    ASSERT_TRUE(face);
    // Valid indexes run from 0 to count - 1, so count itself is the first that must give no child.
    const int count = face->childCount();
    EXPECT_GE(count, 1);
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(face->child(i)) << i;
    for (int beyond : {count, count + 1, count + 1000})
        EXPECT_EQ(face->child(beyond), nullptr) << beyond;
}

namespace {
// The four margins all differ, so a side mixed up with another would show in the comparison.
struct TallCaptions : fwTaskPanelPainter
{
    int GetCaptionHeight(const fwTaskPanelGroup& group) const override { return group.IsSpecial() ? 36 : 25; }
    QMargins GetDefaultPanelMargins() const override { return QMargins(1, 2, 3, 4); }
    int GetDefaultGroupSpacing() const override { return 7; }
};
} // namespace

TEST_F(Panel, ThePainterDecidesCaptionsAndDefaultMargins)
{
    fwTaskPanelGroup* group = panel.AddGroup(250, QStringLiteral("Formulário"));
    QWidget form;
    group->AddControlItem(&form, 50);
    // The painter in use before the change gives an ordinary group a caption of 25, hence 75 in
    // all. Special under TallCaptions it is 36 + 50 = 86, expected right after SetPainter without
    // processing events.
    EXPECT_EQ(group->height(), 25 + 50);
    group->SetSpecial(true);
    panel.SetPainter(std::make_unique<TallCaptions>());
    EXPECT_EQ(group->height(), 36 + 50);
    // The form sits in a holder widget that begins just below the caption, so the holder's y
    // equals the caption height.
    EXPECT_EQ(form.parentWidget()->y(), 36);
    panel.SetDefaultMargins();
    EXPECT_EQ(panel.GetMargins(), QMargins(1, 2, 3, 4));
    EXPECT_EQ(panel.GetGroupSpacing(), 7);
    // The first group starts at the left and top margins, here 1 and 2.
    EXPECT_EQ(group->geometry().topLeft(), QPoint(1, 2));
    group->RemoveAllItems();
}
