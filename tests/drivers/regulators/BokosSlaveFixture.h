#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "foundation/time/XCDateTime.h"

// The arguments of the Modbus slave script (tests/peers) that make it a
// BOKOS regulator: its identity block, variant, firmware, clock, alarm
// set-up and the registers of its poll cycle.
struct BokosFixture {
    std::string identityText = "474"; // data bytes 4 to 6 of the identity block
    unsigned variantRegister = 55;    // register 12368
    unsigned firmware = 235;          // register 12304
    unsigned capacitorCurrentOff = 0; // register 12688: 0 measured
    unsigned leakageCurrentOff = 0;   // register 6576: 0 measured
    // How far the device clock is behind local time, in seconds.
    int clockLagSeconds = 0;
    uint32_t voltage1 = 23012;   // VI1 in hundredths (registers 0-1)
    uint32_t current1 = 50;      // AI1 in tenths (4-5)
    int32_t activePower2 = -5;   // P of phase 2 in tenths (24-25)
    int32_t apparentPower2 = 70; // apparent power of phase 2 (30-31)
    uint32_t distortion1 = 123;  // DAI1 in tenths (82-83)
    uint32_t distortion2 = 456;  // DAI2 in tenths (84-85); AI2 is 0
    uint32_t firstMaximum = 0;   // registers 512-513
    uint32_t stepHours1 = 5;     // C1TM (8192-8193)
    // Further registers (set-up blocks, step masks), over the values above.
    std::map<int, unsigned> registers;
    // Written registers (function 16) read back through function 4.
    bool oneBank = false;
    // Further slave arguments ("--absent", ...).
    std::vector<std::string> extraArgs;

    std::vector<std::string> args(const std::string& log) const {
        std::map<int, unsigned> r;
        auto pair = [&r](int at, uint32_t v) {
            r[at] = v >> 16;
            r[at + 1] = v & 0xFFFF;
        };
        pair(0, voltage1);
        pair(4, current1);
        pair(6, 1000);
        pair(18 + 4, 0);
        pair(18 + 6, static_cast<uint32_t>(activePower2));
        pair(18 + 12, static_cast<uint32_t>(apparentPower2));
        pair(54 + 28, distortion1);
        pair(54 + 30, distortion2);
        pair(512, firstMaximum);
        pair(8192, stepHours1);
        r[12304] = firmware;
        const std::string text = "BK" + identityText;
        // Byte 1 and 2 in 12336, "x" then the text from byte 4 on.
        r[12336] = 'B' << 8 | 'K';
        r[12337] = 'x' << 8 | static_cast<unsigned char>(text[2]);
        r[12338] = static_cast<unsigned>(static_cast<unsigned char>(text[3])) << 8 |
                   static_cast<unsigned char>(text[4]);
        r[12368] = variantRegister;
        r[12688] = capacitorCurrentOff;
        r[6576] = leakageCurrentOff;
        // The regulator's clock in the site's local time, as the driver
        // reads and sets it.
        const XCDateTime t =
            XCDateTime::utcToLocal(XCDateTime(static_cast<double>(std::time(nullptr) - clockLagSeconds)));
        const unsigned clock[6] = {
            static_cast<unsigned>(t.getDay()),    static_cast<unsigned>(t.getMonth()),
            static_cast<unsigned>(t.getYear()),   static_cast<unsigned>(t.getHour()),
            static_cast<unsigned>(t.getMinute()), static_cast<unsigned>(t.getSecond())};
        for (int i = 0; i < 6; ++i)
            r[12448 + i] = clock[i];

        for (const auto& kv : registers)
            r[kv.first] = kv.second;

        std::vector<std::string> a = {"--log", log};
        if (oneBank)
            a.push_back("--one-bank");
        // Two zero-filled ranges hold every register read; the values above
        // go over them.
        auto range = [&a, &r](int first, int last) {
            std::string values = std::to_string(first) + "=";
            for (int i = first; i <= last; ++i) {
                auto it = r.find(i);
                values += (i > first ? "," : "") + std::to_string(it == r.end() ? 0u : it->second);
            }
            a.push_back("--registers");
            a.push_back(values);
        };
        range(0, 8400);
        range(12300, 12980);
        range(58112, 58117);
        a.insert(a.end(), extraArgs.begin(), extraArgs.end());
        return a;
    }
};
