// The script module "luaMaterialBlock": a read-only view of the job's material block (MaterialBlock), with the
// constants of its origin modes and the conversions between depths and absolute Z. It holds nothing: every member
// reads the application's block when it is called.

#include "luabindings/luaBindingSupport.h"
#include "machining/mcMaterialBlock.h"
#include "scripting/luaModuleRegistrar.h"

#include <luabind/class.hpp>
#include <luabind/function.hpp>

namespace {

// An empty handle for scripts: two MaterialBlock objects show the same block, and one kept across
// a change of material shows the new values.
struct luaMaterialBlock
{
};

// The reference is const, so the functions here can read the block but not change it. It is
// fetched on each call rather than stored.
const mcMaterialBlock& Block()
{
    return mcGetMaterialBlock();
}

bool InMM(const luaMaterialBlock&)
{
    return Block().IsInMM();
}
geBox3 MaterialBox(const luaMaterialBlock&)
{
    // Passed on without a test for an unset block, unlike the three sizes below.
    return Block().GetBox();
}
int ZOrigin(const luaMaterialBlock&)
{
    // Returned as a plain int, which a script compares with the class constants Z_TOP, Z_CENTRE
    // and Z_BOTTOM.
    return Block().GetZOrigin();
}
int XYOrigin(const luaMaterialBlock&)
{
    // Comparable in the same way with BLC, BRC, TRC, TLC and CENTRE.
    return Block().GetXYOrigin();
}
// The sizes are 0 while the block is unset (its box then has no extent).
double Thickness(const luaMaterialBlock&)
{
    return Block().IsUnset() ? 0.0 : Block().GetThickness();
}
double Width(const luaMaterialBlock&)
{
    return Block().IsUnset() ? 0.0 : Block().GetWidth();
}
double Height(const luaMaterialBlock&)
{
    return Block().IsUnset() ? 0.0 : Block().GetHeight();
}
double MaterialSurfaceZ(const luaMaterialBlock&)
{
    return Block().GetMaterialSurfaceZ();
}
gePoint3 BlcOrigin(const luaMaterialBlock&)
{
    // A 3D corner taken from the box, whereas ActualXYOrigin gives a 2D point that the block
    // supplies itself.
    return Block().GetBox().BLC();
}
gePoint2 ActualXYOrigin(const luaMaterialBlock&)
{
    return Block().GetActualXYOrigin();
}
double CalcAbsoluteZ(const luaMaterialBlock&, double z)
{
    // The block does the arithmetic at the time of the call. The script gets a plain number, which
    // does not follow later changes to the material.
    return Block().CalcAbsoluteZ(z);
}
double CalcAbsoluteZFromDepth(const luaMaterialBlock&, double depth)
{
    return Block().CalcAbsoluteZFromDepth(depth);
}
double CalcDepthFromAbsoluteZ(const luaMaterialBlock&, double z)
{
    return Block().CalcDepthFromAbsoluteZ(z);
}

bool RegisterMaterialBlock(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    // The constants take their values from the C++ enumerators, so they match what ZOrigin and
    // XYOrigin return; a new enumerator has to be added here by hand. The properties have no
    // setters, which makes them read-only to scripts.
    module(L)[(class_<luaMaterialBlock>("MaterialBlock")
                   .def(constructor<>())
                   .enum_("constants")[(value("Z_TOP", Z_TOP), value("Z_CENTRE", Z_CENTRE), value("Z_BOTTOM", Z_BOTTOM),
                                        value("BLC", BLC), value("BRC", BRC), value("TRC", TRC), value("TLC", TLC),
                                        value("CENTRE", CENTRE))]
                   .property("InMM", &InMM)
                   .property("MaterialBox", &MaterialBox)
                   .property("ZOrigin", &ZOrigin)
                   .property("XYOrigin", &XYOrigin)
                   .property("Thickness", &Thickness)
                   .property("Width", &Width)
                   .property("Height", &Height)
                   .property("MaterialSurfaceZ", &MaterialSurfaceZ)
                   .property("BlcOrigin", &BlcOrigin)
                   .property("ActualXYOrigin", &ActualXYOrigin)
                   .def("CalcAbsoluteZ", &CalcAbsoluteZ)
                   .def("CalcAbsoluteZFromDepth", &CalcAbsoluteZFromDepth)
                   .def("CalcDepthFromAbsoluteZ", &CalcDepthFromAbsoluteZ))];
    return true;
}
} // namespace

LUA_MODULE_ENTRY(s_materialBlockModule, L"luaMaterialBlock", RegisterMaterialBlock);
