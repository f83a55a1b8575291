/*
 * Estimates the memory the next devices document will need from per-device figures of the last one
 * of its kind. learn stores those figures in one table of atomics shared by the whole process, and
 * expected and documentRoom read them back for later requests.
 */
#include "tables/XCDeviceDocumentRoom.h"

#include <algorithm>
#include <atomic>

#include "foundation/json/XmlToJsonStream.h"

namespace {

// What the last document of a kind held per device (0: none built yet).
struct PerDevice {
    std::atomic<int64_t> copy{0};
    std::atomic<int64_t> document{0};
};

const int kDocuments = XCDeviceStatusBuilders::EventsTable + 1;

PerDevice& perDevice(XCDeviceDocumentRoom::Document document) {
    static PerDevice figures[kDocuments];
    const int at = static_cast<int>(document);
    return figures[at >= 0 && at < kDocuments ? at : 0];
}

int64_t learntOrFirst(const std::atomic<int64_t>& learnt, int64_t first) {
    const int64_t value = learnt.load();
    return value > 0 ? value : first;
}

} // namespace

int64_t XCDeviceDocumentRoom::expected(Document document, int64_t devices, int64_t shown,
                                       bool convertedWhole) {
    const PerDevice& figures = perDevice(document);
    const int64_t copy = devices * learntOrFirst(figures.copy, kFirstCopyPerDevice);
    const int64_t text =
        shown * learntOrFirst(figures.document, document == XCDeviceStatusBuilders::StatusTree
                                                    ? kFirstTreePerDevice
                                                    : kFirstTablePerDevice);
    if (!convertedWhole)
        return copy + text;
    return std::max(copy + text, text * (1 + XmlToJsonStream::kWholeConversionFactor));
}

int64_t XCDeviceDocumentRoom::documentRoom(Document document, int64_t shown) {
    // Divides before it multiplies, so about a sixteenth is added: a product of 1,000 gives 62 *
    // 17 = 1,054, and one below 16 gives 0.
    return shown * perDevice(document).document.load() / 16 * 17;
}

void XCDeviceDocumentRoom::learn(Document document, int64_t devices, int64_t copyBytes, int64_t shown,
                                 int64_t documentBytes) {
    PerDevice& figures = perDevice(document);
    if (devices > 0)
        figures.copy.store(copyBytes / devices + 1);
    if (shown > 0)
        figures.document.store(documentBytes / shown + 1);
}
