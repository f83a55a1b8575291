/*
 * Checks the EVA and EVE event files against an independent Python reader and writer, so that a
 * mistake made alike in reading and writing here would still show. One direction writes with
 * XCEvaFile, XCEveFile or XCLogFile and compares the peer's dump; the other has the peer write a
 * file, with damage where wanted, and reads it here. A record is made in a fixed order: newRecord,
 * then setRecordTime and the fields, then appendRecord. The file methods mostly answer 1 for
 * success and 0 for refusal, and findRecord answers an index or -1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StdTestSupport.h"
#include "datafiles/EvaFileHeader.h"
#include "datafiles/XCEvaFile.h"
#include "datafiles/XCEveFile.h"
#include "datafiles/XCLogFile.h"
#include "model/values/XCValue.h"
#include "support/FileSizeLimit.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/ScratchFolder.h"

namespace {

// The tests share one month, March 2024, and mostly its fifth day, so a case need only give the
// time of day.
XCDateTime at(int h, int mi, int s = 0, int day = 5) {
    return XCDateTime(2024, 3, day, h, mi, s, 0, 0);
}

// Runs the peer as a separate process. If it exits with anything but 0, the fixed text takes the
// place of the dump and whatever it printed is dropped.
std::string dumpOf(const std::string& kind, const std::string& path) {
    ProgramResult r =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/event_file.py", "dump", kind, path});
    return r.exitCode == 0 ? r.output : "peer failed";
}

// The peer builds the file from the JSON: the header texts, the records and, where given, the base
// year, the checksum mode, the indexes of records to damage ("bad") and stray bytes in hex after
// the last record ("tail").
bool writeWithPeer(const std::string& kind, const std::string& path, const std::string& json) {
    ProgramResult r =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/event_file.py", "write", kind, path}, json);
    return r.exitCode == 0;
}

// "record <valid> <date time> <fields>" lines of the peer's dump.
std::vector<std::string> records(const std::string& kind, const std::string& path) {
    return linesWith(dumpOf(kind, path), "record ");
}

// Stops at the first step that is refused, so a time that cannot be set never reaches
// appendRecord. The comma expression runs the two setters and then counts as true, because their
// outcome is not part of the answer.
bool appendEva(XCEvaFile& f, const XCDateTime& when, double group, double code) {
    return f.newRecord() && f.setRecordTime(when.toUnixTime()) &&
           (f.setGroup(group), f.setCode(code), true) && f.appendRecord();
}

// The same chain as appendEva for a record that has a code but no group.
bool appendEve(XCEveFile& f, const XCDateTime& when, double code) {
    return f.newRecord() && f.setRecordTime(when.toUnixTime()) && (f.setCode(code), true) && f.appendRecord();
}

// Leaves the date out, so two days with the same time of day give the same text.
std::string timeText(const XCDateTime& d) {
    char text[32];
    snprintf(text, sizeof text, "%02d:%02d:%02d", d.getHour(), d.getMinute(), d.getSecond());
    return text;
}

} // namespace

TEST(EventFile, LogFileWrittenHereIsReadByTheIndependentReader) {
    ScratchFolder dir;
    const std::string path = dir.at("Remote/2024/03/Remote 03-2024.eva");
    EvaFileHeader header("VirtualEngine", "LOGv4.04", "DrvRemoteEngineX", 2013);
    ASSERT_EQ(1, writeEvaFile(widePath(path), header));
    // The file is its header alone at this point, 34 bytes, although the three texts given are
    // longer than their places in it.
    EXPECT_EQ(34, fileSize(path));

    XCLogFile file;
    ASSERT_EQ(1, file.open(widePath(path), false));
    // Texts are cut to their fields without an error: the name keeps 10 characters, the version 6
    // and the device 12.
    EXPECT_STREQ("VirtualEng", file.getName());
    EXPECT_STREQ("LOGv4.", file.getVersion());
    EXPECT_STREQ("DrvRemoteEng", file.getDevice());
    EXPECT_EQ(2013, file.getYearBase());
    // Group and code are given as doubles but stored as signed 16-bit numbers. -32768 is the
    // lowest that fits, and a fraction is dropped, so 2.9 is stored as 2.
    EXPECT_TRUE(appendEva(file, at(10, 0), 4, 16384));
    EXPECT_TRUE(appendEva(file, at(10, 0, 1), -3, -32768));
    EXPECT_TRUE(appendEva(file, at(23, 59, 59, 31), 70000, 2.9)); // 70000 keeps its low 16 bits
    EXPECT_EQ(3, file.recordCount());
    file.close();

    const std::string dump = dumpOf("eva", path);
    EXPECT_EQ(linesWith(dump, "header"),
              std::vector<std::string>{"header VirtualEng|LOGv4.|DrvRemoteEng mode 0 base 2013 True"});
    // The third group reads 4464 because 70000 - 65536 = 4464.
    EXPECT_EQ(linesWith(dump, "record"),
              (std::vector<std::string>{"record True 2024-03-05 10:00:00 4 16384",
                                        "record True 2024-03-05 10:00:01 -3 -32768",
                                        "record True 2024-03-31 23:59:59 4464 2"}));
}

// Opening depends on the checksum mode in the header: an EVA file may have mode 0 or 1, an EVE
// file only mode 0. A refused file must be left closed, and the remaining checks are then skipped.
TEST(EventFile, FilesOfTheIndependentWriterAreReadHere) {
    struct Case {
        const char* kind;
        int mode;
        bool opens;
    } cases[] = {{"eva", 0, true}, {"eva", 1, true}, {"eva", 2, false}, {"eve", 0, true}, {"eve", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " mode " + std::to_string(c.mode));
        ScratchFolder dir;
        const std::string path = dir.at(std::string("d.") + c.kind);
        const bool eva = std::string(c.kind) == "eva";
        const std::string rows = eva ? R"([["2024-03-05 09:00:00", 1, 7], ["2024-03-05 09:10:00", 2, -5],
                                          ["2024-03-05 09:20:00", 9, 4098], ["2024-03-05 09:30:00", 4, 3]])"
                                     : R"([["2024-03-05 09:00:00", 7], ["2024-03-05 09:10:00", 250],
                                          ["2024-03-05 09:20:00", 3], ["2024-03-05 09:30:00", 0]])";
        // Record 0 and the last whole record are damaged, and a partial
        // record follows: first and last come from the valid ones.
        ASSERT_TRUE(writeWithPeer(
            c.kind, path,
            R"({"name": "DrvX", "version": "v1", "device": "Dev", "base": 24, "mode": )" +
                std::to_string(c.mode) + R"(, "records": )" + rows + R"(, "bad": [0, 3], "tail": "0102"})"));
        // Both kinds are handled through their common base, and the later casts go by the same eva
        // flag that chose the type here.
        std::unique_ptr<XCTimedRecordFile> file;
        if (eva)
            file.reset(new XCEvaFile(true));
        else
            file.reset(new XCEveFile(true));
        ASSERT_EQ(c.opens ? 1 : 0, file->open(widePath(path), true));
        if (!c.opens) {
            EXPECT_FALSE(file->isOpen());
            continue;
        }
        // The header holds 24 as its base year, which is read as 2024.
        EXPECT_EQ(2024, file->getYearBase());
        // Damaged records still count and keep their index, but the partial one does not: four
        // whole records give 4. The first date is therefore that of record 1 and the last that of
        // record 2.
        EXPECT_EQ(4, file->recordCount());
        EXPECT_EQ(at(9, 10), file->firstRecordDate());
        EXPECT_EQ(at(9, 20), file->lastRecordDate());
        // A damaged record and an index past the end give the same answer, 0, so a caller cannot
        // tell them apart by it.
        EXPECT_EQ(0, file->readRecord(0));
        EXPECT_EQ(0, file->readRecord(3));
        EXPECT_EQ(0, file->readRecord(4));
        ASSERT_EQ(1, file->readRecord(1));
        XCDateTime d;
        file->getRecordDate(d);
        EXPECT_EQ(at(9, 10), d);
        if (eva) {
            auto* f = static_cast<XCEvaFile*>(file.get());
            EXPECT_EQ(2, f->group());
            EXPECT_EQ(-5, f->code());
            // Record 2 has group 9 and code 4098, for which textNumber gives 36033. The record's
            // text is a key made from that number, not the wording itself.
            ASSERT_EQ(1, f->readRecord(2));
            XCValue text;
            f->getRecordText(text);
            EXPECT_STREQ("<textId>IDS_36033</textId>", text.getString());
        } else {
            auto* f = static_cast<XCEveFile*>(file.get());
            EXPECT_EQ(250, f->code());
        }
    }
}

// With no record to point at, the dates come back invalid, and mode 2 of findRecord, which
// otherwise falls back to the last record for a late date, has to give -1 as mode 1 does.
TEST(EventFile, HeaderOnlyFileHasNoRecordsToFind) {
    ScratchFolder dir;
    const std::string path = dir.at("e.eva");
    ASSERT_EQ(1, writeEvaFile(widePath(path), EvaFileHeader("DrvX", "1.0", "Dev", 2000)));
    XCEvaFile file;
    ASSERT_EQ(1, file.open(widePath(path), true));
    EXPECT_EQ(0, file.recordCount());
    EXPECT_FALSE(file.firstRecordDate().isValid());
    EXPECT_FALSE(file.lastRecordDate().isValid());
    for (int mode : {1, 2})
        for (const XCDateTime& d : {at(0, 0, 0, 1), at(12, 0)})
            EXPECT_EQ(-1, file.findRecord(d, mode));
    // Read-only: nothing can be built.
    EXPECT_EQ(0, file.newRecord());
}

// An EVA file grows only at its end, so with the flag true a record must be later than the last
// one. The refused appends must also leave no trace, which the dates, the search and the final
// dump confirm.
TEST(EventFile, EvaAppendsStayInTimeOrderWithinOneOpening) {
    ScratchFolder dir;
    const std::string path = dir.at("a.eva");
    ASSERT_EQ(1, writeEvaFile(widePath(path), EvaFileHeader("DrvX", "1.0", "Dev", 2000)));
    XCEvaFile file(true);
    ASSERT_EQ(1, file.open(widePath(path), false));
    EXPECT_TRUE(appendEva(file, at(10, 0), 1, 1));
    EXPECT_FALSE(appendEva(file, at(10, 0), 1, 2)); // equal to the last
    EXPECT_FALSE(appendEva(file, at(9, 30), 1, 3)); // earlier than the last
    EXPECT_TRUE(appendEva(file, at(10, 5), 1, 4));
    EXPECT_EQ(at(10, 0), file.firstRecordDate());
    EXPECT_EQ(at(10, 5), file.lastRecordDate());
    // The 10:05 record has index 1, directly after 10:00. Had one of the two refused records been
    // stored, it would lie at 2.
    EXPECT_EQ(1, file.findRecord(at(10, 1), 1));
    // A record read back cannot be rewritten in place.
    ASSERT_EQ(1, file.readRecord(0));
    // readRecord makes record 0 the current one, so setCode changes only what is in memory.
    // appendRecord needs a newRecord before it and refuses here.
    file.setCode(9);
    EXPECT_EQ(0, file.appendRecord());
    // Times the packed stamp cannot hold are refused, and so is a record
    // whose time was never set.
    ASSERT_EQ(1, file.newRecord());
    // The years 2000 to 2063 fit. These two dates lie just outside on either side, and the last
    // second of 2063 is accepted further down.
    EXPECT_EQ(0, file.setRecordTime(XCDateTime(1999, 12, 31, 23, 0, 0, 0, 0).toUnixTime()));
    EXPECT_EQ(0, file.setRecordTime(XCDateTime(2064, 1, 1, 0, 0, 0, 0, 0).toUnixTime()));
    file.setCode(5);
    EXPECT_EQ(0, file.appendRecord());
    file.close();

    // With the flag false a time equal to the last one is taken, so 10:05 goes in a second time,
    // behind the record that was already there.
    XCEvaFile equalAllowed(false);
    ASSERT_EQ(1, equalAllowed.open(widePath(path), false));
    EXPECT_TRUE(appendEva(equalAllowed, at(10, 5), 2, 2));
    EXPECT_TRUE(appendEva(equalAllowed, XCDateTime(2063, 12, 31, 23, 59, 59, 0, 0), 2, 3));
    equalAllowed.close();
    EXPECT_EQ(records("eva", path), (std::vector<std::string>{"record True 2024-03-05 10:00:00 1 1",
                                                              "record True 2024-03-05 10:05:00 1 4",
                                                              "record True 2024-03-05 10:05:00 2 2",
                                                              "record True 2063-12-31 23:59:59 2 3"}));
}

// Unlike an EVA file, an EVE file takes a record earlier than its last one and moves the later
// ones up. The limit is what the file held at open: with 08:00 there, 08:00 and 07:00 are refused
// while 09:30 is sorted in before 10:00. Records of equal time keep the order in which they were
// appended, so code 3 stays before code 4.
TEST(EventFile, EveSortsLateRecordsIn) {
    struct Case {
        const char* existing; // records of the file at open
        std::vector<std::pair<XCDateTime, int>> appends;
        std::vector<bool> accepted;
        std::vector<std::string> expected;
    } cases[] = {
        {R"([["2024-03-05 08:00:00", 1]])",
         {{at(10, 0), 2}, {at(9, 30), 3}, {at(9, 30), 4}, {at(8, 0), 5}, {at(7, 0), 6}},
         {true, true, true, false, false},
         {"record True 2024-03-05 08:00:00 1", "record True 2024-03-05 09:30:00 3",
          "record True 2024-03-05 09:30:00 4", "record True 2024-03-05 10:00:00 2"}},
        // An empty file at open: the second record already needs sorting in.
        {"[]",
         {{at(10, 0), 2}, {at(9, 30), 3}},
         {true, true},
         {"record True 2024-03-05 09:30:00 3", "record True 2024-03-05 10:00:00 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existing);
        ScratchFolder dir;
        const std::string path = dir.at("k.eve");
        ASSERT_TRUE(
            writeWithPeer("eve", path,
                          std::string(R"({"name": "DrvQ", "version": "1", "device": "D", "records": )") +
                              c.existing + "}"));
        XCEveFile file(true);
        ASSERT_EQ(1, file.open(widePath(path), false));
        for (size_t i = 0; i < c.appends.size(); ++i)
            EXPECT_EQ(c.accepted[i], appendEve(file, c.appends[i].first, c.appends[i].second)) << i;
        EXPECT_EQ(static_cast<int>(c.expected.size()), file.recordCount());
        // 10:00 has to remain the last record, at index 3 of 4 in the first case and 1 of 2 in the
        // second. A result of -1 would turn into a huge unsigned number here and fail the
        // comparison.
        EXPECT_EQ(c.expected.size() - 1, static_cast<size_t>(file.findRecord(at(10, 0), 1)));
        // The last date follows the order of the file and not that of the appends, since the last
        // accepted append was for 09:30.
        EXPECT_EQ("10:00:00", timeText(file.lastRecordDate()));
        file.close();
        EXPECT_EQ(c.expected, records("eve", path));
    }
}

// The modes differ only outside the range of the records. Before the first one, mode 1 gives 0 and
// mode 2 gives -1; after the last one, mode 1 gives -1 and mode 2 the last index, 5. Between them
// both give the next valid record, so 10:15 skips the damaged record 2 and finds record 3, which
// has the same time. A mode of 3 finds nothing.
TEST(EventFile, FindRecordGivesTheFirstValidRecordAtOrAfterTheDate) {
    ScratchFolder dir;
    const std::string path = dir.at("f.eva");
    ASSERT_TRUE(writeWithPeer("eva", path, R"({"name": "N", "version": "1", "device": "D", "records": [
        ["2024-03-05 10:00:00", 0, 0], ["2024-03-05 10:10:00", 0, 1], ["2024-03-05 10:20:00", 0, 2],
        ["2024-03-05 10:20:00", 0, 3], ["2024-03-05 10:30:00", 0, 4], ["2024-03-05 10:40:00", 0, 5]],
        "bad": [2]})"));
    XCEvaFile file;
    ASSERT_EQ(1, file.open(widePath(path), true));
    struct Case {
        XCDateTime date;
        int mode1, mode2;
    } cases[] = {
        {at(9, 0), 0, -1},  {at(10, 0), 0, 0},  {at(10, 5), 1, 1},
        {at(10, 10), 1, 1}, {at(10, 15), 3, 3}, {at(10, 20), 3, 3},
        {at(10, 25), 4, 4}, {at(10, 40), 5, 5}, {at(10, 40, 1), -1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(timeText(c.date));
        EXPECT_EQ(c.mode1, file.findRecord(c.date, 1));
        EXPECT_EQ(c.mode2, file.findRecord(c.date, 2));
        EXPECT_EQ(-1, file.findRecord(c.date, 3));
    }
}

// The period includes its start and excludes its end: 10:10 to 10:30 removes the records of 10:10
// and 10:20 and keeps 10:30, and 8:00 to 10:00 removes nothing. A period that holds no record
// still counts as success, whereas an invalid end date gives 0 and leaves the file as it is.
TEST(EventFile, DeleteRemovesExactlyThePeriod) {
    struct Case {
        XCDateTime from, to;
        int result;
        std::vector<int> kept; // codes left
    } cases[] = {
        {at(10, 10), at(10, 30), 1, {0, 3, 4}},
        {at(10, 10), at(10, 10), 1, {0, 1, 2, 3, 4}}, // empty period
        {at(10, 11), at(10, 19), 1, {0, 1, 2, 3, 4}}, // between two records
        {at(10, 40), at(10, 50), 1, {0, 1, 2, 3}},    // only the last
        {at(10, 15), at(23, 0), 1, {0, 1}},           // beyond the last
        {at(8, 0), at(10, 0), 1, {0, 1, 2, 3, 4}},    // before the first
        {at(8, 0), at(23, 0), 1, {}},
        {at(10, 10), XCDateTime(), 0, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(timeText(c.from) + " " + timeText(c.to));
        ScratchFolder dir;
        const std::string path = dir.at("x.eve");
        ASSERT_TRUE(writeWithPeer("eve", path, R"({"name": "N", "version": "1", "device": "D", "records": [
            ["2024-03-05 10:00:00", 0], ["2024-03-05 10:10:00", 1], ["2024-03-05 10:20:00", 2],
            ["2024-03-05 10:30:00", 3], ["2024-03-05 10:40:00", 4]]})"));
        XCEveFile file;
        ASSERT_EQ(1, file.open(widePath(path), false));
        EXPECT_EQ(c.result, file.deleteRecords(c.from, c.to));
        // The same object stays usable after the delete, and the peer reads the shortened file
        // while it is still open here, so the change has to be on disk by then.
        EXPECT_TRUE(file.isOpen());
        EXPECT_EQ(static_cast<int>(c.kept.size()), file.recordCount());
        std::vector<int> kept;
        // The code is the last field of a dump line: "record True 2024-03-05 10:20:00 2" gives 2.
        for (const std::string& line : records("eve", path))
            kept.push_back(std::stoi(line.substr(line.rfind(' ') + 1)));
        EXPECT_EQ(c.kept, kept);
    }
}

TEST(EventFile, ReadOnlyFileIsNotChangedByDelete) {
    ScratchFolder dir;
    const std::string path = dir.at("r.eva");
    ASSERT_TRUE(writeWithPeer(
        "eva", path,
        R"({"name": "N", "version": "1", "device": "D", "records": [["2024-03-05 10:00:00", 0, 0]]})"));
    XCEvaFile file;
    ASSERT_EQ(1, file.open(widePath(path), true));
    EXPECT_EQ(0, file.deleteRecords(at(0, 0), at(23, 0)));
    EXPECT_EQ(1, file.recordCount());
    // After the refused delete the object can still open its file again.
    EXPECT_EQ(1, file.reopen());
}

// An append either goes in whole or leaves the old bytes, and this has to hold for an EVE file
// too, where sorting a record in also moves records that are already stored. The object must also
// recover without being opened again.
TEST(EventFile, FailedWriteLeavesTheFileAsItWas) {
    for (const char* kind : {"eva", "eve"}) {
        SCOPED_TRACE(kind);
        ScratchFolder dir;
        const std::string path = dir.at(std::string("w.") + kind);
        const bool eva = std::string(kind) == "eva";
        // Both kinds start from a header made by writeEvaFile, which XCEveFile opens as well.
        ASSERT_EQ(1, writeEvaFile(widePath(path), EvaFileHeader("N", "1", "D", 2000)));
        std::unique_ptr<XCTimedRecordFile> file;
        if (eva)
            file.reset(new XCEvaFile());
        else
            file.reset(new XCEveFile());
        ASSERT_EQ(1, file->open(widePath(path), false));
        // Gives both kinds the same call. The EVA record gets group 1, and the EVE record has no
        // group to set.
        auto append = [&](const XCDateTime& when, int code) {
            return eva ? appendEva(*static_cast<XCEvaFile*>(file.get()), when, 1, code)
                       : appendEve(*static_cast<XCEveFile*>(file.get()), when, code);
        };
        ASSERT_TRUE(append(at(10, 0), 1));
        ASSERT_TRUE(append(at(10, 20), 2));
        // The file is still open, so this copy relies on each append having reached the disk when
        // it returned.
        const std::string before = dir.read(std::string("w.") + kind);
        {
            // Room for part of one more record only: for the EVE file the
            // late record would rewrite the 10:20 record as well.
            FileSizeLimit limit(static_cast<rlim_t>(before.size() + 3));
            ASSERT_TRUE(limit.active());
            EXPECT_FALSE(append(eva ? at(10, 30) : at(10, 10), 3));
        }
        EXPECT_SAME_TEXT(before, dir.read(std::string("w.") + kind));
        EXPECT_EQ(2, file->recordCount());
        // The limit ended with the block above, and the very record that failed now goes in as the
        // third.
        EXPECT_TRUE(append(eva ? at(10, 30) : at(10, 10), 3));
        EXPECT_EQ(3u, records(kind, path).size());
    }
}

// writeEveFile refuses a path that is in use, so a caller has to move the old file away by
// backupEveFile first.
TEST(EventFile, CreationNeverOverwritesAnExistingFile) {
    ScratchFolder dir;
    const std::string path = dir.at("2024/03/d 03-2024.eve");
    ASSERT_EQ(1, writeEveFile(widePath(path), EvaFileHeader("Old", "1", "D", 2000)));
    {
        XCEveFile file;
        ASSERT_EQ(1, file.open(widePath(path), false));
        ASSERT_TRUE(appendEve(file, at(10, 0), 1));
    }
    EXPECT_EQ(0, writeEveFile(widePath(path), EvaFileHeader("New", "1", "D", 2000)));
    // 40 bytes are the old header with its one record. The refused creation must not have cut the
    // file back to a bare header.
    EXPECT_EQ(40, fileSize(path));
    // Moved aside, the file can be created anew; the backups take the free
    // digits and, once all nine exist, replace the ninth.
    for (int i = 1; i <= 10; ++i) {
        // Each round moves the file of the round before. Round 1 puts the file named Old into ev1,
        // round 9 puts Gen8 into ev9, and round 10 replaces that by Gen9, which leaves Gen10 as
        // the current file.
        ASSERT_EQ(1, backupEveFile(widePath(path)));
        ASSERT_EQ(1, writeEveFile(widePath(path),
                                  EvaFileHeader(("Gen" + std::to_string(i)).c_str(), "1", "D", 2000)));
    }
    EXPECT_EQ(40, fileSize(dir.at("2024/03/d 03-2024.ev1")));
    EXPECT_EQ("header Gen9|1|D mode 0 base 2000 True",
              linesWith(dumpOf("eve", dir.at("2024/03/d 03-2024.ev9")), "header")[0]);
    EXPECT_EQ("header Gen10|1|D mode 0 base 2000 True", linesWith(dumpOf("eve", path), "header")[0]);
    EXPECT_EQ(1, removeEveFile(widePath(path)));
    EXPECT_FALSE(dir.exists("2024/03/d 03-2024.eve"));
}

// Pins the mapping from codes to text numbers. Many rows sit at the edge of a run of codes, such
// as 23 and 24 in group 3, where the first has a number of its own and the second gets 33800.
TEST(EventFile, TextNumbers) {
    struct EvaCase {
        int group;
        int code;
        int text;
    } evaCases[] = {
        {0, 1, 33200 + 1},   {1, 6, 33224},       {1, 7, 33227},       {2, 0, 33800},
        {3, 3, 34424},       {3, 23, 36828},      {3, 24, 33800},      {4, 8, 36830},
        {4, 16384, 36829},   {5, 3, 36832},       {9, 4098, 36033},    {9, 28674, 36856},
        {10, 7, 36867},      {11, 0x8000, 33373}, {11, 0x8001, 33375}, {11, 0x8002, 33378},
        {11, 0xC002, 33379}, {11, 0x8013, 33412}, {11, 0x8014, 33800}, {11, 8, 34433},
        {11, 0x4003, 36997}, {11, 9, 33800},      {12, 6, 36896},      {13, 8199, 33313},
        {13, 8448, 33314},   {13, 9991, 33369},   {13, 8456, 33800},   {14, 1, 36868},
        {17, 1, 36035},      {17, 0x1001, 33801}, {17, 0, 36034},      {17, 0x1000, 33800},
        {20, 0x8023, 36968}, {20, 0x8024, 33800}, {20, 6, 36985},      {20, 19, 36933},
        {20, 20, 36969},     {20, 36, 33800},     {-1, 0, 33800},
    };
    // The cast gives the code as an unsigned 16-bit value, so 0x8000 arrives as 32768 and not as a
    // negative number.
    for (const EvaCase& c : evaCases)
        EXPECT_EQ(c.text, XCEvaFile::textNumber(c.group, static_cast<uint16_t>(c.code)))
            << c.group << "/" << c.code;

    // The name chooses the base to which the code is added: "DrvKF", "drvlu" and the empty name
    // count from 33990, so code 2 gives 33992, and the other names from 33200, so 222 gives 33422.
    // The whole name has to match, which is why "DrvKFX" with code 2 gives 33202. Code 3 for
    // "DrvKF" and 223 for "DrvX" are past the end and give 33800.
    struct EveCase {
        const char* name;
        unsigned code;
        int text;
    } eveCases[] = {
        {"DrvX", 222, 33422}, {"DrvX", 223, 33800}, {"DrvKF", 2, 33992},  {"DrvKF", 3, 33800},
        {"drvlu", 0, 33990},  {"", 1, 33991},       {"DrvKFX", 2, 33202},
    };
    for (const EveCase& c : eveCases)
        EXPECT_EQ(c.text, XCEveFile::textNumber(c.name, c.code)) << c.name << "/" << c.code;
}

// The three stray bytes are no record, so the new one has to start where they start. Comparing the
// whole dump shows that nothing of them is left and that the header still has the mode it was
// written with, which the new record must follow for the peer to find it valid.
TEST(EventFile, AppendKeepsTheChecksumModeAndReplacesAPartialRecord) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ScratchFolder dir;
        const std::string path = dir.at("m.eva");
        ASSERT_TRUE(writeWithPeer("eva", path,
                                  R"({"name": "N", "version": "1", "device": "D", "base": 2000, "mode": )" +
                                      std::to_string(mode) +
                                      R"(, "records": [["2024-03-05 10:00:00", 1, 2]], "tail": "aabbcc"})"));
        XCEvaFile file;
        ASSERT_EQ(1, file.open(widePath(path), false));
        EXPECT_EQ(mode, file.getChecksumMode());
        EXPECT_TRUE(appendEva(file, at(11, 0), 3, 4));
        file.close();
        EXPECT_EQ(dumpOf("eva", path), "header N|1|D mode " + std::to_string(mode) +
                                           " base 2000 True\n"
                                           "record True 2024-03-05 10:00:00 1 2\n"
                                           "record True 2024-03-05 11:00:00 3 4\n");
    }
}

// A record's text is the key of its kind, a colon and a detail chosen by the code. In the M-S and
// M-E details the low four bits plus one give the last digit and the bits above them the digit
// after M: 1553 is 1536 + 16 + 1, so "M1-E2", and 1024 + 64 + 7 gives "M4-S8". Codes without a
// detail, such as 1028 for kind 1, get IDS_39489.
TEST(EventFile, LogRecordTextsGiveTheKeysOfTheirKindAndCode) {
    const struct {
        unsigned kind;
        unsigned code;
        const char* detail;
    } cases[] = {
        {0, 0, "<textId>IDS_39495</textId>"},
        {0, 6, "<textParams><textId>IDS_39498</textId><paramInteger>2</paramInteger></textParams>"},
        {0, 3, "<textParams><textId>IDS_39497</textId><paramInteger>2</paramInteger></textParams>"},
        {0, 11, "<textId>IDS_39501</textId>"},
        {0, 10, "<textId>IDS_39489</textId>"},
        {1, 12, "<textId>IDS_39516</textId>"},
        {1, 17, "<textId>IDS_39092</textId>"},
        {1, 24, "<textId>IDS_39535</textId>"},
        {1, 1553, "<textStr>M1-E2</textStr>"},
        {1, 1024 + 3, "<textStr>M0-S4</textStr>"},
        {1, 1028, "<textId>IDS_39489</textId>"},
        {1, 1536 + 2, "<textId>IDS_39489</textId>"},
        {1, 1024 + 64 + 7, "<textStr>M4-S8</textStr>"},
        {2, 2, "<textId>IDS_39519</textId>"},
        {3, 115, "<textParams><textId>IDS_39543</textId><paramInteger>4</paramInteger></textParams>"},
        {3, 116, "<textId>IDS_39489</textId>"},
        {4, 2065, "<textParams><textId>IDS_39521</textId><paramStr>M1-S2</paramStr></textParams>"},
        {4, 3072, "<textParams><textId>IDS_39523</textId><paramStr>M0-S1</paramStr></textParams>"},
        {4, 4096, "<textId>IDS_39489</textId>"},
        {9, 5, "<textId>IDS_39489</textId>"},
    };
    const char* groups[] = {"IDS_39490", "IDS_39491", "IDS_39492", "IDS_39493", "IDS_39494"};
    for (const auto& c : cases) {
        // The list holds kinds 0 to 4, so the test must come before the index. Kind 9 takes
        // IDS_39488 instead of reading past the end.
        const std::string expected = std::string("<textId>") + (c.kind <= 4 ? groups[c.kind] : "IDS_39488") +
                                     "</textId><textStr>: </textStr>" + c.detail;
        EXPECT_STREQ(XCLogFile::recordText(c.kind, c.code).data(), expected.c_str())
            << c.kind << " " << c.code;
    }

    // Read from a record: the kind and code are the record's 16-bit fields.
    ScratchFolder dir;
    const std::string path = dir.at("L 03-2024.eva");
    ASSERT_EQ(1, writeEvaFile(widePath(path), EvaFileHeader("VirtualEngine", "LOGv4.04", "R", 2013)));
    XCLogFile log;
    ASSERT_EQ(log.open(widePath(path), false), 1);
    // Kind 4 with code 2065 is also a row of the table above. Here the two values pass through the
    // record's group and code, and have to give the same "M1-S2".
    ASSERT_TRUE(appendEva(log, at(1, 0), 4, 2065));
    ASSERT_EQ(log.readRecord(0), 1);
    XCValue text;
    log.getRecordText(text);
    EXPECT_NE(std::string(text.getString()).find("<paramStr>M1-S2</paramStr>"), std::string::npos);
}
