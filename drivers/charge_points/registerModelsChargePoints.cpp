/*
 * Enters nine driver types in the model registry, each as one chained DriverTypeRegistration
 * handed to add. An entry gives the type's name and number, its place in the catalogue, the hosts
 * it may sit under, and two function pointers, one that makes the driver and one that makes its
 * variable table. The bits given to holds in one entry and to hostedBy in another link types
 * together: MEKES holds MekesHost, which ZMS accepts, and JUBEX holds JubexHost, which TAGREADER
 * accepts.
 */
#include "drivers/charge_points/XCDriverDeviceCHADEMODBL.h"
#include "drivers/charge_points/XCDriverDeviceJUBEX.h"
#include "drivers/charge_points/XCDriverDeviceMEKES.h"
#include "drivers/charge_points/XCDriverDevicePOSEL.h"
#include "drivers/charge_points/XCDriverDeviceTAGREADER.h"
#include "drivers/charge_points/XCDriverDeviceZM.h"
#include "drivers/charge_points/XCDriverDeviceZMs.h"
#include "drivers/charge_points/XCDriverVarsDeviceCHADEMODBL.h"
#include "drivers/charge_points/XCDriverVarsDeviceJUBEX.h"
#include "drivers/charge_points/XCDriverVarsDeviceMEKES.h"
#include "drivers/charge_points/XCDriverVarsDevicePOSEL.h"
#include "drivers/charge_points/XCDriverVarsDeviceTAGREADER.h"
#include "drivers/charge_points/XCDriverVarsDeviceZM.h"
#include "drivers/charge_points/XCDriverVarsDeviceZMs.h"
#include "drivers/framework/ModelRegistry.h"
#include "model/tables/DriverVarsMakers.h"

namespace {

// Short name for the class whose constants (host bits, catalogue groups and flags, kNoVariant) the
// entries use.
typedef DriverTypeRegistration T;

} // namespace

// Where an entry gives a driver class name, the driver is made by constructDriver; where it gives
// nullptr, by shellCreate. Change the two together.
void registerModelsChargePoints(ModelRegistry& registry) {
    // holds makes MEKES a host itself: dropping T::MekesHost here would cut the link to ZMS, which
    // names that bit among its hosts.
    registry.add(
        DriverTypeRegistration("MEKES", 17)
            .stationNumberChange(true)
            .catalogue(T::Electric, T::Text | T::FirstLevel, 17)
            .holds(T::MekesHost)
            .hostedBy(T::SerialBusHosts)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceMEKES", T::kNoVariant, &constructDriver<XCDriverDeviceMEKES>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceMEKES>));
    // The one entry with lineSetup and channels, and with firstLevelDriver in place of
    // deviceDriver. It sits under a JubexMiniHost and offers JubexHost in turn.
    registry.add(DriverTypeRegistration("JUBEX", 20)
                     .lineSetup(DriverTypeRegistration::LineSetupEmbedded)
                     .stationNumberChange(true)
                     .catalogue(T::Embedded, T::Analog | T::Text, 20)
                     .holds(T::JubexHost)
                     .hostedBy(T::JubexMiniHost)
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverDeviceJUBEX>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceJUBEX>));
    // CHADEMO, CHADEMODBL and CHADEMOMIX share one driver class and one variable table, so a
    // change to either class touches three types. stations gets 15 here, where the other entries
    // that call it pass 255.
    registry.add(
        DriverTypeRegistration("CHADEMO", 36)
            .stationNumberChange(false)
            .catalogue(T::Electric, T::Analog | T::Text, 36)
            .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::VugurTcpHost | T::ComUdpHost)
            .stations(15, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverDeviceCHADEMODBL>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceCHADEMODBL>));
    // Borrows catalogue number 36 and the icons of CHADEMO but keeps its own type number 37.
    // stations, stationNumberChange, listedInCatalogue and supported are not called, so the
    // registration's defaults hold for them.
    registry.add(
        DriverTypeRegistration("CHADEMODBL", 37)
            .catalogue(T::Electric, T::Analog | T::Text, 36)
            .icons("CHADEMO")
            .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::VugurTcpHost | T::ComUdpHost)
            .deviceDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverDeviceCHADEMODBL>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceCHADEMODBL>));
    // Differs from CHADEMODBL in name and number alone. The host set is written out in three
    // entries, so a new host for this family has to be added in each.
    registry.add(
        DriverTypeRegistration("CHADEMOMIX", 38)
            .catalogue(T::Electric, T::Analog | T::Text, 36)
            .icons("CHADEMO")
            .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::VugurTcpHost | T::ComUdpHost)
            .deviceDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverDeviceCHADEMODBL>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceCHADEMODBL>));
    // The one entry with the catalogue flag Advanced.
    registry.add(
        DriverTypeRegistration("POSEL", 170)
            .stationNumberChange(true)
            .catalogue(T::Electric, T::Text | T::Advanced, 170)
            .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDevicePOSEL", T::kNoVariant, &constructDriver<XCDriverDevicePOSEL>)
            .table(&makeEmptyDriverVars<XCDriverVarsDevicePOSEL>));
    // The one entry that accepts JubexHost, the bit JUBEX holds, and the one in the catalogue
    // group Others.
    registry.add(DriverTypeRegistration("TAGREADER", 229)
                     .stationNumberChange(true)
                     .catalogue(T::Others, T::Text, 229)
                     .hostedBy(T::ComUdpHost | T::JubexHost | T::JubexMiniHost | T::ComSimulatorHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceTAGREADER", T::kNoVariant,
                                   &constructDriver<XCDriverDeviceTAGREADER>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceTAGREADER>));
    registry.add(DriverTypeRegistration("ZM", 241)
                     .stationNumberChange(true)
                     .catalogue(T::Electric, T::Text, 241)
                     .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceZM", T::kNoVariant, &constructDriver<XCDriverDeviceZM>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceZM>));
    // Apart from name and number, differs from ZM in the Analog flag, the added MekesHost bit and
    // the use of shellCreate without a class name.
    registry.add(DriverTypeRegistration("ZMS", 242)
                     .stationNumberChange(true)
                     .catalogue(T::Electric, T::Analog | T::Text, 242)
                     .hostedBy(T::SerialBusHosts | T::JubexMiniHost | T::MekesHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverDeviceZMs>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceZMs>));
}
