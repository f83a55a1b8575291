/*
 * Adds the wireless driver types to the model registry, one chained DriverTypeRegistration for
 * each. A chain starts with the type's name and number, states the settings that differ between
 * types, and ends with the driver and the variable table. Drivers and tables are handed over as
 * addresses of maker functions, so the chains themselves construct neither. A setting that a chain
 * doesn't call stays as DriverTypeRegistration has it, so a missing call carries meaning too.
 */
#include "drivers/framework/ModelRegistry.h"
#include "drivers/wireless/XCDriverDeviceVULIN.h"
#include "drivers/wireless/XCDriverVarsDeviceVULIN.h"
#include "drivers/wireless/XCDriverDeviceDETI.h"
#include "drivers/wireless/XCDriverVarsDeviceDETI.h"
#include "drivers/wireless/XCDriverDeviceBRIDGELR.h"
#include "drivers/wireless/XCDriverVarsDeviceBRIDGELR.h"
#include "drivers/wireless/XCDriverDevicePEKUN.h"
#include "drivers/wireless/XCDriverVarsDevicePEKUN.h"
#include "drivers/wireless/XCDriverDeviceRFGateway.h"
#include "drivers/wireless/XCDriverDeviceRFManager.h"
#include "drivers/wireless/XCDriverVarsDeviceRFGateway.h"
#include "drivers/wireless/XCDriverVarsDeviceRFManager.h"
#include "drivers/wireless/XCDriverDeviceZelLamp.h"
#include "drivers/wireless/XCDriverDeviceZelLampManager.h"
#include "drivers/wireless/XCDriverVarsDeviceDK.h"
#include "drivers/wireless/XCDriverVarsDeviceJEPUL.h"
#include "drivers/wireless/XCDriverVarsDeviceKF.h"
#include "drivers/wireless/XCDriverVarsDeviceLUBUR.h"
#include "drivers/wireless/XCDriverVarsDeviceZB.h"
#include "drivers/wireless/XCDriverVarsDeviceZelLamp.h"
#include "drivers/wireless/XCDriverVarsDeviceZelLampManager.h"
#include "model/tables/DriverVarsMakers.h"

namespace {

// Shortens the flags and host names in the chains below; the unnamed namespace keeps so short a
// name out of other source files.
typedef DriverTypeRegistration T;

} // namespace

// Every chain repeats the type's number as the last argument of catalogue, such as 4 and 4 for
// VULIN, so a changed number has to be changed in both places. The flags and hosts are joined with
// |, and 0 means no flag.
void registerModelsWireless(ModelRegistry& registry) {
    registry.add(
        DriverTypeRegistration("VULIN", 4)
            .stationNumberChange(false)
            .catalogue(T::Measure, T::Analog | T::Text, 4)
            .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::ComUdpHost | T::GojosHost |
                      T::GojosLineHost | T::KarolHost | T::JubexHost)
            .stations(127, 16)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceVULIN", T::kNoVariant, &constructDriver<XCDriverDeviceVULIN>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceVULIN>));
    // Has the same settings as VULIN; only the name, the number, the driver class and the table
    // class differ. A change meant for both sensors has to be made twice.
    registry.add(DriverTypeRegistration("DETI", 5)
                     .stationNumberChange(false)
                     .catalogue(T::Measure, T::Analog | T::Text, 5)
                     .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::ComUdpHost | T::GojosHost |
                               T::GojosLineHost | T::KarolHost | T::JubexHost)
                     .stations(127, 16)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceDETI", T::kNoVariant, &constructDriver<XCDriverDeviceDETI>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceDETI>));
    // The type is registered as "ZUJUS+", while its driver and table classes carry the name
    // BRIDGELR, so a search for one name does not find the other. It names no hosts and does not
    // call listedInCatalogue.
    registry.add(
        DriverTypeRegistration("ZUJUS+", 10)
            .radioBridge()
            .stationNumberChange(true)
            .catalogue(T::Others, 0, 10)
            .icons("BRIDGE-LR-TVAC")
            .stations(255, 1)
            .supported()
            .deviceDriver(L"XCDriverDeviceBRIDGELR", T::kNoVariant, &constructDriver<XCDriverDeviceBRIDGELR>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceBRIDGELR>));
    // Unlike the two sensors above it takes the SerialBusHosts group plus one more host, and its
    // stations are (255, 1) instead of (127, 16).
    registry.add(
        DriverTypeRegistration("PEKUN", 228)
            .stationNumberChange(false)
            .catalogue(T::Measure, T::Analog | T::Text, 228)
            .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDevicePEKUN", T::kNoVariant, &constructDriver<XCDriverDevicePEKUN>)
            .table(&makeEmptyDriverVars<XCDriverVarsDevicePEKUN>));
    // The driver comes from shellCreate with a null class name, not from constructDriver with a
    // name as in the chains above. This chain does not call supported, which the lamp manager's
    // chain does.
    registry.add(DriverTypeRegistration("ZELLAMP", 40)
                     .catalogue(T::Others, T::Text, 40)
                     .listedInCatalogue()
                     .deviceDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverDeviceZelLamp>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceZelLamp>));
    // A first-level type says so twice: with the FirstLevel flag in catalogue and by calling
    // firstLevelDriver in place of deviceDriver. RF-MANAGER follows the same pattern, and the two
    // have to be kept together.
    registry.add(DriverTypeRegistration("ZELLAMPMANAGER", 41)
                     .calendarOwner()
                     .catalogue(T::Others, T::FirstLevel, 41)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverDeviceZelLampManager>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceZelLampManager>));
    // Passes no catalogue flags and names its icon, "RFGATEWAY", which is spelled without the
    // hyphen of the type name.
    registry.add(DriverTypeRegistration("RF-GATEWAY", 204)
                     .stationNumberChange(true)
                     .catalogue(T::Others, 0, 204)
                     .icons("RFGATEWAY")
                     .hostedBy(T::DafarHost | T::ComUdpHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceRFGateway", T::kNoVariant,
                                   &constructDriver<XCDriverDeviceRFGateway>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceRFGateway>));
    // The second first-level type here, but built by constructDriver under a class name, unlike
    // the lamp manager. It names no hosts, and it is the one chain that passes an explicit empty
    // channels list.
    registry.add(DriverTypeRegistration("RF-MANAGER", 205)
                     .stationNumberChange(false)
                     .catalogue(T::Others, T::Text | T::FirstLevel, 205)
                     .icons("RFMANAGER")
                     .channels({})
                     .stations(1, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverDeviceRFManager", T::kNoVariant,
                                       &constructDriver<XCDriverDeviceRFManager>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceRFManager>));
    // deviceDriver without arguments names no class and no maker, so only the header of the
    // variable table is included above for this type. ZB, DK and LUBUR do the same.
    registry.add(DriverTypeRegistration("JEPUL", 223)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text, 223)
                     .hostedBy(T::SerialBusHosts)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceJEPUL>));
    // The shortest chain: neither supported nor listedInCatalogue is called, and no hosts or
    // stations are given. It is also the only one that passes icons a second argument, '_'.
    registry.add(DriverTypeRegistration("ZB", 224)
                     .catalogue(T::Others, 0, 224)
                     .icons("ZB-OPTO", '_')
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceZB>));
    // The first of three parking types, which share parkingSensor, the Parking catalogue group and
    // the Analog flag. This one leaves stationNumberChange uncalled, whereas LUBUR passes true and
    // KF false.
    registry.add(DriverTypeRegistration("DK", 225)
                     .parkingSensor()
                     .catalogue(T::Parking, T::Analog, 225)
                     .hostedBy(T::HudurHost)
                     .stations(65535, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceDK>));
    // Differs from DK in its hosts, which are ComUdpHost and KarolHost, and in stations, (255, 1)
    // against (65535, 1).
    registry.add(DriverTypeRegistration("LUBUR", 226)
                     .parkingSensor()
                     .stationNumberChange(true)
                     .catalogue(T::Parking, T::Analog, 226)
                     .hostedBy(T::ComUdpHost | T::KarolHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceLUBUR>));
    // Accepts the hosts of both DK and LUBUR and adds ParkingHost; it alone sets a parkingLimit.
    // Its driver has a class name but no maker argument, so here too only the table's header is
    // included.
    registry.add(DriverTypeRegistration("KF", 227)
                     .parkingSensor()
                     .stationNumberChange(false)
                     .catalogue(T::Parking, T::Analog, 227)
                     .hostedBy(T::ComUdpHost | T::KarolHost | T::ParkingHost | T::HudurHost)
                     .parkingLimit(128)
                     .stations(65535, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceKF", T::kNoVariant)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceKF>));
}
