// The views of the charge points (MEKES, POSEL, ZM) and of the tag reader,
// on the models' own drivers and variable tables (variables disabled per
// case), through the view callbacks of their type codes. Documents are read
// back by xmllint and compared with golden files.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AnalyserViewEngine.h"
#include "ViewTestSupport.h"
#include "drivers/framework/XCDriver.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariable.h"
#include "selections/XCTelvaroFlags.h"
#include "views/framework/DriverTable.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/io/IoViews.h"

namespace {

std::string cpvString(const std::string& xml, const std::string& path) {
    return viewXpath(xml, "string(" + path + ")");
}

class ChargePointViews : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ("", engine.start(&setups));
        registerViewsIo();
        metrics.setupDefault(96, 96, 13);
    }
    void TearDown() override {
        drivers.clear();
        engine.stop();
        initLogSystem(L"ALERT", L"CONSOLE", nullptr);
    }

    XCDriver* device(const char* type, const wchar_t* name) {
        XCDriver* driver = viewTestDriver(drivers, type, name);
        EXPECT_NE(nullptr, driver) << type;
        return driver;
    }
    // The view document; the callback must build it and xmllint read it.
    std::string view(XCDriver* driver, const wchar_t* type) {
        XmlDocument out;
        EXPECT_EQ(1, callViewCallback(driver, out, XCWString(type), &metrics, XCWString(), XmlDocument()));
        const std::string xml = viewDocumentText(out);
        EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode) << xml;
        return xml;
    }
    // The log written while the view is built with the log at that level.
    std::string viewLog(XCDriver* driver, const wchar_t* type, const wchar_t* level) {
        initLogSystem(level, L"CONSOLE", nullptr);
        ::testing::internal::CaptureStderr();
        view(driver, type);
        return ::testing::internal::GetCapturedStderr();
    }
    // Disables the variables of those names.
    static void disable(XCDriver* driver, const std::vector<std::wstring>& names) {
        viewDisableVariables(driver, [&](const std::wstring& name) {
            for (const std::wstring& n : names)
                if (n == name)
                    return true;
            return false;
        });
    }

    XCTelvaroFlags flags;
    AnalyserViewSetupText setups;
    AnalyserViewEngine engine;
    XCDriverLayoutMetrics metrics;
    std::vector<std::unique_ptr<XCDriver>> drivers;
};

// Every variable of the driver's table enabled (a fully equipped device).
void cpvEnableAll(XCDriver* driver) {
    XCDriverVars* table = driver->getVariables();
    for (auto it = table->codeMapBegin(); it != table->codeMapEnd(); ++it)
        it->second->setEnabled(true);
}

// The path of the box whose caption holds the plug number.
std::string cpvPlugBox(int plug) {
    return "//box[text/textValue/value='" + std::to_string(plug) + ".000000']";
}

TEST_F(ChargePointViews, MekesSinglePlugIsOneCentredBoxWithoutAuxiliary) {
    XCDriver* mekes = device("MEKES", L"M1");
    const std::string xml = view(mekes, L"ANALOG");
    EXPECT_EQ("TEXT", cpvString(xml, "/varsViewer/type"));
    EXPECT_EQ(1, viewCount(xml, "//box"));
    EXPECT_EQ("gap:-3 gap:25 box:50 gap:25 gap:-3",
              viewItems(xml, "/varsViewer/horizontal/vertical/horizontal[box]"));
    // The output indicator alone above the values: no auxiliary input.
    EXPECT_EQ(1, viewCount(xml, cpvPlugBox(1) + "/vertical/horizontal/vertical[2]/valueCondition"));
    expectViewGolden("MekesOnePlug.xml", xml);
}

// Each box's button frees its own plug: its reservation and output, and
// the switch of the pair it belongs to. A plug without them loses its box
// alone.
TEST_F(ChargePointViews, MekesEachBoxForcesItsOwnPlug) {
    XCDriver* mekes = device("MEKES", L"M1");
    cpvEnableAll(mekes);
    std::string xml = view(mekes, L"");
    ASSERT_EQ(6, viewCount(xml, "//box"));
    const struct {
        int plug;
        const char* forced;
    } cases[] = {{1, "M1.RESERVED1 M1.DO1 M1.ONOFF1"},
                 {2, "M1.RESERVED2 M1.DO2 M1.ONOFF1"},
                 {3, "M1.RESERVED3 M1.DO3 M1.ONOFF2"},
                 {6, "M1.RESERVED6 M1.DO6 M1.ONOFF3"}};
    for (const auto& c : cases) {
        const std::string button = cpvPlugBox(c.plug) + "//forceValues";
        std::string forced;
        for (int i = 1; i <= 3; ++i)
            forced += (i > 1 ? " " : "") +
                      cpvString(xml, "(" + button + "/variable/id)[" + std::to_string(i) + "]");
        EXPECT_EQ(c.forced, forced) << c.plug;
        EXPECT_EQ(forced, cpvString(xml, "(" + button + "/condition/variable/id)[1]") + " " +
                              cpvString(xml, "(" + button + "/condition/variable/id)[2]") + " " +
                              cpvString(xml, "(" + button + "/condition/variable/id)[3]"));
    }
    // Three rows of two boxes at 33 each, no leading gap, a trailing 1.
    EXPECT_EQ(
        "gap:-3 horizontal:-4 gap:-3 horizontal:33 gap:-3 horizontal:33 gap:-3 horizontal:33 gap:-3 gap:1",
        viewItems(xml, "/varsViewer/horizontal/vertical"));

    viewDisableVariables(mekes, [](const std::wstring& name) { return name == L"RESERVED3"; });
    xml = view(mekes, L"");
    EXPECT_EQ(5, viewCount(xml, "//box"));
    EXPECT_EQ(0, viewCount(xml, cpvPlugBox(3)));
    EXPECT_EQ("gap:-3 gap:25 box:50 gap:25 gap:-3",
              viewItems(xml, "/varsViewer/horizontal/vertical/horizontal[3]"))
        << "plug 4 alone in the second row";
}

TEST_F(ChargePointViews, UnreadDevicesShowTheStatusLineAlone) {
    for (const char* type : {"MEKES", "POSEL", "ZM", "TAGREADER"}) {
        XCDriver* driver = device(type, L"D1");
        driver->setStatus(4);
        const std::string xml = view(driver, L"");
        EXPECT_EQ(1, viewCount(xml, "//status")) << type;
        EXPECT_EQ(0, viewCount(xml, "//box")) << type;
        // POSEL ends its column with a standard gap, the others with 100.
        EXPECT_EQ(std::string("gap:-3 horizontal:-4 gap:") + (std::string(type) == "POSEL" ? "-3" : "100"),
                  viewItems(xml, "/varsViewer/horizontal/vertical"))
            << type;
        drivers.clear();
    }
}

TEST_F(ChargePointViews, PoselAdvancedFormCountsItsLines) {
    XCDriver* posel = device("POSEL", L"P1");
    cpvEnableAll(posel);
    const std::string advanced = view(posel, L"ADVANCED");
    EXPECT_EQ("ADVANCED", cpvString(advanced, "/varsViewer/type"));
    const int line = metrics.pixelsToMillimetres(metrics.resolveGapSize(kSizeSymbol0).cy).cy +
                     metrics.pixelsToMillimetres(metrics.resolveItemSize(kSizeSymbol0).cy).cy;
    // Left 2 + 5 command lines; right 1 + 1 + 2 + 1 (TIME: the table has no
    // NONE) + 1 + 2 + 2 + 1 = 11; the box one line more. As the layout
    // stores a height: through pixels, never shrinking.
    const int stored = metrics.pixelsToMillimetres(metrics.resolveItemSize(12 * line).cy).cy;
    EXPECT_EQ(std::to_string(stored), cpvString(advanced, "//box/size"));
    // The plug's pilot state: 66 is "B", an unknown state the text 33989.
    const std::string pilot = "//valueCondition[condition/variable/id='P1.STCHPLUG']";
    EXPECT_EQ("B", cpvString(advanced, pilot + "/condition[begin='66.00']/text/textStr"));
    EXPECT_EQ("IDS_33989", cpvString(advanced, pilot + "/condition[not(variable)]/text/textId"));
    // The error bits: a value of two bits shows "-".
    const std::string error = "//valueCondition[condition/variable/id='P1.ERROR']";
    EXPECT_EQ("1.00 2.00 4.00 8.00", cpvString(advanced, error + "/condition[1]/begin") + " " +
                                         cpvString(advanced, error + "/condition[2]/begin") + " " +
                                         cpvString(advanced, error + "/condition[3]/begin") + " " +
                                         cpvString(advanced, error + "/condition[4]/begin"));
    EXPECT_EQ("-", cpvString(advanced, error + "/condition[not(variable)]/text/textStr"));
    // TIME shows as a clock without unit; the power reduction's buttons
    // reach from their value upwards.
    EXPECT_EQ("HH:MM:SS", cpvString(advanced, "//value[variable/id='P1.TIME']/pattern"));
    EXPECT_EQ(
        "0.00 2147483647.00",
        cpvString(advanced,
                  "//forceValues[variable/value='1.00' and variable/id='P1.PREDUCTION']/condition/begin") +
            " " +
            cpvString(advanced,
                      "//forceValues[variable/value='1.00' and variable/id='P1.PREDUCTION']/condition/end"));
    expectViewGolden("PoselAdvanced.xml", advanced);

    // Letter case counts: the basic form, without the advanced rows.
    const std::string basic = view(posel, L"advanced");
    EXPECT_EQ("TEXT", cpvString(basic, "/varsViewer/type"));
    EXPECT_EQ(0, viewCount(basic, "//valueCondition[condition/variable/id='P1.STCHPLUG']"));
    EXPECT_EQ(0, viewCount(basic, "//forceValues[variable/id='P1.VOLTAGE_ALARM_DELAY']"));
}

TEST_F(ChargePointViews, ZmWorkStatesAndTheTagInBase16) {
    XCDriver* zm = device("ZM", L"Z1");
    cpvEnableAll(zm);
    const std::string xml = view(zm, L"");
    EXPECT_EQ(2, viewCount(xml, "//box[text/textValue]")) << "two plug boxes";
    const std::string work = "//valueCondition[condition/variable/id='Z1.WORK_STATE1']";
    EXPECT_EQ("IDS_32149", cpvString(xml, work + "/condition[begin='-2.00']/text/textId"));
    EXPECT_EQ("IDS_32149", cpvString(xml, work + "/condition[begin='-2.00']/tooltip/text/textId"));
    EXPECT_EQ("IDS_20018", cpvString(xml, work + "/condition[not(variable)]/text/textId"));
    const std::string tag = "//value[variable/id='Z1.TAG1']";
    EXPECT_EQ("16", cpvString(xml, tag + "/base"));
    EXPECT_EQ("TEXT", cpvString(xml, tag + "/type"));
    // The remote stop is enabled while the plug charges, is authorised or
    // connected.
    EXPECT_EQ(3, viewCount(xml, "//forceValues[variable/id='Z1.REMOTEACTION1' and variable/value='0.00']"
                                "/condition[variable/id='Z1.WORK_STATE1']"));
    // A stop reason of two bits shows "-".
    EXPECT_EQ("-", cpvString(xml, "//valueCondition[condition/variable/id='Z1.STOPPED1']"
                                  "/condition[not(variable)]/text/textStr"));
    expectViewGolden("ZmTwoPlugs.xml", xml);
}

// The trace of a view is logged at DEBUG: a handler that writes DEBUG
// messages only still shows it.
TEST_F(ChargePointViews, ViewTracesLogAtDebug) {
    XCDriver* zm = device("ZM", L"Z1");
    viewDisableVariables(zm, [](const std::wstring& name) { return name.compare(0, 7, L"STOPPED") == 0; });
    XCDriver* posel = device("POSEL", L"P1");
    viewDisableVariables(posel, [](const std::wstring& name) { return name == L"STBLOCK"; });
    const std::string zmLog = viewLog(zm, L"", L"DEBUG");
    for (const char* text : {"CREATING VIEW XCViewXmlCreatorZM", "CREATING VAR LAYOUT XCViewXmlCreatorZM",
                             "INFO: DRIVER VAR NOT LOCKED"})
        EXPECT_NE(std::string::npos, zmLog.find(text)) << text << "\n" << zmLog;
    const std::string poselLog = viewLog(posel, L"", L"DEBUG");
    EXPECT_NE(std::string::npos, poselLog.find("INFO: DRIVER VAR NOT LOCKED")) << poselLog;
}

TEST_F(ChargePointViews, TagReaderIsAlwaysTextAndKeepsItsBoxWithoutTag) {
    XCDriver* reader = device("TAGREADER", L"T1");
    std::string xml = view(reader, L"ANALOG");
    EXPECT_EQ("TEXT", cpvString(xml, "/varsViewer/type"));
    EXPECT_EQ("T1.TAG", cpvString(xml, "//box//value/variable/id"));
    EXPECT_EQ("gap:-3 horizontal:-4 gap:35 horizontal:30 gap:35 gap:-3",
              viewItems(xml, "/varsViewer/horizontal/vertical"));
    expectViewGolden("TagReader.xml", xml);

    viewDisableVariables(reader, [](const std::wstring& name) { return name == L"TAG"; });
    xml = view(reader, L"TEXT");
    EXPECT_EQ(1, viewCount(xml, "//box"));
    EXPECT_EQ(0, viewCount(xml, "//box//value"));
    EXPECT_EQ("gap:50 horizontal:- gap:50", viewItemSizes(xml, "//box/vertical"));
}

} // namespace
