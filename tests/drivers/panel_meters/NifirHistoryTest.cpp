#include <gtest/gtest.h>

#include <filesystem>
#include <iomanip>
#include <sstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../framework/HistoryTestSupport.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/panel_meters/XCDriverDeviceNIFIRMeter.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/time/PackedTimestamp.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

// The history of the NIFIR meters over month files written by the
// independent writer of tests/peers/std_file.py with the drivers' header:
// rows dated by their period's start, months without a file passed over,
// and the NIFIRCPM energies read back as their increase over each period.

namespace {

double nifirPacked(int month, int day, int hour, int minute, int second = 0) {
    return static_cast<double>(
        packTimestamp(XCDateTime(2024, month, day, hour, minute, second, 0, 0).toUnixTime(), 2000));
}

class NifirHistory : public ::testing::Test {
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
    void makeNifirDriver(const char* type) {
        const DriverTypeRegistration* registration = modelRegistry().byName(type);
        ASSERT_TRUE(registration && registration->device.create);
        driver.reset(static_cast<XCDriverDeviceNIFIRMeter*>(
            registration->device.create(registration->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"N1");
        e->setChildText(L"name", L"Meter");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"900");
        ASSERT_EQ(1, driver->loadConfig(e));
    }
    std::string nifirMonthPath(int month) {
        wchar_t path[1024];
        path[0] = 0;
        driver->getDataFilePath(path, 1024, XCDateTime(2024, month, 1, 0, 0, 0, 0, 0), 0);
        XCString narrow;
        wideToUtf8(narrow, XCWString(path));
        return XCHostPath::map(narrow.data());
    }
    unsigned nifirWord(const wchar_t* name) {
        XCVSStoreInfo* store = driver->findVariable(name)->getStoreInfo();
        EXPECT_NE(nullptr, store) << "not stored";
        return store ? static_cast<unsigned>(store->getStoreType() | store->getStoreCode()) : 0u;
    }
    // A month's file as the driver writes it: its name, period 900 s, the
    // header items 392, 320, 321 and 475, and the stored variables.
    void writeNifirMonth(int month, const char* name, const std::vector<const wchar_t*>& variables,
                         const std::vector<std::vector<double>>& records) {
        const std::string host = nifirMonthPath(month);
        std::filesystem::create_directories(host.substr(0, host.rfind('/')));
        std::string json = std::string("{\"name\":\"") + name +
                           "\",\"version\":\"Alpha\",\"header\":[[20780,2000],[20790,900],[8584,1],[8512,-1],"
                           "[8513,-2],[8667,-2]],\"records\":{\"codes\":[4409";
        for (const wchar_t* v : variables)
            json += "," + std::to_string(nifirWord(v));
        json += "],\"rows\":[";
        for (size_t i = 0; i < records.size(); ++i) {
            json += i ? ",[" : "[";
            for (size_t k = 0; k < records[i].size(); ++k) {
                std::ostringstream number;
                number << std::setprecision(17) << records[i][k];
                json += (k ? "," : "") + number.str();
            }
            json += "]";
        }
        json += "]}}";
        ProgramResult r =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", host}, json);
        ASSERT_EQ(0, r.exitCode) << r.output;
    }
    std::unique_ptr<TestRecordSet> nifirQuery(const std::vector<const wchar_t*>& names,
                                              const XCDateTime& from, const XCDateTime& to) {
        std::vector<uint32_t> codes;
        for (const wchar_t* name : names)
            codes.push_back(driver->findVariable(name)->getCode());
        std::unique_ptr<TestRecordSet> set(new TestRecordSet(codes));
        EXPECT_TRUE(driver->queryHistory(*set, from, to));
        return set;
    }

    std::unique_ptr<XCSystemEventsServer> events;
    std::unique_ptr<DataFolder> data;
    std::unique_ptr<XCDriverDeviceNIFIRMeter> driver;
};

} // namespace

// A record stamped 10:15:03 with a period of 15 minutes gives the row
// 10:00:00; the month without a file between two that have one is passed
// over; a record whose row is the end of the query ends it.
TEST_F(NifirHistory, RowsAtThePeriodStartAndMonthsWithoutFile) {
    for (const char* type : {"NIFIRVAC", "NIFIRCPM"}) {
        SCOPED_TRACE(type);
        makeNifirDriver(type);
        const char* name = std::string(type) == "NIFIRCPM" ? "DrvNIFIRCPM" : "DrvNIFIR";
        writeNifirMonth(3, name, {L"VI"}, {{nifirPacked(3, 5, 10, 15, 3), 2301}});
        std::filesystem::remove(nifirMonthPath(4));
        writeNifirMonth(5, name, {L"VI"},
                        {{nifirPacked(5, 2, 8, 30), 2310},
                         {nifirPacked(5, 2, 8, 45), 2320},
                         {nifirPacked(5, 2, 9, 0), 2330}});
        std::unique_ptr<TestRecordSet> set = nifirQuery({L"VI"}, XCDateTime(2024, 3, 1, 0, 0, 0, 0, 0),
                                                        XCDateTime(2024, 5, 2, 8, 30, 0, 0, 0));
        const std::vector<XCDateTime> expected = {XCDateTime(2024, 3, 5, 10, 0, 0, 0, 0),
                                                  XCDateTime(2024, 5, 2, 8, 15, 0, 0, 0)};
        ASSERT_EQ(expected.size(), set->times().size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(expected[i] == set->times()[i]) << i;
        const TestRecordSet::TestRow* first = set->row(expected[0]);
        ASSERT_NE(nullptr, first);
        ASSERT_EQ(1u, first->cells.count(0));
        EXPECT_GT(first->cells.at(0), 0.0);
    }
}

// The NIFIRCPM energies are counters: each row gets the increase since the
// record before, the month's first from the previous month's last record,
// across the roll-over at 4294967; AEB and AEE give the readings at the
// period's start and end. The voltage stays a plain value.
TEST_F(NifirHistory, CpmEnergiesAreIncreases) {
    makeNifirDriver("NIFIRCPM");
    writeNifirMonth(4, "DrvNIFIRCPM", {L"VI", L"AE"}, {{nifirPacked(4, 30, 23, 45), 2300, 4294960.5}});
    writeNifirMonth(5, "DrvNIFIRCPM", {L"VI", L"AE"},
                    {{nifirPacked(5, 1, 0, 0), 2310, 1.5}, {nifirPacked(5, 1, 0, 15), 2320, 4.0}});
    enum { AE, AEB, AEE, VI };
    std::unique_ptr<TestRecordSet> set =
        nifirQuery({L"AE", L"AEB", L"AEE", L"VI"}, XCDateTime(2024, 4, 30, 23, 45, 0, 0, 0),
                   XCDateTime(2024, 5, 2, 0, 0, 0, 0, 0));
    ASSERT_EQ(2u, set->rows.size());
    const TestRecordSet::TestRow* first = set->row(XCDateTime(2024, 4, 30, 23, 45, 0, 0, 0));
    const TestRecordSet::TestRow* second = set->row(XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0));
    ASSERT_TRUE(first && second);
    // Up to 4294967, one count to 0, then 1.5.
    EXPECT_NEAR(9.0, first->cells.at(AE), 1e-6);
    EXPECT_NEAR(4294960.5, first->cells.at(AEB), 1e-6);
    EXPECT_NEAR(1.5, first->cells.at(AEE), 1e-6);
    EXPECT_NEAR(2.5, second->cells.at(AE), 1e-6);
    EXPECT_NEAR(1.5, second->cells.at(AEB), 1e-6);
    EXPECT_NEAR(4.0, second->cells.at(AEE), 1e-6);
    // The voltage as stored, not as an increase.
    EXPECT_NEAR(first->cells.at(VI) * 2320.0 / 2310.0, second->cells.at(VI), 1e-9);
}
