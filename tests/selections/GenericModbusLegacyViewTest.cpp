// The ungrouped Generic Modbus device view over a fixture device of Modbus
// variables: value rows sorted by text, pages of at most 30 rows in one
// centred column or two columns, the analog bars and binary box, and the
// message of a device with nothing to show. Documents are read with xmllint.

#include <gtest/gtest.h>

#include <string>

#include "drivers/generic/XCDriverVarsDeviceGMODBUS.h"
#include "engine/XCEngineHttpHooks.h"
#include "foundation/xml/XmlDocument.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariableModBusBinary.h"
#include "model/variables/XCVSVariableModBusNumeric.h"
#include "selections/SelectionTestSupport.h"
#include "selections/XCTelvaroFlags.h"
#include "foundation/sys/XCLogSystem.h"
#include "views/framework/DriverTable.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/generic/GenericModbusSelection.h"
#include "views/generic/XCViewXmlCreatorGMODBUSLegacy.h"

namespace {

class GenericModbusLegacyView : public ::testing::Test {
protected:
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
    void SetUp() override { metrics.setupDefault(76, 76, 10); }

    std::string view(SelectionFixtureDriver& d, const wchar_t* type) {
        XCViewXmlCreatorGMODBUSLegacy creator(&d, &metrics);
        XmlDocument out;
        EXPECT_EQ(creator.createXml(out, XCWString(type)), 1);
        const std::string xml = selectionText(out);
        EXPECT_TRUE(selectionWellFormed(xml)) << xml;
        return xml;
    }

    static XCEngineHttpHooks* hooks;
    static XCTelvaroFlags* flags;
    XCDriverLayoutMetrics metrics;
};

XCEngineHttpHooks* GenericModbusLegacyView::hooks = nullptr;
XCTelvaroFlags* GenericModbusLegacyView::flags = nullptr;

// A Modbus variable with the flag bits and the description (an XML text
// fragment).
void addLegacyModbus(SelectionFixtureDriver& d, uint32_t code, const std::wstring& name, bool numeric,
                     std::initializer_list<int> bits, const std::string& description) {
    XCVSVariableModBus* v =
        numeric ? static_cast<XCVSVariableModBus*>(new XCVSVariableModBusNumeric(name.c_str(), code, nullptr))
                : new XCVSVariableModBusBinary(name.c_str(), code, nullptr);
    v->createValueInfo(numeric ? XCVSValue::TypeDOUBLE : XCVSValue::TypeBYTE, 0, 0, 0, 2, XCVSFlagSet());
    v->setUseInfo(description.c_str(), XCVSFlagSet(), -500, 500);
    XCVSFlagSet set;
    for (int bit : bits)
        set.set(static_cast<size_t>(bit));
    v->setFlags(set);
    ASSERT_TRUE(d.getVariables()->insertVariable(v));
}

std::string legacyText(const std::string& text) {
    return "<text><textStr>" + text + "</textStr></text>";
}

std::string legacyTwoDigits(int i) {
    return (i < 10 ? "0" : "") + std::to_string(i);
}

// Numeric variables "num 01".."num NN" (codes running against the text
// order) and binary ones "bin 01"...
void addLegacyRows(SelectionFixtureDriver& d, int numeric, int binary) {
    uint32_t code = 1000;
    for (int i = numeric; i >= 1; --i)
        addLegacyModbus(d, code++, L"N" + std::to_wstring(i), true, {4},
                        legacyText("num " + legacyTwoDigits(i)));
    for (int i = binary; i >= 1; --i)
        addLegacyModbus(d, code++, L"B" + std::to_wstring(i), false, {4},
                        legacyText("bin " + legacyTwoDigits(i)));
}

const std::string kLegacyNumericSheet = "//tab/sheet[text/textId='IDS_34206']";

TEST_F(GenericModbusLegacyView, TextPagesAndColumns) {
    struct Case {
        int rows;
        const char* pages;     // sheets of the page tab ("0": a single page without tab)
        const char* columns;   // columns of the first page
        const char* left;      // rows of its left column
        const char* right;     // rows of its right column ("0" with one column)
        const char* fillers;   // empty places of the first page
        const char* firstGap;  // the first gap of the left column
        const char* lastTitle; // title of the last page ("" without page tab)
    };
    const Case cases[] = {
        {15, "0", "1", "15", "0", "0", "2", ""},  // one centred column: b 6, top 2
        {16, "0", "2", "8", "8", "0", "11", ""},  // two of 8: b 11, no top gap
        {17, "0", "2", "9", "8", "1", "10", ""},  // two of 9, a filler under the right
        {30, "0", "2", "15", "15", "0", "2", ""}, // the largest single page
        {31, "2", "2", "15", "15", "0", "2", "num 31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows");
        SelectionFixtureDriver d(L"GMODBUS", L"G", new XCDriverVarsDeviceGMODBUS());
        addLegacyRows(d, c.rows, 0);
        const std::string xml = view(d, L"TEXT");
        EXPECT_EQ(selectionXpath(xml, "string(/varsViewer/type)"), "TEXT");
        EXPECT_EQ(selectionXpath(xml, "count(//tab/sheet[text/textId])"), "1") << "only the numeric sheet";
        const std::string pageTab = kLegacyNumericSheet + "/horizontal/vertical/horizontal/tab";
        EXPECT_EQ(selectionXpath(xml, "count(" + pageTab + "/sheet)"), c.pages);
        const std::string page = std::string(c.pages) == "0"
                                     ? kLegacyNumericSheet + "/horizontal/vertical/horizontal"
                                     : "(" + pageTab + "/sheet)[1]/horizontal";
        EXPECT_EQ(selectionXpath(xml, "count(" + page + "/vertical)"), c.columns);
        EXPECT_EQ(selectionXpath(xml, "count(" + page + "/vertical[1]/horizontal[label])"), c.left);
        EXPECT_EQ(selectionXpath(xml, "count(" + page + "/vertical[2]/horizontal[label])"), c.right);
        EXPECT_EQ(selectionXpath(xml, "count(" + page + "/vertical/horizontal[not(label)])"), c.fillers);
        EXPECT_EQ(selectionXpath(xml, "string(" + page + "/vertical[1]/gap[1]/size)"), c.firstGap);
        // Rows sorted by text: the first row is "num 01", the variable N1.
        EXPECT_EQ(selectionXpath(xml, "string((" + page + "//label)[1]/text/textStr)"), "num 01");
        EXPECT_EQ(selectionXpath(xml, "string((" + page + "//value)[1]/variable/id)"), "G.N1");
        if (*c.lastTitle) {
            EXPECT_EQ(selectionXpath(xml, "string((" + pageTab + "/sheet)[1]/text/textStr)"),
                      "num 01 - num 30");
            EXPECT_EQ(selectionXpath(xml, "string((" + pageTab + "/sheet)[last()]/text/textStr)"),
                      c.lastTitle);
        }
    }
}

TEST_F(GenericModbusLegacyView, SheetsMessagesAndTexts) {
    {
        SCOPED_TRACE("only binary variables: one sheet with the binary image");
        SelectionFixtureDriver d(L"GMODBUS", L"G", new XCDriverVarsDeviceGMODBUS());
        addLegacyRows(d, 0, 3);
        const std::string xml = view(d, L"TEXT");
        EXPECT_EQ(selectionXpath(xml, "count(//tab/sheet[text/textId])"), "1");
        EXPECT_EQ(selectionXpath(xml, "count(//tab/sheet[text/textId='IDS_34207'])"), "1");
    }
    struct MessageCase {
        const char* what;
        bool plainOnly;
        const char* message;
    };
    const MessageCase messages[] = {
        {"Modbus variables without the SCADA flag", false, "IDS_35519"},
        {"no Modbus variable at all", true, "IDS_34246"},
    };
    for (const MessageCase& c : messages) {
        SCOPED_TRACE(c.what);
        SelectionFixtureDriver d(L"GMODBUS", L"G", new XCDriverVarsDeviceGMODBUS());
        if (c.plainOnly)
            d.add(1, L"PLAIN", {4});
        else
            addLegacyModbus(d, 1, L"N1", true, {5}, legacyText("hidden"));
        for (const wchar_t* type : {L"TEXT", L"ANALOG"}) {
            const std::string xml = view(d, type);
            EXPECT_EQ(selectionXpath(xml, "count(//tab)"), "0") << xml;
            EXPECT_EQ(selectionXpath(xml, "count(//valueCondition)"), "1") << xml;
            EXPECT_NE(xml.find(c.message), std::string::npos) << xml;
        }
    }
    {
        SCOPED_TRACE("markup and quotes escaped; ids whole; equal texts in code order");
        SelectionFixtureDriver d(L"GMODBUS", L"G", new XCDriverVarsDeviceGMODBUS());
        const std::wstring longName(300, L'x');
        addLegacyModbus(d, 1, longName, true, {4}, legacyText("same"));
        addLegacyModbus(d, 2, L"A2", true, {4}, legacyText("same"));
        addLegacyModbus(d, 3, L"Q", true, {4}, legacyText("a &lt;b&gt; &amp; &quot;q&quot;"));
        const std::string xml = view(d, L"TEXT");
        EXPECT_EQ(selectionXpath(xml, "string((//label)[1]/text/textStr)"), "a <b> & \"q\"");
        EXPECT_EQ(selectionXpath(xml, "string((//value[variable])[2]/variable/id)"),
                  "G." + std::string(300, 'x'));
        EXPECT_EQ(selectionXpath(xml, "string((//value[variable])[3]/variable/id)"), "G.A2");
        // The same request gives the same document.
        EXPECT_EQ(view(d, L"TEXT"), xml);
    }
}

TEST_F(GenericModbusLegacyView, AnalogBarsAndBinaryBox) {
    struct Case {
        int numeric;
        int binary;
        const char* barRows;
        const char* columns;
        const char* left;
        const char* fillers;
    };
    const Case cases[] = {
        {4, 10, "2", "1", "10", "0"}, // 10 binary rows stay one column
        {0, 11, "0", "2", "6", "1"},  // 11 padded to 12: two columns of 6
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.numeric) + " numeric, " + std::to_string(c.binary) + " binary");
        SelectionFixtureDriver d(L"GMODBUS", L"G", new XCDriverVarsDeviceGMODBUS());
        addLegacyRows(d, c.numeric, c.binary);
        // The request's type decides, whatever the view set-up says.
        const std::string xml = view(d, L"ANALOG");
        EXPECT_EQ(selectionXpath(xml, "string(/varsViewer/type)"), "ANALOG");
        EXPECT_EQ(selectionXpath(xml, "count(/varsViewer/vertical/horizontal[box/vertical/bar])"), c.barRows);
        EXPECT_EQ(selectionXpath(xml, "count(//bar)"), std::to_string(c.numeric));
        const std::string binaryBox = "//box[text/textId='IDS_34207']/horizontal";
        EXPECT_EQ(selectionXpath(xml, "count(" + binaryBox + "/vertical)"), c.columns);
        EXPECT_EQ(selectionXpath(xml, "count(" + binaryBox + "/vertical[1]/horizontal[label])"), c.left);
        EXPECT_EQ(selectionXpath(xml, "count(" + binaryBox + "/vertical/horizontal[not(label)])"), c.fillers);
        if (c.numeric > 0) {
            EXPECT_EQ(selectionXpath(xml, "string((//box[vertical/bar])[1]/text/textStr[1])"), "num 01");
        }
    }
}

// The registered view of the Generic Modbus types: without a families file
// (the test's share folder has none) the request logs it and still gets the
// view.
TEST_F(GenericModbusLegacyView, RegisteredViewLogsAMissingFamiliesFileAndBuilds) {
    registerViewsGeneric();
    SelectionFixtureDriver d(L"GMODBUS", L"G", new XCDriverVarsDeviceGMODBUS());
    addLegacyRows(d, 2, 1);
    initLogSystem(L"EMERG", L"CONSOLE", nullptr);
    ::testing::internal::CaptureStderr();
    XmlDocument out;
    const XmlDocument params;
    const int built = callViewCallback(&d, out, XCWString(L"TEXT"), &metrics, XCWString(L"G"), params);
    const std::string log = ::testing::internal::GetCapturedStderr();
    initLogSystem(L"NONE", L"", nullptr);
    EXPECT_EQ(built, 1);
    EXPECT_NE(log.find("Generic Modbus view of 'G': families file not usable: File "
                       "'/usr/share/telvaro/driverJson/gmodbus_families.json' is missing!"),
              std::string::npos)
        << log;
    const std::string xml = selectionText(out);
    EXPECT_EQ(selectionXpath(xml, "count(//tab/sheet[text/textId])"), "2") << xml;
}

} // namespace
