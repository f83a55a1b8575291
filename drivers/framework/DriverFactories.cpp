#include "drivers/framework/DriverFactories.h"

#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverTypeTable.h"
#include "drivers/framework/XCTelvaroDriver.h"
#include "foundation/sys/logMessage.h"

namespace {

typedef DriverTypeRegistration::FactorySlot FactorySlot;

// The slot of the type in one of the two factories; null when the type has
// none there (or no registration).
typedef const FactorySlot* (*SlotOf)(const DriverTypeRegistration& type);

const FactorySlot* deviceSlot(const DriverTypeRegistration& type) {
    return type.device.present ? &type.device : nullptr;
}

const FactorySlot* firstLevelSlot(const DriverTypeRegistration& type) {
    return type.firstLevel.present ? &type.firstLevel : nullptr;
}

XCDriver* createFromRegistry(SlotOf slotOf, const wchar_t* type, bool report) {
    if (type == nullptr)
        return nullptr;
    const DriverTypeRegistration* registered = modelRegistry().byName(XCWString(type));
    const FactorySlot* slot = registered ? slotOf(*registered) : nullptr;
    if (slot == nullptr)
        return nullptr;
    if (slot->create != nullptr)
        return slot->create(slot->variant);
    if (slot->className != nullptr && report)
        logMessage(LogInfo, L"Driver class '%ls' of type '%ls' is not part of this build!", slot->className,
                   type);
    return nullptr;
}

const wchar_t* printable(const wchar_t* type) {
    return type != nullptr ? type : L"";
}

} // namespace

XCDriver* createDeviceDriver(const wchar_t* type, bool report) {
    XCDriver* driver = createFromRegistry(&deviceSlot, type, report);
    if (driver == nullptr && report)
        logMessage(LogAlert, L"Child driver '%ls' not supported!", printable(type));
    return driver;
}

bool isRegisteredModel(const wchar_t* type) {
    return type != nullptr && modelRegistry().byName(XCWString(type)) != nullptr;
}

const char* missingDriverReason(const wchar_t* type) {
    return isRegisteredModel(type) ? "the model has no driver in this build"
                                   : "no model of this build has that name";
}

XCDriver* createOtherDriver(const wchar_t* type, bool report) {
    const XCDriverTypeTable* table = XCDriverTypeTable::getInstance();
    const XCTelvaroDriver* entry =
        (table != nullptr && type != nullptr) ? table->getDriverTableEntry(XCWString(type)) : nullptr;
    if (entry == nullptr || !entry->isFirstLevel()) {
        if (report)
            logMessage(LogErr, L"Driver '%ls' is not a first level driver (can't be father)!",
                       printable(type));
        return nullptr;
    }
    XCDriver* driver = createFromRegistry(&firstLevelSlot, type, true);
    if (driver == nullptr)
        logMessage(LogAlert, L"Parent driver '%ls' not supported!", printable(type));
    return driver;
}
