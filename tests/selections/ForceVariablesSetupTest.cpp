// The forced-variables set-up screen over fixture devices whose variables
// describe themselves as the test says: pages per device in name order, the
// input widget each variable gets, shared radio groups, the page without
// variables and the variables left out. Documents are read with xmllint.

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/XCEngineHttpHooks.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"
#include "selections/SelectionTestSupport.h"
#include "selections/XCTelvaroFlags.h"
#include "drivers/framework/formatVariableDescriptionsXml.h"
#include "selections/buildForceVariablesSetup.h"
#include "views/framework/XCDriverLayoutMetrics.h"

namespace {

// A device whose variables answer the description, status and value the
// test gives them.
class ForceFixtureDriver : public SelectionFixtureDriver {
public:
    ForceFixtureDriver(const wchar_t* name) : SelectionFixtureDriver(L"FORCEFIX", name, new XCDriverVars()) {}

    // What the test lays over one variable. Without a value the variable reports status 0 and
    // refuses to be read; without a describe function it keeps the description from the base
    // class.
    struct Shape {
        std::function<void(VariableInfo&)> describe;
        bool hasValue = false;
        XCValue value;
    };

    // A variable with its own description: forced unless said otherwise.
    void addShaped(uint32_t code, const wchar_t* name, const char* description, bool forced,
                   std::function<void(VariableInfo&)> describe) {
        // Type 3 is what makes a variable eligible for the set-up screen. LOCKED gets 4 instead
        // and must never reach the document.
        if (forced)
            add(code, name, {2, 3}, description);
        else
            add(code, name, {2, 4}, description);
        // The shapes are kept by handle, which exists only once the variable has been added, so
        // the lookup has to follow add.
        VariableHandle handle = 0;
        ASSERT_TRUE(getVariableHandle(name, handle));
        m_shapes[handle].describe = describe;
    }
    // Can be called after addShaped without losing the description, since the map access returns
    // the existing shape and only the value part is changed.
    void setNumber(const wchar_t* name, double value) {
        VariableHandle handle = 0;
        ASSERT_TRUE(getVariableHandle(name, handle));
        m_shapes[handle].hasValue = true;
        m_shapes[handle].value.setDouble(value);
    }
    void setText(const wchar_t* name, const wchar_t* value) {
        VariableHandle handle = 0;
        ASSERT_TRUE(getVariableHandle(name, handle));
        m_shapes[handle].hasValue = true;
        m_shapes[handle].value.setWString(value);
    }

    bool getVariableDescription(VariableHandle handle, VariableInfo& out) override {
        // The base class fills the structure first and describe then overwrites single fields, so
        // whatever a shape does not mention keeps its ordinary value.
        if (!XCDriver::getVariableDescription(handle, out))
            return false;
        auto it = m_shapes.find(handle);
        // A variable given a value but no describe function holds an empty std::function, and
        // calling that would throw.
        if (it != m_shapes.end() && it->second.describe)
            it->second.describe(out);
        return true;
    }
    int getVariableStatusByHandle(VariableHandle handle) override {
        auto it = m_shapes.find(handle);
        return it != m_shapes.end() && it->second.hasValue ? 1 : 0;
    }
    bool getVariableValueByHandle(VariableHandle handle, XCValue& out) override {
        auto it = m_shapes.find(handle);
        // Returns before out is touched, in step with the status 0 reported for the same variable.
        if (it == m_shapes.end() || !it->second.hasValue)
            return false;
        out = it->second.value;
        return true;
    }

private:
    std::map<VariableHandle, Shape> m_shapes;
};

// Leads to a numeric edit whose decimals 2, maximum 100 and minimum -5 are read back from Zeta's
// page. The enumeration lists are emptied so that no choices are left to turn it into a list or
// radio group.
void forceNumeric(VariableInfo& info) {
    info.type = 0x1008;
    info.decimals = 2;
    info.maximum = 100.0;
    info.minimum = -5.0;
    info.enumTexts.clear();
    info.enumValues.clear();
}

void forceText(VariableInfo& info) {
    info.type = 0x2002;
    // No real limit. The edit then shows 2147483647, the largest 32-bit signed integer, as its
    // text limit.
    info.maximum = DBL_MAX;
    info.enumTexts.clear();
    info.enumValues.clear();
}

// An enumeration offered as a drop-down list (free) or radio group.
std::function<void(VariableInfo&)> forceEnum(bool free, std::vector<std::pair<int, std::string>> entries) {
    // Captures by value, because the returned function is stored in the device and runs long after
    // the entries argument is gone.
    return [=](VariableInfo& info) {
        info.type = 0x1003;
        info.freeRange = free ? 1 : 0;
        info.enumTexts.clear();
        info.enumValues.clear();
        // Values and texts are parallel lists: the text at an index belongs to the value at the
        // same index, so both grow together.
        for (const auto& entry : entries) {
            info.enumValues.push_back(entry.first);
            info.enumTexts.push_back(XCString(entry.second.c_str()));
        }
    };
}

// Both devices' MODE variables use this one list, which makes their choices identical and lets
// them share a page. TWO has only the first two entries and so stays on its own.
const std::vector<std::pair<int, std::string>> kForceModes = {
    {0, "<textStr>Off</textStr>"}, {1, "<textStr>On</textStr>"}, {2, "<textStr>Auto</textStr>"}};

class ForceVariablesSetup : public ::testing::Test {
protected:
    // The host is entered before the hooks and flags are made, and TearDownTestSuite goes through
    // the same steps backwards. If entering fails, the two pointers stay null, which delete
    // accepts.
    static void SetUpTestSuite() {
        std::string error;
        SelectionHost* shared = SelectionHost::enter(error);
        ASSERT_NE(shared, nullptr) << error;
        hooks = new XCEngineHttpHooks();
        flags = new XCTelvaroFlags();
    }
    static void TearDownTestSuite() {
        delete flags;
        delete hooks;
        flags = nullptr;
        hooks = nullptr;
        SelectionHost::leave();
    }
    // Zeta is created before Alpha, so pages in the order Alpha, Zeta cannot simply follow the
    // order of creation. One test also calls this by hand to start again with new devices.
    void SetUp() override {
        metrics.setupDefault(76, 76, 10);
        zeta.reset(new ForceFixtureDriver(L"Zeta"));
        alpha.reset(new ForceFixtureDriver(L"Alpha"));
        zeta->addShaped(1, L"NUM", "<text><textStr>Set point</textStr></text>", true, forceNumeric);
        zeta->addShaped(2, L"MODE", "<text><textStr>Zeta mode</textStr></text>", true,
                        forceEnum(false, kForceModes));
        zeta->addShaped(3, L"LOCKED", "<text><textStr>Locked</textStr></text>", false, forceNumeric);
        alpha->addShaped(1, L"TXT", "<text><textStr>Label &amp; name</textStr></text>", true, forceText);
        // Of the four entries only Open and Closed can be used. The empty text and the unclosed
        // element are there to be skipped.
        alpha->addShaped(2, L"DO", "<text><textStr>Output</textStr></text>", true,
                         forceEnum(true, {{0, "<textStr>Open</textStr>"},
                                          {1, "<textStr>Closed</textStr>"},
                                          {2, ""},
                                          {3, "<textStr>broken"}}));
        alpha->addShaped(3, L"MODE", "<text><textStr>Alpha mode</textStr></text>", true,
                         forceEnum(false, kForceModes));
        alpha->addShaped(4, L"TWO", "<text><textStr>Two way</textStr></text>", true,
                         forceEnum(false, {{0, "<textStr>Off</textStr>"}, {1, "<textStr>On</textStr>"}}));
    }

    // Passes Alpha as the screen's device whatever the references are, and expects 1 even when
    // none of them can be used. Each document is checked for its XML declaration and for being
    // well formed before a test reads it.
    std::string build(const std::vector<std::wstring>& references,
                      const ForceVariablesDeviceFilter* filter = nullptr) {
        std::vector<XCWString> list;
        for (const std::wstring& reference : references)
            list.emplace_back(reference.c_str());
        XCString out;
        EXPECT_EQ(buildForceVariablesSetup(out, XCWString(L"Alpha"), list, &metrics, filter), 1);
        const std::string xml(out.data(), static_cast<size_t>(out.length()));
        EXPECT_TRUE(selectionWellFormed(xml)) << xml;
        EXPECT_EQ(xml.compare(0, 5, "<?xml"), 0) << xml;
        return xml;
    }

    // Shared by all tests of the suite, unlike the devices and metrics below, which each test gets
    // anew.
    static XCEngineHttpHooks* hooks;
    static XCTelvaroFlags* flags;
    XCDriverLayoutMetrics metrics;
    std::unique_ptr<ForceFixtureDriver> zeta;
    std::unique_ptr<ForceFixtureDriver> alpha;
};

XCEngineHttpHooks* ForceVariablesSetup::hooks = nullptr;
XCTelvaroFlags* ForceVariablesSetup::flags = nullptr;

const char kForceSheets[] = "/forceVariablesSetup/horizontal/vertical/tab/sheet";

// Seven references, of which four can be used. LOCKED may not be forced, Nope is no device and
// MISSING is no variable of Alpha; they are dropped without an error and without a gap on the
// page.
TEST_F(ForceVariablesSetup, PagesPerDeviceInNameOrderWithOneInputEach) {
    zeta->setNumber(L"NUM", 12.345);
    alpha->setText(L"TXT", L"hello");
    alpha->setNumber(L"DO", 1);
    const std::string xml = build(
        {L"Zeta.NUM", L"Alpha.TXT", L"Zeta.LOCKED", L"Nope.X", L"Alpha.MISSING", L"Alpha.DO", L"Alpha.TWO"});
    EXPECT_EQ(selectionXpath(xml, "string(/forceVariablesSetup/device)"), "Alpha");
    EXPECT_EQ(selectionXpath(xml, "string(/forceVariablesSetup/requestMsg/text/textId)"), "IDS_34369");
    EXPECT_EQ(selectionXpath(xml, "string-length(/forceVariablesSetup/id)"), "36");
    EXPECT_EQ(selectionXpath(xml, std::string("count(") + kForceSheets + ")"), "2");
    EXPECT_EQ(selectionXpath(xml, std::string("string(") + kForceSheets + "[1]/text/textStr)"), "Alpha");
    EXPECT_EQ(selectionXpath(xml, std::string("string(") + kForceSheets + "[2]/text/textStr)"), "Zeta");

    // Alpha: the text edit, the drop-down list and the radio group, each
    // under its caption, in the order of the references.
    const std::string alphaPage = std::string(kForceSheets) + "[1]";
    EXPECT_EQ(selectionXpath(xml, "count(" + alphaPage + "//label)"), "3");
    // The description holds an escaped ampersand. Reading back a single & shows that it was taken
    // over as markup and not escaped a second time.
    EXPECT_EQ(selectionXpath(xml, "string(" + alphaPage + "//horizontal[1]/label/text/textStr)"),
              "Label & name");
    EXPECT_EQ(selectionXpath(xml, "string(" + alphaPage + "//edit/id)"), "Alpha.TXT");
    EXPECT_EQ(selectionXpath(xml, "string(" + alphaPage + "//edit/type)"), "TEXT");
    EXPECT_EQ(selectionXpath(xml, "string(" + alphaPage + "//edit/value)"), "hello");
    EXPECT_EQ(selectionXpath(xml, "string(" + alphaPage + "//edit/limitText)"), "2147483647");
    EXPECT_EQ(selectionXpath(xml, "string(" + alphaPage + "//comboBox/id)"), "Alpha.DO");
    // Three options: the one for no choice, then Open and Closed.
    EXPECT_EQ(selectionXpath(xml, "count(" + alphaPage + "//comboBox/option)"), "3")
        << "the empty and the broken entries are skipped";
    // The first option stands for no choice. It has a caption but no value element, which is how
    // the tests recognise it.
    EXPECT_EQ(selectionXpath(xml, "string(" + alphaPage + "//comboBox/option[1]/text/textId)"), "IDS_34368");
    EXPECT_EQ(selectionXpath(xml, "count(" + alphaPage + "//comboBox/option[1]/value)"), "0");
    // The drop-down list writes its values with three decimals, the radio group with two, so the
    // same 1 is 1.000 here and 1.00 there.
    EXPECT_EQ(selectionXpath(xml, "string(" + alphaPage + "//comboBox/option[selected='T']/value)"), "1.000");
    EXPECT_EQ(selectionXpath(xml, "count(" + alphaPage + "//comboBox/option[selected='T'])"), "1");
    EXPECT_EQ(selectionXpath(xml, "string(" + alphaPage + "//radioButton/id)"), "Alpha.TWO");
    // TWO was given no value, and a radio group has no option for that, so none is marked.
    EXPECT_EQ(selectionXpath(xml, "count(" + alphaPage + "//radioButton/option[selected])"), "0");

    // Zeta: the numeric edit with the variable's decimals and range; the
    // variable that may not be forced is absent.
    const std::string zetaPage = std::string(kForceSheets) + "[2]";
    EXPECT_EQ(selectionXpath(xml, "string(" + zetaPage + "//edit/id)"), "Zeta.NUM");
    EXPECT_EQ(selectionXpath(xml, "string(" + zetaPage + "//edit/type)"), "NUMERIC");
    EXPECT_EQ(selectionXpath(xml, "string(" + zetaPage + "//edit/decimals)"), "2");
    EXPECT_EQ(selectionXpath(xml, "string(" + zetaPage + "//edit/maxValue)"), "100");
    EXPECT_EQ(selectionXpath(xml, "string(" + zetaPage + "//edit/minValue)"), "-5");
    // The current number is written unrounded, with the decimals to show beside it, inside the
    // edit's text. The plain value element used by the text edit stays empty or absent; string()
    // gives "" for both.
    EXPECT_EQ(selectionXpath(xml, "string(" + zetaPage + "//edit/text/textValue/value)"), "12.345000");
    EXPECT_EQ(selectionXpath(xml, "string(" + zetaPage + "//edit/text/textValue/decimals)"), "2");
    EXPECT_EQ(selectionXpath(xml, "string(" + zetaPage + "//edit/value)"), "");
    // Searches the raw document, so the name may not turn up in an id, a caption or anywhere else.
    EXPECT_EQ(xml.find("LOCKED"), std::string::npos);
    EXPECT_EQ(xml.find("Nope"), std::string::npos);
}

TEST_F(ForceVariablesSetup, RadioGroupsWithTheSameChoicesShareOnePageWithATooltip) {
    alpha->setNumber(L"MODE", 2.9);
    const std::string xml = build({L"Zeta.MODE", L"Zeta.NUM", L"Alpha.MODE", L"Alpha.TWO"});
    // Alpha, Zeta and the shared page, which comes after the devices' own pages.
    EXPECT_EQ(selectionXpath(xml, std::string("count(") + kForceSheets + ")"), "3");
    EXPECT_EQ(selectionXpath(xml, std::string("string(") + kForceSheets + "[3]/text/textId)"), "IDS_35267");
    const std::string shared = std::string(kForceSheets) + "[3]";
    EXPECT_EQ(selectionXpath(xml, "count(" + shared + "//label)"), "0");
    // The variables in the group follow the order of the references, Zeta first, although Alpha's
    // page comes before Zeta's.
    EXPECT_EQ(selectionXpath(xml, "string(" + shared + "//radioButton/variable[1]/id)"), "Zeta.MODE");
    EXPECT_EQ(selectionXpath(xml, "string(" + shared + "//radioButton/variable[2]/id)"), "Alpha.MODE");
    EXPECT_EQ(selectionXpath(xml, "count(" + shared + "//radioButton/option)"), "3");
    // The devices' own pages show neither the shared group nor its
    // captions.
    EXPECT_EQ(selectionXpath(xml, std::string("count(") + kForceSheets + "[position()<3]//radioButton)"),
              "1");
    EXPECT_EQ(selectionXpath(xml, std::string("string(") + kForceSheets + "[1]//radioButton/id)"),
              "Alpha.TWO");
    // The caption does occur in the document, as part of the tooltip. Searching for it together
    // with the closing label tag rules out only its use as a row caption.
    EXPECT_EQ(xml.find("Zeta mode</textStr></text></label>"), std::string::npos);
    EXPECT_EQ(selectionXpath(xml, "string(/forceVariablesSetup/horizontal/vertical/tab/tooltip/text)"),
              "Zeta mode,Alpha mode");

    // Its row is as high as three lines and two small gaps; the two-way
    // group's row as two lines and one gap.
    const int line = metrics.pixelsToMillimetres(metrics.resolveItemSize(kSizeSymbol5).cy).cy;
    // Measured from the same metrics the builder uses, so the expected heights follow the layout
    // instead of being fixed numbers.
    const int gap = metrics.pixelsToMillimetres(metrics.resolveGapSize(kSizeSymbol0).cy).cy;
    // The sums below go back into resolveItemSize as millimetres, which are negative numbers here.
    // The test stops if that does not hold, since the comparisons would mean nothing.
    ASSERT_LT(line, 0);
    // The layout stores a millimetre size as it converts it to pixels and
    // back.
    auto stored = [&](int mm) {
        // Each conversion can round, so the expected sum takes the same way to pixels and back
        // before it is compared as text.
        return std::to_string(metrics.pixelsToMillimetres(metrics.resolveItemSize(mm).cy).cy);
    };
    // A group of n choices takes n lines and n - 1 gaps: 3 and 2 for MODE, 2 and 1 for TWO below.
    EXPECT_EQ(selectionXpath(xml, "string(" + shared + "/vertical/horizontal/size)"),
              stored(3 * line + 2 * gap));
    EXPECT_EQ(selectionXpath(xml, std::string("string(") + kForceSheets +
                                      "[1]/vertical/horizontal[radioButton or .//radioButton]/size)"),
              stored(2 * line + gap));
}

// The two widgets treat a fraction differently. For 1.5 the list finds no equal entry and falls
// back to no choice, while the radio group cuts the value to 1 and marks 1.00. For 7 and for
// 1e300, which no int can hold, neither widget marks an entry.
TEST_F(ForceVariablesSetup, SelectionFollowsTheCurrentValue) {
    struct Case {
        const char* name;
        bool hasValue;
        double value;
        const char* comboSelected; // the value text, "" for the no-choice option
        const char* radioSelected; // "" for none
    };
    const Case cases[] = {
        {"no value", false, 0, "", ""},
        {"matching", true, 1, "1.000", "1.00"},
        {"fraction", true, 1.5, "", "1.00"},
        {"no entry", true, 7, "", ""},
        {"beyond int range", true, 1e300, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces both devices, so a value set in one case is not still there in the next.
        SetUp();
        if (c.hasValue) {
            alpha->setNumber(L"DO", c.value);
            alpha->setNumber(L"TWO", c.value);
        }
        const std::string xml = build({L"Alpha.DO", L"Alpha.TWO"});
        // The list has exactly one selected option in every case, since the option for no choice
        // steps in when no entry fits.
        EXPECT_EQ(selectionXpath(xml, "count(//comboBox/option[selected='T'])"), "1");
        // The option for no choice has no value element, so its text reads as the empty string in
        // the table.
        EXPECT_EQ(selectionXpath(xml, "string(//comboBox/option[selected='T']/value)"), c.comboSelected);
        EXPECT_EQ(selectionXpath(xml, "string(//radioButton/option[selected='T']/value)"), c.radioSelected);
    }
}

// An empty list and a list of unusable references must end the same way. NUM exists only on Zeta,
// so Alpha.NUM fails although both its parts are known names; the last reference is empty.
TEST_F(ForceVariablesSetup, NothingUsableGivesTheMessagePage) {
    for (const std::vector<std::wstring>& references :
         {std::vector<std::wstring>{},
          std::vector<std::wstring>{L"Zeta.LOCKED", L"Nope.NUM", L"Alpha.NUM", L""}}) {
        const std::string xml = build(references);
        EXPECT_EQ(selectionXpath(xml, "string(/forceVariablesSetup/vertical/horizontal/label/text/textId)"),
                  "IDS_34758");
        EXPECT_EQ(selectionXpath(xml, "string(/forceVariablesSetup/vertical/horizontal/label/font/style)"),
                  "BOLD");
        EXPECT_EQ(selectionXpath(xml, "string(/forceVariablesSetup/vertical/horizontal/label/font/color)"),
                  "0000C8");
        // The union counts both kinds of element at once, so the message page may have neither
        // tabs nor a request message.
        EXPECT_EQ(selectionXpath(xml, "count(//tab|/forceVariablesSetup/requestMsg)"), "0");
        EXPECT_EQ(selectionXpath(xml, "string(/forceVariablesSetup/device)"), "Alpha");
    }
}

TEST_F(ForceVariablesSetup, VariablesOfDevicesTheFilterRefusesAreLeftOut) {
    struct NoZeta : ForceVariablesDeviceFilter {
        // Decides by the device's name, so one answer covers all variables of that device.
        bool allows(XCDriver& driver) const override { return !(driver.getName() == XCWString(L"Zeta")); }
    } noZeta;
    // With Zeta refused, only one MODE is left. It must then stand on Alpha's own page as an
    // ordinary group with a single id, and no shared page may be added.
    const std::string xml = build({L"Zeta.NUM", L"Zeta.MODE", L"Alpha.MODE", L"Alpha.TXT"}, &noZeta);
    EXPECT_EQ(xml.find("Zeta"), std::string::npos) << xml;
    EXPECT_EQ(selectionXpath(xml, std::string("count(") + kForceSheets + ")"), "1");
    EXPECT_EQ(selectionXpath(xml, "string(//radioButton/id)"), "Alpha.MODE");

    // When the filter refuses every device, the result is the same message page as for a list
    // without usable variables.
    struct Nobody : ForceVariablesDeviceFilter {
        bool allows(XCDriver&) const override { return false; }
    } nobody;
    EXPECT_EQ(selectionXpath(build({L"Alpha.TXT"}, &nobody), "string(//label/text/textId)"), "IDS_34758");
}

// A description is kept as markup only if it consists of well-formed text items, with or without
// the enclosing text element. B is plain characters, D has a foreign element after its text and E
// is never closed, so these three are escaped whole.
TEST_F(ForceVariablesSetup, DescriptionListsKeepTextItemsAndEscapeEverythingElse) {
    ForceFixtureDriver odd(L"Odd");
    odd.addShaped(1, L"A", "<text><textStr>A</textStr></text>", true, forceNumeric);
    odd.addShaped(2, L"B", "B<&]", true, forceNumeric);
    odd.addShaped(3, L"C", "<textId>IDS_00012</textId>", true, forceNumeric);
    odd.addShaped(4, L"D", "<text><textStr>x</textStr></text><evil/>", true, forceNumeric);
    odd.addShaped(5, L"E", "<textStr>open", true, forceNumeric);
    XCString out;
    // Two descriptions per line, with the semicolon between them and an escaped BR as a text of
    // its own after each full line. NONE does not exist and does not count, so the lines are A;B,
    // then C;D, then E.
    formatVariableDescriptionsXml(out,
                                  {XCWString(L"Odd.A"), XCWString(L"Odd.B"), XCWString(L"Odd.NONE"),
                                   XCWString(L"Odd.C"), XCWString(L"Odd.D"), XCWString(L"Odd.E")},
                                  2, XCString(";"));
    EXPECT_STREQ(out.data(),
                 "<text><textStr>A</textStr><textStr>;</textStr><textStr>B&lt;&amp;]</textStr>"
                 "<textStr>&lt;BR&gt;</textStr><textId>IDS_00012</textId><textStr>;</textStr>"
                 "<textStr>&lt;text&gt;&lt;textStr&gt;x&lt;/textStr&gt;&lt;/text&gt;&lt;evil/&gt;"
                 "</textStr><textStr>&lt;BR&gt;</textStr><textStr>&lt;textStr&gt;open</textStr></text>");
    // The same string is passed again and ends up with the empty element alone, so the call
    // replaces what was there before.
    formatVariableDescriptionsXml(out, {XCWString(L"Odd.NONE")}, 2, XCString(","));
    EXPECT_STREQ(out.data(), "<text></text>");

    // A device name with markup characters stays text on its page.
    ForceFixtureDriver marked(L"A&B<1]");
    // The characters & and < must be escaped in both the caption and the id. They read back
    // unchanged below, so the id still equals the reference that was passed in.
    marked.addShaped(1, L"NUM", "<text><textStr>n</textStr></text>", true, forceNumeric);
    const std::string xml = build({L"A&B<1].NUM"});
    EXPECT_EQ(selectionXpath(xml, std::string("string(") + kForceSheets + "[1]/text/textStr)"), "A&B<1]");
    EXPECT_EQ(selectionXpath(xml, "string(//edit/id)"), "A&B<1].NUM");
}

} // namespace
