// The meter views (SUKUS family, NALAS, KODAX, VAGAR, GIEC) on fixture
// devices: the models' own drivers with their own variable tables, some
// variables disabled per case, under a temporary host root. Documents are
// read back by xmllint (well-formed, XPath) and compared with golden files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include <unistd.h>

#include "AnalyserViewEngine.h"
#include "ViewTestSupport.h"
#include "drivers/containers/XCDriverContainer.h"
#include "drivers/energy_meters/XCDriverDeviceBillingMeter.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriver.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariable.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCTelvaroFlags.h"
#include "views/framework/DriverTable.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/meters/MeterViews.h"
#include "views/meters/XCViewXmlCreatorHEMUN.h"
#include "views/meters/XCViewXmlCreatorSUKUS.h"
#include "support/RunProgram.h"

namespace {

// View set-ups and device children of the application, as the engine's
// source gives them: one view set-up for every device, and a "downloadCfg"
// per device id.
class MeterViewSource : public XCViewSetupSource {
public:
    bool copyViewSetup(const XCWString&, XmlDocument& out) const override {
        out.clear();
        return !setup.empty() && out.parse(setup.c_str()) && out.getRoot() != nullptr;
    }
    bool copyDeviceChild(const XCWString& device, const wchar_t* child, XmlDocument& out) const override {
        out.clear();
        const auto it = downloads.find(std::wstring(device.data()));
        if (it == downloads.end() || std::wstring(child) != L"downloadCfg")
            return false;
        return out.parse(it->second.c_str()) && out.getRoot() != nullptr;
    }
    std::string setup;
    std::map<std::wstring, std::string> downloads;
};

std::string meterDocument(const XmlDocument& document) {
    XCString text;
    document.toString(text, false);
    return std::string(text.data(), static_cast<size_t>(text.length()));
}

int meterCount(const std::string& xml, const std::string& path) {
    return std::atoi(viewXpath(xml, "count(" + path + ")").c_str());
}

// A VAGAR description with every measure its view shows: the instant,
// maximum and minimum three-phase totals and the energies of both
// directions.
std::string vagarDescription() {
    struct Var {
        std::string name;
        const char* family;
        const char* valueType;
        const char* balance;
    };
    std::vector<Var> vars;
    const Var measures[] = {{"V", "VOLTAGE_PN", "", "NONE"},       {"A", "CURRENT", "", "NONE"},
                            {"AP", "ACTIVE_POWER", "", "NONE"},    {"CP", "CAPACITIVE_POWER", "", "NONE"},
                            {"IP", "INDUCTIVE_POWER", "", "NONE"}, {"RP", "REACTIVE_POWER", "", "NONE"},
                            {"PF", "POWER_FACTOR", "", "NONE"},    {"VA", "APPARENT_POWER", "", "NONE"}};
    for (const Var& m : measures)
        for (const char* kind : {"I", "MX", "MN"})
            vars.push_back({m.name + kind, m.family,
                            kind[0] == 'I' ? "INST" : (kind[1] == 'X' ? "MAX" : "MIN"), "NONE"});
    vars.push_back({"MDI", "POWER_DEMAND", "INST", "NONE"});
    vars.push_back({"HZI", "FREQUENCY", "INST", "NONE"});
    const Var energies[] = {{"AE", "ACTIVE_ENERGY", "NONE", ""},
                            {"IE", "INDUCTIVE_ENERGY", "NONE", ""},
                            {"CE", "CAPACITIVE_ENERGY", "NONE", ""},
                            {"RE", "REACTIVE_ENERGY", "NONE", ""},
                            {"PAE", "PARTIAL_ACTIVE_ENERGY", "NONE", ""},
                            {"PIE", "PARTIAL_REACTIVE_INDUCTIVE_ENERGY", "NONE", ""},
                            {"PCE", "PARTIAL_REACTIVE_CAPACITIVE_ENERGY", "NONE", ""},
                            {"PRE", "PARTIAL_REACTIVE_ENERGY", "NONE", ""}};
    for (const Var& e : energies)
        for (const char* balance : {"CONSUMED", "GENERATED"})
            vars.push_back({(balance[0] == 'G' ? "N" : "") + e.name, e.family, "NONE", balance});
    // One block per variable (a description of a single block would need
    // groups).
    std::string out = "{\"info\": {\"driverName\": \"VAGAR\", \"driverId\": 29, \"familyType\": \"METER\","
                      " \"firstLevel\": false, \"allowAnalogView\": true, \"allowTextView\": true},"
                      " \"modbusBlocks\": [";
    for (size_t i = 0; i < vars.size(); ++i) {
        const Var& v = vars[i];
        const bool energy = std::string(v.valueType) == "NONE";
        const std::string at = std::to_string(i);
        out += std::string(i ? "," : "") + "{\"firstRegister\": " + at +
               ", \"NumReg\": 1, \"modbusInstructionId\": 4, \"vars\": [{\"Name\": \"" + v.name +
               "\", \"Balance\": \"" + v.balance +
               "\", \"Cardinal\": 0, \"contractNumber\": 0, \"Factor\": \"1\", \"Family\": \"" + v.family +
               "\", \"Address\": " + at +
               ", \"NumReg\": 1, \"Type\": \"UINT16\", \"Phase\": \"III\", \"sample\": \"STANDARD\","
               " \"Tariff\": \"NONE\", \"ValueType\": \"" +
               v.valueType + "\", \"stdType\": \"DOUBLE\", \"pssUnits\": \"" + (energy ? "WH" : "V") +
               "\", \"pssUnitsFactor\": \"1.0\", \"sampleMode\": \"AVERAGE\", \"stdCode\": " +
               std::to_string(100 + i) +
               ", \"decimals\": 1, \"titleIDS\": 157, \"forced\": \"NO\", \"refresh\": \"YES\"}]}";
    }
    return out + "]}";
}

class MeterViews : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ("", engine.start(&source));
        registerViewsMeters();
        // The shipped descriptions and a VAGAR description, in a folder of
        // the test's own.
        const std::string types = engine.root.at("usr/share/telvaro/driverJson");
        ASSERT_EQ(0, ::unlink(types.c_str()));
        engine.root.makeDirs("usr/share/telvaro/driverJson");
        // Copies, not links: the scratch folder's clean-up must never reach
        // the source tree.
        for (const char* file : {"GatewaysAllowedSons.json", "LINENOTU.json"}) {
            std::ifstream in(std::string(TELVARO_SOURCE_DIR) + "/share/driverJson/" + file);
            std::stringstream text;
            text << in.rdbuf();
            engine.root.write(std::string("usr/share/telvaro/driverJson/") + file, text.str());
        }
        engine.root.write("usr/share/telvaro/driverJson/VAGAR.json", vagarDescription());
    }
    void TearDown() override {
        drivers.clear();
        loadLanguageTable("/absent.stc", nullptr);
        engine.stop();
    }

    // The driver of the type as the registry makes it (a first-level
    // container for the TCP forms), named and registered, read once.
    XCDriver* meter(const char* type, const wchar_t* name, bool container = false) {
        const DriverTypeRegistration* registration = modelRegistry().byName(type);
        if (!registration)
            return nullptr;
        const DriverTypeRegistration::FactorySlot& slot =
            container ? registration->firstLevel : registration->device;
        if (!slot.create)
            return nullptr;
        XCDriver* driver = slot.create(slot.variant);
        if (!driver)
            return nullptr;
        drivers.emplace_back(driver);
        driver->setName(name);
        driver->setId(name);
        driver->registerName();
        driver->setStatus(1);
        return driver;
    }
    // Disables the variables of the driver (its device's, for a container)
    // whose names the predicate picks.
    static void disable(XCDriver* driver, const std::function<bool(const std::wstring&)>& pick) {
        if (auto* container = dynamic_cast<XCDriverContainer*>(driver))
            driver = container->getDevice();
        XCDriverVars* table = driver->getVariables();
        for (auto it = table->codeMapBegin(); it != table->codeMapEnd(); ++it)
            if (pick(it->second->getName().data()))
                it->second->setEnabled(false);
    }
    static bool endsWith(const std::wstring& name, const wchar_t* tail) {
        const std::wstring t(tail);
        return name.size() >= t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
    }
    std::string view(XCDriver* driver, const wchar_t* type, int* result = nullptr) {
        XmlDocument out;
        const int r = callViewCallback(driver, out, XCWString(type), &metrics, XCWString(), XmlDocument());
        if (result)
            *result = r;
        return meterDocument(out);
    }
    int select(XCDriver* driver, std::initializer_list<unsigned> bits) {
        SelectionTypeSet request;
        for (unsigned bit : bits)
            request.set(bit);
        XmlDocument out;
        return callVarsSelectionCallback(driver, out, request, &metrics, nullptr);
    }
    std::string selection(XCDriver* driver, std::initializer_list<unsigned> bits, int* result = nullptr) {
        SelectionTypeSet request;
        for (unsigned bit : bits)
            request.set(bit);
        XmlDocument out;
        const int r = callVarsSelectionCallback(driver, out, request, &metrics, nullptr);
        if (result)
            *result = r;
        return meterDocument(out);
    }
    // A language table of the entries (JSON list body).
    void language(const std::string& entries) {
        engine.root.write("lang.json", "{\"entries\": [" + entries + "]}");
        ProgramResult made = runProgram({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/make_stc.py",
                                         engine.root.at("lang.stc"), engine.root.read("lang.json")});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        ASSERT_TRUE(loadLanguageTable("/lang.stc", nullptr));
    }

    XCTelvaroFlags flags;
    MeterViewSource source;
    AnalyserViewEngine engine;
    XCDriverLayoutMetrics metrics;
    std::vector<std::unique_ptr<XCDriver>> drivers;
};

const char kMeterPhaseHeader[] = "//box[text/textId='IDS_35495']/vertical/horizontal[1]";

// RITAL and its TCP container show L1 and III (50 % each), the others all
// four phases (25 % each).
TEST_F(MeterViews, SukusPhaseColumnsFollowTheType) {
    struct Case {
        const char* type;
        bool container;
        int columns;
        const char* share;
    } cases[] = {{"RITAL", false, 2, "50"},
                 {"RITALTCP", true, 2, "50"},
                 {"BINAN", false, 4, "25"},
                 {"JIHUKTCP", true, 4, "25"},
                 {"FUZA", false, 4, "25"}};
    int n = 0;
    for (const Case& c : cases) {
        const std::wstring name = L"M" + std::to_wstring(++n);
        XCDriver* d = meter(c.type, name.c_str(), c.container);
        ASSERT_NE(d, nullptr) << c.type;
        const std::string xml = view(d, L"TEXT");
        const std::string labels = std::string(kMeterPhaseHeader) + "/horizontal/label";
        EXPECT_EQ(meterCount(xml, labels), c.columns) << c.type << "\n" << xml;
        EXPECT_EQ(viewXpath(xml, "string(" + labels + "[1]/text/textStr)"), "L1") << c.type;
        EXPECT_EQ(viewXpath(xml, "string(" + labels + "[last()]/text/textStr)"), "III") << c.type;
        EXPECT_EQ(viewXpath(xml, std::string("string(") + kMeterPhaseHeader + "/horizontal/size)"), "70")
            << c.type;
        EXPECT_EQ(viewXpath(xml, std::string("string(") + kMeterPhaseHeader + "/horizontal/label[1]/size)"),
                  c.share)
            << c.type;
    }
}

TEST_F(MeterViews, SukusFullMeterGolden) {
    XCDriver* d = meter("FUZA", L"Fuza");
    ASSERT_NE(d, nullptr);
    expectViewGolden("SukusFuzaText.xml", view(d, L"TEXT"));
    expectViewGolden("SukusFuzaAnalog.xml", view(d, L"ANALOG"));
}

// Tariff 0 alone: one box with the empty caption and 181, no tab; tariffs 0
// to 2: three sheets; tariffs 1 and 2 without 0: the tab begins at tariff 1.
TEST_F(MeterViews, SukusEnergyTabsFollowTheTariffs) {
    language("{\"id\": 622, \"text\": \"Tariff %d\"}");
    XCDriver* all = meter("FUZA", L"All");
    XCDriver* total = meter("FUZA", L"Total");
    XCDriver* tariffs = meter("FUZA", L"Tariffs");
    ASSERT_TRUE(all && total && tariffs);
    disable(total, [](const std::wstring& n) { return endsWith(n, L"T1") || endsWith(n, L"T2"); });
    // Every energy, cost and CO2 counter of tariff 0.
    disable(tariffs, [&](const std::wstring& n) {
        return !endsWith(n, L"T1") && !endsWith(n, L"T2") &&
               (endsWith(n, L"E") || n == L"COST" || n == L"KGCO2");
    });

    std::string xml = view(all, L"TEXT");
    EXPECT_EQ(meterCount(xml, "//tab"), 1) << xml;
    EXPECT_EQ(viewXpath(xml, "string(//tab/sheet[1]/text/textId)"), "IDS_00181");
    EXPECT_EQ(viewXpath(xml, "string(//tab/sheet[2]/text/textStr)"), "Tariff 1");
    EXPECT_EQ(viewXpath(xml, "string(//tab/sheet[3]/text/textStr)"), "Tariff 2");
    EXPECT_EQ(meterCount(xml, "//box[text/textId='IDS_00181']//tab"), 1);

    xml = view(total, L"TEXT");
    EXPECT_EQ(meterCount(xml, "//tab"), 0) << xml;
    EXPECT_EQ(meterCount(xml, "//box[text/textStr='' and text/textId='IDS_00181']"), 1) << xml;

    xml = view(tariffs, L"TEXT");
    EXPECT_EQ(meterCount(xml, "//tab/sheet"), 2) << xml;
    EXPECT_EQ(viewXpath(xml, "string(//tab/sheet[1]/text/textStr)"), "Tariff 1");
}

// Language text 622 is data: conversions other than the integer stay as
// they are, nothing is read from them, and the caption is cut to 15
// characters after it is filled.
TEST_F(MeterViews, SukusTariffCaptionTakesHostileTextsSafely) {
    struct Case {
        const char* text;
        const wchar_t* caption;
    } cases[] = {{"T%d %s %n", L"T1 %s %n"},
                 {"%n%n%n%s%s%s%d", L"%n%n%n%s%s%s%d"},
                 {"Tariff number %d of the meter", L"Tariff number 1"}};
    for (const Case& c : cases) {
        language(std::string("{\"id\": 622, \"text\": \"") + c.text + "\"}");
        EXPECT_EQ(XCViewXmlCreatorSUKUS::tariffSheetCaption(1), XCWString(c.caption)) << c.text;
    }
    language("{\"id\": 622, \"text\": \"" + std::string(300, 'x') + "%d\"}");
    EXPECT_EQ(XCViewXmlCreatorSUKUS::tariffSheetCaption(2), XCWString(std::wstring(15, L'x').c_str()));
}

// Counters win over the tariff input; the input alone shows its three
// displays.
TEST_F(MeterViews, SukusCountersWinOverTheInput) {
    XCDriver* both = meter("FUZA", L"Both");
    XCDriver* input = meter("FUZA", L"Input");
    ASSERT_TRUE(both && input);
    disable(input, [](const std::wstring& n) { return n == L"C1" || n == L"C2"; });
    std::string xml = view(both, L"TEXT");
    EXPECT_EQ(meterCount(xml, "//box[text/textId='IDS_34541']//value"), 2) << xml;
    EXPECT_EQ(meterCount(xml, "//box[text/textId='IDS_38333']"), 0) << xml;
    xml = view(input, L"TEXT");
    EXPECT_EQ(meterCount(xml, "//box[text/textId='IDS_34541']"), 0) << xml;
    EXPECT_EQ(meterCount(xml, "//box[text/textId='IDS_38333']//condition"), 3) << xml;
    EXPECT_EQ(viewXpath(xml, "string(//condition[1]/begin)"), "1.00");
}

// The three buttons: the rates set to 0 by the user's value, RESET at 1
// directly after a confirmation.
TEST_F(MeterViews, SukusResetAsksConfirmation) {
    XCDriver* d = meter("BINAN", L"Binan");
    ASSERT_NE(d, nullptr);
    const std::string xml = view(d, L"TEXT");
    EXPECT_EQ(meterCount(xml, "//forceValues"), 3);
    EXPECT_EQ(viewXpath(xml, "string(//forceValues[variable/id='Binan.RESET']/requestMsg/text/textId)"),
              "IDS_33881")
        << xml;
    EXPECT_EQ(viewXpath(xml, "string(//forceValues/variable[id='Binan.RESET']/type)"), "DIRECT");
    EXPECT_EQ(viewXpath(xml, "string(//forceValues/variable[id='Binan.RESET']/value)"), "1.00");
    EXPECT_EQ(viewXpath(xml, "string(//forceValues/variable[id='Binan.RKGCO2']/type)"), "USER");
    EXPECT_EQ(meterCount(xml, "//forceValues[variable/id='Binan.RCOST']/requestMsg"), 0);
}

// ANALOG: the phase rows are bars, the energies stay values; status 4
// gives the status widget alone.
TEST_F(MeterViews, SukusAnalogBarsAndUnreadStatus) {
    XCDriver* d = meter("BINAN", L"Binan");
    ASSERT_NE(d, nullptr);
    std::string xml = view(d, L"ANALOG");
    EXPECT_GT(meterCount(xml, "//box[text/textId='IDS_35495']//bar"), 0) << xml;
    EXPECT_EQ(meterCount(xml, "//box[text/textId='IDS_35495']//value"), 0);
    EXPECT_GT(meterCount(xml, "//box[text/textId='IDS_00181']//value"), 0);
    EXPECT_EQ(meterCount(xml, "//bar"), meterCount(xml, "//bar[text/textStr=' ']"));
    d->setStatus(4);
    int result = 0;
    xml = view(d, L"ANALOG", &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(viewXpath(xml, "string(/varsViewer/type)"), "ANALOG");
    EXPECT_EQ(meterCount(xml, "//status"), 1);
    EXPECT_EQ(meterCount(xml, "//box") + meterCount(xml, "//forceValues"), 0) << xml;
}

// A variable the device disabled is not shown, whichever look-up finds its
// code: an enabled test (SUKUS) or the table (VAGAR).
TEST_F(MeterViews, DisabledVariablesFoundByCodeAreLeftOut) {
    XCDriver* sukus = meter("BINAN", L"Binan");
    XCDriver* vagar = meter("VAGAR", L"Vagar");
    ASSERT_TRUE(sukus && vagar);
    std::string xml = view(sukus, L"TEXT");
    const int sukusValues = meterCount(xml, "//value");
    disable(sukus, [](const std::wstring& n) { return n == L"VI1"; });
    xml = view(sukus, L"TEXT");
    EXPECT_EQ(meterCount(xml, "//value"), sukusValues - 1);
    EXPECT_EQ(meterCount(xml, "//value[variable/id='Binan.VI1']"), 0);

    xml = view(vagar, L"TEXT");
    const int vagarValues = meterCount(xml, "//value");
    ASSERT_GT(meterCount(xml, "//value[variable/id='Vagar.VI']"), 0) << xml;
    disable(vagar, [](const std::wstring& n) { return n == L"VI"; });
    xml = view(vagar, L"TEXT");
    EXPECT_EQ(meterCount(xml, "//value[variable/id='Vagar.VI']"), 0);
    EXPECT_EQ(meterCount(xml, "//value"), vagarValues - 1);
}

// Three sheets, the extremes' own captions, five resets whose
// confirmations are the language texts.
TEST_F(MeterViews, VagarSheetsAndResets) {
    language("{\"id\": 36710, \"text\": \"Sure?\"}, {\"id\": 33881, \"text\": \"Energies?\"},"
             " {\"id\": 327, \"text\": \"Demand?\"}");
    XCDriver* d = meter("VAGAR", L"Vagar");
    ASSERT_NE(d, nullptr);
    const std::string xml = view(d, L"TEXT");
    expectViewGolden("VagarText.xml", xml);
    EXPECT_EQ(meterCount(xml, "//tab/sheet"), 3);
    EXPECT_EQ(viewXpath(xml, "string(//tab/sheet[2]/text/textId)"), "IDS_00136");
    EXPECT_EQ(meterCount(xml, "//tab/sheet[2]//box[text/textId='IDS_00136']"),
              meterCount(xml, "//tab/sheet[2]//box"));
    EXPECT_EQ(meterCount(xml, "//tab/sheet[2]//label[text/textId='IDS_00271' or text/textId='IDS_00135']"),
              0);
    EXPECT_EQ(meterCount(xml, "//forceValues"), 5);
    const char* const resets[][2] = {{"RESET_MAXIMUMS", "Sure?"},
                                     {"RESET_MINIMUMS", "Sure?"},
                                     {"RESET_PARTIAL_ENERGIES", "Energies?"},
                                     {"RESET_MAXIMUM_DEMAND", "Demand?"},
                                     {"RESET_TOTAL", "Sure?"}};
    for (const auto& reset : resets) {
        const std::string button = std::string("//forceValues[variable/id='Vagar.") + reset[0] + "']";
        EXPECT_EQ(viewXpath(xml, "string(" + button + "/requestMsg/text/textStr)"), reset[1]) << reset[0];
        EXPECT_EQ(viewXpath(xml, "string(" + button + "/variable/type)"), "DIRECT");
    }
}

// A maximum sheet without any maximum keeps its gaps only.
TEST_F(MeterViews, VagarAbsentMaximaLeaveTheSheetsGaps) {
    XCDriver* d = meter("VAGAR", L"Vagar");
    ASSERT_NE(d, nullptr);
    disable(d, [&](const std::wstring& n) { return endsWith(n, L"MX"); });
    const std::string xml = view(d, L"TEXT");
    EXPECT_EQ(meterCount(xml, "//tab/sheet"), 3) << xml;
    EXPECT_EQ(meterCount(xml, "//tab/sheet[2]//box"), 0) << xml;
    EXPECT_EQ(meterCount(xml, "//tab/sheet[2]//gap"), 2) << xml;
    EXPECT_GT(meterCount(xml, "//tab/sheet[3]//box"), 0);
}

// NALAS and KODAX: only the III column; the KODAX has the frequency row and
// a PF value of type NORMAL, the NALAS none and a PF widget.
TEST_F(MeterViews, NalasAndKodaxTwins) {
    XCDriver* nalas = meter("NALAS", L"Nalas");
    XCDriver* kodax = meter("KODAX", L"Kodax");
    ASSERT_TRUE(nalas && kodax);
    const std::string n = view(nalas, L"TEXT");
    const std::string k = view(kodax, L"TEXT");
    expectViewGolden("NalasText.xml", n);
    expectViewGolden("KodaxText.xml", k);
    EXPECT_EQ(meterCount(n, "//label[text/textId='IDS_00135']"), 0);
    EXPECT_EQ(meterCount(k, "//label[text/textId='IDS_00135']"), 1) << k;
    EXPECT_EQ(viewXpath(n, "string(//value[variable/id='Nalas.PFI']/type)"), "PF") << n;
    EXPECT_EQ(viewXpath(k, "string(//value[variable/id='Kodax.PFI']/type)"), "NORMAL") << k;
    EXPECT_EQ(meterCount(n, "//label[text/textStr=' (-)']"), 3);
    // Without phase variables, the energy box alone at 60 %.
    disable(nalas, [](const std::wstring& name) { return endsWith(name, L"I"); });
    const std::string alone = view(nalas, L"ANALOG");
    EXPECT_EQ(meterCount(alone, "//box[text/textId='IDS_35495']"), 0) << alone;
    EXPECT_EQ(viewXpath(alone, "string(//box[text/textId='IDS_00181']/size)"), "60");
}

// The selections through the landed creators, by the common rule.
TEST_F(MeterViews, SelectionsFollowTheCommonRule) {
    XCDriver* sukus = meter("FUZA", L"Fuza");
    XCDriver* vagar = meter("VAGAR", L"Vagar");
    XCDriver* nalas = meter("NALAS", L"Nalas");
    ASSERT_TRUE(sukus && vagar && nalas);
    sukus->setSelectionFlags(XCVSFlagSet(0x1Full | (1ull << 6)));
    vagar->setSelectionFlags(XCVSFlagSet(0x1Full | (1ull << 6)));
    nalas->setSelectionFlags(XCVSFlagSet(0x1Full | (1ull << 6)));
    struct Case {
        std::initializer_list<unsigned> bits;
        int sukus;
        int nalas;
    } cases[] = {
        {{0}, 1, 1}, // MAXMIN: the maximum/minimum creator
        {{6}, 1, 1}, // a graph kind
        {{2}, 1, 1}, // EVENT is exempt
        {{3}, 0, 0}, // FORCED alone meets no graph or table kind
        {{7}, 0, 0}, // a kind the driver lacks
    };
    for (const Case& c : cases) {
        EXPECT_EQ(select(sukus, c.bits), c.sukus) << *c.bits.begin();
        EXPECT_EQ(select(vagar, c.bits), c.sukus) << *c.bits.begin();
        EXPECT_EQ(select(nalas, c.bits), c.nalas) << *c.bits.begin();
    }
}

// The shares of the frame's builders: the remainder of 100 / n leads a
// row of columns, is split around the layouts of an ANALOG column box and
// around the evenly spread rows; an empty column keeps its place as a gap.
TEST_F(MeterViews, FrameSharesSpreadTheRemainder) {
    XCDriver* d = meter("BINAN", L"Binan");
    ASSERT_NE(d, nullptr);
    XCViewXmlCreatorSUKUS creator(d, &metrics);
    auto sizes = [](XCDriverLayout* layout) {
        XmlDocument document;
        layout->writeXml(document.createRoot(L"doc"));
        delete layout;
        const std::string xml = meterDocument(document);
        std::string out;
        const int n = meterCount(xml, "/doc/*/*[size]");
        for (int i = 1; i <= n; ++i)
            out += (i > 1 ? " " : "") +
                   viewXpath(xml, "name(/doc/*/*[size][" + std::to_string(i) + "])").substr(0, 1) +
                   viewXpath(xml, "string(/doc/*/*[size][" + std::to_string(i) + "]/size)");
        return out;
    };
    struct Case {
        int entries;
        int empty; // the index of an empty entry, -1 none
        const char* row;
    } cases[] = {{1, -1, "l100"},
                 {2, -1, "l50 g0 l50"},
                 {3, -1, "g1 l33 g0 l33 g0 l33"},
                 {3, 1, "g1 l33 g0 g33 g0 l33"},
                 {7, -1, "g2 l14 g0 l14 g0 l14 g0 l14 g0 l14 g0 l14 g0 l14"}};
    for (const Case& c : cases) {
        std::vector<XCDriverControl*> entries;
        for (int i = 0; i < c.entries; ++i)
            entries.push_back(i == c.empty ? nullptr : new XCDriverControlLabel());
        EXPECT_EQ(sizes(creator.buildColumnsRow(entries)), c.row) << c.entries;
    }
    std::vector<XCDriverControl*> none;
    EXPECT_EQ(creator.buildColumnsRow(none), nullptr);

    auto rows = [&](int n) {
        std::vector<XCDriverLayout*> out;
        for (int i = 0; i < n; ++i)
            out.push_back(new XCDriverLayoutHorizontal(&metrics));
        return out;
    };
    std::vector<XCDriverLayout*> three = rows(3);
    std::unique_ptr<XCDriverControl> box(creator.buildColumnsBox(XCWString(L"x"), three, true));
    XCDriverLayout* column = dynamic_cast<XCDriverControlBox&>(*box).layout;
    dynamic_cast<XCDriverControlBox&>(*box).layout = nullptr;
    EXPECT_EQ(sizes(column), "h33 h33 h33 g1");
    std::vector<XCDriverLayout*> two = rows(2);
    box.reset(creator.buildSpreadRowsBox(34541, two));
    column = dynamic_cast<XCDriverControlBox&>(*box).layout;
    dynamic_cast<XCDriverControlBox&>(*box).layout = nullptr;
    EXPECT_EQ(sizes(column), "g33 h0 g33 h0 g33 g1");
    std::vector<XCDriverLayout*> empty;
    EXPECT_EQ(creator.buildColumnsBox(XCWString(L"x"), empty, true), nullptr);
}

// Every code of each model holds its callbacks; a code above 250 makes the
// row's registration answer 0 and still stores the others.
TEST_F(MeterViews, RegistrationsFillEveryCode) {
    for (unsigned code : {25u, 26u, 27u, 28u, 29u, 30u, 31u, 32u, 33u, 34u, 35u, 150u, 151u, 152u}) {
        EXPECT_NE(driverTable[code].view, nullptr) << code;
        EXPECT_NE(driverTable[code].varsSelection, nullptr) << code;
    }
    EXPECT_EQ(registerSUKUSViews(), 1);
    EXPECT_EQ(registerGIECViews(), 1);
    MeterViewModel wide = *findMeterViewModel(L"GIEC");
    wide.codes[1] = 251;
    clearDriverTable();
    EXPECT_EQ(registerMeterViewModel(wide), 0);
    EXPECT_NE(driverTable[150].view, nullptr);
    EXPECT_NE(driverTable[152].view, nullptr);
}

// GIEC: the boxes follow "downloadCfg" ("t" is not "T"); the buttons force
// 1.00 directly after their confirmations; TEXT and ANALOG differ only in
// "type"; a container shows its meter, looked up by the meter's id; any
// other driver gets no view.
TEST_F(MeterViews, GiecDownloadBoxes) {
    XCDriver* giec = meter("GIEC", L"Giec");
    XCDriver* tcp = meter("GIECTCP", L"GiecTcp", true);
    XCDriver* other = meter("BINAN", L"Binan");
    ASSERT_TRUE(giec && tcp && other);
    source.downloads[L"Giec"] = "<downloadCfg><bill><enabled>T</enabled></bill>"
                                "<curve><enabled>t</enabled></curve></downloadCfg>";
    source.downloads[L"GiecTcp"] = "<downloadCfg><curve><enabled>T</enabled></curve></downloadCfg>";
    const std::string text = view(giec, L"TEXT");
    const std::string analog = view(giec, L"ANALOG");
    expectViewGolden("GiecText.xml", text);
    const std::string bill = "//box[text/textId='IDS_34324']";
    const std::string curve = "//box[text/textId='IDS_34337']";
    EXPECT_EQ(viewXpath(text, "string(" + bill + "/enabled)"), "T") << text;
    EXPECT_EQ(viewXpath(text, "string(" + curve + "/enabled)"), "F");
    EXPECT_EQ(meterCount(text, curve + "//*[enabled='T']"), 0);
    EXPECT_EQ(meterCount(text, bill + "//*[enabled='F']"), 0);
    EXPECT_EQ(viewXpath(text, "string(" + bill + "//forceValues/variable[id='Giec.FORCEDOWNBILL']/value)"),
              "1.00");
    EXPECT_EQ(viewXpath(text, "string(" + bill + "//forceValues/variable/type)"), "DIRECT");
    EXPECT_EQ(viewXpath(text, "string(" + bill + "//forceValues/requestMsg/text/textId)"), "IDS_38120");
    EXPECT_EQ(viewXpath(text, "string(" + curve + "//forceValues/variable/id)"), "Giec.FORCEDOWNCURVE");
    EXPECT_EQ(viewXpath(text, "string(" + curve + "//forceValues/requestMsg/text/textId)"), "IDS_38119");
    EXPECT_EQ(std::regex_replace(analog, std::regex("<type>ANALOG</type>"), "<type>TEXT</type>"), text);

    const std::string container = view(tcp, L"TEXT");
    EXPECT_EQ(viewXpath(container, "string(//box[text/textId='IDS_34337']/enabled)"), "T") << container;
    EXPECT_EQ(viewXpath(container, "string(//box[text/textId='IDS_34324']/enabled)"), "F");

    XmlDocument out;
    EXPECT_EQ(GIECViewXmlCallback(other, out, XCWString(L"TEXT"), &metrics, XCWString(), XmlDocument()), 0);
    EXPECT_EQ(GIECVarsSelectionCallback(other, out, SelectionTypeSet(), &metrics, nullptr), 0);
    // Status 4: the status widget alone.
    giec->setStatus(4);
    const std::string unread = view(giec, L"TEXT");
    EXPECT_EQ(meterCount(unread, "//status"), 1);
    EXPECT_EQ(meterCount(unread, "//box"), 0) << unread;
}

} // namespace

// ---- KOVU and HEMUN selections ----

// The sheets of a selection in order: the caption's text id, and ":" and
// its parameter when it has one.
std::string billingSheets(const std::string& xml) {
    std::string out;
    const int sheets = meterCount(xml, "//tab/sheet");
    for (int i = 1; i <= sheets; ++i) {
        const std::string sheet = "(//tab/sheet)[" + std::to_string(i) + "]";
        std::string caption = viewXpath(xml, "string(" + sheet + "/text//textId)");
        const std::string parameter = viewXpath(xml, "string(" + sheet + "/text//paramInteger)");
        if (!parameter.empty())
            caption += ":" + parameter;
        out += (out.empty() ? "" : ",") + caption;
    }
    return out;
}

void billingEnable(XCDriver* driver, const wchar_t* tail) {
    if (auto* container = dynamic_cast<XCDriverContainer*>(driver))
        driver = container->getDevice();
    XCDriverVars* table = driver->getVariables();
    for (auto it = table->codeMapBegin(); it != table->codeMapEnd(); ++it) {
        const std::wstring name(it->second->getName().data());
        if (name.size() >= std::wcslen(tail) &&
            name.compare(name.size() - std::wcslen(tail), std::wstring::npos, tail) == 0)
            it->second->setEnabled(true);
    }
}

class BillingSelections : public MeterViews {
protected:
    void SetUp() override {
        MeterViews::SetUp();
        metrics.setupDefault(76, 76, 10);
        engine.root.write("usr/share/telvaro/resources/SYSTEM-check.png", "check-image-bytes");
        engine.root.write("usr/share/telvaro/resources/SYSTEM-uncheck.png", "uncheck-image-bytes");
    }
    XCDriver* billing(const char* type, const wchar_t* name, bool container = false) {
        XCDriver* driver = meter(type, name, container);
        if (driver != nullptr)
            driver->setSelectionFlags(XCVSFlagSet(0xFFFFFull));
        return driver;
    }
};

// Which sheets a request gets: graph kinds the general and contract sheets;
// SCADA and FORCED add the outputs and then the contract energies in
// contract order (not on a ZESUL); REPORT on a ZESUL ends with its IEC
// values; a HEMUN without outputs has no outputs sheet.
TEST_F(BillingSelections, SheetsFollowTheRequestAndTheModel) {
    XCDriver* kovu = billing("KOVU", L"Kovu");
    XCDriver* hemun = billing("HEMUN", L"Hemun");
    XCDriver* zesul = billing("ZESULTCP", L"Zesul", true);
    ASSERT_TRUE(kovu && hemun && zesul);
    billingEnable(zesul, L"IEC");
    struct Case {
        XCDriver* driver;
        std::initializer_list<unsigned> bits;
        const char* sheets;
    } cases[] = {
        {kovu, {6}, "IDS_03329,IDS_32308:1,IDS_32308:2,IDS_32308:3"},
        {kovu, {4}, "IDS_03329,IDS_32260,IDS_32308:1,IDS_32308:2,IDS_32308:3"},
        {kovu, {3, 6}, "IDS_03329,IDS_32308:1,IDS_32308:2,IDS_32308:3,IDS_32260"},
        {hemun, {4}, "IDS_03329,IDS_00487,IDS_32308:1,IDS_32308:2,IDS_32308:3"},
        {zesul, {3, 6}, "IDS_03329,IDS_00487,IDS_32308:1,IDS_32308:2,IDS_32308:3,IDS_34337"},
        {zesul, {4}, "IDS_03329,IDS_00487"},
        {zesul, {5}, "IDS_03329,IDS_00487,IDS_32308:1,IDS_32308:2,IDS_32308:3,IDS_34337"},
        {hemun, {5}, "IDS_03329,IDS_00487,IDS_32308:1,IDS_32308:2,IDS_32308:3"},
    };
    for (const Case& c : cases) {
        int result = 0;
        const std::string xml = selection(c.driver, c.bits, &result);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(billingSheets(xml), c.sheets) << c.driver->getName().data() << " " << *c.bits.begin();
    }
    // The energy sheets follow the outputs: their cells are the contract
    // energies; the contract sheets of a graph request hold the demand.
    const std::string scada = selection(kovu, {4});
    EXPECT_EQ(viewXpath(scada, "string((//tab/sheet)[3]//check[id='Kovu.AEC1T1']/id)"), "Kovu.AEC1T1");
    EXPECT_EQ(meterCount(scada, "//check[id='Kovu.DO1']"), 1);
    const std::string graph = selection(kovu, {6});
    EXPECT_EQ(meterCount(graph, "(//tab/sheet)[2]//check[id='Kovu.MDC1T9']"), 1);
    EXPECT_EQ(meterCount(graph, "(//tab/sheet)[2]//check[id='Kovu.MDC1TOT']"), 1);
    // A HEMUN has six tariffs.
    const std::string hemunGraph = selection(hemun, {6});
    EXPECT_EQ(meterCount(hemunGraph, "//check[id='Hemun.MDC1T6']"), 1);
    EXPECT_EQ(meterCount(hemunGraph, "//check[id='Hemun.MDC1T7']"), 0);
    // The inner meter of a container answers for it; another driver does not.
    EXPECT_EQ(select(billing("KOVUTCP", L"Wrapped", true), {6}), 1);
    EXPECT_EQ(select(billing("FUZA", L"Other"), {6}), 1);
    XmlDocument other;
    SelectionTypeSet graphKind;
    graphKind.set(6);
    EXPECT_EQ(KOVUVarsSelectionCallback(billing("FUZA", L"Other2"), other, graphKind, &metrics, nullptr), 0);
}

// "showContract" 5: contracts 1 and 3 only, captioned with their numbers.
TEST_F(BillingSelections, OnlyTheShownContractsHaveSheets) {
    auto* kovu = dynamic_cast<XCDriverDeviceBillingMeter*>(billing("KOVU", L"Kovu"));
    ASSERT_NE(kovu, nullptr);
    kovu->setShowContract(5);
    EXPECT_EQ(billingSheets(selection(kovu, {4})), "IDS_03329,IDS_32260,IDS_32308:1,IDS_32308:3");
    EXPECT_EQ(billingSheets(selection(kovu, {6})), "IDS_03329,IDS_32308:1,IDS_32308:3");
}

// The rows of the general sheet: a row whose phases are missing has no
// image box and a label holding the total alone; a row of phases has an
// image box of the phases; KOVU's frequency sits in the L1 column and its
// header holds it; HEMUN's fourth column is "I".
TEST_F(BillingSelections, GeneralRowsAndColumns) {
    XCDriver* kovu = billing("KOVU", L"Kovu");
    ASSERT_NE(kovu, nullptr);
    disable(kovu, [](const std::wstring& n) { return n == L"VI1" || n == L"VI2" || n == L"VI3"; });
    disable(kovu, [](const std::wstring& n) { return n == L"AI"; });
    const std::string xml = selection(kovu, {6});
    ASSERT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode) << xml;
    const std::string general = "(//tab/sheet)[1]/vertical";
    const std::string voltage = general + "/horizontal[multiCheck/text/textId='IDS_00342']";
    EXPECT_EQ(meterCount(xml, voltage + "/multiCheck"), 1) << xml;
    EXPECT_EQ(viewXpath(xml, "string(" + voltage + "/multiCheck/check)"), "Kovu.VI");
    EXPECT_EQ(meterCount(xml, voltage + "/multiCheck/check"), 1);
    const std::string current = general + "/horizontal[multiCheck/text/textId='IDS_24510']";
    EXPECT_EQ(meterCount(xml, current + "/multiCheck"), 2);
    EXPECT_EQ(meterCount(xml, current + "/multiCheck[not(text)]/check"), 3);
    EXPECT_EQ(meterCount(xml, current + "/multiCheck[not(text)][checked/image]"), 1);
    const std::string frequency = general + "/horizontal[multiCheck/text/textId='IDS_00135']";
    EXPECT_EQ(viewXpath(xml, "string(" + frequency + "/check/id)"), "Kovu.HZI");
    EXPECT_EQ(meterCount(xml, general + "/horizontal/multiCheck[text/textStr='L1'][check='Kovu.HZI']"), 1);
    EXPECT_EQ(meterCount(xml, general + "/horizontal/multiCheck[text/textStr='III']"), 1);
    // The select-all holds the columns in order: L1 first.
    EXPECT_EQ(
        viewXpath(xml, "string(" + general + "/horizontal/multiCheck[text/textId='IDS_00183']/check[1])"),
        "Kovu.VI12");

    XCDriver* hemun = billing("HEMUN", L"Hemun");
    const std::string h = selection(hemun, {6});
    EXPECT_EQ(meterCount(h, "(//tab/sheet)[1]//multiCheck[text/textStr='I']"), 1) << h;
    EXPECT_EQ(meterCount(h, "//check[id='Hemun.HZI']"), 0);
}

// The counters of a HEMUN: the caption is the variable's description, and
// " (", the unit and ")" only when the unit has a text.
TEST_F(BillingSelections, HemunCounterCaptionsCarryTheirUnit) {
    XCDriver* hemun = billing("HEMUN", L"Hemun");
    ASSERT_NE(hemun, nullptr);
    XCDriverVars* table = hemun->getVariables();
    for (auto it = table->codeMapBegin(); it != table->codeMapEnd(); ++it)
        if (std::wstring(it->second->getName().data()) == L"C2")
            it->second->setUnits(1);
    const std::string xml = selection(hemun, {6});
    const std::string c1 = "//tab/sheet[text/textId='IDS_00487']//check[id='Hemun.C1']";
    const std::string c2 = "//tab/sheet[text/textId='IDS_00487']//check[id='Hemun.C2']";
    EXPECT_EQ(meterCount(xml, c1 + "/text/textStr"), 0) << xml;
    EXPECT_EQ(meterCount(xml, c2 + "/text[textStr=' (']"), 1) << xml;
    EXPECT_EQ(viewXpath(xml, "string(" + c2 + "/text/textStr[last()])"), ")");
}

// Without "SYSTEM-check.png" one image is written and the image boxes have
// no checked image; with nothing offered the document still holds the root,
// the image and an empty tab above the bottom label.
TEST_F(BillingSelections, MissingImageAndNothingOffered) {
    ASSERT_EQ(0, ::unlink(engine.root.at("usr/share/telvaro/resources/SYSTEM-check.png").c_str()));
    XCDriver* kovu = billing("KOVU", L"Kovu");
    ASSERT_NE(kovu, nullptr);
    const std::string xml = selection(kovu, {6});
    EXPECT_EQ(meterCount(xml, "/varsSelection/image"), 1) << xml;
    EXPECT_EQ(meterCount(xml, "//multiCheck/checked/image[string(.)!='']"), 0);
    EXPECT_GT(meterCount(xml, "//multiCheck/unchecked/image[string(.)!='']"), 0);
    int result = 0;
    const std::string none = selection(kovu, {7}, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(viewXpath(none, "string(/varsSelection/device)"), "Kovu");
    EXPECT_EQ(meterCount(none, "//tab"), 1) << none;
    EXPECT_EQ(meterCount(none, "//tab/sheet"), 0);
    EXPECT_EQ(meterCount(none, "//label[text/textId='IDS_34362']"), 1);
}

// ---- KOVU view ----

// The quadrant marker's columns on a contract page: for each column (1 to
// 6), whether one of its conditions on QUAD holds the value.
std::string kovuLitColumns(const std::string& xml, int contractSheet, int quadrant) {
    std::string lit;
    const std::string row = "(//tab/sheet)[" + std::to_string(contractSheet) +
                            "]//box/vertical/horizontal[valueCondition/condition/variable/id='Kovu.QUAD']";
    for (int column = 1; column <= 6; ++column) {
        const std::string marker = row + "/valueCondition[" + std::to_string(column) + "]";
        const std::string holds = "count(" + marker + "/condition[begin <= " + std::to_string(quadrant) +
                                  " and end >= " + std::to_string(quadrant) + "])";
        if (viewXpath(xml, holds) != "0")
            lit += std::to_string(column);
    }
    return lit;
}

// ShowContract 5: the instant sheet and the sheets of contracts 1 and 3;
// a contract page's ten tariff rows spread by 11 % with 1 % below; the
// present-tariff markers on TC<c>, none on the total; the two marker images
// ahead of the layout, as their files hold them.
TEST_F(BillingSelections, KovuViewContractPagesAndMarkers) {
    engine.root.write("usr/share/telvaro/resources/KOVU-selected.png", "selected-bytes");
    engine.root.write("usr/share/telvaro/resources/KOVU-selected_green.png", "green-bytes");
    auto* kovu = dynamic_cast<XCDriverDeviceBillingMeter*>(billing("KOVU", L"Kovu"));
    ASSERT_NE(kovu, nullptr);
    kovu->setShowContract(5);
    const std::string xml = view(kovu, L"TEXT");
    ASSERT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode) << xml;
    EXPECT_EQ(billingSheets(xml), "IDS_00138,IDS_32308:1,IDS_32308:3");
    EXPECT_EQ(meterCount(xml, "/varsViewer/image"), 2);
    EXPECT_EQ(viewXpath(xml, "name(/varsViewer/image[2]/following-sibling::*[1])"), "horizontal");
    const ProgramResult decoded =
        runProgram({"/usr/bin/base64", "-d"}, viewXpath(xml, "string(/varsViewer/image[1]/image64)"));
    EXPECT_EQ(decoded.output, "selected-bytes");
    const std::string page = "(//tab/sheet)[2]//box/vertical";
    // The quadrant row, then the ten rows.
    EXPECT_EQ(meterCount(xml, page + "/horizontal"), 11) << xml;
    EXPECT_EQ(meterCount(xml, page + "/gap[size='11']"), 9);
    EXPECT_EQ(meterCount(xml, page + "/gap[size='1']"), 1);
    for (int t = 1; t <= 9; ++t) {
        const std::string marker = page +
                                   "/horizontal/valueCondition[condition/variable/id='Kovu.TC1'][condition/"
                                   "begin='" +
                                   std::to_string(t) + ".00'][condition/end='" + std::to_string(t) + ".00']";
        EXPECT_EQ(meterCount(xml, marker), 1) << t;
    }
    EXPECT_EQ(meterCount(xml, page + "/horizontal[last()]/valueCondition"), 0);
    EXPECT_EQ(meterCount(xml, "(//tab/sheet)[3]//valueCondition/condition/variable[id='Kovu.TC3']"), 9);
    EXPECT_EQ(viewXpath(xml, "string(" + page + "/horizontal[2]/value[1]/variable/id)"), "Kovu.AEC1T1");
    EXPECT_EQ(viewXpath(xml, "string(" + page + "/horizontal[last()]/value[6]/variable/id)"),
              "Kovu.CE4QC1TOT");
    // Which columns QUAD lights.
    const struct {
        int quadrant;
        const char* columns;
    } lit[] = {{4, "16"}, {2, "24"}, {3, "25"}, {1, "13"}, {0, ""}};
    for (const auto& c : lit)
        EXPECT_EQ(kovuLitColumns(xml, 2, c.quadrant), c.columns) << c.quadrant;

    // Without the green file the quadrant row goes; the tariff markers stay.
    ASSERT_EQ(0, ::unlink(engine.root.at("usr/share/telvaro/resources/KOVU-selected_green.png").c_str()));
    const std::string noGreen = view(kovu, L"TEXT");
    EXPECT_EQ(meterCount(noGreen, "/varsViewer/image"), 1);
    EXPECT_EQ(meterCount(noGreen, "//valueCondition/condition/variable[id='Kovu.QUAD']"), 0);
    EXPECT_EQ(meterCount(noGreen, "(//tab/sheet)[2]//valueCondition/condition/variable[id='Kovu.TC1']"), 9);
}

// The analog form: bar boxes, energies and outputs, and the contract tab
// only when a contract is shown; the containers show their inner meter; a
// meter not read yet loads no image.
TEST_F(BillingSelections, KovuAnalogFormContainersAndStatusOnly) {
    engine.root.write("usr/share/telvaro/resources/KOVU-selected.png", "selected-bytes");
    auto* kovu = dynamic_cast<XCDriverDeviceBillingMeter*>(billing("KOVU", L"Kovu"));
    ASSERT_NE(kovu, nullptr);
    kovu->setShowContract(0);
    const std::string text = view(kovu, L"TEXT");
    EXPECT_EQ(billingSheets(text), "IDS_00138");
    // The instant page: voltages, currents, powers, energies by quadrant and
    // the four outputs.
    for (const char* id :
         {"Kovu.VI1", "Kovu.VI123", "Kovu.HZI", "Kovu.AI3", "Kovu.PFI", "Kovu.AE", "Kovu.CE4Q1", "Kovu.DO4"})
        EXPECT_EQ(meterCount(text, std::string("(//tab/sheet)[1]//variable[id='") + id + "']"), 1) << id;
    EXPECT_EQ(meterCount(text, "//box[text/textId='IDS_00181']//label[text/textStr=' 3Q']"), 1) << text;
    const std::string analog = view(kovu, L"ANALOG");
    ASSERT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, analog).exitCode) << analog;
    EXPECT_EQ(meterCount(analog, "//tab"), 0) << analog;
    EXPECT_EQ(meterCount(analog, "//box[text/textId='IDS_00181']"), 1) << analog;
    EXPECT_EQ(meterCount(analog, "//box[text/textId='IDS_00571']"), 1);
    kovu->setShowContract(4);
    EXPECT_EQ(billingSheets(view(kovu, L"ANALOG")), "IDS_32308:3");

    XCDriver* wrapped = billing("KOVUTCP", L"Wrapped", true);
    ASSERT_NE(wrapped, nullptr);
    int result = 0;
    const std::string inner = view(wrapped, L"TEXT", &result);
    EXPECT_EQ(result, 1);
    EXPECT_GT(meterCount(inner, "//value/variable[starts-with(id, 'Wrapped.')]"), 0) << inner;

    XCDriver* unread = billing("KOVU", L"Unread");
    unread->setStatus(4);
    const std::string status = view(unread, L"TEXT");
    EXPECT_EQ(meterCount(status, "/varsViewer/image"), 0) << status;
    EXPECT_EQ(meterCount(status, "//tab"), 0);
}

// ---- HEMUN view ----

// A meter not identified yet: the instant sheet only (no contract data
// reported), no generated powers, no inputs, outputs or counters; the same
// for a ZESUL whatever its shown contracts. Contract 3's page holds the
// exported registers, and QUAD 2 or 3 lights its first column.
TEST_F(BillingSelections, HemunViewBeforeIdentificationAndTheExportPage) {
    engine.root.write("usr/share/telvaro/resources/HEMUN-selected.png", "selected-bytes");
    engine.root.write("usr/share/telvaro/resources/HEMUN-selected_green.png", "green-bytes");
    for (const char* type : {"HEMUN", "ZESUL"}) {
        XCDriver* hemun = billing(type, L"Hemun");
        ASSERT_NE(hemun, nullptr) << type;
        const std::string xml = view(hemun, L"TEXT");
        ASSERT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode) << xml;
        EXPECT_EQ(billingSheets(xml), "IDS_00138") << type;
        EXPECT_EQ(meterCount(xml, "//box[text/textId='IDS_32269']"), 1) << xml;
        for (const char* absent : {"IDS_32268", "IDS_00570", "IDS_00571", "IDS_00487"})
            EXPECT_EQ(meterCount(xml, std::string("//box[text/textId='") + absent + "']"), 0) << absent;
        EXPECT_EQ(meterCount(xml, "//variable[id='Hemun.AE']"), 1) << xml;
        const std::string analog = view(hemun, L"ANALOG");
        ASSERT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, analog).exitCode) << analog;
        EXPECT_EQ(meterCount(analog, "//tab"), 0);
        drivers.clear();
    }
    XCDriver* hemun = billing("HEMUN", L"Hemun");
    // The view's document sets the marker images up; the page is written
    // alone.
    XCViewXmlCreatorHEMUN creator(hemun, &metrics);
    XmlDocument document;
    EXPECT_EQ(1, creator.createXml(document, XCWString(L"TEXT")));
    std::unique_ptr<XCDriverLayout> page(creator.buildContractPage(3));
    XmlDocument alone;
    page->writeXml(alone.createRoot(L"page"));
    const std::string xml = meterDocument(alone);
    const std::string table = "//box/vertical";
    EXPECT_EQ(meterCount(xml, table + "/horizontal"), 8) << xml; // the quadrant row and seven rows
    EXPECT_EQ(meterCount(xml, table + "/gap[size='16']"), 6);
    EXPECT_EQ(viewXpath(xml, "string(" + table + "/horizontal[2]/value[1]/variable/id)"), "Hemun.NAEC3T1");
    EXPECT_EQ(viewXpath(xml, "string(" + table + "/horizontal[last()]/value[3]/variable/id)"),
              "Hemun.IE3QC3TOT");
    const std::string quadrants = table + "/horizontal[valueCondition/condition/variable/id='Hemun.QUAD']";
    auto lit = [&](int q) {
        std::string out;
        for (int column = 1; column <= 3; ++column)
            if (viewXpath(xml, "count(" + quadrants + "/valueCondition[" + std::to_string(column) +
                                   "]/condition[begin <= " + std::to_string(q) +
                                   " and end >= " + std::to_string(q) + "])") != "0")
                out += std::to_string(column);
        return out;
    };
    EXPECT_EQ(lit(2), "12");
    EXPECT_EQ(lit(3), "13");
    EXPECT_EQ(lit(1), "");
    EXPECT_EQ(lit(4), "");
}

namespace {

// The children of an element with their sizes ("name:size", "-" for a
// symbolic or millimetre size), in order.
std::string vonodItems(const std::string& xml, const std::string& path) {
    const int n = meterCount(xml, path + "/*[size]");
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

// The sizes of the rows of the ANALOG page, in order (every layout child
// of the page after the status row).
std::string vonodRowSizes(const std::string& xml) {
    const std::string rows = "/varsViewer/vertical/horizontal[position() > 1]/size";
    const int n = meterCount(xml, rows);
    std::string out;
    for (int i = 1; i <= n; ++i)
        out += (out.empty() ? "" : " ") + viewXpath(xml, "string((" + rows + ")[" + std::to_string(i) + "])");
    return out;
}

} // namespace

class VonodViews : public MeterViews {
protected:
    void SetUp() override {
        MeterViews::SetUp();
        metrics.setupDefault(76, 76, 10);
    }
    XCDriver* vonod(const char* type, const wchar_t* name) { return meter(type, name, true); }
};

// A single-phase meter has one column under "L1": label 67, value 33, the
// frequency laid out like the other rows; a three-phase one four columns.
TEST_F(VonodViews, PhaseColumnsFollowTheSinglePhaseFlag) {
    XCDriver* mono = vonod("VONODMONO", L"VM1");
    ASSERT_NE(nullptr, mono);
    int result = 0;
    const std::string text = view(mono, L"TEXT", &result);
    ASSERT_EQ(1, result);
    EXPECT_EQ("TEXT", viewXpath(text, "string(/varsViewer/type)"));
    const std::string header = "/varsViewer/horizontal/vertical/horizontal/vertical[1]/box/horizontal";
    EXPECT_EQ("gap:- gap:36 label:64 gap:- gap:-", vonodItems(text, header)) << text;
    EXPECT_EQ("L1", viewXpath(text, "string(" + header + "/label/text/textStr)"));
    const std::string voltage = "//box[text/textId='IDS_24560']/vertical/horizontal";
    EXPECT_EQ("gap:- label:67 gap:- value:33 gap:-", vonodItems(text, "(" + voltage + ")[1]"));
    EXPECT_EQ("VM1.HZI1", viewXpath(text, "string((" + voltage + ")[2]/value/variable/id)"));
    EXPECT_EQ("gap:- label:67 gap:- value:33 gap:-", vonodItems(text, "(" + voltage + ")[2]"));
    EXPECT_EQ("0", viewXpath(text, "count(//value[variable/id='VM1.VI2'])"));

    XCDriver* tri = vonod("VONODTRI", L"VT1");
    ASSERT_NE(nullptr, tri);
    const std::string three = view(tri, L"TEXT");
    const std::string power =
        "//box[text/textId='IDS_24534']/vertical/horizontal[label/text/textId='IDS_00129']";
    EXPECT_EQ("gap:- label:36 gap:- value:16 gap:- value:16 gap:- value:16 gap:- value:16 gap:-",
              vonodItems(three, power));
    EXPECT_EQ("VT1.API", viewXpath(three, "string(" + power + "/value[4]/variable/id)"));
    EXPECT_EQ("4", viewXpath(three, "count(" + header + "/label)"));
}

// The boxes each model gets: the analog input for the VONODMAX variants,
// the distortion rows and harmonics for the extended ones; before the meter
// was identified (register map unknown) no angle box.
TEST_F(VonodViews, ModelsGetTheirBoxes) {
    struct Case {
        const char* type;
        int analogInput;
        int harmonics;
    };
    const Case cases[] = {{"VONODTRI", 0, 0},   {"VONODMAX", 1, 0}, {"VONODMAX2S", 1, 1},
                          {"VONODMAX3S", 1, 1}, {"VONODBOX", 0, 1}, {"VONOD", 0, 0}};
    int n = 0;
    for (const Case& c : cases) {
        const std::wstring name = L"VB" + std::to_wstring(++n);
        XCDriver* meterDriver = vonod(c.type, name.c_str());
        ASSERT_NE(nullptr, meterDriver) << c.type;
        const std::string text = view(meterDriver, L"TEXT");
        EXPECT_EQ(c.analogInput, meterCount(text, "//box[text/textId='IDS_00625']")) << c.type;
        EXPECT_EQ(c.harmonics, meterCount(text, "//box[text/textId='IDS_00808']")) << c.type;
        EXPECT_EQ(c.harmonics, meterCount(text, "//box[text/textId='IDS_00809']")) << c.type;
        EXPECT_EQ(c.harmonics, meterCount(text, "//label[text/textId='IDS_00125']")) << c.type;
        EXPECT_EQ(0, meterCount(text, "//box[text/textId='IDS_00758']")) << c.type;
    }
}

// Harmonic rows (orders 1, 3, 5, 7, 9; four columns even on a single-phase
// box) take the limits of their own order.
TEST_F(VonodViews, HarmonicRowsTakeTheirOwnOrdersLimits) {
    source.setup = "<viewSetup><check><var>ARM3V</var><nominal>100</nominal><maxW>10</maxW><maxD>20</maxD>"
                   "</check></viewSetup>";
    XCDriver* box = vonod("VONODBOX", L"VH1");
    ASSERT_NE(nullptr, box);
    const std::string text = view(box, L"TEXT");
    EXPECT_EQ("5", viewXpath(text, "count(//box[text/textId='IDS_00808']/vertical/horizontal)")) << text;
    EXPECT_NE("0", viewXpath(text, "count(//value[variable/id='VH1.ARM3V1']/zone)"));
    EXPECT_EQ("0", viewXpath(text, "count(//value[variable/id='VH1.ARM5V1']/zone)"));
    EXPECT_EQ(
        "gap:- label:36 gap:- value:16 gap:- value:16 gap:- value:16 gap:- gap:16 gap:-",
        vonodItems(text, "//box[text/textId='IDS_00808']/vertical/horizontal[label//paramInteger='7']"));
}

// ANALOG: rows of bar boxes and energy boxes whose heights are millimetres
// that follow the font; a single-phase meter's energy box has one row
// between gaps of 50.
TEST_F(VonodViews, AnalogRowsFollowTheFontHeight) {
    XCDriver* tri = vonod("VONODTRI", L"VA1");
    ASSERT_NE(nullptr, tri);
    const std::string small = view(tri, L"ANALOG");
    EXPECT_EQ("ANALOG", viewXpath(small, "string(/varsViewer/type)"));
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, small).exitCode) << small;
    metrics.setupDefault(76, 76, 20);
    const std::string large = view(tri, L"ANALOG");
    const std::string smallRows = vonodRowSizes(small);
    const std::string largeRows = vonodRowSizes(large);
    ASSERT_EQ(5, meterCount(small, "/varsViewer/vertical/horizontal[position() > 1]")) << small;
    EXPECT_NE(smallRows, largeRows);
    for (const std::string& rows : {smallRows, largeRows}) {
        std::istringstream in(rows);
        int row[5] = {0, 0, 0, 0, 0};
        for (int& r : row)
            in >> r;
        EXPECT_LT(row[0], 0) << rows;
        // Rows 2 and 3 have the same height, taller than row 1.
        EXPECT_EQ(row[1], row[2]) << rows;
        EXPECT_LT(row[1], row[0]) << rows;
    }
    EXPECT_EQ("4", viewXpath(small, "count(//box[text/textId='IDS_24535']//bar)"));
    EXPECT_EQ("-3",
              viewXpath(small, "string(//box[text/textId='IDS_24535']//bar[text/textStr='III']/height)"));

    XCDriver* mono = vonod("VONODMONO", L"VA2");
    ASSERT_NE(nullptr, mono);
    const std::string one = view(mono, L"ANALOG");
    EXPECT_EQ("gap:50 horizontal:- gap:50", vonodItems(one, "//box[text/textId='IDS_24502']/vertical"));
}

// Only a VONOD driver has the view and the selection.
TEST_F(VonodViews, OtherDriversAndSelectionsGetNothing) {
    XCDriver* other = meter("VAGAR", L"VX1");
    ASSERT_NE(nullptr, other);
    XmlDocument out;
    EXPECT_EQ(0, VONODViewXmlCallback(other, out, XCWString(L"TEXT"), &metrics, XCWString(), XmlDocument()));
    XCDriver* tri = vonod("VONODTRI", L"VX2");
    ASSERT_NE(nullptr, tri);
    EXPECT_EQ(1, select(tri, {2}));
    EXPECT_EQ(0, select(other, {2}));
}

// LG: the reset button and a values box beside its output box (weights 3
// and 1); without DO1 the values box fills the content and the ANALOG page
// keeps a gap of 25 in place of the output row. The AP limits give zones
// to both AP values and to the AP bar.
TEST_F(VonodViews, LgOutputBoxResetAndLimits) {
    source.setup = "<viewSetup><check><var>AP</var><nominal>100</nominal><maxW>10</maxW><maxD>20</maxD>"
                   "</check></viewSetup>";
    engine.root.write("usr/share/telvaro/resources/SYSTEM-reset.png", "reset-bytes");
    XCDriver* lg = meter("LG", L"LG1");
    ASSERT_NE(nullptr, lg);
    const std::string text = view(lg, L"TEXT");
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, text).exitCode) << text;
    EXPECT_EQ("LG1", viewXpath(text, "string(//resetMaxMin/device)"));
    EXPECT_EQ("cmVzZXQtYnl0ZXM=", viewXpath(text, "string(//resetMaxMin/image/image64)")) << text;
    const std::string content = "/varsViewer/horizontal/vertical/horizontal[2]/vertical/vertical";
    EXPECT_EQ("box:75 gap:- box:25", vonodItems(text, content)) << text;
    EXPECT_EQ("2", viewXpath(text, "count(//value[starts-with(variable/id,'LG1.AP')][zone])")) << text;
    EXPECT_EQ("LG1.DO1", viewXpath(text, "string(//box[text/textId='IDS_00571']//digitalValue/variable/id)"));
    const std::string analog = view(lg, L"ANALOG");
    EXPECT_NE("0", viewXpath(analog, "count(//box[text/textId='IDS_24535']//bar/zone)")) << analog;
    EXPECT_EQ("LG1.APMX1", viewXpath(analog, "string(//box[text/textId='IDS_24535']//bar/variable[2]/id)"));

    disable(lg, [](const std::wstring& name) { return name == L"DO1"; });
    const std::string alone = view(lg, L"TEXT");
    EXPECT_EQ("box:100", vonodItems(alone, content)) << alone;
    EXPECT_EQ(0, meterCount(alone, "//box[text/textId='IDS_00571']"));
    const std::string analogAlone = view(lg, L"ANALOG");
    EXPECT_EQ("gap:- horizontal:- gap:- horizontal:25 gap:- horizontal:25 gap:- horizontal:25 gap:25 gap:- "
              "horizontal:- gap:-",
              vonodItems(analogAlone, "/varsViewer/vertical"));
}

// JATE with "JATE-SELECTED.png": one image element, the ACTTARIFF markers
// in columns T1-T3 of both energy boxes (the partial and total columns keep
// the height empty), no "type"; input 1 wired as counter shows C1 under
// 32065, input 2 as digital input DI2 under 572. Without the image nothing
// marks the tariffs.
TEST_F(VonodViews, JateTariffMarkersAndInputs) {
    engine.root.write("usr/share/telvaro/resources/JATE-SELECTED.png", "selected-bytes");
    XCDriver* jate = meter("JATE", L"JT1");
    ASSERT_NE(nullptr, jate);
    disable(jate, [](const std::wstring& name) { return name == L"DI1" || name == L"C2"; });
    const std::string text = view(jate, L"ANALOG");
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, text).exitCode) << text;
    EXPECT_EQ(0, meterCount(text, "/varsViewer/type"));
    EXPECT_EQ(1, meterCount(text, "/varsViewer/image"));
    const std::string imageId = viewXpath(text, "string(/varsViewer/image/imageId)");
    for (int tariff = 1; tariff <= 3; ++tariff) {
        const std::string markers = "//box[text/textId='IDS_00181']//vertical[label/text/textStr='T" +
                                    std::to_string(tariff) + "']/valueCondition";
        EXPECT_EQ(2, meterCount(text, markers)) << tariff << text;
        EXPECT_EQ("JT1.ACTTARIFF", viewXpath(text, "string((" + markers + ")[1]//variable/id)"));
        EXPECT_EQ(std::to_string(tariff) + ".00", viewXpath(text, "string((" + markers + ")[1]//begin)"));
        EXPECT_EQ(imageId, viewXpath(text, "string((" + markers + ")[1]//imageId)"));
    }
    EXPECT_EQ(6, meterCount(text, "//valueCondition"));
    EXPECT_EQ("JT1.AET2",
              viewXpath(text, "string(//vertical[label/text/textStr='T2']/value[1]/variable/id)"));
    const std::string inputs = "//box[text/textId='IDS_00570']/vertical/horizontal";
    EXPECT_EQ("IDS_32065 1 JT1.C1", viewXpath(text, "concat((" + inputs + ")[1]/label//textId,' ',(" +
                                                        inputs + ")[1]/label//paramInteger,' ',(" + inputs +
                                                        ")[1]/*[variable]/variable/id)"));
    EXPECT_EQ("IDS_00572 2 JT1.DI2", viewXpath(text, "concat((" + inputs + ")[2]/label//textId,' ',(" +
                                                         inputs + ")[2]/label//paramInteger,' ',(" + inputs +
                                                         ")[2]/*[variable]/variable/id)"));
    expectViewGolden("JateView.golden.xml", text);

    ASSERT_EQ(0, ::unlink(engine.root.at("usr/share/telvaro/resources/JATE-SELECTED.png").c_str()));
    const std::string plain = view(jate, L"TEXT");
    EXPECT_EQ(0, meterCount(plain, "/varsViewer/image"));
    EXPECT_EQ(0, meterCount(plain, "//valueCondition"));
    EXPECT_EQ(5, meterCount(plain, "(//box[text/textId='IDS_00181'])[1]/horizontal/horizontal/vertical"));
    // MAXMIN alone fails the graph-and-table test (no maximum/minimum
    // creator).
    EXPECT_EQ(0, select(jate, {0}));
}

// TOREL: no "type"; both totals side by side and the generated partial box
// alone centred between gaps of 25; without any energy only the outputs.
TEST_F(VonodViews, TorelEnergyBoxesShareThePage) {
    XCDriver* torel = meter("TOREL", L"TR1");
    ASSERT_NE(nullptr, torel);
    const std::string full = view(torel, L"TEXT");
    EXPECT_EQ(0, meterCount(full, "/varsViewer/type"));
    expectViewGolden("TorelView.golden.xml", full);
    disable(torel,
            [](const std::wstring& name) { return name == L"PAE" || name == L"PIE" || name == L"PCE"; });
    const std::string partial = view(torel, L"TEXT");
    const std::string column = "/varsViewer/horizontal/vertical";
    EXPECT_EQ("box:50 gap:- box:50", vonodItems(partial, column + "/horizontal[2]")) << partial;
    EXPECT_EQ("gap:25 box:50 gap:25", vonodItems(partial, column + "/horizontal[3]"));
    EXPECT_EQ("IDS_33867 - IDS_32270",
              viewXpath(partial, "concat(" + column +
                                     "/horizontal[3]/box/text/textId[1],' ',normalize-space(" + column +
                                     "/horizontal[3]/box/text/textStr),' '," + column +
                                     "/horizontal[3]/box/text/textId[2])"));
    disable(torel, [](const std::wstring& name) { return name.find(L"E") != std::wstring::npos; });
    const std::string outputs = view(torel, L"TEXT");
    EXPECT_EQ("gap:- horizontal:- gap:- horizontal:100 gap:-", vonodItems(outputs, column)) << outputs;
}

// TOREL's label/value rows, LG's energy rows and LG's analog energy boxes,
// VONOD's text rows and harmonic labels carry the unit after the captions as
// the one text " (unit)": a client reading the caption list item by item
// sees two items, not four.
TEST_F(VonodViews, EnergyCaptionsCarryTheUnitAsOneText) {
    const struct {
        const char* type;
        const wchar_t* name;
        bool container;
        const wchar_t* form;
        const char* caption; // the text element of the caption
        const char* unit;
    } cases[] = {
        {"TOREL", L"TR1", false, L"TEXT", "(//label/text[textId='IDS_00129'])[1]", " (kWh)"},
        {"LG", L"LG1", false, L"TEXT", "(//label/text[textId='IDS_00129'])[1]", " (kWh)"},
        {"LG", L"LG1", false, L"ANALOG", "(//box/text[textId='IDS_24502'])[1]", " (kWh)"},
        {"LG", L"LG1", false, L"ANALOG", "(//box/text[textId='IDS_32247'])[1]", " (kWh)"},
        {"VONODBOX", L"VB1", true, L"TEXT", "//box[text/textId='IDS_00181']//label/text[textId='IDS_00129']",
         " (kWh)"},
        {"VONODBOX", L"VB1", true, L"TEXT", "//label/text[textId='IDS_00123']", " (V)"},
        {"VONODBOX", L"VB1", true, L"TEXT", "//label/text[textId='IDS_00135']", " (Hz)"},
        {"VONODBOX", L"VB1", true, L"TEXT", "//box[text/textId='IDS_00808']//label/text[textId='IDS_00816']",
         " (V)"},
        {"VONODBOX", L"VB1", true, L"TEXT", "(//box[text/textId='IDS_00809']//label/text[textParams])[1]",
         " (%)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.caption);
        XCDriver* driver = meter(c.type, c.name, c.container);
        ASSERT_NE(nullptr, driver);
        const std::string xml = view(driver, c.form);
        EXPECT_EQ("1", viewXpath(xml, std::string("count(") + c.caption + ")")) << xml;
        EXPECT_EQ("2", viewXpath(xml, std::string("count(") + c.caption + "/*)")) << xml;
        EXPECT_EQ(c.unit, viewXpath(xml, std::string("string(") + c.caption + "/textStr)"));
    }
}

// Bevux: one form without "type"; the CT1 row only with "pulsesVisible";
// a description that is not XML is the caption as it reads; a MAXMIN-only
// selection gets nothing.
TEST_F(VonodViews, BevuxCounterRows) {
    XCDriver* bevux = meter("BEVUX", L"BX1");
    ASSERT_NE(nullptr, bevux);
    XmlDocument config;
    ASSERT_TRUE(config.parse("<childDevice><id>BX1</id><name>BX1</name><params><varDescription>a &lt;b&gt; "
                             "&amp; c</varDescription></params></childDevice>"));
    ASSERT_NE(0, bevux->loadConfig(config.getRoot()));
    const std::string text = view(bevux, L"TEXT");
    EXPECT_EQ(text, view(bevux, L"ANALOG"));
    EXPECT_EQ(0, meterCount(text, "/varsViewer/type"));
    EXPECT_EQ("Valor del contador", viewXpath(text, "string(//label[1]/text/textStr)")) << text;
    EXPECT_EQ(1, meterCount(text, "//horizontal/value"));
    EXPECT_EQ("a <b> & c", viewXpath(text, "string(//horizontal[value]/label/text[1]/textStr)")) << text;
    EXPECT_NE(std::string::npos, text.find("a &lt;b&gt; &amp; c")) << text;

    ASSERT_TRUE(
        config.parse("<childDevice><id>BX1</id><name>BX1</name><params><pulsesVisible>T</pulsesVisible>"
                     "</params></childDevice>"));
    ASSERT_NE(0, bevux->loadConfig(config.getRoot()));
    const std::string pulses = view(bevux, L"TEXT");
    EXPECT_EQ(
        "BX1.CT2 BX1.CT1",
        viewXpath(pulses,
                  "concat((//horizontal/value)[1]/variable/id,' ',(//horizontal/value)[2]/variable/id)"))
        << pulses;
    EXPECT_EQ(0, select(bevux, {0}));
}

namespace {

// Which creator a selection of the rows below reached: 1 the normal one, 2
// the maximum/minimum one.
int gVonodSelectionReached = 0;

int vonodSelectionSpy(XCDriver*, XmlDocument&, const SelectionTypeSet&, const XCDriverLayoutMetrics*) {
    gVonodSelectionReached = 1;
    return 1;
}

int vonodMaxMinSpy(XCDriver*, XmlDocument&, const XCDriverLayoutMetrics*) {
    gVonodSelectionReached = 2;
    return 1;
}

} // namespace

// The selection variants of the rows, with stand-ins for their creators:
// the LG sends MAXMIN to its maximum/minimum creator;
// the JATE and the Bevux have none, so MAXMIN alone fails the graph-and-table
// test even when the meter's own kinds allow it, and beside a graph kind
// reaches the normal creator; EVENT is exempt.
TEST_F(VonodViews, SelectionVariantsOfTheRows) {
    struct Case {
        const wchar_t* model;
        const char* type;
        std::initializer_list<unsigned> bits;
        int reached;
    };
    const Case cases[] = {
        {L"LG", "LG", {0}, 2},          {L"LG", "LG", {6}, 1},       {L"JATE", "JATE", {0}, 0},
        {L"JATE", "JATE", {0, 6}, 1},   {L"Bevux", "BEVUX", {0}, 0}, {L"Bevux", "BEVUX", {0, 6}, 1},
        {L"Bevux", "BEVUX", {2}, 1},    {L"TOREL", "TOREL", {0}, 0}, {L"VONOD", "VONODTRI", {0}, 0},
        {L"VONOD", "VONODTRI", {2}, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::wstring name = L"SV" + std::to_wstring(++n);
        XCDriver* driver = meter(c.type, name.c_str(), std::string(c.type) == "VONODTRI");
        ASSERT_NE(nullptr, driver) << c.type;
        driver->setSelectionFlagBits(0, 2, 4, 5, 6, -1);
        const MeterViewModel* found = findMeterViewModel(c.model);
        ASSERT_NE(nullptr, found);
        MeterViewModel row = *found;
        row.createSelection = &vonodSelectionSpy;
        if (row.createMaxMinSelection)
            row.createMaxMinSelection = &vonodMaxMinSpy;
        SelectionTypeSet request;
        for (unsigned bit : c.bits)
            request.set(bit);
        XmlDocument out;
        gVonodSelectionReached = 0;
        EXPECT_EQ(c.reached != 0 ? 1 : 0, runMeterSelection(row, driver, out, request, &metrics)) << n;
        EXPECT_EQ(c.reached, gVonodSelectionReached) << n;
    }
}
