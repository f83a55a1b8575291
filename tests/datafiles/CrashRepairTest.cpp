// The states a crash can leave an STD file and its index in, built one by
// one, and what the next opening makes of them. The kill test
// (CrashKillTest.cpp) reaches them at random for every format; here each
// one is reached for certain.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "StdTestSupport.h"
#include "datafiles/StdFileLayout.h"
#include "datafiles/XCStdFile.h"
#include "support/ScratchFolder.h"

namespace {

constexpr size_t kRecord = 10;

double unixOf(int minute) {
    return XCDateTime(2024, 3, 5, 10, 0, 0, 0, 0).toUnixTime() + 60.0 * minute;
}

struct StdFiles {
    ScratchFolder dir;
    std::string data = "Dev 03-2024.std";
    std::string index = "Dev 03-2024.istd";
    XCStdFile file;

    std::string path() const { return dir.at(data); }
    bool create() {
        StdFileLayout layout("DrvTest", "Alpha", true);
        layout.addRecordVariable(2, 100);
        return writeStdFile(widePath(path()), layout) && file.open(widePath(path()), false) == 1;
    }
    bool append(int minute, double value) {
        file.newRecord();
        file.setRecordDouble(file.findRecordVariable(313), unixOf(minute));
        file.setRecordDouble(1, value);
        return file.appendRecord();
    }
    // minute * 1000 + value of every record, in index order.
    std::vector<int> records() {
        std::vector<int> out;
        for (int i = 0; i < file.recordCount(); ++i) {
            XCDateTime d;
            if (!file.readRecord(i) || !file.getRecordDate(d))
                out.push_back(-1);
            else
                out.push_back(d.getMinute() * 1000 + static_cast<int>(file.getRecordDouble(1)));
        }
        return out;
    }
};

} // namespace

TEST(StdFileCrash, OpeningNeverPairsTheRecordsWithAnIndexOfOtherRecords) {
    // A crash inside a deletion between the rename of the new data file and
    // the removal of the old index left this pair before.
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "read-write");
        StdFiles f;
        ASSERT_TRUE(f.create());
        for (int m : {10, 20, 30, 40})
            ASSERT_TRUE(f.append(m, m + 1));
        const std::string oldIndex = f.dir.read(f.index);
        ASSERT_EQ(1, f.file.deleteRecords(XCDateTime(unixOf(0)), XCDateTime(unixOf(25))));
        f.file.close();
        f.dir.write(f.index, oldIndex, 0600);

        ASSERT_EQ(1, f.file.open(widePath(f.path()), readOnly));
        EXPECT_EQ(2, f.file.recordCount());
        EXPECT_EQ(30, f.file.firstRecordDate().getMinute());
        EXPECT_EQ(1, f.file.findRecord(XCDateTime(unixOf(40)), 2));
        EXPECT_EQ((std::vector<int>{30031, 40041}), f.records());
        if (!readOnly) {
            EXPECT_TRUE(f.append(10, 7)); // a deleted date is free again
        }
    }
}

TEST(StdFileCrash, ARecordWithoutItsEntryIsIndexedSoItsReappendIsRefused) {
    StdFiles f;
    ASSERT_TRUE(f.create());
    ASSERT_TRUE(f.append(10, 1));
    const std::string indexBefore = f.dir.read(f.index);
    ASSERT_TRUE(f.append(20, 2));
    f.file.close();
    // The crash came between the record's write and its entry's.
    f.dir.write(f.index, indexBefore, 0600);

    ASSERT_EQ(1, f.file.open(widePath(f.path()), false));
    EXPECT_EQ(20, f.file.lastRecordDate().getMinute());
    EXPECT_FALSE(f.append(20, 3));
    EXPECT_EQ((std::vector<int>{10001, 20002}), f.records());
    EXPECT_EQ(2u, linesWith(peerDump(f.path()), "entry").size());
}

TEST(StdFileCrash, ARecordCutShortIsCutSoLaterAppendsStayAligned) {
    for (size_t cut : {size_t(1), size_t(3), kRecord - 1}) {
        SCOPED_TRACE(cut);
        StdFiles f;
        ASSERT_TRUE(f.create());
        ASSERT_TRUE(f.append(10, 1));
        ASSERT_TRUE(f.append(20, 2));
        f.file.close();
        std::string bytes = f.dir.read(f.data);
        bytes.resize(bytes.size() - cut);
        f.dir.write(f.data, bytes, 0600);

        // A reader leaves the file alone and does not list the cut record.
        XCStdFile reader;
        ASSERT_EQ(1, reader.open(widePath(f.path()), true));
        EXPECT_EQ(1, reader.recordCount());
        reader.close();
        EXPECT_EQ(bytes.size(), f.dir.read(f.data).size());

        ASSERT_EQ(1, f.file.open(widePath(f.path()), false));
        EXPECT_EQ(bytes.size() + cut - kRecord, f.dir.read(f.data).size());
        for (int m = 20; m < 50; ++m)
            ASSERT_TRUE(f.append(m, m));
        f.file.close();
        const std::string dump = peerDump(f.path());
        EXPECT_EQ(31u, linesWith(dump, "record ").size());
        EXPECT_TRUE(linesWith(dump, "record ").size() == linesWith(dump, "entry ").size());
        for (const std::string& line : linesWith(dump, "record "))
            EXPECT_NE(std::string::npos, line.find(" True ")) << line;
    }
}

TEST(StdFileCrash, ARebuildKeepsTheLaterOfTwoRecordsOfOneDate) {
    // Before openings indexed a record whose entry was missing, a restarted
    // writer could append its date again; the later copy is the one that
    // was acknowledged.
    StdFiles first;
    ASSERT_TRUE(first.create());
    ASSERT_TRUE(first.append(10, 1));
    ASSERT_TRUE(first.append(20, 2));
    first.file.close();
    StdFiles second;
    ASSERT_TRUE(second.create());
    ASSERT_TRUE(second.append(20, 9));
    const size_t header = static_cast<size_t>(second.file.getHeaderLength());
    second.file.close();
    first.dir.write(first.data, first.dir.read(first.data) + second.dir.read(second.data).substr(header),
                    0600);
    ASSERT_EQ(0, std::remove(first.dir.at(first.index).c_str()));

    ASSERT_EQ(1, first.file.open(widePath(first.path()), true));
    EXPECT_EQ((std::vector<int>{10001, 20009}), first.records());
}

TEST(StdFileCrash, EntriesOfTheLastAppendsThatNeverReachedTheDiskAreRebuilt) {
    // The writer syncs every record but its index entries only now and
    // then: a crash may leave any of the entries written since the index
    // was last synced missing, or zero where the file system had only
    // recorded the new size.
    const size_t entry = 16;
    const int appended = 40;
    struct Damage {
        const char* what;
        int firstZeroed; // counted back from the end
        int zeroed;
        int dropped;
    };
    const Damage damages[] = {
        {"one entry before the last zero", 2, 1, 0},
        {"the oldest unsynced entry zero", 16, 1, 0},
        {"the last eight entries zero", 8, 8, 0},
        {"the last twelve entries missing", 0, 0, 12},
        {"some entries zero, the later ones missing", 10, 3, 5},
    };
    std::vector<int> expected;
    for (int m = 0; m < appended; ++m)
        expected.push_back(m * 1000 + m + 1);
    for (const Damage& damage : damages) {
        for (bool readOnly : {true, false}) {
            SCOPED_TRACE(std::string(damage.what) + (readOnly ? ", read-only" : ", read-write"));
            StdFiles f;
            ASSERT_TRUE(f.create());
            for (int m = 0; m < appended; ++m)
                ASSERT_TRUE(f.append(m, m + 1));
            f.file.close();
            std::string index = f.dir.read(f.index);
            ASSERT_EQ(appended * entry, index.size());
            const size_t from = index.size() - static_cast<size_t>(damage.firstZeroed) * entry;
            index.replace(from, static_cast<size_t>(damage.zeroed) * entry,
                          static_cast<size_t>(damage.zeroed) * entry, '\0');
            index.resize(index.size() - static_cast<size_t>(damage.dropped) * entry);
            f.dir.write(f.index, index, 0600);

            ASSERT_EQ(1, f.file.open(widePath(f.path()), readOnly));
            EXPECT_EQ(expected, f.records());
            EXPECT_EQ(appended - 1, f.file.findRecord(XCDateTime(unixOf(appended - 1)), 0));
            if (!readOnly) {
                EXPECT_FALSE(f.append(appended - 3, 0)) << "an acknowledged date is still taken";
                EXPECT_TRUE(f.append(appended, appended + 1));
            }
        }
    }
}
