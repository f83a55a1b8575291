// XML bodies of PUT and POST requests and configuration files read into a
// tree and written back as a save writes them (with the comments and
// instructions kept around and inside the root).
#include "RoundTrip.h"

#include "foundation/text/XCStringT.h"
#include "foundation/xml/XmlDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return checkRoundTrip(data, size, [](const std::string& text, std::string& out) {
        XmlDocument doc;
        if (!doc.parse(text.c_str()))
            return false;
        XCString written;
        doc.toFileText(written);
        out.assign(written.data(), static_cast<size_t>(written.length()));
        return true;
    });
}
