/*
 * Builds the argument list that makes a Modbus slave script answer as one analyser, and holds the
 * JSON description that names the variables to be read from it. A test sets the public fields
 * first and then calls args, which turns them and a fixed set of literal values into flag and text
 * pairs. The two halves are tied only by register numbers: a block's start and length in the JSON
 * have to match what args serves, so an address or layout changed on one side needs the same
 * change on the other.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A JANON analyser for the Modbus slave script (tests/peers): its request
// log, its identification, slots and set-up registers, and the three blocks
// of the description kJanonDescription (input registers 0-5, holding
// registers 100-107, discrete input 200).
struct JanonFixture {
    // Defaults describe one consistent device, so a test overrides just the fields it is about.
    // The 32-bit fields take two registers each, high word first: 554 is served as 0 and 554.
    uint32_t identity = 554;  // 61450-61451
    unsigned fixedWindow = 1; // 10061
    uint32_t slot1 = 0;       // 13802-13803
    uint32_t slot2 = 557;     // 13804-13805
    // Demand: present and maximum active power (thousandths of kW), the
    // reactive demand and DO1's mode.
    int32_t demand = 2500;
    // Set independently of demand; nothing here raises the maximum when a test raises the present
    // value.
    int32_t demandMaximum = 4000;
    int32_t reactiveDemand = 700;
    // Served twice, at holding register 106 inside the third-function block and at 20000, so both
    // places agree on the mode.
    unsigned outputMode1 = 0;

    // The fields are formatted into strings at the time of the call, so a field changed afterwards
    // has no effect on a list already returned. The log path goes in unchanged as the value of its
    // flag.
    std::vector<std::string> args(const std::string& log) const {
        std::vector<std::string> a = {"--log", log};
        // Turns a run of consecutive registers into one text, the first address followed by
        // comma-separated values. With the default slots, the call for 13802 gives
        // "13802=0,0,0,557". Each value is cut to 16 bits, so a wider number has to be split
        // before it gets here.
        auto regs = [&a](int first, const std::vector<uint32_t>& values) {
            std::string text = std::to_string(first) + "=";
            for (size_t i = 0; i < values.size(); ++i)
                text += (i ? "," : "") + std::to_string(values[i] & 0xFFFF);
            // The flag has to come directly before its text, and is repeated for each run.
            a.push_back("--registers");
            a.push_back(text);
        };
        // High word first, the order used for all 32-bit values here: 70000 becomes 1 and 4464.
        auto pair = [](uint32_t v) { return std::vector<uint32_t>{v >> 16, v & 0xFFFF}; };
        regs(61450, pair(identity));
        regs(10061, {fixedWindow});
        regs(10018, {4});
        regs(13802, {slot1 >> 16, slot1 & 0xFFFF, slot2 >> 16, slot2 & 0xFFFF});
        regs(10041, {7, 0, 9600});
        regs(49800, {2, 10, 3, 0, 0x4A41, 0x4E31}); // version 2.10.3, model "JAN1"
        regs(49810, {11});
        regs(49820, {12});
        // Block 1: V1 230.1 V, I1 5.0 A (UINT32 thousandths), V2 231.2 V.
        regs(0, {2301, 0, 5000, 2312, 0, 0});
        // Block 2: the demand, its maximum, the reactive demand (INT32
        // thousandths) and DO1's mode.
        std::vector<uint32_t> block2;
        // Each value fills two registers, so this order fixes the addresses 100, 102 and 104 that
        // the description gives to MDAPIT1, MDAPMXT1 and MDRPIT1.
        for (int32_t v : {demand, demandMaximum, reactiveDemand}) {
            // The cast keeps the two's complement bits, so a negative demand survives the split:
            // -1 is served as 65535 and 65535.
            const std::vector<uint32_t> p = pair(static_cast<uint32_t>(v));
            block2.insert(block2.end(), p.begin(), p.end());
        }
        block2.push_back(outputMode1);
        // Fills register 107, which no variable uses, because the description reads eight
        // registers from 100. The defaults give "100=0,2500,0,4000,0,700,0,0".
        block2.push_back(0);
        regs(100, block2);
        a.push_back("--bits");
        a.push_back("200=1");
        // Set-up: transformation ratios 1000.0 / 400.0 / 250.0 / 5.0
        // (floats), password 4321, speed 9600 and the rest.
        regs(10000, {0x447A, 0, 0x43C8, 0, 0x437A, 0, 0x40A0, 0});
        // Covers 10061 a second time; using the same field keeps it equal to the value given
        // above.
        regs(10060, {15, fixedWindow});
        regs(10903, {0, 4321});
        regs(10012, {0x4366, 0}); // 230.0
        regs(10016, {50});
        regs(10100, std::vector<uint32_t>(8, 0));
        regs(10118, std::vector<uint32_t>(8, 0));
        regs(10200, {0x3E80, 0, 0, 0, 0, 0, 0, 0}); // 0.25
        regs(10218, std::vector<uint32_t>(8, 0));
        // Two ASCII characters per register, high byte first, with a zero byte filling the last
        // one.
        regs(10236, {0x4555, 0x5200}); // "EUR"
        regs(10253, {30});
        regs(10909, {4});
        // Fourteen registers end at 10953, so 10954 is not set here and 10955 gets its own call.
        regs(10940, std::vector<uint32_t>(14, 0));
        regs(10955, {10});
        regs(23004, {2});
        regs(5000, {0, 1, 0});
        regs(20000, {outputMode1});
        regs(20020, {5});
        // These addresses are not consecutive, so each one needs a run of its own.
        for (int reg : {50000, 50020, 50040, 50060, 51000, 51020, 51040, 51060, 50400, 50412, 50424, 50436,
                        51400, 51412, 51424, 51437})
            regs(reg, {0});
        regs(54080, {3, 0, 0, 0, 20000, 1});
        a.push_back("--bits");
        a.push_back("6018=1");
        // Room for the coils of the outputs and counter resets.
        a.push_back("--bits");
        a.push_back("51970=0");
        return a;
    }
};

// The description: three blocks, read with functions 4, 3 and 2.
inline const char* janonDescriptionText() {
    // A raw string: a comment placed inside it would become part of the JSON, and the text ends at
    // the first closing parenthesis followed by a quote. Each variable's Address and NumReg must
    // stay within its block; AI1, for example, takes registers 1 and 2 of the six read from 0.
    // Factor gives the scale of the raw number: 2301 with Factor 10 stands for 230.1 V.
    return R"({
  "info": {"driverName": "JANON", "driverId": 97, "familyType": "ANALYZER", "firstLevel": false,
           "allowAnalogView": true, "allowTextView": true},
  "modbusBlocks": [
    {"firstRegister": 0, "NumReg": 6, "modbusInstructionId": 4, "vars": [
      {"Name": "VI1", "Balance": "NONE", "Cardinal": 0, "contractNumber": 0, "Factor": "10",
       "Family": "VOLTAGE_PN", "Address": 0, "NumReg": 1, "Type": "UINT16", "Phase": "L1",
       "sample": "STANDARD", "Tariff": "NONE", "ValueType": "INST", "stdType": "DOUBLE",
       "pssUnits": "V", "pssUnitsFactor": "1.0", "sampleMode": "AVERAGE", "stdCode": 7,
       "decimals": 1, "titleIDS": 157, "forced": "NO", "refresh": "YES"},
      {"Name": "AI1", "Balance": "NONE", "Cardinal": 0, "contractNumber": 0, "Factor": "1000",
       "Family": "CURRENT", "Address": 1, "NumReg": 2, "Type": "UINT32", "Phase": "L1",
       "sample": "STANDARD", "Tariff": "NONE", "ValueType": "INST", "stdType": "DOUBLE",
       "pssUnits": "A", "pssUnitsFactor": "1.0", "sampleMode": "AVERAGE", "stdCode": 10,
       "decimals": 3, "titleIDS": 158, "forced": "NO", "refresh": "YES"},
      {"Name": "VI2", "Balance": "NONE", "Cardinal": 0, "contractNumber": 0, "Factor": "10",
       "Family": "VOLTAGE_PN", "Address": 3, "NumReg": 1, "Type": "UINT16", "Phase": "L2",
       "sample": "STANDARD", "Tariff": "NONE", "ValueType": "INST", "stdType": "DOUBLE",
       "pssUnits": "V", "pssUnitsFactor": "1.0", "sampleMode": "AVERAGE", "stdCode": 8,
       "decimals": 1, "titleIDS": 157, "forced": "NO", "refresh": "YES"}
    ]},
    {"firstRegister": 100, "NumReg": 8, "modbusInstructionId": 3, "vars": [
      {"Name": "MDAPIT1", "Balance": "CONSUMED", "Cardinal": 0, "contractNumber": 0, "Factor": "1000",
       "Family": "POWER_DEMAND_ACTIVE_POWER", "Address": 100, "NumReg": 2, "Type": "INT32", "Phase": "III",
       "sample": "STANDARD", "Tariff": "1", "ValueType": "INST", "stdType": "DOUBLE",
       "pssUnits": "W", "pssUnitsFactor": "1000.0", "sampleMode": "MAX", "stdCode": 100,
       "decimals": 3, "titleIDS": 159, "forced": "NO", "refresh": "YES"},
      {"Name": "MDAPMXT1", "Balance": "CONSUMED", "Cardinal": 0, "contractNumber": 0, "Factor": "1000",
       "Family": "POWER_DEMAND_ACTIVE_POWER", "Address": 102, "NumReg": 2, "Type": "INT32", "Phase": "III",
       "sample": "STANDARD", "Tariff": "1", "ValueType": "MAX", "stdType": "DOUBLE",
       "pssUnits": "W", "pssUnitsFactor": "1000.0", "sampleMode": "MAX", "stdCode": 101,
       "decimals": 3, "titleIDS": 159, "forced": "NO", "refresh": "YES"},
      {"Name": "MDRPIT1", "Balance": "CONSUMED", "Cardinal": 0, "contractNumber": 0, "Factor": "1000",
       "Family": "POWER_DEMAND_REACTIVE_POWER", "Address": 104, "NumReg": 2, "Type": "INT32", "Phase": "III",
       "sample": "STANDARD", "Tariff": "1", "ValueType": "INST", "stdType": "DOUBLE",
       "pssUnits": "VARL", "pssUnitsFactor": "1000.0", "sampleMode": "MAX", "stdCode": 102,
       "decimals": 3, "titleIDS": 159, "forced": "NO", "refresh": "YES"},
      {"Name": "DO1MODE", "Balance": "NONE", "Cardinal": 1, "contractNumber": 0, "Factor": "1",
       "Family": "DIGITAL_OUTPUT_MODE", "Address": 106, "NumReg": 1, "Type": "UINT16", "Phase": "NONE",
       "sample": "STANDARD", "Tariff": "NONE", "ValueType": "NONE", "stdType": "NONE",
       "pssUnits": "NONE", "pssUnitsFactor": "1.0", "sampleMode": "LAST", "stdCode": -1,
       "decimals": 0, "titleIDS": 160, "forced": "NO", "refresh": "YES"}
    ]},
    {"firstRegister": 200, "NumReg": 1, "modbusInstructionId": 2, "vars": [
      {"Name": "DI5", "Balance": "NONE", "Cardinal": 5, "contractNumber": 0, "Factor": "1",
       "Family": "DIGITAL_INPUT", "Address": 200, "NumReg": 1, "Type": "BOOL", "Phase": "NONE",
       "sample": "STANDARD", "Tariff": "NONE", "ValueType": "NONE", "stdType": "NONE",
       "pssUnits": "NONE", "pssUnitsFactor": "1.0", "sampleMode": "LAST", "stdCode": -1,
       "decimals": 0, "titleIDS": 161, "forced": "NO", "refresh": "YES"}
    ]}
  ]
})";
}
