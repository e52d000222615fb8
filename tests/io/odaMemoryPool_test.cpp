// The drawing kit's memory pool: size classes, carving from a block's end, last freed first out, heap blocks,
// reallocation and the pool's end when the last block returns.

#include "platform/dwg/odaMemoryPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

// Checks where the pool puts its blocks and how long it lives, using the header before each block:
// a positive header is the size class, -1 marks a heap block. The pool is shared by the whole
// process, so each test gives back what it took and the live count can be compared with zero.
// Tests that look at free lists hold one small extra block, because the pool ends with its last
// live block and the lists would go with it.
TEST(MemoryPool, SizeClassesAndTheHeapLimit)
{
    struct Case
    {
        size_t size;
        int64_t header;
        size_t payload;
    };
    // Class n has a payload of 16 * n bytes: 17 bytes need class 2 with 32, 1000 need class 63
    // with 1008. The pool stops at 1015 bytes; 1016 already goes to the heap, although 1024 bytes
    // would hold it.
    const Case cases[] = {{1, 1, 16}, {16, 1, 16}, {17, 2, 32}, {40, 3, 48}, {1000, 63, 1008},
                          {1015, 64, 1024}, {1016, -1, 0}, {5000, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        void* p = odaPoolAlloc(c.size);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(odaPoolHeaderOf(p), c.header);
        EXPECT_EQ(odaPoolSlotPayload(p), c.payload);
        // Only 8-byte alignment can be promised: neighbouring slots of class 7 lie 120 bytes
        // apart, so they cannot both be aligned to 16.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
        std::memset(p, 0xAB, c.size);
        odaPoolFree(p);
    }
    EXPECT_EQ(odaPoolAlloc(0), nullptr);
    // With 8 header bytes added, SIZE_MAX - 4 would wrap round to 3 and look like a tiny request.
    EXPECT_EQ(odaPoolAlloc(SIZE_MAX - 4), nullptr) << "a size whose header would wrap is refused";
    EXPECT_EQ(odaPoolLiveCount(), 0);
}

TEST(MemoryPool, CarvesFromTheBlockEndAndReusesTheLastFreedFirst)
{
    void* keep = odaPoolAlloc(8); // holds the pool for the test
    std::vector<char*> slots;
    for (int i = 0; i < 4; ++i)
        slots.push_back(static_cast<char*>(odaPoolAlloc(100))); // class 7: 112 bytes + 8 header
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(slots[size_t(i - 1)] - slots[size_t(i)], 120) << "each new slot lies one slot before the last";
    odaPoolFree(slots[1]);
    odaPoolFree(slots[3]);
    // 97 and 112 bytes are both class 7, so they draw on the same free list, where slot 3 was put
    // last. Both slots are live again afterwards, which is why the loop at the end may free all
    // four.
    EXPECT_EQ(odaPoolAlloc(97), slots[3]);
    EXPECT_EQ(odaPoolAlloc(112), slots[1]);
    // a block of the 1024 class holds four slots; the fifth request chains a new block
    std::vector<void*> big;
    for (int i = 0; i < 5; ++i)
        big.push_back(odaPoolAlloc(1015));
    // Three steps of 1024 + 8 bytes separate the first slot of the block from the fourth.
    EXPECT_EQ(static_cast<char*>(big[0]) - static_cast<char*>(big[3]), 3 * 1032);
    EXPECT_NE(static_cast<char*>(big[3]) - static_cast<char*>(big[4]), 1032);
    for (void* p : big)
        odaPoolFree(p);
    for (char* p : slots)
        odaPoolFree(p);
    odaPoolFree(keep);
    EXPECT_EQ(odaPoolLiveCount(), 0);
}

TEST(MemoryPool, ReallocationCopiesWhatFitsAndFreesTheOldSlot)
{
    void* keep = odaPoolAlloc(8);
    auto* p = static_cast<unsigned char*>(odaPoolAlloc(40));
    for (int i = 0; i < 40; ++i)
        p[i] = static_cast<unsigned char>(i + 1);
    // Taken before the reallocation, which gets one slot and frees another, so the count must come
    // out the same.
    const long live = odaPoolLiveCount();
    auto* q = static_cast<unsigned char*>(odaPoolRealloc(p, 20));
    EXPECT_EQ(odaPoolHeaderOf(q), 2); // a 32-byte slot
    EXPECT_EQ(odaPoolLiveCount(), live);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(q[i], i + 1);
    // This makes p a live block again, to be freed below.
    EXPECT_EQ(odaPoolAlloc(48), p) << "the 48-byte slot went back to its free list";
    // growing onto the heap and on the heap keeps the bytes
    auto* h = static_cast<unsigned char*>(odaPoolRealloc(q, 3000));
    EXPECT_EQ(odaPoolHeaderOf(h), -1);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(h[i], i + 1);
    h = static_cast<unsigned char*>(odaPoolRealloc(h, 6000));
    EXPECT_EQ(h[19], 20);
    odaPoolFree(h);
    odaPoolFree(p);
    void* fresh = odaPoolRealloc(nullptr, 10);
    EXPECT_EQ(odaPoolHeaderOf(fresh), 1);
    odaPoolFree(fresh);
    odaPoolFree(keep);
}

TEST(MemoryPool, TheLastFreeEndsThePoolAndTheNextAllocationStartsANewOne)
{
    ASSERT_EQ(odaPoolLiveCount(), 0);
    void* a = odaPoolAlloc(64);
    // Read after the first allocation, since that one starts a new pool itself.
    const long generation = odaPoolGeneration();
    void* b = odaPoolAlloc(2000);
    odaPoolFree(a);
    EXPECT_EQ(odaPoolGeneration(), generation) << "a heap block still counts as live";
    odaPoolFree(b);
    EXPECT_EQ(odaPoolLiveCount(), 0);
    void* c = odaPoolAlloc(64);
    EXPECT_EQ(odaPoolGeneration(), generation + 1);
    odaPoolFree(c);
}

TEST(MemoryPool, ThreadsShareThePoolUnderItsLock)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            std::vector<void*> blocks;
            for (int i = 0; i < 20000; ++i) {
                // Sizes run from 1 to 1100, so the threads use the slots and, above 1015, the heap
                // blocks at the same time.
                void* p = odaPoolAlloc(size_t(1 + (i * 7 + t) % 1100));
                std::memset(p, t, 1);
                blocks.push_back(p);
                // Every third block is freed at once, which mixes frees with the other threads'
                // allocations; the other 13333 of each thread stay until its end.
                if (i % 3 == 0) {
                    odaPoolFree(blocks.back());
                    blocks.pop_back();
                }
            }
            for (void* p : blocks)
                odaPoolFree(p);
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(odaPoolLiveCount(), 0);
}

TEST(MemoryPool, ContainersUseThePoolThroughAMemoryResource)
{
    std::pmr::vector<int> v(odaPoolResource::Instance());
    v.assign(10, 7);
    // Ten ints of 4 bytes take 40 bytes, which is class 3.
    EXPECT_EQ(odaPoolHeaderOf(v.data()), 3);
    EXPECT_GE(odaPoolLiveCount(), 1);
    v = std::pmr::vector<int>(odaPoolResource::Instance());
    // Gives up capacity the assignment may have left. The vector is still in scope at the count
    // below, so its destructor cannot do this in time.
    v.shrink_to_fit();
    EXPECT_EQ(odaPoolLiveCount(), 0);
}

} // namespace
