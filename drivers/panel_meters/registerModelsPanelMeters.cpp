#include "drivers/framework/ModelRegistry.h"
#include "drivers/panel_meters/XCDriverDeviceDOMOD.h"
#include "drivers/panel_meters/XCDriverDeviceDUFUR.h"
#include "drivers/panel_meters/XCDriverDeviceGF.h"
#include "drivers/panel_meters/XCDriverDeviceJM.h"
#include "drivers/panel_meters/XCDriverDeviceKEJOK.h"
#include "drivers/panel_meters/XCDriverDeviceKODAX.h"
#include "drivers/panel_meters/XCDriverDeviceLOTEL.h"
#include "drivers/panel_meters/XCDriverDeviceNALAS.h"
#include "drivers/panel_meters/XCDriverDeviceNIFIR.h"
#include "drivers/panel_meters/XCDriverDeviceNIFIRCPM.h"
#include "drivers/panel_meters/XCDriverDeviceNULUS.h"
#include "drivers/panel_meters/XCDriverDevicePAJIK.h"
#include "drivers/panel_meters/XCDriverDeviceJATE.h"
#include "drivers/panel_meters/XCDriverDeviceLG.h"
#include "drivers/panel_meters/XCDriverDevicePANAD.h"
#include "drivers/panel_meters/XCDriverDeviceTOREL.h"
#include "drivers/panel_meters/XCDriverDevicePEGER.h"
#include "drivers/panel_meters/XCDriverDeviceREJES.h"
#include "drivers/panel_meters/XCDriverDeviceTUMUD.h"
#include "drivers/panel_meters/XCDriverDeviceVAGAR.h"
#include "drivers/panel_meters/XCDriverDeviceVK.h"
#include "drivers/panel_meters/XCDriverDeviceVUGUR.h"
#include "drivers/panel_meters/XCDriverDeviceZEFOK.h"
#include "drivers/panel_meters/XCDriverVarsBARCODEREADER.h"
#include "drivers/panel_meters/XCDriverVarsDeviceDOMOD.h"
#include "drivers/panel_meters/XCDriverVarsDeviceDUFUR.h"
#include "drivers/panel_meters/XCDriverDeviceFOLEN.h"
#include "drivers/panel_meters/XCDriverVarsDeviceFOLEN.h"
#include "drivers/panel_meters/XCDriverVarsDeviceGF.h"
#include "drivers/panel_meters/XCDriverVarsDeviceHADAR.h"
#include "drivers/panel_meters/XCDriverVarsDeviceHarlowInverter.h"
#include "drivers/panel_meters/XCDriverDeviceNURIL.h"
#include "drivers/panel_meters/XCDriverVarsDeviceJATE.h"
#include "drivers/panel_meters/XCDriverVarsDeviceJM.h"
#include "drivers/panel_meters/XCDriverVarsDeviceKILAN.h"
#include "drivers/panel_meters/XCDriverVarsDeviceKODAX.h"
#include "drivers/panel_meters/XCDriverVarsDeviceLG.h"
#include "drivers/panel_meters/XCDriverVarsDeviceLOTEL.h"
#include "drivers/panel_meters/XCDriverVarsDeviceMUTA.h"
#include "drivers/panel_meters/XCDriverVarsDeviceNALAS.h"
#include "drivers/panel_meters/XCDriverVarsDeviceNULUS.h"
#include "drivers/panel_meters/XCDriverVarsDeviceNIFIR.h"
#include "drivers/panel_meters/XCDriverVarsDeviceNURIL.h"
#include "drivers/panel_meters/XCDriverVarsDevicePAJIK.h"
#include "drivers/panel_meters/XCDriverVarsDevicePANAD.h"
#include "drivers/panel_meters/XCDriverVarsDevicePEGER.h"
#include "drivers/panel_meters/XCDriverVarsDeviceREJES.h"
#include "drivers/panel_meters/XCDriverVarsDeviceTOREL.h"
#include "drivers/panel_meters/XCDriverVarsDeviceTUMUD.h"
#include "drivers/panel_meters/XCDriverVarsDeviceVAGAR.h"
#include "drivers/panel_meters/XCDriverVarsDeviceVK.h"
#include "drivers/panel_meters/XCDriverVarsDeviceVUGUR.h"
#include "drivers/panel_meters/XCDriverVarsDeviceZEFOK.h"
#include "model/tables/DriverVarsMakers.h"

namespace {

typedef DriverTypeRegistration T;

} // namespace

void registerModelsPanelMeters(ModelRegistry& registry) {
    registry.add(DriverTypeRegistration("BARCODEREADER", 9)
                     .stationNumberChange(false)
                     .catalogue(T::Others, T::Text | T::FirstLevel, 9)
                     .stations(1, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsBARCODEREADER>));
    registry.add(DriverTypeRegistration("VK", 11)
                     .catalogue(T::Others, 0, 11)
                     .deviceDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverDeviceVK>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceVK>));
    registry.add(
        DriverTypeRegistration("NALAS", 25)
            .stationNumberChange(true)
            .catalogue(T::Measure, T::Analog | T::Text, 25)
            .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceNALAS", T::kNoVariant, &constructDriver<XCDriverDeviceNALAS>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceNALAS>));
    registry.add(
        DriverTypeRegistration("KODAX", 26)
            .stationNumberChange(true)
            .catalogue(T::Measure, T::Analog | T::Text, 26)
            .icons("NALAS")
            .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
            .stations(247, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceKODAX", T::kNoVariant, &constructDriver<XCDriverDeviceKODAX>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceKODAX>));
    registry.add(DriverTypeRegistration("VAGAR", 29)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text, 29)
                     .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
                     .stations(247, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceVAGAR", T::kNoVariant, &XCDriverDeviceVAGAR::create)
                     .table(&makeDriverVarsFromDescription<XCDriverVarsDeviceVAGAR>));
    registry.add(DriverTypeRegistration("DUFUR", 43)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text, 43)
                     .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::ComUdpHost | T::GojosHost |
                               T::GojosLineHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverDeviceDUFUR>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceDUFUR>));
    registry.add(
        DriverTypeRegistration("GF", 52)
            .stationNumberChange(true)
            .catalogue(T::Others, T::Text, 52)
            .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::VugurTcpHost | T::ComUdpHost)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverDeviceGF>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceGF>));
    registry.add(DriverTypeRegistration("LIDUX", 78)
                     .catalogue(T::Measure, T::Analog | T::Text, 78)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverDeviceNULUS>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceNULUS>));
    registry.add(DriverTypeRegistration("LIDUXCONTAINER", 79)
                     .catalogue(T::Embedded, T::Analog | T::Text, 78)
                     .icons("LIDUX")
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceNULUS>));
    registry.add(DriverTypeRegistration("NULUS", 80)
                     .catalogue(T::Measure, T::Analog | T::Text, 80)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverDeviceNULUS>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceNULUS>));
    registry.add(DriverTypeRegistration("NULUSCONTAINER", 81)
                     .catalogue(T::Embedded, T::Analog | T::Text | T::FirstLevel, 80)
                     .icons("NULUS")
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceNULUS>));
    registry.add(DriverTypeRegistration("VUGUR", 83)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text, 83)
                     .hostedBy(T::SerialBusHosts)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverDeviceVUGUR>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceVUGUR>));
    registry.add(DriverTypeRegistration("VUGURCONTAINER", 84)
                     .stationNumberChange(false)
                     .catalogue(T::Embedded, T::Analog | T::Text | T::FirstLevel, 83)
                     .icons("VUGUR")
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceVUGUR>));
    registry.add(DriverTypeRegistration("VUGURTCP", 85)
                     .lineSetup(DriverTypeRegistration::LineSetupVugur)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text | T::FirstLevel, 83)
                     .icons("VUGUR")
                     .holds(T::VugurTcpHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceVUGUR>));
    registry.add(DriverTypeRegistration("DENUN", 86)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text, 86)
                     .hostedBy(T::SerialBusHosts)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverDeviceVUGUR>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceVUGUR>));
    registry.add(DriverTypeRegistration("DENUNCONTAINER", 87)
                     .stationNumberChange(false)
                     .catalogue(T::Embedded, T::Analog | T::Text | T::FirstLevel, 86)
                     .icons("DENUN")
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceVUGUR>));
    registry.add(DriverTypeRegistration("DENUNTCP", 88)
                     .lineSetup(DriverTypeRegistration::LineSetupVugur)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text | T::FirstLevel, 86)
                     .icons("DENUN")
                     .holds(T::VugurTcpHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceVUGUR>));
    registry.add(
        DriverTypeRegistration("KEJOK", 90)
            .stationNumberChange(true)
            .catalogue(T::Measure, T::Analog | T::Text, 90)
            .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::VugurTcpHost | T::ComUdpHost)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverDeviceKEJOK>));
    registry.add(DriverTypeRegistration("KEJOKRS", 91)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text | T::FirstLevel, 90)
                     .icons("KEJOK")
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver());
    registry.add(
        DriverTypeRegistration("PAJIK", 101)
            .stationNumberChange(true)
            .catalogue(T::Measure, T::Analog | T::Text, 101)
            .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::VugurTcpHost | T::ComUdpHost)
            .stations(99, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverDevicePAJIK>)
            .table(&makeEmptyDriverVars<XCDriverVarsDevicePAJIK>));
    registry.add(DriverTypeRegistration("LOTEL", 110)
                     .stationNumberChange(true)
                     .catalogue(T::InOut, T::Analog | T::Text, 110)
                     .hostedBy(T::ComUdpHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverDeviceLOTEL>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceLOTEL>));
    registry.add(
        DriverTypeRegistration("PEGER", 111)
            .stationNumberChange(true)
            .catalogue(T::Measure, T::Analog | T::Text, 111)
            .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::VugurTcpHost | T::ComUdpHost)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverDevicePEGER>)
            .table(&makeEmptyDriverVars<XCDriverVarsDevicePEGER>));
    registry.add(DriverTypeRegistration("NIFIRAAC", 118)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Text, 118)
                     .hostedBy(T::ComUdpHost | T::JubexHost)
                     .stations(247, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceNIFIR", 0, &constructDriverVariant<XCDriverDeviceNIFIR>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceNIFIR>));
    registry.add(DriverTypeRegistration("NIFIRADC", 119)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Text, 119)
                     .icons("NIFIRAAC")
                     .hostedBy(T::ComUdpHost | T::JubexHost)
                     .stations(247, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceNIFIR", 1, &constructDriverVariant<XCDriverDeviceNIFIR>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceNIFIR>));
    registry.add(
        DriverTypeRegistration("NIFIRCPM", 120)
            .stationNumberChange(true)
            .catalogue(T::Measure, T::Text, 120)
            .stations(247, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceNIFIRCPM", T::kNoVariant, &constructDriver<XCDriverDeviceNIFIRCPM>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceNIFIRCPM>));
    registry.add(DriverTypeRegistration("NIFIRVAC", 121)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Text, 121)
                     .icons("NIFIRAAC")
                     .hostedBy(T::ComUdpHost | T::JubexHost)
                     .stations(247, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceNIFIR", 2, &constructDriverVariant<XCDriverDeviceNIFIR>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceNIFIR>));
    registry.add(DriverTypeRegistration("NIFIRVDC", 122)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Text, 122)
                     .icons("NIFIRAAC")
                     .hostedBy(T::ComUdpHost | T::JubexHost)
                     .stations(247, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceNIFIR", 3, &constructDriverVariant<XCDriverDeviceNIFIR>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceNIFIR>));
    registry.add(
        DriverTypeRegistration("TOREL", 130)
            .stationNumberChange(true)
            .catalogue(T::Measure, T::Text, 130)
            .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceTOREL", T::kNoVariant, &constructDriver<XCDriverDeviceTOREL>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceTOREL>));
    registry.add(DriverTypeRegistration("HARLOWINVERTER", 139)
                     .stationNumberChange(false)
                     .catalogue(T::Measure, T::Text, 139)
                     .hostedBy(T::SerialBusHosts)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceHarlowInverter>));
    registry.add(
        DriverTypeRegistration("FOLEN", 157)
            .stationNumberChange(true)
            .catalogue(T::Measure, T::Analog | T::Text, 157)
            .hostedBy(T::SerialBusHosts)
            .stations(247, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceFOLEN", T::kNoVariant, &constructDriver<XCDriverDeviceFOLEN>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceFOLEN>));
    registry.add(DriverTypeRegistration("LG", 167)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text, 167)
                     .hostedBy(T::SerialSet | T::VugurTcpHost | T::ComUdpHost | T::GojosHost |
                               T::GojosLineHost | T::KarolHost | T::JubexHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceLG", T::kNoVariant, &constructDriver<XCDriverDeviceLG>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceLG>));
    registry.add(DriverTypeRegistration("JATE", 168)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Text, 168)
                     .hostedBy(T::SerialBusHosts)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceJATE", T::kNoVariant, &constructDriver<XCDriverDeviceJATE>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceJATE>));
    registry.add(
        DriverTypeRegistration("PANAD", 172)
            .stationNumberChange(true)
            .catalogue(T::Measure, T::Analog | T::Text, 172)
            .hostedBy(T::SerialBusHosts)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDevicePANAD", T::kNoVariant, &constructDriver<XCDriverDevicePANAD>)
            .table(&makeEmptyDriverVars<XCDriverVarsDevicePANAD>));
    registry.add(
        DriverTypeRegistration("HADAR", 175)
            .stationNumberChange(true)
            .catalogue(T::Measure, T::Analog | T::Text, 175)
            .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::VugurTcpHost | T::ComUdpHost)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver()
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceHADAR>));
    registry.add(
        DriverTypeRegistration("KILAN", 176)
            .stationNumberChange(true)
            .catalogue(T::Measure, T::Analog | T::Text, 176)
            .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::VugurTcpHost | T::ComUdpHost)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver()
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceKILAN>));
    registry.add(
        DriverTypeRegistration("MUTA", 177)
            .stationNumberChange(true)
            .catalogue(T::Measure, T::Analog | T::Text, 177)
            .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::VugurTcpHost | T::ComUdpHost)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver()
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceMUTA>));
    registry.add(DriverTypeRegistration("JM", 179)
                     .catalogue(T::Others, T::FirstLevel, 179)
                     .firstLevelDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverDeviceJM>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceJM>));
    registry.add(
        DriverTypeRegistration("TUMUD", 182)
            .stationNumberChange(true)
            .catalogue(T::Measure, T::Analog | T::Text, 182)
            .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceTUMUD", T::kNoVariant, &constructDriver<XCDriverDeviceTUMUD>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceTUMUD>));
    registry.add(
        DriverTypeRegistration("NURIL", 208)
            .stationNumberChange(true)
            .catalogue(T::Protection, T::Text, 208)
            .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceNURIL", T::kNoVariant, &constructDriver<XCDriverDeviceNURIL>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceNURIL>));
    registry.add(DriverTypeRegistration("REJES", 222)
                     .stationNumberChange(true)
                     .catalogue(T::Parking, T::Text, 222)
                     .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::VugurTcpHost |
                               T::ComUdpHost | T::KarolHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverDeviceREJES>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceREJES>));
    registry.add(
        DriverTypeRegistration("ZEFOK", 231)
            .stationNumberChange(false)
            .catalogue(T::Measure, T::Analog | T::Text, 231)
            .icons("DOMOD")
            .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceZEFOK", T::kNoVariant, &constructDriver<XCDriverDeviceZEFOK>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceZEFOK>));
    registry.add(
        DriverTypeRegistration("DOMOD", 232)
            .stationNumberChange(false)
            .catalogue(T::Measure, T::Analog | T::Text, 232)
            .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceDOMOD", T::kNoVariant, &constructDriver<XCDriverDeviceDOMOD>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceDOMOD>));
    registry.add(DriverTypeRegistration("JELES", 244)
                     .availability(DriverTypeRegistration::NeverAvailable)
                     .catalogue(T::Others, 0, 244)
                     .icons("SYSTEM-null", '_')
                     .supported()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceLOTEL>));
}
