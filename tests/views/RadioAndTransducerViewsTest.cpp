// The views of the radio sensor manager, the PEKUN radio current module,
// the ZEFOK and DOMOD transducers and the SOSUALARM alarm module, on the
// models' own drivers and variable tables (some variables disabled or set
// per case), through the models' view callbacks. Documents are read back by
// xmllint.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AnalyserViewEngine.h"
#include "ViewTestSupport.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/wireless/XCDriverDeviceRFManager.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariable.h"
#include "selections/XCTelvaroFlags.h"
#include "views/framework/DriverTable.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/io/IoViews.h"
#include "views/io/XCViewXmlCreatorChannelKinds.h"

namespace {

std::string rtvString(const std::string& xml, const std::string& path) {
    return viewXpath(xml, "string(" + path + ")");
}

// Sizes as the documents write them at 96 dpi and a font of 13 pixels: a
// standard gap across a column is -3, one font height -4, a one-font gap
// along a row -2.

// A caption of text ids as "IDS_34867(1,8)", "IDS_34866".
std::string rtvTitle(const std::string& xml, const std::string& textElement) {
    std::string out = rtvString(xml, textElement + "//textId");
    const int params = viewCount(xml, textElement + "//paramInteger");
    for (int i = 1; i <= params; ++i)
        out += (i == 1 ? "(" : ",") +
               rtvString(xml, "(" + textElement + "//paramInteger)[" + std::to_string(i) + "]");
    return params ? out + ")" : out;
}

// A label's text without its unit caption (" (" unit ")").
std::string rtvCaption(const std::string& text) {
    const size_t unit = text.rfind(" (");
    return unit == std::string::npos ? text : text.substr(0, unit);
}

// The sheets of the outermost tab.
const char kOuterSheets[] = "//tab[not(ancestor::tab)]/sheet";

std::string rtvOuterTitles(const std::string& xml) {
    std::string out;
    const int n = viewCount(xml, kOuterSheets);
    for (int i = 1; i <= n; ++i)
        out += (i > 1 ? " " : "") +
               rtvTitle(xml, std::string("(") + kOuterSheets + ")[" + std::to_string(i) + "]/text");
    return out;
}

class RadioAndTransducerViews : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ("", engine.start(&setups));
        registerViewsIo();
        for (const char* image :
             {"PEKUN-status_on.png", "PEKUN-status_disabled.png", "ZEFOK-status_on.png",
              "ZEFOK-status_disabled.png", "SOSUALARM-STATUS_GRAYED.png", "SOSUALARM-STATUS_ON.png"})
            engine.root.write(std::string("usr/share/telvaro/resources/") + image,
                              std::string("PNG:") + image);
        metrics.setupDefault(96, 96, 13);
    }
    void TearDown() override {
        drivers.clear();
        engine.stop();
    }

    XCDriver* device(const char* type, const wchar_t* name) { return viewTestDriver(drivers, type, name); }
    // A symbolic height as the documents write it (negative millimetres).
    std::string heightMm(int size) const {
        return std::to_string(metrics.pixelsToMillimetres(metrics.resolveItemSize(size).cy).cy);
    }
    // Disables the variables whose names the predicate picks.
    static void disable(XCDriver* driver, const std::function<bool(const std::wstring&)>& pick) {
        viewDisableVariables(driver, pick);
    }
    // Keeps the listed modules' variables ("M03..."), and the master's.
    static void keepModules(XCDriver* driver, const std::vector<std::wstring>& kept) {
        disable(driver, [&](const std::wstring& name) {
            if (name.size() < 3 || name[0] != L'M' || name == L"MAT")
                return false;
            for (const std::wstring& k : kept)
                if (name.compare(0, 3, k) == 0)
                    return false;
            return true;
        });
    }
    static void setValue(XCDriver* driver, const wchar_t* name, double value) {
        XCDriver::VariableHandle handle = 0;
        ASSERT_TRUE(driver->getVariableHandle(name, handle)) << std::wstring(name);
        ASSERT_TRUE(driver->setVariableDouble(handle, value));
    }
    std::string view(XCDriver* driver, const wchar_t* type, int* result = nullptr) {
        XmlDocument out;
        const int r = callViewCallback(driver, out, XCWString(type), &metrics, XCWString(), XmlDocument());
        if (result)
            *result = r;
        const std::string xml = viewDocumentText(out);
        EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode) << xml;
        return xml;
    }
    // A radio manager "M" with the sensors (names), read once.
    XCDriver* manager(const std::vector<std::string>& sensors) {
        std::string xml = "<device><id>M1</id><name>M</name><driver>RF-MANAGER</driver><sensors>";
        for (size_t i = 0; i < sensors.size(); ++i)
            xml += "<sensor><id>s" + std::to_string(i) + "</id><name>" + sensors[i] + "</name><serial>" +
                   std::to_string(i + 10) + "</serial><type>1</type></sensor>";
        xml += "</sensors></device>";
        XmlDocument config;
        EXPECT_TRUE(config.parse(xml.c_str()));
        XCDriverDeviceRFManager* m = new XCDriverDeviceRFManager();
        drivers.emplace_back(m);
        EXPECT_EQ(1, m->loadConfig(config.getRoot()));
        m->registerName();
        m->setStatus(1);
        return m;
    }

    XCTelvaroFlags flags;
    AnalyserViewSetupText setups;
    AnalyserViewEngine engine;
    XCDriverLayoutMetrics metrics;
    std::vector<std::unique_ptr<XCDriver>> drivers;
};

// ------------------------------------------------------------ grouping

TEST_F(RadioAndTransducerViews, CodesFallInTheirModelsGroups) {
    const struct {
        int (*classify)(const XCWString&);
        const wchar_t* code;
        int group;
    } cases[] = {
        {&XCViewXmlCreatorPEKUN::classifyVariable, L"S3AI2", 3},
        {&XCViewXmlCreatorPEKUN::classifyVariable, L"S8TI", 8},
        {&XCViewXmlCreatorPEKUN::classifyVariable, L"S9AI1", -1},
        {&XCViewXmlCreatorPEKUN::classifyVariable, L"XAI1", -1},
        {&XCViewXmlCreatorPEKUN::classifyVariable, L"LOOP", 0},
        {&XCViewXmlCreatorPEKUN::classifyVariable, L"ALARMSTATE1", 0},
        {&XCViewXmlCreatorPEKUN::classifyVariable, L"S", -1},
        {&XCViewXmlCreatorZEFOK::classifyVariable, L"M16AI1", 16},
        {&XCViewXmlCreatorZEFOK::classifyVariable, L"M05NPER", 5},
        {&XCViewXmlCreatorZEFOK::classifyVariable, L"AI12", 0},
        {&XCViewXmlCreatorZEFOK::classifyVariable, L"AII", 0},
        {&XCViewXmlCreatorZEFOK::classifyVariable, L"VI", 0},
        {&XCViewXmlCreatorZEFOK::classifyVariable, L"VIX", -1},
        {&XCViewXmlCreatorZEFOK::classifyVariable, L"SENSOR16", 0},
        {&XCViewXmlCreatorZEFOK::classifyVariable, L"SENSOR1", 0},
        {&XCViewXmlCreatorZEFOK::classifyVariable, L"MAT", -1},
        {&XCViewXmlCreatorZEFOK::classifyVariable, L"NPER", -1},
        {&XCViewXmlCreatorZEFOK::classifyVariable, L"A", -1},
        {&XCViewXmlCreatorDOMOD::classifyVariable, L"M31VI", 31},
        {&XCViewXmlCreatorDOMOD::classifyVariable, L"M32VI", -1},
        {&XCViewXmlCreatorDOMOD::classifyVariable, L"AI9", -1},
        {&XCViewXmlCreatorDOMOD::classifyVariable, L"DI8", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.group, c.classify(XCWString(c.code))) << std::wstring(c.code);
}

// The transducers' cuts of a code: "AII" is not an "AI", inputs by their
// last three characters, voltage and temperature by their last two.
TEST_F(RadioAndTransducerViews, TransducerKindsByTheCutsOfTheCode) {
    XCDriver* zefok = device("ZEFOK", L"Zef");
    XCDriver* domod = device("DOMOD", L"Dom");
    ASSERT_TRUE(zefok && domod);
    XCViewXmlCreatorZEFOK z(zefok, &metrics);
    XCViewXmlCreatorDOMOD d(domod, &metrics);
    enum { ZAI, ZVI, ZTI, ZDI, ZAII };
    enum { DDI, DAI, DVI };
    const struct {
        XCViewXmlCreatorChannelKinds* creator;
        const wchar_t* code;
        int kind;
        bool belongs;
    } cases[] = {
        {&z, L"AI3", ZAI, true},      {&z, L"M02AI12", ZAI, true}, {&z, L"AII", ZAI, false},
        {&z, L"M02AII", ZAII, true},  {&z, L"AI3", ZAII, false},   {&z, L"DI2", ZDI, true},
        {&z, L"M03VI", ZVI, true},    {&z, L"TI", ZAI, false},     {&z, L"TI", ZTI, true},
        {&z, L"SENSOR3", ZDI, false}, {&z, L"MAT", ZAI, false},    {&d, L"M03AI5", DAI, true},
        {&d, L"DI8", DDI, true},      {&d, L"VI", DVI, true},      {&d, L"VI", DAI, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.belongs, c.creator->belongsToKind(XCWString(c.code), c.kind))
            << std::wstring(c.code) << " " << c.kind;
}

// ---------------------------------------------------------------- PEKUN

// Nine sheets whatever the sensors: the module (34866) and sensors 1..8
// (37240 with the number). "S3AI2" in sheet 3's current box, "LOOP" in the
// module's; the temperatures in the module's temperature box. Both forms.
TEST_F(RadioAndTransducerViews, PekunAlwaysShowsNineSheets) {
    XCDriver* d = device("PEKUN", L"Pek");
    ASSERT_NE(d, nullptr);
    // Sensors 4 to 8 have no variables at all.
    disable(d, [](const std::wstring& n) {
        return n.size() > 1 && n[0] == L'S' && n[1] >= L'4' && n[1] <= L'8';
    });
    for (const wchar_t* type : {L"TEXT", L"ANALOG"}) {
        SCOPED_TRACE(std::wstring(type));
        int result = 0;
        const std::string xml = view(d, type, &result);
        EXPECT_EQ(1, result);
        EXPECT_EQ(2, viewCount(xml, "/varsViewer/image"));
        EXPECT_EQ("IDS_34866 IDS_37240(1) IDS_37240(2) IDS_37240(3) IDS_37240(4) IDS_37240(5) IDS_37240(6) "
                  "IDS_37240(7) IDS_37240(8)",
                  rtvOuterTitles(xml));
        const std::string sheet3 = "(//tab/sheet)[4]";
        EXPECT_EQ(1, viewCount(xml, sheet3 + "//box[text/textId='IDS_24510']//*[variable/id='Pek.S3AI2']"));
        EXPECT_EQ(
            1, viewCount(xml, "(//tab/sheet)[1]//box[text/textId='IDS_24510']//*[variable/id='Pek.LOOP']"));
        EXPECT_EQ(2,
                  viewCount(xml, "(//tab/sheet)[1]//box[text/textId='IDS_32750']//*[variable/id='Pek.TIRTD' "
                                 "or variable/id='Pek.TI']"));
        // A sensor without variables: its four boxes, empty.
        const std::string sheet8 = "(//tab/sheet)[9]";
        EXPECT_EQ(4, viewCount(xml, sheet8 + "//box"));
        EXPECT_EQ(0, viewCount(xml, sheet8 + "//box/*[size]"));
    }
    d->setStatus(4);
    const std::string unread = view(d, L"ANALOG");
    EXPECT_EQ(0, viewCount(unread, "/varsViewer/image"));
    EXPECT_EQ(0, viewCount(unread, "//tab"));
    EXPECT_EQ(1, viewCount(unread, "//status"));
    EXPECT_EQ("gap:-3 horizontal:" + heightMm(kSizeSymbol1) + " gap:100",
              viewItems(unread, "/varsViewer/horizontal/vertical"));
}

// The rows of a kind spread over the box: 3 rows [25, row, 25, row, 25,
// row, 25]; 7 rows gaps of 12 with 2 before and after.
TEST_F(RadioAndTransducerViews, KindRowsSpreadOverTheBox) {
    const std::string S1 = "horizontal:" + heightMm(kSizeSymbol1);
    const struct {
        int kept; // currents of sensor 1 kept (of S1AI1..4, S1AIAVG1..4)
        std::string items;
    } cases[] = {
        {3, "gap:25 " + S1 + " gap:25 " + S1 + " gap:25 " + S1 + " gap:25"},
        {7, "gap:2 gap:12 " + S1 + " gap:12 " + S1 + " gap:12 " + S1 + " gap:12 " + S1 + " gap:12 " + S1 +
                " gap:12 " + S1 + " gap:12 " + S1 + " gap:12 gap:2"},
    };
    for (const auto& c : cases) {
        XCDriver* d = device("PEKUN", L"Pek");
        ASSERT_NE(d, nullptr);
        const int kept = c.kept;
        int seen = 0;
        disable(d, [&](const std::wstring& n) {
            if (n.compare(0, 4, L"S1AI") != 0)
                return false;
            return ++seen > kept;
        });
        const std::string xml = view(d, L"TEXT");
        EXPECT_EQ(c.items, viewItems(xml, "(//tab/sheet)[2]//box[text/textId='IDS_24510']/vertical"))
            << c.kept;
        drivers.clear();
    }
}

// TEXT rows take the view set-up's limits: "A" for codes beginning with "A"
// (PEKUN: not "AI"; ZEFOK: not "A?I"), "VPN" otherwise, none for "T..."
// (PEKUN, ZEFOK); DOMOD every numeric row. Inputs are digital values.
TEST_F(RadioAndTransducerViews, TextRowsTakeTheirModelsLimits) {
    const std::string check = "<nominal>10</nominal><maxW>1.1</maxW><maxD>1.2</maxD><minW>0.9</minW>"
                              "<minD>0.8</minD>";
    const struct {
        const char* type;
        const char* limitCode;
        const char* id;
        bool zones;
    } cases[] = {
        {"PEKUN", "VPN", "Dev.VI", true},     {"PEKUN", "A", "Dev.VI", false},
        {"PEKUN", "A", "Dev.AI", false},      {"PEKUN", "VPN", "Dev.AI", false},
        {"PEKUN", "VPN", "Dev.TI", false},    {"PEKUN", "A", "Dev.ALARMSTATE1", true},
        {"PEKUN", "VPN", "Dev.S1PI1", true},  {"ZEFOK", "A", "Dev.AI3", true},
        {"ZEFOK", "A", "Dev.AII", false},     {"ZEFOK", "VPN", "Dev.AII", false},
        {"ZEFOK", "VPN", "Dev.TI", false},    {"ZEFOK", "VPN", "Dev.M02AI3", true},
        {"ZEFOK", "VPN", "Dev.VI", true},     {"DOMOD", "A", "Dev.AI3", true},
        {"DOMOD", "VPN", "Dev.M02AI3", true}, {"DOMOD", "VPN", "Dev.VI", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.limitCode + " " + c.id);
        XCDriver* d = device(c.type, L"Dev");
        ASSERT_NE(d, nullptr);
        setups.text =
            std::string("<viewSetup><check><var>") + c.limitCode + "</var>" + check + "</check></viewSetup>";
        const std::string xml = view(d, L"TEXT");
        const std::string value = std::string("//value[variable/id='") + c.id + "']";
        ASSERT_EQ(1, viewCount(xml, value));
        EXPECT_EQ(c.zones, viewCount(xml, value + "/zone") > 0);
        drivers.clear();
    }
    XCDriver* d = device("DOMOD", L"Dom");
    ASSERT_NE(d, nullptr);
    const std::string xml = view(d, L"TEXT");
    EXPECT_EQ(1, viewCount(xml, "//digitalValue[variable/id='Dom.DI8']"));
    EXPECT_EQ(0, viewCount(xml, "//value[variable/id='Dom.DI8']"));
}

// ANALOG: inputs (DI1..DI4) and PEKUN alarms as values beside a label of
// 70, every other row a bar of 70 beside a label of 30. ZEFOK's analog
// input box keeps TEXT rows; "SENSOR3" and "MAT" are nowhere.
TEST_F(RadioAndTransducerViews, AnalogRowsShowBarsOrValues) {
    XCDriver* p = device("PEKUN", L"Pek");
    ASSERT_NE(p, nullptr);
    const std::string pekun = view(p, L"ANALOG");
    EXPECT_EQ("ANALOG", rtvString(pekun, "/varsViewer/type"));
    EXPECT_EQ("70 30",
              rtvString(pekun, "concat((//horizontal[*/variable/id='Pek.ALARMSTATE1'])/label/size,' ',"
                               "(//horizontal[*/variable/id='Pek.ALARMSTATE1'])/value/size)"));
    EXPECT_EQ(1, viewCount(pekun, "//horizontal[label/size='70']/digitalValue[variable/id='Pek.DI1']"));
    EXPECT_EQ(1, viewCount(pekun, "//horizontal[label/size='30']/bar[size='70'][variable/id='Pek.S2PI3']"));
    // PEKUN's bar rows are two font heights (and the extras) high.
    EXPECT_EQ(heightMm(kSizeSymbol2),
              rtvString(pekun, "//vertical/horizontal[bar/variable/id='Pek.S2PI3']/size"));

    XCDriver* z = device("ZEFOK", L"Zef");
    ASSERT_NE(z, nullptr);
    const std::string zefok = view(z, L"ANALOG");
    EXPECT_EQ(1, viewCount(zefok, "(//tab[not(ancestor::tab)]/sheet)[1]//box[text/textId='IDS_00540']"
                                  "//horizontal/value[variable/id='Zef.AII']"));
    EXPECT_EQ(1, viewCount(zefok, "//bar[variable/id='Zef.AI16']"));
    EXPECT_EQ(0, viewCount(zefok, "//*[variable/id='Zef.SENSOR3' or variable/id='Zef.MAT' or "
                                  "variable/id='Zef.NPER']"));
    // The master's currents by variable number, not by name.
    const std::string master = "(//tab[not(ancestor::tab)]/sheet)[1]//box[text/textId='IDS_24510']/vertical";
    EXPECT_EQ("Zef.AI1 Zef.AI2 Zef.AI3",
              rtvString(zefok, "concat((" + master + "//bar)[1]/variable/id,' ',(" + master +
                                   "//bar)[2]/variable/id,' ',(" + master + "//bar)[3]/variable/id)"));
}

// ----------------------------------------------------------- transducers

// Module ranges of up to eight: ZEFOK's fifteen modules in (1, 8) and (9,
// 15); a module's sheet titled by its "NPER" (34869) or its number (34868)
// when it holds no value; DOMOD modules 3 and 20 one range (3, 20), a
// single module 34868 with its inner tab of one sheet.
TEST_F(RadioAndTransducerViews, TransducerModulesStandInRanges) {
    XCDriver* z = device("ZEFOK", L"Zef");
    ASSERT_NE(z, nullptr);
    setValue(z, L"M05NPER", 17);
    const std::string zefok = view(z, L"TEXT");
    EXPECT_EQ(2, viewCount(zefok, "/varsViewer/image"));
    EXPECT_EQ("IDS_34866 IDS_34867(1,8) IDS_34867(9,15)", rtvOuterTitles(zefok));
    EXPECT_EQ(8, viewCount(zefok, "(//tab[not(ancestor::tab)]/sheet)[2]//tab/sheet"));
    EXPECT_EQ(7, viewCount(zefok, "(//tab[not(ancestor::tab)]/sheet)[3]//tab/sheet"));
    EXPECT_EQ("IDS_34869(17)", rtvTitle(zefok, "((//tab[not(ancestor::tab)]/sheet)[2]//tab/sheet)[5]/text"));
    EXPECT_EQ("IDS_34868(4)", rtvTitle(zefok, "((//tab[not(ancestor::tab)]/sheet)[2]//tab/sheet)[4]/text"));
    // The master page stands on its sheet without an inner tab.
    EXPECT_EQ(0, viewCount(zefok, "(//tab[not(ancestor::tab)]/sheet)[1]//tab"));

    const struct {
        std::vector<std::wstring> modules;
        const char* titles;
        int inner;
    } cases[] = {
        {{L"M03", L"M20"}, "IDS_34866 IDS_34867(3,20)", 2},
        {{L"M07"}, "IDS_34866 IDS_34868(7)", 1},
    };
    for (const auto& c : cases) {
        XCDriver* d = device("DOMOD", L"Dom");
        ASSERT_NE(d, nullptr);
        keepModules(d, c.modules);
        for (const wchar_t* type : {L"TEXT", L"ANALOG"}) {
            const std::string xml = view(d, type);
            EXPECT_EQ(0, viewCount(xml, "/varsViewer/image"));
            EXPECT_EQ(c.titles, rtvOuterTitles(xml)) << std::wstring(type);
            EXPECT_EQ(c.inner, viewCount(xml, "(//tab[not(ancestor::tab)]/sheet)[2]//tab/sheet"));
        }
        drivers.clear();
    }
}

// A range whose modules all lack their "NPER" gives no sheet, and the next
// range's sheet names its own modules (9, 10), not those of the range
// before it.
TEST_F(RadioAndTransducerViews, RangeTitlesNameTheirOwnModules) {
    XCDriver* d = device("DOMOD", L"Dom");
    ASSERT_NE(d, nullptr);
    keepModules(d, {L"M01", L"M02", L"M03", L"M04", L"M05", L"M06", L"M07", L"M08", L"M09", L"M10"});
    disable(d, [](const std::wstring& n) {
        return n.size() == 7 && n.compare(3, 4, L"NPER") == 0 && n < L"M09";
    });
    const std::string xml = view(d, L"TEXT");
    EXPECT_EQ("IDS_34866 IDS_34867(9,10)", rtvOuterTitles(xml));
    EXPECT_EQ("Dom.M09AI1",
              rtvString(xml, "((//tab[not(ancestor::tab)]/sheet)[2]//tab/sheet)[1]//value/variable/id"));
}

// No page at all: the notice of three texts 34246 and a blank stands in for
// the tab, in both forms.
TEST_F(RadioAndTransducerViews, TransducerWithoutPagesShowsTheNotice) {
    for (const char* type : {"ZEFOK", "DOMOD"}) {
        XCDriver* d = device(type, L"Dev");
        ASSERT_NE(d, nullptr);
        disable(d, [](const std::wstring& n) {
            return n != L"STATUS" && n != L"VDTTM" && n != L"NAME" && n != L"DESCRIPTION";
        });
        for (const wchar_t* form : {L"TEXT", L"ANALOG"}) {
            SCOPED_TRACE(std::string(type) + " " + std::string(form, form + std::wcslen(form)));
            const std::string xml = view(d, form);
            EXPECT_EQ(0, viewCount(xml, "//tab"));
            EXPECT_EQ(3, viewCount(xml, "//valueCondition//text[textId='IDS_34246']"));
            EXPECT_EQ(4, viewCount(xml, "//valueCondition//text"));
        }
        drivers.clear();
    }
}

// The caption loses its unit's suffix through the safe formatter, whatever
// the language text holds: "%s", "%n" or 300 characters neither crash nor
// cut; a caption without the suffix stays whole.
TEST_F(RadioAndTransducerViews, CaptionsLoseTheirSuffixSafely) {
    const std::string longText(300, 'x');
    const struct {
        const char* type;
        const char* suffixText;
        const char* id;
        const char* caption;
    } cases[] = {
        {"PEKUN", "Sensor %d", "Dev.S1PI1", "Power 0"},
        {"PEKUN", "Sensor %s", "Dev.S1PI1", "Power 0"},
        {"PEKUN", "Sensor %n", "Dev.S2PI2", "Power 1"},
        {"PEKUN", "%d", "Dev.S1TI", "Temperature"},
        {"PEKUN", "Sensor %d", "Dev.S1AI1", "Current 0 Sensor 1"},
        {"ZEFOK", "Module %d", "Dev.M02AI3", "Channel 3"},
        {"ZEFOK", "Module %ls", "Dev.M02VI", "Voltage"},
        {"DOMOD", "Module %d", "Dev.M04AI8", "Channel 8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.suffixText + " " + c.id);
        const std::string suffix = c.suffixText;
        ASSERT_EQ("", engine.loadLanguage("{\"id\": 24534, \"text\": \"Power\"}, {\"id\": 24510, \"text\": "
                                          "\"Current\"}, {\"id\": 32750, \"text\": \"Temperature\"}, "
                                          "{\"id\": 160, \"text\": \"Channel\"}, {\"id\": 157, \"text\": "
                                          "\"Voltage\"}, {\"id\": 37240, \"text\": \"" +
                                          suffix + "\"}, {\"id\": 34868, \"text\": \"" + suffix + "\"}"));
        XCDriver* d = device(c.type, L"Dev");
        ASSERT_NE(d, nullptr);
        const std::string xml = view(d, L"TEXT");
        const std::string label = std::string("//horizontal[value/variable/id='") + c.id + "']/label";
        ASSERT_EQ(1, viewCount(xml, label));
        EXPECT_EQ(c.caption, rtvCaption(rtvString(xml, label + "/text")));
        drivers.clear();
    }
    // The same with a suffix text of 300 characters.
    ASSERT_EQ("", engine.loadLanguage("{\"id\": 24534, \"text\": \"Power\"}, {\"id\": 37240, \"text\": \"" +
                                      longText + " %d\"}"));
    XCDriver* p = device("PEKUN", L"Pek");
    const std::string pekun = view(p, L"TEXT");
    EXPECT_EQ("Power 0 (W)", rtvString(pekun, "//horizontal[value/variable/id='Pek.S1PI1']/label/text"));
}

// ---------------------------------------------------------- radio manager

// The table: the status, a header with the units of the first sensor, a
// row per sensor of its four values; TEMP takes the limits configured for
// "S1.TEMP". A variable that does not bind shows "?" in the header and in
// its cell.
TEST_F(RadioAndTransducerViews, RadioManagerTableOfSensors) {
    XCDriver* m = manager({"S1", "S2"});
    setups.text = "<viewSetup><representation>Analog</representation><check><var>S1.TEMP</var>"
                  "<nominal>20</nominal><maxW>1.1</maxW><maxD>1.2</maxD><minW>0.9</minW><minD>0.8</minD>"
                  "</check></viewSetup>";
    const std::string xml = view(m, L"ANALOG");
    EXPECT_EQ("TEXT", rtvString(xml, "/varsViewer/type"));
    const std::string table = "/varsViewer/vertical";
    EXPECT_EQ("gap:-3 horizontal:-4 gap:50 gap:-3 horizontal:-4 gap:-3 "
              "horizontal:-4 gap:-3 horizontal:-4 gap:-3 gap:50",
              viewItems(xml, table));
    EXPECT_EQ("M.S1.RSSI M.S1.BAT M.S1.TEMP M.S1.HUM",
              rtvString(xml, "concat((" + table + "/horizontal[3]/value)[1]/variable/id,' ',(" + table +
                                 "/horizontal[3]/value)[2]/variable/id,' ',(" + table +
                                 "/horizontal[3]/value)[3]/variable/id,' ',(" + table +
                                 "/horizontal[3]/value)[4]/variable/id)"));
    EXPECT_LT(0, viewCount(xml, "//value[variable/id='M.S1.TEMP']/zone"));
    EXPECT_EQ(0, viewCount(xml, "//value[variable/id='M.S2.TEMP']/zone"));
    EXPECT_EQ(0, viewCount(xml, "//value[variable/id='M.S1.RSSI']/zone"));
    EXPECT_EQ("S2", rtvString(xml, table + "/horizontal[4]/label/text"));

    // The first sensor's RSSI missing: "?" in the header and in its cell,
    // though S2 has one.
    disable(m, [](const std::wstring& n) { return n == L"S1.RSSI"; });
    const std::string missing = view(m, L"TEXT");
    EXPECT_EQ("?", rtvString(missing, "(" + table + "/horizontal[2]/label)[2]/text"));
    EXPECT_EQ("?", rtvString(missing, "(" + table + "/horizontal[3]/value)[1]/text"));
    EXPECT_EQ(1, viewCount(missing, "//value[variable/id='M.S2.RSSI']"));

    // Not read yet, or without sensors: the status line only.
    m->setStatus(4);
    EXPECT_EQ(0, viewCount(view(m, L"TEXT"), "//label"));
    XCDriver* empty = manager({});
    const std::string none = view(empty, L"TEXT");
    EXPECT_EQ("gap:-3 horizontal:-4 gap:50 gap:-3 gap:50", viewItems(none, table));
}

// -------------------------------------------------------------- SOSUALARM

// Fifty inputs in columns of 17, 17 and 16 (the last with an extra gap);
// fewer inputs fill the columns in order without reading past the list.
TEST_F(RadioAndTransducerViews, AlarmInputsInThreeColumns) {
    const struct {
        int disabled; // DI1.. disabled
        int a, b, c;
        const char* firstC;
    } cases[] = {{0, 17, 17, 16, "Alm.DI35"}, {10, 17, 17, 6, "Alm.DI45"}, {45, 5, 0, 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.disabled);
        XCDriver* d = device("SOSUALARM", L"Alm");
        ASSERT_NE(d, nullptr);
        const int off = c.disabled;
        disable(d, [&](const std::wstring& n) {
            return n.compare(0, 2, L"DI") == 0 && std::wcstol(n.c_str() + 2, nullptr, 10) <= off;
        });
        const std::string xml = view(d, L"TEXT");
        const std::string columns = "//box[text/textId='IDS_00570']/horizontal/vertical";
        EXPECT_EQ(c.a, viewCount(xml, "(" + columns + ")[1]/horizontal"));
        EXPECT_EQ(c.b, viewCount(xml, "(" + columns + ")[2]/horizontal"));
        EXPECT_EQ(c.c, viewCount(xml, "(" + columns + ")[3]/horizontal"));
        EXPECT_EQ(c.firstC, rtvString(xml, "(" + columns + ")[3]/horizontal[1]/digitalValue/variable/id"));
        EXPECT_EQ(c.c * 2 + 2, viewCount(xml, "(" + columns + ")[3]/*[size]"));
        drivers.clear();
    }
}

// An input at 0 shows the grey image, any other value the lit one; a name
// beginning with "$" shows numbers with 3 decimals; ANALOG changes only the
// type.
TEST_F(RadioAndTransducerViews, AlarmInputRowsAndNames) {
    XCDriver* d = device("SOSUALARM", L"Alm");
    ASSERT_NE(d, nullptr);
    const std::string text = view(d, L"TEXT");
    ASSERT_EQ(2, viewCount(text, "/varsViewer/image"));
    const std::string grey = rtvString(text, "/varsViewer/image[1]/imageId");
    const std::string lit = rtvString(text, "/varsViewer/image[2]/imageId");
    const std::string state = "//horizontal[digitalValue/variable/id='Alm.DI7']/valueCondition";
    EXPECT_EQ(
        grey,
        rtvString(text, state + "/condition[variable/id='Alm.DI7'][begin='0.00'][end='0.00']//imageId"));
    EXPECT_EQ(lit, rtvString(text, state + "/condition[not(variable)]//imageId"));
    // The image takes 21 pixels: -7 as written at 96 dpi.
    EXPECT_EQ("label:40 gap:-2 digitalValue:60 gap:-2 valueCondition:-7",
              viewItems(text, "//horizontal[digitalValue/variable/id='Alm.DI7']"));

    const std::string analog = view(d, L"ANALOG");
    EXPECT_EQ("ANALOG", rtvString(analog, "/varsViewer/type"));
    EXPECT_EQ(viewGoldenForm(text).substr(viewGoldenForm(text).find("</type>")),
              viewGoldenForm(analog).substr(viewGoldenForm(analog).find("</type>")));

    XCDriver* dollar = device("SOSUALARM", L"$Alm");
    ASSERT_NE(dollar, nullptr);
    const std::string numbers = view(dollar, L"TEXT");
    EXPECT_EQ(0, viewCount(numbers, "//digitalValue"));
    EXPECT_EQ(50, viewCount(numbers, "//value[variable/decimals='3']"));

    // Without the lit image the images take no room.
    ASSERT_EQ(0, ::unlink(engine.root.at("usr/share/telvaro/resources/SOSUALARM-STATUS_ON.png").c_str()));
    const std::string small = view(d, L"TEXT");
    EXPECT_EQ(1, viewCount(small, "/varsViewer/image"));
    EXPECT_EQ("0",
              rtvString(small, "(//box[text/textId='IDS_00570']/horizontal/vertical)[1]/horizontal[1]/size"));
}

} // namespace
