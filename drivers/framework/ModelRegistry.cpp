#include "drivers/framework/ModelRegistry.h"

#include <string>

#include "foundation/sys/CoreException.h"
#include "model/tables/createDriverVars.h"

DriverTypeRegistration::DriverTypeRegistration(const char* typeName, int typeCode)
    : name(typeName), code(typeCode) {}

DriverTypeRegistration& DriverTypeRegistration::catalogue(Family rowFamily, unsigned rowFlags, int model) {
    hasCatalogueRow = true;
    family = rowFamily;
    flags = rowFlags;
    modelCode = model;
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::icons(const char* stem, char separator, const char* suffix) {
    iconStem = stem;
    iconSeparator = separator;
    iconSuffix = suffix;
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::holds(Host kind) {
    children = kind;
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::hostedBy(unsigned kinds) {
    hosts = kinds;
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::parkingLimit(int maximum) {
    parkingMaximum = maximum;
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::catalogueRowOnly() {
    indexed = false;
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::describedBy(const char* descriptionName) {
    hasCatalogueRow = true;
    family = Described;
    flags = 0;
    modelCode = 0;
    description = descriptionName;
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::availability(Availability when) {
    available = when;
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::defaultDisplayName(const wchar_t* displayName) {
    displayNameDefault = displayName;
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::channels(std::vector<const wchar_t*> names) {
    hasChannelEntry = true;
    channelNames = std::move(names);
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::channelsFrom(ChannelsFunction function) {
    channelsFunction = function;
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::channelsFromCatalogue() {
    channelsOfCatalogue = true;
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::stations(int highest, int lowest) {
    hasStations = true;
    highestStation = highest;
    lowestStation = lowest;
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::listedInCatalogue() {
    inCatalogue = true;
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::supported() {
    isSupported = true;
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::stationNumberChange(bool changeable) {
    stationNumbers = changeable ? StationNumbersChangeable : StationNumbersFixed;
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::lineSetup(LineSetupJob job) {
    lineSetupJob = job;
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::outsideLineSetup() {
    leftOutOfLineSetup = true;
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::radioBridge() {
    isRadioBridge = true;
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::moduleLineHost(const char* moduleFile) {
    moduleLineFile = moduleFile;
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::calendarOwner() {
    ownsCalendars = true;
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::parkingSensor() {
    isParkingSensor = true;
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::ownComputer() {
    isOwnComputer = true;
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::qualifiesZoneVariables() {
    isZoneQualifier = true;
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::deviceDriver(const wchar_t* className, int variant,
                                                             CreateFunction create) {
    device.present = true;
    device.className = className;
    device.variant = variant;
    device.create = create;
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::firstLevelDriver(const wchar_t* className, int variant,
                                                                 CreateFunction create) {
    firstLevel.present = true;
    firstLevel.className = className;
    firstLevel.variant = variant;
    firstLevel.create = create;
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::table(TableFunction make) {
    makeTable = make;
    return *this;
}

DriverTypeRegistration& DriverTypeRegistration::views(const DriverViewCallbacks* callbacks) {
    viewCallbacks = callbacks;
    return *this;
}

namespace {

[[noreturn]] void refuseRegistration(const char* name, const char* why) {
    const std::string message = std::string("Driver type '") + (name ? name : "") + "' " + why;
    throw Domain::CoreExceptionNS::CoreException(3, message.c_str());
}

} // namespace

void ModelRegistry::add(const DriverTypeRegistration& registration) {
    if (!registration.name || !*registration.name)
        refuseRegistration(registration.name, "has no name");
    const XCString name(registration.name);
    if (registration.code != DriverTypeRegistration::kNoCode) {
        if (registration.code < 0 || registration.code > 0xFFFF)
            refuseRegistration(registration.name, "has a code out of range");
        if (m_byCode.count(registration.code))
            refuseRegistration(registration.name, "repeats a registered code");
    }
    const bool named = registration.indexed || registration.code == DriverTypeRegistration::kNoCode;
    if (named && m_byName.count(name))
        refuseRegistration(registration.name, "is registered twice");
    if (!registration.indexed && !m_byName.count(name))
        refuseRegistration(registration.name, "is a second row of a type not yet registered");

    const size_t position = m_all.size();
    m_all.push_back(registration);
    if (registration.code != DriverTypeRegistration::kNoCode)
        m_byCode[registration.code] = position;
    if (named) {
        m_byName[name] = position;
        if (registration.code != DriverTypeRegistration::kNoCode)
            m_codes[name] = static_cast<uint16_t>(registration.code);
    }
}

const DriverTypeRegistration* ModelRegistry::byCode(int code) const {
    const auto found = m_byCode.find(code);
    return found == m_byCode.end() ? nullptr : &m_all[found->second];
}

bool ModelRegistry::replaceFactory(int code, bool firstLevel, DriverTypeRegistration::CreateFunction create) {
    const auto found = m_byCode.find(code);
    if (found == m_byCode.end() || create == nullptr)
        return false;
    DriverTypeRegistration::FactorySlot& slot =
        firstLevel ? m_all[found->second].firstLevel : m_all[found->second].device;
    if (!slot.present)
        return false;
    slot.create = create;
    return true;
}

const DriverTypeRegistration* ModelRegistry::byName(const char* name) const {
    if (!name)
        return nullptr;
    const auto found = m_byName.find(XCString(name));
    return found == m_byName.end() ? nullptr : &m_all[found->second];
}

bool ModelRegistry::setViews(int code, const DriverViewCallbacks* callbacks) {
    const auto found = m_byCode.find(code);
    if (found == m_byCode.end())
        return false;
    m_all[found->second].viewCallbacks = callbacks;
    return true;
}

bool ModelRegistry::setFactory(int code, bool firstLevel, DriverTypeRegistration::CreateFunction create) {
    const auto found = m_byCode.find(code);
    if (found == m_byCode.end() || create == nullptr)
        return false;
    DriverTypeRegistration::FactorySlot& slot =
        firstLevel ? m_all[found->second].firstLevel : m_all[found->second].device;
    if (!slot.present || slot.create != nullptr || slot.className == nullptr)
        return false;
    slot.create = create;
    return true;
}

const DriverTypeRegistration* ModelRegistry::byName(const XCWString& name) const {
    // Type names are ASCII; a name with any other character names no type.
    XCString narrow;
    for (int32_t i = 0; i < name.length(); ++i) {
        const wchar_t c = name.data()[i];
        if (c <= 0 || c > 0x7E)
            return nullptr;
        narrow.appendChar(static_cast<char>(c));
    }
    return byName(narrow.data());
}

namespace {

struct BuiltRegistry {
    ModelRegistry registry;
    BuiltRegistry() {
        registerAllDriverTypes(registry);
        for (const DriverTypeRegistration& type : registry.all()) {
            if (!type.makeTable || !type.indexed)
                continue;
            const XCWString wide(type.name);
            registerDriverVarsMaker(wide.data(), type.makeTable);
        }
    }
};

BuiltRegistry& builtModelRegistry() {
    // Built once under the language's one-time initialisation guard.
    static BuiltRegistry built;
    return built;
}

} // namespace

const ModelRegistry& modelRegistry() {
    return builtModelRegistry().registry;
}

const DriverTypeRegistration* registrationOfType(const wchar_t* type) {
    if (type == nullptr || *type == 0)
        return nullptr;
    return modelRegistry().byName(XCWString(type));
}

bool isRadioBridgeType(const wchar_t* type) {
    const DriverTypeRegistration* registration = registrationOfType(type);
    return registration != nullptr && registration->isRadioBridge;
}

const wchar_t* radioBridgeTypeName() {
    static const XCWString name = [] {
        XCWString found(L"");
        for (const DriverTypeRegistration& registration : modelRegistry().all()) {
            if (!registration.isRadioBridge || !registration.indexed)
                continue;
            for (const char* c = registration.name; *c; ++c)
                found.appendChar(static_cast<wchar_t>(*c));
            break;
        }
        return found;
    }();
    return name.data();
}

bool typeHas(const wchar_t* type, bool DriverTypeRegistration::*flag) {
    const DriverTypeRegistration* registration = registrationOfType(type);
    return registration != nullptr && registration->*flag;
}

std::vector<XCWString> typeNamesWith(bool DriverTypeRegistration::*flag) {
    std::vector<XCWString> out;
    for (const DriverTypeRegistration& registration : modelRegistry().all())
        if (registration.indexed && registration.*flag)
            out.emplace_back(registration.name);
    return out;
}

const char* moduleLineFileOfHost(const wchar_t* type) {
    const DriverTypeRegistration* registration = registrationOfType(type);
    return registration != nullptr ? registration->moduleLineFile : nullptr;
}

XCWString calendarOwnerTypeName() {
    const std::vector<XCWString> owners = typeNamesWith(&DriverTypeRegistration::ownsCalendars);
    return owners.empty() ? XCWString(L"") : owners.front();
}

bool installDriverTypeViews(int code, const DriverViewCallbacks* callbacks) {
    return builtModelRegistry().registry.setViews(code, callbacks);
}

bool installDriverFactory(int code, bool firstLevel, DriverTypeRegistration::CreateFunction create) {
    return builtModelRegistry().registry.setFactory(code, firstLevel, create);
}

bool replaceDriverFactory(int code, bool firstLevel, DriverTypeRegistration::CreateFunction create) {
    return builtModelRegistry().registry.replaceFactory(code, firstLevel, create);
}

// One declaration and one call per line of the list: the calls are made
// here, at first use, never by static initialisers, so the linker keeps
// every family of the static library.
#define TELVARO_DEVICE_FAMILY(family) void registerModels##family(ModelRegistry& registry);
#include "drivers/framework/DeviceFamilies.list"
#undef TELVARO_DEVICE_FAMILY

void registerAllDriverTypes(ModelRegistry& registry) {
#define TELVARO_DEVICE_FAMILY(family) registerModels##family(registry);
#include "drivers/framework/DeviceFamilies.list"
#undef TELVARO_DEVICE_FAMILY
}
