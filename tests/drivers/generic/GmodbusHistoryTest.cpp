#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../framework/HistoryTestSupport.h"
#include "GmodbusTestSupport.h"
#include "datafiles/XCVirtualFile.h"
#include "support/RunningTotalCase.h"

using namespace gmodbustest;

// History of a Generic Modbus device from small VIRTUAL files written by
// the independent writer of tests/peers, and the store tick that writes
// them.

namespace {

// The device with its new-data mark in the test's hands.
class GmodbusStoringDevice : public XCDriverDeviceGMODBUS {
public:
    explicit GmodbusStoringDevice(int variant) : XCDriverDeviceGMODBUS(variant) {}
    void markNewDataForTest() { newData = true; }
};

class GmodbusHistory : public ::testing::Test {
protected:
    void SetUp() override {
        // A 16-bit incremental counter (code 0, store code 1), a counter
        // with two decimals wrapping at 1000 (code 1, store 2) and a plain
        // value (code 2, store 3), every 900 s.
        device = loadDevice<GmodbusStoringDevice>(
            deviceXml(registerVariable("INC", 0, 1, {{"incremental", "T"}, {"save", "T"}, {"varCode", "1"}}) +
                          registerVariable("CNT", 1, 2,
                                           {{"isCounter", "T"},
                                            {"counterMaxValue", "1000"},
                                            {"precision", "2"},
                                            {"save", "T"},
                                            {"varCode", "2"}}) +
                          registerVariable("PLAIN", 3, 1, {{"save", "T"}, {"varCode", "3"}}),
                      "<savePeriod>900</savePeriod>"));
        ASSERT_TRUE(device);
    }
    // Writes the month file of the device with records [date, values by
    // store code].
    void writeMonth(int year, int month, const std::string& records) {
        char relative[64];
        std::snprintf(relative, sizeof relative, "Data/%04d/%02d/Meter %02d-%04d.std", year, month, month,
                      year);
        folder.writeFile(relative, "");
        const ProgramResult r = runProgram(
            {"/usr/bin/python3", TELVARO_PEERS_DIR "/virtual_file.py", "write", folder.root + "/" + relative},
            "{\"format\": \"1.0\", \"period\": 900, \"name\": \"Meter\", \"records\": [" + records + "]}");
        ASSERT_EQ(0, r.exitCode) << r.output;
    }
    static std::string record(double date, const std::string& pairs) {
        char head[64];
        std::snprintf(head, sizeof head, "[%.0f, [", date);
        return head + pairs + "]]";
    }
    // The cell of the row (NAN when the row or cell is missing).
    static double cell(const TestRecordSet& set, const XCDateTime& time, int column) {
        const TestRecordSet::TestRow* row = set.row(time);
        if (!row)
            return NAN;
        auto it = row->cells.find(column);
        return it == row->cells.end() ? NAN : it->second;
    }

    DataFolder folder;
    std::unique_ptr<GmodbusStoringDevice> device;
};

XCDateTime gmodbusAt(int y, int mo, int d, int h, int mi, int s) {
    return XCDateTime(y, mo, d, h, mi, s, 0, 0);
}

// Counters come back as increments over each period, wraps and restarts
// taken into account; plain values as stored, the missing mark as nothing.
TEST_F(GmodbusHistory, CountersGiveIncrementsPerPeriod) {
    const double missing = XCVirtualFile::kNoValue;
    char missingText[64];
    std::snprintf(missingText, sizeof missingText, "%.17g", missing);
    writeMonth(2024, 3,
               record(unixOf(2024, 3, 1, 0, 15, 3), "[1, 100], [2, 9.9], [3, 7]") + "," +
                   record(unixOf(2024, 3, 1, 0, 30, 0),
                          "[1, 130], [2, 0.04], [3, " + std::string(missingText) + "]") +
                   "," + record(unixOf(2024, 3, 1, 0, 45, 0), "[1, 160], [2, 0.03], [3, 9]") + "," +
                   record(unixOf(2024, 3, 1, 1, 0, 0), "[1, 65530], [2, 0.05], [3, 9]") + "," +
                   record(unixOf(2024, 3, 1, 1, 15, 0), "[1, 4], [2, 0.06], [3, 9]") + "," +
                   record(unixOf(2024, 3, 1, 1, 30, 0), "[1, 1000], [2, 0.06], [3, 9]") + "," +
                   record(unixOf(2024, 3, 1, 1, 45, 0), "[1, 4], [2, 0.06], [3, 9]") + "," +
                   record(unixOf(2024, 3, 1, 2, 0, 0), "[1, 10], [2, 0.06], [3, 9]"));
    TestRecordSet set({0, 1, 2});
    ASSERT_TRUE(device->queryHistory(set, gmodbusAt(2024, 3, 1, 0, 0, 0), gmodbusAt(2024, 3, 1, 2, 0, 0)));
    const struct {
        int hour, minute;
        double increment, counter, plain; // NAN: no cell
    } rows[] = {
        // The first record (10:15:03 closes the period from 0:00) has no
        // record before it and no previous month: no increment.
        // The counter wraps at 1000 x 0.01 = 10, one raw unit is 0.01.
        {0, 0, NAN, NAN, 7},     {0, 15, 30, (10 - 9.9) + 0.01 + 0.04, NAN},
        {0, 30, 30, NAN, 9}, // 0.04 then 0.03: a restart
        {0, 45, 65370, 0.02, 9}, {1, 0, (65535 - 65530) + 1 + 4, 0.01, 9},
        {1, 15, 996, 0, 9},      {1, 30, NAN, 0, 9}, // 1000 then 4: a restart, not a wrap
        {1, 45, 6, 0, 9},
    };
    ASSERT_EQ(sizeof rows / sizeof rows[0], set.rows.size());
    for (const auto& r : rows) {
        const XCDateTime t = gmodbusAt(2024, 3, 1, r.hour, r.minute, 0);
        const double expected[] = {r.increment, r.counter, r.plain};
        for (int column = 0; column < 3; ++column) {
            const double got = cell(set, t, column);
            if (std::isnan(expected[column]))
                EXPECT_TRUE(std::isnan(got))
                    << r.hour << ":" << r.minute << " column " << column << " " << got;
            else
                EXPECT_NEAR(expected[column], got, 1e-9) << r.hour << ":" << r.minute << " column " << column;
        }
    }
}

// A month's first row counts from the previous month's last record.
TEST_F(GmodbusHistory, FirstRowOfAMonthCountsFromThePreviousMonth) {
    writeMonth(2024, 2,
               record(unixOf(2024, 2, 29, 23, 45, 0), "[1, 480]") + "," +
                   record(unixOf(2024, 3, 1, 0, 0, 0) - 1, "[1, 500]"));
    writeMonth(2024, 3, record(unixOf(2024, 3, 1, 0, 15, 0), "[1, 520]"));
    TestRecordSet set({0});
    ASSERT_TRUE(device->queryHistory(set, gmodbusAt(2024, 3, 1, 0, 0, 0), gmodbusAt(2024, 3, 1, 1, 0, 0)));
    EXPECT_EQ(20, cell(set, gmodbusAt(2024, 3, 1, 0, 0, 0), 0));
}

// A counter's reading before a period is the last one that holds it, past
// a record without it and into the month before: a period's energy is the
// readings' growth and the sum of its parts.
TEST_F(GmodbusHistory, CounterEnergyAddsUpAcrossGapsAndMonths) {
    std::string months[2];
    for (const RunningTotalCaseRecord& r : runningTotalCaseRecords()) {
        std::string& records = months[r.end.getMonth() - 2];
        char pair[64];
        std::snprintf(pair, sizeof pair, "[1, %.1f], ", r.reading);
        records += (records.empty() ? "" : ",") +
                   record(r.end.toUnixTime(), (std::isnan(r.reading) ? std::string() : pair) + "[3, 1]");
    }
    writeMonth(2024, 2, months[0]);
    writeMonth(2024, 3, months[1]);
    expectRunningTotalCaseAddsUp([&](const XCDateTime& from, const XCDateTime& to) {
        TestRecordSet set({0});
        device->queryHistory(set, from, to);
        double sum = 0;
        for (const auto& row : set.rows)
            for (const auto& c : row.second->cells)
                sum += c.second;
        return sum;
    });
}

// Nothing in the period, or no file: no rows.
TEST_F(GmodbusHistory, PeriodOutsideTheFileGivesNoRows) {
    writeMonth(2024, 3, record(unixOf(2024, 3, 10, 0, 15, 0), "[3, 1]"));
    TestRecordSet set({2});
    EXPECT_TRUE(device->readHistoryFile(set, gmodbusAt(2024, 3, 1, 0, 0, 0), gmodbusAt(2024, 3, 2, 0, 0, 0),
                                        L"/Data/2024/03/Meter 03-2024.std"));
    EXPECT_TRUE(set.rows.empty());
    EXPECT_FALSE(device->readHistoryFile(set, gmodbusAt(2024, 3, 1, 0, 0, 0), gmodbusAt(2024, 3, 2, 0, 0, 0),
                                         L"/Data/2024/03/nothing.std"));
}

// The store tick writes one VIRTUAL record per period with the stored
// variables, read back by the independent reader.
TEST_F(GmodbusHistory, StoreTickWritesVirtualRecords) {
    FakeWallClock clock;
    FakeWallClock::set(gmodbusAt(2024, 3, 5, 10, 0, 0));
    device->start();
    for (int period = 1; period <= 2; ++period) {
        device->findVariable(L"INC")->setValueDouble(100 * period);
        device->findVariable(L"PLAIN")->setValueDouble(period);
        device->findVariable(L"CNT")->setValueDouble(0.5);
        device->markNewDataForTest();
        device->onStoreTick(gmodbusAt(2024, 3, 5, 10, 15 * period, 1));
    }
    const ProgramResult dump = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/virtual_file.py", "dump",
                                           folder.at("2024/03/Meter 03-2024.std")});
    ASSERT_EQ(0, dump.exitCode) << dump.output;
    EXPECT_NE(dump.output.find("format 1.0\nperiod 900\nname Meter\n"), std::string::npos) << dump.output;
    char first[128], second[128];
    std::snprintf(first, sizeof first, "%.1f 1=100.0 2=0.5 3=1.0", unixOf(2024, 3, 5, 10, 15, 0));
    std::snprintf(second, sizeof second, "%.1f 1=200.0 2=0.5 3=2.0", unixOf(2024, 3, 5, 10, 30, 0));
    EXPECT_NE(dump.output.find(first), std::string::npos) << dump.output;
    EXPECT_NE(dump.output.find(second), std::string::npos) << dump.output;
    EXPECT_EQ(2u, recordLines(dump.output).size()) << dump.output;
}

// Only a device that reports (flag 5) or keeps its STD file (flag 6) has a
// store tick's work: its line is not ticked for the others.
TEST_F(GmodbusHistory, OnlyADeviceThatReportsOrKeepsItsFileNeedsTheStoreTick) {
    const struct {
        std::vector<int> flags;
        bool needed;
    } cases[] = {{{}, false}, {{2, 4}, false}, {{5}, true}, {{6}, true}, {{2, 5, 6}, true}};
    for (const auto& c : cases) {
        XCVSFlagSet flags;
        for (int bit : c.flags)
            flags.set(bit);
        device->setSelectionFlags(flags);
        EXPECT_EQ(c.needed, device->needsStoreTick()) << c.flags.size();
    }
}

} // namespace
