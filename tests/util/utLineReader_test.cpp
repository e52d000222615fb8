// The line reader: trimming, comments, the four token forms, the token limit, unclosed quotes and brackets, long
// lines, CR LF files, binary files, and paths that cannot be read.
#include "util/utLineReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// googletest builds a new fixture object for each test, so each test gets its own temporary folder
// and files written by one test cannot reach another.
class LineReader : public ::testing::Test
{
protected:
    // Returns the path of a file holding exactly these bytes. QFile closes in its destructor on
    // return, so the data is on disk before the caller opens a reader on it. A second call with
    // the same name would overwrite the first file, which is why some tests pass a name of their
    // own. The check is an EXPECT because ASSERT macros cannot be used in a function that returns
    // a value.
    QString Write(const std::string& content, const char* name = "file.txt")
    {
        const QString path = temp.path() + QLatin1Char('/') + QLatin1String(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content.data(), qint64(content.size()));
        return path;
    }

    // Copies the tokens of the current line into strings, so that a whole line can be compared by
    // content in one check rather than by pointer.
    static std::vector<std::string> Tokens(const utLineReader& r)
    {
        std::vector<std::string> out;
        for (int i = 0; i < r.GetTokenCount(); ++i)
            out.emplace_back(r.GetToken(i));
        return out;
    }

    QTemporaryDir temp;
};

using Strings = std::vector<std::string>;

TEST_F(LineReader, CommentsAreSkippedAfterLeadingWhiteSpace)
{
    // By physical line: 1 and 2 are comments, 3 holds words, 4 is empty, 5 has blanks alone, 6 is
    // the last. The skipped lines still count, hence the line numbers 3 and 6 below.
    const QString path = Write("; a comment\n   # another\nkeep ; this\n\n  \t \nlast\n");
    utLineReader r(path, ";#");
    ASSERT_EQ(r.GetStatus(), utLineReader::OK);
    ASSERT_EQ(r.ReadTokens(true, true), 0);
    // A comment character counts at the start of the line's text; further on, the ";" is an
    // ordinary token.
    EXPECT_EQ(Tokens(r), (Strings{"keep", ";", "this"}));
    EXPECT_EQ(r.GetLineNumber(), 3);
    ASSERT_EQ(r.ReadTokens(true, true), 0);
    EXPECT_EQ(Tokens(r), (Strings{"last"}));
    EXPECT_EQ(r.GetLineNumber(), 6);
    EXPECT_EQ(r.ReadTokens(true, true), utLineReader::END_OF_FILE);
    // The end of the file is both returned by the read and kept as the reader's status.
    EXPECT_EQ(r.GetStatus(), utLineReader::END_OF_FILE);
}

TEST_F(LineReader, CommentsAndBlankLinesAreKeptWhenAsked)
{
    const QString path = Write("; comment\n\nword\n");
    utLineReader r(path, ";");
    // The first flag skips blank lines and the second skips comments. With both off, the comment
    // line comes back split into tokens like other text.
    ASSERT_EQ(r.ReadTokens(false, false), 0);
    EXPECT_EQ(Tokens(r), (Strings{";", "comment"}));
    // An empty line is never a comment: with blanks kept it gives no tokens.
    ASSERT_EQ(r.ReadTokens(false, true), 0);
    EXPECT_EQ(r.GetTokenCount(), 0);
    EXPECT_STREQ(r.GetLine(), "");
    ASSERT_EQ(r.ReadTokens(false, true), 0);
    EXPECT_EQ(Tokens(r), (Strings{"word"}));

    // Without comment characters nothing is a comment.
    utLineReader plain(Write("; x\n", "plain.txt"), nullptr);
    ASSERT_EQ(plain.ReadTokens(true, true), 0);
    EXPECT_EQ(Tokens(plain), (Strings{";", "x"}));
}

TEST_F(LineReader, TheFourTokenForms)
{
    const QString path = Write("word \"quoted text\" [two words] pre\"fix and\"post\n");
    utLineReader r(path, nullptr);
    ASSERT_EQ(r.ReadTokens(true, true), 0);
    // Quotes around a token are stripped, while brackets stay part of it. In the last token the
    // quotes sit inside the word, so they are kept and protect the blank between "fix" and "and".
    EXPECT_EQ(Tokens(r), (Strings{"word", "quoted text", "[two words]", "pre\"fix and\"post"}));
    EXPECT_STREQ(r.GetLine(), "word \"quoted text\" [two words] pre\"fix and\"post");
}

// One line of input with the number ReadTokens must return and the tokens that must be left
// afterwards. Status 0 is success; the cases below expect 4 for an unclosed quote and 5 for an
// unclosed bracket.
struct TokenCase
{
    const char* line;
    int status;
    Strings tokens;
};

class LineReaderTokens : public ::testing::TestWithParam<TokenCase>
{
};

TEST_P(LineReaderTokens, SplitsTheLine)
{
    const TokenCase& c = GetParam();
    QTemporaryDir temp;
    const QString path = temp.path() + QStringLiteral("/t.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.line);
    f.write("\n");
    // The file object is still in scope here, so it must be closed by hand: buffered bytes might
    // otherwise not be on disk when the reader opens the path.
    f.close();
    utLineReader r(path, nullptr);
    // An EXPECT, not an ASSERT, because the tokens are also compared for lines that end in an
    // error status.
    EXPECT_EQ(r.ReadTokens(true, true), c.status) << c.line;
    Strings got;
    for (int i = 0; i < r.GetTokenCount(); ++i)
        got.emplace_back(r.GetToken(i));
    EXPECT_EQ(got, c.tokens) << c.line;
}

// In "[X]Y Z" the bracket token ends at "]", the Y is passed over and Z is the next token; in
// "[X],Y" the passed character is the comma, so Y survives. A pair of quotes with nothing between
// them still gives one token, an empty one. In the last case the escapes are tab, vertical tab and
// form feed, which all separate, leaving four tokens.
INSTANTIATE_TEST_SUITE_P(Cases, LineReaderTokens,
                         ::testing::Values(
                             // A bracketed token at the end of the line is its last token.
                             TokenCase{"G1 [X]", 0, {"G1", "[X]"}},
                             // The character after "]" is skipped with it.
                             TokenCase{"[X]Y Z", 0, {"[X]", "Z"}}, TokenCase{"[X],Y", 0, {"[X]", "Y"}},
                             TokenCase{"[X] Y", 0, {"[X]", "Y"}}, TokenCase{"[a b] [c]", 0, {"[a b]", "[c]"}},
                             // Quotes: dropped around a token, kept inside one.
                             TokenCase{"\"\"", 0, {""}}, TokenCase{"\"a b\"c", 0, {"a b", "c"}},
                             TokenCase{"a\"b c\"d e", 0, {"a\"b c\"d", "e"}},
                             // A quote opened inside a plain token runs to the end of the line.
                             TokenCase{"a\"b c", 0, {"a\"b c"}},
                             // Unclosed forms: the tokens before them stay.
                             TokenCase{"one \"never closed", 4, {"one"}}, TokenCase{"one [never closed", 5, {"one"}},
                             TokenCase{"  \t spaced\tout \t ", 0, {"spaced", "out"}},
                             TokenCase{"tab\tsep\vvt\ff", 0, {"tab", "sep", "vt", "f"}}));

TEST_F(LineReader, AtMost98TokensOnALine)
{
    std::string line98, line99;
    for (int i = 0; i < 98; ++i)
        line98 += "a ";
    // The first line ends in a blank, which must not count as a 99th token; adding "b" after that
    // blank makes exactly 99.
    line99 = line98 + "b";
    const QString path = Write(line98 + "\n" + line99 + "\nnext\n");
    utLineReader r(path, nullptr);
    EXPECT_EQ(r.ReadTokens(true, true), 0);
    EXPECT_EQ(r.GetTokenCount(), 98);
    EXPECT_EQ(r.ReadTokens(true, true), utLineReader::TOO_MANY_TOKENS);
    // The line that overflows keeps its first 98 tokens, so index 97 is the last one filled and
    // the "b" is dropped.
    EXPECT_EQ(r.GetTokenCount(), 98);
    EXPECT_STREQ(r.GetToken(97), "a");
    // The reader goes on with the next line.
    EXPECT_EQ(r.ReadTokens(true, true), 0);
    // Now index 0 alone is valid. Index 1 held "a" for the line before, and that old text must not
    // show through.
    EXPECT_EQ(Tokens(r), (Strings{"next"}));
    // Indexes outside the tokens give an empty text.
    EXPECT_STREQ(r.GetToken(1), "");
    EXPECT_STREQ(r.GetToken(-1), "");
}

TEST_F(LineReader, LinesOfAnyLengthAndCrLfEndings)
{
    const std::string longWord(100000, 'w');
    // The file is opened without text mode, so the CR LF pairs reach the disk exactly as written
    // here on each platform.
    const QString path = Write("first\r\n" + longWord + " tail\r\n  padded  \r\nlast without end");
    utLineReader r(path, nullptr);
    ASSERT_EQ(r.ReadTokens(true, true), 0);
    EXPECT_EQ(Tokens(r), (Strings{"first"}));
    ASSERT_EQ(r.ReadTokens(true, true), 0);
    ASSERT_EQ(r.GetTokenCount(), 2);
    EXPECT_EQ(std::string(r.GetToken(0)), longWord);
    EXPECT_STREQ(r.GetToken(1), "tail");
    ASSERT_EQ(r.ReadLine(), 0);
    // ReadLine gives the line with the blanks at both ends and the carriage return removed.
    EXPECT_STREQ(r.GetLine(), "padded");
    // The last line without a line end is read normally; then the file is at its end.
    ASSERT_EQ(r.ReadLine(), 0);
    EXPECT_STREQ(r.GetLine(), "last without end");
    EXPECT_EQ(r.GetLineNumber(), 4);
    EXPECT_EQ(r.ReadLine(), utLineReader::END_OF_FILE);
    EXPECT_EQ(r.ReadLine(), utLineReader::END_OF_FILE);
    // Reading on at the end repeats the same status and does not advance the line number.
    EXPECT_EQ(r.GetLineNumber(), 4);
}

TEST_F(LineReader, BinaryFileIsReadAsCStringLines)
{
    std::string binary;
    // 37 is odd, so the low byte runs through all 256 values before it repeats: 11, 48, 85 and so
    // on. The 4096 bytes therefore hold each value 16 times, including NUL, line feed, quotes and
    // brackets.
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 37 + 11) & 0xFF);
    // The length 13 is given because a string built from the bare literal would stop at its
    // leading NUL.
    binary += std::string("\0hidden\nafter", 13);
    const QString path = Write(binary);
    utLineReader r(path, ";");
    int lines = 0;
    int status = 0;
    // Error statuses such as an unclosed quote do not stop the loop; the reader must move on to
    // the next line after each of them until the file ends.
    while ((status = r.ReadTokens(true, true)) != utLineReader::END_OF_FILE) {
        EXPECT_TRUE(status >= 0 && status <= 6);
        ++lines;
        // The file has 4109 bytes, so it cannot hold 10000 lines. A reader that stopped advancing
        // would fail here instead of hanging the test.
        ASSERT_LT(lines, 10000);
    }
    EXPECT_GT(r.GetLineNumber(), 0);
    // A line ends at a NUL byte.
    utLineReader z(Write(std::string("ab\0cd\n", 6), "z.bin"), nullptr);
    // The six bytes are "ab", NUL, "cd" and a line feed; the part after the NUL does not show in
    // the line.
    ASSERT_EQ(z.ReadLine(), 0);
    EXPECT_STREQ(z.GetLine(), "ab");
}

TEST_F(LineReader, PathsThatCannotBeRead)
{
    // A null path has a status of its own, separate from a failed open, and a read returns that
    // same status again rather than END_OF_FILE.
    utLineReader none(QString(), ";");
    EXPECT_EQ(none.GetStatus(), utLineReader::NO_PATH);
    EXPECT_FALSE(none.IsOpen());
    EXPECT_EQ(none.ReadTokens(true, true), utLineReader::NO_PATH);

    utLineReader missing(temp.path() + QStringLiteral("/missing.txt"), ";");
    EXPECT_EQ(missing.GetStatus(), utLineReader::CANNOT_OPEN);
    EXPECT_EQ(missing.ReadLine(), utLineReader::CANNOT_OPEN);

    // The folder exists, so this shows that being present is not enough: a path that is not a
    // readable file counts as one that cannot be opened.
    utLineReader folder(temp.path(), ";");
    EXPECT_EQ(folder.GetStatus(), utLineReader::CANNOT_OPEN);
    EXPECT_EQ(folder.ReadTokens(true, true), utLineReader::CANNOT_OPEN);

    utLineReader empty(QStringLiteral(""), nullptr);
    EXPECT_EQ(empty.GetStatus(), utLineReader::CANNOT_OPEN);
}

TEST_F(LineReader, CloseEndsReadingOnce)
{
    const QString path = Write("a\nb\n");
    utLineReader r(path, nullptr);
    EXPECT_EQ(r.GetPath(), path.toStdString());
    ASSERT_EQ(r.ReadLine(), 0);
    r.Close();
    EXPECT_FALSE(r.IsOpen());
    r.Close();
    // "b" was not read yet, but a closed reader reports the end of the file. The second Close
    // above must have no effect.
    EXPECT_EQ(r.ReadLine(), utLineReader::END_OF_FILE);
}

} // namespace
