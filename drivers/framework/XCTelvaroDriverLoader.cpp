#include "drivers/framework/XCTelvaroDriverLoader.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "model/config/DriverConfigRecord.h"
#include "drivers/framework/DriverTypeEntry.h"
#include "drivers/framework/DriverTypeIndex.h"
#include "drivers/framework/XCTelvaroDriver.h"
#include "model/config/DriverConfigFromJsonCreator.h"
#include "model/config/loadDriverConfigFromJson.h"
#include "foundation/sys/logMessage.h"

namespace {

enum Family {
    FamilyMeasure,
    FamilyQuality,
    FamilyElectric,
    FamilyOthers,
    FamilyInOut,
    FamilyProtection,
    FamilyParking,
    FamilyReactive,
    FamilyEmbedded,
    FamilyEngines,
    FamilyConverter,
    FamilyJson // filled from the description "LINENOTU"
};

const wchar_t* const kFamilyNames[] = {
    L"MEASURE", L"QUALITY",  L"ELECTRIC", L"OTHERS",  L"INOUT",     L"PROTECTION",
    L"PARKING", L"REACTIVE", L"EMBEDDED", L"ENGINES", L"CONVERTER",
};

enum Flag : unsigned {
    Analog = 1,
    Text = 2,
    Advanced = 4,
    FirstLevel = 8,
};

enum Children {
    ChildrenNone,
    ChildrenSerialSet,
    ChildrenDafar,
    ChildrenBuhekTcp,
    ChildrenVugurTcp,
    ChildrenComUdp,
    ChildrenGojos,
    ChildrenGojosLine,
    ChildrenKarol,
    ChildrenJubex,
    ChildrenJubexMini,
    ChildrenMekes,
    ChildrenComGsm,
    ChildrenComSimulator,
    ChildrenComTcpGeped,
    ChildrenParking,
    ChildrenHudur,
    ChildrenGateway,
};

// One registration. The icon names are stem + separator + size + suffix +
// ".png"; a null stem is the token itself. The model number is the code of
// the model's base type (its line forms, containers and variants share it);
// the virtual types have none (-1).
struct Registration {
    int code;
    const char* token;
    Family family;
    unsigned flags;
    int modelCode;
    const char* iconStem;
    char iconSeparator;
    const char* iconSuffix;
    Children children;
};

const Registration kRegistrations[] = {
    {0, "DAZOXEMBEDDED", FamilyEmbedded, Text | FirstLevel, 0, nullptr, '-', nullptr, ChildrenNone},
    {1, "MAMON", FamilyMeasure, Text, 1, nullptr, '-', nullptr, ChildrenNone},
    {2, "JOFOR", FamilyMeasure, Text, 2, nullptr, '-', nullptr, ChildrenNone},
    {3, "JOFORTCP", FamilyMeasure, Text | FirstLevel, 2, "JOFOR", '-', nullptr, ChildrenNone},
    {4, "VULIN", FamilyMeasure, Analog | Text, 4, nullptr, '-', nullptr, ChildrenNone},
    {5, "DETI", FamilyMeasure, Analog | Text, 5, nullptr, '-', nullptr, ChildrenNone},
    {6, "GUGEK", FamilyOthers, Text, 6, nullptr, '-', nullptr, ChildrenNone},
    {7, "GUGEKRS", FamilyQuality, Analog | Text | FirstLevel, 6, "GUGEK", '-', nullptr, ChildrenNone},
    {8, "KENED", FamilyQuality, Analog | Text | FirstLevel, 8, nullptr, '-', nullptr, ChildrenNone},
    {9, "BARCODEREADER", FamilyOthers, Text | FirstLevel, 9, nullptr, '-', nullptr, ChildrenNone},
    {10, "ZUJUS+", FamilyOthers, 0, 10, "BRIDGE-LR-TVAC", '-', nullptr, ChildrenNone},
    {11, "VK", FamilyOthers, 0, 11, nullptr, '-', nullptr, ChildrenNone},
    {12, "MOZEX", FamilyOthers, Text, 12, nullptr, '-', nullptr, ChildrenNone},
    {13, "MOZEXRS", FamilyQuality, Analog | Text | FirstLevel, 12, "MOZEX", '-', nullptr, ChildrenNone},
    {14, "GASOL", FamilyReactive, Analog | Text, 14, nullptr, '-', nullptr, ChildrenNone},
    {15, "RALON", FamilyProtection, Analog, 15, nullptr, '-', nullptr, ChildrenNone},
    {16, "TITO", FamilyProtection, Analog, 16, nullptr, '-', nullptr, ChildrenNone},
    {17, "MEKES", FamilyElectric, Text | FirstLevel, 17, nullptr, '-', nullptr, ChildrenMekes},
    {18, "MEKESENGINE", FamilyElectric, Analog | Text | FirstLevel, 18, nullptr, '-', nullptr, ChildrenNone},
    {19, "MEKESENGINEOMBU", FamilyElectric, Analog | Text | FirstLevel, 19, nullptr, '-', nullptr,
     ChildrenNone},
    {20, "JUBEX", FamilyEmbedded, Analog | Text, 20, nullptr, '-', nullptr, ChildrenJubex},
    {21, "JUBEXENGINE", FamilyElectric, Text | FirstLevel, 21, nullptr, '-', nullptr, ChildrenNone},
    {22, "JUBEXMINIEMBEDDED", FamilyEmbedded, Analog | Text | FirstLevel, 22, nullptr, '-', nullptr,
     ChildrenJubexMini},
    {23, "JUBEXMINIENGINE", FamilyElectric, Text | FirstLevel, 23, "JUBEXENGINE", '-', nullptr, ChildrenNone},
    {24, "BAGIK", FamilyProtection, Analog, 24, nullptr, '-', nullptr, ChildrenNone},
    {25, "NALAS", FamilyMeasure, Analog | Text, 25, nullptr, '-', nullptr, ChildrenNone},
    {26, "KODAX", FamilyMeasure, Analog | Text, 26, "NALAS", '-', nullptr, ChildrenNone},
    {27, "RITAL", FamilyMeasure, Analog | Text, 27, nullptr, '-', nullptr, ChildrenNone},
    {28, "RITALTCP", FamilyMeasure, Analog | Text | FirstLevel, 27, "RITAL", '-', nullptr, ChildrenNone},
    {29, "VAGAR", FamilyMeasure, Analog | Text, 29, nullptr, '-', nullptr, ChildrenNone},
    {30, "BINAN", FamilyMeasure, Analog | Text, 30, nullptr, '-', nullptr, ChildrenNone},
    {31, "BINANTCP", FamilyMeasure, Analog | Text | FirstLevel, 30, "BINAN", '-', nullptr, ChildrenNone},
    {32, "JIHUK", FamilyMeasure, Analog | Text, 32, nullptr, '-', nullptr, ChildrenNone},
    {33, "JIHUKTCP", FamilyMeasure, Analog | Text | FirstLevel, 32, "JIHUK", '-', nullptr, ChildrenNone},
    {34, "FUZA", FamilyMeasure, Analog | Text, 34, "BINAN", '-', nullptr, ChildrenNone},
    {35, "LUPUD", FamilyMeasure, Analog | Text, 35, "JIHUK", '-', nullptr, ChildrenNone},
    {36, "CHADEMO", FamilyElectric, Analog | Text, 36, nullptr, '-', nullptr, ChildrenNone},
    {37, "CHADEMODBL", FamilyElectric, Analog | Text, 36, "CHADEMO", '-', nullptr, ChildrenNone},
    {38, "CHADEMOMIX", FamilyElectric, Analog | Text, 36, "CHADEMO", '-', nullptr, ChildrenNone},
    {39, "NEHOK", FamilyQuality, Analog | FirstLevel, 39, nullptr, '-', nullptr, ChildrenNone},
    {40, "ZELLAMP", FamilyOthers, Text, 40, nullptr, '-', nullptr, ChildrenNone},
    {41, "ZELLAMPMANAGER", FamilyOthers, FirstLevel, 41, nullptr, '-', nullptr, ChildrenNone},
    {42, "KOVU", FamilyMeasure, Analog | Text, 42, nullptr, '-', nullptr, ChildrenNone},
    {43, "DUFUR", FamilyMeasure, Analog | Text, 43, nullptr, '-', nullptr, ChildrenNone},
    {44, "HEMUN", FamilyMeasure, Analog | Text, 44, nullptr, '-', nullptr, ChildrenNone},
    {45, "ZESUL", FamilyMeasure, Analog | Text, 45, "HEMUN", '-', nullptr, ChildrenNone},
    {46, "HEMUNRS", FamilyMeasure, Analog | Text | FirstLevel, 44, "HEMUN", '-', nullptr, ChildrenNone},
    {47, "ZESULRS", FamilyMeasure, Analog | Text | FirstLevel, 45, "HEMUN", '-', nullptr, ChildrenNone},
    {48, "HEMUNTCP", FamilyMeasure, Analog | Text | FirstLevel, 44, "HEMUN", '-', nullptr, ChildrenNone},
    {49, "ZESULTCP", FamilyMeasure, Analog | Text | FirstLevel, 45, "HEMUN", '-', nullptr, ChildrenNone},
    {50, "KOVURS", FamilyMeasure, Analog | Text | FirstLevel, 42, "KOVU", '-', nullptr, ChildrenNone},
    {51, "KOVUTCP", FamilyMeasure, Analog | Text | FirstLevel, 42, "KOVU", '-', nullptr, ChildrenNone},
    {52, "GF", FamilyOthers, Text, 52, nullptr, '-', nullptr, ChildrenNone},
    {53, "COM_BRIDGE_SETUL", FamilyConverter, FirstLevel, 53, "BRIDGE-SETUL", '-', nullptr, ChildrenGateway},
    {54, "COM_GMBTCP", FamilyConverter, FirstLevel, 54, "SYSTEM-GMBTCP", '_', nullptr, ChildrenGateway},
    {55, "COM_GSM", FamilyConverter, FirstLevel, 55, "SYSTEM-MODEM", '_', nullptr, ChildrenComGsm},
    {56, "COM_GTCP", FamilyConverter, FirstLevel, 56, "SYSTEM-GTCP", '_', nullptr, ChildrenGateway},
    {57, "COM_GUDP", FamilyConverter, FirstLevel, 57, "SYSTEM-GUDP", '_', nullptr, ChildrenGateway},
    {58, "COM_MBTCP", FamilyConverter, FirstLevel, 58, "SYSTEM-MBTCP", '_', nullptr, ChildrenGateway},
    {59, "COM_PARKING", FamilyParking, FirstLevel, 59, "TCPPARK", '-', nullptr, ChildrenParking},
    {60, "COM_PARKINGPLUS", FamilyParking, FirstLevel, 60, "TCPPARKPLUS", '-', nullptr, ChildrenParking},
    {61, "COM_RS", FamilyConverter, FirstLevel, 61, "SYSTEM-RS2RS", '_', nullptr, ChildrenGateway},
    {62, "COM_SIMULATOR", FamilyConverter, FirstLevel, 62, "SYSTEM-SIMULATOR", '_', nullptr,
     ChildrenComSimulator},
    {63, "COM_TCP", FamilyConverter, FirstLevel, 63, "SYSTEM-LELUN", '_', nullptr, ChildrenNone},
    {64, "COM_TCP_GEPED", FamilyConverter, FirstLevel, 64, "SYSTEM-LELUN", '_', nullptr, ChildrenComTcpGeped},
    {65, "COM_FERUL", FamilyConverter, FirstLevel, 65, "SYSTEM-FERUL", '_', nullptr, ChildrenGateway},
    {66, "COM_HUDUR", FamilyConverter, FirstLevel, 66, "HUDUR", '-', nullptr, ChildrenHudur},
    {67, "COM_LELUNPLUS", FamilyConverter, FirstLevel, 67, "SYSTEM-LELUNPLUS", '_', nullptr, ChildrenGateway},
    {68, "COM_NOTU", FamilyConverter, FirstLevel, 68, "NOTU", '_', nullptr, ChildrenGateway},
    {69, "COM_UDP", FamilyConverter, FirstLevel, 69, "SYSTEM-LELUN", '_', nullptr, ChildrenComUdp},
    {70, "BOKOS", FamilyReactive, Analog | Text, 70, nullptr, '-', nullptr, ChildrenNone},
    {71, "VEBOX", FamilyReactive, Analog | Text, 71, nullptr, '-', nullptr, ChildrenNone},
    {72, "ROPOD", FamilyReactive, Analog | Text, 72, nullptr, '-', nullptr, ChildrenNone},
    {73, "BABA", FamilyMeasure, Analog | Text, 73, nullptr, '-', nullptr, ChildrenNone},
    {74, "BABATCP", FamilyMeasure, Analog | Text | FirstLevel, 73, "BABA", '-', nullptr, ChildrenNone},
    {75, "HURUD", FamilyMeasure, Analog | Text, 75, "MUNIN", '-', nullptr, ChildrenNone},
    {76, "FIJUK", FamilyMeasure, Analog | Text, 76, nullptr, '-', nullptr, ChildrenNone},
    {77, "FIJUKTCP", FamilyMeasure, Analog | Text | FirstLevel, 76, "FIJUK", '-', nullptr, ChildrenNone},
    {78, "LIDUX", FamilyMeasure, Analog | Text, 78, nullptr, '-', nullptr, ChildrenNone},
    {79, "LIDUXCONTAINER", FamilyEmbedded, Analog | Text, 78, "LIDUX", '-', nullptr, ChildrenNone},
    {80, "NULUS", FamilyMeasure, Analog | Text, 80, nullptr, '-', nullptr, ChildrenNone},
    {81, "NULUSCONTAINER", FamilyEmbedded, Analog | Text | FirstLevel, 80, "NULUS", '-', nullptr,
     ChildrenNone},
    {82, "MOROD", FamilyMeasure, Analog | Text, 82, nullptr, '-', nullptr, ChildrenNone},
    {83, "VUGUR", FamilyMeasure, Analog | Text, 83, nullptr, '-', nullptr, ChildrenNone},
    {84, "VUGURCONTAINER", FamilyEmbedded, Analog | Text | FirstLevel, 83, "VUGUR", '-', nullptr,
     ChildrenNone},
    {85, "VUGURTCP", FamilyMeasure, Analog | Text | FirstLevel, 83, "VUGUR", '-', nullptr, ChildrenVugurTcp},
    {86, "DENUN", FamilyMeasure, Analog | Text, 86, nullptr, '-', nullptr, ChildrenNone},
    {87, "DENUNCONTAINER", FamilyEmbedded, Analog | Text | FirstLevel, 86, "DENUN", '-', nullptr,
     ChildrenNone},
    {88, "DENUNTCP", FamilyMeasure, Analog | Text | FirstLevel, 86, "DENUN", '-', nullptr, ChildrenVugurTcp},
    {89, "GOZU", FamilyMeasure, Analog | Text, 89, "FIJUK-BC", '_', nullptr, ChildrenNone},
    {90, "KEJOK", FamilyMeasure, Analog | Text, 90, nullptr, '-', nullptr, ChildrenNone},
    {91, "KEJOKRS", FamilyMeasure, Analog | Text | FirstLevel, 90, "KEJOK", '-', nullptr, ChildrenNone},
    {92, "TOLOS", FamilyMeasure, Analog | Text, 92, nullptr, '-', nullptr, ChildrenNone},
    {93, "TOLOSEXTENDED", FamilyMeasure, Analog | Text, 92, "TOLOS", '-', nullptr, ChildrenNone},
    {94, "BATOL", FamilyMeasure, Analog | Text, 94, nullptr, '-', nullptr, ChildrenNone},
    {95, "REDOX", FamilyMeasure, Analog | Text, 95, nullptr, '-', nullptr, ChildrenNone},
    {96, "FOGOREMBEDDED", FamilyEmbedded, Analog | Text | FirstLevel, 96, nullptr, '-', nullptr,
     ChildrenNone},
    {97, "JANON", FamilyMeasure, Analog | Text, 97, nullptr, '-', nullptr, ChildrenNone},
    {98, "DILIS", FamilyMeasure, Analog | Text, 98, nullptr, '-', nullptr, ChildrenNone},
    {99, "ZADIX", FamilyMeasure, Analog | Text, 99, nullptr, '-', nullptr, ChildrenNone},
    {100, "ZADIXTCP", FamilyMeasure, Analog | Text | FirstLevel, 99, "ZADIX", '-', nullptr, ChildrenNone},
    {101, "PAJIK", FamilyMeasure, Analog | Text, 101, nullptr, '-', nullptr, ChildrenNone},
    {102, "KIGIR", FamilyMeasure, Analog | Text, 102, "ZAZE-MINI", '_', nullptr, ChildrenNone},
    {103, "LIZO", FamilyMeasure, Analog | Text, 103, "GUTIL", '-', nullptr, ChildrenNone},
    {104, "KIGIRTCP", FamilyMeasure, Analog | Text | FirstLevel, 102, "ZAZE-MINI", '_', nullptr,
     ChildrenNone},
    {105, "LIZOTCP", FamilyMeasure, Analog | Text | FirstLevel, 103, "GUTIL", '-', nullptr, ChildrenNone},
    {106, "BERED", FamilyMeasure, Analog | Text, 106, "ZAZE-NET", '_', nullptr, ChildrenNone},
    {107, "TUJEK", FamilyMeasure, Analog | Text, 107, nullptr, '-', nullptr, ChildrenNone},
    {108, "REZI", FamilyMeasure, Analog | Text, 108, nullptr, '-', nullptr, ChildrenNone},
    {109, "FUDEX", FamilyMeasure, Analog | Text, 109, "ZAZE", '-', nullptr, ChildrenNone},
    {110, "LOTEL", FamilyInOut, Analog | Text, 110, nullptr, '-', nullptr, ChildrenNone},
    {111, "PEGER", FamilyMeasure, Analog | Text, 111, nullptr, '-', nullptr, ChildrenNone},
    {112, "TAHIK", FamilyMeasure, Analog | Text, 112, nullptr, '-', nullptr, ChildrenNone},
    {113, "TAHIKCPP", FamilyMeasure, Analog | Text, 113, nullptr, '-', nullptr, ChildrenNone},
    {114, "HIKIS-224", FamilyMeasure, Text, 114, "FABIXH", '-', nullptr, ChildrenNone},
    {115, "HIKIS-124", FamilyMeasure, Text, 115, "FABIXO", '-', nullptr, ChildrenNone},
    {116, "HIKIS-324", FamilyMeasure, Analog | Text, 116, "FABIXP", '-', nullptr, ChildrenNone},
    {117, "HIKIS-424", FamilyMeasure, Text, 117, "FABIXU", '-', nullptr, ChildrenNone},
    {118, "NIFIRAAC", FamilyMeasure, Text, 118, nullptr, '-', nullptr, ChildrenNone},
    {119, "NIFIRADC", FamilyMeasure, Text, 119, "NIFIRAAC", '-', nullptr, ChildrenNone},
    {120, "NIFIRCPM", FamilyMeasure, Text, 120, nullptr, '-', nullptr, ChildrenNone},
    {121, "NIFIRVAC", FamilyMeasure, Text, 121, "NIFIRAAC", '-', nullptr, ChildrenNone},
    {122, "NIFIRVDC", FamilyMeasure, Text, 122, "NIFIRAAC", '-', nullptr, ChildrenNone},
    {123, "DISPLAYJUBEX", FamilyElectric, Text, 123, nullptr, '-', nullptr, ChildrenNone},
    {124, "DISPLAYJUBEXMINI", FamilyElectric, Text, 124, nullptr, '-', nullptr, ChildrenNone},
    {125, "NP", FamilyParking, Analog, 125, nullptr, '-', nullptr, ChildrenNone},
    {126, "NP_VK", FamilyParking, Analog, 126, "NP-VK", '-', nullptr, ChildrenNone},
    {127, "NP_VMS", FamilyParking, Analog, 127, "NP-VMS", '_', nullptr, ChildrenNone},
    {128, "NP_VMSF", FamilyParking, Analog, 128, "NP-VMSF", '_', nullptr, ChildrenNone},
    {129, "NP_VMSP", FamilyParking, Analog, 129, "NP-VMSP", '_', nullptr, ChildrenNone},
    {130, "TOREL", FamilyMeasure, Text, 130, nullptr, '-', nullptr, ChildrenNone},
    {131, "GOJOS", FamilyEngines, Analog | Text | FirstLevel, 131, nullptr, '-', nullptr, ChildrenNone},
    {132, "GOJOS_3G", FamilyEngines, Analog | Text | FirstLevel, 131, nullptr, '-', nullptr, ChildrenNone},
    {133, "GOJOSCPP", FamilyEngines, Analog | Text | FirstLevel, 133, nullptr, '-', nullptr, ChildrenNone},
    {134, "GOJOSLINE", FamilyEngines, Analog | Text | FirstLevel, 134, nullptr, '-', nullptr, ChildrenNone},
    {135, "GOJOSCPPEMBEDDED", FamilyEmbedded, Analog | Text | FirstLevel, 135, nullptr, '-', nullptr,
     ChildrenGojos},
    {136, "GOJOSEMBEDDED", FamilyEmbedded, Analog | Text | FirstLevel, 136, nullptr, '-', nullptr,
     ChildrenGojos},
    {137, "GOJOSEMBEDDED_3G", FamilyEmbedded, Analog | Text | FirstLevel, 136, nullptr, '-', nullptr,
     ChildrenGojos},
    {138, "GOJOSLINEEMBEDDED", FamilyEmbedded, Analog | Text | FirstLevel, 138, nullptr, '-', nullptr,
     ChildrenGojosLine},
    {139, "HARLOWINVERTER", FamilyMeasure, Text, 139, nullptr, '-', nullptr, ChildrenNone},
    {140, "FILESTD", FamilyOthers, 0, 140, "GUGEK-STDFILE", '_', nullptr, ChildrenNone},
    {141, "FILEPOF", FamilyOthers, 0, 141, "MOZEX-POFFILE", '_', nullptr, ChildrenNone},
    {142, "FILEEVE", FamilyOthers, 0, 142, "EVEFILE", '-', nullptr, ChildrenNone},
    {143, "FILEEVA", FamilyOthers, 0, 143, "EVEFILE-EVA", '_', nullptr, ChildrenNone},
    {144, "GATEWAYLIDUX", FamilyEngines, Analog | Text | FirstLevel, 78, nullptr, '-', nullptr, ChildrenNone},
    {145, "GATEWAYNULUS", FamilyEngines, Analog | Text | FirstLevel, 80, nullptr, '-', nullptr, ChildrenNone},
    {146, "GATEWAYVUGUR", FamilyEngines, Analog | Text | FirstLevel, 83, nullptr, '-', nullptr, ChildrenNone},
    {147, "GATEWAYDENUN", FamilyEngines, Analog | Text | FirstLevel, 86, nullptr, '-', nullptr, ChildrenNone},
    {148, "GATEWAYFOGOR", FamilyEngines, Analog | Text | FirstLevel, 96, nullptr, '-', nullptr, ChildrenNone},
    {149, "GENERICFILE", FamilyOthers, Text | FirstLevel, 149, "DEVICEFILE", '-', nullptr, ChildrenNone},
    {150, "GIEC", FamilyMeasure, Text, 150, nullptr, '-', nullptr, ChildrenNone},
    {151, "GIECRS", FamilyMeasure, Text | FirstLevel, 150, "GIEC", '-', nullptr, ChildrenNone},
    {152, "GIECTCP", FamilyMeasure, Text | FirstLevel, 150, "GIEC", '-', nullptr, ChildrenNone},
    {153, "GMODBUS", FamilyOthers, Analog | Text, 153, nullptr, '-', nullptr, ChildrenNone},
    {154, "GMODBUSfromVANTREL", FamilyOthers, Analog | Text, 153, "GMODBUS", '-', nullptr, ChildrenNone},
    {155, "BEDER", FamilyParking, Analog, 155, nullptr, '-', nullptr, ChildrenNone},
    {156, "GUSERS", FamilyElectric, Analog | Text | FirstLevel, 156, nullptr, '-', nullptr, ChildrenNone},
    {157, "FOLEN", FamilyMeasure, Analog | Text, 157, nullptr, '-', nullptr, ChildrenNone},
    {158, "IPCAM", FamilyOthers, Analog | FirstLevel, 158, nullptr, '-', nullptr, ChildrenNone},
    {159, "LINENOTU", FamilyJson, 0, 0, nullptr, '-', nullptr, ChildrenGateway},
    {160, "NOBAX", FamilyInOut, Analog | Text, 160, nullptr, '-', nullptr, ChildrenNone},
    {161, "SAKAS", FamilyInOut, Analog | Text, 161, nullptr, '-', nullptr, ChildrenNone},
    {162, "VISAL", FamilyInOut, Analog | Text, 162, nullptr, '-', nullptr, ChildrenNone},
    {163, "VISALA", FamilyInOut, Analog | Text, 163, nullptr, '-', nullptr, ChildrenNone},
    {164, "DAFAR", FamilyInOut, Analog | Text | FirstLevel, 164, nullptr, '-', nullptr, ChildrenDafar},
    {165, "DAFARPLUS", FamilyInOut, Analog | Text | FirstLevel, 165, nullptr, '-', nullptr, ChildrenDafar},
    {166, "DAZIDIVERURU", FamilyParking, Analog, 166, "NP", '-', nullptr, ChildrenNone},
    {167, "LG", FamilyMeasure, Analog | Text, 167, nullptr, '-', nullptr, ChildrenNone},
    {168, "JATE", FamilyMeasure, Text, 168, nullptr, '-', nullptr, ChildrenNone},
    {169, "MOBILETV", FamilyOthers, FirstLevel, 169, nullptr, '-', nullptr, ChildrenNone},
    {170, "POSEL", FamilyElectric, Text | Advanced, 170, nullptr, '-', nullptr, ChildrenNone},
    {171, "MOTOSCHARGERENGINE", FamilyElectric, Text | FirstLevel, 171, nullptr, '-', nullptr, ChildrenNone},
    {172, "PANAD", FamilyMeasure, Analog | Text, 172, nullptr, '-', nullptr, ChildrenNone},
    {173, "DIRAL", FamilyInOut, Text, 173, nullptr, '-', nullptr, ChildrenNone},
    {174, "DIRALDP", FamilyParking, Text, 174, nullptr, '-', nullptr, ChildrenNone},
    {175, "HADAR", FamilyMeasure, Analog | Text, 175, nullptr, '-', nullptr, ChildrenNone},
    {176, "KILAN", FamilyMeasure, Analog | Text, 176, nullptr, '-', nullptr, ChildrenNone},
    {177, "MUTA", FamilyMeasure, Analog | Text, 177, nullptr, '-', nullptr, ChildrenNone},
    {178, "OPCCLIENT", FamilyOthers, Analog | Text | FirstLevel, 178, nullptr, '-', nullptr, ChildrenNone},
    {179, "JM", FamilyOthers, FirstLevel, 179, nullptr, '-', nullptr, ChildrenNone},
    {180, "RIFUK", FamilyMeasure, Analog | Text | FirstLevel, 180, nullptr, '-', nullptr, ChildrenNone},
    {181, "RIFUK", FamilyMeasure, Analog | Text, 180, nullptr, '-', nullptr, ChildrenNone},
    {182, "TUMUD", FamilyMeasure, Analog | Text, 182, nullptr, '-', nullptr, ChildrenNone},
    {183, "TVS7000", FamilyOthers, Analog | Text | FirstLevel, 183, "TV7000", '-', nullptr, ChildrenNone},
    {184, "TELVARO", FamilyOthers, Analog | Text | FirstLevel, 184, nullptr, '-', nullptr, ChildrenNone},
    {185, "RUMIN", FamilyQuality, Analog | Text, 185, "GEPED", '-', nullptr, ChildrenNone},
    {186, "RUMINGSM", FamilyQuality, Analog | Text | FirstLevel, 185, "GEPED", '-', nullptr, ChildrenNone},
    {187, "RUMINGSM_REMOTE", FamilyQuality, Analog | Text, 185, "GEPED", '-', nullptr, ChildrenNone},
    {188, "RUMINRS", FamilyQuality, Analog | Text | FirstLevel, 185, "GEPED", '-', nullptr, ChildrenNone},
    {189, "RUMINTCP", FamilyQuality, Analog | Text | FirstLevel, 185, "GEPED", '-', nullptr, ChildrenNone},
    {190, "VEVI", FamilyQuality, Analog | Text, 190, "GEPED", '-', nullptr, ChildrenNone},
    {191, "VEVIGSM", FamilyQuality, Analog | Text | FirstLevel, 190, "GEPED", '-', nullptr, ChildrenNone},
    {192, "VEVIGSM_REMOTE", FamilyQuality, Analog | Text, 190, "GEPED", '-', nullptr, ChildrenNone},
    {193, "VEVIRS", FamilyQuality, Analog | Text | FirstLevel, 190, "GEPED", '-', nullptr, ChildrenNone},
    {194, "VEVITCP", FamilyQuality, Analog | Text | FirstLevel, 190, "GEPED", '-', nullptr, ChildrenNone},
    {195, "BUHEK", FamilyQuality, Analog | Text, 195, "SGEGEPED", '-', nullptr, ChildrenNone},
    {196, "BUHEKTCP", FamilyQuality, Analog | Text | FirstLevel, 195, "SGEGEPED", '-', nullptr,
     ChildrenBuhekTcp},
    {197, "GEPEDEOLICO", FamilyQuality, Analog | Text | FirstLevel, 197, nullptr, '-', nullptr, ChildrenNone},
    {198, "KAROL", FamilyEngines, Analog | Text | FirstLevel, 198, nullptr, '-', nullptr, ChildrenNone},
    {199, "KAROLEMBEDDED", FamilyEmbedded, Analog | Text | FirstLevel, 199, nullptr, '-', nullptr,
     ChildrenKarol},
    {200, "KAROLVEMBEDDED", FamilyEmbedded, Analog | Text | FirstLevel, 200, "KAROLEMBEDDED", '-', nullptr,
     ChildrenKarol},
    {201, "BEVUX", FamilyMeasure, Analog | Text, 201, nullptr, '-', nullptr, ChildrenNone},
    {202, "FINID", FamilyMeasure, Analog | Text, 202, nullptr, '-', nullptr, ChildrenNone},
    {203, "REMOTECHARGEPOINT", FamilyElectric, Analog | Text | FirstLevel, 203, nullptr, '-', nullptr,
     ChildrenNone},
    {204, "RF-GATEWAY", FamilyOthers, 0, 204, "RFGATEWAY", '-', nullptr, ChildrenNone},
    {205, "RF-MANAGER", FamilyOthers, Text | FirstLevel, 205, "RFMANAGER", '-', nullptr, ChildrenNone},
    {206, "LIJIS", FamilyProtection, Analog, 206, nullptr, '-', nullptr, ChildrenNone},
    {207, "HUZIX", FamilyProtection, Analog, 207, nullptr, '-', nullptr, ChildrenNone},
    {208, "NURIL", FamilyProtection, Text, 208, nullptr, '-', nullptr, ChildrenNone},
    {209, "RSLINEGIMAN", FamilyInOut, Analog | Text, 209, nullptr, '-', nullptr, ChildrenNone},
    {210, "RSLINEGIMANKIT", FamilyJson, 0, 0, nullptr, '-', nullptr, ChildrenGateway},
    {211, "RSLINEJUVAKIT", FamilyJson, 0, 0, nullptr, '-', nullptr, ChildrenGateway},
    {212, "RSLINEPUNUD", FamilyInOut, Analog | Text, 212, "RSLINEPUNUDT", '-', nullptr, ChildrenNone},
    {213, "RSLINETEZUX", FamilyInOut, Analog | Text, 213, nullptr, '-', nullptr, ChildrenNone},
    {214, "FUHUS2P", FamilyElectric, Analog | Text | FirstLevel, 214, nullptr, '-', nullptr, ChildrenNone},
    {215, "FUHUSCM", FamilyElectric, Analog | Text | FirstLevel, 215, nullptr, '-', nullptr, ChildrenNone},
    {216, "FUHUSQP", FamilyElectric, Analog | Text | FirstLevel, 216, nullptr, '-', nullptr, ChildrenNone},
    {217, "FUHUSQPC", FamilyElectric, Analog | Text | FirstLevel, 217, nullptr, '-', nullptr, ChildrenNone},
    {218, "FUHUSWB", FamilyElectric, Analog | Text | FirstLevel, 218, nullptr, '-', nullptr, ChildrenNone},
    {219, "HOHAK22", FamilyElectric, Analog | Text | FirstLevel, 219, nullptr, '-', nullptr, ChildrenNone},
    {220, "HOHAK50", FamilyElectric, Analog | Text | FirstLevel, 220, nullptr, '-', nullptr, ChildrenNone},
    {221, "LAPAD", FamilyElectric, Analog | Text | FirstLevel, 221, nullptr, '-', nullptr, ChildrenNone},
    {222, "REJES", FamilyParking, Text, 222, nullptr, '-', nullptr, ChildrenNone},
    {223, "JEPUL", FamilyMeasure, Analog | Text, 223, nullptr, '-', nullptr, ChildrenNone},
    {224, "ZB", FamilyOthers, 0, 224, "ZB-OPTO", '_', nullptr, ChildrenNone},
    {225, "DK", FamilyParking, Analog, 225, nullptr, '-', nullptr, ChildrenNone},
    {226, "LUBUR", FamilyParking, Analog, 226, nullptr, '-', nullptr, ChildrenNone},
    {227, "KF", FamilyParking, Analog, 227, nullptr, '-', nullptr, ChildrenNone},
    {228, "PEKUN", FamilyMeasure, Analog | Text, 228, nullptr, '-', nullptr, ChildrenNone},
    {229, "TAGREADER", FamilyOthers, Text, 229, nullptr, '-', nullptr, ChildrenNone},
    {230, "SOSUALARM", FamilyInOut, Analog | FirstLevel, 230, nullptr, '-', nullptr, ChildrenSerialSet},
    {231, "ZEFOK", FamilyMeasure, Analog | Text, 231, "DOMOD", '-', nullptr, ChildrenNone},
    {232, "DOMOD", FamilyMeasure, Analog | Text, 232, nullptr, '-', nullptr, ChildrenNone},
    {233, "VONOD", FamilyMeasure, Analog | Text | FirstLevel, 233, nullptr, '-', nullptr, ChildrenNone},
    {234, "VONODMONO", FamilyMeasure, Analog | Text | FirstLevel, 234, "VONOD", '-', "-Mono", ChildrenNone},
    {235, "VONODBOXTRI", FamilyMeasure, Analog | Text | FirstLevel, 235, "VONOD", '-', "-BoxTri",
     ChildrenNone},
    {236, "VONODMAX", FamilyMeasure, Analog | Text | FirstLevel, 236, "VONOD", '-', "-Max", ChildrenNone},
    {237, "VONODMAX2S", FamilyMeasure, Analog | Text | FirstLevel, 237, "VONOD", '-', "-Max2S", ChildrenNone},
    {238, "VONODMAX3S", FamilyMeasure, Analog | Text | FirstLevel, 238, "VONOD", '-', "-Max3S", ChildrenNone},
    {239, "VONODBOX", FamilyMeasure, Analog | Text | FirstLevel, 239, "VONOD", '-', "-Box", ChildrenNone},
    {240, "VONODTRI", FamilyMeasure, Analog | Text | FirstLevel, 240, "VONOD", '-', "-Tri", ChildrenNone},
    {241, "ZM", FamilyElectric, Text, 241, nullptr, '-', nullptr, ChildrenNone},
    {242, "ZMS", FamilyElectric, Analog | Text, 242, nullptr, '-', nullptr, ChildrenNone},
    {243, "XMLGATEWAY", FamilyOthers, Analog | Text | FirstLevel, 243, nullptr, '-', nullptr, ChildrenNone},
    {244, "JELES", FamilyOthers, 0, 244, "SYSTEM-null", '_', nullptr, ChildrenNone},
    {245, "R$PKC", FamilyOthers, Text, -1, "PARKINGCOUNTER", '-', nullptr, ChildrenNone},
    {246, "R$CAL", FamilyOthers, Text, -1, "SYSTEM-VIRTUAL", '_', nullptr, ChildrenNone},
    {247, "R$EVE", FamilyOthers, Text, -1, "SYSTEM-event", '_', nullptr, ChildrenNone},
    {248, "R$SYS", FamilyOthers, 0, -1, "SYSTEM-systemevent", '_', nullptr, ChildrenNone},
    {249, "R$DISC", FamilyOthers, Text, -1, "DISCRIMINATORVARIABLES", '-', nullptr, ChildrenNone},
    {250, "R$ZONE", FamilyOthers, Analog | Text, -1, "VIRTUALZONE", '-', nullptr, ChildrenNone},
};

static_assert(sizeof kRegistrations / sizeof kRegistrations[0] == 251, "one registration per code");

const int kLoaderComUdpCode = 69;
const int kUnlimited = 65535;

typedef std::vector<const char*> TokenList;

// The devices that sit on a serial bus.
const TokenList kSerialDevices = {
    "MAMON",
    "JOFOR",
    "VULIN",
    "DETI",
    "GASOL",
    "RALON",
    "TITO",
    "MEKES",
    "BAGIK",
    "NALAS",
    "KODAX",
    "RITAL",
    "VAGAR",
    "BINAN",
    "JIHUK",
    "FUZA",
    "LUPUD",
    "CHADEMO",
    "CHADEMODBL",
    "CHADEMOMIX",
    "KOVU",
    "DUFUR",
    "HEMUN",
    "ZESUL",
    "GF",
    "BOKOS",
    "VEBOX",
    "ROPOD",
    "BABA",
    "HURUD",
    "FIJUK",
    "MOROD",
    "VUGUR",
    "DENUN",
    "GOZU",
    "KEJOK",
    "TOLOS",
    "BATOL",
    "REDOX",
    "JANON",
    "DILIS",
    "ZADIX",
    "PAJIK",
    "KIGIR",
    "LIZO",
    "BERED",
    "TUJEK",
    "REZI",
    "FUDEX",
    "PEGER",
    "TAHIK",
    "TAHIKCPP",
    "HIKIS-224",
    "HIKIS-124",
    "HIKIS-324",
    "HIKIS-424",
    "DISPLAYJUBEX",
    "TOREL",
    "HARLOWINVERTER",
    "GMODBUS",
    "GMODBUSfromVANTREL",
    "FOLEN",
    "NOBAX",
    "SAKAS",
    "VISAL",
    "VISALA",
    "LG",
    "JATE",
    "POSEL",
    "PANAD",
    "DIRAL",
    "HADAR",
    "KILAN",
    "MUTA",
    "TUMUD",
    "BEVUX",
    "FINID",
    "LIJIS",
    "HUZIX",
    "NURIL",
    "REJES",
    "JEPUL",
    "PEKUN",
    "ZEFOK",
    "DOMOD",
    "ZM",
    "ZMS",
};

// The serial devices the embedded engines do not drive.
const TokenList kNotOnGojos = {
    "GASOL", "CHADEMO", "CHADEMODBL", "CHADEMOMIX", "GF",   "KEJOK", "PAJIK",
    "PEGER", "DIRAL",   "HADAR",      "KILAN",      "MUTA", "REJES",
};

const TokenList kNotOnKarol = {
    "GASOL", "CHADEMO", "CHADEMODBL", "CHADEMOMIX", "KOVU",  "DUFUR", "HEMUN",   "ZESUL",
    "GF",    "MOROD",   "KEJOK",      "DILIS",      "PAJIK", "PEGER", "GMODBUS", "GMODBUSfromVANTREL",
    "HADAR", "KILAN",   "MUTA",
};

const TokenList kParkingSensors = {"NP", "NP_VK", "NP_VMS", "NP_VMSF", "NP_VMSP"};

TokenList without(TokenList list, const TokenList& removed) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&removed](const char* token) {
                                  return std::any_of(removed.begin(), removed.end(), [token](const char* r) {
                                      return std::string(r) == token;
                                  });
                              }),
               list.end());
    return list;
}

TokenList with(TokenList list, const TokenList& added) {
    list.insert(list.end(), added.begin(), added.end());
    return list;
}

void allow(XCTelvaroDriver& entry, const TokenList& tokens, int maximum = kUnlimited) {
    for (const char* token : tokens)
        entry.setAllowedDriver(driverTypeIndex(XCString(token)), maximum);
}

void allowParkingChildren(XCTelvaroDriver& entry) {
    allow(entry, kParkingSensors, 5);
    allow(entry, {"DIRALDP"}, 10);
    allow(entry, {"KF"}, 128);
}

TokenList gojosChildren() {
    return with(without(kSerialDevices, kNotOnGojos), {"RUMIN", "VEVI", "BUHEK", "GEPEDEOLICO"});
}

void registerChildren(const XCTelvaroDriverLoader& loader, Children children, XCTelvaroDriver& entry) {
    switch (children) {
    case ChildrenNone:
        break;
    case ChildrenSerialSet:
        allow(entry, kSerialDevices);
        break;
    case ChildrenDafar:
        allow(entry, with(without(kSerialDevices, {"GASOL", "LG"}), {"DIRALDP", "RF-GATEWAY"}));
        break;
    case ChildrenBuhekTcp:
        allow(entry, with(without(kSerialDevices, {"GASOL", "LG"}), {"DIRALDP"}));
        break;
    case ChildrenVugurTcp:
        allow(entry, without(kSerialDevices, {"VULIN", "DETI", "DUFUR", "BATOL", "REZI", "HIKIS-224",
                                              "HIKIS-124", "HIKIS-324", "HIKIS-424"}));
        break;
    case ChildrenComUdp:
        allow(entry, with(kSerialDevices, {"LOTEL", "NIFIRAAC", "NIFIRADC", "NIFIRVAC", "NIFIRVDC", "NP",
                                           "NP_VK", "NP_VMS", "NP_VMSF", "NP_VMSP", "DAZIDIVERURU", "DIRALDP",
                                           "RF-GATEWAY", "LUBUR", "KF", "TAGREADER"}));
        break;
    case ChildrenGojos:
        allow(entry, gojosChildren());
        break;
    case ChildrenGojosLine:
        allow(entry, without(gojosChildren(), {"JOFOR"}));
        break;
    case ChildrenKarol:
        allow(entry,
              with(without(kSerialDevices, kNotOnKarol), with(kParkingSensors, {"DIRALDP", "LUBUR", "KF"})));
        break;
    case ChildrenJubex:
        allow(entry, with(without(without(kSerialDevices, kNotOnKarol), {"REJES"}),
                          {"NIFIRAAC", "NIFIRADC", "NIFIRVAC", "NIFIRVDC", "TAGREADER"}));
        break;
    case ChildrenJubexMini:
        allow(entry, {"RALON", "TITO",      "NALAS", "KODAX", "RITAL",        "VAGAR",
                      "BINAN", "JIHUK",     "FUZA",  "LUPUD", "JUBEX",        "JUBEXMINIEMBEDDED",
                      "HURUD", "TOLOS",     "BATOL", "REDOX", "KIGIR",        "LIZO",
                      "BEVUX", "JANON",     "BERED", "FUDEX", "DISPLAYJUBEX", "DISPLAYJUBEXMINI",
                      "TOREL", "GUSERS",    "NOBAX", "SAKAS", "DAFARPLUS",    "POSEL",
                      "DIRAL", "TUMUD",     "FINID", "LIJIS", "HUZIX",        "NURIL",
                      "PEKUN", "TAGREADER", "DOMOD", "ZEFOK", "ZM",           "ZMS"});
        break;
    case ChildrenMekes:
        allow(entry, {"ZMS"});
        break;
    case ChildrenComGsm:
        allow(entry, {"RUMINGSM_REMOTE", "VEVIGSM_REMOTE"});
        break;
    case ChildrenComSimulator:
        allow(entry, {"DISPLAYJUBEX", "TAGREADER"});
        break;
    case ChildrenComTcpGeped:
        allow(entry, {"RUMIN", "VEVI"});
        break;
    case ChildrenParking:
        allowParkingChildren(entry);
        break;
    case ChildrenHudur:
        allowParkingChildren(entry);
        allow(entry, {"DK"});
        break;
    case ChildrenGateway:
        loader.addGatewayChildren(entry);
        break;
    }
}

XCWString iconName(const XCWString& stem, char separator, int size, const char* suffix) {
    const std::string text =
        std::string(1, separator) + std::to_string(size) + (suffix ? suffix : "") + ".png";
    return stem + XCWString(text.c_str());
}

// A narrow text of a description, each byte giving one character.
XCWString widenBytes(const XCString& text) {
    XCWString wide;
    for (int32_t i = 0; i < text.length(); ++i)
        wide.appendChar(static_cast<wchar_t>(static_cast<unsigned char>(text.data()[i])));
    return wide;
}

const wchar_t kGatewayDescription[] = L"LINENOTU";

} // namespace

XCTelvaroDriverLoader::XCTelvaroDriverLoader() {
    std::map<std::wstring, int32_t> names;
    for (const auto& entry : getDriverTypeIndexMap()) {
        const XCWString wide(widenBytes(entry.first));
        names.emplace(std::wstring(wide.data(), static_cast<size_t>(wide.length())), entry.second);
    }
    DriverConfigFromJsonCreator::setDriverTypeTable(names);
}

// The names go with the loader that handed them over.
XCTelvaroDriverLoader::~XCTelvaroDriverLoader() {
    DriverConfigFromJsonCreator::setDriverTypeTable({});
}

void XCTelvaroDriverLoader::loadDriverCatalogue(uint32_t code, XCTelvaroDriver& entry,
                                                bool parkingVariant) const {
    if (code > 250) {
        logMessage(LogEmerg, L"%ls (%d): LOAD DRIVER NO DRIVER LOADED", L"XCTelvaroDriverLoader", __LINE__);
        return;
    }
    const Registration& row = kRegistrations[code];
    if (row.family == FamilyJson) {
        loadDriverInfo(kGatewayDescription, entry);
        loadDriverConnections(kGatewayDescription, entry);
        loadDriverChannels(kGatewayDescription, entry);
        addGatewayChildren(entry);
        return;
    }
    const XCWString token(row.token);
    entry.setType(token);
    entry.setModelCode(row.modelCode);
    entry.setFamily(XCWString(kFamilyNames[row.family]));
    entry.setAnalogView((row.flags & Analog) != 0);
    entry.setTextView((row.flags & Text) != 0);
    if (row.flags & Advanced)
        entry.setAdvancedView(true);

    const XCWString stem = row.iconStem ? XCWString(row.iconStem) : token;
    // The converter of the parking variant has icons of its own.
    const XCWString largeStem = (row.code == kLoaderComUdpCode && parkingVariant) ? stem + L"_cc" : stem;
    entry.setImageLittle(iconName(stem, row.iconSeparator, 16, row.iconSuffix));
    entry.setImageMedium(iconName(largeStem, row.iconSeparator, 50, row.iconSuffix));
    entry.setImageLarge(iconName(largeStem, row.iconSeparator, 100, row.iconSuffix));

    if (row.flags & FirstLevel)
        entry.setFirstLevel();
    registerChildren(*this, row.children, entry);
}

void XCTelvaroDriverLoader::loadDriverInfo(const XCWString& name, XCTelvaroDriver& entry) const {
    logMessage(LogEmerg, L"Loading driver information tag 'info' from file '%ls.json", name.data());
    const DriverConfigRecord record = loadDriverConfigFromJson(name, true);
    entry.setType(widenBytes(record.driverName));
    // The description's driver id is the model number of the type.
    const int32_t id = static_cast<uint16_t>(record.driverId);
    entry.setDriverId(id);
    entry.setModelCode(id);
    entry.setFamily(widenBytes(record.familyType));
    entry.setAnalogView(record.allowAnalogView);
    entry.setTextView(record.allowTextView);
    entry.setImageLittle(widenBytes(record.little));
    entry.setImageMedium(widenBytes(record.medium));
    entry.setImageLarge(widenBytes(record.large));
    if (record.firstLevel)
        entry.setFirstLevel();
}

void XCTelvaroDriverLoader::loadDriverConnections(const XCWString& name, XCTelvaroDriver& entry) const {
    logMessage(LogEmerg, L"Loading driver information tag '%ls' from file '%ls.json", L"connections",
               name.data());
    const DriverConfigRecord record = loadDriverConfigFromJson(name, false);
    if (!record.connections.empty())
        entry.setConnections(record.connections);
}

void XCTelvaroDriverLoader::loadDriverChannels(const XCWString& name, XCTelvaroDriver& entry) const {
    logMessage(LogEmerg, L"Loading driver information tag '%ls' from file '%ls.json",
               L"communicationChannels", name.data());
    const DriverConfigRecord record = loadDriverConfigFromJson(name, false);
    if (!record.communicationChannels.empty())
        entry.setCommunicationChannels(record.communicationChannels);
}

void XCTelvaroDriverLoader::addGatewayChildren(XCTelvaroDriver& entry) const {
    const DriverTypeEntryList children = getAllowedDriverList();
    for (const DriverTypeEntry& child : children)
        entry.setAllowedDriver(child.code(), kUnlimited);
}
