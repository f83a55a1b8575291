/*
 * Checks the bytes StdFileLayout builds for a new data file and what writeStdFile puts on disk.
 * Some tests compare buildHeader with exact bytes, others write a file and read it through a
 * separate reader, so that a mistake shared by writer and reader would still show. A layout is
 * filled first with header and record variables, whose order is the order in the file, and then
 * written once; an existing file is left alone.
 */
#include "datafiles/StdFileLayout.h"

#include <cmath>
#include <gtest/gtest.h>

#include "StdTestSupport.h"
#include "datafiles/StdValueCodes.h"
#include "datafiles/XCStdFile.h"
#include "foundation/sys/StdRuntimeException.h"
#include "foundation/sys/XCLogSystem.h"
#include "model/values/XCValueComplexFO.h"
#include "support/SameText.h"
#include "support/ScratchFolder.h"

TEST(StdFileLayout, DateLayoutGivesTheThirtyFourByteHeader) {
    StdFileLayout layout("DrvX", "Alpha", true);
    std::vector<uint8_t> header = layout.buildHeader();
    // Ten bytes of name and six of version come first. The length 34 follows at byte 18, the
    // record length 6 at 20, then one header code and one record code, each after its count. 07 D0
    // is the year base 2000, and a zero fills the header up to an even length. The check byte is
    // left out here and computed below.
    const uint8_t expected[] = {'D', 'r', 'v', 'X', 0, 0, 0, 0,    0,    0, 'A', 'l',  'p',  'h',  'a',  0, 0,
                                0,   0,   34,  0,   6, 0, 1, 0x51, 0x2C, 0, 1,   0x11, 0x39, 0x07, 0xD0, 0};
    ASSERT_EQ(34u, header.size());
    EXPECT_TRUE(std::equal(expected, expected + 33, header.begin()));
    uint8_t sum = 0;
    for (int i = 0; i < 33; ++i)
        sum = static_cast<uint8_t>(sum + header[i]);
    // The check byte is the inverted sum of all bytes before it, modulo 256.
    EXPECT_EQ(static_cast<uint8_t>(~sum), header[33]);
}

TEST(StdFileLayout, NamesAreCutAndTheEmptyHeaderIsTwentyEightBytes) {
    StdFileLayout exact("ABCDEFGHIJ", "123456789", false);
    std::vector<uint8_t> header = exact.buildHeader();
    EXPECT_EQ(28u, header.size());
    // The name fills its ten bytes with no terminator, and the version loses its last three
    // characters because only six fit.
    EXPECT_EQ(std::string("ABCDEFGHIJ123456"), std::string(header.begin(), header.begin() + 16));
    // 26 fixed bytes, one filler and the check byte. A record without variables still takes 2
    // bytes.
    EXPECT_EQ(28, readBe16(&header[18]));
    EXPECT_EQ(2, readBe16(&header[20]));
}

TEST(StdFileLayout, UnknownTypeIndexesThrowAndLeaveTheLayout) {
    StdFileLayout layout("N", "V", false);
    EXPECT_THROW(stdTypeCodeBits(9), StdRuntimeException);
    EXPECT_THROW(stdHeaderTypeCodeBits(11), StdRuntimeException);
    EXPECT_THROW(stdTypeOfCodeBits(0x6000), StdRuntimeException);
    EXPECT_THROW(layout.addRecordVariable(-1, 5), StdRuntimeException);
    // This layout has no date, so its list of codes starts empty and shows that the refused call
    // added nothing.
    EXPECT_TRUE(layout.recordCodes.empty());
    EXPECT_EQ(8, stdTypeOfCodeBits(0xE000));
    EXPECT_EQ(7, stdHeaderTypeOfCodeBits(0xF000));
}

TEST(StdFileLayout, CodeSizes) {
    // The top four bits select the type, but under 0xE and 0xF the bits below matter too: 0xE501
    // is a fixed 32 bytes, while 0xE001 takes two bytes for each of the 100 samples passed in.
    const struct {
        uint16_t code;
        unsigned samples;
        int size;
    } cases[] = {{0x0001, 0, 4}, {0x1001, 0, 4},  {0x2001, 0, 1},     {0x3001, 0, 1},  {0x4001, 0, 2},
                 {0x5001, 0, 2}, {0x6001, 0, 4},  {0x7001, 0, 8},     {0x8001, 0, 8},  {0x9001, 0, 0},
                 {0xD001, 0, 0}, {0xE501, 0, 32}, {0xE001, 100, 200}, {0xF401, 0, 16}, {0xF001, 0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.size, stdCodeSize(c.code, c.samples)) << std::hex << c.code;
}

// A file written here, read back by the independent reader.
TEST(StdFileLayout, WrittenFileIsReadByAnIndependentReader) {
    ScratchFolder dir;
    // Header and record type indexes are separate numberings: index 8 gives 0x6000 in the header
    // but 0xE000 in a record, as the expected codes below show.
    StdFileLayout layout("DrvMeter", "Alpha", true);
    XCValue text;
    text.setWString(L"\u00e9quipement n\u00b0 12345678"); // more than 16 UTF-8 bytes
    layout.addHeaderVariable(7, 0x407, text);
    layout.addHeaderDouble(1, 320, -1);
    layout.addHeaderDouble(8, 330, 1.5);
    layout.addHeaderDouble(6, 331, -2.25);
    layout.addHeaderDouble(3, 332, -300);
    layout.addRecordVariable(2, 3);
    layout.addRecordVariable(8, 0x501);
    ASSERT_TRUE(writeStdFile(widePath(dir.at("2024/01/M 01-2024.std")), layout));
    EXPECT_TRUE(dir.exists("2024/01/M 01-2024.istd"));
    EXPECT_EQ(0600, dir.mode("2024/01/M 01-2024.std"));

    std::string dump = peerDump(dir.at("2024/01/M 01-2024.std"));
    EXPECT_EQ(1u, linesWith(dump, "name DrvMeter").size()) << dump;
    EXPECT_EQ(1u, linesWith(dump, "version Alpha").size()) << dump;
    // 4 + 4 + 32 bytes of values, even: plus 2.
    EXPECT_EQ(1u, linesWith(dump, "sizes 0 ").size());
    // The terms are the fixed part, six header codes and three record codes of two bytes, the
    // values from the year base to the last double added, and the check byte. They make 78,
    // already even, so no filler is needed.
    EXPECT_EQ("sizes 0 " + std::to_string(26 + 2 * 6 + 2 * 3 + 2 + 16 + 1 + 4 + 8 + 2 + 1) + " 42 True",
              linesWith(dump, "sizes")[0]);
    std::vector<std::string> header = linesWith(dump, "header");
    ASSERT_EQ(6u, header.size()) << dump;
    EXPECT_EQ("header 512c 2000", header[0]);
    EXPECT_EQ("header f407 \u00e9quipement n\u00b0 ", header[1]); // cut to 16 bytes
    EXPECT_EQ("header 2140 -1", header[2]);
    EXPECT_EQ("header 614a 1.5", header[3]);
    EXPECT_EQ("header 714b -2.25", header[4]);
    EXPECT_EQ("header 414c -300", header[5]);
    EXPECT_EQ("codes 1139 0003 e501", linesWith(dump, "codes")[0]);
}

// A header value that is not a number is stored as its type's mark of no
// value (it was stored as 0) and one beyond its type at the type's limit,
// each logged as the file is made; the reader gives the mark back as NaN.
TEST(StdFileLayout, HeaderValuesNaNAsTheMarkAndBeyondAtTheLimitAreLogged) {
    ScratchFolder dir;
    StdFileLayout layout("DrvMeter", "Alpha", false);
    layout.addHeaderDouble(1, 320, std::nan(""));  // 8 signed bits
    layout.addHeaderDouble(0, 321, 70000);         // 16 unsigned bits
    layout.addHeaderDouble(8, 330, HUGE_VAL);      // single
    layout.addHeaderDouble(5, 331, std::nan(""));  // 32 unsigned bits
    layout.addHeaderDouble(2, 332, -2147483648.0); // 32 signed bits
    layout.addHeaderDouble(2, 333, 12);
    // The log has to go to the console before the capture starts, or the messages would not be in
    // the captured text.
    initLogSystem(L"EMERG", L"CONSOLE", nullptr);
    ::testing::internal::CaptureStderr();
    const bool written = writeStdFile(widePath(dir.at("2024/01/M 01-2024.std")), layout);
    const std::string log = ::testing::internal::GetCapturedStderr();
    // Logging is switched off before the first ASSERT, which would leave the test on failure and
    // keep the log on for those that follow.
    initLogSystem(L"NONE", L"", nullptr);
    ASSERT_TRUE(written);
    EXPECT_NE(std::string::npos, log.find("Header value 320 of a new STD file is not a number")) << log;
    EXPECT_NE(std::string::npos, log.find("Header value 331 of a new STD file is not a number")) << log;
    EXPECT_NE(std::string::npos, log.find("Header value 321 (70000) of a new STD file does not fit")) << log;
    EXPECT_NE(std::string::npos, log.find("Header value 330 (inf) of a new STD file does not fit")) << log;
    EXPECT_NE(std::string::npos, log.find("Header value 332 (-2.14748e+09) of a new STD file does not fit"))
        << log;
    EXPECT_EQ(std::string::npos, log.find("Header value 333")) << log;

    const std::vector<std::string> header = linesWith(peerDump(dir.at("2024/01/M 01-2024.std")), "header");
    // The limit stays one code away from the mark: 70000 becomes 65534 because 65535 means no
    // value, and -2147483648 becomes -2147483647 for the same reason.
    EXPECT_EQ((std::vector<std::string>{"header 2140 -128", "header 5141 65534",
                                        "header 614a 3.4028234663852886e+38", "header 114b 4294967295",
                                        "header 014c -2147483647", "header 014d 12"}),
              header);
    XCStdFile file(true);
    ASSERT_TRUE(file.open(widePath(dir.at("2024/01/M 01-2024.std")), true));
    XCValue value;
    file.getHeaderValue(file.findHeaderVariable(320), value);
    EXPECT_TRUE(std::isnan(value.getDouble())) << value.getDouble();
    file.getHeaderValue(file.findHeaderVariable(333), value);
    EXPECT_EQ(12, value.getDouble());
}

TEST(StdFileLayout, AnExistingFileIsNeverOverwritten) {
    ScratchFolder dir;
    StdFileLayout layout("A", "B", true);
    ASSERT_TRUE(writeStdFile(widePath(dir.at("a.std")), layout));
    std::string before = dir.read("a.std");
    StdFileLayout other("Other", "B", false);
    // The refusal has to come before a byte is written, which the comparison with the earlier
    // contents shows.
    EXPECT_FALSE(writeStdFile(widePath(dir.at("a.std")), other));
    EXPECT_SAME_TEXT(before, dir.read("a.std"));
    // Removing takes the index file along with the data file; a second call finds nothing and
    // answers false.
    EXPECT_TRUE(removeStdFile(widePath(dir.at("a.std"))));
    EXPECT_FALSE(dir.exists("a.std"));
    EXPECT_FALSE(dir.exists("a.istd"));
    EXPECT_FALSE(removeStdFile(widePath(dir.at("a.std"))));
}
