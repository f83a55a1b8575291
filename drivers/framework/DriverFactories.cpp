#include "drivers/framework/DriverFactories.h"

#include <cwchar>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverDeviceCHADEMODBL.h"
#include "drivers/framework/XCDriverDeviceDUFUR.h"
#include "drivers/framework/XCDriverDeviceGF.h"
#include "drivers/framework/XCDriverDeviceKEJOK.h"
#include "drivers/framework/XCDriverDeviceKENED.h"
#include "drivers/framework/XCDriverDeviceLOTEL.h"
#include "drivers/framework/XCDriverDeviceNEHOK.h"
#include "drivers/framework/XCDriverDeviceNULUS.h"
#include "drivers/framework/XCDriverDevicePAJIK.h"
#include "drivers/framework/XCDriverDevicePEGER.h"
#include "drivers/framework/XCDriverDeviceREJES.h"
#include "drivers/framework/XCDriverDeviceVK.h"
#include "drivers/framework/XCDriverDeviceVUGUR.h"
#include "drivers/framework/XCDriverDeviceZelLamp.h"
#include "drivers/framework/XCDriverDeviceZelLampManager.h"
#include "drivers/framework/XCDriverTypeTable.h"
#include "drivers/framework/XCTelvaroDriver.h"
#include "drivers/framework/XCDriverConnectionBridgeSETUL.h"
#include "drivers/framework/XCDriverConnectionGMBTCP.h"
#include "drivers/framework/XCDriverConnectionGTCP.h"
#include "drivers/framework/XCDriverConnectionGUDP.h"
#include "drivers/framework/XCDriverConnectionModbusTCP.h"
#include "drivers/framework/XCDriverConnectionRS.h"
#include "drivers/framework/XCDriverConnectionTCP.h"
#include "drivers/framework/XCDriverConnectionTCPGEPED.h"
#include "drivers/framework/XCDriverConnectionUDP.h"
#include "foundation/sys/logMessage.h"

namespace {

// The variant number that selects a model's sub-model; kNoVariant where the
// model's constructor takes none.
const int kNoVariant = -1;

// One type name of a factory. `className` names the model class that the
// type creates (null for the known types that have no driver); `create`
// builds it with the variant, or, for those types, reaches the shell's
// creation. A model class named without `create` is not part of this build.
struct FactoryEntry {
    const wchar_t* type;
    const wchar_t* className;
    int variant;
    XCDriver* (*create)(int variant);
};

// The model classes of this build construct without a variant; the lines
// whose table passes 0 have no sub-models.
template <class Model> XCDriver* construct(int) {
    return new Model();
}

template <class Shell> XCDriver* shellCreate(int) {
    return Shell::create();
}

const FactoryEntry kDeviceDrivers[] = {
    {L"MAMON", L"XCDriverDeviceMAMON", kNoVariant, nullptr},
    {L"VULIN", L"XCDriverDeviceVULIN", kNoVariant, nullptr},
    {L"DETI", L"XCDriverDeviceDETI", kNoVariant, nullptr},
    {L"GASOL", L"XCDriverDeviceGASOL", kNoVariant, nullptr},
    {L"RALON", L"XCDriverDeviceRALON", kNoVariant, nullptr},
    {L"TITO", L"XCDriverDeviceTITO", kNoVariant, nullptr},
    {L"MEKES", L"XCDriverDeviceMEKES", kNoVariant, nullptr},
    {L"BAGIK", L"XCDriverDeviceBAGIK", kNoVariant, nullptr},
    {L"NALAS", L"XCDriverDeviceNALAS", kNoVariant, nullptr},
    {L"KODAX", L"XCDriverDeviceKODAX", kNoVariant, nullptr},
    {L"VAGAR", L"XCDriverDeviceVAGAR", kNoVariant, nullptr},
    {L"KOVU", L"XCDriverDeviceKOVU", kNoVariant, nullptr},
    {L"BOKOS", L"XCDriverDeviceBOKOS", kNoVariant, nullptr},
    {L"VEBOX", L"XCDriverDeviceVEBOX", kNoVariant, nullptr},
    {L"ROPOD", L"XCDriverDeviceROPOD", kNoVariant, nullptr},
    {L"BABA", L"XCDriverDeviceBABA", kNoVariant, nullptr},
    {L"MOROD", L"XCDriverDeviceMOROD", kNoVariant, nullptr},
    {L"BATOL", L"XCDriverDeviceBATOL", kNoVariant, nullptr},
    {L"REDOX", L"XCDriverDeviceREDOX", kNoVariant, nullptr},
    {L"DILIS", L"XCDriverDeviceDILIS", kNoVariant, nullptr},
    {L"ZADIX", L"XCDriverDeviceZADIX", kNoVariant, nullptr},
    {L"JANON", L"XCDriverDeviceJANON", kNoVariant, nullptr},
    {L"TAHIK", L"XCDriverDeviceTAHIK", kNoVariant, nullptr},
    {L"TAHIKCPP", L"XCDriverDeviceTAHIKCPP", kNoVariant, nullptr},
    {L"NIFIRCPM", L"XCDriverDeviceNIFIRCPM", kNoVariant, nullptr},
    {L"TOREL", L"XCDriverDeviceTOREL", kNoVariant, nullptr},
    {L"GIEC", L"XCDriverDeviceGIEC", kNoVariant, nullptr},
    {L"FOLEN", L"XCDriverDeviceFOLEN", kNoVariant, nullptr},
    {L"NOBAX", L"XCDriverDeviceNOBAX", kNoVariant, nullptr},
    {L"SAKAS", L"XCDriverDeviceSAKAS", kNoVariant, nullptr},
    {L"VISAL", L"XCDriverDeviceVISAL", kNoVariant, nullptr},
    {L"VISALA", L"XCDriverDeviceVISALA", kNoVariant, nullptr},
    {L"LG", L"XCDriverDeviceLG", kNoVariant, nullptr},
    {L"JATE", L"XCDriverDeviceJATE", kNoVariant, nullptr},
    {L"POSEL", L"XCDriverDevicePOSEL", kNoVariant, nullptr},
    {L"PANAD", L"XCDriverDevicePANAD", kNoVariant, nullptr},
    {L"TUMUD", L"XCDriverDeviceTUMUD", kNoVariant, nullptr},
    {L"FINID", L"XCDriverDeviceFINID", kNoVariant, nullptr},
    {L"LIJIS", L"XCDriverDeviceLIJIS", kNoVariant, nullptr},
    {L"HUZIX", L"XCDriverDeviceHUZIX", kNoVariant, nullptr},
    {L"NURIL", L"XCDriverDeviceNURIL", kNoVariant, nullptr},
    {L"PEKUN", L"XCDriverDevicePEKUN", kNoVariant, nullptr},
    {L"TAGREADER", L"XCDriverDeviceTAGREADER", kNoVariant, nullptr},
    {L"DOMOD", L"XCDriverDeviceDOMOD", kNoVariant, nullptr},
    {L"ZEFOK", L"XCDriverDeviceZEFOK", kNoVariant, nullptr},
    {L"ZM", L"XCDriverDeviceZM", kNoVariant, nullptr},
    {L"JOFOR", L"XCDriverDeviceJOFOR", 0, nullptr},
    {L"ZUJUS+", L"XCDriverDeviceBRIDGELR", kNoVariant, nullptr},
    {L"RITAL", L"XCDriverDeviceSUKUS", 0, nullptr},
    {L"BINAN", L"XCDriverDeviceSUKUS", 1, nullptr},
    {L"JIHUK", L"XCDriverDeviceSUKUS", 2, nullptr},
    {L"FUZA", L"XCDriverDeviceSUKUS", 3, nullptr},
    {L"LUPUD", L"XCDriverDeviceSUKUS", 4, nullptr},
    {L"HEMUN", L"XCDriverDeviceHEMUN", 0, nullptr},
    {L"ZESUL", L"XCDriverDeviceHEMUN", 1, nullptr},
    {L"FIJUK", L"XCDriverDeviceFIJUK", 0, nullptr},
    {L"GOZU", L"XCDriverDeviceFIJUK", 1, nullptr},
    {L"TOLOS", L"XCDriverDeviceTOLOS", 92, nullptr},
    {L"TOLOSEXTENDED", L"XCDriverDeviceTOLOS", 93, nullptr},
    {L"FUDEX", L"XCDriverDeviceFUDEX", 0, nullptr},
    {L"KIGIR", L"XCDriverDeviceFUDEX", 1, nullptr},
    {L"BERED", L"XCDriverDeviceFUDEX", 2, nullptr},
    {L"LIZO", L"XCDriverDeviceGUTIL", 0, nullptr},
    {L"HURUD", L"XCDriverDeviceMunin", kNoVariant, nullptr},
    {L"TUJEK", L"XCDriverDeviceTUJEK", 0, nullptr},
    {L"REZI", L"XCDriverDeviceREZI", 1, nullptr},
    {L"HIKIS-224", L"XCDriverDeviceFABIXH", kNoVariant, nullptr},
    {L"HIKIS-124", L"XCDriverDeviceFABIXO", kNoVariant, nullptr},
    {L"HIKIS-324", L"XCDriverDeviceFABIXP", kNoVariant, nullptr},
    {L"HIKIS-424", L"XCDriverDeviceFABIXU", kNoVariant, nullptr},
    {L"NIFIRAAC", L"XCDriverDeviceNIFIR", 0, nullptr},
    {L"NIFIRADC", L"XCDriverDeviceNIFIR", 1, nullptr},
    {L"NIFIRVAC", L"XCDriverDeviceNIFIR", 2, nullptr},
    {L"NIFIRVDC", L"XCDriverDeviceNIFIR", 3, nullptr},
    {L"GMODBUS", L"XCDriverDeviceGMODBUS", 0, nullptr},
    {L"GMODBUSfromVANTREL", L"XCDriverDeviceGMODBUS", 1, nullptr},
    {L"RUMIN", L"XCDriverDeviceGEPED", 0, nullptr},
    {L"VEVI", L"XCDriverDeviceGEPED", 1, nullptr},
    {L"BEVUX", L"XCDriverDeviceBevux", kNoVariant, nullptr},
    {L"RF-GATEWAY", L"XCDriverDeviceRFGateway", kNoVariant, nullptr},
    {L"VK", nullptr, kNoVariant, &shellCreate<XCDriverDeviceVK>},
    {L"CHADEMO", nullptr, kNoVariant, &shellCreate<XCDriverDeviceCHADEMODBL>},
    {L"CHADEMODBL", nullptr, kNoVariant, &shellCreate<XCDriverDeviceCHADEMODBL>},
    {L"CHADEMOMIX", nullptr, kNoVariant, &shellCreate<XCDriverDeviceCHADEMODBL>},
    {L"ZELLAMP", nullptr, kNoVariant, &shellCreate<XCDriverDeviceZelLamp>},
    {L"DUFUR", nullptr, kNoVariant, &shellCreate<XCDriverDeviceDUFUR>},
    {L"GF", nullptr, kNoVariant, &shellCreate<XCDriverDeviceGF>},
    {L"LIDUX", nullptr, kNoVariant, &shellCreate<XCDriverDeviceNULUS>},
    {L"NULUS", nullptr, kNoVariant, &shellCreate<XCDriverDeviceNULUS>},
    {L"VUGUR", nullptr, kNoVariant, &shellCreate<XCDriverDeviceVUGUR>},
    {L"DENUN", nullptr, kNoVariant, &shellCreate<XCDriverDeviceVUGUR>},
    {L"KEJOK", nullptr, kNoVariant, &shellCreate<XCDriverDeviceKEJOK>},
    {L"PAJIK", nullptr, kNoVariant, &shellCreate<XCDriverDevicePAJIK>},
    {L"LOTEL", nullptr, kNoVariant, &shellCreate<XCDriverDeviceLOTEL>},
    {L"PEGER", nullptr, kNoVariant, &shellCreate<XCDriverDevicePEGER>},
    {L"DISPLAYJUBEX", nullptr, kNoVariant, nullptr},
    {L"DISPLAYJUBEXMINI", nullptr, kNoVariant, nullptr},
    {L"NP", nullptr, kNoVariant, nullptr},
    {L"NP_VK", nullptr, kNoVariant, nullptr},
    {L"NP_VMS", nullptr, kNoVariant, nullptr},
    {L"NP_VMSF", nullptr, kNoVariant, nullptr},
    {L"NP_VMSP", nullptr, kNoVariant, nullptr},
    {L"HARLOWINVERTER", nullptr, kNoVariant, nullptr},
    {L"FILESTD", nullptr, kNoVariant, nullptr},
    {L"FILEPOF", nullptr, kNoVariant, nullptr},
    {L"FILEEVE", nullptr, kNoVariant, nullptr},
    {L"FILEEVA", nullptr, kNoVariant, nullptr},
    {L"BEDER", nullptr, kNoVariant, nullptr},
    {L"DAZIDIVERURU", nullptr, kNoVariant, nullptr},
    {L"DIRAL", nullptr, kNoVariant, nullptr},
    {L"DIRALDP", nullptr, kNoVariant, nullptr},
    {L"HADAR", nullptr, kNoVariant, nullptr},
    {L"KILAN", nullptr, kNoVariant, nullptr},
    {L"MUTA", nullptr, kNoVariant, nullptr},
    {L"BUHEK", nullptr, kNoVariant, nullptr},
    {L"RUMINGSM_REMOTE", nullptr, kNoVariant, nullptr},
    {L"VEVIGSM_REMOTE", nullptr, kNoVariant, nullptr},
    {L"REJES", nullptr, kNoVariant, &shellCreate<XCDriverDeviceREJES>},
    {L"JEPUL", nullptr, kNoVariant, nullptr},
    {L"ZB", nullptr, kNoVariant, nullptr},
    {L"DK", nullptr, kNoVariant, nullptr},
    {L"LUBUR", nullptr, kNoVariant, nullptr},
    {L"KF", nullptr, kNoVariant, nullptr},
    {L"ZMS", nullptr, kNoVariant, nullptr},
};

const FactoryEntry kOtherDrivers[] = {
    {L"BABATCP", L"XCDriverContainerBABATCP", kNoVariant, nullptr},
    {L"FIJUKTCP", L"XCDriverContainerFIJUKTCP", kNoVariant, nullptr},
    {L"ZADIXTCP", L"XCDriverContainerZADIXTCP", kNoVariant, nullptr},
    {L"KIGIRTCP", L"XCDriverContainerKIGIRTCP", kNoVariant, nullptr},
    {L"KOVURS", L"XCDriverContainerKOVURS", kNoVariant, nullptr},
    {L"KOVUTCP", L"XCDriverContainerKOVUTCP", kNoVariant, nullptr},
    {L"GIECRS", L"XCDriverContainerGIECRS", kNoVariant, nullptr},
    {L"GIECTCP", L"XCDriverContainerGIECTCP", kNoVariant, nullptr},
    {L"COM_GSM", L"XCDriverConnectionGSM", kNoVariant, nullptr},
    {L"COM_TCP", L"XCDriverConnectionTCP", kNoVariant, &construct<XCDriverConnectionTCP>},
    {L"COM_UDP", L"XCDriverConnectionUDP", kNoVariant, &construct<XCDriverConnectionUDP>},
    {L"COM_HUDUR", L"XCDriverConnectionHUDUR", kNoVariant, nullptr},
    {L"COM_NOTU", L"XCDriverConnectionNOTU", kNoVariant, nullptr},
    {L"COM_GMBTCP", L"XCDriverConnectionGMBTCP", 0, &construct<XCDriverConnectionGMBTCP>},
    {L"COM_GTCP", L"XCDriverConnectionGTCP", 0, &construct<XCDriverConnectionGTCP>},
    {L"COM_GUDP", L"XCDriverConnectionGUDP", 0, &construct<XCDriverConnectionGUDP>},
    {L"COM_RS", L"XCDriverConnectionRS", 0, &construct<XCDriverConnectionRS>},
    {L"COM_FERUL", L"XCDriverConnectionFERUL", 0, nullptr},
    {L"COM_LELUNPLUS", L"XCDriverConnectionLELUNPLUS", 0, nullptr},
    {L"RITALTCP", L"XCDriverContainerSUKUSTCP", 0, nullptr},
    {L"BINANTCP", L"XCDriverContainerSUKUSTCP", 1, nullptr},
    {L"JIHUKTCP", L"XCDriverContainerSUKUSTCP", 2, nullptr},
    {L"HEMUNRS", L"XCDriverContainerHEMUNRS", 0, nullptr},
    {L"ZESULRS", L"XCDriverContainerHEMUNRS", 1, nullptr},
    {L"HEMUNTCP", L"XCDriverContainerHEMUNTCP", 0, nullptr},
    {L"ZESULTCP", L"XCDriverContainerHEMUNTCP", 1, nullptr},
    {L"LIZOTCP", L"XCDriverContainerGUTILTCP", 1, nullptr},
    {L"RUMINRS", L"XCDriverContainerGEPEDRS", 0, nullptr},
    {L"VEVIRS", L"XCDriverContainerGEPEDRS", 1, nullptr},
    {L"RUMINTCP", L"XCDriverContainerGEPEDTCP", 0, nullptr},
    {L"VEVITCP", L"XCDriverContainerGEPEDTCP", 1, nullptr},
    {L"COM_BRIDGE_SETUL", L"XCDriverConnectionBridgeSETUL", 0, &construct<XCDriverConnectionBridgeSETUL>},
    {L"COM_MBTCP", L"XCDriverConnectionModbusTCP", kNoVariant, &construct<XCDriverConnectionModbusTCP>},
    {L"COM_SIMULATOR", L"XCDriverConnectionSimulator", kNoVariant, nullptr},
    {L"COM_TCP_GEPED", L"XCDriverConnectionTCPGEPED", kNoVariant, &construct<XCDriverConnectionTCPGEPED>},
    {L"GOJOSEMBEDDED", L"XCDriverEmbeddedDeviceGOJOS", 0, nullptr},
    {L"GOJOSEMBEDDED_3G", L"XCDriverEmbeddedDeviceGOJOS", 1, nullptr},
    {L"LINENOTU", L"XCDriverTCPDeviceLineNOTU", kNoVariant, nullptr},
    {L"RSLINEGIMANKIT", L"XCDriverTCPDeviceLineNOTU", kNoVariant, nullptr},
    {L"RSLINEJUVAKIT", L"XCDriverTCPDeviceLineNOTU", kNoVariant, nullptr},
    {L"DAFARPLUS", L"XCDriverTCPDeviceDAFARPLUS", kNoVariant, nullptr},
    {L"GEPEDEOLICO", L"XCDriverTCPDeviceGEPEDEolico", kNoVariant, nullptr},
    {L"SOSUALARM", L"XCDriverTCPDeviceSOSUALARM", kNoVariant, nullptr},
    {L"VONOD", L"XCDriverTCPDeviceVONOD", 0, nullptr},
    {L"VONODMONO", L"XCDriverTCPDeviceVONOD", 1, nullptr},
    {L"VONODTRI", L"XCDriverTCPDeviceVONOD", 2, nullptr},
    {L"VONODMAX", L"XCDriverTCPDeviceVONOD", 3, nullptr},
    {L"VONODMAX2S", L"XCDriverTCPDeviceVONOD", 4, nullptr},
    {L"VONODMAX3S", L"XCDriverTCPDeviceVONOD", 5, nullptr},
    {L"VONODBOX", L"XCDriverTCPDeviceVONOD", 6, nullptr},
    {L"VONODBOXTRI", L"XCDriverTCPDeviceVONOD", 7, nullptr},
    {L"TELVARO", L"XCDriverVirtualTVS", 0, nullptr},
    {L"TVS7000", L"XCDriverVirtualTVS", 1, nullptr},
    {L"FUHUS2P", L"XCDriverVirtualFUHUS", 0, nullptr},
    {L"FUHUSCM", L"XCDriverVirtualFUHUS", 1, nullptr},
    {L"FUHUSQP", L"XCDriverVirtualFUHUS", 2, nullptr},
    {L"FUHUSQPC", L"XCDriverVirtualFUHUS", 3, nullptr},
    {L"FUHUSWB", L"XCDriverVirtualFUHUS", 4, nullptr},
    {L"HOHAK22", L"XCDriverVirtualFUHUS", 5, nullptr},
    {L"HOHAK50", L"XCDriverVirtualFUHUS", 6, nullptr},
    {L"LAPAD", L"XCDriverVirtualFUHUS", 7, nullptr},
    {L"GUSERS", L"XCDriverVirtualGUSERS", kNoVariant, nullptr},
    {L"RF-MANAGER", L"XCDriverDeviceRFManager", kNoVariant, nullptr},
    {L"DAZOXEMBEDDED", nullptr, kNoVariant, nullptr},
    {L"JOFORTCP", nullptr, kNoVariant, nullptr},
    {L"GUGEKRS", nullptr, kNoVariant, nullptr},
    {L"KENED", nullptr, kNoVariant, &shellCreate<XCDriverDeviceKENED>},
    {L"BARCODEREADER", nullptr, kNoVariant, nullptr},
    {L"MOZEXRS", nullptr, kNoVariant, nullptr},
    {L"MEKESENGINE", nullptr, kNoVariant, nullptr},
    {L"MEKESENGINEOMBU", nullptr, kNoVariant, nullptr},
    {L"JUBEX", nullptr, kNoVariant, nullptr},
    {L"JUBEXENGINE", nullptr, kNoVariant, nullptr},
    {L"JUBEXMINIENGINE", nullptr, kNoVariant, nullptr},
    {L"JUBEXMINIEMBEDDED", nullptr, kNoVariant, nullptr},
    {L"NEHOK", nullptr, kNoVariant, &shellCreate<XCDriverDeviceNEHOK>},
    {L"ZELLAMPMANAGER", nullptr, kNoVariant, &shellCreate<XCDriverDeviceZelLampManager>},
    {L"COM_PARKING", nullptr, kNoVariant, nullptr},
    {L"COM_PARKINGPLUS", nullptr, kNoVariant, nullptr},
    {L"LIDUXCONTAINER", nullptr, kNoVariant, nullptr},
    {L"GATEWAYLIDUX", nullptr, kNoVariant, nullptr},
    {L"NULUSCONTAINER", nullptr, kNoVariant, nullptr},
    {L"GATEWAYNULUS", nullptr, kNoVariant, nullptr},
    {L"VUGURCONTAINER", nullptr, kNoVariant, nullptr},
    {L"VUGURTCP", nullptr, kNoVariant, nullptr},
    {L"GATEWAYVUGUR", nullptr, kNoVariant, nullptr},
    {L"DENUNCONTAINER", nullptr, kNoVariant, nullptr},
    {L"DENUNTCP", nullptr, kNoVariant, nullptr},
    {L"GATEWAYDENUN", nullptr, kNoVariant, nullptr},
    {L"KEJOKRS", nullptr, kNoVariant, nullptr},
    {L"FOGOREMBEDDED", nullptr, kNoVariant, nullptr},
    {L"GATEWAYFOGOR", nullptr, kNoVariant, nullptr},
    {L"GOJOS", nullptr, kNoVariant, nullptr},
    {L"GOJOS_3G", nullptr, kNoVariant, nullptr},
    {L"GOJOSCPP", nullptr, kNoVariant, nullptr},
    {L"GOJOSCPPEMBEDDED", nullptr, kNoVariant, nullptr},
    {L"GOJOSLINE", nullptr, kNoVariant, nullptr},
    {L"GOJOSLINEEMBEDDED", nullptr, kNoVariant, nullptr},
    {L"GENERICFILE", nullptr, kNoVariant, nullptr},
    {L"IPCAM", nullptr, kNoVariant, nullptr},
    {L"DAFAR", nullptr, kNoVariant, nullptr},
    {L"MOBILETV", nullptr, kNoVariant, nullptr},
    {L"MOTOSCHARGERENGINE", nullptr, kNoVariant, nullptr},
    {L"OPCCLIENT", nullptr, kNoVariant, nullptr},
    {L"JM", nullptr, kNoVariant, nullptr},
    {L"RIFUK", nullptr, kNoVariant, nullptr},
    {L"XMLGATEWAY", nullptr, kNoVariant, nullptr},
    {L"RUMINGSM", nullptr, kNoVariant, nullptr},
    {L"VEVIGSM", nullptr, kNoVariant, nullptr},
    {L"BUHEKTCP", nullptr, kNoVariant, nullptr},
    {L"KAROL", nullptr, kNoVariant, nullptr},
    {L"KAROLEMBEDDED", nullptr, kNoVariant, nullptr},
    {L"KAROLVEMBEDDED", nullptr, kNoVariant, nullptr},
    {L"REMOTECHARGEPOINT", nullptr, kNoVariant, nullptr},
};

template <size_t N> XCDriver* createFromTable(const FactoryEntry (&table)[N], const wchar_t* type) {
    if (type == nullptr)
        return nullptr;
    for (const FactoryEntry& entry : table) {
        if (std::wcscmp(entry.type, type) != 0)
            continue;
        if (entry.create != nullptr)
            return entry.create(entry.variant);
        if (entry.className != nullptr)
            logMessage(LogInfo, L"Driver class '%ls' of type '%ls' is not part of this build!",
                       entry.className, entry.type);
        return nullptr;
    }
    return nullptr;
}

const wchar_t* printable(const wchar_t* type) {
    return type != nullptr ? type : L"";
}

} // namespace

XCDriver* createDeviceDriver(const wchar_t* type) {
    XCDriver* driver = createFromTable(kDeviceDrivers, type);
    if (driver == nullptr)
        logMessage(LogAlert, L"Child driver '%ls' not supported!", printable(type));
    return driver;
}

XCDriver* createOtherDriver(const wchar_t* type, bool report) {
    const XCDriverTypeTable* table = XCDriverTypeTable::getInstance();
    const XCTelvaroDriver* entry =
        (table != nullptr && type != nullptr) ? table->getDriverTableEntry(XCWString(type)) : nullptr;
    if (entry == nullptr || !entry->isFirstLevel()) {
        if (report)
            logMessage(LogErr, L"Driver '%ls' is not a first level driver (can't be father)!",
                       printable(type));
        return nullptr;
    }
    XCDriver* driver = createFromTable(kOtherDrivers, type);
    if (driver == nullptr)
        logMessage(LogAlert, L"Parent driver '%ls' not supported!", printable(type));
    return driver;
}
