#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "selections/XCSelectionColumnForm.h"
#include "selections/XCSelectionDocument.h"
#include "views/framework/XCDriverLayout.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "selections/SelectionTestSupport.h"

namespace {

// The three value columns of the analyser selections (instant, maximum,
// minimum), four places each, whose row toggles hold the phases but not the
// total: the same form as the filters' N and L columns, other data.
const XCSelectionColumnStyle kThreeColumnStyle = {
    4, {25, 25, 25, 25}, {25, 25, 25, 25}, {L"L1", L"L2", L"L3", L"III"}, true, kSizeSymbol1, 0, 7u, true,
};

std::string columnFormXml(XCDriverLayout* layout) {
    XmlDocument document;
    XmlNode* root = document.createRoot(L"doc");
    layout->writeXml(root);
    delete layout;
    return selectionText(document);
}

TEST(SelectionColumnForm, ThreeColumnsOfFourPlacesWithTheTotalOutsideTheToggle) {
    XCDriverLayoutMetrics metrics;
    metrics.setupDefault(76, 76, 10);
    const int row = XCSelectionDocument::rowHeight(&metrics);
    XCSelectionColumnForm form(&metrics, row, 3, kThreeColumnStyle);
    XCSelectionCheckImages images;
    images.checkId = L"CHK";
    images.uncheckId = L"UNC";
    form.setImages(images);
    XCDriverControl::TextList caption;
    XCSelectionDocument::fillCaption(caption, 342, nullptr);
    // Instant: three phases and the total; maximum: the total only; minimum:
    // nothing.
    const std::vector<XCWString> cells = {L"D.VI1", L"D.VI2", L"D.VI3", L"D.VI", L"", L"",
                                          L"",      L"D.VMX", L"",      L"",     L"", L""};
    ASSERT_TRUE(form.addRow(caption, cells));
    // A row with nothing offered is dropped.
    EXPECT_FALSE(form.addRow(caption, std::vector<XCWString>(12)));
    deleteTextList(caption);
    EXPECT_EQ(form.rowCount(), 1);
    EXPECT_TRUE(form.columnHasRows(0));
    EXPECT_TRUE(form.columnHasRows(1));
    EXPECT_FALSE(form.columnHasRows(2));
    EXPECT_EQ(form.references(0, 3), std::vector<XCWString>{XCWString(L"D.VI")});

    const std::string labels = columnFormXml(form.buildLabelColumn());
    ASSERT_TRUE(selectionWellFormed(labels));
    EXPECT_EQ(selectionXpath(labels, "string(//box/hide)"), "T");
    EXPECT_EQ(selectionXpath(labels, "count(//box//multiCheck)"), "1");
    EXPECT_EQ(selectionXpath(labels, "count(//box//multiCheck/check)"), "5");
    EXPECT_EQ(selectionXpath(labels, "string(//box//multiCheck/check[5])"), "D.VMX");

    const std::string instant = columnFormXml(form.buildReferenceColumn(0, 138, kThreeColumnStyle));
    ASSERT_TRUE(selectionWellFormed(instant));
    // The toggle holds the phases, not the total.
    const std::string toggle = "//multiCheck[not(text)]";
    EXPECT_EQ(selectionXpath(instant, "count(" + toggle + "/check)"), "3");
    EXPECT_EQ(selectionXpath(instant, "count(" + toggle + "/check[.='D.VI'])"), "0");
    EXPECT_EQ(selectionXpath(instant, "string(" + toggle + "/checked/image/imageId)"), "CHK");
    EXPECT_EQ(selectionXpath(instant, "string(//multiCheck[text/textStr='III']/check)"), "D.VI");
    EXPECT_EQ(selectionXpath(instant, "count(//multiCheck[text/textId='IDS_00183']/check)"), "4");

    const std::string maximum = columnFormXml(form.buildReferenceColumn(1, 184, kThreeColumnStyle));
    ASSERT_TRUE(selectionWellFormed(maximum));
    // Without phases there is no toggle: a gap of the row height stands in
    // its place, and the total sits in the fourth place.
    EXPECT_EQ(selectionXpath(maximum, "count(" + toggle + ")"), "0");
    EXPECT_EQ(selectionXpath(maximum, "string(//box/vertical/horizontal[3]/check/id)"), "D.VMX");
    EXPECT_EQ(selectionXpath(maximum, "count(//box/vertical/horizontal[3]/check/preceding-sibling::gap)"),
              "9");
    expectSelectionGolden(maximum, "column-form-maximum");
    form.clear();
    EXPECT_FALSE(form.hasRows());
}

} // namespace
