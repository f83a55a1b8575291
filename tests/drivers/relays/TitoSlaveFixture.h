#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The arguments of the Modbus slave script (tests/peers) that make it an
// eight-channel relay (TITO, or BAGIK with its serial) at station 1.
struct TitoFixture {
    uint32_t serial = 338000123u;
    unsigned firmware = 512;
    unsigned eventCounter = 2;
    // Ring positions from 0 on, 8 bytes each (see titoEvent).
    std::vector<std::vector<unsigned>> ring = {
        // 2024-03-15 10:20:30 local time, channel 3, 1500 mA.
        {0x60, 0xDE, 0xA5, 0x1E, 0x05, 0xDC, 0x03, 0x1A},
        // The same event at 10:20:31 with a wrong check byte.
        {0x60, 0xDE, 0xA5, 0x1F, 0x05, 0xDC, 0x03, 0x1A},
    };
    // Work mode of each channel (BAGIK registers 520..527).
    std::vector<unsigned> workModes = {0, 1, 0, 0, 0, 0, 0, 0};
    unsigned userCurrent = 35;
    std::vector<std::string> extra;

    std::vector<std::string> args(const std::string& log) const {
        std::vector<std::string> a = {"--log", log};
        auto regs = [&a](int first, const std::vector<unsigned>& values) {
            std::string text = std::to_string(first) + "=";
            for (size_t i = 0; i < values.size(); ++i)
                text += (i ? "," : "") + std::to_string(values[i]);
            a.push_back("--registers");
            a.push_back(text);
        };
        // Clock, currents 30 and 250 mA on channels 1 and 2, channel 3
        // state 2, common output 1, second current 1500 mA on channel 2,
        // the event counter, WM 3, the firmware, output 1 on channel 3.
        regs(0, {0, 0, 30, 250,          0, 0, 0,        0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 1, 0, 1500, 0, 0, 0,
                 0, 0, 0,  eventCounter, 3, 0, firmware, 0, 0, 1, 0, 0, 0, 0, 0});
        // 50 Hz, pre-alarm index 2, pre-alarm relay NO; ranges 6 A but
        // channel 7 (60 A) and 8 (disabled); thresholds; delays; relays.
        regs(256, {50, 2,   1,   1,    1,    1, 1, 1,     1,   2, 0, 30, 100, 300, 500, 1000, 3000, 3000,
                   30, 100, 400, 1000, 3000, 1, 2, 10000, 100, 0, 1, 0,  0,   0,   0,   0,    0});
        // Reconnection on; times, types, numbers (channel 3 reconnects).
        regs(307, {0x5555, 10, 20, 30, 40, 50, 60, 70, 80, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0});
        regs(332, {1, 19200, 8, 0, 1});
        // Work modes, latches, detection levels, channel flags, relay
        // threshold, user current and delay, relay-mode delays, off-delays.
        std::vector<unsigned> modes = workModes;
        modes.insert(modes.end(), {0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0});
        modes.insert(modes.end(), {0, 1, 0, 0, 0, 0, 0, 0, 7, userCurrent, 0});
        modes.insert(modes.end(), {0, 5000, 0, 0, 0, 0, 0, 0, 0, 800, 0, 0, 0, 0, 0, 0});
        regs(520, modes);
        std::vector<unsigned> ring;
        for (const std::vector<unsigned>& event : this->ring) {
            for (size_t i = 0; i + 1 < event.size(); i += 2)
                ring.push_back((event[i] << 8) | event[i + 1]);
        }
        ring.resize(400, 0);
        regs(1024, ring);
        regs(10000, {serial >> 16, serial & 0xFFFF});
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
};

// The 8 ring bytes of an event with a good check byte.
inline std::vector<unsigned> titoEvent(int year, int month, int day, int hour, int minute, int second,
                                       unsigned current, unsigned channel) {
    const uint32_t word = (static_cast<uint32_t>(year - 2000) << 26) | (static_cast<uint32_t>(month) << 22) |
                          (static_cast<uint32_t>(day) << 17) | (static_cast<uint32_t>(hour) << 12) |
                          (static_cast<uint32_t>(minute) << 6) | static_cast<uint32_t>(second);
    std::vector<unsigned> b = {word >> 24,  (word >> 16) & 0xFF, (word >> 8) & 0xFF,
                               word & 0xFF, current >> 8,        current & 0xFF,
                               channel};
    unsigned sum = 0;
    for (unsigned v : b)
        sum += v;
    b.push_back((255 + 256 * 8 - sum) % 256);
    return b;
}
