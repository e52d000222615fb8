#include "machining/mcTool.h"

#include "geometry/geProfileCurve.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "util/utCurveInterpolator.h"
#include "util/utUuid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<mcToolData> Data(bool inMM, double diameter)
{
    auto p = std::make_unique<mcToolData>();
    mcToolData& d = *p;
    d.m_inMM = inMM;
    d.m_diameter = diameter;
    d.m_stepdown = diameter / 2;
    d.m_stepover = diameter / 4;
    d.m_feedRate = 1500;
    d.m_plungeRate = 500;
    d.m_rateUnits = MM_MIN;
    d.m_spindleSpeed = 16000;
    d.m_toolNumber = 2;
    d.SetName("Fresa");
    return p;
}

// A flat cutter of radius R and height H: (0,0), (R,0), (R,H), (0,H).
std::unique_ptr<mcTool> FlatTool(bool inMM, double r, double h)
{
    auto tool = std::make_unique<mcTool>(END_MILL, *Data(inMM, 2 * r));
    EXPECT_TRUE(tool->SetProfile(geProfileCurve::FromPoints({{0, 0}, {r, 0}, {r, h}, {0, h}}), true));
    return tool;
}

// A cone of slope 1 up to radius R, then straight up to 2R: depth at radius x is x.
std::unique_ptr<mcTool> ConeTool(bool inMM, double r)
{
    auto tool = std::make_unique<mcTool>(VBIT, *Data(inMM, 2 * r));
    EXPECT_TRUE(tool->SetProfile(geProfileCurve::FromPoints({{0, 0}, {r, r}, {r, 2 * r}, {0, 2 * r}}), true));
    return tool;
}

std::vector<uint8_t> StoreObject(const mcTool* tool)
{
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        ar.WriteObject(tool);
        ar.Close();
    }
    return file.Data();
}

std::unique_ptr<mcTool> LoadObject(const std::vector<uint8_t>& bytes)
{
    fwMemFile file(bytes);
    fwArchive ar(&file, fwArchive::load);
    mcTool* tool = nullptr;
    ar >> tool;
    return std::unique_ptr<mcTool>(tool);
}

// A base record written field by field, with the given version and table slots.
std::vector<uint8_t> BaseRecord(int32_t version, float maxRadius, float maxDepth, const mcTool& source,
                                const utCurveInterpolator* depth, const utCurveInterpolator* radius,
                                const std::function<void(fwArchive&)>& profile, const UUID* id)
{
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        ar << version << int32_t(source.GetType()) << maxRadius << maxDepth;
        const_cast<mcToolData&>(source.GetToolData()).Serialize(ar);
        ar.WriteObject(depth);
        ar.WriteObject(radius);
        profile(ar);
        if (id) {
            ar << *id;
            ar.WriteObject(nullptr);
        }
        ar.Close();
    }
    return file.Data();
}

// Reads a base record into a new tool.
std::unique_ptr<mcTool> LoadRecord(const std::vector<uint8_t>& bytes)
{
    fwMemFile file(bytes);
    fwArchive ar(&file, fwArchive::load);
    auto tool = std::make_unique<mcTool>();
    tool->Serialize(ar);
    return tool;
}

TEST(mcTool, ConstructionAndBaseAnswers)
{
    const mcTool bare;
    EXPECT_EQ(bare.GetType(), BALL_NOSE);
    EXPECT_FALSE(bare.IsInMM());
    EXPECT_EQ(bare.GetRadius(true), 0.0f);
    EXPECT_FALSE(bare.HasProfileTables());
    EXPECT_EQ(bare.GetProfile(), nullptr);
    EXPECT_TRUE(bare.GetName().isNull());
    EXPECT_TRUE(bare.GetDescription().isEmpty());
    EXPECT_EQ(bare.Clone(true), nullptr);
    EXPECT_EQ(bare.CreateOffsetTool(1.0, true), nullptr);
    EXPECT_FALSE(bare.HasFlat());
    EXPECT_EQ(bare.GetAngle(), 0.0);
    EXPECT_EQ(bare.GetMaxCuttingDepth(true), 0.0f);
    EXPECT_FALSE(bare.IsEqual(&bare));
    EXPECT_EQ(bare.GetMeshState().m_model, nullptr);
    EXPECT_EQ(bare.GetMeshState().m_drawCounter, 0);
    EXPECT_TRUE(bare.GetMeshState().m_outlineInMM[0]);
    EXPECT_EQ(std::string(bare.GetRuntimeClass()->m_name), "mcTool");

    const mcTool a(END_MILL, *Data(true, 6));
    const mcTool b(END_MILL, *Data(true, 6));
    EXPECT_FALSE(utUuidEqual(&a.GetUUID(), &b.GetUUID()));
    EXPECT_EQ(a.GetType(), END_MILL);
    EXPECT_TRUE(a.IsInMM());
    EXPECT_EQ(a.GetRadius(true), 3.0f);
    EXPECT_EQ(a.GetName(), QStringLiteral("Fresa"));
    EXPECT_EQ(a.GetStepdown(true), 3.0f);
    EXPECT_EQ(a.GetStepover(false), 1.5f / 25.4f);

    mcTool c(END_MILL, *Data(true, 6));
    const UUID before = c.GetUUID();
    c.CreateUUID();
    EXPECT_FALSE(utUuidEqual(&before, &c.GetUUID()));
    c.SetName(QString());
    EXPECT_EQ(c.GetName(), QStringLiteral("Fresa"));
    c.SetName(QStringLiteral(""));
    EXPECT_EQ(c.GetName(), QStringLiteral("Fresa"));
    c.SetName(QString::fromUtf8("Gravação"));
    EXPECT_EQ(c.GetName(), QString::fromUtf8("Gravação"));
    EXPECT_FALSE(c.IsLocked());
    c.SetLocked(true);
    EXPECT_TRUE(c.IsLocked());
    EXPECT_TRUE(c.GetToolData().IsLocked());
}

TEST(mcTool, LookupsAtAndBeyondTheProfile)
{
    const auto tool = ConeTool(true, 5.0);
    ASSERT_TRUE(tool->HasProfileTables());
    EXPECT_NEAR(tool->GetRadius(true), 5.0, 1e-5);
    const float maxDepth = tool->GetDepthAtRadius(100.0f, true);
    // At the max radius the table answers; just above it the lookup says beyond, the slot gives the max depth.
    EXPECT_NEAR(tool->LookupDepthAtRadius(tool->GetRadius(true), true), 5.0, 0.011);
    EXPECT_EQ(tool->LookupDepthAtRadius(tool->GetRadius(true) + 0.001f, true), mcTool::kBeyondProfile);
    EXPECT_EQ(tool->GetDepthAtRadius(tool->GetRadius(true) + 0.001f, true), maxDepth);
    EXPECT_NEAR(tool->LookupDepthAtRadius(2.5f, true), 2.5, 0.011);
    EXPECT_NEAR(tool->LookupRadiusAtDepth(2.5f, true), 2.5, 0.011);
    EXPECT_EQ(tool->LookupRadiusAtDepth(maxDepth + 0.01f, true), mcTool::kBeyondProfile);
    EXPECT_EQ(tool->GetRadiusAtDepth(maxDepth + 0.01f, true), tool->GetRadius(true));

    // Asked in inches: the argument is multiplied by 25.4 before the lookup, the answer divided after.
    const float inch = tool->LookupDepthAtRadius(0.1f, false);
    EXPECT_EQ(inch, tool->LookupDepthAtRadius(0.1f * 25.4f, true) / 25.4f);
    EXPECT_EQ(tool->GetRadius(false), tool->GetRadius(true) / 25.4f);
    EXPECT_EQ(tool->LookupDepthAtRadius(0.25f, false), mcTool::kBeyondProfile); // 6.35 mm
}

TEST(mcTool, PassesAndStepovers)
{
    const auto tool = FlatTool(true, 3, 20);
    const struct
    {
        double stepdown;
        double depth;
        int passes;
    } cases[] = {{0, 10, 1}, {-1, 10, 1}, {3, 10, 3}, {2.5, 10, 4}, {3, 2, 0}, {1e-300, 1e300, INT32_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(tool->GetNumPasses(c.stepdown, c.depth), c.passes) << c.stepdown << " " << c.depth;
    EXPECT_EQ(tool->GetPassDepth(2, 3.0), 9.0f);
    EXPECT_EQ(tool->GetPassDepth(0, 0.1), 0.1f);

    // A clear stepover of 0 or less gives the stepover; otherwise its own value, converted.
    EXPECT_EQ(tool->GetClearStepover(true), tool->GetStepover(true));
    tool->GetToolData().m_clearStepover = 2.0;
    EXPECT_EQ(tool->GetClearStepover(true), 2.0f);
    EXPECT_EQ(tool->GetClearStepover(false), 2.0f / 25.4f);
}

TEST(mcTool, EqualityOfBaseAndSettings)
{
    const auto a = FlatTool(true, 3, 20);
    const auto b = FlatTool(true, 3, 20);
    EXPECT_TRUE(a->IsSameBaseTool(b.get()));
    b->GetToolData().m_toolNumber = 9;
    EXPECT_FALSE(a->IsSameBaseTool(b.get())); // different tool numbers
    EXPECT_FALSE(a->IsSameBaseTool(nullptr));
    const auto inch = FlatTool(false, 3, 20);
    EXPECT_FALSE(a->IsSameBaseTool(inch.get()));

    const mcTool noProfile(END_MILL, *Data(true, 6));
    const struct
    {
        const char* what;
        std::function<void(mcToolData&)> change;
        bool sameStep;
        bool sameFeed;
    } cases[] = {
        {"same", [](mcToolData&) {}, true, true},
        {"stepover within 0.001", [](mcToolData& d) { d.m_stepover += 0.0009; }, true, true},
        {"stepover off", [](mcToolData& d) { d.m_stepover += 0.002; }, false, true},
        {"stepdown off", [](mcToolData& d) { d.m_stepdown -= 0.002; }, false, true},
        {"feed off", [](mcToolData& d) { d.m_feedRate += 0.01; }, true, false},
        {"plunge off", [](mcToolData& d) { d.m_plungeRate += 0.01; }, true, false},
        {"speed off", [](mcToolData& d) { d.m_spindleSpeed += 1; }, true, false},
        {"rate units", [](mcToolData& d) { d.m_rateUnits = MM_SEC; }, true, false},
    };
    for (const auto& c : cases) {
        const auto x = FlatTool(true, 3, 20);
        const auto y = FlatTool(true, 3, 20);
        c.change(y->GetToolData());
        EXPECT_EQ(x->HasSameStepData(y.get()), c.sameStep) << c.what;
        EXPECT_EQ(x->HasSameFeedData(y.get()), c.sameFeed) << c.what;
    }
    EXPECT_FALSE(a->HasSameStepData(nullptr));
    EXPECT_FALSE(a->HasSameFeedData(&noProfile));
    EXPECT_FALSE(a->HasSameStepData(inch.get())); // other units
}

TEST(mcTool, ProfilesAreCheckedAndBeziersReplaced)
{
    mcTool tool(FORM_TOOL, *Data(true, 10));
    EXPECT_FALSE(tool.SetProfile(nullptr, true));

    // A curve whose terminator is missing is refused; the owned curve is freed (the sanitizer would tell).
    geProfileCurve* broken = geProfileCurve::Create(2, 0, 0, 0);
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(tool.SetProfile(broken, true));
    EXPECT_FALSE(tool.HasProfileTables());

    // A Bezier from the tip out to (5, 5), then up and in: the tool keeps a copy with lines in its place.
    std::unique_ptr<geProfileCurve> curve(geProfileCurve::Create(3, 0, 0, 0));
    curve->GetVertex(0)->SetBezier(gePoint2(2, 0), gePoint2(5, 3));
    curve->GetVertex(1)->SetPosition(5, 5);
    curve->GetVertex(1)->SetLine();
    curve->GetVertex(2)->SetPosition(5, 10);
    curve->GetVertex(2)->SetLine();
    curve->GetVertex(3)->SetEnd(false);
    curve->GetVertex(3)->SetPosition(0, 10);
    ASSERT_TRUE(curve->IsValid(nullptr));
    ASSERT_TRUE(curve->HasBeziers());
    ASSERT_TRUE(tool.SetProfile(curve.get(), false));
    ASSERT_NE(tool.GetProfile(), nullptr);
    EXPECT_FALSE(tool.GetProfile()->HasBeziers());
    EXPECT_TRUE(curve->HasBeziers()); // the caller's curve is untouched
    EXPECT_NEAR(tool.GetRadius(true), 5.0, 1e-5);
    EXPECT_NEAR(tool.GetRadiusAtDepth(20.0f, true), 5.0, 1e-5);
}

TEST(mcTool, OutlinePointSets)
{
    const auto tool = FlatTool(true, 1, 2);
    const mcToolMeshState& mesh = tool->GetMeshState();
    // 4 silhouettes of 2 x 4 points, the tip, and a ring of 24 points at each point at the full radius.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mesh.m_outline[size_t(i)].size(), 32u + 1 + 2 * 24) << i;
        EXPECT_TRUE(mesh.m_outlineInMM[size_t(i)]);
    }
    const std::vector<gePoint3>& set1 = mesh.m_outline[1]; // starting at 30 radians
    EXPECT_NEAR(set1[1].x, std::sin(30.0), 1e-12);
    EXPECT_NEAR(set1[1].y, std::cos(30.0), 1e-12);
    EXPECT_NEAR(set1[4].x, -std::sin(30.0) * 0.0, 1e-12); // the reversed run starts at the top axis point
    EXPECT_NEAR(set1[5].x, -std::sin(30.0), 1e-12);
    EXPECT_NEAR(set1[5].z, 2.0, 1e-12);
    EXPECT_NEAR(set1[9].x, std::sin(30.0 + M_PI / 4), 1e-12); // the second silhouette
    EXPECT_EQ(set1[32].x, 0.0);
    EXPECT_EQ(set1[32].z, 0.0);
    // The first ring at (1, 0): the axis, (0, r), 21 points round, the axis again.
    EXPECT_EQ(set1[33].x, 0.0);
    EXPECT_EQ(set1[34].y, 1.0);
    EXPECT_NEAR(set1[35].y, 1.0, 1e-12);
    EXPECT_NEAR(set1[40].x, 1.0, 1e-12); // t = pi / 2
    EXPECT_EQ(set1[56].x, 0.0);

    const auto inch = FlatTool(false, 0.5, 1);
    EXPECT_FALSE(inch->GetMeshState().m_outlineInMM[0]);
}

// A damaged record may hold a profile far larger than any tool: its outlines come from a coarser polygon instead of
// eight copies of millions of points each.
TEST(mcTool, OutlinesOfAHugeProfileStayBounded)
{
    std::unique_ptr<geProfileCurve> curve(geProfileCurve::Create(3, 0, 0, 0));
    curve->GetVertex(0)->SetArc(0.41421356); // a quarter circle of radius 1e9 out to (1e9, 1e9)
    curve->GetVertex(1)->SetPosition(1e9, 1e9);
    curve->GetVertex(1)->SetLine();
    curve->GetVertex(2)->SetPosition(1e9, 2e9);
    curve->GetVertex(2)->SetLine();
    curve->GetVertex(3)->SetEnd(false);
    curve->GetVertex(3)->SetPosition(0, 2e9);
    ASSERT_TRUE(curve->IsValid(nullptr));
    std::vector<gePoint2> fine;
    ASSERT_TRUE(curve->GetPolygonPoints(fine, 0.001));
    ASSERT_GT(fine.size(), 20000u); // what the curve tolerance alone would give

    mcTool tool(FORM_TOOL, *Data(true, 2e9));
    ASSERT_TRUE(tool.SetProfile(curve.release(), true)) << fine.size();
    for (const std::vector<gePoint3>& set : tool.GetMeshState().m_outline) {
        EXPECT_GT(set.size(), 0u);
        EXPECT_LE(set.size(), 8u * 20000u + 1u + 23u * 20000u);
    }
}

TEST(mcTool, CopyIntoOtherUnits)
{
    const auto inch = ConeTool(false, 0.25);
    inch->GetToolData().SetString(QStringLiteral("ToolNotes"), QStringLiteral("x"));
    mcTool mm;
    ASSERT_TRUE(mm.CopyFrom(*inch, true));
    EXPECT_TRUE(utUuidEqual(&mm.GetUUID(), &inch->GetUUID()));
    EXPECT_EQ(mm.GetType(), VBIT);
    EXPECT_TRUE(mm.IsInMM());
    EXPECT_EQ(mm.GetName(), inch->GetName());
    EXPECT_EQ(mm.GetRadius(true), inch->GetRadius(false) * 25.4f);
    EXPECT_DOUBLE_EQ(mm.GetToolData().m_diameter, 0.5 * 25.4);
    EXPECT_EQ(mm.GetToolData().m_feedRate, 1500);
    EXPECT_EQ(mm.GetToolData().m_plungeRate, 500);
    EXPECT_EQ(mm.GetToolData().GetString(QStringLiteral("ToolNotes"), QString(), false), QStringLiteral("x"));
    // Tables and profile scaled by 25.4.
    EXPECT_NEAR(mm.GetDepthAtRadiusTable()->GetRangeLength(), inch->GetDepthAtRadiusTable()->GetRangeLength() * 25.4,
                1e-4);
    EXPECT_NEAR(mm.LookupDepthAtRadius(3.0f, true), 3.0, 0.0004 * 25.4 + 1e-4);
    ASSERT_NE(mm.GetProfile(), nullptr);
    EXPECT_NEAR(mm.GetProfile()->GetVertex(1)->X(), 6.35, 1e-12);
    EXPECT_EQ(mm.GetMeshState().m_outline[0].size(), inch->GetMeshState().m_outline[0].size());
    EXPECT_TRUE(mm.GetMeshState().m_outlineInMM[0]);

    // And back by 0.03937007874.
    mcTool back;
    ASSERT_TRUE(back.CopyFrom(mm, false));
    EXPECT_NEAR(back.GetProfile()->GetVertex(1)->X(), 6.35 * 0.03937007874, 1e-15);

    // A tool without tables cannot be copied, and the copy keeps none.
    const mcTool bare(END_MILL, *Data(true, 6));
    EXPECT_FALSE(back.CopyFrom(bare, true));
    EXPECT_FALSE(back.HasProfileTables());
    EXPECT_EQ(back.GetProfile(), nullptr);
}

TEST(mcTool, ArchiveRoundTrip)
{
    const auto tool = ConeTool(true, 3);
    tool->GetToolData().m_toolNumber = 4;
    const std::vector<uint8_t> bytes = StoreObject(tool.get());
    // The class is named in the archive.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), "mcTool", "mcTool" + 6), bytes.end());
    // After the object header: version 2, the type, the two floats.
    int32_t version = 0;
    std::memcpy(&version, bytes.data() + 12, 4);
    EXPECT_EQ(version, 2);

    const auto read = LoadObject(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(utUuidEqual(&read->GetUUID(), &tool->GetUUID()));
    EXPECT_EQ(read->GetType(), VBIT);
    EXPECT_EQ(read->GetRadius(true), tool->GetRadius(true));
    EXPECT_EQ(read->GetDepthAtRadius(100.0f, true), tool->GetDepthAtRadius(100.0f, true));
    EXPECT_EQ(read->GetToolData().m_toolNumber, 4);
    EXPECT_EQ(read->GetName(), QStringLiteral("Fresa"));
    ASSERT_NE(read->GetProfile(), nullptr);
    EXPECT_EQ(read->GetProfile()->ByteSize(), tool->GetProfile()->ByteSize());
    EXPECT_EQ(
        std::memcmp(read->GetProfile()->Data(), tool->GetProfile()->Data(), size_t(tool->GetProfile()->ByteSize())), 0);
    // The tables are rebuilt from the stored profile.
    ASSERT_TRUE(read->HasProfileTables());
    EXPECT_EQ(read->LookupDepthAtRadius(1.5f, true), tool->LookupDepthAtRadius(1.5f, true));
    EXPECT_EQ(read->GetMeshState().m_outline[2].size(), tool->GetMeshState().m_outline[2].size());
    // Written again, the bytes are the same.
    EXPECT_EQ(StoreObject(read.get()), bytes);

    // A null object reads as null.
    EXPECT_EQ(LoadObject(StoreObject(nullptr)), nullptr);
}

TEST(mcTool, OlderAndWrongVersions)
{
    const auto tool = ConeTool(true, 3);
    const geProfileCurve* profile = tool->GetProfile();
    auto withProfile = [profile](fwArchive& ar) { geProfileCurve::WriteToArchive(ar, profile); };
    auto noProfile = [](fwArchive& ar) { geProfileCurve::WriteToArchive(ar, nullptr); };
    const UUID id = tool->GetUUID();

    // Version 1: no identity and no reserved object; the tables come from the profile (sizes from the tables,
    // not from the record).
    const auto v1 = LoadRecord(BaseRecord(1, 77.0f, 88.0f, *tool, nullptr, nullptr, withProfile, nullptr));
    ASSERT_NE(v1, nullptr);
    EXPECT_FALSE(utUuidEqual(&v1->GetUUID(), &id));
    ASSERT_TRUE(v1->HasProfileTables());
    EXPECT_EQ(v1->GetRadius(true), tool->GetRadius(true));
    EXPECT_EQ(v1->GetDepthAtRadius(100.0f, true), tool->GetDepthAtRadius(100.0f, true));

    // An older archive carrying its tables: kept as they are, with the record's sizes.
    const auto v2 = LoadRecord(BaseRecord(2, 77.0f, 88.0f, *tool, tool->GetDepthAtRadiusTable(),
                                          tool->GetRadiusAtDepthTable(), withProfile, &id));
    ASSERT_NE(v2, nullptr);
    EXPECT_TRUE(utUuidEqual(&v2->GetUUID(), &id));
    EXPECT_EQ(v2->GetRadius(true), 77.0f);
    ASSERT_TRUE(v2->HasProfileTables());
    EXPECT_EQ(v2->GetDepthAtRadiusTable()->GetCount(), tool->GetDepthAtRadiusTable()->GetCount());

    // No profile: no tables.
    const auto bare = LoadRecord(BaseRecord(2, 1.0f, 2.0f, *tool, nullptr, nullptr, noProfile, &id));
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bare->HasProfileTables());
    EXPECT_EQ(bare->GetProfile(), nullptr);

    // Refused records.
    std::vector<uint8_t> corrupt = BaseRecord(2, 1.0f, 2.0f, *tool, nullptr, nullptr, withProfile, &id);
    // The profile block's segment count lies 4 + 24 bytes into the profile after its length word; find the block
    // by its byte size.
    const int32_t size = profile->ByteSize();
    auto at = std::search(corrupt.begin(), corrupt.end(), reinterpret_cast<const uint8_t*>(&size),
                          reinterpret_cast<const uint8_t*>(&size) + 4);
    ASSERT_NE(at, corrupt.end());
    at = std::search(at + 4, corrupt.end(), reinterpret_cast<const uint8_t*>(&size),
                     reinterpret_cast<const uint8_t*>(&size) + 4); // the block's own byteSize
    ASSERT_NE(at, corrupt.end());
    const int32_t hugeCount = 1000000;
    std::memcpy(&*(at + 24), &hugeCount, 4);

    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* prefix; // null: the archive's own exception
    } cases[] = {
        {"version 3", BaseRecord(3, 1, 1, *tool, nullptr, nullptr, withProfile, &id),
         "mcTool::Serialize - wrong version"},
        {"version 0", BaseRecord(0, 1, 1, *tool, nullptr, nullptr, withProfile, &id),
         "mcTool::Serialize - wrong version"},
        {"profile block damaged", corrupt, "mcTool::Serialize - "},
        {"profile longer than the data",
         BaseRecord(
             2, 1, 1, *tool, nullptr, nullptr, [](fwArchive& ar) { ar << int32_t(100000); }, nullptr),
         "mcTool::Serialize - "},
        {"identity missing", BaseRecord(2, 1, 1, *tool, nullptr, nullptr, withProfile, nullptr), nullptr},
    };
    for (const auto& c : cases) {
        try {
            LoadRecord(c.bytes);
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const fwTextException& e) {
            ASSERT_NE(c.prefix, nullptr) << c.what << ": " << e.what();
            EXPECT_EQ(std::string(e.what()).rfind(c.prefix, 0), 0u) << c.what << ": " << e.what();
        } catch (const fwException& e) {
            EXPECT_EQ(c.prefix, nullptr) << c.what << ": " << e.what();
        }
    }
}

} // namespace
