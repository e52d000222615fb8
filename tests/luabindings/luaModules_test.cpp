// The script modules run through the engine against a real job: every case is a Lua chunk whose asserts must
// hold. The ownership cases delete and keep objects as the script hands them around; under the sanitizers a
// double delete or a use after free fails the test.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneDocScript.h"
#include "app/KorvaneNewDocumentRequest.h"
#include "app/KorvaneStrategyHost.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcSelectionList.h"
#include "geometry/vdContour.h"
#include "luabindings/luaBindingSupport.h"
#include "luabindings/luaNewDocument.h"
#include "luabindings/luaToolDatabase.h"
#include "machining/mcVBitTool.h"
#include "machining/mcConfigPostProcessor.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "util/utUuid.h"
#include "scripting/KorvaneScriptInterface.h"
#include "scripting/luaModuleRegistrar.h"
#include "scripting/luaScriptEngine.h"
#include "util/utMessageSink.h"
#include "view2d/vcGuideLine.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

// Reports of failed chunks as readable text.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << text.toStdString();
}

namespace {

// The job the scripts see through OpenJob, owned by the fixture's doc. Null means that no job is
// open, a state several tests look at; it must be cleared before the job is destroyed.
KorvaneCadDoc* g_open = nullptr;
KorvaneCadDoc* OpenJob()
{
    return g_open;
}

// Helpers every chunk may use.
const char* const kPrelude = R"(
function near(a, b, tol) return math.abs(a - b) <= (tol or 1e-9) end
function fails(f, ...) local ok = pcall(f, ...) return not ok end
function square(x, y, size)
  local c = Contour(0.001)
  c:AppendPoint(x, y) c:LineTo(x + size, y) c:LineTo(x + size, y + size) c:LineTo(x, y + size) c:LineTo(x, y)
  return c
end
)";

// One named chunk for RunCases. The chunk carries its own asserts, and the name serves to tell
// which one failed.
struct Case
{
    const char* name;
    const char* lua;
};

// A fresh engine per test, shared by the Run calls inside that test: globals a chunk leaves
// behind, such as keep, kept or ran, are there for the next one. No job is open until a test asks
// for one. The frame and view stand before doc and the engine after it, so the Lua state closes
// first, then the job, then what the job points to.
class LuaModules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        luaSetDocumentSource(&OpenJob);
        engine.BindApplication(&application);
    }
    // Runs before the members are destroyed, so no script can reach the job while the engine and
    // doc are taken down.
    void TearDown() override
    {
        g_open = nullptr;
        luaSetDocumentSource(nullptr);
    }

    // Makes a job of 100 x 80 with a thickness of 10, its lower-left corner at zero and Z zero on
    // top. The numbers are the same in both units, so an inch job is 100 inches wide.
    void OpenNewJob(bool inMM)
    {
        // The order matters: the shared block is set first, the request takes a copy of it, and
        // the request must still be in scope when OnNewDocument runs, as no call hands it to the
        // document. g_open comes last, so scripts meet a finished job.
        mcGetMaterialBlock().SetBlock(inMM, 100.0, 80.0, 10.0, BLC, gePoint2(0.0, 0.0), Z_TOP);
        doc = std::make_unique<KorvaneCadDoc>(&frame);
        KorvaneNewDocumentRequest request(QString(), new mcMaterialBlock(mcGetMaterialBlock()));
        doc->AddView(&view);
        doc->OnNewDocument();
        g_open = doc.get();
    }
    // Needs an open job. Scripts lose sight of it first, then the view is taken off and the
    // document destroyed. Objects a script still holds in its globals outlive this call, which
    // ObjectsOfAClosedJobGiveLuaErrors relies on.
    void CloseJob()
    {
        g_open = nullptr;
        doc->RemoveView(&view);
        doc.reset();
    }

    // Runs the chunk; the text of what went wrong, or empty.
    QString Run(const char* chunk)
    {
        messages.messages.clear();
        QString status;
        const QByteArray text = QByteArray(kPrelude) + chunk;
        engine.RunScriptText(status, text.constData(), false);
        QString report;
        for (const auto& m : messages.messages)
            report += m.text + QLatin1Char('\n');
        // The status is added because a script may fail without a message. Callers that expect a
        // message compare the whole report, including the line break added after each one.
        if (status != QLatin1String(kLuaStatusSucceeded))
            report += status;
        return report;
    }

    // A failing case does not stop the rest. The cases of one list share the engine and the job
    // and run in the order written, so a later case sees the layers, selection and settings an
    // earlier one left; several chunks therefore count from a value read first, such as l.Count,
    // and not from zero.
    void RunCases(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            const QString report = Run(c.lua);
            EXPECT_TRUE(report.isEmpty()) << c.name << ": " << report.toStdString();
        }
    }

    utRecordingMessageSink messages;
    utScopedMessageSink scopedSink{&messages};
    KorvaneRecordingDocFrame frame;
    KorvaneDocStandInView view;
    std::unique_ptr<KorvaneCadDoc> doc;
    KorvaneScriptInterface application;
    luaScriptEngine engine;
};

TEST_F(LuaModules, TheModulesRegisterInTheirOrderAndOnlyTheBuiltOnes)
{
    QStringList names;
    // Walks the linked list from its head and compares names and order exactly, so a module added
    // to or taken from the program needs its place in the expected list changed too.
    for (const luaModuleRegistrar* entry = luaModuleRegistrar::Head(); entry; entry = entry->m_next)
        names << QString::fromWCharArray(entry->m_name);
    EXPECT_EQ(names, QStringList({"luaKorvaneCadDoc",
                                  "luaVectorSelection",
                                  "luaKerfixParameterData",
                                  "luaUUID",
                                  "luaToolpathPosData",
                                  "luaToolpathManager",
                                  "luaToolDatabase",
                                  "luaTool",
                                  "luaTabFormData",
                                  "luaSpan",
                                  "luaRegistry",
                                  "luaRampingData",
                                  "luaProfileParameterData",
                                  "luaPostProcessor",
                                  "luaPocketParameterData",
                                  "luaParameterList",
                                  "luaMaterialBlock",
                                  "luaLeadInOutData",
                                  "luaHTML_Dialog",
                                  "luaGeometry",
                                  "luaExternalToolpath",
                                  "luaDrillParameterData",
                                  "luaDirRead",
                                  "luaContourGroup",
                                  "luaContour",
                                  "luaCadObject",
                                  "luaCadLayerManager",
                                  "luaCadLayer",
                                  "luaBevelCarveParameterData"}));
    EXPECT_TRUE(engine.IsApplicationBound());
}

// No job is needed for these values. Getters hand out copies: setting x on the box's Centre to 9
// leaves the box's own centre at 1. An unset box takes the first merged point as both corners, so
// its length is 0, and merging an unset box into it changes nothing.
TEST_F(LuaModules, GeometryValuesAreCopiesWithTheirOperators)
{
    // Several expected numbers follow from conventions. A translation by (3, 4) moves the vector
    // (1, 1) to (4, 5), as it would a point. AngleCCWBetween measures from the reverse of the
    // first vector: for (1, 0) that is (-1, 0), from which a counterclockwise turn to (0, 1) takes
    // 270 degrees, or 3 pi / 2. Scaling by 2 about (1, 1) takes (2, 2) to 1 + 2 x 1 = 3. MaxLength
    // of the 1 x 2 x 3 box is its longest side and not its diagonal.
    RunCases(
        {{"unset point", "local p = Point2D() assert(p:IsInvalid()) assert(Point2D(1, 2).x == 1)"},
         {"difference", "local v = Point2D(1, 2) - Point2D(0, 0) assert(v.X == 1 and v.Y == 2 and v.Length > 2)"},
         {"upper and lower case", "local p = Point3D(1, 2, 3) p.x = 5 assert(p.X == 5) p.Z = 7 assert(p.z == 7)"},
         {"copies", "local b = Box2D(Point2D(0, 0), Point2D(2, 2)) local c = b.Centre c.x = 9 "
                    "assert(b.Center.x == 1)"},
         {"vector3 invalid only x", "local v = Vector3D(1, 2, 3) v:SetInvalid() assert(v:IsInvalid()) "
                                    "assert(v.y == 2 and v.z == 3)"},
         {"scaling", "local v = 2 * Vector2D(1, 1) assert(v.x == 2 and v.y == 2) "
                     "assert(fails(function() return Vector2D(1, 1) * 2 end))"},
         {"negation", "local v = -Vector3D(1, -2, 3) assert(v.x == -1 and v.y == 2 and v.z == -3)"},
         {"merge of empty box", "local b = Box2D() b:Merge(Point2D(1, 1)) assert(not b.IsInvalid) "
                                "assert(b.XLength == 0 and b.MinX == 1) local e = Box2D() b:Merge(e) "
                                "assert(b.MaxX == 1) b:Merge(3, 4) assert(b.XLength == 2 and b.YLength == 3)"},
         {"box3 corners", "local b = Box3D(Point3D(0, 0, 0), Point3D(1, 2, 3)) assert(b.TLC.z == 3) "
                          "assert(b.BRC.z == 0 and b.BRC.x == 1) assert(b.MaxLength == 3 and b.MinLength == 1)"},
         {"segment through box", "local b = Box3D(Point3D(0, 0, 0), Point3D(10, 10, 10)) "
                                 "local a, z = Point3D(), Point3D() "
                                 "assert(b:Intersects(Point3D(-5, 5, 5), Vector3D(20, 0, 0), a, z)) "
                                 "assert(near(a.x, 0) and near(z.x, 10))"},
         {"unset matrix", "local p = Matrix2D() * Point2D(1, 1) assert(p.x == math.huge)"},
         {"homogeneous products", "local p = IdentityMatrix2D() * Point3D(1, 2, 5) "
                                  "assert(p.x == 1 and p.y == 2 and p.z == 1) "
                                  "local v = TranslationMatrix2D(Vector2D(3, 4)) * Vector2D(1, 1) "
                                  "assert(v.x == 4 and v.y == 5)"},
         {"rotation", "local p = RotationMatrix2D(Point2D(0, 0), 90) * Point2D(1, 0) "
                      "assert(near(p.x, 0) and near(p.y, 1))"},
         {"scaling about a centre", "local p = ScalingMatrix2D(Point2D(1, 1), Vector2D(2, 2)) * Point2D(2, 2) "
                                    "assert(near(p.x, 3) and near(p.y, 3))"},
         {"angle from the reverse", "assert(near(AngleCCWBetween(Vector2D(1, 0), Vector2D(-1, 0)), 0)) "
                                    "assert(near(AngleCCWBetween(Vector2D(1, 0), Vector2D(0, 1)), 3 * math.pi / 2)) "
                                    "assert(AngleCCWBetween(Vector2D(0, 0), Vector2D(0, 0)) == 0)"},
         {"line functions", "assert(SideOfPointOnLine(Point2D(0, 1), Point2D(0, 0), Point2D(1, 0)) == 1) "
                            "assert(PointIsRightOfLine(Point2D(0, -1), Point2D(0, 0), Point2D(1, 0))) "
                            "assert(ClosestParameterOnLine(Point2D(5, 1), Point2D(0, 0), Point2D(1, 0)) == 1) "
                            "local v = PointOntoLineVector(Point2D(5, 1), Point2D(0, 0), Point2D(1, 0), true, nil) "
                            "assert(v.x == 0 and v.y == -1) "
                            "assert(fails(PointOntoLineVector, Point2D(5, 1), Point2D(0, 0), Point2D(1, 0), "
                            "true, 0))"},
         {"overloads by type", "assert(DistBetweenPointsSq(Point2D(0, 0), Point2D(3, 4)) == 25) "
                               "assert(DistBetweenPointsSq(Point3D(0, 0, 0), Point3D(1, 2, 2)) == 9) "
                               "assert(MidPoint(Point3D(0, 0, 0), Point3D(2, 2, 2)).z == 1) "
                               "assert(fails(MidPoint, Point2D(0, 0), Point3D(1, 1, 1))) "
                               "assert(fails(Point2D, 'a', 'b'))"},
         {"products",
          "assert(DotProduct(Vector3D(1, 2, 3), Vector3D(1, 1, 1)) == 6) "
          "local c = CrossProduct(Vector3D(1, 0, 0), Vector3D(0, 1, 0)) assert(c.z == 1) "
          "assert(Vector2D(1, 0):Cross(Vector2D(0, 1)).z == 1) assert(Vector3D(1, 1, 1):Dot(Point3D(1, 2, 3)) == 6)"}});
}

TEST_F(LuaModules, SpansAndContours)
{
    // The job is in inches, and a contour made with tolerance 0 gets 0.00004 here, while 0.5 is
    // kept as given. A lone point counts as one span until LineTo turns it into a line, so Count
    // stays 1 across both calls.
    OpenNewJob(false);
    // Bulges are clamped to 1 either way, and a positive one turns counterclockwise. The midpoint
    // (1, 5) rises 5 over a half chord of 1, which clamps to -1. A circle's quarter spans have the
    // bulge tan(90 / 4 degrees) = 0.4142, and the first starts at the top, (1, 2 + 3). The
    // carriage at (1, -1) sits halfway along the bottom side; moving 2 takes 1 to the corner and 1
    // up, to (2, 1). Offsetting a unit square by 0.5 adds pi to its length of 4.
    RunCases(
        {{"constants", "assert(Span.LeadInArc == 11 and Span.Point == 5 and Span.Undefined == -1)"},
         {"lead-out arc", "local a = ArcSpan(Point3D(0, 0, 0), Point3D(1, 0, 0), 0.5) "
                          "local c = Contour(0) c:AppendPoint(0, 0) c:ArcTo(Point2D(1, 0), 0.5) "
                          "assert(c:GetLastSpan().Type == Span.Arc) assert(a.IsArcType and not a.IsLeadOutType)"},
         {"casts", "local t = TabLineSpan(Point3D(0, 0, 0), Point3D(1, 0, 0), 2) "
                   "assert(rawequal(CastSpanToLineSpan(t), t)) assert(CastSpanToTabLineSpan(t).Thickness == 2) "
                   "assert(CastSpanToArcSpan(LineSpan(Point3D(0, 0, 0), Point3D(1, 0, 0))) == nil)"},
         {"bulge clamp", "assert(ArcSpan(Point3D(0, 0, 0), Point3D(1, 0, 0), 2).Bulge == 1) "
                         "assert(ArcBulgeFromMidPoint(Point2D(0, 0), Point2D(2, 0), Point2D(1, 5)) == -1) "
                         "assert(near(ArcBulgeFromMidPoint(Point2D(0, 0), Point2D(2, 0), Point2D(1, -1)), 1))"},
         {"arc length at the default tolerance", "local a = ArcSpan(Point3D(0, 0, 0), Point3D(2, 0, 0), 1) "
                                                 "assert(near(a:GetLength(0), a:GetLength(0.01))) "
                                                 "assert(near(a:GetLength(0), math.pi, 0.01))"},
         {"out parameters", "local a = ArcSpan(Point3D(0, 0, 0), Point3D(2, 0, 0), 1) local c = Point3D() "
                            "assert(near(a:RadiusAndCentre(c), 1)) assert(near(c.x, 1)) "
                            "assert(near(a:CalculateArcAngleInRadians(nil, c), math.pi)) "
                            "assert(fails(a.CalculateArcAngleInRadians, a, 1, c)) "
                            "local q = Point2D() local d = LineSpan(Point3D(0, 0, 0), Point3D(4, 0, 0)):"
                            "ClosestDistSq(Point2D(1, 2), nil, q, 0.01) assert(d == 4 and q.x == 1)"},
         {"line on a new contour", "local c = Contour(0) assert(not c:LineTo(1, 1)) assert(c:AppendPoint(0, 0)) "
                                   "assert(c.Count == 1 and c.IsSinglePoint) assert(c:LineTo(1, 1)) "
                                   "assert(c.Count == 1 and c:GetFirstSpan().Type == Span.NormalLine) "
                                   "assert(not c:AppendPoint(5, 5))"},
         {"inch tolerance", "assert(Contour(0).Tolerance == 0.00004) assert(Contour(0.5).Tolerance == 0.5)"},
         {"circle", "assert(CreateCircle(0, 0, 0, 0.01, 0) == nil) local c = CreateCircle(1, 2, 3, 0.01, 0) "
                    "assert(c.Count == 4 and c.IsClosed and c.IsCCW) local s = c:GetFirstSpan() "
                    "assert(s.StartPoint2D.x == 1 and s.StartPoint2D.y == 5) "
                    "assert(near(CastSpanToArcSpan(s).Bulge, 0.41421356237309515)) "
                    "assert(near(c.Area, math.pi * 9, 0.2)) assert(CreateCircle(0, 0, -1, 0.01, 0).IsCW)"},
         {"walk", "local c = square(0, 0, 2) local n, pos = 0, c:GetHeadPosition() "
                  "while pos do local s s, pos = c:GetNext(pos) n = n + s:GetLength(0.01) end assert(near(n, 8)) "
                  "local back, p = 0, c:GetTailPosition() while p do local s s, p = c:GetPrev(p) back = back + 1 end "
                  "assert(back == 4) assert(rawequal(c:GetAt(c:GetHeadPosition()), c:GetFirstSpan()))"},
         {"closest point", "local c = square(0, 0, 2) local p, i = c:FindClosestPoint(Point2D(3, 1), 0, nil, 0.01) "
                           "assert(near(p.x, 2) and near(p.y, 1) and i == 1) "
                           "assert(fails(c.FindClosestPoint, c, Point2D(3, 1), 0, 0, 0.01))"},
         {"measures", "local c = square(0, 0, 2) assert(near(c.Area, 4) and near(c.Length, 8)) "
                      "assert(c.BoundingBox2D.MaxX == 2 and c:IsPointInside(Point2D(1, 1))) "
                      "assert(c.CentreOfGravity.x == 1) assert(c:Transform(TranslationMatrix2D(Vector2D(1, 0)))) "
                      "assert(c.BoundingBox2D.MinX == 1) assert(c:Reverse() and c.IsCW)"},
         {"copies",
          "local c = square(0, 0, 2) local k = c:Clone() k:OffsetInZ(1) assert(c.StartPoint3D.z == 0) "
          "assert(k.StartPoint3D.z == 1) assert(c:CreateTolerancedCopy(0) == nil) "
          "local b = Contour(0) b:AppendPoint(0, 0) b:BezierTo(Point2D(4, 0), Point2D(1, 2), Point2D(3, 2)) "
          "assert(b.ContainsBeziers) local poly = b:CreatePolygonizedCopy(0.01, 0) "
          "assert(not poly.ContainsBeziers and poly.Count > 1) assert(b:Smash(0.01, true) and not b.ContainsBeziers)"},
         {"span to another contour", "local a = square(0, 0, 1) local s = a:RemoveHead() assert(a.Count == 3) "
                                     "local b = Contour(0) assert(b:AppendSpan(s)) assert(b.Count == 1) "
                                     "assert(rawequal(b:GetFirstSpan(), s))"},
         {"carriage", "local c = square(0, 0, 2) local k = ContourCarriage(c, Point2D(1, -1)) "
                      "assert(k.SpanIndex == 0 and near(k.SpanParameter, 0.5)) assert(k:Move(c, 2)) "
                      "local p = k:Position(c) assert(near(p.x, 2) and near(p.y, 1)) "
                      "assert(ContourCarriage(0, 2).IsInvalid)"},
         {"groups",
          "local g = ContourGroup(true) g:AddTail(Contour(0)) assert(g.Count == 0 and g:GetHead() == nil) "
          "g:AddTail(square(0, 0, 1)) g:AddHead(square(5, 0, 1)) assert(g.Count == 2 and g.ClosedCount == 2) "
          "assert(g.BoundingBox2D.MaxX == 6 and g:GetHead().BoundingBox2D.MinX == 5) "
          "local o = g:Offset(0.5, 0, 1, false) assert(o.Count == 2 and near(o:GetLength(), 2 * (4 + math.pi), 0.01)) "
          "local n, pos = 0, g:GetHeadPosition() while pos do local c c, pos = g:GetNext(pos) n = n + 1 end "
          "assert(n == 2) local t = g:RemoveTail() assert(t.BoundingBox2D.MinX == 0 and g.Count == 1) "
          "local open = Contour(0) open:AppendPoint(0, 0) open:LineTo(1, 0) g:AddTail(open) "
          "assert(g:DeleteOpenVectors() == 1 and g.Count == 1) assert(g:Clone().Count == 1)"},
         {"group of another group's contours", "local a = ContourGroup(false) a:AddTail(square(0, 0, 1)) "
                                               "a:AddTail(square(2, 0, 1)) local b = ContourGroup(true) "
                                               "assert(b:AppendGroup(a)) assert(b.Count == 2) "
                                               "assert(fails(function() return a.Count end))"}});
}

TEST_F(LuaModules, ParameterListsMadeOnFirstWriteAndNamesWithoutCase)
{
    // The last argument of the getters decides whether a missing value is written. With false the
    // default 1.5 comes back and nothing is stored; with true it is stored, and ParameterExists
    // then finds it.
    OpenNewJob(true);
    // Names match without case, but the type is part of a lookup: Count stored as an integer does
    // not exist as a double. The text of 70000 characters checks that a long value comes back
    // whole and that an equally long name is simply not found.
    RunCases(
        {{"read without a list", "local o = CreateCadContour(square(0, 0, 1)) "
                                 "assert(o:GetDouble('Depth', 1.5, false) == 1.5) "
                                 "assert(not o:ParameterExists('Depth', ParameterList.UTP_DOUBLE)) "
                                 "assert(o:GetDouble('Depth', 1.5, true) == 1.5) "
                                 "assert(o:ParameterExists('depth', ParameterList.UTP_DOUBLE)) "
                                 "assert(not o:ParameterExists('', ParameterList.UTP_INT))"},
         {"typed values",
          "local o = CreateCadContour(square(0, 0, 1)) o:SetInt('Count', 3) o:SetBool('On', true) "
          "o:SetString('Name', 'Moldura ç') assert(o:GetInt('COUNT', 0, false) == 3) "
          "assert(o:GetBool('on', false, false)) assert(o:GetString('name', nil, false) == 'Moldura ç') "
          "assert(o:GetString('Other', nil, false) == '') "
          "assert(not o:ParameterExists('Count', ParameterList.UTP_DOUBLE)) "
          "assert(o:DeleteParameter('count', ParameterList.UTP_INT)) "
          "assert(not o:ParameterExists('Count', ParameterList.UTP_INT))"},
         {"long texts on their own", "local o = CreateCadContour(square(0, 0, 1)) local long = string.rep('x', 70000) "
                                     "o:SetString('Key', long) assert(o:GetString('Key', '', false) == long) "
                                     "assert(not o:ParameterExists(long, ParameterList.UTP_STRING))"},
         {"constants", "assert(utParameterList.UTP_UUID == 4 and ParameterList.UTP_STRING == 3)"}});
}

TEST_F(LuaModules, LayersObjectsAndTheSelectionOfTheJob)
{
    // FindLayerWithName just looks, while GetLayerWithName makes the layer when it is missing, so
    // Count goes up by one on the first call and stays there on the second. An empty name gives
    // nil from both, and renaming a layer to an empty text leaves the old name.
    OpenNewJob(true);
    // SetLayer changes the object's layer identifier but does not move it between the layers'
    // lists, so Other stays at 0 objects. Hiding an object leaves its modification count alone;
    // Transform adds one. CreateCopyOfSelectedContours takes two flags: the first replaces
    // Beziers, the second arcs. A colour given as (0, 0, 1) reads back as 0xFF0000, so the third
    // component lies in the highest of the three bytes.
    RunCases(
        {{"document", "local d = CadDocument() assert(d.Exists and d.InMM and not d.InInches) "
                      "local b = d:GetBounds() assert(b.XLength == 100 and b.YLength == 80) "
                      "assert(d:Refresh2DView())"},
         {"layers by name", "local m = CadDocument().LayerManager local n = m.Count "
                            "local e = m:GetLayerWithName('Engrave') assert(m.Count == n + 1) "
                            "assert(rawequal(m:GetLayerWithName('Engrave'), e)) assert(m.Count == n + 1) "
                            "assert(m:FindLayerWithName('') == nil and m:GetLayerWithName('') == nil) "
                            "assert(m.Count == n + 1) e.Name = '' assert(e.Name == 'Engrave') "
                            "e:SetColour(0, 0, 1) assert(e.Colour == 0xFF0000) e.Color = 255 assert(e.Colour == 255)"},
         {"objects on layers", "local m = CadDocument().LayerManager local l = m:GetActiveLayer() local n = l.Count "
                               "local o = CreateCadContour(square(1, 1, 2)) assert(o.ClassName == 'vcCadContour') "
                               "assert(l:AddObject(o, false)) assert(l.Count == n + 1) "
                               "assert(rawequal(l:GetAt(l:GetTailPosition()), o)) "
                               "local other = m:GetLayerWithName('Other') local before = o.LayerId o:SetLayer(other) "
                               "assert(o.LayerId ~= before and other.Count == 0 and l.Count == n + 1)"},
         {"identifiers", "local o = CreateCadContour(square(0, 0, 1)) local id = o.Id o.Id = '' assert(o.Id == id) "
                         "o.Id = '00000000-0000-0000-0000-000000000001' "
                         "assert(o.Id == '00000000-0000-0000-0000-000000000001')"},
         {"markers", "local k = CadMarker(nil, Point2D(1, 2), 0) assert(k.Text == nil) k.Text = 'A' "
                     "assert(k.Text == 'A') k:SetColour(2, 0.2, -1) assert(k.Position.y == 2)"},
         {"empty contours",
          "assert(CreateCadContour(Contour(0)) == nil) assert(CreateCadGroup(ContourGroup(true)) == nil) "
          "local g = ContourGroup(true) g:AddTail(square(0, 0, 1)) g:AddTail(square(2, 0, 1)) "
          "local o = CreateCadGroup(g) assert(o.ClassName == 'vcCadObjectGroup') "
          "assert(CastCadObjectToCadContour(o) == nil) assert(g.Count == 2)"},
         {"visibility flags", "local o = CreateCadContour(square(0, 0, 1)) local n = o:GetModificationCount() "
                              "o.IsVisible = false assert(not o.IsVisible and o:GetModificationCount() == n) "
                              "o.IsLocked = true assert(o.IsLocked) o:Transform(TranslationMatrix2D(Vector2D(1, 0))) "
                              "assert(o:GetModificationCount() == n + 1 and o:GetBoundingBox().MinX == 1)"},
         {"selection and copies",
          "local d = CadDocument() local s = d.Selection s:Clear() "
          "assert(CreateCopyOfSelectedContours(false, false, 0) == nil) "
          "local l = d.LayerManager:GetActiveLayer() local c = Contour(0) c:AppendPoint(0, 0) "
          "c:BezierTo(Point2D(4, 0), Point2D(1, 2), Point2D(3, 2)) c:ArcTo(Point2D(0, 0), 0.5) "
          "local o = CreateCadContour(c) l:AddObject(o, false) assert(s:Add(o, true, false)) "
          "assert(o.IsSelected and s.Count == 1) local g = CreateCopyOfSelectedContours(false, false, 0) "
          "assert(g:GetHead().ContainsBeziers and g:GetHead().ContainsArcs) "
          "g = CreateCopyOfSelectedContours(true, false, 0.1) "
          "assert(not g:GetHead().ContainsBeziers and g:GetHead().ContainsArcs) "
          "g = CreateCopyOfSelectedContours(true, true, 0.1) assert(not g:GetHead().ContainsArcs) "
          "assert(s:GetBoundingBox().MaxX >= 4) "
          "assert(fails(s.Add, s, CreateCadContour(square(0, 0, 1)), true, false))"},
         {"layer flags notify even when equal",
          "local l = CadDocument().LayerManager:GetActiveLayer() "
          "l.Visible = true l.Locked = false assert(l.Visible and not l.Locked)"}});
    EXPECT_TRUE(doc->GetLayerManager()->FindLayerWithName(QStringLiteral("Engrave")));
}

// The faults of handing objects around: a second owner, objects collected while the job holds them, parts whose
// owner is gone and objects taken out of the job while selected.
TEST_F(LuaModules, OwnershipFaultsEndInLuaErrorsNotInFreedMemory)
{
    // Ownership moves with the call: a contour or span that belongs to a group, a contour or a
    // drawing object is refused until it has been taken out, as RemoveHead does. Appending b to a
    // uses up b's Lua object, so b.Count raises an error while a holds 4 + 4 = 8 spans.
    OpenNewJob(true);
    // rawequal shows that the script gets back the very same Lua object and not a second wrapper
    // around it. collectgarbage is called twice in places because Lua frees an object with a
    // finaliser in a cycle after the one that finalises it.
    RunCases(
        {{"a part keeps its owner", "local g = ContourGroup(true) g:AddTail(square(0, 0, 1)) local c = g:GetHead() "
                                    "g = nil collectgarbage() collectgarbage() assert(c.Count == 4)"},
         {"a drawing object's contour is not given away",
          "local o = CreateCadContour(square(0, 0, 1)) local inner = o:GetContour() local c = square(0, 0, 1) "
          "assert(fails(c.AppendContour, c, inner)) local g = ContourGroup(true) assert(fails(g.AddTail, g, inner)) "
          "assert(inner.Count == 4)"},
         {"a group's member is not given away",
          "local a = ContourGroup(true) a:AddTail(square(0, 0, 1)) local b = ContourGroup(true) "
          "assert(fails(b.AddTail, b, a:GetHead())) local s = a:GetHead():GetFirstSpan() local c = Contour(0) "
          "assert(fails(c.AppendSpan, c, s)) local k = a:RemoveHead() assert(b:AddTail(k)) "
          "assert(rawequal(b:GetHead(), k))"},
         {"parts of deleted objects", "local g = ContourGroup(true) local open = Contour(0) open:AppendPoint(0, 0) "
                                      "open:LineTo(1, 0) g:AddTail(open) local s = open:GetFirstSpan() "
                                      "g:DeleteOpenVectors() assert(fails(function() return open.Count end)) "
                                      "assert(fails(function() return s.Type end)) "
                                      "local a, b = square(0, 0, 1), square(1, 0, 1) local t = b:GetFirstSpan() "
                                      "assert(a:AppendContour(b)) assert(fails(function() return b.Count end)) "
                                      "assert(a.Count == 8) local e = Contour(0) g:AddTail(e) "
                                      "assert(fails(function() return e.Count end)) collectgarbage()"},
         {"stale positions", "local c = square(0, 0, 1) local pos = c:GetHeadPosition() c:RemoveHead() "
                             "assert(fails(c.GetNext, c, pos)) local d = square(0, 0, 1) "
                             "assert(fails(d.GetAt, d, c:GetHeadPosition()))"},
         {"objects the layer owns survive the collection",
          "local l = CadDocument().LayerManager:GetActiveLayer() local n = l.Count "
          "do local o = CreateCadContour(square(0, 0, 1)) l:AddObject(o, false) end collectgarbage() collectgarbage() "
          "assert(l.Count == n + 1) local pos = l:GetTailPosition() assert(l:GetAt(pos):GetContour().Count == 4) "
          "assert(fails(l.AddObject, l, l:GetAt(pos), false))"},
         {"the selection lends, never gives",
          "local d = CadDocument() local l = d.LayerManager:GetActiveLayer() "
          "local o = CreateCadContour(square(0, 0, 1)) l:AddObject(o, false) "
          "d.Selection:Add(o, true, false) local n = l.Count local r = d.Selection:RemoveHead() "
          "assert(rawequal(r, o) and not o.IsSelected) r = nil o = nil "
          "collectgarbage() collectgarbage() assert(l.Count == n) "
          "local k = l:GetAt(l:GetTailPosition()) assert(d.Selection:AddTail(k)) "
          "assert(k.IsSelected and d.Selection.Count == 1)"},
         {"removed objects are deselected first",
          "local d = CadDocument() local l = d.LayerManager:GetActiveLayer() local o = CreateCadContour(square(0, 0, "
          "1)) "
          "l:AddObject(o, false) d.Selection:Clear() d.Selection:Add(o, true, false) local r = l:RemoveObject(o) "
          "assert(rawequal(r, o) and d.Selection.Count == 0 and not o.IsSelected) r = nil o = nil collectgarbage() "
          "local layer = d.LayerManager:GetLayerWithName('Doomed') local p = CreateCadContour(square(0, 0, 1)) "
          "layer:AddObject(p, false) d.Selection:Add(p, true, false) local removed = d.LayerManager:RemoveLayer(layer) "
          "assert(d.Selection.Count == 0 and removed.Count == 1 and d.LayerManager:FindLayerWithName('Doomed') == nil) "
          "removed = nil layer = nil p = nil collectgarbage() collectgarbage()"},
         {"lists that do not own their objects",
          "local list = CadObjectList(false) local o = CreateCadContour(square(0, 0, 1)) "
          "list:AddTail(o) o = nil collectgarbage() assert(list.Count == 1) "
          "local owned = CadObjectList(true) assert(fails(owned.AddTail, owned, list:GetAt(list:GetHeadPosition()))) "
          "local k = list:RemoveHead() assert(owned:AddTail(k)) list = nil owned = nil collectgarbage()"},
         {"wrong arguments", "assert(fails(Contour, 'x')) assert(fails(function() return Contour(0):LineTo() end)) "
                             "assert(fails(function() local c = Contour(0) c:AppendSpan(nil) end)) "
                             "assert(fails(ContourGroup(true).AddTail, ContourGroup(true), Point2D(1, 1)))"}});
    // The lending case leaves one object selected, the next case clears that, and the objects it
    // selects itself are deselected when they or their layer are removed.
    EXPECT_EQ(doc->GetSelection()->GetCount(), 0);
}

TEST_F(LuaModules, ObjectsOfAClosedJobGiveLuaErrors)
{
    OpenNewJob(true);
    // The names keep, keepManager and keepObject are globals, so they outlast this chunk and its
    // local variables. The chunk is asserted, as the second half would otherwise fail for the
    // wrong reason.
    ASSERT_EQ(Run("keep = CadDocument().LayerManager:GetActiveLayer() keepManager = CadDocument().LayerManager "
                  "local o = CreateCadContour(square(0, 0, 1)) keep:AddObject(o, false) keepObject = o"),
              QString());
    // The job is destroyed here while Lua still holds the layer, its manager and an object.
    CloseJob();
    // Members of the closed job raise errors, while a fresh CadDocument is a valid object without
    // a job: it answers Exists with false, its layer manager and selection with nil and its bounds
    // with an unset box.
    EXPECT_EQ(Run("assert(fails(function() return keep.Count end)) assert(fails(function() return keepObject.Id end)) "
                  "assert(fails(keepManager.GetActiveLayer, keepManager)) local d = CadDocument() "
                  "assert(not d.Exists and d.LayerManager == nil and d.Selection == nil and d:GetBounds().IsInvalid) "
                  "assert(not d:Refresh2DView()) assert(CreateCopyOfSelectedContours(false, false, 0) == nil)"),
              QString());
}

// The settings store keeps each text argument apart, doubles as ten-decimal text, and the presence tests use
// their sentinels.
TEST_F(LuaModules, RegistryValuesUnderTheScriptsSection)
{
    // No job is opened, as the settings do not depend on one. Sections and keys match without
    // case: A and a share the entry N, while B has none. Bools are stored as 1 and 0, so the
    // integer getters find them too. An empty text stored under a key makes GetDouble fall back to
    // the default 3 given in the call. The sentinel text of StringExists must not be used as a
    // real value, since a key that holds it counts as missing.
    RunCases(
        {{"bools as integers", "local r = Registry('Grelha') r:SetBool('Flag', true) assert(r:GetBool('Flag', false)) "
                               "assert(r:GetInt('Flag', 7) == 1 and r:BoolExists('Flag') and r:IntExists('Flag')) "
                               "r:SetBool('Flag', false) assert(r:GetInt('flag', 7) == 0) "
                               "assert(not r:BoolExists('Other') and not r:IntExists('Other'))"},
         {"doubles with ten decimals",
          "local r = Registry('Grelha') r:SetDouble('D', 1.5) "
          "assert(r:GetString('D', '') == '1.5000000000') assert(r:GetDouble('D', 0) == 1.5) "
          "assert(r:DoubleExists('D') and not r:DoubleExists('None')) "
          "assert(r:GetDouble('None', 2.25) == 2.25) r:SetString('Empty', '') "
          "assert(r:GetDouble('Empty', 3) == 3)"},
         {"key and value kept apart", "local r = Registry('Textos') r:SetString('Key', 'Value') "
                                      "assert(r:GetString('Key', '') == 'Value') assert(not r:StringExists('Value')) "
                                      "assert(r:StringExists('KEY')) local long = string.rep('y', 70000) "
                                      "r:SetString('Long', long) assert(r:GetString('Long', '') == long) "
                                      "assert(r:GetString('Missing', 'def') == 'def')"},
         {"the dummy text reads as missing", "local r = Registry('Textos') r:SetString('Odd', 'dummy string to check') "
                                             "assert(not r:StringExists('Odd'))"},
         {"sections apart", "Registry('A'):SetInt('N', 4) assert(Registry('B'):GetInt('N', -1) == -1) "
                            "assert(Registry('a'):GetInt('n', -1) == 4)"},
         {"wrong types", "local r = Registry('A') assert(fails(r.SetBool, r, 'x', 1)) "
                         "assert(fails(r.SetInt, r, 'x', 'abc')) assert(fails(Registry))"}});
}

TEST_F(LuaModules, IdentifiersMadeParsedAndCompared)
{
    // Bad input is treated in two ways: text that is no identifier, an empty text, nil or no
    // argument leaves the value as it was, while a table raises an error. IsEqual answers false
    // for nil or a number and raises nothing. An identifier set in capitals reads back in lower
    // case.
    RunCases({{"new and empty", "local u = luaUUID() assert(not u.IsEmpty) u:MakeEmpty() assert(u.IsEmpty) "
                                "assert(u:AsString() == '00000000-0000-0000-0000-000000000000') u:CreateNew() "
                                "assert(not u.IsEmpty) u:MakeNill() assert(u.IsEmpty)"},
              {"copies from one text", "local a, b = luaUUID(), luaUUID() assert(not a:IsEqual(b)) "
                                       "b:Set(a:AsString()) assert(a:AsString() == b:AsString() and a:IsEqual(b)) "
                                       "assert(not a:IsEqual(nil) and not a:IsEqual(5))"},
              {"bad texts change nothing", "local a = luaUUID() local t = a:AsString() a:Set('') a:Set() a:Set(nil) "
                                           "a:Set('not an identifier') a:Set('0123') assert(a:AsString() == t) "
                                           "assert(fails(a.Set, a, {})) "
                                           "a:Set('6B29FC40-CA47-1067-B31D-00DD010662DA') "
                                           "assert(a:AsString() == '6b29fc40-ca47-1067-b31d-00dd010662da')"}});
}

// Files and folders are counted from 1, and an index outside the list, such as 0, 4 or -1, gives
// an entry with an empty name and no error. An entry does not depend on the list it came from:
// kept still has its name after ClearFiles.
TEST_F(LuaModules, DirectoryReaderListsSortsAndCountsFromOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // ASSERT_TRUE needs a function without a return value, and inside this lambda it leaves the
    // lambda and not the test. The file is closed, and so written out, when f goes out of scope.
    const auto write = [&](const QString& name, int size) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
    };
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub/deeper")));
    // The sizes make the sorting visible. By name without case the order is A.TXT, b.txt, c.txt.
    // By size c.txt with 1 byte comes first, and A.TXT and b.txt with 5 each keep their order;
    // reversed, b.txt leads.
    write(QStringLiteral("b.txt"), 5);
    write(QStringLiteral("A.TXT"), 5);
    write(QStringLiteral("c.txt"), 1);
    write(QStringLiteral("d.dat"), 9);
    // Found once the subfolders are listed too: root, sub and deeper make 3 folders, and the
    // number of txt files goes from 3 to 4.
    write(QStringLiteral("sub/e.txt"), 2);
    // The root folder is given as a Lua global ahead of the raw text, which needs no escaping for
    // its patterns. At its end the script asks for a folder that does not exist: that is no error,
    // and the calls succeed with no files.
    const QByteArray chunk = "root = '" + dir.path().toUtf8() + "'\n" + R"(
local function base(p) return p:match('[^/]*$') end
local r = DirectoryReader()
assert(r:NumberOfDirs() == 0 and r:FileAtIndex(0).Name == '' and r:DirAtIndex(1).Name == '')
assert(r:BuildDirectoryList(root, false) and r:NumberOfDirs() == 1 and r:DirAtIndex(1).Name == root)
assert(r:GetFiles('*.txt', true, false) and r:NumberOfFiles() == 3)
assert(r:SortFiles(DirectoryReader.SORT_ALPHA, false))
assert(base(r:FileAtIndex(1).Name) == 'A.TXT' and base(r:FileAtIndex(3).Name) == 'c.txt')
assert(r:FileAtIndex(0).Name == '' and r:FileAtIndex(4).Name == '' and r:FileAtIndex(-1).Name == '')
-- equal sizes keep the order they had
assert(r:SortFiles(DirectoryReader.SORT_SIZE, false))
assert(base(r:FileAtIndex(1).Name) == 'c.txt' and base(r:FileAtIndex(2).Name) == 'A.TXT')
assert(base(r:FileAtIndex(3).Name) == 'b.txt' and r:FileAtIndex(3).Size == 5 and not r:FileAtIndex(3).IsDirectory)
assert(r:SortFiles(DirectoryReader.SORT_SIZE, true) and base(r:FileAtIndex(1).Name) == 'b.txt')
assert(r:SortFiles(7, false) and base(r:FileAtIndex(1).Name) == 'b.txt')
local kept = r:FileAtIndex(1) assert(r:ClearFiles() and r:NumberOfFiles() == 0 and base(kept.Name) == 'b.txt')
assert(r:GetFiles('*', false, true) and r:NumberOfFiles() == 1 and r:FileAtIndex(1).IsDirectory)
assert(r:ClearDirs() and r:NumberOfDirs() == 0)
assert(r:BuildDirectoryList(root, true) and r:NumberOfDirs() == 3 and r:SortDirs())
assert(r:DirAtIndex(1).Name == root and base(r:DirAtIndex(3).Name) == 'deeper')
r:ClearFiles() assert(r:GetFiles('*.TXT', true, false) and r:NumberOfFiles() == 4)
assert(DirectoryReader.SORT_NONE == 0 and DirectoryReader.SORT_WRITE_DATE == 2)
local none = DirectoryReader() assert(none:BuildDirectoryList(root .. '/missing', true))
assert(none:GetFiles('*', true, true) and none:NumberOfFiles() == 0)
)";
    EXPECT_EQ(Run(chunk.constData()), QString());
}

// The material block as the script reads it, with the block set up as a job setup would.
TEST_F(LuaModules, MaterialBlockViewOfTheJobsBlock)
{
    // Opens the usual job first; the next line replaces the block it was made with, so the script
    // is shown to read the shared block as it stands now and not as it was when the job was
    // opened.
    OpenNewJob(true);
    // With Z zero at the bottom of 20 mm the surface is at Z 20, so a depth of 5 is at 20 - 5 = 15
    // and a height of -2 from the surface at 18. The origin at the top-right corner puts the
    // lower-left one at (-100, -80).
    ASSERT_TRUE(mcGetMaterialBlock().SetBlock(true, 100.0, 80.0, 20.0, TRC, gePoint2(0.0, 0.0), Z_BOTTOM));
    RunCases({{"constants",
               "assert(MaterialBlock.Z_TOP == 0 and MaterialBlock.Z_CENTRE == 1 and MaterialBlock.Z_BOTTOM == 2) "
               "assert(MaterialBlock.BLC == 0 and MaterialBlock.BRC == 1 and MaterialBlock.TRC == 2) "
               "assert(MaterialBlock.TLC == 3 and MaterialBlock.CENTRE == 4)"},
              {"Z at the bottom", "local m = MaterialBlock() assert(m.InMM and m.ZOrigin == MaterialBlock.Z_BOTTOM) "
                                  "assert(m.Thickness == 20 and m.MaterialSurfaceZ == 20) "
                                  "assert(m:CalcAbsoluteZFromDepth(5) == 15 and m:CalcAbsoluteZ(-2) == 18) "
                                  "assert(m:CalcDepthFromAbsoluteZ(15) == 5)"},
              {"XY origin", "local m = MaterialBlock() assert(m.XYOrigin == MaterialBlock.TRC) "
                            "assert(m.Width == 100 and m.Height == 80) local o = m.ActualXYOrigin "
                            "assert(o.x == 0 and o.y == 0) local b = m.BlcOrigin "
                            "assert(b.x == -100 and b.y == -80 and b.z == 0) assert(m.MaterialBox.MaxZ == 20)"}});
    // The block is made unset while the job stays open. The document's sizes read 0 then, so they
    // follow the block and not the job.
    mcGetMaterialBlock() = mcMaterialBlock();
    RunCases({{"unset block", "local m = MaterialBlock() assert(m.Thickness == 0 and m.Width == 0 and m.Height == 0) "
                              "local d = CadDocument() assert(d.Width == 0 and d.Height == 0 and d.MinX == 0)"}});
}

TEST_F(LuaModules, DocumentMembersWithAndWithoutAJob)
{
    // Without a job the members answer with nil, 0 or another default and raise no error. The
    // post-processor parameters belong to the process and not to a job: Passo is set to 7 here,
    // and the same Lua object must still be handed out after a collection.
    RunCases({{"no job", "local d = CadDocument() assert(d.Name == nil and d.Width == 0 and d.XLength == 0) "
                         "assert(d.DocumentParameters == nil and not d.IsTenzar and not d.IsBetaBuild) "
                         "assert(not d:SetXY_Origin(4, 0, 0) and not d:IsWrappedModel() and d:WrappingXValues()) "
                         "assert(d:GetWrapDiameter() == 0 and not d:GuidesVisible()) "
                         "assert(not d:ImportDxfDwg('x.dxf') and not d:ImportBitmap('x.png')) "
                         "assert(not d:ExportSelectionToEps('x.eps')) d:CreateVerticalGuide(1, false) "
                         "d:DisplayToolpathPreviewForm() "
                         "assert(near(d:GetAppVersion(), 5.504) and near(d:GetBuildVersion(), 5.513)) "
                         "local pp = d.PostProcessorParameters pp:SetInt('Passo', 7) collectgarbage() "
                         "assert(rawequal(pp, CadDocument().PostProcessorParameters))"}});
    // Opened after the cases without a job, since those need g_open to be null; the second case
    // below reads the Passo stored above.
    OpenNewJob(true);
    // The centre code 4 on a block of 100 x 80 puts the lower-left corner at (-50, -40), and code
    // 0 with the offset (10, 5) puts it at (10, 5). Setting an origin also ends wrapping.
    // GetWrapDiameter gives 20 before a wrap is set and 50 afterwards. A diameter of 0/0 and a
    // guide at 1/0 raise an error.
    RunCases(
        {{"sizes", "local d = CadDocument() assert(d.Name == '' and d.Width == 100 and d.YLength == 80) "
                   "assert(d.MinX == 0 and d.MinY == 0)"},
         {"the process's parameters", "assert(CadDocument().PostProcessorParameters:GetInt('passo', 0) == 7)"},
         {"preview form", "CadDocument():DisplayToolpathPreviewForm()"},
         {"document parameters", "local p = CadDocument().DocumentParameters p:SetInt('Marca', 3) "
                                 "assert(CadDocument().DocumentParameters:GetInt('marca', 0) == 3)"},
         {"wrapping", "local d = CadDocument() assert(not d:IsWrappedModel() and d:GetWrapDiameter() == 20) "
                      "assert(d:WrappingXValues() and not d:WrapZOnSurface()) d:SetWrappedModel(50, true, false, true) "
                      "assert(d:IsWrappedModel() and d:GetWrapDiameter() == 50 and not d:WrappingXValues()) "
                      "assert(d:WrapZOnSurface()) d:ClearWrappedModel() assert(not d:IsWrappedModel()) "
                      "assert(not d.DocumentParameters:ParameterExists('WrapAxis', utParameterList.UTP_INT)) "
                      "assert(fails(d.SetWrappedModel, d, 0/0, true, true, true))"},
         {"origin codes", "local d = CadDocument() d:SetWrappedModel(50, true, true, true) "
                          "assert(d:SetXY_Origin(4, 0, 0)) assert(not d:IsWrappedModel()) "
                          "local m = MaterialBlock() assert(m.XYOrigin == MaterialBlock.CENTRE) "
                          "assert(m.BlcOrigin.x == -50 and m.BlcOrigin.y == -40 and d.MinX == -50) "
                          "assert(d:SetXY_Origin(0, 10, 5) and d.MinX == 10 and d.MinY == 5)"},
         {"guides", "local d = CadDocument() d:CreateVerticalGuide(12, true) d:CreateHorizontalGuide(7, false) "
                    "d:SetGuidesVisible(false) assert(not d:GuidesVisible()) d:SetGuidesVisible(true) "
                    "assert(d:GuidesVisible()) assert(fails(d.CreateVerticalGuide, d, 1/0, false))"}});
    // Two refusals, each with the message as it stands and nothing changed.
    EXPECT_EQ(
        Run("local d = CadDocument() assert(not d:SetXY_Origin(5, 0, 0)) assert(not d:SetXY_Origin(-1, 0, 0)) "
            "assert(MaterialBlock().XYOrigin == MaterialBlock.BLC)"),
        QStringLiteral("SetXY_Origin - invalid origin point passed\nSetXY_Origin - invalid origin point passed\n"));
    // Two guides and not three: the one at 1/0 raised an error and was not added. The vertical
    // guide carries its place in x and was made locked, the horizontal one carries it in y and was
    // left free.
    vcGuideLineManager* guides = doc->GetGuideManager();
    ASSERT_EQ(guides->GetCount(), 2);
    EXPECT_EQ(guides->GetAt(0)->GetKind(), vcGuideLine::kVertical);
    EXPECT_EQ(guides->GetAt(0)->GetPosition().x, 12.0);
    EXPECT_TRUE(guides->GetAt(0)->IsLocked());
    EXPECT_EQ(guides->GetAt(1)->GetKind(), vcGuideLine::kHorizontal);
    EXPECT_EQ(guides->GetAt(1)->GetPosition().y, 7.0);
    EXPECT_FALSE(guides->GetAt(1)->IsLocked());
    EXPECT_TRUE(doc->IsModified());
}

// Copying puts text on the clipboard and does nothing else with it, so ran stays nil although the
// text is itself a small script that would set it.
TEST_F(LuaModules, ClipboardIsOnlySet)
{
    OpenNewJob(true);
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_TRUE(clipboard);
    // The doubled backslash reaches Lua as an escape, which Lua turns into the line break the
    // clipboard is compared with below.
    EXPECT_EQ(Run("local d = CadDocument() assert(d:CopyToClipboard('-- KORVANE LUA SCRIPT\\nran = true')) "
                  "assert(ran == nil)"),
              QString());
    EXPECT_EQ(clipboard->text(), QStringLiteral("-- KORVANE LUA SCRIPT\nran = true"));
    EXPECT_EQ(Run("local d = CadDocument() assert(not d:CopyToClipboard('')) assert(ran == nil)"), QString());
    EXPECT_TRUE(clipboard->text().isEmpty());
    // Filled again before each of the following calls, so that an empty clipboard afterwards is
    // the work of that call and not of the one before. A nil, a missing argument and
    // ClearClipboard all empty it, but the first two give false.
    clipboard->setText(QStringLiteral("kept"));
    EXPECT_EQ(Run("assert(not CadDocument():CopyToClipboard(nil)) "), QString());
    EXPECT_TRUE(clipboard->text().isEmpty());
    clipboard->setText(QStringLiteral("kept"));
    EXPECT_EQ(Run("assert(not CadDocument():CopyToClipboard()) "), QString());
    EXPECT_TRUE(clipboard->text().isEmpty());
    clipboard->setText(QStringLiteral("kept"));
    EXPECT_EQ(Run("assert(CadDocument():ClearClipboard())"), QString());
    EXPECT_TRUE(clipboard->text().isEmpty());
}

// The selected vectors as DXF (read back by ezdxf) and EPS; an export that fails leaves the file it would
// have replaced.
TEST_F(LuaModules, ExportsOfTheSelectionKeepTheOldFileOnFailure)
{
    OpenNewJob(true);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dxf = dir.filePath(QStringLiteral("out.dxf"));
    const QString eps = dir.filePath(QStringLiteral("out.eps"));
    // Both targets hold old text before the first export, so a writer that emptied its target
    // before checking the selection would show.
    for (const QString& path : {dxf, eps}) {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // Sets both paths as globals of the script; the line goes in front of each chunk below.
    const QByteArray paths = "dxf, eps = '" + dxf.toUtf8() + "', '" + eps.toUtf8() + "'\n";
    // Nothing is selected, so both exports give false and must leave their files as they are; an
    // empty path is refused as well.
    EXPECT_EQ(Run(paths + "local d = CadDocument() d.Selection:Clear() "
                          "assert(not d:ExportSelectionToDxf(dxf, 0.01) and not d:ExportSelectionToEps(eps)) "
                          "assert(not d:ExportSelectionToDxf('', 0.01) and not d:ExportSelectionToEps(''))"),
              QString());
    for (const QString& path : {dxf, eps}) {
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("old")) << path.toStdString();
    }
    // Two squares of side 20, at x 10 and 40, are drawn and selected. The last call has a
    // tolerance of 0/0 and must fail without harming the file the good call has just written,
    // which the reader below would notice.
    EXPECT_EQ(Run(paths + "local d = CadDocument() local l = d.LayerManager:GetActiveLayer() "
                          "for i = 0, 1 do local o = CreateCadContour(square(10 + 30 * i, 10, 20)) "
                          "l:AddObject(o, false) d.Selection:Add(o, true, false) end "
                          "assert(d:ExportSelectionToDxf(dxf, 0.01) and d:ExportSelectionToEps(eps)) "
                          "assert(not d:ExportSelectionToDxf(dxf, 0/0))"),
              QString());
    // A target that cannot be written: the writer's reason, and false.
    EXPECT_TRUE(Run(paths + "assert(not CadDocument():ExportSelectionToDxf(dxf .. '/missing/x.dxf', 0.01))")
                    .contains(QStringLiteral("Not a directory")));
    // An independent reader opens the file: it prints the number of polylines in the model space
    // and the number of errors its audit found, so 2 0 stands for both squares and no errors. The
    // test needs python3 with ezdxf at that path; when the program cannot be started,
    // waitForFinished gives false.
    QProcess ezdxf;
    ezdxf.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"),
                                                     QStringLiteral("import ezdxf,sys\n"
                                                                    "d=ezdxf.readfile(sys.argv[1])\n"
                                                                    "a=d.audit()\n"
                                                                    "p=d.modelspace().query('POLYLINE LWPOLYLINE')\n"
                                                                    "print(len(p),len(a.errors))\n"),
                                                     dxf});
    ASSERT_TRUE(ezdxf.waitForFinished(60000));
    EXPECT_EQ(ezdxf.readAllStandardOutput().trimmed(), QByteArray("2 0")) << ezdxf.readAllStandardError().constData();
    // For the EPS the opening mark alone is checked, which tells the new file from the old text.
    QFile written(eps);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("%!PS-Adobe"));
}

// Images come in through the job's own image import; a file that is no image, or no file, gives false.
TEST_F(LuaModules, ImportsThroughTheJobsImports)
{
    OpenNewJob(true);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("pic.png"))));
    // The ending says PNG but the content is no image, so the failure has to come from reading it.
    // The file is closed before the script opens it, so that the text is on disk.
    QFile bad(dir.filePath(QStringLiteral("bad.png")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not an image");
    bad.close();
    // Counted beforehand, so it does not matter what the bitmap layer holds at the start: the good
    // import adds 1, and the bad one adds nothing.
    const int before = doc->GetLayerManager()->GetBitmapLayer()->GetObjects().GetCount();
    const QByteArray folder = "folder = '" + dir.path().toUtf8() + "'\n";
    EXPECT_EQ(Run(folder + "assert(CadDocument():ImportBitmap(folder .. '/pic.png'))"), QString());
    EXPECT_EQ(doc->GetLayerManager()->GetBitmapLayer()->GetObjects().GetCount(), before + 1);
    // The import answers false and also reports through the message sink, so here a report that is
    // not empty is the expected outcome.
    EXPECT_FALSE(Run(folder + "assert(not CadDocument():ImportBitmap(folder .. '/bad.png'))").isEmpty());
    EXPECT_FALSE(messages.messages.empty());
    EXPECT_EQ(doc->GetLayerManager()->GetBitmapLayer()->GetObjects().GetCount(), before + 1);
    // Messages are allowed here, so the report is searched for Lua's own text of a failed assert
    // and not compared with an empty one.
    EXPECT_FALSE(Run(folder + "assert(not CadDocument():ImportDxfDwg(folder .. '/none.dxf')) "
                              "assert(not CadDocument():ImportDxfDwg(''))")
                     .contains(QStringLiteral("assertion failed")));
}

TEST_F(LuaModules, ToolsMadeByTypeWithANewToolObjectEachTime)
{
    OpenNewJob(true);
    // The V-bit angle must lie strictly between 0 and 179 degrees: 0 and 179 fail, 178.9 passes.
    // In ConvertValueToUnits the flag names the unit wanted and not the one given, so 1 on a
    // millimetre tool with false is 1 / 25.4 inch, and 1 on an inch tool with true is 25.4 mm. A
    // refused rate unit such as 6 raises an error and leaves the old one in place.
    RunCases(
        {{"types and defaults",
          "assert(Tool('x', 12).ToolType == Tool.END_MILL and Tool('x', -1).ToolType == 1) "
          "assert(Tool('x', Tool.VBIT).ToolType == 3 and Tool('x', 3).VBit_Angle == 90) "
          "assert(Tool('x', 2.5).ToolType == 1 and Tool().ToolType == 1 and Tool('').Name == nil) "
          "assert(Tool.RADIUSED_FLAT_ENGRAVING == 10 and Tool.FEET_MIN == 5) "
          "assert(fails(Tool, 'x', 'y') and fails(Tool, {}, 1))"},
         {"V-bit angles strictly inside",
          "local t = Tool('V', Tool.VBIT) t.ToolDia = 10 t.InMM = true "
          "for _, a in ipairs({0, 179, -5, 200}) do t.VBit_Angle = a assert(not t:CreateTool(), a) end "
          "assert(t.Name == nil) t.VBit_Angle = 90 assert(t:CreateTool() and t.Name == 'V') "
          "t.VBit_Angle = 178.9 assert(t:CreateTool())"},
         {"kinds", "for _, k in ipairs({Tool.BALL_NOSE, Tool.END_MILL, Tool.THROUGH_DRILL}) do "
                   "local t = Tool('T', k) t.InMM = true t.ToolDia = 6 assert(t:CreateTool(), k) end "
                   "for _, k in ipairs({Tool.FORM_TOOL, Tool.RADIUSED_END_MILL, Tool.ENGRAVING, Tool.DIAMOND_DRAG, "
                   "Tool.BRAD_POINT_DRILL}) do local t = Tool('T', k) t.ToolDia = 6 assert(not t:CreateTool(), k) end"},
         {"no diameter", "local t = Tool('E', Tool.END_MILL) assert(not t:CreateTool()) t.ToolDia = -1 "
                         "assert(not t:CreateTool()) assert(fails(function() t.ToolDia = 0/0 end)) "
                         "assert(fails(function() t.FeedRate = 1/0 end))"},
         {"a failed remake drops the old tool",
          "local t = Tool('E', Tool.END_MILL) t.ToolDia = 3 assert(t:CreateTool()) "
          "t.ToolDia = 0 assert(not t:CreateTool() and t.Name == nil)"},
         {"cutting data", "local t = Tool('E', Tool.END_MILL) t.Stepdown = 2 t.Stepover = 1.5 t.ClearStepover = 3 "
                          "t.FeedRate = 1000 t.PlungeRate = 300 t.RateUnits = Tool.MM_MIN t.SpindleSpeed = 18000 "
                          "t.ToolNumber = 4 assert(t.Stepdown == 2 and t.ClearStepover == 3 and t.RateUnits == 1) "
                          "assert(t.SpindleSpeed == 18000 and t.ToolNumber == 4 and t.PlungeRate == 300) "
                          "assert(fails(function() t.RateUnits = 6 end) and t.RateUnits == 1)"},
         {"units", "local t = Tool('m', 1) t.InMM = true assert(near(t:ConvertValueToUnits(1, false), 1 / 25.4)) "
                   "assert(t:ConvertValueToUnits(2, true) == 2) t.InMM = false "
                   "assert(near(t:ConvertValueToUnits(1, true), 25.4))"},
         {"parameters", "local t = Tool('p', 1) assert(t:GetDouble('Depth', 2, false) == 2) "
                        "assert(not t:ParameterExists('Depth', ParameterList.UTP_DOUBLE)) "
                        "assert(t:GetDouble('Depth', 2, true) == 2 and t:ParameterExists('depth', 0)) "
                        "t:SetString('Notes', 'fresa') assert(t:GetString('notes', nil, false) == 'fresa') "
                        "t:SetInt('N', 3) t:SetBool('B', true) assert(t:GetInt('N', 0, false) == 3) "
                        "assert(t:GetBool('B', false, false))"}});
}

// The tool database dialog stands in as a recording runner: what it was asked, and the tool it gives.
struct ToolDatabaseStandIn
{
    static inline std::vector<int> askedTypes;
    // Starts as true, so the check for false passes only once the runner has been called and saw
    // no tool and no message.
    static inline bool askedWithTool = true;
    static inline bool answer = true;
    static std::unique_ptr<mcTool> Run(const mcToolDbEditor::Options& options)
    {
        // Recorded before the answer is decided, so a call that gives no tool, as after a
        // cancelled dialog, is recorded too.
        askedTypes = options.allowedTypes;
        askedWithTool = options.currentTool || options.toolToEdit || !options.invalidTypeMessage.isEmpty();
        if (!answer)
            return nullptr;
        mcToolData data;
        data.m_inMM = true;
        data.m_diameter = 12.0;
        data.m_feedRate = 1500.0;
        data.m_toolNumber = 7;
        data.SetName("Chosen V");
        return std::make_unique<mcVBitTool>(60.0, data);
    }
    // The runner is installed for as long as the object lives; the destructor leaves none,
    // whatever was there before.
    ToolDatabaseStandIn() { luaSetToolDatabaseRunner(&Run); }
    ~ToolDatabaseStandIn() { luaSetToolDatabaseRunner(nullptr); }
};

TEST_F(LuaModules, SelectToolWrapsTheDialogsToolOrGivesNil)
{
    OpenNewJob(true);
    ToolDatabaseStandIn standIn;
    RunCases({{"chosen", "local t = ToolDatabase():SelectTool() assert(t.ToolType == Tool.VBIT) "
                         "assert(t.Name == 'Chosen V' and t.ToolDia == 12 and t.InMM and t.FeedRate == 1500) "
                         "assert(t.ToolNumber == 7 and near(t.VBit_Angle, 60, 1e-5))"},
              {"a fresh tool object on CreateTool", "local t = ToolDatabase():SelectTool() assert(t:CreateTool()) "
                                                    "assert(t.Name == 'Chosen V')"}});
    // The list is compared with its order, as the last SelectTool call passed it.
    EXPECT_EQ(ToolDatabaseStandIn::askedTypes, std::vector<int>({1, 2, 3, 0, 4, 5, 8}));
    EXPECT_FALSE(ToolDatabaseStandIn::askedWithTool);
    ToolDatabaseStandIn::answer = false;
    RunCases({{"cancelled", "assert(ToolDatabase():SelectTool() == nil)"}});
    ToolDatabaseStandIn::answer = true;
    luaSetToolDatabaseRunner(nullptr);
    RunCases({{"no dialog in this program", "assert(ToolDatabase():SelectTool() == nil)"}});
}

// The calculators see the test's job, as in the program; the toolpaths they publish are dropped afterwards.
struct CalculatorJob
{
    // Needs an open job and must be declared after OpenNewJob, so that it is destroyed at the end
    // of the test body, while the job still exists. Toolpaths left by others are deleted here, so
    // the counts in the tests start at 0.
    explicit CalculatorJob(KorvaneCadDoc* doc)
    {
        host.SetCadDoc(doc);
        SetStrategyHost(&host);
        mcGetToolpathManager().DeleteAllToolpaths();
    }
    ~CalculatorJob()
    {
        // The toolpaths go while the host is still in place; the global pointer is cleared next,
        // before the host itself is destroyed as a member.
        mcGetToolpathManager().DeleteAllToolpaths();
        SetStrategyHost(nullptr);
    }
    KorvaneStrategyHost host;
};

// Two selected squares of the active layer, an end mill and the records every calculator takes.
const char* const kToolpathJob = R"(
local d = CadDocument() local l = d.LayerManager:GetActiveLayer() d.Selection:Clear()
for _, x in ipairs({10, 40}) do local o = CreateCadContour(square(x, 10, 20)) l:AddObject(o, false)
  d.Selection:Add(o, true, false) end
mill = Tool('Fresa 6', Tool.END_MILL) mill.InMM = true mill.ToolDia = 6 mill.Stepdown = 2 mill.Stepover = 2.4
mill.ClearStepover = 2.4 mill.FeedRate = 20 mill.PlungeRate = 5
vbit = Tool('V 90', Tool.VBIT) vbit.InMM = true vbit.ToolDia = 20 vbit.Stepdown = 2 vbit.Stepover = 1
vbit.ClearStepover = 1 vbit.FeedRate = 20 vbit.PlungeRate = 5
pos = ToolpathPosData() manager = ToolpathManager()
function square3(x, y, size, z)
  local c = Contour(0.001) c:AppendPoint(Point3D(x, y, z)) c:LineTo(Point3D(x + size, y, z))
  c:LineTo(Point3D(x + size, y + size, z)) c:LineTo(Point3D(x, y + size, z)) c:LineTo(Point3D(x, y, z)) return c
end
)";

TEST_F(LuaModules, ToolpathManagerRunsTheCalculatorsOnTheSelection)
{
    OpenNewJob(true);
    CalculatorJob job(doc.get());
    // The preparation runs again before every chunk. It clears the selection first but adds two
    // more squares to the active layer each time, so a calculator still sees two selected squares
    // while the layer grows.
    auto run = [&](const char* chunk) { return Run((QByteArray(kToolpathJob) + chunk).constData()); };
    // An empty or missing name, a missing record, a form tool and missing arguments give nil and
    // publish nothing, while a position record in place of the drilling one raises an error.
    // UseAreaClearTool is overwritten by the call: set to true beforehand, it is false afterwards
    // because the pocket was given no second tool. The records also take the toolpath's name.
    EXPECT_EQ(run("local p = ProfileParameterData() p.CutDepth = 3 "
                  "local id = manager:CreateProfilingToolpath('Perfil', mill, p, RampingData(), LeadInOutData(), "
                  "pos, true, false) assert(id and not id.IsEmpty and p.Name == 'Perfil', 'profile') "
                  "local k = PocketParameterData() k.CutDepth = 2 k.UseAreaClearTool = true "
                  "assert(manager:CreatePocketingToolpath('Bolso', mill, nil, k, pos, false, false), 'pocket') "
                  "assert(not k.UseAreaClearTool and k.Name == 'Bolso') "
                  "local dr = DrillParameterData() dr.CutDepth = 4 "
                  "assert(manager:CreateDrillingToolpath('Furos', mill, dr, pos, false, false), 'drill') "
                  "assert(manager:CreateDrillingToolpath('', mill, dr, pos, false, false) == nil) "
                  "assert(manager:CreateDrillingToolpath(nil, mill, dr, pos, false, false) == nil) "
                  "assert(manager:CreateDrillingToolpath('Furos', mill, nil, pos, false, false) == nil) "
                  "assert(manager:CreateDrillingToolpath('Furos', Tool('x', Tool.FORM_TOOL), dr, pos) == nil) "
                  "assert(manager:CreateDrillingToolpath('Furos') == nil) "
                  "assert(fails(manager.CreateDrillingToolpath, manager, 'Furos', mill, pos, pos))"),
              QString());
    // Profile, pocket and drill; the five calls that gave nil and the one with a wrong record
    // added none.
    EXPECT_EQ(mcGetToolpathManager().GetCount(), 3);
    EXPECT_EQ(mcGetToolpathManager().GetToolpath(0)->GetName(), QStringLiteral("Perfil"));
    EXPECT_EQ(mcGetToolpathManager().GetToolpath(2)->GetName(), QStringLiteral("Furos"));
    // The identifier handed back is the toolpath's.
    EXPECT_EQ(run("local id = manager:CreatePrismCarvingToolpath('Prisma', vbit, PrismCarveParameterData(), pos, "
                  "false, false) assert(id, 'prism') _G.prism = id:AsString()"),
              QString());
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 4);
    // V-bit carving: the carving record's new association goes to the pocket record with an area clear tool.
    EXPECT_EQ(run("local c = KerfixParameterData() c.DoFlatBottom = true c.FlatDepth = 3 c.UseAreaClearTool = true "
                  "local k = PocketParameterData() k.CutDepth = 3 "
                  "local small = Tool('Fresa 2', Tool.END_MILL) small.InMM = true small.ToolDia = 2 small.Stepdown = 1 "
                  "small.Stepover = 0.8 small.ClearStepover = 0.8 small.FeedRate = 20 small.PlungeRate = 5 "
                  "assert(manager:CreateKerfixingToolpath('Gravar', vbit, small, c, k, pos, false, false), 'kerfix') "
                  "assert(k.UseAreaClearTool and k.Name == 'Gravar' and c.Name == 'Gravar') "
                  "local k2 = PocketParameterData() k2.UseAreaClearTool = true "
                  "assert(manager:CreateKerfixingToolpath('Gravar 2', vbit, nil, KerfixParameterData(), k2, pos, "
                  "false, false)) assert(not k2.UseAreaClearTool) "
                  "assert(manager:CreateKerfixingToolpath('Gravar 3', vbit, nil, nil, k2, pos) == nil)"),
              QString());
    const mcToolpathManager& manager = mcGetToolpathManager();
    int carvings = 0;
    UUID association{};
    // Counts the toolpaths whose names start with Gravar, which covers Gravar 2 as well, and
    // remembers the association of the first one that has any. The nil test keeps a later toolpath
    // from replacing it.
    for (int i = 0; i < manager.GetCount(); ++i) {
        if (manager.GetToolpath(i)->GetName().startsWith(QStringLiteral("Gravar")) &&
            manager.GetToolpath(i)->HasAssociationUUID() && utUuidIsNil(&association))
            association = manager.GetToolpath(i)->GetAssociationUUID();
        carvings += manager.GetToolpath(i)->GetName().startsWith(QStringLiteral("Gravar")) ? 1 : 0;
    }
    EXPECT_EQ(carvings, 3); // the carving with its area clearance, and the second carving alone
    EXPECT_EQ(manager.CountAssociatedToolpaths(association), 2);
}

TEST_F(LuaModules, ExternalToolpathsFromTheScriptsContours)
{
    OpenNewJob(true);
    CalculatorJob job(doc.get());
    // Bad ingredients are reported by Error() and not by a Lua error: an empty group, an empty
    // name, no tool, no options or a form tool. A position record in place of the contours does
    // raise one. Adding hands the toolpath over, so afterwards e:Error() is true and a second add
    // is refused.
    EXPECT_EQ(Run((QByteArray(kToolpathJob) +
                   "local o = ExternalToolpathOptions() assert(o.StartDepth == 0 and not o.CreatePreview) "
                   "assert(fails(function() o.StartDepth = 1/0 end)) "
                   "local empty = ExternalToolpath('Vazio', mill, pos, o, ContourGroup(true)) "
                   "assert(empty:Error() and not manager:AddExternalToolpath(empty)) "
                   "assert(not manager:AddExternalToolpath(nil)) "
                   "local g = ContourGroup(true) g:AddTail(square3(5, 5, 30, -1.5)) "
                   "assert(ExternalToolpath('', mill, pos, o, g):Error()) "
                   "assert(ExternalToolpath('X', nil, pos, o, g):Error()) "
                   "assert(ExternalToolpath('X', mill, pos, nil, g):Error()) "
                   "assert(ExternalToolpath('X', Tool('F', Tool.FORM_TOOL), pos, o, g):Error()) "
                   "assert(fails(ExternalToolpath, 'X', mill, pos, o, pos)) "
                   "o.StartDepth = 2 o.CreatePreview = true "
                   "local e = ExternalToolpath('Externo', mill, pos, o, g) assert(not e:Error()) "
                   "assert(manager:AddExternalToolpath(e) and e:Error()) "
                   "assert(not manager:AddExternalToolpath(e))")
                      .constData()),
              QString());
    // The refused and repeated adds left nothing behind. Asserted, since the lines below need the
    // toolpath at index 0.
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 1);
    mcToolpath* toolpath = mcGetToolpathManager().GetToolpath(0);
    EXPECT_EQ(toolpath->GetName(), QStringLiteral("Externo"));
    // The defaults passed to the getters differ from the values expected, -1 against 2 for
    // StartDepth for instance, so a missing entry shows up as a failure.
    utParameterList& list = toolpath->GetParameterList();
    EXPECT_EQ(list.GetString(QStringLiteral("EditingDialog"), QString(), false),
              QStringLiteral("uiImportedToolpathForm"));
    EXPECT_EQ(list.GetString(QStringLiteral("ToolpathType"), QString(), false), QStringLiteral("luaExternalToolpath"));
    EXPECT_EQ(list.GetDouble(QStringLiteral("StartDepth"), -1.0, false), 2.0);
    EXPECT_TRUE(list.GetBool(QStringLiteral("InMM"), false, false));
    // The contours' Z counts from the start depth below the surface (Z zero on top here).
    EXPECT_NEAR(toolpath->GetMoveStatistics().m_lowestZ, -3.5, 1e-4);
    // There because the script set CreatePreview to true; the option is false on a new options
    // object.
    EXPECT_TRUE(doc->FindToolpathPreview(toolpath->GetUUID()));
}

// Outside a post-processor run nothing is current; a variable kept past its post-processor is a Lua error.
TEST_F(LuaModules, PostProcessorVariablesOnlyWhileTheirPostProcessorLives)
{
    OpenNewJob(true);
    // With no post-processor current the object still answers: OutputLine gives 0 and the variable
    // is nil. The unknown variable alone causes a message, which is the full report expected here.
    EXPECT_EQ(Run("local pp = PostProcessor() assert(not pp.Exists) assert(pp:OutputLine('G0', true) == 0) "
                  "assert(pp:GetNumericVariable('X') == nil)"),
              QStringLiteral("Unknown variable requested from script:\nX\n"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tiny.pp"));
    {
        // The inner scope closes the file, so its text is on disk before the post-processor reads
        // it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("POST_NAME = \"Tiny (*.nc)\"\nFILE_EXTENSION = \"nc\"\nUNITS = MM\n"
                   "VAR X_POSITION = [X|C|X|1.3]\nbegin FEED_MOVE\n\"G1[X]\"\n");
    }
    {
        // While this object lives PostProcessor().Exists is true. The script stores one of its
        // variables in the global kept, and asks for it as x in lower case though the file writes
        // X.
        mcConfigPostProcessor pp(path, nullptr);
        ASSERT_FALSE(pp.LoadFailed());
        EXPECT_EQ(Run("local pp = PostProcessor() assert(pp.Exists) kept = pp:GetNumericVariable('x') "
                      "assert(kept:PeekValue() == kept.Value) assert(kept:GetNumLines() == 1) "
                      "assert(pp:OutputLine('G0', true) == 0) assert(fails(function() return kept .. {} end))"),
                  QString());
    }
    // The post-processor is gone, while kept is still a Lua object. Reading it or joining it to a
    // text must raise an error and not reach the destroyed variable.
    EXPECT_EQ(Run("assert(not PostProcessor().Exists) assert(fails(kept.PeekValue, kept)) "
                  "assert(fails(function() return kept .. 'x' end))"),
              QString());
}

// The declaring and reading rules of the HTML dialog, which hold without its window (here none is linked, so
// ShowDialog gives false).
TEST_F(LuaModules, HtmlDialogDeclarationsAndTheirMessages)
{
    // A chunk and the messages it must cause, written without the last line break; a chunk with an
    // empty text must cause none.
    struct Answer
    {
        const char* lua;
        const char* message;
    };
    // Reading a value that was not declared gives the zero of its type, such as 0, an empty text
    // or false, together with a message that names the identifier and the call that declares it.
    // Declaring a name twice, even in another case, is refused without a message and the first
    // value stays. A folder picker with true as its last argument needs an edit field; a label is
    // not enough for it.
    const std::vector<Answer> answers = {
        {"local d = HTML_Dialog('p.html', 0, 0) assert(d:AddTextField('Nome', 'a')) "
         "assert(not d:AddTextField('NOME', 'b') and d:GetTextField('nome') == 'a') "
         "assert(not d:AddTextField('', 'x') and not d:AddTextField(nil, 'x')) assert(not d:ShowDialog()) "
         "assert(d:AddRadioGroup('Side', 2) and d:GetRadioIndex('side') == 2) assert(d:GetTextField('') == '')",
         ""},
        {"assert(HTML_Dialog('p.html', 1, 1):GetDoubleField('X') == 0)",
         "HTML_Dialog:GetDoubleField - No double field with id\n\nX\n\nhas been defined with a call to "
         "AddDoubleField()"},
        {"assert(HTML_Dialog('p.html', 1, 1):GetTextField('T') == '')",
         "HTML_Dialog:GetTextField - No text field with id\n\nT\n\nhas been defined with a call to AddTextField()"},
        {"assert(HTML_Dialog('p.html', 1, 1):GetCheckBox('C') == false)",
         "HTML_Dialog:GetCheckBox - No check box with id\n\nC\n\nhas been defined with a call to AddCheckBox()"},
        {"assert(HTML_Dialog('p.html', 1, 1):GetRadioIndex('R') == 0)",
         "HTML_Dialog:GetRadioIndex - No radio group with id\n\nR\n\nhas been defined with a call to "
         "AddRadioGroup()"},
        {"assert(HTML_Dialog('p.html', 1, 1):GetIntegerField('I') == 0)",
         "HTML_Dialog:GetIntegerField - No integer field with id\n\nI\n\nhas been defined with a call to "
         "AddIntegerField()"},
        {"local d = HTML_Dialog('p.html', 1, 1) d:AddLabelField('L', '') "
         "assert(not d:AddDirectoryPicker('P', 'L', true))",
         "AddDirectoryPicker - no label / edit field with passed name"},
        {"assert(not HTML_Dialog('p.html', 1, 1):AddToolPicker('P', 'L', 'x'))",
         "AddToolPicker - no label with passed name"},
        {"assert(not HTML_Dialog('p.html', 1, 1):AddToolEditor('E', 'P'))",
         "AddToolEditor - no Tool Picker with passed name"},
        {"assert(not HTML_Dialog('p.html', 1, 1):AddToolPickerValidToolType('P', 1))",
         "Failed to find entry for Tool Picker with id = P"},
        {"local d = HTML_Dialog('p.html', 1, 1) d:AddLabelField('L', '') assert(d:AddToolPicker('P', 'L')) "
         "assert(not d:AddToolPickerValidToolType('P', 11) and not d:AddToolPickerValidToolType('p', -1))",
         "AddValidToolType - invalid tool type passed\nAddValidToolType - invalid tool type passed"},
        {"assert(HTML_Dialog('p.html', 1, 1):GetTool('P') == nil)", "GetTool - no Tool Picker with passed name"},
        {"assert(fails(function() HTML_Dialog('p.html', 1, 1):AddDoubleField('D', 0/0) end))", ""}};
    for (const Answer& a : answers) {
        QString expected = QString::fromUtf8(a.message);
        // Run ends each message with a line break, so one is added for the last message; the break
        // between two messages is already in the text.
        if (!expected.isEmpty())
            expected += QLatin1Char('\n');
        EXPECT_EQ(Run(a.lua), expected) << a.lua;
    }
}

TEST_F(LuaModules, ToolpathParameterRecordsWithTheirDefaultsAndChecks)
{
    // CirularLeadRadius is spelt below as scripts know it; the usual spelling reads as nil, so
    // changing the name would break the scripts that use it.
    OpenNewJob(true);
    // The two gaps are tied to each other. SafeZGap -3 is taken as 3 and pulls the start gap of 4
    // down to 3; a start gap of 8 is cut to the safe gap of 3, and -1 is taken as 1.
    // EnsureHomeZIsSafe replaces a safe gap of 0 by 5 and raises the home height to it. Refused
    // values, such as text or 0/0 for a depth, raise an error, and a CutDepth of 6 is still 6
    // afterwards.
    RunCases(
        {{"profile", "local p = ProfileParameterData() p.ProfileSide = ProfileParameterData.PROFILE_INSIDE "
                     "assert(p.ProfileSide == 1) p.Name = 'Perfil' assert(p.Name == 'Perfil') p.UseNoseCone = true "
                     "assert(p.UseNoseCone == true) p.CutDepth = 6 assert(p.CutDepth == 6) p.UseTabs = true "
                     "assert(p.UseTabs and p.TabLength == 12 and p.TabThickness == 3) "
                     "assert(ProfileParameterData.CONVENTIONAL_DIRECTION == 1 and "
                     "ProfileParameterData.PROFILE_FEMALE_INLAY == 3) assert(fails(function() p.CutDepth = 0/0 end)) "
                     "assert(fails(function() p.CutDepth = 'x' end) and p.CutDepth == 6)"},
         {"pocket", "local p = PocketParameterData() assert(p.ProfilePassType == PocketParameterData.PROFILE_LAST) "
                    "assert(p.RampDistance == 25 and p.PocketMode == PocketParameterData.POCKET_NORMAL) "
                    "p.DoRasterClearance = true p.RasterAngle = 45 assert(p.DoRasterClearance and p.RasterAngle == 45) "
                    "assert(PocketParameterData.POCKET_INLAY == 1 and PocketParameterData.PROFILE_FIRST == 1)"},
         {"leads with the old spelling", "local l = LeadInOutData() assert(l.CirularLeadRadius == 50) "
                                         "l.CirularLeadRadius = 5 assert(l.CirularLeadRadius == 5) "
                                         "l.LeadType = LeadInOutData.CIRCULAR_LEAD assert(l.LeadType == 1) "
                                         "assert(fails(function() l.LeadType = 2 end) and l.LeadType == 1) "
                                         "assert(l.CircularLeadRadius == nil)"},
         {"ramps", "local r = RampingData() assert(r.RampDistance == 100 and r.RampAngle == 20) "
                   "r.RampType = RampingData.RAMP_SPIRAL r.RampConstraint = RampingData.CONSTRAIN_ANGLE "
                   "assert(r.RampType == 2 and r.RampConstraint == 1) assert(fails(function() r.RampType = -1 end))"},
         {"tabs, drilling, V-bit carving", "local t = TabFormData() assert(t.NumTabs == 1 and t.MaxNumTabs == 10) "
                                           "local d = DrillParameterData() d.DoPeckDrill = true d.PeckRetractGap = 1 "
                                           "assert(d.DoPeckDrill and d.PeckRetractGap == 1) "
                                           "local k = KerfixParameterData() assert(k.PreserveArcs) "
                                           "k.FlatDepth = 2 assert(k.FlatDepth == 2)"},
         {"gaps",
          "local p = ToolpathPosData() p.SafeZGap = 10 p.StartZGap = 4 assert(p.StartZGap == 4) "
          "p.SafeZGap = -3 assert(p.SafeZGap == 3 and p.StartZGap == 3) p.StartZGap = 8 "
          "assert(p.StartZGap == 3) p.StartZGap = -1 assert(p.StartZGap == 1) "
          "p:SetHomePosition(1, 2, 0.1) assert(p.HomeX == 1 and p.HomeY == 2) "
          "p.SafeZGap = 0 p:EnsureHomeZIsSafe() assert(p.SafeZGap == 5) p:EnsureHomeZIsSafe() assert(near(p.HomeZ, 5)) "
          "assert(near(p.SafeZ, 5)) assert(fails(p.SetHomePosition, p, 1, 0/0, 1)) "
          "assert(fails(function() p.SafeZGap = 1/0 end) and p.SafeZGap == 5)"},
         {"bevel depth without a tool", "local b = PrismCarveParameterData() assert(b:CalculateMinimumBevelDepth(nil, "
                                        "false) == 0) local v = Tool('V', Tool.VBIT) v.ToolDia = 10 v.VBit_Angle = 0 "
                                        "assert(b:CalculateMinimumBevelDepth(v, false) == 0) "
                                        "assert(fails(b.CalculateMinimumBevelDepth, b, 5, false))"}});
    // With true as the second argument the refusal is also reported, once for the missing tool and
    // once for the tool with a zero angle; with false, as in the last case above, the same calls
    // give 0 in silence.
    EXPECT_EQ(Run("local b = PrismCarveParameterData() assert(b:CalculateMinimumBevelDepth(nil, true) == 0) "
                  "local v = Tool('V', Tool.VBIT) v.ToolDia = 10 v.VBit_Angle = 0 "
                  "assert(b:CalculateMinimumBevelDepth(v, true) == 0)"),
              QStringLiteral("Invalid Tool\nInvalid Tool\n"));
}

// File New as the program runs it for a script: the fixture's job made with the pending request.
class LuaNewDocument : public LuaModules
{
protected:
    // The base comes first, as it binds the engine and installs the document source. The runner is
    // a lambda without captures, so it finds the running fixture through s_current, which is set
    // before it.
    void SetUp() override
    {
        LuaModules::SetUp();
        s_current = this;
        luaSetNewDocumentRunner([]() -> bool {
            s_current->MakeJob();
            return true;
        });
    }
    // Takes the runner out first, so nothing can make another job through a fixture that is
    // ending. A test whose document was refused has no doc, and CloseJob needs one.
    void TearDown() override
    {
        luaSetNewDocumentRunner(nullptr);
        s_current = nullptr;
        if (doc)
            CloseJob();
        LuaModules::TearDown();
    }

public:
    // Like OpenNewJob but without a block or request of its own: it runs inside CreateNewDocument,
    // whose pending request serves OnNewDocument. No other job may be open, since doc is replaced
    // without CloseJob.
    void MakeJob()
    {
        doc = std::make_unique<KorvaneCadDoc>(&frame);
        doc->AddView(&view);
        doc->OnNewDocument();
        g_open = doc.get();
    }
    static inline LuaNewDocument* s_current = nullptr;
};

TEST_F(LuaNewDocument, OriginChosenByWhereZeroLies)
{
    struct Origin
    {
        // Pasted between the opening of the first Point2D and the closing brackets of the box, so
        // the text ends the first point and begins the second itself: -50, -50), Point2D(50, 50
        // becomes a box from -50 to 50 both ways.
        const char* bounds;
        int code;
        // The box's own lower-left corner, which the job's bounds must keep whatever corner is
        // chosen as the origin.
        double minX, minY;
    };
    // The expected origin is the corner of the box, or its centre, on which the point (0, 0)
    // falls. The last box has zero at none of these, so it gets the lower-left corner, lying at
    // (10, 10).
    const Origin cases[] = {
        {"-50, -50), Point2D(50, 50", CENTRE, -50, -50}, {"0, 0), Point2D(100, 50", BLC, 0, 0},
        {"-100, 0), Point2D(0, 50", BRC, -100, 0},       {"-100, -50), Point2D(0, 0", TRC, -100, -50},
        {"0, -50), Point2D(100, 0", TLC, 0, -50},        {"10, 10), Point2D(40, 30", BLC, 10, 10}};
    for (const Origin& c : cases) {
        // Thickness 12, millimetres, and false for the last argument, which puts Z zero at the
        // bottom; the next test passes true and gets the top.
        const QByteArray chunk = QByteArray("assert(CreateNewDocument('Novo', Box2D(Point2D(") + c.bounds +
                                 ")), 12, true, false)) local m = MaterialBlock() "
                                 "assert(m.ZOrigin == MaterialBlock.Z_BOTTOM and m.Thickness == 12 and m.InMM) "
                                 "local b = CadDocument():GetBounds() "
                                 "assert(b.MinX == " +
                                 QByteArray::number(c.minX) + " and b.MinY == " + QByteArray::number(c.minY) +
                                 ") assert(m.XYOrigin == " + QByteArray::number(c.code) + ")";
        EXPECT_EQ(Run(chunk.constData()), QString()) << c.bounds;
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->GetTitle(), QStringLiteral("Novo"));
        // A new document is refused while a job is open, so each case has to close its own before
        // the next.
        CloseJob();
    }
}

TEST_F(LuaNewDocument, RefusedWithAJobOpenOrBadSizes)
{
    // A thickness of 0 or 0/0, an unset box and a box of no height are answered with false and not
    // with a Lua error.
    EXPECT_EQ(Run("local b = Box2D(Point2D(0, 0), Point2D(10, 10)) "
                  "assert(not CreateNewDocument('x', b, 0, true, true)) "
                  "assert(not CreateNewDocument('x', b, 0/0, true, true)) "
                  "assert(not CreateNewDocument('x', Box2D(), 5, true, true)) "
                  "assert(not CreateNewDocument('x', Box2D(Point2D(0, 0), Point2D(10, 0)), 5, true, true))"),
              QString());
    // Still null, so the bad sizes were refused before the runner could make a job.
    EXPECT_FALSE(doc);
    // The first document opens and the second is refused because of it: the width stays at 10 and
    // does not become 20.
    EXPECT_EQ(Run("assert(CreateNewDocument('Um', Box2D(Point2D(0, 0), Point2D(10, 10)), 5, false, true)) "
                  "assert(MaterialBlock().ZOrigin == MaterialBlock.Z_TOP and not MaterialBlock().InMM) "
                  "assert(not CreateNewDocument('Dois', Box2D(Point2D(0, 0), Point2D(20, 20)), 5, true, true)) "
                  "assert(CadDocument().Width == 10)"),
              QString());
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("Um"));
}

} // namespace
