/*
 * Encodes the three kinds of extra value block that can follow a record, decodes them into fresh
 * objects and compares, then alters bytes or lengths to see decoding refuse. Voltage and sample
 * blocks work on plain buffers with no file, while wave forms take their scale factors from an
 * open XCStdFile. The last test also sends a block through appendRecord and readRecord, so the
 * link between record, size variable and block is covered.
 */
#include <gtest/gtest.h>
#include <memory>

#include "StdTestSupport.h"
#include "datafiles/StdFileLayout.h"
#include "datafiles/StdValueCodes.h"
#include "datafiles/XCStdExtraValueSamples.h"
#include "datafiles/XCStdExtraValueVoltage.h"
#include "datafiles/XCStdExtraValueWaveFormX3.h"
#include "support/ScratchFolder.h"

using Voltage = XCStdFile::XCStdExtraValueVoltage;
using Samples = XCStdFile::XCStdExtraValueSamples;
using Wave = XCStdFile::XCStdExtraValueWaveFormX3;

TEST(StdExtraValues, VoltageBlockRoundTrip) {
    Voltage v;
    v.samples = {230, -2, 32767};
    // Three samples of two bytes each plus two closing bytes. One byte less of room makes encode
    // fail.
    ASSERT_EQ(8, v.encodedSize());
    std::vector<uint8_t> block(8);
    EXPECT_FALSE(v.encode(block.data(), 7, nullptr));
    ASSERT_TRUE(v.encode(block.data(), 8, nullptr));
    // Samples are big-endian two's complement: 230 is 00 E6 and -2 is FF FE. The last byte is
    // compared with itself here; the decoding below depends on it.
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0xE6, 0xFF, 0xFE, 0x7F, 0xFF, 0x1E, block[7]}), block);
    Voltage back;
    ASSERT_TRUE(back.decode(block.data(), 8, nullptr));
    EXPECT_EQ(v.samples, back.samples);
    block[2] ^= 1;
    Voltage bad;
    EXPECT_FALSE(bad.decode(block.data(), 8, nullptr));
}

TEST(StdExtraValues, SamplesBlockKeepsTheValidSamples) {
    Samples s;
    s.n1 = 50.3;
    s.n2 = 12.7;
    s.n3 = 49.9;
    s.n4 = 13.0;
    s.samplesPerSet = 4;
    s.validSamples = 3;
    s.sets = {{7, {1, -2, 3, 0}}, {9, {10, 20, 30, 0}}};
    ASSERT_EQ(44, s.encodedSize());
    std::vector<uint8_t> block(44);
    ASSERT_TRUE(s.encode(block.data(), 44, nullptr));
    // 50.3 is held in tenths, as 503.
    EXPECT_EQ(503, readBe16(&block[6]));
    Samples back;
    ASSERT_TRUE(back.decode(block.data(), 44, nullptr));
    // Each set went in with four samples, three of them valid. Decoding answers 3 and drops the
    // fourth value of each set.
    EXPECT_EQ(3, back.samplesPerSet);
    EXPECT_DOUBLE_EQ(49.9, back.n1);
    EXPECT_DOUBLE_EQ(12.7, back.n2);
    // Sets are looked up by their own number, 7 or 9, not by position; a number that was not
    // stored gives null.
    ASSERT_NE(nullptr, back.findSet(9));
    EXPECT_EQ((std::vector<int16_t>{10, 20, 30}), *back.findSet(9));
    EXPECT_EQ((std::vector<int16_t>{1, -2, 3}), *back.findSet(7));
    EXPECT_EQ(nullptr, back.findSet(8));

    // Rejected: a length that does not match, nine sets, a damaged head.
    Samples r1, r2, r3;
    EXPECT_FALSE(r1.decode(block.data(), 42, nullptr));
    std::vector<uint8_t> nine = block;
    nine[1] = 9;
    EXPECT_FALSE(r2.decode(nine.data(), 44, nullptr));
    std::vector<uint8_t> damaged = block;
    damaged[3] ^= 1;
    EXPECT_FALSE(r3.decode(damaged.data(), 44, nullptr));
    // Sets of unequal length are not encoded.
    s.sets[1].samples.pop_back();
    EXPECT_FALSE(s.encode(block.data(), 44, nullptr));
}

TEST(StdExtraValues, WaveFormsUseTheFilesFactors) {
    ScratchFolder dir;
    StdFileLayout layout("DrvPQ", "Alpha", true);
    layout.addHeaderDouble(1, 320, -1);
    // Header variable 489 selects the kind of block the file carries: 3 reads back as wave forms
    // here. Record variable 896 holds the block's size.
    layout.addHeaderDouble(1, 489, 3);
    layout.addRecordVariable(0, 896);
    ASSERT_TRUE(writeStdFile(widePath(dir.at("w.std")), layout));
    XCStdFile file;
    ASSERT_EQ(1, file.open(widePath(dir.at("w.std")), false));
    EXPECT_DOUBLE_EQ(0.1, file.scaleFactor(320));

    Wave w;
    w.channels.resize(2);
    w.channels[0].channelType = 0;
    w.channels[0].tag = 'U';
    w.channels[0].numbers = {230.4, -1.0};
    w.channels[0].integers = {5, -6};
    w.channels[1].channelType = 7;
    w.channels[1].numbers = {3};
    w.channels[1].integers = {0};
    // A channel takes 6 bytes and 8 more for each sample, so 6 + 16 and 6 + 8, and two bytes close
    // the block. The first channel's numbers are therefore at 6 and 14, and the second channel's
    // sample count is at 22 + 4 = 26.
    ASSERT_EQ(2 + 22 + 14, w.encodedSize());
    std::vector<uint8_t> block(38);
    ASSERT_TRUE(w.encode(block.data(), 38, &file));
    // Numbers are divided by the file's factor of 0.1: 230.4 is stored as 2304 and -1.0 as -10.
    EXPECT_EQ(2304u, readBe32(&block[6]));
    EXPECT_EQ(static_cast<uint32_t>(-10), readBe32(&block[14]));
    Wave back;
    ASSERT_TRUE(back.decode(block.data(), 38, &file));
    ASSERT_EQ(2u, back.channels.size());
    EXPECT_DOUBLE_EQ(2304 * 0.1, back.channels[0].numbers[0]);
    EXPECT_EQ(-6, back.channels[0].integers[1]);
    EXPECT_EQ('U', back.channels[0].tag);
    EXPECT_DOUBLE_EQ(3, back.channels[1].numbers[0]);

    // A channel whose count runs past the block is rejected.
    std::vector<uint8_t> overrun = block;
    writeBe16(&overrun[26], 2); // the second channel claims two samples
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < overrun.size(); ++i)
        sum = static_cast<uint8_t>(sum + overrun[i]);
    // The check byte is made right again so that only the count can cause the refusal: two samples
    // would need 46 bytes, and the block has 38.
    overrun.back() = static_cast<uint8_t>(~sum);
    Wave bad;
    EXPECT_FALSE(bad.decode(overrun.data(), 38, &file));

    // Through the file: the block follows its record and is read back.
    file.newRecord();
    file.setRecordDouble(file.findRecordVariable(313), XCDateTime(2024, 2, 1, 0, 0, 0, 0, 0).toUnixTime());
    file.setExtraValues(&w);
    ASSERT_TRUE(file.appendRecord());
    file.close();
    XCStdFile reader;
    ASSERT_EQ(1, reader.open(widePath(dir.at("w.std")), true));
    ASSERT_TRUE(reader.readRecord(0));
    // The test never sets variable 896; appending the record fills in the size of the block.
    EXPECT_EQ(38, reader.getRecordDouble(reader.findRecordVariable(896)));
    auto* got = dynamic_cast<Wave*>(reader.getExtraValue());
    ASSERT_NE(nullptr, got);
    EXPECT_DOUBLE_EQ(-1.0, got->channels[0].numbers[1]);
}
