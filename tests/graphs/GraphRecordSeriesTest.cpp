// The series of the graphs that plot one record: the variable codes they
// recognise with their titles, quantities and the highest harmonic order
// found by probing; the points of spectra, waveforms and dated waveforms;
// and the axes that hold them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../drivers/framework/FrameworkTestDrivers.h"
#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextEncoding.h"
#include "GraphTestHooks.h"
#include "graphs/GraphParameters.h"
#include "graphs/XCXmlGraphAxisARM.h"
#include "graphs/XCXmlGraphAxisFO.h"
#include "graphs/XCXmlGraphAxisXFO.h"
#include "graphs/XCXmlGraphSubsetARM.h"
#include "graphs/XCXmlGraphSubsetFO.h"
#include "graphs/XCXmlGraphSubsetXFO.h"
#include "graphs/XCXmlGraphSubsetXFO3.h"
#include "http/server/XCHttpServiceHooks.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexARM.h"
#include "model/values/XCValueComplexFO.h"
#include "model/values/XCValueComplexXFO.h"
#include "platform/XCHostPath.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"
#include "views/ViewTestSupport.h"

namespace {

// Unit codes of the table.
const int kGraphRecordVolt = 1;
const int kGraphRecordAmpere = 2;

// A device "GRS" with the spectrum and waveform variables of the tests:
// the voltage maxima of phase 1 to order 25, the neutral voltage to 50,
// the current of phase 1 with order 10 missing, a channel's current to
// order 5, codes of no family, and waveforms. Currents are stored in
// thousandths and shown whole.
class GraphRecordVars : public XCDriverVars {
public:
    // The base class makes its own variables first. Only the first order of each spectrum carries
    // a selection bit; the higher orders are there to be found by name when a series probes for
    // them.
    bool createVariables() override {
        XCDriverVars::createVariables();
        // The lambda takes this counter by reference and raises it on each call, even when no
        // variable is made, so no two variables get the same code.
        uint32_t code = 1000;
        auto add = [&](const std::wstring& name, int selectionBit, int unit, int storedPower,
                       int displayPower) {
            XCVSVariable* v = addVariable(code++, name.c_str(), "x", XCVSValue::TypeDOUBLE, 0, unit,
                                          storedPower, 1, kNotStored, -1);
            // Without this check the calls below would go through a null pointer.
            if (v == nullptr)
                return;
            // Bits 7, 8, 15 and 16 are the ones that graphTypeOfFlags turns into the types ARM,
            // FO, XFO and XFO3. A bit of -1 means that the variable carries none.
            if (selectionBit >= 0)
                v->setFlagBits(selectionBit, -1);
            // Set only where the shown power differs from the stored one, as for ARMA1 with -3 and
            // 0.
            if (displayPower != storedPower)
                v->setUseInfo("x", XCVSFlagSet(), displayPower, 1);
        };
        add(L"ARMV1MX", 7, kGraphRecordVolt, 0, 0);
        // The first order has no number in its name and the others carry it right after ARM:
        // ARMV1MX, then ARM2V1MX up to ARM25V1MX.
        for (int j = 2; j <= 25; ++j)
            add(L"ARM" + std::to_wstring(j) + L"V1MX", -1, kGraphRecordVolt, 0, 0);
        add(L"ARMVN", 7, kGraphRecordVolt, 0, 0);
        for (int j = 2; j <= 50; ++j)
            add(L"ARM" + std::to_wstring(j) + L"VN", -1, kGraphRecordVolt, 0, 0);
        // This one has no higher orders on purpose: the probe finds nothing at order 2, and the
        // highest order is then 0 and not 1.
        add(L"ARMV1", 7, kGraphRecordVolt, 0, 0);
        add(L"ARMA1", 7, kGraphRecordAmpere, -3, 0);
        // Leaving out order 10 separates the two probes: one ends at 9, the other passes the gap
        // and reaches 50.
        for (int j = 2; j <= 50; ++j)
            if (j != 10)
                add(L"ARM" + std::to_wstring(j) + L"A1", -1, kGraphRecordAmpere, -3, 0);
        add(L"ARMC1A1", 7, kGraphRecordAmpere, 0, 0);
        // In a channel's code the order follows the channel digit, so ARMC12A1 is order 2 of
        // channel 1.
        for (int j = 2; j <= 5; ++j)
            add(L"ARMC1" + std::to_wstring(j) + L"A1", -1, kGraphRecordAmpere, 0, 0);
        // These exist as variables with the spectrum bit set, so a refusal must come from reading
        // the code and not from a failed lookup.
        for (const wchar_t* refused : {L"ARMX1", L"ARMC", L"ARMC1"})
            add(refused, 7, kGraphRecordAmpere, 0, 0);
        // Stored in tenths but shown whole, so that a waveform which was scaled by mistake would
        // show up as ten times too small.
        add(L"FOV1", 8, kGraphRecordVolt, -1, 0);
        add(L"FOV2", 8, kGraphRecordVolt, -1, 0);
        add(L"FOA2", 8, kGraphRecordAmpere, 0, 0);
        add(L"FOAN", 8, kGraphRecordAmpere, 0, 0);
        add(L"FOXV1", 15, kGraphRecordVolt, 0, 0);
        add(L"FOXA3", 15, kGraphRecordAmpere, 0, 0);
        add(L"FOX3VN", 16, kGraphRecordVolt, 0, 0);
        add(L"FOX3AEL", 16, kGraphRecordAmpere, 0, 0);
        add(L"FOX3A2", 16, kGraphRecordAmpere, 0, 0);
        return true;
    }
};

class GraphRecordDriver : public TestDriver {
public:
    GraphRecordDriver() : TestDriver(GivenTable{new GraphRecordVars()}) {
        // The name is set before registerName, because the tests look variables up by the device
        // name in front of the dot, as in GRS.ARMV1.
        setName(L"GRS");
        setId(L"GRS");
        registerName();
    }
};

// The bar keeps the borders of the title parts visible: "IDS_00809" and " L1" give "IDS_00809|
// L1". An empty first part would leave no bar, as nothing has been written yet.
std::string graphRecordJoin(const std::vector<XCString>& texts) {
    std::string out;
    for (const XCString& t : texts)
        out += (out.empty() ? "" : "|") + std::string(t.data());
    return out;
}

XCWString graphRecordWide(const char* text) {
    XCWString out;
    utf8ToWide(out, XCString(text));
    return out;
}

// The series is only built here. Its titles, quantity and highest order come from setVariable,
// which the caller must call before adding the series to an axis or writing it. Any type not
// listed gives an XFO3 series.
std::unique_ptr<XCXmlGraphSubsetRecord> graphRecordSeries(int type, const char* name) {
    const XCWString wide = graphRecordWide(name);
    switch (type) {
    case XCXmlGraphSubset::kGraphARM:
        return std::unique_ptr<XCXmlGraphSubsetRecord>(new XCXmlGraphSubsetARM(wide));
    case XCXmlGraphSubset::kGraphFO:
        return std::unique_ptr<XCXmlGraphSubsetRecord>(new XCXmlGraphSubsetFO(wide));
    case XCXmlGraphSubset::kGraphXFO:
        return std::unique_ptr<XCXmlGraphSubsetRecord>(new XCXmlGraphSubsetXFO(wide));
    default:
        return std::unique_ptr<XCXmlGraphSubsetRecord>(new XCXmlGraphSubsetXFO3(wide));
    }
}

// One record of the series' variables at 10:00, its cells as given.
struct GraphRecordRows {
    // The same order as in a logger's own set-up: first the columns, then the list on their
    // address, which this member must outlive.
    XCLoggerInfo info;
    std::unique_ptr<LoggerDataRecordList> records;
    explicit GraphRecordRows(std::initializer_list<const char*> names) {
        for (const char* name : names)
            info.addVariable(graphRecordWide(name));
        records.reset(new LoggerDataRecordList(&info, 10));
    }
    // The date is fixed, so each call after the first finds the record again and fills another of
    // its cells. Without any call the list stays empty, which some tests rely on.
    void set(int column, const XCValueComplex& payload) {
        XCValue value;
        value.setComplex(payload);
        records->findOrInsertRecord(XCDateTime(2026, 3, 1, 10, 0, 0, 0, 0))->setValue(column, value);
    }
};

// With kGraphInfoValues alone the answer is short enough to compare as a whole: id, decimals,
// period and points, without title, legend or graphInfo.
std::string graphRecordWrite(XCXmlGraphSubset& series, GraphRecordRows& rows, int infoFlags = kGraphInfoAll) {
    GraphParameters parameters;
    parameters.infoFlags = infoFlags;
    ViewCapturedResponse out;
    series.writeXml(out, parameters, rows.info, *rows.records);
    return out.body;
}

class GraphRecordSeries : public ::testing::Test {
protected:
    // Declared before the driver, so the hooks are in place while the device is built and are
    // still there when it is destroyed.
    GraphTestHooks hooks;
    GraphRecordDriver driver;
};

} // namespace

TEST_F(GraphRecordSeries, CodesGiveTheirTitlesQuantityAndHighestOrder) {
    const struct {
        int type;
        const char* name;
        bool local;
        bool accepted;
        const char* titles;
        // The three-phase codes expect 0 here for voltage and current alike, where the other
        // families give 1 for a voltage and 2 for a current.
        int quantity;
        // 0 where no second order is found, and for the waveform families.
        int highest;
    } cases[] = {
        {XCXmlGraphSubset::kGraphARM, "GRS.ARMV1MX", false, true, "IDS_00808| L1| - |IDS_00338", 1, 25},
        {XCXmlGraphSubset::kGraphARM, "GRS.ARMVN", false, true, "IDS_33928", 1, 50},
        {XCXmlGraphSubset::kGraphARM, "GRS.ARMV1", false, true, "IDS_00808| L1", 1, 0},
        // Order 10 is missing: the probe stops there, unless the local
        // variant looks on.
        {XCXmlGraphSubset::kGraphARM, "GRS.ARMA1", false, true, "IDS_00809| L1", 2, 9},
        {XCXmlGraphSubset::kGraphARM, "GRS.ARMA1", true, true, "IDS_00809| L1", 2, 50},
        {XCXmlGraphSubset::kGraphARM, "GRS.ARMC1A1", false, true, "IDS_00809| L1| |IDS_32147", 2, 5},
        // No family, and channel codes too short to hold a phase: refused
        // without reading past their end.
        {XCXmlGraphSubset::kGraphARM, "GRS.ARMX1", false, false, "", 0, 0},
        {XCXmlGraphSubset::kGraphARM, "GRS.ARMC", false, false, "", 0, 0},
        {XCXmlGraphSubset::kGraphARM, "GRS.ARMC1", false, false, "", 0, 0},
        {XCXmlGraphSubset::kGraphARM, "GRS.NOPE1", false, false, "", 0, 0},
        // The right family but no such variable.
        {XCXmlGraphSubset::kGraphARM, "GRS.ARMV3", false, false, "IDS_00808| L3", 1, 0},
        {XCXmlGraphSubset::kGraphFO, "GRS.FOV1", false, true, "IDS_33075| L1", 1, 0},
        {XCXmlGraphSubset::kGraphFO, "GRS.FOAN", false, true, "IDS_33077", 2, 0},
        {XCXmlGraphSubset::kGraphFO, "GRS.FOA2", false, true, "IDS_33076| L2", 2, 0},
        {XCXmlGraphSubset::kGraphFO, "GRS.FOXV1", false, false, "", 0, 0},
        {XCXmlGraphSubset::kGraphXFO, "GRS.FOXV1", false, true, "IDS_33075| L1", 1, 0},
        {XCXmlGraphSubset::kGraphXFO, "GRS.FOXA3", false, true, "IDS_33076| L3", 2, 0},
        {XCXmlGraphSubset::kGraphXFO3, "GRS.FOX3VN", false, true, "IDS_35110", 0, 0},
        {XCXmlGraphSubset::kGraphXFO3, "GRS.FOX3AEL", false, true, "IDS_35112", 0, 0},
        {XCXmlGraphSubset::kGraphXFO3, "GRS.FOX3A2", false, true, "IDS_35109| L2", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + std::string(c.local ? " (local)" : ""));
        // The variant must be chosen before setVariable, since the probe for higher orders runs
        // inside that call.
        hooks.local = c.local;
        std::unique_ptr<XCXmlGraphSubsetRecord> series = graphRecordSeries(c.type, c.name);
        EXPECT_EQ(c.accepted, series->setVariable(graphRecordWide(c.name)));
        // The graph type belongs to the series class, so it holds for refused codes too.
        EXPECT_EQ(c.type, series->getGraphType());
        // A refused series is checked for its refusal and its type only.
        if (!c.accepted)
            continue;
        EXPECT_EQ(c.titles, graphRecordJoin(series->getTitleTexts()));
        EXPECT_EQ(c.quantity, series->getQuantity());
        EXPECT_EQ(c.highest, series->getHighestOrder());
    }
}

TEST_F(GraphRecordSeries, TheChannelTextFillsOnlyItsNumberWhateverTheLanguageTableHolds) {
    ScratchFolder root;
    // Only the text of the channel title is defined, so the other titles still appear as their
    // ids. The text holds one conversion that fits the channel number and three that have no
    // argument: passed to a printf-style call as it stands, it would read arguments that are not
    // there.
    root.write("lang.json", "{\"entries\": [{\"id\": 32147, \"text\": \"channel %d of %s %n %x\"}]}");
    // The script turns the JSON into the table file that loadLanguageTable reads, so the test goes
    // through the real file format.
    const ProgramResult made =
        runProgram({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/make_stc.py", root.at("lang.stc"),
                    root.read("lang.json")});
    ASSERT_EQ(0, made.exitCode) << made.output;
    // Paths such as "/lang.stc" are resolved under this root, which must therefore be set before
    // the table is loaded.
    XCHostPath::setRoot(root.path());
    ASSERT_TRUE(loadLanguageTable("/lang.stc", nullptr));
    XCXmlGraphSubsetARM series(graphRecordWide("GRS.ARMC1A1"));
    // The result is kept and asserted only after the root is reset: a failing ASSERT leaves the
    // test at once and would skip the two calls that undo the set-up, to the harm of later tests.
    const bool accepted = series.setVariable(graphRecordWide("GRS.ARMC1A1"));
    loadLanguageTable("/absent.stc", nullptr);
    XCHostPath::resetRoot();
    ASSERT_TRUE(accepted);
    // The one number fills the first conversion; the others stay as text.
    EXPECT_EQ("IDS_00809| L1| |channel 1 of %s %n %x", graphRecordJoin(series.getTitleTexts()));
}

TEST_F(GraphRecordSeries, SpectraAreConvertedForDisplayWaveformsOnlyRounded) {
    // Harmonics stored in thousandths of an ampere, shown in amperes with
    // one decimal.
    GraphRecordRows rows({"GRS.ARMA1"});
    XCValueComplexARM spectrum;
    // Value first, then order. 1250 thousandths are 1.25 and show as 1.3 with one decimal; 449 are
    // 0.449 and show as 0.4. The order becomes the x of the bar.
    spectrum.addHarmonic(1250.0, 3);
    spectrum.addHarmonic(449.0, 5);
    rows.set(0, spectrum);
    XCXmlGraphSubsetARM harmonics(graphRecordWide("GRS.ARMA1"));
    ASSERT_TRUE(harmonics.setVariable(graphRecordWide("GRS.ARMA1")));
    const std::string arm = graphRecordWrite(harmonics, rows);
    ASSERT_NE("<not well-formed>", viewCanonical(arm)) << arm;
    EXPECT_EQ("BAR", viewXpath(arm, "string(/subset/graphInfo/type)"));
    EXPECT_EQ("IDS_00809 L1", viewXpath(arm, "string(/subset/title)"));
    EXPECT_EQ("IDS_00809 L1", viewXpath(arm, "string(/subset/legend/text)"));
    // The period of a spectrum is 1, although the two orders here lie 2 apart.
    EXPECT_EQ("1", viewXpath(arm, "string(/subset/period)"));
    EXPECT_EQ("3:1.300000 5:0.400000",
              viewXpath(arm,
                        "concat(/subset/value[1]/x, ':', /subset/value[1]/y, ' ', /subset/value[2]/x, ':', "
                        "/subset/value[2]/y)"));

    // Waveform values stored in tenths and shown whole are not scaled.
    GraphRecordRows waves({"GRS.FOV1", "GRS.FOV2"});
    XCValueComplexFO three;
    // Rounded to one decimal these become 2301.0, 2302.1 and -2303.1. Scaled from tenths, the
    // first would be 230.1.
    three.values = {2301.04, 2302.05, -2303.06};
    // The steps are 0.25 and 0.5, and the larger one is the expected period.
    three.abscissae = {0.0, 0.25, 0.75};
    waves.set(0, three);
    XCValueComplexFO one;
    one.values = {12.0};
    // A single sample has no step, so the period falls back to 1. With three decimals the position
    // 0.15625 is written as 0.156.
    one.abscissae = {0.15625};
    waves.set(1, one);
    XCXmlGraphSubsetFO fov1(graphRecordWide("GRS.FOV1")), fov2(graphRecordWide("GRS.FOV2"));
    ASSERT_TRUE(fov1.setVariable(graphRecordWide("GRS.FOV1")));
    ASSERT_TRUE(fov2.setVariable(graphRecordWide("GRS.FOV2")));
    const std::string fo = graphRecordWrite(fov1, waves, kGraphInfoValues);
    EXPECT_EQ(
        "<subset><id>GRS.FOV1</id><xDecimals>3</xDecimals><yDecimals>1</yDecimals><period>0.500000</period>"
        "<value><x>0.000000</x><y>2301.000000</y></value><value><x>0.250000</x><y>2302.100000</y></value>"
        "<value><x>0.750000</x><y>-2303.100000</y></value></subset>",
        fo);
    EXPECT_EQ("<subset><id>GRS.FOV2</id><xDecimals>3</xDecimals><yDecimals>1</yDecimals><period>1</period>"
              "<value><x>0.156000</x><y>12.000000</y></value></subset>",
              graphRecordWrite(fov2, waves, kGraphInfoValues));
}

TEST_F(GraphRecordSeries, AFirstRecordWithoutTheFamilysPayloadDrawsNoPoints) {
    GraphRecordRows rows({"GRS.ARMA1", "GRS.FOV1"});
    XCValueComplexFO wave;
    wave.values = {1.0, 2.0};
    wave.abscissae = {0.0, 1.0};
    rows.set(0, wave); // a waveform where a spectrum belongs
    XCValueComplexARM spectrum;
    spectrum.addHarmonic(1.0, 2);
    // The payloads are swapped between the two columns, so each series finds a filled cell of the
    // other family and not merely an empty one.
    rows.set(1, spectrum);
    XCXmlGraphSubsetARM harmonics(graphRecordWide("GRS.ARMA1"));
    XCXmlGraphSubsetFO waveform(graphRecordWide("GRS.FOV1"));
    ASSERT_TRUE(harmonics.setVariable(graphRecordWide("GRS.ARMA1")));
    ASSERT_TRUE(waveform.setVariable(graphRecordWide("GRS.FOV1")));
    // The spectrum keeps its fixed period of 1 without any points, whereas the waveform derives
    // its period from the samples and so writes none.
    EXPECT_EQ("<subset><id>GRS.ARMA1</id><xDecimals>0</xDecimals><yDecimals>1</yDecimals><period>1</period>"
              "</subset>",
              graphRecordWrite(harmonics, rows, kGraphInfoValues));
    EXPECT_EQ("<subset><id>GRS.FOV1</id><xDecimals>3</xDecimals><yDecimals>1</yDecimals></subset>",
              graphRecordWrite(waveform, rows, kGraphInfoValues));
    XCValue out;
    // A cell that holds another family's payload counts as no value, just like a missing column
    // further down.
    EXPECT_FALSE(harmonics.firstRecordValue(out, rows.info, *rows.records));
    // A series whose variable was not loaded has no column.
    GraphRecordRows empty({"GRS.OTHER"});
    // With no info flags set only the id remains, and the missing column does not stop the subset
    // from being written.
    EXPECT_EQ("<subset><id>GRS.ARMA1</id></subset>", graphRecordWrite(harmonics, empty, 0));
    EXPECT_FALSE(harmonics.firstRecordValue(out, empty.info, *empty.records));
}

TEST_F(GraphRecordSeries, DatedWaveformsTakeTheirDatesAndTheLargestStepAsPeriod) {
    GraphRecordRows rows({"GRS.FOXV1"});
    XCValueComplexXFO capture;
    const XCDateTime at(2026, 3, 1, 10, 0, 0, 0, 0);
    capture.values = {230.04, 231.0, 229.96};
    // The steps are 10 ms and 20.5 ms, and the larger gives the period of 0.020500 s. The dates
    // grow only as far as they need: nothing is added for the whole second, 010 for 10 ms, and
    // 030500 for 30 ms and 500 microseconds.
    capture.times = {at, at + XCTimeSpan(0, 0, 0, 0, 10, 0), at + XCTimeSpan(0, 0, 0, 0, 30, 500)};
    rows.set(0, capture);
    XCXmlGraphSubsetXFO series(graphRecordWide("GRS.FOXV1"));
    ASSERT_TRUE(series.setVariable(graphRecordWide("GRS.FOXV1")));
    EXPECT_EQ(
        "<subset><id>GRS.FOXV1</id><xDecimals>3</xDecimals><yDecimals>1</yDecimals><period>0.020500</period>"
        "<value><x>01032026100000</x><y>230.000000</y></value>"
        "<value><x>01032026100000010</x><y>231.000000</y></value>"
        "<value><x>01032026100000030500</x><y>230.000000</y></value></subset>",
        graphRecordWrite(series, rows, kGraphInfoValues));
}

TEST_F(GraphRecordSeries, AxesShareByQuantityUnitAndOrderAndDescribeTheFirstRecord) {
    std::unique_ptr<XCXmlGraphSubsetRecord> voltage =
        graphRecordSeries(XCXmlGraphSubset::kGraphARM, "GRS.ARMVN");
    std::unique_ptr<XCXmlGraphSubsetRecord> maxima =
        graphRecordSeries(XCXmlGraphSubset::kGraphARM, "GRS.ARMV1MX");
    std::unique_ptr<XCXmlGraphSubsetRecord> current =
        graphRecordSeries(XCXmlGraphSubset::kGraphARM, "GRS.ARMA1");
    // An axis compares quantity, unit and highest order, and these are known only after
    // setVariable.
    ASSERT_TRUE(voltage->setVariable(graphRecordWide("GRS.ARMVN")));
    ASSERT_TRUE(maxima->setVariable(graphRecordWide("GRS.ARMV1MX")));
    ASSERT_TRUE(current->setVariable(graphRecordWide("GRS.ARMA1")));
    XCXmlGraphAxisARM arm;
    // The axis is given a plain pointer while the unique_ptr keeps the series, which must
    // therefore live until the axis has been written. The first series sets what the axis takes: a
    // voltage with a highest order of 50.
    EXPECT_TRUE(arm.addSubset(voltage.get()));
    EXPECT_FALSE(arm.addSubset(maxima.get())) << "a voltage of another highest order";
    EXPECT_FALSE(arm.addSubset(current.get())) << "a current";
    std::unique_ptr<XCXmlGraphSubsetRecord> wave = graphRecordSeries(XCXmlGraphSubset::kGraphFO, "GRS.FOV1");
    ASSERT_TRUE(wave->setVariable(graphRecordWide("GRS.FOV1")));
    // This is a voltage too, so quantity alone would not keep it out.
    EXPECT_FALSE(arm.addSubset(wave.get())) << "another graph type";

    // The orders from the lowest to the highest of the first record's
    // spectra, y from 0, the unit in its stored power.
    GraphRecordRows rows({"GRS.ARMVN"});
    XCValueComplexARM spectrum;
    // Order 4 is missing from the record, but the axis must still list it: its values run through
    // each whole order from 3 to 5, three in all. The highest order that the series found by
    // probing, 50, does not widen this range.
    spectrum.addHarmonic(1.0, 3);
    spectrum.addHarmonic(1.0, 5);
    rows.set(0, spectrum);
    GraphParameters parameters;
    parameters.infoFlags = kGraphInfoValues;
    ViewCapturedResponse out;
    arm.writeXml(out, parameters, rows.info, *rows.records);
    EXPECT_EQ("DOUBLE 3 4 5 0",
              viewXpath(out.body, "concat(/axis/xInfo/type, ' ', /axis/xInfo/value[1]/x, ' ', "
                                  "/axis/xInfo/value[2]/x, ' ', /axis/xInfo/value[3]/x, ' ', "
                                  "/axis/yInfo/min)"))
        << out.body;
    EXPECT_EQ("3", viewXpath(out.body, "count(/axis/xInfo/value)"));

    // Two waveforms with the same sample times give each position once.
    std::unique_ptr<XCXmlGraphSubsetRecord> other = graphRecordSeries(XCXmlGraphSubset::kGraphFO, "GRS.FOV2");
    ASSERT_TRUE(other->setVariable(graphRecordWide("GRS.FOV2")));
    XCXmlGraphAxisFO fo;
    EXPECT_TRUE(fo.addSubset(wave.get()));
    EXPECT_TRUE(fo.addSubset(other.get()));
    GraphRecordRows waves({"GRS.FOV1", "GRS.FOV2"});
    XCValueComplexFO samples;
    // Both columns get the same samples, so four positions come down to two. The label of the
    // second is rounded to three decimals like the points, 0.15625 to 0.156.
    samples.values = {1.0, 2.0};
    samples.abscissae = {0.0, 0.15625};
    waves.set(0, samples);
    waves.set(1, samples);
    ViewCapturedResponse wavesOut;
    fo.writeXml(wavesOut, parameters, waves.info, *waves.records);
    EXPECT_EQ("2", viewXpath(wavesOut.body, "count(/axis/xInfo/value)")) << wavesOut.body;
    EXPECT_EQ("0.156000", viewXpath(wavesOut.body, "string(/axis/xInfo/value[2]/text/textValue/value)"));
}

TEST_F(GraphRecordSeries, DatedWaveformAxesMarkTheRecordAndEachDistinctCaptureOffset) {
    std::unique_ptr<XCXmlGraphSubsetRecord> v = graphRecordSeries(XCXmlGraphSubset::kGraphXFO, "GRS.FOXV1");
    ASSERT_TRUE(v->setVariable(graphRecordWide("GRS.FOXV1")));
    XCXmlGraphAxisXFO axis;
    ASSERT_TRUE(axis.addSubset(v.get()));
    // The axis holds a series for the first column only. The other two show that range and markers
    // are taken from the whole record: the latest time comes from the second column and the last
    // marker from the third.
    GraphRecordRows rows({"GRS.FOXV1", "GRS.FOXA3", "GRS.FOXV2"});
    const XCDateTime at(2026, 3, 1, 10, 0, 0, 0, 0);
    XCValueComplexXFO a, b, c;
    a.values = {1.0, 2.0};
    // Samples may lie before the record's date: 40 ms before 10:00:00 is 09:59:59.960, the
    // expected minimum. The maximum is the 80 ms of the next capture and not the 60 ms of this
    // one.
    a.times = {at - XCTimeSpan(0, 0, 0, 0, 40, 0), at + XCTimeSpan(0, 0, 0, 0, 60, 0)};
    // Offsets are milliseconds after the record's date and are cut to whole ones: 20.7 gives 20,
    // and so does 20.2 below.
    a.offset = 20.7;
    b.values = {1.0};
    b.times = {at + XCTimeSpan(0, 0, 0, 0, 80, 0)};
    b.offset = 20.2; // the same whole millisecond: no second marker
    // A capture without samples adds nothing to the range, but its offset still gets a marker.
    c.offset = 45.0;
    rows.set(0, a);
    rows.set(1, b);
    rows.set(2, c);
    GraphParameters parameters;
    parameters.infoFlags = kGraphInfoValues;
    parameters.begin = at;
    ViewCapturedResponse out;
    axis.writeXml(out, parameters, rows.info, *rows.records);
    ASSERT_NE("<not well-formed>", viewCanonical(out.body)) << out.body;
    EXPECT_EQ("01032026095959960", viewXpath(out.body, "string(/axis/xInfo/min)"));
    EXPECT_EQ("01032026100000080", viewXpath(out.body, "string(/axis/xInfo/max)"));
    // One marker for the record itself and one each for the offsets 20 and 45.
    EXPECT_EQ("3", viewXpath(out.body, "count(/axis/annotation)"));
    EXPECT_EQ("01032026100000 RIGHT 90",
              viewXpath(out.body, "concat(/axis/annotation[1]/xLimit, ' ', "
                                  "/axis/annotation[1]/annotationText/xPosition, ' ', "
                                  "/axis/annotation[1]/annotationText/y)"));
    // Offset markers have their text on the other side of the line than the record's marker. The
    // first stands at the same height of 90, and the next one 5 lower so that the texts do not
    // cover each other.
    EXPECT_EQ("01032026100000020 LEFT 90",
              viewXpath(out.body, "concat(/axis/annotation[2]/xLimit, ' ', "
                                  "/axis/annotation[2]/annotationText/xPosition, ' ', "
                                  "/axis/annotation[2]/annotationText/y)"));
    EXPECT_EQ("01032026100000045 85", viewXpath(out.body, "concat(/axis/annotation[3]/xLimit, ' ', "
                                                          "/axis/annotation[3]/annotationText/y)"));
    // The markers stand before the series.
    EXPECT_EQ("annotation subset",
              viewXpath(out.body, "concat(name(/axis/yInfo/following-sibling::*[1]), ' ', "
                                  "name(/axis/*[last()]))"));

    // Without records: no range and no marker.
    GraphRecordRows none({"GRS.FOXV1"});
    ViewCapturedResponse bare;
    // The parameters still hold a begin date, so the missing range and markers show that both come
    // from the records and not from the request.
    axis.writeXml(bare, parameters, none.info, *none.records);
    EXPECT_EQ("0 0", viewXpath(bare.body, "concat(count(/axis/xInfo/min), ' ', count(/axis/annotation))"));
}
