#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../compact/CompactHistoryTest.h"
#include "TransducerSlaveTest.h"
#include "platform/XCHostPath.h"

// The monthly STD files of the ZEFOK and DOMOD current transducers: the
// layout a driver writes (read by the independent reader of
// tests/peers/std_file.py) and the records read back through a record set.

namespace {

// The month file a driver writes now, dumped by the independent reader.
template <class Driver> std::string transducerNewFileDump(Driver& d) {
    wchar_t path[1024];
    path[0] = 0;
    d.getDataFilePath(path, 1024, XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0), 0);
    if (!d.createStdFile(XCWString(path)))
        return "";
    XCString narrow;
    wideToUtf8(narrow, XCWString(path));
    const ProgramResult r = runProgram(
        {"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", XCHostPath::map(narrow.data())});
    return r.exitCode == 0 ? r.output : "";
}

// The words of the dump's line that starts with the key ("codes").
std::vector<std::string> transducerDumpWords(const std::string& dump, const std::string& key) {
    std::istringstream in(dump);
    std::vector<std::string> words;
    for (std::string l; std::getline(in, l);)
        if (l.compare(0, key.size() + 1, key + " ") == 0) {
            std::istringstream w(l.substr(key.size() + 1));
            for (std::string word; w >> word;)
                words.push_back(word);
        }
    return words;
}

double transducerStamp(int year, int month, int day, int hour, int minute, int second) {
    return static_cast<double>(
        packTimestamp(XCDateTime(year, month, day, hour, minute, second, 0, 0).toUnixTime(), 2000));
}

// The record codes a file of the blocks holds, as the reader prints them:
// the date, then `count` codes from stride x b + 1 for each block.
std::vector<std::string> transducerExpectedCodes(const std::vector<int>& blocks, int stride, int count) {
    std::vector<std::string> codes = {"1139"};
    for (int b : blocks)
        for (int k = 1; k <= count; ++k) {
            char text[8];
            std::snprintf(text, sizeof text, "%04x", stride * b + k);
            codes.push_back(text);
        }
    return codes;
}

class ZefokHistory : public CompactHistoryTest<XCDriverDeviceZEFOK> {
protected:
    ZefokHistory()
        : CompactHistoryTest("ZEFOK", "DrvZEFOK", "[20780,2000],[20790,900],[8512,-3],[8513,-3]") {}
};

} // namespace

// A new month's file: the name, the store period (310) and the 63 scale
// items of value -3, then the record date and the stored variables of the
// enabled blocks only (19 a ZEFOK block, 9 a DOMOD block), never the
// digital inputs, "MAT", "NPER" or the sensors.
TEST_F(ZefokAgainstSlave, NewFileHoldsTheEnabledBlocks) {
    startSlave(TransducerFixture());
    auto d = makeDriver();
    cycle(*d);
    const std::string dump = transducerNewFileDump(*d);
    ASSERT_NE("", dump);
    EXPECT_NE(std::string::npos, dump.find("name DrvZEFOK\nversion Alpha\n")) << dump;
    const std::vector<std::string> header = transducerDumpWords(dump, "header");
    ASSERT_EQ(2u * 65, header.size()) << dump;
    EXPECT_EQ("5136", header[2]) << dump;
    EXPECT_EQ("10", header[3]) << dump;
    for (size_t i = 4; i < header.size(); i += 2)
        EXPECT_EQ("-3", header[i + 1]) << header[i];
    for (const char* item : {"header 2140 -3", "header 2141 -3", "header 21aa -3", "header 21d2 -3",
                             "header 2fad -3", "header 2fae -3", "header 2fb7 -3", "header 2fc8 -3"})
        EXPECT_NE(std::string::npos, dump.find(item)) << item;
    EXPECT_EQ(transducerExpectedCodes({0, 1, 2, 4}, 22, 19), transducerDumpWords(dump, "codes"));
}

TEST_F(DomodAgainstSlave, NewFileHoldsTheEnabledBlocks) {
    TransducerFixture fixture;
    fixture.serial = 1111111111u;
    fixture.moduleCount = 1;
    fixture.numbers = {3};
    startSlave(fixture);
    auto d = makeDriver();
    cycle(*d);
    const std::string dump = transducerNewFileDump(*d);
    EXPECT_NE(std::string::npos, dump.find("name DrvDOMOD\nversion Alpha\n")) << dump;
    EXPECT_EQ(transducerExpectedCodes({0, 2}, 11, 9), transducerDumpWords(dump, "codes")) << dump;
}

// A file made while only module 2 was present holds blocks 0 and 1: rows
// come at the start of their period (seconds cut to a multiple of 5), a
// row at the end of the query is left out, module 5's block and the
// digital inputs get no value.
TEST_F(ZefokHistory, RowsAtThePeriodStartOnlyForTheFilesBlocks) {
    writeCompactMonth(2024, 5, {word(L"AI1"), word(L"VI"), word(L"M01AI1")},
                      {{transducerStamp(2024, 5, 2, 10, 15, 3), 12345, 2301, 500},
                       {transducerStamp(2024, 5, 2, 10, 30, 7), 12000, 2302, 600},
                       {transducerStamp(2024, 5, 2, 11, 15, 3), 1, 1, 1}});
    const AnalyserLoadedRows loaded =
        loadRows({L"AI1", L"VI", L"M01AI1", L"M04AI1", L"M01DI1"}, XCDateTime(2024, 5, 2, 10, 0, 0, 0, 0),
                 XCDateTime(2024, 5, 2, 11, 0, 0, 0, 0));
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(2u, loaded.rows.size());
    EXPECT_EQ(XCDateTime(2024, 5, 2, 10, 0, 0, 0, 0).toUnixSeconds(), loaded.rows[0].date.toUnixSeconds());
    EXPECT_EQ(XCDateTime(2024, 5, 2, 10, 15, 5, 0, 0).toUnixSeconds(), loaded.rows[1].date.toUnixSeconds());
    double v = 0;
    ASSERT_TRUE(loaded.rows[0].number(0, v));
    EXPECT_NEAR(12.345, v, 1e-9);
    ASSERT_TRUE(loaded.rows[1].number(2, v));
    EXPECT_NEAR(0.6, v, 1e-9);
    for (const auto& row : loaded.rows) {
        EXPECT_FALSE(row.number(3, v));
        EXPECT_FALSE(row.number(4, v));
    }
}

// A file without the record date gives nothing.
TEST_F(ZefokHistory, FileWithoutRecordDateGivesNothing) {
    wchar_t path[1024];
    path[0] = 0;
    driver->getDataFilePath(path, 1024, XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0), 0);
    XCString narrow;
    wideToUtf8(narrow, XCWString(path));
    const std::string host = XCHostPath::map(narrow.data());
    std::filesystem::create_directories(host.substr(0, host.rfind('/')));
    const ProgramResult r =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", host},
                   "{\"name\":\"DrvZEFOK\",\"version\":\"Alpha\",\"header\":[[20780,2000],[20790,900]],"
                   "\"records\":{\"codes\":[1],\"rows\":[[12345]]}}");
    ASSERT_EQ(0, r.exitCode) << r.output;
    const AnalyserLoadedRows loaded =
        loadRows({L"AI1"}, XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0), XCDateTime(2024, 5, 31, 0, 0, 0, 0, 0));
    EXPECT_TRUE(loaded.rows.empty());
}

// A module found after the month's file was made adds no columns to it:
// the records go on in the same file, which keeps its layout.
TEST_F(ZefokAgainstSlave, ModuleAddedLaterKeepsTheMonthsFile) {
    TransducerFixture one;
    one.moduleCount = 1;
    one.numbers = {2};
    startSlave(one);
    auto d = makeDriver();
    cycle(*d);
    const XCDateTime first(2024, 5, 2, 10, 0, 0, 0, 0);
    d->prepareStoreRecord();
    d->writeStdRecord(first);
    startSlave(TransducerFixture());
    ASSERT_TRUE(d->identify(&line, false));
    d->prepareStoreRecord();
    d->writeStdRecord(first + XCTimeSpan(0, 0, 0, 10, 0, 0));

    wchar_t path[1024];
    path[0] = 0;
    d->getDataFilePath(path, 1024, first, 0);
    XCString narrow;
    wideToUtf8(narrow, XCWString(path));
    const std::string host = XCHostPath::map(narrow.data());
    const ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", host});
    ASSERT_EQ(0, r.exitCode) << r.output;
    EXPECT_EQ(transducerExpectedCodes({0, 1}, 22, 19), transducerDumpWords(r.output, "codes"));
    size_t records = 0;
    for (size_t at = r.output.find("\nrecord "); at != std::string::npos;
         at = r.output.find("\nrecord ", at + 1))
        ++records;
    EXPECT_EQ(2u, records) << r.output;
    EXPECT_FALSE(std::filesystem::exists(host.substr(0, host.size() - 1) + "1"));
}
