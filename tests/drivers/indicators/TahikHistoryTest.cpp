#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../framework/HistoryTestSupport.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/indicators/XCDriverDeviceTAHIK.h"
#include "drivers/indicators/XCDriverDeviceTAHIKCPP.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/time/PackedTimestamp.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

// The history of the TAHIK indicators and the TAHIKCPP controller over a
// pair of month files written by the independent writer of
// tests/peers/std_file.py with the drivers' own header items: counter
// increments across the roll-over and the month boundary, the readings at
// the start and end of each period, rows dated by their period's start.

namespace {

// The cells of the row of a time of 2024; a failure and no cells when the
// set has no such row.
const std::map<int, double>& tahikRow(const TestRecordSet& set, int month, int day, int hour, int minute,
                                      int second = 0) {
    static const std::map<int, double> none;
    const TestRecordSet::TestRow* row = set.row(XCDateTime(2024, month, day, hour, minute, second, 0, 0));
    EXPECT_NE(nullptr, row) << "no row at " << month << "-" << day << " " << hour << ":" << minute << ":"
                            << second;
    return row ? row->cells : none;
}

unsigned long tahikPacked(int month, int day, int hour, int minute, int second = 0) {
    return static_cast<unsigned long>(
        packTimestamp(XCDateTime(2024, month, day, hour, minute, second, 0, 0).toUnixTime(), 2000));
}

// One record: its date and the stored values in the file's column order.
struct TahikRecord {
    unsigned long date;
    std::vector<long long> values;
};

class TahikHistory : public ::testing::Test {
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
    void makeDriver(const char* type) {
        const DriverTypeRegistration* registration = modelRegistry().byName(type);
        ASSERT_TRUE(registration && registration->device.create);
        driver.reset(static_cast<XCDriverDevice*>(registration->device.create(registration->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"T1");
        e->setChildText(L"name", L"Panel");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"900");
        ASSERT_EQ(1, driver->loadConfig(e));
    }
    std::wstring monthPath(int month) {
        wchar_t path[1024];
        path[0] = 0;
        driver->getDataFilePath(path, 1024, XCDateTime(2024, month, 1, 0, 0, 0, 0, 0), 0);
        return path;
    }
    unsigned word(const wchar_t* name) {
        XCVSStoreInfo* store = driver->findVariable(name)->getStoreInfo();
        EXPECT_NE(nullptr, store) << "not stored";
        return store ? static_cast<unsigned>(store->getStoreType() | store->getStoreCode()) : 0u;
    }
    // A month's file as the driver writes it: its name, period 900 s, the
    // header items and one stored variable.
    void writeMonth(int month, const char* name, const std::string& items, const wchar_t* variable,
                    const std::vector<TahikRecord>& records) {
        XCString narrow;
        wideToUtf8(narrow, XCWString(monthPath(month).c_str()));
        const std::string host = XCHostPath::map(narrow.data());
        std::filesystem::create_directories(host.substr(0, host.rfind('/')));
        std::string json = std::string("{\"name\":\"") + name +
                           "\",\"version\":\"Alpha\",\"header\":[[20780,2000],[8584,1],[20790,900]" + items +
                           "],\"records\":{\"codes\":[4409," + std::to_string(word(variable)) +
                           "],\"rows\":[";
        for (size_t i = 0; i < records.size(); ++i) {
            json += (i ? ",[" : "[") + std::to_string(records[i].date);
            for (long long v : records[i].values)
                json += "," + std::to_string(v);
            json += "]";
        }
        json += "]}}";
        ProgramResult r =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", host}, json);
        ASSERT_EQ(0, r.exitCode) << r.output;
    }
    std::unique_ptr<TestRecordSet> read(int month, const std::vector<const wchar_t*>& names,
                                        const XCDateTime& from, const XCDateTime& to) {
        std::vector<uint32_t> codes;
        for (const wchar_t* name : names)
            codes.push_back(driver->findVariable(name)->getCode());
        std::unique_ptr<TestRecordSet> set(new TestRecordSet(codes));
        EXPECT_TRUE(driver->readHistoryFile(*set, from, to, monthPath(month).c_str()));
        return set;
    }

    std::unique_ptr<XCSystemEventsServer> events;
    std::unique_ptr<DataFolder> data;
    std::unique_ptr<XCDriverDevice> driver;
};

} // namespace

// The ZUR energy counter (kept in thousandths by the file): the month's
// first period closes on the previous month's last record across the
// roll-over (999999990 to 5: 15 counts), a counter that went down without
// rolling over is a reset (no energy, counting goes on from the new
// reading), and a read that starts inside the file takes the record before
// its first one as the base.
TEST_F(TahikHistory, EnergyAcrossTheRollOverTheMonthAndAReset) {
    for (const char* type : {"TAHIK", "TAHIKCPP"}) {
        SCOPED_TRACE(type);
        makeDriver(type);
        const bool indicator = std::string(type) == "TAHIK";
        const std::string items = indicator ? ",[8512,-1],[8513,-3]" : "";
        const char* name = indicator ? "DrvTAHIK" : "DrvTAHIKCPP";
        writeMonth(4, name, items, L"AE", {{tahikPacked(4, 30, 23, 45), {999999990}}});
        writeMonth(5, name, items, L"AE",
                   {{tahikPacked(5, 1, 0, 15), {5}},
                    {tahikPacked(5, 1, 0, 30), {500}},
                    {tahikPacked(5, 1, 0, 45), {100}},
                    {tahikPacked(5, 1, 1, 0), {150}}});
        enum { AE, AEB, AEE };
        std::unique_ptr<TestRecordSet> set =
            read(5, {L"AE", L"AEB", L"AEE"}, XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0),
                 XCDateTime(2024, 5, 2, 0, 0, 0, 0, 0));
        ASSERT_EQ(4u, set->rows.size());
        EXPECT_NEAR(0.015, tahikRow(*set, 5, 1, 0, 0).at(AE), 1e-9);
        EXPECT_NEAR(999999.990, tahikRow(*set, 5, 1, 0, 0).at(AEB), 1e-6);
        EXPECT_NEAR(0.005, tahikRow(*set, 5, 1, 0, 0).at(AEE), 1e-9);
        EXPECT_NEAR(0.495, tahikRow(*set, 5, 1, 0, 15).at(AE), 1e-9);
        EXPECT_EQ(0u, tahikRow(*set, 5, 1, 0, 30).count(AE)); // 500 to 100: a reset
        EXPECT_NEAR(0.5, tahikRow(*set, 5, 1, 0, 30).at(AEB), 1e-9);
        EXPECT_NEAR(0.05, tahikRow(*set, 5, 1, 0, 45).at(AE), 1e-9);

        // From 00:15 on: the record before lies outside the period and is
        // the base all the same.
        set = read(5, {L"AE", L"AEB"}, XCDateTime(2024, 5, 1, 0, 15, 0, 0, 0),
                   XCDateTime(2024, 5, 2, 0, 0, 0, 0, 0));
        ASSERT_EQ(3u, set->rows.size());
        EXPECT_NEAR(0.495, tahikRow(*set, 5, 1, 0, 15).at(AE), 1e-9);
        EXPECT_NEAR(0.005, tahikRow(*set, 5, 1, 0, 15).at(AEB), 1e-9);

        // Without the previous month's file the first period has no energy
        // and no start reading.
        wchar_t april[1024];
        driver->getDataFilePath(april, 1024, XCDateTime(2024, 4, 1, 0, 0, 0, 0, 0), 0);
        XCString narrow;
        wideToUtf8(narrow, XCWString(april));
        std::filesystem::remove(XCHostPath::map(narrow.data()));
        set = read(5, {L"AE", L"AEB"}, XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0),
                   XCDateTime(2024, 5, 2, 0, 0, 0, 0, 0));
        EXPECT_EQ(0u, tahikRow(*set, 5, 1, 0, 0).count(AE));
        EXPECT_EQ(0u, tahikRow(*set, 5, 1, 0, 0).count(AEB));
        EXPECT_NEAR(0.495, tahikRow(*set, 5, 1, 0, 15).at(AE), 1e-9);
    }
}

// The CT count wraps after 99999 (99990 to 20: 30 counts, 0.03 with three
// decimals and factor 1). A record dated midnight of the 1st closes the
// last period of the previous month: its base comes from the month of its
// date (April), not from the month its row lies in. Rows start at the
// record date less the period, its seconds cut to a multiple of 5.
TEST_F(TahikHistory, CountAcrossTheRollOverAndRowsOfThePeriodStart) {
    makeDriver("TAHIK");
    writeMonth(4, "DrvTAHIK", ",[8672,-3]", L"C1", {{tahikPacked(4, 30, 23, 45), {99990}}});
    writeMonth(5, "DrvTAHIK", ",[8672,-3]", L"C1",
               {{tahikPacked(5, 1, 0, 0), {20}},
                {tahikPacked(5, 1, 12, 15, 4), {25}},
                {tahikPacked(5, 1, 12, 30, 9), {40}},
                {tahikPacked(5, 1, 12, 45), {10}}});
    enum { C1, C1B, C1E, F1 };
    std::unique_ptr<TestRecordSet> set =
        read(5, {L"C1", L"C1B", L"C1E", L"F1"}, XCDateTime(2024, 4, 30, 0, 0, 0, 0, 0),
             XCDateTime(2024, 5, 2, 0, 0, 0, 0, 0));
    ASSERT_EQ(4u, set->rows.size());
    const std::map<int, double>& first = tahikRow(*set, 4, 30, 23, 45);
    EXPECT_NEAR(0.03, first.at(C1), 1e-9);
    EXPECT_NEAR(99990.0, first.at(C1B), 1e-9);
    EXPECT_NEAR(20.0, first.at(C1E), 1e-9);
    EXPECT_NEAR(0.005, tahikRow(*set, 5, 1, 12, 0, 0).at(C1), 1e-9);
    EXPECT_NEAR(0.015, tahikRow(*set, 5, 1, 12, 15, 5).at(C1), 1e-9);
    // 40 to 10 lies below the roll-over threshold: a reset.
    EXPECT_EQ(0u, tahikRow(*set, 5, 1, 12, 30).count(C1));
    EXPECT_NEAR(40.0, tahikRow(*set, 5, 1, 12, 30).at(C1B), 1e-9);
    // The flow is never stored.
    for (const auto& row : set->rows)
        EXPECT_EQ(0u, row.second->cells.count(F1));
}
