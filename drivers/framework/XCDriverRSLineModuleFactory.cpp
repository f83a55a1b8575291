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

void XCDriverRSLineModuleFactory::subscribe(int32_t code, Creator creator, const wchar_t* modelName) {
    if (m_entries.count(code) != 0) {
        char text[128];
        std::snprintf(text, sizeof text, "Module %d already subscribed. %ls:%d", static_cast<int>(code),
                      L"XCDriverRSLineModuleFactory", 54);
        throw StdRuntimeException(text);
    }
    Entry& entry = m_entries[code];
    entry.creator = creator;
    entry.modelName = XCWString(modelName != nullptr ? modelName : L"");
}

XCDriverRSLineModule* XCDriverRSLineModuleFactory::create(int station, int32_t code) const {
    const auto found = m_entries.find(code);
    if (found == m_entries.end() || found->second.creator == nullptr)
        return nullptr;
    return found->second.creator(station, code);
}

std::vector<int32_t> XCDriverRSLineModuleFactory::codes() const {
    std::vector<int32_t> out;
    for (const auto& entry : m_entries)
        out.push_back(entry.first);
    return out;
}

XCWString XCDriverRSLineModuleFactory::modelName(int32_t code) const {
    const auto found = m_entries.find(code);
    return found == m_entries.end() ? XCWString(L"") : found->second.modelName;
}

XCWString getModuleModelName(int32_t code) {
    return XCDriverRSLineModule::modelNameOfCode(code);
}
