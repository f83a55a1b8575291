// The FIJUK, MOROD, BATOL and FUDEX-family views on fixture devices: each
// form is read back by xmllint (well-formed, XPath) and compared with its
// golden file; the cases vary the fixture's variables.

#include <gtest/gtest.h>

#include <cwchar>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "drivers/compact/XCDriverDeviceBATOL.h"
#include "drivers/ascii_analysers/XCDriverDeviceZADIX.h"
#include "drivers/containers/XCDriverContainerKIGIRTCP.h"
#include "drivers/containers/XCDriverContainerZADIXTCP.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/panel_analysers/XCDriverDeviceFIJUK.h"
#include "drivers/panel_analysers/XCDriverDeviceFUDEX.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCTelvaroFlags.h"
#include "views/analysers/AnalyserViews.h"
#include "views/analysers/XCViewXmlCreatorZADIX.h"
#include "views/framework/DriverTable.h"
#include "views/framework/DriverViewRequests.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCViewSetupSource.h"
#include "ViewTestSupport.h"

namespace {

// A driver of the MOROD type over a table that holds only the fixture's
// variables (the view takes the driver as it comes).
class MorodFixtureDriver : public XCDriver {
public:
    explicit MorodFixtureDriver(const wchar_t* type = L"MOROD")
        : XCDriver(new XCDriverVars(), KIND_ORDINARY), m_type(type) {}
    const wchar_t* getType() const override { return m_type; }
    int start() override { return 1; }
    int runStart() override { return 1; }
    bool isStarted() const override { return true; }
    void stop() override {}
    bool isStopped() override { return true; }

private:
    const wchar_t* m_type;
};

// A driver of a model's type string that is not of the model's class.
class OtherClassDriver : public XCDriver {
public:
    explicit OtherClassDriver(const wchar_t* type)
        : XCDriver(new XCDriverVars(), KIND_ORDINARY), m_type(type) {
        setName(L"OC1");
    }
    const wchar_t* getType() const override { return m_type; }
    int start() override { return 1; }
    int runStart() override { return 1; }
    bool isStarted() const override { return true; }
    void stop() override {}
    bool isStopped() override { return true; }

private:
    const wchar_t* m_type;
};

class ModelSetupText : public XCViewSetupSource {
public:
    bool copyViewSetup(const XCWString&, XmlDocument& out) const override {
        out.clear();
        return !text.empty() && out.parse(text.c_str()) && out.getRoot() != nullptr;
    }
    std::string text;
};

// Every name of prefix with the phase suffixes 1, 2, 3 and none.
std::vector<std::wstring> fixturePhases(const std::wstring& prefix, bool total = true) {
    std::vector<std::wstring> out{prefix + L"1", prefix + L"2", prefix + L"3"};
    if (total)
        out.push_back(prefix);
    return out;
}

// Fills a variable table with the named variables (unit code per name:
// 1 V, 2 A, 4 W, 10 Wh, else none), two decimals.
void addFixtureList(XCDriverVars& table, const std::vector<std::wstring>& names, int unit) {
    uint32_t code = 0x1000 + static_cast<uint32_t>(table.variableCount());
    for (const std::wstring& name : names)
        ASSERT_NE(nullptr, table.addVariable(code++, name.c_str(), nullptr, XCVSValue::TypeDOUBLE, 3, unit, 0,
                                             2, XCDriverVars::kNotStored, 0))
            << std::string(name.begin(), name.end());
}

// The measured quantities shared by the MOROD and BATOL fixtures: phase
// values of the instantaneous, maximum and minimum measures.
void addMeasureFixture(XCDriverVars& table, const std::vector<std::wstring>& magnitudes, int unit) {
    for (const std::wstring& m : magnitudes)
        for (const wchar_t* kind : {L"I", L"MX", L"MN"})
            addFixtureList(table, fixturePhases(m + kind), unit);
}

void disableVariables(XCDriver& driver, bool (*match)(const std::wstring&)) {
    for (auto it = driver.variablesByNameBegin(); it != driver.variablesByNameEnd(); ++it)
        if (match(it->first.data()))
            it->second->setEnabled(false);
}

std::string modelDocument(const XmlDocument& document) {
    XCString text;
    document.toString(text, false);
    return text.data();
}

// The document with "id" (the device's change stamp) replaced, formatted by
// xmllint one element a line.
std::string modelNormalised(const std::string& xml) {
    std::string body = xml;
    const size_t open = body.find("<id>");
    const size_t close = body.find("</id>");
    if (open != std::string::npos && close != std::string::npos && open < close)
        body.replace(open + 4, close - open - 4, "ID");
    ProgramResult r = runProgram({"/usr/bin/xmllint", "--format", "-"}, body);
    return r.exitCode == 0 ? r.output : "<not well-formed>";
}

// Compares with the golden file; a difference leaves the answer in the
// test's scratch folder.
void expectModelGolden(const std::string& name, const std::string& xml) {
    const std::string actual = modelNormalised(xml);
    std::ifstream in(std::string(TELVARO_SOURCE_DIR) + "/tests/views/golden/" + name);
    std::stringstream golden;
    golden << in.rdbuf();
    if (actual != golden.str()) {
        const std::string kept = ::testing::TempDir() + name;
        std::ofstream(kept) << actual;
        ADD_FAILURE() << name << " differs; the answer is in " << kept;
    }
}

bool modelWellFormed(const std::string& xml) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode == 0;
}

// The sizes of the children of an element (layouts and widgets: their
// "size"), percentages only, "-" for symbolic or millimetre sizes, in
// order, as "name:size".
std::string modelItems(const std::string& xml, const std::string& path, bool percentOnly = false) {
    const std::string count = viewXpath(xml, "count(" + path + "/*[size])");
    std::string out;
    const int n = std::atoi(count.c_str());
    for (int i = 1; i <= n; ++i) {
        const std::string item = path + "/*[size][" + std::to_string(i) + "]";
        const std::string name = viewXpath(xml, "name(" + item + ")");
        std::string size = viewXpath(xml, "string(" + item + "/size)");
        if (!size.empty() && size[0] == '-') {
            if (percentOnly)
                continue;
            size = "-";
        }
        out += (out.empty() ? "" : " ") + name + ":" + size;
    }
    return out;
}

class AnalyserModelViews : public ::testing::Test {
protected:
    void SetUp() override {
        metrics.setupDefault(76, 76, 10);
        clearDriverTable();
        registerViewsAnalysers();
        installViewSetupSource(&setups);
    }
    void TearDown() override {
        installViewSetupSource(nullptr);
        clearDriverTable();
    }
    std::string view(XCDriver* driver, const wchar_t* type) {
        XmlDocument out;
        bool streamed = false;
        const int status = answerViewRequest(driver, out, nullptr, nullptr, XCWString(type), L"76", L"76",
                                             L"10", XCWString(driver->getName()), XmlDocument(), streamed);
        EXPECT_EQ(200, status);
        const std::string xml = modelDocument(out);
        EXPECT_TRUE(modelWellFormed(xml)) << xml;
        return xml;
    }
    int millimetres(int symbol, bool gap) const {
        const auto pixels = gap ? metrics.resolveGapSize(symbol) : metrics.resolveItemSize(symbol);
        return metrics.pixelsToMillimetres(pixels.cy).cy;
    }
    XCTelvaroFlags flags;
    XCDriverLayoutMetrics metrics;
    ModelSetupText setups;
};

std::unique_ptr<XCDriverDeviceFIJUK> newFijuk(const wchar_t* name) {
    std::unique_ptr<XCDriverDeviceFIJUK> fijuk(new XCDriverDeviceFIJUK(0));
    fijuk->setName(name);
    fijuk->setId(name);
    fijuk->registerName();
    fijuk->setStatus(1);
    return fijuk;
}

// The MOROD fixture: phase measures, demand and energies per tariff (no
// tariff 2 of the active energies).
std::unique_ptr<MorodFixtureDriver> newMorod(const wchar_t* name, const wchar_t* type = L"MOROD") {
    std::unique_ptr<MorodFixtureDriver> morod(new MorodFixtureDriver(type));
    morod->setName(name);
    morod->setId(name);
    XCDriverVars& t = *morod->getVariables();
    addMeasureFixture(t, {L"V", L"DV"}, 1);
    addMeasureFixture(t, {L"A", L"AN", L"DA"}, 2);
    addMeasureFixture(t, {L"AP", L"CP", L"IP", L"VA", L"PF"}, 4);
    for (const wchar_t* kind : {L"I", L"MX", L"MN"}) {
        addFixtureList(t,
                       {std::wstring(L"V") + kind + L"12", std::wstring(L"V") + kind + L"23",
                        std::wstring(L"V") + kind + L"31", std::wstring(L"V") + kind + L"123"},
                       1);
        addFixtureList(t, {std::wstring(L"HZ") + kind}, 0);
    }
    addFixtureList(t, {L"MDIT1", L"MDIT2", L"MDIT3", L"MDMXT1", L"MDMXT3"}, 4);
    addFixtureList(t, {L"AET1", L"AET3", L"CET1", L"CET2", L"CET3", L"IET1", L"NAET1", L"NAET2"}, 10);
    morod->registerName();
    morod->setStatus(1);
    return morod;
}

// The BATOL fixture: consumed and generated measures, demand, energies of
// tariff 1 and totals, the cost counters of both tariffs, in place of the
// model's own variables (the standard ones stay).
std::unique_ptr<XCDriverDeviceBATOL> newBatol(const wchar_t* name,
                                              std::initializer_list<std::wstring> extra) {
    std::unique_ptr<XCDriverDeviceBATOL> batol(new XCDriverDeviceBATOL());
    batol->setName(name);
    batol->setId(name);
    XCDriverVars& t = *batol->getVariables();
    std::vector<uint32_t> own;
    for (auto it = t.begin(); it != t.end(); ++it)
        if (it->first <= 4 || (it->first & 0x80000000u) != 0)
            own.push_back(it->first);
    for (uint32_t code : own)
        t.removeVariable(code);
    addMeasureFixture(t, {L"V", L"DV"}, 1);
    addMeasureFixture(t, {L"A", L"AN", L"DA"}, 2);
    addMeasureFixture(t, {L"AP", L"NAP", L"CP", L"NCP", L"PF", L"NPF"}, 4);
    addFixtureList(t, {L"HZI", L"HZMX", L"HZMN", L"DO1", L"AII1"}, 0);
    addFixtureList(t, {L"MDI1", L"MDI2", L"MDI3", L"MDI", L"MDMX", L"NMDI"}, 4);
    addFixtureList(t, {L"TIMET1", L"TIMET2", L"COSTT1", L"COSTT2", L"KGCO2T1"}, 0);
    addFixtureList(t, std::vector<std::wstring>(extra), 10);
    batol->registerName();
    batol->setStatus(1);
    return batol;
}

// A ZADIX over its own (empty) table filled with the fixture's variables:
// the measures of the three sheets with K-factors, temperature, powers of
// both directions, the energies and the extra names given.
std::unique_ptr<XCDriverDeviceZADIX> newZadix(const wchar_t* name, const std::vector<std::wstring>& extra,
                                              bool measures = true) {
    std::unique_ptr<XCDriverDeviceZADIX> zadix(new XCDriverDeviceZADIX());
    zadix->setName(name);
    zadix->setId(name);
    XCDriverVars& t = *zadix->getVariables();
    // The model's own table gives way to the fixture's variables.
    std::vector<uint32_t> own;
    for (auto it = t.begin(); it != t.end(); ++it)
        own.push_back(it->first);
    for (uint32_t code : own)
        t.removeVariable(code);
    if (measures) {
        addMeasureFixture(t, {L"V", L"VN", L"DV", L"A", L"AN", L"DA", L"CFV", L"KFA"}, 1);
        addMeasureFixture(t, {L"AP", L"NAP", L"PF", L"NPF"}, 4);
        for (const wchar_t* kind : {L"I", L"MX", L"MN"})
            addFixtureList(t,
                           {std::wstring(L"HZ") + kind, std::wstring(L"T") + kind,
                            std::wstring(L"KDV") + kind, std::wstring(L"KAA") + kind,
                            std::wstring(L"DVN") + kind},
                           0);
        addFixtureList(t, fixturePhases(L"FWA"), 0);
        addFixtureList(t, fixturePhases(L"PST"), 0);
        addFixtureList(t, {L"AE", L"NAE", L"CE"}, 10);
    }
    addFixtureList(t, extra, 0);
    zadix->registerName();
    zadix->setStatus(1);
    return zadix;
}

// The names prefix1 .. prefix<count>.
std::vector<std::wstring> zadixNumbered(const wchar_t* prefix, int count) {
    std::vector<std::wstring> out;
    for (int i = 1; i <= count; ++i)
        out.push_back(prefix + std::to_wstring(i));
    return out;
}

std::vector<std::wstring> zadixJoin(std::initializer_list<std::vector<std::wstring>> lists) {
    std::vector<std::wstring> out;
    for (const auto& list : lists)
        out.insert(out.end(), list.begin(), list.end());
    return out;
}

// The caption ids of the tab's sheets, "138 136 137 ...".
std::string zadixSheets(const std::string& xml) {
    const int n = std::atoi(viewXpath(xml, "count(/varsViewer/horizontal/vertical/tab/sheet)").c_str());
    std::string out;
    for (int i = 1; i <= n; ++i) {
        const std::string id = viewXpath(xml, "string(/varsViewer/horizontal/vertical/tab/sheet[" +
                                                  std::to_string(i) + "]/text[1]/textId)");
        out += (out.empty() ? "" : " ") + std::to_string(std::atoi(id.c_str() + 4));
    }
    return out;
}

} // namespace

TEST_F(AnalyserModelViews, EachModelCodeGetsTheViewAndSelectionSlotsOnly) {
    const struct {
        unsigned code;
        ViewXmlCallback view;
        VarsSelectionCallback selection;
    } cases[] = {
        {76, &viewXmlCallbackFIJUK, &varsSelectionCallbackFIJUK},
        {77, &viewXmlCallbackFIJUK, &varsSelectionCallbackFIJUK},
        {89, &viewXmlCallbackFIJUK, &varsSelectionCallbackFIJUK},
        {82, &viewXmlCallbackMOROD, &varsSelectionCallbackMOROD},
        {98, &viewCallbackDILIS, &varsSelectionCallbackDILIS},
        {94, &viewXmlCallbackBATOL, &varsSelectionCallbackBATOL},
        {102, &viewXmlCallbackDOJAK, &varsSelectionCallbackDOJAK},
        {104, &viewXmlCallbackDOJAK, &varsSelectionCallbackDOJAK},
        {106, &viewXmlCallbackDOJAK, &varsSelectionCallbackDOJAK},
        {109, &viewXmlCallbackDOJAK, &varsSelectionCallbackDOJAK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const DriverTableEntry& entry = driverTable[c.code];
        EXPECT_EQ(c.view, entry.view);
        EXPECT_EQ(c.selection, entry.varsSelection);
        EXPECT_FALSE(entry.viewStream || entry.deviceState || entry.readSetup || entry.writeSetup ||
                     entry.modelCheck || entry.readFilter);
    }
}

// A driver of the model's type that is not of the model's class (nor a
// container of it) has no view and no selection.
TEST_F(AnalyserModelViews, DriversOfAnotherClassGetNoView) {
    for (const wchar_t* type :
         {L"FIJUK", L"FIJUKTCP", L"GOZU", L"BATOL", L"KIGIR", L"KIGIRTCP", L"BERED", L"FUDEX"}) {
        SCOPED_TRACE(std::wstring(type).size());
        OtherClassDriver driver(type);
        XmlDocument out;
        bool streamed = false;
        EXPECT_EQ(404, answerViewRequest(&driver, out, nullptr, nullptr, XCWString(L"TEXT"), L"76", L"76",
                                         L"10", XCWString(L"OC1"), XmlDocument(), streamed));
        EXPECT_EQ(404, answerVarsSelectionRequest(&driver, out, SelectionTypeSet(0x10u, 0u), L"76", L"76",
                                                  L"10", L"OC1"));
    }
}

TEST_F(AnalyserModelViews, FijukFormsMatchTheirGoldenFiles) {
    auto fijuk = newFijuk(L"FJ1");
    const std::string text = view(fijuk.get(), L"TEXT");
    EXPECT_EQ("IDS_00138IDS_00136IDS_00137IDS_00562",
              viewXpath(text, "concat(//tab/sheet[1]/text/textId,//tab/sheet[2]/text/textId,"
                              "//tab/sheet[3]/text/textId,//tab/sheet[4]/text/textId)"));
    EXPECT_EQ("0", viewXpath(text, "count(//value[variable/id='FJ1.AELI1'])"));
    EXPECT_EQ("FJ1", viewXpath(text, "string(//resetMaxMin/device)"));
    expectModelGolden("FijukText.xml", text);
    const std::string analog = view(fijuk.get(), L"ANALOG");
    expectModelGolden("FijukAnalog.xml", analog);
    // The energies show three decimals with factor 0.
    EXPECT_EQ("3 0", viewXpath(analog, "concat(//value[variable/id='FJ1.AE']/variable/decimals,' ',"
                                       "//value[variable/id='FJ1.AE']/variable/factor)"));
}

// 30 and 31 orders share the page in two columns of b = n / 2 + 1 places;
// 29 and fewer keep one column.
TEST_F(AnalyserModelViews, FijukHarmonicsTakeTwoColumnsFromThirtyOrders) {
    const struct {
        int orders;
        const char* columns;    // rows in the first and second column
        const char* secondTail; // the second column's last items
    } cases[] = {
        {31, "16 15", "horizontal:- gap:6 gap:- gap:5"},
        {30, "16 14", "gap:6 gap:- gap:6 gap:- gap:5"},
        {29, "29", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orders);
        static int s_orders;
        s_orders = c.orders;
        auto fijuk = newFijuk(L"FJ2");
        disableVariables(*fijuk, [](const std::wstring& name) {
            int order = 0;
            return std::swscanf(name.c_str(), L"ARM%dA", &order) == 1 && order > s_orders;
        });
        const std::string text = view(fijuk.get(), L"TEXT");
        const std::string page = "//tab/sheet[4]/horizontal/vertical/box[not(hide='T')]/vertical";
        if (std::string(c.columns) == "29") {
            EXPECT_EQ("29", viewXpath(text, "count(" + page + "/horizontal)"));
            continue;
        }
        const std::string first =
            "//tab/sheet[4]/horizontal/vertical/box[not(hide='T')]/horizontal/vertical[1]";
        const std::string second =
            "//tab/sheet[4]/horizontal/vertical/box[not(hide='T')]/horizontal/vertical[2]";
        EXPECT_EQ(c.columns, viewXpath(text, "concat(count(" + first + "/horizontal),' ',count(" + second +
                                                 "/horizontal))"));
        // d = 6, c = 10: margins of 5 above and below each column.
        const std::string items = modelItems(text, second);
        EXPECT_EQ(0u, items.rfind("gap:5 horizontal:-", 0)) << items;
        EXPECT_EQ(items.size() - std::string(c.secondTail).size(), items.rfind(c.secondTail)) << items;
    }
}

TEST_F(AnalyserModelViews, FijukAnalogHarmonicsRowGrowsWithTheOrders) {
    auto fijuk = newFijuk(L"FJ3");
    const std::string analog = view(fijuk.get(), L"ANALOG");
    const int t = millimetres(kSizeSymbol7, false);
    const int w = millimetres(kSizeSymbol1, true);
    // The harmonics row holds the box captioned 569.
    // As the layout writes a millimetre size: through pixels and back.
    const int rowSize = 31 * t + 33 * w;
    EXPECT_EQ(std::to_string(metrics.pixelsToMillimetres(metrics.resolveItemSize(rowSize).cy).cy),
              viewXpath(analog, "string(/varsViewer/vertical/horizontal[box/text/textId='IDS_00569']/size)"));
    EXPECT_EQ("31", viewXpath(analog, "count(//box[text/textId='IDS_00569']/vertical/horizontal[bar])"));
}

// A box the ANALOG rows name that the variable table lacks leaves its place.
TEST_F(AnalyserModelViews, FijukMissingBoxOfANamedRowLeavesItsPlaceEmpty) {
    auto fijuk = newFijuk(L"FJ4");
    disableVariables(*fijuk, [](const std::wstring& name) {
        return name.rfind(L"VI12", 0) == 0 || name.rfind(L"VI23", 0) == 0 || name.rfind(L"VI31", 0) == 0;
    });
    const std::string analog = view(fijuk.get(), L"ANALOG");
    // Row 1 (after the status row): phase voltages, an empty place, the
    // voltage distortion.
    EXPECT_EQ("box:33 gap:34 box:33", modelItems(analog, "/varsViewer/vertical/horizontal[2]", true));
}

TEST_F(AnalyserModelViews, MorodShowsOnePageWithTariffColumnsAndNoReset) {
    auto morod = newMorod(L"MO1");
    const std::string text = view(morod.get(), L"TEXT");
    EXPECT_EQ("1", viewXpath(text, "count(//tab/sheet)"));
    EXPECT_EQ("0", viewXpath(text, "count(//resetMaxMin)"));
    // Active energy: caption 40, T1 20, an empty 20 where tariff 2 is
    // missing, T3 20.
    const std::string energyRow =
        "//box[text/textId='IDS_00181']/vertical/horizontal[label/text/textId='IDS_00129'][1]";
    std::string items = modelItems(text, energyRow);
    EXPECT_EQ("gap:- label:40 gap:- value:20 gap:- gap:20 gap:- value:20 gap:-", items);
    EXPECT_EQ("MO1.AET1 MO1.AET3", viewXpath(text, "concat(" + energyRow + "/value[1]/variable/id,' '," +
                                                       energyRow + "/value[2]/variable/id)"));
    // The generated energies are captioned with the consumed ones' ids and " -".
    EXPECT_EQ(
        "1", viewXpath(text,
                       "count(//box[text/textId='IDS_00181']/vertical/horizontal[label/text/textStr=' -'])"));
    expectModelGolden("MorodText.xml", text);
    const std::string analog = view(morod.get(), L"ANALOG");
    EXPECT_EQ("0", viewXpath(analog, "count(//resetMaxMin)"));
    expectModelGolden("MorodAnalog.xml", analog);
}

// The DILIS shows the MOROD's page on the same variables; its ANALOG rows
// of bars all have one height, where the MOROD's frequency row is a bar
// lower; its selection refuses EVENT alone and takes SCADA.
TEST_F(AnalyserModelViews, DilisIsTheMorodPageWithEvenBarRows) {
    auto dilis = newMorod(L"MO1", L"DILIS");
    const std::string text = view(dilis.get(), L"TEXT");
    expectModelGolden("MorodText.xml", text);
    // The frequency in the first of the four value columns.
    const std::string frequency =
        "//box[text/textId='IDS_24560']/vertical/horizontal[value/variable/id='MO1.HZI']";
    EXPECT_EQ("gap:- label:36 gap:- value:16 gap:- gap:16 gap:- gap:16 gap:- gap:16 gap:-",
              modelItems(text, frequency))
        << text;
    const std::string analog = view(dilis.get(), L"ANALOG");
    const std::string rows = "/varsViewer/vertical/horizontal";
    EXPECT_EQ("8", viewXpath(analog, "count(" + rows + ")"));
    for (int row = 3; row <= 6; ++row)
        EXPECT_EQ(viewXpath(analog, "string(" + rows + "[2]/size)"),
                  viewXpath(analog, "string(" + rows + "[" + std::to_string(row) + "]/size)"))
            << row;
    dilis.reset();
    auto morod = newMorod(L"MO1");
    const std::string morodAnalog = view(morod.get(), L"ANALOG");
    EXPECT_NE(viewXpath(morodAnalog, "string(" + rows + "[2]/size)"),
              viewXpath(morodAnalog, "string(" + rows + "[4]/size)"));
    // Apart from that row's height, the MOROD's form.
    EXPECT_EQ(viewXpath(analog, "count(//bar)"), viewXpath(morodAnalog, "count(//bar)"));
    EXPECT_EQ(viewXpath(analog, "count(//box)"), viewXpath(morodAnalog, "count(//box)"));

    auto selecting = newMorod(L"DI2", L"DILIS");
    XCVSFlagSet own;
    for (int bit : {2, 4, 6})
        own.set(static_cast<size_t>(bit));
    selecting->setSelectionFlags(own);
    for (auto it = selecting->getVariables()->begin(); it != selecting->getVariables()->end(); ++it)
        it->second->setFlags(own);
    const struct {
        std::initializer_list<unsigned> bits;
        int result;
    } cases[] = {{{2}, 0}, {{4}, 1}, {{6}, 1}, {{2, 6}, 1}, {{8}, 0}};
    for (const auto& c : cases) {
        SelectionTypeSet request;
        for (unsigned bit : c.bits)
            request.set(bit);
        XmlDocument out;
        EXPECT_EQ(c.result, varsSelectionCallbackDILIS(selecting.get(), out, request, &metrics, nullptr))
            << *c.bits.begin();
    }
}

TEST_F(AnalyserModelViews, BatolCostRowsAndResetsFollowTheCostCounters) {
    const struct {
        std::initializer_list<std::wstring> extra;
        const char* rows;    // cost rows (with values)
        const char* buttons; // forceValues buttons
    } cases[] = {
        {{}, "3", "0"},
        {{L"RCOSTT1"}, "4", "2"},
        {{L"RKGCO2T1", L"RKGCO2T2"}, "4", "2"},
        {{L"RCOSTT2"}, "3", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows + std::string(" ") + c.buttons);
        auto batol = newBatol(L"BT1", c.extra);
        const std::string text = view(batol.get(), L"TEXT");
        const std::string cost = "//tab/sheet[text/textId='IDS_25010']";
        EXPECT_EQ("1", viewXpath(text, "count(" + cost + ")"));
        EXPECT_EQ(c.rows, viewXpath(text, "count(" + cost + "//horizontal[value])"));
        EXPECT_EQ(c.buttons, viewXpath(text, "count(" + cost + "//forceValues)"));
    }
    // The buttons force both tariffs' counters to 0 as the user.
    auto batol = newBatol(L"BT2", {L"RCOSTT1"});
    const std::string text = view(batol.get(), L"TEXT");
    EXPECT_EQ("BT2.RCOSTT1 BT2.RCOSTT2 0.00 USER",
              viewXpath(text,
                        "concat(//forceValues[1]/variable[1]/id,' ',//forceValues[1]/variable[2]/id,' ',"
                        "//forceValues[1]/variable[1]/value,' ',//forceValues[1]/variable[1]/type)"));
}

TEST_F(AnalyserModelViews, BatolFormsMatchTheirGoldenFilesAndGeneratedBarsTakeTheirOwnLimits) {
    setups.text = "<viewSetup><check><var>NAP</var><nominal>100</nominal><maxW>10</maxW><maxD>20</maxD>"
                  "</check></viewSetup>";
    auto batol = newBatol(L"BT3", {L"AE", L"AET1", L"NAE", L"NAET1", L"AET2"});
    const std::string text = view(batol.get(), L"TEXT");
    EXPECT_EQ("IDS_00138IDS_00136IDS_00137IDS_00181IDS_25010",
              viewXpath(text,
                        "concat(//tab/sheet[1]/text/textId,//tab/sheet[2]/text/textId,//tab/sheet[3]/text/"
                        "textId,//tab/sheet[4]/text/textId,//tab/sheet[5]/text/textId)"));
    expectModelGolden("BatolText.xml", text);
    const std::string analog = view(batol.get(), L"ANALOG");
    EXPECT_NE("0", viewXpath(analog, "count(//bar[variable/id='BT3.NAPI1']/zone)"));
    EXPECT_EQ("0", viewXpath(analog, "count(//bar[variable/id='BT3.API1']/zone)"));
    expectModelGolden("BatolAnalog.xml", analog);
}

// Without AE the tariff columns still come from AET1 and AET2 (the caption
// column needs AE); the totals column needs AE too.
TEST_F(AnalyserModelViews, BatolEnergyColumnsComeFromTheirOwnFirstVariable) {
    const struct {
        std::initializer_list<std::wstring> energies;
        const char* headers; // text ids of the columns' headers
    } cases[] = {
        {{L"AE", L"AET1", L"AET2"}, "- 622 622 32312"},
        {{L"AET1", L"AET2"}, "622 622"},
        {{L"AE"}, "- 32312"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headers);
        auto batol = newBatol(L"BT4", c.energies);
        const std::string text = view(batol.get(), L"TEXT");
        const std::string page = "//tab/sheet[text/textId='IDS_00181']/vertical/horizontal";
        const int n = std::atoi(viewXpath(text, "count(" + page + "/vertical)").c_str());
        std::string headers;
        for (int i = 1; i <= n; ++i) {
            std::string id = viewXpath(text, "string(" + page + "/vertical[" + std::to_string(i) +
                                                 "]/label[1]/text//textId)");
            headers += (headers.empty() ? "" : " ") +
                       (id.empty() ? std::string("-") : std::to_string(std::atoi(id.c_str() + 4)));
        }
        EXPECT_EQ(c.headers, headers);
    }
}

// The view of a BATOL driver with the model's own table, as polling fills
// it: the measure, energy and cost pages show its variables; the analog
// form its bars.
TEST_F(AnalyserModelViews, BatolViewShowsTheModelsOwnTable) {
    std::unique_ptr<XCDriverDeviceBATOL> batol(new XCDriverDeviceBATOL());
    batol->setName(L"BT5");
    batol->setId(L"BT5");
    for (const wchar_t* name :
         {L"VI1", L"NAPI2", L"MDI", L"AE", L"AET1", L"AET2", L"COSTT1", L"TIMET2", L"DO1"}) {
        XCVSVariable* v = batol->findVariable(name);
        ASSERT_NE(nullptr, v);
        v->setValueDouble(1.0);
    }
    batol->registerName();
    batol->setStatus(1);
    const std::string text = view(batol.get(), L"TEXT");
    for (const char* id : {"BT5.VI1", "BT5.NAPI2", "BT5.MDI", "BT5.AET2", "BT5.COSTT1", "BT5.DO1"})
        EXPECT_NE("0", viewXpath(text, std::string("count(//variable[id='") + id + "'])")) << id;
    EXPECT_EQ("1", viewXpath(text, "count(//tab/sheet[text/textId='IDS_25010'])"));
    const std::string analog = view(batol.get(), L"ANALOG");
    EXPECT_NE("0", viewXpath(analog, "count(//bar[variable/id='BT5.VI1'])"));
}

TEST_F(AnalyserModelViews, FudexFormsMatchTheirGoldenFilesAndAlwaysShowFourEnergyBoxes) {
    std::unique_ptr<XCDriverDeviceFUDEX> fudex(new XCDriverDeviceFUDEX(0));
    fudex->setName(L"FD1");
    fudex->setId(L"FD1");
    fudex->registerName();
    fudex->setStatus(1);
    const std::string text = view(fudex.get(), L"TEXT");
    expectModelGolden("FudexText.xml", text);
    const std::string analog = view(fudex.get(), L"ANALOG");
    expectModelGolden("FudexAnalog.xml", analog);
    // Without any energy variable the four boxes stay, empty.
    disableVariables(*fudex, [](const std::wstring& name) {
        for (const wchar_t* e : {L"AE", L"NAE", L"CE", L"NCE", L"IE", L"NIE", L"VAE", L"NVAE"})
            if (name == e)
                return true;
        return false;
    });
    const std::string bare = view(fudex.get(), L"ANALOG");
    EXPECT_EQ("4", viewXpath(bare, "count(//box[text/textId='IDS_24502' or text/textId='IDS_00520' or "
                                   "text/textId='IDS_00521' or text/textId='IDS_32235'])"));
    EXPECT_EQ("0", viewXpath(bare, "count(//value[variable/id='FD1.AE'])"));
}

TEST_F(AnalyserModelViews, KigirContainerShowsItsInnerDevice) {
    XCDriverContainerKIGIRTCP container(new XCDriverDeviceFUDEX(1));
    XmlDocument config;
    XmlNode* element = config.createRoot(L"device");
    element->setChildText(L"id", L"K1");
    element->setChildText(L"name", L"KG1");
    element->setChildText(L"driver", L"KIGIRTCP");
    element->setChildText(L"stNum", L"1");
    element->setChildText(L"type", L"ModbusTCP");
    element->setChildText(L"address", L"127.0.0.1");
    element->setChildText(L"socket", L"1502");
    ASSERT_EQ(1, container.loadConfig(element));
    XCDriver* inner = getDOJAKDevice(&container);
    ASSERT_NE(nullptr, inner);
    ASSERT_NE(static_cast<XCDriver*>(&container), inner);
    inner->registerName();
    inner->setStatus(1);
    const std::string text = view(&container, L"TEXT");
    wchar_t guid[256];
    inner->getChangeGuid().toTextW(guid, 256);
    const std::wstring wide(guid);
    EXPECT_EQ(std::string(wide.begin(), wide.end()), viewXpath(text, "string(/varsViewer/id)"));
    EXPECT_EQ("KG1", viewXpath(text, "string(/varsViewer/device)"));
    EXPECT_NE("0", viewXpath(text, "count(//value[variable/id='KG1.VI1'])"));
    const std::string analog = view(&container, L"ANALOG");
    EXPECT_EQ("4", viewXpath(analog, "count(//box[text/textId='IDS_24502' or text/textId='IDS_00520' or "
                                     "text/textId='IDS_00521' or text/textId='IDS_32235'])"));
}

// The TEXT form has the three measure sheets always and the other six as
// the variables allow, in their order; the inputs' sheet is captioned
// "570 / 487".
TEST_F(AnalyserModelViews, ZadixTextSheetsFollowTheVariables) {
    const struct {
        std::vector<std::wstring> extra;
        const char* sheets;
    } cases[] = {
        {{}, "138 136 137"},
        {{L"AET1"}, "138 136 137 181"},
        {{L"AE2"}, "138 136 137"},
        {{L"AET2", L"MDAPIT1"}, "138 136 137 181 271"},
        {{L"MDAPMXT4", L"ARM3V2", L"ARM30AN"}, "138 136 137 271 808 809"},
        {{L"C2", L"AII1"}, "138 136 137 570 540"},
        {zadixJoin({{L"AET1", L"MDAPIT1", L"ARM1V1", L"ARM1A1", L"DI1", L"AII24"}}),
         "138 136 137 181 271 808 809 570 540"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheets);
        auto zadix = newZadix(L"ZX1", c.extra, false);
        const std::string text = view(zadix.get(), L"TEXT");
        EXPECT_EQ(c.sheets, zadixSheets(text)) << text;
    }
    auto zadix = newZadix(L"ZX1", {L"DI3"}, false);
    const std::string text = view(zadix.get(), L"TEXT");
    EXPECT_EQ("IDS_00570 / IDS_00487",
              viewXpath(text, "concat(//tab/sheet[4]/text/textId[1],//tab/sheet[4]/text/textStr,"
                              "//tab/sheet[4]/text/textId[2])"));
    EXPECT_EQ("1", viewXpath(text, "count(//resetMaxMin)"));
}

// The measure sheets: the instantaneous one has the energy totals (at
// least their headers) and the flicker and PST rows, the others not; the
// maxima show CFV with their aggregation; the K-factors share the left
// column; the PST row is captioned with its name.
TEST_F(AnalyserModelViews, ZadixMeasureSheetsTakeTheirAggregation) {
    auto zadix = newZadix(L"ZX2", {});
    const std::string text = view(zadix.get(), L"TEXT");
    const std::string instant = "//tab/sheet[1]";
    const std::string maxima = "//tab/sheet[2]";
    EXPECT_EQ("1", viewXpath(text, "count(" + instant + "//box[text/textId='IDS_00181'])"));
    EXPECT_EQ("0", viewXpath(text, "count(" + maxima + "//box[text/textId='IDS_00181'])"));
    EXPECT_EQ("1", viewXpath(text, "count(" + instant + "//label[text/textStr='PST'])"));
    EXPECT_EQ("0", viewXpath(text, "count(" + maxima + "//label[text/textStr='PST'])"));
    EXPECT_EQ("0", viewXpath(text, "count(" + maxima + "//variable[id='ZX2.FWA1'])"));
    EXPECT_EQ("1", viewXpath(text, "count(" + maxima + "//variable[id='ZX2.CFVMX1'])"));
    EXPECT_EQ("1", viewXpath(text, "count(" + instant + "//variable[id='ZX2.VNI1'])"));
    // The K-factor box: Kd and Ka headers, the voltage's Kd, the current's Ka.
    const std::string k = instant + "//box[text/textId='IDS_33089']";
    EXPECT_EQ("ZX2.KDVI ZX2.KAAI", viewXpath(text, "concat(" + k + "//value[1]/variable/id,' '," + k +
                                                       "/vertical/horizontal[3]/value/variable/id)"))
        << text;
    // Energies: AE beside NAE, CE alone (its generated value is a gap).
    const std::string energies = instant + "//box[text/textId='IDS_00181']/vertical";
    EXPECT_EQ("3", viewXpath(text, "count(" + energies + "/horizontal)"));
    EXPECT_EQ("gap:- label:34 gap:- value:33 gap:- gap:33 gap:-",
              modelItems(text, energies + "/horizontal[label/text/textId='IDS_00130']"));
    // The N powers take their own limit codes: a NAP check zones NAPI1 only.
    setups.text = "<viewSetup><check><var>NAP</var><nominal>100</nominal><maxW>10</maxW><maxD>20</maxD>"
                  "</check></viewSetup>";
    const std::string limited = view(zadix.get(), L"TEXT");
    EXPECT_NE("0", viewXpath(limited, "count(//value[variable/id='ZX2.NAPI1']/zone)"));
    EXPECT_EQ("0", viewXpath(limited, "count(//value[variable/id='ZX2.API1']/zone)"));
}

// Tariff tables: AE alone gives one total row between gaps of 50; nine
// tariffs and the total give steps of 11 with the odd percent below; the
// demand headers take the units of the instantaneous tariff 1 on both
// tables.
TEST_F(AnalyserModelViews, ZadixTariffTablesSpreadTheirRows) {
    auto single = newZadix(L"ZX3", {}, false);
    addFixtureList(*single->getVariables(), {L"AE"}, 10);
    const std::string one = view(single.get(), L"TEXT");
    const std::string rows = "//tab/sheet[text/textId='IDS_00181']/horizontal/vertical/vertical";
    EXPECT_EQ("gap:- gap:50 horizontal:- gap:50 gap:-", modelItems(one, rows)) << one;
    EXPECT_EQ("IDS_32312", viewXpath(one, "string(" + rows + "/horizontal/label/text/textId)"));

    auto nine =
        newZadix(L"ZX4", zadixJoin({zadixNumbered(L"AET", 9), {L"MDAPIT1", L"MDAPMXT2", L"MDAIT1"}}), false);
    addFixtureList(*nine->getVariables(), {L"AE"}, 10);
    const std::string text = view(nine.get(), L"TEXT");
    EXPECT_EQ("gap:- horizontal:- gap:11 horizontal:- gap:11 horizontal:- gap:11 horizontal:- gap:11 "
              "horizontal:- gap:11 horizontal:- gap:11 horizontal:- gap:11 horizontal:- gap:11 horizontal:- "
              "gap:11 horizontal:- gap:1 gap:-",
              modelItems(text, rows));
    EXPECT_EQ("T1", viewXpath(text, "string(" + rows + "/horizontal[1]/label/text/textStr)"));
    const std::string demand = "//tab/sheet[text/textId='IDS_00271']";
    EXPECT_EQ("2", viewXpath(text, "count(" + demand + "//tab/sheet)"));
    // The maximum table's unit row comes from MDAPIT1 and MDAIT1.
    const std::string units = "(" + demand + "//tab/sheet[2]//vertical/horizontal)[3]";
    EXPECT_EQ("2", viewXpath(text, "count(" + units + "/label)")) << text;
    EXPECT_EQ("ZX4.MDAPMXT2", viewXpath(text, "string(" + demand + "//tab/sheet[2]//value/variable/id)"));
}

// Harmonics: orders 1 to 25 in one group across the width; an order with
// only the neutral harmonic is a row of three gaps and a value; each order
// takes its own limits.
TEST_F(AnalyserModelViews, ZadixHarmonicRowsTakeTheirOwnOrdersLimits) {
    setups.text = "<viewSetup><check><var>ARM3V</var><nominal>100</nominal><maxW>10</maxW><maxD>20</maxD>"
                  "</check></viewSetup>";
    auto zadix = newZadix(L"ZX5", {L"ARM3V1", L"ARM5V1", L"ARM7VN"}, false);
    const std::string text = view(zadix.get(), L"TEXT");
    const std::string sheet = "//tab/sheet[text/textId='IDS_00808']/horizontal";
    EXPECT_EQ("gap:- vertical:100 gap:-", modelItems(text, sheet)) << text;
    EXPECT_NE("0", viewXpath(text, "count(//value[variable/id='ZX5.ARM3V1']/zone)"));
    EXPECT_EQ("0", viewXpath(text, "count(//value[variable/id='ZX5.ARM5V1']/zone)"));
    EXPECT_EQ("gap:- label:36 gap:- gap:16 gap:- gap:16 gap:- gap:16 gap:- value:16 gap:-",
              modelItems(text, sheet + "/vertical/box/vertical/horizontal[label//paramInteger='7']"));
    // In the ANALOG form every order with L1 gets the four bars.
    const std::string analog = view(zadix.get(), L"ANALOG");
    EXPECT_EQ("4", viewXpath(analog,
                             "count(//box[text/textId='IDS_00808']//horizontal[bar[text/textStr='3']]/bar)"));
    EXPECT_EQ(
        "ZX5.ARM5VN",
        viewXpath(analog, "string(//box[text/textId='IDS_00808']//bar[4][text/textStr='5']/variable/id)"));
    EXPECT_EQ("0", viewXpath(analog, "count(//bar[text/textStr='7'])"));
}

// Inputs: 13 analog inputs give 7 lines, the last with an empty right
// half; 24 digital inputs and 3 counters make the ANALOG block 24f + 25g
// high.
TEST_F(AnalyserModelViews, ZadixInputBlocksSizeTheAnalogForm) {
    auto zadix = newZadix(
        L"ZX6", zadixJoin({zadixNumbered(L"AII", 13), zadixNumbered(L"DI", 24), zadixNumbered(L"C", 3)}),
        false);
    const std::string text = view(zadix.get(), L"TEXT");
    const std::string analogSheet = "//tab/sheet[text/textId='IDS_00540']/horizontal/vertical";
    EXPECT_EQ("7", viewXpath(text, "count(" + analogSheet + "/horizontal)")) << text;
    EXPECT_EQ("horizontal:50 gap:- gap:50", modelItems(text, analogSheet + "/horizontal[7]"));
    const std::string digital = "//tab/sheet[3 + 1]//box[text/textId='IDS_00570']/vertical";
    EXPECT_EQ("24", viewXpath(text, "count(" + digital + "/horizontal)"));
    EXPECT_EQ("0", viewXpath(text, "count(" + digital + "/gap[size='0'])"));

    const std::string analog = view(zadix.get(), L"ANALOG");
    const int f = millimetres(kSizeSymbol1, false);
    const int g = millimetres(kSizeSymbol1, true);
    const int b = millimetres(kSizeSymbol7, false);
    auto written = [&](int size) {
        return std::to_string(metrics.pixelsToMillimetres(metrics.resolveItemSize(size).cy).cy);
    };
    EXPECT_EQ(written(24 * f + 25 * g),
              viewXpath(analog, "string(/varsViewer/vertical/horizontal[box/text/textId='IDS_00570']/size)"))
        << analog;
    // The analog inputs: seven lines of bars.
    EXPECT_EQ(written(7 * b + 9 * g),
              viewXpath(analog, "string(/varsViewer/vertical/horizontal[box/text/textId='IDS_00540']/size)"));
    EXPECT_EQ("13", viewXpath(analog, "count(//box[text/textId='IDS_00540']//bar)"));
}

// The TCP container shows its inner device: the same document; a container
// without a device and a driver of another class have no view.
TEST_F(AnalyserModelViews, ZadixContainerShowsItsInnerDeviceAndTheFormsMatchTheirGoldenFiles) {
    auto zadix = newZadix(L"ZX7", {L"AET1", L"MDAPIT1", L"ARM2A1", L"DI1", L"C1", L"AII1", L"VAE"});
    const std::string text = view(zadix.get(), L"TEXT");
    const std::string analog = view(zadix.get(), L"ANALOG");
    expectModelGolden("ZadixText.xml", text);
    expectModelGolden("ZadixAnalog.xml", analog);
    // Row A ends with the neutral voltage; the voltage distortion opens row B.
    EXPECT_EQ("IDS_32929",
              viewXpath(analog, "string(/varsViewer/vertical/horizontal[2]/box[last()]/text/textId)"));
    EXPECT_EQ("IDS_00346",
              viewXpath(analog, "string(/varsViewer/vertical/horizontal[3]/box[1]/text/textId)"));

    XCDriverContainerZADIXTCP container(new XCDriverDeviceZADIX());
    container.setName(L"ZXC");
    XCDriver* inner = container.getDevice();
    ASSERT_NE(nullptr, inner);
    EXPECT_EQ(inner, castToZADIXDevice(&container));
    EXPECT_EQ(zadix.get(), castToZADIXDevice(zadix.get()));
    OtherClassDriver other(L"ZADIX");
    EXPECT_EQ(nullptr, castToZADIXDevice(&other));
    XmlDocument out;
    bool streamed = false;
    EXPECT_EQ(404, answerViewRequest(&other, out, nullptr, nullptr, XCWString(L"TEXT"), L"76", L"76", L"10",
                                     XCWString(L"OC1"), XmlDocument(), streamed));
}

// The form: ANALOG and TEXT as asked; otherwise the view set-up's
// "representation", where only "Analog" gives ANALOG.
TEST_F(AnalyserModelViews, ZadixFormFollowsTheRequestThenTheViewSetup) {
    auto zadix = newZadix(L"ZX8", {});
    const struct {
        const char* representation;
        const wchar_t* type;
        const char* form;
    } cases[] = {
        {"Analog", L"TEXT", "TEXT"},   {"", L"ANALOG", "ANALOG"}, {"Analog", L"analog", "ANALOG"},
        {"analog", L"analog", "TEXT"}, {"Analog", L"", "ANALOG"}, {"", L"", "TEXT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        setups.text = *c.representation ? std::string("<viewSetup><representation>") + c.representation +
                                              "</representation></viewSetup>"
                                        : std::string();
        const std::string xml = view(zadix.get(), c.type);
        EXPECT_EQ(c.form, viewXpath(xml, "string(/varsViewer/type)"));
    }
}
