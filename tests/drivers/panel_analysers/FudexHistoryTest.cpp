#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include "../framework/StoreTestSupport.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "drivers/panel_analysers/XCDriverDeviceFUDEX.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/time/PackedTimestamp.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"
#include "support/WaitUntil.h"

// The FUDEX history reader over "DrvDOJAK" month files written by the
// independent writer of tests/peers/std_file.py: energies across a counter
// roll-over, and two queries of one device, which run one after the other.

namespace {

// Rows by time, numbers by cell. The hooks let a test see when the reader
// asks for the columns (the start of its walk) and hold it at its first row.
class FudexHistorySet : public HistoryRecordSet {
public:
    class FudexRow : public Row {
    public:
        void setDouble(int cell, double value) override { numbers[cell] = value; }
        void setValue(int cell, const XCValue& value) override { numbers[cell] = value.getDouble(); }
        bool has(int cell) const { return numbers.count(cell) != 0; }
        std::map<int, double> numbers;
    };

    FudexHistorySet(XCDriver& driver, const std::vector<const wchar_t*>& names) {
        for (const wchar_t* name : names) {
            XCVSVariable* variable = driver.findVariable(name);
            EXPECT_NE(nullptr, variable) << "no variable";
            codes.push_back(variable ? variable->getCode() : 0xFFFFFFFFu);
        }
    }
    XCTimeSpan getRecordPeriod() const override { return XCTimeSpan(0, 0, 0, 900, 0, 0); }
    void setRecordPeriod(const XCTimeSpan&) override {}
    std::vector<Requested> requestedVariables(XCDriver&) override {
        if (onStart)
            onStart();
        std::vector<Requested> out;
        for (size_t i = 0; i < codes.size(); ++i)
            out.push_back({codes[i], static_cast<int>(i)});
        return out;
    }
    Row* findOrInsertRecord(const XCDateTime& time) override {
        if (onFirstRow) {
            std::function<void()> hold;
            hold.swap(onFirstRow);
            hold();
        }
        std::unique_ptr<FudexRow>& row = rows[time.toUnixSeconds()];
        if (!row)
            row.reset(new FudexRow());
        return row.get();
    }
    const FudexRow* at(int hour, int minute) const {
        auto it = rows.find(XCDateTime(2024, 3, 1, hour, minute, 0, 0, 0).toUnixSeconds());
        return it == rows.end() ? nullptr : it->second.get();
    }

    std::map<int64_t, std::unique_ptr<FudexRow>> rows;
    std::function<void()> onStart;
    std::function<void()> onFirstRow;

private:
    std::vector<uint32_t> codes;
};

unsigned long fudexPacked(int hour, int minute) {
    return static_cast<unsigned long>(
        packTimestamp(XCDateTime(2024, 3, 1, hour, minute, 0, 0, 0).toUnixTime(), 2000));
}

// Whether the thread sleeps (state S or D in its /proc stat line).
bool fudexThreadSleeps(long tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(in, line);
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() &&
           (line[close + 2] == 'S' || line[close + 2] == 'D');
}

class FudexHistory : public ::testing::Test {
protected:
    void SetUp() override {
        events.reset(new XCSystemEventsServer());
        initLogSystem(L"NONE", L"", nullptr);
        data.reset(new DataFolder());
        driver.reset(new XCDriverDeviceFUDEX(0));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"F1");
        e->setChildText(L"name", L"Panel");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"900");
        ASSERT_EQ(1, driver->loadConfig(e));
    }
    void TearDown() override {
        driver.reset();
        data.reset();
        events.reset();
    }
    std::wstring monthPath() {
        wchar_t path[1024];
        path[0] = 0;
        driver->getDataFilePath(path, 1024, XCDateTime(2024, 3, 1, 0, 0, 0, 0, 0), 0);
        return path;
    }
    unsigned storeWord(const wchar_t* name) {
        XCVSVariable* variable = driver->findVariable(name);
        XCVSStoreInfo* store = variable ? variable->getStoreInfo() : nullptr;
        EXPECT_NE(nullptr, store) << "not stored";
        return store ? static_cast<unsigned>(store->getStoreType() | store->getStoreCode()) : 0u;
    }
    // March's file with the peer: the header items the driver writes
    // (voltages in tenths, powers and energies in thousandths), the date and
    // the named variables, one row per record.
    void writeMarch(const std::vector<const wchar_t*>& names,
                    const std::vector<std::vector<unsigned long>>& rows) {
        XCString narrow;
        wideToUtf8(narrow, XCWString(monthPath().c_str()));
        const std::string host = XCHostPath::map(narrow.data());
        std::filesystem::create_directories(host.substr(0, host.rfind('/')));
        std::string json =
            "{\"name\":\"DrvDOJAK\",\"version\":\"Alpha\",\"header\":[[20780,2000],[20790,900],"
            "[8512,-1],[8513,-3],[8499,0],[8584,1],[8585,-3],[8687,-2]],"
            "\"records\":{\"codes\":[4409";
        for (const wchar_t* name : names)
            json += "," + std::to_string(storeWord(name));
        json += "],\"rows\":[";
        for (size_t i = 0; i < rows.size(); ++i) {
            json += i ? ",[" : "[";
            for (size_t k = 0; k < rows[i].size(); ++k)
                json += (k ? "," : "") + std::to_string(rows[i][k]);
            json += "]";
        }
        json += "]}}";
        const ProgramResult r =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", host}, json);
        ASSERT_EQ(0, r.exitCode) << r.output;
    }
    // Records every 15 minutes from 00:15: the active energy rises to
    // 999999.5 kWh, rolls over to 2.5 and goes on to 3.0; the negative one
    // stands at its last count before 0, rolls over to 0 and stays there.
    void writeRollover() {
        writeMarch({L"VI1", L"AE", L"NAE"}, {{fudexPacked(0, 15), 2300, 999998000, 999999999},
                                             {fudexPacked(0, 30), 2310, 999999500, 999999999},
                                             {fudexPacked(0, 45), 2320, 2500, 0},
                                             {fudexPacked(1, 0), 2330, 3000, 0}});
    }
    static XCDateTime at(int hour, int minute) { return XCDateTime(2024, 3, 1, hour, minute, 0, 0, 0); }

    std::unique_ptr<XCSystemEventsServer> events;
    std::unique_ptr<DataFolder> data;
    std::unique_ptr<XCDriverDeviceFUDEX> driver;
};

// A counter of six integer and three decimal digits that rolls over from
// 999999.5 to 2.5 counted 3.0 kWh: 0.499 to its maximum, one count to 0,
// then 2.5. Each counter keeps its own base.
TEST_F(FudexHistory, EnergyAcrossTheCounterRollOver) {
    writeRollover();
    enum { AE, AEB, AEE, NAE, VI1 };
    FudexHistorySet set(*driver, {L"AE", L"AEB", L"AEE", L"NAE", L"VI1"});
    ASSERT_TRUE(driver->readHistoryFile(set, at(0, 0), at(1, 0), monthPath().c_str()));
    ASSERT_EQ(4u, set.rows.size());
    const FudexHistorySet::FudexRow* rows[4] = {set.at(0, 0), set.at(0, 15), set.at(0, 30), set.at(0, 45)};
    for (const FudexHistorySet::FudexRow* row : rows)
        ASSERT_NE(nullptr, row);

    // No month before: the first row has no base.
    EXPECT_FALSE(rows[0]->has(AE));
    EXPECT_NEAR(1.5, rows[1]->numbers.at(AE), 1e-6);
    EXPECT_NEAR(3.0, rows[2]->numbers.at(AE), 1e-6);
    EXPECT_NEAR(999999.5, rows[2]->numbers.at(AEB), 1e-6);
    EXPECT_NEAR(2.5, rows[2]->numbers.at(AEE), 1e-6);
    EXPECT_NEAR(0.5, rows[3]->numbers.at(AE), 1e-6);
    // The last count before 0, then 0: one count.
    EXPECT_NEAR(0.0, rows[1]->numbers.at(NAE), 1e-9);
    EXPECT_NEAR(0.001, rows[2]->numbers.at(NAE), 1e-9);
    EXPECT_NEAR(0.0, rows[3]->numbers.at(NAE), 1e-9);
    EXPECT_DOUBLE_EQ(232.0, rows[2]->numbers.at(VI1));
}

// A second query of the device waits while the first one reads: the first
// is held at its first row until the second's thread either starts reading
// (the queries overlap) or sleeps; then both complete with their own rows.
TEST_F(FudexHistory, TwoQueriesOfOneDeviceRunOneAfterTheOther) {
    writeRollover();
    std::atomic<bool> secondEntered(false);
    std::atomic<long> secondTid(0);
    std::atomic<bool> secondDone(false);
    bool overlapped = false;
    bool secondResult = false;

    FudexHistorySet first(*driver, {L"AE"});
    FudexHistorySet second(*driver, {L"AE", L"VI1"});
    second.onStart = [&] { secondEntered = true; };
    const std::wstring path = monthPath();
    std::thread other;
    first.onFirstRow = [&] {
        other = std::thread([&] {
            secondTid = static_cast<long>(::syscall(SYS_gettid));
            secondResult = driver->readHistoryFile(second, at(0, 30), at(1, 0), path.c_str());
            secondDone = true;
        });
        // Held here until the second query runs into this one or waits.
        EXPECT_TRUE(waitUntil(
            [&] {
                return secondEntered.load() || (secondTid.load() != 0 && fudexThreadSleeps(secondTid.load()));
            },
            60000));
        overlapped = secondEntered.load();
    };
    EXPECT_TRUE(driver->readHistoryFile(first, at(0, 0), at(1, 0), path.c_str()));
    ASSERT_TRUE(waitUntil([&] { return secondDone.load(); }, 60000));
    other.join();

    EXPECT_FALSE(overlapped);
    EXPECT_TRUE(secondResult);
    ASSERT_EQ(4u, first.rows.size());
    ASSERT_NE(nullptr, first.at(0, 30));
    EXPECT_NEAR(3.0, first.at(0, 30)->numbers.at(0), 1e-6);
    ASSERT_EQ(2u, second.rows.size());
    ASSERT_NE(nullptr, second.at(0, 30));
    EXPECT_NEAR(3.0, second.at(0, 30)->numbers.at(0), 1e-6);
    EXPECT_DOUBLE_EQ(232.0, second.at(0, 30)->numbers.at(1));
    ASSERT_NE(nullptr, second.at(0, 45));
    EXPECT_NEAR(0.5, second.at(0, 45)->numbers.at(0), 1e-6);
}

} // namespace
