#pragma once
// Reading an object that the reader will own: a reference back to an object read earlier in the same archive
// belongs to whoever took it then, so it is refused rather than owned twice.

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <string>

template <class T> T* vcReadOwnedObject(fwArchive& ar, const char* context)
{
    T* obj = ar.ReadObjectOf<T>();
    if (obj && !ar.LastObjectWasNew())
        throw fwArchiveException(fwArchiveException::badIndex,
                                 std::string(context) + " - an object that is already held elsewhere");
    return obj;
}
