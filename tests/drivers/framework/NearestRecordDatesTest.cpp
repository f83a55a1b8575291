#include <gtest/gtest.h>

#include <vector>

#include "StoreTestSupport.h"
#include "http/query/XCProcessHttpRequestGetUser.h"

// The record dates around a moment that the user service answers, over the
// monthly files of a registered device.

namespace {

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
    }
}

TEST(NearestRecordDatesChannels, VariableNamesChooseTheChannels) {
    const struct {
        const wchar_t* name;
        unsigned before;
        unsigned after;
    } cases[] = {
        {L"EVQ_2V", 0, 2}, {L"EVQ_3", 1, 5},  {L"EVQ_4", 0, 0},  {L"EVQ", 0, 0},    {L"OXV1", 1, 8},
        {L"OXA", 0, 8},    {L"OX3VN1", 0, 8}, {L"OX3AEL", 2, 8}, {L"OX3V_1", 0, 1}, {L"OX3A_3", 2, 6},
        {L"OX3V_9", 0, 0}, {L"AVG", 3, 3},    {L"evq_2", 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.after, XCProcessHttpRequestGetUser::channelOfVariable(XCWString(c.name), c.before))
            << XCString(c.name).data();
}
