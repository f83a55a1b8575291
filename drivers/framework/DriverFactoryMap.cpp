#include "drivers/framework/DriverFactoryMap.h"

namespace {

DriverFactoryMap* g_factoryMap = nullptr;

} // namespace

DriverFactoryMap& getDriverFactoryMap() {
    if (!g_factoryMap)
        g_factoryMap = new DriverFactoryMap;
    return *g_factoryMap;
}

void registerDriverFactory(DriverFactoryMap& map, const wchar_t* typeName, DriverFactoryFunction create) {
    map.emplace(XCWString(typeName), create);
}

XCDriver* createDriverByName(DriverFactoryMap& map, const wchar_t* typeName) {
    const auto found = map.find(XCWString(typeName));
    if (found == map.end() || !found->second)
        return nullptr;
    return found->second(typeName);
}

void destroyDriverFactoryMap() {
    delete g_factoryMap;
    g_factoryMap = nullptr;
}
