/*
 * Checks the searches for the nearest, previous and next record against files that a model's own
 * store has written. Each test first stores its records in time order through storeAt, then asks
 * the searches about chosen moments and compares the period starts they give. The cases cover
 * records in different months, drivers that are no devices, and a save period changed in the
 * middle of a file.
 */
#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "drivers/framework/RecordLookup.h"

// Nearest, previous and next record of a device's monthly files, as period
// starts.

namespace {

XCDateTime lookupAt(int y, int mo, int d, int h, int mi) {
    return XCDateTime(y, mo, d, h, mi, 0, 0, 0);
}

class RecordLookup : public DriverEventsFixture {
protected:
    // Stores one record whose period (900 s unless told) ends at the time.
    void storeAt(const XCDateTime& end, int periodSeconds = 900) {
        // Set at each call, so a call without the argument goes back to 900 s after one that used
        // 60 s.
        model.setSavePeriod(XCTimeSpan(0, 0, 0, periodSeconds, 0, 0));
        // The clock must stand at the start of the period before the model starts. An end of 10:15
        // with 900 s puts it at 10:00, the time the searches are expected to answer.
        FakeWallClock::set(end - XCTimeSpan(0, 0, 0, periodSeconds, 0, 0));
        model.start();
        model.read(1, 1);
        model.storeIfDue(end);
    }

    // The fake clock and the data folder are declared before the model, so they exist when it is
    // made and outlive it.
    FakeWallClock clock;
    DataFolder data;
    StoreModel model{L"LOOKUP", 900};
};

} // namespace

TEST_F(RecordLookup, NearestPreviousAndNextAcrossMonths) {
    // Records starting at 10:00 and 11:00 on 5 March, on 31 December at
    // 23:45 (stored in January's file), and on 10 August.
    storeAt(lookupAt(2014, 3, 5, 10, 15));
    storeAt(lookupAt(2014, 3, 5, 11, 15));
    // Ends at midnight on New Year, so it starts on 31 December at 23:45 while its file is
    // January's: a search by start has to look into the following month's file.
    storeAt(lookupAt(2015, 1, 1, 0, 0));
    storeAt(lookupAt(2015, 8, 10, 0, 15));

    // Previous and next lie strictly before and after the date: on 11:00 exactly, nearest is 11:00
    // but previous is 10:00. At 10:30 both neighbours are 30 minutes away and the earlier wins. A
    // gap of ten months between files is still crossed (March 2014 to January 2015), while August
    // 2016 no longer reaches the file of August 2015.
    const struct {
        const char* what;
        XCDateTime date;
        bool nearestFound;
        XCDateTime nearest;
        bool previousFound;
        XCDateTime previous;
        bool nextFound;
        XCDateTime next;
    } cases[] = {
        {"between two records, nearer the first", lookupAt(2014, 3, 5, 10, 20), true,
         lookupAt(2014, 3, 5, 10, 0), true, lookupAt(2014, 3, 5, 10, 0), true, lookupAt(2014, 3, 5, 11, 0)},
        {"exactly halfway: the earlier", lookupAt(2014, 3, 5, 10, 30), true, lookupAt(2014, 3, 5, 10, 0),
         true, lookupAt(2014, 3, 5, 10, 0), true, lookupAt(2014, 3, 5, 11, 0)},
        {"on a period start", lookupAt(2014, 3, 5, 11, 0), true, lookupAt(2014, 3, 5, 11, 0), true,
         lookupAt(2014, 3, 5, 10, 0), true, lookupAt(2014, 12, 31, 23, 45)},
        {"month without file, nearer the later file", lookupAt(2014, 12, 20, 0, 0), true,
         lookupAt(2014, 12, 31, 23, 45), true, lookupAt(2014, 3, 5, 11, 0), true,
         lookupAt(2014, 12, 31, 23, 45)},
        {"month without file, nearer the earlier file", lookupAt(2014, 5, 1, 0, 0), true,
         lookupAt(2014, 3, 5, 11, 0), true, lookupAt(2014, 3, 5, 11, 0), true,
         lookupAt(2014, 12, 31, 23, 45)},
        {"the record ending on New Year is the one before January's", lookupAt(2015, 1, 10, 0, 0), true,
         lookupAt(2014, 12, 31, 23, 45), true, lookupAt(2014, 12, 31, 23, 45), true,
         lookupAt(2015, 8, 10, 0, 0)},
        {"twelve months after the last file", lookupAt(2016, 8, 15, 0, 0), false, XCDateTime(), false,
         XCDateTime(), false, XCDateTime()},
        {"twelve months before the first file", lookupAt(2013, 2, 20, 0, 0), false, XCDateTime(), false,
         XCDateTime(), false, XCDateTime()},
    };
    for (const auto& c : cases) {
        // New for each case and shared by its three searches; where nothing is found it must still
        // equal a default date afterwards.
        XCDateTime out;
        EXPECT_EQ(c.nearestFound, findNearestStdRecordTime(&model, c.date, out, 0)) << c.what;
        EXPECT_EQ(c.nearest, out) << c.what;
        EXPECT_EQ(c.previousFound, findPreviousStdRecordTime(&model, c.date, out, 0)) << c.what;
        EXPECT_EQ(c.previous, out) << c.what;
        EXPECT_EQ(c.nextFound, findNextStdRecordTime(&model, c.date, out, 0)) << c.what;
        EXPECT_EQ(c.next, out) << c.what;
    }
}

TEST_F(RecordLookup, DriversThatAreNoDevicesFindNothing) {
    storeAt(lookupAt(2014, 3, 5, 10, 15));
    // Has the same name as the model whose record was just stored, so only its being no device can
    // make the search fail.
    TestDriver plain(L"LOOKUP");
    wchar_t path[1024];
    getDriverDataFilePath(&plain, path, 1024, lookupAt(2014, 3, 1, 0, 0), 0);
    // The path is a fixed text rather than an empty one, both here and for a null driver.
    EXPECT_EQ(std::wstring(L"???"), path);
    getDriverDataFilePath(nullptr, path, 1024, lookupAt(2014, 3, 1, 0, 0), 0);
    EXPECT_EQ(std::wstring(L"???"), path);
    XCDateTime out;
    EXPECT_FALSE(findNearestStdRecordTime(&plain, lookupAt(2014, 3, 5, 10, 0), out, 0));
    EXPECT_FALSE(out.isValid());
    // The same question put to the model succeeds, which shows that the record was there to be
    // found.
    EXPECT_TRUE(findNearestStdRecordTime(&model, lookupAt(2014, 3, 5, 10, 0), out, 0));
}

TEST_F(RecordLookup, APeriodChangedWithinTheMonthFindsEachRecordAtItsOwnPeriodsStart) {
    // 900 s records starting at 10:00 and 10:15, then the period made 60 s:
    // records starting at 10:30, 10:31 and 10:32.
    storeAt(lookupAt(2014, 3, 5, 10, 15));
    storeAt(lookupAt(2014, 3, 5, 10, 30));
    for (int minute = 31; minute <= 33; ++minute)
        storeAt(lookupAt(2014, 3, 5, 10, minute), 60);
    // lookupAt takes whole minutes, so the moments inside a 60 s record are made by adding these
    // spans.
    const XCTimeSpan seconds30(0, 0, 0, 30, 0, 0);
    const XCTimeSpan seconds10(0, 0, 0, 10, 0, 0);
    // The three searches share this signature, which lets each row of the table name the one it
    // tests.
    typedef bool (*Search)(XCDriver*, const XCDateTime&, XCDateTime&, unsigned);
    // Steps of 900 s from 10:30 would lead to 10:45 and miss the records at 10:31 and 10:32, so
    // these cases hold only if each record's own period counts. Previous at 10:31:30 is 10:31, the
    // start of the record that contains the date.
    const struct {
        const char* what;
        Search search;
        XCDateTime date;
        XCDateTime found;
    } cases[] = {
        {"previous, within a 60 s record", &findPreviousStdRecordTime,
         lookupAt(2014, 3, 5, 10, 31) + seconds30, lookupAt(2014, 3, 5, 10, 31)},
        {"next after the last 900 s record", &findNextStdRecordTime, lookupAt(2014, 3, 5, 10, 15),
         lookupAt(2014, 3, 5, 10, 30)},
        // The record a minute on, though the file was begun at 900 s.
        {"next after a 60 s record", &findNextStdRecordTime, lookupAt(2014, 3, 5, 10, 31),
         lookupAt(2014, 3, 5, 10, 32)},
        {"nearest, within a 60 s record", &findNearestStdRecordTime, lookupAt(2014, 3, 5, 10, 32) + seconds10,
         lookupAt(2014, 3, 5, 10, 32)},
    };
    for (const auto& c : cases) {
        XCDateTime out;
        EXPECT_TRUE(c.search(&model, c.date, out, 0)) << c.what;
        EXPECT_EQ(c.found, out) << c.what;
    }
}
