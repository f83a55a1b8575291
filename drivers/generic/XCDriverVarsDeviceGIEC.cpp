#include "drivers/generic/XCDriverVarsDeviceGIEC.h"

#include <initializer_list>
#include <string>

#include "foundation/xml/TextXml.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

const int32_t kGiecNotStored = XCDriverVars::kNotStored;
const int32_t kGiecEnergyStore = 28672;
const int32_t kGiecQualityStore = 12288;
const int32_t kGiecUnitW = 4;
const int32_t kGiecUnitWh = 10;
const int32_t kGiecUnitInductive = 11;
const int32_t kGiecUnitCapacitive = 12;
const int32_t kGiecUnitDate = 13;

// The six integrated totals: name, text id, literal between, unit.
struct GiecTotal {
    const wchar_t* name;
    int32_t textId;
    const char* between;
    int32_t unit;
};

const GiecTotal kGiecTotals[6] = {
    {L"AE", 24500, " ", kGiecUnitWh},           {L"NAE", 207, " ", kGiecUnitWh},
    {L"IE1Q", 167, " 1Q ", kGiecUnitInductive}, {L"CE2Q", 168, " 2Q ", kGiecUnitCapacitive},
    {L"IE3Q", 167, " 3Q ", kGiecUnitInductive}, {L"CE4Q", 168, " 4Q ", kGiecUnitCapacitive},
};

// Codes 23..32: name, store type, store code.
struct GiecReserve {
    const wchar_t* name;
    int32_t stdType;
    int32_t stdCode;
};

const GiecReserve kGiecReserves[10] = {
    {L"AEP_Q", kGiecQualityStore, 3023}, {L"AEN_Q", kGiecQualityStore, 3024},
    {L"RQ1_Q", kGiecQualityStore, 3025}, {L"RQ2_Q", kGiecQualityStore, 3026},
    {L"RQ3_Q", kGiecQualityStore, 3027}, {L"RQ4_Q", kGiecQualityStore, 3028},
    {L"RES1", kGiecEnergyStore, 3021},   {L"RES1_Q", kGiecQualityStore, 3029},
    {L"RES2", kGiecEnergyStore, 3022},   {L"RES2_Q", kGiecQualityStore, 3030},
};

// A family of thirty members (contract x tariff and total); its codes follow
// each other from code 33 in the order of this table.
struct GiecFamily {
    const wchar_t* prefix;
    const wchar_t* suffix; // L"", L"B" (period begin) or L"E" (period end)
    int32_t aggregation;
    int32_t unit;
    int32_t unitsFactor;
    int32_t decimals;
    int32_t stdType;
    int32_t storeOffset; // -1: not stored
};

const GiecFamily kGiecFamilies[] = {
    {L"AEABS", L"", AggregationLast, kGiecUnitWh, 3, 3, kGiecEnergyStore, 0},
    {L"AEINC", L"", AggregationDifferential, kGiecUnitWh, 3, 3, kGiecEnergyStore, 1},
    {L"IEABS", L"", AggregationLast, kGiecUnitInductive, 3, 3, kGiecEnergyStore, 2},
    {L"IEINC", L"", AggregationDifferential, kGiecUnitInductive, 3, 3, kGiecEnergyStore, 3},
    {L"CEABS", L"", AggregationLast, kGiecUnitCapacitive, 3, 3, kGiecEnergyStore, 4},
    {L"CEINC", L"", AggregationDifferential, kGiecUnitCapacitive, 3, 3, kGiecEnergyStore, 5},
    {L"AECLW", L"B", AggregationFirst, kGiecUnitWh, 3, 3, kGiecNotStored, -1},
    {L"IECLW", L"B", AggregationFirst, kGiecUnitInductive, 3, 3, kGiecNotStored, -1},
    {L"CECLW", L"B", AggregationFirst, kGiecUnitCapacitive, 3, 3, kGiecNotStored, -1},
    {L"AECLW", L"E", AggregationLast, kGiecUnitWh, 3, 3, kGiecNotStored, -1},
    {L"IECLW", L"E", AggregationLast, kGiecUnitInductive, 3, 3, kGiecNotStored, -1},
    {L"CECLW", L"E", AggregationLast, kGiecUnitCapacitive, 3, 3, kGiecNotStored, -1},
    {L"MD", L"", AggregationMax, kGiecUnitW, 3, 3, kGiecEnergyStore, 6},
    {L"MDDT", L"", AggregationLast, kGiecUnitDate, 0, 3, 0, 7},
    {L"EXC", L"", AggregationDifferential, kGiecUnitW, 3, 3, 4096, 8},
    {L"PF", L"", AggregationPfAverage, 0, 500, 3, kGiecNotStored, -1},
    {L"RES7", L"", 0, 0, 500, 3, kGiecEnergyStore, 9},
    {L"RES8", L"", 0, 0, 500, 3, kGiecEnergyStore, 10},
    {L"AEQ", L"", 0, 0, 500, 0, kGiecQualityStore, 11},
    {L"IEQ", L"", 0, 0, 500, 0, kGiecQualityStore, 12},
    {L"CEQ", L"", 0, 0, 500, 0, kGiecQualityStore, 13},
    {L"MDQ", L"", 0, 0, 500, 0, kGiecQualityStore, 14},
    {L"EXCQ", L"", 0, 0, 500, 0, kGiecQualityStore, 15},
    {L"RES7Q", L"", 0, 0, 500, 0, kGiecQualityStore, 16},
    {L"RES8Q", L"", 0, 0, 500, 0, kGiecQualityStore, 17},
};

// The member part of a family name: "C<c>T<t>" or "C<c>TOT".
VariableName giecMemberName(const wchar_t* prefix, int member, const wchar_t* suffix) {
    int contract = member / 10 + 1;
    int tariff = member % 10 + 1;
    if (tariff == 10)
        return VariableName(L"%lsC%dTOT%ls", prefix, contract, suffix);
    return VariableName(L"%lsC%dT%d%ls", prefix, contract, tariff, suffix);
}

// The names are plain ASCII.
std::string giecNarrow(const wchar_t* wide) {
    std::string out;
    for (const wchar_t* w = wide; *w; ++w)
        out += static_cast<char>(*w);
    return out;
}

// Adds the listed bits to every variable of the code range.
void giecAddBits(XCDriverVars& table, uint32_t first, uint32_t last, std::initializer_list<int32_t> bits) {
    for (uint32_t code = first; code <= last; ++code) {
        XCVSVariable* v = table.getVariable(code);
        if (v == nullptr)
            continue;
        for (int32_t bit : bits)
            v->setFlag(bit);
    }
}

} // namespace

XCDriverVarsDeviceGIEC::XCDriverVarsDeviceGIEC() = default;

XCDriverVarsDeviceGIEC::~XCDriverVarsDeviceGIEC() = default;

bool XCDriverVarsDeviceGIEC::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    const int32_t dbl = XCVSValue::TypeDOUBLE;

    // The integrated totals, their readings at the period's begin and end.
    for (uint32_t i = 0; i < 6; ++i) {
        const GiecTotal& t = kGiecTotals[i];
        TextDescription base;
        base.id(t.textId).text(t.between).id(156);
        addVariable(i, t.name, base.c_str(), dbl, AggregationDifferential, t.unit, 3, 3, kGiecEnergyStore,
                    890 + static_cast<int32_t>(i));
        TextDescription begin;
        begin.id(t.textId).text(t.between).id(156).text(" ").id(34452);
        addVariable(6 + i, VariableName(L"%lsB", t.name), begin.c_str(), dbl, AggregationFirst, t.unit, 3, 3,
                    kGiecNotStored, -1);
        TextDescription end;
        end.id(t.textId).text(t.between).id(156).text(" ").id(34453);
        addVariable(12 + i, VariableName(L"%lsE", t.name), end.c_str(), dbl, AggregationLast, t.unit, 3, 3,
                    kGiecNotStored, -1);
    }
    for (uint32_t c = 0; c < 3; ++c) {
        XCVSVariable* v = addVariable(18 + c, VariableName(L"TC%u", c + 1), "", dbl, AggregationLast, 0, 0, 0,
                                      kGiecNotStored, -1);
        if (v)
            v->setValueDouble(0);
    }
    if (XCVSVariable* v = addVariable(21, L"QUAD", "", dbl, AggregationLast, 0, 0, 0, kGiecNotStored, -1))
        v->setValueDouble(0);
    if (XCVSVariable* v = addVariable(22, L"MD", TextDescription().id(271).text("~").c_str(), dbl,
                                      AggregationMax, kGiecUnitW, 3, 0, kGiecNotStored, 0))
        v->setValueDouble(0);
    for (uint32_t i = 0; i < 10; ++i)
        addVariable(23 + i, kGiecReserves[i].name, "", dbl, 0, 0, 500, 0, kGiecReserves[i].stdType,
                    kGiecReserves[i].stdCode);

    // The contract and tariff families.
    uint32_t code = kFirstFamilyCode;
    for (const GiecFamily& f : kGiecFamilies) {
        for (int member = 0; member < static_cast<int>(kFamilyMembers); ++member, ++code) {
            VariableName name = giecMemberName(f.prefix, member, f.suffix);
            std::string description = giecNarrow(name);
            XCString xml;
            if (*f.suffix == L'B' || *f.suffix == L'E')
                makeTextXml(xml, description.c_str(), " ", *f.suffix == L'B' ? "IDS_34452" : "IDS_34453",
                            static_cast<const char*>(nullptr));
            else
                makeTextXml(xml, description.c_str(), static_cast<const char*>(nullptr));
            int32_t stdCode =
                f.storeOffset < 0 ? -1 : kFirstMemberStoreCode + kMemberStoreStep * member + f.storeOffset;
            addVariable(code, name, xml.data(), dbl, f.aggregation, f.unit, f.unitsFactor, f.decimals,
                        f.stdType, stdCode);
        }
    }

    // The billing-period dates and the closures marker.
    for (uint32_t c = 0; c < 3; ++c) {
        VariableName begin(L"DT_BEGINC%u", c + 1);
        addVariable(kDtBeginC1 + c, begin, giecNarrow(begin).c_str(), dbl, AggregationLast, kGiecUnitDate, 0,
                    0, 0, 3561 + static_cast<int32_t>(c));
    }
    for (uint32_t c = 0; c < 3; ++c) {
        VariableName end(L"DT_ENDC%u", c + 1);
        addVariable(kDtEndC1 + c, end, giecNarrow(end).c_str(), dbl, AggregationLast, kGiecUnitDate, 0, 0, 0,
                    3564 + static_cast<int32_t>(c));
    }
    addVariable(kTCLW, L"TCLW", "CIERRES", dbl, AggregationDiscrete, 0, 0, 0, kGiecNotStored, -1);

    // Contracted powers and their excesses.
    for (int c = 1; c <= 3; ++c)
        for (int t = 1; t <= 9; ++t) {
            VariableName power(L"CPWC%dT%d", c, t);
            addVariable(contractedPowerCode(c, t), power, giecNarrow(power).c_str(), dbl, AggregationLast,
                        kGiecUnitW, 500, 0, kGiecNotStored, 0);
        }
    for (int c = 1; c <= 3; ++c)
        for (int t = 1; t <= 9; ++t) {
            VariableName excess(L"REXCC%dT%d", c, t);
            addVariable(kFirstExcess + 9 * static_cast<uint32_t>(c - 1) + static_cast<uint32_t>(t - 1),
                        excess, giecNarrow(excess).c_str(), dbl, AggregationDifferential, kGiecUnitW, 3, 0,
                        kGiecNotStored, 0);
        }

    // The meter clock and the download control variables.
    const wchar_t* const clock[6] = {L"YEAR", L"MONTH", L"DAY", L"HOUR", L"MINUTE", L"SECOND"};
    for (uint32_t i = 0; i < 6; ++i)
        if (XCVSVariable* v =
                addVariable(kYear + i, clock[i], "", dbl, AggregationLast, 0, 0, 0, kGiecNotStored, -1))
            v->setValueDouble(4.0);
    const wchar_t* const dates[4] = {L"LASTCURVEDT", L"LASTBILLDT", L"NEXTCURVEDT", L"NEXTBILLDT"};
    for (uint32_t i = 0; i < 4; ++i)
        addVariable(kLastCurveDate + i, dates[i], "", XCVSValue::TypeDATE, AggregationLast, kGiecUnitDate, 0,
                    0, kGiecNotStored, -1);
    addVariable(kForceDownCurve, L"FORCEDOWNCURVE", "", XCVSValue::TypeBYTE, AggregationLast, 0, 0, 0,
                kGiecNotStored, -1);
    addVariable(kForceDownBill, L"FORCEDOWNBILL", "", XCVSValue::TypeBYTE, AggregationLast, 0, 0, 0,
                kGiecNotStored, -1);

    // Use and property flags.
    giecAddBits(*this, 0, 5, {2, 4, 5, 6});
    giecAddBits(*this, 6, 17, {5, 6});
    giecAddBits(*this, 18, 21, {2, 4});
    giecAddBits(*this, 22, 22, {5, 6});
    giecAddBits(*this, 33, 422, {5, 6});
    giecAddBits(*this, 423, 452, {6});
    giecAddBits(*this, 453, 512, {5, 6});
    giecAddBits(*this, kDtBeginC1, kDtEndC1 + 2, {6});
    giecAddBits(*this, kTCLW, kTCLW, {14});
    giecAddBits(*this, kFirstContractedPower, kFirstExcess - 1, {5});
    giecAddBits(*this, kFirstExcess, kYear - 1, {5, 6});
    giecAddBits(*this, kYear, kNextBillDate, {2, 4});
    giecAddBits(*this, kForceDownCurve, kForceDownBill, {3});
    // Bit 20 marks every closure value up to the whole power-factor family
    // (PFC3TOT, code 512) and the billing-period dates.
    giecAddBits(*this, 33, 512, {20});
    giecAddBits(*this, kDtBeginC1, kDtEndC1 + 2, {20});
    giecAddBits(*this, 0, 5, {19});
    giecAddBits(*this, 22, 22, {19});
    giecAddBits(*this, kFirstExcess, kYear - 1, {19});
    applyDisplayFormats();
    return true;
}

bool XCDriverVarsDeviceGIEC::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    info.enumTexts.clear();
    info.enumValues.clear();
    return true;
}
