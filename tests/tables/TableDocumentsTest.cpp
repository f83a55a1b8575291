// The table writers on their own: order weights, duration texts, the
// default period and the period buttons on an injected clock, and the rows
// of the event and interval tables from a record list made here; every
// document is checked with xmllint.

#include <gtest/gtest.h>

#include <string>

#include "datafiles/recordsets/EveLoggerDataRecordList.h"
#include "datafiles/recordsets/XCEveLoggerInfo.h"
#include "foundation/text/RegionalSettings.h"
#include "foundation/time/XCDateTime.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexInterval.h"
#include "support/HttpProbe.h"
#include "support/RunProgram.h"
#include "tables/XCXmlTableEVE.h"
#include "tables/XCXmlTableMOV.h"

namespace {

// Stands in for the HTTP response and gathers in body what a table writer sends. It reports
// success for every write, so the tests see the whole output in one string, and each capture needs
// its own object because body is never cleared.
class TableCapture : public XCHttpResponse {
public:
    bool write(const void* bytes, int length) override {
        // A negative length cast to size_t would become a huge count, so only positive lengths
        // reach append.
        if (length > 0)
            body.append(static_cast<const char*>(bytes), static_cast<size_t>(length));
        return true;
    }
    std::string body;
};

// Feeds the document to xmllint on standard input; the exit code is 0 only if it parses. This
// proves well-formedness, not any schema, and XML allows a single root element, so callers wrap
// loose rows or headers in one before asking.
bool tableXmlWellFormed(const std::string& xml) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml, 30000).exitCode == 0;
}

// Gives day, month, year, hour, minute and second as 14 digits: 16 December 2026 09:30:05 becomes
// 16122026093005. The fields are taken as the date holds them, without a zone conversion, so a UTC
// date gives UTC digits. Milliseconds are dropped, so two dates within one second compare equal.
std::string compact(const XCDateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%04d%02d%02d%02d", t.getDay(), t.getMonth(), t.getYear(),
                  t.getHour(), t.getMinute(), t.getSecond());
    return text;
}

// Period limits fall on local midnights but the table takes and returns UTC. Building the expected
// dates through the same conversion keeps the tests independent of the time zone they run in.
XCDateTime utcOfLocal(int y, int mo, int d, int h = 0) {
    return XCDateTime::localToUtc(XCDateTime(y, mo, d, h, 0, 0, 0, 0));
}

// Keeps the regional first day of the week of the process.
struct FirstDayGuard {
    // The member initializer runs before the constructor body, so this holds the old setting, not
    // the one the constructor is about to store.
    int saved = getRegionalSettings().firstDayOfWeek;
    explicit FirstDayGuard(int day) { getRegionalSettings().firstDayOfWeek = day; }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT;
    // otherwise the changed setting would leak into later tests of the process.
    ~FirstDayGuard() { getRegionalSettings().firstDayOfWeek = saved; }
};

} // namespace

// Pins the switch of notation: 1e19 is still written in fixed form with six decimals, while 1e20
// and larger magnitudes of either sign use an exponent with 50 decimals. 1e300 has no exact
// double, so its text shows the digits of the nearest one.
TEST(TableOrderWeight, BigWeightsKeepEveryDigit) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {123.5, "123.500000"},
        {1e19, "10000000000000000000.000000"},
        {1e20, "1.00000000000000000000000000000000000000000000000000e+20"},
        {-1e20, "-1.00000000000000000000000000000000000000000000000000e+20"},
        {1e300, "1.00000000000000005250476025520442024870446858110816e+300"},
    };
    for (const auto& c : cases) {
        TableCapture out;
        writeOrderWeight(out, c.value, false);
        EXPECT_EQ(std::string("<orderWeight>") + c.text + "</orderWeight>", out.body);
    }
    // A default-constructed date weighs 0, and the last argument true puts the weight inside its
    // own cellInfo element.
    TableCapture invalid;
    writeDateOrderWeight(invalid, XCDateTime(), true);
    EXPECT_EQ("<cellInfo><orderWeight>0.000000</orderWeight></cellInfo>", invalid.body);
    TableCapture dated;
    // Date weights are milliseconds counted from the start of 2000: one second and 250
    // milliseconds after it gives 1 * 1000 + 250 = 1250.
    writeDateOrderWeight(dated, XCDateTime(2000, 1, 1, 0, 0, 1, 250, 0), false);
    EXPECT_EQ("<orderWeight>1250.000000</orderWeight>", dated.body);
}

// Hours are not carried into days: 40 days and 5 seconds is 3456005 seconds, hence 960h 0' 5''. A
// negative duration gives an empty text.
TEST(TableDurations, SecondsAndMillisecondsInSixtyFourBits) {
    const struct {
        int64_t seconds;
        const char* text;
    } seconds[] = {
        {59, "59''"}, {61, "1' 1''"}, {3600, "1h 0' 0''"}, {-1, ""}, {40LL * 86400 + 5, "960h 0' 5''"}};
    for (const auto& c : seconds) {
        // The text starts filled so that a formatter that appends, or returns early for -1 without
        // clearing it, fails the comparison.
        XCString out("old");
        formatDurationSeconds(c.seconds, out);
        EXPECT_STREQ(c.text, out.data()) << c.seconds;
    }
    // Here zero minutes and seconds are left out, unlike in the seconds format: 3600000 gives "1h
    // 0 ms", not "1h 0' 0'' 0 ms". The milliseconds are written even when they are zero. The LL
    // suffix makes the products 64 bits wide before they are multiplied; 40 * 86400000 =
    // 3456000000 would overflow an int.
    const struct {
        int64_t milliseconds;
        const char* text;
    } milliseconds[] = {
        {0, "0 ms"},
        {61000, "1' 1'' 0 ms"},
        {3600000, "1h 0 ms"},
        {25LL * 3600000 + 61001, "25h 1' 1'' 1 ms"},
        // 40 days: past the 24.8 days an int of milliseconds holds.
        {40LL * 86400000 + 7, "960h 7 ms"},
        {-1, ""},
    };
    for (const auto& c : milliseconds) {
        XCString out("old");
        formatDurationMilliseconds(c.milliseconds, out);
        EXPECT_STREQ(c.text, out.data()) << c.milliseconds;
    }
}

// The chosen period is the whole calendar unit that holds the clock's time, with an end that is
// the begin of the next unit. 20 November lies in the quarter from 1 October to 1 January. USER,
// which names no calendar unit, gets the week.
TEST(TableDefaultPeriod, ByGroupByOnAnInjectedClock) {
    // Wednesday 16 December 2026, 10:00 local; November for the quarter.
    const struct {
        const char* groupBy;
        // 1 starts the week on Sunday and 2 on Monday, so the same Wednesday gives a week from the
        // 13th or from the 14th.
        int firstDay;
        XCDateTime now;
        XCDateTime begin, end;
    } cases[] = {
        {"WEEK", 2, utcOfLocal(2026, 12, 16, 10), utcOfLocal(2026, 12, 14), utcOfLocal(2026, 12, 21)},
        {"WEEK", 1, utcOfLocal(2026, 12, 16, 10), utcOfLocal(2026, 12, 13), utcOfLocal(2026, 12, 20)},
        {"USER", 2, utcOfLocal(2026, 12, 16, 10), utcOfLocal(2026, 12, 14), utcOfLocal(2026, 12, 21)},
        {"week", 2, utcOfLocal(2026, 12, 16, 10), utcOfLocal(2026, 12, 14), utcOfLocal(2026, 12, 21)},
        {"DAY", 2, utcOfLocal(2026, 12, 16, 10), utcOfLocal(2026, 12, 16), utcOfLocal(2026, 12, 17)},
        {"MONTH", 2, utcOfLocal(2026, 12, 16, 10), utcOfLocal(2026, 12, 1), utcOfLocal(2027, 1, 1)},
        {"3MONTH", 2, utcOfLocal(2026, 11, 20, 10), utcOfLocal(2026, 10, 1), utcOfLocal(2027, 1, 1)},
        {"YEAR", 2, utcOfLocal(2026, 12, 16, 10), utcOfLocal(2026, 1, 1), utcOfLocal(2027, 1, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.groupBy);
        // Lives until the end of the loop pass, so the setting holds while the table picks its
        // period and is put back before the next case.
        FirstDayGuard firstDay(c.firstDay);
        XCXmlTableEVE table;
        table.setNowUtc(c.now);
        // Two default-constructed dates leave the choice of period to the table. The clock is set
        // beforehand, so the result does not depend on the day the test runs.
        table.setDates(XCDateTime(), XCDateTime(), XCXmlTable::InfoAll, XCString(c.groupBy));
        TableCapture out;
        // Without a column nothing is written, but the period is chosen.
        EXPECT_EQ(0, table.writeTable(XCHttpRequestHeader(), out));
        EXPECT_EQ("", out.body);
        EXPECT_EQ(compact(c.begin), compact(table.getBegin()));
        EXPECT_EQ(compact(c.end), compact(table.getEnd()));
    }
}

namespace {

// A table whose period toolbar the test writes by itself.
class ToolbarTable : public XCXmlTableEVE {
public:
    using XCXmlTable::writePeriodToolbar;
};

// Writes only the toolbar of a table with one column, whose name holds angle brackets so that a
// missing escape breaks the document. The check inside is an EXPECT because ASSERT macros need a
// function returning void.
std::string toolbarOf(const XCDateTime& begin, const XCDateTime& end, const char* groupBy,
                      const XCDateTime& now) {
    ToolbarTable table;
    VariableInfo info;
    table.addVariable(XCWString(L"Meter<1>.TEVE"), info);
    table.setNowUtc(now);
    table.setDates(begin, end, XCXmlTable::InfoAll, XCString(groupBy));
    TableCapture out;
    table.writePeriodToolbar(out);
    EXPECT_TRUE(tableXmlWellFormed(out.body)) << out.body;
    return out.body;
}

} // namespace

// The XPath queries find buttons by position: 1 goes back, 2 goes forward and 4 holds the period
// options. A changed button order therefore breaks these checks even if each button is right.
TEST(TablePeriodToolbar, BackStopsAt2000AndNextAtNow) {
    FirstDayGuard firstDay(2);
    const XCDateTime now = utcOfLocal(2026, 12, 16, 10);
    // A day beginning on 2000-01-01: back disabled, without parameters.
    std::string xml = toolbarOf(utcOfLocal(2000, 1, 1), utcOfLocal(2000, 1, 2), "DAY", now);
    EXPECT_EQ("F", xmlXpath(xml, "string(/toolbar/button[1]/enabled)"));
    EXPECT_EQ("0", xmlXpath(xml, "count(/toolbar/button[1]/params)"));
    EXPECT_EQ("T", xmlXpath(xml, "string(/toolbar/button[2]/enabled)"));
    // Next moves the day of 1 January on by one, so its period ends where 3 January begins.
    EXPECT_EQ(compact(utcOfLocal(2000, 1, 3)), xmlXpath(xml, "string(/toolbar/button[2]/params/end)"));
    // The column name escaped once in every button.
    EXPECT_EQ("Meter<1>.TEVE", xmlXpath(xml, "string(/toolbar/button[3]/params/var)"));

    // Today's week: next disabled, back one week earlier.
    xml = toolbarOf(utcOfLocal(2026, 12, 14), utcOfLocal(2026, 12, 21), "WEEK", now);
    // The week from the 14th to the 21st already holds the clock's 16th, and the following one
    // would lie wholly in the future.
    EXPECT_EQ("F", xmlXpath(xml, "string(/toolbar/button[2]/enabled)"));
    EXPECT_EQ("0", xmlXpath(xml, "count(/toolbar/button[2]/params)"));
    EXPECT_EQ(compact(utcOfLocal(2026, 12, 7)), xmlXpath(xml, "string(/toolbar/button[1]/params/begin)"));
    EXPECT_EQ("WEEK", xmlXpath(xml, "string(/toolbar/button[4]/option[checked='T']/params/groupBy)"));
    // The quarter option holds the table's begin.
    EXPECT_EQ(compact(utcOfLocal(2026, 10, 1)),
              xmlXpath(xml, "string(/toolbar/button[4]/option[4]/params/begin)"));

    // Another groupBy: back by the span, and no option checked.
    xml = toolbarOf(utcOfLocal(2026, 3, 10), utcOfLocal(2026, 3, 13), "USER", now);
    // The range from the 10th to the 13th spans three days: back begins on the 7th, and next ends
    // on the 16th.
    EXPECT_EQ(compact(utcOfLocal(2026, 3, 7)), xmlXpath(xml, "string(/toolbar/button[1]/params/begin)"));
    EXPECT_EQ(compact(utcOfLocal(2026, 3, 16)), xmlXpath(xml, "string(/toolbar/button[2]/params/end)"));
    EXPECT_EQ("0", xmlXpath(xml, "count(/toolbar/button[4]/option[checked='T'])"));
}

TEST(TableEventRows, EventsOfOneInstantShareAnEscapedCell) {
    // The order of these calls gives the indexes that addValue takes below: 0 for R$SYS.TEVE and 1
    // for Pump.TEVE.
    XCEveLoggerInfo info;
    info.addVariable(XCWString(L"R$SYS.TEVE"));
    info.addVariable(XCWString(L"Pump.TEVE"));
    EveLoggerDataRecordList records(&info, false);
    const XCDateTime at(2026, 12, 16, 9, 30, 5, 0, 0);
    EveLoggerDataRecord* row = records.findOrInsertRecord(at);
    XCValue first, second, fragment, number;
    // Wide strings are plain text: whatever markup they contain must come out escaped. The second
    // one would close its textStr and open another if it were written raw.
    first.setWString(L"Trip <L1> & \"reset\"");
    second.setWString(L"</textStr><textStr>injected");
    row->addValue(0, first);
    // A second value at the same index joins the first in the cell instead of replacing it.
    row->addValue(0, second);
    // A narrow string may carry ready-made text elements, which pass through as markup when they
    // are complete and stay within the cell.
    fragment.setString("<textId>IDS_00100</textId><textStr>a &amp; b</textStr>");
    row->addValue(1, fragment);
    EveLoggerDataRecord* later = records.findOrInsertRecord(at + XCTimeSpan(0, 0, 0, 1, 0, 0));
    // The leading end tag would close the text element around the cell, so this whole string has
    // to be shown as text.
    fragment.setString("</text><script>x</script>");
    later->addValue(1, fragment);
    number.setDouble(4.0);
    later->addValue(0, number);
    records.selectWindow(at, at + XCTimeSpan(1, 0, 0, 0, 0, 0));

    XCXmlTableEVE table;
    VariableInfo variable;
    table.addVariable(XCWString(L"R$SYS.TEVE"), variable);
    table.addVariable(XCWString(L"Pump.TEVE"), variable);
    // A reference added twice keeps its one column, hence two columns after three calls.
    table.addVariable(XCWString(L"R$SYS.TEVE"), variable);
    ASSERT_EQ(2u, table.columns().size());
    // Begin and end are equal here, yet two rows are expected: writeRows takes its rows from the
    // window selected on the record list, not from these dates.
    table.setDates(at, at, XCXmlTable::InfoAll, XCString("DAY"));
    TableCapture out;
    table.writeRows(out, info, records);
    const std::string xml = "<rows>" + out.body + "</rows>";
    ASSERT_TRUE(tableXmlWellFormed(xml)) << xml;
    EXPECT_EQ("2", xmlXpath(xml, "count(/rows/row)"));
    EXPECT_EQ("HH:mm:ss", xmlXpath(xml, "string(/rows/row[1]/column[id='DATE']/text/textDate/pattern)"));
    // Two events: the wrapper, the texts and the break, each a textStr.
    const std::string cell = "/rows/row[1]/column[id='R$SYS.TEVE']/text/textStr";
    // n events give 2n + 1 elements: an opening and a closing wrapper, n texts and n - 1 breaks.
    // Two events make 5.
    EXPECT_EQ("5", xmlXpath(xml, "count(" + cell + ")"));
    // XPath returns the text with its escapes resolved, so the angle brackets seen here are
    // characters in the document, not elements.
    EXPECT_EQ("<HTML><P>", xmlXpath(xml, "string(" + cell + "[1])"));
    EXPECT_EQ("Trip <L1> & \"reset\"", xmlXpath(xml, "string(" + cell + "[2])"));
    EXPECT_EQ("<BR>", xmlXpath(xml, "string(" + cell + "[3])"));
    EXPECT_EQ("</textStr><textStr>injected", xmlXpath(xml, "string(" + cell + "[4])"));
    EXPECT_EQ("</P></HTML>", xmlXpath(xml, "string(" + cell + "[5])"));
    // A fragment of text elements stays one; one that breaks out is text.
    EXPECT_EQ("IDS_00100", xmlXpath(xml, "string(/rows/row[1]/column[id='Pump.TEVE']/text/textId)"));
    EXPECT_EQ("a & b", xmlXpath(xml, "string(/rows/row[1]/column[id='Pump.TEVE']/text/textStr)"));
    EXPECT_EQ("</text><script>x</script>",
              xmlXpath(xml, "string(/rows/row[2]/column[id='Pump.TEVE']/text/textStr)"));
    EXPECT_EQ("0", xmlXpath(xml, "count(//script)"));
    // A value that is no text: the generic text id; a single event, no wrapper.
    EXPECT_EQ("IDS_33800", xmlXpath(xml, "string(/rows/row[2]/column[id='R$SYS.TEVE']/text/textId)"));
    EXPECT_EQ("0", xmlXpath(xml, "count(/rows/row[2]/column[id='R$SYS.TEVE']/text/textStr)"));
}

// One record holds an interval for each case, and each becomes a row of its own. Cases a to c have
// a plain duration; the others expect a red text in its place.
TEST(TableIntervalRows, DurationsAndTheirRedTexts) {
    const XCDateTime b(2026, 12, 16, 8, 0, 0, 0, 0);
    const struct {
        const char* name;
        XCDateTime begin, end;
        // Case f has valid dates five seconds apart and still expects a red text, so the states
        // count as well as the dates.
        int beginState, endState;
        const char* duration; // the textStr, or the text id of a red text
        // A plain duration weighs its seconds: 3600 + 2 * 60 + 5 = 3725 for case a. A red text
        // weighs the negated number of its text id, which sorts it below every real duration.
        const char* weight;
        const char* endImage;
    } cases[] = {
        {"a", b, b + XCTimeSpan(0, 1, 2, 5, 0, 0), 2, 1, "1h 2m 5s", "3725.000000", ""},
        {"b", b, b + XCTimeSpan(0, 0, 0, 59, 0, 0), 2, 1, "59s", "59.000000", ""},
        {"c", b, b + XCTimeSpan(40, 0, 0, 0, 0, 0), 2, 1, "960h 0m 0s", "3456000.000000", ""},
        {"d", b, XCDateTime(), 2, 0, "IDS_33997", "-33997.000000", "IMAGE_WARNING"},
        {"e", XCDateTime(), b, 0, 1, "IDS_33996", "-33996.000000", ""},
        {"f", b, b + XCTimeSpan(0, 0, 0, 5, 0, 0), 1, 1, "IDS_00190", "-190.000000", ""},
        {"g", b + XCTimeSpan(0, 0, 0, 5, 0, 0), b, 2, 1, "IDS_33998", "-33998.000000", ""},
        {"h", b, b, 2, 7, "IDS_00190", "-190.000000", "IMAGE_ERROR"},
    };
    XCEveLoggerInfo info;
    XCXmlTableMOV table;
    VariableInfo variable;
    for (const auto& c : cases) {
        info.addVariable(XCWString(c.name) + XCWString(L".MOV"));
        table.addVariable(XCWString(c.name) + XCWString(L".MOV"), variable);
    }
    EveLoggerDataRecordList records(&info, false);
    EveLoggerDataRecord* row = records.findOrInsertRecord(b);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        XCValueComplexInterval interval;
        interval.begin = cases[i].begin;
        interval.end = cases[i].end;
        interval.beginState = cases[i].beginState;
        interval.endState = cases[i].endState;
        XCValue value;
        value.setComplex(interval);
        // Variables, columns and values are all added in the order of the cases, so i is also the
        // index of the variable.
        row->addValue(static_cast<int>(i), value);
    }
    records.selectWindow(b, b + XCTimeSpan(1, 0, 0, 0, 0, 0));
    table.setDates(b, b, XCXmlTable::InfoAll, XCString("DAY"));
    TableCapture out;
    table.writeRows(out, info, records);
    const std::string xml = "<rows>" + out.body + "</rows>";
    ASSERT_TRUE(tableXmlWellFormed(xml)) << xml;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row id ends in the time of the record, not the begin of the interval. Cases e and g
        // rely on this: one has no begin and the other begins five seconds later, yet both are
        // found under b.
        const std::string r = "/rows/row[id='" + std::string(c.name) + ".MOV" + compact(b) + "']";
        const std::string duration = r + "/column[id='DURATION']";
        if (c.duration[0] == 'I') {
            EXPECT_EQ(c.duration, xmlXpath(xml, "string(" + duration + "/text/textId)"));
            EXPECT_EQ("<HTML><font color=#FF0000>",
                      xmlXpath(xml, "string(" + duration + "/text/textStr[1])"));
        } else {
            EXPECT_EQ(c.duration, xmlXpath(xml, "string(" + duration + "/text/textStr)"));
        }
        EXPECT_EQ(c.weight, xmlXpath(xml, "string(" + duration + "/cellInfo/orderWeight)"));
        // XPath gives an empty string for a missing node, so an empty endImage means that the cell
        // has no image.
        EXPECT_EQ(c.endImage, xmlXpath(xml, "string(" + r + "/column[id='END_DATE']/image/imageId)"));
    }
    // An invalid begin: no date, weight 0.
    const std::string begin = "/rows/row[id='e.MOV" + compact(b) + "']/column[id='BEGIN_DATE']";
    EXPECT_EQ("0", xmlXpath(xml, "count(" + begin + "/text)"));
    EXPECT_EQ("0.000000", xmlXpath(xml, "string(" + begin + "/cellInfo/orderWeight)"));
}

// Shows how a reference becomes a header text: R$ZONE_1 is cut down to its number, an unfamiliar
// R$XY stays whole, and the long reference puts its device first and the other parts in brackets
// after it.
TEST(TableHeaders, SystemDevicesScopesAndTotals) {
    const struct {
        const wchar_t* reference;
        int aggregation;
        const char* text; // the header's textStr elements, joined by "|"
    } cases[] = {
        {L"R$ZONE_1.T", 0, "1|.|"},
        {L"R$SYS.NEVE", 0, "|.|"},
        {L"R$XY.V", 0, "R$XY|.|"},
        {L"Disc1.xdct@Peak:M<1>.AE", 8, "M<1>|.| [|Disc1:|Peak|]| (|)|"},
    };
    XCXmlTableEVE table;
    for (const auto& c : cases) {
        VariableInfo info;
        info.aggregation = c.aggregation;
        info.displayDecimals = 2;
        table.addVariable(XCWString(c.reference), info);
    }
    // Columns count from 0 and XPath from 1, so this total appears in header[4]. It is rounded to
    // the two display decimals, giving 12.35, but still written with six.
    table.columns()[3]->total = 12.345;
    TableCapture out;
    table.writeHeaders(out, false);
    const std::string xml = "<headers>" + out.body + "</headers>";
    ASSERT_TRUE(tableXmlWellFormed(xml)) << xml;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const std::string h = "/headers/header[" + std::to_string(i + 1) + "]";
        std::string joined;
        const int n = std::atoi(xmlXpath(xml, "count(" + h + "/text/textStr)").c_str());
        // Only textStr elements are collected, so other kinds of element between them leave no
        // trace in the joined text. An empty one still adds its bar, as in the R$SYS case.
        for (int k = 1; k <= n; ++k)
            joined += xmlXpath(xml, "string(" + h + "/text/textStr[" + std::to_string(k) + "])") + "|";
        EXPECT_EQ(cases[i].text, joined) << i;
        EXPECT_EQ("20", xmlXpath(xml, "string(" + h + "/size)"));
    }
    EXPECT_EQ("12.350000", xmlXpath(xml, "string(/headers/header[4]/text/textValue/value)"));
    // A column whose total was never set has no value element at all, rather than a zero.
    EXPECT_EQ("0", xmlXpath(xml, "count(/headers/header[1]/text/textValue)"));
}
