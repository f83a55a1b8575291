#include "drivers/framework/StationNumberChange.h"

#include <map>
#include <string>

#include "foundation/sys/CoreException.h"

namespace {

const wchar_t* const kChangeable[] = {L"BABA",
                                      L"BAGIK",
                                      L"BATOL",
                                      L"BERED",
                                      L"BEVUX",
                                      L"BINAN",
                                      L"BINANTCP",
                                      L"BOKOS",
                                      L"BUHEK",
                                      L"BUHEKTCP",
                                      L"DENUN",
                                      L"DENUNTCP",
                                      L"DILIS",
                                      L"DISPLAYJUBEX",
                                      L"DISPLAYJUBEXMINI",
                                      L"DUFUR",
                                      L"FIJUK",
                                      L"FINID",
                                      L"FOGOREMBEDDED",
                                      L"FOLEN",
                                      L"FUDEX",
                                      L"GASOL",
                                      L"GEPEDEOLICO",
                                      L"GF",
                                      L"GMODBUS",
                                      L"GMODBUSfromVANTREL",
                                      L"GOJOSCPPEMBEDDED",
                                      L"GOJOSEMBEDDED",
                                      L"GOJOSEMBEDDED_3G",
                                      L"GOJOSLINEEMBEDDED",
                                      L"GOZU",
                                      L"HADAR",
                                      L"HEMUN",
                                      L"HEMUNRS",
                                      L"HEMUNTCP",
                                      L"HIKIS-124",
                                      L"HIKIS-224",
                                      L"HIKIS-324",
                                      L"HIKIS-424",
                                      L"HURUD",
                                      L"JANON",
                                      L"JATE",
                                      L"JEPUL",
                                      L"JIHUK",
                                      L"JIHUKTCP",
                                      L"JUBEX",
                                      L"JUBEXMINIEMBEDDED",
                                      L"KAROLEMBEDDED",
                                      L"KAROLVEMBEDDED",
                                      L"KEJOK",
                                      L"KEJOKRS",
                                      L"KIGIR",
                                      L"KILAN",
                                      L"KODAX",
                                      L"KOVU",
                                      L"KOVURS",
                                      L"KOVUTCP",
                                      L"LG",
                                      L"LIJIS",
                                      L"LIZO",
                                      L"LOTEL",
                                      L"LUBUR",
                                      L"MEKES",
                                      L"MOROD",
                                      L"MUTA",
                                      L"NALAS",
                                      L"NIFIRAAC",
                                      L"NIFIRADC",
                                      L"NIFIRCPM",
                                      L"NIFIRVAC",
                                      L"NIFIRVDC",
                                      L"NOBAX",
                                      L"NURIL",
                                      L"PAJIK",
                                      L"PANAD",
                                      L"PEGER",
                                      L"POSEL",
                                      L"RALON",
                                      L"REDOX",
                                      L"REJES",
                                      L"REZI",
                                      L"RF-GATEWAY",
                                      L"RITAL",
                                      L"RITALTCP",
                                      L"ROPOD",
                                      L"RUMIN",
                                      L"RUMINGSM",
                                      L"RUMINGSM_REMOTE",
                                      L"RUMINRS",
                                      L"RUMINTCP",
                                      L"SAKAS",
                                      L"TAGREADER",
                                      L"TITO",
                                      L"TOLOS",
                                      L"TOLOSEXTENDED",
                                      L"TOREL",
                                      L"TUJEK",
                                      L"TUMUD",
                                      L"VAGAR",
                                      L"VEBOX",
                                      L"VEVI",
                                      L"VEVIGSM",
                                      L"VEVIGSM_REMOTE",
                                      L"VEVIRS",
                                      L"VEVITCP",
                                      L"VISAL",
                                      L"VISALA",
                                      L"VUGUR",
                                      L"VUGURTCP",
                                      L"ZADIX",
                                      L"ZESUL",
                                      L"ZESULRS",
                                      L"ZESULTCP",
                                      L"ZM",
                                      L"ZMS",
                                      L"ZUJUS+"};

const wchar_t* const kFixed[] = {L"BABATCP",
                                 L"BARCODEREADER",
                                 L"BEDER",
                                 L"CHADEMO",
                                 L"DAFAR",
                                 L"DAFARPLUS",
                                 L"DENUNCONTAINER",
                                 L"DETI",
                                 L"DIRAL",
                                 L"DIRALDP",
                                 L"DOMOD",
                                 L"FIJUKTCP",
                                 L"GATEWAYDENUN",
                                 L"GATEWAYFOGOR",
                                 L"GATEWAYVUGUR",
                                 L"GIEC",
                                 L"GIECRS",
                                 L"GIECTCP",
                                 L"GOJOS",
                                 L"GOJOSCPP",
                                 L"GOJOSLINE",
                                 L"GOJOS_3G",
                                 L"GUGEK",
                                 L"GUGEKRS",
                                 L"GUSERS",
                                 L"HARLOWINVERTER",
                                 L"IPCAM",
                                 L"JOFOR",
                                 L"JUBEXENGINE",
                                 L"JUBEXMINIENGINE",
                                 L"KAROL",
                                 L"KF",
                                 L"KIGIRTCP",
                                 L"LINENOTU",
                                 L"MAMON",
                                 L"MEKESENGINE",
                                 L"MEKESENGINEOMBU",
                                 L"MOTOSCHARGERENGINE",
                                 L"MOZEX",
                                 L"MOZEXRS",
                                 L"DAZIDIVERURU",
                                 L"NP",
                                 L"NP_VK",
                                 L"NP_VMS",
                                 L"NP_VMSF",
                                 L"NP_VMSP",
                                 L"OPCCLIENT",
                                 L"PEKUN",
                                 L"REMOTECHARGEPOINT",
                                 L"RF-MANAGER",
                                 L"RIFUK",
                                 L"RSLINEGIMAN",
                                 L"RSLINEPUNUD",
                                 L"RSLINETEZUX",
                                 L"SOSUALARM",
                                 L"TAHIK",
                                 L"TAHIKCPP",
                                 L"TELVARO",
                                 L"TVS7000",
                                 L"VUGURCONTAINER",
                                 L"VULIN",
                                 L"XMLGATEWAY",
                                 L"ZADIXTCP",
                                 L"ZEFOK"};

const std::map<std::wstring, bool>& supportMap() {
    static const std::map<std::wstring, bool> map = [] {
        std::map<std::wstring, bool> m;
        for (const wchar_t* type : kChangeable)
            m[type] = true;
        for (const wchar_t* type : kFixed)
            m[type] = false;
        return m;
    }();
    return map;
}

// Speed codes of the six search speeds, indexed as the enabled flags.
const int kSearchCodes[6] = {12, 13, 14, 15, 4097, 4098};

thread_local const bool* t_speeds = nullptr;

} // namespace

bool supportsStationNumberChange(const wchar_t* type) {
    const auto& map = supportMap();
    const auto found = map.find(type ? std::wstring(type) : std::wstring());
    if (found == map.end())
        throw Domain::CoreExceptionNS::CoreException(0, "Unexpected situation detected!");
    return found->second;
}

bool supportsStationNumberChange(const XCWString& type) {
    return supportsStationNumberChange(type.data());
}

void buildBaudSearchOrder(const bool enabled[6], int currentSpeed, int order[8]) {
    bool any = false;
    for (int i = 0; i < 6; ++i)
        any = any || enabled[i];
    if (any) {
        // 19200, 9600, 4800, 38400, 57600, 115200 by their flag index.
        const int byIndex[6] = {2, 1, 0, 3, 4, 5};
        for (int i = 0; i < 6; ++i)
            order[i] = enabled[byIndex[i]] ? kSearchCodes[byIndex[i]] : 0;
        order[6] = 0;
        order[7] = 0;
    } else {
        const int all[8] = {14, 13, 12, 11, 9, 15, 4097, 4098};
        for (int i = 0; i < 8; ++i)
            order[i] = all[i];
    }
    if (currentSpeed == -1)
        return;
    for (int i = 1; i < 8; ++i) {
        if (order[i] == currentSpeed) {
            order[i] = order[0];
            order[0] = currentSpeed;
            return;
        }
    }
}

XCBaudSearchSpeedsScope::XCBaudSearchSpeedsScope(const bool enabled[6]) : m_previous(t_speeds) {
    for (int i = 0; i < 6; ++i)
        m_enabled[i] = enabled[i];
    t_speeds = m_enabled;
}

XCBaudSearchSpeedsScope::~XCBaudSearchSpeedsScope() {
    t_speeds = m_previous;
}

void XCBaudSearchSpeedsScope::current(bool enabled[6]) {
    for (int i = 0; i < 6; ++i)
        enabled[i] = t_speeds ? t_speeds[i] : true;
}
