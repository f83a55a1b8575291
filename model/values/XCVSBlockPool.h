#pragma once

#include <cstddef>

// Blocks of one driver's variables, taken in the order they are made from
// chunks that driver shares, so that a poll walking a device's variables
// (each a variable, its value information and its values) reads memory in
// sequence instead of hopping over the heap: after a second of sleep all of
// it is cold, and scattered blocks cost a cache miss each.
//
// While a Scope lives on a thread, the pooled classes made on that thread
// take their blocks from the scope's pool; elsewhere, and for a block
// larger than a chunk, they come from malloc. Every block carries the
// address of its chunk (none for malloc's) before it, so a block may be
// freed on any thread, at any time: a chunk is given back once the last of
// its blocks is freed and no scope takes from it any more. A freed block's
// room is not reused; the blocks of a driver live as long as its
// configuration.
class XCVSBlockPool {
public:
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        XCVSBlockPool* m_outer;
    };

    // Never null: throws std::bad_alloc as operator new does.
    static void* allocate(size_t size);
    static void release(void* block) noexcept;

    // Whether a block came from a pool's chunk (for the tests).
    static bool isPooled(const void* block) noexcept;

    // The room a chunk offers its blocks, headers included.
    static const size_t kChunkBytes;

    XCVSBlockPool(const XCVSBlockPool&) = delete;
    XCVSBlockPool& operator=(const XCVSBlockPool&) = delete;

private:
    struct Chunk;
    XCVSBlockPool() = default;
    ~XCVSBlockPool();
    void* take(size_t size);
    static void drop(Chunk* chunk) noexcept;

    Chunk* m_chunk = nullptr;
    size_t m_used = 0;
};

// In a class whose objects (and those of every class derived from it) are
// to come from the pool of the thread's scope.
#define XCVS_POOLED_BLOCKS                                                                                   \
    static void* operator new(size_t size) {                                                                 \
        return XCVSBlockPool::allocate(size);                                                                \
    }                                                                                                        \
    static void operator delete(void* block) noexcept {                                                      \
        XCVSBlockPool::release(block);                                                                       \
    }
