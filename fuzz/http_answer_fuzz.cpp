// Answer heads, chunk size lines and multipart progress streams from other
// servers, read by the outgoing client and the streaming forwarder.
#include "http/wire/XCDoStreamingHttpRequest.h"
#include "http/wire/XCHttpClient.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    const int length = static_cast<int>(size);

    XCHttpAnswerHead head;
    const int status = parseHttpAnswerHead(bytes, length, head);
    if (status != -2 && (status < 0 || status > 999))
        std::abort();
    const long long chunk = parseChunkSizeLine(bytes, length < 64 ? length : 64);
    if (chunk < -1 || chunk > 0x7FFFFFFFLL)
        std::abort();

    // The whole input as one stream, then in pieces of a few bytes.
    XCDoStreamingHttpRequest request("127.0.0.1", 1, 0, "/", nullptr, nullptr, nullptr);
    request.resetParser();
    request.parseStream(bytes, length);
    request.resetParser();
    for (int at = 0; at < length; at += 7)
        if (!request.parseStream(bytes + at, length - at < 7 ? length - at : 7))
            break;
    return 0;
}
