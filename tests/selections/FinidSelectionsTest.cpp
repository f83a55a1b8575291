// The FINID's support variables over a FINID driver whose variables the
// test sets, and its variable selections over a fixture device: the sheets
// each request type brings, the output row, the harmonic halves, the
// protection sheet's spacing and the maximum/minimum document.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/relays/XCDriverDeviceFINID.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVarsDevice.h"
#include "model/values/XCValue.h"
#include "selections/SelectionTestSupport.h"
#include "selections/XCSelectionXmlCreatorFINID.h"
#include "selections/XCSupportVariablesFINID.h"
#include "views/framework/XCDriverLayoutMetrics.h"

namespace {

// A FINID driver whose variables the test sets; unset variables hold no
// value.
class FinidStateDriver : public XCDriverDeviceFINID {
public:
    // The name becomes the prefix of the ids the tests look for, as in F1.ShowDetectedVar.
    explicit FinidStateDriver(const wchar_t* name) {
        setName(name);
        setStatus(STATUS_OK);
    }
    // Goes from the name to its code and from the code to the variable, the same path clear takes.
    // A failing ASSERT_TRUE leaves only this helper, so the calling test runs on with the failure
    // recorded.
    void set(const wchar_t* name, double value) {
        XCValue number;
        number.setDouble(value);
        ASSERT_TRUE(setVariableValue(findVariableByCode(getVariableCode(name)), number))
            << std::string(name, name + std::wcslen(name));
    }
    // The variable gives no value (the relay does not report it).
    void clear(const wchar_t* name) { findVariableByCode(getVariableCode(name))->setEnabled(false); }
};

// Returns the fragment written for the driver and, if asked, the return code. The string starts as
// "unchanged" so that a refusal which leaves it alone can be told from one that empties it.
std::string finidState(XCDriver* driver, int* result = nullptr) {
    XCSupportVariablesFINID support;
    XCString out("unchanged");
    const int done = support.writeDeviceState(driver, out);
    if (result != nullptr)
        *result = done;
    return std::string(out.data(), static_cast<size_t>(out.length()));
}

// Detection needs both a fitting ST and some leakage: ST 5 with AELD 0.3 gives 1, ST 4 with the
// same 0.3 gives 0, and ST 5 with AELD 0.0 gives 0 again.
TEST(FinidSupportVariables, DetectedFollowsTheProtectionStateAndTheLeakage) {
    const struct {
        double st;
        double aeld;
        int detected;
    } cases[] = {
        {5, 0.3, 1}, {2, 0.3, 1}, {3, 0.3, 1}, {6, 0.3, 1}, {12, 0.3, 1},
        {4, 0.3, 0}, {1, 0.3, 0}, {5, 0.0, 0}, {0, 0.3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("ST " + std::to_string(c.st) + " AELD " + std::to_string(c.aeld));
        // A new relay for each case, so no value is carried over from the case before.
        FinidStateDriver relay(L"F1");
        relay.set(L"ST", c.st);
        relay.set(L"AELD", c.aeld);
        const std::string text = finidState(&relay);
        // The searched text runs to the closing value tag, so the whole number must match and not
        // just its first digit.
        EXPECT_NE(std::string::npos,
                  text.find("<variable><id>F1.ShowDetectedVar</id><text><textValue><value>" +
                            std::to_string(c.detected) + "</value>"))
            << text;
    }
}

// The total is a sum only when both counters have a value. With RCTD 3 and no RCTM the result is a
// dash, not 3; once RCTM is 2 it is 3 + 2 = 5.
TEST(FinidSupportVariables, CounterIsBothReconnectionCountersOrADash) {
    FinidStateDriver relay(L"F1");
    relay.set(L"RCTD", 3);
    // A counter without a value: no detection, the dash.
    relay.clear(L"RCTM");
    relay.clear(L"ST");
    // Compares the whole output, which also fixes the order of the two variables and shows that a
    // missing ST gives an explicit 0 rather than no entry.
    EXPECT_EQ("<variable><id>F1.ShowDetectedVar</id><text><textValue><value>0</value></textValue></text>"
              "</variable><variable><id>F1.ReconnectionTotalCounterVar</id><text><textStr>-</textStr></text>"
              "</variable>",
              finidState(&relay));
    // clear left the variable disabled, so it is enabled again before it gets its value.
    relay.findVariableByCode(relay.getVariableCode(L"RCTM"))->setEnabled(true);
    relay.set(L"RCTM", 2);
    EXPECT_NE(std::string::npos,
              finidState(&relay).find(
                  "<id>F1.ReconnectionTotalCounterVar</id><text><textValue><value>5</value></textValue>"));
}

TEST(FinidSupportVariables, NameIsEscapedAndOtherDriversRefused) {
    // A long name with markup characters stays one well-formed document.
    const std::wstring name = std::wstring(300, L'n') + L"&<";
    FinidStateDriver relay(name.c_str());
    relay.set(L"RCTD", 1);
    relay.set(L"RCTM", 1);
    const std::string text = finidState(&relay);
    // The output is a row of sibling variable elements without a common root, so it is wrapped in
    // one before it is checked as a document.
    EXPECT_TRUE(selectionWellFormed("<deviceState>" + text + "</deviceState>")) << text;
    // Finding all 300 letters together with the escaped ending shows that the name was not cut
    // short on its way into the id.
    EXPECT_NE(std::string::npos, text.find(std::string(300, 'n') + "&amp;&lt;.ReconnectionTotalCounterVar"));
    EXPECT_NE(std::string::npos, text.find("<value>2</value>"));

    SelectionFixtureDriver other(L"TITO", L"T1", new XCDriverVarsDevice());
    // Starts at a value other than 0, so the 0 expected below must come from the call.
    int result = -1;
    EXPECT_EQ("unchanged", finidState(&other, &result));
    EXPECT_EQ(0, result);
}

// What a FINID fixture device holds.
struct FinidSelFixture {
    // The highest harmonic order that fill creates. The default brings both harmonic sheets; a
    // device that ends at 16 gets neither.
    int lastOrder = 31;
    bool aeli = true;
    bool aeld = true;
    bool output0 = true;
};

class FinidSelection : public SelectionSuite {
protected:
    // Gives each variable the next free code, so callers pass only the name and the request types
    // that offer it.
    void add(SelectionFixtureDriver& d, const std::wstring& name, std::initializer_list<int> flags) {
        ASSERT_NE(d.add(code++, name.c_str(), flags), nullptr) << std::string(name.begin(), name.end());
    }
    // The three nested loops build 3 * 4 * 4 = 48 names such as VI1, AMX2 and, with the empty
    // phase, NCOSMN. All are offered for type 6 alone, so a request for type 7 must find its
    // sheets among the ARM variables.
    void fill(SelectionFixtureDriver& d, const FinidSelFixture& f) {
        for (const wchar_t* kind : {L"I", L"MX", L"MN"})
            for (const wchar_t* phase : {L"1", L"2", L"3", L""})
                for (const wchar_t* prefix : {L"V", L"A", L"AP", L"NCOS"})
                    add(d, std::wstring(prefix) + kind + phase, {6});
        add(d, L"HZI", {6});
        add(d, L"HZMX", {6});
        // Offered for types 2 and 4 but not 6, which is why the output row is missing from a plain
        // {6} request and appears for {4, 6}.
        add(d, L"DO1", {2, 4});
        add(d, L"AE", {6});
        add(d, L"NVAE", {6});
        // Six variables per order, ARM1V1 to ARM1A3 for the first, so 31 orders give 186. They
        // carry both types, and the harmonic sheets therefore show up for 6 as well as for 7.
        for (int n = 1; n <= f.lastOrder; ++n)
            for (const wchar_t* kind : {L"V", L"A"})
                for (int p = 1; p <= 3; ++p)
                    add(d, L"ARM" + std::to_wstring(n) + kind + std::to_wstring(p), {6, 7});
        // ARMA1 and ARMV3 are the only variables offered for 7 and not for 6. They match the sheet
        // IDS_00562, which the tests expect for {7} alone.
        add(d, L"ARMA1", {7});
        add(d, L"ARMV3", {7});
        // Each of the three optional variables stands for one row of the protection sheet.
        if (f.aeli)
            add(d, L"AELI", {6});
        if (f.aeld)
            add(d, L"AELD", {6});
        if (f.output0)
            add(d, L"DO0", {6});
    }
    std::string selection(SelectionFixtureDriver& d, const SelectionTypeSet& request) {
        XmlDocument out;
        EXPECT_EQ(1, XCSelectionXmlCreatorFINID(&d, &metrics).build(out, request));
        const std::string xml = selectionText(out);
        EXPECT_TRUE(selectionWellFormed(xml)) << xml;
        return xml;
    }
    // Lists the caption ids in sheet order with a blank after each one, so the expected strings
    // end in a blank too. The index counts sheets within a tab, so the list relies on the document
    // having a single tab.
    std::string sheets(const std::string& xml) {
        std::string out;
        const int count = std::stoi(selectionXpath(xml, "count(//tab/sheet)"));
        for (int i = 1; i <= count; ++i)
            out += selectionXpath(xml, "string(//tab/sheet[" + std::to_string(i) + "]/text/textId)") + " ";
        return out;
    }

    uint32_t code = 7000;
};

TEST_F(FinidSelection, SheetsFollowTheRequestedTypes) {
    SelectionFixtureDriver d(L"FINID", L"F1", new XCDriverVarsDevice());
    fill(d, FinidSelFixture());
    const struct {
        std::initializer_list<unsigned> bits;
        const char* sheets;
        bool output;
    } cases[] = {
        // Standard graphs: the protection sheet, no output row.
        {{6}, "IDS_00825 IDS_24534 IDS_00181 IDS_00808 IDS_00809 IDS_33895 ", false},
        // Harmonic graphs: the distortion totals, no protection sheet.
        {{7}, "IDS_00808 IDS_00809 IDS_00562 ", false},
        // Events: the general sheet with the output row only.
        {{2}, "IDS_00825 ", true},
        {{4, 6}, "IDS_00825 IDS_24534 IDS_00181 IDS_00808 IDS_00809 IDS_33895 ", true},
    };
    for (const auto& c : cases) {
        const std::string xml = selection(d, selectionKinds(c.bits));
        SCOPED_TRACE(sheets(xml));
        EXPECT_EQ(c.sheets, sheets(xml));
        EXPECT_EQ(c.output ? "1" : "0", selectionXpath(xml, "count(//check[id='F1.DO1'])"));
    }
    // The output row's caption: text 573 with the output number.
    const std::string events = selection(d, selectionKinds({2}));
    // The three conditions apply to the same multiCheck, so the caption, its number and the box
    // must belong to one row.
    EXPECT_EQ("1", selectionXpath(events, "count(//multiCheck[text/textParams/textId='IDS_00573']"
                                          "[text/textParams/paramInteger='1'][check='F1.DO1'])"))
        << events;
}

TEST_F(FinidSelection, HarmonicSheetsNeedBothHalves) {
    FinidSelFixture f;
    // Orders 17 to 31 are missing. Compared with the full device's list for the same request,
    // IDS_00808 and IDS_00809 drop out and the other sheets keep their order.
    f.lastOrder = 16;
    SelectionFixtureDriver d(L"FINID", L"F1", new XCDriverVarsDevice());
    fill(d, f);
    const std::string xml = selection(d, selectionKinds({6}));
    EXPECT_EQ("IDS_00825 IDS_24534 IDS_00181 IDS_33895 ", sheets(xml));
}

// The protection sheet's column: its gaps and rows from the top, rows as
// "row".
std::string finidProtectionColumn(const std::string& xml) {
    const std::string column = "//tab/sheet[text/textId='IDS_33895']/horizontal/vertical";
    // The column's own size element is left out of the count, so the index below runs over gaps
    // and rows only.
    const int count = std::stoi(selectionXpath(xml, "count(" + column + "/*[name()!='size'])"));
    std::string out;
    for (int i = 1; i <= count; ++i) {
        // The name filter comes before the index; the other way round, the size element would take
        // up a position.
        const std::string item = column + "/*[name()!='size'][" + std::to_string(i) + "]";
        out += selectionXpath(xml, "name(" + item + ")") == "gap"
                   ? selectionXpath(xml, "string(" + item + "/size)")
                   : "row";
        out += " ";
    }
    return out;
}

// Here m is the number of gaps, one more than the rows, and c is 50 / m rounded down. What is left
// over goes to the two ends as d and e: for three gaps 3 * 16 = 48, and 1 + 1 makes 50. Two gaps
// of 25 leave nothing over, so no end gaps are written. The 15 above and 35 below stay the same in
// each case.
TEST_F(FinidSelection, ProtectionRowsAreSpreadOverHalfThePage) {
    const struct {
        bool aeli, aeld, output0;
        const char* column;
    } cases[] = {
        // m = 3, c = 16, d = 1, e = 1.
        {true, true, false, "15 1 16 row 16 row 16 1 35 "},
        // m = 4, c = 12, d = 1, e = 1.
        {true, true, true, "15 1 12 row 12 row 12 row 12 1 35 "},
        // m = 2, c = 25: no odd gaps.
        {false, true, false, "15 25 row 25 35 "},
        // No row: the sheet still stands.
        {false, false, false, "15 50 35 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        FinidSelFixture f;
        f.aeli = c.aeli;
        f.aeld = c.aeld;
        f.output0 = c.output0;
        SelectionFixtureDriver d(L"FINID", L"F1", new XCDriverVarsDevice());
        fill(d, f);
        const std::string xml = selection(d, selectionKinds({6}));
        EXPECT_EQ(c.column, finidProtectionColumn(xml)) << xml;
    }
}

TEST_F(FinidSelection, MaxMinDocument) {
    SelectionFixtureDriver d(L"FINID", L"F1", new XCDriverVarsDevice());
    fill(d, FinidSelFixture());
    XmlDocument out;
    ASSERT_EQ(1, XCSelectionXmlCreatorMaxMinFINID(&d, &metrics).build(out));
    const std::string xml = selectionText(out);
    ASSERT_TRUE(selectionWellFormed(xml)) << xml;
    // Maximum and minimum columns; the frequency maximum alone under L1.
    EXPECT_EQ("1", selectionXpath(xml, "count(//check[id='F1.HZMX'])"));
    // HZI and DO1 exist on the device, so their absence shows that this document picks by kind and
    // does not simply list what it finds.
    EXPECT_EQ("0", selectionXpath(xml, "count(//check[id='F1.HZI'])"));
    EXPECT_EQ("1", selectionXpath(xml, "count(//check[id='F1.NCOSMN'])"));
    EXPECT_EQ("0", selectionXpath(xml, "count(//check[id='F1.DO1'])"));

    // Not read yet: the root alone.
    d.setStatus(XCDriver::STATUS_NOINIT);
    // A new document, as the first one already holds the full selection. The build still reports 1
    // for the unread device.
    XmlDocument early;
    ASSERT_EQ(1, XCSelectionXmlCreatorMaxMinFINID(&d, &metrics).build(early));
    EXPECT_EQ("2", selectionXpath(selectionText(early), "count(/varsSelection/*)"));
}

} // namespace
