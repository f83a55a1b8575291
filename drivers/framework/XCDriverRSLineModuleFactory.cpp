#include "drivers/framework/XCDriverRSLineModuleFactory.h"

#include <cstdio>

#include "drivers/framework/XCDriverRSLineModule.h"
#include "foundation/sys/StdRuntimeException.h"

// The module family's subscriptions, defined in its folder and run once when
// the registry is first used (never by static initialisers, which the linker
// drops from a static library).
void registerRSLineModules(XCDriverRSLineModuleFactory& factory);

namespace {

struct FilledFactory {
    XCDriverRSLineModuleFactory factory;
    FilledFactory() { registerRSLineModules(factory); }
};

} // namespace

XCDriverRSLineModuleFactory& XCDriverRSLineModuleFactory::getInstance() {
    static FilledFactory filled;
    return filled.factory;
}

void XCDriverRSLineModuleFactory::subscribe(int32_t code, Creator creator) {
    if (m_entries.count(code) != 0) {
        char text[128];
        std::snprintf(text, sizeof text, "Module %d already subscribed. %ls:%d", static_cast<int>(code),
                      L"XCDriverRSLineModuleFactory", 54);
        throw StdRuntimeException(text);
    }
    m_entries[code] = creator;
}

XCDriverRSLineModule* XCDriverRSLineModuleFactory::create(int station, int32_t code) const {
    const auto found = m_entries.find(code);
    if (found == m_entries.end() || found->second == nullptr)
        return nullptr;
    return found->second(station, code);
}

XCWString getModuleModelName(int32_t code) {
    return XCDriverRSLineModule::modelNameOfCode(code);
}
