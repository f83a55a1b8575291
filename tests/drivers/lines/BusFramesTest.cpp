// Frames and answers of the ZelBus, IEC 870-5-102, ZModem, Yusk and parking
// transactions, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "drivers/lines/XCIEC8705102Transaction.h"
#include "drivers/lines/XCParkingDeviceTransaction.h"
#include "drivers/lines/XCYuskTransaction.h"
#include "drivers/lines/XCZModemTransaction.h"
#include "drivers/lines/XCZelBusTransaction.h"
#include "foundation/sys/XCLogSystem.h"
#include "support/ScratchFolder.h"

namespace {
typedef std::vector<uint8_t> BusBytes;

BusBytes busFrame(XCDeviceTransaction& t) {
    return BusBytes(t.getFrame(), t.getFrame() + t.getRequestLength());
}

BusBytes busText(const std::string& s) {
    return BusBytes(s.begin(), s.end());
}

// A ZelBus answer with its check characters (upper-case unless lower).
std::string zelAnswer(const std::string& text, bool lower = false) {
    unsigned sum = 0;
    for (char c : text)
        sum += static_cast<uint8_t>(c);
    char check[3];
    std::snprintf(check, sizeof(check), lower ? "%02x" : "%02X", sum & 0xFF);
    return text + check + "\n";
}

void feedBytes(XCDeviceTransaction& t, const BusBytes& b) {
    t.feedSerialAnswer(b.data(), static_cast<int>(b.size()));
}
} // namespace

TEST(ZelBusFrames, RequestsCarryTheirSumAndLineFeed) {
    XCZelBusTransaction t;
    EXPECT_EQ(9, t.buildShortCommand(1, "VER", 10, false));
    EXPECT_EQ(busText("$01VER72\n"), busFrame(t));
    EXPECT_EQ(XCDeviceTransaction::PENDING, t.getStatus());
    EXPECT_EQ(10, t.getBytesExpected());
    EXPECT_EQ(busText(zelAnswer("$05RZCSTD-PROG.SET")),
              (t.buildCommand(5, "RZC", "STD-PROG.SET", false), busFrame(t)));
    EXPECT_EQ(1, t.getBytesExpected()); // up to the line feed
    t.buildReadCommand(12, "RRS", 40, 3, false);
    EXPECT_EQ(busText(zelAnswer("$12RRS004003")), busFrame(t));
    EXPECT_EQ(34, t.getExpectedLength());
    t.buildReadCommand(12, "RRS", 40, 3, true);
    EXPECT_EQ(13, t.getExpectedLength());
}

TEST(ZelBusFrames, ATextTooLongForTheFrameIsRefused) {
    XCZelBusTransaction t;
    std::string fits(1024 - 4 - 3 - 3, 'P'); // "$01", "CMD", check, LF, NUL
    EXPECT_EQ(1023, t.buildCommand(1, "CMD", fits.c_str(), true));
    EXPECT_EQ('\n', t.frame()[1022]);
    std::string tooLong = fits + "P";
    EXPECT_EQ(0, t.buildCommand(1, "CMD", tooLong.c_str(), true));
    EXPECT_EQ(XCDeviceTransaction::NONE, t.getStatus());
    EXPECT_EQ(0, t.getRequestLength());
    EXPECT_EQ(0, t.buildShortCommand(1, std::string(5000, 'C').c_str(), 10, false));
}

TEST(ZelBusFrames, AnswersGetTheStatusTheirTextAndSumGive) {
    const struct {
        const char* what;
        std::string answer;
        int expected; // answer length, -1 up to the line feed
        bool ack;
        int status;
    } cases[] = {
        {"version", zelAnswer("$01V1.2"), 10, false, XCDeviceTransaction::OK},
        {"busy", zelAnswer("$05BUSY"), -1, false, XCDeviceTransaction::BUSY},
        {"busy in lower case", zelAnswer("$05busy"), -1, false, XCDeviceTransaction::BUSY},
        {"acknowledged", zelAnswer("$01ACK"), 9, true, XCDeviceTransaction::OK},
        {"no ACK", zelAnswer("$01NAK"), 9, true, XCDeviceTransaction::ERROR},
        {"one byte short", zelAnswer("$01V1."), 10, false, XCDeviceTransaction::ERROR},
        {"one byte long", zelAnswer("$01V1.23"), 10, false, XCDeviceTransaction::ERROR},
        {"lower-case check digits", zelAnswer("$01V1.2", true), -1, false, XCDeviceTransaction::BAD_CRC},
        {"wrong sum", "$01V1.200\n", -1, false, XCDeviceTransaction::BAD_CRC},
        {"too short to carry a sum", "$1\n", -1, false, XCDeviceTransaction::BAD_CRC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XCZelBusTransaction t;
        t.buildShortCommand(1, "VER", c.expected, c.ack);
        // Byte by byte: the answer is decided at its line feed only.
        for (size_t i = 0; i < c.answer.size(); ++i) {
            EXPECT_EQ(XCDeviceTransaction::PENDING, t.getStatus());
            t.feedSerialAnswer(reinterpret_cast<const uint8_t*>(&c.answer[i]), 1);
        }
        EXPECT_EQ(c.status, t.getStatus()) << transactionStatusName(t.getStatus());
    }
}

TEST(ZelBusFrames, BytesBehindTheLineFeedAndBeyondTheFrameAreNotStored) {
    XCZelBusTransaction t;
    t.buildShortCommandAnyLength(1, "VER", false);
    std::string two = zelAnswer("$01V1") + zelAnswer("$01XX");
    feedBytes(t, busText(two));
    EXPECT_EQ(XCDeviceTransaction::OK, t.getStatus());
    EXPECT_EQ(8, t.getReceivedCount());
    // No line feed within 1024 bytes: the answer stays pending, the frame full.
    t.buildShortCommandAnyLength(1, "VER", false);
    feedBytes(t, BusBytes(3000, 'A'));
    EXPECT_EQ(XCDeviceTransaction::PENDING, t.getStatus());
    EXPECT_EQ(XCZelBusTransaction::FRAME_SIZE, t.getReceivedCount());
}

TEST(IecFrames, FramesAreByteExactAndTheFcbAlternates) {
    XCIEC8705102Transaction t(1, 5, 0x04030201);
    EXPECT_EQ(6, t.buildFrame(0, 0, nullptr));
    EXPECT_EQ((BusBytes{0x10, 0x40, 0x01, 0x00, 0x41, 0x16}), busFrame(t));
    EXPECT_EQ(XCIEC8705102Transaction::CONTROL_FCB_SET, t.getControlBase());
    t.buildFrame(11, 0, nullptr);
    EXPECT_EQ(0x7B, t.frame()[1]);
    t.buildFrame(11, 0, nullptr);
    EXPECT_EQ(0x5B, t.frame()[1]);
    // A repetition after a time-out keeps the FCB of the first try.
    t.buildFrame(11, 0, nullptr);
    t.toggleFcb();
    t.buildFrame(11, 0, nullptr);
    EXPECT_EQ(0x7B, t.frame()[1]);

    XCIEC8705102Transaction k(1, 5, 0x04030201);
    EXPECT_EQ(19, k.buildAsdu(12, nullptr, 0));
    EXPECT_EQ((BusBytes{0x68, 13, 13, 0x68, 0x53, 0x01, 0x00, 0xB7, 0x01, 0x06, 0x05, 0x00, 0x00, 0x01, 0x02,
                        0x03, 0x04, 0x21, 0x16}),
              busFrame(k));
    uint8_t first = 123;
    k.buildAsdu(7, &first, 1);
    EXPECT_EQ((BusBytes{144, 0, 5, 5, 0, 0}), BusBytes(k.frame() + 7, k.frame() + 13));
    uint8_t caller[2] = {0xAA, 0xBB};
    k.buildAsdu(15, caller, 2);
    EXPECT_EQ((BusBytes{161, 4, 6, 5, 0, 0, 0xAA, 0xBB}), BusBytes(k.frame() + 7, k.frame() + 15));
    k.buildAsdu(22, nullptr, 0);
    EXPECT_EQ((BusBytes{247, 2, 5, 5, 0, 0, 0x34, 0x35}), BusBytes(k.frame() + 7, k.frame() + 15));
}

TEST(IecFrames, KindsAndLengthsBeyondTheFrameAreRefused) {
    XCIEC8705102Transaction t(1, 5, 0);
    BusBytes bytes(260, 0x11);
    EXPECT_EQ(0, t.buildAsdu(30, nullptr, 0));
    EXPECT_EQ(0, t.buildAsdu(-1, nullptr, 0));
    EXPECT_EQ(XCDeviceTransaction::NONE, t.getStatus());
    EXPECT_EQ(261, t.buildAsdu(4, bytes.data(), 247)); // 5 + 247 = 252 bytes of ASDU
    EXPECT_EQ(255, t.frame()[1]);
    EXPECT_EQ(0, t.buildAsdu(4, bytes.data(), 248));
    EXPECT_EQ(0, t.buildAsdu(23, bytes.data(), 247)); // zero byte first: 253
    EXPECT_EQ(0, t.buildFrame(3, 253, bytes.data()));
    EXPECT_EQ(XCDeviceTransaction::NONE, t.getStatus());
}

TEST(IecFrames, AnswersGetTheStatusOfTheirStartSumAndCause) {
    auto variable = [](int cause, bool goodSum) {
        BusBytes b = {0x68, 8,   8, 0x68, 0x08, 0x01, 0x00, 0x64, 0x01, static_cast<uint8_t>(cause),
                      0x05, 0x00};
        b.push_back(
            static_cast<uint8_t>(XCIEC8705102Transaction::frameSum(b.data(), 12) + (goodSum ? 0 : 1)));
        b.push_back(0x16);
        return b;
    };
    BusBytes cut = variable(5, true);
    cut.resize(10);
    const struct {
        const char* what;
        BusBytes answer;
        int status;
    } cases[] = {
        {"fixed", {0x10, 0x00, 0x01, 0x00, 0x01, 0x16}, XCDeviceTransaction::OK},
        {"link busy", {0x10, 0x01, 0x01, 0x00, 0x02, 0x16}, XCDeviceTransaction::BAD_REQUEST},
        {"bad sum", {0x10, 0x00, 0x01, 0x00, 0x02, 0x16}, XCDeviceTransaction::BAD_CRC},
        {"wrong start", {0x11, 0x00, 0x01, 0x00, 0x01, 0x16}, XCDeviceTransaction::BAD_REQUEST},
        {"single character", {0xE5}, XCDeviceTransaction::PENDING},
        {"cut variable", cut, XCDeviceTransaction::PENDING},
        {"cause 0x0D", variable(0x0D, true), XCDeviceTransaction::OK},
        {"cause 0x47", variable(0x47, true), XCDeviceTransaction::BAD_REQUEST},
        {"cause 11", variable(11, true), XCDeviceTransaction::BAD_REQUEST},
        {"variable bad sum", variable(5, false), XCDeviceTransaction::BAD_CRC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XCIEC8705102Transaction t(1, 5, 0);
        t.buildFrame(10, 0, nullptr);
        feedBytes(t, c.answer);
        EXPECT_EQ(c.status, t.getStatus()) << transactionStatusName(t.getStatus());
    }
    XCIEC8705102Transaction t(1, 5, 0);
    t.buildFrame(10, 0, nullptr);
    BusBytes answer = variable(0x0D, true);
    answer.push_back(0x99); // a byte behind the frame is not part of the answer
    feedBytes(t, answer);
    EXPECT_EQ(0x0D, t.getCauseOfTransmission());
    uint8_t copy[400];
    EXPECT_EQ(14, t.copyAnswer(copy));
}

TEST(ZModemFrames, HeadersAndEscapesAreByteExact) {
    XCZModemTransaction t;
    t.buildTransferStart();
    EXPECT_EQ(busText(std::string("rz\r**\x18"
                                  "B00000000000000\r\x8a\x11")),
              busFrame(t));
    t.buildHexHeader(XCZModemTransaction::ZFIN, 0, 0, 0, 0);
    EXPECT_EQ(busText(std::string("**\x18"
                                  "B0800000000022d\r\x8a")),
              busFrame(t));
    t.buildHexHeader(XCZModemTransaction::ZRINIT, 0, 4, 0, 0x22);
    EXPECT_EQ(busText(std::string("**\x18"
                                  "B0100040022"
                                  "72b1\r\x8a\x11")),
              busFrame(t));
    t.buildFileHeader("a", 1);
    EXPECT_EQ(busText(std::string("*\x18"
                                  "A\x04\x00\x00\x00\x00\x89\x06",
                                  10)),
              BusBytes(t.frame(), t.frame() + 10));
    t.buildCancel();
    EXPECT_EQ(19, t.getRequestLength());
    EXPECT_EQ(0, t.getBytesExpected());
}

TEST(ZModemFrames, DataFramesEscapeAndRestartBehindAHeaderAfterZrpos) {
    ScratchFolder work;
    std::string content(3000, 'a');
    content[0] = 0x11;
    content[1500] = 0x18;
    work.write("f", content);
    FILE* f = std::fopen(work.at("f").c_str(), "rb");
    ASSERT_NE(nullptr, f);
    XCZModemTransaction t;
    ASSERT_TRUE(t.buildDataFrame(f));
    // ZDATA header at 0, then 0x11 escaped as 0x18 0x51.
    EXPECT_EQ(busText(std::string("*\x18"
                                  "A\x0a\x00\x00\x00\x00",
                                  8)),
              BusBytes(t.frame(), t.frame() + 8));
    EXPECT_EQ(0x18, t.frame()[10]);
    EXPECT_EQ(0x51, t.frame()[11]);
    // The frame ends once it holds 1004 bytes or more: ZCRCQ, CRC, XON.
    int n = t.getRequestLength();
    EXPECT_GE(n - 5, 1004);
    EXPECT_EQ(XCZModemTransaction::ZCRCQ, t.frame()[n - 4]);
    EXPECT_EQ(0x11, t.frame()[n - 1]);
    uint32_t next = t.getPosition();
    // The next frame continues the subpackets without a header...
    ASSERT_TRUE(t.buildDataFrame(f));
    EXPECT_NE('*', t.frame()[0]);
    // ...but after the receiver asked for position 512 it starts behind a
    // ZDATA header at 512.
    t.buildHexHeader(XCZModemTransaction::ZACK, 0, 0, 0, 0);
    std::string zrpos = "**\x18"
                        "B09"
                        "00020000";
    uint8_t h[5] = {9, 0, 2, 0, 0};
    char crc[5];
    std::snprintf(crc, sizeof(crc), "%04x", XCZModemTransaction::crc16(h, 5));
    zrpos += std::string(crc) + "\r\x8a";
    feedBytes(t, busText(zrpos));
    ASSERT_EQ(XCDeviceTransaction::OK, t.getStatus());
    EXPECT_EQ(XCZModemTransaction::RESULT_PROCEED, t.parseAnswer());
    EXPECT_EQ(512u, t.getPosition());
    ASSERT_TRUE(t.buildDataFrame(f));
    EXPECT_EQ(busText(std::string("*\x18"
                                  "A\x0a\x00\x02\x00\x00",
                                  8)),
              BusBytes(t.frame(), t.frame() + 8));
    EXPECT_NE(next, 512u);
    std::fclose(f);
}

namespace {
// A binary ZDATA header (CRC-16) at the position with one data subpacket.
std::string zmDataFrame(uint32_t position, const std::string& data, char end, bool cancelInside = false) {
    std::string out = "*\x18"
                      "A";
    uint8_t h[5] = {10, static_cast<uint8_t>(position), static_cast<uint8_t>(position >> 8),
                    static_cast<uint8_t>(position >> 16), static_cast<uint8_t>(position >> 24)};
    uint16_t crc = XCZModemTransaction::crc16(h, 5);
    auto esc = [&](uint8_t b) {
        if (XCZModemTransaction::needsEscape(b)) {
            out.push_back(0x18);
            out.push_back(static_cast<char>(b ^ 0x40));
        } else {
            out.push_back(static_cast<char>(b));
        }
    };
    for (uint8_t b : h)
        esc(b);
    esc(static_cast<uint8_t>(crc >> 8));
    esc(static_cast<uint8_t>(crc));
    if (cancelInside)
        out += std::string(5, '\x18');
    BusBytes sub(data.begin(), data.end());
    sub.push_back(static_cast<uint8_t>(end));
    uint16_t dcrc = XCZModemTransaction::crc16(sub.data(), static_cast<int>(sub.size()));
    for (char c : data)
        esc(static_cast<uint8_t>(c));
    out.push_back(0x18);
    out.push_back(end);
    esc(static_cast<uint8_t>(dcrc >> 8));
    esc(static_cast<uint8_t>(dcrc));
    return out;
}
} // namespace

TEST(ZModemFrames, TheReceiverTakesDataOnlyAtItsPosition) {
    const struct {
        const char* what;
        uint32_t current;
        std::string answer;
        int result;
        int dataLength;
    } cases[] = {
        {"at the position, ZCRCW", 100,
         zmDataFrame(100,
                     std::string("\x11\x13\x18"
                                 "abc",
                                 6),
                     'k'),
         3, 6},
        {"ZCRCG", 100, zmDataFrame(100, "abc", 'i'), 105, 3},
        {"ZCRCQ", 100, zmDataFrame(100, "abc", 'j'), 106, 3},
        {"behind the position", 200, zmDataFrame(100, "abc", 'k'), 6, 0},
        {"beyond the position", 100, zmDataFrame(200, "abc", 'k'), 6, 0},
        {"cancel inside", 100, zmDataFrame(100, "abc", 'k', true), 16, 0},
        {"cut", 100, zmDataFrame(100, "abcdef", 'k').substr(0, 14), 6, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XCZModemTransaction t;
        t.setPosition(c.current);
        t.buildHexHeader(XCZModemTransaction::ZRPOS, 0, 0, 0, 0);
        feedBytes(t, busText("junk" + c.answer + "tail"));
        EXPECT_EQ(c.result, t.parseAnswer());
        EXPECT_EQ(c.dataLength, t.getDataLength());
        if (c.result == 3) {
            EXPECT_EQ(std::string("\x11\x13\x18"
                                  "abc",
                                  6),
                      std::string(t.getData(), t.getData() + 6));
        }
    }
}

TEST(YuskAndParkingFrames, RequestsAndAnswersOfTheTable) {
    const struct {
        const char* what;
        int (*build)(XCYuskTransaction&);
        BusBytes request;
        BusBytes answer;
        int status;
        int received;
    } yusk[] = {
        {"identify",
         [](XCYuskTransaction& t) { return t.buildIdentify(1); },
         {0x01, 0x05, 0x06},
         {0x01, 0x02, 0x07, 0xF5},
         XCDeviceTransaction::OK,
         4},
        {"identify, bad sum",
         [](XCYuskTransaction& t) { return t.buildIdentify(1); },
         {0x01, 0x05, 0x06},
         {0x01, 0x02, 0x07, 0xF4},
         XCDeviceTransaction::BAD_CRC,
         4},
        {"identify, other station",
         [](XCYuskTransaction& t) { return t.buildIdentify(1); },
         {0x01, 0x05, 0x06},
         {0x02, 0x02, 0x07, 0xF4},
         XCDeviceTransaction::PENDING,
         4},
        {"no tag",
         [](XCYuskTransaction& t) { return t.buildReadTag(1, false); },
         {0x01, 0x10, 0x11},
         {0x01, 0x00, 0xFE},
         XCDeviceTransaction::OK,
         3},
        {"command zero",
         [](XCYuskTransaction& t) { return t.buildCommandZero(16); },
         {0x10, 0x00, 0x10},
         {0x10},
         XCDeviceTransaction::OK,
         1},
        {"command 18",
         [](XCYuskTransaction& t) { return t.buildCommand18(2, 0x0F); },
         {0x02, 0x1F, 0x21},
         {0x02},
         XCDeviceTransaction::OK,
         1},
        {"command 20",
         [](XCYuskTransaction& t) { return t.buildCommand20(2, 0x07); },
         {0x02, 0x26, 0x28},
         {0x02},
         XCDeviceTransaction::OK,
         1},
        {"block refused",
         [](XCYuskTransaction& t) { return t.buildReadBlocks(3, true, 4, 1, nullptr); },
         {0x03, 0x92, 0x0C, 0x01, 0x04, 0x00, 0, 0, 0, 0, 0xA6},
         {0x03, 0x01, 0xFB},
         XCDeviceTransaction::OK,
         3},
    };
    for (const auto& c : yusk) {
        SCOPED_TRACE(c.what);
        XCYuskTransaction t;
        EXPECT_EQ(static_cast<int>(c.request.size()), c.build(t));
        EXPECT_EQ(c.request, busFrame(t));
        feedBytes(t, c.answer);
        EXPECT_EQ(c.status, t.getStatus()) << transactionStatusName(t.getStatus());
        EXPECT_EQ(c.received, t.getReceivedCount());
    }
    const struct {
        const char* what;
        bool wide;
        int address;
        int command;
        BusBytes request;
        int expected;
        BusBytes answer;
        int status;
    } parking[] = {
        {"one-byte address",
         false,
         7,
         5,
         {0x07, 0x05, 0x0C},
         4,
         {0x07, 0x01, 0x02, 0xF5},
         XCDeviceTransaction::OK},
        {"two-byte address",
         true,
         0x0102,
         5,
         {0x01, 0x02, 0x05, 0x08},
         5,
         {0x01, 0x02, 0x05, 0x06, 0xF1},
         XCDeviceTransaction::OK},
        {"bad sum",
         false,
         7,
         5,
         {0x07, 0x05, 0x0C},
         4,
         {0x07, 0x01, 0x02, 0xF6},
         XCDeviceTransaction::BAD_CRC},
        {"other address",
         false,
         7,
         5,
         {0x07, 0x05, 0x0C},
         4,
         {0x08, 0x01, 0x02, 0xF4},
         XCDeviceTransaction::PENDING},
        {"cut",
         true,
         0x0102,
         5,
         {0x01, 0x02, 0x05, 0x08},
         5,
         {0x01, 0x02, 0x05},
         XCDeviceTransaction::PENDING},
        {"address only",
         true,
         0x0102,
         25,
         {0x01, 0x02, 0x19, 0x1C},
         2,
         {0x01, 0x02},
         XCDeviceTransaction::OK},
        {"other command",
         true,
         0x0102,
         200,
         {0x01, 0x02, 0xC8, 0xCB},
         2,
         {0x01, 0x02},
         XCDeviceTransaction::OK},
    };
    for (const auto& c : parking) {
        SCOPED_TRACE(c.what);
        XCParkingDeviceTransaction t;
        int expected = c.wide ? t.buildRequestWide(c.address, c.command, nullptr, 0)
                              : t.buildRequest(c.address, c.command, nullptr, 0);
        EXPECT_EQ(c.expected, expected);
        EXPECT_EQ(c.request, busFrame(t));
        feedBytes(t, c.answer);
        EXPECT_EQ(c.status, t.getStatus()) << transactionStatusName(t.getStatus());
    }
}

TEST(YuskAndParkingFrames, TagNumbersAreReadOnlyFromAnswersThatCarryThem) {
    XCYuskTransaction t;
    t.buildReadTag(1, false);
    BusBytes tag = {0x01, 0x04, 0x12, 0x34, 0x56, 0x78, 0x9A};
    unsigned sum = 0;
    for (uint8_t b : tag)
        sum += b;
    tag.push_back(static_cast<uint8_t>(~sum));
    feedBytes(t, tag);
    ASSERT_EQ(XCDeviceTransaction::OK, t.getStatus());
    double number = 0;
    EXPECT_TRUE(t.getTagNumber(number));
    EXPECT_EQ(double(0x123456789AULL), number);
    XCString text;
    EXPECT_TRUE(t.getTagText(text));
    EXPECT_STREQ("123456789A", text.data());

    t.buildReadTag(1, false);
    feedBytes(t, {0x01, 0x00, 0xFE});
    EXPECT_FALSE(t.getTagNumber(number));
    EXPECT_FALSE(t.getTagText(text));
    EXPECT_STREQ("", text.data());
}

TEST(YuskAndParkingFrames, ValueWritersAndTheWordBound) {
    ScratchFolder logs;
    std::wstring folder(logs.path().begin(), logs.path().end());
    folder += L"/";
    initLogSystem(L"ERR", L"FILE", folder.c_str());
    uint8_t b[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(2, XCParkingDeviceTransaction::putWord(b, 0x1234));
    EXPECT_EQ((BusBytes{0x12, 0x34}), BusBytes(b, b + 2));
    // A word above 65535 is refused, never sent as its low 16 bits.
    EXPECT_EQ(0, XCParkingDeviceTransaction::putWord(b + 2, 70001));
    EXPECT_EQ((BusBytes{0xEE, 0xEE}), BusBytes(b + 2, b + 4));
    EXPECT_EQ(4, XCParkingDeviceTransaction::putFloat(b, 1.0));
    EXPECT_EQ((BusBytes{0x3F, 0x80, 0x00, 0x00}), BusBytes(b, b + 4));
    EXPECT_EQ(4, XCParkingDeviceTransaction::putLong(b, -2));
    EXPECT_EQ((BusBytes{0xFF, 0xFF, 0xFF, 0xFE}), BusBytes(b, b + 4));
    EXPECT_EQ(8, XCParkingDeviceTransaction::putInt64(b, 0x0102030405060708LL));
    EXPECT_EQ((BusBytes{1, 2, 3, 4, 5, 6, 7, 8}), BusBytes(b, b + 8));
    EXPECT_EQ(0, XCParkingDeviceTransaction::putLong(nullptr, 1));
    initLogSystem(L"NONE", L"", nullptr);
    std::string log = logs.read("log.txt");
    EXPECT_NE(std::string::npos, log.find("Value to write is out of bounds (70001 > 65535)!")) << log;
}
