// Fuzz target of the compound-file reader: the input is written to a file, opened with utSSFile, and every
// storage is entered and every stream read to its end, by position and by name in another case.

#include "platform/fw/fwException.h"
#include "util/utOleStreamFile.h"
#include "util/utSSFile.h"

#include <QDir>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kReadMode = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr int kMaxDepth = 64;

std::string g_path;

void ReadWhole(utOleStreamFile& stream)
{
    const uint64_t length = stream.GetLength();
    uint64_t total = 0;
    try {
        uint8_t buf[8192];
        for (;;) {
            const size_t got = stream.Read(buf, sizeof buf);
            if (got == 0)
                break;
            if (got > sizeof buf)
                std::abort();
            total += got;
        }
    } catch (const fwFileException&) {
        return; // a damaged stream reports itself; that is the expected outcome
    }
    // A stream that read without error gives exactly its length, and its position is the end.
    if (total != length || stream.GetPosition() != length)
        std::abort();
}

void Walk(utSSFile& file, int depth)
{
    if (depth > kMaxDepth)
        return;
    const std::vector<utSSFile::Entry> entries = file.GetEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const utSSFile::Entry& e = entries[i];
        if (!e.usable)
            continue;
        if (e.isStorage) {
            if (file.OpenStorageAt(i, kReadMode)) {
                Walk(file, depth + 1);
                if (!file.CloseStorage())
                    std::abort();
            }
            // The same storage by name, in another case.
            if (file.OpenStorage(e.name.toLower(), kReadMode) && !file.CloseStorage())
                std::abort();
        } else {
            utOleStreamFile stream;
            if (file.OpenStreamAt(i, stream, kReadMode)) {
                if (stream.GetLength() != e.size)
                    std::abort();
                ReadWhole(stream);
            }
            utOleStreamFile byName;
            if (file.OpenStream(e.name.toUpper(), byName, kReadMode))
                ReadWhole(byName);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string pattern = QDir::tempPath().toStdString() + "/fuzz_storage_XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        std::abort();
    close(fd);
    g_path = pattern;
    std::atexit([] { unlink(g_path.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(g_path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);

    const QString path = QString::fromStdString(g_path);
    const bool isStorage = utSSFile::IsStorageFile(path);
    utSSFile file;
    const bool opened = file.Open(path, kReadMode);
    // Both judge the file by the same reader: whatever opens is a storage file.
    if (opened != isStorage)
        std::abort();
    if (opened) {
        Walk(file, 0);
        if (file.GetDepth() != 0 || !file.Close())
            std::abort();
    }
    return 0;
}
