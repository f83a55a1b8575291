#include "platform/XCFreeMemory.h"

#include <malloc.h>

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
#define TELVARO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TELVARO_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define TELVARO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TELVARO_THREAD_SANITIZER 1
#endif
#endif

#ifdef TELVARO_ADDRESS_SANITIZER
#include <sanitizer/allocator_interface.h>
#endif

namespace {
std::atomic<unsigned long long> g_giveBacks{0};
} // namespace

unsigned long long giveBackFreeMemoryCount() {
    return g_giveBacks.load();
}

void giveBackFreeMemory() {
    g_giveBacks.fetch_add(1);
    // Under a sanitizer that brings its own allocator every block is its,
    // and glibc's arenas were never set up: malloc_trim would first set
    // them up, while other threads end, which crashed a thread-sanitized
    // server (a null arena in mtrim, or glibc's assertion on an arena's
    // threads as one ended).
#if defined(TELVARO_ADDRESS_SANITIZER)
    __sanitizer_purge_allocator();
#elif !defined(TELVARO_THREAD_SANITIZER)
    malloc_trim(0);
#endif
}

bool heapIsSanitized() {
#ifdef TELVARO_ADDRESS_SANITIZER
    return true;
#else
    return false;
#endif
}
