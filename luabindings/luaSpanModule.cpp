// The script module "luaSpan": the spans of contours, their type constants, the bulge functions and the
// checked casts. Spans read from a contour stay the contour's; new spans and clones are the script's.

#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdLineSpan.h"
#include "geometry/vdSpan.h"
#include "geometry/vdTabLineSpan.h"
#include "luabindings/luaBindingSupport.h"
#include "scripting/luaModuleRegistrar.h"

#include <luabind/class.hpp>
#include <luabind/function.hpp>

#include <algorithm>
#include <cmath>

namespace {
using luabind::argument;
using luabind::object;

// Bound as __init, so luabind calls it when a script constructs a Span: self is the fresh script
// object, and luaInit ties the new span to it. The other Init functions work alike; none of them
// keeps or deletes the pointer itself.
void InitSpan(const argument& self, const gePoint3& p)
{
    luaInit(self, new vdSpan(p));
}
void InitLine(const argument& self, const gePoint3& a, const gePoint3& b)
{
    luaInit(self, new vdLineSpan(a, b));
}
// Chosen over InitLine by the extra number, which goes to the vdLineSpan constructor as given.
void InitLineOfType(const argument& self, const gePoint3& a, const gePoint3& b, int type)
{
    luaInit(self, new vdLineSpan(a, b, type));
}
// The three arc constructors share the two end points and are told apart by what follows: a number
// is the bulge, a 3D point with a flag the centre and direction, a 2D point alone a point on the
// arc.
void InitArcBulge(const argument& self, const gePoint3& a, const gePoint3& b, double bulge)
{
    luaInit(self, new vdArcSpan(a, b, bulge));
}
void InitArcCentre(const argument& self, const gePoint3& a, const gePoint3& b, const gePoint3& centre, bool ccw)
{
    luaInit(self, new vdArcSpan(a, b, centre, ccw));
}
void InitArcThrough(const argument& self, const gePoint3& a, const gePoint3& b, const gePoint2& onArc)
{
    luaInit(self, new vdArcSpan(a, b, onArc));
}
void InitBezier(const argument& self, const gePoint3& a, const gePoint3& b, const gePoint2& c1, const gePoint2& c2)
{
    luaInit(self, new vdBezierSpan(a, b, c1, c2));
}
void InitTabLine(const argument& self, const gePoint3& a, const gePoint3& b, double thickness)
{
    luaInit(self, new vdTabLineSpan(a, b, thickness));
}

object Clone(lua_State* L, const vdSpan* span)
{
    // The copy is pushed with luaHold::script because no contour holds it, so the script has to
    // own it.
    return luaPush(L, luaCheck(span, "Clone")->Clone(), luaHold::script);
}
int Type(const vdSpan* span)
{
    return int(luaCheck(span, "Type")->Type());
}
// The luaNilOnly slot keeps the argument position of a pointer that scripts cannot supply: they
// pass nil there, and the C++ call gets nullptr. closest is handed on as it came.
double ClosestDistSq(const vdSpan* span, const gePoint2& p, luaNilOnly, gePoint2* closest, double tol)
{
    return luaCheck(span, "ClosestDistSq")->ClosestDistSq(p, nullptr, closest, tol);
}
double RadiusAndCentre(const vdArcSpan* arc, gePoint3* centre)
{
    // The span writes the centre to a local first, so a script may pass nil for centre and still
    // get the radius; the copy below is then skipped.
    gePoint3 c;
    const double r = luaCheck(arc, "RadiusAndCentre")->RadiusAndCentre(&c);
    if (centre)
        *centre = c;
    return r;
}
double ArcAngle(const vdArcSpan* arc, luaNilOnly, gePoint3* centre)
{
    return luaCheck(arc, "CalculateArcAngleInRadians")->CalculateArcAngleInRadians(nullptr, centre);
}
void SetThickness(vdTabLineSpan* tab, double thickness)
{
    luaCheck(tab, "Thickness")->SetThickness(thickness);
}
void SetBulge(vdArcSpan* arc, double bulge)
{
    luaCheck(arc, "SetBulge")->SetBulge(bulge);
    // Noted after the new bulge is set, so an exception from the check or from SetBulge leaves no
    // change on record.
    luaNoteChange();
}

// Scripts hand over a 3D centre, the form RadiusAndCentre fills in, while the function beneath
// works with the plan position; XY() drops the height.
double BulgeFromRadiusAndCentre(const gePoint3& start, const gePoint3& end, double radius, const gePoint3& centre)
{
    return ArcBulgeFromRadiusAndCentre(start, end, radius, centre.XY());
}
double BulgeFromMidPoint(const gePoint2& start, const gePoint2& end, const gePoint2& mid)
{
    // The end points are lifted to height 0 because the function takes 3D ends; the mid point
    // stays 2D.
    const double bulge = ArcBulgeFromMidPoint(gePoint3(start, 0.0), gePoint3(end, 0.0), mid);
    // Limits the result to -1 .. 1: a computed 1.7 comes back as 1.0, and -0.4 stays -0.4.
    return std::clamp(bulge, -1.0, 1.0);
}

template <class T> object Cast(lua_State* L, vdSpan* span)
{
    // The cast goes by the object's real class: a TabLineSpan passes as a LineSpan too, since its
    // class derives from vdLineSpan, while an ArcSpan asked for as a LineSpan gives a null pointer
    // here.
    T* cast = dynamic_cast<T*>(luaCheck(span, "CastSpan"));
    // No new span is made: the script gets the same object under another class, and
    // luaHold::existing leaves its ownership as it was.
    return luaPush(L, cast, luaHold::existing);
}

bool RegisterSpan(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    // Order counts: luabind looks up a base class when it registers a derived one, so Span stands
    // before LineSpan, LineSpan before TabLineSpan, and fwObject has to be registered before this
    // module. The constants are written as numbers and must stay equal to the values Type gives.
    // Members that need no special handling go through luaMember; the rest use the functions
    // above.
    module(L)[(
        class_<vdSpan, fwObject>("Span")
            .def("__init", &InitSpan)
            .enum_("constants")[(value("Undefined", -1), value("Arc", 0), value("NormalLine", 1), value("TempLine1", 2),
                                 value("TempLine2", 3), value("TempLine3", 4), value("Point", 5), value("Bezier", 6),
                                 value("TabLine", 7), value("LeadInLine", 8), value("LeadOutLine", 9),
                                 value("OvercutLine", 10), value("LeadInArc", 11))]
            .def("Clone", &Clone)
            .property("StartPoint3D", &luaMember<&vdSpan::StartPoint3D>::call)
            .property("EndPoint3D", &luaMember<&vdSpan::EndPoint3D>::call)
            .property("StartPoint2D", &luaMember<&vdSpan::StartPoint2D>::call)
            .property("EndPoint2D", &luaMember<&vdSpan::EndPoint2D>::call)
            .property("Type", &Type)
            .property("IsLineType", &luaMember<&vdSpan::IsLineType>::call)
            .property("IsArcType", &luaMember<&vdSpan::IsArcType>::call)
            .property("IsBezierType", &luaMember<&vdSpan::IsBezierType>::call)
            .property("IsLeadInType", &luaMember<&vdSpan::IsLeadInType>::call)
            .property("IsLeadOutType", &luaMember<&vdSpan::IsLeadOutType>::call)
            .property("IsOvercutType", &luaMember<&vdSpan::IsOvercutType>::call)
            .def("StartVector", &luaMember<&vdSpan::StartVector>::call)
            .def("EndVector", &luaMember<&vdSpan::EndVector>::call)
            .def("Reverse", &luaMember<&vdSpan::Reverse>::call)
            .def("GetLength", &luaMember<&vdSpan::GetLength>::call)
            .def("ChordLength", &luaMember<&vdSpan::ChordLength>::call)
            .def("ClosestDistSq", &ClosestDistSq)
            .def("PointAtParameter", &luaMember<&vdSpan::PointAtParameter>::call)
            .def("SetStartPoint3D", &luaMember<&vdSpan::SetStartPoint3D>::call)
            .def("SetEndPoint3D", &luaMember<&vdSpan::SetEndPoint3D>::call)
            .def("SetStartPoint2D", &luaMember<&vdSpan::SetStartPoint2D>::call)
            .def("SetEndPoint2D", &luaMember<&vdSpan::SetEndPoint2D>::call)
            .property("NumberOfControlPoints", &luaMember<&vdSpan::NumberOfControlPoints>::call)
            .def("GetControlPointPosition", &luaMember<&vdSpan::GetControlPointPosition>::call)
            .def("MoveControlPoint", &luaMember<&vdSpan::MoveControlPoint>::call),
        class_<vdLineSpan, vdSpan>("LineSpan")
            .def("__init", &InitLine)
            .def("__init", &InitLineOfType)
            .def("ClosestParameterToPoint", &luaMember<&vdLineSpan::ClosestParameterToPoint>::call),
        class_<vdArcSpan, vdSpan>("ArcSpan")
            .def("__init", &InitArcBulge)
            .def("__init", &InitArcCentre)
            .def("__init", &InitArcThrough)
            .property("Bulge", &luaMember<&vdArcSpan::Bulge>::call)
            .property("IsAntiClockwise", &luaMember<&vdArcSpan::IsAntiClockwise>::call)
            .property("IsCCW", &luaMember<&vdArcSpan::IsCCW>::call)
            .property("IsClockwise", &luaMember<&vdArcSpan::IsClockwise>::call)
            .property("IsCW", &luaMember<&vdArcSpan::IsCW>::call)
            .def("SetBulge", &SetBulge)
            .def("RadiusAndCentre", &RadiusAndCentre)
            .def("ArcMidPoint", &luaMember<&vdArcSpan::ArcMidPoint>::call)
            .def("CalculateArcAngleInRadians", &ArcAngle),
        class_<vdBezierSpan, vdSpan>("BezierSpan").def("__init", &InitBezier),
        class_<vdTabLineSpan, vdLineSpan>("TabLineSpan")
            .def("__init", &InitTabLine)
            .property("Thickness", &luaMember<&vdTabLineSpan::Thickness>::call, &SetThickness)
            .property("Is3D", &luaMember<&vdTabLineSpan::Is3D>::call)
            .property("StartZParameter", &luaMember<&vdTabLineSpan::StartZParameter>::call)
            .property("EndZParameter", &luaMember<&vdTabLineSpan::EndZParameter>::call)
            .def("Set3dTabParameters", &luaMember<&vdTabLineSpan::Set3dTabParameters>::call)
            .def("ApplyZParameters", &luaMember<&vdTabLineSpan::ApplyZParameters>::call),
        def("ArcBulgeFromRadiusAndCentre", &BulgeFromRadiusAndCentre), def("ArcBulgeFromMidPoint", &BulgeFromMidPoint),
        def("CastSpanToLineSpan", &Cast<vdLineSpan>), def("CastSpanToArcSpan", &Cast<vdArcSpan>),
        def("CastSpanToBezierSpan", &Cast<vdBezierSpan>), def("CastSpanToTabLineSpan", &Cast<vdTabLineSpan>))];
    return true;
}
} // namespace

LUA_MODULE_ENTRY(s_spanModule, L"luaSpan", RegisterSpan);
