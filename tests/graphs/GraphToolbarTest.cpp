// The graph toolbar: the windows the back and next buttons carry by group,
// the group and period options offered, the period button left out for
// unaggregated variables, images that are missing, and the record buttons
// of the graphs that show one record.

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "../drivers/framework/FrameworkTestDrivers.h"
#include "foundation/text/RegionalSettings.h"
#include "GraphTestHooks.h"
#include "graphs/GraphParameters.h"
#include "graphs/XCXmlCreatorGraph.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "model/tables/VariableInfo.h"
#include "support/FakeWallClock.h"
#include "support/ZoneFixture.h"
#include "views/ViewTestSupport.h"

namespace {

const uint32_t kGraphToolbarAverage = 200, kGraphToolbarSamples = 201;

// "GTB": VI averaged and S sampled, both stored every 900 seconds.
class GraphToolbarVars : public XCDriverVars {
public:
    bool createVariables() override {
        XCDriverVars::createVariables();
        addVariable(kGraphToolbarAverage, L"VI", "v", XCVSValue::TypeDOUBLE, 2, 1, 0, 1, kNotStored, -1);
        addVariable(kGraphToolbarSamples, L"S", "s", XCVSValue::TypeDOUBLE, 9, 1, 0, 1, kNotStored, -1);
        return true;
    }
};

class GraphToolbarDriver : public TestDriver {
public:
    GraphToolbarDriver() : TestDriver(GivenTable{new GraphToolbarVars()}) {
        setName(L"GTB");
        setId(L"GTB");
        registerName();
    }
    bool getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) override {
        if (!TestDriver::getVariableInfoByHandle(handle, out))
            return false;
        out.storePeriodSeconds = 900;
        return true;
    }
};

XCDateTime graphToolbarDay(int year, int month, int day) {
    return XCDateTime(year, month, day, 0, 0, 0, 0, 0);
}

// The toolbar of a standard graph of the variables over [begin, end).
std::string graphToolbar(std::initializer_list<const wchar_t*> names, const XCDateTime& begin,
                         const XCDateTime& end, const char* groupBy, int period) {
    GraphParameters parameters;
    parameters.period = XCTimeSpan(0, 0, 0, period, 0, 0);
    parameters.infoFlags = kGraphInfoToolbar;
    parameters.groupBy = XCString(groupBy);
    parameters.windowBegins.push_back(begin);
    parameters.windowEnds.push_back(end);
    parameters.requestBegin = begin;
    parameters.requestEnd = end;
    XCXmlCreatorGraph graph;
    graph.setParameters(parameters, false, nullptr, false);
    for (const wchar_t* name : names)
        graph.addVariable(name, static_cast<int>(std::wcslen(name)), 0, 0);
    XCHttpRequestHeader head;
    ViewCapturedResponse out;
    if (!graph.writeXml(head, out))
        return "<refused>";
    return out.body;
}

std::string graphToolbarOptions(const std::string& xml, int button, const char* what) {
    std::string out;
    const std::string count =
        viewXpath(xml, "count(/graph/toolbar/button[" + std::to_string(button) + "]/option)");
    for (int i = 1; i <= std::atoi(count.c_str()); ++i)
        out += viewXpath(xml, "string(/graph/toolbar/button[" + std::to_string(button) + "]/option[" +
                                  std::to_string(i) + "]/" + what + ")") +
               " ";
    return out;
}

class GraphToolbar : public ::testing::Test {
protected:
    void SetUp() override {
        ZoneFixture::setTz("UTC0");
        hooks.image = L"SYSTEM-tool_back.png";
        savedFirstDay = getRegionalSettings().firstDayOfWeek;
        getRegionalSettings().firstDayOfWeek = 2; // Monday
    }
    void TearDown() override { getRegionalSettings().firstDayOfWeek = savedFirstDay; }
    ZoneFixture zones;
    GraphTestHooks hooks;
    GraphToolbarDriver driver;
    int savedFirstDay = 0;
};

} // namespace

TEST_F(GraphToolbar, BackAndNextCarryTheNeighbouringWindowOfTheGroup) {
    const struct {
        const char* groupBy;
        XCDateTime begin, end;
        const char* back; // begin and end of the back window
        const char* next; // of the next window
    } cases[] = {
        {"MONTH", graphToolbarDay(2026, 1, 1), graphToolbarDay(2026, 2, 1), "01122025000000 01012026000000",
         "01022026000000 01032026000000"},
        {"MONTH", graphToolbarDay(2025, 12, 1), graphToolbarDay(2026, 1, 1), "01112025000000 01122025000000",
         "01012026000000 01022026000000"},
        {"3MONTH", graphToolbarDay(2026, 1, 1), graphToolbarDay(2026, 4, 1), "01102025000000 01012026000000",
         "01042026000000 01072026000000"},
        {"YEAR", graphToolbarDay(2025, 1, 1), graphToolbarDay(2026, 1, 1), "01012024000000 01012025000000",
         "01012026000000 01012027000000"},
        {"WEEK", graphToolbarDay(2025, 3, 3), graphToolbarDay(2025, 3, 10), "24022025000000 03032025000000",
         "10032025000000 17032025000000"},
        {"DAY", graphToolbarDay(2025, 3, 3), graphToolbarDay(2025, 3, 4), "02032025000000 03032025000000",
         "04032025000000 05032025000000"},
        // Any other group moves by the window's own length.
        {"AUTO", XCDateTime(2025, 3, 3, 6, 0, 0, 0, 0), XCDateTime(2025, 3, 3, 18, 0, 0, 0, 0),
         "02032025180000 03032025060000", "03032025180000 04032025060000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.groupBy);
        const std::string xml = graphToolbar({L"GTB.VI"}, c.begin, c.end, c.groupBy, -1);
        ASSERT_NE("<not well-formed>", viewCanonical(xml)) << xml;
        EXPECT_EQ(c.back, viewXpath(xml, "concat(/graph/toolbar/button[1]/params/begin, ' ', "
                                         "/graph/toolbar/button[1]/params/end)"));
        EXPECT_EQ(c.next, viewXpath(xml, "concat(/graph/toolbar/button[2]/params/begin, ' ', "
                                         "/graph/toolbar/button[2]/params/end)"));
        EXPECT_EQ(
            std::string("-1 ") + c.groupBy + " GTB.VI",
            viewXpath(xml,
                      "concat(/graph/toolbar/button[1]/params/period, ' ', "
                      "/graph/toolbar/button[1]/params/groupBy, ' ', /graph/toolbar/button[1]/params/var)"));
    }
}

TEST_F(GraphToolbar, TheCurrentWeekHasNoNextAndTheEarliestDaysNoBack) {
    // The week that holds now, on a clock that stays inside it.
    FakeWallClock clock;
    FakeWallClock::setMidMonth();
    XCDateTime now;
    now.setToNowUtc();
    const int back = (now.getDayOfWeek() - 2 + 7) % 7;
    const XCDateTime monday =
        graphToolbarDay(now.getYear(), now.getMonth(), now.getDay()) - XCTimeSpan(back, 0, 0, 0, 0, 0);
    const std::string xml =
        graphToolbar({L"GTB.VI"}, monday, monday + XCTimeSpan(7, 0, 0, 0, 0, 0), "WEEK", -1);
    ASSERT_NE("<not well-formed>", viewCanonical(xml)) << xml;
    EXPECT_EQ("BSTD T BSTD F 0 BGOTO T GOTO",
              viewXpath(xml,
                        "concat(/graph/toolbar/button[1]/type, ' ', /graph/toolbar/button[1]/enabled, ' ', "
                        "/graph/toolbar/button[2]/type, ' ', /graph/toolbar/button[2]/enabled, ' ', "
                        "count(/graph/toolbar/button[2]/params), ' ', /graph/toolbar/button[3]/type, ' ', "
                        "/graph/toolbar/button[3]/enabled, ' ', 'GOTO')"));
    // A back window that would start before 2000 is offered disabled.
    const std::string old =
        graphToolbar({L"GTB.VI"}, graphToolbarDay(2000, 1, 1), graphToolbarDay(2000, 1, 2), "DAY", -1);
    EXPECT_EQ("F 0", viewXpath(old, "concat(/graph/toolbar/button[1]/enabled, ' ', "
                                    "count(/graph/toolbar/button[1]/params))"));
}

TEST_F(GraphToolbar, GroupAndPeriodOptionsFollowThePeriodAndTheStorePeriod) {
    const XCDateTime day = graphToolbarDay(2025, 3, 5);
    const std::string xml = graphToolbar({L"GTB.VI"}, day, day + XCTimeSpan(1, 0, 0, 0, 0, 0), "DAY", -1);
    ASSERT_NE("<not well-formed>", viewCanonical(xml)) << xml;
    EXPECT_EQ("5", viewXpath(xml, "count(/graph/toolbar/button)"));
    // Group: every option for AUTO, each window around the graph's begin.
    EXPECT_EQ("DAY WEEK MONTH 3MONTH YEAR ", graphToolbarOptions(xml, 4, "params/groupBy"));
    EXPECT_EQ("T F F F F ", graphToolbarOptions(xml, 4, "checked"));
    EXPECT_EQ("05032025000000 03032025000000 01032025000000 01012025000000 01012025000000 ",
              graphToolbarOptions(xml, 4, "params/begin"));
    // Period over one day of 900 s records: AUTO, the file's 15 minutes,
    // 20 and 30 minutes, an hour, and one per window.
    EXPECT_EQ("-1 900 1200 1800 3600 -2 ", graphToolbarOptions(xml, 5, "params/period"));
    EXPECT_EQ("T F F F F F ", graphToolbarOptions(xml, 5, "checked"));
    EXPECT_EQ("IDS_00753 IDS_0075715 IDS_0075720 IDS_0075730 IDS_00762 IDS_36260 ",
              graphToolbarOptions(xml, 5, "text"));

    // A day period leaves the groups longer than a day; the file period is
    // the checked one.
    const std::string daily =
        graphToolbar({L"GTB.VI"}, day, day + XCTimeSpan(40, 0, 0, 0, 0, 0), "MONTH", 86400);
    EXPECT_EQ("WEEK MONTH 3MONTH YEAR ", graphToolbarOptions(daily, 4, "params/groupBy"));
    const std::string file = graphToolbar({L"GTB.VI"}, day, day + XCTimeSpan(40, 0, 0, 0, 0, 0), "MONTH", 0);
    EXPECT_EQ("-1 900 1200 1800 3600 86400 2678400 -2 ", graphToolbarOptions(file, 5, "params/period"));
    EXPECT_EQ("F T F F F F F F ", graphToolbarOptions(file, 5, "checked"));
}

TEST_F(GraphToolbar, UnaggregatedVariablesHaveNoPeriodButtonAndMissingImagesAreLeftOut) {
    const XCDateTime day = graphToolbarDay(2025, 3, 5);
    const std::string xml = graphToolbar({L"GTB.S"}, day, day + XCTimeSpan(1, 0, 0, 0, 0, 0), "DAY", -1);
    ASSERT_NE("<not well-formed>", viewCanonical(xml)) << xml;
    EXPECT_EQ("4", viewXpath(xml, "count(/graph/toolbar/button)"));
    EXPECT_EQ("0", viewXpath(xml, "count(//button[text/textId='IDS_00232'])"));
    // Only the back image exists: the other buttons are whole without one.
    EXPECT_EQ(
        "QkFDSw== 1 IDS_00235 IDS_00413 IDS_00233",
        viewXpath(xml,
                  "concat(/graph/toolbar/button[1]/image/image64, ' ', count(//image), ' ', "
                  "/graph/toolbar/button[2]/text/textId, ' ', /graph/toolbar/button[3]/text/textId, ' ', "
                  "/graph/toolbar/button[4]/text/textId)"));
    // With an aggregated variable beside it the button is back.
    const std::string both =
        graphToolbar({L"GTB.S", L"GTB.VI"}, day, day + XCTimeSpan(1, 0, 0, 0, 0, 0), "DAY", -1);
    EXPECT_EQ("1", viewXpath(both, "count(//button[text/textId='IDS_00232'])"));
}

TEST_F(GraphToolbar, RecordButtonsCarryTheNeighbouringRecordsOrStayDisabled) {
    GraphParameters parameters;
    parameters.windowBegins.push_back(XCDateTime(2025, 3, 5, 10, 0, 0, 0, 0));
    parameters.windowEnds.push_back(XCDateTime(2025, 3, 5, 11, 0, 0, 0, 0));
    XCXmlCreatorGraph graph;
    graph.setParameters(parameters, false, nullptr, false);
    graph.addVariable(L"GTB.VI", 6, 0, 0);
    ViewCapturedResponse out;
    out.writeText("<toolbar>");
    graph.writeRecordBackButton(out, XCDateTime(2025, 3, 5, 9, 50, 0, 0, 0));
    graph.writeRecordNextButton(out, XCDateTime());
    graph.writeRecordGotoButton(out, XCDateTime(2025, 3, 5, 10, 0, 0, 250, 0));
    out.writeText("</toolbar>");
    ASSERT_NE("<not well-formed>", viewCanonical(out.body)) << out.body;
    EXPECT_EQ("T 05032025095000 05032025100000 GTB.VI",
              viewXpath(out.body,
                        "concat(/toolbar/button[1]/enabled, ' ', /toolbar/button[1]/params/begin, ' ', "
                        "/toolbar/button[1]/params/end, ' ', /toolbar/button[1]/params/var)"));
    EXPECT_EQ("F 0", viewXpath(out.body,
                               "concat(/toolbar/button[2]/enabled, ' ', count(/toolbar/button[2]/params))"));
    EXPECT_EQ("BGOTO T 05032025100000250 0",
              viewXpath(out.body,
                        "concat(/toolbar/button[3]/type, ' ', /toolbar/button[3]/enabled, ' ', "
                        "/toolbar/button[3]/params/begin, ' ', count(/toolbar/button[3]/params/end))"));
}
