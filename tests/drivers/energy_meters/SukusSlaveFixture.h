#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The register map of a SUKUS meter for the Modbus slave of the peers.

// What a SUKUS slave holds besides its identity.
struct SukusMeterMap {
    uint32_t serial = 30586479;
    char model = 'Q';    // the model code's fourth character
    char quadrant = '4'; // its eleventh (the quadrant field)
    unsigned inputType = 1;
    // Registers 11000-11003 of an Ethernet module, when not empty.
    std::vector<unsigned> moduleFirmware = {};
};

inline std::string sukusRegisters(int first, const std::vector<unsigned>& values) {
    std::string text = std::to_string(first) + "=";
    for (size_t i = 0; i < values.size(); ++i)
        text += (i ? "," : "") + std::to_string(values[i]);
    return text;
}

inline std::string sukusNarrow(const wchar_t* text) {
    const std::wstring w(text);
    return std::string(w.begin(), w.end());
}

inline std::vector<unsigned> sukusPair(int32_t value) {
    const uint32_t u = static_cast<uint32_t>(value);
    return {u >> 16, u & 0xFFFF};
}

// The values, in the registers' units:
//   energies (0-11) 12.345 / 2 generated active, 3 / 5 inductive, 4 / 6
//   capacitive; tariff 1 (256) and 2 (268) 11 and 22 active; partial (48)
//   1 active; tariff partials (288, 300) 7 and 8 active;
//   cost counters 77 and 88; rates 1.5 and 0.25;
//   voltages 230.1, 230.2, 230.3; currents 5.12, 5.13, 5.14;
//   cos phi 0.95, 0.96, 0.97;
//   active -1.5 (L1), 2, 3, total 3.5; reactive 0.4, -0.3, 0, total 0.1;
//   apparent 1.6, 2.1, 3.1, total 6.8; counters 10 and 20, input state 1;
//   firmware 2.3.4, RS module 1.0.7, pulse output 1 / 100, display 3,
//   ratios 400 / 100 / 50 / 5, speed value 2 at 1001.
// With a station (1 to 247) every setting is for that station only.
inline std::vector<std::string> sukusSlaveArgs(const SukusMeterMap& m, int station = 0) {
    const std::string at = station > 0 ? std::to_string(station) + ":" : "";
    const std::string code = std::string("T32") + m.model + "055R0D" + m.quadrant + "C";
    std::vector<unsigned> model;
    for (size_t i = 0; i < code.size(); i += 2)
        model.push_back((static_cast<unsigned char>(code[i]) << 8) | static_cast<unsigned char>(code[i + 1]));
    auto pairs = [](const std::vector<int32_t>& values) {
        std::vector<unsigned> out;
        for (int32_t v : values)
            for (unsigned r : sukusPair(v))
                out.push_back(r);
        return out;
    };
    std::vector<std::string> args = {
        "--registers", at + sukusRegisters(10000, sukusPair(static_cast<int32_t>(m.serial))),
        "--registers", at + sukusRegisters(61456, model),
        "--registers", at + sukusRegisters(0, pairs({12345, 2000, 3000, 4000, 5000, 6000})),
        "--registers", at + sukusRegisters(48, pairs({1000, 0, 0, 0, 0, 0})),
        "--registers", at + sukusRegisters(256, pairs({11000, 0, 0, 0, 0, 0, 22000, 0, 0, 0, 0, 0})),
        "--registers", at + sukusRegisters(288, pairs({7000, 0, 0, 0, 0, 0, 8000, 0, 0, 0, 0, 0})),
        "--registers", at + sukusRegisters(192, pairs({77, 88})),
        "--registers", at + sukusRegisters(176, pairs({1500, 250})),
        "--registers", at + sukusRegisters(180, {3}),
        "--registers", at + sukusRegisters(1108, {m.inputType}),
        "--registers", at + sukusRegisters(1842, pairs({2301, 2302, 2303, 512, 513, 514, 95, 96, 97, 0})),
        "--registers", at + sukusRegisters(1862, pairs({-1500, 2000, 3000, 3500, 400, -300, 0, 100})),
        "--registers", at + sukusRegisters(1878, pairs({1600, 2100, 3100, 6800})),
        "--registers", at + sukusRegisters(384, {0, 10, 0, 20, 1}),
        "--registers", at + sukusRegisters(80, {2, 3, 4}),
        "--registers", at + sukusRegisters(1400, {1, 0, 7}),
        "--registers", at + sukusRegisters(128, {1, 100}),
        "--registers", at + sukusRegisters(1100, pairs({4000, 1000, 500, 50})),
        "--registers", at + sukusRegisters(1000, {1, 2, 0}),
        "--bits",      at + "2048=0"};
    if (!m.moduleFirmware.empty())
        args.insert(args.end(), {"--registers", at + sukusRegisters(11000, m.moduleFirmware)});
    return args;
}
