#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The slave's registers of a TOLOS. Phase p draws 1, -5 and 3 kW; the
// harmonic registers hold order h of voltage phase p as 100 h + p and of
// current phase p as 100 h + 10 + p (hundredths of percent).
struct TolosFixture {
    unsigned relayModes[2] = {2, 1}; // 2074, 2082: remote control, alarm
    unsigned tariffs = 0;            // 2049
    // The reactive energy (58 + 4): its high word is register 62, which
    // identification reads as the demand mode (0: demand from the device's
    // maxima).
    float reactiveEnergy = 0.0f;
    bool noMaxima = false;
    float demandMaximum = 5000.0f; // MDAP in the maximum-demand block (W)
    unsigned relayWord = 3;        // 74
    unsigned inputWord = 2;        // 75

    static unsigned orderV(int h, int p) { return static_cast<unsigned>(100 * h + p); }
    static unsigned orderA(int h, int p) { return static_cast<unsigned>(100 * h + 10 + p); }

    std::vector<std::string> args(const std::string& log) const {
        std::vector<std::string> a = {"--log", log};
        auto regs = [&a](int first, const std::vector<uint32_t>& values) {
            std::string text = std::to_string(first) + "=";
            for (size_t i = 0; i < values.size(); ++i)
                text += (i ? "," : "") + std::to_string(values[i] & 0xFFFF);
            a.insert(a.end(), {"--registers", text});
        };
        auto floats = [&regs](int first, const std::vector<float>& values) {
            std::vector<uint32_t> words;
            for (float f : values) {
                uint32_t bits = 0;
                std::memcpy(&bits, &f, sizeof bits);
                words.insert(words.end(), {bits >> 16, bits & 0xFFFF});
            }
            regs(first, words);
        };
        // Main block: V, line V, A, P, Q, S, PF per phase (+ three-phase),
        // frequency.
        auto block = [&](int base, float shift) {
            floats(base, {231 + shift, 232 + shift, 233 + shift, 400,  401,  402,   5.1f,  5.2f,  5.3f,
                          1 + shift,   -5 - shift,  3,           -1,   0.5f, -0.5f, 0.2f,  0.2f,  -2,
                          6,           4,           12,          0.9f, 0.8f, 0.7f,  0.95f, 50.01f});
        };
        block(6, 0);
        block(256, 1);
        block(304, -0.5f);
        if (noMaxima)
            regs(256, {0x8000, 0x0001});
        floats(58, {1000.5f, 2.5f, reactiveEnergy, 3.5f, 10, 20, 30, 40});
        floats(448, {1000, 2000, 3000, -4000, 500, 6000});
        floats(464, {0, 0, 0, 0, 0, 0});
        floats(480, {2500, 2600, 2700, demandMaximum, 700, 8000});
        floats(598, {231, 232, 233, 5.1f, 5.2f, 5.3f});
        std::vector<uint32_t> orders(88, 0);
        for (int p = 1; p <= 3; ++p)
            for (int h = 2; h <= 15; ++h) {
                orders[static_cast<size_t>(p - 1 + 6 * (h - 2))] = orderV(h, p);
                orders[static_cast<size_t>(3 + p - 1 + 6 * (h - 2))] = orderA(h, p);
            }
        regs(610, orders);
        regs(580, {101, 102, 103, 201, 202, 203});
        regs(74, {relayWord, inputWord});
        // Set-up: accumulation, display, station 1 at speed 3, data format.
        regs(2049, {tariffs, 0x0105, 0x0230, 0x0103, 0});
        regs(2056, {0x0301, 0, 110, 5, 0, 0, 0x0001, 0x1170, 0, 500});
        std::vector<uint32_t> relays(24, 0);
        for (int n = 0; n < 2; ++n) {
            relays[static_cast<size_t>(8 * n)] = relayModes[n];
            relays[static_cast<size_t>(8 * n + 1)] = 10 + n;
            relays[static_cast<size_t>(8 * n + 2)] = 20 + n;
            relays[static_cast<size_t>(8 * n + 3)] = 0x4148; // 12.5
            relays[static_cast<size_t>(8 * n + 5)] = 0x3F80; // 1.0
            relays[static_cast<size_t>(8 * n + 7)] = 30 + n;
        }
        regs(2074, relays);
        regs(2101, {1, 15, 3});
        return a;
    }
};
