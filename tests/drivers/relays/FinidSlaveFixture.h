#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The arguments of the Modbus slave script (tests/peers) that make it a
// FINID relay-meter: the request log, its input registers and its coils
// from 10000. Phase p of the present values draws `phasePowers` thousandths
// of kW at (230 + p) V and 5 A; the maxima and minima blocks hold negative
// powers on phase 2 (-2 and -5 kW) unless `positiveExtremes`.
struct FinidFixture {
    uint32_t serial = 1650000123; // registers 1400-1401
    unsigned idByte = 1;          // coils 10088-10095
    const char* version = "4.00"; // registers 1500-1501
    unsigned reg11142 = 5;        // cleared by identification from 4.00 on
    unsigned twoQuadrants = 0;    // register 11108
    unsigned window = 1;          // register 10061: 0 sliding, else fixed
    int64_t phasePowers[3] = {1000, 2000, 3000};
    int64_t totalPower = 6000;
    bool positiveExtremes = false;
    // The minima block's first pair holds the "no minimum yet" marker.
    bool noMinima = false;
    int64_t maximumVoltage = 2400; // kind 2, phase 1, tenths of V
    unsigned quadrant = 0x0015;    // register 2001
    unsigned outputStates = 1;     // register 20001
    unsigned contactNC = 1;        // register 11009: alarm 0 normally closed
    // Demand of the active power: present and maximum, thousandths of kW.
    int64_t demandPower = 5000;
    int64_t demandPowerMax = 7000;
    // Threshold and delay table registers (0xFFFF: the table is empty).
    unsigned thresholdTable = 0xFFFF;
    unsigned delayTable = 0xFFFF;

    // The coil the driver reads as `address` with the most significant bit
    // of each byte first.
    static int wireCoil(int address) {
        const int j = address - 10000;
        return 10000 + 8 * (j / 8) + 7 - j % 8;
    }
    // Harmonic order n (2-31) of phase p in tenths of percent.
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
        // Main block A: per phase V, A, P, -, PF; then the three-phase P,
        // inductive, capacitive, PF, cos phi, the frequency and the line
        // voltages. B: the apparent total. C: the neutral current and the
        // apparent powers of the phases. D: per phase inductive, capacitive
        // power and cos phi.
        auto measures = [&](int a, int b, int c, int d, const std::vector<int64_t>& powers, int64_t total,
                            int64_t v1) {
            std::vector<int64_t> values;
            for (int p = 1; p <= 3; ++p)
                values.insert(values.end(), {p == 1 ? v1 : 2300 + 10 * p, 5000, powers[p - 1], 0, 96});
            values.insert(values.end(), {total, 600, -300, 95, 97, 5000, 4000, 4010, 4020});
            regs(a, pairs(values));
            regs(b, pairs({7200}));
            regs(c, pairs({150, 1200, 1300, 1400}));
            regs(d, pairs({200, -100, 98, 210, -110, 88, 220, -120, 78}));
        };
        measures(0, 66, 72, 300, {phasePowers[0], phasePowers[1], phasePowers[2]}, totalPower, 2310);
        measures(96, 162, 168, 318, {5000, positiveExtremes ? 2000 : -2000, 3000}, 8000, maximumVoltage);
        measures(192, 258, 264, 336, {1000, positiveExtremes ? 1000 : -5000, 3000}, 5000, 2200);
        if (noMinima)
            regs(192, {0x7FFF, 0xFFFF});
        // Distortion: DV 1.1-1.3 %, DA 2.1-2.3 % in tenths.
        for (int first : {48, 144, 240})
            regs(first, pairs({11, 12, 13, 21, 22, 23}));
        // Demand: P, S, inductive, capacitive; currents of phases 1-3 (at
        // +0, +14, +16 of their read).
        regs(354, pairs({demandPower, 3000, 900, -1000, demandPowerMax, 3500, 950, -1100}));
        regs(68, pairs({4000}));
        regs(82, pairs({4100, 4200}));
        regs(164, pairs({4500}));
        regs(178, pairs({4600, 4700}));
        // Energies: AE 16.5 kWh from 16 and 500 thousandths; IE 1, CE 2,
        // VAE 3; exported AE 7.25.
        regs(396, pairs({16, 500, 1, 0, 2, 0, 3, 0}));
        regs(414, pairs({7, 250, 0, 0, 0, 0, 0, 0}));
        // Harmonics: fundamentals (voltage in tenths of V, current in
        // thousandths of A) and orders 2-31 of each phase.
        for (int p = 1; p <= 3; ++p) {
            regs(686 + 30 * (p - 1), pairs({2300 + 10 * p}));
            regs(500 + 30 * (p - 1), pairs({5000}));
            std::vector<int64_t> vLow, iLow, vHigh, iHigh;
            for (int n = 2; n <= 15; ++n) {
                vLow.push_back(harmonic(n, p));
                iLow.push_back(harmonic(n, p) + 1000);
            }
            for (int n = 16; n <= 31; ++n) {
                vHigh.push_back(harmonic(n, p));
                iHigh.push_back(harmonic(n, p) + 1000);
            }
            regs(688 + 30 * (p - 1), pairs(vLow));
            regs(502 + 30 * (p - 1), pairs(iLow));
            regs(776 + 32 * (p - 1), pairs(vHigh));
            regs(590 + 32 * (p - 1), pairs(iHigh));
        }
        regs(2001, {quadrant});
        regs(20001, {outputStates});
        regs(14000, {3});
        // Protection: ST, -, DOST, -, RCTT, RCPD, RCPM, RCTD, RCTM, AELI and
        // AELD in mA.
        regs(50062, {1, 0, 2, 1, 40, 5, 6, 7, 8, 1234, 567});
        // Identification and set-up.
        regs(1400, {serial >> 16, serial & 0xFFFF});
        regs(1500, {static_cast<uint32_t>(version[0]) << 8 | static_cast<unsigned char>(version[1]),
                    static_cast<uint32_t>(version[2]) << 8 | static_cast<unsigned char>(version[3])});
        regs(10000, {3, 0x4240, 400, 100, 5});
        regs(10050, {0, 1, 0, 0, 0, 0});
        regs(10060, {15, window});
        regs(10100, {1});
        // Alarm 0 at 11000-11009, alarm 2 at 11020-11029.
        std::vector<uint32_t> alarms;
        for (int n = 0; n < 4; ++n) {
            const std::vector<uint32_t> limits = pairs({2500 + n, -10 - n});
            alarms.insert(alarms.end(), limits.begin(), limits.end());
            alarms.insert(alarms.end(), {7, 3, 2, 1, 4, n == 0 ? contactNC : 0u});
        }
        regs(11000, alarms);
        regs(11100, {1});
        regs(11108, {twoQuadrants});
        regs(11142, {reg11142});
        regs(50016, {60, 2, 7, 3, 0, 0, 1, 0, 30, 60});
        regs(50039, {4, 0, 3});
        regs(50065, {1});
        regs(50094, {thresholdTable, delayTable, 0, 32});
        std::vector<int> bits(96, 0);
        auto set = [&bits](int address, int value) {
            bits[static_cast<size_t>(wireCoil(address) - 10000)] = value;
        };
        for (int i = 0; i < 8; ++i)
            set(10088 + i, (idByte >> (7 - i)) & 1);
        // Current input 5A (10013-10015 = 1), voltage input 110V
        // (10009-10011 = 1), neutral measured.
        set(10015, 1);
        set(10011, 1);
        set(10031, 1);
        std::string coils = "10000=";
        for (size_t i = 0; i < bits.size(); ++i)
            coils += (i ? "," : "") + std::to_string(bits[i]);
        a.insert(a.end(), {"--bits", coils});
        return a;
    }
};
