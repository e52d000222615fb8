#pragma once
// The memory files of undo snapshots: written and read through an archive with a 4,096-byte buffer, a leading
// int 1 first, positioned at their start when done. A failure while writing gives no file; a file whose lead is
// not 1, or that fails while reading, gives nothing.

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"

#include <exception>
#include <memory>

class umSnapshotFile
{
public:
    using File = std::unique_ptr<fwMemFile>;
    static constexpr size_t kBufferSize = 4096;

    // Writes int 1, then what `fn(archive)` writes; null when that throws.
    template <class Fn> static File Write(Fn fn)
    {
        try {
            auto file = std::make_unique<fwMemFile>();
            fwArchive ar(file.get(), fwArchive::store, kBufferSize);
            ar << int32_t(1);
            fn(ar);
            ar.Close();
            file->SeekToBegin();
            return file;
        } catch (const std::exception&) {
            return nullptr;
        }
    }

    // Takes the file (it is discarded afterwards whatever happens), checks the lead and runs `fn(archive)`; false
    // when the lead is not 1 or reading throws.
    template <class Fn> static bool Read(File& snapshot, Fn fn)
    {
        if (!snapshot)
            return false;
        File file = std::move(snapshot);
        file->SeekToBegin();
        try {
            fwArchive ar(file.get(), fwArchive::load, kBufferSize);
            int32_t lead = 0;
            ar >> lead;
            if (lead != 1)
                return false;
            return fn(ar);
        } catch (const std::exception&) {
            return false;
        }
    }
};
