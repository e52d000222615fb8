/*
 * Hands out memory through two layers: a private heap that links each malloc block into a list,
 * and a pool that cuts blocks of one size from chunks taken from that heap. The static calls
 * allocate from the last heap in a shared list, but free through an owner pointer stored in front
 * of the block, so a heap created in between does not disturb older blocks. Destroying a heap
 * releases whatever it still holds, so a pointer from it must not be used or freed afterwards.
 */
#include "geometry/gpcHeap.h"

#include "platform/fw/fwException.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The live heaps, oldest first; the last one is current.
std::vector<gpcHeap*>& LiveHeaps()
{
    static std::vector<gpcHeap*> heaps;
    return heaps;
}

// In front of every block handed out by Malloc: the size asked for, whether the block is a pool block, and
// the heap it belongs to. 16 bytes, so that user space keeps the alignment of the heap's blocks.
struct BlockHeader
{
    int32_t size;
    int32_t poolBlock;
    gpcHeap* owner;
};
static_assert(sizeof(BlockHeader) == 16, "block header layout");
constexpr size_t kHeaderSize = sizeof(BlockHeader);

BlockHeader* HeaderOf(void* p)
{
    return reinterpret_cast<BlockHeader*>(static_cast<unsigned char*>(p) - kHeaderSize);
}

// Adding 15 and clearing the low four bits gives the next multiple of 16: 40 becomes 48, and 48
// stays 48.
size_t RoundUp16(size_t n)
{
    return (n + 15) & ~size_t(15);
}

} // namespace

// --- the private heap --------------------------------------------------------------------------------------

struct gpcHeap::PrivateHeap
{
    // In front of every raw block: the links of the heap's block list, the heap and the size.
    struct RawHeader
    {
        RawHeader* prev;
        RawHeader* next;
        PrivateHeap* owner;
        size_t size;
    };
    static_assert(sizeof(RawHeader) % 16 == 0, "raw header keeps the alignment");

    PrivateHeap(size_t initial, size_t maximum) : initialSize(initial), maximumSize(maximum) {}
    // Releases the blocks that were never freed; next is read before its block goes away.
    ~PrivateHeap()
    {
        while (blocks) {
            RawHeader* next = blocks->next;
            std::free(blocks);
            blocks = next;
        }
    }

    void* Alloc(size_t bytes)
    {
        // Tested before the addition, which could otherwise wrap round to a small total and yield
        // a block shorter than asked for.
        if (bytes > SIZE_MAX - sizeof(RawHeader))
            return nullptr;
        const size_t total = bytes + sizeof(RawHeader);
        // The limit is compared by subtraction so that inUse + total cannot overflow. With a
        // maximum of 1000, 900 in use and a total of 112, 900 is above 888 and the request fails.
        if (maximumSize > 0 && (total > maximumSize || inUse > maximumSize - total))
            return nullptr;
        auto* h = static_cast<RawHeader*>(std::malloc(total));
        if (!h)
            return nullptr;
        h->prev = nullptr;
        h->next = blocks;
        h->owner = this;
        h->size = total;
        if (blocks)
            blocks->prev = h;
        blocks = h;
        inUse += total;
        return h + 1;
    }

    // Valid only for a pointer returned by Alloc; one from Malloc lies at least a BlockHeader
    // further on and would give the wrong header.
    static RawHeader* RawHeaderOf(void* p) { return static_cast<RawHeader*>(p) - 1; }

    void Free(void* p)
    {
        RawHeader* h = RawHeaderOf(p);
        if (h->prev)
            h->prev->next = h->next;
        else
            blocks = h->next;
        if (h->next)
            h->next->prev = h->prev;
        inUse -= h->size;
        std::free(h);
    }

    size_t initialSize;
    size_t maximumSize;
    size_t inUse = 0;
    RawHeader* blocks = nullptr;
};

// --- the block pool ------------------------------------------------------------------------------------------

Heap::Heap(gpcHeap* owner, int blockSize, int blocksPerChunk)
    : m_owner(owner), m_blockSize(blockSize), m_blocksPerChunk(blocksPerChunk)
{
}

Heap::~Heap()
{
    while (m_chunks) {
        Chunk* next = m_chunks->next;
        m_owner->HeapFree(m_chunks->memory);
        m_owner->HeapFree(m_chunks);
        m_chunks = next;
    }
}

int Heap::ChunkCount() const
{
    int n = 0;
    for (const Chunk* c = m_chunks; c; c = c->next)
        ++n;
    return n;
}

void Heap::NewChunk()
{
    // The free link lives in the user space of a free block, so a block must hold a pointer.
    if (m_blockSize < int(sizeof(void*)) || m_blocksPerChunk < 1)
        throw fwTextException("Heap::MallocFast - failed");
    // For a block size of 40 the stride is 16 + 48 = 64 bytes, so 1000 blocks take 64000 bytes and
    // each user space keeps the 16-byte alignment of the chunk.
    const size_t stride = kHeaderSize + RoundUp16(size_t(m_blockSize));
    if (size_t(m_blocksPerChunk) > (SIZE_MAX / 2) / stride)
        throw fwTextException("Heap::MallocFast - failed");
    auto* record = static_cast<Chunk*>(m_owner->HeapAlloc(sizeof(Chunk)));
    if (!record)
        throw fwTextException("Heap::MallocFast - failed");
    auto* memory = static_cast<unsigned char*>(m_owner->HeapAlloc(stride * size_t(m_blocksPerChunk)));
    if (!memory) {
        // The record is not linked into m_chunks yet, so nothing else would return it before the
        // heap itself is destroyed.
        m_owner->HeapFree(record);
        throw fwTextException("Heap::MallocFast - failed");
    }
    record->memory = memory;
    record->next = m_chunks;
    m_chunks = record;
    // Linked in address order, in front of whatever is still free.
    for (int i = m_blocksPerChunk - 1; i >= 0; --i) {
        unsigned char* block = memory + stride * size_t(i);
        auto* header = reinterpret_cast<BlockHeader*>(block);
        // The header is written once per block and stays valid while the block moves between the
        // free list and callers, so MallocFast does not fill it in again.
        header->size = m_blockSize;
        header->poolBlock = 1;
        header->owner = m_owner;
        std::memcpy(block + kHeaderSize, &m_freeList, sizeof(m_freeList));
        m_freeList = block;
    }
}

void* Heap::MallocFast(size_t bytes)
{
    // Only a request of exactly the block size uses the pool: with blocks of 40, both 39 and 41
    // bytes get a heap block of their own. The upper limit exists because the header keeps the
    // size in 32 bits.
    if (bytes != size_t(m_blockSize)) {
        if (bytes > size_t(INT32_MAX))
            throw fwTextException("Heap::MallocFast - failed");
        auto* header = static_cast<BlockHeader*>(m_owner->HeapAlloc(bytes + kHeaderSize));
        if (!header)
            throw fwTextException("Heap::MallocFromHeap - HeapAlloc failed");
        header->size = int32_t(bytes);
        header->poolBlock = 0;
        header->owner = m_owner;
        return header + 1;
    }
    if (!m_freeList)
        NewChunk();
    unsigned char* block = m_freeList;
    // The link is read before the block is handed over, since the caller will overwrite that
    // space.
    std::memcpy(&m_freeList, block + kHeaderSize, sizeof(m_freeList));
    return block + kHeaderSize;
}

bool Heap::IsPoolBlock(const void* p)
{
    const auto* header = reinterpret_cast<const BlockHeader*>(static_cast<const unsigned char*>(p) - kHeaderSize);
    return header->poolBlock != 0;
}

void Heap::FreeFast(void* p)
{
    BlockHeader* header = HeaderOf(p);
    if (header->size != m_blockSize || !header->poolBlock) {
        // A block of this kind was allocated from its header on, so the header's address goes
        // back, not the user pointer.
        m_owner->HeapFree(header);
        return;
    }
    auto* block = reinterpret_cast<unsigned char*>(header);
    std::memcpy(block + kHeaderSize, &m_freeList, sizeof(m_freeList));
    m_freeList = block;
}

// --- gpcHeap ---------------------------------------------------------------------------------------------

gpcHeap::gpcHeap(size_t initialSize, size_t maximumSize, int blockSize, int blocksPerChunk)
{
    // Registered before the private heap is made, so this heap is current even if that allocation
    // fails; Malloc then throws instead of turning to an outer heap.
    LiveHeaps().push_back(this);
    m_heap = new (std::nothrow) PrivateHeap(initialSize, maximumSize);
    if (m_heap && blockSize > 0)
        m_pool = new (std::nothrow) Heap(this, blockSize, blocksPerChunk);
}

gpcHeap::~gpcHeap()
{
    // The pool goes first because its destructor returns the chunks to m_heap.
    delete m_pool;
    m_pool = nullptr;
    delete m_heap;
    m_heap = nullptr;
    auto& heaps = LiveHeaps();
    // Searched from the top and erased where found, so heaps may be destroyed in any order.
    // std::next(it).base() is the forward iterator to the element that it refers to.
    const auto it = std::find(heaps.rbegin(), heaps.rend(), this);
    if (it != heaps.rend())
        heaps.erase(std::next(it).base());
}

gpcHeap* gpcHeap::Current()
{
    const auto& heaps = LiveHeaps();
    return heaps.empty() ? nullptr : heaps.back();
}

int gpcHeap::LiveCount()
{
    return int(LiveHeaps().size());
}

size_t gpcHeap::BytesInUse() const
{
    return m_heap ? m_heap->inUse : 0;
}

void* gpcHeap::HeapAlloc(size_t bytes)
{
    return m_heap ? m_heap->Alloc(bytes) : nullptr;
}

void gpcHeap::HeapFree(void* p)
{
    // The heap comes from the raw header and not from this object, so the block leaves the list it
    // was linked into.
    if (p)
        PrivateHeap::RawHeaderOf(p)->owner->Free(p);
}

void* gpcHeap::Malloc(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    gpcHeap* current = Current();
    if (!current || !current->m_heap)
        throw fwTextException("gpcHeap::Malloc - no heap");
    if (current->m_pool)
        return current->m_pool->MallocFast(bytes);
    // Reached when the block size was 0 or the pool could not be created. The block gets the same
    // header as a pool block, so Free can find the owner either way.
    if (bytes > size_t(INT32_MAX))
        throw fwTextException("Heap::Malloc - HeapAlloc failed");
    auto* header = static_cast<BlockHeader*>(current->HeapAlloc(bytes + kHeaderSize));
    if (!header)
        throw fwTextException("Heap::Malloc - HeapAlloc failed");
    header->size = int32_t(bytes);
    header->poolBlock = 0;
    header->owner = current;
    return header + 1;
}

void gpcHeap::Free(void* p)
{
    if (!p)
        return;
    if (!Current())
        throw fwTextException("gpcHeap::Free - no heap");
    BlockHeader* header = HeaderOf(p);
    gpcHeap* owner = header->owner;
    if (owner->m_pool)
        owner->m_pool->FreeFast(p);
    else
        owner->HeapFree(header);
}

// The block carries no BlockHeader, so it must be released with FreeToHeap; Free would take the
// bytes in front of it for an owner.
void* gpcHeap::MallocFromHeap(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    gpcHeap* current = Current();
    if (!current || !current->m_heap)
        throw fwTextException("gpcHeap::MallocFromHeap - no heap");
    void* p = current->HeapAlloc(bytes);
    if (!p)
        throw fwTextException("Heap::MallocFromHeap - HeapAlloc failed");
    return p;
}

void gpcHeap::FreeToHeap(void* p)
{
    if (!p)
        return;
    if (!Current())
        throw fwTextException("gpcHeap::Free - no heap");
    PrivateHeap::RawHeaderOf(p)->owner->Free(p);
}
