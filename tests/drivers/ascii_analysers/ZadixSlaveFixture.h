#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

// The arguments of the Modbus slave script (tests/peers) that make it a
// ZADIX analyser without expansion cards: the request log, its
// identification registers and the blocks of its poll cycle.
struct ZadixFixture {
    std::string modelText = "0430";
    // How far the analyser's clock lags behind UTC; with invalidClock its
    // day register is 0.
    int clockLagMinutes = 6;
    bool invalidClock = false;
    unsigned tariffs = 3;      // register 10072
    unsigned demandWindow = 1; // register 10031: 1 fixed, 0 sliding
    unsigned fahrenheit = 0;   // register 12160
    // Register 12161 as the analyser holds it.
    unsigned register12161 = 0;
    // Phase 1 voltage in hundredths of a volt (registers 0-1).
    uint32_t voltage1 = 23012;
    // Phase 2 active power in ten-thousandths of a kW (registers 20-21) and
    // its power factor in thousandths (registers 28-29).
    int32_t activePower2 = -5000;
    int32_t powerFactor2 = 950;
    // The first value of the first maxima block (registers 256-257).
    uint32_t firstMaximum = 0;
    // Active energy of tariff 1: whole units and thousandths (1280-1282).
    uint32_t activeEnergy1 = 12345;
    unsigned activeEnergy1Fraction = 500;
    // Maximum demand of tariff 1 (registers 2048-2049) and its maximum
    // (2304-2305), active power in ten-thousandths.
    int32_t demandActive1 = 15000;
    int32_t demandMaximumActive1 = 17500;
    // The minimum of the neutral voltage in hundredths (registers 864-865).
    uint32_t neutralVoltageMinimum = 22000;
    // Temperature in tenths (registers 134-135).
    uint32_t temperature = 253;

    // The firmware version text of registers 11007-11009 (6 characters).
    std::string version = "2.05";
    // Further registers (first, values), put in after all the others: the
    // cards' slots at 12000, their blocks, the memory card's list.
    std::vector<std::pair<int, std::vector<unsigned>>> extra;

    static void pair(std::vector<unsigned>& out, uint32_t v) { out.insert(out.end(), {v >> 16, v & 0xFFFF}); }
    // A text as the analyser holds it: two bytes to a register, high byte
    // first, zero padded to `registers` registers.
    static std::vector<unsigned> text(const std::string& t, size_t registers) {
        std::vector<unsigned> out(registers, 0);
        for (size_t i = 0; i < t.size() && i < 2 * registers; ++i)
            out[i / 2] |= static_cast<unsigned>(static_cast<unsigned char>(t[i])) << (i % 2 == 0 ? 8 : 0);
        return out;
    }

    std::vector<std::string> args(const std::string& log) const {
        std::vector<std::string> a = {"--log", log};
        auto regs = [&a](int first, const std::vector<unsigned>& values) {
            std::string text = std::to_string(first) + "=";
            for (size_t i = 0; i < values.size(); ++i)
                text += (i ? "," : "") + std::to_string(values[i]);
            a.push_back("--registers");
            a.push_back(text);
        };
        // Per-phase block, 16 registers a phase.
        std::vector<unsigned> phases;
        for (int p = 0; p < 3; ++p) {
            pair(phases, voltage1 + 100u * static_cast<uint32_t>(p));
            pair(phases, 50000u);
            pair(phases, static_cast<uint32_t>(p == 1 ? activePower2 : 10000 * (p + 1)));
            pair(phases, 2000u);
            pair(phases, 0u);
            pair(phases, 12000u);
            pair(phases, static_cast<uint32_t>(p == 1 ? powerFactor2 : 900));
            pair(phases, 980u);
        }
        regs(0, phases);
        std::vector<unsigned> rest(160 - 48, 0);
        rest[134 - 48 + 1] = temperature & 0xFFFF;
        rest[134 - 48] = temperature >> 16;
        regs(48, rest);
        std::vector<unsigned> maxima(2600 - 256, 0);
        maxima[0] = firstMaximum >> 16;
        maxima[1] = firstMaximum & 0xFFFF;
        maxima[864 - 256] = neutralVoltageMinimum >> 16;
        maxima[864 - 256 + 1] = neutralVoltageMinimum & 0xFFFF;
        maxima[1280 - 256] = activeEnergy1 >> 16;
        maxima[1280 - 256 + 1] = activeEnergy1 & 0xFFFF;
        maxima[1280 - 256 + 2] = activeEnergy1Fraction;
        maxima[2048 - 256] = static_cast<uint32_t>(demandActive1) >> 16;
        maxima[2048 - 256 + 1] = static_cast<uint32_t>(demandActive1) & 0xFFFF;
        maxima[2304 - 256] = static_cast<uint32_t>(demandMaximumActive1) >> 16;
        maxima[2304 - 256 + 1] = static_cast<uint32_t>(demandMaximumActive1) & 0xFFFF;
        regs(256, maxima);
        // Harmonics: fundamentals and orders of every channel.
        std::vector<unsigned> harmonics(3300 - 2600, 0);
        for (size_t i = 0; i < harmonics.size(); ++i)
            harmonics[i] = 10 + i % 40;
        regs(2600, harmonics);
        // Identification.
        regs(10020, {0, 1, 1, 0, 1, 0});
        regs(10030, {15, demandWindow});
        std::time_t now = std::time(nullptr) - 60 * clockLagMinutes;
        std::tm t;
        gmtime_r(&now, &t);
        regs(10060,
             {invalidClock ? 0u : static_cast<unsigned>(t.tm_mday), static_cast<unsigned>(t.tm_mon + 1),
              static_cast<unsigned>(t.tm_year + 1900), static_cast<unsigned>(t.tm_hour),
              static_cast<unsigned>(t.tm_min), static_cast<unsigned>(t.tm_sec)});
        regs(10072, {tariffs});
        // Model "ZADIX-PQ" and its version.
        std::vector<unsigned> model = text("ZADIX-PQ", 7), versionText = text(version, 3);
        model.insert(model.end(), versionText.begin(), versionText.end());
        regs(11000, model);
        regs(11100,
             {static_cast<unsigned>(modelText[0]) << 8 | static_cast<unsigned>(modelText[1]),
              static_cast<unsigned>(modelText[2]) << 8 | static_cast<unsigned>(modelText[3]), 0, 0, 0});
        regs(12000, std::vector<unsigned>(18, 0));
        regs(12160, {fahrenheit, register12161});
        for (const auto& e : extra)
            regs(e.first, e.second);
        return a;
    }
};
