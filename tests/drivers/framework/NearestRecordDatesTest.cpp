#include <gtest/gtest.h>

#include <vector>

#include "StoreTestSupport.h"
#include "drivers/framework/RecordLookup.h"
#include "http/query/XCProcessHttpRequestGetUser.h"
#include "tables/XCXmlTable.h"

// The record dates around a moment that the user service answers and the
// tables navigate by, over the monthly files of a registered device.

namespace {

// A table of no kind of its own: only its search is used.
class NearestSearchTable : public XCXmlTable {
public:
    int getTableType() const override { return 0; }
    int writeTable(const XCHttpRequestHeader&, XCHttpResponse&) override { return 0; }
};

XCDateTime nearestAt(int mo, int d, int h, int mi) {
    return XCDateTime(2014, mo, d, h, mi, 0, 0, 0);
}

class NearestRecordDates : public DriverEventsFixture {
protected:
    void SetUp() override {
        DriverEventsFixture::SetUp();
        model.registerName();
    }
    // Stores one record whose period (600 s) ends at the time.
    void storeAt(const XCDateTime& end) {
        FakeWallClock::set(end - XCTimeSpan(0, 0, 0, 600, 0, 0));
        model.start();
        model.read(1, 1);
        model.storeIfDue(end);
    }

    FakeWallClock clock;
    DataFolder data;
    StoreModel model{L"NEAR", 600};
};

} // namespace

TEST_F(NearestRecordDates, PreviousAndNextAreTakenAroundTheNearestRecord) {
    // Records starting at 12:00 on 28 February (February's file), and at
    // 10:00 and 10:10 on 1 March.
    storeAt(nearestAt(2, 28, 12, 10));
    storeAt(nearestAt(3, 1, 10, 10));
    storeAt(nearestAt(3, 1, 10, 20));
    const std::vector<XCWString> both = {XCWString(L"NEAR.AVG"), XCWString(L"NEAR.NEWQ")};
    const struct {
        const char* what;
        std::vector<XCWString> variables;
        XCDateTime target;
        XCDateTime nearest, previous, next;
    } cases[] = {
        {"target 10:04", both, nearestAt(3, 1, 10, 4), nearestAt(3, 1, 10, 0), nearestAt(2, 28, 12, 0),
         nearestAt(3, 1, 10, 10)},
        {"exactly between: the one found first", both, XCDateTime(2014, 3, 1, 10, 5, 0, 0, 0),
         nearestAt(3, 1, 10, 0), nearestAt(2, 28, 12, 0), nearestAt(3, 1, 10, 10)},
        {"near the last one",
         {XCWString(L"scope@q:NEAR.AVG")},
         nearestAt(3, 1, 11, 0),
         nearestAt(3, 1, 10, 10),
         nearestAt(3, 1, 10, 0),
         XCDateTime()},
        {"unknown device and variable shrink the search to nothing",
         {XCWString(L"NOPE.AVG"), XCWString(L"NEAR.NOPE")},
         nearestAt(3, 1, 10, 4),
         XCDateTime(),
         XCDateTime(),
         XCDateTime()},
        {"no variables", {}, nearestAt(3, 1, 10, 4), XCDateTime(), XCDateTime(), XCDateTime()},
    };
    for (const auto& c : cases) {
        XCDateTime nearest, previous, next;
        XCProcessHttpRequestGetUser::findNearestRecordDates(c.variables, c.target, nearest, previous, next);
        EXPECT_EQ(c.nearest, nearest) << c.what;
        EXPECT_EQ(c.previous, previous) << c.what;
        EXPECT_EQ(c.next, next) << c.what;

        // A table searches the same way; without its toolbar it needs no
        // neighbours.
        for (int flags : {int(XCXmlTable::InfoAll), XCXmlTable::InfoValues | XCXmlTable::InfoTableInfo}) {
            NearestSearchTable table;
            table.setDates(c.target, c.target, flags, XCString("DAY"));
            XCDateTime tableNearest, tablePrevious, tableNext;
            EXPECT_TRUE(
                table.findNearestRecordTimes(c.variables, c.target, tableNearest, tablePrevious, tableNext));
            const bool toolbar = (flags & XCXmlTable::InfoToolbar) != 0;
            EXPECT_EQ(c.nearest, tableNearest) << c.what;
            EXPECT_EQ(toolbar ? c.previous : XCDateTime(), tablePrevious) << c.what;
            EXPECT_EQ(toolbar ? c.next : XCDateTime(), tableNext) << c.what;
        }
    }
}

TEST(NearestRecordDatesChannels, VariableNamesChooseTheChannels) {
    const struct {
        const wchar_t* name;
        unsigned before;
        unsigned after;
    } cases[] = {
        // The quality-event variables of one channel, and the waveform
        // captures of all.
        {L"VEVQ2", 0, 2},
        {L"VEVQ3", 1, 5},
        {L"VEVQ4", 0, 0},
        {L"VEVQ", 0, 0},
        {L"FOXV1", 1, 8},
        {L"FOXA", 0, 8},
        {L"FOX3VN1", 0, 8},
        {L"FOX3AEL", 2, 8},
        {L"FOX3V1", 0, 1},
        {L"FOX3A3", 2, 6},
        {L"FOX3V9", 0, 0},
        {L"AVG", 3, 3},
        {L"vevq2", 0, 0},
        // The names without their first letter are other variables.
        {L"EVQ_2", 0, 0},
        {L"OXV1", 0, 0},
        {L"OX3V_1", 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.after, recordChannelOfVariable(XCWString(c.name), c.before)) << XCString(c.name).data();
}
