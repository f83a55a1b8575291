#include "views/framework/XCViewSetupSource.h"

#include <atomic>

namespace {

std::atomic<const XCViewSetupSource*> g_viewSetupSource{nullptr};

} // namespace

const XCViewSetupSource* viewSetupSource() {
    return g_viewSetupSource.load();
}

void installViewSetupSource(const XCViewSetupSource* source) {
    g_viewSetupSource.store(source);
}
