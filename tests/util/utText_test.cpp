// Narrow and wide text conversions: UTF-8 both ways, Windows-1252 for bytes that are not UTF-8, any length.
#include "util/utText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextConversion, NullAndEmpty)
{
    EXPECT_TRUE(utChar_LPCTSTR(nullptr).isNull());
    EXPECT_TRUE(utChar_LPCTSTR("").isEmpty());
    EXPECT_EQ(utLPCTSTR_Char(QString()), "");
    EXPECT_EQ(utLPCTSTR_Char(QStringLiteral("")), "");
}

TEST(TextConversion, Utf8RoundTrip)
{
    const QString wide = QStringLiteral("Profundidade da Passagem (mm²) – ação ✓ 𝄞");
    const std::string narrow = utLPCTSTR_Char(wide);
    EXPECT_EQ(narrow,
              "Profundidade da Passagem (mm\xC2\xB2) \xE2\x80\x93 a\xC3\xA7\xC3\xA3o \xE2\x9C\x93 \xF0\x9D\x84\x9E");
    EXPECT_EQ(utChar_LPCTSTR(narrow.c_str()), wide);
}

TEST(TextConversion, BytesThatAreNotUtf8AreWindows1252)
{
    // "Fresa em V (90 graus)" with a Windows-1252 "é" and the euro sign byte 0x80.
    EXPECT_EQ(utChar_LPCTSTR("Caf\xE9 \x80 10"), QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC 10"));
}

TEST(TextConversion, LongTextsConvertWhole)
{
    // The old fixed buffers replaced such texts by an error text or an empty one; both directions now keep
    // every character, at the old limits and far beyond.
    for (const size_t length : {size_t(63999), size_t(64000), size_t(64001), size_t(300000)}) {
        std::string narrow(length, 'a');
        narrow[0] = 'S';
        narrow[length - 1] = 'Z';
        const QString wide = utChar_LPCTSTR(narrow.c_str());
        ASSERT_EQ(size_t(wide.size()), length);
        EXPECT_EQ(wide.front(), u'S');
        EXPECT_EQ(wide.back(), u'Z');
        EXPECT_FALSE(wide.contains(QStringLiteral("Invalid message")));
        EXPECT_EQ(utLPCTSTR_Char(wide), narrow);
    }
    // A wide text whose UTF-8 form is three times its length.
    const QString euros(40000, QChar(0x20AC));
    const std::string narrow = utLPCTSTR_Char(euros);
    EXPECT_EQ(narrow.size(), size_t(120000));
    EXPECT_EQ(utChar_LPCTSTR(narrow.c_str()), euros);
}

} // namespace
