// The X-Events-Credential header of an events delivery as it comes from the
// wire: read as a proof, then checked against a fixed key over the rest of
// the input as the body. A text that reads as a proof keeps a count of at
// least 1, and no input proves itself under a key it was not made with.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/codec/EventsDeliveryProof.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\n');
    const std::string header = input.substr(0, cut);
    const std::string body = cut == std::string::npos ? std::string() : input.substr(cut + 1);
    EventsDeliveryProof proof;
    if (!proof.parse(XCString(header.c_str())))
        return 0;
    if (proof.count() == 0)
        std::abort();
    const XCString key = EventsDeliveryProof::keyFromSecret(XCString("fuzz"));
    if (proof.headHolds(key, "/services/events/producer.xml", static_cast<long long>(body.size())) &&
        proof.bodyHolds(key, "/services/events/producer.xml", body.data(), body.size()))
        std::abort();
    return 0;
}
