#pragma once
// Compound files made by hand for the readers' tests: each stream's bytes written through an archive of its own,
// storages created on first use.

#include "platform/fw/fwArchive.h"
#include "util/utOleStreamFile.h"
#include "util/utSSFile.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using StreamBody = std::function<void(fwArchive&)>;
struct HandStream
{
    QString storage;
    QString stream; // empty: the storage alone
    StreamBody body;
};

inline void WriteHandFile(const QString& path, const std::vector<HandStream>& streams)
{
    utSSFile file;
    ASSERT_TRUE(file.Create(path, STGM_CREATE | STGM_READWRITE));
    for (const HandStream& s : streams) {
        const bool exists = [&] {
            for (const auto& e : file.GetEntries())
                if (e.name == s.storage)
                    return true;
            return false;
        }();
        if (exists)
            ASSERT_TRUE(file.OpenStorage(s.storage, STGM_READWRITE));
        else
            ASSERT_TRUE(file.CreateStorage(s.storage, true, STGM_READWRITE));
        if (!s.stream.isEmpty()) {
            utOleStreamFile stream;
            ASSERT_TRUE(file.CreateStream(s.stream, stream, STGM_READWRITE));
            fwArchive ar(&stream, fwArchive::store);
            s.body(ar);
            ar.Close();
            stream.Close();
        }
        file.CloseStorage();
    }
    ASSERT_TRUE(file.Close());
}
