#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/panel_analysers/XCDriverDeviceMunin.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/time/PackedTimestamp.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

// The Munin history reader over monthly "DrvMunin" files written by the
// independent writer of tests/peers/std_file.py with the model's record
// codes and scale items.

namespace {

// Rows by time, a number per set cell.
class MuninHistorySet : public HistoryRecordSet {
public:
    class MuninRow : public Row {
    public:
        void setDouble(int cell, double value) override { numbers[cell] = value; }
        void setValue(int cell, const XCValue& value) override { numbers[cell] = value.getDouble(); }
        bool has(int cell) const { return numbers.count(cell) != 0; }
        std::map<int, double> numbers;
    };

    MuninHistorySet(XCDriver& driver, const std::vector<const wchar_t*>& names) {
        for (const wchar_t* name : names) {
            XCVSVariable* variable = driver.findVariable(name);
            EXPECT_NE(nullptr, variable) << "no variable";
            m_codes.push_back(variable ? variable->getCode() : 0xFFFFFFFFu);
        }
    }
    XCTimeSpan getRecordPeriod() const override { return XCTimeSpan(0, 0, 0, 900, 0, 0); }
    void setRecordPeriod(const XCTimeSpan&) override {}
    std::vector<Requested> requestedVariables(XCDriver&) override {
        std::vector<Requested> out;
        for (size_t i = 0; i < m_codes.size(); ++i)
            out.push_back({m_codes[i], static_cast<int>(i)});
        return out;
    }
    Row* findOrInsertRecord(const XCDateTime& time) override {
        std::unique_ptr<MuninRow>& row = rows[time.toUnixSeconds()];
        if (!row)
            row.reset(new MuninRow());
        return row.get();
    }
    // The row of the period starting `minute` minutes into 1 May 2024.
    const MuninRow& at(int minute) const {
        static const MuninRow none;
        const XCDateTime time = XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0) + XCTimeSpan(0, 0, minute, 0, 0, 0);
        auto it = rows.find(time.toUnixSeconds());
        EXPECT_TRUE(it != rows.end()) << "no row at minute " << minute;
        return it == rows.end() ? none : *it->second;
    }
    std::map<int64_t, std::unique_ptr<MuninRow>> rows;

private:
    std::vector<uint32_t> m_codes;
};

// A record date of May 2024 as the files store it.
unsigned long muninPacked(int day, int hour, int minute) {
    return static_cast<unsigned long>(
        packTimestamp(XCDateTime(2024, 5, day, hour, minute, 0, 0, 0).toUnixTime(), 2000));
}

class MuninHistory : public ::testing::Test {
protected:
    void SetUp() override {
        events.reset(new XCSystemEventsServer());
        initLogSystem(L"NONE", L"", nullptr);
        data.reset(new DataFolder());
        const DriverTypeRegistration* type = modelRegistry().byName("HURUD");
        ASSERT_TRUE(type && type->device.create);
        driver.reset(static_cast<XCDriverDeviceMunin*>(type->device.create(type->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"M1");
        e->setChildText(L"name", L"Single");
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
        driver->getDataFilePath(path, 1024, XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0), 0);
        return path;
    }
    // The code word of a stored variable: its type bits and record code.
    unsigned word(const wchar_t* name) {
        XCVSStoreInfo* store = driver->findVariable(name)->getStoreInfo();
        EXPECT_NE(nullptr, store) << "not stored";
        return store ? static_cast<unsigned>(store->getStoreType() | store->getStoreCode()) : 0u;
    }
    // Writes May's file with the peer: the model's header items (volts in
    // tenths, amperes and energies in thousandths, period 900 s, demand on
    // the current), the date and the named variables, one row per record.
    void writeMay(const std::vector<const wchar_t*>& names,
                  const std::vector<std::vector<unsigned long>>& rows) {
        XCString narrow;
        wideToUtf8(narrow, XCWString(monthPath().c_str()));
        const std::string host = XCHostPath::map(narrow.data());
        std::filesystem::create_directories(host.substr(0, host.rfind('/')));
        std::string json =
            "{\"name\":\"DrvMunin\",\"version\":\"Alpha\",\"header\":[[20780,2000],[20790,900],"
            "[8512,-1],[8513,-3],[8584,1],[8585,-3],[391,11]],\"records\":{\"codes\":[4409";
        for (const wchar_t* name : names)
            json += "," + std::to_string(word(name));
        json += "],\"rows\":[";
        for (size_t i = 0; i < rows.size(); ++i) {
            json += i ? ",[" : "[";
            for (size_t k = 0; k < rows[i].size(); ++k)
                json += (k ? "," : "") + std::to_string(rows[i][k]);
            json += "]";
        }
        json += "]}}";
        ProgramResult r =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", host}, json);
        ASSERT_EQ(0, r.exitCode) << r.output;
    }
    std::unique_ptr<MuninHistorySet> read(const std::vector<const wchar_t*>& names) {
        std::unique_ptr<MuninHistorySet> set(new MuninHistorySet(*driver, names));
        EXPECT_TRUE(driver->readHistoryFile(*set, XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0),
                                            XCDateTime(2024, 5, 2, 0, 0, 0, 0, 0), monthPath().c_str()));
        return set;
    }

    std::unique_ptr<XCSystemEventsServer> events;
    std::unique_ptr<DataFolder> data;
    std::unique_ptr<XCDriverDeviceMunin> driver;
};

// A file that stores the apparent power gives it as stored; one without it
// gives max(V x A x 0.001, P), or 0 without active power; the maxima the
// same from their own block.
TEST_F(MuninHistory, ApparentPowerCopiedWhenStoredDerivedWhenNot) {
    writeMay({L"VI", L"AI", L"API", L"VAI"}, {{muninPacked(1, 0, 15), 2300, 51200, 11500, 9999}});
    EXPECT_DOUBLE_EQ(9.999, read({L"VAI"})->at(0).numbers.at(0));

    // 230.0 V x 51.2 A = 11.776 kVA: above P = 11.5, below P = 12.0.
    writeMay({L"VI", L"AI", L"API", L"VMX", L"AMX", L"APMX"},
             {{muninPacked(1, 0, 15), 2300, 51200, 11500, 2400, 60000, 14000},
              {muninPacked(1, 0, 30), 2300, 51200, 0, 2400, 60000, 15000},
              {muninPacked(1, 0, 45), 2300, 51200, 12000, 2400, 60000, 0}});
    enum { VAI, VAMX, VAMN };
    std::unique_ptr<MuninHistorySet> set = read({L"VAI", L"VAMX", L"VAMN"});
    ASSERT_EQ(3u, set->rows.size());
    EXPECT_NEAR(11.776, set->at(0).numbers.at(VAI), 1e-9);
    EXPECT_DOUBLE_EQ(0.0, set->at(15).numbers.at(VAI));
    EXPECT_DOUBLE_EQ(12.0, set->at(30).numbers.at(VAI));
    // 240.0 V x 60 A = 14.4 kVA against the maximum active power.
    EXPECT_DOUBLE_EQ(14.4, set->at(0).numbers.at(VAMX));
    EXPECT_DOUBLE_EQ(15.0, set->at(15).numbers.at(VAMX));
    EXPECT_DOUBLE_EQ(0.0, set->at(30).numbers.at(VAMX));
    // Nothing of the minima is stored: nothing to derive from.
    EXPECT_FALSE(set->at(0).has(VAMN));
}

// The negative-direction energy as period energies, across the counter's
// roll-over at 999999999 counts (9 to the maximum, one to 0 and 5 more) and
// a reset (no energy); the readings at the period's beginning and end. The
// partial energies and RPE are neither stored nor derived.
TEST_F(MuninHistory, EnergiesAcrossTheRollOverAndColumnsThatStayEmpty) {
    writeMay({L"NAE", L"AE"}, {{muninPacked(1, 0, 15), 500, 1},
                               {muninPacked(1, 0, 30), 520, 2},
                               {muninPacked(1, 0, 45), 999999990, 3},
                               {muninPacked(1, 1, 0), 5, 4},
                               {muninPacked(1, 1, 15), 2, 5},
                               {muninPacked(1, 1, 30), 2000000000, 6},
                               {muninPacked(1, 1, 45), 7, 7}});
    enum { NAE, NAEB, NAEE, PAE, RPE, PNAE, NIE };
    std::unique_ptr<MuninHistorySet> set = read({L"NAE", L"NAEB", L"NAEE", L"PAE", L"RPE", L"PNAE", L"NIE"});
    ASSERT_EQ(7u, set->rows.size());
    EXPECT_FALSE(set->at(0).has(NAE)); // no reading before the first
    EXPECT_NEAR(0.5, set->at(0).numbers.at(NAEE), 1e-9);
    EXPECT_NEAR(0.020, set->at(15).numbers.at(NAE), 1e-9);
    EXPECT_NEAR(0.5, set->at(15).numbers.at(NAEB), 1e-9);
    EXPECT_NEAR(0.015, set->at(45).numbers.at(NAE), 1e-9);
    EXPECT_NEAR(999999.990, set->at(45).numbers.at(NAEB), 1e-6);
    EXPECT_NEAR(0.005, set->at(45).numbers.at(NAEE), 1e-9);
    EXPECT_FALSE(set->at(60).has(NAE)); // 5 to 2: a reset
    // The device counts in hundredths of kWh and passes the maximum of the
    // counts the file keeps: a fall from above it is a reset, never a
    // negative energy.
    EXPECT_NEAR(1999999.998, set->at(75).numbers.at(NAE), 1e-6);
    EXPECT_FALSE(set->at(90).has(NAE));
    for (int minute : {0, 15, 30, 45, 60})
        for (int empty : {PAE, RPE, PNAE, NIE})
            EXPECT_FALSE(set->at(minute).has(empty)) << minute << " " << empty;
}

} // namespace
