#pragma once
// A script's identifier (Lua class luaUUID): a copy of 16 bytes, new when made, nil when it cannot be made.

#include "platform/fw/fwGuid.h"
#include "util/utUuid.h"

struct luaUUID
{
    luaUUID() { CreateNew(); }
    explicit luaUUID(const UUID& value) : id(value) {}
    void CreateNew()
    {
        if (utUuidCreate(&id) != UT_UUID_OK)
            utUuidCreateNil(&id);
    }
    UUID id{};
};
