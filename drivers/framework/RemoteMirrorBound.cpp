/*
 * Keeps one process-wide device limit in an atomic; a stored 0 means unset and is read as the
 * default.
 */
#include "drivers/framework/RemoteMirrorBound.h"

#include <atomic>

namespace {
const size_t kDefaultDeviceBound = 1000;
std::atomic<size_t> g_deviceBound{0};
} // namespace

void setRemoteMirrorDeviceBound(size_t devices) {
    g_deviceBound.store(devices);
}

size_t remoteMirrorDeviceBound() {
    const size_t devices = g_deviceBound.load();
    return devices > 0 ? devices : kDefaultDeviceBound;
}
