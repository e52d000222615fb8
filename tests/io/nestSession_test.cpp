// The nesting client: what it tells the library (spacing, rotation, outlines as sent) and how it reads the
// sheet results back (repeated sheets expanded onto consecutive numbers), one run at a time.

#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "io/nestSession.h"
#include "platform/nesting/nxNestLib.h"
#include "util/utMessageSink.h"
#include "util/utUnits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs nestSession against the nesting library while the library's calls are recorded, then checks
// both what was sent and what came back. Part, Group and Rectangle build the input, and a run adds
// parts, then a sheet, then calls Nest. TraceScope connects Calls to the library for the length of
// a test; the recorder and the search time are set through free functions, so they must be put
// back afterwards.
struct Calls
{
    std::vector<std::pair<std::string, std::vector<nxTraceValue>>> list;
    static void Record(void* user, const char* call, const std::vector<nxTraceValue>& args)
    {
        // The user pointer is the Calls object given to nxSetCallTrace. Name and arguments are
        // copied, so the list stays valid after the library's call has returned.
        static_cast<Calls*>(user)->list.emplace_back(call, args);
    }
    // Gives the calls of one name in the order they were made, so Of(name)[i][k] is argument k of
    // call i. A call that was not made gives an empty list.
    std::vector<std::vector<nxTraceValue>> Of(const std::string& name) const
    {
        std::vector<std::vector<nxTraceValue>> out;
        for (const auto& [call, args] : list)
            if (call == name)
                out.push_back(args);
        return out;
    }
};

// Hands the library the address of its own member, so it must stay in place while tracing is on.
// The tests declare it before the session, which makes it outlive the session.
struct TraceScope
{
    Calls calls;
    TraceScope()
    {
        nxSetCallTrace(Calls::Record, &calls);
        nxSetSearchTime(0.3, 0.1);
    }
    ~TraceScope()
    {
        nxSetCallTrace(nullptr, nullptr);
        nxSetSearchTime(10.0, 2.0);
    }
};

std::unique_ptr<vdContourGroup> Group(const char* fixture)
{
    auto group = std::make_unique<vdContourGroup>(true);
    // release() gives up ownership to the group; without it the contour would also be freed by the
    // unique_ptr in the list that Read returned.
    for (auto& c : vdContourFixture::Read(fixture))
        group->AddTail(c.release());
    return group;
}

std::unique_ptr<nestPartData> Part(const char* fixture, int quantity, double step, int number)
{
    auto part = std::make_unique<nestPartData>();
    part->contours = Group(fixture);
    part->quantity = part->quantity2 = quantity;
    part->rotationStep = step;
    part->kind = nestPartKind::kNewContours;
    part->MakeHandle(number);
    return part;
}

std::unique_ptr<nestSheetData> Rectangle(double w, double h)
{
    auto sheet = std::make_unique<nestSheetData>();
    sheet->name = QStringLiteral("Sheet");
    sheet->width = w;
    sheet->height = h;
    return sheet;
}

const char* kSquare = "contour closed\n p 0 0 0\n l 40 0 0\n l 40 40 0\n l 0 40 0\n l 0 0 0\nend\n";

TEST(NestSession, TellsTheRadiusAndSendsOutlinesMergedAndClosedOnce)
{
    utSetInMM(true);
    TraceScope trace;
    utRecordingMessageSink messages;
    utScopedMessageSink sink(&messages);
    nestSession run(QStringLiteral("Optimização:"), nullptr);
    // A square whose corner carries two points 0.005 apart, ending on its start; an open contour beside it.
    std::vector<std::unique_ptr<nestPartData>> parts;
    parts.push_back(Part("contour closed\n p 0 0 0\n l 40 0 0\n l 40.005 0 0\n l 40 40 0\n l 0 40 0\n l 0 0 0\nend\n"
                         "contour open\n p 50 0 0\n l 60 0 0\nend\n",
                         1, 360.0, 1));
    ASSERT_TRUE(run.AddParts(std::move(parts)));
    ASSERT_TRUE(run.AddSheet(Rectangle(100, 100)));
    nestParameters p;
    p.toolDiameter = 10.0;
    ASSERT_NE(run.Nest(p), nullptr);
    const auto radius = trace.calls.Of("NSetCutterDiameter");
    ASSERT_EQ(radius.size(), 1u);
    // The library's call takes the radius in spite of its name, so a tool diameter of 10.0 has to
    // arrive as 5.0.
    EXPECT_EQ(std::get<double>(radius[0][0]), 5.0);
    const auto lines = trace.calls.Of("NDwgAddLine");
    ASSERT_EQ(lines.size(), 4u); // the merged point gone, no second closing line, the open contour not sent
    EXPECT_EQ(trace.calls.Of("NDwgClosedProfStart").size(), 1u);
    // Arguments 2 and 3 are the end point of a line. The first line ends at x = 40.0, so of the
    // two close points the earlier one is kept and 40.005 is dropped; the fourth ends back at y =
    // 0.
    EXPECT_EQ(std::get<double>(lines[0][2]), 40.0);
    EXPECT_EQ(std::get<double>(lines[3][3]), 0.0);
    const auto info = trace.calls.Of("NAddPartInfo");
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(std::get<double>(info[0][6]), 360.0);
    const std::string handle = std::get<std::string>(info[0][0]);
    EXPECT_EQ(handle.substr(0, 2), "1 ");
    EXPECT_EQ(QString::fromStdString(handle.substr(2)).toUpper().toStdString(), handle.substr(2));
}

TEST(NestSession, ARepeatedSheetGivesItsCopiesOnConsecutiveSheets)
{
    utSetInMM(true);
    TraceScope trace;
    utRecordingMessageSink messages;
    utScopedMessageSink sink(&messages);
    nestSession run(QString(), nullptr);
    std::vector<std::unique_ptr<nestPartData>> parts;
    parts.push_back(Part(kSquare, 6, 360.0, 1));
    ASSERT_TRUE(run.AddParts(std::move(parts)));
    // Two 40 mm squares fit side by side in 90 mm, and 45 mm leaves no room for a second row, so
    // six parts need three sheets.
    ASSERT_TRUE(run.AddSheet(Rectangle(90, 45)));
    const auto* results = run.Nest(nestParameters());
    ASSERT_NE(results, nullptr);
    // One layout of two copies reported with count 3: six copies on sheets 1, 2 and 3.
    EXPECT_EQ(trace.calls.Of("NInqNestedSheet").size(), 1u);
    ASSERT_EQ(results->size(), 6u);
    // Indexed by sheet number, which starts at 1, so slot 0 must stay empty. The range assertions
    // below keep the index inside the four slots.
    std::vector<int> perSheet(4, 0);
    for (const auto& r : *results) {
        ASSERT_GE(r->sheet, 1);
        ASSERT_LE(r->sheet, 3);
        ++perSheet[size_t(r->sheet)];
        // The matrix and the plain x and y describe the same position, so the part's own origin
        // must land on (x, y) whatever the angle.
        const gePoint2 origin = r->placement * gePoint2(0.0, 0.0);
        EXPECT_DOUBLE_EQ(origin.x, r->x);
        EXPECT_DOUBLE_EQ(origin.y, r->y);
    }
    EXPECT_EQ(perSheet, (std::vector<int>{0, 2, 2, 2}));
    EXPECT_EQ(run.SheetsUsed(), 3);
}

TEST(NestSession, OneRunAtATimeAndNothingPlacedFailsTheRun)
{
    utSetInMM(true);
    TraceScope trace;
    utRecordingMessageSink messages;
    utScopedMessageSink sink(&messages);
    nestSession first(QString(), nullptr);
    EXPECT_FALSE(first.IsFailed());
    {
        // A session made while another is alive has failed from the start and refuses parts. Its
        // end, at the closing brace, must leave the first session usable, which the steps after it
        // show.
        nestSession second(QString(), nullptr);
        EXPECT_TRUE(second.IsFailed());
        std::vector<std::unique_ptr<nestPartData>> parts;
        parts.push_back(Part(kSquare, 1, 360.0, 1));
        EXPECT_FALSE(second.AddParts(std::move(parts)));
    }
    std::vector<std::unique_ptr<nestPartData>> parts;
    parts.push_back(Part(kSquare, 1, 360.0, 1));
    ASSERT_TRUE(first.AddParts(std::move(parts)));
    // A 40 mm square cannot go on a 30 mm sheet in any rotation, so nothing is placed; Nest
    // returns null and the session turns to failed.
    ASSERT_TRUE(first.AddSheet(Rectangle(30, 30)));
    EXPECT_EQ(first.Nest(nestParameters()), nullptr);
    EXPECT_TRUE(first.IsFailed());
    ASSERT_EQ(messages.messages.size(), 1u); // the part that fits no sheet is named
    EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("não cabe")));
}

TEST(NestSession, MirroredPlacementNegatesXBeforeTurning)
{
    nestNestedPart p;
    p.x = 10.0;
    p.y = 5.0;
    p.angle = 90.0;
    p.mirror = 1;
    // The matrix is worked out from the fields above, so this call has to follow their assignment.
    // Turning before mirroring would send (2, 1) to (-1, 2), then (1, 2), and end at (11, 7)
    // instead of (9, 3).
    p.ComputePlacement();
    const gePoint2 q = p.placement * gePoint2(2.0, 1.0);
    // (2, 1) -> (-2, 1) -> turned 90: (-1, -2) -> moved: (9, 3)
    EXPECT_NEAR(q.x, 9.0, 1e-12);
    EXPECT_NEAR(q.y, 3.0, 1e-12);
}

} // namespace
