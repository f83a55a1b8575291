#include "model/values/XCVSBlockPool.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define XCVS_POOL_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define XCVS_POOL_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define XCVS_POOL_POISON(address, size) ((void)(address), (void)(size))
#define XCVS_POOL_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

struct XCVSBlockPool::Chunk {
    // The blocks not freed yet, and one more while a pool takes from it.
    std::atomic<size_t> live;
};

namespace {

// Objects keep the alignment operator new gives them (16 bytes on 64-bit
// hosts, 8 on 32-bit ARM, where a double read off it stops the program).
// A block is its header, an 8-byte slot whatever the size of a pointer
// that holds the chunk's address, and the object. Headers lie 8 bytes
// before an alignment boundary, so every object starts on one: blocks are
// whole multiples of the alignment, and the first header of a chunk (a
// block from malloc, so aligned) follows the chunk's own 8-byte header.
constexpr size_t kAlignment = alignof(std::max_align_t) > 8 ? alignof(std::max_align_t) : 8;
constexpr size_t kHeader = 8;
constexpr size_t kFirstBlock = (16 + kAlignment - 1) / kAlignment * kAlignment - kHeader;
static_assert(sizeof(void*) <= kHeader, "a chunk's address fits the header");
static_assert(kAlignment % kHeader == 0, "headers lie just before a boundary");

// The object of a block from malloc lies one alignment in, its header just
// before it.
constexpr size_t kMallocOffset = kAlignment;

thread_local XCVSBlockPool* t_pool = nullptr;

size_t blockBytes(size_t size) {
    return (kHeader + size + kAlignment - 1) / kAlignment * kAlignment;
}

void*& headerOf(void* block) {
    return *reinterpret_cast<void**>(static_cast<char*>(block) - kHeader);
}

} // namespace

// A chunk and malloc's header on it fill one page.
const size_t XCVSBlockPool::kChunkBytes = 4096 - 16;

XCVSBlockPool::Scope::Scope() : m_outer(t_pool) {
    t_pool = new XCVSBlockPool();
}

XCVSBlockPool::Scope::~Scope() {
    delete t_pool;
    t_pool = m_outer;
}

XCVSBlockPool::~XCVSBlockPool() {
    if (m_chunk != nullptr)
        drop(m_chunk);
}

void XCVSBlockPool::drop(Chunk* chunk) noexcept {
    if (chunk->live.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    XCVS_POOL_UNPOISON(chunk, kChunkBytes);
    chunk->~Chunk();
    std::free(chunk);
}

void* XCVSBlockPool::take(size_t size) {
    if (size > kChunkBytes)
        return nullptr;
    static_assert(sizeof(Chunk) <= kFirstBlock, "a chunk's header fits before its first block");
    const size_t bytes = blockBytes(size);
    if (bytes > kChunkBytes - kFirstBlock)
        return nullptr;
    if (m_chunk == nullptr || m_used + bytes > kChunkBytes) {
        void* memory = std::malloc(kChunkBytes);
        if (memory == nullptr)
            throw std::bad_alloc();
        Chunk* chunk = new (memory) Chunk;
        // The pool's own hold on the chunk, given up when it takes the next.
        chunk->live.store(1, std::memory_order_relaxed);
        XCVS_POOL_POISON(static_cast<char*>(memory) + kFirstBlock, kChunkBytes - kFirstBlock);
        if (m_chunk != nullptr)
            drop(m_chunk);
        m_chunk = chunk;
        m_used = kFirstBlock;
    }
    char* header = reinterpret_cast<char*>(m_chunk) + m_used;
    XCVS_POOL_UNPOISON(header, kHeader + size);
    *reinterpret_cast<void**>(header) = m_chunk;
    m_used += bytes;
    m_chunk->live.fetch_add(1, std::memory_order_relaxed);
    return header + kHeader;
}

void* XCVSBlockPool::allocate(size_t size) {
    if (t_pool != nullptr)
        if (void* block = t_pool->take(size))
            return block;
    void* memory = std::malloc(size + kMallocOffset);
    if (memory == nullptr)
        throw std::bad_alloc();
    void* block = static_cast<char*>(memory) + kMallocOffset;
    headerOf(block) = nullptr;
    return block;
}

void XCVSBlockPool::release(void* block) noexcept {
    if (block == nullptr)
        return;
    Chunk* chunk = static_cast<Chunk*>(headerOf(block));
    if (chunk == nullptr) {
        std::free(static_cast<char*>(block) - kMallocOffset);
        return;
    }
    drop(chunk);
}

bool XCVSBlockPool::isPooled(const void* block) noexcept {
    return block != nullptr && headerOf(const_cast<void*>(block)) != nullptr;
}
