#include "drivers/framework/filterXmlChars.h"

#include <cstdint>

namespace {

bool allowedInXml(uint32_t c) {
    return c == 9 || c == 10 || c == 13 || (c >= 32 && c <= 55295) || (c >= 57344 && c <= 65533) ||
           (c >= 65536 && c <= 1114111);
}

} // namespace

void filterXmlChars(XCWString& out, const XCWString& in) {
    // Built aside, so that in and out may be the same string.
    XCWString kept(XCWString::GrowthSmall);
    for (int32_t i = 0; i < in.length(); ++i) {
        const wchar_t c = in.data()[i];
        if (allowedInXml(static_cast<uint32_t>(c)))
            kept.appendChar(c);
    }
    out = kept;
    out.compact();
}
