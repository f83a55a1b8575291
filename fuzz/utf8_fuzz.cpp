// UTF-8 bytes from files and sockets decoded to wide text and back.
#include "foundation/text/TextEncoding.h"
#include "foundation/text/XCStringT.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    XCWString wide;
    utf8ToWideN(wide, reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
    if (wide.data()[wide.length()] != 0)
        std::abort();
    XCString narrow;
    wideToUtf8(narrow, wide);
    // Broken input is dropped on the first pass; what our own encoder writes
    // must then survive a further decode and encode unchanged.
    XCWString again;
    utf8ToWideN(again, narrow.data(), narrow.length());
    XCString narrowAgain;
    wideToUtf8(narrowAgain, again);
    if (!(narrowAgain == narrow))
        std::abort();
    return 0;
}
