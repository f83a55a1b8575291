#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "drivers/panel_analysers/XCDriverDeviceTUJEK.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexARM.h"
#include "model/variables/XCVSVariable.h"

// The TUJEK and REZI history queries over month files written by the
// independent writer of tests/peers/tv_file.py: TVF files for the TUJEK,
// TVV files for the REZI. Records are dated at the end of their period and
// the rows are the periods' starts.

namespace {

// Rows by time; each cell a number or the orders of a harmonics payload.
class TujekHistorySet : public HistoryRecordSet {
public:
    class TujekRow : public Row {
    public:
        void setDouble(int cell, double value) override {
            char text[32];
            std::snprintf(text, sizeof text, "%.3f", value);
            cells[cell] = text;
        }
        void setValue(int cell, const XCValue& value) override {
            const auto* arm = dynamic_cast<const XCValueComplexARM*>(value.getComplex());
            if (arm == nullptr) {
                setDouble(cell, value.getDouble());
                return;
            }
            std::string text = "orders";
            for (size_t i = 0; i < arm->orders.size(); ++i) {
                char order[48];
                std::snprintf(order, sizeof order, " %d:%.1f", static_cast<int>(arm->orders[i]),
                              i < arm->values.size() ? arm->values[i] : -1.0);
                text += order;
            }
            cells[cell] = text;
        }
        std::map<int, std::string> cells;
    };

    TujekHistorySet(XCDriver& driver, const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            XCVSVariable* variable = driver.findVariable(std::wstring(name.begin(), name.end()).c_str());
            EXPECT_NE(nullptr, variable) << name;
            codes.push_back(variable ? variable->getCode() : 0xFFFFFFFFu);
        }
    }
    XCTimeSpan getRecordPeriod() const override { return XCTimeSpan(0, 0, 0, 900, 0, 0); }
    void setRecordPeriod(const XCTimeSpan&) override {}
    std::vector<Requested> requestedVariables(XCDriver&) override {
        std::vector<Requested> out;
        for (size_t i = 0; i < codes.size(); ++i)
            out.push_back({codes[i], static_cast<int>(i)});
        return out;
    }
    Row* findOrInsertRecord(const XCDateTime& time) override {
        std::unique_ptr<TujekRow>& row = rows[time.toUnixSeconds()];
        if (!row)
            row.reset(new TujekRow());
        return row.get();
    }
    // "MM-DD hh:mm=value" per row, "-" for a cell that was not set.
    std::string column(int cell) const {
        std::string out;
        for (const auto& r : rows) {
            const XCDateTime t(static_cast<double>(r.first));
            char date[32];
            std::snprintf(date, sizeof date, "%02d-%02d %02d:%02d=", t.getMonth(), t.getDay(), t.getHour(),
                          t.getMinute());
            auto it = r.second->cells.find(cell);
            out += (out.empty() ? "" : ", ") + std::string(date) +
                   (it == r.second->cells.end() ? "-" : it->second);
        }
        return out;
    }

    std::map<int64_t, std::unique_ptr<TujekRow>> rows;

private:
    std::vector<uint32_t> codes;
};

// One record of a month file: its date (the end of its 15-minute period)
// and its values, each "[id, kind, value, size]" of the writer's input.
struct TujekFileRecord {
    int year, month, day, hour, minute;
    std::string values;
};

struct TujekMonthFile {
    int year, month;
    // The TVF field list ("[id, size]" entries); TVV records carry theirs.
    std::string fields;
    std::vector<TujekFileRecord> records;
};

// One query: the model, the files, the period asked and, per requested
// variable, the column expected.
struct TujekHistoryCase {
    const char* name;
    int variant;
    std::vector<TujekMonthFile> files;
    XCDateTime from, to;
    std::vector<std::string> variables;
    std::vector<std::string> expected;
};

// Test names and failure messages show the case by its name.
void PrintTo(const TujekHistoryCase& c, std::ostream* out) {
    *out << c.name;
}

XCDateTime tujekAt(int y, int mo, int d, int h, int mi) {
    return XCDateTime(y, mo, d, h, mi, 0, 0, 0);
}

std::string tujekDouble(int id, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "[%d,\"d\",%.6f,8]", id, value);
    return text;
}

// Field ids of channel 1: AEC1 46, NAEC1 47, AEC1S1 300, VI1 4, the voltage
// harmonics of phase 1 ARM2V1 501 to ARM15V1 514.
const char* const kTujekFields = "[[4,8],[46,8],[47,8],[300,8],[501,8],[502,8],[503,8]]";

class TujekHistory : public ::testing::TestWithParam<TujekHistoryCase> {
protected:
    void SetUp() override {
        events.reset(new XCSystemEventsServer());
        initLogSystem(L"NONE", L"", nullptr);
        data.reset(new DataFolder());
    }
    void TearDown() override {
        driver.reset();
        data.reset();
        events.reset();
    }
    void makeDriver(int variant) {
        driver.reset(variant == 1 ? new XCDriverDeviceREZI() : new XCDriverDeviceTUJEK(0));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"T1");
        e->setChildText(L"name", L"Panel");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"900");
        ASSERT_EQ(1, driver->loadConfig(e));
    }
    // The month's file written by the peer where the driver looks for it.
    void writeMonth(int variant, const TujekMonthFile& month) {
        wchar_t path[1024];
        path[0] = 0;
        driver->getDataFilePath(path, 1024, tujekAt(month.year, month.month, 1, 0, 0),
                                variant == 1 ? 16 : 15);
        XCString narrow;
        wideToUtf8(narrow, XCWString(path));
        const std::string host = XCHostPath::map(narrow.data());
        std::filesystem::create_directories(host.substr(0, host.rfind('/')));
        std::string json = std::string("{\"kind\":\"") + (variant == 1 ? "tvv" : "tvf") +
                           "\",\"fields\":" + (month.fields.empty() ? kTujekFields : month.fields) +
                           ",\"records\":[";
        for (size_t i = 0; i < month.records.size(); ++i) {
            const TujekFileRecord& r = month.records[i];
            json += (i ? "," : "") + std::string("{\"date\":[") + std::to_string(r.year) + "," +
                    std::to_string(r.month) + "," + std::to_string(r.day) + "," +
                    std::to_string((r.hour * 60 + r.minute) * 60000) + "],\"period\":900,\"values\":[" +
                    r.values + "]}";
        }
        json += "]}";
        const ProgramResult result =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/tv_file.py", "write", host}, json);
        ASSERT_EQ(0, result.exitCode) << result.output;
    }

    std::unique_ptr<XCSystemEventsServer> events;
    std::unique_ptr<DataFolder> data;
    std::unique_ptr<XCDriverDeviceTUJEK> driver;
};

TEST_P(TujekHistory, RowsOfTheAskedPeriod) {
    const TujekHistoryCase& c = GetParam();
    makeDriver(c.variant);
    for (const TujekMonthFile& month : c.files)
        writeMonth(c.variant, month);
    TujekHistorySet set(*driver, c.variables);
    driver->queryHistory(set, c.from, c.to);
    for (size_t i = 0; i < c.variables.size(); ++i)
        EXPECT_EQ(c.expected[i], set.column(static_cast<int>(i))) << c.variables[i];
}

// Three March records of a counter from 00:15 to 00:45 (the rows 00:00 to
// 00:30); no earlier month.
TujekMonthFile tujekMarch(int field, double a, double b, double c) {
    return {2026,
            3,
            "",
            {{2026, 3, 1, 0, 15, tujekDouble(field, a)},
             {2026, 3, 1, 0, 30, tujekDouble(field, b)},
             {2026, 3, 1, 0, 45, tujekDouble(field, c)}}};
}

const XCDateTime kTujekMarchFrom = tujekAt(2026, 3, 1, 0, 0);
const XCDateTime kTujekMarchTo = tujekAt(2026, 3, 1, 1, 0);

const TujekHistoryCase kTujekHistoryCases[] = {
    // NAEC1 counts to 99999999 Wh (99999.999 kWh): 9 counts to the maximum,
    // one to 0, then 5 give 15 Wh.
    {"EightDigitCounterRollsOver",
     0,
     {tujekMarch(47, 99999.990, 0.005, 0.010)},
     kTujekMarchFrom,
     kTujekMarchTo,
     {"NAEC1"},
     {"03-01 00:00=-, 03-01 00:15=0.015, 03-01 00:30=0.005"}},
    // AEC1 counts to 999999999 Wh.
    {"NineDigitCounterRollsOver",
     0,
     {tujekMarch(46, 999999.990, 0.005, 0.010)},
     kTujekMarchFrom,
     kTujekMarchTo,
     {"AEC1"},
     {"03-01 00:00=-, 03-01 00:15=0.015, 03-01 00:30=0.005"}},
    // The fall that rolls NAEC1 over is a reset of AEC1: no energy, and
    // counting goes on from the new reading.
    {"NineDigitCounterFallingFarBelowItsMaximumWasReset",
     0,
     {tujekMarch(46, 99999.990, 0.005, 0.010)},
     kTujekMarchFrom,
     kTujekMarchTo,
     {"AEC1"},
     {"03-01 00:00=-, 03-01 00:15=-, 03-01 00:30=0.005"}},
    {"ResetGivesNoEnergyAndCountingRestarts",
     0,
     {tujekMarch(46, 500, 100, 150)},
     kTujekMarchFrom,
     kTujekMarchTo,
     {"AEC1", "AEC1B", "AEC1E"},
     {"03-01 00:00=-, 03-01 00:15=-, 03-01 00:30=50.000",
      "03-01 00:00=-, 03-01 00:15=500.000, 03-01 00:30=100.000",
      "03-01 00:00=500.000, 03-01 00:15=100.000, 03-01 00:30=150.000"}},
    // The first row's base is the last record of February.
    {"FirstRowCountsFromThePreviousMonth",
     0,
     {{2026,
       2,
       "",
       {{2026, 2, 28, 23, 0, tujekDouble(46, 7.0)}, {2026, 2, 28, 23, 45, tujekDouble(46, 10.0)}}},
      tujekMarch(46, 12.5, 13.0, 14.0)},
     kTujekMarchFrom,
     kTujekMarchTo,
     {"AEC1", "AEC1B"},
     {"03-01 00:00=2.500, 03-01 00:15=0.500, 03-01 00:30=1.000",
      "03-01 00:00=10.000, 03-01 00:15=12.500, 03-01 00:30=13.000"}},
    // Both look back over a month without a file.
    {"TujekLooksBackOverAMissingMonth",
     0,
     {{2026, 1, "", {{2026, 1, 31, 23, 45, tujekDouble(46, 10.0)}}}, tujekMarch(46, 12.5, 13.0, 14.0)},
     kTujekMarchFrom,
     kTujekMarchTo,
     {"AEC1"},
     {"03-01 00:00=2.500, 03-01 00:15=0.500, 03-01 00:30=1.000"}},
    {"ReziLooksBackOverAMissingMonth",
     1,
     {{2026, 1, "", {{2026, 1, 31, 23, 45, tujekDouble(46, 10.0)}}}, tujekMarch(46, 12.5, 13.0, 14.0)},
     kTujekMarchFrom,
     kTujekMarchTo,
     {"AEC1", "AEC1B"},
     {"03-01 00:00=2.500, 03-01 00:15=0.500, 03-01 00:30=1.000",
      "03-01 00:00=10.000, 03-01 00:15=12.500, 03-01 00:30=13.000"}},
    // A channel counter and the sub-channel counter of the same index keep
    // their own bases.
    {"ChannelAndSubChannelCountersKeepTheirOwnBases",
     1,
     {{2026,
       3,
       "",
       {{2026, 3, 1, 0, 15, tujekDouble(46, 100) + "," + tujekDouble(300, 5)},
        {2026, 3, 1, 0, 30, tujekDouble(46, 110) + "," + tujekDouble(300, 6)},
        {2026, 3, 1, 0, 45, tujekDouble(46, 130) + "," + tujekDouble(300, 8)}}}},
     kTujekMarchFrom,
     kTujekMarchTo,
     {"AEC1", "AEC1S1"},
     {"03-01 00:00=-, 03-01 00:15=10.000, 03-01 00:30=20.000",
      "03-01 00:00=-, 03-01 00:15=1.000, 03-01 00:30=2.000"}},
    // A REZI record without the voltage leaves its cell absent; a record
    // without the counter keeps the base, so the next energy covers both
    // periods.
    {"ReziFieldsARecordLacksStayAbsent",
     1,
     {{2026,
       3,
       "",
       {{2026, 3, 1, 0, 15, tujekDouble(4, 230.5) + "," + tujekDouble(46, 100)},
        {2026, 3, 1, 0, 30, tujekDouble(4, 231.0) + "," + tujekDouble(46, 110)},
        {2026, 3, 1, 0, 45, tujekDouble(46, 125)},
        {2026, 3, 1, 1, 0, tujekDouble(4, 229.5)},
        {2026, 3, 1, 1, 15, tujekDouble(46, 140)}}}},
     kTujekMarchFrom,
     tujekAt(2026, 3, 1, 2, 0),
     {"VI1", "AEC1"},
     {"03-01 00:00=230.500, 03-01 00:15=231.000, 03-01 00:30=-, 03-01 00:45=229.500, 03-01 01:00=-",
      "03-01 00:00=-, 03-01 00:15=10.000, 03-01 00:30=15.000, 03-01 00:45=-, 03-01 01:00=15.000"}},
    // The reading before a period is the last record that holds the
    // counter, past one that lacks it: the first row's energy is the growth
    // since, its beginning that reading.
    {"ReziFirstRowCountsFromTheLastRecordHoldingTheCounter",
     1,
     {{2026,
       3,
       "",
       {{2026, 3, 1, 0, 15, tujekDouble(4, 230.5) + "," + tujekDouble(46, 100)},
        {2026, 3, 1, 0, 30, tujekDouble(4, 231.0)},
        {2026, 3, 1, 0, 45, tujekDouble(46, 130)}}}},
     tujekAt(2026, 3, 1, 0, 30),
     kTujekMarchTo,
     {"AEC1", "AEC1B"},
     {"03-01 00:30=30.000", "03-01 00:30=100.000"}},
    // A TUJEK file whose field the layout does not hold: absent cells.
    {"TujekFieldsTheLayoutLacksStayAbsent",
     0,
     {{2026, 3, "[[4,8]]", {{2026, 3, 1, 0, 15, tujekDouble(4, 230.5)}}}},
     kTujekMarchFrom,
     kTujekMarchTo,
     {"VI1", "NAEC1", "NAEC1E"},
     {"03-01 00:00=230.500", "03-01 00:00=-", "03-01 00:00=-"}},
    // Channel counters that an older file keeps as 4-byte integers of Wh.
    {"TujekReadsFourByteCountersAsIntegers",
     0,
     {{2026,
       3,
       "[[46,4],[300,8]]",
       {{2026, 3, 1, 0, 15, "[46,\"i\",999999990,4]"},
        {2026, 3, 1, 0, 30, "[46,\"i\",5,4]"},
        {2026, 3, 1, 0, 45, "[46,\"i\",25,4]"}}}},
     kTujekMarchFrom,
     kTujekMarchTo,
     {"AEC1", "AEC1E"},
     {"03-01 00:00=-, 03-01 00:15=15.000, 03-01 00:30=20.000",
      "03-01 00:00=999999990.000, 03-01 00:15=5.000, 03-01 00:30=25.000"}},
    // Orders 2 and 4 stored, 3 missing from the record (TVV): the payload
    // holds the orders read, with their numbers.
    {"HarmonicsPayloadHoldsTheStoredOrders",
     1,
     {{2026, 3, "", {{2026, 3, 1, 0, 15, tujekDouble(501, 3.5) + "," + tujekDouble(503, 1.5)}}}},
     kTujekMarchFrom,
     kTujekMarchTo,
     {"ARMV1", "ARMV2"},
     {"03-01 00:00=orders 2:3.5 4:1.5", "03-01 00:00=-"}},
    // The month walk reads December and January; January's first row
    // counts from December's last record.
    {"MonthWalkCrossesTheYear",
     0,
     {{2025,
       12,
       "",
       {{2025, 12, 31, 23, 30, tujekDouble(46, 40)}, {2025, 12, 31, 23, 45, tujekDouble(46, 41)}}},
      {2026,
       1,
       "",
       {{2026, 1, 1, 0, 0, tujekDouble(46, 43)},
        {2026, 1, 1, 0, 15, tujekDouble(46, 46)},
        {2026, 1, 1, 0, 30, tujekDouble(46, 50)}}}},
     tujekAt(2025, 12, 20, 0, 0),
     tujekAt(2026, 1, 10, 0, 0),
     {"AEC1"},
     {"12-31 23:15=-, 12-31 23:30=1.000, 12-31 23:45=2.000, 01-01 00:00=3.000, 01-01 00:15=4.000"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TujekHistory, ::testing::ValuesIn(kTujekHistoryCases),
                         [](const ::testing::TestParamInfo<TujekHistoryCase>& info) {
                             return info.param.name;
                         });

} // namespace
