/*
 * Drives the task panel form through a small subclass that counts its OnOK, OnCancel and host
 * notifications instead of acting on them. Most tests create the form inside a shown main window,
 * send real key or mouse events to its edit field or button, then look at the counters, at the
 * commands the fake main frame recorded, or at single pixels of the painted form. Colours and
 * pictures are checked by pixel because the form paints them itself. Create builds the controls,
 * so anything that adds controls must be set before it, and DestroyWindow takes them away again.
 */
#include "util/ui/utTaskPanelDlg.h"

#include "platform/widgets/fwTaskPanelGroupItem.h"
#include "tests/util/utFakeMainFrame.h"
#include "util/ui/utBitmapResource.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Accelerators are given as Windows virtual-key codes, not as Qt keys: 117 is 0x75, the code of
// F6. The key presses sent by the tests use Qt::Key_F6, so the form has to translate between the
// two.
constexpr unsigned kF6 = 117;

// A form with an edit field and a button, counting Enter and Esc.
class TestForm : public utTaskPanelDlg
{
public:
    using utTaskPanelDlg::utTaskPanelDlg;
    int oks = 0;
    int cancels = 0;
    int hostCalls = 0;
    QLineEdit* edit = nullptr;
    QPushButton* button = nullptr;
    // Runs at the end of CreateControls, so it must be assigned before Create and may rely on edit
    // and button being there already.
    std::function<void(TestForm*)> buildPictures;

protected:
    // Create reaches this override, which stands in for a dialog template. The fixed geometry
    // matters to the pixel tests: the button ends at x = 180 and y = 70, and the point (220, 150)
    // stays free of controls inside the 240 x 160 form.
    bool CreateControls(unsigned) override
    {
        resize(240, 160);
        edit = new QLineEdit(this);
        edit->setGeometry(10, 10, 120, 22);
        SetControlId(edit, 1001);
        button = new QPushButton(QStringLiteral("Go"), this);
        button->setGeometry(100, 50, 80, 20);
        SetControlId(button, 1002);
        if (buildPictures)
            buildPictures(this);
        return true;
    }
    // The three overrides only count and do not call the base class, so a test sees that the call
    // came without any further effect of it.
    void OnOK() override { ++oks; }
    void OnCancel() override { ++cancels; }
    void OnTaskPanelItemSet() override { ++hostCalls; }
};

// grab() paints the widget with its children into a pixmap, even when it is not on the screen. The
// point indexes image pixels, which equal widget coordinates only at a device pixel ratio of 1.
QColor PixelAt(QWidget* w, QPoint p)
{
    return w->grab().toImage().pixelColor(p);
}

class TaskPanelTest : public testing::Test
{
protected:
    // The main window is shown first, so that a form created in it can become visible and take the
    // focus.
    void SetUp() override
    {
        main.resize(400, 300);
        main.show();
    }
    QMainWindow main;
    // Takes the address of main, so it has to be declared after it; members are destroyed in
    // reverse order and the frame goes first.
    utFakeMainFrame frame{&main};
};
} // namespace

TEST_F(TaskPanelTest, EnterAndEscNeverCloseTheForm)
{
    // Even in a dialog box, which Esc and Enter would otherwise close.
    QDialog box(&main);
    auto* layout = new QVBoxLayout(&box);
    // Declared after the box, so the form is destroyed first and the box never tries to delete a
    // local object as its child.
    TestForm form;
    ASSERT_TRUE(form.Create(0, &box));
    layout->addWidget(&form);
    box.show();
    form.edit->setFocus();
    QCoreApplication::processEvents();
    // Two Esc and two Enter keys, the latter from the main block and the number pad, which Qt
    // reports as different keys. Hence the expected counts of 2 and 2 below.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(form.edit, key);
        EXPECT_TRUE(box.isVisible());
        EXPECT_TRUE(form.isVisible());
    }
    // An accept() would have left 1 here. A reject() also leaves 0, so it is the visibility check
    // inside the loop that catches an Esc getting through.
    EXPECT_EQ(box.result(), 0);
    EXPECT_EQ(form.cancels, 2);
    EXPECT_EQ(form.oks, 2);
    layout->removeWidget(&form);
    form.DestroyWindow();
}

TEST_F(TaskPanelTest, AcceleratorsNeedExactlyTheirShiftAndCtrl)
{
    TestForm form;
    ASSERT_TRUE(form.Create(0, &main));
    // The arguments after the key are Ctrl, then Shift, then the command number to post to the
    // main frame.
    form.AddAccelerator(kF6, false, false, 33047);
    form.edit->setFocus();
    struct Press
    {
        Qt::KeyboardModifiers mods;
        std::vector<unsigned> posted;
    };
    // An accelerator without Shift must not fire when Shift is held: the modifiers have to match
    // exactly, not just include the wanted ones.
    QTest::keyClick(form.edit, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_TRUE(frame.posted.empty());
    QTest::keyClick(form.edit, Qt::Key_F6);
    EXPECT_EQ(frame.posted, std::vector<unsigned>{33047});

    form.AddAccelerator(kF6, false, true, 33048);
    frame.posted.clear();
    // Four presses with two accelerators: Shift+F6 posts 33048, Ctrl+F6 and Ctrl+Shift+F6 match
    // neither entry, and plain F6 posts 33047.
    QTest::keyClick(form.edit, Qt::Key_F6, Qt::ShiftModifier);
    QTest::keyClick(form.edit, Qt::Key_F6, Qt::ControlModifier);
    QTest::keyClick(form.edit, Qt::Key_F6, Qt::ShiftModifier | Qt::ControlModifier);
    QTest::keyClick(form.edit, Qt::Key_F6);
    EXPECT_EQ(frame.posted, (std::vector<unsigned>{33048, 33047}));

    // The first matching accelerator wins.
    form.AddAccelerator(kF6, false, false, 40000);
    frame.posted.clear();
    QTest::keyClick(form.edit, Qt::Key_F6);
    EXPECT_EQ(frame.posted, std::vector<unsigned>{33047});
    form.DestroyWindow();
}

// Ctrl+Z undoes the job, not the typing in the edit field that has the focus; nor does a global shortcut fire.
TEST_F(TaskPanelTest, AcceleratorsWinOverTheFocusedEdit)
{
    int globalUndo = 0;
    auto* action = new QAction(&main);
    // A competing window shortcut on the same keys. It must stay silent, which the counter proves
    // at the end.
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    main.addAction(action);
    QObject::connect(action, &QAction::triggered, [&globalUndo] { ++globalUndo; });

    TestForm form;
    ASSERT_TRUE(form.Create(0, &main));
    form.AddAccelerator(90, true, false, 57643);  // Ctrl+Z
    form.AddAccelerator(34, false, false, 57651); // Page Down
    main.activateWindow();
    form.edit->setFocus();
    // Typing gives the edit field an undo history. Without it, Ctrl+Z would leave the text alone
    // even if the key did reach the field.
    QTest::keyClicks(form.edit, QStringLiteral("abc"));
    ASSERT_EQ(form.edit->text(), QStringLiteral("abc"));
    QTest::keyClick(form.edit, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(form.edit, Qt::Key_PageDown);
    EXPECT_EQ(form.edit->text(), QStringLiteral("abc"));
    EXPECT_EQ(frame.posted, (std::vector<unsigned>{57643, 57651}));
    EXPECT_EQ(globalUndo, 0);
    form.DestroyWindow();
}

TEST(TaskPanelWithoutMainWindow, KeysGoToTheControls)
{
    // With no main window there is nobody to post commands to, so the accelerator added below must
    // not swallow its key.
    utFakeMainFrame frame(nullptr);
    TestForm form;
    ASSERT_TRUE(form.Create(0, nullptr));
    form.AddAccelerator(90, true, false, 57643);
    // No shown parent exists here, so the form has to be shown by the test itself before its edit
    // field can take the focus.
    form.show();
    form.edit->setFocus();
    QTest::keyClicks(form.edit, QStringLiteral("abc"));
    QTest::keyClick(form.edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(frame.posted.empty());
    EXPECT_EQ(form.edit->text(), QString()); // the edit's own undo ran
    form.DestroyWindow();
}

TEST_F(TaskPanelTest, BackgroundFollowsTheHost)
{
    TestForm form;
    ASSERT_TRUE(form.Create(0, &main));
    form.resize(240, 160);
    // No host: painted red, while the host colour asked for is white.
    EXPECT_EQ(PixelAt(&form, {220, 150}), QColor(255, 0, 0));
    // Painting and asking differ on purpose: without a host the form paints red but reports white
    // to callers.
    EXPECT_EQ(form.GetBackgroundColour(), RGB(255, 255, 255));

    fwTaskPanelGroupItem item;
    item.SetBackgroundColour(QColor(10, 20, 30));
    form.SetTaskPanelItem(&item);
    // The notification comes once for each SetTaskPanelItem call, also for the one that passes
    // null, so the count reaches 2 further down.
    EXPECT_EQ(form.hostCalls, 1);
    EXPECT_EQ(form.GetTaskPanelItem(), &item);
    EXPECT_EQ(form.GetBackgroundColour(), RGB(10, 20, 30));
    EXPECT_EQ(PixelAt(&form, {220, 150}), QColor(10, 20, 30));
    // Texts on the form take the panel colour.
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(10, 20, 30));

    // Taking the host away brings back the red; the host's colour is not remembered.
    form.SetTaskPanelItem(nullptr);
    EXPECT_EQ(form.hostCalls, 2);
    EXPECT_EQ(PixelAt(&form, {220, 150}), QColor(255, 0, 0));
    form.DestroyWindow();

    // An explicit colour wins over the host's.
    TestForm coloured(nullptr, 0, RGB(1, 2, 3));
    ASSERT_TRUE(coloured.Create(0, &main));
    coloured.SetTaskPanelItem(&item);
    EXPECT_EQ(PixelAt(&coloured, {220, 150}), QColor(1, 2, 3));
    // The explicit colour changes only what is painted. GetBackgroundColour still answers with the
    // host's colour.
    EXPECT_EQ(coloured.GetBackgroundColour(), RGB(10, 20, 30));
    coloured.DestroyWindow();

    // A form with a template number is an ordinary dialog: no red, no panel colour.
    TestForm dialog(nullptr, 272);
    // The template number given to the constructor decides the look before Create runs: 0 means a
    // task panel form, 272 an ordinary dialog.
    EXPECT_FALSE(dialog.HasTaskPanelLook());
    ASSERT_TRUE(dialog.Create(272, &main));
    EXPECT_EQ(PixelAt(&dialog, {220, 150}), dialog.palette().color(QPalette::Window));
    dialog.DestroyWindow();
}

TEST_F(TaskPanelTest, PicturesByControlNumber)
{
    // The two images differ in format, not just in colour: only the one with an alpha channel will
    // be drawn.
    QImage green(8, 8, QImage::Format_ARGB32);
    green.fill(QColor(0, 200, 0));
    QImage opaque(8, 8, QImage::Format_RGB32);
    opaque.fill(QColor(0, 0, 200));
    // The function holds references to the local images, so it must be replaced before they go out
    // of scope; the last line of the test does this. Number 302 gets a null image and stands for a
    // missing picture.
    utSetBitmapResourceSource([&](unsigned id) { return id == 300 ? green : id == 301 ? opaque : QImage(); });

    fwTaskPanelGroupItem item;
    item.SetBackgroundColour(QColor(200, 200, 200));
    TestForm form;
    form.buildPictures = [](TestForm* f) {
        // Just right of the button and ending level with it: x from 185 to 192, y from 62 to 69.
        // The moves below start from here.
        f->AddPictureControl(300, QRect(185, 62, 8, 8));
        f->AddPictureControl(301, QRect(20, 100, 8, 8));
        f->AddPictureControl(302, QRect(40, 100, 8, 8));
        f->AddPictureControl(303, QRect(60, 100, 8, 8), false);
        new QLabel(QStringLiteral("plain text"), f); // no picture: stays a text
    };
    ASSERT_TRUE(form.Create(0, &main));
    form.SetTaskPanelItem(&item);
    // All four picture controls count, also the one without an image, the one in the wrong format
    // and the one that starts invisible. The plain label does not.
    EXPECT_EQ(form.GetImageCount(), 4);
    // The control widgets stay hidden because the form draws the pictures itself; they only mark
    // number and place.
    for (int id : {300, 301, 302, 303})
        EXPECT_TRUE(form.GetDlgItem(id)->isHidden()) << id;
    EXPECT_EQ(PixelAt(&form, {188, 65}), QColor(0, 200, 0));
    // Not 32-bit with alpha, or missing: nothing is drawn there.
    EXPECT_EQ(PixelAt(&form, {23, 103}), QColor(200, 200, 200));
    EXPECT_EQ(PixelAt(&form, {43, 103}), QColor(200, 200, 200));
    ASSERT_NE(form.FindImage(303), nullptr);
    EXPECT_FALSE(form.FindImage(303)->IsVisible());

    EXPECT_FALSE(form.ShowImage(999, true, true));
    // The result is the visibility before the call, not success: hiding a visible picture gives
    // true, hiding it again gives false, and showing it again gives false as well. An unknown
    // number also gives false.
    EXPECT_TRUE(form.ShowImage(300, false, true));
    EXPECT_FALSE(form.ShowImage(300, false, true));
    EXPECT_EQ(PixelAt(&form, {188, 65}), QColor(200, 200, 200));
    EXPECT_FALSE(form.ShowImage(300, true, true));

    EXPECT_FALSE(form.OffsetImage(999, 1, 1));
    // The offset is relative: (185, 62) becomes (180, 64). The pixel at y = 70 probed below lies
    // in the new place but not in the old one, which ended at 69.
    EXPECT_TRUE(form.OffsetImage(300, -5, 2));
    EXPECT_EQ(form.FindImage(300)->GetRect(), QRect(180, 64, 8, 8));
    EXPECT_EQ(PixelAt(&form, {183, 70}), QColor(0, 200, 0));

    // Anchored to the button's right edge: it follows the button.
    EXPECT_FALSE(form.AttachImage(999, form.button, 2));
    EXPECT_TRUE(form.AttachImage(300, form.button, 2)); // at the right edge, 2 below the button's bottom...
    // The edges used here are left plus width and top plus height: 150 + 60 = 210 and 80 + 30 =
    // 110. QRect::right() and bottom() would each be one less. The picture's bottom becomes 112,
    // so with a height of 8 its top is 104.
    form.button->setGeometry(150, 80, 60, 30);
    form.RepositionImages();
    // ... offsets kept: left = 210 + (180 - 180), bottom = 110 + (72 - 70)
    EXPECT_EQ(form.FindImage(300)->GetRect(), QRect(210, 104, 8, 8));
    EXPECT_EQ(PixelAt(&form, {213, 108}), QColor(0, 200, 0));
    form.AttachImage(303, form.button, 1);
    form.DestroyWindow();
    // Drops the function that refers to this test's local images.
    utSetBitmapResourceSource(nullptr);
}

// A picture control that a layout places keeps its room there while hidden, and its picture is drawn where the
// layout puts it, also after the layout moves it.
TEST_F(TaskPanelTest, APictureInALayoutFollowsItsPlace)
{
    QImage green(16, 12, QImage::Format_ARGB32);
    green.fill(QColor(0, 200, 0));
    utSetBitmapResourceSource([&](unsigned id) { return id == 310 ? green : QImage(); });
    fwTaskPanelGroupItem item;
    item.SetBackgroundColour(QColor(200, 200, 200));
    TestForm form;
    QLabel* top = nullptr;
    // Captures top by reference because the label is only made when Create runs this; the test
    // needs it later to move the picture.
    form.buildPictures = [&](TestForm* f) {
        auto* column = new QVBoxLayout(f);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        top = new QLabel(QStringLiteral("above"), f);
        top->setFixedHeight(40);
        column->addWidget(top);
        // The alignment keeps the layout from stretching the control over the full width of the
        // column.
        column->addWidget(f->AddPictureControl(310, QRect(0, 0, 16, 12)), 0, Qt::AlignLeft | Qt::AlignTop);
        column->addStretch();
    };
    ASSERT_TRUE(form.Create(0, &main));
    form.SetTaskPanelItem(&item);
    form.show();
    // Lets the layout place the controls before their geometry is read.
    QApplication::processEvents();
    QLabel* place = static_cast<QLabel*>(form.GetDlgItem(310));
    ASSERT_TRUE(place && place->isHidden());
    // A layout normally gives a hidden widget no room. With this policy the cell keeps its size,
    // so its geometry can tell the form where to draw.
    EXPECT_TRUE(place->sizePolicy().retainSizeWhenHidden());
    EXPECT_EQ(place->geometry().top(), 40);
    EXPECT_EQ(PixelAt(&form, {4, 44}), QColor(0, 200, 0));
    // Making the label above 30 taller pushes the picture from y = 40 to y = 70. The layout reacts
    // to a posted event, so events must be processed before the check; y = 74 then lies inside the
    // picture.
    top->setFixedHeight(70);
    QApplication::processEvents();
    EXPECT_EQ(PixelAt(&form, {4, 74}), QColor(0, 200, 0));
    EXPECT_EQ(form.FindImage(310)->GetRect(), QRect(0, 70, 16, 12));
    form.DestroyWindow();
    utSetBitmapResourceSource(nullptr);
}

// A form asked to go from inside its own button handler is deleted only after the handler has returned.
TEST_F(TaskPanelTest, DeletionIsDeferred)
{
    // On the heap because DeleteForm will delete it; the QPointer below turns null when that
    // happens.
    auto* form = new TestForm;
    ASSERT_TRUE(form->Create(0, &main));
    // A form that already has its window refuses a second Create.
    EXPECT_FALSE(form->Create(0, &main));
    QPointer<TestForm> watch(form);
    QPointer<QPushButton> button(form->button);
    QObject::connect(form->button, &QPushButton::clicked, form, [form] { utTaskPanelDlg::DeleteForm(form); });
    QTest::mouseClick(form->button, Qt::LeftButton);
    // The click has returned, so the handler is over and the form object still exists. It is
    // already taken apart: not created, not visible and without a parent.
    ASSERT_FALSE(watch.isNull());
    EXPECT_FALSE(form->IsCreated());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->parentWidget(), nullptr);
    // Deferred deletions wait for an event loop, and none runs in this test, so they are delivered
    // explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    EXPECT_TRUE(button.isNull());

    // A self-deleting form goes once its window is destroyed.
    auto* self = new TestForm;
    self->SetSelfDeleting(true);
    QPointer<TestForm> selfWatch(self);
    ASSERT_TRUE(self->Create(0, &main));
    self->DestroyWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(selfWatch.isNull());

    // Otherwise the owner decides.
    TestForm kept;
    ASSERT_TRUE(kept.Create(0, &main));
    kept.DestroyWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(kept.GetDlgItem(1001), nullptr);
    EXPECT_TRUE(kept.Create(0, &main)); // and may create it again
    EXPECT_NE(kept.GetDlgItem(1001), nullptr);
    kept.DestroyWindow();
}

TEST_F(TaskPanelTest, ModalDialogEndsOnlyThroughTheForm)
{
    TestForm form(&main, 272);
    // DoModal blocks, so the steps are queued beforehand and run inside its event loop.
    QTimer::singleShot(0, [&form] {
        QTest::keyClick(form.edit, Qt::Key_Escape); // goes to OnCancel, which does nothing
        QWidget* box = form.window();
        // Called by name because window() returns a plain QWidget. Like Esc it arrives at
        // OnCancel, which gives the count of 2, and the loop goes on.
        QMetaObject::invokeMethod(box, "reject"); // the frame's close button
        // The only call here that ends the loop; its argument becomes the result of DoModal.
        form.EndDialog(7);
    });
    EXPECT_EQ(form.DoModal(), 7);
    EXPECT_EQ(form.cancels, 2);
    EXPECT_FALSE(form.IsCreated());
    // The form was constructed with main as its parent but comes out of DoModal with none.
    EXPECT_EQ(form.parentWidget(), nullptr);
}
