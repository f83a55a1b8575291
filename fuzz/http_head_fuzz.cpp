// Request heads and Authorization values from clients, read by the server.
#include "http/wire/XCHttpAuthorization.h"
#include "http/wire/XCHttpRequestHeader.h"

#include "foundation/text/XCStringT.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The server reads at most 8192 bytes of head.
    if (size > 8192)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data);

    XCHttpRequestHeader head;
    if (head.parse(bytes, static_cast<int32_t>(size))) {
        // These checks hold only for a head that parse accepted: the path keeps to its limit and
        // has no NUL inside, which would make a C string reader see a shorter path.
        if (head.getPath().length() > XCHttpRequestHeader::kMaxPathLength)
            std::abort();
        if (std::memchr(head.getPath().data(), 0, static_cast<size_t>(head.getPath().length())))
            std::abort();
        XCString type;
        head.getMimeType(type);
        head.getAuthorization().verifyResponse("password", nullptr, 7);
    }

    // The same bytes as an Authorization value, a challenge, a date and a
    // form body.
    const std::string text(bytes, size);
    // Readers given c_str() see the input up to its first NUL; urlDecode at the end gets the full
    // length. The result of parse is ignored, so the calls below also run on a refused value.
    XCHttpAuthorization authorization;
    authorization.parse(text.c_str());
    authorization.setMethod(XCHttpAuthorization::MethodPut);
    // Room for 32 digest characters and the terminator.
    char digest[33];
    authorization.computeDigest("password", "d47674ac2c7e54972b55dccb0338e717", digest);
    if (std::strlen(digest) != 32)
        std::abort();
    authorization.verifyResponse("password", nullptr, 3);
    authorization.computeResponse("/x", nullptr, "user", "password");
    XCString line;
    authorization.formatHeader(line);

    XCDateTime date;
    // An accepted date must survive a round trip: it is written as 29 characters plus a
    // terminator, read again and compared.
    if (parseHttpDate(text.c_str(), date)) {
        char again[30];
        if (formatHttpDate(date, again) != 29)
            std::abort();
        XCDateTime back;
        if (!parseHttpDate(again, back) || !(back == date))
            std::abort();
    }

    XCString decoded;
    XCString in;
    in.assignChars(text.data(), static_cast<int32_t>(text.size()));
    urlDecode(decoded, in);
    return 0;
}
