// The PANAD, TUMUD and DOJAK selections on fixture devices: the sheets and
// what each offers by the request's types, and the maximum/minimum
// selections. Documents are read back by xmllint and compared with golden
// files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVarsDevice.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionXmlCreatorDOJAK.h"
#include "selections/XCSelectionXmlCreatorMaxMinDOJAK.h"
#include "selections/XCSelectionXmlCreatorMaxMinPANAD.h"
#include "selections/XCSelectionXmlCreatorMaxMinTUMUD.h"
#include "selections/XCSelectionXmlCreatorPANAD.h"
#include "selections/XCSelectionXmlCreatorTUMUD.h"
#include "support/ScratchFolder.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "selections/SelectionTestSupport.h"

namespace {

SelectionTypeSet panelKinds(std::initializer_list<unsigned> bits) {
    SelectionTypeSet set;
    for (unsigned bit : bits)
        set.set(bit);
    return set;
}

// prefix + kind + 1, 2, 3 and prefix + kind.
std::vector<std::wstring> panelPhases(const std::wstring& prefix, const std::wstring& kind) {
    return {prefix + kind + L"1", prefix + kind + L"2", prefix + kind + L"3", prefix + kind};
}

const char kPanelTab[] = "/varsSelection/horizontal/vertical/tab";

class SelectionPanelAnalysers : public SelectionSuite {
protected:
    void add(SelectionFixtureDriver& d, const std::vector<std::wstring>& names,
             std::initializer_list<int> flags) {
        for (const std::wstring& name : names)
            ASSERT_NE(d.add(code++, name.c_str(), flags), nullptr) << std::string(name.begin(), name.end());
    }
    // The measures of each kind over the phases and the total, for graphs
    // (bit 6).
    void measures(SelectionFixtureDriver& d, std::initializer_list<const wchar_t*> prefixes,
                  std::initializer_list<const wchar_t*> kinds = {L"I", L"MX", L"MN"}) {
        for (const wchar_t* prefix : prefixes)
            for (const wchar_t* kind : kinds)
                add(d, panelPhases(prefix, kind), {6});
    }
    // A PANAD: voltages, frequency, currents, leakage current as a total
    // only, demand (present and maximum, a minimum the rows never offer),
    // analog input 1, DO1 and DO2 (EVENT and SCADA), powers of both signs
    // and energies per phase of both signs.
    void fillPanad(SelectionFixtureDriver& d) {
        measures(d, {L"V", L"A", L"AP", L"NAP", L"PF"});
        measures(d, {L"MD"}, {L"I", L"MX", L"MN"});
        add(d, {L"HZI", L"HZMX", L"HZMN", L"AELI", L"AELMX", L"AII1", L"AIMX1", L"AIMN1"}, {6});
        add(d, {L"DO1", L"DO2"}, {2, 4});
        for (const wchar_t* energy : {L"AE", L"NAE", L"VAE"})
            add(d, panelPhases(energy, L""), {6});
    }

    template <class Creator>
    std::string selection(SelectionFixtureDriver& d, const SelectionTypeSet& request) {
        return selectionDocument<Creator>(d, metrics, request);
    }
    template <class Creator> std::string maxMin(SelectionFixtureDriver& d) {
        return selectionMaxMinDocument<Creator>(d, metrics);
    }
    // The caption ids of the tab's sheets.
    static std::string sheets(const std::string& xml) { return selectionSheetCaptions(xml, kPanelTab); }
    // The sizes of the children of the element that have one, as
    // "name:size" (symbolic and millimetre sizes as "-").
    static std::string items(const std::string& xml, const std::string& path) {
        const int n = std::atoi(selectionXpath(xml, "count(" + path + "/*[size])").c_str());
        std::string out;
        for (int i = 1; i <= n; ++i) {
            const std::string item = path + "/*[size][" + std::to_string(i) + "]";
            std::string size = selectionXpath(xml, "string(" + item + "/size)");
            if (!size.empty() && size[0] == '-')
                size = "-";
            out += (out.empty() ? "" : " ") + selectionXpath(xml, "name(" + item + ")") + ":" + size;
        }
        return out;
    }

    uint32_t code = 9000;
};

} // namespace

TEST_F(SelectionPanelAnalysers, PanadGraphSelectionMatchesItsGoldenFile) {
    SelectionFixtureDriver d(L"PANAD", L"PA1", new XCDriverVarsDevice());
    fillPanad(d);
    const std::string xml = selection<XCSelectionXmlCreatorPANAD>(d, panelKinds({6}));
    EXPECT_EQ("825 24534 181", sheets(xml));
    // The general and power sheets show their three blocks.
    for (int sheet = 1; sheet <= 2; ++sheet)
        EXPECT_EQ("1 1 1",
                  selectionXpath(xml, "concat(count(" + std::string(kPanelTab) + "/sheet[" +
                                          std::to_string(sheet) +
                                          "]//box[text/textId='IDS_00138']),' ',"
                                          "count(" +
                                          std::string(kPanelTab) + "/sheet[" + std::to_string(sheet) +
                                          "]//box[text/textId='IDS_00184']),' ',"
                                          "count(" +
                                          std::string(kPanelTab) + "/sheet[" + std::to_string(sheet) +
                                          "]//box[text/textId='IDS_00185']))"))
            << sheet;
    // The energy sheet: one shown block of present values and two empty
    // quarters.
    const std::string energy = std::string(kPanelTab) + "/sheet[3]";
    EXPECT_EQ("gap:- vertical:25 gap:- vertical:25 gap:- gap:25 gap:- gap:25 gap:-",
              items(xml, energy + "/horizontal"));
    EXPECT_EQ("1 0", selectionXpath(xml, "concat(count(" + energy +
                                             "//box[text/textId='IDS_00138'][not(hide)]),' ',"
                                             "count(" +
                                             energy + "//box[text/textId='IDS_00184']))"));
    EXPECT_EQ("PA1.AE1 PA1.AE", selectionXpath(xml, "concat((" + energy + "//check[id])[1]/id,' ',(" +
                                                        energy + "//check[id])[4]/id)"));
    // The leakage current as a total only: one check under III after a lead
    // gap, nothing in the maximum and minimum blocks but what binds there.
    const std::string leakage =
        std::string(kPanelTab) +
        "/sheet[1]//box[text/textId='IDS_00138']/vertical/horizontal[check/id='PA1.AELI']";
    EXPECT_EQ("0 1", selectionXpath(xml, "concat(count(" + leakage + "/multiCheck),' ',count(" + leakage +
                                             "/check))"));
    // Demand offers no minimum; no outputs without SCADA.
    EXPECT_EQ("1 0 0",
              selectionXpath(xml, "concat(count(//check[id='PA1.MDMX']),' ',count(//check[id='PA1.MDMN']),"
                                  "' ',count(//check[id='PA1.DO1']))"));
    // The analog input, one per block, under III.
    EXPECT_EQ("3", selectionXpath(xml, "count(//check[id='PA1.AII1' or id='PA1.AIMX1' or id='PA1.AIMN1'])"));
    expectSelectionGolden(xml, "panad-graph");
}

// The outputs are offered to SCADA requests only, captioned with text 572
// and the number as a literal.
TEST_F(SelectionPanelAnalysers, PanadOutputsOnlyForScada) {
    SelectionFixtureDriver d(L"PANAD", L"PA2", new XCDriverVarsDevice());
    fillPanad(d);
    const struct {
        unsigned bit;
        const char* expected;
    } cases[] = {{2, "0"}, {4, "2 IDS_00572  1"}};
    for (const auto& c : cases) {
        const std::string xml = selection<XCSelectionXmlCreatorPANAD>(d, panelKinds({c.bit}));
        // The row's label: the caption, then the number.
        const std::string label = "//multiCheck[check='PA2.DO1'][text/textStr]";
        const std::string got =
            selectionXpath(xml, "count(//check[id='PA2.DO1' or id='PA2.DO2'])") == "0"
                ? "0"
                : selectionXpath(xml, "concat(count(//check[id='PA2.DO1' or id='PA2.DO2']),' '," + label +
                                          "/text/textId,' '," + label + "/text/textStr)");
        EXPECT_EQ(c.expected, got) << c.bit << "\n" << xml;
    }
}

TEST_F(SelectionPanelAnalysers, PanadMaxMinMatchesItsGoldenFile) {
    SelectionFixtureDriver d(L"PANAD", L"PA3", new XCDriverVarsDevice());
    fillPanad(d);
    const std::string xml = maxMin<XCSelectionXmlCreatorMaxMinPANAD>(d);
    // The analog input under III of both sides with no row toggle; no
    // leakage current and no energies.
    const std::string input = "//box[text/textId='IDS_00184']/vertical/horizontal[check/id='PA3.AIMX1']";
    EXPECT_EQ("1 0", selectionXpath(xml, "concat(count(" + input + "),' ',count(" + input + "/multiCheck))"));
    EXPECT_EQ("1 0 0",
              selectionXpath(xml, "concat(count(//check[id='PA3.AIMN1']),' ',count(//check[id='PA3.AELMX']),"
                                  "' ',count(//check[id='PA3.AE']))"));
    EXPECT_EQ("IDS_32750",
              selectionXpath(
                  xml, "string(//multiCheck[check='PA3.AIMX1'][text[1]/textId='IDS_32750']/text[1]/textId)"));
    expectSelectionGolden(xml, "panad-maxmin");
    d.setStatus(XCDriver::STATUS_NOINIT);
    EXPECT_EQ("2", selectionXpath(maxMin<XCSelectionXmlCreatorMaxMinPANAD>(d), "count(/varsSelection/*)"));
}

// One page without a tab: the label column beside the blocks that hold a
// row; with present values only, two halves.
TEST_F(SelectionPanelAnalysers, TumudPageShowsTheBlocksThatHoldRows) {
    SelectionFixtureDriver d(L"TUMUD", L"TU1", new XCDriverVarsDevice());
    measures(d, {L"V", L"A", L"AP"}, {L"I"});
    add(d, {L"VI12", L"VI23", L"VI31", L"VI123", L"AE", L"CE", L"AE1"}, {6});
    const std::string xml = selection<XCSelectionXmlCreatorTUMUD>(d, panelKinds({6}));
    EXPECT_EQ("0", selectionXpath(xml, "count(//tab)"));
    const std::string page = "/varsSelection/horizontal/vertical/horizontal";
    EXPECT_EQ("gap:- vertical:50 gap:- vertical:50 gap:-", items(xml, page));
    EXPECT_EQ("IDS_00138", selectionXpath(xml, "string(" + page + "/vertical[2]/box/text/textId)"));
    // The energies offer their totals under III, no lead check.
    const std::string energy = page + "/vertical[2]/box/vertical/horizontal[check/id='TU1.AE']";
    EXPECT_EQ("1 0 0", selectionXpath(xml, "concat(count(" + energy + "),' ',count(" + energy +
                                               "/multiCheck),' ',count(//check[id='TU1.AE1']))"));
    expectSelectionGolden(xml, "tumud-present");

    // With the minima but no maxima: three parts of 33 and a gap of 1.
    measures(d, {L"V"}, {L"MN"});
    EXPECT_EQ("gap:- vertical:33 gap:- vertical:33 gap:- vertical:33 gap:- gap:1",
              items(selection<XCSelectionXmlCreatorTUMUD>(d, panelKinds({6})), page));

    // A request that selects nothing: the root, the images and the outer
    // layouts.
    const std::string none = selection<XCSelectionXmlCreatorTUMUD>(d, panelKinds({20}));
    EXPECT_EQ("2 1 0",
              selectionXpath(none, "concat(count(/varsSelection/image),' ',count(/varsSelection/horizontal),"
                                   "' ',count(//check))"));
}

// The analog inputs labelled 565 with their number, no line for a missing
// one; the boxes at their natural height between gaps of 50; no generated
// powers and no cosine whatever the device holds.
TEST_F(SelectionPanelAnalysers, TumudMaxMinMatchesItsGoldenFile) {
    SelectionFixtureDriver d(L"TUMUD", L"TU2", new XCDriverVarsDevice());
    measures(d, {L"V", L"AP", L"NAP", L"COS", L"AEL"}, {L"MX", L"MN"});
    add(d, {L"AIMX1", L"AIMN1", L"AIMX3", L"AIMN3", L"AE"}, {6});
    const std::string xml = maxMin<XCSelectionXmlCreatorMaxMinTUMUD>(d);
    const std::string labels = "/varsSelection/horizontal/vertical[1]//multiCheck";
    EXPECT_EQ("5", selectionXpath(xml, "count(" + labels + ")"));
    EXPECT_EQ("IDS_00565 1 IDS_00565 3",
              selectionXpath(xml, "concat(" + labels + "[4]/text/textParams/textId,' '," + labels +
                                      "[4]/text/textParams/paramInteger,' '," + labels +
                                      "[5]/text/textParams/textId,' '," + labels +
                                      "[5]/text/textParams/paramInteger)"));
    EXPECT_EQ("0 0 0",
              selectionXpath(xml,
                             "concat(count(//check[starts-with(id,'TU2.NAP')]),' ',"
                             "count(//check[starts-with(id,'TU2.COS')]),' ',count(//check[id='TU2.AE']))"));
    for (int column = 1; column <= 3; ++column)
        EXPECT_EQ("gap:- gap:50 box:- gap:50 gap:-",
                  items(xml, "/varsSelection/horizontal/vertical[" + std::to_string(column) + "]"))
            << column;
    expectSelectionGolden(xml, "tumud-maxmin");
}

// The DOJAK family: harmonic orders 1 to 15 in one run, the energy totals
// in one shown block with a select-all check, the outputs for SCADA only
// and the harmonic totals for harmonic graphs and tables only.
TEST_F(SelectionPanelAnalysers, DojakSheetsFollowTheRequest) {
    SelectionFixtureDriver d(L"FUDEX", L"FU1", new XCDriverVarsDevice());
    measures(d, {L"V", L"A", L"AP", L"NAP", L"COS"});
    add(d, {L"HZI", L"HZMX", L"HZMN", L"AII1", L"AIMX1", L"AIMN1", L"AE", L"NAE", L"VAE", L"AE1"}, {6});
    add(d, {L"DO1", L"DO2"}, {2, 4});
    for (int n = 1; n <= 20; ++n)
        for (int p = 1; p <= 3; ++p)
            add(d, {L"ARM" + std::to_wstring(n) + L"V" + std::to_wstring(p)}, {6, 7});
    add(d, {L"ARMA1", L"ARMA2", L"ARMA3", L"ARMV1", L"ARMV2", L"ARMV3"}, {7});

    const std::string xml = selection<XCSelectionXmlCreatorDOJAK>(d, panelKinds({6}));
    EXPECT_EQ("825 24534 181 808", sheets(xml));
    const std::string voltage = std::string(kPanelTab) + "/sheet[4]";
    EXPECT_EQ("15 0", selectionXpath(xml, "concat(count(" + voltage +
                                              "//check[contains(id,'V1') and starts-with(id,"
                                              "'FU1.ARM')]),' ',count(//check[id='FU1.ARM16V1']))"));
    const std::string energy = std::string(kPanelTab) + "/sheet[3]";
    EXPECT_EQ("3 FU1.AE FU1.VAE FU1.NAE 0",
              selectionXpath(xml, "concat(count(" + energy +
                                      "//box[text/textId='IDS_00138']//check[id]),' ',"
                                      "(" +
                                      energy +
                                      "//box//multiCheck[text/textId='IDS_00183'])/check[1],' ',"
                                      "(" +
                                      energy +
                                      "//box//multiCheck[text/textId='IDS_00183'])/check[2],' ',"
                                      "(" +
                                      energy +
                                      "//box//multiCheck[text/textId='IDS_00183'])/check[3],' ',"
                                      "count(//check[id='FU1.AE1']))"));
    EXPECT_EQ("0", selectionXpath(xml, "count(//check[id='FU1.DO1'])"));
    expectSelectionGolden(xml, "dojak-graph");

    const std::string scada = selection<XCSelectionXmlCreatorDOJAK>(d, panelKinds({4, 7}));
    EXPECT_EQ("2 IDS_00572 2",
              selectionXpath(scada,
                             "concat(count(//check[id='FU1.DO1' or id='FU1.DO2']),' ',"
                             "//multiCheck[check='FU1.DO2'][text/textParams]/text/textParams/textId,' ',"
                             "//multiCheck[check='FU1.DO2'][text/textParams]/text/textParams/paramInteger)"));
    EXPECT_EQ("0", selectionXpath(selection<XCSelectionXmlCreatorDOJAK>(d, panelKinds({2})),
                                  "count(//check[id='FU1.DO1'])"));
    EXPECT_EQ("562",
              selectionXpath(scada, std::string("substring(") + kPanelTab + "/sheet[last()]/text/textId,7)"));
}

TEST_F(SelectionPanelAnalysers, DojakMaxMinMatchesItsGoldenFile) {
    SelectionFixtureDriver d(L"FUDEX", L"FU2", new XCDriverVarsDevice());
    measures(d, {L"V", L"NAP", L"COS", L"AEL"}, {L"MX", L"MN"});
    add(d, {L"HZMX", L"HZMN", L"AIMN1", L"AE"}, {6});
    const std::string xml = maxMin<XCSelectionXmlCreatorMaxMinDOJAK>(d);
    // AIMN1 alone: a place of row height on the maximum side.
    EXPECT_EQ("1 0 1",
              selectionXpath(
                  xml, "concat(count(//check[id='FU2.AIMN1']),' ',count(//check[starts-with(id,"
                       "'FU2.AEL')]),' ',count(//multiCheck[check='FU2.AIMN1'][text/textId='IDS_32750']))"));
    expectSelectionGolden(xml, "dojak-maxmin");
}
