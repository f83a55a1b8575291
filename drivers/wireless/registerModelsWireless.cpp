#include "drivers/framework/ModelRegistry.h"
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

typedef DriverTypeRegistration T;

} // namespace

void registerModelsWireless(ModelRegistry& registry) {
    registry.add(DriverTypeRegistration("ZELLAMP", 40)
                     .catalogue(T::Others, T::Text, 40)
                     .listedInCatalogue()
                     .deviceDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverDeviceZelLamp>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceZelLamp>));
    registry.add(DriverTypeRegistration("ZELLAMPMANAGER", 41)
                     .catalogue(T::Others, T::FirstLevel, 41)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverDeviceZelLampManager>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceZelLampManager>));
    registry.add(DriverTypeRegistration("RF-GATEWAY", 204)
                     .catalogue(T::Others, 0, 204)
                     .icons("RFGATEWAY")
                     .hostedBy(T::DafarHost | T::ComUdpHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceRFGateway", T::kNoVariant,
                                   &constructDriver<XCDriverDeviceRFGateway>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceRFGateway>));
    registry.add(DriverTypeRegistration("RF-MANAGER", 205)
                     .catalogue(T::Others, T::Text | T::FirstLevel, 205)
                     .icons("RFMANAGER")
                     .channels({})
                     .stations(1, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverDeviceRFManager", T::kNoVariant,
                                       &constructDriver<XCDriverDeviceRFManager>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceRFManager>));
    registry.add(DriverTypeRegistration("JEPUL", 223)
                     .catalogue(T::Measure, T::Analog | T::Text, 223)
                     .hostedBy(T::SerialBusHosts)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceJEPUL>));
    registry.add(DriverTypeRegistration("ZB", 224)
                     .catalogue(T::Others, 0, 224)
                     .icons("ZB-OPTO", '_')
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceZB>));
    registry.add(DriverTypeRegistration("DK", 225)
                     .catalogue(T::Parking, T::Analog, 225)
                     .hostedBy(T::HudurHost)
                     .stations(65535, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceDK>));
    registry.add(DriverTypeRegistration("LUBUR", 226)
                     .catalogue(T::Parking, T::Analog, 226)
                     .hostedBy(T::ComUdpHost | T::KarolHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceLUBUR>));
    registry.add(DriverTypeRegistration("KF", 227)
                     .catalogue(T::Parking, T::Analog, 227)
                     .hostedBy(T::ComUdpHost | T::KarolHost | T::ParkingHost | T::HudurHost)
                     .parkingLimit(128)
                     .stations(65535, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceKF>));
}
