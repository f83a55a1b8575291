/*
 * Keeps one process-wide source pointer, atomic because requests may load it from several threads.
 * The default device copies empty out before returning false, so earlier content cannot pass for a
 * result.
 */
#include "views/framework/XCViewSetupSource.h"

#include <atomic>

#include "foundation/xml/XmlDocument.h"

namespace {

std::atomic<const XCViewSetupSource*> g_viewSetupSource{nullptr};

} // namespace

const XCViewSetupSource* viewSetupSource() {
    return g_viewSetupSource.load();
}

void installViewSetupSource(const XCViewSetupSource* source) {
    g_viewSetupSource.store(source);
}

bool XCViewSetupSource::copyDeviceChannels(const XCWString&, XmlDocument& out) const {
    out.clear();
    return false;
}

bool XCViewSetupSource::copyDeviceChild(const XCWString&, const wchar_t*, XmlDocument& out) const {
    out.clear();
    return false;
}
