#include "drawing/txtPosition.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

void txtPosition::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << line << word << character;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != kVersion)
        throw fwTextException("txtPosition::Serialize - wrong version");
    int32_t l = 0, w = 0, c = 0;
    ar >> l >> w >> c;
    line = l;
    word = w;
    character = c;
}
