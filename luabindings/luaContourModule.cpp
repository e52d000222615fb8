// The script module "luaContour": contours (chains of spans), their path-building base, the position on a
// contour and CreateCircle. A contour the script builds or copies is the script's until a group or a drawing
// object takes it over; its spans are its parts.

#include "app/KorvaneCadDoc.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourCarriage.h"
#include "geometry/vdSpan.h"
#include "geometry/vdVoronoiPathBuilder.h"
#include "luabindings/luaBindingSupport.h"
#include "luabindings/luaParts.h"
#include "scripting/luaModuleRegistrar.h"

#include <luabind/class.hpp>
#include <luabind/function.hpp>

namespace {
using luabind::argument;
using luabind::object;

// The tolerance of a new contour: 0 or less gives the base tolerance of the job's units.
double ContourTolerance(double tolerance)
{
    // A positive tolerance is used as given, so 0.02 stays 0.02. Zero, a negative number and
    // not-a-number all fail this test and go on to the units.
    if (tolerance > 0.0)
        return tolerance;
    // The open document's units pick the constant once, while the contour is being made; nothing
    // here revisits the choice later.
    if (KorvaneCadDoc* doc = luaGetOpenDocument())
        return doc->InMM() ? KorvaneCadDoc::kUnitsToleranceMM : KorvaneCadDoc::kUnitsToleranceInch;
    // Reached only when no document is open, so there is no object to ask and the static call
    // supplies the value.
    return KorvaneCadDoc::GetUnitsTolerance();
}

// Registered as "__init", so luabind calls it when the script constructs a Contour, with self
// standing for the object being built. A plain constructor<double>() would hand the script's
// number straight to vdContour, and a 0 would miss the fallback in ContourTolerance.
void InitContour(const argument& self, double tolerance)
{
    luaInit(self, new vdContour(ContourTolerance(tolerance)));
}

// The span is marked as a part and linked to the track of its contour, unlike the spans RemoveHead
// and RemoveTail push. Pushing it with luaHold::script would give one span two owners.
object PushSpan(lua_State* L, const vdContour* contour, vdSpan* span)
{
    return luaPush(L, span, luaHold::part, luaTrackOf(L, contour), &luaSpanOfContour);
}

// The copy has no link to the track of the contour it came from, so neither depends on the other's
// lifetime.
object Clone(lua_State* L, const vdContour* c)
{
    return luaPush(L, luaCheck(c, "Clone")->Clone(), luaHold::script);
}
// The tolerance is passed on as it is; 0 is not replaced here, unlike in PolygonizedCopy.
object TolerancedCopy(lua_State* L, const vdContour* c, double tol)
{
    return luaPush(L, luaCheck(c, "CreateTolerancedCopy")->CreateTolerancedCopy(tol), luaHold::script);
}
object PolygonizedCopy(lua_State* L, const vdContour* c, double tol, double second)
{
    // Checked in a statement of its own because the next one uses c twice, once inside the
    // argument list.
    luaCheck(c, "CreatePolygonizedCopy");
    // A tolerance of 0 or less stands for the contour's own: if that is 0.01, passing 0 gives 0.01
    // and passing 0.5 gives 0.5. The last number is passed on untouched.
    return luaPush(L, c->CreatePolygonizedCopy(tol > 0.0 ? tol : c->GetTolerance(), second), luaHold::script);
}
double Area(const vdContour* c)
{
    return luaCheck(c, "Area")->Area();
}
double Length(const vdContour* c)
{
    return luaCheck(c, "Length")->Length();
}
// Stores the number as given: a 0 is not turned into the units' tolerance, as it is on
// construction. The check gets the name "Tolerance" because the script comes here by assigning
// that property.
void SetTolerance(vdContour* c, double tolerance)
{
    luaCheck(c, "Tolerance")->SetTolerance(tolerance);
}
// The change is noted before the call, so it counts even if the call returns false. AppendSpan and
// AppendContour differ: they note it only after success.
bool ReorderAtPoint(vdContour* c, const gePoint2& p)
{
    luaNoteChange();
    return luaCheck(c, "ReorderStartPoint")->ReorderStartPoint(p);
}
// Shares its script name with ReorderAtPoint, and luabind chooses by the arguments:
// c:ReorderStartPoint(p) goes there, c:ReorderStartPoint(2, 0.5) comes here with index 2 and
// parameter 0.5.
bool ReorderAtSpan(vdContour* c, int index, double t)
{
    luaNoteChange();
    return luaCheck(c, "ReorderStartPoint")->ReorderStartPoint(index, t);
}
object FirstSpan(lua_State* L, const vdContour* c)
{
    return PushSpan(L, c, luaCheck(c, "GetFirstSpan")->GetFirstSpan());
}
object LastSpan(lua_State* L, const vdContour* c)
{
    return PushSpan(L, c, luaCheck(c, "GetLastSpan")->GetLastSpan());
}
// Only asks: no ownership is required or moved and no change is noted, so a script can also test a
// span that is still part of another contour.
bool CanAppendSpan(const vdContour* c, const vdSpan* s)
{
    return luaCheck(c, "CanAppendSpan")->CanAppendSpan(luaCheck(s, "CanAppendSpan"));
}
bool CanAppendContour(const vdContour* c, const vdContour* other)
{
    return luaCheck(c, "CanAppendContour")->CanAppendContour(luaCheck(other, "CanAppendContour"));
}
bool AppendSpan(lua_State* L, vdContour* c, vdSpan* s)
{
    luaCheck(c, "AppendSpan");
    // The track is fetched before the append, so the question of who owns the span is settled
    // while the contour is still unchanged.
    std::shared_ptr<luaTrack> span = luaRequireScripts(L, luaCheck(s, "AppendSpan"), "AppendSpan");
    // On refusal the span stays the script's, since BecomePart has not run.
    if (!c->AppendSpan(s))
        return false;
    luaNoteChange();
    // The script's variable goes on referring to the span, now as a part of this contour. Without
    // this step both the script and the contour would count as its owner.
    span->BecomePart(luaTrackOf(L, c), &luaSpanOfContour);
    return true;
}
bool AppendContour(lua_State* L, vdContour* c, vdContour* other)
{
    luaCheck(c, "AppendContour");
    // The track must be in hand before the append: after a successful one, other points to a
    // deleted contour and can no longer be used to look anything up.
    std::shared_ptr<luaTrack> track = luaRequireScripts(L, luaCheck(other, "AppendContour"), "AppendContour");
    if (!c->AppendContour(other))
        return false;
    // The other contour was deleted after its spans moved over.
    luaNoteChange();
    // Unlike an appended span, which lives on as a part, this contour is gone, so its track is
    // told to let go of it.
    track->Forget();
    return true;
}
// The span is const and its track is not touched, so whoever holds it keeps it, whatever the
// result.
bool AppendSpanAsLines(vdContour* c, const vdSpan* s, double tol)
{
    luaNoteChange();
    return luaCheck(c, "AppendSpanAsLines")->AppendSpanAsLines(luaCheck(s, "AppendSpanAsLines"), tol);
}
// The building members: a change is noted because a lone point span is replaced by the first line.
bool AppendPoint2(vdContour* c, const gePoint2& p)
{
    luaNoteChange();
    return luaCheck(c, "AppendPoint")->AppendPoint(p);
}
// The four AppendPoint forms have separate C++ names because the address of the overloaded member
// alone would be ambiguous. Under the one script name the arguments decide: a Point2D, a Point3D,
// two numbers or three numbers.
bool AppendPoint3(vdContour* c, const gePoint3& p)
{
    luaNoteChange();
    return luaCheck(c, "AppendPoint")->AppendPoint(p);
}
bool AppendPointXY(vdContour* c, double x, double y)
{
    luaNoteChange();
    return luaCheck(c, "AppendPoint")->AppendPoint(x, y);
}
bool AppendPointXYZ(vdContour* c, double x, double y, double z)
{
    luaNoteChange();
    return luaCheck(c, "AppendPoint")->AppendPoint(x, y, z);
}
bool LineTo2(vdContour* c, const gePoint2& p)
{
    luaNoteChange();
    return luaCheck(c, "LineTo")->LineTo(p);
}
bool LineTo3(vdContour* c, const gePoint3& p)
{
    luaNoteChange();
    return luaCheck(c, "LineTo")->LineTo(p);
}
bool LineToXY(vdContour* c, double x, double y)
{
    luaNoteChange();
    return luaCheck(c, "LineTo")->LineTo(x, y);
}
bool LineToXYZ(vdContour* c, double x, double y, double z)
{
    luaNoteChange();
    return luaCheck(c, "LineTo")->LineTo(x, y, z);
}
bool ArcTo2(vdContour* c, const gePoint2& p, double bulge)
{
    luaNoteChange();
    return luaCheck(c, "ArcTo")->ArcTo(p, bulge);
}
bool ArcTo3(vdContour* c, const gePoint3& p, double bulge)
{
    luaNoteChange();
    return luaCheck(c, "ArcTo")->ArcTo(p, bulge);
}
// A centre point and a boolean after the end point lead here, while a single number leads to one
// of the bulge forms. This form exists for a Point2D end only.
bool ArcToCentre(vdContour* c, const gePoint2& p, const gePoint2& centre, bool ccw)
{
    luaNoteChange();
    return luaCheck(c, "ArcTo")->ArcTo(p, centre, ccw);
}
bool BezierTo2(vdContour* c, const gePoint2& p, const gePoint2& c1, const gePoint2& c2)
{
    luaNoteChange();
    return luaCheck(c, "BezierTo")->BezierTo(p, c1, c2);
}
// Only the end point is three-dimensional; the control points must still be Point2D.
bool BezierTo3(vdContour* c, const gePoint3& p, const gePoint2& c1, const gePoint2& c2)
{
    luaNoteChange();
    return luaCheck(c, "BezierTo")->BezierTo(p, c1, c2);
}
object RemoveHead(lua_State* L, vdContour* c)
{
    luaNoteChange();
    // The head must be read and handed over before the removal, because afterwards GetFirstSpan
    // would no longer give this span. With spans A, B and C, A becomes the script's and the
    // contour keeps B and C.
    luaGiveToScript(L, luaCheck(c, "RemoveHead")->GetFirstSpan());
    return luaPush(L, c->RemoveHead(), luaHold::script);
}
object RemoveTail(lua_State* L, vdContour* c)
{
    luaNoteChange();
    // Same order as in RemoveHead: the last span is looked up while it is still in the chain.
    luaGiveToScript(L, luaCheck(c, "RemoveTail")->GetLastSpan());
    return luaPush(L, c->RemoveTail(), luaHold::script);
}
// The position is pushed together with its contour; GetAt, GetNext and GetPrev later resolve it
// against the contour they are called on.
object HeadPosition(lua_State* L, const vdContour* c)
{
    return luaPushPosition(L, c, luaCheck(c, "GetHeadPosition")->GetHeadPosition());
}
object TailPosition(lua_State* L, const vdContour* c)
{
    return luaPushPosition(L, c, luaCheck(c, "GetTailPosition")->GetTailPosition());
}
object GetAt(lua_State* L, const vdContour* c, const luaListPosition* pos)
{
    luaCheck(c, "GetAt");
    vdListNode* node = luaPositionNode<vdListNode>(pos, *c, "GetAt");
    // The cast is unchecked and relies on the node coming from a contour's list, whose items are
    // spans.
    return PushSpan(L, c, static_cast<vdSpan*>(node->data));
}

// span, position = contour:GetNext(position) / GetPrev(position)
template <bool forward> int Walk(lua_State* L)
{
    const char* member = forward ? "GetNext" : "GetPrev";
    vdContour* c = luaArg<vdContour>(L, 1, member);
    const luaListPosition* pos = luaArg<luaListPosition>(L, 2, member);
    vdListNode* node = luaPositionNode<vdListNode>(pos, *c, member);
    // The span returned is the one at the given position; only the returned position moves on.
    // With spans A, B and C and a position at A, GetNext gives A and the position of B.
    object span = PushSpan(L, c, static_cast<vdSpan*>(node->data));
    // The script's own position object is left as it was, so a loop has to store the second result
    // to advance. The neighbour is not tested here, even at the end of the chain.
    object moved = luaPushPosition(L, c, forward ? node->next : node->prev);
    // Lua takes the top two stack values as the results in the order pushed, so the span must go
    // first.
    span.push(L);
    moved.push(L);
    return 2;
}

// point, spanIndex = contour:FindClosestPoint(point, spanIndex, nil, tolerance)
int FindClosestPoint(lua_State* L)
{
    vdContour* c = luaArg<vdContour>(L, 1, "FindClosestPoint");
    const gePoint2* p = luaArg<gePoint2>(L, 2, "FindClosestPoint");
    // Index 1 is the contour, so the script's own arguments sit at 2 to 5. The nil must be written
    // out: c:FindClosestPoint(p, 0, 0.01) puts 0.01 at index 4 and leaves a top of 4, so it is
    // refused.
    if (!lua_isnumber(L, 3) || !lua_isnil(L, 4) || !lua_isnumber(L, 5) || lua_gettop(L) != 5)
        throw luaBindingError("FindClosestPoint: arguments (Point2D, number, nil, number) expected");
    // Goes in as the script's span index and is passed by address, so the value returned to the
    // script is whatever the call leaves in it.
    int index = int(lua_tointeger(L, 3));
    const double tol = lua_tonumber(L, 5);
    const gePoint2 closest = c->FindClosestPoint(*p, &index, nullptr, tol);
    object point(L, closest);
    point.push(L);
    lua_pushinteger(L, index);
    return 2;
}

// The matrix is the Matrix2D class that luaGeometry registers, so a script needs that module to
// call this.
bool Transform(vdContour* c, const geMatrix3& m)
{
    luaNoteChange();
    return luaCheck(c, "Transform")->Transform(m);
}
bool Smash(vdContour* c, double tol, bool keepArcs)
{
    luaNoteChange();
    return luaCheck(c, "Smash")->Smash(tol, keepArcs);
}

// The script must give all five numbers, because luabind sees a plain function pointer without
// default values.
object CreateCircle(lua_State* L, double cx, double cy, double radius, double tol, double z)
{
    return luaPush(L, vdContour::CreateCircle(cx, cy, radius, tol, z), luaHold::script);
}

// The carriage is a plain value of the script's.
gePoint2 CarriagePosition(const vdContourCarriage& k, const vdContour* c)
{
    return k.Position(luaCheck(c, "Position"));
}
// Takes the carriage by non-const reference, so the script's own carriage can be moved in place.
// The contour has to be passed with each call.
bool CarriageMove(vdContourCarriage& k, const vdContour* c, double distance)
{
    return k.Move(luaCheck(c, "Move"), distance);
}
gePoint2 CarriageUpdate(vdContourCarriage& k, const vdContour* c, const gePoint2& p)
{
    return k.UpdatePosition(luaCheck(c, "UpdatePosition"), p);
}
int CarriageIndex(const vdContourCarriage& k)
{
    return k.SpanIndex();
}
double CarriageParameter(const vdContourCarriage& k)
{
    return k.SpanParameter();
}
bool CarriageInvalid(const vdContourCarriage& k)
{
    return k.IsInvalid();
}

bool RegisterContour(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    // PathBuilder comes before Contour because luabind looks up the bases while registering a
    // class; fwObject must already be known to this Lua state. The inner parentheses make the
    // commas luabind's own operator, joining everything into one scope. With no module name given,
    // the classes and CreateCircle become globals.
    module(L)[(class_<vdVoronoiPathBuilder>("PathBuilder"),
               class_<vdContour, bases<fwObject, vdVoronoiPathBuilder>>("Contour")
                   .def("__init", &InitContour)
                   .def("Clone", &Clone)
                   .def("CreateTolerancedCopy", &TolerancedCopy)
                   .def("CreatePolygonizedCopy", &PolygonizedCopy)
                   .property("StartPoint3D", &luaMember<&vdContour::StartPoint3D>::call)
                   .property("EndPoint3D", &luaMember<&vdContour::EndPoint3D>::call)
                   .property("StartPoint2D", &luaMember<&vdContour::StartPoint2D>::call)
                   .property("EndPoint2D", &luaMember<&vdContour::EndPoint2D>::call)
                   .property("IsClockwise", &luaMember<&vdContour::IsClockwise>::call)
                   .property("IsCW", &luaMember<&vdContour::IsCW>::call)
                   .property("IsAntiClockwise", &luaMember<&vdContour::IsAntiClockwise>::call)
                   .property("IsCCW", &luaMember<&vdContour::IsCCW>::call)
                   .property("IsEmpty", &luaMember<&vdContour::IsEmpty>::call)
                   .property("Count", &luaMember<&vdContour::Count>::call)
                   .property("IsClosed", &luaMember<&vdContour::IsClosed>::call)
                   .property("IsOpen", &luaMember<&vdContour::IsOpen>::call)
                   .property("IsSinglePoint", &luaMember<&vdContour::IsSinglePoint>::call)
                   .property("ContainsBeziers", &luaMember<&vdContour::ContainsBeziers>::call)
                   .property("ContainsArcs", &luaMember<&vdContour::ContainsArcs>::call)
                   .property("Area", &Area)
                   .property("Length", &Length)
                   .property("CentreOfGravity", &luaMember<&vdContour::CentreOfGravity>::call)
                   .property("BoundingBox2D", &luaMember<&vdContour::BoundingBox2D>::call)
                   .property("BoundingBox3D", &luaMember<&vdContour::BoundingBox3D>::call)
                   .property("Tolerance", &luaMember<&vdContour::GetTolerance>::call, &SetTolerance)
                   .def("IsPointInside", &luaMember<&vdContour::IsPointInside>::call)
                   .def("ReorderStartPoint", &ReorderAtPoint)
                   .def("ReorderStartPoint", &ReorderAtSpan)
                   .def("SetZHeight", &luaMember<&vdContour::SetZHeight>::call)
                   .def("OffsetInZ", &luaMember<&vdContour::OffsetInZ>::call)
                   .def("Transform", &Transform)
                   .def("Smash", &Smash)
                   .def("Reverse", &luaMember<&vdContour::Reverse>::call)
                   .def("GetLeadInLength", &luaMember<&vdContour::GetLeadInLength>::call)
                   .def("CreateTab", &luaMember<&vdContour::CreateTab>::call)
                   .def("AddZMovesToTabs", &luaMember<&vdContour::AddZMovesToTabs>::call)
                   .def("InvalidateBoundingBox", &luaMember<&vdContour::InvalidateBoundingBox>::call)
                   .def("GetFirstSpan", &FirstSpan)
                   .def("GetLastSpan", &LastSpan)
                   .def("CanAppendSpan", &CanAppendSpan)
                   .def("CanAppendContour", &CanAppendContour)
                   .def("AppendSpan", &AppendSpan)
                   .def("AppendContour", &AppendContour)
                   .def("AppendSpanAsLines", &AppendSpanAsLines)
                   .def("AppendPoint", &AppendPoint2)
                   .def("AppendPoint", &AppendPoint3)
                   .def("AppendPoint", &AppendPointXY)
                   .def("AppendPoint", &AppendPointXYZ)
                   .def("LineTo", &LineTo2)
                   .def("LineTo", &LineTo3)
                   .def("LineTo", &LineToXY)
                   .def("LineTo", &LineToXYZ)
                   .def("ArcTo", &ArcTo2)
                   .def("ArcTo", &ArcTo3)
                   .def("ArcTo", &ArcToCentre)
                   .def("BezierTo", &BezierTo2)
                   .def("BezierTo", &BezierTo3)
                   .def("RemoveHead", &RemoveHead)
                   .def("RemoveTail", &RemoveTail)
                   .def("GetHeadPosition", &HeadPosition)
                   .def("GetTailPosition", &TailPosition)
                   .def("GetAt", &GetAt)
                   .def("MakeOffsetsSquare", &luaMember<&vdContour::MakeOffsetsSquare>::call)
                   .def("SetCanJoinToParent", &luaMember<&vdContour::SetCanJoinToParent>::call),
               class_<vdContourCarriage, fwObject>("ContourCarriage")
                   .def(constructor<int, double>())
                   .def(constructor<const vdContour*, const gePoint2&>())
                   .property("IsInvalid", &CarriageInvalid)
                   .property("SpanIndex", &CarriageIndex)
                   .property("SpanParameter", &CarriageParameter)
                   .def("Position", &CarriagePosition)
                   .def("Move", &CarriageMove)
                   .def("UpdatePosition", &CarriageUpdate),
               def("CreateCircle", &CreateCircle))];
    // These three return two values from the Lua stack, so they are added as raw functions. They
    // are attached by class name, which is why the class registration has to come first.
    luaAddRawMethod(L, "Contour", "GetNext", &luaRaw<&Walk<true>>);
    luaAddRawMethod(L, "Contour", "GetPrev", &luaRaw<&Walk<false>>);
    luaAddRawMethod(L, "Contour", "FindClosestPoint", &luaRaw<&FindClosestPoint>);
    return true;
}
} // namespace

// The only use of RegisterContour here; the function is in the unnamed namespace and cannot be
// named from another source file.
LUA_MODULE_ENTRY(s_contourModule, L"luaContour", RegisterContour);
