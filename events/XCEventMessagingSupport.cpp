#include "events/XCEventMessagingSupport.h"

#include <atomic>

namespace {
std::atomic<XCEventMessagingSupport*> installedMessagingSupport{nullptr};
}

void XCEventMessagingSupport::install(XCEventMessagingSupport* support) {
    installedMessagingSupport.store(support);
}

XCEventMessagingSupport* XCEventMessagingSupport::installed() {
    return installedMessagingSupport.load();
}
