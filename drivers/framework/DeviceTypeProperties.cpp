#include "drivers/framework/DeviceTypeProperties.h"

#include "model/config/DriverChannelTypes.h"
#include "drivers/framework/DriverTypeIndex.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverTypeTable.h"
#include "foundation/sys/logMessage.h"

namespace {

// The registration that answers for a type name: the one its name is
// indexed to.
const DriverTypeRegistration* propertiesOf(const XCWString& type) {
    return modelRegistry().byName(type);
}

void appendCatalogueChannels(const XCWString& type, std::vector<XCWString>& out) {
    const XCDriverTypeTable* table = XCDriverTypeTable::getInstance();
    const XCTelvaroDriver* entry = table ? table->getDriverTableEntry(type) : nullptr;
    if (!entry)
        return;
    for (int32_t code : entry->getCommunicationChannels())
        out.push_back(channelTypeName(code));
}

} // namespace

bool getAllowedChannelTypes(const XCWString& type, std::vector<XCWString>& out) {
    const DriverTypeRegistration* registered = propertiesOf(type);
    if (!registered)
        return false;
    if (registered->hasChannelEntry) {
        for (const wchar_t* channel : registered->channelNames)
            out.push_back(XCWString(channel));
        return true;
    }
    if (registered->channelsOfCatalogue) {
        appendCatalogueChannels(type, out);
        return true;
    }
    // Types whose model class answers for its channels.
    if (registered->channelsFunction)
        return registered->channelsFunction(out) != 0;
    return false;
}

int getMaxStationNumber(const XCWString& type) {
    const DriverTypeRegistration* registered = propertiesOf(type);
    if (registered && registered->hasStations)
        return registered->highestStation;
    logMessage(LogAlert, L"Driver '%ls' with no maxStNum set! Returning 0...", type.data());
    return 0;
}

int getMinStationNumber(const XCWString& type) {
    const DriverTypeRegistration* registered = propertiesOf(type);
    if (registered && registered->hasStations)
        return registered->lowestStation;
    logMessage(LogAlert, L"Driver '%ls' with no minStNum set! Returning 0...", type.data());
    return 0;
}

bool isCatalogueDriverType(const XCWString& type) {
    const DriverTypeRegistration* registered = propertiesOf(type);
    return registered && registered->inCatalogue;
}

bool isSupportedDriverType(const XCWString& type) {
    const DriverTypeRegistration* registered = propertiesOf(type);
    return registered && registered->isSupported;
}

bool isAllowedChildType(const XCWString& childType, const XCWString& parentType) {
    const XCDriverTypeTable* table = XCDriverTypeTable::getInstance();
    const XCTelvaroDriver* parent = table ? table->getDriverTableEntry(parentType) : nullptr;
    if (!parent)
        return false;
    const XCTelvaroDriver::AllowedDriverMap children = parent->getAllowedDrivers();
    for (const auto& child : children) {
        // Type names are ASCII: widening keeps every character.
        if (XCWString(driverTypeName(child.first).data()) == childType)
            return true;
    }
    return false;
}
