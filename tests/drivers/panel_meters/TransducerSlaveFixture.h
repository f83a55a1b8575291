#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The arguments of the Modbus slave script (tests/peers) that make it a
// ZEFOK or DOMOD current transducer: serial number, expansion modules,
// measurement blocks, set-up registers and coils.
struct TransducerFixture {
    uint32_t serial = 1120000000u;             // registers 10000-10001
    unsigned moduleCount = 3;                  // register 2100
    std::vector<unsigned> numbers = {2, 3, 5}; // bytes of 2000 on, high byte first
    // The 12 data bytes of the 96 coils from 10000 as the device sends them
    // (coil 10000 + i the bit 0x80 >> (i % 8) of byte i / 8).
    std::vector<unsigned> coilBytes = std::vector<unsigned>(12, 0);
    // Further registers (measurement words, set-up), over zeros.
    std::map<int, unsigned> registers;
    std::vector<std::string> extraArgs;

    std::vector<std::string> args(const std::string& log) const {
        std::map<int, unsigned> r;
        r[10000] = serial >> 16;
        r[10001] = serial & 0xFFFF;
        r[2100] = moduleCount;
        for (size_t i = 0; i < numbers.size(); ++i)
            r[2000 + static_cast<int>(i / 2)] |= i % 2 == 0 ? numbers[i] << 8 : numbers[i];
        for (const auto& kv : registers)
            r[kv.first] = kv.second;
        std::vector<std::string> a = {"--log", log};
        auto range = [&a, &r](int first, int last) {
            std::string values = std::to_string(first) + "=";
            for (int i = first; i <= last; ++i) {
                auto it = r.find(i);
                values += (i > first ? "," : "") + std::to_string(it == r.end() ? 0u : it->second);
            }
            a.push_back("--registers");
            a.push_back(values);
        };
        range(0, 400);
        range(1100, 1115);
        range(1400, 1402);
        range(2000, 2100);
        range(10000, 10001);
        range(20200, 20207);
        // The slave packs coil 8k + j into bit 1 << j of byte k; the device
        // counts from the most significant bit.
        std::string bits = "10000=";
        for (size_t k = 0; k < coilBytes.size(); ++k)
            for (int j = 0; j < 8; ++j)
                bits += std::string(k == 0 && j == 0 ? "" : ",") + ((coilBytes[k] >> j) & 1u ? "1" : "0");
        a.push_back("--bits");
        a.push_back(bits);
        a.insert(a.end(), extraArgs.begin(), extraArgs.end());
        return a;
    }
};
