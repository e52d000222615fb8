// The number-field helpers on Qt widgets: lenient reading of what the user typed, unit-dependent decimals,
// trimming, the caret placement forms rely on, and no dependence on the desktop's decimal comma.
#include "util/ui/utWindowHelpers.h"

#include "util/utAppServices.h"
#include "util/utUnits.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include <clocale>
#include <string>

namespace {

// Decoding as UTF-8 matters for the Arabic digit case: its two bytes must become the one character
// that the reader then refuses.
QString Q(const char* s)
{
    return QString::fromUtf8(s);
}

struct ReadCase
{
    const char* text;
    double expected;
    // Expected state of the optional output flag. It is true only when blanks follow a number:
    // "3.5   " sets it, while "   3.5" and a field of blanks alone do not.
    bool trailingSpace;
};

class WindowDoubleRead : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(WindowDoubleRead, ReadsTheFieldLeniently)
{
    const ReadCase& c = GetParam();
    QLineEdit edit;
    edit.setText(Q(c.text));
    // Starting from the opposite of the expected answer means the helper must write the flag
    // whether the answer is true or false.
    bool trailing = !c.trailingSpace;
    EXPECT_EQ(utGetWindowDouble(&edit, &trailing), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(trailing, c.trailingSpace) << '"' << c.text << '"';
    // The flag is optional.
    EXPECT_EQ(utGetWindowDouble(&edit), c.expected);
}

// Reading stops at the first character that cannot continue the number, so "12.5.6" gives 12.5 and
// "0x1A" gives the 0 before the x. Without a usable start, as in "+-5", the result is 0. Exponents
// count, but one that overflows, "1e999", gives 0 rather than infinity.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowDoubleRead,
    ::testing::Values(ReadCase{"-.5", -0.5, false}, ReadCase{"+2.25", 2.25, false}, ReadCase{"1,5", 1.0, false},
                      ReadCase{",5", 0.0, false}, ReadCase{"--1", 0.0, false}, ReadCase{"abc", 0.0, false},
                      ReadCase{"12mm", 12.0, false}, ReadCase{"3.5   ", 3.5, true}, ReadCase{"   3.5", 3.5, false},
                      ReadCase{" \t7 \t", 7.0, true}, ReadCase{"", 0.0, false}, ReadCase{"   ", 0.0, false},
                      ReadCase{"..5", 0.0, false}, ReadCase{"+-5", 0.0, false}, ReadCase{".-5", 0.0, false},
                      ReadCase{"-,5", 0.0, false}, ReadCase{"1e3", 1000.0, false}, ReadCase{"2.5e-1", 0.25, false},
                      ReadCase{"0x1A", 0.0, false}, ReadCase{"1e999", 0.0, false}, ReadCase{"inf", 0.0, false},
                      ReadCase{"-", 0.0, false}, ReadCase{"12.5.6", 12.5, false}, ReadCase{"٣", 0.0, false}));

struct IntCase
{
    const char* text;
    int expected;
};

class WindowIntRead : public ::testing::TestWithParam<IntCase>
{
};

TEST_P(WindowIntRead, ReadsAWholeNumber)
{
    const IntCase& c = GetParam();
    QLineEdit edit;
    edit.setText(Q(c.text));
    EXPECT_EQ(utGetWindowInt(&edit), c.expected) << '"' << c.text << '"';
}

// Fractions are cut, not rounded: "12.7" gives 12. Values beyond the range of int stop at its
// ends. The lowest int is written as a subtraction because 2147483648 does not fit an int before
// the minus is applied.
INSTANTIATE_TEST_SUITE_P(Cases, WindowIntRead,
                         ::testing::Values(IntCase{"42", 42}, IntCase{"  -17  ", -17}, IntCase{"+8", 8},
                                           IntCase{"12.7", 12}, IntCase{"7mm", 7}, IntCase{"", 0}, IntCase{"abc", 0},
                                           IntCase{"-", 0}, IntCase{"0x1F", 0}, IntCase{"99999999999", 2147483647},
                                           IntCase{"-99999999999", -2147483647 - 1}));

struct SetCase
{
    double value;
    bool inMM;
    // In the cases below -1 picks the unit's default, three decimals for millimetres and four for
    // inches; 0 or more overrides it.
    int decimals;
    const char* expected;
};

class WindowDoubleSet : public ::testing::TestWithParam<SetCase>
{
};

TEST_P(WindowDoubleSet, ShowsUnitDecimalsWithoutTrailingZeros)
{
    const SetCase& c = GetParam();
    QLineEdit edit;
    utSetWindowDouble(&edit, c.value, c.inMM, c.decimals);
    EXPECT_EQ(edit.text(), Q(c.expected)) << c.value << (c.inMM ? " mm " : " in ") << c.decimals;
}

// Zeros at the end are dropped down to one digit after the point: 100.0 with five decimals shows
// "100.0". With 0 decimals there is no point at all, so 1.23456 shows "1". A magnitude of 1e16
// shows as "0.0" with either sign.
INSTANTIATE_TEST_SUITE_P(Cases, WindowDoubleSet,
                         ::testing::Values(SetCase{2.5, true, -1, "2.5"}, SetCase{2.5, false, -1, "2.5"},
                                           SetCase{2.0, true, -1, "2.0"}, SetCase{2.0, false, -1, "2.0"},
                                           SetCase{1.23456, true, -1, "1.235"}, SetCase{1.23456, false, -1, "1.2346"},
                                           SetCase{1e16, true, -1, "0.0"}, SetCase{-1e16, false, -1, "0.0"},
                                           SetCase{1.23456, true, 1, "1.2"}, SetCase{1.23456, true, 0, "1"},
                                           SetCase{-0.5, false, 2, "-0.5"}, SetCase{100.0, true, 5, "100.0"}));

// Values are written and read back through the same widget. Exact comparison works because 0.125,
// 3.25 and 6.5 are exact in binary and fit the default decimals.
TEST(WindowHelpers, SetIntAndTextOfOtherWidgets)
{
    QLineEdit edit;
    utSetWindowInt(&edit, -305);
    EXPECT_EQ(edit.text(), Q("-305"));

    QLabel label;
    utSetWindowDouble(&label, 0.125, true, -1);
    EXPECT_EQ(label.text(), Q("0.125"));
    EXPECT_EQ(utGetWindowDouble(&label), 0.125);

    QPushButton button;
    utSetWindowInt(&button, 12);
    EXPECT_EQ(utGetWindowInt(&button), 12);

    QPlainTextEdit text;
    utSetWindowDouble(&text, 3.25, false, -1);
    EXPECT_EQ(text.toPlainText(), Q("3.25"));
    EXPECT_EQ(utGetWindowDouble(&text), 3.25);

    QComboBox combo;
    // Needed because a combo box that cannot be edited shows only its own items, and this one has
    // none.
    combo.setEditable(true);
    utSetWindowDouble(&combo, 6.5, true, -1);
    EXPECT_EQ(combo.currentText(), Q("6.5"));
    EXPECT_EQ(utGetWindowDouble(&combo), 6.5);

    // A plain widget's text is its title.
    QWidget plain;
    utSetWindowInt(&plain, 3);
    EXPECT_EQ(plain.windowTitle(), Q("3"));

    // No window: nothing happens, nothing is read.
    utSetWindowDouble(nullptr, 1.0, true, -1);
    utTrimWindowText(nullptr, true);
    EXPECT_EQ(utGetWindowDouble(nullptr), 0.0);
    EXPECT_EQ(utGetWindowInt(nullptr), 0);
}

TEST(WindowHelpers, LengthAppendsTheJobsUnitName)
{
    utSetAppServices(nullptr);
    // The job unit is global state, saved here and put back at the end. The checks in between are
    // EXPECT, not ASSERT, so a failure still reaches the restoring line.
    const bool wasMM = InMM();
    QLineEdit edit;
    utSetInMM(true);
    utSetWindowLength(&edit, 12.5, true, -1, true);
    EXPECT_EQ(edit.text(), Q("12.5 ") + GetJobUnitsName());
    // Without this check an empty unit name would go unnoticed in the comparison above.
    EXPECT_FALSE(GetJobUnitsName().isEmpty());
    utSetInMM(false);
    utSetWindowLength(&edit, 1.23456, false, -1, true);
    EXPECT_EQ(edit.text(), Q("1.2346 ") + GetJobUnitsName());
    utSetWindowLength(&edit, 1.23456, false, -1, false);
    EXPECT_EQ(edit.text(), Q("1.2346"));
    utSetInMM(wasMM);
}

TEST(WindowHelpers, TrimWritesBackAndPlacesTheCaretWhenAsked)
{
    QLineEdit edit;
    edit.setText(Q("  4.5  "));
    utTrimWindowText(&edit, false);
    EXPECT_EQ(edit.text(), Q("4.5"));
    // QLineEdit::setText leaves the caret at the end, so 0 shows that the trim moved it to the
    // front.
    EXPECT_EQ(edit.cursorPosition(), 0);

    edit.setText(Q("\t12 "));
    edit.setCursorPosition(0);
    utTrimWindowText(&edit, true);
    EXPECT_EQ(edit.text(), Q("12"));
    EXPECT_EQ(edit.cursorPosition(), 2);

    // An unchanged text keeps the caret where the user has it, unless asked otherwise.
    edit.setText(Q("123"));
    edit.setCursorPosition(1);
    utTrimWindowText(&edit, false);
    EXPECT_EQ(edit.cursorPosition(), 1);
    utTrimWindowText(&edit, true);
    EXPECT_EQ(edit.cursorPosition(), 3);
}

TEST(WindowHelpers, CaretGoesToTheEndOnlyInTheFocusedField)
{
    QWidget form;
    auto* focused = new QLineEdit(&form);
    auto* other = new QLineEdit(&form);
    other->move(0, 40);
    form.show();
    form.activateWindow();
    // The window system may grant activation only later, so events are processed until the form is
    // active or five seconds have passed. A line edit has no focus in an inactive window, and the
    // caret rule depends on focus.
    QElapsedTimer waited;
    waited.start();
    while (QApplication::activeWindow() != &form && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(QApplication::activeWindow(), &form);
    focused->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(focused->hasFocus());
    ASSERT_FALSE(other->hasFocus());

    utSetWindowDouble(focused, 12.375, true, -1);
    EXPECT_EQ(focused->text(), Q("12.375"));
    EXPECT_EQ(focused->cursorPosition(), 6);
    EXPECT_FALSE(focused->hasSelectedText());

    utSetWindowDouble(other, 12.375, true, -1);
    EXPECT_EQ(other->text(), Q("12.375"));
    EXPECT_EQ(other->cursorPosition(), 0);

    // The length helper leaves the caret to the text setting, focused or not.
    utSetWindowLength(focused, 2.5, true, -1, false);
    EXPECT_EQ(focused->cursorPosition(), 0);

    // Typing goes on at the end of a value written while typing.
    utSetWindowDouble(focused, 2.5, true, -1);
    // The caret stands behind "2.5", so the 7 makes "2.57"; from the front it would make "72.5".
    QKeyEvent press(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, Q("7"));
    QApplication::sendEvent(focused, &press);
    EXPECT_EQ(focused->text(), Q("2.57"));
}

TEST(WindowHelpers, PortugueseLocaleReadsAndWritesAPoint)
{
    // A later setlocale call may overwrite the returned string, so the name is copied before the
    // locale changes.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "pt_PT.UTF-8"))
        GTEST_SKIP() << "the pt_PT.UTF-8 locale is not installed (scripts/setup generates it)";
    QLineEdit edit;
    utSetWindowDouble(&edit, 1.5, true, -1);
    // Results go into locals and are judged only after the locale is restored, so no check runs
    // under the changed locale.
    const QString shown = edit.text();
    edit.setText(Q("2.75"));
    const double point = utGetWindowDouble(&edit);
    edit.setText(Q("2,75"));
    const double comma = utGetWindowDouble(&edit);
    std::setlocale(LC_ALL, previous.c_str());

    EXPECT_EQ(shown, Q("1.5"));
    EXPECT_EQ(point, 2.75);
    EXPECT_EQ(comma, 2.0); // a comma ends the number
}

} // namespace
