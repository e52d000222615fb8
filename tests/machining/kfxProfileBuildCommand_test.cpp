// kfxtool's profile-build, area-clear, param-set and pass-depths commands: the profile of a rectangle's
// tool-centre path with two tabs and an arc lead-in against its hand-derived records, machine files of profile
// and clearance toolpaths read back by LinuxCNC's own interpreter, and the parameter-set and pass-depth output.

#include "machining/mcMoveRecord.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"
#include "tests/support/kfxToolRun.h"
#include "view3d/cmMeshModel.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The tool-centre path of a 50 x 30 rectangle profiled outside with a 6 mm end mill: 56 x 36, corners of radius 3.
const char* const kRectangle = R"(contour closed tol=0.001
  p 0 -3 0
  l 50 -3 0
  a 53 0 0 0.41421356237309503
  l 53 30 0
  a 50 33 0 0.41421356237309503
  l 0 33 0
  a -3 30 0 0.41421356237309503
  l -3 0 0
  a 0 -3 0 0.41421356237309503
end
)";

// Returns the full path so that a tool run can be given it as an argument. The QFile goes out of
// scope here, which closes it, so the bytes are on disk before another process opens the file.
// Writing a name a second time in the same folder replaces the earlier content.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A file that can't be opened reads as empty bytes. ReadStream turns those into an empty list, so
// a stream the tool did not write shows up as a failed record count.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A top-level record of a raw stream (an arc record stands for its lines).
struct Rec
{
    int type;
    double x, y, z;        // end point
    double cx = 0, cy = 0; // arcs: centre
    // Tangent of a quarter of the swept angle, positive for anticlockwise and negative for
    // clockwise. A quarter circle gives tan(22.5 degrees) = 0.41421356. It stays 0 for records
    // that are not arcs.
    double bulge = 0;
};

// Walks the records by their own step lengths and copies out the fields the tests compare, so the
// result does not point into the byte array.
std::vector<Rec> ReadStream(const QByteArray& bytes)
{
    std::vector<Rec> out;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    // At least 32 bytes must remain before a record is looked at, so an empty stream gives no
    // records and a short tail ends the walk.
    for (int64_t at = 0; at + 32 <= bytes.size();) {
        const mcMoveRecord* r = mcMoveRecordAt(p, at);
        Rec e{int(r->m_type), r->m_endX, r->m_endY, r->m_endZ};
        // The type has to be tested before the cast, since the centre and bulge are read through
        // the arc record's own layout.
        if (r->IsArc()) {
            const auto* a = reinterpret_cast<const mcArcRecord*>(r);
            e.cx = a->m_centreX;
            e.cy = a->m_centreY;
            e.bulge = a->m_bulge;
        }
        // Stored before the end test, so the end record is part of the list. The expected table
        // therefore closes with an MT_END row.
        out.push_back(e);
        if (r->IsEnd())
            break;
        at += r->StepLength();
    }
    return out;
}

// GoogleTest makes a new fixture object for each test, so each has its own temporary folder and
// the fixed file names used below cannot collide between tests.
class KfxProfileBuild : public ::testing::Test
{
protected:
    // Runs profile-build on the rectangle and returns the path of the raw move stream. The
    // toolpath archive stays beside it as out.tp, where the interpreter test picks it up. The
    // options in extra go after the fixed arguments.
    QString Build(const QStringList& extra, QJsonObject* summary = nullptr)
    {
        const QString fixture = WriteFile(dir, QStringLiteral("rect.txt"), kRectangle);
        const QString stream = dir.filePath(QStringLiteral("s.bin"));
        QStringList args = {QStringLiteral("profile-build"), fixture, dir.filePath(QStringLiteral("out.tp")),
                            QStringLiteral("--stream"), stream};
        args += extra;
        const kfxToolRun r = kfxRunTool(args);
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. After a failed run the caller still gets the path and goes on to its
        // own checks.
        EXPECT_EQ(r.status, 0) << r.err.constData();
        if (summary)
            *summary = QJsonDocument::fromJson(r.out).object();
        return stream;
    }
    QTemporaryDir dir;
};

TEST_F(KfxProfileBuild, TheRectangleWithTabsAndAnArcLeadInGivesItsHandDerivedRecords)
{
    QJsonObject summary;
    const QString stream = Build({QStringLiteral("--depths"),
                                  QStringLiteral("3,6"),
                                  QStringLiteral("--tab"),
                                  QStringLiteral("25"),
                                  QStringLiteral("-3"),
                                  QStringLiteral("--tab"),
                                  QStringLiteral("25"),
                                  QStringLiteral("33"),
                                  QStringLiteral("--tab-length"),
                                  QStringLiteral("10"),
                                  QStringLiteral("--tab-thickness"),
                                  QStringLiteral("2"),
                                  QStringLiteral("--lead"),
                                  QStringLiteral("arc"),
                                  QStringLiteral("--lead-length"),
                                  QStringLiteral("5"),
                                  QStringLiteral("--lead-radius"),
                                  QStringLiteral("5"),
                                  QStringLiteral("--leads-out"),
                                  dir.filePath(QStringLiteral("leads.txt")),
                                  QStringLiteral("--group-out"),
                                  dir.filePath(QStringLiteral("group.txt"))},
                                 &summary);
    // Both depth passes lie in a single segment: the table below has one MT_SEGMENT_START and one
    // MT_SEGMENT_END, with the retract and re-entry between passes inside them.
    EXPECT_EQ(summary.value(QLatin1String("segments")).toInt(), 1);
    EXPECT_FALSE(summary.value(QLatin1String("leadsChanged")).toBool());
    EXPECT_EQ(summary.value(QLatin1String("bytes")).toInt(), int(ReadFile(stream).size()));

    // Climb cutting outside runs clockwise: the path is reversed and starts at (0, -3) going left. The lead-in is
    // an arc of length 5 on a radius of 5 (57.3 degrees) about (0, -8), below the start, arriving tangentially:
    // it starts at (5 sin 1, -8 + 5 cos 1). Tabs of 2 over the final depth 6 are cut at the first pass (3 above
    // the final depth) and ridden at Z -4 by the second, which drops at each tab's end.
    const double lx = 5.0 * std::sin(1.0), ly = -8.0 + 5.0 * std::cos(1.0);
    // The lead-in starts at about (4.207, -5.298) and turns anticlockwise, so its bulge tan(1 / 4)
    // is positive while the clockwise corners are negative. A tab of length 10 centred on x = 25
    // runs from x = 20 to 30. The first pass stays level at Z -3 but is still split at those
    // points. The second climbs to -6 + 2 = -4 at the near end and plunges at the far end: up at
    // 20 and down at 30 along the top edge, the reverse along the bottom edge, which is cut
    // leftwards.
    const std::vector<Rec> expected = {{MT_START, 0, 0, 20},
                                       {MT_RAPID, lx, ly, 6},
                                       {MT_SEGMENT_START, lx, ly, 6},
                                       {MT_PLUNGE, lx, ly, -3},
                                       {MT_ARC, 0, -3, -3, 0, -8, std::tan(0.25)},
                                       {MT_ARC, -3, 0, -3, 0, 0, -0.41421356237309503},
                                       {MT_FEED, -3, 30, -3},
                                       {MT_ARC, 0, 33, -3, 0, 30, -0.41421356237309503},
                                       {MT_FEED, 20, 33, -3},
                                       {MT_FEED, 30, 33, -3},
                                       {MT_FEED, 50, 33, -3},
                                       {MT_ARC, 53, 30, -3, 50, 30, -0.41421356237309503},
                                       {MT_FEED, 53, 0, -3},
                                       {MT_ARC, 50, -3, -3, 50, 0, -0.41421356237309503},
                                       {MT_FEED, 30, -3, -3},
                                       {MT_FEED, 20, -3, -3},
                                       {MT_FEED, 0, -3, -3},
                                       // The second pass enters again along its lead-in.
                                       {MT_RETRACT, 0, -3, 6},
                                       {MT_RAPID, lx, ly, 6},
                                       {MT_PLUNGE, lx, ly, -6},
                                       {MT_ARC, 0, -3, -6, 0, -8, std::tan(0.25)},
                                       {MT_ARC, -3, 0, -6, 0, 0, -0.41421356237309503},
                                       {MT_FEED, -3, 30, -6},
                                       {MT_ARC, 0, 33, -6, 0, 30, -0.41421356237309503},
                                       {MT_FEED, 20, 33, -6},
                                       {MT_FEED, 20, 33, -4},
                                       {MT_FEED, 30, 33, -4},
                                       {MT_PLUNGE, 30, 33, -6},
                                       {MT_FEED, 50, 33, -6},
                                       {MT_ARC, 53, 30, -6, 50, 30, -0.41421356237309503},
                                       {MT_FEED, 53, 0, -6},
                                       {MT_ARC, 50, -3, -6, 50, 0, -0.41421356237309503},
                                       {MT_FEED, 30, -3, -6},
                                       {MT_FEED, 30, -3, -4},
                                       {MT_FEED, 20, -3, -4},
                                       {MT_PLUNGE, 20, -3, -6},
                                       {MT_FEED, 0, -3, -6},
                                       {MT_RETRACT, 0, -3, 6},
                                       {MT_SEGMENT_END, 0, -3, 6},
                                       {MT_END, 0, 0, 20}};
    const std::vector<Rec> got = ReadStream(ReadFile(stream));
    // Fatal, because the loop uses the same index in both lists and would run past the end of
    // expected if the stream were longer.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].type, expected[i].type) << i;
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-5) << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-5) << i;
        EXPECT_NEAR(got[i].z, expected[i].z, 1e-5) << i;
        if (expected[i].type == MT_ARC) {
            EXPECT_NEAR(got[i].cx, expected[i].cx, 1e-5) << i;
            EXPECT_NEAR(got[i].cy, expected[i].cy, 1e-5) << i;
            // The bulge is a ratio, not a length, and is held to a much tighter limit than the
            // coordinates.
            EXPECT_NEAR(got[i].bulge, expected[i].bulge, 1e-9) << i;
        }
    }
    // The caller's contours are anticlockwise again; the contours worked on carry the lead-in.
    EXPECT_TRUE(ReadFile(dir.filePath(QStringLiteral("group.txt"))).contains("p 0 -3 0"));
    const QByteArray leads = ReadFile(dir.filePath(QStringLiteral("leads.txt")));
    EXPECT_TRUE(leads.contains("contour closed") || leads.contains("contour open"));
}

// Bad arguments and unreadable contours must both end with status 2 and not with some other
// failure code. For the argument cases a message on the error stream is required as well.
TEST_F(KfxProfileBuild, BadInputGivesAClearError)
{
    const QString fixture = WriteFile(dir, QStringLiteral("rect.txt"), kRectangle);
    const QString out = dir.filePath(QStringLiteral("x.tp"));
    // In order: no depths at all, a depth list with a part that is not a number, a drill as the
    // profiling tool, an unknown side, and a tab far from the rectangle with a length of -1. The
    // cases after the first carry a --depths option, so that a missing one is not what gets them
    // refused.
    for (const QStringList& extra :
         {QStringList{}, QStringList{QStringLiteral("--depths"), QStringLiteral("3,x")},
          QStringList{QStringLiteral("--depths"), QStringLiteral("3"), QStringLiteral("--tool"),
                      QStringLiteral("drill:3")},
          QStringList{QStringLiteral("--depths"), QStringLiteral("3"), QStringLiteral("--side"), QStringLiteral("up")},
          QStringList{QStringLiteral("--depths"), QStringLiteral("3"), QStringLiteral("--tab"), QStringLiteral("900"),
                      QStringLiteral("900"), QStringLiteral("--tab-length"), QStringLiteral("-1")}}) {
        const kfxToolRun r = kfxRunTool(QStringList{QStringLiteral("profile-build"), fixture, out} + extra);
        EXPECT_EQ(r.status, 2) << extra.join(u' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    // The last line has one coordinate where the other fixtures give three, and the closing "end"
    // is absent.
    const QString broken = WriteFile(dir, QStringLiteral("broken.txt"), "contour closed\n p 0 0 0\n l 1");
    EXPECT_EQ(
        kfxRunTool({QStringLiteral("profile-build"), broken, out, QStringLiteral("--depths"), QStringLiteral("1")})
            .status,
        2);
}

// The moves LinuxCNC's interpreter makes of a machine file: feeds and arcs with their end point (and centre
// and turn for arcs).
struct Canon
{
    bool arc;
    // End point first, then the centre. Interpret sets the centre to 0 for straight feeds, and the
    // comparison skips it there.
    double x, y, z, cx, cy;
    // 1 for anticlockwise, -1 for clockwise and 0 for a straight feed, the same sense as the sign
    // of a bulge.
    int turn;
};

// Takes a toolpath archive through two programs: pp-run posts it to a machine file, then rs274
// interprets that file and prints the canonical calls, which are parsed back into moves. The whole
// printout goes out through text so that the caller can look for errors. The working files have
// fixed names, so a second call in the same folder overwrites those of the first.
std::vector<Canon> Interpret(const QTemporaryDir& dir, const QString& toolpath, QString& text)
{
    const QString job =
        WriteFile(dir, QStringLiteral("job.json"),
                  QJsonDocument(QJsonObject{{QStringLiteral("units"), QStringLiteral("MM")},
                                            {QStringLiteral("toolpaths"),
                                             QJsonArray{QJsonObject{{QStringLiteral("archive"), toolpath}}}}})
                      .toJson());
    const QString ngc = dir.filePath(QStringLiteral("out.ngc"));
    const kfxToolRun r =
        kfxRunTool({QStringLiteral("pp-run"), QStringLiteral("--pp"),
                    QStringLiteral(KFX_SOURCE_DIR "/data/PostP/LinuxCNC_mm.pp"), QStringLiteral("--toolpath"), job,
                    QStringLiteral("--out"), ngc, QStringLiteral("--time"), QStringLiteral("2026-01-01 00:00")});
    EXPECT_EQ(r.status, 0) << r.err.constData();
    // One tool of diameter 6 with a Z offset of 0, so that tool length compensation can't shift
    // the heights that are compared with the stream.
    const QString table = WriteFile(dir, QStringLiteral("tools.tbl"), "T1 P1 D6 Z0\n");
    QProcess p;
    // Messages on the error stream must land in text too, since ExpectInterpretedAsStream searches
    // it for "error".
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The interpreter keeps its parameter file in its working folder: each run its own, never shared.
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral("/usr/bin/rs274"), {QStringLiteral("-t"), table, QStringLiteral("-g"), ngc});
    // With its input closed the interpreter reads end of file if it asks for a key, instead of
    // waiting until the timeout.
    p.closeWriteChannel();
    // False both when the program could not be started and when it has not ended after 30 seconds.
    EXPECT_TRUE(p.waitForFinished(30000));
    text = QString::fromUtf8(p.readAll());
    // Matches a numbered output line with its N word and one of two calls, and captures the call's
    // name and its arguments. Rapid moves are printed as STRAIGHT_TRAVERSE, so they drop out here
    // and have to be left out of the stream's side as well.
    const QRegularExpression call(QStringLiteral(R"(^\s*\d+\s+N\S*\s+(STRAIGHT_FEED|ARC_FEED)\(([^)]*)\))"));
    std::vector<Canon> out;
    for (const QString& line : text.split(u'\n')) {
        const QRegularExpressionMatch m = call.match(line);
        if (!m.hasMatch())
            continue;
        const QStringList v = m.captured(2).split(u',');
        // The arguments of ARC_FEED come as end x, end y, centre x, centre y, turn, end z, so z is
        // v[5] and not v[2]. The first corner of the rectangle at Z -3 would read -3, 0, 0, 0, -1,
        // -3: it ends at (-3, 0, -3) about (0, 0), clockwise.
        if (m.captured(1) == QLatin1String("ARC_FEED"))
            out.push_back({true, v[0].toDouble(), v[1].toDouble(), v[5].toDouble(), v[2].toDouble(), v[3].toDouble(),
                           v[4].trimmed().toInt()});
        else
            out.push_back({false, v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), 0, 0, 0});
    }
    return out;
}

// The stream serves as the reference here, not a table worked out by hand: what is checked is that
// posting and interpreting the archive gives back the moves the tool itself reported.
void ExpectInterpretedAsStream(const std::vector<Canon>& canon, const std::vector<Rec>& stream, const QString& text)
{
    // Keeps the records that come out as feeds or arcs. Rapids, retracts and the start and end
    // markers have no partner in canon, so leaving one of them in would upset the count and the
    // pairing by index.
    std::vector<Rec> cutting;
    for (const Rec& r : stream)
        if (r.type == MT_FEED || r.type == MT_PLUNGE || r.type == MT_ARC)
            cutting.push_back(r);
    EXPECT_FALSE(text.contains(QStringLiteral("error"), Qt::CaseInsensitive)) << text.toStdString();
    // Shows that the interpreter reached the end of the program. A run that stopped early could
    // otherwise look like a short list of correct moves.
    EXPECT_TRUE(text.contains(QStringLiteral("PROGRAM_END()")));
    // A fatal failure leaves this helper but not the test that called it, so the caller's next
    // steps still run.
    ASSERT_EQ(canon.size(), cutting.size());
    for (size_t i = 0; i < canon.size(); ++i) {
        ASSERT_EQ(canon[i].arc, cutting[i].type == MT_ARC) << i;
        // The interpreter prints four decimals, which rounds by up to 5e-5. The limit of 6e-5
        // leaves a little room above that.
        EXPECT_NEAR(canon[i].x, cutting[i].x, 6e-5) << i;
        EXPECT_NEAR(canon[i].y, cutting[i].y, 6e-5) << i;
        EXPECT_NEAR(canon[i].z, cutting[i].z, 6e-5) << i;
        if (canon[i].arc) {
            EXPECT_NEAR(canon[i].cx, cutting[i].cx, 6e-5) << i;
            EXPECT_NEAR(canon[i].cy, cutting[i].cy, 6e-5) << i;
            EXPECT_EQ(canon[i].turn, cutting[i].bulge < 0 ? -1 : 1) << i;
        }
    }
}

TEST_F(KfxProfileBuild, LinuxCncReadsTheMachineFilesOfProfileAndClearanceToolpathsAsTheirMoves)
{
    // The interpreter comes from outside the project, so a machine without it skips the test
    // instead of failing it.
    if (!QFile::exists(QStringLiteral("/usr/bin/rs274")))
        GTEST_SKIP() << "LinuxCNC's standalone interpreter /usr/bin/rs274 is not installed";
    // Differs from the hand-checked case by a linear ramp over a distance of 20 and by a tab whose
    // length and thickness are left to the tool's defaults.
    const QString stream =
        Build({QStringLiteral("--depths"), QStringLiteral("2,4"), QStringLiteral("--tab"), QStringLiteral("25"),
               QStringLiteral("33"), QStringLiteral("--lead"), QStringLiteral("arc"), QStringLiteral("--lead-length"),
               QStringLiteral("5"), QStringLiteral("--lead-radius"), QStringLiteral("5"), QStringLiteral("--ramp"),
               QStringLiteral("linear"), QStringLiteral("--ramp-distance"), QStringLiteral("20")});
    QString text;
    // Build has just written out.tp in the same run as the stream, so the two describe the same
    // moves.
    std::vector<Canon> canon = Interpret(dir, dir.filePath(QStringLiteral("out.tp")), text);
    ExpectInterpretedAsStream(canon, ReadStream(ReadFile(stream)), text);

    // A raster clearance with its boundary pass.
    const QString fixture = WriteFile(dir, QStringLiteral("pocket.txt"),
                                      "contour closed tol=0.01\n p 0 0 0\n l 40 0 0\n l 40 25 0\n l 0 25 0\nend\n");
    const QString clearStream = dir.filePath(QStringLiteral("c.bin"));
    const kfxToolRun r = kfxRunTool({QStringLiteral("area-clear"), fixture, dir.filePath(QStringLiteral("clear.tp")),
                                     QStringLiteral("--tool"), QStringLiteral("endmill:6"), QStringLiteral("--depth"),
                                     QStringLiteral("8"), QStringLiteral("--raster"), QStringLiteral("0"),
                                     QStringLiteral("--stream"), clearStream});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    // A depth of 8 without a stepdown argument is cut in two equal passes, at 4 and 8.
    EXPECT_EQ(QJsonDocument::fromJson(r.out).object().value(QLatin1String("depths")).toArray(), (QJsonArray{4.0, 8.0}));
    canon = Interpret(dir, dir.filePath(QStringLiteral("clear.tp")), text);
    ExpectInterpretedAsStream(canon, ReadStream(ReadFile(clearStream)), text);
}

TEST(KfxPassDepths, StepdownsAndNoseConesGiveTheirPasses)
{
    struct Case
    {
        QStringList args;
        QJsonArray depths;
    };
    // A cut of 10 with a stepdown of 3 needs ceil(10 / 3) = 4 passes, evened out to 2.5 each. The
    // nose cone values 4 and 2 give four depths 2 / 4 = 0.5 apart that end at the full cut, so the
    // first is 10 - 3 x 0.5 = 8.5. The V-bit case gives one pass at 6, so the start of 1 is not
    // added to the depth.
    for (const Case& k :
         {Case{{QStringLiteral("--tool"), QStringLiteral("endmill:6"), QStringLiteral("--cut"), QStringLiteral("10"),
                QStringLiteral("--stepdown"), QStringLiteral("3")},
               {2.5, 5.0, 7.5, 10.0}},
          Case{{QStringLiteral("--tool"), QStringLiteral("ballnose:6"), QStringLiteral("--cut"), QStringLiteral("10"),
                QStringLiteral("--nose-cone"), QStringLiteral("4"), QStringLiteral("2")},
               {8.5, 9.0, 9.5, 10.0}},
          Case{{QStringLiteral("--tool"), QStringLiteral("vbit:10:90"), QStringLiteral("--cut"), QStringLiteral("6"),
                QStringLiteral("--start"), QStringLiteral("1")},
               {6.0}}}) {
        const kfxToolRun r = kfxRunTool(QStringList{QStringLiteral("pass-depths")} + k.args);
        ASSERT_EQ(r.status, 0) << r.err.constData();
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        // JSON numbers are compared exactly. That works because these depths are multiples of a
        // half, which a double holds without rounding.
        EXPECT_EQ(o.value(QLatin1String("depths")).toArray(), k.depths) << k.args.join(u' ').toStdString();
    }
    // A tool of zero diameter is refused, not given an empty list of depths.
    EXPECT_EQ(kfxRunTool({QStringLiteral("pass-depths"), QStringLiteral("--tool"), QStringLiteral("endmill:0"),
                          QStringLiteral("--cut"), QStringLiteral("1")})
                  .status,
              2);
}

TEST(KfxParamSet, ReadingAddsMissingKeysAndWritingGivesAListArchive)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("pocket.lst"));
    kfxToolRun r = kfxRunTool({QStringLiteral("param-set"), QStringLiteral("pocket"), QStringLiteral("--write"), list});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    QJsonObject o = QJsonDocument::fromJson(r.out).object();
    // Without --from there is no list to read, so the set that is reported and written consists of
    // defaults.
    EXPECT_FALSE(o.value(QLatin1String("read")).toBool());
    // Pins the size of the pocket list: a key added to it or taken from it has to be matched by a
    // change here.
    EXPECT_EQ(o.value(QLatin1String("list")).toArray().size(), 28);
    EXPECT_EQ(o.value(QLatin1String("fields")).toObject().value(QLatin1String("RampDistance")).toDouble(), 25.0);

    // The pocket list read into an inch job as a roughing set: its own keys are added, lengths converted.
    r = kfxRunTool({QStringLiteral("param-set"), QStringLiteral("roughing"), QStringLiteral("--from"), list,
                    QStringLiteral("--inch")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    o = QJsonDocument::fromJson(r.out).object();
    EXPECT_TRUE(o.value(QLatin1String("read")).toBool());
    bool added = false;
    // Looks the key up by name, so its position in the list does not matter.
    for (const QJsonValue& e : o.value(QLatin1String("list")).toArray())
        added = added || e.toObject().value(QLatin1String("name")).toString() == QLatin1String("_pkpdZLevelProfile");
    EXPECT_TRUE(added);

    // A pocket list offered to a drill set is not an error: the run succeeds and reports that
    // nothing was read. An unknown kind of set, such as lathe below, ends with status 2 instead.
    r = kfxRunTool({QStringLiteral("param-set"), QStringLiteral("drill"), QStringLiteral("--from"), list});
    ASSERT_EQ(r.status, 0);
    EXPECT_FALSE(QJsonDocument::fromJson(r.out).object().value(QLatin1String("read")).toBool());
    EXPECT_EQ(kfxRunTool({QStringLiteral("param-set"), QStringLiteral("lathe")}).status, 2);
    const QString junk = dir.filePath(QStringLiteral("junk"));
    {
        // The block closes the file before the tool is started on it.
        QFile f(junk);
        f.open(QIODevice::WriteOnly);
        f.write("\xff\xff\x01\x00garbage");
    }
    EXPECT_EQ(
        kfxRunTool({QStringLiteral("param-set"), QStringLiteral("profile"), QStringLiteral("--from"), junk}).status, 2);
}

} // namespace

namespace {

// A flat height model of 20 x 20 cells of 0.5 at height 2, as its archive block file.
QString WriteModel(const QTemporaryDir& dir)
{
    // 10 / 20 gives the cell size of 0.5 along both axes.
    cmMeshModel model(20, 20, 10.0, 10.0);
    model.Fill(2.0f, false);
    fwMemFile mem;
    {
        // The archive is written, closed and destroyed before the memory file's bytes are taken,
        // so nothing it may still hold back is lost from the block.
        fwArchive ar(&mem, fwArchive::store);
        model.WriteToArchive(ar);
        ar.Close();
    }
    const std::vector<uint8_t>& bytes = mem.Data();
    // QByteArray copies the bytes here, so the file's content does not depend on mem, which ends
    // with this function.
    return WriteFile(dir, QStringLiteral("model.blk"),
                     QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

TEST(KfxProject, ContoursAndToolpathsFollowTheModel)
{
    QTemporaryDir dir;
    const QString model = WriteModel(dir);
    const QString fixture =
        WriteFile(dir, QStringLiteral("line.txt"), "contour open tol=0.001\n p -5 5 0\n l 5 5 0\nend\n");
    // The line runs from x = -5 to 5 at y = 5 while the model begins at x = 0, so its first half
    // has no surface beneath it. The result starts at the edge at height 10, drops to the surface
    // at 2 and follows it to x = 5.
    kfxToolRun r = kfxRunTool({QStringLiteral("project-contours"), fixture, model, QStringLiteral("--tolerance"),
                               QStringLiteral("0.001"), QStringLiteral("--lift"), QStringLiteral("10")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QJsonArray contours = QJsonDocument::fromJson(r.out).object().value(QLatin1String("contours")).toArray();
    // Fatal, because the first contour is indexed right after it.
    ASSERT_EQ(contours.size(), 1);
    // Off the model at first: the level start at the lift height is removed, a descent at the model's edge.
    EXPECT_EQ(contours[0].toArray(),
              (QJsonArray{QJsonArray{0.0, 5.0, 10.0}, QJsonArray{0.0, 5.0, 2.0}, QJsonArray{5.0, 5.0, 2.0}}));

    // A tolerance of 0 is not refused: the run succeeds and returns no contours.
    r = kfxRunTool({QStringLiteral("project-contours"), fixture, model, QStringLiteral("--tolerance"),
                    QStringLiteral("0"), QStringLiteral("--lift"), QStringLiteral("10")});
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(QJsonDocument::fromJson(r.out).object().value(QLatin1String("contours")).toArray().isEmpty());
    const QString junk = WriteFile(dir, QStringLiteral("junk.blk"), "\x10\x00\x00\x00short");
    EXPECT_EQ(kfxRunTool({QStringLiteral("project-contours"), fixture, junk, QStringLiteral("--tolerance"),
                          QStringLiteral("0.01"), QStringLiteral("--lift"), QStringLiteral("10")})
                  .status,
              2);

    // A profile toolpath over the model, projected through the output and through its move stream.
    const QString square = WriteFile(dir, QStringLiteral("square.txt"),
                                     "contour closed tol=0.001\n p 1 1 0\n l 8 1 0\n l 8 8 0\n l 1 8 0\nend\n");
    const QString flat = dir.filePath(QStringLiteral("flat.tp"));
    // With no tool, side or lead options the toolpath rests on the command's defaults. It only has
    // to exist and lie over the model, whose 10 x 10 extent contains the square from 1 to 8.
    ASSERT_EQ(
        kfxRunTool({QStringLiteral("profile-build"), square, flat, QStringLiteral("--depths"), QStringLiteral("1")})
            .status,
        0);
    // The plain run goes first, then the one with --moves. Both write projected.tp, so the second
    // replaces the first, and both must keep the toolpath's single segment.
    for (const QStringList& extra : {QStringList{}, QStringList{QStringLiteral("--moves")}}) {
        r = kfxRunTool(
            QStringList{QStringLiteral("project-toolpath"), flat, model, dir.filePath(QStringLiteral("projected.tp"))} +
            extra);
        ASSERT_EQ(r.status, 0) << r.err.constData();
        EXPECT_EQ(QJsonDocument::fromJson(r.out).object().value(QLatin1String("segments")).toInt(), 1);
    }
}

} // namespace
