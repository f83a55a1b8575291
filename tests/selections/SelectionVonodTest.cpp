// The variable selection of the Wi-Fi energy meters over the meters' own
// variable tables, as the registry makes them: which rows, places and
// sheets each model shows, and what a row's caption selects.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "drivers/framework/ModelRegistry.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariable.h"
#include "selections/SelectionTestSupport.h"
#include "selections/XCSelectionXmlCreatorVONOD.h"

namespace {

enum : unsigned { kVoEventBit = 2, kVoScadaBit = 4, kVoGraphBit = 6 };

class SelectionVonod : public SelectionSuite {
protected:
    void TearDown() override { meters.clear(); }

    // The meter of the type as the registry makes it, named, registered and
    // read once; every variable offered for graphs.
    XCDriver* vonod(const char* type, const wchar_t* name) {
        const DriverTypeRegistration* registration = modelRegistry().byName(type);
        if (registration == nullptr || !registration->firstLevel.create)
            return nullptr;
        XCDriver* driver = registration->firstLevel.create(registration->firstLevel.variant);
        if (driver == nullptr)
            return nullptr;
        meters.emplace_back(driver);
        driver->setName(name);
        driver->setId(name);
        driver->registerName();
        driver->setStatus(1);
        XCVSFlagSet graph;
        graph.set(kVoGraphBit);
        forEachVariable(driver, [&](XCVSVariable* v) { v->setFlags(graph); });
        return driver;
    }
    static void forEachVariable(XCDriver* driver, const std::function<void(XCVSVariable*)>& visit) {
        XCDriverVars* table = driver->getVariables();
        for (auto it = table->codeMapBegin(); it != table->codeMapEnd(); ++it)
            visit(it->second);
    }
    // Disables the meter's variables whose names the predicate picks.
    static void disable(XCDriver* driver, const std::function<bool(const std::wstring&)>& pick) {
        forEachVariable(driver, [&](XCVSVariable* v) {
            if (pick(v->getName().data()))
                v->disable();
        });
    }
    std::string document(XCDriver* driver, std::initializer_list<unsigned> bits = {kVoGraphBit}) {
        XCSelectionXmlCreatorVONOD creator(driver, &metrics);
        XmlDocument out;
        EXPECT_EQ(1, creator.build(out, selectionKinds(bits)));
        const std::string xml = selectionText(out);
        EXPECT_TRUE(selectionWellFormed(xml));
        return xml;
    }

    std::vector<std::unique_ptr<XCDriver>> meters;
};

// The string values of the nodes, in document order, joined by spaces.
std::string listOf(const std::string& xml, const std::string& nodes) {
    std::string out;
    const int n = std::stoi(selectionXpath(xml, "count(" + nodes + ")"));
    for (int i = 1; i <= n; ++i)
        out += (out.empty() ? "" : " ") +
               selectionXpath(xml, "string((" + nodes + ")[" + std::to_string(i) + "])");
    return out;
}

const char* const kMeasures = "//tab/sheet[text/textId='IDS_00825']";

} // namespace

// Which sheets and measure rows each model gets: distortion rows and the
// harmonic sheets only where harmonics are measured, the analog input only
// for the VONODMAX models, never the angles of a meter not identified.
TEST_F(SelectionVonod, SheetsAndRowsOfEachModel) {
    struct Case {
        const char* type;
        const char* sheets;
        const char* rows;
    };
    const Case cases[] = {
        {"VONODTRI", "IDS_00825 IDS_24534 IDS_00181", "IDS_00342 IDS_24510 IDS_00135"},
        {"VONODMONO", "IDS_00825 IDS_24534 IDS_00181", "IDS_00342 IDS_24510 IDS_00135"},
        {"VONODMAX", "IDS_00825 IDS_24534 IDS_00181 IDS_38634", "IDS_00342 IDS_24510 IDS_00135"},
        {"VONODMAX2S", "IDS_00825 IDS_24534 IDS_00181 IDS_00808 IDS_00809 IDS_38634",
         "IDS_00342 IDS_00346 IDS_24510 IDS_00347 IDS_00135"},
        {"VONODBOX", "IDS_00825 IDS_24534 IDS_00181 IDS_00808 IDS_00809",
         "IDS_00342 IDS_00346 IDS_24510 IDS_00347 IDS_00135"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::wstring name = L"V" + std::to_wstring(++n);
        XCDriver* meter = vonod(c.type, name.c_str());
        ASSERT_NE(nullptr, meter) << c.type;
        const std::string xml = document(meter);
        EXPECT_EQ(c.sheets, listOf(xml, "//tab/sheet/text/textId")) << c.type << "\n";
        EXPECT_EQ(c.rows, listOf(xml, std::string(kMeasures) +
                                          "/horizontal/vertical[1]/box/vertical/multiCheck/text[1]/textId"))
            << c.type;
    }
}

// A single-phase meter: one check box at full width a row and no row
// toggle; the value column has the L1 check alone, no select-all; the
// caption of a row still selects the total and the maximum and minimum.
// A three-phase meter: four places, the row toggle holding the phases.
TEST_F(SelectionVonod, SingleAndThreePhaseRows) {
    XCDriver* mono = vonod("VONODMONO", L"VM");
    ASSERT_NE(nullptr, mono);
    // As identification leaves it: no phase 2 or 3.
    disable(mono, [](const std::wstring& n) { return n.back() == L'2' || n.back() == L'3'; });
    const std::string one = document(mono);
    const std::string values = std::string(kMeasures) + "/horizontal/vertical[2]/box/vertical";
    const std::string voltage = "(" + values + "/horizontal[check/id='VM.VI1'])[1]";
    EXPECT_EQ("1", selectionXpath(one, "count(" + voltage + "/check)"));
    EXPECT_EQ("100", selectionXpath(one, "string(" + voltage + "/check/size)"));
    EXPECT_EQ("0", selectionXpath(one, "count(" + voltage + "/multiCheck)"));
    EXPECT_EQ("0", selectionXpath(one, "count(//check[id='VM.VI2' or id='VM.VI'])"));
    EXPECT_EQ("L1", selectionXpath(one, "string(" + values + "/horizontal/multiCheck/text/textStr)"));
    EXPECT_EQ("1", selectionXpath(one, "count(" + values + "/horizontal/multiCheck)"));
    const std::string label = "(" + std::string(kMeasures) +
                              "/horizontal/vertical[1]/box/vertical/multiCheck[text/textId='IDS_00342'])";
    EXPECT_EQ("1", selectionXpath(one, "count(" + label + "/check[.='VM.VI1'])"));
    // The frequency's total, which has no check box on a single-phase
    // meter, is selected by the row's caption.
    const std::string frequency = "(" + std::string(kMeasures) +
                                  "/horizontal/vertical[1]/box/vertical/multiCheck[text/textId='IDS_00135'])";
    EXPECT_EQ("VM.HZI1 VM.HZI", listOf(one, frequency + "/check"));
    EXPECT_EQ("0", selectionXpath(one, "count(//check[id='VM.HZI'])"));

    XCDriver* tri = vonod("VONODTRI", L"VT");
    ASSERT_NE(nullptr, tri);
    const std::string three = document(tri);
    const std::string row = "(" + values + "/horizontal[check/id='VT.VI1'])[1]";
    EXPECT_EQ("VT.VI1 VT.VI2 VT.VI3", listOf(three, row + "/multiCheck/check"));
    EXPECT_EQ("25", selectionXpath(three, "string(" + row + "/check[1]/size)"));
    EXPECT_EQ("L1 L2 L3 III", listOf(three, values + "/horizontal/multiCheck/text/textStr"));
}

// Energies: a place that is not offered is a gap; the row toggle and the
// caption select what is left.
TEST_F(SelectionVonod, EnergyRowWithMissingPlaces) {
    XCDriver* tri = vonod("VONODTRI", L"VE");
    ASSERT_NE(nullptr, tri);
    disable(tri, [](const std::wstring& n) { return n == L"AE2" || n == L"AE"; });
    const std::string xml = document(tri);
    const std::string sheet = "//tab/sheet[text/textId='IDS_00181']";
    const std::string row =
        "(" + sheet + "/horizontal/vertical[2]/box/vertical/horizontal[check/id='VE.AE1'])";
    EXPECT_EQ("VE.AE1 VE.AE3", listOf(xml, row + "/check/id"));
    EXPECT_EQ("VE.AE1 VE.AE3", listOf(xml, row + "/multiCheck/check"));
    const std::string label =
        sheet + "/horizontal/vertical[1]/box/vertical/multiCheck[text/textId='IDS_00566']";
    EXPECT_EQ("VE.AE1 VE.AE3", listOf(xml, label + "/check"));
}

// Harmonics: orders 1 and 3 only give two rows and three empty places;
// every row keeps its three phase places, also on a single-phase meter.
TEST_F(SelectionVonod, HarmonicRowsArePaddedToFive) {
    XCDriver* box = vonod("VONODBOX", L"VH");
    ASSERT_NE(nullptr, box);
    disable(box, [](const std::wstring& n) {
        return n.rfind(L"ARM", 0) == 0 && n.rfind(L"ARM1", 0) != 0 && n.rfind(L"ARM3", 0) != 0;
    });
    const std::string xml = document(box);
    const std::string sheet = "//tab/sheet[text/textId='IDS_00808']/horizontal/vertical/horizontal";
    EXPECT_EQ("1 3", listOf(xml, sheet + "/vertical[1]/box/vertical/multiCheck/text/textStr"));
    EXPECT_EQ("2", selectionXpath(xml, "count(" + sheet + "/vertical[2]/box/vertical/horizontal[check])"));
    const std::string first = "(" + sheet + "/vertical[2]/box/vertical/horizontal[check])[1]";
    EXPECT_EQ("VH.ARM1V1 VH.ARM1V2 VH.ARM1V3", listOf(xml, first + "/check/id"));
    EXPECT_EQ("33", selectionXpath(xml, "string(" + first + "/check[1]/size)"));
}

// Nothing offered: a tab without sheets, still a document.
TEST_F(SelectionVonod, NothingOfferedGivesAnEmptyTab) {
    XCDriver* tri = vonod("VONODTRI", L"VN");
    ASSERT_NE(nullptr, tri);
    const std::string xml = document(tri, {kVoScadaBit});
    EXPECT_EQ("0", selectionXpath(xml, "count(//tab/sheet)"));
    EXPECT_EQ("1", selectionXpath(xml, "count(//tab)"));
}
