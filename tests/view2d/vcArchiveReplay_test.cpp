// Runs the guide and grid archive fuzz target's entry over its seeds and over truncated and bit-flipped copies
// of them in the ordinary test build, so that the readers' failure paths run under every build of the tests.

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(ArchiveReplay, SeedsTruncationsAndFlips)
{
    const QDir dir(QStringLiteral(KFX_SOURCE_DIR "/fuzz/corpus/fuzz_view2d_archive"));
    const QStringList seeds = dir.entryList(QDir::Files);
    ASSERT_FALSE(seeds.isEmpty());
    int runs = 0;
    for (const QString& name : seeds) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        std::vector<uint8_t> data(bytes.begin(), bytes.end());
        for (uint8_t mode = 0; mode < 3; ++mode) {
            std::vector<uint8_t> d = data;
            if (!d.empty())
                d[0] = mode;
            for (size_t cut = 0; cut <= d.size(); ++cut, ++runs)
                LLVMFuzzerTestOneInput(d.data(), cut);
            for (size_t i = 1; i < d.size(); ++i) {
                for (uint8_t bit : {0x01, 0x80, 0xFF}) {
                    std::vector<uint8_t> flipped = d;
                    flipped[i] ^= bit;
                    LLVMFuzzerTestOneInput(flipped.data(), flipped.size());
                    ++runs;
                }
            }
        }
    }
    EXPECT_GT(runs, 100);
}

} // namespace
