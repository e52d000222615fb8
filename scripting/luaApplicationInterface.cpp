/*
 * Defines the interface's virtual destructor out of line, in one place.
 */
#include "scripting/luaApplicationInterface.h"

luaApplicationInterface::~luaApplicationInterface() = default;
