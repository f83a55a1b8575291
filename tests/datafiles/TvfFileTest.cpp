#include "datafiles/XCTvfFile.h"

#include <fstream>
#include <gtest/gtest.h>

#include "StdTestSupport.h"
#include "TvTestSupport.h"
#include "model/values/XCValue.h"
#include "support/FileSizeLimit.h"
#include "support/ScratchFolder.h"

namespace {

XCDateTime tvfAt(int hour, int minute) {
    return XCDateTime(2024, 3, 5, hour, minute, 0, 0, 0);
}

// Minutes after 10:00.
XCDateTime after10(int minutes) {
    return XCDateTime(tvfAt(10, 0).toUnixTime() + 60.0 * minutes);
}

// A file with a signed integer (id 1), a byte (id 2) and a 10-byte text
// (id 3), the layout of a load profile.
struct TvfFixture {
    ScratchFolder dir;
    std::string path = dir.at("2024/03/Dev 03-2024.tvf");
    XCTvfFile file;

    void create() {
        XCTvfFile layout(true);
        ASSERT_TRUE(layout.setWriterTag(7));
        ASSERT_TRUE(layout.addField(1, -5));
        ASSERT_TRUE(layout.addField(2, -4));
        ASSERT_TRUE(layout.addField(3, 10));
        ASSERT_TRUE(layout.create(widePath(path)));
        ASSERT_EQ(1, file.open(widePath(path), false));
    }
    bool append(int hour, int minute, int value) {
        return file.newRecord(tvfAt(hour, minute), 900) && file.setFieldDouble(1, -5, value) &&
               file.setFieldDouble(2, -4, value) && file.appendRecord();
    }
    // Minutes after 10:00 of the records in file order.
    std::vector<int> minutes() {
        std::vector<int> out;
        XCDateTime d;
        for (int i = 0; i < file.recordCount(); ++i)
            out.push_back(
                file.readRecord(i) && file.getRecordDate(d) ? (d.getHour() - 10) * 60 + d.getMinute() : -1);
        return out;
    }
};

} // namespace

TEST(TvfFile, WrittenFileIsReadByTheIndependentReader) {
    TvfFixture f;
    f.create();
    EXPECT_EQ(28, f.file.getRecordLength());
    EXPECT_EQ(34, f.file.getHeaderLength());
    EXPECT_EQ(17, f.file.findField(3)->offset);
    EXPECT_EQ(16, f.file.findField(-1)->offset);
    ASSERT_TRUE(f.file.newRecord(tvfAt(10, 15), 900));
    ASSERT_TRUE(f.file.setFieldDouble(1, -5, -3));
    ASSERT_TRUE(f.file.setFieldDouble(2, -4, 44));
    XCValue text;
    text.setWString(L"abc");
    ASSERT_TRUE(f.file.setField(3, -10, text));
    ASSERT_TRUE(f.file.appendRecord());

    const std::string dump = tvPeerDump(f.path);
    EXPECT_NE(std::string::npos, dump.find("header length=34 ok=1 kind=0 version=65536 tag=7 idBits=16"))
        << dump;
    EXPECT_NE(std::string::npos, dump.find("fields 1:4 2:1 3:10 recordLength=28")) << dump;
    EXPECT_NE(
        std::string::npos,
        dump.find("record 2024-03-05+36900000 period=900 ok=1 values 1:fffffffd 2:2c 3:00000000000000616263"))
        << dump;
    EXPECT_NE(std::string::npos, dump.find("trailing 0")) << dump;
}

TEST(TvfFile, FileOfTheIndependentWriterIsRead) {
    ScratchFolder dir;
    const std::string path = dir.at("p.tvf");
    ASSERT_TRUE(tvPeerWrite(path, R"({"kind":"tvf","tag":3,"idBits":12,"fields":[[5,4],[900,8],[6,3]],
        "records":[{"date":[2024,3,1,0],"period":60,"values":[[5,"i",-7,4],[900,"d",2.5,8],[6,"t","xy",3]]},
                   {"date":[2024,3,1,60000],"period":60,"values":[[5,"i",8,4]]}]})"));
    XCTvfFile file;
    ASSERT_EQ(1, file.open(widePath(path), true));
    EXPECT_EQ(12, file.getIdBits());
    EXPECT_EQ(3, file.getWriterTag());
    ASSERT_EQ(2, file.recordCount());
    EXPECT_EQ(XCDateTime(2024, 3, 1, 0, 1, 0, 0, 0), file.lastRecordDate());
    ASSERT_TRUE(file.readRecord(0));
    XCValue v;
    ASSERT_TRUE(file.getRecordField(5, -5, v));
    EXPECT_EQ(-7, v.getDouble());
    ASSERT_TRUE(file.getRecordField(900, -8, v));
    EXPECT_EQ(2.5, v.getDouble());
    ASSERT_TRUE(file.getRecordField(6, -10, v));
    EXPECT_STREQ(L"xy", v.getWString());
    EXPECT_FALSE(file.getRecordField(4, -5, v));
    XCDateTime start;
    ASSERT_TRUE(file.readRecord(1));
    ASSERT_TRUE(file.getRecordStartDate(start));
    EXPECT_EQ(XCDateTime(2024, 3, 1, 0, 0, 0, 0, 0), start);
    EXPECT_FALSE(file.newRecord(start, 60)); // read-only
}

TEST(TvfFile, FindRecordModes) {
    TvfFixture f;
    f.create();
    for (int m : {0, 15, 30})
        ASSERT_TRUE(f.append(10, m, m));
    struct Case {
        int hour, minute, mode, expected;
    } cases[] = {
        {10, 20, 1, 1}, {10, 20, 2, 2}, {10, 20, 3, 1}, {10, 25, 3, 2}, {9, 0, 1, 0},  {9, 0, 2, -1},
        {11, 0, 2, 2},  {11, 0, 1, -1}, {10, 15, 1, 1}, {10, 15, 2, 1}, {10, 0, 2, 0}, {10, 20, 4, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, f.file.findRecord(tvfAt(c.hour, c.minute), c.mode))
            << c.hour << ":" << c.minute << " mode " << c.mode;
}

TEST(TvfFile, OlderRecordReplacesTheRecordsFromItsDate) {
    TvfFixture f;
    f.create();
    for (int m : {0, 15, 30})
        ASSERT_TRUE(f.append(10, m, m));
    ASSERT_TRUE(f.append(10, 15, 99));
    EXPECT_EQ((std::vector<int>{0, 15}), f.minutes());
    XCValue v;
    ASSERT_TRUE(f.file.readRecord(1) && f.file.getRecordField(1, -5, v));
    EXPECT_EQ(99, v.getDouble());
    ASSERT_TRUE(f.append(9, 0, 1)); // before every record
    EXPECT_EQ((std::vector<int>{-60}), f.minutes());
}

TEST(TvfFile, DeleteRemovesExactlyThePeriod) {
    struct Case {
        int from, to;
        std::vector<int> left;
    } cases[] = {
        {-60, 120, {}},                                   // the last record goes too
        {15, 30, {0, 30, 45}}, {16, 29, {0, 15, 30, 45}}, // an empty period removes nothing
        {30, 120, {0, 15}},    {-60, 1, {15, 30, 45}},
    };
    for (const Case& c : cases) {
        TvfFixture f;
        f.create();
        for (int m : {0, 15, 30, 45})
            ASSERT_TRUE(f.append(10, m, m));
        ASSERT_EQ(1, f.file.deleteRecords(after10(c.from), after10(c.to))) << c.from << ".." << c.to;
        EXPECT_EQ(c.left, f.minutes()) << c.from << ".." << c.to;
        EXPECT_EQ(static_cast<long>(34 + 28 * c.left.size()), fileSize(f.path));
    }
    TvfFixture f;
    f.create();
    EXPECT_EQ(0, f.file.deleteRecords(after10(5), after10(0)));
}

TEST(TvfFile, ExistingFileIsNeverRecreatedAndBadHeadersDoNotOpen) {
    TvfFixture f;
    f.create();
    ASSERT_TRUE(f.append(10, 0, 1));
    f.file.close();
    XCTvfFile layout(true);
    ASSERT_TRUE(layout.addField(1, -5));
    EXPECT_FALSE(layout.create(widePath(f.path)));
    EXPECT_EQ(34 + 28, fileSize(f.path));

    // Damaged headers: a length past the end of the file, a wrong check byte,
    // a field count that does not match the length.
    struct Case {
        size_t offset;
        uint8_t byte;
    } cases[] = {{0, 0x7f}, {30, 0x55}, {20, 2}};
    for (const Case& c : cases) {
        std::string copy = f.dir.at("bad.tvf");
        std::ifstream in(f.path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes[c.offset] = static_cast<char>(c.byte);
        std::ofstream(copy, std::ios::binary | std::ios::trunc) << bytes;
        XCTvfFile bad;
        EXPECT_EQ(0, bad.open(widePath(copy), false)) << c.offset;
        EXPECT_EQ(static_cast<long>(bytes.size()), fileSize(copy));
    }
}

TEST(TvfFile, ShortWriteLeavesNoHalfRecord) {
    TvfFixture f;
    f.create();
    ASSERT_TRUE(f.append(10, 0, 1));
    {
        FileSizeLimit limit(34 + 28 + 10);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(f.append(10, 15, 2));
    }
    EXPECT_EQ(34 + 28, fileSize(f.path));
    EXPECT_EQ(1, f.file.recordCount());
    ASSERT_TRUE(f.append(10, 30, 3));
    EXPECT_EQ((std::vector<int>{0, 30}), f.minutes());

    // A record cut short by a power failure is dropped by the next append.
    f.file.close();
    { std::ofstream(f.path, std::ios::binary | std::ios::app) << "xxxxx"; }
    ASSERT_EQ(1, f.file.open(widePath(f.path), false));
    EXPECT_EQ(2, f.file.recordCount());
    ASSERT_TRUE(f.append(10, 45, 4));
    EXPECT_EQ((std::vector<int>{0, 30, 45}), f.minutes());
    EXPECT_NE(std::string::npos, tvPeerDump(f.path).find("trailing 0"));
}
