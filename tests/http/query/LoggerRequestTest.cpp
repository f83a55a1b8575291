// The logger service's reading of a request: default periods by groupBy on a
// fake clock, the period pairs of go-back variables and the normalised
// discriminator references.
#include "http/query/XCProcessHttpRequestGetLogger.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "foundation/text/RegionalSettings.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlDocument.h"
#include "http/server/HttpTestSupport.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCSocket.h"
#include "platform/XCClock.h"

namespace {

// The clock takes a plain function as its source, so the moment to report lives out here: setNow
// writes it and loggerFakeWall returns it, in microseconds since the epoch.
int64_t g_loggerFakeWallUs = 0;
int64_t loggerFakeWall() {
    return g_loggerFakeWallUs;
}

std::string loggerText(const XCDateTime& t) {
    return formatDateTimeCompactStd(t);
}

XCDateTime loggerAt(int year, int month, int day, int hour) {
    XCDateTime t;
    t.set(year, month, day, hour, 0, 0, 0, 0);
    return t;
}

// The wall clock source and the first day of the week are shared by the whole process, so the
// fixture borrows both for one test at a time. Tests that use plain TEST run on whatever clock is
// in force.
class LoggerRequest : public ::testing::Test {
protected:
    void SetUp() override {
        m_firstDay = getRegionalSettings().firstDayOfWeek;
        XCClock::setWallSource(&loggerFakeWall);
    }
    // Both settings outlive the fixture object. Left alone, a later test in the same process would
    // read the frozen time and the weekday of the last case.
    void TearDown() override {
        XCClock::setWallSource(nullptr);
        getRegionalSettings().firstDayOfWeek = m_firstDay;
    }
    // The fake clock stands at the local (here UTC) time given.
    void setNow(int year, int month, int day, int hour) {
        // struct tm counts years from 1900 and months from 0, so 18 November 2026 is stored as
        // 126, 10, 18. The empty initialiser leaves minutes and seconds at zero.
        struct tm fields = {};
        fields.tm_year = year - 1900;
        fields.tm_mon = month - 1;
        fields.tm_mday = day;
        fields.tm_hour = hour;
        // timegm reads the fields as UTC, where mktime would apply the machine's time zone. The
        // cast comes before the multiplication so that the microseconds are computed in 64 bits.
        g_loggerFakeWallUs = static_cast<int64_t>(timegm(&fields)) * 1000000;
    }

private:
    int m_firstDay = 0;
};

} // namespace

// A period runs from the midnight of its first day to the midnight that opens the next period.
// Quarters follow the calendar, so both November and February snap to the start of their own
// quarter. A first day of 1 means Sunday and 2 means Monday. An unknown word falls back to the
// week: Wednesday 18 November 2026 gives Monday 16 to Monday 23.
TEST_F(LoggerRequest, DefaultPeriodsFollowGroupByAndTheClock) {
    struct Case {
        const char* groupBy;
        int year, month, day, firstDay;
        const char* begin;
        const char* end;
    } const cases[] = {
        {"DAY", 2026, 11, 18, 1, "18112026000000", "19112026000000"},
        {"MONTH", 2026, 12, 18, 1, "01122026000000", "01012027000000"},
        {"3MONTH", 2026, 11, 18, 1, "01102026000000", "01012027000000"},
        {"3MONTH", 2026, 2, 28, 1, "01012026000000", "01042026000000"},
        {"YEAR", 2026, 11, 18, 1, "01012026000000", "01012027000000"},
        // 15 November 2026 is a Sunday: a week from Monday began six days
        // earlier; a week from Sunday begins that day.
        {"WEEK", 2026, 11, 15, 2, "09112026000000", "16112026000000"},
        {"WEEK", 2026, 11, 15, 1, "15112026000000", "22112026000000"},
        {"ANYTHING", 2026, 11, 18, 2, "16112026000000", "23112026000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.groupBy) + " " + std::to_string(c.month) + "/" + std::to_string(c.day));
        // At 15:00 a result that kept the time of day would differ from the expected midnights.
        setNow(c.year, c.month, c.day, 15);
        getRegionalSettings().firstDayOfWeek = c.firstDay;
        XCDateTime begin, end;
        XCProcessHttpRequestGetLogger::defaultPeriod(XCString(c.groupBy), begin, end);
        EXPECT_EQ(c.begin, loggerText(begin));
        EXPECT_EQ(c.end, loggerText(end));
    }
}

// The extension goes between the scope's name and its '@', and is not added twice. GOBACK@1 has
// the same shape as a discriminator scope but must stay as it is, alone or behind a real one.
TEST(LoggerRequestReferences, DiscriminatorScopesGetTheirFileExtension) {
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } const cases[] = {
        {L"Disc1@Peak:M.AE", L"Disc1.xdct@Peak:M.AE"},
        {L"Disc1.xdct@Peak:M.AE", L"Disc1.xdct@Peak:M.AE"},
        {L"M.AE", L"M.AE"},
        {L"GOBACK@1:M.AE", L"GOBACK@1:M.AE"},
        {L"Disc1@Peak:GOBACK@2:M.AE", L"Disc1.xdct@Peak:GOBACK@2:M.AE"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.out,
                     XCProcessHttpRequestGetLogger::normalizeVariableReference(XCWString(c.in)).data());
}

// Index 0 is the request's own period. Each new go-back distance takes the next index and
// variables of the same distance share it, so five variables need three pairs here.
TEST(LoggerRequestReferences, GoBackVariablesGetTheirOwnPeriodPairs) {
    XCProcessHttpRequestGetLogger::Request request;
    request.begin = loggerAt(2026, 3, 1, 0);
    request.end = loggerAt(2026, 4, 1, 0);
    for (const wchar_t* v : {L"M.AE", L"GOBACK@1:M.AE", L"N.AE", L"GOBACK@1:N.AE", L"GOBACK@12:M.AE"})
        request.variables.push_back(XCWString(v));
    // The pairs are worked out from begin, end and the variables, so all three have to be filled
    // in before this call.
    XCProcessHttpRequestGetLogger::assignVariablePeriods(request);
    EXPECT_EQ((std::vector<int>{0, 1, 0, 1, 2}), request.periodIndexes);
    // The lines below index up to 2, so a shorter vector has to end the test here.
    ASSERT_EQ(3u, request.periodBegins.size());
    // A whole month moves back by months.
    EXPECT_EQ("01022026000000", loggerText(request.periodBegins[1]));
    // One step back from March is the whole of February, 28 days. Moving by March's own 31 days
    // would have begun on 29 January.
    EXPECT_EQ("01032026000000", loggerText(request.periodEnds[1]));
    EXPECT_EQ("01032025000000", loggerText(request.periodBegins[2]));
}

namespace {

// The request the handler reads from the query of target; false, with the
// reason, when the handler refuses its period parameters.
bool loggerReadQuery(const std::string& target, bool table, XCProcessHttpRequestGetLogger::Request& out,
                     XCString& reason) {
    XCSocket serverEnd, clientEnd;
    if (!httptest::openPair(serverEnd, clientEnd)) {
        ADD_FAILURE() << "no loopback connection";
        return false;
    }
    const std::string text = "GET /services/logger/" + target + " HTTP/1.1\r\nHost: x\r\n\r\n";
    XCHttpRequestHeader head;
    EXPECT_TRUE(head.parse(text.c_str(), static_cast<int32_t>(text.size())));
    XCProcessHttpRequestGetLogger handler;
    int refused = 0;
    bool read = false;
    {
        XCHttpResponse response(serverEnd);
        // The handler gets its request, response and socket here, so this has to come before
        // readRequest.
        EXPECT_EQ(200, handler.prepare(head, response, XCString(target.c_str()), &serverEnd));
        read = handler.readRequest(table, out, refused);
    }
    // Closing this end lets the client's read finish at the end of the stream instead of waiting
    // out its limit.
    serverEnd.close();
    if (read)
        return true;
    // The refusal's line is the body of its 400 answer.
    const std::vector<httptest::Answer> answers =
        httptest::parseAnswers(httptest::readUntilClosed(clientEnd.getHandle(), 2000));
    // ASSERT_ macros need a void function, so the count is expected here and tested again before
    // the first answer is indexed.
    EXPECT_EQ(1u, answers.size()) << target;
    if (answers.size() == 1) {
        EXPECT_NE(std::string::npos, answers[0].statusLine.find(" 400 ")) << answers[0].statusLine;
        std::string body = answers[0].body;
        // The line end is dropped so that the cases can list the bare reason.
        while (!body.empty() && body.back() == '\n')
            body.pop_back();
        reason = XCString(body.c_str());
    }
    return false;
}

// The same for a query the handler must take.
void loggerReadQuery(const std::string& target, bool table, XCProcessHttpRequestGetLogger::Request& out) {
    XCString reason;
    EXPECT_TRUE(loggerReadQuery(target, table, out, reason)) << target << ": " << reason.data();
}

} // namespace

TEST(LoggerRequestQuery, ParametersOfGraphsAndTables) {
    XCProcessHttpRequestGetLogger::Request table;
    // FILE is read as period 0, and the info words add up as bits: VALUES with TOOLBAR gives 5,
    // GRAPHINFO alone 2, and no info at all 7.
    loggerReadQuery("table.xml?var=Disc1@Peak:M.AE&var=GOBACK@1:M.AE&begin=01032026&end=01042026&period=FILE"
                    "&info=VALUES&info=TOOLBAR&contract=2&filter=5",
                    true, table);
    EXPECT_EQ(2u, table.variables.size());
    EXPECT_STREQ(L"Disc1.xdct@Peak:M.AE", table.variables[0].data());
    EXPECT_EQ((std::vector<int>{0, 1}), table.periodIndexes);
    EXPECT_EQ(0, table.periodSeconds);
    EXPECT_EQ(5, table.info);
    EXPECT_STREQ("2", table.contract.data());
    EXPECT_STREQ("ALL", table.tariff.data());
    XCString params;
    // A table passes the filter on in its params, while the contract goes to a field of its own
    // and does not appear there.
    table.params.toString(params, false);
    EXPECT_STREQ("<params><param><name>filter</name><value>5</value></param></params>", params.data());
    EXPECT_EQ("01032026000000", loggerText(table.begin));

    XCProcessHttpRequestGetLogger::Request graph;
    loggerReadQuery("graph.xml?var=M.AE&period=900&info=GRAPHINFO&filter=5&begin=01032026&end=01042026",
                    false, graph);
    EXPECT_EQ(900, graph.periodSeconds);
    EXPECT_EQ(2, graph.info);
    XCString none;
    graph.params.toString(none, false);
    // The graph was sent the same filter=5 but drops it.
    EXPECT_EQ(std::string::npos, std::string(none.data()).find("filter"));
    XCProcessHttpRequestGetLogger::Request defaults;
    loggerReadQuery("graph.xml?var=M.AE", false, defaults);
    EXPECT_EQ(-1, defaults.periodSeconds);
    EXPECT_EQ(7, defaults.info);
    // Only validity can be checked, because this test does not install the fake clock and the
    // default period follows the current time.
    EXPECT_TRUE(defaults.begin.isValidCalendarTime());

    // A table keeps a begin given alone (the tables of one instant show the
    // record nearest it); an end alone, or no date, leaves both to the
    // table's own rule.
    const struct {
        const char* query;
        bool beginKept;
    } tableDates[] = {{"table.xml?var=M.AE&begin=01032026101400", true},
                      {"table.xml?var=M.AE&end=01032026", false},
                      {"table.xml?var=M.AE", false}};
    for (const auto& c : tableDates) {
        XCProcessHttpRequestGetLogger::Request dates;
        loggerReadQuery(c.query, true, dates);
        // No row keeps an end, not even the one whose query gives it.
        EXPECT_FALSE(dates.end.isValid()) << c.query;
        EXPECT_EQ(c.beginKept, dates.begin.isValid()) << c.query;
        if (c.beginKept) {
            EXPECT_EQ("01032026101400", loggerText(dates.begin));
        }
        // Without any date there is still one pair, as invalid as the request's own dates, so
        // index 0 exists for the variable.
        ASSERT_EQ(1u, dates.periodBegins.size()) << c.query;
        EXPECT_EQ(c.beginKept, dates.periodBegins[0].isValid()) << c.query;
    }

    // Graphs and tables refuse the same period parameters, with the line
    // the answer carries; the words their buttons send back pass.
    const struct {
        const char* query;
        bool table;
        const char* reason;
    } refused[] = {
        {"table.xml?var=M.AE&begin=99999999", true,
         "begin '99999999' is not a date of the form DDMMYYYY[hhmmss]"},
        {"graph.xml?var=M.AE&begin=02032026&end=01032026", false,
         "The parameter 'begin' is later than 'end': begin '02032026', end '01032026'"},
        {"table.xml?var=M.AE&period=abc", true,
         "The parameter 'period' is not a number of seconds (or -1, AUTO, FILE, ALL): 'abc'"},
        {"graph.xml?var=M.AE&groupBy=FORTNIGHT", false,
         "The parameter 'groupBy' is not DAY, WEEK, MONTH, 3MONTH, YEAR, USER or AUTO: 'FORTNIGHT'"},
    };
    for (const auto& c : refused) {
        XCProcessHttpRequestGetLogger::Request request;
        XCString reason;
        EXPECT_FALSE(loggerReadQuery(c.query, c.table, request, reason)) << c.query;
        EXPECT_STREQ(c.reason, reason.data()) << c.query;
    }
    XCProcessHttpRequestGetLogger::Request user;
    loggerReadQuery("table.xml?var=M.AE&begin=01032026&end=08032026&groupBy=USER&period=ALL", true, user);
    EXPECT_STREQ("USER", user.groupBy.data());
    // ALL is read as -2, distinct from the -1 of AUTO and the 0 of FILE.
    EXPECT_EQ(-2, user.periodSeconds);
}
