#pragma once
// A script's tool: cutting data with a type and a V-bit angle, and the program's tool object made from them on
// request (owned; none until made). The prism depth calculation and the toolpath functions take it.

#include "machining/mcTool.h"
#include "machining/mcToolData.h"
#include "platform/fw/fwGuid.h"

#include <memory>

class luaTool : public mcToolData
{
public:
    // A new identifier, an end mill, the V-bit angle 90 and no tool object.
    luaTool();
    ~luaTool() override;

    // Makes the tool object again from the cutting data (a new identity each time; an existing one goes first).
    // False without a positive diameter, for a V-bit angle not strictly inside 0 .. 179 degrees, for the kinds
    // scripts cannot make and for a tool that comes out without its profile.
    bool CreateTool();

    // A Tool around a tool the program made (taken over): the cutting data copied from it, its identifier and
    // type, the V-bit angle 90 or, for a V-bit, the tool's angle. Null for no tool.
    static std::unique_ptr<luaTool> Wrap(std::unique_ptr<mcTool> tool);

    UUID m_id{};
    mcToolType m_type = END_MILL;
    std::unique_ptr<mcTool> m_tool;
    double m_vbitAngle;
};
