/*
 * Passes every type name of two tables to the matching driver factory and checks the class of what
 * comes back, the type it reports and what the log says. A row names the expected model class, and
 * builtClass turns that name into a check, or into null when no driver is expected. Before a
 * factory call newLog discards older text and after it newLog fetches the new text, so the text
 * examined belongs to that one call. First-level types also depend on the catalogue table that the
 * fixture loads. The caller owns the returned drivers, here through a unique_ptr.
 */
#include "drivers/containers/XCDriverContainerBABATCP.h"
#include "drivers/containers/XCDriverContainerFIJUKTCP.h"
#include "drivers/containers/XCDriverContainerGIECRS.h"
#include "drivers/containers/XCDriverContainerGIECTCP.h"
#include "drivers/containers/XCDriverContainerHEMUNRS.h"
#include "drivers/containers/XCDriverContainerHEMUNTCP.h"
#include "drivers/containers/XCDriverContainerKOVURS.h"
#include "drivers/containers/XCDriverContainerKOVUTCP.h"
#include "drivers/containers/XCDriverContainerKIGIRTCP.h"
#include "drivers/containers/XCDriverContainerSUKUSTCP.h"
#include "drivers/energy_meters/XCDriverDeviceHEMUN.h"
#include "drivers/energy_meters/XCDriverDeviceKOVU.h"
#include "drivers/energy_meters/XCDriverDeviceSUKUS.h"
#include "drivers/containers/XCDriverContainerJOFORTCP.h"
#include "drivers/containers/XCDriverContainerZADIXTCP.h"
#include "drivers/filters/XCDriverDeviceJOFOR.h"
#include "drivers/filters/XCDriverDeviceMAMON.h"
#include "drivers/compact/XCDriverDeviceBATOL.h"
#include "drivers/compact/XCDriverDeviceREDOX.h"
#include "drivers/compact/XCDriverDeviceGUTIL.h"
#include "drivers/containers/XCDriverContainerGUTILTCP.h"
#include "drivers/compact/XCDriverDeviceTOLOS.h"
#include "drivers/embedded/XCDriverEmbeddedDeviceGOJOS.h"
#include "drivers/framework/XCDriverConnectionRSLINE.h"
#include "drivers/tcp/XCDriverTCPDeviceDAFARPLUS.h"
#include "drivers/tcp/XCDriverTCPDeviceLineNOTU.h"
#include "drivers/tcp/XCDriverTCPDeviceSOSUALARM.h"
#include "drivers/tcp/XCDriverTCPDeviceVONOD.h"
#include "drivers/panel_meters/XCDriverDeviceDOMOD.h"
#include "drivers/panel_meters/XCDriverDeviceFOLEN.h"
#include "drivers/panel_meters/XCDriverDeviceKODAX.h"
#include "drivers/panel_meters/XCDriverDeviceNALAS.h"
#include "drivers/panel_meters/XCDriverDeviceVAGAR.h"
#include "drivers/compact/XCDriverDeviceJANON.h"
#include "drivers/wireless/XCDriverDeviceRFGateway.h"
#include "drivers/wireless/XCDriverDeviceRFManager.h"
#include "drivers/framework/CatalogueFixture.h"
#include "drivers/framework/DriverFactories.h"
#include "drivers/panel_analysers/XCDriverDeviceBABA.h"
#include "drivers/panel_analysers/XCDriverDeviceFIJUK.h"
#include "drivers/panel_analysers/XCDriverDeviceFUDEX.h"
#include "drivers/panel_analysers/XCDriverDeviceMunin.h"
#include "drivers/panel_analysers/XCDriverDeviceTUJEK.h"
#include "drivers/relays/XCDriverDeviceBAGIK.h"
#include "drivers/relays/XCDriverDeviceHUZIX_MODOR.h"
#include "drivers/relays/XCDriverDeviceFINID.h"
#include "drivers/relays/XCDriverDeviceLIJIS.h"
#include "drivers/relays/XCDriverDeviceRALON.h"
#include "drivers/charge_points/XCDriverDeviceMEKES.h"
#include "drivers/charge_points/XCDriverDeviceTAGREADER.h"
#include "drivers/charge_points/XCDriverDeviceZM.h"
#include "drivers/charge_points/XCDriverDevicePOSEL.h"
#include "drivers/relays/XCDriverDeviceTITO.h"
#include "drivers/ascii_analysers/XCDriverDeviceDILIS.h"
#include "drivers/ascii_analysers/XCDriverDeviceMOROD.h"
#include "drivers/ascii_analysers/XCDriverDeviceZADIX.h"
#include "drivers/panel_meters/XCDriverDeviceNURIL.h"
#include "drivers/regulators/XCDriverDeviceBOKOS.h"
#include "drivers/regulators/XCDriverDeviceGASOL.h"
#include "drivers/regulators/XCDriverDeviceROPOD.h"
#include "drivers/regulators/XCDriverDeviceVEBOX.h"
#include "drivers/remote_engines/XCDriverVirtualFUHUS.h"
#include "drivers/remote_engines/XCDriverVirtualTVS.h"
#include "drivers/indicators/XCDriverDeviceFABIXH.h"
#include "drivers/indicators/XCDriverDeviceFABIXO.h"
#include "drivers/indicators/XCDriverDeviceFABIXP.h"
#include "drivers/indicators/XCDriverDeviceFABIXU.h"
#include "drivers/indicators/XCDriverDeviceTAHIK.h"
#include "drivers/indicators/XCDriverDeviceTAHIKCPP.h"
#include "drivers/io_modules/XCDriverDeviceBevux.h"
#include "drivers/io_modules/XCDriverDeviceNOBAX.h"
#include "drivers/io_modules/XCDriverDeviceSAKAS.h"
#include "drivers/io_modules/XCDriverDeviceVISAL.h"
#include "drivers/io_modules/XCDriverDeviceVISALA.h"
#include "drivers/panel_meters/XCDriverDeviceNIFIR.h"
#include "drivers/panel_meters/XCDriverDeviceNIFIRCPM.h"
#include "drivers/panel_meters/XCDriverDeviceJATE.h"
#include "drivers/panel_meters/XCDriverDeviceLG.h"
#include "drivers/panel_meters/XCDriverDevicePANAD.h"
#include "drivers/panel_meters/XCDriverDeviceTOREL.h"
#include "drivers/panel_meters/XCDriverDeviceZEFOK.h"
#include "drivers/panel_meters/XCDriverDeviceTUMUD.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCTelvaroDriver.h"
#include "drivers/framework/XCDriverConnectionBridgeSETUL.h"
#include "drivers/framework/XCDriverConnectionFERUL.h"
#include "drivers/framework/XCDriverConnectionHUDUR.h"
#include "drivers/framework/XCDriverConnectionLELUNPLUS.h"
#include "drivers/framework/XCDriverConnectionNOTU.h"
#include "drivers/framework/XCDriverConnectionGMBTCP.h"
#include "drivers/framework/XCDriverConnectionGTCP.h"
#include "drivers/framework/XCDriverConnectionGUDP.h"
#include "drivers/framework/XCDriverConnectionGSM.h"
#include "drivers/framework/XCDriverConnectionModbusTCP.h"
#include "drivers/generic/XCDriverDeviceGIEC.h"
#include "drivers/generic/XCDriverDeviceGMODBUS.h"
#include "drivers/framework/XCDriverConnectionSimulator.h"
#include "drivers/framework/XCDriverConnectionRS.h"
#include "drivers/framework/XCDriverConnectionTCP.h"
#include "drivers/framework/XCDriverConnectionTCPGEPED.h"
#include "drivers/containers/XCDriverContainerGEPEDRS.h"
#include "drivers/containers/XCDriverContainerGEPEDTCP.h"
#include "drivers/quality_analysers/XCDriverDeviceGEPED.h"
#include "drivers/tcp/XCDriverTCPDeviceGEPEDEolico.h"
#include "drivers/framework/XCDriverConnectionUDP.h"
#include "drivers/wireless/XCDriverDeviceBRIDGELR.h"
#include "drivers/wireless/XCDriverDeviceDETI.h"
#include "drivers/wireless/XCDriverDevicePEKUN.h"
#include "drivers/wireless/XCDriverDeviceVULIN.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace {

// Every type name of the two factories with the model class it creates;
// null for the known types that have no driver.
struct TypeRow {
    // The exact name handed to the factory; case counts, as a later test shows with babatcp.
    const wchar_t* type;
    // Several types may share one class, as RITAL, BINAN, JIHUK, FUZA and LUPUD do. A name that
    // has no entry in kBuiltClasses, such as XCDriverDeviceKF, expects no driver and an extra log
    // message.
    const wchar_t* modelClass;
};

// Holds 124 rows: 81 name a model class and 43 hold null. The number of names, their uniqueness
// and the number of drivers created are checked in DeviceTypesCreateTheirModelOrNothing, so a new
// row means new totals there.
const TypeRow kDeviceTypes[] = {
    {L"MAMON", L"XCDriverDeviceMAMON"},
    {L"VULIN", L"XCDriverDeviceVULIN"},
    {L"DETI", L"XCDriverDeviceDETI"},
    {L"GASOL", L"XCDriverDeviceGASOL"},
    {L"RALON", L"XCDriverDeviceRALON"},
    {L"TITO", L"XCDriverDeviceTITO"},
    {L"MEKES", L"XCDriverDeviceMEKES"},
    {L"BAGIK", L"XCDriverDeviceBAGIK"},
    {L"NALAS", L"XCDriverDeviceNALAS"},
    {L"KODAX", L"XCDriverDeviceKODAX"},
    {L"VAGAR", L"XCDriverDeviceVAGAR"},
    {L"KOVU", L"XCDriverDeviceKOVU"},
    {L"BOKOS", L"XCDriverDeviceBOKOS"},
    {L"VEBOX", L"XCDriverDeviceVEBOX"},
    {L"ROPOD", L"XCDriverDeviceROPOD"},
    {L"BABA", L"XCDriverDeviceBABA"},
    {L"MOROD", L"XCDriverDeviceMOROD"},
    {L"BATOL", L"XCDriverDeviceBATOL"},
    {L"REDOX", L"XCDriverDeviceREDOX"},
    {L"DILIS", L"XCDriverDeviceDILIS"},
    {L"ZADIX", L"XCDriverDeviceZADIX"},
    {L"JANON", L"XCDriverDeviceJANON"},
    {L"TAHIK", L"XCDriverDeviceTAHIK"},
    {L"TAHIKCPP", L"XCDriverDeviceTAHIKCPP"},
    {L"NIFIRCPM", L"XCDriverDeviceNIFIRCPM"},
    {L"TOREL", L"XCDriverDeviceTOREL"},
    {L"GIEC", L"XCDriverDeviceGIEC"},
    {L"FOLEN", L"XCDriverDeviceFOLEN"},
    {L"NOBAX", L"XCDriverDeviceNOBAX"},
    {L"SAKAS", L"XCDriverDeviceSAKAS"},
    {L"VISAL", L"XCDriverDeviceVISAL"},
    {L"VISALA", L"XCDriverDeviceVISALA"},
    {L"LG", L"XCDriverDeviceLG"},
    {L"JATE", L"XCDriverDeviceJATE"},
    {L"POSEL", L"XCDriverDevicePOSEL"},
    {L"PANAD", L"XCDriverDevicePANAD"},
    {L"TUMUD", L"XCDriverDeviceTUMUD"},
    {L"FINID", L"XCDriverDeviceFINID"},
    {L"LIJIS", L"XCDriverDeviceLIJIS"},
    {L"HUZIX", L"XCDriverDeviceHUZIX"},
    {L"NURIL", L"XCDriverDeviceNURIL"},
    {L"PEKUN", L"XCDriverDevicePEKUN"},
    {L"TAGREADER", L"XCDriverDeviceTAGREADER"},
    {L"DOMOD", L"XCDriverDeviceDOMOD"},
    {L"ZEFOK", L"XCDriverDeviceZEFOK"},
    {L"ZM", L"XCDriverDeviceZM"},
    {L"JOFOR", L"XCDriverDeviceJOFOR"},
    {L"ZUJUS+", L"XCDriverDeviceBRIDGELR"},
    {L"RITAL", L"XCDriverDeviceSUKUS"},
    {L"BINAN", L"XCDriverDeviceSUKUS"},
    {L"JIHUK", L"XCDriverDeviceSUKUS"},
    {L"FUZA", L"XCDriverDeviceSUKUS"},
    {L"LUPUD", L"XCDriverDeviceSUKUS"},
    {L"HEMUN", L"XCDriverDeviceHEMUN"},
    {L"ZESUL", L"XCDriverDeviceHEMUN"},
    {L"FIJUK", L"XCDriverDeviceFIJUK"},
    {L"GOZU", L"XCDriverDeviceFIJUK"},
    {L"TOLOS", L"XCDriverDeviceTOLOS"},
    {L"TOLOSEXTENDED", L"XCDriverDeviceTOLOS"},
    {L"FUDEX", L"XCDriverDeviceFUDEX"},
    {L"KIGIR", L"XCDriverDeviceFUDEX"},
    {L"BERED", L"XCDriverDeviceFUDEX"},
    {L"LIZO", L"XCDriverDeviceGUTIL"},
    {L"HURUD", L"XCDriverDeviceMunin"},
    {L"TUJEK", L"XCDriverDeviceTUJEK"},
    {L"REZI", L"XCDriverDeviceREZI"},
    {L"HIKIS-224", L"XCDriverDeviceFABIXH"},
    {L"HIKIS-124", L"XCDriverDeviceFABIXO"},
    {L"HIKIS-324", L"XCDriverDeviceFABIXP"},
    {L"HIKIS-424", L"XCDriverDeviceFABIXU"},
    {L"NIFIRAAC", L"XCDriverDeviceNIFIR"},
    {L"NIFIRADC", L"XCDriverDeviceNIFIR"},
    {L"NIFIRVAC", L"XCDriverDeviceNIFIR"},
    {L"NIFIRVDC", L"XCDriverDeviceNIFIR"},
    {L"GMODBUS", L"XCDriverDeviceGMODBUS"},
    {L"GMODBUSfromVANTREL", L"XCDriverDeviceGMODBUS"},
    {L"RUMIN", L"XCDriverDeviceGEPED"},
    {L"VEVI", L"XCDriverDeviceGEPED"},
    {L"BEVUX", L"XCDriverDeviceBevux"},
    {L"RF-GATEWAY", L"XCDriverDeviceRFGateway"},
    {L"VK", nullptr},
    {L"CHADEMO", nullptr},
    {L"CHADEMODBL", nullptr},
    {L"CHADEMOMIX", nullptr},
    {L"ZELLAMP", nullptr},
    {L"DUFUR", nullptr},
    {L"GF", nullptr},
    {L"LIDUX", nullptr},
    {L"NULUS", nullptr},
    {L"VUGUR", nullptr},
    {L"DENUN", nullptr},
    {L"KEJOK", nullptr},
    {L"PAJIK", nullptr},
    {L"LOTEL", nullptr},
    {L"PEGER", nullptr},
    {L"DISPLAYJUBEX", nullptr},
    {L"DISPLAYJUBEXMINI", nullptr},
    {L"NP", nullptr},
    {L"NP_VK", nullptr},
    {L"NP_VMS", nullptr},
    {L"NP_VMSF", nullptr},
    {L"NP_VMSP", nullptr},
    {L"HARLOWINVERTER", nullptr},
    {L"FILESTD", nullptr},
    {L"FILEPOF", nullptr},
    {L"FILEEVE", nullptr},
    {L"FILEEVA", nullptr},
    {L"BEDER", nullptr},
    {L"DAZIDIVERURU", nullptr},
    {L"DIRAL", nullptr},
    {L"DIRALDP", nullptr},
    {L"HADAR", nullptr},
    {L"KILAN", nullptr},
    {L"MUTA", nullptr},
    {L"BUHEK", nullptr},
    {L"RUMINGSM_REMOTE", nullptr},
    {L"VEVIGSM_REMOTE", nullptr},
    {L"REJES", nullptr},
    {L"JEPUL", nullptr},
    {L"ZB", nullptr},
    {L"DK", nullptr},
    {L"LUBUR", nullptr},
    {L"KF", L"XCDriverDeviceKF"},
    {L"ZMS", nullptr},
};

// Holds 114 rows, 65 with a model class and 49 with null. Unlike the device types, each of these
// names must also have an entry in the catalogue table, because the test looks it up there before
// it calls the factory. A name without an entry stops the test at once.
const TypeRow kOtherTypes[] = {
    {L"BABATCP", L"XCDriverContainerBABATCP"},
    {L"FIJUKTCP", L"XCDriverContainerFIJUKTCP"},
    {L"ZADIXTCP", L"XCDriverContainerZADIXTCP"},
    {L"KIGIRTCP", L"XCDriverContainerKIGIRTCP"},
    {L"KOVURS", L"XCDriverContainerKOVURS"},
    {L"KOVUTCP", L"XCDriverContainerKOVUTCP"},
    {L"GIECRS", L"XCDriverContainerGIECRS"},
    {L"GIECTCP", L"XCDriverContainerGIECTCP"},
    {L"COM_GSM", L"XCDriverConnectionGSM"},
    {L"COM_TCP", L"XCDriverConnectionTCP"},
    {L"COM_UDP", L"XCDriverConnectionUDP"},
    {L"COM_HUDUR", L"XCDriverConnectionHUDUR"},
    {L"COM_NOTU", L"XCDriverConnectionNOTU"},
    {L"COM_GMBTCP", L"XCDriverConnectionGMBTCP"},
    {L"COM_GTCP", L"XCDriverConnectionGTCP"},
    {L"COM_GUDP", L"XCDriverConnectionGUDP"},
    {L"COM_RS", L"XCDriverConnectionRS"},
    {L"COM_FERUL", L"XCDriverConnectionFERUL"},
    {L"COM_LELUNPLUS", L"XCDriverConnectionLELUNPLUS"},
    {L"RITALTCP", L"XCDriverContainerSUKUSTCP"},
    {L"BINANTCP", L"XCDriverContainerSUKUSTCP"},
    {L"JIHUKTCP", L"XCDriverContainerSUKUSTCP"},
    {L"HEMUNRS", L"XCDriverContainerHEMUNRS"},
    {L"ZESULRS", L"XCDriverContainerHEMUNRS"},
    {L"HEMUNTCP", L"XCDriverContainerHEMUNTCP"},
    {L"ZESULTCP", L"XCDriverContainerHEMUNTCP"},
    {L"LIZOTCP", L"XCDriverContainerGUTILTCP"},
    {L"RUMINRS", L"XCDriverContainerGEPEDRS"},
    {L"VEVIRS", L"XCDriverContainerGEPEDRS"},
    {L"RUMINTCP", L"XCDriverContainerGEPEDTCP"},
    {L"VEVITCP", L"XCDriverContainerGEPEDTCP"},
    {L"COM_BRIDGE_SETUL", L"XCDriverConnectionBridgeSETUL"},
    {L"COM_MBTCP", L"XCDriverConnectionModbusTCP"},
    {L"COM_SIMULATOR", L"XCDriverConnectionSimulator"},
    {L"COM_TCP_GEPED", L"XCDriverConnectionTCPGEPED"},
    {L"GOJOSEMBEDDED", L"XCDriverEmbeddedDeviceGOJOS"},
    {L"GOJOSEMBEDDED_3G", L"XCDriverEmbeddedDeviceGOJOS"},
    {L"LINENOTU", L"XCDriverTCPDeviceLineNOTU"},
    {L"RSLINEGIMANKIT", L"XCDriverTCPDeviceLineNOTU"},
    {L"RSLINEJUVAKIT", L"XCDriverTCPDeviceLineNOTU"},
    {L"DAFARPLUS", L"XCDriverTCPDeviceDAFARPLUS"},
    {L"GEPEDEOLICO", L"XCDriverTCPDeviceGEPEDEolico"},
    {L"SOSUALARM", L"XCDriverTCPDeviceSOSUALARM"},
    {L"VONOD", L"XCDriverTCPDeviceVONOD"},
    {L"VONODMONO", L"XCDriverTCPDeviceVONOD"},
    {L"VONODTRI", L"XCDriverTCPDeviceVONOD"},
    {L"VONODMAX", L"XCDriverTCPDeviceVONOD"},
    {L"VONODMAX2S", L"XCDriverTCPDeviceVONOD"},
    {L"VONODMAX3S", L"XCDriverTCPDeviceVONOD"},
    {L"VONODBOX", L"XCDriverTCPDeviceVONOD"},
    {L"VONODBOXTRI", L"XCDriverTCPDeviceVONOD"},
    {L"TELVARO", L"XCDriverVirtualTVS"},
    {L"TVS7000", L"XCDriverVirtualTVS"},
    {L"FUHUS2P", L"XCDriverVirtualFUHUS"},
    {L"FUHUSCM", L"XCDriverVirtualFUHUS"},
    {L"FUHUSQP", L"XCDriverVirtualFUHUS"},
    {L"FUHUSQPC", L"XCDriverVirtualFUHUS"},
    {L"FUHUSWB", L"XCDriverVirtualFUHUS"},
    {L"HOHAK22", L"XCDriverVirtualFUHUS"},
    {L"HOHAK50", L"XCDriverVirtualFUHUS"},
    {L"LAPAD", L"XCDriverVirtualFUHUS"},
    {L"GUSERS", L"XCDriverVirtualGUSERS"},
    {L"RF-MANAGER", L"XCDriverDeviceRFManager"},
    {L"DAZOXEMBEDDED", nullptr},
    {L"JOFORTCP", L"XCDriverContainerJOFORTCP"},
    {L"GUGEKRS", nullptr},
    {L"KENED", nullptr},
    {L"BARCODEREADER", nullptr},
    {L"MOZEXRS", nullptr},
    {L"MEKESENGINE", nullptr},
    {L"MEKESENGINEOMBU", nullptr},
    {L"JUBEX", nullptr},
    {L"JUBEXENGINE", nullptr},
    {L"JUBEXMINIENGINE", nullptr},
    {L"JUBEXMINIEMBEDDED", nullptr},
    {L"NEHOK", nullptr},
    {L"ZELLAMPMANAGER", nullptr},
    {L"COM_PARKING", nullptr},
    {L"COM_PARKINGPLUS", nullptr},
    {L"LIDUXCONTAINER", nullptr},
    {L"GATEWAYLIDUX", nullptr},
    {L"NULUSCONTAINER", nullptr},
    {L"GATEWAYNULUS", nullptr},
    {L"VUGURCONTAINER", nullptr},
    {L"VUGURTCP", nullptr},
    {L"GATEWAYVUGUR", nullptr},
    {L"DENUNCONTAINER", nullptr},
    {L"DENUNTCP", nullptr},
    {L"GATEWAYDENUN", nullptr},
    {L"KEJOKRS", nullptr},
    {L"FOGOREMBEDDED", nullptr},
    {L"GATEWAYFOGOR", nullptr},
    {L"GOJOS", nullptr},
    {L"GOJOS_3G", nullptr},
    {L"GOJOSCPP", nullptr},
    {L"GOJOSCPPEMBEDDED", nullptr},
    {L"GOJOSLINE", nullptr},
    {L"GOJOSLINEEMBEDDED", L"XCDriverEmbeddedDeviceGOJOSLINE"},
    {L"GENERICFILE", nullptr},
    {L"IPCAM", nullptr},
    {L"DAFAR", nullptr},
    {L"MOBILETV", nullptr},
    {L"MOTOSCHARGERENGINE", nullptr},
    {L"OPCCLIENT", nullptr},
    {L"JM", nullptr},
    {L"RIFUK", nullptr},
    {L"XMLGATEWAY", nullptr},
    {L"RUMINGSM", nullptr},
    {L"VEVIGSM", nullptr},
    {L"BUHEKTCP", nullptr},
    {L"KAROL", nullptr},
    {L"KAROLEMBEDDED", nullptr},
    {L"KAROLVEMBEDDED", nullptr},
    {L"REMOTECHARGEPOINT", nullptr},
};

// The model classes this build holds, each with the check of its class.
const struct {
    // Key of the entry, compared as text with the modelClass of a row. A class left out here is
    // treated as not built: the tests then expect null and a log line instead of a driver. The
    // classes of VAGAR, JANON and HUZIX have no entry, as the device test deals with those types
    // in a branch of its own.
    const wchar_t* modelClass;
    // Takes a driver that the caller has found not to be null, since one entry dereferences it for
    // typeid. A dynamic_cast also accepts derived classes, so some entries ask for more: the one
    // for XCDriverConnectionLELUNPLUS compares typeid, which demands that exact class.
    std::function<bool(XCDriver*)> isClass;
} kBuiltClasses[] = {
    {L"XCDriverTCPDeviceSOSUALARM",
     [](XCDriver* d) { return dynamic_cast<XCDriverTCPDeviceSOSUALARM*>(d) != nullptr; }},
    {L"XCDriverTCPDeviceLineNOTU",
     [](XCDriver* d) { return dynamic_cast<XCDriverTCPDeviceLineNOTU*>(d) != nullptr; }},
    {L"XCDriverTCPDeviceDAFARPLUS",
     [](XCDriver* d) { return dynamic_cast<XCDriverTCPDeviceDAFARPLUS*>(d) != nullptr; }},
    {L"XCDriverTCPDeviceVONOD",
     [](XCDriver* d) { return dynamic_cast<XCDriverTCPDeviceVONOD*>(d) != nullptr; }},
    {L"XCDriverConnectionGMBTCP",
     [](XCDriver* d) { return dynamic_cast<XCDriverConnectionGMBTCP*>(d) != nullptr; }},
    {L"XCDriverConnectionGTCP",
     [](XCDriver* d) { return dynamic_cast<XCDriverConnectionGTCP*>(d) != nullptr; }},
    {L"XCDriverConnectionGUDP",
     [](XCDriver* d) { return dynamic_cast<XCDriverConnectionGUDP*>(d) != nullptr; }},
    {L"XCDriverConnectionBridgeSETUL",
     [](XCDriver* d) { return dynamic_cast<XCDriverConnectionBridgeSETUL*>(d) != nullptr; }},
    {L"XCDriverConnectionRS", [](XCDriver* d) { return dynamic_cast<XCDriverConnectionRS*>(d) != nullptr; }},
    {L"XCDriverConnectionTCP",
     [](XCDriver* d) { return dynamic_cast<XCDriverConnectionTCP*>(d) != nullptr; }},
    {L"XCDriverConnectionUDP",
     [](XCDriver* d) { return dynamic_cast<XCDriverConnectionUDP*>(d) != nullptr; }},
    {L"XCDriverConnectionTCPGEPED",
     [](XCDriver* d) { return dynamic_cast<XCDriverConnectionTCPGEPED*>(d) != nullptr; }},
    {L"XCDriverDeviceGEPED", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceGEPED*>(d) != nullptr; }},
    {L"XCDriverContainerGEPEDRS",
     [](XCDriver* d) {
         // A container passes only if the device inside it has the right class too; one around
         // some other device would get past the outer cast alone. Neither failure crashes: the &&
         // stops at a null container, and a dynamic_cast of a null device gives null.
         auto* container = dynamic_cast<XCDriverContainerGEPEDRS*>(d);
         return container && dynamic_cast<XCDriverDeviceGEPED*>(container->getDevice()) != nullptr;
     }},
    {L"XCDriverContainerGEPEDTCP",
     [](XCDriver* d) {
         // The same two steps for the TCP form. RUMINRS and RUMINTCP thus differ in the container
         // class, while the device inside is a XCDriverDeviceGEPED both times.
         auto* container = dynamic_cast<XCDriverContainerGEPEDTCP*>(d);
         return container && dynamic_cast<XCDriverDeviceGEPED*>(container->getDevice()) != nullptr;
     }},
    {L"XCDriverTCPDeviceGEPEDEolico",
     [](XCDriver* d) { return dynamic_cast<XCDriverTCPDeviceGEPEDEolico*>(d) != nullptr; }},
    {L"XCDriverConnectionModbusTCP",
     [](XCDriver* d) { return dynamic_cast<XCDriverConnectionModbusTCP*>(d) != nullptr; }},
    {L"XCDriverDeviceGMODBUS",
     [](XCDriver* d) { return dynamic_cast<XCDriverDeviceGMODBUS*>(d) != nullptr; }},
    {L"XCDriverDeviceBABA", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceBABA*>(d) != nullptr; }},
    {L"XCDriverDeviceFIJUK", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceFIJUK*>(d) != nullptr; }},
    {L"XCDriverDeviceFOLEN", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceFOLEN*>(d) != nullptr; }},
    {L"XCDriverDeviceNALAS", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceNALAS*>(d) != nullptr; }},
    {L"XCDriverDeviceKODAX", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceKODAX*>(d) != nullptr; }},
    {L"XCDriverDeviceRFGateway",
     [](XCDriver* d) { return dynamic_cast<XCDriverDeviceRFGateway*>(d) != nullptr; }},
    {L"XCDriverDeviceRFManager",
     [](XCDriver* d) { return dynamic_cast<XCDriverDeviceRFManager*>(d) != nullptr; }},
    {L"XCDriverDeviceFUDEX", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceFUDEX*>(d) != nullptr; }},
    {L"XCDriverDeviceTAHIK", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceTAHIK*>(d) != nullptr; }},
    {L"XCDriverDeviceTAHIKCPP",
     [](XCDriver* d) { return dynamic_cast<XCDriverDeviceTAHIKCPP*>(d) != nullptr; }},
    {L"XCDriverDeviceBevux", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceBevux*>(d) != nullptr; }},
    {L"XCDriverDeviceNOBAX", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceNOBAX*>(d) != nullptr; }},
    {L"XCDriverDeviceSAKAS", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceSAKAS*>(d) != nullptr; }},
    {L"XCDriverDeviceVISAL", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceVISAL*>(d) != nullptr; }},
    {L"XCDriverDeviceVISALA", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceVISALA*>(d) != nullptr; }},
    {L"XCDriverDeviceNIFIR", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceNIFIR*>(d) != nullptr; }},
    {L"XCDriverDeviceNIFIRCPM",
     [](XCDriver* d) { return dynamic_cast<XCDriverDeviceNIFIRCPM*>(d) != nullptr; }},
    {L"XCDriverDeviceFABIXH", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceFABIXH*>(d) != nullptr; }},
    {L"XCDriverDeviceFABIXO", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceFABIXO*>(d) != nullptr; }},
    {L"XCDriverDeviceFABIXP", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceFABIXP*>(d) != nullptr; }},
    {L"XCDriverDeviceFABIXU", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceFABIXU*>(d) != nullptr; }},
    {L"XCDriverDevicePANAD", [](XCDriver* d) { return dynamic_cast<XCDriverDevicePANAD*>(d) != nullptr; }},
    {L"XCDriverDeviceTOREL", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceTOREL*>(d) != nullptr; }},
    {L"XCDriverDeviceJATE", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceJATE*>(d) != nullptr; }},
    {L"XCDriverDeviceLG", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceLG*>(d) != nullptr; }},
    {L"XCDriverDeviceTUMUD", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceTUMUD*>(d) != nullptr; }},
    {L"XCDriverDeviceMunin", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceMunin*>(d) != nullptr; }},
    {L"XCDriverDeviceREDOX", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceREDOX*>(d) != nullptr; }},
    {L"XCDriverDeviceBATOL", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceBATOL*>(d) != nullptr; }},
    {L"XCDriverDeviceGUTIL",
     [](XCDriver* d) {
         // LIZO and LIZOTCP use the same device class, so the class alone can't tell them apart;
         // the plain device must report no Wi-Fi module.
         auto* gutil = dynamic_cast<XCDriverDeviceGUTIL*>(d);
         return gutil && !gutil->hasWifiModule();
     }},
    {L"XCDriverContainerGUTILTCP",
     [](XCDriver* d) {
         auto* container = dynamic_cast<XCDriverContainerGUTILTCP*>(d);
         // The null test must come before getDevice, as the cast above gives null for a driver
         // that is not this container. The result is then either the inner device or null, and the
         // last line asks for the Wi-Fi module that the plain LIZO must not have.
         auto* gutil = container ? dynamic_cast<XCDriverDeviceGUTIL*>(container->getDevice()) : nullptr;
         return gutil && gutil->hasWifiModule();
     }},
    {L"XCDriverDeviceTOLOS", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceTOLOS*>(d) != nullptr; }},
    {L"XCDriverDeviceTUJEK",
     [](XCDriver* d) {
         // A dynamic_cast to XCDriverDeviceTUJEK would also succeed for a class derived from it,
         // so a XCDriverDeviceREZI is ruled out explicitly. Without the second condition, a
         // factory that made a REZI for the type TUJEK could pass this check.
         return dynamic_cast<XCDriverDeviceTUJEK*>(d) != nullptr &&
                dynamic_cast<XCDriverDeviceREZI*>(d) == nullptr;
     }},
    {L"XCDriverDeviceREZI", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceREZI*>(d) != nullptr; }},
    {L"XCDriverDeviceRALON", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceRALON*>(d) != nullptr; }},
    {L"XCDriverDeviceLIJIS", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceLIJIS*>(d) != nullptr; }},
    {L"XCDriverDeviceFINID", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceFINID*>(d) != nullptr; }},
    {L"XCDriverDevicePOSEL", [](XCDriver* d) { return dynamic_cast<XCDriverDevicePOSEL*>(d) != nullptr; }},
    {L"XCDriverDeviceMEKES", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceMEKES*>(d) != nullptr; }},
    {L"XCDriverDeviceZM", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceZM*>(d) != nullptr; }},
    {L"XCDriverDeviceTAGREADER",
     [](XCDriver* d) { return dynamic_cast<XCDriverDeviceTAGREADER*>(d) != nullptr; }},
    {L"XCDriverDeviceTITO", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceTITO*>(d) != nullptr; }},
    {L"XCDriverDeviceBAGIK", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceBAGIK*>(d) != nullptr; }},
    {L"XCDriverConnectionGSM",
     [](XCDriver* d) { return dynamic_cast<XCDriverConnectionGSM*>(d) != nullptr; }},
    {L"XCDriverConnectionLELUNPLUS",
     [](XCDriver* d) { return typeid(*d) == typeid(XCDriverConnectionLELUNPLUS); }},
    {L"XCDriverConnectionHUDUR",
     [](XCDriver* d) { return dynamic_cast<XCDriverConnectionHUDUR*>(d) != nullptr; }},
    {L"XCDriverConnectionFERUL",
     [](XCDriver* d) { return dynamic_cast<XCDriverConnectionFERUL*>(d) != nullptr; }},
    {L"XCDriverConnectionNOTU",
     [](XCDriver* d) { return dynamic_cast<XCDriverConnectionNOTU*>(d) != nullptr; }},
    {L"XCDriverConnectionSimulator",
     [](XCDriver* d) { return dynamic_cast<XCDriverConnectionSimulator*>(d) != nullptr; }},
    {L"XCDriverEmbeddedDeviceGOJOS",
     [](XCDriver* d) { return dynamic_cast<XCDriverEmbeddedDeviceGOJOS*>(d) != nullptr; }},
    {L"XCDriverDeviceVULIN", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceVULIN*>(d) != nullptr; }},
    {L"XCDriverDeviceDETI", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceDETI*>(d) != nullptr; }},
    {L"XCDriverDeviceBRIDGELR",
     [](XCDriver* d) { return dynamic_cast<XCDriverDeviceBRIDGELR*>(d) != nullptr; }},
    {L"XCDriverDevicePEKUN", [](XCDriver* d) { return dynamic_cast<XCDriverDevicePEKUN*>(d) != nullptr; }},
    // The host box of a line of modules is made as its line, which holds it.
    {L"XCDriverEmbeddedDeviceGOJOSLINE",
     [](XCDriver* d) { return dynamic_cast<XCDriverConnectionRSLINE*>(d) != nullptr; }},
    {L"XCDriverDeviceGIEC", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceGIEC*>(d) != nullptr; }},
    {L"XCDriverContainerGIECRS",
     [](XCDriver* d) {
         auto* container = dynamic_cast<XCDriverContainerGIECRS*>(d);
         return container && dynamic_cast<XCDriverDeviceGIEC*>(container->getDevice());
     }},
    {L"XCDriverContainerGIECTCP",
     [](XCDriver* d) {
         auto* container = dynamic_cast<XCDriverContainerGIECTCP*>(d);
         return container && dynamic_cast<XCDriverDeviceGIEC*>(container->getDevice());
     }},
    {L"XCDriverContainerBABATCP",
     [](XCDriver* d) { return dynamic_cast<XCDriverContainerBABATCP*>(d) != nullptr; }},
    {L"XCDriverContainerFIJUKTCP",
     [](XCDriver* d) { return dynamic_cast<XCDriverContainerFIJUKTCP*>(d) != nullptr; }},
    {L"XCDriverContainerKIGIRTCP",
     [](XCDriver* d) {
         auto* container = dynamic_cast<XCDriverContainerKIGIRTCP*>(d);
         // FUDEX, KIGIR and BERED are all made as XCDriverDeviceFUDEX, so the inner device's own
         // type name decides. It is KIGIR, not the container's KIGIRTCP. Wrapping the name in a
         // std::wstring compares the characters; two bare wchar_t pointers would be compared as
         // addresses.
         return container && dynamic_cast<XCDriverDeviceFUDEX*>(container->getDevice()) &&
                std::wstring(container->getDevice()->getType()) == L"KIGIR";
     }},
    {L"XCDriverDeviceSUKUS",
     [](XCDriver* d) {
         // The same meter class serves on its own and inside XCDriverContainerSUKUSTCP; as a plain
         // device it must answer false to isTcp.
         auto* meter = dynamic_cast<XCDriverDeviceSUKUS*>(d);
         return meter && !meter->isTcp();
     }},
    {L"XCDriverDeviceKOVU", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceKOVU*>(d) != nullptr; }},
    {L"XCDriverContainerKOVURS",
     [](XCDriver* d) {
         // KOVU stands alone, in a KOVURS container and in a KOVUTCP one. The container class
         // separates the last two, and the inner cast makes sure that each holds a KOVU meter.
         auto* container = dynamic_cast<XCDriverContainerKOVURS*>(d);
         return container && dynamic_cast<XCDriverDeviceKOVU*>(container->getDevice());
     }},
    {L"XCDriverContainerKOVUTCP",
     [](XCDriver* d) {
         auto* container = dynamic_cast<XCDriverContainerKOVUTCP*>(d);
         return container && dynamic_cast<XCDriverDeviceKOVU*>(container->getDevice());
     }},
    {L"XCDriverDeviceHEMUN", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceHEMUN*>(d) != nullptr; }},
    {L"XCDriverContainerHEMUNRS",
     [](XCDriver* d) {
         // HEMUNRS and ZESULRS both lead here. This check does not tell the two apart; the test
         // does that afterwards by comparing getType with the name it asked for.
         auto* container = dynamic_cast<XCDriverContainerHEMUNRS*>(d);
         return container && dynamic_cast<XCDriverDeviceHEMUN*>(container->getDevice());
     }},
    {L"XCDriverContainerHEMUNTCP",
     [](XCDriver* d) {
         auto* container = dynamic_cast<XCDriverContainerHEMUNTCP*>(d);
         return container && dynamic_cast<XCDriverDeviceHEMUN*>(container->getDevice());
     }},
    {L"XCDriverContainerSUKUSTCP",
     [](XCDriver* d) {
         auto* container = dynamic_cast<XCDriverContainerSUKUSTCP*>(d);
         auto* meter = container ? dynamic_cast<XCDriverDeviceSUKUS*>(container->getDevice()) : nullptr;
         // Three types share this container: RITALTCP, BINANTCP and JIHUKTCP. The meter inside
         // must be in TCP mode and have a variant no greater than 2. The plain meter types FUZA
         // and LUPUD have no container row.
         return meter && meter->isTcp() && meter->getVariant() <= 2;
     }},
    {L"XCDriverDeviceZADIX", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceZADIX*>(d) != nullptr; }},
    {L"XCDriverDeviceMOROD", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceMOROD*>(d) != nullptr; }},
    {L"XCDriverDeviceDILIS", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceDILIS*>(d) != nullptr; }},
    {L"XCDriverDeviceBOKOS", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceBOKOS*>(d) != nullptr; }},
    {L"XCDriverDeviceGASOL", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceGASOL*>(d) != nullptr; }},
    {L"XCDriverDeviceROPOD", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceROPOD*>(d) != nullptr; }},
    {L"XCDriverDeviceVEBOX", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceVEBOX*>(d) != nullptr; }},
    {L"XCDriverDeviceMAMON", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceMAMON*>(d) != nullptr; }},
    {L"XCDriverDeviceJOFOR", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceJOFOR*>(d) != nullptr; }},
    {L"XCDriverContainerJOFORTCP",
     [](XCDriver* d) {
         auto* container = dynamic_cast<XCDriverContainerJOFORTCP*>(d);
         return container && dynamic_cast<XCDriverDeviceJOFOR*>(container->getDevice());
     }},
    {L"XCDriverDeviceNURIL", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceNURIL*>(d) != nullptr; }},
    {L"XCDriverContainerZADIXTCP",
     [](XCDriver* d) {
         auto* container = dynamic_cast<XCDriverContainerZADIXTCP*>(d);
         return container && dynamic_cast<XCDriverDeviceZADIX*>(container->getDevice());
     }},
    {L"XCDriverDeviceZEFOK", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceZEFOK*>(d) != nullptr; }},
    {L"XCDriverDeviceDOMOD", [](XCDriver* d) { return dynamic_cast<XCDriverDeviceDOMOD*>(d) != nullptr; }},
    {L"XCDriverVirtualTVS", [](XCDriver* d) { return dynamic_cast<XCDriverVirtualTVS*>(d) != nullptr; }},
    {L"XCDriverVirtualFUHUS", [](XCDriver* d) { return dynamic_cast<XCDriverVirtualFUHUS*>(d) != nullptr; }},
};

// Finds the check for a model class by a linear search on the name. The result is null in two
// cases: a row without a model class, and a class name with no entry. The callers expect no driver
// in both and separate them later by looking at row.modelClass. The pointer refers into the
// constant array, so it stays valid and must not be deleted.
const std::function<bool(XCDriver*)>* builtClass(const wchar_t* modelClass) {
    // Null rows leave here, since comparing a std::wstring with a null pointer is undefined.
    if (modelClass == nullptr)
        return nullptr;
    for (const auto& built : kBuiltClasses)
        if (std::wstring(built.modelClass) == modelClass)
            return &built.isClass;
    return nullptr;
}

// Adds the catalogue table and a moving view of the log to the common fixture. GoogleTest makes a
// new fixture object for each test, so m_seen starts at 0 each time and a test's first newLog call
// returns all the text that logText gives at that point.
class DriverFactories : public CatalogueFixture {
protected:
    void SetUp() override {
        // Overriding replaces the base SetUp, so it is called explicitly, before the table is
        // loaded on top of it.
        CatalogueFixture::SetUp();
        loadTable();
    }
    // The log written since the last call.
    std::string newLog() {
        std::string all = logText();
        // substr throws when the start lies beyond the end, so the start is held to the current
        // size: a log that has become shorter yields an empty string. For example, with m_seen at
        // 100 and a log of 130 characters, the last 30 come back and m_seen becomes 130.
        std::string fresh = all.substr(std::min(m_seen, all.size()));
        m_seen = all.size();
        return fresh;
    }
    // Searches for a part of the text, so the checks don't depend on anything the logger writes
    // around a message.
    static bool has(const std::string& log, const std::string& text) {
        return log.find(text) != std::string::npos;
    }

    // Length of the log at the last newLog call; text up to here has been handed out already.
    size_t m_seen = 0;
};

std::string quoted(const wchar_t* type) {
    // Gives the name in single quotes, the form in which the log messages show it: BABA becomes
    // 'BABA'. Each wide character is narrowed to a char, which keeps the ASCII names of the tables
    // intact. The pointer must not be null, because wcslen reads through it.
    return "'" + std::string(type, type + std::wcslen(type)) + "'";
}

// Each row belongs to one of three kinds: a type made from a description file, a type whose class
// is built, or a type that must give null and a log message. The branches stand in this order and
// the first two leave the row with continue, so the checks at the bottom see only the third kind.
TEST_F(DriverFactories, DeviceTypesCreateTheirModelOrNothing) {
    std::set<std::wstring> seen;
    int created = 0;
    for (const TypeRow& row : kDeviceTypes) {
        SCOPED_TRACE(quoted(row.type));
        // insert reports false for a name that is already in the set, so a row entered twice fails
        // here. The set holds strings rather than pointers and therefore compares by content.
        EXPECT_TRUE(seen.insert(row.type).second);
        // The result is not used: the call moves the mark past everything logged so far, so the
        // next call returns just the text added since.
        newLog();
        // The factory hands over ownership; the unique_ptr deletes the driver at the end of each
        // row, so no driver of one row lives on into the next.
        std::unique_ptr<XCDriver> driver(createDeviceDriver(row.type));
        std::string log = newLog();
        // VAGAR, JANON and HUZIX are made from their descriptions, which
        // this folder lacks (descriptions stay cached for the process: one an
        // earlier test loaded makes the driver).
        const std::wstring type(row.type);
        if (type == L"VAGAR" || type == L"JANON" || type == L"HUZIX") {
            // Both outcomes are accepted, as they depend on which tests ran earlier in the
            // process. Neither path touches created, so the total at the end is the same in either
            // case.
            if (driver) {
                EXPECT_EQ(type, driver->getType());
                EXPECT_TRUE(type == L"VAGAR"   ? dynamic_cast<XCDriverDeviceVAGAR*>(driver.get()) != nullptr
                            : type == L"JANON" ? dynamic_cast<XCDriverDeviceJANON*>(driver.get()) != nullptr
                                               : dynamic_cast<XCDriverDeviceHUZIX*>(driver.get()) != nullptr);
                continue;
            }
            // quoted gives 'VAGAR' with its quotes, 7 characters; substr(1, 5) leaves VAGAR, which
            // is searched for together with .json and the closing quote. The text in front of the
            // file name is not compared. The usual refusal of a child driver is expected as a
            // second message.
            const std::string name = quoted(row.type);
            EXPECT_TRUE(has(log, name.substr(1, name.size() - 2) + ".json' is missing or bad formatted!"))
                << log;
            EXPECT_TRUE(has(log, "Child driver " + name + " not supported!")) << log;
            continue;
        }
        // A model of this build is created as its own class; every other
        // device type is a model class still to come or a type without a
        // driver.
        if (const auto* isClass = builtClass(row.modelClass)) {
            // An ASSERT ends the test here on null, because the next line hands the driver to a
            // check that may dereference it. A success must also leave the log empty, so a driver
            // that is made but complains on the way fails as well.
            ASSERT_NE(nullptr, driver.get());
            EXPECT_TRUE((*isClass)(driver.get()));
            // Types that share a class are told apart here: GOZU and FIJUK are both
            // XCDriverDeviceFIJUK and must still answer their own names.
            EXPECT_EQ(std::wstring(row.type), driver->getType());
            EXPECT_EQ("", log);
            ++created;
            continue;
        }
        EXPECT_EQ(nullptr, driver.get());
        EXPECT_TRUE(has(log, "Child driver " + quoted(row.type) + " not supported!"));
        // One equality of booleans covers two kinds of refusal: a row with a class name, such as
        // KF, must log that the class is not part of this build, while a null row, such as VK,
        // must not. The refusal of the child driver is expected for both.
        EXPECT_EQ(row.modelClass != nullptr, has(log, "is not part of this build!")) << log;
        if (row.modelClass != nullptr) {
            EXPECT_TRUE(has(log, "Driver class " + quoted(row.modelClass) + " of type " + quoted(row.type)));
        }
    }
    // Catches rows that were removed or doubled: a name met twice enters the set once, so the size
    // would fall below the number of rows.
    EXPECT_EQ(124u, seen.size());
    // GMODBUS, GMODBUSfromVANTREL, BABA, HURUD, FIJUK, GOZU, KIGIR, BERED,
    // FUDEX, TUJEK, REZI, REDOX, FOLEN, RF-GATEWAY, VULIN, DETI, ZUJUS+, PEKUN,
    // GIEC, NALAS, KODAX, RALON, LIJIS, FINID, TITO, BAGIK, ZADIX, BOKOS, NURIL, BATOL, TAHIK, TAHIKCPP,
    // RITAL, BINAN, JIHUK, FUZA, LUPUD, LIZO, MOROD, DILIS, TOLOS and
    // TOLOSEXTENDED; NIFIRAAC, NIFIRADC, NIFIRVAC, NIFIRVDC and NIFIRCPM;
    // POSEL, MEKES, ZM and TAGREADER; GASOL, VEBOX, MAMON and JOFOR; the HIKIS-224, HIKIS-124, HIKIS-324 and
    // HIKIS-424 indicators; PANAD; ROPOD; TOREL, JATE and LG; ZEFOK and DOMOD; TUMUD;
    // RUMIN and VEVI; KOVU; HEMUN and ZESUL; NOBAX, SAKAS, VISAL, VISALA and BEVUX; FINID
    EXPECT_EQ(77, created);
}

// Follows the pattern of the device test with one stage in front: the catalogue says whether a
// type may stand at the first level, and the factory must agree with it before a model is
// expected.
TEST_F(DriverFactories, FirstLevelTypesCreateTheirModelOrNothing) {
    std::set<std::wstring> seen;
    int created = 0;
    for (const TypeRow& row : kOtherTypes) {
        SCOPED_TRACE(quoted(row.type));
        EXPECT_TRUE(seen.insert(row.type).second);
        // The catalogue entry is the reference for the branch below; a name without one stops the
        // test here, since entry is dereferenced further on.
        const XCTelvaroDriver* entry = m_table->getDriverTableEntry(XCWString(row.type));
        ASSERT_NE(nullptr, entry);
        newLog();
        // The second argument asks for the first-level refusal to be logged, which the next branch
        // relies on.
        std::unique_ptr<XCDriver> driver(createOtherDriver(row.type, true));
        std::string log = newLog();
        // A type that is not of the first level must be refused even when its row names a model
        // class. It doesn't count as created, and the messages about models are not checked for
        // it.
        if (!entry->isFirstLevel()) {
            EXPECT_EQ(nullptr, driver.get());
            EXPECT_TRUE(
                has(log, "Driver " + quoted(row.type) + " is not a first level driver (can't be father)!"));
            continue;
        }
        if (const auto* isClass = builtClass(row.modelClass)) {
            ASSERT_NE(nullptr, driver.get());
            EXPECT_TRUE((*isClass)(driver.get()));
            // A HUDUR line answers the type of the converter lines it is one of,
            // the gateway's kits the gateway's type.
            const std::wstring type(row.type);
            EXPECT_EQ(type == L"COM_HUDUR"                                    ? std::wstring(L"COM_LELUNPLUS")
                      : type == L"RSLINEGIMANKIT" || type == L"RSLINEJUVAKIT" ? std::wstring(L"LINENOTU")
                                                                              : type,
                      driver->getType());
            EXPECT_EQ("", log);
            ++created;
            continue;
        }
        EXPECT_EQ(nullptr, driver.get());
        EXPECT_TRUE(has(log, "Parent driver " + quoted(row.type) + " not supported!"));
        // GUSERS is the row with a class name that has no entry in kBuiltClasses, so it is the one
        // that must log the absent class here; the null rows must not.
        EXPECT_EQ(row.modelClass != nullptr, has(log, "is not part of this build!")) << log;
    }
    EXPECT_EQ(114u, seen.size());
    // The first-level types of this build, the GEPED ones, KOVURS, KOVUTCP,
    // the four HEMUN and ZESUL containers, the three LINENOTU types and the
    // ten remote-engine types among them.
    EXPECT_EQ(64, created);
}

TEST_F(DriverFactories, NamesOutsideTheTablesAndTheFirstLevelCheck) {
    const struct {
        const wchar_t* type;
        // Picks the factory: true for createDeviceDriver, which takes no report argument, so
        // report has no effect in those rows.
        bool device;
        // Governs the first-level refusal only: BABA without it logs nothing about the first
        // level, whereas IPCAM logs the unsupported parent driver with and without it.
        bool report;
        // Null means that no text about the first level may appear in the log; every row expects a
        // null driver in any case.
        const char* message;
    } cases[] = {
        // A device type is no first-level driver; without report nothing is said.
        {L"BABA", false, true, "Driver 'BABA' is not a first level driver (can't be father)!"},
        {L"BABA", false, false, nullptr},
        // A line type is no device.
        {L"COM_GTCP", true, false, "Child driver 'COM_GTCP' not supported!"},
        // Case counts.
        {L"babatcp", false, true, "Driver 'babatcp' is not a first level driver (can't be father)!"},
        {L"com_gtcp", false, true, "Driver 'com_gtcp' is not a first level driver (can't be father)!"},
        {L"baba", true, false, "Child driver 'baba' not supported!"},
        {L"NOSUCHTYPE", true, false, "Child driver 'NOSUCHTYPE' not supported!"},
        {L"", true, false, "Child driver '' not supported!"},
        // A first-level type without a model passes the first-level check.
        {L"IPCAM", false, true, "Parent driver 'IPCAM' not supported!"},
        {L"IPCAM", false, false, "Parent driver 'IPCAM' not supported!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(quoted(c.type));
        newLog();
        std::unique_ptr<XCDriver> driver(c.device ? createDeviceDriver(c.type)
                                                  : createOtherDriver(c.type, c.report));
        std::string log = newLog();
        EXPECT_EQ(nullptr, driver.get());
        if (c.message != nullptr)
            EXPECT_TRUE(has(log, c.message)) << log;
        else
            EXPECT_FALSE(has(log, "first level")) << log;
        // The two refusals exclude each other: a type stopped at the first-level check must not go
        // on to the model lookup, and IPCAM, which passes it, must get the second message alone.
        EXPECT_FALSE(has(log, "Parent driver") && has(log, "first level")) << log;
    }
    // Both factories accept a null name and answer null. The empty name in the table is a separate
    // case, refused with a message.
    EXPECT_EQ(nullptr, createDeviceDriver(nullptr));
    EXPECT_EQ(nullptr, createOtherDriver(nullptr, false));
}

TEST_F(DriverFactories, FirstLevelLinesNeedTheCatalogue) {
    // Shows first that this type works with the catalogue in place; otherwise the null further
    // down could have some other cause.
    std::unique_ptr<XCDriver> line(createOtherDriver(L"COM_GTCP", true));
    EXPECT_NE(nullptr, line.get());
    // Without the catalogue no type is known to stand at the first level.
    m_table.reset();
    // Marks the log after the catalogue is gone, so the message found below comes from the second
    // call.
    newLog();
    // Same type and same flag as before; the catalogue is the only thing changed. In its absence
    // the check refuses the type instead of letting it through.
    EXPECT_EQ(nullptr, createOtherDriver(L"COM_GTCP", true));
    EXPECT_TRUE(has(newLog(), "Driver 'COM_GTCP' is not a first level driver"));
}

} // namespace
