#include "platform/XCFreeMemory.h"

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define TELVARO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TELVARO_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef TELVARO_ADDRESS_SANITIZER
#include <sanitizer/allocator_interface.h>
#endif

void giveBackFreeMemory() {
    malloc_trim(0);
#ifdef TELVARO_ADDRESS_SANITIZER
    __sanitizer_purge_allocator();
#endif
}

bool heapIsSanitized() {
#ifdef TELVARO_ADDRESS_SANITIZER
    return true;
#else
    return false;
#endif
}
