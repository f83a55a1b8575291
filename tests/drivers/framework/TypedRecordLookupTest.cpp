/*
 * Writes small month files into a test data folder and checks which record each look-up gives for
 * a date. Both tests wrap a family's functions in callables of one shape and hand them, as
 * nearest, previous and next, to one shared checker with a row of expected answers. The first test
 * lets a model write the records; the second appends them straight to an STD file, because they
 * need a channel word. Writing comes before the look-ups, which receive a driver and a date and
 * must find the records in the files.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TypedFileTestSupport.h"
#include "datafiles/XCStdFile.h"
#include "drivers/framework/RecordLookup.h"

// Nearest, previous and next record of the TVF, TVV and channel families
// and of the VIRTUAL files the STD look-ups read, over files written by the
// device base's writers and an STD file whose records carry channels.

namespace {

// Seconds and the smaller parts are zero, so the exact date comparisons in the checker depend on
// the minute alone.
XCDateTime minuteAt(int y, int mo, int d, int h, int mi) {
    return XCDateTime(y, mo, d, h, mi, 0, 0, 0);
}

// The shape shared by the families once their extra arguments, the kind or the channel mask, are
// bound.
typedef std::function<bool(XCDriver*, const XCDateTime&, XCDateTime&)> Lookup;

// A row holds the date asked for and, per look-up, whether it finds a record and which date it
// gives. Where nothing is found the date is a default XCDateTime.
struct Expected {
    const char* what;
    XCDateTime date;
    bool nearestFound;
    XCDateTime nearest;
    bool previousFound;
    XCDateTime previous;
    bool nextFound;
    XCDateTime next;
};

void check(XCDriver* driver, const Lookup& nearest, const Lookup& previous, const Lookup& next,
           const Expected& c) {
    SCOPED_TRACE(c.what);
    // One result variable serves the three calls, so a look-up that fails has to reset it: a date
    // left by the call before would not equal the default date expected.
    XCDateTime found;
    EXPECT_EQ(c.nearestFound, nearest(driver, c.date, found));
    EXPECT_EQ(c.nearest, found);
    EXPECT_EQ(c.previousFound, previous(driver, c.date, found));
    EXPECT_EQ(c.previous, found);
    EXPECT_EQ(c.nextFound, next(driver, c.date, found));
    EXPECT_EQ(c.next, found);
}

class TypedLookup : public DriverEventsFixture {
protected:
    FakeWallClock clock;
    DataFolder data;
};

} // namespace

// Records are written with the end of their period but found by its start: with 900 seconds, the
// end 10:15 becomes the start 10:00.
TEST_F(TypedLookup, TypedFieldFilesGiveRecordStartsAcrossMonths) {
    // Records starting (period 900 s) on 13 March at 10:00, 10:15 and 10:45,
    // on 20 January at 07:45 and on 2 May at 00:00.
    const XCDateTime ends[] = {minuteAt(2014, 3, 13, 10, 15), minuteAt(2014, 3, 13, 10, 30),
                               minuteAt(2014, 3, 13, 11, 0), minuteAt(2014, 1, 20, 8, 0),
                               minuteAt(2014, 5, 2, 0, 15)};
    // Previous and next are strict, while nearest accepts the date itself. For 10 April, 2 May is
    // about 22 days away and 13 March about 27, so the later neighbour is nearest.
    const Expected cases[] = {
        {"between two records", minuteAt(2014, 3, 13, 10, 20), true, minuteAt(2014, 3, 13, 10, 15), true,
         minuteAt(2014, 3, 13, 10, 15), true, minuteAt(2014, 3, 13, 10, 45)},
        {"on a record's start", minuteAt(2014, 3, 13, 10, 15), true, minuteAt(2014, 3, 13, 10, 15), true,
         minuteAt(2014, 3, 13, 10, 0), true, minuteAt(2014, 3, 13, 10, 45)},
        {"a month without a file: the nearer neighbour", minuteAt(2014, 4, 10, 0, 0), true,
         minuteAt(2014, 5, 2, 0, 0), true, minuteAt(2014, 3, 13, 10, 45), true, minuteAt(2014, 5, 2, 0, 0)},
        {"before the first file", minuteAt(2014, 1, 1, 0, 0), true, minuteAt(2014, 1, 20, 7, 45), false,
         XCDateTime(), true, minuteAt(2014, 1, 20, 7, 45)},
        {"twelve months after the last file", minuteAt(2015, 5, 20, 0, 0), false, XCDateTime(), false,
         XCDateTime(), false, XCDateTime()},
    };
    // Ties a writer to the three look-ups that must find its records, with the kind they are
    // called with.
    struct Family {
        const char* what;
        const wchar_t* model;
        std::function<void(TypedModel&, const XCDateTime&)> write;
        unsigned kind;
        bool (*nearest)(XCDriver*, const XCDateTime&, XCDateTime&, unsigned);
        bool (*previous)(XCDriver*, const XCDateTime&, XCDateTime&, unsigned);
        bool (*next)(XCDriver*, const XCDateTime&, XCDateTime&, unsigned);
    };
    // The families share one data folder, so each has its own model name and its look-ups meet
    // only its own files.
    const Family families[] = {
        {"TVF", L"TYPEDF", [](TypedModel& m, const XCDateTime& t) { m.writeTvfRecord(t, 1); }, 15,
         findNearestTvfRecordTime, findPreviousTvfRecordTime, findNextTvfRecordTime},
        {"TVV", L"TYPEDV", [](TypedModel& m, const XCDateTime& t) { m.writeTvvRecord(t, 1); }, 16,
         findNearestTvvRecordTime, findPreviousTvvRecordTime, findNextTvvRecordTime},
        // Kept under the STD file's name (Generic Modbus devices): the STD
        // look-ups find them.
        {"VIRTUAL", L"TYPEDS", [](TypedModel& m, const XCDateTime& t) { m.writeVirtualRecord(t); }, 0,
         findNearestStdRecordTime, findPreviousStdRecordTime, findNextStdRecordTime},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(f.what);
        TypedModel model(f.model);
        for (const XCDateTime& end : ends) {
            // Each write stores the snapshot that readTyped takes, so a reading precedes every
            // record; its values do not matter here.
            model.readTyped(1, 1);
            f.write(model, end);
        }
        // The inner lambda copies the function pointer and the kind, so the Lookup it returns does
        // not refer to the family.
        auto bind = [&f](bool (*look)(XCDriver*, const XCDateTime&, XCDateTime&, unsigned)) {
            const unsigned kind = f.kind;
            return Lookup([look, kind](XCDriver* d, const XCDateTime& date, XCDateTime& out) {
                return look(d, date, out, kind);
            });
        };
        for (const Expected& c : cases)
            check(&model, bind(f.nearest), bind(f.previous), bind(f.next), c);
    }
}

// Mask bit n stands for channel n + 1: mask 3 takes channels 1 and 2, and mask 4 takes channel 3,
// which has no records.
TEST_F(TypedLookup, ChannelRecordsCountOnlyForTheirChannelsInTheMask) {
    // An STD file of 13 March whose records carry channels in variable 342:
    // 10:00 channel 1, 10:05 channel 2, 10:10 channel 5, 10:20 channel 1.
    StdFileLayout layout("DrvCHAN", "Alpha", true);
    layout.addRecordVariable(3, 342);
    const std::string path = data.at("2014/03/CHAN 03-2014.std");
    // The placeholder file puts the month's folder in place before the STD file is created in it.
    data.writeFile("Data/2014/03/.folder", "");
    ASSERT_TRUE(writeStdFile(XCWString(L"/Data/2014/03/CHAN 03-2014.std"), layout));
    {
        XCStdFile file;
        ASSERT_TRUE(file.open(XCWString(L"/Data/2014/03/CHAN 03-2014.std"), false));
        const struct {
            int minute;
            int channel;
        } records[] = {{0, 1}, {5, 2}, {10, 5}, {20, 1}};
        for (const auto& r : records) {
            ASSERT_TRUE(file.newRecord());
            file.setRecordDouble(file.findRecordVariable(313),
                                 minuteAt(2014, 3, 13, 10, r.minute).toUnixTime());
            // The channel is kept less one, from bit 12 up: channel 1 gives 0, channel 2 gives
            // 4096 and channel 5 gives 16384.
            file.setRecordDouble(file.findRecordVariable(342), (r.channel - 1) << 12);
            ASSERT_TRUE(file.appendRecord());
        }
    }
    // This model writes nothing; its name matches the start of the file name, which leads the
    // look-ups to the file.
    TypedModel model(L"CHAN");
    // Returns the look-ups in the order nearest, previous, next, which the calls below index as 0,
    // 1 and 2.
    auto channelFamily = [](unsigned mask, unsigned kind = 0) {
        return std::vector<Lookup>{[=](XCDriver* d, const XCDateTime& t, XCDateTime& o) {
                                       return findNearestChannelRecordTime(d, t, o, mask, kind);
                                   },
                                   [=](XCDriver* d, const XCDateTime& t, XCDateTime& o) {
                                       return findPreviousChannelRecordTime(d, t, o, mask, kind);
                                   },
                                   [=](XCDriver* d, const XCDateTime& t, XCDateTime& o) {
                                       return findNextChannelRecordTime(d, t, o, mask, kind);
                                   }};
    };
    // The kind given is read: kind 1 names ".evq" files, none here.
    XCDateTime found;
    // The same date and mask succeed with kind 0 in the first case below, so the failure here
    // comes from the kind alone.
    EXPECT_FALSE(channelFamily(1, 1)[0](&model, minuteAt(2014, 3, 13, 10, 6), found));
    const struct {
        unsigned mask;
        Expected expected;
    } cases[] = {
        {1,
         {"channel 1: the other channels are passed over", minuteAt(2014, 3, 13, 10, 6), true,
          minuteAt(2014, 3, 13, 10, 0), true, minuteAt(2014, 3, 13, 10, 0), true,
          minuteAt(2014, 3, 13, 10, 20)}},
        {3,
         {"channels 1 and 2", minuteAt(2014, 3, 13, 10, 6), true, minuteAt(2014, 3, 13, 10, 5), true,
          minuteAt(2014, 3, 13, 10, 5), true, minuteAt(2014, 3, 13, 10, 20)}},
        {1,
         {"on a record: previous and next step over it", minuteAt(2014, 3, 13, 10, 20), true,
          minuteAt(2014, 3, 13, 10, 20), true, minuteAt(2014, 3, 13, 10, 0), false, XCDateTime()}},
        {0xF,
         {"channel 5 never counts", minuteAt(2014, 3, 13, 10, 11), true, minuteAt(2014, 3, 13, 10, 5), true,
          minuteAt(2014, 3, 13, 10, 5), true, minuteAt(2014, 3, 13, 10, 20)}},
        {4,
         {"a channel without records", minuteAt(2014, 3, 13, 10, 6), false, XCDateTime(), false, XCDateTime(),
          false, XCDateTime()}},
    };
    for (const auto& c : cases) {
        std::vector<Lookup> f = channelFamily(c.mask);
        check(&model, f[0], f[1], f[2], c.expected);
    }
}
