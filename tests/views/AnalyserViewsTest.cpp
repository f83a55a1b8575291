// The analysers' callback table: which type codes get which callbacks, the
// gates of the selection callbacks, and the BABA view's frame on a BABA
// driver of its own.

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/panel_analysers/XCDriverDeviceBABA.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariable.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCTelvaroFlags.h"
#include "views/analysers/AnalyserViews.h"
#include "views/analysers/XCViewXmlCreatorBABA.h"
#include "views/framework/DriverTable.h"
#include "views/framework/DriverViewRequests.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCViewSetupSource.h"

namespace {

// A driver of a chosen type name and selection types, without variables.
class AnalyserTestDriver : public XCDriver {
public:
    // Hands the base a fresh, empty variable table; the type and the name are the parts that the
    // tests vary.
    AnalyserTestDriver(const wchar_t* type, const wchar_t* name)
        : XCDriver(new XCDriverVars(), KIND_ORDINARY) {
        m_type = type;
        setName(name);
    }
    // Returns the constructor's pointer unchanged, so a test can give the driver a type name whose
    // real driver class it is not.
    const wchar_t* getType() const override { return m_type; }
    // The life cycle is constant: starting reports 1 without doing anything, and isStarted and
    // isStopped both return true at all times, whatever was called before.
    int start() override { return 1; }
    int runStart() override { return 1; }
    bool isStarted() const override { return true; }
    void stop() override {}
    bool isStopped() override { return true; }

private:
    // Only the pointer is kept, not a copy, so the text must outlive the driver; the tests pass
    // string literals.
    const wchar_t* m_type;
};

// Tells which recorder ran last. The recorders are plain functions put into a model row, so they
// have no object to write to and leave their mark here. It must be cleared before each run, since
// empty means that neither ran.
std::string g_analyserCreator;

// Builds nothing in the document; it only leaves its mark and returns 1, the value the tests
// expect back from runAnalyserSelection when a creator was chosen.
int recordSelection(XCDriver*, XmlDocument&, const SelectionTypeSet&, const XCDriverLayoutMetrics*) {
    g_analyserCreator = "normal";
    return 1;
}

int recordMaxMin(XCDriver*, XmlDocument&, const XCDriverLayoutMetrics*) {
    g_analyserCreator = "maxmin";
    return 1;
}

// Accepts whatever driver it gets as the device, so that an AnalyserTestDriver, which is no
// XCDriverDeviceBABA, can reach the selection gates.
XCDriver* anyDevice(XCDriver* driver) {
    return driver;
}

class SetupText : public XCViewSetupSource {
public:
    // Clears first, so an earlier document does not linger when text is empty. The checks run left
    // to right: empty text gives false without parsing, and parsed text must also have a root.
    bool copyViewSetup(const XCWString&, XmlDocument& out) const override {
        out.clear();
        return !text.empty() && out.parse(text.c_str()) && out.getRoot() != nullptr;
    }
    std::string text;
};

// Returns a std::string of its own, so the result stays valid after the local XCString is gone.
std::string analyserDocument(const XmlDocument& document) {
    XCString text;
    document.toString(text, false);
    return text.data();
}

// Sets up the process-wide driver table and view set-up source anew for each test and empties both
// afterwards, so no test sees what another one registered.
class AnalyserViews : public ::testing::Test {
protected:
    void SetUp() override {
        // The same sizes that the request tests pass as the texts 76, 76 and 10.
        metrics.setupDefault(76, 76, 10);
        clearDriverTable();
        registerViewsAnalysers();
        installViewSetupSource(&setups);
    }
    void TearDown() override {
        // The installed source is a member of this fixture, so it is taken out before the fixture
        // is destroyed; otherwise the global pointer would dangle.
        installViewSetupSource(nullptr);
        clearDriverTable();
    }
    XCTelvaroFlags flags;
    XCDriverLayoutMetrics metrics;
    SetupText setups;
};

} // namespace

TEST_F(AnalyserViews, EachCodeOfTheRowGetsExactlyTheViewAndSelectionSlots) {
    for (unsigned code : {73u, 74u}) {
        SCOPED_TRACE(code);
        const DriverTableEntry& entry = driverTable[code];
        EXPECT_EQ(&viewXmlCallbackBABA, entry.view);
        EXPECT_EQ(&varsSelectionCallbackBABA, entry.varsSelection);
        // The slots are joined with "or", so a single filled one fails the check, though the
        // message does not say which.
        EXPECT_FALSE(entry.viewStream || entry.deviceState || entry.readSetup || entry.writeSetup ||
                     entry.modelCheck || entry.readFilter);
    }
    // The LIDUX, NULUS and other codes among the analysers' stay empty.
    for (unsigned code : {78u, 79u, 80u, 81u, 83u, 90u, 91u}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(driverTable[code].view || driverTable[code].varsSelection);
    }
}

TEST_F(AnalyserViews, DevicesThatAreNoBabaGetNoView) {
    // The last case carries the exact type name BABA but is still only a test driver, which shows
    // that a matching name alone does not earn a view.
    const struct { const wchar_t* type; } cases[] = {{L"LIDUX"}, {L"BABATCP"}, {L"BABA"}};
    for (const auto& c : cases) {
        // The trace shows the length of the wide name instead of its text; 5, 7 and 4 tell the
        // three cases apart.
        SCOPED_TRACE(std::wstring(c.type).size());
        AnalyserTestDriver driver(c.type, L"X1");
        XmlDocument out;
        bool streamed = false;
        EXPECT_EQ(404, answerViewRequest(&driver, out, nullptr, nullptr, XCWString(L"TEXT"), L"76", L"76",
                                         L"10", XCWString(L"X1"), XmlDocument(), streamed));
        EXPECT_EQ(404, answerVarsSelectionRequest(&driver, out, SelectionTypeSet(0x10u, 0u), L"76", L"76",
                                                  L"10", L"X1"));
    }
}

TEST_F(AnalyserViews, SelectionGatesChooseTheCreator) {
    const SelectionTypeSet logger = XCTelvaroFlags::instance().getMask(4);
    // A type the driver supports that is neither exempt nor a graph or table
    // type.
    unsigned plain = 0;
    // Zero stands for "not found", so the search starts at 1, and it stops at the first hit. Bits
    // 2, 4 and 5 are left out because the cases below give them outcomes of their own.
    for (unsigned bit = 1; bit < 32 && !plain; ++bit)
        if (bit != 2 && bit != 4 && bit != 5 && !SelectionTypeSet().set(bit).meets(logger))
            plain = bit;
    ASSERT_NE(0u, plain);
    unsigned graph = 0;
    // Runs up to bit 33, beyond the first 32 bits. Bit 0 is skipped because zero again means "not
    // found".
    for (unsigned bit = 0; bit < 34 && !graph; ++bit)
        if (bit != 0 && SelectionTypeSet().set(bit).meets(logger))
            graph = bit;
    ASSERT_NE(0u, graph);

    // A copy of the registered row, so replacing its callbacks and rule below leaves the
    // registered one untouched.
    AnalyserViewModel row = *findAnalyserViewModel(L"BABA");
    row.deviceOf = &anyDevice;
    row.createSelection = &recordSelection;
    row.createMaxMinSelection = &recordMaxMin;
    // Kind 2 gets the normal selection under the common rule but nothing under NoMaxMin, where 5
    // still does. Kind 0 under NoMaxMin builds nothing although a maximum/minimum creator is set.
    // In the last case the driver is never given its supported kinds, so the request for 4 yields
    // nothing.
    const struct {
        std::vector<unsigned> request;
        AnalyserSelectionRule rule;
        bool driverSupports;
        const char* expected; // "" nothing built
    } cases[] = {
        {{0, 4}, AnalyserSelectionCommon, true, "maxmin"}, {{2}, AnalyserSelectionCommon, true, "normal"},
        {{2}, AnalyserSelectionNoMaxMin, true, ""},        {{0}, AnalyserSelectionNoMaxMin, true, ""},
        {{5}, AnalyserSelectionNoMaxMin, true, "normal"},  {{graph}, AnalyserSelectionCommon, true, "normal"},
        {{plain}, AnalyserSelectionCommon, true, ""},      {{4}, AnalyserSelectionCommon, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.request.front()) + " rule " + std::to_string(c.rule));
        // A new driver for each case, so that supported kinds set for one case cannot carry over
        // into the one that needs them unset.
        AnalyserTestDriver driver(L"BABA", L"S1");
        SelectionTypeSet request;
        for (unsigned bit : c.request)
            request.set(bit);
        if (c.driverSupports) {
            XCVSFlagSet supported;
            for (unsigned bit = 0; bit < 34; ++bit)
                supported.set(bit);
            driver.setSelectionFlags(supported);
        }
        row.rule = c.rule;
        // Without this, a case that builds nothing would still find the mark of the case before
        // it.
        g_analyserCreator.clear();
        XmlDocument out;
        // The first character of the expected text decides the result: "maxmin" starts with a
        // non-zero character and expects 1, while "" starts with its terminator and expects 0.
        EXPECT_EQ(*c.expected ? 1 : 0, runAnalyserSelection(row, &driver, out, request, &metrics));
        EXPECT_EQ(c.expected, g_analyserCreator);
    }
}

// The analysers answer a selection by the one rule every view family runs: a
// model without a maximum/minimum creator takes MAXMIN as one kind among
// others. Alone it asks for no graph or table; beside EVENT or SCADA it gets
// the normal selection.
TEST_F(AnalyserViews, MaxMinWithoutItsCreatorIsOneKindAmongOthers) {
    AnalyserViewModel row = *findAnalyserViewModel(L"BABA");
    row.deviceOf = &anyDevice;
    row.createSelection = &recordSelection;
    AnalyserTestDriver driver(L"BABA", L"S2");
    XCVSFlagSet supported;
    for (unsigned bit = 0; bit < 34; ++bit)
        supported.set(bit);
    driver.setSelectionFlags(supported);

    row.rule = AnalyserSelectionCommon;
    // Cleared explicitly, so the test does not depend on what the registered row holds. With a
    // creator in place the request {0, 4} gives "maxmin" in the test above; here it gives
    // "normal".
    row.createMaxMinSelection = nullptr;
    const struct {
        std::vector<unsigned> request;
        const char* expected;
    } withoutCreator[] = {{{0}, ""}, {{0, 2}, "normal"}, {{0, 4}, "normal"}};
    for (const auto& c : withoutCreator) {
        SelectionTypeSet request;
        for (unsigned bit : c.request)
            request.set(bit);
        g_analyserCreator.clear();
        XmlDocument out;
        EXPECT_EQ(*c.expected ? 1 : 0, runAnalyserSelection(row, &driver, out, request, &metrics))
            << c.request.size();
        EXPECT_EQ(c.expected, g_analyserCreator) << c.request.size();
    }
}

TEST_F(AnalyserViews, BabaFrameChoosesTheFormAndShowsOnlyTheStatusBeforeTheFirstRead) {
    XCDriverDeviceBABA baba;
    baba.setName(L"PM9");
    baba.setId(L"D9");
    baba.setStatus(4);
    // A requested type of ANALOG or TEXT wins over the set-up's representation. An empty type
    // takes the form from the set-up, so Analog gives ANALOG. The type "other" ends as TEXT, both
    // with a Text set-up and with none.
    const struct {
        const char* setup;
        const wchar_t* type;
        const char* form;
    } cases[] = {
        {"<viewSetup><representation>Text</representation></viewSetup>", L"ANALOG", "ANALOG"},
        {"<viewSetup><representation>Analog</representation></viewSetup>", L"TEXT", "TEXT"},
        {"<viewSetup><representation>Analog</representation></viewSetup>", L"", "ANALOG"},
        {"<viewSetup><representation>Text</representation></viewSetup>", L"other", "TEXT"},
        {"", L"other", "TEXT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        // The fixture's source is already installed and reads text when it is asked, so changing
        // the member is enough to switch set-ups.
        setups.text = c.setup;
        XmlDocument out;
        EXPECT_EQ(1,
                  viewXmlCallbackBABA(&baba, out, XCWString(c.type), &metrics, XCWString(), XmlDocument()));
        const std::string xml = analyserDocument(out);
        // The document names the form that was chosen, not the type requested: "other" comes out
        // as TEXT.
        EXPECT_NE(std::string::npos, xml.find(std::string("<type>") + c.form + "</type>")) << xml;
        EXPECT_NE(std::string::npos, xml.find("<device>PM9</device>")) << xml;
        // Status 4: the status widget and nothing else.
        EXPECT_NE(std::string::npos, xml.find("<status>")) << xml;
        EXPECT_EQ(std::string::npos, xml.find("<tab>")) << xml;
        EXPECT_EQ(std::string::npos, xml.find("<box>")) << xml;
        EXPECT_EQ(std::string::npos, xml.find("<resetMaxMin>")) << xml;
    }
}

// The TCP container shows the BABA inside it.
TEST_F(AnalyserViews, BabaContainerShowsItsInnerDevice) {
    const DriverTypeRegistration* registration = modelRegistry().byName("BABATCP");
    ASSERT_TRUE(registration != nullptr && registration->firstLevel.create != nullptr);
    // The factory returns a raw pointer; the unique_ptr takes it over so the container is deleted
    // even if a later assertion ends the test.
    std::unique_ptr<XCDriver> container(registration->firstLevel.create(registration->firstLevel.variant));
    ASSERT_NE(nullptr, container);
    XmlDocument config;
    XmlNode* element = config.createRoot(L"device");
    element->setChildText(L"id", L"C1");
    element->setChildText(L"name", L"PMC");
    element->setChildText(L"driver", L"BABATCP");
    element->setChildText(L"stNum", L"1");
    element->setChildText(L"type", L"ModbusTCP");
    element->setChildText(L"address", L"127.0.0.1");
    element->setChildText(L"socket", L"1502");
    ASSERT_EQ(1, container->loadConfig(element));
    // Asked for after loadConfig has succeeded. The checks below require a separate object of the
    // BABA class, not the container itself.
    XCDriver* inner = getBABADevice(container.get());
    ASSERT_NE(nullptr, inner);
    EXPECT_NE(container.get(), inner);
    EXPECT_NE(nullptr, dynamic_cast<XCDriverDeviceBABA*>(inner));
    // The status goes to the inner device, while the name expected in the view, PMC, is the
    // container's.
    inner->setStatus(4);
    XmlDocument out;
    EXPECT_EQ(1, viewXmlCallbackBABA(container.get(), out, XCWString(L"TEXT"), &metrics, XCWString(),
                                     XmlDocument()));
    EXPECT_NE(std::string::npos, analyserDocument(out).find("<device>PMC</device>")) << analyserDocument(out);
}

TEST_F(AnalyserViews, BabaRightColumnKeepsTheOneBoxRuleOfTheInstantPage) {
    // The right column of the instantaneous page as the weighted column's
    // items: with two boxes an empty third place is added; a single box (the
    // powers) keeps the whole column, as on the other pages.
    const struct {
        // The two cases differ only in DO: hiding it as well takes the column from two boxes to
        // one. With two, 33 + 33 leaves 34 for the gap, which fills the column to 100.
        std::vector<std::wstring> hidden; // name prefixes of disabled variables
        const char* expected;
    } cases[] = {
        {{L"MD", L"DI", L"AII", L"AIMX", L"AIMN"}, "box:33 box:33 gap:34"},
        {{L"MD", L"DI", L"DO", L"AII", L"AIMX", L"AIMN"}, "box:100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        XCDriverDeviceBABA baba;
        baba.setName(L"PM8");
        baba.setId(L"D8");
        baba.registerName();
        // Status 1 brings out the full page with its tabs, unlike status 4 in the frame test,
        // which shows the status alone.
        baba.setStatus(1);
        // Variables are disabled before the view is built. Searching backwards from position 0 can
        // match only at the start of the name, so each entry works as a prefix and may switch off
        // many variables.
        for (auto it = baba.variablesByNameBegin(); it != baba.variablesByNameEnd(); ++it)
            for (const std::wstring& prefix : c.hidden)
                if (std::wstring(it->first.data()).rfind(prefix, 0) == 0)
                    it->second->setEnabled(false);
        XmlDocument out;
        ASSERT_EQ(1,
                  viewXmlCallbackBABA(&baba, out, XCWString(L"TEXT"), &metrics, XCWString(), XmlDocument()));
        const XmlNode* page = out.getRoot()->findNode(L"horizontal/vertical/tab/sheet/horizontal");
        ASSERT_NE(nullptr, page);
        // The page: gap, left column, gap, right column, gap; the right
        // column: gap, header box, weighted column, gap.
        std::vector<const XmlNode*> columns;
        for (auto it = page->childrenBegin(); it != page->childrenEnd(); ++it)
            if ((*it)->getName().equals(L"vertical"))
                columns.push_back(*it);
        // Exactly two columns are required, because the right one is then taken by its index.
        ASSERT_EQ(2u, columns.size());
        const XmlNode* weighted = columns[1]->findNode(L"vertical");
        ASSERT_NE(nullptr, weighted);
        std::string items;
        // Writes each place as name:size in document order. A child without a size reads as empty
        // text, which does not start with a minus, so it would stay in the list and show up as a
        // mismatch.
        for (auto it = weighted->childrenBegin(); it != weighted->childrenEnd(); ++it) {
            XCString name, size;
            name.assignFromWide((*it)->getName());
            (*it)->getChildTextUtf8(size, L"size", "");
            if (std::string(name.data()) == "size" || size.data()[0] == '-')
                continue; // the column's own size, the standard gaps between places
            items += std::string(items.empty() ? "" : " ") + name.data() + ":" + size.data();
        }
        EXPECT_EQ(c.expected, items);
    }
}

TEST_F(AnalyserViews, BabaAnalogRowsKeepPlacesOfMissingBoxesAndShareHarmonicRows) {
    XCDriverDeviceBABA baba;
    baba.setName(L"PM7");
    baba.setId(L"D7");
    baba.registerName();
    baba.setStatus(1);
    // No phase-to-phase voltages, and current harmonics of orders 1 to 7.
    for (auto it = baba.variablesByNameBegin(); it != baba.variablesByNameEnd(); ++it) {
        // The phase-to-phase voltages are matched by their full names, unlike the prefixes of the
        // test above.
        const std::wstring name = it->first.data();
        const bool lineVoltage = name == L"VI12" || name == L"VI23" || name == L"VI31";
        int order = 0;
        // swscanf returns 1 as soon as the number is read, whether or not the closing A follows.
        // ARM7A gives 7 and stays enabled; ARM9A gives 9 and is disabled. The order is compared
        // only after a successful read.
        const bool harmonic = std::swscanf(name.c_str(), L"ARM%dA", &order) == 1 && order > 7;
        if (lineVoltage || harmonic)
            it->second->setEnabled(false);
    }
    XmlDocument out;
    ASSERT_EQ(1, viewXmlCallbackBABA(&baba, out, XCWString(L"ANALOG"), &metrics, XCWString(), XmlDocument()));
    XCString text;
    out.toString(text, false);
    const std::string xml = text.data();
    // Row 1 (after the status row): phase voltages, an empty place, the
    // voltage distortion.
    const XmlNode* view = out.getRoot()->findNode(L"vertical");
    ASSERT_NE(nullptr, view);
    std::vector<const XmlNode*> rows;
    for (auto it = view->childrenBegin(); it != view->childrenEnd(); ++it)
        if ((*it)->getName().equals(L"horizontal"))
            rows.push_back(*it);
    // Rows are picked by index below, up to rows[6], so at least seven must exist; rows[0] is the
    // status row.
    ASSERT_GE(rows.size(), 7u) << xml;
    std::string first;
    // Keeps only the real places, as in the right column test: the row's own size and the negative
    // standard gaps are dropped. The empty place keeps its position in the middle and takes the
    // remainder, 100 - 33 - 33 = 34.
    for (auto it = rows[1]->childrenBegin(); it != rows[1]->childrenEnd(); ++it) {
        XCString name, size;
        name.assignFromWide((*it)->getName());
        (*it)->getChildTextUtf8(size, L"size", "");
        if (std::string(name.data()) != "size" && size.data()[0] != '-')
            first += std::string(first.empty() ? "" : " ") + name.data() + ":" + size.data();
    }
    EXPECT_EQ("box:33 gap:34 box:33", first);
    // The harmonics row: seven rows of 15, 15, 14, 14, 14, 14, 14 percent.
    const XmlNode* harmonics = rows[6]->findNode(L"box/vertical");
    ASSERT_NE(nullptr, harmonics) << xml;
    std::string shares;
    for (auto it = harmonics->childrenBegin(); it != harmonics->childrenEnd(); ++it)
        if ((*it)->getName().equals(L"horizontal")) {
            XCString size;
            (*it)->getChildTextUtf8(size, L"size", "");
            if (size.data()[0] != '-')
                shares += std::string(shares.empty() ? "" : " ") + size.data();
        }
    // Seven rows share 100 percent: 100 / 7 is 14 with 2 left over, and the first two rows take
    // one more each, so 2 * 15 + 5 * 14 = 100.
    EXPECT_EQ("15 15 14 14 14 14 14", shares);
}
