/*
 * Serves small requests from slots in 64 size classes and passes larger ones to malloc, with an
 * eight-byte header before each payload to tell the two apart. Allocation takes a slot from the
 * class's free list first, then carves the newest block, and chains another block only when both
 * are exhausted. Freeing reads the header to find the way back, so callers pass no size. The pool,
 * the live count and the generation are shared globals changed under one mutex. The pool is
 * created on demand and deleted when the live count returns to zero, which releases its blocks
 * together.
 */
#include "platform/dwg/odaMemoryPool.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {

constexpr size_t kBlockBudget = 4096;
constexpr size_t kLargestPooled = 1015;
constexpr int kClassCount = 64;
constexpr size_t kHeaderSize = 8;
constexpr int64_t kHeapHeader = -1;

struct Slot
{
    int64_t header; // the class, then the payload
};

struct FreeNode
{
    // Overlays the slot's header, so a slot on the free list has no valid class number until it is
    // handed out again.
    FreeNode* next;
};

struct SizeClass
{
    size_t payload = 0;
    size_t slotSize = 0;
    // Computed from the payload alone, so a block exceeds the budget by its headers and link:
    // 16-byte payloads give 256 slots of 24 bytes, 6152 bytes with the link.
    size_t slotsPerBlock = 0;
    char* newestBlock = nullptr; // starts with the link to the previous block
    char* carve = nullptr;       // the next slot never handed out, moving toward the block's start
    FreeNode* freeList = nullptr;

    char* FirstSlot() const { return newestBlock + sizeof(char*); }
    void ChainBlock()
    {
        char* block = static_cast<char*>(std::malloc(sizeof(char*) + slotsPerBlock * slotSize));
        if (!block)
            throw std::bad_alloc();
        std::memcpy(block, &newestBlock, sizeof(char*));
        newestBlock = block;
        // Carving starts at the last slot and moves down; with 256 slots of 24 bytes that is
        // offset 8 + 255 * 24 = 6128.
        carve = FirstSlot() + (slotsPerBlock - 1) * slotSize;
    }
    void Destroy()
    {
        while (newestBlock) {
            char* previous;
            std::memcpy(&previous, newestBlock, sizeof(char*));
            std::free(newestBlock);
            newestBlock = previous;
        }
    }
};

struct Pool
{
    SizeClass* classes[kClassCount] = {};
    ~Pool()
    {
        for (SizeClass*& c : classes) {
            if (c) {
                c->Destroy();
                delete c;
                c = nullptr;
            }
        }
    }
};

// The lock outlives every pool: it is never destroyed with the tables.
std::mutex& PoolLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

Pool* g_pool = nullptr;
// Counts pooled and heap blocks alike, so one outstanding large block also keeps the pool alive.
long g_live = 0;
long g_generation = 0;

char* HeaderAddress(const void* address)
{
    return const_cast<char*>(static_cast<const char*>(address)) - kHeaderSize;
}

int64_t ReadHeader(const void* address)
{
    int64_t header;
    std::memcpy(&header, HeaderAddress(address), sizeof header);
    return header;
}

// Under the lock; the pool exists.
void* TakeBlock(size_t size)
{
    if (size > kLargestPooled) {
        if (size > SIZE_MAX - kHeaderSize)
            return nullptr;
        char* raw = static_cast<char*>(std::malloc(size + kHeaderSize));
        if (!raw)
            return nullptr;
        std::memcpy(raw, &kHeapHeader, sizeof kHeapHeader);
        return raw + kHeaderSize;
    }
    // Rounds up to a multiple of 16: 17 bytes give class 2 with 32 bytes, and 1015 give class 64
    // with 1024.
    const int k = int((size + 15) / 16);
    SizeClass*& entry = g_pool->classes[k - 1];
    if (!entry) {
        entry = new SizeClass;
        entry->payload = size_t(16 * k);
        entry->slotSize = entry->payload + kHeaderSize;
        entry->slotsPerBlock = kBlockBudget / entry->payload;
        entry->ChainBlock();
    }
    char* slot;
    if (entry->freeList) {
        slot = reinterpret_cast<char*>(entry->freeList);
        entry->freeList = entry->freeList->next;
    } else {
        if (!entry->carve)
            entry->ChainBlock();
        slot = entry->carve;
        // Null marks the block as used up; the next request that finds the free list empty then
        // chains a new one.
        entry->carve = slot == entry->FirstSlot() ? nullptr : slot - entry->slotSize;
    }
    const int64_t header = k;
    // Written on every hand-out because the free-list link may have overwritten it.
    std::memcpy(slot, &header, sizeof header);
    return slot + kHeaderSize;
}

// Under the lock.
void ReturnBlock(void* address)
{
    const int64_t header = ReadHeader(address);
    char* slot = HeaderAddress(address);
    if (header == kHeapHeader) {
        std::free(slot);
        return;
    }
    SizeClass* entry = g_pool->classes[header - 1];
    FreeNode* node = reinterpret_cast<FreeNode*>(slot);
    node->next = entry->freeList;
    entry->freeList = node;
}

void EnsurePool()
{
    if (!g_pool) {
        g_pool = new Pool;
        ++g_generation;
    }
}

} // namespace

void* odaPoolAlloc(size_t size)
{
    if (size == 0)
        return nullptr;
    std::lock_guard<std::mutex> guard(PoolLock());
    EnsurePool();
    void* block = TakeBlock(size);
    if (block)
        ++g_live;
    else if (g_live == 0) {
        // A failed first request would otherwise leave an empty pool that no later free could
        // remove.
        delete g_pool;
        g_pool = nullptr;
    }
    return block;
}

void* odaPoolRealloc(void* address, size_t size)
{
    if (!address)
        return odaPoolAlloc(size);
    if (size == 0) {
        // Must come before the lock is taken, since odaPoolFree locks the same non-recursive
        // mutex.
        odaPoolFree(address);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(PoolLock());
    const int64_t header = ReadHeader(address);
    // A heap block stays on the heap even when shrunk to a size the pool could serve.
    if (header == kHeapHeader) {
        if (size > SIZE_MAX - kHeaderSize)
            return nullptr;
        char* raw = static_cast<char*>(std::realloc(HeaderAddress(address), size + kHeaderSize));
        return raw ? raw + kHeaderSize : nullptr;
    }
    const size_t oldPayload = size_t(16 * header);
    void* block = TakeBlock(size);
    if (!block)
        return nullptr; // the old block stays valid, as the heap's realloc leaves it
    std::memcpy(block, address, size < oldPayload ? size : oldPayload);
    // One block replaces another, so the live count stays unchanged. Returning the old one only
    // after the copy keeps its contents and header intact until then.
    ReturnBlock(address);
    return block;
}

void odaPoolFree(void* address)
{
    if (!address)
        return;
    std::lock_guard<std::mutex> guard(PoolLock());
    ReturnBlock(address);
    if (--g_live == 0) {
        delete g_pool;
        g_pool = nullptr;
    }
}

int64_t odaPoolHeaderOf(const void* address)
{
    return ReadHeader(address);
}

long odaPoolLiveCount()
{
    std::lock_guard<std::mutex> guard(PoolLock());
    return g_live;
}

long odaPoolGeneration()
{
    std::lock_guard<std::mutex> guard(PoolLock());
    return g_generation;
}

size_t odaPoolSlotPayload(const void* address)
{
    const int64_t header = ReadHeader(address);
    return header == kHeapHeader ? 0 : size_t(16 * header);
}

odaPoolResource* odaPoolResource::Instance()
{
    static odaPoolResource resource;
    return &resource;
}

void* odaPoolResource::do_allocate(size_t bytes, size_t alignment)
{
    if (alignment > 8)
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    // odaPoolAlloc answers zero bytes with null, which would be mistaken here for exhaustion, so
    // an empty request takes a one-byte slot.
    void* p = odaPoolAlloc(bytes == 0 ? 1 : bytes);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void odaPoolResource::do_deallocate(void* p, size_t bytes, size_t alignment)
{
    // Must mirror the test in do_allocate: over-aligned memory has no pool header to read.
    if (alignment > 8) {
        std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
        return;
    }
    odaPoolFree(p);
}

bool odaPoolResource::do_is_equal(const std::pmr::memory_resource& other) const noexcept
{
    return this == &other;
}
