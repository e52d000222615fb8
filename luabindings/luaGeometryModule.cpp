// The script module "luaGeometry": points, vectors, boxes and the 2D matrix as Lua values (copies), their
// operators and the geometry functions.

#include "geometry/geBox2.h"
#include "geometry/geBox3.h"
#include "geometry/geFunctions.h"
#include "geometry/geMatrix3.h"
#include "geometry/gePoint2.h"
#include "geometry/gePoint3.h"
#include "geometry/geVector2.h"
#include "geometry/geVector3.h"
#include "luabindings/luaBindingSupport.h"
#include "scripting/luaModuleRegistrar.h"

#include <luabind/class.hpp>
#include <luabind/function.hpp>
#include <luabind/operator.hpp>

namespace {
// Property accessors: upper- and lower-case names reach the same member.
template <class T> double GetX(const T& v)
{
    return v.x;
}
template <class T> double GetY(const T& v)
{
    return v.y;
}
// Being a template, it is compiled only for the types it is registered with, the three-component
// ones. Registering it for gePoint2 or geVector2 would be a compile error if they have no z.
template <class T> double GetZ(const T& v)
{
    return v.z;
}
// Takes a non-const reference, so p.X = 3 in a script changes the object p refers to, and every
// other Lua variable that refers to the same object sees the new value.
template <class T> void SetX(T& v, double d)
{
    v.x = d;
}
template <class T> void SetY(T& v, double d)
{
    v.y = d;
}
template <class T> void SetZ(T& v, double d)
{
    v.z = d;
}

// The wrappers for Set, SetInvalid, Merge and Expand return nothing, so a script cannot chain
// calls on them; the object itself is changed.
void Point2Set(gePoint2& p, double x, double y)
{
    p.Set(x, y);
}
void Point2SetInvalid(gePoint2& p)
{
    p.SetInvalid();
}
void Point3Set(gePoint3& p, double x, double y, double z)
{
    p.Set(x, y, z);
}
// The second form of Set on Point3D: p:Set(q, 5) with a Point2D q comes here, p:Set(1, 2, 5) goes
// to Point3Set.
void Point3Set2(gePoint3& p, const gePoint2& q, double z)
{
    p.Set(q, z);
}
void Point3SetInvalid(gePoint3& p)
{
    p.SetInvalid();
}

void Vector2Set(geVector2& v, double x, double y)
{
    v.Set(x, y);
}
void Vector2SetInvalid(geVector2& v)
{
    v.SetInvalid();
}
// Divides by the length as it is, so a zero vector gives not-a-number components.
geVector2 Vector2Normalize(geVector2& v)
{
    // The length is taken once, before either component changes. For (3, 4) it is 5 and the result
    // is (0.6, 0.8); measuring again after x had become 0.6 would divide y by about 4.04 instead.
    const double length = v.Length();
    v.x /= length;
    v.y /= length;
    // The vector is changed in place and a copy is returned. After n = v:Normalize() both hold the
    // unit vector, but they are separate objects, so a later change to one does not reach the
    // other.
    return v;
}
void Vector3Set(geVector3& v, double x, double y, double z)
{
    v.Set(x, y, z);
}
void Vector3SetInvalid(geVector3& v)
{
    v.SetInvalid();
}
// Works like Vector2Normalize, with z included: (2, 3, 6) has length 7, so each component is
// divided by 7. A zero vector ends as not-a-number here too, so a script should test the length
// first.
geVector3 Vector3Normalize(geVector3& v)
{
    const double length = v.Length();
    v.x /= length;
    v.y /= length;
    v.z /= length;
    return v;
}
// Dot on Vector3D accepts a point as well as a vector. The two wrappers have different names so
// that each can be registered without a cast, and luabind chooses by the argument's class.
double Vector3DotPoint(const geVector3& v, const gePoint3& p)
{
    return v.Dot(p);
}
double Vector3DotVector(const geVector3& v, const geVector3& w)
{
    return v.Dot(w);
}

void Box2SetInvalid(geBox2& b)
{
    b.SetInvalid();
}
// Merge has three forms on a box: loose coordinates, a point or another box. Each one changes the
// box it is called on, so a script that still needs the old extent must copy it first with
// Box2D(b).
void Box2MergeXY(geBox2& b, double x, double y)
{
    b.Merge(x, y);
}
void Box2MergePoint(geBox2& b, const gePoint2& p)
{
    b.Merge(p);
}
void Box2MergeBox(geBox2& b, const geBox2& o)
{
    b.Merge(o);
}
// The distance is passed on without a test of its sign or size.
void Box2Expand(geBox2& b, double d)
{
    b.Expand(d);
}
// The point form needs a tolerance and the box form takes none, so b:IsInside(p) without a number
// matches neither form.
bool Box2IsInsidePoint(const geBox2& b, const gePoint2& p, double tol)
{
    return b.IsInside(p, tol);
}
bool Box2IsInsideBox(const geBox2& b, const geBox2& o)
{
    return b.IsInside(o);
}

void Box3SetInvalid(geBox3& b)
{
    b.SetInvalid();
}
void Box3MergeXYZ(geBox3& b, double x, double y, double z)
{
    b.Merge(x, y, z);
}
void Box3MergePoint(geBox3& b, const gePoint3& p)
{
    b.Merge(p);
}
void Box3MergeBox(geBox3& b, const geBox3& o)
{
    b.Merge(o);
}
void Box3Expand(geBox3& b, double d)
{
    b.Expand(d);
}
bool Box3IsInsidePoint(const geBox3& b, const gePoint3& p, double tol)
{
    return b.IsInside(p, tol);
}
bool Box3IsInsideBox(const geBox3& b, const geBox3& o)
{
    return b.IsInside(o);
}
// Intersects on Box3D has two forms. This one takes a box, a boolean and a tolerance, all
// required; the other takes a point, a vector and two points to be filled in. Box2D registers its
// own Intersects directly, without a wrapper.
bool Box3IntersectsBox(const geBox3& b, const geBox3& o, bool inclusive, double tol)
{
    return b.Intersects(o, inclusive, tol);
}
// The entry and exit points are written into the script's two points.
bool Box3IntersectsSegment(const geBox3& b, const gePoint3& start, const geVector3& delta, gePoint3* entry,
                           gePoint3* exit)
{
    // The second argument is a vector counted from start, not an end point. The script must create
    // both result points before the call, since they are passed on by pointer and the only direct
    // result is the boolean.
    return b.Intersects(start, delta, entry, exit);
}

// The unnamed last parameter only keeps a place in the script's argument list. Its value is never
// read, and the geometry function gets a null pointer in that place.
geVector2 PointOntoLine(const gePoint2& p, const gePoint2& a, const gePoint2& b, bool unbounded, luaNilOnly)
{
    return PointOntoLineVector(p, a, b, unbounded, nullptr);
}
// Registered as DotProduct for Vector3D only. For two Vector2D values a script uses the Dot method
// of the class instead.
double Dot3(const geVector3& a, const geVector3& b)
{
    return DotProduct(a, b);
}
geVector3 Cross3(const geVector3& a, const geVector3& b)
{
    return CrossProduct(a, b);
}
// The 2D and 3D forms share one script name, as do those of MidPoint and ParameterPoint. Both
// points must be of the same class: Point3D is not registered as derived from Point2D, so a mixed
// pair matches no form.
double DistSq2(const gePoint2& a, const gePoint2& b)
{
    return DistBetweenPointsSq(a, b);
}
double DistSq3(const gePoint3& a, const gePoint3& b)
{
    return DistBetweenPointsSq(a, b);
}
gePoint2 Mid2(const gePoint2& a, const gePoint2& b)
{
    return MidPoint(a, b);
}
gePoint3 Mid3(const gePoint3& a, const gePoint3& b)
{
    return MidPoint(a, b);
}
// The parameter is not limited to 0 to 1 here; any number goes through to the geometry function.
gePoint2 Param2(const gePoint2& a, const gePoint2& b, double t)
{
    return ParameterPoint(a, b, t);
}
gePoint3 Param3(const gePoint3& a, const gePoint3& b, double t)
{
    return ParameterPoint(a, b, t);
}
// The point comes first and the two points of the line after it, as in Left, Right and
// ClosestParameter. This one returns an integer, while Left and Right return booleans. In Lua the
// number 0 counts as true, so the result has to be compared and not used as a condition by itself.
int Side(const gePoint2& p, const gePoint2& a, const gePoint2& b)
{
    return SideOfPointOnLine(p, a, b);
}
bool Left(const gePoint2& p, const gePoint2& a, const gePoint2& b)
{
    return PointIsLeftOfLine(p, a, b);
}
bool Right(const gePoint2& p, const gePoint2& a, const gePoint2& b)
{
    return PointIsRightOfLine(p, a, b);
}
double ClosestParameter(const gePoint2& p, const gePoint2& a, const gePoint2& b)
{
    return ClosestParameterOnLine(p, a, b);
}
geMatrix3 Scaling(const geVector2& s)
{
    return ScalingMatrix2D(s);
}
// The point comes before the factors: ScalingMatrix2D(c, s) leads here, ScalingMatrix2D(s) to
// Scaling.
geMatrix3 ScalingAbout(const gePoint2& c, const geVector2& s)
{
    return ScalingMatrix2D(c, s);
}

bool RegisterGeometry(lua_State* L)
{
    // Without a Lua state nothing is registered and the caller gets false.
    if (!L)
        return false;
    using namespace luabind;
    // Assigning one of these values in Lua shares the object, so the copying constructors matter:
    // after b = a a change to b shows in a, after b = Point2D(a) it does not. Operators work only
    // in the registered order: 2 * v is defined, v * 2 is not, and a matrix stands to the left of
    // the point or vector. IsInvalid is a method on points and vectors but a property on boxes.
    // Functions registered without a wrapper, such as AngleCCWBetween, would need one if they
    // gained a second overload.
    module(L)[(class_<gePoint2>("Point2D")
                   .def(constructor<>())
                   .def(constructor<double, double>())
                   .def(constructor<const gePoint2&>())
                   .property("X", &GetX<gePoint2>, &SetX<gePoint2>)
                   .property("Y", &GetY<gePoint2>, &SetY<gePoint2>)
                   .property("x", &GetX<gePoint2>, &SetX<gePoint2>)
                   .property("y", &GetY<gePoint2>, &SetY<gePoint2>)
                   .def("Set", &Point2Set)
                   .def("IsInvalid", &gePoint2::IsInvalid)
                   .def("SetInvalid", &Point2SetInvalid)
                   .def("IsCoincident", &gePoint2::IsCoincident)
                   .def(const_self - const_self)
                   .def(const_self + other<const geVector2&>())
                   .def(const_self - other<const geVector2&>()),
               class_<gePoint3>("Point3D")
                   .def(constructor<>())
                   .def(constructor<double, double, double>())
                   .def(constructor<const gePoint3&>())
                   .def(constructor<const gePoint2&, double>())
                   .property("X", &GetX<gePoint3>, &SetX<gePoint3>)
                   .property("Y", &GetY<gePoint3>, &SetY<gePoint3>)
                   .property("Z", &GetZ<gePoint3>, &SetZ<gePoint3>)
                   .property("x", &GetX<gePoint3>, &SetX<gePoint3>)
                   .property("y", &GetY<gePoint3>, &SetY<gePoint3>)
                   .property("z", &GetZ<gePoint3>, &SetZ<gePoint3>)
                   .def("Set", &Point3Set)
                   .def("Set", &Point3Set2)
                   .def("IsInvalid", &gePoint3::IsInvalid)
                   .def("SetInvalid", &Point3SetInvalid)
                   .def("IsCoincident", &gePoint3::IsCoincident)
                   .def(const_self - const_self)
                   .def(const_self + other<const geVector3&>())
                   .def(const_self - other<const geVector3&>()),
               class_<geVector2>("Vector2D")
                   .def(constructor<>())
                   .def(constructor<double, double>())
                   .def(constructor<const geVector2&>())
                   .property("X", &GetX<geVector2>, &SetX<geVector2>)
                   .property("Y", &GetY<geVector2>, &SetY<geVector2>)
                   .property("x", &GetX<geVector2>, &SetX<geVector2>)
                   .property("y", &GetY<geVector2>, &SetY<geVector2>)
                   .property("Length", &geVector2::Length)
                   .property("LengthSq", &geVector2::LengthSq)
                   .def("Set", &Vector2Set)
                   .def("IsInvalid", &geVector2::IsInvalid)
                   .def("SetInvalid", &Vector2SetInvalid)
                   .def("Normalize", &Vector2Normalize)
                   .def("NormalTo", &geVector2::NormalTo)
                   .def("Dot", &geVector2::Dot)
                   .def("Cross", &geVector2::Cross)
                   .def(const_self + const_self)
                   .def(const_self - const_self)
                   .def(other<double>() * const_self)
                   .def(-const_self),
               class_<geVector3>("Vector3D")
                   .def(constructor<>())
                   .def(constructor<double, double, double>())
                   .def(constructor<const geVector3&>())
                   .property("X", &GetX<geVector3>, &SetX<geVector3>)
                   .property("Y", &GetY<geVector3>, &SetY<geVector3>)
                   .property("Z", &GetZ<geVector3>, &SetZ<geVector3>)
                   .property("x", &GetX<geVector3>, &SetX<geVector3>)
                   .property("y", &GetY<geVector3>, &SetY<geVector3>)
                   .property("z", &GetZ<geVector3>, &SetZ<geVector3>)
                   .property("Length", &geVector3::Length)
                   .property("LengthSq", &geVector3::LengthSq)
                   .def("Set", &Vector3Set)
                   .def("Dot", &Vector3DotVector)
                   .def("Dot", &Vector3DotPoint)
                   .def("Cross", &geVector3::Cross)
                   .def("IsInvalid", &geVector3::IsInvalid)
                   .def("SetInvalid", &Vector3SetInvalid)
                   .def("Normalize", &Vector3Normalize)
                   .def(const_self + const_self)
                   .def(const_self - const_self)
                   .def(other<double>() * const_self)
                   .def(-const_self),
               class_<geBox2>("Box2D")
                   .def(constructor<>())
                   .def(constructor<const gePoint2&, const gePoint2&>())
                   .def(constructor<const geBox2&>())
                   .property("MinX", &geBox2::MinX)
                   .property("MinY", &geBox2::MinY)
                   .property("MaxX", &geBox2::MaxX)
                   .property("MaxY", &geBox2::MaxY)
                   .property("XLength", &geBox2::XLength)
                   .property("YLength", &geBox2::YLength)
                   .property("MaxLength", &geBox2::MaxLength)
                   .property("MinLength", &geBox2::MinLength)
                   .property("BLC", &geBox2::BLC)
                   .property("BRC", &geBox2::BRC)
                   .property("TRC", &geBox2::TRC)
                   .property("TLC", &geBox2::TLC)
                   .property("Centre", &geBox2::Centre)
                   .property("Center", &geBox2::Centre)
                   .property("IsInvalid", &geBox2::IsInvalid)
                   .def("SetInvalid", &Box2SetInvalid)
                   .def("Merge", &Box2MergeXY)
                   .def("Merge", &Box2MergePoint)
                   .def("Merge", &Box2MergeBox)
                   .def("Expand", &Box2Expand)
                   .def("IsInside", &Box2IsInsidePoint)
                   .def("IsInside", &Box2IsInsideBox)
                   .def("IsInsideOrOn", &geBox2::IsInsideOrOn)
                   .def("Intersects", &geBox2::Intersects),
               class_<geBox3>("Box3D")
                   .def(constructor<>())
                   .def(constructor<const gePoint3&, const gePoint3&>())
                   .def(constructor<const geBox3&>())
                   .property("MinX", &geBox3::MinX)
                   .property("MinY", &geBox3::MinY)
                   .property("MinZ", &geBox3::MinZ)
                   .property("MaxX", &geBox3::MaxX)
                   .property("MaxY", &geBox3::MaxY)
                   .property("MaxZ", &geBox3::MaxZ)
                   .property("XLength", &geBox3::XLength)
                   .property("YLength", &geBox3::YLength)
                   .property("ZLength", &geBox3::ZLength)
                   .property("MaxLength", &geBox3::MaxLength)
                   .property("MinLength", &geBox3::MinLength)
                   .property("BLC", &geBox3::BLC)
                   .property("BRC", &geBox3::BRC)
                   .property("TRC", &geBox3::TRC)
                   .property("TLC", &geBox3::TLC)
                   .property("Centre", &geBox3::Centre)
                   .property("Center", &geBox3::Centre)
                   .property("IsInvalid", &geBox3::IsInvalid)
                   .def("SetInvalid", &Box3SetInvalid)
                   .def("Merge", &Box3MergeXYZ)
                   .def("Merge", &Box3MergePoint)
                   .def("Merge", &Box3MergeBox)
                   .def("Expand", &Box3Expand)
                   .def("IsInside", &Box3IsInsidePoint)
                   .def("IsInside", &Box3IsInsideBox)
                   .def("IsInsideOrOn", &geBox3::IsInsideOrOn)
                   .def("Intersects", &Box3IntersectsBox)
                   .def("Intersects", &Box3IntersectsSegment),
               class_<geMatrix3>("Matrix2D")
                   .def(constructor<>())
                   .def(const_self + const_self)
                   .def(const_self - const_self)
                   .def(const_self * const_self)
                   .def(const_self * other<const geVector2&>())
                   .def(const_self * other<const gePoint2&>())
                   .def(const_self * other<const gePoint3&>()),
               def("DotProduct", &Dot3), def("CrossProduct", &Cross3), def("AngleCCWBetween", &AngleCCWBetween),
               def("ClosestParameterOnLine", &ClosestParameter), def("PointOntoLineVector", &PointOntoLine),
               def("PointIsLeftOfLine", &Left), def("PointIsRightOfLine", &Right), def("SideOfPointOnLine", &Side),
               def("DistBetweenPointsSq", &DistSq2), def("DistBetweenPointsSq", &DistSq3), def("MidPoint", &Mid2),
               def("MidPoint", &Mid3), def("ParameterPoint", &Param2), def("ParameterPoint", &Param3),
               def("IdentityMatrix2D", &IdentityMatrix2D), def("TranslationMatrix2D", &TranslationMatrix2D),
               def("RotationMatrix2D", &RotationMatrix2D), def("ScalingMatrix2D", &Scaling),
               def("ScalingMatrix2D", &ScalingAbout))];
    // Reached only after the whole registration above has run, since the classes and functions
    // form a single expression.
    return true;
}
} // namespace

// Pairs the module name with RegisterGeometry. Other modules rely on these classes: the Contour
// members take Point2D, Point3D and Matrix2D arguments, which a script can construct only once
// they are registered.
LUA_MODULE_ENTRY(s_geometryModule, L"luaGeometry", RegisterGeometry);
