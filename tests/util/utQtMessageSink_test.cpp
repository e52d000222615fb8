// The Qt message box: buttons, default button and icon from the MB_* flags, the pressed button mapped back to
// its id, the owner window, rich text with the texts' line breaks, and the plain box.
#include "util/ui/utQtMessageSink.h"
#include "util/utMessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// Keeps copies of what the box showed, so a test can compare them after Show has returned and the
// box is closed. found stays false if no box was met, and the other fields then hold only their
// defaults.
struct SeenBox
{
    bool found = false;
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    std::vector<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool hasPixmap = false;
    QWidget* parent = nullptr;
};

// Once the box is up, records what it shows and presses `press` (or the default button when NoButton).
void AnswerNextBox(SeenBox& seen, QMessageBox::StandardButton press)
{
    // The timer fires only when an event loop runs, so this must be called before Show: the box's
    // own modal loop then runs the lambda. seen is captured by reference and has to outlive the
    // box.
    QTimer::singleShot(0, [&seen, press] {
        // The cast gives null both when no modal widget is active and when the active one is not a
        // QMessageBox.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            // Not up yet: look again shortly.
            AnswerNextBox(seen, press);
            return;
        }
        seen.found = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.format = box->textFormat();
        for (QAbstractButton* b : box->buttons())
            seen.buttons.push_back(box->standardButton(b));
        // Sorted by enum value, so a comparison does not depend on the order in which buttons()
        // lists them. Expected lists need the same order, which Sorted gives them.
        std::sort(seen.buttons.begin(), seen.buttons.end());
        seen.defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
        seen.icon = box->icon();
        seen.hasPixmap = !box->iconPixmap().isNull();
        seen.parent = box->parentWidget();
        QAbstractButton* target = press == QMessageBox::NoButton ? box->defaultButton() : box->button(press);
        // ADD_FAILURE only records the failure and does not leave the test, so the box still has
        // to be closed here for Show to return.
        if (!target) {
            ADD_FAILURE() << "the box has no such button";
            box->done(0); // never leave a test waiting on a box
            return;
        }
        // The click ends the modal loop and lets Show return, so everything has to be recorded
        // before it.
        target->click();
    });
}

// Works on a copy, so the const case tables can be passed in and stay as they are.
std::vector<QMessageBox::StandardButton> Sorted(std::vector<QMessageBox::StandardButton> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

TEST(QtMessageSink, ButtonsDefaultsAndAnswers)
{
    using SB = QMessageBox::StandardButton;
    // Each row gives the flags, the buttons they must produce and the one that must be the
    // default. The row 0x181, for example, expects Ok and Cancel with Cancel as the default, while
    // 0x80 expects the same as MB_OK.
    const struct
    {
        unsigned flags;
        std::vector<SB> buttons;
        SB defaultButton;
    } cases[] = {
        {MB_OK, {QMessageBox::Ok}, QMessageBox::Ok},
        {0x80, {QMessageBox::Ok}, QMessageBox::Ok},
        {MB_OKCANCEL, {QMessageBox::Ok, QMessageBox::Cancel}, QMessageBox::Ok},
        {0x181, {QMessageBox::Ok, QMessageBox::Cancel}, QMessageBox::Cancel},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3,
         {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore},
         QMessageBox::Ignore},
        {0x83, {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}, QMessageBox::Yes},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}, QMessageBox::No},
        {0x84, {QMessageBox::Yes, QMessageBox::No}, QMessageBox::Yes},
        {MB_YESNO | MB_DEFBUTTON3, {QMessageBox::Yes, QMessageBox::No}, QMessageBox::No}, // beyond the last: the last
        {MB_RETRYCANCEL, {QMessageBox::Retry, QMessageBox::Cancel}, QMessageBox::Retry},
    };
    const std::pair<SB, int> ids[] = {{QMessageBox::Ok, IDOK},         {QMessageBox::Cancel, IDCANCEL},
                                      {QMessageBox::Abort, IDABORT},   {QMessageBox::Retry, IDRETRY},
                                      {QMessageBox::Ignore, IDIGNORE}, {QMessageBox::Yes, IDYES},
                                      {QMessageBox::No, IDNO}};
    utQtMessageSink sink;
    for (const auto& c : cases) {
        // One click closes the box, so each button of a row needs a box and a SeenBox of its own.
        // The row 0x84 runs twice: Yes must answer IDYES, then No must answer IDNO.
        for (const SB press : c.buttons) {
            SeenBox seen;
            AnswerNextBox(seen, press);
            const int answer = sink.Show(QStringLiteral("Text"), c.flags, QStringLiteral("Caption"));
            ASSERT_TRUE(seen.found) << c.flags;
            EXPECT_EQ(seen.buttons, Sorted(c.buttons)) << std::hex << c.flags;
            EXPECT_EQ(seen.defaultButton, c.defaultButton) << std::hex << c.flags;
            EXPECT_EQ(seen.title, QStringLiteral("Caption"));
            // Stays -1 if the pressed button is missing from ids, so a gap in that table fails the
            // comparison below instead of passing unnoticed.
            int expected = -1;
            for (const auto& [b, id] : ids) {
                if (b == press)
                    expected = id;
            }
            // std::hex stays in force for the rest of the stream, so the pressed button is printed
            // in hexadecimal too.
            EXPECT_EQ(answer, expected) << std::hex << c.flags << " pressing " << int(press);
        }
    }
}

TEST(QtMessageSink, Icons)
{
    const struct
    {
        unsigned flags;
        QMessageBox::Icon icon;
    } cases[] = {{MB_OK, QMessageBox::NoIcon},
                 {MB_ICONERROR, QMessageBox::Critical},
                 {MB_ICONQUESTION | MB_YESNO, QMessageBox::Question},
                 {MB_ICONWARNING, QMessageBox::Warning},
                 {MB_ICONINFORMATION, QMessageBox::Information}};
    utQtMessageSink sink;
    for (const auto& c : cases) {
        SeenBox seen;
        // Only the icon matters here, so NoButton lets the default button close the box whatever
        // set of buttons the flags ask for.
        AnswerNextBox(seen, QMessageBox::NoButton);
        sink.Show(QStringLiteral("x"), c.flags, QStringLiteral("c"));
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.icon, c.icon) << std::hex << c.flags;
    }

    // The user icon is the program's own.
    QPixmap pixmap(32, 32);
    // A filled pixmap gives the application a window icon that is not null, which hasPixmap can
    // then detect in the box.
    pixmap.fill(Qt::red);
    QApplication::setWindowIcon(QIcon(pixmap));
    SeenBox seen;
    AnswerNextBox(seen, QMessageBox::NoButton);
    sink.Show(QStringLiteral("x"), MB_USERICON | MB_OK, QStringLiteral("c"));
    ASSERT_TRUE(seen.found);
    EXPECT_TRUE(seen.hasPixmap);
    // The window icon belongs to the whole application, so it is cleared again for the tests that
    // run later in this process.
    QApplication::setWindowIcon(QIcon());
}

TEST(QtMessageSink, OwnerWindow)
{
    QMainWindow owner;
    owner.show();
    utQtMessageSink sink(&owner);
    SeenBox seen;
    AnswerNextBox(seen, QMessageBox::NoButton);
    sink.Show(QStringLiteral("x"), MB_OK, QStringLiteral("c"));
    ASSERT_TRUE(seen.found);
    // The owner given to the constructor must become the box's parent. PlainBox checks the
    // opposite case, where a sink without an owner gives a box without a parent.
    EXPECT_EQ(seen.parent, &owner);
}

TEST(QtMessageSink, RichTextKeepsBreaksAndIndents)
{
    utQtMessageSink sink;
    SeenBox seen;
    AnswerNextBox(seen, QMessageBox::NoButton);
    // The \n and the \r\n must each become a single <br>, and the three spaces that start the last
    // line three &nbsp;. The two spaces inside the font tag stay, or the markup would change, and
    // %d is passed through unformatted.
    sink.Show(QStringLiteral("<h2><font size=14  color='maroon'>Heading</font></h2>\nLine 1\r\n   %d indented"), MB_OK,
              QStringLiteral("c"));
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.format, Qt::RichText);
    EXPECT_EQ(seen.text, QStringLiteral("<h2><font size=14  color='maroon'>Heading</font></h2><br>Line 1<br>"
                                        "&nbsp;&nbsp;&nbsp;%d indented"));
}

TEST(QtMessageSink, ThroughTheProgramsMessageBox)
{
    utQtMessageSink sink;
    // Declared after sink and therefore destroyed before it, so the sink outlives the scope that
    // refers to it.
    utScopedMessageSink scoped(&sink);
    SeenBox seen;
    AnswerNextBox(seen, QMessageBox::No);
    // No caption is passed, so the title checked below is the one the program supplies itself.
    EXPECT_EQ(utMessageBox(QStringLiteral("Continue?"), 0x84), IDNO);
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.title, QStringLiteral("Kerfix Pro"));

    SeenBox unknown;
    AnswerNextBox(unknown, QMessageBox::NoButton);
    // An id without a string still brings up a box, with a placeholder text, and its answer is
    // returned as usual.
    EXPECT_EQ(utMessageBoxId(4000000000u, 0x80), IDOK);
    EXPECT_EQ(unknown.text, QStringLiteral("UNKNOWN STRING REQUESTED"));
}

TEST(QtMessageSink, PlainBox)
{
    utQtMessageSink sink;
    SeenBox seen;
    AnswerNextBox(seen, QMessageBox::NoButton);
    // The angle brackets and the line break must arrive unchanged. Read as rich text, <Error>
    // would be taken for a tag and vanish from the message.
    sink.ShowPlain(QStringLiteral("Geometry <Error>\nsecond line"));
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.text, QStringLiteral("Geometry <Error>\nsecond line"));
    EXPECT_EQ(seen.buttons, (std::vector<QMessageBox::StandardButton>{QMessageBox::Ok}));
    EXPECT_EQ(seen.parent, nullptr);
    EXPECT_EQ(seen.title, QStringLiteral("Kerfix Pro"));
}

} // namespace
