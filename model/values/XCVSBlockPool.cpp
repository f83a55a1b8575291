#include "model/values/XCVSBlockPool.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define XCVS_POOL_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define XCVS_POOL_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define XCVS_POOL_POISON(address, size) ((void)(address), (void)(size))
#define XCVS_POOL_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

struct XCVSBlockPool::Page {
    // The blocks not freed yet, and one more while a pool takes from it.
    std::atomic<size_t> live;
};

namespace {

// Objects keep the alignment operator new gives them (16 bytes on 64-bit
// hosts, 8 on 32-bit ARM, where a double read off it stops the program):
// a page begins with its header, then blocks of whole multiples of it.
constexpr size_t kAlignment = alignof(std::max_align_t);
constexpr size_t kPage = 4096;

// The addresses reserved for the pages: no memory until a page is used.
// Enough for thousands of devices; past it blocks come from malloc.
constexpr size_t kRangeBytes = sizeof(void*) >= 8 ? size_t(1) << 30 : size_t(64) << 20;

// The pool of the scope that lives, and its thread. Kept out of the
// threads' own storage, which every thread of the daemon carries on its
// stack: one scope at a time pools (drivers load one after another), and
// only its thread reads the pool.
std::atomic<std::thread::id> g_owner{std::thread::id()};
XCVSBlockPool* g_active = nullptr;

// The pool of the calling thread's scope, or none.
XCVSBlockPool* ownPool() noexcept {
    return g_owner.load(std::memory_order_acquire) == std::this_thread::get_id() ? g_active : nullptr;
}

// The range's first address once reserved (set once, read without a lock).
std::atomic<char*> g_range{nullptr};

// Guards the range's use: the pages handed out, the pages given back, and
// the page a scope leaves to the next one.
std::mutex g_mutex;
bool g_reserveFailed = false;
size_t g_rangeUsed = 0;
std::vector<void*>& freePages() {
    static std::vector<void*>* pages = new std::vector<void*>();
    return *pages;
}

size_t blockBytes(size_t size) {
    return (size + kAlignment - 1) / kAlignment * kAlignment;
}

} // namespace

const size_t XCVSBlockPool::kPageBytes = kPage;

XCVSBlockPool::Page* XCVSBlockPool::s_openPage = nullptr;
size_t XCVSBlockPool::s_openUsed = 0;

XCVSBlockPool::Scope::Scope() : m_outer(nullptr), m_pools(false) {
    const std::thread::id self = std::this_thread::get_id();
    std::thread::id none;
    if (!g_owner.compare_exchange_strong(none, self, std::memory_order_acq_rel) && none != self)
        return; // another thread's scope pools meanwhile: this one does not
    m_pools = true;
    m_outer = g_active;
    XCVSBlockPool* pool = new XCVSBlockPool();
    {
        // Scopes that overlap (on other threads, or nested) start pages of
        // their own.
        std::lock_guard<std::mutex> guard(g_mutex);
        pool->m_page = s_openPage;
        pool->m_used = s_openUsed;
        s_openPage = nullptr;
    }
    if (pool->m_page != nullptr)
        pool->m_taken.push_back(pool->m_page);
    g_active = pool;
}

XCVSBlockPool::Scope::~Scope() {
    if (!m_pools)
        return;
    XCVSBlockPool* pool = g_active;
    g_active = m_outer;
    delete pool;
    if (m_outer == nullptr)
        g_owner.store(std::thread::id(), std::memory_order_release);
}

XCVSBlockPool::~XCVSBlockPool() {
    for (const FreeBlock& block : m_free)
        drop(pageOf(block.address));
    Page* left = m_page;
    if (left != nullptr) {
        std::lock_guard<std::mutex> guard(g_mutex);
        std::swap(left, s_openPage);
        s_openUsed = m_used;
    }
    if (left != nullptr)
        drop(left);
}

XCVSBlockPool::Page* XCVSBlockPool::pageOf(const void* block) noexcept {
    return reinterpret_cast<Page*>(reinterpret_cast<uintptr_t>(block) & ~static_cast<uintptr_t>(kPage - 1));
}

XCVSBlockPool::Page* XCVSBlockPool::newPage() {
    void* memory = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        if (!freePages().empty()) {
            memory = freePages().back();
            freePages().pop_back();
        } else {
            char* range = g_range.load(std::memory_order_acquire);
            if (range == nullptr && !g_reserveFailed) {
                void* reserved = ::mmap(nullptr, kRangeBytes, PROT_NONE,
                                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
                if (reserved == MAP_FAILED) {
                    g_reserveFailed = true;
                } else {
                    range = static_cast<char*>(reserved);
                    g_range.store(range, std::memory_order_release);
                }
            }
            if (range == nullptr || g_rangeUsed + kPage > kRangeBytes)
                return nullptr;
            if (::mprotect(range + g_rangeUsed, kPage, PROT_READ | PROT_WRITE) != 0)
                return nullptr;
            memory = range + g_rangeUsed;
            g_rangeUsed += kPage;
        }
    }
    Page* page = new (memory) Page;
    // The pool's own hold on the page, given up when it takes the next.
    page->live.store(1, std::memory_order_relaxed);
    XCVS_POOL_POISON(static_cast<char*>(memory) + kAlignment, kPage - kAlignment);
    return page;
}

void XCVSBlockPool::drop(Page* page) noexcept {
    if (page->live.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    XCVS_POOL_UNPOISON(page, kPage);
    page->~Page();
    // The page's memory goes back to the system; its addresses serve the
    // next page (read as zeros).
    ::madvise(page, kPage, MADV_DONTNEED);
    std::lock_guard<std::mutex> guard(g_mutex);
    try {
        freePages().push_back(page);
    } catch (const std::bad_alloc&) {
        // The addresses alone are lost.
    }
}

void* XCVSBlockPool::take(size_t size) {
    static_assert(sizeof(Page) <= kAlignment, "a page's header fits before its first block");
    const size_t bytes = blockBytes(size);
    if (size > kPage || bytes > kPage - kAlignment)
        return nullptr;
    // A block freed within the scope, of the same room, serves again: a
    // driver's configuration often drops the variables its constructor made
    // and makes them anew.
    for (size_t i = m_free.size(); i-- > 0;) {
        if (m_free[i].bytes != bytes)
            continue;
        void* block = m_free[i].address;
        m_free.erase(m_free.begin() + static_cast<std::ptrdiff_t>(i));
        XCVS_POOL_UNPOISON(block, size);
        return block;
    }
    if (m_page == nullptr || m_used + bytes > kPage) {
        m_taken.reserve(m_taken.size() + 1);
        Page* page = newPage();
        if (page == nullptr)
            return nullptr;
        if (m_page != nullptr)
            drop(m_page);
        m_page = page;
        m_used = kAlignment;
        m_taken.push_back(page);
    }
    char* block = reinterpret_cast<char*>(m_page) + m_used;
    XCVS_POOL_UNPOISON(block, size);
    m_used += bytes;
    m_page->live.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void* XCVSBlockPool::allocate(size_t size) {
    if (XCVSBlockPool* pool = ownPool())
        if (void* block = pool->take(size))
            return block;
    void* block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void XCVSBlockPool::release(void* block, size_t size) noexcept {
    if (block == nullptr)
        return;
    if (!isPooled(block)) {
        std::free(block);
        return;
    }
    Page* page = pageOf(block);
    // Freed on the thread of the scope it came from, while that scope
    // lives: kept for the scope's next block of that room.
    XCVSBlockPool* pool = ownPool();
    if (pool != nullptr &&
        std::find(pool->m_taken.begin(), pool->m_taken.end(), page) != pool->m_taken.end()) {
        try {
            pool->m_free.push_back({blockBytes(size), block});
            XCVS_POOL_POISON(block, size);
            return;
        } catch (const std::bad_alloc&) {
        }
    }
    drop(page);
}

size_t XCVSBlockPool::pagesInUse() {
    std::lock_guard<std::mutex> guard(g_mutex);
    return g_rangeUsed / kPage - freePages().size();
}

bool XCVSBlockPool::isPooled(const void* block) noexcept {
    const char* range = g_range.load(std::memory_order_acquire);
    const char* at = static_cast<const char*>(block);
    return range != nullptr && at >= range && at < range + kRangeBytes;
}
