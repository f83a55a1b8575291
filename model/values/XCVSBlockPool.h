#pragma once

#include <cstddef>
#include <vector>

// Blocks of one driver's variables, taken in the order they are made from
// pages that driver fills, so that a poll walking a device's variables
// (each a variable, its value information and its values) reads memory in
// sequence instead of hopping over the heap: after a second of sleep all of
// it is cold, and scattered blocks cost a cache miss each.
//
// While a Scope lives on a thread, the pooled classes made on that thread
// take their blocks from the scope's pool (one thread's scopes at a time: a
// scope opened on another thread meanwhile does not pool); elsewhere, and
// for a block larger than a page, they come from malloc as they would
// without the pool. The pages lie in one range of addresses reserved at the first use,
// so a block tells by its address alone whether it is pooled and which page
// holds it: no block carries a header. A block may be freed on any thread,
// at any time: a page is given back once the last of its blocks is freed
// and no scope takes from it any more. A block freed within its scope, on
// its thread, serves that scope again; otherwise a freed block's room is
// not reused: the blocks of a driver live as long as its configuration. A
// scope that ends leaves the rest of its last page to the next scope
// (drivers load one after another), so that a driver with few variables
// does not hold a page mostly empty. Once the range is full, blocks come
// from malloc.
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
        bool m_pools;
    };

    // Never null: throws std::bad_alloc as operator new does.
    static void* allocate(size_t size);
    // The size given to allocate().
    static void release(void* block, size_t size) noexcept;

    // Whether a block came from a pool's page.
    static bool isPooled(const void* block) noexcept;
    // The pages handed out and not given back (for the tests).
    static size_t pagesInUse();

    // The bytes of a page, its own header included; larger blocks come
    // from malloc.
    static const size_t kPageBytes;

    XCVSBlockPool(const XCVSBlockPool&) = delete;
    XCVSBlockPool& operator=(const XCVSBlockPool&) = delete;

private:
    struct Page;
    struct FreeBlock {
        size_t bytes;
        void* address;
    };
    XCVSBlockPool() = default;
    ~XCVSBlockPool();
    void* take(size_t size);
    static Page* pageOf(const void* block) noexcept;
    static Page* newPage();
    static void drop(Page* page) noexcept;

    Page* m_page = nullptr;
    size_t m_used = 0;
    // The pages this scope took from, and the blocks freed within it.
    std::vector<Page*> m_taken;
    std::vector<FreeBlock> m_free;
    // The page the last scope to end took from, and how much of it it used.
    static Page* s_openPage;
    static size_t s_openUsed;
};

// In a class whose objects (and those of every class derived from it) are
// to come from the pool of the thread's scope.
#define XCVS_POOLED_BLOCKS                                                                                   \
    static void* operator new(size_t size) {                                                                 \
        return XCVSBlockPool::allocate(size);                                                                \
    }                                                                                                        \
    static void operator delete(void* block, size_t size) noexcept {                                         \
        XCVSBlockPool::release(block, size);                                                                 \
    }
