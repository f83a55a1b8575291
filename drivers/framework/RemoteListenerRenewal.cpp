/*
 * Keeps one process-wide renewal period in an atomic, where a stored 0 means unset and is read as
 * the default.
 */
#include "drivers/framework/RemoteListenerRenewal.h"

#include <atomic>

namespace {
const int kDefaultRenewalSeconds = 300;
std::atomic<int> g_renewalSeconds{0};
} // namespace

void setRemoteListenerRenewalSeconds(int seconds) {
    g_renewalSeconds.store(seconds > 0 ? seconds : 0);
}

int remoteListenerRenewalSeconds() {
    const int seconds = g_renewalSeconds.load();
    return seconds > 0 ? seconds : kDefaultRenewalSeconds;
}
