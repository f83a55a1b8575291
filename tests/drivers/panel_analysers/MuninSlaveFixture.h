#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The arguments of the Modbus slave script (tests/peers) that make it a
// Munin single-phase analyser: the request log and its registers. The
// measurements are those of a load drawing 11.50 kW at 230.0 V and 51.20 A
// (or feeding, with a negative active power).
struct MuninFixture {
    uint32_t serial = 801012345u; // serial / 100000 = 8010
    // Holding register 9000; -1: the device has no such register.
    int firmware = 13;
    // Input register 2020 (the digital output) answers.
    bool outputRegister = true;
    unsigned output = 1;          // register 2020
    unsigned quadrants = 1;       // register 1004: 0 two-quadrant
    unsigned outputMode = 2;      // register 1005: 0 pulses, 1 alarm, 2 manual
    unsigned demandQuantity = 11; // register 1002: 3 active power
    int32_t activePower = 1150;   // registers 4-5, hundredths of kW
    int32_t apparentPower = 1200; // registers 12-13
    int32_t powerFactor = 96;     // registers 14-15, hundredths
    int16_t alarmMax = 250;       // register 1010
    // Registers 50-51 hold the "no maximum yet" marker 0x80000001.
    bool noMaxima = false;
    // Holding and input registers are one store: what the driver writes
    // reads back.
    bool oneBank = false;

    std::vector<std::string> args(const std::string& log) const {
        std::vector<std::string> a = {"--log", log};
        if (oneBank)
            a.push_back("--one-bank");
        auto regs = [&a](int first, const std::vector<uint32_t>& values) {
            std::string text = std::to_string(first) + "=";
            for (size_t i = 0; i < values.size(); ++i)
                text += (i ? "," : "") + std::to_string(values[i]);
            a.push_back("--registers");
            a.push_back(text);
        };
        auto pairs = [](const std::vector<uint32_t>& values) {
            std::vector<uint32_t> out;
            for (uint32_t v : values)
                out.insert(out.end(), {v >> 16, v & 0xFFFF});
            return out;
        };
        const uint32_t p = static_cast<uint32_t>(activePower);
        // 0-15: V, A, P, (6-7), Q inductive, Q capacitive, S, PF.
        regs(0, pairs({2300, 5120, p, 0, 210, static_cast<uint32_t>(-40),
                       static_cast<uint32_t>(apparentPower), static_cast<uint32_t>(powerFactor)}));
        // 16-31: demand, AE, IE, CE, (24-25), the partial energies.
        regs(16, pairs({1234, 123456, 2000, 3000, 0, 4500, 500, 600}));
        // 32-47: (32-33), NAE, NIE, NCE, (40-41), the partial ones.
        regs(32, pairs({0, 7000, 800, 900, 0, 70, 80, 90}));
        // 48-63: (48-49), V, A, P, (56-57), Q inductive, Q capacitive, S of
        // the maxima.
        regs(48, pairs({0, noMaxima ? 0x80000001u : 2410u, 6000, 1400, 0, 300, 50, 1450}));
        // 64-79: PF maximum, demand maximum, V, A, P, (74-75), Q inductive,
        // Q capacitive of the minima.
        regs(64, pairs({99, 1500, 2200, 100, 20, 0, 10, 5}));
        // 80-83: S and PF of the minima.
        regs(80, pairs({30, 50}));
        const uint32_t alarm = static_cast<uint16_t>(alarmMax);
        regs(1000, {1, 2, demandQuantity, 15, quadrants, outputMode, 10, 400, 100, 1, alarm, 65526, 5});
        regs(2000, {0});
        regs(2010, {0});
        regs(2020, {output});
        if (firmware >= 0)
            regs(9000, {static_cast<uint32_t>(firmware)});
        else
            a.insert(a.end(), {"--absent", "3:9000=1"});
        if (!outputRegister)
            a.insert(a.end(), {"--absent", "4:2020=1"});
        regs(10000, {serial >> 16, serial & 0xFFFF});
        return a;
    }
};
