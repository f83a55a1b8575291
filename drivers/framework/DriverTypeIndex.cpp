#include "drivers/framework/DriverTypeIndex.h"

#include <cstdio>

#include "foundation/sys/CoreException.h"

namespace {

struct DriverTypeRow {
    const char* name;
    uint16_t code;
};

// The rows in their fixed order. A name that occurs again keeps the code of
// its first row: "RIFUK" stays 180 (code 181 is left without a name) and the
// second "R$CAL" row changes nothing.
const DriverTypeRow kDriverTypeRows[] = {
    {"DAZOXEMBEDDED", 0},
    {"MAMON", 1},
    {"JOFOR", 2},
    {"JOFORTCP", 3},
    {"VULIN", 4},
    {"DETI", 5},
    {"GUGEK", 6},
    {"GUGEKRS", 7},
    {"KENED", 8},
    {"BARCODEREADER", 9},
    {"ZUJUS+", 10},
    {"VK", 11},
    {"MOZEX", 12},
    {"MOZEXRS", 13},
    {"GASOL", 14},
    {"RALON", 15},
    {"TITO", 16},
    {"MEKES", 17},
    {"MEKESENGINE", 18},
    {"MEKESENGINEOMBU", 19},
    {"JUBEX", 20},
    {"JUBEXENGINE", 21},
    {"JUBEXMINIEMBEDDED", 22},
    {"JUBEXMINIENGINE", 23},
    {"BAGIK", 24},
    {"NALAS", 25},
    {"KODAX", 26},
    {"RITAL", 27},
    {"RITALTCP", 28},
    {"VAGAR", 29},
    {"BINAN", 30},
    {"BINANTCP", 31},
    {"JIHUK", 32},
    {"JIHUKTCP", 33},
    {"FUZA", 34},
    {"LUPUD", 35},
    {"CHADEMO", 36},
    {"CHADEMODBL", 37},
    {"CHADEMOMIX", 38},
    {"NEHOK", 39},
    {"ZELLAMP", 40},
    {"ZELLAMPMANAGER", 41},
    {"KOVU", 42},
    {"DUFUR", 43},
    {"HEMUN", 44},
    {"ZESUL", 45},
    {"HEMUNRS", 46},
    {"ZESULRS", 47},
    {"HEMUNTCP", 48},
    {"ZESULTCP", 49},
    {"KOVURS", 50},
    {"KOVUTCP", 51},
    {"GF", 52},
    {"COM_BRIDGE_SETUL", 53},
    {"COM_GMBTCP", 54},
    {"COM_GSM", 55},
    {"COM_GTCP", 56},
    {"COM_GUDP", 57},
    {"COM_MBTCP", 58},
    {"COM_PARKING", 59},
    {"COM_PARKINGPLUS", 60},
    {"COM_RS", 61},
    {"COM_SIMULATOR", 62},
    {"COM_TCP", 63},
    {"COM_TCP_GEPED", 64},
    {"COM_FERUL", 65},
    {"COM_HUDUR", 66},
    {"COM_LELUNPLUS", 67},
    {"COM_NOTU", 68},
    {"COM_UDP", 69},
    {"BOKOS", 70},
    {"VEBOX", 71},
    {"ROPOD", 72},
    {"BABA", 73},
    {"BABATCP", 74},
    {"HURUD", 75},
    {"FIJUK", 76},
    {"FIJUKTCP", 77},
    {"LIDUX", 78},
    {"LIDUXCONTAINER", 79},
    {"NULUS", 80},
    {"NULUSCONTAINER", 81},
    {"MOROD", 82},
    {"VUGUR", 83},
    {"VUGURCONTAINER", 84},
    {"VUGURTCP", 85},
    {"DENUN", 86},
    {"DENUNCONTAINER", 87},
    {"DENUNTCP", 88},
    {"GOZU", 89},
    {"KEJOK", 90},
    {"KEJOKRS", 91},
    {"TOLOS", 92},
    {"TOLOSEXTENDED", 93},
    {"BATOL", 94},
    {"REDOX", 95},
    {"FOGOREMBEDDED", 96},
    {"JANON", 97},
    {"DILIS", 98},
    {"ZADIX", 99},
    {"ZADIXTCP", 100},
    {"PAJIK", 101},
    {"KIGIR", 102},
    {"LIZO", 103},
    {"KIGIRTCP", 104},
    {"LIZOTCP", 105},
    {"BERED", 106},
    {"TUJEK", 107},
    {"REZI", 108},
    {"FUDEX", 109},
    {"LOTEL", 110},
    {"PEGER", 111},
    {"TAHIK", 112},
    {"TAHIKCPP", 113},
    {"HIKIS-224", 114},
    {"HIKIS-124", 115},
    {"HIKIS-324", 116},
    {"HIKIS-424", 117},
    {"NIFIRAAC", 118},
    {"NIFIRADC", 119},
    {"NIFIRCPM", 120},
    {"NIFIRVAC", 121},
    {"NIFIRVDC", 122},
    {"DISPLAYJUBEX", 123},
    {"DISPLAYJUBEXMINI", 124},
    {"NP", 125},
    {"NP_VK", 126},
    {"NP_VMS", 127},
    {"NP_VMSF", 128},
    {"NP_VMSP", 129},
    {"TOREL", 130},
    {"GOJOS", 131},
    {"GOJOS_3G", 132},
    {"GOJOSCPP", 133},
    {"GOJOSLINE", 134},
    {"GOJOSCPPEMBEDDED", 135},
    {"GOJOSEMBEDDED", 136},
    {"GOJOSEMBEDDED_3G", 137},
    {"GOJOSLINEEMBEDDED", 138},
    {"HARLOWINVERTER", 139},
    {"FILESTD", 140},
    {"FILEPOF", 141},
    {"FILEEVE", 142},
    {"FILEEVA", 143},
    {"GATEWAYLIDUX", 144},
    {"GATEWAYNULUS", 145},
    {"GATEWAYVUGUR", 146},
    {"GATEWAYDENUN", 147},
    {"GATEWAYFOGOR", 148},
    {"GENERICFILE", 149},
    {"GIEC", 150},
    {"GIECRS", 151},
    {"GIECTCP", 152},
    {"GMODBUS", 153},
    {"GMODBUSfromVANTREL", 154},
    {"BEDER", 155},
    {"GUSERS", 156},
    {"FOLEN", 157},
    {"IPCAM", 158},
    {"LINENOTU", 159},
    {"NOBAX", 160},
    {"SAKAS", 161},
    {"VISAL", 162},
    {"VISALA", 163},
    {"DAFAR", 164},
    {"DAFARPLUS", 165},
    {"DAZIDIVERURU", 166},
    {"LG", 167},
    {"JATE", 168},
    {"MOBILETV", 169},
    {"POSEL", 170},
    {"MOTOSCHARGERENGINE", 171},
    {"PANAD", 172},
    {"DIRAL", 173},
    {"DIRALDP", 174},
    {"HADAR", 175},
    {"KILAN", 176},
    {"MUTA", 177},
    {"OPCCLIENT", 178},
    {"JM", 179},
    {"RIFUK", 180},
    {"RIFUK", 181},
    {"TUMUD", 182},
    {"TVS7000", 183},
    {"TELVARO", 184},
    {"RUMIN", 185},
    {"RUMINGSM", 186},
    {"RUMINGSM_REMOTE", 187},
    {"RUMINRS", 188},
    {"RUMINTCP", 189},
    {"VEVI", 190},
    {"VEVIGSM", 191},
    {"VEVIGSM_REMOTE", 192},
    {"VEVIRS", 193},
    {"VEVITCP", 194},
    {"BUHEK", 195},
    {"BUHEKTCP", 196},
    {"GEPEDEOLICO", 197},
    {"KAROL", 198},
    {"KAROLEMBEDDED", 199},
    {"KAROLVEMBEDDED", 200},
    {"BEVUX", 201},
    {"FINID", 202},
    {"REMOTECHARGEPOINT", 203},
    {"RF-GATEWAY", 204},
    {"RF-MANAGER", 205},
    {"LIJIS", 206},
    {"HUZIX", 207},
    {"NURIL", 208},
    {"RSLINEGIMAN", 209},
    {"RSLINEGIMANKIT", 210},
    {"RSLINEJUVAKIT", 211},
    {"RSLINEPUNUD", 212},
    {"RSLINETEZUX", 213},
    {"FUHUS2P", 214},
    {"FUHUSCM", 215},
    {"FUHUSQP", 216},
    {"FUHUSQPC", 217},
    {"FUHUSWB", 218},
    {"HOHAK22", 219},
    {"HOHAK50", 220},
    {"LAPAD", 221},
    {"REJES", 222},
    {"JEPUL", 223},
    {"ZB", 224},
    {"DK", 225},
    {"LUBUR", 226},
    {"KF", 227},
    {"PEKUN", 228},
    {"TAGREADER", 229},
    {"SOSUALARM", 230},
    {"ZEFOK", 231},
    {"DOMOD", 232},
    {"VONOD", 233},
    {"VONODMONO", 234},
    {"VONODBOXTRI", 235},
    {"VONODMAX", 236},
    {"VONODMAX2S", 237},
    {"VONODMAX3S", 238},
    {"VONODBOX", 239},
    {"VONODTRI", 240},
    {"ZM", 241},
    {"ZMS", 242},
    {"XMLGATEWAY", 243},
    {"JELES", 244},
    {"R$PKC", 245},
    {"R$CAL", 246},
    {"R$CAL", 246},
    {"R$EVE", 247},
    {"R$SYS", 248},
    {"R$DISC", 249},
    {"R$ZONE", 250},
};

struct DriverTypeMaps {
    DriverTypeIndexMap byName;
    DriverTypeNameMap byCode;

    DriverTypeMaps() {
        for (const DriverTypeRow& row : kDriverTypeRows)
            byName.emplace(XCString(row.name), row.code); // a repeated name keeps its first code
        for (const auto& entry : byName)
            byCode[entry.second] = entry.first;
    }
};

// Built once, on first use, under the language's one-time initialisation
// guard; read-only afterwards.
const DriverTypeMaps& maps() {
    static const DriverTypeMaps instance;
    return instance;
}

} // namespace

uint16_t driverTypeIndex(const XCString& name) {
    const DriverTypeIndexMap& byName = maps().byName;
    const auto found = byName.find(name);
    if (found == byName.end()) {
        XCString message("Driver '");
        message += name;
        message += "' not found in the map!";
        throw Domain::CoreExceptionNS::CoreException(3, message.data());
    }
    return found->second;
}

XCString driverTypeName(int32_t index) {
    const DriverTypeNameMap& byCode = maps().byCode;
    // Only codes that fit the 16-bit code are looked up, so a large index
    // never wraps onto the name of a small code.
    if (index >= 0 && index <= 0xFFFF) {
        const auto found = byCode.find(static_cast<uint16_t>(index));
        if (found != byCode.end())
            return found->second;
    }
    char number[16];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(index));
    XCString message("Driver with index ");
    message += number;
    message += " was not found in the map!";
    throw Domain::CoreExceptionNS::CoreException(3, message.data());
}

const DriverTypeIndexMap& getDriverTypeIndexMap() {
    return maps().byName;
}

const DriverTypeNameMap& getDriverTypeNameMap() {
    return maps().byCode;
}
