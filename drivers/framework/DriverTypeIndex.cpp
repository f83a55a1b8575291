#include "drivers/framework/DriverTypeIndex.h"

#include <cstdio>

#include "drivers/framework/ModelRegistry.h"
#include "foundation/sys/CoreException.h"

namespace {

struct DriverTypeMaps {
    DriverTypeIndexMap byName;
    DriverTypeNameMap byCode;

    // The names and codes of the registered driver types; a second
    // catalogue row under a name already indexed adds no name.
    DriverTypeMaps() : byName(modelRegistry().codesByName()) {
        for (const auto& entry : byName)
            byCode[entry.second] = entry.first;
    }
};

// Built once, on first use, under the language's one-time initialisation
// guard; read-only afterwards.
const DriverTypeMaps& maps() {
    static const DriverTypeMaps instance;
    return instance;
}

} // namespace

uint16_t driverTypeIndex(const XCString& name) {
    const DriverTypeIndexMap& byName = maps().byName;
    const auto found = byName.find(name);
    if (found == byName.end()) {
        XCString message("Driver '");
        message += name;
        message += "' not found in the map!";
        throw Domain::CoreExceptionNS::CoreException(3, message.data());
    }
    return found->second;
}

XCString driverTypeName(int32_t index) {
    const DriverTypeNameMap& byCode = maps().byCode;
    // Only codes that fit the 16-bit code are looked up, so a large index
    // never wraps onto the name of a small code.
    if (index >= 0 && index <= 0xFFFF) {
        const auto found = byCode.find(static_cast<uint16_t>(index));
        if (found != byCode.end())
            return found->second;
    }
    char number[16];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(index));
    XCString message("Driver with index ");
    message += number;
    message += " was not found in the map!";
    throw Domain::CoreExceptionNS::CoreException(3, message.data());
}

const DriverTypeIndexMap& getDriverTypeIndexMap() {
    return maps().byName;
}

const DriverTypeNameMap& getDriverTypeNameMap() {
    return maps().byCode;
}
