#include "drivers/framework/RemoteListenerRenewal.h"

#include <atomic>

namespace {
std::atomic<int> g_renewalSeconds{0};
} // namespace

void setRemoteListenerRenewalSeconds(int seconds) {
    g_renewalSeconds.store(seconds > 0 ? seconds : 0);
}

int remoteListenerRenewalSeconds() {
    return g_renewalSeconds.load();
}
