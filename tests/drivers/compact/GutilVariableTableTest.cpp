/*
 * Checks the GUTIL variables in memory, with no device or serial line, by two routes. The
 * GutilTable cases fill an XCDriverVarsDeviceGUTIL and look variables up both by code and by name,
 * which ties codes, names and flags together. The unit case needs a whole driver, taken from the
 * model registry, because applyUnits is called on the driver and changes the variables it holds.
 * It reads the display factors before applying the units, since those are the baseline for
 * variables that no entry touches.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "drivers/compact/XCDriverDeviceGUTIL.h"
#include "drivers/compact/XCDriverVarsDeviceGUTIL.h"
#include "drivers/framework/ModelRegistry.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

// The GUTIL table: the names the driver feeds under the packed codes it
// computes, the families it leaves out, the forceable commands and the
// plain alarm states.

namespace {

// Takes the family first and lets the trailing fields default to 0, then reorders them for
// packStructuredCode, which wants kind and phase first and family last. All the arguments are
// plain ints, so a swapped pair still compiles and yields another code. For example (20, 0, 4, 1,
// 1) passes generated 1 and tariff 1 for family 20, the code of NAET1.
uint32_t gutilTableCode(int family, int kind, int phase, int generated = 0, int tariff = 0, int index = 0,
                        int sample = 0) {
    return packStructuredCode(kind, phase, tariff, 0, generated, sample, index, family);
}

class GutilTable : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no case looks anything up in a table
    // that was not filled.
    void SetUp() override { ASSERT_TRUE(table.createVariables()); }
    std::string nameOf(uint32_t code) {
        // An unknown code comes back as the text "(none)", so a wrong row fails its own comparison
        // and the remaining rows are still checked.
        XCVSVariable* v = table.getVariable(code);
        if (!v)
            return "(none)";
        std::string out;
        // Narrowing one character at a time keeps the text only for plain ASCII, which the
        // expected names are.
        for (const wchar_t* c = v->getName().data(); *c; ++c)
            out += static_cast<char>(*c);
        return out;
    }
    XCDriverVarsDeviceGUTIL table;
};

} // namespace

TEST_F(GutilTable, NamesUnderTheCodesTheDriverFeeds) {
    // Kinds 1, 2 and 3 put I, MX and MN in the name, phase 4 adds no digit, and samples 1 and 2
    // append B and E. So family 20 with phase 1, tariff 2 and sample 2 gives AE1T2E. The last two
    // rows are bare numbers, not packed codes.
    const struct {
        uint32_t code;
        const char* name;
    } cases[] = {
        {gutilTableCode(1, 1, 1), "VI1"},
        {gutilTableCode(1, 3, 3), "VMN3"},
        {gutilTableCode(2, 1, 1), "VI12"},
        {gutilTableCode(2, 2, 3), "VMX31"},
        {gutilTableCode(4, 1, 5), "ANI"},
        {gutilTableCode(7, 1, 4), "API"},
        {gutilTableCode(7, 2, 2, 1), "NAPMX2"},
        {gutilTableCode(13, 3, 4, 1), "NVAMN"},
        {gutilTableCode(14, 1, 1, 1), "NPFI1"},
        {gutilTableCode(15, 1, 4), "COSI"},
        {gutilTableCode(6, 1, 4), "HZI"},
        {gutilTableCode(3, 2, 2), "DVMX2"},
        {gutilTableCode(5, 1, 3), "DAI3"},
        {gutilTableCode(35, 1, 4), "MDAPI"},
        {gutilTableCode(35, 2, 4, 1), "NMDAPMX"},
        {gutilTableCode(36, 1, 4), "MDVAI"},
        {gutilTableCode(37, 2, 4), "MDIPMX"},
        {gutilTableCode(38, 1, 4, 1), "NMDCPI"},
        {gutilTableCode(34, 1, 2), "MDAI2"},
        {gutilTableCode(20, 0, 4), "AE"},
        {gutilTableCode(20, 0, 4, 1, 1), "NAET1"},
        {gutilTableCode(20, 0, 4, 0, 0, 0, 1), "AEB"},
        {gutilTableCode(20, 0, 1, 0, 2, 0, 2), "AE1T2E"},
        {gutilTableCode(21, 0, 3), "IE3"},
        {gutilTableCode(22, 0, 4, 1), "NCE"},
        {gutilTableCode(24, 0, 4, 0, 2), "VAET2"},
        {gutilTableCode(31, 0, 0, 1, 1), "NKGCO2T1"},
        {gutilTableCode(30, 0, 0), "COST"},
        {gutilTableCode(29, 0, 0, 0, 2), "TIMET2"},
        {gutilTableCode(16, 0, 1, 0, 0, 1), "ARM1V1"},
        {gutilTableCode(17, 0, 3, 0, 0, 31), "ARM31A3"},
        {gutilTableCode(18, 0, 2), "ARMV2"},
        {gutilTableCode(19, 0, 1), "ARMA1"},
        {gutilTableCode(42, 0, 0, 0, 0, 4), "DO4"},
        {gutilTableCode(41, 0, 0, 0, 0, 2), "DI2"},
        {gutilTableCode(32, 0, 0, 0, 1), "RCOSTT1"},
        {gutilTableCode(33, 0, 0, 1, 2), "NRKGCO2T2"},
        {gutilTableCode(54, 0, 0), "QUADRANT"},
        {0, "ALARMSTATE1"},
        {3, "ALARMSTATE4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.name, nameOf(c.code)) << std::hex << c.code;
}

TEST_F(GutilTable, FamiliesLeftOutAndCommands) {
    // No neutral voltage, no three-phase voltage average, no per-phase
    // capacitive or apparent energies, no three-phase current demand.
    for (const wchar_t* name : {L"VIN", L"VI123", L"CE1", L"VAE2", L"MDAI"})
        EXPECT_EQ(nullptr, table.findVariableByName(name)) << name;
    for (const wchar_t* name : {L"DO1", L"DO4"}) {
        XCVSVariable* v = table.findVariableByName(name);
        ASSERT_NE(nullptr, v);
        // This is the state of the bare table, with no driver attached.
        EXPECT_FALSE(v->getValueInfo()->isForceable()) << name;
    }
    for (const wchar_t* name : {L"RSTENERGY", L"RSTMAXDEMAND", L"RSTTIME", L"RSTWIFI", L"RCOSTT1"}) {
        XCVSVariable* v = table.findVariableByName(name);
        ASSERT_NE(nullptr, v) << name;
        EXPECT_TRUE(v->getValueInfo()->isForceable()) << name;
    }
    XCVSVariable* state = table.findVariableByName(L"ALARMSTATE2");
    ASSERT_NE(nullptr, state);
    // Alarm state codes count from 0 while their names count from 1.
    EXPECT_EQ(1u, state->getCode());
    EXPECT_EQ(nullptr, state->getStoreInfo());
    // The harmonic orders are stored; the spectra are rebuilt from them.
    ASSERT_NE(nullptr, table.findVariableByName(L"ARM5V2"));
    EXPECT_NE(nullptr, table.findVariableByName(L"ARM5V2")->getStoreInfo());
    EXPECT_EQ(nullptr, table.findVariableByName(L"ARMV2")->getStoreInfo());
}

// The unit set-up: an entry sets its families' display format (the "V"
// entry also the fundamental of the voltage harmonics, not their other
// orders); a later entry overrides an earlier one ("IP" after "CP-IP");
// an entry without decimals keeps the variables' own; families without an
// entry keep theirs.
TEST(GutilUnits, EntriesSetTheirFamilies) {
    // The cast below is unchecked, so this name must stay registered to a type that creates an
    // XCDriverDeviceGUTIL.
    const DriverTypeRegistration* registration = modelRegistry().byName("LIZO");
    ASSERT_TRUE(registration && registration->device.create);
    std::unique_ptr<XCDriverDeviceGUTIL> d(
        static_cast<XCDriverDeviceGUTIL*>(registration->device.create(registration->device.variant)));
    XmlDocument units;
    ASSERT_TRUE(units.parse("<units><unit><name>V</name><factor>3</factor></unit>"
                            "<unit><name>CP-IP</name><factor>2</factor><decimals>1</decimals></unit>"
                            "<unit><name>IP</name><factor>5</factor><decimals>2</decimals></unit></units>"));
    // A factor of 0 marks a variable that must keep its earlier factor. IPI1 ends at 5 and 2 from
    // the later "IP" entry, while the demand NMDIPMX keeps 2 and 1 from "CP-IP".
    const struct {
        const wchar_t* name;
        int factor;
        int decimals; // -1: the variable's own
    } cases[] = {{L"VI1", 3, -1}, {L"VMX12", 3, -1},  {L"ARM1V2", 3, -1}, {L"NCPMN3", 2, 1}, {L"MDCPI", 2, 1},
                 {L"IPI1", 5, 2}, {L"NMDIPMX", 2, 1}, {L"ARM2V2", 0, -1}, {L"AI1", 0, -1},   {L"AE", 0, -1}};
    // The size and both loop bounds repeat the number of rows above, so all three change when a
    // row is added.
    int before[10];
    for (size_t i = 0; i < 10; ++i) {
        XCVSVariable* v = d->findVariable(cases[i].name);
        ASSERT_NE(nullptr, v) << i;
        before[i] = v->getDisplayUnitsFactor();
    }
    d->applyUnits(units.getRoot());
    for (size_t i = 0; i < 10; ++i) {
        const auto& c = cases[i];
        XCVSVariable* v = d->findVariable(c.name);
        EXPECT_EQ(c.factor != 0 ? c.factor : before[i], v->getDisplayUnitsFactor()) << i;
        EXPECT_EQ(c.decimals >= 0 ? c.decimals : v->getDecimals(), v->getDisplayDecimals()) << i;
    }
}
