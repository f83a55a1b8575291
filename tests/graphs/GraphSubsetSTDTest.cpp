// The "<subset>" element of standard series: drawing style and legend by
// aggregation, the points as logged, converted, shifted or skipped, the
// period, the device-name text, escaping, and the process-wide marker
// counter under concurrent requests.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "datafiles/recordsets/LoggerDataRecord.h"
#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "foundation/text/TextEncoding.h"
#include "graphs/GraphParameters.h"
#include "graphs/XCXmlGraphSubsetSTD.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValueComplexEVQ.h"
#include "views/ViewTestSupport.h"

namespace {

XCWString subsetWide(const std::string& text) {
    XCWString out;
    utf8ToWide(out, XCString(text.c_str()));
    return out;
}

struct SubsetFixture {
    XCLoggerInfo info;
    std::unique_ptr<LoggerDataRecordList> records;
    std::unique_ptr<XCXmlGraphSubsetSTD> series;

    SubsetFixture(const std::string& name, int aggregation, int storedPower = 0, int displayPower = 0,
                  int displayDecimals = 3, int storePeriod = 600,
                  const char* description = "<textStr>V</textStr>") {
        info.addVariable(subsetWide("Other.X"));
        info.addVariable(subsetWide(name));
        records.reset(new LoggerDataRecordList(&info, 100));
        GraphVariableRequest request;
        request.name = subsetWide(name);
        VariableInfo vi;
        vi.aggregation = aggregation;
        vi.unitsFactor = storedPower;
        vi.displayUnitsFactor = displayPower;
        vi.displayDecimals = displayDecimals;
        vi.storePeriodSeconds = storePeriod;
        vi.description = description;
        series.reset(new XCXmlGraphSubsetSTD(request, vi));
    }
    void add(int minute, const XCValue& value, int column = 1) {
        records->findOrInsertRecord(XCDateTime(2026, 3, 1, 10, minute, 0, 0, 0))->setValue(column, value);
    }
    void add(int minute, double number, int column = 1) {
        XCValue v;
        v.setDouble(number);
        add(minute, v, column);
    }
    std::string write(int infoFlags = kGraphInfoAll) {
        GraphParameters p;
        p.infoFlags = infoFlags;
        ViewCapturedResponse out;
        series->writeXml(out, p, info, *records);
        return "<doc>" + out.body + "</doc>";
    }
};

} // namespace

TEST(GraphSubsetSTD, StyleAndLegendFollowTheAggregation) {
    struct Case {
        int aggregation;
        const char* type;
        const char* legend;
    } cases[] = {{8, "BAR", "SUM"}, {10, "POINT", "STD"}, {3, "LINE", "STD"}, {132, "LINE", "STD"}};
    for (const Case& c : cases) {
        SubsetFixture f("M.V", c.aggregation);
        const std::string doc = f.write();
        EXPECT_EQ(c.type, viewXpath(doc, "string(//graphInfo/type)")) << c.aggregation;
        EXPECT_EQ(c.legend, viewXpath(doc, "string(//legend/type)")) << c.aggregation;
        if (c.aggregation != 10) {
            EXPECT_EQ("SOLID", viewXpath(doc, "string(//graphInfo/style)")) << c.aggregation;
        }
    }
}

TEST(GraphSubsetSTD, PointsAreConvertedShiftedOrSkipped) {
    // Logged in units, shown in thousands with three decimals.
    SubsetFixture f("M.EA", 8, 0, 3, 3);
    f.add(0, 1234.0);
    f.add(10, 2000.4996);
    XCValue text;
    text.setString("n/a");
    f.add(20, text);
    f.add(30, XCValue()); // set but empty
    f.add(40, 5.0, 0);    // another column only
    XCValueComplexEVQ hidden;
    hidden.eventType = 4;
    hidden.value = 7.0;
    XCValue v;
    v.setComplex(hidden);
    f.add(50, v);
    XCValueComplexEVQ shown;
    shown.eventType = 1;
    shown.value = 1500.0;
    shown.duration = 0.0;
    v.setComplex(shown);
    f.add(55, v);
    const std::string doc = f.write(kGraphInfoValues);
    EXPECT_EQ("<doc><subset><id>M.EA</id><xDecimals>0</xDecimals><yDecimals>3</yDecimals><period>600</period>"
              "<value><x>01032026100000</x><y>1.234000</y></value>"
              "<value><x>01032026101000</x><y>2.000000</y></value>"
              "<value><x>01032026105500</x><y>1.500000</y></value></subset></doc>",
              doc);

    // A power factor is not scaled and a negative one is drawn above 1.
    SubsetFixture pf("M.PF", 132, 0, 3, 2);
    pf.add(0, -0.5);
    pf.add(10, 0.95);
    const std::string pfDoc = pf.write(kGraphInfoValues);
    EXPECT_EQ("1.500000", viewXpath(pfDoc, "string(//value[1]/y)"));
    EXPECT_EQ("0.950000", viewXpath(pfDoc, "string(//value[2]/y)"));
}

TEST(GraphSubsetSTD, PeriodIsTheLargerOfStoreAndAggregationPeriods) {
    SubsetFixture raw("M.V", 3, 0, 0, 1, 300);
    raw.records->setInterval(XCTimeSpan(0, 0, 0, 300, 0, 0));
    EXPECT_EQ("300", viewXpath(raw.write(kGraphInfoValues), "string(//period)"));
    raw.records->setInterval(XCTimeSpan(0, 0, 0, 900, 0, 0));
    EXPECT_EQ("900", viewXpath(raw.write(kGraphInfoValues), "string(//period)"));
    SubsetFixture none("M.V", 3, 0, 0, 1, 0);
    EXPECT_EQ("0.005", viewXpath(none.write(kGraphInfoValues), "string(//period)"));
}

TEST(GraphSubsetSTD, NamesAndTextsAreEscaped) {
    SubsetFixture f("R$CAL_B&<\"o'>.V", 3, 0, 0, 1, 600, "<textStr>a &amp; b</textStr>");
    const std::string doc = f.write();
    ASSERT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, doc).exitCode) << doc;
    EXPECT_NE(std::string::npos, doc.find("<id>R$CAL_B&amp;&lt;&quot;o&apos;&gt;.V</id>")) << doc;
    EXPECT_EQ("B&<\"o'>", viewXpath(doc, "string(//deviceName/text/textStr)"));
    EXPECT_EQ("a & b", viewXpath(doc, "string(/doc/subset/title/text/textStr)"));

    // A discriminator's slot adds " [engine:qualifier]" to the title.
    SubsetFixture scoped("Plant.xdct@A<1:M.V", 3);
    EXPECT_EQ("V [Plant:A<1]", viewXpath(scoped.write(), "string(/doc/subset/title/text)"));
}

TEST(GraphSubsetSTD, DeviceNameOfVirtualDevices) {
    struct Case {
        const char* name;
        const char* deviceName; // null: no element
    } cases[] = {{"R$CAL_Boiler.T", "Boiler"},
                 {"R$EVE.E1", "R$EVE"},
                 {"R$DISC_A.X", nullptr},
                 {"R$CAL_.T", ""},
                 {"Meter.V", nullptr}};
    for (const Case& c : cases) {
        SubsetFixture f(c.name, 3);
        const std::string doc = f.write(kGraphInfoGraphInfo);
        EXPECT_EQ(c.deviceName ? "1" : "0", viewXpath(doc, "count(//deviceName)")) << c.name;
        if (c.deviceName) {
            EXPECT_EQ(c.deviceName, viewXpath(doc, "string(//deviceName/text/textStr)")) << c.name;
        }
    }
}

TEST(GraphSubsetSTD, MarkerCounterTakesEveryTurnOnceUnderConcurrentRequests) {
    // Each POINT series written takes one turn of the counter: from its
    // value c the turns run c, c+1, ... 6, 1, 2, ... 6, 1, ... The styles of
    // all series written by several threads at once must be exactly the
    // styles of that many turns.
    const int threads = 8;
    const int perThread = 300;
    const char* const styles[] = {"BOX5X5",  "CIRCLE5X5", "DIAMOND5X5", "CROSS5X5",
                                  "PLUS5X5", "PLUS3X3",   "BOX5X5"};
    std::map<std::string, int> expected;
    for (int c = XCXmlGraphSubsetSTD::markerCounter(), n = 0; n < threads * perThread; ++n) {
        ++expected[styles[c]];
        c = c > 5 ? 1 : c + 1;
    }
    std::vector<std::map<std::string, int>> seen(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t, &seen] {
            for (int i = 0; i < perThread; ++i) {
                SubsetFixture f("M.D", 10);
                GraphParameters p;
                p.infoFlags = kGraphInfoGraphInfo;
                ViewCapturedResponse out;
                f.series->writeXml(out, p, f.info, *f.records);
                const size_t at = out.body.find("<type>POINT</type><style>");
                const size_t from = at + 25;
                ++seen[t][out.body.substr(from, out.body.find('<', from) - from)];
            }
        });
    for (std::thread& w : workers)
        w.join();
    std::map<std::string, int> total;
    for (const auto& m : seen)
        for (const auto& e : m)
            total[e.first] += e.second;
    EXPECT_EQ(expected, total);
}
