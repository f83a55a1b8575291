// The view creator base: its builders over a fixture device whose variable
// table the test chooses, and its limits read from a view set-up.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSValue.h"
#include "selections/XCTelvaroFlags.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayout.h"
#include "views/framework/XCDriverLayoutVertical.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCViewSetupSource.h"
#include "views/framework/XCXmlCreatorView.h"

namespace {

// A table of the named variables, unit code 1 (volts).
class KitVars : public XCDriverVars {
public:
    explicit KitVars(std::vector<std::wstring> names) : m_names(std::move(names)) {}
    // The base builds its table first, then the given names are added with codes counting up from
    // 1000, so no two names share a code. Three names get 1000, 1001 and 1002.
    bool createVariables() override {
        XCDriverVars::createVariables();
        uint32_t code = 1000;
        for (const std::wstring& name : m_names)
            addVariable(code++, name.c_str(), "x", XCVSValue::TypeDOUBLE, 0, 1, 0, 1, kNotStored, -1);
        return true;
    }

private:
    std::vector<std::wstring> m_names;
};

// A device that reports itself both started and stopped and does no work, so a test depends only
// on the variables it passes in. Each instance has the id K1, whatever its name, and that is also
// the driverId in the limits test's set-up text.
class KitDriver : public XCDriver {
public:
    KitDriver(const wchar_t* name, std::vector<std::wstring> variables)
        : XCDriver(new KitVars(std::move(variables)), KIND_ORDINARY) {
        setName(name);
        setId(L"K1");
        // Registration comes after the name is set. The tabbed pages test hands the builder the
        // device's name and not its pointer, so the name has to be known by then.
        registerName();
    }
    const wchar_t* getType() const override { return L"KITDRV"; }
    int start() override { return 1; }
    int runStart() override { return 1; }
    bool isStarted() const override { return true; }
    void stop() override {}
    bool isStopped() override { return true; }
};

// A view set-up given as text for every device.
class KitSetups : public XCViewSetupSource {
public:
    // The device argument is ignored. Clearing first means a refused call leaves nothing of an
    // earlier set-up in out; empty text is refused before the parser sees it, and text that parses
    // must also yield a root.
    bool copyViewSetup(const XCWString&, XmlDocument& out) const override {
        out.clear();
        return !text.empty() && out.parse(text.c_str()) && out.getRoot() != nullptr;
    }
    std::string text;
};

// A widget that records the limits it is given.
class LimitRecorder : public XCDriverControl {
public:
    int getControlType() const override { return 1; }
    // Each call overwrites the values of the one before and only the counter accumulates. The
    // upper pair of limits comes before the lower pair in the arguments.
    void applyLimitZones(int f, double n, double mw, double md, double nw, double nd) override {
        ++calls;
        flags = f;
        nominal = n;
        maxW = mw;
        maxD = md;
        minW = nw;
        minD = nd;
    }
    int calls = 0;
    int flags = 0;
    double nominal = 0, maxW = 0, maxD = 0, minW = 0, minD = 0;
};

// Each test gets fresh metrics and its own set-up source, whose text starts empty, so a test that
// sets no text runs without a view set-up.
class ViewCreatorKit : public ::testing::Test {
protected:
    void SetUp() override {
        metrics.setupDefault(76, 76, 10);
        installViewSetupSource(&setups);
    }
    // The source is installed by address and is a member of this fixture, so it is taken out here,
    // before the fixture and the member are destroyed.
    void TearDown() override { installViewSetupSource(nullptr); }

    // Sizes of the layout's items, widgets as "w<size>", gaps as "g<size>",
    // sub-layouts as "l<size>".
    static std::string items(const XCDriverLayout* layout) {
        // Only percent sizes are printed as numbers; any other size reads "S", so the expected
        // strings don't depend on the metrics. A fixed gap, a 36 % widget and a fixed gap give "gS
        // w36 gS".
        std::string out;
        for (const XCDriverLayoutItem& item : layout->getItems()) {
            const char kind = item.type() == XCDriverLayoutItem::Gap       ? 'g'
                              : item.type() == XCDriverLayoutItem::Control ? 'w'
                                                                           : 'l';
            out += (out.empty() ? "" : " ") + std::string(1, kind) +
                   (item.isPercent() ? std::to_string(item.size) : "S");
        }
        return out;
    }

    XCTelvaroFlags flags;
    XCDriverLayoutMetrics metrics;
    KitSetups setups;
};

} // namespace

TEST_F(ViewCreatorKit, VariableRowsKeepTheirColumnsForMissingPhasesAndFrequency) {
    KitDriver device(L"PM1", {L"VI1", L"VI2", L"HZI"});
    XCXmlCreatorView creator(&device, &metrics);
    // The percentages of a row add up to 100 however many values exist: 36 for the first widget
    // and four columns of 16. In the second case the range holds a single index, yet the row is
    // still padded to four columns, with the value in the first.
    const struct {
        int magnitude, first, last;
        const char* expected;
        bool total; // the III value exists, so the total flag stays
    } cases[] = {
        // L1 and L2 exist: two values, two empty 16 % columns.
        {0, 0, 3, "gS w36 gS w16 gS w16 gS g16 gS g16 gS", false},
        // Frequency alone: one value, three empty columns.
        {4, 3, 3, "gS w36 gS w16 gS g16 gS g16 gS g16 gS", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        XCXmlCreatorView::SVariableData group;
        group.magnitude = c.magnitude;
        group.firstIndex = c.first;
        group.lastIndex = c.last;
        // The flag goes in as true in both cases. The builder changes the group it is given,
        // clearing the flag when the range has no total value, so it is checked after the call.
        group.limits.threePhaseTotal = true;
        std::unique_ptr<XCDriverLayout> row(creator.buildVariableRow(group));
        ASSERT_TRUE(row);
        EXPECT_EQ(c.expected, items(row.get()));
        EXPECT_EQ(c.total, group.limits.threePhaseTotal);
    }
    // None of the device's variables belongs to this magnitude, so both builders return null
    // instead of a row or box made of gaps.
    XCXmlCreatorView::SVariableData absent;
    absent.magnitude = 5;
    absent.lastIndex = 3;
    EXPECT_EQ(nullptr, creator.buildVariableRow(absent));
    EXPECT_EQ(nullptr, creator.buildPhaseBox(absent));
}

TEST_F(ViewCreatorKit, LimitsComeFromTheViewSetupCheckOfTheCode) {
    KitDriver device(L"PM1", {});
    // VPNX stands before VPN so that a match on the beginning of a name would be caught: it would
    // deliver 999 where 230 is expected.
    const char* check = "<viewSetup><driverId>K1</driverId>"
                        "<check><var>VPNX</var><nominal>999</nominal></check>"
                        "<check><var>VPN</var><nominal>230</nominal><maxW>10</maxW><maxD>15</maxD>"
                        "<minW>5</minW><minD>8</minD></check>"
                        "<check><var>ZERO</var><nominal>0</nominal><maxW>10</maxW></check>"
                        "<check><var>PF</var><nominal>1</nominal></check>"
                        "<check><var>AP</var><nominal>100</nominal><maxW>10</maxW><maxD>20</maxD></check>"
                        "</viewSetup>";
    // A check with a non-zero nominal adds 8 to the flags: 6 becomes 0xE and 2 becomes 0xA.
    // Without bit 4 the lower limits arrive as -1 even though the check has them. A zero nominal
    // gives the same as a missing check: flags unchanged, limits -1. With 0x20 the flags stay and
    // all four limits are 1. An empty code or set-up returns 0 and touches no widget.
    const struct {
        const char* setup;
        const wchar_t* code;
        int flags;
        bool total;
        // The two nominals differ only with the total flag, where the last widget gets three times
        // the nominal: 3 * 100 = 300 for AP, while the first keeps 100.
        int result, calls, gotFlags;
        double nominal, lastNominal, maxW, maxD, minW, minD;
    } cases[] = {
        {check, L"VPN", 6, false, 1, 2, 0xE, 230, 230, 10, 15, 5, 8},
        {check, L"VPN", 2, false, 1, 2, 0xA, 230, 230, 10, 15, -1, -1},
        {check, L"ZERO", 6, false, 1, 2, 6, 0, 0, -1, -1, -1, -1},
        {check, L"MISSING", 6, false, 1, 2, 6, 0, 0, -1, -1, -1, -1},
        {check, L"PF", 0x20, false, 1, 2, 0x20, 1, 1, 1, 1, 1, 1},
        {check, L"AP", 2, true, 1, 2, 0xA, 100, 300, 10, 20, -1, -1},
        {check, L"", 6, false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"", L"VPN", 6, false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setup).empty() ? "no view set-up" : "set-up");
        // The text is in place before the creator is built, so a case doesn't depend on when the
        // creator asks for it.
        setups.text = c.setup;
        XCXmlCreatorView creator(&device, &metrics);
        LimitRecorder first, last;
        // The null in the middle stands for a column without a widget and must be skipped, hence
        // two calls for three entries. The recorders live on the stack, so the method must not
        // take ownership of them.
        std::vector<XCDriverControl*> widgets{&first, nullptr, &last};
        XCXmlCreatorView::SVariableLimitData limits;
        limits.flags = c.flags;
        limits.code = c.code;
        limits.threePhaseTotal = c.total;
        EXPECT_EQ(c.result, creator.applyVariableLimits(widgets, limits, XCWString()));
        EXPECT_EQ(c.calls, first.calls + last.calls);
        if (c.calls == 0)
            continue;
        EXPECT_EQ(c.gotFlags, first.flags);
        EXPECT_DOUBLE_EQ(c.nominal, first.nominal);
        EXPECT_DOUBLE_EQ(c.lastNominal, last.nominal);
        EXPECT_DOUBLE_EQ(c.maxW, first.maxW);
        EXPECT_DOUBLE_EQ(c.maxD, first.maxD);
        EXPECT_DOUBLE_EQ(c.minW, first.minW);
        EXPECT_DOUBLE_EQ(c.minD, first.minD);
    }
}

TEST_F(ViewCreatorKit, RowsOfUpToThreeAndWeightedColumns) {
    KitDriver device(L"PM1", {});
    XCXmlCreatorView creator(&device, &metrics);
    // Columns that don't divide evenly give the spare percent to the middle: 33 + 34 + 33. Two
    // widgets that are not compact keep their 33 each and are centred by the outer gaps: 17 + 33 +
    // 33 + 17 = 100. Compact rows drop those outer gaps, and four widgets are refused.
    const struct {
        int count;
        bool compact;
        int nullAt; // -1: none
        const char* expected;
    } rows[] = {
        {1, true, -1, "gS w100 gS"},
        {1, false, -1, "gS g33 gS w34 gS g33 gS"},
        {2, true, -1, "gS w50 gS w50 gS"},
        {2, false, -1, "gS g17 gS w33 gS w33 gS g17 gS"},
        {3, false, -1, "gS w33 gS w34 gS w33 gS"},
        // A named box that was not built keeps its place empty.
        {3, false, 1, "gS w33 gS g34 gS w33 gS"},
        {4, false, -1, nullptr},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.count);
        std::vector<std::unique_ptr<XCDriverControl>> keep;
        std::vector<XCDriverControl*> widgets;
        for (int i = 0; i < c.count; ++i) {
            widgets.push_back(i == c.nullAt ? nullptr : new XCDriverControlBox());
            // A refused row returns null and leaves the boxes with the caller, so the test holds
            // them here to delete them. For a row that is built, the test leaves them to the
            // layout.
            if (!c.expected && widgets.back())
                keep.emplace_back(widgets.back());
        }
        std::unique_ptr<XCDriverLayout> row(creator.buildRowOfUpToThree(widgets, c.compact));
        if (!c.expected) {
            EXPECT_EQ(nullptr, row);
            continue;
        }
        ASSERT_TRUE(row);
        EXPECT_EQ(c.expected, items(row.get()));
    }
    // One null among real widgets becomes a gap, but a list of nothing but nulls gives no row,
    // although its length is allowed.
    std::vector<XCDriverControl*> none{nullptr, nullptr};
    EXPECT_EQ(nullptr, creator.buildRowOfUpToThree(none, false));

    // Each share is weight * 100 / sum, rounded down, and the last item takes the rest: 1, 1, 1
    // gives 33, 33 and 100 - 66 = 34. Weights that sum to zero have no shares, so the column is
    // one 100 % gap. Fixed gaps stand only between items here, not at the edges as in the rows.
    const struct {
        std::vector<int> weights;
        bool emptySecond;
        const char* expected;
    } columns[] = {
        {{1, 2, 1}, false, "w25 gS w50 gS w25"},
        {{1, 1, 1}, false, "w33 gS w33 gS w34"},
        {{1, 1, 1}, true, "w33 gS g33 gS w34"},
        {{0, 0, 0}, false, "g100"},
    };
    for (const auto& c : columns) {
        SCOPED_TRACE(c.expected);
        std::vector<XCDriverControl*> widgets;
        for (size_t i = 0; i < c.weights.size(); ++i)
            widgets.push_back(c.emptySecond && i == 1 ? nullptr : new XCDriverControlBox());
        std::unique_ptr<XCDriverLayout> column(creator.buildWeightedColumn(widgets, c.weights, kSizeSymbol0));
        EXPECT_EQ(c.expected, items(column.get()));
    }
}

TEST_F(ViewCreatorKit, TariffPagesMakeATabOnlyForMoreThanOnePage) {
    // The null ends the list of codes; captions and seconds run parallel to it, with one entry for
    // the single code.
    const wchar_t* const codes[] = {L"AE", nullptr};
    const int captions[] = {129};
    const int seconds[] = {0};
    {
        KitDriver device(L"PM1", {L"AE", L"AET1", L"AET2", L"AET3"});
        XCXmlCreatorView creator(&device, &metrics);
        std::unique_ptr<XCDriverLayout> pages(
            creator.buildTabbedPages(device.getName(), codes, captions, seconds));
        ASSERT_TRUE(pages);
        XmlDocument document;
        pages->writeXml(document.createRoot(L"doc"));
        XCString text;
        document.toString(text, false);
        const std::string xml(text.data());
        // Four sheets: tariffs 1 to 3, then the total.
        size_t sheets = 0;
        for (size_t at = xml.find("<sheet>"); at != std::string::npos; at = xml.find("<sheet>", at + 1))
            ++sheets;
        EXPECT_EQ(4u, sheets) << xml;
        // The last IDS_00622 must come before the first IDS_32312, which checks the order of the
        // sheets and not only their number.
        EXPECT_LT(xml.rfind("IDS_00622"), xml.find("IDS_32312")) << xml;
    }
    {
        // With the plain variable alone there is one page, which is still returned as a layout but
        // without a tab around it.
        KitDriver device(L"PM2", {L"AE"});
        XCXmlCreatorView creator(&device, &metrics);
        std::unique_ptr<XCDriverLayout> pages(
            creator.buildTabbedPages(device.getName(), codes, captions, seconds));
        ASSERT_TRUE(pages);
        XmlDocument document;
        pages->writeXml(document.createRoot(L"doc"));
        XCString text;
        document.toString(text, false);
        EXPECT_EQ(std::string::npos, std::string(text.data()).find("<tab>")) << text.data();
    }
    {
        // The device has a variable, but not the one in the code list, so there is no page at all
        // and the result is null.
        KitDriver device(L"PM3", {L"CE"});
        XCXmlCreatorView creator(&device, &metrics);
        EXPECT_EQ(nullptr, creator.buildTabbedPages(device.getName(), codes, captions, seconds));
    }
}

TEST_F(ViewCreatorKit, BoxesShareTheirHeightAmongTheirLayouts) {
    KitDriver device(L"PM1", {});
    XCXmlCreatorView creator(&device, &metrics);
    std::vector<XCDriverLayout*> none;
    EXPECT_EQ(nullptr, creator.buildLayoutsBox(L"x", none, false, -1, true));
    std::vector<XCDriverLayout*> three;
    for (int i = 0; i < 3; ++i)
        three.push_back(new XCDriverLayoutVertical(&metrics));
    std::unique_ptr<XCDriverControl> box(creator.buildLayoutsBox(L"IDS_00001", three, false, -1, true));
    ASSERT_TRUE(box);
    // 100 / 3 = 33 a layout, one percent left over: no lead, one trailing.
    EXPECT_EQ("g16 lS g33 lS g33 lS g17 g1", items(static_cast<XCDriverControlBox*>(box.get())->layout));
}
