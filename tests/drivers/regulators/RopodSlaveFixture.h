#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The arguments of the Modbus slave script (tests/peers) that make it a
// ROPOD regulator: its firmware, model and connection registers, a few
// measurements of its poll cycle and its set-up registers.
struct RopodFixture {
    uint32_t firmware = 10000;        // registers 4128-4129: "01.00.00"
    unsigned model = 0x400;           // register 4144: 14 steps
    unsigned connectionType = 0;      // register 4352
    uint32_t voltage1 = 23012;        // phase 1 voltage in hundredths (0-1)
    uint32_t current1 = 5000;         // phase 1 current in thousandths (2-3)
    int32_t activePower1 = 1500;      // phase 1 active power in W (4-5)
    int32_t activePower2 = -700;      // phase 2 active power (30-31)
    int32_t inductive2 = 300;         // phase 2 inductive power (32-33)
    int32_t factor2 = -910;           // phase 2 power factor (44-45)
    int32_t temperature = -100;       // internal temperature in tenths (116-117)
    unsigned outputs = 0x5;           // register 1536: outputs 1 and 3 on
    uint32_t activeEnergy = 1234;     // AE whole units (136-137)
    uint32_t activeThousandths = 567; // AE thousandths (138-139)
    // Further registers over the values above.
    std::map<int, unsigned> registers;
    // Further slave arguments ("--absent", "--refuse", ...).
    std::vector<std::string> extraArgs;

    std::vector<std::string> args(const std::string& log) const {
        std::map<int, unsigned> r;
        auto pair = [&r](int at, uint32_t v) {
            r[at] = v >> 16;
            r[at + 1] = v & 0xFFFF;
        };
        pair(0, voltage1);
        pair(2, current1);
        pair(4, static_cast<uint32_t>(activePower1));
        pair(18, 950);   // phase 1 power factor
        pair(20, 980);   // phase 1 cos phi
        pair(26, 23100); // phase 2 voltage
        pair(28, 4000);  // phase 2 current
        pair(26 + 4, static_cast<uint32_t>(activePower2));
        pair(26 + 6, static_cast<uint32_t>(inductive2));
        pair(26 + 18, static_cast<uint32_t>(factor2));
        pair(52, 23200);    // phase 3 voltage
        pair(78 + 4, 2000); // three-phase active power
        pair(104, 500);     // frequency in tenths
        pair(116, static_cast<uint32_t>(temperature));
        pair(136, activeEnergy);
        pair(138, activeThousandths);
        r[1536] = outputs;
        pair(1573, 70000); // step 1 connections
        r[4368] = 2;       // step 1 state
        pair(4128, firmware);
        r[4144] = model;
        r[4352] = connectionType;
        for (const auto& kv : registers)
            r[kv.first] = kv.second;

        std::vector<std::string> a = {"--log", log};
        auto range = [&a, &r](int first, int last) {
            std::string values = std::to_string(first) + "=";
            for (int i = first; i <= last; ++i) {
                auto it = r.find(i);
                values += (i > first ? "," : "") + std::to_string(it == r.end() ? 0u : it->second);
            }
            a.push_back("--registers");
            a.push_back(values);
        };
        range(0, 1620);
        range(4100, 4500);
        a.insert(a.end(), extraArgs.begin(), extraArgs.end());
        return a;
    }
};
