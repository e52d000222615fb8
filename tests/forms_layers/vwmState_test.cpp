// The window-layout records: a table of record texts, saving and loading a list through the settings, the
// monitor check, case-blind names and a load that keeps the old list on any bad record.

#include "app/vwmState.h"
#include "util/utProfile.h"

#include <gtest/gtest.h>

namespace {

// Builds a monitor layout in the order given. The rectangles are left, top, right, bottom: a
// second screen to the right of a 1920 wide one runs from 1920 to 3840.
y3dScreenLayout Monitors(std::initializer_list<y3dScreenLayout::Rect> rects)
{
    y3dScreenLayout layout;
    for (const auto& r : rects)
        layout.AddMonitor(r);
    return layout;
}

// The three flags stand in the order in which the record text writes them: visible, tool dialog,
// maximised. The compiler does not notice if two are swapped.
vwmState Record(const char* name, bool visible, bool dialog, bool maximised, int l, int t, int r, int b)
{
    vwmState s{QString::fromLatin1(name)};
    s.visible = visible;
    s.toolDialog = dialog;
    s.maximised = maximised;
    s.left = l;
    s.top = t;
    s.right = r;
    s.bottom = b;
    return s;
}

TEST(WindowLayoutRecords, TextsThatReadAndTextsThatDoNot)
{
    struct Case
    {
        const char* text;
        bool reads;
        const char* name;
        int left;
        int bottom;
    };
    // The first field is a version: 0 and 1 are read, while 2, -1, a letter or nothing is refused.
    // The closing bar may be missing. An empty name or flag fails, and so does a rectangle without
    // exactly four numbers or with one too large for an int, such as 99999999999.
    const Case cases[] = {
        {"1|MainWindow|1|0|1|-4 -4 1284 1028|", true, "MainWindow", -4, 1028},
        {"0|2dView|0|0|0|1 2 3 4|", true, "2dView", 1, 4},
        {"1|NoteEditingDialog|0|0|0|10 20 30 40", true, "NoteEditingDialog", 10, 40},
        {"2|MainWindow|1|0|1|0 0 10 10|", false, "", 0, 0},
        {"-1|MainWindow|1|0|1|0 0 10 10|", false, "", 0, 0},
        {"x|MainWindow|1|0|1|0 0 10 10|", false, "", 0, 0},
        {"|MainWindow|1|0|1|0 0 10 10|", false, "", 0, 0},
        {"1||1|0|1|0 0 10 10|", false, "", 0, 0},
        {"1|MainWindow||0|1|0 0 10 10|", false, "", 0, 0},
        {"1|MainWindow|1|0|1|0 0 10|", false, "", 0, 0},
        {"1|MainWindow|1|0|1|0 0 10 10 12|", false, "", 0, 0},
        {"1|MainWindow|1|0|1||", false, "", 0, 0},
        {"1|MainWindow|1|0|1|0 0 10 99999999999|", false, "", 0, 0},
        {"1|MainWindow|1|0", false, "", 0, 0},
        {"", false, "", 0, 0},
    };
    for (const Case& c : cases) {
        const auto state = vwmState::FromText(QString::fromLatin1(c.text));
        ASSERT_EQ(state != nullptr, c.reads) << c.text;
        // A refused text gives a null pointer, so there are no fields to compare.
        if (!state)
            continue;
        EXPECT_EQ(state->name, QString::fromLatin1(c.name));
        // Left and bottom are the first and last of the four numbers, so a rectangle read in the
        // wrong order or cut short would show here.
        EXPECT_EQ(state->left, c.left);
        EXPECT_EQ(state->bottom, c.bottom);
    }
    const vwmState main = Record("MainWindow", true, false, true, -4, -4, 1284, 1028);
    EXPECT_EQ(main.ToText(), QStringLiteral("1|MainWindow|1|0|1|-4 -4 1284 1028|"));
    EXPECT_EQ(vwmState::FromText(main.ToText())->ToText(), main.ToText());
    // A name with what looks like a placeholder is written as it stands.
    const vwmState percent = Record("Vista %3 a %1", false, true, false, 1, 2, 3, 4);
    // If the text were built with chained QString::arg calls, a %3 inside the name would be
    // replaced by a later value.
    EXPECT_EQ(percent.ToText(), QStringLiteral("1|Vista %3 a %1|0|1|0|1 2 3 4|"));
    EXPECT_EQ(vwmState::FromText(percent.ToText())->name, QStringLiteral("Vista %3 a %1"));
}

TEST(WindowLayoutRecords, NamesAreCaseBlindAndEmptyNamesAreNotStored)
{
    vwmStateList list;
    list.Reset(nullptr);
    EXPECT_TRUE(list.StoreState(Record("MainWindow", true, false, false, 0, 0, 10, 10)));
    // The same name in other letter case replaces the record instead of adding one, and the new
    // spelling and flags win.
    EXPECT_TRUE(list.StoreState(Record("mainwindow", false, false, true, 1, 1, 5, 5)));
    ASSERT_EQ(list.GetStates().size(), 1u);
    EXPECT_EQ(list.GetStates()[0]->name, QStringLiteral("mainwindow"));
    EXPECT_TRUE(list.GetStates()[0]->maximised);
    EXPECT_FALSE(list.StoreState(Record("", true, false, false, 0, 0, 1, 1)));
    // The bar separates the fields, so a name containing one would be split on reading. It is
    // refused when stored.
    EXPECT_FALSE(list.StoreState(Record("a|b", true, false, false, 0, 0, 1, 1)));
    EXPECT_EQ(list.GetStates().size(), 1u);
    // The second argument asks for a missing record to be created, but an empty name gives null
    // even then.
    EXPECT_EQ(list.FindState(QString(), true), nullptr);
    // The pointer returned is to the list's own record, not to a copy.
    EXPECT_EQ(list.FindState(QStringLiteral("MAINWINDOW"), false), list.GetStates()[0].get());
    EXPECT_EQ(list.FindState(QStringLiteral("2dView"), false), nullptr);
    // The same name that was not found a line earlier is now created, which brings the list to two
    // records.
    ASSERT_NE(list.FindState(QStringLiteral("2dView"), true), nullptr);
    EXPECT_EQ(list.GetStates().size(), 2u);
}

TEST(WindowLayoutRecords, SaveAndLoadThroughTheSettings)
{
    const QString section = QStringLiteral("WindowLayoutTest");
    const y3dScreenLayout screen = Monitors({{0, 0, 1920, 1080}});
    vwmStateList list;
    list.Reset(&screen);
    list.StoreState(Record("MainWindow", true, false, true, -4, -4, 1284, 1028));
    list.StoreState(Record("2dView", true, false, false, 0, 0, 600, 400));
    ASSERT_TRUE(list.Save(section));
    // The default of -1 keeps a missing count from passing for a stored one.
    EXPECT_EQ(utGetProfileInt(section, QStringLiteral("WindowInfoCount"), -1), 2);
    EXPECT_TRUE(utGetProfileString(section, QStringLiteral("WindowInfo0"), QString()).startsWith("1|MainWindow|"));
    EXPECT_TRUE(utGetProfileString(section, QStringLiteral("WindowInfo1"), QString()).startsWith("1|2dView|"));

    vwmStateList other;
    other.Reset(&screen);
    // A record that is not in the saved section: its absence after loading shows that Load
    // replaces the list and does not add to it.
    other.StoreState(Record("Old", false, false, false, 0, 0, 1, 1));
    ASSERT_TRUE(other.Load(section));
    ASSERT_EQ(other.GetStates().size(), 2u);
    EXPECT_EQ(other.GetStates()[1]->ToText(), QStringLiteral("1|2dView|1|0|0|0 0 600 400|"));

    // Other monitors: the saved layout is ignored and the list stays.
    const y3dScreenLayout two = Monitors({{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}});
    vwmStateList elsewhere;
    elsewhere.Reset(&two);
    elsewhere.StoreState(Record("Old", false, false, false, 0, 0, 1, 1));
    // The section was saved with one monitor and this list was reset with two, so the load is
    // refused although every record is good.
    EXPECT_FALSE(elsewhere.Load(section));
    EXPECT_EQ(elsewhere.GetStates().size(), 1u);

    // One bad record (version 2) fails the whole load; "0" is accepted; a count of 0 loads an empty list.
    utWriteProfileString(section, QStringLiteral("WindowInfo1"), QStringLiteral("2|2dView|1|0|0|0 0 600 400|"));
    // The first record is still good, so the old list may only be replaced once all records have
    // been read.
    EXPECT_FALSE(other.Load(section));
    EXPECT_EQ(other.GetStates().size(), 2u);
    utWriteProfileString(section, QStringLiteral("WindowInfo1"), QStringLiteral("0|2dView|1|0|0|0 0 600 400|"));
    EXPECT_TRUE(other.Load(section));
    // The count now promises a third record, but only two were saved. The load fails and the two
    // records in memory stay.
    utWriteProfileInt(section, QStringLiteral("WindowInfoCount"), 3);
    EXPECT_FALSE(other.Load(section));
    EXPECT_EQ(other.GetStates().size(), 2u);
    // A stored count of 0 is a valid layout and empties the list, unlike a section that was never
    // saved, which fails at the end of this test.
    utWriteProfileInt(section, QStringLiteral("WindowInfoCount"), 0);
    EXPECT_TRUE(other.Load(section));
    EXPECT_TRUE(other.GetStates().empty());
    // No section, no monitor layout saved.
    EXPECT_FALSE(other.Save(QString()));
    EXPECT_FALSE(other.Load(QStringLiteral("NoSuchSection")));
}

} // namespace
