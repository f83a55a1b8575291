// The GEPED serial driver's history through a record set, over month files
// written by the independent writer of tests/peers (std_file.py): plain
// values and their derived forms, energies, harmonics, daily maxima,
// waveforms, long-term flicker and quality events.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../framework/StdMonthWriter.h"
#include "../framework/StoreTestSupport.h"
#include "../panel_analysers/AnalyserLoadedRows.h"
#include "drivers/quality_analysers/XCDriverDeviceGEPED.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCValueComplexEVQ.h"
#include "model/values/XCValueComplexFO.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

// The name and record period (600 s) of the analyser's month files.
const char kGepedHistoryHeader[] = "[[20780,2000],[310,600]";

class GepedHistory : public ::testing::Test {
protected:
    void SetUp() override {
        events.reset(new XCSystemEventsServer());
        initLogSystem(L"NONE", L"", nullptr);
        data.reset(new DataFolder());
        driver.reset(new XCDriverDeviceGEPED(0));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"G1");
        e->setChildText(L"name", L"Gq");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"600");
        ASSERT_EQ(1, driver->loadConfig(e));
        driver->registerName();
    }
    void TearDown() override {
        driver.reset();
        data.reset();
        events.reset();
    }
    // The record code word (store type and code) of a variable.
    unsigned word(const wchar_t* name) {
        XCVSVariable* v = driver->findVariable(name);
        XCVSStoreInfo* store = v ? v->getStoreInfo() : nullptr;
        EXPECT_NE(nullptr, store) << "not stored";
        return store ? static_cast<unsigned>(store->getStoreType() | store->getStoreCode()) : 0u;
    }
    // A month file of June 2026 of the kind: the header items after the
    // name and period, the record codes after the date, one row per record.
    void writeJune(unsigned kind, const std::string& moreHeader, const std::vector<unsigned>& codes,
                   const std::vector<std::vector<double>>& rows) {
        writeStdMonth(*driver, 2026, 6, "GEPEDSTD", kGepedHistoryHeader + moreHeader + "]", codes, rows,
                      kind);
    }
    // A month file of June 2026 of the kind from the writer's JSON.
    void writeJuneJson(unsigned kind, const std::string& json) {
        wchar_t path[1024];
        driver->getDataFilePath(path, 1024, XCDateTime(2026, 6, 1, 0, 0, 0, 0, 0), kind);
        XCString narrow;
        wideToUtf8(narrow, XCWString(path));
        const std::string host = XCHostPath::map(narrow.data());
        std::filesystem::create_directories(host.substr(0, host.rfind('/')));
        const ProgramResult w =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", host}, json);
        ASSERT_EQ(0, w.exitCode) << w.output;
    }
    static double at(int day, int hour, int minute, int second = 0) {
        return static_cast<double>(stdMonthPackedDate(2026, 6, day, hour, minute)) + second;
    }
    static std::vector<std::wstring> columns(std::initializer_list<const wchar_t*> names) {
        std::vector<std::wstring> out;
        for (const wchar_t* n : names)
            out.push_back(std::wstring(L"Gq.") + n);
        return out;
    }
    static const AnalyserLoadedRows::Row* rowAt(const AnalyserLoadedRows& loaded, const XCDateTime& t) {
        for (const AnalyserLoadedRows::Row& r : loaded.rows)
            if (r.date.toUnixSeconds() == t.toUnixSeconds())
                return &r;
        return nullptr;
    }
    template <class Payload>
    static const Payload* payload(const AnalyserLoadedRows::Row* row, size_t column) {
        if (!row || column >= row->cells.size() || !row->cells[column].isSet)
            return nullptr;
        return dynamic_cast<const Payload*>(row->cells[column].value.getComplex());
    }

    std::unique_ptr<XCSystemEventsServer> events;
    std::unique_ptr<DataFolder> data;
    std::unique_ptr<XCDriverDeviceGEPED> driver;
};

const unsigned kGepedDouble = 0x7000;

} // namespace

// Rows at the start of each record's period, the seconds cut to a multiple
// of 5; the voltages on the general group's scale times the file's ratio;
// the unbalances from their components, as absolute values up to 100; no row
// at the period's end.
TEST_F(GepedHistory, RecordValuesAtThePeriodsStartWithTheirDerivedForms) {
    // Header 316 = 4 and 317 = 2: ratio 2. Record variables: VI1's own, 56
    // (phase 1 on the general scale), 800, 801, and the harmonic distortion
    // of phase 1 as stored.
    writeJune(0, ",[28988,4],[28989,2]",
              {word(L"VI1"), kGepedDouble | 56, kGepedDouble | 800, kGepedDouble | 801},
              {{at(1, 10, 10, 7), 1.0, 115.0, 230.0, -4.6},
               {at(1, 10, 20), 2.0, 116.0, 230.0, 300.0},
               {at(1, 10, 30), 3.0, 117.0, 0.0, 1.0},
               {at(1, 10, 40), 4.0, 118.0, 230.0, 1.0}});
    enum { VI1, KDV };
    const AnalyserLoadedRows loaded(columns({L"VI1", L"KDV"}), XCDateTime(2026, 6, 1, 10, 0, 0, 0, 0),
                                    XCDateTime(2026, 6, 1, 10, 30, 0, 0, 0));
    ASSERT_TRUE(loaded.loaded);
    struct Case {
        int minute, second;
        bool present;
        double vi1, kdv; // kdv < 0: no value
    } cases[] = {
        {0, 5, true, 230.0, 2.0},    // 10:10:07 less 600 s, cut to 10:00:05
        {10, 0, true, 232.0, 100.0}, // limited to 100
        {20, 0, true, 234.0, -1},    // 800 at 0: no unbalance
        {30, 0, false, 0, 0},        // at `to`: not read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minute);
        const AnalyserLoadedRows::Row* row =
            rowAt(loaded, XCDateTime(2026, 6, 1, 10, c.minute, c.second, 0, 0));
        ASSERT_EQ(c.present, row != nullptr);
        if (!row)
            continue;
        double v = 0;
        ASSERT_TRUE(row->number(VI1, v));
        EXPECT_DOUBLE_EQ(c.vi1, v);
        EXPECT_EQ(c.kdv >= 0, row->number(KDV, v));
        if (c.kdv >= 0) {
            EXPECT_NEAR(c.kdv, v, 1e-9);
        }
    }
    EXPECT_EQ(3u, loaded.rows.size());
}

// Energies of the STD file (the analyser has no WAT file): the consumption per record across the counter's
// wrap at 2,000,000 (10 below it, then 15, gives 26), no value for a
// counter that fell from below the wrap, the next record counting from
// there; the readings at the period's beginning and end.
TEST_F(GepedHistory, EnergiesCountAcrossTheWrap) {
    writeJune(0, "", {word(L"AE")},
              {{at(1, 10, 10), 1999990.0},
               {at(1, 10, 20), 15.0},
               {at(1, 10, 30), 1000.0},
               {at(1, 10, 40), 900.0},
               {at(1, 10, 50), 950.0}});
    enum { AE, AEB, AEE };
    // From the second record on: the first one is the counter before it.
    const AnalyserLoadedRows loaded(columns({L"AE", L"AEB", L"AEE"}), XCDateTime(2026, 6, 1, 10, 10, 0, 0, 0),
                                    XCDateTime(2026, 6, 1, 11, 0, 0, 0, 0));
    ASSERT_TRUE(loaded.loaded);
    struct Case {
        int minute;
        bool hasAe;
        double ae, aeb, aee;
    } cases[] = {{10, true, 26, 1999990, 15},
                 {20, true, 985, 15, 1000},
                 {30, false, 0, 1000, 900},
                 {40, true, 50, 900, 950}};
    // Shown in thousands of the stored unit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minute);
        const AnalyserLoadedRows::Row* row = rowAt(loaded, XCDateTime(2026, 6, 1, 10, c.minute, 0, 0, 0));
        ASSERT_NE(nullptr, row);
        double v = 0;
        EXPECT_EQ(c.hasAe, row->number(AE, v));
        if (c.hasAe) {
            EXPECT_NEAR(c.ae, v * 1000, 1e-6);
        }
        ASSERT_TRUE(row->number(AEB, v));
        EXPECT_NEAR(c.aeb, v * 1000, 1e-6);
        ASSERT_TRUE(row->number(AEE, v));
        EXPECT_NEAR(c.aee, v * 1000, 1e-6);
    }
    EXPECT_EQ(4u, loaded.rows.size());
}

// Spectra from the orders stored per phase (the fundamental left out),
// daily maxima at their own time cut to 5 s, and a waveform of 128 samples
// spread over one cycle of 50 Hz, scaled by its phase's factor.
TEST_F(GepedHistory, SpectraMaximaAndWaveforms) {
    // Header 367 = 2: the first voltage's factor; 302 = 0 counts as 50 Hz.
    // The harmonics are kept in tenths.
    std::string samples;
    for (int i = 0; i < 128; ++i)
        samples += (i ? "," : "") + std::to_string(i - 64);
    const std::vector<unsigned> codes = {
        4409, word(L"ARM1V1"), word(L"ARM2V1"), word(L"ARM3V1"), word(L"ARM2V2"), 0xE800};
    std::string json =
        "{\"name\":\"GEPEDSTD\",\"version\":\"1.0\",\"header\":" + std::string(kGepedHistoryHeader) +
        ",[29039,2],[20782,0]],\"records\":{\"codes\":[";
    for (size_t i = 0; i < codes.size(); ++i)
        json += (i ? "," : "") + std::to_string(codes[i]);
    json += "],\"rows\":[[" + std::to_string(stdMonthPackedDate(2026, 6, 1, 10, 10)) + ",1000,25,15,90,[" +
            samples + "]]]}}";
    wchar_t path[1024];
    driver->getDataFilePath(path, 1024, XCDateTime(2026, 6, 1, 0, 0, 0, 0, 0), 0);
    XCString narrow;
    wideToUtf8(narrow, XCWString(path));
    const std::string host = XCHostPath::map(narrow.data());
    std::filesystem::create_directories(host.substr(0, host.rfind('/')));
    const ProgramResult w =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", host}, json);
    ASSERT_EQ(0, w.exitCode) << w.output;

    enum { ARMV1, ARMV2, FOV1, FOV2 };
    const AnalyserLoadedRows loaded(columns({L"ARMV1", L"ARMV2", L"FOV1", L"FOV2"}),
                                    XCDateTime(2026, 6, 1, 10, 0, 0, 0, 0),
                                    XCDateTime(2026, 6, 1, 11, 0, 0, 0, 0));
    ASSERT_EQ(1u, loaded.rows.size());
    const AnalyserLoadedRows::Row& row = loaded.rows[0];
    EXPECT_EQ(XCDateTime(2026, 6, 1, 10, 0, 0, 0, 0).toUnixSeconds(), row.date.toUnixSeconds());
    EXPECT_EQ((std::vector<int>{2, 3}), row.orders(ARMV1));
    EXPECT_EQ((std::vector<double>{2.5, 1.5}), row.harmonics(ARMV1));
    EXPECT_EQ((std::vector<double>{9.0}), row.harmonics(ARMV2));
    const XCValueComplexFO* wave = payload<XCValueComplexFO>(&row, FOV1);
    ASSERT_NE(nullptr, wave);
    ASSERT_EQ(128u, wave->values.size());
    EXPECT_DOUBLE_EQ(-128.0, wave->values[0]);
    EXPECT_DOUBLE_EQ(126.0, wave->values[127]);
    EXPECT_DOUBLE_EQ(0.15625, wave->abscissae[1]);
    EXPECT_DOUBLE_EQ(127 * 0.15625, wave->abscissae[127]);
    // No samples of the second voltage in the file: no cell.
    EXPECT_EQ(nullptr, payload<XCValueComplexFO>(&row, FOV2));

    writeJune(2, "", {word(L"ARM2MXCV1"), word(L"ARM3MXCV1"), word(L"ARM2MXPV1")},
              {{at(2, 0, 0, 7), 40, 50, 60}});
    const AnalyserLoadedRows daily(columns({L"ARMMXCV1", L"ARMMXPV1"}), XCDateTime(2026, 6, 2, 0, 0, 0, 0, 0),
                                   XCDateTime(2026, 6, 3, 0, 0, 0, 0, 0));
    ASSERT_EQ(1u, daily.rows.size());
    EXPECT_EQ(XCDateTime(2026, 6, 2, 0, 0, 5, 0, 0).toUnixSeconds(), daily.rows[0].date.toUnixSeconds());
    EXPECT_EQ((std::vector<double>{4.0, 5.0}), daily.rows[0].harmonics(0));
    EXPECT_EQ((std::vector<int>{2}), daily.rows[0].orders(1));
}

// One record holding plain values, harmonics and a waveform, stored a few
// seconds after its period's end (10:10:07, period 600 s), is one row:
// every column at the start of its period, cut to 5 s (10:00:05).
TEST_F(GepedHistory, ARecordsValuesHarmonicsAndWaveformShareOneRow) {
    std::string samples;
    for (int i = 0; i < 128; ++i)
        samples += (i ? "," : "") + std::to_string(i - 64);
    // 4409: the record's date.
    const std::vector<unsigned> codes = {
        4409, word(L"VI1"), word(L"ARM1V1"), word(L"ARM2V1"), word(L"ARM3V1"), 0xE800};
    std::string json =
        "{\"name\":\"GEPEDSTD\",\"version\":\"1.0\",\"header\":" + std::string(kGepedHistoryHeader) +
        ",[29039,2],[20782,0]],\"records\":{\"codes\":[";
    for (size_t i = 0; i < codes.size(); ++i)
        json += (i ? "," : "") + std::to_string(codes[i]);
    json += "],\"rows\":[[" + std::to_string(stdMonthPackedDate(2026, 6, 1, 10, 10) + 7) +
            ",230,1000,25,15,[" + samples + "]]]}}";
    writeJuneJson(0, json);
    enum { VI1, ARMV1, FOV1 };
    const AnalyserLoadedRows loaded(columns({L"VI1", L"ARMV1", L"FOV1"}),
                                    XCDateTime(2026, 6, 1, 10, 0, 0, 0, 0),
                                    XCDateTime(2026, 6, 1, 11, 0, 0, 0, 0));
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(1u, loaded.rows.size());
    const AnalyserLoadedRows::Row& row = loaded.rows[0];
    EXPECT_EQ(XCDateTime(2026, 6, 1, 10, 0, 5, 0, 0).toUnixSeconds(), row.date.toUnixSeconds());
    double v = 0;
    EXPECT_TRUE(row.number(VI1, v));
    EXPECT_EQ((std::vector<double>{2.5, 1.5}), row.harmonics(ARMV1));
    const XCValueComplexFO* wave = payload<XCValueComplexFO>(&row, FOV1);
    ASSERT_NE(nullptr, wave);
    EXPECT_EQ(128u, wave->values.size());
}

// Long-term flicker from twelve short-term values of two hours: quality 0;
// from eleven: 1. A file keeping PLT itself is read as it is.
TEST_F(GepedHistory, LongTermFlickerFromTheShortTermValues) {
    std::vector<std::vector<double>> rows;
    // PST1 every 10 minutes from 00:10 to 02:00 (rows 00:00 to 01:50), all 1
    // (kept in hundredths).
    for (int i = 1; i <= 12; ++i)
        rows.push_back({at(1, i / 6, (i % 6) * 10), 100});
    writeJune(0, "", {word(L"PST1")}, rows);
    const AnalyserLoadedRows loaded(columns({L"PLT1"}), XCDateTime(2026, 6, 1, 1, 40, 0, 0, 0),
                                    XCDateTime(2026, 6, 1, 2, 0, 0, 0, 0));
    ASSERT_EQ(2u, loaded.rows.size());
    struct Case {
        size_t row;
        int flags;
    } cases[] = {{0, 1}, {1, 0}}; // 01:40: eleven values; 01:50: twelve
    for (const Case& c : cases) {
        const XCValueComplex* plt =
            loaded.rows[c.row].cells[0].isSet ? loaded.rows[c.row].cells[0].value.getComplex() : nullptr;
        ASSERT_NE(nullptr, plt);
        EXPECT_EQ(XCValueComplex::KindPlain, plt->getKind());
        EXPECT_DOUBLE_EQ(1.0, plt->number);
        EXPECT_EQ(c.flags, plt->flags);
    }
    // A set-up with a store period of 0 expects no value in a window: the
    // values are still computed, marked as more than a full window.
    driver->setSavePeriod(XCTimeSpan());
    const AnalyserLoadedRows zero(columns({L"PLT1"}), XCDateTime(2026, 6, 1, 1, 40, 0, 0, 0),
                                  XCDateTime(2026, 6, 1, 2, 0, 0, 0, 0));
    ASSERT_EQ(2u, zero.rows.size());
    for (const AnalyserLoadedRows::Row& row : zero.rows) {
        const XCValueComplex* plt = row.cells[0].isSet ? row.cells[0].value.getComplex() : nullptr;
        ASSERT_NE(nullptr, plt);
        EXPECT_DOUBLE_EQ(1.0, plt->number);
        EXPECT_EQ(2, plt->flags);
    }
}

// Quality events of the EVQ file in the columns of their phase: the levels
// in percent of the phase's nominal value (square-rooted in the newer
// layout), the duration from the half cycles; a waveform column only with
// the record's voltage samples.
TEST_F(GepedHistory, QualityEventsInTheColumnsOfTheirPhase) {
    // Header 365 = 4 (nominal of phase 3). Descriptor 0x2001: phase index 2,
    // kind 1; 346 = 1 (value 1 for kind 1), 347 = 0.25, 348 absent; 343 =
    // 500 and 344 = 10: 10 / 100 s = 100 ms.
    writeJune(
        1, ",[29037,4]",
        {kGepedDouble | 342, kGepedDouble | 346, kGepedDouble | 347, kGepedDouble | 343, kGepedDouble | 344},
        {{at(1, 10, 0), 0x2001, 1.0, 0.25, 500, 10}, {at(1, 10, 5), 0x0002, 1.0, 1.0, 0, 10}});
    enum { HEVQ1, HEVQ3, DEVQ3, VEVQ3 };
    const AnalyserLoadedRows loaded(columns({L"HEVQ1", L"HEVQ3", L"DEVQ3", L"VEVQ3"}),
                                    XCDateTime(2026, 6, 1, 9, 0, 0, 0, 0),
                                    XCDateTime(2026, 6, 1, 11, 0, 0, 0, 0));
    ASSERT_TRUE(loaded.loaded);
    const AnalyserLoadedRows::Row* third = rowAt(loaded, XCDateTime(2026, 6, 1, 10, 0, 0, 0, 0));
    ASSERT_NE(nullptr, third);
    EXPECT_EQ(nullptr, payload<XCValueComplexEVQ>(third, HEVQ1));
    EXPECT_EQ(nullptr, payload<XCValueComplexEVQ>(third, VEVQ3)); // no samples
    for (int column : {HEVQ3, DEVQ3}) {
        const XCValueComplexEVQ* e = payload<XCValueComplexEVQ>(third, column);
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(3, e->phase);
        EXPECT_EQ(1, e->eventType);
        EXPECT_DOUBLE_EQ(50.0, e->value);        // sqrt(1 / 4) x 100
        EXPECT_DOUBLE_EQ(25.0, e->averageValue); // sqrt(0.25 / 4) x 100
        EXPECT_DOUBLE_EQ(0.0, e->previousValue); // absent
        EXPECT_DOUBLE_EQ(100.0, e->duration);
    }
    // Phase 1, with 343 at 0: no duration, never a division by zero.
    const AnalyserLoadedRows::Row* first = rowAt(loaded, XCDateTime(2026, 6, 1, 10, 5, 0, 0, 0));
    const XCValueComplexEVQ* e = payload<XCValueComplexEVQ>(first, HEVQ1);
    ASSERT_NE(nullptr, e);
    EXPECT_DOUBLE_EQ(0.0, e->duration);
    EXPECT_EQ(nullptr, payload<XCValueComplexEVQ>(first, HEVQ3));
}

// The voltage of a quality event (VEVQ) from the record's samples: blocks
// placed before the event (mode 0), at its start (1), ending with it (2)
// and after it (3), one point per half cycle of the EVQ period (10 ms), on
// the phase's scale; the word equal to the block size (896) ends them. A
// block announcing more words than remain is not read.
TEST_F(GepedHistory, EventVoltageFromTheRecordsSampleBlocks) {
    // 14 words, 30 bytes with the block's end marker and check byte.
    const int size = 30;
    const std::vector<int> words = {2,    100, 200, 0x4001, 300, 0x8001 - 0x10000, 400, 0xC001 - 0x10000, 500,
                                    size, 1,   7,   3,      9};
    std::string list;
    for (size_t i = 0; i < words.size(); ++i)
        list += (i ? "," : "") + std::to_string(words[i]);
    // Header 369 = 2: the third voltage's factor; 489 = 1: voltage
    // samples. Descriptor 0x2001: phase 3, kind 1; 343 = 500 and 344 = 10:
    // 100 ms. The second record has its samples cut short.
    const std::string date = std::to_string(stdMonthPackedDate(2026, 6, 1, 10, 0));
    const std::string later = std::to_string(stdMonthPackedDate(2026, 6, 1, 10, 5));
    writeJuneJson(1, std::string("{\"name\":\"GEPEDEVQ\",\"version\":\"1.0\",\"header\":") +
                         kGepedHistoryHeader +
                         ",[29041,2],[29161,1]],\"records\":{\"codes\":[4409,29014,29015,"
                         "29016,4992],\"rows\":[[" +
                         date + ",8193,500,10,0],[" + later + ",8193,500,10,0]],\"extras\":[{\"voltage\":[" +
                         list + "]},{\"voltage\":[5,1,2]}]}}");
    enum { VEVQ3, VEVQ1 };
    const AnalyserLoadedRows loaded(columns({L"VEVQ3", L"VEVQ1"}), XCDateTime(2026, 6, 1, 9, 0, 0, 0, 0),
                                    XCDateTime(2026, 6, 1, 11, 0, 0, 0, 0));
    ASSERT_TRUE(loaded.loaded);
    const XCDateTime t(2026, 6, 1, 10, 0, 0, 0, 0);
    const AnalyserLoadedRows::Row* row = rowAt(loaded, t);
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(nullptr, payload<XCValueComplexEVQ>(row, VEVQ1));
    const XCValueComplexEVQ* e = payload<XCValueComplexEVQ>(row, VEVQ3);
    ASSERT_NE(nullptr, e);
    EXPECT_DOUBLE_EQ(100.0, e->duration);
    struct Point {
        double ms, value;
    } points[] = {{-20, 200}, {-10, 400}, {0, 600}, {90, 800}, {100, 1000}};
    ASSERT_EQ(5u, e->profileValues.size());
    ASSERT_EQ(5u, e->profileTimes.size());
    for (size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_DOUBLE_EQ(points[k].value, e->profileValues[k]);
        EXPECT_DOUBLE_EQ(points[k].ms, (e->profileTimes[k] - t).getTotalMilliseconds());
    }
    // Five samples announced, two present: the event without points.
    const AnalyserLoadedRows::Row* cut = rowAt(loaded, XCDateTime(2026, 6, 1, 10, 5, 0, 0, 0));
    ASSERT_NE(nullptr, cut);
    e = payload<XCValueComplexEVQ>(cut, VEVQ3);
    ASSERT_NE(nullptr, e);
    EXPECT_TRUE(e->profileValues.empty());
}
