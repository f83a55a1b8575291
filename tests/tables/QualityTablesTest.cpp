// The harmonics, waveform and quality-event tables over devices whose
// history the test gives: captions from the mnemonics and the highest
// harmonic order, the rows of one instant (harmonic orders, sample offsets,
// sample dates), events counted by duration over a calendar period, payloads
// that do not fit, a language text that is no format, and a client that
// stops reading.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "../drivers/framework/FrameworkTestDrivers.h"
#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/RegionalSettings.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexARM.h"
#include "model/values/XCValueComplexEVQ.h"
#include "model/values/XCValueComplexFO.h"
#include "model/values/XCValueComplexXFO.h"
#include "platform/XCHostPath.h"
#include "support/CompactDateSeconds.h"
#include "support/HttpProbe.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"
#include "tables/TableHistorySupport.h"
#include "tables/TableTestSupport.h"
#include "tables/XCXmlCreatorTable.h"
#include "tables/XCXmlTableARM.h"
#include "tables/XCXmlTableFO.h"
#include "tables/XCXmlTableXFO.h"

namespace {

// The shown instant of the harmonics and waveform records.
const XCDateTime kInstant(2026, 12, 9, 10, 0, 0, 0, 0);

XCDateTime plusMs(const XCDateTime& t, int ms) {
    return t + XCTimeSpan(0, 0, 0, 0, ms, 0);
}

void setQualityEvent(XCValueComplexEVQ& event, double duration, double value, int type) {
    event.duration = duration;
    event.value = value;
    event.eventType = type;
}

enum : uint32_t {
    kARMV1 = 100,
    kARMV2,
    kARMV3,
    kARMV1MX,
    kARMVN,
    kARMC1A1,
    kARMCShort,
    kARMA1,
    kNotHarmonic,
    kFOV1,
    kFOV2,
    kFOAN,
    kFOX3AEL,
    kFOXV1,
    kDEVQ1,
    kDEVQ2,
    kVEVQ1,
    kVEVQ2,
    kFirstOrderCode = 1000,
};

// Quality analyser "Q1": harmonics of orders 2 to 31 (phases 1 and 2), to
// 25 (phase 3), to 5 (phase 1's maximum), to 4 (neutral), to 3 (channel 1),
// and of the currents of phase 1 to 20 without order 12; waveforms, quality
// events.
class QualityVars : public XCDriverVars {
public:
    bool createVariables() override {
        XCDriverVars::createVariables();
        const struct {
            uint32_t code;
            const wchar_t* name;
            int flag;
            int unit, unitsFactor, decimals;
        } kVariables[] = {
            {kARMV1, L"ARMV1", 7, 0, 0, 2},      {kARMV2, L"ARMV2", 7, 0, -1, 1},
            {kARMV3, L"ARMV3", 7, 0, 0, 2},      {kARMV1MX, L"ARMV1MX", 7, 0, 0, 2},
            {kARMVN, L"ARMVN", 7, 0, 0, 2},      {kARMC1A1, L"ARMC1A1", 7, 0, 0, 2},
            {kARMCShort, L"ARMC", 7, 0, 0, 2},   {kARMA1, L"ARMA1", 7, 0, 0, 2},
            {kNotHarmonic, L"XX1", 7, 0, 0, 2},  {kFOV1, L"FOV1", 8, 1, 0, 1},
            {kFOV2, L"FOV2", 8, 1, -1, 1},       {kFOAN, L"FOAN", 8, 1, 0, 1},
            {kFOX3AEL, L"FOX3AEL", 16, 1, 0, 1}, {kFOXV1, L"FOXV1", 15, 1, -1, 1},
            {kDEVQ1, L"DEVQ1", 10, 1, 0, 2},     {kDEVQ2, L"DEVQ2", 10, 1, 0, 2},
            {kVEVQ1, L"VEVQ1", 11, 1, -1, 1},    {kVEVQ2, L"VEVQ2", 11, 1, 0, 1},
        };
        for (const auto& v : kVariables) {
            XCVSVariable* variable = addVariable(v.code, v.name, "quality", XCVSValue::TypeDOUBLE, 0, v.unit,
                                                 v.unitsFactor, v.decimals, kNotStored, -1);
            variable->setFlagBits(v.flag, -1);
            // Shown in whole units (tenths are stored for some).
            variable->setDisplayFormat(0, v.decimals);
        }
        uint32_t code = kFirstOrderCode;
        const struct {
            const wchar_t* format;
            int last;
            int missing;
        } kOrders[] = {{L"ARM%dV1", 31, 0}, {L"ARM%dV2", 31, 0},  {L"ARM%dV3", 25, 0}, {L"ARM%dV1MX", 5, 0},
                       {L"ARM%dVN", 4, 0},  {L"ARMC1%dA1", 3, 0}, {L"ARM%dA1", 20, 12}};
        for (const auto& family : kOrders)
            for (int order = 2; order <= family.last; ++order) {
                if (order == family.missing)
                    continue;
                wchar_t name[32];
                std::swprintf(name, 32, family.format, order);
                addVariable(code++, name, "order", XCVSValue::TypeDOUBLE, 0, 0, 0, 2, kNotStored, -1);
            }
        return true;
    }
};

// A device of the quality table whose records the test sets.
class QualityDriver : public TableHistoryDriver {
public:
    QualityDriver(const wchar_t* name, Records records)
        : TableHistoryDriver(name, new QualityVars(), std::move(records)) {}
};

// Q1's records at the instant: the harmonics, waveforms and events of the
// tables of one instant.
bool instantRecords(uint32_t code, const XCDateTime&, XCValue& out) {
    switch (code) {
    case kARMV1: {
        XCValueComplexARM spectrum;
        for (int order = 1; order <= 31; ++order)
            spectrum.addHarmonic(order, order);
        // Orders the table has no row for, and a value without its order.
        spectrum.addHarmonic(99, 0);
        spectrum.addHarmonic(98, 32);
        spectrum.addHarmonic(97, -3);
        spectrum.values.push_back(96);
        out = tablePayloadValue(spectrum);
        return true;
    }
    case kARMV2: {
        XCValueComplexARM spectrum;
        spectrum.addHarmonic(25, 3);
        spectrum.addHarmonic(-1, 4); // below 0: no cell
        out = tablePayloadValue(spectrum);
        return true;
    }
    case kFOV1: {
        // Not ascending, and two samples at 0.5.
        XCValueComplexFO wave;
        wave.abscissae = {1.0, 0.0, 0.5, 0.5};
        wave.values = {3, 1, 2, 2.5};
        out = tablePayloadValue(wave);
        return true;
    }
    case kFOV2: {
        XCValueComplexFO wave; // tenths, shown in units
        wave.abscissae = {0.0, 0.5, 1.0, 0.25, 2.0};
        wave.values = {10, 20, 30, 15};
        out = tablePayloadValue(wave);
        return true;
    }
    case kFOX3AEL: {
        XCValueComplexFO wave;
        wave.abscissae = {0.0};
        wave.values = {7};
        out = tablePayloadValue(wave);
        return true;
    }
    case kVEVQ1: {
        XCValueComplexEVQ event;
        setQualityEvent(event, 0, 900, 1); // tenths
        event.averageValue = 850;
        event.previousValue = 1000;
        event.profileTimes = {plusMs(kInstant, 10), kInstant};
        event.profileValues = {910, 920};
        out = tablePayloadValue(event);
        return true;
    }
    case kVEVQ2: {
        XCValueComplexEVQ event;
        setQualityEvent(event, 1500, 80, 0);
        event.endForced = 1;
        event.profileTimes = {plusMs(kInstant, 10), plusMs(kInstant, 20), XCDateTime()};
        event.profileValues = {81, 82, 83};
        out = tablePayloadValue(event);
        return true;
    }
    default:
        return false;
    }
}

// A request for the second of the instant.
TableRequest instantRequest(const std::vector<const wchar_t*>& variables) {
    TableRequest request;
    request.variables = variables;
    request.begin = kInstant;
    request.end = kInstant + XCTimeSpan(0, 0, 0, 1, 0, 0);
    return request;
}

std::string joined(const std::vector<XCString>& texts) {
    std::string out;
    for (const XCString& text : texts)
        out += std::string(out.empty() ? "" : "|") + text.data();
    return out;
}

class LocalVariantHooks : public TableDataHooks {
public:
    LocalVariantHooks() : TableDataHooks("/nonexistent") {}
    bool isLocalVariant() const override { return true; }
};

} // namespace

TEST(QualityTables, HarmonicCaptionsAndTheHighestOrderOfTheDevices) {
    QualityDriver q1(L"Q1", instantRecords);
    const struct {
        std::vector<const wchar_t*> names;
        int accepted;      // result of the last name
        const char* texts; // of the last name's column
        int highest;
    } cases[] = {
        {{L"Q1.ARMV1", L"Q1.ARMV2"}, 1, "IDS_00808| L2", 31},
        // Added after 31 was reached: its scan starts there, finds no order
        // 31 and stops.
        {{L"Q1.ARMV1", L"Q1.ARMV3"}, 1, "IDS_00808| L3", 31},
        {{L"Q1.ARMV3"}, 1, "IDS_00808| L3", 25},
        {{L"Q1.ARMV1MX"}, 1, "IDS_00808| L1| - |IDS_00338", 5},
        {{L"Q1.ARMVN"}, 1, "IDS_33928", 4},
        {{L"Q1.ARMA1"}, 1, "IDS_00809| L1", 11},
        // A mnemonic of no harmonics, and ones too short for the channel's
        // line that the rule reads at their seventh character.
        {{L"Q1.XX1"}, 0, "", 0},
        {{L"Q1.ARMC"}, 0, "", 0},
        {{L"Q1.ARMC1A"}, 0, "", 0},
        // Twice: one column.
        {{L"Q1.ARMV1", L"Q1.ARMV1"}, 1, "IDS_00808| L1", 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<std::wstring>(c.names.begin(), c.names.end())));
        XCXmlTableARM table;
        int result = -1;
        for (const wchar_t* name : c.names)
            result = table.addVariable(XCWString(name), VariableInfo());
        EXPECT_EQ(c.accepted, result);
        EXPECT_EQ(c.highest, table.getHighestOrder());
        EXPECT_EQ(c.accepted == 0 ? c.names.size() - 1
                                  : std::set<std::wstring>(c.names.begin(), c.names.end()).size(),
                  table.columns().size());
        if (c.accepted != 0) {
            EXPECT_EQ(c.texts, joined(table.columns().back()->texts));
        }
    }
    // The local program has orders with gaps: the scan goes past order 12.
    LocalVariantHooks local;
    XCXmlTableARM table;
    EXPECT_EQ(1, table.addVariable(XCWString(L"Q1.ARMA1"), VariableInfo()));
    EXPECT_EQ(20, table.getHighestOrder());
}

TEST(QualityTables, TheChannelTextFillsOnlyItsNumber) {
    QualityDriver q1(L"Q1", instantRecords);
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"channel %d", "channel 1"},
        // Conversions that take no number, or a second one, stay as text.
        {"channel %s", "channel %s"},
        {"%d of %d %n", "1 of %d %n"},
    };
    ScratchFolder root;
    XCHostPath::setRoot(root.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string entries =
            std::string("{\"entries\": [{\"id\": 32147, \"text\": \"") + c.text + "\"}]}";
        ASSERT_EQ(0, runProgram({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/make_stc.py",
                                 root.at("lang.stc"), entries})
                         .exitCode);
        ASSERT_TRUE(loadLanguageTable("/lang.stc", nullptr));
        XCXmlTableARM table;
        EXPECT_EQ(1, table.addVariable(XCWString(L"Q1.ARMC1A1"), VariableInfo()));
        EXPECT_EQ(std::string("IDS_00809| L1 |") + c.shown, joined(table.columns().back()->texts));
        EXPECT_EQ(3, table.getHighestOrder());
    }
    loadLanguageTable("/absent.stc", nullptr);
    XCHostPath::resetRoot();
}

TEST(QualityTables, HarmonicsOfTheInstantByOrderInDisplayUnits) {
    QualityDriver q1(L"Q1", instantRecords);
    q1.at(kInstant);
    TableRequest request = instantRequest({L"Q1.ARMV1", L"Q1.ARMV2"});
    const std::string xml = tableDocument(request);
    ASSERT_TRUE(tableWellFormed(xml)) << xml;
    EXPECT_EQ("TARM", xmlXpath(xml, "string(/table/type)"));
    EXPECT_EQ("09122026100000", xmlXpath(xml, "string(/table/title/text/textDate/date)"));
    // Orders 1 to 31; the entries of order 0, -3 and 32 and the value
    // without an order have no row.
    ASSERT_EQ("31", xmlXpath(xml, "count(/table/row)"));
    EXPECT_EQ("HARMONIC_1", xmlXpath(xml, "string(/table/row[1]/id)"));
    EXPECT_EQ("HARMONIC_31", xmlXpath(xml, "string(/table/row[31]/id)"));
    EXPECT_EQ("0", xmlXpath(xml, "count(//column[text/textValue/value='99.000000' or "
                                 "text/textValue/value='98.000000' or text/textValue/value='96.000000'])"));
    EXPECT_EQ("31.000000",
              xmlXpath(xml, "string(/table/row[31]/column[id='Q1.ARMV1']/text/textValue/value)"));
    // ARMV2 in tenths: 25 is 2.5; its negative cell is left out.
    EXPECT_EQ("2.500000", xmlXpath(xml, "string(/table/row[3]/column[id='Q1.ARMV2']/text/textValue/value)"));
    EXPECT_EQ("1", xmlXpath(xml, "string(/table/row[3]/column[id='Q1.ARMV2']/text/textValue/decimals)"));
    EXPECT_EQ("0", xmlXpath(xml, "count(/table/row[4]/column[id='Q1.ARMV2'])"));
    EXPECT_EQ(" 3", xmlXpath(xml, "string(/table/row[3]/column[id='HARMONIC']/text/textStr)"));
    EXPECT_EQ("3", xmlXpath(xml, "count(/table/tableInfo/header)"));
    EXPECT_EQ("IDS_00808", xmlXpath(xml, "string(/table/tableInfo/header[id='Q1.ARMV2']/text/textId)"));
    // No other record: back and next disabled, go-to at the shown record.
    EXPECT_EQ("F F T",
              xmlXpath(xml, "concat(/table/toolbar/button[1]/enabled, ' ', "
                            "/table/toolbar/button[2]/enabled, ' ', /table/toolbar/button[3]/enabled)"));
    EXPECT_EQ("09122026100000", xmlXpath(xml, "string(/table/toolbar/button[3]/params/begin)"));

    // Without TOOLBAR, no toolbar; no record at the time: no title, no rows.
    request.info = 3;
    EXPECT_EQ("0", xmlXpath(tableDocument(request), "count(/table/toolbar)"));
    request.info = 7;
    request.begin = kInstant + XCTimeSpan(0, 1, 0, 0, 0, 0);
    const std::string none = tableDocument(request);
    EXPECT_EQ("0 0 1 1", xmlXpath(none, "concat(count(/table/title), ' ', count(/table/row), ' ', "
                                        "count(/table/tableInfo), ' ', count(/table/toolbar))"));
}

TEST(QualityTables, WaveformRowsByOffsetAndByDate) {
    QualityDriver q1(L"Q1", instantRecords);
    QualityDriver r2(L"R2", [](uint32_t code, const XCDateTime&, XCValue& out) {
        if (code != kFOXV1)
            return false;
        XCValueComplexXFO wave;
        wave.times = {plusMs(kInstant, 3), plusMs(kInstant, -1), plusMs(kInstant, 2)};
        wave.values = {30, 40, 50};
        out = tablePayloadValue(wave);
        return true;
    });
    QualityDriver q2(L"Q2", [](uint32_t code, const XCDateTime&, XCValue& out) {
        if (code != kFOXV1)
            return false;
        XCValueComplexXFO wave;
        wave.times = {plusMs(kInstant, 4), plusMs(kInstant, 0), plusMs(kInstant, 2)};
        wave.values = {10, 20, 25};
        out = tablePayloadValue(wave);
        return true;
    });
    for (QualityDriver* d : {&q1, &r2, &q2})
        d->at(kInstant);
    TableRequest request = instantRequest({});

    // FO: one row per offset, ascending; the samples of one offset in table
    // order; two samples of one variable at 0.5 share the row.
    request.variables = {L"Q1.FOV1", L"Q1.FOV2"};
    const std::string fo = tableDocument(request);
    ASSERT_TRUE(tableWellFormed(fo)) << fo;
    EXPECT_EQ("TFO", xmlXpath(fo, "string(/table/type)"));
    EXPECT_EQ("TIME_0 TIME_250 TIME_500 TIME_1000", tableRowIds(fo));
    EXPECT_EQ("Q1.FOV1 Q1.FOV2",
              xmlXpath(fo, "concat(/table/row[1]/column[2]/id, ' ', /table/row[1]/column[3]/id)"));
    EXPECT_EQ("2", xmlXpath(fo, "count(/table/row[id='TIME_500']/column[id='Q1.FOV1'])"));
    // Tenths shown in units, like the harmonics.
    EXPECT_EQ("1.000000 2.000000 3.000000",
              xmlXpath(fo, "concat(/table/row[1]/column[id='Q1.FOV2']/text/textValue/value, ' ', "
                           "/table/row[id='TIME_500']/column[id='Q1.FOV2']/text/textValue/value, ' ', "
                           "/table/row[4]/column[id='Q1.FOV2']/text/textValue/value)"));
    EXPECT_EQ("0.500000", xmlXpath(fo, "string(/table/row[3]/column[id='TIME']/text/textValue/value)"));
    EXPECT_EQ("ms", xmlXpath(fo, "string(/table/tableInfo/header[1]/text/textStr)"));
    EXPECT_EQ("IDS_33075 L2", xmlXpath(fo, "concat(/table/tableInfo/header[id='Q1.FOV2']/text/textId, "
                                           "/table/tableInfo/header[id='Q1.FOV2']/text/textStr[3])"));

    // XFO3: no type element.
    request.variables = {L"Q1.FOX3AEL"};
    const std::string xfo3 = tableDocument(request);
    ASSERT_TRUE(tableWellFormed(xfo3)) << xfo3;
    EXPECT_EQ("0", xmlXpath(xfo3, "count(/table/type)"));
    EXPECT_EQ("TIME_0", tableRowIds(xfo3));

    // XFO: one row per date over both devices, ascending, with a sample
    // before every row seen so far and one between two rows.
    request.variables = {L"Q2.FOXV1", L"R2.FOXV1"};
    const std::string xfo = tableDocument(request);
    ASSERT_TRUE(tableWellFormed(xfo)) << xfo;
    EXPECT_EQ("TXFO", xmlXpath(xfo, "string(/table/type)"));
    EXPECT_EQ("09122026095959999000 09122026100000000000 09122026100000002000 09122026100000003000 "
              "09122026100000004000",
              tableRowIds(xfo));
    EXPECT_EQ("2", xmlXpath(xfo, "count(/table/row[3]/column[id!='DATE'])"));
    EXPECT_EQ("2.500000", xmlXpath(xfo, "string(/table/row[3]/column[id='Q2.FOXV1']/text/textValue/value)"));
    EXPECT_EQ("IDS_00922", xmlXpath(xfo, "string(/table/tableInfo/header[1]/text/textId)"));

    // The name is split at the last "." for XFO and at the first for FO:
    // "R" and "2.FOXV1" name no waveform of an FO table.
    XCXmlTableFO foTable;
    EXPECT_EQ(0, foTable.addVariable(XCWString(L"R.2.FOV1"), VariableInfo()));
    XCXmlTableXFO xfoTable;
    EXPECT_EQ(1, xfoTable.addVariable(XCWString(L"R.2.FOXV1"), VariableInfo()));
    const struct {
        const wchar_t* name;
        const char* texts;
    } captions[] = {{L"Q1.FOV2", "IDS_33075| L2"}, {L"Q1.FOAN", "IDS_33077"}, {L"Q1.FOA", "IDS_33076| L"}};
    for (const auto& c : captions) {
        XCXmlTableFO table;
        ASSERT_EQ(1, table.addVariable(XCWString(c.name), VariableInfo()));
        EXPECT_EQ(c.texts, joined(table.columns().back()->texts));
    }
    XCXmlTableXFO3 three;
    ASSERT_EQ(1, three.addVariable(XCWString(L"Q1.FOX3AEL"), VariableInfo()));
    EXPECT_EQ("IDS_35112", joined(three.columns().back()->texts));
    ASSERT_EQ(1, xfoTable.addVariable(XCWString(L"Q1.FOXA1"), VariableInfo()));
    EXPECT_EQ("IDS_33076| L1", joined(xfoTable.columns().back()->texts));
}

TEST(QualityTables, EventSamplesOfTheInstantUnderAnHtmlTitle) {
    QualityDriver q1(L"Q1", instantRecords);
    q1.at(kInstant);
    TableRequest request = instantRequest({L"Q1.VEVQ1", L"Q1.VEVQ2"});
    const std::string xml = tableDocument(request);
    ASSERT_TRUE(tableWellFormed(xml)) << xml;
    EXPECT_EQ("TVEVQ", xmlXpath(xml, "string(/table/type)"));
    // A row per sample date; the invalid date is passed over; the date both
    // series have is one row with two cells.
    EXPECT_EQ("09122026100000000 09122026100000010 09122026100000020", tableRowIds(xml));
    EXPECT_EQ("2", xmlXpath(xml, "count(/table/row[2]/column[id!='DATE'])"));
    EXPECT_EQ("91.000000 81.000000",
              xmlXpath(xml, "concat(/table/row[2]/column[id='Q1.VEVQ1']/text/textValue/value, "
                            "' ', /table/row[2]/column[id='Q1.VEVQ2']/text/textValue/value)"));
    // The title: the first event (type 1, no duration), then the second
    // (type 0, at least 1.5 s), each with its three values against Vn.
    const std::string title = "/table/title/text/";
    EXPECT_EQ("<HTML><P align='CENTER'>", xmlXpath(xml, "string(" + title + "textStr[1])"));
    EXPECT_EQ("</P></HTML>", xmlXpath(xml, "string(" + title + "textStr[last()])"));
    EXPECT_EQ("09122026100000", xmlXpath(xml, "string(" + title + "textDate/date)"));
    EXPECT_EQ("2", xmlXpath(xml, "count(" + title + "textStr[.='<BR>'])"));
    EXPECT_EQ("IDS_33026 IDS_33025",
              xmlXpath(xml, "concat(" + title + "textId[1], ' ', " + title + "textId[2])"));
    EXPECT_EQ("1", xmlXpath(xml, "count(" + title + "textStr[.=' ('])"));
    EXPECT_EQ(">", xmlXpath(xml, "string(" + title + "textStr[.=' (']/following-sibling::textStr[1])"));
    EXPECT_EQ("1'' 500 ms",
              xmlXpath(xml, "string(" + title + "textStr[.=' (']/following-sibling::textStr[2])"));
    // Tenths shown in units: 90.0 % Vn (Vm 85.0 % Vn, Va 100.0 % Vn).
    EXPECT_EQ("90.000000 85.000000 100.000000 1",
              xmlXpath(xml, "concat(" + title + "textValue[1]/value, ' ', " + title +
                                "textValue[2]/value, ' ', " + title + "textValue[3]/value, ' ', " + title +
                                "textValue[1]/decimals)"));
    EXPECT_EQ(" % Vn (Vm ", xmlXpath(xml, "string(" + title + "textValue[1]/following-sibling::textStr[1])"));
    EXPECT_EQ("Q1", xmlXpath(xml, "string(" + title + "textStr[.='<BR>'][1]/following-sibling::textStr[1])"));
    EXPECT_EQ("3", xmlXpath(xml, "count(/table/tableInfo/header)"));
}

namespace {

// Q1's quality events in March 2026: three of 1.5 s on DEVQ1 (230, 210,
// 250), one of 0.1 s, and one of 1.5 s on DEVQ2.
struct MarchEvents {
    XCDateTime at(int day, int hour) const {
        return XCDateTime::localToUtc(XCDateTime(2026, 3, day, hour, 0, 0, 0, 0));
    }
    bool operator()(uint32_t code, const XCDateTime& date, XCValue& out) const {
        const struct {
            int day, hour;
            uint32_t code;
            double duration, value;
        } kEvents[] = {{2, 8, kDEVQ1, 1500, 230},
                       {9, 8, kDEVQ1, 1500, 210},
                       {9, 8, kDEVQ2, 1500, 220},
                       {20, 8, kDEVQ1, 1500, 250},
                       {20, 9, kDEVQ1, 100, 200}};
        for (const auto& e : kEvents)
            if (e.code == code && at(e.day, e.hour) == date) {
                XCValueComplexEVQ event;
                setQualityEvent(event, e.duration, e.value, 0);
                out = tablePayloadValue(event);
                return true;
            }
        return false;
    }
};

} // namespace

TEST(QualityTables, EventsCountedByDurationOverTheCalendarPeriod) {
    const MarchEvents events;
    QualityDriver q1(L"Q1", events);
    for (const auto& at :
         {std::make_pair(2, 8), std::make_pair(9, 8), std::make_pair(20, 8), std::make_pair(20, 9)})
        q1.at(events.at(at.first, at.second));
    const auto local = [](int y, int mo, int d) {
        return XCDateTime::localToUtc(XCDateTime(y, mo, d, 0, 0, 0, 0, 0));
    };
    const auto compact = [&](int y, int mo, int d) {
        char text[32];
        const XCDateTime t = local(y, mo, d);
        std::snprintf(text, sizeof text, "%02d%02d%04d%02d%02d%02d", t.getDay(), t.getMonth(), t.getYear(),
                      t.getHour(), t.getMinute(), t.getSecond());
        return std::string(text);
    };
    TableRequest request;
    request.variables = {L"Q1.DEVQ1", L"Q1.DEVQ2"};
    request.groupBy = "MONTH";
    request.now = XCDateTime::localToUtc(XCDateTime(2026, 3, 15, 12, 0, 0, 0, 0));
    const std::string xml = tableDocument(request);
    ASSERT_TRUE(tableWellFormed(xml)) << xml;
    EXPECT_EQ("TDEVQ", xmlXpath(xml, "string(/table/type)"));
    EXPECT_EQ(compact(2026, 3, 1), xmlXpath(xml, "string(/table/title/text/textDate/date)"));
    // The local month, first to first; back a month with its groupBy; next
    // is not yet.
    EXPECT_EQ(
        compact(2026, 3, 1) + " " + compact(2026, 4, 1),
        xmlXpath(xml,
                 "concat(/table/toolbar/button[3]/params/begin, ' ', /table/toolbar/button[3]/params/end)"));
    EXPECT_EQ(
        compact(2026, 2, 1) + " " + compact(2026, 3, 1) + " MONTH",
        xmlXpath(xml,
                 "concat(/table/toolbar/button[1]/params/begin, ' ', /table/toolbar/button[1]/params/end, "
                 "' ', /table/toolbar/button[1]/params/groupBy)"));
    EXPECT_EQ("F", xmlXpath(xml, "string(/table/toolbar/button[2]/enabled)"));
    EXPECT_EQ("USER", xmlXpath(xml, "string(/table/toolbar/button[3]/params/groupBy)"));
    EXPECT_EQ("5", xmlXpath(xml, "count(/table/toolbar/button[4]/option)"));
    // One row per duration, ascending, with the number of events.
    EXPECT_EQ("100 1500", tableRowIds(xml));
    EXPECT_EQ("1'' 500 ms", xmlXpath(xml, "string(/table/row[2]/column[id='DURATION']/text/textStr[1])"));
    EXPECT_EQ("4.000000", xmlXpath(xml, "string(/table/row[2]/column[id='DURATION']/text/textValue/value)"));
    // Per variable: its count, then its range and unit.
    const std::string cell = "/table/row[2]/column[id='Q1.DEVQ1']/text";
    EXPECT_EQ("3 (210.00 - 250.00V)",
              xmlXpath(xml, "concat(substring-before(" + cell + "/textValue[1]/value, '.'), " + cell +
                                "/textStr[1], substring(" + cell + "/textValue[2]/value, 1, 6), " + cell +
                                "/textStr[2], substring(" + cell + "/textValue[3]/value, 1, 6), " + cell +
                                "/textStr[3], " + cell + "/textStr[4])"));
    // A single event shows its value alone.
    EXPECT_EQ("0", xmlXpath(xml, "count(/table/row[1]/column[id='Q1.DEVQ1']/text/textStr[.=' - '])"));
    EXPECT_EQ("1.000000",
              xmlXpath(xml, "string(/table/row[2]/column[id='Q1.DEVQ2']/text/textValue[1]/value)"));

    const struct {
        const char* groupBy;
        XCDateTime now;
        int periodSeconds;
        std::string begin, end;
        int options;
        const char* titleId;
    } periods[] = {
        // A quarter from August: July to October, titled by its text.
        {"3MONTH", XCDateTime::localToUtc(XCDateTime(2026, 8, 10, 12, 0, 0, 0, 0)), -1, compact(2026, 7, 1),
         compact(2026, 10, 1), 5, "IDS_00842"},
        // Monday first: a Sunday's week began six days earlier.
        {"WEEK", XCDateTime::localToUtc(XCDateTime(2026, 3, 22, 12, 0, 0, 0, 0)), -1, compact(2026, 3, 16),
         compact(2026, 3, 23), 5, "IDS_00755"},
        // Periods of a day offer only the longer spans.
        {"DAY", XCDateTime::localToUtc(XCDateTime(2026, 3, 22, 12, 0, 0, 0, 0)), 86400, compact(2026, 3, 22),
         compact(2026, 3, 23), 4, ""},
    };
    const int savedFirstDay = getRegionalSettings().firstDayOfWeek;
    getRegionalSettings().firstDayOfWeek = 2;
    for (const auto& p : periods) {
        SCOPED_TRACE(p.groupBy);
        TableRequest r = request;
        r.groupBy = p.groupBy;
        r.now = p.now;
        r.periodSeconds = p.periodSeconds;
        const std::string doc = tableDocument(r);
        ASSERT_TRUE(tableWellFormed(doc)) << doc;
        EXPECT_EQ(p.begin + " " + p.end, xmlXpath(doc, "concat(/table/toolbar/button[3]/params/begin, ' ', "
                                                       "/table/toolbar/button[3]/params/end)"));
        EXPECT_EQ(std::to_string(p.options), xmlXpath(doc, "count(/table/toolbar/button[4]/option)"));
        EXPECT_EQ(p.titleId, xmlXpath(doc, "string(/table/title/text/textId)"));
    }
    getRegionalSettings().firstDayOfWeek = savedFirstDay;

    // Dates given are kept, and a month later next leads to the month
    // after them.
    request.begin = local(2026, 3, 9);
    request.end = local(2026, 3, 10);
    request.groupBy = "DAY";
    EXPECT_EQ("1500", tableRowIds(tableDocument(request)));
    request.begin = local(2026, 3, 1);
    request.end = local(2026, 4, 1);
    request.groupBy = "MONTH";
    request.now = local(2026, 5, 15);
    EXPECT_EQ(compact(2026, 4, 1) + " " + compact(2026, 5, 1) + " MONTH",
              xmlXpath(tableDocument(request), "concat(/table/toolbar/button[2]/params/begin, ' ', "
                                               "/table/toolbar/button[2]/params/end, ' ', "
                                               "/table/toolbar/button[2]/params/groupBy)"));
    // Only begin given: the period around now.
    request.end = XCDateTime();
    request.groupBy = "DAY";
    request.now = XCDateTime::localToUtc(XCDateTime(2026, 3, 15, 12, 0, 0, 0, 0));
    EXPECT_EQ(compact(2026, 3, 15),
              xmlXpath(tableDocument(request), "string(/table/toolbar/button[3]/params/begin)"));
}

// The local program without dates shows every event its devices hold,
// from the week of the first to the week of the last.
TEST(QualityTables, TheLocalProgramCountsAllTheDataThereIs) {
    const MarchEvents events;
    QualityDriver q1(L"Q1", events);
    for (const auto& at :
         {std::make_pair(2, 8), std::make_pair(9, 8), std::make_pair(20, 8), std::make_pair(20, 9)})
        q1.at(events.at(at.first, at.second));
    LocalVariantHooks local;
    TableRequest request;
    request.variables = {L"Q1.DEVQ1", L"Q1.DEVQ2"};
    request.groupBy = "MONTH";
    request.now = XCDateTime(2026, 12, 16, 0, 0, 0, 0, 0);
    const std::string xml = tableDocument(request);
    ASSERT_TRUE(tableWellFormed(xml)) << xml;
    EXPECT_EQ("100 1500", tableRowIds(xml));
    EXPECT_EQ("4.000000", xmlXpath(xml, "string(/table/row[2]/column[id='DURATION']/text/textValue/value)"));
    EXPECT_EQ("AUTO", xmlXpath(xml, "string(/table/toolbar/button[1]/params/groupBy)"));
    // The period runs from before the first event to after the last.
    const auto seconds = [&](const std::string& path) {
        return compactDateSeconds(xmlXpath(xml, "string(" + path + ")"));
    };
    EXPECT_LE(seconds("/table/toolbar/button[3]/params/begin"), events.at(2, 8).toUnixSeconds());
    EXPECT_GT(seconds("/table/toolbar/button[3]/params/end"), events.at(20, 9).toUnixSeconds());
}

TEST(QualityTables, AClientThatStopsReadingEndsTheRows) {
    QualityDriver q1(L"Q1", instantRecords);
    QualityDriver q2(L"Q2", [](uint32_t code, const XCDateTime&, XCValue& out) {
        XCValueComplexXFO wave;
        wave.times = {kInstant, plusMs(kInstant, 1), plusMs(kInstant, 2)};
        wave.values = {1, 2, 3};
        out = tablePayloadValue(wave);
        return code == kFOXV1;
    });
    const MarchEvents events;
    QualityDriver q3(L"Q3", events);
    for (QualityDriver* d : {&q1, &q2})
        d->at(kInstant);
    q3.at(events.at(2, 8));
    q3.at(events.at(20, 9));
    const struct {
        std::vector<const wchar_t*> variables;
        XCDateTime begin;
        XCDateTime end;
    } cases[] = {
        {{L"Q1.ARMV1"}, kInstant, kInstant + XCTimeSpan(0, 0, 0, 1, 0, 0)},
        {{L"Q1.FOV1"}, kInstant, kInstant + XCTimeSpan(0, 0, 0, 1, 0, 0)},
        {{L"Q2.FOXV1"}, kInstant, kInstant + XCTimeSpan(0, 0, 0, 1, 0, 0)},
        {{L"Q1.VEVQ2"}, kInstant, kInstant + XCTimeSpan(0, 0, 0, 1, 0, 0)},
        {{L"Q3.DEVQ1"}, events.at(1, 0), events.at(31, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.variables[0])));
        TableRequest request;
        request.variables = c.variables;
        request.begin = c.begin;
        request.end = c.end;
        TableClientGoneAfterOneRow client;
        tableDocument(request, &client);
        const std::string xml = tableDocumentBody(client.body);
        ASSERT_GE(client.rows, 2) << xml;
        EXPECT_EQ(2, client.rows) << "no row is tried after the failed one";
        EXPECT_EQ("1", xmlXpath(xml, "count(/table/row)")) << xml;
    }
}
