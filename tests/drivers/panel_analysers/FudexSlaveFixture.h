#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The arguments of the Modbus slave script (tests/peers) that make it a
// FUDEX, KIGIR or BERED analyser: the request log, its registers and its
// capability bits (most significant bit first in each byte, as the device
// sends them).
struct FudexFixture {
    uint32_t serial = 3981234567u;
    unsigned subCode = 2;        // bits 10088-10095
    bool harmonics = false;      // bit 10087
    bool relays = true;          // bits 10002 and 10003
    int32_t activePower2 = 2000; // registers 14-15
    unsigned mdVarCode = 16;     // register 1250
    // The demand of the present window (registers 68-69) and the device's
    // own maximum of the sliding window (registers 164-165).
    int32_t demand = 4321;
    int32_t demandMaximum = 4321;

    std::vector<std::string> args(const std::string& log) const {
        std::vector<std::string> a = {"--log", log};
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
        // A block of 48 pairs (96 registers): per phase V 230.0 + 1.0 p, A
        // 10.000, P 1.000 / p2 / 3.000 kW, Q 0.200 / -0.300 / 0.400, PF
        // 0.95; three-phase P 6.000, cos 0.97, PF 0.96; 50.0 Hz, line
        // voltages, distortions, energies 12.345 / 0.100 / 0.200, S 6.500,
        // demand 4.321, A 30.000, AN 1.500; per-phase S 2.100 / -2.200 /
        // 2.300, temperature 25.5, demand L2 / L3 1.100 / -1.200, the other
        // energies.
        auto block = [&](uint32_t delta, int32_t blockDemand) {
            std::vector<uint32_t> values;
            for (int p = 0; p < 3; ++p) {
                const int32_t power = p == 1 ? activePower2 : 1000 * (p + 1);
                const int32_t reactive = p == 1 ? -300 : 200 * (p + 1);
                values.insert(values.end(), {2300u + 10u * p + delta, 10000u, static_cast<uint32_t>(power),
                                             static_cast<uint32_t>(reactive), 95u});
            }
            values.insert(values.end(), {6000, 0, 0, 97, 96});
            values.insert(values.end(), {500, 4000, 4010, 4020, 11, 12, 13, 21, 22, 23, 12345, 100, 200, 6500,
                                         static_cast<uint32_t>(blockDemand), 30000, 1500});
            values.insert(values.end(), {2100, static_cast<uint32_t>(-2200), 2300, 255, 1100,
                                         static_cast<uint32_t>(-1200), 7000, 8000, 9000, 10000, 11000});
            return pairs(values);
        };
        regs(0, block(0, demand));
        regs(96, block(50, demandMaximum));
        regs(192, block(0, demand));
        std::vector<uint32_t> harmonicRegisters;
        for (int p = 1; p <= 3; ++p) {
            harmonicRegisters.push_back(10000);
            for (int k = 2; k <= 15; ++k)
                harmonicRegisters.push_back(static_cast<uint32_t>(k * 10 + p));
        }
        regs(500, pairs(harmonicRegisters));
        regs(686, pairs(harmonicRegisters));
        regs(1050, {1234, 0x0100});
        regs(1100, {0, 400, 110, 100, 0x0100, 0x0005});
        regs(1150, {0, 500, 0, 100, 30, 0x0C00});
        regs(1200, {0, 600, 0, 50, 40, 0x0D00});
        regs(1250, {mdVarCode, 15});
        regs(1400, {('1' << 8) | '.', ('2' << 8) | '3', ('a' << 8) | 'b'});
        regs(10000, {serial >> 16, serial & 0xFFFF});
        std::vector<int> set(96, 0);
        std::vector<int> capabilities;
        if (relays)
            capabilities.insert(capabilities.end(), {10002, 10003});
        if (harmonics)
            capabilities.push_back(10087);
        for (int b = 0; b < 8; ++b)
            if (subCode & (0x80u >> b))
                capabilities.push_back(10088 + b);
        for (int capability : capabilities) {
            const int k = capability - 10000;
            set[(k / 8) * 8 + 7 - k % 8] = 1;
        }
        std::string bits = "10000=";
        for (int k = 0; k < 96; ++k)
            bits += (k ? "," : "") + std::to_string(set[k]);
        a.push_back("--bits");
        a.push_back(bits);
        return a;
    }
};
