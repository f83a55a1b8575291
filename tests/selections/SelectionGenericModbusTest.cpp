// The Generic Modbus variable selection over a fixture device of Modbus
// variables: pages of one common size, sorted by description, two sheets.

#include <gtest/gtest.h>

#include <string>

#include "drivers/generic/XCDriverVarsDeviceGMODBUS.h"
#include "engine/XCEngineHttpHooks.h"
#include "foundation/xml/XmlDocument.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariableModBusBinary.h"
#include "model/variables/XCVSVariableModBusNumeric.h"
#include "selections/SelectionTestSupport.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionXmlCreatorGMODBUS.h"
#include "selections/XCTelvaroFlags.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/generic/GenericModbusSelection.h"

namespace {

// Builds a GMODBUS fixture device, fills it with numeric and binary Modbus variables, turns it
// into a selection document and checks the XML with XPath. One test varies the number of variables
// to check paging and sorting; the other varies flags and request to check what is offered, what
// is shown when nothing matches, and when the callback refuses. The host, hooks and flags are set
// up once and shared by both tests, while each test gets its own metrics, device and documents.
class SelectionGenericModbus : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        SelectionHost* shared = SelectionHost::enter(error);
        // A failed assertion returns from here at once, so hooks and flags then stay null.
        ASSERT_NE(shared, nullptr) << error;
        hooks = new XCEngineHttpHooks();
        flags = new XCTelvaroFlags();
    }
    // Undoes the setup in reverse: flags, then hooks, and the host last, since both objects were
    // created after it was entered.
    static void TearDownTestSuite() {
        delete flags;
        delete hooks;
        flags = nullptr;
        hooks = nullptr;
        SelectionHost::leave();
    }
    // GoogleTest makes a new fixture object for each test, so the metrics have to be filled before
    // every one.
    void SetUp() override { metrics.setupDefault(76, 76, 10); }

    static XCEngineHttpHooks* hooks;
    static XCTelvaroFlags* flags;
    XCDriverLayoutMetrics metrics;
};

XCEngineHttpHooks* SelectionGenericModbus::hooks = nullptr;
XCTelvaroFlags* SelectionGenericModbus::flags = nullptr;

// A Modbus variable with the flag bits and the description text.
void addModbus(SelectionFixtureDriver& d, uint32_t code, const std::wstring& name, bool numeric,
               std::initializer_list<int> bits, const std::string& text) {
    // The two branches have different pointer types, so one is cast to the common base for the
    // conditional to compile.
    XCVSVariableModBus* v =
        numeric ? static_cast<XCVSVariableModBus*>(new XCVSVariableModBusNumeric(name.c_str(), code, nullptr))
                : new XCVSVariableModBusBinary(name.c_str(), code, nullptr);
    v->createValueInfo(numeric ? XCVSValue::TypeDOUBLE : XCVSValue::TypeBYTE, 0, 0, 0, 2, XCVSFlagSet());
    // The text is pasted into markup unescaped, so callers must pass special characters as
    // entities, as the HIGH variable does.
    v->setUseInfo(("<text><textStr>" + text + "</textStr></text>").c_str(), XCVSFlagSet(), -500, 500);
    XCVSFlagSet set;
    for (int bit : bits)
        set.set(static_cast<size_t>(bit));
    v->setFlags(set);
    // A fatal assertion needs a function returning void, and it leaves only this helper; the
    // calling test carries on.
    ASSERT_TRUE(d.getVariables()->insertVariable(v));
}

// The leading zero makes text order agree with number order: "num 02" sorts before "num 10",
// whereas "num 2" would sort after it.
std::string gmodbusTwoDigits(int i) {
    return (i < 10 ? "0" : "") + std::to_string(i);
}

// Builds the request; its bit numbers are matched against those given to addModbus, so a request
// of 4 finds variables flagged 4.
SelectionTypeSet gmodbusKinds(std::initializer_list<unsigned> bits) {
    SelectionTypeSet set;
    for (unsigned bit : bits)
        set.set(bit);
    return set;
}

TEST_F(SelectionGenericModbus, PagesShareOneSizeAcrossBothLists) {
    struct Case {
        const char* what;
        int numeric;
        int binary;
        int rows;
        const char* numericPages;
        const char* binaryPages;
    };
    // Rows is the page size used by both lists. With 13 rows, 40 numeric variables fill three
    // pages and leave one on a fourth, and 20 binary ones make pages of 13 and 7. An empty page
    // string means that the list has no sheet.
    const Case cases[] = {
        {"15 numeric: one page", 15, 0, 15, "1", ""},
        {"16 numeric: two pages of 8", 16, 0, 8, "2", ""},
        {"17 numeric: pages of 8, 8 and 1", 17, 0, 8, "3", ""},
        {"40 numeric and 20 binary: 13 rows", 40, 20, 13, "4", "2"},
        {"only binary: one sheet", 0, 3, 3, "", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionFixtureDriver d(L"GMODBUS", L"G", new XCDriverVarsDeviceGMODBUS());
        // Codes run against the description order, so the sort shows.
        uint32_t code = 1000;
        // Counting down gives N17 code 1000 and N1 code 1016 in the 17 case. The binary loop
        // continues the same counter, so no code repeats within the device.
        for (int i = c.numeric; i >= 1; --i)
            addModbus(d, code++, L"N" + std::to_wstring(i), true, {4}, "num " + gmodbusTwoDigits(i));
        for (int i = c.binary; i >= 1; --i)
            addModbus(d, code++, L"B" + std::to_wstring(i), false, {4}, "bin " + gmodbusTwoDigits(i));
        // Named rather than temporary because the page size is read from it after build.
        XCSelectionXmlCreatorGMODBUS creator(&d, &metrics);
        XmlDocument out;
        ASSERT_EQ(creator.build(out, gmodbusKinds({4})), 1);
        EXPECT_EQ(creator.getRowsPerPage(), c.rows);
        const std::string xml = selectionText(out);
        ASSERT_TRUE(selectionWellFormed(xml)) << xml;
        const std::string sheets = "/varsSelection/horizontal/vertical/horizontal/tab/sheet";
        // An empty list gets no sheet, so the outer count is 1 or 2.
        const int sheetCount = (c.numeric > 0) + (c.binary > 0);
        EXPECT_EQ(selectionXpath(xml, "count(" + sheets + ")"), std::to_string(sheetCount));
        // Tells three states apart: no sheet for the caption gives an empty string, a sheet
        // without nested tabs counts as one page, and otherwise the nested sheets are counted.
        const auto pagesOf = [&](const char* caption) {
            const std::string sheet = sheets + "[text/textId='" + caption + "']";
            if (selectionXpath(xml, "count(" + sheet + ")") == "0")
                return std::string();
            const std::string nested = selectionXpath(xml, "count(" + sheet + "//tab/sheet)");
            return nested == "0" ? std::string("1") : nested;
        };
        EXPECT_EQ(pagesOf("IDS_34206"), c.numericPages);
        EXPECT_EQ(pagesOf("IDS_34207"), c.binaryPages);
        if (c.numeric == 17) {
            // Sorted by text; titled by the first and last rows; the last
            // page of one row by its text alone.
            EXPECT_EQ(selectionXpath(xml, "string((//tab/sheet//tab/sheet)[1]/text/textStr)"),
                      "num 01 - num 08");
            EXPECT_EQ(selectionXpath(xml, "string((//tab/sheet//tab/sheet)[3]/text/textStr)"), "num 17");
            // N1 was inserted last among the 17, so finding it first proves that the order comes
            // from the description and not from the code or insertion.
            EXPECT_EQ(selectionXpath(xml, "string((//check/id)[1])"), "G.N1");
            expectSelectionGolden(xml, "gmodbus-17-numeric");
        }
    }
}

TEST_F(SelectionGenericModbus, OfferTestNothingOfferedAndTheGate) {
    SelectionFixtureDriver d(L"GMODBUS", L"G", new XCDriverVarsDeviceGMODBUS());
    // The list ends at -1; bits 2, 4 and 6 become the driver's own types, which the gate cases
    // below rely on.
    d.setSelectionFlagBits(2, 4, 6, -1);
    // Offered only in the high word.
    addModbus(d, 1, L"HIGH", true, {33}, "high &lt;&amp;&gt; &quot;q&quot;");
    addModbus(d, 2, L"SCADA", true, {4}, "scada");
    // A plain variable of the table is never listed.
    d.add(3, L"PLAIN", {33, 4});
    {
        XmlDocument out;
        // The arguments are the low and high words: 2 in the high word is its bit 1, thus flag 33.
        // SCADA, flagged 4, does not match.
        XCSelectionXmlCreatorGMODBUS(&d, &metrics).build(out, SelectionTypeSet(0, 2));
        const std::string xml = selectionText(out);
        ASSERT_TRUE(selectionWellFormed(xml)) << xml;
        EXPECT_EQ(selectionXpath(xml, "string(//check/id)"), "G.HIGH");
        // XPath returns decoded text, while the next check looks at the raw output. Together they
        // show that the text is escaped exactly once.
        EXPECT_EQ(selectionXpath(xml, "string(//multiCheck/text/textStr)"), "high <&> \"q\"");
        EXPECT_NE(xml.find("high &lt;&amp;&gt;"), std::string::npos) << xml;
        // PLAIN carries flag 33 as well, so its absence is due to its kind and not to its flags.
        EXPECT_EQ(selectionXpath(xml, "count(//check[id='G.PLAIN'])"), "0");
    }
    {
        XmlDocument out;
        // No variable here has flag 12, so a label takes the place of the tabs.
        XCSelectionXmlCreatorGMODBUS(&d, &metrics).build(out, gmodbusKinds({12}));
        const std::string xml = selectionText(out);
        EXPECT_EQ(selectionXpath(xml, "string(/varsSelection/horizontal/label/text/textId)"), "IDS_34246");
        EXPECT_EQ(selectionXpath(xml, "count(//tab)"), "0");
    }
    // The callback's gate: the driver's own types, then events to reports
    // or a graph or table type.
    struct Case {
        std::initializer_list<unsigned> bits;
        int result;
    };
    // One matching type is enough: 0 is not among the driver's types, yet 0 with 4 passes, while
    // 12 alone is refused.
    const Case cases[] = {{{4}, 1}, {{2}, 1}, {{6}, 1}, {{12}, 0}, {{0, 4}, 1}};
    for (const Case& c : cases) {
        XmlDocument out;
        EXPECT_EQ(varsSelectionCallbackGMODBUS(&d, out, gmodbusKinds(c.bits), &metrics, L""), c.result);
    }
    // Now 0 and 1 are the driver's own types, so the request passes the first check and is refused
    // by the second.
    d.setSelectionFlagBits(0, 1, -1);
    XmlDocument maxMin;
    EXPECT_EQ(varsSelectionCallbackGMODBUS(&d, maxMin, gmodbusKinds({0, 1}), &metrics, L""), 0);
    // A refused request leaves the document without a root.
    EXPECT_EQ(maxMin.getRoot(), nullptr);
}

} // namespace
