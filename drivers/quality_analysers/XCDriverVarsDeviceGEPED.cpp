#include "drivers/quality_analysers/XCDriverVarsDeviceGEPED.h"

#include "drivers/quality_analysers/GepedVariableRows.h"
#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"

namespace {

namespace GepedRows = GepedVariableRows;

const int32_t kSerialDouble = XCVSValue::TypeDOUBLE;
const int32_t kSerialByte = XCVSValue::TypeBYTE;
const int32_t kSerialNotStored = XCDriverVars::kNotStored;

int32_t serialPhaseLabel(int p) {
    return 152 + p;
}

// Three phase variables described as literal + phase label (+ " - " text).
void addSerialPhaseTriple(XCDriverVars& t, uint32_t code, const wchar_t* nameFormat, const char* lead,
                          int32_t leadId, int32_t tailId, int32_t type, int32_t aggregation, int32_t unit,
                          int32_t decimals, int32_t stdType, int32_t firstStdCode) {
    for (int p = 1; p <= 3; ++p) {
        TextDescription d;
        if (lead)
            d.text(lead);
        else
            d.id(leadId).text(" ");
        d.id(serialPhaseLabel(p));
        if (tailId > 0)
            d.text(" - ").id(tailId);
        t.addVariable(code + p - 1, VariableName(nameFormat, p), d.c_str(), type, aggregation, unit, 0,
                      decimals, stdType, stdType == kSerialNotStored ? -1 : firstStdCode + p - 1);
    }
}

void addNominalVoltageShares(XCDriverVars& t) {
    for (int p = 1; p <= 3; ++p) {
        TextDescription d;
        d.text("% ").id(33043).text(" ").id(serialPhaseLabel(p));
        t.addVariable(5 + p, VariableName(L"VPNOMI%d", p), d.c_str(), kSerialDouble, AggregationAverage, 9, 0,
                      2, kSerialNotStored, -1);
    }
}

void addNeutral(XCDriverVars& t) {
    t.addVariable(54, L"ANI", TextDescription().id(169).c_str(), kSerialDouble, AggregationAverage, 2, 0, 3,
                  StoreQuality, 59);
    t.addVariable(55, L"VNI", TextDescription().id(32929).c_str(), kSerialDouble, AggregationAverage, 1, 0, 2,
                  StoreQuality, 1015);
}

void addFlickerAndCounters(XCDriverVars& t) {
    const int32_t D = kSerialDouble;
    addSerialPhaseTriple(t, 79, L"PST%d", "Pst ", 0, 0, D, AggregationAverage, 0, 3, StoreQuality, 63);
    addSerialPhaseTriple(t, 82, L"PLT%d", "Plt ", 0, 0, D, AggregationAverage, 0, 3, kSerialNotStored, 0);
    const wchar_t* const stc[] = {L"STCBE%d", L"STCBV%d", L"STCIS%d", L"STCIV%d"};
    for (int i = 0; i < 4; ++i)
        addSerialPhaseTriple(t, 85 + 3 * i, stc[i], nullptr, 33030 + i, 0, D, AggregationDifferential, 0, 0,
                             StoreQuality, 803 + 3 * i);
}

void addDailyHarmonicMaxima(XCDriverVars& t) {
    for (int k = 2; k <= 50; ++k)
        for (int p = 1; p <= 3; ++p) {
            const uint32_t offset = 3 * (k - 2) + p - 1;
            TextDescription c;
            c.param(33085, k).text(" ").id(serialPhaseLabel(p));
            t.addVariable(401 + offset, VariableName(L"ARM%dMXCV%d", k, p), c.c_str(), kSerialDouble,
                          AggregationAverage, 1, 0, 2, StoreQuality, 1300 + 50 * (p - 1) + k - 2);
            TextDescription m;
            m.param(33086, k).text(" ").id(serialPhaseLabel(p));
            t.addVariable(548 + offset, VariableName(L"ARM%dMXPV%d", k, p), m.c_str(), kSerialDouble,
                          AggregationAverage, 1, 0, 2, StoreQuality, 1450 + 50 * (p - 1) + k - 2);
        }
}

void addThresholds(XCDriverVars& t) {
    static const wchar_t* const kinds[] = {L"MINT", L"INFT", L"SUPT", L"MAXT",
                                           L"MINV", L"INFV", L"SUPV", L"MAXV"};
    // MINT, INFT, MINV and INFV are minima, the others maxima.
    auto aggregation = [](int m) { return (m % 4) < 2 ? AggregationMin : AggregationMax; };
    for (int m = 0; m < 8; ++m) {
        TextDescription d;
        d.id(135).text(" - ").id(33090 + m);
        t.addVariable(695 + m, VariableName(L"HZ%ls", kinds[m]), d.c_str(), kSerialDouble, aggregation(m), 8,
                      0, 2, StoreSpecial, m < 4 ? 825 + m : 851 + m - 4);
    }
    for (int m = 0; m < 8; ++m)
        for (int p = 1; p <= 3; ++p) {
            TextDescription d;
            d.id(135).text(" ").id(serialPhaseLabel(p)).text(" - ").id(33090 + m);
            const int32_t stdCode = m < 4 ? 829 + 4 * (p - 1) + m : 855 + 4 * (p - 1) + m - 4;
            t.addVariable(703 + (p - 1) + 3 * m, VariableName(L"V%d%ls", p, kinds[m]), d.c_str(),
                          kSerialDouble, aggregation(m), 1, 0, 2, StoreQuality, stdCode);
        }
    const int32_t D = kSerialDouble, X = AggregationMax;
    addSerialPhaseTriple(t, 727, L"PLT%dSUPT", "Plt ", 0, 33092, D, X, 0, 3, StoreQuality, 841);
    addSerialPhaseTriple(t, 730, L"PLT%dSUPV", "Plt ", 0, 33096, D, X, 0, 3, StoreQuality, 867);
    addSerialPhaseTriple(t, 733, L"PST%dSUPT", "Pst ", 0, 33092, D, X, 0, 3, StoreQuality, 844);
    addSerialPhaseTriple(t, 736, L"PST%dSUPV", "Pst ", 0, 33096, D, X, 0, 3, StoreQuality, 870);
    static const wchar_t* const dv[] = {L"DV1SUP%lc", L"DV2SUP%lc", L"DV3SUP%lc", L"DVSUP%lc"};
    static const int32_t dvStdT[] = {848, 849, 850, 847}, dvStdV[] = {874, 875, 876, 873};
    for (int half = 0; half < 2; ++half)
        for (int i = 0; i < 4; ++i) {
            TextDescription d;
            d.id(923).text(" ").id(153 + i).text(" - ").id(half ? 33096 : 33092);
            t.addVariable(739 + 4 * half + i, VariableName(dv[i], half ? L'V' : L'T'), d.c_str(), D, X, 9, 0,
                          2, StoreSpecial, half ? dvStdV[i] : dvStdT[i]);
        }
    t.addVariable(747, L"UBSUPT", TextDescription().id(33089).text(" - ").id(33092).c_str(), D, X, 0, 0, 3,
                  StoreQuality, 879);
    t.addVariable(748, L"UBSUPV", TextDescription().id(33089).text(" - ").id(33096).c_str(), D, X, 0, 0, 3,
                  StoreQuality, 880);
    static const wchar_t* const counters[] = {L"NREGTOT", L"NREGEVQ",   L"CVHZ",      L"CVHZEVQ",
                                              L"HAVOX",   L"HAVOX1EVQ", L"HAVOX2EVQ", L"HAVOX3EVQ"};
    static const int32_t counterStd[] = {877, 878, 884, 885, 886, 887, 888, 889};
    for (int i = 0; i < 8; ++i)
        t.addVariable(749 + i, counters[i], TextDescription().id(33099 + i).c_str(), D,
                      AggregationDifferential, 0, 0, 3, StoreQuality, counterStd[i]);
}

void addDigitalInputs(XCDriverVars& t) {
    for (int i = 1; i <= 20; ++i) {
        t.addVariable(756 + i, VariableName(L"DI%d", i), TextDescription().param(572, i).c_str(),
                      kSerialDouble, AggregationAverage, 0, 0, 0, kSerialNotStored, 0);
        for (int p = 1; p <= 3; ++p) {
            TextDescription d;
            d.param(32066, i).text(" - Pst ").id(serialPhaseLabel(p));
            t.addVariable(777 + 3 * (i - 1) + p - 1, VariableName(L"PST%dDI%d", p, i), d.c_str(), kSerialByte,
                          AggregationMax, 0, 0, 3, StoreQuality, 905 + 3 * (i - 1) + p - 1);
        }
    }
}

void addHarmonicDailyAndEvents(XCDriverVars& t) {
    addSerialPhaseTriple(t, 849, L"ARMMXCV%d", nullptr, 33085, 0, kSerialByte, AggregationMax, 1, 2,
                         kSerialNotStored, 0);
    addSerialPhaseTriple(t, 852, L"ARMMXPV%d", nullptr, 33086, 0, kSerialByte, AggregationMax, 1, 2,
                         kSerialNotStored, 0);
    for (int p = 1; p <= 3; ++p)
        GepedRows::addHarmonicEvent(t, 854 + p, p);
    static const int32_t texts[] = {32726, 33121};
    static const wchar_t* const names[] = {L"DEVQ%d", L"VEVQ%d"};
    for (int i = 0; i < 2; ++i)
        for (int p = 1; p <= 3; ++p) {
            TextDescription d;
            d.id(32680).text(" - ").id(texts[i]).text(" ").id(serialPhaseLabel(p));
            t.addVariable(858 + 3 * i + p - 1, VariableName(names[i], p), d.c_str(), kSerialByte,
                          AggregationDiscrete, i == 0 ? 9 : 1, 0, 2, kSerialNotStored, -1);
        }
}

void setSerialFlags(XCDriverVars& t) {
    using GepedRows::setFlags;
    setFlags(t, 0, 41, {2, 4, 5, 6});
    setFlags(t, 6, 8, {6});
    setFlags(t, 51, 55, {2, 4, 5, 6});
    setFlags(t, 42, 50, {2, 4});
    setFlags(t, 74, 78, {2, 4});
    setFlags(t, 757, 776, {2, 4});
    setFlags(t, 56, 61, {2, 4, 5, 6, 19});
    setFlags(t, 62, 73, {5, 6, 19});
    setFlags(t, 79, 756, {5, 6});
    setFlags(t, 777, 836, {5, 6});
    setFlags(t, 837, 842, {8});
    setFlags(t, 843, 854, {7});
    setFlags(t, 855, 857, {6});
    setFlags(t, 865, 865, {6});
    setFlags(t, 858, 860, {10});
    setFlags(t, 861, 863, {11});
    setFlags(t, 864, 864, {12});
}

} // namespace

XCDriverVarsDeviceGEPED::XCDriverVarsDeviceGEPED() = default;

XCDriverVarsDeviceGEPED::~XCDriverVarsDeviceGEPED() = default;

bool XCDriverVarsDeviceGEPED::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    GepedRows::addVoltages(*this, 0, 3);
    addNominalVoltageShares(*this);
    GepedRows::addCurrents(*this, 9);
    GepedRows::addPowers(*this, 12, 24);
    GepedRows::addDistortion(*this, 36);
    GepedRows::addAlarmEvents(*this, kCodeALEVEI1);
    GepedRows::addApparent(*this, 51);
    GepedRows::addFrequency(*this, 53);
    addNeutral(*this);
    GepedRows::addEnergies(*this, kCodeAE);
    GepedRows::addPhaseAngles(*this, 74);
    addFlickerAndCounters(*this);
    GepedRows::addFactorsK(*this, 97);
    GepedRows::addHarmonics(*this, 101, 104, false);
    GepedRows::addHarmonics(*this, 251, 254, true);
    addDailyHarmonicMaxima(*this);
    addThresholds(*this);
    addDigitalInputs(*this);
    GepedRows::addWaveForms(*this, kCodeFOV1, L"FO");
    GepedRows::addHarmonicRates(*this, 843);
    addHarmonicDailyAndEvents(*this);
    GepedRows::addEventFlagAndRecords(*this, kCodeTEVE, kCodeNER);

    setSerialFlags(*this);
    applyDisplayFormats();
    static const uint32_t oneDecimal[][2] = {{9, 20},  {24, 32},   {51, 52},  {54, 54},
                                             {56, 61}, {101, 694}, {843, 854}};
    for (const auto& r : oneDecimal)
        GepedRows::setDecimals(*this, r[0], r[1], 1);
    GepedRows::setUserUnit(*this, 74, 78, L"\u00B0");
    GepedRows::setUserUnit(*this, 6, 8, L"% Vn");
    GepedRows::setUserUnit(*this, 855, 860, L"% Vn");
    return true;
}
