// The line gateway's view with the module views of its sheets (GIMAN, the
// PUNUD variants, TEZUX) on the module drivers themselves, the module view
// factory, and the FOLEN sensor's pages on its own driver. The gateway is a
// small stand-in that lists the modules and answers their variables as the
// real gateway does ("<module>.<variable>"); the daemon tests run the real
// one against Modbus stations. Documents are read back by xmllint.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "../drivers/io_modules/RSLineModuleFixtures.h"
#include "AnalyserViewEngine.h"
#include "LineViewsGateway.h"
#include "ViewTestSupport.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverRSLineModule.h"
#include "drivers/framework/XCDriverRSLineModuleFactory.h"
#include "drivers/io_modules/XCDriverRSLineModulePUNUD.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/StdRuntimeException.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariable.h"
#include "selections/XCTelvaroFlags.h"
#include "views/framework/DriverTable.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/io/IoViews.h"
#include "views/io/XCViewXmlCreatorLINENOTU.h"
#include "views/io/XCViewXmlCreatorRSLINEModule.h"
#include "views/io/XCViewXmlCreatorRSLINEModuleFactory.h"
#include "views/io/XCViewXmlCreatorRSLINEPUNUD.h"

namespace {

std::string lineDocument(const XmlDocument& document) {
    XCString text;
    document.toString(text, false);
    return std::string(text.data(), static_cast<size_t>(text.length()));
}

int lineCount(const std::string& xml, const std::string& path) {
    return std::atoi(viewXpath(xml, "count(" + path + ")").c_str());
}

std::string lineText(const std::string& xml, const std::string& path) {
    return viewXpath(xml, "string(" + path + ")");
}

// The sizes of the items of the element at path, "name:size" each.
std::string lineItems(const std::string& xml, const std::string& path) {
    const int n = lineCount(xml, path + "/*[size]");
    std::string out;
    for (int i = 1; i <= n; ++i) {
        const std::string item = path + "/*[size][" + std::to_string(i) + "]";
        out += (out.empty() ? "" : " ") + lineText(xml, "name(" + item + ")") + ":" +
               lineText(xml, item + "/size");
    }
    return out;
}

// The same with the symbolic sizes (font and gap heights, resolved by the
// metrics) left out: "gap:20 label:25 gap valueCondition".
std::string lineShape(const std::string& xml, const std::string& path) {
    const int n = lineCount(xml, path + "/*[size]");
    std::string out;
    for (int i = 1; i <= n; ++i) {
        const std::string item = path + "/*[size][" + std::to_string(i) + "]";
        const std::string size = lineText(xml, item + "/size");
        out += (out.empty() ? "" : " ") + lineText(xml, "name(" + item + ")") +
               (size.empty() || size[0] == '-' ? "" : ":" + size);
    }
    return out;
}

// A GIMAN of two channels with its module command; a TEZUX of two
// channels whose output 2 has no pulse variable, with its command.
std::string lineGimanDescription() {
    using namespace rsmodules;
    return descriptionJson("RSLINEGIMAN", 209,
                           {blockJson(100, 4, 4, counters()), inputsBlock(),
                            blockJson(600, 1, 3,
                                      {{"RST", "RESET", 1, 600, "UINT16", 1, "1", false,
                                        "\"writeFunction\": \"WR(0x06)\", "}})});
}

std::string lineTezuxDescription() {
    using namespace rsmodules;
    return descriptionJson(
        "RSLINETEZUX", 213,
        {blockJson(100, 4, 4, counters()), inputsBlock(),
         blockJson(
             0, 2, 1,
             {{"DO1", "DIGITAL_OUTPUT", 1, 0, "BOOL", 1, "1", true, "\"writeFunction\": \"WR(0x05)\", "},
              {"DO2", "DIGITAL_OUTPUT", 2, 1, "BOOL", 1, "1", true, "\"writeFunction\": \"WR(0x05)\", "}}),
         blockJson(700, 1, 3,
                   {{"DOP1", "DIGITAL_OUTPUT_PULSE", 1, 700, "UINT16", 1, "1", false,
                     "\"writeFunction\": \"WR(0x06)\", "}}),
         blockJson(
             600, 1, 3,
             {{"RST", "RESET", 1, 600, "UINT16", 1, "1", false, "\"writeFunction\": \"WR(0x06)\", "}})});
}

class LineModuleViews : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ("", engine.start(&setups));
        // The module descriptions of these tests in place of the shipped
        // ones.
        ASSERT_EQ(0, ::unlink(engine.root.at("usr/share/telvaro/driverJson").c_str()));
        engine.root.write("usr/share/telvaro/driverJson/RSLINEGIMAN.json", lineGimanDescription());
        engine.root.write("usr/share/telvaro/driverJson/RSLINETEZUX.json", lineTezuxDescription());
        registerViewsIo();
        if (!XCViewXmlCreatorRSLINEModuleFactory::instance().has(561))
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
        modules.clear();
        engine.stop();
        initLogSystem(L"NONE", L"", nullptr);
    }

    // A module of the code at the station on the gateway's line, read
    // once.
    XCDriverRSLineModule* addModule(int station, int32_t code) {
        XCDriverRSLineModule* m = code == 560
                                      ? new XCDriverRSLineModulePUNUD(station, code)
                                      : XCDriverRSLineModuleFactory::getInstance().create(station, code);
        if (!m)
            return nullptr;
        modules.emplace_back(m);
        m->setName((L"GW_Module" + std::to_wstring(station)).c_str());
        m->setStatus(1);
        gateway.modules.push_back(m);
        return m;
    }
    std::string view(XCDriver* driver, const wchar_t* type, int* result = nullptr) {
        XmlDocument out;
        const int r = callViewCallback(driver, out, XCWString(type), &metrics, XCWString(), XmlDocument());
        if (result)
            *result = r;
        return lineDocument(out);
    }
    // The sheet of the module at station (by its title).
    static std::string sheet(int k) { return "//tab/sheet[" + std::to_string(k) + "]"; }

    XCTelvaroFlags flags;
    AnalyserViewSetupText setups;
    AnalyserViewEngine engine;
    XCDriverLayoutMetrics metrics;
    LineViewsGateway gateway;
    std::vector<std::unique_ptr<XCDriverRSLineModule>> modules;
};

TEST_F(LineModuleViews, SheetsInLineOrderWithTitlesAndImages) {
    ASSERT_EQ("", engine.loadLanguage("{\"id\": 34868, \"text\": \"Station %d\"}"));
    ASSERT_NE(nullptr, addModule(4, 563));
    ASSERT_NE(nullptr, addModule(2, 561));
    int result = 0;
    const std::string xml = view(&gateway, L"TEXT", &result);
    EXPECT_EQ(1, result);
    ASSERT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode) << xml;
    ASSERT_EQ(2, lineCount(xml, "//tab/sheet")) << xml;
    // The gateway's list order, each titled station " / " model.
    EXPECT_EQ("Station 4 / TEZUX", lineText(xml, sheet(1) + "/text"));
    EXPECT_EQ("Station 2 / GIMAN", lineText(xml, sheet(2) + "/text"));
    EXPECT_EQ(3, lineCount(xml, sheet(2) + "/text/textStr"));
    EXPECT_EQ("BOLD", lineText(xml, sheet(1) + "/font/style"));
    // The two contact images of the frame, then three status and two relay
    // images per module, each under an id of its own.
    EXPECT_EQ(12, lineCount(xml, "/varsViewer/image"));
    const int distinctIds =
        lineCount(xml, "/varsViewer/image[not(imageId = preceding-sibling::image/imageId)]");
    EXPECT_EQ(12, distinctIds);
    // The sheets' state displays name the images their own module wrote.
    for (int k = 1; k <= 2; ++k) {
        const int named = lineCount(xml, sheet(k) + "//valueCondition/condition/image/imageId");
        EXPECT_LT(0, named);
        EXPECT_EQ(named,
                  lineCount(xml, sheet(k) +
                                     "//valueCondition/condition/image[imageId = /varsViewer/image/imageId]"))
            << k;
    }
    // References through the line device.
    EXPECT_LT(0, lineCount(xml, sheet(2) + "//value[variable/id='GW.GW_Module2.C1']"));
    EXPECT_LT(0, lineCount(xml, sheet(1) + "//forceValues[variable/id='GW.GW_Module4.DO1']"));
}

// What each model's sheet holds: its boxes' shares, its buttons and the
// places of what it lacks.
TEST_F(LineModuleViews, ModuleSheetsPerModel) {
    ASSERT_NE(nullptr, addModule(2, 561));
    ASSERT_NE(nullptr, addModule(3, 557));
    ASSERT_NE(nullptr, addModule(4, 558));
    ASSERT_NE(nullptr, addModule(5, 556));
    ASSERT_NE(nullptr, addModule(6, 563));
    const std::string text = view(&gateway, L"TEXT");
    const std::string analog = view(&gateway, L"ANALOG");
    ASSERT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, text).exitCode) << text;
    ASSERT_EQ(5, lineCount(text, "//tab/sheet"));
    // The sheet's row of boxes, under its status row.
    const std::string boxes = "/horizontal/vertical/horizontal[2]";
    // The boxes of a sheet: "caption:share ...".
    auto shares = [&](const std::string& xml, int k) {
        const std::string row = sheet(k) + boxes;
        std::string out;
        for (int i = 1; i <= lineCount(xml, row + "/box"); ++i) {
            const std::string box = row + "/box[" + std::to_string(i) + "]";
            out += (out.empty() ? "" : " ") + lineText(xml, box + "/text/textId") + ":" +
                   lineText(xml, box + "/size");
        }
        return out;
    };
    EXPECT_EQ(":50 :50", shares(text, 1));
    EXPECT_EQ("IDS_00487:23 IDS_00570:22 IDS_00571:55", shares(text, 2));
    EXPECT_EQ("IDS_00487:23 IDS_00570:22 IDS_00571:55", shares(text, 3));
    EXPECT_EQ("IDS_00540:36 IDS_37415:32 IDS_37416:32", shares(text, 4));
    EXPECT_EQ("IDS_00487:23 IDS_00570:22 IDS_00571:55", shares(text, 6 - 1));
    // TEZUX's row of boxes starts with a gap; PUNUD's does not.
    EXPECT_EQ("gap box:23 gap box:22 gap box:55 gap", lineShape(text, sheet(5) + boxes));
    EXPECT_EQ("box:23 gap box:22 gap box:55 gap", lineShape(text, sheet(2) + boxes));

    // PUNUD T: four buttons per output, the first three enabled in mode 0,
    // the fourth (35996, USER) in mode 1; PUNUD R: three, always enabled.
    const std::string tOutput = sheet(2) + boxes + "/box[3]/vertical/horizontal[1]";
    ASSERT_EQ(4, lineCount(text, tOutput + "/forceValues")) << lineItems(text, tOutput);
    EXPECT_EQ("gap label:25 gap valueCondition gap forceValues:15 gap forceValues:15 gap gap forceValues:15 "
              "gap gap "
              "forceValues:30 gap",
              lineShape(text, tOutput));
    EXPECT_EQ("0.00", lineText(text, tOutput + "/forceValues[1]/condition/begin"));
    EXPECT_EQ("GW.GW_Module3.DO1MODE", lineText(text, tOutput + "/forceValues[3]/condition/variable/id"));
    EXPECT_EQ("IDS_35996", lineText(text, tOutput + "/forceValues[4]/text/textId"));
    EXPECT_EQ(0, lineCount(text, tOutput + "/forceValues[4]/tooltip"));
    EXPECT_EQ("1.00", lineText(text, tOutput + "/forceValues[4]/condition/begin"));
    EXPECT_EQ("USER", lineText(text, tOutput + "/forceValues[4]/variable/type"));
    EXPECT_EQ("GW.GW_Module3.EDO1", lineText(text, tOutput + "/forceValues[4]/variable/id"));
    const std::string rOutput = sheet(3) + boxes + "/box[3]/vertical/horizontal[1]";
    EXPECT_EQ(3, lineCount(text, rOutput + "/forceValues"));
    EXPECT_EQ(0, lineCount(text, rOutput + "/forceValues/condition"));
    EXPECT_EQ("gap:5 label:25 gap valueCondition gap:5 forceValues:20 gap forceValues:20 gap gap "
              "forceValues:20 gap:5",
              lineShape(text, rOutput));
    // A PUNUD counter shows and resets only while its input counts.
    const std::string tCounter = sheet(2) + boxes + "/box[1]/vertical/horizontal[1]";
    EXPECT_EQ("GW.GW_Module3.DI1MODE", lineText(text, tCounter + "/forceValues/condition/variable/id"));
    EXPECT_EQ("GW.GW_Module3.DI1MODE", lineText(text, tCounter + "/value/condition/variable/id"));
    // ... and its input shows the mode text 36454 before the relay images.
    const std::string tInput = sheet(2) + boxes + "/box[2]/vertical/horizontal[1]";
    EXPECT_EQ("IDS_36454", lineText(text, tInput + "/valueCondition/condition[1]/text/textId"));
    EXPECT_EQ("0.00", lineText(text, tInput + "/valueCondition/condition[2]/begin"));

    // PUNUD A: values in TEXT, horizontal bars in ANALOG.
    const std::string aRow = sheet(4) + boxes + "/box[1]/vertical/horizontal[1]";
    EXPECT_EQ(1, lineCount(text, aRow + "/value"));
    EXPECT_EQ("BOLD", lineText(text, aRow + "/value/font/style"));
    EXPECT_EQ(1, lineCount(analog, aRow + "/bar"));
    EXPECT_EQ("HORIZONTAL", lineText(analog, aRow + "/bar/orientation"));

    // TEZUX: output 2 has no pulse variable: a 20 % gap in its place; the
    // rows of channels without variables keep their places.
    const std::string tezuxOutputs = sheet(5) + boxes + "/box[3]/vertical";
    EXPECT_EQ(3, lineCount(text, tezuxOutputs + "/horizontal[1]/forceValues"));
    EXPECT_EQ(2, lineCount(text, tezuxOutputs + "/horizontal[2]/forceValues"));
    EXPECT_EQ(
        "gap:5 label:25 gap valueCondition gap:5 forceValues:20 gap forceValues:20 gap gap gap:20 gap:5",
        lineShape(text, tezuxOutputs + "/horizontal[2]"));
    EXPECT_EQ(6, lineCount(text, tezuxOutputs + "/vertical") + lineCount(text, tezuxOutputs + "/horizontal"));
    // GIMAN and TEZUX: the command button under the boxes.
    EXPECT_EQ("IDS_24544",
              lineText(text, sheet(1) + "/horizontal/vertical/horizontal[last()]/forceValues/text/textId"));
    EXPECT_EQ(
        "IDS_37537",
        lineText(text, sheet(1) + "/horizontal/vertical/horizontal[last()]/forceValues/tooltip/text/textId"));
    EXPECT_EQ("GW.GW_Module2.RST",
              lineText(text, sheet(1) + "/horizontal/vertical/horizontal[last()]/forceValues/variable/id"));
    EXPECT_EQ("IDS_37537",
              lineText(text, sheet(5) + "/horizontal/vertical/horizontal[last()]/forceValues/text/textId"));
}

// The module's status display: green, red with the tooltip of each
// failure, grey while not read, and otherwise the bold text 33989.
TEST_F(LineModuleViews, ModuleStatusDisplay) {
    ASSERT_NE(nullptr, addModule(2, 561));
    const std::string xml = view(&gateway, L"TEXT");
    const std::string status = sheet(1) + "/horizontal/vertical/horizontal[1]/valueCondition";
    auto imageOf = [&](const char* file) {
        // The image elements hold the file's bytes in base 64: find the one
        // of the file among the module's.
        for (int i = 1; i <= lineCount(xml, "/varsViewer/image"); ++i) {
            const std::string image = "/varsViewer/image[" + std::to_string(i) + "]";
            const std::string decoded =
                runProgram({"/usr/bin/base64", "-d"}, lineText(xml, image + "/image64")).output;
            if (decoded == std::string("PNG:") + file)
                return lineText(xml, image + "/imageId");
        }
        return std::string();
    };
    struct Case {
        const char* status;
        const char* file;
        const char* tooltip;
    } cases[] = {{"1.00", "SYSTEM-status_green.png", "OK"},
                 {"18.00", "SYSTEM-status_red.png", "IDS_00186"},
                 {"66.00", "SYSTEM-status_red.png", "IDS_00188"},
                 {"34.00", "SYSTEM-status_red.png", "IDS_24511"},
                 {"4.00", "SYSTEM-status_grey.png", "IDS_33067"}};
    for (const Case& c : cases) {
        const std::string condition = status + "/condition[begin='" + c.status + "']";
        EXPECT_EQ("GW.GW_Module2.STATUS", lineText(xml, condition + "/variable/id")) << c.status;
        EXPECT_EQ(imageOf(c.file), lineText(xml, condition + "/image/imageId")) << c.status;
        EXPECT_NE("", lineText(xml, condition + "/image/imageId")) << c.status;
        EXPECT_EQ(c.tooltip, lineText(xml, condition + "/tooltip/text")) << c.status;
    }
    // Any other value (2 among them): the bold text, also as tooltip.
    const std::string other = status + "/condition[not(variable)]";
    EXPECT_EQ("IDS_33989", lineText(xml, other + "/text/textId"));
    EXPECT_EQ("BOLD", lineText(xml, other + "/font/style"));
    EXPECT_EQ("IDS_33989", lineText(xml, other + "/tooltip/text/textId"));

    // Without the red image the document has only the green and grey ones
    // of the module, and the red conditions show no image.
    ASSERT_EQ(0, ::unlink(engine.root.at("usr/share/telvaro/resources/SYSTEM-status_red.png").c_str()));
    const std::string noRed = view(&gateway, L"TEXT");
    EXPECT_EQ(2 + 2 + 2, lineCount(noRed, "/varsViewer/image"));
    EXPECT_EQ(0, lineCount(noRed, status + "/condition[begin='18.00']/image/imageId"));
}

// A module whose code has no view: a sheet saying so and a log line; the
// other modules are shown. A gateway without modules, or whose line cannot
// be listed (logged), shows its status line alone.
TEST_F(LineModuleViews, UnknownModulesAndUnlistedLines) {
    ASSERT_NE(nullptr, addModule(2, 561));
    ASSERT_NE(nullptr, addModule(3, 560));
    ASSERT_NE(nullptr, addModule(4, 563));
    initLogSystem(L"EMERG", L"CONSOLE", nullptr);
    ::testing::internal::CaptureStderr();
    int result = 0;
    const std::string xml = view(&gateway, L"TEXT", &result);
    gateway.listFails = true;
    const std::string unlisted = view(&gateway, L"TEXT");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, result);
    ASSERT_EQ(3, lineCount(xml, "//tab/sheet")) << xml;
    EXPECT_EQ("Unknown module 560", lineText(xml, sheet(2) + "//label/text/textStr"));
    EXPECT_EQ(0, lineCount(xml, sheet(2) + "//valueCondition"));
    EXPECT_LT(0, lineCount(xml, sheet(3) + "//forceValues"));
    EXPECT_NE(std::string::npos, log.find("Unknown module 560. XCViewXmlCreatorRSLINEModuleFactory:42"))
        << log;
    EXPECT_NE(std::string::npos, log.find("ERROR: LISTING LINE MODULES OF GW")) << log;

    EXPECT_EQ(0, lineCount(unlisted, "//tab"));
    EXPECT_EQ(1, lineCount(unlisted, "//status"));
    gateway.listFails = false;
    gateway.modules.clear();
    const std::string none = view(&gateway, L"TEXT");
    EXPECT_EQ(0, lineCount(none, "//tab"));
    EXPECT_EQ("gap status gap", lineShape(none, "/varsViewer/horizontal/vertical"));
}

// The station title goes through the safe formatter: whatever the language
// text holds, it is neither read past nor cut.
TEST_F(LineModuleViews, StationTitleTakesAnyLanguageText) {
    const std::string long300(300, 'x');
    struct Case {
        const char* text;
        std::wstring title;
    } cases[] = {{"Station %d", L"Station 7"},
                 {"%s at %n", L"%s at %n"},
                 {"%ls%ls%ls%ls", L"%ls%ls%ls%ls"},
                 {"Unit %05d of %d", L"Unit 00007 of %d"}};
    for (const Case& c : cases) {
        ASSERT_EQ("", engine.loadLanguage(std::string("{\"id\": 34868, \"text\": \"") + c.text + "\"}"));
        EXPECT_EQ(c.title, std::wstring(XCViewXmlCreatorLINENOTU::stationTitle(7).data())) << c.text;
    }
    ASSERT_EQ("", engine.loadLanguage("{\"id\": 34868, \"text\": \"" + long300 + " %d\"}"));
    EXPECT_EQ(std::wstring(300, L'x') + L" 7",
              std::wstring(XCViewXmlCreatorLINENOTU::stationTitle(7).data()));
    // Without the text: its text id, then the number.
    ASSERT_EQ("", engine.loadLanguage("{\"id\": 1, \"text\": \"one\"}"));
    EXPECT_EQ(0u, std::wstring(XCViewXmlCreatorLINENOTU::stationTitle(7).data()).find(L"IDS_34868"));
}

// The factory: one creator per code, a second subscription refused (and
// logged by the registration, which goes on with the other codes), unknown
// codes refused with their code.
TEST_F(LineModuleViews, FactorySubscriptionsAndUnknownCodes) {
    XCViewXmlCreatorRSLINEModuleFactory factory;
    auto first = [](XCDriver*, XCDriverRSLineModule*,
                    const XCDriverLayoutMetrics*) -> XCViewXmlCreatorRSLINEModule* { return nullptr; };
    factory.subscribe(561, first);
    try {
        factory.subscribe(561, nullptr);
        ADD_FAILURE() << "a second subscription was taken";
    } catch (const StdRuntimeException& e) {
        EXPECT_STREQ("Module 561 already subscribed. XCViewXmlCreatorRSLINEModuleFactory:54", e.what());
    }
    initLogSystem(L"EMERG", L"CONSOLE", nullptr);
    ::testing::internal::CaptureStderr();
    registerRSLineModuleViews(factory);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos,
              log.find("Module 561 already subscribed. XCViewXmlCreatorRSLINEModuleFactory:54"))
        << log;
    for (int code : {556, 557, 558, 559, 563})
        EXPECT_TRUE(factory.has(code)) << code;
    // The first creator stays: it makes nothing.
    XCDriverRSLineModule* giman = addModule(2, 561);
    ASSERT_NE(nullptr, giman);
    EXPECT_EQ(nullptr, factory.create(&gateway, giman, &metrics));

    for (int32_t code : {556, 557, 558, 559}) {
        std::unique_ptr<XCDriverRSLineModule> punud(new XCDriverRSLineModulePUNUD(9, code));
        std::unique_ptr<XCViewXmlCreatorRSLINEModule> creator(
            factory.create(&gateway, punud.get(), &metrics));
        EXPECT_NE(nullptr, dynamic_cast<XCViewXmlCreatorRSLINEPUNUD*>(creator.get())) << code;
        EXPECT_EQ(std::wstring(L"GW"), creator->getOwnerName().data());
    }
    for (int32_t code : {560, 562}) {
        std::unique_ptr<XCDriverRSLineModule> other(new XCDriverRSLineModulePUNUD(9, code));
        try {
            delete factory.create(&gateway, other.get(), &metrics);
            ADD_FAILURE() << code;
        } catch (const StdRuntimeException& e) {
            EXPECT_EQ("Unknown module " + std::to_string(code) + ". XCViewXmlCreatorRSLINEModuleFactory:42",
                      std::string(e.what()));
        }
    }
}

// A module device asked for its own view answers that there is none.
TEST_F(LineModuleViews, ModuleDevicesHaveNoViewOfTheirOwn) {
    for (int32_t code : {561, 557, 563}) {
        XCDriverRSLineModule* m = addModule(static_cast<int>(code) - 555, code);
        ASSERT_NE(nullptr, m);
        int result = -1;
        view(m, L"TEXT", &result);
        EXPECT_EQ(0, result) << code;
    }
}

} // namespace

namespace {

// The FOLEN sensor's pages on its own driver (named "Room").
class FolenViews : public LineModuleViews {
protected:
    void TearDown() override {
        drivers.clear();
        LineModuleViews::TearDown();
    }
    XCDriver* sensor() {
        XCDriver* d = viewTestDriver(drivers, "FOLEN", L"Room");
        EXPECT_NE(nullptr, d);
        return d;
    }
    static void disable(XCDriver* driver, const std::function<bool(const std::wstring&)>& pick) {
        XCDriverVars* table = driver->getVariables();
        for (auto it = table->codeMapBegin(); it != table->codeMapEnd(); ++it)
            if (pick(it->second->getName().data()))
                it->second->setEnabled(false);
    }
    std::vector<std::unique_ptr<XCDriver>> drivers;
};

// TEXT: the values box takes 60 % of the height and of the width, the reset
// row starts at 20 %; a row per group with its three columns under the
// titles 138, 136, 137.
TEST_F(FolenViews, TextPage) {
    XCDriver* d = sensor();
    ASSERT_NE(nullptr, d);
    const std::string xml = view(d, L"TEXT");
    ASSERT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode) << xml;
    EXPECT_EQ("TEXT", lineText(xml, "/varsViewer/type"));
    EXPECT_EQ("gap horizontal gap:20 horizontal:60 gap:20 horizontal gap",
              lineShape(xml, "/varsViewer/vertical"));
    EXPECT_EQ("gap:20 box:60 gap:20", lineItems(xml, "/varsViewer/vertical/horizontal[2]"));
    EXPECT_EQ("gap:20 horizontal:80", lineItems(xml, "/varsViewer/vertical/horizontal[3]"));
    EXPECT_EQ("IDS_00182",
              lineText(xml, "/varsViewer/vertical/horizontal[3]/horizontal/resetMaxMin/text/textId"));
    const std::string rows = "/varsViewer/vertical/horizontal[2]/box/vertical/horizontal";
    EXPECT_EQ("IDS_10056", lineText(xml, "/varsViewer/vertical/horizontal[2]/box/text/textId"));
    EXPECT_EQ(7, lineCount(xml, rows));
    EXPECT_EQ("IDS_00138 IDS_00136 IDS_00137", lineText(xml, rows + "[1]/label[1]/text/textId") + " " +
                                                   lineText(xml, rows + "[1]/label[2]/text/textId") + " " +
                                                   lineText(xml, rows + "[1]/label[3]/text/textId"));
    // The groups in order, each with its unit in the caption.
    const char* const ids[] = {"Room.TCI", "Room.TFI", "Room.RHI", "Room.AHI", "Room.DPCI", "Room.DPFI"};
    for (int k = 0; k < 6; ++k) {
        const std::string row = rows + "[" + std::to_string(k + 2) + "]";
        EXPECT_EQ(ids[k], lineText(xml, row + "/value[1]/variable/id")) << k;
        EXPECT_EQ(3, lineCount(xml, row + "/value")) << k;
        EXPECT_EQ(")", lineText(xml, row + "/label/text/textStr[last()]")) << k;
    }
    EXPECT_EQ("°F", lineText(xml, rows + "[3]/label/text/textStr[last() - 1]"));

    // A group with only its maximum: the empty instantaneous and minimum
    // columns keep their places.
    disable(d, [](const std::wstring& n) { return n.rfind(L"RH", 0) == 0 && n != L"RHMX"; });
    const std::string maxOnly = view(d, L"TEXT");
    EXPECT_EQ("gap label:40 gap gap:20 gap value:20 gap gap:20 gap", lineShape(maxOnly, rows + "[4]"));
}

// ANALOG: three rows of two boxes, each seven font heights high, between
// the status row and the reset row; a pair with one box keeps a 50 % gap.
TEST_F(FolenViews, AnalogPage) {
    XCDriver* d = sensor();
    ASSERT_NE(nullptr, d);
    const std::string xml = view(d, L"ANALOG");
    ASSERT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode) << xml;
    const std::string page = "/varsViewer/vertical";
    ASSERT_EQ(5, lineCount(xml, page + "/horizontal"));
    // Seven font heights: twice the height of three and a half, in
    // millimetres, as a layout stores a millimetre height.
    const int h = metrics.pixelsToMillimetres(metrics.resolveItemSize(kSizeSymbol7).cy).cy;
    const int rowHeight = metrics.pixelsToMillimetres(metrics.resolveItemSize(2 * h).cy).cy;
    ASSERT_LT(rowHeight, 2 * h + 2);
    for (int k = 2; k <= 4; ++k) {
        const std::string row = page + "/horizontal[" + std::to_string(k) + "]";
        EXPECT_EQ(std::to_string(rowHeight), lineText(xml, row + "/size"));
        EXPECT_EQ(2, lineCount(xml, row + "/box")) << k;
        EXPECT_EQ("HORIZONTAL", lineText(xml, row + "/box[1]/vertical/bar/orientation"));
        EXPECT_EQ(3, lineCount(xml, row + "/box[1]/vertical/bar/variable")) << k;
    }
    EXPECT_EQ("°C", lineText(xml, page + "/horizontal[2]/box[1]/text/textStr[last() - 1]"));
    EXPECT_EQ(1, lineCount(xml, page + "/horizontal[5]/resetMaxMin"));

    disable(d, [](const std::wstring& n) { return n.rfind(L"TF", 0) == 0; });
    const std::string celsius = view(d, L"ANALOG");
    EXPECT_EQ("gap box:50 gap gap:50 gap", lineShape(celsius, page + "/horizontal[2]"));
    EXPECT_EQ("Room.TCI", lineText(celsius, page + "/horizontal[2]/box/vertical/bar/variable[1]/id"));
}

// A sensor not read yet (status 4): only the status.
TEST_F(FolenViews, NotReadShowsTheStatusOnly) {
    XCDriver* d = sensor();
    ASSERT_NE(nullptr, d);
    d->setStatus(4);
    for (const wchar_t* type : {L"TEXT", L"ANALOG"}) {
        const std::string xml = view(d, type);
        EXPECT_EQ(1, lineCount(xml, "//status"));
        EXPECT_EQ(0, lineCount(xml, "//box"));
        EXPECT_EQ(0, lineCount(xml, "//image"));
    }
}

} // namespace
