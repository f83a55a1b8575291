#pragma once

#include <string>
#include <vector>

// The JSON descriptions the module drivers of a line of modules read from
// "driverJson": a small GIMAN and TEZUX, two channels of each group, with
// the registers the slave of the tests serves.
//
//   counters C1, C2    UINT32 at 100 and 102 (function 4, polled), maximum
//                      999999999, written with function 16 (presets)
//   inputs DI1, DI2    bits 0 and 1 (function 2, polled)
//   outputs DO1, DO2   coils 0 and 1 (TEZUX; function 1, polled; written 5)
//   factors CF1, CF2   UINT32 at 300 and 302, "Factor" 1000, not polled,
//                      written with function 16, default 1000 (1.0)
//   filters DIF1, DIF2 UINT16 at 400 and 401, not polled, written 6,
//                      default 30
//   modes DI1MODE, DI2MODE (GIMAN) UINT16 at 500 and 501, not polled,
//                      default 1

namespace rsmodules {

struct Var {
    std::string name;
    std::string family;
    int cardinal;
    int address;
    std::string type;
    int registers;
    std::string factor;
    bool refresh;
    std::string extra; // more members, each ending with ", "
};

inline std::string varJson(const Var& v) {
    return "{" + v.extra + "\"Name\": \"" + v.name +
           "\", \"Balance\": \"NONE\", \"Cardinal\": " + std::to_string(v.cardinal) +
           ", \"contractNumber\": 0, \"Factor\": \"" + v.factor + "\", \"Family\": \"" + v.family +
           "\", \"Address\": " + std::to_string(v.address) + ", \"NumReg\": " + std::to_string(v.registers) +
           ", \"Type\": \"" + v.type +
           "\", \"Phase\": \"NONE\", \"sample\": \"STANDARD\", \"Tariff\": \"NONE\", \"ValueType\": "
           "\"NONE\", "
           "\"stdType\": \"" +
           std::string(v.family == "COUNTER" ? "DOUBLE" : "NONE") +
           "\", \"pssUnits\": \"NONE\", \"sampleMode\": \"" +
           std::string(v.family == "COUNTER" ? "DIFFERENTIAL" : "LAST") +
           "\", \"stdCode\": " + std::to_string(v.family == "COUNTER" ? 1749 + v.cardinal : -1) +
           ", \"decimals\": 0, \"titleIDS\": 1, \"forced\": \"" +
           (v.extra.find("writeFunction") != std::string::npos ? "YES" : "NO") + "\", \"refresh\": \"" +
           (v.refresh ? "YES" : "NO") + "\"}";
}

inline std::string blockJson(int first, int count, int function, const std::vector<Var>& vars) {
    std::string out = "{\"firstRegister\": " + std::to_string(first) +
                      ", \"NumReg\": " + std::to_string(count) +
                      ", \"modbusInstructionId\": " + std::to_string(function) + ", \"vars\": [";
    for (size_t i = 0; i < vars.size(); ++i)
        out += (i ? ", " : "") + varJson(vars[i]);
    return out + "]}";
}

inline std::string descriptionJson(const std::string& type, int id, const std::vector<std::string>& blocks) {
    std::string out = "{\"info\": {\"driverName\": \"" + type + "\", \"driverId\": " + std::to_string(id) +
                      ", \"familyType\": \"INOUT\", \"firstLevel\": false, \"allowAnalogView\": true, "
                      "\"allowTextView\": true}, \"modbusBlocks\": [";
    for (size_t i = 0; i < blocks.size(); ++i)
        out += (i ? ", " : "") + blocks[i];
    return out + "]}";
}

// counterMaximum "" leaves "Maximum" out of counter 1.
inline std::vector<Var> counters(const std::string& counterMaximum = "999999999") {
    const std::string max1 = counterMaximum.empty() ? "" : "\"Maximum\": " + counterMaximum + ", ";
    return {{"C1", "COUNTER", 1, 100, "UINT32", 2, "1", true, max1 + "\"writeFunction\": \"WR(0x10)\", "},
            {"C2", "COUNTER", 2, 102, "UINT32", 2, "1", true,
             "\"Maximum\": 999999999, \"writeFunction\": \"WR(0x10)\", "}};
}

inline std::string factorsBlock() {
    return blockJson(300, 4, 3,
                     {{"CF1", "DIGITAL_INPUT_WEIGHT", 1, 300, "UINT32", 2, "1000", false,
                       "\"DefaultValue\": \"1000\", \"writeFunction\": \"WR(0x10)\", "},
                      {"CF2", "DIGITAL_INPUT_WEIGHT", 2, 302, "UINT32", 2, "1000", false,
                       "\"DefaultValue\": \"1000\", \"writeFunction\": \"WR(0x10)\", "}});
}

inline std::string filtersBlock() {
    return blockJson(400, 2, 3,
                     {{"DIF1", "DIGITAL_INPUT_FILTER", 1, 400, "UINT16", 1, "1", false,
                       "\"DefaultValue\": \"30\", \"writeFunction\": \"WR(0x06)\", "},
                      {"DIF2", "DIGITAL_INPUT_FILTER", 2, 401, "UINT16", 1, "1", false,
                       "\"DefaultValue\": \"30\", \"writeFunction\": \"WR(0x06)\", "}});
}

inline std::string inputsBlock() {
    return blockJson(0, 2, 2,
                     {{"DI1", "DIGITAL_INPUT", 1, 0, "BOOL", 1, "1", true, ""},
                      {"DI2", "DIGITAL_INPUT", 2, 1, "BOOL", 1, "1", true, ""}});
}

inline std::string gimanDescription(const std::string& counterMaximum = "999999999") {
    return descriptionJson(
        "RSLINEGIMAN", 209,
        {blockJson(100, 4, 4, counters(counterMaximum)), inputsBlock(), factorsBlock(), filtersBlock(),
         blockJson(
             500, 2, 3,
             {{"DI1MODE", "DIGITAL_INPUT_MODE", 1, 500, "UINT16", 1, "1", false, "\"DefaultValue\": \"1\", "},
              {"DI2MODE", "DIGITAL_INPUT_MODE", 2, 501, "UINT16", 1, "1", false,
               "\"DefaultValue\": \"1\", "}})});
}

inline std::string tezuxDescription() {
    return descriptionJson(
        "RSLINETEZUX", 213,
        {blockJson(100, 4, 4, counters()), inputsBlock(),
         blockJson(
             0, 2, 1,
             {{"DO1", "DIGITAL_OUTPUT", 1, 0, "BOOL", 1, "1", true, "\"writeFunction\": \"WR(0x05)\", "},
              {"DO2", "DIGITAL_OUTPUT", 2, 1, "BOOL", 1, "1", true, "\"writeFunction\": \"WR(0x05)\", "}}),
         factorsBlock(), filtersBlock()});
}

// The slave's settings of a station answering a module code, its serial
// "SN-0123456789A" and firmware 1.2.3 (the code register pair is read with
// function 3 by the line and 4 by the module; the slave serves both).
inline std::vector<std::string> moduleStation(int station, int code) {
    const std::string s = std::to_string(station) + ":";
    return {"--registers", s + "61450=" + std::to_string(code >> 16) + "," + std::to_string(code & 0xFFFF),
            "--registers", s + "61440=0x534E,0x2D30,0x3132,0x3334,0x3536,0x3738,0x3941",
            "--registers", s + "49800=1,2,3"};
}

} // namespace rsmodules
