#pragma once
// The pooled small-block allocator behind the drawing reader and writer. Requests below 1016 bytes come from
// per-size free lists of 64 classes (16, 32, ..., 1024 bytes of payload), larger ones from the general heap.
// Every block carries an 8-byte header in front of it naming its class, or -1 for a heap block. The pool's
// tables exist while blocks are live; its lock lives for the whole process.

#include <cstddef>
#include <cstdint>
#include <memory_resource>

// A new block of `size` bytes; null for 0 (or when the heap is exhausted).
void* odaPoolAlloc(size_t size);
// Resizes a block; a null address allocates. A pooled block moves to a slot of the new size.
void* odaPoolRealloc(void* address, size_t size);
// Returns a block; freeing the last live block destroys the pool's tables.
void odaPoolFree(void* address);

// For inspection: the header word of a block (class 1..64, or -1 for the heap).
int64_t odaPoolHeaderOf(const void* address);
// Blocks handed out and not yet returned.
long odaPoolLiveCount();
// The number of pools created so far in this process (0 before the first allocation).
long odaPoolGeneration();
// The payload size of a block's slot (its request size rounded up), or 0 for a heap block.
size_t odaPoolSlotPayload(const void* address);

// The pool as a polymorphic memory resource (alignments above 8 go to the default resource).
class odaPoolResource : public std::pmr::memory_resource
{
public:
    static odaPoolResource* Instance();

private:
    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void* p, size_t bytes, size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override;
};
