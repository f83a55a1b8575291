/*
 * Checks the TOLOS variable table and its unit set-up in memory, without a line or a device. The
 * first test compares a name list built from rules with the names read from a newly created table,
 * and does so again after a rebuild. The second looks codes up by name and checks the fixed
 * distances between related ones, then which variables have a store code. The third applies a
 * units element to a whole driver and reads the display factor and decimals back from single
 * variables. Each test makes its own table or driver, so no state passes between them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "drivers/compact/XCDriverDeviceTOLOS.h"
#include "drivers/compact/XCDriverVarsDeviceTOLOS.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/packVariableCode.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

// The TOLOS table: exactly its 252 variables, with the
// structured codes the driver's rules rely on.

namespace {

// The sum is 4 general names, 87 from the kinds calls, 56 from the lists after them, 90 single
// harmonics and 15 closing names, which makes 252. A variable added to the table needs its name
// here as well, and the count in the test has to follow.
std::vector<std::wstring> tolosExpectedNames() {
    std::vector<std::wstring> names = {L"NAME", L"DESCRIPTION", L"VDTTM", L"STATUS"};
    auto add = [&names](std::initializer_list<const wchar_t*> list) {
        for (const wchar_t* name : list)
            names.push_back(name);
    };
    // Crosses stem, kind and phase, with an N in front for the generated side and, when total is
    // set, one more name without a phase. For AP that is 3 kinds, 2 sides and 4 endings, so 24
    // names from API1 to NAPMN.
    auto kinds = [&names](const std::wstring& stem, std::initializer_list<const wchar_t*> kindWords,
                          std::initializer_list<const wchar_t*> phases, bool total, bool generated) {
        for (const wchar_t* kind : kindWords)
            for (const wchar_t* side : {L"", L"N"}) {
                // The empty side starts with the null character and passes for every stem; the N
                // side passes only where generated is set, which keeps names such as NVI1 out.
                if (*side && !generated)
                    continue;
                for (const wchar_t* phase : phases)
                    names.push_back(side + stem + kind + phase);
                if (total)
                    names.push_back(side + stem + kind);
            }
    };
    kinds(L"V", {L"I", L"MX", L"MN"}, {L"1", L"2", L"3"}, false, false);
    kinds(L"V", {L"I", L"MX", L"MN"}, {L"12", L"23", L"31"}, false, false);
    kinds(L"A", {L"I", L"MX", L"MN"}, {L"1", L"2", L"3"}, false, false);
    kinds(L"AP", {L"I", L"MX", L"MN"}, {L"1", L"2", L"3"}, true, true);
    kinds(L"RP", {L"I"}, {L"1", L"2", L"3"}, true, true);
    kinds(L"VA", {L"I"}, {L"1", L"2", L"3"}, true, false);
    kinds(L"PF", {L"I", L"MX", L"MN"}, {L"1", L"2", L"3"}, true, true);
    add({L"HZI", L"DVI1", L"DVI2", L"DVI3", L"DAI1", L"DAI2", L"DAI3"});
    add({L"MDAPI", L"NMDAPI", L"MDAPMX", L"NMDAPMX", L"MDVAI", L"NMDVAI", L"MDVAMX", L"NMDVAMX"});
    add({L"MDAI1", L"MDAI2", L"MDAI3", L"MDAMX1", L"MDAMX2", L"MDAMX3"});
    add({L"MDIPI", L"NMDIPI", L"MDIPMX", L"NMDIPMX", L"MDCPI", L"NMDCPI", L"MDCPMX", L"NMDCPMX"});
    add({L"AE", L"AEB", L"AEE", L"NAE", L"NAEB", L"NAEE"});
    add({L"AET1", L"AET1B", L"AET1E", L"AET2", L"AET2B", L"AET2E"});
    add({L"RET1", L"RET1B", L"RET1E", L"RET2", L"RET2B", L"RET2E"});
    add({L"RE", L"REB", L"REE", L"NRE", L"NREB", L"NREE", L"VAE", L"VAEB", L"VAEE"});
    for (const wchar_t* q : {L"V", L"A"})
        for (int p = 1; p <= 3; ++p)
            for (int h = 1; h <= 15; ++h)
                names.push_back(L"ARM" + std::to_wstring(h) + q + std::to_wstring(p));
    add({L"ARMV1", L"ARMV2", L"ARMV3", L"ARMA1", L"ARMA2", L"ARMA3", L"ALARMSTATE1", L"ALARMSTATE2", L"DO1",
         L"DO2", L"DI1", L"DI2", L"RSTENERGY", L"RSTMAXDEMAND", L"RSTMAXMIN"});
    std::sort(names.begin(), names.end());
    return names;
}

// Duplicates are kept: a name held under two codes appears twice and makes the comparison fail.
std::vector<std::wstring> tolosTableNames(const XCDriverVarsDeviceTOLOS& table) {
    std::vector<std::wstring> names;
    for (auto it = table.begin(); it != table.end(); ++it)
        names.push_back(it->second->getName().data());
    // The table's iteration order is not under test, and an unsorted list would fail the element
    // by element comparison.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(TolosVariableTable, HoldsExactlyTheModelsVariables) {
    XCDriverVarsDeviceTOLOS table;
    ASSERT_TRUE(table.createVariables());
    const std::vector<std::wstring> expected = tolosExpectedNames();
    // Guards the expected list itself, so that a slip in its rules shows before the table is
    // blamed.
    ASSERT_EQ(252u, expected.size());
    EXPECT_EQ(expected, tolosTableNames(table));
    for (const wchar_t* absent : {L"NVAI", L"NRPMX", L"NAET1", L"RPMX1", L"VAMX", L"HZMX", L"NRET1"})
        EXPECT_EQ(nullptr, table.findVariableByName(absent)) << std::string(absent, absent + wcslen(absent));

    // Rebuilding a filled table has to end with the same set, with no entry doubled or lost.
    table.rebuild();
    EXPECT_EQ(expected, tolosTableNames(table));
}

// The driver finds a maximum or minimum one value type above the
// instantaneous code, and the beginning and end readings of an energy one
// and two samples above it; the measured values and energies are stored,
// the spectra are not.
TEST(TolosVariableTable, CodesFollowTheStructuredFields) {
    XCDriverVarsDeviceTOLOS table;
    ASSERT_TRUE(table.createVariables());
    // A missing name is reported and gives code 0, so the remaining rows still run instead of
    // stopping at a null pointer.
    auto code = [&table](const wchar_t* name) {
        XCVSVariable* v = table.findVariableByName(name);
        EXPECT_NE(nullptr, v) << std::string(name, name + wcslen(name));
        return v ? v->getCode() : 0u;
    };
    // The step is the exact distance between packed codes: 0x20000000 for a maximum, 0x40000000
    // for a minimum, 0x10000 for a beginning reading and 0x20000 for an end reading. The code of
    // VI31 plus 0x40000000 must therefore be that of VMN31.
    const struct {
        const wchar_t* base;
        const wchar_t* other;
        uint32_t step;
    } rows[] = {
        {L"VI1", L"VMX1", 1u << 29},     {L"VI31", L"VMN31", 2u << 29},   {L"NAPI", L"NAPMN", 2u << 29},
        {L"NPFI2", L"NPFMX2", 1u << 29}, {L"MDAI3", L"MDAMX3", 1u << 29}, {L"NMDIPI", L"NMDIPMX", 1u << 29},
        {L"AET2", L"AET2B", 1u << 16},   {L"NRE", L"NREE", 2u << 16},     {L"VAE", L"VAEE", 2u << 16},
    };
    for (const auto& r : rows)
        EXPECT_EQ(code(r.base) + r.step, code(r.other)) << std::string(r.other, r.other + wcslen(r.other));
    EXPECT_EQ(FamilyVoltageHarmonic, variableCodeFamily(code(L"ARM7V2")));
    EXPECT_EQ(2, unpackVariableCode(code(L"ARM7V2")).phase);
    for (const wchar_t* stored : {L"VI1", L"APMN", L"AE", L"ARM15A3", L"MDVAI", L"NMDIPMX", L"DAI2"}) {
        XCVSStoreInfo* store = table.findVariableByName(stored)->getStoreInfo();
        EXPECT_TRUE(store && store->getStoreCode() >= 0) << std::string(stored, stored + wcslen(stored));
    }
    XCVSStoreInfo* spectrum = table.findVariableByName(L"ARMV2")->getStoreInfo();
    // Two states count as not stored: no store information at all, or a negative store code.
    EXPECT_FALSE(spectrum && spectrum->getStoreCode() >= 0);
}

// The unit set-up of the driver: each entry reaches its quantities in the
// three kinds and its single variables; HZI takes the "HZ" entry's own
// decimals (no units factor); the "A" entry formats the current
// fundamentals, not a voltage harmonic.
TEST(TolosUnits, EntriesReachTheirVariables) {
    XCDriverDeviceTOLOS d(93);
    XmlDocument units;
    XmlNode* root = units.createRoot(L"units");
    const struct {
        const wchar_t* name;
        const wchar_t* factor;
        const wchar_t* decimals;
    } entries[] = {{L"V", L"3", L"0"},
                   {L"A", L"6", L"1"},
                   {L"HZ", L"6", L"3"},
                   {L"AP-VA", L"6", L"2"},
                   {L"AE", L"3", L"0"}};
    for (const auto& e : entries) {
        XmlNode* unit = root->addChild(L"unit");
        unit->setChildText(L"name", e.name);
        unit->setChildText(L"factor", e.factor);
        unit->setChildText(L"decimals", e.decimals);
    }
    // Read before applyUnits, because the last two checks compare these decimals with the ones
    // after it.
    const int energyDecimals = d.findVariable(L"VAE")->getDisplayDecimals();
    const int voltageHarmonic = d.findVariable(L"ARM2V3")->getDisplayDecimals();
    d.applyUnits(root);
    // HZI keeps factor 0 although its entry says 6, and takes only the 3 decimals. The AP-VA entry
    // also reaches the demands, so MDAPI and NMDVAMX expect 6 and 2.
    const struct {
        const wchar_t* name;
        int factor;
        int decimals;
    } cases[] = {{L"VMN31", 3, 0}, {L"VI2", 3, 0},   {L"ARM1V1", 3, 0}, {L"AMX3", 6, 1}, {L"ARM1A2", 6, 1},
                 {L"HZI", 0, 3},   {L"NAPMN", 6, 2}, {L"APMX2", 6, 2},  {L"VAI", 6, 2},  {L"NMDVAMX", 6, 2},
                 {L"MDAPI", 6, 2}, {L"NAEE", 3, 0},  {L"AEB", 3, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.factor, d.findVariable(c.name)->getDisplayUnitsFactor())
            << std::string(c.name, c.name + wcslen(c.name));
        EXPECT_EQ(c.decimals, d.findVariable(c.name)->getDisplayDecimals())
            << std::string(c.name, c.name + wcslen(c.name));
    }
    // No "VAE" entry: the apparent energy keeps its format; the "A" entry
    // leaves the voltage harmonics alone.
    EXPECT_EQ(energyDecimals, d.findVariable(L"VAE")->getDisplayDecimals());
    EXPECT_EQ(voltageHarmonic, d.findVariable(L"ARM2V3")->getDisplayDecimals());
}
