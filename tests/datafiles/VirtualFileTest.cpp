/*
 * Exercises XCVirtualFile and writeVirtualFile() on .std data files and their .istd index files:
 * creation, appending, searching, deleting a period, and opening cut or mismatched files. A Python
 * peer, run as a separate program, writes input files from JSON and dumps what the class wrote, so
 * a format error shared by the class's own reading and writing would still show. Records are
 * numbered by date through the index, while the data file keeps them in the order of appending. A
 * file is created first and then opened, and the fixture's append() needs it opened for writing.
 */
#include "datafiles/XCVirtualFile.h"

#include <cfloat>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "StdTestSupport.h"
#include "datafiles/VirtualFileLayout.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/XCLogSystem.h"
#include "support/FileSizeLimit.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/ScratchFolder.h"

namespace {

// 2024-03-05 10:00:00 UTC and the quarter hours after it.
constexpr double kBase = 1709632800.0;
// quarter(2) is 1709632800 + 1800 = 1709634600, the form in which dates appear in the dumps.
double quarter(int k) {
    return kBase + 900.0 * k;
}
XCDateTime at(double unixTime) {
    return XCDateTime(unixTime);
}

std::string virtualDump(const std::string& path) {
    ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/virtual_file.py", "dump", path});
    // A failing peer yields a text without record or entry lines, so comparisons with expected
    // lines fail instead of reading half a dump.
    return r.exitCode == 0 ? r.output : "peer failed";
}

bool virtualWrite(const std::string& path, const std::string& json) {
    ProgramResult r =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/virtual_file.py", "write", path}, json);
    return r.exitCode == 0;
}

// The peer's JSON for records at the given quarter hours, each holding the
// pair (1, k).
std::string recordsJson(const std::vector<int>& quarters, const std::string& tail = "") {
    // For {1, 2} the records are [1709633700, [[1, 1]]] and [1709634600, [[1, 2]]]. The value
    // repeats the quarter, so getValue(1) tells a test which record it has. The tail is hex text
    // for raw bytes behind the last record.
    std::string json = "{\"period\": 900, \"name\": \"Dev\", \"records\": [";
    for (size_t i = 0; i < quarters.size(); ++i) {
        json += i ? ", " : "";
        json += "[" + std::to_string(static_cast<long long>(quarter(quarters[i]))) + ", [[1, " +
                std::to_string(quarters[i]) + "]]]";
    }
    return json + "], \"tail\": \"" + tail + "\"}";
}

// The dates of the records the peer finds, in file order, as quarter hours.
std::vector<int> peerRecordQuarters(const std::string& dump) {
    std::vector<int> out;
    for (const std::string& line : linesWith(dump, "record ")) {
        double date = 0;
        long pos = 0, size = 0;
        // Place and size stand before the date and have to be read past. 1709634600 gives (date -
        // kBase) / 900 = 2.
        sscanf(line.c_str(), "record %ld %ld %lf", &pos, &size, &date);
        out.push_back(static_cast<int>((date - kBase) / 900.0));
    }
    return out;
}

// The same for the index entries, in the order of the index, so that a test can compare the index
// on disk with the data file.
std::vector<int> peerEntryQuarters(const std::string& dump) {
    std::vector<int> out;
    for (const std::string& line : linesWith(dump, "entry ")) {
        double date = 0;
        sscanf(line.c_str(), "entry %lf", &date);
        out.push_back(static_cast<int>((date - kBase) / 900.0));
    }
    return out;
}

std::string indexOf(const std::string& path) {
    // Puts an "i" behind the last dot: c.std gives c.istd.
    return path.substr(0, path.rfind('.') + 1) + "i" + path.substr(path.rfind('.') + 1);
}

struct VirtualFixture {
    ScratchFolder dir;
    std::string path = dir.at("2024/03/Dev 03-2024.std");
    XCVirtualFile file;

    // Writes the header and an empty index but leaves the file closed, so the tests open it
    // themselves. The name takes two bytes per character, so "Dev1" makes a header of 18 + 8 = 26
    // bytes.
    bool create() {
        VirtualFileLayout layout(L"1.0");
        layout.addVariable(900);
        layout.addNamedVariable(L"Dev1");
        return writeVirtualFile(widePath(path), layout);
    }
    bool append(double date, const std::vector<std::pair<int, double>>& values) {
        // newRecord() has to come first and gives false on a file opened for reading. It is not
        // told the date, so a date already in the file is refused by appendRecord().
        if (!file.newRecord())
            return false;
        file.setRecordDate(date);
        for (const auto& v : values)
            file.addValue(v.first, v.second);
        return file.appendRecord();
    }
};

} // namespace

TEST(VirtualFile, WrittenRecordsAreReadByAnIndependentReader) {
    VirtualFixture f;
    ASSERT_TRUE(f.create());
    EXPECT_EQ(26, fileSize(f.path));
    EXPECT_EQ(0, fileSize(indexOf(f.path)));
    struct stat st;
    ASSERT_EQ(0, stat(f.path.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);

    ASSERT_EQ(1, f.file.open(widePath(f.path), false));
    EXPECT_EQ(26, f.file.getHeaderLength());
    EXPECT_EQ(900, f.file.dataVersion());
    // DBL_MIN stands for "no value", here before any record was started or read. A stored 0
    // therefore differs from a missing value.
    EXPECT_EQ(DBL_MIN, f.file.getValue(7));
    ASSERT_TRUE(f.append(quarter(2), {{7, 1.5}, {9, 2.5}}));
    // Out of date order: stored at the end, listed first by the index.
    ASSERT_TRUE(f.append(quarter(0), {{7, -3.25}}));
    // A record with a date only is not written.
    ASSERT_TRUE(f.append(quarter(1), {}));
    const long size = fileSize(f.path);
    // A date already in the file is refused and nothing is written.
    EXPECT_FALSE(f.append(quarter(2), {{7, 4.0}}));
    EXPECT_EQ(size, fileSize(f.path));
    EXPECT_EQ(2, f.file.recordCount());
    f.file.close();

    const std::string dump = virtualDump(f.path);
    EXPECT_EQ((std::vector<std::string>{"format 1.0", "period 900", "name Dev1", "header 26"}),
              (std::vector<std::string>{linesWith(dump, "format")[0], linesWith(dump, "period")[0],
                                        linesWith(dump, "name")[0], linesWith(dump, "header")[0]}));
    // A record line gives place, size and date. The size counts 8 bytes of date and 12 per pair
    // but not its own 4-byte word: 8 + 2 * 12 = 32, so the next record starts at 26 + 4 + 32 = 62.
    EXPECT_EQ((std::vector<std::string>{"record 26 32 1709634600.0 7=1.5 9=2.5",
                                        "record 62 20 1709632800.0 7=-3.25"}),
              linesWith(dump, "record"));
    // The last number of an entry is the place of its record. The earlier date was stored second
    // and so comes first with 62.
    EXPECT_EQ((std::vector<std::string>{"entry 1709632800.0 0 1 62", "entry 1709634600.0 0 1 26"}),
              linesWith(dump, "entry"));
    EXPECT_TRUE(linesWith(dump, "partial").empty());
}

TEST(VirtualFile, NamesBeyondSixteenBitsAreWrittenAsSurrogatePairs) {
    ScratchFolder dir;
    const std::string path = dir.at("x.std");
    VirtualFileLayout layout(L"1.0");
    layout.addVariable(60);
    layout.addNamedVariable(L"Z\U0001F600");
    ASSERT_TRUE(writeVirtualFile(widePath(path), layout));
    // Three 2-byte units: "Z" and the pair.
    EXPECT_EQ(18 + 6, fileSize(path));
    // The peer joins the two units into one character again, which takes four bytes in UTF-8.
    const std::string dump = virtualDump(path);
    EXPECT_EQ(std::vector<std::string>{"name Z\xF0\x9F\x98\x80"}, linesWith(dump, "name"));
}

TEST(VirtualFile, AFileOfTheIndependentWriterIsReadInDateOrder) {
    ScratchFolder dir;
    const std::string path = dir.at("Gm 03-2024.std");
    ASSERT_TRUE(virtualWrite(path, "{\"period\": 600, \"name\": \"Gm\", \"records\": ["
                                   "[1709635500, [[1, 10.0]]],"
                                   "[1709633700.25, [[1, 11.0], [2, 12.0], [2, 13.0]]],"
                                   "[1709634600, [[2, 0.125]]]]}"));
    XCVirtualFile file;
    ASSERT_EQ(1, file.open(widePath(path), true));
    EXPECT_EQ(3, file.recordCount());
    EXPECT_EQ(600, file.dataVersion());
    EXPECT_EQ(DBL_MIN, file.getValue(1));
    // First and last dates come in whole seconds: the record at 1709633700.25 counts as 1709633700
    // here, while recordDateValue() below keeps the fraction.
    EXPECT_EQ(at(1709633700.0), file.firstRecordDate());
    EXPECT_EQ(at(1709635500.0), file.lastRecordDate());

    ASSERT_TRUE(file.readFirstRecord());
    EXPECT_DOUBLE_EQ(1709633700.25, file.recordDateValue());
    XCDateTime date;
    ASSERT_TRUE(file.getRecordDate(date));
    EXPECT_EQ(at(1709633700.0), date);
    EXPECT_EQ(11.0, file.getValue(1));
    EXPECT_EQ(12.0, file.getValue(2)); // the first pair wins
    EXPECT_EQ(DBL_MIN, file.getValue(3));
    ASSERT_TRUE(file.readRecord(1));
    EXPECT_EQ(0.125, file.getValue(2));
    // The record read before had a value 1; reading another one must leave nothing of it behind.
    EXPECT_EQ(DBL_MIN, file.getValue(1));
    ASSERT_TRUE(file.readLastRecord());
    EXPECT_EQ(10.0, file.getValue(1));
    // Three records are numbered 0 to 2. The refusal of newRecord() has another cause: the file
    // was opened for reading.
    EXPECT_FALSE(file.readRecord(3));
    EXPECT_FALSE(file.newRecord());
}

TEST(VirtualFile, FindRecordByMode) {
    ScratchFolder dir;
    const std::string path = dir.at("f.std");
    ASSERT_TRUE(virtualWrite(path, recordsJson({1, 2, 3})));
    XCVirtualFile file;
    ASSERT_EQ(1, file.open(widePath(path), true));
    // Mode 0 wants the exact date. Between two records mode 1 gives the earlier and mode 2 the
    // later. Beyond the ends it is different: before the first record mode 1 gives that first one
    // and mode 2 gives -1, after the last record mode 2 gives that last one and mode 1 gives -1.
    struct Case {
        double date;
        int mode;
        int expected;
    } cases[] = {
        {quarter(1) + 450, 1, 0},
        {quarter(1) + 450, 2, 1},
        {quarter(1) + 450, 0, -1},
        {quarter(1) + 450, 3, -1},
        {quarter(0), 1, 0},
        {quarter(0), 2, -1},
        {quarter(4), 2, 2},
        {quarter(4), 1, -1},
        {quarter(2), 0, 1},
        {quarter(2), 1, 1},
        {quarter(2), 2, 1},
        {quarter(3), 0, 2},
        // A part of a second never matches a record exactly.
        {quarter(2) + 0.5, 1, 1},
        {quarter(2) + 0.5, 2, 2},
        {quarter(2) + 0.5, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, file.findRecord(at(c.date), c.mode)) << (c.date - kBase) << " mode " << c.mode;
}

TEST(VirtualFile, DeletingAPeriodRemovesExactlyItsRecords) {
    // The start belongs to the period and the end does not: quarter 2 to quarter 3 removes 2 and
    // keeps 3. The fourth case lies wholly between two records and removes nothing.
    struct Case {
        double from;
        double to;
        std::vector<int> kept;
    } cases[] = {
        {quarter(1) + 450, quarter(2) + 450, {1, 3, 4}},
        {quarter(1) + 450, quarter(5), {1}},
        {quarter(2), quarter(3), {1, 3, 4}},
        {quarter(2) + 1, quarter(2) + 800, {1, 2, 3, 4}},
        {quarter(0), quarter(5), {}},
    };
    for (const Case& c : cases) {
        ScratchFolder dir;
        const std::string path = dir.at("d.std");
        // Stored out of order: the period is a matter of dates, not places.
        ASSERT_TRUE(virtualWrite(path, recordsJson({3, 1, 4, 2})));
        XCVirtualFile file;
        ASSERT_EQ(1, file.open(widePath(path), false));
        // The result is 1 even when no record falls into the period, so it says that the call
        // worked, not how much was removed.
        EXPECT_EQ(1, file.deleteRecords(at(c.from), at(c.to)));
        std::vector<int> kept;
        for (int i = 0; i < file.recordCount(); ++i) {
            ASSERT_TRUE(file.readRecord(i));
            kept.push_back(static_cast<int>(file.getValue(1)));
        }
        EXPECT_EQ(c.kept, kept) << (c.from - kBase) << " to " << (c.to - kBase);
        file.close();
        // The loop above saw the class's own view; the dump checks the index as it stands on disk
        // after closing.
        const std::string dump = virtualDump(path);
        EXPECT_EQ(c.kept, peerEntryQuarters(dump));
        EXPECT_TRUE(linesWith(dump, "partial").empty());
    }
}

TEST(VirtualFile, AFileThatFailsToOpenIsLoggedAndLeftAlone) {
    ScratchFolder dir;
    initLogSystem(L"EMERG", L"CONSOLE", nullptr);
    // The four bytes of the number in the machine's own order.
    auto le = [](int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // The text is split before the second "0" because "\00" in one literal would be read as a
    // single escape. The explicit length keeps the zero bytes, at the first of which a plain C
    // string would end.
    const std::string utf16 = std::string("1\0.\0"
                                          "0\0",
                                          6);
    // Each header breaks at another place: a version text of four characters, a name length of -1,
    // a name of 40 characters with only one there, and an end before the name length. The part
    // before the name takes 4 + 6 + 4 + 4 = 18 bytes with a three-character version.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"four.std", le(4) +
                         std::string("1\0.\0"
                                     "0\0x\0",
                                     8) +
                         le(900) + le(0)},
        {"negative.std", le(3) + utf16 + le(900) + le(-1)},
        {"beyond.std", le(3) + utf16 + le(900) + le(40) + std::string("D\0", 2)},
        {"cut.std", le(3) + utf16 + le(900)},
    };
    for (const Case& c : cases) {
        dir.write(c.name, c.bytes);
        const std::string path = dir.at(c.name);
        XCVirtualFile file;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(0, file.open(widePath(path), false)) << c.name;
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, log.find("Can't setup file '" + path + "'")) << log;
        EXPECT_FALSE(file.isOpen());
        // Never created over: the bytes stay, and so does a creation attempt.
        VirtualFileLayout layout(L"1.0");
        layout.addVariable(900);
        // cut.std has only 14 bytes. Creation may replace a file too short for a header, so the
        // refusal is not expected for it.
        if (c.bytes.size() >= 18) {
            EXPECT_FALSE(writeVirtualFile(widePath(path), layout)) << c.name;
            EXPECT_SAME_TEXT(c.bytes, dir.read(c.name)) << c.name;
        }
    }
    XCVirtualFile file;
    // A missing file gets a message of its own, and opening it for reading must not bring it into
    // being.
    const std::string missing = dir.at("missing.std");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(0, file.open(widePath(missing), true));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("File '" + missing + "' doesn't exist")) << log;
    EXPECT_FALSE(dir.exists("missing.std"));
    // The log settings outlive this test, so logging is turned off again for those that follow.
    initLogSystem(L"NONE", L"", nullptr);
}

TEST(VirtualFile, CreationReplacesAStaleIndexAndOnlyACutHeader) {
    ScratchFolder dir;
    const std::string path = dir.at("new/folder/c.std");
    // This index stands for one left by an earlier file. Creation has to empty it, or its entries
    // would speak for records that the new file does not hold.
    dir.write("new/folder/c.istd", std::string(40, 'x'));
    VirtualFileLayout layout(L"1.0");
    layout.addVariable(900);
    layout.addNamedVariable(L"Dev");
    ASSERT_TRUE(writeVirtualFile(widePath(path), layout));
    EXPECT_EQ(0, fileSize(indexOf(path)));
    // A file too short for any header is the remains of a cut creation.
    dir.write("short.std", std::string(10, 'y'));
    EXPECT_TRUE(writeVirtualFile(widePath(dir.at("short.std")), layout));
    // The header replaces all 10 old bytes: 18 + 3 * 2 = 24.
    EXPECT_EQ(24, fileSize(dir.at("short.std")));
    // A file with a header is never written over.
    EXPECT_FALSE(writeVirtualFile(widePath(path), layout));
    EXPECT_EQ(24, fileSize(path));
}

TEST(VirtualFile, AHalfWrittenLastRecordIsLeftOutAndCutByTheWriter) {
    // The size word announces 32 bytes; 10 follow.
    const std::string tail = "20000000"
                             "00000000001a0000ff00";
    // Both ways have to agree. Without the index the records are gathered from the data file, and
    // the unfinished one at the end must not be counted.
    for (bool withIndex : {false, true}) {
        ScratchFolder dir;
        const std::string path = dir.at("h.std");
        ASSERT_TRUE(virtualWrite(path, recordsJson({1, 2, 3}, tail)));
        if (!withIndex) {
            ASSERT_EQ(0, unlink(indexOf(path).c_str()));
        }
        const long size = fileSize(path);

        XCVirtualFile reader;
        ASSERT_EQ(1, reader.open(widePath(path), true)) << withIndex;
        EXPECT_EQ(3, reader.recordCount());
        ASSERT_TRUE(reader.readLastRecord());
        EXPECT_EQ(3.0, reader.getValue(1));
        reader.close();
        // The reader wrote nothing: a missing index stays missing.
        EXPECT_EQ(size, fileSize(path));
        EXPECT_EQ(withIndex, dir.exists("h.istd"));
        if (withIndex) {
            EXPECT_EQ((std::vector<int>{1, 2, 3}), peerEntryQuarters(virtualDump(path)));
        }

        // Only append() of the fixture is wanted here; its own path stays unused.
        VirtualFixture writer;
        ASSERT_EQ(1, writer.file.open(widePath(path), false));
        // The opening itself cuts the 4 + 10 = 14 bytes. A record appended behind them would fall
        // into the 32 bytes announced there, and a later walk through the file would miss it.
        EXPECT_EQ(size - 14, fileSize(path));
        ASSERT_TRUE(writer.append(quarter(4), {{1, 4.0}}));
        writer.file.close();
        const std::string dump = virtualDump(path);
        EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), peerRecordQuarters(dump));
        EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), peerEntryQuarters(dump));
        EXPECT_TRUE(linesWith(dump, "partial").empty());
    }
}

TEST(VirtualFile, AStaleIndexIsRebuiltWhenARecordDoesNotMatchIt) {
    ScratchFolder dir;
    const std::string path = dir.at("s.std");
    ASSERT_TRUE(virtualWrite(path, recordsJson({1, 2})));
    // All records here hold one pair and are equally long, so the old entries still point at the
    // starts of records in the new file. Only the dates differ: the entry for quarter 1 now leads
    // to the record of quarter 0.
    const std::string oldIndex = dir.read("s.istd");
    ASSERT_TRUE(virtualWrite(path, recordsJson({0, 1, 2})));
    dir.write("s.istd", oldIndex);
    XCVirtualFile file;
    // The opening finds the index not matching the records and rebuilds it.
    ASSERT_EQ(1, file.open(widePath(path), true));
    // A count of 2 would mean that the old index was still in use.
    EXPECT_EQ(3, file.recordCount());
    ASSERT_TRUE(file.readRecord(1));
    EXPECT_EQ(1.0, file.getValue(1));
    EXPECT_DOUBLE_EQ(quarter(1), file.recordDateValue());
}

TEST(VirtualFile, AShortWriteLeavesBothFilesAsTheyWere) {
    VirtualFixture f;
    ASSERT_TRUE(f.create());
    ASSERT_EQ(1, f.file.open(widePath(f.path), false));
    ASSERT_TRUE(f.append(quarter(1), {{1, 1.0}}));
    // Both files are read while still open in the class, so appendRecord() must have written them
    // without waiting for close().
    const std::string data = f.dir.read("2024/03/Dev 03-2024.std");
    const std::string index = f.dir.read("2024/03/Dev 03-2024.istd");
    {
        // The record needs 4 + 8 + 2 * 12 = 36 bytes and 10 are allowed, so the write breaks off
        // inside it.
        FileSizeLimit limit(data.size() + 10);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(f.append(quarter(2), {{1, 2.0}, {2, 3.0}}));
    }
    EXPECT_SAME_TEXT(data, f.dir.read("2024/03/Dev 03-2024.std"));
    EXPECT_SAME_TEXT(index, f.dir.read("2024/03/Dev 03-2024.istd"));
    EXPECT_EQ(1, f.file.recordCount());
    // The same date is accepted now. Had the failed attempt left an entry in memory, this would be
    // refused as a duplicate.
    ASSERT_TRUE(f.append(quarter(2), {{1, 2.0}}));
    f.file.close();
    EXPECT_EQ((std::vector<int>{1, 2}), peerRecordQuarters(virtualDump(f.path)));
}

TEST(VirtualFile, RecordCallsWithoutAnOpenFileThrow) {
    using Domain::CoreExceptionNS::CoreException;
    XCVirtualFile file;
    // Calls that work on the current record throw without an open file. Those below, which look up
    // or delete stored records, report it by their result instead: false, -1, an invalid date or
    // 0.
    EXPECT_THROW(file.setRecordDate(kBase), CoreException);
    EXPECT_THROW(file.addValue(1, 1.0), CoreException);
    EXPECT_THROW(file.getValue(1), CoreException);
    EXPECT_THROW(file.recordDateValue(), CoreException);
    EXPECT_THROW(file.appendRecord(), CoreException);
    EXPECT_FALSE(file.readRecord(0));
    EXPECT_EQ(-1, file.findRecord(at(kBase), 1));
    EXPECT_FALSE(file.firstRecordDate().isValid());
    EXPECT_EQ(0, file.deleteRecords(at(kBase), at(kBase + 60)));
}
