/*
 * Pins the rules for data files at the level of bytes and folders: the check byte that closes a
 * block, the names of companion files, the numbered backups and the creation of a new file. The
 * cases that touch the disk each use their own ScratchFolder and read it back, so they test what
 * is left there as well as the returned value. Success shows differently by function:
 * backupDataFile gives true, createDataFile a descriptor of 0 or more that the caller has to
 * close.
 */
#include "datafiles/DataFileRules.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "StdTestSupport.h"
#include "datafiles/RecordPeriodRuns.h"
#include "support/SameText.h"
#include "support/ScratchFolder.h"

TEST(DataFileRules, CheckByteDetectsEveryChangedByte) {
    uint8_t block[9] = {0x12, 0x00, 0xFF, 0x80, 0x7F, 0x01, 0x33, 0x44, 0};
    // The check goes into the last byte, so a block needs a spare byte at its end. Modes 0 and 1
    // both accept this block, while mode 2 is refused and, when writing, leaves the last byte
    // alone.
    writeSumByte(block, sizeof block, 0);
    EXPECT_TRUE(checkSumByte(block, sizeof block, 0));
    EXPECT_TRUE(checkSumByte(block, sizeof block, 1));
    EXPECT_FALSE(checkSumByte(block, sizeof block, 2));
    for (size_t i = 0; i < sizeof block; ++i) {
        uint8_t copy[9];
        std::copy(block, block + 9, copy);
        copy[i] ^= 0x10;
        EXPECT_FALSE(checkSumByte(copy, sizeof copy, 0)) << "byte " << i;
    }
    uint8_t other[3] = {1, 2, 0};
    EXPECT_EQ(0, writeSumByte(other, sizeof other, 2));
    EXPECT_EQ(0, other[2]);
}

TEST(DataFileRules, FilesKeptBesideADataFileStayInItsFolder) {
    // Every file kept beside a month file: its index and its record periods.
    const struct {
        const char* data;
        const char* index;
        const char* periods;
    } cases[] = {
        {"/mnt/f1/Data/2024/01/Meter 01-2024.std", "/mnt/f1/Data/2024/01/Meter 01-2024.istd",
         "/mnt/f1/Data/2024/01/Meter 01-2024.pstd"},
        {"data/noext", "data/noexti", "data/noextp"},
        {"data.d/noext", "data.d/noexti", "data.d/noextp"},
        {"a.b.cwf", "a.b.icwf", "a.b.pcwf"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(dataFileIndexName(widePath(c.data)) == widePath(c.index)) << c.data;
        EXPECT_TRUE(RecordPeriodRuns::pathFor(widePath(c.data)) == widePath(c.periods)) << c.data;
    }
}

// A gap is filled before a higher digit is used: with 1 and 3 present the file becomes x.st2. With
// 1 to 9 present x.st9 loses its old content and the other eight keep theirs.
TEST(DataFileRules, BackupTakesTheFirstFreeDigitOrReusesNine) {
    const struct {
        std::vector<int> existing;
        int expected;
    } cases[] = {{{}, 1}, {{1, 2}, 3}, {{1, 3}, 2}, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 9}};
    for (const auto& c : cases) {
        ScratchFolder dir;
        dir.write("x.std", "current");
        dir.write("x.istd", "index");
        for (int d : c.existing)
            dir.write("x.st" + std::to_string(d), "old" + std::to_string(d));
        ASSERT_TRUE(backupDataFile(widePath(dir.at("x.std"))));
        EXPECT_FALSE(dir.exists("x.std"));
        EXPECT_FALSE(dir.exists("x.istd"));
        EXPECT_EQ("current", dir.read("x.st" + std::to_string(c.expected)));
        for (int d : c.existing)
            if (d != c.expected) {
                EXPECT_EQ("old" + std::to_string(d), dir.read("x.st" + std::to_string(d)));
            }
    }
}

TEST(DataFileRules, BackupOfAMissingFileRemovesItsIndexAndSucceeds) {
    ScratchFolder dir;
    dir.write("y.istd", "index");
    EXPECT_TRUE(backupDataFile(widePath(dir.at("y.std"))));
    EXPECT_FALSE(dir.exists("y.istd"));
    EXPECT_FALSE(dir.exists("y.st1"));
}

TEST(DataFileRules, CreationNeverTruncatesAFileThatHoldsData) {
    ScratchFolder dir;
    dir.write("full.std", std::string(100, 'x'));
    dir.write("cut.std", std::string(5, 'x'));
    // With a header size of 28, the 100 bytes are refused by a negative result, while the 5 bytes
    // of cut.std further down are cleared and the file is used again.
    EXPECT_LT(createDataFile(widePath(dir.at("full.std")), 28), 0);
    EXPECT_SAME_TEXT(std::string(100, 'x'), dir.read("full.std"));
    // 4 GiB and 5 bytes (a sparse file): the low 32 bits of its size alone
    // would pass for a file too short to hold a header.
    const off_t bigSize = (off_t(1) << 32) + 5;
    // truncate() works only on a file that exists, so an empty one is made first.
    dir.write("big.std", "");
    ASSERT_EQ(0, truncate(dir.at("big.std").c_str(), bigSize));
    EXPECT_LT(createDataFile(widePath(dir.at("big.std")), 28), 0);
    struct stat big;
    ASSERT_EQ(0, stat(dir.at("big.std").c_str(), &big));
    EXPECT_EQ(bigSize, big.st_size);
    int fd = createDataFile(widePath(dir.at("cut.std")), 28);
    EXPECT_GE(fd, 0);
    if (fd >= 0)
        close(fd);
    EXPECT_EQ("", dir.read("cut.std"));
    fd = createDataFile(widePath(dir.at("new/sub/n.std")), 28);
    EXPECT_GE(fd, 0);
    if (fd >= 0)
        close(fd);
    EXPECT_EQ(0600, dir.mode("new/sub/n.std"));
}
