#include "drivers/framework/DeviceTypeProperties.h"

#include "model/config/DriverChannelTypes.h"
#include "drivers/framework/DriverTypeIndex.h"
#include "drivers/framework/XCDriverDeviceKENED.h"
#include "drivers/framework/XCDriverDeviceNEHOK.h"
#include "drivers/framework/XCDriverTypeTable.h"
#include "foundation/sys/logMessage.h"

namespace {

// Which channel types each type may be reached through. A type without a
// row may be reached through none.
struct ChannelRow {
    std::vector<const wchar_t*> channels;
    std::vector<const wchar_t*> types;
};

const ChannelRow kChannelRows[] = {
    {{L"ModbusTCP"},
     {L"RITALTCP", L"BINANTCP", L"JIHUKTCP", L"COM_MBTCP", L"ZADIXTCP", L"KIGIRTCP", L"LIZOTCP", L"SOSUALARM",
      L"VONOD", L"VONODMONO", L"VONODTRI", L"VONODMAX", L"VONODMAX2S", L"VONODMAX3S", L"VONODBOX",
      L"VONODBOXTRI"}},
    {{L"UDP", L"ModbusTCP"}, {L"BABATCP", L"FIJUKTCP"}},
    {{L"UDP", L"TCP", L"ModbusTCP"}, {L"COM_FERUL", L"COM_LELUNPLUS", L"COM_NOTU", L"DAFARPLUS"}},
    {{L"UDP"}, {L"HEMUNTCP", L"ZESULTCP", L"KOVUTCP", L"COM_UDP", L"GIECTCP"}},
    {{L"TCP"}, {L"COM_TCP", L"RUMINTCP", L"VEVITCP", L"GEPEDEOLICO"}},
    {{L"RS"},
     {L"HEMUNRS", L"ZESULRS", L"KOVURS", L"COM_RS", L"COM_SIMULATOR", L"GOJOSEMBEDDED", L"GOJOSEMBEDDED_3G",
      L"GIECRS", L"RUMINRS", L"VEVIRS"}},
    {{L"GMBTCP"}, {L"COM_BRIDGE_SETUL", L"COM_GMBTCP"}},
    {{L"GSM"}, {L"COM_GSM"}},
    {{L"GTCP"}, {L"COM_GTCP"}},
    {{L"GUDP"}, {L"COM_GUDP"}},
    {{L"TCPGEPED"}, {L"COM_TCP_GEPED"}},
    {{L"VIRTUAL"}, {L"GUSERS"}},
    // Types that need no channel of their own.
    {{},
     {L"MEKESENGINE",
      L"MEKESENGINEOMBU",
      L"JUBEX",
      L"JUBEXENGINE",
      L"JUBEXMINIENGINE",
      L"JUBEXMINIEMBEDDED",
      L"GATEWAYLIDUX",
      L"GATEWAYNULUS",
      L"GATEWAYVUGUR",
      L"GATEWAYFOGOR",
      L"GATEWAYDENUN",
      L"FOGOREMBEDDED",
      L"GOJOS",
      L"GOJOS_3G",
      L"GOJOSCPP",
      L"GOJOSLINE",
      L"GOJOSCPPEMBEDDED",
      L"DAZOXEMBEDDED",
      L"GOJOSLINEEMBEDDED",
      L"GENERICFILE",
      L"DAFAR",
      L"MOTOSCHARGERENGINE",
      L"RIFUK",
      L"TVS7000",
      L"TELVARO",
      L"RF-MANAGER",
      L"FUHUS2P",
      L"FUHUSCM",
      L"FUHUSQP",
      L"FUHUSQPC",
      L"FUHUSWB",
      L"HOHAK22",
      L"HOHAK50",
      L"LAPAD",
      L"XMLGATEWAY",
      L"KAROL",
      L"KAROLEMBEDDED",
      L"KAROLVEMBEDDED",
      L"REMOTECHARGEPOINT"}},
};

// The RS-485 line gateway takes its channels from its catalogue entry.
const wchar_t kLineGateway[] = L"LINENOTU";

struct StationRow {
    const wchar_t* type;
    int highest;
    int lowest;
};

const StationRow kStationRows[] = {
    {L"MAMON", 255, 1},
    {L"JOFOR", 255, 1},
    {L"VULIN", 127, 16},
    {L"DETI", 127, 16},
    {L"GUGEK", 0, 0},
    {L"GUGEKRS", 0, 0},
    {L"KENED", 0, 0},
    {L"BARCODEREADER", 1, 1},
    {L"ZUJUS+", 255, 1},
    {L"MOZEX", 99, 99},
    {L"MOZEXRS", 99, 99},
    {L"GASOL", 255, 1},
    {L"RALON", 99, 1},
    {L"TITO", 255, 1},
    {L"MEKES", 255, 1},
    {L"MEKESENGINE", 0, 0},
    {L"MEKESENGINEOMBU", 0, 0},
    {L"JUBEX", 255, 1},
    {L"JUBEXENGINE", 0, 0},
    {L"JUBEXMINIENGINE", 0, 0},
    {L"JUBEXMINIEMBEDDED", 255, 1},
    {L"GUSERS", 0, 0},
    {L"BAGIK", 255, 1},
    {L"NALAS", 255, 1},
    {L"KODAX", 247, 1},
    {L"RITAL", 255, 1},
    {L"VAGAR", 247, 1},
    {L"BINAN", 255, 1},
    {L"JIHUK", 255, 1},
    {L"FUZA", 120, 1},
    {L"LUPUD", 120, 1},
    {L"CHADEMO", 15, 1},
    {L"NEHOK", 0, 0},
    {L"KOVU", 255, 1},
    {L"KOVURS", 255, 1},
    {L"KOVUTCP", 255, 1},
    {L"DUFUR", 255, 1},
    {L"HEMUN", 255, 1},
    {L"ZESUL", 255, 1},
    {L"HEMUNRS", 255, 1},
    {L"ZESULRS", 255, 1},
    {L"HEMUNTCP", 255, 1},
    {L"ZESULTCP", 255, 1},
    {L"GF", 255, 1},
    {L"BOKOS", 255, 1},
    {L"VEBOX", 255, 1},
    {L"ROPOD", 255, 1},
    {L"BABA", 255, 1},
    {L"BABATCP", 1, 1},
    {L"FIJUK", 255, 1},
    {L"FIJUKTCP", 1, 1},
    {L"LIDUX", 255, 1},
    {L"LIDUXCONTAINER", 255, 1},
    {L"GATEWAYLIDUX", 255, 1},
    {L"NULUS", 255, 1},
    {L"NULUSCONTAINER", 255, 1},
    {L"GATEWAYNULUS", 255, 1},
    {L"MOROD", 99, 1},
    {L"VUGUR", 255, 1},
    {L"VUGURCONTAINER", 255, 1},
    {L"VUGURTCP", 255, 1},
    {L"GATEWAYVUGUR", 255, 1},
    {L"GATEWAYFOGOR", 1, 1},
    {L"DENUN", 255, 1},
    {L"DENUNCONTAINER", 255, 1},
    {L"DENUNTCP", 255, 1},
    {L"GATEWAYDENUN", 255, 1},
    {L"GOZU", 255, 1},
    {L"KEJOK", 255, 1},
    {L"KEJOKRS", 255, 1},
    {L"TOLOS", 255, 1},
    {L"TOLOSEXTENDED", 255, 1},
    {L"BATOL", 255, 1},
    {L"REDOX", 255, 1},
    {L"FOGOREMBEDDED", 255, 1},
    {L"DILIS", 99, 1},
    {L"ZADIX", 255, 1},
    {L"ZADIXTCP", 255, 1},
    {L"PAJIK", 99, 1},
    {L"KIGIR", 255, 1},
    {L"LIZO", 255, 1},
    {L"JANON", 255, 1},
    {L"KIGIRTCP", 1, 1},
    {L"HURUD", 254, 1},
    {L"BERED", 255, 1},
    {L"TUJEK", 255, 1},
    {L"REZI", 255, 1},
    {L"FUDEX", 255, 1},
    {L"LOTEL", 255, 1},
    {L"PEGER", 255, 1},
    {L"TAHIK", 255, 1},
    {L"TAHIKCPP", 255, 1},
    {L"HIKIS-224", 255, 1},
    {L"HIKIS-124", 255, 1},
    {L"HIKIS-324", 255, 1},
    {L"HIKIS-424", 255, 1},
    {L"NIFIRAAC", 247, 1},
    {L"NIFIRADC", 247, 1},
    {L"NIFIRCPM", 247, 1},
    {L"NIFIRVAC", 247, 1},
    {L"NIFIRVDC", 247, 1},
    {L"DISPLAYJUBEX", 255, 1},
    {L"DISPLAYJUBEXMINI", 255, 1},
    {L"NP", 255, 1},
    {L"NP_VK", 255, 1},
    {L"NP_VMS", 255, 1},
    {L"NP_VMSF", 255, 1},
    {L"NP_VMSP", 255, 1},
    {L"TOREL", 255, 1},
    {L"GOJOS", 255, 1},
    {L"GOJOS_3G", 255, 1},
    {L"GOJOSCPP", 255, 1},
    {L"GOJOSLINE", 255, 1},
    {L"GOJOSCPPEMBEDDED", 255, 1},
    {L"GOJOSEMBEDDED", 255, 1},
    {L"GOJOSEMBEDDED_3G", 255, 1},
    {L"GOJOSLINEEMBEDDED", 255, 255},
    {L"HARLOWINVERTER", 255, 1},
    {L"GENERICFILE", 0, 0},
    {L"GIEC", 0, 0},
    {L"GIECRS", 0, 0},
    {L"GIECTCP", 0, 0},
    {L"GMODBUS", 255, 1},
    {L"GMODBUSfromVANTREL", 255, 1},
    {L"BEDER", 255, 1},
    {L"FOLEN", 247, 1},
    {L"LINENOTU", 255, 255},
    {L"NOBAX", 255, 1},
    {L"SAKAS", 254, 1},
    {L"VISAL", 255, 1},
    {L"VISALA", 255, 1},
    {L"DAFAR", 1, 1},
    {L"DAFARPLUS", 1, 1},
    {L"DAZIDIVERURU", 255, 1},
    {L"LG", 255, 1},
    {L"JATE", 255, 1},
    {L"POSEL", 255, 1},
    {L"MOTOSCHARGERENGINE", 0, 0},
    {L"PANAD", 255, 1},
    {L"DIRAL", 255, 1},
    {L"DIRALDP", 255, 1},
    {L"HADAR", 255, 1},
    {L"KILAN", 255, 1},
    {L"MUTA", 255, 1},
    {L"OPCCLIENT", 255, 1},
    {L"RIFUK", 0, 1},
    {L"TUMUD", 255, 1},
    {L"TVS7000", 255, 1},
    {L"TELVARO", 255, 1},
    {L"FUHUS2P", 255, 1},
    {L"FUHUSCM", 255, 1},
    {L"FUHUSQP", 255, 1},
    {L"FUHUSQPC", 255, 1},
    {L"FUHUSWB", 255, 1},
    {L"HOHAK22", 255, 1},
    {L"HOHAK50", 255, 1},
    {L"LAPAD", 255, 1},
    {L"XMLGATEWAY", 255, 1},
    {L"RUMIN", 99, 1},
    {L"RUMINGSM", 99, 1},
    {L"RUMINGSM_REMOTE", 99, 1},
    {L"RUMINRS", 99, 1},
    {L"RUMINTCP", 99, 1},
    {L"VEVI", 99, 1},
    {L"VEVIGSM", 99, 1},
    {L"VEVIGSM_REMOTE", 99, 1},
    {L"VEVIRS", 99, 1},
    {L"VEVITCP", 99, 1},
    {L"GEPEDEOLICO", 99, 1},
    {L"BUHEK", 99, 1},
    {L"BUHEKTCP", 99, 1},
    {L"KAROL", 255, 1},
    {L"KAROLEMBEDDED", 255, 1},
    {L"KAROLVEMBEDDED", 255, 1},
    {L"BEVUX", 255, 1},
    {L"FINID", 255, 1},
    {L"REMOTECHARGEPOINT", 255, 1},
    {L"RF-GATEWAY", 255, 1},
    {L"RF-MANAGER", 1, 1},
    {L"LIJIS", 99, 1},
    {L"NURIL", 255, 1},
    {L"RSLINEGIMAN", 9, 2},
    {L"RSLINEPUNUD", 9, 2},
    {L"RSLINETEZUX", 9, 2},
    {L"REJES", 255, 1},
    {L"JEPUL", 255, 1},
    {L"DK", 65535, 1},
    {L"LUBUR", 255, 1},
    {L"KF", 65535, 1},
    {L"PEKUN", 255, 1},
    {L"TAGREADER", 255, 1},
    {L"SOSUALARM", 1, 1},
    {L"DOMOD", 255, 1},
    {L"ZEFOK", 255, 1},
    {L"ZM", 255, 1},
    {L"ZMS", 255, 1},
};

const wchar_t* const kCatalogueTypes[] = {
    L"MAMON",
    L"JOFOR",
    L"VULIN",
    L"DETI",
    L"GUGEK",
    L"GUGEKRS",
    L"KENED",
    L"BARCODEREADER",
    L"MOZEX",
    L"MOZEXRS",
    L"GASOL",
    L"RALON",
    L"TITO",
    L"MEKES",
    L"MEKESENGINE",
    L"MEKESENGINEOMBU",
    L"JUBEX",
    L"JUBEXENGINE",
    L"JUBEXMINIENGINE",
    L"JUBEXMINIEMBEDDED",
    L"GUSERS",
    L"BAGIK",
    L"NALAS",
    L"KODAX",
    L"RITAL",
    L"VAGAR",
    L"BINAN",
    L"JIHUK",
    L"FUZA",
    L"LUPUD",
    L"CHADEMO",
    L"NEHOK",
    L"ZELLAMP",
    L"ZELLAMPMANAGER",
    L"KOVU",
    L"KOVURS",
    L"KOVUTCP",
    L"DUFUR",
    L"HEMUN",
    L"ZESUL",
    L"HEMUNRS",
    L"ZESULRS",
    L"HEMUNTCP",
    L"ZESULTCP",
    L"GF",
    L"BOKOS",
    L"VEBOX",
    L"ROPOD",
    L"BABA",
    L"BABATCP",
    L"FIJUK",
    L"FIJUKTCP",
    L"LIDUX",
    L"LIDUXCONTAINER",
    L"GATEWAYLIDUX",
    L"NULUS",
    L"NULUSCONTAINER",
    L"GATEWAYNULUS",
    L"MOROD",
    L"VUGUR",
    L"VUGURCONTAINER",
    L"VUGURTCP",
    L"GATEWAYVUGUR",
    L"GATEWAYFOGOR",
    L"DENUN",
    L"DENUNCONTAINER",
    L"DENUNTCP",
    L"GATEWAYDENUN",
    L"GOZU",
    L"KEJOK",
    L"KEJOKRS",
    L"TOLOS",
    L"TOLOSEXTENDED",
    L"BATOL",
    L"REDOX",
    L"FOGOREMBEDDED",
    L"DILIS",
    L"ZADIX",
    L"ZADIXTCP",
    L"PAJIK",
    L"KIGIR",
    L"LIZO",
    L"JANON",
    L"KIGIRTCP",
    L"HURUD",
    L"BERED",
    L"TUJEK",
    L"REZI",
    L"FUDEX",
    L"LOTEL",
    L"PEGER",
    L"TAHIK",
    L"TAHIKCPP",
    L"HIKIS-224",
    L"HIKIS-124",
    L"HIKIS-324",
    L"HIKIS-424",
    L"NIFIRAAC",
    L"NIFIRADC",
    L"NIFIRCPM",
    L"NIFIRVAC",
    L"NIFIRVDC",
    L"DISPLAYJUBEX",
    L"DISPLAYJUBEXMINI",
    L"NP",
    L"NP_VK",
    L"NP_VMS",
    L"NP_VMSF",
    L"NP_VMSP",
    L"TOREL",
    L"DAZOXEMBEDDED",
    L"GOJOS",
    L"GOJOS_3G",
    L"GOJOSCPP",
    L"GOJOSLINE",
    L"GOJOSCPPEMBEDDED",
    L"GOJOSEMBEDDED",
    L"GOJOSEMBEDDED_3G",
    L"GOJOSLINEEMBEDDED",
    L"HARLOWINVERTER",
    L"FILESTD",
    L"FILEPOF",
    L"FILEEVE",
    L"FILEEVA",
    L"GENERICFILE",
    L"GIEC",
    L"GIECRS",
    L"GIECTCP",
    L"GMODBUS",
    L"GMODBUSfromVANTREL",
    L"BEDER",
    L"FOLEN",
    L"IPCAM",
    L"NOBAX",
    L"SAKAS",
    L"VISAL",
    L"VISALA",
    L"DAFAR",
    L"DAFARPLUS",
    L"DAZIDIVERURU",
    L"LG",
    L"JATE",
    L"POSEL",
    L"MOTOSCHARGERENGINE",
    L"PANAD",
    L"DIRAL",
    L"DIRALDP",
    L"HADAR",
    L"KILAN",
    L"MUTA",
    L"OPCCLIENT",
    L"RIFUK",
    L"TUMUD",
    L"TVS7000",
    L"TELVARO",
    L"FUHUS2P",
    L"FUHUSCM",
    L"FUHUSQP",
    L"FUHUSQPC",
    L"FUHUSWB",
    L"HOHAK22",
    L"HOHAK50",
    L"LAPAD",
    L"XMLGATEWAY",
    L"RUMIN",
    L"RUMINGSM",
    L"RUMINGSM_REMOTE",
    L"RUMINRS",
    L"RUMINTCP",
    L"VEVI",
    L"VEVIGSM",
    L"VEVIGSM_REMOTE",
    L"VEVIRS",
    L"VEVITCP",
    L"BUHEK",
    L"BUHEKTCP",
    L"GEPEDEOLICO",
    L"KAROL",
    L"KAROLEMBEDDED",
    L"KAROLVEMBEDDED",
    L"BEVUX",
    L"FINID",
    L"REMOTECHARGEPOINT",
    L"RF-GATEWAY",
    L"RF-MANAGER",
    L"LIJIS",
    L"NURIL",
    L"RSLINEGIMAN",
    L"RSLINEPUNUD",
    L"RSLINETEZUX",
    L"REJES",
    L"JEPUL",
    L"DK",
    L"LUBUR",
    L"KF",
    L"PEKUN",
    L"TAGREADER",
    L"SOSUALARM",
    L"DOMOD",
    L"ZEFOK",
    L"ZM",
    L"ZMS",
};

// Catalogue types that are not supported, and supported types outside the
// catalogue.
const wchar_t* const kUnsupportedCatalogueTypes[] = {L"ZELLAMP", L"FILESTD", L"FILEPOF", L"FILEEVE",
                                                     L"FILEEVA"};
const wchar_t* const kSupportedExtraTypes[] = {L"ZUJUS+", L"JELES", L"LINENOTU", L"MOBILETV"};

template <typename List> bool listed(const List& list, const XCWString& type) {
    for (const wchar_t* entry : list)
        if (type.equals(entry))
            return true;
    return false;
}

const StationRow* stationRow(const XCWString& type) {
    for (const StationRow& row : kStationRows)
        if (type.equals(row.type))
            return &row;
    return nullptr;
}

void appendLineGatewayChannels(std::vector<XCWString>& out) {
    const XCDriverTypeTable* table = XCDriverTypeTable::getInstance();
    const XCTelvaroDriver* entry = table ? table->getDriverTableEntry(XCWString(kLineGateway)) : nullptr;
    if (!entry)
        return;
    for (int32_t code : entry->getCommunicationChannels())
        out.push_back(channelTypeName(code));
}

} // namespace

bool getAllowedChannelTypes(const XCWString& type, std::vector<XCWString>& out) {
    for (const ChannelRow& row : kChannelRows)
        if (listed(row.types, type)) {
            for (const wchar_t* channel : row.channels)
                out.push_back(XCWString(channel));
            return true;
        }
    if (type.equals(kLineGateway)) {
        appendLineGatewayChannels(out);
        return true;
    }
    // The two first-level types without a driver answer through their shells.
    if (type.equals(L"KENED"))
        return XCDriverDeviceKENED::getAllowedChannelTypes(out) != 0;
    if (type.equals(L"NEHOK"))
        return XCDriverDeviceNEHOK::getAllowedChannelTypes(out) != 0;
    return false;
}

int getMaxStationNumber(const XCWString& type) {
    if (const StationRow* row = stationRow(type))
        return row->highest;
    logMessage(LogAlert, L"Driver '%ls' with no maxStNum set! Returning 0...", type.data());
    return 0;
}

int getMinStationNumber(const XCWString& type) {
    if (const StationRow* row = stationRow(type))
        return row->lowest;
    logMessage(LogAlert, L"Driver '%ls' with no minStNum set! Returning 0...", type.data());
    return 0;
}

bool isCatalogueDriverType(const XCWString& type) {
    return listed(kCatalogueTypes, type);
}

bool isSupportedDriverType(const XCWString& type) {
    if (listed(kUnsupportedCatalogueTypes, type))
        return false;
    return listed(kCatalogueTypes, type) || listed(kSupportedExtraTypes, type);
}

bool isAllowedChildType(const XCWString& childType, const XCWString& parentType) {
    const XCDriverTypeTable* table = XCDriverTypeTable::getInstance();
    const XCTelvaroDriver* parent = table ? table->getDriverTableEntry(parentType) : nullptr;
    if (!parent)
        return false;
    const XCTelvaroDriver::AllowedDriverMap children = parent->getAllowedDrivers();
    for (const auto& child : children) {
        // Type names are ASCII: widening keeps every character.
        if (XCWString(driverTypeName(child.first).data()) == childType)
            return true;
    }
    return false;
}
