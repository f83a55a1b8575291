#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A HUZIX (model 859) or MODOR (858) relay for the Modbus slave script
// (tests/peers): identification, tables, trip records, password, firmware,
// the channels' set-up registers (14100 + 40 per channel), and the two
// blocks of the description huzixDescriptionText (input registers 100-101,
// holding register 200).
struct HuzixFixture {
    uint32_t model = 859;
    unsigned password = 4321;
    unsigned tripRecords = 2; // register 5050
    // Channel n's trip delay, trip current, pre-alarm, reclose mode.
    std::vector<std::vector<unsigned>> channels = {
        {4, 300, 50, 1}, {5, 500, 60, 2}, {6, 1000, 70, 0}, {7, 60000, 80, 1}};
    std::vector<std::string> extra;

    static std::string list(const std::vector<unsigned>& values) {
        std::string text;
        for (size_t i = 0; i < values.size(); ++i)
            text += (i ? "," : "") + std::to_string(values[i]);
        return text;
    }

    std::vector<std::string> args(const std::string& log) const {
        std::vector<std::string> a = {"--log", log};
        auto regs = [&a](int first, const std::vector<unsigned>& values) {
            a.push_back("--registers");
            a.push_back(std::to_string(first) + "=" + list(values));
        };
        regs(0, {1, 3, 0});
        regs(100, {30, 1}); // leakage 30 mA, status flag set
        regs(200, {0});
        regs(4100, {1, 2, 20, 100, 200, 300, 400, 500, 750, 1000, 3000, 5000});
        regs(4116, {30, 100, 300, 500, 1000, 3000});
        regs(5000, {1, 0, 1500, 24, 3, 15, 9, 20});
        regs(5050, {tripRecords});
        regs(10300, {0, 0});
        regs(10903, {password});
        regs(13800, {model >> 16, model & 0xFFFF});
        regs(13850, {1, 4, 2});
        regs(14003, {0, 2});
        for (size_t c = 0; c < channels.size(); ++c)
            regs(14100 + 40 * static_cast<int>(c), channels[c]);
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
};

// The description "HUZIX": channel 1's leakage current IL1 (input register
// 100, mA, stored), a status flag TRIP1_2 (101) and the forceable output
// RST1 (holding register 200).
inline const char* huzixDescriptionText() {
    return R"({
  "info": {"driverName": "HUZIX", "driverId": 207, "familyType": "PROTECTION", "firstLevel": false,
           "allowAnalogView": true, "allowTextView": true},
  "modbusBlocks": [
    {"firstRegister": 100, "NumReg": 2, "modbusInstructionId": 4, "vars": [
      {"Name": "IL", "Balance": "NONE", "Cardinal": 0, "contractNumber": 1, "Factor": "1000",
       "Family": "CURRENT_LEAKAGE", "Address": 100, "NumReg": 1, "Type": "UINT16", "Phase": "NONE",
       "sample": "STANDARD", "Tariff": "NONE", "ValueType": "INST", "stdType": "DOUBLE",
       "pssUnits": "A", "pssUnitsFactor": "1.0", "sampleMode": "AVERAGE", "stdCode": 1782,
       "decimals": 3, "titleIDS": 546, "forced": "NO", "refresh": "YES"},
      {"Name": "TRIP", "Balance": "NONE", "Cardinal": 2, "contractNumber": 1, "Factor": "1",
       "Family": "BITSTATUS", "Address": 101, "NumReg": 1, "Type": "UINT16", "Phase": "NONE",
       "sample": "STANDARD", "Tariff": "NONE", "ValueType": "INST", "stdType": "NONE",
       "pssUnits": "NONE", "pssUnitsFactor": "1.0", "sampleMode": "LAST", "stdCode": -1,
       "decimals": 0, "titleIDS": 32896, "forced": "NO", "refresh": "YES"}
    ]},
    {"firstRegister": 200, "NumReg": 1, "modbusInstructionId": 3, "vars": [
      {"Name": "RST", "Balance": "NONE", "Cardinal": 0, "contractNumber": 1, "Factor": "1",
       "Family": "RESET", "Address": 200, "NumReg": 1, "Type": "UINT16", "Phase": "NONE",
       "sample": "STANDARD", "Tariff": "NONE", "ValueType": "NONE", "stdType": "NONE",
       "pssUnits": "NONE", "pssUnitsFactor": "1.0", "sampleMode": "LAST", "stdCode": -1,
       "decimals": 0, "titleIDS": 24544, "forced": "YES", "refresh": "YES"}
    ]}
  ]
})";
}
