#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The arguments of the Modbus slave script (tests/peers) that make it a
// GUTIL analyser: the request log and its input registers. Phase p draws
// p kW at (230 + p) V and 5 A; the three-phase active power is
// `totalPower` thousandths of kW.
struct GutilFixture {
    uint32_t model = 837;      // registers 1400-1401
    unsigned modelByte = 1;    // register 1606
    unsigned outputs = 2;      // register 1602: alarm outputs
    unsigned comms = 2;        // register 1603
    unsigned firmware = 105;   // register 1500
    unsigned output1NC = 1;    // register 11009: output 1 normally closed
    unsigned twoQuadrants = 0; // register 11108
    int32_t totalPower = 6000;
    unsigned quadrant = 5; // register 2001
    // The maxima block's first pair holds the "no maximum yet" marker.
    bool noMaxima = false;
    unsigned alarmStates = 0x1; // register 20001
    unsigned short11142 = 5;    // cleared by identification
    // A read of this register answers exception 2 (0: none).
    int absentRegister = 0;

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
        // A measurement block: per phase V, A, P, Q, C, VA, PF, COS; then
        // the three-phase P, Q, C, VA, PF, COS, frequency, line voltages
        // and the neutral current.
        auto measures = [&](int first, const std::vector<int64_t>& phasePowers, int64_t total) {
            std::vector<int64_t> values;
            for (int p = 1; p <= 3; ++p)
                values.insert(values.end(),
                              {2300 + 10 * p, 5000, phasePowers[p - 1], 200, -100, 1200, 96, 98});
            values.insert(values.end(), {total, 600, -300, 7200, 95, 97, 5000, 4000, 4010, 4020, 100});
            regs(first, pairs(values));
        };
        measures(4096, {1000, 2000, 3000}, totalPower);
        measures(4358, {5000, -2000, 3000}, totalPower);
        measures(4452, {1000, -5000, 3000}, totalPower);
        if (noMaxima)
            regs(4358, {0x8000, 0x0001});
        // Distortion: DV 1.1-1.3 %, DA 2.1-2.3 % in tenths.
        for (int first : {4166, 4428, 4522})
            regs(first, pairs({11, 12, 13, 21, 22, 23}));
        // Demand: P, S, I (three-phase), I1..I3 in thousandths, then the
        // device's maxima: the present apparent power and I2 are above
        // their maxima.
        regs(4178, pairs({1500, 3000, 5000, 4000, 4100, 4200}));
        regs(4440, pairs({2500, 2000, 6000, 5000, 3000, 5200}));
        // Reactive demand (inductive, capacitive) and its maxima.
        regs(4608, pairs({700, -800, 900, -1000}));
        // Energies of tariffs 1, 2 and the totals: AE (whole, thousandths)
        // 100 x tariff + 12.345 kWh consumed and 7.5 generated, IE, CE, VAE
        // 1, CO2 25.0, cost 12.0; TIME 3600 s.
        const int energyBases[3] = {4316, 4190, 4232};
        for (int t = 0; t < 3; ++t) {
            std::vector<int64_t> block = {100 * t + 12, 345, 1, 0, 1, 0, 1, 0,  250, 120, 7,
                                          500,          2,   0, 2, 0, 2, 0, 50, 30,  3600};
            regs(energyBases[t], pairs(block));
        }
        // Energies per phase: AE 10 p + tariff, IE 1; generated AE 0.25.
        for (int p = 1; p <= 3; ++p) {
            const int base = 5120 + 96 * (p - 1);
            const int starts[3] = {base + 64, base, base + 32};
            for (int t = 0; t < 3; ++t)
                regs(starts[t], pairs({10 * p + t, 0, 1, 0, 0, 0, 0, 0, 0, 250, 0, 0, 0, 0, 0, 0}));
        }
        // Harmonics: fundamentals and orders 2-31 of each phase.
        for (int p = 1; p <= 3; ++p) {
            regs(6664 + 32 * p, pairs({2300 + 10 * p}));
            regs(6760 + 32 * p, pairs({5000}));
            std::vector<uint32_t> v, i;
            for (int n = 2; n <= 31; ++n) {
                v.push_back(harmonic(n, p));
                i.push_back(harmonic(n, p) + 1000);
            }
            regs(6666 + 32 * p, v);
            regs(6762 + 32 * p, i);
        }
        regs(20000, {0x2, alarmStates});
        regs(2001, {quadrant});
        // Ratios in ten-thousandths: CO2 consumed and generated, cost.
        regs(10020, {1000, 1100, 0, 0, 2000, 2100, 0, 0, 2900, 5700, 0, 0, 100, 200});
        // Identification and set-up.
        regs(1400, {model >> 16, model & 0xFFFF});
        regs(1500, {firmware});
        regs(1600, {1, 2, outputs, comms, 1, 0, modelByte, 0, 0, 0});
        regs(10000, {0, 1000, 400, 100, 1});
        regs(10050, {0, 1, 0, 0, 0, 0});
        regs(10060, {15, 1});
        regs(10100, {0});
        // Alarm blocks of outputs 0-7 (the pulse registers of outputs 0-3
        // are the first three of outputs 4-7).
        std::vector<uint32_t> alarms;
        for (int n = 0; n < 8; ++n) {
            const std::vector<uint32_t> limits = pairs({2500 + n, -10 - n});
            alarms.insert(alarms.end(), limits.begin(), limits.end());
            alarms.insert(alarms.end(), {7, 3, 2, 1, 4, n == 0 ? output1NC : 0u});
        }
        regs(11000, alarms);
        regs(11100, {2, 0, 60, 3, 0, 0, 1, 0, twoQuadrants, 0, 0});
        regs(11120, {9173, 1});
        regs(11142, {short11142});
        regs(14009, {0, 1234});
        // Channels: voltages L1, L2, L3; currents L1, L2, NONE; phase 3
        // inverted.
        regs(3010, {(0u) | (1u << 2) | (2u << 4) | (0u << 6) | (1u << 8) | (3u << 10) | (1u << 14)});
        if (absentRegister)
            a.insert(a.end(), {"--absent", "4:" + std::to_string(absentRegister) + "=1"});
        return a;
    }
};
