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

    // A ZADIX fitted with a kind-1 card (setup word 0x0302: three channels,
    // two digital outputs), a kind-2 card with one analog input and a memory
    // card, as the poll reads them after identification.
    static ZadixFixture withCards() {
        ZadixFixture f;
        std::vector<unsigned> slots(18, 0);
        slots[4] = 1;
        slots[5] = 0x0302;
        slots[10] = 2;
        slots[11] = 0x0100;
        slots[16] = 3;
        f.extra.push_back({12000, slots});
        // Kind-1 channels: a named digital input, a counter with two decimals
        // in "m3", an unnamed digital input.
        auto channel = [](unsigned mode, unsigned decimals, const std::string& name,
                          const std::string& unit) {
            std::vector<unsigned> b = {mode, decimals};
            for (unsigned v : text(name, 4))
                b.push_back(v);
            for (unsigned v : text(unit, 3))
                b.push_back(v);
            return b;
        };
        std::vector<unsigned> inputs;
        for (const auto& b :
             {channel(0, 0, "Door", ""), channel(1, 2, "Pulses", "m3"), channel(0, 0, "", "")})
            inputs.insert(inputs.end(), b.begin(), b.end());
        f.extra.push_back({20400, inputs});
        // The analog input: one decimal, a name that looks like markup.
        std::vector<unsigned> analog = {0, 0, 0, 0, 0, 1};
        for (unsigned v : text("<b>&x", 4))
            analog.push_back(v);
        for (unsigned v : text("bar", 3))
            analog.push_back(v);
        f.extra.push_back({25600, analog});
        // Raw channel values: DI1 on, counter C2 at 1234; AII9 at 250.
        std::vector<unsigned> raw(100, 0);
        raw[1] = 1;
        raw[3] = 1234;
        raw[50 + 17] = 250;
        f.extra.push_back({3200, raw});
        // The memory card records every 15 minutes; its list says 500
        // variables: PST2, AET3, then the record date.
        f.extra.push_back({11120, {15, 0}});
        std::vector<unsigned> list(500, 4409);
        list[0] = 0x1000 | 64;
        list[1] = 0x8000 | 2016;
        f.extra.push_back({18000, {500}});
        f.extra.push_back({18001, list});
        f.extra.push_back({18524, {0}});
        return f;
    }

    // The card fixture with the set-up registers: card 0 of version 2.01 with
    // an alarm, an output equation and a trigger; the tariff dates, calendar
    // and day profiles.
    static ZadixFixture withSetup() {
        ZadixFixture f = withCards();
        std::vector<unsigned> identification = text("IO-CARD", 7);
        for (unsigned v : text("2.01", 3))
            identification.push_back(v);
        f.extra.push_back({11010, identification});
        f.extra.push_back({11130, text("Panel <A>", 5)});
        f.extra.push_back({10000, {0, 1000, 110, 500, 5, 1}});
        f.extra.push_back({12100, {1100, 900, 100, 15, 25, 35, 0}});
        // Alarm 0: variable 5, limits -100 and 50, delays 3 and 4, logic state
        // 1, module 2 (nine registers each).
        f.extra.push_back({20000, {5, 0xFFFF, 0xFF9C, 0, 50, 3, 4, 1, 2}});
        // Output 0: 01+02* and six empty pairs.
        f.extra.push_back({20200, {1, 1, 2, 0}});
        // Trigger 0: on at 2026-12-15 10:20:30, no off date, daily.
        const uint32_t on = 26u << 26 | 12u << 22 | 15u << 17 | 10u << 12 | 20u << 6 | 30u;
        f.extra.push_back({20350, {1, on >> 16, on & 0xFFFF, 0, 0, 1}});
        f.extra.push_back({10070, {0, 1001, 3, on >> 16, on & 0xFFFF, 0, 0, 0, 0}});
        std::vector<unsigned> calendar(183, 0x0102);
        f.extra.push_back({10100, calendar});
        f.extra.push_back({10500, std::vector<unsigned>(120, 0x0203)});
        return f;
    }
};
