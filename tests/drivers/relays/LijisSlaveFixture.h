#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The arguments of the Modbus slave script (tests/peers) that make it a
// LIJIS relay at station 1: its set-up (registers 0..17), its measurements
// (18..24), its status word (36) and the tables it shows one word at a time
// through the pointer words written to registers 34, 35 (thresholds,
// delays), 45 and 46 (its own differential and short-circuit sequences).
struct LijisFixture {
    uint32_t serial = 1510000000u; // a LIJIS RA; 150 in the ten millions is a LIJIS
    unsigned version = 23;         // register 13, version x 10
    unsigned preAlarm = 3;         // register 7: pre-alarm index, the state code on a LIJIS RA
    // Registers 18..24: RCPD 1, RCPM 2, outputs (bit 0 main, bit 4 second),
    // leakage 30 mA, 250 mA at the last trip, RCTD 3, RCTM 4.
    std::vector<unsigned> measurements = {1, 2, 0x0011, 30, 250, 3, 4};
    unsigned statusWord = 1u << 12;
    std::vector<unsigned> thresholds = {30, 100, 0};
    std::vector<unsigned> delays = {20, 0};
    // Five words: 3 attempts at 45 s, closing after 20 min.
    std::vector<unsigned> differential = {5, 3, 20, 3, 45};
    // 2 attempts at 60 s, closing after 30 min.
    std::vector<unsigned> shortCircuit = {5, 2, 30, 2, 60};
    std::vector<std::string> extra;

    static std::string list(const std::vector<unsigned>& values) {
        std::string text;
        for (size_t i = 0; i < values.size(); ++i)
            text += (i ? "," : "") + std::to_string(values[i]);
        return text;
    }

    std::vector<std::string> args(const std::string& log) const {
        std::vector<std::string> a = {"--log", log};
        // Station 1, speed 19200, 0; 50 Hz; fired current 2, delay 1;
        // inductive polarity POSITIVE; pre-alarm; pre-alarm delay 2;
        // polarity 1; work mode 1; serial; version; cut element 2; 0; times
        // 40 and 50.
        a.push_back("--registers");
        a.push_back("0=" + list({1, 3, 0, 50, 2, 1, 1, preAlarm, 2, 1, 1, serial >> 16, serial & 0xFFFF,
                                 version, 2, 0, 40, 50}));
        a.push_back("--registers");
        a.push_back("18=" + list(measurements));
        a.push_back("--registers");
        a.push_back("25=" + list({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, statusWord}));
        for (int reg : {34, 35, 45, 46}) {
            a.push_back("--pointer");
            a.push_back(std::to_string(reg) + "=" + std::to_string(reg));
        }
        const std::pair<int, const std::vector<unsigned>*> tables[] = {
            {34, &thresholds}, {35, &delays}, {45, &differential}, {46, &shortCircuit}};
        for (const auto& t : tables)
            if (!t.second->empty()) {
                a.push_back("--pointed-words");
                a.push_back(std::to_string(t.first) + "=" + list(*t.second));
            }
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
};
