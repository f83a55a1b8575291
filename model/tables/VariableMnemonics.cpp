#include "model/tables/VariableMnemonics.h"

#include <cwchar>

namespace {

struct Word {
    uint32_t magnitude;
    const wchar_t* word;
};

// The words of the general builder that more pieces follow.
const Word kGeneralWords[] = {
    {0, L"V"},          {1, L"V"},           {2, L"VN"},           {3, L"DV"},
    {4, L"HZ"},         {5, L"A"},           {6, L"AN"},           {7, L"AEL"},
    {8, L"DA"},         {9, L"AP"},          {10, L"NAP"},         {11, L"CP"},
    {12, L"NCP"},       {13, L"IP"},         {14, L"NIP"},         {15, L"VA"},
    {16, L"NVA"},       {17, L"PF"},         {18, L"NPF"},         {19, L"COS"},
    {20, L"NCOS"},      {21, L"MD"},         {22, L"NMD"},         {23, L"MDAP"},
    {24, L"NMDAP"},     {25, L"MDRP"},       {26, L"NMDRP"},       {27, L"MDCP"},
    {28, L"NMDCP"},     {29, L"MDIP"},       {30, L"NMDIP"},       {31, L"MDVA"},
    {32, L"NMDVA"},     {33, L"MDA"},        {34, L"AE"},          {35, L"NAE"},
    {36, L"PAE"},       {37, L"PNAE"},       {38, L"CE"},          {39, L"NCE"},
    {40, L"PCE"},       {41, L"PNCE"},       {42, L"CE2Q"},        {43, L"CE4Q"},
    {44, L"IE"},        {45, L"NIE"},        {46, L"PIE"},         {47, L"PNIE"},
    {48, L"IE1Q"},      {49, L"IE3Q"},       {50, L"VAE"},         {51, L"NVAE"},
    {52, L"AI"},        {53, L"AO"},         {54, L"DI"},          {55, L"DO"},
    {60, L"C"},         {61, L"F"},          {74, L"ALEVEI"},      {75, L"ALEVES"},
    {76, L"ALEVEO"},    {79, L"FDVI"},       {80, L"PST"},         {81, L"PLT"},
    {82, L"KDV"},       {83, L"KAV"},        {84, L"KDA"},         {85, L"KAA"},
    {86, L"STCBE"},     {87, L"STCBV"},      {88, L"STCIS"},       {89, L"STCIV"},
    {123, L"VPNOM"},    {124, L"HEVQ"},      {125, L"DEVQ"},       {126, L"VEVQ"},
    {127, L"FOA"},      {128, L"FOV"},       {129, L"QV"},         {130, L"SH"},
    {131, L"IH"},       {132, L"VS"},        {133, L"SCG"},        {134, L"PG"},
    {135, L"SVOK"},     {136, L"CO2"},       {137, L"COST"},       {138, L"AEP"},
    {139, L"TAG"},      {140, L"CT"},        {141, L"TEVE"},       {142, L"PWMO"},
    {143, L"RP"},       {144, L"NRP"},       {145, L"RPC"},        {146, L"NRPC"},
    {147, L"RPG"},      {148, L"NRPG"},      {149, L"QUAD"},       {150, L"QUADN"},
    {151, L"EDO"},      {152, L"USE"},       {153, L"AF"},         {154, L"AOV"},
    {155, L"AOA"},      {156, L"PRQ"},       {157, L"RQ"},         {176, L"BRIGHT"},
    {222, L"DOP"},      {233, L"FWA"},       {234, L"KFA"},        {235, L"CFV"},
    {236, L"CFA"},      {237, L"T"},         {238, L"DVN"},        {239, L"DAN"},
    {253, L"ACP"},      {254, L"AC"},        {255, L"ANC"},        {256, L"DAC"},
    {258, L"GF"},       {285, L"FOXA"},      {286, L"FOXV"},       {287, L"RE"},
    {288, L"NRE"},      {289, L"PRE"},       {290, L"AIT"},        {291, L"HXEVQ"},
    {292, L"ZELERR"},   {293, L"TC"},        {294, L"TF"},         {295, L"DPC"},
    {296, L"DPF"},      {297, L"RH"},        {298, L"AH"},         {327, L"CVD"},
    {328, L"CVI"},      {329, L"CVH"},       {330, L"CAD"},        {331, L"CAI"},
    {332, L"CAH"},      {337, L"KGCO2"},     {338, L"NKGCO2"},     {339, L"TIME"},
    {340, L"NCOST"},    {341, L"NTIME"},     {342, L"TON"},        {343, L"TTON"},
    {344, L"PLNC"},     {345, L"BROKEN"},    {346, L"BLINK"},      {347, L"OPCAP"},
    {348, L"LATITUDE"}, {349, L"LONGITUDE"}, {350, L"DCA"},        {351, L"DCV"},
    {354, L"AEC"},      {355, L"REC"},       {356, L"TLOG"},       {357, L"APAVG"},
    {358, L"VAVG"},     {359, L"HZAVG"},     {360, L"DSP"},        {361, L"FS"},
    {362, L"TAN"},      {363, L"SIGNAL"},    {364, L"BATTERY"},    {365, L"LIGHT"},
    {366, L"HUMIDITY"}, {367, L"LIGHT_RMS"}, {368, L"ALARMSTATE"}, {369, L"DO"},
    {370, L"DI"},       {373, L"AI"},        {374, L"DVIM"},       {375, L"IVIM"},
    {376, L"HVIM"},     {377, L"DAIM"},      {378, L"IAIM"},       {379, L"HAIM"},
    {380, L"OCEVQ"},    {381, L"SCEVQ"},     {382, L"ICEVQ"},      {383, L"TCEVQ"},
    {384, L"ANGLEV"},
};

// The words of the general builder that are the whole mnemonic.
const Word kGeneralTerminalWords[] = {
    {62, L"ME"},    {63, L"PK"},     {64, L"VL"},       {65, L"ST"},    {66, L"RC"},
    {67, L"RN"},    {68, L"RT"},     {72, L"QUADRANT"}, {73, L"ALARM"}, {77, L"FDV12"},
    {78, L"FDV13"}, {352, L"FDV23"}, {353, L"FDV31"},
};

// The general magnitudes written with an input, output or counter number.
const uint32_t kNumberedMagnitudes[] = {52,  53,  54,  55,  60,  61,  140, 142,
                                        151, 154, 155, 222, 368, 369, 370, 373};

const Word kHarmonicWords[] = {
    {56, L"ARM"},   {57, L"ARM"},   {58, L"ARM"},   {59, L"ARM"},  {90, L"ARM"},
    {91, L"ARM"},   {252, L"ARM"},  {371, L"ARM"},  {372, L"ARM"}, {333, L"IARM"},
    {334, L"IARM"}, {335, L"IARM"}, {336, L"IARM"},
};

const Word kHarmonicParts[] = {
    {56, L"A"},  {57, L"V"},  {58, L"AN"},  {59, L"VN"},  {90, L"MXCV"}, {91, L"MXPV"}, {252, L"AC"},
    {333, L"A"}, {334, L"V"}, {335, L"AN"}, {336, L"VN"}, {371, L"A"},   {372, L"V"},
};

const Word kEnergyWords[] = {
    {17, L"PF"},     {21, L"MD"},     {34, L"AE"},     {35, L"NAE"},    {42, L"CE2Q"},   {43, L"CE4Q"},
    {48, L"IE1Q"},   {49, L"IE3Q"},   {223, L"AEINC"}, {224, L"IEINC"}, {225, L"CEINC"}, {226, L"AEABS"},
    {227, L"IEABS"}, {228, L"CEABS"}, {229, L"MDDT"},  {230, L"EXC"},   {232, L"REXC"},
};

const Word kQualityTerminalWords[] = {
    {92, L"HZMINT"},   {93, L"HZINFT"},   {94, L"HZSUPT"}, {95, L"HZMAXT"},   {96, L"HZMINV"},
    {97, L"HZINFV"},   {98, L"HZSUPV"},   {99, L"HZMAXV"}, {114, L"UBSUPT"},  {115, L"UBSUPV"},
    {116, L"NREGTOT"}, {117, L"NREGEVQ"}, {118, L"CVHZ"},  {119, L"CVHZEVQ"}, {120, L"HAVOX"},
};

const Word kQualityWords[] = {
    {100, L"V"},   {101, L"V"},   {102, L"V"},  {103, L"V"},   {104, L"V"},
    {105, L"V"},   {106, L"V"},   {107, L"V"},  {108, L"PLT"}, {109, L"PLT"},
    {110, L"PST"}, {111, L"PST"}, {112, L"DV"}, {113, L"DV"},  {121, L"HAVOX"},
};

const Word kQualitySuffixes[] = {
    {100, L"MINT"}, {101, L"INFT"}, {102, L"SUPT"}, {103, L"MAXT"}, {104, L"MINV"},
    {105, L"INFV"}, {106, L"SUPV"}, {107, L"MAXV"}, {108, L"SUPT"}, {110, L"SUPT"},
    {112, L"SUPT"}, {109, L"SUPV"}, {111, L"SUPV"}, {113, L"SUPV"}, {121, L"EVQ"},
};

const Word kDigitalWords[] = {
    {7, L"AELI"}, {55, L"DO"}, {65, L"ST"}, {69, L"AELD"}, {70, L"HST"}, {71, L"RST"}, {90, L"BIT_STATUS"},
};

// Words that only the word-alone digital builder knows.
const Word kDigitalWordOnlyWords[] = {{91, L"AELD_AC"}, {92, L"AELD_DC"}};

const Word kRegulatorAlarmWords[] = {
    {240, L"ALARM_TEMP"},   {241, L"ALARM_VOLTAGE"},  {242, L"ALARM_THDV"},
    {243, L"ALARM_THDIXI"}, {244, L"ALARM_THDISTEP"}, {245, L"ALARM_THDIC"},
    {246, L"ALARM_KVARNC"}, {247, L"ALARM_COS"},      {248, L"ALARM_UNDERCURRENT"},
};

// Parking words that are the whole mnemonic.
const Word kParkingTerminalWords[] = {
    {73, L"ALARM"},       {158, L"STATE"},      {159, L"TYPE"},      {160, L"CONFSTATE"},
    {161, L"BUSYDATE"},   {162, L"BUSYTIME"},   {163, L"ALARMTIME"}, {164, L"HANDICAPPED"},
    {165, L"MOVEMENTS"},  {166, L"OCCUPANCY"},  {167, L"STEAL"},     {169, L"RESERVE"},
    {170, L"TOCCUPANCY"}, {171, L"TMOVEMENTS"}, {174, L"VALUE"},     {176, L"BRIGHT"},
};

// Parking words followed by the index.
const Word kParkingCountedWords[] = {
    {168, L"STOLEN"},
    {172, L"OCCUP_ALARM_FLAG"},
    {173, L"OCCUP_ALARM"},
    {175, L"CDP"},
    {177, L"EMPTY"},
    {178, L"FULL"},
    {179, L"STOLENS"},
    {180, L"OCCUPIED"},
    {181, L"EMPTYPERCENT"},
    {182, L"FULLPERCENT"},
    {183, L"STOLENPERCENT"},
    {184, L"OCCUPIEDPERCENT"},
    {185, L"EMPTYTOTAL"},
    {186, L"FULLTOTAL"},
    {187, L"STOLENTOTAL"},
    {188, L"OCCUPIEDTOTAL"},
    {189, L"EMPTYTOTALPERCENT"},
    {190, L"FULLTOTALPERCENT"},
    {191, L"STOLENTOTALPERCENT"},
    {192, L"OCCUPIEDTOTALPERCENT"},
    {193, L"ERROR"},
    {194, L"UNKNOWN"},
    {195, L"EMPTYRESERVED"},
    {196, L"FULLRESERVED"},
    {197, L"STOLENRESERVED"},
    {198, L"OCCUPIEDRESERVED"},
    {199, L"ERRORRESERVED"},
    {200, L"UNKNOWNRESERVED"},
    {201, L"ERRORTOTAL"},
    {202, L"UNKNOWNTOTAL"},
    {203, L"ERRORPERCENT"},
    {204, L"UNKNOWNPERCENT"},
    {205, L"EMPTYRESERVEDPERCENT"},
    {206, L"FULLRESERVEDPERCENT"},
    {207, L"STOLENRESERVEDPERCENT"},
    {208, L"OCCUPIEDRESERVEDPERCENT"},
    {209, L"ERRORRESERVEDPERCENT"},
    {210, L"UNKNOWNRESERVEDPERCENT"},
    {211, L"ERRORTOTALPERCENT"},
    {212, L"UNKNOWNTOTALPERCENT"},
    {213, L"TOTAL"},
    {214, L"ZEROTEXT"},
    {215, L"FREETEXT"},
    {216, L"SHOWFREETEXT"},
    {217, L"ZEROCHARACTER"},
    {218, L"ARROWPOSITION"},
    {219, L"ARROWTYPE"},
    {220, L"REFRESHTIME"},
    {221, L"ARROWMOVEMENT"},
};

template <size_t N> const wchar_t* lookup(const Word (&table)[N], uint32_t magnitude) {
    for (const Word& entry : table)
        if (entry.magnitude == magnitude)
            return entry.word;
    return nullptr;
}

template <size_t N> bool contains(const uint32_t (&list)[N], uint32_t magnitude) {
    for (uint32_t entry : list)
        if (entry == magnitude)
            return true;
    return false;
}

void appendWord(XCWString& out, const wchar_t* word) {
    if (word != nullptr)
        out.appendChars(word);
}

void appendNumber(XCWString& out, int32_t number) {
    wchar_t buffer[16];
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"%d", number);
    out.appendChars(buffer);
}

void appendKind(XCWString& out, int32_t kind, bool withAverage) {
    switch (kind) {
    case 0:
        out.appendChars(L"I");
        break;
    case 1:
        out.appendChars(L"MX");
        break;
    case 2:
        out.appendChars(L"MN");
        break;
    case 3:
        if (withAverage)
            out.appendChars(L"AVG");
        break;
    default:
        break;
    }
}

void appendPhase(XCWString& out, int32_t phase) {
    if (phase >= 0 && phase <= 2)
        out.appendChar(static_cast<wchar_t>(L'1' + phase));
}

// Line voltages name their second phase: 1-2, 2-3, 3-1, and 123 for all.
void appendSecondPhase(XCWString& out, int32_t index) {
    static const wchar_t* const kSecond[] = {L"2", L"3", L"1", L"123"};
    if (index >= 0 && index <= 3)
        out.appendChars(kSecond[index]);
}

// Replaces out's text by the word; without a word out keeps its text.
void assignWord(XCWString& out, const wchar_t* word) {
    if (word != nullptr)
        out.assign(word);
}

} // namespace

XCWString& buildVariableMnemonic(XCWString& out, uint32_t magnitude, int32_t kind, int32_t index, bool tariff,
                                 const XCWString& infix) {
    const XCWString infixText(infix);
    out.assign(L"");
    if (const wchar_t* terminal = lookup(kGeneralTerminalWords, magnitude)) {
        out.appendChars(terminal);
        return out;
    }
    appendWord(out, lookup(kGeneralWords, magnitude));
    out.append(infixText);
    appendKind(out, kind, true);
    if (tariff) {
        if (index >= 0 && index <= 8) {
            out.appendChar(L'T');
            appendNumber(out, index + 1);
        }
        return out;
    }
    if (contains(kNumberedMagnitudes, magnitude)) {
        if (index > 0)
            appendNumber(out, index);
        if (magnitude == 369 || magnitude == 370)
            out.appendChars(L"MODE");
        else if (magnitude == 373)
            out.appendChars(L"ST");
        return out;
    }
    if (magnitude == 290) {
        if (index <= 9)
            appendNumber(out, index);
        return out;
    }
    appendPhase(out, index);
    if (magnitude == 1)
        appendSecondPhase(out, index);
    return out;
}

XCWString& buildHarmonicMnemonic(XCWString& out, uint32_t magnitude, int32_t order, int32_t phase,
                                 const XCWString& infix) {
    const XCWString infixText(infix);
    out.assign(L"");
    appendWord(out, lookup(kHarmonicWords, magnitude));
    out.append(infixText);
    if (order > 0)
        appendNumber(out, order);
    appendWord(out, lookup(kHarmonicParts, magnitude));
    appendPhase(out, phase);
    if (magnitude == 371 || magnitude == 372)
        out.appendChars(L"MX");
    return out;
}

XCWString& buildCapacitorMnemonic(XCWString& out, uint32_t magnitude, int32_t step, int32_t kind,
                                  int32_t phase) {
    out.assign(L"C");
    if (step > 0)
        appendNumber(out, step);
    if (magnitude == 254)
        out.appendChar(L'A');
    else if (magnitude == 257)
        out.appendChars(L"TM");
    appendKind(out, kind, false);
    appendPhase(out, phase);
    return out;
}

XCWString& buildEnergyMnemonic(XCWString& out, uint32_t magnitude, int32_t contract, int32_t tariff) {
    out.assign(L"");
    appendWord(out, lookup(kEnergyWords, magnitude));
    if (contract >= 1 && contract <= 3) {
        out.appendChar(L'C');
        appendNumber(out, contract);
    }
    if (tariff == 0) {
        out.appendChars(L"TOT");
    } else if (tariff >= 1 && tariff <= 9) {
        out.appendChar(L'T');
        appendNumber(out, tariff);
    }
    return out;
}

XCWString& buildQualityMnemonic(XCWString& out, uint32_t magnitude, int32_t phase) {
    out.assign(L"");
    if (const wchar_t* terminal = lookup(kQualityTerminalWords, magnitude)) {
        out.appendChars(terminal);
        return out;
    }
    appendWord(out, lookup(kQualityWords, magnitude));
    appendPhase(out, phase);
    appendWord(out, lookup(kQualitySuffixes, magnitude));
    return out;
}

XCWString& buildCircuitMnemonic(XCWString& out, uint32_t magnitude, int32_t circuit, int32_t kind,
                                int32_t phase) {
    out.assign(L"");
    if (magnitude == 254 || magnitude == 257)
        out.appendChar(L'C');
    if (circuit > 0)
        appendNumber(out, circuit);
    if (magnitude == 254)
        out.appendChars(L"A");
    else if (magnitude == 257)
        out.appendChars(L"TM");
    appendKind(out, kind, false);
    appendPhase(out, phase);
    return out;
}

XCWString& buildDigitalMnemonic(XCWString& out, uint32_t magnitude, int32_t number) {
    out.assign(L"");
    appendWord(out, lookup(kDigitalWords, magnitude));
    if (number >= 0 && number <= 8)
        out.appendChar(static_cast<wchar_t>(L'0' + number));
    return out;
}

XCWString& buildDigitalMnemonicWord(XCWString& out, uint32_t magnitude) {
    out.assign(L"");
    const wchar_t* word = lookup(kDigitalWords, magnitude);
    appendWord(out, word != nullptr ? word : lookup(kDigitalWordOnlyWords, magnitude));
    return out;
}

XCWString& buildDigitalInputMnemonic(XCWString& out, uint32_t magnitude, int32_t number, int32_t phase) {
    out.assign(L"");
    if (magnitude == 54)
        out.appendChars(L"DI");
    else if (magnitude == 122)
        out.appendChars(L"PST");
    appendPhase(out, phase);
    if (magnitude == 122)
        out.appendChars(L"DI");
    if (number > 0)
        appendNumber(out, number);
    return out;
}

XCWString& buildRegulatorAlarmMnemonic(XCWString& out, uint32_t magnitude, int32_t part) {
    static const wchar_t* const kParts[] = {L"_VALUE", L"_OUT", L"_RELAY", L"_DT"};
    assignWord(out, lookup(kRegulatorAlarmWords, magnitude));
    if (part >= 0 && part <= 3)
        out.appendChars(kParts[part]);
    return out;
}

XCWString& buildParkingMnemonic(XCWString& out, uint32_t magnitude, int32_t index) {
    if (const wchar_t* terminal = lookup(kParkingTerminalWords, magnitude)) {
        out.assign(terminal);
        return out;
    }
    assignWord(out, lookup(kParkingCountedWords, magnitude));
    if (index > 0)
        appendNumber(out, index);
    return out;
}
