#pragma once
// The private heap around a batch of polygon clipping work: many small blocks of one size are served from a
// pool of fixed-size blocks carved out of large chunks, everything else from the heap itself, and all of it is
// released in one go when the heap object is destroyed.
//
// Live heaps form a stack: a new heap becomes the current one, and destroying a heap removes only that heap,
// so code that creates its own heap inside an outer one (raster clearing does) leaves the outer heap current
// again afterwards. Every block remembers the heap it came from and goes back to that heap when it is freed,
// whichever heap is current at the time.
//
// The polygon clipper itself allocates with malloc and keeps no state (platform/gpc/gpc.h); the heap serves the
// program's own callers of Malloc and Free. All of it runs on one thread at a time.

#include <cstddef>
#include <cstdint>

class gpcHeap;

// The block pool: blocks of one size, carved from chunks of blocksPerChunk blocks allocated from the owning
// heap. Each block has a header in front of its user space holding the size it was asked for and its owner;
// while a block is free its user space holds the link to the next free block.
class Heap
{
public:
    Heap(gpcHeap* owner, int blockSize, int blocksPerChunk);
    ~Heap();
    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;

    int BlockSize() const { return m_blockSize; }
    int BlocksPerChunk() const { return m_blocksPerChunk; }
    // Number of chunks allocated so far.
    int ChunkCount() const;
    // A block of the block size from the free list (a new chunk when it is empty); any other size from the
    // owning heap with a header. Throws "Heap::MallocFast - failed" when no chunk can be made.
    void* MallocFast(size_t bytes);
    // A block of the block size goes to the front of the free list; any other goes back to the heap.
    void FreeFast(void* p);
    // Whether p is a pool block (its header holds the block size and marks it as a pool block).
    static bool IsPoolBlock(const void* p);

private:
    struct Chunk
    {
        void* memory;
        Chunk* next;
    };

    void NewChunk();

    gpcHeap* m_owner;
    int m_blockSize;
    int m_blocksPerChunk;
    unsigned char* m_freeList = nullptr; // header of the first free block
    Chunk* m_chunks = nullptr;           // newest first
};

class gpcHeap
{
public:
    // Makes this heap current, creates the private heap (maximum 0: no limit) and, for a block size above 0,
    // the block pool. The program uses (1000000, 0, 40, 1000).
    gpcHeap(size_t initialSize, size_t maximumSize, int blockSize, int blocksPerChunk);
    // Frees every chunk and the pool, destroys the private heap and takes this heap off the stack of live
    // heaps (the heap below it, if any, becomes current again).
    ~gpcHeap();
    gpcHeap(const gpcHeap&) = delete;
    gpcHeap& operator=(const gpcHeap&) = delete;

    // The top of the stack of live heaps; null when there is none.
    static gpcHeap* Current();
    // Number of live heaps.
    static int LiveCount();

    // 0 bytes: null. Throws "gpcHeap::Malloc - no heap" without a current heap; with a pool the pool serves
    // it, otherwise the heap ("Heap::Malloc - HeapAlloc failed" when it cannot).
    static void* Malloc(size_t bytes);
    // Null is ignored; throws "gpcHeap::Free - no heap" without a current heap. The block goes back to the
    // heap (or pool) it came from.
    static void Free(void* p);
    // A raw block of the current heap; 0 bytes: null. Throws "gpcHeap::MallocFromHeap - no heap" without a
    // current heap and "Heap::MallocFromHeap - HeapAlloc failed" when it cannot.
    static void* MallocFromHeap(size_t bytes);
    // Null is ignored; throws "gpcHeap::Free - no heap" without a current heap; the block goes back to the
    // heap it came from.
    static void FreeToHeap(void* p);

    // Whether the private heap exists (false when it could not be created).
    bool HasHeap() const { return m_heap != nullptr; }
    const Heap* Pool() const { return m_pool; }
    // Bytes allocated from the private heap and not yet freed (headers included).
    size_t BytesInUse() const;

    // The private heap's own allocation, used by the pool for its chunks and by blocks of other sizes.
    void* HeapAlloc(size_t bytes);
    void HeapFree(void* p);

private:
    struct PrivateHeap;

    PrivateHeap* m_heap = nullptr;
    Heap* m_pool = nullptr;
};
