#include "drivers/framework/XCTelvaroDriverLoader.h"

#include <map>
#include <string>

#include "model/config/DriverConfigRecord.h"
#include "drivers/framework/DriverTypeEntry.h"
#include "drivers/framework/DriverTypeIndex.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCTelvaroDriver.h"
#include "model/config/DriverConfigFromJsonCreator.h"
#include "model/config/loadDriverConfigFromJson.h"
#include "foundation/sys/logMessage.h"

namespace {

typedef DriverTypeRegistration Registration;

// By Registration::Family.
const wchar_t* const kFamilyNames[] = {
    L"MEASURE", L"QUALITY",  L"ELECTRIC", L"OTHERS",  L"INOUT",     L"PROTECTION",
    L"PARKING", L"REACTIVE", L"EMBEDDED", L"ENGINES", L"CONVERTER",
};

const int kLoaderComUdpCode = 69;
const int kUnlimited = 65535;

// The host kinds whose children a parking converter counts.
const unsigned kParkingKinds = Registration::ParkingHost | Registration::HudurHost;

// Every registered type that names the host's kind among its hosts.
void registerChildren(const XCTelvaroDriverLoader& loader, Registration::Host children,
                      XCTelvaroDriver& entry) {
    if (children == Registration::NoChildren)
        return;
    if (children == Registration::GatewayHost) {
        loader.addGatewayChildren(entry);
        return;
    }
    for (const Registration& child : modelRegistry().all()) {
        if (!child.indexed || child.code == Registration::kNoCode || !(child.hosts & children))
            continue;
        const bool counted = (children & kParkingKinds) && child.parkingMaximum >= 0;
        entry.setAllowedDriver(child.code, counted ? child.parkingMaximum : kUnlimited);
    }
}

XCWString iconName(const XCWString& stem, char separator, int size, const char* suffix) {
    const std::string text =
        std::string(1, separator) + std::to_string(size) + (suffix ? suffix : "") + ".png";
    return stem + XCWString(text.c_str());
}

// A narrow text of a description, each byte giving one character.
XCWString widenBytes(const XCString& text) {
    XCWString wide;
    for (int32_t i = 0; i < text.length(); ++i)
        wide.appendChar(static_cast<wchar_t>(static_cast<unsigned char>(text.data()[i])));
    return wide;
}

} // namespace

XCTelvaroDriverLoader::XCTelvaroDriverLoader() {
    std::map<std::wstring, int32_t> names;
    for (const auto& entry : getDriverTypeIndexMap()) {
        const XCWString wide(widenBytes(entry.first));
        names.emplace(std::wstring(wide.data(), static_cast<size_t>(wide.length())), entry.second);
    }
    DriverConfigFromJsonCreator::setDriverTypeTable(names);
}

// The names go with the loader that handed them over.
XCTelvaroDriverLoader::~XCTelvaroDriverLoader() {
    DriverConfigFromJsonCreator::setDriverTypeTable({});
}

void XCTelvaroDriverLoader::loadDriverCatalogue(uint32_t code, XCTelvaroDriver& entry,
                                                bool parkingVariant) const {
    if (code > 250) {
        logMessage(LogEmerg, L"%ls (%d): LOAD DRIVER NO DRIVER LOADED", L"XCTelvaroDriverLoader", __LINE__);
        return;
    }
    const Registration* registered = modelRegistry().byCode(static_cast<int>(code));
    if (!registered || !registered->hasCatalogueRow) {
        logMessage(LogEmerg, L"%ls (%d): LOAD DRIVER NO DRIVER LOADED", L"XCTelvaroDriverLoader", __LINE__);
        return;
    }
    const Registration& row = *registered;
    if (row.family == Registration::Described) {
        if (row.description == nullptr) {
            logMessage(LogEmerg, L"%ls (%d): LOAD DRIVER NO DRIVER LOADED", L"XCTelvaroDriverLoader",
                       __LINE__);
            return;
        }
        const XCWString description(row.description);
        loadDriverInfo(description, entry);
        loadDriverConnections(description, entry);
        loadDriverChannels(description, entry);
        addGatewayChildren(entry);
        return;
    }
    const XCWString token(row.name);
    entry.setType(token);
    entry.setModelCode(row.modelCode);
    entry.setFamily(XCWString(kFamilyNames[row.family]));
    entry.setAnalogView((row.flags & Registration::Analog) != 0);
    entry.setTextView((row.flags & Registration::Text) != 0);
    if (row.flags & Registration::Advanced)
        entry.setAdvancedView(true);

    const XCWString stem = row.iconStem ? XCWString(row.iconStem) : token;
    // The converter of the parking variant has icons of its own.
    const XCWString largeStem = (row.code == kLoaderComUdpCode && parkingVariant) ? stem + L"_cc" : stem;
    entry.setImageLittle(iconName(stem, row.iconSeparator, 16, row.iconSuffix));
    entry.setImageMedium(iconName(largeStem, row.iconSeparator, 50, row.iconSuffix));
    entry.setImageLarge(iconName(largeStem, row.iconSeparator, 100, row.iconSuffix));

    if (row.flags & Registration::FirstLevel)
        entry.setFirstLevel();
    registerChildren(*this, row.children, entry);
}

void XCTelvaroDriverLoader::loadDriverInfo(const XCWString& name, XCTelvaroDriver& entry) const {
    logMessage(LogEmerg, L"Loading driver information tag 'info' from file '%ls.json", name.data());
    const DriverConfigRecord record = loadDriverConfigFromJson(name, true);
    entry.setType(widenBytes(record.driverName));
    // The description's driver id is the model number of the type.
    const int32_t id = static_cast<uint16_t>(record.driverId);
    entry.setDriverId(id);
    entry.setModelCode(id);
    entry.setFamily(widenBytes(record.familyType));
    entry.setAnalogView(record.allowAnalogView);
    entry.setTextView(record.allowTextView);
    entry.setImageLittle(widenBytes(record.little));
    entry.setImageMedium(widenBytes(record.medium));
    entry.setImageLarge(widenBytes(record.large));
    if (record.firstLevel)
        entry.setFirstLevel();
}

void XCTelvaroDriverLoader::loadDriverConnections(const XCWString& name, XCTelvaroDriver& entry) const {
    logMessage(LogEmerg, L"Loading driver information tag '%ls' from file '%ls.json", L"connections",
               name.data());
    const DriverConfigRecord record = loadDriverConfigFromJson(name, false);
    if (!record.connections.empty())
        entry.setConnections(record.connections);
}

void XCTelvaroDriverLoader::loadDriverChannels(const XCWString& name, XCTelvaroDriver& entry) const {
    logMessage(LogEmerg, L"Loading driver information tag '%ls' from file '%ls.json",
               L"communicationChannels", name.data());
    const DriverConfigRecord record = loadDriverConfigFromJson(name, false);
    if (!record.communicationChannels.empty())
        entry.setCommunicationChannels(record.communicationChannels);
}

void XCTelvaroDriverLoader::addGatewayChildren(XCTelvaroDriver& entry) const {
    const DriverTypeEntryList children = getAllowedDriverList();
    for (const DriverTypeEntry& child : children)
        entry.setAllowedDriver(child.code(), kUnlimited);
}
