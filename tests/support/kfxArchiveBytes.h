#pragma once
// Archive round trips in memory for tests: Store runs `fn(archive)` on a storing archive and returns the bytes
// written; Load runs `fn(archive)` on a loading archive over the bytes.

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"

#include <cstdint>
#include <vector>

namespace kfxArchiveBytes {

using Bytes = std::vector<uint8_t>;

template <class Fn> Bytes Store(Fn fn)
{
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        fn(ar);
        ar.Close();
    }
    return file.TakeData();
}

template <class Fn> void Load(const Bytes& bytes, Fn fn)
{
    fwMemFile file(bytes);
    fwArchive ar(&file, fwArchive::load);
    fn(ar);
}

} // namespace kfxArchiveBytes
