// The flat, box, grid and relay selections and the event-variables
// selection, each over a fixture device: the documents are checked by
// xmllint (well-formedness, XPath) and against their golden files.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "drivers/relays/XCDriverVarsDeviceRALON.h"
#include "drivers/wireless/XCDriverVarsDeviceDETI.h"
#include "drivers/wireless/XCDriverVarsDeviceVULIN.h"
#include "engine/DefaultXCFG.h"
#include "engine/EngineViewSetupSource.h"
#include "engine/XCEngineHttpHooks.h"
#include "engine/XCTelvaroSetup.h"
#include "foundation/sys/CoreException.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVarsDevice.h"
#include "model/tables/XCDriverVarsVirtualEventsVariables.h"
#include "selections/SelectionTestSupport.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionFlatList.h"
#include "selections/XCSelectionXmlCreatorDETI.h"
#include "selections/XCSelectionXmlCreatorEventsVariables.h"
#include "selections/XCSelectionXmlCreatorGASOL.h"
#include "selections/XCSelectionXmlCreatorMEKES.h"
#include "selections/XCSelectionXmlCreatorRelay.h"
#include "selections/XCSelectionXmlCreatorVULIN.h"
#include "selections/XCTelvaroFlags.h"
#include "support/ScratchFolder.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCViewSetupSource.h"

namespace {

SelectionTypeSet flatKinds(std::initializer_list<int> bits) {
    // Starts with no bit set, so an empty list gives a request that asks for nothing.
    SelectionTypeSet set;
    for (int bit : bits)
        set.set(static_cast<unsigned>(bit));
    return set;
}

// Bits of the requests used below.
enum : int { kEvent = 2, kScada = 4, kReport = 5, kStd = 6, kTableOnly = 12 };

// A host root with the check images, the set-up that finds them, the image
// loader and the selection-type masks, as the selection service has them.
class SelectionFlatBoxRelay : public ::testing::Test {
protected:
    // Runs once for all tests of the class. The order matters: the host comes first, then the
    // objects that work within it, and the tear-down goes the other way.
    static void SetUpTestSuite() {
        std::string error;
        SelectionHost* shared = SelectionHost::enter(error);
        // A failure leaves this function with the static pointers still null. SetUp checks for
        // that, so the tests fail there instead of using a null host.
        ASSERT_NE(shared, nullptr) << error;
        // Borrowed from the shared host, which is why the tear-down sets these two pointers to
        // null but does not delete them.
        host = &shared->root;
        setup = shared->setup;
        // These two belong to the suite and are deleted in the tear-down. The tests do not use
        // them by name; they are there to exist while the selections are built.
        hooks = new XCEngineHttpHooks();
        flags = new XCTelvaroFlags();
    }
    static void TearDownTestSuite() {
        // Deleted before the host is left, in the reverse order of their creation.
        delete flags;
        delete hooks;
        flags = nullptr;
        hooks = nullptr;
        setup = nullptr;
        host = nullptr;
        SelectionHost::leave();
    }

    void SetUp() override {
        ASSERT_NE(setup, nullptr);
        // Written anew before each test. The documents are expected to list two images, the
        // checked and the unchecked one, even where nothing is offered.
        host->write("usr/share/telvaro/resources/SYSTEM-check.png", "check-image-bytes");
        host->write("usr/share/telvaro/resources/SYSTEM-uncheck.png", "uncheck-image-bytes");
        metrics.setupDefault(76, 76, 10);
    }

    static ScratchFolder* host;
    static XCTelvaroSetup* setup;
    static XCEngineHttpHooks* hooks;
    static XCTelvaroFlags* flags;
    // A plain member, so each test starts with fresh metrics, unlike the static host and its
    // companions above.
    XCDriverLayoutMetrics metrics;
};

ScratchFolder* SelectionFlatBoxRelay::host = nullptr;
XCTelvaroSetup* SelectionFlatBoxRelay::setup = nullptr;
XCEngineHttpHooks* SelectionFlatBoxRelay::hooks = nullptr;
XCTelvaroFlags* SelectionFlatBoxRelay::flags = nullptr;

// The texts of the nodes the path selects, in document order, joined by
// the separator.
std::string joined(const std::string& xml, const std::string& path, const char* separator = " ") {
    // Counts first and then reads, so an empty node keeps its place and shows up as two separators
    // in a row. A count that is not a number becomes 0 and gives an empty text.
    const int n = std::atoi(selectionXpath(xml, "count(" + path + ")").c_str());
    std::string out;
    for (int i = 1; i <= n; ++i)
        out += (i > 1 ? separator : "") +
               selectionXpath(xml, "string((" + path + ")[" + std::to_string(i) + "])");
    return out;
}

std::string sizesOf(const std::string& xml, const std::string& path) {
    // Reads the size elements themselves, so a node without a size is skipped here, while
    // childSizes marks it with a dash.
    return joined(xml, path + "/size", ",");
}

// The sizes of the children of the node at the path, in order: the
// percentages as they are, "-" for a size in millimetres (a gap or row of
// a symbolic size, which depends on the client's metrics) or none.
std::string childSizes(const std::string& xml, const std::string& path) {
    // The node's own size is a child element too. It is left out, as it would otherwise be taken
    // for the first item of the row.
    const std::string count = selectionXpath(xml, "count(" + path + "/*[name()!='size'])");
    std::string out;
    const int n = std::atoi(count.c_str());
    for (int i = 1; i <= n; ++i) {
        const std::string size =
            selectionXpath(xml, "string((" + path + "/*[name()!='size'])[" + std::to_string(i) + "]/size)");
        // A leading minus marks millimetres. A row of a gap of -5, a cell of 20 and a child
        // without a size thus reads -,20,-.
        out += (i > 1 ? "," : "") + (size.empty() || size[0] == '-' ? std::string("-") : size);
    }
    return out;
}

// ---- VULIN and DETI ----

// Every code of the sensor's two pages, offered for SCADA and standard
// logs, each with a description naming it.
void addVulinFixture(SelectionFixtureDriver& v) {
    // The order follows the two pages: the first eight codes make up page one and the nine from
    // ALARM_HIGH_TEMPERATURE on make up page two.
    const wchar_t* const codes[] = {L"SIGNALI",
                                    L"BATTERYI",
                                    L"LIGHT_RMSI",
                                    L"TI",
                                    L"LIGHTI",
                                    L"HUMIDITYI",
                                    L"SIGNAL_PERCENTAGE",
                                    L"BATTERY_PERCENTAGE",
                                    L"ALARM_HIGH_TEMPERATURE",
                                    L"ALARM_LOW_TEMPERATURE",
                                    L"ALARM_HIGH_LIGHT",
                                    L"ALARM_LOW_LIGHT",
                                    L"ALARM_HIGH_HUMIDITY",
                                    L"ALARM_LOW_HUMIDITY",
                                    L"FAIL_SENSOR",
                                    L"BATTERY_LOW",
                                    L"DEVICE_STATE_PRESENCE"};
    uint32_t code = 100;
    for (const wchar_t* name : codes) {
        // Narrows the name character by character, which is fine for these names because they are
        // plain ASCII.
        const std::string text(name, name + std::wcslen(name));
        // The description is itself an XML text element, and its words become the caption of the
        // check: for TI the caption reads TI text. The temporary string lives until add returns.
        v.add(code++, name, {kScada, kStd}, ("<text><textStr>" + text + " text</textStr></text>").c_str());
    }
}

TEST_F(SelectionFlatBoxRelay, VulinScadaAndGraphRequests) {
    struct Case {
        const char* what;
        SelectionTypeSet request;
        const char* golden;
        // The number of select-all checks in the whole document, one for each of the two pages or
        // none.
        const char* selectAlls;
    };
    const Case cases[] = {
        {"SCADA: one choice, no select-all check", flatKinds({kScada}), "vulin-scada", "0"},
        {"graph: a select-all check on every page", flatKinds({kStd}), "vulin-graph", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionFixtureDriver v(L"VULIN", L"S1", new XCDriverVarsDevice());
        addVulinFixture(v);
        XCSelectionXmlCreatorVULIN creator(&v, &metrics);
        XmlDocument out;
        // The limit is derived from the request, as a caller would do it. The other tests pass it
        // directly, 1 for SCADA and reports and 50 for standard logs.
        ASSERT_EQ(creator.createXml(out, c.request, XCSelectionFlatList::selectionLimitOf(c.request)), 1);
        const std::string xml = selectionText(out);
        ASSERT_TRUE(selectionWellFormed(xml)) << xml;
        EXPECT_EQ(selectionXpath(xml, "count(/varsSelection/image)"), "2");
        EXPECT_EQ(joined(xml, "//tab/sheet/text/textId"), "IDS_35495 IDS_35700");
        // The predicate [id] counts the checks a user can pick. The references inside a select-all
        // check have no id child, so both requests give the same 8 and 9.
        EXPECT_EQ(selectionXpath(xml, "count(//tab/sheet[1]//check[id])"), "8");
        EXPECT_EQ(selectionXpath(xml, "count(//tab/sheet[2]//check[id])"), "9");
        EXPECT_EQ(selectionXpath(xml, "count(//multiCheck)"), c.selectAlls);
        // Each check: the device, a point and the code, captioned with the
        // variable's description.
        EXPECT_EQ(selectionXpath(xml, "string(//check[id='S1.TI']/text/textStr)"), "TI text");
        // The first and the last id together show that each page begins and ends with the expected
        // code.
        EXPECT_EQ(selectionXpath(xml, "string((//tab/sheet[1]//check/id)[1])"), "S1.SIGNALI");
        EXPECT_EQ(selectionXpath(xml, "string((//tab/sheet[2]//check/id)[last()])"),
                  "S1.DEVICE_STATE_PRESENCE");
        expectSelectionGolden(xml, c.golden);
    }
}

// A select-all check must cover its own page and nothing of the other. The same call also shows
// how the rows divide the height beside it.
TEST_F(SelectionFlatBoxRelay, VulinGraphSelectAllHoldsItsPageAndRowsShareTheHeight) {
    SelectionFixtureDriver v(L"VULIN", L"S2", new XCDriverVarsDevice());
    addVulinFixture(v);
    XmlDocument out;
    XCSelectionXmlCreatorVULIN(&v, &metrics).createXml(out, flatKinds({kStd}), 50);
    const std::string xml = selectionText(out);
    const std::string page1 = "//tab/sheet[1]";
    EXPECT_EQ(selectionXpath(xml, "count(" + page1 + "//multiCheck/check)"), "8");
    // ALARM_LOW_LIGHT is on page two, so it must be missing from the list of page one and present
    // in the other.
    EXPECT_EQ(selectionXpath(xml, "count(" + page1 + "//multiCheck[check='S2.ALARM_LOW_LIGHT'])"), "0");
    EXPECT_EQ(selectionXpath(xml, "count(//tab/sheet[2]//multiCheck/check)"), "9");
    EXPECT_EQ(selectionXpath(xml, "count(//tab/sheet[2]//multiCheck[check='S2.ALARM_LOW_LIGHT'])"), "1");
    // The select-all row between small gaps, then 8 rows of 12 % with 2 %
    // above and below (100 = 8 x 12 + 4).
    EXPECT_EQ(childSizes(xml, page1 + "/vertical/horizontal/vertical"),
              "-,-,-,2,12,-,12,-,12,-,12,-,12,-,12,-,12,-,12,2");
}

// The golden file is also the document the daemon answers for such a
// sensor named "Near" (tests/engine/DaemonSensorSelectionTest.cpp).
TEST_F(SelectionFlatBoxRelay, VulinOwnTableOffersOnlyItsStoredMeasuresForGraphs) {
    // Uses the sensor's real table in place of the fixture's codes, so the result shows which
    // variables that table itself offers for standard logs.
    SelectionFixtureDriver v(L"VULIN", L"Near", new XCDriverVarsDeviceVULIN());
    XmlDocument out;
    XCSelectionXmlCreatorVULIN(&v, &metrics).createXml(out, flatKinds({kStd}), 50);
    const std::string xml = selectionText(out);
    // No code of the second page is offered for this request, and a page without checks is dropped
    // instead of being shown empty.
    EXPECT_EQ(selectionXpath(xml, "count(//tab/sheet)"), "1");
    EXPECT_EQ(joined(xml, "//tab/sheet//check/id"),
              "Near.SIGNALI Near.BATTERYI Near.LIGHT_RMSI Near.TI Near.LIGHTI Near.HUMIDITYI");
    // The captions come from the table as text ids here, not as the literal texts that
    // addVulinFixture supplies.
    EXPECT_EQ(selectionXpath(xml, "string(//check[id='Near.TI']/text/textId)"), "IDS_32750");
    expectSelectionGolden(xml, "vulin-own-graph");
}

// The height is divided by the number of offered codes, not by the number the device has or the
// page could hold.
TEST_F(SelectionFlatBoxRelay, FlatPagesSplitTheHeightByTheOfferedCodes) {
    struct Case {
        const char* what;
        std::vector<const wchar_t*> codes;
        const char* sizes;
    };
    // Each row gets 100 / n rounded down, and half of the rest, rounded down as well, goes above.
    // For three codes the rest is 1, so nothing goes above and 1 below. For six it is 100 - 96 =
    // 4, so 2 go to each side.
    const Case cases[] = {
        {"three codes: 33 % each and 1 % below", {L"TI", L"LIGHTI", L"HUMIDITYI"}, "33,-,33,-,33,1"},
        {"one code: the whole height", {L"TI"}, "100"},
        {"six codes: 16 % with 2 % above and below",
         {L"SIGNALI", L"BATTERYI", L"LIGHT_RMSI", L"TI", L"LIGHTI", L"HUMIDITYI"},
         "2,16,-,16,-,16,-,16,-,16,-,16,2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionFixtureDriver v(L"VULIN", L"S3", new XCDriverVarsDevice());
        uint32_t code = 100;
        for (const wchar_t* name : c.codes)
            v.add(code++, name, {kScada});
        // Binds but is not offered for SCADA.
        v.add(code++, L"SIGNAL_PERCENTAGE", {kStd});
        XmlDocument out;
        XCSelectionXmlCreatorVULIN(&v, &metrics).createXml(out, flatKinds({kScada}), 1);
        const std::string xml = selectionText(out);
        EXPECT_EQ(selectionXpath(xml, "count(//tab/sheet)"), "1");
        EXPECT_EQ(selectionXpath(xml, "count(//check[id='S3.SIGNAL_PERCENTAGE'])"), "0");
        EXPECT_EQ(childSizes(xml, "//tab/sheet[1]/vertical/horizontal/vertical"), c.sizes);
    }
}

// Two ends of the same rule: a request that meets one group gives one sheet, and a request that
// meets none gives a tab without sheets.
TEST_F(SelectionFlatBoxRelay, DetiCountersOnlyAndNothingOffered) {
    {
        SelectionFixtureDriver d(L"DETI", L"P1", new XCDriverVarsDevice());
        d.add(10, L"C1", {kReport});
        d.add(11, L"C2", {kReport});
        // Offered for another kind than the request, so its group must not get a sheet.
        d.add(12, L"DI1", {kScada});
        XmlDocument out;
        XCSelectionXmlCreatorDETI(&d, &metrics).createXml(out, flatKinds({kReport}), 1);
        const std::string xml = selectionText(out);
        ASSERT_TRUE(selectionWellFormed(xml));
        EXPECT_EQ(selectionXpath(xml, "count(//tab/sheet)"), "1");
        EXPECT_EQ(selectionXpath(xml, "string(//tab/sheet/text/textId)"), "IDS_00487");
        EXPECT_EQ(joined(xml, "//check/id"), "P1.C1 P1.C2");
        // Two counters share the height without a rest, so there is no filling place above or
        // below.
        EXPECT_EQ(childSizes(xml, "//tab/sheet[1]/vertical/horizontal/vertical"), "50,-,50");
    }
    {
        // The real table: nothing of it is offered for a table-only kind.
        SelectionFixtureDriver d(L"DETI", L"P2", new XCDriverVarsDeviceDETI());
        XmlDocument out;
        XCSelectionXmlCreatorDETI(&d, &metrics).createXml(out, flatKinds({kTableOnly}), 50);
        const std::string xml = selectionText(out);
        EXPECT_EQ(selectionXpath(xml, "count(/varsSelection/image)"), "2");
        // The tab element stays even with no sheet in it, and so do the two images. The answer is
        // a complete document and not an error.
        EXPECT_EQ(selectionXpath(xml, "count(//tab)"), "1");
        EXPECT_EQ(selectionXpath(xml, "count(//tab/sheet)"), "0");
    }
}

// ---- GASOL ----

TEST_F(SelectionFlatBoxRelay, GasolOutputsFollowEachOtherFiveToARow) {
    struct Case {
        const char* what;
        std::vector<int> outputs;
        // The captions in the box, which are the bare output numbers.
        const char* texts;
        const char* rows;
    };
    const Case cases[] = {
        {"DO1, DO2, DO9: one row of five places", {1, 2, 9}, "1 2 9", "1"},
        {"seven outputs: five, then two", {1, 2, 3, 4, 5, 6, 7}, "1 2 3 4 5 6 7", "2"},
        {"no output: no box", {}, "", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionFixtureDriver g(L"GASOL", L"G1", new XCDriverVarsDevice());
        // These two fill the general box, so the effect of the outputs box on the share of the
        // other can be seen.
        g.add(1, L"AI", {kScada});
        g.add(2, L"COSI", {kScada});
        // The regulator's outputs are DO0 to DO14; DO0 is no place.
        for (int n = 0; n <= 14; ++n) {
            // All fifteen outputs exist in every case. The ones not wanted are offered for
            // standard logs instead, so what is tested is the offer and not the presence.
            const bool offered = std::find(c.outputs.begin(), c.outputs.end(), n) != c.outputs.end();
            g.add(100 + n, (L"DO" + std::to_wstring(n)).c_str(), {offered ? kScada : kStd});
        }
        XmlDocument out;
        ASSERT_EQ(XCSelectionXmlCreatorGASOL(&g, &metrics).createXml(out, flatKinds({kScada})), 1);
        const std::string xml = selectionText(out);
        ASSERT_TRUE(selectionWellFormed(xml)) << xml;
        const std::string outputsBox = "//box[text/textId='IDS_00571']";
        // Five places make a row, so 3 outputs need 1 row and 7 need 2.
        EXPECT_EQ(selectionXpath(xml, "count(" + outputsBox + "/vertical/horizontal)"), c.rows);
        EXPECT_EQ(joined(xml, "" + outputsBox + "//check/text/textStr"), c.texts);
        // Picks out the first case, the one with three outputs.
        if (c.outputs.size() == 3) {
            // Three cells, then two empty places of 20 %.
            EXPECT_EQ(childSizes(xml, outputsBox + "/vertical/horizontal"), "-,20,-,20,-,20,-,20,-,20,-");
            EXPECT_EQ(selectionXpath(xml, "count(" + outputsBox + "/vertical/horizontal/gap[size=20])"), "2");
            EXPECT_EQ(sizesOf(xml, "/varsSelection/horizontal/vertical/box"), "50,50");
            expectSelectionGolden(xml, "gasol-outputs-1-2-9");
        }
        if (c.outputs.empty()) {
            // Without the outputs box the general box takes the whole height, where it had 50
            // before.
            EXPECT_EQ(sizesOf(xml, "/varsSelection/horizontal/vertical/box"), "100");
        }
    }
}

// The select-all row takes a share of the height, so the request changes the size of the other
// rows as well.
TEST_F(SelectionFlatBoxRelay, GasolSelectAllRowOnlyForReportsAndStandardLogs) {
    struct Case {
        const char* what;
        SelectionTypeSet request;
        const char* selectAll;
        const char* sizes;
    };
    const Case cases[] = {
        // Two rows and the select-all row: count 4, 25 % each.
        {"REPORT", flatKinds({kReport}), "1", "25,-,25,-,25,-,25"},
        {"standard log", flatKinds({kStd}), "1", "25,-,25,-,25,-,25"},
        // Two rows only: count 3, 33 % each and 1 % after.
        {"SCADA", flatKinds({kScada}), "0", "33,-,33,-,33,1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionFixtureDriver g(L"GASOL", L"G2", new XCDriverVarsDevice());
        // Both variables are offered for all three kinds, so the requests differ in nothing but
        // the select-all row.
        g.add(1, L"AI", {kScada, kReport, kStd});
        g.add(2, L"QUADRANT", {kScada, kReport, kStd});
        XmlDocument out;
        XCSelectionXmlCreatorGASOL(&g, &metrics).createXml(out, c.request);
        const std::string xml = selectionText(out);
        // The box is found by its caption, so the test does not depend on where it stands.
        const std::string general = "//box[text/textId='IDS_03329']";
        EXPECT_EQ(selectionXpath(xml, "count(" + general + "//multiCheck[text/textId='IDS_00183'])"),
                  c.selectAll);
        EXPECT_EQ(childSizes(xml, general + "/vertical"), c.sizes);
        // The select-all check may refer to QUADRANT too. Asking for exactly one reference singles
        // out the row's own multiCheck, so that its caption is the one read.
        EXPECT_EQ(selectionXpath(xml, "string(" + general +
                                          "//multiCheck[count(check)=1][check='G2.QUADRANT']/text/textId)"),
                  "IDS_32962");
    }
}

TEST_F(SelectionFlatBoxRelay, GasolAllOutputsRowTakesTheOrdinaryOfferTest) {
    struct Case {
        const char* what;
        // When false, the DO variable is not added at all and allKind has no effect.
        bool hasAll;
        int allKind;
        const char* shown;
    };
    // The three cases separate presence from offer: DO offered, DO present but offered for another
    // kind, and DO missing.
    const Case cases[] = {
        {"a DO offered for the request leads the rows", true, kScada, "1"},
        // The inverted test would show it here.
        {"a DO not offered for the request is absent", true, kStd, "0"},
        {"the regulator's own table has no DO", false, kScada, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionFixtureDriver g(L"GASOL", L"G3", new XCDriverVarsDevice());
        // DO0 is offered like DO1 and must still not appear, since it has no place among the
        // numbered outputs.
        g.add(10, L"DO0", {kScada});
        g.add(11, L"DO1", {kScada});
        if (c.hasAll)
            g.add(12, L"DO", {c.allKind});
        XmlDocument out;
        XCSelectionXmlCreatorGASOL(&g, &metrics).createXml(out, flatKinds({kScada}));
        const std::string xml = selectionText(out);
        // Asks for id and caption together, so a check for DO under another text would not count.
        EXPECT_EQ(selectionXpath(xml, "count(//check[id='G3.DO'][text/textId='IDS_32053'])"), c.shown);
        EXPECT_EQ(selectionXpath(xml, "count(//check[id='G3.DO1'])"), "1");
        EXPECT_EQ(selectionXpath(xml, "count(//check[id='G3.DO0'])"), "0");
    }
}

// ---- MEKES ----

TEST_F(SelectionFlatBoxRelay, MekesPlugsAreCountedUpToTheFirstGap) {
    struct Case {
        const char* what;
        std::vector<int> plugs;
        // The sizes of a data row: the caption first, then one place for each plug.
        const char* rowSizes;
    };
    // Each row adds up to 100: 20 + 80 for one plug, 20 + 2 x 40 for two, 22 + 3 x 26 for three.
    // The caption takes 22 in the last case, so nothing is left over.
    const Case cases[] = {
        {"AE1, AE2 and AE4: two plugs", {1, 2, 4}, "-,20,-,40,-,40,-"},
        {"three plugs", {1, 2, 3}, "-,22,-,26,-,26,-,26,-"},
        {"one plug", {1}, "-,20,-,80,-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionFixtureDriver m(L"MEKES", L"E1", new XCDriverVarsDevice());
        uint32_t code = 10;
        for (int p : c.plugs) {
            m.add(code++, (L"AE" + std::to_wstring(p)).c_str(), {kStd});
            m.add(code++, (L"API" + std::to_wstring(p)).c_str(), {kStd});
        }
        XmlDocument out;
        ASSERT_EQ(XCSelectionXmlCreatorMEKES(&m, &metrics).createXml(out, flatKinds({kStd})), 1);
        const std::string xml = selectionText(out);
        ASSERT_TRUE(selectionWellFormed(xml)) << xml;
        // The header, then the API and AE rows.
        EXPECT_EQ(selectionXpath(xml, "count(/varsSelection/vertical/horizontal)"), "3");
        // The first row is the header, so the second is the first one with values.
        EXPECT_EQ(childSizes(xml, "/varsSelection/vertical/horizontal[2]"), c.rowSizes);
        EXPECT_EQ(selectionXpath(xml, "count(//check[id='E1.AE4'])"), "0");
        // The size is tested before the third element is read, as the last case has one plug.
        if (c.plugs.size() == 3 && c.plugs[2] == 4)
            expectSelectionGolden(xml, "mekes-plugs-1-2-4");
    }
}

// The header over a plug selects all that is offered for that plug, so its references have to be
// gathered from the rows below it.
TEST_F(SelectionFlatBoxRelay, MekesHeaderPrecedesTheRowsAndHoldsItsPlug) {
    SelectionFixtureDriver m(L"MEKES", L"E2", new XCDriverVarsDevice());
    m.add(1, L"AE1", {kStd});
    m.add(2, L"AE2", {kStd});
    // Offered only on plug 2.
    m.add(3, L"TAG2", {kStd});
    // Offered for another kind than the request, which leaves plug 1 without a check in the TAG
    // row.
    m.add(4, L"TAG1", {kScada});
    XmlDocument out;
    XCSelectionXmlCreatorMEKES(&m, &metrics).createXml(out, flatKinds({kStd}));
    const std::string xml = selectionText(out);
    const std::string header = "/varsSelection/vertical/horizontal[1]";
    // Both headers have the caption IDS_24512, so the path joins their lists: AE1 belongs to plug
    // 1, AE2 and TAG2 to plug 2.
    EXPECT_EQ(joined(xml, "" + header + "/multiCheck[text/textId='IDS_24512']/check"),
              "E2.AE1 E2.AE2 E2.TAG2");
    // "Plug", a blank and the plug's number without decimals.
    EXPECT_EQ(joined(xml, header + "/multiCheck[2]/text/*[not(self::textValue)] | " + header +
                              "/multiCheck[2]/text/textValue/*"),
              "IDS_24512   2.000000 0");
    const std::string tag = "/varsSelection/vertical/horizontal[multiCheck/text/textId='IDS_24516']";
    // The place of plug 1 keeps its 40 although it has no check. Without it TAG2 would move under
    // the header of plug 1.
    EXPECT_EQ(childSizes(xml, tag), "-,20,-,40,-,40,-");
    EXPECT_EQ(selectionXpath(xml, "name(" + tag + "/*[4])"), "gap");
    EXPECT_EQ(selectionXpath(xml, "string(" + tag + "/check/id)"), "E2.TAG2");
}

// AE1 is the first plug looked for, so its absence ends the count at zero although AE2 is offered.
TEST_F(SelectionFlatBoxRelay, MekesWithoutAE1IsAnEmptyGrid) {
    SelectionFixtureDriver m(L"MEKES", L"E3", new XCDriverVarsDevice());
    m.add(1, L"AE2", {kStd});
    XmlDocument out;
    ASSERT_EQ(XCSelectionXmlCreatorMEKES(&m, &metrics).createXml(out, flatKinds({kStd})), 1);
    const std::string xml = selectionText(out);
    EXPECT_EQ(selectionXpath(xml, "count(/varsSelection/vertical/*)"), "0");
    // The document still names its device, so an empty grid can be told from a missing answer.
    EXPECT_EQ(selectionXpath(xml, "string(/varsSelection/device)"), "E3");
}

// ---- relays ----

void addRelayVariables(SelectionFixtureDriver& r, int channels, std::initializer_list<int> kinds) {
    // Numbers the variables group by group and DO0 last. With 4 channels ST1 to ST4 get 100 to
    // 103, AELI1 gets 104, and DO0 comes after five groups at 120.
    uint32_t code = 100;
    for (const wchar_t* group : {L"ST", L"AELI", L"AELD", L"DO", L"HST"})
        for (int n = 1; n <= channels; ++n)
            r.add(code++, (group + std::to_wstring(n)).c_str(), kinds);
    // The general output has no channel of its own and is therefore added once, whatever the
    // number of channels.
    r.add(code++, L"DO0", kinds);
}

// Installs the engine's source of channel descriptions over a fixture
// application document.
class RelayApplication {
public:
    // The document is read by its system path, under the host root.
    RelayApplication(const ScratchFolder& hostRoot, const std::string& xml) {
        // The file name is the same for each object, so a later application replaces the document
        // of an earlier one.
        hostRoot.write("relay-application.xcfg", xml);
        // EXPECT, since the fatal form contains a return and cannot be used in a constructor.
        EXPECT_TRUE(document.loadFile(L"/relay-application.xcfg"));
        source.reset(new EngineViewSetupSource(document));
        // Installed as a bare pointer that this object keeps owning. It is thus valid just as long
        // as the object lives, and a test must hold the object while it builds a selection.
        installViewSetupSource(source.get());
    }
    // Takes the source out of use before the members are destroyed, as the body of a destructor
    // runs first.
    ~RelayApplication() { installViewSetupSource(nullptr); }

private:
    // Declared before the source that is built over it. Members are destroyed in reverse order, so
    // the document outlives its source.
    DefaultXCFG document;
    std::unique_ptr<EngineViewSetupSource> source;
};

// Channel 1 of R1 has a description with markup characters, channel 3 an empty one, and 2 and 4
// are not listed. T1 has no channels at all. The tests below rely on these differences.
const char* const kRelayApplication =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><main><commSystem>"
    "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><childDevices>"
    "<childDevice><id>R1</id><driver>RALON</driver><name>R1</name><channels>"
    "<channel><num>1</num><description>Pump &lt;A&gt; &amp; fan</description></channel>"
    "<channel><num>3</num><description></description></channel>"
    "</channels></childDevice>"
    "<childDevice><id>T1</id><driver>TITO</driver><name>T1</name></childDevice>"
    "</childDevices></device></commSystem></main>";

TEST_F(SelectionFlatBoxRelay, TitoGraphRequestShowsTheChannelBoxAndTheLeakageAndHstBoxes) {
    RelayApplication application(*host, kRelayApplication);
    SelectionFixtureDriver t(L"TITO", L"T1", new XCDriverVarsDevice());
    // Adds all five groups, though the request is expected to show two of them beside the channel
    // box.
    addRelayVariables(t, 8, {kStd});
    XmlDocument out;
    ASSERT_EQ(XCSelectionXmlCreatorTITO(&t, &metrics).createXml(out, flatKinds({kStd})), 1);
    const std::string xml = selectionText(out);
    ASSERT_TRUE(selectionWellFormed(xml)) << xml;
    const std::string row = "/varsSelection/vertical/horizontal";
    EXPECT_EQ(selectionXpath(xml, "count(" + row + "/box)"), "3");
    // The channel box has no caption to look for; it is known by its hide mark.
    EXPECT_EQ(selectionXpath(xml, "string(" + row + "/box[1]/hide)"), "T");
    EXPECT_EQ(selectionXpath(xml, "string(" + row + "/box[2]/text/textId)"), "IDS_32165");
    EXPECT_EQ(selectionXpath(xml, "string(" + row + "/box[3]/text/textId)"), "IDS_32209");
    // Three columns: 34 %, 33 %, 33 %, each after a small gap.
    EXPECT_EQ(sizesOf(xml, row + "/box"), "34,33,33");
    EXPECT_EQ(selectionXpath(xml, "count(" + row + "/gap)"), "5");
    // Eight channel checks, each with its AELI and HST, no DO0.
    EXPECT_EQ(selectionXpath(xml, "count(" + row + "/box[1]//multiCheck)"), "8");
    // Channel 3 refers to the two groups shown for this request. Its ST, AELD and DO exist in the
    // table but have no box here, so they must not be listed.
    EXPECT_EQ(joined(xml, "" + row + "/box[1]//multiCheck[3]/check"), "T1.AELI3 T1.HST3");
    EXPECT_EQ(selectionXpath(xml, "count(//check[id='T1.DO0'])"), "0");
    // A select-all check on top of each group; the channel box starts with
    // a row-height gap in its place.
    EXPECT_EQ(
        selectionXpath(xml, "count(" + row + "/box[3]/vertical/multiCheck[text/textId='IDS_00183']/check)"),
        "8");
    EXPECT_EQ(selectionXpath(xml, "name(" + row + "/box[1]/vertical/*[2])"), "gap");
    // A size below zero is in millimetres and its amount comes from the metrics, so the test looks
    // at the sign alone.
    EXPECT_LT(std::atoi(selectionXpath(xml, "string(" + row + "/box[1]/vertical/*[2]/size)").c_str()), 0);
    expectSelectionGolden(xml, "tito-graph");
}

TEST_F(SelectionFlatBoxRelay, RalonEventRequestAddsTheGeneralOutputRow) {
    RelayApplication application(*host, kRelayApplication);
    SelectionFixtureDriver r(L"RALON", L"R1", new XCDriverVarsDeviceRALON());
    // Four channels, so that the general output makes up the fifth row.
    addRelayVariables(r, 4, {kEvent});
    XmlDocument out;
    ASSERT_EQ(XCSelectionXmlCreatorRALON(&r, &metrics).createXml(out, flatKinds({kEvent})), 1);
    const std::string xml = selectionText(out);
    ASSERT_TRUE(selectionWellFormed(xml)) << xml;
    const std::string row = "/varsSelection/vertical/horizontal";
    // Four captions for five boxes, as the channel box has none. HST was added as well but gets no
    // box on this device.
    EXPECT_EQ(joined(xml, "" + row + "/box/text/textId"), "IDS_32177 IDS_32165 IDS_32167 IDS_33814");
    // Five columns of 20 %, the channel column first, half gaps between.
    EXPECT_EQ(sizesOf(xml, row + "/box"), "20,20,20,20,20");
    // Box 1 holds the channel checks and is looked at separately below.
    for (int box = 2; box <= 5; ++box) {
        SCOPED_TRACE(box);
        // Five rows of 16 % between six gaps, 2 % above and below.
        const std::string sizes = childSizes(xml, row + "/box[" + std::to_string(box) + "]/vertical");
        EXPECT_EQ(sizes.substr(0, 6), "-,2,16") << sizes;
        // The per cent lie in the gaps here: 6 x 16 + 2 + 2 = 100. The rows have a size of their
        // own. In the ST box the fifth row is a gap too, and it must not be counted among the six.
        EXPECT_EQ(
            selectionXpath(xml, "count(" + row + "/box[" + std::to_string(box) + "]/vertical/gap[size=16])"),
            "6");
    }
    // The last row of "ST" a gap, of "DO" the DO0 cell.
    EXPECT_EQ(selectionXpath(xml, "count(" + row + "/box[2]//check[id])"), "4");
    // The fifth id shows that DO0 comes after the four channels although its number is the lowest.
    EXPECT_EQ(selectionXpath(xml, "string((" + row + "/box[5]//check/id)[5])"), "R1.DO0");
    // The channel checks: ST, AELI, AELD, DO of the channel in that order;
    // the fifth the general output.
    EXPECT_EQ(joined(xml, "" + row + "/box[1]//multiCheck[2]/check"), "R1.ST2 R1.AELI2 R1.AELD2 R1.DO2");
    EXPECT_EQ(selectionXpath(xml, "string(" + row + "/box[1]//multiCheck[5]/text/textId)"), "IDS_32190");
    EXPECT_EQ(selectionXpath(xml, "string(" + row + "/box[1]//multiCheck[5]/check)"), "R1.DO0");
    // Channel 1 by its description, escaped; 2 and 3 by the default name.
    EXPECT_NE(xml.find("<textStr>Pump &lt;A&gt; &amp; fan</textStr>"), std::string::npos) << xml;
    // Three default names: an empty description counts like a missing one, so channel 3 joins 2
    // and 4.
    EXPECT_EQ(
        selectionXpath(xml, "count(" + row + "/box[1]//multiCheck/text/textParams[textId='IDS_32147'])"),
        "3");
    EXPECT_EQ(joined(xml, row + "/box[1]//multiCheck/text/textParams/paramInteger"), "2 3 4");
    expectSelectionGolden(xml, "ralon-event");
}

TEST_F(SelectionFlatBoxRelay, RelayWithNothingOfferedHoldsOneFullGap) {
    SelectionFixtureDriver r(L"BAGIK", L"B1", new XCDriverVarsDevice());
    // All variables are offered for SCADA while the request below asks for events, so not one
    // group gets a box.
    addRelayVariables(r, 8, {kScada});
    XmlDocument out;
    ASSERT_EQ(XCSelectionXmlCreatorBAGIK(&r, &metrics).createXml(out, flatKinds({kEvent})), 1);
    const std::string xml = selectionText(out);
    // With no group the channel column goes too, and a single gap fills the row.
    EXPECT_EQ(childSizes(xml, "/varsSelection/vertical/horizontal"), "100");
    EXPECT_EQ(selectionXpath(xml, "count(//box)"), "0");
}

// A description equal to the channel's default name is written as text id and number, so that it
// can follow the language. Any other description is written literally. The default name comes from
// a language text, which is why odd formats matter here.
TEST_F(SelectionFlatBoxRelay, ChannelCaptionsTakeHostileLanguageTextsAndLongDescriptions) {
    const std::string longDescription(300, 'd');
    struct Case {
        const char* what;
        std::string language;
        std::string description;
        // 1 when the description is expected as literal text, 0 when it is recognised as the
        // default name.
        const char* literal;
    };
    // In the first case Channel %d %s becomes Channel 2 %s, which equals the description, so the
    // id is written. In the third the default is Channel 2, so the same description differs and
    // stays.
    const Case cases[] = {
        {"the default name with %s is the text id", "Channel %d %s", "Channel 2 %s", "0"},
        {"%n is copied, never written through", "Channel %d%n", "Channel 2%n", "0"},
        {"a description unlike the default stays", "Channel %d", "Channel 2 %s", "1"},
        {"a 300-character language text", std::string(300, 'L') + "%d", std::string(300, 'L') + "2", "0"},
        {"a 300-character description", "Channel %d", longDescription, "1"},
    };
    ScratchFolder lang;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The text is put into the JSON unescaped, so a case must avoid quotation marks and
        // backslashes.
        lang.write("lang.json", "{\"entries\": [{\"id\": 32147, \"text\": \"" + c.language + "\"}]}");
        // The table is written under the host root and loaded below by its system path, /lang.stc.
        ProgramResult made = runProgram({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/make_stc.py",
                                         host->at("lang.stc"), lang.read("lang.json")});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        ASSERT_TRUE(loadLanguageTable("/lang.stc", nullptr));
        // Created anew for each case, as the description is part of the document. It is
        // uninstalled at the end of each pass.
        RelayApplication application(
            *host, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><main><commSystem><device><id>R2</id>"
                   "<driver>RALON</driver><name>R2</name><channels><channel><num>2</num><description>" +
                       c.description + "</description></channel></channels></device></commSystem></main>");
        SelectionFixtureDriver r(L"RALON", L"R2", new XCDriverVarsDeviceRALON());
        // A single variable on channel 2, so there is one channel check to examine, and its number
        // shows up as the parameter 2.
        r.add(1, L"AELI2", {kStd});
        XCSelectionXmlCreatorRALON creator(&r, &metrics);
        XmlDocument out;
        creator.createXml(out, flatKinds({kStd}));
        const std::string xml = selectionText(out);
        ASSERT_TRUE(selectionWellFormed(xml));
        // Finds the check through the hidden channel box and its reference. Its caption cannot
        // serve for that, being what the test examines.
        const std::string check = "//box[hide='T']//multiCheck[check='R2.AELI2']";
        EXPECT_EQ(selectionXpath(xml, "count(" + check + "/text/textStr[.='" + c.description + "'])"),
                  c.literal);
        // The opposite of the check before: exactly one of the two forms must be present, so a
        // caption written twice fails as well.
        EXPECT_EQ(
            selectionXpath(xml, "count(" + check + "/text/textParams[textId='IDS_32147'][paramInteger=2])"),
            std::string(c.literal) == "1" ? "0" : "1");
    }
    // Ends with a path the test does not write, so that the last 300-character text is not what
    // later tests should work with.
    loadLanguageTable("/absent.stc", nullptr);
}

// ---- event variables ----

TEST_F(SelectionFlatBoxRelay, EventVariablesRowsSelectAllAndTheNothingLabel) {
    struct Case {
        const char* what;
        std::vector<const wchar_t*> codes;
        SelectionTypeSet request;
        // The expected ids in order, which are also the expected references of the select-all
        // check where there is one.
        const char* references;
        const char* selectAll;
        const char* golden;
    };
    // In the logger case the codes are added as CTIM, ST, CACK and so get rising numbers in that
    // order, yet the result is ST, CACK, CTIM. The rows follow neither the order of adding nor the
    // numbers.
    const Case cases[] = {
        {"event request: rows without select-all",
         {L"ST", L"CACT", L"CTIM"},
         flatKinds({kEvent}),
         "V.ST V.CACT V.CTIM",
         "0",
         nullptr},
        {"logger request: select-all in table order",
         {L"CTIM", L"ST", L"CACK"},
         flatKinds({kTableOnly}),
         "V.ST V.CACK V.CTIM",
         "1",
         "eventvars-logger"},
        {"nothing matching: the label", {L"ST"}, flatKinds({kScada}), "", "0", "eventvars-nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionFixtureDriver v(L"R$EVE", L"V", new XCDriverVarsDevice());
        uint32_t code = 10;
        for (const wchar_t* name : c.codes)
            v.add(code++, name, {kEvent, kTableOnly});
        XmlDocument out;
        ASSERT_EQ(XCSelectionXmlCreatorEventsVariables(&v, &metrics).createXml(out, c.request), 1);
        const std::string xml = selectionText(out);
        ASSERT_TRUE(selectionWellFormed(xml)) << xml;
        EXPECT_EQ(joined(xml, "//check/id"), c.references);
        EXPECT_EQ(selectionXpath(xml, "count(//multiCheck[text/textId='IDS_00183'])"), c.selectAll);
        if (std::string(c.selectAll) == "1") {
            // The list must have the order of the rows, not just the same members.
            EXPECT_EQ(joined(xml, "//multiCheck[text/textId='IDS_00183']/check"), c.references);
        }
        const bool empty = std::string(c.references).empty();
        // The label stands in for the rows, so it must be absent as soon as there is one.
        EXPECT_EQ(selectionXpath(xml, "count(/varsSelection/horizontal/label[text/textId='IDS_34296'])"),
                  empty ? "1" : "0");
        if (c.golden != nullptr)
            expectSelectionGolden(xml, c.golden);
    }
}

TEST_F(SelectionFlatBoxRelay, EventVariablesTactCaptionAndIdIsTheGuid) {
    SelectionFixtureDriver v(L"R$EVE", L"V", new XCDriverVarsDevice());
    v.add(1, L"TACT", {kEvent});
    XmlDocument out;
    XCSelectionXmlCreatorEventsVariables(&v, &metrics).createXml(out, flatKinds({kEvent}));
    const std::string xml = selectionText(out);
    EXPECT_EQ(selectionXpath(xml, "string(//multiCheck[check='V.TACT']/text/textId)"), "IDS_34103");
    // This selection is identified by a GUID: 36 characters with its hyphens, and its hexadecimal
    // letters in capitals. The last check fails on the first small letter from a to f.
    const std::string id = selectionXpath(xml, "string(/varsSelection/id)");
    EXPECT_EQ(id.size(), 36u) << id;
    EXPECT_EQ(id.find_first_of("abcdef"), std::string::npos) << id;
}

} // namespace
