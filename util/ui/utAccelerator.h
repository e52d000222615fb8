#pragma once
// One shortcut key of a task-panel form: a virtual-key code, the exact Shift and Ctrl states it needs, and the
// command it sends to the main window.

#include <cstdint>

struct utAccelerator
{
    std::int32_t key = -1;
    std::uint8_t shift = 0;
    std::uint8_t ctrl = 0;
    std::uint32_t commandId = 0;
};
