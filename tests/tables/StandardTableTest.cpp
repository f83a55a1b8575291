// The standard records table on its own, over a device whose history the
// test gives: display units and their totals, a quality event's cell and
// names that need escaping.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../drivers/framework/FrameworkTestDrivers.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "foundation/time/DateTimeTexts.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexEVQ.h"
#include "support/HttpProbe.h"
#include "support/RunProgram.h"
#include "tables/TableTestSupport.h"
#include "tables/XCXmlCreatorTable.h"

namespace {

// An energy in Wh shown in kWh with two decimals (summed), and quality
// events.
class StandardTableVars : public XCDriverVars {
public:
    bool createVariables() override {
        XCDriverVars::createVariables();
        addVariable(400, L"AE", "energy", XCVSValue::TypeDOUBLE, 8, 0, 0, 0, kNotStored, -1)
            ->setDisplayFormat(3, 2);
        addVariable(401, L"Q", "events", XCVSValue::TypeDOUBLE, 10, 0, 0, 0, kNotStored, -1);
        return true;
    }
};

// Records of 9 December 2026 at 00:15, 00:30 and 00:45: 1004 Wh each, and
// at 00:30 a quality event of type 4.
class StandardTableDriver : public TestDriver {
public:
    StandardTableDriver() : TestDriver(GivenTable{new StandardTableVars()}) {
        setName(L"S&<1");
        setId(L"S1");
        registerName();
    }
    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override {
        for (int k = 1; k <= 3; ++k) {
            const XCDateTime at(2026, 12, 9, 0, 15 * k, 0, 0, 0);
            if (at < from || !(at < to))
                continue;
            for (const HistoryRecordSet::Requested& wanted : records.requestedVariables(*this)) {
                if (wanted.code == 400) {
                    records.findOrInsertRecord(at)->setDouble(wanted.cell, 1004.0);
                } else if (wanted.code == 401 && k == 2) {
                    XCValueComplexEVQ event;
                    event.value = 230.0;
                    event.eventType = 4;
                    XCValue value;
                    value.setComplex(event);
                    records.findOrInsertRecord(at)->setValue(wanted.cell, value);
                }
            }
        }
        return true;
    }
};

std::string standardTableDocument(const std::vector<const wchar_t*>& variables,
                                  const XCDateTime& begin = XCDateTime(2026, 12, 9, 0, 0, 0, 0, 0),
                                  const XCDateTime& end = XCDateTime(2026, 12, 10, 0, 0, 0, 0, 0),
                                  const char* groupBy = "DAY") {
    XCXmlCreatorTable creator;
    for (const wchar_t* variable : variables)
        EXPECT_TRUE(creator.addVariable(XCWString(variable), 0));
    const std::vector<XCDateTime> begins{begin};
    const std::vector<XCDateTime> ends{end};
    creator.setPeriod(begins[0], ends[0], begins, ends, 0, 7, XCString(groupBy), nullptr);
    TableAnswerCapture out;
    EXPECT_TRUE(creator.writeXml(XCHttpRequestHeader(), out));
    const size_t at = out.body.find("\r\n\r\n");
    return at == std::string::npos ? out.body : out.body.substr(at + 4);
}

} // namespace

TEST(StandardTable, DisplayUnitsTotalsEventsAndEscapedNames) {
    StandardTableDriver driver;
    const std::string xml = standardTableDocument({L"S&<1.AE", L"S&<1.Q"});
    ASSERT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml, 30000).exitCode) << xml;
    ASSERT_EQ("3", xmlXpath(xml, "count(/table/row)")) << xml;
    // 1004 Wh is 1.00 kWh; the total is the sum of the shown values (3.00),
    // not the sum rounded (3.01).
    EXPECT_EQ("1.000000", xmlXpath(xml, "string(/table/row[1]/column[id='S&<1.AE']/text/textValue/value)"));
    EXPECT_EQ("2", xmlXpath(xml, "string(/table/row[1]/column[id='S&<1.AE']/text/textValue/decimals)"));
    EXPECT_EQ("3.000000",
              xmlXpath(xml, "string(/table/tableInfo/header[id='S&<1.AE']/text/textValue/value)"));
    // The event of type 4: its text in bold blue, centred, without image.
    const std::string event = "/table/row[2]/column[id='S&<1.Q']";
    EXPECT_EQ("IDS_35527", xmlXpath(xml, "string(" + event + "/text/textId)"));
    EXPECT_EQ("0000FF", xmlXpath(xml, "string(" + event + "/cellInfo/font/color)"));
    EXPECT_EQ("CENTER", xmlXpath(xml, "string(" + event + "/cellInfo/font/horizontalAlign)"));
    EXPECT_EQ("", xmlXpath(xml, "string(" + event + "/image/imageId)"));
    EXPECT_EQ("HH:mm:ss.SSS", xmlXpath(xml, "string(/table/row[2]/column[id='DATE']/text/textDate/pattern)"));
    EXPECT_EQ("HH:mm:ss", xmlXpath(xml, "string(/table/row[1]/column[id='DATE']/text/textDate/pattern)"));
    // Names come escaped in ids and parameters.
    EXPECT_NE(std::string::npos, xml.find("<id>S&amp;&lt;1.AE</id>")) << xml;
    EXPECT_NE(std::string::npos, xml.find("<var>S&amp;&lt;1.AE</var>")) << xml;
    // A discrete column: no period button (only samples and events).
    const std::string events = standardTableDocument({L"S&<1.Q"});
    EXPECT_EQ("4", xmlXpath(events, "count(/table/toolbar/button)"));
    // A column given twice is one column.
    const std::string twice = standardTableDocument({L"S&<1.AE", L"S&<1.AE"});
    EXPECT_EQ("2", xmlXpath(twice, "count(/table/tableInfo/header)"));
}

// The title's last date: a period ending at midnight shows the day before
// its end (its own last day); a free range ending within a day shows that
// day, never a day before its begin.
TEST(StandardTable, TitleEndsOnTheRangesLastDay) {
    StandardTableDriver driver;
    const auto local = [](int day, int hour) {
        return XCDateTime::localToUtc(XCDateTime(2026, 12, day, hour, 0, 0, 0, 0));
    };
    const struct {
        const char* groupBy;
        XCDateTime begin, end, last;
    } cases[] = {
        {"WEEK", local(9, 19), local(9, 20), local(9, 20)},
        {"WEEK", local(7, 0), local(14, 0), local(13, 0)},
        {"3MONTH", local(9, 19), local(10, 0), local(9, 0)},
        {"3MONTH", local(9, 19), local(10, 6), local(10, 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.groupBy);
        const std::string xml = standardTableDocument({L"S&<1.AE"}, c.begin, c.end, c.groupBy);
        XCString last;
        formatDateTimeCompact(last, c.last, false, false);
        EXPECT_EQ(last.data(), xmlXpath(xml, "string(/table/title/text/textDate[last()]/date)")) << xml;
    }
}
