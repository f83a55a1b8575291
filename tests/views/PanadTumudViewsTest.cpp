// The PANAD and TUMUD views on the models' own drivers with their own
// variable tables, some variables disabled per case, under a temporary host
// root. Documents are read back by xmllint (well-formed, XPath) and compared
// with golden files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AnalyserViewEngine.h"
#include "ViewTestSupport.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriver.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariable.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCTelvaroFlags.h"
#include "views/framework/DriverTable.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/meters/MeterViews.h"
#include "support/RunProgram.h"

namespace {

class PanelViewSource : public XCViewSetupSource {
public:
    bool copyViewSetup(const XCWString&, XmlDocument& out) const override {
        out.clear();
        return !setup.empty() && out.parse(setup.c_str()) && out.getRoot() != nullptr;
    }
    std::string setup;
};

class PanelMeterViews : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ("", engine.start(&source));
        registerViewsMeters();
        metrics.setupDefault(76, 76, 10);
        // The input images, by name from the resources folder.
        engine.root.write("usr/share/telvaro/resources/PANAD-digIn-status_off.png", "OFF");
        engine.root.write("usr/share/telvaro/resources/PANAD-digIn-status_on.png", "ON!");
    }
    void TearDown() override {
        drivers.clear();
        loadLanguageTable("/absent.stc", nullptr);
        engine.stop();
    }
    // The model's driver as the registry makes it, named, registered and
    // read once; the variables the predicate picks are disabled.
    XCDriver* meter(const char* type, const wchar_t* name,
                    const std::function<bool(const std::wstring&)>& disabled = nullptr,
                    const std::function<bool(const std::wstring&)>& enabled = nullptr) {
        const DriverTypeRegistration* registration = modelRegistry().byName(type);
        if (!registration || !registration->device.create)
            return nullptr;
        XCDriver* driver = registration->device.create(registration->device.variant);
        if (!driver)
            return nullptr;
        drivers.emplace_back(driver);
        driver->setName(name);
        driver->setId(name);
        driver->registerName();
        driver->setStatus(1);
        XCDriverVars* table = driver->getVariables();
        for (auto it = table->codeMapBegin(); it != table->codeMapEnd(); ++it) {
            const std::wstring variable = it->second->getName().data();
            if (enabled && enabled(variable))
                it->second->setEnabled(true);
            if (disabled && disabled(variable))
                it->second->setEnabled(false);
        }
        return driver;
    }
    std::string view(XCDriver* driver, const wchar_t* type) { return viewDocumentOf(driver, type, metrics); }
    int select(XCDriver* driver, std::initializer_list<unsigned> bits) {
        SelectionTypeSet request;
        for (unsigned bit : bits)
            request.set(bit);
        XmlDocument out;
        return callVarsSelectionCallback(driver, out, request, &metrics, nullptr);
    }
    // A language table of the entries (JSON list body).
    void language(const std::string& entries) {
        engine.root.write("lang.json", "{\"entries\": [" + entries + "]}");
        ProgramResult made = runProgram({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/make_stc.py",
                                         engine.root.at("lang.stc"), engine.root.read("lang.json")});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        ASSERT_TRUE(loadLanguageTable("/lang.stc", nullptr));
    }
    int count(const std::string& xml, const std::string& path) const {
        return std::atoi(viewXpath(xml, "count(" + path + ")").c_str());
    }
    int millimetres(int symbol, bool gap) const {
        const auto pixels = gap ? metrics.resolveGapSize(symbol) : metrics.resolveItemSize(symbol);
        return metrics.pixelsToMillimetres(pixels.cy).cy;
    }
    // A millimetre size as a vertical layout writes it: through pixels and
    // back.
    std::string written(int size) const {
        return std::to_string(metrics.pixelsToMillimetres(metrics.resolveItemSize(size).cy).cy);
    }

    XCTelvaroFlags flags;
    PanelViewSource source;
    AnalyserViewEngine engine;
    XCDriverLayoutMetrics metrics;
    std::vector<std::unique_ptr<XCDriver>> drivers;
};

bool startsWith(const std::wstring& name, const wchar_t* head) {
    return name.compare(0, std::wcslen(head), head) == 0;
}

// The inputs and outputs of the option cards, enabled as identification
// would with both slots fitted.
bool digitalPoint(const std::wstring& name) {
    return startsWith(name, L"DI") || startsWith(name, L"DO");
}

const char kSheets[] = "/varsViewer/horizontal/vertical/tab/sheet";

std::string sheet(int n) {
    return std::string(kSheets) + "[" + std::to_string(n) + "]";
}

} // namespace

TEST_F(PanelMeterViews, EachModelCodeGetsTheViewAndSelectionSlots) {
    const struct {
        unsigned code;
        ViewXmlCallback view;
        VarsSelectionCallback selection;
    } cases[] = {{172, &PANADViewXmlCallback, &PANADVarsSelectionCallback},
                 {182, &TUMUDViewXmlCallback, &TUMUDVarsSelectionCallback}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.view, driverTable[c.code].view);
        EXPECT_EQ(c.selection, driverTable[c.code].varsSelection);
        EXPECT_FALSE(driverTable[c.code].deviceState);
    }
    EXPECT_EQ(1, registerPANADViews());
    EXPECT_EQ(1, registerTUMUDViews());
}

TEST_F(PanelMeterViews, PanadFormsMatchTheirGoldenFiles) {
    XCDriver* panad = meter("PANAD", L"P1", nullptr, digitalPoint);
    ASSERT_NE(nullptr, panad);
    const std::string text = view(panad, L"TEXT");
    EXPECT_EQ(4, count(text, kSheets));
    EXPECT_EQ("TEXT", viewXpath(text, "string(/varsViewer/type)"));
    expectViewGolden("PanadText.xml", text);
    const std::string analog = view(panad, L"ANALOG");
    EXPECT_EQ("ANALOG", viewXpath(analog, "string(/varsViewer/type)"));
    expectViewGolden("PanadAnalog.xml", analog);
}

// The language texts of the protection's states are formats from a file:
// they are filled by the safe formatter, and conversions it cannot fill
// are shown as they stand.
TEST_F(PanelMeterViews, PanadDifferentialStateShowsItsTextsByValue) {
    const struct {
        const char* band;
        const char* above;
        const char* at1;
        const char* at17;
        const char* at85;
    } cases[] = {
        {"From %d to %d %%", "Above %d %%", "From 25 to 50 %", "From 50 to 75 %", "Above 75 %"},
        {"%s%n%d-%d-%d", "%ls %n %d", "%s%n%d-%d-%d", "%s%n%d-%d-%d", "%ls %n %d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.band);
        language(std::string("{\"id\": 35553, \"text\": \"") + c.band + "\"}, {\"id\": 35554, \"text\": \"" +
                 c.above +
                 "\"}, {\"id\": 35526, \"text\": \"Differential\"}, {\"id\": 24557, \"text\": \"State\"}");
        XCDriver* panad = meter("PANAD", L"P1");
        ASSERT_NE(nullptr, panad);
        const std::string xml = view(panad, L"TEXT");
        const std::string state = sheet(1) + "//valueCondition[condition/variable/id='P1.STATE']";
        ASSERT_EQ(1, count(xml, state)) << xml;
        auto at = [&](const char* value) {
            return viewXpath(xml, "string(" + state + "/condition[begin='" + value + "']/text)");
        };
        EXPECT_EQ("IDS_35552", at("0.00"));
        EXPECT_EQ(c.at1, at("1.00"));
        EXPECT_EQ(c.at17, at("17.00"));
        EXPECT_EQ(c.at85, at("85.00"));
        EXPECT_EQ("IDS_35555", at("255.00"));
        // Any other value: the last condition, without a range.
        EXPECT_EQ("IDS_33989", viewXpath(xml, "string(" + state + "/condition[last()][not(begin)]/text)"));
        EXPECT_EQ("Differential (State)",
                  viewXpath(xml, "string(" + sheet(1) + "//box[.//valueCondition]/text)"));
        drivers.clear();
    }
    // Without the protection the box is not built.
    XCDriver* plain = meter("PANAD", L"P2", [](const std::wstring& n) { return n == L"STATE"; });
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(0, count(view(plain, L"TEXT"), "//valueCondition[condition/variable/id='P2.STATE']"));
}

// The digital sheet: the outputs and the inputs, each input beside the
// image of its state (1 shows the "off" image), no phase headers.
TEST_F(PanelMeterViews, PanadDigitalSheetShowsOutputsAndInputsWithTheirImages) {
    XCDriver* panad = meter("PANAD", L"P1", nullptr, digitalPoint);
    ASSERT_NE(nullptr, panad);
    const std::string xml = view(panad, L"TEXT");
    const std::string digital = sheet(4);
    EXPECT_EQ("IDS_38134", viewXpath(xml, "string(" + digital + "/text/textId)"));
    EXPECT_EQ(10, count(xml, digital + "//box[text/textId='IDS_00571']//digitalValue"));
    EXPECT_EQ("P1.DO10",
              viewXpath(xml, "string((" + digital +
                                 "//box[text/textId='IDS_00571']//digitalValue)[10]/variable/id)"));
    const std::string inputs = digital + "//box[text/textId='IDS_00570']";
    EXPECT_EQ(10, count(xml, inputs + "//digitalValue"));
    EXPECT_EQ(10, count(xml, inputs + "//valueCondition"));
    const std::string first = inputs + "//valueCondition[condition/variable/id='P1.DI1']";
    EXPECT_EQ("1.00 1.00",
              viewXpath(xml, "concat(" + first + "/condition[1]/begin,' '," + first + "/condition[1]/end)"));
    // "OFF" and "ON!" in Base64.
    EXPECT_EQ("T0ZG", viewXpath(xml, "string(" + first + "/condition[1]/image/image64)"));
    EXPECT_EQ("T04h", viewXpath(xml, "string(" + first + "/condition[2]/image/image64)"));
    EXPECT_EQ(0, count(xml, digital + "//box[hide='T']"));
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(2, count(xml, sheet(page) + "//box[hide='T']")) << page;
    // Without the inputs' cards only the outputs remain.
    XCDriver* bare = meter("PANAD", L"P2", [](const std::wstring& n) { return startsWith(n, L"DI"); });
    ASSERT_NE(nullptr, bare);
    EXPECT_EQ(0, count(view(bare, L"TEXT"), "//box[text/textId='IDS_00570']"));
}

// The instantaneous page's right column keeps an empty third place when it
// holds only two boxes; the other pages close up.
TEST_F(PanelMeterViews, PanadRightColumnWithTwoBoxesGetsAnEmptyPlaceOnTheFirstPageOnly) {
    XCDriver* panad = meter("PANAD", L"P1", [](const std::wstring& n) {
        return startsWith(n, L"MD") || startsWith(n, L"NMD") || startsWith(n, L"AI") || n == L"STATE";
    });
    ASSERT_NE(nullptr, panad);
    const std::string xml = view(panad, L"TEXT");
    const std::string right = "/horizontal/vertical[2]/vertical";
    EXPECT_EQ("box:42 gap:- box:42 gap:- gap:16", viewItemSizes(xml, sheet(1) + right));
    EXPECT_EQ("box:48 gap:- box:52", viewItemSizes(xml, sheet(2) + right));
}

// The ANALOG page: each consumed bar beside its generated one, the
// generated bars' limits read under "N" and the code; the demand bars carry
// only their maximum.
TEST_F(PanelMeterViews, PanadAnalogPairsTakeTheGeneratedLimitsAndDemandShowsOnlyMaxima) {
    source.setup = "<viewSetup><check><var>AP</var><nominal>100</nominal><maxW>1.1</maxW><maxD>1.2</maxD>"
                   "</check><check><var>NAP</var><nominal>50</nominal><maxW>1.1</maxW><maxD>1.2</maxD>"
                   "</check></viewSetup>";
    XCDriver* panad = meter("PANAD", L"P1");
    ASSERT_NE(nullptr, panad);
    const std::string xml = view(panad, L"ANALOG");
    const std::string active = "//box[text/textId='IDS_24535']";
    const std::string consumed = active + "//bar[variable[1]/id='P1.API1']";
    const std::string generated = active + "//bar[variable[1]/id='P1.NAPI1']";
    ASSERT_EQ(1, count(xml, consumed)) << xml;
    ASSERT_EQ(1, count(xml, generated));
    // The generated nominal is half the consumed one: so is every zone.
    EXPECT_EQ("303.300", viewXpath(xml, "string(" + consumed + "/zone[last()]/end)"));
    EXPECT_EQ("151.650", viewXpath(xml, "string(" + generated + "/zone[last()]/end)"));
    const std::string demand = "//box[text/textId='IDS_00271']";
    ASSERT_LT(0, count(xml, demand + "//bar")) << xml;
    EXPECT_EQ(0, count(xml, demand + "//bar/variable[align='LEFT']"));
    EXPECT_EQ(count(xml, demand + "//bar"), count(xml, demand + "//bar/variable[align='RIGHT']"));

    // Without the generated powers each consumed bar stands beside a gap.
    XCDriver* importOnly = meter("PANAD", L"P2", [](const std::wstring& n) { return startsWith(n, L"NAP"); });
    ASSERT_NE(nullptr, importOnly);
    const std::string single = view(importOnly, L"ANALOG");
    EXPECT_EQ("gap:- bar:50 gap:- gap:50 gap:-",
              viewItemSizes(single, "//box[text/textId='IDS_24535']/vertical/horizontal[2]"));
}

// The rows of the ANALOG page are fixed heights made of the request's font
// height and dots per inch.
TEST_F(PanelMeterViews, PanadAnalogRowHeightsFollowTheMetrics) {
    XCDriver* panad = meter("PANAD", L"P1");
    ASSERT_NE(nullptr, panad);
    std::string previous;
    for (int fontHeight : {10, 20}) {
        metrics.setupDefault(76, 76, fontHeight);
        const std::string xml = view(panad, L"ANALOG");
        const int t = millimetres(kSizeSymbol7, false);
        const int f = millimetres(kSizeSymbol1, false);
        const int w = millimetres(kSizeSymbol1, true);
        const std::string rows = "/varsViewer/vertical/horizontal";
        EXPECT_EQ(written(3 * t + 5 * w), viewXpath(xml, "string(" + rows + "[2]/size)")) << fontHeight;
        EXPECT_EQ(written(9 * f + 10 * w), viewXpath(xml, "string(" + rows + "[last()-1]/size)"))
            << fontHeight;
        EXPECT_NE(previous, viewXpath(xml, "string(" + rows + "[last()-1]/size)"));
        previous = viewXpath(xml, "string(" + rows + "[last()-1]/size)");
    }
}

TEST_F(PanelMeterViews, TumudFormsMatchTheirGoldenFiles) {
    XCDriver* tumud = meter("TUMUD", L"T1");
    ASSERT_NE(nullptr, tumud);
    const std::string text = view(tumud, L"TEXT");
    EXPECT_EQ(3, count(text, kSheets));
    expectViewGolden("TumudText.xml", text);
    expectViewGolden("TumudAnalog.xml", view(tumud, L"ANALOG"));
}

// The maximum demand of the ANALOG page: the three-phase bar (narrow, "III")
// whenever the device has it, else the phases, else nothing.
TEST_F(PanelMeterViews, TumudDemandBarFallsBackFromTheTotalToThePhases) {
    const struct {
        const wchar_t* disabled;
        int bars;
        const char* firstText;
    } cases[] = {{L"", 1, "III"}, {L"MDI", 3, "L1"}, {L"MD", 0, ""}};
    int n = 0;
    for (const auto& c : cases) {
        const std::wstring off = c.disabled;
        const std::wstring name = L"T" + std::to_wstring(++n);
        XCDriver* tumud = meter("TUMUD", name.c_str(), [&](const std::wstring& v) {
            return !off.empty() && (off == L"MD" ? startsWith(v, L"MD") : v == off);
        });
        ASSERT_NE(nullptr, tumud);
        const std::string xml = view(tumud, L"ANALOG");
        const std::string box = "//box[text/textId='IDS_00271']";
        SCOPED_TRACE(n);
        EXPECT_EQ(c.bars, count(xml, box + "//bar"));
        EXPECT_EQ(c.firstText, viewXpath(xml, "string((" + box + "//bar)[1]/text)"));
        if (c.bars == 1) {
            EXPECT_EQ("gap:34 bar:33 gap:33", viewItemSizes(xml, box + "/vertical"));
        }
    }
}

// The energy totals of the ANALOG page: three decimals, no factor, never
// offered for selection, whatever the variable's own display.
TEST_F(PanelMeterViews, TumudAnalogEnergiesShowThreeDecimals) {
    XCDriver* tumud = meter("TUMUD", L"T1");
    ASSERT_NE(nullptr, tumud);
    const std::string xml = view(tumud, L"ANALOG");
    for (const char* energy : {"AE", "CE", "IE"}) {
        const std::string value = std::string("//value[variable/id='T1.") + energy + "']";
        ASSERT_EQ(1, count(xml, value)) << energy;
        EXPECT_EQ("0 3 F",
                  viewXpath(xml, "concat(" + value + "/variable/factor,' '," + value +
                                     "/variable/decimals,' '," + value + "/variable/isSelectionable)"))
            << energy;
    }
}

// The right column of the instantaneous page holds the power box, the
// demand box and an empty third place; the maximum page the first two; the
// minimum page no demand.
TEST_F(PanelMeterViews, TumudRightColumnsByPage) {
    XCDriver* tumud = meter("TUMUD", L"T1");
    ASSERT_NE(nullptr, tumud);
    const std::string xml = view(tumud, L"TEXT");
    const std::string right = "/horizontal/vertical[2]/vertical";
    EXPECT_EQ("box:33 gap:- box:33 gap:- gap:34", viewItemSizes(xml, sheet(1) + right));
    EXPECT_EQ("box:50 gap:- box:50", viewItemSizes(xml, sheet(2) + right));
    EXPECT_EQ("box:100", viewItemSizes(xml, sheet(3) + right));
    EXPECT_EQ("T1.MDMX", viewXpath(xml, "string((" + sheet(2) +
                                            "//box[text/textId='IDS_00271']//value)[last()]/variable/id)"));
}

// The selection callbacks reach the models' creators: a graph request
// gets the model's document, a MAXMIN request its maximum/minimum columns;
// PANAD answers an EVENT request without the graph-and-table test.
TEST_F(PanelMeterViews, SelectionCallbacksBuildTheModelsDocuments) {
    const struct {
        const char* type;
        const char* sheets; // the caption of the first sheet, "" for none
    } cases[] = {{"PANAD", "IDS_00825"},
                 {"TUMUD", ""},
                 {"FUDEX", "IDS_00825"},
                 {"KIGIR", "IDS_00825"},
                 {"BERED", "IDS_00825"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const std::wstring name = L"S" + std::to_wstring(++n);
        XCDriver* driver = meter(c.type, name.c_str());
        ASSERT_NE(nullptr, driver);
        // The kinds the engine's set-up gives a device.
        driver->setSelectionFlags(XCVSFlagSet(0xFFFFFull));
        for (unsigned bit : {6u, 0u}) {
            SelectionTypeSet request;
            request.set(bit);
            XmlDocument out;
            ASSERT_EQ(1, callVarsSelectionCallback(driver, out, request, &metrics, nullptr)) << bit;
            XCString text;
            out.toString(text, false);
            const std::string xml(text.data(), static_cast<size_t>(text.length()));
            EXPECT_NE("<not well-formed>", viewCanonical(xml));
            EXPECT_EQ(std::string(name.begin(), name.end()), viewXpath(xml, "string(/varsSelection/device)"));
            if (bit == 6)
                EXPECT_EQ(c.sheets, viewXpath(xml, "string(//tab/sheet[1]/text/textId)"));
            else
                EXPECT_EQ("1 0",
                          viewXpath(xml, "concat(count(//box[text/textId='IDS_00184']),' ',count(//tab))"));
        }
    }
    EXPECT_EQ(1, select(drivers.front().get(), {2}));
}
