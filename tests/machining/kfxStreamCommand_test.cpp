// kfxtool stream-build, stream-dump and stream-walk run as a user runs them.

#include "tests/support/kfxToolRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns short text descriptions into binary move streams with kfxtool, then dumps or walks them
// and compares the printed lines exactly. The fixture supplies the path from description to stream
// file to output lines, and the tests differ in the features and modes they pass to the walk.
// Since dumping and walking read what the build wrote, a stream must be built first. The last two
// tests feed in broken streams and broken descriptions and expect status 2 with a telling message.
class kfxStreamCommand : public ::testing::Test
{
protected:
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Opening for writing truncates the file, so loops can reuse one name for case after case. The
    // QFile is destroyed on return, which flushes and closes it before the caller starts the tool.
    QString Write(const char* name, const QByteArray& bytes) const
    {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    // Builds a description into a stream file; returns its path.
    QString BuildStream(const char* name, const char* description)
    {
        // The description always goes to the same file, so a second build in one test replaces the
        // first text but not the first stream, provided the output names differ.
        const QString text = Write("description.txt", QByteArray(description));
        const QString out = Path(name);
        const kfxToolRun r = kfxRunTool({QStringLiteral("stream-build"), text, out});
        EXPECT_EQ(r.status, 0) << r.err.constData();
        return out;
    }

    static std::vector<std::string> Lines(const QByteArray& text)
    {
        std::vector<std::string> lines;
        // Empty pieces are dropped, so the newline at the end of the output does not add a line to
        // the comparison.
        for (const QByteArray& l : text.split('\n'))
            if (!l.isEmpty())
                lines.push_back(l.toStdString());
        return lines;
    }

    // gtest makes a new fixture for each test, so no files carry over from one test to the next.
    QTemporaryDir m_dir;
};

const char* const kSquare = "# one square contour at one pass\n"
                            "safe 5\n"
                            "home 0 0 20\n"
                            "start\n"
                            "square 0 0 10 -3\n"
                            "end\n";

TEST_F(kfxStreamCommand, BuildAndDumpOneSquare)
{
    const QString stream = BuildStream("square.bin", kSquare);
    // The square becomes nine records: a rapid, a segment start, a plunge, four feeds, a retract
    // and a segment end. With START and END that makes 11 records of 32 bytes.
    EXPECT_EQ(QFile(stream).size(), 11 * 32);
    const kfxToolRun r = kfxRunTool({QStringLiteral("stream-dump"), stream});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    // The number opening each line is the record's byte offset. The last one, 320, plus its own 32
    // bytes gives the file size of 352 checked above.
    const std::vector<std::string> expected = {
        "0 START 0 0 20 -> 0 0 20",       "32 RAPID 0 0 20 -> 0 0 5",   "64 SEGMENT_START 0 0 5 -> 0 0 5",
        "96 PLUNGE 0 0 5 -> 0 0 -3",      "128 FEED 0 0 -3 -> 10 0 -3", "160 FEED 10 0 -3 -> 10 10 -3",
        "192 FEED 10 10 -3 -> 0 10 -3",   "224 FEED 0 10 -3 -> 0 0 -3", "256 RETRACT 0 0 -3 -> 0 0 5",
        "288 SEGMENT_END 0 0 5 -> 0 0 5", "320 END 0 0 20 -> 0 0 20",
    };
    EXPECT_EQ(Lines(r.out), expected);
}

TEST_F(kfxStreamCommand, WalkPrintsTheCallsOfTheOutput)
{
    const QString stream = BuildStream("square.bin", kSquare);
    const kfxToolRun r = kfxRunTool({QStringLiteral("stream-walk"), stream});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    // START, END and the two segment marks produce no call of their own. That leaves seven motion
    // lines and the closing state line.
    const std::vector<std::string> expected = {
        "RAPID 0 0 5 first", "PLUNGE 0 0 -3", "FEED 10 0 -3",  "FEED 10 10 -3",
        "FEED 0 10 -3",      "FEED 0 0 -3",   "RETRACT 0 0 5", "state 1 result true records 10",
    };
    EXPECT_EQ(Lines(r.out), expected);

    // The rapid plunge to the start Z (gap 1 above the surface at 0) and stepping one record a call.
    const kfxToolRun split = kfxRunTool({QStringLiteral("stream-walk"), stream, QStringLiteral("--features"),
                                         QStringLiteral("9"), QStringLiteral("--start-gap"), QStringLiteral("1"),
                                         QStringLiteral("--stop-mode"), QStringLiteral("2")});
    ASSERT_EQ(split.status, 0) << split.err.constData();
    // The eight stops match START and the seven motion records, so the segment marks do not stop
    // the walk. The plunge record yields two calls without a stop between them: the rapid down to
    // 1, then the feed from there to -3.
    const std::vector<std::string> stepped = {
        "-- stopped",
        "RAPID 0 0 5 first",
        "-- stopped",
        "RAPID 0 0 1",
        "PLUNGE 0 0 -3",
        "-- stopped",
        "FEED 10 0 -3",
        "-- stopped",
        "FEED 10 10 -3",
        "-- stopped",
        "FEED 0 10 -3",
        "-- stopped",
        "FEED 0 0 -3",
        "-- stopped",
        "RETRACT 0 0 5",
        "-- stopped",
        "state 1 result true records 10",
    };
    EXPECT_EQ(Lines(split.out), stepped);
}

TEST_F(kfxStreamCommand, ArcWithAndWithoutArcSupport)
{
    // Bulge is the tangent of a quarter of the sweep, so 1 means 180 degrees. From 0,0 to 10,0
    // that gives centre 5,0 and radius 5, and the counterclockwise way round passes through 5,-5.
    const QString stream = BuildStream("arc.bin", "safe 5\nstart\nmoveto 0 0 -1\narc 10 0 1 0.5\nretract\nend\n");
    const kfxToolRun dump = kfxRunTool({QStringLiteral("stream-dump"), stream});
    ASSERT_EQ(dump.status, 0) << dump.err.constData();
    const std::vector<std::string> lines = Lines(dump.out);
    // START RAPID PLUNGE ARC + n indented lines, RETRACT, END.
    ASSERT_GE(lines.size(), 8u);
    // rfind with position 0 tests for a prefix. The number of lines after it is left open, because
    // it depends on how finely the arc is split.
    EXPECT_EQ(lines[3].rfind("96 ARC 0 0 -1 -> 10 0 -1 radius 5 bulge 1 centre 5 0 -1 mid 5 -5 -1 sweep 180 lines ", 0),
              0u)
        << lines[3];
    // The text after the last space is the count of feeds nested in the arc record.
    const int n = std::stoi(lines[3].substr(lines[3].rfind(' ') + 1));
    // The six fixed lines are START, RAPID, PLUNGE, ARC, RETRACT and END.
    ASSERT_EQ(lines.size(), size_t(6 + n));
    // The nested feeds start 88 bytes into the arc record: 96 + 88 = 184.
    EXPECT_EQ(lines[4].rfind("184   FEED 0 0 -1 -> ", 0), 0u) << lines[4];

    const kfxToolRun feeds = kfxRunTool({QStringLiteral("stream-walk"), stream});
    ASSERT_EQ(feeds.status, 0);
    EXPECT_EQ(Lines(feeds.out).size(), size_t(n + 4)); // rapid, plunge, n feeds, retract, state line
    const kfxToolRun arcs =
        kfxRunTool({QStringLiteral("stream-walk"), stream, QStringLiteral("--features"), QStringLiteral("1")});
    ASSERT_EQ(arcs.status, 0);
    const std::vector<std::string> arcLines = Lines(arcs.out);
    // With the arc feature on, the n feeds collapse into one call: rapid, plunge, arc, retract and
    // the state line.
    ASSERT_EQ(arcLines.size(), 5u);
    EXPECT_EQ(arcLines[2], "CCW_ARC 10 0 -1 from 0 0 mid 5 -5 centre 5 0 radius 5 sweep 180");
}

TEST_F(kfxStreamCommand, RotaryStreamNeedsTheRotaryFeature)
{
    const QString stream = BuildStream("rotary.bin", "rotary start 0 0 20 0\n"
                                                     "rotary rapid 0 0 5 90\n"
                                                     "rotary feed 0 0 -1 180\n"
                                                     "rotary end 0 0 20 0\n");
    const kfxToolRun dump = kfxRunTool({QStringLiteral("stream-dump"), stream});
    ASSERT_EQ(dump.status, 0) << dump.err.constData();
    // The second record starts at 40, so rotary records are 8 bytes longer than the 32 of the
    // plain ones, and the line also shows the angle before and after.
    EXPECT_EQ(Lines(dump.out)[1], "40 A_RAPID 0 0 20 -> 0 0 5 a 0 -> 90");
    // Reading the stream as rotary is not enough. The walk is refused unless the feature value
    // also allows rotary output, as in the run with 4 below.
    const kfxToolRun refused = kfxRunTool({QStringLiteral("stream-walk"), stream, QStringLiteral("--rotary")});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.indexOf("does not support rotary"), -1) << refused.err.constData();
    const kfxToolRun ok = kfxRunTool({QStringLiteral("stream-walk"), stream, QStringLiteral("--rotary"),
                                      QStringLiteral("--features"), QStringLiteral("4")});
    ASSERT_EQ(ok.status, 0) << ok.err.constData();
    EXPECT_EQ(Lines(ok.out)[0], "RAPID 0 0 5 a 90 first");
}

TEST_F(kfxStreamCommand, MalformedStreamFilesAreRefused)
{
    struct Case
    {
        const char* name;
        // Eight words make one 32-byte record, and the eighth holds the record's length in bytes.
        std::vector<uint32_t> words;
        const char* fault;
    };
    const std::vector<Case> cases = {
        {"no end", {9, 0, 0, 0, 0, 0, 0, 32, 3, 0, 0, 0, 0, 0, 0, 32}, "no end record"},
        {"zero length", {9, 0, 0, 0, 0, 0, 0, 32, 3, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 32}, "length 0"},
        {"short", {9, 0}, "too short"},
    };
    for (const Case& c : cases) {
        QByteArray bytes(reinterpret_cast<const char*>(c.words.data()), qsizetype(c.words.size() * 4));
        const QString file = Write("bad.bin", bytes);
        for (const char* command : {"stream-dump", "stream-walk"}) {
            const kfxToolRun r = kfxRunTool({QString::fromLatin1(command), file});
            EXPECT_EQ(r.status, 2) << c.name << " " << command;
            // The first record is well formed in two of the cases, yet nothing may be printed. The
            // whole stream has to be checked before the first line goes out.
            EXPECT_TRUE(r.out.isEmpty()) << c.name;
            EXPECT_NE(r.err.indexOf(c.fault), -1) << c.name << ": " << r.err.constData();
        }
    }
}

TEST_F(kfxStreamCommand, BadDescriptionsAreRefused)
{
    struct Case
    {
        const char* text;
        const char* fault;
    };
    // Line numbers in the messages count from 1. The value 2,5 shows that a decimal comma is
    // refused, not read as 2.5. The last two cases contain no faulty line: they fail only when the
    // finished stream is checked, one for having no records and one for having no end.
    const Case cases[] = {
        {"start\nfly 1 2 3\nend\n", "line 2: unknown command \"fly\""},
        {"start\nfeed 1 2\nend\n", "line 2: wrong number of values for feed"},
        {"start\nfeed 1 2,5 3\nend\n", "line 2: not a number: 2,5"},
        {"units cm\n", "line 1: units takes mm or inch"},
        {"# nothing\n", "9 bytes or less"},
        {"start\nfeed 1 1 1\n", "invalid move stream: the stream has no end record"},
    };
    for (const Case& c : cases) {
        const QString text = Write("d.txt", QByteArray(c.text));
        const kfxToolRun r = kfxRunTool({QStringLiteral("stream-build"), text, Path("o.bin")});
        EXPECT_EQ(r.status, 2) << c.text;
        EXPECT_NE(r.err.indexOf(c.fault), -1) << c.text << ": " << r.err.constData();
    }
}

} // namespace
