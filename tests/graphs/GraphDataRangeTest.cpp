// A graph requested without dates: the local variant plots the range its
// devices' drivers have records for, the ordinary build the default window.

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>

#include "../drivers/framework/FrameworkTestDrivers.h"
#include "graphs/GraphParameters.h"
#include "graphs/XCXmlCreatorGraph.h"
#include "GraphTestHooks.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "support/FakeWallClock.h"
#include "support/ZoneFixture.h"
#include "views/ViewTestSupport.h"

namespace {

// A device whose records run from first to last.
class GraphRangeDriver : public TestDriver {
public:
    GraphRangeDriver(const wchar_t* name, const XCDateTime& first, const XCDateTime& last)
        : TestDriver(name, name) {
        firstDataTime = first;
        lastDataTime = last;
        registerName();
    }
};

XCDateTime graphRangeAt(int year, int month, int day, int hour) {
    return XCDateTime(year, month, day, hour, 0, 0, 0, 0);
}

// The answer of a builder over the given variables with no dates asked.
std::string graphRangeAnswer(std::initializer_list<const wchar_t*> names, bool declaration = false) {
    GraphParameters parameters;
    parameters.period = XCTimeSpan(0, 0, 0, -1, 0, 0);
    parameters.windowBegins.push_back(XCDateTime());
    parameters.windowEnds.push_back(XCDateTime());
    XCXmlCreatorGraph graph;
    graph.setParameters(parameters, declaration, nullptr, false);
    for (const wchar_t* name : names) {
        GraphVariableRequest request;
        request.name = XCWString(name);
        graph.addVariable(request);
    }
    XCHttpRequestHeader head;
    ViewCapturedResponse out;
    if (!graph.writeXml(head, out))
        return "<refused>";
    return out.body;
}

// A graph date ("ddMMyyyyHHmmss", UTC) as Unix seconds; -1 when absent.
long long graphRangeSeconds(const std::string& text) {
    if (text.size() < 14)
        return -1;
    std::tm t = {};
    t.tm_mday = std::stoi(text.substr(0, 2));
    t.tm_mon = std::stoi(text.substr(2, 2)) - 1;
    t.tm_year = std::stoi(text.substr(4, 4)) - 1900;
    t.tm_hour = std::stoi(text.substr(8, 2));
    t.tm_min = std::stoi(text.substr(10, 2));
    t.tm_sec = std::stoi(text.substr(12, 2));
    return static_cast<long long>(timegm(&t));
}

class GraphDataRange : public ::testing::Test {
protected:
    void SetUp() override {
        ZoneFixture::setTz("UTC0");
        hooks.local = true;
    }
    ZoneFixture zones;
    GraphTestHooks hooks;
};

} // namespace

TEST_F(GraphDataRange, TheLocalVariantPlotsTheDevicesRecordsFromTheStartOfTheirWeek) {
    // Records from Wednesday 2026-12-09 10:00 to Thursday 2026-12-10 06:00
    // on one device, to Friday 2026-12-11 18:00 on the other.
    GraphRangeDriver a(L"GRA", graphRangeAt(2026, 12, 9, 10), graphRangeAt(2026, 12, 10, 6));
    GraphRangeDriver b(L"GRB", graphRangeAt(2026, 12, 10, 12), graphRangeAt(2026, 12, 11, 18));

    const std::string body = graphRangeAnswer({L"GRA.V1", L"GRB.V1"});
    ASSERT_NE("<refused>", body);
    EXPECT_EQ(0u, body.find("<graph>")) << "no declaration was asked for";
    const std::string document = viewCanonical(body);
    ASSERT_NE("<not well-formed>", document) << body;
    // From Sunday 2026-12-06 00:00 (the start of the earliest record's
    // week) to Wednesday 2026-12-16 00:00 (the latest record's midnight,
    // moved forward by Friday's five days from Sunday).
    const long long sunday = static_cast<long long>(graphRangeAt(2026, 12, 6, 0).toUnixTime());
    const long long laterWednesday = static_cast<long long>(graphRangeAt(2026, 12, 16, 0).toUnixTime());
    const long long min = graphRangeSeconds(viewXpath(body, "string((//xInfo/min)[1])"));
    const long long max = graphRangeSeconds(viewXpath(body, "string((//xInfo/max)[1])"));
    // The standard x range moves back by half an aggregation period at most.
    EXPECT_LE(min, sunday) << body.substr(0, 1500);
    EXPECT_GT(min, sunday - 86400) << body.substr(0, 1500);
    EXPECT_GE(max, laterWednesday) << body.substr(0, 1500);
    EXPECT_LT(max, laterWednesday + 86400) << body.substr(0, 1500);
}

TEST_F(GraphDataRange, WithoutARecordRangeOrOutsideTheLocalVariantTheDefaultWindowApplies) {
    GraphRangeDriver unknown(L"GRU", XCDateTime(), XCDateTime());
    GraphRangeDriver known(L"GRK", graphRangeAt(2020, 3, 4, 10), graphRangeAt(2020, 3, 5, 10));
    // A clock that stays inside one week.
    FakeWallClock clock;
    FakeWallClock::setMidMonth();
    const long long now = kMidMonthClock;
    const struct {
        const char* what;
        bool local;
        const wchar_t* variable;
    } cases[] = {
        {"no driver knows its records", true, L"GRU.V1"},
        {"the ordinary build", false, L"GRK.V1"},
    };
    for (const auto& c : cases) {
        hooks.local = c.local;
        const std::string body = graphRangeAnswer({c.variable}, true);
        ASSERT_NE("<refused>", body) << c.what;
        EXPECT_EQ(0u, body.find("<?xml ")) << c.what << ": the declaration was asked for";
        const long long min = graphRangeSeconds(viewXpath(body, "string((//xInfo/min)[1])"));
        const long long max = graphRangeSeconds(viewXpath(body, "string((//xInfo/max)[1])"));
        // The default window of the week group holds today.
        EXPECT_LE(min, now) << c.what;
        EXPECT_GE(max, now) << c.what;
        EXPECT_LE(max - min, 8 * 86400) << c.what;
    }
}
