/*
 * Checks XCClwFile, which keeps meter closings in a .cwf file and their sorted keys in an .icwf
 * index beside it. Most tests build a file with ClwFixture, append closings, and compare what the
 * same object, a second read-only XCClwFile and a separate Python program find there. Records lie
 * in the order they were written, with a sample block behind a record that has samples, while
 * readRecord counts in index order. Other tests change bytes or limit the file size, to show that
 * damaged records drop out and failed writes leave both files as they were.
 */
#include "datafiles/XCClwFile.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>

#include "StdTestSupport.h"
#include "datafiles/ClwFileLayout.h"
#include "datafiles/StdValueCodes.h"
#include "support/FileSizeLimit.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/ScratchFolder.h"

namespace {

// Dates go into a record as seconds of Unix time passed to setRecordDouble, so the tests need this
// form and not an XCDateTime.
double unixOf(int y, int mo, int d, int h, int mi, int s = 0) {
    return XCDateTime(y, mo, d, h, mi, s, 0, 0).toUnixTime();
}

std::string clwDump(const std::string& path) {
    ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/clw_file.py", "dump", path});
    return r.exitCode == 0 ? r.output : "peer failed";
}

bool clwWrite(const std::string& path, const std::string& json) {
    return runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/clw_file.py", "write", path}, json).exitCode ==
           0;
}

// The fields of the peer's record lines: position, valid, values...
std::vector<std::vector<std::string>> peerRecords(const std::string& path) {
    std::vector<std::vector<std::string>> out;
    for (const std::string& line : linesWith(clwDump(path), "record ")) {
        // The 7 skips the word "record " with its blank. The rest is split at blanks, so the date
        // is field 2, the values of 3000 and 3001 are fields 3 and 4, and 3020 is field 5. The
        // first extra variable follows as field 6. A sample list has no blanks and stays one
        // field.
        std::istringstream in(line.substr(7));
        std::vector<std::string> fields;
        std::string f;
        while (in >> f)
            fields.push_back(f);
        out.push_back(fields);
    }
    return out;
}

// A file with the record variables 313, 3000, 3001 and 3020 followed by
// the given ones (type index, identifier) and header doubles (type index,
// identifier, value).
struct ClwFixture {
    // The order of these members matters: path is built from dir, and since members are destroyed
    // in reverse order the file goes before its folder.
    ScratchFolder dir;
    std::string path = dir.at("2024/03/Meter 03-2024.cwf");
    XCClwFile file;

    // Writes an empty file and opens it for writing. Variables 0 to 3 are fixed, so the first one
    // a test adds has index 4, whether it comes from records or as a ready code in rawCodes. A
    // failed ASSERT in here leaves only this function; the calling test goes on.
    void create(const std::vector<std::pair<int, int>>& records,
                const std::vector<std::tuple<int, int, double>>& header = {},
                std::vector<uint16_t> rawCodes = {}) {
        ClwFileLayout layout("Meter", "V1", true);
        for (const auto& h : header)
            layout.addHeaderDouble(std::get<0>(h), std::get<1>(h), std::get<2>(h));
        layout.addRecordVariable(1, 3000);
        layout.addRecordVariable(1, 3001);
        layout.addRecordVariable(0, 3020);
        for (const auto& r : records)
            layout.addRecordVariable(r.first, r.second);
        for (uint16_t code : rawCodes)
            layout.recordCodes.push_back(code);
        ASSERT_TRUE(writeClwFile(widePath(path), layout));
        ASSERT_EQ(1, file.open(widePath(path), false));
    }
    // A closing at minute m of 2024-03-05 10:00 with the key bytes and the
    // values of the record variables 4, 5, ...
    bool append(int minute, int k1 = 1, int k2 = 0, const std::vector<double>& values = {},
                const std::vector<double>& samples = {}) {
        // Clearing first keeps values and samples of the closing before out of this one, since a
        // call may set fewer of them.
        file.clearRecord();
        file.setRecordDouble(0, unixOf(2024, 3, 5, 10, minute));
        // The two keys go into variables 3000 and 3001 and, together with the date, decide the
        // place in the index and what counts as a duplicate.
        file.setRecordDouble(1, k1);
        file.setRecordDouble(2, k2);
        file.setRecordDouble(3, unixOf(2024, 3, 1, 0, 0));
        for (size_t i = 0; i < values.size(); ++i)
            file.setRecordDouble(static_cast<int>(i + 4), values[i]);
        if (!samples.empty())
            file.setRecordSamples(samples);
        return file.appendRecord();
    }
    std::vector<int> minutesInIndexOrder() {
        std::vector<int> out;
        for (int i = 0; i < file.recordCount(); ++i) {
            XCDateTime d;
            // An entry that can't be read, or has no date, appears as -1, so a comparison shows
            // where it stands and doesn't just come up short.
            out.push_back(file.readRecord(i) && file.getRecordDate(d) ? d.getMinute() : -1);
        }
        return out;
    }
};

// Builds the bytes of a header with chosen version and length fields. They are written over a
// normal header, each high byte first, so the check has to be worked out afterwards over the final
// length. At least 28 bytes are made even when the length field claims 27.
std::string headerBytes(int fileVersion, int headerLength, int recordLength, bool goodCheck = true) {
    ClwFileLayout layout("Meter", "V1", true);
    std::vector<uint8_t> h = layout.buildHeader();
    writeBe16(&h[16], static_cast<uint16_t>(fileVersion));
    writeBe16(&h[18], static_cast<uint16_t>(headerLength));
    writeBe16(&h[20], static_cast<uint16_t>(recordLength));
    h.resize(static_cast<size_t>(std::max(headerLength, 28)), 0);
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < h.size(); ++i)
        sum = static_cast<uint8_t>(sum + h[i]);
    // A good check byte is the complement of the sum of all bytes before it. Storing the sum
    // itself is certain to be wrong, as no byte equals its own complement.
    h.back() = static_cast<uint8_t>(goodCheck ? ~sum : sum);
    return std::string(h.begin(), h.end());
}

} // namespace

TEST(ClwFile, HeaderChecksAndYearBase) {
    // Starts from a header that opens, version 0 with 34 header bytes and 6 record bytes, and
    // changes one thing per row. Record length 6 is the least for variable 313 as used here: four
    // bytes of date, a zero and the check. The last row cuts the file to 30 bytes while its header
    // still claims 34.
    const struct {
        std::string header;
        int opens;
    } headers[] = {
        {headerBytes(0, 34, 6), 1},
        {headerBytes(1, 34, 6), 0},
        {headerBytes(2, 34, 6), 0},
        {headerBytes(0, 27, 6), 0},
        {headerBytes(0, 16385, 6), 0},
        {headerBytes(0, 34, 6, false), 0},
        {headerBytes(0, 34, 1), 0},
        {headerBytes(0, 34, 4), 0}, // 313 leaves no room for the check byte
        {headerBytes(0, 34, 6).substr(0, 30), 0},
    };
    for (const auto& c : headers) {
        ScratchFolder dir;
        dir.write("h.cwf", c.header, 0600);
        XCClwFile file;
        EXPECT_EQ(c.opens, file.open(widePath(dir.at("h.cwf")), true)) << c.header.size();
        EXPECT_EQ(c.opens == 1, file.isOpen());
        // Nothing is created or truncated by a failed open.
        EXPECT_SAME_TEXT(c.header, dir.read("h.cwf"));
    }

    // Short year bases are completed as 24 to 2024, 95 to 1995 and 150 to 2050. The value -3000
    // gives no usable year and falls back to 1992, the base that the file without a 300 gets
    // further down.
    const struct {
        int value;
        int yearBase;
    } years[] = {{24, 2024}, {95, 1995}, {150, 2050}, {2010, 2010}, {-5, 1995}, {-3000, 1992}};
    for (const auto& c : years) {
        ClwFixture f;
        f.create({}, {{2, 300, static_cast<double>(c.value)}});
        EXPECT_EQ(c.yearBase, f.file.getYearBase()) << c.value; // the last 300 wins
    }
    ScratchFolder dir;
    // With false the layout brings no variables of its own, so 313 is added by hand and no year
    // base is stored.
    ClwFileLayout bare("Meter", "V1", false);
    bare.addRecordVariable(0, 313);
    ASSERT_TRUE(writeClwFile(widePath(dir.at("b.cwf")), bare));
    XCClwFile file;
    ASSERT_EQ(1, file.open(widePath(dir.at("b.cwf")), true));
    EXPECT_EQ(1992, file.getYearBase());
    EXPECT_STREQ("Meter", file.getName());
    EXPECT_STREQ("V1", file.getVersion());
}

// Shows the factor between a value and its stored number. A code holds the type in its top four
// bits and the identifier in the other twelve: 0x0334 is type 0 with identifier 820. Some factors
// are fixed by the identifier, others depend on header variables: 320 = 2 means 10 to the power of
// 2, so 700 is stored as 7.
TEST(ClwFile, ScaleRulesAsStoredAndReadBack) {
    const struct {
        std::vector<std::tuple<int, int, double>> header;
        uint16_t code;
        double written;
        std::string stored; // as the independent reader sees it
        double read;
    } cases[] = {
        {{{1, 320, 2}}, 0x0005, 700, "7", 700},
        {{{1, 320, 2}}, 0x0069, 700, "7", 700},                    // 105
        {{{1, 320, 2}}, 0x00CD, 700, "7", 700},                    // 205
        {{}, 0x0024, 2.5, "250", 2.5},                             // 36
        {{}, 0x0514, 1.5, "15", 1.5},                              // 1300
        {{}, 0x003D, 7, "7", 7},                                   // 61, no rule
        {{}, 0x003F, 0.29, "29", 0.29},                            // 63: no unit lost to the scaling
        {{{1, 391, 11}, {1, 321, -2}}, 0x0334, 1.25, "125", 1.25}, // 820
        {{{1, 391, 10}, {1, 321, -2}}, 0x0334, 1.25, "1250", 1.25},
        {{{1, 321, -2}}, 0x0334, 1.25, "1250", 1.25},
        {{{1, 418, 1}}, 0x06EE, 50, "5", 50},      // 1774
        {{{1, 418, 1}}, 0x0720, 50, "5", 50},      // 1824
        {{{1, 418, 1}}, 0x0752, 50, "5", 50},      // 1874
        {{{1, 479, 1}}, 0x06FF, 50, "50", 50},     // 1791 unscaled
        {{{1, 322, 0}}, 0x0010, 2.5, "2500", 2.5}, // 16, F322 = 0.001
        {{}, 0x034F, 0.25, "250", 0.25},           // 847
        {{}, 0x6000 | 61, 16777217, "16777217", 16777216},
        {{}, 0x6000 | 61, -5, "-5", -5},
        {{}, 0x7000 | 61, -0.125, "-0.125", -0.125},
    };
    for (const auto& c : cases) {
        ClwFixture f;
        f.create({}, c.header, {c.code});
        ASSERT_TRUE(f.append(10, 1, 0, {c.written})) << c.code;
        auto records = peerRecords(f.path);
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ(c.stored, records[0].back()) << std::hex << c.code;
        XCClwFile reader;
        ASSERT_EQ(1, reader.open(widePath(f.path), true));
        ASSERT_TRUE(reader.readRecord(0));
        EXPECT_NEAR(c.read, reader.getRecordDouble(4), 1e-9) << std::hex << c.code;
    }
}

TEST(ClwFile, ThousandthsRoundToTheNearest) {
    ClwFixture f;
    f.create({}, {}, {static_cast<uint16_t>(0x8000 | 61)});
    const std::vector<ThousandthsCase>& cases = thousandthsCases();
    for (size_t i = 0; i < cases.size(); ++i)
        ASSERT_TRUE(f.append(static_cast<int>(i), 1, 0, {cases[i].written}));
    auto records = peerRecords(f.path);
    ASSERT_EQ(cases.size(), records.size());
    XCClwFile reader;
    ASSERT_EQ(1, reader.open(widePath(f.path), true));
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_NEAR(cases[i].read, std::stod(records[i].back()), 1e-9) << cases[i].written;
        ASSERT_TRUE(reader.readRecord(static_cast<int>(i)));
        EXPECT_NEAR(cases[i].read, reader.getRecordDouble(4), 1e-9) << cases[i].written;
    }
}

// Index entries are sorted by date, then 3000, then 3001, whatever the order of writing. The date
// alone may repeat; a closing with all three parts equal is refused, and neither file may change
// by a byte.
TEST(ClwFile, KeysOrderAndRefuseDuplicates) {
    ClwFixture f;
    f.create({{0, 61}});
    ASSERT_TRUE(f.append(30, 1, 0, {300}));
    ASSERT_TRUE(f.append(10, 1, 0, {100}));
    const std::string data = f.dir.read("2024/03/Meter 03-2024.cwf");
    const std::string index = f.dir.read("2024/03/Meter 03-2024.icwf");
    EXPECT_FALSE(f.append(10, 1, 0, {999}));
    EXPECT_SAME_TEXT(data, f.dir.read("2024/03/Meter 03-2024.cwf"));
    EXPECT_SAME_TEXT(index, f.dir.read("2024/03/Meter 03-2024.icwf"));
    ASSERT_TRUE(f.append(10, 1, 1, {101}));
    ASSERT_TRUE(f.append(20, 2, 0, {200}));
    // The records lie in the file as 300, 100, 101, 200. The two at minute 10 differ only in 3001,
    // which puts 100 before 101.
    EXPECT_EQ((std::vector<int>{10, 10, 20, 30}), f.minutesInIndexOrder());
    ASSERT_TRUE(f.file.readRecord(1));
    EXPECT_EQ(101, f.file.getRecordDouble(4));
    ASSERT_TRUE(f.file.readRecord(3));
    EXPECT_EQ(300, f.file.getRecordDouble(4));

    // The independent reader finds each entry's record at its position.
    auto entries = linesWith(clwDump(f.path), "entry ");
    auto records = peerRecords(f.path);
    ASSERT_EQ(4u, entries.size());
    const std::vector<std::string> order = {"100", "101", "200", "300"};
    for (size_t i = 0; i < entries.size(); ++i) {
        std::istringstream in(entries[i].substr(6));
        long date, k1, k2, position;
        std::string reserved;
        in >> date >> k1 >> k2 >> position >> reserved;
        EXPECT_EQ("True", reserved);
        bool found = false;
        // The position in an index entry is matched with the position the peer reports for a
        // record, so a sorted entry that points to the wrong record would be noticed through its
        // value and keys.
        for (const auto& r : records)
            if (r[0] == std::to_string(position)) {
                found = true;
                EXPECT_EQ(order[i], r.back());
                EXPECT_EQ(std::to_string(k1), r[3]);
                EXPECT_EQ(std::to_string(k2), r[4]);
                EXPECT_EQ(std::to_string(date), r[2]);
            }
        EXPECT_TRUE(found) << entries[i];
    }
    // An unchanged record writes nothing; a read-only file writes nothing.
    EXPECT_TRUE(f.file.appendRecord());
    XCClwFile reader;
    ASSERT_EQ(1, reader.open(widePath(f.path), true));
    EXPECT_FALSE(reader.clearRecord());
}

// A value beyond its type is stored at the type's limit, a NaN as the
// type's no-value mark (read back as NaN), as in the STD files: the word
// type 0x6000, read back signed, no longer turns 3e9 negative, and the
// unsigned 16-bit samples no longer wrap.
TEST(ClwFile, ValuesBeyondTheTypeAtItsLimitAndNaNAsItsMark) {
    // The highest or lowest number of a type is kept free as its no-value mark, so the limit lies
    // one step inside: 65534 for unsigned 16 bits with 65535 as the mark, and -2147483647 for
    // signed 32 bits with -2147483648 as the mark. The double of type 7 needs no such number;
    // infinity becomes the largest finite value and NaN is stored as it is.
    const double nan = std::nan("");
    const StoredNumber fits = StoredNumber::Fits, mark = StoredNumber::NoValue, limit = StoredNumber::AtLimit;
    const struct {
        uint16_t code;
        double written;
        StoredNumber outcome;
        std::string stored; // as the independent reader sees it
        double read;
    } cases[] = {
        {0x6000 | 61, 3e9, limit, "2147483647", 2147483648.0}, // read back in single precision
        {0x6000 | 61, -3e9, limit, "-2147483647", -2147483648.0},
        {0x6000 | 61, nan, mark, "-2147483648", nan},
        {0x6000 | 61, -5, fits, "-5", -5},
        {0x1000 | 61, 5e9, limit, "4294967294", 4294967294.0},
        {0x1000 | 61, nan, mark, "4294967295", nan},
        {0x0000 | 61, nan, mark, "-2147483648", nan},
        {0x5000 | 61, 70000, limit, "65534", 65534},
        {0x7000 | 61, HUGE_VAL, limit, "1.7976931348623157e+308", 1.7976931348623157e308},
        {0x7000 | 61, nan, mark, "nan", nan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.written));
        ClwFixture f;
        f.create({}, {}, {c.code});
        // The record is filled here and not with append, because the outcome that setRecordDouble
        // reports for variable 4 is part of the check.
        f.file.clearRecord();
        f.file.setRecordDouble(0, unixOf(2024, 3, 5, 10, 10));
        f.file.setRecordDouble(1, 1);
        f.file.setRecordDouble(2, 0);
        f.file.setRecordDouble(3, unixOf(2024, 3, 1, 0, 0));
        EXPECT_EQ(static_cast<int>(c.outcome), static_cast<int>(f.file.setRecordDouble(4, c.written)));
        ASSERT_TRUE(f.file.appendRecord());
        auto records = peerRecords(f.path);
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ(c.stored, records[0].back());
        XCClwFile reader;
        ASSERT_EQ(1, reader.open(widePath(f.path), true));
        ASSERT_TRUE(reader.readRecord(0));
        expectReadBack(c.read, reader.getRecordDouble(4));
    }
    // Samples: unsigned 16 bits, the highest the mark.
    ClwFixture f;
    f.create({{5, 896}}, {{1, 489, 1}});
    // Each sample shows one rule: NaN becomes 65535, 70000 is held at 65534, -5 at 0, and 65534 is
    // an ordinary value that must not be read back as NaN.
    ASSERT_TRUE(f.append(10, 1, 0, {}, {nan, 70000, -5, 65534}));
    auto records = peerRecords(f.path);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("[65535,65534,0,65534]", records[0][8]);
    XCClwFile reader;
    ASSERT_EQ(1, reader.open(widePath(f.path), true));
    ASSERT_TRUE(reader.readRecord(0));
    const std::vector<double>& samples = reader.getRecordSamples();
    ASSERT_EQ(4u, samples.size());
    EXPECT_TRUE(std::isnan(samples[0]));
    EXPECT_EQ((std::vector<double>{65534, 0, 65534}),
              std::vector<double>(samples.begin() + 1, samples.end()));
}

// Samples lie in a block behind their record, and variable 896 holds the size of that block in
// bytes. Writing minutes 10, 20 and 15 makes file order and index order differ, so a reader that
// took blocks by index would mix them up.
TEST(ClwFile, SampleBlocksFollowTheirRecords) {
    ClwFixture f;
    f.create({{5, 896}}, {{1, 489, 1}});
    ASSERT_TRUE(f.append(10, 1, 0, {}, {100, 65534, 3.9}));
    ASSERT_TRUE(f.append(20, 1, 0));
    ASSERT_TRUE(f.append(15, 1, 0, {}, {7}));
    auto records = peerRecords(f.path);
    ASSERT_EQ(3u, records.size());
    // record POS valid 313 3000 3001 3020 896 samples [..] mark 1e check True
    EXPECT_EQ((std::vector<std::string>{"8", "samples", "[100,65534,3]", "mark", "1e", "check", "True"}),
              std::vector<std::string>(records[0].begin() + 6, records[0].end()));
    EXPECT_EQ("0", records[1].back());
    EXPECT_EQ("[7]", records[2][8]);

    XCClwFile reader;
    ASSERT_EQ(1, reader.open(widePath(f.path), true));
    ASSERT_TRUE(reader.readRecord(0));
    EXPECT_EQ((std::vector<double>{100, 65534, 3}), reader.getRecordSamples());
    // Index 1 is minute 15, the third record written, and index 2 is minute 20, which has no
    // block.
    ASSERT_TRUE(reader.readRecord(1));
    EXPECT_EQ((std::vector<double>{7}), reader.getRecordSamples());
    ASSERT_TRUE(reader.readRecord(2));
    EXPECT_TRUE(reader.getRecordSamples().empty());
    reader.close();

    // A damaged block leaves the record readable without samples.
    std::string bytes = f.dir.read("2024/03/Meter 03-2024.cwf");
    const size_t block = static_cast<size_t>(std::stol(records[0][0])) + 16;
    // The flipped bit lies behind the record's own check, inside the sample block. The record
    // therefore stays valid and in the index, and only its samples are dropped.
    bytes[block + 1] ^= 0x10;
    f.dir.write("2024/03/Meter 03-2024.cwf", bytes, 0600);
    ASSERT_EQ(1, reader.open(widePath(f.path), true));
    ASSERT_TRUE(reader.readRecord(0));
    EXPECT_TRUE(reader.getRecordSamples().empty());
    EXPECT_EQ(3, reader.recordCount());
}

TEST(ClwFile, SampleCountBeyondTheSizeVariableIsRefused) {
    ClwFixture f;
    f.create({{1, 896}}, {{1, 489, 1}}); // one byte holds no size above 255
    const std::string data = f.dir.read("2024/03/Meter 03-2024.cwf");
    // 200 samples need 200 * 2 + 2 = 402 bytes, more than a one-byte 896 can state, while 100
    // samples need 202. The size has to be refused before anything is written, since a wrong size
    // would make a reader miss the start of the next record.
    EXPECT_FALSE(f.append(10, 1, 0, {}, std::vector<double>(200, 1.0)));
    EXPECT_SAME_TEXT(data, f.dir.read("2024/03/Meter 03-2024.cwf"));
    EXPECT_TRUE(f.append(10, 1, 0, {}, std::vector<double>(100, 1.0)));
}

// Between two records mode 1 takes the earlier, mode 2 the later and mode 3 the nearer one; mode 0
// wants an exact match. Beyond the ends the first two differ: before the first record mode 1 gives
// index 0 and mode 2 gives -1, and after the last one mode 2 gives the last index and mode 1 gives
// -1.
TEST(ClwFile, FindRecordModes) {
    ClwFixture f;
    f.create({});
    for (int m : {10, 20, 30})
        ASSERT_TRUE(f.append(m, 0, 0));
    auto at = [](int minute, int second = 0) { return XCDateTime(2024, 3, 5, 10, minute, second, 0, 0); };
    const struct {
        XCDateTime date;
        int mode, result;
    } cases[] = {
        {at(15), 1, 0},
        {at(15), 2, 1},
        {at(15), 0, -1},
        {at(14), 3, 0},
        {at(16), 3, 1},
        {at(5), 1, 0},
        {at(5), 2, -1},
        {at(35), 2, 2},
        {at(35), 1, -1},
        {at(20), 0, 1},
        {XCDateTime(1999, 1, 1, 0, 0, 0, 0, 0), 2, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, f.file.findRecord(c.date, c.mode)) << c.date.getMinute() << " mode " << c.mode;
    // The longer form takes both keys before the mode, so this asks for exactly 10:20 with keys 1
    // and 0. The record at 10:20 has keys 0 and 0 and doesn't match. Once the wanted one is added
    // it sorts behind that record, at index 2.
    EXPECT_EQ(-1, f.file.findRecord(at(20), 1, 0, 0));
    ASSERT_TRUE(f.append(20, 1, 0));
    EXPECT_EQ(2, f.file.findRecord(at(20), 1, 0, 0));

    ClwFixture empty;
    empty.create({});
    EXPECT_EQ(-1, empty.file.findRecord(XCDateTime(1999, 1, 1, 0, 0, 0, 0, 0), 1));
    EXPECT_FALSE(empty.file.firstRecordDate().isValid());

    // Without variable 3020 there is no search.
    ScratchFolder dir;
    ClwFileLayout layout("Meter", "V1", true);
    ASSERT_TRUE(writeClwFile(widePath(dir.at("n.cwf")), layout));
    XCClwFile file;
    ASSERT_EQ(1, file.open(widePath(dir.at("n.cwf")), false));
    // -2 tells a file that can't be searched apart from one where nothing was found, which gives
    // -1.
    EXPECT_EQ(-2, file.findRecord(at(20), 1));
}

// The start of the period is deleted and its end is kept: 20 to 40 removes minute 20 and leaves
// 40, and 45 to 45 is empty. The closings are written out of order, so those to be deleted need
// not lie together in the file.
TEST(ClwFile, DeleteRemovesExactlyThePeriod) {
    const struct {
        int from, to;
        std::vector<int> left;
    } cases[] = {
        {20, 40, {10, 40, 50}},     {21, 29, {10, 20, 40, 50}}, {0, 60, {}},
        {50, 51, {10, 20, 40}},     {10, 11, {20, 40, 50}},     {45, 45, {10, 20, 40, 50}},
        {49, 50, {10, 20, 40, 50}},
    };
    for (const auto& c : cases) {
        ClwFixture f;
        f.create({{0, 61}, {5, 896}}, {{1, 489, 1}});
        for (int m : {40, 10, 50, 20})
            ASSERT_TRUE(f.append(m, 1, 0, {static_cast<double>(m)}, {static_cast<double>(m), 1}));
        ASSERT_EQ(1, f.file.deleteRecords(XCDateTime(2024, 3, 5, 10, c.from, 0, 0, 0),
                                          XCDateTime(2024, 3, 5, 10, c.to, 0, 0, 0)));
        EXPECT_EQ(c.left, f.minutesInIndexOrder()) << c.from << "-" << c.to;
        for (int i = 0; i < f.file.recordCount(); ++i) {
            ASSERT_TRUE(f.file.readRecord(i));
            // The first sample repeats the minute, which shows that each kept record still has its
            // own block after the records have moved.
            EXPECT_EQ(c.left[static_cast<size_t>(i)], f.file.getRecordSamples().at(0));
        }
        EXPECT_TRUE(f.append(55)); // still writable
    }
}

// Without its index the file has to be scanned record by record. A record with a wrong check is
// left out and the scan goes on to the next; a record cut off at the end is left out too. Of 10,
// 30, 20 and 40 only minutes 10 and 20 remain.
TEST(ClwFile, IndexRebuildLeavesOutDamagedAndCutRecords) {
    ClwFixture f;
    f.create({{0, 61}});
    for (int m : {10, 30, 20, 40})
        ASSERT_TRUE(f.append(m, 1, 0, {static_cast<double>(m)}));
    f.file.close();
    // Record length: 4 + 1 + 1 + 4 + 4 = 14 bytes of values, 0 and check.
    std::string bytes = f.dir.read("2024/03/Meter 03-2024.cwf");
    const size_t header = bytes.size() - 4 * 16;
    // Records are 16 bytes long and minute 30 was written second. Byte 12 lies in its last value,
    // which fills bytes 10 to 13.
    bytes[header + 16 + 12] ^= 0x40; // minute 30
    bytes.resize(bytes.size() - 3);  // minute 40 cut short
    f.dir.write("2024/03/Meter 03-2024.cwf", bytes, 0600);
    ASSERT_EQ(0, std::remove(f.dir.at("2024/03/Meter 03-2024.icwf").c_str()));

    // A reader rebuilds the index in memory and opens; the writer's opening
    // writes the index (whole, by a rename).
    XCClwFile reader;
    ASSERT_EQ(1, reader.open(widePath(f.path), true));
    EXPECT_EQ(2, reader.recordCount());
    ASSERT_TRUE(reader.readRecord(1));
    EXPECT_EQ(20, reader.getRecordDouble(4));
    EXPECT_EQ(20, reader.lastRecordDate().getMinute());
    reader.close();
    EXPECT_FALSE(f.dir.exists("2024/03/Meter 03-2024.icwf"));
    ASSERT_EQ(1, f.file.open(widePath(f.path), false));
    EXPECT_EQ(2, f.file.recordCount());
    EXPECT_EQ(2u, linesWith(clwDump(f.path), "entry ").size());
}

TEST(ClwFile, DamagedRecordMakesTheReaderRebuildOnce) {
    ClwFixture f;
    f.create({{0, 61}});
    for (int m : {10, 20, 30})
        ASSERT_TRUE(f.append(m, 1, 0, {static_cast<double>(m)}));
    XCClwFile reader;
    ASSERT_EQ(1, reader.open(widePath(f.path), true));
    std::string bytes = f.dir.read("2024/03/Meter 03-2024.cwf");
    bytes[bytes.size() - 2 * 16 + 11] ^= 0x01; // minute 20
    f.dir.write("2024/03/Meter 03-2024.cwf", bytes, 0600);
    // The reader opened with three entries and now finds that entry 1 leads to a damaged record.
    // It rebuilds the index and answers from the new one, where index 1 is minute 30. A caller
    // that loops over the indexes must therefore ask recordCount again, as it can shrink during a
    // read.
    ASSERT_TRUE(reader.readRecord(1));
    EXPECT_EQ(30, reader.getRecordDouble(4));
    EXPECT_EQ(2, reader.recordCount());
    EXPECT_FALSE(reader.readRecord(2));
}

TEST(ClwFile, FailedWriteLeavesFileAndIndexAsTheyWere) {
    ClwFixture f;
    f.create({{0, 61}, {5, 896}}, {{1, 489, 1}});
    ASSERT_TRUE(f.append(10, 1, 0, {1}));
    const std::string data = f.dir.read("2024/03/Meter 03-2024.cwf");
    const std::string index = f.dir.read("2024/03/Meter 03-2024.icwf");
    {
        // The record fits, its sample block does not.
        FileSizeLimit limit(static_cast<rlim_t>(data.size() + 20));
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(f.append(20, 1, 0, {2}, {1, 2, 3}));
    }
    EXPECT_SAME_TEXT(data, f.dir.read("2024/03/Meter 03-2024.cwf"));
    EXPECT_SAME_TEXT(index, f.dir.read("2024/03/Meter 03-2024.icwf"));
    EXPECT_EQ(1, f.file.recordCount());
    // The same key is accepted now, which shows that the failed attempt left no entry to count as
    // a duplicate.
    EXPECT_TRUE(f.append(20, 1, 0, {2}, {1, 2, 3}));
    EXPECT_EQ((std::vector<int>{10, 20}), f.minutesInIndexOrder());
}

// Reads a file that this code did not write, so that an error made alike in writing and reading
// can't hide. The variables also stand in another order than in ClwFixture: 61 has index 3 and
// 3020 comes last, so they must be found by identifier and not by a fixed place.
TEST(ClwFile, FileOfTheIndependentWriterIsReadHere) {
    ScratchFolder dir;
    const std::string path = dir.at("p.cwf");
    // Packs a date as year offset, month, day, hour, minute and second with 4, 5, 5, 6 and 6 bits
    // below the year. The 24 counts from the year base 2000 given in the header.
    auto packed = [](int minute) {
        return std::to_string(
            (((((24u * 16 + 3) * 32 + 5) * 32 + 10) * 64 + static_cast<unsigned>(minute)) * 64));
    };
    // Year base 2000, F320 = 10, samples on; two closings out of order.
    const std::string json =
        "{\"name\":\"MeterPeer\",\"version\":\"B2\",\"header\":[[20780,2000],[20790,3600],[8512,1],[20969,1],"
        "[63232,\"Sala\"]],\"codes\":[4409,15288,15289,24637,21376,62781,7116],\"rows\":["
        "{\"values\":[" +
        packed(30) +
        ",2,1,-7,0,\"Alta\",0],\"samples\":[5,6]},"
        "{\"values\":[" +
        packed(15) + ",1,9,123,0,\"Baja\",0]}]}";
    ASSERT_TRUE(clwWrite(path, json));
    XCClwFile file;
    ASSERT_EQ(1, file.open(widePath(path), true));
    EXPECT_STREQ("MeterPeer", file.getName());
    EXPECT_EQ(2000, file.getYearBase());
    // The 3600 seconds come from header variable 310, whose code is 20790.
    EXPECT_EQ(3600, file.getPeriod().getTotalSeconds());
    ASSERT_EQ(2, file.recordCount());
    ASSERT_TRUE(file.readRecord(0));
    XCDateTime d;
    ASSERT_TRUE(file.getRecordDate(d));
    EXPECT_EQ(2024, d.getYear());
    EXPECT_EQ(15, d.getMinute());
    EXPECT_EQ(9, file.getRecordDouble(2));
    EXPECT_EQ(123, file.getRecordDouble(3));
    XCValue text;
    // Index 5 is code 62781, a text variable, so it is read through an XCValue and not as a
    // double.
    file.getRecordValue(5, text);
    EXPECT_STREQ(L"Baja", text.getWString());
    ASSERT_TRUE(file.readRecord(1));
    EXPECT_EQ(-7, file.getRecordDouble(3));
    EXPECT_EQ((std::vector<double>{5, 6}), file.getRecordSamples());
    // Here 2 and 1 are the keys and 0 asks for an exact match, which is the closing at 10:30. The
    // shorter call below has only the mode 1 and takes the earlier closing, 10:15.
    EXPECT_EQ(1, file.findRecord(XCDateTime(2024, 3, 5, 10, 30, 0, 0, 0), 2, 1, 0));
    EXPECT_EQ(0, file.findRecord(XCDateTime(2024, 3, 5, 10, 20, 0, 0, 0), 1));
}
