// JSON text from devices, converters and requests read into a tree and
// written back.
#include "RoundTrip.h"

#include "foundation/json/JsonDocument.h"
#include "foundation/text/XCStringT.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return checkRoundTrip(data, size, [](const std::string& text, std::string& out) {
        JsonDocument doc;
        if (!doc.parse(text.c_str()))
            return false;
        XCString written;
        doc.toString(written);
        out.assign(written.data(), static_cast<size_t>(written.length()));
        return true;
    });
}
