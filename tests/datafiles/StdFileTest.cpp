/*
 * Tests XCStdFile as writer and reader of a data file and its sorted index. Most tests create a
 * file through StdFixture, append records with newRecord, setRecordDouble and appendRecord, and
 * read them by index position, which follows date order rather than arrival. Many then close the
 * file and have a separate program dump it, so stored bytes are checked apart from the class's own
 * reading. Others damage bytes, remove the index or limit the file size to see what survives.
 */
#include "datafiles/XCStdFile.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

#include "StdTestSupport.h"
#include "datafiles/StdFileLayout.h"
#include "datafiles/XCStdExtraValueVoltage.h"
#include "support/FileSizeLimit.h"
#include "support/SameText.h"
#include "support/ScratchFolder.h"

namespace {

// Gives the Unix time that setRecordDouble takes for the record date.
double stdUnixOf(int y, int mo, int d, int h, int mi, int s = 0) {
    return XCDateTime(y, mo, d, h, mi, s, 0, 0).toUnixTime();
}

// A file with the record date and the given record variables (type index,
// identifier) and header doubles (type index, identifier, value).
struct StdFixture {
    ScratchFolder dir;
    std::string path = dir.at("2024/03/Dev 03-2024.std");
    XCStdFile file;

    void create(const std::vector<std::pair<int, int>>& records,
                const std::vector<std::tuple<int, int, double>>& header = {}) {
        // The true adds the record date as record variable 0, so the variables given by the caller
        // start at index 1.
        StdFileLayout layout("DrvTest", "Alpha", true);
        for (const auto& h : header)
            layout.addHeaderDouble(std::get<0>(h), std::get<1>(h), std::get<2>(h));
        for (const auto& r : records)
            layout.addRecordVariable(r.first, r.second);
        // In a void helper an ASSERT leaves only the helper; the calling test goes on with its
        // next line.
        ASSERT_TRUE(writeStdFile(widePath(path), layout));
        ASSERT_EQ(1, file.open(widePath(path), false));
    }
    // Appends a record at minute m of 2024-03-05 10:00 with values for the
    // record variables 1, 2, ...
    bool append(int minute, const std::vector<double>& values = {}) {
        file.newRecord();
        file.setRecordDouble(file.findRecordVariable(313), stdUnixOf(2024, 3, 5, 10, minute));
        // Position i + 1 skips the date at 0. Variables beyond the values given are not set.
        for (size_t i = 0; i < values.size(); ++i)
            file.setRecordDouble(static_cast<int>(i + 1), values[i]);
        return file.appendRecord();
    }
    // Reads the records by index position and lists their minutes, with -1 for one that cannot be
    // read or has no date.
    std::vector<int> minutesInIndexOrder() {
        std::vector<int> out;
        // The count is asked for on each pass because readRecord may rebuild the index and make it
        // shorter.
        for (int i = 0; i < file.recordCount(); ++i) {
            XCDateTime d;
            if (!file.readRecord(i) || !file.getRecordDate(d))
                out.push_back(-1);
            else
                out.push_back(d.getMinute());
        }
        return out;
    }
};

} // namespace

TEST(StdFile, ScaleRulesStoreTheNearestIntegerAndReadItBack) {
    // An integer type stores the value divided by its factor with the fraction dropped: with F320
    // = -1 the factor is 0.1, so 230.47 gives 2304.7, is stored as 2304 and reads as 230.4. A
    // shortfall from the division is made up first: 0.3 / 0.1 comes out just under 3 and must
    // still be stored as 3. That allowance must not lift real values near 1e9 by a unit. The
    // factor depends on the identifier and, for some, on header variables.
    const struct {
        std::vector<std::tuple<int, int, double>> header;
        int typeIndex;
        int id;
        double written;
        std::string stored; // as the independent reader sees it
        double read;
    } cases[] = {
        {{{1, 320, -1}}, 2, 3, 230.47, "2304", 230.4},
        {{{1, 320, -1}}, 2, 3, 0.3, "3", 0.3}, // the division's error loses no unit
        {{{1, 320, -1}}, 2, 3, 0.3, "3", 0.3},
        {{}, 2, 36, -0.85, "-85", -0.85},
        {{}, 2, 976, 123, "123000", 123},
        {{{1, 391, 11}, {1, 321, -2}}, 2, 900, 1.25, "125", 1.25},
        {{{1, 391, 10}, {1, 321, -2}}, 2, 900, 1.25, "1250", 1.25},
        {{}, 2, 900, 1.25, "1250", 1.25},
        {{}, 2, 70, 0.29, "29", 0.29},
        {{}, 2, 1400, -7.5, "-75", -7.5},
        {{}, 2, 4000, 17.9, "17", 17},                    // unscaled: truncated
        {{{1, 320, -1}}, 3, 3, 230.47, "2304.7", 230.47}, // doubles keep their fraction
        {{{1, 4039, 1}}, 2, 2551, 3, "0", 0},             // fall-back F4039 = 10: 0.3 -> 0
        {{}, 2, 1774, 12, "12", 12},                      // F418 absent, F4039 absent: 1
        {{}, 0, 46, 999999.99, "999999990", 999999.99},   // counts near 1e9 gain no unit
        {{}, 0, 46, 999999.999, "999999999", 999999.999},
        {{}, 0, 46, 123456.789, "123456789", 123456.789},
    };
    for (const auto& c : cases) {
        // A new file for each case, since the factor depends on that case's header.
        StdFixture f;
        f.create({{c.typeIndex, c.id}}, c.header);
        ASSERT_TRUE(f.append(1, {c.written}));
        ASSERT_TRUE(f.file.readRecord(0));
        EXPECT_NEAR(c.read, f.file.getRecordDouble(1), 1e-9) << c.id;
        f.file.close();
        std::vector<std::string> rec = linesWith(peerDump(f.path), "record");
        ASSERT_EQ(1u, rec.size());
        // The value of the only variable after the date is the last field of the dumped line.
        EXPECT_EQ(c.stored, rec[0].substr(rec[0].rfind(' ') + 1)) << c.id << " " << rec[0];
    }
}

TEST(StdFile, ThousandthsRoundToTheNearestInRecordsAndHeader) {
    // One header variable and one record of the thousandths kind per case.
    const std::vector<ThousandthsCase>& cases = thousandthsCases();
    // The same kind has type index 9 in the header and 7 in a record, so each case is stored both
    // ways and must read alike.
    std::vector<std::tuple<int, int, double>> header;
    for (size_t i = 0; i < cases.size(); ++i)
        header.emplace_back(9, 3500 + static_cast<int>(i), cases[i].written);
    StdFixture f;
    f.create({{7, 4000}}, header);
    // The case number serves as the minute and so gives each record its own date.
    for (size_t i = 0; i < cases.size(); ++i)
        ASSERT_TRUE(f.append(static_cast<int>(i), {cases[i].written}));
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_TRUE(f.file.readRecord(static_cast<int>(i)));
        EXPECT_NEAR(cases[i].read, f.file.getRecordDouble(1), 1e-9) << cases[i].written;
    }
    f.file.close();
    const std::string dump = peerDump(f.path);
    const std::vector<std::string> records = linesWith(dump, "record");
    ASSERT_EQ(cases.size(), records.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_NEAR(cases[i].read, std::stod(records[i].substr(records[i].rfind(' ') + 1)), 1e-9)
            << cases[i].written << ": " << records[i];
        char prefix[32];
        // The top bits 0x8000 mark the kind and the rest is the identifier, so case 0 is looked up
        // as "header 8dac ", 0xdac being 3500.
        std::snprintf(prefix, sizeof prefix, "header %04x ", 0x8000 | (3500 + static_cast<unsigned>(i)));
        const std::vector<std::string> line = linesWith(dump, prefix);
        ASSERT_EQ(1u, line.size()) << prefix;
        EXPECT_NEAR(cases[i].read, std::stod(line[0].substr(line[0].rfind(' ') + 1)), 1e-9)
            << cases[i].written << ": " << line[0];
    }
}

// A value beyond what its variable's type holds is stored as the type's
// nearest limit, never wrapped, and a NaN as the type's no-value mark, which
// reads back as NaN (it used to be stored as 0); the writer is told which.
// The limit is never the mark: the lowest code of a signed type, the
// highest of an unsigned one. One that fits is stored as ever.
TEST(StdFile, ValuesBeyondTheTypeAreStoredAsItsLimitAndNaNAsItsMark) {
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    // Short names for the three answers of setRecordDouble, to keep the table readable.
    const StoredNumber fits = StoredNumber::Fits, mark = StoredNumber::NoValue, limit = StoredNumber::AtLimit;
    // Scaling comes before the limit: 4294967.295 times 1000 is 4294967295, which fits 32 bits but
    // is the mark of no value, so it is stored one lower. At the lower end of an unsigned type 0
    // is an ordinary limit, as -1 shows. The thousandths type checks its whole part, so
    // -2147483647.5 still fits while -2147483648 does not.
    const struct {
        int typeIndex;
        int id;
        double written;
        StoredNumber outcome;
        std::string stored; // as the independent reader sees it
        double read;
    } cases[] = {
        {0, 46, 4294968, limit, "4294967294", 4294967.294}, // 32 unsigned bits, x1000
        {0, 46, 999999999, limit, "4294967294", 4294967.294},
        {0, 46, -1, limit, "0", 0},
        {0, 46, 4294967.295, limit, "4294967294", 4294967.294},
        {0, 46, 4294967.294, fits, "4294967294", 4294967.294},
        {0, 46, nan, mark, "4294967295", nan},
        {0, 46, inf, limit, "4294967294", 4294967.294},
        {2, 4000, 2147483648.0, limit, "2147483647", 2147483647}, // 32 signed bits
        {2, 4000, -2147483648.0, limit, "-2147483647", -2147483647.0},
        {2, 4000, -inf, limit, "-2147483647", -2147483647.0},
        {2, 4000, nan, mark, "-2147483648", nan},
        {5, 4000, 65536, limit, "65534", 65534}, // 16 unsigned bits
        {5, 4000, nan, mark, "65535", nan},
        {4, 4000, -32768, limit, "-32767", -32767}, // 16 signed bits
        {4, 4000, nan, mark, "-32768", nan},
        {1, 4000, 255, limit, "254", 254}, // 8 unsigned bits
        {1, 4000, nan, mark, "255", nan},
        {6, 4000, -129, limit, "-127", -127}, // 8 signed bits
        {6, 4000, nan, mark, "-128", nan},
        {7, 4000, 2147483648.0, limit, "2147483647.999", 2147483647.999}, // whole part of 32 bits
        {7, 4000, -2147483647.5, fits, "-2147483647.5", -2147483647.5},
        {7, 4000, -2147483648.0, limit, "-2147483647.999", -2147483647.999},
        {7, 4000, nan, mark, "-2147483648.0", nan},
        {3, 4000, inf, limit, "1.7976931348623157e+308", 1.7976931348623157e308}, // IEEE double
        {3, 4000, nan, mark, "nan", nan},
        {3, 4000, 1.5, fits, "1.5", 1.5},
    };
    for (const auto& c : cases) {
        // Names the failing case by type index and value, as the checks below do not all print it.
        SCOPED_TRACE(std::to_string(c.typeIndex) + " " + std::to_string(c.written));
        StdFixture f;
        f.create({{c.typeIndex, c.id}});
        f.file.newRecord();
        f.file.setRecordDouble(f.file.findRecordVariable(313), stdUnixOf(2024, 3, 5, 10, 1));
        // The cast to int makes a mismatch print as plain numbers.
        EXPECT_EQ(static_cast<int>(c.outcome), static_cast<int>(f.file.setRecordDouble(1, c.written)));
        ASSERT_TRUE(f.file.appendRecord());
        ASSERT_TRUE(f.file.readRecord(0));
        // The expected value is NaN for the mark, and NaN is unequal even to itself, so a plain
        // comparison would fail there.
        expectReadBack(c.read, f.file.getRecordDouble(1));
        // The maximum belongs to the variable's type and factor, not to the value written: it is
        // the same in each case with this identifier.
        if (c.id == 46) {
            EXPECT_NEAR(4294967.294, f.file.recordMaximum(1), 1e-6);
        }
        f.file.close();
        std::vector<std::string> rec = linesWith(peerDump(f.path), "record");
        ASSERT_EQ(1u, rec.size());
        EXPECT_EQ(c.stored, rec[0].substr(rec[0].rfind(' ') + 1)) << rec[0];
    }
}

// A word of flags or a descriptor, which a device's downloaded file may
// hold with every bit set, reads as stored through getRecordInteger, while
// as a number that code is the type's mark of no value.
TEST(StdFile, AWordReadsAsStoredWhereTheNumberIsTheMarkOfNoValue) {
    StdFixture f;
    // An unsigned 16-bit word, a signed 32-bit number and a double, at indexes 1 to 3 after the
    // date.
    f.create({{5, 4000}, {2, 4001}, {3, 4002}});
    ASSERT_TRUE(f.append(1, {std::nan(""), std::nan(""), std::nan("")}));
    ASSERT_TRUE(f.append(2, {4660, -7, 2.5}));
    ASSERT_TRUE(f.file.readRecord(0));
    EXPECT_TRUE(std::isnan(f.file.getRecordDouble(1)));
    // NaN was stored as 65535, all sixteen bits set, and the integer call hands back just that
    // code.
    EXPECT_EQ(65535, f.file.getRecordInteger(1));
    EXPECT_EQ(-2147483648LL, f.file.getRecordInteger(2));
    EXPECT_EQ(0, f.file.getRecordInteger(3)); // a double: NaN gives 0
    ASSERT_TRUE(f.file.readRecord(1));
    EXPECT_EQ(4660, f.file.getRecordInteger(1));
    EXPECT_EQ(-7, f.file.getRecordInteger(2));
    // The fraction of 2.5 is dropped.
    EXPECT_EQ(2, f.file.getRecordInteger(3));
}

TEST(StdFile, PowerFactorAboveOneReadsAsNegative) {
    StdFixture f;
    f.create({{2, 36}});
    // Variable 36 is kept in hundredths, so this stores 185. Reading takes 2 off a factor above
    // one: 1.85 becomes -0.15.
    ASSERT_TRUE(f.append(1, {185 * 0.01}));
    ASSERT_TRUE(f.file.readRecord(0));
    EXPECT_NEAR(-0.15, f.file.getRecordDouble(1), 1e-9);
}

TEST(StdFile, MillisecondsAndSubKeyGoIntoTheIndexEntry) {
    StdFixture f;
    f.create({{2, 976}, {0, 342}});
    // Variable 976 supplies the milliseconds and 342 the sub-key, which comes out as 4 for 0x3000.
    // Both are taken over when the record is appended.
    ASSERT_TRUE(f.append(2, {123, 0x3000}));
    EXPECT_EQ(123u, f.file.recordMilliseconds());
    EXPECT_EQ(4u, f.file.recordSubKey());
    XCDateTime d;
    ASSERT_TRUE(f.file.readRecord(0));
    ASSERT_TRUE(f.file.getRecordDate(d));
    // The record date alone has whole seconds; the 123 milliseconds are joined to it on reading.
    EXPECT_EQ(123, d.getMillisecond());
    EXPECT_EQ(2, d.getMinute());
    f.file.close();
    std::vector<std::string> entries = linesWith(peerDump(f.path), "entry");
    ASSERT_EQ(1u, entries.size());
    // The entry holds the stored form of variable 976, 123 times 1000, followed by the sub-key.
    EXPECT_NE(std::string::npos, entries[0].find(" 123000 4 "));
}

TEST(StdFile, OutOfOrderRecordsAreReadInDateOrder) {
    StdFixture f;
    f.create({{2, 100}});
    // 15 belongs in the middle and 5 at the very front, so both kinds of insertion into the index
    // are covered.
    for (int m : {10, 20, 30, 15, 5})
        ASSERT_TRUE(f.append(m, {static_cast<double>(m)}));
    EXPECT_EQ((std::vector<int>{5, 10, 15, 20, 30}), f.minutesInIndexOrder());
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(f.file.readRecord(i));
        XCDateTime d;
        f.file.getRecordDate(d);
        // Each value equals its own minute, so an index entry pointing at the wrong record would
        // show here.
        EXPECT_EQ(d.getMinute(), f.file.getRecordDouble(1));
    }
    EXPECT_EQ(5, f.file.firstRecordDate().getMinute());
    EXPECT_EQ(30, f.file.lastRecordDate().getMinute());
    // The data file keeps the order of arrival; the index is sorted and
    // every entry names its own record.
    f.file.close();
    std::string dump = peerDump(f.path);
    std::vector<std::string> rec = linesWith(dump, "record");
    ASSERT_EQ(5u, rec.size());
    // The fourth record in the data file is the fourth appended, minute 15, although the index
    // puts it third.
    EXPECT_NE(std::string::npos, rec[3].find(" 15"));
    std::vector<std::string> entries = linesWith(dump, "entry");
    ASSERT_EQ(5u, entries.size());
    long previous = -1;
    for (const std::string& e : entries) {
        // Skips "entry " and reads the packed date, which grows with time.
        long date = std::stol(e.substr(6));
        // Strictly greater, because two records with equal keys are not accepted.
        EXPECT_GT(date, previous) << dump;
        previous = date;
    }
}

TEST(StdFile, EqualKeyIsRefusedAndAnUnchangedRecordWritesNothing) {
    StdFixture f;
    f.create({{2, 100}});
    ASSERT_TRUE(f.append(10));
    ASSERT_TRUE(f.append(20));
    long size = fileSize(f.path);
    EXPECT_FALSE(f.append(20));
    // The refusal covers any stored key, not only that of the latest record.
    EXPECT_FALSE(f.append(10));
    EXPECT_EQ(size, fileSize(f.path));
    EXPECT_EQ(2, f.file.recordCount());
    // With nothing set after newRecord there is nothing to write: appendRecord answers true and
    // the file keeps its size.
    ASSERT_TRUE(f.file.newRecord());
    EXPECT_TRUE(f.file.appendRecord());
    EXPECT_EQ(size, fileSize(f.path));
}

TEST(StdFile, FindRecordModes) {
    StdFixture f;
    f.create({});
    for (int m : {10, 20, 30})
        ASSERT_TRUE(f.append(m));
    // The records sit at indexes 0, 1 and 2. Mode 1 takes the last one not later than the date,
    // but 0 for a date before the first and -1 after the last. Mode 2 takes the first one not
    // earlier, but -1 before the first and the last record after the end. Mode 3 takes the
    // nearest, with -1 outside the range; 15 is equally far from 10 and 20 and gives the earlier.
    const struct {
        int minute;
        int mode1, mode2, mode3;
    } cases[] = {{15, 0, 1, 0}, {5, 0, -1, -1}, {35, -1, 2, -1}, {20, 1, 1, 1}, {24, 1, 2, 1}, {26, 1, 2, 2}};
    for (const auto& c : cases) {
        XCDateTime d(2024, 3, 5, 10, c.minute, 0, 0, 0);
        EXPECT_EQ(c.mode1, f.file.findRecord(d, 1)) << c.minute;
        EXPECT_EQ(c.mode2, f.file.findRecord(d, 2)) << c.minute;
        EXPECT_EQ(c.mode3, f.file.findRecord(d, 3)) << c.minute;
    }
    // 1999 lies before the file's year base of 2000. Mode 2 gives 0 for it, unlike minute 5 above,
    // which also precedes the first record but gives -1.
    EXPECT_EQ(0, f.file.findRecord(XCDateTime(1999, 5, 1, 0, 0, 0, 0, 0), 2));
}

TEST(StdFile, NearestIsMeasuredInTimeNotInPackedWords) {
    StdFixture f;
    f.create({});
    f.file.newRecord();
    f.file.setRecordDouble(0, stdUnixOf(2024, 3, 4, 23, 59));
    ASSERT_TRUE(f.file.appendRecord());
    f.file.newRecord();
    f.file.setRecordDouble(0, stdUnixOf(2024, 3, 5, 0, 30));
    ASSERT_TRUE(f.file.appendRecord());
    // Midnight is one minute after the first record and 30 before the second. Packed words leave
    // gaps at the end of a day, as an hour has 32 places: counted in packed minutes the first
    // would be 517 away, and the second would win.
    EXPECT_EQ(0, f.file.findRecord(XCDateTime(2024, 3, 5, 0, 0, 0, 0, 0), 3));
}

TEST(StdFile, FileWithoutDateOrRecords) {
    ScratchFolder dir;
    StdFileLayout noDate("N", "V", false);
    // Without a date this variable is at index 0, the place the date has in the other tests.
    noDate.addRecordVariable(2, 5);
    ASSERT_TRUE(writeStdFile(widePath(dir.at("n.std")), noDate));
    XCStdFile file;
    ASSERT_EQ(1, file.open(widePath(dir.at("n.std")), false));
    // -2 tells a file that has no date at all from -1, which means no matching record.
    EXPECT_EQ(-2, file.findRecord(XCDateTime(2024, 1, 1, 0, 0, 0, 0, 0), 1));
    file.newRecord();
    file.setRecordDouble(0, 5);
    // A record needs a date as its key, so it cannot be appended even with its value set.
    EXPECT_FALSE(file.appendRecord());
    XCDateTime d;
    EXPECT_FALSE(file.getRecordDate(d));
    EXPECT_FALSE(d.isValid());

    StdFixture empty;
    empty.create({});
    // With no records the year base makes no difference: dates before and after it both give -1.
    EXPECT_EQ(-1, empty.file.findRecord(XCDateTime(1999, 5, 1, 0, 0, 0, 0, 0), 1));
    EXPECT_EQ(-1, empty.file.findRecord(XCDateTime(2024, 3, 5, 0, 0, 0, 0, 0), 1));
    EXPECT_FALSE(empty.file.firstRecordDate().isValid());
    EXPECT_FALSE(empty.file.readRecord(0));
}

TEST(StdFile, MissingIndexIsRebuiltWithoutDamagedOrCutRecords) {
    StdFixture f;
    f.create({{2, 100}});
    for (int m : {10, 30, 20, 40})
        ASSERT_TRUE(f.append(m, {static_cast<double>(m)}));
    f.file.close();
    // Damage the second record (minute 30) and cut the file in the last one.
    std::string bytes = f.dir.read("2024/03/Dev 03-2024.std");
    // 34 bytes is the header of a layout with only the date. A record is 4 bytes of date, 4 of
    // value and 2 more.
    const size_t header = 34, record = 10;
    // Byte 5 lies in the value of the second record, so its check byte no longer agrees while its
    // date is intact.
    bytes[header + record + 5] ^= 0x40;
    // Takes 3 of the 10 bytes of the last record, minute 40, which leaves it incomplete.
    bytes.resize(bytes.size() - 3);
    f.dir.write("2024/03/Dev 03-2024.std", bytes, 0600);
    ASSERT_EQ(0, std::remove(f.dir.at("2024/03/Dev 03-2024.istd").c_str()));

    // A reader rebuilds the index in memory only; the writer writes it.
    ASSERT_EQ(1, f.file.open(widePath(f.path), true));
    EXPECT_TRUE(f.file.wasIndexRebuilt());
    EXPECT_EQ((std::vector<int>{10, 20}), f.minutesInIndexOrder());
    f.file.close();
    EXPECT_FALSE(f.dir.exists("2024/03/Dev 03-2024.istd"));
    // The reader left no index on disk, so the writer has to rebuild it again, and this time saves
    // it.
    ASSERT_EQ(1, f.file.open(widePath(f.path), false));
    EXPECT_TRUE(f.file.wasIndexRebuilt());
    EXPECT_EQ((std::vector<int>{10, 20}), f.minutesInIndexOrder());
    EXPECT_EQ(2u, linesWith(peerDump(f.path), "entry").size());
}

TEST(StdFile, DamagedRecordMakesTheReaderRebuildOnce) {
    StdFixture f;
    f.create({{2, 100}});
    for (int m : {10, 20, 30})
        ASSERT_TRUE(f.append(m, {static_cast<double>(m)}));
    f.file.close();
    XCStdFile reader;
    // The reader is opened while the file is still whole, so its index lists three records, and
    // the damage can be noticed only when the record itself is read.
    ASSERT_EQ(1, reader.open(widePath(f.path), true));
    std::string bytes = f.dir.read("2024/03/Dev 03-2024.std");
    bytes[34 + 10 + 6] ^= 0x01; // minute 20
    f.dir.write("2024/03/Dev 03-2024.std", bytes, 0600);
    // Position 1 was minute 20. Its check fails, the index is rebuilt without it, and the same
    // position then gives minute 30 instead of an error.
    ASSERT_TRUE(reader.readRecord(1));
    EXPECT_EQ(30, reader.getRecordDouble(1));
    EXPECT_EQ(2, reader.recordCount());
    EXPECT_FALSE(reader.readRecord(2));
}

TEST(StdFile, DeleteRemovesExactlyThePeriod) {
    // The period includes its start and excludes its end: 20 to 40 removes 20 and keeps 40. The
    // same time twice is an empty period that removes nothing yet still answers 1, as does a
    // period that removes every record.
    const struct {
        int from, to;
        std::vector<int> left;
    } cases[] = {
        {20, 40, {10, 40, 50}}, {21, 29, {10, 20, 40, 50}}, {0, 60, {}},
        {50, 51, {10, 20, 40}}, {10, 11, {20, 40, 50}},     {45, 45, {10, 20, 40, 50}},
    };
    for (const auto& c : cases) {
        StdFixture f;
        f.create({{2, 100}});
        // Appended out of order, so the records to delete are not next to each other in the data
        // file.
        for (int m : {40, 10, 50, 20})
            ASSERT_TRUE(f.append(m, {static_cast<double>(m)}));
        ASSERT_EQ(1, f.file.deleteRecords(XCDateTime(2024, 3, 5, 10, c.from, 0, 0, 0),
                                          XCDateTime(2024, 3, 5, 10, c.to, 0, 0, 0)));
        EXPECT_EQ(c.left, f.minutesInIndexOrder()) << c.from << "-" << c.to;
        // Later than every record left, so this tests that the file still takes records, even once
        // it has been emptied.
        EXPECT_TRUE(f.append(55)); // still writable
    }
}

TEST(StdFile, FailedWriteLeavesFileAndIndexAsTheyWere) {
    StdFixture f;
    f.create({{2, 100}});
    ASSERT_TRUE(f.append(10, {1}));
    const std::string data = f.dir.read("2024/03/Dev 03-2024.std");
    const std::string index = f.dir.read("2024/03/Dev 03-2024.istd");
    {
        // Leaves room for 4 of the 10 bytes of the next record, so the write has to break off
        // partway. The limit ends with this block, which the append further down needs.
        FileSizeLimit limit(static_cast<rlim_t>(data.size() + 4));
        // If the limit could not be set, the append would succeed for a reason that has nothing to
        // do with the class, so the test stops here.
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(f.append(20, {2}));
    }
    EXPECT_SAME_TEXT(data, f.dir.read("2024/03/Dev 03-2024.std"));
    EXPECT_SAME_TEXT(index, f.dir.read("2024/03/Dev 03-2024.istd"));
    EXPECT_EQ(1, f.file.recordCount());
    // The record that failed can be appended again: its key was not kept in the index.
    EXPECT_TRUE(f.append(20, {2}));
    EXPECT_EQ((std::vector<int>{10, 20}), f.minutesInIndexOrder());
}

TEST(StdFile, FileOfTheIndependentWriterIsReadHere) {
    ScratchFolder dir;
    std::string path = dir.at("p.std");
    // Year base 24 (2024), F320 = 0.1, period 900 s; records out of order.
    uint32_t a = (((((0u * 16 + 3) * 32 + 5) * 32 + 10) * 64 + 15) * 64 + 0);
    uint32_t b = (((((0u * 16 + 3) * 32 + 5) * 32 + 10) * 64 + 0) * 64 + 0);
    // The codes are decimal: 8512 is 0x2140, variable 320, and 4409 is 0x1139, the record date.
    // The rows hold raw numbers, so 2304 stands for 230.4.
    std::string json =
        "{\"name\":\"DrvPeer\",\"version\":\"Alpha\",\"header\":[[20780,24],[20790,900],[8512,-1],"
        "[63232,\"Sala\"]],\"records\":{\"codes\":[4409,3,20384,32673],\"rows\":[[" +
        std::to_string(a) + ",2304,-5,1.25],[" + std::to_string(b) + ",2296,7,-0.5]]}}";
    ASSERT_TRUE(peerWrite(path, json));
    XCStdFile file;
    ASSERT_EQ(1, file.open(widePath(path), true));
    EXPECT_STREQ("DrvPeer", file.getName());
    EXPECT_EQ(2024, file.getYearBase());
    EXPECT_EQ(900, file.getPeriod().getTotalSeconds());
    ASSERT_EQ(2, file.recordCount());
    // Position 0 is the row written second, since it has the earlier date.
    ASSERT_TRUE(file.readRecord(0));
    XCDateTime d;
    ASSERT_TRUE(file.getRecordDate(d));
    EXPECT_EQ(2024, d.getYear());
    EXPECT_EQ(0, d.getMinute());
    EXPECT_NEAR(229.6, file.getRecordDouble(1), 1e-9);
    EXPECT_EQ(7, file.getRecordDouble(2));
    EXPECT_EQ(-0.5, file.getRecordDouble(3));
    ASSERT_TRUE(file.readRecord(1));
    EXPECT_NEAR(230.4, file.getRecordDouble(1), 1e-9);
    EXPECT_EQ(-5, file.getRecordDouble(2));
    XCValue text;
    file.getHeaderValue(file.findHeaderVariable(0x700), text);
    EXPECT_STREQ(L"Sala", text.getWString());
    // 10:10 falls between the two records, and mode 2 moves on to 10:15.
    EXPECT_EQ(1, file.findRecord(XCDateTime(2024, 3, 5, 10, 10, 0, 0, 0), 2));
}

TEST(StdFile, ForeignOrDamagedHeadersDoNotOpen) {
    ScratchFolder dir;
    StdFileLayout layout("DrvTest", "Alpha", true);
    std::vector<uint8_t> good = layout.buildHeader();
    // Recomputes the check byte after a change, so that the changed field alone is the reason for
    // a refusal.
    auto withSum = [](std::vector<uint8_t> h) {
        uint8_t sum = 0;
        for (size_t i = 0; i + 1 < h.size(); ++i)
            sum = static_cast<uint8_t>(sum + h[i]);
        h.back() = static_cast<uint8_t>(~sum);
        return h;
    };
    std::vector<std::vector<uint8_t>> bad;
    std::vector<uint8_t> h = good;
    h[17] = 3; // file version 3
    bad.push_back(withSum(h));
    h = good;
    h[5] ^= 1; // check byte no longer matches
    bad.push_back(h);
    h = good;
    h[21] = 1; // record length 1
    bad.push_back(withSum(h));
    h = good;
    // Forty codes of two bytes would take 80 bytes, and the header has 34.
    h[23] = 40; // more header codes than the header holds
    bad.push_back(withSum(h));
    h = good;
    // Four bytes are filled by the date alone.
    h[21] = 4; // the date does not fit beside the check byte
    bad.push_back(withSum(h));
    for (size_t i = 0; i < bad.size(); ++i) {
        std::string bytes(bad[i].begin(), bad[i].end());
        dir.write("bad.std", bytes, 0600);
        XCStdFile file;
        // Opened for writing, the mode in which a file could be changed, so that the comparison
        // below also shows a refused file is left as it was.
        EXPECT_EQ(0, file.open(widePath(dir.at("bad.std")), false)) << i;
        EXPECT_FALSE(file.isOpen());
        EXPECT_SAME_TEXT(bytes, dir.read("bad.std")) << i;
    }
}

TEST(StdFile, OldVersionsCountTheirCodesTwice) {
    ScratchFolder dir;
    StdFileLayout layout("Old", "VK1", true);
    layout.addHeaderDouble(0, 320, 0);
    layout.addRecordVariable(2, 3);
    std::vector<uint8_t> h = layout.buildHeader();
    // The layout has two header codes, the year base and 320, and two record codes, the date and
    // 3. The low bytes of both counts are set to double that.
    h[23] = 4;             // two header codes counted twice
    // The header codes take 4 bytes from byte 24, so the record code count follows at 28, with its
    // low byte at 29.
    h[24 + 2 * 2 + 1] = 4; // two record codes counted twice
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < h.size(); ++i)
        sum = static_cast<uint8_t>(sum + h[i]);
    h.back() = static_cast<uint8_t>(~sum);
    dir.write("old.std", std::string(h.begin(), h.end()), 0600);
    XCStdFile file;
    ASSERT_EQ(1, file.open(widePath(dir.at("old.std")), true));
    // Both counts have to be halved; taken as 4, they would treat later bytes as codes.
    EXPECT_EQ(2, file.headerVariableCount());
    EXPECT_EQ(2, file.recordVariableCount());
    // Type index 0 gives the bits 0x5000 in the layout tests, while here the code comes back with
    // 0x4000.
    EXPECT_EQ(0x4000 | 320, file.headerVariableCode(1));
}

TEST(StdFile, NullExtraValuesAppendAZeroSize) {
    StdFixture f;
    // The header value 489 = 1 makes the blocks of this file voltage blocks. Variable 896, at
    // index 1, holds their size.
    f.create({{0, 896}}, {{1, 489, 1}});
    XCStdFile::XCStdExtraValueVoltage v;
    v.samples = {230, -1, 7};
    f.file.newRecord();
    f.file.setExtraValues(&v);
    f.file.setRecordDouble(0, stdUnixOf(2024, 3, 5, 10, 1));
    ASSERT_TRUE(f.file.appendRecord());
    f.file.newRecord();
    f.file.setExtraValues(nullptr);
    f.file.setRecordDouble(0, stdUnixOf(2024, 3, 5, 10, 2));
    ASSERT_TRUE(f.file.appendRecord());
    ASSERT_TRUE(f.file.readRecord(0));
    auto* read = dynamic_cast<XCStdFile::XCStdExtraValueVoltage*>(f.file.getExtraValue());
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(v.samples, read->samples);
    ASSERT_TRUE(f.file.readRecord(1));
    // With size zero no block follows the record, and the reader must not hand out the one it read
    // for record 0.
    EXPECT_EQ(nullptr, f.file.getExtraValue());
    f.file.close();
    std::vector<std::string> rec = linesWith(peerDump(f.path), "record");
    ASSERT_EQ(2u, rec.size());
    // The size is 8: three samples of two bytes, 1e and a check byte, which the searched text
    // leaves out.
    EXPECT_NE(std::string::npos, rec[0].find(" 8 extra 00e6ffff00071e"));
    EXPECT_EQ(std::string::npos, rec[1].find("extra"));
}

TEST(StdFile, AReaderWalkingManyRecordsReadsEachOneRight) {
    // Records of 60 numbers, enough of them that a walk crosses several
    // blocks of the data file and of the index read at once.
    const int variables = 60;
    const int records = 300;
    std::vector<std::pair<int, int>> layout;
    for (int v = 0; v < variables; ++v)
        layout.push_back({2, 3100 + v});
    StdFixture f;
    f.create(layout);
    // There are fewer than 100 variables, so each number names its record and its variable: 20314
    // can only be record 203, variable 14.
    auto valueOf = [](int r, int v) { return static_cast<double>(r * 100 + v); };
    for (int r = 0; r < records; ++r) {
        std::vector<double> values;
        for (int v = 0; v < variables; ++v)
            values.push_back(valueOf(r, v));
        // The minutes run to 299, so those from 60 on have to carry into the hour for every record
        // to get its own date.
        ASSERT_TRUE(f.append(r, values)) << r;
    }
    f.file.close();

    XCStdFile reader;
    ASSERT_EQ(1, reader.open(widePath(f.path), true));
    ASSERT_EQ(records, reader.recordCount());
    auto check = [&](int r) {
        ASSERT_TRUE(reader.readRecord(r)) << r;
        XCDateTime date;
        ASSERT_TRUE(reader.getRecordDate(date));
        EXPECT_EQ(XCDateTime(stdUnixOf(2024, 3, 5, 10, r)), date) << r;
        // Every seventh variable is enough to show a shift within the record; the last one is
        // checked separately because the steps end at 56.
        for (int v = 0; v < variables; v += 7)
            EXPECT_EQ(valueOf(r, v), reader.getRecordDouble(1 + v)) << r << " " << v;
        EXPECT_EQ(valueOf(r, variables - 1), reader.getRecordDouble(variables)) << r;
    };
    for (int r = 0; r < records; ++r)
        check(r);
    // Backwards and by jumps, then a walk from the middle.
    for (int r = records - 1; r >= 0; r -= 37)
        check(r);
    for (int r = 150; r < records; ++r)
        check(r);
    // A failed check would have rebuilt the index and might still have given the right numbers, so
    // this shows that no record was misread on the way.
    EXPECT_FALSE(reader.wasIndexRebuilt());
}
