// The FINID relay-meter's view on the model's own driver: the form chosen
// from the request and the view set-up, the status strip of a relay not
// read yet, the measurement alarm's texts, the energy page without the
// active energy and the harmonic columns.

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AnalyserViewEngine.h"
#include "ViewTestSupport.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVars.h"
#include "selections/XCTelvaroFlags.h"
#include "views/framework/DriverTable.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/relays/RelayViews.h"

namespace {

// A test changes setups.text or the relay's variables and then calls view() again. The engine was
// handed the address of setups, so the next drawing sees the new text without a restart.
class FinidView : public ::testing::Test {
protected:
    // A fatal assertion here makes gtest skip the test body, so the tests can use relay without
    // checking it for null. TearDown still runs.
    void SetUp() override {
        ASSERT_EQ("", engine.start(&setups));
        registerViewsRelays();
        metrics.setupDefault(96, 96, 13);
        relay = viewTestDriver(drivers, "FINID", L"F1");
        ASSERT_NE(nullptr, relay);
    }
    // The reverse of SetUp: the drivers are destroyed while the engine still runs, and relay must
    // not be used after that.
    void TearDown() override {
        drivers.clear();
        engine.stop();
    }
    // Draws a fresh document on each call, so text fetched before a change to the relay or the
    // set-up stays as it was. A callback result other than 1 is recorded without ending the test.
    std::string view(const wchar_t* type) {
        XmlDocument out;
        EXPECT_EQ(1, callViewCallback(relay, out, XCWString(type), &metrics, XCWString(), XmlDocument()));
        XCString text;
        out.toString(text, false);
        return text.data();
    }
    // Disables the variables whose names the predicate picks.
    void disable(const std::function<bool(const std::wstring&)>& pick) {
        // Nothing enables the variables again, so several calls in one test add up.
        XCDriverVars* table = relay->getVariables();
        for (auto it = table->codeMapBegin(); it != table->codeMapEnd(); ++it)
            if (pick(it->second->getName().data()))
                it->second->setEnabled(false);
    }
    // The sheet of the tab with the caption text id.
    static std::string sheet(int id) {
        // The id is padded to five digits: 181 becomes IDS_00181.
        char text[64];
        std::snprintf(text, sizeof text, "//tab/sheet[text/textId='IDS_%05d']", id);
        return text;
    }

    XCTelvaroFlags flags;
    AnalyserViewSetupText setups;
    AnalyserViewEngine engine;
    XCDriverLayoutMetrics metrics;
    std::vector<std::unique_ptr<XCDriver>> drivers;
    XCDriver* relay = nullptr;
};

} // namespace

// Both texts are matched by exact case. The request ANALOG wins over the representation Text,
// while the requests analog and other count as no choice and leave it to the representation. There
// Analog gives the analog form, but ANALOG falls back to TEXT, as does an absent set-up.
TEST_F(FinidView, FormFollowsTheRequestThenTheRepresentation) {
    const struct {
        const wchar_t* requested;
        const char* representation; // empty: no view set-up
        const char* form;
    } cases[] = {
        {L"ANALOG", "Text", "ANALOG"},  {L"TEXT", "Analog", "TEXT"}, {L"", "Analog", "ANALOG"},
        {L"other", "Analog", "ANALOG"}, {L"", "ANALOG", "TEXT"},     {L"", "", "TEXT"},
        {L"analog", "", "TEXT"},
    };
    for (const auto& c : cases) {
        setups.text = *c.representation ? std::string("<viewSetup><representation>") + c.representation +
                                              "</representation></viewSetup>"
                                        : std::string();
        const std::string xml = view(c.requested);
        SCOPED_TRACE(std::string(c.representation) + " " + c.form);
        EXPECT_EQ(c.form, viewXpath(xml, "string(/varsViewer/type)"));
        // The text form is the tab of seven sheets, the analog form one
        // sheet of energies.
        EXPECT_EQ(std::string(c.form) == "TEXT" ? "7" : "1", viewXpath(xml, "count(//tab/sheet)"));
    }
}

TEST_F(FinidView, RelayNotReadShowsTheStatusOnly) {
    relay->setStatus(4);
    for (const wchar_t* type : {L"TEXT", L"ANALOG"}) {
        const std::string xml = view(type);
        // The name of a missing node is an empty string in XPath, so this pins the order of the
        // first four children but can't notice a fifth; the count below does.
        EXPECT_EQ("id device type horizontal",
                  viewXpath(xml, "concat(name(/varsViewer/*[1]), ' ', name(/varsViewer/*[2]), ' ', "
                                 "name(/varsViewer/*[3]), ' ', name(/varsViewer/*[4]))"))
            << xml;
        EXPECT_EQ("4", viewXpath(xml, "count(/varsViewer/*)")) << xml;
        EXPECT_EQ("0", viewXpath(xml, "count(//tab)"));
    }
}

TEST_F(FinidView, MeasurementAlarmTexts) {
    // The texts must be loaded before the view is drawn, as the expected strings are made from
    // them: I%d>%d becomes I1>265.
    ASSERT_EQ("", engine.loadLanguage(
                      "{\"id\": 37231, \"text\": \"I%d>%d\"}, {\"id\": 37232, \"text\": \"V%d>%d\"}, "
                      "{\"id\": 37233, \"text\": \"M\"}, {\"id\": 37234, \"text\": \"OK\"}"));
    const std::string xml = view(L"TEXT");
    const std::string widget = "//valueCondition[condition/variable/id='F1.MEASUREALARM']";
    // Ends each piece of a condition's text with a bar, so that the joints show: value 5 gives the
    // three pieces I1>265, " + " and M. XPath positions start at 1.
    auto texts = [&](const std::string& condition) {
        const int n = std::stoi(viewXpath(xml, "count(" + widget + "/" + condition + "/text/*)"));
        std::string out;
        for (int i = 1; i <= n; ++i)
            out +=
                viewXpath(xml, "string(" + widget + "/" + condition + "/text/*[" + std::to_string(i) + "])") +
                "|";
        return out;
    };
    const struct {
        const char* value;
        const char* texts;
    } cases[] = {
        {"0.00", "OK|"}, {"1.00", "I1>265|"},       {"2.00", "V1>160|"},
        {"4.00", "M|"},  {"5.00", "I1>265| + |M|"}, {"6.00", "V1>160| + |M|"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.texts, texts(std::string("condition[begin='") + c.value + "']")) << c.value << "\n"
                                                                                     << xml;
    // 3 (both bits) and any other value.
    EXPECT_EQ("0", viewXpath(xml, "count(" + widget + "/condition[begin='3.00'])"));
    // The condition that names no variable stands for all values without one of their own, 3 among
    // them.
    EXPECT_EQ("Unknown status|", texts("condition[not(variable)]"));
}

TEST_F(FinidView, EnergyPageWithoutActiveEnergyKeepsItsEmptyColumns) {
    const std::string columns = sheet(181) + "/vertical/horizontal/vertical";
    EXPECT_EQ("6", viewXpath(view(L"TEXT"), "count(" + columns + ")"));
    disable([](const std::wstring& name) { return name == L"AE"; });
    const std::string xml = view(L"TEXT");
    EXPECT_EQ("4", viewXpath(xml, "count(" + columns + ")")) << xml;
    // The four columns left hold nothing but size elements. Without the count before it, this
    // check would also pass if the columns were gone.
    EXPECT_EQ("0", viewXpath(xml, "count(" + columns + "/*[name()!='size'])"));
}

TEST_F(FinidView, HarmonicColumnsSplitAtOrderSixteen) {
    // This path serves as the format string in column(), which puts the column number in place of
    // %d. Another percent sign in it would be read as a conversion.
    const std::string rows = sheet(808) + "/horizontal/vertical[%d]/box[not(hide)]/vertical/horizontal";
    auto column = [&](const std::string& xml, int n) {
        char path[256];
        std::snprintf(path, sizeof path, rows.c_str(), n);
        const std::string all = viewXpath(xml, std::string("count(") + path + ")");
        // A filler is a row with no child other than gap and size.
        const std::string fillers =
            viewXpath(xml, std::string("count(") + path + "[not(*[name()!='gap' and name()!='size'])])");
        return all + " rows, " + fillers + " fillers";
    };
    std::string xml = view(L"TEXT");
    EXPECT_EQ("16 rows, 0 fillers", column(xml, 1));
    // The right column starts at order 17 and has 15 orders, so one filler brings it level with
    // the 16 rows on the left.
    EXPECT_EQ("16 rows, 1 fillers", column(xml, 2));
    // Order 1 is the fundamental (816), the others text 564 with the order.
    EXPECT_EQ("IDS_00816", viewXpath(xml, "string(" + sheet(808) +
                                              "/horizontal/vertical[1]/box[not(hide)]/vertical/horizontal[1]"
                                              "//label/text/textId)"));
    EXPECT_EQ("17", viewXpath(xml, "string(" + sheet(808) +
                                       "/horizontal/vertical[2]/box[not(hide)]/vertical/horizontal[1]"
                                       "//label/text/textParams/paramInteger)"));

    // A phase missing leaves its cell empty; the row stays.
    disable([](const std::wstring& name) { return name == L"ARM3V2"; });
    xml = view(L"TEXT");
    EXPECT_EQ("0", viewXpath(xml, "count(//*[id='F1.ARM3V2'])"));
    // The neighbouring phase is still drawn, so only the one cell was emptied and its row doesn't
    // count as a filler.
    EXPECT_EQ("1", viewXpath(xml, "count(//*[id='F1.ARM3V1'])"));
    EXPECT_EQ("16 rows, 0 fillers", column(xml, 1));

    // Orders up to 16 only: the right column stays, its rows all fillers.
    disable([](const std::wstring& name) {
        // The number is read from just after ARM and ends at the first non-digit: ARM17V1 gives 17
        // and is disabled, ARM3V1 gives 3 and stays.
        return name.rfind(L"ARM", 0) == 0 && name.find(L'V') != std::wstring::npos &&
               std::wcstol(name.c_str() + 3, nullptr, 10) > 16;
    });
    xml = view(L"TEXT");
    EXPECT_EQ("16 rows, 0 fillers", column(xml, 1));
    EXPECT_EQ("16 rows, 16 fillers", column(xml, 2));

    // Without any current harmonic there is no current sheet.
    disable([](const std::wstring& name) {
        // The search starts at index 3 to pass over the A of ARM itself, which would otherwise
        // match every harmonic, voltages included.
        return name.rfind(L"ARM", 0) == 0 && name.find(L'A', 3) != std::wstring::npos;
    });
    xml = view(L"TEXT");
    EXPECT_EQ("0", viewXpath(xml, "count(" + sheet(809) + ")"));
    // The voltage sheet stays, although its orders above 16 are still disabled from the step
    // before.
    EXPECT_EQ("1", viewXpath(xml, "count(" + sheet(808) + ")"));
}
