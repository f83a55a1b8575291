#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The arguments of the Modbus slave script (tests/peers) that make it a
// BATOL analyser: the request log, its registers of both maps and its 96
// identification coils from 10000. The instantaneous block has phase 1
// consuming 1 kW, phase 2 generating 2 kW and phase 3 consuming 3 kW; the
// maxima and minima blocks of the three-phase active power are -5 kW and
// -20 kW (a generating device).
struct BatolFixture {
    uint32_t serial = 1170012345u;
    std::string version = "2.00  "; // registers 1400-1402
    unsigned model = 2;             // the byte at coil 10088
    bool alarmOutput = true;        // coil 10003
    unsigned demandSource = 16;     // register 1250
    unsigned installation = 0x0203; // register 1104: type 2, page 3
    bool noMaxima = false;          // the maxima blocks hold 0x80000001

    // The coil the driver reads as `address` with the most significant bit
    // of each byte first.
    static int wireCoil(int address) {
        const int j = address - 10000;
        return 10000 + 8 * (j / 8) + 7 - j % 8;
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
        auto pairs = [](const std::vector<int64_t>& values) {
            std::vector<uint32_t> out;
            for (int64_t v : values) {
                const uint32_t u = static_cast<uint32_t>(v);
                out.insert(out.end(), {u >> 16, u & 0xFFFF});
            }
            return out;
        };
        // New map. Block A: per phase V, A, P, Q, PF; then the three-phase
        // P, inductive, capacitive, cos phi and power factor.
        const int64_t kindTotal[3] = {2000, -5000, -20000};
        const int64_t phase1[3] = {1000, 5000, 1000};
        for (int kind = 0; kind < 3; ++kind) {
            const int a0 = kind == 0 ? 0 : (kind == 1 ? 132 : 256);
            std::vector<int64_t> blockA = {2310, 5000, phase1[kind], 200,  96,   2320, 5000, -2000,
                                           -100, -90,  2330,         5000, 3000, 300,  97};
            blockA.insert(blockA.end(), {kindTotal[kind], 600, -300, 97, 95});
            regs(a0, pairs(blockA));
            if (kind == 1 && noMaxima)
                regs(a0, {0x8000, 0x0001});
            // Block B: frequency, line voltages, DV, DA, (unused), VA,
            // (unused), three-phase current, neutral current.
            regs(a0 + 40,
                 pairs({500, 4000, 4010, 4020, 11, 12, 13, 21, 22, 23, 0, 0, 0, 7200, 0, 15000, 100}));
            // Block C: (unused), three-phase voltage, mean line voltage.
            regs(a0 + 82, pairs({0, 0, 2320, 4010}));
        }
        // Energies: tariff 1 AE, IE, CE at 60; VAE and the generated ones
        // at 94; tariff 2 at 108 (thousandths of kWh).
        regs(60, pairs({12345, 1000, 2000}));
        regs(94, pairs({3000, 4000, 5000, 6000, 7000}));
        regs(108, pairs({100000, 11000, 12000, 13000, 14000, 15000, 16000, 17000}));
        // Demand (thousandths of kW) and the device's demand maximum.
        regs(68, pairs({1500}));
        regs(200, pairs({2500}));
        // Cost block: KGCO2T1, COSTT1 at 104; KGCO2T2, COSTT2, TIMET1,
        // TIMET2 at 124.
        regs(104, pairs({100000, 250000}));
        regs(124, pairs({300000, 450000, 3600, 7200}));
        // Per-phase apparent powers of the three kinds.
        regs(392, pairs({1100, 2200, 3300}));
        regs(410, pairs({1200, 2300, 3400}));
        regs(428, pairs({1000, 2100, 3200}));
        // Old map: the three blocks, the energies of both tariffs, the
        // demand, its maximum and the cost block.
        for (int kind = 0; kind < 3; ++kind) {
            const int first = kind == 0 ? 30000 : (kind == 1 ? 30072 : 30100);
            std::vector<int64_t> block = {2320, 4010, 15000, 5000, 5000, 5000, 500, kindTotal[kind],
                                          600,  300,  7200,  97,   95};
            std::vector<uint32_t> words = pairs(block);
            if (kind == 1 && noMaxima)
                words[0] = 0x8000, words[1] = 0x0001;
            regs(first, words);
        }
        regs(30026, pairs({1500}));
        regs(30028, pairs({12345, 1000, 2000, 3000, 4000, 5000, 6000, 7000}));
        regs(30050, pairs({100000, 11000, 12000, 13000, 14000, 15000, 16000, 17000}));
        regs(30044, pairs({100000, 250000, 3600}));
        regs(30066, pairs({300000, 450000, 7200}));
        regs(30098, pairs({2500}));
        // Active tariff and ratios (thousandths).
        regs(5000, {1});
        regs(5010, {100, 200, 300, 400});
        // Identification and set-up.
        regs(10000, {serial >> 16, serial & 0xFFFF});
        const std::string v = (version + "      ").substr(0, 6);
        regs(1400, {static_cast<uint32_t>((static_cast<unsigned char>(v[0]) << 8) |
                                          static_cast<unsigned char>(v[1])),
                    static_cast<uint32_t>((static_cast<unsigned char>(v[2]) << 8) |
                                          static_cast<unsigned char>(v[3])),
                    static_cast<uint32_t>((static_cast<unsigned char>(v[4]) << 8) |
                                          static_cast<unsigned char>(v[5]))});
        regs(1000, {1, 3 << 8, 256});
        regs(1050, {9173, 0x0100});
        regs(1100, {0, 1000, 400, 5, installation, 30});
        regs(1150, {0, 2500, 0, 10, 7, 0x0500});
        regs(1250, {demandSource, 15});
        std::vector<int> bits(96, 0);
        auto set = [&bits](int address, int value) {
            bits[static_cast<size_t>(wireCoil(address) - 10000)] = value;
        };
        for (int i = 0; i < 8; ++i)
            set(10088 + i, (model >> (7 - i)) & 1);
        set(10003, alarmOutput ? 1 : 0);
        std::string coils = "10000=";
        for (size_t i = 0; i < bits.size(); ++i)
            coils += (i ? "," : "") + std::to_string(bits[i]);
        a.insert(a.end(), {"--bits", coils, "--bits", "0=1,0,0,0,0"});
        return a;
    }
};
