#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The arguments of the Modbus slave script (tests/peers) that make it a
// BABA analyser: the request log, its registers and its capability bits.

const uint32_t kBabaSerial = 343123456u;

// A fixture for the slave: firmware 5.20 (neutral current, harmonics), two
// relays, maximum demand on active power, ready; the capability bits laid
// out most significant bit first in each byte, as the device sends them.
struct BabaFixture {
    uint32_t serial = kBabaSerial;
    // Phase 1 voltage in tenths of a volt; phases 2 and 3 are 1 V and 2 V
    // higher (registers 0-1, 10-11, 20-21).
    uint32_t voltage1 = 2300;
    int32_t activePower2 = 2000; // registers 14-15
    // Active energy in thousandths (registers 60-61).
    uint32_t activeEnergy = 12345;
    // Maximum-demand variable code (register 1250): 16 active power, 2
    // current by phase, 0 none.
    unsigned mdVarCode = 16;
    // Firmware number as its three digits (registers 1400-1402).
    std::string firmware = "520";
    // The analog expansion card (card type 1, ready): three inputs and one
    // output with their set-up registers.
    bool analogCard = false;
    std::vector<std::string> args(const std::string& log) const {
        std::vector<std::string> a = {"--log", log};
        auto regs = [&a](int first, std::vector<unsigned> values) {
            std::string text = std::to_string(first) + "=";
            for (size_t i = 0; i < values.size(); ++i)
                text += (i ? "," : "") + std::to_string(values[i]);
            a.push_back("--registers");
            a.push_back(text);
        };
        // Phase block: V voltage1 / +1.0 / +2.0, A 5.000, AP 1.000 / p2 / 3.000,
        // reactive 0.200 / -0.300 / 0.400, PF 0.95.
        std::vector<unsigned> phases;
        for (int p = 0; p < 3; ++p) {
            const int32_t power = p == 1 ? activePower2 : 1000 * (p + 1);
            const int32_t reactive = p == 1 ? -300 : 200 * (p + 1);
            for (uint32_t v : {voltage1 + 10u * p, 5000u, static_cast<uint32_t>(power),
                               static_cast<uint32_t>(reactive), 95u})
                phases.insert(phases.end(), {v >> 16, v & 0xFFFF});
        }
        regs(0, phases);
        regs(60, {activeEnergy >> 16, activeEnergy & 0xFFFF, 0, 100, 0, 200}); // AE, IE, CE
        regs(560, std::vector<unsigned>(30, 0));
        regs(1050, {1234, 0x0100});
        regs(1100, {0, 400, 110, 100, 7, 0});
        regs(1150, {0, 500, 0, 100, 30, 0x0C00, 0, 600, 0, 50, 40, 0x0D00});
        regs(1250, {mdVarCode, 15});
        regs(1400, {static_cast<unsigned>(firmware[0]), static_cast<unsigned>(firmware[1]),
                    static_cast<unsigned>(firmware[2]) << 8});
        if (analogCard) {
            regs(1160, {0x0C01, 0, 1000, 0, 2000}); // output 0: varCode 12, 4-20mA
            regs(2000, {0, 4095, 0x0201});          // inputs: zero, full scale, point | type
            regs(2050, {5, 1000, 0x0100});
            regs(2100, {10, 20, 0x0000});
        }
        regs(10000, {serial >> 16, serial & 0xFFFF});
        std::string bits = "10000=";
        std::vector<int> set(96, 0);
        std::vector<int> capabilities = {10002, 10003, 10006, 10091};
        if (analogCard)
            capabilities.insert(capabilities.end(), {10031, 10036}); // card type 00001
        for (int capability : capabilities) {
            const int k = capability - 10000;
            set[(k / 8) * 8 + 7 - k % 8] = 1;
        }
        for (int k = 0; k < 96; ++k)
            bits += (k ? "," : "") + std::to_string(set[k]);
        a.push_back("--bits");
        a.push_back(bits);
        return a;
    }
};
