#include "drivers/framework/DriverApplicationHooks.h"

#include <atomic>

namespace {

std::atomic<DriverApplicationHooks*> g_hooks{nullptr};

} // namespace

DriverApplicationHooks* driverApplicationHooks() {
    return g_hooks.load();
}

void installDriverApplicationHooks(DriverApplicationHooks* hooks) {
    g_hooks.store(hooks);
}
