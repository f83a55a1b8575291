// Formats from language tables, configuration and remote engines filled with
// parameters of any kind: the formatter must never crash, read a missing
// parameter or write more than its conversions can make.
#include "foundation/text/TextEncoding.h"
#include "foundation/text/XCSafeFormat.h"
#include "foundation/text/XCStringT.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16))
        return 0;
    // The first bytes choose the parameters: the count (0 to 7), then one kind
    // byte and eight value bytes each. The rest is the UTF-8 format.
    XCSafeFormat::Params params;
    size_t pos = 0;
    const size_t count = size > 0 ? data[pos++] % 8 : 0;
    for (size_t k = 0; k < count && pos + 9 <= size; ++k) {
        const uint8_t kind = data[pos];
        uint64_t bits;
        std::memcpy(&bits, data + pos + 1, sizeof bits);
        pos += 9;
        switch (kind % 3) {
        case 0:
            params.push_back(XCSafeFormat::Param::ofInteger(static_cast<int64_t>(bits)));
            break;
        case 1: {
            double d;
            std::memcpy(&d, &bits, sizeof d);
            params.push_back(XCSafeFormat::Param::ofDouble(d));
            break;
        }
        default: {
            wchar_t text[3] = {static_cast<wchar_t>(bits & 0x10FFFF),
                               static_cast<wchar_t>((bits >> 32) & 0x7F), 0};
            params.push_back(XCSafeFormat::Param::ofText(text));
            break;
        }
        }
    }
    XCWString format;
    utf8ToWideN(format, reinterpret_cast<const char*>(data + pos), static_cast<int32_t>(size - pos));

    XCWString out;
    XCSafeFormat::append(out, format, params);
    if (out.data()[out.length()] != 0)
        std::abort();
    // Each format character gives at most one conversion, and a conversion
    // writes at most its width or precision (1024 each) plus the digits of a
    // number (a double in %f has up to 309 integer digits) or a text of two
    // characters.
    const int64_t bound = static_cast<int64_t>(format.length()) * (2 * 1024 + 330);
    if (out.length() > bound)
        std::abort();
    return 0;
}
