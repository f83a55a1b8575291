#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/time/PackedTimestamp.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexARM.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"
#include "support/RunningTotalCase.h"

// The BABA and FIJUK history reader over monthly STD files written by the
// independent writer of tests/peers/std_file.py with the models' record
// codes, scale items and store period.

namespace {

// Rows by time; per cell the number, or the orders and values of a
// harmonics payload.
class AnalyserHistorySet : public HistoryRecordSet {
public:
    struct Spectrum {
        std::vector<int> orders;
        std::vector<double> values;
    };
    class AnalyserRow : public Row {
    public:
        void setDouble(int cell, double value) override { numbers[cell] = value; }
        void setValue(int cell, const XCValue& value) override {
            const XCValueComplexARM* arm = dynamic_cast<const XCValueComplexARM*>(value.getComplex());
            if (!arm) {
                numbers[cell] = value.getDouble();
                return;
            }
            Spectrum& s = spectra[cell];
            s.orders.assign(arm->orders.begin(), arm->orders.end());
            s.values = arm->values;
        }
        bool has(int cell) const { return numbers.count(cell) || spectra.count(cell); }
        std::map<int, double> numbers;
        std::map<int, Spectrum> spectra;
    };

    // The driver's variables by mnemonic, one column each in that order.
    AnalyserHistorySet(XCDriver& driver, const std::vector<const wchar_t*>& names) {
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
        std::unique_ptr<AnalyserRow>& row = rows[time.toUnixSeconds()];
        if (!row)
            row.reset(new AnalyserRow());
        return row.get();
    }
    const AnalyserRow* at(int hour, int minute, int second = 0) const {
        auto it = rows.find(XCDateTime(2024, 3, 1, hour, minute, second, 0, 0).toUnixSeconds());
        return it == rows.end() ? nullptr : it->second.get();
    }
    std::map<int64_t, std::unique_ptr<AnalyserRow>> rows;

private:
    std::vector<uint32_t> m_codes;
};

// A record date of 2024 as the files store it.
unsigned long analyserPacked(int month, int day, int hour, int minute, int second) {
    return static_cast<unsigned long>(
        packTimestamp(XCDateTime(2024, month, day, hour, minute, second, 0, 0).toUnixTime(), 2000));
}

// The STD code word of a stored variable: its type bits and record code.
unsigned analyserStoreWord(XCDriver& driver, const wchar_t* name) {
    XCVSVariable* variable = driver.findVariable(name);
    XCVSStoreInfo* store = variable ? variable->getStoreInfo() : nullptr;
    EXPECT_NE(nullptr, store) << "not stored";
    return store ? static_cast<unsigned>(store->getStoreType() | store->getStoreCode()) : 0u;
}

const unsigned kAnalyserDateWord = 0x1139;

// The header items the analysers write: dates from the year 2000, period
// 900 s (when asked), volts in tenths, amperes and the powers in
// thousandths.
std::string analyserHeader(bool withPeriod) {
    const std::string items = "[8512,-1],[8513,-3],[8584,1],[8585,-3]";
    return withPeriod ? "[20780,2000],[20790,900]," + items : "[20780,2000]," + items;
}

// The record columns of the March file: date, the phase voltages, currents,
// active and capacitive powers, the maxima of the same, the active and
// capacitive energy counters, and some current harmonics (order 1, 2, 3, 5,
// 15 and 31 of phase 1, order 4 of phase 2). The same file for BABA and
// FIJUK: their variables share record codes.
const std::vector<const wchar_t*> kAnalyserMarchNames = {
    L"VI1",   L"VI2",  L"VI3",  L"AI1",    L"AI2",    L"AI3",    L"API1",   L"API2",    L"API3",  L"CPI1",
    L"CPI2",  L"CPI3", L"VMX1", L"VMX2",   L"VMX3",   L"AMX1",   L"AMX2",   L"AMX3",    L"APMX1", L"APMX2",
    L"APMX3", L"AE",   L"CE",   L"ARM1A1", L"ARM2A1", L"ARM3A1", L"ARM5A1", L"ARM15A1", L"ARM4A2"};
// Record codes of what one model may lack: FIJUK's order 31 of phase 1.
const unsigned kAnalyserOrder31Phase1 = 0x1000 | 680;

class AnalyserHistory : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        events.reset(new XCSystemEventsServer());
        initLogSystem(L"NONE", L"", nullptr);
        data.reset(new DataFolder());
        const DriverTypeRegistration* type = modelRegistry().byName(GetParam());
        ASSERT_TRUE(type && type->device.create);
        driver.reset(static_cast<XCDriverDeviceAnalyser*>(type->device.create(type->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"P1");
        e->setChildText(L"name", L"Panel");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"600");
        ASSERT_EQ(1, driver->loadConfig(e));
    }
    void TearDown() override {
        driver.reset();
        data.reset();
        events.reset();
    }
    bool isFijuk() const { return std::string(GetParam()) == "FIJUK"; }

    // The system path of the month's file of the panel.
    std::wstring monthPath(int month) {
        wchar_t path[1024];
        path[0] = 0;
        driver->getDataFilePath(path, 1024, XCDateTime(2024, month, 1, 0, 0, 0, 0, 0), 0);
        return path;
    }
    std::string hostPath(int month) {
        XCString narrow;
        wideToUtf8(narrow, XCWString(monthPath(month).c_str()));
        return XCHostPath::map(narrow.data());
    }
    // The record codes of the date and of the named variables.
    std::vector<unsigned> codesOf(const std::vector<const wchar_t*>& names) {
        std::vector<unsigned> codes = {kAnalyserDateWord};
        for (const wchar_t* name : names)
            codes.push_back(analyserStoreWord(*driver, name));
        return codes;
    }
    // Writes the month's file with the peer: the header items, the record
    // codes and the rows of stored numbers.
    void writeMonth(int month, const std::string& header, const std::vector<unsigned>& codes,
                    const std::vector<std::vector<unsigned long>>& rows) {
        const std::string host = hostPath(month);
        std::filesystem::create_directories(host.substr(0, host.rfind('/')));
        std::string json = "{\"name\":\"" + std::string(isFijuk() ? "DrvFIJUK" : "DrvBABA") +
                           "\",\"version\":\"Alpha\",\"header\":[" + header + "],\"records\":{\"codes\":[";
        for (size_t i = 0; i < codes.size(); ++i)
            json += (i ? "," : "") + std::to_string(codes[i]);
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
    // The March file: six records of 15 minutes from 00:15, the second
    // stamped 7 s late. Active power 2.5 / 2.0 / 0 kW at 230 V and 10 A;
    // the active energy rises, runs up to 9 counts below the maximum, rolls
    // over to 5, is reset to 3 and rises to 10; the capacitive energy rises.
    void writeMarch() {
        const std::vector<std::pair<unsigned long, std::vector<unsigned long>>> records = {
            {analyserPacked(3, 1, 0, 15, 0), {1000500, 100}},
            {analyserPacked(3, 1, 0, 30, 7), {999999990, 150}},
            {analyserPacked(3, 1, 0, 45, 0), {5, 250}},
            {analyserPacked(3, 1, 1, 0, 0), {3, 250}},
            {analyserPacked(3, 1, 1, 15, 0), {10, 300}},
            {analyserPacked(3, 1, 1, 30, 0), {20, 400}}};
        std::vector<std::vector<unsigned long>> rows;
        for (const auto& r : records)
            rows.push_back({r.first, 2300,  2300,  2300, 10000, 10000, 10000,       2500,
                            2000,    0,     100,   200,  300,   2400,  2410,        2420,
                            11000,   12000, 13000, 3000, 2500,  1000,  r.second[0], r.second[1],
                            5000,    52,    33,    15,   7,     44,    99});
        std::vector<unsigned> codes = codesOf(kAnalyserMarchNames);
        codes.push_back(kAnalyserOrder31Phase1);
        writeMonth(3, analyserHeader(true), codes, rows);
    }
    // February's last record: the active energy only.
    void writeFebruary() {
        writeMonth(2, analyserHeader(true), codesOf({L"AE"}),
                   {{analyserPacked(2, 29, 23, 30, 0), 999000}, {analyserPacked(2, 29, 23, 45, 0), 1000000}});
    }
    std::unique_ptr<AnalyserHistorySet> read(const std::vector<const wchar_t*>& names, const XCDateTime& from,
                                             const XCDateTime& to, int month = 3, bool expected = true) {
        std::unique_ptr<AnalyserHistorySet> set(new AnalyserHistorySet(*driver, names));
        EXPECT_EQ(expected, driver->readHistoryFile(*set, from, to, monthPath(month).c_str()));
        return set;
    }
    static XCDateTime at(int hour, int minute) { return XCDateTime(2024, 3, 1, hour, minute, 0, 0, 0); }

    std::unique_ptr<XCSystemEventsServer> events;
    std::unique_ptr<DataFolder> data;
    std::unique_ptr<XCDriverDeviceAnalyser> driver;
};

// Stored values as they are; the apparent power of each phase and the
// three-phase sums derived in the instantaneous and maxima blocks; the
// harmonics payloads with the stored orders of the model's range.
TEST_P(AnalyserHistory, StoredDerivedAndPayloadValues) {
    writeMarch();
    enum { VI1, VAI1, VAI2, VAI3, API, CPI, APMX, VAMX1, VAMX3, IPI, ARMA1, ARMA2, ARMA3, DO1, VAMN1 };
    std::unique_ptr<AnalyserHistorySet> set =
        read({L"VI1", L"VAI1", L"VAI2", L"VAI3", L"API", L"CPI", L"APMX", L"VAMX1", L"VAMX3", L"IPI",
              L"ARMA1", L"ARMA2", L"ARMA3", L"DO1", L"VAMN1"},
             at(0, 0), at(1, 0));
    // Records 00:15:00, 00:30:07, 00:45:00 and 01:00:00 less the period of
    // the file (900 s, not the driver's 600 s), seconds cut to a multiple
    // of 5; the row of 01:00 (record 01:15) is the end of the period.
    ASSERT_EQ(4u, set->rows.size());
    ASSERT_NE(nullptr, set->at(0, 0));
    ASSERT_NE(nullptr, set->at(0, 15, 5));
    ASSERT_NE(nullptr, set->at(0, 30));
    ASSERT_NE(nullptr, set->at(0, 45));
    const AnalyserHistorySet::AnalyserRow& row = *set->at(0, 15, 5);
    EXPECT_DOUBLE_EQ(230.0, row.numbers.at(VI1));
    // 230 V x 10 A x 0.001 = 2.3 kVA: below P = 2.5, above P = 2.0; 0 for
    // a phase without active power.
    EXPECT_DOUBLE_EQ(2.5, row.numbers.at(VAI1));
    EXPECT_DOUBLE_EQ(2.3, row.numbers.at(VAI2));
    EXPECT_DOUBLE_EQ(0.0, row.numbers.at(VAI3));
    EXPECT_DOUBLE_EQ(4.5, row.numbers.at(API));
    EXPECT_NEAR(0.6, row.numbers.at(CPI), 1e-12);
    EXPECT_DOUBLE_EQ(6.5, row.numbers.at(APMX));
    // 240.0 V x 11 A x 0.001 = 2.64 kVA < 3.0 kW; 242.0 x 13 x 0.001 = 3.146.
    EXPECT_DOUBLE_EQ(3.0, row.numbers.at(VAMX1));
    EXPECT_NEAR(3.146, row.numbers.at(VAMX3), 1e-12);
    // Nothing to derive from: the file holds no inductive powers and no
    // minima; the relay output is neither stored nor derived.
    EXPECT_FALSE(row.has(IPI));
    EXPECT_FALSE(row.has(VAMN1));
    EXPECT_FALSE(row.has(DO1));

    // Orders 2, 3, 5 and 15 of phase 1 (values in tenths of a percent),
    // order 31 on FIJUK only, never order 1; order 4 of phase 2; none of
    // phase 3.
    ASSERT_EQ(1u, row.spectra.count(ARMA1));
    const AnalyserHistorySet::Spectrum& first = row.spectra.at(ARMA1);
    std::vector<int> orders = {2, 3, 5, 15};
    if (isFijuk())
        orders.push_back(31);
    EXPECT_EQ(orders, first.orders);
    ASSERT_EQ(orders.size(), first.values.size());
    EXPECT_NEAR(5.2, first.values[0], 1e-9);
    EXPECT_NEAR(0.7, first.values[3], 1e-9);
    if (isFijuk()) {
        EXPECT_NEAR(9.9, first.values[4], 1e-9);
    }
    ASSERT_EQ(1u, row.spectra.count(ARMA2));
    EXPECT_EQ(std::vector<int>{4}, row.spectra.at(ARMA2).orders);
    EXPECT_FALSE(row.has(ARMA3));
}

// Period energies from the readings, across the counter's roll-over and a
// reset; the readings at the beginning and end of each period. The first
// row's beginning comes from the last record of February's file, which
// holds no capacitive energy: that counter starts a row later.
TEST_P(AnalyserHistory, EnergiesAcrossRolloverResetAndTheMonthBefore) {
    writeFebruary();
    writeMarch();
    enum { AE, AEB, AEE, CE, CEB, CEE, IE, IEB, IEE };
    std::unique_ptr<AnalyserHistorySet> set =
        read({L"AE", L"AEB", L"AEE", L"CE", L"CEB", L"CEE", L"IE", L"IEB", L"IEE"}, at(0, 0), at(1, 15));
    ASSERT_EQ(5u, set->rows.size());
    const AnalyserHistorySet::AnalyserRow* rows[5] = {set->at(0, 0), set->at(0, 15, 5), set->at(0, 30),
                                                      set->at(0, 45), set->at(1, 0)};
    for (const AnalyserHistorySet::AnalyserRow* r : rows)
        ASSERT_NE(nullptr, r);

    // Thousandths of kWh as stored, read in kWh.
    EXPECT_NEAR(0.5, rows[0]->numbers.at(AE), 1e-9);
    EXPECT_NEAR(1000.0, rows[0]->numbers.at(AEB), 1e-9);
    EXPECT_NEAR(1000.5, rows[0]->numbers.at(AEE), 1e-9);
    EXPECT_NEAR(999999.990 - 1000.5, rows[1]->numbers.at(AE), 1e-6);
    // 9 counts to the maximum 999999999, one to 0 and 5 more: 15 counts.
    EXPECT_NEAR(0.015, rows[2]->numbers.at(AE), 1e-9);
    EXPECT_NEAR(999999.990, rows[2]->numbers.at(AEB), 1e-9);
    EXPECT_NEAR(0.005, rows[2]->numbers.at(AEE), 1e-9);
    // 5 to 3 is a reset: no energy; the next row counts from 3.
    EXPECT_FALSE(rows[3]->has(AE));
    EXPECT_NEAR(0.005, rows[3]->numbers.at(AEB), 1e-9);
    EXPECT_NEAR(0.007, rows[4]->numbers.at(AE), 1e-9);
    EXPECT_NEAR(0.003, rows[4]->numbers.at(AEB), 1e-9);

    EXPECT_FALSE(rows[0]->has(CE));
    EXPECT_FALSE(rows[0]->has(CEB));
    EXPECT_NEAR(0.1, rows[0]->numbers.at(CEE), 1e-9);
    EXPECT_NEAR(0.05, rows[1]->numbers.at(CE), 1e-9);
    EXPECT_NEAR(0.1, rows[1]->numbers.at(CEB), 1e-9);
    EXPECT_NEAR(0.0, rows[3]->numbers.at(CE), 1e-9);

    // The file holds no inductive energy: none of its columns gets a value.
    for (const AnalyserHistorySet::AnalyserRow* r : rows)
        EXPECT_TRUE(!r->has(IE) && !r->has(IEB) && !r->has(IEE));
}

// Without February's file the first row has no energy and no beginning;
// a period starting later takes its base from the record before.
TEST_P(AnalyserHistory, FirstBaseFromTheRecordBeforeOrNone) {
    writeMarch();
    enum { AE, AEB, AEE };
    std::unique_ptr<AnalyserHistorySet> set = read({L"AE", L"AEB", L"AEE"}, at(0, 0), at(0, 30));
    ASSERT_NE(nullptr, set->at(0, 0));
    EXPECT_FALSE(set->at(0, 0)->has(AE));
    EXPECT_FALSE(set->at(0, 0)->has(AEB));
    EXPECT_NEAR(1000.5, set->at(0, 0)->numbers.at(AEE), 1e-9);
    ASSERT_NE(nullptr, set->at(0, 15, 5));
    EXPECT_NEAR(999999.990 - 1000.5, set->at(0, 15, 5)->numbers.at(AE), 1e-6);

    std::unique_ptr<AnalyserHistorySet> later = read({L"AE", L"AEB", L"AEE"}, at(0, 15), at(0, 30));
    ASSERT_EQ(1u, later->rows.size());
    ASSERT_NE(nullptr, later->at(0, 15, 5));
    EXPECT_NEAR(999999.990 - 1000.5, later->at(0, 15, 5)->numbers.at(AE), 1e-6);
    EXPECT_NEAR(1000.5, later->at(0, 15, 5)->numbers.at(AEB), 1e-9);
}

// A record with a bad check byte and a last record cut short are skipped;
// the energy of the next row covers both periods; nothing is read past the
// file's end.
TEST_P(AnalyserHistory, DamagedAndCutRecordsMoveNoBase) {
    writeMarch();
    const std::string host = hostPath(3);
    const std::string relative = host.substr(data->root.size() + 1);
    const std::string dump = dumpStdFile(host);
    const std::vector<std::string> records = recordLines(dump);
    ASSERT_EQ(6u, records.size()) << dump;
    // "record <position> ...": spoil the check byte (the last byte) of the
    // fourth record, the reset to 3, and cut the last record in half.
    std::vector<long> positions;
    for (const std::string& r : records)
        positions.push_back(std::stol(r.substr(7)));
    const long length = positions[1] - positions[0];
    std::string bytes = data->read(relative);
    ASSERT_EQ(static_cast<size_t>(positions[5] + length), bytes.size());
    bytes[static_cast<size_t>(positions[4] - 1)] ^= 0x5A;
    bytes.resize(static_cast<size_t>(positions[5] + length / 2));
    data->writeFile(relative, bytes);

    enum { AE, AEB, VI1 };
    std::unique_ptr<AnalyserHistorySet> set = read({L"AE", L"AEB", L"VI1"}, at(0, 0), at(2, 0));
    // 00:00, 00:15:05, 00:30 and 01:00; neither the damaged 00:45 nor the
    // cut 01:15.
    ASSERT_EQ(4u, set->rows.size());
    EXPECT_EQ(nullptr, set->at(0, 45));
    EXPECT_EQ(nullptr, set->at(1, 15));
    // 0.005 to 0.010 over two periods: the damaged reading is no base.
    ASSERT_NE(nullptr, set->at(1, 0));
    EXPECT_NEAR(0.005, set->at(1, 0)->numbers.at(AE), 1e-9);
    EXPECT_NEAR(0.005, set->at(1, 0)->numbers.at(AEB), 1e-9);
    EXPECT_DOUBLE_EQ(230.0, set->at(1, 0)->numbers.at(VI1));
}

// The reading before a period is the last one that holds the value, past a
// record that lacks it (stored as the field's no-value mark) and into the
// month before: a period's energy is the readings' growth and the sum of
// its parts.
TEST_P(AnalyserHistory, EnergyAddsUpAcrossRecordsLackingTheValueAndMonths) {
    const unsigned long noValue = 0xFFFFFFFFul;
    std::map<int, std::vector<std::vector<unsigned long>>> months;
    for (const RunningTotalCaseRecord& r : runningTotalCaseRecords())
        months[r.end.getMonth()].push_back(
            {analyserPacked(r.end.getMonth(), r.end.getDay(), r.end.getHour(), r.end.getMinute(), 0),
             std::isnan(r.reading) ? noValue : static_cast<unsigned long>(std::llround(r.reading * 1000.0))});
    for (const auto& month : months)
        writeMonth(month.first, analyserHeader(true), codesOf({L"AE"}), month.second);
    expectRunningTotalCaseAddsUp([&](const XCDateTime& from, const XCDateTime& to) {
        AnalyserHistorySet set(*driver, {L"AE"});
        EXPECT_TRUE(driver->queryHistory(set, from, to));
        double sum = 0.0;
        for (const auto& row : set.rows)
            if (row.second->has(0))
                sum += row.second->numbers.at(0);
        return sum;
    });
}

// The bounds of the walk, the month's file and the record period.
TEST_P(AnalyserHistory, PeriodBoundsMissingFilesAndTheStorePeriod) {
    writeMarch();
    // Rows come from every record of the period, also when no column gets
    // a value (the file holds no inductive energy).
    EXPECT_EQ(4u, read({L"IE"}, at(0, 0), at(1, 0))->rows.size());
    // A period before the first record or after the last reads nothing.
    EXPECT_TRUE(read({L"VI1"}, at(0, 0) - XCTimeSpan(1, 0, 0, 0, 0, 0), at(0, 0))->rows.empty());
    EXPECT_TRUE(read({L"VI1"}, at(1, 30), at(3, 0))->rows.empty());
    // A month without file, or a file without record dates, is missing.
    EXPECT_TRUE(read({L"VI1"}, at(0, 0), at(1, 0), 4, false)->rows.empty());
    writeMonth(4, analyserHeader(true), {0x1004}, {{2300}});
    EXPECT_TRUE(read({L"VI1"}, at(0, 0), at(1, 0), 4, false)->rows.empty());
    // Without header item 310 the rows go back by the driver's 600 s.
    writeMonth(3, analyserHeader(false), codesOf({L"VI1"}), {{analyserPacked(3, 1, 0, 15, 0), 2300}});
    std::unique_ptr<AnalyserHistorySet> set = read({L"VI1"}, at(0, 0), at(1, 0));
    ASSERT_EQ(1u, set->rows.size());
    ASSERT_NE(nullptr, set->at(0, 5));
    EXPECT_DOUBLE_EQ(230.0, set->at(0, 5)->numbers.at(0));
}

INSTANTIATE_TEST_SUITE_P(Models, AnalyserHistory, ::testing::Values("BABA", "FIJUK"));

} // namespace
