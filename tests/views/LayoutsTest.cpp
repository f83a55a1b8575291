/*
 * Builds small trees of layouts, gaps and labels and checks the sizes stored in them and the XML
 * they write. A size is converted once, when an item is added, from the caller's code through
 * pixels to whole millimetres, stored negative; positive sizes are percentages and stay as given.
 * Each layout can be written as a DOM tree and as response text, and several tests hold the two
 * against each other. The fixture's metrics, at 76 dpi with a font height of 10, fix the expected
 * numbers.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"
#include "views/framework/XCViewSink.h"
#include "views/framework/writeImageXml.h"
#include "views/ViewTestSupport.h"

namespace {

// A label that counts its destructions.
class LayoutCountedLabel : public XCDriverControlLabel {
public:
    // The counter is only borrowed and is written in the destructor, so it must outlive the label.
    explicit LayoutCountedLabel(int* deaths) : m_deaths(deaths) {}
    ~LayoutCountedLabel() override { ++*m_deaths; }

private:
    int* m_deaths;
};

// A widget kind without a text form.
class LayoutDomOnlyWidget : public XCDriverControl {
public:
    int getControlType() const override { return 19; }
    // Returning false makes a layout leave this widget out of its text output, while the DOM
    // output still calls describe.
    bool hasTextForm() const override { return false; }
    void describe(XCViewSink& sink, int size, bool withFont) const override {
        sink.open(L"fasorGraph");
        // The common part, which includes the size element, has to come between open and close to
        // land inside fasorGraph.
        describeCommon(sink, size, withFont);
        sink.close();
    }
};

class LayoutsFixture : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs on metrics
    // that were refused.
    void SetUp() override { ASSERT_EQ(1, metrics.setupDefault(76, 76, 10)); }

    // Writes the same layout twice, once through writeXml and once through writeText, so that a
    // difference between the results comes from the writers and not from the tree.
    ViewBothForms forms(XCDriverLayout& layout) {
        return viewBothForms([&](XmlNode* root) { layout.writeXml(root); },
                             [&](XCHttpResponse& out) { layout.writeText(&out); });
    }

    // Layouts are given the address of this object. As a fixture member it is still there when the
    // layouts local to a test body are destroyed.
    XCDriverLayoutMetrics metrics;
};

} // namespace

TEST_F(LayoutsFixture, StoredSizesByCase) {
    struct Case {
        bool vertical;
        int itemType; // 0 gap, 2 widget, 4 sub-layout
        int size;
        int stored;
    };
    // Two conversions lie between size and stored: -10 becomes 30 pixels, and 30 * 25.4 / 76 =
    // 10.03 rounds up to 11, so -11. The layout's direction picks the axis: kSizeSymbol1 is 0 wide
    // and 10 high for a widget, hence 0 in a horizontal layout and -4 in a vertical one.
    // Percentages are not capped, as 250 shows.
    const Case cases[] = {
        {true, 0, kSizeSymbol0, -3}, {false, 0, kSizeSymbol0, -3},
        {true, 2, -4, -5},           {false, 2, -4, -5},
        {true, 2, -10, -11},         {false, 2, kSizeSymbol1, 0},
        {true, 2, kSizeSymbol1, -4}, {true, 0, kSizeSymbol6, -1},
        {false, 0, kSizeSymbol6, 0}, {true, 0, 33, 33},
        {true, 2, 250, 250},         {true, 4, 0, 0},
        {true, 4, kSizeSymbol1, -4}, {true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.vertical ? "vertical " : "horizontal ") << c.itemType << " " << c.size);
        std::unique_ptr<XCDriverLayout> layout;
        if (c.vertical)
            layout.reset(new XCDriverLayoutVertical(&metrics));
        else
            layout.reset(new XCDriverLayoutHorizontal(&metrics));
        if (c.itemType == 0)
            layout->addGap(c.size);
        else if (c.itemType == 2)
            layout->addControl(new XCDriverControlLabel, c.size, true);
        else
            layout->addOwnedLayout(new XCDriverLayoutHorizontal(&metrics), c.size);
        ASSERT_EQ(1u, layout->getItems().size());
        EXPECT_EQ(c.stored, layout->getItems()[0].size);
        // Zero counts as neither a percentage nor a length in millimetres.
        EXPECT_EQ(c.size > 0, layout->getItems()[0].isPercent());
    }
}

TEST_F(LayoutsFixture, WrittenTreeAgreesInBothForms) {
    XCDriverLayoutVertical outer(&metrics);
    // The row is created on the heap because addOwnedLayout below hands it to outer, which then
    // deletes it.
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(&metrics);
    row->addGap(kSizeSymbol0);
    // addControl returns the control it was given, which allows the text to be set in the same
    // statement. The ampersand checks escaping in both forms.
    row->addControl(new XCDriverControlLabel, 33, true)->addText(L"a & b");
    row->addControl(new XCDriverControlLabel, 34, true);
    row->addControl(new XCDriverControlLabel, 33, true);
    outer.addGap(kSizeSymbol0);
    outer.addOwnedLayout(row, 50);
    outer.addControl(new XCDriverControlLabel, -4, true);
    outer.addOwnedLayout(new XCDriverLayoutVertical(&metrics), 10);
    const ViewBothForms both = forms(outer);
    // Only the part up to the end of the first label is compared literally; the 8 is the length of
    // the closing tag, so that the tag is included.
    EXPECT_EQ("<doc><vertical><gap><size>-3</size></gap><horizontal><size>50</size><gap><size>-3</size></gap>"
              "<label><size>33</size><enabled>T</enabled><text><textStr>a &amp; b</textStr></text>"
              "<font><style>NORMAL</style><horizontalAlign>CENTER</horizontalAlign><verticalAlign>CENTER"
              "</verticalAlign><color>000000</color></font></label>",
              both.dom.substr(0, both.dom.find("</label>") + 8));
    // The path takes a label directly below the outer layout, so the labels in the row do not
    // match. Its -4 was stored as -5.
    EXPECT_EQ("-5", viewXpath(both.dom, "string(/doc/vertical/label/size)"));
    EXPECT_EQ("10", viewXpath(both.dom, "string(/doc/vertical/vertical/size)"));
    EXPECT_EQ("33,34,33",
              viewXpath(both.dom, "concat(//horizontal/label[1]/size,',',//horizontal/label[2]/size,"
                                  "',',//horizontal/label[3]/size)"));
    EXPECT_EQ(viewCanonical(both.dom), viewCanonical(both.text));
    // Two broken documents would give the same marker and pass the comparison above, so this makes
    // sure the text could be parsed.
    EXPECT_NE("<not well-formed>", viewCanonical(both.text));
}

TEST_F(LayoutsFixture, EmptyLayoutsAndWidgetsWithoutTextForm) {
    XCDriverLayoutHorizontal empty(&metrics);
    ViewCapturedResponse out;
    // The size passed here is written as it stands, with no conversion. A plain writeXml, as
    // below, writes no size element for the outermost layout.
    empty.writeTextWithSize(&out, -7);
    EXPECT_EQ("<horizontal><size>-7</size></horizontal>", out.body);
    XmlDocument document;
    empty.writeXml(document.createRoot(L"doc"));
    XCString s;
    document.toString(s, false);
    EXPECT_EQ("<doc><horizontal></horizontal></doc>", std::string(s.data()));

    XCDriverLayoutVertical layout(&metrics);
    layout.addControl(new LayoutDomOnlyWidget, 20, true);
    const ViewBothForms both = forms(layout);
    EXPECT_NE(std::string::npos, both.dom.find("<fasorGraph><size>20</size>"));
    // Skipping the widget leaves no trace in the text, not even an empty element, and the layout
    // around it is still closed properly.
    EXPECT_EQ("<doc><vertical></vertical></doc>", both.text);
}

TEST_F(LayoutsFixture, OwnershipAndNullTargets) {
    // Declared before kept, because kept still increments it when it is destroyed at the end of
    // the test.
    int deaths = 0;
    LayoutCountedLabel kept(&deaths);
    {
        XCDriverLayoutVertical layout(&metrics);
        layout.addControl(new LayoutCountedLabel(&deaths), 10, true);
        // The false leaves ownership with the caller. Passing true for an object on the stack
        // would make the layout delete it.
        layout.addControl(&kept, 10, false);
        // A builder with nothing to show gives null: its place stays empty.
        EXPECT_EQ(nullptr, layout.addControl(nullptr, 10, true));
        layout.addLayout(nullptr, 10);
        layout.addOwnedLayout(nullptr, 0);
        // Only the two labels count; the null control and the two null layouts added no item.
        EXPECT_EQ(2u, layout.getItems().size());
        XmlDocument document;
        layout.writeXml(document.createRoot(L"doc"));
    }
    // The owned label died with the layout. The other one is still alive here, so a count of 2
    // would mean that the layout deleted something it did not own.
    EXPECT_EQ(1, deaths);
}

TEST_F(LayoutsFixture, NaturalSizes) {
    XCDriverLayoutVertical inner(&metrics);
    inner.addGap(-2);                                     // -3
    inner.addControl(new XCDriverControlLabel, -4, true); // -5
    inner.addGap(40);                                     // percent: nothing
    // The fixed heights along the layout add up, -3 and -5 making -8, and the percentage gap has
    // no share because its length depends on the space available.
    EXPECT_EQ(-8, inner.getNaturalSize().height);
    EXPECT_EQ(0, inner.getNaturalSize().width);

    XCDriverLayoutHorizontal row(&metrics);
    // addLayout does not take ownership, which is why inner may live on the stack and be added to
    // outer as well.
    row.addLayout(&inner, 50); // percent sub-layout: its width along, its height across
    row.addGap(kSizeSymbol0);  // -3
    const XCDriverLayout::NaturalSize size = row.getNaturalSize();
    EXPECT_EQ(-3, size.width);
    EXPECT_EQ(0, size.height); // the larger of 0 and -8

    XCDriverLayoutVertical outer(&metrics);
    // A size of 0 asks for the sub-layout's natural size. It is stored at this moment, so inner
    // has to be filled before it is added.
    outer.addLayout(&inner, 0);
    EXPECT_EQ(-8, outer.getItems()[0].size);
}

TEST_F(LayoutsFixture, CaptionedControlStyles) {
    const struct {
        int style;
        const char* shape;
    } cases[] = {
        {0, "vertical[horizontal[label] gap label]"},
        {1, "vertical[label gap horizontal[gap label]]"},
        {2, "vertical[horizontal[gap label] gap label]"},
        {9, "vertical[horizontal[label] gap label]"},
    };
    for (const auto& c : cases) {
        XCDriverLayoutVertical layout(&metrics);
        XCDriverControlLabel* widget = new XCDriverControlLabel;
        widget->id = L"W";
        XCDriverControlLabel* caption = new XCDriverControlLabel;
        caption->id = L"C";
        layout.addCaptionedControl(widget, caption, -20, c.style);
        XmlDocument document;
        layout.writeXml(document.createRoot(L"doc"));
        // The path starts below the root: the first vertical is the layout itself, the second the
        // block made by addCaptionedControl.
        const XmlNode* block = document.getRoot()->findNode(L"vertical/vertical");
        ASSERT_NE(nullptr, block) << c.style;
        // The block's shape: element names of its items, nested.
        std::string shape = "vertical[";
        bool first = true;
        for (auto it = block->childrenBegin(); it != block->childrenEnd(); ++it) {
            std::wstring name = (*it)->getName().data();
            // The size element is a sibling of the items in the tree but is not one of them, so it
            // must not enter the shape.
            if (name == L"size")
                continue;
            shape += first ? "" : " ";
            first = false;
            // Narrowing character by character is enough because element names here are plain
            // ASCII.
            shape += std::string(name.begin(), name.end());
            if (name == L"horizontal") {
                shape += "[";
                bool innerFirst = true;
                for (auto jt = (*it)->childrenBegin(); jt != (*it)->childrenEnd(); ++jt) {
                    std::wstring inner = (*jt)->getName().data();
                    if (inner == L"size")
                        continue;
                    shape += innerFirst ? "" : " ";
                    innerFirst = false;
                    shape += std::string(inner.begin(), inner.end());
                }
                shape += "]";
            }
        }
        shape += "]";
        EXPECT_EQ(c.shape, shape) << c.style;
        XCString s;
        document.toString(s, false);
        const std::string xml(s.data());
        // 20 mm are 60 pixels at 76 dpi, written back as 21 mm; the caption
        // row is as high as the font (10 pixels, 4 mm).
        EXPECT_EQ("-21", viewXpath(xml, "string(/doc/vertical/vertical/size)")) << c.style;
        // The first child is the block's own size, so the second is its first item: the caption's
        // row, or in style 1 the caption label itself.
        EXPECT_EQ("-4", viewXpath(xml, "string(/doc/vertical/vertical/*[2]/size)")) << c.style;
    }
}

TEST_F(LayoutsFixture, ImageElements) {
    // No id and no image loader: nothing is written.
    XmlDocument document;
    XmlNode* root = document.createRoot(L"doc");
    EXPECT_FALSE(writeImageXml(root, nullptr, L"missing.png", 1, 8, true, false, L"image"));
    EXPECT_FALSE(root->hasChildren());

    // An id alone is enough to write the element, with no file name. The angle brackets in it must
    // come out escaped, and the arguments 1 and 99 lead to a LEFT alignment and no vertical one.
    const ViewBothForms both = viewBothForms(
        [](XmlNode* parent) {
            EXPECT_TRUE(writeImageXml(parent, L"G<1>", nullptr, 1, 99, true, false, L"image"));
        },
        [](XCHttpResponse& out) {
            EXPECT_TRUE(writeImageText(out, L"G<1>", nullptr, 1, 99, true, false, "image"));
        });
    EXPECT_EQ(
        "<doc><image><imageId>G&lt;1&gt;</imageId><horizontalAlign>LEFT</horizontalAlign>"
        "<maintainAspectRatio>T</maintainAspectRatio><maintainRealSize>F</maintainRealSize></image></doc>",
        both.dom);
    // These two must match character for character, which is stricter than the canonical
    // comparison used for whole layouts.
    EXPECT_EQ(both.dom, both.text);

    XCDriverLayoutVertical layout(&metrics);
    layout.setImageId(L"ID1", 16, 16, false, false);
    // The layout's own image has to come straight after its opening tag.
    EXPECT_NE(std::string::npos, forms(layout).text.find("<vertical><image><imageId>ID1</imageId>"));
}
