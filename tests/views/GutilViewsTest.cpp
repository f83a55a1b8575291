// The GUTIL view ("LIZO" and its TCP container "LIZOTCP") on fixture
// devices under a temporary host root with fixture images: both forms read
// back by xmllint and compared with their golden files, and the rules that
// the golden files do not make plain checked one by one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include "drivers/compact/XCDriverDeviceGUTIL.h"
#include "drivers/compact/XCDriverDeviceREDOX.h"
#include "drivers/containers/XCDriverContainerGUTILTCP.h"
#include "drivers/framework/XCDriver.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSValue.h"
#include "selections/XCTelvaroFlags.h"
#include "views/analysers/AnalyserViews.h"
#include "views/framework/DriverTable.h"
#include "views/framework/DriverViewRequests.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "support/RunProgram.h"
#include "AnalyserViewEngine.h"
#include "ViewTestSupport.h"

namespace {

const char kGutilDescription[] = "<text><textStr>alarm</textStr></text>";

// Adds the named variables (unit code: 1 V, 2 A, 4 W, 10 Wh, 0 none), two
// decimals, each with a short description.
void gutilAddVariables(XCDriverVars& table, const std::vector<std::wstring>& names, int unit) {
    uint32_t code = 0x2000 + static_cast<uint32_t>(table.variableCount());
    for (const std::wstring& name : names)
        ASSERT_NE(nullptr, table.addVariable(code++, name.c_str(), kGutilDescription, XCVSValue::TypeDOUBLE,
                                             3, unit, 0, 2, XCDriverVars::kNotStored, 0))
            << std::string(name.begin(), name.end());
}

// prefix + kind + each phase (and the total), for the kinds I, MX and MN.
std::vector<std::wstring> gutilMeasures(const std::wstring& prefix,
                                        std::initializer_list<const wchar_t*> phases = {L"1", L"2", L"3",
                                                                                        L""},
                                        std::initializer_list<const wchar_t*> kinds = {L"I", L"MX", L"MN"}) {
    std::vector<std::wstring> out;
    for (const wchar_t* kind : kinds)
        for (const wchar_t* phase : phases)
            out.push_back(prefix + kind + phase);
    return out;
}

// code + phase + tariff suffix for L1..L3 and the total.
std::vector<std::wstring> gutilEnergies(const std::wstring& code, const std::wstring& tariff) {
    return {code + L"1" + tariff, code + L"2" + tariff, code + L"3" + tariff, code + tariff};
}

// What a fixture leaves out or adds.
struct GutilFixture {
    int lastOrder = 31;
    bool energies = true;
    bool tariffOneTotal = true; // AET1
    bool phaseTwoTotal = true;  // AE2
};

// A GUTIL of measures of every kind, demand, alarm, input, output,
// quadrant, analog input, energies of tariffs 1 and 2 and the totals, part
// of the cost counters and the harmonics of the orders 1..lastOrder.
XCDriverDeviceGUTIL* gutilNewDevice(const wchar_t* name, const GutilFixture& f) {
    XCDriverDeviceGUTIL* gutil = new XCDriverDeviceGUTIL();
    gutil->setName(name);
    gutil->setId(name);
    XCDriverVars& t = *gutil->getVariables();
    // The model's own table makes way for the fixture's variables: only the
    // standard ones stay.
    t.clear(false);
    t.XCDriverVars::createVariables();
    gutilAddVariables(t, gutilMeasures(L"V"), 1);
    gutilAddVariables(t, gutilMeasures(L"V", {L"12", L"23", L"31", L"123"}), 1);
    gutilAddVariables(t, gutilMeasures(L"DV"), 0);
    gutilAddVariables(t, gutilMeasures(L"A"), 2);
    gutilAddVariables(t, gutilMeasures(L"AN", {L""}), 2);
    gutilAddVariables(t, gutilMeasures(L"DA"), 0);
    gutilAddVariables(t, gutilMeasures(L"HZ", {L""}), 0);
    for (const wchar_t* power : {L"AP", L"NAP", L"CP", L"NCP", L"IP", L"NIP", L"VA", L"NVA"})
        gutilAddVariables(t, gutilMeasures(power), 4);
    for (const wchar_t* factor : {L"PF", L"NPF", L"COS", L"NCOS"})
        gutilAddVariables(t, gutilMeasures(factor), 0);
    gutilAddVariables(t,
                      {L"MDAPI", L"MDAPMX", L"NMDAPI", L"MDVAI", L"MDIPI", L"MDCPI", L"MDAI1", L"MDAI2",
                       L"MDAI3", L"MDAI", L"MDAMX1"},
                      4);
    gutilAddVariables(
        t, {L"ALARMSTATE1", L"ALARMSTATE2", L"DO1", L"DO2", L"DI1", L"DI2", L"QUADRANT", L"AII1", L"RSTWIFI"},
        0);
    if (f.energies) {
        for (const wchar_t* tariff : {L"", L"T1", L"T2"})
            for (const wchar_t* code : {L"AE", L"IE", L"NAE"}) {
                for (const std::wstring& energy : gutilEnergies(code, tariff)) {
                    if (!f.tariffOneTotal && energy == L"AET1")
                        continue;
                    if (!f.phaseTwoTotal && energy == L"AE2")
                        continue;
                    gutilAddVariables(t, {energy}, 10);
                }
            }
    }
    gutilAddVariables(t, {L"TIMET1", L"TIME", L"COSTT1", L"COSTT2", L"COST", L"RCOSTT2", L"NKGCO2"}, 0);
    std::vector<std::wstring> harmonics;
    for (int n = 1; n <= f.lastOrder; ++n)
        for (const wchar_t* kind : {L"V", L"A"})
            for (int phase = 1; phase <= 3; ++phase)
                harmonics.push_back(L"ARM" + std::to_wstring(n) + kind + std::to_wstring(phase));
    gutilAddVariables(t, harmonics, 0);
    gutil->setStatus(1);
    return gutil;
}

std::string gutilDocument(const XmlDocument& document) {
    XCString text;
    document.toString(text, false);
    return std::string(text.data(), static_cast<size_t>(text.length()));
}

// The names of the children of path that carry a size, with their sizes
// ("-" for symbolic or millimetre sizes).
std::string gutilItems(const std::string& xml, const std::string& path) {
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

const char* const kGutilImages[] = {"SYSTEM-status_green.png", "SYSTEM-status_red.png",
                                    "SYSTEM-status_grey.png"};

class GutilViews : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ("", engine.start(&setups));
        for (const char* image : kGutilImages)
            engine.root.write(std::string("usr/share/telvaro/resources/") + image,
                              std::string("PNG:") + image);
        metrics.setupDefault(76, 76, 10);
    }
    void TearDown() override {
        drivers.clear();
        loadLanguageTable("/absent.stc", nullptr);
        engine.stop();
    }
    // A LIZO, named and registered.
    XCDriver* lizo(const wchar_t* name, const GutilFixture& f = GutilFixture()) {
        XCDriverDeviceGUTIL* device = gutilNewDevice(name, f);
        device->registerName();
        drivers.emplace_back(device);
        return device;
    }
    // A LIZOTCP holding a fixture analyser, its inner device registered.
    XCDriver* lizoTcp(const wchar_t* name, const GutilFixture& f = GutilFixture()) {
        XCDriverContainerGUTILTCP* container = new XCDriverContainerGUTILTCP(gutilNewDevice(L"inner", f));
        drivers.emplace_back(container);
        XmlDocument config;
        XmlNode* element = config.createRoot(L"device");
        element->setChildText(L"id", name);
        element->setChildText(L"name", name);
        element->setChildText(L"driver", L"LIZOTCP");
        element->setChildText(L"stNum", L"1");
        element->setChildText(L"address", L"127.0.0.1");
        element->setChildText(L"socket", L"1502");
        EXPECT_EQ(1, container->loadConfig(element));
        container->getDevice()->registerName();
        container->setStatus(1);
        return container;
    }
    std::string view(XCDriver* driver, const wchar_t* type) {
        XmlDocument out;
        bool streamed = false;
        const int status = answerViewRequest(driver, out, nullptr, nullptr, XCWString(type), L"76", L"76",
                                             L"10", XCWString(driver->getName()), XmlDocument(), streamed);
        EXPECT_EQ(200, status);
        const std::string xml = gutilDocument(out);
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
    void language(const std::string& entries) {
        engine.root.write("lang.json", "{\"entries\": [" + entries + "]}");
        ProgramResult made = runProgram({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/make_stc.py",
                                         engine.root.at("lang.stc"), engine.root.read("lang.json")});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        ASSERT_TRUE(loadLanguageTable("/lang.stc", nullptr));
    }

    XCTelvaroFlags flags;
    AnalyserViewSetupText setups;
    AnalyserViewEngine engine;
    XCDriverLayoutMetrics metrics;
    std::vector<std::unique_ptr<XCDriver>> drivers;
};

const char kGutilButtonRow[] = "/varsViewer/horizontal/vertical/horizontal[resetMaxMin]";

} // namespace

TEST_F(GutilViews, BothTypeCodesGetTheViewAndSelectionCallbacks) {
    for (unsigned code : {103u, 105u}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(&viewCallbackGUTIL, driverTable[code].view);
        EXPECT_EQ(&varsSelectionCallbackGUTIL, driverTable[code].varsSelection);
        EXPECT_EQ(nullptr, driverTable[code].viewStream);
    }
    clearDriverTable();
    EXPECT_EQ(1, registerViewCallbacksGUTIL());
    EXPECT_EQ(nullptr, driverTable[105].view);
    EXPECT_EQ(1, registerViewCallbacksGUTILTCP());
    EXPECT_EQ(&viewCallbackGUTIL, driverTable[105].view);
}

// castToGUTILDevice: the device itself, a container's analyser, else null.
TEST_F(GutilViews, OnlyAGutilOrItsContainerGetsAView) {
    XCDriver* device = lizo(L"GU0");
    XCDriver* container = lizoTcp(L"GT0");
    std::unique_ptr<XCDriverDeviceREDOX> redox(new XCDriverDeviceREDOX());
    EXPECT_EQ(device, castToGUTILDevice(device));
    EXPECT_EQ(static_cast<XCDriverContainerGUTILTCP*>(container)->getDevice(), castToGUTILDevice(container));
    EXPECT_EQ(nullptr, castToGUTILDevice(redox.get()));
    EXPECT_EQ(nullptr, castToGUTILDevice(nullptr));
    XmlDocument out;
    EXPECT_EQ(0,
              viewCallbackGUTIL(redox.get(), out, XCWString(L"TEXT"), &metrics, XCWString(), XmlDocument()));
    EXPECT_EQ(1, viewCallbackGUTIL(device, out, XCWString(L"TEXT"), &metrics, XCWString(), XmlDocument()));
}

TEST_F(GutilViews, TextFormMatchesItsGoldenFile) {
    XCDriver* device = lizo(L"GU1");
    const std::string text = view(device, L"TEXT");
    EXPECT_EQ("GU1 TEXT", viewXpath(text, "concat(/varsViewer/device,' ',/varsViewer/type)"));
    // Three images, each decoding to its own file, ahead of the layouts.
    EXPECT_EQ("3", viewXpath(text, "count(/varsViewer/image)"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(kGutilImages[i],
                  imageFileOf(text, viewXpath(text, "string(/varsViewer/image[" + std::to_string(i + 1) +
                                                        "]/imageId)")));
    EXPECT_EQ("IDS_00138 IDS_00136 IDS_00137 IDS_00181 IDS_25010 IDS_00808 IDS_00809",
              viewXpath(text, "concat(//tab/sheet[1]/text/textId,' ',//tab/sheet[2]/text/textId,' ',"
                              "//tab/sheet[3]/text/textId,' ',//tab/sheet[4]/text/textId,' ',"
                              "//tab/sheet[5]/text/textId,' ',//tab/sheet[6]/text/textId,' ',"
                              "//tab/sheet[7]/text/textId)"));
    // One output, one input and one alarm state, though the device has two.
    EXPECT_EQ("1 1 1", viewXpath(text, "concat(count(//*[variable/id='GU1.DO1' or variable/id='GU1.DO2']),"
                                       "' ',count(//*[variable/id='GU1.DI1' or variable/id='GU1.DI2']),"
                                       "' ',count(//valueCondition))"));
    expectViewGolden("GutilText.xml", text);
}

// The container gives its analyser's document but for the Wi-Fi reset,
// which takes the place of the LIZO's gap.
TEST_F(GutilViews, OnlyTheTcpFormHasTheWifiReset) {
    XCDriver* container = lizoTcp(L"GU2T");
    XCDriver* analyser = castToGUTILDevice(container);
    const std::string tcp = view(container, L"TEXT");
    const std::string serial = view(analyser, L"TEXT");
    EXPECT_EQ("gap:- resetMaxMin:50 gap:- gap:50", gutilItems(serial, kGutilButtonRow));
    EXPECT_EQ("gap:- resetMaxMin:50 gap:- forceValues:50", gutilItems(tcp, kGutilButtonRow));
    EXPECT_EQ("0", viewXpath(serial, "count(//forceValues[variable/id='GU2T.RSTWIFI'])"));
    const std::string wifi = std::string(kGutilButtonRow) + "/forceValues";
    EXPECT_EQ("IDS_37367 GU2T.RSTWIFI 0.00 DIRECT 1",
              viewXpath(tcp, "concat(" + wifi + "/text/textId,' '," + wifi + "/variable/id,' '," + wifi +
                                 "/variable/value,' '," + wifi + "/variable/type,' ',count(" + wifi +
                                 "/variable))"));
    // Up to the reset button the two documents are the same (id, device,
    // images, the whole tab).
    const std::string tcpForm = viewGoldenForm(tcp);
    const std::string serialForm = viewGoldenForm(serial);
    const size_t tcpReset = tcpForm.rfind("<resetMaxMin>");
    const size_t serialReset = serialForm.rfind("<resetMaxMin>");
    ASSERT_NE(std::string::npos, tcpReset);
    ASSERT_EQ(tcpReset, serialReset);
    EXPECT_TRUE(tcpForm.compare(0, tcpReset, serialForm, 0, serialReset) == 0);
    EXPECT_EQ("GU2T", viewXpath(tcp, "string(/varsViewer/device)"));
}

TEST_F(GutilViews, AnalogFormMatchesItsGoldenFile) {
    XCDriver* device = lizo(L"GU3");
    const std::string analog = view(device, L"ANALOG");
    EXPECT_EQ("3 1 0", viewXpath(analog, "concat(count(/varsViewer/image),' ',count(//resetMaxMin),' ',"
                                         "count(//forceValues[variable/id='GU3.RSTWIFI']))"));
    // Status, twelve rows and the reset, each after a gap.
    EXPECT_EQ("14", viewXpath(analog, "count(/varsViewer/vertical/horizontal)"));
    expectViewGolden("GutilAnalog.xml", analog);
}

// Without energies the tab of the ANALOG form keeps the cost sheet alone,
// and the TEXT form loses its energy sheet.
TEST_F(GutilViews, TheCostSheetIsAlwaysThere) {
    GutilFixture f;
    f.energies = false;
    XCDriver* device = lizo(L"GU4", f);
    const std::string analog = view(device, L"ANALOG");
    EXPECT_EQ("1 IDS_25010", viewXpath(analog, "concat(count(//tab/sheet),' ',//tab/sheet/text/textId)"));
    const std::string text = view(device, L"TEXT");
    EXPECT_EQ("0 1", viewXpath(text, "concat(count(//tab/sheet[text/textId='IDS_00181']),' ',"
                                     "count(//tab/sheet[text/textId='IDS_25010']))"));
    const std::string page = "//tab/sheet[text/textId='IDS_25010']/horizontal/vertical";
    // Header, nine rows and the buttons; two tariffs and the total at 25.
    EXPECT_EQ("11", viewXpath(text, "count(" + page + "/horizontal)"));
    EXPECT_EQ("gap:- label:25 value:25 value:25 value:25 gap:-", gutilItems(text, page + "/horizontal[3]"));
    EXPECT_EQ("gap:- label:25 gap:25 value:25 gap:25 gap:-", gutilItems(text, page + "/horizontal[7]"));
    EXPECT_EQ("GU4.RCOSTT1 GU4.RCOSTT2 GU4.NRCOSTT1 GU4.NRCOSTT2 USER",
              viewXpath(text, "concat(" + page + "//forceValues[1]/variable[1]/id,' '," + page +
                                  "//forceValues[1]/variable[2]/id,' '," + page +
                                  "//forceValues[1]/variable[3]/id,' '," + page +
                                  "//forceValues[1]/variable[4]/id,' '," + page +
                                  "//forceValues[1]/variable[1]/type)"));
}

// A device not read yet: the status widget alone, no image, in both forms
// and both types.
TEST_F(GutilViews, ADeviceNotReadGetsTheStatusOnly) {
    XCDriver* device = lizo(L"GU5");
    XCDriver* container = lizoTcp(L"GU5T");
    device->setStatus(4);
    container->setStatus(4);
    for (XCDriver* driver : {device, container})
        for (const wchar_t* type : {L"TEXT", L"ANALOG"}) {
            const std::string xml = view(driver, type);
            EXPECT_EQ("0 1 0 0", viewXpath(xml, "concat(count(//image),' ',count(//status),' ',count(//tab),"
                                                "' ',count(//resetMaxMin))"));
        }
}

// The energy boxes: the names, tariff 1, tariff 2 and the totals. A
// missing AET1 drops the tariff 1 box; a value only where its variable
// binds (AE2 missing: a gap in the totals' L2 place).
TEST_F(GutilViews, EnergyBoxesShowOnlyWhatBinds) {
    const struct {
        bool tariffOneTotal;
        bool phaseTwoTotal;
        const char* captions;
        const char* totalsFirstRow;
    } cases[] = {
        {true, true, "IDS_00181 IDS_00622 IDS_00622 IDS_32312",
         "gap:10 value:20 value:20 value:20 value:20 gap:10"},
        {false, true, "IDS_00181 IDS_00622 IDS_32312", "gap:10 value:20 value:20 value:20 value:20 gap:10"},
        {true, false, "IDS_00181 IDS_00622 IDS_00622 IDS_32312",
         "gap:10 value:20 gap:20 value:20 value:20 gap:10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.captions);
        GutilFixture f;
        f.tariffOneTotal = c.tariffOneTotal;
        f.phaseTwoTotal = c.phaseTwoTotal;
        XCDriver* device = lizo(L"GU6", f);
        const std::string text = view(device, L"TEXT");
        const std::string page = "//tab/sheet[text/textId='IDS_00181']/vertical/horizontal";
        const int boxes = std::atoi(viewXpath(text, "count(" + page + "/box)").c_str());
        std::string captions;
        for (int i = 1; i <= boxes; ++i)
            captions += (i > 1 ? " " : "") +
                        viewXpath(text, "string(" + page + "/box[" + std::to_string(i) + "]/text/textId)");
        EXPECT_EQ(c.captions, captions);
        EXPECT_EQ(c.totalsFirstRow, gutilItems(text, page + "/box[last()]/vertical/horizontal[2]"));
        drivers.clear();
    }
}

// The tariff captions are the language text 622 filled with the tariff by
// the safe formatter: a plain "%d" takes the number, any other conversion
// is copied as written (the integer goes to the first conversion only),
// and a long text is kept whole.
TEST_F(GutilViews, TariffCaptionsComeFromTheLanguageTextSafely) {
    const std::string longText(300, 'x');
    const struct {
        std::string json;
        std::string first;
        std::string second;
    } cases[] = {
        {"\"Tariff %d\"", "Tariff 1", "Tariff 2"},
        // "%s" meets the integer: copied, and its parameter is used up.
        {"\"%s and %n %d\"", "%s and %n %d", "%s and %n %d"},
        {"\"" + longText + " %d\"", longText + " 1", longText + " 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.substr(0, 20));
        language("{\"id\": 622, \"text\": " + c.json + "}");
        XCDriver* device = lizo(L"GU7");
        const std::string text = view(device, L"TEXT");
        const std::string box = "//tab/sheet[text/textId='IDS_00181']/vertical/horizontal/box";
        EXPECT_EQ(c.first, viewXpath(text, "string(" + box + "[2]/text/textStr)"));
        EXPECT_EQ(c.second, viewXpath(text, "string(" + box + "[3]/text/textStr)"));
        EXPECT_EQ("IDS_32312", viewXpath(text, "string(" + box + "[4]/text/textId)"));
        drivers.clear();
    }
}

// Orders up to 16: one column; 31 orders: two columns of 16 rows (the
// second padded with one empty row).
TEST_F(GutilViews, HarmonicsTakeASecondColumnAfterTheSixteenthOrder) {
    const struct {
        int lastOrder;
        const char* columns;
        const char* rows;
    } cases[] = {
        {16, "gap:- vertical:100 gap:-", "16+0"},
        {31, "gap:- vertical:50 gap:- vertical:50 gap:-", "16+0 15+1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastOrder);
        GutilFixture f;
        f.lastOrder = c.lastOrder;
        XCDriver* device = lizo(L"GU8", f);
        const std::string text = view(device, L"TEXT");
        for (const char* caption : {"IDS_00808", "IDS_00809"}) {
            const std::string page = std::string("//tab/sheet[text/textId='") + caption + "']/horizontal";
            EXPECT_EQ(c.columns, gutilItems(text, page));
            std::string rows;
            const int columns = std::atoi(viewXpath(text, "count(" + page + "/vertical)").c_str());
            for (int i = 1; i <= columns; ++i) {
                const std::string box = page + "/vertical[" + std::to_string(i) + "]/box/vertical";
                rows += (i > 1 ? " " : "") + viewXpath(text, "count(" + box + "/horizontal[value])") + "+" +
                        viewXpath(text, "count(" + box + "/horizontal[not(label)])");
            }
            EXPECT_EQ(c.rows, rows);
        }
        drivers.clear();
    }
}

// Each harmonic row takes the limits of its own order (ARM3V for the
// third, ARM4V for the fourth), and a check whose nominal is no number
// gives no zones and still a document.
TEST_F(GutilViews, HarmonicRowsTakeTheirOwnOrdersLimits) {
    setups.text = "<viewSetup><check><var>ARM3V</var><nominal>100</nominal><maxW>10</maxW><maxD>20</maxD>"
                  "</check><check><var>ARM4V</var><nominal>50</nominal><maxW>10</maxW><maxD>20</maxD>"
                  "</check><check><var>ARM5V</var><nominal>abc</nominal><maxW>10</maxW><maxD>20</maxD>"
                  "</check></viewSetup>";
    XCDriver* device = lizo(L"GU9");
    for (const wchar_t* type : {L"TEXT", L"ANALOG"}) {
        SCOPED_TRACE(std::string(type, type + std::wcslen(type)));
        const std::string xml = view(device, type);
        const std::string widget = std::wstring(type) == L"TEXT" ? "value" : "bar";
        auto zones = [&](const std::string& variable) {
            return viewXpath(xml, "string(//" + widget + "[variable/id='GU9." + variable + "'])");
        };
        EXPECT_NE(std::string::npos, zones("ARM3V1").find("110")) << zones("ARM3V1");
        EXPECT_NE(std::string::npos, zones("ARM4V1").find("55")) << zones("ARM4V1");
        EXPECT_EQ("0 0", viewXpath(xml, "concat(count(//" + widget +
                                            "[variable/id='GU9.ARM5V1']/zone),' ',count(//" + widget +
                                            "[variable/id='GU9.ARM6V1']/zone))"));
        EXPECT_EQ("1", viewXpath(xml, "count(//" + widget + "[variable/id='GU9.ARM5V1'])"));
    }
}
