// The script modules "luaToolpathManager" and "luaExternalToolpath": toolpaths made in the job by the program's
// calculators from records the script filled, and toolpaths built straight from a script's contour group. Every
// toolpath goes into the process-wide toolpath manager; the script gets the new toolpath's identifier.
//
// The Create methods read their arguments themselves, so a missing name, record or tool gives nil rather than a
// Lua error; an argument of the wrong class is a Lua error naming the method.

#include "app/KorvaneCadDoc.h"
#include "geometry/vdContourGroup.h"
#include "luabindings/luaBindingSupport.h"
#include "luabindings/luaTool.h"
#include "luabindings/luaUUID.h"
#include "machining/mcBevelCarveParameterData.h"
#include "machining/mcContourGroupToolpath.h"
#include "machining/mcDrillParameterData.h"
#include "machining/mcKerfixParameterData.h"
#include "machining/mcLeadInOutData.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcPocketParameterData.h"
#include "machining/mcProfileParameterData.h"
#include "machining/mcRampingData.h"
#include "machining/mcTabFormData.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "scripting/luaModuleRegistrar.h"
#include "strategies/DrillingToolpath.h"
#include "strategies/ImportedToolpathEdit.h"
#include "strategies/KerfixToolpath.h"
#include "strategies/PocketToolpath.h"
#include "strategies/PrismCarvingToolpath.h"
#include "strategies/ProfileToolpath.h"

#include <luabind/class.hpp>
#include <luabind/function.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
using luabind::object;

// The "ToolpathType" of the toolpaths built from a script's contours.
constexpr const char* kExternalToolpathType = "luaExternalToolpath";

// No data of its own.
struct luaToolpathManager
{
};

// The records and options of ExternalToolpath.
struct luaExternalToolpathOptions
{
    double StartDepth = 0.0;
    bool CreatePreview = false;
};

// A toolpath built from a script's contour group, held until the manager takes it.
class luaExternalToolpath : public fwObject
{
public:
    std::unique_ptr<mcContourGroupToolpath> m_toolpath;
};

// ---- arguments -----------------------------------------------------------------------------------------------

// The object at `index`, null for nil or nothing; a Lua error for another kind of value.
template <class T> T* Optional(lua_State* L, int index, const char* member)
{
    if (lua_isnoneornil(L, index))
        return nullptr;
    return luaArg<T>(L, index, member);
}

// The name at `index`; empty when it is missing or not a text.
QString NameArg(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TSTRING)
        return QString();
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return luaText(std::string(text, length));
}

// A tool that has its tool object, made now when needed; null when there is none.
const mcTool* ReadyTool(luaTool* tool)
{
    if (!tool || (!tool->m_tool && !tool->CreateTool()))
        return nullptr;
    return tool->m_tool.get();
}

// The arguments of a Create method in their order, after the manager itself.
struct CreateArguments
{
    lua_State* L;
    const char* member;
    int next = 2;
    QString Name() { return NameArg(L, next++); }
    template <class T> T* Next() { return Optional<T>(L, next++, member); }
    bool Flag() { return lua_toboolean(L, next++) != 0; }
};

// The identifier of the toolpath made, or nil.
int PushResult(lua_State* L, const mcToolpath* toolpath)
{
    if (!toolpath)
        lua_pushnil(L);
    else
        object(L, luaUUID(toolpath->GetUUID())).push(L);
    return 1;
}

// ---- ToolpathManager ------------------------------------------------------------------------------------------

// (self, name, Tool, ProfileParameterData, RampingData, LeadInOutData, ToolpathPosData, create2dPreview,
// interactive)
int CreateProfiling(lua_State* L)
{
    CreateArguments a{L, "CreateProfilingToolpath"};
    const QString name = a.Name();
    luaTool* tool = a.Next<luaTool>();
    auto* profile = a.Next<mcProfileParameterData>();
    auto* ramping = a.Next<mcRampingData>();
    auto* leads = a.Next<mcLeadInOutData>();
    auto* position = a.Next<mcToolpathPosData>();
    const bool preview = a.Flag(), interactive = a.Flag();
    luaNoteChange();
    const mcTool* made = nullptr;
    if (name.isEmpty() || !profile || !ramping || !leads || !position || !(made = ReadyTool(tool)))
        return PushResult(L, nullptr);
    profile->m_name = name;
    const mcTabFormData tabs;
    return PushResult(
        L, CalculateProfileToolpath(interactive, *profile, tabs, *ramping, *leads, *position, made, nullptr, preview));
}

// (self, name, Tool, area clear Tool or nil, PocketParameterData, ToolpathPosData, create2dPreview, interactive)
int CreatePocketing(lua_State* L)
{
    CreateArguments a{L, "CreatePocketingToolpath"};
    const QString name = a.Name();
    luaTool* tool = a.Next<luaTool>();
    luaTool* clearTool = a.Next<luaTool>();
    auto* pocket = a.Next<mcPocketParameterData>();
    auto* position = a.Next<mcToolpathPosData>();
    const bool preview = a.Flag(), interactive = a.Flag();
    luaNoteChange();
    const mcTool* made = nullptr;
    if (name.isEmpty() || !pocket || !position || !(made = ReadyTool(tool)))
        return PushResult(L, nullptr);
    const mcTool* clearing = nullptr;
    if (clearTool && !(clearing = ReadyTool(clearTool)))
        return PushResult(L, nullptr);
    pocket->m_name = name;
    pocket->UseAreaClearTool = clearing != nullptr;
    if (clearing)
        utUuidCreate(&pocket->AssociationUUID);
    return PushResult(L, CalculatePocketToolpath(interactive, *pocket, *position, made, clearing, nullptr, preview));
}

// (self, name, Tool, DrillParameterData, ToolpathPosData, create2dPreview, interactive)
int CreateDrilling(lua_State* L)
{
    CreateArguments a{L, "CreateDrillingToolpath"};
    const QString name = a.Name();
    luaTool* tool = a.Next<luaTool>();
    auto* drill = a.Next<mcDrillParameterData>();
    auto* position = a.Next<mcToolpathPosData>();
    const bool preview = a.Flag(), interactive = a.Flag();
    luaNoteChange();
    const mcTool* made = nullptr;
    if (name.isEmpty() || !drill || !position || !(made = ReadyTool(tool)))
        return PushResult(L, nullptr);
    drill->Name = name;
    return PushResult(L, CalculateDrillingToolpath(interactive, *drill, *position, made, preview));
}

// (self, name, Tool, PrismCarveParameterData, ToolpathPosData, create2dPreview, interactive)
int CreatePrismCarving(lua_State* L)
{
    CreateArguments a{L, "CreatePrismCarvingToolpath"};
    const QString name = a.Name();
    luaTool* tool = a.Next<luaTool>();
    auto* prism = a.Next<mcBevelCarveParameterData>();
    auto* position = a.Next<mcToolpathPosData>();
    const bool preview = a.Flag(), interactive = a.Flag();
    luaNoteChange();
    const mcTool* made = nullptr;
    if (name.isEmpty() || !prism || !position || !(made = ReadyTool(tool)))
        return PushResult(L, nullptr);
    prism->Name = name;
    return PushResult(L, CalculatePrismCarvingToolpath(interactive, prism, position, made, nullptr, preview));
}

// (self, name, Tool, area clear Tool or nil, KerfixParameterData, PocketParameterData, ToolpathPosData,
// create2dPreview, interactive)
int CreateKerfixing(lua_State* L)
{
    CreateArguments a{L, "CreateKerfixingToolpath"};
    const QString name = a.Name();
    luaTool* tool = a.Next<luaTool>();
    luaTool* clearTool = a.Next<luaTool>();
    auto* carving = a.Next<mcKerfixParameterData>();
    auto* pocket = a.Next<mcPocketParameterData>();
    auto* position = a.Next<mcToolpathPosData>();
    const bool preview = a.Flag(), interactive = a.Flag();
    luaNoteChange();
    const mcTool* made = nullptr;
    if (name.isEmpty() || !carving || !pocket || !position || !(made = ReadyTool(tool)))
        return PushResult(L, nullptr);
    const mcTool* clearing = nullptr;
    if (clearTool && !(clearing = ReadyTool(clearTool)))
        return PushResult(L, nullptr);
    carving->Name = name;
    pocket->m_name = name;
    // The carving and its area clearance are one association.
    utUuidCreate(&carving->AssociationUUID);
    pocket->UseAreaClearTool = clearing != nullptr;
    if (clearing)
        pocket->AssociationUUID = carving->AssociationUUID;
    return PushResult(
        L, CalculateKerfixToolpath(interactive, *carving, *pocket, *position, made, clearing, nullptr, preview));
}

// False for a missing ExternalToolpath or one that holds no toolpath; otherwise the manager takes its toolpath.
bool AddExternalToolpath(luaToolpathManager*, luaExternalToolpath* external)
{
    luaNoteChange();
    if (!external || !external->m_toolpath)
        return false;
    return mcGetToolpathManager().AddToolpath(external->m_toolpath.release());
}

// ---- ExternalToolpath -----------------------------------------------------------------------------------------

template <class T> T* Cast(const object& value, const char* what)
{
    const int type = luabind::type(value);
    if (type == LUA_TNIL || type == LUA_TNONE)
        return nullptr;
    T* result = nullptr;
    if (type == LUA_TUSERDATA) {
        try {
            result = luabind::object_cast<T*>(value);
        } catch (const luabind::cast_failed&) {
            result = nullptr;
        }
    }
    if (!result)
        throw luaBindingError(std::string("ExternalToolpath: the ") + what + " has the wrong class");
    return result;
}

// Builds the toolpath at the options' start depth: the contours' Z counts from that depth.
void BuildExternal(luaExternalToolpath& external, const QString& name, luaTool* tool, const mcToolpathPosData* position,
                   const luaExternalToolpathOptions* options, const vdContourGroup* group)
{
    if (name.isEmpty() || !group || group->IsEmpty() || !position || !options)
        return;
    const mcTool* made = ReadyTool(tool);
    if (!made)
        return;
    mcToolpathDepths depths;
    depths.AddDepth(0.0);
    depths.m_startDepth = options->StartDepth;
    auto toolpath = std::make_unique<mcContourGroupToolpath>(name, made->Clone(made->IsInMM()), depths,
                                                             /*levelByLevel=*/false, /*wholeGroupPerLevel=*/false,
                                                             *position, nullptr, group, nullptr);
    if (toolpath->IsEmpty())
        return;
    StoreImportedToolpathParameters(QString::fromLatin1(kExternalToolpathType), toolpath.get(), options->StartDepth);
    KorvaneCadDoc* doc = luaGetOpenDocument();
    if (options->CreatePreview && doc) {
        const bool inMM = mcGetMaterialBlock().IsInMM();
        const float depth = float(options->StartDepth);
        const double radius = std::min(double(made->GetRadius(inMM)), double(made->GetRadiusAtDepth(depth, inMM)));
        const double width = std::isfinite(radius) && radius > 0.0 ? 2.0 * radius : 0.0;
        const UUID id = toolpath->GetUUID();
        doc->SetToolpathPreview(group->Clone(), &id, width > 0.0 ? 0 : 1, width, inMM, false);
    }
    external.m_toolpath = std::move(toolpath);
}

void InitExternal(const luabind::argument& self, const object& name, const object& tool, const object& position,
                  const object& options, const object& group)
{
    auto external = std::make_unique<luaExternalToolpath>();
    const QString text =
        luabind::type(name) == LUA_TSTRING ? luaText(luabind::object_cast<std::string>(name)) : QString();
    luaTool* t = Cast<luaTool>(tool, "tool");
    auto* p = Cast<mcToolpathPosData>(position, "material setup");
    auto* o = Cast<luaExternalToolpathOptions>(options, "options record");
    auto* g = Cast<vdContourGroup>(group, "contour group");
    luaNoteChange();
    BuildExternal(*external, text, t, p, o, g);
    luaInit(self, external.release());
}

bool Error(const luaExternalToolpath* external)
{
    return !luaCheck(external, "Error")->m_toolpath;
}

bool RegisterToolpathManager(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    module(L)[(class_<luaToolpathManager>("ToolpathManager")
                   .def(constructor<>())
                   .def("AddExternalToolpath", &AddExternalToolpath))];
    luaAddRawMethod(L, "ToolpathManager", "CreateProfilingToolpath", &luaRaw<&CreateProfiling>);
    luaAddRawMethod(L, "ToolpathManager", "CreatePocketingToolpath", &luaRaw<&CreatePocketing>);
    luaAddRawMethod(L, "ToolpathManager", "CreateDrillingToolpath", &luaRaw<&CreateDrilling>);
    luaAddRawMethod(L, "ToolpathManager", "CreatePrismCarvingToolpath", &luaRaw<&CreatePrismCarving>);
    luaAddRawMethod(L, "ToolpathManager", "CreateKerfixingToolpath", &luaRaw<&CreateKerfixing>);
    return true;
}

double GetStartDepth(const luaExternalToolpathOptions& o)
{
    return o.StartDepth;
}
void SetStartDepth(luaExternalToolpathOptions& o, double depth)
{
    if (!std::isfinite(depth))
        throw luaBindingError("StartDepth: the value must be a finite number");
    o.StartDepth = depth;
}

bool RegisterExternalToolpath(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    using O = luaExternalToolpathOptions;
    module(L)[(
        class_<O>("ExternalToolpathOptions")
            .def(constructor<>())
            .property("StartDepth", &GetStartDepth, &SetStartDepth)
            .def_readwrite("CreatePreview", &O::CreatePreview),
        class_<luaExternalToolpath, fwObject>("ExternalToolpath").def("__init", &InitExternal).def("Error", &Error))];
    return true;
}
} // namespace

LUA_MODULE_ENTRY(s_toolpathManagerModule, L"luaToolpathManager", RegisterToolpathManager);
LUA_MODULE_ENTRY(s_externalToolpathModule, L"luaExternalToolpath", RegisterExternalToolpath);
