#include <cmath>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "StoreTestSupport.h"
#include "datafiles/RecordStoreReport.h"
#include "datafiles/XCStdFile.h"
#include "foundation/time/PackedTimestamp.h"
#include "support/DataStopLines.h"
#include "support/FileSizeLimit.h"

// The store tick of the device base against real data files, read back with
// the independent reader of tests/peers/std_file.py.

namespace {

// The packed date the reader shows for a record dated at that time.
std::string packed(int y, int mo, int d, int h, int mi) {
    return std::to_string(static_cast<unsigned long>(packTimestamp(unixOf(y, mo, d, h, mi, 0), 2000)));
}

class StoreTick : public DriverEventsFixture {
protected:
    // Starts the model with the wall clock at the given time.
    void startAt(StoreModel& model, const XCDateTime& t) {
        FakeWallClock::set(t);
        model.start();
    }
    std::string marchFile(const char* name) {
        return data.at(std::string("2014/03/") + name + " 03-2014.std");
    }

    FakeWallClock clock;
    DataFolder data;
};

} // namespace

TEST_F(StoreTick, FirstRecordAtThePeriodEndCarriesTheAverageAndFallsBackToTheOlderCode) {
    StoreModel model(L"BOILER 2");
    startAt(model, XCDateTime(2014, 3, 5, 10, 7, 12, 0, 0));
    EXPECT_EQ(XCDateTime(2014, 3, 5, 10, 15, 0, 0, 0), model.getNextStoreTime());
    model.read(10, 5);
    model.read(20, 6);
    model.storeIfDue(XCDateTime(2014, 3, 5, 10, 14, 59, 0, 0));
    EXPECT_EQ(0, model.creations);
    model.storeIfDue(XCDateTime(2014, 3, 5, 10, 15, 0, 400, 0));
    EXPECT_EQ(1, model.creations);
    EXPECT_EQ(1, model.stored);
    EXPECT_FALSE(model.hasNewData());

    const std::string dump = dumpStdFile(marchFile("BOILER 2"));
    EXPECT_NE(std::string::npos, dump.find("name DrvTESTSTO")) << dump;
    EXPECT_NE(std::string::npos, dump.find("version Alpha")) << dump;
    EXPECT_NE(std::string::npos, dump.find(" 900")) << dump; // header item 310
    std::vector<std::string> records = recordLines(dump);
    ASSERT_EQ(1u, records.size()) << dump;
    // Date, code 1 (average of 10 and 20), code 893 (last of 2074).
    EXPECT_NE(std::string::npos, records[0].find("True " + packed(2014, 3, 5, 10, 15) + " 15.0 "))
        << records[0];
    XCStdFile file(true);
    ASSERT_EQ(1, file.open(XCWString(L"/Data/2014/03/BOILER 2 03-2014.std"), true));
    ASSERT_TRUE(file.readRecord(0));
    EXPECT_DOUBLE_EQ(6.0, file.getRecordDouble(file.findRecordVariable(893)));

    // The snapshot holds the stored variables only, in code order.
    const std::vector<StoreSnapshotEntry>& snapshot = model.getStoreSnapshot();
    ASSERT_EQ(2u, snapshot.size());
    EXPECT_EQ(1, snapshot[0].stdCode);
    EXPECT_EQ(2074, snapshot[1].stdCode);
}

TEST_F(StoreTick, DueTicksWithoutDataOrHistoryWriteNothingButMoveOn) {
    struct Case {
        const char* what;
        bool historic;
        bool reading;
    } cases[] = {{"no new data", true, false}, {"not historic", false, true}};
    for (const Case& c : cases) {
        StoreModel model(L"QUIET");
        model.setHistoric(c.historic);
        startAt(model, XCDateTime(2014, 3, 5, 10, 0, 0, 0, 0));
        if (c.reading)
            model.read(1, 1);
        model.storeIfDue(XCDateTime(2014, 3, 5, 10, 15, 0, 0, 0));
        EXPECT_EQ(XCDateTime(2014, 3, 5, 10, 30, 0, 0, 0), model.getNextStoreTime()) << c.what;
        EXPECT_FALSE(model.hasNewData()) << c.what;
        EXPECT_EQ(0, model.creations) << c.what;
        EXPECT_FALSE(data.exists("Data/2014/03/QUIET 03-2014.std")) << c.what;
    }
}

TEST_F(StoreTick, ClockJumpsGiveOneRecordPerPeriodNotOnePerTickOrNone) {
    StoreModel model(L"JUMP", 60);
    startAt(model, XCDateTime(2014, 3, 5, 10, 0, 30, 0, 0));
    // Forward by three days: the next due tick writes one record and the
    // schedule follows the new time; every later second of the same minute
    // writes nothing.
    for (int second = 0; second < 5; ++second) {
        model.read(second, second);
        model.storeIfDue(XCDateTime(2014, 3, 8, 9, 0, 10 + second, 0, 0));
    }
    EXPECT_EQ(1, model.stored);
    EXPECT_EQ(XCDateTime(2014, 3, 8, 9, 1, 0, 0, 0), model.getNextStoreTime());

    // Back by two days: the device holds its records until the clock has
    // passed its last record's period, and says so once; a record among
    // the later ones would count their increments twice.
    DataStopLines stops;
    for (int second = 0; second < 3; ++second) {
        model.read(second, second);
        model.storeIfDue(XCDateTime(2014, 3, 6, 9, 1, second, 0, 0));
    }
    EXPECT_EQ(1, model.stored);
    EXPECT_TRUE(model.hasNewData());
    EXPECT_EQ(XCDateTime(2014, 3, 8, 9, 1, 0, 0, 0), model.getNextStoreTime());
    EXPECT_EQ(1u, DataStopLines::count(
                      "Wall clock behind the records: JUMP holds its record of 2014-03-06 09:01:00 UTC"))
        << DataStopLines::all();
    model.storeIfDue(XCDateTime(2014, 3, 8, 9, 1, 0, 0, 0));
    EXPECT_EQ(2, model.stored);
    EXPECT_EQ(1u, DataStopLines::count("Records stored again after the wall clock went back (JUMP)"))
        << DataStopLines::all();

    std::vector<std::string> records = recordLines(dumpStdFile(marchFile("JUMP")));
    ASSERT_EQ(2u, records.size());
    EXPECT_NE(std::string::npos, records[0].find(packed(2014, 3, 8, 9, 0))) << records[0];
    EXPECT_NE(std::string::npos, records[1].find(packed(2014, 3, 8, 9, 1))) << records[1];
}

// A tick that comes one and a half periods late: with the wall clock
// keeping pace with the monotonic one (a long line turn, a slow write) the
// readings found before the due time keep their period's record and the
// next period follows; with a step of the wall clock the record goes to the
// new time; readings that came only after the due time are never dated
// back. Each case's two records: minute past 10:00 and average.
TEST_F(StoreTick, ALateTickKeepsItsPeriodsRecordUnlessTheWallClockStepped) {
    struct Record {
        int minute;
        const char* average;
    };
    struct Case {
        const char* what;
        bool readBeforeDue;
        int64_t lateMonotonicSeconds;
        Record first, second;
    } cases[] = {
        {"late tick", true, 100, {1, "10.0"}, {2, "20.0"}},
        {"wall clock stepped forward", true, 1, {2, "10.0"}, {3, "20.0"}},
        {"readings after the due time", false, 100, {2, "10.0"}, {3, "20.0"}},
    };
    const uint64_t start = 1000000000000ULL;
    const auto at = [](int minute, int second, int ms) {
        return XCDateTime(2014, 3, 5, 10, minute, second, ms, 0);
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring name = L"LATE" + std::to_wstring(run++);
        StoreModel model(name.c_str(), 60);
        startAt(model, at(0, 30, 0));
        ASSERT_EQ(at(1, 0, 0), model.getNextStoreTime());
        if (c.readBeforeDue)
            model.read(10, 1);
        model.storeIfDue(at(0, 50, 0), start);
        if (!c.readBeforeDue)
            model.read(10, 1);
        // Due at 10:01, the tick comes at 10:02:30.
        model.storeIfDue(at(2, 30, 0), start + c.lateMonotonicSeconds * 1000000);
        EXPECT_EQ(1, model.stored);
        model.read(20, 2);
        model.storeIfDue(at(2, 31, 0), start + (c.lateMonotonicSeconds + 1) * 1000000);
        model.storeIfDue(at(3, 0, 500), start + (c.lateMonotonicSeconds + 30) * 1000000);
        EXPECT_EQ(2, model.stored);
        EXPECT_EQ(at(4, 0, 0), model.getNextStoreTime());
        char file[64];
        std::snprintf(file, sizeof file, "LATE%d", run - 1);
        const std::vector<std::string> records = recordLines(dumpStdFile(marchFile(file)));
        ASSERT_EQ(2u, records.size());
        for (size_t i = 0; i < 2; ++i) {
            const Record& r = i == 0 ? c.first : c.second;
            EXPECT_NE(std::string::npos,
                      records[i].find("True " + packed(2014, 3, 5, 10, r.minute) + " " + r.average + " "))
                << records[i];
        }
    }
}

// A device started with the clock behind its file's last record (the
// clock went back while the daemon was stopped) holds its records too:
// none is written into the file's middle.
TEST_F(StoreTick, ARecordDatedBeforeTheFilesLastIsHeldNotWrittenIntoItsMiddle) {
    {
        StoreModel first(L"BEHIND", 60);
        startAt(first, XCDateTime(2014, 3, 5, 12, 0, 0, 0, 0));
        first.read(1, 1);
        first.storeIfDue(XCDateTime(2014, 3, 5, 12, 1, 0, 0, 0));
        ASSERT_EQ(1, first.stored);
    }
    DataStopLines stops;
    StoreModel again(L"BEHIND", 60);
    startAt(again, XCDateTime(2014, 3, 5, 11, 0, 0, 0, 0));
    again.read(2, 2);
    again.storeIfDue(XCDateTime(2014, 3, 5, 11, 1, 0, 0, 0));
    EXPECT_EQ(0, again.stored);
    EXPECT_TRUE(again.hasNewData());
    EXPECT_EQ(1u, DataStopLines::count("Wall clock behind the records: BEHIND")) << DataStopLines::all();
    EXPECT_EQ(0u, DataStopLines::count("Records not stored")) << DataStopLines::all();
    // Past the last record: stored, after it.
    again.storeIfDue(XCDateTime(2014, 3, 5, 12, 2, 0, 0, 0));
    EXPECT_EQ(1, again.stored);
    std::vector<std::string> records = recordLines(dumpStdFile(marchFile("BEHIND")));
    ASSERT_EQ(2u, records.size());
    EXPECT_NE(std::string::npos, records[0].find(packed(2014, 3, 5, 12, 1))) << records[0];
    EXPECT_NE(std::string::npos, records[1].find(packed(2014, 3, 5, 12, 2))) << records[1];
}

TEST_F(StoreTick, AFullDiskLosesNoRecordOfLaterPeriodsAndLeavesTheFileWhole) {
    StoreModel model(L"FULL", 60);
    startAt(model, XCDateTime(2014, 3, 5, 10, 0, 0, 0, 0));
    // A second device on the same card, its file as long as the first's.
    StoreModel other(L"OTHER", 60);
    startAt(other, XCDateTime(2014, 3, 5, 10, 0, 0, 0, 0));
    model.read(1, 1);
    model.storeIfDue(XCDateTime(2014, 3, 5, 10, 1, 0, 0, 0));
    other.read(1, 1);
    other.storeIfDue(XCDateTime(2014, 3, 5, 10, 1, 0, 0, 0));
    ASSERT_EQ(1, model.stored);
    ASSERT_EQ(1, other.stored);
    const long before = fileSize(marchFile("FULL"));
    ASSERT_EQ(before, fileSize(marchFile("OTHER")));

    model.read(2, 2);
    other.read(2, 2);
    DataStopLines stops;
    startCapture();
    {
        FileSizeLimit full(before);
        model.storeIfDue(XCDateTime(2014, 3, 5, 10, 2, 0, 0, 0));
        other.storeIfDue(XCDateTime(2014, 3, 5, 10, 2, 0, 0, 0));
        model.storeIfDue(XCDateTime(2014, 3, 5, 10, 3, 0, 0, 0));
    }
    const std::string log = captured();
    EXPECT_NE(std::string::npos, log.find("Can't add new record to STD file!")) << log;
    EXPECT_EQ(1, model.stored);
    EXPECT_EQ(1, other.stored);
    EXPECT_TRUE(model.hasNewData());
    EXPECT_EQ(before, fileSize(marchFile("FULL")));
    // Told once while it lasts, whatever the number of devices it stops:
    // what, which file, why.
    EXPECT_EQ(1u, DataStopLines::lines().size()) << DataStopLines::all();
    EXPECT_EQ(
        1u, DataStopLines::count("Records not stored: /Data/2014/03/FULL 03-2014.std: File too large (FULL)"))
        << DataStopLines::all();

    // Space again: the next period is stored, and the end of the fault is
    // told once.
    model.storeIfDue(XCDateTime(2014, 3, 5, 10, 4, 0, 0, 0));
    other.storeIfDue(XCDateTime(2014, 3, 5, 10, 4, 0, 0, 0));
    EXPECT_EQ(2, model.stored);
    EXPECT_EQ(2, other.stored);
    EXPECT_EQ(2u, recordLines(dumpStdFile(marchFile("FULL"))).size());
    EXPECT_EQ(1u, DataStopLines::count("Records stored again")) << DataStopLines::all();
    EXPECT_EQ(2u, DataStopLines::lines().size()) << DataStopLines::all();
}

// One bad file beside a good device on the same volume: its fault is one
// line while it lasts, the good device's records end nothing, and the file
// storing again ends it once.
TEST_F(StoreTick, OneBadFileBesideAGoodDeviceIsOneLineUntilThatFileStoresAgain) {
    // Longer than a header: a damaged file, not the remains of a creation.
    data.writeFile("Data/2014/03/BAD 03-2014.std", std::string(400, 'x'));
    StoreModel bad(L"BAD", 60);
    StoreModel good(L"GOOD", 60);
    startAt(bad, XCDateTime(2014, 3, 5, 10, 0, 0, 0, 0));
    startAt(good, XCDateTime(2014, 3, 5, 10, 0, 0, 0, 0));
    DataStopLines stops;
    startCapture();
    for (int minute = 1; minute <= 3; ++minute) {
        bad.read(minute, minute);
        good.read(minute, minute);
        // Both orders within a period: the good one first, then the bad one
        // first.
        if (minute % 2 == 0) {
            good.storeIfDue(XCDateTime(2014, 3, 5, 10, minute, 0, 0, 0));
            bad.storeIfDue(XCDateTime(2014, 3, 5, 10, minute, 0, 0, 0));
        } else {
            bad.storeIfDue(XCDateTime(2014, 3, 5, 10, minute, 0, 0, 0));
            good.storeIfDue(XCDateTime(2014, 3, 5, 10, minute, 0, 0, 0));
        }
    }
    captured();
    EXPECT_EQ(0, bad.stored);
    EXPECT_EQ(3, good.stored);
    ASSERT_EQ(1u, DataStopLines::lines().size()) << DataStopLines::all();
    EXPECT_EQ(1u, DataStopLines::count("Records not stored: /Data/2014/03/BAD 03-2014.std"))
        << DataStopLines::all();

    // The damaged file moved aside: the next period is stored and the end
    // is told once, naming that file.
    ASSERT_EQ(0, ::unlink(marchFile("BAD").c_str()));
    for (int minute = 4; minute <= 5; ++minute) {
        bad.read(minute, minute);
        good.read(minute, minute);
        bad.storeIfDue(XCDateTime(2014, 3, 5, 10, minute, 0, 0, 0));
        good.storeIfDue(XCDateTime(2014, 3, 5, 10, minute, 0, 0, 0));
    }
    EXPECT_EQ(2, bad.stored);
    ASSERT_EQ(2u, DataStopLines::lines().size()) << DataStopLines::all();
    EXPECT_EQ(1u, DataStopLines::count("Records stored again: /Data/2014/03/BAD 03-2014.std (BAD)"))
        << DataStopLines::all();
}

// A hold that lasts is told again every hour of the wall clock, and the
// system status knows it (how many hold, the record the clock must pass)
// until the clock passes it.
TEST_F(StoreTick, AHoldThatLastsIsToldEveryHourAndKnownUntilItEnds) {
    StoreModel model(L"LONG", 60);
    startAt(model, XCDateTime(2014, 3, 5, 20, 0, 0, 0, 0));
    model.read(1, 1);
    model.storeIfDue(XCDateTime(2014, 3, 5, 20, 1, 0, 0, 0));
    ASSERT_EQ(1, model.stored);
    DataStopLines stops;
    EXPECT_EQ(0, recordsHeldState().holders);
    // Back by five hours, then every minute up to the old time.
    XCDateTime now(2014, 3, 5, 15, 1, 0, 0, 0);
    const XCDateTime end(2014, 3, 5, 20, 1, 0, 0, 0);
    int minutes = 0;
    while (now < end) {
        model.read(2, 2);
        model.storeIfDue(now);
        if (minutes == 30) {
            const RecordsHeldState state = recordsHeldState();
            EXPECT_EQ(1, state.holders);
            EXPECT_EQ(XCDateTime(2014, 3, 5, 20, 1, 0, 0, 0), state.until);
        }
        now += XCTimeSpan(0, 0, 1, 0, 0, 0);
        ++minutes;
    }
    EXPECT_EQ(1, model.stored);
    // 15:01 when it began, then 16:01, 17:01, 18:01 and 19:01.
    EXPECT_EQ(5u, DataStopLines::count("Wall clock behind the records: LONG")) << DataStopLines::all();
    EXPECT_EQ(5u, DataStopLines::lines().size()) << DataStopLines::all();
    model.storeIfDue(XCDateTime(2014, 3, 5, 20, 2, 0, 0, 0));
    EXPECT_EQ(2, model.stored);
    EXPECT_EQ(1u, DataStopLines::count("Records stored again after the wall clock went back (LONG)"))
        << DataStopLines::all();
    EXPECT_EQ(0, recordsHeldState().holders);
}

TEST_F(StoreTick, AFileThatDoesNotOpenIsNeverReplacedAndAFolderThatCannotHoldFilesIsSurvived) {
    // A damaged file of the month.
    data.writeFile("Data/2014/03/BROKEN 03-2014.std", "not a data file at all, but somebody's bytes");
    StoreModel broken(L"BROKEN", 60);
    startAt(broken, XCDateTime(2014, 3, 5, 10, 0, 0, 0, 0));
    broken.read(1, 1);
    startCapture();
    broken.storeIfDue(XCDateTime(2014, 3, 5, 10, 1, 0, 0, 0));
    std::string log = captured();
    EXPECT_NE(std::string::npos, log.find("Can't open STD file!")) << log;
    EXPECT_EQ(0, broken.creations);
    EXPECT_EQ("not a data file at all, but somebody's bytes", data.read("Data/2014/03/BROKEN 03-2014.std"));
    EXPECT_TRUE(broken.hasNewData());

    // A data folder below a plain file: nothing can be created there.
    data.writeFile("plain", "x");
    data.setup->setDataPath(XCWString(L"/plain/Data/"));
    StoreModel nowhere(L"NOWHERE", 60);
    startAt(nowhere, XCDateTime(2014, 3, 5, 10, 0, 0, 0, 0));
    nowhere.read(1, 1);
    startCapture();
    nowhere.storeIfDue(XCDateTime(2014, 3, 5, 10, 1, 0, 0, 0));
    log = captured();
    EXPECT_NE(std::string::npos, log.find("Can't create STD file!")) << log;
    EXPECT_EQ(XCDateTime(2014, 3, 5, 10, 2, 0, 0, 0), nowhere.getNextStoreTime());
    EXPECT_TRUE(nowhere.hasNewData());
}

TEST_F(StoreTick, AMonthChangeStartsTheNewMonthsFile) {
    StoreModel model(L"MONTHS", 900);
    startAt(model, XCDateTime(2014, 3, 31, 23, 40, 0, 0, 0));
    model.read(1, 1);
    model.storeIfDue(XCDateTime(2014, 3, 31, 23, 45, 0, 0, 0));
    model.read(2, 2);
    model.storeIfDue(XCDateTime(2014, 4, 1, 0, 0, 0, 0, 0));
    EXPECT_EQ(2, model.creations);
    EXPECT_EQ(1u, recordLines(dumpStdFile(marchFile("MONTHS"))).size());
    EXPECT_EQ(1u, recordLines(dumpStdFile(data.at("2014/04/MONTHS 04-2014.std"))).size());
}

// A device whose month file is damaged stores again once its next month's
// file takes its records: that ends its fault, naming the new file.
TEST_F(StoreTick, ADamagedMonthFileIsOneLineUntilTheNextMonthStores) {
    data.writeFile("Data/2014/03/BAD 03-2014.std", std::string(400, 'x'));
    StoreModel model(L"BAD", 900);
    startAt(model, XCDateTime(2014, 3, 31, 23, 40, 0, 0, 0));
    DataStopLines stops;
    model.read(1, 1);
    model.storeIfDue(XCDateTime(2014, 3, 31, 23, 45, 0, 0, 0));
    ASSERT_EQ(1u, DataStopLines::lines().size()) << DataStopLines::all();
    EXPECT_EQ(1u, DataStopLines::count("Records not stored: /Data/2014/03/BAD 03-2014.std"))
        << DataStopLines::all();
    model.read(2, 2);
    model.storeIfDue(XCDateTime(2014, 4, 1, 0, 0, 0, 0, 0));
    ASSERT_EQ(2u, DataStopLines::lines().size()) << DataStopLines::all();
    EXPECT_EQ(1u, DataStopLines::count("Records stored again: /Data/2014/04/BAD 04-2014.std (BAD)"))
        << DataStopLines::all();
}

TEST_F(StoreTick, AModelWithoutACreateOperationStartsNoFile) {
    class NoFiles : public StoreModel {
    public:
        NoFiles() : StoreModel(L"NOFILES", 60) {}
        bool createStdFile(const XCWString& path) override { return XCDriverDevice::createStdFile(path); }
    } model;
    startAt(model, XCDateTime(2014, 3, 5, 10, 0, 0, 0, 0));
    model.read(1, 1);
    startCapture();
    model.storeIfDue(XCDateTime(2014, 3, 5, 10, 1, 0, 0, 0));
    EXPECT_NE(std::string::npos, captured().find("Can't create STD file!"));
    EXPECT_FALSE(data.exists("Data/2014/03/NOFILES 03-2014.std"));
}

// A value beyond what its record variable's type holds is stored as the
// type's limit, never wrapped (70000 in 16 unsigned bits was 4464), and a
// value that is not a number as the type's mark of no value (it was stored
// as 0); each is logged once for the variable, not with every record.
TEST_F(StoreTick, AValueBeyondItsTypeIsStoredAsTheLimitAndNaNAsNoValueLoggedOnce) {
    class Narrow : public StoreModel {
    public:
        Narrow() : StoreModel(L"NARROW", 60) {}
        bool createStdFile(const XCWString& path) override {
            StdFileLayout layout("DrvNARROW", "Alpha", true);
            layout.addRecordVariable(5, 1); // 16 unsigned bits
            layout.addRecordVariable(3, 893);
            return writeStdFile(path, layout);
        }
    } model;
    startAt(model, XCDateTime(2014, 3, 5, 10, 0, 0, 0, 0));
    startCapture();
    for (int minute = 1; minute <= 6; ++minute) {
        model.read(minute <= 3 ? 70000 : std::nan(""), 1);
        model.storeIfDue(XCDateTime(2014, 3, 5, 10, minute, 0, 0, 0));
    }
    const std::string log = captured();
    EXPECT_EQ(1, countOf(log, "does not fit its stored type")) << log;
    EXPECT_EQ(1, countOf(log, "Value of 'AVG' of 'NARROW' is not a number: stored as no value.")) << log;
    EXPECT_NE(std::string::npos, log.find("'AVG'")) << log;
    const std::vector<std::string> records = recordLines(dumpStdFile(marchFile("NARROW")));
    ASSERT_EQ(6u, records.size());
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_NE(std::string::npos, records[i].find(i < 3 ? " 65534 " : " 65535 ")) << records[i];
}
