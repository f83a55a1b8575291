// Where the records of a set of devices begin and end: the extreme over the
// drivers found, widened to the week or by a file driver's file span.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameworkTestDrivers.h"
#include "drivers/framework/DriverDataRange.h"
#include "drivers/framework/XCDriverFile.h"
#include "foundation/time/XCTimeSpan.h"
#include "foundation/time/XCTimeZone.h"
#include "support/ZoneFixture.h"

namespace {

XCDateTime rangeAt(int year, int month, int day, int hour, int minute) {
    return XCDateTime(year, month, day, hour, minute, 0, 0, 0);
}

// A device driver whose record times are given.
class RangeDatedDriver : public TestDriver {
public:
    RangeDatedDriver(const wchar_t* name, const XCDateTime& first, const XCDateTime& last)
        : TestDriver(name, name) {
        firstDataTime = first;
        lastDataTime = last;
        registerName();
    }
};

// A driver replaying files of two days each.
class RangeFileDriver : public XCDriverFile {
public:
    RangeFileDriver(const wchar_t* name, const XCDateTime& first, const XCDateTime& last)
        : XCDriverFile(new TestVars()) {
        setName(name);
        setId(name);
        firstDataTime = first;
        lastDataTime = last;
        filePeriod = XCTimeSpan(2, 0, 0, 0, 0, 0);
        registerName();
    }
    const wchar_t* getType() const override { return L"RANGEFILE"; }
};

std::vector<XCWString> rangeDevices(std::initializer_list<const wchar_t*> names) {
    std::vector<XCWString> out;
    for (const wchar_t* name : names)
        out.emplace_back(name);
    return out;
}

// Local time two hours ahead of UTC, from a zone of the test's own.
class DriverDataRange : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(zones.compileSource("Zone Test/Plus2 2:00 - P2\n"));
        getCurrentTimeZone().load(XCWString(L"Test/Plus2"));
        ASSERT_TRUE(getCurrentTimeZone().isLoaded());
    }
    void TearDown() override { getCurrentTimeZone().clear(); }
    ZoneFixture zones;
};

} // namespace

TEST_F(DriverDataRange, TheExtremeOverTheDevicesFoundWidenedToTheWeek) {
    // 2026-12-09 is a Wednesday; 2026-12-19 a Saturday; 2026-12-20 a Sunday.
    RangeDatedDriver a(L"RA", rangeAt(2026, 12, 9, 10, 30), rangeAt(2026, 12, 19, 10, 0));
    RangeDatedDriver b(L"RB", rangeAt(2026, 12, 11, 8, 0), rangeAt(2026, 12, 20, 23, 30));
    RangeDatedDriver never(L"RN", XCDateTime(), XCDateTime());

    const struct {
        const char* what;
        std::vector<XCWString> devices;
        bool latest, adjust;
        int firstDay;
        XCDateTime expected;
    } cases[] = {
        {"earliest as recorded", rangeDevices({L"RB", L"RA", L"RN", L"NOBODY"}), false, false, 1,
         rangeAt(2026, 12, 9, 10, 30)},
        {"latest as recorded", rangeDevices({L"RA", L"RN", L"RB"}), true, false, 1,
         rangeAt(2026, 12, 20, 23, 30)},
        // Wednesday 12:30 local, weeks from Sunday: the Sunday's local
        // midnight, 22:00 UTC the day before.
        {"earliest to the week's Sunday", rangeDevices({L"RA", L"RB"}), false, true, 1,
         rangeAt(2026, 12, 5, 22, 0)},
        {"earliest to the week's Monday", rangeDevices({L"RA", L"RB"}), false, true, 2,
         rangeAt(2026, 12, 6, 22, 0)},
        // The latest record, 01:30 local on Monday the 21st, moves forward
        // one day from its midnight with weeks from Sunday. The other
        // driver's Saturday would move six days: the extreme is chosen on
        // the recorded times, not on the widened ones.
        {"latest moved forward by its day in the week", rangeDevices({L"RA", L"RB"}), true, true, 1,
         rangeAt(2026, 12, 21, 22, 0)},
        {"an out-of-range first day counts as Sunday", rangeDevices({L"RA"}), false, true, 9,
         rangeAt(2026, 12, 5, 22, 0)},
        {"no driver knows", rangeDevices({L"RN", L"NOBODY", L""}), true, true, 1, XCDateTime()},
        {"no device", rangeDevices({}), false, true, 1, XCDateTime()},
    };
    for (const auto& c : cases) {
        const XCDateTime found = findDevicesDataTime(c.devices, c.latest, c.adjust, c.firstDay);
        EXPECT_EQ(c.expected.isValid(), found.isValid()) << c.what;
        if (c.expected.isValid()) {
            EXPECT_TRUE(found == c.expected)
                << c.what << ": " << found.getYear() << "-" << found.getMonth() << "-" << found.getDay()
                << " " << found.getHour() << ":" << found.getMinute();
        }
    }
    // Every lookup handed its driver back.
    EXPECT_GT(a.releases.load(), 0);
}

TEST_F(DriverDataRange, AFileDriverWidensByTheSpanOfItsFiles) {
    RangeFileDriver files(L"RF", rangeAt(2026, 12, 9, 10, 30), rangeAt(2026, 12, 19, 10, 0));
    const XCDateTime earliest = findDevicesDataTime(rangeDevices({L"RF"}), false, true, 1);
    const XCDateTime latest = findDevicesDataTime(rangeDevices({L"RF"}), true, true, 1);
    EXPECT_TRUE(earliest == rangeAt(2026, 12, 7, 10, 30));
    EXPECT_TRUE(latest == rangeAt(2026, 12, 21, 10, 0));
}
