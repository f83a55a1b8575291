#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The arguments of the Modbus slave script (tests/peers) that make it a
// MAMON or a JOFOR active filter: its holding registers (the slave serves
// the same values through function 3 and 4).
struct FilterFixture {
    std::map<int, unsigned> registers;

    // A MAMON: serial 802000123 at 27-28 (high word first), its
    // information words, measurements and messages.
    static FilterFixture mamon() {
        FilterFixture f;
        f.serial(27, 802000123u);
        f.registers[0] = 0x0001;
        f.registers[1] = 0x0A05; // mode 10, low byte 5
        f.registers[2] = 0xF123; // filters 0x123
        f.registers[20] = 40;
        f.registers[21] = 5;
        f.registers[26] = 2;
        f.registers[60] = 1000; // ARM1A1N
        f.registers[101] = 300; // ARM1A3N
        f.registers[206] = 231; // VI1N
        f.registers[209] = 12;  // API1L, as it is
        f.registers[218] = 125; // API1N in tenths
        f.registers[230] = 97;  // PFI1N in hundredths
        f.registers[233] = 499; // HZIN in tenths
        f.registers[234] = 41;  // AII1
        f.registers[15] = 7;    // STMSG
        return f;
    }
    // A JOFOR of model code 8044: serial 804412345 at 10000-10001, the
    // currents of 146-147 (low word first), a negative power, its network
    // set-up.
    static FilterFixture jofor() {
        FilterFixture f;
        f.serial(10000, 804412345u);
        f.registers[10002] = 7;
        f.registers[61] = 55; // ARM3A1N in tenths
        f.registers[146] = 0x0002;
        f.registers[147] = 0x0001; // AI1N: 65538 tenths
        f.registers[173] = 0xFFFF;
        f.registers[174] = 0xFFFF; // API1N: -1 hundredth
        f.registers[170] = 2305;   // VI1N in tenths
        f.registers[215] = 500;    // HZIN in tenths
        f.registers[219] = 312;    // AII0 in tenths
        f.registers[260] = 3;      // STATE
        f.registers[265] = 0x1234; // filters 0x234
        f.registers[267] = 2;      // "Jofor"
        f.registers[3001] = 0xC0A8;
        f.registers[3002] = 0x0102;
        f.registers[3003] = 0xC0A8;
        f.registers[3004] = 0x0101;
        f.registers[3005] = 0xFFFF;
        f.registers[3006] = 0xFF00;
        f.registers[3007] = 5;
        f.registers[390] = 31; // DVI1N
        return f;
    }

    void serial(int at, uint32_t value) {
        registers[at] = value >> 16;
        registers[at + 1] = value & 0xFFFF;
    }

    std::vector<std::string> args(const std::string& log) const {
        std::vector<std::string> a = {"--log", log, "--one-bank"};
        auto range = [&a, this](int first, int last) {
            std::string values = std::to_string(first) + "=";
            for (int i = first; i <= last; ++i) {
                auto it = registers.find(i);
                values += (i > first ? "," : "") + std::to_string(it == registers.end() ? 0u : it->second);
            }
            a.push_back("--registers");
            a.push_back(values);
        };
        range(0, 400);
        range(3001, 3007);
        range(10000, 10002);
        return a;
    }
};
