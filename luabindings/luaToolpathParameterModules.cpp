// The script modules of the toolpath parameter records: prism carving, drilling, pocketing, profiling and
// V-bit carving settings, leads, ramps, tabs and the material setup. Each Lua class holds its own copy of the
// program's record, with the record's defaults; its properties read and write the record's fields. Numbers
// written must be finite and enumerations one of their codes, so a record never holds what no form could.

#include "luabindings/luaBindingSupport.h"
#include "luabindings/luaTool.h"
#include "machining/mcBevelCarveParameterData.h"
#include "machining/mcDrillParameterData.h"
#include "machining/mcKerfixParameterData.h"
#include "machining/mcLeadInOutData.h"
#include "machining/mcParameterSetEnums.h"
#include "machining/mcPocketParameterData.h"
#include "machining/mcProfileParameterData.h"
#include "machining/mcRampingData.h"
#include "machining/mcTabFormData.h"
#include "machining/mcToolpathPosData.h"
#include "scripting/luaModuleRegistrar.h"
#include "strategies/PrismCarvingToolpath.h"
#include "util/utMessageBox.h"

#include <luabind/class.hpp>
#include <luabind/function.hpp>

#include <cmath>
#include <type_traits>

namespace {
using luabind::object;

// ---- field adaptors ----------------------------------------------------------------------------------------

template <class C, auto F> struct Field;
// Splits the member pointer into its parts: C is the record Lua sees, B the class that declares
// the field and T the field's type. C and B are kept apart because a pointer to an inherited
// member has the base's type, even when it is written through the derived class.
template <class C, class B, class T, T B::*F> struct Field<C, F>
{
    static T Get(const C& c) { return c.*F; }
    static void Set(C& c, T value)
    {
        // The test is compiled only for floating-point fields, as other types have no infinity or
        // NaN to refuse. It throws ahead of the assignment, so a refused number leaves the field
        // with its old value.
        if constexpr (std::is_floating_point_v<T>) {
            if (!std::isfinite(value))
                throw luaBindingError("the value must be a finite number");
        }
        c.*F = value;
    }
};
// An integer field that Lua sees as a boolean.
template <class C, auto F> struct FlagField;
// Matches int32_t members only. Reading takes every nonzero value as true, while writing stores
// exactly 1 or 0: a field holding 2 reads as true, and writing that true back makes it 1.
template <class C, class B, int32_t B::*F> struct FlagField<C, F>
{
    static bool Get(const C& c) { return c.*F != 0; }
    static void Set(C& c, bool value) { c.*F = value ? 1 : 0; }
};
// An enumeration field: only its codes first .. last are taken.
template <class C, auto F, int First, int Last> struct CodeField;
// The bounds are part of the type, so the Get and Set of one property must be given the same First
// and Last. Lua passes plain integers on both sides, and the enumeration type stays inside the
// record.
template <class C, class B, class E, E B::*F, int First, int Last> struct CodeField<C, F, First, Last>
{
    static int Get(const C& c) { return int(c.*F); }
    static void Set(C& c, int value)
    {
        // Both ends are accepted and only the ends are compared, so the codes must run without
        // gaps from First to Last. With bounds 0 and 2, a write of 2 is stored while -1 and 3
        // throw. The test stands before the cast, so E is never made from a code outside the
        // range.
        if (value < First || value > Last)
            throw luaBindingError("the value is not one of the constants of the field");
        c.*F = E(value);
    }
};
// The record's name as 8-bit text.
template <class C, auto F> struct TextField;
// The record keeps a QString and the script a std::string; luaString and luaText convert at each
// read and write, so neither side holds on to the other's text.
template <class C, class B, QString B::*F> struct TextField<C, F>
{
    static std::string Get(const C& c) { return luaString(c.*F); }
    static void Set(C& c, const std::string& text) { c.*F = luaText(text); }
};

// The one name serves as both the C++ member and the Lua property, so renaming a member here also
// renames what scripts must write. The expansion starts with a dot and has to follow a class_
// expression.
#define KFX_FIELD(Class, name) .property(#name, &Field<Class, &Class::name>::Get, &Field<Class, &Class::name>::Set)
// Takes the Lua name separately because the base's members carry an m_ prefix that scripts don't
// see. The pointer is to a member of mcToolpathParameterData while the accessor works on Class,
// which is why Field tells the two apart.
#define KFX_BASE_FIELD(Class, name, member)                                                                            \
    .property(name, &Field<Class, &mcToolpathParameterData::member>::Get,                                              \
              &Field<Class, &mcToolpathParameterData::member>::Set)

// The fields that pocketing and profiling share.
template <class Class, class Registration> Registration& AddCommonFields(Registration&& r)
{
    using Base = mcToolpathParameterData;
    // The chain's result can be dropped because luabind's property() changes the registration it
    // is called on and returns that same object. UseNoseCone goes through FlagField since its
    // member is an int32_t, which Field would show to Lua as a number.
    r.property("Name", &TextField<Class, &Base::m_name>::Get, &TextField<Class, &Base::m_name>::Set)
        KFX_BASE_FIELD(Class, "StartDepth", m_startDepth) KFX_BASE_FIELD(Class, "CutDepth", m_cutDepth)
            KFX_BASE_FIELD(Class, "CutDirection", m_cutDirection) KFX_BASE_FIELD(Class, "Allowance", m_allowance)
                KFX_BASE_FIELD(Class, "Tolerance", m_tolerance) KFX_BASE_FIELD(Class, "PreserveArcs", m_preserveArcs)
                    KFX_BASE_FIELD(Class, "DoEngraving", m_doEngraving)
                        KFX_BASE_FIELD(Class, "EngravingStepover", m_engravingStepover)
                            .property("UseNoseCone", &FlagField<Class, &Base::m_useNoseCone>::Get,
                                      &FlagField<Class, &Base::m_useNoseCone>::Set)
                                KFX_BASE_FIELD(Class, "NumNoseConePasses", m_numNoseConePasses)
                                    KFX_BASE_FIELD(Class, "NoseConeDepth", m_noseConeDepth);
    // Hands back the caller's own registration so that more properties can be chained. The class_
    // is a temporary of the caller's expression, so the reference must be used up within that
    // expression, as both callers do inside module(L)[...].
    return r;
}

// ---- prism carving -----------------------------------------------------------------------------------------

// The depth at which the tool reaches the largest clearance of the selected closed vectors; 0, after "Invalid
// Tool" when asked, without a tool that can be made.
double CalculateMinimumBevelDepth(const mcBevelCarveParameterData&, const object& toolArgument, bool showMessage)
{
    // The record is only the receiver of the Lua method: none of its fields enter the calculation,
    // which works from the tool.
    luaTool* tool = nullptr;
    // Three outcomes: a Tool is used, nil or an object of another class counts as no tool and
    // gives 0, and any other kind of value, such as a number or a text, is an error.
    if (luabind::type(toolArgument) == LUA_TUSERDATA) {
        try {
            tool = luabind::object_cast<luaTool*>(toolArgument);
        } catch (const luabind::cast_failed&) {
            tool = nullptr;
        }
    } else if (luabind::type(toolArgument) != LUA_TNIL) {
        throw luaBindingError("CalculateMinimumBevelDepth: the tool must be a Tool");
    }
    // CreateTool runs only when the tool object has not been made yet, so an existing one is
    // reused. Past this test m_tool is used without another check, so a successful CreateTool has
    // to leave it set.
    if (!tool || (!tool->m_tool && !tool->CreateTool())) {
        if (showMessage)
            utMessageBox(QStringLiteral("Invalid Tool"), MB_OK);
        return 0.0;
    }
    // Reached only with a usable tool; the returns and the error above leave without noting a
    // change.
    luaNoteChange();
    const double depth = ComputeMinimumBevelDepth(tool->m_tool.get(), showMessage);
    // Scripts get a finite number in every case. A result of 0 can therefore mean no usable tool,
    // a calculation without a finite answer, or a depth that really is 0.
    return std::isfinite(depth) ? depth : 0.0;
}

// As in the other registrars here, a null state gives false before anything is registered.
bool RegisterPrismCarve(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    using C = mcBevelCarveParameterData;
    // module(L) without a name puts the class among Lua's globals, so scripts create it as
    // PrismCarveParameterData(). CreatePrismCarvingToolpath replaces Name with its own argument,
    // so a name set by the script lasts only until that call.
    module(L)[(class_<C>("PrismCarveParameterData")
                   .def(constructor<>())
                   .property("Name", &TextField<C, &C::Name>::Get, &TextField<C, &C::Name>::Set)
                       KFX_FIELD(C, StartDepth) KFX_FIELD(C, CutDepth) KFX_FIELD(C, CutDirection)
                   .def("CalculateMinimumBevelDepth", &CalculateMinimumBevelDepth))];
    return true;
}

// Name and the depths are bound as members named without a prefix, so this record does not go
// through AddCommonFields.
bool RegisterDrill(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    using C = mcDrillParameterData;
    module(L)[(class_<C>("DrillParameterData")
                   .def(constructor<>())
                   .property("Name", &TextField<C, &C::Name>::Get, &TextField<C, &C::Name>::Set)
                       KFX_FIELD(C, StartDepth) KFX_FIELD(C, CutDepth) KFX_FIELD(C, DoPeckDrill)
                           KFX_FIELD(C, PeckRetractGap) KFX_FIELD(C, ProjectToolpath))];
    return true;
}

// CreatePocketingToolpath overwrites both Name and UseAreaClearTool. If a script sets
// UseAreaClearTool to true but passes nil for the area clear tool, the flag is false when the
// calculator sees it.
bool RegisterPocket(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    using C = mcPocketParameterData;
    // The shared fields are added first and the chain goes on from the returned reference. The
    // constants become members of the Lua class, read as PocketParameterData.POCKET_INLAY. The
    // PROFILE_ values come from the record's own scope, apart from the global ones that profiling
    // uses.
    module(
        L)[(AddCommonFields<C>(class_<C>("PocketParameterData").def(constructor<>()))
                .enum_("constants")[(value("POCKET_NORMAL", POCKET_NORMAL), value("POCKET_INLAY", POCKET_INLAY),
                                     value("PROFILE_NONE", C::PROFILE_NONE), value("PROFILE_FIRST", C::PROFILE_FIRST),
                                     value("PROFILE_LAST", C::PROFILE_LAST))] KFX_FIELD(C, PocketMode)
                    KFX_FIELD(C, DoRasterClearance) KFX_FIELD(C, RasterAngle) KFX_FIELD(C, Do2ndRaster)
                        KFX_FIELD(C, ProfilePassType) KFX_FIELD(C, RasterAllowance) KFX_FIELD(C, DoRamping)
                            KFX_FIELD(C, RampDistance) KFX_FIELD(C, ProjectToolpath) KFX_FIELD(C, UseAreaClearTool))];
    return true;
}

bool RegisterProfile(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    using C = mcProfileParameterData;
    // Constants for several fields share the one class table, so their names must differ from one
    // another. ProfileSide is declared in the common base but added here rather than in
    // AddCommonFields, which keeps it off the pocketing class.
    module(L)[(AddCommonFields<C>(class_<C>("ProfileParameterData").def(constructor<>()))
                   .enum_("constants")[(
                       value("PROFILE_NORMAL", PROFILE_NORMAL), value("PROFILE_MALE_INLAY", PROFILE_MALE_INLAY),
                       value("PROFILE_STEPPED_MALE_INLAY", PROFILE_STEPPED_MALE_INLAY),
                       value("PROFILE_FEMALE_INLAY", PROFILE_FEMALE_INLAY), value("PROFILE_OUTSIDE", PROFILE_OUTSIDE),
                       value("PROFILE_INSIDE", PROFILE_INSIDE), value("PROFILE_ON", PROFILE_ON),
                       value("CLIMB_DIRECTION", CLIMB_DIRECTION),
                       value("CONVENTIONAL_DIRECTION", CONVENTIONAL_DIRECTION))] KFX_BASE_FIELD(C, "ProfileSide",
                                                                                                m_profileSide)
                       KFX_FIELD(C, ProfileMode) KFX_FIELD(C, KeepStartPoints) KFX_FIELD(C, CreateSquareCorners)
                           KFX_FIELD(C, CornerSharpen) KFX_FIELD(C, UseTabs) KFX_FIELD(C, TabLength)
                               KFX_FIELD(C, TabThickness) KFX_FIELD(C, Use3dTabs) KFX_FIELD(C, ProjectToolpath)
                                   KFX_FIELD(C, DoFluting) KFX_FIELD(C, InlayStepDepth) KFX_FIELD(C, InlayStepWidth))];
    return true;
}

bool RegisterKerfix(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    using C = mcKerfixParameterData;
    // CreateKerfixingToolpath writes its name argument into this record and into the pocket record
    // passed along with it.
    module(L)[(class_<C>("KerfixParameterData")
                   .def(constructor<>())
                   .property("Name", &TextField<C, &C::Name>::Get, &TextField<C, &C::Name>::Set) KFX_FIELD(
                       C, StartDepth) KFX_FIELD(C, DoFlatBottom) KFX_FIELD(C, FlatDepth) KFX_FIELD(C, UseAreaClearTool)
                       KFX_FIELD(C, Tolerance) KFX_FIELD(C, PreserveArcs) KFX_FIELD(C, ProjectToolpath))];
    return true;
}

bool RegisterLeadInOut(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    using C = mcLeadInOutData;
    // LeadType accepts codes from LINEAR_LEAD to CIRCULAR_LEAD, so those two must stay the lowest
    // and highest of the enumeration. The radius is bound by hand because KFX_FIELD would publish
    // the member's own spelling.
    module(L)[(
        class_<C>("LeadInOutData")
            .def(constructor<>())
            .enum_("constants")[(value("LINEAR_LEAD", LINEAR_LEAD), value("CIRCULAR_LEAD", CIRCULAR_LEAD))] KFX_FIELD(
                C, DoLeadIn) KFX_FIELD(C, DoLeadOut)
            .property("LeadType", &CodeField<C, &C::LeadType, LINEAR_LEAD, CIRCULAR_LEAD>::Get,
                      &CodeField<C, &C::LeadType, LINEAR_LEAD, CIRCULAR_LEAD>::Set) KFX_FIELD(C, LeadLength)
                KFX_FIELD(C, LinearLeadAngle)
            // Spelled as scripts have always known it.
            .property("CirularLeadRadius", &Field<C, &C::CircularLeadRadius>::Get,
                      &Field<C, &C::CircularLeadRadius>::Set) KFX_FIELD(C, OvercutDistance))];
    return true;
}

bool RegisterRamping(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    using C = mcRampingData;
    // The accepted ramp types are the range from RAMP_LINEAR to RAMP_SPIRAL, and RAMP_ZIG_ZAG
    // passes only because its code lies between them. A type added after RAMP_SPIRAL would be
    // refused until the upper bound is moved in both the getter and the setter.
    module(
        L)[(class_<C>("RampingData")
                .def(constructor<>())
                .enum_("constants")[(value("RAMP_LINEAR", RAMP_LINEAR), value("RAMP_ZIG_ZAG", RAMP_ZIG_ZAG),
                                     value("RAMP_SPIRAL", RAMP_SPIRAL), value("CONSTRAIN_DISTANCE", CONSTRAIN_DISTANCE),
                                     value("CONSTRAIN_ANGLE", CONSTRAIN_ANGLE))] KFX_FIELD(C, DoRamping)
                .property("RampType", &CodeField<C, &C::RampType, RAMP_LINEAR, RAMP_SPIRAL>::Get,
                          &CodeField<C, &C::RampType, RAMP_LINEAR, RAMP_SPIRAL>::Set)
                .property("RampConstraint", &CodeField<C, &C::RampConstraint, CONSTRAIN_DISTANCE, CONSTRAIN_ANGLE>::Get,
                          &CodeField<C, &C::RampConstraint, CONSTRAIN_DISTANCE, CONSTRAIN_ANGLE>::Set)
                    KFX_FIELD(C, RampDistance) KFX_FIELD(C, RampAngle) KFX_FIELD(C, RampMaxAngleDist)
                        KFX_FIELD(C, RampOnLeadIn) KFX_FIELD(C, DoFluting))];
    return true;
}

bool RegisterTabForm(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    using C = mcTabFormData;
    // Each setter stores its own field and touches no other, so scripts can set these in any
    // order.
    module(L)[(class_<C>("TabFormData")
                   .def(constructor<>()) KFX_FIELD(C, AutoTabTypeIndex) KFX_FIELD(C, NumTabs) KFX_FIELD(C, TabDistance)
                       KFX_FIELD(C, MinNumTabs) KFX_FIELD(C, MaxNumTabs) KFX_FIELD(C, TabAtStart))];
    return true;
}

// ---- material setup ----------------------------------------------------------------------------------------

double Finite(double value, const char* member)
{
    // Returns the value so that it can wrap an argument in place, and puts the member's name in
    // the message, which the general Field setter cannot do.
    if (!std::isfinite(value))
        throw luaBindingError(std::string(member) + ": the value must be a finite number");
    return value;
}
void SetHomePosition(mcToolpathPosData& p, double x, double y, double z)
{
    // The record gets single precision: 0.1 is stored as the nearest float, about 0.100000001, so
    // a script should not compare HomeX for equality with the number it passed.
    p.m_homeX = float(Finite(x, "SetHomePosition"));
    p.m_homeY = float(Finite(y, "SetHomePosition"));
    p.m_homeZ = float(Finite(z, "SetHomePosition"));
}
void EnsureHomeZIsSafe(mcToolpathPosData& p)
{
    // SetHomePosition stores z as given and does not call this, so a script that wants the
    // adjustment has to ask for it after setting the position.
    p.EnsureHomeZIsSafe();
}
double HomeX(const mcToolpathPosData& p)
{
    // The home coordinates are registered without setters; X, Y and Z change together through
    // SetHomePosition.
    return p.m_homeX;
}
double HomeY(const mcToolpathPosData& p)
{
    return p.m_homeY;
}
double HomeZ(const mcToolpathPosData& p)
{
    return p.m_homeZ;
}
double HomeA(const mcToolpathPosData& p)
{
    return p.m_homeA;
}
double SafeZ(const mcToolpathPosData& p)
{
    // Asked of the record at each read and registered without a setter; the value scripts can
    // write is SafeZGap.
    return p.GetSafeZ();
}
double GetSafeZGap(const mcToolpathPosData& p)
{
    return p.GetSafeZGap();
}
void SetSafeZGap(mcToolpathPosData& p, double gap)
{
    // The sign is dropped, so -5 is stored as 5. Finite has to come first because fabs keeps NaN
    // and infinity as they are.
    p.SetSafeZGap(std::fabs(Finite(gap, "SafeZGap")));
}
double GetStartZGap(const mcToolpathPosData& p)
{
    return p.GetStartZGap();
}
void SetStartZGap(mcToolpathPosData& p, double gap)
{
    // Same rule as SafeZGap: -2.5 becomes 2.5, and a number that is not finite throws before the
    // record is touched.
    p.SetStartZGap(std::fabs(Finite(gap, "StartZGap")));
}

bool RegisterToolpathPos(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    using C = mcToolpathPosData;
    // Properties given only a getter are read-only in Lua. Writing InMM just stores the flag and
    // converts nothing: a home X of 25.4 still reads as about 25.4 afterwards.
    module(L)[(class_<C>("ToolpathPosData")
                   .def(constructor<>())
                   .def("SetHomePosition", &SetHomePosition)
                   .def("EnsureHomeZIsSafe", &EnsureHomeZIsSafe)
                   .property("HomeX", &HomeX)
                   .property("HomeY", &HomeY)
                   .property("HomeZ", &HomeZ)
                   .property("HomeA", &HomeA)
                   .property("SafeZ", &SafeZ)
                   .property("InMM", &Field<C, &C::m_inMM>::Get, &Field<C, &C::m_inMM>::Set)
                   .property("SafeZGap", &GetSafeZGap, &SetSafeZGap)
                   .property("StartZGap", &GetStartZGap, &SetStartZGap))];
    return true;
}

#undef KFX_FIELD
#undef KFX_BASE_FIELD
} // namespace

// Each entry ties a module name to its registrar. The registrars are local to this source file, so
// the entries have to stay here with them.
LUA_MODULE_ENTRY(s_kerfixModule, L"luaKerfixParameterData", RegisterKerfix);
LUA_MODULE_ENTRY(s_toolpathPosModule, L"luaToolpathPosData", RegisterToolpathPos);
LUA_MODULE_ENTRY(s_tabFormModule, L"luaTabFormData", RegisterTabForm);
LUA_MODULE_ENTRY(s_rampingModule, L"luaRampingData", RegisterRamping);
LUA_MODULE_ENTRY(s_profileModule, L"luaProfileParameterData", RegisterProfile);
LUA_MODULE_ENTRY(s_pocketModule, L"luaPocketParameterData", RegisterPocket);
LUA_MODULE_ENTRY(s_leadInOutModule, L"luaLeadInOutData", RegisterLeadInOut);
LUA_MODULE_ENTRY(s_drillModule, L"luaDrillParameterData", RegisterDrill);
// The module name and the class name differ: this module registers the class
// PrismCarveParameterData. Scripts depend on both names, so neither can be changed to match the
// other.
LUA_MODULE_ENTRY(s_prismCarveModule, L"luaBevelCarveParameterData", RegisterPrismCarve);
