// The module selections of a line gateway's sheets (GIMAN, PUNUD, TEZUX) on
// fixture modules behind a fixture gateway: which sheets each model shows
// for a request, which boxes they hold and how the boxes refer to their
// variables. Documents are read back by xmllint.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "ModuleSelectionFixtures.h"
#include "SelectionTestSupport.h"
#include "foundation/xml/XmlDocument.h"
#include "selections/XCSelectionXmlCreatorRSLINEGIMAN.h"
#include "selections/XCSelectionXmlCreatorRSLINEPUNUD.h"
#include "selections/XCSelectionXmlCreatorRSLINETEZUX.h"
#include "views/framework/XCDriverLayoutHorizontal.h"

namespace {

// Request kinds. A channel is added with the kinds it serves and a request names the kinds it
// wants; one kind in common is enough for a box. A request for both kinds therefore shows the
// channels of either.
const int kModGraph = 6;
const int kModScada = 4;
const int kModCounter = XCDriverRSLineModule::kFamilyCounter;
const int kModInput = XCDriverRSLineModule::kFamilyDigitalInput;
const int kModOutput = XCDriverRSLineModule::kFamilyDigitalOutput;

// The count comes back as text, and atoi reads text without a leading number as 0. A count of 0
// therefore says something only about a document that parsed, which layoutOf checks beforehand.
int moduleCount(const std::string& xml, const std::string& path) {
    return std::atoi(selectionXpath(xml, "count(" + path + ")").c_str());
}

// XPath's string() takes the first matching node in document order and joins the text of its
// descendants. A path that matches nothing gives an empty string, so a missing element shows up as
// a mismatch, not as an error.
std::string moduleText(const std::string& xml, const std::string& path) {
    return selectionXpath(xml, "string(" + path + ")");
}

// The ids of the boxes under path, blank-separated.
std::string moduleBoxes(const std::string& xml, const std::string& path) {
    std::string out;
    const int n = moduleCount(xml, path + "//check");
    // XPath counts from 1. The parentheses number the boxes over the whole path; without them [2]
    // would ask for the second box within each parent. No blank is put before the first id, and a
    // path without boxes gives an empty string.
    for (int i = 1; i <= n; ++i)
        out += (i > 1 ? " " : "") + moduleText(xml, "(" + path + "//check)[" + std::to_string(i) + "]/id");
    return out;
}

// k starts at 1. The position counts within a tab, so the path names a single sheet as long as the
// layout holds a single tab.
std::string moduleSheetOf(int k) {
    return "//tab/sheet[" + std::to_string(k) + "]";
}

// GoogleTest builds a new object for each test, so modules and channels added in one test do not
// reach the next.
class ModuleSelections : public SelectionSuite {
protected:
    void SetUp() override {
        SelectionSuite::SetUp();
        // The gateway lists the module by address. Tests of another model push a second module
        // beside this one and hand that one to the creator.
        gateway.modules.push_back(&module);
    }

    // The layout the creator builds for the request, written under a root;
    // "<null>" when it builds none.
    std::string layoutOf(XCSelectionXmlCreatorRSLINEModule& creator, std::initializer_list<unsigned> kinds) {
        // The creator returns a raw pointer that the caller has to delete, hence the unique_ptr.
        // Null is an answer of its own here, distinct from a layout whose tab is empty.
        std::unique_ptr<XCDriverLayoutHorizontal> layout(creator.buildModuleSelection(selectionKinds(kinds)));
        if (!layout)
            return "<null>";
        XmlDocument document;
        layout->writeXml(document.createRoot(L"module"));
        const std::string xml = selectionText(document);
        // EXPECT and not ASSERT: GoogleTest's fatal macros return without a value, which does not
        // compile in a function that returns a string.
        EXPECT_TRUE(selectionWellFormed(xml)) << xml;
        return xml;
    }

    // The gateway's and the module's names form the front of the box ids: channel C1 becomes
    // MGW.MGW_Module2.C1.
    SelectionFixtureGateway gateway{L"MGW"};
    SelectionFixtureModule module{2, 556, L"MGW_Module2"};
};

// The analog channels are added before the digital input, yet their sheet comes third: the creator
// fixes the order of the sheets, not the order in which the channels were added.
TEST_F(ModuleSelections, PunudSheetsHoldTheOfferedChannelsOfEachGroup) {
    for (int n = 1; n <= 4; ++n) {
        const std::wstring i = std::to_wstring(n);
        module.addChannel(kModCounter, n, (L"C" + i).c_str(), {kModGraph});
        module.addChannel(XCDriverRSLineModule::kFamilyAnalogInput, n, (L"AII" + i).c_str(), {kModGraph});
    }
    module.addChannel(kModInput, 3, L"DI3", {kModGraph}, "<text><textStr>Door</textStr></text>", 1);
    // Outputs serve SCADA only: no sheet for a graph.
    module.addChannel(kModOutput, 1, L"DO1", {kModScada});
    XCSelectionXmlCreatorRSLINEPUNUD creator(&gateway, &module, &metrics);
    const std::string xml = layoutOf(creator, {kModGraph});
    // Fatal, because the checks below address the sheets by position and would only repeat the
    // same failure.
    ASSERT_EQ(3, moduleCount(xml, "//tab/sheet")) << xml;
    EXPECT_EQ("IDS_00487", moduleText(xml, moduleSheetOf(1) + "/text/textId"));
    EXPECT_EQ("IDS_00570", moduleText(xml, moduleSheetOf(2) + "/text/textId"));
    EXPECT_EQ("IDS_00540", moduleText(xml, moduleSheetOf(3) + "/text/textId"));
    EXPECT_EQ("BOLD", moduleText(xml, moduleSheetOf(1) + "/font/style"));
    EXPECT_EQ("MGW.MGW_Module2.C1 MGW.MGW_Module2.C2 MGW.MGW_Module2.C3 MGW.MGW_Module2.C4",
              moduleBoxes(xml, moduleSheetOf(1)));
    EXPECT_EQ("MGW.MGW_Module2.AII1 MGW.MGW_Module2.AII2 MGW.MGW_Module2.AII3 MGW.MGW_Module2.AII4",
              moduleBoxes(xml, moduleSheetOf(3)));
    // A box carries its description and its unit in parentheses; a box
    // without unit text has its description alone.
    const std::string input = "(" + moduleSheetOf(2) + "//check)[1]";
    // string() joins the description and the unit, so this compares the whole caption however many
    // elements it is made of.
    EXPECT_EQ("Door (V)", moduleText(xml, input + "/text"));
    EXPECT_EQ(1, moduleCount(xml, "(" + moduleSheetOf(1) + "//check)[1]/text/*"));
    EXPECT_EQ("LEFT", moduleText(xml, input + "/horizontalAlign"));
    // The group's column beside a gap of a quarter.
    EXPECT_EQ("25", moduleText(xml, moduleSheetOf(2) + "/horizontal/gap[2]/size"));
    EXPECT_EQ("75", moduleText(xml, moduleSheetOf(2) + "/horizontal/vertical/size"));

    // SCADA: the outputs alone.
    const std::string scada = layoutOf(creator, {kModScada});
    ASSERT_EQ(1, moduleCount(scada, "//tab/sheet")) << scada;
    EXPECT_EQ("IDS_00571", moduleText(scada, moduleSheetOf(1) + "/text/textId"));
}

// The module has a counter, but it serves SCADA and the request is for a graph. The result is
// still a layout, not null: the frame and its tab are written, without a sheet.
TEST_F(ModuleSelections, NothingOfferedGivesTheFrameWithAnEmptyTab) {
    module.addChannel(kModCounter, 1, L"C1", {kModScada});
    XCSelectionXmlCreatorRSLINEPUNUD creator(&gateway, &module, &metrics);
    const std::string xml = layoutOf(creator, {kModGraph});
    EXPECT_EQ(1, moduleCount(xml, "/module/horizontal/vertical/tab")) << xml;
    EXPECT_EQ(0, moduleCount(xml, "//tab/sheet"));
}

TEST_F(ModuleSelections, TezuxSkipsChannelsItsTableLacks) {
    SelectionFixtureModule tezux(3, 563, L"MGW_Module3");
    gateway.modules.push_back(&tezux);
    for (int n = 1; n <= 6; ++n)
        tezux.addChannel(kModOutput, n, (L"DO" + std::to_wstring(n)).c_str(), {kModGraph});
    // The counters serve the other kind, so the graph request below shows the outputs alone, and
    // the request for both kinds brings the counters in.
    for (int n = 1; n <= 8; ++n)
        tezux.addChannel(kModCounter, n, (L"C" + std::to_wstring(n)).c_str(), {kModScada});
    XCSelectionXmlCreatorRSLINETEZUX creator(&gateway, &tezux, &metrics);
    const std::string xml = layoutOf(creator, {kModGraph});
    ASSERT_EQ(1, moduleCount(xml, "//tab/sheet")) << xml;
    EXPECT_EQ("IDS_00571", moduleText(xml, moduleSheetOf(1) + "/text/textId"));
    EXPECT_EQ(6, moduleCount(xml, moduleSheetOf(1) + "//check"));
    EXPECT_EQ("MGW.MGW_Module3.DO6", moduleText(xml, "(" + moduleSheetOf(1) + "//check)[6]/id"));
    // Counters, inputs and outputs in that order.
    const std::string scada = layoutOf(creator, {kModGraph, kModScada});
    // The counters now take position 1, which the outputs held in the graph request. A sheet's
    // position depends on which groups have something to offer.
    ASSERT_EQ(2, moduleCount(scada, "//tab/sheet")) << scada;
    EXPECT_EQ("IDS_00487", moduleText(scada, moduleSheetOf(1) + "/text/textId"));
    EXPECT_EQ(8, moduleCount(scada, moduleSheetOf(1) + "//check"));
}

// GIMAN's one sheet needs a counter on each side: 1-10 left, 11-20 right.
TEST_F(ModuleSelections, GimanShowsItsCountersOnlyWithBothColumns) {
    SelectionFixtureModule giman(4, 561, L"MGW_Module4");
    gateway.modules.push_back(&giman);
    // The kinds are split exactly at the column border, so a request for one kind fills one column
    // and leaves the other empty.
    for (int n = 1; n <= 20; ++n)
        giman.addChannel(kModCounter, n, (L"C" + std::to_wstring(n)).c_str(),
                         {n <= 10 ? kModGraph : kModScada});
    XCSelectionXmlCreatorRSLINEGIMAN creator(&gateway, &giman, &metrics);
    // The arrays behind the initializer lists live as long as cases itself. A copy of one entry
    // would not prolong them, so the loop goes over references.
    const struct {
        std::initializer_list<unsigned> kinds;
        int sheets;
    } cases[] = {{{kModGraph}, 0}, {{kModScada}, 0}, {{kModGraph, kModScada}, 1}};
    for (const auto& c : cases) {
        const std::string xml = layoutOf(creator, c.kinds);
        // The tab is there in each case; only the sheet within it comes and goes.
        EXPECT_EQ(1, moduleCount(xml, "//tab")) << xml;
        EXPECT_EQ(c.sheets, moduleCount(xml, "//tab/sheet")) << xml;
    }
    const std::string xml = layoutOf(creator, {kModGraph, kModScada});
    EXPECT_EQ("IDS_00487", moduleText(xml, moduleSheetOf(1) + "/text/textId"));
    const std::string page = moduleSheetOf(1) + "/horizontal";
    EXPECT_EQ("MGW.MGW_Module4.C1", moduleText(xml, "(" + page + "/vertical[1]//check)[1]/id"));
    // The right column starts at 11, so its tenth box is 11 + 9 = 20.
    EXPECT_EQ("MGW.MGW_Module4.C20", moduleText(xml, "(" + page + "/vertical[2]//check)[10]/id"));
    EXPECT_EQ("30", moduleText(xml, page + "/vertical[2]/size"));
}

// A GIMAN whose table lacks a counter is left out (logged), instead of
// failing the whole request.
TEST_F(ModuleSelections, GimanWithoutACounterGivesNoLayout) {
    // Unlike a counter that is present but not offered, which costs the sheet alone, a counter
    // absent from the table costs the whole layout.
    SelectionFixtureModule giman(4, 561, L"MGW_Module4");
    gateway.modules.push_back(&giman);
    for (int n = 1; n <= 20; ++n)
        if (n != 15)
            giman.addChannel(kModCounter, n, (L"C" + std::to_wstring(n)).c_str(), {kModGraph});
    // An input with the missing number 15 does not stand in for the counter: the family counts as
    // well as the number.
    giman.addChannel(kModInput, 15, L"DI15", {kModGraph});
    XCSelectionXmlCreatorRSLINEGIMAN creator(&gateway, &giman, &metrics);
    EXPECT_EQ("<null>", layoutOf(creator, {kModGraph}));
    // The stand-alone document still answers, with its head only.
    XmlDocument document;
    // The document is still reported as built, with 1, although there is no layout to put into it.
    EXPECT_EQ(1, creator.build(document, selectionKinds({kModGraph})));
    const std::string xml = selectionText(document);
    EXPECT_EQ("MGW_Module4", moduleText(xml, "/varsSelection/device"));
    EXPECT_EQ(0, moduleCount(xml, "//tab"));
}

TEST_F(ModuleSelections, StandAloneDocumentNamesTheModule) {
    // Channels 1, 3 and 4 are absent and the layout is still built, where a GIMAN with one counter
    // missing gives none.
    module.addChannel(kModCounter, 2, L"C2", {kModGraph});
    XCSelectionXmlCreatorRSLINEPUNUD creator(&gateway, &module, &metrics);
    XmlDocument document;
    EXPECT_EQ(1, creator.build(document, selectionKinds({kModGraph})));
    const std::string xml = selectionText(document);
    ASSERT_TRUE(selectionWellFormed(xml)) << xml;
    EXPECT_EQ("MGW_Module2", moduleText(xml, "/varsSelection/device"));
    // The test checks the length of the id and leaves its content open.
    EXPECT_EQ(36u, moduleText(xml, "/varsSelection/id").size());
    EXPECT_EQ(0, moduleCount(xml, "/varsSelection/image"));
    EXPECT_EQ("MGW.MGW_Module2.C2", moduleBoxes(xml, "/varsSelection"));
}

} // namespace
