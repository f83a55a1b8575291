// The GEPED and GEPEDEolico views on the analysers' own drivers and
// variable tables (some variables disabled per case), their containers and
// a GSM device, under a temporary host root holding the status images.
// Documents are read back by xmllint (well-formed, XPath) and compared
// with golden files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AnalyserViewEngine.h"
#include "ViewTestSupport.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/quality_analysers/XCDriverGSMDeviceGEPED.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariable.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCTelvaroFlags.h"
#include "views/framework/DriverTable.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/meters/MeterViews.h"

namespace {

typedef std::function<bool(const std::wstring&)> GepedNamePredicate;

bool gepedStartsWith(const std::wstring& name, const wchar_t* head) {
    return name.compare(0, std::wcslen(head), head) == 0;
}

// The digital inputs DI1 to DI20 whose number the predicate keeps.
GepedNamePredicate gepedInputsOtherThan(const std::function<bool(int)>& kept) {
    return [kept](const std::wstring& name) {
        if (!gepedStartsWith(name, L"DI") || name.size() < 3 ||
            name.find_first_not_of(L"0123456789", 2) != std::wstring::npos)
            return false;
        return !kept(std::stoi(name.substr(2)));
    };
}

GepedNamePredicate gepedNamed(std::vector<std::wstring> names) {
    return [names](const std::wstring& name) {
        for (const std::wstring& n : names)
            if (n == name)
                return true;
        return false;
    };
}

class GepedViews : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ("", engine.start(&source));
        registerViewsMeters();
        metrics.setupDefault(96, 96, 13);
        for (const char* image :
             {"GEPED-status_grayed.png", "GEPED-status_on.png", "GEPED-status_green.png",
              "GEPEDEOLICO-STATUS_GRAYED.png", "GEPEDEOLICO-STATUS_ON.png", "GEPEDEOLICO-STATUS_GREEN.png"})
            engine.root.write(std::string("usr/share/telvaro/resources/") + image, image);
    }
    void TearDown() override {
        drivers.clear();
        engine.stop();
    }
    // The model's driver as the registry makes it, gepedNamed, registered and
    // read once; the variables the predicate picks are disabled.
    XCDriver* device(const char* type, const wchar_t* name, const GepedNamePredicate& disabled = nullptr) {
        XCDriver* driver = viewTestDriver(drivers, type, name);
        if (driver && disabled)
            disable(driver, disabled);
        return driver;
    }
    static void disable(XCDriver* driver, const GepedNamePredicate& disabled) {
        XCDriverVars* table = driver->getVariables();
        for (auto it = table->codeMapBegin(); it != table->codeMapEnd(); ++it)
            if (disabled(it->second->getName().data()))
                it->second->setEnabled(false);
    }
    // The view document; empty when the callback refused the driver.
    std::string view(XCDriver* driver, const wchar_t* type) {
        XmlDocument out;
        if (callViewCallback(driver, out, XCWString(type), &metrics, XCWString(), XmlDocument()) != 1)
            return std::string();
        XCString text;
        out.toString(text, false);
        const std::string xml(text.data(), static_cast<size_t>(text.length()));
        EXPECT_NE("<not well-formed>", viewCanonical(xml)) << xml;
        return xml;
    }
    int select(XCDriver* driver, std::initializer_list<unsigned> bits) {
        SelectionTypeSet request;
        for (unsigned bit : bits)
            request.set(bit);
        XmlDocument out;
        return callVarsSelectionCallback(driver, out, request, &metrics, nullptr);
    }
    int count(const std::string& xml, const std::string& path) const {
        return std::atoi(viewXpath(xml, "count(" + path + ")").c_str());
    }
    std::string text(const std::string& xml, const std::string& path) const {
        return viewXpath(xml, "string(" + path + ")");
    }
    // The millimetres of a size code as a vertical layout writes it.
    int itemMm(int size) const { return metrics.pixelsToMillimetres(metrics.resolveItemSize(size).cy).cy; }
    int gapMm(int size) const { return metrics.pixelsToMillimetres(metrics.resolveGapSize(size).cy).cy; }

    XCTelvaroFlags flags;
    AnalyserViewSetupText source;
    AnalyserViewEngine engine;
    XCDriverLayoutMetrics metrics;
    std::vector<std::unique_ptr<XCDriver>> drivers;
};

// The text page's columns (under the status row) and a box by its caption.
const char kGepedTextPage[] = "/varsViewer/horizontal/vertical/horizontal[2]";
const char kGepedLeftBoxes[] = "/varsViewer/horizontal/vertical/horizontal[2]/vertical[1]/vertical";
const char kGepedRightBoxes[] = "/varsViewer/horizontal/vertical/horizontal[2]/vertical[2]/vertical";
std::string gepedBox(const std::string& caption) {
    return "//box[text[1]/*='" + caption + "']";
}

} // namespace

TEST_F(GepedViews, EveryCodeGetsTheThreeCallbacks) {
    for (unsigned code : {185u, 186u, 187u, 188u, 189u, 190u, 191u, 192u, 193u, 194u}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(&GEPEDViewXmlCallback, driverTable[code].view);
        EXPECT_EQ(&GEPEDVarsSelectionCallback, driverTable[code].varsSelection);
        EXPECT_EQ(&GEPEDDeviceStateCallback, driverTable[code].deviceState);
    }
    EXPECT_EQ(&GEPEDEolicoViewXmlCallback, driverTable[197].view);
    EXPECT_EQ(&GEPEDEolicoVarsSelectionCallback, driverTable[197].varsSelection);
    EXPECT_EQ(&GEPEDEolicoDeviceStateCallback, driverTable[197].deviceState);
    EXPECT_EQ(1, registerGEPEDViews());
    EXPECT_EQ(1, registerGEPEDEolicoViews());
}

TEST_F(GepedViews, FormsMatchTheirGoldenFiles) {
    const struct {
        const char* type;
        const wchar_t* name;
        const wchar_t* form;
        const char* golden;
    } cases[] = {{"RUMIN", L"R1", L"TEXT", "GepedText.xml"},
                 {"RUMIN", L"R1", L"ANALOG", "GepedAnalog.xml"},
                 {"GEPEDEOLICO", L"E1", L"TEXT", "GepedEolicoText.xml"},
                 {"GEPEDEOLICO", L"E1", L"ANALOG", "GepedEolicoAnalog.xml"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        XCDriver* driver = device(c.type, c.name);
        ASSERT_NE(nullptr, driver);
        const std::string xml = view(driver, c.form);
        ASSERT_FALSE(xml.empty());
        expectViewGolden(c.golden, xml);
        drivers.clear();
    }
}

// The text page of a full RUMIN: two columns under their headings, the
// boxes sharing each column by their weights; three status images, the
// lamps of the quality flags and the inputs showing them; the events table
// button.
TEST_F(GepedViews, TextPageOfAFullAnalyser) {
    XCDriver* rumin = device("RUMIN", L"R1");
    ASSERT_NE(nullptr, rumin);
    const std::string xml = view(rumin, L"TEXT");
    EXPECT_EQ("TEXT", text(xml, "/varsViewer/type"));
    EXPECT_EQ("gap:- vertical:50 gap:- vertical:50 gap:-", viewItemSizes(xml, kGepedTextPage));
    EXPECT_EQ("box:24 gap:- box:24 gap:- box:16 gap:- box:16 gap:- box:20",
              viewItemSizes(xml, kGepedLeftBoxes));
    EXPECT_EQ("box:24 gap:- box:24 gap:- box:28 gap:- box:24", viewItemSizes(xml, kGepedRightBoxes));
    EXPECT_EQ("L1 L2 L3 III",
              text(xml, std::string(kGepedTextPage) +
                            "/vertical[1]/box[@hide or hide='T']/horizontal/label[1]/text") +
                  " " + text(xml, std::string(kGepedTextPage) + "/vertical[1]/box/horizontal/label[2]/text") +
                  " " + text(xml, std::string(kGepedTextPage) + "/vertical[1]/box/horizontal/label[3]/text") +
                  " " + text(xml, std::string(kGepedTextPage) + "/vertical[1]/box/horizontal/label[4]/text"));

    ASSERT_EQ(3, count(xml, "/varsViewer/image"));
    const std::string grayed = text(xml, "/varsViewer/image[1]/imageId");
    const std::string on = text(xml, "/varsViewer/image[2]/imageId");
    const std::string green = text(xml, "/varsViewer/image[3]/imageId");
    EXPECT_NE(grayed, on);
    EXPECT_NE(on, green);
    // Nine quality-event lamps: on at 1, else grayed; twenty inputs: on at
    // 1, else green.
    const std::string flagsBox = gepedBox("IDS_32680");
    EXPECT_EQ(9, count(xml, flagsBox + "//condition[variable]"));
    EXPECT_EQ(9, count(xml, flagsBox + "//condition[variable][begin='1.00' or begin='1']//imageId[.='" + on +
                                "']"));
    EXPECT_EQ(9, count(xml, flagsBox + "//condition[not(variable)]//imageId[.='" + grayed + "']"));
    EXPECT_EQ("R1.ALEVEI1", text(xml, flagsBox + "//condition[variable][1]/variable"));
    const std::string inputsBox = gepedBox("IDS_00570");
    EXPECT_EQ(20, count(xml, inputsBox + "//condition[not(variable)]//imageId[.='" + green + "']"));
    // The events table is always there, the graphs of what exists.
    EXPECT_EQ(1, count(xml, "//showTable"));
    EXPECT_EQ("R1.TEVE", text(xml, "//showTable/variable/id"));
    EXPECT_EQ("R1.ARMV1 R1.ARMA1", text(xml, "//showGraph[text/*='IDS_00562']/variable[1]/id") + " " +
                                       text(xml, "//showGraph[text/*='IDS_00562']/variable[2]/id"));
}

// The digital inputs: one row up to ten, two rows of half the places each
// from eleven (an odd count gets an empty place).
TEST_F(GepedViews, DigitalInputsLayOutInOneOrTwoRows) {
    const struct {
        std::function<bool(int)> kept;
        int rows;
        std::string firstRow;
        std::string numbers;
    } cases[] = {
        {[](int n) { return n <= 11; }, 2,
         "gap:2 gap:- vertical:16 gap:- vertical:16 gap:- vertical:16 gap:- vertical:16 gap:- "
         "vertical:16 "
         "gap:- vertical:16 gap:- gap:2",
         "1 7 11"},
        {[](int n) { return n <= 10; }, 1,
         "gap:- vertical:10 gap:- vertical:10 gap:- vertical:10 gap:- vertical:10 gap:- vertical:10 "
         "gap:- "
         "vertical:10 gap:- vertical:10 gap:- vertical:10 gap:- vertical:10 gap:- vertical:10 gap:-",
         "1 7 10"},
        {[](int n) { return n == 3 || n == 7; }, 1, "gap:- vertical:50 gap:- vertical:50 gap:-", "3 7 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.numbers);
        XCDriver* rumin = device("RUMIN", L"R1", gepedInputsOtherThan(c.kept));
        ASSERT_NE(nullptr, rumin);
        const std::string xml = view(rumin, L"TEXT");
        const std::string box = gepedBox("IDS_00570");
        ASSERT_EQ(1, count(xml, box));
        const std::string first = c.rows == 1 ? box + "/horizontal" : box + "/vertical/horizontal[1]";
        EXPECT_EQ(c.firstRow, viewItemSizes(xml, first));
        if (c.rows == 2) {
            EXPECT_EQ("horizontal:50 horizontal:50", viewItemSizes(xml, box + "/vertical"));
            // The last place of the second row is empty.
            EXPECT_EQ("gap", viewXpath(xml, "name(" + box + "/vertical/horizontal[2]/*[last()-2])"));
        }
        const int cells = count(xml, box + "//label");
        EXPECT_EQ(c.numbers,
                  text(xml, "(" + box + "//label)[1]/text") + " " +
                      text(xml, "(" + box + "//label)[" + std::to_string(std::min(cells, 7)) + "]/text") +
                      " " + text(xml, "(" + box + "//label)[last()]/text"));
        drivers.clear();
    }
    // No input: no box, the left column closes around it.
    XCDriver* rumin = device("RUMIN", L"R1", gepedInputsOtherThan([](int) { return false; }));
    const std::string xml = view(rumin, L"TEXT");
    EXPECT_EQ(0, count(xml, gepedBox("IDS_00570")));
    EXPECT_EQ("box:30 gap:- box:30 gap:- box:20 gap:- box:20", viewItemSizes(xml, kGepedLeftBoxes));
}

// The rows of the analog page and their fixed heights, as the device's
// variables decide which boxes exist.
TEST_F(GepedViews, AnalogRowsFollowTheVariables) {
    const int G = itemMm(kSizeSymbol7), R = itemMm(kSizeSymbol1), B = gapMm(kSizeSymbol1);
    const GepedNamePredicate noNeutralVoltage = gepedNamed({L"VNI", L"VNMX", L"VNMN"});
    const GepedNamePredicate noEnergy = gepedNamed({L"AE", L"NAE", L"CE", L"NCE", L"IE", L"NIE"});
    const struct {
        const char* what;
        GepedNamePredicate disabled;
        std::string firstRow;
        int rows;
        bool energyRow;
    } cases[] = {
        {"full", nullptr, "gap:- box:25 gap:- box:25 gap:- box:25 gap:- box:25 gap:-", 10, true},
        {"no VN", noNeutralVoltage, "gap:- box:33 gap:- box:34 gap:- box:33 gap:-", 10, true},
        {"no energy", noEnergy, "gap:- box:25 gap:- box:25 gap:- box:25 gap:- box:25 gap:-", 9, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XCDriver* rumin = device("RUMIN", L"R1", c.disabled);
        ASSERT_NE(nullptr, rumin);
        const std::string xml = view(rumin, L"ANALOG");
        EXPECT_EQ("ANALOG", text(xml, "/varsViewer/type"));
        // gap, status, gap, then each row and its gap.
        EXPECT_EQ(3 + 2 * c.rows, count(xml, "/varsViewer/vertical/*"));
        EXPECT_EQ(c.firstRow, viewItemSizes(xml, "/varsViewer/vertical/horizontal[2]"));
        std::vector<int> heights;
        for (int i = 2; i <= c.rows + 1; ++i)
            heights.push_back(std::atoi(
                text(xml, "/varsViewer/vertical/horizontal[" + std::to_string(i) + "]/size").c_str()));
        std::vector<int> expected = {3 * G + 5 * B, 3 * G + 5 * B, 2 * G + 5 * B,
                                     4 * G + 6 * B, 4 * G + 6 * B, 2 * G + 4 * B};
        if (c.energyRow)
            expected.push_back(5 * B + 4 * R);
        ASSERT_EQ(static_cast<size_t>(c.rows), expected.size() + 3);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(itemMm(expected[i]), heights[i]) << "row " << i + 1;
        // The lamps' rows: the images' 22 pixels when taller than a font.
        const int cell = std::min(R, metrics.pixelsToMillimetres(22).cy);
        EXPECT_EQ(itemMm(5 * (B + cell) + R), heights[heights.size() - 3]);
        EXPECT_EQ(itemMm(6 * G), heights[heights.size() - 2]);
        EXPECT_EQ(itemMm(3 * G), heights.back());
        drivers.clear();
    }
}

// The analog boxes: the PF bars are of type PF; the frequency bar is
// captioned L1 and fills its box, which takes the middle of its row; the
// neutral current's bar takes the middle third of its box.
TEST_F(GepedViews, AnalogBarBoxes) {
    XCDriver* rumin = device("RUMIN", L"R1");
    const std::string xml = view(rumin, L"ANALOG");
    const std::string pf = gepedBox("IDS_00133");
    ASSERT_EQ(1, count(xml, pf));
    EXPECT_EQ(count(xml, pf + "//bar"), count(xml, pf + "//bar[type='PF']"));
    EXPECT_LT(0, count(xml, pf + "//bar"));
    EXPECT_EQ("gap:- gap:33 gap:- box:34 gap:- gap:33 gap:-",
              viewItemSizes(xml, "/varsViewer/vertical/horizontal[4]"));
    const std::string hz = gepedBox("IDS_00135");
    EXPECT_EQ("L1", text(xml, hz + "//bar/text"));
    EXPECT_EQ("gap:- bar:100 gap:-", viewItemSizes(xml, hz + "/vertical"));
    EXPECT_EQ("gap:34 bar:33 gap:33", viewItemSizes(xml, gepedBox("IDS_00169") + "/vertical"));
    // Active powers: the consumed bars at the left, the generated at the
    // right, per phase and the total.
    const std::string ap = gepedBox("IDS_24535");
    EXPECT_EQ("R1.API1", text(xml, ap + "/vertical/horizontal[2]/bar[1]/variable[1]/id"));
    EXPECT_EQ("R1.NAPI1", text(xml, ap + "/vertical/horizontal[2]/bar[2]/variable[1]/id"));
}

// Each side's bars keep their side: a phase without its generated bar has
// a gap at the right, one without its consumed bar a gap at the left.
TEST_F(GepedViews, PairedBarsKeepTheirSide) {
    XCDriver* rumin = device("RUMIN", L"R1", gepedNamed({L"NAPI2", L"API3"}));
    const std::string xml = view(rumin, L"ANALOG");
    const std::string ap = gepedBox("IDS_24535");
    ASSERT_EQ(1, count(xml, ap));
    // The heading and the three phases.
    EXPECT_EQ(4, count(xml, ap + "/vertical/horizontal"));
    EXPECT_EQ("gap:- bar:50 gap:- gap:50 gap:-", viewItemSizes(xml, ap + "/vertical/horizontal[3]"));
    EXPECT_EQ("gap:- gap:50 gap:- bar:50 gap:-", viewItemSizes(xml, ap + "/vertical/horizontal[4]"));
    EXPECT_EQ("R1.NAPI3", text(xml, ap + "/vertical/horizontal[4]/bar/variable[1]/id"));
    EXPECT_EQ("L3", text(xml, ap + "/vertical/horizontal[4]/bar/text"));
}

// A device not read yet: the status alone, with the GSM state under it for
// a GSM device; no image is loaded.
TEST_F(GepedViews, NotReadShowsTheStatusAndTheGsmState) {
    std::unique_ptr<XCDriver> gsm(new XCDriverGSMDeviceGEPED(0, 0));
    gsm->setName(L"G1");
    gsm->setId(L"G1");
    gsm->registerName();
    const struct {
        XCDriver* driver;
        int rows;
    } cases[] = {{gsm.get(), 2}, {device("RUMIN", L"R1"), 1}, {device("GEPEDEOLICO", L"E1"), 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver->getName().data());
        c.driver->setStatus(4);
        for (const wchar_t* form : {L"TEXT", L"ANALOG"}) {
            const std::string xml = view(c.driver, form);
            EXPECT_EQ(0, count(xml, "/varsViewer/image"));
            EXPECT_EQ(1, count(xml, "//status"));
            EXPECT_EQ(c.rows, count(xml, "/varsViewer/horizontal/vertical/horizontal"));
            EXPECT_EQ(c.rows - 1, count(xml, "//condition[variable='G1.GSM_CONNECTION_STATUS']") > 0 ? 1 : 0);
        }
    }
    // Read, the GSM device shows its state under the status in TEXT, never
    // in ANALOG.
    gsm->setStatus(1);
    EXPECT_LT(0, count(view(gsm.get(), L"TEXT"), "/varsViewer/horizontal/vertical/horizontal[2]//condition"));
    EXPECT_EQ(0, count(view(gsm.get(), L"ANALOG"), "//condition[variable='G1.GSM_CONNECTION_STATUS']"));
}

// Containers show their analyser; the selection tests the container's
// kinds and builds on the analyser; GEPEDEolico's callbacks take only its
// own device.
TEST_F(GepedViews, CallbacksCastTheDriver) {
    XCDriver* tcp = device("RUMINTCP", L"C1");
    XCDriver* rs = device("VEVIRS", L"C2");
    XCDriver* rumin = device("RUMIN", L"R1");
    XCDriver* eolico = device("GEPEDEOLICO", L"E1");
    ASSERT_TRUE(tcp && rs && rumin && eolico);
    for (XCDriver* container : {tcp, rs}) {
        SCOPED_TRACE(container->getName().data());
        XCDriver* inner = toGEPEDDevice(container);
        ASSERT_NE(nullptr, inner);
        ASSERT_NE(container, inner);
        inner->setStatus(1);
        const std::string xml = view(container, L"TEXT");
        ASSERT_FALSE(xml.empty());
        XCString innerName;
        wideToUtf8(innerName, inner->getName());
        EXPECT_EQ(innerName.data(), text(xml, "/varsViewer/device"));
        EXPECT_EQ(1, count(xml, "//showTable"));
    }
    // The selection tests the kinds of the driver named (a container's are
    // its analyser's).
    XCVSFlagSet report;
    report.set(5);
    tcp->setSelectionFlags(report);
    toGEPEDDevice(rs)->setSelectionFlags(report);
    eolico->setSelectionFlags(report);
    const struct {
        XCDriver* driver;
        std::initializer_list<unsigned> bits;
        int result;
    } selections[] = {{tcp, {5}, 1}, {tcp, {0}, 0}, {rs, {5}, 1}, {eolico, {5}, 1}};
    for (const auto& s : selections) {
        SCOPED_TRACE(s.driver->getName().data());
        EXPECT_EQ(s.result, select(s.driver, s.bits));
    }
    // The Eolico callbacks refuse the GEPED drivers and the containers.
    for (XCDriver* other : {rumin, tcp, rs}) {
        XmlDocument out;
        XCString state;
        EXPECT_EQ(0, GEPEDEolicoViewXmlCallback(other, out, XCWString(L"TEXT"), &metrics, XCWString(),
                                                XmlDocument()));
        EXPECT_EQ(0, GEPEDEolicoDeviceStateCallback(other, state));
        SelectionTypeSet report;
        report.set(5);
        EXPECT_EQ(0, GEPEDEolicoVarsSelectionCallback(other, out, report, &metrics, nullptr));
    }
    XmlDocument out;
    EXPECT_EQ(0, GEPEDViewXmlCallback(eolico, out, XCWString(L"TEXT"), &metrics, XCWString(), XmlDocument()));
}

// The energies of GEPEDEolico show factor 0 and three decimals whatever
// their variables say; GEPED's show the variables' own display.
TEST_F(GepedViews, EolicoEnergiesHaveAFixedScale) {
    const struct {
        const char* type;
        const wchar_t* name;
        const char* narrowName;
        const char* factor;
        const char* decimals;
    } cases[] = {{"RUMIN", L"R1", "R1", "2", "1"}, {"GEPEDEOLICO", L"E1", "E1", "0", "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        XCDriver* driver = device(c.type, c.name);
        ASSERT_NE(nullptr, driver);
        XCVSVariable* ae = driver->getVariables()->findVariableByName(L"AE");
        ASSERT_NE(nullptr, ae);
        ae->setDisplayFormat(ae->getUnitsFactor() - 2, 1);
        const std::string name = c.narrowName;
        const std::string cell = "//value[variable/id='" + name + ".AE']/variable/";
        for (const wchar_t* form : {L"TEXT", L"ANALOG"}) {
            const std::string xml = view(driver, form);
            ASSERT_EQ(1, count(xml, "//value[variable/id='" + name + ".AE']"));
            EXPECT_EQ(c.factor, text(xml, cell + "factor"));
            EXPECT_EQ(c.decimals, text(xml, cell + "decimals"));
        }
        drivers.clear();
    }
}

// A status image that is missing or empty: no image element, lamps without
// that image, a document still whole.
TEST_F(GepedViews, MissingOrEmptyStatusImages) {
    engine.root.write("usr/share/telvaro/resources/GEPED-status_on.png", "");
    ::unlink(engine.root.at("usr/share/telvaro/resources/GEPED-status_green.png").c_str());
    XCDriver* rumin = device("RUMIN", L"R1");
    const std::string xml = view(rumin, L"TEXT");
    ASSERT_EQ(1, count(xml, "/varsViewer/image"));
    const std::string grayed = text(xml, "/varsViewer/image/imageId");
    const std::string flagsBox = gepedBox("IDS_32680");
    EXPECT_EQ(9, count(xml, flagsBox + "//condition[not(variable)]//imageId[.='" + grayed + "']"));
    EXPECT_EQ(0, count(xml, flagsBox + "//condition[variable]//imageId"));
    EXPECT_EQ(0, count(xml, gepedBox("IDS_00570") + "//imageId"));
    EXPECT_EQ(20, count(xml, gepedBox("IDS_00570") + "//condition[variable]"));
}

// The paired bars take the limits of their side ("AP", "NAP"): the
// analyser has no three-phase total, so no bar takes three times the
// nominal, the L3 bar included.
TEST_F(GepedViews, PairedBarsTakeTheirSidesLimits) {
    source.text =
        "<viewSetup><check><var>AP</var><nominal>100</nominal><maxW>10</maxW><maxD>20</maxD></check>"
        "<check><var>NAP</var><nominal>50</nominal><maxW>10</maxW><maxD>20</maxD></check></viewSetup>";
    XCDriver* rumin = device("RUMIN", L"R1");
    const std::string xml = view(rumin, L"ANALOG");
    const std::string rows = gepedBox("IDS_24535") + "/vertical/horizontal";
    for (int phase = 1; phase <= 3; ++phase) {
        SCOPED_TRACE(phase);
        const std::string row = rows + "[" + std::to_string(phase + 1) + "]";
        EXPECT_EQ("110.000", text(xml, row + "/bar[1]/zone[1]/begin"));
        EXPECT_EQ("55.000", text(xml, row + "/bar[2]/zone[1]/begin"));
    }
}

// The graph and table buttons in pairs: with only the harmonics, the sags
// and the events, the first row holds two buttons and the second the events
// table centred.
TEST_F(GepedViews, GraphButtonsStandInPairs) {
    XCDriver* rumin = device("RUMIN", L"R1", [](const std::wstring& name) {
        for (const wchar_t* stem : {L"FOV", L"FOA", L"HEVQ", L"VPNOMI", L"VEVQ"})
            if (gepedStartsWith(name, stem))
                return true;
        return name == L"ARMA1" || name == L"ARMV2" || name == L"ARMA2" || name == L"ARMV3";
    });
    const std::string xml = view(rumin, L"TEXT");
    const std::string box = gepedBox("IDS_00217") + "/vertical";
    EXPECT_EQ("gap:50 horizontal:- gap:- horizontal:- gap:50", viewItemSizes(xml, box));
    EXPECT_EQ("gap:- showGraph:50 gap:- showGraph:50 gap:-", viewItemSizes(xml, box + "/horizontal[1]"));
    EXPECT_EQ("gap:- gap:25 showTable:50 gap:25 gap:-", viewItemSizes(xml, box + "/horizontal[2]"));
    EXPECT_EQ("R1.ARMV1 R1.ARMA3", text(xml, box + "/horizontal[1]/showGraph[1]/variable[1]/id") + " " +
                                       text(xml, box + "/horizontal[1]/showGraph[1]/variable[2]/id"));
    EXPECT_EQ(2, count(xml, box + "/horizontal[1]/showGraph[1]/variable"));
    EXPECT_EQ("IDS_33801", text(xml, box + "/horizontal[1]/showGraph[2]/text/*"));
}
