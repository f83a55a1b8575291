#include "drivers/framework/ModelRegistry.h"
#include "drivers/parking/XCDriverVarsDeviceDIRAL.h"
#include "drivers/parking/XCDriverVarsDeviceDIRALDP.h"
#include "drivers/parking/XCDriverVarsDeviceDISPLAY.h"
#include "drivers/parking/XCDriverVarsDeviceNP.h"
#include "model/tables/DriverVarsMakers.h"

namespace {

typedef DriverTypeRegistration T;

} // namespace

void registerModelsParking(ModelRegistry& registry) {
    registry.add(DriverTypeRegistration("NP", 125)
                     .stationNumberChange(false)
                     .catalogue(T::Parking, T::Analog, 125)
                     .hostedBy(T::ComUdpHost | T::KarolHost | T::ParkingHost | T::HudurHost)
                     .parkingLimit(5)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceNP>));
    registry.add(DriverTypeRegistration("NP_VK", 126)
                     .stationNumberChange(false)
                     .catalogue(T::Parking, T::Analog, 126)
                     .icons("NP-VK")
                     .hostedBy(T::ComUdpHost | T::KarolHost | T::ParkingHost | T::HudurHost)
                     .parkingLimit(5)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceNP>));
    registry.add(DriverTypeRegistration("NP_VMS", 127)
                     .stationNumberChange(false)
                     .catalogue(T::Parking, T::Analog, 127)
                     .icons("NP-VMS", '_')
                     .hostedBy(T::ComUdpHost | T::KarolHost | T::ParkingHost | T::HudurHost)
                     .parkingLimit(5)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceNP>));
    registry.add(DriverTypeRegistration("NP_VMSF", 128)
                     .stationNumberChange(false)
                     .catalogue(T::Parking, T::Analog, 128)
                     .icons("NP-VMSF", '_')
                     .hostedBy(T::ComUdpHost | T::KarolHost | T::ParkingHost | T::HudurHost)
                     .parkingLimit(5)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceNP>));
    registry.add(DriverTypeRegistration("NP_VMSP", 129)
                     .stationNumberChange(false)
                     .catalogue(T::Parking, T::Analog, 129)
                     .icons("NP-VMSP", '_')
                     .hostedBy(T::ComUdpHost | T::KarolHost | T::ParkingHost | T::HudurHost)
                     .parkingLimit(5)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceNP>));
    registry.add(DriverTypeRegistration("BEDER", 155)
                     .stationNumberChange(false)
                     .catalogue(T::Parking, T::Analog, 155)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceNP>));
    registry.add(DriverTypeRegistration("DAZIDIVERURU", 166)
                     .stationNumberChange(false)
                     .catalogue(T::Parking, T::Analog, 166)
                     .icons("NP")
                     .hostedBy(T::ComUdpHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceDISPLAY>));
    registry.add(DriverTypeRegistration("DIRAL", 173)
                     .stationNumberChange(false)
                     .catalogue(T::InOut, T::Text, 173)
                     .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::VugurTcpHost |
                               T::ComUdpHost | T::KarolHost | T::JubexHost | T::JubexMiniHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceDIRAL>));
    registry.add(DriverTypeRegistration("DIRALDP", 174)
                     .stationNumberChange(false)
                     .catalogue(T::Parking, T::Text, 174)
                     .hostedBy(T::DafarHost | T::BuhekTcpHost | T::ComUdpHost | T::KarolHost |
                               T::ParkingHost | T::HudurHost)
                     .parkingLimit(10)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceDIRALDP>));
}
