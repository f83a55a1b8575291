#include "DriverJsonFixture.h"

#include "model/tables/packVariableCode.h"

#include <cmath>

namespace {

// The one described variable of a two-block description (so that no group
// forming takes place); the second block holds a plain variable.
std::string twoBlocks(const std::string& variable, const std::string& header = "") {
    return descriptionJson(blockJson(header, {variable}) + ", " +
                           blockJson("", {variableJson({{"Name", "\"P\""}})}));
}

} // namespace

TEST_F(DriverJsonTest, FactorsAreReadFromTextAndFromNumbersWithOrWithoutDecimalPoint) {
    const struct {
        const char* json;
        double factor;
        bool logged; // "Factor was not read from JSON config file!"
    } cases[] = {
        {"\"1000\"", 0.001, false}, {"1000.0", 0.001, false},      {"1000", 0.001, false},
        {"\"0.1\"", 10.0, false},   {"\"0x10\"", 1.0 / 16, false}, {"\" 4abc\"", 0.25, false},
        {"-2", -0.5, false},        {"\"0\"", 0.0, true},          {"0", 0.0, true},
        {"\"abc\"", 0.0, true},     {"true", 0.0, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string token = type("_" + std::to_string(n++));
        describe(token, twoBlocks(variableJson({{"Factor", c.json}})));
        const size_t before = occurrences(logText(), "ERR    : Factor was not read from JSON config file!");
        const DriverConfigRecord r = load(token);
        EXPECT_DOUBLE_EQ(r.modbusBlocks[0].variables[0].factor, c.factor) << c.json;
        EXPECT_EQ(occurrences(logText(), "ERR    : Factor was not read from JSON config file!") - before,
                  c.logged ? 1u : 0u)
            << c.json;
    }
}

TEST_F(DriverJsonTest, MinimumAndMaximumReadHexAndAZeroMaximumMeansUnbounded) {
    const struct {
        std::vector<std::pair<std::string, std::string>> keys;
        double minimum;
        double maximum;
        std::vector<std::string> logged;
    } cases[] = {
        {{}, 0.0, 0.0, {}},
        {{{"Minimum", "\"-5.5\""}, {"Maximum", "\"250\""}}, -5.5, 250.0, {}},
        {{{"Maximum", "\"0x10\""}},
         0.0,
         16.0,
         {"ERR    : Hex value in json document for maximun of variable 'MX'!"}},
        {{{"Minimum", "\"0x8\""}},
         8.0,
         0.0,
         {"ERR    : Hex value in json document for minimum of variable 'MX'!"}},
        {{{"Maximum", "\"0\""}},
         0.0,
         4503599627370495.0,
         {"ERR    : Maximum of variable 'MX' forced to (2^52)-1 !"}},
        {{{"Maximum", "\"none\""}},
         0.0,
         4503599627370495.0,
         {"Maximum of variable 'MX' forced to (2^52)-1 !"}},
        // Numbers are read as numbers, not as empty texts.
        {{{"Minimum", "-3"}, {"Maximum", "400"}}, -3.0, 400.0, {}},
        {{{"Maximum", "12.5"}}, 0.0, 12.5, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string token = type("_" + std::to_string(n++));
        auto keys = c.keys;
        keys.push_back({"Name", "\"MX\""});
        describe(token, twoBlocks(variableJson(keys)));
        const std::string before = logText();
        const DriverConfigRecord r = load(token);
        const std::string added = logText().substr(before.size());
        EXPECT_EQ(r.modbusBlocks[0].variables[0].minimum, c.minimum) << n;
        EXPECT_EQ(r.modbusBlocks[0].variables[0].maximum, c.maximum) << n;
        for (const std::string& line : c.logged)
            EXPECT_EQ(occurrences(added, line), 1u) << line;
        if (c.logged.empty()) {
            EXPECT_EQ(occurrences(added, "variable 'MX'"), 0u) << n;
        }
    }
}

TEST_F(DriverJsonTest, VariableFieldsAndTheirCode) {
    const std::string token = type();
    describe(token, twoBlocks(variableJson({{"Name", "\"PIN2\""},
                                            {"Balance", "\"GENERATED\""},
                                            {"Cardinal", "\" 12\""},
                                            {"contractNumber", "\"3x\""},
                                            {"Family", "\"ACTIVE_POWER\""},
                                            {"Address", "\"40001\""},
                                            {"NumReg", "2"},
                                            {"Type", "\"FLOAT32\""},
                                            {"Phase", "\"L2\""},
                                            {"sample", "\"INCREMENTAL\""},
                                            {"Tariff", "\"TOTAL\""},
                                            {"ValueType", "\"MAX\""},
                                            {"stdType", "\"ENERGY\""},
                                            {"pssUnits", "\"W\""},
                                            {"pssUnitsFactor", "\"1000.0\""},
                                            {"sampleMode", "\"DIFFERENTIAL\""},
                                            {"stdCode", "\"-4\""},
                                            {"decimals", "3"},
                                            {"titleIDS", "818"},
                                            {"forced", "\"YES\""},
                                            {"refresh", "\"NO\""},
                                            {"DefaultValue", "\"7\""},
                                            {"Group", "\"abc\""}})));
    const DriverConfigVariable v = load(token).modbusBlocks[0].variables[0];
    EXPECT_EQ(text(v.name), "PIN2");
    EXPECT_EQ(v.balance, 1);
    EXPECT_EQ(v.cardinal, 12);
    EXPECT_EQ(v.contract, 3);
    EXPECT_EQ(v.family, 7);
    EXPECT_EQ(v.address, 40001);
    EXPECT_EQ(v.registerCount, 2);
    EXPECT_EQ(v.dataType, 4);
    EXPECT_EQ(v.phase, 2);
    EXPECT_EQ(v.sample, 3);
    EXPECT_EQ(v.tariff, 0);
    EXPECT_EQ(v.valueType, 2);
    EXPECT_EQ(v.stdType, 32768);
    EXPECT_EQ(v.unit, 4);
    EXPECT_EQ(v.unitFactor, 3);
    EXPECT_EQ(v.sampleMode, 8);
    EXPECT_EQ(v.stdCode, -4);
    EXPECT_EQ(v.decimals, 3);
    EXPECT_EQ(v.titleIds, 818);
    EXPECT_EQ(v.forceable, 1);
    EXPECT_EQ(v.refresh, 0);
    EXPECT_EQ(text(v.defaultValue), "7");
    EXPECT_EQ(v.group, 0);
    EXPECT_EQ(v.codeFlag, 1);
    // flag, MAX, L2, tariff 0, contract 3, generated, incremental, 12, 7.
    EXPECT_EQ(v.variableCode(),
              0x80000000u | (2u << 29) | (2u << 26) | (3u << 19) | (1u << 18) | (3u << 16) | (12u << 9) | 7u);
}

TEST_F(DriverJsonTest, UnusedVariablesAreDroppedBeforeAnyOtherKey) {
    const std::string token = type();
    describe(token,
             twoBlocks(variableJson({{"Name", "\"KEEP\""}, {"used", "\"YES\""}}) + ", {\"used\": \"NO\"}, " +
                       variableJson({{"Name", "\"ALSO\""}, {"used", "\"maybe\""}})));
    const DriverConfigRecord r = load(token);
    ASSERT_EQ(r.modbusBlocks[0].variables.size(), 2u);
    EXPECT_EQ(text(r.modbusBlocks[0].variables[0].name), "KEEP");
    EXPECT_EQ(text(r.modbusBlocks[0].variables[1].name), "ALSO");
}

TEST_F(DriverJsonTest, ABlockFunctionReplacesTheReadFunctionButNotTheVariablesWriteFunction) {
    const std::string token = type();
    const std::string vars =
        variableJson({{"Name", "\"SP\""},
                      {"forced", "\"YES\""},
                      {"readFunction", "\"RD(0x04)\""},
                      {"writeFunction", "\"WR(0x10)\""}}) +
        ", " + variableJson({{"Name", "\"RO\""}, {"readFunction", "\"RD(0x04)\""}}) + ", " +
        variableJson(
            {{"Name", "\"ODD\""}, {"readFunction", "\"RD(0x07)\""}, {"writeFunction", "\"WR(0x06)\""}});
    describe(token,
             descriptionJson(blockJson("\"modbusInstructionId\": 3", {vars}) + ", " + blockJson("", {vars})));
    const DriverConfigRecord r = load(token);
    const struct {
        size_t block, variable;
        int32_t read, write;
    } cases[] = {
        {0, 0, 3, 16}, {0, 1, 3, 0}, {0, 2, 3, 6}, // the block's function 3 reads everything
        {1, 0, 4, 16}, {1, 1, 4, 0}, {1, 2, 0, 6}, // a name outside the list counts as absent
    };
    for (const auto& c : cases) {
        const DriverConfigVariable& v = r.modbusBlocks[c.block].variables[c.variable];
        EXPECT_EQ(v.readFunction, c.read) << text(v.name) << " in block " << c.block;
        EXPECT_EQ(v.writeFunction, c.write) << text(v.name) << " in block " << c.block;
    }
}

TEST_F(DriverJsonTest, ASingleBlockIsReadInRunsOfEqualGroup) {
    const std::string token = type();
    describe(token,
             descriptionJson(blockJson(
                 "\"firstRegister\": 999, \"NumReg\": 50, \"modbusInstructionId\": 3",
                 {variableJson({{"Name", "\"A\""},
                                {"Address", "10"},
                                {"NumReg", "2"},
                                {"Group", "1"},
                                {"readFunction", "\"RD(0x04)\""},
                                {"refresh", "\"NO\""}}),
                  variableJson({{"Name", "\"B\""}, {"Address", "12"}, {"NumReg", "2"}, {"Group", "\"1\""}}),
                  variableJson({{"Name", "\"C\""},
                                {"Address", "20"},
                                {"NumReg", "1"},
                                {"Group", "2"},
                                {"refresh", "\"NO\""}}),
                  variableJson({{"Name", "\"D\""}, {"Address", "30"}, {"NumReg", "4"}, {"Group", "1"}})})));
    const DriverConfigRecord r = load(token);
    const struct {
        int32_t firstRegister, registerCount;
        bool withoutRefresh;
        std::vector<std::string> names;
    } expected[] = {
        {10, 4, false, {"A", "B"}},
        {20, 1, true, {"C"}},
        {30, 4, false, {"D"}},
    };
    ASSERT_EQ(r.modbusBlocks.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const DriverConfigModbusBlock& b = r.modbusBlocks[i];
        EXPECT_EQ(b.firstRegister, expected[i].firstRegister) << i;
        EXPECT_EQ(b.registerCount, expected[i].registerCount) << i;
        EXPECT_EQ(b.instructionId, -1) << i;
        EXPECT_EQ(b.withoutRefresh, expected[i].withoutRefresh) << i;
        std::vector<std::string> names;
        for (const DriverConfigVariable& v : b.variables)
            names.push_back(text(v.name));
        EXPECT_EQ(names, expected[i].names) << i;
    }
    // The replaced block's function still set the variables' read function.
    EXPECT_EQ(r.modbusBlocks[0].variables[0].readFunction, 3);
}

TEST_F(DriverJsonTest, EnergyVariablesBecomeThreeAtTheEndOfTheirBlock) {
    const std::string token = type();
    describe(token, twoBlocks(variableJson({{"Name", "\"EA\""},
                                            {"Family", "\"ACTIVE_ENERGY\""},
                                            {"sample", "\"ENERGY\""},
                                            {"Address", "40"},
                                            {"NumReg", "2"},
                                            {"stdCode", "5"},
                                            {"sampleMode", "\"MAX\""}}) +
                              ", " +
                              variableJson(
                                  {{"Name", "\"NOFAM\""}, {"Family", "\"NONE\""}, {"sample", "\"ENERGY\""}}) +
                              ", " + variableJson({{"Name", "\"AFTER\""}})));
    const DriverConfigRecord r = load(token);
    const std::vector<DriverConfigVariable>& vars = r.modbusBlocks[0].variables;
    const struct {
        const char* name;
        int32_t sample, sampleMode, stdCode;
        uint8_t refresh;
    } expected[] = {
        {"EA", 0, 1, 5, 1},    {"NOFAM", 7, 0, -1, 1}, {"AFTER", 0, 0, -1, 1},
        {"EAB", 1, 11, -1, 0}, {"EAE", 2, 7, -1, 0},
    };
    ASSERT_EQ(vars.size(), 5u);
    for (size_t i = 0; i < vars.size(); ++i) {
        EXPECT_EQ(text(vars[i].name), expected[i].name);
        EXPECT_EQ(vars[i].sample, expected[i].sample) << expected[i].name;
        EXPECT_EQ(vars[i].sampleMode, expected[i].sampleMode) << expected[i].name;
        EXPECT_EQ(vars[i].stdCode, expected[i].stdCode) << expected[i].name;
        EXPECT_EQ(vars[i].refresh, expected[i].refresh) << expected[i].name;
    }
    for (size_t i : {3u, 4u}) {
        EXPECT_EQ(vars[i].address, 40);
        EXPECT_EQ(vars[i].registerCount, 2);
        EXPECT_EQ(vars[i].family, 20);
    }
    // The three carry three distinct codes, and each is found by its own.
    EXPECT_NE(vars[0].variableCode(), vars[3].variableCode());
    EXPECT_NE(vars[3].variableCode(), vars[4].variableCode());
    for (size_t i : {0u, 3u, 4u})
        EXPECT_EQ(text(r.findVariableByCode(vars[i].variableCode()).name), text(vars[i].name));
    EXPECT_EQ(occurrences(logText(), "EMERG  : Detected ENERGY variable 'EA'! Doing 1->3..."), 1u);
    EXPECT_EQ(occurrences(logText(), "NOFAM"), 0u);
}

TEST_F(DriverJsonTest, DescribedVariablesAreFoundByTheirCode) {
    const std::string token = type();
    describe(token,
             descriptionJson(
                 blockJson("", {variableJson({{"Name", "\"V1\""}, {"Phase", "\"L1\""}}),
                                variableJson({{"Name", "\"ABS\""},
                                              {"Family", "\"CURRENT\""},
                                              {"sample", "\"ABSOLUTE\""}})}) +
                 ", " +
                 blockJson("", {variableJson({{"Name", "\"V2\""}, {"Phase", "\"L2\""}, {"Factor", "\"10\""}}),
                                variableJson({{"Name", "\"V2again\""}, {"Phase", "\"L2\""}})})));
    const DriverConfigRecord r = load(token);
    const uint32_t v2 = packVariableCode(1, 1, 2, 0, 0, 0, 0, 0, 1);
    const struct {
        uint32_t code;
        const char* name; // "" for the cleared record
    } cases[] = {
        {packVariableCode(1, 1, 1, 0, 0, 0, 0, 0, 1), "V1"},
        {v2, "V2"}, // the first match wins
        {packVariableCode(1, 1, 3, 0, 0, 0, 0, 0, 1), ""},
        {v2 & 0x7FFFFFFFu, ""}, // the device flag is compared too
        // sample 4 does not fit its two bits: the packed code reads as
        // STANDARD, which no described variable of that family has.
        {packVariableCode(1, 1, 1, 0, 0, 0, 4, 0, 4), ""},
        {r.modbusBlocks[0].variables[1].variableCode(), ""},
    };
    for (const auto& c : cases) {
        const DriverConfigVariable found = r.findVariableByCode(c.code);
        EXPECT_EQ(text(found.name), c.name) << std::hex << c.code;
        if (*c.name == '\0') {
            EXPECT_EQ(found.factor, 0.0);
            EXPECT_EQ(found.codeFlag, 0);
            EXPECT_EQ(found.address, 0);
        }
    }
    EXPECT_DOUBLE_EQ(r.findVariableByCode(v2).factor, 0.1);
}
