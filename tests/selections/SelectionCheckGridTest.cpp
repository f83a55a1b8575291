/*
 * Builds grids of checks from short lists of names and compares the layout tree with a compact
 * text form, then checks the sheet that frames such a grid. In that form V and H are vertical and
 * horizontal layouts, the number after @ is a size, G is a plain gap and a bare number is an empty
 * stretch of that size. The last test takes the other path: it builds checks from the variables a
 * fixture device offers, writes the sheet to XML and queries the text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/tables/XCDriverVarsDevice.h"
#include "selections/SelectionLayoutShape.h"
#include "selections/SelectionTestSupport.h"
#include "selections/XCSelectionCheckGrid.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionOffer.h"
#include "support/TestText.h"
#include "views/framework/XCDriverControlCheck.h"

namespace {

// Checks named "c1", "c2", ...; "-" in the list stands for an empty place.
std::vector<XCDriverControl*> gridCells(const std::vector<std::string>& names) {
    // The list keeps one entry per name, null for "-", so positions in the grid stay as given.
    std::vector<XCDriverControl*> cells;
    for (const std::string& name : names)
        cells.push_back(name == "-" ? nullptr : XCSelectionChecks::cell(XCWString(wide(name).c_str())));
    return cells;
}

std::vector<std::string> gridNames(int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.push_back("c" + std::to_string(i));
    return names;
}

// Four columns filled column by column with no gap after the third and
// fourth cells: the digital output and tariff grids of the compact
// analysers.
const XCSelectionGridColumn kPairedQuarters[] = {{25, true}, {25, true}, {25, false}, {25, false}};
// With four columns, six checks need two rows. Row one takes c1, c3, c5 and row two c2, c4, c6;
// the fourth place of each stays an empty 25.
const XCSelectionGridShape kFourByColumn = {kPairedQuarters, 4, true};

class SelectionCheckGrid : public SelectionSuite {};

TEST_F(SelectionCheckGrid, PlacesChecksByShape) {
    struct Case {
        const char* what;
        std::vector<std::string> checks;
        const XCSelectionGridShape* shape;
        const char* grid;
    };
    // Row heights are whole shares of 100: two rows get 50 each, three get 33 and leave the
    // trailing 1. A grid needs at least one real check, so two empty places give "null", while one
    // between checks still takes up its width.
    const Case cases[] = {
        {"seven in three columns: rows of 33 %, a trailing 1 %, no leading gap", gridNames(7),
         &XCSelectionCheckGrid::kThreeColumns,
         "V[H@33[c1@33, G, c2@34, G, c3@33, G], G, H@33[c4@33, G, c5@34, G, c6@33, G], G, "
         "H@33[c7@33, G, 34, G, 33, G], 1]"},
        {"five in four columns: two rows of 50 %, the second one check and three gaps", gridNames(5),
         &XCSelectionCheckGrid::kFourColumns,
         "V[H@50[c1@25, G, c2@25, G, c3@25, G, c4@25, G], G, H@50[c5@25, G, 25, G, 25, G, 25, G]]"},
        {"open three columns: no gap after the last cell", gridNames(4),
         &XCSelectionCheckGrid::kThreeColumnsOpen,
         "V[H@50[c1@33, G, c2@34, G, c3@33], G, H@50[c4@33, G, 34, G, 33]]"},
        {"one check filled by column: a single row at 100 %", gridNames(1), &kFourByColumn,
         "V[H@100[c1@25, G, 25, G, 25, 25]]"},
        {"six filled by column: row i holds i, r + i, 2r + i, 3r + i", gridNames(6), &kFourByColumn,
         "V[H@50[c1@25, G, c3@25, G, c5@25, 25], G, H@50[c2@25, G, c4@25, G, c6@25, 25]]"},
        {"empty places given by the caller keep their place",
         {"c1", "-", "c3"},
         &XCSelectionCheckGrid::kThreeColumns,
         "V[H@100[c1@33, G, 34, G, c3@33, G]]"},
        {"no check: no grid", {"-", "-"}, &XCSelectionCheckGrid::kFourColumns, "null"},
        {"nothing at all: no grid", {}, &XCSelectionCheckGrid::kThreeColumns, "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(
            selectionLayoutShape(XCSelectionCheckGrid::buildGrid(gridCells(c.checks), *c.shape, &metrics)),
            c.grid);
    }
    // Seven rows (one column): the rest of 2 % is split around the rows.
    const XCSelectionGridColumn one[] = {{100, false}};
    const XCSelectionGridShape single = {one, 1, false};
    const std::string seven =
        selectionLayoutShape(XCSelectionCheckGrid::buildGrid(gridCells(gridNames(7)), single, &metrics));
    // Seven rows of 14 make 98, so a 1 stands before the first row and another after the last. The
    // two substrings cover exactly those ends, 20 and 16 characters long.
    EXPECT_EQ(seven.substr(0, 20), "V[1, H@14[c1@100], G");
    EXPECT_EQ(seven.substr(seven.size() - 16), "H@14[c7@100], 1]");
}

TEST_F(SelectionCheckGrid, SheetFramesTheGrid) {
    // Across, the frame adds up to 100: 10 on either side of the grid's 80. An empty list yields
    // no frame either, as the next check shows.
    EXPECT_EQ(selectionLayoutShape(XCSelectionCheckGrid::buildGridSheet(
                  gridCells({"c1"}), XCSelectionCheckGrid::kFourColumns, &metrics)),
              "V[G, H@100[G, 10, V@80[H@100[c1@25, G, 25, G, 25, G, 25, G]], 10, G], G]");
    EXPECT_EQ(selectionLayoutShape(
                  XCSelectionCheckGrid::buildGridSheet({}, XCSelectionCheckGrid::kFourColumns, &metrics)),
              "null");
}

// Only offered codes get a check, captioned by the variable's own
// description; a description that is not XML is shown as escaped text.
TEST_F(SelectionCheckGrid, DescribedChecksOfOfferedCodes) {
    // Flag 6 is the kind requested below. ST1_3 exists but carries only 4, and ST1_7 is asked for
    // without being on the device, so both drop out.
    SelectionFixtureDriver device(L"FABIXH", L"G1", new XCDriverVarsDevice());
    device.add(1, L"ST1_0", {6}, "<text><textStr>Relay 1</textStr></text>");
    device.add(2, L"ST1_3", {4}, "<text><textStr>SCADA only</textStr></text>");
    device.add(3, L"ST1_6", {6}, "a < b & \"c\"");
    XCSelectionOffer offer(&device, selectionKinds({6}));
    const wchar_t* const codes[] = {L"ST1_0", L"ST1_3", L"ST1_6", L"ST1_7"};
    std::vector<XCWString> references;
    XCDriverLayout* sheet = XCSelectionCheckGrid::buildGridSheet(
        XCSelectionCheckGrid::describedChecks(offer, codes, 4, &references),
        XCSelectionCheckGrid::kThreeColumns, &metrics);
    // Stops the test here on a wrong count, since the next line reads the second entry. That entry
    // is ST1_6 because dropped codes leave no hole in the list.
    ASSERT_EQ(references.size(), 2u);
    EXPECT_EQ(references[1], XCWString(L"G1.ST1_6"));
    XmlDocument document;
    XmlNode* root = document.createRoot(L"varsSelection");
    sheet->writeXml(root);
    // The checks below read only the text, so the layout can go once it is written.
    delete sheet;
    const std::string xml = selectionText(document);
    ASSERT_TRUE(selectionWellFormed(xml)) << xml;
    EXPECT_EQ(selectionXpath(xml, "string(//check[id='G1.ST1_0']/text/textStr)"), "Relay 1");
    // XPath returns the unescaped value, so a match with the raw description shows that its markup
    // characters survived the round trip as text.
    EXPECT_EQ(selectionXpath(xml, "string(//check[id='G1.ST1_6']/text/textStr)"), "a < b & \"c\"");
    EXPECT_EQ(selectionXpath(xml, "string(//check[id='G1.ST1_0']/font/horizontalAlign)"), "RIGHT");
    EXPECT_EQ(selectionXpath(xml, "string(//check[id='G1.ST1_0']/horizontalAlign)"), "LEFT");
    EXPECT_EQ(selectionXpath(xml, "count(//check[id='G1.ST1_3'])"), "0");
}

} // namespace
