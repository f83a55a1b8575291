// The REDOX and TOLOS (and TOLOSEXTENDED) views on fixture devices, with a
// folder of fixture images under a temporary host root: each form is read
// back by xmllint (well-formed, XPath) and compared with its golden file
// (image ids and image bytes normalised).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "drivers/compact/XCDriverDeviceREDOX.h"
#include "drivers/compact/XCDriverDeviceTOLOS.h"
#include "drivers/framework/XCDriver.h"
#include "engine/XCEngineHttpHooks.h"
#include "engine/XCTelvaroSetup.h"
#include "foundation/sys/CoreException.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSValue.h"
#include "platform/XCHostPath.h"
#include "selections/XCTelvaroFlags.h"
#include "views/analysers/AnalyserViews.h"
#include "views/framework/DriverTable.h"
#include "views/framework/DriverViewRequests.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCViewSetupSource.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"
#include "ViewTestSupport.h"

namespace {

const char kCompactDescription[] = "<text><textStr>state</textStr></text>";

class CompactSetupText : public XCViewSetupSource {
public:
    bool copyViewSetup(const XCWString&, XmlDocument& out) const override {
        out.clear();
        return !text.empty() && out.parse(text.c_str()) && out.getRoot() != nullptr;
    }
    std::string text;
};

// Adds the named variables (unit code: 1 V, 2 A, 4 W, 10 Wh, 0 none), two
// decimals, each with a short description.
void addCompactVariables(XCDriverVars& table, const std::vector<std::wstring>& names, int unit) {
    uint32_t code = 0x2000 + static_cast<uint32_t>(table.variableCount());
    for (const std::wstring& name : names)
        ASSERT_NE(nullptr, table.addVariable(code++, name.c_str(), kCompactDescription, XCVSValue::TypeDOUBLE,
                                             3, unit, 0, 2, XCDriverVars::kNotStored, 0))
            << std::string(name.begin(), name.end());
}

// prefix + kind + 1, 2, 3 and (with total) prefix + kind, for the kinds I,
// MX and MN.
std::vector<std::wstring> compactMeasures(const std::wstring& prefix, bool total = true,
                                          std::initializer_list<const wchar_t*> kinds = {L"I", L"MX", L"MN"},
                                          std::initializer_list<const wchar_t*> phases = {L"1", L"2", L"3"}) {
    std::vector<std::wstring> out;
    for (const wchar_t* kind : kinds) {
        for (const wchar_t* phase : phases)
            out.push_back(prefix + kind + phase);
        if (total)
            out.push_back(prefix + kind);
    }
    return out;
}

// The harmonics of both kinds, L1..L3, for the orders first..last.
std::vector<std::wstring> compactHarmonics(int first, int last, bool withL1 = true) {
    std::vector<std::wstring> out;
    for (int n = first; n <= last; ++n)
        for (const wchar_t* kind : {L"V", L"A"})
            for (int phase = withL1 ? 1 : 2; phase <= 3; ++phase)
                out.push_back(L"ARM" + std::to_wstring(n) + kind + std::to_wstring(phase));
    return out;
}

// The measured values both models share.
void addCompactMeasures(XCDriverVars& t) {
    addCompactVariables(t, compactMeasures(L"V"), 1);
    addCompactVariables(t, compactMeasures(L"V", false, {L"I", L"MX", L"MN"}, {L"12", L"23", L"31", L"123"}),
                        1);
    addCompactVariables(t, compactMeasures(L"DV"), 0);
    addCompactVariables(t, compactMeasures(L"A"), 2);
    addCompactVariables(t, compactMeasures(L"AN", false, {L"I", L"MX", L"MN"}, {L""}), 2);
    addCompactVariables(t, {L"HZI", L"HZMX", L"HZMN", L"QUADRANT", L"DI1", L"DI2", L"AII1"}, 0);
    addCompactVariables(t, {L"ALARMSTATE1", L"ALARMSTATE2"}, 0);
    addCompactVariables(t, compactMeasures(L"AP"), 4);
    addCompactVariables(t, compactMeasures(L"NAP"), 4);
    addCompactVariables(t, compactMeasures(L"VA"), 4);
    addCompactVariables(t, compactMeasures(L"PF"), 0);
    addCompactVariables(t, compactMeasures(L"NPF"), 0);
}

// The REDOX fixture: measures of every kind, demand, alarms, inputs and
// outputs, energies of tariffs 1 and 2 and totals, part of the cost
// counters and the harmonics of the orders 1..lastOrder.
std::unique_ptr<XCDriverDeviceREDOX> newRedox(const wchar_t* name, int firstOrder, int lastOrder) {
    std::unique_ptr<XCDriverDeviceREDOX> redox(new XCDriverDeviceREDOX());
    redox->setName(name);
    redox->setId(name);
    XCDriverVars& t = *redox->getVariables();
    // The model's own table makes way for the fixture's variables: only the
    // standard ones stay.
    t.clear(false);
    t.XCDriverVars::createVariables();
    addCompactMeasures(t);
    addCompactVariables(t, compactMeasures(L"CP"), 4);
    addCompactVariables(t, compactMeasures(L"NCP"), 4);
    addCompactVariables(t, compactMeasures(L"COS"), 0);
    addCompactVariables(t, {L"ALARMSTATE3", L"DO1", L"DO2", L"DO3"}, 0);
    addCompactVariables(t, {L"MDAPI", L"MDAPMX", L"NMDAPI", L"MDVAI", L"MDAI1", L"MDAI2", L"MDAI3", L"MDAI"},
                        4);
    addCompactVariables(t, {L"AE", L"AET1", L"AET2", L"CE", L"CET1", L"NAE", L"NAET2"}, 10);
    addCompactVariables(t, {L"TIMET1", L"TIME", L"COSTT1", L"COSTT2", L"COST", L"RCOSTT3", L"NKGCO2"}, 0);
    addCompactVariables(t, compactHarmonics(firstOrder, lastOrder), 0);
    redox->registerName();
    redox->setStatus(1);
    return redox;
}

// The TOLOS fixture: its own powers (reactive RP), two relay outputs,
// demand and harmonics 1..15 (the plain model's driver would not have
// them, which the view must not depend on), energies per tariff.
std::unique_ptr<XCDriverDeviceTOLOS> newTolos(const wchar_t* name, bool extended, int tariffMode) {
    std::unique_ptr<XCDriverDeviceTOLOS> tolos(new XCDriverDeviceTOLOS(extended ? 93 : 92));
    tolos->setName(name);
    tolos->setId(name);
    XCDriverVars& t = *tolos->getVariables();
    // As for the REDOX: only the standard variables stay for the fixture's.
    t.clear(false);
    t.XCDriverVars::createVariables();
    addCompactMeasures(t);
    addCompactVariables(t, compactMeasures(L"RP"), 4);
    addCompactVariables(t, compactMeasures(L"NRP"), 4);
    addCompactVariables(t, {L"DO1", L"DO2", L"RSTENERGY", L"RSTMAXMIN", L"RSTMAXDEMAND"}, 0);
    addCompactVariables(t, {L"MDAPI", L"MDAPMX", L"NMDAPI", L"MDAI1", L"MDAI2", L"MDAI3"}, 4);
    addCompactVariables(t, {L"AE", L"AET1", L"AET2", L"RE", L"RET1", L"RET2", L"NAE", L"NRE"}, 10);
    addCompactVariables(t, compactHarmonics(1, 15), 0);
    tolos->setTariffMode(tariffMode);
    tolos->registerName();
    tolos->setStatus(1);
    return tolos;
}

std::string compactDocument(const XmlDocument& document) {
    XCString text;
    document.toString(text, false);
    return std::string(text.data(), static_cast<size_t>(text.length()));
}

// The change GUID of "id", the image GUIDs and the image bytes differ from
// run to run: the golden form holds placeholders, one element a line.
std::string compactNormalised(const std::string& xml) {
    static const std::regex guid(
        "[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}");
    static const std::regex image("<image64>[^<]*</image64>");
    std::string out = std::regex_replace(xml, guid, "GUID");
    out = std::regex_replace(out, image, "<image64>BASE64</image64>");
    ProgramResult formatted = runProgram({"/usr/bin/xmllint", "--format", "-"}, out);
    return formatted.exitCode == 0 ? formatted.output : "<not well-formed>\n" + out;
}

// Compares with tests/views/golden/<name>; with TELVARO_UPDATE_GOLDEN set
// the file is written instead (to be read and checked before it is
// committed). A difference leaves the answer in the scratch folder.
void expectCompactGolden(const std::string& name, const std::string& xml) {
    const std::string path = std::string(TELVARO_SOURCE_DIR) + "/tests/views/golden/" + name;
    const std::string actual = compactNormalised(xml);
    if (std::getenv("TELVARO_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    std::ifstream in(path);
    std::stringstream golden;
    golden << in.rdbuf();
    if (actual != golden.str()) {
        const std::string kept = ::testing::TempDir() + name;
        std::ofstream(kept) << actual;
        ADD_FAILURE() << name << " differs; the answer is in " << kept;
    }
}

// The names of the children of path that carry a size, with their sizes
// ("-" for symbolic or millimetre sizes).
std::string compactItems(const std::string& xml, const std::string& path) {
    const int n = std::atoi(viewXpath(xml, "count(" + path + "/*[size])").c_str());
    std::string out;
    for (int i = 1; i <= n; ++i) {
        const std::string item = path + "/*[size][" + std::to_string(i) + "]";
        std::string size = viewXpath(xml, "string(" + item + "/size)");
        if (!size.empty() && size[0] == '-')
            size = "-";
        out += (out.empty() ? "" : " ") + viewXpath(xml, "name(" + item + ")") + ":" + size;
    }
    return out;
}

const char* const kCompactImages[] = {"SYSTEM-status_green.png", "SYSTEM-status_red.png",
                                      "SYSTEM-status_grey.png", "SYSTEM-relay_open.png",
                                      "SYSTEM-relay_close.png"};

class CompactAnalyserViews : public ::testing::Test {
protected:
    void SetUp() override {
        // The host root is read once and kept: each test names its own.
        ::setenv("TELVARO_ROOT", root.path().c_str(), 1);
        XCHostPath::setRoot(root.path());
        root.makeDirs("usr/share/telvaro/resources");
        // Each image its own bytes, so that an id can be traced to its file.
        for (const char* image : kCompactImages)
            writeImage(image);
        const std::string types = std::string(TELVARO_SOURCE_DIR) + "/share/driverJson";
        ASSERT_EQ(0, ::symlink(types.c_str(), root.at("usr/share/telvaro/driverJson").c_str()));
        try {
            setup.reset(new XCTelvaroSetup());
            hooks.reset(new XCEngineHttpHooks());
        } catch (const Domain::CoreExceptionNS::CoreException& e) {
            FAIL() << "set-up " << e.getCode() << " " << e.getMessage();
        }
        metrics.setupDefault(76, 76, 10);
        clearDriverTable();
        registerViewsAnalysers();
        installViewSetupSource(&setups);
    }
    void TearDown() override {
        installViewSetupSource(nullptr);
        clearDriverTable();
        hooks.reset();
        setup.reset();
        ::unsetenv("TELVARO_ROOT");
        XCHostPath::resetRoot();
    }
    void writeImage(const std::string& file) {
        root.write("usr/share/telvaro/resources/" + file, "PNG:" + file);
    }
    void removeImage(const std::string& file) {
        ASSERT_EQ(0, ::unlink(root.at("usr/share/telvaro/resources/" + file).c_str()));
    }
    std::string view(XCDriver* driver, const wchar_t* type) {
        XmlDocument out;
        bool streamed = false;
        const int status = answerViewRequest(driver, out, nullptr, nullptr, XCWString(type), L"76", L"76",
                                             L"10", XCWString(driver->getName()), XmlDocument(), streamed);
        EXPECT_EQ(200, status);
        const std::string xml = compactDocument(out);
        EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode) << xml;
        return xml;
    }
    // The file behind the image id: the decoded bytes of the image element
    // that carries it, without the "PNG:" mark.
    std::string imageFileOf(const std::string& xml, const std::string& id) {
        const std::string encoded = viewXpath(xml, "string(/varsViewer/image[imageId='" + id + "']/image64)");
        ProgramResult decoded = runProgram({"/usr/bin/base64", "-d"}, encoded);
        if (decoded.exitCode != 0 || decoded.output.compare(0, 4, "PNG:") != 0)
            return "<none>";
        return decoded.output.substr(4);
    }

    XCTelvaroFlags flags;
    ScratchFolder root;
    std::unique_ptr<XCTelvaroSetup> setup;
    std::unique_ptr<XCEngineHttpHooks> hooks;
    XCDriverLayoutMetrics metrics;
    CompactSetupText setups;
};

} // namespace

TEST_F(CompactAnalyserViews, EachModelCodeGetsTheViewAndSelectionSlots) {
    const struct {
        unsigned code;
        ViewXmlCallback view;
        VarsSelectionCallback selection;
    } cases[] = {
        {95, &viewXmlCallbackREDOX, &varsSelectionCallbackREDOX},
        {92, &viewXmlCallbackTOLOS, &varsSelectionCallbackTOLOS},
        {93, &viewXmlCallbackTOLOS, &varsSelectionCallbackTOLOS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.view, driverTable[c.code].view);
        EXPECT_EQ(c.selection, driverTable[c.code].varsSelection);
    }
    EXPECT_EQ(1, registerXmlCreatorsREDOX());
    EXPECT_EQ(1, registerXmlCreatorsTOLOS());
}

// A REDOX driver is no TOLOS and the other way round: no view.
TEST_F(CompactAnalyserViews, ADriverOfTheOtherClassGetsNoView) {
    auto redox = newRedox(L"RX0", 1, 2);
    auto tolos = newTolos(L"TL0", true, 0);
    XmlDocument out;
    EXPECT_EQ(
        0, viewXmlCallbackTOLOS(redox.get(), out, XCWString(L"TEXT"), &metrics, XCWString(), XmlDocument()));
    EXPECT_EQ(
        0, viewXmlCallbackREDOX(tolos.get(), out, XCWString(L"TEXT"), &metrics, XCWString(), XmlDocument()));
    EXPECT_EQ(
        1, viewXmlCallbackREDOX(redox.get(), out, XCWString(L"TEXT"), &metrics, XCWString(), XmlDocument()));
}

TEST_F(CompactAnalyserViews, RedoxTextFormMatchesItsGoldenFile) {
    auto redox = newRedox(L"RX1", 1, 20);
    const std::string text = view(redox.get(), L"TEXT");
    // The three status images come before the layout tree.
    EXPECT_EQ("3", viewXpath(text, "count(/varsViewer/image)"));
    EXPECT_EQ("0", viewXpath(text, "count(/varsViewer/image[1]/preceding-sibling::horizontal)"));
    EXPECT_EQ("IDS_00138 IDS_00136 IDS_00137 IDS_00181 IDS_25010 IDS_00808 IDS_00809",
              viewXpath(text, "concat(//tab/sheet[1]/text/textId,' ',//tab/sheet[2]/text/textId,' ',"
                              "//tab/sheet[3]/text/textId,' ',//tab/sheet[4]/text/textId,' ',"
                              "//tab/sheet[5]/text/textId,' ',//tab/sheet[6]/text/textId,' ',"
                              "//tab/sheet[7]/text/textId)"));
    expectCompactGolden("RedoxText.xml", text);
}

// An alarm state of 0 shows the green lamp (tooltip 32180), any other value
// the red one (32179); the ids are those of the images' own elements.
TEST_F(CompactAnalyserViews, RedoxAlarmLampsShowTheGreenImageAtZero) {
    auto redox = newRedox(L"RX2", 1, 1);
    const std::string text = view(redox.get(), L"TEXT");
    const std::string condition = "//valueCondition[condition/variable='RX2.ALARMSTATE1']";
    EXPECT_EQ("3",
              viewXpath(text, "count(//valueCondition[starts-with(condition/variable,'RX2.ALARMSTATE')])"));
    EXPECT_EQ("0.00 0.00", viewXpath(text, "concat(" + condition + "/condition[1]/begin,' '," + condition +
                                               "/condition[1]/end)"));
    const std::string green = viewXpath(text, "string(" + condition + "/condition[1]/image/imageId)");
    EXPECT_EQ("SYSTEM-status_green.png", imageFileOf(text, green));
    EXPECT_EQ("IDS_32180", viewXpath(text, "string(" + condition + "/condition[1]/tooltip/text/textId)"));
    const std::string red = viewXpath(text, "string(" + condition + "/condition[2]/image/imageId)");
    EXPECT_EQ("SYSTEM-status_red.png", imageFileOf(text, red));
    EXPECT_EQ("IDS_32179", viewXpath(text, "string(" + condition + "/condition[2]/tooltip/text/textId)"));
}

TEST_F(CompactAnalyserViews, RedoxCostPageHasNineRowsAndTwoUserResets) {
    auto redox = newRedox(L"RX3", 1, 1);
    const std::string text = view(redox.get(), L"TEXT");
    const std::string page = "//tab/sheet[text/textId='IDS_25010']/horizontal/vertical";
    // Header, nine rows and the button row.
    EXPECT_EQ("11", viewXpath(text, "count(" + page + "/horizontal)"));
    EXPECT_EQ("2", viewXpath(text, "count(" + page + "//forceValues)"));
    EXPECT_EQ("12", viewXpath(text, "count(" + page + "//forceValues/variable)"));
    EXPECT_EQ("0",
              viewXpath(text, "count(" + page + "//forceValues/variable[type!='USER' or value!='0.00'])"));
    EXPECT_EQ("RX3.RCOSTT1 RX3.NRKGCO2T3",
              viewXpath(text, "concat(" + page + "//forceValues[1]/variable[1]/id,' '," + page +
                                  "//forceValues[2]/variable[6]/id)"));
    // A missing tariff or total leaves a gap of 20: COST has T1, T2 and the
    // total, not T3.
    EXPECT_EQ("gap:- label:20 value:20 value:20 gap:20 value:20 gap:-",
              compactItems(text, page + "/horizontal[3]"));
}

// Orders 1..20: the left column 16 rows, the right one 4 rows and 12 empty
// ones; only 1..16 or only 17..20: one column over the whole width.
TEST_F(CompactAnalyserViews, RedoxHarmonicsSplitAfterTheSixteenthOrder) {
    const struct {
        int first;
        int last;
        const char* columns;
        const char* rows; // value rows and empty rows per column
    } cases[] = {
        {1, 20, "gap:- vertical:50 gap:- vertical:50 gap:-", "16+0 4+12"},
        {1, 16, "gap:- vertical:100 gap:-", "16+0"},
        {17, 20, "gap:- vertical:100 gap:-", "4+0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        auto redox = newRedox((L"RH" + std::to_wstring(c.first) + L"_" + std::to_wstring(c.last)).c_str(),
                              c.first, c.last);
        const std::string text = view(redox.get(), L"TEXT");
        const std::string page = "//tab/sheet[text/textId='IDS_00808']/horizontal";
        EXPECT_EQ(c.columns, compactItems(text, page));
        std::string rows;
        const int columns = std::atoi(viewXpath(text, "count(" + page + "/vertical)").c_str());
        for (int i = 1; i <= columns; ++i) {
            const std::string box = page + "/vertical[" + std::to_string(i) + "]/box/vertical";
            rows += (i > 1 ? " " : "") + viewXpath(text, "count(" + box + "/horizontal[value])") + "+" +
                    viewXpath(text, "count(" + box + "/horizontal[not(label)])");
        }
        EXPECT_EQ(c.rows, rows);
        // The first order is captioned 816, the others 564 with the order.
        if (c.first == 1) {
            EXPECT_EQ("IDS_00816 IDS_00564 2",
                      viewXpath(text, "concat((" + page + "//label/text/textId)[1],' ',(" + page +
                                          "//label/text/textParams)[1]/textId,' ',(" + page +
                                          "//label/text/textParams)[1]/paramInteger)"));
        }
    }
}

// Every harmonic row takes the limits of its own order: the zones of the
// third order's values come from ARM3V, those of the fourth from ARM4V.
TEST_F(CompactAnalyserViews, HarmonicRowsAndBarsTakeTheirOwnOrdersLimits) {
    setups.text = "<viewSetup><check><var>ARM3V</var><nominal>100</nominal><maxW>10</maxW><maxD>20</maxD>"
                  "</check><check><var>ARM4V</var><nominal>50</nominal><maxW>10</maxW><maxD>20</maxD>"
                  "</check></viewSetup>";
    auto redox = newRedox(L"RX4", 1, 5);
    for (const wchar_t* type : {L"TEXT", L"ANALOG"}) {
        const std::string xml = view(redox.get(), type);
        const std::string widget = std::wstring(type) == L"TEXT" ? "value" : "bar";
        auto zones = [&](const std::string& variable) {
            return viewXpath(xml, "string(//" + widget + "[variable/id='RX4." + variable + "'])");
        };
        const std::string third = zones("ARM3V1");
        const std::string fourth = zones("ARM4V1");
        const std::string fifth = zones("ARM5V1");
        EXPECT_NE(std::string::npos, third.find("110")) << third;
        EXPECT_NE(std::string::npos, fourth.find("55")) << fourth;
        EXPECT_EQ("0", viewXpath(xml, "count(//" + widget + "[variable/id='RX4.ARM5V1']/zone)")) << fifth;
        EXPECT_NE(third, fourth);
    }
}

TEST_F(CompactAnalyserViews, RedoxAnalogFormMatchesItsGoldenFile) {
    auto redox = newRedox(L"RX5", 1, 31);
    const std::string analog = view(redox.get(), L"ANALOG");
    // 31 orders: the first 7 rows take 4 percent, the other 24 rows 3.
    const std::string box = "//box[text/textId='IDS_00808']/vertical";
    EXPECT_EQ("7 24", viewXpath(analog, "concat(count(" + box + "/horizontal[size=4]),' ',count(" + box +
                                            "/horizontal[size=3]))"));
    expectCompactGolden("RedoxAnalog.xml", analog);
}

// A status image that cannot be read writes no image element; the alarm
// condition then names an empty id.
TEST_F(CompactAnalyserViews, AMissingImageWritesNoImageElement) {
    removeImage("SYSTEM-status_green.png");
    removeImage("SYSTEM-relay_close.png");
    auto redox = newRedox(L"RX6", 1, 1);
    const std::string text = view(redox.get(), L"TEXT");
    EXPECT_EQ("2", viewXpath(text, "count(/varsViewer/image)"));
    EXPECT_EQ("SYSTEM-status_red.png SYSTEM-status_grey.png",
              imageFileOf(text, viewXpath(text, "string(/varsViewer/image[1]/imageId)")) + " " +
                  imageFileOf(text, viewXpath(text, "string(/varsViewer/image[2]/imageId)")));
    auto tolos = newTolos(L"TL6", false, 0);
    const std::string tolosText = view(tolos.get(), L"TEXT");
    EXPECT_EQ("3", viewXpath(tolosText, "count(/varsViewer/image)"));
    const std::string relay = "//valueCondition[condition/variable='TL6.DO1']";
    EXPECT_EQ(
        "SYSTEM-relay_open.png",
        imageFileOf(tolosText, viewXpath(tolosText, "string(" + relay + "/condition[1]/image/imageId)")));
    EXPECT_EQ("", viewXpath(tolosText, "string(" + relay + "/condition[2]/image/imageId)"));
}

// A device that is not read yet gets the status widget only, and no image.
TEST_F(CompactAnalyserViews, ADeviceNotReadGetsTheStatusOnly) {
    auto redox = newRedox(L"RX7", 1, 1);
    redox->setStatus(4);
    auto tolos = newTolos(L"TL7", true, 1);
    tolos->setStatus(4);
    for (XCDriver* driver : std::initializer_list<XCDriver*>{redox.get(), tolos.get()}) {
        const std::string xml = view(driver, L"ANALOG");
        EXPECT_EQ("0 1 0", viewXpath(xml, "concat(count(//image),' ',count(//status),' ',count(//tab))"));
    }
}

TEST_F(CompactAnalyserViews, TolosExtendedHasTheExtraSheetsAndThreeButtons) {
    auto tolos = newTolos(L"TL1", true, 0);
    const std::string text = view(tolos.get(), L"TEXT");
    EXPECT_EQ("5", viewXpath(text, "count(/varsViewer/image)"));
    EXPECT_EQ("IDS_00138 IDS_00136 IDS_00137 IDS_00181 IDS_00808 IDS_00809",
              viewXpath(text, "concat(//tab/sheet[1]/text/textId,' ',//tab/sheet[2]/text/textId,' ',"
                              "//tab/sheet[3]/text/textId,' ',//tab/sheet[4]/text/textId,' ',"
                              "//tab/sheet[5]/text/textId,' ',//tab/sheet[6]/text/textId)"));
    const std::string buttons = "/varsViewer/horizontal/vertical/horizontal[forceValues]";
    EXPECT_EQ("gap:11 forceValues:24 gap:3 forceValues:24 gap:3 forceValues:24 gap:11",
              compactItems(text, buttons));
    EXPECT_EQ("TL1.RSTMAXDEMAND TL1.RSTMAXMIN TL1.RSTENERGY",
              viewXpath(text, "concat(" + buttons + "/forceValues[1]/variable/id,' '," + buttons +
                                  "/forceValues[2]/variable/id,' '," + buttons +
                                  "/forceValues[3]/variable/id)"));
    EXPECT_EQ(
        "0", viewXpath(text, "count(" + buttons + "/forceValues/variable[type!='DIRECT' or value!='0.00'])"));
    // 15 orders, one column.
    EXPECT_EQ("15", viewXpath(text, "count(//tab/sheet[text/textId='IDS_00808']//box//horizontal[value])"));
    EXPECT_EQ("1", viewXpath(text, "count(//tab/sheet[text/textId='IDS_00808']/horizontal/vertical)"));
    expectCompactGolden("TolosExtendedText.xml", text);
    const std::string analog = view(tolos.get(), L"ANALOG");
    EXPECT_EQ("3", viewXpath(analog, "count(//resetMaxMin)"));
    // 15 orders: the first 10 rows take 7 percent, the other 5 rows 6.
    const std::string box = "//box[text/textId='IDS_00809']/vertical";
    EXPECT_EQ("10 5", viewXpath(analog, "concat(count(" + box + "/horizontal[size=7]),' ',count(" + box +
                                            "/horizontal[size=6]))"));
    expectCompactGolden("TolosExtendedAnalog.xml", analog);
}

// The plain TOLOS: the instantaneous and energy sheets only, the energy
// reset alone between gaps of 28, no demand or harmonics even when the
// device has such variables.
TEST_F(CompactAnalyserViews, PlainTolosHasOnlyTheEnergyReset) {
    auto tolos = newTolos(L"TL2", false, 0);
    const std::string text = view(tolos.get(), L"TEXT");
    EXPECT_EQ("2 IDS_00138 IDS_00181",
              viewXpath(text, "concat(count(//tab/sheet),' ',//tab/sheet[1]/text/textId,' ',"
                              "//tab/sheet[2]/text/textId)"));
    const std::string buttons = "/varsViewer/horizontal/vertical/horizontal[forceValues]";
    EXPECT_EQ("gap:28 forceValues:44 gap:28", compactItems(text, buttons));
    EXPECT_EQ("TL2.RSTENERGY", viewXpath(text, "string(" + buttons + "/forceValues/variable/id)"));
    EXPECT_EQ("0", viewXpath(text, "count(//*[text/textId='IDS_32342'])"));
    expectCompactGolden("TolosText.xml", text);
    const std::string analog = view(tolos.get(), L"ANALOG");
    EXPECT_EQ("1 0 0",
              viewXpath(analog, "concat(count(//resetMaxMin),' ',count(//box[text/textId='IDS_00808']),"
                                "' ',count(//box[text/textId='IDS_33929']))"));
    expectCompactGolden("TolosAnalog.xml", analog);
}

// Relay rows: the open image at 0, the closed one otherwise, and two
// buttons writing 0 and 1 directly.
TEST_F(CompactAnalyserViews, TolosRelayRowsForceZeroAndOneDirectly) {
    auto tolos = newTolos(L"TL3", false, 0);
    const std::string text = view(tolos.get(), L"TEXT");
    for (const std::string output : {"DO1", "DO2"}) {
        SCOPED_TRACE(output);
        const std::string row = "//horizontal[valueCondition/condition/variable='TL3." + output + "']";
        EXPECT_EQ(
            "gap:- label:20 gap:25 valueCondition:- gap:25 forceValues:15 gap:- forceValues:15 gap:- gap:-",
            compactItems(text, row));
        EXPECT_EQ("SYSTEM-relay_open.png",
                  imageFileOf(text, viewXpath(text, "string(" + row +
                                                        "/valueCondition/condition[1]/image/imageId)")));
        EXPECT_EQ("SYSTEM-relay_close.png",
                  imageFileOf(text, viewXpath(text, "string(" + row +
                                                        "/valueCondition/condition[2]/image/imageId)")));
        EXPECT_EQ("IDS_24524 0.00 DIRECT IDS_35094 1.00 DIRECT",
                  viewXpath(text, "concat(" + row + "/forceValues[1]/text/textId,' '," + row +
                                      "/forceValues[1]/variable/value,' '," + row +
                                      "/forceValues[1]/variable/type,' '," + row +
                                      "/forceValues[2]/text/textId,' '," + row +
                                      "/forceValues[2]/variable/value,' '," + row +
                                      "/forceValues[2]/variable/type)"));
    }
}

// Tariff mode 1: headers 216 and 219 over the tariffs, the consumed rows
// only; mode 0: the header 32312 over the total and four rows.
TEST_F(CompactAnalyserViews, TolosEnergyPageFollowsTheTariffMode) {
    const struct {
        int mode;
        const char* headers;
        const char* rows;
        const char* firstRow;
    } cases[] = {
        {1, "IDS_00216 IDS_00219", "TL4.AET1 TL4.AET2 TL4.AE TL4.RET1 TL4.RET2 TL4.RE",
         "gap:20 label:24 gap:- value:12 gap:- value:12 gap:- value:12 gap:20"},
        {0, "IDS_32312", "TL4.AE TL4.RE TL4.NAE TL4.NRE", "gap:20 label:40 gap:- value:20 gap:20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto tolos = newTolos(L"TL4", false, c.mode);
        const std::string text = view(tolos.get(), L"TEXT");
        const std::string page = "//tab/sheet[text/textId='IDS_00181']/vertical";
        std::string headers, rows;
        const int h = std::atoi(viewXpath(text, "count(" + page + "/horizontal[1]/label)").c_str());
        for (int i = 1; i <= h; ++i)
            headers += (i > 1 ? " " : "") + viewXpath(text, "string(" + page + "/horizontal[1]/label[" +
                                                                std::to_string(i) + "]/text/textId)");
        const int v = std::atoi(viewXpath(text, "count(" + page + "//value)").c_str());
        for (int i = 1; i <= v; ++i)
            rows += (i > 1 ? " " : "") +
                    viewXpath(text, "string((" + page + "//value)[" + std::to_string(i) + "]/variable/id)");
        EXPECT_EQ(c.headers, headers);
        EXPECT_EQ(c.rows, rows);
        EXPECT_EQ(c.firstRow, compactItems(text, page + "/horizontal[2]"));
        tolos.reset();
    }
}

// Tariff mode 1 with AET1 and AET2 missing: the total alone, gaps of 12 in
// the tariff places.
TEST_F(CompactAnalyserViews, TolosEnergyRowWithoutTariffValuesKeepsTheirPlaces) {
    std::unique_ptr<XCDriverDeviceTOLOS> tolos(new XCDriverDeviceTOLOS(92));
    tolos->setName(L"TL5");
    tolos->setId(L"TL5");
    tolos->getVariables()->clear(false);
    tolos->getVariables()->XCDriverVars::createVariables();
    addCompactVariables(*tolos->getVariables(), {L"AE", L"DO1"}, 10);
    tolos->setTariffMode(1);
    tolos->registerName();
    tolos->setStatus(1);
    const std::string text = view(tolos.get(), L"TEXT");
    const std::string page = "//tab/sheet[text/textId='IDS_00181']/vertical";
    EXPECT_EQ("gap:20 label:24 gap:- gap:12 gap:- gap:12 gap:- value:12 gap:20",
              compactItems(text, page + "/horizontal[2]"));
    EXPECT_EQ("2", viewXpath(text, "count(" + page + "/horizontal)"));
}
