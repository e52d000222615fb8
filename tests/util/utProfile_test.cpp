// The settings helpers: sentinels, the double's text form and its six-decimal default, case-blind sections and
// keys, values of the wrong type, and numbers that never take the desktop's decimal comma.
#include "util/utProfile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QString>

#include <clocale>
#include <string>

namespace {

QString Q(const char* s)
{
    return QString::fromUtf8(s);
}

// The raw text of the settings file.
std::string FileText()
{
    QSettings(QSettings::IniFormat, QSettings::UserScope, Q("Korvane"), Q("Kerfix Pro")).sync();
    QFile file(utProfileFileName());
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    return file.readAll().toStdString();
}

// Writes a value of any type straight into the store, as another program or an older version might have.
void WriteRaw(const char* section, const char* key, const QVariant& value)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, Q("Korvane"), Q("Kerfix Pro"));
    settings.setValue(Q(section) + u'/' + Q(key), value);
    settings.sync();
}

TEST(Profile, StoreIsTheProductsIniFileOfTheMaker)
{
    ASSERT_TRUE(utWriteProfileInt(Q("Where"), Q("Value"), 1));
    const QString path = utProfileFileName();
    EXPECT_TRUE(path.endsWith(Q("/Korvane/Kerfix Pro.ini"))) << path.toStdString();
    // The test's private folder, never the user's.
    EXPECT_TRUE(path.startsWith(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")))) << path.toStdString();
    EXPECT_TRUE(QFile::exists(path));
}

TEST(Profile, IntsAndBoolsRoundTripAndDefaultWhenMissing)
{
    EXPECT_EQ(utGetProfileInt(Q("Ints"), Q("Missing"), 17), 17);
    ASSERT_TRUE(utWriteProfileInt(Q("Ints"), Q("Count"), -42));
    EXPECT_EQ(utGetProfileInt(Q("Ints"), Q("Count"), 0), -42);
    ASSERT_TRUE(utWriteProfileInt(Q("Ints"), Q("Big"), 2147483647));
    EXPECT_EQ(utGetProfileInt(Q("Ints"), Q("Big"), 0), 2147483647);

    EXPECT_TRUE(utGetProfileBool(Q("Bools"), Q("Missing"), true));
    EXPECT_FALSE(utGetProfileBool(Q("Bools"), Q("Missing"), false));
    ASSERT_TRUE(utWriteProfileBool(Q("Bools"), Q("On"), true));
    ASSERT_TRUE(utWriteProfileBool(Q("Bools"), Q("Off"), false));
    EXPECT_TRUE(utGetProfileBool(Q("Bools"), Q("On"), false));
    EXPECT_FALSE(utGetProfileBool(Q("Bools"), Q("Off"), true));
    // A bool is the int 1 or 0.
    EXPECT_EQ(utGetProfileInt(Q("Bools"), Q("On"), 5), 1);
    EXPECT_EQ(utGetProfileInt(Q("Bools"), Q("Off"), 5), 0);
    // Any other non-zero int reads as true.
    ASSERT_TRUE(utWriteProfileInt(Q("Bools"), Q("Seven"), 7));
    EXPECT_TRUE(utGetProfileBool(Q("Bools"), Q("Seven"), false));
}

// Several ints in one write read back as those written key by key; a list with an empty key writes nothing.
TEST(Profile, IntsWrittenTogether)
{
    ASSERT_TRUE(utWriteProfileInts(Q("Together"), {{Q("One"), 1}, {Q("Two"), -2}, {Q("Flag"), 0}}));
    EXPECT_EQ(utGetProfileInt(Q("Together"), Q("One"), 0), 1);
    EXPECT_EQ(utGetProfileInt(Q("together"), Q("TWO"), 0), -2);
    EXPECT_FALSE(utGetProfileBool(Q("Together"), Q("Flag"), true));
    EXPECT_NE(FileText().find("two=-2"), std::string::npos);
    EXPECT_FALSE(utWriteProfileInts(Q("Together"), {{Q("One"), 5}, {QString(), 6}}));
    EXPECT_EQ(utGetProfileInt(Q("Together"), Q("One"), 0), 1);
}

TEST(Profile, PresenceTestsUseTheSentinels)
{
    EXPECT_FALSE(utProfileIntExists(Q("Presence"), Q("Int")));
    ASSERT_TRUE(utWriteProfileInt(Q("Presence"), Q("Int"), 0));
    EXPECT_TRUE(utProfileIntExists(Q("Presence"), Q("Int")));
    // The sentinel itself reads as absent.
    ASSERT_TRUE(utWriteProfileInt(Q("Presence"), Q("Int"), -123245));
    EXPECT_FALSE(utProfileIntExists(Q("Presence"), Q("Int")));

    EXPECT_FALSE(utProfileStringExists(Q("Presence"), Q("Text")));
    ASSERT_TRUE(utWriteProfileString(Q("Presence"), Q("Text"), QString()));
    EXPECT_TRUE(utProfileStringExists(Q("Presence"), Q("Text")));
    ASSERT_TRUE(utWriteProfileString(Q("Presence"), Q("Text"), Q("dummy string to check")));
    EXPECT_FALSE(utProfileStringExists(Q("Presence"), Q("Text")));
    // Case-sensitive: another spelling of the sentinel is a value.
    ASSERT_TRUE(utWriteProfileString(Q("Presence"), Q("Text"), Q("Dummy string to check")));
    EXPECT_TRUE(utProfileStringExists(Q("Presence"), Q("Text")));

    EXPECT_FALSE(utProfileDoubleExists(Q("Presence"), Q("Double")));
    ASSERT_TRUE(utWriteProfileDouble(Q("Presence"), Q("Double"), 0.0));
    EXPECT_TRUE(utProfileDoubleExists(Q("Presence"), Q("Double")));
    ASSERT_TRUE(utWriteProfileDouble(Q("Presence"), Q("Double"), -123245.678));
    EXPECT_FALSE(utProfileDoubleExists(Q("Presence"), Q("Double")));
}

TEST(Profile, DoublesAreTenDecimalTextAndMissingDefaultsRoundToSix)
{
    ASSERT_TRUE(utWriteProfileDouble(Q("Doubles"), Q("Tenth"), 0.1));
    EXPECT_EQ(utGetProfileString(Q("Doubles"), Q("Tenth"), QString()), Q("0.1000000000"));
    EXPECT_EQ(utGetProfileDouble(Q("Doubles"), Q("Tenth"), 5.0), 0.1);

    ASSERT_TRUE(utWriteProfileDouble(Q("Doubles"), Q("Negative"), -2.25));
    EXPECT_EQ(utGetProfileString(Q("Doubles"), Q("Negative"), QString()), Q("-2.2500000000"));
    ASSERT_TRUE(utWriteProfileDouble(Q("Doubles"), Q("Large"), 123456789.125));
    EXPECT_EQ(utGetProfileString(Q("Doubles"), Q("Large"), QString()), Q("123456789.1250000000"));
    // Ten decimals: the eleventh is rounded away.
    ASSERT_TRUE(utWriteProfileDouble(Q("Doubles"), Q("Fine"), 1.23456789016));
    EXPECT_EQ(utGetProfileString(Q("Doubles"), Q("Fine"), QString()), Q("1.2345678902"));
    EXPECT_EQ(utGetProfileDouble(Q("Doubles"), Q("Fine"), 0.0), 1.2345678902);

    // A missing key yields the default through its "%f" text; an empty text the exact default.
    EXPECT_EQ(utGetProfileDouble(Q("Doubles"), Q("Missing"), 0.1234567), 0.123457);
    ASSERT_TRUE(utWriteProfileString(Q("Doubles"), Q("Empty"), QString()));
    EXPECT_EQ(utGetProfileDouble(Q("Doubles"), Q("Empty"), 0.1234567), 0.1234567);
}

struct StoredTextCase
{
    const char* stored;
    double expected;
};

class ProfileDoubleText : public ::testing::TestWithParam<StoredTextCase>
{
};

// Texts a double key may hold (edited by hand, or written by other code): read like "%lf" in the C locale.
TEST_P(ProfileDoubleText, ReadsLikeScanfInTheCLocale)
{
    const StoredTextCase& c = GetParam();
    ASSERT_TRUE(utWriteProfileString(Q("DoubleTexts"), Q("Value"), Q(c.stored)));
    EXPECT_EQ(utGetProfileDouble(Q("DoubleTexts"), Q("Value"), 99.0), c.expected) << c.stored;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileDoubleText,
                         ::testing::Values(StoredTextCase{"2.5", 2.5}, StoredTextCase{"  -3.75", -3.75},
                                           StoredTextCase{"1e3", 1000.0}, StoredTextCase{".5", 0.5},
                                           StoredTextCase{"12mm", 12.0}, StoredTextCase{"abc", 0.0},
                                           StoredTextCase{"1,5", 1.0}, StoredTextCase{"0x10", 0.0},
                                           StoredTextCase{"inf", 0.0}, StoredTextCase{"nan", 0.0},
                                           StoredTextCase{"1e999", 0.0}));

TEST(Profile, TextsRoundTripWhateverTheyHold)
{
    const char* texts[] = {"plain",          "a, b, c",     "x=y; z",     "  padded  ",          "@At sign",
                           "\"quoted\"",     "back\\slash", "line\nfeed", "Olá, coração ñ 中文", "#not a comment",
                           "[not a section]"};
    for (const char* t : texts) {
        ASSERT_TRUE(utWriteProfileString(Q("Texts"), Q("Value"), Q(t)));
        EXPECT_EQ(utGetProfileString(Q("Texts"), Q("Value"), Q("default")), Q(t)) << t;
    }
    EXPECT_EQ(utGetProfileString(Q("Texts"), Q("Missing"), Q("default")), Q("default"));
}

TEST(Profile, SectionsAndKeysAreCaseBlind)
{
    ASSERT_TRUE(utWriteProfileInt(Q("CurveFit"), Q("Tolerance Mode"), 3));
    EXPECT_EQ(utGetProfileInt(Q("Curvefit"), Q("tolerance mode"), 0), 3);
    EXPECT_EQ(utGetProfileInt(Q("CURVEFIT"), Q("TOLERANCE MODE"), 0), 3);
    // Another spelling writes the same value.
    ASSERT_TRUE(utWriteProfileInt(Q("curvefit"), Q("TOLERANCE mode"), 4));
    EXPECT_EQ(utGetProfileInt(Q("CurveFit"), Q("Tolerance Mode"), 0), 4);

    // Sections nest like registry keys; a key is one name even with separators in it.
    ASSERT_TRUE(utWriteProfileString(Q("Options\\Import"), Q("Last/Folder\\Name"), Q("x")));
    EXPECT_EQ(utGetProfileString(Q("options/IMPORT"), Q("last/folder\\name"), QString()), Q("x"));
    EXPECT_EQ(utGetProfileString(Q("Options\\Import\\Last"), Q("Folder\\Name"), Q("none")), Q("none"));
    EXPECT_EQ(utGetProfileString(Q("Options\\Import"), Q("Last"), Q("none")), Q("none"));
}

TEST(Profile, ValuesOfTheWrongTypeReadAsTheDefault)
{
    ASSERT_TRUE(utWriteProfileString(Q("Wrong"), Q("Text"), Q("abc")));
    EXPECT_EQ(utGetProfileInt(Q("Wrong"), Q("Text"), 7), 7);
    EXPECT_TRUE(utGetProfileBool(Q("Wrong"), Q("Text"), true));
    EXPECT_FALSE(utProfileIntExists(Q("Wrong"), Q("Text")));

    ASSERT_TRUE(utWriteProfileString(Q("Wrong"), Q("Fraction"), Q("12.5")));
    EXPECT_EQ(utGetProfileInt(Q("Wrong"), Q("Fraction"), 7), 7);
    ASSERT_TRUE(utWriteProfileString(Q("Wrong"), Q("Trailing"), Q("12abc")));
    EXPECT_EQ(utGetProfileInt(Q("Wrong"), Q("Trailing"), 7), 7);
    ASSERT_TRUE(utWriteProfileString(Q("Wrong"), Q("Huge"), Q("99999999999")));
    EXPECT_EQ(utGetProfileInt(Q("Wrong"), Q("Huge"), 7), 7);
    // Whole numbers held as text read as ints, as they do when the file is read back by another run.
    ASSERT_TRUE(utWriteProfileString(Q("Wrong"), Q("Number"), Q(" -12 ")));
    EXPECT_EQ(utGetProfileInt(Q("Wrong"), Q("Number"), 7), -12);

    // Values of types the helpers never write.
    WriteRaw("wrong", "bytes", QByteArray("\x01\x02", 2));
    EXPECT_EQ(utGetProfileInt(Q("Wrong"), Q("Bytes"), 7), 7);
    EXPECT_EQ(utGetProfileString(Q("Wrong"), Q("Bytes"), Q("d")), Q("d"));
    EXPECT_EQ(utGetProfileDouble(Q("Wrong"), Q("Bytes"), 1.5), 1.5);
    WriteRaw("wrong", "list", QStringList{Q("1"), Q("5")});
    EXPECT_EQ(utGetProfileString(Q("Wrong"), Q("List"), Q("d")), Q("d"));
    EXPECT_EQ(utGetProfileDouble(Q("Wrong"), Q("List"), 1.5), 1.5);

    // An int read as text gives its digits, and as a double its value.
    ASSERT_TRUE(utWriteProfileInt(Q("Wrong"), Q("Int"), 42));
    EXPECT_EQ(utGetProfileString(Q("Wrong"), Q("Int"), QString()), Q("42"));
    EXPECT_EQ(utGetProfileDouble(Q("Wrong"), Q("Int"), 0.0), 42.0);
}

TEST(Profile, HandEditedFileIsReadWithTheSameRules)
{
    // What the store holds after a restart: texts only, keys in any case.
    QFile file(utProfileFileName());
    QSettings(QSettings::IniFormat, QSettings::UserScope, Q("Korvane"), Q("Kerfix Pro")).sync();
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("\n[handedited]\ncount=12\nwidth=2.5000000000\nflag=0\nname=Router A\nbad=1,5\n");
    file.close();
    EXPECT_EQ(utGetProfileInt(Q("HandEdited"), Q("Count"), 0), 12);
    EXPECT_EQ(utGetProfileDouble(Q("HandEdited"), Q("Width"), 0.0), 2.5);
    EXPECT_FALSE(utGetProfileBool(Q("HandEdited"), Q("Flag"), true));
    EXPECT_EQ(utGetProfileString(Q("HandEdited"), Q("Name"), QString()), Q("Router A"));
    // "1,5" is a list to the INI reader: no number and no text.
    EXPECT_EQ(utGetProfileDouble(Q("HandEdited"), Q("Bad"), 3.0), 3.0);
}

TEST(Profile, EmptyKeyStoresNothing)
{
    EXPECT_FALSE(utWriteProfileInt(Q("Empty"), QString(), 5));
    EXPECT_EQ(utGetProfileInt(Q("Empty"), QString(), 9), 9);
}

// Under a desktop locale whose decimal separator is a comma, doubles are still written and read with a point.
TEST(Profile, PortugueseLocaleNeverWritesOrNeedsAComma)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "pt_PT.UTF-8"))
        GTEST_SKIP() << "the pt_PT.UTF-8 locale is not installed (scripts/setup generates it)";
    char probe[32];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5"); // the locale is really in force

    const bool written = utWriteProfileDouble(Q("Locale"), Q("Width"), 1.5);
    const QString text = utGetProfileString(Q("Locale"), Q("Width"), QString());
    const double back = utGetProfileDouble(Q("Locale"), Q("Width"), 0.0);
    const double missing = utGetProfileDouble(Q("Locale"), Q("Missing"), 0.25);
    const std::string file = FileText();
    std::setlocale(LC_ALL, previous.c_str());

    EXPECT_TRUE(written);
    EXPECT_EQ(text, Q("1.5000000000"));
    EXPECT_EQ(back, 1.5);
    EXPECT_EQ(missing, 0.25);
    EXPECT_NE(file.find("width=1.5000000000"), std::string::npos) << file;
    EXPECT_EQ(file.find("1,5"), std::string::npos) << file;
}

// A batch's writes are read back at once through it, nested batches join the outer one, and the settings file
// gets them in one write when the outer batch ends.
TEST(Profile, BatchWritesTheFileOnceWhenItEnds)
{
    // (any other settings object of the process would write the shared pending keys when it goes)
    const QString path = utProfileFileName();
    auto fileBytes = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    };
    {
        const utProfileBatch batch;
        EXPECT_TRUE(utWriteProfileInt(Q("Batch"), Q("Count"), 7));
        {
            const utProfileBatch inner;
            EXPECT_TRUE(utWriteProfileDouble(Q("Batch"), Q("Depth"), 2.5));
        }
        EXPECT_EQ(utGetProfileInt(Q("Batch"), Q("Count"), 0), 7);
        EXPECT_EQ(utGetProfileDouble(Q("Batch"), Q("Depth"), 0.0), 2.5);
        const std::string before = fileBytes();
        EXPECT_EQ(before.find("[batch]"), std::string::npos) << "written before the batch ended: " << before;
    }
    const std::string file = fileBytes();
    EXPECT_NE(file.find("[batch]\ncount=7\ndepth=2.5000000000\n"), std::string::npos) << file;
    EXPECT_EQ(utGetProfileInt(Q("Batch"), Q("Count"), 0), 7);
    EXPECT_FALSE(utWriteProfileInt(Q("Batch"), QString(), 1));
}

} // namespace
