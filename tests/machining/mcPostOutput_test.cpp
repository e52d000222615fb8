// Machine-file output: section choice, modal values, rates, units, arcs, rotary wrapping and indexing, line
// numbers, tape splitting, the "pp" entries, scripts in sections, and files that are never left half written.

#include "machining/mcConfigPostProcessor.h"
#include "machining/mcToolpathOutputHeader.h"
#include "scripting/KorvaneScriptInterface.h"
#include "scripting/luaScriptEngine.h"
#include "util/utMessageBox.h"
#include "util/utParameterList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <memory>
#include <string>
#include <sys/resource.h>

namespace {

const char* const kPreamble = "POST_NAME = \"Test\"\nFILE_EXTENSION = \"nc\"\nUNITS = MM\nLINE_ENDING = \"[10]\"\n";

// Each test writes its definition and its output into a temporary folder, which QTemporaryDir
// removes afterwards, and collects the messages shown along the way.
class PostOutput : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString Def(const std::string& body, const char* preamble = kPreamble)
    {
        // The counter gives each definition its own file, so one test can load several without
        // overwriting an earlier one.
        const QString path = m_dir.filePath(QStringLiteral("def%1.pp").arg(m_count++));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        const std::string text = std::string(preamble) + body;
        f.write(text.data(), qint64(text.size()));
        return path;
    }

    std::unique_ptr<mcConfigPostProcessor> Load(const std::string& body, luaScriptEngine* engine = nullptr,
                                                const char* preamble = kPreamble)
    {
        auto pp = std::make_unique<mcConfigPostProcessor>(Def(body, preamble), engine);
        // Expected rather than asserted, because a fatal assertion cannot be used in a function
        // that returns a value. After a failed load the caller still gets the object.
        EXPECT_FALSE(pp->LoadFailed()) << (pp->GetMessages().isEmpty() ? std::string()
                                                                       : pp->GetMessages().front().toStdString());
        return pp;
    }

    std::string Out(const char* name = "out.nc") { return m_dir.filePath(QString::fromLatin1(name)).toStdString(); }

    // A millimetre job: block 100 x 100 x 10 (top surface at 0), safe gap 5, start gap 2, home (0, 0, 20); a tool
    // with feed 1000 and plunge 250 mm/min at 12000 rpm, number 1.
    static std::unique_ptr<mcToolpathOutputHeader> Header(const std::string& out, bool inMM = true)
    {
        auto h = std::make_unique<mcToolpathOutputHeader>();
        h->m_units = inMM ? 1 : 0;
        h->m_materialBlock.SetBlock(inMM, 100, 100, 10, BLC, gePoint2(0, 0), Z_TOP);
        // The box repeats the block as minimum and maximum corners: with the zero on the top
        // surface, a thickness of 10 runs from -10 to 0. The figures stay the same for inches, so
        // an inch job has to set its own box.
        const double box[6] = {0, 0, -10, 100, 100, 0};
        std::copy(box, box + 6, h->m_materialBox);
        h->m_posData.m_inMM = inMM;
        h->m_posData.SetSafeZGap(5);
        h->m_posData.SetStartZGap(2);
        h->m_posData.m_homeX = 0;
        h->m_posData.m_homeY = 0;
        h->m_posData.m_homeZ = 20;
        h->m_posData.m_homeA = 0;
        h->m_toolData.m_inMM = inMM;
        h->m_toolData.m_feedRate = 1000;
        h->m_toolData.m_plungeRate = 250;
        // The rates stay in mm/min even when inMM is false; an inch job has to override both the
        // rates and this unit.
        h->m_toolData.m_rateUnits = MM_MIN;
        h->m_toolData.m_spindleSpeed = 12000;
        h->m_toolData.m_toolNumber = 1;
        h->m_toolData.SetName("End Mill");
        h->SetToolpathName("Profile");
        h->SetOutputFileName(out.c_str());
        return h;
    }

    static mcOutputMove Move(mcMoveKind kind, double x, double y, double z)
    {
        // The rotary angle and the arc fields keep their defaults; tests that need them fill them
        // in afterwards.
        mcOutputMove m;
        m.m_kind = kind;
        m.m_x = x;
        m.m_y = y;
        m.m_z = z;
        return m;
    }

    static std::string Read(const std::string& path)
    {
        QFile f(QString::fromStdString(path));
        // The marker keeps a missing file apart from an empty one in a failed comparison.
        if (!f.open(QIODevice::ReadOnly))
            return "<missing>";
        return f.readAll().toStdString();
    }

    static void WriteFile(const std::string& path, const char* text)
    {
        QFile f(QString::fromStdString(path));
        // In a helper this assertion only leaves the helper; the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QTemporaryDir m_dir;
    int m_count = 0;
    utRecordingMessageSink m_sink;
    // Declared after m_sink because it holds its address: members are destroyed in reverse order,
    // so the scope ends before the sink it points to.
    utScopedMessageSink m_scope{&m_sink};
};

TEST_F(PostOutput, MovesThatPrintTheSameAreSkippedAndKeepTheFeedRate)
{
    // The C in the second field writes a value only when its printed text changes, and 1.3 asks
    // for three decimals. An unchanged value leaves nothing in its place, but the spaces around it
    // in the section stay, hence the runs of blanks in the expected lines.
    auto pp = Load("VAR X_POSITION = [X|C|X|1.3]\nVAR Y_POSITION = [Y|C|Y|1.3]\nVAR Z_POSITION = [Z|C|Z|1.3]\n"
                   "VAR FEED_RATE = [F|C|F|1.0]\n"
                   "begin RAPID_MOVE\n\"G0 [X] [Y] [Z]\"\nbegin FEED_MOVE\n\"G1 [X] [Y] [Z] [F]\"\n");
    auto h = Header(Out());
    ASSERT_TRUE(pp->BeginOutput(h.get(), nullptr, nullptr));
    EXPECT_TRUE(pp->OutputMove(Move(MK_RAPID, 0, 0, 5), true));
    EXPECT_TRUE(pp->OutputMove(Move(MK_FEED, 10, 0, 5), false));
    EXPECT_TRUE(pp->OutputMove(Move(MK_FEED, 10.0001, 0, 5), false));  // prints as 10.000: not written
    EXPECT_TRUE(pp->OutputMove(Move(MK_RAPID, 10.0002, 0, 5), false)); // neither; its rate is taken back
    // A rapid sets the rate to twice the feed, here 2000. As the skipped rapid never reached the
    // file, the variable must be back at 1000, or the next feed would write an F the controller
    // does not need.
    EXPECT_DOUBLE_EQ(pp->Numeric(PPV_FEED_RATE)->PeekValue(), 1000.0);
    EXPECT_TRUE(pp->OutputMove(Move(MK_FEED, 20, 0, 5), false));
    ASSERT_TRUE(pp->EndOutput());
    // The last feed needs no F: the controller still runs at 1000.
    EXPECT_EQ(Read(Out()), "G0 X0.000 Y0.000 Z5.000\nG1 X10.000   F1000\nG1 X20.000   \n");
}

TEST_F(PostOutput, WithoutRapidSectionsRapidsAreWrittenAsFeeds)
{
    auto pp = Load("begin FIRST_FEED_MOVE\n\"FIRST X[X]\"\nbegin FEED_MOVE\n\"FEED X[X]\"\n");
    auto h = Header(Out());
    ASSERT_TRUE(pp->BeginOutput(h.get(), nullptr, nullptr));
    // With no rapid section, the rapid takes the feed sections, and being the first move it gets
    // FIRST_FEED_MOVE.
    EXPECT_TRUE(pp->OutputMove(Move(MK_RAPID, 1, 0, 5), true));
    // The rapid before it was written as a feed and counts as one, so this move gets the plain
    // FEED_MOVE section.
    EXPECT_TRUE(pp->OutputMove(Move(MK_FEED, 2, 0, 5), false));
    // X stays at 2 in the text, but Z has changed, so the move is not dropped as a repeat.
    EXPECT_TRUE(pp->OutputMove(Move(MK_RETRACT, 2, 0, 9), false)); // by the rapid rule, so as a feed too
    EXPECT_TRUE(pp->OutputMove(Move(MK_PLUNGE, 2, 0, 1), false));  // no plunge sections: FIRST_FEED_MOVE
    ASSERT_TRUE(pp->EndOutput());
    EXPECT_EQ(Read(Out()), "FIRST X1.000\nFEED X2.000\nFEED X2.000\nFIRST X2.000\n");
}

TEST_F(PostOutput, FeedRateChangesAreWrittenBeforeTheMoveAndRapidsRunAtTwiceTheFeed)
{
    auto pp = Load("begin FEED_RATE_CHANGE\n\"F[F]\"\nbegin RAPID_MOVE\n\"G0 Z[Z]\"\nbegin PLUNGE_MOVE\n"
                   "\"G1 Z[Z]\"\nbegin FEED_MOVE\n\"G1 X[X]\"\nbegin RETRACT_MOVE\n\"G0 Z[Z] (up)\"\n");
    auto h = Header(Out());
    ASSERT_TRUE(pp->BeginOutput(h.get(), nullptr, nullptr));
    // Writes F2000, twice the feed rate of 1000, before the rapid itself.
    EXPECT_TRUE(pp->OutputMove(Move(MK_RAPID, 0, 0, 5), true));
    EXPECT_TRUE(pp->OutputMove(Move(MK_PLUNGE, 0, 0, -1), false));
    EXPECT_TRUE(pp->OutputMove(Move(MK_FEED, 5, 0, -1), false));
    // The rate is still 1000, so no rate line comes before this move: five moves give four rate
    // changes.
    EXPECT_TRUE(pp->OutputMove(Move(MK_FEED, 6, 0, -1), false));
    EXPECT_TRUE(pp->OutputMove(Move(MK_RETRACT, 6, 0, 5), false));
    ASSERT_TRUE(pp->EndOutput());
    EXPECT_EQ(Read(Out()), "F2000\nG0 Z5.000\nF250\nG1 Z-1.000\nF1000\nG1 X5.000\nG1 X6.000\nF2000\nG0 Z5.000 (up)\n");
}

TEST_F(PostOutput, FirstSectionsFollowTheKindWrittenBefore)
{
    // TC stays out of the expected text, since starting the output with its first tool is not a
    // tool change.
    auto pp = Load("begin TOOLCHANGE\n\"TC\"\nbegin INITIAL_RAPID_MOVE\n\"IR X[X]\"\nbegin FIRST_RAPID_MOVE\n"
                   "\"FR X[X]\"\nbegin RAPID_MOVE\n\"R X[X]\"\nbegin FIRST_PLUNGE_MOVE\n\"FP Z[Z]\"\n"
                   "begin PLUNGE_MOVE\n\"P Z[Z]\"\nbegin FIRST_FEED_MOVE\n\"FF X[X]\"\nbegin FEED_MOVE\n\"F X[X]\"\n"
                   "begin FIRST_CW_ARC_MOVE\n\"FCW X[X] I[I] J[J] R[Radius] A[Angle]\"\nbegin CW_ARC_MOVE\n"
                   "\"CW X[X] IA[IA] JA[JA]\"\nbegin FIRST_CCW_ARC_MOVE\n\"FCCW X[X] Y[Y]\"\nbegin CCW_ARC_MOVE\n"
                   "\"CCW X[X]\"\n");
    auto h = Header(Out());
    ASSERT_TRUE(pp->BeginOutput(h.get(), nullptr, nullptr));
    pp->OutputMove(Move(MK_RAPID, 1, 0, 5), true);
    pp->OutputMove(Move(MK_RAPID, 2, 0, 5), false);
    pp->OutputMove(Move(MK_PLUNGE, 2, 0, 1), false);
    pp->OutputMove(Move(MK_PLUNGE, 2, 0, -1), false);
    pp->OutputMove(Move(MK_FEED, 3, 0, -1), false);
    pp->OutputMove(Move(MK_FEED, 4, 0, -1), false);
    mcOutputMove arc = Move(MK_CW_ARC, 6, 0, -1);
    arc.m_arcStartX = 4;
    arc.m_arcStartY = 0;
    arc.m_arcCentreX = 5;
    arc.m_arcCentreY = 0;
    arc.m_arcMidX = 5;
    arc.m_arcMidY = 1;
    arc.m_arcRadius = -1;
    arc.m_arcSweep = -180;
    pp->OutputMove(arc, false);
    // Start and centre move on together with the end point, so IA prints the new centre, 7. The
    // mid point stays where it was, as the section does not print it.
    arc.m_x = 8;
    arc.m_arcStartX = 6;
    arc.m_arcCentreX = 7;
    pp->OutputMove(arc, false);
    // Start and centre are left over from the arc before, which does not matter here because the
    // counter-clockwise section prints only the end point.
    arc.m_kind = MK_CCW_ARC;
    arc.m_x = 10;
    pp->OutputMove(arc, false);
    pp->OutputMove(arc, true); // forced, but it prints the same position: not written
    // The last kind written was an arc, so the rapid gets FIRST_RAPID_MOVE. INITIAL_RAPID_MOVE was
    // used for the opening rapid and does not come back within the same toolpath.
    pp->OutputMove(Move(MK_RAPID, 11, 0, 5), false);
    // The unknown kind is refused without writing anything, and the output can still be ended
    // normally.
    EXPECT_FALSE(pp->OutputMove(Move(mcMoveKind(6), 12, 0, 5), false)); // no such kind
    ASSERT_TRUE(pp->EndOutput());
    EXPECT_EQ(Read(Out()), "IR X1.000\nR X2.000\nFP Z1.000\nP Z-1.000\nFF X3.000\nF X4.000\n"
                           "FCW X6.000 I1.000 J0.000 R1.000 A180.000\nCW X8.000 IA7.000 JA0.000\n"
                           "FCCW X10.000 Y0.000\nFR X11.000\n");
}

TEST_F(PostOutput, SpindleSpeedsAreMappedOntoTheOutputRange)
{
    // The first pair is the output range and the second the range of the job, so 12000 becomes
    // 12000 * 15000 / 24000 = 7500.
    auto pp = Load("SPINDLE_SPEED_RANGE = 0 15000 0 24000\nbegin HEADER\n\"M3 S[S]\"\nbegin FEED_MOVE\n\"G1\"\n");
    const struct
    {
        // Speeds above the job range stop at 15000. Results are rounded to the nearest whole
        // number: 1 gives 0.625 and so 1, while 23999 gives 14999.375 and so 14999. The negative
        // speed is passed through, neither scaled nor raised to zero.
        int rpm, out;
    } cases[] = {{12000, 7500}, {30000, 15000}, {24000, 15000}, {0, 0}, {1, 1}, {-5, -5}, {23999, 14999}};
    for (const auto& c : cases)
        EXPECT_EQ(pp->MapSpindleSpeed(c.rpm), c.out) << c.rpm;
    auto h = Header(Out());
    ASSERT_TRUE(pp->BeginOutput(h.get(), nullptr, nullptr));
    ASSERT_TRUE(pp->EndOutput());
    EXPECT_EQ(Read(Out()), "M3 S7500\n");
}

TEST_F(PostOutput, AWrapAxisTurnsLengthsIntoDegrees)
{
    auto pp = Load("ROTARY_WRAP_X = YES\nbegin HEADER\n\"D[WRAP_DIA] SZ[SAFEZ]\"\nbegin FEED_MOVE\n"
                   "\"G1 X[X] Y[Y] Z[Z]\"\nbegin CW_ARC_MOVE\n\"G2\"\nbegin CCW_ARC_MOVE\n\"G3\"\n");
    // The definition has both arc sections, so it is the wrapping that switches the feature off.
    EXPECT_FALSE(pp->SupportsFeature(OF_ARCS)); // no arcs while wrapping
    EXPECT_TRUE(pp->SupportsFeature(OF_ROTARY_WRAP_X));
    auto h = Header(Out());
    // The field holds the wrap diameter, 100 / pi = 31.831, chosen so that a length of 100 is one
    // full turn.
    h->m_reserved[0] = 100.0 / M_PI; // a circumference of 100
    h->m_reserved[1] = 5.0;          // wrap Z offset
    ASSERT_TRUE(pp->BeginOutput(h.get(), nullptr, nullptr));
    // A quarter of the circumference gives 25 / 100 * 360 = 90 degrees, and -50 gives -180 with
    // its sign kept. Y is left alone, and Z gets the offset: -1 + 5 = 4. The safe Z in the header
    // moves likewise, from 5 to 10.
    EXPECT_TRUE(pp->OutputMove(Move(MK_FEED, 25, 3, -1), true));
    EXPECT_TRUE(pp->OutputMove(Move(MK_FEED, -50, 3, -1), false));
    ASSERT_TRUE(pp->EndOutput());
    EXPECT_EQ(Read(Out()), "D31.831 SZ10.000\nG1 X90.000 Y3.000 Z4.000\nG1 X-180.000 Y3.000 Z4.000\n");
}

TEST_F(PostOutput, ANonZeroHomeAWritesTheIndexSectionAfterTheHeader)
{
    auto pp = Load("ROTARY_SUPPORT = YES\nbegin HEADER\n\"(start)\"\nbegin ROTARY_A_INDEX\n\"G0 A[AH]\"\n"
                   "begin FEED_MOVE\n\"G1 X[X] A[A]\"\n");
    auto h = Header(Out());
    // The index section is written by BeginOutput itself, before any move.
    h->m_posData.m_homeA = 90;
    ASSERT_TRUE(pp->BeginOutput(h.get(), nullptr, nullptr));
    mcOutputMove m = Move(MK_FEED, 1, 0, 0);
    // Differs from the home angle, so the output shows that A follows the move while AH gives the
    // home position.
    m.m_a = 45;
    EXPECT_TRUE(pp->OutputMove(m, false));
    ASSERT_TRUE(pp->EndOutput());
    EXPECT_EQ(Read(Out()), "(start)\nG0 A90.000\nG1 X1.000 A45.000\n");
}

TEST_F(PostOutput, LineNumbersStartAgainAfterTheMaximum)
{
    // The maximum is still used as a number: 10, 20, 30 and then 10 again. The count runs on from
    // the header into the moves instead of starting afresh with each section.
    auto pp = Load("LINE_NUMBER_START = 10\nLINE_NUMBER_INCREMENT = 10\nLINE_NUMBER_MAXIMUM = 30\n"
                   "begin HEADER\n\"N[N] (a)\"\n\"N[N] (b)\"\nbegin FEED_MOVE\n\"N[N] G1 X[X]\"\n");
    auto h = Header(Out());
    ASSERT_TRUE(pp->BeginOutput(h.get(), nullptr, nullptr));
    for (int i = 1; i <= 3; ++i)
        pp->OutputMove(Move(MK_FEED, i, 0, 0), false);
    ASSERT_TRUE(pp->EndOutput());
    EXPECT_EQ(Read(Out()), "N10 (a)\nN20 (b)\nN30 G1 X1.000\nN10 G1 X2.000\nN20 G1 X3.000\n");
}

TEST_F(PostOutput, UnitsAreConvertedIntoTheOutputUnits)
{
    // An inch job through a millimetre definition, and a millimetre job through an inch definition.
    auto pp = Load("begin HEADER\n\"F[F] P[FP] Z[SAFEZ] L[XLENGTH]\"\nbegin FEED_MOVE\n\"G1 X[X] Y[Y] Z[Z] A[A]\"\n");
    auto h = Header(Out(), false);
    // 40 inches per minute are 40 * 25.4 = 1016 mm/min, and the plunge rate of 10 becomes 254.
    h->m_toolData.m_feedRate = 40;
    h->m_toolData.m_plungeRate = 10;
    h->m_toolData.m_rateUnits = INCHES_MIN;
    h->m_posData.SetSafeZGap(0.25);
    const double box[6] = {0, 0, -0.5, 4, 4, 0};
    // Replaces the millimetre figures that Header filled in. The width of 4 inches is what XLENGTH
    // prints, as 101.600.
    std::copy(box, box + 6, h->m_materialBox);
    ASSERT_TRUE(pp->BeginOutput(h.get(), nullptr, nullptr));
    mcOutputMove m = Move(MK_FEED, 1, 0.5, -0.125);
    m.m_a = 30; // never converted
    pp->OutputMove(m, false);
    ASSERT_TRUE(pp->EndOutput());
    EXPECT_EQ(Read(Out()), "F1016 P254 Z6.350 L101.600\nG1 X25.400 Y12.700 Z-3.175 A30.000\n");

    const char* inches = "POST_NAME = \"T\"\nFILE_EXTENSION = \"nc\"\nUNITS = INCHES\nLINE_ENDING = \"[10]\"\n";
    // Destroyed before the next one is loaded. A plain assignment would construct the new
    // post-processor first and destroy the old one afterwards, and the two share the current
    // post-processor and the master variables.
    pp.reset();
    pp = Load("VAR X_POSITION = [X|A||1.4]\nbegin HEADER\n\"F[F]\"\nbegin FEED_MOVE\n\"G1 X[X]\"\n", nullptr, inches);
    auto hm = Header(Out("mm.nc"));
    ASSERT_TRUE(pp->BeginOutput(hm.get(), nullptr, nullptr));
    // 25.4 mm come out as 1 inch with the four decimals asked for by 1.4, and the feed of 1000
    // mm/min as 39.37, printed as 39.
    pp->OutputMove(Move(MK_FEED, 25.4, 0, 0), false);
    ASSERT_TRUE(pp->EndOutput());
    EXPECT_EQ(Read(Out("mm.nc")), "F39\nG1 X1.0000\n");
}

TEST_F(PostOutput, LaterToolpathsForceTheirValuesAndChangeToolsOnlyWhenNeeded)
{
    auto pp = Load("VAR X_POSITION = [X|C|X|1.3]\nVAR TOOL_NUMBER = [T|C|T|1.0]\n"
                   "begin TOOLCHANGE\n\"M6 [T] (was [TP])\"\nbegin NEW_SEGMENT\n\"(next: [TOOLPATH_NAME])\"\n"
                   "begin INITIAL_RAPID_MOVE\n\"G0 [X] (initial)\"\nbegin RAPID_MOVE\n\"G0 [X]\"\n"
                   "begin FEED_MOVE\n\"G1 [X]\"\n");
    auto h1 = Header(Out());
    ASSERT_TRUE(pp->BeginOutput(h1.get(), nullptr, nullptr));
    pp->OutputMove(Move(MK_RAPID, 1, 0, 5), true);
    pp->OutputMove(Move(MK_FEED, 2, 0, 5), false);
    // Same tool: no tool change, and X is written although unchanged.
    auto h2 = Header(Out());
    h2->SetToolpathName("Second");
    // Starts the next toolpath in the same file. With the tool unchanged it writes the segment
    // section alone, and it marks the values as due again, which is why the following X2.000
    // appears although the move itself is not forced.
    EXPECT_TRUE(pp->OutputIndexFile(h2.get()));
    pp->OutputMove(Move(MK_FEED, 2, 0, 5), false);
    // Another tool.
    auto h3 = Header(Out());
    h3->SetToolpathName("Third");
    h3->m_toolData.m_toolNumber = 4;
    // The tool number goes from 1 to 4, so the tool change comes first, then the segment section,
    // and the next rapid counts as an initial one again.
    EXPECT_TRUE(pp->OutputIndexFile(h3.get()));
    pp->OutputMove(Move(MK_RAPID, 3, 0, 5), true);
    // A change of home A without an index section is refused (and shown).
    auto h4 = Header(Out());
    // The tool already loaded, so that the changed home angle is the only reason for the refusal.
    h4->m_toolData.m_toolNumber = 4;
    h4->m_posData.m_homeA = 90;
    // The segment section is written before the refusal, so "(next: Profile)" still closes the
    // expected text, with the name Header gives by default.
    EXPECT_FALSE(pp->OutputIndexFile(h4.get()));
    ASSERT_FALSE(m_sink.messages.empty());
    EXPECT_EQ(m_sink.messages.back().text,
              QStringLiteral("ERROR: Attempt to output index file through non-indexed PP"));
    ASSERT_TRUE(pp->EndOutput());
    EXPECT_EQ(Read(Out()), "G0 X1.000 (initial)\nG1 X2.000\n(next: Second)\nG1 X2.000\n"
                           "M6 T4 (was 1)\n(next: Third)\nG0 X3.000 (initial)\n(next: Profile)\n");
}

TEST_F(PostOutput, AToolChangeWithoutItsSectionIsReported)
{
    auto pp = Load("begin FEED_MOVE\n\"G1 X[X]\"\n");
    EXPECT_FALSE(pp->SupportsFeature(OF_TOOLCHANGE));
    auto h1 = Header(Out());
    ASSERT_TRUE(pp->BeginOutput(h1.get(), nullptr, nullptr));
    auto h2 = Header(Out());
    h2->m_toolData.m_toolNumber = 2;
    // The toolpath is refused, but the output stays open: the next move is still written and the
    // end succeeds.
    EXPECT_FALSE(pp->OutputIndexFile(h2.get()));
    EXPECT_TRUE(pp->OutputMove(Move(MK_FEED, 1, 0, 0), false));
    EXPECT_TRUE(pp->EndOutput());
}

TEST_F(PostOutput, TapeSplittingOpensTheNextFileAndReturnsToThePoint)
{
    // A file may have 1000 lines, and once fewer than 200 are left the next suitable move starts a
    // new one. %s is the name and %d the index; the 1 is the index of the first file, and NO
    // leaves that file's name as it is.
    auto pp = Load("TAPE_SPLITTING = 1000 200 \"%s-%d\" 1 NO\nVAR LINE_NUMBER = [N|A|N|1.0]\n"
                   "begin HEADER\n\"[N] (head [TP_FILENAME])\"\nbegin FOOTER\n\"[N] M30\"\n"
                   "begin RAPID_MOVE\n\"[N] G0 X[X] Y[Y] Z[Z]\"\nbegin PLUNGE_MOVE\n\"[N] G1 Z[Z] (plunge)\"\n"
                   "begin RETRACT_MOVE\n\"[N] G0 Z[Z] (retract)\"\nbegin FEED_MOVE\n\"[N] G1 X[X] Y[Y]\"\n");
    const std::string part = Out("part.nc");
    auto h = Header(part);
    utParameterList list;
    ASSERT_TRUE(pp->BeginOutput(h.get(), nullptr, &list));
    EXPECT_TRUE(pp->OutputMove(Move(MK_RAPID, 0, 0, 5), true));
    // Feeds up to line 801 (the header is line 1).
    for (int i = 1; i <= 799; ++i)
        ASSERT_TRUE(pp->OutputMove(Move(MK_FEED, i % 2, i, -1), false));
    EXPECT_EQ(pp->GetLinesWritten(), 801);
    // This rapid triggers the split. The move itself belongs to the second file, after the return
    // to X1 Y799 Z-1, so that the second file can be run by itself.
    EXPECT_TRUE(pp->OutputMove(Move(MK_RAPID, 50, 50, 5), false));
    EXPECT_TRUE(pp->OutputMove(Move(MK_FEED, 51, 50, 5), false));
    ASSERT_TRUE(pp->EndOutput());

    const std::string first = Read(part);
    // The pattern has no extension in it, and none is added to the second name.
    const std::string second = Read(Out("part-2"));
    // The first file: retract to the safe Z from the last point, then the footer.
    EXPECT_NE(first.find("N810 G1 X1.000 Y799.000\nN811 G0 Z5.000 (retract)\nN812 M30\n"), std::string::npos);
    // The footer text is nine characters with its line end, so this shows that nothing follows it
    // in the first file.
    EXPECT_EQ(first.rfind("N812 M30\n"), first.size() - 9);
    // The second: its header with new line numbers, the rapid and plunge back to the point, then the rapid.
    EXPECT_EQ(second, "N10 (head part-2)\nN11 G0 X1.000 Y799.000 Z5.000\nN12 G1 Z-1.000 (plunge)\n"
                      "N13 G0 X50.000 Y50.000 Z5.000\nN14 G1 X51.000 Y50.000\nN15 M30\n");
    EXPECT_EQ(pp->GetWrittenFiles(), (std::vector<std::string>{part, Out("part-2")}));
    // The post-processor reports the files it wrote through the parameter list passed to
    // BeginOutput, with full paths numbered from 1.
    EXPECT_EQ(list.GetInt(QStringLiteral("ppNumFilesOutput"), 0, false), 2);
    EXPECT_EQ(list.GetString(QStringLiteral("ppFirstFileOutput"), QString(), false), QStringLiteral("part.nc"));
    EXPECT_EQ(list.GetString(QStringLiteral("ppLastFileOutput"), QString(), false), QStringLiteral("part-2"));
    EXPECT_EQ(list.GetString(QStringLiteral("ppFilePathOutput_2"), QString(), false),
              QString::fromStdString(Out("part-2")));
    EXPECT_FALSE(list.ParameterExists(QStringLiteral("ppRenamedFirstFile"), UTP_BOOL));
}

TEST_F(PostOutput, SplitNamesAreFilledByOurOwnCode)
{
    // The placeholders come in the opposite order to "%s-%d", and %% stands for a percent sign. A
    // formatting call with a fixed argument order would misread such a pattern.
    auto pp = Load("TAPE_SPLITTING = 1000 200 \"%d_of_%s_100%%.tap\" 0 YES\nbegin FEED_MOVE\n\"G1 X[X]\"\n");
    std::string name;
    ASSERT_TRUE(pp->MakeSplitFileName("/jobs/sign.nc", 3, name));
    // The folder is kept and the extension of the job name is dropped before the name goes into
    // the pattern.
    EXPECT_EQ(name, "/jobs/3_of_sign_100%.tap");
    EXPECT_FALSE(pp->MakeSplitFileName("", 0, name));
    // The first file gets an index too: the list tells the saver it was renamed.
    auto h = Header(Out("sign.nc"));
    utParameterList list;
    ASSERT_TRUE(pp->BeginOutput(h.get(), nullptr, &list));
    // No move was written, yet ending the output still produces the file under its new name.
    ASSERT_TRUE(pp->EndOutput());
    EXPECT_TRUE(list.GetBool(QStringLiteral("ppRenamedFirstFile"), false, false));
    EXPECT_EQ(pp->GetWrittenFiles(), std::vector<std::string>{Out("0_of_sign_100%.tap")});
}

TEST_F(PostOutput, TextsComeFromTheListTheHeaderAndTheClock)
{
    auto pp =
        Load("SUBSTITUTE = \"ab\"\nbegin HEADER\n\"([FILE_NAME]|[FILE_PATHNAME]|[TP_FILENAME][TP_EXT]|[TP_DIR])\"\n"
             "\"([FILE_NOTES])\"\n\"([TOOLS_USED])\"\n\"([DATE] [TIME] [UNITS] [POST_NAME])\"\n"
             "\"([Z_ORIGIN] [XY_ORIGIN] [TOOLNAME] [TOOL_NOTES])\"\nbegin FEED_MOVE\n\"G1\"\n");
    auto h = Header(Out("job.nc"));
    h->m_toolData.SetName("bit");
    h->m_toolData.SetString(QStringLiteral("ToolNotes"), QStringLiteral("a note"));
    utParameterList list;
    list.SetString(QStringLiteral("FileName"), QStringLiteral("sign"));
    list.SetString(QStringLiteral("FilePath"), QStringLiteral("/jobs/sign.krf"));
    // A value with several lines repeats the whole section line for each of them, brackets
    // included: "(line b)" twice, since the first "a" has become "b". The closing line break of
    // ppToolsUsed does not give an extra empty line.
    list.SetString(QStringLiteral("Notes"), QStringLiteral("line a\r\nline b"));
    list.SetString(QStringLiteral("ppToolsUsed"), QStringLiteral("1 = bit\r\n"));
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 99 and 11 stand for December 1999.
    t.tm_year = 99;
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_wday = 5;
    // Midnight has to print as 12 AM, not 0 AM. The checks at the end cover noon, which is 12 PM,
    // and 23 hours, which is 11 PM.
    t.tm_hour = 0;
    t.tm_min = 5;
    // Fixes the clock before the output begins, since the header that prints date and time is
    // written by BeginOutput.
    pp->SetFixedTime(t);
    ASSERT_TRUE(pp->BeginOutput(h.get(), nullptr, &list));
    ASSERT_TRUE(pp->EndOutput());
    // The pair a -> b reaches every text variable, the folder and the date too.
    std::string dir = m_dir.path().toStdString();
    std::replace(dir.begin(), dir.end(), 'a', 'b');
    EXPECT_EQ(Read(Out("job.nc")), "(sign|/jobs/sign.krf|job.nc|" + dir + ")\n(line b)\n(line b)\n(1 = bit)\n" +
                                       "(Fridby, December 31, 1999 12:05 AM MM Test)\n"
                                       "(Mbteribl Surfbce Bottom Left Corner bit b note)\n");
    t.tm_hour = 12;
    EXPECT_EQ(mcConfigPostProcessor::FormatTime(t), "12:05 PM");
    t.tm_hour = 23;
    EXPECT_EQ(mcConfigPostProcessor::FormatTime(t), "11:05 PM");
}

TEST_F(PostOutput, ScriptLinesRunInTheDefinitionsEngine)
{
    KorvaneScriptInterface iface;
    // Declared after the interface it is bound to and before the post-processor that uses it, so
    // that destruction runs in the opposite order.
    luaScriptEngine engine;
    ASSERT_TRUE(engine.BindApplication(&iface));
    // The script section sets a global that the header line uses later, so both have to run in the
    // same engine. A section line starting with <!> is run as script and not written as text.
    const std::string body = "SCRIPT\nGreeting = 'from the script'\nENDSCRIPT\n"
                             "begin HEADER\n\"(before)\"\n\"<!>MessageBox(Greeting)\"\n\"(after)\"\n"
                             "begin FEED_MOVE\n\"G1 X[X]\"\n\"<!>error('tool broke')\"\n";
    auto pp = Load(body, &engine);
    const std::string target = Out("kept.nc");
    // An earlier good output, there to show that a failing run does not touch it.
    WriteFile(target, "the good file\n");
    auto h = Header(target);
    ASSERT_TRUE(pp->BeginOutput(h.get(), nullptr, nullptr));
    ASSERT_FALSE(m_sink.messages.empty());
    EXPECT_EQ(m_sink.messages.back().text, QStringLiteral("from the script"));
    // A script that fails stops the move with its message; the old file stays as it was.
    EXPECT_FALSE(pp->OutputMove(Move(MK_FEED, 1, 0, 0), false));
    EXPECT_TRUE(m_sink.messages.back().text.contains(QStringLiteral("tool broke")));
    // Destroyed without EndOutput, which abandons the output.
    pp.reset();
    EXPECT_EQ(Read(target), "the good file\n");
    // Work files have "kfx" in their names. Hidden files are listed too, so a leftover with a
    // leading dot would be found.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("kfx")), QStringList());

    // Without an engine (the start-up scan) the definition still loads; its script lines cannot run.
    auto bare = Load(body);
    EXPECT_TRUE(bare->GetScriptSection() != nullptr);
    auto hb = Header(Out("bare.nc"));
    // Loading without an engine is accepted, but the header has a script line, so the output fails
    // at its beginning.
    EXPECT_FALSE(bare->BeginOutput(hb.get(), nullptr, nullptr));
}

TEST_F(PostOutput, ALuaSyntaxErrorIsReportedWithTheDefinitionsLineNumber)
{
    KorvaneScriptInterface iface;
    luaScriptEngine engine;
    ASSERT_TRUE(engine.BindApplication(&iface));
    // Line 7 of the definition holds the error.
    auto pp = std::make_unique<mcConfigPostProcessor>(
        Def("SCRIPT\nx = 1\nx = = 2\nENDSCRIPT\nbegin FEED_MOVE\n\"G1\"\n"), &engine);
    EXPECT_FALSE(pp->LoadFailed()); // errors of the script itself do not fail the loading
    bool found = false;
    for (const auto& m : m_sink.messages) {
        const QString t = m.text;
        // Checks the frame of the message and leaves out the path and Lua's own wording, which may
        // vary.
        if (t.startsWith(QStringLiteral("File: ")) && t.contains(QStringLiteral("\n\nLine: 7\n\nError Message: ")))
            found = true;
    }
    EXPECT_TRUE(found) << (m_sink.messages.empty() ? std::string() : m_sink.messages.back().text.toStdString());
}

TEST_F(PostOutput, AFileIsReplacedOnlyByACompleteOutput)
{
    const std::string target = Out("job.nc");
    WriteFile(target, "old\n");
    auto pp = Load("begin FEED_MOVE\n\"G1 X[X]\"\nbegin FOOTER\n\"M30\"\n");

    // No output name, or a folder that does not exist: refused.
    auto none = Header("");
    none->SetOutputFileName(nullptr);
    EXPECT_FALSE(pp->BeginOutput(none.get(), nullptr, nullptr));
    // The missing folders are not created on the way; beginning the output fails at once.
    auto missing = Header(Out("no/such/folder.nc"));
    EXPECT_FALSE(pp->BeginOutput(missing.get(), nullptr, nullptr));

    // Abandoned half way: the old file stays, nothing is left behind.
    {
        auto h = Header(target);
        ASSERT_TRUE(pp->BeginOutput(h.get(), nullptr, nullptr));
        pp->OutputMove(Move(MK_FEED, 1, 0, 0), false);
        // While the output is under way its lines go to another file, and the target still reads
        // as before.
        EXPECT_EQ(Read(target), "old\n");
        pp.reset();
    }
    EXPECT_EQ(Read(target), "old\n");
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("kfx")), QStringList());

    // A file that cannot be written to the end (the file size limit of the process): failure, old file kept.
    pp = Load("begin FEED_MOVE\n\"G1 X[X] Y[Y] Z[Z] ................................................\"\n");
    struct rlimit old
    {
    };
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it lets the write fail with an error that the post-processor can report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without special rights.
    small.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto h = Header(target);
    bool ok = pp->BeginOutput(h.get(), nullptr, nullptr);
    for (int i = 0; ok && i < 20000; ++i)
        ok = pp->OutputMove(Move(MK_FEED, i, 0, 0), false);
    // Lines are gathered before they are written, so the failure may surface during a move or not
    // until the end. Either is accepted, but one of them must report it.
    const bool ended = ok && pp->EndOutput();
    // The limit holds for the whole process, so it is restored before any check that might write
    // to a file or leave the test.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(ok && ended);
    pp.reset();
    EXPECT_EQ(Read(target), "old\n");
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("kfx")), QStringList());

    // A target that is a folder cannot be replaced: the end reports it.
    const std::string folder = Out("folder.nc");
    // The folder has something in it, so it cannot simply be replaced by a file. Beginning the
    // output still succeeds because the target is not touched until the end.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "/inside")));
    pp = Load("begin FEED_MOVE\n\"G1 X[X]\"\n");
    auto hf = Header(folder);
    ASSERT_TRUE(pp->BeginOutput(hf.get(), nullptr, nullptr));
    EXPECT_FALSE(pp->EndOutput());
    EXPECT_TRUE(QDir(QString::fromStdString(folder + "/inside")).exists());
}

TEST_F(PostOutput, ScriptOutputKeepsItsPlaceAmongTheLines)
{
    // Lines are gathered before they reach the file: a script's own line still lands between them, also past
    // the first gathered chunk.
    auto pp = Load("VAR X_POSITION = [X|A||1.3]\nbegin HEADER\n\"(header)\"\nbegin FEED_MOVE\n\"G1 X[X]\"\nbegin "
                   "FOOTER\n\"(footer)\"\n");
    auto h = Header(Out());
    ASSERT_TRUE(pp->BeginOutput(h.get(), nullptr, nullptr));
    std::string expected = "(header)\n";
    // The 9000 lines come to about 116,000 bytes, which is what carries the output past the first
    // chunk.
    for (int k = 1; k <= 9000; ++k) {
        ASSERT_TRUE(pp->OutputMove(Move(MK_FEED, k, 0, 0), false));
        expected += "G1 X" + std::to_string(k) + ".000\n";
        if (k % 3000 == 0) {
            // The result counts the line end too: eight characters and one more make 9.
            EXPECT_EQ(pp->OutputLine("(script)", true), 9);
            expected += "(script)\n";
        }
    }
    ASSERT_TRUE(pp->EndOutput());
    expected += "(footer)\n";
    const std::string written = Read(Out());
    // Finds the first difference, so a failure reports a byte position instead of printing two
    // very long strings. The form with both end iterators also copes with texts of different
    // lengths.
    const auto [at, wanted] = std::mismatch(written.begin(), written.end(), expected.begin(), expected.end());
    EXPECT_TRUE(at == written.end() && wanted == expected.end())
        << "the file departs at byte " << (at - written.begin()) << " of " << written.size();
}

TEST_F(PostOutput, OutputLineWritesForScripts)
{
    auto pp = Load("begin FEED_MOVE\n\"G1\"\n");
    // Without an open output nothing is written, and the result is 0 rather than an error.
    EXPECT_EQ(pp->OutputLine("nothing open", true), 0);
    auto h = Header(Out());
    ASSERT_TRUE(pp->BeginOutput(h.get(), nullptr, nullptr));
    EXPECT_EQ(mcPP_GetCurrentPostProcessor(), pp.get());
    EXPECT_EQ(pp->OutputLine("(a)", true), 4);
    // Without the line end the count is the three characters alone, and the finished text stops
    // right after "(b)".
    EXPECT_EQ(pp->OutputLine("(b)", false), 3);
    EXPECT_EQ(pp->OutputLine(nullptr, true), 0);
    ASSERT_TRUE(pp->EndOutput());
    EXPECT_EQ(Read(Out()), "(a)\n(b)");
    pp.reset();
    // Destroying the post-processor also clears the global pointer and the master variables, so a
    // script running later does not reach an object that is gone.
    EXPECT_EQ(mcPP_GetCurrentPostProcessor(), nullptr);
    EXPECT_TRUE(mcPP_GetMasterVariables().empty());
}

} // namespace
