/*
 * Drives a pane manager on a real, shown main window and compares the state it reports with what
 * Qt shows: visibility, width, dock side, caption buttons and the buttons of the edge bars. Each
 * test starts from the same fixture, with pane 1 open at the left and pane 2 open at the right.
 * From there the tests hide, close and show panes, change their options, or save and restore the
 * layout. Buttons are recognised by their accessible names, so these names are tested along the
 * way.
 */
#include "platform/widgets/fwDockingPanes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QToolBar>

namespace {

// Records each id the manager asks a window for, so a test can tell a first opening from a later
// showing.
struct Frame : ::testing::Test
{
    Frame()
    {
        // Wide enough for both panes at the widths asked for: 245 + 260 = 505 of 900.
        window.resize(900, 600);
        panes.SetWindowRequest([this](int id) {
            requests.push_back(id);
            return new QLabel(QStringLiteral("pane %1").arg(id));
        });
        panes.CreatePane(1, QStringLiteral("Desenhar"), Qt::LeftDockWidgetArea, 245, {false, true, true});
        panes.CreatePane(2, QStringLiteral("Percursos"), Qt::RightDockWidgetArea, 260, {false, true, true});
        window.show();
        // Lets the window lay out its docks before a test reads their widths.
        QApplication::processEvents();
    }
    // The names of the edge buttons at `side`.
    QStringList EdgeButtons(Qt::DockWidgetArea side) const
    {
        QStringList names;
        QToolBar* bar = panes.GetEdgeBar(side);
        // A QToolBar has an extension button of its own, whose object name begins with "qt_"; it
        // stands for no pane and is left out.
        for (QAbstractButton* button : bar->findChildren<QAbstractButton*>())
            if (!button->objectName().startsWith(QLatin1String("qt_")))
                names.append(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name));
        return names;
    }
    // Declared before panes, which takes its address: members are destroyed in reverse order, so
    // the manager goes while the window still exists.
    QMainWindow window;
    fwDockingPaneManager panes{&window};
    std::vector<int> requests;
};

} // namespace

TEST_F(Frame, PanesAreOpenHiddenAtTheEdgeOrClosed)
{
    EXPECT_EQ(requests, (std::vector<int>{1, 2})); // each asked for its window when it first opened
    fwDockingPane* drawing = panes.FindPane(1);
    EXPECT_TRUE(drawing->isVisible());
    EXPECT_EQ(drawing->width(), 245);
    EXPECT_EQ(panes.FindPane(2)->width(), 260);

    ASSERT_TRUE(panes.HidePane(2));
    EXPECT_EQ(panes.GetState(2), fwPaneState::Hidden);
    EXPECT_FALSE(panes.FindPane(2)->isVisible());
    EXPECT_EQ(EdgeButtons(Qt::RightDockWidgetArea), QStringList{QStringLiteral("Percursos")});
    EXPECT_TRUE(EdgeButtons(Qt::LeftDockWidgetArea).isEmpty());
    // The edge button shows the pane again; its window is not asked for twice.
    QToolBar* edge = panes.GetEdgeBar(Qt::RightDockWidgetArea);
    // This list is not filtered as in EdgeButtons, so it can hold the tool bar's own extension
    // button too; the last one is taken as the pane's.
    QList<QAbstractButton*> buttons = edge->findChildren<QAbstractButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    buttons.last()->click();
    EXPECT_EQ(panes.GetState(2), fwPaneState::Open);
    EXPECT_TRUE(EdgeButtons(Qt::RightDockWidgetArea).isEmpty());
    EXPECT_EQ(requests.size(), 2u);

    // A closed pane leaves no button.
    ASSERT_TRUE(panes.ClosePane(1));
    EXPECT_FALSE(drawing->isVisible());
    EXPECT_TRUE(EdgeButtons(Qt::LeftDockWidgetArea).isEmpty());
    EXPECT_FALSE(panes.HidePane(1)); // a closed pane does not collapse
    EXPECT_FALSE(panes.ShowPane(99));
}

TEST_F(Frame, OptionsDecideTheCaptionButtonsAndTheSidesStayLeftAndRight)
{
    fwDockingPane* pane = panes.FindPane(1);
    EXPECT_FALSE(pane->features() & QDockWidget::DockWidgetClosable);
    EXPECT_TRUE(pane->features() & QDockWidget::DockWidgetFloatable);
    EXPECT_EQ(pane->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    EXPECT_FALSE(pane->isAreaAllowed(Qt::TopDockWidgetArea));
    EXPECT_FALSE(pane->isAreaAllowed(Qt::BottomDockWidgetArea));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(pane);
    EXPECT_EQ(face->role(), QAccessible::Window);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Desenhar"));

    // The caption holds only the buttons the options allow.
    auto captionButtons = [&] {
        // The caption is looked up anew at each call, because SetOptions may have put another
        // widget there; without one the list is empty.
        QStringList names;
        if (QWidget* caption = pane->titleBarWidget())
            for (QAbstractButton* button : caption->findChildren<QAbstractButton*>())
                names.append(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name));
        return names;
    };
    EXPECT_EQ(captionButtons(), QStringList{QStringLiteral("Flutuar")});
    // The three cases tell the flags apart: the first allows closing, the second gives a caption
    // and the third allows floating. With {true, false, false} the pane can still be closed,
    // though no button shows it.
    panes.SetOptions(1, {true, true, false});
    EXPECT_EQ(captionButtons(), QStringList{QStringLiteral("Fechar")});
    panes.SetOptions(1, {true, false, false});
    EXPECT_TRUE(pane->features() & QDockWidget::DockWidgetClosable);
    EXPECT_FALSE(pane->features() & QDockWidget::DockWidgetFloatable);
    // Qt draws its own title bar when a dock has no title bar widget, so a pane without caption
    // needs a widget of height 0 rather than none.
    ASSERT_NE(pane->titleBarWidget(), nullptr);
    EXPECT_EQ(pane->titleBarWidget()->sizeHint().height(), 0);
    EXPECT_TRUE(captionButtons().isEmpty());
    // Closing through its own close button makes the pane closed.
    pane->close();
    EXPECT_EQ(panes.GetState(1), fwPaneState::Closed);
    panes.SetOptions(1, {false, true, true});
    EXPECT_EQ(captionButtons(), QStringList{QStringLiteral("Flutuar")});
}

TEST_F(Frame, ALayoutRestoresAndBadBytesLeaveTheLayout)
{
    panes.HidePane(1);
    panes.ClosePane(2);
    const QByteArray saved = panes.SaveState();
    panes.ShowPane(1);
    panes.ShowPane(2);
    ASSERT_TRUE(panes.RestoreState(saved));
    EXPECT_EQ(panes.GetState(1), fwPaneState::Hidden);
    EXPECT_EQ(panes.GetState(2), fwPaneState::Closed);
    EXPECT_EQ(EdgeButtons(Qt::LeftDockWidgetArea), QStringList{QStringLiteral("Desenhar")});

    // Both panes are opened first, since the saved bytes say hidden and closed: a restore that
    // applied a part before refusing the rest would show in the states below.
    panes.ShowPane(1);
    panes.ShowPane(2);
    QByteArray truncated = saved.left(saved.size() - 3);
    // This copy and the next two differ from the accepted bytes in a single place, so a refusal
    // can only come from that byte.
    QByteArray otherPane = saved;
    otherPane[11] = char(77); // an id no pane has
    QByteArray badSide = saved;
    badSide[13] = char(3);
    QByteArray floatingNowhere = saved;
    floatingNowhere[14] = char(1); // floating, with an empty place
    QByteArray longer = saved + QByteArray(1, '\0');
    for (const QByteArray& bad :
         {QByteArray(), QByteArray("nonsense"), truncated, otherPane, badSide, floatingNowhere, longer}) {
        EXPECT_FALSE(panes.RestoreState(bad));
        EXPECT_EQ(panes.GetState(1), fwPaneState::Open);
        EXPECT_EQ(panes.GetState(2), fwPaneState::Open);
    }

    // The side a pane was docked at comes back.
    window.addDockWidget(Qt::RightDockWidgetArea, panes.FindPane(1));
    const QByteArray right = panes.SaveState();
    // Moves the pane to the other side after saving, so that finding it at the right again is the
    // work of RestoreState.
    window.addDockWidget(Qt::LeftDockWidgetArea, panes.FindPane(1));
    ASSERT_TRUE(panes.RestoreState(right));
    EXPECT_EQ(window.dockWidgetArea(panes.FindPane(1)), Qt::RightDockWidgetArea);
}
