// The GUTIL selections on a fixture device: the sheets and what each
// offers by the request's types, the energy tab by tariff, the harmonic
// halves, and the maximum/minimum selection. Documents are read back by
// xmllint and compared with golden files.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "engine/XCEngineHttpHooks.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVarsDevice.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionXmlCreatorGUTIL.h"
#include "selections/XCSelectionXmlCreatorMaxMinGUTIL.h"
#include "support/ScratchFolder.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "selections/SelectionTestSupport.h"

namespace {

// prefix + kind + 1, 2, 3 and prefix + kind.
std::vector<std::wstring> gutilSelPhases(const std::wstring& prefix, const std::wstring& kind) {
    return {prefix + kind + L"1", prefix + kind + L"2", prefix + kind + L"3", prefix + kind};
}

// What a GUTIL fixture holds.
struct GutilSelFixture {
    int lastOrder = 31;
    std::vector<std::wstring> tariffs = {L"", L"T1", L"T2"};
};

class SelectionGutil : public SelectionSuite {
protected:
    // The names, each with the property flags given; codes count on.
    void add(SelectionFixtureDriver& d, const std::vector<std::wstring>& names,
             std::initializer_list<int> flags) {
        for (const std::wstring& name : names)
            ASSERT_NE(d.add(code++, name.c_str(), flags), nullptr) << std::string(name.begin(), name.end());
    }
    // Measures, demand, powers, DO1 (EVENT and SCADA), energies of the
    // tariffs, harmonics 1..lastOrder and their totals, for graphs (bit 6).
    void fill(SelectionFixtureDriver& d, const GutilSelFixture& f) {
        for (const wchar_t* kind : {L"I", L"MX", L"MN"}) {
            for (const wchar_t* prefix : {L"V", L"DV", L"A", L"DA", L"MDA", L"AP", L"NAP", L"PF", L"NCOS"})
                add(d, gutilSelPhases(prefix, kind), {6});
            add(d,
                {std::wstring(L"V") + kind + L"12", std::wstring(L"V") + kind + L"23",
                 std::wstring(L"V") + kind + L"31", std::wstring(L"V") + kind + L"123"},
                {6});
            add(d, {std::wstring(L"HZ") + kind}, {6});
        }
        // Maximum demand: present and maximum (a minimum is never offered).
        add(d, {L"MDAPI", L"MDAPMX", L"MDAPMN", L"NMDVAI1"}, {6});
        add(d, {L"DO1"}, {2, 4});
        for (const std::wstring& t : f.tariffs)
            for (const wchar_t* energy : {L"AE", L"NCE", L"COST", L"TIME"})
                add(d,
                    {std::wstring(energy) + L"1" + t, std::wstring(energy) + L"2" + t,
                     std::wstring(energy) + L"3" + t, std::wstring(energy) + t},
                    {6});
        for (int n = 1; n <= f.lastOrder; ++n)
            for (const wchar_t* kind : {L"V", L"A"})
                for (int p = 1; p <= 3; ++p)
                    add(d, {L"ARM" + std::to_wstring(n) + kind + std::to_wstring(p)}, {6, 7});
        add(d, {L"ARMA1", L"ARMA2", L"ARMA3", L"ARMV1", L"ARMV2", L"ARMV3"}, {7});
    }
    std::string selection(SelectionFixtureDriver& d, const SelectionTypeSet& request) {
        return selectionDocument<XCSelectionXmlCreatorGUTIL>(d, metrics, request);
    }
    std::string maxMin(SelectionFixtureDriver& d) {
        return selectionMaxMinDocument<XCSelectionXmlCreatorMaxMinGUTIL>(d, metrics);
    }
    // The captions of the sheets of the tab at path, each with its
    // parameter when it has one ("622(1)").
    static std::string sheets(const std::string& xml, const std::string& tab) {
        return selectionSheetCaptions(xml, tab);
    }

    uint32_t code = 9000;
};

const char kGutilSelTab[] = "/varsSelection/horizontal/vertical/tab";
const std::string kGutilSelEnergyTab = std::string(kGutilSelTab) + "/sheet[text/textId='IDS_00181']//tab";

} // namespace

TEST_F(SelectionGutil, GraphSelectionMatchesItsGoldenFile) {
    SelectionFixtureDriver d(L"LIZO", L"GU1", new XCDriverVarsDevice());
    fill(d, GutilSelFixture());
    const std::string xml = selection(d, selectionKinds({6}));
    EXPECT_EQ("GU1 2", selectionXpath(xml, "concat(/varsSelection/device,' ',count(/varsSelection/image))"));
    EXPECT_EQ("825 24534 181 808 809", sheets(xml, kGutilSelTab));
    EXPECT_EQ("32312 622(1) 622(2)", sheets(xml, kGutilSelEnergyTab));
    // No DO1 without EVENT or SCADA; nothing of bit 7 alone.
    EXPECT_EQ("0 0",
              selectionXpath(xml, "concat(count(//check[id='GU1.DO1']),' ',count(//check[id='GU1.ARMA1']))"));
    // The line voltages under L1, L2, L3 and III of column I.
    const std::string lineRow =
        std::string(kGutilSelTab) +
        "/sheet[1]/horizontal/vertical[2]/box/vertical/horizontal[check/id='GU1.VI12']";
    EXPECT_EQ("GU1.VI12 GU1.VI23 GU1.VI31 GU1.VI123",
              selectionXpath(xml, "concat(" + lineRow + "/check[1]/id,' '," + lineRow + "/check[2]/id,' '," +
                                      lineRow + "/check[3]/id,' '," + lineRow + "/check[4]/id)"));
    // Maximum demand has no minimum, though the device has MDAPMN.
    EXPECT_EQ("1 0", selectionXpath(xml, "concat(count(//check[id='GU1.MDAPMX']),' ',"
                                         "count(//check[id='GU1.MDAPMN']))"));
    expectSelectionGolden(xml, "gutil-graph");
}

// The request's types decide: bit 7 adds the harmonic totals; EVENT (bit
// 2) alone offers only DO1, as its row of the general sheet.
TEST_F(SelectionGutil, RequestTypesAddTheirRows) {
    SelectionFixtureDriver d(L"LIZO", L"GU2", new XCDriverVarsDevice());
    fill(d, GutilSelFixture());
    const std::string harmonic = selection(d, selectionKinds({6, 7}));
    EXPECT_EQ("825 24534 181 808 809 562", sheets(harmonic, kGutilSelTab));
    const std::string totals = std::string(kGutilSelTab) + "/sheet[6]";
    EXPECT_EQ("6 GU2.ARMA1 GU2.ARMV3",
              selectionXpath(harmonic, "concat(count(" + totals + "//check[id]),' ',(" + totals +
                                           "//check[id])[1]/id,' ',(" + totals + "//check[id])[6]/id)"));
    const std::string event = selection(d, selectionKinds({2}));
    EXPECT_EQ("825", sheets(event, kGutilSelTab));
    EXPECT_EQ("1 GU2.DO1 IDS_00573 1",
              selectionXpath(event, "concat(count(//check[id]),' ',//check[id]/id,' ',"
                                    "//multiCheck[text/textParams]/text/textParams/textId,' ',"
                                    "//multiCheck[text/textParams]/text/textParams/paramInteger)"));
    // DO1 under III: no row toggle, three gaps before it.
    const std::string row =
        std::string(kGutilSelTab) + "/sheet[1]//box[text/textId='IDS_00138']/vertical/horizontal[3]";
    EXPECT_EQ("0 3", selectionXpath(event, "concat(count(" + row + "/multiCheck),' ',count(" + row +
                                               "/gap[size=25]))"));
}

// Harmonic sheets need both halves: orders up to 15 or 16 leave them out;
// from 17 orders on, both halves have 17 lines.
TEST_F(SelectionGutil, HarmonicSheetsNeedBothHalves) {
    const struct {
        int lastOrder;
        const char* sheets;
        const char* lines; // label lines of each half
    } cases[] = {
        {15, "825 24534 181", ""},
        {16, "825 24534 181", ""},
        {17, "825 24534 181 808 809", "41 41 16 1"},
        {31, "825 24534 181 808 809", "41 41 16 15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastOrder);
        SelectionFixtureDriver d(L"LIZO", L"GU3", new XCDriverVarsDevice());
        GutilSelFixture f;
        f.lastOrder = c.lastOrder;
        fill(d, f);
        const std::string xml = selection(d, selectionKinds({6}));
        EXPECT_EQ(c.sheets, sheets(xml, kGutilSelTab));
        if (*c.lines == '\0')
            continue;
        // Each half's label column: five header items, two per line
        // (17), two closing items; the labels of the orders it has.
        const std::string page = std::string(kGutilSelTab) + "/sheet[4]/horizontal";
        const std::string first = page + "/vertical[1]/horizontal/vertical[1]/box/vertical";
        const std::string second = page + "/vertical[2]/horizontal/vertical[1]/box/vertical";
        EXPECT_EQ(std::string(c.lines),
                  selectionXpath(xml, "concat(count(" + first + "/*),' ',count(" + second + "/*),' ',count(" +
                                          first + "/multiCheck),' ',count(" + second + "/multiCheck))"));
    }
}

// Energy sub-sheets only for the tariffs the device offers.
TEST_F(SelectionGutil, EnergyTabHoldsTheTariffsThatOffer) {
    const struct {
        std::vector<std::wstring> tariffs;
        const char* sheets;
    } cases[] = {
        {{L"T1"}, "622(1)"},
        {{L"", L"T2"}, "32312 622(2)"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheets);
        SelectionFixtureDriver d(L"LIZO", L"GU4", new XCDriverVarsDevice());
        GutilSelFixture f;
        f.tariffs = c.tariffs;
        fill(d, f);
        const std::string xml = selection(d, selectionKinds({6}));
        EXPECT_EQ(c.sheets, sheets(xml, kGutilSelEnergyTab));
        EXPECT_EQ(c.tariffs.empty() ? "0" : "1", selectionXpath(xml, std::string("count(") + kGutilSelTab +
                                                                         "/sheet[text/textId='IDS_00181'])"));
    }
    // Tariff 2: AE1T2 .. AE3T2 under L1 .. L3 with the toggle, AET2 under
    // III; the energy column's box hidden.
    SelectionFixtureDriver d(L"LIZO", L"GU5", new XCDriverVarsDevice());
    fill(d, GutilSelFixture());
    const std::string xml = selection(d, selectionKinds({6}));
    const std::string row =
        kGutilSelEnergyTab + "/sheet[3]//box[text/textId='IDS_00138']/vertical/horizontal[3]";
    EXPECT_EQ("GU5.AE1T2 GU5.AE2T2 GU5.AE3T2 GU5.AET2 3 true",
              selectionXpath(xml, "concat(" + row + "/check[1]/id,' '," + row + "/check[2]/id,' '," + row +
                                      "/check[3]/id,' '," + row + "/check[4]/id,' ',count(" + row +
                                      "/multiCheck/check),' '," + kGutilSelEnergyTab +
                                      "/sheet[3]//box[text/textId='IDS_00138']/hide='T')"));
}

// A request whose only type is in the second word (bit 32) offers exactly
// the variables whose flags have that bit.
TEST_F(SelectionGutil, ARequestInTheSecondWordOnly) {
    SelectionFixtureDriver d(L"LIZO", L"GU6", new XCDriverVarsDevice());
    add(d, {L"VI1", L"VI2"}, {32});
    add(d, {L"VI3", L"AI1"}, {6, 33});
    const std::string xml = selection(d, selectionKinds({32}));
    EXPECT_EQ(
        "2 GU6.VI1 GU6.VI2",
        selectionXpath(xml, "concat(count(//check[id]),' ',(//check[id])[1]/id,' ',(//check[id])[2]/id)"));
}

TEST_F(SelectionGutil, MaxMinOffersWhatBindsInThreeColumns) {
    SelectionFixtureDriver d(L"LIZO", L"GU7", new XCDriverVarsDevice());
    // Flags that meet no request; MDAP per-phase maxima without minima.
    add(d,
        {L"VMX12", L"VMX23", L"VMX31", L"VMX123", L"VMN12", L"VMN23", L"VMN31", L"VMN123", L"HZMX", L"HZMN",
         L"MDAPMX1", L"MDAPMX2", L"MDAPMX3", L"NCOSMN"},
        {9});
    const std::string xml = maxMin(d);
    EXPECT_EQ("2 0", selectionXpath(xml, "concat(count(/varsSelection/image),' ',count(//tab))"));
    EXPECT_EQ("34 33 33 7", selectionXpath(xml, "concat(/varsSelection/horizontal/vertical[1]/size,' ',"
                                                "/varsSelection/horizontal/vertical[2]/size,' ',"
                                                "/varsSelection/horizontal/vertical[3]/size,' ',"
                                                "count(/varsSelection/horizontal/*))"));
    const std::string labels = "/varsSelection/horizontal/vertical[1]//multiCheck";
    EXPECT_EQ("4 IDS_00343 IDS_00135 IDS_32961 IDS_33929",
              selectionXpath(xml, "concat(count(" + labels + "),' '," + labels + "[1]/text[1]/textId,' '," +
                                      labels + "[2]/text[1]/textId,' '," + labels +
                                      "[3]/text[1]/textId,' '," + labels + "[4]/text[1]/textId)"));
    // Frequency under L1 of both columns; its label holds both names.
    const std::string mx = "//box[text/textId='IDS_00184']";
    const std::string mn = "//box[text/textId='IDS_00185']";
    EXPECT_EQ("GU7.HZMX GU7.HZMN 2",
              selectionXpath(xml, "concat(" + mx + "//multiCheck[text/textStr='L1']/check[2],' '," + mn +
                                      "//multiCheck[text/textStr='L1']/check[2],' ',count(" + labels +
                                      "[2]/check))"));
    // MDAP: a line of the maximum column, a free line of row height at
    // the same place in the minimum one (where NCOS has its only line).
    const std::string mdap = mx + "/vertical/horizontal[check/id='GU7.MDAPMX1']";
    const std::string place = selectionXpath(xml, "count(" + mdap + "/preceding-sibling::*) + 1");
    EXPECT_EQ("gap 1 GU7.NCOSMN",
              selectionXpath(xml, "concat(name(" + mn + "/vertical/*[" + place + "]),' ',count(" + mdap +
                                      "),' '," + mn + "/vertical/horizontal[last()]/check/id)"));
    expectSelectionGolden(xml, "gutil-maxmin");

    d.setStatus(XCDriver::STATUS_NOINIT);
    EXPECT_EQ("2 GU7",
              selectionXpath(maxMin(d), "concat(count(/varsSelection/*),' ',/varsSelection/device)"));
}
