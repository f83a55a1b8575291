/*
 * The tests fill small fixture drivers with named, coded variables, ask a selection creator for
 * its XML, and check the result by XPath or against a stored golden. A variable reaches a
 * selection through its kind bits: the test gives it bits when adding it, and kinds() builds the
 * set that the request asks for. The first group checks the contract that chooses between a normal
 * creator, a max/min creator and none; the later groups take the creators by device family. One
 * host root is shared by the whole suite, and SetUp writes the check images again before each test
 * because some tests delete one. Helpers such as addBokos or addRopod build a complete device, and
 * the expected counts follow from their loops.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "drivers/energy_meters/XCDriverVarsDeviceSUKUS.h"
#include "model/tables/XCDriverVarsDevice.h"
#include "engine/XCEngineHttpHooks.h"
#include "engine/XCTelvaroSetup.h"
#include "foundation/sys/CoreException.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/packVariableCode.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionBoxForm.h"
#include "selections/XCSelectionCallbackContract.h"
#include "selections/XCSelectionXmlCreatorJOFOR.h"
#include "selections/XCSelectionXmlCreatorMAMON.h"
#include "selections/XCSelectionXmlCreatorMaxMinSUKUS.h"
#include "selections/XCSelectionXmlCreatorMaxMinVAGAR.h"
#include "selections/XCSelectionXmlCreatorBOKOS.h"
#include "selections/XCSelectionXmlCreatorMaxMinBOKOS.h"
#include "selections/XCSelectionXmlCreatorMaxMinROPOD.h"
#include "selections/XCSelectionXmlCreatorMaxMinVEBOX.h"
#include "selections/XCSelectionXmlCreatorROPOD.h"
#include "selections/XCSelectionXmlCreatorVEBOX.h"
#include "selections/XCSupportVariablesRegulator.h"
#include "drivers/framework/ModelRegistry.h"
#include "selections/XCSelectionXmlCreatorNALAS.h"
#include "selections/XCSelectionXmlCreatorSUKUS.h"
#include "selections/XCSelectionXmlCreatorVAGAR.h"
#include "selections/XCTelvaroFlags.h"
#include "support/ScratchFolder.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "selections/SelectionTestSupport.h"

namespace {

// Request kinds by bit.
SelectionTypeSet kinds(std::initializer_list<unsigned> bits) {
    SelectionTypeSet set;
    // The order of the bits in the list is irrelevant and a repeated bit changes nothing:
    // kinds({0, 2}) and kinds({2, 0}) ask for the same two kinds.
    for (unsigned bit : bits)
        set.set(bit);
    return set;
}

// A host root with the check images (unless told otherwise), the set-up
// that finds them, the image loader and the selection-type masks.
class SelectionCreators : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. A failed enter() makes the assertion return at
    // once, so host and setup stay null and hooks and flags are not created; SetUp relies on that
    // null setup to stop a test before it touches the host.
    static void SetUpTestSuite() {
        std::string error;
        SelectionHost* shared = SelectionHost::enter(error);
        ASSERT_NE(shared, nullptr) << error;
        host = &shared->root;
        setup = shared->setup;
        hooks = new XCEngineHttpHooks();
        flags = new XCTelvaroFlags();
    }
    // Takes down in the reverse order of the set-up: the two objects made with new are deleted
    // here, while host points into the shared SelectionHost and is only cleared. leave() comes
    // last, when no static pointer refers to the host any more. After a failed set-up the deletes
    // act on null pointers, which C++ allows.
    static void TearDownTestSuite() {
        delete flags;
        delete hooks;
        flags = nullptr;
        hooks = nullptr;
        setup = nullptr;
        host = nullptr;
        SelectionHost::leave();
    }

    // The null check has to come first, because host is set together with setup and is used on the
    // next line; a fatal failure here keeps the test body from running. Both images are written
    // again for each test, so a test may remove one without harming the next. The metrics belong
    // to the fixture object, which gtest creates afresh per test.
    void SetUp() override {
        ASSERT_NE(setup, nullptr);
        host->write("usr/share/telvaro/resources/SYSTEM-check.png", "check-image-bytes");
        host->write("usr/share/telvaro/resources/SYSTEM-uncheck.png", "uncheck-image-bytes");
        metrics.setupDefault(76, 76, 10);
    }

    // Deletes one image below the host root and ignores the result of unlink, so a name that is
    // not there passes silently. It is static because it needs only the shared host. A call must
    // stand before createXml to have an effect on the document, and the next SetUp brings the file
    // back.
    static void removeImage(const char* name) {
        ::unlink(host->at(std::string("usr/share/telvaro/resources/") + name).c_str());
    }

    // These four are static because SetUpTestSuite runs before any fixture object exists. The host
    // folder is shared by the tests, so a file that one test writes there, such as a status image,
    // is still there for the tests after it.
    static ScratchFolder* host;
    static XCTelvaroSetup* setup;
    static XCEngineHttpHooks* hooks;
    static XCTelvaroFlags* flags;
    XCDriverLayoutMetrics metrics;
    // A scratch folder of the single test, apart from the shared host. The language test keeps its
    // JSON source here and only the finished table goes below the host root. Several tests declare
    // a local root, which hides this member.
    ScratchFolder root;
};

// The four pointers start as null and get their values in SetUpTestSuite, so the null test in
// SetUp also covers a set-up that stopped early.
ScratchFolder* SelectionCreators::host = nullptr;
XCTelvaroSetup* SelectionCreators::setup = nullptr;
XCEngineHttpHooks* SelectionCreators::hooks = nullptr;
XCTelvaroFlags* SelectionCreators::flags = nullptr;

// Every variable of a filter once with the suffix N and once with L, and
// the 25 current harmonics.
void addFullFilter(SelectionFixtureDriver& f, std::initializer_list<int> flags) {
    // Codes run on from 5000 without a gap. Each suffix takes 13 general names and 25 times 3
    // harmonics, 88 in all: the N block is 5000 to 5087 and the L block 5088 to 5175, which makes
    // the 176 variables that the MAMON test counts.
    uint32_t code = 5000;
    const wchar_t* const general[] = {L"VI1",  L"VI2",  L"VI3",  L"HZI",  L"AI1",  L"AI2", L"AI3",
                                      L"DAI1", L"DAI2", L"DAI3", L"API1", L"API2", L"API3"};
    for (const wchar_t* suffix : {L"N", L"L"}) {
        // The general names go in before the harmonics of the same suffix, so VI1N is the first
        // variable of the filter and ARM25A3L the last. A harmonic name is put together from
        // order, phase and suffix: order 7, phase 1 and N give ARM7A1N.
        for (const wchar_t* name : general)
            f.add(code++, (std::wstring(name) + suffix).c_str(), flags);
        for (int order = 1; order <= 25; ++order)
            for (int phase = 1; phase <= 3; ++phase)
                f.add(code++,
                      (L"ARM" + std::to_wstring(order) + L"A" + std::to_wstring(phase) + suffix).c_str(),
                      flags);
    }
}

// ---- the callback contract ----

int g_normalCalls = 0;
// The two counters are globals because the creators handed to the contract are plain functions and
// cannot carry any state of a test. Their values survive from one case to the next, so they must
// be set to zero before each run whose calls are counted.
int g_maxMinCalls = 0;

// Leaves two traces of its call, the counter and an empty root named normal. The 1 it returns is
// what the tests expect run() to give back, so a 0 from run() means that no creator was called.
int contractNormal(XCDriver*, XmlDocument& out, const SelectionTypeSet&, const XCDriverLayoutMetrics*) {
    ++g_normalCalls;
    out.createRoot(L"normal");
    return 1;
}

// The max/min side has no parameter for the requested kinds: once the contract has chosen it, the
// request plays no further part. Its root has another name than the normal one, so the document
// itself tells which function filled it.
int contractMaxMin(XCDriver*, XmlDocument& out, const XCDriverLayoutMetrics*) {
    ++g_maxMinCalls;
    out.createRoot(L"maxmin");
    return 1;
}

// Goes through the contract's decisions as a table. A request must first share a kind with the
// driver; then kind 0 sends it to the max/min creator where one is given; otherwise a kind that is
// in the category or exempt from it must be present for the normal creator to run.
TEST_F(SelectionCreators, CallbackContractDecidesWhichCreatorAnswers) {
    struct Case {
        const char* what;
        std::initializer_list<int> driverKinds;
        std::initializer_list<unsigned> request;
        // Decides whether run() gets contractMaxMin or a null pointer, which is how a model
        // without a max/min creator is expressed.
        bool hasMaxMin;
        int result;
        const char* root;
    };
    // Three rows show the order of the tests. Kinds {0, 2} without a max/min creator still run the
    // normal one, because 2 is left to serve; {0} alone leaves nothing, so the result is 0. With a
    // max/min creator {0, 6} goes to it although 6 is a graph kind. Case has to stay an aggregate:
    // its initializer_list members are then bound directly and their arrays live as long as the
    // table, whereas a constructor taking lists as parameters would leave them dangling.
    const Case cases[] = {
        {"request misses the driver's kinds", {2, 6}, {4}, true, 0, ""},
        {"MAXMIN alone without a max/min creator", {0, 2}, {0}, false, 0, ""},
        {"MAXMIN and EVENT without a max/min creator", {0, 2}, {0, 2}, false, 1, "normal"},
        {"MAXMIN with a max/min creator", {0, 2}, {0}, true, 1, "maxmin"},
        {"MAXMIN beside other kinds still max/min", {0, 6}, {0, 6}, true, 1, "maxmin"},
        {"SCADA passes the category test", {4}, {4}, false, 1, "normal"},
        {"REPORT passes the category test", {5}, {5}, false, 1, "normal"},
        {"a graph kind is in the category", {7}, {7}, false, 1, "normal"},
        {"a table-only kind is in the category", {12}, {12}, false, 1, "normal"},
        {"a kind outside the category and not exempt", {1}, {1}, false, 0, ""},
    };
    for (const Case& c : cases) {
        // A new driver for each case, so the kinds set for one row cannot leak into the next.
        SelectionFixtureDriver driver(L"MAMON", L"C1", new XCDriverVarsDevice());
        XCVSFlagSet own;
        for (int bit : c.driverKinds)
            own.set(static_cast<size_t>(bit));
        driver.setSelectionFlags(own);
        // Without this reset the calls of an earlier case would still be counted and the zero
        // expected of a refused request would fail.
        g_normalCalls = g_maxMinCalls = 0;
        XmlDocument out;
        // The driver is passed twice, as the driver of the request and as the device of the model.
        // The two being the same object is the accepted situation; a null second argument is
        // refused, as a later test shows.
        const int result =
            XCSelectionCallbackContract::run(&driver, &driver, out, kinds(c.request), &metrics,
                                             contractNormal, c.hasMaxMin ? contractMaxMin : nullptr);
        EXPECT_EQ(result, c.result) << c.what;
        const std::string root = out.getRoot() ? std::string("x") : std::string();
        if (c.result == 0) {
            // A refusal has to leave the document as it was, without a root, and neither counter
            // may have moved. The sum covers both creators at once, since neither count can be
            // negative.
            EXPECT_EQ(out.getRoot(), nullptr) << c.what;
            EXPECT_EQ(g_normalCalls + g_maxMinCalls, 0) << c.what;
        } else {
            // The root must exist before the document is turned into text, so this check is fatal.
            // The exact text that follows, for instance an empty element named maxmin, proves both
            // which creator ran and that the contract added nothing of its own.
            ASSERT_NE(out.getRoot(), nullptr) << c.what;
            EXPECT_EQ(selectionText(out), std::string("<") + c.root + "></" + c.root + ">") << c.what;
        }
    }
}

// The kinds a model exempts from the graph-and-table mask: EVENT, SCADA and
// REPORT by default; a model whose EVENT requests are not exempt must meet
// the mask with them too; one whose selection picks forced values exempts
// FORCED as well. Without metrics no creator runs.
TEST_F(SelectionCreators, CallbackContractExemptKindsAndMissingMetrics) {
    // The rows differ mainly in the exempt set. Kind 2 alone passes while EVENT is exempt and
    // fails once it is not, because 2 is not in the graph-and-table mask. Adding 7, which is in
    // the mask, lets {2, 7} through again: one matching kind carries the whole request. The last
    // row repeats the first with no metrics and turns its 1 into 0.
    const struct {
        const char* what;
        std::initializer_list<unsigned> request;
        XCSelectionCallbackContract::Exempt exempt;
        bool withMetrics;
        int result;
    } cases[] = {
        {"EVENT exempt", {2}, XCSelectionCallbackContract::ExemptEventScadaReport, true, 1},
        {"EVENT not exempt", {2}, XCSelectionCallbackContract::ExemptScadaReport, true, 0},
        {"EVENT beside a graph kind", {2, 7}, XCSelectionCallbackContract::ExemptScadaReport, true, 1},
        {"SCADA stays exempt", {4}, XCSelectionCallbackContract::ExemptScadaReport, true, 1},
        {"REPORT stays exempt", {5}, XCSelectionCallbackContract::ExemptScadaReport, true, 1},
        {"FORCED not exempt by default", {3}, XCSelectionCallbackContract::ExemptEventScadaReport, true, 0},
        {"FORCED exempt", {3}, XCSelectionCallbackContract::ExemptEventForcedScadaReport, true, 1},
        {"no metrics", {2}, XCSelectionCallbackContract::ExemptEventScadaReport, false, 0},
    };
    for (const auto& c : cases) {
        SelectionFixtureDriver driver(L"MAMON", L"C3", new XCDriverVarsDevice());
        XCVSFlagSet own;
        // The driver supports every kind that the table asks for. A 0 can therefore not come from
        // the driver's own kinds, only from the exemption under test or from the missing metrics.
        for (size_t bit : {2, 3, 4, 5, 7})
            own.set(bit);
        driver.setSelectionFlags(own);
        g_normalCalls = g_maxMinCalls = 0;
        XmlDocument out;
        EXPECT_EQ(XCSelectionCallbackContract::run(&driver, &driver, out, kinds(c.request),
                                                   c.withMetrics ? &metrics : nullptr, contractNormal,
                                                   contractMaxMin, c.exempt),
                  c.result)
            << c.what;
        // No row asks for kind 0, so the max/min creator must stay idle although it is passed in.
        // The count of normal calls then equals the result: one call for a 1, none for a 0.
        EXPECT_EQ(g_normalCalls, c.result) << c.what;
        EXPECT_EQ(g_maxMinCalls, 0) << c.what;
    }
}

// The driver offers kind 2, the request asks for 2 and the metrics are given, so the null device
// is the only reason left for a refusal.
TEST_F(SelectionCreators, CallbackContractRefusesADriverThatIsNotTheModelsDevice) {
    SelectionFixtureDriver driver(L"JOFOR", L"C2", new XCDriverVarsDevice());
    driver.setSelectionFlagBits(2, -1);
    XmlDocument out;
    g_normalCalls = 0;
    EXPECT_EQ(XCSelectionCallbackContract::run(&driver, nullptr, out, kinds({2}), &metrics, contractNormal,
                                               nullptr),
              0);
    EXPECT_EQ(g_normalCalls, 0);
}

// Runs the contract with the create and createMaxMin templates in place of the counting functions.
// The same driver answers {2} with the normal form and {0, 2} with the max/min form. VMX carries
// the plain code 4000 and not a packed one, and the max/min form is still expected to offer it.
TEST_F(SelectionCreators, CallbackContractRunsTheRealCreators) {
    SelectionFixtureDriver driver(L"BINAN", L"M7", new XCDriverVarsDeviceSUKUS(1));
    driver.setSelectionFlagBits(0, 2, -1);
    driver.add(packVariableCodeAlt(1, 1, 1, 0, 0, 0), L"VI1", {2});
    driver.add(4000, L"VMX", {2});
    XmlDocument normal;
    ASSERT_EQ(XCSelectionCallbackContract::run(
                  &driver, &driver, normal, kinds({2}), &metrics,
                  XCSelectionCallbackContract::create<XCSelectionXmlCreatorSUKUS>,
                  XCSelectionCallbackContract::createMaxMin<XCSelectionXmlCreatorMaxMinSUKUS>),
              1);
    // The XPath function string() takes the first node of a set in document order, so this reads
    // the first bound check of the form. A reference is the device name, a dot and the variable
    // name.
    EXPECT_EQ(selectionXpath(selectionText(normal), "string(//check/id)"), "M7.VI1");
    XmlDocument maxMin;
    ASSERT_EQ(XCSelectionCallbackContract::run(
                  &driver, &driver, maxMin, kinds({0, 2}), &metrics,
                  XCSelectionCallbackContract::create<XCSelectionXmlCreatorSUKUS>,
                  XCSelectionCallbackContract::createMaxMin<XCSelectionXmlCreatorMaxMinSUKUS>),
              1);
    EXPECT_EQ(selectionXpath(selectionText(maxMin), "string(//check/id)"), "M7.VMX");
}

// ---- MAMON and JOFOR ----

TEST_F(SelectionCreators, MamonOffersEveryReferenceFromVI1NToARM25A3L) {
    SelectionFixtureDriver f1(L"MAMON", L"F1", new XCDriverVarsDevice());
    // Each variable gets both kinds and the request asks for 7, so nothing is filtered out and the
    // form shows the filter in full.
    addFullFilter(f1, {2, 7});
    XCSelectionXmlCreatorMAMON creator(&f1, &metrics);
    XmlDocument out;
    ASSERT_EQ(creator.createXml(out, kinds({7})), 1);
    const std::string xml = selectionText(out);
    ASSERT_TRUE(selectionWellFormed(xml));
    EXPECT_EQ(selectionXpath(xml, "count(/varsSelection/image)"), "2");
    EXPECT_EQ(selectionXpath(xml, "string(/varsSelection/device)"), "F1");
    EXPECT_EQ(selectionXpath(xml, "count(//tab/sheet)"), "3");
    // The brackets around the path matter: (//check/id)[1] is the first id of the whole document,
    // while //check/id[1] would be the first id inside each check. A check with an id child is a
    // single bound box; a multiCheck lists its references as check elements holding plain text,
    // and the [id] condition used below keeps those out of the count.
    EXPECT_EQ(selectionXpath(xml, "string((//check/id)[1])"), "F1.VI1N");
    EXPECT_EQ(selectionXpath(xml, "string((//check/id)[last()])"), "F1.ARM25A3L");
    // Three filters' worth of phase variables, N and L: 13 + 75 each.
    EXPECT_EQ(selectionXpath(xml, "count(//check[id])"), "176");
    // 25 harmonic labels, order 7 as text 564 with the parameter 7.
    EXPECT_EQ(selectionXpath(xml, "count(//tab/sheet[3]//box[hide='T']//multiCheck)"), "25");
    // The row is found by one of its references and not by its position, so the test still finds
    // order 7 if rows are added before it.
    const std::string order7 =
        selectionXpath(xml, "//tab/sheet[3]//box[hide='T']//multiCheck[check='F1.ARM7A1N']/text");
    EXPECT_NE(order7.find("IDS_00564"), std::string::npos) << order7;
    // The text id IDS_00564 contains no 7 itself, so the search above and this one look for two
    // different things, the caption and its parameter.
    EXPECT_NE(order7.find("7"), std::string::npos) << order7;
    // The frequency sits under L1: the L1 header and the select-all check of
    // column N hold HZIN.
    EXPECT_EQ(selectionXpath(xml, "count(//tab/sheet[1]//multiCheck[text/textStr='L1'][check='F1.HZIN'])"),
              "1");
    // The counterpart of the L1 check: the frequency must not be repeated under the other phases.
    EXPECT_EQ(selectionXpath(xml, "count(//tab/sheet[1]//multiCheck[text/textStr='L2'][check='F1.HZIN'])"),
              "0");
    EXPECT_EQ(
        selectionXpath(xml, "count(//tab/sheet[1]//multiCheck[text/textId='IDS_00183'][check='F1.HZIN'])"),
        "1");
}

// Four variables are offered: VI1L, VI3L and HZIL in column L and AI2N in column N. AI2L exists
// but carries kind 6 while the request is 2, so its cell must look the same as that of a variable
// the filter lacks. The golden then fixes where the gaps stand.
TEST_F(SelectionCreators, MamonWithOnlySuffixLLeavesGapsInColumnN) {
    SelectionFixtureDriver f1(L"MAMON", L"F1", new XCDriverVarsDevice());
    f1.add(100, L"VI1L", {2});
    f1.add(101, L"VI3L", {2});
    f1.add(102, L"HZIL", {2});
    f1.add(103, L"AI2N", {2});
    // Binds but is not offered for the request: absent.
    f1.add(104, L"AI2L", {6});
    XCSelectionXmlCreatorMAMON creator(&f1, &metrics);
    XmlDocument out;
    ASSERT_EQ(creator.createXml(out, kinds({2})), 1);
    const std::string xml = selectionText(out);
    ASSERT_TRUE(selectionWellFormed(xml));
    EXPECT_EQ(selectionXpath(xml, "count(//check[id='F1.AI2L'])"), "0");
    expectSelectionGolden(xml, "mamon-l-only");
}

// The only variable carries kind 6 and the request is 2, so no row has content. createXml still
// returns 1: the result does not tell whether anything was offered, and the caller gets a frame
// with a tab but no sheet. The uncheck image is removed as well, which is why one image is counted
// here and not two.
TEST_F(SelectionCreators, NothingOfferedStillGivesTheFrameWithAnEmptyTab) {
    removeImage("SYSTEM-uncheck.png");
    SelectionFixtureDriver f1(L"MAMON", L"F9", new XCDriverVarsDevice());
    f1.add(100, L"VI1L", {6});
    XCSelectionXmlCreatorMAMON creator(&f1, &metrics);
    XmlDocument out;
    ASSERT_EQ(creator.createXml(out, kinds({2})), 1);
    const std::string xml = selectionText(out);
    ASSERT_TRUE(selectionWellFormed(xml));
    EXPECT_EQ(selectionXpath(xml, "count(/varsSelection/image)"), "1");
    EXPECT_EQ(selectionXpath(xml, "count(//tab)"), "1");
    EXPECT_EQ(selectionXpath(xml, "count(//tab/sheet)"), "0");
    expectSelectionGolden(xml, "mamon-nothing-offered");
}

// A missing image file must not stop the form. The id of the check image is read from the document
// and looked up in the row toggle, and the toggle's place for the unchecked image must hold no id,
// so that it does not refer to an image that is absent from the document.
TEST_F(SelectionCreators, MissingUncheckImageLeavesTheTogglesUncheckedIdEmpty) {
    removeImage("SYSTEM-uncheck.png");
    SelectionFixtureDriver f1(L"MAMON", L"F2", new XCDriverVarsDevice());
    f1.add(100, L"VI1N", {2});
    XCSelectionXmlCreatorMAMON creator(&f1, &metrics);
    XmlDocument out;
    creator.createXml(out, kinds({2}));
    const std::string xml = selectionText(out);
    EXPECT_EQ(selectionXpath(xml, "count(/varsSelection/image)"), "1");
    const std::string imageId = selectionXpath(xml, "string(/varsSelection/image/imageId)");
    // The toggles are the multiChecks without a text child; headers and row captions have one. The
    // second condition picks the toggle of the VI1 row.
    const std::string toggle = selectionXpath(xml, "//multiCheck[not(text)][check='F2.VI1N']");
    EXPECT_NE(toggle.find(imageId), std::string::npos) << toggle;
    EXPECT_EQ(selectionXpath(xml, "count(//multiCheck[not(text)]//unchecked/imageId[string()!=''])"), "0");
}

// Uses names of 300 and 301 characters on two unrelated creators, a filter and a meter. The
// meter's name ends in an extra M, so a cut anywhere in the name would lose that letter and show
// in the comparison.
TEST_F(SelectionCreators, LongDeviceNamesAreNeverCutFromReferences) {
    const std::wstring name(300, L'D');
    SelectionFixtureDriver f1(L"MAMON", name.c_str(), new XCDriverVarsDevice());
    f1.add(100, L"VI1N", {2});
    SelectionFixtureDriver m1(L"FUZA", (name + L"M").c_str(), new XCDriverVarsDeviceSUKUS(3));
    m1.add(packVariableCodeAlt(1, 1, 1, 0, 0, 0), L"VI1", {2});
    XmlDocument filter;
    XCSelectionXmlCreatorMAMON(&f1, &metrics).createXml(filter, kinds({2}));
    XmlDocument meter;
    XCSelectionXmlCreatorSUKUS(&m1, &metrics).createXml(meter, kinds({2}));
    const std::string device(300, 'D');
    EXPECT_EQ(selectionXpath(selectionText(filter), "string(//check/id)"), device + ".VI1N");
    EXPECT_EQ(selectionXpath(selectionText(meter), "string(//check/id)"), device + "M.VI1");
}

// The longer form of add also takes a description as XML and two numbers for the unit. Here the
// pair 1, 3 shows as kV and the pair 0, 0 as no unit at all, so AII2 is captioned with its
// description alone.
TEST_F(SelectionCreators, JoforTemperatureAndHarmonicsPages) {
    SelectionFixtureDriver j1(L"JOFOR", L"J1", new XCDriverVarsDevice());
    j1.add(200, L"AII0", {7}, "<text><textStr>Inlet</textStr></text>", 1, 3);
    j1.add(201, L"AII1", {7}, "<text><textStr>Cabinet</textStr></text>", 1, 0);
    // No unit: only the description.
    j1.add(202, L"AII2", {7}, "<text><textStr>Spare</textStr></text>", 0, 0);
    j1.add(203, L"ARMV2", {7});
    j1.add(204, L"VI1N", {7});
    {
        XCSelectionXmlCreatorJOFOR creator(&j1, &metrics);
        XmlDocument out;
        ASSERT_EQ(creator.createXml(out, kinds({7})), 1);
        const std::string xml = selectionText(out);
        ASSERT_TRUE(selectionWellFormed(xml));
        EXPECT_EQ(selectionXpath(xml, "count(//tab/sheet)"), "3");
        EXPECT_EQ(selectionXpath(xml, "string(//tab/sheet[3]/text/textId)"), "IDS_00562");
        EXPECT_EQ(selectionXpath(xml, "string(//check[id='J1.AII0']/text)"), "Inlet (kV)");
        // The caption is made of four text pieces. string() joins the text below an element, which
        // is why the line above can compare them as the single text "Inlet (kV)".
        EXPECT_EQ(selectionXpath(xml, "count(//check[id='J1.AII0']/text/textStr)"), "4");
        EXPECT_EQ(selectionXpath(xml, "string(//check[id='J1.AII2']/text)"), "Spare");
        expectSelectionGolden(xml, "jofor-temperature-harmonics");
    }
    {
        // Without bit 7 no harmonics page.
        j1.add(205, L"VI2N", {2});
        // The driver keeps the five variables added before, but these carry kind 7 only. For a
        // request of 2 the new VI2N is the one variable offered, so the temperature and the
        // harmonics pages disappear and one sheet with one check stays.
        XCSelectionXmlCreatorJOFOR creator(&j1, &metrics);
        XmlDocument out;
        creator.createXml(out, kinds({2}));
        const std::string xml = selectionText(out);
        EXPECT_EQ(selectionXpath(xml, "count(//tab/sheet)"), "1");
        EXPECT_EQ(selectionXpath(xml, "string(//check/id)"), "J1.VI2N");
    }
}

// ---- NALAS and KODAX ----

// A single-phase meter: the instant quantities of the III column (the
// frequency only when asked) and the energies of both directions, every
// variable offered to the graphs (bit 6).
void addNalasMeter(SelectionFixtureDriver& m, bool frequency) {
    // Seven instant quantities named after their family, I1 to I14. The frequency is family 6 and
    // is deliberately outside this list, so a caller can leave it out and the form then has seven
    // instant checks, or eight with it.
    for (int family : {1, 4, 7, 12, 11, 13, 14})
        m.add(packVariableCodeAlt(family, 1, 4, 0, 0, 0), (L"I" + std::to_wstring(family)).c_str(), {6});
    if (frequency)
        m.add(packVariableCodeAlt(6, 1, 4, 0, 0, 0), L"HZI", {6});
    // Two directions of six families make twelve energies. The direction is packed into the code
    // and also shows in the name: family 25 is E25 with sign 0 and NE25 with sign 1.
    for (int sign = 0; sign <= 1; ++sign)
        for (int family : {20, 21, 22, 25, 26, 27})
            m.add(packVariableCodeAlt(family, 0, 4, sign, 0, 0),
                  ((sign ? L"NE" : L"E") + std::to_wstring(family)).c_str(), {6});
}

// Takes the NALAS type by reference and is also called with a KODAX creator, which therefore
// derives from it. The return value is checked with EXPECT because the fatal ASSERT form needs a
// function that returns void. Each call fills a document of its own, so one creator can serve
// several requests.
std::string nalasSelection(XCSelectionXmlCreatorNALAS& creator, std::initializer_list<unsigned> bits) {
    XmlDocument out;
    EXPECT_EQ(creator.createXml(out, kinds(bits)), 1);
    return selectionText(out);
}

// Both models get the same variables, so differences in the forms come from the creators. The two
// boxes share the width as 55 and 45, which is the full 100, and neither form carries check
// images. The frequency tells the two apart: KODAX shows HZI, NALAS leaves it out although the
// driver offers it.
TEST_F(SelectionCreators, NalasAndKodaxPutTheInstantBoxBesideTheEnergyBox) {
    SelectionFixtureDriver n(L"NALAS", L"N1", new XCDriverVarsDevice());
    SelectionFixtureDriver k(L"KODAX", L"K1", new XCDriverVarsDevice());
    addNalasMeter(n, true);
    addNalasMeter(k, true);
    XCSelectionXmlCreatorNALAS nalas(&n, &metrics);
    XCSelectionXmlCreatorKODAX kodax(&k, &metrics);
    const std::string nxml = nalasSelection(nalas, {6});
    const std::string kxml = nalasSelection(kodax, {6});
    ASSERT_TRUE(selectionWellFormed(nxml)) << nxml;
    ASSERT_TRUE(selectionWellFormed(kxml)) << kxml;
    const std::string top = "/varsSelection/vertical/horizontal";
    for (const std::string* xml : {&nxml, &kxml}) {
        EXPECT_EQ(selectionXpath(*xml, "count(/varsSelection/image)"), "0");
        EXPECT_EQ(selectionXpath(*xml, "string(" + top + "/box[1]/text/textId)"), "IDS_35495");
        EXPECT_EQ(selectionXpath(*xml, "string(" + top + "/box[1]/size)"), "55");
        EXPECT_EQ(selectionXpath(*xml, "string(" + top + "/box[2]/text/textId)"), "IDS_00181");
        EXPECT_EQ(selectionXpath(*xml, "string(" + top + "/box[2]/size)"), "45");
    }
    // KODAX asks for the frequency; NALAS never does, even when it exists.
    EXPECT_EQ(selectionXpath(kxml, "count(//multiCheck[text/textId='IDS_00135'])"), "1");
    EXPECT_EQ(selectionXpath(kxml, "count(//check[id='K1.HZI'])"), "1");
    EXPECT_EQ(selectionXpath(nxml, "count(//multiCheck[text/textId='IDS_00135'])"), "0");
    EXPECT_EQ(selectionXpath(nxml, "count(//check[id='N1.HZI'])"), "0");
    // Seven bound checks, I1 to I14. The HZI of the driver would make it eight.
    EXPECT_EQ(selectionXpath(nxml, "count(//box[text/textId='IDS_35495']//check[id])"), "7");
    // The energy all-check: column 0 (families 25, 27, 26) before column 1
    // (20, 22, 21), each in row order.
    const std::string all = "//box[text/textId='IDS_00181']//multiCheck[text/textId='IDS_00183']/check";
    EXPECT_EQ(selectionXpath(nxml, "count(" + all + ")"), "12");
    // The rows pair the families of the two columns as 25 with 20, 27 with 22 and 26 with 21,
    // first for one direction and then for the other. Reading column 0 downwards gives E25, E27,
    // E26, NE25, NE27, NE26, and column 1 follows with the other six. The list is the order of the
    // references inside the all-check, not the order in which the helper added them.
    const char* order[] = {"N1.E25", "N1.E27", "N1.E26", "N1.NE25", "N1.NE27", "N1.NE26",
                           "N1.E20", "N1.E22", "N1.E21", "N1.NE20", "N1.NE22", "N1.NE21"};
    // XPath counts positions from 1 and the array from 0, hence i + 1.
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(selectionXpath(nxml, "string((" + all + ")[" + std::to_string(i + 1) + "])"), order[i])
            << i;
    // A generated-energy row is captioned with its direction.
    EXPECT_EQ(selectionXpath(nxml, "count(//multiCheck[text/textId='IDS_00566'][text/textStr=' (-)']"
                                   "[check='N1.NE25'][check='N1.NE20'])"),
              "1");
    // The instant all-check holds the III references.
    EXPECT_EQ(selectionXpath(kxml, "count(//box[text/textId='IDS_35495']//multiCheck[text/textId='IDS_00183']"
                                   "/check)"),
              "8");
}

// Of the first energy row only the column-1 variable is offered: NALAS
// keeps the empty first cell as a gap, KODAX gives the check the whole cell
// area.
TEST_F(SelectionCreators, NalasKeepsTheMissingEnergyCellKodaxSharesTheRow) {
    SelectionFixtureDriver n(L"NALAS", L"N2", new XCDriverVarsDevice());
    SelectionFixtureDriver k(L"KODAX", L"K2", new XCDriverVarsDevice());
    // Both meters get the same three variables. Families 25 and 20 share the first energy row, 25
    // in column 0 and 20 in column 1. TAE carries kind 4 and the request is 6, so the row has to
    // be drawn with its second cell only.
    for (SelectionFixtureDriver* m : {&n, &k}) {
        m->add(packVariableCodeAlt(1, 1, 4, 0, 0, 0), L"VI", {6});
        m->add(packVariableCodeAlt(20, 0, 4, 0, 0, 0), L"AE", {6});
        // Column 0 of the row exists but is not offered to this request.
        m->add(packVariableCodeAlt(25, 0, 4, 0, 0, 0), L"TAE", {4});
    }
    XCSelectionXmlCreatorNALAS nalas(&n, &metrics);
    XCSelectionXmlCreatorKODAX kodax(&k, &metrics);
    const std::string nxml = nalasSelection(nalas, {6});
    const std::string kxml = nalasSelection(kodax, {6});
    const std::string cells = "//box[text/textId='IDS_00181']/vertical/horizontal[2]/horizontal";
    // NALAS: two cells of 50 %, the first a gap, the second the centred check.
    EXPECT_EQ(selectionXpath(nxml, "name(" + cells + "/*[2])"), "gap") << nxml;
    EXPECT_EQ(selectionXpath(nxml, "string(" + cells + "/*[2]/size)"), "50");
    EXPECT_EQ(selectionXpath(nxml, "string(" + cells + "/horizontal/size)"), "50");
    EXPECT_EQ(selectionXpath(nxml, "string(" + cells + "/horizontal/check/id)"), "N2.AE");
    // KODAX: the one check takes the whole area.
    EXPECT_EQ(selectionXpath(kxml, "count(" + cells + "/*[not(self::size)])"), "1") << kxml;
    // The 100 here stands against the 50 plus 50 of NALAS: with one check present, its share is
    // the whole area, so nothing is kept for the variable that is not offered.
    EXPECT_EQ(selectionXpath(kxml, "string(" + cells + "/horizontal/size)"), "100");
    EXPECT_EQ(selectionXpath(kxml, "string(" + cells + "/horizontal/check/id)"), "K2.AE");
    for (const std::string* xml : {&nxml, &kxml})
        EXPECT_EQ(selectionXpath(*xml, "count(//check[contains(id, 'TAE')])"), "0");
}

// One box missing: the other at 60 % between gaps of 20 %; nothing offered:
// the root, its id and device, and a gap of 100 %.
TEST_F(SelectionCreators, NalasWithoutABoxCentresTheOtherAndWithNothingLeavesAGap) {
    SelectionFixtureDriver n(L"NALAS", L"N3", new XCDriverVarsDevice());
    // Without the frequency the meter still fills both boxes for kind 6. The same creator is then
    // asked for kind 7, which no variable carries, and must not repeat anything from its first
    // answer.
    addNalasMeter(n, false);
    {
        XCSelectionXmlCreatorNALAS creator(&n, &metrics);
        const std::string xml = nalasSelection(creator, {6});
        EXPECT_EQ(selectionXpath(xml, "count(//box)"), "2");
        const std::string none = nalasSelection(creator, {7});
        ASSERT_TRUE(selectionWellFormed(none)) << none;
        EXPECT_EQ(selectionXpath(none, "string(/varsSelection/device)"), "N3");
        EXPECT_NE(selectionXpath(none, "string(/varsSelection/id)"), "");
        EXPECT_EQ(selectionXpath(none, "count(//box)"), "0");
        EXPECT_EQ(selectionXpath(none, "string(/varsSelection/vertical/horizontal/gap[2]/size)"), "100");
    }
    SelectionFixtureDriver e(L"KODAX", L"K3", new XCDriverVarsDevice());
    // A single energy of the negative direction: the instant box has nothing to show and is left
    // out, so the energy box is the one to be centred.
    e.add(packVariableCodeAlt(25, 0, 4, 1, 0, 0), L"NTAE", {6});
    XCSelectionXmlCreatorKODAX creator(&e, &metrics);
    const std::string xml = nalasSelection(creator, {6});
    const std::string top = "/varsSelection/vertical/horizontal";
    EXPECT_EQ(selectionXpath(xml, "count(" + top + "/box)"), "1") << xml;
    EXPECT_EQ(selectionXpath(xml, "string(" + top + "/box/text/textId)"), "IDS_00181");
    EXPECT_EQ(selectionXpath(xml, "string(" + top + "/box/size)"), "60");
    // Another gap stands earlier in the row, so the two beside the box are numbers 2 and 3. Their
    // 20 each and the 60 of the box add up to 100.
    EXPECT_EQ(selectionXpath(xml, "string(" + top + "/gap[2]/size)"), "20");
    EXPECT_EQ(selectionXpath(xml, "string(" + top + "/gap[3]/size)"), "20");
}

// A long device name is never cut out of a reference, so a reference can
// never name another variable.
TEST_F(SelectionCreators, NalasReferencesKeepALongDeviceNameWhole) {
    const std::wstring name(300, L'n');
    SelectionFixtureDriver n(L"NALAS", name.c_str(), new XCDriverVarsDevice());
    n.add(packVariableCodeAlt(1, 1, 4, 0, 0, 0), L"VI", {6});
    XCSelectionXmlCreatorNALAS creator(&n, &metrics);
    const std::string xml = nalasSelection(creator, {6});
    EXPECT_EQ(selectionXpath(xml, "string(//check/id)"), std::string(300, 'n') + ".VI");
}

// The rows of a box spread evenly: a = 100 / rows, the remainder split
// above and below, half a share before the first row and the rest after
// the last.
TEST_F(SelectionCreators, BoxRowsSpreadTheirSharesEvenly) {
    // The 100 percent must be used up exactly in integer arithmetic. For 6 rows the share is 16
    // with 4 left over: 2 go above, 2 below, and between them stand 8, five times 16, and 8,
    // together 100. For 3 rows the share is 33 with 1 left over; its half rounds to 0, so there is
    // no gap above and a gap of 1 below. For 4 rows the halves of 25 are 12 and 13.
    struct Case {
        int rows;
        std::vector<std::string> gaps; // sizes of the column's gaps in order
    } cases[] = {
        {4, {"12", "25", "25", "25", "13"}},
        {3, {"16", "33", "33", "17", "1"}},
        {1, {"50", "50"}},
        {6, {"2", "8", "16", "16", "16", "16", "16", "8", "2"}},
    };
    for (const Case& c : cases) {
        std::vector<XCDriverLayout*> rows;
        for (int i = 0; i < c.rows; ++i)
            rows.push_back(new XCDriverLayoutHorizontal(&metrics));
        // The rows are made with new and passed in by a vector that the builder must hand back
        // empty. From then on the test holds no pointer to them and releases the box alone. The
        // height 7 comes back as the size of every row layout, which is how the rows are counted
        // in the output.
        std::unique_ptr<XCDriverControlBox> box(XCSelectionBoxForm::buildBoxColumn(&metrics, 7, 181, rows));
        ASSERT_TRUE(box != nullptr);
        EXPECT_TRUE(rows.empty());
        XmlDocument out;
        XmlNode* root = out.createRoot(L"r");
        box->writeXml(root, 100, true);
        const std::string xml = selectionText(out);
        EXPECT_EQ(selectionXpath(xml, "count(//vertical/gap)"), std::to_string(c.gaps.size())) << xml;
        for (size_t i = 0; i < c.gaps.size(); ++i)
            EXPECT_EQ(selectionXpath(xml, "string(//vertical/gap[" + std::to_string(i + 1) + "]/size)"),
                      c.gaps[i])
                << c.rows << " rows, gap " << i;
        EXPECT_EQ(selectionXpath(xml, "count(//vertical/horizontal[size='7'])"), std::to_string(c.rows));
    }
    // With no rows there is no box at all, and the result is a null pointer. A caller has to test
    // for it before using the box.
    std::vector<XCDriverLayout*> none;
    EXPECT_EQ(XCSelectionBoxForm::buildBoxColumn(&metrics, 7, 181, none), nullptr);
}

// ---- BOKOS ----

// A regulator with the phases of the general rows in both groups, the power
// rows in the three groups, the energies, every harmonic of the three
// magnitudes, the harmonic sets and the capacitor steps; the variables are
// offered to graphs (bit 6) and harmonic sets (bit 7).
void addBokos(SelectionFixtureDriver& b, int lastOrder = 31) {
    // The lambda shares the counter by reference, so the codes run on from 20000 across all the
    // loops. With orders up to 31 that makes 468 variables, ending at 20467; lastOrder 16 leaves
    // out 15 orders of nine variables each.
    uint32_t code = 20000;
    auto add = [&](const std::wstring& name) { b.add(code++, name.c_str(), {6, 7}); };
    for (const wchar_t* kind : {L"I", L"MX"}) {
        for (const wchar_t* prefix : {L"V", L"A", L"DV", L"AN", L"DA", L"AC", L"ANC", L"DAC", L"AEL"}) {
            for (const wchar_t* phase : {L"1", L"2", L"3", L""})
                add(std::wstring(prefix) + kind + phase);
        }
        add(std::wstring(L"HZ") + kind);
    }
    for (const wchar_t* kind : {L"I", L"MX", L"MN"})
        for (const wchar_t* prefix : {L"AP", L"NAP", L"PF"})
            for (const wchar_t* phase : {L"1", L"2", L"3", L""})
                add(std::wstring(prefix) + kind + phase);
    for (const wchar_t* energy : {L"AE", L"CE", L"IE", L"NAE", L"NCE", L"NIE"})
        add(energy);
    // ARM5V1 is one order of one phase, whereas ARMV1 from the next loop carries no order and
    // stands for a harmonic set. The two shapes of name end up on different sheets.
    for (int order = 1; order <= lastOrder; ++order)
        for (const wchar_t* tag : {L"V", L"A", L"AC"})
            for (int phase = 1; phase <= 3; ++phase)
                add(L"ARM" + std::to_wstring(order) + tag + std::to_wstring(phase));
    for (const wchar_t* set : {L"ARMA", L"ARMV", L"ARMAC"})
        for (int phase = 1; phase <= 3; ++phase)
            add(set + std::to_wstring(phase));
    // Each of the 16 steps has three currents and a time: step 1 gives C1AI1, C1AI2, C1AI3 and
    // C1TM.
    for (int step = 1; step <= 16; ++step) {
        for (int phase = 1; phase <= 3; ++phase)
            add(L"C" + std::to_wstring(step) + L"AI" + std::to_wstring(phase));
        add(L"C" + std::to_wstring(step) + L"TM");
    }
}

// Joins the caption ids of the sheets in document order, with a comma between them. A form without
// sheets has the count 0, the loop does not run and the result is empty, which is the value the
// tests expect for a request that finds nothing.
std::string bokosSheets(const std::string& xml) {
    std::string out;
    const int sheets = std::atoi(selectionXpath(xml, "count(//tab/sheet)").c_str());
    for (int i = 1; i <= sheets; ++i)
        out += (out.empty() ? "" : ",") +
               selectionXpath(xml, "string((//tab/sheet)[" + std::to_string(i) + "]/text/textId)");
    return out;
}

// Graphs and tables get the seven sheets and never the harmonic sets;
// harmonic sets alone get only theirs, rows in table order; a quality
// request alone an empty tab.
TEST_F(SelectionCreators, BokosSheetsFollowTheRequest) {
    // The device offers its variables to kinds 6 and 7 alike, so the creator has to choose the
    // sheets by the request and not by what is offered. {6, 7} gives the same seven sheets as {6}:
    // the graph kind wins and the harmonic sets are dropped. {7, 10} gives the same as {7}, and
    // {2} finds no variable.
    SelectionFixtureDriver b(L"BOKOS", L"B1", new XCDriverVarsDevice());
    addBokos(b);
    XCSelectionXmlCreatorBOKOS creator(&b, &metrics);
    struct Case {
        std::initializer_list<unsigned> bits;
        const char* sheets;
    } cases[] = {
        {{6}, "IDS_03329,IDS_24534,IDS_00181,IDS_00808,IDS_00809,IDS_34727,IDS_34470"},
        {{6, 7}, "IDS_03329,IDS_24534,IDS_00181,IDS_00808,IDS_00809,IDS_34727,IDS_34470"},
        {{7}, "IDS_00562"},
        {{10}, ""},
        {{7, 10}, "IDS_00562"},
        {{2}, ""},
    };
    for (const Case& c : cases) {
        XmlDocument out;
        ASSERT_EQ(creator.createXml(out, kinds(c.bits)), 1);
        const std::string xml = selectionText(out);
        ASSERT_TRUE(selectionWellFormed(xml)) << xml;
        EXPECT_EQ(bokosSheets(xml), c.sheets) << *c.bits.begin();
        EXPECT_EQ(selectionXpath(xml, "count(//tab)"), "1");
    }
    XmlDocument sets;
    creator.createXml(sets, kinds({7}));
    const std::string xml = selectionText(sets);
    // Captions built from a text id only are the select-all check and the rows; the phase headers
    // hold a textStr and drop out. The first match is skipped, so the three rows are numbers 2 to
    // 4.
    const std::string rows = "//tab/sheet/horizontal/vertical/horizontal/multiCheck[not(text/textStr)]";
    EXPECT_EQ(selectionXpath(xml, "string((" + rows + ")[2]/text/textId)"), "IDS_00809") << xml;
    EXPECT_EQ(selectionXpath(xml, "string((" + rows + ")[3]/text/textId)"), "IDS_00808");
    EXPECT_EQ(selectionXpath(xml, "string((" + rows + ")[4]/text/textId)"), "IDS_34727");
    EXPECT_EQ(selectionXpath(xml, "count(//multiCheck[text/textStr='L1']/check)"), "3");
    // Rows and references keep one order: the third row is the set ARMAC, so the third reference
    // under L3 is ARMAC3.
    EXPECT_EQ(selectionXpath(xml, "string(//multiCheck[text/textStr='L3']/check[3])"), "B1.ARMAC3");
}

// The energies end at the first counter the device lacks; a counter that
// exists but is not offered shows a disabled, unbound check and a disabled
// caption.
TEST_F(SelectionCreators, BokosEnergiesEndAtTheFirstMissingCounter) {
    // The counters are walked in the order AE, CE, IE, NAE, NCE, NIE. CE exists but is not
    // offered, so it keeps its place with a disabled check. NAE does not exist and ends the list,
    // so NCE and NIE are not shown although the request would allow them. That leaves three
    // checks, two of them bound, and two references in the select-all.
    SelectionFixtureDriver b(L"BOKOS", L"B2", new XCDriverVarsDevice());
    b.add(21000, L"AE", {6});
    b.add(21001, L"CE", {4});
    b.add(21002, L"IE", {6});
    b.add(21003, L"NCE", {6});
    b.add(21004, L"NIE", {6});
    XCSelectionXmlCreatorBOKOS creator(&b, &metrics);
    XmlDocument out;
    creator.createXml(out, kinds({6}));
    const std::string xml = selectionText(out);
    const std::string sheet = "//tab/sheet[text/textId='IDS_00181']";
    // Widget checks carry "enabled"; the references of multi-checks do not.
    EXPECT_EQ(selectionXpath(xml, "count(" + sheet + "//check[enabled])"), "3") << xml;
    EXPECT_EQ(selectionXpath(xml, "count(" + sheet + "//check[enabled][id])"), "2");
    EXPECT_EQ(selectionXpath(xml, "count(" + sheet + "//check[enabled='F'][not(id)])"), "1");
    EXPECT_EQ(selectionXpath(xml, "count(" + sheet + "//multiCheck[text/textId='IDS_00567'][enabled='F'])"),
              "1");
    EXPECT_EQ(selectionXpath(xml, "count(" + sheet + "//multiCheck[text/textStr=' (-)'])"), "0");
    EXPECT_EQ(selectionXpath(xml, "count(" + sheet + "//multiCheck[text/textId='IDS_32312']/check)"), "2");
}

// Rows line up across the columns: a row offered only among the maxima
// leaves a row-high gap in the instantaneous column; the frequency sits in
// the L1 column and its header holds it; a step whose time is not offered
// keeps its three currents and an empty fourth cell.
TEST_F(SelectionCreators, BokosRowsStayAlignedAcrossColumns) {
    // Three rows result: voltage from VI1 and VMX1, frequency from HZI and current from AMX2. The
    // instantaneous column has no current and the maxima no frequency, so each column has one hole
    // that must keep the height of a row.
    SelectionFixtureDriver b(L"BOKOS", L"B3", new XCDriverVarsDevice());
    b.add(22000, L"VI1", {6});
    b.add(22001, L"VMX1", {6});
    b.add(22002, L"AMX2", {6});
    b.add(22003, L"HZI", {6});
    b.add(22004, L"C1AI1", {6});
    b.add(22005, L"C1AI2", {6});
    b.add(22006, L"C1AI3", {6});
    b.add(22007, L"C1TM", {4});
    XCSelectionXmlCreatorBOKOS creator(&b, &metrics);
    XmlDocument out;
    creator.createXml(out, kinds({6}));
    const std::string xml = selectionText(out);
    const std::string general = "(//tab/sheet)[1]/horizontal";
    // Three rows (voltage, frequency, current) in the label column, and as
    // many row places in each group column.
    EXPECT_EQ(selectionXpath(xml, "count(" + general + "/vertical[1]/box/vertical/multiCheck)"), "3") << xml;
    const std::string instant = general + "/vertical[2]/box/vertical";
    const std::string maxima = general + "/vertical[3]/box/vertical";
    // Two of the four horizontals are heading lines and two are rows with content; the hole is a
    // gap and is not counted. The fourth is therefore HZI in the instantaneous column, which lacks
    // the row after it, and AMX2 in the maxima, which lacks the row before it.
    EXPECT_EQ(selectionXpath(xml, "count(" + instant + "/horizontal)"), "4");
    EXPECT_EQ(selectionXpath(xml, "count(" + maxima + "/horizontal)"), "4");
    EXPECT_EQ(selectionXpath(xml, "string(" + maxima + "/horizontal[4]/check/id)"), "B3.AMX2");
    EXPECT_EQ(selectionXpath(xml, "string(" + instant + "/horizontal[4]/check/id)"), "B3.HZI");
    // The frequency has no phases, so its row holds one check, under L1.
    EXPECT_EQ(selectionXpath(xml, "count(" + instant + "/horizontal[4]/check)"), "1");
    EXPECT_EQ(selectionXpath(xml, "count(" + instant + "//multiCheck[text/textStr='L1'][check='B3.HZI'])"),
              "1");
    const std::string steps = "(//tab/sheet)[last()]";
    EXPECT_EQ(selectionXpath(xml, "string(" + steps + "/text/textId)"), "IDS_34470");
    EXPECT_EQ(selectionXpath(xml, "count(" + steps + "//check[starts-with(id, 'B3.C1AI')])"), "3");
    EXPECT_EQ(selectionXpath(xml, "count(" + steps + "//check[id='B3.C1TM'])"), "0");
    EXPECT_EQ(selectionXpath(xml, "count(" + steps + "//multiCheck[text/textId='IDS_00666'])"), "1");
}

// The harmonics: orders 1 to 16 on the left, 17 to 31 and a blank row on
// the right; with orders up to 16 only, the half sits between two gaps.
TEST_F(SelectionCreators, BokosHarmonicsInTwoHalves) {
    // The 31 orders are split as 16 and 15, and each half is a pair of columns, names and values,
    // which makes the four verticals. The blank row on the right brings its 15 up to the 16 of the
    // left, so the lines of the two halves stay level.
    SelectionFixtureDriver b(L"BOKOS", L"B4", new XCDriverVarsDevice());
    addBokos(b);
    XCSelectionXmlCreatorBOKOS creator(&b, &metrics);
    XmlDocument out;
    creator.createXml(out, kinds({6}));
    const std::string xml = selectionText(out);
    const std::string page = "//tab/sheet[text/textId='IDS_00808']/horizontal";
    EXPECT_EQ(selectionXpath(xml, "count(" + page + "/vertical)"), "4") << xml;
    EXPECT_EQ(selectionXpath(xml, "count(" + page + "/vertical[1]/box/vertical/multiCheck)"), "16");
    EXPECT_EQ(selectionXpath(xml, "count(" + page + "/vertical[3]/box/vertical/multiCheck)"), "15");
    EXPECT_EQ(selectionXpath(xml, "string(" + page + "/vertical[1]/box/vertical/multiCheck[1]/text/textId)"),
              "IDS_00816");
    EXPECT_EQ(
        selectionXpath(xml, "string(" + page + "/vertical[3]/box/vertical/multiCheck[1]//paramInteger)"),
        "17");
    EXPECT_EQ(selectionXpath(xml, "string(" + page +
                                      "/vertical[2]/box/vertical/horizontal[3]/horizontal/check/id)"),
              "");
    // The orders are tried on both sides: order 5 belongs to the left values and order 31, the
    // highest, to the right ones.
    EXPECT_EQ(selectionXpath(xml, "count(" + page + "/vertical[2]//check[id='B4.ARM5V1'])"), "1");
    EXPECT_EQ(selectionXpath(xml, "count(" + page + "/vertical[4]//check[id='B4.ARM31V3'])"), "1");
    // As many row places on the right as on the left.
    EXPECT_EQ(selectionXpath(xml, "count(" + page + "/vertical[1]/box/vertical/*[not(self::size)])"),
              selectionXpath(xml, "count(" + page + "/vertical[3]/box/vertical/*[not(self::size)])"));

    SelectionFixtureDriver h(L"BOKOS", L"B5", new XCDriverVarsDevice());
    // With 16 orders the right half would be empty and is not built. The remaining pair of columns
    // stands between two gaps of 25, which leaves it half of the width. The outermost gaps are
    // passed over, hence gap[2] and gap[last()-1].
    addBokos(h, 16);
    XCSelectionXmlCreatorBOKOS half(&h, &metrics);
    XmlDocument left;
    half.createXml(left, kinds({6}));
    const std::string one = selectionText(left);
    const std::string onePage = "//tab/sheet[text/textId='IDS_00808']/horizontal";
    EXPECT_EQ(selectionXpath(one, "count(" + onePage + "/vertical)"), "2");
    EXPECT_EQ(selectionXpath(one, "string(" + onePage + "/gap[2]/size)"), "25");
    EXPECT_EQ(selectionXpath(one, "string(" + onePage + "/gap[last()-1]/size)"), "25");
}

// The regulators' status images: grayed, red and green, each with a fresh
// id; the ROPOD shows the VEBOX files; a missing file writes nothing; the
// sizes are those of 21 pixels unless the font is taller.
TEST_F(SelectionCreators, RegulatorStatusImages) {
    // Five files and not six: the VEBOX has no red image here. This is what makes the ROPOD case
    // expect two images where BOKOS has three.
    for (const char* file : {"BOKOS-status_grayed.png", "BOKOS-status_red.png", "BOKOS-status_green.png",
                             "VEBOX-status_grayed.png", "VEBOX-status_green.png"})
        host->write(std::string("usr/share/telvaro/resources/") + file, std::string("bytes of ") + file);
    // Builds a device through the registry, as a driver type with its registered variant. An
    // unknown type name or a registration without a create function gives a null pointer, which
    // the assertion below reports before either driver is used.
    auto make = [](const char* type) {
        const DriverTypeRegistration* registration = modelRegistry().byName(type);
        return std::unique_ptr<XCDriver>(registration != nullptr && registration->device.create
                                             ? registration->device.create(registration->device.variant)
                                             : nullptr);
    };
    std::unique_ptr<XCDriver> bokos = make("BOKOS");
    std::unique_ptr<XCDriver> ropod = make("ROPOD");
    ASSERT_TRUE(bokos && ropod);
    // The pointers are borrowed: the support objects are locals of the test and the drivers belong
    // to the unique_ptrs above. other is a driver of the wrong type for the support object.
    struct Case {
        XCSupportVariablesRegulator* support;
        XCDriver* driver;
        XCDriver* other;
        int images;
    };
    XCSupportVariablesBOKOS forBokos;
    XCSupportVariablesROPOD forRopod;
    const Case cases[] = {
        {&forBokos, bokos.get(), ropod.get(), 3},
        {&forRopod, ropod.get(), bokos.get(), 2},
    };
    // Narrows an id one character at a time, which is enough for the comparisons as long as the
    // ids are plain ASCII.
    const auto narrowId = [](const XCWString& id) { return std::string(id.data(), id.data() + id.length()); };
    // Collects the ids of both regulators and of a later document. insert() reports false for a
    // value that is already present, so a repeated id fails the test wherever it turns up.
    std::set<std::string> ids;
    for (const Case& c : cases) {
        // The refusals come before the accepted attach, so getDriver() has to stay null after a
        // driver of the wrong type. Only the last call may set the support up, and the image tests
        // need that one.
        EXPECT_EQ(c.support->attach(c.other, &metrics), 0);
        EXPECT_EQ(c.support->getDriver(), nullptr);
        EXPECT_EQ(c.support->attach(nullptr, &metrics), 0);
        ASSERT_EQ(c.support->attach(c.driver, &metrics), 1);
        XmlDocument document;
        XmlNode* root = document.createRoot(L"varsViewer");
        // Returns 1 for the ROPOD as well, although one of its files is missing. A missing image
        // shows only as an empty id, so a user of these ids has to test for that, as the loop
        // below does.
        EXPECT_EQ(c.support->writeStatusImages(root), 1);
        const std::string xml = selectionText(document);
        EXPECT_EQ(selectionXpath(xml, "count(/varsViewer/image)"), std::to_string(c.images)) << xml;
        EXPECT_EQ(selectionXpath(xml, "string(/varsViewer/image[1]/imageId)"),
                  narrowId(c.support->getGrayedImageId()));
        for (const XCWString* id :
             {&c.support->getGrayedImageId(), &c.support->getRedImageId(), &c.support->getGreenImageId()})
            if (!id->isEmpty()) {
                EXPECT_TRUE(ids.insert(narrowId(*id)).second);
            }
        // With the default metrics the font is not taller than 21 pixels, so the images take the
        // size of 21 pixels converted by the metrics. The case of a taller font follows at the end
        // of the test.
        EXPECT_EQ(c.support->getImageWidth(), metrics.pixelsToMillimetres(21).cx);
        EXPECT_EQ(c.support->getImageHeight(), metrics.pixelsToMillimetres(21).cy);
    }
    // The ROPOD has no red VEBOX image here: its id stays empty.
    EXPECT_TRUE(forRopod.getRedImageId().isEmpty());
    EXPECT_FALSE(forRopod.getGreenImageId().isEmpty());
    // A second document gets fresh ids.
    XmlDocument again;
    // The same support object writes into a second document. Its red id must not be among those
    // already collected, so an id is tied to one writing and has to be read again after each.
    forBokos.writeStatusImages(again.createRoot(L"varsViewer"));
    EXPECT_TRUE(ids.insert(narrowId(forBokos.getRedImageId())).second);
    // A font taller than the images keeps its own height.
    XCDriverLayoutMetrics tall;
    // Same metrics as in SetUp except for the last value, 40 in place of 10.
    tall.setupDefault(76, 76, 40);
    XCSupportVariablesBOKOS large;
    ASSERT_EQ(large.attach(bokos.get(), &tall), 1);
    // Read between attach and writing: attach has already set the height from the font, and
    // writing the images must not replace it with that of 21 pixels.
    const int fontSize = large.getImageHeight();
    XmlDocument big;
    large.writeStatusImages(big.createRoot(L"varsViewer"));
    EXPECT_EQ(large.getImageHeight(), fontSize);
    EXPECT_LT(fontSize, tall.pixelsToMillimetres(21).cy);
}

// The BOKOS maxima and minima: names beside the two value columns, with the
// check images; the row toggles hold the phases, never the total; the
// frequency maximum sits under L1; a row without minima leaves a row-high
// gap in the minimum column.
TEST_F(SelectionCreators, BokosMaxMinColumns) {
    SelectionFixtureDriver b(L"BOKOS", L"B6", new XCDriverVarsDevice());
    uint32_t code = 23000;
    // The variables carry kind 4 only, but createXml of a max/min creator takes no request, so the
    // kinds play no part. Voltage has maxima and minima, frequency and active power have maxima
    // only.
    for (const wchar_t* name :
         {L"VMX1", L"VMX2", L"VMX3", L"VMX", L"VMN1", L"VMN", L"HZMX", L"APMX1", L"APMX"})
        b.add(code++, name, {4});
    XCSelectionXmlCreatorMaxMinBOKOS creator(&b, &metrics);
    XmlDocument out;
    ASSERT_EQ(creator.createXml(out), 1);
    const std::string xml = selectionText(out);
    ASSERT_TRUE(selectionWellFormed(xml)) << xml;
    EXPECT_EQ(selectionXpath(xml, "count(/varsSelection/image)"), "2");
    const std::string maxima = "/varsSelection/horizontal/vertical[2]/box";
    const std::string minima = "/varsSelection/horizontal/vertical[3]/box";
    EXPECT_EQ(selectionXpath(xml, "string(" + maxima + "/text/textId)"), "IDS_00184");
    EXPECT_EQ(selectionXpath(xml, "string(" + minima + "/text/textId)"), "IDS_00185");
    // The row toggles are the multiChecks with a checked image. Taking one must not select the
    // total VMX together with the phases, while VMX1 and VMX3 stand in the same toggle.
    EXPECT_EQ(selectionXpath(xml, "count(//multiCheck[checked]/check[.='B6.VMX'])"), "0");
    EXPECT_EQ(selectionXpath(xml, "count(//multiCheck[checked][check='B6.VMX1'][check='B6.VMX3'])"), "1");
    EXPECT_EQ(selectionXpath(xml, "count(" + maxima + "//multiCheck[text/textStr='L1'][check='B6.HZMX'])"),
              "1");
    // Three rows (voltage, frequency, active power): the minimum column has
    // one row layout and two row-high gaps in their places.
    EXPECT_EQ(selectionXpath(xml, "count(/varsSelection/horizontal/vertical[1]/box/vertical/multiCheck)"),
              "3");
    // Two heading lines plus the three rows make five in the maxima. The minima have the headings
    // and the voltage, three in all, with gaps in place of the frequency and the active power.
    EXPECT_EQ(selectionXpath(xml, "count(" + maxima + "/vertical/horizontal)"), "5");
    EXPECT_EQ(selectionXpath(xml, "count(" + minima + "/vertical/horizontal)"), "3");
    // Not read yet: the root alone.
    b.setStatus(4);
    XmlDocument unread;
    creator.createXml(unread);
    const std::string root = selectionText(unread);
    EXPECT_EQ(selectionXpath(root, "count(/varsSelection/*)"), "2") << root;
}

// ---- VEBOX and ROPOD ----

// The sheets' caption ids in order, as "IDS_03329,IDS_24534".
std::string regulatorSheetCaptions(const std::string& xml) {
    // Does the same as bokosSheets but with the full path to the outer tab. ROPOD sheets contain
    // tabs of their own, and the short path //tab/sheet would mix the inner pages into the list.
    std::string out;
    const std::string sheets = "/varsSelection/horizontal/vertical/tab/sheet";
    const int count = std::atoi(selectionXpath(xml, "count(" + sheets + ")").c_str());
    for (int i = 1; i <= count; ++i)
        out += (out.empty() ? "" : ",") +
               selectionXpath(xml, "string((" + sheets + ")[" + std::to_string(i) + "]/text/textId)");
    return out;
}

// A VEBOX of the analyser's variables in the three groups, the odd
// harmonics with their maxima, the two harmonic sets and twelve steps, all
// offered to graphs (bit 6) and harmonic sets (bit 7).
void addVebox(SelectionFixtureDriver& v) {
    // Three groups of 13 variables, 24 harmonics, two sets and 12 steps make 77, with codes 24000
    // to 24076. The harmonics exist for the odd orders 3 to 13 and have no phase in the name:
    // ARM3V is the value and ARM3VMX its maximum.
    uint32_t code = 24000;
    auto add = [&](const std::wstring& name) { v.add(code++, name.c_str(), {6, 7}); };
    for (const wchar_t* kind : {L"I", L"MX", L"MN"}) {
        for (const wchar_t* prefix : {L"V", L"A", L"AP"})
            for (const wchar_t* phase : {L"1", L"2", L"3", L""})
                add(std::wstring(prefix) + kind + phase);
        add(std::wstring(L"HZ") + kind);
    }
    for (int order = 3; order <= 13; order += 2)
        for (const wchar_t* tag : {L"V", L"A"}) {
            add(L"ARM" + std::to_wstring(order) + tag);
            add(L"ARM" + std::to_wstring(order) + tag + L"MX");
        }
    add(L"ARMA");
    add(L"ARMV");
    for (int step = 1; step <= 12; ++step)
        add(L"NCC" + std::to_wstring(step));
}

// Graphs and tables get five sheets and never the harmonic sets; harmonic
// sets alone their one sheet of single variables; a quality request alone
// an empty tab.
TEST_F(SelectionCreators, VeboxSheetsFollowTheRequest) {
    // As with BOKOS, a graph kind beside the harmonic sets suppresses them: {6, 7} gives the five
    // sheets of {6} and no set sheet, although the sets are offered to both kinds.
    SelectionFixtureDriver v(L"VEBOX", L"V1", new XCDriverVarsDevice());
    addVebox(v);
    XCSelectionXmlCreatorVEBOX creator(&v, &metrics);
    struct Case {
        std::initializer_list<unsigned> bits;
        const char* sheets;
    } cases[] = {
        {{6}, "IDS_03329,IDS_24534,IDS_00808,IDS_00809,IDS_34766"},
        {{6, 7}, "IDS_03329,IDS_24534,IDS_00808,IDS_00809,IDS_34766"},
        {{7}, "IDS_00562"},
        {{10}, ""},
        {{7, 10}, "IDS_00562"},
    };
    for (const Case& c : cases) {
        XmlDocument out;
        ASSERT_EQ(creator.createXml(out, kinds(c.bits)), 1);
        const std::string xml = selectionText(out);
        ASSERT_TRUE(selectionWellFormed(xml)) << xml;
        EXPECT_EQ(regulatorSheetCaptions(xml), c.sheets) << *c.bits.begin();
        EXPECT_EQ(selectionXpath(xml, "count(//tab)"), "1");
    }
    XmlDocument sets;
    creator.createXml(sets, kinds({7}));
    const std::string xml = selectionText(sets);
    // The sets are single variables, ARMA and ARMV, so the sheet has two checks and two rows.
    // Without phases there is no L1 header, and the select-all holds the same two references.
    EXPECT_EQ(selectionXpath(xml, "count(//tab/sheet//check[id])"), "2") << xml;
    EXPECT_EQ(selectionXpath(xml, "count(//tab/sheet//multiCheck[text/textId='IDS_00809'][check='V1.ARMA'])"),
              "1");
    EXPECT_EQ(selectionXpath(xml, "count(//multiCheck[text/textStr='L1'])"), "0");
    EXPECT_EQ(selectionXpath(xml, "count(//multiCheck[text/textId='IDS_00183']/check)"), "2");
    // The power sheet shows the VEBOX's own icon on both models.
    XmlDocument graphs;
    // The icon file is written after the creator was built and used, and the next document is
    // expected to contain it. The file is therefore looked up while a document is written.
    host->write("usr/share/telvaro/resources/VEBOX-var_power.png", "power-icon");
    creator.createXml(graphs, kinds({6}));
    EXPECT_EQ(
        selectionXpath(selectionText(graphs), "count(//tab/sheet[text/textId='IDS_24534']/image/image64)"),
        "1");
}

// The rows line up across the groups; the frequency sits under L1; a power
// row with its total alone has no toggle; the analog input's places are
// AII, AII1, AII2 and AII3; an odd harmonic whose maximum alone is offered
// leaves a gap in the instantaneous column; the steps are single checks.
TEST_F(SelectionCreators, VeboxRowsStayAlignedAcrossTheGroups) {
    // Each name is chosen to leave a hole somewhere: voltage lacks minima, the frequency has
    // nothing but its minimum, the active power nothing but the total of the maxima, order 5 no
    // instantaneous value. AMX1 carries kind 4 and NCC13 lies beyond the twelve steps, so neither
    // may appear.
    SelectionFixtureDriver v(L"VEBOX", L"V2", new XCDriverVarsDevice());
    uint32_t code = 25000;
    for (const wchar_t* name : {L"VI1", L"VMX1", L"HZMN", L"APMX", L"AII", L"AII3", L"ARM5VMX", L"ARM7V",
                                L"ARM7VMX", L"NCC2", L"NCC12", L"NCC13"})
        v.add(code++, name, {6});
    v.add(code++, L"AMX1", {4});
    XCSelectionXmlCreatorVEBOX creator(&v, &metrics);
    XmlDocument out;
    creator.createXml(out, kinds({6}));
    const std::string xml = selectionText(out);
    ASSERT_TRUE(selectionWellFormed(xml)) << xml;
    const std::string general = "//tab/sheet[text/textId='IDS_03329']/horizontal";
    // Voltage, frequency and analog input; the current is not offered.
    EXPECT_EQ(selectionXpath(xml, "count(" + general + "/vertical[1]/box/vertical/multiCheck)"), "3") << xml;
    EXPECT_EQ(selectionXpath(xml, "string(" + general + "/vertical[1]/box/hide)"), "T");
    const std::string instant = general + "/vertical[2]/box/vertical";
    const std::string minima = general + "/vertical[4]/box/vertical";
    // The instantaneous column has two heading lines, the voltage and the analog input, with a gap
    // for the frequency. The minima have the headings and the frequency alone, which is therefore
    // their third horizontal.
    EXPECT_EQ(selectionXpath(xml, "count(" + instant + "/horizontal)"), "4");
    EXPECT_EQ(selectionXpath(xml, "count(" + minima + "/horizontal)"), "3");
    EXPECT_EQ(selectionXpath(xml, "string(" + minima + "/horizontal[3]/check[1]/id)"), "V2.HZMN");
    EXPECT_EQ(selectionXpath(xml, "count(" + minima + "//multiCheck[text/textStr='L1'][check='V2.HZMN'])"),
              "1");
    EXPECT_EQ(selectionXpath(xml, "count(//multiCheck[checked][check='V2.HZMN'])"), "1");
    // The analog input: AII under L1, AII3 under III, the toggle holds AII
    // alone.
    EXPECT_EQ(selectionXpath(xml, "count(//multiCheck[checked][check='V2.AII'][not(check='V2.AII3')])"), "1");
    EXPECT_EQ(selectionXpath(xml, "count(" + instant + "//multiCheck[text/textStr='III'][check='V2.AII3'])"),
              "1");
    EXPECT_EQ(selectionXpath(xml, "count(" + general + "/vertical[1]//multiCheck[text/textId='IDS_32750'])"),
              "1");
    // The active power's total alone: no toggle in its row.
    const std::string power = "//tab/sheet[text/textId='IDS_24534']/horizontal/vertical[3]/box/vertical";
    // The row is the third horizontal, after two heading lines. A toggle serves to select phases,
    // and here the row has none of them, just the total APMX.
    EXPECT_EQ(selectionXpath(xml, "count(" + power + "/horizontal[3]/multiCheck)"), "0");
    EXPECT_EQ(selectionXpath(xml, "string(" + power + "/horizontal[3]/check/id)"), "V2.APMX");
    // Orders 5 and 7: the maxima column has both, the instantaneous 7 only.
    const std::string voltage = "//tab/sheet[text/textId='IDS_00808']/horizontal";
    EXPECT_EQ(selectionXpath(xml, "count(" + voltage + "/vertical[1]/box/vertical/multiCheck)"), "2");
    EXPECT_EQ(selectionXpath(xml, "string(" + voltage + "/vertical[1]//multiCheck[1]//paramInteger)"), "5");
    // These sheets have one heading line and not two, since harmonics without phases need no phase
    // headers. The instantaneous column is then the heading and order 7, two lines; the maxima are
    // the heading and both orders, three lines.
    EXPECT_EQ(selectionXpath(xml, "count(" + voltage + "/vertical[2]/box/vertical/horizontal)"), "2");
    EXPECT_EQ(selectionXpath(xml, "string(" + voltage + "/vertical[2]/box/vertical/horizontal[2]/check/id)"),
              "V2.ARM7V");
    EXPECT_EQ(selectionXpath(xml, "count(" + voltage + "/vertical[3]/box/vertical/horizontal)"), "3");
    EXPECT_EQ(selectionXpath(xml, "string(" + voltage + "/vertical[3]/box/text/textId)"), "IDS_00184");
    EXPECT_EQ(selectionXpath(xml, "count(" + voltage + "//multiCheck[text/textStr='L1'])"), "0");
    // No current harmonic was added, and a VEBOX sheet without content is left out.
    EXPECT_EQ(selectionXpath(xml, "count(//tab/sheet[text/textId='IDS_00809'])"), "0");
    // Steps 2 and 12 of twelve; the column is captioned 138.
    const std::string steps = "//tab/sheet[text/textId='IDS_34766']/horizontal";
    // NCC2 and NCC12 remain. NCC13 is offered by its kind but exceeds the number of steps of this
    // model.
    EXPECT_EQ(selectionXpath(xml, "count(" + steps + "//check[id])"), "2");
    EXPECT_EQ(selectionXpath(xml, "string(" + steps + "/vertical[2]/box/text/textId)"), "IDS_00138");
    EXPECT_EQ(selectionXpath(xml, "string(" + steps + "/vertical[1]//multiCheck[2]//paramInteger)"), "12");
    EXPECT_EQ(selectionXpath(xml, "count(" + steps + "//check[id='V2.NCC13'])"), "0");
}

// A ROPOD of the analyser's variables, the energies, the harmonics 1 to
// lastOrder per phase with their maxima, the harmonic sets (bit 7 only)
// and 14 steps.
void addRopod(SelectionFixtureDriver& r, int lastOrder) {
    // The kinds are given per variable here, unlike in addBokos and addVebox: the harmonic sets
    // carry 7 alone and the others 6 alone. This lets the test tell which sheets come from which
    // kind.
    uint32_t code = 26000;
    auto add = [&](const std::wstring& name, std::initializer_list<int> flags) {
        r.add(code++, name.c_str(), flags);
    };
    for (const wchar_t* kind : {L"I", L"MX", L"MN"})
        for (const wchar_t* phase : {L"1", L"2", L"3", L""})
            add(std::wstring(L"V") + kind + phase, {6});
    // Only three energies are added, so the rows of the other counters have to be missing from the
    // form.
    for (const wchar_t* energy : {L"AE", L"NAE", L"VAE"})
        add(energy, {6});
    for (int order = 1; order <= lastOrder; ++order)
        for (const wchar_t* tag : {L"V", L"A"})
            for (int phase = 1; phase <= 3; ++phase) {
                // Each value has its maximum beside it, as in ARM1V1 and ARM1V1MX, so one order
                // gives twelve variables and 20 orders give 240.
                add(L"ARM" + std::to_wstring(order) + tag + std::to_wstring(phase), {6});
                add(L"ARM" + std::to_wstring(order) + tag + std::to_wstring(phase) + L"MX", {6});
            }
    for (const wchar_t* set : {L"ARMA", L"ARMV"})
        for (int phase = 1; phase <= 3; ++phase) {
            add(set + std::to_wstring(phase), {7});
            add(set + std::to_wstring(phase) + L"MX", {7});
        }
    for (int step = 1; step <= 14; ++step)
        add(L"NCC" + std::to_wstring(step), {6});
}

// Every sheet is built for every request and holds what the request
// offers; the steps follow the regulator's count; the energies stand under
// III with their direction.
TEST_F(SelectionCreators, RopodSheetsHoldWhatTheRequestOffers) {
    SelectionFixtureDriver r(L"ROPOD", L"R1", new XCDriverVarsDevice());
    addRopod(r, 20);
    int steps = 6;
    // The number of steps comes from a callback that reads a local variable by reference, so the
    // test can change it later behind the same creator. The variable has to outlive the creator's
    // last use.
    XCSelectionXmlCreatorROPOD creator(&r, &metrics, [&steps] { return steps; });
    // In contrast to BOKOS and VEBOX the sheets add up: {6, 7} shows the four sheets of {6} and
    // the harmonic sets together, the sets standing before the steps.
    struct Case {
        std::initializer_list<unsigned> bits;
        const char* sheets;
    } cases[] = {
        {{6}, "IDS_03329,IDS_00808,IDS_00809,IDS_34766"},
        {{7}, "IDS_00562"},
        {{6, 7}, "IDS_03329,IDS_00808,IDS_00809,IDS_00562,IDS_34766"},
        {{10}, ""},
    };
    for (const Case& c : cases) {
        XmlDocument out;
        ASSERT_EQ(creator.createXml(out, kinds(c.bits)), 1);
        const std::string xml = selectionText(out);
        ASSERT_TRUE(selectionWellFormed(xml)) << xml;
        EXPECT_EQ(regulatorSheetCaptions(xml), c.sheets) << *c.bits.begin();
    }
    XmlDocument out;
    creator.createXml(out, kinds({6, 7}));
    const std::string xml = selectionText(out);
    // Steps 1 to 6 of the fourteen, captioned 38306.
    const std::string stepsSheet = "//tab/sheet[text/textId='IDS_34766']/horizontal";
    // The driver offers 14 steps and the callback says 6, so the smaller number decides and the
    // last check is NCC6.
    EXPECT_EQ(selectionXpath(xml, "count(" + stepsSheet + "//check[id])"), "6") << xml;
    EXPECT_EQ(selectionXpath(xml, "string((" + stepsSheet + "//check[id])[last()]/id)"), "R1.NCC6");
    EXPECT_EQ(selectionXpath(xml, "string(" + stepsSheet + "/vertical[2]/box/text/textId)"), "IDS_38306");
    // The energies: under III of the instantaneous group, captioned with
    // their direction; the counters the device lacks are left out.
    const std::string general = "//tab/sheet[text/textId='IDS_03329']/horizontal";
    // Four rows: the voltage and the three energies. The energies exist in the instantaneous group
    // only, so the maxima column keeps its two heading lines and the voltage, three lines, and
    // fills the rest with gaps.
    EXPECT_EQ(selectionXpath(xml, "count(" + general + "/vertical[1]/box/vertical/multiCheck)"), "4");
    EXPECT_EQ(selectionXpath(xml, "count(" + general +
                                      "/vertical[1]//multiCheck[text/textId='IDS_00566'][text/textStr=' (-)']"
                                      "[check='R1.NAE'])"),
              "1");
    EXPECT_EQ(selectionXpath(xml, "count(" + general +
                                      "/vertical[2]//multiCheck[text/textStr='III'][check='R1.VAE'])"),
              "1");
    EXPECT_EQ(selectionXpath(xml, "count(" + general + "/vertical[3]/box/vertical/horizontal)"), "3");
    // The harmonic sets: phases, their maxima captioned " - " 338.
    const std::string sets = "//tab/sheet[text/textId='IDS_00562']";
    // Two sets, three phases, and a value with its maximum for each, which is 12.
    EXPECT_EQ(selectionXpath(xml, "count(" + sets + "//check[id])"), "12");
    EXPECT_EQ(selectionXpath(xml, "count(" + sets +
                                      "//multiCheck[text/textId='IDS_00808'][text/textStr=' - ']"
                                      "[text/textId='IDS_00338'][check='R1.ARMV3MX'])"),
              "1");
    EXPECT_EQ(selectionXpath(xml, "string(" + sets + "//multiCheck[text/textStr='L3']/check[4])"),
              "R1.ARMV3MX");
    // The voltage harmonics: an inner tab of the instantaneous and the
    // maximum page, ten orders on each side of a page.
    const std::string voltage = "//tab/sheet[text/textId='IDS_00808']";
    EXPECT_EQ(selectionXpath(xml, "count(" + voltage + "//tab/sheet)"), "2");
    EXPECT_EQ(selectionXpath(xml, "string((" + voltage + "//tab/sheet)[2]/text/textId)"), "IDS_00184");
    // The page of maxima holds 20 orders times three phases, 60 checks, all named with MX. They
    // are split into ten orders a side, so the first label of the right half is 11.
    EXPECT_EQ(selectionXpath(xml, "count((" + voltage + "//tab/sheet)[2]//check[contains(id, 'MX')])"), "60")
        << xml;
    EXPECT_EQ(selectionXpath(xml, "string((" + voltage +
                                      "//tab/sheet)[1]/horizontal/vertical[2]//box[hide='T']//multiCheck[1]//"
                                      "textStr)"),
              "11");
    // Steps: a change of the count reaches the next document.
    steps = 0;
    XmlDocument none;
    // The creator is the one used above, and the steps sheet is gone. The count is thus asked for
    // again for each document, and a count of 0 drops the sheet.
    creator.createXml(none, kinds({6}));
    EXPECT_EQ(regulatorSheetCaptions(selectionText(none)), "IDS_03329,IDS_00808,IDS_00809");
}

// A page needs both halves: harmonics up to order 10 give no page and no
// sheet; a half of three rows is filled to ten lines.
TEST_F(SelectionCreators, RopodHarmonicHalvesAreFilledToTenLines) {
    SelectionFixtureDriver shortOne(L"ROPOD", L"R2", new XCDriverVarsDevice());
    addRopod(shortOne, 10);
    // With orders 1 to 10 the right half would be empty, so the pages for voltage and current are
    // not built and their sheets vanish, although 120 harmonics are offered. The count of 14 keeps
    // the steps sheet as a sign that the rest of the form is still written.
    XCSelectionXmlCreatorROPOD first(&shortOne, &metrics, [] { return 14; });
    XmlDocument out;
    first.createXml(out, kinds({6}));
    EXPECT_EQ(regulatorSheetCaptions(selectionText(out)), "IDS_03329,IDS_34766");

    SelectionFixtureDriver three(L"ROPOD", L"R3", new XCDriverVarsDevice());
    uint32_t code = 27000;
    // Orders 1 to 3 go to the left half and 11 to the right, which is the least that gives the
    // right half content. Only phase 2 of the current is present and no maxima, so one sheet with
    // one inner page is expected.
    for (int order : {1, 2, 3, 11})
        three.add(code++, (L"ARM" + std::to_wstring(order) + L"A2").c_str(), {6});
    XCSelectionXmlCreatorROPOD second(&three, &metrics, [] { return 0; });
    XmlDocument filled;
    second.createXml(filled, kinds({6}));
    const std::string xml = selectionText(filled);
    ASSERT_TRUE(selectionWellFormed(xml)) << xml;
    EXPECT_EQ(regulatorSheetCaptions(xml), "IDS_00809");
    const std::string page = "(//tab/sheet//tab/sheet)[1]/horizontal";
    EXPECT_EQ(selectionXpath(xml, "count(//tab/sheet//tab/sheet)"), "1");
    EXPECT_EQ(selectionXpath(xml, "count(" + page + "/vertical)"), "2") << xml;
    // Left: three rows and seven blank lines; right: one row and nine.
    for (const char* half : {"1", "2"}) {
        // The names and the values of a half are compared separately, since their lines must stay
        // level. Twelve lines with a gap each are 24 elements, and the margins bring the count to
        // 27. It is the same on both sides, although the left has three real rows and the right
        // one.
        const std::string names = page + "/vertical[" + half + "]/horizontal/vertical[1]/box/vertical";
        const std::string column = page + "/vertical[" + half + "]/horizontal/vertical[2]/box/vertical";
        // Two header lines and ten lines, each with its gap, and the
        // margins.
        EXPECT_EQ(selectionXpath(xml, "count(" + names + "/*[not(self::size)])"), "27") << half;
        EXPECT_EQ(selectionXpath(xml, "count(" + column + "/*[not(self::size)])"), "27") << half;
    }
    // The blank lines carry no multiCheck, so the names still count three after the filling.
    EXPECT_EQ(selectionXpath(xml, "count(" + page + "/vertical[1]//box[hide='T']//multiCheck)"), "3");
    EXPECT_EQ(selectionXpath(xml, "string(" + page + "/vertical[2]//multiCheck[text/textStr='L2']/check)"),
              "R3.ARM11A2");
}

// The regulators' maxima and minima: the analog input under III captioned
// 565 with -1; ROPOD's harmonics with their order as the caption's
// parameter, their minima in the rows but not in the minimum column's
// header checks.
TEST_F(SelectionCreators, RegulatorMaxMinAnalogInputAndHarmonics) {
    SelectionFixtureDriver v(L"VEBOX", L"V3", new XCDriverVarsDevice());
    uint32_t code = 28000;
    // The kind lists are empty: the max/min form offers these variables all the same. The five
    // names give three rows, voltage, frequency and analog input, in this order.
    for (const wchar_t* name : {L"AIMX", L"AIMN", L"HZMX", L"VMX1", L"VMN1"})
        v.add(code++, name, {});
    XCSelectionXmlCreatorMaxMinVEBOX vebox(&v, &metrics);
    XmlDocument out;
    ASSERT_EQ(vebox.createXml(out), 1);
    const std::string xml = selectionText(out);
    ASSERT_TRUE(selectionWellFormed(xml)) << xml;
    EXPECT_EQ(selectionXpath(xml, "count(/varsSelection/image)"), "2");
    const std::string names = "/varsSelection/horizontal/vertical[1]/box/vertical";
    EXPECT_EQ(selectionXpath(xml, "count(" + names + "/multiCheck)"), "3");
    // A caption with a parameter holds its text id deeper than directly below text, so the path
    // uses text//textId. A caption without one is found with text/textId, as for the first
    // harmonic further down.
    EXPECT_EQ(selectionXpath(xml, "string(" + names + "/multiCheck[3]/text//textId)"), "IDS_00565");
    EXPECT_EQ(selectionXpath(xml, "string(" + names + "/multiCheck[3]//paramInteger)"), "-1");
    EXPECT_EQ(selectionXpath(xml, "count(//multiCheck[text/textStr='III'][check='V3.AIMX'])"), "1");
    EXPECT_EQ(selectionXpath(xml, "count(//multiCheck[text/textStr='L1'][check='V3.HZMX'])"), "1");

    SelectionFixtureDriver r(L"ROPOD", L"R4", new XCDriverVarsDevice());
    // Six names but three rows: ARM1A1 with both extremes, ARM20A3 with its minimum alone, and
    // order 2 of the voltage, where phase 2 and the total share a row. The current harmonics come
    // before those of the voltage.
    for (const wchar_t* name : {L"ARM1A1MX", L"ARM1A1MN", L"ARM2V2MX", L"ARM2V2MN", L"ARM2VMX", L"ARM20A3MN"})
        r.add(code++, name, {});
    XCSelectionXmlCreatorMaxMinROPOD ropod(&r, &metrics);
    XmlDocument harmonics;
    ropod.createXml(harmonics);
    const std::string text = selectionText(harmonics);
    ASSERT_TRUE(selectionWellFormed(text)) << text;
    EXPECT_EQ(selectionXpath(text, "count(" + names + "/multiCheck)"), "3");
    EXPECT_EQ(selectionXpath(text, "string(" + names + "/multiCheck[1]/text/textId)"), "IDS_00819");
    // The first order has a caption of its own without a parameter. Order 20 uses the general
    // caption and passes 20 as its parameter.
    EXPECT_EQ(selectionXpath(text, "count(" + names + "/multiCheck[1]//paramInteger)"), "0");
    EXPECT_EQ(selectionXpath(text, "string(" + names + "/multiCheck[2]/text//textId)"), "IDS_00814");
    EXPECT_EQ(selectionXpath(text, "string(" + names + "/multiCheck[2]//paramInteger)"), "20");
    EXPECT_EQ(selectionXpath(text, "count(" + names + "/multiCheck[2]/text/textStr)"), "0");
    EXPECT_EQ(selectionXpath(text, "string(" + names + "/multiCheck[3]/text//textId)"), "IDS_00813");
    const std::string maxima = "/varsSelection/horizontal/vertical[2]/box";
    const std::string minima = "/varsSelection/horizontal/vertical[3]/box";
    EXPECT_EQ(
        selectionXpath(text, "count(" + maxima + "//multiCheck[text/textStr='L2'][check='R4.ARM2V2MX'])"),
        "1");
    EXPECT_EQ(
        selectionXpath(text, "count(" + maxima + "//multiCheck[text/textStr='III'][check='R4.ARM2VMX'])"),
        "1");
    // The minima are kept out of the captioned checks at the head of their column. They can still
    // be selected by row: the toggle beside ARM1A1MN holds it, and so does the name of the order
    // 20 row.
    EXPECT_EQ(selectionXpath(text, "count(" + minima + "//multiCheck[text/textId or text/textStr]/check)"),
              "0");
    EXPECT_EQ(selectionXpath(text, "count(" + minima + "//multiCheck[checked][check='R4.ARM1A1MN'])"), "1");
    EXPECT_EQ(selectionXpath(text, "count(" + names + "/multiCheck[check='R4.ARM20A3MN'])"), "1");
}

// ---- SUKUS and VAGAR ----

// The instant cells of the phase columns, the energies of both groups in
// every tariff, the cost rows and the counter outputs.
// The meters below carry these variables on a plain table in place of
// their model's own.
void addMeter(SelectionFixtureDriver& m, bool phases, bool outputs) {
    // Counts the plain codes of the two outputs alone, 9000 and 9001. The other variables get
    // packed codes made of family, group, phase column, direction and tariff.
    uint32_t plain = 9000;
    const int phaseColumns[] = {1, 2, 3, 4};
    for (int phase : phaseColumns) {
        // Without phases the columns 1 and 4 remain, so the seven families give 14 instant
        // variables and not 28.
        if (!phases && phase != 1 && phase != 4)
            continue;
        for (int family : {1, 4, 7, 12, 11, 13, 15})
            m.add(packVariableCodeAlt(family, 1, phase, 0, 0, 0),
                  (L"I" + std::to_wstring(family) + L"P" + std::to_wstring(phase)).c_str(), {2});
    }
    m.add(packVariableCodeAlt(7, 1, 4, 1, 0, 0), L"NAPI", {2});
    // Four families in the tariffs 0 to 2 are twelve energies. The tariff is part of the name, as
    // in E25T2, so a test can see which tariffs a model shows.
    for (int family : {20, 22, 25, 27})
        for (int tariff = 0; tariff <= 2; ++tariff)
            m.add(packVariableCodeAlt(family, 0, 4, 0, tariff, 0),
                  (L"E" + std::to_wstring(family) + L"T" + std::to_wstring(tariff)).c_str(), {2});
    for (int family : {30, 31, 32, 33})
        m.add(packVariableCodeAlt(family, 0, 0, 0, 0, 0), (L"COST" + std::to_wstring(family)).c_str(), {2});
    // A model may be built without outputs, to test the form where they do not exist at all, apart
    // from a model that has them and does not show them.
    if (outputs) {
        m.add(plain++, L"C1", {2});
        m.add(plain++, L"C2", {2});
    }
}

// The type name decides what is shown: FUZA gets the tariffs and the outputs box from a meter
// filled in the same way as the RITAL of the next test. The lower row takes 20 for the outputs and
// the upper one 80, together the full height.
TEST_F(SelectionCreators, SukusFuzaHasTariffsCostRowsAndTheOutputsBoxAtTwentyPercent) {
    SelectionFixtureDriver m(L"FUZA", L"M1", new XCDriverVarsDevice());
    addMeter(m, true, true);
    XCSelectionXmlCreatorSUKUS creator(&m, &metrics);
    XmlDocument out;
    ASSERT_EQ(creator.createXml(out, kinds({2})), 1);
    const std::string xml = selectionText(out);
    ASSERT_TRUE(selectionWellFormed(xml));
    EXPECT_EQ(selectionXpath(xml, "count(/varsSelection/image)"), "0");
    EXPECT_EQ(selectionXpath(xml, "string(/varsSelection/vertical/horizontal[2]/size)"), "20");
    EXPECT_EQ(selectionXpath(xml, "string(/varsSelection/vertical/horizontal[1]/size)"), "80");
    // The cost rows follow the energies: the table ends at its end mark.
    EXPECT_EQ(selectionXpath(xml, "count(//multiCheck[text/textId='IDS_38250'][check='M1.COST33'])"), "1");
    EXPECT_EQ(selectionXpath(xml, "count(//check[id='M1.E25T2'])"), "1");
    expectSelectionGolden(xml, "sukus-fuza");
}

TEST_F(SelectionCreators, SukusRitalShowsOnlyL1AndIII) {
    SelectionFixtureDriver m(L"RITAL", L"M2", new XCDriverVarsDevice());
    // The meter has the phases, tariffs and outputs of the FUZA test, so what is missing in the
    // form below was left out because of the type and not for lack of variables.
    addMeter(m, true, true);
    XCSelectionXmlCreatorSUKUS creator(&m, &metrics);
    XmlDocument out;
    creator.createXml(out, kinds({2}));
    const std::string xml = selectionText(out);
    ASSERT_TRUE(selectionWellFormed(xml));
    // The phase headers hold a textStr and no textId, which separates them from the select-all and
    // from the captions of the rows.
    const std::string headers =
        "//box[text/textId='IDS_35495']//multiCheck[text/textStr and not(text/textId)]";
    EXPECT_EQ(selectionXpath(xml, "count(" + headers + ")"), "2");
    EXPECT_EQ(selectionXpath(xml, "string((" + headers + ")[2]/text/textStr)"), "III");
    EXPECT_EQ(selectionXpath(xml, "count(//check[id='M2.I1P2'])"), "0");
    // Only tariff 0 outside FUZA and LUPUD, and no outputs box.
    EXPECT_EQ(selectionXpath(xml, "count(//check[id='M2.E25T1'])"), "0");
    EXPECT_EQ(selectionXpath(xml, "count(//check[id='M2.E25T0'])"), "1");
    EXPECT_EQ(selectionXpath(xml, "count(//check[id='M2.C1'])"), "0");
    expectSelectionGolden(xml, "sukus-rital");
}

// Language texts come from a file and must be treated as data. In text 622 the number of the
// tariff replaces %d and the other percent signs stay as they are, so tariff 2 reads "Tarif 2 %s
// %n %ls". Tariff 0 uses text 32312, here 300 characters long, and has to keep its full length.
TEST_F(SelectionCreators, SukusTariffHeadersTakeHostileLanguageTextsWhole) {
    const std::string longText(300, 'T');
    root.write("lang.json", "{\"entries\": [{\"id\": 622, \"text\": \"Tarif %d %s %n %ls\"},"
                            " {\"id\": 32312, \"text\": \"" +
                                longText + "\"}]}");
    // The table is opened by its system path, under the host root.
    ProgramResult made = runProgram({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/make_stc.py",
                                     host->at("lang.stc"), root.read("lang.json")});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    ASSERT_TRUE(loadLanguageTable("/lang.stc", nullptr));
    EXPECT_EQ(XCSelectionXmlCreatorSUKUS::tariffHeaderText(0), XCWString(std::wstring(300, L'T').c_str()));
    EXPECT_EQ(XCSelectionXmlCreatorSUKUS::tariffHeaderText(2), XCWString(L"Tarif 2 %s %n %ls"));
    SelectionFixtureDriver m(L"LUPUD", L"M3", new XCDriverVarsDevice());
    // Without phases and outputs the meter keeps its energies in three tariffs. LUPUD shows the
    // tariffs like FUZA, and each header is expected twice in the form.
    addMeter(m, false, false);
    XmlDocument out;
    XCSelectionXmlCreatorSUKUS(&m, &metrics).createXml(out, kinds({2}));
    const std::string xml = selectionText(out);
    ASSERT_TRUE(selectionWellFormed(xml));
    EXPECT_EQ(selectionXpath(xml, "count(//multiCheck[text/textStr='Tarif 1 %s %n %ls'])"), "2");
    EXPECT_EQ(selectionXpath(xml, "count(//multiCheck[text/textStr='" + longText + "'])"), "2");
    // The loaded table is not tied to a creator or to this test's objects. The test ends by asking
    // for a file that does not exist, with the result ignored, so as not to leave its own texts as
    // the last ones loaded.
    loadLanguageTable("/absent.stc", nullptr);
}

// The driver has instant values, one maximum and two energies, but no minimum. The third sheet
// must be there all the same, without a check in it, whereas BOKOS, VEBOX and ROPOD leave out a
// sheet that has no content.
TEST_F(SelectionCreators, VagarKeepsThreeSheetsWhenTheMinimaAreMissing) {
    SelectionFixtureDriver v(L"VAGAR", L"V1", new XCDriverVarsDevice());
    v.add(packVariableCodeAlt(1, 1, 4, 0, 0, 0), L"VI", {2});
    v.add(packVariableCodeAlt(6, 1, 4, 0, 0, 0), L"HZI", {2});
    v.add(packVariableCodeAlt(1, 2, 4, 0, 0, 0), L"VMX", {2});
    v.add(packVariableCodeAlt(20, 0, 4, 0, 0, 0), L"AE", {2});
    v.add(packVariableCodeAlt(28, 0, 4, 1, 0, 0), L"NREP", {2});
    XCSelectionXmlCreatorVAGAR creator(&v, &metrics);
    XmlDocument out;
    ASSERT_EQ(creator.createXml(out, kinds({2})), 1);
    const std::string xml = selectionText(out);
    ASSERT_TRUE(selectionWellFormed(xml));
    EXPECT_EQ(selectionXpath(xml, "count(//tab/sheet)"), "3");
    EXPECT_EQ(selectionXpath(xml, "count(//tab/sheet[3]//check)"), "0");
    expectSelectionGolden(xml, "vagar-no-minima");
}

// The variables have plain codes and empty kind lists, and the form must offer them nevertheless.
// The VAGAR variant is then run on the same driver, which is of another type, and has to give the
// same form once both texts are normalised.
TEST_F(SelectionCreators, MaxMinFormOffersWhatBindsWhateverTheRequest) {
    SelectionFixtureDriver m(L"BINAN", L"M4", new XCDriverVarsDeviceSUKUS(1));
    m.add(100, L"PK", {});
    m.add(101, L"VL", {});
    m.add(102, L"VMX", {});
    m.add(103, L"AMN", {});
    XmlDocument out;
    ASSERT_EQ(XCSelectionXmlCreatorMaxMinSUKUS(&m, &metrics).createXml(out), 1);
    const std::string xml = selectionText(out);
    ASSERT_TRUE(selectionWellFormed(xml));
    expectSelectionGolden(xml, "maxmin-meter");
    XmlDocument vagar;
    ASSERT_EQ(XCSelectionXmlCreatorMaxMinVAGAR(&m, &metrics).createXml(vagar), 1);
    EXPECT_EQ(selectionNormalised(selectionText(vagar)), selectionNormalised(xml));
}

// VMX would be offered if the device had been read. With the status NOINIT the creator still
// returns 1 and writes the root with two children, one of them the device name, so the result
// alone does not tell an unread device from a read one.
TEST_F(SelectionCreators, MaxMinOfADeviceNotYetReadIsTheRootOnly) {
    SelectionFixtureDriver m(L"BINAN", L"M5", new XCDriverVarsDeviceSUKUS(1));
    m.add(102, L"VMX", {});
    m.setStatus(XCDriver::STATUS_NOINIT);
    XmlDocument out;
    ASSERT_EQ(XCSelectionXmlCreatorMaxMinSUKUS(&m, &metrics).createXml(out), 1);
    const std::string xml = selectionText(out);
    EXPECT_EQ(selectionXpath(xml, "count(/varsSelection/*)"), "2");
    EXPECT_EQ(selectionXpath(xml, "string(/varsSelection/device)"), "M5");
}

} // namespace
