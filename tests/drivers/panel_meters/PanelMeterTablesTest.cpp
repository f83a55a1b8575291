// The variable tables of the NURIL relay and of the PANAD, NIFIR, NIFIRCPM,
// TOREL, LG and JATE meters: each against its golden JSON dump (read by
// jq), and the points of each table that its drivers and views rely on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "drivers/panel_meters/XCDriverVarsDeviceJATE.h"
#include "drivers/panel_meters/XCDriverVarsDeviceLG.h"
#include "drivers/panel_meters/XCDriverVarsDeviceNIFIR.h"
#include "drivers/panel_meters/XCDriverVarsDeviceNURIL.h"
#include "drivers/panel_meters/XCDriverVarsDevicePANAD.h"
#include "drivers/panel_meters/XCDriverVarsDeviceTOREL.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/packVariableCode.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/TableDump.h"

namespace {

// One row per model. The model text labels a failure's trace and also names the golden file, so
// renaming it means renaming that file.
struct PanelTableCase {
    const char* model;
    // Each call returns a new table, which the caller must own and delete.
    std::function<XCDriverVarsDevice*()> make;
    // Counts the model's own variables only, without those that the common base table creates.
    size_t modelVariables;
    bool plainCodes; // codes 0 to modelVariables - 1, each once
};

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid while a test loops over it.
const std::vector<PanelTableCase>& panelTableCases() {
    static const std::vector<PanelTableCase> cases = {
        {"NURIL", [] { return new XCDriverVarsDeviceNURIL(); }, 4, true},
        {"NIFIRCPM", [] { return new XCDriverVarsDeviceNIFIRCPM(); }, 26, false},
        {"NIFIR", [] { return new XCDriverVarsDeviceNIFIR(); }, 11, false},
        {"TOREL", [] { return new XCDriverVarsDeviceTOREL(); }, 26, true},
        {"LG", [] { return new XCDriverVarsDeviceLG(); }, 13, true},
        {"JATE", [] { return new XCDriverVarsDeviceJATE(); }, 89, true},
        {"PANAD", [] { return new XCDriverVarsDevicePANAD(); }, 242, true},
    };
    return cases;
}

// Counts what a plain XCDriverVarsDevice creates by itself. Measuring it here keeps the model
// counts right when a variable is added to the base: PANAD's total is this count plus 242.
size_t panelBaseCount() {
    XCDriverVarsDevice base;
    base.createVariables();
    return base.variableCount();
}

// Sorting the keys and indenting through jq makes the comparison independent of the order in which
// an object's members were written; arrays keep their order. A dump that jq rejects becomes a text
// that is no JSON, so the comparison with the golden file shows the refusal.
std::string panelJqSorted(const std::string& json) {
    const ProgramResult r = runProgram({"/usr/bin/jq", "-S", "."}, json, 30000);
    return r.exitCode == 0 ? r.output : "<jq refused the dump>";
}

std::string panelDescription(XCDriverVars& table, const wchar_t* name) {
    XCVSVariable* v = table.findVariableByName(name);
    VariableInfo info;
    if (v == nullptr || !table.getVariableInfo(v->getCode(), info) || info.description == nullptr)
        return "<none>";
    return info.description;
}

// The number is padded with zeros to five digits: 573 gives IDS_00573, while 24501 stays as it is.
// The longest text an int can give still fits the 40 characters.
std::string panelId(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "<textId>IDS_%05d</textId>", n);
    return text;
}

} // namespace

// The whole of each table against the dump kept beside this test. With
// TELVARO_UPDATE_GOLDEN set the dump is written instead, to be read against
// the device's published list before it is committed.
TEST(PanelMeterTables, EachTableMatchesItsGoldenDump) {
    const size_t base = panelBaseCount();
    for (const PanelTableCase& c : panelTableCases()) {
        SCOPED_TRACE(c.model);
        // Takes over the table that make() allocated, so it is deleted at the end of each pass,
        // also when an assertion or the continue leaves early.
        std::unique_ptr<XCDriverVarsDevice> table(c.make());
        // A failure here ends the whole test, and the models after this one are not looked at; the
        // EXPECT checks below let the loop go on.
        ASSERT_TRUE(table->createVariables());
        EXPECT_EQ(base + c.modelVariables, table->variableCount());
        // Together with the count above, this shows that no code in the run is skipped. For PANAD
        // the codes are 0 to 241. The NIFIR tables are left out because most of their codes are
        // packed and do not run from 0.
        if (c.plainCodes) {
            for (uint32_t code = 0; code < c.modelVariables; ++code)
                EXPECT_NE(nullptr, table->getVariable(code)) << "no variable with code " << code;
        }
        const std::string dump = panelJqSorted(tableJson(*table));
        const std::string path =
            std::string(TELVARO_SOURCE_DIR) + "/tests/drivers/panel_meters/golden/" + c.model + ".json";
        // Only the presence of the variable counts, so an empty value switches to writing too. The
        // continue then skips the rebuild check as well as the comparison.
        if (std::getenv("TELVARO_UPDATE_GOLDEN") != nullptr) {
            std::ofstream(path, std::ios::binary) << dump;
            continue;
        }
        // A golden file that cannot be opened leaves the text empty, which shows up as a
        // difference from the dump.
        std::ifstream in(path);
        std::stringstream golden;
        golden << in.rdbuf();
        EXPECT_SAME_TEXT(golden.str(), dump);
        // A rebuild gives the same table again.
        table->rebuild();
        // Compared with the first dump and not with the golden text, so a rebuild that doubles or
        // loses variables is told apart from a table that merely differs from its file.
        EXPECT_EQ(dump, panelJqSorted(tableJson(*table)));
    }
}

TEST(PanelMeterTables, RecordCodesDecimalsAndDescriptionsTheDevicesRelyOn) {
    XCDriverVarsDeviceTOREL torel;
    XCDriverVarsDeviceLG lg;
    XCDriverVarsDeviceJATE jate;
    XCDriverVarsDevicePANAD panad;
    XCDriverVarsDeviceNIFIR nifir;
    XCDriverVarsDeviceNIFIRCPM cpm;
    XCDriverVarsDeviceNURIL nuril;
    for (XCDriverVarsDevice* t :
         std::initializer_list<XCDriverVarsDevice*>{&torel, &lg, &jate, &panad, &nifir, &cpm, &nuril})
        ASSERT_TRUE(t->createVariables());

    // A store type of 0 is a real one: PANAD's VAI is stored with type 0 under record code 45.
    // Only -1 stands for a variable that is not stored, and its storeCode is then ignored. The
    // NIFIRCPM rows leave the code unchecked with -1.
    const struct {
        const char* what;
        XCDriverVars* table;
        const wchar_t* name;
        int64_t code;      // -1: not checked
        int32_t storeType; // -1: not stored
        int32_t storeCode;
        int32_t decimals;
        int32_t displayDecimals;
    } rows[] = {
        {"TOREL NAE between IE and AE", &torel, L"NAE", 3, 0x8000, 47, 3, 1},
        {"TOREL partial not stored", &torel, L"PAE", 6, -1, 0, 3, 1},
        {"TOREL output", &torel, L"DO1", 24, -1, 0, 0, 0},
        {"LG current keeps 3 decimals, shows 1", &lg, L"AI1", 1, 0x1000, 8, 3, 1},
        {"LG frequency", &lg, L"HZMX", 7, 0x5000, 144, 1, 1},
        {"JATE tariff 1 of the exported energy", &jate, L"NAET1", 9, 0x8000, 2004, 3, 1},
        {"JATE exported energy", &jate, L"NAE", 3, 0x8000, 2076, 3, 1},
        {"JATE inductive tariff before capacitive", &jate, L"IET1", 7, 0x8000, 2001, 3, 1},
        {"JATE capacitive tariff", &jate, L"CET1", 8, 0x8000, 2002, 3, 1},
        {"JATE capacitive total before inductive", &jate, L"CE", 1, 0x8000, 2074, 3, 1},
        {"JATE end reading", &jate, L"NCET2E", 66, -1, 0, 3, 1},
        {"JATE pulse counter", &jate, L"C2", 84, 0x1000, 1751, 0, 0},
        {"PANAD apparent power total stored with type 0", &panad, L"VAI", 9, 0, 45, 3, 1},
        {"PANAD apparent maximum of phase 1", &panad, L"VAMX1", 54, 0x1000, 1109, 3, 1},
        {"PANAD apparent maximum total", &panad, L"VAMX", 57, 0, 145, 3, 1},
        {"PANAD leakage current", &panad, L"AELI", 220, 0x1000, 1790, 3, 1},
        {"PANAD voltage keeps its decimal", &panad, L"VI1", 0, 0x1000, 4, 1, 1},
        {"PANAD power factor keeps 2", &panad, L"NPFMN3", 140, 0, 241, 2, 2},
        {"PANAD reading at the end", &panad, L"NVAEE", 203, -1, 0, 3, 3},
        {"PANAD exported demand", &panad, L"NMDI", 215, 0x1000, 900, 3, 1},
        {"NIFIR pulse weight plain code", &nifir, L"PULSEW2", 1, -1, 0, 0, 0},
        {"NIFIRCPM exported energy", &cpm, L"NAE", -1, 0x8000, 2076, 3, 3},
        {"NIFIRCPM capacity", &cpm, L"NCAPACITY", -1, 0x8000, 3989, 1, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        XCVSVariable* v = r.table->findVariableByName(r.name);
        ASSERT_NE(nullptr, v);
        if (r.code >= 0) {
            EXPECT_EQ(static_cast<uint32_t>(r.code), v->getCode());
        }
        XCVSStoreInfo* store = v->getStoreInfo();
        // A variable without store information and one whose type is kNotStored both count as not
        // stored.
        const bool stored = store != nullptr && store->getStoreType() != XCDriverVars::kNotStored;
        EXPECT_EQ(r.storeType >= 0, stored);
        // The second condition matters when the expectation above has failed: the store may then
        // be null and must not be read.
        if (r.storeType >= 0 && stored) {
            EXPECT_EQ(r.storeType, store->getStoreType());
            EXPECT_EQ(r.storeCode, store->getStoreCode());
        }
        const VariableRow row = rowOf(*v);
        EXPECT_EQ(r.decimals, row.decimals);
        EXPECT_EQ(r.displayDecimals, row.displayDecimals);
    }

    // Every NIFIR variable but the pulse weights has a packed code.
    for (XCDriverVars* t : {static_cast<XCDriverVars*>(&nifir), static_cast<XCDriverVars*>(&cpm)})
        for (const VariableRow& row : rowsOf(*t))
            if (row.name != L"NAME" && row.name != L"DESCRIPTION" && row.name != L"VDTTM" &&
                row.name != L"STATUS") {
                // rfind from position 0 gives 0 only for a name that begins with PULSEW, so the
                // check works both ways: PULSEW2 must have a plain code, and the other names that
                // reach this line must have a packed one.
                EXPECT_EQ(row.name.rfind(L"PULSEW", 0) != 0, isStructuredCode(row.code)) << row.code;
            }

    // Descriptions: the outputs and inputs of the PANAD count from 0; the
    // pulse counters' readings differ by their number only; the active
    // tariff has none.
    EXPECT_EQ("<textParams>" + panelId(573) + "<paramInteger>0</paramInteger></textParams>",
              panelDescription(panad, L"DO1"));
    // The parameter is one less than the number in the name: DI10 carries 9, as DO1 carries 0
    // above.
    EXPECT_EQ("<textParams>" + panelId(572) + "<paramInteger>9</paramInteger></textParams>",
              panelDescription(panad, L"DI10"));
    EXPECT_EQ(panelId(24501) + "<textStr> </textStr>" + panelId(155) + "<textStr> -</textStr>",
              panelDescription(panad, L"NAPI3"));
    EXPECT_EQ(panelId(135), panelDescription(panad, L"HZI"));
    EXPECT_EQ(panelId(271) + "<textStr> </textStr>" + panelId(338) + "<textStr> </textStr>" + panelId(156) +
                  "<textStr> -</textStr>",
              panelDescription(panad, L"NMDMX"));
    std::string c1b = panelDescription(jate, L"C1B"), c2b = panelDescription(jate, L"C2B");
    EXPECT_NE(c1b, c2b);
    const size_t at = c1b.find("<paramInteger>1</paramInteger>");
    ASSERT_NE(std::string::npos, at);
    // 30 is the length of the element being replaced: 14 characters for the opening tag, 1 for the
    // digit and 15 for the closing tag. The replacement has the same length, and the rest of the
    // text must then agree exactly.
    EXPECT_EQ(c2b, c1b.replace(at, 30, "<paramInteger>2</paramInteger>"));
    EXPECT_EQ(panelId(167) + "<textStr> </textStr>" + panelId(219) + "<textStr> </textStr>" + panelId(34452),
              panelDescription(jate, L"IET2B"));
    // Without a description of its own the variable shows its name.
    EXPECT_EQ("<textStr>ACTTARIFF</textStr>", panelDescription(jate, L"ACTTARIFF"));

    // The analogue input and its extremes are in degrees Celsius.
    const int32_t celsius = getUserUnitCode(XCWString(L"\u00B0C"));
    for (const wchar_t* name : {L"AII1", L"AIMX1", L"AIMN1"}) {
        const VariableRow row = rowOf(*panad.findVariableByName(name));
        EXPECT_EQ(celsius, row.unit);
        EXPECT_EQ(3, row.aggregation) << "averaged, the extremes too";
    }
    // Forceable: the outputs and the NURIL's state word, nothing else of
    // the NURIL.
    EXPECT_TRUE(rowOf(*lg.findVariableByName(L"DO1")).flags.back() >= 3);
    EXPECT_EQ(0x1008, rowOf(*lg.findVariableByName(L"DO1")).type);
    for (const wchar_t* name : {L"RC", L"RN", L"RT", L"ST"}) {
        const std::vector<int> flags = rowOf(*nuril.findVariableByName(name)).flags;
        // The wstring on one side makes this a comparison of the characters and not of two
        // pointers. Flag 3 must be present for ST and absent for the three readings.
        EXPECT_EQ(name == std::wstring(L"ST"), std::find(flags.begin(), flags.end(), 3) != flags.end());
    }
}

// The edit type is an input of the request and can change the answer for the same variable: ST
// gives its six states with 0, but the two commands 16 and 17 with 1.
TEST(PanelMeterTables, RangesAndChoicesByCode) {
    XCDriverVarsDeviceTOREL torel;
    XCDriverVarsDeviceLG lg;
    XCDriverVarsDeviceJATE jate;
    XCDriverVarsDevicePANAD panad;
    XCDriverVarsDeviceNIFIR nifir;
    XCDriverVarsDeviceNIFIRCPM cpm;
    XCDriverVarsDeviceNURIL nuril;
    for (XCDriverVarsDevice* t :
         std::initializer_list<XCDriverVarsDevice*>{&torel, &lg, &jate, &panad, &nifir, &cpm, &nuril})
        ASSERT_TRUE(t->createVariables());
    const std::vector<int32_t> onOff = {0, 1};
    const std::vector<int32_t> none;
    const std::vector<int32_t> nurilStates = {0, 1, 2, 4, 8, 10};
    const std::vector<int32_t> nurilCommands = {16, 17};

    const struct {
        const char* what;
        XCDriverVars* table;
        const wchar_t* name;
        int editType;
        bool answered;
        std::vector<int32_t> values;
    } cases[] = {
        {"PANAD output", &panad, L"DO1", 0, true, onOff},
        {"PANAD last output", &panad, L"DO10", 0, true, onOff},
        {"PANAD state word", &panad, L"STATE", 0, true, none},
        {"PANAD input", &panad, L"DI1", 0, true, none},
        {"TOREL output", &torel, L"DO2", 0, true, onOff},
        {"TOREL energy", &torel, L"AE", 0, true, none},
        {"LG output", &lg, L"DO1", 0, true, onOff},
        {"JATE input, although not forceable", &jate, L"DI1", 0, true, onOff},
        {"JATE counter", &jate, L"C1", 0, true, none},
        {"NIFIR output without its family's options", &nifir, L"DO1", 0, true, none},
        {"NIFIRCPM reset command", &cpm, L"RSTENERGY", 0, true, none},
        {"NURIL state shown", &nuril, L"ST", 0, true, nurilStates},
        {"NURIL state forced", &nuril, L"ST", 1, true, nurilCommands},
        {"NURIL reading shown", &nuril, L"RC", 0, true, none},
        {"NURIL reading cannot be forced", &nuril, L"RC", 1, false, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XCVSVariable* v = c.table->findVariableByName(c.name);
        ASSERT_NE(nullptr, v);
        // A fresh structure for every case, so that values left from one answer cannot pass for
        // the next one's. The edit type has to be set before the call.
        VariableInfo info;
        info.editType = c.editType;
        ASSERT_EQ(c.answered, c.table->getVariableInfoWithRange(v->getCode(), info));
        // A refused request has no range or choices to check.
        if (!c.answered)
            continue;
        EXPECT_EQ(c.values, info.enumValues);
        // Values and texts are parallel lists, so the text at an index belongs to the value at
        // that index.
        EXPECT_EQ(c.values.size(), info.enumTexts.size());
        EXPECT_EQ(1, info.freeRange);
        // A variable without choices gets the open range from 0 to DBL_MAX; for one with choices
        // the limits are not checked here.
        if (c.values.empty()) {
            EXPECT_EQ(0.0, info.minimum);
            EXPECT_EQ(DBL_MAX, info.maximum);
        }
    }
    VariableInfo shown;
    ASSERT_TRUE(panad.getVariableInfoWithRange(XCDriverVarsDevicePANAD::kCodeDO1, shown));
    // Text 607 belongs to value 0 and text 608 to value 1, in the order of the choices checked
    // above.
    EXPECT_EQ(panelId(607), std::string(shown.enumTexts[0].data()));
    EXPECT_EQ(panelId(608), std::string(shown.enumTexts[1].data()));
    VariableInfo command;
    command.editType = 1;
    ASSERT_TRUE(nuril.getVariableInfoWithRange(XCDriverVarsDeviceNURIL::kCodeST, command));
    // The forced state word has the texts of its commands: 24544 for 16 and 32180 for 17.
    EXPECT_EQ(panelId(24544), std::string(command.enumTexts[0].data()));
    EXPECT_EQ(panelId(32180), std::string(command.enumTexts[1].data()));
    // An unknown code is no variable.
    VariableInfo missing;
    // The code just past the table's last one is the nearest that must be refused.
    EXPECT_FALSE(panad.getVariableInfoWithRange(XCDriverVarsDevicePANAD::kCodeLast + 1, missing));
}
