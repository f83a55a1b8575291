// The period parameters of a query (begin, end, period, groupBy): what is
// taken, and what is refused with a line naming the parameter.

#include <gtest/gtest.h>

#include <string>

#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlDocument.h"
#include "http/server/XCQueryPeriod.h"

namespace {

// The query document the request handler makes: root "uriParams", one
// child per parameter, in order.
bool readQueryPeriod(const std::string& elements, int flags, XCQueryPeriod& period, XCString& reason) {
    XmlDocument params;
    EXPECT_TRUE(params.parse(("<uriParams>" + elements + "</uriParams>").c_str())) << elements;
    return period.read(params, flags, reason);
}

} // namespace

TEST(QueryPeriod, PeriodTextsAreSecondsOrCodes) {
    const struct {
        const char* text;
        bool taken;
        int code;
    } cases[] = {
        {"3600", true, 3600},
        {"1", true, 1},
        {"2147483647", true, 2147483647},
        {"AUTO", true, XCQueryPeriod::PeriodAuto},
        {"-1", true, XCQueryPeriod::PeriodAuto},
        {"FILE", true, XCQueryPeriod::PeriodFile},
        {"0", true, XCQueryPeriod::PeriodFile},
        {"ALL", true, XCQueryPeriod::PeriodAll},
        {"-2", true, XCQueryPeriod::PeriodAll},
        {"abc", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"-3", false, 0},
        {"15m", false, 0},
        {"3600 ", false, 0},
        {"+60", false, 0},
        {"2147483648", false, 0},
        {"99999999999", false, 0},
        {"auto", false, 0},
    };
    for (const auto& c : cases) {
        int code = 12345;
        EXPECT_EQ(c.taken, XCQueryPeriod::readPeriodCode(XCString(c.text), code)) << "'" << c.text << "'";
        if (c.taken) {
            EXPECT_EQ(c.code, code) << c.text;
        }
    }
}

TEST(QueryPeriod, RefusalsNameTheParameter) {
    const int needed = XCQueryPeriod::DatesNeeded;
    const struct {
        const char* params;
        int flags;
        const char* reason;
    } cases[] = {
        {"<begin>02012026</begin><end>01012026</end>", 0,
         "The parameter 'begin' is later than 'end': begin '02012026', end '01012026'"},
        {"<begin>01012026120001</begin><end>01012026120000</end>", needed,
         "The parameter 'begin' is later than 'end': begin '01012026120001', end '01012026120000'"},
        {"<begin>01012026</begin><end>01012026</end><period>abc</period>", 0,
         "The parameter 'period' is not a number of seconds (or -1, AUTO, FILE, ALL): 'abc'"},
        {"<period>-7</period>", 0,
         "The parameter 'period' is not a number of seconds (or -1, AUTO, FILE, ALL): '-7'"},
        {"<groupBy>FORTNIGHT</groupBy>", 0,
         "The parameter 'groupBy' is not DAY, WEEK, MONTH, 3MONTH, YEAR, USER or AUTO: 'FORTNIGHT'"},
        {"<groupBy>day</groupBy>", 0,
         "The parameter 'groupBy' is not DAY, WEEK, MONTH, 3MONTH, YEAR, USER or AUTO: 'day'"},
        {"", needed, "The parameter 'begin' is missing (a date DDMMYYYY[hhmmss])"},
        {"<end>01012026</end>", needed, "The parameter 'begin' is missing (a date DDMMYYYY[hhmmss])"},
        {"<begin>01012026</begin>", needed, "The parameter 'end' is missing (a date DDMMYYYY[hhmmss])"},
        {"<begin>01012026</begin><end></end>", needed,
         "The parameter 'end' is missing (a date DDMMYYYY[hhmmss])"},
        {"<begin>32012026</begin><end>01022026</end>", 0,
         "begin '32012026' is not a date of the form DDMMYYYY[hhmmss]"},
        {"<begin>01012026</begin><end>2026-01-02</end>", needed,
         "end '2026-01-02' is not a date of the form DDMMYYYY[hhmmss]"},
        // Every value of a repeated name is checked.
        {"<period>60</period><period>x</period>", 0,
         "The parameter 'period' is not a number of seconds (or -1, AUTO, FILE, ALL): 'x'"},
        {"<begin>x</begin><begin>01012026</begin>", 0,
         "begin 'x' is not a date of the form DDMMYYYY[hhmmss]"},
        // Both dates or neither: the one missing is named.
        {"<begin>01012026</begin>", XCQueryPeriod::DatesPaired,
         "The parameter 'end' is missing (a date DDMMYYYY[hhmmss])"},
        {"<end>01012026</end>", XCQueryPeriod::DatesPaired,
         "The parameter 'begin' is missing (a date DDMMYYYY[hhmmss])"},
        {"<begin>02012026</begin><end>01012026</end>", XCQueryPeriod::DatesPaired,
         "The parameter 'begin' is later than 'end': begin '02012026', end '01012026'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        XCQueryPeriod period;
        XCString reason;
        EXPECT_FALSE(readQueryPeriod(c.params, c.flags, period, reason));
        EXPECT_STREQ(c.reason, reason.data());
    }
}

TEST(QueryPeriod, WhatIsTaken) {
    const int needed = XCQueryPeriod::DatesNeeded;
    const int oneDay = XCQueryPeriod::EqualDatesMeanOneDay;
    const XCDateTime none;
    const struct {
        const char* params;
        int flags;
        XCDateTime begin, end;
        int code;
        const char* groupBy;
    } cases[] = {
        // Nothing given: no dates, AUTO, a week.
        {"", 0, none, none, XCQueryPeriod::PeriodAuto, "WEEK"},
        // A date alone stays, for the requests that settle the other.
        {"<begin>01032026101400</begin>", 0, XCDateTime(2026, 3, 1, 10, 14, 0, 0, 0), none,
         XCQueryPeriod::PeriodAuto, "WEEK"},
        {"<begin>01012026</begin><end>02012026</end><period>FILE</period><groupBy>DAY</groupBy>", needed,
         XCDateTime(2026, 1, 1, 0, 0, 0, 0, 0), XCDateTime(2026, 1, 2, 0, 0, 0, 0, 0),
         XCQueryPeriod::PeriodFile, "DAY"},
        // Equal dates: the instant, or the whole day where the request says so.
        {"<begin>01012026</begin><end>01012026</end>", needed, XCDateTime(2026, 1, 1, 0, 0, 0, 0, 0),
         XCDateTime(2026, 1, 1, 0, 0, 0, 0, 0), XCQueryPeriod::PeriodAuto, "WEEK"},
        {"<begin>01012026</begin><end>01012026</end>", needed | oneDay, XCDateTime(2026, 1, 1, 0, 0, 0, 0, 0),
         XCDateTime(2026, 1, 2, 0, 0, 0, 0, 0), XCQueryPeriod::PeriodAuto, "WEEK"},
        // An end without its time can stand for the end of its day, so a
        // begin later the same day is not after it.
        {"<begin>01012026120000</begin><end>01012026</end>", XCQueryPeriod::EndAtDayEnd,
         XCDateTime(2026, 1, 1, 12, 0, 0, 0, 0), XCDateTime(2026, 1, 1, 23, 59, 59, 0, 0),
         XCQueryPeriod::PeriodAuto, "WEEK"},
        // The last of a repeated name is taken; the buttons' own words pass.
        {"<period>60</period><period>-2</period><groupBy>DAY</groupBy><groupBy>USER</groupBy>", 0, none, none,
         XCQueryPeriod::PeriodAll, "USER"},
        {"<groupBy>AUTO</groupBy><period>-1</period>", 0, none, none, XCQueryPeriod::PeriodAuto, "AUTO"},
        {"<groupBy>3MONTH</groupBy><period>86400</period>", 0, none, none, 86400, "3MONTH"},
        // Neither date of a request that takes both or neither.
        {"<groupBy>DAY</groupBy>", XCQueryPeriod::DatesPaired, none, none, XCQueryPeriod::PeriodAuto, "DAY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        XCQueryPeriod period;
        XCString reason;
        ASSERT_TRUE(readQueryPeriod(c.params, c.flags, period, reason)) << reason.data();
        EXPECT_TRUE(period.getBegin() == c.begin);
        EXPECT_TRUE(period.getEnd() == c.end);
        EXPECT_EQ(c.code, period.getPeriodCode());
        EXPECT_STREQ(c.groupBy, period.getGroupBy().data());
    }
}

TEST(QueryPeriod, AnEndBeforeItsBeginIsLeftToTheCallerWhereItMayBeItsOwnRequest) {
    // The tables of one instant step to the next record with the next
    // record's time as the begin and the shown window's begin as the end:
    // the dates are taken and the refusal is kept for the other kinds.
    XCQueryPeriod period;
    XCString reason;
    ASSERT_TRUE(readQueryPeriod("<begin>02032026103000</begin><end>02032026101500</end>",
                                XCQueryPeriod::EndMayPrecedeBegin, period, reason))
        << reason.data();
    EXPECT_TRUE(period.getBegin() == XCDateTime(2026, 3, 2, 10, 30, 0, 0, 0));
    EXPECT_TRUE(period.getEnd() == XCDateTime(2026, 3, 2, 10, 15, 0, 0, 0));
    EXPECT_STREQ("The parameter 'begin' is later than 'end': begin '02032026103000', end '02032026101500'",
                 period.getOrderRefusal().data());
    // Read again in the right order, the object keeps no old refusal.
    ASSERT_TRUE(readQueryPeriod("<begin>02032026101500</begin><end>02032026103000</end>",
                                XCQueryPeriod::EndMayPrecedeBegin, period, reason));
    EXPECT_TRUE(period.getOrderRefusal().isEmpty());
}
