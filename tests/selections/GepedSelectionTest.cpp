// The GEPED and GEPEDEolico variable selections and support variables, on
// the analysers' own drivers and variable tables (and, for the grid edge
// cases, on fixture drivers of chosen variables); the documents are read
// back with xmllint.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "SelectionTestSupport.h"
#include "drivers/containers/XCDriverContainerGEPEDRS.h"
#include "drivers/containers/XCDriverContainerGEPEDTCP.h"
#include "drivers/framework/XCDriverConnectionGSM.h"
#include "drivers/quality_analysers/XCDriverDeviceGEPED.h"
#include "drivers/quality_analysers/XCDriverGSMDeviceGEPED.h"
#include "drivers/quality_analysers/XCDriverVarsDeviceGEPED.h"
#include "drivers/tcp/XCDriverTCPDeviceGEPEDEolico.h"
#include "engine/XCEngineHttpHooks.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVars.h"
#include "model/tables/XCDriverVarsDevice.h"
#include "model/variables/XCVSVariable.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionXmlCreatorGEPED.h"
#include "selections/XCSelectionXmlCreatorGEPEDEolico.h"
#include "selections/XCSupportVariablesGEPED.h"
#include "selections/XCSupportVariablesGEPEDEolico.h"
#include "selections/XCTelvaroFlags.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFasorGraph.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/meters/MeterViews.h"

namespace {

// A GEPED analyser of the variant under a name, with its whole table.
class GepedUnderTest : public XCDriverDeviceGEPED {
public:
    // The name is set before registerName(), which takes no argument and so has to work from the
    // driver's own state. The tests then find this name as the prefix of the variable ids, such as
    // "Rumin.FasDegV12".
    explicit GepedUnderTest(const wchar_t* name, int variant = 0) : XCDriverDeviceGEPED(variant) {
        setName(name);
        registerName();
        setStatus(STATUS_OK);
    }
    // Sets one variable's value by its table name. ASSERT_NE returns from this helper when the
    // name is missing, so the null pointer is not dereferenced, but the calling test carries on
    // after the recorded failure.
    void value(const wchar_t* name, double v) {
        XCVSVariable* variable = getVariables()->findVariableByName(name);
        ASSERT_NE(nullptr, variable) << "no variable";
        variable->setValueDoubleAlias(v);
    }
};

// The GEPEDEolico twin of the class above, with the same helpers. It has a different base class,
// which the refusal tests depend on: each support class and callback must turn down the other's
// analyser.
class GepedEolicoUnderTest : public XCDriverTCPDeviceGEPEDEolico {
public:
    // Same order as in GepedUnderTest: name, registration, then status. There is no variant to
    // choose here.
    explicit GepedEolicoUnderTest(const wchar_t* name) {
        setName(name);
        registerName();
        setStatus(STATUS_OK);
    }
    // As in GepedUnderTest, a missing name fails the test but ends only this helper.
    void value(const wchar_t* name, double v) {
        XCVSVariable* variable = getVariables()->findVariableByName(name);
        ASSERT_NE(nullptr, variable) << "no variable";
        variable->setValueDoubleAlias(v);
    }
};

// Builds a request from bit numbers. The order in which the bits are listed is lost in the set, so
// {7, 12, 6} and {6, 7, 12} ask for the same thing, and any precedence between kinds comes from
// the creator.
SelectionTypeSet requestOf(std::initializer_list<unsigned> bits) {
    SelectionTypeSet set;
    for (unsigned bit : bits)
        set.set(bit);
    return set;
}

// Child steps from the root, so this matches the sheets of the tab at exactly this depth; sheets
// of a tab nested deeper are not counted.
const char* const kSheets = "/varsSelection/horizontal/vertical/tab/sheet";

// The captions of the outer tab's sheets ("3329", "H24"), and their images.
std::vector<std::string> sheetCaptions(const std::string& xml) {
    // Captions come out in document order, which lets the tests compare the order of the sheets as
    // well as their presence.
    std::vector<std::string> out;
    // XPath's count() gives a plain decimal number, which std::stoi can read. With no sheets it is
    // 0 and the result is an empty vector.
    const int count = std::stoi(selectionXpath(xml, std::string("count(") + kSheets + ")"));
    for (int i = 1; i <= count; ++i) {
        // The text element's first child may be a language id or a literal string, and string()
        // reads both alike.
        std::string text =
            selectionXpath(xml, std::string("string(") + kSheets + "[" + std::to_string(i) + "]/text/*[1])");
        // Language ids are reduced to their number: "IDS_00562" loses four characters, and "00562"
        // is read in base ten as 562. Literal captions such as "H24" pass through unchanged.
        if (text.rfind("IDS_", 0) == 0)
            text = std::to_string(std::stoi(text.substr(4)));
        out.push_back(text);
    }
    return out;
}

// The sheet's image: the tests' image files hold their own names.
std::string sheetImage(const std::string& xml, int index) {
    // XPath positions start at 1, so the first sheet has index 1, not 0.
    const std::string base64 = selectionXpath(xml, std::string("string(") + kSheets + "[" +
                                                       std::to_string(index) + "]/image/image64)");
    // SetUp() writes each icon file with its own file name as its content. Decoding the embedded
    // image therefore yields a name such as "SYSTEM-harmonic.png", which shows directly which file
    // was taken.
    const ProgramResult decoded = runProgram({"/usr/bin/base64", "-d"}, base64);
    return decoded.output;
}

// Shared ground of the tests below. The host, hooks and flags last for the whole suite, while the
// metrics and the icon files are made anew for each test. The helpers turn a creator's document, a
// layout or a single widget into XML text that can be queried.
class GepedSelection : public ::testing::Test {
protected:
    // The host is entered before the hooks and flags are created. If that fails, ASSERT_NE returns
    // and both pointers stay null, which the deletes in TearDownTestSuite() accept.
    static void SetUpTestSuite() {
        std::string error;
        SelectionHost* shared = SelectionHost::enter(error);
        ASSERT_NE(shared, nullptr) << error;
        hooks = new XCEngineHttpHooks();
        flags = new XCTelvaroFlags();
    }
    // Undoes the set-up in reverse: flags, hooks, then the host. The pointers are cleared so that
    // nothing can reach the deleted objects afterwards.
    static void TearDownTestSuite() {
        delete flags;
        delete hooks;
        flags = nullptr;
        hooks = nullptr;
        SelectionHost::leave();
    }
    // The metrics need their defaults before a creator or strip receives their address. The icons
    // are placed under the host's root, where the creators find them when they embed a sheet's
    // image.
    void SetUp() override {
        metrics.setupDefault(96, 96, 12);
        std::string error;
        ScratchFolder& root = SelectionHost::enter(error)->root;
        for (const char* image : kGepedIcons)
            root.write(std::string("usr/share/telvaro/resources/") + image, image);
    }
    // The icons leave the shared host with the test, so that the suites
    // after it find the host as they expect it.
    void TearDown() override {
        std::string error;
        ScratchFolder& root = SelectionHost::enter(error)->root;
        for (const char* image : kGepedIcons)
            ::unlink(root.at(std::string("usr/share/telvaro/resources/") + image).c_str());
    }
    // One list serves both SetUp() and TearDown(), so an icon added here is written and removed
    // without further change. A creator that uses a new image needs its file name in this list.
    static constexpr const char* kGepedIcons[] = {"SYSTEM-var_general.png", "SYSTEM-harmonic.png",
                                                  "SYSTEM-graph_line.png", "SYSTEM-events_graph.png"};

    // Runs a whole selection through a fresh creator and document, so that cases do not affect
    // each other. The creator's return value goes out through result, while the text is returned.
    // Well-formedness is checked even when the creator returns 0, since a document with the id and
    // device is still written then.
    template <class Creator>
    std::string build(XCDriver* driver, std::initializer_list<unsigned> bits, int& result) {
        XmlDocument document;
        Creator creator(driver, &metrics);
        result = creator.build(document, requestOf(bits));
        const std::string xml = selectionText(document);
        EXPECT_TRUE(selectionWellFormed(xml)) << xml;
        return xml;
    }

    // The layout (taken over) or the widget in a strip, written under the
    // root "page"; empty for null.
    std::string pageXml(XCDriverLayout* page) {
        // Null becomes an empty string, so a caller's ASSERT_FALSE(xml.empty()) also catches a
        // builder that produced nothing.
        if (page == nullptr)
            return std::string();
        // The layout is deleted once it has been written; the returned text comes from the
        // document, which does not need it. Callers must not use the pointer again.
        XmlDocument document;
        page->writeXml(document.createRoot(L"page"));
        delete page;
        return selectionText(document);
    }
    // Puts a single widget through pageXml(). The widget goes into the strip, which pageXml()
    // deletes, so the caller gives it up as well.
    std::string widgetXml(XCDriverControl* widget) {
        if (widget == nullptr)
            return std::string();
        // This strip is the first "horizontal" below "page" in the tests' paths: a box built alone
        // is found at /page/horizontal/box. A layout passed straight to pageXml() has no such
        // extra level.
        XCDriverLayoutHorizontal* strip = new XCDriverLayoutHorizontal(&metrics);
        strip->addControl(widget, 100, true);
        return pageXml(strip);
    }

    // Static because GoogleTest creates a new fixture object for each test, while these two must
    // outlast the single test.
    static XCEngineHttpHooks* hooks;
    static XCTelvaroFlags* flags;
    // Belongs to the single test. The creators and strips are given its address, so they must not
    // outlive the fixture object.
    XCDriverLayoutMetrics metrics;
};

// Static members that are not inline need a definition outside the class. They stay null until
// SetUpTestSuite() fills them.
XCEngineHttpHooks* GepedSelection::hooks = nullptr;
XCTelvaroFlags* GepedSelection::flags = nullptr;

} // namespace

// Checks which sheets a request brings up, and in which order. Where several kinds are requested,
// one can win outright: bits 7, 12 and 6 together give the single sheet 562, the same sheet
// caption that stands among several for ALL alone.
TEST_F(GepedSelection, RequestKindsChooseTheSheetsInTheirOrder) {
    GepedUnderTest rumin(L"Rumin");
    // The cases are built by aggregate initialization, which keeps the arrays behind the
    // initializer_list members alive as long as the cases. Giving Case a constructor would end
    // that and leave the lists dangling.
    const struct Case {
        const char* what;
        std::initializer_list<unsigned> bits;
        std::vector<std::string> sheets;
        const char* tableImage;
    } cases[] = {
        {"REPORT", {5}, {"3329", "562", "825", "33084", "H24", "STP"}, nullptr},
        {"ALL", {6}, {"3329", "562", "825", "32680", "33084", "H24", "STP"}, nullptr},
        {"EVENT", {2}, {"3329", "32260"}, nullptr},
        {"GARM with TEVE and ALL", {7, 12, 6}, {"562"}, "SYSTEM-harmonic.png"},
        {"GFO", {8}, {"33078"}, "SYSTEM-graph_line.png"},
        {"GDEVQ", {10}, {"32680"}, "SYSTEM-events_graph.png"},
        {"TEVE", {12}, {"32680"}, "SYSTEM-events_graph.png"},
    };
    // The same analyser serves all the cases, so building a selection must leave no trace in the
    // driver that changes the next result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int result = -1;
        const std::string xml = build<XCSelectionXmlCreatorGEPED>(&rumin, c.bits, result);
        EXPECT_EQ(1, result);
        EXPECT_EQ(c.sheets, sheetCaptions(xml)) << xml.substr(0, 2000);
        // A null image means that the case makes no statement about it; the kinds that lead to one
        // table sheet do name the image of that sheet.
        if (c.tableImage != nullptr) {
            EXPECT_EQ(c.tableImage, sheetImage(xml, 1));
        }
        // The device is named as the driver is, and the id must have the form of a GUID in
        // upper-case hex. Its value is not compared.
        EXPECT_EQ("Rumin", selectionXpath(xml, "string(/varsSelection/device)"));
        const std::string id = selectionXpath(xml, "string(/varsSelection/id)");
        EXPECT_TRUE(
            std::regex_match(id, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
            << id;
    }
    // Nothing to offer: the root with id and device alone, and 0.
    for (unsigned only : {0u, 3u, 14u, 13u}) {
        // Each bit is requested alone. Counting the children of the root shows that no empty
        // layout or tab is left behind: the two elements are the id and the device.
        SCOPED_TRACE(only);
        int result = -1;
        const std::string xml = build<XCSelectionXmlCreatorGEPED>(&rumin, {only}, result);
        EXPECT_EQ(0, result);
        EXPECT_EQ("2", selectionXpath(xml, "count(/varsSelection/*)"));
    }
}

// Checks the box of main values on a fixture with chosen variables, so that missing rows and lone
// checks can be provoked. A column's contents are read from the ids held by the multiCheck in its
// heading.
TEST_F(GepedSelection, MainValuesPlaceEachRowUnderItsColumn) {
    SelectionFixtureDriver fixture(L"RUMIN", L"R", new XCDriverVarsDevice());
    // Gives each fixture variable its own code, counting up from 1.
    uint32_t code = 1;
    for (const wchar_t* name : {L"VI1", L"VI2", L"VI3", L"VI12", L"VI23", L"VI31", L"FDV12", L"FDV13", L"VNI",
                                L"HZI", L"AI1", L"FDVI1", L"FDVI2", L"FDVI3", L"ANI"})
        fixture.add(code++, name, {6});
    // Another kind only: not offered.
    fixture.add(code++, L"AI2", {2});
    // The request must be set before a single box is built, because build(), which otherwise
    // receives it, is not called here.
    XCSelectionXmlCreatorGEPED creator(&fixture, &metrics);
    creator.setRequest(requestOf({6}));
    const std::string xml = widgetXml(creator.buildMainValuesBox());
    ASSERT_FALSE(xml.empty());
    // The second row of the box holds the column headings, each a multiCheck that lists the ids
    // below it.
    const std::string header = "/page/horizontal/box/vertical/horizontal[2]/horizontal";
    // Collects the ids of one column, each followed by a space, in row order. The text id is
    // formed as "IDS_00" plus the number, so this works for three-digit ids: 153 becomes
    // IDS_00153.
    const auto column = [&](int id) {
        std::string ids;
        const std::string check =
            header + "/multiCheck[text/textId='IDS_00" + std::to_string(id) + "']/check";
        const int count = std::stoi(selectionXpath(xml, "count(" + check + ")"));
        for (int i = 1; i <= count; ++i)
            ids += selectionXpath(xml, "string(" + check + "[" + std::to_string(i) + "])") + " ";
        return ids;
    };
    // The phase in the name decides the column, not the order of adding. VI12 stands under the
    // first heading, VI23 under the second and VI31 under the third, while FDV12 and FDV13 fill
    // the second and third, leaving the first without an entry in their row. VNI and ANI go to the
    // fourth.
    EXPECT_EQ("R.VI1 R.VI12 R.HZI R.AI1 R.FDVI1 ", column(153)) << xml;
    EXPECT_EQ("R.VI2 R.VI23 R.FDV12 R.FDVI2 ", column(154));
    EXPECT_EQ("R.VI3 R.VI31 R.FDV13 R.FDVI3 ", column(155));
    EXPECT_EQ("R.VNI R.ANI ", column(156));
    // The angles of the currents are offered under their table names; the
    // frequency's row has its check under L1 and gaps elsewhere.
    EXPECT_EQ(
        "3", selectionXpath(xml, "count(//horizontal[multiCheck/text/textId='IDS_33019']/horizontal/check)"));
    // A row has four places. With one check for the frequency, three gaps of size 25 keep the
    // columns aligned.
    EXPECT_EQ("3",
              selectionXpath(
                  xml, "count(//horizontal[multiCheck/text/textId='IDS_00135']/horizontal/gap[size=25])"));
    EXPECT_EQ(
        "R.HZI",
        selectionXpath(xml, "string(//horizontal[multiCheck/text/textId='IDS_00135']/horizontal/check/id)"));
    // A row of which nothing is offered is left out; the one offered
    // current stands alone in its row.
    EXPECT_EQ(
        "1", selectionXpath(xml, "count(//horizontal[multiCheck/text/textId='IDS_00160']/horizontal/check)"));
    // AI2 was added for kind 2, so the request for kind 6 passes it over. That is why the row of
    // currents above has one check, although two of its variables exist.
    EXPECT_EQ("0", selectionXpath(xml, "count(//multiCheck[text/textId='IDS_00347'])"));
}

// Checks how the harmonic orders are spread over the grids when their number does not divide by
// three.
TEST_F(GepedSelection, HarmonicOrdersFillThreeGridsPaddedWithEmptyLines) {
    // 49 voltage orders (2 to 50) on L1, L2 and L3; order 1 missing.
    SelectionFixtureDriver fixture(L"RUMIN", L"H", new XCDriverVarsDevice());
    // The loops below add 49 * 3 = 147 variables with consecutive codes from 100, one for each
    // order and phase.
    uint32_t code = 100;
    for (int order = 2; order <= 50; ++order)
        for (int phase = 1; phase <= 3; ++phase)
            fixture.add(code++, (L"ARM" + std::to_wstring(order) + L"V" + std::to_wstring(phase)).c_str(),
                        {5});
    XCSelectionXmlCreatorGEPED creator(&fixture, &metrics);
    creator.setRequest(requestOf({5}));
    // With true the columns are built from the ARMnVp names of the voltages; the next test passes
    // false for the ARMnAp names of the currents.
    const std::string xml = pageXml(creator.buildHarmonicColumns(true));
    ASSERT_FALSE(xml.empty());
    // Three grids of 17 lines (51 = 49 + 2 empty), each with its own
    // select-all holding its rows' ids.
    EXPECT_EQ("3", selectionXpath(xml, "count(/page/horizontal/vertical)"));
    // The orders fill one grid before the next begins: 17, 17 and 15 make 49. Dealing them out row
    // by row would give 17, 16 and 16 instead, so the counts below also fix the direction of
    // filling.
    for (int g = 1; g <= 3; ++g) {
        SCOPED_TRACE(g);
        const std::string grid = "/page/horizontal/vertical[" + std::to_string(g) + "]";
        // The first two horizontals of a grid are headings, hence the 2 taken off; the first order
        // stands in horizontal[3].
        const int rows = std::stoi(selectionXpath(xml, "count(" + grid + "/horizontal)")) - 2;
        const int gaps = std::stoi(selectionXpath(xml, "count(" + grid + "/gap)"));
        // gap 50, S after header 1, one S per line, gap 50; the empty lines
        // are gaps of row height.
        EXPECT_EQ(g < 3 ? 17 : 15, rows);
        // Grids 1 and 2 have 2 + 1 + 17 = 20 gaps. The third has 22, because its two empty lines
        // are gaps as well and still have their separators.
        EXPECT_EQ(g < 3 ? 2 + 1 + 17 : 2 + 1 + 17 + 2, gaps);
        // The select-all holds three ids per order, so 51 in a full grid and 45 in the last. The
        // empty lines add none.
        EXPECT_EQ(std::to_string(3 * rows),
                  selectionXpath(xml, "count(" + grid +
                                          "/horizontal[1]/multiCheck[text/textId='IDS_00183']/check)"));
    }
    // Order 1 is not in the fixture, so the first line carries the caption "2": lines are numbered
    // by the order itself, not by their position.
    EXPECT_EQ("2", selectionXpath(
                       xml, "string(/page/horizontal/vertical[1]/horizontal[3]/multiCheck/text/textStr)"));
}

// Checks that the L1 variable alone decides whether an order gets a row. The fixture holds one
// order with nothing but L1 and another with nothing but L2.
TEST_F(GepedSelection, HarmonicRowTakesAllPhasesWhenTheFirstQualifies) {
    SelectionFixtureDriver fixture(L"RUMIN", L"H", new XCDriverVarsDevice());
    fixture.add(10, L"ARM1A1", {5});
    fixture.add(11, L"ARM3A2", {5});
    XCSelectionXmlCreatorGEPED creator(&fixture, &metrics);
    creator.setRequest(requestOf({5}));
    const std::string xml = pageXml(creator.buildHarmonicColumns(false));
    ASSERT_FALSE(xml.empty());
    // Order 1 only (its L1 qualifies), captioned 816, with all three ids;
    // order 3 is left out (its L1 does not exist).
    EXPECT_EQ("3", selectionXpath(xml, "count(//multiCheck[text/textId='IDS_00816']/check)"));
    // ARM1A3 was never added to the fixture. Its id is there because the row forms the ids of all
    // three phases once L1 has qualified.
    EXPECT_EQ("H.ARM1A3", selectionXpath(xml, "string(//multiCheck[text/textId='IDS_00816']/check[3])"));
    EXPECT_EQ("0", selectionXpath(xml, "count(//check[id='H.ARM3A2'])"));
}

// Checks the split of the digital inputs into two columns, using input numbers with holes in them.
TEST_F(GepedSelection, DigitalInputsShareLinesLeftAndRight) {
    SelectionFixtureDriver fixture(L"RUMIN", L"D", new XCDriverVarsDevice());
    // The codes equal the input numbers here, and DI names are made from the same numbers.
    for (int n : {1, 2, 4, 5, 9, 12, 20})
        fixture.add(static_cast<uint32_t>(n), (L"DI" + std::to_wstring(n)).c_str(), {2});
    XCSelectionXmlCreatorGEPED creator(&fixture, &metrics);
    creator.setRequest(requestOf({2}));
    const std::string xml = widgetXml(creator.buildDigitalInputsBox());
    ASSERT_FALSE(xml.empty());
    const std::string left = "/page/horizontal/box/horizontal/vertical[1]";
    const std::string right = "/page/horizontal/box/horizontal/vertical[2]";
    // Inputs 1, 2, 4 and 5 stand on the left; 9, 12 and 20 on the right. The lone vertical on the
    // right makes up the fourth item, so that both sides count four.
    EXPECT_EQ("4", selectionXpath(xml, "count(" + left + "/check)"));
    EXPECT_EQ("3", selectionXpath(xml, "count(" + right + "/check)"));
    EXPECT_EQ("1", selectionXpath(xml, "count(" + right + "/vertical)"));
    // The first check on the right is input 9. Its id carries the driver's prefix, while its
    // caption is the bare number.
    EXPECT_EQ("D.DI9", selectionXpath(xml, "string(" + right + "/check[1]/id)"));
    EXPECT_EQ("9", selectionXpath(xml, "string(" + right + "/check[1]/text/textStr)"));
}

// Checks the caption of a flicker input, where a text from the language table is used as a format
// and " - Pst" is added to it.
TEST_F(GepedSelection, FlickerInputCaptionFillsTheLanguageTextSafely) {
    SelectionFixtureDriver fixture(L"RUMIN", L"F", new XCDriverVarsDevice());
    // Both digits of the name matter: the 2 puts the check in the middle column, and the 4 is the
    // input number that appears in "Input 4 - Pst".
    fixture.add(1, L"PST2DI4", {5});
    std::string error;
    ScratchFolder& root = SelectionHost::enter(error)->root;
    // The language text of an input is a format for its number; one whose
    // conversions do not fit the number is shown as it is written, never
    // filled from beyond the one parameter.
    const struct {
        const char* text;
        const char* caption;
    } cases[] = {{"Input %d", "Input 4 - Pst"}, {"%s %d %n%s", "%s %d %n%s - Pst"}};
    // Each case loads its own language table with one entry, so the caption depends on that
    // entry's text alone. In the second case the text comes out unfilled, with just " - Pst"
    // added.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ScratchFolder lang;
        // The text goes into the JSON as it stands, so a new case must not contain quotes or
        // backslashes.
        lang.write("lang.json",
                   std::string("{\"entries\": [{\"id\": 32066, \"text\": \"") + c.text + "\"}]}");
        // The script turns the entries into the table file. It is written under the shared host's
        // root, and loadLanguageTable() below names it by its path from that root.
        const ProgramResult made =
            runProgram({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/make_stc.py",
                        root.at("lang.stc"), lang.read("lang.json")});
        ASSERT_EQ(0, made.exitCode) << made.output;
        ASSERT_TRUE(loadLanguageTable("/lang.stc", nullptr));
        XCSelectionXmlCreatorGEPED creator(&fixture, &metrics);
        creator.setRequest(requestOf({5}));
        const std::string xml = widgetXml(creator.buildFlickerInputsBox());
        ASSERT_FALSE(xml.empty());
        // One row holding the one id, its L1 and L3 places gaps.
        const std::string row = "//horizontal[multiCheck/text/textStr and multiCheck/check='F.PST2DI4']";
        EXPECT_EQ("1", selectionXpath(xml, "count(" + row + "/multiCheck/check)")) << xml;
        EXPECT_EQ("F.PST2DI4", selectionXpath(xml, "string(" + row + "/horizontal/check/id)"));
        EXPECT_EQ("2", selectionXpath(xml, "count(" + row + "/horizontal/gap[size>0])"));
        EXPECT_EQ(c.caption, selectionXpath(xml, "string(" + row + "/multiCheck/text/textStr)"));
    }
    loadLanguageTable("/absent.stc", nullptr);
}

// Checks the twin's choice of sheets, which differs from the GEPED's. EVENT, for instance, gives
// the single sheet 3329 here, where the GEPED adds 32260.
TEST_F(GepedSelection, EolicoSheetsAndItsMainValuesRow) {
    GepedEolicoUnderTest eolico(L"Eolico");
    // As in the GEPED's table of cases, this must stay an aggregate so that the bit lists remain
    // valid.
    const struct Case {
        const char* what;
        std::initializer_list<unsigned> bits;
        std::vector<std::string> sheets;
        const char* image;
    } cases[] = {
        {"ALL and GARM", {6, 7}, {"562"}, "SYSTEM-harmonic.png"},
        {"GXFO", {15}, {"33078"}, "SYSTEM-graph_line.png"},
        {"TEVE and ALL", {12, 6}, {"32680"}, "SYSTEM-events_graph.png"},
        {"EVENT", {2}, {"3329"}, "SYSTEM-var_general.png"},
        // The analyser's distortion factors serve EVENT and SCADA only, so
        // its flicker and distortion sheet stays empty.
        {"REPORT", {5}, {"3329", "562"}, "SYSTEM-var_general.png"},
    };
    // Here the first sheet's image is compared in every case, so there is no null to allow for.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int result = -1;
        const std::string xml = build<XCSelectionXmlCreatorGEPEDEolico>(&eolico, c.bits, result);
        EXPECT_EQ(1, result);
        EXPECT_EQ(c.sheets, sheetCaptions(xml));
        EXPECT_EQ(c.image, sheetImage(xml, 1));
    }
    int result = -1;
    // The comma operator runs build() to its end before result is read. Passing both as separate
    // arguments would leave that order open.
    EXPECT_EQ(0, (build<XCSelectionXmlCreatorGEPEDEolico>(&eolico, {13}, result), result));

    // The HXEVQ row (offered for ALL) ends the main-values box, its check
    // in the III column.
    const std::string xml = build<XCSelectionXmlCreatorGEPEDEolico>(&eolico, {6}, result);
    // The parentheses make [1] pick the first such box in the whole document. Without them it
    // would pick the first one under each parent.
    const std::string box = "(//box[text/textId='IDS_00825'])[1]/vertical";
    const std::string last = box + "/horizontal[last()]";
    // The caption has three parts: a language id, the literal " - " and a second language id. They
    // are read one at a time, because string() on the whole text would run them together.
    EXPECT_EQ("IDS_32680", selectionXpath(xml, "string(" + last + "/multiCheck/text/*[1])"));
    EXPECT_EQ(" - ", selectionXpath(xml, "string(" + last + "/multiCheck/text/*[2])"));
    EXPECT_EQ("IDS_32209", selectionXpath(xml, "string(" + last + "/multiCheck/text/*[3])"));
    EXPECT_EQ("Eolico.HXEVQ", selectionXpath(xml, "string(" + last + "/horizontal/check[1]/id)"));
    // One check and three gaps make up the four places of the row.
    EXPECT_EQ("3", selectionXpath(xml, "count(" + last + "/horizontal/gap[size=25])"));
    // The same id must also end the list of the III heading, or selecting that whole column would
    // miss this row.
    EXPECT_EQ("Eolico.HXEVQ",
              selectionXpath(
                  xml, "string(" + box +
                           "/horizontal[2]/horizontal/multiCheck[text/textId='IDS_00156']/check[last()])"));
}

// Checks that the fourth column is still headed III when no variable falls into it.
TEST_F(GepedSelection, EolicoHarmonicAndWaveformSheetHasFourColumns) {
    GepedEolicoUnderTest eolico(L"Eolico");
    // The analyser's rates (bit 7) and wave forms (bit 15) have three
    // phases: the III column stays empty.
    const struct {
        unsigned bit;
        const char* first;
        const char* second;
    } cases[] = {{7, "Eolico.ARMA1", "Eolico.ARMV1"}, {15, "Eolico.FOXV1", "Eolico.FOXA1"}};
    // The leading quantity depends on the kind: for bit 7 the current comes first, for bit 15 the
    // voltage.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bit);
        int result = -1;
        const std::string xml = build<XCSelectionXmlCreatorGEPEDEolico>(&eolico, {c.bit}, result);
        ASSERT_EQ(1, result);
        for (const char* header : {"L1", "L2", "L3", "III"})
            EXPECT_EQ("1",
                      selectionXpath(xml, std::string("count(//multiCheck[text/textStr='") + header + "'])"))
                << header;
        // Each phase heading holds two ids, one of voltage and one of current. The select-all
        // therefore counts 3 * 2 = 6, with nothing from III.
        EXPECT_EQ("2", selectionXpath(xml, "count(//multiCheck[text/textStr='L1']/check)"));
        EXPECT_EQ(c.first, selectionXpath(xml, "string(//multiCheck[text/textStr='L1']/check[1])"));
        EXPECT_EQ(c.second, selectionXpath(xml, "string(//multiCheck[text/textStr='L1']/check[2])"));
        EXPECT_EQ("0", selectionXpath(xml, "count(//multiCheck[text/textStr='III']/check)"));
        EXPECT_EQ("6", selectionXpath(xml, "count(//multiCheck[text/textId='IDS_00183']/check)"));
    }
}

// ---- support variables ----

TEST_F(GepedSelection, SupportVariablesWriteTheAnglesThatExist) {
    // One analyser goes through all the cases, so what a case sets on its variables is still there
    // when the next begins.
    GepedUnderTest rumin(L"Rumin");
    // Values of FDVI1, FDV12, FDVI2, FDV13, FDVI3 (NaN: not there).
    const double none = std::nan("");
    // The written angles are negated sums. In the first case VI2 is -(120 + 5.5) = -125.50 and VI3
    // is -(240 - 2.25) = -237.75. A current of the second or third phase thus needs its voltage
    // angle too, and is left out when that is missing. V11, the reference, has the fixed text
    // "0.0" and appears once at least one other angle is written.
    const struct Case {
        const char* what;
        double fdvi1, fdv12, fdvi2, fdv13, fdvi3;
        const char* expected;
    } cases[] = {
        {"all", 10.0, 120.0, 5.5, 240.0, -2.25,
         "<variable><id>Rumin.FasDegVI1</id><text><textValue><value>-10.00</value></textValue></text></"
         "variable>"
         "<variable><id>Rumin.FasDegV12</id><text><textValue><value>-120.00</value></textValue></text></"
         "variable>"
         "<variable><id>Rumin.FasDegVI2</id><text><textValue><value>-125.50</value></textValue></text></"
         "variable>"
         "<variable><id>Rumin.FasDegV13</id><text><textValue><value>-240.00</value></textValue></text></"
         "variable>"
         "<variable><id>Rumin.FasDegVI3</id><text><textValue><value>-237.75</value></textValue></text></"
         "variable>"
         "<variable><id>Rumin.FasDegV11</id><text><textValue><value>0.0</value></textValue></text></"
         "variable>"},
        {"zero angle negated", 0.0, none, none, none, none,
         "<variable><id>Rumin.FasDegVI1</id><text><textValue><value>-0.00</value></textValue></text></"
         "variable>"
         "<variable><id>Rumin.FasDegV11</id><text><textValue><value>0.0</value></textValue></text></"
         "variable>"},
        {"voltage without current", none, 120.0, none, none, none,
         "<variable><id>Rumin.FasDegV12</id><text><textValue><value>-120.00</value></textValue></text></"
         "variable>"
         "<variable><id>Rumin.FasDegV11</id><text><textValue><value>0.0</value></textValue></text></"
         "variable>"},
        {"current without its voltage", none, none, 7.0, 240.0, none,
         "<variable><id>Rumin.FasDegV13</id><text><textValue><value>-240.00</value></textValue></text></"
         "variable>"
         "<variable><id>Rumin.FasDegV11</id><text><textValue><value>0.0</value></textValue></text></"
         "variable>"},
        {"none", none, none, none, none, none, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wchar_t* names[5] = {L"FDVI1", L"FDV12", L"FDVI2", L"FDV13", L"FDVI3"};
        const double values[5] = {c.fdvi1, c.fdv12, c.fdvi2, c.fdv13, c.fdvi3};
        // Each case sets the enabled state of all five variables, both on and off. Skipping one
        // would let the state of the case before leak in.
        for (int i = 0; i < 5; ++i) {
            XCVSVariable* v = rumin.getVariables()->findVariableByName(names[i]);
            ASSERT_NE(nullptr, v);
            // A variable the device does not have is one that is disabled.
            v->setEnabled(!std::isnan(values[i]));
            if (!std::isnan(values[i]))
                v->setValueDoubleAlias(values[i]);
        }
        // The old content must be replaced, not extended. The last case shows it most plainly,
        // since an empty text is expected there.
        XCString out("old");
        XCSupportVariablesGEPED support;
        EXPECT_EQ(1, support.writeDeviceState(&rumin, out));
        // The text is taken by its length rather than up to a terminator, so stray characters at
        // the end would show up as a difference.
        EXPECT_EQ(std::string(c.expected), std::string(out.data(), static_cast<size_t>(out.length())));
    }
}

// A refusal returns 0 and must leave the caller's string as it was, both for a driver of the wrong
// class and for null.
TEST_F(GepedSelection, SupportVariablesRefuseOtherModels) {
    GepedUnderTest rumin(L"Rumin");
    GepedEolicoUnderTest eolico(L"Eolico");
    // Gives the twin an angle to write, for the part of the test that expects success.
    eolico.value(L"FDV12", 120.0);
    XCString out("untouched");
    XCSupportVariablesGEPED geped;
    EXPECT_EQ(0, geped.write(&eolico, out));
    EXPECT_EQ(0, geped.write(nullptr, out));
    XCSupportVariablesGEPEDEolico wind;
    EXPECT_EQ(0, wind.write(&rumin, out));
    // Checked after the three refusals together, so a change made by any of them would be seen.
    EXPECT_EQ(std::string("untouched"), out.data());
    // The twin writes the angles, never a GSM state.
    EXPECT_EQ(1, wind.writeDeviceState(&eolico, out));
    EXPECT_NE(nullptr, std::strstr(out.data(), "<id>Eolico.FasDegV12</id>"));
    EXPECT_EQ(nullptr, std::strstr(out.data(), "GSM"));
    EXPECT_EQ(nullptr, wind.buildGsmStatusCondition());
}

// Two inputs decide the value: state 2 becomes 10000 when the status is 34 or 4, but stays 2 with
// status 1. States 0, 1 and 3 pass unchanged, even with status 34.
TEST_F(GepedSelection, GsmStatusShowsTheLineStateOr10000WhileTheDeviceIsNotAnswering) {
    const struct {
        int status, state, shown;
    } cases[] = {{1, 2, 2}, {34, 2, 10000}, {4, 2, 10000}, {1, 3, 3}, {34, 3, 3}, {34, 0, 0}, {1, 1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, XCSupportVariablesGEPED::gsmStatusValue(c.status, c.state))
            << c.status << " " << c.state;
}

// Follows one line through its states and reads each back from the written variables. The device
// must sit on the line to have a state to report, and a wired GEPED on the same line must report
// none.
TEST_F(GepedSelection, GsmDeviceWritesItsLineState) {
    XCDriverGSMDeviceGEPED device(0, 0);
    device.setName(L"Gsm");
    device.setId(L"G1");
    device.registerName();
    device.setStatus(XCDriver::STATUS_OK);
    GepedUnderTest wired(L"Wired");
    wired.setId(L"W1");
    XCDriverConnectionGSM line;
    line.addChild(&device);
    line.addChild(&wired);
    // The output is a run of variable elements without a common parent. It is wrapped in
    // "deviceState" because an XML document needs a single root. The looked-up id begins with
    // "Gsm", the name of the device used here.
    const auto status = [](XCDriver* driver) {
        XCString out;
        XCSupportVariablesGEPED support;
        EXPECT_EQ(1, support.writeDeviceState(driver, out));
        const std::string xml =
            "<deviceState>" + std::string(out.data(), static_cast<size_t>(out.length())) + "</deviceState>";
        return selectionXpath(xml, "string(//variable[id='" + std::string(driver == nullptr ? "" : "Gsm") +
                                       ".GSM_CONNECTION_STATUS']/text/textValue/value)");
    };
    // The line as created (0), without a modem connection (1), closed (3).
    EXPECT_EQ("0", status(&device));
    // The line is reserved before it is opened. open() then returns 0, since there is no modem,
    // and the state read afterwards is 1 rather than the initial 0.
    ASSERT_EQ(1, line.reserve(nullptr, "test"));
    EXPECT_EQ(0, line.open());
    EXPECT_EQ("1", status(&device));
    line.close();
    EXPECT_EQ("3", status(&device));
    // A GEPED that is not a GSM device writes no state, even on the line.
    XCString out;
    XCSupportVariablesGEPED support;
    // The call still succeeds, because the angles do not depend on the line; only the GSM variable
    // is absent.
    ASSERT_EQ(1, support.write(&wired, out));
    EXPECT_EQ(nullptr, std::strstr(out.data(), "GSM"));
    // A GSM device on no line: none either.
    line.removeChild(&device);
    // Leaving the line takes away the state, not the success of the call.
    ASSERT_EQ(1, support.write(&device, out));
    EXPECT_EQ(nullptr, std::strstr(out.data(), "GSM"));
    // The line was declared last and is therefore destroyed first. Both devices live on the stack
    // and have left it by then.
    line.removeChild(&wired);
}

// Checks which phasors are drawn for a phase argument, and what remains when angles are missing.
TEST_F(GepedSelection, PhasorGraphDrawsTheSelectedPhases) {
    GepedUnderTest rumin(L"Rumin");
    XCSupportVariablesGEPED support;
    ASSERT_EQ(1, support.setDevice(&rumin));
    // The argument counts phases from 0, so 1 selects the second phase, with the angles V12 and
    // VI2. The value 3 selects all three phases.
    const std::string one = widgetXml(support.buildPhasorGraph(1));
    EXPECT_EQ("2", selectionXpath(one, "count(//fasorGraph/fasor)")) << one;
    EXPECT_EQ("Rumin.FasDegV12", selectionXpath(one, "string(//fasorGraph/fasor[1]/degrees)"));
    EXPECT_EQ("Rumin.FasDegVI2", selectionXpath(one, "string(//fasorGraph/fasor[2]/degrees)"));
    EXPECT_EQ("2", selectionXpath(one, "count(//fasorGraph/fixedFasor)"));
    EXPECT_EQ("III -", selectionXpath(one, "string(//fasorGraph/legendQ3/text/textStr)"));
    const std::string all = widgetXml(support.buildPhasorGraph(3));
    // Three voltages are followed by three currents: the first phasor takes its module from VI1,
    // the sixth from AI3.
    EXPECT_EQ("6", selectionXpath(all, "count(//fasorGraph/fasor)"));
    EXPECT_EQ("Rumin.VI1", selectionXpath(all, "string(//fasorGraph/fasor[1]/module)"));
    EXPECT_EQ("Rumin.AI3", selectionXpath(all, "string(//fasorGraph/fasor[6]/module)"));

    // Currents but no FDV12: the current phasors alone; neither: none.
    rumin.getVariables()->findVariableByName(L"FDV12")->setEnabled(false);
    // Losing the one angle FDV12 removes all three voltage phasors, so the first phasor is now a
    // current.
    const std::string currents = widgetXml(support.buildPhasorGraph(3));
    EXPECT_EQ("3", selectionXpath(currents, "count(//fasorGraph/fasor)"));
    EXPECT_EQ("Rumin.FasDegVI1", selectionXpath(currents, "string(//fasorGraph/fasor[1]/degrees)"));
    rumin.getVariables()->findVariableByName(L"FDVI2")->setEnabled(false);
    // With FDVI2 disabled too, the currents go the same way. The builder returns null here, so
    // there is nothing to delete.
    EXPECT_EQ(nullptr, support.buildPhasorGraph(3));
    // The fixture driver is given L"RUMIN" like a real analyser but is not of the GEPED class, and
    // attach() turns it down.
    SelectionFixtureDriver fixture(L"RUMIN", L"C", new XCDriverVarsDevice());
    EXPECT_EQ(0, support.attach(&fixture));
}

TEST_F(GepedSelection, GsmConditionShowsEachLineState) {
    GepedUnderTest rumin(L"Rumin");
    XCSupportVariablesGEPED support;
    ASSERT_EQ(1, support.attach(&rumin));
    // The pointer is owned here until the conditions have been counted, so a failing assertion
    // does not leak the widget.
    std::unique_ptr<XCDriverControlCondition> widget(support.buildGsmStateCondition());
    ASSERT_NE(nullptr, widget);
    ASSERT_EQ(5u, widget->getConditions().size());
    // release() hands the widget to widgetXml(), which deletes it with its strip. Passing get()
    // instead would delete it twice.
    const std::string xml = widgetXml(widget.release());
    EXPECT_TRUE(selectionWellFormed(xml));
    EXPECT_NE(std::string::npos, xml.find("Rumin.GSM_CONNECTION_STATUS")) << xml;
    EXPECT_NE(std::string::npos, xml.find("IDS_35737"));
    EXPECT_NE(std::string::npos, xml.find("IDS_00605"));
}

// ---- the callbacks ----

TEST_F(GepedSelection, CallbacksFindTheAnalyserBehindTheDriver) {
    GepedUnderTest rumin(L"Rumin");
    GepedEolicoUnderTest eolico(L"Eolico");
    // Both analysers get an angle, so that the device state callbacks below have something to
    // write.
    rumin.value(L"FDV12", 120.0);
    eolico.value(L"FDV12", 120.0);
    // The analysers' own selection kinds (set at start).
    XCVSFlagSet kinds;
    // Bits 0, 3, 13 and 14 are left out. Bit 0 is the MAXMIN kind that is refused alone below, yet
    // does no harm beside ALL, which is in the set.
    for (int bit : {2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15})
        kinds.set(static_cast<size_t>(bit));
    rumin.setSelectionFlags(kinds);
    eolico.setSelectionFlags(kinds);
    // The two selection callbacks have the same signature, so one table can try each of them with
    // either analyser.
    const struct Case {
        const char* what;
        int (*callback)(XCDriver*, XmlDocument&, const SelectionTypeSet&, const XCDriverLayoutMetrics*,
                        const wchar_t*);
        XCDriver* driver;
        std::initializer_list<unsigned> bits;
        int expected;
    } cases[] = {
        {"GEPED REPORT alone passes", &GEPEDVarsSelectionCallback, &rumin, {5}, 1},
        {"GEPED MAXMIN alone is refused", &GEPEDVarsSelectionCallback, &rumin, {0}, 0},
        {"GEPED MAXMIN beside ALL takes the plain road", &GEPEDVarsSelectionCallback, &rumin, {0, 6}, 1},
        {"GEPED refuses the twin", &GEPEDVarsSelectionCallback, &eolico, {5}, 0},
        {"twin REPORT", &GEPEDEolicoVarsSelectionCallback, &eolico, {5}, 1},
        {"twin refuses GEPED", &GEPEDEolicoVarsSelectionCallback, &rumin, {5}, 0},
    };
    // Each call gets a new document, so the result of a refused request cannot be mixed with that
    // of an earlier one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmlDocument document;
        EXPECT_EQ(c.expected, c.callback(c.driver, document, requestOf(c.bits), &metrics, L""));
    }
    // The device state callbacks make the same distinction: each accepts its own class of analyser
    // and returns 0 for the other.
    XCString out;
    EXPECT_EQ(1, GEPEDDeviceStateCallback(&rumin, out));
    EXPECT_NE(nullptr, std::strstr(out.data(), "Rumin.FasDegV12"));
    EXPECT_EQ(0, GEPEDDeviceStateCallback(&eolico, out));
    EXPECT_EQ(0, GEPEDEolicoDeviceStateCallback(&rumin, out));
    EXPECT_EQ(1, GEPEDEolicoDeviceStateCallback(&eolico, out));
    // The conversions pass null through as null, so a caller can test their result alone.
    EXPECT_EQ(nullptr, toGEPEDEolicoDevice(nullptr));
    EXPECT_EQ(nullptr, toGEPEDDevice(nullptr));
}
