#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The registers of a VEBOX regulator for the Modbus slave script
// (tests/peers): its 48-bit serial number, model, the three measurement
// blocks, outputs, alarms, state and set-up. The default regulator uses the
// plain power set, an inductive instantaneous block with its active,
// reactive and current scale flags set, a capacitive minimum block, output
// 3 on and connection counts in thousands.
struct VeboxFixture {
    uint64_t serial = 807000012345ull;
    std::map<int, unsigned> registers = {
        // instantaneous block
        {600, 95},
        {601, 1},
        {602, 93},
        {604, 1234},
        {605, 567},
        {606, 1500},
        {609, 230},
        {610, 231},
        {611, 232},
        {612, 400},
        {613, 401},
        {614, 402},
        {615, 500},
        {616, 250},
        {617, 30},
        {618, 31},
        {619, 45},
        {620, 21},
        {631, 32},
        {632, 5},
        {643, 7},
        {644, 35},
        {645, 1},
        {646, 0x0100},
        {647, 0x0100},
        {690, 1},
        {691, 399},
        // maxima: the apparent-power scale flag alone
        {700, 98},
        {701, 1},
        {702, 97},
        {704, 2000},
        {705, 800},
        {706, 2100},
        {709, 240},
        {715, 510},
        {716, 300},
        {717, 40},
        {718, 33},
        {719, 50},
        {720, 41},
        {732, 41},
        {734, 0x0001},
        {736, 410},
        // minima: capacitive, no scale flag
        {800, 80},
        {801, 2},
        {802, 79},
        {804, 100},
        {805, 50},
        {806, 120},
        {809, 220},
        {815, 490},
        {816, 100},
        {817, 10},
        {818, 20},
        {822, 380},
        // firmware 123, outputs, alarms, state 3
        {1000, 0x7B00},
        {1001, 0x0004},
        {1006, 0x8001},
        {1007, 9},
        {1009, 0x0300},
        // set-up
        {1100, 1},
        {1101, 95},
        {1102, 65},
        {1103, 3},
        {1104, 20},
        {1105, 11},
        {1106, 2},
        {1107, 500},
        {1109, 0},
        {1110, 1},
        {1111, 2},
        {1112, 3},
        {1121, 1},
        {1124, 1},
        {1125, 1},
        {1126, 5},
        {1203, 0x0200},
        {1309, 0x0E},
        // alarm set-up: THD V and I, leakage on at 300 mA, cos 0.90 at 5 A
        // capacitive, temperature 60; alarm 0 output on, alarm 15 relay on
        {1400, 8},
        {1401, 20},
        {1402, 1},
        {1403, 300},
        {1404, 0},
        {1405, 90},
        {1406, 5},
        {1407, 1},
        {1408, 60},
        {1409, 1},
        {1440, 1}};

    // The registers 600 to `last` (zero where not set) as a "--registers"
    // value, for every station or, with station above 0, for that one.
    std::string registerSetting(int station = 0, int last = 1440) const {
        std::map<int, unsigned> r = registers;
        r[1301] = static_cast<unsigned>((serial >> 32) & 0xFFFF);
        r[1302] = static_cast<unsigned>((serial >> 16) & 0xFFFF);
        r[1303] = static_cast<unsigned>(serial & 0xFFFF);
        std::string values = (station > 0 ? std::to_string(station) + ":" : std::string()) + "600=";
        for (int i = 600; i <= last; ++i) {
            auto it = r.find(i);
            values += (i > 600 ? "," : "") + std::to_string(it == r.end() ? 0u : it->second);
        }
        return values;
    }
    std::vector<std::string> args(const std::string& log) const {
        return {"--log", log, "--registers", registerSetting()};
    }
};
