#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../framework/StdMonthWriter.h"
#include "../framework/StoreTestSupport.h"
#include "../panel_analysers/AnalyserLoadedRows.h"
#include "drivers/ascii_analysers/XCDriverDeviceZADIX.h"
#include "drivers/framework/EventHistoryRecordSet.h"
#include "drivers/framework/ModelRegistry.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCValueComplexEVQ.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"
#include "support/RunProgram.h"

// The ZADIX history and event queries through record sets, over month files
// written by the independent writers of tests/peers (std_file.py,
// event_file.py).

namespace {

// The header a ZADIX month file carries (record period 900 s).
const char kZadixHistoryHeader[] = "[[20780,2000],[310,900]]";

class ZadixHistory : public ::testing::Test {
protected:
    void SetUp() override {
        events.reset(new XCSystemEventsServer());
        initLogSystem(L"NONE", L"", nullptr);
        data.reset(new DataFolder());
        makeDriver(L"900");
    }
    void TearDown() override {
        driver.reset();
        data.reset();
        events.reset();
    }
    void makeDriver(const wchar_t* savePeriod) {
        driver.reset();
        const DriverTypeRegistration* type = modelRegistry().byName("ZADIX");
        ASSERT_TRUE(type && type->device.create);
        driver.reset(static_cast<XCDriverDeviceZADIX*>(type->device.create(type->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"Z1");
        e->setChildText(L"name", L"Zx");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", savePeriod);
        ASSERT_EQ(1, driver->loadConfig(e));
        driver->registerName();
    }
    // The record code word (store type and code) of a variable.
    unsigned word(const wchar_t* name) {
        XCVSVariable* v = driver->findVariable(name);
        XCVSStoreInfo* store = v ? v->getStoreInfo() : nullptr;
        EXPECT_NE(nullptr, store) << "not stored";
        return store ? static_cast<unsigned>(store->getStoreType() | store->getStoreCode()) : 0u;
    }
    void writeMonth(int month, const std::string& header, const std::vector<unsigned>& codes,
                    const std::vector<std::vector<double>>& rows, unsigned kind = 0) {
        writeStdMonth(*driver, 2024, month, "DrvZADIX", header, codes, rows, kind);
    }
    static double at(int month, int day, int hour, int minute) {
        return static_cast<double>(stdMonthPackedDate(2024, month, day, hour, minute));
    }
    static std::vector<std::wstring> zadixColumns(std::initializer_list<const wchar_t*> names) {
        std::vector<std::wstring> out;
        for (const wchar_t* n : names)
            out.push_back(std::wstring(L"Zx.") + n);
        return out;
    }

    std::unique_ptr<XCSystemEventsServer> events;
    std::unique_ptr<DataFolder> data;
    std::unique_ptr<XCDriverDeviceZADIX> driver;
};

// The plain payload of a flicker cell: value and flag word.
bool zadixFlicker(const AnalyserLoadedRows::Row& row, size_t column, double& value, int& flags) {
    if (column >= row.cells.size() || !row.cells[column].isSet)
        return false;
    const XCValueComplex* payload = row.cells[column].value.getComplex();
    if (!payload || payload->getKind() != XCValueComplex::KindPlain)
        return false;
    value = payload->number;
    flags = payload->flags;
    return true;
}

const XCValueComplexEVQ* zadixEvent(const AnalyserLoadedRows::Row& row, size_t column) {
    if (column >= row.cells.size() || !row.cells[column].isSet)
        return nullptr;
    return dynamic_cast<const XCValueComplexEVQ*>(row.cells[column].value.getComplex());
}

} // namespace

// Energies over each record period: across the counters' top (999,998,000
// then 500 gives 2,500; a card counter at 99,999,990 then 5 gives 15), no
// value for a counter that fell from far below the top; the first record
// of a month counts from the last record of the months before (past a
// month without a file), a fall from there being a reset. Beginning and
// end readings come from the same counters.
TEST_F(ZadixHistory, EnergiesCountAcrossTheTopAndFromThePreviousMonth) {
    const std::vector<unsigned> codes = {word(L"AE"), word(L"AET1"), word(L"C1")};
    writeMonth(4, kZadixHistoryHeader, codes, {{at(4, 30, 23, 45), 999998000, 400000000, 99999990}});
    writeMonth(5, kZadixHistoryHeader, codes,
               {{at(5, 1, 0, 15), 500, 500, 5}, {at(5, 1, 0, 30), 1500, 800, 10}});
    // July has no June before it: its first row counts from May's last.
    writeMonth(7, kZadixHistoryHeader, codes, {{at(7, 1, 0, 15), 10, 10, 10}, {at(7, 1, 0, 30), 12, 13, 14}});
    enum { AE, AEB, AEE, AET1, C1, C1B, C1E };
    const std::vector<std::wstring> names =
        zadixColumns({L"AE", L"AEB", L"AEE", L"AET1", L"C1", L"C1B", L"C1E"});

    const AnalyserLoadedRows may(names, XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0),
                                 XCDateTime(2024, 5, 2, 0, 0, 0, 0, 0));
    ASSERT_TRUE(may.loaded);
    ASSERT_EQ(2u, may.rows.size());
    EXPECT_EQ(XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0).toUnixSeconds(), may.rows[0].date.toUnixSeconds());
    struct Cell {
        size_t row;
        int column;
        bool present;
        double value;
    };
    const Cell mayCells[] = {
        {0, AE, true, 2500}, {0, AEB, true, 999998000}, {0, AEE, true, 500},  {0, AET1, false, 0},
        {0, C1, true, 15},   {0, C1B, true, 99999990},  {0, C1E, true, 5},    {1, AE, true, 1000},
        {1, AEB, true, 500}, {1, AEE, true, 1500},      {1, AET1, true, 300}, {1, C1, true, 5},
    };
    for (const Cell& c : mayCells) {
        SCOPED_TRACE(testing::Message() << "May row " << c.row << " column " << c.column);
        double v = -1;
        ASSERT_EQ(c.present, may.rows[c.row].number(static_cast<size_t>(c.column), v));
        if (c.present) {
            EXPECT_NEAR(c.value, v, 1e-6);
        }
    }

    const AnalyserLoadedRows july(names, XCDateTime(2024, 7, 1, 0, 0, 0, 0, 0),
                                  XCDateTime(2024, 7, 2, 0, 0, 0, 0, 0));
    ASSERT_EQ(2u, july.rows.size());
    double v = -1;
    EXPECT_FALSE(july.rows[0].number(AE, v)); // 1500 to 10: a reset
    ASSERT_TRUE(july.rows[0].number(AEB, v));
    EXPECT_NEAR(1500, v, 1e-9);
    ASSERT_TRUE(july.rows[0].number(C1, v)); // 10 to 10
    EXPECT_NEAR(0, v, 1e-9);
    ASSERT_TRUE(july.rows[1].number(AE, v));
    EXPECT_NEAR(2, v, 1e-9);
    ASSERT_TRUE(july.rows[1].number(C1, v));
    EXPECT_NEAR(4, v, 1e-9);
}

// Stored values and the values the file lacks: phase and line voltages
// from the general group's copies times the file's ratio (316 over 377 / 10,
// else over 317; 0 counts as 1), averages and three-phase sums derived in
// the instantaneous, maxima and minima blocks, VAI1 0 while NAPI1 is
// positive; a value with no stored source stays empty.
TEST_F(ZadixHistory, GeneralValuesRatiosAndDerivedValues) {
    const std::vector<unsigned> codes = {word(L"VI1"),   word(L"VI2"),   word(L"VI3"),  word(L"VI12"),
                                         word(L"API1"),  word(L"API2"),  word(L"API3"), word(L"APMX1"),
                                         word(L"APMX2"), word(L"APMX3"), word(L"VAI1"), word(L"NAPI1"),
                                         0x1000 + 56,    0x1000 + 1006};
    // May: ratio 400 / (80 / 10) = 50; June: 300 / 3 = 100 (no 377);
    // August: 316 is 0 and 317 is 2, so 1 / 2.
    writeMonth(5, "[[20780,2000],[310,900],[4412,400],[4413,4],[4473,80]]", codes,
               {{at(5, 1, 0, 15), 230, 231, 232, 400, 10, 20, 30, 11, 21, 31, 50, 0, 4, 7},
                {at(5, 1, 0, 30), 230, 231, 232, 400, 10, 20, 30, 11, 21, 31, 50, 3, 4, 7}});
    writeMonth(6, "[[20780,2000],[310,900],[4412,300],[4413,3]]", codes,
               {{at(6, 1, 0, 15), 230, 231, 232, 400, 10, 20, 30, 11, 21, 31, 50, 0, 4, 7}});
    writeMonth(8, "[[20780,2000],[310,900],[4412,0],[4413,2]]", codes,
               {{at(8, 1, 0, 15), 230, 231, 232, 400, 10, 20, 30, 11, 21, 31, 50, 0, 4, 7}});
    const std::vector<std::wstring> names =
        zadixColumns({L"VI1", L"VI2", L"VI12", L"VI", L"API", L"APMX", L"VAI1", L"VI23", L"APMN"});
    enum { VI1, VI2, VI12, VI, API, APMX, VAI1, VI23, APMN };

    // What a stored value reads as: the file's own scale of the record.
    auto read = [](const AnalyserLoadedRows& rows, size_t row, int column) {
        double v = -1;
        EXPECT_TRUE(rows.rows[row].number(static_cast<size_t>(column), v)) << "column " << column;
        return v;
    };
    const AnalyserLoadedRows may(names, XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0),
                                 XCDateTime(2024, 5, 2, 0, 0, 0, 0, 0));
    ASSERT_EQ(2u, may.rows.size());
    const double vi2 = read(may, 0, VI2);
    const double vi1 = read(may, 0, VI1);
    // VI2 has no copy: its own value; VI1 is the copy (4) times 50.
    EXPECT_NEAR(vi2 / 231 * 4 * 50, vi1, 1e-6);
    EXPECT_NEAR(vi2 / 231 * 7 * 50, read(may, 0, VI12), 1e-6);
    EXPECT_NEAR(vi2 / 231 * (230 + 231 + 232) / 3.0, read(may, 0, VI), 1e-6);
    const double api = read(may, 0, API);
    const double apmx = read(may, 0, APMX);
    EXPECT_NEAR(api / 60 * 63, apmx, 1e-6);
    EXPECT_GT(read(may, 0, VAI1), 0.0);
    EXPECT_EQ(0.0, read(may, 1, VAI1));
    double v = -1;
    EXPECT_FALSE(may.rows[0].number(VI23, v));
    EXPECT_FALSE(may.rows[0].number(APMN, v));

    const AnalyserLoadedRows june(names, XCDateTime(2024, 6, 1, 0, 0, 0, 0, 0),
                                  XCDateTime(2024, 6, 2, 0, 0, 0, 0, 0));
    ASSERT_EQ(1u, june.rows.size());
    EXPECT_NEAR(vi2 / 231 * 4 * 100, read(june, 0, VI1), 1e-6);
    const AnalyserLoadedRows august(names, XCDateTime(2024, 8, 1, 0, 0, 0, 0, 0),
                                    XCDateTime(2024, 8, 2, 0, 0, 0, 0, 0));
    ASSERT_EQ(1u, august.rows.size());
    EXPECT_NEAR(vi2 / 231 * 4 * 0.5, read(august, 0, VI1), 1e-6);
}

// Spectra: ARMA1 holds the current orders of L1 (order 2 from ARM2A1),
// ARMVN the voltage orders of the neutral (ARM2VN ... ARM50VN), in rising
// order, without the fundamental; a phase with no order stored gets none.
TEST_F(ZadixHistory, SpectraTakeTheOrdersOfTheirPhase) {
    const std::vector<unsigned> codes = {word(L"ARM1A1"), word(L"ARM2A1"),  word(L"ARM3A1"), word(L"ARM2A2"),
                                         word(L"ARM2VN"), word(L"ARM50VN"), word(L"ARM50AN")};
    writeMonth(5, kZadixHistoryHeader, codes, {{at(5, 1, 0, 15), 99, 21, 31, 22, 5, 6, 7}});
    const std::vector<std::wstring> names = zadixColumns({L"ARMA1", L"ARMVN", L"ARMAN", L"ARMV1"});
    const AnalyserLoadedRows loaded(names, XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0),
                                    XCDateTime(2024, 5, 2, 0, 0, 0, 0, 0));
    ASSERT_EQ(1u, loaded.rows.size());
    const AnalyserLoadedRows::Row& row = loaded.rows[0];
    EXPECT_EQ((std::vector<int>{2, 3}), row.orders(0));
    const std::vector<double> a1 = row.harmonics(0);
    ASSERT_EQ(2u, a1.size());
    EXPECT_NEAR(a1[0] / 21 * 31, a1[1], 1e-9);
    EXPECT_EQ((std::vector<int>{2, 50}), row.orders(1));
    EXPECT_EQ((std::vector<int>{50}), row.orders(2));
    EXPECT_TRUE(row.orders(3).empty());
    double v = -1;
    EXPECT_FALSE(row.number(3, v));
}

// Long-term flicker over a two-hour window of 10-minute short-term values
// (12 a full window): flag 1 while the window is short, 0 once full, 4 once
// a record is missing from it, 64 while a sample with flag bit 0 is in it;
// the value is the cube root of the mean cube.
TEST_F(ZadixHistory, FlickerWindowsCarryTheirFlagWord) {
    makeDriver(L"600");
    std::vector<std::vector<double>> rows;
    // Records every 10 minutes from 00:10 to 02:00 (rows 00:00 to 01:50),
    // none at 02:10, one at 02:20; the record at 00:40 has flag bit 0.
    for (int i = 1; i <= 12; ++i)
        rows.push_back({at(5, 1, i / 6, (i % 6) * 10), i * 10.0, i == 4 ? 1.0 : 0.0});
    rows.push_back({at(5, 1, 2, 20), 130, 0});
    writeMonth(5, "[[20780,2000],[310,600]]", {word(L"PST1"), 0x1000 + 366}, rows);
    const AnalyserLoadedRows loaded(zadixColumns({L"PLT1", L"PLT2"}), XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0),
                                    XCDateTime(2024, 5, 1, 3, 0, 0, 0, 0));
    ASSERT_EQ(13u, loaded.rows.size());
    double first = 0;
    int flags = -1;
    ASSERT_TRUE(zadixFlicker(loaded.rows[0], 0, first, flags));
    EXPECT_EQ(1, flags);
    struct Expected {
        size_t row;
        int flags;
        // Cube root of the mean cube of the window's values, in units of the
        // first value.
        double relative;
    };
    const Expected cases[] = {
        {2, 1, std::cbrt((1 + 8 + 27) / 3.0)},
        {3, 1 | 64, std::cbrt((1 + 8 + 27 + 64) / 4.0)},
        {11, 64, std::cbrt(6084.0 / 12)},
        // 02:10: 00:00 and 00:10 left the window, 02:00 is missing.
        {12, 1 | 4 | 64, std::cbrt((6084.0 - 1 - 8 + 2197) / 11)},
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(testing::Message() << "row " << e.row);
        double value = 0;
        ASSERT_TRUE(zadixFlicker(loaded.rows[e.row], 0, value, flags));
        EXPECT_EQ(e.flags, flags);
        EXPECT_NEAR(e.relative, value / first, 1e-9);
    }
    EXPECT_EQ(XCDateTime(2024, 5, 1, 2, 10, 0, 0, 0).toUnixSeconds(), loaded.rows[12].date.toUnixSeconds());
    // PLT2 has no PST2 in the file.
    EXPECT_FALSE(zadixFlicker(loaded.rows[0], 1, first, flags));
}

// A driver whose store period is 0 (a device's or a document's) computes
// its flicker without dividing by it.
TEST_F(ZadixHistory, FlickerWithoutStorePeriodDoesNotDivideByZero) {
    writeMonth(5, "[[20780,2000],[310,600]]", {word(L"PST1")},
               {{at(5, 1, 0, 10), 10}, {at(5, 1, 0, 20), 20}});
    driver->setSavePeriod(XCTimeSpan(0, 0, 0, 0, 0, 0));
    const AnalyserLoadedRows loaded(zadixColumns({L"PLT1"}), XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0),
                                    XCDateTime(2024, 5, 1, 3, 0, 0, 0, 0));
    ASSERT_EQ(2u, loaded.rows.size());
    double value = 0;
    int flags = 0;
    ASSERT_TRUE(zadixFlicker(loaded.rows[1], 0, value, flags));
    EXPECT_EQ(2, flags & 3);
}

// Quality events of the evq files: each in the columns of its phase only;
// the levels relative to the phase's nominal, square-rooted in the newer
// layout (345-348, 363-365) and as stored in the older one (382-385,
// 386-388); the duration from the sample count and length.
TEST_F(ZadixHistory, QualityEventsFillTheColumnsOfTheirPhase) {
    // Event word: type 3, phase bits 1 (L2), end forced.
    const double word2 = 3 + (1 << 12) + (1 << 11);
    writeMonth(
        5, "[[20780,2000],[4459,100],[4460,400],[4461,100]]",
        {0x1000 + 342, 0x1000 + 343, 0x1000 + 344, 0x1000 + 345, 0x1000 + 346, 0x1000 + 347, 0x1000 + 348},
        {{at(5, 1, 10, 0), word2, 50, 30, 100, 1, 64, 36}, {at(5, 1, 11, 0), 1, 50, 0, 9, 25, 1, 1}}, 1);
    writeMonth(6, "[[20780,2000],[4482,200]]",
               {0x1000 + 342, 0x1000 + 382, 0x1000 + 383, 0x1000 + 384, 0x1000 + 385},
               {{at(6, 1, 10, 0), 2, 150, 1, 100, 50}}, 1);
    const std::vector<std::wstring> names = zadixColumns({L"HEVQ1", L"HEVQ2", L"HEVQ3", L"DEVQ2"});
    const AnalyserLoadedRows may(names, XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0),
                                 XCDateTime(2024, 5, 2, 0, 0, 0, 0, 0));
    ASSERT_EQ(2u, may.rows.size());
    const XCValueComplexEVQ* l2 = zadixEvent(may.rows[0], 1);
    ASSERT_NE(nullptr, l2);
    EXPECT_EQ(nullptr, zadixEvent(may.rows[0], 0));
    EXPECT_EQ(nullptr, zadixEvent(may.rows[0], 2));
    ASSERT_NE(nullptr, zadixEvent(may.rows[0], 3));
    EXPECT_EQ(2, l2->phase);
    EXPECT_EQ(3, l2->eventType);
    EXPECT_EQ(1, l2->endForced);
    // sqrt(100 / 400) x 100, sqrt(64 / 400) x 100, sqrt(36 / 400) x 100.
    EXPECT_NEAR(50.0, l2->value, 1e-9);
    EXPECT_NEAR(40.0, l2->averageValue, 1e-9);
    EXPECT_NEAR(30.0, l2->previousValue, 1e-9);
    // 30 / (50 / 5) x 1000 ms.
    EXPECT_NEAR(3000.0, l2->duration, 1e-9);
    // Type 1 on L1 takes the short event's level (346): sqrt(25 / 100) x
    // 100; no length: 0.
    const XCValueComplexEVQ* l1 = zadixEvent(may.rows[1], 0);
    ASSERT_NE(nullptr, l1);
    EXPECT_NEAR(50.0, l1->value, 1e-9);
    EXPECT_EQ(0.0, l1->duration);
    EXPECT_EQ(0, l1->endForced);

    const AnalyserLoadedRows june(names, XCDateTime(2024, 6, 1, 0, 0, 0, 0, 0),
                                  XCDateTime(2024, 6, 2, 0, 0, 0, 0, 0));
    ASSERT_EQ(1u, june.rows.size());
    const XCValueComplexEVQ* old = zadixEvent(june.rows[0], 0);
    ASSERT_NE(nullptr, old);
    // Type 2: level 382 over nominal 386, not square-rooted.
    EXPECT_NEAR(75.0, old->value, 1e-9);
    EXPECT_NEAR(50.0, old->averageValue, 1e-9);
    EXPECT_NEAR(25.0, old->previousValue, 1e-9);
}

namespace {

// An event record set over named columns: the texts of each row.
class ZadixEventSet : public EventHistoryRecordSet {
public:
    class TextRow : public Row {
    public:
        void addValue(int column, const XCValue& value) override {
            texts[column].push_back(value.getType() == XCValue::TypeString ? std::string(value.getString())
                                                                           : std::string("?"));
        }
        std::map<int, std::vector<std::string>> texts;
    };
    explicit ZadixEventSet(std::vector<std::wstring> names) : names(std::move(names)) {}
    int indexOfVariable(const XCWString& name) const override {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name.data())
                return static_cast<int>(i);
        return -1;
    }
    Row* findOrInsertRecord(const XCDateTime& time) override { return &rows[time.toUnixSeconds()]; }
    std::map<long long, TextRow> rows;
    std::vector<std::wstring> names;
};

} // namespace

// The event query reads the eva files of each month of the period into the
// TEVE column; a set without that column gets nothing.
TEST_F(ZadixHistory, EventQueryReadsTheMonthsEvaTexts) {
    auto writeEva = [&](const std::string& relative, const std::string& records) {
        data.get()->writeFile("Data/" + relative.substr(0, relative.rfind('/')) + "/.folder", "");
        const std::string json =
            R"({"name": "DrvZADIX", "version": "1", "device": "Z", "records": )" + records + "}";
        return runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/event_file.py", "write", "eva",
                           data->at(relative)},
                          json)
                   .exitCode == 0;
    };
    ASSERT_TRUE(writeEva("2024/05/Zx 05-2024.eva",
                         R"([["2024-05-30 09:00:00", 1, 2], ["2024-05-31 10:00:00", 1, 3]])"));
    ASSERT_TRUE(writeEva("2024/06/Zx 06-2024.eva", R"([["2024-06-01 08:00:00", 1, 4]])"));
    ZadixEventSet set({L"Zx.TEVE"});
    EXPECT_TRUE(driver->queryEventHistory(set, XCDateTime(2024, 5, 31, 0, 0, 0, 0, 0),
                                          XCDateTime(2024, 6, 2, 0, 0, 0, 0, 0)));
    ASSERT_EQ(2u, set.rows.size());
    const long long may31 = XCDateTime(2024, 5, 31, 10, 0, 0, 0, 0).toUnixSeconds();
    const long long june1 = XCDateTime(2024, 6, 1, 8, 0, 0, 0, 0).toUnixSeconds();
    ASSERT_EQ(1u, set.rows.count(may31));
    ASSERT_EQ(1u, set.rows.count(june1));
    EXPECT_FALSE(set.rows[may31].texts[0].empty());
    EXPECT_NE(set.rows[may31].texts[0], set.rows[june1].texts[0]);

    ZadixEventSet other({L"Other.TEVE"});
    EXPECT_FALSE(driver->queryEventHistory(other, XCDateTime(2024, 5, 31, 0, 0, 0, 0, 0),
                                           XCDateTime(2024, 6, 2, 0, 0, 0, 0, 0)));
    EXPECT_TRUE(other.rows.empty());
}
