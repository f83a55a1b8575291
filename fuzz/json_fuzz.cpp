// JSON text from devices, converters and requests read into a tree and
// written back.
#include "foundation/json/JsonDocument.h"

#include "foundation/text/XCStringT.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Parses text and writes the tree back; false when the text is refused.
bool rewrite(const std::string& text, std::string& out) {
    JsonDocument doc;
    if (!doc.parse(text.c_str()))
        return false;
    XCString written;
    doc.toString(written);
    out.assign(written.data(), static_cast<size_t>(written.length()));
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string first;
    if (!rewrite(input, first))
        return 0;
    // What the writer produced must read again, and from the second round on
    // reading and writing must change nothing.
    std::string second;
    std::string third;
    if (!rewrite(first, second) || !rewrite(second, third) || second != third)
        std::abort();
    return 0;
}
