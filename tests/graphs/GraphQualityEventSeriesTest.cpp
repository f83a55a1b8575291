// The quality-event series: events as points ordered by duration and value,
// semicycle lines in their column's colour with start and end markers, and
// the axes that hold them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "foundation/text/TextEncoding.h"
#include "graphs/GraphParameters.h"
#include "graphs/XCXmlGraphAxisDEVQ.h"
#include "graphs/XCXmlGraphAxisVEVQ.h"
#include "graphs/XCXmlGraphSubsetDEVQ.h"
#include "graphs/XCXmlGraphSubsetVEVQ.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexEVQ.h"
#include "model/values/XCValueComplexXEVQ.h"
#include "views/ViewTestSupport.h"

namespace {

// Series names and logger columns both pass through here, so a name given to a series matches its
// column by the same conversion.
XCWString qualityEventWide(const std::string& text) {
    XCWString out;
    utf8ToWide(out, XCString(text.c_str()));
    return out;
}

// Variables "Q.C0" ... "Q.C<n-1>" in columns 0 to n-1, events dated from
// 10:00:00 on by the second.
struct QualityEventRows {
    // Declared before the list, which is built on its address: members are destroyed in reverse
    // order, so the list goes first.
    XCLoggerInfo info;
    std::unique_ptr<LoggerDataRecordList> records;
    explicit QualityEventRows(int columns) {
        for (int c = 0; c < columns; ++c)
            info.addVariable(qualityEventWide("Q.C" + std::to_string(c)));
        // The list is made only after all columns are in info, and events may then use column
        // numbers below the given count.
        records.reset(new LoggerDataRecordList(&info, 100));
    }
    // The second dates the event and so picks its record: two events with the same second share
    // one record, and in the same column the later one is set over the earlier. An empty profile
    // leaves an event with only duration and value, which is enough for the duration graph but
    // gives a semicycle line nothing to draw.
    void event(int column, int second, double duration, double value, std::vector<double> profile = {}) {
        XCValueComplexEVQ e;
        e.duration = duration;
        e.value = value;
        const XCDateTime at(2026, 3, 1, 10, 0, second, 0, 0);
        for (size_t i = 0; i < profile.size(); ++i) {
            // Profile samples lie 10 ms apart from the event's own date, so the second sample of
            // an event at 10:00:00 is dated 10:00:00.010.
            e.profileTimes.push_back(at + XCTimeSpan(0, 0, 0, 0, static_cast<int32_t>(10 * i), 0));
            e.profileValues.push_back(profile[i]);
        }
        XCValue v;
        v.setComplex(e);
        records->findOrInsertRecord(at)->setValue(column, v);
    }
};

// The powers are exponents of ten: stored -1 and shown 0 turns a stored 800 into 80. The
// description is markup around a text id, and the tests expect the bare id as title and legend.
VariableInfo qualityEventInfo(int storedPower, int displayPower) {
    VariableInfo info;
    info.unit = 1;
    info.unitsFactor = storedPower;
    info.displayUnitsFactor = displayPower;
    info.displayDecimals = 1;
    info.description = "<textId>IDS_00100</textId>";
    return info;
}

// The annotations come out as sibling elements without a common root, so a caller must wrap them
// before parsing; writeXml gives one subset element that parses as it is.
std::string qualityEventWrite(XCXmlGraphSubset& series, QualityEventRows& rows, int flags, bool annotations) {
    GraphParameters parameters;
    parameters.infoFlags = flags;
    ViewCapturedResponse out;
    if (annotations)
        series.writeAnnotations(out, parameters, rows.info, *rows.records);
    else
        series.writeXml(out, parameters, rows.info, *rows.records);
    return out.body;
}

} // namespace

TEST(GraphQualityEventSeries, EventsAreDrawnByDurationThenValueConvertedForDisplay) {
    QualityEventRows rows(1);
    // Recorded by date, these durations run 40, 10, 10, 19.9, so the expected order can only come
    // from sorting. The two events of 10 ms are told apart by value, 600 before 700.
    rows.event(0, 0, 40.0, 800.0);
    rows.event(0, 1, 10.0, 700.0);
    rows.event(0, 2, 10.0, 600.0);
    rows.event(0, 3, 19.9, 650.0);
    // An extended event and a plain number are not drawn.
    XCValueComplexXEVQ extended;
    // With 5 ms this event would come first in the sorted points if it were taken for an ordinary
    // one.
    extended.duration = 5.0;
    XCValue v;
    v.setComplex(extended);
    rows.records->findOrInsertRecord(XCDateTime(2026, 3, 1, 11, 0, 0, 0, 0))->setValue(0, v);
    rows.records->findOrInsertRecord(XCDateTime(2026, 3, 1, 12, 0, 0, 0, 0))->setDouble(0, 1.0);
    // Stored in tenths, shown whole.
    XCXmlGraphSubsetDEVQ series(qualityEventWide("Q.C0"), qualityEventInfo(-1, 0));
    const std::string xml = qualityEventWrite(series, rows, kGraphInfoAll, false);
    ASSERT_NE("<not well-formed>", viewCanonical(xml)) << xml;
    EXPECT_EQ(
        "POINT CIRCLE5X5 IDS_00100 IDS_00100",
        viewXpath(xml,
                  "concat(/subset/graphInfo/type, ' ', /subset/graphInfo/style, ' ', /subset/title, ' ', "
                  "/subset/legend/text)"));
    std::string points;
    // The loop asks for one point more than the four expected. A missing node reads as empty text,
    // so the closing ", " proves that there is no fifth point. The duration 19.9 appears as 19,
    // cut and not rounded.
    for (int i = 1; i <= 5; ++i)
        points += viewXpath(xml, "concat(/subset/value[" + std::to_string(i) + "]/x, ',', /subset/value[" +
                                     std::to_string(i) + "]/y, ' ')");
    EXPECT_EQ("10,60.000000 10,70.000000 19,65.000000 40,80.000000 , ", points);
}

TEST(GraphQualityEventSeries, SemicyclesAndMarkersTakeTheirColumnsColourAndHeight) {
    // The palette repeats after 28 columns, so column 28 has the colour of column 0 again.
    EXPECT_EQ(0x0000FF, XCXmlGraphSubsetEvents::columnColour(0));
    EXPECT_EQ(0xFFFF00, XCXmlGraphSubsetEvents::columnColour(1));
    EXPECT_EQ(0xC4C4C4, XCXmlGraphSubsetEvents::columnColour(13));
    EXPECT_EQ(0x4E0013, XCXmlGraphSubsetEvents::columnColour(26));
    EXPECT_EQ(0x4E4E4E, XCXmlGraphSubsetEvents::columnColour(27));
    EXPECT_EQ(0x0000FF, XCXmlGraphSubsetEvents::columnColour(28));

    // The space is the column plus 2. The start marker stands at 95 less 5 for each column, but
    // not below 5, and the end marker 2 lower: column 3 gives 95 - 15 = 80 and 78, while column 28
    // would fall below zero and stays at 5 and 3.
    const struct {
        int column;
        const char* colour;
        const char* space;
        const char* heights;
    } cases[] = {
        {0, "0000FF", "2", "95 93"},
        {3, "00FF00", "5", "80 78"},
        {18, "800000", "20", "5 3"},
        {28, "0000FF", "30", "5 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        // 29 columns are needed so that column 28, the first one past the palette, exists.
        QualityEventRows rows(29);
        // From a whole second for one and a half seconds.
        rows.event(c.column, 0, 1500.0, 2000.0, {2301.0, 2302.0});
        const std::string name = "Q.C" + std::to_string(c.column);
        XCXmlGraphSubsetVEVQ series(qualityEventWide(name), qualityEventInfo(-1, 0));
        const std::string line = qualityEventWrite(series, rows, kGraphInfoAll, false);
        ASSERT_NE("<not well-formed>", viewCanonical(line)) << line;
        EXPECT_EQ(c.colour, viewXpath(line, "string(/subset/graphInfo/color)"));
        // The second sample is 10 ms after the event, hence the 010 behind the seconds, and its
        // 2302 tenths show as 230.2. The expected period of 0.020 is not the 10 ms step between
        // the samples.
        EXPECT_EQ("0.020 2 01032026100000010 230.200000",
                  viewXpath(line,
                            "concat(/subset/period, ' ', count(/subset/value), ' ', /subset/value[2]/x, ' ', "
                            "/subset/value[2]/y)"));
        const std::string marks = "<a>" + qualityEventWrite(series, rows, kGraphInfoAll, true) + "</a>";
        ASSERT_NE("<not well-formed>", viewCanonical(marks)) << marks;
        EXPECT_EQ("2", viewXpath(marks, "count(/a/annotation)"));
        EXPECT_EQ(
            std::string(c.colour) + " " + c.colour,
            viewXpath(marks,
                      "concat(/a/annotation[1]/graphInfo/color, ' ', /a/annotation[2]/graphInfo/color)"));
        EXPECT_EQ(std::string(c.space) + " " + c.space,
                  viewXpath(marks, "concat(/a/annotation[1]/graphInfo/spaceLength, ' ', "
                                   "/a/annotation[2]/graphInfo/spaceLength)"));
        EXPECT_EQ(c.heights, viewXpath(marks, "concat(/a/annotation[1]/annotationText/y, ' ', "
                                              "/a/annotation[2]/annotationText/y)"));
        // The start carries the dash and a second dot length; the end is
        // half a second past the next whole second, by the millisecond.
        EXPECT_EQ("01032026100000 RIGHT 2 01032026100001500 LEFT 1",
                  viewXpath(marks,
                            "concat(/a/annotation[1]/xLimit, ' ', /a/annotation[1]/annotationText/xPosition, "
                            "' ', count(/a/annotation[1]/graphInfo/dotLength), ' ', /a/annotation[2]/xLimit, "
                            "' ', /a/annotation[2]/annotationText/xPosition, ' ', "
                            "count(/a/annotation[2]/graphInfo/dotLength))"));
    }
}

TEST(GraphQualityEventSeries, WithoutValuesOrAColumnNothingIsMarkedOrDrawn) {
    QualityEventRows rows(1);
    rows.event(0, 0, 20.0, 2000.0, {2301.0});
    XCXmlGraphSubsetVEVQ series(qualityEventWide("Q.C0"), qualityEventInfo(0, 0));
    // The flags hold no kGraphInfoValues, and the markers depend on it as the points do: the same
    // series with kGraphInfoAll would give two of them.
    EXPECT_EQ("", qualityEventWrite(series, rows, kGraphInfoGraphInfo | kGraphInfoToolbar, true));
    const std::string noValues = qualityEventWrite(series, rows, kGraphInfoGraphInfo, false);
    EXPECT_EQ("1 0", viewXpath(noValues, "concat(count(/subset/graphInfo), ' ', count(/subset/value))"));
    // No column has this name. Markers are then left out altogether, but the subset is still
    // written, in white and without points.
    XCXmlGraphSubsetVEVQ absent(qualityEventWide("Q.OTHER"), qualityEventInfo(0, 0));
    EXPECT_EQ("", qualityEventWrite(absent, rows, kGraphInfoAll, true));
    const std::string white = qualityEventWrite(absent, rows, kGraphInfoAll, false);
    EXPECT_EQ("FFFFFF 0", viewXpath(white, "concat(/subset/graphInfo/color, ' ', count(/subset/value))"));
}

TEST(GraphQualityEventSeries, DurationAxesTakeEverySeriesEventAxesMarkBeforeTheLines) {
    XCXmlGraphSubsetDEVQ volts(qualityEventWide("Q.C0"), qualityEventInfo(0, 0));
    // Another unit and another stored power than the voltage series, to show which axis minds the
    // difference.
    VariableInfo amperes = qualityEventInfo(-3, 0);
    amperes.unit = 2;
    XCXmlGraphSubsetDEVQ current(qualityEventWide("Q.C1"), amperes);
    XCXmlGraphAxisDEVQ durations;
    // This axis measures durations along x, so series of different units can share it.
    EXPECT_TRUE(durations.addSubset(&volts));
    EXPECT_TRUE(durations.addSubset(&current));

    XCXmlGraphSubsetVEVQ first(qualityEventWide("Q.C0"), qualityEventInfo(0, 0));
    XCXmlGraphSubsetVEVQ second(qualityEventWide("Q.C1"), qualityEventInfo(0, 0));
    // It names the same column as the series accepted just before, so its refusal comes from the
    // variable's info and not from the name.
    XCXmlGraphSubsetVEVQ other(qualityEventWide("Q.C1"), amperes);
    XCXmlGraphAxisVEVQ events;
    EXPECT_TRUE(events.addSubset(&first));
    EXPECT_TRUE(events.addSubset(&second));
    EXPECT_FALSE(events.addSubset(&other)) << "another unit";
    EXPECT_FALSE(events.addSubset(&volts)) << "another graph type";

    QualityEventRows rows(2);
    rows.event(0, 0, 20.0, 2000.0, {2301.0});
    rows.event(1, 1, 20.0, 2000.0, {2301.0});
    GraphParameters parameters;
    parameters.infoFlags = kGraphInfoValues;
    ViewCapturedResponse out;
    events.writeXml(out, parameters, rows.info, *rows.records);
    ASSERT_NE("<not well-formed>", viewCanonical(out.body)) << out.body;
    std::string order;
    // The loop starts at the third child, behind xInfo and yInfo. Two series with a start and an
    // end marker each give four annotations, and all of them must precede the first subset.
    for (int i = 3; i <= 8; ++i)
        order += viewXpath(out.body, "name(/axis/*[" + std::to_string(i) + "])") + " ";
    EXPECT_EQ("annotation annotation annotation annotation subset subset ", order);
    EXPECT_EQ("DATE DOUBLE", viewXpath(out.body, "concat(/axis/xInfo/type, ' ', /axis/yInfo/type)"));
    ViewCapturedResponse durationsOut;
    durations.writeXml(durationsOut, parameters, rows.info, *rows.records);
    EXPECT_EQ("DOUBLE ms 0",
              viewXpath(durationsOut.body,
                        "concat(/axis/xInfo/type, ' ', /axis/xInfo/title, ' ', /axis/xInfo/min)"));
}
