#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The arguments of the Modbus slave script (tests/peers) that make it a
// REDOX analyser: the request log, its registers and its 96 capability
// coils from 10000. Phase p draws p kW at (230 + p) V and 5 A; the
// three-phase active power is `totalPower` thousandths of kW.
struct RedoxFixture {
    uint32_t serial = 1160012345u;
    unsigned identification = 1; // the byte at coil 10088
    bool flex = false;           // coil 10030
    unsigned outputs = 0x3;      // alarm outputs present (bit 0 output 1)
    unsigned output1NC = 1;      // register 11009: output 1 normally closed
    std::string version = "4.10";
    unsigned thd = 0;         // register 10100: 0 RMS
    unsigned windowFixed = 1; // register 10061
    unsigned inputModes[2] = {0, 0};
    unsigned twoQuadrants = 0; // register 11108
    int32_t totalPower = 6000; // registers 48-49
    unsigned quadrant = 5;     // register 2001
    // The maxima block's first pair holds the "no maximum yet" marker.
    bool noMaxima = false;
    // A read of this register answers exception 2 (0: none).
    int absentRegister = 0;
    unsigned alarmStates = 0x1; // register 20001
    int64_t voltageBase = 2300; // tenths of V less 10 p

    // The coil the driver reads as `address` with the most significant bit
    // of each byte first.
    static int wireCoil(int address) {
        const int j = address - 10000;
        return 10000 + 8 * (j / 8) + 7 - j % 8;
    }
    // Harmonic of order n (2-31) of phase p in tenths of percent.
    static unsigned harmonic(int n, int p) { return static_cast<unsigned>(10 * n + p); }

    std::vector<std::string> args(const std::string& log) const {
        std::vector<std::string> a = {"--log", log};
        auto regs = [&a](int first, const std::vector<uint32_t>& values) {
            std::string text = std::to_string(first) + "=";
            for (size_t i = 0; i < values.size(); ++i)
                text += (i ? "," : "") + std::to_string(values[i] & 0xFFFF);
            a.push_back("--registers");
            a.push_back(text);
        };
        auto pairs = [](const std::vector<int64_t>& values) {
            std::vector<uint32_t> out;
            for (int64_t v : values) {
                const uint32_t u = static_cast<uint32_t>(v);
                out.insert(out.end(), {u >> 16, u & 0xFFFF});
            }
            return out;
        };
        // An electrical block: per phase V, A, P, Q, C, VA, PF, COS; then
        // the three-phase P, Q, C, VA, PF, COS, frequency, line voltages
        // and the neutral current.
        auto electrical = [&](int first, const std::vector<int64_t>& phasePowers, int64_t total) {
            std::vector<int64_t> values;
            for (int p = 1; p <= 3; ++p)
                values.insert(values.end(),
                              {voltageBase + 10 * p, 5000, phasePowers[p - 1], 200, -100, 1200, 96, 98});
            values.insert(values.end(), {total, 600, -300, 7200, 95, 97, 5000, 4000, 4010, 4020, 100});
            regs(first, pairs(values));
        };
        electrical(0, {1000, 2000, 3000}, totalPower);
        electrical(262, {5000, -1000, 3000}, totalPower);
        electrical(356, {1000, -5000, 3000}, totalPower);
        if (noMaxima)
            regs(262, {0x8000, 0x0001});
        // Distortion: DV 1.1-1.3 %, DA 2.1-2.3 % in tenths.
        for (int first : {70, 332, 426})
            regs(first, pairs({11, 12, 13, 21, 22, 23}));
        // Demand: P, S, I, I1..I3 in thousandths; the maxima block higher.
        regs(82, pairs({1500, -1600, 5000, 4000, 4100, 4200}));
        regs(344, pairs({2500, -2600, 6000, 5000, 5100, 5200}));
        // Energies of tariffs 1-3 and the totals: AE (whole, thousandths)
        // 100 x group + 12.345 kWh, the others 1; TIME 3600 s.
        for (int g = 0; g < 4; ++g) {
            std::vector<int64_t> block = {100 * g + 12, 345};
            for (int i = 0; i < 7; ++i)
                block.push_back(i == 3 ? 0 : 1); // IE, CE, VAE: 1 and 0 thousandths
            regs(94 + 42 * g, pairs(block));
            regs(94 + 42 * g + 40, pairs({3600}));
        }
        // Harmonics: fundamentals and orders 2-31 of each phase.
        for (int p = 1; p <= 3; ++p) {
            regs(2600 + 32 * (p - 1), pairs({2300 + 10 * p}));
            regs(2696 + 32 * (p - 1), pairs({5000}));
            std::vector<uint32_t> v, i;
            for (int n = 2; n <= 31; ++n) {
                v.push_back(harmonic(n, p));
                i.push_back(harmonic(n, p) + 1000);
            }
            regs(2602 + 32 * (p - 1), v);
            regs(2698 + 32 * (p - 1), i);
        }
        regs(20000, {0x2, alarmStates});
        regs(2001, {quadrant});
        // Ratios: CO2 and cost per tariff, consumed and generated.
        regs(10020, {1000, 1100, 1200, 0, 2000, 2100, 2200, 0, 1234, 5700, 19999, 0, 100, 200, 300});
        // Reactive demand (inductive, capacitive) and its maxima.
        regs(512, pairs({700, -800, 900, -1000}));
        // Identification and set-up.
        regs(1400, {serial >> 16, serial & 0xFFFF});
        const std::string v = (version + "    ").substr(0, 4);
        regs(1500, {static_cast<uint32_t>((v[0] << 8) | v[1]), static_cast<uint32_t>((v[2] << 8) | v[3])});
        regs(10000, {0, 1000, 400, 100, 5, 0, 0, 0, 0, 0, 100, 5});
        regs(10050, {0, 1, 0, 0, 0, 0});
        regs(10060, {15, windowFixed});
        regs(10100, {thd});
        for (int n = 0; n < 4; ++n) {
            const std::vector<uint32_t> limits = pairs({2500 + n, -10 - n});
            std::vector<uint32_t> alarm = limits;
            alarm.insert(alarm.end(), {7, 3, 2, 1, 4, n == 0 ? output1NC : 0u});
            regs(11000 + 10 * n, alarm);
        }
        regs(11100, {2, 0, 60, 0, 1, 0, 1, 0, twoQuadrants, 0, inputModes[0], inputModes[1]});
        regs(11120, {9173, 1});
        regs(11130, {0x0002, 0x0801});
        regs(11140, {0, 0, 5});
        // Channels: voltages L1, L2, L3; currents L1, L2, NONE; phase 3
        // inverted.
        regs(3000, {0, 0, 0});
        regs(3010, {(0u) | (1u << 2) | (2u << 4) | (0u << 6) | (1u << 8) | (3u << 10) | (1u << 14)});
        // Capability coils: FLEX, the identification byte, the outputs.
        std::vector<int> bits(96, 0);
        auto set = [&bits](int address, int value) {
            bits[static_cast<size_t>(wireCoil(address) - 10000)] = value;
        };
        for (int i = 0; i < 8; ++i)
            set(10088 + i, (identification >> (7 - i)) & 1);
        set(10030, flex ? 1 : 0);
        for (int i = 0; i < 4; ++i)
            set(10003 - i, (outputs >> i) & 1);
        std::string coils = "10000=";
        for (size_t i = 0; i < bits.size(); ++i)
            coils += (i ? "," : "") + std::to_string(bits[i]);
        a.insert(a.end(), {"--bits", coils});
        if (absentRegister)
            a.insert(a.end(), {"--absent", "4:" + std::to_string(absentRegister) + "=1"});
        return a;
    }
};
