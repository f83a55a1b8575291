/*
 * Drives XCModBusTransaction from byte arrays alone, with no line behind it. A builder writes the
 * request and sets the status to PENDING, feedSerialAnswer or feedTcpAnswer collects bytes until
 * the answer can be judged, and the getters then read values out of it. Building again on the same
 * object starts a new exchange, which several tests rely on. The helpers make the matching frames,
 * with the CRC for serial answers; the TCP test strips that CRC and puts a header in front.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/codec/Crc16Modbus.h"

namespace {
using Bytes = std::vector<uint8_t>;

// The CRC goes out low byte first, unlike the registers, which go high byte first. The frame is
// taken by value, so the caller's bytes stay without CRC.
Bytes withCrc(Bytes frame) {
    uint16_t crc = crc16Modbus(frame.data(), frame.size());
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}

// Copies the request including its CRC, since getRequestLength counts those two bytes as well.
Bytes request(const XCModBusTransaction& t) {
    return Bytes(t.frame(), t.frame() + t.getRequestLength());
}

// A good answer to a read of registers first .. first + n - 1 holding
// 0x1000 + register.
Bytes registerAnswer(int station, int function, int first, int n) {
    // The third byte counts data bytes, not registers: n = 10 gives 20, and the whole frame is 3 +
    // 20 + 2 = 25 bytes. It is a single byte, so n must stay at 127 or below.
    Bytes f = {static_cast<uint8_t>(station), static_cast<uint8_t>(function), static_cast<uint8_t>(2 * n)};
    for (int r = first; r < first + n; ++r) {
        f.push_back(static_cast<uint8_t>((0x1000 + r) >> 8));
        f.push_back(static_cast<uint8_t>(0x1000 + r));
    }
    return withCrc(f);
}
} // namespace

TEST(XCModBusTransaction, BuildersWriteTheRequestAndExpectTheAnswerLength) {
    const uint8_t data[4] = {0x12, 0x34, 0xAB, 0xCD};
    const uint8_t raw[3] = {7, 0x11, 0x00};
    struct Case {
        const char* name;
        std::function<bool(XCModBusTransaction&)> build;
        Bytes frame; // without CRC
        // Length of the complete serial answer, CRC included. Reading 10 registers gives 3 + 20 +
        // 2 = 25; 8 bits fit one data byte and give 6, while a ninth bit opens a second byte and
        // gives 7. For the raw PDU it is simply the length the caller passed, 30.
        int expected;
        // The kind follows the builder rather than the function code: functions 16 and 14 both
        // give 2, a coil and a single register both give 4.
        int kind;
    } cases[] = {
        {"read registers",
         [](XCModBusTransaction& t) { return t.buildReadRegisters(1, 0, 10, 3); },
         {1, 3, 0, 0, 0, 10},
         25,
         1},
        {"read 8 bits",
         [](XCModBusTransaction& t) { return t.buildReadBits(2, 0x100, 8, 1); },
         {2, 1, 1, 0, 0, 8},
         6,
         3},
        {"read 9 bits",
         [](XCModBusTransaction& t) { return t.buildReadBits(2, 0x100, 9, 2); },
         {2, 2, 1, 0, 0, 9},
         7,
         3},
        {"coil on",
         [](XCModBusTransaction& t) { return t.buildWriteCoil(3, 5, true, 5); },
         {3, 5, 0, 5, 0xFF, 0},
         8,
         4},
        {"single",
         [](XCModBusTransaction& t) { return t.buildWriteSingle(3, 0x0102, 0xBEEF, 6); },
         {3, 6, 1, 2, 0xBE, 0xEF},
         8,
         4},
        {"block",
         [&](XCModBusTransaction& t) { return t.buildWriteRegisters(4, 0x10, 2, data, 16); },
         {4, 16, 0, 0x10, 0, 2, 4, 0x12, 0x34, 0xAB, 0xCD},
         8,
         2},
        {"other function",
         [&](XCModBusTransaction& t) { return t.buildWriteRegisters(4, 0x10, 1, data, 14); },
         {4, 14, 0, 0x10, 0x12, 0x34},
         8,
         2},
        {"file record",
         [](XCModBusTransaction& t) { return t.buildReadFileRecord(5, 4, 1, 3); },
         {5, 0x14, 7, 6, 0, 4, 0, 1, 0, 3},
         13,
         5},
        {"raw request",
         [&](XCModBusTransaction& t) { return t.buildRawRequest(raw, 3); },
         {7, 0x11, 0x00},
         8,
         2},
        {"raw pdu",
         [&](XCModBusTransaction& t) { return t.buildRawPdu(9, 0x2B, data, 2, 30); },
         {9, 0x2B, 0x12, 0x34},
         30,
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XCModBusTransaction t;
        ASSERT_TRUE(c.build(t));
        EXPECT_EQ(withCrc(c.frame), request(t));
        EXPECT_EQ(c.expected, t.getBytesExpected());
        EXPECT_EQ(c.kind, t.getKind());
        EXPECT_EQ(XCDeviceTransaction::PENDING, t.getStatus());
        EXPECT_EQ(c.frame[0], t.getSlaveAddress());
    }
    // The frames above get their CRC from crc16Modbus, so an error in that function could cancel
    // out. Here the CRC bytes are written out as constants.
    XCModBusTransaction t;
    t.buildReadRegisters(1, 0, 10, 3);
    EXPECT_EQ((Bytes{1, 3, 0, 0, 0, 10, 0xC5, 0xCD}), request(t));
}

TEST(XCModBusTransaction, BuildersRefuseWhatDoesNotFitTheFrame) {
    // Larger than any length passed below, so that even a builder that wrongly accepted a request
    // would read valid memory.
    std::vector<uint8_t> big(400, 0x11);
    XCModBusTransaction t;
    EXPECT_FALSE(t.buildWriteRegisters(1, 0, 128, big.data(), 16)); // byte count > 255
    EXPECT_EQ(XCDeviceTransaction::NONE, t.getStatus());
    // Function 14 carries neither register count nor byte count, so the length of the frame
    // decides: 4 + 380 + 2 = 386 bytes, over the 384 that fit.
    EXPECT_FALSE(t.buildWriteRegisters(1, 0, 190, big.data(), 14));
    // With its CRC this would be 385 bytes, one too many.
    EXPECT_FALSE(t.buildRawRequest(big.data(), 383));
    // Station, function, 381 data bytes and CRC make 385; the accepted call below has one data
    // byte less and fills the frame exactly.
    EXPECT_FALSE(t.buildRawPdu(1, 3, big.data(), 381, 8));
    EXPECT_FALSE(t.buildReadRegisters(1, 0, 190, 3)); // answer of 385 bytes
    EXPECT_TRUE(t.buildRawPdu(1, 3, big.data(), 380, 8));
    EXPECT_EQ(384, t.getRequestLength());
}

// The protocol's limits of one request: a request outside them is refused
// while it is built, so it never reaches a line (no request bytes, status
// NONE, which a line does not send).
TEST(XCModBusTransaction, RequestsOutsideTheProtocolLimitsAreRefused) {
    // Covers the largest write tried, 124 registers or 248 bytes, so the refused case also points
    // at real data.
    std::vector<uint8_t> data(2 * 130, 0x22);
    // Each limit is tried on both sides: 125 registers for a read, 123 for a write with function
    // 16, 2000 bits. Both read limits come to 250 data bytes.
    const struct {
        const char* name;
        std::function<bool(XCModBusTransaction&)> build;
        bool accepted;
    } cases[] = {
        {"read 0 registers", [](XCModBusTransaction& t) { return t.buildReadRegisters(1, 0, 0, 3); }, false},
        {"read 1 register", [](XCModBusTransaction& t) { return t.buildReadRegisters(1, 0, 1, 3); }, true},
        {"read 125 registers", [](XCModBusTransaction& t) { return t.buildReadRegisters(1, 0, 125, 4); },
         true},
        {"read 126 registers", [](XCModBusTransaction& t) { return t.buildReadRegisters(1, 0, 126, 4); },
         false},
        {"read -1 registers", [](XCModBusTransaction& t) { return t.buildReadRegisters(1, 0, -1, 3); },
         false},
        {"write 0 registers",
         [&](XCModBusTransaction& t) { return t.buildWriteRegisters(1, 0, 0, data.data(), 16); }, false},
        {"write 123 registers",
         [&](XCModBusTransaction& t) { return t.buildWriteRegisters(1, 0, 123, data.data(), 16); }, true},
        {"write 124 registers",
         [&](XCModBusTransaction& t) { return t.buildWriteRegisters(1, 0, 124, data.data(), 16); }, false},
        {"read 0 bits", [](XCModBusTransaction& t) { return t.buildReadBits(1, 0, 0, 1); }, false},
        {"read 2000 bits", [](XCModBusTransaction& t) { return t.buildReadBits(1, 0, 2000, 2); }, true},
        {"read 2001 bits", [](XCModBusTransaction& t) { return t.buildReadBits(1, 0, 2001, 2); }, false},
    };
    for (const auto& c : cases) {
        XCModBusTransaction t;
        // A request built before must not survive a refused one.
        ASSERT_TRUE(t.buildReadRegisters(1, 0, 2, 3));
        EXPECT_EQ(c.accepted, c.build(t)) << c.name;
        if (c.accepted) {
            EXPECT_EQ(XCDeviceTransaction::PENDING, t.getStatus()) << c.name;
            EXPECT_GT(t.getRequestLength(), 0) << c.name;
        } else {
            EXPECT_EQ(XCDeviceTransaction::NONE, t.getStatus()) << c.name;
            EXPECT_EQ(0, t.getRequestLength()) << c.name;
        }
    }
}

// An answer is judged only when enough bytes are there: 25 for a good one here, 5 for an
// exception. That is why the good frame without its last byte, and an exception of four bytes,
// both stay PENDING.
TEST(XCModBusTransaction, RtuAnswersAreJudgedOnceComplete) {
    Bytes good = registerAnswer(1, 3, 0, 10);
    Bytes badCrc = good;
    // Flips one bit of the CRC itself and leaves station, function and data intact, so only the
    // CRC check can object.
    badCrc.back() ^= 0x01;
    Bytes otherStation = registerAnswer(2, 3, 0, 10);
    otherStation.back() ^= 0x01; // the station is judged before the CRC
    struct Case {
        const char* name;
        std::vector<Bytes> chunks;
        int status;
        int exception;
    } cases[] = {
        {"good in one piece", {good}, XCDeviceTransaction::OK, 0},
        {"good byte by byte", {}, XCDeviceTransaction::OK, 0},
        {"exception answer", {withCrc({1, 0x83, 2})}, XCDeviceTransaction::BAD_REQUEST, 2},
        {"bad crc", {badCrc}, XCDeviceTransaction::BAD_CRC, 0},
        {"other station", {otherStation}, XCDeviceTransaction::ERROR, 0},
        {"too short", {Bytes(good.begin(), good.end() - 1)}, XCDeviceTransaction::PENDING, 0},
        {"longer than expected", {good, Bytes{0x00}}, XCDeviceTransaction::OK, 0},
        {"four bytes only", {Bytes{1, 0x83, 2, 0}}, XCDeviceTransaction::PENDING, 0},
    };
    // Index 1 is the "good byte by byte" case, left empty in the table. A case inserted before it
    // must move this index too.
    for (uint8_t b : good)
        cases[1].chunks.push_back(Bytes{b});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XCModBusTransaction t;
        t.buildReadRegisters(1, 0, 10, 3);
        // Feeding stops once the status is decided. In "longer than expected" the first chunk
        // already gives OK, so the extra byte is not fed any more.
        for (const Bytes& chunk : c.chunks)
            if (t.getStatus() == XCDeviceTransaction::PENDING)
                t.feedSerialAnswer(chunk.data(), static_cast<int>(chunk.size()));
        EXPECT_EQ(c.status, t.getStatus());
        if (c.status == XCDeviceTransaction::BAD_REQUEST) {
            EXPECT_EQ(c.exception, t.getExceptionCode());
        }
    }
    // A longer answer in one chunk never completes (the line times out).
    XCModBusTransaction t;
    t.buildReadRegisters(1, 0, 10, 3);
    Bytes longer = good;
    longer.push_back(0);
    t.feedSerialAnswer(longer.data(), static_cast<int>(longer.size()));
    EXPECT_EQ(XCDeviceTransaction::PENDING, t.getStatus());
    // The count reads 0 although nothing was judged, so 0 here does not mean that the answer is
    // complete; the status tells that.
    EXPECT_EQ(0, t.getBytesExpected());
}

TEST(XCModBusTransaction, TcpAnswersLoseTheirHeader) {
    // Builds the six bytes in front of a TCP answer: id high byte first, two zero bytes, then the
    // length of the body, which starts at the station. The high length byte is fixed at 0, so a
    // body must stay below 256 bytes.
    auto header = [](int id, const Bytes& body) {
        Bytes f = {static_cast<uint8_t>(id >> 8),    static_cast<uint8_t>(id), 0, 0, 0,
                   static_cast<uint8_t>(body.size())};
        f.insert(f.end(), body.begin(), body.end());
        return f;
    };
    Bytes rtu = registerAnswer(1, 3, 0, 2);
    Bytes body(rtu.begin(), rtu.end() - 2); // no CRC on TCP
    Bytes answer = header(7, body);

    // In two chunks: judged only when the length is reached.
    XCModBusTransaction t;
    t.buildReadRegisters(1, 0, 2, 3);
    // The first 8 bytes are the header, station and function; the other 5 follow in the second
    // call. The result is 0 in both, as it is non-zero only for the busy answer further down.
    EXPECT_EQ(0, t.feedTcpAnswer(7, answer.data(), 8));
    EXPECT_EQ(XCDeviceTransaction::PENDING, t.getStatus());
    EXPECT_EQ(0, t.feedTcpAnswer(7, answer.data() + 8, static_cast<int>(answer.size() - 8)));
    EXPECT_EQ(XCDeviceTransaction::OK, t.getStatus());
    EXPECT_EQ(0x1000, t.getRegister(0));
    EXPECT_EQ(0x1001, t.getRegister(1));

    // A stale answer under an older id is dropped; the right one behind it counts.
    Bytes stale = header(6, Bytes{1, 3, 2, 0xDE, 0xAD});
    // The stale frame is 11 bytes long and shares one chunk with the right answer. Only those 11
    // may be skipped; dropping the whole chunk would lose the answer behind them.
    Bytes both = stale;
    both.insert(both.end(), answer.begin(), answer.end());
    t.buildReadRegisters(1, 0, 2, 3);
    t.feedTcpAnswer(7, both.data(), static_cast<int>(both.size()));
    EXPECT_EQ(XCDeviceTransaction::OK, t.getStatus());
    EXPECT_EQ(0x1001, t.getRegister(1));

    // Busy: the bytes are dropped and the status stays pending.
    Bytes busy = header(7, Bytes{1, 0x83, 6});
    t.buildReadRegisters(1, 0, 2, 3);
    // Returns the exception code 6 instead of ending the transaction, unlike code 2 below, which
    // gives BAD_REQUEST.
    EXPECT_EQ(6, t.feedTcpAnswer(7, busy.data(), static_cast<int>(busy.size())));
    EXPECT_EQ(XCDeviceTransaction::PENDING, t.getStatus());
    EXPECT_EQ(0, t.getReceivedCount());

    // The "wrong length" body carries one register where two were requested, and reports -1 as its
    // exception code. In "other unit", byte 6 is the first one after the header, the station,
    // changed from 1 to 9.
    struct Case {
        const char* name;
        Bytes bytes;
        int status;
        int exception;
    } cases[] = {
        {"exception", header(7, Bytes{1, 0x83, 2}), XCDeviceTransaction::BAD_REQUEST, 2},
        {"wrong length", header(7, Bytes{1, 3, 2, 0x10, 0x00}), XCDeviceTransaction::BAD_ANSWER, -1},
        {"other unit", header(7, body).size() ? [&] { Bytes b = header(7, body); b[6] = 9; return b; }() : Bytes(),
         XCDeviceTransaction::ERROR, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XCModBusTransaction u;
        u.buildReadRegisters(1, 0, 2, 3);
        EXPECT_EQ(0, u.feedTcpAnswer(7, c.bytes.data(), static_cast<int>(c.bytes.size())));
        EXPECT_EQ(c.status, u.getStatus());
        if (c.status != XCDeviceTransaction::ERROR) {
            EXPECT_EQ(c.exception, u.getExceptionCode());
        }
    }
}

TEST(XCModBusTransaction, GettersReadOnlyTheAnswer) {
    XCModBusTransaction t;
    // The request starts at register 100, and the getters take these absolute numbers: 100 is the
    // first register of the answer, 101 the second.
    t.buildReadRegisters(1, 100, 2, 3);
    Bytes answer = withCrc({1, 3, 4, 0x41, 0x48, 0x00, 0x00}); // 16712, 0
    t.feedSerialAnswer(answer.data(), static_cast<int>(answer.size()));
    ASSERT_EQ(XCDeviceTransaction::OK, t.getStatus());
    // The register at the lower address holds the high half: 0x4148 and 0x0000 form 0x41480000,
    // which is 12.5.
    EXPECT_DOUBLE_EQ(12.5, t.getFloat(100));
    EXPECT_EQ(0x4841, t.getRegisterSwapped(100));
    // Data bytes are counted singly from the start address, so 101 is the second byte, 0x48, and
    // not the second register.
    EXPECT_EQ(0x48, t.getDataByte(101));
    // Outside the answer: 0, never bytes of another frame.
    EXPECT_EQ(0, t.getRegister(99));
    EXPECT_EQ(0, t.getRegister(103));
    EXPECT_EQ(0, t.getRegister(100000));

    XCModBusTransaction bits;
    bits.buildReadBits(1, 0, 12, 1);
    Bytes bitAnswer = withCrc({1, 1, 2, 0x05, 0x81}); // 0000 0101, 1000 0001
    bits.feedSerialAnswer(bitAnswer.data(), static_cast<int>(bitAnswer.size()));
    ASSERT_EQ(XCDeviceTransaction::OK, bits.getStatus());
    // Bits count from the lowest bit of each byte: 0x05 sets bits 0 and 2, 0x81 sets bits 8 and
    // 15. Bit 15 is readable although only 12 bits were requested, because the answer's data bytes
    // set the bound; bit 16 would already lie in the CRC.
    EXPECT_TRUE(bits.getBit(0));
    EXPECT_FALSE(bits.getBit(1));
    EXPECT_TRUE(bits.getBit(2));
    EXPECT_TRUE(bits.getBit(8));
    EXPECT_TRUE(bits.getBit(15));
    EXPECT_FALSE(bits.getBit(16));
    // Counted from the highest bit, 0x05 is 0000 0101, so positions 5 and 7 are set.
    EXPECT_TRUE(bits.isBitSetMsbFirst(5));
    EXPECT_TRUE(bits.isBitSetMsbFirst(7));
    // Positions 4 to 7 from the highest bit are 0101, or 5. The Modbus order below takes bits 0 to
    // 3 from the lowest, 1, 0, 1, 0, and makes the first the most significant: 1010, or 0xA.
    EXPECT_EQ(0x5u, bits.getBitsValue(4, 4));
    EXPECT_EQ(0xAu, bits.getBitsValueModbusOrder(0, 4));

    XCModBusTransaction file;
    file.buildReadFileRecord(1, 4, 0, 2);
    // Two sub-responses: length 5 (reference type and 2 registers), then 3.
    Bytes fileAnswer = withCrc({1, 0x14, 10, 5, 6, 0x00, 0x01, 0x00, 0x02, 3, 6, 0x00, 0x09});
    file.feedSerialAnswer(fileAnswer.data(), static_cast<int>(fileAnswer.size()));
    // The first argument is the register within a sub-response, from 0; the second is the
    // sub-response, from 1. Reaching the second one means stepping over the first by its own
    // length byte.
    EXPECT_EQ(1, file.getFileRecordRegister(0, 1));
    EXPECT_EQ(2, file.getFileRecordRegister(1, 1));
    EXPECT_EQ(9, file.getFileRecordRegister(0, 2));
}

TEST(XCModBusTransaction, NamesAndTraces) {
    // The order must match the numeric status values, since the loop looks each name up by its
    // index.
    const char* names[] = {"NONE",        "PENDING", "ERROR", "TIMEOUT",   "BAD_CRC",
                           "BAD_REQUEST", "OK",      "BUSY",  "BAD_ANSWER"};
    for (int i = 0; i < 9; ++i)
        EXPECT_STREQ(names[i], transactionStatusName(i));
    EXPECT_STREQ("?", transactionStatusName(9));
    EXPECT_STREQ("?", transactionStatusName(-1));
    EXPECT_STREQ(L"?", transactionStatusNameW(9));

    XCModBusTransaction t;
    t.buildReadRegisters(1, 0, 10, 3);
    XCString text;
    t.dumpRequest(text);
    EXPECT_STREQ("Modbus Request : 01 03 00 00 00 0A C5 CD ", text.data());
    // The same code 6 that leaves a TCP transaction pending ends a serial one as BAD_REQUEST; the
    // dump marks it with <BUSY>.
    Bytes busy = withCrc({1, 0x83, 6});
    t.feedSerialAnswer(busy.data(), static_cast<int>(busy.size()));
    // The text still holds the request dump, and the comparison covers all of it, so the dump must
    // replace the text and not append to it.
    t.dumpAnswer(text);
    EXPECT_EQ(std::string("Modbus Response: 01 83 06 ") + "C1 32 (BAD_REQUEST) <BUSY>", text.data());

    uint8_t buffer[4];
    // The return value is the number of bytes written, high byte first; without a buffer it is 0.
    EXPECT_EQ(4, XCModBusTransaction::encodeFloat(buffer, 12.5));
    EXPECT_EQ((Bytes{0x41, 0x48, 0, 0}), Bytes(buffer, buffer + 4));
    EXPECT_EQ(0, XCModBusTransaction::encodeFloat(nullptr, 1.0));
}
