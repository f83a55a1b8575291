#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "foundation/text/XCStringT.h"

class XCDriver;
class XCDriverVars;

// Everything the system knows about one driver type, written in one place:
// its name and fixed code, its catalogue row, the hosts that may hold it, its
// properties (channels, station numbers, catalogue and support flags), how a
// driver of it is created and how its variable table is made. A family
// folder fills one registration per type in its registerModels<Family> call;
// the calls are listed in drivers/framework/DeviceFamilies.list.
//
// The registration is a value built with chained setters:
//
//   registry.add(DriverTypeRegistration("BABA", 73)
//                    .catalogue(DriverTypeRegistration::Measure, Analog | Text, 73)
//                    .stations(255, 1)
//                    .deviceDriver(L"XCDriverDeviceBABA")
//                    .table(&makeEmptyDriverVars<XCDriverVarsDeviceBABA>));
struct DriverViewCallbacks; // the per-type view builders, installed by the view layer

class DriverTypeRegistration {
public:
    // The catalogue family of the type ("MEASURE", ...). Described: the
    // catalogue row comes from the type's JSON description (describedBy).
    enum Family {
        Measure,
        Quality,
        Electric,
        Others,
        InOut,
        Protection,
        Parking,
        Reactive,
        Embedded,
        Engines,
        Converter,
        Described
    };

    // The view and level flags of the catalogue row.
    enum Flag : unsigned { Analog = 1, Text = 2, Advanced = 4, FirstLevel = 8 };

    // The kinds of child lists a host type holds. A type names the kinds of
    // host it may sit below (hostedBy); a host's children are every type that
    // names its kind. Gateway hosts take the gateway children list read at
    // start-up instead.
    enum Host : unsigned {
        NoChildren = 0,
        SerialSet = 1u << 0,
        DafarHost = 1u << 1,
        BuhekTcpHost = 1u << 2,
        VugurTcpHost = 1u << 3,
        ComUdpHost = 1u << 4,
        GojosHost = 1u << 5,
        GojosLineHost = 1u << 6,
        KarolHost = 1u << 7,
        JubexHost = 1u << 8,
        JubexMiniHost = 1u << 9,
        MekesHost = 1u << 10,
        ComGsmHost = 1u << 11,
        ComSimulatorHost = 1u << 12,
        ComTcpGepedHost = 1u << 13,
        ParkingHost = 1u << 14,
        HudurHost = 1u << 15,
        GatewayHost = 1u << 16,
        // The hosts that take every ordinary device of a serial bus.
        SerialBusHosts = SerialSet | DafarHost | BuhekTcpHost | VugurTcpHost | ComUdpHost | GojosHost |
                         GojosLineHost | KarolHost | JubexHost
    };

    // Whether the catalogue lists the type for this program: always, never,
    // only outside the parking variant of the program or only in it.
    enum Availability { Available, NeverAvailable, OutsideParkingOnly, ParkingOnly };

    // Whether the type's station number can be changed over its bus (the
    // station-number change request). Unlisted: the type was never
    // classified; asking for it is an error.
    enum StationNumbers { StationNumbersUnlisted, StationNumbersChangeable, StationNumbersFixed };

    // The job the line set-up (XCSetupCommSystem) runs for a first-level
    // device of the type: a converter line searching its devices, a TCP
    // device, a container, an embedded device, or a VUGUR-style TCP device;
    // none for any other type.
    enum LineSetupJob {
        NoLineSetupJob,
        LineSetupConverter,
        LineSetupTcpDevice,
        LineSetupContainer,
        LineSetupEmbedded,
        LineSetupVugur
    };

    // The channel answer of a type whose channels a model class knows.
    typedef int (*ChannelsFunction)(std::vector<XCWString>& out);
    // Builds a driver of the type's class with the registration's variant.
    typedef XCDriver* (*CreateFunction)(int variant);
    // Builds the empty variable table of the type (the type name given).
    typedef XCDriverVars* (*TableFunction)(const wchar_t* typeName);

    // The variant of a model class whose constructor takes none.
    static const int kNoVariant = -1;
    // The code of a type known only by its variable table.
    static const int kNoCode = -1;

    // How one of the two factories (devices below a line; first-level
    // drivers) answers the type. A present slot without create logs that its
    // class is not part of this build (when it names one) and answers null.
    struct FactorySlot {
        bool present = false;
        const wchar_t* className = nullptr;
        int variant = kNoVariant;
        CreateFunction create = nullptr;
    };

    DriverTypeRegistration(const char* name, int code);

    // ---- catalogue row ----
    DriverTypeRegistration& catalogue(Family family, unsigned flags, int modelCode);
    // Icon names are stem + separator + size + suffix + ".png"; the default
    // stem is the type name, the separator '-', no suffix.
    DriverTypeRegistration& icons(const char* stem, char separator = '-', const char* suffix = nullptr);
    // The kind of child list the type holds as a host.
    DriverTypeRegistration& holds(Host children);
    // The kinds of host the type may sit below.
    DriverTypeRegistration& hostedBy(unsigned hosts);
    // The most devices of the type a parking converter holds.
    DriverTypeRegistration& parkingLimit(int maximum);
    // A second catalogue row under a name that keeps the code of its first
    // row: the name is not indexed to this code.
    DriverTypeRegistration& catalogueRowOnly();
    // The catalogue row is read from the named JSON description of the
    // shared data ("driverJson/<description>.json"), children from the
    // gateway children list.
    DriverTypeRegistration& describedBy(const char* description);
    // Whether the catalogue lists the type (Available unless set).
    DriverTypeRegistration& availability(Availability when);
    // The display name the type gets when the program file gives none.
    DriverTypeRegistration& defaultDisplayName(const wchar_t* displayName);

    // ---- properties ----
    // The channel types of the type (none listed: reached through none).
    DriverTypeRegistration& channels(std::vector<const wchar_t*> names);
    DriverTypeRegistration& channelsFrom(ChannelsFunction function);
    // The channels are those of the type's catalogue entry.
    DriverTypeRegistration& channelsFromCatalogue();
    DriverTypeRegistration& stations(int highest, int lowest);
    // A device or engine type of the catalogue (no line, no virtual type).
    DriverTypeRegistration& listedInCatalogue();
    DriverTypeRegistration& supported();
    // Whether the station number of a device of the type can be changed.
    DriverTypeRegistration& stationNumberChange(bool changeable);
    // The line set-up's job for a first-level device of the type.
    DriverTypeRegistration& lineSetup(LineSetupJob job);
    // A device of the type describes its own registers and has no speed of
    // its own to set: the line set-up leaves it out of its device searches.
    DriverTypeRegistration& outsideLineSetup();
    // A radio bridge device (XCRadioBridgeDevice): a generic line whose
    // devices include one works through its radio bridge.
    DriverTypeRegistration& radioBridge();
    // As the first child of an RS-485 module line (COM_RS_LINE), a device of
    // the type hosts the line's modules: their configuration file is
    // "<moduleFile>.xcfg" of the configuration folder instead of one named
    // after the line.
    DriverTypeRegistration& moduleLineHost(const char* moduleFile);
    // Devices of the type own the lamp calendars: the calendar files are
    // named after the type's display name.
    DriverTypeRegistration& calendarOwner();
    // A parking bay sensor: the parking status counts devices of the type.
    DriverTypeRegistration& parkingSensor();
    // The device of the computer this program runs on: an application
    // exported for this server is accepted only when it holds one as a
    // first-level device.
    DriverTypeRegistration& ownComputer();
    // Devices of the type may publish a standard quantity under its code
    // qualified by the type name ("<type>.<code>"); zones accept that name
    // where their table allows it.
    DriverTypeRegistration& qualifiesZoneVariables();

    // ---- factories and table ----
    DriverTypeRegistration& deviceDriver(const wchar_t* className = nullptr, int variant = kNoVariant,
                                         CreateFunction create = nullptr);
    DriverTypeRegistration& firstLevelDriver(const wchar_t* className = nullptr, int variant = kNoVariant,
                                             CreateFunction create = nullptr);
    DriverTypeRegistration& table(TableFunction make);
    // The view builders of the type; null until the view layer installs them
    // (installDriverTypeViews).
    DriverTypeRegistration& views(const DriverViewCallbacks* callbacks);

    const char* name;
    int code;
    bool indexed = true;
    bool hasCatalogueRow = false;
    Family family = Others;
    unsigned flags = 0;
    int modelCode = 0;
    const char* iconStem = nullptr;
    char iconSeparator = '-';
    const char* iconSuffix = nullptr;
    Host children = NoChildren;
    unsigned hosts = 0;
    int parkingMaximum = -1; // -1: no limit
    const char* description = nullptr;
    Availability available = Available;
    const wchar_t* displayNameDefault = nullptr;
    bool hasChannelEntry = false;
    std::vector<const wchar_t*> channelNames;
    ChannelsFunction channelsFunction = nullptr;
    bool channelsOfCatalogue = false;
    bool hasStations = false;
    int highestStation = 0;
    int lowestStation = 0;
    bool inCatalogue = false;
    bool isSupported = false;
    StationNumbers stationNumbers = StationNumbersUnlisted;
    LineSetupJob lineSetupJob = NoLineSetupJob;
    bool leftOutOfLineSetup = false;
    bool isRadioBridge = false;
    const char* moduleLineFile = nullptr;
    bool ownsCalendars = false;
    bool isParkingSensor = false;
    bool isOwnComputer = false;
    bool isZoneQualifier = false;
    FactorySlot device;
    FactorySlot firstLevel;
    TableFunction makeTable = nullptr;
    const DriverViewCallbacks* viewCallbacks = nullptr;
};

// The driver types of this build. Filled once, in one thread, before any
// look-up; read-only afterwards (but for the view slots, which the view
// layer installs once at start-up before any other thread runs), so
// look-ups may run in any thread.
class ModelRegistry {
public:
    // Adds a registration. A code that is already registered, or a name
    // already indexed to another code by a registration that is not a
    // catalogue row only, throws Domain::CoreExceptionNS::CoreException
    // code 3 naming the type.
    void add(const DriverTypeRegistration& registration);

    // The registration of a code (null when none); of a name, the one its
    // index code (or, for a type without a code, its only one) names.
    const DriverTypeRegistration* byCode(int code) const;
    const DriverTypeRegistration* byName(const char* name) const;
    const DriverTypeRegistration* byName(const XCWString& name) const;

    // The view builders of the registration of a code (see
    // installDriverTypeViews); false when no registration has that code.
    bool setViews(int code, const DriverViewCallbacks* callbacks);
    // The maker of a registration's driver class when the class is built
    // outside the families of this library (its slot names the class and has
    // no maker yet); false otherwise, the slot kept.
    bool setFactory(int code, bool firstLevel, DriverTypeRegistration::CreateFunction create);
    // The maker of a present slot, whatever it held before (test programs
    // that stand a class of their own in for a type). False when the code
    // has no such slot.
    bool replaceFactory(int code, bool firstLevel, DriverTypeRegistration::CreateFunction create);

    // Every registration, in the order added.
    const std::vector<DriverTypeRegistration>& all() const { return m_all; }
    // Every indexed name with its code.
    const std::map<XCString, uint16_t>& codesByName() const { return m_codes; }

private:
    std::vector<DriverTypeRegistration> m_all;
    std::map<int, size_t> m_byCode;
    std::map<XCString, size_t> m_byName;
    std::map<XCString, uint16_t> m_codes;
};

// The registry of this build, filled on first use by every call of
// DeviceFamilies.list; installs the variable-table makers into the model's
// table factory (createDriverVars) as it fills.
const ModelRegistry& modelRegistry();

// The view layer owns the per-type view builders (views/framework/
// DriverTable.h: a table by type code, filled by the view registrations at
// start-up). Once it is filled, the view layer hands each filled entry to the
// registration of its code here, on the main thread before the engine's
// threads and the HTTP server start; the slot then stays as it is. False when
// no registration has the code.
bool installDriverTypeViews(int code, const DriverViewCallbacks* callbacks);

// A program that builds a driver class the families of this library leave
// out (a type whose slot names its class without a maker) installs the maker
// here, on the main thread before the engine's threads start; the slot then
// stays as it is. False when the code has no such slot.
bool installDriverFactory(int code, bool firstLevel, DriverTypeRegistration::CreateFunction create);
// A test program that stands a class of its own in for a type, whether this
// build makes a driver of the type or not, installs its maker here, on the
// main thread before the engine's threads start. False when the code has no
// such slot.
bool replaceDriverFactory(int code, bool firstLevel, DriverTypeRegistration::CreateFunction create);

// The registration of a type name in the registry of this build (null when
// none; a null or empty name has none).
const DriverTypeRegistration* registrationOfType(const wchar_t* type);
// Whether devices of the type are radio bridges (false for an unknown type).
bool isRadioBridgeType(const wchar_t* type);
// The name of the radio bridge type of this build (the first registration
// that says radioBridge), empty when there is none; kept for the process.
const wchar_t* radioBridgeTypeName();

// Whether the registration of the type (in the registry of this build) has
// the flag; false for an unknown type.
bool typeHas(const wchar_t* type, bool DriverTypeRegistration::*flag);
// The names of the indexed types whose registration has the flag, in the
// order registered.
std::vector<XCWString> typeNamesWith(bool DriverTypeRegistration::*flag);
// The module file stem of a module line host type (see moduleLineHost);
// null for any other type.
const char* moduleLineFileOfHost(const wchar_t* type);
// The name of the type that owns the calendars (see calendarOwner), empty
// when there is none.
XCWString calendarOwnerTypeName();

// Runs every registration call of DeviceFamilies.list on the registry.
void registerAllDriverTypes(ModelRegistry& registry);

// Factory helpers for registrations.
template <class Model> XCDriver* constructDriver(int) {
    return new Model();
}
template <class Model> XCDriver* constructDriverVariant(int variant) {
    return new Model(variant);
}
// A known type whose class answers its own creation (no driver yet).
template <class Shell> XCDriver* shellCreate(int) {
    return Shell::create();
}
