#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The arguments of the Modbus slave script (tests/peers) that make it a
// RALON relay at station 1: its set-up (registers 3..21), its measurements
// (25..33), its status word (42) and, for a RALONRA, the reconnection
// sequences it shows through the pointer register 40 and the data register
// 41.
struct RalonFixture {
    uint32_t serial = 1770000123u; // a RALONRA
    // Registers 25..33: outputs 0x0013 (channels 1 and 2, and the common
    // output), leakage 30, 100, 0, 5 mA, at the last trip 250 mA on channel 1.
    std::vector<unsigned> measurements = {0x0013, 30, 100, 0, 5, 250, 0, 0, 0};
    // Register 42: channel 2 in the detected state.
    unsigned statusWord = 1u << 13;
    // Two sequences: 10 attempts at 60 s closing after 30 min; 6 attempts
    // at 8, 16 and 30 s closing after 15 min. Empty: the relay reports none.
    std::vector<std::string> sequences = {"0=10,0,30,0,60", "20=6,0,15,0,8,0,16,0,30"};
    std::vector<std::string> extra;

    std::vector<std::string> args(const std::string& log) const {
        std::vector<std::string> a = {"--log", log};
        auto regs = [&a](int first, const std::vector<unsigned>& values) {
            std::string text = std::to_string(first) + "=";
            for (size_t i = 0; i < values.size(); ++i)
                text += (i ? "," : "") + std::to_string(values[i]);
            a.push_back("--registers");
            a.push_back(text);
        };
        // Station, speed 19200, 0; 50 Hz; thresholds 1, 2, 0, 6; delays 3,
        // 9, 0, 12; reconnection on channels 1 and 3; channel 2 NC;
        // pre-alarm index 3; sequences 1, 2, 0, 0; serial; version 2.3.
        regs(0, {1, 3, 0, 50, 1, 2, 0, 6, 3, 9, 0, 12, 0x5, 0x2, 3, 1, 2, 0, 0, serial >> 16, serial & 0xFFFF,
                 23});
        regs(25, measurements);
        regs(34, {0, 0, 0, 0, 0, 0, 0, 0, statusWord});
        a.push_back("--pointer");
        a.push_back("40=41");
        for (const std::string& s : sequences) {
            a.push_back("--pointed");
            a.push_back(s);
        }
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
};
