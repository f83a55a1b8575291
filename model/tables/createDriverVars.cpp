/*
 * Keeps one process-wide map from type names to maker functions and builds variable tables through
 * it. Registration and look-up share the map's mutex. A type can be built only after its maker is
 * registered.
 */
#include "model/tables/createDriverVars.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "model/tables/XCDriverVars.h"

namespace {

struct DriverVarsMakerMap {
    std::mutex lock;
    std::map<std::wstring, DriverVarsMaker> makers;
};

DriverVarsMakerMap& driverVarsMakers() {
    static DriverVarsMakerMap instance;
    return instance;
}

} // namespace

void registerDriverVarsMaker(const wchar_t* typeName, DriverVarsMaker make) {
    if (!typeName || !make)
        return;
    DriverVarsMakerMap& map = driverVarsMakers();
    std::lock_guard<std::mutex> guard(map.lock);
    map.makers.emplace(typeName, make);
}

XCDriverVars* createDriverVars(const wchar_t* typeName) {
    if (!typeName)
        return nullptr;
    DriverVarsMaker make = nullptr;
    {
        // The lock ends with this block, so the maker runs unlocked and may call back into these
        // functions without deadlock.
        DriverVarsMakerMap& map = driverVarsMakers();
        std::lock_guard<std::mutex> guard(map.lock);
        const auto found = map.makers.find(typeName);
        if (found != map.makers.end())
            make = found->second;
    }
    return make ? make(typeName) : nullptr;
}

XCDriverVars* createFilledDriverVars(const wchar_t* typeName) {
    // Owns the table until release, so a false result or an exception deletes it.
    std::unique_ptr<XCDriverVars> table(createDriverVars(typeName));
    if (!table || !table->createVariables())
        return nullptr;
    return table.release();
}
