// The script module "luaTool": a script's tool (Tool), cutting data that makes the program's tool object when
// asked. Each tool object made is new, with an identity of its own, and the Tool takes that identity.

#include "luabindings/luaTool.h"

#include "luabindings/luaBindingSupport.h"
#include "machining/mcBallNoseTool.h"
#include "machining/mcDrillTool.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcVBitTool.h"
#include "scripting/luaModuleRegistrar.h"
#include "util/utUuid.h"

#include <luabind/class.hpp>
#include <luabind/function.hpp>

#include <cmath>
#include <memory>

namespace {
using luabind::argument;
using luabind::object;

constexpr double kDefaultVBitAngle = 90.0;
// A V-bit's included angle lies strictly between these (degrees).
constexpr double kMinVBitAngle = 0.0, kMaxVBitAngle = 179.0;
constexpr double kMMPerInch = 25.4;
// The highest code CheckedType accepts. A tool type added with a higher code would turn into an
// end mill until this constant follows it.
constexpr int kLastToolType = RADIUSED_FLAT_ENGRAVING;

// A type outside the known codes is an end mill.
mcToolType CheckedType(const object* type)
{
    if (!type || luabind::type(*type) == LUA_TNIL)
        return END_MILL;
    if (luabind::type(*type) != LUA_TNUMBER)
        throw luaBindingError("Tool: the tool type must be a number");
    // Read as a double, not an int, so that a fraction is seen: 2.5 gives END_MILL instead of
    // being cut to 2. The range test runs before the conversion to int, and NaN fails it.
    const double code = luabind::object_cast<double>(*type);
    return code >= 0 && code <= kLastToolType && code == std::floor(code) ? mcToolType(int(code)) : END_MILL;
}

// The name and the type given (null: left out).
void MakeTool(const argument& self, const object* name, const object* type)
{
    // Held by a unique_ptr until luaInit takes it, because a bad name or type throws below and the
    // half-made tool must then be freed.
    auto tool = std::make_unique<luaTool>();
    if (name && luabind::type(*name) == LUA_TSTRING) {
        const std::string text = luabind::object_cast<std::string>(*name);
        if (!text.empty())
            tool->SetName(text.c_str());
    } else if (name && luabind::type(*name) != LUA_TNIL) {
        throw luaBindingError("Tool: the name must be a text");
    }
    tool->m_type = CheckedType(type);
    luaInit(self, tool.release());
}
void InitTool(const argument& self, const object& name, const object& type)
{
    MakeTool(self, &name, &type);
}
// luabind picks among the three Init functions by argument count; here the missing type is marked
// by a null pointer, which CheckedType turns into END_MILL.
void InitNamed(const argument& self, const object& name)
{
    MakeTool(self, &name, nullptr);
}
void InitEmpty(const argument& self)
{
    MakeTool(self, nullptr, nullptr);
}

luaTool* Checked(luaTool* t, const char* member)
{
    return luaCheck(t, member);
}
const luaTool* Checked(const luaTool* t, const char* member)
{
    return luaCheck(t, member);
}
// Refuses NaN and the infinities, which a script gets from 0/0 or 1/0, before they reach the
// cutting data. Zero and negative numbers pass; CreateTool tests the diameter itself.
double Finite(double value, const char* member)
{
    if (!std::isfinite(value))
        throw luaBindingError(std::string(member) + ": the value must be a finite number");
    return value;
}

bool CreateTool(luaTool* t)
{
    luaTool& tool = *Checked(t, "CreateTool");
    // Noted before the attempt, since CreateTool drops an existing tool object even when it then
    // returns false.
    luaNoteChange();
    return tool.CreateTool();
}
int ToolType(const luaTool* t)
{
    return Checked(t, "ToolType")->m_type;
}
object Name(lua_State* L, const luaTool* t)
{
    const luaTool& tool = *Checked(t, "Name");
    // The name is read from the tool object, not from the cutting data, so it is nil until
    // CreateTool has succeeded or when the last attempt failed.
    if (!tool.m_tool)
        return object();
    return object(L, luaString(tool.m_tool->GetName()));
}

// The cutting data fields, each checked on the way in.
template <double mcToolData::*F> double GetDouble(const luaTool* t)
{
    return Checked(t, "Tool")->*F;
}
// F points to one field of the cutting data, so each property gets an instance of its own. When
// Finite throws, the field keeps its old value. m_tool is left alone here; CreateTool makes a new
// tool object from the changed data.
template <double mcToolData::*F> void SetDouble(luaTool* t, double value)
{
    Checked(t, "Tool")->*F = Finite(value, "Tool");
}
template <int32_t mcToolData::*F> int GetInt(const luaTool* t)
{
    return Checked(t, "Tool")->*F;
}
template <int32_t mcToolData::*F> void SetInt(luaTool* t, int value)
{
    Checked(t, "Tool")->*F = value;
}
bool GetInMM(const luaTool* t)
{
    return Checked(t, "InMM")->m_inMM;
}
// Changes the flag and nothing else: a diameter of 6 stays 6 and then counts as inches. A script
// that wants the numbers converted has to call ConvertValueToUnits while the old flag still
// stands.
void SetInMM(luaTool* t, bool inMM)
{
    Checked(t, "InMM")->m_inMM = inMM;
}
int GetRateUnits(const luaTool* t)
{
    return Checked(t, "RateUnits")->m_rateUnits;
}
void SetRateUnits(luaTool* t, int units)
{
    // Tested before the cast, so a number outside the enum is not stored. The test relies on
    // MM_SEC being the lowest unit and FEET_MIN the highest.
    if (units < MM_SEC || units > FEET_MIN)
        throw luaBindingError("RateUnits: not a feed rate unit (0 to 5)");
    Checked(t, "RateUnits")->m_rateUnits = mcFeedRateUnits(units);
}
double GetVBitAngle(const luaTool* t)
{
    return Checked(t, "VBit_Angle")->m_vbitAngle;
}
// A finite angle is stored whatever its size, 200 included; the limits are applied in CreateTool,
// and there for a V-bit alone.
void SetVBitAngle(luaTool* t, double angle)
{
    Checked(t, "VBit_Angle")->m_vbitAngle = Finite(angle, "VBit_Angle");
}

// The tool's own parameter list.
void ParSetDouble(luaTool* t, const std::string& name, double v)
{
    Checked(t, "SetDouble")->SetDouble(luaText(name), v);
}
void ParSetInt(luaTool* t, const std::string& name, int v)
{
    Checked(t, "SetInt")->SetInt(luaText(name), v);
}
void ParSetBool(luaTool* t, const std::string& name, bool v)
{
    Checked(t, "SetBool")->SetBool(luaText(name), v);
}
void ParSetString(luaTool* t, const std::string& name, const std::string& v)
{
    Checked(t, "SetString")->SetString(luaText(name), luaText(v));
}
bool ParExists(const luaTool* t, const std::string& name, int type)
{
    return Checked(t, "ParameterExists")->ParameterExists(luaText(name), utParameterType(type));
}
double ParGetDouble(luaTool* t, const std::string& name, double def, bool add)
{
    return Checked(t, "GetDouble")->GetDouble(luaText(name), def, add);
}
int ParGetInt(luaTool* t, const std::string& name, int def, bool add)
{
    return Checked(t, "GetInt")->GetInt(luaText(name), def, add);
}
bool ParGetBool(luaTool* t, const std::string& name, bool def, bool add)
{
    return Checked(t, "GetBool")->GetBool(luaText(name), def, add);
}
std::string ParGetString(luaTool* t, const std::string& name, const object& def, bool add)
{
    // Stays empty for a nil default, so a script may pass nil when it has no fallback text; a
    // table or a boolean raises the error below.
    QString fallback;
    if (luabind::type(def) == LUA_TSTRING || luabind::type(def) == LUA_TNUMBER)
        fallback = luaText(luabind::object_cast<std::string>(def));
    else if (luabind::type(def) != LUA_TNIL && luabind::type(def) != LUA_TNONE)
        throw luaBindingError("GetString: the default must be a text");
    return luaString(Checked(t, "GetString")->GetParameterList().GetString(luaText(name), fallback, add));
}

double ConvertValueToUnits(const luaTool* t, double value, bool inMM)
{
    const luaTool& tool = *Checked(t, "ConvertValueToUnits");
    // value is in the tool's own units and inMM names the wanted ones. For a tool in millimetres,
    // 12.7 with inMM false gives 0.5; for one in inches, 0.5 with inMM true gives 12.7.
    if (inMM == tool.m_inMM)
        return value;
    return tool.m_inMM ? value / kMMPerInch : value * kMMPerInch;
}

bool RegisterTool(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    // The script methods SetDouble, GetDouble, SetInt and GetInt are the Par functions for named
    // parameters; the templates of those names serve the properties. ToolType and Name have no
    // setter, so a script cannot change the kind after construction.
    module(
        L)[(class_<luaTool, fwObject>("Tool")
                .def("__init", &InitTool)
                .def("__init", &InitNamed)
                .def("__init", &InitEmpty)
                .enum_("constants")[(value("BALL_NOSE", BALL_NOSE), value("END_MILL", END_MILL),
                                     value("RADIUSED_END_MILL", RADIUSED_END_MILL), value("VBIT", VBIT),
                                     value("ENGRAVING", ENGRAVING), value("RADIUSED_ENGRAVING", RADIUSED_ENGRAVING),
                                     value("THROUGH_DRILL", THROUGH_DRILL), value("BRAD_POINT_DRILL", BRAD_POINT_DRILL),
                                     value("FORM_TOOL", FORM_TOOL), value("DIAMOND_DRAG", DIAMOND_DRAG),
                                     value("RADIUSED_FLAT_ENGRAVING", RADIUSED_FLAT_ENGRAVING))]
                .enum_("units")[(value("MM_SEC", MM_SEC), value("MM_MIN", MM_MIN), value("METRES_MIN", METRES_MIN),
                                 value("INCHES_SEC", INCHES_SEC), value("INCHES_MIN", INCHES_MIN),
                                 value("FEET_MIN", FEET_MIN))]
                .def("CreateTool", &CreateTool)
                .property("ToolType", &ToolType)
                .property("Name", &Name)
                .property("InMM", &GetInMM, &SetInMM)
                .property("ToolDia", &GetDouble<&mcToolData::m_diameter>, &SetDouble<&mcToolData::m_diameter>)
                .property("Stepdown", &GetDouble<&mcToolData::m_stepdown>, &SetDouble<&mcToolData::m_stepdown>)
                .property("Stepover", &GetDouble<&mcToolData::m_stepover>, &SetDouble<&mcToolData::m_stepover>)
                .property("ClearStepover", &GetDouble<&mcToolData::m_clearStepover>,
                          &SetDouble<&mcToolData::m_clearStepover>)
                .property("FeedRate", &GetDouble<&mcToolData::m_feedRate>, &SetDouble<&mcToolData::m_feedRate>)
                .property("PlungeRate", &GetDouble<&mcToolData::m_plungeRate>, &SetDouble<&mcToolData::m_plungeRate>)
                .property("RateUnits", &GetRateUnits, &SetRateUnits)
                .property("SpindleSpeed", &GetInt<&mcToolData::m_spindleSpeed>, &SetInt<&mcToolData::m_spindleSpeed>)
                .property("ToolNumber", &GetInt<&mcToolData::m_toolNumber>, &SetInt<&mcToolData::m_toolNumber>)
                .property("VBit_Angle", &GetVBitAngle, &SetVBitAngle)
                .def("SetDouble", &ParSetDouble)
                .def("SetInt", &ParSetInt)
                .def("SetBool", &ParSetBool)
                .def("SetString", &ParSetString)
                .def("ParameterExists", &ParExists)
                .def("GetDouble", &ParGetDouble)
                .def("GetInt", &ParGetInt)
                .def("GetBool", &ParGetBool)
                .def("GetString", &ParGetString)
                .def("ConvertValueToUnits", &ConvertValueToUnits))];
    return true;
}
} // namespace

luaTool::luaTool() : m_vbitAngle(kDefaultVBitAngle)
{
    utUuidCreate(&m_id);
}

luaTool::~luaTool() = default;

bool luaTool::CreateTool()
{
    // The old object goes before any check, so a failed call leaves the Tool without one. The
    // fresh identifier keeps the Tool from carrying the identity of an object that is gone.
    if (m_tool) {
        m_tool.reset();
        utUuidCreate(&m_id);
    }
    // Written as a negation so that NaN is refused along with zero and negative diameters;
    // isfinite adds infinity.
    if (!(m_diameter > 0.0) || !std::isfinite(m_diameter))
        return false;
    std::unique_ptr<mcTool> made;
    switch (m_type) {
    case BALL_NOSE:
        made = std::make_unique<mcBallNoseTool>(*this);
        break;
    case END_MILL:
        made = std::make_unique<mcEndMillTool>(*this, /*length=*/0.0, /*tapered=*/false);
        break;
    case VBIT:
        // Both limits are excluded: 178.9 is accepted, 0 and 179 are not, and NaN fails through
        // the negation.
        if (!(m_vbitAngle > kMinVBitAngle && m_vbitAngle < kMaxVBitAngle))
            return false;
        made = std::make_unique<mcVBitTool>(m_vbitAngle, *this);
        break;
    case THROUGH_DRILL:
        made = std::make_unique<mcDrillTool>(*this, m_vbitAngle);
        break;
    default:
        return false;
    }
    // A tool without its profile tables cannot cut.
    if (!made->HasProfileTables())
        return false;
    // Read before the move, which leaves made empty. From here on the Tool and its tool object
    // share one identifier.
    m_id = made->GetUUID();
    m_tool = std::move(made);
    return true;
}

std::unique_ptr<luaTool> luaTool::Wrap(std::unique_ptr<mcTool> tool)
{
    if (!tool)
        return nullptr;
    auto wrapped = std::make_unique<luaTool>();
    wrapped->CopyFrom(tool->GetToolData(), tool->GetToolData().m_inMM);
    wrapped->m_id = tool->GetUUID();
    wrapped->m_type = tool->GetType();
    // A 60-degree V-bit keeps its 60; a ball nose gets 90 and its own angle is not asked for.
    wrapped->m_vbitAngle = tool->GetType() == VBIT ? tool->GetAngle() : kDefaultVBitAngle;
    // Moved last, because the lines above still read from tool, which is empty afterwards.
    wrapped->m_tool = std::move(tool);
    return wrapped;
}

LUA_MODULE_ENTRY(s_toolModule, L"luaTool", RegisterTool);
