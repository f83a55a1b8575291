#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The arguments of the Modbus slave script (tests/peers) that make it a
// TUJEK or REZI multi-circuit analyser: its request log, its input
// registers (measurements, harmonics, outputs, channel modes and set-up)
// and its status coils.
struct TujekFixture {
    uint32_t serial = 1265000123u;
    unsigned model = 1; // coils 10088-10095: 1 TUJEK, 2 REZI
    // Outputs fitted: bit 0 DO1 (coil 10003) to bit 3 DO4 (coil 10000).
    unsigned outputs = 0xF;
    unsigned outputStates = 0x0005; // register 20001
    // Registers 3010 and 3011: the channel modes.
    unsigned modes3010 = 0;
    unsigned modes3011 = 0;
    // The voltage maxima hold no value yet (0x80000001 at register 324).
    bool noVoltageMaxima = false;

    static TujekFixture rezi() {
        TujekFixture f;
        f.serial = 1285000000u;
        f.model = 2;
        return f;
    }

    // Active power of phase p of channel c in the instantaneous block (W):
    // channel 2 phase 3 exports.
    static int32_t power(int c, int p) { return c == 2 && p == 3 ? -1500 : 1000 * p + 100 * c; }
    // Signed reactive power of the instantaneous, maxima and minima blocks.
    static int32_t reactive(int c, int p, int kind) {
        if (c == 2 && p == 3 && kind == 0)
            return -400;
        if (c == 1 && p == 1)
            return kind == 1 ? 300 : kind == 2 ? -200 : 200;
        if (c == 1 && p == 2)
            return kind == 1 ? -100 : kind == 2 ? -500 : 200;
        return 200;
    }
    // Three-phase active power: channel 4 exports.
    static int32_t totalPower(int c) { return c == 4 ? -3000 : 6000 + c; }
    // Harmonic order n (2 to 15) of group g in tenths of a percent.
    static unsigned harmonic(int g, int n) { return static_cast<unsigned>(10 * n + g); }
    // Counter e (0 to 7 in the device's order) of sub-channel s of channel c.
    static uint32_t subCounter(int c, int s, int e) {
        return static_cast<uint32_t>(100000 * c + 1000 * s + e);
    }

    std::vector<std::string> args(const std::string& log) const {
        std::vector<std::string> a = {"--log", log};
        auto regs = [&a](int first, const std::vector<uint32_t>& values) {
            std::string text = std::to_string(first) + "=";
            for (size_t i = 0; i < values.size(); ++i)
                text += (i ? "," : "") + std::to_string(values[i] & 0xFFFF);
            a.push_back("--registers");
            a.push_back(text);
        };
        auto pairs = [](const std::vector<uint32_t>& values) {
            std::vector<uint32_t> out;
            for (uint32_t v : values)
                out.insert(out.end(), {v >> 16, v & 0xFFFF});
            return out;
        };
        const auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
        // Voltage block: V 230.0/231.0/232.0 (+ delta), 50.0 Hz, line
        // voltages 400.0/401.0/402.0, distortions 1.1/1.2/1.3.
        auto voltages = [&](uint32_t delta) {
            return pairs({2300 + delta, 2310 + delta, 2320 + delta, 500, 4000, 4010, 4020, 11, 12, 13});
        };
        regs(0, voltages(0));
        regs(324, voltages(50));
        if (noVoltageMaxima)
            regs(324, {0x8000, 0x0001});
        regs(584, voltages(0) /* minima */);
        // Part 1 of a channel block: per phase current, P, R, S, PF, then
        // the three-phase values.
        auto block = [&](int c, int kind) {
            std::vector<uint32_t> v;
            for (int p = 1; p <= 3; ++p) {
                const int32_t pw = power(c, p) + (kind == 1 ? 10 : 0);
                const int32_t s = pw < 0 ? 1552 : pw + 100;
                v.insert(v.end(),
                         {u(5000 + 100 * c + p), u(pw), u(reactive(c, p, kind)), u(s), u(pw < 0 ? -97 : 95)});
            }
            v.insert(v.end(), {u(totalPower(c)), 700, 800, 9000, 97, 96, 21, 22, 23});
            return pairs(v);
        };
        for (int c = 1; c <= 4; ++c) {
            std::vector<uint32_t> instant = block(c, 0);
            // Demands (AP, VA, current III, L1-L3) and the eight energies.
            std::vector<uint32_t> demands = pairs({c == 2 ? u(-800) : 2500, 2600, 4100, 4200, 4300, 4400});
            std::vector<uint32_t> energies;
            for (int k = 0; k < 8; ++k)
                energies.push_back(static_cast<uint32_t>(12000 * (k + 1) + c));
            instant.insert(instant.end(), demands.begin(), demands.end());
            const std::vector<uint32_t> e = pairs(energies);
            instant.insert(instant.end(), e.begin(), e.end());
            regs(20 + 76 * (c - 1), instant);
            std::vector<uint32_t> maxima = block(c, 1);
            const std::vector<uint32_t> md = pairs({3500, 3600, 5100, 5200, 5300, 5400});
            maxima.insert(maxima.end(), md.begin(), md.end());
            regs(344 + 60 * (c - 1), maxima);
            regs(604 + 48 * (c - 1), block(c, 2));
            std::vector<uint32_t> sub;
            for (int s = 1; s <= 3; ++s)
                for (int k = 0; k < 8; ++k)
                    sub.push_back(subCounter(c, s, k));
            regs(796 + 48 * (c - 1), pairs(sub));
        }
        for (int g = 0; g < 15; ++g) {
            std::vector<uint32_t> h = pairs({g < 3 ? 2300u + g : 50000u + g});
            for (int n = 2; n <= 15; ++n)
                h.push_back(harmonic(g, n));
            regs(2600 + 16 * g, h);
        }
        regs(20001, {outputStates});
        regs(3010, {modes3010, modes3011});
        regs(1400, {serial >> 16, serial & 0xFFFF});
        regs(1500, {('1' << 8) | '.', ('2' << 8) | '3'});
        // Set-up: ratios, sub-channel primaries, communication, demand
        // windows, distortion, alarms.
        regs(10000, {0, 400, 110, 100});
        regs(10010, {150});
        regs(10020, {200});
        regs(10030, {250});
        regs(11040, {5, 6, 7});
        regs(11050, {30, 40, 50});
        regs(11060, {60, 70, 80});
        regs(11070, {90, 100, 110});
        regs(10050, {0, 1, 0, 0, 0, 1});
        for (int k = 0; k < 4; ++k)
            regs(10060 + 10 * k, {static_cast<uint32_t>(15 + k), k % 2 == 0 ? 1u : 0u});
        regs(10100, {0, 1, 0, 1});
        for (int k = 0; k < 4; ++k) {
            const std::vector<uint32_t> alarm = pairs({u(-500 - k), u(100 + k)});
            std::vector<uint32_t> values(alarm);
            values.insert(values.end(), {static_cast<uint32_t>(12 + k), static_cast<uint32_t>(30 + k)});
            regs(11000 + 10 * k, values);
        }
        // Status coils, most significant bit first in each byte as the
        // device sends them: outputs, 5 A current input, 110 V voltage
        // input, the hardware model.
        std::vector<int> set(96, 0);
        auto bit = [&set](int address, bool on) {
            const int k = address - 10000;
            set[(k / 8) * 8 + 7 - k % 8] = on ? 1 : 0;
        };
        for (int n = 0; n < 4; ++n)
            bit(10003 - n, (outputs >> n) & 1u);
        bit(10015, true);  // current input 1: "5A"
        bit(10010, false); // voltage input 1: "110V"
        bit(10011, true);
        for (int k = 0; k < 8; ++k)
            bit(10088 + k, (model >> (7 - k)) & 1u);
        std::string bits = "10000=";
        for (int k = 0; k < 96; ++k)
            bits += (k ? "," : "") + std::to_string(set[k]);
        a.push_back("--bits");
        a.push_back(bits);
        return a;
    }
};
