/*
 * Compares the checksum function with pymodbus over fixed and random buffers, and with the known
 * check value for the digits 1 to 9. All buffers go to one Python process as lines of hexadecimal
 * text, and its answers come back in the same order. A second test splits one buffer at every
 * position to show that a checksum can be continued from an earlier result.
 */
#include "foundation/codec/Crc16Modbus.h"

#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

std::string toHex(const std::vector<uint8_t>& bytes) {
    std::string s;
    // Two digits and the terminator that snprintf adds.
    char b[3];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%02x", v);
        s += b;
    }
    return s;
}

// The check value of pymodbus for each buffer (one hexadecimal buffer per
// input line), as the two bytes it puts on the wire, low byte first.
std::vector<std::string> pymodbusChecks(const std::vector<std::vector<uint8_t>>& buffers) {
    std::string input;
    // An empty buffer becomes an empty line. The script drops only the piece after the last line
    // break, so that line still gets its answer.
    for (const auto& b : buffers)
        input += toHex(b) + "\n";
    const ProgramResult r =
        runProgram({"/usr/bin/python3", "-c",
                    "import sys, struct\n"
                    "from pymodbus.utilities import computeCRC\n"
                    "for line in sys.stdin.read().split('\\n')[:-1]:\n"
                    "    print(struct.pack('>H', computeCRC(bytes.fromhex(line))).hex())\n"},
                   input);
    EXPECT_TRUE(r.started && !r.timedOut && r.exitCode == 0);
    std::vector<std::string> lines;
    size_t start = 0;
    // Takes only text that ends in a line break, which print puts after each value.
    for (size_t nl; (nl = r.output.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(r.output.substr(start, nl - start));
    return lines;
}

TEST(Crc16Modbus, AgreesWithPymodbusLowByteFirst) {
    std::vector<std::vector<uint8_t>> buffers = {
        {},           {'1', '2', '3', '4', '5', '6', '7', '8', '9'}, {0x00},
        {0xFF, 0xFF}, {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A},
    };
    std::mt19937 gen(7);
    for (size_t len : {1u, 2u, 17u, 255u, 1000u}) {
        std::vector<uint8_t> b(len);
        for (auto& v : b)
            v = static_cast<uint8_t>(gen());
        buffers.push_back(b);
    }
    const std::vector<std::string> expected = pymodbusChecks(buffers);
    // Has to stop the test on a mismatch, since the loop below indexes expected by buffer number.
    ASSERT_EQ(expected.size(), buffers.size());
    for (size_t i = 0; i < buffers.size(); ++i) {
        const uint16_t crc = crc16Modbus(buffers[i].data(), buffers[i].size());
        // Low byte first, as on the wire: 0x4B37 is compared as 374b.
        EXPECT_EQ(toHex({static_cast<uint8_t>(crc & 0xFF), static_cast<uint8_t>(crc >> 8)}), expected[i])
            << "buffer " << i;
    }
    // The standard check value of the algorithm, independent of any peer.
    EXPECT_EQ(crc16Modbus(buffers[1].data(), buffers[1].size()), 0x4B37);
}

TEST(Crc16Modbus, PiecewiseEqualsWhole) {
    const uint8_t data[] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0xAA, 0x55};
    const uint16_t whole = crc16Modbus(data, sizeof data);
    // The third argument is the result for the bytes before. Both ends are included: at cut 0 the
    // first piece is empty and must yield the normal start value, and at cut 12 the second is
    // empty and must return the value passed in.
    for (size_t cut = 0; cut <= sizeof data; ++cut)
        EXPECT_EQ(crc16Modbus(data + cut, sizeof data - cut, crc16Modbus(data, cut)), whole) << cut;
}

} // namespace
