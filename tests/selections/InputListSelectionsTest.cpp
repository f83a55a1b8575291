// The numbered input lists of the concentrators, the host box and the line
// gateway: which sheets a member shows, how a sheet lays its boxes out, and
// the gateway's module sheets through the module selection factory.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ModuleSelectionFixtures.h"
#include "SelectionTestSupport.h"
#include "foundation/xml/XmlDocument.h"
#include "selections/XCSelectionXmlCreatorInputList.h"
#include "selections/XCSelectionXmlCreatorRSLINEModuleFactory.h"

namespace {

const int kListGraph = 6;

int listCount(const std::string& xml, const std::string& path) {
    return std::atoi(selectionXpath(xml, "count(" + path + ")").c_str());
}

std::string listText(const std::string& xml, const std::string& path) {
    return selectionXpath(xml, "string(" + path + ")");
}

std::string listSheet(int k) {
    return "/varsSelection/horizontal/vertical/tab/sheet[" + std::to_string(k) + "]";
}

// The captions of the sheets, blank-separated.
std::string listCaptions(const std::string& xml) {
    std::string out;
    for (int k = 1; k <= listCount(xml, "/varsSelection/horizontal/vertical/tab/sheet"); ++k)
        out += (k > 1 ? " | " : "") + listText(xml, listSheet(k) + "/text");
    return out;
}

class InputListSelections : public SelectionSuite {
protected:
    // The document of the creator for a graph request, checked by xmllint.
    template <class Creator> std::string documentOf(XCDriver* driver) {
        Creator creator(driver, &metrics);
        XmlDocument document;
        EXPECT_EQ(1, creator.build(document, selectionKinds({kListGraph})));
        const std::string xml = selectionText(document);
        EXPECT_TRUE(selectionWellFormed(xml)) << xml;
        return xml;
    }
    // count variables of the prefix numbered from 1, offered for graphs.
    static void addNumbered(SelectionFixtureDriver& driver, const wchar_t* prefix, int count,
                            uint32_t firstCode) {
        for (int n = 1; n <= count; ++n)
            driver.add(firstCode + static_cast<uint32_t>(n), (prefix + std::to_wstring(n)).c_str(),
                       {kListGraph});
    }
};

// One box a row up to a threshold, then columns filled top to bottom.
TEST_F(InputListSelections, SheetsTurnIntoColumnsFromTheirThreshold) {
    const struct {
        bool dafarplus;
        int counters;
        int rows;
        int cellsPerRow;
        int shortRows;
        const char* lastRowFirst;
    } cases[] = {{false, 12, 12, 1, 0, "N.C12"},
                 {false, 13, 7, 2, 1, "N.C7"},
                 {true, 16, 16, 1, 0, "N.C16"},
                 {true, 17, 6, 3, 1, "N.C6"},
                 {true, 19, 7, 3, 2, "N.C7"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.counters) + (c.dafarplus ? " DAFARPLUS" : " NOBAX"));
        SelectionFixtureDriver driver(c.dafarplus ? L"DAFARPLUS" : L"NOBAX", L"N", new XCDriverVars());
        addNumbered(driver, L"C", c.counters, 100);
        const std::string xml = c.dafarplus ? documentOf<XCSelectionXmlCreatorDAFARPLUS>(&driver)
                                            : documentOf<XCSelectionXmlCreatorNOBAX>(&driver);
        ASSERT_EQ(1, listCount(xml, "//tab/sheet")) << xml;
        const std::string rows = listSheet(1) + "/horizontal/vertical/horizontal";
        EXPECT_EQ(c.rows, listCount(xml, rows));
        EXPECT_EQ(c.counters, listCount(xml, rows + "/check"));
        EXPECT_EQ(c.cellsPerRow, listCount(xml, rows + "[1]/check"));
        const std::string last = rows + "[" + std::to_string(c.rows) + "]";
        EXPECT_EQ(c.lastRowFirst, listText(xml, last + "/check[1]/id"));
        // The last rows' right cells are empty, each a gap of its column's
        // width.
        EXPECT_EQ(c.shortRows,
                  listCount(xml, rows + "[count(check) < " + std::to_string(c.cellsPerRow) + "]"));
        if (c.shortRows > 0) {
            EXPECT_EQ(c.cellsPerRow == 2 ? "50" : "33", listText(xml, last + "/gap[last()]/size"));
        }
        if (c.cellsPerRow == 1) {
            EXPECT_EQ("33", listText(xml, rows + "[1]/gap/size"));
        }
    }
}

TEST_F(InputListSelections, HostBoxSheetsInOrderWithCaptionedBoxes) {
    SelectionFixtureDriver driver(L"GOJOSEmbedded", L"H", new XCDriverVars());
    driver.add(1, L"C1", {kListGraph}, "<text><textStr>Water</textStr></text>", 1);
    driver.add(2, L"DI2", {kListGraph});
    driver.add(3, L"DO3", {kListGraph});
    driver.add(4, L"DOP4", {kListGraph});
    driver.add(5, L"F5", {kListGraph});
    driver.add(6, L"DI9", {kListGraph}); // beyond the host's eight
    driver.add(7, L"C2", {4});           // SCADA only
    const std::string xml = documentOf<XCSelectionXmlCreatorGOJOSEmbedded>(&driver);
    EXPECT_EQ("IDS_00487 | IDS_00570 | IDS_00571 | IDS_34205 | IDS_32278", listCaptions(xml)) << xml;
    EXPECT_EQ("H.C1 H.DI2 H.DO3 H.DOP4 H.F5", [&] {
        std::string ids;
        for (int k = 1; k <= 5; ++k)
            ids += (k > 1 ? " " : "") + listText(xml, "(" + listSheet(k) + "//check)[1]/id");
        return ids;
    }());
    EXPECT_EQ(5, listCount(xml, "//check"));
    EXPECT_EQ(0, listCount(xml, "/varsSelection/image"));
    // The description and the unit; no empty parentheses without a unit.
    EXPECT_EQ("Water (V)", listText(xml, listSheet(1) + "//check/text"));
    EXPECT_EQ(1, listCount(xml, listSheet(2) + "//check/text/*"));
    // One box spread: [50, box, 50] with no remainder gaps, at 75 % beside
    // a gap of 25 %.
    const std::string column = listSheet(1) + "/horizontal/vertical";
    EXPECT_EQ("75", listText(xml, column + "/size"));
    EXPECT_EQ(2, listCount(xml, column + "/gap"));
    EXPECT_EQ("50", listText(xml, column + "/gap[1]/size"));
}

TEST_F(InputListSelections, VisalaAddsItsAnalogInputsAfterTheFlows) {
    SelectionFixtureDriver driver(L"VISALA", L"V", new XCDriverVars());
    driver.add(1, L"AI1", {kListGraph});
    driver.add(2, L"F1", {kListGraph});
    EXPECT_EQ("IDS_32278 | IDS_00540", listCaptions(documentOf<XCSelectionXmlCreatorVISALA>(&driver)));
    EXPECT_EQ("IDS_32278", listCaptions(documentOf<XCSelectionXmlCreatorVISAL>(&driver)));
    SelectionFixtureDriver sakas(L"SAKAS", L"S", new XCDriverVars());
    sakas.add(1, L"CT25", {kListGraph});
    sakas.add(2, L"CT26", {kListGraph});
    EXPECT_EQ("IDS_38125", listCaptions(documentOf<XCSelectionXmlCreatorSAKAS>(&sakas)));
}

// The gateway: its outputs, then a sheet per module it can show, titled
// with the station and the model; what it cannot show is left out.
TEST_F(InputListSelections, GatewayShowsOneSheetPerModuleOfItsLine) {
    if (!XCSelectionXmlCreatorRSLINEModuleFactory::instance().has(556))
        registerSelectionsRSLineModules();
    SelectionFixtureGateway gateway(L"LGW");
    addFixtureVariable(gateway.getVariables(), 1, L"DO2", {kListGraph}, "<text><textStr>o</textStr></text>",
                       0);
    SelectionFixtureModule punud(2, 557, L"LGW_Module2");
    punud.addChannel(XCDriverRSLineModule::kFamilyCounter, 1, L"C1", {kListGraph});
    SelectionFixtureModule unknown(3, 555, L"LGW_Module3");
    unknown.addChannel(XCDriverRSLineModule::kFamilyCounter, 1, L"C1", {kListGraph});
    SelectionFixtureModule tezux(5, 563, L"LGW_Module5");
    tezux.addChannel(XCDriverRSLineModule::kFamilyDigitalInput, 1, L"DI1", {kListGraph});
    gateway.modules = {&punud, &unknown, &tezux};
    std::string error;
    ScratchFolder& root = SelectionHost::enter(error)->root;
    // The station's text is a format filled by the safe formatter: a text
    // whose conversion does not fit the number is shown as written.
    const struct {
        const char* text;
        const char* captions;
    } cases[] = {{"Station %d", "IDS_00571 | Station 2 / FIXTURE | Station 5 / FIXTURE"},
                 {"Station %s%n", "IDS_00571 | Station %s%n / FIXTURE | Station %s%n / FIXTURE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ("",
                  loadFixtureLanguage(root, std::string("{\"id\": 34868, \"text\": \"") + c.text + "\"}"));
        const std::string xml = documentOf<XCSelectionXmlCreatorLINENOTU>(&gateway);
        EXPECT_EQ(c.captions, listCaptions(xml)) << xml;
        EXPECT_EQ(3, listCount(xml, listSheet(2) + "/text/*"));
        EXPECT_EQ("LGW.LGW_Module2.C1", listText(xml, listSheet(2) + "//check/id"));
        EXPECT_EQ("LGW.LGW_Module5.DI1", listText(xml, listSheet(3) + "//check/id"));
    }
    loadFixtureLanguage(root, "");
    // A line that cannot be listed leaves the gateway's own sheet.
    gateway.listFails = true;
    EXPECT_EQ("IDS_00571", listCaptions(documentOf<XCSelectionXmlCreatorLINENOTU>(&gateway)));
}

} // namespace
