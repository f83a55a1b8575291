#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The arguments of the Modbus slave script (tests/peers) that make it a
// FIJUK or GOZU analyser: the request log, its registers and its capability
// bits.

// A fixture for the slave: firmware "F6.12" (F series, version 612), the
// III-series bit, two relays, maximum demand on active power; the
// capability bits laid out most significant bit first in each byte, as the
// device sends them.
struct FijukFixture {
    uint32_t serial = 297123456u;
    // The five firmware bytes of registers 1400-1402.
    std::string firmware = "F6.12";
    bool seriesIII = true;       // bit 10095
    bool gozuIII = false;        // bit 10092
    bool delayOff = false;       // bit 10079: alarms in seven registers
    int32_t activePower2 = 2000; // registers 14-15
    // Maximum-demand variable code (register 1250): 16 active power, 2
    // current, 0 none.
    unsigned mdVarCode = 16;
    // The maxima block holds no extreme yet (0x80000001 at register 96).
    bool noMaxima = false;

    // Harmonic order k (2 to 31) of phase p (1 to 3) reads k x 10 + p.
    static uint32_t harmonic(int k, int p) { return static_cast<uint32_t>(k * 10 + p); }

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
        // A measurement block of 48 registers: V 230.0 / 231.0 / 232.0 (+
        // delta tenths), A 5.000, AP 1.000 / p2 / 3.000 kW, reactive 0.200 /
        // -0.300 / 0.400, PF 0.95; unused 30-35; cos 0.97, PF 0.96, 50.0 Hz,
        // line voltages, distortions, energies, VA 6.500, demand 4.321,
        // neutral 1.500, demand of L2 / L3 (82, 84) 1.100 / 1.200.
        auto block = [&](uint32_t delta) {
            std::vector<uint32_t> values;
            for (int p = 0; p < 3; ++p) {
                const int32_t power = p == 1 ? activePower2 : 1000 * (p + 1);
                const int32_t reactive = p == 1 ? -300 : 200 * (p + 1);
                values.insert(values.end(), {2300u + 10u * p + delta, 5000u, static_cast<uint32_t>(power),
                                             static_cast<uint32_t>(reactive), 95u});
            }
            values.insert(values.end(),
                          {0,  0,     0,   97,  96,   500,  4000, 4010, 4020, 11, 12, 13, 21,   22,
                           23, 12345, 100, 200, 6500, 4321, 0,    1500, 0,    0,  0,  0,  1100, 1200});
            return pairs(values);
        };
        regs(0, block(0));
        regs(96, block(50));
        if (noMaxima)
            regs(96, {0x8000, 0x0001});
        regs(192, block(0));
        std::vector<uint32_t> harmonics;
        for (int p = 1; p <= 3; ++p) {
            harmonics.push_back(5000); // the fundamental, 5.000 A
            for (int k = 2; k <= 15; ++k)
                harmonics.push_back(harmonic(k, p));
        }
        for (int p = 1; p <= 3; ++p)
            for (int k = 16; k <= 31; ++k)
                harmonics.push_back(harmonic(k, p));
        regs(500, pairs(harmonics));
        regs(1050, {1234, 0x0100});
        regs(1100, {0, 400, 110, 100, 7, 0});
        if (delayOff) {
            regs(1150, {0, 500, 0, 100, 30, 45, 0x0C00});
            regs(1200, {0, 600, 0, 50, 40, 55, 0x0D00});
        } else {
            regs(1150, {0, 500, 0, 100, 30, 0x0C00});
            regs(1200, {0, 600, 0, 50, 40, 0x0D00});
        }
        regs(1250, {mdVarCode, 15});
        std::vector<uint32_t> fw(6, 0);
        for (size_t i = 0; i < firmware.size() && i < 6; ++i)
            fw[i] = static_cast<unsigned char>(firmware[i]);
        regs(1400, {fw[0] << 8 | fw[1], fw[2] << 8 | fw[3], fw[4] << 8 | fw[5]});
        regs(10000, {serial >> 16, serial & 0xFFFF});
        std::string bits = "10000=";
        std::vector<int> set(96, 0);
        std::vector<int> capabilities = {10002, 10003, 10006};
        if (seriesIII)
            capabilities.push_back(10095);
        if (gozuIII)
            capabilities.push_back(10092);
        if (delayOff)
            capabilities.push_back(10079);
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
