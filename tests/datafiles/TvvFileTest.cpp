/*
 * Exercises writing, reading, index rebuilding, period deletion and failed writes of .tvv data
 * files and their .itvv index files. All tests but one create a file through TvvFixture, append
 * records holding a minute and a value, and compare the listing from records() with the expected
 * dates and values. The bytes on disk are checked apart from the class, by the dump of a peer
 * program or by the file size. Those sizes rest on a 14-byte header and the 30-byte records that
 * append() makes.
 */
#include "datafiles/XCTvvFile.h"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include "StdTestSupport.h"
#include "TvTestSupport.h"
#include "datafiles/XCTvvIndexFile.h"
#include "model/values/XCValue.h"
#include "support/FileSizeLimit.h"
#include "support/ScratchFolder.h"

namespace {

// Minutes may be negative or pass the hour, since the sum is made in seconds: -5 gives 09:55 and
// 120 gives 12:00.
XCDateTime tvvAfter10(int minutes) {
    return XCDateTime(XCDateTime(2024, 3, 5, 10, 0, 0, 0, 0).toUnixTime() + 60.0 * minutes);
}

struct TvvFixture {
    ScratchFolder dir;
    std::string path = dir.at("2024/03/Dev 03-2024.tvv");
    std::string indexPath = dir.at("2024/03/Dev 03-2024.itvv");
    XCTvvFile file;

    // One object makes the file, then the fixture's own opens it for writing. The ASSERT macros
    // return without a value, so this has to stay void.
    void create() {
        XCTvvFile layout(true);
        ASSERT_TRUE(layout.setWriterTag(9));
        ASSERT_TRUE(layout.create(widePath(path)));
        ASSERT_EQ(1, file.open(widePath(path), false));
    }
    // A record at minute m after 10:00 with an integer (id 1) and a byte
    // (id 2) of the value.
    bool append(int minute, int value) {
        // The chain stops at the first refusal, so appendRecord() is not reached with a
        // half-filled record.
        return file.newRecord(tvvAfter10(minute), 60) && file.setFieldDouble(1, -5, value) &&
               file.setFieldDouble(2, -4, value) && file.appendRecord();
    }
    // Per record in date order: minute * 1000 + value of field 1.
    std::vector<int> records() {
        std::vector<int> out;
        XCDateTime d;
        XCValue v;
        for (int i = 0; i < file.recordCount(); ++i) {
            // An unreadable record gives -1 and keeps its place in the list. Minute 15 with value
            // 99 gives 15099, minute -5 with value 1 gives -4999.
            if (!file.readRecord(i) || !file.getRecordDate(d) || !file.getRecordField(1, -5, v))
                out.push_back(-1);
            else
                out.push_back(static_cast<int>((d.toUnixTime() - tvvAfter10(0).toUnixTime()) / 60) * 1000 +
                              static_cast<int>(v.getDouble()));
        }
        return out;
    }
};

} // namespace

TEST(TvvFile, WrittenFileAndIndexAreReadByTheIndependentReader) {
    TvvFixture f;
    f.create();
    ASSERT_TRUE(f.append(0, 5));
    EXPECT_EQ(30, f.file.getRecordLength());
    ASSERT_TRUE(f.file.newRecord(tvvAfter10(15), 60));
    XCValue text;
    text.setWString(L"\u00e9t\u00e9");
    ASSERT_TRUE(f.file.setField(3, -10, text));
    text.setWString(L"");
    ASSERT_TRUE(f.file.setField(4, -10, text));
    ASSERT_FALSE(f.file.setFieldDouble(5, -10, 1)); // a text field needs a text
    ASSERT_TRUE(f.file.appendRecord());
    // Out of order, between the two.
    ASSERT_TRUE(f.append(10, 7));

    const std::string dump = tvPeerDump(f.path);
    // Dates are dumped as the day plus milliseconds since midnight: 10:00 is 10 * 3600 * 1000 =
    // 36000000. Both records below carry two fields with five data bytes (4 + 1, then 5 + 0),
    // hence the same length of 30.
    EXPECT_NE(std::string::npos, dump.find("header length=14 ok=1 kind=1 version=65536 tag=9 idBits=16"))
        << dump;
    EXPECT_NE(std::string::npos,
              dump.find("record 2024-03-05+36000000 period=60 ok=1 at=14 length=30 values 1:00000005 2:05"))
        << dump;
    EXPECT_NE(std::string::npos,
              dump.find("record 2024-03-05+36900000 period=60 ok=1 at=44 length=30 values 3:c3a974c3a9 4:"))
        << dump;
    // Entries go by date, places by the order of appending: the 10:10 record was written third, at
    // 14 + 2 * 30 = 74, yet is listed second.
    const std::vector<std::string> index = linesWith(dump, "index ");
    EXPECT_EQ((std::vector<std::string>{"index 2024-03-05+36000000 at=14 ok=1",
                                        "index 2024-03-05+36600000 at=74 ok=1",
                                        "index 2024-03-05+36900000 at=44 ok=1"}),
              index);
    EXPECT_NE(std::string::npos, dump.find("trailing 0")) << dump;
}

TEST(TvvFile, FileOfTheIndependentWriterIsRead) {
    ScratchFolder dir;
    const std::string path = dir.at("p.tvv");
    ASSERT_TRUE(tvPeerWrite(path, R"({"kind":"tvv","tag":4,"idBits":10,"records":[
        {"date":[2024,3,1,60000],"period":60,"values":[[700,"d",1.25,8],[3,"t","ab",0]]},
        {"date":[2024,3,1,0],"period":60,"values":[[3,"i",-9,4],[3,"i",5,4]]}]})"));
    XCTvvFile file;
    ASSERT_EQ(1, file.open(widePath(path), true));
    EXPECT_EQ(10, file.getIdBits());
    ASSERT_EQ(2, file.recordCount());
    // The record stored first is the one at 00:01 (60000 ms), so number 0 is the second one in the
    // file.
    EXPECT_EQ(XCDateTime(2024, 3, 1, 0, 0, 0, 0, 0), file.firstRecordDate());
    XCValue v;
    ASSERT_TRUE(file.readRecord(0));
    ASSERT_TRUE(file.getRecordField(3, -5, v));
    EXPECT_EQ(-9, v.getDouble()); // the first entry of an id wins
    ASSERT_TRUE(file.readRecord(1));
    ASSERT_TRUE(file.getRecordField(700, -8, v));
    EXPECT_EQ(1.25, v.getDouble());
    ASSERT_TRUE(file.getRecordField(3, -10, v));
    EXPECT_STREQ(L"ab", v.getWString());
    EXPECT_FALSE(file.getRecordField(1, -5, v));
    // 00:00:50 lies between the records at 00:00 and 00:01: mode 2 takes the later one, mode 1 the
    // earlier one.
    EXPECT_EQ(1, file.findRecord(XCDateTime(2024, 3, 1, 0, 0, 50, 0, 0), 2));
    EXPECT_EQ(0, file.findRecord(XCDateTime(2024, 3, 1, 0, 0, 50, 0, 0), 1));
}

TEST(TvvFile, SameDateReplacesTheEntryAndIndexStaysInOrder) {
    TvvFixture f;
    f.create();
    for (int m : {0, 30, 15})
        ASSERT_TRUE(f.append(m, m));
    // The file now holds two records for 10:15 and lists the newer one. The rebuild below has to
    // choose the same one, so the record further back in the file wins.
    ASSERT_TRUE(f.append(15, 99));
    ASSERT_TRUE(f.append(-5, 1));
    EXPECT_EQ((std::vector<int>{-5000 + 1, 0, 15099, 30030}), f.records());
    EXPECT_EQ(tvvAfter10(-5), f.file.firstRecordDate());
    EXPECT_EQ(tvvAfter10(30), f.file.lastRecordDate());

    // A reader sees the same after a lost index is rebuilt (in memory; the
    // writer's opening writes it).
    f.file.close();
    ASSERT_EQ(0, unlink(f.indexPath.c_str()));
    ASSERT_EQ(1, f.file.open(widePath(f.path), true));
    EXPECT_EQ((std::vector<int>{-5000 + 1, 0, 15099, 30030}), f.records());
    f.file.close();
    EXPECT_FALSE(f.dir.exists("2024/03/Dev 03-2024.itvv"));
    ASSERT_EQ(1, f.file.open(widePath(f.path), false));
    EXPECT_EQ((std::vector<int>{-5000 + 1, 0, 15099, 30030}), f.records());
    EXPECT_EQ(4u, linesWith(tvPeerDump(f.path), "index ").size());
}

TEST(TvvFile, DamagedRecordsAndCutTailAreHandledOnRebuild) {
    TvvFixture f;
    f.create();
    for (int m : {0, 15, 30})
        ASSERT_TRUE(f.append(m, m));
    f.file.close();
    // Spoil the middle record's check byte, cut a record onto the end and
    // lose the index.
    {
        std::fstream io(f.path, std::ios::binary | std::ios::in | std::ios::out);
        // The second record covers bytes 44 to 73, so this is its last byte.
        io.seekp(14 + 30 + 29);
        io.put('\x11');
        io.seekp(0, std::ios::end);
        // The first four bytes announce a length of 30, but only 7 bytes are there.
        io.write("\0\0\0\x1e\x07\xe8\x03", 7);
    }
    ASSERT_EQ(0, unlink(f.indexPath.c_str()));
    ASSERT_EQ(1, f.file.open(widePath(f.path), false));
    // The length of the spoiled record still leads to the next one, so minute 30 is found. Its own
    // bytes stay in the file, which is why the size below counts three records.
    EXPECT_EQ((std::vector<int>{0, 30030}), f.records());
    // The cut record is gone before the next append, so a later rebuild
    // still finds the new record.
    EXPECT_EQ(14 + 3 * 30, fileSize(f.path));
    ASSERT_TRUE(f.append(45, 45));
    f.file.close();
    ASSERT_EQ(0, unlink(f.indexPath.c_str()));
    ASSERT_EQ(1, f.file.open(widePath(f.path), true));
    EXPECT_EQ((std::vector<int>{0, 30030, 45045}), f.records());
}

TEST(TvvFile, DeleteRemovesExactlyThePeriod) {
    // A period includes its start and excludes its end: 15 to 30 removes 15 and keeps 30. One that
    // holds no record, such as 16 to 29, still returns 1.
    struct Case {
        int from, to;
        std::vector<int> left;
    } cases[] = {
        {-60, 120, {}},
        {15, 30, {0, 30030, 45045}},
        {16, 29, {0, 15015, 30030, 45045}},
        {30, 120, {0, 15015}},
    };
    for (const Case& c : cases) {
        TvvFixture f;
        f.create();
        for (int m : {30, 0, 45, 15}) // file order differs from date order
            ASSERT_TRUE(f.append(m, m));
        ASSERT_EQ(1, f.file.deleteRecords(tvvAfter10(c.from), tvvAfter10(c.to))) << c.from << ".." << c.to;
        EXPECT_EQ(c.left, f.records()) << c.from << ".." << c.to;
        // Deleting closes the gaps: three kept records give 14 + 90 = 104 bytes.
        EXPECT_EQ(static_cast<long>(14 + 30 * c.left.size()), fileSize(f.path));
        EXPECT_EQ(c.left.size(), linesWith(tvPeerDump(f.path), "index ").size());
    }
}

TEST(TvvFile, FailuresLeaveFilesWhole) {
    TvvFixture f;
    f.create();
    ASSERT_TRUE(f.append(0, 1));
    {
        // The limit is 54 bytes and the second record would end at 74, so its write breaks off
        // partway.
        FileSizeLimit limit(14 + 30 + 10);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(f.append(15, 2));
    }
    EXPECT_EQ(14 + 30, fileSize(f.path));
    // Same size as with one record: the failed append must not leave an entry that points at
    // nothing.
    EXPECT_EQ(13, fileSize(f.indexPath));
    EXPECT_EQ(1, f.file.recordCount());
    ASSERT_TRUE(f.append(30, 3));
    EXPECT_EQ((std::vector<int>{1, 30003}), f.records());

    f.file.close();
    XCTvvFile layout(true);
    EXPECT_FALSE(layout.create(widePath(f.path)));
    EXPECT_EQ(14 + 2 * 30, fileSize(f.path));

    // A record length beyond the end of the file is not trusted.
    std::string bad = f.dir.at("bad.tvv");
    {
        std::ifstream in(f.path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Turns the first record's length from 0x0000001e into 0x7f00001e, about two billion. The
        // intact second record is lost too, because its place follows from that length. The
        // opening still succeeds, with an empty list.
        bytes[14] = '\x7f';
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the reader opens it.
        std::ofstream(bad, std::ios::binary) << bytes;
    }
    XCTvvFile reader;
    ASSERT_EQ(1, reader.open(widePath(bad), true));
    EXPECT_EQ(0, reader.recordCount());
    EXPECT_FALSE(reader.readRecord(0));
}
