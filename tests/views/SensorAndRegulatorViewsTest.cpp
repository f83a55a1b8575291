// The VULIN and DETI sensor views and the GASOL and VEBOX regulator views on
// the models' own drivers, with fixture images under a temporary host root
// (each file holds its own name, so a condition's image is known by its
// bytes): the form rule as one table for the three models, the signal and
// battery ranges, the rows closing up when variables are missing, the
// GASOL's quadrant, alarm and steps, the VEBOX's sheets, indicators,
// captions from the language table and analog rows, and the documents against their golden
// files (read back by xmllint).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AnalyserViewEngine.h"
#include "ViewTestSupport.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriver.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/xml/XmlDocument.h"
#include "model/variables/XCVSVariable.h"
#include "selections/XCTelvaroFlags.h"
#include "views/filters/FilterViews.h"
#include "views/framework/DriverTable.h"
#include "views/framework/DriverViewRequests.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "support/RunProgram.h"

namespace {

const char* const kSensorImageFiles[] = {
    "VULIN-alarm_off.png",     "VULIN-alarm_on.png",         "SYSTEM-relay_open.png",
    "SYSTEM-relay_close.png",  "VULIN-battery_20.png",       "VULIN-battery_40.png",
    "VULIN-battery_60.png",    "VULIN-battery_80.png",       "VULIN-battery_100.png",
    "VULIN-coverage_0.png",    "VULIN-coverage_20.png",      "VULIN-coverage_40.png",
    "VULIN-coverage_60.png",   "VULIN-coverage_80.png",      "VULIN-coverage_100.png",
    "GASOL-status_grayed.png", "GASOL-status_on.png",        "GASOL-status_disabled.png",
    "GASOL-energy_none.png",   "GASOL-energy_inductive.png", "GASOL-energy_capacitive.png",
    "VEBOX-status_grayed.png", "VEBOX-status_red.png",       "VEBOX-status_green.png",
};

class ModelViews : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string failed = engine.start(&setups);
        ASSERT_EQ("", failed);
        loadLanguageTable("/absent.stc", nullptr);
        registerViewsFilters();
    }
    void TearDown() override {
        // The language table is process-wide: none for the next test.
        loadLanguageTable("/absent.stc", nullptr);
        drivers.clear();
        engine.stop();
    }
    void writeImages() {
        for (const char* file : kSensorImageFiles)
            engine.root.write(std::string("usr/share/telvaro/resources/") + file, file);
    }
    // The model's driver as the registry makes it, named and read once.
    XCDriver* sensorDriver(const char* type, const std::wstring& name) {
        const DriverTypeRegistration* registration = modelRegistry().byName(type);
        if (!registration || !registration->device.create)
            return nullptr;
        XCDriver* driver = registration->device.create(registration->device.variant);
        drivers.emplace_back(driver);
        driver->setName(name.c_str());
        driver->setId(name.c_str());
        driver->registerName();
        driver->setStatus(1);
        return driver;
    }
    void drop(XCDriver* driver, std::initializer_list<const wchar_t*> codes) {
        for (const wchar_t* code : codes) {
            ASSERT_NE(nullptr, driver->findVariable(code));
            driver->findVariable(code)->setEnabled(false);
        }
    }
    std::string view(XCDriver* driver, const wchar_t* type, const wchar_t* fontHeight = L"10") {
        XmlDocument out;
        bool streamed = false;
        const int status =
            answerViewRequest(driver, out, nullptr, nullptr, XCWString(type), L"76", L"76", fontHeight,
                              XCWString(driver->getName()), XmlDocument(), streamed);
        EXPECT_EQ(200, status);
        XCString text;
        out.toString(text, false);
        return text.data();
    }
    // The file whose image the document embeds under imageId; "" for none.
    static std::string imageFile(const std::string& xml, const std::string& imageId) {
        if (imageId.empty())
            return "";
        const std::string base64 =
            viewXpath(xml, "string(/varsViewer/image[imageId='" + imageId + "']/image64)");
        return runProgram({"/usr/bin/base64", "-d"}, base64).output;
    }
    // The sizes of the box's layout items, in order ("gap:16", "horizontal").
    static std::vector<std::string> boxItems(const std::string& xml, const std::string& box) {
        std::vector<std::string> out;
        const int n = std::atoi(viewXpath(xml, "count(" + box + "/vertical/*[size])").c_str());
        for (int i = 1; i <= n; ++i) {
            const std::string item = "(" + box + "/vertical/*[size])[" + std::to_string(i) + "]";
            const std::string name = viewXpath(xml, "name(" + item + ")");
            out.push_back(name == "gap" ? "gap:" + viewXpath(xml, "string(" + item + "/size)") : name);
        }
        return out;
    }

    void language(const std::string& entries) { ASSERT_EQ("", engine.loadLanguage(entries)); }

    XCTelvaroFlags flags;
    AnalyserViewSetupText setups;
    AnalyserViewEngine engine;
    std::vector<std::unique_ptr<XCDriver>> drivers;
};

bool sensorWellFormed(const std::string& xml) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode == 0;
}

} // namespace

// "ANALOG" and "TEXT" in the request win; anything else, "analog" too,
// follows the view set-up's representation, TEXT without one. A device not
// read yet gets the type and the status strip alone, no image.
TEST_F(ModelViews, FormRuleAndUnreadDeviceForTheThreeModels) {
    writeImages();
    const struct {
        const wchar_t* type;
        const char* representation; // null: no view set-up
        const char* form;
    } cases[] = {
        {L"ANALOG", "Text", "ANALOG"}, {L"TEXT", "Analog", "TEXT"},  {L"analog", "Analog", "ANALOG"},
        {L"analog", "Text", "TEXT"},   {L"analog", nullptr, "TEXT"}, {L"", "Analog", "ANALOG"},
        {L"", nullptr, "TEXT"},
    };
    for (const char* model : {"VULIN", "DETI", "GASOL"}) {
        XCDriver* driver = sensorDriver(model, L"F" + std::wstring(model, model + 1));
        ASSERT_NE(nullptr, driver) << model;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(model) + " " + (c.representation ? c.representation : "-"));
            setups.text = c.representation ? std::string("<viewSetup><representation>") + c.representation +
                                                 "</representation></viewSetup>"
                                           : "";
            const std::string xml = view(driver, c.type);
            ASSERT_TRUE(sensorWellFormed(xml)) << xml;
            EXPECT_EQ(c.form, viewXpath(xml, "string(/varsViewer/type)"));
            // The forms differ: the sensors show bars only in ANALOG, the
            // GASOL its measurements.
            const bool analog = std::string(c.form) == "ANALOG";
            EXPECT_EQ(analog, viewXpath(xml, "count(//bar)") != "0") << xml;
        }
        setups.text.clear();
        driver->setStatus(4);
        const std::string unread = view(driver, L"ANALOG");
        EXPECT_EQ("ANALOG", viewXpath(unread, "string(/varsViewer/type)"));
        EXPECT_EQ("0", viewXpath(unread, "count(/varsViewer/image)"));
        EXPECT_EQ("1", viewXpath(unread, "count(//status)"));
        EXPECT_EQ("0", viewXpath(unread, "count(//box|//bar|//variable|//valueCondition)")) << unread;
    }
}

// Neighbouring ranges share their bound: a signal of 10 % meets the 0 and
// the 20 images, a battery of 10.005 % only the 20 image, 10.01 % the 20 and
// the 40 images. The indicators stand in the TEXT rows and beside the
// ANALOG bars alike. VULIN embeds 13 images, DETI 15.
TEST_F(ModelViews, SignalAndBatteryRangesMeetTheirImages) {
    writeImages();
    XCDriver* vulin = sensorDriver("VULIN", L"Room");
    ASSERT_NE(nullptr, vulin);
    const struct {
        const char* code;
        double value;
        std::set<std::string> images;
    } cases[] = {
        {"SIGNAL_PERCENTAGE", 10, {"VULIN-coverage_0.png", "VULIN-coverage_20.png"}},
        {"SIGNAL_PERCENTAGE", 10.5, {"VULIN-coverage_20.png"}},
        {"SIGNAL_PERCENTAGE", -3, {"VULIN-coverage_0.png"}},
        {"SIGNAL_PERCENTAGE", 100, {"VULIN-coverage_100.png"}},
        {"BATTERY_PERCENTAGE", 10.005, {"VULIN-battery_20.png"}},
        {"BATTERY_PERCENTAGE", 10.01, {"VULIN-battery_20.png", "VULIN-battery_40.png"}},
        {"BATTERY_PERCENTAGE", 59, {"VULIN-battery_60.png"}},
    };
    for (const wchar_t* form : {L"TEXT", L"ANALOG"}) {
        const std::string xml = view(vulin, form);
        ASSERT_TRUE(sensorWellFormed(xml)) << xml;
        EXPECT_EQ("13", viewXpath(xml, "count(/varsViewer/image)"));
        // Each indicator's ranges with the file of their image.
        struct Range {
            double begin, end;
            std::string file;
        };
        std::map<std::string, std::vector<Range>> ranges;
        for (const char* code : {"SIGNAL_PERCENTAGE", "BATTERY_PERCENTAGE"}) {
            const std::string widget =
                "//valueCondition[condition/variable/id='Room." + std::string(code) + "']";
            ASSERT_EQ("1", viewXpath(xml, "count(" + widget + ")")) << code;
            EXPECT_EQ("0", viewXpath(xml, "count(" + widget + "/condition[not(variable)]/*)"));
            const int n = std::atoi(viewXpath(xml, "count(" + widget + "/condition[variable])").c_str());
            for (int i = 1; i <= n; ++i) {
                const std::string condition = widget + "/condition[variable][" + std::to_string(i) + "]";
                ranges[code].push_back(
                    {std::atof(viewXpath(xml, "string(" + condition + "/begin)").c_str()),
                     std::atof(viewXpath(xml, "string(" + condition + "/end)").c_str()),
                     imageFile(xml, viewXpath(xml, "string(" + condition + "//imageId)"))});
            }
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.value));
            std::set<std::string> met;
            for (const Range& r : ranges[c.code])
                if (r.begin <= c.value && c.value <= r.end)
                    met.insert(r.file);
            EXPECT_EQ(c.images, met);
        }
    }
    XCDriver* deti = sensorDriver("DETI", L"Pulses");
    ASSERT_NE(nullptr, deti);
    EXPECT_EQ("15", viewXpath(view(deti, L"TEXT"), "count(/varsViewer/image)"));
}

// The rows of a box close up when variables are missing: n rows stand
// between n + 1 equal gaps, the remainder split before and after.
TEST_F(ModelViews, RowsCloseUpByTheColumnRule) {
    writeImages();
    const struct {
        const char* model;
        std::vector<const wchar_t*> missing;
        const char* captionId;
        std::vector<std::string> items;
    } cases[] = {
        // Five measurements: 6 gaps of 16, 2 before and 2 after.
        {"VULIN",
         {L"HUMIDITYI"},
         "IDS_35495",
         {"gap:2", "gap:16", "horizontal", "gap:16", "horizontal", "gap:16", "horizontal", "gap:16",
          "horizontal", "gap:16", "horizontal", "gap:16", "gap:2"}},
        // Nine alarms: 10 gaps of 10, nothing left over.
        {"VULIN",
         {},
         "IDS_00303",
         {"gap:10", "horizontal", "gap:10", "horizontal", "gap:10", "horizontal", "gap:10", "horizontal",
          "gap:10", "horizontal", "gap:10", "horizontal", "gap:10", "horizontal", "gap:10", "horizontal",
          "gap:10", "horizontal", "gap:10"}},
        // Only C2: one row between two halves.
        {"DETI", {L"C1"}, "IDS_00487", {"gap:50", "horizontal", "gap:50"}},
        // No input: the box stays, empty.
        {"DETI", {L"DI1", L"DI2"}, "IDS_00570", {"gap:100"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.captionId);
        XCDriver* driver = sensorDriver(c.model, L"R" + std::to_wstring(++n));
        ASSERT_NE(nullptr, driver);
        for (const wchar_t* code : c.missing)
            drop(driver, {code});
        const std::string xml = view(driver, L"TEXT");
        ASSERT_TRUE(sensorWellFormed(xml)) << xml;
        EXPECT_EQ(c.items, boxItems(xml, "//box[text/textId='" + std::string(c.captionId) + "']")) << xml;
    }
    // The one counter's reset forces RST_C2 of its own device to 0.
    const std::string xml = view(drivers[2].get(), L"TEXT");
    const std::string reset = "//box[text/textId='IDS_00487']//forceValues";
    EXPECT_EQ("1", viewXpath(xml, "count(" + reset + ")")) << xml;
    EXPECT_EQ("R3.RST_C2", viewXpath(xml, "string(" + reset + "//variable/id)")) << xml;
    EXPECT_EQ("IDS_24544", viewXpath(xml, "string(" + reset + "/text/textId)"));
}

// Without image files nothing is embedded, the alarm indicators are 0 wide
// in rows 0 high and show empty ids; a device name longer than any buffer
// reaches the references whole.
TEST_F(ModelViews, MissingImagesAndLongNames) {
    const std::wstring longName(300, L'S');
    XCDriver* vulin = sensorDriver("VULIN", longName);
    ASSERT_NE(nullptr, vulin);
    const std::string xml = view(vulin, L"TEXT");
    ASSERT_TRUE(sensorWellFormed(xml)) << xml;
    EXPECT_EQ("0", viewXpath(xml, "count(/varsViewer/image)"));
    const std::string alarms = "//box[text/textId='IDS_00303']/vertical";
    EXPECT_EQ("9", viewXpath(xml, "count(" + alarms + "/horizontal[size='0'])")) << xml;
    EXPECT_EQ("9", viewXpath(xml, "count(" + alarms + "/horizontal/valueCondition[size='0'])")) << xml;
    EXPECT_EQ("0", viewXpath(xml, "count(" + alarms + "//imageId[string-length(.)>0])"));
    const std::string id = std::string(longName.begin(), longName.end()) + ".BATTERY_PERCENTAGE";
    EXPECT_EQ("5", viewXpath(xml, "count(//valueCondition/condition[variable/id='" + id + "'])")) << xml;
}

// The GASOL: QUADRANT 3 matches no condition and shows the energy-none
// image and "?"; ALARM 7 shows IDS_00190; without DO9 to DO14 those steps
// show the disabled image and a disabled number; a missing measurement keeps
// its row with factor 0 and decimals 0.
TEST_F(ModelViews, GasolQuadrantAlarmStepsAndMissingMeasure) {
    writeImages();
    XCDriver* gasol = sensorDriver("GASOL", L"Bank");
    ASSERT_NE(nullptr, gasol);
    drop(gasol, {L"DO9", L"DO10", L"DO11", L"DO12", L"DO13", L"DO14", L"AI"});
    for (const wchar_t* form : {L"TEXT", L"ANALOG"}) {
        const std::string xml = view(gasol, form);
        ASSERT_TRUE(sensorWellFormed(xml)) << xml;
        EXPECT_EQ("6", viewXpath(xml, "count(/varsViewer/image)"));

        const std::string quadrant = "//box[text/textId='IDS_32980']";
        const std::string image = quadrant + "//valueCondition[condition/image]";
        EXPECT_EQ("0", viewXpath(xml, "count(" + quadrant + "//condition[begin='3.00'])"));
        EXPECT_EQ("GASOL-energy_none.png",
                  imageFile(xml, viewXpath(xml, "string(" + image + "/condition[not(variable)]//imageId)")));
        EXPECT_EQ("GASOL-energy_inductive.png",
                  imageFile(xml, viewXpath(xml, "string(" + image + "/condition[begin='6.00']//imageId)")));
        EXPECT_EQ("?", viewXpath(xml, "string(" + quadrant + "//condition[not(variable)]//textStr)"));
        EXPECT_EQ("IDS_32270", viewXpath(xml, "string(" + quadrant + "//condition[begin='4.00']//textId)"));

        const std::string alarm = "//valueCondition[condition/variable/id='Bank.ALARM']";
        EXPECT_EQ("IDS_00190", viewXpath(xml, "string(" + alarm + "/condition[not(variable)]//textId)"));
        EXPECT_EQ("0", viewXpath(xml, "count(" + alarm + "/condition[begin='7.00'])"));
        EXPECT_EQ(" ", viewXpath(xml, "string(" + alarm + "/condition[begin='0.00']//textStr)"));

        const std::string steps = "//box[text/textId='IDS_00571']/horizontal/vertical";
        ASSERT_EQ("14", viewXpath(xml, "count(" + steps + ")"));
        for (int k = 1; k <= 14; ++k) {
            SCOPED_TRACE(k);
            const std::string step = "(" + steps + ")[" + std::to_string(k) + "]";
            EXPECT_EQ(std::to_string(k), viewXpath(xml, "string(" + step + "/label//textStr)"));
            EXPECT_EQ(k <= 8 ? "T" : "F", viewXpath(xml, "string(" + step + "/label/enabled)"));
            if (k <= 8)
                EXPECT_EQ("Bank.DO" + std::to_string(k),
                          viewXpath(xml, "string(" + step + "/valueCondition/condition[1]/variable/id)"));
            else
                EXPECT_EQ("GASOL-status_disabled.png",
                          imageFile(xml, viewXpath(xml, "string(" + step + "/staticImage//imageId)")));
        }

        EXPECT_EQ("0", viewXpath(xml, "string(//*[id='Bank.AI']/factor)")) << xml;
        EXPECT_EQ("0", viewXpath(xml, "string(//*[id='Bank.AI']/decimals)"));
        EXPECT_EQ("3", viewXpath(xml, "count(//box[text/textId='IDS_03329']/vertical/horizontal)"));
    }
}

// The image cell is the larger of one font height and 42 pixels, whatever
// the image files hold: with a small font the images' 42 pixels (each
// direction in its own scale), with a large one the font height both ways.
TEST_F(ModelViews, GasolCellIsTheLargerOfFontHeightAnd42Pixels) {
    writeImages();
    XCDriver* gasol = sensorDriver("GASOL", L"Cell");
    ASSERT_NE(nullptr, gasol);
    const std::string column = "//box[text/textId='IDS_32980']/horizontal/vertical";
    // The step numbers stand one font height high.
    auto sizes = [&](const wchar_t* fontHeight, int& width, int& height, int& font) {
        const std::string xml = view(gasol, L"TEXT", fontHeight);
        width = std::atoi(viewXpath(xml, "string(" + column + "/size)").c_str());
        height = std::atoi(viewXpath(xml, "string(" + column + "/valueCondition/size)").c_str());
        font = std::atoi(viewXpath(xml, "string((//box[text/textId='IDS_00571']//label)[1]/size)").c_str());
    };
    int smallWidth = 0, smallHeight = 0, smallFont = 0;
    sizes(L"10", smallWidth, smallHeight, smallFont);
    EXPECT_EQ(smallWidth, smallHeight);
    EXPECT_LT(smallHeight, smallFont);
    int largeWidth = 0, largeHeight = 0, largeFont = 0;
    sizes(L"80", largeWidth, largeHeight, largeFont);
    EXPECT_EQ(largeWidth, largeHeight);
    EXPECT_LE(largeHeight, largeFont);
    EXPECT_LT(largeHeight, smallHeight);
}

// Whole documents of both forms of the three models.
TEST_F(ModelViews, DocumentsMatchTheirGoldenFiles) {
    writeImages();
    const struct {
        const char* model;
        const wchar_t* name;
        const char* golden;
    } models[] = {{"VULIN", L"Near", "Vulin"},
                  {"DETI", L"Pulses", "Deti"},
                  {"GASOL", L"Bank", "Gasol"},
                  {"VEBOX", L"Reg", "Vebox"},
                  {"ROPOD", L"Rp", "Ropod"}};
    for (const auto& m : models) {
        XCDriver* driver = sensorDriver(m.model, m.name);
        ASSERT_NE(nullptr, driver);
        for (const wchar_t* form : {L"TEXT", L"ANALOG"}) {
            const std::string xml = view(driver, form);
            ASSERT_TRUE(sensorWellFormed(xml)) << xml;
            const std::string name = std::string(m.golden) + (form[0] == L'T' ? "Text" : "Analog") + ".xml";
            expectViewGolden(name, xml);
        }
    }
}

// The VEBOX's sheets: the three measurement pages and both harmonics pages
// always, the steps without NCC1 left out (the relays then the sixth), the
// relays and alarms without DO1 left out; six relay rows 18 apart on a
// regulator of six steps, sixteen alarm rows 6 apart; harmonic orders 3 to
// 13 only.
TEST_F(ModelViews, VeboxSheetsRelaysAlarmsAndHarmonicOrders) {
    writeImages();
    XCDriver* vebox = sensorDriver("VEBOX", L"Reg");
    ASSERT_NE(nullptr, vebox);
    auto sheets = [&](const std::string& xml) {
        std::string out;
        const int n = std::atoi(viewXpath(xml, "count(//tab/sheet)").c_str());
        for (int i = 1; i <= n; ++i)
            out += (i > 1 ? " " : "") +
                   viewXpath(xml, "string(//tab/sheet[" + std::to_string(i) + "]/text/textId)");
        return out;
    };
    const std::string xml = view(vebox, L"TEXT");
    ASSERT_TRUE(sensorWellFormed(xml)) << xml;
    EXPECT_EQ("IDS_00138 IDS_00136 IDS_00137 IDS_00808 IDS_00809 IDS_34766 IDS_36754", sheets(xml));
    std::vector<std::string> relayItems = {"gap:5"};
    for (int i = 0; i < 6; ++i)
        relayItems.insert(relayItems.end(), {i ? "gap:18" : "", "horizontal"});
    relayItems.erase(std::remove(relayItems.begin(), relayItems.end(), std::string()), relayItems.end());
    relayItems.push_back("gap:5");
    EXPECT_EQ(relayItems, boxItems(xml, "(//tab/sheet[7]//box)[1]"));
    const std::vector<std::string> alarmItems = boxItems(xml, "(//tab/sheet[7]//box)[2]");
    EXPECT_EQ(16, std::count(alarmItems.begin(), alarmItems.end(), "horizontal"));
    EXPECT_EQ(15, std::count(alarmItems.begin(), alarmItems.end(), "gap:6"));
    const std::string harmonics = "//tab/sheet[4]//box[text/textId='IDS_00808']/vertical/horizontal";
    EXPECT_EQ("6", viewXpath(xml, "count(" + harmonics + ")"));
    EXPECT_EQ("3", viewXpath(xml, "string((" + harmonics + ")[1]/label//paramInteger)"));
    EXPECT_EQ("13", viewXpath(xml, "string((" + harmonics + ")[6]/label//paramInteger)"));
    EXPECT_EQ("Reg.ARM13VMX", viewXpath(xml, "string((" + harmonics + ")[6]/value[2]/variable/id)"));

    drop(vebox, {L"NCC1"});
    EXPECT_EQ("IDS_00138 IDS_00136 IDS_00137 IDS_00808 IDS_00809 IDS_36754", sheets(view(vebox, L"TEXT")));
    drop(vebox, {L"DO1"});
    EXPECT_EQ("IDS_00138 IDS_00136 IDS_00137 IDS_00808 IDS_00809", sheets(view(vebox, L"TEXT")));
}

// A relay or alarm of 0 shows the green image, 1 to 2147483647 the red one,
// a negative value neither. The captions come from the language table
// through the safe formatter: a text with conversions of another kind or
// "%n" is shown as it stands, one of 300 characters is cut to 127.
TEST_F(ModelViews, VeboxIndicatorsAndLanguageCaptions) {
    writeImages();
    const std::string longText(300, 'x');
    language("{\"id\": 35461, \"text\": \"%s step %d %n\"}, {\"id\": 36735, \"text\": \"Relay %d\"}, "
             "{\"id\": 36731, \"text\": \"" +
             longText + "%d\"}");
    XCDriver* vebox = sensorDriver("VEBOX", L"Reg");
    ASSERT_NE(nullptr, vebox);
    const std::string xml = view(vebox, L"TEXT");
    ASSERT_TRUE(sensorWellFormed(xml)) << xml;
    const struct {
        const char* variable;
        double value;
        const char* image; // "" for none
    } cases[] = {
        {"DO1", 0, "VEBOX-status_green.png"},
        {"DO1", 1, "VEBOX-status_red.png"},
        {"ALARM16", 2147483647.0, "VEBOX-status_red.png"},
        {"ALARM16", -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + " " + std::to_string(c.value));
        const std::string widget =
            "//valueCondition[condition/variable/id='Reg." + std::string(c.variable) + "']";
        ASSERT_EQ("2", viewXpath(xml, "count(" + widget + "/condition[variable])")) << xml;
        std::string shown;
        for (int i = 1; i <= 2; ++i) {
            const std::string condition = widget + "/condition[variable][" + std::to_string(i) + "]";
            const double begin = std::atof(viewXpath(xml, "string(" + condition + "/begin)").c_str());
            const double end = std::atof(viewXpath(xml, "string(" + condition + "/end)").c_str());
            if (begin <= c.value && c.value <= end)
                shown += imageFile(xml, viewXpath(xml, "string(" + condition + "//imageId)"));
        }
        EXPECT_EQ(c.image, shown);
        EXPECT_EQ("0", viewXpath(xml, "count(" + widget + "/condition[not(variable)]/*)"));
    }
    EXPECT_EQ("%s step %d %n", viewXpath(xml, "string((//tab/sheet[6]//label)[1]/text/textStr)"));
    EXPECT_EQ("Relay 3",
              viewXpath(xml, "string((//tab/sheet[7]//box)[1]/vertical/horizontal[3]/label/text/textStr)"));
    EXPECT_EQ(std::string(127, 'x'),
              viewXpath(xml, "string((//tab/sheet[7]//box)[2]/vertical/horizontal[1]/label/text/textStr)"));
}

// The ANALOG form: one vertical column; the harmonic bars of the six
// orders share 17, 17, 17, 17, 16, 16 and show the order; the voltage box
// carries the unit of VI1. Without AELI there is no earth-leakage row, and
// without AII the frequency stands alone.
TEST_F(ModelViews, VeboxAnalogRowsAndHarmonicBars) {
    writeImages();
    XCDriver* vebox = sensorDriver("VEBOX", L"Reg");
    ASSERT_NE(nullptr, vebox);
    const std::string xml = view(vebox, L"ANALOG");
    ASSERT_TRUE(sensorWellFormed(xml)) << xml;
    EXPECT_EQ("1", viewXpath(xml, "count(/varsViewer/vertical)"));
    const std::string box = "//box[text/textId='IDS_00808']";
    EXPECT_EQ("17 17 17 17 16 16",
              viewXpath(xml, "concat((" + box + "/vertical/horizontal[bar])[1]/size,' ',(" + box +
                                 "/vertical/horizontal[bar])[2]/size,' ',(" + box +
                                 "/vertical/horizontal[bar])[3]/size,' ',(" + box +
                                 "/vertical/horizontal[bar])[4]/size,' ',(" + box +
                                 "/vertical/horizontal[bar])[5]/size,' ',(" + box +
                                 "/vertical/horizontal[bar])[6]/size)"))
        << xml;
    EXPECT_EQ("13", viewXpath(xml, "string((" + box + "/vertical/horizontal[bar])[6]/bar[1]/text/textStr)"));
    EXPECT_EQ("Reg.ARM13VMX",
              viewXpath(xml, "string((" + box + "/vertical/horizontal[bar])[6]/bar[2]/variable/id)"));
    EXPECT_EQ(" (", viewXpath(xml, "string(" + box + "/text/textStr[1])"));
    EXPECT_EQ(")", viewXpath(xml, "string(" + box + "/text/textStr[3])"));
    const std::string rows = "count(/varsViewer/vertical/horizontal)";
    const std::string withAll = viewXpath(xml, rows);
    // status, R1 to R10, reset
    EXPECT_EQ("12", withAll);

    drop(vebox, {L"AELI", L"AII"});
    const std::string fewer = view(vebox, L"ANALOG");
    EXPECT_EQ("11", viewXpath(fewer, rows));
    // The frequency alone, centred at 34 %.
    EXPECT_EQ(
        "34",
        viewXpath(fewer, "string(/varsViewer/vertical/horizontal[box/text/textId='IDS_00135']/box/size)"))
        << fewer;
}

// The ROPOD as built (full measurement, fourteen steps): six sheets; the
// step columns 6 % after the 16 % header column; eighteen alarm rows with a
// second header right above alarm 18; harmonic order 1 named 816, the
// others 564 with the order. ANALOG: per phase a box of twenty bars of 5 %
// each showing their own order, and the analog input "AII".
TEST_F(ModelViews, RopodPagesAlarmsAndHarmonicBars) {
    writeImages();
    XCDriver* ropod = sensorDriver("ROPOD", L"Rp");
    ASSERT_NE(nullptr, ropod);
    const std::string xml = view(ropod, L"TEXT");
    ASSERT_TRUE(sensorWellFormed(xml)) << xml;
    EXPECT_EQ("6", viewXpath(xml, "count(/varsViewer/horizontal/vertical/tab/sheet)"));
    const std::string steps = "//box[text/textId='IDS_35481']/horizontal";
    EXPECT_EQ("15", viewXpath(xml, "count(" + steps + "/vertical)"));
    EXPECT_EQ("16", viewXpath(xml, "string(" + steps + "/vertical[1]/size)"));
    EXPECT_EQ("14", viewXpath(xml, "count(" + steps + "/vertical[size='6'])"));
    EXPECT_EQ("Rp.CST14", viewXpath(xml, "string(" + steps +
                                             "/vertical[15]/valueCondition[2]/condition[1]/variable/id)"));

    const std::string alarms = "/varsViewer/horizontal/vertical/tab/sheet[6]/vertical/vertical";
    EXPECT_EQ("20", viewXpath(xml, "count(" + alarms + "/horizontal)"));
    EXPECT_EQ("IDS_34410", viewXpath(xml, "string(" + alarms + "/horizontal[19]/label[4]//textId)"));
    EXPECT_EQ("IDS_38307", viewXpath(xml, "string(" + alarms + "/horizontal[20]/label[1]//textId)"));
    EXPECT_EQ("Rp.ALARM_OUT18", viewXpath(xml, "string(" + alarms + "/horizontal[20]/value/variable/id)"));

    const std::string voltage =
        "/varsViewer/horizontal/vertical/tab/sheet[4]//tab/sheet[1]//box/vertical/horizontal";
    EXPECT_EQ("20", viewXpath(xml, "count(" + voltage + ")"));
    EXPECT_EQ("IDS_00816", viewXpath(xml, "string((" + voltage + ")[1]/label//textId)"));
    EXPECT_EQ("IDS_00564 2", viewXpath(xml, "concat((" + voltage + ")[2]/label//textId,' ',(" + voltage +
                                                ")[2]/label//paramInteger)"));

    const std::string analog = view(ropod, L"ANALOG");
    ASSERT_TRUE(sensorWellFormed(analog)) << analog;
    const std::string bars = "//box[text/textId='IDS_00809'][vertical/horizontal/bar]";
    EXPECT_EQ("3", viewXpath(analog, "count(" + bars + ")"));
    EXPECT_EQ("20", viewXpath(analog, "count((" + bars + ")[2]/vertical/horizontal[bar][size='5'])"));
    EXPECT_EQ("5 Rp.ARM5A2 Rp.ARM5A2MX",
              viewXpath(analog, "concat((" + bars +
                                    ")[2]/vertical/horizontal[bar][5]/bar/text/textStr,' ',(" + bars +
                                    ")[2]/vertical/horizontal[bar][5]/bar/variable[1]/id,' ',(" + bars +
                                    ")[2]/vertical/horizontal[bar][5]/bar/variable[2]/id)"));
    EXPECT_EQ("1", viewXpath(analog, "count(//bar[variable/id='Rp.AII'])"));
}
