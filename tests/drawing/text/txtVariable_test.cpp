// Merge variables: value formatting, counters, the variable list and their archives.

#include "drawing/txtVariable.h"
#include "drawing/txtVariableList.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "tests/support/kfxToolRun.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <clocale>
#include <memory>

namespace {

TEST(txtVariable, FormattingTable)
{
    struct Case
    {
        int decimals;
        int digits;
        double number;
        const char* text;
    };
    // Without decimals the number is cut towards zero, 12.9 to 12 and -7.9 to -7, then filled with
    // zeros on the left. The fill counts the sign and goes in front of it, so -5 at three digits
    // becomes 0-5. Digits are a minimum, so 123 stays whole at two. With decimals the minimum has
    // no effect: 1 at two decimals and three digits is 1.00. A number beyond 32 bits gives the
    // smallest int.
    const Case cases[] = {
        {0, 0, 12.9, "12"}, {0, 3, 1, "001"},       {0, 3, -5, "0-5"},  {0, 2, 123, "123"},
        {2, 3, 1, "1.00"},  {3, 0, -2.5, "-2.500"}, {0, 0, -7.9, "-7"}, {0, 0, 1e12, "-2147483648"},
    };
    for (const Case& c : cases) {
        // A fresh variable for each row, so no setting carries over from the row before.
        txtVariable v;
        v.SetDecimalPlaces(c.decimals);
        v.SetMinimumDigits(c.digits);
        v.FormatValue(c.number);
        EXPECT_EQ(v.GetValue(), QString::fromLatin1(c.text)) << c.number;
    }
}

TEST(txtVariable, SetValueAndCounters)
{
    txtVariable text;
    text.SetValue(QStringLiteral("12.5 mm"));
    EXPECT_EQ(text.GetValue(), QStringLiteral("12.5 mm"));
    // The cast picks the wide character overload; a null pointer empties the value.
    text.SetValue(static_cast<const wchar_t*>(nullptr));
    EXPECT_TRUE(text.GetValue().isEmpty());
    text.Increment(); // not a counter: nothing
    EXPECT_TRUE(text.GetValue().isEmpty());

    txtVariable number;
    number.SetType(txtVariable::kNumber);
    // The C run-time reads the number in the C locale, whatever the desktop's.
    const char* old = std::setlocale(LC_NUMERIC, "pt_PT.UTF-8");
    number.SetValue(QStringLiteral("12.5"));
    if (old)
        std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(number.GetValue(), QStringLiteral("12"));
    // Text that does not start with a number counts as 0.
    number.SetValue(QStringLiteral("abc"));
    EXPECT_EQ(number.GetValue(), QStringLiteral("0"));

    // The last argument, 2, makes this variable a counter.
    txtVariable counter(QStringLiteral("NUM"), UUID{}, txtPosition(0, 2, 0), txtPosition(0, 2, 6), 2);
    counter.SetMinimumDigits(3);
    counter.SetStartAndIncrement(1, 1);
    // The start value takes effect here; setting start and increment alone does not change the
    // value.
    counter.ResetCounter();
    EXPECT_EQ(counter.GetValue(), QStringLiteral("001"));
    counter.Increment();
    EXPECT_EQ(counter.GetValue(), QStringLiteral("002"));
    // Changing the decimals formats the current value again at once, without a further step.
    counter.SetDecimalPlaces(2);
    EXPECT_EQ(counter.GetValue(), QStringLiteral("2.00"));
    counter.SetValue(QStringLiteral("40"));
    EXPECT_EQ(counter.GetValue(), QStringLiteral("40.00"));
    EXPECT_DOUBLE_EQ(counter.GetCurrentValue(), 2.0); // SetValue leaves the counter where it was
}

TEST(txtVariableList, FindArchivesAndOwnership)
{
    const UUID block{0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
    // A list made with false does not delete its variables. The unique pointers below keep them,
    // and an owning list would free them a second time.
    txtVariableList list(false);
    auto a = std::make_unique<txtVariable>(QStringLiteral("NUM"), block, txtPosition(1, 0, 0), txtPosition(1, 0, 6), 2);
    auto b =
        std::make_unique<txtVariable>(QStringLiteral("NAME"), block, txtPosition(2, 0, 0), txtPosition(2, 0, 7), 0);
    a->SetColumnIndex(3);
    a->SetStartAndIncrement(5, 2);
    ASSERT_TRUE(list.Add(a.get()));
    ASSERT_TRUE(list.Add(b.get()));
    EXPECT_EQ(list.FindByName(QStringLiteral("NUM")), a.get());
    // Names are matched with their case, and an empty name finds nothing.
    EXPECT_EQ(list.FindByName(QStringLiteral("num")), nullptr);
    EXPECT_EQ(list.FindByName(QString()), nullptr);

    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        ar.WriteObject(&list);
        // Closing the archive before the file is rewound makes sure that what it still buffers has
        // been written.
        ar.Close();
    }
    file.SeekToBegin();
    fwArchive ar(&file, fwArchive::load);
    std::unique_ptr<txtVariableList> back(ar.ReadObjectOf<txtVariableList>());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->OwnsVariables()); // stored as not owning, read back owning
    ASSERT_EQ(back->GetCount(), 2);
    const txtVariable* num = back->FindByName(QStringLiteral("NUM"));
    ASSERT_TRUE(num);
    EXPECT_EQ(num->GetType(), 2);
    EXPECT_EQ(num->GetColumnIndex(), 3);
    EXPECT_EQ(num->GetBlockId(), block);
    EXPECT_EQ(num->GetEnd(), txtPosition(1, 0, 6));
    EXPECT_DOUBLE_EQ(num->GetIncrement(), 2.0);
    // The start was set to 5 but the counter was never reset, so the stored value is still 1.
    EXPECT_EQ(num->GetValue(), QStringLiteral("1"));
}

TEST(txtVariable, WrongVersions)
{
    // Puts the words into a memory file as 32-bit values, lets the given reader load them and
    // returns the text of the exception. An empty result means that the data was accepted, so the
    // comparisons below fail if a wrong version gets through.
    auto load = [](std::vector<int32_t> words, auto read) {
        fwMemFile f;
        f.Write(words.data(), words.size() * 4);
        f.SeekToBegin();
        fwArchive ar(&f, fwArchive::load);
        try {
            read(ar);
        } catch (const fwTextException& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(load({2}, [](fwArchive& ar) { txtVariable().Serialize(ar); }), "txtVariable::Serialize - wrong version");
    EXPECT_EQ(load({0}, [](fwArchive& ar) { txtVariableList().Serialize(ar); }),
              "txtVariableList::Serialize - wrong version");
    // Three more words follow the version, so the file does not end right after it.
    EXPECT_EQ(load({2, 0, 0, 0}, [](fwArchive& ar) { txtPosition().Serialize(ar); }),
              "txtPosition::Serialize - wrong version");
}

TEST(txtVariable, MergeValueTool)
{
    struct Case
    {
        QStringList args;
        QStringList values;
    };
    // The list holds the value before the first step as well, so two steps give three values.
    // Steps leave a plain text unchanged.
    const Case cases[] = {
        {{"--kind", "2", "--digits", "3", "--start", "1", "--inc", "1", "--steps", "2"}, {"001", "002", "003"}},
        {{"--kind", "2", "--decimals", "2", "--start", "1", "--inc", "0.5", "--steps", "1"}, {"1.00", "1.50"}},
        {{"--kind", "1", "--set", "12.5"}, {"12"}},
        {{"--kind", "0", "--set", "Ana", "--steps", "1"}, {"Ana", "Ana"}},
    };
    for (const Case& c : cases) {
        // The tool runs under a locale with a decimal comma. Read by that locale's rules, the
        // increment 0.5 would stop at 0 and the second case would give 1.00 twice.
        kfxToolRun run = kfxRunTool(QStringList{QStringLiteral("merge-value")} + c.args, "pt_PT.UTF-8");
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        const QJsonArray values = QJsonDocument::fromJson(run.out).object().value(QStringLiteral("values")).toArray();
        QStringList got;
        for (const auto& v : values)
            got << v.toString();
        EXPECT_EQ(got, c.values) << c.args.join(' ').toStdString();
    }
    // Without a kind the tool refuses to run.
    EXPECT_EQ(kfxRunTool({QStringLiteral("merge-value")}).status, 2);
}

} // namespace
