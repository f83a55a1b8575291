// How standard series are spread over zones and axes: shared axes by unit,
// power and limits, new axes for the zone's first unit or mixed units, zones
// of their own for share scales, and the "<zone>" elements written.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "graphs/GraphParameters.h"
#include "graphs/XCXmlGraphAxis.h"
#include "graphs/XCXmlGraphAxisSTD.h"
#include "graphs/XCXmlGraphSubsetSTD.h"
#include "graphs/XCXmlGraphZone.h"
#include "model/tables/VariableInfo.h"
#include "views/ViewTestSupport.h"

namespace {

const int kZoneVolt = 1;
const int kZoneAmpere = 2;

// The cases fill this by position, so the order of the fields matters. A row of four values such
// as {"V1", kZoneVolt, 0, 0} leaves hasMax false and max 0, and the limits case adds the last two.
struct ZoneSeries {
    const char* name;
    int unit;
    int power;
    int scaleKind;
    bool hasMax = false; // no maximum unless a series names one
    double max = 0;
};

// The name is widened char by char, which is right for the plain ASCII names used here but would
// not decode UTF-8.
std::unique_ptr<XCXmlGraphSubsetSTD> zoneSeries(const ZoneSeries& s) {
    GraphVariableRequest request;
    request.name = XCWString(std::wstring(s.name, s.name + std::char_traits<char>::length(s.name)).c_str());
    request.scaleKind = s.scaleKind;
    request.hasMaxValue = s.hasMax;
    request.maxValue = s.max;
    VariableInfo info;
    info.unit = s.unit;
    // The same power goes into the stored and the displayed factor, so a case varies one number
    // and the two can't disagree.
    info.unitsFactor = s.power;
    info.displayUnitsFactor = s.power;
    info.storePeriodSeconds = 600;
    return std::unique_ptr<XCXmlGraphSubsetSTD>(new XCXmlGraphSubsetSTD(request, info));
}

// Places the series as the builder does: the existing zones without new
// axes, else a new zone. The layout as "zone: axis(names) axis(names) | ...".
std::string zoneLayout(const std::vector<ZoneSeries>& all, bool mixUnits,
                       std::vector<std::unique_ptr<XCXmlGraphSubsetSTD>>& owned,
                       std::vector<std::unique_ptr<XCXmlGraphZone>>& zones) {
    // The zones are given raw pointers to the series, so owned has to outlive every use of zones.
    // Series are placed strictly in the order given, and that order decides which zone and which
    // axis comes first.
    for (const ZoneSeries& s : all) {
        owned.push_back(zoneSeries(s));
        XCXmlGraphSubset* subset = owned.back().get();
        bool placed = false;
        // The first zone that accepts a series keeps it. With V1, P1, P2, V2 of the last layout
        // case, V1 opens zone 1, P1 is refused there and opens zone 2, P2 is refused by zone 1 and
        // joins zone 2, and V2 goes back to zone 1: "(V1 V2) | (P1 P2)".
        for (auto& zone : zones)
            if (zone->addSubset(subset, false, mixUnits)) {
                placed = true;
                break;
            }
        if (!placed) {
            zones.emplace_back(new XCXmlGraphZone());
            zones.back()->addSubset(subset, true, mixUnits);
        }
    }
    std::string out;
    for (auto& zone : zones) {
        // The separator goes before each zone except the first, which is recognised by the text
        // still being empty.
        out += out.empty() ? "" : " | ";
        for (const XCXmlGraphAxis* axis : zone->axes()) {
            out += "(";
            for (const XCXmlGraphSubset* s : axis->subsets()) {
                XCString name;
                name.assignFromWide(s->getVariableName());
                out += name.data();
                // The last series is found by comparing pointers, so a blank is written only
                // between names and two series of equal name would still be told apart.
                out += s == axis->subsets().back() ? "" : " ";
            }
            out += ")";
        }
    }
    return out;
}

} // namespace

// Passing false for new axes does not keep an existing zone at one axis. The kV series has the
// unit of V1 but power 3, and it still gets a second axis in that zone. I1 has another unit, so it
// is refused there unless mixUnits is true.
TEST(GraphZone, SeriesShareAxesAndZonesByUnitPowerLimitsAndScaleKind) {
    struct Case {
        const char* what;
        std::vector<ZoneSeries> series;
        bool mixUnits;
        const char* layout;
    } cases[] = {
        {"same unit and power share one axis",
         {{"V1", kZoneVolt, 0, 0}, {"V2", kZoneVolt, 0, 0}},
         false,
         "(V1 V2)"},
        {"volts and amperes: a zone each",
         {{"V1", kZoneVolt, 0, 0}, {"I1", kZoneAmpere, 0, 0}},
         false,
         "(V1) | (I1)"},
        {"volts and amperes mixed: two axes of one zone",
         {{"V1", kZoneVolt, 0, 0}, {"I1", kZoneAmpere, 0, 0}},
         true,
         "(V1)(I1)"},
        {"another stored power of the zone's unit: a second axis",
         {{"V1", kZoneVolt, 0, 0}, {"kV", kZoneVolt, 3, 0}, {"V2", kZoneVolt, 0, 0}},
         false,
         "(V1 V2)(kV)"},
        {"other limits: a second axis",
         {{"V1", kZoneVolt, 0, 0, true, 100.0}, {"V2", kZoneVolt, 0, 0, true, 250.0}},
         false,
         "(V1)(V2)"},
        {"share per variable: a zone each",
         {{"C1", kZoneVolt, 0, 3}, {"C2", kZoneVolt, 0, 3}},
         false,
         "(C1) | (C2)"},
        {"share per period joins only its kind",
         {{"V1", kZoneVolt, 0, 0}, {"P1", kZoneVolt, 0, 4}, {"P2", kZoneVolt, 0, 4}, {"V2", kZoneVolt, 0, 0}},
         false,
         "(V1 V2) | (P1 P2)"},
    };
    for (const Case& c : cases) {
        // owned is declared before zones, so it is destroyed after them and no zone is left with
        // pointers to freed series. Both are new for each case, as a zone left from an earlier one
        // would take in the next series.
        std::vector<std::unique_ptr<XCXmlGraphSubsetSTD>> owned;
        std::vector<std::unique_ptr<XCXmlGraphZone>> zones;
        EXPECT_EQ(c.layout, zoneLayout(c.series, c.mixUnits, owned, zones)) << c.what;
    }
}

TEST(GraphZone, WritesItsTypeFromTheFirstSeriesAndEveryAxis) {
    std::vector<std::unique_ptr<XCXmlGraphSubsetSTD>> owned;
    std::vector<std::unique_ptr<XCXmlGraphZone>> zones;
    // The layout text is not needed here, only the filled zones. C1 has scale kind 3 and keeps a
    // zone to itself, V1 opens the second, and I1 joins V1's zone on an axis of its own because
    // units may be mixed.
    zoneLayout({{"C1", kZoneVolt, 0, 3}, {"V1", kZoneVolt, 0, 0}, {"I1", kZoneAmpere, 0, 0}}, true, owned,
               zones);
    ASSERT_EQ(2u, zones.size());
    XCLoggerInfo info;
    LoggerDataRecordList records(&info, 10);
    GraphParameters p;
    // Only the values flag is set, which is why the last check finds no texts under graphInfo.
    p.infoFlags = kGraphInfoValues;
    p.begin = XCDateTime(2026, 3, 1, 0, 0, 0, 0, 0);
    p.end = XCDateTime(2026, 3, 2, 0, 0, 0, 0, 0);
    p.period = XCTimeSpan(0, 0, 0, 900, 0, 0);
    ViewCapturedResponse out;
    for (auto& zone : zones)
        zone->writeXml(out, p, info, records);
    // Each zone writes an element of its own, and XML allows one root, so the two are wrapped
    // before XPath reads them.
    const std::string doc = "<doc>" + out.body + "</doc>";
    EXPECT_EQ("CHEESE_VARIABLE", viewXpath(doc, "string(/doc/zone[1]/type)"));
    EXPECT_EQ("SUBSET", viewXpath(doc, "string(/doc/zone[2]/type)"));
    EXPECT_EQ("2", viewXpath(doc, "count(/doc/zone[2]/axis)"));
    EXPECT_EQ("I1", viewXpath(doc, "string(/doc/zone[2]/axis[2]/subset/id)"));
    // Period 900 s: the day moved back by 450 s; no presentation without
    // GRAPHINFO.
    EXPECT_EQ("28022026235230", viewXpath(doc, "string(/doc/zone[2]/axis[1]/xInfo/min)"));
    // Times are written as day, month, year, hour, minute and second without separators: 2 March
    // 00:00:00 less 450 s is 1 March 23:52:30. The lower end falls on 28 February, as 2026 is no
    // leap year.
    EXPECT_EQ("01032026235230", viewXpath(doc, "string(/doc/zone[2]/axis[1]/xInfo/max)"));
    EXPECT_EQ("0", viewXpath(doc, "count(//graphInfo/texts)"));
}

TEST(GraphZone, ASeriesWithoutAnAxisClassLeavesItsZoneEmpty) {
    XCXmlGraphZone zone;
    // A subset whose graph type gets no axis from the zone. Its writeXml adds nothing to the
    // response, so all the text compared below comes from the zone itself.
    struct Square : XCXmlGraphSubset {
        Square() : XCXmlGraphSubset(XCWString(L"M.SQ")) {}
        int writeXml(XCHttpResponse&, const GraphParameters&, const XCLoggerInfo&,
                     LoggerDataRecordList&) override {
            return 1;
        }
        int getGraphType() const override { return kGraphSQUARE; }
    } square;
    // New axes and mixed units are both allowed, so neither of them can be the reason for the
    // refusal.
    EXPECT_FALSE(zone.addSubset(&square, true, true));
    XCLoggerInfo info;
    LoggerDataRecordList records(&info, 10);
    ViewCapturedResponse out;
    // A zone without series has none to take its type from, so no type element is expected, only
    // the graphInfo that default parameters give.
    zone.writeXml(out, GraphParameters(), info, records);
    EXPECT_EQ("<zone><graphInfo><static>T</static><hasLegends>T</hasLegends><hasTexts>T</hasTexts></"
              "graphInfo></zone>",
              out.body);
}

// In the -2 row the span is 10 days and the requested one 5, a ratio of 2. 10 days over 2 is 5
// days, and half of that is 2.5 days or 216000 s, which the row writes as 2 * 86400 + 43200. A
// records' interval of 2147483647 counts as unknown and moves nothing.
TEST(GraphZone, StandardXRangeMovesBackByHalfAnAggregationPeriod) {
    const XCDateTime begin(2026, 3, 1, 0, 0, 0, 0, 0);
    const XCDateTime end(2026, 3, 11, 0, 0, 0, 0, 0);
    struct Case {
        const char* what;
        int period;
        int recordsInterval;
        int requestDays;
        bool local;
        int backSeconds;
    } cases[] = {
        {"a period in seconds", 900, 2147483647, 10, false, 450},
        {"AUTO: half the records' period", -1, 3600, 10, false, 1800},
        {"AUTO, records' period unknown", -1, 2147483647, 10, false, 0},
        {"-2: half the span over the spans' ratio", -2, 86400, 5, false, 2 * 86400 + 43200},
        {"local variant, no variable other than DISCRETE", 900, 900, 10, true, 0},
    };
    XCLoggerInfo info;
    info.addVariable(XCWString(L"Nobody.X"));
    for (const Case& c : cases) {
        GraphParameters p;
        // Both begins are equal, so the ratio of the spans depends on requestDays alone.
        p.begin = p.requestBegin = begin;
        p.end = end;
        p.requestEnd = begin + XCTimeSpan(c.requestDays, 0, 0, 0, 0, 0);
        p.period = XCTimeSpan(0, 0, 0, c.period, 0, 0);
        LoggerDataRecordList records(&info, 10);
        records.setInterval(XCTimeSpan(0, 0, 0, c.recordsInterval, 0, 0));
        XCDateTime min, max;
        XCXmlGraphAxisSTD::xRange(p, info, records, c.local, min, max);
        // Both ends must move by the same amount, so the width of the range stays as it was.
        EXPECT_EQ(begin - XCTimeSpan(0, 0, 0, c.backSeconds, 0, 0), min) << c.what;
        EXPECT_EQ(end - XCTimeSpan(0, 0, 0, c.backSeconds, 0, 0), max) << c.what;
    }
}
