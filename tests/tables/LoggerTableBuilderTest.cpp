// The logger table builder on its own: the choice of kind from the
// variables' property flags and the refusal of other kinds (with their log
// lines), the occupancy share of an empty period, and the operations of the
// file-header and record tables against files written by the independent
// writers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../drivers/framework/FrameworkTestDrivers.h"
#include "datafiles/EvaFileHeader.h"
#include "datafiles/XCEvaFile.h"
#include "datafiles/XCStdFile.h"
#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "formulas/virtual/XCGUserGroup.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/XCLogSystem.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexOccupancy.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"
#include "support/TestText.h"
#include "tables/TableRecordOperations.h"
#include "tables/XCXmlCreatorTable.h"
#include "tables/XCXmlTable.h"
#include "tables/XCXmlTableOccupancy.h"
#include "tables/TableTestSupport.h"

namespace {

// The search resumes one character after each hit, not past the whole match, so overlapping
// occurrences would count separately. For tags such as "<header>" the result is the plain number
// of tags.
int loggerTableCount(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The body written after the head (the head ends with an empty line).
std::string loggerTableBody(const std::string& answer) {
    // The 4 skips the two line ends that close the head. A text without an empty line is returned
    // whole, so an answer with no head can still be compared.
    const size_t at = answer.find("\r\n\r\n");
    return at == std::string::npos ? answer : answer.substr(at + 4);
}

// One variable per kind flag: bit -1 is a plain variable.
struct LoggerKindVariable {
    uint32_t code;
    const wchar_t* name;
    // Bit numbers, with -1 for an unused slot. There are two slots so that ARMEVE can carry bits
    // 12 and 7 at once and show which of them wins.
    int bits[2];
};
// The tests reach these as "LK.STDV", "LK.ARMV1" and so on, with the name of the driver below as
// prefix. The codes must stay distinct, since they identify the variables within one driver.
const LoggerKindVariable kLoggerKindVariables[] = {
    {200, L"STDV", {-1, -1}},  {201, L"ARMV1", {7, -1}},   {202, L"HDR", {21, -1}},
    {203, L"EVE", {12, -1}},   {204, L"ARMEVE", {12, 7}},  {205, L"RECH", {22, -1}},
    {206, L"MEKES", {18, -1}}, {207, L"ENGINE", {23, -1}}, {208, L"FIRE", {17, -1}},
    {209, L"LOG", {32, -1}},   {210, L"OCC", {25, -1}},
};

class LoggerKindVars : public XCDriverVars {
public:
    bool createVariables() override {
        XCDriverVars::createVariables();
        for (const LoggerKindVariable& v : kLoggerKindVariables) {
            // Type, group and storage are the same for all entries, so the flag bits set next are
            // the only property besides code and name that can lead to different table kinds.
            XCVSVariable* variable =
                addVariable(v.code, v.name, "kind", XCVSValue::TypeDOUBLE, 0, 0, 0, 0, kNotStored, -1);
            for (int bit : v.bits)
                if (bit >= 0)
                    variable->setFlagBits(bit, -1);
        }
        return true;
    }
};

class LoggerKindDriver : public TestDriver {
public:
    // The name is set before registerName(), which takes no argument. "LK" is the part before the
    // dot by which the table builder finds this driver's variables.
    LoggerKindDriver() : TestDriver(GivenTable{new LoggerKindVars()}) {
        setName(L"LK");
        setId(L"LK-ID");
        registerName();
    }
};

// Sends the log to standard error for the test's length.
class LoggerTableBuilder : public ::testing::Test {
protected:
    void SetUp() override { initLogSystem(L"EMERG", L"CONSOLE", nullptr); }
    // Turns logging off again, so that tests running later in the same process do not inherit the
    // console output.
    void TearDown() override { initLogSystem(L"NONE", L"", nullptr); }
    // Google Test builds a new fixture for each test, so the driver is registered anew each time.
    // It is constructed before SetUp() and destroyed after TearDown(), outside the span in which
    // the console log is on.
    LoggerKindDriver driver;
};

} // namespace

TEST_F(LoggerTableBuilder, TheFirstVariableChoosesTheKindAndOthersAreRefused) {
    // Declared outside the loop because setChargeUser() receives its address; this way it outlives
    // each creator that is given it.
    const XCGUserGroup user{XCGuid()};
    const struct {
        std::vector<const wchar_t*> variables;
        bool withUser;
        // One expected result of addVariable() per entry of variables, in the same order.
        std::vector<bool> accepted;
        // The expected getTableType(), or 0 when no variable is accepted and therefore no table
        // may exist.
        int tableCode;
        // Can be smaller than the number of accepted variables: LK.ARMEVE is accepted with 0
        // columns, and LK.EVE given twice is accepted twice with 1 column.
        size_t columns;
        bool built;
        const char* logged; // a line the log must hold; null for none checked
    } cases[] = {
        // Harmonics then standard: one column, the standard variable refused.
        {{L"LK.ARMV1", L"LK.STDV"},
         false,
         {true, false},
         2,
         1,
         true,
         "XCXmlCreatorTable: NO SE PUEDE AÑADIR LA VARIABLE LK.STDV A UNA TABLA DE TIPO TSTD"},
        // The header and the standard kinds share a code but never mix.
        {{L"LK.HDR", L"LK.STDV"}, false, {true, false}, 1, 1, true, "A UNA TABLA DE TIPO TSTD"},
        {{L"LK.STDV", L"LK.HDR"},
         false,
         {true, false},
         1,
         1,
         true,
         "XCXmlCreatorTable: NO SE PUEDE AÑADIR LA VARIABLE LK.HDR A UNA TABLA DE TIPO THEADER"},
        // The order of the tests decides between two flags; the harmonics
        // table refuses the mnemonic, but is made.
        {{L"LK.ARMEVE"}, false, {true}, 2, 0, true, "XCXmlCreatorTable: SE CREA TABLA DE TIPO TARM"},
        // A variable given twice is one column.
        {{L"LK.EVE", L"LK.EVE"},
         false,
         {true, true},
         9,
         1,
         true,
         "XCXmlCreatorTable: SE AÑADE LA VARIABLE LK.EVE"},
        {{L"LK.EVE", L"LK.LOG"}, false, {true, false}, 9, 1, true, "A UNA TABLA DE TIPO TLOG"},
        // Recharge tables only for a selected user; RECHARGE variables join
        // one table of the user's charges, a charge-point one does not.
        {{L"LK.RECH"},
         false,
         {false},
         0,
         0,
         false,
         "XCXmlCreatorTable: NO HAY USUARIO SELECCIONADO PARA REALIZAR LA TABLA DE RECHARGE"},
        {{L"LK.RECH", L"LK.RECH", L"LK.MEKES"},
         true,
         {true, true, false},
         23,
         1,
         true,
         "A UNA TABLA DE TIPO TMEKES"},
        {{L"LK.ENGINE", L"LK.ENGINE"}, false, {true, true}, 22, 0, true, nullptr},
        {{L"LK.FIRE", L"LK.OCC"}, false, {true, false}, 12, 1, true, "A UNA TABLA DE TIPO TOCCUPANCY"},
        {{L"LK.NOPE", L"NOBODY.X"},
         false,
         {false, false},
         0,
         0,
         false,
         "XCXmlCreatorTable: LA VARIABLE LK.NOPE NO ES VALIDA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged != nullptr ? c.logged : "engine events");
        ::testing::internal::CaptureStderr();
        // A new creator for each case, because the first accepted variable fixes the kind for the
        // rest of its life. It is made after the capture starts, so its log lines land in the
        // captured text.
        XCXmlCreatorTable creator;
        // The user must be known before the first addVariable(): LK.RECH is refused without one
        // and opens a table of kind 23 with one.
        if (c.withUser)
            creator.setChargeUser(&user);
        for (size_t i = 0; i < c.variables.size(); ++i)
            EXPECT_EQ(c.accepted[i], creator.addVariable(XCWString(c.variables[i]), 0)) << i;
        // Ends the capture. It has to run before the continue below, as Google Test allows one
        // standard error capture at a time and the next case starts another.
        const std::string log = ::testing::internal::GetCapturedStderr();
        if (c.logged != nullptr) {
            EXPECT_NE(std::string::npos, log.find(c.logged)) << log;
        }
        // With every variable refused, writing must fail and leave the answer untouched, without
        // even an empty table element. The checks after this block need a table, hence the
        // continue.
        if (c.tableCode == 0) {
            EXPECT_EQ(nullptr, creator.getTable());
            TableAnswerCapture out;
            EXPECT_FALSE(creator.writeXml(XCHttpRequestHeader(), out));
            EXPECT_EQ("", out.body);
            continue;
        }
        // Must be an ASSERT: the lines below dereference the pointer.
        ASSERT_NE(nullptr, creator.getTable());
        EXPECT_EQ(c.tableCode, creator.getTable()->getTableType());
        EXPECT_EQ(c.columns, creator.getTable()->columns().size());
        EXPECT_EQ(c.built, creator.isTableBuilt());
    }
}

TEST_F(LoggerTableBuilder, EngineEventsAreTheFrameAlone) {
    XCXmlCreatorTable creator;
    ASSERT_TRUE(creator.addVariable(XCWString(L"LK.ENGINE"), 0));
    const std::vector<XCDateTime> begins{XCDateTime(2026, 12, 9, 0, 0, 0, 0, 0)};
    const std::vector<XCDateTime> ends{XCDateTime(2026, 12, 10, 0, 0, 0, 0, 0)};
    // The sixth argument is a set of bits: 1 asks for VALUES, 2 for TABLEINFO and 4 for TOOLBAR.
    // With 1 | 4 the answer names those two and carries no tableInfo element.
    creator.setPeriod(begins[0], ends[0], begins, ends, -1, 1 | 4, XCString("DAY"), nullptr);
    TableAnswerCapture out;
    ASSERT_TRUE(creator.writeXml(XCHttpRequestHeader(), out));
    // The whole body is compared rather than searched, so any row, title or toolbar that crept
    // into this kind of table would fail the test.
    EXPECT_EQ(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><table>"
        "<type>TENGINEEVENTS</type><graphAllowed>F</graphAllowed><info>VALUES</info><info>TOOLBAR</info>"
        "</table>",
        loggerTableBody(out.body));
}

namespace {

// An occupancy table over the period with one record of the entries.
std::string occupancyRows(const XCDateTime& begin, const XCDateTime& end, double busyTime) {
    XCXmlTableOccupancy table;
    VariableInfo info;
    table.addVariable(XCWString(L"LK.OCC"), info);
    const std::vector<XCDateTime> begins{begin}, ends{end};
    table.setPeriod(begin, end, begins, ends, 0, 7, XCString("DAY"), nullptr);
    // The record list gets a pointer to these columns, so they are declared first and outlive it.
    // LK.OCC is the sole column, which is why its value is set at index 0 below.
    XCLoggerInfo columns;
    columns.addVariable(XCWString(L"LK.OCC"));
    LoggerDataRecordList records(&columns, 10);
    XCValueComplexOccupancy occupancy;
    XCValueComplexOccupancy::Entry entry;
    entry.name = L"Room";
    entry.busyTime = busyTime;
    occupancy.entries.push_back(entry);
    XCValue value;
    value.setComplex(occupancy);
    records.findOrInsertRecord(begin)->setValue(0, value);
    records.selectAll();
    TableAnswerCapture out;
    table.writeRows(out, columns, records);
    return out.body;
}

} // namespace

TEST(LoggerTableOccupancy, AnEmptyPeriodHasNoShareAndANegativeTimeNoText) {
    const XCDateTime day(2026, 12, 9, 0, 0, 0, 0, 0);
    // Both dates given alike: the period has no length, so no share.
    const std::string empty = occupancyRows(day, day, 600.0);
    // 600 seconds of use over a period of length zero would mean a division by zero, so the share
    // is left out while the OCCUPANCY column itself stays in the row.
    EXPECT_EQ(std::string::npos, empty.find("<textValue>")) << empty;
    EXPECT_NE(std::string::npos, empty.find("<column><id>OCCUPANCY</id><cellInfo>")) << empty;
    // A negative time: no duration text, a negative share and weight.
    const std::string negative = occupancyRows(day, day + XCTimeSpan(1, 0, 0, 0, 0, 0), -8640.0);
    EXPECT_NE(std::string::npos, negative.find("<id>TIME</id><text><textStr></textStr>")) << negative;
    // The share is the time over the period's seconds, in percent: -8640 / 86400 * 100 = -10. The
    // sign is kept, not clamped to 0.
    EXPECT_NE(std::string::npos, negative.find("<value>-10.000000</value>")) << negative;
    // The sort weight is the plain time in seconds, not the share.
    EXPECT_NE(std::string::npos, negative.find("<orderWeight>-8640.000000</orderWeight>")) << negative;
    // A time near the double's limit stays one well-formed number.
    const std::string huge = occupancyRows(day, day + XCTimeSpan(1, 0, 0, 0, 0, 0), -1e300);
    // With six decimals and no exponent, -1e300 takes more than 300 characters, far more than an
    // ordinary number. The rows have no common root, so they are wrapped in one element for the
    // XML parser.
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, "<r>" + huge + "</r>", 30000).exitCode)
        << huge.substr(0, 600);
}

TEST(LoggerTableOperations, ListedHeaderCodesAndPackedTimes) {
    const struct {
        int code;
        int typeBits;
        bool listed;
    } cases[] = {{300, 0, false},     {322, 0, false},    {301, 0, true},      {353, 0, true},
                 {354, 0, false},     {358, 0, false},    {366, 0, false},     {370, 0, true},
                 {393, 0, false},     {426, 0, false},    {824, 0, true},      {4016, 0, false},
                 {4017, 0, true},     {43, 0xF000, true}, {45, 0xF000, false}, {301, 0xF000, false},
                 {493, 0x1000, false}};
    // The pairs sit on the edges: 353 is listed and 354 is not, 4017 is and 4016 is not, and 322
    // is a gap between listed codes. Code 301 is listed with type bits 0 but not with 0xF000, so
    // both arguments count.
    for (const auto& c : cases)
        EXPECT_EQ(c.listed, isListedHeaderCode(c.code, c.typeBits)) << c.code << " " << c.typeBits;

    HeaderDateTime t;
    // 0x3FFF has the low 14 bits set: six for the seconds (63), six for the minutes (63) and two
    // left for the hour (3). Day and month come from the higher bits and are 0. Nothing is clamped
    // to a valid time, and the year is the one passed in.
    unpackHeaderTime(0x3FFF, 2024, t);
    EXPECT_EQ(0, t.day);
    EXPECT_EQ(0, t.month);
    EXPECT_EQ(2024, t.year);
    EXPECT_EQ(3, t.hour);
    EXPECT_EQ(63, t.minute);
    EXPECT_EQ(63, t.second);
}

TEST(LoggerTableOperations, HeaderRatioOfAnStdFile) {
    const struct {
        const char* header; // extra header variables, as std_file.py takes them
        // The expected result for an input of 2.0. With 316 and 377 it is 2.0 * 1000 * 10 / 50 =
        // 400. When 317 is present it is used instead of 377: 2.0 * 1000 / 4 = 500. With none of
        // them the value is divided by 10.
        double scaled;
    } cases[] = {
        {",[316,1000],[377,50]", 400.0},
        {",[316,1000],[317,4],[377,50]", 500.0},
        {"", 0.2},
        // A zero divisor leaves the value as stored.
        {",[316,1000],[317,0]", 2.0},
        {",[316,1000],[377,0]", 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        ScratchFolder dir;
        const std::string path = dir.at("M 03-2024.std");
        // The extra entries start with a comma because they continue the header array after its
        // two fixed entries; an empty text still leaves valid JSON.
        const std::string json =
            std::string("{\"name\":\"DrvX\",\"version\":\"Alpha\",\"header\":[[20780,2024],"
                        "[20790,900]") +
            c.header + "],\"records\":{\"codes\":[4409],\"rows\":[]}}";
        const ProgramResult written =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", path}, json);
        ASSERT_EQ(0, written.exitCode) << written.output;
        XCStdFile file;
        ASSERT_TRUE(file.open(xw(path), true));
        EXPECT_DOUBLE_EQ(c.scaled, scaleByHeaderRatio(file, 2.0));
    }
}

namespace {

// A device whose data begins in March 2024.
class LoggerTableFileDriver : public TestDriver {
public:
    explicit LoggerTableFileDriver(const wchar_t* name) : TestDriver(name, name) {
        // Both dates lie in March 2024, matching the 2024/03 folder and the "03-2024" in the names
        // of the files written below.
        firstDataTime = XCDateTime(2024, 3, 10, 12, 0, 0, 0, 0);
        lastDataTime = XCDateTime(2024, 3, 20, 12, 0, 0, 0, 0);
        registerName();
    }
};

// Returns void because the ASSERT macros need it. A failed one leaves this helper but not the
// calling test, which runs on.
void writeLoggerTableEva(const std::string& path, int records) {
    // The names hold &, < and > on purpose, so that the properties test can see them escaped in
    // the XML.
    ASSERT_EQ(1, writeEvaFile(xw(path), EvaFileHeader("DrvM&<", "V<1>", "Dev", 2000)));
    XCEvaFile file(true);
    ASSERT_EQ(1, file.open(xw(path), false));
    // The index is also the minute after 08:00, so records must stay below 60 to give valid times.
    for (int i = 0; i < records; ++i) {
        ASSERT_TRUE(file.newRecord());
        ASSERT_TRUE(file.setRecordTime(XCDateTime(2024, 3, 11, 8, i, 0, 0, 0).toUnixTime()));
        file.setGroup(1);
        file.setCode(i);
        ASSERT_TRUE(file.appendRecord());
    }
}

std::string eventFileProperties(const wchar_t* column, const char* device) {
    XCXmlTableOccupancy table; // any kind: the operation reads the columns only
    table.addVariable(XCWString(column), VariableInfo());
    TableAnswerCapture out;
    return writeEventFileProperties(table, out, device, "eva") == 1 ? out.body : "<none>";
}

} // namespace

TEST(LoggerTableOperations, EventFilePropertiesStayInTheDataFolder) {
    ScratchFolder data;
    // Makes the scratch "Data" folder the root in which month files are looked up, as
    // year/month/"device MM-YYYY.eva".
    TableDataHooks hooks(data.path() + "/Data");
    LoggerTableFileDriver meter(L"Meter 1");
    data.makeDirs("Data/2024/03");
    writeLoggerTableEva(data.at("Data/2024/03/Meter 1 03-2024.eva"), 3);
    // A file just outside the month folder, where ".." would lead.
    writeLoggerTableEva(data.at("Data/2024/x 03-2024.eva"), 1);
    // And one in a folder that a "/" in the name would reach.
    data.makeDirs("Data/2024/03/a");
    writeLoggerTableEva(data.at("Data/2024/03/a/b 03-2024.eva"), 1);

    const std::string rows = eventFileProperties(L"Meter 1.EVE", "Meter 1");
    ASSERT_NE("<none>", rows);
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, "<r>" + rows + "</r>", 30000).exitCode)
        << rows;
    EXPECT_EQ(5, loggerTableCount(rows, "<row><id>0</id><size>-5</size>")) << rows;
    EXPECT_NE(std::string::npos, rows.find("<textId>IDS_32314</textId></text></column><column><id>VALUE</id>"
                                           "<text><textStr>DrvM&amp;&lt;</textStr>"))
        << rows;
    EXPECT_NE(std::string::npos, rows.find("<textStr>V&lt;1&gt;</textStr>")) << rows;
    // The 3 is the number of records written into the file above.
    EXPECT_NE(std::string::npos, rows.find("<textId>IDS_20298</textId></text></column><column><id>VALUE</id>"
                                           "<text><textValue><value>3</value>"))
        << rows;

    // Names that would lead out of the folder open nothing.
    LoggerTableFileDriver up(L"../x");
    // The files that "../x" and "a/b" would lead to were created above, so these refusals cannot
    // be explained by a file that is not there.
    for (const char* device : {"../x", "a/b", ""})
        EXPECT_EQ("<none>", eventFileProperties(L"Meter 1.EVE", device)) << device;
    // No month file, no column: nothing.
    LoggerTableFileDriver other(L"Other");
    EXPECT_EQ("<none>", eventFileProperties(L"Other.EVE", "Other"));
    XCXmlTableOccupancy empty;
    TableAnswerCapture out;
    // The device has a file here, so the 0 comes from the table having no column.
    EXPECT_EQ(0, writeEventFileProperties(empty, out, "Meter 1", "eva"));
}

TEST(LoggerTableOperations, RecordToolbarAndHarmonicsInformation) {
    XCXmlTableOccupancy table;
    table.addVariable(XCWString(L"A.ARM1"), VariableInfo());
    table.addVariable(XCWString(L"A.ARM2"), VariableInfo());
    table.addVariable(XCWString(L"A.ARM3"), VariableInfo());
    const XCDateTime begin(2026, 12, 9, 0, 0, 0, 0, 0);
    const std::vector<XCDateTime> begins{begin}, ends{begin + XCTimeSpan(1, 0, 0, 0, 0, 0)};
    table.setPeriod(begins[0], ends[0], begins, ends, 0, 4, XCString("DAY"), nullptr);
    // Fixes the table's idea of now a week after the shown day, so the result does not depend on
    // the clock of the machine.
    table.setNowUtc(XCDateTime(2026, 12, 16, 0, 0, 0, 0, 0));

    // Without TABLEINFO no information is written.
    TableAnswerCapture none;
    EXPECT_EQ(0, writeHarmonicsTableInfo(table, none));
    EXPECT_EQ("", none.body);

    XCLoggerInfo columns;
    LoggerDataRecordList records(&columns, 10);
    records.findOrInsertRecord(begin + XCTimeSpan(0, 10, 0, 0, 0, 0));
    records.selectAll();
    TableAnswerCapture toolbar;
    // The last two dates are those of the records before and after the shown one. 09:00 enables
    // the back button, and the invalid date, meaning no later record, disables next.
    EXPECT_EQ(1, writeToolbarWithRecordDates(table, toolbar, records, begin + XCTimeSpan(0, 9, 0, 0, 0, 0),
                                             XCDateTime()));
    // Comparing the position with 0 requires the body to start with this text, so the enabled BSTD
    // is the first button, the one leading back.
    EXPECT_EQ(0u, toolbar.body.find("<toolbar><button><type>BSTD</type><enabled>T</enabled>"))
        << toolbar.body;
    EXPECT_NE(std::string::npos, toolbar.body.find("<begin>09122026090000</begin><end>09122026000000</end>"))
        << toolbar.body;
    // Nothing after the shown record: next is disabled; go-to opens at the
    // shown record.
    EXPECT_NE(std::string::npos, toolbar.body.find("<type>BSTD</type><enabled>F</enabled>")) << toolbar.body;
    EXPECT_NE(std::string::npos, toolbar.body.find("<type>BGOTO</type><enabled>T</enabled>")) << toolbar.body;
    EXPECT_NE(std::string::npos, toolbar.body.find("<params><begin>09122026100000</begin><var>"))
        << toolbar.body;

    // Now 2 alone: the table information is written and the toolbar, which needs bit 4, is not.
    table.setPeriod(begins[0], ends[0], begins, ends, 0, 2, XCString("DAY"), nullptr);
    TableAnswerCapture info;
    EXPECT_EQ(1, writeHarmonicsTableInfo(table, info));
    EXPECT_EQ(0u, info.body.find("<tableInfo><realTime>F</realTime>")) << info.body;
    EXPECT_NE(
        std::string::npos,
        info.body.find("<header><id>HARMONIC</id><size>25</size><text><textId>IDS_32814</textId></text>"))
        << info.body;
    // One header for the HARMONIC column and one for each of the three variables.
    EXPECT_EQ(4, loggerTableCount(info.body, "<header>")) << info.body;
    TableAnswerCapture toolbarOff;
    EXPECT_EQ(0, writeToolbarWithRecordDates(table, toolbarOff, records, XCDateTime(), XCDateTime()));
    EXPECT_EQ("", toolbarOff.body);
}
