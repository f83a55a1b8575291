#include "drivers/lines/XCModBusTransaction.h"

#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Frames made by pymodbus's RTU framer: the script prints one frame per
// line in hexadecimal.
std::vector<std::vector<uint8_t>> pymodbusFrames(const std::string& script) {
    const ProgramResult r = runProgram({"/usr/bin/python3", "-W", "ignore", "-c",
                                        "from pymodbus.framer.rtu_framer import ModbusRtuFramer\n"
                                        "from pymodbus.factory import ClientDecoder\n"
                                        "from pymodbus.register_write_message import *\n"
                                        "from pymodbus.register_read_message import *\n"
                                        "from pymodbus.bit_write_message import *\n"
                                        "from pymodbus.bit_read_message import *\n"
                                        "f = ModbusRtuFramer(ClientDecoder())\n"
                                        "def show(m): print(f.buildPacket(m).hex())\n" +
                                            script});
    EXPECT_EQ(r.exitCode, 0) << script;
    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint8_t> frame;
    for (size_t i = 0; i < r.output.size(); ++i) {
        if (r.output[i] == '\n') {
            frames.push_back(frame);
            frame.clear();
        } else if (i + 1 < r.output.size()) {
            frame.push_back(static_cast<uint8_t>(std::stoi(r.output.substr(i, 2), nullptr, 16)));
            ++i;
        }
    }
    return frames;
}

std::vector<uint8_t> request(const XCModBusTransaction& t) {
    return std::vector<uint8_t>(t.getFrame(), t.getFrame() + t.getRequestLength());
}

TEST(XCModBusTransaction, RequestsEqualThoseOfPymodbus) {
    const auto frames = pymodbusFrames("show(ReadHoldingRegistersRequest(0, 10, unit=1))\n"
                                       "show(ReadInputRegistersRequest(0x1234, 4, unit=247))\n"
                                       "show(ReadCoilsRequest(19, 9, unit=3))\n"
                                       "show(WriteMultipleRegistersRequest(0x10, [1, 0xfffe], unit=7))\n"
                                       "show(WriteSingleCoilRequest(5, True, unit=7))\n"
                                       "show(WriteSingleCoilRequest(6, False, unit=9))\n");
    ASSERT_EQ(frames.size(), 6u);
    XCModBusTransaction t(40, 0);
    t.buildReadRegisters(1, 0, 10, 3);
    EXPECT_EQ(request(t), frames[0]);
    EXPECT_EQ(t.getStatus(), XCModBusTransaction::STATUS_PENDING);
    t.buildReadRegisters(247, 0x1234, 4, 4);
    EXPECT_EQ(request(t), frames[1]);
    t.buildReadBits(3, 19, 9, 1);
    EXPECT_EQ(request(t), frames[2]);
    const uint8_t data[] = {0x00, 0x01, 0xFF, 0xFE};
    t.buildWriteRegisters(7, 0x10, 2, data, 16);
    EXPECT_EQ(request(t), frames[3]);
    t.buildWriteCoil(7, 5, true, 5);
    EXPECT_EQ(request(t), frames[4]);
    t.buildWriteCoil(9, 6, false, 5);
    EXPECT_EQ(request(t), frames[5]);

    // Another write function: no count and no byte count.
    t.buildWriteRegisters(1, 2, 1, data + 2, 6);
    const std::vector<uint8_t> single(t.getFrame(), t.getFrame() + t.getRequestLength() - 2);
    EXPECT_EQ(single, (std::vector<uint8_t>{1, 6, 0, 2, 0xFF, 0xFE}));
}

TEST(XCModBusTransaction, AnswersOfPymodbusAreDecoded) {
    const auto frames = pymodbusFrames("show(ReadHoldingRegistersResponse([1, 0xfffe, 0x8000], unit=5))\n"
                                       "show(ReadCoilsResponse([1,0,1,1,0,0,0,0, 1], unit=5))\n");
    ASSERT_EQ(frames.size(), 2u);

    XCModBusTransaction t(40, 0);
    t.buildReadRegisters(5, 100, 3, 3);
    // Fed in two pieces, as a line receives it.
    t.feedSerialAnswer(frames[0].data(), 4);
    EXPECT_EQ(t.getStatus(), XCModBusTransaction::STATUS_PENDING);
    t.feedSerialAnswer(frames[0].data() + 4, static_cast<int32_t>(frames[0].size()) - 4);
    EXPECT_EQ(t.getStatus(), XCModBusTransaction::STATUS_OK);
    EXPECT_EQ(t.getRegister(100), 1);
    EXPECT_EQ(t.getRegister(101), 0xFFFE);
    EXPECT_EQ(t.getRegister(102), 0x8000);
    // Outside the answer: 0, never bytes beyond it.
    EXPECT_EQ(t.getRegister(103), 0);
    EXPECT_EQ(t.getRegister(99), 0);
    EXPECT_EQ(t.getRegister(-2147483647 - 1), 0);

    t.buildReadBits(5, 20, 9, 1);
    t.feedSerialAnswer(frames[1].data(), static_cast<int32_t>(frames[1].size()));
    ASSERT_EQ(t.getStatus(), XCModBusTransaction::STATUS_OK);
    const int expected[] = {1, 0, 1, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(t.getBit(20 + i), expected[i]) << i;
    EXPECT_EQ(t.getBit(19), 0);
    EXPECT_EQ(t.getBit(20 + 16), 0);
}

TEST(XCModBusTransaction, BadAnswers) {
    struct Case {
        const char* what;
        std::vector<uint8_t> answer;
        int32_t status;
        int32_t exceptionCode;
    } cases[] = {
        {"exception answer", {1, 0x83, 2, 0, 0}, XCModBusTransaction::STATUS_BAD_REQUEST, 2},
        {"another station", {2, 3, 2, 0, 7, 0, 0}, XCModBusTransaction::STATUS_ERROR, 0},
        {"wrong CRC", {1, 3, 2, 0, 7, 0, 0}, XCModBusTransaction::STATUS_BAD_CRC, 0},
    };
    for (auto& c : cases) {
        // Give the exception answer its true CRC.
        if (c.status == XCModBusTransaction::STATUS_BAD_REQUEST) {
            const uint16_t crc = XCModBusTransaction::crc16(c.answer.data(), 3);
            c.answer[3] = static_cast<uint8_t>(crc & 0xFF);
            c.answer[4] = static_cast<uint8_t>(crc >> 8);
        }
        XCModBusTransaction t(40, 0);
        t.buildReadRegisters(1, 0, 1, 3);
        t.feedSerialAnswer(c.answer.data(), static_cast<int32_t>(c.answer.size()));
        EXPECT_EQ(t.getStatus(), c.status) << c.what;
        EXPECT_EQ(t.getExceptionCode(), c.exceptionCode) << c.what;
    }
}

TEST(XCModBusTransaction, OversizedWriteBuildsNothing) {
    std::vector<uint8_t> data(400, 0x11);
    XCModBusTransaction t(40, 0);
    t.buildWriteRegisters(1, 0, 200, data.data(), 16);
    EXPECT_EQ(t.getStatus(), XCModBusTransaction::STATUS_NONE);
    EXPECT_EQ(t.getRequestLength(), 0);
}

} // namespace
