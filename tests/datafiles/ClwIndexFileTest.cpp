/*
 * Writes index files byte by byte into a scratch folder and checks what the index class answers
 * and what it leaves on disk. An index is a run of 16-byte entries, ascending by date and then by
 * two key bytes, each naming a record position. The fixture ties one index object to a data file
 * name, lays down the starting bytes, opens them and then sets the year base. The tests search,
 * read and add through that object, and compare the file itself where a refused call must leave it
 * as it was.
 */
#include "datafiles/XCClwIndexFile.h"

#include <gtest/gtest.h>

#include "StdTestSupport.h"
#include "support/SameText.h"
#include "support/ScratchFolder.h"

namespace {

// Big-endian layout: date in bytes 0-3, the two key bytes at 4 and 5, position in bytes 6-9, and
// the last six bytes zero.
std::string entryBytes(uint32_t date, uint8_t k1, uint8_t k2, uint32_t position) {
    std::string e(16, '\0');
    for (int i = 0; i < 4; ++i) {
        e[static_cast<size_t>(i)] = static_cast<char>(date >> (24 - 8 * i));
        e[static_cast<size_t>(6 + i)] = static_cast<char>(position >> (24 - 8 * i));
    }
    e[4] = static_cast<char>(k1);
    e[5] = static_cast<char>(k2);
    return e;
}

// Packed stamp of 2024-03-<day> <hour>:<minute> with year base 2024.
uint32_t stamp(int day, int hour, int minute) {
    // The year field stays zero because 2024 is the base. For 5 March 10:00 the sum is 12582912 +
    // 655360 + 40960 = 13279232.
    return (3u << 22) | (static_cast<uint32_t>(day) << 17) | (static_cast<uint32_t>(hour) << 12) |
           (static_cast<uint32_t>(minute) << 6);
}

struct IndexFixture {
    ScratchFolder dir;
    XCClwFile::XCClwIndexFile index;
    XCWString data() const { return widePath(dir.at("m.cwf")); }
    void make(const std::string& bytes, bool readOnly = false) {
        dir.write("m.icwf", bytes, 0600);
        ASSERT_TRUE(index.open(data(), readOnly));
        index.setYearBase(2024);
    }
};

} // namespace

TEST(ClwIndexFile, FindModesAroundThreeEntries) {
    const uint32_t d1 = stamp(5, 10, 0), d2 = stamp(5, 12, 0), d3 = stamp(5, 14, 0);
    IndexFixture f;
    f.make(entryBytes(d1, 0, 0, 100) + entryBytes(d2, 0, 0, 200) + entryBytes(d3, 0, 0, 300));
    // Mode 0 wants an exact match. In a gap, mode 1 gives the lower entry, mode 2 the upper and
    // mode 3 the nearer: 10:59 is 59 minutes from d1 and 61 from d2. Outside the entries, mode 1
    // gives the first for an early key, mode 2 the last for a late one, and the rest give -1.
    const struct {
        uint32_t key;
        int mode0, mode1, mode2, mode3;
    } cases[] = {
        {stamp(5, 10, 59), -1, 0, 1, 0},  // nearer to d1
        {stamp(5, 11, 30), -1, 0, 1, 1},  // nearer to d2
        {stamp(5, 9, 0), -1, 0, -1, -1},  // before d1
        {stamp(5, 15, 0), -1, -1, 2, -1}, // after d3
        {d2, 1, 1, 1, 1},
        {d3, 2, 2, 2, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.mode0, f.index.findEntry(c.key, 0, 0, 0)) << c.key;
        EXPECT_EQ(c.mode1, f.index.findEntry(c.key, 0, 0, 1)) << c.key;
        EXPECT_EQ(c.mode2, f.index.findEntry(c.key, 0, 0, 2)) << c.key;
        EXPECT_EQ(c.mode3, f.index.findEntry(c.key, 0, 0, 3)) << c.key;
    }
    // The key bytes take part in the order.
    EXPECT_EQ(1, f.index.findEntry(d2, 0, 1, 1));
    EXPECT_EQ(2, f.index.findEntry(d2, 0, 1, 2));
}

TEST(ClwIndexFile, NearestIsMeasuredInTimeAcrossMidnight) {
    // 23:59 of the day before is one minute from midnight, 00:30 thirty;
    // their packed words lie the other way round.
    IndexFixture f;
    f.make(entryBytes(stamp(4, 23, 59), 0, 0, 100) + entryBytes(stamp(5, 0, 30), 0, 0, 200));
    // In packed form 23:59 lies 33088 away and 00:30 only 1920, so a plain subtraction of the
    // words would pick entry 1.
    EXPECT_EQ(0, f.index.findEntry(stamp(5, 0, 0), 0, 0, 3));
}

TEST(ClwIndexFile, OutOfOrderAddsKeepTheOrderAndRefuseEqualKeys) {
    IndexFixture f;
    f.make("");
    EXPECT_TRUE(f.index.addEntry(10, 1, 1, 1000, true));
    EXPECT_TRUE(f.index.addEntry(30, 1, 1, 3000, true));
    EXPECT_TRUE(f.index.addEntry(20, 1, 1, 2000, false));
    // Added last of the four, yet it must land ahead of 20/1/1 because the second key byte breaks
    // the tie.
    EXPECT_TRUE(f.index.addEntry(20, 1, 0, 1900, false));
    EXPECT_SAME_TEXT(f.dir.read("m.icwf"), entryBytes(10, 1, 1, 1000) + entryBytes(20, 1, 0, 1900) +
                                               entryBytes(20, 1, 1, 2000) + entryBytes(30, 1, 1, 3000));
    EXPECT_EQ(3000, f.index.readEntry(3));
    const std::string before = f.dir.read("m.icwf");
    for (uint32_t date : {10u, 20u, 30u})
        EXPECT_FALSE(f.index.addEntry(date, 1, 1, 9999, true)) << date;
    EXPECT_SAME_TEXT(before, f.dir.read("m.icwf"));
    EXPECT_EQ(4, f.index.count());

    IndexFixture ro;
    ro.make(entryBytes(10, 0, 0, 1), true);
    EXPECT_FALSE(ro.index.addEntry(20, 0, 0, 2, true));
    EXPECT_SAME_TEXT(entryBytes(10, 0, 0, 1), ro.dir.read("m.icwf"));
}

TEST(ClwIndexFile, PartialAndUnreadableEntries) {
    IndexFixture f;
    // 0xFFFFFFFF positions are unreadable; the 8 trailing bytes are ignored.
    f.make(entryBytes(5, 0, 0, 0xFFFFFFFFu) + entryBytes(stamp(5, 10, 0), 0, 0, 100) +
           entryBytes(stamp(5, 11, 0), 0, 0, 200) + std::string(8, '\x11'));
    EXPECT_EQ(3, f.index.count());
    EXPECT_EQ(-1, f.index.readEntry(0));
    EXPECT_EQ(200, f.index.readEntry(2));
    EXPECT_EQ(-1, f.index.readEntry(3));
    // Entry 0 has date word 5, whose hour is 0, so hour 10 shows that the unreadable entry is
    // passed over.
    EXPECT_EQ(10, f.index.firstRecordDate(2024).getHour());
    EXPECT_EQ(11, f.index.lastRecordDate(2024).getHour());

    IndexFixture missing;
    EXPECT_FALSE(missing.index.open(missing.data(), true));
    EXPECT_FALSE(missing.dir.exists("m.icwf"));
}

TEST(ClwIndexFile, SingleEntryAnswersOnlyTheFirstStep) {
    IndexFixture f;
    f.make(entryBytes(50, 2, 3, 100));
    for (int mode : {0, 1, 2, 3})
        EXPECT_EQ(0, f.index.findEntry(50, 2, 3, mode)) << mode;
    EXPECT_EQ(0, f.index.findEntry(40, 0, 0, 1));
    EXPECT_EQ(-1, f.index.findEntry(40, 0, 0, 2));
    EXPECT_EQ(0, f.index.findEntry(60, 0, 0, 2));
    EXPECT_EQ(-1, f.index.findEntry(60, 0, 0, 1));
    EXPECT_EQ(-1, f.index.findEntry(60, 0, 0, 3));
}
