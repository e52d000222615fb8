// A tool box form taller than the tool box keeps its button row in view (lifted over a strip while the rows above
// scroll, back at its place at the form's end), through scrolling, resizing and the form's own relayouts; the
// buttons keep their Tab order and take clicks where they are shown.

#include "platform/widgets/fwTaskPanel.h"
#include "util/ui/utPinnedButtons.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int kRows = 30;

// A form of kRows label and edit rows, then OK and Cancelar on one row (or no buttons at all).
QWidget* MakeForm(bool buttons)
{
    auto* form = new QWidget;
    auto* grid = new QGridLayout(form);
    for (int row = 0; row < kRows; ++row) {
        auto* label = new QLabel(QStringLiteral("Campo %1").arg(row + 1), form);
        label->setObjectName(QStringLiteral("label%1").arg(row));
        grid->addWidget(label, row, 0);
        auto* edit = new QLineEdit(form);
        edit->setObjectName(QStringLiteral("edit%1").arg(row));
        grid->addWidget(edit, row, 1);
    }
    if (buttons) {
        auto* ok = new QPushButton(QStringLiteral("OK"), form);
        ok->setObjectName(QStringLiteral("ok"));
        auto* cancel = new QPushButton(QStringLiteral("Cancelar"), form);
        cancel->setObjectName(QStringLiteral("cancel"));
        grid->addWidget(ok, kRows, 0);
        grid->addWidget(cancel, kRows, 1);
    }
    form->resize(200, form->sizeHint().height());
    return form;
}

struct Pinned : ::testing::Test
{
    void Show(bool buttons, int panelHeight = 300)
    {
        panel.resize(240, panelHeight);
        panel.show();
        form = MakeForm(buttons);
        fwTaskPanelGroup* group = panel.AddGroup(1, QStringLiteral("Formulário"));
        group->SetSpecial(true);
        group->AddControlItem(form, form->height());
        panel.Reposition();
        QApplication::processEvents();
        pin = utPinnedButtons::Pin(form, &panel);
        QApplication::processEvents();
    }
    QPushButton* Button(const char* name) const { return form->findChild<QPushButton*>(QLatin1String(name)); }
    // The button's rectangle in the viewport's coordinates.
    QRect Shown(QWidget* w) const { return QRect(w->mapTo(panel.viewport(), QPoint(0, 0)), w->size()); }
    void ScrollTo(int value)
    {
        panel.verticalScrollBar()->setValue(value);
        QApplication::processEvents();
    }

    fwTaskPanel panel;
    QWidget* form = nullptr;
    utPinnedButtons* pin = nullptr;
};

} // namespace

TEST_F(Pinned, TheRowStaysInViewWhileTheRowsAboveScrollAndIsBackAtItsPlaceAtTheEnd)
{
    Show(true);
    ASSERT_NE(pin, nullptr);
    ASSERT_GT(panel.verticalScrollBar()->maximum(), 0) << "the form must be taller than the tool box";
    const QRect viewport = panel.viewport()->rect();
    for (int value : {0, panel.verticalScrollBar()->maximum() / 2, panel.verticalScrollBar()->maximum()}) {
        SCOPED_TRACE(value);
        ScrollTo(value);
        for (const char* name : {"ok", "cancel"})
            EXPECT_TRUE(viewport.contains(Shown(Button(name)))) << name;
        // The strip covers the rows under the lifted row, and only while it is lifted.
        EXPECT_EQ(pin->GetStrip()->isVisible(), pin->GetLift() > 0);
        if (pin->GetLift() > 0)
            EXPECT_TRUE(pin->GetStrip()->geometry().contains(Button("ok")->geometry()));
    }
    // Scrolled to the end the row is where the layout put it, below the last row.
    EXPECT_EQ(pin->GetLift(), 0);
    EXPECT_GT(Button("ok")->y(), form->findChild<QLineEdit*>(QStringLiteral("edit%1").arg(kRows - 1))->y());

    // Scrolled back to the top, the lifted button takes a click where it is shown.
    ScrollTo(0);
    ASSERT_GT(pin->GetLift(), 0);
    QSignalSpy clicked(Button("ok"), &QPushButton::clicked);
    QTest::mouseClick(Button("ok"), Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    // The keyboard's order is the form's: the last edit, then OK, then Cancelar.
    QWidget* lastEdit = form->findChild<QLineEdit*>(QStringLiteral("edit%1").arg(kRows - 1));
    EXPECT_EQ(lastEdit->nextInFocusChain(), Button("ok"));
    EXPECT_EQ(Button("ok")->nextInFocusChain(), Button("cancel"));
}

TEST_F(Pinned, TheFormsOwnRelayoutAndTheToolBoxSizeKeepTheRowInView)
{
    Show(true);
    ASSERT_NE(pin, nullptr);
    ScrollTo(0);
    // Rows hidden and shown again make the layout place the buttons anew.
    for (int row = 5; row < 10; ++row)
        form->findChild<QLineEdit*>(QStringLiteral("edit%1").arg(row))->hide();
    QApplication::processEvents();
    form->findChild<QLineEdit*>(QStringLiteral("edit7"))->show();
    QApplication::processEvents();
    EXPECT_TRUE(panel.viewport()->rect().contains(Shown(Button("cancel"))));
    EXPECT_GT(pin->GetLift(), 0);

    // A tool box tall enough for the whole form shows the row at its own place.
    panel.resize(240, form->height() + 200);
    QApplication::processEvents();
    EXPECT_EQ(pin->GetLift(), 0);
    EXPECT_FALSE(pin->GetStrip()->isVisible());
    // Made short again, the row is lifted again.
    panel.resize(240, 250);
    QApplication::processEvents();
    ScrollTo(0);
    EXPECT_GT(pin->GetLift(), 0);
    EXPECT_TRUE(panel.viewport()->rect().contains(Shown(Button("ok"))));
}

TEST_F(Pinned, OnlyAFormThatEndsInARowOfPushButtonsIsPinned)
{
    Show(false);
    EXPECT_EQ(pin, nullptr);
    // A form whose buttons stand above its last row keeps them where they are.
    QWidget* other = MakeForm(true);
    auto* note = new QLabel(QStringLiteral("Nota no fim"), other);
    static_cast<QGridLayout*>(other->layout())->addWidget(note, kRows + 1, 0, 1, 2);
    other->layout()->activate();
    EXPECT_TRUE(utPinnedButtons::FindButtonRow(other).isEmpty());
    note->hide();
    other->layout()->activate();
    EXPECT_EQ(utPinnedButtons::FindButtonRow(other).size(), 2);
    delete other;
}
