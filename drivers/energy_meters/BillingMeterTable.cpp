#include "drivers/energy_meters/BillingMeterTable.h"

#include <cfloat>
#include <string>

#include "foundation/xml/TextXml.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

const int32_t kBillingNotStored = XCDriverVars::kNotStored;
const int32_t kBillingEnergyStore = 0x7000;
const int32_t kBillingQualityStore = 0x3000;
const int32_t kBillingUnitW = 4;
const int32_t kBillingUnitWh = 10;
const int32_t kBillingUnitInductive = 11;
const int32_t kBillingUnitCapacitive = 12;
const int32_t kBillingUnitDate = 13;
// Store codes of the family members: 3021 + 18 per member, plus the
// family's offset.
const int32_t kBillingFirstMemberStoreCode = 3021;
const int32_t kBillingMemberStoreStep = 18;

// The quality markers and reserves: name, store type, store code.
struct BillingMarker {
    const wchar_t* name;
    int32_t stdType;
    int32_t stdCode;
};

const BillingMarker kBillingMarkers[10] = {
    {L"AEP_Q", kBillingQualityStore, 3023}, {L"AEN_Q", kBillingQualityStore, 3024},
    {L"RQ1_Q", kBillingQualityStore, 3025}, {L"RQ2_Q", kBillingQualityStore, 3026},
    {L"RQ3_Q", kBillingQualityStore, 3027}, {L"RQ4_Q", kBillingQualityStore, 3028},
    {L"RES1", kBillingEnergyStore, 3021},   {L"RES1_Q", kBillingQualityStore, 3029},
    {L"RES2", kBillingEnergyStore, 3022},   {L"RES2_Q", kBillingQualityStore, 3030},
};

// A family of thirty members (contract x tariff and total); the families
// follow each other in the order of this table. An aggregation of -1 is
// the marker aggregation of the table.
struct BillingFamily {
    const wchar_t* prefix;
    const wchar_t* suffix; // L"", L"B" (period begin) or L"E" (period end)
    int32_t aggregation;
    int32_t unit;
    int32_t unitsFactor;
    int32_t decimals;
    int32_t stdType;
    int32_t storeOffset; // -1: not stored
};

const BillingFamily kBillingFamilies[25] = {
    {L"AEABS", L"", AggregationLast, kBillingUnitWh, 3, 3, kBillingEnergyStore, 0},
    {L"AEINC", L"", AggregationDifferential, kBillingUnitWh, 3, 3, kBillingEnergyStore, 1},
    {L"IEABS", L"", AggregationLast, kBillingUnitInductive, 3, 3, kBillingEnergyStore, 2},
    {L"IEINC", L"", AggregationDifferential, kBillingUnitInductive, 3, 3, kBillingEnergyStore, 3},
    {L"CEABS", L"", AggregationLast, kBillingUnitCapacitive, 3, 3, kBillingEnergyStore, 4},
    {L"CEINC", L"", AggregationDifferential, kBillingUnitCapacitive, 3, 3, kBillingEnergyStore, 5},
    {L"AECLW", L"B", AggregationFirst, kBillingUnitWh, 3, 3, kBillingNotStored, -1},
    {L"IECLW", L"B", AggregationFirst, kBillingUnitInductive, 3, 3, kBillingNotStored, -1},
    {L"CECLW", L"B", AggregationFirst, kBillingUnitCapacitive, 3, 3, kBillingNotStored, -1},
    {L"AECLW", L"E", AggregationLast, kBillingUnitWh, 3, 3, kBillingNotStored, -1},
    {L"IECLW", L"E", AggregationLast, kBillingUnitInductive, 3, 3, kBillingNotStored, -1},
    {L"CECLW", L"E", AggregationLast, kBillingUnitCapacitive, 3, 3, kBillingNotStored, -1},
    {L"MD", L"", AggregationMax, kBillingUnitW, 3, 3, kBillingEnergyStore, 6},
    {L"MDDT", L"", AggregationLast, kBillingUnitDate, 0, 3, 0, 7},
    {L"EXC", L"", AggregationDifferential, kBillingUnitW, 3, 3, 0x1000, 8},
    {L"PF", L"", AggregationPfAverage, 0, 500, 3, kBillingNotStored, -1},
    {L"RES7", L"", -1, 0, 500, 3, kBillingEnergyStore, 9},
    {L"RES8", L"", -1, 0, 500, 3, kBillingEnergyStore, 10},
    {L"AEQ", L"", -1, 0, 500, 0, kBillingQualityStore, 11},
    {L"IEQ", L"", -1, 0, 500, 0, kBillingQualityStore, 12},
    {L"CEQ", L"", -1, 0, 500, 0, kBillingQualityStore, 13},
    {L"MDQ", L"", -1, 0, 500, 0, kBillingQualityStore, 14},
    {L"EXCQ", L"", -1, 0, 500, 0, kBillingQualityStore, 15},
    {L"RES7Q", L"", -1, 0, 500, 0, kBillingQualityStore, 16},
    {L"RES8Q", L"", -1, 0, 500, 0, kBillingQualityStore, 17},
};

// The member part of a family name: "C<c>T<t>" or "C<c>TOT".
VariableName billingMemberName(const wchar_t* prefix, int member, const wchar_t* suffix) {
    const int contract = member / 10 + 1;
    const int tariff = member % 10 + 1;
    if (tariff == 10)
        return VariableName(L"%lsC%dTOT%ls", prefix, contract, suffix);
    return VariableName(L"%lsC%dT%d%ls", prefix, contract, tariff, suffix);
}

// The names are plain ASCII: the description of a member is its name.
std::string billingNarrow(const wchar_t* wide) {
    std::string out;
    for (const wchar_t* w = wide; *w; ++w)
        out += static_cast<char>(*w);
    return out;
}

XCVSVariable* addWithValue(XCDriverVars& table, uint32_t code, const wchar_t* name, const char* description,
                           int32_t aggregation, int32_t unit, int32_t unitsFactor, int32_t decimals,
                           double value) {
    XCVSVariable* v = table.addVariable(code, name, description, XCVSValue::TypeDOUBLE, aggregation, unit,
                                        unitsFactor, decimals, kBillingNotStored, -1);
    if (v == nullptr)
        v = table.getVariable(code); // refused as a duplicate: still reset its value
    if (v != nullptr)
        v->setValueDouble(value);
    return v;
}

} // namespace

namespace BillingMeterTable {

const BillingEnergy kEnergies[6] = {
    {L"AE", 24500, " ", kBillingUnitWh},           {L"NAE", 207, " ", kBillingUnitWh},
    {L"IE1Q", 167, " 1Q ", kBillingUnitInductive}, {L"CE2Q", 168, " 2Q ", kBillingUnitCapacitive},
    {L"IE3Q", 167, " 3Q ", kBillingUnitInductive}, {L"CE4Q", 168, " 4Q ", kBillingUnitCapacitive},
};

void describeEnergy(TextDescription& out, int energy, int phase, int32_t periodTextId) {
    out.id(kEnergies[energy].textId).text(kEnergies[energy].between).id(phaseTextId(phase));
    if (periodTextId != 0)
        out.text(" ").id(periodTextId);
}

void addPhaseGroup(XCDriverVars& table, uint32_t first, const BillingPhaseGroup& group, bool withTotal,
                   const wchar_t* suffix) {
    for (int phase = 0; phase < (withTotal ? 4 : 3); ++phase) {
        TextDescription description;
        description.id(group.textId).text(" ").id(phaseTextId(phase));
        const int32_t stdCode = group.stdCodes[phase];
        table.addVariable(
            first + static_cast<uint32_t>(phase),
            VariableName(L"%ls%ls%ls", group.name, phase < 3 ? phaseDigit(phase + 1) : L"", suffix),
            description.c_str(), XCVSValue::TypeDOUBLE, group.aggregation, group.unit, group.unitsFactor,
            group.decimals, stdCode < 0 ? kBillingNotStored : group.stdType, stdCode);
    }
}

void addLineVoltages(XCDriverVars& table, uint32_t first, const wchar_t* suffix, int32_t stdType,
                     const int32_t stdCodes[4]) {
    const wchar_t* const names[4] = {L"VI12", L"VI23", L"VI31", L"VI123"};
    const char* const second[3] = {"2", "3", "1"};
    for (int i = 0; i < 4; ++i) {
        TextDescription description;
        description.id(157).text(" ");
        if (i < 3)
            description.id(phaseTextId(i)).text(second[i]);
        else
            description.id(153).id(154).id(155);
        table.addVariable(first + static_cast<uint32_t>(i), VariableName(L"%ls%ls", names[i], suffix),
                          description.c_str(), XCVSValue::TypeDOUBLE, AggregationAverage, 1, 0, 1,
                          stdCodes[i] < 0 ? kBillingNotStored : stdType, stdCodes[i]);
    }
}

void addFlagBits(XCDriverVars& table, uint32_t first, uint32_t last, std::initializer_list<int32_t> bits) {
    for (uint32_t code = first; code <= last; ++code) {
        XCVSVariable* v = table.getVariable(code);
        if (v == nullptr)
            continue;
        for (int32_t bit : bits)
            v->setFlag(bit);
    }
}

void addBillingVariables(XCDriverVars& table, uint32_t first, int32_t markerAggregation) {
    const int32_t dbl = XCVSValue::TypeDOUBLE;
    for (uint32_t c = 0; c < 3; ++c)
        addWithValue(table, first + kTC1 + c, VariableName(L"TC%u", c + 1), "", AggregationLast, 0, 0, 0, 0);
    addWithValue(table, first + kQuad, L"QUAD", "", AggregationLast, 0, 0, 0, 0);
    addWithValue(table, first + kMD, L"MD", TextDescription().id(271).text("~").c_str(), AggregationMax,
                 kBillingUnitW, 3, 0, 0);
    for (uint32_t i = 0; i < 10; ++i)
        table.addVariable(first + kFirstMarker + i, kBillingMarkers[i].name, "", dbl, markerAggregation, 0,
                          500, 0, kBillingMarkers[i].stdType, kBillingMarkers[i].stdCode);

    uint32_t code = first + kFirstFamily;
    for (const BillingFamily& f : kBillingFamilies) {
        const int32_t aggregation = f.aggregation < 0 ? markerAggregation : f.aggregation;
        for (int member = 0; member < static_cast<int>(kFamilyMembers); ++member, ++code) {
            VariableName name = billingMemberName(f.prefix, member, f.suffix);
            const std::string description = billingNarrow(name);
            XCString xml;
            if (*f.suffix == L'B' || *f.suffix == L'E')
                makeTextXml(xml, description.c_str(), " ", *f.suffix == L'B' ? "IDS_34452" : "IDS_34453",
                            static_cast<const char*>(nullptr));
            else
                makeTextXml(xml, description.c_str(), static_cast<const char*>(nullptr));
            const int32_t stdCode = f.storeOffset < 0 ? -1
                                                      : kBillingFirstMemberStoreCode +
                                                            kBillingMemberStoreStep * member + f.storeOffset;
            table.addVariable(code, name, xml.data(), dbl, aggregation, f.unit, f.unitsFactor, f.decimals,
                              f.stdType, stdCode);
        }
    }

    for (uint32_t c = 0; c < 3; ++c) {
        VariableName begin(L"DT_BEGINC%u", c + 1);
        table.addVariable(first + kDtBegin + c, begin, billingNarrow(begin).c_str(), dbl, AggregationLast,
                          kBillingUnitDate, 0, 0, 0, 3561 + static_cast<int32_t>(c));
    }
    for (uint32_t c = 0; c < 3; ++c) {
        VariableName end(L"DT_ENDC%u", c + 1);
        table.addVariable(first + kDtEnd + c, end, billingNarrow(end).c_str(), dbl, AggregationLast,
                          kBillingUnitDate, 0, 0, 0, 3564 + static_cast<int32_t>(c));
    }
    table.addVariable(first + kTCLW, L"TCLW", "CIERRES", dbl, AggregationDiscrete, 0, 0, 0, kBillingNotStored,
                      -1);

    for (int c = 1; c <= 3; ++c)
        for (int t = 1; t <= 9; ++t) {
            VariableName power(L"CPWC%dT%d", c, t);
            table.addVariable(first + contractedPowerOffset(c, t), power, billingNarrow(power).c_str(), dbl,
                              AggregationLast, kBillingUnitW, 500, 0, kBillingNotStored, -1);
            VariableName excess(L"REXCC%dT%d", c, t);
            table.addVariable(first + kFirstExcess + contractedPowerOffset(c, t) - kFirstContractedPower,
                              excess, billingNarrow(excess).c_str(), dbl, AggregationDifferential,
                              kBillingUnitW, 3, 0, kBillingNotStored, -1);
        }

    const wchar_t* const clock[6] = {L"YEAR", L"MONTH", L"DAY", L"HOUR", L"MINUTE", L"SECOND"};
    for (uint32_t i = 0; i < 6; ++i)
        addWithValue(table, first + kYear + i, clock[i], "", AggregationLast, 0, 0, 0, 4.0);

    addFlagBits(table, first + kTC1, first + kQuad, {2, 4});
    addFlagBits(table, first + kMD, first + kMD, {5, 6, 19});
    // The closing values: ABS and INC, the closing readings and the demand
    // maxima {5, 6}, the demand dates {6}, the excesses and power factors
    // {5, 6}; the reserves and qualities none.
    addFlagBits(table, first + kFirstFamily, first + kFirstFamily + 13 * kFamilyMembers - 1, {5, 6});
    addFlagBits(table, first + kFirstFamily + 13 * kFamilyMembers,
                first + kFirstFamily + 14 * kFamilyMembers - 1, {6});
    addFlagBits(table, first + kFirstFamily + 14 * kFamilyMembers, first + kPfFamily + kFamilyMembers - 1,
                {5, 6});
    // Bit 20 marks every closing value up to the whole power-factor family
    // and the billing-period dates.
    addFlagBits(table, first + kFirstFamily, first + kPfFamily + kFamilyMembers - 1, {20});
    addFlagBits(table, first + kDtBegin, first + kDtEnd + 2, {6, 20});
    addFlagBits(table, first + kTCLW, first + kTCLW, {14});
    addFlagBits(table, first + kFirstContractedPower, first + kFirstExcess - 1, {5});
    addFlagBits(table, first + kFirstExcess, first + kYear - 1, {5, 6, 19});
    addFlagBits(table, first + kYear, first + kYear + 5, {2, 4});
}

void addContractEnergyVariables(XCDriverVars& table, uint32_t first, int32_t outputType) {
    struct Group {
        const wchar_t* prefix;
        int32_t unit;
    };
    const Group groups[6] = {{L"AE", kBillingUnitWh},          {L"NAE", kBillingUnitWh},
                             {L"IE1Q", kBillingUnitInductive}, {L"CE2Q", kBillingUnitCapacitive},
                             {L"IE3Q", kBillingUnitInductive}, {L"CE4Q", kBillingUnitCapacitive}};
    for (uint32_t g = 0; g < 6; ++g)
        for (int member = 0; member < static_cast<int>(kFamilyMembers); ++member) {
            VariableName name = billingMemberName(groups[g].prefix, member, L"");
            XCString xml;
            makeTextXml(xml, billingNarrow(name).c_str(), static_cast<const char*>(nullptr));
            table.addVariable(first + g * kFamilyMembers + static_cast<uint32_t>(member), name, xml.data(),
                              XCVSValue::TypeDOUBLE, AggregationDifferential, groups[g].unit, 3, 3,
                              kBillingNotStored, -1);
        }
    for (uint32_t i = 0; i < 4; ++i)
        table.addVariable(first + kContractEnergyCount + i, VariableName(L"DO%u", i + 1),
                          TextDescription().param(573, static_cast<int32_t>(i + 1)).c_str(), outputType,
                          AggregationAverage, 0, 0, 0, kBillingNotStored, -1);
    addFlagBits(table, first, first + kContractEnergyCount - 1, {2, 4});
    addFlagBits(table, first + kContractEnergyCount, first + kContractPartCount - 1, {2, 3, 4});
}

void setBillingRange(VariableInfo& info, bool digitalOutput) {
    info.enumTexts.clear();
    info.enumValues.clear();
    info.freeRange = 1;
    if (!digitalOutput) {
        info.maximum = DBL_MAX;
        info.minimum = 0.0;
        return;
    }
    for (int32_t value = 0; value < 2; ++value) {
        XCString xml;
        makeTextXml(xml, TextIdPart(607 + value).c_str(), static_cast<const char*>(nullptr));
        info.enumTexts.push_back(xml);
        info.enumValues.push_back(value);
    }
}

} // namespace BillingMeterTable
