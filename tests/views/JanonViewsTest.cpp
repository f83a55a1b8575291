// The JANON analyser's view on fixture devices (the driver with a table of
// the test's variables) under a temporary host root with fixture images:
// the device's own view and its sheet in the view of a line gateway (the
// stand-in that answers "<line>.<module>.<code>" as the real one does),
// read back by xmllint and compared with golden files, and the rules the
// golden files do not make plain checked one by one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "../drivers/compact/JanonSlaveFixture.h"
#include "AnalyserViewEngine.h"
#include "LineViewsGateway.h"
#include "ViewTestSupport.h"
#include "drivers/compact/XCDriverDeviceJANON.h"
#include "drivers/framework/XCDriver.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVars.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCTelvaroFlags.h"
#include "views/analysers/AnalyserViews.h"
#include "views/analysers/XCViewXmlCreatorJANON.h"
#include "views/framework/DriverTable.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/io/IoViews.h"
#include "views/io/XCViewXmlCreatorRSLINEModuleFactory.h"

namespace {

const char kJanonDescription[] = "<text><textStr>item</textStr></text>";

// The fixture's variables: name, unit (1 V, 2 A, 4 W, 10 Wh, 0 none) and an
// optional packed code (0: a plain code of the fixture).
struct JanonVariable {
    std::wstring name;
    int unit;
    uint32_t packed = 0;
};

std::vector<JanonVariable> janonPhases(const std::wstring& prefix, int unit,
                                       std::initializer_list<const wchar_t*> kinds = {L"I", L"MX", L"MN"}) {
    std::vector<JanonVariable> out;
    for (const wchar_t* kind : kinds)
        for (const wchar_t* phase : {L"1", L"2", L"3", L""})
            out.push_back({prefix + kind + phase, unit});
    return out;
}

// Measures, ten alarm states, harmonics of the orders 1 and 5 (voltage)
// and 1 (current), maximum demands, energies of the totals and tariff 1,
// cost cells and group cells by packed code, the base unit's relays and
// expansion module 1 (input, counter, relays DO3-DO6, analog input with
// its status); nothing of expansion module 2.
std::vector<JanonVariable> janonVariables() {
    std::vector<JanonVariable> v;
    for (const auto& group : {janonPhases(L"V", 1), janonPhases(L"A", 2), janonPhases(L"AP", 4),
                              janonPhases(L"NAP", 4), janonPhases(L"PF", 0), janonPhases(L"RP", 4, {L"I"})})
        v.insert(v.end(), group.begin(), group.end());
    v.push_back({L"HZI", 0});
    for (int i = 1; i <= 10; ++i)
        v.push_back({L"ALARMSTATE" + std::to_wstring(i), 0});
    for (const wchar_t* h : {L"ARM1V", L"ARM5V", L"ARM1A"})
        for (int p = 1; p <= 3; ++p)
            v.push_back({h + std::to_wstring(p), 0});
    for (const wchar_t* d : {L"MDAPI", L"MDAPMX", L"MDVAI"})
        v.push_back({d, 4});
    for (const wchar_t* e : {L"AE1", L"AE2", L"AE3", L"AE", L"AE1T1", L"AE2T1", L"AE3T1", L"AET1"})
        v.push_back({e, 10});
    // Cost of tariff 1 and the total (family 30, consumed), generated CO2
    // of tariff 2 (family 31); group cells (95, outer 0 inner 1) and (97,
    // outer 3 inner 3).
    v.push_back({L"COSTT1", 0, packVariableCodeAlt(30, 0, 0, 0, 1, 0)});
    v.push_back({L"COST", 0, packVariableCodeAlt(30, 0, 0, 0, 0, 0)});
    v.push_back({L"NKGCO2T2", 0, packVariableCodeAlt(31, 0, 0, 1, 2, 0)});
    v.push_back({L"GRP1", 2, packVariableCodeAlt(95, 0, 1, 0, 0, 0)});
    v.push_back({L"GRP9", 2, packVariableCodeAlt(97, 3, 3, 0, 0, 0)});
    for (const wchar_t* io : {L"DO1", L"DO2", L"DO1MODE", L"DI1", L"DI1MODE", L"C1", L"DO3", L"DO4", L"DO5",
                              L"DO6", L"DO3MODE", L"AII1", L"AII1ST"})
        v.push_back({io, 0});
    return v;
}

class JanonViews : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ("", engine.start(&setups));
        // The JANON description in place of the shipped types.
        ASSERT_EQ(0, ::unlink(engine.root.at("usr/share/telvaro/driverJson").c_str()));
        engine.root.write("usr/share/telvaro/driverJson/JANON.json", janonDescriptionText());
        registerViewsIo();
        if (!XCViewXmlCreatorRSLINEModuleFactory::instance().has(554))
            registerViewsRSLineModules();
        for (const char* image :
             {"SYSTEM-relay_open.png", "SYSTEM-relay_close.png", "SYSTEM-status_green.png",
              "SYSTEM-status_red.png", "SYSTEM-status_grey.png"})
            engine.root.write(std::string("usr/share/telvaro/resources/") + image,
                              std::string("PNG:") + image);
        metrics.setupDefault(96, 96, 13);
        gateway.setName(L"GW");
        gateway.setId(L"GW");
        gateway.registerName();
        gateway.setStatus(1);
    }
    void TearDown() override {
        gateway.modules.clear();
        devices.clear();
        engine.stop();
        initLogSystem(L"NONE", L"", nullptr);
    }

    // A JANON (module code 0, or module 554 of the gateway's line at the
    // station) with the fixture's table, read once.
    XCDriverDeviceJANON* addJanon(const wchar_t* name, int station) {
        XCDriverRSLineModule* made = XCDriverDeviceJANON::createModule(station, station ? 554 : 0);
        EXPECT_NE(nullptr, made);
        if (!made)
            return nullptr;
        devices.emplace_back(made);
        XCDriverDeviceJANON* janon = static_cast<XCDriverDeviceJANON*>(made);
        janon->setName(name);
        janon->setId(name);
        XCDriverVars& t = *janon->getVariables();
        t.clear(false);
        t.XCDriverVars::createVariables();
        uint32_t code = 0x2000;
        for (const JanonVariable& v : janonVariables())
            EXPECT_NE(nullptr,
                      t.addVariable(v.packed ? v.packed : code++, v.name.c_str(), kJanonDescription,
                                    XCVSValue::TypeDOUBLE, 3, v.unit, 0, 2, XCDriverVars::kNotStored, 0))
                << std::string(v.name.begin(), v.name.end());
        janon->setStatus(1);
        if (station) {
            gateway.modules.push_back(janon);
        } else {
            janon->registerName();
        }
        return janon;
    }
    std::string view(XCDriver* driver, const wchar_t* type, int* result = nullptr) {
        XmlDocument out;
        const int r = callViewCallback(driver, out, XCWString(type), &metrics, XCWString(), XmlDocument());
        if (result)
            *result = r;
        return viewDocumentText(out);
    }
    // The sheets of the device's own TEXT form, and of the module's sheet
    // in the line's view.
    static std::string sheets() { return "/varsViewer/horizontal/vertical/horizontal/vertical/tab/sheet"; }
    static std::string sheet(int k) { return sheets() + "[" + std::to_string(k) + "]"; }
    static std::string lineSheets() {
        return "/varsViewer/horizontal/vertical/horizontal/tab/sheet[1]/horizontal/vertical/tab/sheet";
    }

    XCTelvaroFlags flags;
    AnalyserViewSetupText setups;
    AnalyserViewEngine engine;
    XCDriverLayoutMetrics metrics;
    LineViewsGateway gateway;
    std::vector<std::unique_ptr<XCDriverRSLineModule>> devices;
};

} // namespace

// The device's own TEXT and ANALOG forms: ten alarm states, the reset row
// and no status row, every reference <device>.<code>.
TEST_F(JanonViews, StandaloneFormsMatchTheirGoldenFiles) {
    XCDriverDeviceJANON* janon = addJanon(L"Jan", 0);
    ASSERT_NE(nullptr, janon);
    int result = 0;
    const std::string text = view(janon, L"TEXT", &result);
    EXPECT_EQ(1, result);
    ASSERT_NE("<not well-formed>", viewCanonical(text)) << text;
    expectViewGolden("JanonText.xml", text);
    EXPECT_EQ("TEXT", viewXpath(text, "string(/varsViewer/type)"));
    EXPECT_EQ("Jan", viewXpath(text, "string(/varsViewer/device)"));
    // Three status images of the module base, then the view's five.
    EXPECT_EQ(8, viewCount(text, "/varsViewer/image"));
    EXPECT_EQ(8, viewCount(text, "/varsViewer/image[not(imageId = preceding-sibling::image/imageId)]"));
    // Instantaneous .. current harmonics, groups, base unit and expansion
    // module 1; nothing of module 2.
    EXPECT_EQ(11, viewCount(text, sheets()));
    EXPECT_EQ("IDS_34868 1", viewXpath(text, "concat(" + sheet(11) + "/text/textParams/textId, ' ', " +
                                                 sheet(11) + "/text/textParams/paramInteger)"));
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(1, viewCount(text, sheet(1) + "//valueCondition//id[.='Jan.ALARMSTATE" + std::to_string(i) +
                                         "']"))
            << i;
    EXPECT_EQ(1, viewCount(text, "//resetMaxMin[device='Jan']"));
    EXPECT_EQ(0, viewCount(text, "//*[id='Jan.STATUS' or id='GW.Jan.STATUS']"));
    EXPECT_EQ(0, viewCount(text, "//variable/id[not(starts-with(., 'Jan.'))]"));

    const std::string analog = view(janon, L"ANALOG", &result);
    EXPECT_EQ(1, result);
    ASSERT_NE("<not well-formed>", viewCanonical(analog)) << analog;
    expectViewGolden("JanonAnalog.xml", analog);
    EXPECT_EQ("ANALOG", viewXpath(analog, "string(/varsViewer/type)"));
    // The ANALOG tab: demand, energy, cost, groups, base unit, module 1.
    EXPECT_EQ(6, viewCount(analog, "/varsViewer//tab[sheet/text/textId='IDS_00294']/sheet"));
    // Analog inputs as bars there, as values in the TEXT form.
    EXPECT_EQ(1, viewCount(analog, "//bar[variable/id='Jan.AII1']"));
    EXPECT_EQ(1, viewCount(text, "//value[variable/id='Jan.AII1']"));
}

// Inside the line's view: the module's sheet names every variable through
// the line, shows two alarm states and the module's status row instead of
// the reset row.
TEST_F(JanonViews, ModuleSheetInTheLinesView) {
    ASSERT_NE(nullptr, addJanon(L"GW_Module2", 2));
    int result = 0;
    const std::string xml = view(&gateway, L"TEXT", &result);
    EXPECT_EQ(1, result);
    ASSERT_NE("<not well-formed>", viewCanonical(xml)) << xml;
    expectViewGolden("JanonLineSheet.xml", xml);
    const std::string module = "/varsViewer/horizontal/vertical/horizontal/tab/sheet[1]";
    ASSERT_EQ(1, viewCount(xml, module));
    EXPECT_LT(0, viewCount(xml, module + "//value[variable/id='GW.GW_Module2.VI1']"));
    EXPECT_EQ(0, viewCount(xml, module + "//variable/id[not(starts-with(., 'GW.GW_Module2.'))]"));
    EXPECT_EQ(0, viewCount(xml, module + "//*[starts-with(., 'GW_Module2.')]"));
    EXPECT_EQ(11, viewCount(xml, lineSheets()));
    EXPECT_EQ(2, viewCount(xml, module + "//valueCondition//id[starts-with(., 'GW.GW_Module2.ALARMSTATE')]"));
    EXPECT_EQ(0, viewCount(xml, module + "//resetMaxMin"));
    EXPECT_LT(0, viewCount(xml, module +
                                    "//valueCondition[condition/variable='GW.GW_Module2.STATUS' or "
                                    "condition/id='GW.GW_Module2.STATUS' or .//id='GW.GW_Module2.STATUS']"));
    // Forced references too.
    EXPECT_EQ(1, viewCount(xml, module + "//forceValues[variable/id='GW.GW_Module2.RESET_COUNTER_1']"));
    EXPECT_EQ(1, viewCount(xml, module + "//forceValues[variable/id='GW.GW_Module2.RCOSTT1']"));
}

// Values show the display decimals and the factor between the variable's
// units and its display units.
TEST_F(JanonViews, ValuesTakeTheDisplayDecimals) {
    XCDriverDeviceJANON* janon = addJanon(L"Jan", 0);
    ASSERT_NE(nullptr, janon);
    XCVSVariable* power = janon->findVariable(L"API1");
    ASSERT_NE(nullptr, power);
    power->setDisplayFormat(-3, 1);
    const std::string xml = view(janon, L"TEXT");
    const std::string widget = sheet(1) + "//value[variable/id='Jan.API1']/variable";
    EXPECT_EQ("1", viewXpath(xml, "string(" + widget + "/decimals)")) << xml;
    EXPECT_EQ("3", viewXpath(xml, "string(" + widget + "/factor)"));
}

// The cost and group cells are the variables of their packed codes: a cell
// whose variable is missing or not in use is a gap, the others bind under
// the driver's name for the code.
TEST_F(JanonViews, PackedCodeCells) {
    XCDriverDeviceJANON* janon = addJanon(L"Jan", 0);
    ASSERT_NE(nullptr, janon);
    janon->findVariable(L"COST")->setEnabled(false);
    const std::string xml = view(janon, L"TEXT");
    // The column's rows: the header, then per family the consumed and the
    // generated row. Cost consumed: T1 bound, T2-T4 missing, the total not
    // in use.
    const std::string rows = sheet(6) + "/horizontal/vertical/horizontal";
    EXPECT_EQ("gap:- label:20 value:16 gap:16 gap:16 gap:16 gap:16 gap:-", viewItemSizes(xml, rows + "[4]"));
    EXPECT_EQ(1, viewCount(xml, sheet(6) + "//value[variable/id='Jan.COSTT1']"));
    EXPECT_EQ(0, viewCount(xml, sheet(6) + "//value[variable/id='Jan.COST']"));
    // Generated CO2 of tariff 2 in its place.
    EXPECT_EQ("gap:- label:20 gap:16 value:16 gap:16 gap:16 gap:16 gap:-", viewItemSizes(xml, rows + "[7]"));
    // The reset buttons force the counters of all four tariffs, user-entered.
    EXPECT_EQ(8, viewCount(xml, "(" + sheet(6) + "//forceValues)[1]/variable"));
    EXPECT_EQ("Jan.NRCOSTT4", viewXpath(xml, "string((" + sheet(6) + "//forceValues)[1]/variable[8]/id)"));
    EXPECT_EQ("Jan.NRKGCO2T4", viewXpath(xml, "string((" + sheet(6) + "//forceValues)[2]/variable[8]/id)"));
    EXPECT_EQ(16, viewCount(xml, sheet(6) + "//forceValues/variable[type='USER' and value='0.00']")) << xml;
    // The groups: outer 0 inner 1 is the first cell, outer 3 inner 3 the
    // last; the unit goes to the label.
    EXPECT_EQ(1, viewCount(xml, sheet(9) + "//value[variable/id='Jan.GRP1']"));
    EXPECT_EQ(1, viewCount(xml, sheet(9) + "//value[variable/id='Jan.GRP9']"));
}

// The input/output sheets: the base unit holds its two relays alone, in a
// box of 60 between gaps of 20; expansion module 1 numbers its relays on
// from the base unit's (DO3-DO6) and its inputs, counters and analog inputs
// from 1. Outputs are opened and closed by hand only in mode 0; a counter is
// reset only while its input counts.
TEST_F(JanonViews, InputOutputSheets) {
    XCDriverDeviceJANON* janon = addJanon(L"Jan", 0);
    ASSERT_NE(nullptr, janon);
    const std::string xml = view(janon, L"TEXT");
    EXPECT_EQ("IDS_37041", viewXpath(xml, "string(" + sheet(10) + "/text/textId)"));
    EXPECT_EQ("gap:20 gap:- box:60 gap:- gap:20", viewItemSizes(xml, sheet(10) + "/vertical/horizontal"));
    EXPECT_EQ("gap:- box:20 gap:- box:20 gap:- box:40 gap:- box:20 gap:-",
              viewItemSizes(xml, sheet(11) + "/vertical/horizontal"));
    const auto ids = [&](const std::string& path) {
        std::string out;
        const int n = viewCount(xml, path);
        for (int i = 1; i <= n; ++i)
            out += (out.empty() ? "" : " ") +
                   viewXpath(xml, "string((" + path + ")[" + std::to_string(i) + "])");
        return out;
    };
    const std::string openers = "//forceValues[image]/variable[value='0.00']/id";
    EXPECT_EQ("Jan.DO1 Jan.DO2", ids(sheet(10) + openers));
    EXPECT_EQ("Jan.DO3 Jan.DO4 Jan.DO5 Jan.DO6", ids(sheet(11) + openers));
    EXPECT_EQ("Jan.DI1", ids(sheet(11) + "/vertical/horizontal/box[1]//condition/variable/id[.='Jan.DI1']"));
    // Both buttons of every output, each showing its relay image, enabled in
    // mode 0 only.
    EXPECT_EQ(12, viewCount(xml, "//forceValues[image]"));
    EXPECT_EQ(12, viewCount(xml, "//forceValues[image]/condition[begin='0.00' and end='0.00' and "
                                 "variable/id=concat(../variable/id, 'MODE')]"));
    // The counter's reset: RESET_COUNTER_1 while DI1MODE counts.
    const std::string reset = sheet(11) + "//forceValues[variable/id='Jan.RESET_COUNTER_1']";
    EXPECT_EQ("1.00 DIRECT Jan.DI1MODE 1.00 32767.00",
              viewXpath(xml, "concat(" + reset + "/variable/value, ' ', " + reset + "/variable/type, ' ', " +
                                 reset + "/condition/variable/id, ' ', " + reset + "/condition/begin, ' ', " +
                                 reset + "/condition/end)"));
}

// A missing image file adds no "image" element: the widgets that use it
// carry an empty id.
TEST_F(JanonViews, MissingImageFileAddsNoImage) {
    XCDriverDeviceJANON* janon = addJanon(L"Jan", 0);
    ASSERT_NE(nullptr, janon);
    ASSERT_EQ(0, ::unlink(engine.root.at("usr/share/telvaro/resources/SYSTEM-relay_open.png").c_str()));
    const std::string xml = view(janon, L"TEXT");
    EXPECT_EQ(7, viewCount(xml, "/varsViewer/image"));
    const std::string button = sheet(10) + "//forceValues[variable[id='Jan.DO1' and value='%s']]";
    const auto imageOf = [&](const char* value) {
        std::string path = button;
        path.replace(path.find("%s"), 2, value);
        return viewXpath(xml, "string(" + path + "/image/imageId)");
    };
    EXPECT_EQ("", imageOf("0.00"));
    EXPECT_NE("", imageOf("1.00"));
}

// Each harmonic row takes the limits of its own order, in both forms.
TEST_F(JanonViews, HarmonicRowsTakeTheirOwnOrdersLimits) {
    setups.text = "<viewSetup><check><var>ARM5V</var><nominal>100</nominal><maxW>10</maxW><maxD>20</maxD>"
                  "</check><check><var>ARM4V</var><nominal>50</nominal><maxW>10</maxW><maxD>20</maxD>"
                  "</check></viewSetup>";
    XCDriverDeviceJANON* janon = addJanon(L"Jan", 0);
    ASSERT_NE(nullptr, janon);
    const std::string text = view(janon, L"TEXT");
    EXPECT_NE("0", viewXpath(text, "count(" + sheet(7) + "//value[variable/id='Jan.ARM5V2']/zone)"));
    EXPECT_EQ("0", viewXpath(text, "count(" + sheet(7) + "//value[variable/id='Jan.ARM1V2']/zone)"));
    // Orders 21-40 are missing: the right column stands with as many empty
    // rows as the left has.
    EXPECT_EQ("gap:- vertical:50 gap:- vertical:50 gap:-", viewItems(text, sheet(7) + "/horizontal", true));
    const std::string analog = view(janon, L"ANALOG");
    EXPECT_NE("0", viewXpath(analog, "count(//bar[variable/id='Jan.ARM5V1']/zone)"));
    EXPECT_EQ("0", viewXpath(analog, "count(//bar[variable/id='Jan.ARM1V1']/zone)"));
}

// Code 97 has the view and the selection callbacks only; the selection
// answers nothing until the model's selection creators exist, a driver of
// another class gets nothing, and a device not read yet shows its status
// alone.
TEST_F(JanonViews, CallbacksAndTheStatusOnlyDocument) {
    XCDriverDeviceJANON* janon = addJanon(L"Jan", 0);
    ASSERT_NE(nullptr, janon);
    const DriverTableEntry& entry = getDriverTableEntry(*janon);
    EXPECT_NE(nullptr, entry.view);
    EXPECT_NE(nullptr, entry.varsSelection);
    EXPECT_EQ(nullptr, entry.viewStream);
    XmlDocument selection;
    EXPECT_EQ(0,
              callVarsSelectionCallback(janon, selection, SelectionTypeSet(0xFFFFFFFFu, 3u), &metrics, L""));
    XmlDocument other;
    EXPECT_EQ(0,
              viewCallbackJANON(&gateway, other, XCWString(L"TEXT"), &metrics, XCWString(), XmlDocument()));

    janon->setStatus(4);
    int result = 0;
    const std::string xml = view(janon, L"TEXT", &result);
    EXPECT_EQ(1, result);
    EXPECT_EQ(0, viewCount(xml, "/varsViewer/image"));
    EXPECT_EQ(0, viewCount(xml, "//tab"));
    EXPECT_EQ(1, viewCount(xml, "//status"));
}

// Module 554 is entered once by the start-up registration; a second
// subscription is refused and logged, the first creator kept.
TEST_F(JanonViews, ModuleViewIsSubscribedOnce) {
    XCViewXmlCreatorRSLINEModuleFactory factory;
    registerRSLineModuleViews(factory);
    ASSERT_TRUE(factory.has(554));
    EXPECT_EQ(0, subscribeJANONModuleView(factory));
    ASSERT_NE(nullptr, addJanon(L"GW_Module3", 3));
    std::unique_ptr<XCViewXmlCreatorRSLINEModule> creator(
        factory.create(&gateway, gateway.modules.front(), &metrics));
    ASSERT_NE(nullptr, dynamic_cast<XCViewXmlCreatorJANON*>(creator.get()));
    const XCViewXmlCreatorJANON& janon = static_cast<const XCViewXmlCreatorJANON&>(*creator);
    EXPECT_EQ(L"GW.GW_Module3", std::wstring(janon.getDeviceReference().data()));
    EXPECT_EQ(2, janon.getAlarmCount());
}
