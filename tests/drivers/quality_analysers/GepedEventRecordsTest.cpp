// The GEPEDEOLICO analyser's quality events over files written by the
// independent writer of tests/peers (std_file.py, with sample blocks): the
// refinement of a sag's start and end from its waveform, and the history of
// the TCP analyser (extended events, event waveforms, harmonics and
// energies from its month files).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../framework/StdMonthWriter.h"
#include "../framework/StoreTestSupport.h"
#include "../panel_analysers/AnalyserLoadedRows.h"
#include "datafiles/XCStdExtraValueSamples.h"
#include "datafiles/XCStdFile.h"
#include "drivers/quality_analysers/GepedEventRecords.h"
#include "drivers/tcp/XCDriverTCPDeviceGEPEDEolico.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCValueComplexXEVQ.h"
#include "model/values/XCValueComplexXFO.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

// Record and header codes (type bits and item) of the analyser's EVQ files.
const unsigned kGepedEvDate = 0x1139, kGepedEvBlockSize = 0x1380;
const unsigned kGepedEvDouble = 0x7000;

// One cycle of a sine in 32 samples, as many cycles as asked.
std::string gepedEvSine(double amplitude, int samples) {
    std::string out = "[";
    for (int i = 0; i < samples; ++i)
        out += (i ? "," : "") +
               std::to_string(static_cast<int>(std::lround(amplitude * std::sin(2 * M_PI * i / 32.0))));
    return out + "]";
}

// Writes an STD-format file with the writer of tests/peers.
void gepedEvWrite(const std::string& host, const std::string& json) {
    std::filesystem::create_directories(host.substr(0, host.rfind('/')));
    const ProgramResult w =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", host}, json);
    ASSERT_EQ(0, w.exitCode) << w.output;
}

} // namespace

// The start of a sag moves a quarter cycle (5 ms at 50 Hz) earlier when the
// cycle before it was already below the sag level (230 V x T %); its
// duration shortens by as much when the cycle after its end is back above
// it. Numbers from the file that would put a window outside the samples or
// divide by zero, and fields that hold the no-value mark (read as NaN), leave
// the record as it is.
TEST(GepedEventRefinement, MovesTheStartAndEndOfASagByAQuarterCycle) {
    XCSystemEventsServer events;
    initLogSystem(L"NONE", L"", nullptr);
    DataFolder data;
    // Three cycles of 32 samples (b = 6 half cycles); a = 1 puts the start
    // window on samples 8 to 39.
    struct Case {
        const char* what;
        int descriptor;
        double a, b;
        int level;            // header 340: the sag level in tenths of a percent
        double first, second; // amplitudes of channels 1 and 2
        double duration;
        bool moved;
        double refined;
        int samples = 96; // per channel
        // The descriptor's JSON number in place of `descriptor`, and further
        // header entries ([code, number], ...).
        const char* descriptorJson = nullptr;
        const char* header = "";
    } cases[] = {
        {"below the level before and after", 0x0001, 1, 6, 900, 100, 100, 20, true, 25},
        {"the second phase back at the end", 0x0011, 1, 6, 900, 100, 325, 20, true, 20},
        {"another kind of event", 0x0012, 1, 6, 900, 100, 325, 20, false, 20},
        {"no level: the end always shortens", 0x0001, 1, 6, 0, 100, 100, 20, false, 15},
        {"end window past the samples", 0x0001, 1, 6, 900, 325, 325, 40, false, 40},
        {"the analyser marked the end", 0x0401, 1, 6, 900, 325, 325, 20, false, 20},
        {"start window before the samples", 0x0001, 0.2, 6, 900, 100, 100, 20, false, 20},
        {"start window past the samples", 0x0001, 6, 6, 900, 100, 100, 20, false, 20},
        {"no half cycles in the block", 0x0001, 1, 0, 900, 100, 100, 20, false, 20},
        {"no samples in the block", 0x0001, 1, 6, 900, 100, 100, 20, false, 20, 0},
        {"no descriptor (the no-value mark)", 0, 1, 6, 900, 100, 100, 20, false, 20, 96, "NaN"},
        // Header 302 (a double: 0x712E) the frequency, 320 (0x7140) the
        // power of ten of the voltages.
        {"no frequency (the no-value mark)", 0x0001, 1, 6, 900, 100, 100, 20, false, 20, 96, nullptr,
         ",[28974,NaN]"},
        {"a frequency below zero", 0x0001, 1, 6, 900, 100, 100, 20, false, 20, 96, nullptr, ",[28974,-500]"},
        {"no voltage power of ten (the no-value mark)", 0x0001, 1, 6, 900, 100, 100, 20, false, 20, 96,
         nullptr, ",[28992,NaN]"},
    };
    const XCDateTime start(2026, 6, 1, 10, 0, 0, 3, 0);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "q" + std::to_string(n++) + ".evq";
        // Headers: year base, sample blocks (489 = 2), the nominals of
        // phases 1 and 2 as squares (363, 364) with their factors (367,
        // 368), the sag level (340).
        const double d = c.a + 0.5;
        gepedEvWrite(
            data.at(name),
            "{\"name\":\"GEPEDEVQ\",\"version\":\"1.0\",\"header\":[[20780,2000],[29161,2],[29035,52900],"
            "[29036,52900],[29039,1],[29040,1],[29012," +
                std::to_string(c.level) + "]" + c.header +
                "],\"records\":{\"codes\":[4409,29014,4992],\"rows\":[[" +
                std::to_string(stdMonthPackedDate(2026, 6, 1, 10, 0)) + "," +
                (c.descriptorJson != nullptr ? std::string(c.descriptorJson) : std::to_string(c.descriptor)) +
                ",0]],\"extras\":[{\"samples\":{\"n\":[" + std::to_string(c.a) + "," + std::to_string(c.b) +
                "," + std::to_string(d) + "," + std::to_string(c.b) +
                "],\"per\":" + std::to_string(c.samples) + ",\"sets\":[[1," +
                gepedEvSine(c.first, c.samples) + "],[2," + gepedEvSine(c.second, c.samples) + "]]}}]}}");
        XCStdFile file(true);
        ASSERT_TRUE(file.open(XCWString((L"/Data/" + std::wstring(name.begin(), name.end())).c_str()), true));
        ASSERT_TRUE(file.readRecord(0));
        auto* block = dynamic_cast<XCStdFile::XCStdExtraValueSamples*>(file.getExtraValue());
        ASSERT_NE(nullptr, block);
        XCDateTime time = start;
        double duration = c.duration;
        refineEventStart(file, time, duration);
        EXPECT_DOUBLE_EQ(c.refined, duration);
        if (c.moved) {
            // 10:00:00.003 less 5 ms, into the second before.
            EXPECT_TRUE(time == XCDateTime(2026, 6, 1, 9, 59, 59, 998, 0)) << time.toUnixTime();
            EXPECT_DOUBLE_EQ(c.a - 0.5, block->n1);
            EXPECT_DOUBLE_EQ(d - 0.5, block->n3);
        } else {
            EXPECT_TRUE(time == start) << time.toUnixTime();
            EXPECT_DOUBLE_EQ(c.a, block->n1);
        }
    }
}

namespace {

// A GEPEDEOLICO driver "Ge" over a data folder, its records loaded back
// through a record set.
class GepedTcpHistory : public ::testing::Test {
protected:
    void SetUp() override {
        events.reset(new XCSystemEventsServer());
        initLogSystem(L"NONE", L"", nullptr);
        data.reset(new DataFolder());
        driver.reset(new XCDriverTCPDeviceGEPEDEolico());
        XmlDocument config;
        XmlNode* e = config.createRoot(L"device");
        e->setChildText(L"id", L"G2");
        e->setChildText(L"name", L"Ge");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"type", L"TCP");
        e->setChildText(L"address", L"127.0.0.1");
        e->setChildText(L"socket", L"1");
        e->setChildText(L"savePeriod", L"600");
        ASSERT_EQ(1, driver->loadConfig(e));
        driver->registerName();
    }
    void TearDown() override {
        driver.reset();
        data.reset();
        events.reset();
    }
    unsigned word(const wchar_t* name) {
        XCVSVariable* v = driver->findVariable(name);
        XCVSStoreInfo* store = v ? v->getStoreInfo() : nullptr;
        EXPECT_NE(nullptr, store) << "not stored";
        return store ? static_cast<unsigned>(store->getStoreType() | store->getStoreCode()) : 0u;
    }
    std::string monthPath(unsigned kind) {
        wchar_t path[1024];
        driver->getDataFilePath(path, 1024, XCDateTime(2026, 6, 1, 0, 0, 0, 0, 0), kind);
        XCString narrow;
        wideToUtf8(narrow, XCWString(path));
        return XCHostPath::map(narrow.data());
    }
    static const AnalyserLoadedRows::Row* rowAt(const AnalyserLoadedRows& loaded, const XCDateTime& t) {
        for (const AnalyserLoadedRows::Row& r : loaded.rows)
            if (r.date == t)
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
    std::unique_ptr<XCDriverTCPDeviceGEPEDEolico> driver;
};

} // namespace

// The EVQ month file (as the download leaves it: the start millisecond in
// 976, the duration in 977): the extended event with its phases, kind, end
// flags, duration and levels in percent of the selected nominal, the
// analyser's scale values; the waveform of the first voltage placed before
// the record's time by a; no waveform for a record without frequency.
TEST_F(GepedTcpHistory, ExtendedEventsAndEventWaveformsOfTheEvqFile) {
    // Headers: year base, blocks (489), nominals as squares (363 = 230^2,
    // 364, 365), the first voltage's factor (367 = 2), 301 = 230 (x 10^-2
    // without 320), the overvoltage and sag levels (338, 340).
    // Records: date, 342, 343, 976 and 977 (32-bit, in thousandths, as the
    // download declares them), 346, 348, 979, 896.
    const std::vector<unsigned> codes = {
        kGepedEvDate,         kGepedEvDouble | 342, kGepedEvDouble | 343, 976, 977, kGepedEvDouble | 346,
        kGepedEvDouble | 348, kGepedEvDouble | 979, kGepedEvBlockSize};
    std::string json = "{\"name\":\"GEPEDEVQ\",\"version\":\"1.0\",\"header\":[[20780,2000],[29161,2],"
                       "[29035,52900],[29036,10000],[29037,10000],[29039,2],[28973,230],[29010,1100],"
                       "[29012,900]],\"records\":{\"codes\":[";
    for (size_t i = 0; i < codes.size(); ++i)
        json += (i ? "," : "") + std::to_string(codes[i]);
    // A sag (kind 1) from phase 2 to phase 3 (0x40, 0x20), end flags 2
    // (0x800), at 50 Hz, 120 ms; 346 = 115^2 gives 50 % of 230 V, 348 is
    // negative (no value); selector 0x3F: phase index 0 for every value.
    // Then an overvoltage (kind 2) without frequency, 40 ms.
    json += "],\"rows\":[[" + std::to_string(stdMonthPackedDate(2026, 6, 1, 10, 0)) +
            ",2145,500,250000,120000,13225,-1,63,0],[" +
            std::to_string(stdMonthPackedDate(2026, 6, 1, 10, 5)) +
            ",2,0,0,40000,1,1,0,0]],\"extras\":[{\"samples\":{\"n\":[1,4,1,4],\"per\":8,\"sets\":[[1,"
            "[10,20,30,40,50,60,70,80]]]}},{\"samples\":{\"n\":[1,4,1,4],\"per\":8,\"sets\":[[1,"
            "[1,2,3,4,5,6,7,8]]]}}]}}";
    gepedEvWrite(monthPath(XCDriverTCPDeviceGEPEDEolico::EVQ), json);

    enum { HXEVQ, FOXV1, FOXV2 };
    const AnalyserLoadedRows loaded({L"Ge.HXEVQ", L"Ge.FOXV1", L"Ge.FOXV2"},
                                    XCDateTime(2026, 6, 1, 9, 0, 0, 0, 0),
                                    XCDateTime(2026, 6, 1, 11, 0, 0, 0, 0));
    ASSERT_TRUE(loaded.loaded);
    const AnalyserLoadedRows::Row* sag = rowAt(loaded, XCDateTime(2026, 6, 1, 10, 0, 0, 250, 0));
    ASSERT_NE(nullptr, sag);
    const XCValueComplexXEVQ* e = payload<XCValueComplexXEVQ>(sag, HXEVQ);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(2, e->beginPhase);
    EXPECT_EQ(3, e->endPhase);
    EXPECT_EQ(1, e->eventType);
    EXPECT_EQ(2, e->endForced);
    EXPECT_DOUBLE_EQ(120.0, e->duration);
    EXPECT_EQ(1, e->valuePresent);
    EXPECT_DOUBLE_EQ(50.0, e->value);
    EXPECT_EQ(0, e->previousValuePresent);
    EXPECT_DOUBLE_EQ(50.0, e->hzNominal);
    EXPECT_DOUBLE_EQ(460.0, e->vNominalL1); // 230 x 2
    EXPECT_DOUBLE_EQ(1.0, e->vNominalL2);   // no factor header
    EXPECT_DOUBLE_EQ(2.3, e->vNominal);
    EXPECT_DOUBLE_EQ(1.0, e->aNominal);
    EXPECT_DOUBLE_EQ(110.0, e->overvoltageThreshold);
    EXPECT_DOUBLE_EQ(90.0, e->sagThreshold);
    EXPECT_DOUBLE_EQ(0.0, e->interruptionThreshold);

    // P = 20 ms; the samples start 10 ms (20 x a x 0.5) before the record
    // and cover b / 2 = 2 cycles: 5 ms apart, times the factor 2.
    const XCValueComplexXFO* wave = payload<XCValueComplexXFO>(sag, FOXV1);
    ASSERT_NE(nullptr, wave);
    ASSERT_EQ(8u, wave->values.size());
    EXPECT_DOUBLE_EQ(20.0, wave->values[0]);
    EXPECT_DOUBLE_EQ(160.0, wave->values[7]);
    EXPECT_TRUE(wave->times[0] == XCDateTime(2026, 6, 1, 10, 0, 0, 240, 0)) << wave->times[0].toUnixTime();
    EXPECT_TRUE(wave->times[7] == XCDateTime(2026, 6, 1, 10, 0, 0, 275, 0)) << wave->times[7].toUnixTime();
    EXPECT_DOUBLE_EQ(4.0, wave->firstParameter);
    EXPECT_DOUBLE_EQ(120.0, wave->secondParameter);
    EXPECT_EQ(nullptr, payload<XCValueComplexXFO>(sag, FOXV2)); // no channel 2

    const AnalyserLoadedRows::Row* over = rowAt(loaded, XCDateTime(2026, 6, 1, 10, 5, 0, 0, 0));
    ASSERT_NE(nullptr, over);
    e = payload<XCValueComplexXEVQ>(over, HXEVQ);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(2, e->eventType);
    EXPECT_DOUBLE_EQ(40.0, e->duration);                         // 977: the frequency gives none
    EXPECT_EQ(0, e->valuePresent);                               // neither 345 nor 382
    EXPECT_EQ(nullptr, payload<XCValueComplexXFO>(over, FOXV1)); // frequency 0
}

// The STD month file: harmonic spectra from the TCP table's per-order
// variables (the fundamental left out) and energies across the counter's
// wrap, rows at the start of each record's period.
TEST_F(GepedTcpHistory, HarmonicsAndEnergiesOfTheStdFile) {
    writeStdMonth(*driver, 2026, 6, "GEPEDSTD", "[[20780,2000],[310,600]]",
                  {word(L"AE"), word(L"ARM1V1"), word(L"ARM2V1"), word(L"ARM3V2")},
                  {{static_cast<double>(stdMonthPackedDate(2026, 6, 1, 10, 10)), 1999990, 1000, 25, 90},
                   {static_cast<double>(stdMonthPackedDate(2026, 6, 1, 10, 20)), 15, 1000, 35, 80}});
    enum { AE, ARMV1, ARMV2 };
    const AnalyserLoadedRows loaded({L"Ge.AE", L"Ge.ARMV1", L"Ge.ARMV2"},
                                    XCDateTime(2026, 6, 1, 10, 0, 0, 0, 0),
                                    XCDateTime(2026, 6, 1, 11, 0, 0, 0, 0));
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(2u, loaded.rows.size());
    const AnalyserLoadedRows::Row* second = rowAt(loaded, XCDateTime(2026, 6, 1, 10, 10, 0, 0, 0));
    ASSERT_NE(nullptr, second);
    double v = 0;
    ASSERT_TRUE(second->number(AE, v));
    EXPECT_NEAR(26, v * 1000, 1e-6);
    EXPECT_EQ((std::vector<int>{2}), second->orders(ARMV1));
    EXPECT_EQ((std::vector<double>{3.5}), second->harmonics(ARMV1));
    EXPECT_EQ((std::vector<int>{3}), second->orders(ARMV2));
    const AnalyserLoadedRows::Row* first = rowAt(loaded, XCDateTime(2026, 6, 1, 10, 0, 0, 0, 0));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ((std::vector<double>{2.5}), first->harmonics(ARMV1));
}
